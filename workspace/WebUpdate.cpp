#include "workspace/WebUpdate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/TextFileEncryption.h"
#include "core/settings/UninstallEntry.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibCrypto.h"
#include "platform/KibIniFile.h"
#include "ui/ProgramHelpers.h"

using namespace Qt::StringLiterals;

namespace {

const QString& PackageErrorText() {
  static const QString t =
      u"Update-Fehler!\n\nUpdate-Paket konnte nicht entschlüsselt werden.\n\nUpdate-Paket wurde gelöscht."_s;
  return t;
}

// A name that stays inside the folder it is put into.
bool IsPlainFileName(const QString& name) {
  return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(u':');
}

QList<int> VersionNumbers(const QString& version, bool* ok) {
  QList<int> numbers;
  *ok = false;
  const QStringList parts = version.trimmed().split(u'.');
  if (parts.isEmpty() || parts.size() > 4) return numbers;
  for (const QString& part : parts) {
    bool isNumber = false;
    const int n = part.toInt(&isNumber);
    if (!isNumber || n < 0) return {};
    numbers.append(n);
  }
  while (numbers.size() < 4) numbers.append(0);
  *ok = true;
  return numbers;
}

// The package failed a check: it goes, the user is told, the program ends.
void RejectPackage(const QString& file, const QString& why) {
  QFile::remove(file);
  UpdateLog(u"Updatepaket abgewiesen (%1) und gelöscht: %2"_s.arg(why, file));
  ShowTaskMessage(PackageErrorText(), mtError, mbOK);
}

}  // namespace

QString UpdateUninstallAppId() { return u"Kibano - Kursplanung für Zenrol_is1"_s; }

QString UpdateWizardCaption() { return u"Update für Kibano - Zusatzmodul für Zenrol"_s; }

bool IsUpdateOffered() {
  return WebUpdateAktiv && !IsZenrolzentralDir(KibDat.KibPath) && !KibConf().UpdateURL.trimmed().isEmpty();
}

QUrl UpdateInfoUrl() {
  const QString text = KibConf().UpdateURL.trimmed();
  if (text.isEmpty()) return QUrl();
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative()) return QUrl();
  if (url.path().isEmpty() || url.path().endsWith(u'/'))
    url.setPath(url.path().isEmpty() ? u"/"_s + QLatin1String(kUpdateInfoFile)
                                     : url.path() + QLatin1String(kUpdateInfoFile));
  return url;
}

