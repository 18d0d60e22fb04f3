/*
 * Keeps the install folder recorded in the Windows uninstall registry key in step with the folder
 * the program runs from. CheckInstallDirChanged reads the recorded folder and compares it with the
 * working folder. When the program file is in the working folder but the two folders differ, it
 * shows a warning and writes the working folder into both location values.
 */
#include "core/settings/UninstallEntry.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/Messages.h"
#include "platform/Registry.h"

namespace {

const char* const kInstallLocation = "InstallLocation";
const char* const kAppPath = "Inno Setup: App Path";

QString WithFinalSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString UninstallKey(const QString& appId) {
  return QStringLiteral("Software\\Microsoft\\Windows\\Currentversion\\Uninstall\\") + appId;
}

bool GetUninstallLocation(const QString& key, QString& folder) {
  const QString value = kib::ReadRegistryString(key, QString::fromLatin1(kInstallLocation));
  // A trailing slash is added so the value compares equal to the slashed working folder in
  // CheckInstallDirChanged.
  folder = value.isEmpty() ? QString() : WithFinalSlash(value);
  return !folder.isEmpty();
}

bool SetUninstallLocation(const QString& key, const QString& folder) {
  if (!kib::RegistryKeyExists(key)) return false;
  const bool location = kib::WriteRegistryString(key, QString::fromLatin1(kInstallLocation), folder);
  const bool appPath = kib::WriteRegistryString(key, QString::fromLatin1(kAppPath), folder);
  // Both values are written even when the first write fails, and success needs both.
  return location && appPath;
}

void CheckInstallDirChanged(const QString& appId, const QString& programFile) {
  const QString key = UninstallKey(appId);
  QString registered;
  // With no recorded folder, for example when there is no uninstall key, the check ends with no
  // message.
  if (!GetUninstallLocation(key, registered)) return;
  const QString current = WithFinalSlash(QDir::currentPath());
  if (!QFileInfo::exists(current + programFile) || current == registered) return;

  // Built here rather than through ShowTaskDialog: a "~" in a folder name
  // must not fold the rest of the text away as details.
  kib::TaskDialogSpec dialog;
  SetupTaskDialog(dialog, QStringLiteral("Update"), QStringLiteral("Zielverzeichnis geändert:"), mtWarning, QString());
  dialog.content = QStringLiteral("Der ursprüngliche Installationspfad\n") + registered +
                   QStringLiteral("\n\nwurde geändert auf\n") + current;
  dialog.buttons = MapDialogButtons(mbOK);
  kib::ExecTaskDialog(dialog);
  SetUninstallLocation(key, current);
}
