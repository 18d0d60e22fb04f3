// Tests the SQLCipher helpers on real files in a temporary directory. It covers reading a file's
// encryption state without touching it, refusing wrong keys at open, and setting, changing and
// removing keys while keeping data, permissions and directory contents. Failed key operations must
// leave files byte-identical, new files must keep SQLCipher 3 settings, stale copies are cleaned
// up, and committed bytes are read under a read lock. The fixture's makeDb builds a 50-row
// Schueler table with user_version 12, and content() turns a file into one comparable string.
// SQLITE_HAS_CODEC is defined before the header so that sqlite3_key is declared.
#define SQLITE_HAS_CODEC 1
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <utility>

#include "platform/SqlCipher.h"
#include "platform/SqlDb.h"

using kib::SqlCipherState;
using kib::SqlDb;
using kib::SqlError;

namespace {

// Quotes and a backslash in the keys: they must reach SQLCipher as data.
const QString kKey = QString::fromUtf8("Kib'\"ano\\Schlüssel");
// The quote, semicolon, DETACH and comment marker would change the statement if the key were
// pasted into SQL text rather than passed as a key.
const QString kOtherKey = "zweiter'; DETACH x;--";

// Returns an empty array when the file cannot be opened, so a missing file or a directory still
// compares equal before and after.
QByteArray readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SqlCipherTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // An empty key creates a plain file. The 50 inserts with non-ASCII names run in one transaction
  // that is committed before the connection closes at scope end.
  QString makeDb(const QString& name, const QString& key) {
    const QString file = dir.filePath(name);
    SqlDb db;
    db.open(file, key, SqlDb::OpenMode::ReadWriteCreate);
    db.exec("CREATE TABLE Schueler (ID INTEGER PRIMARY KEY, Name TEXT); PRAGMA user_version = 12");
    kib::SqlTransaction tx(db);
    for (int i = 1; i <= 50; ++i)
      db.execute("INSERT INTO Schueler (Name) VALUES (?)", {QString::fromUtf8("Jünger %1").arg(i)});
    tx.commit();
    return file;
  }

  // Row count and a checksum of the names, read with `key`.
  QString content(const QString& file, const QString& key) {
    // Opens read-only so that checking the content cannot alter the file.
    SqlDb db;
    db.open(file, key, SqlDb::OpenMode::ReadOnly);
    // Gives e.g. "50/Jünger 1,…/12": the count, the names, then user_version. Equal strings mean
    // the same rows and the same version.
    return db.scalar("SELECT count(*) || '/' || group_concat(Name, ',') || '/' FROM Schueler").toString() +
           db.scalar("PRAGMA user_version").toString();
  }

