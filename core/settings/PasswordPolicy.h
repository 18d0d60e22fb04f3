#pragma once
// The password policy for the program administrator's password: minimum
// length and minimum counts of upper-case letters, lower-case letters,
// digits and other characters, with a strength value for the password.

#include <QByteArray>
#include <QString>

// The longest password Kibano keeps: the sign-in forms take this many
// characters, so every password edit, the PW= start switch and the policy
// use the same limit, and a password that can be saved can also be typed.
inline constexpr int kPasswordMaxLength = 20;

// Counts over the UTF-16 units: "A"-"Z", "a"-"z", "0"-"9"; everything else
// (umlauts, "ß", blanks, punctuation) is a special character. One line per
// missed minimum (a minimum of 0 or less is not checked), then a line when
// the password is longer than kPasswordMaxLength, joined by a carriage
// return. strength is PasswordStrength of the Windows-1252 bytes
// with base 8. True when no line was produced.
bool PasswordPolicyCheck(const QString& password, int minLen, int minUpper, int minLower, int minDigits, int minSpecial,
                         QString& message, double& strength);

// Strength between 0 and 1 of an 8-bit text: its entropy times the length
// on a logarithmic scale (base) times the entropy of the neighbour steps,
// of the bytes and of their positions on a German keyboard. Any text with
// entropy 0 (empty, one character, one repeated character) gives 0.
double PasswordStrength(const QByteArray& text, double base);

// The keyboard row string of PasswordStrength (96 characters, unshifted
// then shifted keys of a German keyboard).
QString PasswordKeyboardString();

// --- start password ------------------------------------------------------------
// The stored hash is still that of the configured start password
// (KibConf().StartPasswort).
bool IsStartPasswortHash(const QString& hash);
// The administrator's password against the stored hash: the exact password;
// while the start password is in force also the start password in any
// letter case. An empty password never matches.
bool CheckAdminPasswort(const QString& password, const QString& hash);
// The start password as the warnings write it: "Quarze" for the default,
// otherwise the configured text.
QString StartPasswortAnzeige();
