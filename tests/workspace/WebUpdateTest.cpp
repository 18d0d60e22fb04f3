#include "workspace/WebUpdate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/settings/TextFileEncryption.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "platform/Registry.h"
#include "tests/support/DialogScript.h"
#include "tests/support/Ed25519TestKey.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetDriver.h"
#include "tests/workspace/actions/StubActionWindow.h"
#include "ui/ProgramHelpers.h"
#include "workspace/MainWindow.h"
#include "workspace/actions/AboutActions.h"
#include "workspace/dialogs/AboutBox.h"
#include "workspace/dialogs/UpdateWizard.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUpdateKey = u"Test-Update-Schluessel-4711"_s;
const QString kPackageError =
    u"Update-Fehler!\n\nUpdate-Paket konnte nicht entschlüsselt werden.\n\nUpdate-Paket wurde gelöscht."_s;
const QString kPackageNotSigned =
    u"Update-Fehler!\n\nDas Update-Paket „Kibano-Setup.UPD“ stimmt nicht mit den signierten Updateinformationen "
    u"überein.\n\nUpdate-Paket wurde gelöscht."_s;

// Serves fixed files over HTTP on the loopback interface and notes every
// path asked for. One request per connection, as the update asks.
class LocalHttpServer : public QObject {
 public:
  LocalHttpServer() {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = m_server.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  void put(const QString& path, const QByteArray& body) { m_files.insert(path, body); }
  // Answers the path with "302 Found" to the location.
  void redirect(const QString& path, const QString& location) { m_redirects.insert(path, location); }
  void clearRedirects() { m_redirects.clear(); }
  QString url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path); }
  QStringList requested;

 private:
  void answer(QTcpSocket* s) {
    QByteArray& buffer = m_buffers[s];
    buffer += s->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    const QList<QByteArray> request = buffer.left(buffer.indexOf("\r\n")).split(' ');
    m_buffers.remove(s);
    const QString path = request.size() > 1 ? QString::fromLatin1(request[1]) : QString();
    requested.append(path);
    if (const auto to = m_redirects.constFind(path); to != m_redirects.constEnd()) {
      s->write("HTTP/1.1 302 Found\r\nLocation: " + to->toUtf8() +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      s->disconnectFromHost();
      return;
    }
    const auto it = m_files.constFind(path);
    const QByteArray body = it == m_files.constEnd() ? QByteArray("nicht da") : *it;
    s->write(QByteArray(it == m_files.constEnd() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
             "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
  }

  QTcpServer m_server;
  QHash<QString, QByteArray> m_files;
  QHash<QString, QString> m_redirects;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

// Goes through every update wizard the program runs while it lives, on
// what the wizard shows: "Weiter" on the offer, "Schließen" when it is
// done; notes every text it shows and whether the about box was open.
struct WizardDriver {
  QStringList texts;
  bool aboutBoxShown = false;
  kibtest::ModalHandler<UpdateWizard> handler{[this](UpdateWizard& wizard) { return Drive(wizard); }};

  void Note(const UpdateWizard& wizard) {
    if (texts.isEmpty() || texts.last() != wizard.lblText()->text()) texts.append(wizard.lblText()->text());
  }
  int Drive(UpdateWizard& wizard) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TAbout*>(w) && w->isVisible()) aboutBoxShown = true;
    wizard.show();
    while (wizard.isVisible()) {
      Note(wizard);
      const UpdateWizard::Step step = wizard.step();
      if (step == UpdateWizard::Step::Offer) {
        wizard.btnWeiter()->click();
      } else if (step == UpdateWizard::Step::Done) {
        wizard.btnAbbrechen()->click();
      } else if (!QTest::qWaitFor([&] { return !wizard.isVisible() || wizard.step() != step; }, 10000)) {
        // The downloads run in the background; one that never ends fails here.
        ADD_FAILURE() << "the wizard stays at: " << wizard.lblText()->text().toStdString();
        wizard.reject();
      }
    }
    return wizard.result();
  }
};

// Every file below the folder, relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(QDir(folder).relativeFilePath(it.next()));
  files.sort();
  return files;
}

QByteArray Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256); }

// Answers the program's task dialogs with OK, notes them, and runs the
// action when a dialog with the instruction appears: what another account
// could do while the dialog waits.
struct ActWhileShown {
  ActWhileShown(const QString& instruction, std::function<void()> action) {
    previous = kib::SetTaskDialogAnswerer([this, instruction, action](const kib::TaskDialogSpec& spec) {
      shown.append(spec.instruction);
      if (spec.instruction == instruction) action();
      return int(mrOk);
    });
  }
  ~ActWhileShown() { kib::SetTaskDialogAnswerer(std::move(previous)); }
  QStringList shown;
  kib::TaskDialogAnswerer previous;
};

