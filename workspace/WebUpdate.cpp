/*
 * Finds, downloads, checks and starts program updates. UpdateInfoUrl builds the address of the
 * update information from the settings. UpdateDownloader fetches one file at a time, keeping to
 * the first address's scheme, host and port and to a size limit. ReadUpdateInfo accepts the
 * information only when its Ed25519 signature matches the version, package name and package hash.
 * KibWebUpdateFileDownloaded passes a loaded package to InstallPackage for hash and decryption
 * checks, and any file other than the information file ends the program.
 */
#include "workspace/WebUpdate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/SettingsTable.h"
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
  // Rejects the empty name, "." and "..", and any slash, backslash or colon, so "../x", "a/b" and
  // "C:x" all fail. A name that passes joins a folder or a URL as one last segment.
  return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(u':');
}

// Accepts one to four dot-separated parts of 1 to 9 digits each, which keeps toInt within int
// range, and pads the result to four numbers. "2.5" gives 2,5,0,0 with ok true; "", "2.x" or
// "1.2.3.4.5" give an empty list with ok false.
QList<int> VersionNumbers(const QString& version, bool* ok) {
  QList<int> numbers;
  *ok = false;
  const QStringList parts = version.trimmed().split(u'.');
  if (parts.isEmpty() || parts.size() > 4) return numbers;
  static const QRegularExpression digits(u"^[0-9]{1,9}$"_s);
  for (const QString& part : parts) {
    if (!digits.match(part).hasMatch()) return {};
    numbers.append(part.toInt());
  }
  while (numbers.size() < 4) numbers.append(0);
  *ok = true;
  return numbers;
}

// The package failed a check: it goes, the user is told, the program ends.
void RejectPackage(const QString& file, const QString& why, const QString& message) {
  // The file is deleted before the message is shown. Callers return right after, and
  // KibWebUpdateFileDownloaded then ends the program.
  QFile::remove(file);
  UpdateLog(u"Updatepaket abgewiesen (%1) und gelöscht: %2"_s.arg(why, file));
  ShowTaskMessage(message, mtError, mbOK);
}

QString PackageRejectedText(const QString& sentence) {
  return u"Update-Fehler!\n\n"_s + sentence + u"\n\nUpdate-Paket wurde gelöscht."_s;
}

QByteArray Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// The package's hash is the signed one: deciphered in memory, the package
// file goes, and after the message the very bytes that were checked start
// from memory. No file name is involved, so nothing another program puts
// into a folder meanwhile can run in their place.
void InstallPackage(const QString& file, const UpdateInfo& info) {
  const QString name = QFileInfo(file).fileName();
  QFile in(file);
  const bool read = in.open(QIODevice::ReadOnly);
  const QByteArray bytes = read ? in.readAll() : QByteArray();
  const bool readWhole = read && in.error() == QFileDevice::NoError;
  in.close();
  if (!readWhole)
    return RejectPackage(file, u"nicht lesbar"_s,
                         PackageRejectedText(u"Das Update-Paket „%1“ konnte nicht gelesen werden."_s.arg(name)));
  // The expected hash comes from the update information whose signature ReadUpdateInfo checked. It
  // must be exactly 32 bytes, the SHA-256 length, and must equal the hash of the bytes just read.
  if (info.PackageSha256.size() != 32 || Sha256(bytes) != info.PackageSha256)
    return RejectPackage(file, u"Prüfsumme stimmt nicht mit den signierten Updateinformationen überein"_s,
                         PackageRejectedText(u"Das Update-Paket „%1“ stimmt nicht mit den signierten "
                                             u"Updateinformationen überein."_s.arg(name)));
  const std::optional<QByteArray> setupBytes = AESDecryptBytes(bytes, GetCryptKey2());
  if (!setupBytes) return RejectPackage(file, u"nicht entschlüsselt"_s, PackageErrorText());
  // The decrypted setup now exists only in memory, since the package file is removed once it has
  // been deciphered.
  QFile::remove(file);

  const QString setup = UpdateSetupName(file);
  UpdateLog(u"Updatepaket überprüft, Updateprogramm wird gestartet: "_s + setup);
  ShowTaskMessage(u"Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ..."_s, mtInformation,
                  mbOK);
  CheckInstallDirChanged(UpdateUninstallAppId(), QLatin1String(kUpdateProgramFile));
  QString error;
  if (!RunProgramFromBytes(*setupBytes, setup, {}, &error)) {
    UpdateLog(u"Updateprogramm nicht gestartet: "_s + error);
    ShowTaskMessage(u"Update-Fehler!\n\nDas Updateprogramm konnte nicht gestartet werden: "_s + error + u'.', mtError,
                    mbOK);
  }
}

}  // namespace

