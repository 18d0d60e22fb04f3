/*
 * Checks the command-line and environment reading in ReadStartParameter, then the folder tree that
 * InitPfade builds from it. Both work on shared globals (KibDat, WebUpdateAktiv, ZentralModus,
 * ZentralVerzeichnis), so each case first sets or reads the switches again and then checks the
 * result. The InitPfadeTest fixture moves the working folder, the registry root and the
 * installation settings into a temporary folder, and restores them afterwards. DialogScript
 * supplies the scripted button answers and records each dialog shown, so the tests can compare
 * their count, order and text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/Registry.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"

namespace {

// Creates the parent folders first, so a file can be planted deep in a tree that does not exist
// yet. The ASSERT returns only from this helper, not from the calling test.
void touch(const QString& path, const QByteArray& content = QByteArray()) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(content);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A missing file reads as "<fehlt>", so it never equals any expected content, not even an empty
  // one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

// --- command line ------------------------------------------------------

struct ArgCase {
  QStringList args;
  bool offline;
  bool webUpdate;
  QString bn;
  QString pw;
  QString sv;
  QString zzsn;  // "alt" = kept from before
};

// Traced rows: OFFLINE is accepted in any case but OFFLINEX is not. The two Zenrol switches also
// set offline. BN= and ZZSN= count only in capitals. A leading "/" is accepted. A value runs to
// the end of the argument, so "BN=MeierBN=x" gives "MeierBN=x" and "PW=Geh=eim" keeps its second
// "=". With repeated switches the last one wins. Unknown words such as "egal" are ignored.
TEST(ReadStartParameter, SwitchTable) {
  const ArgCase cases[] = {
      {{}, false, true, "", "", "", "alt"},
      {{"offline"}, true, true, "", "", "", "alt"},
      {{"OFFLINE"}, true, true, "", "", "", "alt"},
      {{"OffLine"}, true, true, "", "", "", "alt"},
      {{"OFFLINEX"}, false, true, "", "", "", "alt"},
      {{"ohnezenrol"}, true, true, "", "", "", "alt"},
      {{"KeinZenrol"}, true, true, "", "", "", "alt"},
      {{"NOUPDATE"}, false, false, "", "", "", "alt"},
      {{"noupdate", "offline"}, true, false, "", "", "", "alt"},
      {{"/BN=Meier"}, false, true, "Meier", "", "", "alt"},
      {{"bn=Meier"}, false, true, "", "", "", "alt"},
      {{"BN=MeierBN=x"}, false, true, "MeierBN=x", "", "", "alt"},
      {{"PW=abcBN=x"}, false, true, "x", "", "", "alt"},
      {{"BN=Meier", "BN=Schulz"}, false, true, "Schulz", "", "", "alt"},
      {{"PW=Geh=eim"}, false, true, "", "Geh=eim", "", "alt"},
      {{"SV=/x"}, false, true, "", "", "/x", "alt"},
      {{"SV=/x/"}, false, true, "", "", "/x/", "alt"},
      {{"ZZSN=123456"}, false, true, "", "", "", "123456"},
      {{"zzsn=1"}, false, true, "", "", "", "alt"},
      {{"BN=a", "PW=b", "SV=/d", "ZZSN=9", "egal"}, false, true, "a", "b", "/d", "9"},
      {{"OFFLINE=BN=x"}, false, true, "x", "", "", "alt"},
  };
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    // Every field starts as "vorher", so a row must overwrite or clear it. DBPath is always
    // expected empty, and ZZSN stays "alt" unless ZZSN= is given.
    KibDat.StartBN = "vorher";
    KibDat.StartPW = "vorher";
    KibDat.SVPath = "vorher";
    KibDat.DBPath = "vorher";
    KibDat.ZZSN = "alt";
    // The flags start as the opposite of the expected result, so a flag left untouched makes the
    // row fail.
    KibDat.OhneZenrolZugriff = !c.offline;
    WebUpdateAktiv = !c.webUpdate;
    ReadStartParameter(c.args);
    EXPECT_EQ(KibDat.OhneZenrolZugriff, c.offline);
    EXPECT_EQ(WebUpdateAktiv, c.webUpdate);
    EXPECT_EQ(KibDat.StartBN, c.bn);
    EXPECT_EQ(KibDat.StartPW, c.pw);
    EXPECT_EQ(KibDat.SVPath, c.sv);
    EXPECT_EQ(KibDat.ZZSN, c.zzsn);
    EXPECT_TRUE(KibDat.DBPath.isEmpty());
    EXPECT_EQ(KibDat.KibPath, QDir::currentPath() + "/");
  }
  // Restores the globals, so later tests start with web update on and no ZZSN.
  WebUpdateAktiv = true;
  KibDat.ZZSN.clear();
}

// Whatever the case, the variable must be gone after the call, and a second call without arguments
// must leave the password empty. An explicit PW= beats the variable. Both sources are cut to 20
// characters.
TEST(ReadStartParameter, PasswordFromTheEnvironmentIsTakenOnceAndGone) {
  const struct {
    const char* variable;  // null: not set
    QStringList args;
    QString pw;
  } cases[] = {
      {"Geheim#1", {"BN=meier"}, "Geheim#1"},
      {"Geheim#1", {"PW=aus-der-Zeile"}, "aus-der-Zeile"},  // the explicit switch wins
      {nullptr, {"PW=aus-der-Zeile"}, "aus-der-Zeile"},
      // One limit with the sign-in form: longer is cut to 20, as typed.
      {"123456789012345678901234", {}, "12345678901234567890"},
      {nullptr, {"PW=abcdefghijklmnopqrstuvwxyz"}, "abcdefghijklmnopqrst"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    if (c.variable)
      qputenv(kStartPasswordVariable, c.variable);
    else
      qunsetenv(kStartPasswordVariable);
    ReadStartParameter(c.args);
    EXPECT_EQ(KibDat.StartPW, c.pw);
    EXPECT_FALSE(qEnvironmentVariableIsSet(kStartPasswordVariable)) << "left for the programs Kibano starts";
    ReadStartParameter({});
    EXPECT_TRUE(KibDat.StartPW.isEmpty()) << "read once";
  }
}

// --- folder tree -------------------------------------------------------

// Works in a temporary working folder with the registry and the installation
// settings redirected into it.
class InitPfadeTest : public ::testing::Test {
 protected:
  // The root is canonical, so expected paths built from it match the working-folder paths that the
  // code under test derives with links resolved.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = QDir(tmp.path()).canonicalPath() + "/";
    previousCwd = QDir::currentPath();
    QDir().mkpath(root + "work");
    ASSERT_TRUE(QDir::setCurrent(root + "work"));
    QDir().mkpath(root + "reg");
    // SetRegistryRoot returns the previous root, which TearDown puts back.
    previousRegistry = kib::SetRegistryRoot(root + "reg");
    // Points the installation settings at a file that does not exist inside the temporary folder.
    LoadKibConf(root + "keine.conf");
    ZentralModus = false;
    ZentralVerzeichnis.clear();
  }
  // TearDown runs before tmp is destroyed, so the working folder leaves the temporary folder
  // before that folder is deleted.
  void TearDown() override {
    QDir::setCurrent(previousCwd);
    kib::SetRegistryRoot(previousRegistry);
    ZentralModus = false;
    ZentralVerzeichnis.clear();
  }
  // A Zenrolzentral installation below the temporary folder, remembered as
  // the central folder.
  QString makeCentral() {
    // These two files are what IsZenrolzentralDir is checked against here. The EXPECT confirms
    // that they are enough.
    const QString zen = root + "zentral/";
    touch(zen + "ZENROLZentral.exe");
    touch(zen + "ZENROLUAzentral.dll");
    EXPECT_TRUE(IsZenrolzentralDir(zen));
    ZentralModus = true;
    return zen;
  }
  // Every missing-file message must carry the error icon and exactly one OK button. The ASSERT
  // stops before buttons[0] is read when that button is missing.
  static void expectDialog(const kib::TaskDialogSpec& d, const QString& title, const QString& instruction,
                           const QString& content) {
    EXPECT_EQ(d.title, title);
    EXPECT_EQ(d.instruction, instruction);
    EXPECT_EQ(d.content, content);
    EXPECT_EQ(d.icon, kib::TaskIcon::Error);
    ASSERT_EQ(d.buttons.size(), 1);
    EXPECT_EQ(d.buttons[0].modalResult, mrOk);
  }

  QTemporaryDir tmp;
  QString root;
  QString previousCwd;
  QString previousRegistry;
};

// No SV switch is given, so every folder is created below the working folder. The single scripted
// OK answers the message about the missing database template.
TEST_F(InitPfadeTest, WithoutBaseFolderTheTreeGrowsInTheWorkingFolder) {
  ReadStartParameter(QStringList{});
  kibtest::DialogScript script({mrOk});
  InitPfade(false);

  const QString w = root + "work/";
  EXPECT_EQ(KibDat.KibPath, w);
  EXPECT_EQ(KibDat.SVPath, w);
  EXPECT_EQ(KibDat.DBPath, w + "DB/");
  EXPECT_EQ(KibDat.IniPath, w + "Ini/");
  // The working folder and those above it are the account's: the temporary
  // files go into a folder of the signed-in account in the sticky "Temp/".
  EXPECT_EQ(KibDat.TempPath, w + "Temp/" + AccountFolderName() + "/");
  EXPECT_EQ(GetProgramTempDir(), KibDat.TempPath);
  // Only the owner may enter the account's temporary folder.
  EXPECT_EQ(kibtest::FileMode(KibDat.TempPath), 0700);
  EXPECT_EQ(KibDat.ProtPath, w + "Prot/");
  EXPECT_EQ(KibDat.ArchivPath, w + "Archiv/");
  EXPECT_EQ(KibDat.ReportPath, w + "Reports/");
  EXPECT_EQ(KibDat.ProfilPath, w + "Profile/");
  EXPECT_EQ(KibDat.VorlagenPath, w + "Vorlagen/");
  EXPECT_EQ(KibDat.HelpPath, w + "Hilfe/");
  for (const char* sub : {"DB", "Ini", "Temp", "Prot", "Archiv", "Reports", "Profile", "Vorlagen", "Hilfe"})
    EXPECT_TRUE(QFileInfo(w + sub).isDir()) << sub;
  EXPECT_EQ(KibDat.AdminDaten.ZenrolZugriff.Intern_DBDateiname, w + "KeyTabs/zenrolintern.mdb");

  ASSERT_EQ(script.shown().size(), 1);
  expectDialog(script.shown()[0], "Kibano", "Datenbankvorlage nicht gefunden",
               "Kopieren Sie die Datei 'Kibano_DB.Vorlage' nach '" + w + "Vorlagen/'");

  // With the template in place the next start is silent.
  touch(KibDat.VorlagenPath + "Kibano_DB.Vorlage");
  // ReadStartParameter runs again because it clears DBPath and the other paths before InitPfade
  // fills them.
  ReadStartParameter(QStringList{});
  InitPfade(false);
  // The count stays at 1, so the second start showed no message.
  EXPECT_EQ(script.shown().size(), 1);
}

// Both spellings must give base + "/Kibano/", so the trailing separator is not doubled. KibPath
// stays the working folder.
TEST_F(InitPfadeTest, BaseFolderWithOrWithoutFinalSeparatorGivesTheSameTree) {
  const QString base = root + "daten";
  QDir().mkpath(base);
  for (const QString& arg : {"SV=" + base, "SV=" + base + "/"}) {
    SCOPED_TRACE(arg.toStdString());
    ReadStartParameter({arg});
    kibtest::DialogScript script({mrOk});
    InitPfade(false);
    EXPECT_EQ(KibDat.KibPath, root + "work/");
    EXPECT_EQ(KibDat.SVPath, base + "/Kibano/");
    EXPECT_EQ(KibDat.DBPath, base + "/Kibano/DB/");
    EXPECT_TRUE(QFileInfo(base + "/Kibano/Profile").isDir());
    EXPECT_TRUE(QFileInfo(base + "/Kibano/Hilfe").isDir());
    // Each pass shows the template message, because the first pass creates Vorlagen but puts no
    // template in it.
    EXPECT_EQ(script.shown().size(), 1);
  }
  // With SV given, nothing is created in the working folder.
  EXPECT_FALSE(QFileInfo(root + "work/DB").exists());
}

TEST_F(InitPfadeTest, LinkInPlaceOfTheAccountsTemporaryFolderIsPassedBy) {
  const QString base = root + "daten";
  const QString elsewhere = root + "anderswo";
  QDir().mkpath(base + "/Kibano/Temp");
  QDir().mkpath(elsewhere);
  touch(base + "/Kibano/Vorlagen/Kibano_DB.Vorlage");
  const QString privat = base + "/Kibano/Temp/" + AccountFolderName();
  ASSERT_TRUE(kibtest::PlantLink(elsewhere, privat));
  // XDG_CACHE_HOME is redirected into the temporary folder, so the fallback temporary folder can
  // be checked there.
  kibtest::ScopedEnvironment cache("XDG_CACHE_HOME", root + "cache");
  ReadStartParameter({"SV=" + base});

  kibtest::DialogScript keinDialog;
  QString abbruch;
  // InitPfade must succeed with an empty abort text, even though the expected place is taken by a
  // link. No dialog answers are scripted.
  EXPECT_TRUE(InitPfade(false, &abbruch));
  EXPECT_EQ(abbruch, QString());
  // The account's own folder outside the shared tree; the link is left alone.
  EXPECT_EQ(KibDat.TempPath, root + "cache/kibano/Temp/");
  EXPECT_EQ(kibtest::FileMode(KibDat.TempPath), 0700);
  EXPECT_TRUE(QFileInfo(privat).isSymLink());
  // Hidden entries are listed too, so any file written through the link would show up here.
  EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Expected modes: 02770 gains the sticky bit 01000 and becomes 03770. 0770 gains only the sticky
// bit and becomes 01770, so set-group-ID is not added. A folder made at the start gets 03770.
TEST_F(InitPfadeTest, SharedTemporaryFolderIsStickySoNoOtherAccountMovesItsOwnFolderAside) {
  // In a sticky folder only the owner of an entry may rename or remove it.
  const struct {
    const char* what;
    int modeBefore;  // -1: missing
    int modeAfter;
  } cases[] = {{"made at the start", -1, 03770},
               {"own, without the bit", 02770, 03770},
               {"own, without set-group-ID either", 0770, 01770},
               {"already sticky", 03770, 03770}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own base folder (daten1 to daten4), so no Temp folder is carried over
    // from an earlier case.
    const QString base = root + "daten" + QString::number(++n);
    touch(base + "/Kibano/Vorlagen/Kibano_DB.Vorlage");
    const QString temp = base + "/Kibano/Temp";
    if (c.modeBefore >= 0) {
      ASSERT_TRUE(QDir().mkpath(temp));
      // chmod runs after mkpath because the mode mkpath gives depends on the umask.
      ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), static_cast<mode_t>(c.modeBefore)), 0);
    }
    ReadStartParameter({"SV=" + base});
    kibtest::DialogScript keinDialog;
    ASSERT_TRUE(InitPfade(false));
    EXPECT_EQ(kibtest::FileMode(temp), c.modeAfter);
    // Whatever mode the shared folder had, the account's own folder below it must be 0700.
    EXPECT_EQ(kibtest::FileMode(KibDat.TempPath), 0700);
  }
}

// The template is planted beforehand, so no dialog appears and no script is needed.
TEST_F(InitPfadeTest, RelativeBaseFolderIsAnchoredAtTheWorkingFolder) {
  ReadStartParameter({"SV=daten"});
  QDir().mkpath(root + "work/daten/Kibano/Vorlagen");
  touch(root + "work/daten/Kibano/Vorlagen/Kibano_DB.Vorlage");
  InitPfade(false);
  EXPECT_EQ(KibDat.SVPath, root + "work/daten/Kibano/");
}

// The path appears inside single quotes in the message, so the quote in O'Brien is doubled to
// O''Brien.
TEST_F(InitPfadeTest, QuotesInsideTheFolderNameAreDoubled) {
  const QString base = root + "O'Brien";
  QDir().mkpath(base);
  ReadStartParameter({"SV=" + base});
  kibtest::DialogScript script({mrOk});
  InitPfade(false);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].content,
            "Kopieren Sie die Datei 'Kibano_DB.Vorlage' nach '" + root + "O''Brien/Kibano/Vorlagen/'");
}

// The registry value has no final separator. Without the key table in that folder, the path falls
// back to work/KeyTabs. Once the table exists, the Zenrol folder is used.
TEST_F(InitPfadeTest, InternalKeyTablesFromTheZenrolFolderWhenPresent) {
  const QString zen = root + "zenrol/";
  QDir().mkpath(zen);
  ASSERT_TRUE(kib::WriteRegistryString(QString::fromLatin1(kZenrolRegistryKey),
                                       QString::fromLatin1(kZenrolRegistryValue), root + "zenrol"));
  touch(root + "work/Vorlagen/Kibano_DB.Vorlage");

  ReadStartParameter(QStringList{});
  InitPfade(false);
  EXPECT_EQ(KibDat.AdminDaten.ZenrolZugriff.Intern_DBDateiname, root + "work/KeyTabs/zenrolintern.mdb");

  touch(zen + "KeyTabs/zenrolintern.mdb");
  ReadStartParameter(QStringList{});
  InitPfade(false);
  EXPECT_EQ(KibDat.AdminDaten.ZenrolZugriff.Intern_DBDateiname, zen + "KeyTabs/zenrolintern.mdb");
}

// With an empty central Vorlagen folder, each of the three templates gets its own message, in this
// order, under the central title. Help exists, so no help message appears. No Vorlagen or Hilfe
// folder is made in the SV tree.
TEST_F(InitPfadeTest, CentralTemplateFolderWithoutTemplatesShowsOneMessagePerFile) {
  const QString zen = makeCentral();
  QDir().mkpath(zen + "Vorlagen");
  touch(zen + "Hilfe/Module/index.html");
  ReadStartParameter({"SV=" + root + "daten"});
  QDir().mkpath(root + "daten");
  kibtest::DialogScript script({mrOk, mrOk, mrOk});
  InitPfade(true);

  EXPECT_EQ(KibDat.VorlagenPath, zen + "Vorlagen/");
  EXPECT_EQ(KibDat.HelpPath, zen + "Hilfe/Module/");
  EXPECT_EQ(KibDat.SVPath, root + "daten/Kibano/");
  EXPECT_FALSE(QFileInfo(root + "daten/Kibano/Vorlagen").exists());
  EXPECT_FALSE(QFileInfo(root + "daten/Kibano/Hilfe").exists());
  ASSERT_EQ(script.shown().size(), 3);
  const QString nach = " nach '" + zen + "Vorlagen/'";
  expectDialog(script.shown()[0], "Kibano - Zenrolzentral", "Datenbankvorlage nicht gefunden",
               "Kopieren Sie die Datei 'Kibano_DB.Vorlage'" + nach);
  expectDialog(script.shown()[1], "Kibano - Zenrolzentral", "Report-Vorlage nicht gefunden",
               "Kopieren Sie die Datei 'KlassenWahlen_Rpt.Vorlage'" + nach);
  expectDialog(script.shown()[2], "Kibano - Zenrolzentral", "Report-Vorlage nicht gefunden",
               "Kopieren Sie die Datei 'KursWahlen_Rpt.Vorlage'" + nach);
}

// With no Vorlagen folder at all, one folder message under the plain title replaces the three
// per-file messages. The missing help page adds a second message, and the folder is not created.
TEST_F(InitPfadeTest, CentralWithoutTemplateFolderOrHelpPage) {
  const QString zen = makeCentral();
  ReadStartParameter({"SV=" + root + "daten"});
  QDir().mkpath(root + "daten");
  kibtest::DialogScript script({mrOk, mrOk});
  InitPfade(true);

  ASSERT_EQ(script.shown().size(), 2);
  expectDialog(script.shown()[0], "Kibano", "Zenrolzentral - Vorlagenordner nicht vorhanden",
               "Der Zenrolzentral - Vorlagenordner '" + zen + "Vorlagen/' wurde nicht gefunden!");
  expectDialog(script.shown()[1], "Kibano - Zenrolzentral", "Hilfedatei nicht gefunden",
               "Kopieren Sie die Datei 'index.html' nach '" + zen + "Hilfe/Module/'");
  EXPECT_FALSE(QFileInfo(zen + "Vorlagen").exists());
}

// All templates and the help page exist, so no dialog is scripted. The existing Kurse.rKU ("alt")
// is overwritten by the master, and the masters stay in place, so they are copied rather than
// moved.
TEST_F(InitPfadeTest, CentralReportMastersAreCopiedIntoTheReportsFolder) {
  const QString zen = makeCentral();
  for (const char* t : {"Kibano_DB.Vorlage", "KlassenWahlen_Rpt.Vorlage", "KursWahlen_Rpt.Vorlage"})
    touch(zen + "Vorlagen/" + t);
  touch(zen + "Vorlagen/Reports/Kibano/Liste.rKL", "klassen");
  touch(zen + "Vorlagen/Reports/Kibano/Kurse.rKU", "kurse");
  touch(zen + "Hilfe/Module/index.html");
  ReadStartParameter({"SV=" + root + "daten"});
  QDir().mkpath(root + "daten");
  touch(root + "daten/Kibano/Reports/Kurse.rKU", "alt");
  InitPfade(true);  // no dialog expected

  EXPECT_EQ(KibDat.ReportPath, root + "daten/Kibano/Reports/");
  EXPECT_EQ(readAll(KibDat.ReportPath + "Liste.rKL"), "klassen");
  EXPECT_EQ(readAll(KibDat.ReportPath + "Kurse.rKU"), "kurse");
  EXPECT_TRUE(QFileInfo::exists(zen + "Vorlagen/Reports/Kibano/Liste.rKL"));
  EXPECT_TRUE(QFileInfo::exists(zen + "Vorlagen/Reports/Kibano/Kurse.rKU"));
}

// Even without an SV switch, the key tables come from the central folder when they exist there.
TEST_F(InitPfadeTest, CentralKeyTablesFromTheCentralFolder) {
  const QString zen = makeCentral();
  for (const char* t : {"Kibano_DB.Vorlage", "KlassenWahlen_Rpt.Vorlage", "KursWahlen_Rpt.Vorlage"})
    touch(zen + "Vorlagen/" + t);
  touch(zen + "Hilfe/Module/index.html");
  touch(zen + "KeyTabs/zenrolintern.mdb");
  ReadStartParameter(QStringList{});
  InitPfade(true);
  EXPECT_EQ(KibDat.AdminDaten.ZenrolZugriff.Intern_DBDateiname, zen + "KeyTabs/zenrolintern.mdb");
}

}  // namespace
