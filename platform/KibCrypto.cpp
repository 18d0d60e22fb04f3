/*
 * Implements the two sealed formats and Ed25519 checking on OpenSSL. Encrypt and Decrypt handle
 * the "KIB1" form, whose key is one SHA-256 of the key text and whose magic is not fed to GCM.
 * Seal and Unseal handle "KIB2", whose head carries a big-endian iteration count and a salt and is
 * passed as additional data. Both forms go through SealBehind and OpenBehind, which lay out head,
 * nonce, ciphertext and tag. PBKDF2 results are kept in one process-wide, mutex-guarded cache
 * keyed by key-text digest, salt and count, so an Unseal followed by Seal or another Unseal of the
 * same file derives only once.
 */
#include "platform/KibCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kib::crypto {

namespace {
// Decrypt, LooksSealed and Unseal tell the two forms apart by these four leading bytes alone.
constexpr char kMagic[4] = {'K', 'I', 'B', '1'};
constexpr char kMagic2[4] = {'K', 'I', 'B', '2'};
constexpr int kNonce = 12;
constexpr int kTag = 16;
constexpr int kSalt = 16;
// A "KIB2" head is 24 bytes (4 magic, 4 count, 16 salt), and the nonce starts right behind it.
constexpr int kHead2 = 4 + 4 + kSalt;  // magic, iterations, salt
// A forged header must not make opening a file take hours.
constexpr quint32 kMaxIterations = 10000000;

// Frees a cipher context on every return and every throw below, so no path needs its own cleanup.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// OpenSSL takes unsigned byte pointers; these view a QByteArray's storage without copying, and the
// non-const form goes through data(), which detaches a shared array before it is written.
const unsigned char* u(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
unsigned char* u(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
}  // namespace

// No salt and one hash, so the same text always gives the same 32 bytes; it serves the "KIB1" form
// and the id of the derivation cache.
QByteArray DeriveKey(const QString& keyText) {
  const QByteArray t = keyText.toUtf8();
  QByteArray out(SHA256_DIGEST_LENGTH, '\0');
  SHA256(u(t), static_cast<size_t>(t.size()), u(out));
  return out;
}

// Throws rather than hand back bytes from a failed generator, since nonces and salts are built
// from this.
QByteArray RandomBytes(int n) {
  QByteArray out(n, '\0');
  if (RAND_bytes(u(out), n) != 1) throw std::runtime_error("Zufallszahlen nicht verfügbar");
  return out;
}

// Checks only the magic and the minimum size (32 bytes for "KIB1", 52 for "KIB2"), not whether the
// data opens under any key.
bool LooksSealed(const QByteArray& data) {
  return (data.size() >= 4 + kNonce + kTag && data.startsWith(QByteArray(kMagic, 4))) ||
         (data.size() >= kHead2 + kNonce + kTag && data.startsWith(QByteArray(kMagic2, 4)));
}

namespace {

// head | nonce | ciphertext | tag, with head authenticated as additional data.
QByteArray SealBehind(const QByteArray& head, bool headIsAad, const QByteArray& plain, const QByteArray& key32) {
  // A wrong key length is a caller error when sealing and throws, while OpenBehind merely fails on
  // it.
  if (key32.size() != 32) throw std::invalid_argument("key must be 32 bytes");
  // A fresh nonce for each call, so sealing the same text twice under one key gives different
  // bytes.
  const QByteArray nonce = RandomBytes(kNonce);
  Ctx ctx(EVP_CIPHER_CTX_new());
  QByteArray out(head + nonce);
  // GCM output is as long as its input; the 16 spare bytes give Final room, and the resize below
  // cuts back to what was written.
  QByteArray cipher(plain.size() + 16, '\0');
  int len = 0, total = 0;
  // Order matters: cipher, then nonce length, then key and nonce, then the head as additional data
  // (null output buffer) before any plaintext.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key32), u(nonce)) != 1 ||
      (headIsAad && EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(head), static_cast<int>(head.size())) != 1) ||
      EVP_EncryptUpdate(ctx.get(), u(cipher), &len, u(plain), static_cast<int>(plain.size())) != 1)
    throw std::runtime_error("Verschlüsselung fehlgeschlagen");
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), u(cipher) + total, &len) != 1)
    throw std::runtime_error("Verschlüsselung fehlgeschlagen");
  total += len;
  cipher.resize(total);
  // The tag exists only after Final and goes last, so OpenBehind finds it as the trailing 16
  // bytes.
  QByteArray tag(kTag, '\0');
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, u(tag)) != 1)
    throw std::runtime_error("Verschlüsselung fehlgeschlagen");
  return out + cipher + tag;
}

