#include "core/base/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/base/FileUtils.h"

using namespace Qt::StringLiterals;

namespace {

mode_t ModeOf(TFileAccess access) { return access == TFileAccess::Private ? 0600 : 0660; }

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool InOwnGroups(gid_t gid) {
  if (gid == ::getegid()) return true;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(n));
  const int got = ::getgroups(n, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether lines of this account may be added to the existing file: what it
// holds goes only where it may be read by this account alone (private) or
// by the staff group (shared).
bool MayAppendTo(const struct stat& st, TFileAccess access) {
  if (st.st_uid == ::geteuid()) return true;
  if (access == TFileAccess::Private) return false;
  return (st.st_mode & S_IRWXO) == 0 && InOwnGroups(st.st_gid);
}

// The file opened for writing, or -1. A name that shows a link, vanishes
// or loses its only name between the steps is tried again, so a link put
// there in between is removed as well, never followed.
int OpenRegularFileNoFollow(const QString& file, bool append, TFileAccess access) {
  const QByteArray path = QFile::encodeName(file);
  if (path.isEmpty()) return -1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!RemoveLinkInTheWay(file)) return -1;
    int fd = OpenRetrying(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ModeOf(access));
    if (fd >= 0) {
      // Made with the rights (narrowed by the umask), then given them exactly.
      if (::fchmod(fd, ModeOf(access)) == 0) return fd;
      ::close(fd);
      return -1;
    }
    if (errno != EEXIST) return -1;
    // O_NONBLOCK: a pipe at the name must not hang the open.
    fd = OpenRetrying(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : 0));
    if (fd < 0) {
      if (errno == ELOOP || errno == ENOENT) continue;
      return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return -1;
    }
    if (st.st_nlink > 1) {
      // The same bytes under a second name, possibly a file of someone
      // else's choosing: never written into. A rewrite makes the file anew.
      ::close(fd);
      if (append || ::unlink(path.constData()) != 0) return -1;
      continue;
    }
    if (append && !MayAppendTo(st, access)) {
      ::close(fd);
      // A private file of another account goes and is made anew; a shared
      // one holds lines of the group and is refused, never thrown away.
      if (access == TFileAccess::Shared || ::unlink(path.constData()) != 0) return -1;
      continue;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    const bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 &&
                    (append || (::ftruncate(fd, 0) == 0 && ::fchmod(fd, ModeOf(access)) == 0));
    if (ok) return fd;
    ::close(fd);
    return -1;
  }
  return -1;
}

QString PrivateFolderRefusal(const QString& folder, const QString& why) {
  return u"Der Ordner für temporäre Dateien '"_s + folder + u"' "_s + why +
         u" Damit keine Datei über ihn in falsche Hände gerät, wird das Programm beendet."_s;
}

}  // namespace

QFileDevice::Permissions FileAccessPermissions(TFileAccess access) {
  QFileDevice::Permissions p =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
  if (access == TFileAccess::Shared) p |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
  return p;
}

bool ApplyFileAccess(const QString& file, TFileAccess access) {
  const QByteArray path = QFile::encodeName(file);
  return !path.isEmpty() && ::chmod(path.constData(), ModeOf(access)) == 0;
}

bool CreateFileWithAccess(const QString& file, TFileAccess access) {
  const QByteArray path = QFile::encodeName(file);
  if (path.isEmpty()) return false;
  int fd;
  do {
    // The rights are given at creation (then narrowed by the umask and set
    // exactly), so the file is never open to others in between.
    fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ModeOf(access));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST;
  const bool ok = ::fchmod(fd, ModeOf(access)) == 0;
  ::close(fd);
  return ok;
}

TFileAccess FileAccessFor(const QString& file) {
  return IsInTempDir(file) ? TFileAccess::Private : TFileAccess::Shared;
}

