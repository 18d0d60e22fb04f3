// The rights of everything the program writes into a base folder, after the
// ways that write: a start on the demo base, an internal check, an
// optimisation run, an export of the magnifier and a school-year change.
// A second staff account of the group must be able to open the shared
// files; the per-user files and exports to the temporary folder are the
// signed-in account's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <functional>
#include <optional>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/SchoolYearChange.h"
#include "optimisation/CourseOptimisation.h"
#include "platform/KibGrid.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"
#include "tests/workspace/DemoMainWindowFixture.h"
#include "tests/zenrol/gui/FormDriver.h"
#include "workspace/MainWindow.h"
#include "workspace/WebUpdate.h"
#include "workspace/actions/ZenrolAccessActions.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/LoginDialogs.h"

using namespace Qt::StringLiterals;

namespace {

// Answers every dialog with "Nein" where it offers one, else with its
// first button: nothing is deleted, no protocol is opened.
class AnswerNo {
 public:
  AnswerNo() {
    m_previous = kib::SetTaskDialogAnswerer([this](const kib::TaskDialogSpec& spec) {
      shown << spec.instruction;
      for (const kib::TaskButton& b : spec.buttons)
        if (b.modalResult == mrNo) return int(mrNo);
      return spec.buttons.isEmpty() ? int(mrOk) : spec.buttons.constFirst().modalResult;
    });
  }
  ~AnswerNo() { kib::SetTaskDialogAnswerer(m_previous); }
  QStringList shown;

 private:
  kib::TaskDialogAnswerer m_previous;
};

class FileAccess : public kibtest::DemoMainWindow {
 protected:
  FileAccess() : DemoMainWindow(kibtest::DemoStage::DemoBase) {}
  void SetUp() override {
    // The usual umask: what it lets through must not decide the rights.
    previousUmask = ::umask(022);
    DemoMainWindow::SetUp();
    // The account's own folders of this test alone.
    cache.emplace("XDG_CACHE_HOME", work + "cache");
  }
  void TearDown() override {
    cache.reset();
    DemoMainWindow::TearDown();
    ::umask(previousUmask);
  }

  void Start() {
    AnswerNo antworten;
    StartSignedIn();
  }

  // Every file below the base folder with its size and time of change.
  QStringList Stand() const {
    QStringList out;
    QDirIterator it(work + "sv", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo fi(it.next());
      out << fi.filePath() + " " + QString::number(fi.size()) + " " +
                 QString::number(fi.lastModified().toMSecsSinceEpoch());
    }
    out.sort();
    return out;
  }

  // Every folder and file below the base folder with rights other than the
  // rule's, as "<path> <octal mode>".
  QStringList Abweichungen() const {
    const QString base = work + "sv/Kibano/";
    QStringList out;
    auto check = [&](const QString& path, mode_t expected) {
      struct stat st {};
      if (::stat(QFile::encodeName(path).constData(), &st) != 0) return;
      const mode_t mode = st.st_mode & 07777;
      if (mode != expected) out << path.mid(work.size()) + " " + QString::number(mode, 8);
    };
    check(work + "sv", 02770);
    check(base, 02770);
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo fi(it.next());
      if (fi.isDir()) {
        // The temporary folder is the signed-in account's alone; the shared
        // Temp/ above it is sticky, so no other account moves it aside.
        const bool sharedTemp = fi.filePath() == base + "Temp";
        check(fi.filePath(), fi.filePath() + "/" == KibDat.TempPath ? 0700 : sharedTemp ? 03770 : 02770);
        continue;
      }
      const bool perUser = fi.path() + "/" == KibDat.IniPath && fi.fileName().endsWith("_Kib.INI");
      const bool temp = fi.path() + "/" == KibDat.TempPath;
      check(fi.filePath(), perUser || temp ? 0600 : 0660);
    }
    return out;
  }

  mode_t previousUmask = 0;
  std::optional<kibtest::ScopedEnvironment> cache;
};

