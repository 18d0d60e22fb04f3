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

// Another account of the staff group at work on a shared base folder while
// the object lives: a second process renames `<kibano>/Temp` to
// `<kibano>/Temp.alt`, makes a Temp/ of its own and keeps flipping the entry
// `name` in it between a folder of its own and a link to `target`. Where the
// tests run as root the process drops to another account (uid 65534) in the
// group of `<kibano>`; folders on the way must let that account pass. The
// constructor returns once the rename is done; `started` tells whether it
// was. Nothing in `target` is touched by the process itself.
class OtherAccountSwapsTemp {
 public:
  OtherAccountSwapsTemp(const QString& kibano, const QString& name, const QString& target);
  ~OtherAccountSwapsTemp();
  OtherAccountSwapsTemp(const OtherAccountSwapsTemp&) = delete;
  OtherAccountSwapsTemp& operator=(const OtherAccountSwapsTemp&) = delete;
  bool started() const { return m_started; }
  // The folder the process flips in, under `name` when it is a folder.
  QString ownFolder() const { return m_ownFolder; }

 private:
  int m_pid = -1;
  bool m_started = false;
  QString m_ownFolder;
};

// An environment variable set (or, with a null value, removed) while the
// object lives; the value before comes back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const QString& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  bool m_had;
  QByteArray m_before;
};

// The bytes of a file; empty when it cannot be read.
QByteArray FileBytes(const QString& file);
}  // namespace kibtest
