#pragma once
// What the pupil magnifier shows, without a widget: the grade statistics of
// its chart, the tables of its pages (current period, the two overviews, the
// course choices), the remark text and the export file name. The window only
// puts these into its widgets.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "core/state/KibRecords.h"
#include "platform/GridTable.h"

class TDMKib;

// --- grade statistics ------------------------------------------------------------
struct tNotenQuerschnitt {
  QString Titel;
  int GAnzahl = 0;
  double Schnitt = 0.0;
  int NAnzahl = 0;  // non-empty grade cells counted
  QString JG, FA, KU;
  std::array<int, 6> Verteilung{};  // counts of the grades 1 .. 6 (index 0 = grade 1)
};

struct tNotenPunkt {
  int X = 0;
  int Note = 0;
  QString Label;
};

struct tNotenLaengsschnitt {
  static constexpr int MaxWerte = 100;
  QString Titel;
  double Schnitt = 0.0;
  int NAnzahl = 0;
  QString JG, FA, KU;
  QList<tNotenPunkt> Werte;
};

// The grade digit of a cell: its first character, or the second after "E";
// 0 when that is not 1 .. 6.
int NotenZiffer(const QString& note);
// "sehr gut", "gut", "befr.", "ausr.", "mang.", "ungen." for 1 .. 6.
QString NotenWort(int note);
// Green for 1 and 2, blue for 3 and 4, red for 5 and 6.
QColor NotenFarbe(int note);
// Counts one cell (non-empty: NAnzahl; 1 .. 6: Verteilung) ...
void ZaehleNote(const QString& note, tNotenQuerschnitt& q);
// ... and then sets Schnitt (0 when no grade counted).
void BerechneSchnitt(tNotenQuerschnitt& q);
// A number with two decimals and a decimal comma ("2,67").
QString SchnittText(double schnitt);

// Cross-section of the current period: the grades of its entries with a
// subject code. Title "Notenquerschnitt aktuell (Schnitt: 2,67)".
tNotenQuerschnitt NotenQuerschnittAktuell(const taSLeistungsDaten& ld);
// Cross-section of an overview grid at a column (an information column is
// replaced by the grade column to its right), rows from `ersteZeile` on.
tNotenQuerschnitt NotenQuerschnittUebersicht(const kib::GridTable& grid, int spalte, int ersteZeile);
// Longitudinal section of an overview grid along a subject row.
tNotenLaengsschnitt NotenLaengsschnittUebersicht(const kib::GridTable& grid, int zeile);

// --- display rules -----------------------------------------------------------------
// A cell text as shown: a leading "!" is dropped, so is a leading "#" unless
// it is the whole text; in the subject column only the first line.
QString LupeAnzeigeText(const QString& text, bool fachSpalte = false);
// The table as its grid shows it (every cell below the header row through
// LupeAnzeigeText, the subject column of a table with header as such): what
// the exports and the print write.
kib::GridTable LupeAnzeigeTabelle(const kib::GridTable& table);
// Foreground (green/red or invalid) and background (tooltip colour, yellow
// for a warning "!", or invalid) of a grade cell.
void NotenZellFarben(const QString& text, QColor& vorne, QColor& hinten);

// --- the current-period page ---------------------------------------------------------
// Header row + one row per grade entry with a subject code; empty rows and
// empty columns after "Fach" (except "Note") removed; colours applied; the
// warning date ("W.") as a German date in a date column.
kib::GridTable AktuellTabelle(const taSLeistungsDaten& ld, const QString& fachMarkierung, const QColor& wechselFarbe);
// Number of entries with a subject code.
int AnzahlFaecher(const taSLeistungsDaten& ld);

// --- the overview pages ----------------------------------------------------------------
// Level '1' (lower) or '2' (upper): the subject codes of that level's
// periods, numbered "/1", "/2" ... where a period holds a code more than
// once, each code once, "|"-separated, in subject order.
QString UebersichtFaecher(const tSchuelerLeistungsdaten& ld, QChar stufe);
struct TUebersicht {
  kib::GridTable Grid;  // no header row: the first four rows are the headers
  QString Faecher;
  int Perioden = 0;  // periods shown (two columns each)
};
TUebersicht UebersichtTabelle(const tSchuelerLeistungsdaten& ld, QChar stufe, const QColor& wechselFarbe);
inline const QColor kLupeGrau(192, 192, 192);

// --- course choices -------------------------------------------------------------------
// "#", "1. W.", "2. W.", "3. W.", "Zuw.", "Fix.", "Art", "Fach": the pupil's
// rows of KursWahlen ordered by subject. Empty body when the table cannot
// be read (reported).
kib::GridTable KurswahlTabelle(TDMKib& dm, int schuelerID);

// --- remarks and export -------------------------------------------------------------------
struct TBemerkungsZeile {
  QString Text;
  QString Schrift;  // "Arial" or "Courier"
  QColor Farbe;
  int Groesse = 10;
};
// The remark text of all periods; empty when no period has a remark.
QList<TBemerkungsZeile> BemerkungsZeilen(const tSchuelerLeistungsdaten& ld, const QString& titel,
                                         const QString& benutzer, const QString& zeit);
// Temp folder + name ("." -> "_", characters not allowed in a file name ->
// "_") + "_" + page + "_Leistungsdaten.xlsx".
QString LeistungsdatenExportDatei(const QString& tempPfad, const QString& name, int seite);
