/*
 * Tests and holds files with advisory flock locks, reads file facts (time, size, program version),
 * opens, appends, copies and lists files, names the temporary folders and loads text files in
 * several encodings. Locks all go through OpenForLock and TryLock: TFileUseLock keeps a lock for
 * its lifetime, while GetFileUse takes an exclusive test lock and drops it at once, so
 * IsFileLocked reports a file that another holder keeps locked. Copying runs through CopyOne,
 * which refuses a locked or identical target, writes through QSaveFile with the rights
 * FileAccessFor gives the target's place, and then gives the copy the source's time. Writes that
 * keep the file open (OpenTextFile, AppendFilesToFile) go through OpenNoFollow, so a link at the
 * name is never followed. Loading reads the whole file, picks the encoding from its first four
 * bytes, decodes it and splits it with SplitLines.
 */
#include "core/base/FileUtils.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>

#include "core/base/FileAccess.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/state/KibDat.h"

namespace {

// The program's version when the running program carries none.
constexpr const char* kProgramVersion = "1.0.0";

// Read-only: the lock needs no write access, so a file the user may only
// read is tested (and held) like any other.
int OpenForLock(const QString& file) {
  // O_NONBLOCK keeps the open from waiting on a named pipe, and O_CLOEXEC keeps the descriptor
  // (and so its lock) out of child processes. An open cut short by a signal is tried again; on
  // failure -1 is returned with errno from open, which GetFileUse reads.
  const QByteArray path = QFile::encodeName(file);
  int fd;
  do {
    fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// fstat looks at the object actually opened, not at the name a second time, so a name swapped
// after the open cannot pass the test.
bool IsRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// LOCK_NB never waits: a lock held through another open of the file makes this false at once. Only
// an interrupted call is retried.
bool TryLock(int fd, int operation) {
  int rc;
  do {
    rc = ::flock(fd, operation | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool TryExclusiveLock(int fd) { return TryLock(fd, LOCK_EX); }

// "a" gives "a/" and "a/" stays as it is. An empty name would give "/", so callers test for an
// empty folder first.
QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Masks compare without case; "*.*" and an empty mask mean every file, also
// one whose name has no dot.
bool NameMatches(const QString& name, const QString& mask) {
  if (mask.isEmpty() || mask == QLatin1String("*.*")) return true;
  return MatchesMask(name, mask, false);
}

// Regular files of a folder, hidden ones (".name") included, in name order.
QFileInfoList FilesOf(const QString& folder) {
  // Only the entries themselves are listed. Callers that recurse list the subfolders separately.
  QDir dir(folder);
  return dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

enum class CopyOutcome { Copied, Skipped, Failed };

// Failed for a source that is no plain file, for a target whose name is the same apart from case,
// for one file reached under two names, for a locked target and for any read, write or commit
// error. Skipped only when newerOnly finds the source not later than the target.
CopyOutcome CopyOne(const QString& source, const QString& target, bool newerOnly) {
  const QFileInfo src(source);
  if (!src.isFile()) return CopyOutcome::Failed;
  // UpperStr makes "A.TXT" and "a.txt" count as one name, so such a copy fails even where the file
  // system tells them apart.
  if (UpperStr(source) == UpperStr(target)) return CopyOutcome::Failed;
  const QFileInfo dst(target);
  if (dst.exists()) {
    // Two names of one file: copying would first empty it.
    if (src.canonicalFilePath() == dst.canonicalFilePath()) return CopyOutcome::Failed;
    // A target held through a TFileUseLock or any other flock, by this process or another, is not
    // overwritten.
    if (IsFileLocked(target, QString(), false)) return CopyOutcome::Failed;
  }
  if (newerOnly && !IsDateTextLater(GetFileDateTimeStr(source), GetFileDateTimeStr(target)))
    return CopyOutcome::Skipped;

  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return CopyOutcome::Failed;
  // Written beside the target and renamed over it, so a failed copy never
  // leaves a half target behind. QSaveFile writes to what a link names, so
  // a link at the target's name goes first.
  if (!RemoveLinkInTheWay(target)) return CopyOutcome::Failed;
  // QSaveFile writes to a temporary file beside the target. The target changes only at commit().
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return CopyOutcome::Failed;
  // The copy gets the rights of a file at its place, not the source's: a
  // planning file made from a template holds pupils' data.
  if (!out.setPermissions(FileAccessPermissions(FileAccessFor(target)))) {
    // Commit after cancelWriting discards the temporary file and leaves the target untouched. The
    // same pair is used on every failure below.
    out.cancelWriting();
    out.commit();
    return CopyOutcome::Failed;
  }
  // 1 << 16 is a 65,536-byte chunk, so a large file is never held in memory whole.
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 got = in.read(buffer.data(), buffer.size());
    if (got < 0) {
      out.cancelWriting();
      out.commit();
      return CopyOutcome::Failed;
    }
    if (got == 0) break;
    // A short write counts as a failure, so a partial copy is never committed.
    if (out.write(buffer.constData(), got) != got) {
      out.cancelWriting();
      out.commit();
      return CopyOutcome::Failed;
    }
  }
  if (!out.commit()) return CopyOutcome::Failed;
  // The copy keeps the source's time, so a later newer-only copy sees both
  // as equal.
  QFile stamp(target);
  // Append mode opens without emptying the file, and setFileTime needs it open. If this fails, the
  // copy still counts as Copied, only with the new time.
  if (stamp.open(QIODevice::Append)) stamp.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
  return CopyOutcome::Copied;
}

// Splits at CR LF, CR or LF; a final line break gives no empty last line.
template <typename Text>
QList<Text> SplitLines(const Text& text) {
  // "a\r\nb\rc\n" gives "a", "b", "c": at the CR after "a" the LF is skipped, and the final LF
  // leaves start equal to n, so no empty line is added. "a\n\nb" gives "a", "", "b", and an empty
  // text gives no lines. The same template splits both QByteArray and QString.
  QList<Text> lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = text.at(i);
    if (c == '\r' || c == '\n') {
      lines.append(text.mid(start, i - start));
      if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

QString DecodeUtf16(const QByteArray& bytes, bool littleEndian) {
  // The byte-order mark is taken off by the caller; one left inside is text.
  QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                         QStringConverter::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

QByteArray WithoutPrefix(const QByteArray& bytes, const char* prefix) {
  // Takes off the prefix only when it is there (three bytes for the UTF-8 mark, two for UTF-16).
  // Other bytes pass unchanged.
  return bytes.startsWith(prefix) ? bytes.mid(qstrlen(prefix)) : bytes;
}

// feANSI, and any value the switch does not list, ends in DecodeAnsi.
QString DecodeAs(const QByteArray& bytes, TFileEncoding encoding) {
  switch (encoding) {
    case feUTF7: {
      // The signature decodes to a byte-order mark, which is no text.
      QString text = DecodeUtf7(bytes);
      if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
      return text;
    }
    case feUTF8:
      return QString::fromUtf8(WithoutPrefix(bytes, "\xEF\xBB\xBF"));
    case feUTF16LE:
      return DecodeUtf16(WithoutPrefix(bytes, "\xFF\xFE"), true);
    case feUTF16BE:
      return DecodeUtf16(WithoutPrefix(bytes, "\xFE\xFF"), false);
    case feANSI:
      break;
  }
  return DecodeAnsi(bytes);
}

TFileEncoding EncodingOfBytes(const QByteArray& head) {
  // Checked first and needs four bytes: "+/v" followed by one of '8', '9', '+' or '/'. A head
  // shorter than two bytes always yields feANSI.
  if (head.size() >= 4 && head.startsWith("+/v") && QByteArrayView("89+/").contains(head.at(3))) return feUTF7;
  if (head.startsWith("\xEF\xBB\xBF")) return feUTF8;
  if (head.startsWith("\xFF\xFE")) return feUTF16LE;
  if (head.startsWith("\xFE\xFF")) return feUTF16BE;
  return feANSI;
}

// Depth first: the folder's own files in name order come first, then each subfolder in turn.
// `folder` must end in '/'. Once stopAtFirst finds a hit, `stopped` ends every level of the
// recursion. With namesOnly, equal names from different subfolders are listed more than once.
void SearchIn(const QString& folder, const QString& mask, QStringList& list, bool namesOnly, bool stopAtFirst,
              bool withSubfolders, bool& stopped) {
  for (const QFileInfo& fi : FilesOf(folder)) {
    if (!NameMatches(fi.fileName(), mask)) continue;
    list.append(namesOnly ? fi.fileName() : folder + fi.fileName());
    if (stopAtFirst) {
      stopped = true;
      return;
    }
  }
  if (!withSubfolders) return;
  // Linked folders are not followed: a link back up would never end.
  const QFileInfoList subs = QDir(folder).entryInfoList(
      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& sub : subs) {
    SearchIn(folder + sub.fileName() + QLatin1Char('/'), mask, list, namesOnly, stopAtFirst, withSubfolders, stopped);
    if (stopped) return;
  }
}

}  // namespace

// --- TFileUseLock -------------------------------------------------------

TFileUseLock::TFileUseLock(const QString& file, Mode mode) : m_file(file) {
  // The descriptor is kept only when the file opened, is a plain file and the lock was granted at
  // once. On any later failure it is closed, so no lock is left behind.
  const int fd = OpenForLock(file);
  if (fd < 0) return;
  if (!IsRegularFile(fd) || !TryLock(fd, mode == Mode::Shared ? LOCK_SH : LOCK_EX)) {
    ::close(fd);
    return;
  }
  m_fd = fd;
}

TFileUseLock::~TFileUseLock() { release(); }

// The moved-from object gets -1, so only one object unlocks and closes the descriptor.
TFileUseLock::TFileUseLock(TFileUseLock&& other) noexcept : m_fd(other.m_fd), m_file(std::move(other.m_file)) {
  other.m_fd = -1;
}

// Our own lock is dropped before the other's is taken over. The self-check keeps a self-move from
// closing the descriptor it keeps.
TFileUseLock& TFileUseLock::operator=(TFileUseLock&& other) noexcept {
  if (this != &other) {
    release();
    m_fd = other.m_fd;
    m_file = std::move(other.m_file);
    other.m_fd = -1;
  }
  return *this;
}

// The -1 test makes a second release (or the destructor after a move) do nothing.
void TFileUseLock::release() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
}

// --- file facts ----------------------------------------------------------

QDateTime GetFileDateTime(const QString& file) {
  const QFileInfo fi(file);
  return fi.exists() ? fi.lastModified() : QDateTime();
}

QString GetFileDateTimeStr(const QString& file) { return DateTimeToText(GetFileDateTime(file)); }

qint64 GetFileSize(const QString& file) {
  const QFileInfo fi(file);
  // -1 for a missing name or one that is no plain file, such as a folder.
  return fi.isFile() ? fi.size() : -1;
}

QString GetFileVersion(const QString& file) {
  const QFileInfo fi(file);
  if (file.isEmpty() || !fi.exists()) return QStringLiteral("?");
  const QString self = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                    : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  // Canonical paths let a link or a relative name to the program match its own path.
  if (self.isEmpty() || fi.canonicalFilePath() != QFileInfo(self).canonicalFilePath()) return QStringLiteral("?");
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QString::fromLatin1(kProgramVersion);
  QStringList parts = version.split(QLatin1Char('.'));
  while (parts.size() < 4) parts.append(QStringLiteral("0"));
  return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString GetProgramVersion() {
  return GetFileVersion(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                     : QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
}

// Checks run in this order: missing, cannot open, not a plain file, then the exclusive test lock.
// A lock of either kind held through another open, even a TFileUseLock of this same process, gives
// InUse.
TFileUse GetFileUse(const QString& file, QString* reason) {
  if (reason) reason->clear();
  if (file.isEmpty() || !QFileInfo::exists(file)) return TFileUse::Missing;
  const int fd = OpenForLock(file);
  if (fd < 0) {
    // errno is saved before the QFileInfo calls, which may change it.
    const int err = errno;
    if (QFileInfo(file).isDir()) {
      if (reason) *reason = FileUseReason(TFileUse::NotAFile);
      return TFileUse::NotAFile;
    }
    if (reason)
      *reason = FileUseReason(TFileUse::CannotOpen) + QStringLiteral(" (") +
                QString::fromLocal8Bit(std::strerror(err)) + QLatin1Char(')');
    return TFileUse::CannotOpen;
  }
  TFileUse use = TFileUse::Free;
  if (!IsRegularFile(fd))
    use = TFileUse::NotAFile;
  else if (!TryExclusiveLock(fd))
    use = TFileUse::InUse;
  ::close(fd);  // also drops the test lock
  if (reason && use != TFileUse::Free) *reason = FileUseReason(use);
  return use;
}

// Free, and any value the switch does not list, give an empty text.
QString FileUseReason(TFileUse use) {
  switch (use) {
    case TFileUse::Missing:
      return QStringLiteral("Die Datei ist nicht vorhanden.");
    case TFileUse::InUse:
      return QStringLiteral("Die Datei wird von einem anderen Programm verwendet.");
    case TFileUse::NotAFile:
      return QStringLiteral("Der Name bezeichnet einen Ordner, keine Datei.");
    case TFileUse::CannotOpen:
      return QString::fromUtf8("Die Datei kann nicht geöffnet werden.");
    case TFileUse::Free:
      break;
  }
  return QString();
}

// Only InUse counts as locked. A missing or unopenable file gives false.
bool IsFileLocked(const QString& file, const QString& title, bool show) {
  const bool inUse = GetFileUse(file) == TFileUse::InUse;
  if (inUse && show) ShowFileInUse(file, title);
  return inUse;
}

void ShowFileInUse(const QString& file, const QString& title) {
  ShowTaskDialog(title.isEmpty() ? QStringLiteral("Konflikt") : title,
                 QStringLiteral("Fehler: Gemeinsamer Dateizugriff!"),
                 QStringLiteral("Die Datei '") + file + QStringLiteral("' wird bereits verwendet!"), mtWarning, mbOK);
}

// Checks the name and that its parent folder exists, not the file itself. "/tmp/" has an empty
// file name and fails, and a name over 255 bytes in the local encoding fails too.
bool IsValidFilePath(const QString& file) {
  const QFileInfo fi(file);
  const QString name = fi.fileName();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  if (name.contains(QChar(0)) || QFile::encodeName(name).size() > 255) return false;
  return QFileInfo(fi.absolutePath()).isDir();
}

// --- text files ------------------------------------------------------------

bool OpenTextFile(const QString& file, QFile& textFile, int mode) {
  // Mode 1 opens for reading. Mode 2 first refuses a locked file, with a dialog. Any other value
  // opens for writing without that lock test.
  if (mode == 2 && IsFileLocked(file, QString::fromUtf8("Datei öffnen"), true)) return false;
  // A file still open in `textFile` is closed before the name is changed.
  if (textFile.isOpen()) textFile.close();
  textFile.setFileName(file);
  // A file written anew holds what the program writes into it: the rule's
  // rights, set before the first byte; a link at its name is not followed.
  const bool opened = mode == 1 ? textFile.open(QIODevice::ReadOnly | QIODevice::Text)
                                : OpenNoFollow(textFile, QIODevice::WriteOnly | QIODevice::Text, FileAccessFor(file));
  if (opened) return true;
  ShowTaskMessage(QStringLiteral("Die Datei\n") + file + QString::fromUtf8("\nkann nicht geöffnet werden!"), mtError,
                  mbOK);
  return false;
}

bool DelFile(const QString& file) { return QFile::remove(file); }

// Bytes are copied undecoded, each line ending in "\n" whatever the source used. A last line
// without a line break gets one, and an empty name or an unreadable file adds nothing.
void AppendFileToText(QFile& textFile, const QString& file) {
  if (file.isEmpty()) return;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = in.readAll();
  for (const QByteArray& line : SplitLines(bytes)) {
    textFile.write(line);
    textFile.write("\n");
  }
}

// Writes `first`, then `line` as UTF-8 when it is not empty, then `second`. A locked or unopenable
// target is left without a message, and `out` closes when it goes out of scope.
void AppendFilesToFile(const QString& target, const QString& first, const QString& second, const QString& line) {
  if (IsFileLocked(target, QString(), false)) return;
  QFile out(target);
  if (!OpenNoFollow(out, QIODevice::WriteOnly | QIODevice::Append, FileAccessFor(target))) return;
  AppendFileToText(out, first);
  if (!line.isEmpty()) {
    out.write(line.toUtf8());
    out.write("\n");
  }
  AppendFileToText(out, second);
}

// --- copying ---------------------------------------------------------------

bool CopyFileChecked(const QString& source, const QString& target, bool newerOnly) {
  return CopyOne(source, target, newerOnly) == CopyOutcome::Copied;
}

// The source is removed only after a copy fully succeeded. If that removal fails, both files
// remain and false is returned.
bool MoveFileChecked(const QString& source, const QString& target) {
  if (!CopyFileChecked(source, target, false)) return false;
  return QFile::remove(source);
}

// Only plain files directly in the source folder are copied. A failure does not stop the loop, it
// only makes the result false. A Skipped file keeps its source even with deleteSource.
bool CopyFilesByMask(const QString& sourceFolder, const QString& targetFolder, const QString& mask, bool newerOnly,
                     bool deleteSource) {
  if (sourceFolder.isEmpty() || targetFolder.isEmpty() || !QFileInfo(sourceFolder).isDir() ||
      !QFileInfo(targetFolder).isDir())
    return false;
  const QString src = WithSlash(sourceFolder);
  const QString dst = WithSlash(targetFolder);
  bool ok = true;
  for (const QFileInfo& fi : FilesOf(src)) {
    if (!NameMatches(fi.fileName(), mask)) continue;
    switch (CopyOne(src + fi.fileName(), dst + fi.fileName(), newerOnly)) {
      case CopyOutcome::Copied:
        if (deleteSource && !QFile::remove(src + fi.fileName())) ok = false;
        break;
      case CopyOutcome::Skipped:
        break;
      case CopyOutcome::Failed:
        ok = false;
        break;
    }
  }
  return ok;
}

// --- listing and searching ---------------------------------------------------

void ListFiles(const QString& folder, const QString& mask, QStringList& list, bool withPath) {
  // The list is emptied even when the folder is missing.
  list.clear();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QString dir = WithSlash(folder);
  for (const QFileInfo& fi : FilesOf(dir)) {
    if (NameMatches(fi.fileName(), mask)) list.append(withPath ? dir + fi.fileName() : fi.fileName());
  }
}

void ListFilesWithInfo(const QString& folder, const QString& mask, QStringList& list, bool withPath) {
  list.clear();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QString dir = WithSlash(folder);
  const QString sep = SpaltenTrenner;
  for (const QFileInfo& fi : FilesOf(dir)) {
    if (!NameMatches(fi.fileName(), mask)) continue;
    const QString path = dir + fi.fileName();
    // Each entry is the name or path, the time text and the size (-1 when it is no longer a file),
    // joined by SpaltenTrenner.
    list.append((withPath ? path : fi.fileName()) + sep + GetFileDateTimeStr(path) + sep +
                QString::number(GetFileSize(path)));
  }
}

void SearchFiles(const QString& folder, const QString& mask, QStringList& list, bool namesOnly, bool stopAtFirst,
                 bool clearFirst, bool withSubfolders) {
  // Without clearFirst the hits are added after what the list already holds.
  if (clearFirst) list.clear();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  // Collected apart and added at once, so the caller's list changes in one step.
  QStringList found;
  bool stopped = false;
  SearchIn(WithSlash(folder), mask, found, namesOnly, stopAtFirst, withSubfolders, stopped);
  list.append(found);
}

QString GetTempDir() { return WithSlash(QDir::tempPath()); }

// The program's own temporary folder when KibDat.TempPath is set, else the system's, always ending
// in '/'.
QString GetProgramTempDir() { return KibDat.TempPath.isEmpty() ? GetTempDir() : WithSlash(KibDat.TempPath); }

bool IsInTempDir(const QString& file) {
  // Only the file's direct folder is compared, by canonical path: a file in a subfolder of a
  // temporary folder is not counted. An empty canonical path (a missing folder) gives false.
  const QString folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) return false;
  for (const QString& temp : {GetTempDir(), GetProgramTempDir()})
    if (QFileInfo(temp).canonicalFilePath() == folder) return true;
  return false;
}

QString GetTempFileName() {
  // The file is created empty and kept after `tmp` goes out of scope, so the caller owns it and
  // must remove it. An empty name means it could not be made.
  QTemporaryFile tmp(GetTempDir() + QStringLiteral("kib_XXXXXX.tmp"));
  tmp.setAutoRemove(false);
  if (!tmp.open()) return QString();
  const QString name = tmp.fileName();
  tmp.close();
  return name;
}

// --- encodings ---------------------------------------------------------------

TFileEncoding DetectFileEncoding(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return feANSI;
  // Four bytes cover every signature EncodingOfBytes knows. An unreadable file counts as ANSI.
  return EncodingOfBytes(in.read(4));
}

// Mode 1 decodes as UTF-8 and mode 2 as UTF-16LE, each dropping its mark when present. Mode 3
// detects the encoding and repairs lines line by line. Any other mode uses only a byte-order mark.
// `list` is replaced only on success and keeps its old contents on failure.
bool LoadStrListFromFile(const QString& file, QStringList& list, int mode) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  // readAll can stop early on a read error, and a partial text is not loaded.
  if (in.error() != QFileDevice::NoError) return false;

  QStringList lines;
  if (mode == 1) {
    lines = SplitLines(DecodeAs(bytes, feUTF8));
  } else if (mode == 2) {
    lines = SplitLines(DecodeAs(bytes, feUTF16LE));
  } else if (mode == 3) {
    const TFileEncoding encoding = EncodingOfBytes(bytes.left(4));
    if (encoding == feANSI) {
      // An 8-bit file may hold single lines written as UTF-8.
      for (const QByteArray& raw : SplitLines(bytes))
        lines.append(IsUtf8WithMultibyte(raw) ? QString::fromUtf8(raw) : DecodeAnsi(raw));
    } else {
      for (const QString& line : SplitLines(DecodeAs(bytes, encoding))) {
        // A line that was UTF-8 encoded twice: its 8-bit form is UTF-8.
        if (IsAnsiEncodable(line)) {
          const QByteArray raw = EncodeAnsi(line);
          if (IsUtf8WithMultibyte(raw)) {
            lines.append(QString::fromUtf8(raw));
            continue;
          }
        }
        lines.append(line);
      }
    }
  } else {
    // Byte-order mark or ANSI; a UTF-7 signature is no byte-order mark.
    TFileEncoding encoding = EncodingOfBytes(bytes.left(4));
    // Outside mode 3 such a file is read as ANSI, signature bytes included.
    if (encoding == feUTF7) encoding = feANSI;
    lines = SplitLines(DecodeAs(bytes, encoding));
  }
  list = lines;
  return true;
}