// The main window as the actions see it.
struct StandInWindow : kibtest::StubActionWindow {
  bool editMode = false;
  bool IsEditMode(bool) override { return editMode; }
  void Beenden(const QString&) override { ADD_FAILURE() << "the update ends the program itself"; }
};

class WebUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    previousRoot = kib::SetRegistryRoot(tmp.filePath("reg"));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("Temp")));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("prog")));
    KibDat.TempPath = tmp.filePath("Temp") + u'/';
    KibDat.KibPath = tmp.filePath("prog") + u'/';
    WebUpdateAktiv = true;
    ProgrammEndet = false;
    marker = tmp.filePath("gestartet.txt");
    previousQuit = SetQuitApplicationHook([this] { ++quits; });
    // The setup really runs (it writes the marker); the test notes what starts.
    previousStart = SetStartProgramHook([this](const QString& program, const QStringList&, bool) {
      started.append(program);
      return false;
    });
    previousObserver = SetStartFromBytesObserver(
        [this](const QByteArray& bytes, const QStringList&) { started.append(QString::fromUtf8(bytes)); });
    // The local test server speaks plain http, which the installation has to allow.
    Configure(server.url("/kibano/"), u"UpdateAllowHttp=1\n"_s);
  }
  void TearDown() override {
    SetQuitApplicationHook(previousQuit);
    SetStartProgramHook(previousStart);
    SetStartFromBytesObserver(previousObserver);
    kib::SetRegistryRoot(previousRoot);
    LoadKibConf();
  }

  void Configure(const QString& updateUrl, const QString& extra = QString()) {
    const QString conf = tmp.filePath("kibano.conf");
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The PEM block on one line, as an INI value has to hold it.
    f.write(("[Kibano]\nUpdateKey=" + kUpdateKey + "\nUpdatePublicKey=" + key.publicKeyPem().simplified() +
             (updateUrl.isEmpty() ? QString() : "\nUpdateURL=" + updateUrl) + "\n" + extra)
                .toUtf8());
    f.close();
    LoadKibConf(conf);
  }

  // The setup program: a script that writes the marker, enciphered with
  // the given update key as the maker ships it.
  QByteArray SetupScript() const { return "#!/bin/sh\necho gestartet > '" + marker.toUtf8() + "'\n"; }
  QByteArray SetupPackage(const QString& updateKey) {
    const QString file = tmp.filePath("paket.bin");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(SetupScript());
    f.close();
    EXPECT_TRUE(AESFile(file, updateKey, true));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(file);
    return bytes;
  }

  // An information file as it lies on the server.
  static QByteArray InfoFile(const QString& version, const QString& datei, const QByteArray& hash,
                             const QByteArray& signature) {
    return ("; Kibano\n[Update]\nVersion=" + version + "\nDatei=" + datei + "\nSHA256=" +
            QString::fromLatin1(hash.toHex()) + "\nSignatur=" + QString::fromLatin1(signature.toBase64()) + "\n")
        .toUtf8();
  }

  // The signed information for the package and the package on the server.
  void Offer(const QString& packageName, const QByteArray& package, const QString& version = u"999.0.0.0"_s) {
    const QByteArray hash = Sha256(package);
    server.put("/kibano/kibano_update.inf",
               InfoFile(version, packageName, hash, key.sign(UpdateInfoSignedText(version, packageName, hash))));
    server.put("/kibano/" + packageName, package);
  }

  // Runs the update as "Update?" of the about box does; a WizardDriver
  // of the caller goes through the wizard.
  static void RunUpdate() {
    kibtest::ModalWatchdog watchdog;
    TAbout box;
    box.show();
    box.agbUpdate()->click();
  }

  QString UpdateFolderFiles() const { return FilesBelow(KibDat.TempPath).join(u", "_s); }

  QTemporaryDir tmp;
  LocalHttpServer server;
  kibtest::Ed25519TestKey key;
  QString previousRoot;
  QString marker;
  int quits = 0;
  QStringList started;  // the program of each start by name, the script of each start from memory
  QuitApplicationHook previousQuit;
  StartProgramHook previousStart;
  StartFromBytesObserver previousObserver;
};

}  // namespace

