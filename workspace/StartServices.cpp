#include "workspace/StartServices.h"

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/settings/PasswordHashes.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "ui/LearningPeriodDialog.h"
#include "ui/PickDialogs.h"
#include "workspace/dialogs/CourseProfileDialog.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolLogin.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"
#include "zenrol/ZenrolUA.h"

namespace {

const QString kAnmeldung = QStringLiteral("Anmeldung");

// Sign-in from the start switches BN= and PW=. The internal users are
// checked against their stored hashes at once; any other name is taken as
// a Zenrol user whose check follows once the Zenrol database is open
// (KibDat.CheckZenrolUser), exactly as a deferred sign-in of the dialog.
bool StartschalterAnmeldung(bool kibAdminOnly) {
  tKibDat& K = KibDat;
  ClearBenutzerdaten(K.BenutzerDaten);
  K.CheckZenrolUser = false;
  const QString login = K.StartBN.trimmed();
  const QString passwort = K.StartPW;
  if (login.isEmpty()) {
    ShowTaskDialog(kAnmeldung, QStringLiteral("Keine Anmeldedaten"),
                   QStringLiteral("Starten Sie Kibano mit BN=<Benutzername> PW=<Kennwort>."), mtError, mbOK);
    return false;
  }
  tBenutzerdaten& B = K.BenutzerDaten;
  if (login.compare(QLatin1String("KibAdmin"), Qt::CaseInsensitive) == 0) {
    if (!CheckPasswordHash(passwort, K.AdminDaten.AdminPasswort)) {
      ShowTaskDialog(kAnmeldung, QStringLiteral("Anmeldung fehlgeschlagen"), QStringLiteral("Passwort falsch"),
                     mtError, mbOK);
      return false;
    }
    B.B_LoginName = QStringLiteral("KibAdmin");
    B.B_Name = QStringLiteral("Kibano-Administrator");
    B.B_InternUser = true;
    B.B_InternAdmin = true;
    B.B_AppRechte = true;
    B.B_AppRechte2 = true;
    B.B_AbtKlassen = QStringLiteral("alle");
    return true;
  }
  if (kibAdminOnly) {
    ShowTaskDialog(kAnmeldung, QStringLiteral("Anmeldung fehlgeschlagen"),
                   QStringLiteral("Nur der Benutzer \"KibAdmin\" kann sich anmelden."), mtError, mbOK);
    return false;
  }
  for (const tIntBenutzer& u : K.AdminDaten.IntBenutzer) {
    if (u.BN.isEmpty() || u.BN.compare(login, Qt::CaseInsensitive) != 0) continue;
    if (!CheckPasswordHash(passwort, u.PW)) {
      ShowTaskDialog(kAnmeldung, QStringLiteral("Anmeldung fehlgeschlagen"), QStringLiteral("Passwort falsch"),
                     mtError, mbOK);
      return false;
    }
    B.B_LoginName = u.BN;
    B.B_Name = u.BN;
    B.B_InternUser = true;
    B.B_AppRechte = true;
    B.B_AppRechte2 = u.UV;
    B.B_AbtKlassen = QStringLiteral("alle");
    return true;
  }
  B.B_LoginName = login;
  B.B_PW = passwort;
  K.CheckZenrolUser = true;
  return true;
}

bool ZentralAnmeldung() {
  tKibDat& K = KibDat;
  tZenrolZugriff& z = K.AdminDaten.ZenrolZugriff;
  z.ZugriffTyp = ztZentral;
  z.ZentralUser.SchulNr = K.ZZSN;
  z.ZentralUser.B_LoginName = K.StartBN;
  z.ZentralUser.B_PW = K.StartPW;
  if (!LoginZenrolZentral(z)) {
    ShowTaskDialog(kAnmeldung, QStringLiteral("Fehler bei der Zenrol-Anmeldung"), z.Fehler, mtError, mbOK);
    return false;
  }
  ClearBenutzerdaten(K.BenutzerDaten);
  K.BenutzerDaten.B_LoginName = K.StartBN;
  K.BenutzerDaten.B_Name = z.ZentralUser.B_Name;
  K.BenutzerDaten.B_UserPrivileges = z.ZentralUser.B_Privileges;
  K.BenutzerDaten.B_AppRechte = true;
  return OpenZenrolDB(z, false) && ReadZenrolEigeneSchule(K.ZenrolDaten);
}

bool ZenrolOeffnen(bool silent, bool schulNrVergleich) {
  tKibDat& K = KibDat;
  if (!IsZenrolDBConnected() && !OpenZenrolDB(K.AdminDaten.ZenrolZugriff, silent)) return false;
  ZenrolZugriffAktiv = K.AdminDaten.ZenrolZugriff;
  if (!ReadZenrolEigeneSchule(K.ZenrolDaten)) return false;
  // A database file names its owner only in its school record.
  if (K.AdminDaten.ZenrolZugriff.ZugriffTyp != ztZentral && K.ZenrolDaten.SchulNrEigner > 0)
    K.AdminDaten.ZenrolZugriff.SchulNrEigner = QString::number(K.ZenrolDaten.SchulNrEigner);
  if (schulNrVergleich && !CheckSchulNrGleichOderWechseln()) return false;
  return true;
}

bool NichtVerfuegbar(const QString& was) {
  ShowTaskDialog(QStringLiteral("Kibano"), was, QStringLiteral("Diese Funktion steht noch nicht zur Verfügung."),
                 mtWarning, mbOK);
  return false;
}

}  // namespace

TStartDienste StandardStartDienste() {
  TStartDienste d;
  d.LoginBenutzer = StartschalterAnmeldung;
  d.LoginZentral = ZentralAnmeldung;
  d.LoginZenrolAdmin = [] {
    return NichtVerfuegbar(QStringLiteral("Anmeldung eines Zenrol-Administrators"));
  };
  d.ZugriffDialog = [](bool) { return NichtVerfuegbar(QStringLiteral("Zenrol-Zugriff")); };
  d.OpenDBZenrol = ZenrolOeffnen;
  d.CheckZenrolUser = [] {
    tKibDat& K = KibDat;
    const QString login = K.BenutzerDaten.B_LoginName;
    const QString passwort = K.BenutzerDaten.B_PW;
    return CheckZenrolBenutzer(false, login, passwort, QStringLiteral("Kibano"), QStringLiteral("Kibano-UV"),
                               QStringLiteral(";"), K.BenutzerDaten, K.AdminDaten.ZenrolZugriff, true);
  };
  // The file takes its school year and section from its name when it is
  // opened; moving pupils, choices and courses on is the data module's
  // school-year change.
  d.SchuljahrWechseln = [](const QString&) { return true; };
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
