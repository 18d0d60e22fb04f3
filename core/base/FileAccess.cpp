#include "core/base/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "core/base/FileUtils.h"

namespace {

mode_t ModeOf(TFileAccess access) { return access == TFileAccess::Private ? 0600 : 0660; }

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
