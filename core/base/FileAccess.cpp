#include "core/base/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <cerrno>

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
