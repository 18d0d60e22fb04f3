/*
 * Runs maintenance on the planning database file: clearing it, adapting and compacting it, copying
 * it for a viewer or a backup, restoring, importing, and syncing master data. Each action that
 * touches the file first closes the program's own connection. Afterwards it reopens the file
 * through WiederOeffnen, which ends the program if that fails. Replacing the file takes a
 * TFileUseLock through SperreZumErsetzen and releases it before the reopen. Deleting all data,
 * restoring a backup, importing from Access and deleting the protocol each require admin rights
 * and a confirmation.
 */
#include "workspace/actions/MaintenanceActions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/DestructiveQuestion.h"
#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Rights.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/PlanningBackup.h"
#include "ui/ChooserWindow.h"
#include "ui/ProgramHelpers.h"
#include "workspace/actions/ZenrolAccessActions.h"
#include "workspace/dialogs/CourseChoiceImport.h"
#include "workspace/start/StartUp.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace Qt::StringLiterals;

namespace {

QString Quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// The one box of a file that failed: the database's reason is its details,
// shown as they stand (a "~" in a path or a message opens nothing).
void DateiFehler(const QString& instruction, const QString& content, const QString& grund) {
  kib::TaskDialogSpec spec;
  // The spec is set up with an empty content first; then content and the collector's text as
  // details are filled in.
  SetupTaskDialog(spec, u"Kibano"_s, instruction, mtError, QString());
  spec.content = content;
  spec.details = grund;
  spec.buttons = MapDialogButtons(mbOK);
  kib::ExecTaskDialog(spec);
}

// Opens the planning file of the learning period again; without it the
// program cannot go on and ends.
bool WiederOeffnen(ActionWindow& fenster) {
  const QString datei = KibDat.KibDBDateiname;
  // Reopens by the name held in KibDat. On failure the window ends the program, and callers must
  // not touch the database afterwards.
  if (fenster.ReInitKibDB(datei)) return true;
  fenster.Beenden(u"Die Kibano-Datenbank "_s + Quoted(datei) +
                  u" konnte nicht wieder geöffnet werden - das Programm wird beendet!"_s);
  return false;
}

void SchliesseKibDB() {
  if (DMKib) DMKib->CloseDBKib();
}

// The busy timeout for copying under the read lock: the data module's setting, or the library
// default when no module is loaded.
int WarteZeitMs() { return DMKib ? DMKib->BusyTimeoutMs : kib::SqlDb::kDefaultBusyTimeoutMs; }

// Replacing the planning file while another program has it open would leave
// that program writing into the file put aside, and its work would be lost.
// The program's own connection is closed by now, so a use lock found on the
// file is another program's; the lock taken here shows the file in use to
// the checks of other programs until it has been replaced. False (and a message naming the file,
// under `anweisung`) when another program holds it.
bool SperreZumErsetzen(const QString& datei, TFileUseLock& sperre, const QString& anweisung) {
  // Assigning replaces any lock the caller's object held before; the new lock lasts until release
  // or destruction.
  sperre = TFileUseLock(datei);
  // Proceeds when the lock was taken or when the file reports any state other than InUse.
  if (sperre.isLocked() || GetFileUse(datei) != TFileUse::InUse) return true;
  ShowTaskDialog(u"Kibano"_s, anweisung,
                 u"Die Datei "_s + Quoted(datei) +
                     u" wird von einem anderen Programm verwendet und bleibt unverändert. Beenden Sie Kibano an den "
                     u"anderen Arbeitsplätzen und versuchen Sie es erneut."_s,
                 mtError, mbOK);
  return false;
}

void Fortschritt(int max, const QString& text) {
  // Without a main window these progress calls do nothing, so the maintenance loops run without it
  // too.
  if (KibMain) KibMain->StartProgress__(max, text);
}
void FortschrittSchritt(const QString& detail) {
  if (KibMain) KibMain->AdvanceProgress__(detail);
}
void FortschrittEnde() {
  if (KibMain) KibMain->StoppProgress__();
}

// "Alle", "Nur Aktuelle" or "Abbrechen".
DatabaseScope FrageUmfang(const QString& instruktion, const QString& verb) {
  const int a = ShowTaskDialogButtons(u"Kibano"_s, instruktion,
                                      u"Alle Datenbanken oder nur die aktuelle Datenbank "_s + verb + u"?"_s,
                                      mtConfirmation, u"Alle,Nur Aktuelle,Abbrechen"_s, {}, 0, mrCustom + 2);
  // Buttons map in order to mrCustom, mrCustom + 1 and mrCustom + 2; any other result, including
  // the third button, counts as Abbrechen.
  if (a == mrCustom) return DatabaseScope::Alle;
  if (a == mrCustom + 1) return DatabaseScope::NurAktuelle;
  return DatabaseScope::Abbrechen;
}

// The chooser over file rows "name — date — ..."; the chosen name, empty
// when none.
QString WaehleDatei(const QStringList& zeilen, const QString& caption) {
  QString ergebnis;
  // A cancelled chooser gives an empty name; the result is trimmed before use.
  if (!AuswahlDialog(zeilen, caption, QString(), ergebnis, false, 0, 0, {}, {}, {}, {}, -1, false,
                     u"Datenbank;Datum"_s))
    return {};
  return ergebnis.trimmed();
}

}  // namespace