bool CreateDataFolder(const QString& folder) {
  const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  if (QFileInfo(path).isDir()) return true;
  const QString parent = QFileInfo(path).absolutePath();
  if (parent != path && !CreateDataFolder(parent)) return false;
  const QByteArray name = QFile::encodeName(path);
  constexpr mode_t kMode = S_ISGID | 0770;
  if (::mkdir(name.constData(), kMode) != 0) return errno == EEXIST && QFileInfo(path).isDir();
  // mkdir narrows the mode by the umask; the folder gets it exactly.
  return ::chmod(name.constData(), kMode) == 0;
}

bool MakeFolderSticky(const QString& folder) {
  const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
  if (path.isEmpty()) return false;
  // Checked and changed on the opened folder, never through a link.
  const int fd = OpenRetrying(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !(st.st_mode & S_ISVTX)) ok = st.st_uid == ::geteuid() && ::fchmod(fd, (st.st_mode & 07777) | S_ISVTX) == 0;
  ::close(fd);
  return ok;
}

bool RemoveLinkInTheWay(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  if (path.isEmpty()) return false;
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
  if (!S_ISLNK(st.st_mode)) return true;
  return ::unlink(path.constData()) == 0 || errno == ENOENT;
}

bool OpenNoFollow(QFile& out, QIODevice::OpenMode mode, TFileAccess access) {
  if (out.isOpen()) out.close();
  const bool append = mode.testFlag(QIODevice::Append);
  const int fd = OpenRegularFileNoFollow(out.fileName(), append, access);
  if (fd < 0) return false;
  // The QFile opens the file by its name, so that it keeps the name and can
  // be closed and opened again as its callers expect. It neither empties
  // the file (done above) nor creates one, and it is kept only when its
  // name still leads to the file checked here: a link put in between is
  // opened, but never written.
  const QIODevice::OpenMode keep = mode & QIODevice::Text;
  const QIODevice::OpenMode how = append ? keep | QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly
                                         : keep | QIODevice::ReadWrite | QIODevice::ExistingOnly;
  struct stat checked {};
  bool ok = ::fstat(fd, &checked) == 0 && out.open(how);
  if (ok) {
    struct stat opened {};
    ok = ::fstat(out.handle(), &opened) == 0 && opened.st_dev == checked.st_dev && opened.st_ino == checked.st_ino;
    if (!ok) out.close();
  }
  ::close(fd);
  return ok;
}

bool OpenWholeFile(QSaveFile& out, QFileDevice::Permissions permissions, QString* error, QIODevice::OpenMode mode) {
  const QString file = out.fileName();
  auto fail = [&](const QString& why) {
    if (error) *error = u"Die Datei '"_s + file + u"' kann nicht geschrieben werden: "_s + why;
    if (out.isOpen()) out.cancelWriting();
    return false;
  };
  if (!RemoveLinkInTheWay(file)) return fail(u"eine Verknüpfung steht im Weg."_s);
  if (!out.open(mode | QIODevice::WriteOnly)) return fail(out.errorString());
  // The open followed a link put there since: what it would replace is
  // not this file.
  if (QFileInfo(file).isSymLink()) return fail(u"eine Verknüpfung steht im Weg."_s);
  if (!out.setPermissions(permissions)) return fail(out.errorString());
  return true;
}

bool WriteFileWhole(const QString& file, const QByteArray& bytes, QFileDevice::Permissions permissions,
                    QString* error) {
  QSaveFile out(file);
  if (!OpenWholeFile(out, permissions, error)) return false;
  if (out.write(bytes) != bytes.size() || !out.commit()) {
    if (error) *error = u"Die Datei '"_s + file + u"' konnte nicht gespeichert werden: "_s + out.errorString();
    out.cancelWriting();
    return false;
  }
  return true;
}

