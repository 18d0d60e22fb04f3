/*
 * Opens a file for reading in two steps. First it opens the folder, checked only when folderRule
 * asks. Then it opens the name relative to that folder descriptor without following a symbolic
 * link, and checks type, owner and write bits with fstat on the open descriptors. On refusal
 * m_reason is set, m_missing marks an absent folder or file, and m_fd stays -1. Otherwise the
 * descriptor is kept until the destructor closes it.
 */
#include "zenrol/TrustedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace kib {

namespace {

int openFolder(const QString& folder) {
  return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

TrustedFile::TrustedFile(const QString& path, bool folderRule) {
  const qsizetype slash = path.lastIndexOf(u'/');
  // Examples: "/etc/a.conf" gives "/etc" and "a.conf"; "/a" gives "/" and "a"; "a" gives "." and
  // "a"; "dir/" gives an empty name.
  const QString folder = slash < 0 ? u"."_s : (slash == 0 ? u"/"_s : path.left(slash));
  const QString name = path.mid(slash + 1);
  if (name.isEmpty()) {
    m_reason = u"Das ist keine Datei."_s;
    return;
  }

  const int dirFd = openFolder(folder);
  if (dirFd < 0) {
    // errno is read directly after the failed open, before any other call can change it.
    m_missing = errno == ENOENT || errno == ENOTDIR;
    m_reason = m_missing ? u"Der Ordner fehlt."_s : u"Der Ordner kann nicht gelesen werden."_s;
    return;
  }
  struct stat dirStat {};
  if (folderRule) {
    if (::fstat(dirFd, &dirStat) != 0) {
      ::close(dirFd);
      m_reason = u"Der Ordner kann nicht gelesen werden."_s;
      return;
    }
    // The owner of a folder may rename or replace any file in it, the sticky
    // bit notwithstanding.
    if (dirStat.st_uid != 0 && dirStat.st_uid != ::geteuid()) {
      ::close(dirFd);
      m_reason = u"Der Ordner der Datei gehört weder root noch dem angemeldeten Benutzer."_s;
      return;
    }
    // Example: folder mode 0777 is refused, while 1777 (sticky) passes.
    if ((dirStat.st_mode & (S_IWGRP | S_IWOTH)) && !(dirStat.st_mode & S_ISVTX)) {
      ::close(dirFd);
      m_reason = u"Andere Benutzer dürfen im Ordner der Datei Dateien anlegen oder ersetzen."_s;
      return;
    }
  }

  // O_NONBLOCK: a named pipe must not hang the open; it is refused below.
  const int fd = ::openat(dirFd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  // Saved at once because the close below may overwrite errno.
  const int openError = errno;
  ::close(dirFd);
  if (fd < 0) {
    if (openError == ENOENT) {
      m_missing = true;
      m_reason = u"Die Datei fehlt."_s;
    } else if (openError == ELOOP) {
      m_reason = u"Die Datei ist eine symbolische Verknüpfung."_s;
    } else {
      m_reason = u"Die Datei kann nicht gelesen werden."_s;
    }
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    m_reason = u"Das ist keine Datei."_s;
  } else if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
    m_reason = u"Die Datei gehört weder root noch dem angemeldeten Benutzer."_s;
  } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
    m_reason = u"Andere Benutzer dürfen die Datei ändern."_s;
  }
  if (!m_reason.isEmpty()) {
    ::close(fd);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  m_fd = fd;
}

TrustedFile::~TrustedFile() {
  if (m_fd >= 0) ::close(m_fd);
}

QString TrustedFile::descriptorPath() const {
  return m_fd < 0 ? QString() : u"/proc/self/fd/"_s + QString::number(m_fd);
}

}  // namespace kib