TEST(WebUpdateRules, DownloadedFileIsJudgedByItsNameAlone) {
  const struct {
    const char* file;
    UpdateFileType kind;
  } cases[] = {
      {"/t/kibano_update.inf", UpdateFileType::Info},      {"/t/KIBANO_UPDATE.INF", UpdateFileType::Info},
      {"/t/Kibano-Setup.UPD", UpdateFileType::Package},    {"/t/kibano-setup.upd", UpdateFileType::Package},
      {"/t/Kibano-Setup.zip", UpdateFileType::Unexpected}, {"/t/Kibano-Setup.UPD.exe", UpdateFileType::Unexpected},
      {"/Kibano-Setup.UPD/x", UpdateFileType::Unexpected},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateFileKind(c.file), c.kind) << c.file;
}

TEST(WebUpdateRules, OnlyALaterVersionIsOffered) {
  const struct {
    const char* offered;
    const char* installed;
    bool newer;
  } cases[] = {
      {"1.0.0.1", "1.0.0.0", true},
      {"1.0.0.0", "1.0.0.0", false},
      {"1.10.0.0", "1.9.0.0", true},
      {"2", "1.9.9.9", true},
      {"0.9.9.9", "1.0.0.0", false},
      {"abc", "1.0.0.0", false},
      {"1.2.3.4.5", "1.0.0.0", false},
      {"1.0", "1.0.0.0", false},
      {"1.0.0.10", "1.0.0.9", true},
      {"1.+2.0.0", "1.0.0.0", false},
      {"1.-0.0.9", "1.0.0.0", false},
      {"9.0.0.0 x", "1.0.0.0", false},
      // Where the running version is unknown an old package cannot be told from a new one.
      {"2.0.0.0", "?", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNewerVersion(c.offered, c.installed), c.newer) << c.offered << " " << c.installed;
}

TEST(WebUpdateRules, PackageStaysInTheFolderOfTheInformation) {
  const QUrl info("https://updates.example.org/kibano/kibano_update.inf");
  EXPECT_EQ(UpdatePackageUrl(info, "Kibano-Setup.UPD"), QUrl("https://updates.example.org/kibano/Kibano-Setup.UPD"));
  for (const char* name : {"../x.UPD", "/etc/passwd", "http://andere.example/Kibano-Setup.UPD", "", ".."})
    EXPECT_FALSE(UpdatePackageUrl(info, name).isValid()) << name;
}

TEST(WebUpdateRules, OnlyHttpsOrAllowedHttpAndRedirectsWithinTheOrigin) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString conf = dir.filePath(u"kibano.conf"_s);
  for (const bool allowHttp : {false, true}) {
    SCOPED_TRACE(allowHttp ? "http allowed" : "https only");
    {
      QFile f(conf);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(allowHttp ? "[Kibano]\nUpdateAllowHttp=1\n" : "[Kibano]\n");
    }
    LoadKibConf(conf);
    const struct {
      const char* url;
      bool allowed;
    } cases[] = {
        {"https://updates.example.org/kibano/", true},     {"HTTPS://updates.example.org:8443/kibano/", true},
        {"http://updates.example.org/kibano/", allowHttp}, {"ftp://updates.example.org/kibano/", false},
        {"file:///srv/kibano/kibano_update.inf", false},   {"updates.example.org/kibano/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAllowedUpdateUrl(QUrl(c.url)), c.allowed) << c.url;
  }
  LoadKibConf();

  const QUrl origin("https://updates.example.org/kibano/kibano_update.inf");
  const struct {
    const char* other;
    bool same;
  } origins[] = {
      {"https://updates.example.org/neu/kibano_update.inf", true},
      {"https://UPDATES.example.org:443/kibano/x", true},
      {"https://updates.example.org:8443/kibano/kibano_update.inf", false},
      {"http://updates.example.org/kibano/kibano_update.inf", false},
      {"https://andere.example.org/kibano/kibano_update.inf", false},
      {"https://updates.example.org.andere.example/kibano/kibano_update.inf", false},
  };
  for (const auto& c : origins) EXPECT_EQ(IsSameOrigin(QUrl(c.other), origin), c.same) << c.other;
}

TEST_F(WebUpdate, UpdateButtonOnlyWhereAnUpdateIsOffered) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    bool offered;
  };
  const QList<Case> cases = {
      {"offered", [] {}, true},
      {"NOUPDATE",
       [this] {
         ReadStartParameter({u"noupdate"_s});
         KibDat.KibPath = tmp.filePath("prog") + u'/';
       },
       false},
      {"Zenrolzentral folder",
       [this] {
         for (const char* name : {"ZENROLZentral.exe", "ZENROLUAzentral.dll"}) {
           QFile f(tmp.filePath("prog/") + name);
           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }
       },
       false},
      {"no UpdateURL", [this] { Configure(QString()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    TAbout box;
    box.show();
    EXPECT_EQ(box.windowTitle(), "Kibano - Zusatzmodul für Zenrol");
    EXPECT_EQ(box.agbUpdate()->isVisible(), c.offered);
    EXPECT_EQ(box.agbUpdate()->text(), "Update?");
    EXPECT_EQ(box.agbSchliessen()->toolTip(), "Dialog schließen");
    EXPECT_EQ(box.lblVersion()->text(), GetProgramVersion());
    EXPECT_FALSE(box.lblLink()->isVisible());  // no module page configured
  }
  // The link goes to the configured module page, and only there.
  Configure(QString(), u"ModulePageURL=https://kibano.example.org/modul\n"_s);
  TAbout box;
  box.show();
  EXPECT_TRUE(box.lblLink()->isVisible());
  EXPECT_TRUE(box.lblLink()->text().contains("href=\"https://kibano.example.org/modul\""))
      << box.lblLink()->text().toStdString();
  EXPECT_FALSE(box.lblLink()->openExternalLinks());

  // "Update ?" without an offer only says so; nothing is fetched.
  kibtest::DialogScript script({mrOk});
  StandInWindow fenster;
  ModulUpdateCheck(fenster);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Für diese Installation wird kein Update angeboten.");
  EXPECT_TRUE(server.requested.isEmpty());
}

TEST_F(WebUpdate, SignedPackageIsCheckedDecipheredStartedAndTheProgramEnds) {
  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"kibano-setup.upd"_s, package);  // the name in another letter case

  kibtest::DialogScript script({mrOk});
  kibtest::ModalWatchdog watchdog;
  TAbout box;
  box.show();
  WizardDriver driver;
  box.agbUpdate()->click();

  EXPECT_EQ(server.requested, QStringList({"/kibano/kibano_update.inf", "/kibano/kibano-setup.upd"}));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction,
            "Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ...");
  EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Information);
  // The deciphered setup starts from memory, never written to a folder.
  EXPECT_EQ(started, QStringList({QString::fromUtf8(SetupScript())}));
  EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(marker); }, 10000)) << "the setup never ran";
  EXPECT_EQ(kibtest::FileBytes(marker), "gestartet\n");
  EXPECT_EQ(UpdateFolderFiles(), "kibupdatelog.txt");  // neither package, setup nor download folder left
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(ProgrammEndet);
  EXPECT_FALSE(box.isVisible());
  EXPECT_TRUE(driver.texts.filter("Verfügbare Version: 999.0.0.0").size() > 0)
      << (driver.texts.join("|")).toStdString();
  // The log tells what happened, and only the user reads it.
  QFile log(UpdateLogFile());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("Updateprogramm wird gestartet")) << (text).toStdString();
  EXPECT_FALSE(text.contains(kUpdateKey));
  EXPECT_EQ(kibtest::FileMode(UpdateLogFile()) & 077, 0);
}

