/*
 * Changes the global course profile through the dialogs of StartServices. Each action edits a
 * copy, so a cancelled dialog leaves KibDat unchanged, and reloads the window's lists after a
 * change. A file-local flag, set by a scope guard around the choosing dialogs, stops a second
 * dialog from opening while one is open.
 */
#include "workspace/actions/ProfileActions.h"

#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "ui/ParameterDialog.h"

namespace {
// Read by KursprofilWahlLaeuft; only ProfilWahlGuard sets and clears it.
bool gProfilWahl = false;

// Marks a profile dialog as open for the lifetime of the guard.
struct ProfilWahlGuard {
  ProfilWahlGuard() { gProfilWahl = true; }
  ~ProfilWahlGuard() { gProfilWahl = false; }
  ProfilWahlGuard(const ProfilWahlGuard&) = delete;
  ProfilWahlGuard& operator=(const ProfilWahlGuard&) = delete;
};
}  // namespace

bool KursprofilWahlLaeuft() { return gProfilWahl; }

void KursprofilFestlegen(const StartServices& dienste, ActionWindow& fenster) {
  if (gProfilWahl || !IsKibOderZenrolAdmin(false) || fenster.IsEditMode(true)) return;
  TKursProfil p = KibDat.KursProfil;
  if (!dienste.KursProfilDialog(p)) return;
  KibDat.KursProfil = p;
  fenster.InitListenUndAnsicht();
  fenster.KursWahlenNeuLaden();
}

void KursprofilWaehlen(const StartServices& dienste, ActionWindow& fenster) {
  if (gProfilWahl || fenster.IsEditMode(true)) return;
  TKursProfil p = KibDat.KursProfil;
  bool ok = false;
  {
    // The guard covers the dialog alone, so the flag is clear again before the reload below.
    ProfilWahlGuard guard;
    ok = dienste.ProfilWaehlen(p);
  }
  if (!ok) return;
  KibDat.KursProfil = p;
  fenster.InitListenUndAnsicht();
  fenster.KursWahlenNeuLaden();
}

bool KursprofilErzwingen(const StartServices& dienste, ActionWindow& fenster) {
  tKibDat& K = KibDat;
  if (!TrimText(K.KursProfil.KursArten).isEmpty()) return true;
  TKursProfil p = K.KursProfil;
  bool ok = false;
  {
    ProfilWahlGuard guard;
    ok = IsKibOderZenrolAdmin() ? dienste.KursProfilDialog(p) : dienste.ProfilWaehlen(p);
  }
  if (ok) K.KursProfil = p;
  // Checked on the stored profile rather than on ok: false when the dialog was cancelled or the
  // accepted profile still has blank course types.
  if (TrimText(K.KursProfil.KursArten).isEmpty()) return false;
  fenster.InitListenUndAnsicht();
  return true;
}

void Einstellungen(ActionWindow& fenster) {
  if (GruppenProzessAktiv()) return;
  if (ShowParameterDialogAndSave()) fenster.ApplyParameter();
}
