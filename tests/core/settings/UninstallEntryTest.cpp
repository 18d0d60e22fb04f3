/*
 * Checks the uninstall-entry helpers against a registry redirected into a temporary folder.
 * CheckInstallDirChanged is expected to compare the registered InstallLocation with the working
 * folder. When they differ and the named program file is present, it shows one warning dialog and
 * rewrites both location values. GetUninstallLocation adds a final slash on reading, and
 * SetUninstallLocation writes only into a key that already exists. The fixture makes a fresh
 * working folder holding an empty program file, then restores the registry root and the working
 * folder afterwards.
 */
#include "core/settings/UninstallEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "platform/Registry.h"
#include "tests/support/DialogScript.h"

namespace {

const QString kAppId = QStringLiteral("{5B0C2C41-KIB}_is1");

class UninstallEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetRegistryRoot returns the root it replaces; keeping it lets TearDown put it back, while
    // every value written here lands under tmp.
    previousRoot = kib::SetRegistryRoot(tmp.filePath("reg"));
    previousDir = QDir::currentPath();
    const QString folder = QDir(tmp.path()).filePath("neu");
    QDir().mkpath(folder);
    QFile program(folder + "/kibano");
    // Opening for writing creates the empty program file that the checks look for in the working
    // folder.
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir::setCurrent(folder));
    // Read back after setCurrent rather than built from folder, so it is the path currentPath
    // reports, with "/" appended.
    install = QDir::currentPath() + "/";
  }
  void TearDown() override {
    QDir::setCurrent(previousDir);
    kib::SetRegistryRoot(previousRoot);
  }
  QString value(const char* name) const { return kib::ReadRegistryString(UninstallKey(kAppId), name); }

  QTemporaryDir tmp;
  QString previousRoot;
  QString previousDir;
  QString install;  // the folder the program runs from, with "/"
};

}  // namespace

TEST_F(UninstallEntryTest, MovedInstallationIsReportedAndTheEntryRewritten) {
  const QString key = UninstallKey(kAppId);
  ASSERT_TRUE(kib::WriteRegistryString(key, "InstallLocation", "/opt/alt"));
  ASSERT_TRUE(kib::WriteRegistryString(key, "Inno Setup: App Path", "/opt/alt"));

  kibtest::DialogScript script({mrOk});
  CheckInstallDirChanged(kAppId, "kibano");
  ASSERT_EQ(script.shown().size(), 1);
  const kib::TaskDialogSpec& shown = script.shown().first();
  EXPECT_EQ(shown.title, "Update");
  EXPECT_EQ(shown.instruction, QStringLiteral("Zielverzeichnis geändert:"));
  // The registered "/opt/alt" is shown with a final "/" added, and the new folder is shown exactly
  // as install.
  EXPECT_EQ(shown.content,
            QStringLiteral("Der ursprüngliche Installationspfad\n/opt/alt/\n\nwurde geändert auf\n") + install);
  EXPECT_EQ(shown.icon, kib::TaskIcon::Warning);
  EXPECT_EQ(value("InstallLocation"), install);
  EXPECT_EQ(value("Inno Setup: App Path"), install);
}

TEST_F(UninstallEntryTest, OnlyAnExactlyEqualFolderIsLeftAlone) {
  const QString key = UninstallKey(kAppId);
  struct Case {
    QString registered;
    const char* programFile;
    bool rewritten;
  };
  // The same folder means the same string once a final "/" is allowed for; a registered path that
  // differs only in case counts as moved.
  const QList<Case> cases = {
      {install, "kibano", false},                     // same folder
      {install.chopped(1), "kibano", false},          // same folder without final "/"
      {install.toUpper(), "kibano", true},            // other case: the comparison is exact
      {QStringLiteral("/opt/alt/"), "fehlt", false},  // no program file here: nothing
      {QString(), "kibano", false},                   // no entry: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registered.toStdString());
    ASSERT_TRUE(kib::WriteRegistryString(key, "InstallLocation", c.registered));
    // Reset on every round, so that a rewrite left by an earlier case cannot pass for one made in
    // a later case.
    ASSERT_TRUE(kib::WriteRegistryString(key, "Inno Setup: App Path", "unberührt"));
    // Cases that must show no dialog get an empty script; the one rewriting case gets a single OK
    // answer.
    kibtest::DialogScript script(c.rewritten ? QList<int>{mrOk} : QList<int>{});
    CheckInstallDirChanged(kAppId, c.programFile);
    EXPECT_EQ(script.shown().size(), c.rewritten ? 1 : 0);
    EXPECT_EQ(value("Inno Setup: App Path"), c.rewritten ? install : QStringLiteral("unberührt"));
  }
}

TEST_F(UninstallEntryTest, LocationIsReadWithFinalSlashAndWrittenOnlyIntoAnExistingKey) {
  QString folder = "x";
  // Without the key the read fails and clears the out value, which is preset to "x" to show that.
  EXPECT_FALSE(GetUninstallLocation(UninstallKey(kAppId), folder));
  EXPECT_TRUE(folder.isEmpty());
  EXPECT_FALSE(SetUninstallLocation(UninstallKey(kAppId), "/neu/"));
  EXPECT_FALSE(kib::RegistryKeyExists(UninstallKey(kAppId)));

  // Writing any value creates the key, and after that SetUninstallLocation succeeds.
  ASSERT_TRUE(kib::WriteRegistryString(UninstallKey(kAppId), "DisplayName", "Kibano"));
  EXPECT_TRUE(SetUninstallLocation(UninstallKey(kAppId), "/opt/kibano"));
  EXPECT_TRUE(GetUninstallLocation(UninstallKey(kAppId), folder));
  EXPECT_EQ(folder, "/opt/kibano/");
  // SetUninstallLocation also writes the App Path value, unchanged and without a final slash; only
  // reading adds one.
  EXPECT_EQ(value("Inno Setup: App Path"), "/opt/kibano");
}