TEST_F(WebUpdate, PackageThatFailsACheckIsDeletedWithOneMessageAndNothingRuns) {
  struct Case {
    const char* what;
    QByteArray signedPackage;  // what the information was signed for
    QByteArray served;         // what the server hands out under the package's name
    QString message;
  };
  const QByteArray good = SetupPackage(kUpdateKey);
  QByteArray changed = good;
  changed[changed.size() / 2] = changed[changed.size() / 2] ^ 1;
  const QByteArray foreignKey = SetupPackage(u"Anderer-Schluessel"_s);
  const QList<Case> cases = {
      {"changed after signing", good, changed, kPackageNotSigned},
      {"another package than the signed one", good, SetupPackage(kUpdateKey), kPackageNotSigned},
      // Signed, so it passes the hash, but it does not decipher: one message, not the decipherer's as well.
      {"signed but for another update key", foreignKey, foreignKey, kPackageError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quits = 0;
    started.clear();
    server.requested.clear();
    Offer(u"Kibano-Setup.UPD"_s, c.signedPackage);
    server.put("/kibano/Kibano-Setup.UPD", c.served);
    kibtest::DialogScript script({mrOk});
    WizardDriver driver;
    RunUpdate();
    EXPECT_EQ(server.requested.size(), 2);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, c.message);
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(UpdateFolderFiles(), "kibupdatelog.txt");  // package gone, no setup left
  }
  EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(WebUpdate, InformationThatIsNotSignedAsOfferedIsNotOffered) {
  kibtest::Ed25519TestKey stranger;
  const QByteArray package = SetupPackage(kUpdateKey);
  const QByteArray hash = Sha256(package);
  const QString name = u"Kibano-Setup.UPD"_s;
  const QString installed = GetProgramVersion();
  // What the maker once signed for an older version of the same package.
  const QByteArray oldSignature = key.sign(UpdateInfoSignedText(u"0.9.0.0"_s, name, hash));
  const struct {
    const char* what;
    QByteArray info;
    const char* shows;  // start of the wizard's last text
  } cases[] = {
      {"an older version, validly signed", InfoFile(u"0.9.0.0"_s, name, hash, oldSignature),
       "Es ist keine neuere Version verfügbar."},
      {"the running version, validly signed",
       InfoFile(installed, name, hash, key.sign(UpdateInfoSignedText(installed, name, hash))),
       "Es ist keine neuere Version verfügbar."},
      {"an older package offered as a newer version", InfoFile(u"999.0.0.0"_s, name, hash, oldSignature),
       "Die Signatur der Updateinformationen ist nicht gültig"},
      {"another package under a signed hash",
       InfoFile(u"0.9.0.0"_s, name, Sha256(SetupPackage(kUpdateKey)), oldSignature),
       "Die Signatur der Updateinformationen ist nicht gültig"},
      {"another file name", InfoFile(u"0.9.0.0"_s, u"Kibano-Setup2.UPD"_s, hash, oldSignature),
       "Die Signatur der Updateinformationen ist nicht gültig"},
      {"signed with another key",
       InfoFile(u"999.0.0.0"_s, name, hash, stranger.sign(UpdateInfoSignedText(u"999.0.0.0"_s, name, hash))),
       "Die Signatur der Updateinformationen ist nicht gültig"},
      {"the package's own signature in place of the information's",
       InfoFile(u"999.0.0.0"_s, name, hash, key.sign(package)),
       "Die Signatur der Updateinformationen ist nicht gültig"},
      {"no hash",
       InfoFile(u"999.0.0.0"_s, name, QByteArray(), key.sign(UpdateInfoSignedText(u"999.0.0.0"_s, name, {}))),
       "Die Updateinformationen nennen keine gültige Prüfsumme."},
  };
  server.put("/kibano/" + name, package);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.requested.clear();
    server.put("/kibano/kibano_update.inf", c.info);
    WizardDriver driver;
    RunUpdate();
    EXPECT_EQ(server.requested, QStringList({"/kibano/kibano_update.inf"}));  // the package is never fetched
    ASSERT_FALSE(driver.texts.isEmpty());
    EXPECT_TRUE(driver.texts.last().startsWith(QString::fromUtf8(c.shows))) << driver.texts.last().toStdString();
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(ProgrammEndet);
  }
}

