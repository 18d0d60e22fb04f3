// The planning database of the data module: opening with its checks,
// encryption, rebuild on the template, IDs, transactions and queries.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/SqlCipher.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"

using kib::SqlDb;

namespace {

// The planning password set in SetUp; it holds a single quote, a double quote and a non-ASCII
// letter, so every test that opens or writes a keyed file also runs with a key that needs quoting
// and UTF-8 handling.
const QString kKey = QString::fromUtf8("Plan'ungs\"Schlüssel");
// A second key that must not open files written under kKey; it is used for the foreign-key cases
// and as the target of key changes.
const QString kOtherKey = "ganz-anderer-Schluessel";
// The school number that MakePlan writes as the owner and that SetUp puts into ZenrolDaten; tests
// that write 654321 instead expect the message about different school numbers.
constexpr int kSchule = 123456;

// Returns the whole file, or an empty array when it cannot be opened, so a before/after comparison
// also works for a missing path.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Checks for the 16-byte header that every unencrypted SQLite file starts with, including its
// final zero byte, which the explicit length keeps; false means the file is encrypted or is no
// database at all.
bool IsPlain(const QString& file) { return ReadAll(file).startsWith(QByteArray("SQLite format 3\0", 16)); }

// Work done by another process (a second program, or a writer that is then
// killed): the child runs `work`, reports back and waits until it is
// killed, holding whatever `work` left open.
class OtherProcess {
 public:
  explicit OtherProcess(const std::function<void()>& work) {
    int fds[2];
    // If no pipe can be made, no child is started and ready() stays false, so the test's ASSERT on
    // ready() stops it.
    if (::pipe(fds) != 0) return;
    // The child is a copy of the test process, so `work` sees the same paths, keys and captured
    // variables.
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(fds[0]);
      // Any exception from work ends the child with code 3 before it writes to the pipe, so the
      // parent's read sees end-of-file and ready() is false.
      try {
        work();
      } catch (...) {
        ::_exit(3);
      }
      // The single byte tells the parent that work has finished; code 4 marks a failed write.
      const char c = 'x';
      if (::write(fds[1], &c, 1) != 1) ::_exit(4);
      // The child sleeps until it is killed, so the files, locks and open transactions left by
      // work stay held; _exit avoids running the test framework's exit code in the child.
      for (;;) ::pause();
    }
    ::close(fds[1]);
    // The parent closed its own write end just above; otherwise a child that died without writing
    // would leave this read blocked instead of returning end-of-file.
    char c = 0;
    // Ready only if fork succeeded and the byte arrived, that is, work ran to its end.
    m_ready = m_pid > 0 && ::read(fds[0], &c, 1) == 1;
    ::close(fds[0]);
  }
  // Destruction kills the child, so a test that stops early still releases the other process's
  // locks.
  ~OtherProcess() { Kill(); }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;
  bool ready() const { return m_ready; }
  // SIGKILL gives the child no chance to commit or roll back, which is what leaves locks and hot
  // journals as they were; waitpid waits until the child is gone before the test goes on.
  void Kill() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Resetting the pid makes a second Kill, including the destructor's, do nothing.
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  bool m_ready = false;
};

// Every row of every table, in a fixed order.
QString Dump(SqlDb& db) {
  QStringList out;
  for (const QString& t : db.tableNames()) {
    out << "#" + t;
    // Each table name is quoted before it goes into the statement; ordering by rowid makes two
    // dumps of the same data compare equal as strings.
    const kib::SqlRows rows = db.query("SELECT * FROM " + SqlDb::quoteIdentifier(t) + " ORDER BY rowid");
    for (const QVariantList& r : rows.rows) {
      QStringList cells;
      // An invalid variant (SQL NULL) is written as NULL so it differs from an empty string.
      for (const QVariant& v : r) cells << (v.isValid() ? v.toString() : "NULL");
      out << cells.join('|');
    }
  }
  // Each table is introduced by a '#' line, each row is one line of cells joined by '|'.
  return out.join('\n');
}

