/*
 * Seals and opens texts and files with key texts from the installation settings. Every path goes
 * through Transform, which derives the key and turns each failure into a CryptError. AESStrWithKey
 * wraps it in UTF-8 and base64, AESFile reads the file, replaces it whole and reports errors in a
 * box, and AESDecryptBytes turns any failure into nullopt.
 */
#include "core/settings/TextFileEncryption.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/base/FileAccess.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "platform/KibCrypto.h"

namespace {

const QString& DamagedText() {
  static const QString t =
      QString::fromUtf8("Die Daten sind beschädigt oder mit einem anderen Schlüssel verschlüsselt.");
  return t;
}

// Throws CryptError with a user-facing text.
QByteArray Transform(const QByteArray& data, const QString& keyText, bool encrypt) {
  // Checked before key derivation, so an empty key never reaches the crypto layer in either
  // direction.
  if (keyText.isEmpty()) throw kib::CryptError(QString::fromUtf8("Es ist kein Schlüssel angegeben."));
  const QByteArray key = kib::crypto::DeriveKey(keyText);
  if (encrypt) {
    try {
      return kib::crypto::Encrypt(data, key);
    } catch (const std::exception& e) {
      // Errors of the encrypt call become CryptError, so callers see one error type with its text.
      throw kib::CryptError(QString::fromUtf8(e.what()));
    }
  }
  const auto plain = kib::crypto::Decrypt(data, key);
  if (!plain) throw kib::CryptError(DamagedText());
  return *plain;
}

}  // namespace

QString XorTextChars(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() >= 32) c = QChar(static_cast<char16_t>(c.unicode() ^ 0x11));
  return out;
}

QString GetStringKey() { return KibConf().TextKey; }
QString GetCryptKey1() { return KibConf().IniKey; }
QString GetCryptKey2() { return KibConf().UpdateKey; }

QString AESStrWithKey(const QString& text, const QString& keyText, bool encrypt) {
  // Returned before the key is checked, so an empty text never throws, even with an empty key.
  if (text.isEmpty()) return text;
  if (encrypt) return QString::fromLatin1(Transform(text.toUtf8(), keyText, true).toBase64());
  const auto decoded =
      QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw kib::CryptError(DamagedText());
  return QString::fromUtf8(Transform(*decoded, keyText, false));
}

QString AESStr(const QString& text, bool encrypt) { return AESStrWithKey(text, GetStringKey(), encrypt); }

QString AESDecryptStr(const QString& text) { return AESStr(text, false); }

bool AESFile(const QString& file, const QString& keyText, bool encrypt) {
  if (file.isEmpty() || !QFileInfo(file).isFile()) return false;
  QString error;
  try {
    // A link at the name leads to a file that may be any of this account's:
    // it is neither read into nor written over by a file of the base folder.
    if (QFileInfo(file).isSymLink())
      throw kib::CryptError(QStringLiteral("Die Datei ist eine Verknüpfung und wird nicht verändert."));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) throw kib::CryptError(in.errorString());
    const QByteArray data = in.readAll();
    if (in.error() != QFileDevice::NoError) throw kib::CryptError(in.errorString());
    in.close();
    const QByteArray result = Transform(data, keyText, encrypt);
    // Written next to the file and renamed over it at the end only; the
    // file keeps its rights.
    QString writeError;
    if (!WriteFileWhole(file, result, QFileInfo(file).permissions(), &writeError)) throw kib::CryptError(writeError);
    return true;
  } catch (const kib::CryptError& e) {
    error = e.message();
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  ShowTaskMessage(QStringLiteral("Fehler beim ") +
                      (encrypt ? QStringLiteral("verschlüsseln") : QString::fromUtf8("entschlüsseln")) +
                      QStringLiteral(" der Datei: ") + file + QStringLiteral("\n\nFehlermeldung:\n\n") + error,
                  mtError, mbOK);
  return false;
}

bool AESDecryptFile(const QString& file, const QString& keyText) { return AESFile(file, keyText, false); }

std::optional<QByteArray> AESDecryptBytes(const QByteArray& data, const QString& keyText) {
  try {
    return Transform(data, keyText, false);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
