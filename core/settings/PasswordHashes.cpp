#include "core/settings/PasswordHashes.h"

#include <crypt.h>
#include <openssl/crypto.h>

#include <QRegularExpression>
#include <cstring>
#include <memory>

#include "platform/KibCrypto.h"

namespace {

int& CostSlot() {
  static int cost = 10;
  return cost;
}

// bcrypt reads a NUL-terminated phrase: a password with an inner NUL would be
// cut short there, so such a password is refused rather than shortened.
bool UsablePassword(const QByteArray& utf8) { return !utf8.isEmpty() && !utf8.contains('\0'); }

}  // namespace

int PasswordHashCost() { return CostSlot(); }

void SetPasswordHashCost(int cost) { CostSlot() = qBound(4, cost, 31); }

bool IsPasswordHash(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^\\$2[abxy]\\$[0-3][0-9]\\$[./A-Za-z0-9]{53}$"));
  return re.match(text).hasMatch();
}

QString DummyPasswordHash() {
  // Salt and hash of a valid bcrypt string; the cost digits follow the
  // current work factor so the check costs what a stored hash costs.
  return QStringLiteral("$2a$%1$abcdefghijklmnopqrstuuyqAB6.zBieRdvLY.5AfLo1Bbi6yVvla")
      .arg(PasswordHashCost(), 2, 10, QLatin1Char('0'));
}

QString HashPassword(const QString& password) {
  const QByteArray phrase = password.toUtf8();
  if (!UsablePassword(phrase)) return QString();
  const QByteArray random = kib::crypto::RandomBytes(16);
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn("$2a$", static_cast<unsigned long>(PasswordHashCost()), random.constData(),
                        static_cast<int>(random.size()), setting, sizeof setting))
    return QString();
  auto data = std::make_unique<crypt_data>();  // zeroed; too large for the stack
  const char* out = crypt_r(phrase.constData(), setting, data.get());
  if (!out || out[0] == '*') return QString();
  const QString hash = QString::fromLatin1(out);
  return IsPasswordHash(hash) ? hash : QString();
}

bool CheckPasswordHash(const QString& password, const QString& hash) {
  const QByteArray phrase = password.toUtf8();
  if (!UsablePassword(phrase) || !IsPasswordHash(hash)) return false;
  const QByteArray stored = hash.toLatin1();
  auto data = std::make_unique<crypt_data>();
  const char* out = crypt_r(phrase.constData(), stored.constData(), data.get());
  if (!out || out[0] == '*') return false;
  const size_t n = std::strlen(out);
  return n == static_cast<size_t>(stored.size()) && CRYPTO_memcmp(out, stored.constData(), n) == 0;
}
