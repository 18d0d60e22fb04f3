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

void WriteBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  f.write(bytes);
}

// What another account of the group puts at a fixed export name.
enum class Planted { Link, DanglingLink, HardLink };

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

class NoFollowWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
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
  const char* what;
  std::function<bool(const QString& file, const QString& source)> write;
  bool appends = false;
};

const QList<Writer>& Writers() {
  static const QList<Writer> writers = {
      {"mail-merge text file (OpenTextFile)",
       [](const QString& file, const QString&) {
         QFile f;
         if (!OpenTextFile(file, f, 2)) return false;
         return f.write("Serienbrief\n") > 0;
       }},
      {"joined text file (AppendFilesToFile)",
       [](const QString& file, const QString& source) {
         AppendFilesToFile(file, source, QString(), "Zeile");
         return LStat(file).regular;
       },
       true},
      {"whole text file (WriteTextFileWhole)",
       [](const QString& file, const QString&) {
         QString error;
         return WriteTextFileWhole(file, "Kurse\n", error);
       }},
      {"grid CSV export (WriteWholeFile)",
       [](const QString& file, const QString&) {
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
         return CopyFileWhole(source, file, TFileAccess::Private, error);
       }},
      {"whole file (WriteFileWhole)",
       [](const QString& file, const QString&) {
         return WriteFileWhole(file, "Vorlage\n", FileAccessPermissions(TFileAccess::Shared));
       }},
      {"whole file written as it is made (OpenWholeFile)",
       [](const QString& file, const QString&) {
         QSaveFile out(file);
         return OpenWholeFile(out, FileAccessPermissions(TFileAccess::Shared), nullptr, QIODevice::Text) &&
                out.write("Protokoll\n") > 0 && out.commit();
       }},
      {"settings file (KibIniFile::UpdateFile)",
       [](const QString& file, const QString&) {
         kib::KibIniFile ini(file, QString());
         ini.WriteString(u"Pfade"_s, u"Temp"_s, u"x"_s);
         return ini.UpdateFile();
       }},
      {"change protocol (CreateProtokollDatei, AddProtokollZeile)",
       [](const QString& file, const QString&) {
         kibtest::KibDatScope scope;
         KibDat.ProtPath = QFileInfo(file).absolutePath();
         KibDat.ProtDatei = QFileInfo(file).fileName();
         return CreateProtokollDatei() && AddProtokollZeile(u"<tr><td>Kurs</td></tr>"_s);
       },
       true},
  };
  return writers;
}

TEST_F(NoFollowWrite, ALinkPlantedAtTheNameIsNeverWrittenThrough) {
  const QByteArray victimBytes = "GEHEIM - darf sich nicht ändern\n";
  int n = 0;
  for (const Writer& w : Writers()) {
    for (Planted planted : {Planted::Link, Planted::DanglingLink, Planted::HardLink}) {
      SCOPED_TRACE(std::string(w.what) + ", " + Name(planted));
      const QString victim = elsewhere + "opfer" + QString::number(++n);
      const QString file = folder + "Kursübersicht" + QString::number(n) + ".xlsx";
      if (planted != Planted::DanglingLink) {
        WriteBytes(victim, victimBytes);
        ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0640), 0);
      }
      ASSERT_TRUE(kibtest::PlantLink(victim, file, planted == Planted::HardLink));

      kibtest::DialogScript noDialog;
      const bool written = w.write(file, source);

      if (planted == Planted::DanglingLink) {
        EXPECT_FALSE(LStat(victim).exists) << "a file was made where the link pointed";
      } else {
        EXPECT_EQ(FileBytes(victim), victimBytes);
        EXPECT_EQ(FileMode(victim), 0640);
      }
      // The name holds the writer's own file now (a rewrite), or nothing
      // was written (an append refuses a second name of another file).
      const Stat at = LStat(file);
      if (written && !(w.appends && planted == Planted::HardLink)) {
        EXPECT_TRUE(at.regular && !at.link);
        EXPECT_NE(FileBytes(file), victimBytes);
      }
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
    QFile f(file);
    ASSERT_TRUE(OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append, TFileAccess::Private));
    f.write("eins\n");
  }
  EXPECT_EQ(FileMode(file), 0600);
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
  {
    QFile f(file);
    ASSERT_TRUE(OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append, TFileAccess::Private));
    f.write("zwei\n");
  }
  EXPECT_EQ(FileBytes(file), "eins\nzwei\n");
  EXPECT_EQ(FileMode(file), 0640);
  {
    QFile f(file);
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
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const QString& name : {dir, pipe}) {
    QFile f(name);
    EXPECT_FALSE(OpenNoFollow(f, QIODevice::WriteOnly, TFileAccess::Private)) << name.toStdString();
    EXPECT_FALSE(f.isOpen());
  }
  EXPECT_TRUE(LStat(dir).dir);
}

// --- the private temporary folder -------------------------------------------

TEST(AccountFolder, NameIsTheAccountsAsASafeFileName) {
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
    int modeBefore;  // -1: missing
  } cases[] = {{"missing", -1}, {"open to the group", 02770}, {"open to all", 0777}, {"already right", 0700}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(own).removeRecursively();
    if (c.modeBefore >= 0) {
      ASSERT_TRUE(QDir().mkpath(own));
      ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), static_cast<mode_t>(c.modeBefore)), 0);
    }
    QString refusal;
    EXPECT_TRUE(PreparePrivateFolder(own, &refusal));
    EXPECT_EQ(refusal, QString());
    const Stat s = LStat(own);
    EXPECT_TRUE(s.dir && !s.link);
    EXPECT_EQ(s.owner, ::geteuid());
    EXPECT_EQ(FileMode(own), 0700);
  }
}

TEST_F(PrivateFolder, LinkFileOrForeignFolderIsRefusedAndLeftAlone) {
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
    QFile::remove(QDir::cleanPath(own));
    QDir(own).removeRecursively();
    if (!c.plant()) {
      ASSERT_NE(::geteuid(), 0u) << "could not plant";
      continue;
    }
    QString refusal;
    EXPECT_FALSE(PreparePrivateFolder(own, &refusal));
    EXPECT_TRUE(refusal.startsWith("Der Ordner für temporäre Dateien '" + QDir::cleanPath(own) + "' " + c.reason))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.endsWith("wird das Programm beendet.")) << refusal.toStdString();
    // Nothing is changed through the refused name.
    EXPECT_EQ(FileMode(target), 0755);
    if (QString(c.what) == "another account's folder") {
      EXPECT_EQ(FileMode(own), 0777);
    }
  }
}

}  // namespace
