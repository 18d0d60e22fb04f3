/*
 * Tests how the Zenrol program folder is found. The sources are a registry value kept in a store
 * file under a temporary root, the ZenrolDir entry of the installation settings as a fallback, and
 * the remembered central folder in central mode; the UDL and DB subfolders are used only when they
 * exist. IsZenrolzentralDir accepts a folder holding both marker files and records it in the
 * global ZentralVerzeichnis. Before and after each test, the fixture resets ZentralModus and
 * ZentralVerzeichnis and loads a settings file that is never created in tmp.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/settings/InstallationSettings.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/ProgramGlobals.h"
#include "platform/Registry.h"

namespace {

const QString kKey = QString::fromLatin1(kZenrolRegistryKey);
const QString kValue = QString::fromLatin1(kZenrolRegistryValue);

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  // A failing ASSERT here returns only from touch; the calling test carries on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Registry and installation settings both point into a temporary folder, so
// nothing here reads or writes the user's configuration.
class ZenrolDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    previousRoot = kib::SetRegistryRoot(tmp.filePath("reg"));
    QDir().mkpath(tmp.filePath("reg"));
    LoadKibConf(tmp.filePath("keine.conf"));
    ZentralModus = false;
    ZentralVerzeichnis.clear();
  }
  void TearDown() override {
    kib::SetRegistryRoot(previousRoot);
    LoadKibConf(tmp.filePath("keine.conf"));
    ZentralModus = false;
    ZentralVerzeichnis.clear();
  }
  void setConfZenrolDir(const QString& dir) {
    const QString fn = tmp.filePath("kibano.conf");
    QFile f(fn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Writes a minimal settings file with one ZenrolDir entry and loads it at once; an empty dir
    // writes an empty entry.
    f.write("[Kibano]\nZenrolDir=" + dir.toUtf8() + "\n");
    f.close();
    LoadKibConf(fn);
  }

  QTemporaryDir tmp;
  QString previousRoot;
};

TEST_F(ZenrolDirsTest, RegistryValuesLiveInTheRedirectedStoreOfTheOrganisation) {
  EXPECT_TRUE(kib::ReadRegistryString(kKey, kValue).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(tmp.filePath("reg/Zenrol2000.conf"))) << "reading must not create the store";

  ASSERT_TRUE(kib::WriteRegistryString(kKey, kValue, "/opt/zenrol"));
  // Only the first write creates the store file under the registry root.
  EXPECT_TRUE(QFileInfo::exists(tmp.filePath("reg/Zenrol2000.conf")));
  EXPECT_EQ(kib::ReadRegistryString(kKey, kValue), "/opt/zenrol");
  // Both separators name the same key; other values and keys stay empty.
  EXPECT_EQ(kib::ReadRegistryString("Software/Zenrol2000", kValue), "/opt/zenrol");
  EXPECT_TRUE(kib::ReadRegistryString(kKey, "Anderes").isEmpty());
  EXPECT_TRUE(kib::ReadRegistryString("Software\\Zenrol2000\\Unter", kValue).isEmpty());
  EXPECT_TRUE(kib::ReadRegistryString("Software", kValue).isEmpty());
  // A key with no subkey holds no values, so the write fails.
  EXPECT_FALSE(kib::WriteRegistryString("Software", kValue, "x"));
}

TEST_F(ZenrolDirsTest, ProgramFolderFromRegistryElseInstallationSettingWithFinalSeparator) {
  struct Case {
    const char* registry;
    const char* conf;
    const char* expected;
  } cases[] = {
      {"/opt/zenrol", "", "/opt/zenrol/"},
      {"/opt/zenrol/", "", "/opt/zenrol/"},
      {"", "/srv/zenrol", "/srv/zenrol/"},
      {"", "/srv/zenrol/", "/srv/zenrol/"},
      {"/opt/zenrol", "/srv/zenrol", "/opt/zenrol/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.registry) + " | " + c.conf);
    // The empty registry value is written too, so each row overwrites the one before and the
    // settings fallback gets its turn.
    ASSERT_TRUE(kib::WriteRegistryString(kKey, kValue, QString::fromUtf8(c.registry)));
    setConfZenrolDir(QString::fromUtf8(c.conf));
    // The registry wins when both are set. A final "/" is added once and never doubled, and when
    // nothing is set the path is empty.
    EXPECT_EQ(GetZenrolDir(), QString::fromUtf8(c.expected));
  }
}

TEST_F(ZenrolDirsTest, CentralModeUsesTheRememberedFolder) {
  ASSERT_TRUE(kib::WriteRegistryString(kKey, kValue, "/opt/zenrol"));
  const QString zen = tmp.filePath("zentral") + "/";
  touch(zen + "ZENROLZentral.exe");
  touch(zen + "ZENROLUAzentral.dll");
  ASSERT_TRUE(IsZenrolzentralDir(zen));
  ZentralModus = true;
  // Central mode returns the folder that IsZenrolzentralDir remembered, not the registry value.
  EXPECT_EQ(GetZenrolDir(), zen);
}

TEST_F(ZenrolDirsTest, UdlAndDbFoldersOnlyWhenPresent) {
  const QString zen = tmp.filePath("zenrol") + "/";
  QDir().mkpath(zen + "UDL");
  // The UDL folder exists, but no Zenrol folder is known yet, so the path stays empty.
  EXPECT_TRUE(GetZenrolUDLDir().isEmpty()) << "no Zenrol folder known";

  ASSERT_TRUE(kib::WriteRegistryString(kKey, kValue, tmp.filePath("zenrol")));
  EXPECT_EQ(GetZenrolUDLDir(), zen + "UDL/");
  EXPECT_TRUE(GetZenrolDBDir().isEmpty());
  QDir().mkpath(zen + "DB");
  EXPECT_EQ(GetZenrolDBDir(), zen + "DB/");
}

TEST_F(ZenrolDirsTest, CentralFolderRecognisedByProgramAndLibraryInAnyCase) {
  // Either ZENROLZentral.exe or ZenrolExtMod.exe must be present together with
  // ZENROLUAzentral.dll, matched in any case. Extra files make no difference, and a longer name
  // such as .exe.bak does not count.
  struct Case {
    QStringList files;
    bool central;
  } cases[] = {
      {{"ZENROLZentral.exe", "ZENROLUAzentral.dll"}, true},
      {{"ZenrolExtMod.exe", "ZENROLUAzentral.dll"}, true},
      {{"zenrolzentral.EXE", "zenroluazentral.DLL"}, true},
      {{"ZENROLEXTMOD.exe", "ZenrolUAZentral.dll", "Weiteres.txt"}, true},
      {{"ZenrolExtMod.exe"}, false},
      {{"ZENROLZentral.exe"}, false},
      {{"ZENROLUAzentral.dll"}, false},
      {{"ZENROLZentral.exe.bak", "ZENROLUAzentral.dll"}, false},
      {{}, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.join(", ").toStdString());
    // Each case gets a fresh folder, so files from earlier cases stay out.
    const QString dir = tmp.filePath(QString("fall%1").arg(++n)) + "/";
    QDir().mkpath(dir);
    for (const QString& f : c.files) touch(dir + f);
    // Preset so the check shows that a rejected folder leaves the global untouched.
    ZentralVerzeichnis = "vorher";
    EXPECT_EQ(IsZenrolzentralDir(dir), c.central);
    EXPECT_EQ(ZentralVerzeichnis, c.central ? dir : QString("vorher"));
  }
}

TEST_F(ZenrolDirsTest, MarkerNamesMustBeFiles) {
  const QString dir = tmp.filePath("ordner") + "/";
  // A directory carrying the program marker's name does not count as the file.
  QDir().mkpath(dir + "ZENROLZentral.exe");
  touch(dir + "ZENROLUAzentral.dll");
  EXPECT_FALSE(IsZenrolzentralDir(dir));
  EXPECT_FALSE(IsZenrolzentralDir(QString()));
}

}  // namespace