// Every failure, whether a wrong key, a changed byte or too short an input, gives the same
// nullopt, so callers cannot tell them apart.
std::optional<QByteArray> OpenBehind(const QByteArray& sealed, int headSize, bool headIsAad, const QByteArray& key32) {
  // Example: with the 24-byte "KIB2" head at least 52 bytes are needed; exactly 52 is an empty
  // ciphertext, which still has to authenticate.
  if (key32.size() != 32 || sealed.size() < headSize + kNonce + kTag) return std::nullopt;
  const QByteArray head = sealed.left(headSize);
  const QByteArray nonce = sealed.mid(headSize, kNonce);
  const QByteArray cipher = sealed.mid(headSize + kNonce, sealed.size() - headSize - kNonce - kTag);
  QByteArray tag = sealed.right(kTag);
  Ctx ctx(EVP_CIPHER_CTX_new());
  QByteArray plain(cipher.size() + 16, '\0');
  int len = 0, total = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key32), u(nonce)) != 1 ||
      (headIsAad && EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(head), static_cast<int>(head.size())) != 1) ||
      EVP_DecryptUpdate(ctx.get(), u(plain), &len, u(cipher), static_cast<int>(cipher.size())) != 1)
    return std::nullopt;
  total = len;
  // The expected tag must be set before Final, which then fails on any mismatch; the bytes already
  // decrypted into plain are dropped with the nullopt.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, u(tag)) != 1) return std::nullopt;
  if (EVP_DecryptFinal_ex(ctx.get(), u(plain) + total, &len) != 1) return std::nullopt;
  total += len;
  plain.resize(total);
  return plain;
}

// Writes the count byte by byte so it is big-endian on any host; Unseal reads it back in the same
// order.
QByteArray Head2(const SealKey& key) {
  QByteArray head(kMagic2, 4);
  head.append(char((key.iterations >> 24) & 0xFF))
      .append(char((key.iterations >> 16) & 0xFF))
      .append(char((key.iterations >> 8) & 0xFF))
      .append(char(key.iterations & 0xFF));
  return head + key.salt;
}

}  // namespace

// The "KIB1" magic leads the output but is not authenticated, since headIsAad is false.
QByteArray Encrypt(const QByteArray& plain, const QByteArray& key32) {
  return SealBehind(QByteArray(kMagic, 4), false, plain, key32);
}

std::optional<QByteArray> Decrypt(const QByteArray& sealed, const QByteArray& key32) {
  if (!sealed.startsWith(QByteArray(kMagic, 4))) return std::nullopt;
  return OpenBehind(sealed, 4, false, key32);
}

namespace {

// Keys derived in this run, by key text (as its digest), salt and count. A
// settings file keeps its salt when it is saved again, so reading and
// writing it at every step of a start costs one derivation per file. The
// key text itself is held by the program for the whole run anyway.
class DerivedKeys {
 public:
  std::optional<QByteArray> find(const QByteArray& id) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_keys.constFind(id);
    if (it == m_keys.constEnd()) return std::nullopt;
    return *it;
  }
  void insert(const QByteArray& id, const QByteArray& key) {
    QMutexLocker lock(&m_mutex);
    // The whole cache is emptied at 64 entries instead of evicting one; a dropped key is only
    // derived again on its next use.
    if (m_keys.size() >= kMaxEntries) m_keys.clear();  // a handful of files per run
    m_keys.insert(id, key);
  }

 private:
  static constexpr qsizetype kMaxEntries = 64;
  // find and insert may run on different threads, so the hash is only touched while this lock is
  // held.
  QMutex m_mutex;
  QHash<QByteArray, QByteArray> m_keys;
};

// Function-local static: built on first use and shared by every call in the process.
DerivedKeys& Derived() {
  static DerivedKeys keys;
  return keys;
}

}  // namespace

// Returns an invalid key before any work for a count of 0, one above the limit or an empty salt,
// which bounds what a forged header can cost.
SealKey DeriveSealKey(const QString& keyText, const QByteArray& salt, quint32 iterations) {
  SealKey k;
  k.salt = salt;
  k.iterations = iterations;
  if (iterations == 0 || iterations > kMaxIterations || salt.isEmpty()) return SealKey{};
  const QByteArray t = keyText.toUtf8();
  // Cache id: digest of the key text, then salt, then the count's four bytes in host order, so the
  // key text itself is never a hash key and any other salt or count gives another id.
  QByteArray id = DeriveKey(keyText) + salt;
  id.append(reinterpret_cast<const char*>(&iterations), sizeof iterations);
  if (auto known = Derived().find(id)) {
    k.key = *known;
    return k;
  }
  // PBKDF2-HMAC-SHA256 to 32 bytes; an OpenSSL failure yields an invalid key rather than an
  // exception, and nothing is cached then.
  QByteArray out(32, '\0');
  if (PKCS5_PBKDF2_HMAC(t.constData(), static_cast<int>(t.size()), u(salt), static_cast<int>(salt.size()),
                        static_cast<int>(iterations), EVP_sha256(), 32, u(out)) != 1)
    return SealKey{};
  Derived().insert(id, out);
  k.key = out;
  return k;
}