// Makes `file` (or folder) read-only for the test's lifetime; the marks
// hold for root too.
class ReadOnlyMark {
 public:
  // The previous permissions are remembered so the destructor can put them back and the temporary
  // folder can be removed afterwards.
  explicit ReadOnlyMark(const QString& path) : m_path(path), m_before(QFile::permissions(path)) {
    // Owner and group keep only read and execute, others get nothing; every write bit is gone.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  }
  ~ReadOnlyMark() { QFile::setPermissions(m_path, m_before); }
  ReadOnlyMark(const ReadOnlyMark&) = delete;
  ReadOnlyMark& operator=(const ReadOnlyMark&) = delete;

 private:
  QString m_path;
  QFile::Permissions m_before;
};

// Each test gets a fresh temporary folder with DB, Vorlagen and Prot subfolders; the global KibDat
// settings are pointed there in SetUp and restored in TearDown.
class DMKibDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // If the temporary folder could not be made, the test stops before any global setting is
    // changed.
    ASSERT_TRUE(dir.isValid());
    // Every KibDat field the tests change is saved first, because KibDat is global and would
    // otherwise carry one test's settings into the next.
    saved.DBPath = KibDat.DBPath;
    saved.VorlagenPath = KibDat.VorlagenPath;
    saved.ProtPath = KibDat.ProtPath;
    saved.ProtDatei = KibDat.ProtDatei;
    saved.DBPassword = KibDat.DBPassword;
    saved.Protokollieren = KibDat.Protokollieren;
    saved.SchulDaten = KibDat.SchulDaten;
    saved.ZenrolDaten = KibDat.ZenrolDaten;
    for (const char* sub : {"DB", "Vorlagen", "Prot"}) QDir(dir.path()).mkpath(sub);
    // The paths end in '/' because file names are joined to them by plain concatenation, e.g.
    // KibDat.DBPath + name in MakePlan.
    KibDat.DBPath = dir.filePath("DB") + '/';
    KibDat.VorlagenPath = dir.filePath("Vorlagen") + '/';
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = "Prot.html";
    // Logging is on so tests can read the protocol file, e.g. for the "Feld anlegen" line.
    KibDat.Protokollieren = true;
    // With kKey as the planning password, files made with kKey count as own files and plain files
    // are encrypted under it when opened.
    KibDat.DBPassword = kKey;
    KibDat.SchulDaten = tZenroldaten{};
    // -1 in SchulDaten means no school has been loaded; tests check whether opening fills it.
    KibDat.SchulDaten.SchulNrEigner = -1;
    KibDat.ZenrolDaten = tZenroldaten{};
    // kSchule in ZenrolDaten is the number a planning file's owner is compared with; files owned
    // by 654321 lead to the mismatch messages.
    KibDat.ZenrolDaten.SchulNrEigner = kSchule;
    // The template file is written fresh for each test; rebuild tests compare against it and one
    // test deletes it.
    CreateKibDBVorlage(KibDat.VorlagenPath + "Kibano_DB.Vorlage");
  }

  void TearDown() override {
    // Closed first so that no file inside the temporary folder is still open when the folder is
    // removed with the fixture.
    dm.CloseDBKib();
    KibDat.DBPath = saved.DBPath;
    KibDat.VorlagenPath = saved.VorlagenPath;
    KibDat.ProtPath = saved.ProtPath;
    KibDat.ProtDatei = saved.ProtDatei;
    KibDat.DBPassword = saved.DBPassword;
    KibDat.Protokollieren = saved.Protokollieren;
    KibDat.SchulDaten = saved.SchulDaten;
    KibDat.ZenrolDaten = saved.ZenrolDaten;
  }

  // A planning file with the current structure, one school record (unless
  // owner is 0) and a few rows. `extra` runs last (e.g. to age the file).
  QString MakePlan(const QString& name, const QString& key, int owner = kSchule, const QString& extra = {}) {
    const QString file = KibDat.DBPath + name;
    SqlDb db;
    // An empty key gives a plain file, as the IsPlain checks in the tests show.
    db.open(file, key, SqlDb::OpenMode::ReadWriteCreate);
    db.exec(KibDBSchemaSql());
    // An owner of 0 leaves the school table empty; FileWithoutSchoolRecordGetsNoRow relies on
    // that.
    if (owner != 0)
      db.execute(
          "INSERT INTO EigeneSchule (SchulNrEigner, SchulNr, Bezeichnung1, Schuljahr, SchuljahrAbschnitt) "
          "VALUES (?1, '123456', ?2, 2019, 2)",
          {owner, QString::fromUtf8("Gesamtschule Lindental")});
    // Course IDs 7 and 41 make the next ID 42; only course 41 has more than 3 weekly hours, and
    // the two differ in Sichtbar.
    db.execute(
        "INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz, WochenStd, Sichtbar) VALUES "
        "(7, 'IF1', 'WP', 'IF', 3, '+'), (41, 'F2', 'WP', 'F', 4, '-')");
    // The four surnames are an umlaut form, its transliteration, a name starting with a non-ASCII
    // capital and one with a literal underscore, which the pupil search cases rely on.
    db.execute(
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname) VALUES "
        "(1, '7a', ?1, 'Lena'), (2, '7a', 'Mueller', 'Tim'), (3, '7b', ?2, 'Ida'), (4, '7b', 'M_x', 'Ole')",
        {QString::fromUtf8("Müller"), QString::fromUtf8("Özdemir")});
    // Two course choices, pupil 1 in 7a and pupil 3 in 7b; the count of 2 is checked after
    // opening, recovery, rebuild and sweep.
    db.execute("INSERT INTO KursWahlen (Schueler_ID, Klasse, W1, ZW) VALUES (1, '7a', 7, 41), (3, '7b', 41, NULL)");
    // `extra` runs after the rows, so it can rebuild or alter tables that already hold data.
    if (!extra.isEmpty()) db.exec(extra);
    return file;
  }

  // Read-only, so checking a value does not change the file that is compared byte for byte
  // elsewhere.
  QVariant Scalar(const QString& file, const QString& key, const QString& sql) {
    SqlDb db;
    db.open(file, key, SqlDb::OpenMode::ReadOnly);
    return db.scalar(sql);
  }

  // Empty when no protocol file has been written yet.
  QString Protokoll() { return QString::fromUtf8(ReadAll(KibDat.ProtPath + KibDat.ProtDatei)); }

  struct {
    QString DBPath, VorlagenPath, ProtPath, ProtDatei, DBPassword;
    bool Protokollieren = true;
    tZenroldaten SchulDaten, ZenrolDaten;
  } saved;
  QTemporaryDir dir;
  TDMKib dm;
};

}  // namespace

// --- encryption state ---------------------------------------------------------

TEST_F(DMKibDBTest, CryptStateOfEveryKindOfFile) {
  // One file for each state: plain, under the planning key and under a foreign key.
  const QString plain = MakePlan("plain.DB3", {});
  const QString right = MakePlan("right.DB3", kKey);
  const QString other = MakePlan("other.DB3", kOtherKey);
  const QString garbage = dir.filePath("garbage.DB3");
  {
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of one repeated value: no plain header, and no key reads it.
    f.write(QByteArray(4096, '\x5a'));
  }
  struct Case {
    QString file;
    int state;
    QString message;  // instruction or text of the one message, empty: none
  };
  // Expected states: 0 plain, 1 readable with the given key, -1 for a foreign key or no database,
  // -3 for a missing file with a message naming it, and -2 for the DB folder itself.
  const Case cases[] = {
      {plain, 0, {}},
      {right, 1, {}},
      {other, -1, {}},
      {garbage, -1, {}},
      {dir.filePath("fehlt.DB3"), -3, "Datei '" + dir.filePath("fehlt.DB3") + "' NICHT gefunden!"},
      {KibDat.DBPath, -2, QString::fromUtf8("Die Verschlüsselung der Kibano-Datenbank konnte nicht bestimmt werden")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Asking for the state must never write, whatever the outcome; the bytes are compared after
    // the call.
    const QByteArray before = ReadAll(c.file);
    // An answer is supplied only when a message is expected, and the number of shown dialogs is
    // asserted right after the call.
    kibtest::DialogScript script(c.message.isEmpty() ? QList<int>{} : QList<int>{mrOk});
    EXPECT_EQ(dm.KibDBGetCryptState(c.file, kKey), c.state);
    EXPECT_EQ(ReadAll(c.file), before);
    ASSERT_EQ(script.shown().size(), c.message.isEmpty() ? 0 : 1);
    if (!c.message.isEmpty()) {
      const kib::TaskDialogSpec& d = script.shown().first();
      // The expected text may appear as instruction or as content, so either is accepted.
      EXPECT_TRUE(d.instruction == c.message || d.content == c.message) << d.instruction.toStdString();
    }
  }
}

TEST_F(DMKibDBTest, SetCryptStateModes) {
  const QString file = MakePlan("k.DB3", {});
  // Every refusal message for this file starts with the database path in this form.
  const QString prefix = "Datenbank '" + file + "'";
  {  // a plain file cannot lose a password
    kibtest::DialogScript script({mrOk});
    // Mode 2 removes a password and is refused for a plain file.
    EXPECT_FALSE(dm.KibDBSetCryptState(file, 2, {}, kKey));
    EXPECT_EQ(script.shown().first().content + script.shown().first().instruction,
              prefix + QString::fromUtf8(" ist NICHT verschlüsselt!"));
  }
  // Mode 1 encrypts the plain file with the fourth argument as the new password.
  EXPECT_TRUE(dm.KibDBSetCryptState(file, 1, {}, kKey));
  EXPECT_FALSE(IsPlain(file));
  EXPECT_EQ(kib::cryptState(file, kKey), kib::SqlCipherState::Aes256);
  {  // encrypting twice is refused and changes nothing
    const QByteArray before = ReadAll(file);
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.KibDBSetCryptState(file, 1, {}, kKey));
    EXPECT_EQ(script.shown().first().content + script.shown().first().instruction,
              prefix + QString::fromUtf8(" ist KEINE unverschlüsselte Datenbank!"));
    EXPECT_EQ(ReadAll(file), before);
  }
  // Mode 3 changes the key from the fourth argument (kKey) to the third (kOtherKey).
  EXPECT_TRUE(dm.KibDBSetCryptState(file, 3, kOtherKey, kKey));
  EXPECT_EQ(kib::cryptState(file, kOtherKey), kib::SqlCipherState::Aes256);
  {  // the old password no longer opens it
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.KibDBSetCryptState(file, 2, {}, kKey));
    EXPECT_EQ(script.shown().first().content + script.shown().first().instruction,
              prefix + QString::fromUtf8(" kann NICHT geöffnet werden!"));
  }
  // Removing the password with the current key gives a plain file again whose data are intact: two
  // courses.
  EXPECT_TRUE(dm.KibDBSetCryptState(file, 2, {}, kOtherKey));
  EXPECT_TRUE(IsPlain(file));
  EXPECT_EQ(Scalar(file, {}, "SELECT count(*) FROM Kurse").toInt(), 2);
  // Mode 4 is none of the modes above and is refused.
  EXPECT_FALSE(dm.KibDBSetCryptState(file, 4, {}, kKey));
}

