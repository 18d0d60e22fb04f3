#pragma once
// The class-wish entry without its window: one row per course choice of a
// class (three wishes and the assignment as course IDs), the rules for what
// may be typed into a cell, the course totals of the class, the result
// handed back in KibDat.dicKlassenWuensche and the messages of saving it.
// Nothing here writes to the database; the main window stores the result
// through the data module.

#include <QList>
#include <QMap>
#include <QString>
#include <functional>

#include "core/state/KibRecords.h"

// How often a course stands in each column of the class grid.
struct TKWSummen {
  int W1 = 0;
  int W2 = 0;
  int W3 = 0;
  int ZW = 0;
};

struct TKlassenWunschZeile {
  int KursWahlID = 0;  // the stored choice the row shows; 0 for a new row
  int SchuelerID = 0;
  QString Name;                // "Nachname, Vorname"
  int Kurs[4] = {0, 0, 0, 0};  // W1, W2, W3, ZW; 0 none
  bool Fixiert = false;
  QString Note;
  QString Jahrgang;  // statistics code of the pupil's year group
};

// Resolves a typed text to a course of the year group (the chooser when
// several fit); returns the short name, or the text when none fits.
using TKursZuMuster = std::function<QString(const QString& text, const QString& jahrgang)>;

class TKlassenWuenscheModell {
 public:
  QList<TKlassenWunschZeile> Zeilen;
  // Set by every edit that changed a cell, a duplicated or a removed row;
  // only a new Laden clears it.
  bool Geaendert = false;

  // One row per entry, sorted by name.
  void Laden(const QMap<int, TKursWahl>& dic);

  // Whether the wish/assignment cell (spalte 0..3) of the row may be edited.
  bool IstEditierbar(int zeile, int spalte) const;
  // A typed value: validated, and either taken (true) or refused with the
  // messages (the doubled wish, then the reset to the old value) and the
  // cell left as it was (false).
  bool Eingabe(int zeile, int spalte, const QString& text, const TKursZuMuster& zuMuster);
  // Sets a course chosen in the chooser (its ID; 0 empties). False for a
  // fixed row and for a course wished twice (with its message).
  bool SetzeKurs(int zeile, int spalte, int kursID);
  // Adds an empty second row of the pupil below `zeile` (grade and fixing
  // empty); the index of the new row, -1 when none.
  int Verdoppeln(int zeile);
  // Removes the row: only with two rows or more and when it is not fixed.
  bool KannLoeschen(int zeile) const;
  bool Loeschen(int zeile);

  // The course totals of the grid.
  QMap<int, TKWSummen> Summen() const;
  // The result in grid order, keys 1, 2, ...; rows of unknown pupils left out.
  // Each entry keeps the ID of the stored choice its row was loaded from
  // (0 for a duplicated row), so the write-back can leave unchanged rows be.
  QMap<int, TKursWahl> Ergebnis() const;
};

// --- saving the result ----------------------------------------------------------------
// The data module writes the result back (TDMKib::WriteBackKursWahlen): only
// the fields the user changed, and only where the stored row still holds
// what was loaded in them; a row changed or deleted elsewhere in a field the
// user changed too is left as it is and named to the user, and so are rows
// that share their ID with another row (a file of an older version).

// The message after a save with conflicts: the pupils ("class: name", each
// once) whose entries were not saved, and the offer to load the class anew.
QString KlassenWunschKonfliktText(const QList<TKursWahl>& konflikte);

// "Ungültiger Eingabe!..." with the short name in single quotes (an inner
// quote doubled).
QString UngueltigeEingabeText(const QString& alterKurs);
