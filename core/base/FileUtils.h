#pragma once
// File routines: date, size and version of a file, the in-use test, opening
// text files with a message on failure, copying and moving with a
// newer-only option, joining text files, listing and searching folders, the
// temporary folder, and loading text files with the right encoding.
//
// "In use" means: some open file description holds a flock() on the file.
// Kibano takes that lock (TFileUseLock) on the files it keeps open, so the
// test also sees a file that another part of this very process holds. A
// file that several programs may keep open at once (the planning file) is
// held with a shared lock by each of them: the test still sees every one,
// and a program that wants to replace the file (an exclusive lock) gets it
// only when nobody else holds it. The test opens the file for reading only: a file the user
// may read but not write is not in use; a file that cannot be opened at all
// or a folder has a reason of its own.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// --- file use lock -----------------------------------------------------
class TFileUseLock {
 public:
  enum class Mode { Exclusive, Shared };
  TFileUseLock() = default;
  // Opens the (existing) file and takes the lock without waiting;
  // isLocked() tells whether that worked.
  explicit TFileUseLock(const QString& file, Mode mode = Mode::Exclusive);
  ~TFileUseLock();
  TFileUseLock(TFileUseLock&& other) noexcept;
  TFileUseLock& operator=(TFileUseLock&& other) noexcept;
  TFileUseLock(const TFileUseLock&) = delete;
  TFileUseLock& operator=(const TFileUseLock&) = delete;

  bool isLocked() const { return m_fd >= 0; }
  const QString& fileName() const { return m_file; }
  void release();

 private:
  int m_fd = -1;
  QString m_file;
};

// --- file facts --------------------------------------------------------
// Invalid when the file is missing.
QDateTime GetFileDateTime(const QString& file);
// In the local date-time format; empty when the file is missing.
QString GetFileDateTimeStr(const QString& file);
// -1 when not found.
qint64 GetFileSize(const QString& file);
// "major.minor.release.build"; only the running program carries a version
// here, any other file gives "?".
QString GetFileVersion(const QString& file);
QString GetProgramVersion();
enum class TFileUse { Missing, Free, InUse, NotAFile, CannotOpen };
// How the file can be used now; reason (when given) receives a German text
// for every outcome but Missing and Free.
TFileUse GetFileUse(const QString& file, QString* reason = nullptr);
QString FileUseReason(TFileUse use);
// True only when another open of the file holds the lock; a missing file
// and one that cannot be opened are not in use. With show, an in-use file is
// reported (title empty: "Konflikt").
bool IsFileLocked(const QString& file, const QString& title = QString(), bool show = true);
// The message of a file in use (title empty: "Konflikt"), also for uses
// that another program's database lock reveals.
void ShowFileInUse(const QString& file, const QString& title = QString());
bool IsValidFilePath(const QString& file);

// --- text files --------------------------------------------------------
// Mode 1 opens for reading, any other mode creates or rewrites; mode 2
// first refuses a file in use. A failed open is reported.
bool OpenTextFile(const QString& file, QFile& textFile, int mode);
bool DelFile(const QString& file);
// Appends the lines of file to the open text file, byte for byte.
void AppendFileToText(QFile& textFile, const QString& file);
// Appends first, then line (unless empty, written as UTF-8), then second to
// target; missing sources are skipped, a target in use is left alone.
void AppendFilesToFile(const QString& target, const QString& first, const QString& second, const QString& line);

// --- copying -----------------------------------------------------------
// Copies over the target, keeping the source's modification time. Refused
// when the names differ only in case, when both name the same file, and,
// with newerOnly, when the source is not later than the target.
bool CopyFileChecked(const QString& source, const QString& target, bool newerOnly);
// Copies, then deletes the source; true only when both succeeded.
bool MoveFileChecked(const QString& source, const QString& target);
// Every regular file of src matching the mask (case-insensitive; "*.*"
// means every file). False when a folder is missing or a copy or deletion
// failed; files left out by newerOnly are no failure.
bool CopyFilesByMask(const QString& sourceFolder, const QString& targetFolder, const QString& mask, bool newerOnly,
                     bool deleteSource);

// --- listing and searching ---------------------------------------------
void ListFiles(const QString& folder, const QString& mask, QStringList& list, bool withPath);
// Rows: name (or path), date-time text and size, joined by " — ".
void ListFilesWithInfo(const QString& folder, const QString& mask, QStringList& list, bool withPath);
void SearchFiles(const QString& folder, const QString& mask, QStringList& list, bool namesOnly, bool stopAtFirst,
                 bool clearFirst, bool withSubfolders);
// The user's temporary folder, ending with "/".
QString GetTempDir();
// The program's temporary folder, where every export and the update's
// downloads go: KibDat.TempPath, the signed-in account's own folder
// "Temp/<account>/" of the folder tree, ending with "/"; the user's
// temporary folder while there is none.
QString GetProgramTempDir();
// Whether the file lies directly in one of the two temporary folders.
bool IsInTempDir(const QString& file);
// A new, empty file with a unique name in the temporary folder; empty when
// none could be created.
QString GetTempFileName();

// --- encodings ---------------------------------------------------------
enum TFileEncoding { feUTF7, feUTF8, feUTF16LE, feUTF16BE, feANSI };

// Decided by the byte-order signature; ANSI without one.
TFileEncoding DetectFileEncoding(const QString& file);
// Mode 1 UTF-8, mode 2 UTF-16 LE, mode 3 detected encoding plus repair of
// single UTF-8 lines in an 8-bit file; any other mode: byte-order mark,
// else ANSI. A file that cannot be read leaves the list unchanged and the
// answer is false.
bool LoadStrListFromFile(const QString& file, QStringList& list, int mode);

// ANSI is Windows-1252. Bytes without a character there map to the C1
// control of the same number, so decoding and encoding round-trip; a
// character without a byte is encoded as "?".
QString DecodeAnsi(const QByteArray& bytes);
QByteArray EncodeAnsi(const QString& text);
bool IsAnsiEncodable(const QString& text);
QString DecodeUtf7(const QByteArray& bytes);
// Strictly valid UTF-8 holding at least one multi-byte sequence.
bool IsUtf8WithMultibyte(const QByteArray& bytes);