// --- opening ------------------------------------------------------------------

TEST_F(DMKibDBTest, PlainFileIsEncryptedAndGetsYearAndPeriodFromItsName) {
  // The name carries year 2020 and period 1, while the school row written by MakePlan says 2019/2.
  const QString file = MakePlan("Kibano_2020_1.DB3", {});
  ASSERT_TRUE(IsPlain(file));
  ASSERT_TRUE(dm.OpenDBKib(file));
  EXPECT_TRUE(dm.conKib.isOpen());
  // The table list read on opening equals the schema's list.
  EXPECT_EQ(dm.slKibanoTabellen, KibDBSchemaTabellen());
  // The lookup finds the schema's spelling regardless of case and returns an unknown name
  // unchanged.
  EXPECT_EQ(dm.GetKibTN("kurswahlen"), "KursWahlen");
  EXPECT_EQ(dm.GetKibTN("Unbekannt"), "Unbekannt");
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, 2020);
  EXPECT_EQ(KibDat.SchulDaten.Abschnitt, 1);
  EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, kSchule);
  EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, QString::fromUtf8("Gesamtschule Lindental"));
  // Kibano marks the file it keeps open as in use.
  EXPECT_TRUE(IsFileLocked(file, {}, false));
  dm.CloseDBKib();
  // Closing releases the in-use mark.
  EXPECT_FALSE(IsFileLocked(file, {}, false));

  // The plain file was encrypted under the planning password while it was open.
  EXPECT_FALSE(IsPlain(file));
  EXPECT_EQ(kib::cryptState(file, kKey), kib::SqlCipherState::Aes256);
  // Year and period from the name were written into the file, replacing 2019/2.
  EXPECT_EQ(Scalar(file, kKey, "SELECT Schuljahr || '/' || SchuljahrAbschnitt FROM EigeneSchule").toString(), "2020/1");
  EXPECT_EQ(Scalar(file, kKey, "SELECT count(*) FROM KursWahlen").toInt(), 2);
}

TEST_F(DMKibDBTest, FileLeftWithAHotJournalByAKilledWriterOpensWithoutTheHalfChange) {
  // Runs once keyed and once plain; the plain round ends encrypted like any plain file that is
  // opened.
  for (const QString& key : {kKey, QString()}) {
    SCOPED_TRACE(key.isEmpty() ? "plain" : "keyed");
    const QString file = MakePlan("Kibano_2020_1.DB3", key);
    // A dump of the committed data, taken before the writer starts, to compare with after
    // recovery.
    const QString committed = [&] {
      SqlDb db;
      db.open(file, key);
      return Dump(db);
    }();
    const QByteArray before = ReadAll(file);
    {
      // The writer spills its changes into the file before its commit and
      // is killed in the middle of the transaction.
      OtherProcess writer([&] {
        static SqlDb db;  // open in the middle of its transaction when killed
        db.open(file, key);
        // A cache of two pages makes SQLite write changed pages into the database file before the
        // commit, with the original pages kept in the rollback journal; synchronous OFF skips the
        // syncs.
        db.exec("PRAGMA cache_size = 2; PRAGMA synchronous = OFF");
        db.begin();
        // Every surname changes, so any trace of the half change in the result would show.
        db.execute("UPDATE Schueler SET Nachname = 'halb geschrieben'");
        // Forty rows of 2000 characters each, about 80000 characters, overflow the two-page cache
        // many times.
        for (int i = 0; i < 40; ++i)
          db.execute("INSERT INTO KursWahlen (Klasse, Hinweise) VALUES ('9z', ?1)", {QString(2000, QChar('x'))});
      });
      ASSERT_TRUE(writer.ready());
      writer.Kill();
    }
    // A non-empty journal next to a changed file is the hot-journal state that the next open has
    // to roll back.
    ASSERT_GT(QFileInfo(file + "-journal").size(), 0);
    ASSERT_NE(ReadAll(file), before);  // the half change reached the file

    // No answers are supplied: recovery must show no dialog.
    kibtest::DialogScript script(QList<int>{});
    ASSERT_TRUE(dm.OpenDBKib(file));
    EXPECT_TRUE(script.shown().isEmpty());
    // Two rows as before the writer started: its forty inserts were rolled back.
    EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM KursWahlen").toInt(), 2);
    EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM Schueler WHERE Nachname = 'halb geschrieben'").toInt(), 0);
    EXPECT_EQ(dm.conKib.quickCheck(), "ok");
    dm.CloseDBKib();
    // No journal is left after closing, so the rollback was completed.
    EXPECT_FALSE(QFileInfo::exists(file + "-journal"));
    // Even the plain round ends encrypted under kKey.
    EXPECT_EQ(kib::cryptState(file, kKey), kib::SqlCipherState::Aes256);
    SqlDb db;
    db.open(file, kKey);
    // Only the opening's own writes: year and period from the name.
    db.exec("UPDATE EigeneSchule SET Schuljahr = 2019, SchuljahrAbschnitt = 2");
    // With 2019/2 from MakePlan put back, every other cell must match the snapshot.
    EXPECT_EQ(Dump(db), committed);
    db.close();
    // Removed so the next round can make a file with the same name.
    QFile::remove(file);
  }
}

TEST_F(DMKibDBTest, PlainFileInUseByAnotherProgramIsRefusedUnchanged) {
  const QString file = MakePlan("Kibano_2020_1.DB3", {});
  const QByteArray before = ReadAll(file);
  // The other program is in the middle of a read; its next write would go
  // into a file swapped away underneath it.
  OtherProcess other([&] {
    static SqlDb db;  // stays open until the process is killed
    db.open(file);
    // The read inside an open transaction takes a shared lock that stays held until the kill.
    db.exec("BEGIN");
    db.scalar("SELECT count(*) FROM Kurse");
  });
  ASSERT_TRUE(other.ready());
  // A short busy timeout makes the refused open fail quickly instead of waiting.
  dm.BusyTimeoutMs = 100;
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.OpenDBKib(file));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().content, "Die Datei '" + file + "' wird bereits verwendet!");
  // A refused open leaves no connection open.
  EXPECT_FALSE(dm.conKib.isOpen());
  EXPECT_EQ(ReadAll(file), before);
  // No temporary copy or journal is left in the folder, only the original file.
  EXPECT_EQ(QDir(KibDat.DBPath).entryList(QDir::Files | QDir::Hidden), QStringList{"Kibano_2020_1.DB3"});
  // Once the other program is gone, the file opens and is encrypted.
  other.Kill();
  // With the other process gone, the same file opens and is encrypted.
  EXPECT_TRUE(dm.OpenDBKib(file));
  EXPECT_FALSE(IsPlain(file));
}