TEST_F(WebUpdate, PlainHttpAndRedirectsToAnotherOriginAreRefused) {
  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.UPD"_s, package);
  // A second server on another port is another origin, though on the same host.
  LocalHttpServer other;
  const QString sameHostOtherPort = other.url("/kibano/");
  const QString otherHostName = server.url("/kibano/").replace("127.0.0.1", "localhost");
  struct Case {
    const char* what;
    QString updateUrl;
    QString extra;  // installation settings
    std::function<void()> setUp;
    QStringList requested;  // on the first server
    const char* shows;      // start of the wizard's last text; empty: the package was loaded and started
  };
  const QList<Case> cases = {
      {"http without the setting",
       server.url("/kibano/"),
       QString(),
       [] {},
       {},
       "Die Updateadresse „http://127.0.0.1:"},
      {"http with the setting",
       server.url("/kibano/"),
       u"UpdateAllowHttp=1\n"_s,
       [] {},
       {"/kibano/kibano_update.inf", "/kibano/Kibano-Setup.UPD"},
       ""},
      {"information redirected to another port",
       server.url("/umzug/"),
       u"UpdateAllowHttp=1\n"_s,
       [&] { server.redirect("/umzug/kibano_update.inf", sameHostOtherPort + "kibano_update.inf"); },
       {"/umzug/kibano_update.inf"},
       "Die Updateinformationen konnten nicht geladen werden:\nDie Adresse leitet auf "
       "einen anderen Server um"},
      {"information redirected to another host name",
       server.url("/umzug/"),
       u"UpdateAllowHttp=1\n"_s,
       [&] { server.redirect("/umzug/kibano_update.inf", otherHostName + "kibano_update.inf"); },
       {"/umzug/kibano_update.inf"},
       "Die Updateinformationen konnten nicht geladen werden:\nDie Adresse leitet auf "
       "einen anderen Server um"},
      {"package redirected to another port",
       server.url("/kibano/"),
       u"UpdateAllowHttp=1\n"_s,
       [&] { server.redirect("/kibano/Kibano-Setup.UPD", sameHostOtherPort + "Kibano-Setup.UPD"); },
       {"/kibano/kibano_update.inf", "/kibano/Kibano-Setup.UPD"},
       "Das Updatepaket konnte nicht geladen werden:\nDie Adresse leitet auf einen anderen Server um"},
      {"redirected within the origin",
       server.url("/umzug/"),
       u"UpdateAllowHttp=1\n"_s,
       [&] {
         server.redirect("/umzug/kibano_update.inf", "/kibano/kibano_update.inf");
         server.redirect("/umzug/Kibano-Setup.UPD", server.url("/kibano/Kibano-Setup.UPD"));
       },
       {"/umzug/kibano_update.inf", "/kibano/kibano_update.inf", "/umzug/Kibano-Setup.UPD", "/kibano/Kibano-Setup.UPD"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configure(c.updateUrl, c.extra);
    server.clearRedirects();
    c.setUp();
    server.requested.clear();
    other.requested.clear();
    started.clear();
    quits = 0;
    ProgrammEndet = false;
    const bool runs = QString::fromUtf8(c.shows).isEmpty();
    kibtest::DialogScript script(runs ? QList<int>{mrOk} : QList<int>{});
    WizardDriver driver;
    RunUpdate();
    EXPECT_EQ(server.requested, c.requested);
    EXPECT_TRUE(other.requested.isEmpty());
    EXPECT_EQ(started.size(), runs ? 1 : 0);
    EXPECT_EQ(quits, runs ? 1 : 0);
    if (runs) {
      EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(marker); }, 10000)) << "the setup never ran";
      EXPECT_TRUE(QFile::remove(marker));
    } else {
      ASSERT_FALSE(driver.texts.isEmpty());
      EXPECT_TRUE(driver.texts.last().startsWith(QString::fromUtf8(c.shows))) << driver.texts.last().toStdString();
    }
  }
}

