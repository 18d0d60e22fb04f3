// Writing without following a link, and the signed-in account's own
// temporary folder.
#include "core/base/FileAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "core/base/EditableTextFile.h"
#include "core/base/FileUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/output/GridExportFormats.h"
#include "core/output/HtmlPages.h"
#include "core/state/KibDat.h"
#include "core/store/PlanningBackup.h"
#include "platform/KibIniFile.h"
#include "tests/support/DialogScript.h"
#include "tests/support/KibDatScope.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace Qt::StringLiterals;
using kibtest::FileBytes;
using kibtest::FileMode;

struct Stat {
  bool exists = false;
  bool link = false;
  bool regular = false;
  bool dir = false;
  uid_t owner = 0;
};

// Uses lstat, so a symbolic link is reported as a link and not as its target. Any failure, such as
// a missing name or a missing folder on the way, returns the all-false default with exists still
// false.
Stat LStat(const QString& path) {
  struct stat st {};
  Stat s;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return s;
  s.exists = true;
  s.link = S_ISLNK(st.st_mode);
  s.regular = S_ISREG(st.st_mode);
  s.dir = S_ISDIR(st.st_mode);
  s.owner = st.st_uid;
  return s;
}

// Creates the file or empties it. The ASSERT inside this void helper only returns from the helper,
// so a caller keeps running after a failed open and its own checks fail instead.
void WriteBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  f.write(bytes);
}

// What another account of the group puts at a fixed export name.
enum class Planted { Link, DanglingLink, HardLink };

// Label for SCOPED_TRACE. The switch covers every enumerator, so the "?" fallback is reached only
// for a value outside the enum.
const char* Name(Planted p) {
  switch (p) {
    case Planted::Link:
      return "link to the victim";
    case Planted::DanglingLink:
      return "link to a missing file";
    case Planted::HardLink:
      return "second name of the victim";
  }
  return "?";
}

// canonicalPath resolves any link in the temporary path, so the names built here are the ones that
// lstat and the writers see. Targets go into folder. Victims live in elsewhere, outside it. source
// is a small file that the copy and join writers read from.
class NoFollowWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // Every later path is built by plain concatenation, so root must end in a slash.
    const QString root = QDir(tmp.path()).canonicalPath() + "/";
    folder = root + "Temp/";
    elsewhere = root + "elsewhere/";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    source = root + "quelle.txt";
    WriteBytes(source, "Quelle\n");
  }

  QTemporaryDir tmp;
  QString folder, elsewhere, source;
};

// Every writer that puts a file into the temporary folder, by its own
// entry point. Each gives whether it wrote.
struct Writer {
  // Label that SCOPED_TRACE shows for each failing run.
  const char* what;
  // Called with the target name and the source file. It returns true only when the writer reports
  // that it wrote.
  std::function<bool(const QString& file, const QString& source)> write;
  // Set for writers that add to an existing file. Such a writer may refuse a second name of
  // another file instead of replacing it, and the test accepts that refusal only for these
  // writers.
  bool appends = false;
};

