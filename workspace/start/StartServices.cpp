/*
 * Fills the StartServices record with the program's real dialogs and database calls. Each lambda
 * works on the global KibDat when it is called, so the record can be built before anything is
 * loaded and always reads the state current at that call. The calls on the planning database
 * answer false when the data module DMKib does not exist.
 */
#include "workspace/start/StartServices.h"

#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/InternalDataCheck.h"
#include "ui/LearningPeriodDialog.h"
#include "ui/PickDialogs.h"
#include "workspace/dialogs/CourseProfileDialog.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/SignIn.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/gui/LoginDialogs.h"
#include "zenrol/gui/ZenrolAccessDialog.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"
#include "zenrol/sync/MasterDataCopy.h"
#include "zenrol/sync/ZenrolSchoolYearChange.h"

StartServices StandardStartDienste() {
  StartServices d;
  // The sign-in dialog comes with the start switches BN= and PW= filled in.
  d.LoginBenutzer = [](bool kibAdminOnly) { return ShowLoginDialog(nullptr, kibAdminOnly, false, KibDat); };
  d.LoginZentral = [] {
    return ShowZenrolzentralLoginDialog(nullptr, KibDat, KibDat.StartPW, KibDat.StartBN, KibDat.ZZSN);
  };
  d.LoginZenrolAdmin = [] { return ShowLoginDialog(nullptr, false, true, KibDat); };
  d.ZugriffDialog = [](bool mitBenutzern) {
    // The dialog edits a copy, so cancelling leaves KibDat untouched; only a confirmed answer is
    // taken over and written to the settings at once.
    tAdmindaten admin = KibDat.AdminDaten;
    if (!ShowZenrolZugriffDialog(admin, mitBenutzern, mitBenutzern)) return false;
    // The dialog knows only the file and data-link access; under a central
    // installation it sets passwords and users, never the central access.
    if (ZentralModus) admin.ZenrolZugriff = KibDat.AdminDaten.ZenrolZugriff;
    KibDat.AdminDaten = admin;
    WriteKibanoIni(KibDat);
    return true;
  };
  d.OpenDBZenrol = [](bool silent, bool schulNrVergleich) { return OpenDBZenrol(KibDat, silent, schulNrVergleich); };
  d.CheckZenrolUser = [] { return CheckDeferredZenrolUser(KibDat); };
  // New pupils of the next year come from Zenrol when it is open.
  d.SchuljahrWechseln = [](const QString& datei) {
    // Without a planning data module the answer is false, which makes CheckLernAbschnittsdaten set
    // the new file aside as failed.
    return DMKib && DBKibSchuljahrWechselnMitZenrol(*DMKib, datei, KibMain);
  };
  d.StammdatenUnvollstaendig = [] { return DMKib && StammdatenUnvollstaendig(*DMKib, KibDat); };
  d.Stammdatenabgleichen = [] { return DMKib && Stammdatenabgleichen(*DMKib, KibDat, KibMain); };
  d.DatenInternAbgleichen = [](bool loeschen, QStringList& protokoll) {
    return DMKib && DatenInternAbgleichen(*DMKib, KibDat, protokoll, true, loeschen, KibMain);
  };
  d.ZenrolLDIDIsAutoInc = [] {
    // Without an open Zenrol database the answer is false instead of a query on a closed
    // connection.
    return IsZenrolDBConnected() &&
           IsZenrolAutoIncField(GetZenrolTableName(QStringLiteral("Schuelerleistungsdaten")), QStringLiteral("ID"));
  };
  d.LernabschnittDialog = [](tZenroldaten& periode) { return ShowLernabschnittDialog(periode); };
  d.KursProfilDialog = [](TKursProfil& profil) { return ShowKursProfilDef(profil); };
  d.ProfilWaehlen = [](TKursProfil& profil) { return WaehleProfil(profil); };
  d.IsZenrolDBConnected = [] { return IsZenrolDBConnected(); };
  d.CloseZenrolDB = [] { CloseZenrolDB(); };
  d.ZenrolAbgleich = [](QWidget* parent) { ShowZenrolAbgleich(parent); };
  return d;
}