// While the message before the start waits for the user, something else
// comes to lie under the setup's name in the temporary folder: the setup
// runs from the bytes that were checked, whatever the folder holds.
TEST_F(WebUpdate, OnlyTheCheckedBytesRunWhateverLiesUnderTheSetupsName) {
  const QString setup = KibDat.TempPath + "Kibano-Setup.exe";
  const QString foreignMarker = tmp.filePath("fremd.txt");
  const QString foreign = tmp.filePath("fremd.sh");
  {
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho fremd > '" + foreignMarker.toUtf8() + "'\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const struct {
    const char* what;
    std::function<void()> put;
  } cases[] = {
      {"another program", [&] { ASSERT_TRUE(QFile::copy(foreign, setup)); }},
      {"a link to another program", [&] { ASSERT_TRUE(QFile::link(foreign, setup)); }},
      {"a folder with content", [&] { ASSERT_TRUE(QDir().mkpath(setup + "/inhalt")); }},
  };
  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.UPD"_s, package);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    started.clear();
    quits = 0;
    QFile::remove(marker);
    ActWhileShown dialogs(u"Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ..."_s, c.put);
    WizardDriver driver;
    RunUpdate();
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(started, QStringList({QString::fromUtf8(SetupScript())}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(marker); }, 10000)) << "the setup never ran";
    QFile::remove(setup);
    QDir(setup).removeRecursively();
  }
  EXPECT_TRUE(QFileInfo(foreign).isFile());
  EXPECT_FALSE(QFileInfo::exists(foreignMarker));
}

