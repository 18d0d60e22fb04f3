#pragma once
// The one field mapping between the planning records (tSchueler,
// tKursWuensche, tKursDaten) and the current row of a query on the planning
// tables Schueler, KursWahlen and Kurse, and the checks that guard a
// course-choice record.
//
// Field conventions of the planning tables:
// - flags are "+" (True) or anything else (False); written as "+" / "-";
// - an integer column read as NULL (or an empty text) gives -1, except the
//   course IDs W1, W2, W3 and ZW, which give 0; a text that is no whole
//   number is an error of the row (kib::SqlError), so a loader stops there
//   instead of taking a made-up value;
// - an ID of 0 or less is written as NULL, any other integer that reads as
//   -1 (NULL) is written back as NULL.
//
// Reading a field the query does not have raises the dataset's error to the
// caller. The routines read the row as the dataset shows it: the edit buffer
// while a row is being edited or inserted.

#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <iterator>

#include "core/state/KibRecords.h"

namespace kib {
class Dataset;
}

// --- single fields ---------------------------------------------------------
// NULL or an empty text give `nullWert`.
int GetKibFeldInt(const kib::Dataset& query, const QString& feld, int nullWert = -1);
// The same for a value read from column `feld` by other means than a dataset.
int KibFeldInt(const QVariant& v, const QString& feld, int nullWert = -1);
// NULL or an empty text give 0.
double GetKibFeldFloat(const kib::Dataset& query, const QString& feld);
// "+" only.
bool GetKibFeldFlag(const kib::Dataset& query, const QString& feld);
// A Boolean column: a non-zero number, "+", "True" or "1". NULL is False.
bool GetKibFeldBool(const kib::Dataset& query, const QString& feld);
// NULL for an ID of 0 or less.
void SetKibFeldID(kib::Dataset& query, const QString& feld, int id);
// NULL for -1, the value the column gave for NULL.
void SetKibFeldInt(kib::Dataset& query, const QString& feld, int wert);
void SetKibFeldFlag(kib::Dataset& query, const QString& feld, bool wert);

// --- sex codes ----------------------------------------------------------------
// The table Schueler stores "3" (male) and "4" (female), the dictionary "m"
// and "w". Either form is accepted (ignoring case and blanks), so a value
// converted twice stays right; any other code, and an empty one, comes back
// unchanged: an unknown sex is never turned into one of the two.
QString Geschlecht2Ziffer(const QString& geschlecht);
QString Geschlecht2MW(const QString& geschlecht);
// genderMode 1: Geschlecht2Ziffer, 2: Geschlecht2MW, anything else: as is.
QString KonvertiereGeschlecht(const QString& geschlecht, int genderMode);

// --- pupils ---------------------------------------------------------------------
// Writes the pupil ID (NULL for 0 or less) into `idFieldName`, then Klasse,
// Nachname, Vorname, Geschlecht (converted by genderMode), Geburtsdatum and
// ASDJahrgang. The query must be in edit or insert mode.
void Schueler2Query(const tSchueler& schueler, kib::Dataset& query, int genderMode, const QString& idFieldName);
// The pupil's columns of such a row after the ID and their values, in one
// order: whoever writes them (a dataset or a prepared statement) takes both
// from here.
inline constexpr const char* kSchuelerSpalten[] = {"Klasse",     "Nachname",     "Vorname",
                                                   "Geschlecht", "Geburtsdatum", "ASDJahrgang"};