// ---------------------------------------------------------------- decisions

QStringList KibanoDBDateien(const QString& ordner, const QString& ext, bool mitPfad) {
  QStringList dateien;
  // Only names starting with "Kibano" and ending in ext are listed. They are sorted
  // case-insensitively, so the order does not depend on the listing.
  ListFiles(ordner, u"Kibano*"_s + ext, dateien, mitPfad);
  dateien.sort(Qt::CaseInsensitive);
  return dateien;
}

QStringList WartungsDateien(DatabaseScope umfang, const QString& dbPath, const QString& ext, const QString& aktuelle) {
  switch (umfang) {
    case DatabaseScope::Alle:
      return KibanoDBDateien(dbPath, ext, true);
    case DatabaseScope::NurAktuelle:
      // Only the current file; an empty name gives an empty list, so the caller's loop does
      // nothing.
      return aktuelle.isEmpty() ? QStringList() : QStringList{aktuelle};
    default:
      // Abbrechen, or any other scope, gives no files.
      return {};
  }
}

QString AnpassenErgebnisText(int erfolge, int dateien) {
  // Two of three files adapted gives "(2 von 3)"; the failures are the difference.
  return u"Die Struktur von Datenbank(en) wurde(n) angepasst (%1 von %2)"_s.arg(erfolge).arg(dateien);
}

QString OptimierenErgebnisText(int erfolge, int dateien) {
  return u"Die Datenbank(en) wurde(n) optimiert (%1 von %2)"_s.arg(erfolge).arg(dateien);
}

QString DBAnsichtDatei() { return GetProgramTempDir() + u"Kibano_Ansicht"_s + KibDat.KibanoDBExt; }

void EntferneDBAnsicht() {
  const QString datei = DBAnsichtDatei();
  // Only a regular file is removed; a missing copy is not an error.
  if (QFileInfo(datei).isFile()) QFile::remove(datei);
}

// ---------------------------------------------------------------- actions

void AlleDatenLoeschen(const StartServices& dienste, ActionWindow& fenster) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true)) return;
  if (ShowDestructiveMessage(u"Bitte bestätigen - ALLE Daten werden gelöscht!"_s, mtConfirmation,
                             mbYes | mbNo | mbCancel) != mrYes)
    return;
  const QString datei = KibDat.KibDBDateiname;
  const QString vorlage = KibDat.VorlagenPath + QLatin1String(kDBVorlage);
  // Closed first, so the lock check below can only find other programs.
  SchliesseKibDB();
  TFileUseLock sperre;
  if (!SperreZumErsetzen(datei, sperre, u"Daten konnten nicht gelöscht werden!"_s)) {
    // Refused: the untouched file is reopened and the views are rebuilt.
    if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
    return;
  }
  // The template replaces the file in one rename: a failed copy leaves the data.
  QString fehler;
  bool ok = false;
  {
    TKibWarten warten;
    // `fehler` receives the reason shown in the error box below.
    ok = CopyFileWhole(vorlage, datei, TFileAccess::Shared, fehler);
  }
  // Released before the reopen, so the program's own opening can take the lock.
  sperre.release();
  if (ok) {
    ShowTaskMessage(u"ALLE Daten wurden gelöscht!"_s, mtInformation, mbOK);
    AddProtokollEintrag(u"ALLE Daten wurden gelöscht!"_s);
  } else {
    ShowTaskDialog(u"Kibano"_s, u"Daten konnten nicht gelöscht werden!"_s, fehler, mtError, mbOK);
  }
  // Reopened after either outcome; if this fails the program is ending, and nothing else runs.
  if (!WiederOeffnen(fenster)) return;
  if (ok) {
    // SchulNrEigner is set to −1 before the sync with Zenrol, which runs on the reopened file.
    KibDat.SchulDaten.SchulNrEigner = -1;
    StammdatenAbgleichZenrol(dienste, fenster);
  }
  fenster.InitListenUndAnsicht();
}