// A new random 16-byte salt each time, so every fresh file gets its own key.
SealKey NewSealKey(const QString& keyText, quint32 iterations) {
  return DeriveSealKey(keyText, RandomBytes(kSalt), iterations);
}

QByteArray Seal(const QByteArray& plain, const SealKey& key) {
  // Unseal always reads 16 salt bytes at offset 8, so only keys with exactly that salt length can
  // produce a file it reads back.
  if (!key.isValid() || key.salt.size() != kSalt) throw std::invalid_argument("invalid seal key");
  return SealBehind(Head2(key), true, plain, key.key);
}

// Pays one full derivation with a new salt per call; Seal with a kept SealKey avoids that.
QByteArray SealWithKeyText(const QByteArray& plain, const QString& keyText) {
  const SealKey key = NewSealKey(keyText);
  if (!key.isValid()) throw std::runtime_error("Schlüsselableitung fehlgeschlagen");
  return Seal(plain, key);
}

// keyUsed is reset first, so it is invalid after any failure and after a "KIB1" file.
std::optional<QByteArray> Unseal(const QByteArray& sealed, const QString& keyText, SealKey* keyUsed) {
  if (keyUsed) *keyUsed = SealKey{};
  if (sealed.startsWith(QByteArray(kMagic, 4))) return Decrypt(sealed, DeriveKey(keyText));
  if (!sealed.startsWith(QByteArray(kMagic2, 4)) || sealed.size() < kHead2 + kNonce + kTag) return std::nullopt;
  // Count read big-endian from bytes 4 to 7 and salt from bytes 8 to 23, mirroring Head2.
  const auto* p = reinterpret_cast<const unsigned char*>(sealed.constData()) + 4;
  const quint32 iterations = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
  const SealKey key = DeriveSealKey(keyText, sealed.mid(8, kSalt), iterations);
  // A count of 0 or above the limit read from the header fails here, before any derivation.
  if (!key.isValid()) return std::nullopt;
  auto plain = OpenBehind(sealed, kHead2, true, key.key);
  // The key is handed back only once the tag has checked.
  if (plain && keyUsed) *keyUsed = key;
  return plain;
}

namespace {

struct PKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

constexpr int kEd25519KeySize = 32;
constexpr int kEd25519SignatureSize = 64;

}  // namespace

// After stripping armour and white space the base64 must decode to either 32 raw bytes, taken as
// they are, or a DER public key that holds an Ed25519 key and nothing after it.
QByteArray Ed25519PublicKey(const QString& text) {
  // The PEM armour and all white space go; what is left is base64.
  static const QRegularExpression armour(QStringLiteral("-----(BEGIN|END) PUBLIC KEY-----"));
  static const QRegularExpression space(QStringLiteral("\\s+"));
  QString body = text;
  body.remove(armour).remove(space);
  if (body.isEmpty()) return {};
  // Any non-base64 character rejects the whole text instead of being skipped.
  const auto decoded = QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  const QByteArray der = *decoded;
  // A 32-byte decode is taken as a raw key with no further check; only longer input is parsed as
  // DER.
  if (der.size() == kEd25519KeySize) return der;
  const unsigned char* p = u(der);
  std::unique_ptr<EVP_PKEY, PKeyFree> key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
  // d2i_PUBKEY advances p over what it parsed; requiring it to end at the buffer's end rejects DER
  // followed by extra bytes.
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519 || p != u(der) + der.size()) return {};
  QByteArray raw(kEd25519KeySize, '\0');
  size_t len = static_cast<size_t>(raw.size());
  if (EVP_PKEY_get_raw_public_key(key.get(), u(raw), &len) != 1 || len != size_t(kEd25519KeySize)) return {};
  return raw;
}

bool VerifyEd25519(const QByteArray& data, const QByteArray& signature, const QString& publicKey) {
  const QByteArray raw = Ed25519PublicKey(publicKey);
  // Wrong lengths return false before any OpenSSL object is made.
  if (raw.size() != kEd25519KeySize || signature.size() != kEd25519SignatureSize) return false;
  std::unique_ptr<EVP_PKEY, PKeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, u(raw), static_cast<size_t>(raw.size())));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 signs without a separate digest, so the digest argument is null and the one-shot
  // EVP_DigestVerify checks the whole data at once.
  if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), u(signature), static_cast<size_t>(signature.size()), u(data),
                          static_cast<size_t>(data.size())) == 1;
}

}  // namespace kib::crypto