TEST_F(DMKibDBTest, LockedOwnFileGetsTheOneMessageThatNamesTheCause) {
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey);
  const QByteArray before = ReadAll(file);
  OtherProcess other([&] {
    static SqlDb db;
    db.open(file, kKey);
    // An exclusive transaction holds the lock that keeps every other connection from reading the
    // file.
    db.exec("BEGIN EXCLUSIVE");
  });
  ASSERT_TRUE(other.ready());
  dm.BusyTimeoutMs = 100;
  kibtest::DialogScript script({mrOk, mrOk});
  EXPECT_FALSE(dm.OpenDBKib(file));
  ASSERT_EQ(script.shown().size(), 1);  // not also "ist KEINE Datenbank ..."
  const kib::TaskDialogSpec& d = script.shown().first();
  EXPECT_EQ(d.instruction, QString::fromUtf8("Die Verschlüsselung der Kibano-Datenbank konnte nicht bestimmt werden"));
  // The content carries the database's own error text, which contains "locked".
  EXPECT_TRUE(d.content.contains("locked")) << d.content.toStdString();
  other.Kill();
  // Compared after the kill, so the other process's lock is gone when the file is read.
  EXPECT_EQ(ReadAll(file), before);
}

TEST_F(DMKibDBTest, WriteProtectedFileOrFolderIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    QString key;
    bool folder;  // the folder is protected, else the file
  } cases[] = {{"plain file", {}, false},
               {"keyed file", kKey, false},
               {"plain file, folder", {}, true},
               {"keyed file, folder", kKey, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh file.
    QFile::remove(KibDat.DBPath + "Kibano_2020_1.DB3");
    const QString file = MakePlan("Kibano_2020_1.DB3", c.key);
    const QByteArray before = ReadAll(file);
    // The mark lasts to the end of the iteration, so both refusals below run while it holds.
    ReadOnlyMark mark(c.folder ? dir.filePath("DB") : file);
    {
      kibtest::DialogScript script({mrOk});
      EXPECT_FALSE(dm.OpenDBKib(file));
      ASSERT_EQ(script.shown().size(), 1);
      const kib::TaskDialogSpec& d = script.shown().first();
      EXPECT_TRUE((d.instruction + d.content).contains(QString::fromUtf8("ist schreibgeschützt!")))
          << (d.instruction + d.content).toStdString();
    }
    {
      // No key change either: it would put a new file in its place.
      kibtest::DialogScript script({mrOk});
      // Mode 1 would encrypt the plain file and mode 3 re-key the keyed one, both to kOtherKey;
      // each is refused with the same message.
      EXPECT_FALSE(dm.KibDBSetCryptState(file, c.key.isEmpty() ? 1 : 3, kOtherKey, c.key.isEmpty() ? kKey : c.key));
      ASSERT_EQ(script.shown().size(), 1);
      const kib::TaskDialogSpec& d = script.shown().first();
      EXPECT_TRUE((d.instruction + d.content).contains(QString::fromUtf8("ist schreibgeschützt!")))
          << (d.instruction + d.content).toStdString();
    }
    EXPECT_FALSE(dm.conKib.isOpen());
    // Neither refusal wrote to the file nor left another file in the folder.
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(QDir(KibDat.DBPath).entryList(QDir::Files | QDir::Hidden), QStringList{"Kibano_2020_1.DB3"});
  }
}

TEST_F(DMKibDBTest, FileWithADamagedLatePageIsRefusedUnchanged) {
  for (const QString& key : {kKey, QString()}) {
    SCOPED_TRACE(key.isEmpty() ? "plain" : "keyed");
    QFile::remove(KibDat.DBPath + "Kibano_2020_1.DB3");
    // Ballast gets 2*4*4*4*4 = 512 rows of 300 random bytes, about 150 KB, so the last page lies
    // far from the schema and the school row.
    const QString file = MakePlan("Kibano_2020_1.DB3", key, kSchule,
                                  "CREATE TABLE Ballast (x); INSERT INTO Ballast SELECT randomblob(300) FROM Kurse, "
                                  "Schueler, Schueler, Schueler, Schueler;");
    // The page size is read from the file itself so the seek lands exactly on the start of the
    // last page.
    const int pageSize = Scalar(file, key, "PRAGMA page_size").toInt();
    {
      // The page header of the last page: nothing the opening reads
      // before its check touches it.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      ASSERT_TRUE(f.seek(f.size() - pageSize));
      // 12 bytes in the plain file and 64 in the keyed one are overwritten at the start of the
      // last page.
      f.write(QByteArray(key.isEmpty() ? 12 : 64, '\xee'));
    }
    const QByteArray before = ReadAll(file);
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.OpenDBKib(file));
    ASSERT_EQ(script.shown().size(), 1);
    // The damage is found before anything is written, and the refusal names the file.
    EXPECT_EQ(script.shown().first().instruction,
              "Die Kibano-Datenbank '" + file + QString::fromUtf8("' konnte nicht geöffnet werden"));
    EXPECT_FALSE(dm.conKib.isOpen());
    EXPECT_EQ(ReadAll(file), before);
  }
}

TEST_F(DMKibDBTest, StaleCopiesOfKilledKeyChangesAreRemovedAtTheNextOpen) {
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey);
  // Removed: this file's ".tmp-" copy, its journal and its "_tmp" copy; kept: the ".tmp-notmine"
  // copy and the copy for period 2.
  for (const char* name :
       {"Kibano_2020_1.DB3.tmp-0a1b2c3d", "Kibano_2020_1.DB3.tmp-0a1b2c3d-journal", "Kibano_2020_1.DB3_tmp",
        "Kibano_2020_1.DB3.tmp-notmine", "Kibano_2020_2.DB3.tmp-0a1b2c3d"}) {
    QFile f(KibDat.DBPath + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Planungsdaten");
  }
  ASSERT_TRUE(dm.OpenDBKib(file));
  EXPECT_EQ(QDir(KibDat.DBPath).entryList(QDir::Files | QDir::Hidden),
            QStringList({"Kibano_2020_1.DB3", "Kibano_2020_1.DB3.tmp-notmine", "Kibano_2020_2.DB3.tmp-0a1b2c3d"}));
}

