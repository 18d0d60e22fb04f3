#define SQLITE_HAS_CODEC 1
#include "platform/SqlCipher.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/SqlDb.h"

namespace kib {

namespace {

const QByteArray kPlainHeader("SQLite format 3\0", 16);

QString quoted(const QString& file) { return u'\'' + file + u'\''; }

// Creates a new, empty file beside `target` whose name nobody else uses.
QString createTempBeside(const QString& target) {
  const QFileInfo fi(target);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString name = fi.absolutePath() + u'/' + fi.fileName() +
                         QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    QFile f(name);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
    if (!QFileInfo::exists(name))  // not a name clash: the folder refuses
      throw SqlError(
          SQLITE_CANTOPEN,
          QStringLiteral("Temporäre Datei %1 kann nicht erstellt werden: %2").arg(quoted(name), f.errorString()));
  }
  throw SqlError(SQLITE_CANTOPEN,
                 QStringLiteral("Temporäre Datei neben %1 kann nicht erstellt werden.").arg(quoted(target)));
}

void removeWithCompanions(const QString& file) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QString::fromLatin1(suffix));
}

void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Writes the database `file` (deciphered with `sourceKey`) into a new file
// enciphered with `targetKey` (plain when empty), checks that file and puts
// it in place of `file`.
void reencrypt(const QString& file, const QString& sourceKey, const QString& targetKey, SqlCipherState expected) {
  // Replace what a link points to, not the link.
  const QFileInfo info(file);
  const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QString tmp = createTempBeside(target);
  try {
    int objects = 0;
    {
      SqlDb src;
      // Read-write because the attached copy shares the connection's open
      // mode; nothing is written to the original.
      src.open(target, sourceKey, SqlDb::OpenMode::ReadWrite);
      objects = src.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt();
      SqlStatement attach = src.prepare(QStringLiteral("ATTACH DATABASE ?1 AS kib_export KEY ?2"));
      attach.bindText(1, tmp);
      attach.bindText(2, targetKey);  // the empty key attaches a plain file
      attach.execute();
      src.exec(QStringLiteral("SELECT sqlcipher_export('kib_export')"));
      // The export copies schema and rows, not the header's version fields.
      const qint64 userVersion = src.scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
      const qint64 applicationId = src.scalar(QStringLiteral("PRAGMA main.application_id")).toLongLong();
      src.exec(QStringLiteral("PRAGMA kib_export.user_version = %1").arg(userVersion));
      src.exec(QStringLiteral("PRAGMA kib_export.application_id = %1").arg(applicationId));
      src.exec(QStringLiteral("DETACH DATABASE kib_export"));
    }
    {
      QString why;
      if (cryptState(tmp, targetKey, &why) != expected)
        throw SqlError(
            SQLITE_CORRUPT,
            QStringLiteral("Die neu verschlüsselte Kopie von %1 ist fehlerhaft. %2").arg(quoted(target), why));
      SqlDb check;
      check.open(tmp, targetKey, SqlDb::OpenMode::ReadOnly);
      const QString integrity = check.integrityCheck();
      if (integrity != QLatin1String("ok"))
        throw SqlError(
            SQLITE_CORRUPT,
            QStringLiteral("Die neu verschlüsselte Kopie von %1 ist fehlerhaft: %2").arg(quoted(target), integrity));
      if (check.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() != objects)
        throw SqlError(SQLITE_CORRUPT,
                       QStringLiteral("Die neu verschlüsselte Kopie von %1 ist unvollständig.").arg(quoted(target)));
    }
    QFile::setPermissions(tmp, QFile::permissions(target));
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
      throw SqlError(SQLITE_IOERR, QStringLiteral("Datei %1 kann nicht ersetzt werden: %2")
                                       .arg(quoted(target), QString::fromLocal8Bit(std::strerror(errno))));
    removeWithCompanions(tmp);  // leftover journal names of the copy, if any
    syncFolder(QFileInfo(target).absolutePath());
  } catch (...) {
    removeWithCompanions(tmp);
    throw;
  }
}

