#include "workspace/WebUpdate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
#include "tests/support/TestEnv.h"
#include "tests/support/WidgetDriver.h"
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
    const auto it = m_files.constFind(path);
    const QByteArray body = it == m_files.constEnd() ? QByteArray("nicht da") : *it;
    s->write(QByteArray(it == m_files.constEnd() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n") +
             "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    s->disconnectFromHost();
  }

  QTcpServer m_server;
  QHash<QString, QByteArray> m_files;
  QHash<QTcpSocket*, QByteArray> m_buffers;
};

// What the wizard showed, and how the test went through it: "Weiter >" as
// soon as a newer version is offered, "Schließen" when it has nothing more.
struct WizardDriver {
  QStringList texts;
  bool aboutBoxShown = false;
  QTimer timer;
  WizardDriver() {
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TAbout*>(w) && w->isVisible()) aboutBoxShown = true;
        auto* wizard = qobject_cast<TUpdateWizard*>(w);
        if (!wizard || !wizard->isVisible()) continue;
        if (texts.isEmpty() || texts.last() != wizard->lblText()->text()) texts.append(wizard->lblText()->text());
        if (wizard->step() == TUpdateWizard::Step::Offer) wizard->btnWeiter()->click();
        if (wizard->step() == TUpdateWizard::Step::Done) wizard->btnAbbrechen()->click();
      }
    });
    timer.start();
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

// The main window as the actions see it.
struct StandInWindow : ActionWindow {
  bool editMode = false;
  QWidget* Widget() override { return nullptr; }
  bool IsEditMode(bool) override { return editMode; }
  void HideShowData(bool) override {}
  void ApplyBenutzer() override {}
  void ApplyParameter() override {}
  void ShowStatusInfo() override {}
  void InitListenUndAnsicht() override {}
  void KursWahlenNeuLaden() override {}
  bool ReInitKibDB(const QString&) override { return false; }
  void GetFormularParameter(tFormular&) const override {}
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
    // The setup really runs (it writes the marker); the test notes it.
    previousStart = SetStartProgramHook([this](const QString& program, const QStringList& args, bool) {
      started.append(program);
      return QProcess::startDetached(program, args);
    });
    Configure(server.url("/kibano/"));
  }
  void TearDown() override {
    SetQuitApplicationHook(previousQuit);
    SetStartProgramHook(previousStart);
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
  QByteArray SetupPackage(const QString& updateKey) {
    const QString file = tmp.filePath("paket.bin");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\necho gestartet > '" + marker.toUtf8() + "'\n");
    f.close();
    EXPECT_TRUE(AESFile(file, updateKey, true));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(file);
    return bytes;
  }

  // Information and package on the server.
  void Offer(const QString& packageName, const QByteArray& package, const QByteArray& signature,
             const QString& version = u"999.0.0.0"_s) {
    server.put("/kibano/kibano_update.inf", ("; Kibano\n[Update]\nVersion=" + version + "\nDatei=" + packageName +
                                             "\nSignatur=" + QString::fromLatin1(signature.toBase64()) + "\n")
                                                .toUtf8());
    server.put("/kibano/" + packageName, package);
  }

  QString UpdateFolderFiles() const { return FilesBelow(KibDat.TempPath).join(u", "_s); }

  QTemporaryDir tmp;
  LocalHttpServer server;
  kibtest::Ed25519TestKey key;
  QString previousRoot;
  QString marker;
  int quits = 0;
  QStringList started;
  QuitApplicationHook previousQuit;
  StartProgramHook previousStart;
};

}  // namespace

TEST(WebUpdateRules, DownloadedFileIsJudgedByItsNameAlone) {
  const struct {
    const char* file;
    TUpdateFileKind kind;
  } cases[] = {
      {"/t/kibano_update.inf", TUpdateFileKind::Info},      {"/t/KIBANO_UPDATE.INF", TUpdateFileKind::Info},
      {"/t/Kibano-Setup.UPD", TUpdateFileKind::Package},    {"/t/kibano-setup.upd", TUpdateFileKind::Package},
      {"/t/Kibano-Setup.zip", TUpdateFileKind::Unexpected}, {"/t/Kibano-Setup.UPD.exe", TUpdateFileKind::Unexpected},
      {"/Kibano-Setup.UPD/x", TUpdateFileKind::Unexpected},
  };
  for (const auto& c : cases) EXPECT_EQ(UpdateFileKind(c.file), c.kind) << c.file;
}

TEST(WebUpdateRules, OnlyALaterVersionIsOffered) {
  const struct {
    const char* offered;
    const char* installed;
    bool newer;
  } cases[] = {
      {"1.0.0.1", "1.0.0.0", true}, {"1.0.0.0", "1.0.0.0", false},   {"1.10.0.0", "1.9.0.0", true},
      {"2", "1.9.9.9", true},       {"0.9.9.9", "1.0.0.0", false},   {"2.0.0.0", "?", true},
      {"abc", "1.0.0.0", false},    {"1.2.3.4.5", "1.0.0.0", false},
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
  Offer(u"kibano-setup.upd"_s, package, key.sign(package));  // the name in another letter case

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
  ASSERT_EQ(started.size(), 1);
  EXPECT_TRUE(started[0].endsWith("/kibano-setup.exe")) << (started[0]).toStdString();
  EXPECT_TRUE(QFileInfo(started[0]).isExecutable());
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(started[0]).path() + "/kibano-setup.upd"));
  EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(marker); }, 10000)) << "the setup never ran";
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

