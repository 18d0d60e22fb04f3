#include "workspace/actions/SignInActions.h"

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "workspace/StartDecisions.h"

using namespace Qt::StringLiterals;

bool LoginBenutzer(const TStartDienste& dienste, ActionWindow& fenster, bool kibAdminOnly, bool anBenutzerAnpassen) {
  ClearBenutzerdaten(KibDat.BenutzerDaten);
  if (!dienste.LoginBenutzer(kibAdminOnly)) return false;
  if (anBenutzerAnpassen) fenster.ApplyBenutzer();
  return true;
}

bool PruefeZenrolBenutzer(const TStartDienste& dienste, ActionWindow& fenster) {
  // Every new sign-in that is again deferred is checked again: a deferred
  // sign-in never works unchecked.
  while (KibDat.CheckZenrolUser && !ProgrammEndet) {
    fenster.HideShowData(false);
    const int code = dienste.CheckZenrolUser();
    KibDat.CheckZenrolUser = false;
    const QString text = ZenrolAnmeldungFehlerText(code);
    if (!text.isEmpty()) ShowTaskDialog(u"Anmeldung"_s, u"Fehler bei der Zenrol-Anmeldung"_s, text, mtError, mbOK);
    if (ZenrolAnmeldungWiederholen(code) && !LoginBenutzer(dienste, fenster, false, true)) {
      fenster.Beenden(QString());
      return false;
    }
    fenster.HideShowData(true);
  }
  return !ProgrammEndet;
}

void BenutzerAnmelden(const TStartDienste& dienste, ActionWindow& fenster) {
  if (fenster.IsEditMode(true)) return;
  fenster.GetFormularParameter(KibDat.Formularfenster);
  WriteBenutzerIni(KibDat);
  fenster.HideShowData(false);
  if (!LoginBenutzer(dienste, fenster, false, true)) {
    fenster.Beenden(QString());
    return;
  }
  if (!PruefeZenrolBenutzer(dienste, fenster)) return;
  fenster.HideShowData(true);
  if (DMKib) DMKib->InitDesign(KibDat.Parameter.Design);
  fenster.ShowStatusInfo();
}