// A server that does not speak TLS where the update expects it: the wizard
// says so in German and keeps the network library's own words behind
// "mehr ...".
TEST_F(WebUpdate, FailedSecureConnectionIsSaidInGermanWithTheLibrarysWordsBehindMehr) {
  if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS in this Qt";
  QTcpServer notTls;
  ASSERT_TRUE(notTls.listen(QHostAddress::LocalHost, 0));
  QObject::connect(&notTls, &QTcpServer::newConnection, [&notTls] {
    while (QTcpSocket* s = notTls.nextPendingConnection()) {
      s->setParent(&notTls);
      s->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    }
  });
  Configure(u"https://127.0.0.1:%1/kibano/"_s.arg(notTls.serverPort()));
  QString text, details, mehr;
  bool toggleShown = false, detailsHidden = false, detailsShown = false;
  kibtest::ModalHandler<UpdateWizard> handler{[&](UpdateWizard& wizard) {
    wizard.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wizard.step() == UpdateWizard::Step::Done; }, 10000));
    text = wizard.lblText()->text();
    details = wizard.lblDetails()->text();
    toggleShown = wizard.btnMehr()->isVisible();
    mehr = wizard.btnMehr()->text();
    detailsHidden = !wizard.lblDetails()->isVisible();
    wizard.btnMehr()->click();
    detailsShown = wizard.lblDetails()->isVisible();
    wizard.btnAbbrechen()->click();
    return wizard.result();
  }};
  RunUpdate();
  EXPECT_EQ(text,
            "Die Updateinformationen konnten nicht geladen werden:\nDie sichere Verbindung zu 127.0.0.1 konnte "
            "nicht hergestellt werden: Der Server hat sich nicht als vertrauenswürdig ausgewiesen oder die "
            "Verschlüsselung (TLS) kam nicht zustande. Das Update wird nicht geladen.");
  EXPECT_TRUE(toggleShown);
  EXPECT_EQ(mehr, "mehr ...");
  EXPECT_TRUE(detailsHidden);
  EXPECT_TRUE(detailsShown);
  EXPECT_FALSE(details.isEmpty());
  EXPECT_FALSE(text.contains(details)) << details.toStdString();
  EXPECT_EQ(quits, 0);
}

TEST_F(WebUpdate, UnexpectedFileIsDeletedAndTheProgramEndsAlsoWithoutTheBox) {
  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.zip"_s, package);

  kibtest::DialogScript script({mrOk});
  kibtest::ModalWatchdog watchdog;
  WizardDriver driver;
  StandInWindow fenster;
  ModulUpdateCheck(fenster);

  EXPECT_FALSE(driver.aboutBoxShown);
  EXPECT_EQ(server.requested, QStringList({"/kibano/kibano_update.inf", "/kibano/Kibano-Setup.zip"}));
  ASSERT_EQ(script.shown().size(), 1);
  const QString& shown = script.shown()[0].instruction;
  EXPECT_TRUE(shown.startsWith("Unerwarteter Dateiname:\n" + KibDat.TempPath + "kibupdate-")) << (shown).toStdString();
  EXPECT_TRUE(shown.endsWith("/Kibano-Setup.zip\n\nDatei wird gelöscht - Update wird nicht durchgeführt!"))
      << (shown).toStdString();
  EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
  EXPECT_EQ(UpdateFolderFiles(), "kibupdatelog.txt");
  EXPECT_TRUE(started.isEmpty());
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(ProgrammEndet);
}

TEST_F(WebUpdate, NoLaterVersionAndAnEditKeepTheProgramRunning) {
  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.UPD"_s, package, u"0.9.0.0"_s);
  {
    kibtest::ModalWatchdog watchdog;
    WizardDriver driver;
    StandInWindow fenster;
    ModulUpdateCheck(fenster);
    EXPECT_EQ(server.requested, QStringList({"/kibano/kibano_update.inf"}));
    ASSERT_FALSE(driver.texts.isEmpty());
    EXPECT_TRUE(driver.texts.last().startsWith("Es ist keine neuere Version verfügbar."))
        << (driver.texts.last()).toStdString();
  }
  // While a row is being edited the update (which ends the program) does not start.
  server.requested.clear();
  StandInWindow editing;
  editing.editMode = true;
  ModulUpdateCheck(editing);
  EXPECT_TRUE(server.requested.isEmpty());
  EXPECT_EQ(quits, 0);
  EXPECT_FALSE(ProgrammEndet);
}

TEST_F(WebUpdate, MainWindowBindsInformationAndUpdateCheck) {
  DMKib = new TDMKib;
  {
    TfKib w;
    // Without its start-up (queued at creation): the box's loop must not run it.
    QCoreApplication::removePostedEvents(&w, QEvent::MetaCall);
    QAction* info = w.Aktion("Action_ModulInfo");
    QAction* check = w.Aktion("Action_ModulUpdateCheck");
    ASSERT_TRUE(info && check);
    // Disabled until a start-up finished; the test only follows the binding.
    info->setEnabled(true);
    check->setEnabled(true);
    bool updateButton = false;
    bool licenceShown = false;
    QString licenceText;
    kibtest::ModalHandler<TAbout> box(kibtest::WhenShown<TAbout>([&](TAbout& shown) {
      updateButton = shown.agbUpdate()->isVisible();
      licenceShown = shown.licenceNotice()->isVisible();
      licenceText = shown.licenceNotice()->text();
      shown.agbSchliessen()->click();
    }));
    kibtest::ModalWatchdog watchdog;
    info->trigger();
    EXPECT_TRUE(updateButton);
    // One line names the installed file of the third-party licence notices.
    EXPECT_TRUE(licenceShown);
    EXPECT_EQ(licenceText, "Lizenzhinweise der verwendeten Bibliotheken: " + LicenceNoticesFile());
    EXPECT_TRUE(QDir::isAbsolutePath(LicenceNoticesFile())) << LicenceNoticesFile().toStdString();
    EXPECT_TRUE(LicenceNoticesFile().endsWith("/doc/kibano/LICENSES")) << LicenceNoticesFile().toStdString();
    EXPECT_TRUE(server.requested.isEmpty());  // showing the box fetches nothing

    Configure(QString());
    kibtest::DialogScript script({mrOk});
    check->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Für diese Installation wird kein Update angeboten.");
  }
  delete DMKib;
  DMKib = nullptr;
}

