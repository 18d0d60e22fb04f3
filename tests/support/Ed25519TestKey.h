#pragma once
// A fresh Ed25519 key pair for one test: packages are signed with it and
// its public key is what the program is configured with. The private key
// lives in memory only.

#include <QByteArray>
#include <QString>
#include <memory>

namespace kibtest {

class Ed25519TestKey {
 public:
  Ed25519TestKey();
  ~Ed25519TestKey();
  Ed25519TestKey(const Ed25519TestKey&) = delete;
  Ed25519TestKey& operator=(const Ed25519TestKey&) = delete;

  // The public key as a PEM block.
  QString publicKeyPem() const;
  // The 64-byte signature of the data.
  QByteArray sign(const QByteArray& data) const;

 private:
  struct Key;
  std::unique_ptr<Key> m_key;
};

}  // namespace kibtest