TEST_F(DMKibDBTest, NameWithoutValidPeriodLeavesTheSchoolRecord) {
  // Period 5, the year 1999 and a name without the year/period pattern each leave the 2019/2
  // written by MakePlan.
  for (const char* name : {"Kibano_2020_5.DB3", "Kibano_1999_1.DB3", "Kibano2020.DB3"}) {
    SCOPED_TRACE(name);
    const QString file = MakePlan(name, kKey);
    ASSERT_TRUE(dm.OpenDBKib(file));
    dm.CloseDBKib();
    EXPECT_EQ(Scalar(file, kKey, "SELECT Schuljahr || '/' || SchuljahrAbschnitt FROM EigeneSchule").toString(),
              "2019/2");
  }
}

TEST_F(DMKibDBTest, FileWithoutSchoolRecordGetsNoRow) {
  // Owner 0: MakePlan writes no school row, and opening adds none and loads no owner.
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey, 0);
  ASSERT_TRUE(dm.OpenDBKib(file));
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM EigeneSchule").toInt(), 0);
  EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, -1);
}

TEST_F(DMKibDBTest, ForeignFileIsRefusedAndLeftByteForByte) {
  struct Case {
    const char* name;
    QString key;
    int owner;
    QString instruction;
    QString content;
  };
  // All cases reuse this path; the file is removed at the start of each case.
  const QString fremd = KibDat.DBPath + "Kibano_2020_1.DB3";
  // A foreign key gives the not-a-database message; another owner gives the mismatch message with
  // both numbers, whether the file is plain or encrypted.
  const Case cases[] = {
      {"other key",
       kOtherKey,
       kSchule,
       "'" + fremd + QString::fromUtf8("' ist KEINE Datenbank oder ist unbekannt verschlüsselt!"),
       {}},
      {"other school, plain",
       {},
       654321,
       "Unterschiedliche Schulnummern:",
       " - Kibano-Verwaltung: 654321\n - Zenrol-Datenbank: 123456"},
      {"other school, encrypted", kKey, 654321,
       "Unterschiedliche Schulnummern:", " - Kibano-Verwaltung: 654321\n - Zenrol-Datenbank: 123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(fremd);
    const QString file = MakePlan("Kibano_2020_1.DB3", c.key, c.owner);
    const QByteArray before = ReadAll(file);
    // A marker that must survive the refusal, showing the loaded school data are not replaced by
    // the foreign file's.
    KibDat.SchulDaten.Schulbezeichnung1 = "bisher";
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.OpenDBKib(file));
    ASSERT_EQ(script.shown().size(), 1);
    const kib::TaskDialogSpec& d = script.shown().first();
    // The text is taken from the instruction, or from the content if the instruction is empty.
    EXPECT_EQ(d.instruction.isEmpty() ? d.content : d.instruction, c.instruction);
    if (!c.content.isEmpty()) {
      EXPECT_EQ(d.content, c.content);
    }
    EXPECT_FALSE(dm.conKib.isOpen());
    EXPECT_EQ(ReadAll(file), before);
    // One file only: no temporary copy or journal was left.
    EXPECT_EQ(QDir(KibDat.DBPath).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, "bisher");
  }
}

TEST_F(DMKibDBTest, PlanningDataWithoutOwnerAreAccepted) {
  for (int owner : {-1, 0}) {
    SCOPED_TRACE(owner);
    // owner + 2 gives period 1 for owner -1 and period 2 for owner 0; MakePlan writes no row and
    // `extra` inserts one with just that owner.
    const QString file = MakePlan(QString("Kibano_2020_%1.DB3").arg(owner + 2), {}, 0,
                                  QString("INSERT INTO EigeneSchule (SchulNrEigner) VALUES (%1)").arg(owner));
    EXPECT_TRUE(dm.OpenDBKib(file));
  }
}

TEST_F(DMKibDBTest, MissingFileAndNoDatabase) {
  const QString missing = KibDat.DBPath + "Kibano_2020_1.DB3";
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.OpenDBKib(missing));
    EXPECT_EQ(script.shown().first().content + script.shown().first().instruction,
              "Datenbank '" + missing + "' NICHT gefunden!");
  }
  // No answers are supplied here, and none are needed.
  EXPECT_FALSE(dm.InitDBKib(missing));  // silently
  // A plain SQLite file that is no planning database is not encrypted.
  const QString fremd = KibDat.DBPath + "fremd.DB3";
  {
    SqlDb db;
    db.open(fremd, {}, SqlDb::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE x (a)");
  }
  // The foreign SQLite file keeps its bytes, so it was neither encrypted nor changed.
  const QByteArray before = ReadAll(fremd);
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.OpenDBKib(fremd));
  EXPECT_EQ(script.shown().first().instruction, "Die Kibano-Datenbank '" + fremd + "' konnte nicht geöffnet werden");
  EXPECT_EQ(ReadAll(fremd), before);
}

TEST_F(DMKibDBTest, OlderFileGetsAufZeugnisInEveryRowAndAProtocolLine) {
  // Kurse is rebuilt with only ID, KurzBez and KursArt, so AufZeugnis and the other columns are
  // gone.
  const QString file = MakePlan("Kibano_2020_1.DB3", {}, kSchule,
                                "CREATE TABLE KurseNeu AS SELECT ID, KurzBez, KursArt FROM Kurse; DROP TABLE Kurse; "
                                "ALTER TABLE KurseNeu RENAME TO Kurse;");
  ASSERT_TRUE(dm.OpenDBKib(file));
  // "2/2": both rows remain and each got AufZeugnis 1, so the sum is 2.
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) || '/' || sum(AufZeugnis) FROM Kurse").toString(), "2/2");
  EXPECT_TRUE(Protokoll().contains(
      "Feld anlegen: ALTER TABLE Kurse ADD COLUMN AufZeugnis Boolean;  UPDATE Kurse SET AufZeugnis=1;"))
      << Protokoll().toStdString();
  // A current file is left as it is.
  dm.CloseDBKib();
  EXPECT_FALSE(dm.conKib.isOpen());
  ASSERT_TRUE(dm.OpenDBKib(file));
  // False means the column was already there; the protocol still holds a single "Feld anlegen"
  // line.
  EXPECT_FALSE(dm.AddFeldWennFehlt("Kurse", "AufZeugnis", "Boolean", "True"));
  EXPECT_EQ(Protokoll().count("Feld anlegen"), 1);
}

TEST_F(DMKibDBTest, SchoolRecordMissingItsRequiredValueIsMovedAsideNotDeleted) {
  // An old file whose school record cannot be written because a required
  // value is missing; the trigger gives the database's own error text.
  const QString file =
      MakePlan("Kibano_2020_1.DB3", kKey, kSchule,
               "ALTER TABLE EigeneSchule ADD COLUMN Fremdsprachen TEXT; "
               "CREATE TRIGGER Pflichtfeld BEFORE UPDATE ON EigeneSchule WHEN NEW.Fremdsprachen IS NULL "
               "BEGIN SELECT RAISE(ABORT, 'NOT NULL constraint failed: EigeneSchule.Fremdsprachen'); END;");
  const QByteArray before = ReadAll(file);
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.OpenDBKib(file));
  ASSERT_EQ(script.shown().size(), 1);
  const kib::TaskDialogSpec& d = script.shown().first();
  EXPECT_EQ(d.title, "Kibano");
  EXPECT_EQ(d.instruction, "Fehler in Datenbank");
  // The file was renamed to .bad, and the message also names the template.
  EXPECT_TRUE(d.content.startsWith("Die fehlerhafte Datenbank '" + file + "' wurde umbenannt in '" + file + ".bad'."))
      << d.content.toStdString();
  EXPECT_TRUE(d.content.contains("Vorlagendatei '" + KibDat.VorlagenPath + "Kibano_DB.Vorlage'"));
  EXPECT_FALSE(QFileInfo::exists(file));
  // The original path is gone and the .bad file holds the unchanged bytes.
  EXPECT_EQ(ReadAll(file + ".bad"), before);
  EXPECT_FALSE(dm.conKib.isOpen());
}