// Function-local static: the list is built once, on first use, and then shared by every run of the
// loop below.
const QList<Writer>& Writers() {
  static const QList<Writer> writers = {
      {"mail-merge text file (OpenTextFile)",
       [](const QString& file, const QString&) {
         QFile f;
         // Mode 2 opens the file to be written anew. The writer counts as having written only if
         // bytes actually went out.
         if (!OpenTextFile(file, f, 2)) return false;
         return f.write("Serienbrief\n") > 0;
       }},
      {"joined text file (AppendFilesToFile)",
       [](const QString& file, const QString& source) {
         // AppendFilesToFile reports nothing back, so success is judged by a regular file now
         // standing at the name. lstat is used, so a link still standing there does not count.
         AppendFilesToFile(file, source, QString(), "Zeile");
         return LStat(file).regular;
       },
       true},
      {"whole text file (WriteTextFileWhole)",
       [](const QString& file, const QString&) {
         QString error;
         // The error text is filled on failure. The test uses only the boolean result.
         return WriteTextFileWhole(file, "Kurse\n", error);
       }},
      {"grid CSV export (WriteWholeFile)",
       [](const QString& file, const QString&) {
         // The grid is turned into CSV text first, then handed to the whole-file writer.
         return WriteWholeFile(file, GridToCsv(kib::GridTable::FromTexts({{"Kurs"}, {"D1"}})));
       }},
      {"grid Excel export (GridToXlsxFile)",
       [](const QString& file, const QString&) {
         return GridToXlsxFile(kib::GridTable::FromTexts({{"Kurs"}, {"D1"}}), file);
       }},
      {"HTML page (GridToHtmlFile, keeping the old content)",
       [](const QString& file, const QString&) {
         return GridToHtmlFile(kib::GridTable::FromTexts({{"Kurs"}, {"D1"}}), file, QString(), true, {}, {}, true, "a",
                               "b", "c", QString());
       }},
      {"HTML line (AppendHtmlLine)", [](const QString& file, const QString&) { return AppendHtmlLine("x", file); },
       true},
      {"copy (CopyFileChecked)",
       [](const QString& file, const QString& source) { return CopyFileChecked(source, file, false); }},
      {"whole-file copy (CopyFileWhole)",
       [](const QString& file, const QString& source) {
         QString error;
         // Private access is asked for, so this copy must get owner-only rights at the target.
         return CopyFileWhole(source, file, TFileAccess::Private, error);
       }},
      {"whole file (WriteFileWhole)",
       [](const QString& file, const QString&) {
         return WriteFileWhole(file, "Vorlage\n", FileAccessPermissions(TFileAccess::Shared));
       }},
      {"whole file written as it is made (OpenWholeFile)",
       [](const QString& file, const QString&) {
         // QSaveFile writes into a separate file, and commit() renames that file onto the name.
         // The chain stops at the first step that fails: open, write or commit.
         QSaveFile out(file);
         return OpenWholeFile(out, FileAccessPermissions(TFileAccess::Shared), nullptr, QIODevice::Text) &&
                out.write("Protokoll\n") > 0 && out.commit();
       }},
      {"settings file (KibIniFile::UpdateFile)",
       [](const QString& file, const QString&) {
         // UpdateFile writes the values held in memory to the file, so one string is set first to
         // give it something to write.
         kib::KibIniFile ini(file, QString());
         ini.WriteString(u"Pfade"_s, u"Temp"_s, u"x"_s);
         return ini.UpdateFile();
       }},
      {"change protocol (CreateProtokollDatei, AddProtokollZeile)",
       [](const QString& file, const QString&) {
         // The protocol writer takes its folder and file name from the global KibDat. Both are
         // pointed at the target while the scope object lives, which is until the lambda returns.
         kibtest::KibDatScope scope;
         KibDat.ProtPath = QFileInfo(file).absolutePath();
         KibDat.ProtDatei = QFileInfo(file).fileName();
         // Creating the protocol and adding one line are both needed, so the target is tried first
         // by the creating writer and then by the appending one.
         return CreateProtokollDatei() && AddProtokollZeile(u"<tr><td>Kurs</td></tr>"_s);
       },
       true},
  };
  return writers;
}