TEST_F(FileAccess, EveryFileAndFolderTheProgramWritesFollowsTheRule) {
  Start();
  EXPECT_EQ(Abweichungen(), QStringList()) << "after the start";

  {
    AnswerNo antworten;
    InternerDatenabgleich(StandardStartDienste(), *fKib);
  }
  ASSERT_TRUE(QFileInfo::exists(KibDat.ProtPath + "KursWahlenAbgleich.Txt"));

  ASSERT_TRUE(KursOptimierungAusfuehren().Ausgefuehrt);
  ASSERT_TRUE(QFileInfo::exists(KibDat.ProtPath + KibDat.OptProtDatei));

  {
    ASSERT_GT(fKib->KursWahlenGrid()->rowCount(), 0);
    AnswerNo antworten;
    OpenSchuelerLupe(GetKibFeldInt(DMKib->qryKursWahlen, "Schueler_ID", -1), QString());
    ASSERT_NE(SchuelerLupe(), nullptr);
    const QString datei = SchuelerLupe()->ExcelExport();
    ASSERT_FALSE(datei.isEmpty());
    ASSERT_TRUE(datei.startsWith(KibDat.TempPath));
  }
  EXPECT_EQ(Abweichungen(), QStringList()) << "after the check, the optimisation and the export";

  // The next school year, with the window closed: a planning file made the
  // way the start makes one, then moved on.
  const QString plan = DMKib->conKib.fileName();
  CloseSchuelerLupe();
  delete fKib;
  fKib = nullptr;
  DMKib->CloseDBKib();
  const QString neu = KibDat.DBPath + "Kibano_2099_1.DB3";
  ASSERT_TRUE(CopyFileChecked(plan, neu, false));
  {
    AnswerNo antworten;
    DBKibSchuljahrWechseln(*DMKib, neu, {}, nullptr);
  }
  ASSERT_TRUE(QFileInfo::exists(KibDat.ProtPath + "Prognose_Lernabschnitt_Einrichten.Txt"));
  EXPECT_EQ(Abweichungen(), QStringList()) << "after the school-year change";
}

// A link at the fixed names of the exports and of the update log, pointing
// to files of the signed-in account (put there by a program of the account
// or an earlier version's shared folder). The exports write their own files
// instead, and the files pointed to stay as they were.
TEST_F(FileAccess, ExportsAndTheUpdateLogReplaceALinkAtTheirFixedNames) {
  Start();
  const QString privat = KibDat.TempPath;
  // The base folder is open to the group: the account's own folder outside it.
  EXPECT_EQ(privat, work + "cache/kibano/Temp/");
  EXPECT_EQ(kibtest::FileMode(privat), 0700);

  const struct {
    const char* what;
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"mail-merge file", "Klassenbelegung.Doc",
       [] {
         kibtest::DialogScript script({mrOk});
         fKib->Aktion("Action_SerienbriefKlassenlisteExport")->trigger();
       }},
      {"Excel export with its fixed name", "Kurswahlen.xlsx",
       [] {
         // The name exists (it shows the victim): the overwrite question.
         kibtest::DialogScript script({mrYes, mrOk});
         fKib->Aktion("Action_ExcelExport")->trigger();
         EXPECT_EQ(script.remaining(), 0);
       }},
      {"HTML course statistics", "kursstat.htm",
       [] {
         kibtest::DialogScript script({mrNo});
         fKib->Aktion("Action_HTMLExport")->trigger();
       }},
      {"update log", kUpdateLogFile, [] { UpdateLog(u"Update gestartet"_s); }},
  };
  const QByteArray victimBytes = "Eigene Datei des Benutzers\n";
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString victim = work + "opfer" + QString::number(++n) + ".txt";
    {
      QFile f(victim);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(victimBytes);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0644), 0);
    const QString file = privat + QString::fromUtf8(c.name);
    ASSERT_TRUE(kibtest::PlantLink(victim, file));

    c.write();

    EXPECT_EQ(kibtest::FileBytes(victim), victimBytes);
    EXPECT_EQ(kibtest::FileMode(victim), 0644);
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(kibtest::FileMode(file), 0600);
  }
}