// --- rebuild --------------------------------------------------------------------

TEST_F(DMKibDBTest, RebuildMapsColumnsByNameAndCreatesNewTables) {
  // An old file: Kurse with its columns in another order and without Tag,
  // no table UV at all, and plain (never opened by this version).
  const QString file = MakePlan(
      "Kibano_2020_1.DB3", {}, kSchule,
      "CREATE TABLE KurseAlt (Sichtbar TEXT, FachKrz TEXT, ID INTEGER PRIMARY KEY, KurzBez TEXT, KursArt TEXT, "
      "WochenStd INTEGER); INSERT INTO KurseAlt SELECT Sichtbar, FachKrz, ID, KurzBez, KursArt, WochenStd FROM Kurse; "
      "DROP TABLE Kurse; ALTER TABLE KurseAlt RENAME TO Kurse; DROP TABLE UV;");
  // Written by an old version readable for every account.
  ASSERT_TRUE(QFile::setPermissions(
      file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther));
  // The in-memory school name must survive the rebuild unchanged.
  KibDat.SchulDaten.Schulbezeichnung1 = "im Speicher";
  ASSERT_TRUE(dm.AlterDBKibFromVorlage(file, false));
  EXPECT_FALSE(dm.conKib.isOpen());
  EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, "im Speicher");
  // No "_tmp" working copy remains next to the file.
  EXPECT_FALSE(QFileInfo::exists(file + "_tmp"));
  EXPECT_EQ(kib::cryptState(file, kKey), kib::SqlCipherState::Aes256);
  // A file of the shared base folder: the staff group may use it, nobody else.
  EXPECT_EQ(kibtest::FileMode(file), 0660);

  SqlDb db;
  db.open(file, kKey, SqlDb::OpenMode::ReadOnly);
  SqlDb vorlage;
  vorlage.open(KibDat.VorlagenPath + "Kibano_DB.Vorlage", {}, SqlDb::OpenMode::ReadOnly);
  // Every table has the template's columns in the template's order.
  for (const QString& t : KibDBSchemaTabellen())
    EXPECT_EQ(db.columnNames(t), vorlage.columnNames(t)) << t.toStdString();
  // Columns were matched by name despite the new order; Tag, absent from the old file, comes out
  // NULL and shows as '-'.
  EXPECT_EQ(db.scalar("SELECT group_concat(ID || ':' || KurzBez || ':' || FachKrz || ':' || WochenStd || ':' || "
                      "Sichtbar || ':' || ifnull(Tag, '-'), ' ') FROM (SELECT * FROM Kurse ORDER BY ID)")
                .toString(),
            "7:IF1:IF:3:+:- 41:F2:F:4:-:-");
  // UV, absent from the old file, was created empty.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM UV").toInt(), 0);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM KursWahlen").toInt(), 2);
  EXPECT_EQ(db.scalar("SELECT SchulNrEigner FROM EigeneSchule").toInt(), kSchule);
  // Non-ASCII surnames and the underscore survive the copy.
  EXPECT_EQ(db.scalar("SELECT group_concat(Nachname) FROM (SELECT Nachname FROM Schueler ORDER BY ID)").toString(),
            QString::fromUtf8("Müller,Mueller,Özdemir,M_x"));
  EXPECT_EQ(db.integrityCheck(), "ok");
}

TEST_F(DMKibDBTest, FailedRebuildLeavesTheFileByteForByteAndSaysSo) {
  // A column the template does not know would lose its values.
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey, kSchule,
                                "ALTER TABLE Schueler ADD COLUMN Altspalte TEXT; UPDATE Schueler SET Altspalte = 'x';");
  const QByteArray before = ReadAll(file);
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.AlterDBKibFromVorlage(file, true));
  ASSERT_EQ(script.shown().size(), 1);
  const kib::TaskDialogSpec& d = script.shown().first();
  EXPECT_EQ(d.instruction, "Fehler beim Importieren eines Datensatzes");
  // The message names the column whose values would be lost.
  EXPECT_TRUE(d.content.contains("Altspalte"));
  EXPECT_TRUE(d.content.endsWith("Die Datenbank '" + file + QString::fromUtf8("' bleibt unverändert.")));
  EXPECT_EQ(ReadAll(file), before);
  // No working copy remains, and neither connection used for the rebuild stays open.
  EXPECT_EQ(QDir(KibDat.DBPath).entryList(QDir::Files | QDir::Hidden), QStringList{"Kibano_2020_1.DB3"});
  EXPECT_FALSE(dm.conKib.isOpen());
  EXPECT_FALSE(dm.conKib_Temp.isOpen());
}

TEST_F(DMKibDBTest, RebuildRefusesATableTheTemplateLacks) {
  const QString file =
      MakePlan("Kibano_2020_1.DB3", kKey, kSchule,
               "CREATE TABLE Altlasten (ID INTEGER, Text TEXT); INSERT INTO Altlasten VALUES (1, 'x');");
  const QByteArray before = ReadAll(file);
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.AlterDBKibFromVorlage(file, true));
  ASSERT_EQ(script.shown().size(), 1);
  const kib::TaskDialogSpec& d = script.shown().first();
  // The message names the table the template does not have.
  EXPECT_EQ(d.instruction, "Fehler beim Zugriff auf die Tabelle Altlasten");
  EXPECT_TRUE(d.content.contains("'Altlasten'")) << d.content.toStdString();
  EXPECT_TRUE(d.content.endsWith("Die Datenbank '" + file + QString::fromUtf8("' bleibt unverändert.")));
  EXPECT_EQ(ReadAll(file), before);
  EXPECT_EQ(QDir(KibDat.DBPath).entryList(QDir::Files | QDir::Hidden), QStringList{"Kibano_2020_1.DB3"});
  EXPECT_FALSE(dm.conKib.isOpen());
  EXPECT_FALSE(dm.conKib_Temp.isOpen());
}