// Runs every writer against each of the three planted kinds: 13 writers times 3 kinds gives 39
// runs. The shared counter n gives each run its own victim and target.
TEST_F(NoFollowWrite, ALinkPlantedAtTheNameIsNeverWrittenThrough) {
  const QByteArray victimBytes = "GEHEIM - darf sich nicht ändern\n";
  int n = 0;
  for (const Writer& w : Writers()) {
    for (Planted planted : {Planted::Link, Planted::DanglingLink, Planted::HardLink}) {
      SCOPED_TRACE(std::string(w.what) + ", " + Name(planted));
      // The number keeps one run's victim apart from any leftovers of earlier runs.
      const QString victim = elsewhere + "opfer" + QString::number(++n);
      const QString file = folder + "Kursübersicht" + QString::number(n) + ".xlsx";
      // In the dangling case the victim is never created. The link then points at a missing file,
      // and below the test checks that the writer did not create it.
      if (planted != Planted::DanglingLink) {
        WriteBytes(victim, victimBytes);
        // 0640 differs from the 0600 and 0660 that writers give. A chmod made through the link
        // would therefore show up on the victim.
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0640), 0);
      }
      // The third argument picks a hard link: a second name for the victim's inode, and not a
      // symbolic link.
      ASSERT_TRUE(kibtest::PlantLink(victim, file, planted == Planted::HardLink));

      // No answers are scripted while the writer runs.
      kibtest::DialogScript noDialog;
      const bool written = w.write(file, source);

      // The victim must keep both its bytes and its mode, whatever the writer did at the name.
      if (planted == Planted::DanglingLink) {
        EXPECT_FALSE(LStat(victim).exists) << "a file was made where the link pointed";
      } else {
        EXPECT_EQ(FileBytes(victim), victimBytes);
        EXPECT_EQ(FileMode(victim), 0640);
      }
      // The name holds the writer's own file now (a rewrite), or nothing
      // was written (an append refuses a second name of another file).
      const Stat at = LStat(file);
      // A writer that reports success must leave its own regular file at the name. An append on a
      // hard link may report success and still leave the shared inode, so that case is exempt.
      // Example: AppendHtmlLine with Planted::HardLink is not checked here.
      if (written && !(w.appends && planted == Planted::HardLink)) {
        EXPECT_TRUE(at.regular && !at.link);
        EXPECT_NE(FileBytes(file), victimBytes);
      }
      // A refusal is acceptable only for an appending writer facing a hard link. In every other
      // combination the writer must have written.
      if (!written) {
        EXPECT_TRUE(w.appends && planted == Planted::HardLink) << "refused without need";
      }
    }
  }
}

TEST_F(NoFollowWrite, OpenNoFollowKeepsOrSetsTheRightsAndRefusesWhatIsNoFile) {
  // A new file gets the rule's rights; a rewrite sets them; an append keeps
  // those of an existing file.
  const QString file = folder + "kibupdatelog.txt";
  {
    // The first append creates the file, so it gets the Private rule's rights, 0600.
    QFile f(file);
    ASSERT_TRUE(OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append, TFileAccess::Private));
    f.write("eins\n");
  }
  EXPECT_EQ(FileMode(file), 0600);
  // The file is widened to 0640, so that the next step can show whether an append keeps existing
  // rights.
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
  {
    QFile f(file);
    // Appending to an existing own file keeps its rights: the bytes grow to "eins\nzwei\n" and the
    // mode stays 0640.
    ASSERT_TRUE(OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append, TFileAccess::Private));
    f.write("zwei\n");
  }
  EXPECT_EQ(FileBytes(file), "eins\nzwei\n");
  EXPECT_EQ(FileMode(file), 0640);
  {
    QFile f(file);
    // WriteOnly without Append is a rewrite. The content is replaced and the mode goes back to the
    // rule's 0600.
    ASSERT_TRUE(OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Text, TFileAccess::Private));
    f.write("neu\n");
  }
  EXPECT_EQ(FileBytes(file), "neu\n");
  EXPECT_EQ(FileMode(file), 0600);

  // A folder or a pipe at the name is not written to (and the open of a
  // pipe without a reader does not hang).
  const QString dir = folder + "ordner";
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString pipe = folder + "rohr";
  // A FIFO with no reader would block a plain open for writing. The test expects OpenNoFollow to
  // return a refusal instead.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& name : {dir, pipe}) {
    QFile f(name);
    EXPECT_FALSE(OpenNoFollow(f, QIODevice::WriteOnly, TFileAccess::Private)) << name.toStdString();
    // After a refusal the QFile must be left closed, so a caller cannot write through it by
    // mistake.
    EXPECT_FALSE(f.isOpen());
  }
  // The folder at the name is neither removed nor replaced by the refused open.
  EXPECT_TRUE(LStat(dir).dir);
}