void DBVerschluesseln(ActionWindow& fenster, int modus) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true)) return;
  // Mode 1 is labelled as encryption; any other mode is labelled as decryption.
  const QString verb = modus == 1 ? u"Verschlüsseln"_s : u"Entschlüsseln"_s;
  const QString temp = GetProgramTempDir();
  QStringList zeilen;
  // Only files in the program's temp folder are offered, not those in KibDat.DBPath.
  ListFilesWithInfo(temp, u"Kibano*"_s + KibDat.KibanoDBExt, zeilen, false);
  if (zeilen.isEmpty()) {
    ShowTaskMessage(u"Verschlüsseln / Entschlüsseln: Im Verzeichnis "_s + Quoted(temp) +
                        u" befindet sich KEINE Kibano-Datenbank!"_s,
                    mtInformation, mbOK);
    return;
  }
  ShowTaskDialog(u"Kibano-Datenbank"_s, verb, u"Wählen Sie eine Datenbank aus ..."_s, mtInformation, mbOK);
  const QString name = WaehleDatei(zeilen, verb + u": Datenbank wählen"_s);
  // With no chosen name or no data module, the action ends here.
  if (name.isEmpty() || !DMKib) return;
  const QString datei = temp + name;
  // The password from KibDat is used for both directions; if the call fails, this code shows no
  // message.
  if (!DMKib->KibDBSetCryptState(datei, modus, QString(), KibDat.DBPassword)) return;
  // A decrypted copy holds the pupils' data readable to anyone with the file.
  ApplyFileAccess(datei, modus == 2 ? TFileAccess::Private : FileAccessFor(datei));
  ShowTaskMessage(verb + u": Aktion erfolgreich durchgeführt"_s, mtInformation, mbOK);
}

void DBAnpassen(ActionWindow& fenster) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true) || !DMKib) return;
  const DatabaseScope umfang = FrageUmfang(u"Datenbankstruktur anpassen"_s, u"anpassen"_s);
  if (umfang == DatabaseScope::Abbrechen) return;
  // The file list is built before the connection closes, since the current name comes from KibDat.
  const QStringList dateien = WartungsDateien(umfang, KibDat.DBPath, KibDat.KibanoDBExt, KibDat.KibDBDateiname);
  Fortschritt(static_cast<int>(dateien.size()), u"Datenbankstruktur anpassen"_s);
  // Closed after the progress starts, so the loop adapts every file, the current one included,
  // while none is open.
  SchliesseKibDB();
  int erfolge = 0;
  for (const QString& datei : dateien) {
    // One box and one protocol line per file that failed, with the reason
    // the database gave; the rebuild's own report would be a second box.
    DbErrorCollector sammler;
    // One collector per file, so the reasons for one file do not reach the next box.
    FortschrittSchritt(datei);
    if (DMKib->AlterDBKibFromVorlage(datei, true)) {
      ++erfolge;
      AddProtokollEintrag(u"Die Struktur der Datenbank <"_s + datei + u"> wurde angepasst!"_s);
    } else {
      DateiFehler(u"Fehler beim Anpassen der Datenbankstruktur"_s,
                  u"Die Struktur der Datenbank "_s + Quoted(datei) + u" konnte nicht angepasst werden!"_s,
                  sammler.Abholen());
      AddProtokollEintrag(u"Fehler: Die Struktur der Datenbank <"_s + datei + u"> konnte nicht angepasst werden!"_s);
    }
  }
  FortschrittEnde();
  // No summary box when nothing succeeded; each failure was reported on its own already.
  if (erfolge > 0)
    ShowTaskDialog(u"Kibano"_s, u"Datenbankstruktur(en) erfolgreich angepasst!"_s,
                   AnpassenErgebnisText(erfolge, static_cast<int>(dateien.size())), mtInformation, mbOK);
  // The reopen follows any outcome, so the window's lists load from the adapted current file.
  if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
}