  // Hidden files are listed too, so a leftover dot-file would make the listing differ.
  QStringList entries() { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(SqlCipherTest, StatesAreReadWithoutChangingTheFile) {
  const QString plain = makeDb("plain.db3", {});
  const QString enc = makeDb("enc.db3", kKey);
  const QString noise = dir.filePath("noise.db3");
  {
    QFile f(noise);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes from a fixed seed are the same on every run, and they form neither a plain SQLite
    // header nor a page that kKey deciphers.
    QByteArray bytes(4096, '\0');
    QRandomGenerator gen(42);
    for (char& b : bytes) b = static_cast<char>(gen.generate());
    f.write(bytes);
  }
  const QString empty = dir.filePath("leer.db3");
  // A zero-length file counts as Unencrypted.
  QFile(empty).open(QIODevice::WriteOnly);
  // A directory named like a database yields Undetermined, with a reason in `why`.
  QDir(dir.path()).mkdir("ordner.db3");

  struct Case {
    QString file;
    QString key;
    SqlCipherState want;
  } cases[] = {
      {plain, kKey, SqlCipherState::Unencrypted},
      {plain, {}, SqlCipherState::Unencrypted},
      {enc, kKey, SqlCipherState::Aes256},
      {enc, kOtherKey, SqlCipherState::OtherEncryption},
      {enc, {}, SqlCipherState::OtherEncryption},
      {noise, kKey, SqlCipherState::OtherEncryption},
      {empty, kKey, SqlCipherState::Unencrypted},
      {dir.filePath("fehlt.db3"), kKey, SqlCipherState::Missing},
      {dir.filePath("ordner.db3"), kKey, SqlCipherState::Undetermined},
  };
  for (const Case& c : cases) {
    const QByteArray before = readAll(c.file);
    QString why;
    // Each case also checks that the state query left the file's bytes unchanged.
    EXPECT_EQ(kib::cryptState(c.file, c.key, &why), c.want) << c.file.toStdString() << " key " << c.key.toStdString();
    if (c.want == SqlCipherState::Undetermined) {
      EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(readAll(c.file), before) << c.file.toStdString();
  }
  EXPECT_EQ(kib::cryptStateText(SqlCipherState::Aes256), "AES-256");
  EXPECT_EQ(kib::cryptStateText(SqlCipherState::Unencrypted), "<UNENCRYPTED>");
  EXPECT_EQ(kib::cryptStateText(SqlCipherState::OtherEncryption), "<ENCRYPTED>");
}

TEST_F(SqlCipherTest, WrongKeyFailsAtOpen) {
  const QString enc = makeDb("enc.db3", kKey);
  // Both an empty key and a wrong key must throw SQLITE_NOTADB already in open() and leave the
  // connection closed.
  for (const QString& key : {QString(), kOtherKey}) {
    SqlDb db;
    try {
      db.open(enc, key);
      FAIL() << "opened with key " << key.toStdString();
    } catch (const SqlError& e) {
      EXPECT_EQ(e.code(), SQLITE_NOTADB);
    }
    EXPECT_FALSE(db.isOpen());
  }
}

TEST_F(SqlCipherTest, SetChangeAndRemoveKeyKeepTheDataAndLeaveNoTempFiles) {
  const QString file = makeDb("Kibano_2020_1.DB3", {});
  const QString original = content(file, {});
  ASSERT_TRUE(original.startsWith("50/")) << original.toStdString();
  // Owner-only permissions are set here and must survive setKey.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

  kib::setKey(file, kKey);
  // Plain SQLite files begin with "SQLite format 3", and the encrypted file must not.
  EXPECT_FALSE(readAll(file).startsWith("SQLite format 3"));
  EXPECT_EQ(kib::cryptState(file, kKey), SqlCipherState::Aes256);
  EXPECT_EQ(content(file, kKey), original);
  // Only the database remains: no temporary copy or journal is left behind.
  EXPECT_EQ(entries(), QStringList{"Kibano_2020_1.DB3"});
  // The new file keeps the original's permissions.
  EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
            QFile::ReadOwner | QFile::WriteOwner);

  kib::changeKey(file, kKey, kOtherKey);
  EXPECT_EQ(kib::cryptState(file, kKey), SqlCipherState::OtherEncryption);
  EXPECT_EQ(kib::cryptState(file, kOtherKey), SqlCipherState::Aes256);
  EXPECT_EQ(content(file, kOtherKey), original);
  EXPECT_EQ(entries(), QStringList{"Kibano_2020_1.DB3"});

  kib::removeKey(file, kOtherKey);
  // The 16 bytes include the header's terminating NUL.
  EXPECT_TRUE(readAll(file).startsWith(QByteArray("SQLite format 3\0", 16)));
  EXPECT_EQ(kib::cryptState(file, {}), SqlCipherState::Unencrypted);
  EXPECT_EQ(content(file, {}), original);
  EXPECT_EQ(entries(), QStringList{"Kibano_2020_1.DB3"});

  SqlDb db;
  db.open(file);
  EXPECT_EQ(db.integrityCheck(), "ok");
}

TEST_F(SqlCipherTest, FailedKeyOperationsLeaveTheFileByteIdentical) {
  const QString plain = makeDb("plain.db3", {});
  const QString enc = makeDb("enc.db3", kKey);
  const QByteArray plainBytes = readAll(plain);
  const QByteArray encBytes = readAll(enc);

  struct Case {
    const char* what;
    std::function<void()> op;
  } cases[] = {
      {"changeKey with a wrong old key", [&] { kib::changeKey(enc, kOtherKey, "neu"); }},
      {"removeKey with a wrong key", [&] { kib::removeKey(enc, kOtherKey); }},
      {"setKey on an encrypted file", [&] { kib::setKey(enc, "neu"); }},
      {"removeKey on a plain file", [&] { kib::removeKey(plain, kKey); }},
      {"changeKey on a plain file", [&] { kib::changeKey(plain, kKey, "neu"); }},
      {"setKey with an empty key", [&] { kib::setKey(plain, {}); }},
      {"changeKey to an empty key", [&] { kib::changeKey(enc, kKey, {}); }},
      {"setKey on a missing file", [&] { kib::setKey(dir.filePath("fehlt.db3"), "neu"); }},
  };
  // Each operation must throw SqlError and leave the bytes of both files and the directory listing
  // exactly as before.
  for (const Case& c : cases) {
    EXPECT_THROW(c.op(), SqlError) << c.what;
    EXPECT_EQ(readAll(plain), plainBytes) << c.what;
    EXPECT_EQ(readAll(enc), encBytes) << c.what;
    EXPECT_EQ(entries(), QStringList({"enc.db3", "plain.db3"})) << c.what;
  }
}

TEST_F(SqlCipherTest, FilesKeepSqlCipher3SettingsWhateverTheLibraryDefaults) {
  const QString old = makeDb("alt.db3", kKey);
  const QString oldContent = content(old, kKey);
  // Another library version (or another part of the program) with other
  // defaults for every new connection.
  const auto setDefaults = [](int kdfIter, int pageSize) {
    // A throwaway in-memory connection is used only to change the defaults for connections opened
    // later.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const QByteArray sql = QString("PRAGMA cipher_default_kdf_iter = %1; PRAGMA cipher_default_page_size = %2;")
                               .arg(kdfIter)
                               .arg(pageSize)
                               .toUtf8();
    EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  };
  // With these changed defaults, makeDb and setKey must still write SQLCipher 3 settings, and the
  // older file must still read.
  setDefaults(4000, 4096);
  const QString made = makeDb("neu.db3", kKey);
  const QString plain = makeDb("plain.db3", {});
  kib::setKey(plain, kOtherKey);
  EXPECT_EQ(content(old, kKey), oldContent);
  // Sets the defaults to 64000 iterations and 1024-byte pages, the same values the read below
  // spells out.
  setDefaults(64000, 1024);

  // Read with SQLCipher 3's settings spelled out: the files use exactly those.
  for (const auto& [file, key] : {std::pair{made, kKey}, std::pair{plain, kOtherKey}}) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const QByteArray k = key.toUtf8();
    sqlite3_key(raw, k.constData(), static_cast<int>(k.size()));
    EXPECT_EQ(sqlite3_exec(raw,
                           "PRAGMA cipher_page_size = 1024; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON; "
                           "SELECT count(*) FROM Schueler;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << file.toStdString() << ": " << sqlite3_errmsg(raw);
    sqlite3_close(raw);
  }
}

TEST_F(SqlCipherTest, KeyChangeCopyNeverGivesOthersMoreAccessThanTheOriginalAndNeverMoreThanTheGroup) {
  struct Case {
    QFile::Permissions original;
    QFile::Permissions result;
  } cases[] = {
      {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
      {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
           QFile::WriteOther,
       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup},
      {QFile::ReadOwner | QFile::WriteOwner, QFile::ReadOwner | QFile::WriteOwner},
  };
  const QFile::Permissions mask = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                  QFile::ExeOther;
  for (const Case& c : cases) {
    // Each case builds a fresh file, and it is removed at the end so the next makeDb can create
    // its table again.
    const QString file = makeDb("k.db3", {});
    ASSERT_TRUE(QFile::setPermissions(file, c.original));
    kib::setKey(file, kKey);
    EXPECT_EQ(QFile::permissions(file) & mask, c.result) << int(c.original);
    QFile::remove(file);
  }
}

TEST_F(SqlCipherTest, StaleCopiesAreRemovedUnlessAKeyChangeStillHoldsThem) {
  const QString file = makeDb("Kibano_2020_1.DB3", kKey);
  // These names are this file's name plus ".tmp-" and eight lowercase hex digits, optionally
  // followed by "-journal". All three must disappear, while the call below returns 2.
  const QStringList mine = {"Kibano_2020_1.DB3.tmp-0123abcd", "Kibano_2020_1.DB3.tmp-0123abcd-journal",
                            "Kibano_2020_1.DB3.tmp-ffffffff"};
  // Seven digits, uppercase hex, another base name and an extra suffix do not match, so these
  // files stay.
  const QStringList others = {"Kibano_2020_1.DB3.tmp-0123abc", "Kibano_2020_1.DB3.tmp-0123ABCD",
                              "Kibano_2020_2.DB3.tmp-0123abcd", "Kibano_2020_1.DB3.tmp-0123abcd.kopie"};
  for (const QString& name : mine + others + QStringList{"Kibano_2020_1.DB3.tmp-00000000"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Daten");
  }
  // A key change that is still running holds its copy.
  const int held = ::open(dir.filePath("Kibano_2020_1.DB3.tmp-00000000").toUtf8().constData(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(kib::removeStaleCopies(file), 2);
  ::close(held);
  QStringList expected = others + QStringList{"Kibano_2020_1.DB3", "Kibano_2020_1.DB3.tmp-00000000"};
  expected.sort();
  QStringList left = entries();
  left.sort();
  EXPECT_EQ(left, expected);
}

TEST_F(SqlCipherTest, KeyChangeOfAFileInUseIsRefusedAndLeavesIt) {
  const QString file = makeDb("plain.db3", {});
  const QByteArray before = readAll(file);
  SqlDb other;
  other.open(file);
  other.exec("BEGIN");
  // Inside BEGIN, the SELECT takes a shared lock that lasts until COMMIT.
  other.scalar("SELECT count(*) FROM Schueler");  // holds a read lock
  try {
    // setKey must fail with SQLITE_BUSY while another connection reads, and leave the bytes and
    // directory unchanged. After COMMIT the same call succeeds.
    kib::setKey(file, kKey, 50);
    FAIL() << "encrypted a file in use";
  } catch (const SqlError& e) {
    EXPECT_EQ(e.code(), SQLITE_BUSY) << e.message().toStdString();
  }
  EXPECT_EQ(readAll(file), before);
  EXPECT_EQ(entries(), QStringList{"plain.db3"});
  other.exec("COMMIT");
  kib::setKey(file, kKey, 50);
  EXPECT_EQ(kib::cryptState(file, kKey), SqlCipherState::Aes256);
}

// The bytes handed over are the file's, plain or enciphered, and while they
// are read no other connection can commit: a writer that tries in the
// middle of the read is refused and commits once the read has ended.
TEST_F(SqlCipherTest, CommittedBytesAreReadUnderTheReadLock) {
  for (const QString& key : {QString(), kKey}) {
    const QString file = makeDb(key.isEmpty() ? "plain.db3" : "enc.db3", key);
    const QByteArray before = readAll(file);
    SqlDb writer;
    // A zero busy timeout makes the commit fail at once instead of waiting for the read to end.
    writer.setBusyTimeout(0);
    writer.open(file, key);
    QByteArray read;
    int commit = -1;
    ASSERT_TRUE(kib::readCommittedBytes(
        file, key,
        [&](const char* data, qint64 size) {
          // Runs only for the first piece. BEGIN IMMEDIATE succeeds, but COMMIT is refused while
          // the read lock is held, so `commit` records SQLITE_BUSY and the writer's transaction
          // stays open.
          if (read.isEmpty()) {
            writer.exec("BEGIN IMMEDIATE");
            writer.execute("UPDATE Schueler SET Name = 'neu'");
            try {
              writer.exec("COMMIT");
              commit = SQLITE_OK;
            } catch (const SqlError& e) {
              commit = e.code();
            }
          }
          read.append(data, size);
          return true;
        },
        0));
    // The bytes equal those taken before the update, which therefore is not in them.
    EXPECT_EQ(read, before) << key.isEmpty();
    EXPECT_EQ(commit, SQLITE_BUSY) << key.isEmpty();
    // Once the read has ended, the retried COMMIT succeeds and all 50 names read 'neu'.
    writer.exec("COMMIT");
    EXPECT_EQ(writer.scalar("SELECT count(*) FROM Schueler WHERE Name = 'neu'").toInt(), 50);
  }
}

// A writer that holds the file keeps the read out (SQLITE_BUSY once the
// wait is over); a piece the receiver refuses ends the read with false.
TEST_F(SqlCipherTest, CommittedBytesWaitForAWriterAndStopWhenRefused) {
  const QString file = makeDb("enc.db3", kKey);
  SqlDb writer;
  writer.open(file, kKey);
  // The exclusive lock makes readCommittedBytes throw SQLITE_BUSY before any piece reaches the
  // receiver.
  writer.exec("BEGIN EXCLUSIVE");
  int pieces = 0;
  const auto count = [&pieces](const char*, qint64) {
    ++pieces;
    return true;
  };
  try {
    kib::readCommittedBytes(file, kKey, count, 0);
    FAIL() << "read a file under a writer's lock";
  } catch (const SqlError& e) {
    EXPECT_EQ(e.code(), SQLITE_BUSY) << e.message().toStdString();
  }
  EXPECT_EQ(pieces, 0);
  writer.exec("ROLLBACK");
  // The receiver refuses the first piece, so the call returns false.
  EXPECT_FALSE(kib::readCommittedBytes(
      file, kKey, [](const char*, qint64) { return false; }, 0));
  // The read transaction ended with it: the writer gets the file at once.
  writer.setBusyTimeout(0);
  // With a zero timeout this BEGIN EXCLUSIVE would throw if the refused read had left its lock
  // behind.
  writer.exec("BEGIN EXCLUSIVE");
  writer.exec("COMMIT");
}
