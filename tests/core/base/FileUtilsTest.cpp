/*
 * Tests for the file helpers, covering text encodings, loading lines, use locks, access rights,
 * copying and moving, joining, listing and searching, and file facts. The BaseUtils2Files fixture
 * gives each test a fresh temporary folder. It sets a German locale for the helpers and resets it
 * in TearDown, so formatted times read with day, month and year joined by dots. Its write, read
 * and setTime helpers make files, read them back with a visible marker for missing ones, and fix
 * modification times against the reference time t0.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <functional>

#include <sys/stat.h>

#include "core/base/EditableTextFile.h"
#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"

namespace {

class BaseUtils2Files : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // The date and time strings checked below depend on this locale. Without it they would follow
    // the machine's settings.
    SetUtilsLocale(QLocale(QLocale::German, QLocale::Germany));
  }
  // Resetting keeps the German locale from leaking into tests that run later in the same process.
  void TearDown() override { ResetUtilsLocale(); }

  QString path(const QString& name) const { return tmp.filePath(name); }

  // Parent folders are made first, so nested names like "src/.ordner/b.txt" work. A failed open is
  // only an EXPECT, so the path is still returned.
  QString write(const QString& name, const QByteArray& bytes) const {
    const QString p = path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return p;
  }

  static QByteArray read(const QString& p) {
    QFile f(p);
    // A missing file reads as "<missing>", so it never equals any expected content, not even empty
    // bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  static void setTime(const QString& p, const QDateTime& when) {
    QFile f(p);
    // Opening in Append mode leaves the content untouched. setFileTime needs an open file.
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  }

  QTemporaryDir tmp;
  // Reference modification time. The offsets the tests add to it are whole seconds, minutes or
  // days, so comparisons of file times stay exact.
  const QDateTime t0{QDate(2023, 5, 10), QTime(9, 0, 0)};
};

// --- encodings ---------------------------------------------------------

TEST_F(BaseUtils2Files, DetectsEncodingBySignature) {
  // A signature counts only when it is complete. Two of the three UTF-8 mark bytes, or a single
  // byte of a UTF-16 mark, read as ANSI. The UTF-7 mark needs a fourth character, and only some
  // values count: '8' and '9' do here, 'X' does not.
  struct Case {
    QByteArray bytes;
    TFileEncoding encoding;
  } cases[] = {
      {QByteArray("+/v8abc"), feUTF7},
      {QByteArray("+/v9"), feUTF7},
      {QByteArray("+/vX"), feANSI},
      {QByteArray("+/v"), feANSI},  // shorter than the signature
      {QByteArray("\xEF\xBB\xBFx"), feUTF8},
      {QByteArray("\xEF\xBB\xBF"), feUTF8},
      {QByteArray("\xEF\xBB"), feANSI},
      {QByteArray("\xFF\xFE"
                  "a\0",
                  4),
       feUTF16LE},
      {QByteArray("\xFE\xFF"), feUTF16BE},
      {QByteArray("\xFF"), feANSI},  // one byte
      {QByteArray("A"), feANSI},
      {QByteArray(), feANSI},
  };
  int i = 0;
  for (const auto& c : cases) {
    const QString f = write(QStringLiteral("enc%1.txt").arg(i++), c.bytes);
    EXPECT_EQ(DetectFileEncoding(f), c.encoding) << c.bytes.toHex().toStdString();
  }
  // A file that cannot be read is reported as ANSI rather than as an error.
  EXPECT_EQ(DetectFileEncoding(path("missing.txt")), feANSI);
}

TEST_F(BaseUtils2Files, AnsiIsWindows1252BothWays) {
  EXPECT_EQ(DecodeAnsi(QByteArray("\x80\x9F\xE4\x8A")), U("€ŸäŠ"));
  // A character that Windows-1252 cannot hold, here 'ł', is written as '?'.
  EXPECT_EQ(EncodeAnsi(U("€Ÿäł")), QByteArray("\x80\x9F\xE4?"));
  QByteArray all(256, '\0');
  for (int b = 0; b < 256; ++b) all[b] = char(b);
  // Every one of the 256 byte values must come back unchanged after decode then encode.
  EXPECT_EQ(EncodeAnsi(DecodeAnsi(all)), all);
}

TEST_F(BaseUtils2Files, LoadMode3RepairsOnlyTheUtf8LineOfAnAnsiFile) {
  // The file is ANSI, except that its second line is valid UTF-8.
  const QString f = write("wahl.csv", QByteArray("Gr\xFC\xDF"
                                                 "e\r\nK\xC3\xBCrze\r\n\x80 5\r\n"));
  QStringList list;
  // Mode 3 decodes line by line. A line that is valid UTF-8 is read as UTF-8, the others as ANSI.
  LoadStrListFromFile(f, list, 3);
  EXPECT_EQ(list, QStringList({U("Grüße"), U("Kürze"), U("€ 5")}));
  // Mode 0 leaves the UTF-8 line as it reads in ANSI.
  LoadStrListFromFile(f, list, 0);
  EXPECT_EQ(list, QStringList({U("Grüße"), U("KÃ¼rze"), U("€ 5")}));
}

TEST_F(BaseUtils2Files, LoadModesAndLineBreaks) {
  QStringList list;
  const QString utf8 = write("u8.txt", QByteArray("\xEF\xBB\xBF"
                                                  "a\xC3\xA4\nb\rc\r\n\r\nd"));
  // Mode 1 reads as UTF-8. "\n", "\r" and "\r\n" each end a line, an empty line is kept, and a
  // last line without a break is kept too.
  LoadStrListFromFile(utf8, list, 1);
  EXPECT_EQ(list, QStringList({U("aä"), U("b"), U("c"), U(""), U("d")}));
  LoadStrListFromFile(utf8, list, 0);  // by its byte-order mark
  EXPECT_EQ(list, QStringList({U("aä"), U("b"), U("c"), U(""), U("d")}));

  // The size is given explicitly because the bytes hold NULs that would otherwise end the literal.
  const QString le = write("le.txt", QByteArray("\xFF\xFEx\0\xE4\0\n\0y\0", 10));
  // Mode 2 reads as UTF-16 little-endian. Mode 0 reaches the same result from the mark alone.
  LoadStrListFromFile(le, list, 2);
  EXPECT_EQ(list, QStringList({U("xä"), U("y")}));
  LoadStrListFromFile(le, list, 0);
  EXPECT_EQ(list, QStringList({U("xä"), U("y")}));

  const QString be = write("be.txt", QByteArray("\xFE\xFF\0x\0\xE4", 6));
  LoadStrListFromFile(be, list, 3);
  EXPECT_EQ(list, QStringList({U("xä")}));

  // In UTF-7, "+-" stands for a literal plus, so "1+-1" reads as "1+1".
  const QString utf7 = write("u7.txt", QByteArray("+/v8-Gr+APwA3w-e 1+-1\r\n"));
  LoadStrListFromFile(utf7, list, 3);
  EXPECT_EQ(list, QStringList({U("Grüße 1+1")}));

  list = QStringList({U("bleibt")});
  // A missing file leaves the list exactly as it was, instead of clearing it.
  LoadStrListFromFile(path("missing.txt"), list, 3);
  EXPECT_EQ(list, QStringList({U("bleibt")}));
}

// --- in use ------------------------------------------------------------

TEST_F(BaseUtils2Files, IsFileLockedFollowsTheUseLock) {
  // No dialog may come here: the strict guard fails the test otherwise.
  EXPECT_FALSE(IsFileLocked(path("missing.ini"), QString(), true));
  const QString f = write("kib.ini", "x");
  EXPECT_FALSE(IsFileLocked(f, QString(), true));
  {
    // The lock is held until the end of this block. A second holder in the same process is
    // refused.
    TFileUseLock lock(f);
    ASSERT_TRUE(lock.isLocked());
    EXPECT_FALSE(TFileUseLock(f).isLocked());  // a second holder is refused
    // With false no dialog is shown. With true a warning dialog appears, and a non-empty second
    // argument replaces its title, as the second shown dialog checks.
    EXPECT_TRUE(IsFileLocked(f, QString(), false));

    // Two OK answers are scripted, one for each dialog that the two strict calls show.
    kibtest::DialogScript script({mrOk, mrOk});
    EXPECT_TRUE(IsFileLocked(f, QString(), true));
    EXPECT_TRUE(IsFileLocked(f, U("Einstellungen"), true));
    ASSERT_EQ(script.shown().size(), 2);
    const kib::TaskDialogSpec& shown = script.shown().at(0);
    EXPECT_EQ(shown.title, U("Konflikt"));
    EXPECT_EQ(shown.instruction, U("Fehler: Gemeinsamer Dateizugriff!"));
    EXPECT_EQ(shown.content, U("Die Datei '") + f + U("' wird bereits verwendet!"));
    EXPECT_EQ(shown.icon, kib::TaskIcon::Warning);
    EXPECT_EQ(script.shown().at(1).title, U("Einstellungen"));

    // Moving hands the lock over without releasing it: the file still counts as in use.
    TFileUseLock moved = std::move(lock);
    EXPECT_TRUE(moved.isLocked());
    EXPECT_TRUE(IsFileLocked(f, QString(), false));
  }
  // When the block ends, the holder is destroyed and the lock is released.
  EXPECT_FALSE(IsFileLocked(f, QString(), false));
}

TEST_F(BaseUtils2Files, FileUseTellsInUseFromUnreadableAndFolders) {
  // Another account reads inside the test folder.
  QFile::setPermissions(tmp.path(), QFile::permissions(tmp.path()) | QFile::ExeOther | QFile::ReadOther);
  const QString free = write("frei.ini", "x");
  const QString readOnly = write("nurlesen.ini", "x");
  const QString held = write("gehalten.ini", "x");
  const QString closed = write("gesperrt.ini", "x");
  QDir().mkpath(path("Ordner.ini"));
  // free is 0666 and readOnly 0644, both readable by others. held is 0644 but locked. closed is
  // 0600, so the other account cannot read it.
  ASSERT_EQ(::chmod(QFile::encodeName(free).constData(), 0666), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(held).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0600), 0);
  TFileUseLock lock(held);
  ASSERT_TRUE(lock.isLocked());

  const struct {
    QString file;
    TFileUse use;
    const char* reasonPart;
  } cases[] = {
      {path("fehlt.ini"), TFileUse::Missing, ""},
      {free, TFileUse::Free, ""},
      {readOnly, TFileUse::Free, ""},  // readable is enough, the lock needs no write access
      {held, TFileUse::InUse, "von einem anderen Programm verwendet"},
      {path("Ordner.ini"), TFileUse::NotAFile, "Ordner"},
      {closed, TFileUse::CannotOpen, "kann nicht geöffnet werden"},
  };
  // All the checks below run while this guard lives.
  kibtest::AsOtherAccount other;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QString reason;
    EXPECT_EQ(GetFileUse(c.file, &reason), c.use);
    EXPECT_TRUE(reason.contains(U(c.reasonPart))) << reason.toStdString();
    // A reason is given exactly for the three problem cases, and stays empty for Missing and Free.
    EXPECT_EQ(reason.isEmpty(), c.use == TFileUse::Missing || c.use == TFileUse::Free);
    // Only a held lock counts as in use (no dialog: the strict guard watches).
    EXPECT_EQ(IsFileLocked(c.file, QString(), false), c.use == TFileUse::InUse);
  }
}

TEST_F(BaseUtils2Files, FileAccessModesHoldWhateverTheUmask) {
  // With umask 0, 022 and 077 alike, files still come out 0600 for Private and 0660 for Shared.
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    const QString priv = path(QStringLiteral("privat%1").arg(mask));
    const QString shared = path(QStringLiteral("geteilt%1").arg(mask));
    EXPECT_TRUE(CreateFileWithAccess(priv, TFileAccess::Private));
    EXPECT_TRUE(CreateFileWithAccess(shared, TFileAccess::Shared));
    ::umask(old);
    EXPECT_EQ(kibtest::FileMode(priv), 0600);
    EXPECT_EQ(kibtest::FileMode(shared), 0660);
  }
  // An existing file is left as it is by the creation, set by the apply.
  const QString f = write("da.txt", "Inhalt");
  ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0644), 0);
  // Creating an existing file keeps its content and its 0644. Only ApplyFileAccess changes the
  // rights.
  EXPECT_TRUE(CreateFileWithAccess(f, TFileAccess::Private));
  EXPECT_EQ(read(f), QByteArray("Inhalt"));
  EXPECT_EQ(kibtest::FileMode(f), 0644);
  EXPECT_TRUE(ApplyFileAccess(f, TFileAccess::Private));
  EXPECT_EQ(kibtest::FileMode(f), 0600);
  EXPECT_FALSE(ApplyFileAccess(path("fehlt"), TFileAccess::Shared));
  // The parent is missing, so creation fails instead of making the folders on the way.
  EXPECT_FALSE(CreateFileWithAccess(path("kein/Ordner"), TFileAccess::Shared));
}

// Every way the program writes a file gives it the rule's rights, not the
// umask's nor a template's; a file in the temporary folder is private.
TEST_F(BaseUtils2Files, WrittenFilesAndMadeFoldersFollowTheFileAccessRule) {
  // Under umask 022 a new file would get 0644. Every case must still get the rule's rights, and a
  // copied template's 0644 is not carried over.
  const mode_t old = ::umask(022);
  const QString vorlage = write("Vorlage.DB", "vorlage");
  ASSERT_EQ(::chmod(QFile::encodeName(vorlage).constData(), 0644), 0);
  const QString alt = write("alt.Txt", "alt");
  ASSERT_EQ(::chmod(QFile::encodeName(alt).constData(), 0644), 0);
  // QTemporaryFile picks a unique name under QDir::tempPath(). The file is then removed, so the
  // writer creates it new, and private because of where it lies.
  QTemporaryFile imTemp(QDir::tempPath() + "/kib_export_XXXXXX.txt");
  ASSERT_TRUE(imTemp.open());
  const QString export_ = imTemp.fileName();
  imTemp.close();
  ASSERT_TRUE(QFile::remove(export_));

  const struct {
    const char* name;
    std::function<bool(const QString&)> writer;
    QString file;
    int mode;
  } cases[] = {
      {"copy of a template", [&](const QString& f) { return CopyFileChecked(vorlage, f, false); }, path("Plan.DB3"),
       0660},
      {"text file written anew",
       [](const QString& f) {
         QFile t;
         return OpenTextFile(f, t, 2);
       },
       path("Prot/Prognose.Txt"), 0660},
      {"text file of an earlier version written anew",
       [](const QString& f) {
         QFile t;
         return OpenTextFile(f, t, 2);
       },
       alt, 0660},
      {"files joined",
       [&](const QString& f) {
         AppendFilesToFile(f, vorlage, QString(), "x");
         return true;
       },
       path("Prot/Zusammen.Txt"), 0660},
      {"new text written whole",
       [](const QString& f) {
         QString e;
         return WriteTextFileWhole(f, "neu", e);
       },
       path("Prot/Abgleich.Txt"), 0660},
      {"text written whole in the temporary folder",
       [](const QString& f) {
         QString e;
         return WriteTextFileWhole(f, "x", e);
       },
       export_, 0600},
  };
  // Three cases write into Prot/, so it has to exist before the loop.
  ASSERT_TRUE(CreateDataFolder(path("Prot")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.writer(c.file));
    EXPECT_EQ(kibtest::FileMode(c.file), c.mode);
  }
  QFile::remove(export_);

  // Folders are made with every missing level, open to the group and
  // passing the group on; an existing folder is left alone.
  ASSERT_TRUE(CreateDataFolder(path("a/b/c/")));
  // Every level made, down to a/b/c, gets 02770: group-writable, and passing the group on to new
  // entries.
  for (const char* f : {"Prot", "a", "a/b", "a/b/c"}) EXPECT_EQ(kibtest::FileMode(path(f)), 02770) << f;
  ASSERT_EQ(::chmod(QFile::encodeName(path("a")).constData(), 0750), 0);
  // Asking for an existing folder succeeds and leaves its 0750 as it is.
  EXPECT_TRUE(CreateDataFolder(path("a")));
  EXPECT_EQ(kibtest::FileMode(path("a")), 0750);
  // A file cannot be the parent of a folder, so this call fails.
  EXPECT_FALSE(CreateDataFolder(vorlage + "/unter"));
  ::umask(old);

  // The access rule is chosen by location: Private under the system temporary path, Shared
  // elsewhere.
  EXPECT_EQ(FileAccessFor(QDir::tempPath() + "/x.xlsx"), TFileAccess::Private);
  EXPECT_EQ(FileAccessFor(path("x.xlsx")), TFileAccess::Shared);
}

TEST_F(BaseUtils2Files, HiddenFilesAreCopiedListedAndFound) {
  write("src/.versteckt", "v");
  write("src/a.txt", "a");
  write("src/.ordner/b.txt", "b");
  QDir().mkpath(path("dst"));
  // The "*.*" mask also matches names that start with a dot, so the hidden file is copied.
  EXPECT_TRUE(CopyFilesByMask(path("src"), path("dst"), U("*.*"), false, false));
  EXPECT_EQ(read(path("dst/.versteckt")), QByteArray("v"));

  QStringList list;
  ListFiles(path("src"), U("*.*"), list, false);
  EXPECT_EQ(list, QStringList({U(".versteckt"), U("a.txt")}));
  // As the search cases read, the flags are names only, stop at first, clear first and look in
  // subfolders. The hidden subfolder ".ordner" is searched too, so b.txt is found.
  SearchFiles(path("src"), U("*.txt"), list, true, false, true, true);
  EXPECT_EQ(list, QStringList({U("a.txt"), U("b.txt")}));
}

TEST_F(BaseUtils2Files, OpenTextFile) {
  const QString f = path("out.txt");
  QFile tf;
  // Mode 0 opens for writing and mode 1 opens for reading.
  ASSERT_TRUE(OpenTextFile(f, tf, 0));
  tf.write("eins\n");
  tf.close();
  ASSERT_TRUE(OpenTextFile(f, tf, 1));
  EXPECT_EQ(tf.readAll(), QByteArray("eins\n"));
  tf.close();
  {
    TFileUseLock lock(f);
    kibtest::DialogScript script({mrOk});
    // Mode 2 on a locked file shows a "Datei öffnen" dialog and fails before anything is emptied.
    EXPECT_FALSE(OpenTextFile(f, tf, 2));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().at(0).title, U("Datei öffnen"));
  }
  EXPECT_EQ(read(f), QByteArray("eins\n"));  // refused before it was emptied
  ASSERT_TRUE(OpenTextFile(f, tf, 2));
  tf.close();

  const QString missing = path("nix/da.txt");
  kibtest::DialogScript script({mrOk});
  // A file in a missing folder, opened for reading, shows an error dialog whose instruction puts
  // the path on its own line.
  EXPECT_FALSE(OpenTextFile(missing, tf, 1));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().at(0).instruction, U("Die Datei\n") + missing + U("\nkann nicht geöffnet werden!"));
  EXPECT_EQ(script.shown().at(0).icon, kib::TaskIcon::Error);
}

// --- copying -----------------------------------------------------------

TEST_F(BaseUtils2Files, CopyFileCheckedNewerOnly) {
  const QString src = write("src.txt", "neu");
  const QString dst = write("dst.txt", "alt");
  setTime(src, t0);
  setTime(dst, t0.addSecs(60));
  // With the newer-only flag, a copy happens only when the source is strictly newer. Here the
  // source is older, so the target keeps "alt".
  EXPECT_FALSE(CopyFileChecked(src, dst, true));  // source older
  EXPECT_EQ(read(dst), QByteArray("alt"));
  setTime(src, t0.addSecs(120));
  EXPECT_TRUE(CopyFileChecked(src, dst, true));
  EXPECT_EQ(read(dst), QByteArray("neu"));
  // The copy takes over the source's modification time, so a second newer-only copy finds the two
  // equal and skips.
  EXPECT_EQ(GetFileDateTime(dst), GetFileDateTime(src));  // the copy keeps the time
  EXPECT_FALSE(CopyFileChecked(src, dst, true));          // now equal: not newer
  EXPECT_TRUE(CopyFileChecked(src, dst, false));
  // A target that does not exist counts as older, so newer-only still copies.
  EXPECT_TRUE(CopyFileChecked(src, path("fresh.txt"), true));  // a missing target is older
  EXPECT_EQ(read(path("fresh.txt")), QByteArray("neu"));
  EXPECT_FALSE(CopyFileChecked(path("missing.txt"), dst, false));
}

TEST_F(BaseUtils2Files, CopyFileCheckedRefusesTheSameName) {
  const QString src = write("Kurse.dat", "daten");
  // A name that differs only in case is refused, and no second file is created.
  EXPECT_FALSE(CopyFileChecked(src, path("KURSE.DAT"), false));  // differs only in case
  EXPECT_FALSE(QFileInfo::exists(path("KURSE.DAT")));
  // Two spellings of one file: the copy would have emptied it.
  EXPECT_FALSE(CopyFileChecked(src, tmp.path() + U("/./Kurse.dat"), false));
  EXPECT_EQ(read(src), QByteArray("daten"));
  // A target held in use is not replaced.
  const QString held = write("held.txt", "alt");
  TFileUseLock lock(held);
  EXPECT_FALSE(CopyFileChecked(src, held, false));
  EXPECT_EQ(read(held), QByteArray("alt"));
}

TEST_F(BaseUtils2Files, MoveFileChecked) {
  const QString src = write("a.txt", "A");
  EXPECT_TRUE(MoveFileChecked(src, path("b.txt")));
  EXPECT_FALSE(QFileInfo::exists(src));
  EXPECT_EQ(read(path("b.txt")), QByteArray("A"));
  // The source is gone after the first move, so a second move from it fails.
  EXPECT_FALSE(MoveFileChecked(src, path("c.txt")));
}

TEST_F(BaseUtils2Files, CopyFilesByMaskCopiesEveryMatchingFile) {
  // sub.txt is a folder that matches the mask, so the copy must skip folders.
  for (const char* name : {"a.txt", "b.TXT", "c.dat", "README"}) write(U("src/") + U(name), name);
  QDir().mkpath(path("src/sub.txt"));
  QDir().mkpath(path("dst"));
  const QString cwd = QDir::currentPath();

  // The mask matches case-insensitively, so b.TXT is copied along with a.txt.
  EXPECT_TRUE(CopyFilesByMask(path("src"), path("dst"), U("*.txt"), false, false));
  QStringList names = QDir(path("dst")).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(names, QStringList({U("a.txt"), U("b.TXT")}));  // the first entry too

  // The last flag moves the files. Trailing slashes on both folders are accepted, and the current
  // folder is unchanged afterwards.
  EXPECT_TRUE(CopyFilesByMask(path("src/"), path("dst/"), U("*.*"), false, true));
  names = QDir(path("dst")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(names, QStringList({U("README"), U("a.txt"), U("b.TXT"), U("c.dat")}));
  // Moved: the sources are gone, the folder stays.
  EXPECT_EQ(QDir(path("src")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({U("sub.txt")}));
  EXPECT_EQ(QDir::currentPath(), cwd);

  // A missing source folder or a missing target folder makes the call fail.
  EXPECT_FALSE(CopyFilesByMask(path("nix"), path("dst"), U("*.*"), false, false));
  EXPECT_FALSE(CopyFilesByMask(path("dst"), path("nix"), U("*.*"), false, false));
}

TEST_F(BaseUtils2Files, CopyFilesByMaskNewerOnlySkipsWithoutFailing) {
  const QString src = write("src/v.htm", "neu");
  const QString dst = write("dst/v.htm", "alt");
  setTime(src, t0);
  setTime(dst, t0.addDays(1));
  // A file skipped by the newer-only rule does not count as a failure. With the move flag set, it
  // is also not deleted.
  EXPECT_TRUE(CopyFilesByMask(path("src"), path("dst"), U("*.htm"), true, true));
  EXPECT_EQ(read(dst), QByteArray("alt"));
  EXPECT_TRUE(QFileInfo::exists(src));  // not copied, so not deleted either
}

// --- joining -----------------------------------------------------------

TEST_F(BaseUtils2Files, AppendFilesToFileWrapsTheLine) {
  const QString head = write("Ini/HeaderCSS.Htm", "<html>\r\n<body>\r\n");
  const QString foot = write("Ini/Footer.Htm", "</body>\n</html>");
  const QString target = path("Prot.html");
  // "\r\n" in the header becomes "\n", the line is written as UTF-8, and each part ends with "\n",
  // including a footer without one.
  AppendFilesToFile(target, head, foot, U("<p>Grüße</p>"));
  EXPECT_EQ(read(target), QByteArray("<html>\n<body>\n<p>Gr\xC3\xBC\xC3\x9F"
                                     "e</p>\n</body>\n</html>\n"));
  // A missing header is skipped, but the line is still added.
  AppendFilesToFile(target, path("missing"), QString(), U("x"));
  EXPECT_TRUE(read(target).endsWith("</html>\nx\n"));
  // With all three parts empty, nothing is added.
  AppendFilesToFile(target, QString(), QString(), QString());
  EXPECT_TRUE(read(target).endsWith("</html>\nx\n"));

  // While the target is locked, the join leaves it untouched and gives no sign of it.
  TFileUseLock lock(target);
  const QByteArray before = read(target);
  AppendFilesToFile(target, head, foot, U("y"));  // silently left alone
  EXPECT_EQ(read(target), before);
}

TEST_F(BaseUtils2Files, AppendFileToText) {
  const QString part = write("part.txt", "a\r\nb");
  QFile out(path("whole.txt"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("0\n");
  // "\r\n" becomes "\n" and a final "\n" is added. A missing part adds nothing.
  AppendFileToText(out, part);
  AppendFileToText(out, path("missing"));
  out.close();
  EXPECT_EQ(read(path("whole.txt")), QByteArray("0\na\nb\n"));
}

// --- listing and searching ---------------------------------------------

TEST_F(BaseUtils2Files, ListFilesAndInfo) {
  const QString a = write("list/a.txt", "abc");
  write("list/B.TXT", "");
  write("list/c.dat", "");
  QDir().mkpath(path("list/d.txt"));
  setTime(a, t0);
  QStringList list{U("alt")};
  // The list is cleared first, so "alt" is gone. Only files are listed, so the folder d.txt is
  // left out, and the mask matches case-insensitively.
  ListFiles(path("list"), U("*.txt"), list, false);
  EXPECT_EQ(list, QStringList({U("a.txt"), U("B.TXT")}));
  // With true, entries are full paths. A trailing slash on the folder makes no difference.
  ListFiles(path("list/"), U("*.*"), list, true);
  EXPECT_EQ(list, QStringList({path("list/a.txt"), path("list/B.TXT"), path("list/c.dat")}));

  ListFilesWithInfo(path("list"), U("a*"), list, false);
  ASSERT_EQ(list.size(), 1);
  // Each entry is the name, the modification time and the size in bytes, joined by " — ".
  EXPECT_EQ(list.at(0), U("a.txt — 10.05.2023 09:00:00 — 3"));
  ListFilesWithInfo(path("list"), U("a*"), list, true);
  // With true, the first column of the entry holds the full path.
  EXPECT_EQ(GetTokenNr(1, SpaltenTrenner, list.value(0)), path("list/a.txt"));

  // A missing folder gives an empty list, and any old entries are dropped.
  ListFiles(path("nix"), U("*.*"), list, false);
  EXPECT_TRUE(list.isEmpty());
  list = QStringList({U("alt")});
  ListFilesWithInfo(path("nix"), U("*.*"), list, false);
  EXPECT_TRUE(list.isEmpty());
}

TEST_F(BaseUtils2Files, SearchFilesInSubfolders) {
  write("root/x.txt", "");
  write("root/sub1/y.txt", "");
  write("root/sub1/deep/z.txt", "");
  write("root/sub2/w.txt", "");
  write("root/sub2/v.dat", "");
  const QString root = path("root");
  QStringList list{U("alt")};

  SearchFiles(root, U("*.txt"), list, false, false, true, true);
  EXPECT_EQ(list, QStringList({root + U("/x.txt"), root + U("/sub1/y.txt"), root + U("/sub1/deep/z.txt"),
                               root + U("/sub2/w.txt")}));
  SearchFiles(root, U("*.txt"), list, true, false, true, false);
  EXPECT_EQ(list, QStringList({U("x.txt")}));
  // Stop at first also inside the subfolders; without clearing it appends.
  SearchFiles(root, U("?.TXT"), list, true, true, false, true);
  // With stop at first, the search ends after x.txt even though subfolders are searched. Without
  // clearing, the hit is added after the existing entry.
  EXPECT_EQ(list, QStringList({U("x.txt"), U("x.txt")}));
  SearchFiles(root, U("z*"), list, false, true, true, true);
  // Stop at first still goes down through the subfolders until the first match, found in
  // sub1/deep.
  EXPECT_EQ(list, QStringList({root + U("/sub1/deep/z.txt")}));
  SearchFiles(root, U("*.txt"), list, true, true, true, true);
  EXPECT_EQ(list, QStringList({U("x.txt")}));
  // An empty root folder finds nothing and, without clearing, leaves the list as it was.
  SearchFiles(QString(), U("*"), list, true, false, false, true);
  EXPECT_EQ(list, QStringList({U("x.txt")}));
}

// --- file facts ----------------------------------------------------------

TEST_F(BaseUtils2Files, FileFacts) {
  const QString f = write("f.bin", "12345");
  setTime(f, t0);
  EXPECT_EQ(GetFileSize(f), 5);
  // A missing file reports size -1, an invalid time and an empty time string, so it can be told
  // apart from an empty file.
  EXPECT_EQ(GetFileSize(path("missing")), -1);
  EXPECT_EQ(GetFileDateTime(f), t0);
  EXPECT_FALSE(GetFileDateTime(path("missing")).isValid());
  EXPECT_EQ(GetFileDateTimeStr(f), U("10.05.2023 09:00:00"));
  EXPECT_EQ(GetFileDateTimeStr(path("missing")), QString());
  EXPECT_TRUE(DelFile(f));
  // Deleting a second time fails because the file is already gone.
  EXPECT_FALSE(DelFile(f));

  EXPECT_TRUE(IsValidFilePath(path("neu.txt")));
  // A path is valid only when its folder exists and it names a file. A trailing slash, "..", or an
  // empty string is refused.
  EXPECT_FALSE(IsValidFilePath(path("nix/neu.txt")));
  EXPECT_FALSE(IsValidFilePath(path("dir/")));
  EXPECT_FALSE(IsValidFilePath(path("..")));
  EXPECT_FALSE(IsValidFilePath(QString()));
}

TEST_F(BaseUtils2Files, VersionOnlyForTheRunningProgram) {
  // "?" comes back for a missing file and for any other file that is not the running program.
  EXPECT_EQ(GetFileVersion(path("missing.exe")), U("?"));
  EXPECT_EQ(GetFileVersion(write("plain.dll", "MZ")), U("?"));
  const QString expected = QCoreApplication::applicationVersion().isEmpty()
                               ? U("1.0.0.0")
                               : GetFileVersion(QCoreApplication::applicationFilePath());
  EXPECT_EQ(GetProgramVersion(), expected);
  EXPECT_EQ(GetProgramVersion().count(QLatin1Char('.')), 3);
}

TEST_F(BaseUtils2Files, TempFolderAndFiles) {
  const QString dir = GetTempDir();
  EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(dir).isDir());
  // Each call creates a new empty file inside the temporary folder and returns a different name.
  // The test deletes both files afterwards.
  const QString a = GetTempFileName();
  const QString b = GetTempFileName();
  ASSERT_FALSE(a.isEmpty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.startsWith(dir));
  EXPECT_EQ(GetFileSize(a), 0);
  EXPECT_EQ(GetFileSize(b), 0);
  QFile::remove(a);
  QFile::remove(b);
}

}  // namespace
