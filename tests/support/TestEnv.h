#pragma once
#include <QByteArray>
#include <QString>

namespace kibtest {
// Root of the source tree (templates, fixtures).
QString SourceDir();

// File accesses of this thread are checked as those of another account
// ("nobody") while the object lives: for files that the user may read but
// not write, also when the tests run as root. Folders on the way must be
// open to others.
class AsOtherAccount {
 public:
  AsOtherAccount();
  ~AsOtherAccount();
  AsOtherAccount(const AsOtherAccount&) = delete;
  AsOtherAccount& operator=(const AsOtherAccount&) = delete;

 private:
  bool m_switched = false;
};

// The access bits (as for chmod) of a file; -1 when it is missing.
int FileMode(const QString& file);

// A second process (forked, as another program of the account group would)
// puts a symbolic link at `link` that points to `target`, or with hard set a
// second name `link` of the file `target`. True when it did.
bool PlantLink(const QString& target, const QString& link, bool hard = false);

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& file);
}  // namespace kibtest
