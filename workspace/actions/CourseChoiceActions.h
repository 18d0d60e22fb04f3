#pragma once
// The record and group actions of the course-choice grid: what the ribbon
// pages "Bearbeiten" and "Gruppenprozesse", the grid's pop-up menu and the
// navigator do to the rows of the main window's course-choice query.
//
// Single-record actions work on the current row and leave checks, counter
// bookings and protocol rows to the storage rules of the query. A group
// process walks the rows with the busy flag set and inside one transaction,
// so every kind of write runs through the query's one prepared statement;
// it completes the changed rows itself, and the course counters are counted
// once at its end. A failure ends the process with a message: the rows
// changed before it stay changed (they are committed), the busy flag is
// released and the closing recount still runs.
//
// Nothing here owns a widget. The main window hands in its query and the
// few things only it knows (whether the user keeps editing, how the grid and
// the course overview are refreshed) and wires its actions to the public
// functions; TKursWahlAktionen::Bodies hands the bodies of its actions by
// name to the window, whose one table holds their captions and keys.

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/state/KibRecords.h"
#include "ui/WindowActions.h"

class TDMKib;
namespace kib {
class Dataset;
}

// --- row choice ---------------------------------------------------------------
// The IDs of a ';'-separated row choice. Items are compared as whole
// numbers, so "11;" never holds the row 1.
QSet<int> KursWahlenAuswahlIDs(const QString& auswahl);
bool IstInKursWahlenAuswahl(const QString& auswahl, int id);
// One line per row of the query as it is filtered and sorted now: surname,
// first name, class, year group, the short names of ZW, W1, W2, W3, course
// kind, subject and ID, joined by the column separator.
QStringList KursWahlenAuswahlListe(kib::Dataset& query);
inline constexpr const char* kKursWahlenAuswahlKopf = "Nachname;Vorname;Klasse;Jg.;Zuw.;1.W.;2.W.;3.W.;Art;Fach;ID";

// --- group processes ------------------------------------------------------------
enum class TGruppenProzessArt {
  AlleDatensaetzeLoeschen,
  AlleDatensaetzeFixieren,
  AlleZuweisungenLoeschen,
  AlleWuenscheLoeschen,
  AlleNotenLoeschen,
  AlleErstwuenscheZuweisen,
  AlleZweitwuenscheZuweisen,
  AlleDrittwuenscheZuweisen,
  AlleZuweisungenAlsErstwuensche,
};

struct TGruppenProzessInfo {
  QString Titel;  // caption of the action and title of the row choice
  QString Frage;  // confirmation
  bool MitAuswahl = false;
  QString Schlusszeile;    // closing protocol line; empty for none
  bool Neuzaehlen = true;  // refill the course overview at the end
};
TGruppenProzessInfo GruppenProzessInfo(TGruppenProzessArt art);
// The one message after a group process that left `anzahl` fixed rows
// unchanged ("n Kurswahlen sind fixiert und wurden nicht geändert").
QString FixiertSummenText(int anzahl);

// --- the actions ------------------------------------------------------------------
class TKursWahlAktionen {
 public:
  TKursWahlAktionen(TDMKib& dm, kib::Dataset& query);

  // Main-window hooks; each has a default that works without a window.
  // True when the user keeps editing the current row (the group processes
  // stop then). Default: an open edit is posted; a refused post keeps it.
  std::function<bool()> IsEditMode;
  // Full recount and refill of the course overview. Default: the main
  // window's recount through KibMain.
  std::function<void()> KursUebersichtFuellen;
  // Refreshes the grid and keeps the current row. Default: the query's own
  // refresh.
  std::function<void()> GridAktualisieren;
  // Reopens the query and the lists after the choices were replaced
  // (InitListenUndAnsicht). Default: the query's refresh.
  std::function<void()> ListenUndAnsichtNeu;

  // What the actions of Bodies read from the main window: the
  // course overview's marked column header, the course of its row and the
  // count shown there (false: nothing marked); whether the grid has a
  // course-choice filter, and clearing it.
  std::function<bool(QString& spaltenKopf, int& kursID, int& anzahl)> UebersichtMarkierung;
  std::function<bool()> FilterAktiv;
  std::function<void()> FilterLoeschen;

  // The last row choice (';'-separated IDs), kept for the next one.
  QString sKurswahlenAuswahl;

