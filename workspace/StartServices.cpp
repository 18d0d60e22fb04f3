/*
 * Builds the set of callbacks that start-up code calls for sign-in, access setup, opening the
 * central database, the period and profile dialogs, and the master-data checks. Each lambda wraps
 * one dialog or database routine and reads or writes the global KibDat or DMKib when it is called,
 * not when the set is built. Two entries only show a not-available warning and fail, and
 * SchuljahrWechseln always answers true.
 */
#include "workspace/StartServices.h"

#include "core/base/Messages.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "ui/LearningPeriodDialog.h"
#include "ui/PickDialogs.h"
#include "workspace/dialogs/CourseProfileDialog.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/SignIn.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/gui/LoginDialogs.h"
#include "zenrol/gui/ZenrolZugriffDialog.h"

namespace {

// Shows the not-available warning for the function named in `was` and returns false, so the caller
// treats the step as failed.
bool NichtVerfuegbar(const QString& was) {
  ShowTaskDialog(QStringLiteral("Kibano"), was, QStringLiteral("Diese Funktion steht noch nicht zur Verfügung."),
                 mtWarning, mbOK);
  return false;
}

}  // namespace

TStartDienste StandardStartDienste() {
  TStartDienste d;
  // The sign-in dialog comes with the start switches BN= and PW= filled in.
  d.LoginBenutzer = [](bool kibAdminOnly) { return ShowLoginDialog(nullptr, kibAdminOnly, false, KibDat); };
  d.LoginZentral = [] {
    return ShowZenrolzentralLoginDialog(nullptr, KibDat, KibDat.StartPW, KibDat.StartBN, KibDat.ZZSN);
  };
  d.LoginZenrolAdmin = [] { return ShowLoginDialog(nullptr, false, true, KibDat); };
  // Works on a copy of the admin data: only a confirmed dialog writes it back to KibDat and to the
  // settings file, so cancelling leaves both as they were. mitBenutzern feeds both of the dialog's
  // flags.
  d.ZugriffDialog = [](bool mitBenutzern) {
    tAdmindaten admin = KibDat.AdminDaten;
    if (!ShowZenrolZugriffDialog(admin, mitBenutzern, mitBenutzern)) return false;
    KibDat.AdminDaten = admin;
    WriteKibanoIni(KibDat);
    return true;
  };
  d.OpenDBZenrol = [](bool silent, bool schulNrVergleich) { return OpenDBZenrol(KibDat, silent, schulNrVergleich); };
  d.CheckZenrolUser = [] { return CheckDeferredZenrolUser(KibDat); };
  // The file takes its school year and section from its name when it is
  // opened; moving pupils, choices and courses on is the data module's
  // school-year change.
  d.SchuljahrWechseln = [](const QString&) { return true; };
  // Returns true when the pupil table has no rows or cannot be queried. Returns false when there
  // is no data module or its connection is closed, so nothing open does not count as incomplete.
  d.StammdatenUnvollstaendig = [] {
    if (!DMKib || !DMKib->conKib.isOpen()) return false;
    try {
      const QVariant n =
          DMKib->conKib.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + DMKib->GetKibTN(QStringLiteral("Schueler")));
      return n.toLongLong() == 0;
    } catch (const kib::SqlError&) {
      // A planning file without a pupil table has no master data either.
      return true;
    }
  };
  d.Stammdatenabgleichen = [] { return NichtVerfuegbar(QStringLiteral("Stammdatenabgleich")); };
  d.DatenInternAbgleichen = [](bool, QStringList&) { return NichtVerfuegbar(QStringLiteral("Interner Datenabgleich")); };
  d.ZenrolLDIDIsAutoInc = [] {
    return IsZenrolDBConnected() && IsZenrolAutoIncField(GetZenrolTableName(QStringLiteral("Schuelerleistungsdaten")),
                                                         QStringLiteral("ID"));
  };
  d.LernabschnittDialog = [](tZenroldaten& periode) { return ShowLernabschnittDialog(periode); };
  d.KursProfilDialog = [](TKursProfil& profil) { return ShowKursProfilDef(profil); };
  d.ProfilWaehlen = [](TKursProfil& profil) { return WaehleProfil(profil); };
  return d;
}
