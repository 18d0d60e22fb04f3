#pragma once
// The demo school started up to the loaded main window, signed in as the
// demo user (course planning and teaching assignment), in a temporary
// working folder with the registry redirected there. Tests of the start
// itself stop earlier: at the bare working folder or at the prepared demo
// base, and start the window themselves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "platform/Registry.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/gui/FormDriver.h"
#include "tools/demobase/DemoBase.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "workspace/MainWindow.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/LoginDialogs.h"

namespace kibtest {

// A terminated start has told the event loops to end; without the
// program's own loop that stays pending and would end the next dialog of any
// later test. One turn of the application loop takes it up.
inline void AfterProgramEnd() {
  QTimer ersatz;
  ersatz.setSingleShot(true);
  QObject::connect(&ersatz, &QTimer::timeout, [] { QCoreApplication::exit(0); });
  ersatz.start(100);
  QCoreApplication::exec();
}

// How far the fixture's SetUp goes.
enum class DemoStage {
  Folder,      // the working folder, registry and data module, nothing in them
  DemoBase,    // and the small demo school's Zenrol database and base folder
  MainWindow,  // and the main window started on it and signed in
};

class DemoMainWindow : public ::testing::Test {
 protected:
  explicit DemoMainWindow(DemoStage stage = DemoStage::MainWindow) : m_stage(stage) {}

  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    work = QDir(tmp.path()).canonicalPath() + QLatin1Char('/');
    previousCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    previousRegistry = kib::SetRegistryRoot(work + QStringLiteral(".reg"));
    LoadKibConf(work + QStringLiteral("keine.conf"));
    SetPasswordHashCost(4);
    InitZenrolDBUtils();
    DMKib = new TDMKib;
    if (m_stage == DemoStage::Folder) return;

    namespace ds = kib::demoschool;
    const auto size = ds::ParseSize("small");
    ASSERT_TRUE(size);
    const ds::School school = ds::Generate(*size);
    zenrol = work + QStringLiteral("Zenrol/DB/zenrol.mdb");
    QDir().mkpath(work + QStringLiteral("Zenrol/DB"));
    QString error;
    ASSERT_TRUE(ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(), school.zenrol, &error)) << error.toStdString();
    ASSERT_TRUE(ds::PrepareDemoBase(work + QStringLiteral("sv"), zenrol, school, &error)) << error.toStdString();
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.KursProfil = TKursProfil();
    if (m_stage == DemoStage::DemoBase) return;

    DialogScript script({mrOk});
    StartSignedIn();
  }

  void TearDown() override {
    if (fKib) {
      CloseSchuelerLupe();
      QCoreApplication::processEvents();
    }
    delete fKib;
    fKib = nullptr;
    AfterProgramEnd();
    DMKib->CloseDBKib();
    delete DMKib;
    DMKib = nullptr;
    DoneZenrolDBUtils();
    QDir::setCurrent(previousCwd);
    kib::SetRegistryRoot(previousRegistry);
    ZentralModus = false;
    ZentralVerzeichnis.clear();
    ProgrammEndet = false;
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.CheckZenrolUser = false;
    KibDat.AdminDaten = tAdmindaten();
    KibDat.KursProfil = TKursProfil();
    KibDat.ClearContainers();
    SetPasswordHashCost(10);
  }

  // The real main window started on the demo base as the README's run
  // command starts it, up to the end of its start; the caller answers the
  // sign-in and whatever the start asks.
  void StartMainWindow() {
    fKib = new TfKib;
    fKib->SetStartArgumente({QStringLiteral("SV=") + work + QStringLiteral("sv"), QStringLiteral("BN=kibano"),
                             QStringLiteral("PW=kibano")});
    fKib->show();
    QCoreApplication::processEvents();
  }

  // The same with the filled-in sign-in confirmed; the start must have run
  // through. The caller answers the start's messages.
  void StartSignedIn() {
    zenroltest::FormDriver<TfLogin> anmeldung({[](TfLogin& f) { f.agb_Speichern()->click(); }});
    StartMainWindow();
    ASSERT_TRUE(fKib->startupRan());
    ASSERT_FALSE(ProgrammEndet);
  }

  QTemporaryDir tmp;
  QString work, previousCwd, previousRegistry;
  QString zenrol;  // the demo school's Zenrol database

 private:
  DemoStage m_stage;
};

}  // namespace kibtest