QString UpdateUninstallAppId() { return u"Kibano - Kursplanung für Zenrol_is1"_s; }

QString UpdateWizardCaption() { return u"Update für Kibano - Zusatzmodul für Zenrol"_s; }

bool IsUpdateOffered() {
  // An update is offered only when web updates are switched on, IsZenrolzentralDir rejects the
  // program folder, and an update address is set.
  return WebUpdateAktiv && !IsZenrolzentralDir(KibDat.KibPath) && !KibConf().UpdateURL.trimmed().isEmpty();
}

bool IsUpdateHttpAllowed() {
  // Accepts "1" exactly, and "ja" or "true" in any case, after trimming. Anything else, including
  // an empty setting, keeps plain http off.
  const QString v = KibConf().UpdateAllowHttp.trimmed();
  return v == u"1"_s || v.compare(u"ja"_s, Qt::CaseInsensitive) == 0 || v.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

bool IsAllowedUpdateUrl(const QUrl& url) {
  if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == u"https"_s || (scheme == u"http"_s && IsUpdateHttpAllowed());
}

bool IsSameOrigin(const QUrl& a, const QUrl& b) {
  const auto defaultPort = [](const QUrl& u) { return u.port(u.scheme().toLower() == u"https"_s ? 443 : 80); };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

QUrl UpdateInfoUrl(QString* reason) {
  const auto fail = [reason](const QString& why) {
    if (reason) *reason = why;
    return QUrl();
  };
  const QString text = KibConf().UpdateURL.trimmed();
  if (text.isEmpty()) return fail(u"Für diese Installation ist keine Updateadresse eingerichtet."_s);
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty())
    return fail(u"Für diese Installation ist keine gültige Updateadresse eingerichtet."_s);
  if (!IsAllowedUpdateUrl(url))
    return fail(u"Die Updateadresse „%1“ ist keine sichere Adresse: Updates werden nur über „https:“ geladen."_s.arg(
        url.toDisplayString()));
  if (url.path().isEmpty() || url.path().endsWith(u'/'))
    url.setPath(url.path().isEmpty() ? u"/"_s + QLatin1String(kUpdateInfoFile)
                                     : url.path() + QLatin1String(kUpdateInfoFile));
  return url;
}

// Builds the exact bytes the signature covers: a fixed header line, then the Version, Datei and
// SHA256 lines, each ending in a newline, with the hash as lower-case hex from toHex. Changing any
// character here makes every existing signature fail.
QByteArray UpdateInfoSignedText(const QString& version, const QString& datei, const QByteArray& packageSha256) {
  return (u"Kibano-Update 1\nVersion="_s + version + u"\nDatei="_s + datei + u"\nSHA256="_s +
          QString::fromLatin1(packageSha256.toHex()) + u'\n')
      .toUtf8();
}

namespace {
// The texts of the update information, as the update server writes them.
struct UpdateInfoText {
  QString version;
  QString file;
  QString sha256;
  QString signature;
};

// The program only reads the update information; the server's publishing
// writes it.
const SettingTable<UpdateInfoText>& UpdateInfoSettings() {
  // Built once on first use. Every row is read-only, so the settings only fill the struct from the
  // file.
  static const SettingTable<UpdateInfoText> rows = [] {
    const QString update = u"Update"_s;
    constexpr SettingFlow kRead = SettingFlow::ReadOnly;
    return SettingTable<UpdateInfoText>{
        Setting(update, u"Version"_s, At<&UpdateInfoText::version>, QString(), kRead),
        Setting(update, u"Datei"_s, At<&UpdateInfoText::file>, QString(), kRead),
        Setting(update, u"SHA256"_s, At<&UpdateInfoText::sha256>, QString(), kRead),
        Setting(update, u"Signatur"_s, At<&UpdateInfoText::signature>, QString(), kRead),
    };
  }();
  return rows;
}
}  // namespace

// Checks in a fixed order: version, package name, 64-digit hex hash, strict Base64 signature, then
// the signature itself. It stops at the first failure. The signed text is rebuilt from the trimmed
// values, so a hash written in upper case still verifies, because it is decoded and re-encoded in
// lower case.
std::optional<UpdateInfo> ReadUpdateInfo(const QString& file, const QString& publicKey, QString* reason) {
  auto fail = [reason](const QString& why) -> std::optional<UpdateInfo> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  const kib::KibIniFile ini(file, QString());
  if (ini.state() != kib::KibIniFile::State::Ok)
    return fail(u"Die Updateinformationen konnten nicht gelesen werden."_s);
  UpdateInfoText text;
  ReadSettings(UpdateInfoSettings(), text, ini);
  UpdateInfo info;
  info.Version = text.version.trimmed();
  info.Datei = text.file.trimmed();
  const QString hash = text.sha256.trimmed();
  const QString signatur = text.signature.trimmed();
  bool ok = false;
  VersionNumbers(info.Version, &ok);
  if (!ok) return fail(u"Die Updateinformationen nennen keine gültige Version."_s);
  if (!IsPlainFileName(info.Datei)) return fail(u"Die Updateinformationen nennen keine gültige Paketdatei."_s);
  static const QRegularExpression hex(u"^[0-9A-Fa-f]{64}$"_s);
  if (!hex.match(hash).hasMatch()) return fail(u"Die Updateinformationen nennen keine gültige Prüfsumme."_s);
  info.PackageSha256 = QByteArray::fromHex(hash.toLatin1());
  const auto decoded = QByteArray::fromBase64Encoding(signatur.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  // An empty signature decodes without error to no bytes, so it is refused separately.
  if (signatur.isEmpty() || !decoded) return fail(u"Die Updateinformationen enthalten keine gültige Signatur."_s);
  info.Signatur = *decoded;
  if (!kib::crypto::VerifyEd25519(UpdateInfoSignedText(info.Version, info.Datei, info.PackageSha256), info.Signatur,
                                  publicKey))
    return fail(u"Die Signatur der Updateinformationen ist nicht gültig - Update wird nicht durchgeführt."_s);
  return info;
}

bool IsNewerVersion(const QString& offered, const QString& installed) {
  bool offeredOk = false, installedOk = false;
  const QList<int> o = VersionNumbers(offered, &offeredOk);
  const QList<int> i = VersionNumbers(installed, &installedOk);
  if (!offeredOk || !installedOk) return false;
  // QList compares element by element, so 2.10 beats 2.9 (10 > 9), and 2.5 equals 2.5.0 after
  // padding. An invalid version on either side never counts as newer.
  return o > i;
}

QUrl UpdatePackageUrl(const QUrl& infoUrl, const QString& fileName) {
  if (!IsPlainFileName(fileName)) return QUrl();
  QUrl name;
  name.setPath(fileName);  // a relative path of one segment, encoded as a path
  return infoUrl.resolved(name);
}

// Keeps everything before the last dot and drops the folder, so /tmp/kib.v2.pkg gives kib.v2.exe.
QString UpdateSetupName(const QString& packageFile) { return QFileInfo(packageFile).completeBaseName() + u".exe"_s; }

QString UpdateLogFile() { return GetProgramTempDir() + QLatin1String(kUpdateLogFile); }

void UpdateLog(const QString& line) {
  const QString file = UpdateLogFile();
  QFile log(file);
  if (!OpenNoFollow(log, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, TFileAccess::Private)) return;
  log.write((QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"  "_s + line + u'\n').toUtf8());
}

UpdateFileType UpdateFileKind(const QString& file) {
  const QString name = QFileInfo(file).fileName();
  if (name.compare(QLatin1String(kUpdateInfoFile), Qt::CaseInsensitive) == 0) return UpdateFileType::Info;
  if (name.compare(QLatin1String(kUpdatePackageFile), Qt::CaseInsensitive) == 0) return UpdateFileType::Package;
  return UpdateFileType::Unexpected;
}

// Returns true only for the information file, which the caller goes on to read. A package is
// installed and an unexpected name is deleted, and after either one the program is terminated.
bool KibWebUpdateFileDownloaded(const QString& file, const UpdateInfo& info) {
  switch (UpdateFileKind(file)) {
    case UpdateFileType::Info:
      UpdateLog(u"Updateinformationen geladen: "_s + file);
      return true;
    case UpdateFileType::Unexpected:
      QFile::remove(file);
      UpdateLog(u"Unerwarteter Dateiname, Datei gelöscht: "_s + file);
      ShowTaskMessage(
          u"Unerwarteter Dateiname:\n"_s + file + u"\n\nDatei wird gelöscht - Update wird nicht durchgeführt!"_s,
          mtError, mbOK);
      break;
    case UpdateFileType::Package:
      InstallPackage(file, info);
      break;
  }
  UpdateLog(u"Update beendet, Programm wird beendet."_s);
  TerminateProgram(QString());
  return false;
}

// ---------------------------------------------------------------- download

UpdateDownloader::UpdateDownloader(QObject* parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {}

UpdateDownloader::~UpdateDownloader() { cancel(); }

// Starts one download, cancelling any previous one first and resetting the size flag and the
// refused redirect. m_origin keeps the first address; every redirect and the final address are
// judged against it.
void UpdateDownloader::download(const QUrl& url, const QString& folder, qint64 maxBytes) {
  cancel();
  m_folder = folder;
  m_maxBytes = maxBytes;
  m_tooLarge = false;
  m_origin = url;
  m_refusedRedirect.clear();
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  // Each redirect is judged here: only within the origin asked for.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  m_reply = m_net->get(request);
  QNetworkReply* reply = m_reply;
  connect(reply, &QNetworkReply::redirected, this, &UpdateDownloader::onRedirected);
  // Both the received count and the announced total are checked, so a server announcing too large
  // a size is stopped early; an unknown total of -1 never trips the check. The abort leads to
  // finished, where m_tooLarge gives the size message.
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

// m_reply is cleared and the reply disconnected before aborting. The abort's signals then reach
// neither onRedirected nor onFinished, so no finished signal goes out for a cancelled download.
// deleteLater lets a reply that is inside its own signal finish first.
void UpdateDownloader::cancel() {
  if (!m_reply) return;
  QNetworkReply* reply = m_reply;
  m_reply = nullptr;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

void UpdateDownloader::onRedirected(const QUrl& target) {
  if (!m_reply) return;
  const QUrl next = m_reply->url().resolved(target);
  // A target is followed only when it has the origin's scheme, host and port and is still an
  // allowed address; redirectAllowed is what the user-verified policy waits for.
  if (IsSameOrigin(next, m_origin) && IsAllowedUpdateUrl(next)) {
    emit m_reply->redirectAllowed();
    return;
  }
  // The refused target is kept so that onFinished, reached through the abort, reports the redirect
  // instead of the abort's error.
  m_refusedRedirect = next;
  m_reply->abort();
}

void UpdateDownloader::onFinished() {
  QNetworkReply* reply = m_reply;
  if (!reply) return;
  m_reply = nullptr;
  reply->deleteLater();
  const QUrl url = reply->url();
  // The saved name is the last segment of the final address, e.g. /d/p.bin gives p.bin. An address
  // ending in a slash gives an empty name, which IsPlainFileName below rejects.
  const QString name = QFileInfo(url.path()).fileName();
  QString error, details;
  // The order matters: a refused redirect and an oversized file both end in an abort, which also
  // sets a network error, so both are tested before the generic error text.
  if (m_refusedRedirect.isValid())
    error = u"Die Adresse leitet auf einen anderen Server um (%1); das Update wird nur von %2 geladen."_s.arg(
        m_refusedRedirect.toDisplayString(), m_origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toDisplayString());
  else if (!IsSameOrigin(url, m_origin))
    error = u"Die Antwort kam nicht von %1."_s.arg(m_origin.adjusted(QUrl::RemovePath).toDisplayString());
  else if (m_tooLarge)
    error = u"Die Datei ist größer als erwartet."_s;
  else if (reply->error() == QNetworkReply::SslHandshakeFailedError) {
    // The library's own words name the certificate or protocol fault; they
    // go under the details.
    error =
        u"Die sichere Verbindung zu %1 konnte nicht hergestellt werden: Der Server hat sich nicht als "
        u"vertrauenswürdig ausgewiesen oder die Verschlüsselung (TLS) kam nicht zustande. Das Update wird "
        u"nicht geladen."_s.arg(url.host());
    details = reply->errorString();
  } else if (reply->error() != QNetworkReply::NoError)
    error = reply->errorString();
  else if (!IsPlainFileName(name))
    error = u"Die Adresse nennt keine Datei: "_s + url.toDisplayString();
  if (!error.isEmpty()) {
    UpdateLog(u"Laden fehlgeschlagen: "_s + url.toDisplayString() + u": "_s + error +
              (details.isEmpty() ? QString() : u" ("_s + details + u')'));
    emit finished(QString(), error, details);
    return;
  }
  const QByteArray data = reply->readAll();
  const QString file = QDir(m_folder).filePath(name);
  // On failure the listener gets an empty file name and the error text, as with every other
  // failure; on success it gets the saved path.
  if (!WriteFileWhole(file, data, FileAccessPermissions(TFileAccess::Private))) {
    error = u"Die Datei konnte nicht gespeichert werden: "_s + file;
    UpdateLog(error);
    emit finished(QString(), error, QString());
    return;
  }
  ApplyFileAccess(file, TFileAccess::Private);
  UpdateLog(u"Geladen: "_s + url.toDisplayString() + u" -> "_s + file);
  emit finished(file, QString(), QString());
}