// An append adds lines of this account only where they may be read: a
// private file of another account is made anew, a shared protocol of
// another account takes them only when it is the group's alone.
TEST_F(NoFollowWrite, AnAppendGoesOnlyIntoAFileItsLinesMayBeReadFrom) {
  // chown to another owner needs root, so every other account skips the whole table.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
  // Used only as an owner and group id different from the running account's.
  constexpr uid_t kOther = 65534;
  const uid_t self = ::geteuid();
  const gid_t group = ::getegid();
  // Each case sets the existing file's owner, group and mode, the access rule for the append, the
  // expected bytes afterwards, and whether the open succeeds.
  const struct {
    const char* what;
    TFileAccess access;
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* after;  // the bytes afterwards
    bool opened;
  } cases[] = {
      {"private, own, rights kept", TFileAccess::Private, self, group, 0640, "alt\nneu\n", true},
      {"private, another account's", TFileAccess::Private, kOther, group, 0644, "neu\n", true},
      {"shared, own", TFileAccess::Shared, self, group, 0660, "alt\nneu\n", true},
      {"shared, another account's of the group", TFileAccess::Shared, kOther, group, 0660, "alt\nneu\n", true},
      {"shared, another account's open to all", TFileAccess::Shared, kOther, group, 0664, "alt\n", false},
      {"shared, another account's of another group", TFileAccess::Shared, kOther, kOther, 0660, "alt\n", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = folder + "protokoll" + QString::number(++n) + ".txt";
    WriteBytes(file, "alt\n");
    const QByteArray path = QFile::encodeName(file);
    // Owner and group are set before the mode, so the chmod is not undone by the chown.
    ASSERT_EQ(::chown(path.constData(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
    {
      QFile f(file);
      EXPECT_EQ(OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append, c.access), c.opened);
      // The write happens only when the open succeeded, so a refused case keeps "alt\n".
      if (f.isOpen()) f.write("neu\n");
    }
    EXPECT_EQ(FileBytes(file), QByteArray(c.after));
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    // A private append to another account's file makes a new own file with mode 0600 and drops the
    // old lines. Example: the second case, owner kOther with 0644, ends as uid self, mode 0600,
    // bytes "neu\n". Every other case keeps the original owner and mode.
    const bool madeAnew = c.opened && c.owner != self && c.access == TFileAccess::Private;
    EXPECT_EQ(st.st_uid, madeAnew ? self : c.owner);
    EXPECT_EQ(st.st_mode & 07777, madeAnew ? 0600u : c.mode);
  }
}

// --- the private temporary folder -------------------------------------------

TEST(AccountFolder, NameIsTheAccountsAsASafeFileName) {
  // The name must be a single safe path segment: ASCII letters and digits plus '.', '_' and '-',
  // and never "." or "..". It must also be the same on each call.
  const QString name = AccountFolderName();
  ASSERT_FALSE(name.isEmpty());
  EXPECT_NE(name, ".");
  EXPECT_NE(name, "..");
  for (const QChar c : name)
    EXPECT_TRUE((c.isLetterOrNumber() && c.unicode() < 128) || c == '.' || c == '_' || c == '-') << name.toStdString();
  EXPECT_EQ(AccountFolderName(), name) << "the same folder at every start";
}

class PrivateFolder : public ::testing::Test {
 protected:
  // The shared Temp/ gets 02770, so it is group-writable and new entries take its group. The
  // account's own folder is expected directly inside it.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    shared = QDir(tmp.path()).canonicalPath() + "/Temp/";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    own = shared + AccountFolderName() + "/";
  }
  QTemporaryDir tmp;
  QString shared, own;
};

TEST_F(PrivateFolder, MissingOrTooOpenFolderBecomesTheAccountsAlone) {
  const struct {
    const char* what;
    // -1 means no folder exists before the call. Any other value is the mode chmod sets on a
    // freshly made folder.
    int modeBefore;  // -1: missing
  } cases[] = {{"missing", -1}, {"open to the group", 02770}, {"open to all", 0777}, {"already right", 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with the folder removed, so one case's result cannot carry over into the
    // next.
    QDir(own).removeRecursively();
    if (c.modeBefore >= 0) {
      ASSERT_TRUE(QDir().mkpath(own));
      ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), static_cast<mode_t>(c.modeBefore)), 0);
    }
    QString refusal;
    // Every case in this table must succeed with an empty refusal. Each must end as an own
    // directory, not a link, with mode 0700.
    EXPECT_TRUE(PreparePrivateFolder(own, &refusal));
    EXPECT_EQ(refusal, QString());
    const Stat s = LStat(own);
    EXPECT_TRUE(s.dir && !s.link);
    EXPECT_EQ(s.owner, ::geteuid());
    EXPECT_EQ(FileMode(own), 0700);
  }
}

