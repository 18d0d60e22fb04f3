#include <gtest/gtest.h>

#include <QStringList>

#include "core/base/FileUtils.h"
#include "core/settings/PasswordPolicy.h"

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const kLaenge = "Passwort unterschreitet die Mindestlänge (8 Zeichen)";
const char* const kGross = "Passwort unterschreitet die Mindestzahl für Großbuchstaben (1)";
const char* const kKlein = "Passwort unterschreitet die Mindestzahl für Kleinbuchstaben (1)";
const char* const kZiffern = "Passwort unterschreitet die Mindestzahl für Ziffern (1)";
const char* const kSonder = "Passwort unterschreitet die Mindestzahl für Sonderzeichen (1)";
const char* const kHoechst = "Passwort überschreitet die Höchstlänge (20 Zeichen)";

}  // namespace

TEST(PasswordPolicy, TheAdministratorRuleNamesEachMissedMinimumInOrder) {
  const struct {
    const char* password;
    QStringList lines;
  } cases[] = {
      {"Abcdef1!", {}},
      {"abcdef1!", {S(kGross)}},
      {"Ab1!", {S(kLaenge)}},
      {"Abcdefg1", {S(kSonder)}},
      {"ABCDEFG1!", {S(kKlein)}},
      {"Abcdefgh!", {S(kZiffern)}},
      {"Abc 1234", {}},            // a blank is a special character
      {"ÄÖÜäöüßA1", {S(kKlein)}},  // umlauts and ß are no letters here
      {"ab", {S(kLaenge), S(kGross), S(kZiffern), S(kSonder)}},
      {"", {S(kLaenge), S(kGross), S(kKlein), S(kZiffern), S(kSonder)}},
      // No longer than the sign-in form takes.
      {"Abcdefgh#1Abcdefgh#1", {}},
      {"Abcdefgh#1Abcdefgh#1X", {S(kHoechst)}},
      {"abcdefghijabcdefghijk", {S(kGross), S(kZiffern), S(kSonder), S(kHoechst)}},
  };
  for (const auto& c : cases) {
    QString message = S("alt");
    double strength = -1;
    EXPECT_EQ(PasswordPolicyCheck(S(c.password), 8, 1, 1, 1, 1, message, strength), c.lines.isEmpty()) << c.password;
    EXPECT_EQ(message, c.lines.join(u'\r')) << c.password;
    EXPECT_GE(strength, 0.0);
    EXPECT_LE(strength, 1.0);
  }
}

TEST(PasswordPolicy, MinimaOfZeroAreNotChecked) {
  QString message;
  double strength = 0;
  EXPECT_TRUE(PasswordPolicyCheck(QString(), 0, 0, 0, 0, 0, message, strength));
  EXPECT_TRUE(message.isEmpty());
  EXPECT_FALSE(PasswordPolicyCheck(S("abcdefghij"), 12, 0, 0, 2, 0, message, strength));
  EXPECT_EQ(message, S("Passwort unterschreitet die Mindestlänge (12 Zeichen)\r"
                       "Passwort unterschreitet die Mindestzahl für Ziffern (2)"));
}

TEST(PasswordPolicy, StrengthIsZeroWithoutEntropyAndBoundedByOne) {
  for (const char* text : {"", "x", "ß", "aaaaaaaa", "ßßßß", "1111111111111111"})
    EXPECT_EQ(PasswordStrength(EncodeAnsi(S(text)), 8), 0.0) << text;

  // "aab": entropy 0.9183 bits, both step lists {0, d} carry one bit, so
  // c = 2/64, and ln 3 / ln 8 = 0.5283.
  EXPECT_NEAR(PasswordStrength(QByteArrayLiteral("aab"), 8), 0.9183 * 0.5283 * 2.0 / 64.0, 1e-4);
  // Alternating two keys: every step the same, so no step entropy.
  EXPECT_EQ(PasswordStrength(QByteArrayLiteral("abababab"), 8), 0.0);

  const QByteArray keyboard = EncodeAnsi(PasswordKeyboardString());
  EXPECT_EQ(keyboard.size(), 96);
  // Walking the keyboard row: the keys' own steps are all 1 and carry nothing.
  const double reihe = PasswordStrength(keyboard, 8);
  EXPECT_GT(reihe, 0.5);
  EXPECT_LT(reihe, 1.0);
  // A long mixed text would pass 1 (about 1.39) and is held there.
  EXPECT_EQ(PasswordStrength(QByteArrayLiteral("Xq7#mZ!p2&Lk9@wE4$rTvBn8%Yc3^Hj6*Uo1(Sd5"), 8), 1.0);
  EXPECT_LT(PasswordStrength(QByteArrayLiteral("Ab1!"), 8), PasswordStrength(QByteArrayLiteral("Ab1!x7#Qz"), 8));
}