TEST_F(DMKibDBTest, RebuildRefusesAFileInUseAndNeedsTheTemplate) {
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey);
  const QByteArray before = ReadAll(file);
  {
    // While this lock holds the file, the rebuild is refused.
    TFileUseLock lock(file);
    ASSERT_TRUE(lock.isLocked());
    EXPECT_FALSE(dm.AlterDBKibFromVorlage(file, true));
  }
  QFile::remove(KibDat.VorlagenPath + "Kibano_DB.Vorlage");
  // With the template gone, the rebuild fails; with false as second argument it also reports the
  // missing template in one message.
  EXPECT_FALSE(dm.AlterDBKibFromVorlage(file, true));
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.AlterDBKibFromVorlage(file, false));
  EXPECT_EQ(script.shown().first().content + script.shown().first().instruction,
            "Vorlagendatei '" + KibDat.VorlagenPath + "Kibano_DB.Vorlage' nicht gefunden!");
  EXPECT_EQ(ReadAll(file), before);
}

// --- IDs, transactions, queries ---------------------------------------------------

TEST_F(DMKibDBTest, NewIdIsMaximumPlusOneAndNeverAnErrorCode) {
  ASSERT_TRUE(dm.OpenDBKib(MakePlan("Kibano_2020_1.DB3", kKey)));
  // The largest course ID is 41, so the next is 42.
  EXPECT_EQ(dm.GetKibNewID(dm.conKib, dm.GetKibTN("Kurse"), "ID"), 42);
  // UV is empty, so the first ID is 1; lower-case table and column names work too.
  EXPECT_EQ(dm.GetKibNewID(dm.conKib, "uv", "id"), 1);
  kibtest::DialogScript script({mrOk, mrOk});
  // An unknown table gives nullopt, not a number that could be taken for an ID.
  EXPECT_EQ(dm.GetKibNewID(dm.conKib, "Fehlt", "ID"), std::nullopt);
  // A column argument carrying extra SQL is not run; the result is nullopt and a message is shown.
  EXPECT_EQ(dm.GetKibNewID(dm.conKib, "Kurse", "ID) FROM Kurse; --"), std::nullopt);
  EXPECT_EQ(script.shown().first().instruction, "Fehler bei Datenbankabfrage.");
}

TEST_F(DMKibDBTest, TransactionsNestAndCommitTheirWork) {
  ASSERT_TRUE(dm.OpenDBKib(MakePlan("Kibano_2020_1.DB3", kKey)));
  // The second start nests: depth goes 2, 1, 0 over the two commits, and only the last one commits
  // the work.
  ASSERT_TRUE(dm.TA_Start());
  dm.conKib.execute("DELETE FROM KursWahlen");
  ASSERT_TRUE(dm.TA_Start());
  dm.conKib.execute("INSERT INTO KursWahlen (Klasse) VALUES ('8c')");
  EXPECT_TRUE(dm.TA_Commit());
  EXPECT_EQ(dm.conKib.transactionDepth(), 1);
  EXPECT_TRUE(dm.TA_Commit());
  EXPECT_EQ(dm.conKib.transactionDepth(), 0);
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.TA_Commit());  // nothing open: reported, nothing thrown
  const QString file = dm.conKib.fileName();
  dm.CloseDBKib();
  // The DELETE and the INSERT both persisted: only '8c' remains.
  EXPECT_EQ(Scalar(file, kKey, "SELECT group_concat(Klasse) FROM KursWahlen").toString(), "8c");
}

TEST_F(DMKibDBTest, QueryHelpers) {
  ASSERT_TRUE(dm.OpenDBKib(MakePlan("Kibano_2020_1.DB3", kKey)));
  kib::Dataset q;
  // 3 is bound to the placeholder; only course 41 has more than 3 weekly hours.
  ASSERT_TRUE(dm.OpenQryKib("Kurse", "WHERE WochenStd > ?", "ORDER BY ID DESC", q, {3}));
  EXPECT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.value("KurzBez").toString(), "F2");
  // Editing and posting the dataset writes to the open file's table at once.
  q.edit();
  q.setValue("Tag", "Mo");
  q.post();
  EXPECT_EQ(dm.conKib.scalar("SELECT Tag FROM Kurse WHERE ID = 41").toString(), "Mo");

  // Row 1 (7a) had ZW 41 and becomes NULL; row 3 (7b) already was NULL, so the count is 2.
  ASSERT_TRUE(dm.ExecQryKib("UPDATE KursWahlen SET ZW = NULL", "WHERE Klasse = ?", {}, {"7a"}));
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM KursWahlen WHERE ZW IS NULL").toInt(), 2);

  // The lower-case name is accepted here and all four pupils are read.
  ASSERT_TRUE(dm.OpenDBKibqryStammdaten("schueler", {}, "Klasse, Nachname"));
  EXPECT_EQ(dm.qryStammdaten.recordCount(), 4);

  EXPECT_FALSE(dm.OpenOrExecQryKib(dm.conKib, "Kurse", 2, &q, {}, {}));  // unknown mode, no message
  {
    // The bare name in lower case is sent as it is and fails; a table the
    // schema does not have is refused.
    kibtest::DialogScript script({mrOk, mrOk, mrOk});
    EXPECT_FALSE(dm.OpenQryKib("kurse", {}, {}, q));
    EXPECT_FALSE(dm.OpenQryKib("SELECT * FROM sqlite_master", {}, {}, q));
    EXPECT_FALSE(dm.OpenQryKib("SELECT ID FROM Kurse", {}, {}, q));
    ASSERT_EQ(script.shown().size(), 3);
    EXPECT_EQ(script.shown().first().instruction, "Fehler bei Datenbankabfrage");
  }
  dm.CloseDBKib();
  EXPECT_FALSE(dm.OpenQryKib("Kurse", {}, {}, q));  // closed connection: silently False
}

TEST_F(DMKibDBTest, PupilSearchBindsTheTypedTextAndKeepsWildcardsLiteral) {
  ASSERT_TRUE(dm.OpenDBKib(MakePlan("Kibano_2020_1.DB3", kKey)));
  struct Case {
    QString klasse, nachname, vorname;
    QString expected;  // surnames in result order
  };
  // "m" finds Mueller, Müller and M_x but not Özdemir, which also contains an m, so the match
  // starts at the beginning of the name; "M_" and "%" are taken literally, and the quote text
  // finds nothing.
  const Case cases[] = {
      {{}, QString::fromUtf8("mü"), {}, QString::fromUtf8("Müller")},
      {{}, "m", {}, QString::fromUtf8("Mueller,Müller,M_x")},
      {{}, "M_", {}, "M_x"},
      {{}, "%", {}, ""},
      {"7b", {}, {}, QString::fromUtf8("M_x,Özdemir")},
      {"7a", "m", "t", "Mueller"},
      {{}, QString::fromUtf8("ÖZ"), "i", QString::fromUtf8("Özdemir")},
      {{}, "' OR 1=1 --", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.klasse + "|" + c.nachname + "|" + c.vorname).toStdString());
    ASSERT_TRUE(dm.OpenDBKibqrySchueler(c.klasse, c.nachname, c.vorname));
    QStringList names;
    // Surnames in the order the query returns them, compared with the expected list.
    for (dm.qrySchueler.first(); !dm.qrySchueler.eof(); dm.qrySchueler.next())
      names << dm.qrySchueler.value("Nachname").toString();
    EXPECT_EQ(names.join(','), c.expected);
  }
}

