#pragma once
// INI file (sections with key=value lines) kept in memory and written back
// atomically. With a key text the whole file is sealed with AES-256-GCM, so a
// damaged or foreign file is detected as a whole and never half-read; with an
// empty key it is a plain UTF-8 INI file. Section and key names compare
// case-insensitively, as users of INI files expect.
//
// A sealed file is never empty: with a key, a file that is not sealed (empty,
// cut short, written by hand) is damaged. Values round-trip exactly: the
// files this class writes start with a format line, and in such a file "\\",
// "\r" and "\n" in a value stand for a backslash, a carriage return and a
// line break. Files without that line are read as they stand.

#include <QFileDevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/KibCrypto.h"

namespace kib {

class KibIniFile {
 public:
  enum class State { Ok, Missing, Damaged, Unreadable };

  // Reads the file at once (a missing file, or a link at the name, is an
  // empty INI).
  KibIniFile(const QString& fileName, const QString& keyText);

  State state() const { return m_state; }
  bool isOk() const { return m_state == State::Ok || m_state == State::Missing; }
  const QString& fileName() const { return m_fileName; }
  const QString& errorString() const { return m_error; }

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;  // key names
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);

  // Access rights the file gets when it is written (the whole file is
  // replaced, so also an existing file gets them). Unset: the rights of the
  // file system's default.
  void setFilePermissions(QFileDevice::Permissions permissions) { m_permissions = permissions; }

  // Writes the whole file (atomic replace). A file read as damaged is never
  // overwritten through this object. False with errorString() on failure.
  bool UpdateFile();

  // The INI text as it is stored before sealing.
  QString ToText() const;
  void FromText(const QString& text);

  // Moves a damaged file aside as "<name>.bad" (replacing an older one) and
  // returns the new name, or an empty text when that failed.
  static QString KeepDamagedFile(const QString& fileName);

 private:
  struct Section {
    QString name;
    QList<QPair<QString, QString>> values;
  };
  const Section* find(const QString& section) const;
  Section& findOrAdd(const QString& section);

  QString m_fileName;
  QString m_keyText;
  State m_state = State::Missing;
  QString m_error;
  QList<Section> m_sections;
  crypto::SealKey m_sealKey;  // salt and key of the file as read, reused on writing
  std::optional<QFileDevice::Permissions> m_permissions;
};

}  // namespace kib
