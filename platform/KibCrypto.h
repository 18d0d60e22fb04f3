#pragma once
// Authenticated encryption for everything Kibano enciphers itself (settings
// files, course profiles, texts, files): AES-256-GCM with a random nonce.
// A wrong key or a changed byte is an error, never garbage.
//
// Files are sealed under a key text (SealWithKeyText): the AES key is derived
// with PBKDF2-HMAC-SHA256 from the key text and a random per-file salt, both
// the salt and the iteration count stored in the file's header. Files of the
// first form ("KIB1", key = one SHA-256 of the key text) stay readable.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kib::crypto {

// 32-byte key derived from a key text (SHA-256 of its UTF-8 bytes).
QByteArray DeriveKey(const QString& keyText);

// Layout: magic "KIB1" | 12-byte nonce | ciphertext | 16-byte tag.
QByteArray Encrypt(const QByteArray& plain, const QByteArray& key32);
std::optional<QByteArray> Decrypt(const QByteArray& sealed, const QByteArray& key32);

// True when the data starts like something Encrypt or SealWithKeyText
// produced.
bool LooksSealed(const QByteArray& data);

// PBKDF2 iterations of a new seal: a settings file opens well within a
// tenth of a second, a guessed key text costs as much each try.
inline constexpr quint32 kSealIterations = 100000;

// A derived key together with the salt and count it came from; kept by the
// caller so a file that is read and saved again costs one derivation.
struct SealKey {
  QByteArray salt;
  quint32 iterations = 0;
  QByteArray key;  // 32 bytes
  bool isValid() const { return key.size() == 32 && !salt.isEmpty(); }
};

// A new salt and the key derived from it.
SealKey NewSealKey(const QString& keyText, quint32 iterations = kSealIterations);
SealKey DeriveSealKey(const QString& keyText, const QByteArray& salt, quint32 iterations);

// Layout: magic "KIB2" | iterations (4 bytes, big-endian) | 16-byte salt |
// 12-byte nonce | ciphertext | 16-byte tag; magic, count and salt are
// authenticated with the text.
QByteArray Seal(const QByteArray& plain, const SealKey& key);
QByteArray SealWithKeyText(const QByteArray& plain, const QString& keyText);

// Opens either form. With keyUsed, the key of a "KIB2" file is handed back
// for sealing the file again; after a "KIB1" file it is left invalid, so the
// caller seals anew with a fresh salt.
std::optional<QByteArray> Unseal(const QByteArray& sealed, const QString& keyText, SealKey* keyUsed = nullptr);

// Cryptographically random bytes.
QByteArray RandomBytes(int n);

// An Ed25519 public key as an installation writes it: a PEM block (its lines
// may be run together on one line), the base64 of the DER form, or the
// base64 of the 32 raw key bytes. Empty when the text holds no Ed25519 key.
QByteArray Ed25519PublicKey(const QString& text);

// True only when `signature` is a valid Ed25519 signature of `data` under
// the public key (any form Ed25519PublicKey reads). An unusable key or a
// signature of the wrong length never verifies.
bool VerifyEd25519(const QByteArray& data, const QByteArray& signature, const QString& publicKey);

}  // namespace kib::crypto
