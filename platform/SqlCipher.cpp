#define SQLITE_HAS_CODEC 1
#include "platform/SqlCipher.h"

#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/SqlDb.h"

namespace kib {

namespace {

const QByteArray kPlainHeader("SQLite format 3\0", 16);

QString quoted(const QString& file) { return u'\'' + file + u'\''; }

constexpr const char* kTempInfix = ".tmp-";

// The permission bits of a copy that is to take the place of `original`.
mode_t copyMode(const QString& original) {
  struct stat st {};
  if (::stat(QFile::encodeName(original).constData(), &st) != 0) return 0600;
  return (st.st_mode & 0660) | 0600;
}

// The name of a key change's copy of `target`: "<name>.tmp-<8 hex digits>".
bool isKeyChangeCopyOf(const QString& candidate, const QString& targetName) {
  static const QRegularExpression suffix(QStringLiteral("^\\.tmp-[0-9a-f]{8}$"));
  return candidate.startsWith(targetName) && suffix.match(candidate.mid(targetName.size())).hasMatch();
}

// The copy of a key change: a new file beside the original, marked in use
// (flock) for as long as this object lives, so that a later clean-up of
// left-over copies never takes one that is still being written.
class TempCopy {
 public:
  explicit TempCopy(const QString& target) {
    const QFileInfo fi(target);
    const mode_t mode = copyMode(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
      const QString name = fi.absolutePath() + u'/' + fi.fileName() + QString::fromLatin1(kTempInfix) +
                           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
      const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd >= 0) {
        m_fd = fd;
        m_name = name;
        ::fchmod(fd, mode);  // exactly, whatever the umask
        struct stat st {};
        if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
          const int ignored = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);  // the group where we may
          (void)ignored;
        }
        ::flock(fd, LOCK_EX | LOCK_NB);
        return;
      }
      if (errno != EEXIST)
        throw SqlError(SQLITE_CANTOPEN, QString::fromUtf8("Temporäre Datei %1 kann nicht erstellt werden: %2")
                                            .arg(quoted(name), QString::fromLocal8Bit(std::strerror(errno))));
    }
    throw SqlError(SQLITE_CANTOPEN,
                   QString::fromUtf8("Temporäre Datei neben %1 kann nicht erstellt werden.").arg(quoted(target)));
  }
  ~TempCopy() {
    if (m_fd >= 0) ::close(m_fd);
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  const QString& name() const { return m_name; }

 private:
  int m_fd = -1;
  QString m_name;
};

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

