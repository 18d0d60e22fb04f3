#pragma once
// Files whose contents decide what Kibano runs or connects to (the central
// interface library, data-link files) are read only when no other account
// can have changed them: a regular file, not reached through a symbolic
// link, owned by root or by the user running Kibano, and not writable by
// group or others. The checks are made on the opened file, and the caller
// reads that very file through its descriptor, so the file cannot be
// swapped between the check and the use.

#include <QString>

namespace kib {

class TrustedFile {
 public:
  // Opens and checks `path`; `folderRule` also refuses a folder that belongs
  // to neither root nor the user, or that group or others may write to
  // (unless it is sticky, like /tmp), so nobody can put another file in
  // place under the same name.
  explicit TrustedFile(const QString& path, bool folderRule = false);
  ~TrustedFile();
  TrustedFile(const TrustedFile&) = delete;
  TrustedFile& operator=(const TrustedFile&) = delete;

  bool ok() const { return m_fd >= 0; }
  // Why the file was refused: a German sentence, empty when it was not.
  const QString& reason() const { return m_reason; }
  // Whether the refusal is because the file does not exist.
  bool missing() const { return m_missing; }
  // A path that names the opened file itself ("/proc/self/fd/N"), valid
  // while this object lives.
  QString descriptorPath() const;

 private:
  int m_fd = -1;
  bool m_missing = false;
  QString m_reason;
};

}  // namespace kib