TEST_F(PrivateFolder, LinkFileOrForeignFolderIsRefusedAndLeftAlone) {
  // Link target outside the shared tree with 0755. A later check that it still has 0755 shows
  // nothing was changed through a link.
  const QString target = QDir(tmp.path()).canonicalPath() + "/fremd/";
  ASSERT_TRUE(QDir().mkpath(target));
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
  const struct {
    const char* what;
    std::function<bool()> plant;
    const char* reason;
  } cases[] = {
      {"link to a folder", [&] { return kibtest::PlantLink(target, QDir::cleanPath(own)); }, "ist eine Verknüpfung."},
      {"dangling link", [&] { return kibtest::PlantLink(target + "fehlt", QDir::cleanPath(own)); },
       "ist eine Verknüpfung."},
      {"plain file",
       [&] {
         // cleanPath drops the trailing slash, so the link or file is made at the folder's name
         // itself and not inside it.
         QFile f(QDir::cleanPath(own));
         return f.open(QIODevice::WriteOnly);
       },
       "ist kein Ordner."},
      {"another account's folder",
       [&] {
         // Only root can give a folder away; an ordinary account cannot
         // make this case.
         return ::geteuid() == 0 && QDir().mkpath(own) &&
                ::chown(QFile::encodeName(own).constData(), 65534, 65534) == 0 &&
                ::chmod(QFile::encodeName(own).constData(), 0777) == 0;
       },
       "gehört einem anderen Benutzerkonto."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both removals are needed: QFile::remove takes away a link or file at the name, and
    // removeRecursively takes away a folder.
    QFile::remove(QDir::cleanPath(own));
    QDir(own).removeRecursively();
    // Only the foreign-folder case may fail to plant, and only for a non-root account. Root must
    // be able to plant every case.
    if (!c.plant()) {
      ASSERT_NE(::geteuid(), 0u) << "could not plant";
      continue;
    }
    QString refusal;
    EXPECT_FALSE(PreparePrivateFolder(own, &refusal));
    // The refusal must begin with the cleaned folder name and the case's reason, and end with the
    // sentence saying the program stops.
    EXPECT_TRUE(refusal.startsWith("Der Ordner für temporäre Dateien '" + QDir::cleanPath(own) + "' " + c.reason))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith("wird das Programm beendet.")) << refusal.toStdString();
    // Nothing is changed through the refused name.
    EXPECT_EQ(FileMode(target), 0755);
    // Only the foreign folder is checked for an unchanged mode. Its 0777 shows it was refused
    // without being chmodded.
    if (QString(c.what) == "another account's folder") {
      EXPECT_EQ(FileMode(own), 0777);
    }
  }
}

// Where the private temporary folder goes: the account's folder in the
// shared Temp/ only where no other account can rename or replace a folder on
// the way there, else the account's own folder outside the shared tree.
class PrivateTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = QDir(tmp.path()).canonicalPath() + "/";
    // The cache home is moved into the test folder. The run-time folder variable is set empty, so
    // the fallback lands in the cache. Both are held in optionals so SetUp can set them and the
    // fixture's end restores them.
    cache.emplace("XDG_CACHE_HOME", root + "cache");
    runtime.emplace("XDG_RUNTIME_DIR", QString());
  }
  // A fresh base folder's Kibano/ with a Temp/ in it, both with the rights.
  QString Tree(mode_t kibano, mode_t temp) {
    // Each call makes a fresh numbered base, so cases never share a tree. The mode of Kibano is
    // set after mkpath, so the umask has no say in it.
    const QString folder = root + "basis" + QString::number(++trees) + "/Kibano";
    EXPECT_TRUE(QDir().mkpath(folder + "/Temp"));
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), kibano), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(folder + "/Temp").constData(), temp), 0);
    return folder;
  }
  static bool GiveAway(const QString& folder) {
    // Hands the folder to another uid and gid. This only works as root.
    return ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
  }
  static QStringList Entries(const QString& folder) {
    // Hidden and system entries are included, so any entry the code makes in a shared folder shows
    // up in the comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  }

  QTemporaryDir tmp;
  QString root;
  std::optional<kibtest::ScopedEnvironment> cache, runtime;
  int trees = 0;
};