// Another account of the group renames the shared Temp/ and keeps flipping
// the account's name in its own Temp/ between a folder of its own and a
// link to a folder of the signed-in account, while the mail-merge exports
// and the update log are written: every byte lands in the account's private
// folder, none in either of the other account's places.
TEST_F(FileAccess, ExportsAndTheLogStayInThePrivateFolderWhileAnotherAccountSwapsTemp) {
  Start();
  const QString privat = KibDat.TempPath;
  const QString opfer = work + "opfer/";
  ASSERT_TRUE(QDir().mkpath(opfer));
  {
    QFile f(opfer + "eigen.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Eigene Datei\n");
  }
  // The other account passes the working folder, as it would a school's share.
  ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0755), 0);
  const QString kibano = work + "sv/Kibano";
  {
    kibtest::OtherAccountSwapsTemp other(kibano, AccountFolderName(), opfer);
    ASSERT_TRUE(other.started());
    for (int round = 0; round < 5; ++round) {
      for (const char* action : {"Action_SerienbriefKlassenlisteExport", "Action_SerienbriefKursListeExport"}) {
        kibtest::DialogScript script({mrOk});
        QAction* a = fKib->Aktion(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
      }
      for (int line = 0; line < 20; ++line) UpdateLog(u"Zeile %1"_s.arg(round * 20 + line));
    }
  }
  EXPECT_EQ(KibDat.TempPath, privat);
  EXPECT_EQ(QDir(opfer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"eigen.txt"}));
  EXPECT_EQ(kibtest::FileBytes(opfer + "eigen.txt"), "Eigene Datei\n");
  QStringList foreign;
  for (const QString& folder : {kibano + "/Temp", kibano + "/Temp.alt"}) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) foreign << it.next();
  }
  EXPECT_EQ(foreign, QStringList());
  for (const char* name : {"Klassenbelegung.Doc", "Kursbelegung.Doc"}) {
    EXPECT_GT(QFileInfo(privat + name).size(), 0) << name;
    EXPECT_EQ(kibtest::FileMode(privat + name), 0600) << name;
  }
  const QByteArray log = kibtest::FileBytes(UpdateLogFile());
  EXPECT_EQ(UpdateLogFile(), privat + kUpdateLogFile);
  EXPECT_EQ(log.count("  Zeile "), 100);
}

// No folder out of other accounts' reach for the temporary files: the start
// stops with a message before anything is written, also where a link or
// another account's folder stands at the account's name in the shared Temp/.
TEST_F(FileAccess, StartStopsWithoutAPrivateFolderOutOfOtherAccountsReach) {
  const QString privat = work + "sv/Kibano/Temp/" + AccountFolderName();
  const QString elsewhere = work + "anderswo";
  const QString open = work + "offen";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  ASSERT_TRUE(QDir().mkpath(work + "sv/Kibano/Temp"));
  kibtest::ScopedEnvironment openCache("XDG_CACHE_HOME", open + "/cache");
  kibtest::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", QString());
  const struct {
    const char* what;
    std::function<bool()> plant;
  } cases[] = {
      {"nothing at the name", [] { return true; }},
      {"link", [&] { return kibtest::PlantLink(elsewhere, privat); }},
      {"another account's folder",
       [&] {
         // Only root can give a folder away.
         return ::geteuid() == 0 && QDir().mkpath(privat) &&
                ::chown(QFile::encodeName(privat).constData(), 65534, 65534) == 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(privat);
    QDir(privat).removeRecursively();
    if (!c.plant()) {
      ASSERT_NE(::geteuid(), 0u) << "could not plant";
      continue;
    }
    const QStringList vorher = Stand();
    // A form shown after the refusal fails the test (the start went on).
    zenroltest::FormDriver<TfLogin> keineAnmeldung({});
    kibtest::DialogScript script({mrOk});
    delete fKib;
    fKib = new TfKib;
    fKib->SetStartArgumente({"SV=" + work + "sv", "BN=kibano", "PW=kibano"});
    fKib->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fKib->startupRan());
    EXPECT_TRUE(ProgrammEndet);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction,
              "Für temporäre Dateien gibt es keinen Ordner, den kein anderes Benutzerkonto umbenennen oder "
              "ersetzen kann (geprüft: '" +
                  privat + "', '" + open +
                  "/cache/kibano/Temp'). Damit keine Datei in falsche Hände gerät, wird das Programm beendet.");
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(KibDat.TempPath, QString());
    EXPECT_EQ(Stand(), vorher) << "the start went on";
    ProgrammEndet = false;
  }
}

}  // namespace