namespace {

mode_t ModeOfPermissions(QFileDevice::Permissions p) {
  mode_t mode = 0;
  if (p & QFileDevice::ReadOwner) mode |= 0400;
  if (p & QFileDevice::WriteOwner) mode |= 0200;
  if (p & QFileDevice::ExeOwner) mode |= 0100;
  if (p & QFileDevice::ReadGroup) mode |= 0040;
  if (p & QFileDevice::WriteGroup) mode |= 0020;
  if (p & QFileDevice::ExeGroup) mode |= 0010;
  if (p & QFileDevice::ReadOther) mode |= 0004;
  if (p & QFileDevice::WriteOther) mode |= 0002;
  if (p & QFileDevice::ExeOther) mode |= 0001;
  return mode;
}

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// True when the opened folder has no entry at all.
bool FolderIsEmpty(int folder) {
  const int copy = ::dup(folder);
  if (copy < 0) return false;
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    ::close(copy);
    return false;
  }
  ::rewinddir(dir);  // the copy shares the handle's position
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// File systems that keep no owner or rights per file (USB sticks, Windows
// shares without Unix extensions): every entry shows those of the mount, so
// they cannot tell what this account made, and no other account can make an
// entry that shows other ones.
bool OwnersFixedByMount(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4d44ul:      // FAT
    case 0x2011bab0ul:  // exFAT
    case 0x5346544eul:  // NTFS
    case 0x65735546ul:  // FUSE (NTFS and exFAT drivers)
    case 0xff534d42ul:  // CIFS
    case 0xfe534d42ul:  // SMB2
    case 0x517bul:      // SMB
      return true;
    default:
      return false;
  }
}

}  // namespace