TEST_F(PrivateTempFolder, SharedTreeHoldsItOnlyWhereNoOtherAccountCanMoveAFolderOnTheWay) {
  const QString elsewhere = root + "anderswo";
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const QString account = AccountFolderName();
  const struct {
    const char* what;
    mode_t kibano, temp;
    // Returns false when the case needs root and the account is not root. The loop then skips that
    // case.
    std::function<bool(const QString& kibano)> arrange;  // false: cannot be made by this account
    bool inShared;
  } cases[] = {
      {"base the account's, Temp/ sticky", 0755, 01777, [](const QString&) { return true; }, true},
      {"base open to the group, as Kibano makes it", 02770, 03770, [](const QString&) { return true; }, false},
      {"Temp/ open to all without the sticky bit", 0755, 0777, [](const QString&) { return true; }, false},
      {"base of another account", 0755, 01777, [](const QString& k) { return ::geteuid() == 0 && GiveAway(k); }, false},
      {"sticky Temp/ of another account", 0755, 01777,
       [](const QString& k) { return ::geteuid() == 0 && GiveAway(k + "/Temp"); }, false},
      {"a link at the account's name", 0755, 01777,
       [&](const QString& k) { return kibtest::PlantLink(elsewhere, k + "/Temp/" + account); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString kibano = Tree(c.kibano, c.temp);
    // The root-only arrangements fail as an ordinary account and are skipped. For root, any
    // failure here is an error.
    if (!c.arrange(kibano)) {
      ASSERT_NE(::geteuid(), 0u) << "could not arrange";
      continue;
    }
    const QStringList before = Entries(kibano + "/Temp");
    QString refusal;
    const QString folder = PreparePrivateTempFolder(kibano + "/Temp/", &refusal);
    EXPECT_EQ(refusal, QString());
    // The shared tree yields Kibano/Temp/<account>/. Every other case falls back to the cache
    // folder's kibano/Temp/. Either way the folder must be own, 0700, and out of other accounts'
    // reach.
    EXPECT_EQ(folder, c.inShared ? kibano + "/Temp/" + account + "/" : root + "cache/kibano/Temp/");
    EXPECT_EQ(FileMode(folder), 0700);
    EXPECT_EQ(LStat(folder).owner, ::geteuid());
    EXPECT_TRUE(IsOutOfOtherAccountsReach(folder));
    // Nothing is made in a shared folder that is not used.
    if (!c.inShared) {
      // When the shared tree is rejected, nothing may be made in its Temp/.
      EXPECT_EQ(Entries(kibano + "/Temp"), before);
    }
    // The link's target must stay empty, so nothing was created through the link at the account's
    // name.
    EXPECT_EQ(Entries(elsewhere), QStringList());
  }
}

TEST_F(PrivateTempFolder, WithoutAFolderOutOfOtherAccountsReachTheStartStops) {
  // Base 02770 makes the shared tree unusable. The cache is then put under a 0777 folder, so
  // neither candidate is out of other accounts' reach.
  const QString kibano = Tree(02770, 03770);
  const QString open = root + "offen";
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  kibtest::ScopedEnvironment openCache("XDG_CACHE_HOME", open + "/cache");
  QString refusal;
  // With no usable candidate the result is an empty string, and the refusal names both paths
  // checked, in the order tried.
  EXPECT_EQ(PreparePrivateTempFolder(kibano + "/Temp/", &refusal), QString());
  EXPECT_EQ(refusal,
            "Für temporäre Dateien gibt es keinen Ordner, den kein anderes Benutzerkonto umbenennen oder ersetzen "
            "kann (geprüft: '" +
                kibano + "/Temp/" + AccountFolderName() + "', '" + open +
                "/cache/kibano/Temp'). Damit keine Datei in falsche Hände gerät, wird das Programm beendet.");

  // The account's run-time folder is the last resort.
  const QString run = root + "run";
  ASSERT_TRUE(QDir().mkpath(run));
  // Once a run-time folder is set, it is used as the last candidate, and the start goes on without
  // a refusal.
  kibtest::ScopedEnvironment ownRuntime("XDG_RUNTIME_DIR", run);
  refusal.clear();
  EXPECT_EQ(PreparePrivateTempFolder(kibano + "/Temp/", &refusal), run + "/kibano/Temp/");
  EXPECT_EQ(refusal, QString());
}

}  // namespace