TEST_F(WebUpdate, PackageThatFailsACheckIsDeletedAndNothingRuns) {
  kibtest::Ed25519TestKey stranger;
  struct Case {
    const char* what;
    QByteArray package;
    std::function<QByteArray(const QByteArray&)> sign;
    QList<int> answers;  // a package that does not decipher is also reported by the decipherer
  };
  const QByteArray good = SetupPackage(kUpdateKey);
  QByteArray changed = good;
  changed[changed.size() / 2] = changed[changed.size() / 2] ^ 1;
  const QList<Case> cases = {
      {"signed with another key", good, [&](const QByteArray& p) { return stranger.sign(p); }, {mrOk}},
      {"changed after signing", changed, [&](const QByteArray&) { return key.sign(good); }, {mrOk}},
      {"signed but for another update key",
       SetupPackage(u"Anderer-Schluessel"_s),
       [&](const QByteArray& p) { return key.sign(p); },
       {mrOk, mrOk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    quits = 0;
    started.clear();
    server.requested.clear();
    Offer(u"Kibano-Setup.UPD"_s, c.package, c.sign(c.package));
    kibtest::DialogScript script(c.answers);
    kibtest::ModalWatchdog watchdog;
    TAbout box;
    box.show();
    WizardDriver driver;
    box.agbUpdate()->click();
    EXPECT_EQ(server.requested.size(), 2);
    ASSERT_EQ(script.shown().size(), c.answers.size());
    EXPECT_EQ(script.shown().last().instruction, kPackageError);
    EXPECT_EQ(script.shown().last().icon, kib::TaskIcon::Error);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(UpdateFolderFiles(), "kibupdatelog.txt");  // package gone, no setup left
  }
  QTest::qWait(200);
  EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(WebUpdate, UnexpectedFileIsDeletedAndTheProgramEndsAlsoWithoutTheBox) {
  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.zip"_s, package, key.sign(package));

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
  Offer(u"Kibano-Setup.UPD"_s, package, key.sign(package), u"0.9.0.0"_s);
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

TEST_F(WebUpdate, SetupMissingAfterTheRenameIsReportedAndNothingRuns) {
  // Something in the way of the setup's name that cannot be removed.
  const QString folder = tmp.filePath("laden");
  ASSERT_TRUE(QDir().mkpath(folder + "/Kibano-Setup.exe/inhalt"));
  const QByteArray package = SetupPackage(kUpdateKey);
  QFile f(folder + "/Kibano-Setup.UPD");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(package);
  f.close();
  TUpdateInfo info;
  info.Signatur = key.sign(package);

  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(KibWebUpdateFileDownloaded(folder + "/Kibano-Setup.UPD", info));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Update-Fehler!\n\nUpdateprogramm wurde nicht gefunden.");
  EXPECT_TRUE(started.isEmpty());
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(QFileInfo::exists(folder + "/Kibano-Setup.UPD")) << "no deciphered package is left behind";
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
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TAbout*>(top); box && box->isVisible()) {
          updateButton = box->agbUpdate()->isVisible();
          box->agbSchliessen()->click();
        }
    });
    closer.start();
    kibtest::ModalWatchdog watchdog;
    info->trigger();
    EXPECT_TRUE(updateButton);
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

// The folder tree as the start makes it: the information, the package and
// the log land in the account's own temporary folder, and a link another
// account put at the log's name is not followed.
TEST_F(WebUpdate, DownloadsAndLogStayInTheAccountsOwnTemporaryFolder) {
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("sv")));
  ReadStartParameter({"SV=" + tmp.filePath("sv")});
  {
    kibtest::DialogScript vorlageFehlt({mrOk});
    ASSERT_TRUE(InitPfade(false));
  }
  KibDat.KibPath = tmp.filePath("prog") + u'/';
  const QString privat = KibDat.TempPath;
  ASSERT_EQ(privat, tmp.filePath("sv") + "/Kibano/Temp/" + AccountFolderName() + "/");
  EXPECT_EQ(kibtest::FileMode(privat), 0700);
  const QString opfer = tmp.filePath("opfer.txt");
  {
    QFile f(opfer);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Eigene Datei\n");
  }
  ASSERT_TRUE(kibtest::PlantLink(opfer, UpdateLogFile()));

  const QByteArray package = SetupPackage(kUpdateKey);
  Offer(u"Kibano-Setup.UPD"_s, package, key.sign(package));
  // The folder as the setup finds it when it starts.
  int ordnerRechte = -1;
  StartProgramHook fixtureStart;
  fixtureStart = SetStartProgramHook([&](const QString& program, const QStringList& args, bool wait) {
    ordnerRechte = kibtest::FileMode(QFileInfo(program).path());
    return fixtureStart(program, args, wait);
  });
  kibtest::DialogScript script({mrOk});
  kibtest::ModalWatchdog watchdog;
  WizardDriver driver;
  StandInWindow fenster;
  ModulUpdateCheck(fenster);
  SetStartProgramHook(fixtureStart);

  ASSERT_EQ(started.size(), 1);
  // Downloaded into a folder of its own inside the account's folder.
  const QString downloads = QFileInfo(started[0]).path();
  EXPECT_TRUE(downloads.startsWith(privat + "kibupdate-")) << downloads.toStdString();
  EXPECT_EQ(QFileInfo(downloads).path() + u'/', privat);
  EXPECT_EQ(ordnerRechte & 077, 0);
  EXPECT_GT(ordnerRechte, 0);
  EXPECT_EQ(UpdateLogFile(), privat + "kibupdatelog.txt");
  EXPECT_EQ(kibtest::FileBytes(opfer), "Eigene Datei\n");
  EXPECT_FALSE(QFileInfo(UpdateLogFile()).isSymLink());
  EXPECT_TRUE(kibtest::FileBytes(UpdateLogFile()).contains("Updateprogramm wird gestartet"));
  EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo::exists(marker); }, 10000)) << "the setup never ran";
}
