// The program start over the main window (RunStartSequence, StartUp.h).

#include <QCoreApplication>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "workspace/actions/ProfileActions.h"
#include "workspace/actions/SignInActions.h"
#include "workspace/actions/ZenrolAccessActions.h"
#include "workspace/start/StartDecisions.h"
#include "workspace/start/StartUp.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace Qt::StringLiterals;

// Runs the program start step by step over the main window and the global KibDat state, reaching
// other parts only through `dienste`. Both school records are reset, start switches and folders
// read; the central edition then signs in through its own dialog, while the local one reads its
// settings, signs in and opens Zenrol, retrying through the access dialog. With Zenrol the school
// number is compared and, when needed, authorised by a Zenrol administrator. Then the planning
// file of the learning period is chosen or created and opened, master data are completed and a
// course profile is enforced. Most failing steps end the program through `fenster.Beenden`; once
// ProgrammEndet is set the sequence just returns.
void RunStartSequence(const StartServices& dienste, StartWindow& fenster,
                      const std::optional<QStringList>& startArgumente) {
  tKibDat& K = KibDat;

  // 1./2. Window state and both school records; the data show once they
  // are loaded.
  ResetGruppenProzess();
  fenster.StartVorbereiten();
  // -1 marks every number as unknown; BestimmeLernabschnitt takes Zenrol's school year only when
  // SchulNr is above zero, so ZenrolDaten counts only after Zenrol's school record has been read
  // into it.
  for (tZenroldaten* d : {&K.SchulDaten, &K.ZenrolDaten}) {
    *d = tZenroldaten();
    d->SchulNr = -1;
    d->SchulNrEigner = -1;
    d->Schuljahr = -1;
    d->Abschnitt = -1;
  }

  // 3./4. Start switches; a base folder that is a central installation is
  // refused before anything is written there.
  K.DBPassword = KibConf().DBPassword;
  if (startArgumente)
    ReadStartParameter(*startArgumente);
  else
    ReadStartParameter();
  ZentralModus = IsZenrolzentralDir(K.KibPath);
  if (IsZenrolzentralDir(BasisVerzeichnis())) {
    fenster.Beenden(u"Das Programm kann aus einer Zenrolzentral-Umgebung nicht direkt gestartet werden!"_s);
    return;
  }
  QString abbruch;
  // InitPfade fills `abbruch` with the reason it refuses, and that text is what the program ends
  // with.
  if (!InitPfade(ZentralModus, &abbruch)) return fenster.Beenden(abbruch);
  // Lets the window handle pending events, such as painting, before the sign-in dialogs follow.
  QCoreApplication::processEvents();

  // 5. Files and containers.
  K.ProtDatei = u"Prot.html"_s;
  K.OptProtDatei = u"Kursoptimierung.html"_s;
  K.ClearContainers();

  // 6.
  fenster.DatenbankLeistenZeigen(!ZentralModus);

  bool neu = false;
  if (ZentralModus) {
    // 7.
    if (!dienste.LoginZentral()) return fenster.Beenden(QString());
    ReadKibanoIni(K, neu);
    LoadLstKursAuswahlFelder();
    if (neu)
      ShowTaskDialog(u"Kibano für Zenrolzentral"_s, u"Ersteinrichtung"_s, ErsteinrichtungZentralText(), mtInformation,
                     mbOK);
  } else {
    // 8.
    ReadKibanoIni(K, neu);
    LoadLstKursAuswahlFelder();
    ReadBenutzerIniDefaults(K);
    fenster.ApplyBenutzer();
    if (neu && ShowTaskDialog(u"Kibano für Zenrol"_s, u"Ersteinrichtung"_s,
                              ErsteinrichtungLokalText(KibConf().StartPasswort) + QLatin1Char('~') +
                                  QLatin1String(kErsteinrichtungHinweis),
                              mtInformation, mbOK | mbCancel) != mrOk)
      return fenster.Beenden(QString());
    // On a first run, or while no Zenrol access is configured, only the internal administrator may
    // sign in (the kibAdminOnly flag of the sign-in).
    const bool nurAdmin = neu || !IsZenrolZugriffConfigured(K.AdminDaten.ZenrolZugriff);
    // The administrator still on the start password (always so on a first
    // run) goes through the access dialog in the sign-in; cancelling it ends
    // the program as the first run's dialog does, and it is not shown twice.
    bool accessDialogShown = false;
    if (!LoginBenutzer(dienste, fenster, nurAdmin, false, &accessDialogShown))
      return fenster.Beenden(accessDialogShown ? QString() : u"Programm wird gestoppt!"_s);
    // A first run whose sign-in did not already show the access dialog shows it now, with the
    // internal users; cancelling it ends the program.
    if (neu && !accessDialogShown && !dienste.ZugriffDialog(true)) return fenster.Beenden(QString());
    if (!K.OhneZenrolZugriff) {
      const tZenrolZugriffTyp typ = K.AdminDaten.ZenrolZugriff.ZugriffTyp;
      // A file-based access whose database file fails the check goes through the access dialog
      // before any open is tried; that dialog may end the program, hence the check of
      // ProgrammEndet right after it.
      if ((typ == ztUDL || typ == ztMDB) && !CheckZenrolDBFile(K.AdminDaten.ZenrolZugriff, true))
        ZenrolZugriff(dienste, fenster, false);
      if (ProgrammEndet) return;
      // The first open is silent; when it fails the user may cancel, else correct the access in
      // the dialog, and a second, non-silent open is tried only when the dialog left no
      // connection.
      if (!dienste.OpenDBZenrol(true, false)) {
        if (ShowTaskMessage(u"Zenrol-Datenbank konnte nicht geöffnet werden"_s, mtError, mbOK | mbCancel) != mrOk)
          return fenster.Beenden(QString());
        ZenrolZugriff(dienste, fenster, false);
        if (ProgrammEndet) return;
        if (!IsZenrolDBConnected() && !dienste.OpenDBZenrol(false, false)) return fenster.Beenden(QString());
      }
    }
  }

  // 9.
  if (!IsOhneZenrolZugriff(false)) {
    if (!CheckSchulNrGleichOderWechseln()) return fenster.Beenden(QString());
    if (!PruefeZenrolBenutzer(dienste, fenster)) return;
    if (!CheckSchulNummer(K.AdminDaten, K.BenutzerDaten)) {
      ShowTaskMessage(
          u"Sie müssen sich einmal als Zenrol-Benutzer mit Administrationsrechten "
          u"anmelden, um Kibano für den Zugriff auf Zenrol zu autorisieren!"_s,
          mtInformation, mbOK);
      // The administrator sign-in overwrites BenutzerDaten only to authorise the school number;
      // the user who started is put back either way, while the SchulNummerChecked mark in
      // AdminDaten stays and is written to the settings below.
      const tBenutzerdaten benutzer = K.BenutzerDaten;
      const bool ok = dienste.LoginZenrolAdmin() && CheckSchulNummer(K.AdminDaten, K.BenutzerDaten);
      K.BenutzerDaten = benutzer;
      if (!ok) return fenster.Beenden(QString());
    }
    WriteKibanoIni(K);
    // Asked here, where the Zenrol database is open.
    K.ZenrolLDIDIsAutoInc = dienste.ZenrolLDIDIsAutoInc();
  }

  // 10.
  fenster.DatenbereicheZeigen();
  fenster.ApplyBenutzer();

  // 11.
  if (!CheckLernAbschnittsdaten(K.KibDBDateiname, K.SchulDaten, K.ZenrolDaten, false, dienste,
                                [&fenster](const QString& f) { return fenster.ReInitKibDB(f); }))
    return fenster.Beenden(QString());
  // At the start CheckLernAbschnittsdaten only returns the file name, because the planning
  // database was not open; InitDBKib opens it here.
  if (!DMKib || !DMKib->InitDBKib(K.KibDBDateiname)) return fenster.Beenden(QString());

  // 12.
  if (ProgrammEndet) return;
  if (IsKibOderZenrolAdmin()) WriteKibanoIni(K);
  if (dienste.StammdatenUnvollstaendig()) {
    ShowTaskDialog(u"Datenabgleich"_s, u"Stammdaten unvollständig!"_s, u"Abgleichvorgang wird gestartet ..."_s,
                   mtInformation, mbOK);
    dienste.Stammdatenabgleichen();
  }
  fenster.KursUebersichtSpaltenAnwenden();
  // A profile from the user's settings counts only when it is meant for the
  // user; the user list names who may work with the profile's choices.
  if (!K.KursProfil.KursArten.isEmpty() && !IsProfilFuerBenutzer(K.KursProfil)) K.KursProfil = TKursProfil();
  fenster.InitListenUndAnsicht();
  // A start that ends without a course profile ends the program with this message.
  if (!KursprofilErzwingen(dienste, fenster)) return fenster.Beenden(u"Kein Kursprofil festgelegt!"_s);
  FillLstFaecher();
  fenster.StartAbschliessen();
  qInfo("Kibano: Start-up ran.");
}
