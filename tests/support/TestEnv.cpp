#include "tests/support/TestEnv.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>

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

}  // namespace kibtest