void DBOptimieren(ActionWindow& fenster) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true) || !DMKib) return;
  const DatabaseScope umfang = FrageUmfang(u"Datenbanken optimieren"_s, u"optimieren"_s);
  if (umfang == DatabaseScope::Abbrechen) return;
  const QStringList dateien = WartungsDateien(umfang, KibDat.DBPath, KibDat.KibanoDBExt, KibDat.KibDBDateiname);
  Fortschritt(static_cast<int>(dateien.size()), u"Datenbanken optimieren"_s);
  // Compacting rewrites the file; the program's own connection must not
  // hold it meanwhile.
  SchliesseKibDB();
  int erfolge = 0;
  for (const QString& datei : dateien) {
    DbErrorCollector sammler;
    FortschrittSchritt(datei);
    if (DMKib->SweepSQLiteDB(datei)) {
      ++erfolge;
      AddProtokollEintrag(u"Die Datenbank <"_s + datei + u"> wurde optimiert!"_s);
    } else {
      // The file name goes into the instruction, and the content stays empty.
      DateiFehler(u"Die Datenbank "_s + datei + u" konnte nicht optimiert werden!"_s, QString(), sammler.Abholen());
      AddProtokollEintrag(u"Die Datenbank <"_s + datei + u"> konnte nicht optimiert werden!"_s);
    }
  }
  FortschrittEnde();
  // Three files with one failure give "(2 von 3)".
  if (erfolge > 0)
    ShowTaskDialog(u"Kibano"_s, u"Datenbank(en) erfolgreich optimiert!"_s,
                   OptimierenErgebnisText(erfolge, static_cast<int>(dateien.size())), mtInformation, mbOK);
  if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
}

void DBZeigen(ActionWindow& fenster) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true) || !DMKib) return;
  const QString viewer = KibConf().DBViewer;
  // Without a configured viewer that exists as a file, the action does nothing.
  if (viewer.isEmpty() || !QFileInfo(viewer).isFile()) return;
  const QString kopie = DBAnsichtDatei();
  QString fehler;
  // The copy is read under the database's read lock: it holds every row
  // committed before, also by another program, and nothing half written.
  SchliesseKibDB();
  bool kopiert = false;
  {
    TKibWarten warten;
    kopiert =
        CopyDatabaseWhole(KibDat.KibDBDateiname, KibDat.DBPassword, kopie, TFileAccess::Private, fehler, WarteZeitMs());
  }
  // Reopened before the result is checked, so a failed copy still leaves the program on its file.
  if (!WiederOeffnen(fenster)) return;
  if (!kopiert) {
    ShowTaskDialog(u"Kibano"_s, u"Die Kibano-Datenbank konnte nicht kopiert werden!"_s, fehler, mtError, mbOK);
    return;
  }
  // Mode 2 decrypts the copy for the viewer; if that fails, the copy is removed and the viewer is
  // not started.
  if (!DMKib->KibDBSetCryptState(kopie, 2, QString(), KibDat.DBPassword)) {
    QFile::remove(kopie);
    return;
  }
  // The decrypted copy is made private before the viewer receives it.
  ApplyFileAccess(kopie, TFileAccess::Private);
  RunProgram(viewer, {kopie}, false);
}

