/*
 * Maps a registry-style key path to a QSettings store and group. locate splits the path into
 * organisation and group, and open builds either the native per-user store or an INI file under
 * the folder given to SetRegistryRoot. The read, probe and write calls each open a fresh store
 * through these two. The root is process-wide state, so SetRegistryRoot must come before the calls
 * it should redirect.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <memory>

namespace kib {
namespace {

QString& registryRoot() {
  static QString root;
  return root;
}

struct KeyLocation {
  QString organisation;
  QString group;  // "/"-separated, may be empty
};

bool locate(const QString& keyPath, KeyLocation& out) {
  static const QRegularExpression kSep(QStringLiteral("[\\\\/]"));
  // Example: "Software/Org/A\B" gives organisation "Org" and group "A/B"; "Software" alone leaves
  // no parts, so the path is rejected.
  QStringList parts = keyPath.split(kSep, Qt::SkipEmptyParts);
  if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
    parts.removeFirst();
  if (parts.isEmpty()) return false;
  out.organisation = parts.takeFirst();
  out.group = parts.join(QLatin1Char('/'));
  return true;
}

std::unique_ptr<QSettings> open(const KeyLocation& loc) {
  std::unique_ptr<QSettings> s;
  if (registryRoot().isEmpty()) {
    s = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, loc.organisation);
  } else {
    s = std::make_unique<QSettings>(QDir(registryRoot()).filePath(loc.organisation + QStringLiteral(".conf")),
                                    QSettings::IniFormat);
  }
  if (!loc.group.isEmpty()) s->beginGroup(loc.group);
  return s;
}

}  // namespace

QString ReadRegistryString(const QString& keyPath, const QString& valueName) {
  KeyLocation loc;
  if (!locate(keyPath, loc) || valueName.isEmpty()) return QString();
  const auto s = open(loc);
  return s->value(valueName).toString();
}

bool RegistryKeyExists(const QString& keyPath) {
  KeyLocation loc;
  if (!locate(keyPath, loc)) return false;
  const auto s = open(loc);
  return !s->childKeys().isEmpty() || !s->childGroups().isEmpty();
}

bool WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value) {
  KeyLocation loc;
  if (!locate(keyPath, loc) || valueName.isEmpty()) return false;
  const auto s = open(loc);
  s->setValue(valueName, value);
  // Syncing first makes status() report a failed write to storage, not just the in-memory change.
  s->sync();
  return s->status() == QSettings::NoError;
}

QString SetRegistryRoot(const QString& folder) {
  QString previous = registryRoot();
  registryRoot() = folder;
  return previous;
}

}  // namespace kib
