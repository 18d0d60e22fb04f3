#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "platform/SqlCipher.h"
#include "platform/SqlDb.h"

using kib::SqlCipherState;
using kib::SqlDb;
using kib::SqlError;

namespace {

// Quotes and a backslash in the keys: they must reach SQLCipher as data.
const QString kKey = QString::fromUtf8("Kib'\"ano\\Schlüssel");
const QString kOtherKey = "zweiter'; DETACH x;--";

QByteArray readAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SqlCipherTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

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
    SqlDb db;
    db.open(file, key, SqlDb::OpenMode::ReadOnly);
    return db.scalar("SELECT count(*) || '/' || group_concat(Name, ',') || '/' FROM Schueler").toString() +
           db.scalar("PRAGMA user_version").toString();
  }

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
    QByteArray bytes(4096, '\0');
    QRandomGenerator gen(42);
    for (char& b : bytes) b = static_cast<char>(gen.generate());
    f.write(bytes);
  }
  const QString empty = dir.filePath("leer.db3");
  QFile(empty).open(QIODevice::WriteOnly);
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
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

  kib::setKey(file, kKey);
  EXPECT_FALSE(readAll(file).startsWith("SQLite format 3"));
  EXPECT_EQ(kib::cryptState(file, kKey), SqlCipherState::Aes256);
  EXPECT_EQ(content(file, kKey), original);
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
  for (const Case& c : cases) {
    EXPECT_THROW(c.op(), SqlError) << c.what;
    EXPECT_EQ(readAll(plain), plainBytes) << c.what;
    EXPECT_EQ(readAll(enc), encBytes) << c.what;
    EXPECT_EQ(entries(), QStringList({"enc.db3", "plain.db3"})) << c.what;
  }
}
