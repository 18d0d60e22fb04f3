#include "workspace/actions/SignInActions.h"

#include "core/base/Messages.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Rights.h"
#include "core/settings/PasswordPolicy.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "workspace/actions/ProfileActions.h"
#include "workspace/start/StartDecisions.h"

using namespace Qt::StringLiterals;

bool LoginBenutzer(const StartServices& dienste, ActionWindow& fenster, bool kibAdminOnly, bool anBenutzerAnpassen,
                   bool* accessDialogShown) {
  if (accessDialogShown) *accessDialogShown = false;
  ClearBenutzerdaten(KibDat.BenutzerDaten);
  if (!dienste.LoginBenutzer(kibAdminOnly)) return false;
  if (!RequireNewAdminPassword(dienste, accessDialogShown)) {
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    return false;
  }
  if (anBenutzerAnpassen) fenster.ApplyBenutzer();
  return true;
}

bool RequireNewAdminPassword(const StartServices& dienste, bool* accessDialogShown) {
  if (accessDialogShown) *accessDialogShown = false;
  if (!KibDat.BenutzerDaten.B_InternAdmin || !IsStartPasswortHash(KibDat.AdminDaten.AdminPasswort)) return true;
  if (accessDialogShown) *accessDialogShown = true;
  // The dialog insists on a new password while the start password is in
  // force; the check after it also refuses the start password typed anew
  // (a configured start password may pass the policy).
  return dienste.ZugriffDialog(true) && !IsStartPasswortHash(KibDat.AdminDaten.AdminPasswort);
}

bool PruefeZenrolBenutzer(const StartServices& dienste, ActionWindow& fenster) {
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

void BenutzerAnmelden(const StartServices& dienste, ActionWindow& fenster) {
  if (fenster.IsEditMode(true)) return;
  tKibDat& K = KibDat;
  fenster.GetFormularParameter(K.Formularfenster);
  WriteBenutzerIni(K);
  fenster.HideShowData(false);
  // The open planning file stays open, so its period holds for the new user
  // whatever period the new user's settings name; a user without own
  // settings starts from the defaults, as at the start.
  const int schuljahr = K.SchulDaten.Schuljahr;
  const int abschnitt = K.SchulDaten.Abschnitt;
  const auto periodeBehalten = [&K, schuljahr, abschnitt] {
    K.SchulDaten.Schuljahr = schuljahr;
    K.SchulDaten.Abschnitt = abschnitt;
  };
  ReadBenutzerIniDefaults(K);
  const bool angemeldet = LoginBenutzer(dienste, fenster, false, true);
  periodeBehalten();
  if (!angemeldet) {
    fenster.Beenden(QString());
    return;
  }
  const bool geprueft = PruefeZenrolBenutzer(dienste, fenster);
  periodeBehalten();
  if (!geprueft) return;
  // The new user works only with a profile meant for them, as at the start.
  if (!K.KursProfil.KursArten.isEmpty() && !IsProfilFuerBenutzer(K.KursProfil)) K.KursProfil = TKursProfil();
  if (!KursprofilErzwingen(dienste, fenster)) {
    fenster.Beenden(u"Kein Kursprofil festgelegt!"_s);
    return;
  }
  fenster.HideShowData(true);
  if (DMKib) DMKib->InitDesign(K.Parameter.Design);
  // The new user's rights, visible columns and ribbon.
  fenster.InitListenUndAnsicht();
  fenster.KursWahlenNeuLaden();
  fenster.ShowStatusInfo();
}
