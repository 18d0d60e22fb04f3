/*
 * Shows the about box modally, or runs its update check without showing it; both paths stop while
 * a course-choice row is still being edited.
 */
#include "workspace/actions/AboutActions.h"

#include "core/base/Messages.h"
#include "platform/ModalRun.h"
#include "workspace/WebUpdate.h"
#include "workspace/dialogs/AboutBox.h"

using namespace Qt::StringLiterals;

void ModulInfo(ActionWindow& fenster) {
  TAbout box(fenster.Widget());
  // The lambda reads the window's edit state each time the box calls it, not once here.
  box.UpdateErlaubt = [&fenster] { return !fenster.IsEditMode(true); };
  kib::RunModal(box);
}

void ModulUpdateCheck(ActionWindow& fenster) {
  if (!IsUpdateOffered()) {
    ShowTaskMessage(u"Für diese Installation wird kein Update angeboten."_s, mtInformation, mbOK);
    return;
  }
  if (fenster.IsEditMode(true)) return;
  // Created for the update and freed without being shown.
  TAbout box(fenster.Widget());
  box.agbUpdateClick();
}
