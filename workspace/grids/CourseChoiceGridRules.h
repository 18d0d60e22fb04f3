#pragma once
// The rules of the course-choice grid and the course overview that need no
// widget: the column tables and their keys, the filter of the course
// choices (held as a condition and rendered with bound values), the sort
// order of a header click, and the check of an entry typed into the grid.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "core/state/KibRecords.h"

// ---- columns ------------------------------------------------------------
struct TKWSpalte {
  QString Feld;    // column of table KursWahlen
  QString Header;  // as the grid shows it
  QString Key;     // the key code addresses it by
  int EditLaenge;  // 0: no limit
};
// The columns of the course-choice grid in their first order (without the
// row header).
const QList<TKWSpalte>& KursWahlenSpalten();
// A key of the table gives its header; any other key is taken as the header.
QString KursWahlenHeader(const QString& key);
// The field of a header; empty for a header that is not in the table.
QString KursWahlenFeldByHeader(const QString& header);
// W1, W2, W3 and ZW (any case).
bool IstKursIDFeld(const QString& feld);

struct TKUSpalte {
  QString Header;
  QString Key;  // "#" for column 0
};
// The 17 columns of the course overview.
const QList<TKUSpalte>& KursUebersichtSpalten();
QString KursUebersichtHeader(const QString& key);
// "Zuw.", "1. W.", "2. W.", "3. W." and the matching counter field.
bool IstKUZaehlSpalte(const QString& header);
bool IstKUWunschSpalte(const QString& header);
QString KUZaehlFeld(const QString& header);  // ZW, W1, W2, W3; empty otherwise

// ---- filter of the course choices ------------------------------------------
// One criterion of the list form: the field equals one of the values.
struct CourseChoiceCriterion {
  QString feld;
  QVariantList werte;
};
// One condition on table KursWahlen. Gleich, IstNull and AbZeitpunkt: the
// fields are joined by OR, each compared with the one value. Liste: the
// criteria (field, values) joined by AND, or by OR with `oder`. The label
// is what the filter label shows; `klausel` the condition as text (with
// the values written in), kept for display and tests only.
struct TKWBedingung {
  enum Art { Keine, Gleich, IstNull, AbZeitpunkt, Liste };
  Art art = Keine;
  QStringList felder;
  QVariant wert;
  QList<CourseChoiceCriterion> kriterien;
  bool oder = false;
  QString label;
  QString klausel;
  bool leer() const { return art == Keine || (art == Liste ? kriterien.isEmpty() : felder.isEmpty()); }
};
// " WHERE ..." with a "?" for the value (appended to params); empty for no
// condition. Field names come from the column table only and are quoted.
QString KWBedingungSql(const TKWBedingung& b, QVariantList& params);

// ---- the course-choice filter of the filter dialog ----------------------------
// The items of a value list of the filter (comma list): trimmed, empty
// items left out. A list holding "alle" (any case) restricts nothing and
// gives no items.
QStringList KWFilterItems(const QString& werte);
// One criterion as text: "<feld> = <item>" for one item, "<feld> IN
// (<item>,...)" for several ("enthält" in place of "IN" with `anzeige`);
// items in single quotes (quotes inside doubled) with `quote`, course short
// names replaced by their course ID in the active profile ("-1" for none)
// with `kursNamen`. Empty when the list has no item.
QString BuildKWFilterKlausel(const QString& feld, const QString& werte, bool quote, bool anzeige, bool kursNamen);
// The filter as the condition of the course-choice query: where " WHERE ..."
// (values written in, for display and tests), the text "Filter: ..." and
// the list form with bound values that the grid runs. All three empty for
// a filter without any criterion.
struct CourseChoiceFilterQuery {
  QString where;
  QString text;
  TKWBedingung bedingung;
};
CourseChoiceFilterQuery BuildKWFilterSQL(const TKWFilter& filter);

// Filter by a cell of the course-choice grid. `anzeige` is the cell as
// shown, `wert` the stored value (the course ID of a wish column). Nothing
// (art Keine) for a column without a filter rule.
TKWBedingung KWFilterNachZelle(const QString& header, const QString& anzeige, const QVariant& wert);

// Filter by a cell of the course overview.
enum class TKUFilter { Gesetzt, KeinFilter, SpalteNichtErlaubt };
TKUFilter KUFilterNachZelle(const QString& header, const QString& zelle, int kursID, const tKursSummen& summen,
                            const QString& kursBeschreibung, TKWBedingung& bedingung);
// The four lines of the refusal.
QString KUFilterFehlerText();

// ---- sort order ------------------------------------------------------------
// " ORDER BY" over the field of a header (quoted), followed by Nachname
// unless the field is Nachname, the field DESC when `absteigend`. Empty for
// a header without a field.
QString KWSortierung(const QString& header, bool absteigend);
// The order after start-up.
QString KWSortierungStart();

// ---- the check of an entry ---------------------------------------------------
// The row as the check sees it: the three wishes and the assignment as the
// grid shows them (short names), the pupil's year group and the course
// kind of the assigned course.
struct TKWZeile {
  QString W1, W2, W3, ZW;
  QString ASDJahrgang;
  QString ZWKursArt;
};

struct TKWPruefung {
  bool gueltig = false;
  // Nothing to write: the text equals the cell's value before editing.
  bool unveraendert = false;
  // What goes into the record: a course ID as text ("" for none), a
  // normalised grade or course kind.
  QString wert;
  // The text left in the editor when the entry is refused.
  QString editorText;
  // Refused for now: the text names no course or several, and the course
  // chooser must decide (over the courses the text fits, or over all of
  // the year group). `editorText` holds the text.
  bool auswahl = false;
  bool auswahlPassende = false;
};

// Checks an entry of the column with header `header`; `alt` is the stored
// value before editing (a course ID as text for the wish columns). Course
// names are resolved among the courses of the pupil's year group; where a
// name is not unique or unknown the answer asks for the course chooser
// (`auswahl`), which the caller opens outside of any model or event
// handler and whose answer goes to PruefeGewaehltenKurs. A course wished
// twice is refused with its message and leaves the editor empty. Opens no
// window.
TKWPruefung PruefeKursWahlEingabe(const QString& header, const QString& text, const TKWZeile& zeile,
                                  const QString& alt);
// Checks the course (short name) the chooser answered for the column with
// header `header` like a typed one: a course wished twice is refused with
// its message, a name that is no visible course is refused.
TKWPruefung PruefeGewaehltenKurs(const QString& header, const QString& kurzBez, const TKWZeile& zeile,
                                 const QString& alt);

// The grade as stored for a course of kind `kursArt`: "AGGT" and "EGS1"
// courses turn 1, 2, 3 and N into E1, E2, E3 and NT.
QString NoteFuerKursArt(const QString& note, const QString& kursArt);
