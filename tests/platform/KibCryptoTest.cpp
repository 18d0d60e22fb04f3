/*
 * Checks Ed25519 signature verification with a key pair made by the test support class. The public
 * key must be accepted as full PEM, as PEM with its line breaks turned into spaces, as the bare
 * base64 body, and as base64 of the 32 raw key bytes. Verification must fail for a changed bit in
 * the data or the signature, a short or empty signature, another key, and any key text that is
 * missing, not base64 or of the wrong length.
 */
#include "platform/KibCrypto.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "tests/support/Ed25519TestKey.h"

using kib::crypto::Ed25519PublicKey;
using kib::crypto::VerifyEd25519;

namespace {

// The PEM body alone, and the raw key, as an installation may write them.
QString PemBody(const QString& pem) {
  // Removes the armour lines and all whitespace, leaving the base64 of the encoded key.
  QString body = pem;
  body.remove(QRegularExpression("-----(BEGIN|END) PUBLIC KEY-----")).remove(QRegularExpression("\\s+"));
  return body;
}

}  // namespace

TEST(KibCrypto, Ed25519SignatureVerifiesInEveryKeyForm) {
  kibtest::Ed25519TestKey key;
  // The length 27 is passed so the byte after the embedded null and the rest of the text are
  // signed too.
  const QByteArray data("Updateprogramm\0mit Nullbyte", 27);
  const QByteArray signature = key.sign(data);
  const QString pem = key.publicKeyPem();
  // Ed25519PublicKey reduces any accepted form to the 32 raw bytes that every other form is
  // compared against.
  const QByteArray raw = Ed25519PublicKey(pem);
  ASSERT_EQ(raw.size(), 32);
  const QStringList forms = {pem, QString(pem).replace('\n', ' '), PemBody(pem), QString::fromLatin1(raw.toBase64())};
  for (const QString& form : forms) {
    SCOPED_TRACE(form.toStdString());
    EXPECT_EQ(Ed25519PublicKey(form), raw);
    EXPECT_TRUE(VerifyEd25519(data, signature, form));
  }
}

TEST(KibCrypto, Ed25519RefusesEveryChangeAndEveryUnusableKey) {
  kibtest::Ed25519TestKey key;
  kibtest::Ed25519TestKey other;
  const QByteArray data = QByteArray("Kibano-Setup").repeated(100);
  const QByteArray signature = key.sign(data);
  const QString pem = key.publicKeyPem();

  QByteArray changed = data;
  // Flips the lowest bit of one data byte in the middle of the 1200 bytes.
  changed[500] = changed[500] ^ 1;
  QByteArray badSignature = signature;
  badSignature[0] = badSignature[0] ^ 1;
  struct Case {
    const char* what;
    QByteArray data;
    QByteArray signature;
    QString key;
  };
  const QList<Case> cases = {
      {"one bit of the data", changed, signature, pem},
      {"one bit of the signature", data, badSignature, pem},
      {"signature cut short", data, signature.left(63), pem},
      {"no signature", data, QByteArray(), pem},
      {"another key", data, signature, other.publicKeyPem()},
      {"no key", data, signature, QString()},
      {"not base64", data, signature, "kein Schlüssel!"},
      {"31 key bytes", data, signature, QString::fromLatin1(Ed25519PublicKey(pem).left(31).toBase64())},
      {"the key with a byte behind it", data, signature,
       QString::fromLatin1(QByteArray::fromBase64(PemBody(pem).toLatin1()).append('x').toBase64())},
  };
  // The last two cases are base64 of one byte too few and of the encoded key with one byte
  // appended; both must be refused.
  for (const Case& c : cases) EXPECT_FALSE(VerifyEd25519(c.data, c.signature, c.key)) << c.what;
  // The unchanged inputs still verify, so each failure above comes from its one change.
  EXPECT_TRUE(VerifyEd25519(data, signature, pem));
}