PrivateWriteFolder::PrivateWriteFolder(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
  const QFileInfo info(target_);
  const QString parent = info.absolutePath();
  QByteArray pattern = QFile::encodeName(parent + u"/.kibano-"_s) + "XXXXXX";
  auto fail = [&](const QString& why) {
    error_ = u"Im Ordner '"_s + parent + u"' kann kein eigener Arbeitsordner angelegt werden: "_s + why;
    release();
  };
  if (!::mkdtemp(pattern.data())) {
    fail(SystemError() + u'.');
    return;
  }
  folderPath_ = QFile::decodeName(pattern);
  folder_ = OpenRetrying(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // What is held must be what was made: a folder of this account, closed to
  // everyone else and empty. Another account may have swapped the name in
  // between; the folder then stays where it is, and so does theirs.
  struct stat held {};
  if (folder_ < 0 || ::fstat(folder_, &held) != 0) {
    fail(SystemError() + u'.');
    return;
  }
  ownersFixed_ = OwnersFixedByMount(folder_);
  const bool own = ownersFixed_ || (held.st_uid == ::geteuid() && (held.st_mode & 077) == 0);
  if (!own || !FolderIsEmpty(folder_)) {
    ::close(folder_);
    folder_ = -1;
    fail(u"der Arbeitsordner wurde ausgetauscht."_s);
    return;
  }
  // The held folder by its handle: a name that no rename or link in the
  // shared folder can redirect.
  const QByteArray handle = "/proc/self/fd/" + QByteArray::number(folder_);
  struct stat viaHandle {};
  QString base;
  if (::stat(handle.constData(), &viaHandle) == 0 && SameFile(viaHandle, held)) {
    base = QFile::decodeName(handle);
  } else {
    // Without the process file system the folder goes by its own name, which
    // is only safe where no other account may rename the entries beside it.
    struct stat around {};
    if (::stat(QFile::encodeName(parent).constData(), &around) != 0) {
      fail(SystemError() + u'.');
      return;
    }
    const bool othersMayRename = (around.st_mode & 022) != 0 && !(around.st_mode & S_ISVTX);
    if (othersMayRename) {
      fail(u"der Arbeitsordner kann nicht über seinen Griff erreicht werden."_s);
      return;
    }
    base = folderPath_;
  }
  filePath_ = base + u'/' + info.fileName();
}

PrivateWriteFolder::~PrivateWriteFolder() { release(); }

void PrivateWriteFolder::release() {
  if (folder_ < 0) return;
  ::unlinkat(folder_, QFile::encodeName(QFileInfo(target_).fileName()).constData(), 0);
  // The folder goes by its name only while that name still is this folder.
  struct stat held {};
  struct stat named {};
  const QByteArray path = QFile::encodeName(folderPath_);
  if (::fstat(folder_, &held) == 0 && ::lstat(path.constData(), &named) == 0 && SameFile(held, named))
    ::rmdir(path.constData());
  ::close(folder_);
  folder_ = -1;
}

bool PrivateWriteFolder::moveOntoTarget(QFileDevice::Permissions permissions) {
  if (folder_ < 0) return false;
  const QByteArray name = QFile::encodeName(QFileInfo(target_).fileName());
  auto fail = [&](const QString& why) {
    error_ = u"Die fertige Datei kann nicht an ihren Platz gebracht werden: "_s + why;
    return false;
  };
  const int fd = ::openat(folder_, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(u"sie fehlt ("_s + SystemError() + u")."_s);
  struct stat st {};
  bool ok =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (ownersFixed_ || st.st_uid == ::geteuid()) && st.st_nlink == 1;
  if (ok) ok = ::fchmod(fd, ModeOfPermissions(permissions)) == 0 || ownersFixed_;
  ::close(fd);
  if (!ok) return fail(u"sie ist keine eigene Datei mehr."_s);
  // rename replaces whatever stands at the target, a link included, and
  // never writes through it.
  if (::renameat(folder_, name.constData(), AT_FDCWD, QFile::encodeName(target_).constData()) != 0)
    return fail(SystemError() + u'.');
  return true;
}

QString AccountFolderName() {
  const uid_t uid = ::geteuid();
  QString name;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    name = QString::fromLocal8Bit(found->pw_name);
  if (name.isEmpty()) name = qEnvironmentVariable("USER");
  for (QChar& c : name) {
    const bool safe = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                      c == u'_' || c == u'-';
    if (!safe) c = u'_';
  }
  if (name.count(u'.') == name.size()) name = QString::number(uid);
  return name;
}

bool PreparePrivateFolder(const QString& folder, QString* refusal) {
  const QString clean = QDir::cleanPath(folder);
  const QByteArray path = QFile::encodeName(clean);
  auto refuse = [&](const QString& why) {
    if (refusal) *refusal = PrivateFolderRefusal(clean, why);
    return false;
  };
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    qWarning("Kibano: folder %s could not be created", path.constData());
    return true;
  }
  // Checked on the opened folder, so what is checked is what is kept.
  const int fd = OpenRetrying(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int openError = errno;
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) return refuse(u"ist eine Verknüpfung."_s);
    if (openError == ENOTDIR) return refuse(u"ist kein Ordner."_s);
    return refuse(u"kann nicht geöffnet werden: "_s + QString::fromLocal8Bit(std::strerror(openError)) + u'.');
  }
  struct stat st {};
  QString why;
  if (::fstat(fd, &st) != 0)
    why = u"kann nicht geprüft werden: "_s + QString::fromLocal8Bit(std::strerror(errno)) + u'.';
  else if (st.st_uid != ::geteuid())
    why = u"gehört einem anderen Benutzerkonto."_s;
  else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
    why = u"kann nicht auf das eigene Benutzerkonto beschränkt werden: "_s +
          QString::fromLocal8Bit(std::strerror(errno)) + u'.';
  ::close(fd);
  return why.isEmpty() || refuse(why);
}

