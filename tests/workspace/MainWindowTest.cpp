#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "platform/Registry.h"
#include "tests/support/DialogScript.h"
#include "workspace/MainWindow.h"

namespace {

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// The start-up builds its folder tree in the working folder; run it in a
// temporary one, with the registry redirected there too.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    work = QDir(tmp.path()).canonicalPath() + "/";
    previousCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    previousRegistry = kib::SetRegistryRoot(work + ".reg");
  }
  void TearDown() override {
    // A terminated start has told the event loops to end; one turn of the
    // application loop takes that up before the next test shows a dialog.
    QTimer ersatz;
    ersatz.setSingleShot(true);
    QObject::connect(&ersatz, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    ersatz.start(100);
    QCoreApplication::exec();
    QDir::setCurrent(previousCwd);
    kib::SetRegistryRoot(previousRegistry);
    ZentralModus = false;
    ZentralVerzeichnis.clear();
    ProgrammEndet = false;
  }

  QTemporaryDir tmp;
  QString work;
  QString previousCwd;
  QString previousRegistry;
};

TEST_F(MainWindow, CaptionAndStartUpRunOnlyOnceTheLoopTurns) {
  touch(work + "Vorlagen/Kibano_DB.Vorlage");
  qputenv("KIBANO_DB_PASSWORD", "aus-der-Installation");
  LoadKibConf(work + "keine.conf");
  qunsetenv("KIBANO_DB_PASSWORD");
  DMKib = new TDMKib;
  fKib = new TfKib;
  EXPECT_EQ(fKib->windowTitle(), QString::fromUtf8("Kibano - Zusatzmodul für Zenrol"));
  EXPECT_FALSE(fKib->startupRan());
  // A first start: the set-up guide comes up, and is cancelled here.
  kibtest::DialogScript script({mrCancel});
  fKib->SetStartArgumente({});
  fKib->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(fKib->startupRan());
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Ersteinrichtung");
  EXPECT_EQ(KibDat.SVPath, work);
  EXPECT_TRUE(QFileInfo(work + "DB").isDir());
  EXPECT_TRUE(KibDat.DBPassword == "aus-der-Installation");
  LoadKibConf(work + "keine.conf");
  KibDat.DBPassword = DefaultDBPassword();
  EXPECT_TRUE(ProgrammEndet);
  delete fKib;
  EXPECT_EQ(fKib, nullptr);
  delete DMKib;
  DMKib = nullptr;
}

TEST_F(MainWindow, StartInsideACentralInstallationStops) {
  touch(work + "ZENROLZentral.exe");
  touch(work + "ZENROLUAzentral.dll");
  for (const char* t : {"Kibano_DB.Vorlage", "KlassenWahlen_Rpt.Vorlage", "KursWahlen_Rpt.Vorlage"})
    touch(work + "Vorlagen/" + t);
  touch(work + "Hilfe/Module/index.html");
  kibtest::DialogScript script({mrOk});
  DMKib = new TDMKib;
  fKib = new TfKib;
  fKib->SetStartArgumente({});
  fKib->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ZentralModus);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction,
            "Das Programm kann aus einer Zenrolzentral-Umgebung nicht direkt gestartet werden!");
  EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
  EXPECT_TRUE(ProgrammEndet);
  EXPECT_FALSE(fKib->isVisible());
  // Refused before the folder tree: nothing was written there.
  EXPECT_FALSE(QFileInfo::exists(work + "DB"));
  EXPECT_FALSE(QFileInfo::exists(work + "Ini"));
  EXPECT_FALSE(QFileInfo::exists(work + "Kibano.INI"));
  delete fKib;
  delete DMKib;
  DMKib = nullptr;
}

}  // namespace
