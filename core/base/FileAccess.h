#pragma once
// Access rights of the files Kibano writes. Files that hold secrets or
// personal data give other accounts no access:
//  - private: the per-user settings files and exports to the temporary
//    folder, for the signed-in account only (0600);
//  - shared: the files of the base folder that a group of staff accounts
//    works on together (Kibano.INI, planning databases, the change
//    protocol), for the owner and the owner's group (0660).
// Every writer of such a file takes the rights from here. The data folders
// Kibano makes are open to the owner's group (0770) and pass their group on
// to what is made in them (set-group-ID), so that a second staff account of
// the group can open the files of a shared base folder.

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

enum class TFileAccess { Private, Shared };

QFileDevice::Permissions FileAccessPermissions(TFileAccess access);
// Gives an existing file the rights; false when that failed.
bool ApplyFileAccess(const QString& file, TFileAccess access);
// Creates the file empty with the rights when it is missing (an existing
// file is left alone); false when it could not be created.
bool CreateFileWithAccess(const QString& file, TFileAccess access);

// The rights of a file Kibano writes at `file`: private in a temporary
// folder (the system's or the program's), shared everywhere else.
TFileAccess FileAccessFor(const QString& file);

// Makes the data folder and any missing folder above it, each 0770 with the
// set-group-ID bit; folders that exist are left alone. False when a folder
// could not be made.
bool CreateDataFolder(const QString& folder);

// Gives a shared folder of this account the sticky bit when it lacks it: in
// a sticky folder only the owner of an entry may rename or remove it, so no
// other account of the group can move an account's own folder aside and put
// a link in its place. A folder of another account, a link or a missing
// folder is left alone (false); true when the folder has the bit.
bool MakeFolderSticky(const QString& folder);

// --- writing without following a link -----------------------------------
// Nothing Kibano writes goes through a symbolic link at the file's name:
// in a folder that other accounts may write to, such a link would point
// the write at a file of the signed-in account.

// Clears the way for a file about to be written at `file`: a symbolic link
// standing at its name is removed (the link itself; its target is never
// touched). Anything else there is left alone. False when a link is there
// and could not be removed.
bool RemoveLinkInTheWay(const QString& file);

// Opens `out` (its file name set) for writing without following a link at
// that name: a link in the way is removed first, the file is opened with
// O_NOFOLLOW, made with O_EXCL and the rights of `access` when missing.
// Without QIODevice::Append the file is emptied and given the rights; with
// it, an existing file keeps its rights. A name that is not a plain file
// (folder, pipe) is refused, and so is a file that has a second name (a
// hard link), which is made anew when it is rewritten. False when the file
// could not be opened; `out` is open only on success.
// An append adds to a file of this account. A private file of another
// account is removed and made anew. A shared file of another account (a
// protocol of the staff group, which every account of the group adds to)
// takes the lines only when it gives others no access at all and belongs
// to a group of this account; otherwise the append is refused and the file
// stays as it is. `out` is opened by its
// name (it can be closed and opened again): a rewrite as ReadWrite (that
// does not empty the file once more), an append as WriteOnly | Append.
bool OpenNoFollow(QFile& out, QIODevice::OpenMode mode, TFileAccess access);

// --- writing a file whole -------------------------------------------------
// A QSaveFile writes to what a link at its name points to. Every whole-file
// write goes through these two instead of opening a QSaveFile itself.

// Opens `out` (its file name set) with `mode` (WriteOnly, possibly Text) to
// write the file whole: a link at the name is removed first, and the new
// file gets `permissions` before anything is in it. A link put at the name
// while the file was opened drops the write. False with `error` (German)
// set when the file cannot be written; `out` then writes nothing.
bool OpenWholeFile(QSaveFile& out, QFileDevice::Permissions permissions, QString* error = nullptr,
                   QIODevice::OpenMode mode = QIODevice::WriteOnly);