std::optional<TUpdateInfo> ReadUpdateInfo(const QString& file, QString* reason) {
  auto fail = [reason](const QString& why) -> std::optional<TUpdateInfo> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  const kib::KibIniFile ini(file, QString());
  if (ini.state() != kib::KibIniFile::State::Ok)
    return fail(u"Die Updateinformationen konnten nicht gelesen werden."_s);
  const QString section = u"Update"_s;
  TUpdateInfo info;
  info.Version = ini.ReadString(section, u"Version"_s, QString()).trimmed();
  info.Datei = ini.ReadString(section, u"Datei"_s, QString()).trimmed();
  const QString signatur = ini.ReadString(section, u"Signatur"_s, QString()).trimmed();
  bool ok = false;
  VersionNumbers(info.Version, &ok);
  if (!ok) return fail(u"Die Updateinformationen nennen keine gültige Version."_s);
  if (!IsPlainFileName(info.Datei)) return fail(u"Die Updateinformationen nennen keine gültige Paketdatei."_s);
  const auto decoded = QByteArray::fromBase64Encoding(signatur.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (signatur.isEmpty() || !decoded) return fail(u"Die Updateinformationen enthalten keine gültige Signatur."_s);
  info.Signatur = *decoded;
  return info;
}

bool IsNewerVersion(const QString& offered, const QString& installed) {
  bool offeredOk = false, installedOk = false;
  const QList<int> o = VersionNumbers(offered, &offeredOk);
  const QList<int> i = VersionNumbers(installed, &installedOk);
  if (!offeredOk) return false;
  if (!installedOk) return true;
  return o > i;
}

QUrl UpdatePackageUrl(const QUrl& infoUrl, const QString& fileName) {
  if (!IsPlainFileName(fileName)) return QUrl();
  QUrl name;
  name.setPath(fileName);  // a relative path of one segment, encoded as a path
  return infoUrl.resolved(name);
}

QString UpdateLogFile() { return GetProgramTempDir() + QLatin1String(kUpdateLogFile); }

void UpdateLog(const QString& line) {
  const QString file = UpdateLogFile();
  QFile log(file);
  if (!OpenNoFollow(log, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, TFileAccess::Private)) return;
  log.write((QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"  "_s + line + u'\n').toUtf8());
}

TUpdateFileKind UpdateFileKind(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  if (name.compare(QLatin1String(kUpdateInfoFile), Qt::CaseInsensitive) == 0) return TUpdateFileKind::Info;
  if (name.compare(QLatin1String(kUpdatePackageFile), Qt::CaseInsensitive) == 0) return TUpdateFileKind::Package;
  return TUpdateFileKind::Unexpected;
}

bool KibWebUpdateFileDownloaded(const QString& file, const TUpdateInfo& info) {
  switch (UpdateFileKind(file)) {
    case TUpdateFileKind::Info:
      UpdateLog(u"Updateinformationen geladen: "_s + file);
      return true;
    case TUpdateFileKind::Unexpected:
      QFile::remove(file);
      UpdateLog(u"Unerwarteter Dateiname, Datei gelöscht: "_s + file);
      ShowTaskMessage(
          u"Unerwarteter Dateiname:\n"_s + file + u"\n\nDatei wird gelöscht - Update wird nicht durchgeführt!"_s,
          mtError, mbOK);
      break;
    case TUpdateFileKind::Package: {
      const QFileInfo fi(file);
      const QString target = fi.absolutePath() + u'/' + fi.completeBaseName() + u".exe"_s;
      if (QFileInfo::exists(target)) QFile::remove(target);
      // The signature covers the package exactly as it was downloaded; it
      // is checked before anything of the package is deciphered or run.
      QFile in(file);
      const bool read = in.open(QIODevice::ReadOnly);
      const QByteArray bytes = read ? in.readAll() : QByteArray();
      in.close();
      bool decrypted = false;
      if (!read || !kib::crypto::VerifyEd25519(bytes, info.Signatur, KibConf().UpdatePublicKey)) {
        RejectPackage(file, u"Signatur nicht gültig"_s);
      } else if (!AESDecryptFile(file, GetCryptKey2())) {
        RejectPackage(file, u"nicht entschlüsselt"_s);
      } else {
        decrypted = true;
        QFile::rename(file, target);
      }
      if (decrypted && QFileInfo(target).isFile()) {
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        UpdateLog(u"Updatepaket überprüft, Updateprogramm wird gestartet: "_s + target);
        ShowTaskMessage(u"Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ..."_s, mtInformation,
                        mbOK);
        CheckInstallDirChanged(UpdateUninstallAppId(), QLatin1String(kUpdateProgramFile));
        RunProgram(target, {}, false);
      } else if (decrypted) {
        // Never leave a deciphered package behind under its old name.
        QFile::remove(file);
        UpdateLog(u"Updateprogramm nicht gefunden: "_s + target);
        ShowTaskMessage(u"Update-Fehler!\n\nUpdateprogramm wurde nicht gefunden."_s, mtError, mbOK);
      }
      break;
    }
  }
  UpdateLog(u"Update beendet, Programm wird beendet."_s);
  TerminateProgram(QString());
  return false;
}

// ---------------------------------------------------------------- download

UpdateDownloader::UpdateDownloader(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {}

UpdateDownloader::~UpdateDownloader() { cancel(); }

void UpdateDownloader::download(const QUrl& url, const QString& folder, qint64 maxBytes) {
  cancel();
  m_folder = folder;
  m_maxBytes = maxBytes;
  m_tooLarge = false;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  m_reply = m_net->get(request);
  QNetworkReply* reply = m_reply;
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
    if (received > m_maxBytes || total > m_maxBytes) {
      m_tooLarge = true;
      reply->abort();
      return;
    }
    emit progress(received, total);
  });
  connect(reply, &QNetworkReply::finished, this, &UpdateDownloader::onFinished);
}

void UpdateDownloader::cancel() {
  if (!m_reply) return;
  QNetworkReply* reply = m_reply;
  m_reply = nullptr;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void UpdateDownloader::onFinished() {
  QNetworkReply* reply = m_reply;
  if (!reply) return;
  m_reply = nullptr;
  reply->deleteLater();
  const QUrl url = reply->url();
  const QString name = QFileInfo(url.path()).fileName();
  QString error;
  if (m_tooLarge)
    error = u"Die Datei ist größer als erwartet."_s;
  else if (reply->error() != QNetworkReply::NoError)
    error = reply->errorString();
  else if (!IsPlainFileName(name))
    error = u"Die Adresse nennt keine Datei: "_s + url.toDisplayString();
  if (!error.isEmpty()) {
    UpdateLog(u"Laden fehlgeschlagen: "_s + url.toDisplayString() + u": "_s + error);
    emit finished(QString(), error);
    return;
  }
  const QByteArray data = reply->readAll();
  const QString file = QDir(m_folder).filePath(name);
  if (!WriteFileWhole(file, data, FileAccessPermissions(TFileAccess::Private))) {
    error = u"Die Datei konnte nicht gespeichert werden: "_s + file;
    UpdateLog(error);
    emit finished(QString(), error);
    return;
  }
  ApplyFileAccess(file, TFileAccess::Private);
  UpdateLog(u"Geladen: "_s + url.toDisplayString() + u" -> "_s + file);
  emit finished(file, QString());
}