void AccessImport(ActionWindow& fenster) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true) || !DMKib) return;
  const int a = ShowTaskDialogButtons(u"Kibano"_s, u"Import aus alter Kibano-Datenbank (MS-Access-Format)"_s,
                                      u"Wählen Sie das MS-Access-Format:"_s, mtConfirmation,
                                      u"accdb-Format,mdb-Format,Abbrechen"_s, {}, 0, mrCustom + 2);
  // Only the first two buttons go on; Abbrechen or any other result ends here.
  if (a != mrCustom && a != mrCustom + 1) return;
  QStringList zeilen;
  // mrCustom lists *.accdb files and mrCustom + 1 lists *.mdb files, both from the database
  // folder.
  ListFilesWithInfo(KibDat.DBPath, a == mrCustom ? u"Kibano*.accdb"_s : u"Kibano*.mdb"_s, zeilen, false);
  if (zeilen.isEmpty()) {
    ShowTaskMessage(u"Keine alte Kibano-Datenbank (MS-Access-Format) gefunden!"_s, mtInformation, mbOK);
    return;
  }
  const QString name = WaehleDatei(zeilen, u"Kibano-Datenbank wählen (MS-Access-Format)"_s);
  if (name.isEmpty()) return;
  const QString datei = KibDat.DBPath + name;
  // Checked again, since the file may have gone while the chooser was open.
  if (!QFileInfo(datei).isFile()) {
    ShowTaskMessage(u"Importdatei "_s + Quoted(name) + u" nicht gefunden!"_s, mtInformation, mbOK);
    return;
  }
  if (ShowDestructiveQuestion(u"Kibano"_s, u"Import aus "_s + Quoted(datei) + u"?"_s,
                              u"Hinweis: Bestehende Daten werden gelöscht!"_s, mtConfirmation,
                              mbYes | mbNo | mbCancel) != mrYes)
    return;
  // The import runs on the open connection; after it, the connection is closed and the file
  // reopened, so the views load the imported data.
  if (DMKib->ImportFromAccessDB(datei))
    ShowTaskMessage(u"Datenimport erfolgreich abgeschlossen!"_s, mtInformation, mbOK);
  else
    ShowTaskMessage(u"Fehler beim Import aus "_s + Quoted(datei) + u"!"_s, mtError, mbOK);
  SchliesseKibDB();
  if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
}

void LernabschnittFestlegen(const StartServices& dienste, ActionWindow& fenster) {
  if (fenster.IsEditMode(true) || !DMKib) return;
  // The connection stays closed while the dialog runs. `periode` is a copy, so a cancelled dialog
  // leaves KibDat.SchulDaten unchanged.
  SchliesseKibDB();
  tZenroldaten periode = KibDat.SchulDaten;
  if (dienste.LernabschnittDialog(periode)) {
    KibDat.SchulDaten = periode;
    // The check may reopen a file through the window's ReInitKibDB; if it fails, the program ends.
    if (!CheckLernAbschnittsdaten(KibDat.KibDBDateiname, KibDat.SchulDaten, KibDat.ZenrolDaten, true, dienste,
                                  [&fenster](const QString& d) { return fenster.ReInitKibDB(d); })) {
      fenster.Beenden(u"Keine Kibano-Datenbank für den Lernabschnitt - das Programm wird beendet!"_s);
      return;
    }
  }
  // After either outcome of the dialog, the planning file is reopened by its name in KibDat, and
  // only the status line is refreshed.
  if (WiederOeffnen(fenster)) fenster.ShowStatusInfo();
}

void StammdatenAbgleichZenrol(const StartServices& dienste, ActionWindow& fenster) {
  if (fenster.IsEditMode(true)) return;
  if (KibDat.SchulDaten.PlanungsModus) {
    ShowTaskMessage(u"Im Planungsmodus ist der Stammdatenabgleich nicht verfügbar!"_s, mtInformation, mbOK);
    return;
  }
  // A connection the program holds already stays open; one opened here is
  // closed again.
  const bool warVerbunden = IsZenrolDBConnected();
  // If the connection cannot be opened, the action ends here without a message from this code.
  if (!warVerbunden && !dienste.OpenDBZenrol(false, true)) return;
  if (ShowTaskDialog(u"Stammdatenabgleich"_s, u"Stammdaten mit Zenrol-Datenbank abgleichen?"_s,
                     u"Schuldaten, Lehrer, Schüler, Fächer, Klassen, Jahrgänge etc. "_s, mtConfirmation,
                     mbYes | mbNo) == mrYes) {
    if (dienste.Stammdatenabgleichen()) {
      fenster.InitListenUndAnsicht();
      ShowTaskMessage(u"Stammdaten wurden mit den Zenrol-Daten erfolgreich abgeglichen!"_s, mtInformation, mbOK);
      // Offered only when the choice query has rows; No and Cancel both skip it.
      if (DMKib && DMKib->qryKursWahlen.recordCount() > 0 &&
          ShowTaskMessage(u"Internen Datenabgleich starten?"_s, mtConfirmation, mbYes | mbNo | mbCancel) == mrYes)
        InternerDatenabgleich(dienste, fenster);
    } else {
      ShowTaskMessage(u"Fehler beim Datenabgleich!"_s, mtError, mbOK);
    }
  }
  // Only a connection opened by this call is closed here.
  if (!warVerbunden) CloseZenrolDB();
}