// The folder tree as the start makes it, on a base folder open to the staff
// group. Another account renames the shared Temp/ and keeps flipping the
// account's name in its own Temp/ between a folder of its own and a link to
// a folder of the signed-in account that holds another program under the
// setup's name, from before the update until after the setup started. The
// information, the package and the log stay in the account's own folder, a
// link at the log's name is not followed, and only the checked setup runs.
TEST_F(WebUpdate, DownloadsAndLogStayInTheAccountsOwnFolderWhileAnotherAccountSwapsTemp) {
  kibtest::ScopedEnvironment cache("XDG_CACHE_HOME", tmp.filePath("cache"));
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("sv")));
  ReadStartParameter({"SV=" + tmp.filePath("sv")});
  {
    kibtest::DialogScript vorlageFehlt({mrOk});
    ASSERT_TRUE(InitPfade(false));
  }
  KibDat.KibPath = tmp.filePath("prog") + u'/';
  const QString privat = KibDat.TempPath;
  EXPECT_EQ(privat, QDir(tmp.path()).canonicalPath() + "/cache/kibano/Temp/");
  EXPECT_EQ(kibtest::FileMode(privat), 0700);
  const QString opfer = tmp.filePath("opfer.txt");
  {
    QFile f(opfer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Eigene Datei\n");
  }
  ASSERT_TRUE(kibtest::PlantLink(opfer, UpdateLogFile()));
  // A folder of the account that the other account's link points to, with
  // another program under the setup's name.
  const QString eigen = tmp.filePath("eigen") + u'/';
  const QString foreignMarker = tmp.filePath("fremd.txt");
  ASSERT_TRUE(QDir().mkpath(eigen));
  for (const char* name : {"Kibano-Setup.exe", "kibupdatelog.txt"}) {
    QFile f(eigen + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho fremd > '" + foreignMarker.toUtf8() + "'\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const auto eigenStand = [&eigen] {
    QStringList out;
    for (const QFileInfo& fi : QDir(eigen).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      out << fi.fileName() + " " + QString::fromUtf8(kibtest::FileBytes(fi.filePath()));
    return out;
  };
  const QStringList eigenVorher = eigenStand();
  // The other account passes the folders above the base folder.
  ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);

  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.UPD"_s, package);
  const QString kibano = tmp.filePath("sv") + "/Kibano";
  {
    kibtest::OtherAccountSwapsTemp other(kibano, AccountFolderName(), eigen);
    ASSERT_TRUE(other.started());
    kibtest::DialogScript script({mrOk});
    kibtest::ModalWatchdog watchdog;
    WizardDriver driver;
    StandInWindow fenster;
    ModulUpdateCheck(fenster);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(marker); }, 10000)) << "the setup never ran";
  }

  EXPECT_EQ(started, QStringList({QString::fromUtf8(SetupScript())}));
  EXPECT_EQ(kibtest::FileBytes(marker), "gestartet\n");
  EXPECT_FALSE(QFileInfo::exists(foreignMarker));
  EXPECT_EQ(eigenStand(), eigenVorher);
  QStringList foreignPlaces;
  for (const QString& folder : {kibano + "/Temp", kibano + "/Temp.alt"}) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) foreignPlaces << it.next();
  }
  EXPECT_EQ(foreignPlaces, QStringList());
  EXPECT_EQ(UpdateLogFile(), privat + "kibupdatelog.txt");
  EXPECT_EQ(kibtest::FileBytes(opfer), "Eigene Datei\n");
  EXPECT_FALSE(QFileInfo(UpdateLogFile()).isSymLink());
  EXPECT_TRUE(kibtest::FileBytes(UpdateLogFile()).contains("Updateprogramm wird gestartet"));
  EXPECT_EQ(UpdateFolderFiles(), "kibupdatelog.txt");
}