void requireState(const QString& file, const QString& key, SqlCipherState wanted, const QString& complaint) {
  QString why;
  const SqlCipherState s = cryptState(file, key, &why);
  if (s == wanted) return;
  switch (s) {
    case SqlCipherState::Missing:
      throw SqlError(SQLITE_CANTOPEN, QStringLiteral("Datei %1 NICHT gefunden!").arg(quoted(file)));
    case SqlCipherState::Undetermined:
      throw SqlError(SQLITE_ERROR, why);
    case SqlCipherState::OtherEncryption:
      if (wanted == SqlCipherState::Aes256)
        throw SqlError(SQLITE_NOTADB,
                       QStringLiteral("%1 ist KEINE Datenbank oder ist unbekannt verschlüsselt!").arg(quoted(file)));
      [[fallthrough]];
    default:
      throw SqlError(SQLITE_MISUSE, complaint);
  }
}

}  // namespace

SqlCipherState cryptState(const QString& file, const QString& key, QString* error) {
  auto undetermined = [&](const QString& why) {
    if (error) *error = why;
    return SqlCipherState::Undetermined;
  };
  const QFileInfo fi(file);
  if (!fi.exists()) return SqlCipherState::Missing;
  if (!fi.isFile()) return undetermined(QStringLiteral("%1 ist keine Datei.").arg(quoted(file)));
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return undetermined(f.errorString());
  const QByteArray header = f.read(kPlainHeader.size());
  f.close();
  if (header.isEmpty()) return SqlCipherState::Unencrypted;
  const bool plain = header == kPlainHeader;
  if (!plain && key.isEmpty()) return SqlCipherState::OtherEncryption;
  try {
    SqlDb db;
    db.open(file, plain ? QString() : key, SqlDb::OpenMode::ReadOnly);
    return plain ? SqlCipherState::Unencrypted : SqlCipherState::Aes256;
  } catch (const SqlError& e) {
    if (!plain && e.code() == SQLITE_NOTADB) return SqlCipherState::OtherEncryption;
    return undetermined(e.message());
  }
}

QString cryptStateText(SqlCipherState state) {
  switch (state) {
    case SqlCipherState::Aes256:
      return QStringLiteral("AES-256");
    case SqlCipherState::Unencrypted:
      return QStringLiteral("<UNENCRYPTED>");
    case SqlCipherState::OtherEncryption:
      return QStringLiteral("<ENCRYPTED>");
    default:
      return {};
  }
}

void setKey(const QString& file, const QString& newKey) {
  if (newKey.isEmpty()) throw SqlError(SQLITE_MISUSE, QStringLiteral("Das neue Kennwort ist leer."));
  requireState(file, {}, SqlCipherState::Unencrypted,
               QStringLiteral("Datenbank %1 ist KEINE unverschlüsselte Datenbank!").arg(quoted(file)));
  reencrypt(file, {}, newKey, SqlCipherState::Aes256);
}

void removeKey(const QString& file, const QString& key) {
  if (key.isEmpty()) throw SqlError(SQLITE_MISUSE, QStringLiteral("Das Kennwort ist leer."));
  requireState(file, key, SqlCipherState::Aes256,
               QStringLiteral("Datenbank %1 ist NICHT verschlüsselt!").arg(quoted(file)));
  reencrypt(file, key, {}, SqlCipherState::Unencrypted);
}

void changeKey(const QString& file, const QString& oldKey, const QString& newKey) {
  if (oldKey.isEmpty() || newKey.isEmpty()) throw SqlError(SQLITE_MISUSE, QStringLiteral("Das Kennwort ist leer."));
  requireState(file, oldKey, SqlCipherState::Aes256,
               QStringLiteral("Datenbank %1 ist NICHT verschlüsselt!").arg(quoted(file)));
  reencrypt(file, oldKey, newKey, SqlCipherState::Aes256);
}

}  // namespace kib
