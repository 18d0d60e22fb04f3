#pragma once
// The web update without its window: whether it is offered, where the
// update information lives and what it says, the download of one file,
// the update log, and what happens to a file once it is downloaded.
//
// The update information file "kibano_update.inf" is a plain INI file:
//
//   [Update]
//   Version=2.1.0.0
//   Datei=Kibano-Setup.UPD
//   SHA256=<64 hex digits: SHA-256 of the package file as it lies on the server>
//   Signatur=<base64 of the Ed25519 signature of the signed text below>
//
// The signature covers the three values together, as the text that
// UpdateInfoSignedText builds (UTF-8, each line ending in LF, the hash in
// lower-case hex):
//
//   Kibano-Update 1
//   Version=2.1.0.0
//   Datei=Kibano-Setup.UPD
//   SHA256=<hash>
//
// so no package can be offered under another version or name than the one
// it was signed for. The maker signs that text with the private key, e.g.
//   openssl pkeyutl -sign -rawin -inkey update-key.pem -in signed.txt | base64 -w0
// and the installation holds the public key (UpdatePublicKey).
//
// It lies at the configured address (UpdateURL; an address ending in "/"
// names its folder; only https, unless UpdateAllowHttp allows http for a
// test server) and names the package in the same folder. Redirects stay on
// the same scheme, host and port. Nothing is offered unless the information
// verifies and its version is later than the running one; the package runs
// only when its hash is the signed one and it deciphers with the update key.
// The deciphered setup starts from memory, from the very bytes that were
// checked; it is never written to a folder.
// Every other downloaded file ends the program, the information file alone
// lets the wizard go on.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

inline constexpr const char* kUpdateInfoFile = "kibano_update.inf";
inline constexpr const char* kUpdatePackageFile = "Kibano-Setup.UPD";
inline constexpr const char* kUpdateLogFile = "kibupdatelog.txt";
// The program file the registered install folder is checked for.
inline constexpr const char* kUpdateProgramFile = "kibano.exe";
// The setup's application id of the uninstall entry.
QString UpdateUninstallAppId();

// Caption of the wizard and of the about box.
QString UpdateWizardCaption();

// The update is offered: WebUpdateAktiv (no NOUPDATE), the program folder
// is no Zenrolzentral installation, and an address is configured.
bool IsUpdateOffered();

// The address of the update information; invalid, with a German reason,
// when none is configured or it is not one the update may use.
QUrl UpdateInfoUrl(QString* reason = nullptr);

// Plain http is allowed only where the installation settings say so
// (UpdateAllowHttp=1, meant for a test server).
bool IsUpdateHttpAllowed();
// An absolute https address (or http where allowed) with a host.
bool IsAllowedUpdateUrl(const QUrl& url);
// Same scheme, host and port (the scheme's default port when none is given).
bool IsSameOrigin(const QUrl& a, const QUrl& b);

// What the information file says, once its signature verified.
struct UpdateInfo {
  QString Version;           // "a.b.c.d"
  QString Datei;             // file name of the package in the folder of the information
  QByteArray PackageSha256;  // SHA-256 of the package file (32 bytes)
  QByteArray Signatur;       // Ed25519 signature of UpdateInfoSignedText
};

// The text the signature of the information covers.
QByteArray UpdateInfoSignedText(const QString& version, const QString& datei, const QByteArray& packageSha256);

// Reads the information file and verifies its signature under the public
// key; nullopt with a German reason when it is not one (no version of
// numbers, no plain file name, no hash, no signature) or the signature does
// not verify.
std::optional<UpdateInfo> ReadUpdateInfo(const QString& file, const QString& publicKey, QString* reason = nullptr);

// True when the offered version (one to four dot-separated numbers,
// missing ones count as 0) is later than the installed one, compared number
// by number. An installed version that cannot be read ("?") is never
// updated: an old package could not be told from a new one.
bool IsNewerVersion(const QString& offered, const QString& installed);

// The package's address: its file name in the folder of the information.
QUrl UpdatePackageUrl(const QUrl& infoUrl, const QString& fileName);

// Appends a dated line to the update log in the program's temporary folder
// (created for the user alone).
void UpdateLog(const QString& line);
QString UpdateLogFile();

// What a downloaded file is, by its name without folder and regardless of
// letter case.
enum class UpdateFileType { Info, Package, Unexpected };
UpdateFileType UpdateFileKind(const QString& file);

// The name the deciphered setup of a package runs under: the package's
// name with ".exe". The setup is never written to a folder; it starts from
// memory (RunProgramFromBytes).
QString UpdateSetupName(const QString& packageFile);

// The hook after every download. The information file: true, the wizard
// goes on. Any other file: deleted with "Unerwarteter Dateiname:" unless it
// is the package; the package's hash must be the one `info` signed before
// anything of it is deciphered or run; it is deciphered with the update key
// in memory and deleted, the install folder checked, and the deciphered
// bytes started from memory without waiting. A package failing a check is
// deleted with one "Update-Fehler!" that names the failed check. Afterwards
// the program ends (TerminateProgram) and the result is false.
bool KibWebUpdateFileDownloaded(const QString& file, const UpdateInfo& info);

// Fetches one address into a folder under the file name of the address.
// The file is written only when the whole answer arrived; an answer larger
// than the limit is broken off, and so is a redirect to another origin.
class UpdateDownloader : public QObject {
  Q_OBJECT
 public:
  explicit UpdateDownloader(QObject* parent = nullptr);
  ~UpdateDownloader() override;

  void download(const QUrl& url, const QString& folder, qint64 maxBytes);
  void cancel();
  bool isRunning() const { return m_reply != nullptr; }

 signals:
  void progress(qint64 received, qint64 total);
  // The full name of the file on success; else an empty name, a German
  // error text and, where the network library explains it (a failed secure
  // connection), its own words as details.
  void finished(const QString& file, const QString& error, const QString& details);

 private:
  void onFinished();
  void onRedirected(const QUrl& target);

  QNetworkAccessManager* m_net = nullptr;
  QNetworkReply* m_reply = nullptr;
  QString m_folder;
  qint64 m_maxBytes = 0;
  bool m_tooLarge = false;
  QUrl m_origin;           // the address asked for; redirects stay on its origin
  QUrl m_refusedRedirect;  // a redirect elsewhere that broke the download off
};

// Limits of what the update fetches.
inline constexpr qint64 kUpdateInfoMaxBytes = 64 * 1024;
inline constexpr qint64 kUpdatePackageMaxBytes = 512LL * 1024 * 1024;
