#pragma once
// Enciphering of short texts and whole files, and the keys the program uses.
//
// Everything is sealed with AES-256-GCM (platform/KibCrypto): a wrong key or
// a changed byte is always an error, never garbage. The keys are the
// installation settings (KibConf): nothing is built into the program.

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace kib {

// A text could not be enciphered or deciphered (wrong key, damaged or
// foreign cipher text). The message is German and fit for the user.
class CryptError : public std::runtime_error {
 public:
  explicit CryptError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& message() const { return m_message; }

 private:
  QString m_message;
};

}  // namespace kib

// Every UTF-16 code unit of 32 or more XORed with 17; control characters
// stay as they are. Applying it twice gives the text back.
QString XorTextChars(const QString& text);

// Key of enciphered texts (the teachers' credential columns): KibConf().TextKey.
QString GetStringKey();

// Key of the settings files and course profiles: KibConf().IniKey.
QString GetCryptKey1();
// Key of the update package: KibConf().UpdateKey.
QString GetCryptKey2();

// encrypt: the text's UTF-8 bytes sealed with the string key, as base64.
// Otherwise the reverse. An empty text stays empty. Text that is not valid
// cipher text for the key throws kib::CryptError.
QString AESStr(const QString& text, bool encrypt);
QString AESDecryptStr(const QString& text);
// The same with an explicit key text.
QString AESStrWithKey(const QString& text, const QString& keyText, bool encrypt);

// Enciphers or deciphers a file in place. The result is written to a new
// file in the same folder that replaces the original only when everything
// worked, so on any failure the original stays untouched; the failure is
// reported in an error box. A missing file gives False and creates nothing.
bool AESFile(const QString& file, const QString& keyText, bool encrypt);
bool AESDecryptFile(const QString& file, const QString& keyText);
// Deciphers bytes that AESFile enciphered, in memory and without a message:
// nullopt for a wrong key, damaged bytes or an empty key. For callers that
// report the failure in their own words.
std::optional<QByteArray> AESDecryptBytes(const QByteArray& data, const QString& keyText);
