#include "workspace/actions/ClosingActions.h"

#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "workspace/actions/MaintenanceActions.h"

void HauptfensterBeenden(ActionWindow& fenster) {
  CloseUV();
  fenster.GetFormularParameter(KibDat.Formularfenster);
  WriteBenutzerIni(KibDat);
  // A decrypted copy for the database viewer never outlives the program.
  EntferneDBAnsicht();
  KibDat.ClearContainers();
}