// Writes `bytes` as the whole file at `file` with `permissions`, or nothing
// (the old file stays). False with `error` (German) set on failure.
bool WriteFileWhole(const QString& file, const QByteArray& bytes, QFileDevice::Permissions permissions,
                    QString* error = nullptr);

// --- a file a library writes by its name ---------------------------------
// A library that opens its output file by name follows a link someone put at
// that name, and a name beside the target lies in a folder other accounts may
// write to. Such a file is written into a fresh folder of this account alone,
// made beside the target (so that the final move stays on one file system)
// and held open: the library gets a name that leads through the held folder
// itself, so renaming the folder away or putting a link in its place changes
// nothing. The finished file is then moved onto the target in one step; a
// link at the target is replaced, never followed. The file and the folder
// are removed on every path that does not move the file. On a file system
// that shows the mount's owner and rights for every entry (USB sticks,
// Windows shares) owner and rights say nothing and are not checked.
class PrivateWriteFolder {
 public:
  // Makes the folder beside `target`; isValid() false and error() (German)
  // say why when it could not be made or held.
  explicit PrivateWriteFolder(const QString& target);
  ~PrivateWriteFolder();
  PrivateWriteFolder(const PrivateWriteFolder&) = delete;
  PrivateWriteFolder& operator=(const PrivateWriteFolder&) = delete;

  bool isValid() const { return folder_ >= 0; }
  const QString& error() const { return error_; }
  // The name to hand to the library (the target's file name inside the held
  // folder); empty when not valid.
  const QString& filePath() const { return filePath_; }
  // Moves the written file onto the target with `permissions`. False with
  // error() set when it is not a plain file of this account with one name,
  // or could not be moved; the target is then left as it was.
  bool moveOntoTarget(QFileDevice::Permissions permissions);

 private:
  // Removes the file and the folder (while its name still is this folder).
  void release();

  QString target_;
  QString folderPath_;
  QString filePath_;
  QString error_;
  int folder_ = -1;
  bool ownersFixed_ = false;  // a file system that shows the mount's owner for every entry
};

// --- the private temporary folder ---------------------------------------
// Every writer walks the folder's name again, so the folder is kept only
// where no other account can rename, remove or replace it or any folder on
// its way: another account of the staff group can rename the shared
// Kibano/Temp and put its own folder or a link under the account's name.
// The signed-in account's name as a file name: the system user name with
// every character but letters, digits, '.', '_' and '-' replaced by '_'; the
// user number when the name is empty or only dots.
QString AccountFolderName();

// Makes `folder` the signed-in account's own folder: created 0700 when
// missing, an own folder with other rights set to 0700. Refused (false,
// `refusal` set to a German text naming the folder) when the name is a
// symbolic link or not a folder, or when the folder belongs to another
// account: then nothing may be written there. A folder that cannot be
// created (its parent missing) is no refusal; the first write in it
// reports its own error.
bool PreparePrivateFolder(const QString& folder, QString* refusal);

// True when no account but this one and root can rename, remove or replace
// the folder (an absolute name) or any folder on its way: each folder on the
// way belongs to this account or root and is open to no one else for
// writing, or is sticky with the entry below it belonging to this account or
// root; no link is on the way.
bool IsOutOfOtherAccountsReach(const QString& folder);

// The signed-in account's private temporary folder, made 0700 and checked
// as PreparePrivateFolder does, with a final '/' and without links: the
// account's folder in the shared temporary folder `sharedTemp` when that is
// out of other accounts' reach (IsOutOfOtherAccountsReach); otherwise the
// account's own "kibano/Temp" in its cache folder (XDG_CACHE_HOME, else
// ~/.cache), else in its run-time folder (XDG_RUNTIME_DIR), under the same
// rule. Empty with `refusal` set (German, naming the folders tried) when no
// folder passes: nothing may be written then.
QString PreparePrivateTempFolder(const QString& sharedTemp, QString* refusal);
