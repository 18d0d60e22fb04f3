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
//   Signatur=<base64 of the Ed25519 signature of the package file>
//
// It lies at the configured address (UpdateURL; an address ending in "/"
// names its folder) and names the package in the same folder. The package
// runs only when its signature verifies against UpdatePublicKey and it
// deciphers with the update key; every other downloaded file ends the
// program, the information file alone lets the wizard go on.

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

// The address of the update information; invalid when none is configured.
QUrl UpdateInfoUrl();

// What the information file says.
struct TUpdateInfo {
  QString Version;      // "a.b.c.d"
  QString Datei;        // file name of the package in the folder of the information
  QByteArray Signatur;  // Ed25519 signature of the package file
};

// Reads the information file; nullopt with a German reason when it is not
// one (no version of numbers, no plain file name, no signature of base64).
std::optional<TUpdateInfo> ReadUpdateInfo(const QString& file, QString* reason = nullptr);

// True when the offered version (up to four dot-separated numbers) is
// later than the installed one. An installed version that cannot be read
// ("?") is older than any.
bool IsNewerVersion(const QString& offered, const QString& installed);

// The package's address: its file name in the folder of the information.
QUrl UpdatePackageUrl(const QUrl& infoUrl, const QString& fileName);

// Appends a dated line to the update log in the program's temporary folder
// (created for the user alone).
void UpdateLog(const QString& line);
QString UpdateLogFile();

// What a downloaded file is, by its name without folder and regardless of
// letter case.
enum class TUpdateFileKind { Info, Package, Unexpected };
TUpdateFileKind UpdateFileKind(const QString& file);

// The hook after every download. The information file: true, the wizard
// goes on. Any other file: deleted with "Unerwarteter Dateiname:" unless it
// is the package; the package is verified against the signature of `info`
// before anything of it is deciphered, written or run, then deciphered with
// the update key, renamed to ".exe", made executable, the install folder
// checked and the setup started without waiting; a package failing a check
// is deleted with "Update-Fehler!". Afterwards the program ends
// (TerminateProgram) and the result is false.
bool KibWebUpdateFileDownloaded(const QString& file, const TUpdateInfo& info);

// Fetches one address into a folder under the file name of the address.
// The file is written only when the whole answer arrived; an answer larger
// than the limit is broken off.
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
  // The full name of the file on success; else an empty name and a German
  // error text.
  void finished(const QString& file, const QString& error);

 private:
  void onFinished();

  QNetworkAccessManager* m_net = nullptr;
  QNetworkReply* m_reply = nullptr;
  QString m_folder;
  qint64 m_maxBytes = 0;
  bool m_tooLarge = false;
};

// Limits of what the update fetches.
inline constexpr qint64 kUpdateInfoMaxBytes = 64 * 1024;
inline constexpr qint64 kUpdatePackageMaxBytes = 512LL * 1024 * 1024;
