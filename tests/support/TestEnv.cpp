#include "tests/support/TestEnv.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <cerrno>

namespace kibtest {
QString SourceDir() {
  const QByteArray d = qgetenv("KIBANO_SOURCE_DIR");
  return d.isEmpty() ? QStringLiteral(KIBANO_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(d);
}

AsOtherAccount::AsOtherAccount() {
  // Changing the file-system ids leaves root's rights on files behind (and
  // takes them back afterwards); an ordinary account needs no change.
  if (::geteuid() != 0) return;
  constexpr uid_t kNobody = 65534;
  ::setfsgid(kNobody);
  ::setfsuid(kNobody);
  m_switched = true;
}

AsOtherAccount::~AsOtherAccount() {
  if (!m_switched) return;
  ::setfsuid(0);
  ::setfsgid(0);
}

int FileMode(const QString& file) {
  struct stat st {};
  if (::stat(QFile::encodeName(file).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

bool PlantLink(const QString& target, const QString& link, bool hard) {
  // Encoded before the fork: the child only makes the link and ends.
  const QByteArray from = QFile::encodeName(target);
  const QByteArray at = QFile::encodeName(link);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int made = hard ? ::link(from.constData(), at.constData()) : ::symlink(from.constData(), at.constData());
    ::_exit(made == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray FileBytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace kibtest