namespace {

bool IsTrustedOwner(uid_t uid) { return uid == ::geteuid() || uid == 0; }

// No one but this account and root can rename, remove or replace the entry
// `child` of the folder `parent`: the folder is theirs and either open to
// no one else for writing, or sticky (then only the owner of an entry may
// move it) with the entry theirs as well.
bool EntryIsHeld(const struct stat& parent, const struct stat& child) {
  if (!IsTrustedOwner(parent.st_uid)) return false;
  if ((parent.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
  return (parent.st_mode & S_ISVTX) != 0 && IsTrustedOwner(child.st_uid);
}

// Walks the absolute path from the root folder by the opened folders,
// never through a link: true when every folder on the way, the last one
// included, is held as EntryIsHeld says.
bool WayIsHeld(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  if (!clean.startsWith(u'/')) return false;
  int fd = OpenRetrying("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat parent {};
  bool held = ::fstat(fd, &parent) == 0;
  for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
    if (!held) break;
    const QByteArray name = QFile::encodeName(part);
    struct stat child {};
    held = ::fstatat(fd, name.constData(), &child, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(child.st_mode) &&
           EntryIsHeld(parent, child);
    if (!held) break;
    const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(fd);
    fd = next;
    // What was opened is what was checked.
    held = fd >= 0 && ::fstat(fd, &parent) == 0 && parent.st_dev == child.st_dev && parent.st_ino == child.st_ino;
  }
  if (fd >= 0) ::close(fd);
  return held;
}

// Makes the missing folders of `folder` for this account alone (0700);
// folders that exist are left alone.
void MakeOwnFolders(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  if (QFileInfo(clean).isDir()) return;
  const QString parent = QFileInfo(clean).absolutePath();
  if (parent != clean) MakeOwnFolders(parent);
  ::mkdir(QFile::encodeName(clean).constData(), 0700);
}

// The account's own folder outside any shared tree: in its cache folder
// (XDG_CACHE_HOME, else ~/.cache), then in its run-time folder.
QStringList OwnTempFolders() {
  QStringList folders;
  QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
  if (!cache.startsWith(u'/')) {
    QString home = qEnvironmentVariable("HOME");
    if (!home.startsWith(u'/')) {
      long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
      std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
      struct passwd entry {};
      struct passwd* found = nullptr;
      if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        home = QFile::decodeName(found->pw_dir);
    }
    cache = home.startsWith(u'/') ? home + u"/.cache"_s : QString();
  }
  if (!cache.isEmpty()) folders << QDir::cleanPath(cache + u"/kibano/Temp"_s);
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(u'/')) folders << QDir::cleanPath(runtime + u"/kibano/Temp"_s);
  return folders;
}

// An entry this account makes in the folder stays where it is: the folder
// is this account's or root's and open to no one else for writing, or
// sticky.
bool KeepsOwnEntries(const QString& folder) {
  struct stat st {};
  return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) && IsTrustedOwner(st.st_uid) &&
         ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// The folder, made and kept as this account's alone, when no other account
// can reach it; its name without links, or empty.
QString HeldPrivateFolder(const QString& folder) {
  if (!PreparePrivateFolder(folder, nullptr)) return QString();
  const QString real = QFileInfo(folder).canonicalFilePath();
  if (real.isEmpty() || !WayIsHeld(real)) return QString();
  // Made 0700 and checked above; once more on the name without links.
  return PreparePrivateFolder(real, nullptr) && WayIsHeld(real) ? real : QString();
}

}  // namespace

bool IsOutOfOtherAccountsReach(const QString& folder) { return WayIsHeld(folder); }

QString PreparePrivateTempFolder(const QString& sharedTemp, QString* refusal) {
  QStringList tried;
  // In the shared tree only where nothing on the way can be moved by
  // another account; nothing is made there otherwise.
  if (!sharedTemp.isEmpty()) {
    const QString inShared = QDir::cleanPath(sharedTemp + u'/' + AccountFolderName());
    tried << inShared;
    const QString real = QFileInfo(sharedTemp).canonicalFilePath();
    if (!real.isEmpty() && WayIsHeld(real) && KeepsOwnEntries(real)) {
      const QString held = HeldPrivateFolder(real + u'/' + AccountFolderName());
      if (!held.isEmpty()) return held + u'/';
    }
  }
  for (const QString& own : OwnTempFolders()) {
    tried << own;
    MakeOwnFolders(own);
    const QString held = HeldPrivateFolder(own);
    if (!held.isEmpty()) return held + u'/';
  }
  if (refusal)
    *refusal =
        u"Für temporäre Dateien gibt es keinen Ordner, den kein anderes Benutzerkonto umbenennen oder "
        u"ersetzen kann (geprüft: '"_s +
        tried.join(u"', '"_s) + u"'). Damit keine Datei in falsche Hände gerät, wird das Programm beendet."_s;
  return QString();
}