inline constexpr int kSchuelerSpaltenZahl = static_cast<int>(std::size(kSchuelerSpalten));
std::array<QVariant, kSchuelerSpaltenZahl> SchuelerWerte(const tSchueler& schueler, int genderMode);
// Clears the record, then reads the ID from `idFieldName` (NULL gives -1),
// sID, Klasse, names, Geschlecht, Geburtsdatum and ASDJahrgang; from a row of
// table Schueler (idFieldName "ID", any case) also Jahrgang, Status,
// GSEmpfehlung, the flags and the promotion fields. VorNachName is
// "Nachname, Vorname".
void GetSchuelerFromQuery(tSchueler& schueler, const kib::Dataset& query, int genderMode, const QString& idFieldName);
// True when dicSchueler holds the pupil's ID with exactly the same Klasse,
// Nachname and Vorname.
bool IsSchuelerUnveraendert(const tSchueler& schueler);
// Looks the pupil up in table Schueler by exactly its Klasse, Nachname and
// Vorname. Only when exactly one row matches, the record becomes that pupil
// (from dicSchueler, or from the row when the dictionary does not hold it)
// and the result is True; otherwise the record is left as it was.
bool FindSchuelerInDB(tSchueler& schueler);

// --- wishes -----------------------------------------------------------------------
void ClearKursWuensche(tKursWuensche& wuensche);
// W1, W2, W3, ZW; NULL gives 0.
void GetKursWuenscheFromQuery(tKursWuensche& wuensche, const kib::Dataset& query);
// W1, W2, W3, ZW; 0 or less becomes NULL.
void KursWuensche2Query(const tKursWuensche& wuensche, kib::Dataset& query);
QString GetASDJahrgangFromQuery(const kib::Dataset& query);

// The deciding course: ZW, else W1, W2, W3, the first that is above 0; 0 when
// there is none.
int GetKursWuenscheEntscheidendID(const tKursWuensche& wuensche);
// "#" without a deciding course; otherwise its KursArt / FachKrz in
// dicKursDaten, or in table Kurse for a course outside the active profile
// (empty when the course is nowhere).
QString GetKursWuenscheKursArt(const tKursWuensche& wuensche);
QString GetKursWuenscheFachKrz(const tKursWuensche& wuensche);
// KursArt of the current row from the deciding course; a differentiation
// course ("DK") keeps a stored "E" or "G" and otherwise sets "DK".
void SetKursWahlKursArt(const tKursWuensche& wuensche, kib::Dataset& query);
// KursArt and KursFach of the current course-choice row from its wishes;
// with stampTime also Update := now ("yyyy-MM-dd hh:mm:ss").
void SetKursWahlKursArtUndFach(kib::Dataset& query, bool stampTime);

// --- courses ------------------------------------------------------------------------
// Clears the record (counters included) and reads every stored field.
void GetKursDatenFromQuery(tKursDaten& kurs, const kib::Dataset& query);
// Writes every stored field except ID.
void KursDaten2Query(const tKursDaten& kurs, kib::Dataset& query);

// --- checks -----------------------------------------------------------------------
// True when the query is open and its row is fixed (Fixiert "+"); with
// showMessage the user is told "Kurswahl ist fixiert - Änderungen nicht
// möglich!".
bool IsKursWahlFixiert(const kib::Dataset& query, bool showMessage);
// The three wish texts as the grid shows them (course numbers or short
// names): False when two non-empty ones name the same course (compared by
// course ID, so "Bio" and "bio" are one course; a text that names no course
// is compared exactly); at most one message, about the first doubled wish.
bool CheckWuenscheDoppelt(const QString& w1, const QString& w2, const QString& w3, bool showMessage);
// The message CheckWuenscheDoppelt shows ("Der Kurs '…' wurde doppelt
// gewünscht!"), empty when no course is wished twice; for callers that
// report many rows at once.
QString DoppelterWunschText(const QString& w1, const QString& w2, const QString& w3);
// The course a wish text names there: its number, or its short name in any
// case; -1 for none.
int WunschKursID(const QString& text);
// The same test with the course of a text told by `kursID` (WunschKursID or
// a caller's memory of it, so a check of many rows looks each text up once).
QString DoppelterWunschText(const QString& w1, const QString& w2, const QString& w3,
                            const std::function<int(const QString&)>& kursID);
// An empty text or "0" (blanks around it ignored) is no course and passes;
// otherwise the text must be the ID of a course of table Kurse (also one
// outside the active profile, which dicKursDaten does not hold). A text
// that is no number is refused.
bool CheckKursNummer(const QString& text, bool showMessage);