TEST_F(DMKibDBTest, SweepOfADamagedFileNamesOnlyTheFirstFindings) {
  // An index that no longer fits its table: every row is a finding.
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey, kSchule,
                                "CREATE TABLE Liste (a, b); CREATE INDEX ListeA ON Liste (a); "
                                "INSERT INTO Liste SELECT ID, ID * 7 FROM Schueler; "
                                "INSERT INTO Liste SELECT a + 10, b FROM Liste; INSERT INTO Liste SELECT a + 20, b "
                                "FROM Liste; INSERT INTO Liste SELECT a + 40, b FROM Liste;"
                                "PRAGMA writable_schema = ON; "
                                "UPDATE sqlite_master SET sql = 'CREATE INDEX ListeA ON Liste (b)' WHERE name = "
                                "'ListeA'; PRAGMA writable_schema = OFF;");
  const QByteArray before = ReadAll(file);
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.SweepSQLiteDB(file));
  ASSERT_EQ(script.shown().size(), 1);
  const QString content = script.shown().first().content;
  // At most twelve line breaks, with the remaining findings summed up as "weitere Meldungen".
  EXPECT_LE(content.count('\n'), 12) << content.toStdString();
  EXPECT_TRUE(content.contains("weitere Meldungen")) << content.toStdString();
  // The sweep that found damage left the file unchanged.
  EXPECT_EQ(ReadAll(file), before);
}

TEST_F(DMKibDBTest, SweepCompactsAndKeepsTheData) {
  // 2*4*4*4 = 128 rows of 2000 random bytes, about 256 KB, are freed by the drop, so compacting
  // must shrink the file.
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey, kSchule,
                                "CREATE TABLE Ballast (x); INSERT INTO Ballast SELECT randomblob(2000) FROM Kurse, "
                                "Schueler, Schueler, Schueler; DROP TABLE Ballast;");
  const qint64 before = QFileInfo(file).size();
  EXPECT_TRUE(dm.SweepSQLiteDB(file));
  EXPECT_LT(QFileInfo(file).size(), before);
  EXPECT_EQ(Scalar(file, kKey, "SELECT count(*) FROM KursWahlen").toInt(), 2);
  kibtest::DialogScript script({mrOk});
  // A plain file is not under the planning password and is refused.
  EXPECT_FALSE(dm.SweepSQLiteDB(MakePlan("plain.DB3", {})));  // not under the planning password
}

// --- old planning databases -------------------------------------------------------

TEST_F(DMKibDBTest, ImportOfAnOldPlanningDatabase) {
  ASSERT_TRUE(dm.OpenDBKib(MakePlan("Kibano_2020_1.DB3", kKey)));
  {  // an Access file cannot be read here, and the user is told so
    const QString mdb = KibDat.DBPath + "Kibano.mdb";
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file with this fixed non-SQLite header followed by zeros.
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
    f.close();
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.ImportFromAccessDB(mdb));
    // The message names the file format and the platform it cannot be read on.
    EXPECT_TRUE(script.shown().first().content.contains("MS-Access-Format"));
    EXPECT_TRUE(script.shown().first().content.contains("Linux"));
  }
  {  // another school: the message shows the number the file was compared with
    // The loaded owner is cleared, yet 123456 still appears as the comparison value in the
    // message.
    KibDat.SchulDaten.SchulNrEigner = -1;
    // The old files here are plain SQLite files made by MakePlan under an .mdb name.
    const QString alt = MakePlan("KibanoAlt.mdb", {}, 654321);
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.ImportFromAccessDB(alt));
    EXPECT_EQ(script.shown().first().instruction, "Unterschiedliche Schulnummern:");
    EXPECT_EQ(script.shown().first().content,
              " - Kibano-Verwaltung: 123456\n - Access-Datenbank: 654321\n\nDaten werden NICHT importiert!");
  }
  const QString alt =
      MakePlan("KibanoAlt2.mdb", {}, kSchule,
               "DELETE FROM KursWahlen; INSERT INTO KursWahlen (Klasse) VALUES ('5a'), ('5b'), ('5c');");
  EXPECT_TRUE(dm.ImportFromAccessDB(alt));
  // The import replaced the two course choices with the old file's three rows.
  EXPECT_EQ(dm.conKib.scalar("SELECT group_concat(Klasse) FROM KursWahlen").toString(), "5a,5b,5c");
  // The connection to the old file is closed after the import.
  EXPECT_FALSE(dm.conKib_Alt.isOpen());
}

TEST_F(DMKibDBTest, ImportWhoseLastTableFailsLeavesThePlanningDataAsTheyWere) {
  const QString file = MakePlan("Kibano_2020_1.DB3", kKey);
  ASSERT_TRUE(dm.OpenDBKib(file));
  const QString vorher = Dump(dm.conKib);
  // Earlier tables would import; the last one (UV) has a column the
  // current structure lacks.
  ASSERT_EQ(dm.slKibanoTabellen.last(), "UV");
  // KursWahlen and Kurse change in the old file, so a partly applied import would show in the
  // dump.
  const QString alt = MakePlan("KibanoAlt.mdb", {}, kSchule,
                               "DELETE FROM KursWahlen; INSERT INTO KursWahlen (Klasse, W1) VALUES ('5a', 99); "
                               "DELETE FROM Kurse; ALTER TABLE UV ADD COLUMN Altspalte TEXT; "
                               "INSERT INTO UV (Altspalte) VALUES ('x');");
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.ImportFromAccessDB(alt));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction, "Fehler beim Importieren eines Datensatzes");
  // The import's transaction was closed, and the data equal the dump taken before, both on the
  // connection and in the file.
  EXPECT_EQ(dm.conKib.transactionDepth(), 0);
  EXPECT_EQ(Dump(dm.conKib), vorher);
  dm.CloseDBKib();
  SqlDb db;
  db.open(file, kKey, SqlDb::OpenMode::ReadOnly);
  EXPECT_EQ(Dump(db), vorher);
}

TEST_F(DMKibDBTest, ImportTakesYearAndPeriodFromTheOpenFileAndRereadsTheSchoolRecord) {
  ASSERT_TRUE(dm.OpenDBKib(MakePlan("Kibano_2021_2.DB3", kKey)));
  const QString alt = MakePlan("KibanoAlt.mdb", {}, kSchule,
                               "UPDATE EigeneSchule SET Bezeichnung1 = 'Realschule am Hang', Schuljahr = 2015, "
                               "SchuljahrAbschnitt = 4;");
  EXPECT_TRUE(dm.ImportFromAccessDB(alt));
  // Year and period stay 2021/2 from the open file's name, while the school name comes from the
  // old file.
  EXPECT_EQ(dm.conKib.scalar("SELECT Schuljahr || '/' || SchuljahrAbschnitt || ' ' || Bezeichnung1 FROM EigeneSchule")
                .toString(),
            "2021/2 Realschule am Hang");
  // The school data in memory were read again from the imported row.
  EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, "Realschule am Hang");
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, 2021);
  EXPECT_EQ(KibDat.SchulDaten.Abschnitt, 2);
}