void ProtokollAnzeigen() {
  const QString datei = ProtokollDateiName();
  // An empty name counts as missing, and the message then quotes it as ''.
  if (!datei.isEmpty() && QFileInfo(datei).isFile())
    ShellOpenFiles(datei);
  else
    ShowTaskMessage(u"Protokolldatei "_s + Quoted(datei) + u" nicht gefunden"_s, mtInformation, mbOK);
}

void ProtokollLoeschen() {
  if (!IsKibOderZenrolAdmin(true)) return;
  const QString datei = ProtokollDateiName();
  if (datei.isEmpty() || !QFileInfo(datei).isFile()) {
    ShowTaskMessage(u"Protokolldatei "_s + Quoted(datei) + u" nicht gefunden!"_s, mtError, mbOK);
    return;
  }
  if (ShowDestructiveMessage(u"Protokolldatei löschen?"_s, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) return;
  // The protocol entry is added only when the removal succeeded.
  if (QFile::remove(datei)) AddProtokollEintrag(u"Protokolldatei "_s + datei + u" wurde gelöscht."_s);
}

void KurswahlenImport(ActionWindow& fenster) {
  if (fenster.IsEditMode(true) || !DMKib) return;
  {
    TKibWarten warten;
    // Compare ID '?' is set before the choice list is loaded in full with (0, false).
    KibDat.KursWahlenCompareID = u'?';
    DMKib->GetLstKursWahlen(0, false);
  }
  // A cancelled dialog leaves the grid and the lists as they were.
  if (!ShowKWImport(KibDat.Parameter.KWImportPara, KibDat.KWImportFenster, fenster.Widget())) return;
  fenster.KursWahlenNeuLaden();
  fenster.InitListenUndAnsicht();
}

// ---------------------------------------------------------------- backup

void SicherungErstellen(ActionWindow& fenster, const QDateTime& jetzt) {
  if (fenster.IsEditMode(true) || !DMKib) return;
  const QString datei = KibDat.KibDBDateiname;
  // The name combines the period taken from the file name with the time; an invalid `jetzt` falls
  // back to the current time.
  const QString name = SicherungsDateiname(SicherungsPeriode(datei, KibDat.KibanoDBExt),
                                           jetzt.isValid() ? jetzt : QDateTime::currentDateTime());
  // The archive folder is created before the copy, so the copy has a target.
  CreateDataFolder(KibDat.ArchivPath);
  SchliesseKibDB();
  QString fehler;
  bool gesichert = false;
  {
    // Another program may be writing the file meanwhile: read under the
    // database's read lock, the backup holds whole transactions only.
    TKibWarten warten;
    gesichert = CopyDatabaseWhole(datei, KibDat.DBPassword, KibDat.ArchivPath + name, TFileAccess::Shared, fehler,
                                  WarteZeitMs());
  }
  if (gesichert) {
    // With its folder: the user must find the backup to keep it elsewhere.
    ShowTaskMessage(u"Die Kibano-Datenbank wurde gesichert nach: "_s + Quoted(KibDat.ArchivPath + name), mtInformation,
                    mbOK);
    AddProtokollEintrag(u"Sicherung erstellen: Die Datenbank: "_s + QFileInfo(datei).fileName() +
                        u" wurde gesichert nach: "_s + name);
  } else {
    ShowTaskDialog(u"Kibano"_s, u"Die Kibano-Datenbank konnte nicht gesichert werden!"_s, fehler, mtError, mbOK);
  }
  // The result is ignored, because on failure WiederOeffnen has already asked the window to end
  // the program.
  WiederOeffnen(fenster);
}

void SicherungEinlesen(ActionWindow& fenster) {
  if (!IsKibOderZenrolAdmin(true) || fenster.IsEditMode(true) || !DMKib) return;
  const QString datei = KibDat.KibDBDateiname;
  const QString dateiName = QFileInfo(datei).fileName();
  // Only backups of the current file's period are offered.
  const QStringList namen = SicherungsDateien(KibDat.ArchivPath, SicherungsPeriode(datei, KibDat.KibanoDBExt));
  if (namen.isEmpty()) {
    ShowTaskMessage(u"Keine Sicherungsdateien gefunden!"_s, mtInformation, mbOK);
    return;
  }
  QStringList zeilen;
  QList<BackupNameInfo> infos;
  // `infos` and `zeilen` keep the order of `namen`, so one row index selects the entry in all
  // three.
  for (const QString& n : namen) {
    BackupNameInfo info;
    ParseSicherungsName(n, info);
    infos << info;
    zeilen << SicherungsZeile(info);
  }
  QString ergebnis;
  if (!AuswahlDialog(zeilen, u"Sicherungsdatei wählen"_s, QString(), ergebnis, false, 0, 0, {}, {}, {}, {}, -2, false,
                     u"Sj. / Abschnitt;Datum;Uhrzeit"_s))
    return;
  bool zahl = false;
  // The chooser's result is read as a row index into `namen`; a non-number or an index out of
  // range ends here.
  const int pos = ergebnis.trimmed().toInt(&zahl);
  if (!zahl || pos < 0 || pos >= namen.size()) return;
  const QString sicherung = KibDat.ArchivPath + namen[pos];
  const QString vom = u"vom "_s + infos[pos].Datum + QLatin1Char(' ') + infos[pos].Uhrzeit;
  if (ShowDestructiveMessage(
          u"Soll die Datenbank:\n"_s + dateiName + u"\ndurch die Sicherungsdatei\n"_s + vom + u"\nersetzt werden?"_s,
          mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;

  SchliesseKibDB();
  TFileUseLock sperre;
  if (!SperreZumErsetzen(datei, sperre, u"Sicherungsdatei konnte nicht eingelesen werden"_s)) {
    if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
    return;
  }
  // The backup goes beside the file first; the file in use stays as
  // "<name>.bak" until the backup has opened in its place.
  const QString neu = datei + u".neu"_s;
  const QString bak = datei + u".bak"_s;
  QString fehler;
  bool ersetzt = false;
  {
    TKibWarten warten;
    // The backup is first copied to ".neu", so a failed copy leaves the file untouched.
    ersetzt = CopyFileWhole(sicherung, neu, TFileAccess::Shared, fehler);
    if (ersetzt) {
      // A leftover ".bak" is removed so the rename can take its name.
      QFile::remove(bak);
      ersetzt = QFile::rename(datei, bak);
      // The order is file → ".bak", then ".neu" → file; if the second rename fails, ".bak" is
      // renamed back to the file name.
      if (ersetzt && !QFile::rename(neu, datei)) {
        QFile::rename(bak, datei);
        ersetzt = false;
      }
    }
    // ".neu" is removed in every case; after a successful rename it no longer exists.
    QFile::remove(neu);
  }
  // The program's own opening below takes the lock on the file again.
  sperre.release();
  if (!ersetzt) {
    ShowTaskDialog(u"Kibano"_s, u"Sicherungsdatei konnte nicht eingelesen werden"_s, fehler, mtError, mbOK);
    if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
    return;
  }
  // The restored file is kept only if it opens, and ".bak" is removed only then.
  if (fenster.ReInitKibDB(datei)) {
    QFile::remove(bak);
    ShowTaskMessage(u"Die Datenbank\n"_s + dateiName + u"\nwurde durch die Sicherungsdatei\n"_s + vom + u"\nersetzt."_s,
                    mtInformation, mbOK);
    AddProtokollEintrag(u"Sicherung einlesen: Die Datenbank: "_s + dateiName + u" wurde ersetzt durch: "_s +
                        namen[pos]);
    fenster.InitListenUndAnsicht();
    return;
  }
  // The backup does not open here (damaged, another school): the previous
  // file comes back.
  SchliesseKibDB();
  // The connection is closed first; then the restored file is deleted and ".bak" takes its name
  // again.
  QFile::remove(datei);
  QFile::rename(bak, datei);
  ShowTaskDialog(u"Kibano"_s, u"Sicherungsdatei konnte nicht eingelesen werden"_s,
                 u"Die Sicherungsdatei "_s + Quoted(namen[pos]) +
                     u" konnte nicht geöffnet werden; die bisherige Datenbank bleibt erhalten."_s,
                 mtError, mbOK);
  if (WiederOeffnen(fenster)) fenster.InitListenUndAnsicht();
}
