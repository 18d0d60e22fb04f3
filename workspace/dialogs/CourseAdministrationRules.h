#pragma once
// What the course administration window decides and reports, as plain
// functions over the data module and KibDat: the name of a copied course,
// the pupils shown under the current course, the internal course check,
// the pick lists and sorting of the course grid, and the exchange of
// courses with the Zenrol database and the file Kurse.Dat.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/state/KibRecords.h"

class TDMKib;
class IKibProgress;
namespace kib {
class Dataset;
}

// --- copying --------------------------------------------------------------------
// The most characters a course's short name (KurzBez) takes.
inline constexpr int kKurzBezLaenge = 20;
// The short name of a copy: a last digit 1 to 8 goes up by one (Bio1 ->
// Bio2); anything else gets "-2" (Bio9 -> Bio9-2, Chemie -> Chemie-2).
// The base is cut so that the copy's name has at most kKurzBezLaenge
// characters. Empty for an empty name (no copy).
QString KursKopieName(const QString& kurzBez);

// --- the pupils of the current course ---------------------------------------------
struct CoursePupilRow {
  int Nr = 0;
  QString Klasse, Nachname, Vorname;
  int SchuelerID = 0;
  // Course IDs as text, empty when none.
  QString W1, W2, W3, ZW;
  QString Fix;  // "+" or "-"
};
// The choices of lstKursWahlen (in its order) whose assignment is the
// course; none for an ID of 0 or less.
QList<CoursePupilRow> KursBelegung(int kursID);

// --- internal course check ---------------------------------------------------------
// What the check decides for one course: the lines it logs and the fields
// it changes.
struct CourseMasterDataCheck {
  QStringList Zeilen;
  bool Fach = false;  // FachKrz and Fach_ID
  QString FachKrz;
  int Fach_ID = -1;
  bool Jahrgang = false;  // ASDJahrgang and Jahrgang_ID
  QString ASDJahrgang;
  int Jahrgang_ID = -1;
  bool Lehrer = false;  // LehrerKrz cleared
  bool geaendert() const { return Fach || Jahrgang || Lehrer; }
};
// The subject ID wins over its code, then the code finds the ID; the same
// for the year group; an unknown teacher code is cleared. IDs read as -1
// when empty.
CourseMasterDataCheck PruefeKursStammdaten(const tKursDaten& kurs);

// "Intern": asks "Kursdaten mit Stammdaten abgleichen?", checks every row of
// `kurse` (the course grid's query, in its order) and posts the changed
// rows through its storage rules, logs into Prot/Kursabgleich.Txt, offers
// the log in the text window and writes the protocol line. False when not
// run (no, or the log could not be written).
bool SyncKurse(TDMKib& dm, kib::Dataset& kurse, IKibProgress* fortschritt = nullptr);

// --- the course grid --------------------------------------------------------------------
// The pick list of a grid column by its field (LehrerKrz, FachKrz,
// Fortschreibungsart, KursArt, ASDJahrgang): the value first, then its
// texts in double quotes, comma-separated. Empty for any other field.
QStringList KursGridPickListe(const QString& feld);
// The value of a pick-list line (its first column).
QString PickListenWert(const QString& zeile);
// The sort line of the course query for a header click on `feld`;
// empty for a field that is no column of table Kurse.
QString KursSortierung(const QString& feld, bool absteigend);

// --- Zenrol export ------------------------------------------------------------------------
struct ZenrolExportLists {
  QStringList OhneAenderungen, Exporte, Aenderungen;
};
// Sorts a course name into the list of the writer's result (0, 1, 2);
// other results are not counted, a name is listed once.
void ZenrolExportZaehlen(ZenrolExportLists& listen, int ergebnis, const QString& kurzBez);
// The closing report.
QString ZenrolExportBericht(const ZenrolExportLists& listen);
// "Export: Zenrol-Datenbank" (administrators): the chosen planned courses
// into Zenrol, then the report. Opens Zenrol only when it is not connected
// and closes only a connection it opened.
void KurseNachZenrolExportieren(TDMKib& dm);

// --- Zenrol import --------------------------------------------------------------------------
struct ZenrolImportCounts {
  int OhneAenderungen = 0, Importe = 0, Aenderungen = 0;
  bool leer() const { return OhneAenderungen + Importe + Aenderungen == 0; }
};
// The content of the report "Kursdatenimport aus Zenrol:".
QString ZenrolImportInhalt(const ZenrolImportCounts& z);
// The chooser rows of dicZenrolKurse, sorted as text.
QStringList ZenrolKurseWahlZeilen();
// Imports the courses chosen from dicZenrolKurse. `verknuepfen`: the
// planned course takes the Zenrol course's ID as its link (not for courses
// read from a file). True when anything was counted (the course query is
// then to be refreshed).
bool ImportZenrolKurse(TDMKib& dm, bool verknuepfen);
// "Import: Zenrol-Datenbank": the question for the current section, the
// Zenrol courses, then ImportZenrolKurse.
bool KurseAusZenrolImportieren(TDMKib& dm);

// --- Kurse.Dat ---------------------------------------------------------------------------------
// "Export: Schnittstelle Zenrol": every row of `kurse` in its order into
// Temp/Kurse.Dat; the success message, or the error when it could not be
// written. `nachSchreiben` runs after writing, before the message. True
// when written.
bool KurseDatExportieren(kib::Dataset& kurse, const std::function<void()>& nachSchreiben = {});
// "Import: Schnittstelle Zenrol" of the chosen file: the question for the
// current section, the file, then ImportZenrolKurse without links.
bool KurseDatImportieren(TDMKib& dm, const QString& datei);
