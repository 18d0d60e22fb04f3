/*
 * Checks a new administrator password against minimum character counts and a length cap, and rates
 * its strength from 0 to 1. The rating combines how varied the bytes are with how irregular the
 * steps between neighbouring characters are, measured both on byte values and on positions in a
 * German keyboard string. The administrator check accepts the exact password by its bcrypt hash;
 * while the stored hash is still that of the configured start password, it also accepts the start
 * password in another letter case.
 */
#include "core/settings/PasswordPolicy.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <cmath>
#include <cstdlib>

#include "core/base/FileUtils.h"
#include "core/base/TextUtils.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"

namespace {

double Entropy(const QList<int>& values) {
  const qsizetype n = values.size();
  if (n == 0) return 0.0;
  QMap<int, int> counts;
  for (int v : values) ++counts[v];
  double h = 0.0;
  for (int k : counts) {
    const double p = double(k) / double(n);
    h -= p * std::log(p) / std::log(2.0);
  }
  return h;
}

// Entropy of the absolute differences between neighbours, so a steady run such as bytes 97,98,99
// gives steps 1,1 and entropy 0; fewer than two values give 0.
double StepEntropy(const QList<int>& values) {
  if (values.size() < 2) return 0.0;
  QList<int> steps;
  steps.reserve(values.size() - 1);
  for (qsizetype i = 0; i + 1 < values.size(); ++i) steps.append(std::abs(values[i] - values[i + 1]));
  return Entropy(steps);
}

}  // namespace

QString PasswordKeyboardString() {
  return QString::fromUtf8(
      "^1234567890ß´qwertzuiopü+asdfghjklöä#<yxcvbnm,.-"
      "°!\"§$%&/()=?`QWERTZUIOPÜ*ASDFGHJKLÖÄ'>YXCVBNM;:_");
}

double PasswordStrength(const QByteArray& text, double base) {
  const qsizetype n = text.size();
  QList<int> bytes;
  bytes.reserve(n);
  for (char c : text) bytes.append(static_cast<unsigned char>(c));
  const double h = Entropy(bytes);
  if (h == 0.0) return 0.0;

  const double d1 = StepEntropy(bytes);
  static const QByteArray keyboard = EncodeAnsi(PasswordKeyboardString());
  // Bytes found in the keyboard string become their 1-based index there; bytes not in it keep
  // their byte value, so both kinds share one scale.
  QList<int> positions = bytes;
  for (int& b : positions) {
    const qsizetype at = keyboard.indexOf(static_cast<char>(b));
    if (at >= 0) b = int(at) + 1;
  }
  const double d2 = StepEntropy(positions);
  double c = d1 + d2;
  // The division only scales c; when both step entropies are 0, as for "abab" (byte steps all 1,
  // keyboard steps all equal), the strength is 0 even though h is 1.
  if (c != 0.0) c /= 64.0;
  const double strength = std::fabs(h * (std::log(double(n)) / std::log(base)) * c);
  return strength > 1.0 ? 1.0 : strength;
}

bool PasswordPolicyCheck(const QString& password, int minLen, int minUpper, int minLower, int minDigits, int minSpecial,
                         QString& message, double& strength) {
  int upper = 0, lower = 0, digits = 0, special = 0;
  for (QChar ch : password) {
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
      ++digits;
    else if (u >= u'A' && u <= u'Z')
      ++upper;
    else if (u >= u'a' && u <= u'z')
      ++lower;
    else
      ++special;
  }
  QStringList lines;
  const auto need = [&lines](int minimum, qsizetype count, const QString& text) {
    if (minimum > 0 && count < minimum) lines.append(text.arg(minimum));
  };
  need(minLen, password.size(), QString::fromUtf8("Passwort unterschreitet die Mindestlänge (%1 Zeichen)"));
  need(minUpper, upper, QString::fromUtf8("Passwort unterschreitet die Mindestzahl für Großbuchstaben (%1)"));
  need(minLower, lower, QString::fromUtf8("Passwort unterschreitet die Mindestzahl für Kleinbuchstaben (%1)"));
  need(minDigits, digits, QString::fromUtf8("Passwort unterschreitet die Mindestzahl für Ziffern (%1)"));
  need(minSpecial, special, QString::fromUtf8("Passwort unterschreitet die Mindestzahl für Sonderzeichen (%1)"));
  if (password.size() > kPasswordMaxLength)
    lines.append(QString::fromUtf8("Passwort überschreitet die Höchstlänge (%1 Zeichen)").arg(kPasswordMaxLength));
  message = lines.join(u'\r');
  // The strength is computed even when a minimum is missed, so the caller can show it either way.
  strength = PasswordStrength(EncodeAnsi(password), 8.0);
  return lines.isEmpty();
}

// --- start password ------------------------------------------------------------

bool IsStartPasswortHash(const QString& hash) { return CheckPasswordHash(KibConf().StartPasswort, hash); }

bool CheckAdminPasswort(const QString& password, const QString& hash) {
  if (CheckPasswordHash(password, hash)) return true;
  // The start password typed exactly was checked above; only another letter
  // case needs the second hash.
  const QString start = KibConf().StartPasswort;
  // Thanks to short-circuiting, the second bcrypt check runs only when the password differs from
  // the start password in letter case alone.
  return !password.isEmpty() && password != start && UpperStr(password) == UpperStr(start) && IsStartPasswortHash(hash);
}

QString StartPasswortAnzeige() {
  const QString start = KibConf().StartPasswort;
  // Any letter case of "QUARZE" is written as "Quarze".
  if (UpperStr(start) == QLatin1String("QUARZE")) return QStringLiteral("Quarze");
  return start;
}
