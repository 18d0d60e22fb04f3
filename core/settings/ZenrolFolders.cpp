#include "core/settings/ZenrolFolders.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/TextUtils.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "platform/Registry.h"

namespace {

QString existingSubfolder(const QString& name) {
  const QString base = GetZenrolDir();
  if (base.isEmpty()) return QString();
  const QString dir = base + name;
  return QFileInfo(dir).isDir() ? dir : QString();
}

}  // namespace

QString GetZenrolDir() {
  if (ZentralModus) return ZentralVerzeichnis;
  QString dir =
      kib::ReadRegistryString(QString::fromLatin1(kZenrolRegistryKey), QString::fromLatin1(kZenrolRegistryValue));
  if (dir.isEmpty()) dir = KibConf().ZenrolDir;
  if (dir.isEmpty()) return QString();
  return EnsureSuffix(QStringLiteral("/"), dir);
}

QString GetZenrolUDLDir() { return existingSubfolder(QStringLiteral("UDL/")); }

QString GetZenrolDBDir() { return existingSubfolder(QStringLiteral("DB/")); }

bool IsZenrolzentralDir(const QString& folder) {
  // An empty folder would silently mean the working folder.
  if (folder.isEmpty()) return false;
  // The installation comes from Windows, where names ignore case; list the
  // folder instead of asking for the exact spelling.
  const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
  auto has = [&files](const char* name) { return files.contains(QString::fromLatin1(name), Qt::CaseInsensitive); };
  const bool found = (has("ZENROLZentral.exe") || has("ZenrolExtMod.exe")) && has("ZENROLUAzentral.dll");
  if (found) ZentralVerzeichnis = folder;
  return found;
}