bool isReadOnlyByMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Writes the database `file` (deciphered with `sourceKey`) into a new file
// enciphered with `targetKey` (plain when empty), checks that file and puts
// it in place of `file`.
void reencrypt(const QString& file, const QString& sourceKey, const QString& targetKey, SqlCipherState expected,
               int busyTimeoutMs) {
  // Replace what a link points to, not the link.
  const QFileInfo info(file);
  const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QString protection = writeProtection(target);
  if (!protection.isEmpty()) throw SqlError(SQLITE_READONLY, protection);
  const auto inUse = [&] {
    return SqlError(SQLITE_BUSY, QStringLiteral("Die Datei %1 wird bereits verwendet!").arg(quoted(file)));
  };
  TempCopy copy(target);
  const QString tmp = copy.name();
  try {
    SqlDb src;
    src.setBusyTimeout(busyTimeoutMs);
    // Read-write because the attached copy shares the connection's open
    // mode; nothing is written to the original.
    src.open(target, sourceKey, SqlDb::OpenMode::ReadWrite);
    SqlStatement attach = src.prepare(QStringLiteral("ATTACH DATABASE ?1 AS kib_export KEY ?2"));
    attach.bindText(1, tmp);
    attach.bindText(2, targetKey);  // the empty key attaches a plain file
    attach.execute();
    if (!targetKey.isEmpty()) src.pinCipherSettings(QStringLiteral("kib_export"));
    // No other connection may write the original from here until it has
    // been replaced, or its commit would go into the file left behind.
    // The export is one transaction under the exclusive lock; the lock is
    // then taken again until the rename, and data_version tells whether
    // anybody committed in the moment between.
    const auto lockExclusively = [&] {
      try {
        src.exec(QStringLiteral("BEGIN EXCLUSIVE"));
      } catch (const SqlError& e) {
        if (e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED) throw inUse();
        throw;
      }
    };
    lockExclusively();
    const int objects = src.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master")).toInt();
    const qint64 version = src.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong();
    src.exec(QStringLiteral("SELECT sqlcipher_export('kib_export')"));
    // The export copies schema and rows, not the header's version fields.
    const qint64 userVersion = src.scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
    const qint64 applicationId = src.scalar(QStringLiteral("PRAGMA main.application_id")).toLongLong();
    src.exec(QStringLiteral("PRAGMA kib_export.user_version = %1").arg(userVersion));
    src.exec(QStringLiteral("PRAGMA kib_export.application_id = %1").arg(applicationId));
    src.exec(QStringLiteral("COMMIT"));
    src.exec(QStringLiteral("DETACH DATABASE kib_export"));
    lockExclusively();
    if (src.scalar(QStringLiteral("PRAGMA main.data_version")).toLongLong() != version) throw inUse();
    {
      // Opening under the target key proves the cipher state: a plain file
      // opens without a key only when its header is plain.
      SqlDb check;
      check.open(tmp, targetKey, SqlDb::OpenMode::ReadOnly);
      QFile head(tmp);
      const bool plain = head.open(QIODevice::ReadOnly) && head.read(kPlainHeader.size()) == kPlainHeader;
      if (plain != (expected == SqlCipherState::Unencrypted))
        throw SqlError(SQLITE_CORRUPT,
                       QStringLiteral("Die neu verschlüsselte Kopie von %1 ist fehlerhaft.").arg(quoted(target)));
      const QString integrity = check.integrityCheck();
      if (integrity != QLatin1String("ok"))
        throw SqlError(
            SQLITE_CORRUPT,
            QStringLiteral("Die neu verschlüsselte Kopie von %1 ist fehlerhaft: %2").arg(quoted(target), integrity));
      if (check.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() != objects)
        throw SqlError(SQLITE_CORRUPT,
                       QStringLiteral("Die neu verschlüsselte Kopie von %1 ist unvollständig.").arg(quoted(target)));
    }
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
    db.open(file, plain ? QString() : key, SqlDb::OpenMode::ReadWrite);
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

QString writeProtection(const QString& file) {
  const QFileInfo info(file);
  const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
  struct stat st {};
  const QByteArray path = QFile::encodeName(target);
  if (::stat(path.constData(), &st) == 0 && (isReadOnlyByMode(st) || ::access(path.constData(), W_OK) != 0))
    return QString::fromUtf8("Datenbank %1 ist schreibgeschützt!").arg(quoted(file));
  const QString folder = QFileInfo(target).absolutePath();
  const QByteArray folderPath = QFile::encodeName(folder);
  if (::stat(folderPath.constData(), &st) == 0 && (isReadOnlyByMode(st) || ::access(folderPath.constData(), W_OK) != 0))
    return QString::fromUtf8("Der Ordner %1 der Datenbank %2 ist schreibgeschützt!").arg(quoted(folder), quoted(file));
  return {};
}

bool setCopyPermissions(const QString& original, const QString& copy) {
  const QByteArray path = QFile::encodeName(copy);
  struct stat st {};
  if (::stat(QFile::encodeName(original).constData(), &st) == 0) {
    const int ignored = ::chown(path.constData(), static_cast<uid_t>(-1), st.st_gid);
    (void)ignored;
  }
  return ::chmod(path.constData(), copyMode(original)) == 0;
}

int removeStaleCopies(const QString& file) {
  const QFileInfo info(file);
  const QString target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
  const QFileInfo t(target);
  const QDir folder = t.absoluteDir();
  int removed = 0;
  const QStringList names = folder.entryList({t.fileName() + QStringLiteral(".tmp-*")}, QDir::Files | QDir::Hidden);
  for (const QString& name : names) {
    if (!isKeyChangeCopyOf(name, t.fileName())) continue;
    const QString path = folder.filePath(name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // A copy that a running key change still writes is marked in use.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      removeWithCompanions(path);
      ++removed;
    }
    ::close(fd);
  }
  return removed;
}

bool readCommittedBytes(const QString& file, const QString& key,
                        const std::function<bool(const char* data, qint64 size)>& write, int busyTimeoutMs) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw SqlError(SQLITE_CANTOPEN,
                   QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2").arg(quoted(file), f.errorString()));
  const QByteArray header = f.read(kPlainHeader.size());
  f.close();  // before SQLite holds a lock that closing this descriptor would drop
  const bool plain = header.isEmpty() || header == kPlainHeader;
  SqlDb db;
  db.setBusyTimeout(busyTimeoutMs);
  db.open(file, plain ? QString() : key, SqlDb::OpenMode::ReadWrite);
  // A deferred BEGIN and one read take the shared lock and keep it until
  // the end of the transaction; a writer may prepare its changes but not
  // write them into the file before then.
  db.exec(QStringLiteral("BEGIN"));
  db.scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
  // The bytes come through SQLite's own descriptor: closing a second one of
  // this process would release the process's locks on the file. Below the
  // pager nothing is deciphered, so they are the bytes of the file.
  sqlite3_file* handle = nullptr;
  if (sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK || !handle ||
      !handle->pMethods)
    throw SqlError(SQLITE_CANTOPEN, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(quoted(file)));
  sqlite3_int64 size = 0;
  int rc = handle->pMethods->xFileSize(handle, &size);
  if (rc != SQLITE_OK)
    throw SqlError(rc, QStringLiteral("Die Größe der Datei %1 kann nicht bestimmt werden.").arg(quoted(file)));
  QByteArray piece(1 << 20, Qt::Uninitialized);
  for (sqlite3_int64 offset = 0; offset < size;) {
    const int n = static_cast<int>(std::min<sqlite3_int64>(piece.size(), size - offset));
    rc = handle->pMethods->xRead(handle, piece.data(), n, offset);
    if (rc != SQLITE_OK)
      throw SqlError(rc, QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(quoted(file)));
    if (!write(piece.constData(), n)) return false;
    offset += n;
  }
  db.exec(QStringLiteral("COMMIT"));
  return true;
}

void setKey(const QString& file, const QString& newKey, int busyTimeoutMs) {
  if (newKey.isEmpty()) throw SqlError(SQLITE_MISUSE, QStringLiteral("Das neue Kennwort ist leer."));
  requireState(file, {}, SqlCipherState::Unencrypted,
               QStringLiteral("Datenbank %1 ist KEINE unverschlüsselte Datenbank!").arg(quoted(file)));
  reencrypt(file, {}, newKey, SqlCipherState::Aes256, busyTimeoutMs);
}

void removeKey(const QString& file, const QString& key, int busyTimeoutMs) {
  if (key.isEmpty()) throw SqlError(SQLITE_MISUSE, QStringLiteral("Das Kennwort ist leer."));
  requireState(file, key, SqlCipherState::Aes256,
               QStringLiteral("Datenbank %1 ist NICHT verschlüsselt!").arg(quoted(file)));
  reencrypt(file, key, {}, SqlCipherState::Unencrypted, busyTimeoutMs);
}

void changeKey(const QString& file, const QString& oldKey, const QString& newKey, int busyTimeoutMs) {
  if (oldKey.isEmpty() || newKey.isEmpty()) throw SqlError(SQLITE_MISUSE, QStringLiteral("Das Kennwort ist leer."));
  requireState(file, oldKey, SqlCipherState::Aes256,
               QStringLiteral("Datenbank %1 ist NICHT verschlüsselt!").arg(quoted(file)));
  reencrypt(file, oldKey, newKey, SqlCipherState::Aes256, busyTimeoutMs);
}

}  // namespace kib