  // --- single-record actions ----------------------------------------------------
  // Toggles the fixing of the current row ("+" <-> anything else), or sets
  // it to `z` when given ("+" or "-"). The storage rules accept the post of
  // a fixed row meanwhile. False when the post failed.
  bool FixKursWahl(const QString& z = QString());
  // "Kurswahl fixieren" and the click on a "Fix." cell (outside edit mode).
  bool KursWahlFixieren();
  // "1./2./3. Wunsch zuweisen" (nr 1..3). True when ZW was set.
  bool WunschZuweisen(int nr);
  bool WuenscheLoeschen();
  bool ZuweisungLoeschen();
  // A second row of the same pupil with the same wishes and no assignment.
  bool EintragVerdoppeln();
  // "Löschen": unless fixed; asks first when `fragen`.
  bool Loeschen(bool fragen);
  // "Bearbeiten": the current row into edit state.
  void Bearbeiten();
  // "Neuaufnahme": a new row, then "Schüler auswählen".
  bool Neuaufnahme();
  // "Schüler auswählen": the pupil of the current row (in edit or insert).
  bool SchuelerAuswaehlen();

  // The row choice; true when confirmed and not empty.
  bool GetKursWahlenAuswahl(const QString& hinweis);

  // The common frame of a group process with confirmation; false when it
  // did not run or ended on an error.
  bool GruppenProzess(TGruppenProzessArt art);
  // "Alle Noten löschen" with its rights test (right 23 or administrator).
  bool AlleNotenLoeschen();

  // "Kursübersicht: Kurswünsche zuweisen": the overview's marked column
  // header, the course in its row and the count it shows there.
  void KurswuenscheZuweisen(const QString& spaltenKopf, int kursID, int anzahl);
  // The assignment itself, without questions: every unfixed row whose
  // field `feld` (W1, W2, W3) holds the course gets ZW := course, each pupil
  // once; rows with an assignment only with `ueberschreiben`. The number of
  // rows assigned.
  int KurswuenscheZuweisenOhneFragen(int kursID, const QString& feld, bool ueberschreiben);

  // "Kurswahlen löschen" (administrators).
  bool KurswahlenLoeschen();

  // "Kurswünsche einer Klasse eingeben": `klasseWaehlen` chooses the class
  // (empty: none), `dialog` shows the class-wish window for it and answers
  // true on "Speichern". When the save left rows unwritten because another
  // program changed them, the message names their pupils and offers to open
  // the class again on what is stored now. True when a save was stored.
  bool KlassenWuenscheEingeben(const std::function<QString()>& klasseWaehlen,
                               const std::function<bool(const QString&)>& dialog);
  // The write-back of the class-wish entry in one transaction: compares
  // KibDat.dicKlassenWuensche (the window's result) with `geladen` (the rows
  // handed to the window) and, inside the write lock, with the rows stored
  // now, and writes only what the user changed (PlaneKlassenWuensche; an
  // entry without any wish only with `auchOhneWuensche`). The loaded rows
  // left unwritten as conflicts go to `konflikte` when the rest was stored.
  // The counters are recounted afterwards.
  bool KlassenWuenscheSpeichern(const QMap<int, TKursWahl>& geladen, bool auchOhneWuensche,
                                QList<TKursWahl>* konflikte = nullptr);

  // "Kurse zuweisen": clears an active grid filter after asking (through
  // `filterAktiv`/`filterLoeschen`), then runs `matrix`.
  bool SchuelerKurseZuweisen(const std::function<bool()>& filterAktiv, const std::function<void()>& filterLoeschen,
                             const std::function<bool()>& matrix);

  // The bodies of the record and group actions by their action names. The
  // main window binds them to the actions of its table, which its ribbon
  // and the grid's pop-up menu share.
  QList<ActionBody> Bodies();

 private:
  // Steps over the current row. They throw on a database error; a fixed
  // row is answered false: alone with the fixed message, in a process
  // (`imProzess`) counted for the one summary at its end.
  bool SchrittWunschZuweisen(int nr, bool imProzess);
  bool SchrittWuenscheLoeschen(bool imProzess);
  bool SchrittZuweisungLoeschen(bool imProzess);
  bool SchrittNoteLoeschen();
  bool SchrittZuweisungAlsErstwunsch();
  bool SchrittGruppenProzess(TGruppenProzessArt art);
  // True when the current row is fixed. Alone the user is told at once; in
  // a process the row is remembered for FixiertMelden.
  bool FixiertAbgelehnt(bool imProzess);
  // After a process: one message with the number of fixed rows it left and
  // one protocol line per row naming the pupil; nothing when none.
  void FixiertMelden(const QString& titel);
  void Speichern(bool imProzess);
  bool IstImEditModus() const;
  void Neuzaehlen();
  // The grid reads the table anew (after a failed process).
  void NeuLesen();

  TDMKib& m_dm;
  kib::Dataset& m_q;
  QStringList m_fixiertAbgelehnt;  // record texts of the fixed rows a process left
};
