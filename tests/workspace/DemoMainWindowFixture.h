#pragma once
// The demo school started up to the loaded main window, signed in as the
// demo user (course planning and teaching assignment), in a temporary
// working folder with the registry redirected there.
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
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/LoginDialogs.h"

namespace kibtest {

class DemoMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace ds = kib::demoschool;
    ASSERT_TRUE(tmp.isValid());
    work = QDir(tmp.path()).canonicalPath() + QLatin1Char('/');
    previousCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work));
    previousRegistry = kib::SetRegistryRoot(work + QStringLiteral(".reg"));
    LoadKibConf(work + QStringLiteral("keine.conf"));
    SetPasswordHashCost(4);
    InitZenrolDBUtils();
    DMKib = new TDMKib;
    const auto size = ds::ParseSize("small");
    ASSERT_TRUE(size);
    const ds::School school = ds::Generate(*size);
    const QString zenrol = work + QStringLiteral("Zenrol/DB/zenrol.mdb");
    QDir().mkpath(work + QStringLiteral("Zenrol/DB"));
    QString error;
    ASSERT_TRUE(ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(), school.zenrol, &error)) << error.toStdString();
    ASSERT_TRUE(ds::PrepareDemoBase(work + QStringLiteral("sv"), zenrol, school, &error)) << error.toStdString();
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.KursProfil = TKursProfil();

    zenroltest::FormDriver<TfLogin> anmeldung({[](TfLogin& f) { f.agb_Speichern()->click(); }});
    DialogScript script({mrOk});
    fKib = new TfKib;
    fKib->SetStartArgumente({QStringLiteral("SV=") + work + QStringLiteral("sv"), QStringLiteral("BN=kibano"),
                             QStringLiteral("PW=kibano")});
    fKib->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fKib->startupRan());
    ASSERT_FALSE(ProgrammEndet);
  }

  void TearDown() override {
    delete fKib;
    fKib = nullptr;
    // A terminated start may have told the event loops to end.
    QTimer ersatz;
    ersatz.setSingleShot(true);
    QObject::connect(&ersatz, &QTimer::timeout, [] { QCoreApplication::exit(0); });
    ersatz.start(50);
    QCoreApplication::exec();
    DMKib->CloseDBKib();
    delete DMKib;
    DMKib = nullptr;
    DoneZenrolDBUtils();
    QDir::setCurrent(previousCwd);
    kib::SetRegistryRoot(previousRegistry);
    ProgrammEndet = false;
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.AdminDaten = tAdmindaten();
    KibDat.KursProfil = TKursProfil();
    KibDat.ClearContainers();
    SetPasswordHashCost(10);
  }

  QTemporaryDir tmp;
  QString work, previousCwd, previousRegistry;
};

}  // namespace kibtest
