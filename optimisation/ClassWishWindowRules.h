#pragma once
// The class-wish entry without its window: one row per course choice of a
// class (three wishes and the assignment as course IDs), the rules for what
// may be typed into a cell, the course totals of the class, the result
// handed back in KibDat.dicKlassenWuensche and what saving that result may
// write over the stored rows. Nothing here writes to the database; the main
// window stores the result.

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
// The window holds the rows as they were loaded while other programs may
// change the same file. Saving therefore writes only the fields the user
// changed against that snapshot, and only where the stored row still holds
// what was loaded in those fields; a row changed or deleted elsewhere in a
// field the user changed too is left as it is and named to the user.

// The fields of a choice row that the class-wish entry changes.
enum ClassWishField : unsigned {
  kwfW1 = 1u << 0,
  kwfW2 = 1u << 1,
  kwfW3 = 1u << 2,
  kwfZW = 1u << 3,
  kwfNote = 1u << 4,
};
inline constexpr unsigned kwfAlle = kwfW1 | kwfW2 | kwfW3 | kwfZW | kwfNote;

// The fields in which two rows differ (wishes of 0 or less count as none).
unsigned KlassenWunschFelder(const TKursWahl& a, const TKursWahl& b);

struct TKlassenWunschAenderung {
  TKursWahl Gespeichert;  // the stored row as read inside the write lock
  TKursWahl Neu;          // that row with the user's values in `Felder`
  unsigned Felder = 0;    // the fields to write; never empty
};

struct TKlassenWunschPlan {
  QList<TKlassenWunschAenderung> Aendern;
  QList<TKursWahl> Loeschen;   // stored rows (as read) to delete
  QList<TKursWahl> Einfuegen;  // new rows of the result, in its order
  QList<TKursWahl> Konflikte;  // loaded rows left unwritten, as loaded
  bool Leer() const { return Aendern.isEmpty() && Loeschen.isEmpty() && Einfuegen.isEmpty(); }
};

// Reads the stored choice row `id` now; false when it is gone.
using TKursWahlLeser = std::function<bool(int id, TKursWahl& gespeichert)>;

// What saving writes. `geladen`: the choices handed to the window (keyed as
// the window got them); its unfixed rows with an ID are the ones the save
// may change or delete. `ergebnis`: the window's result, whose entries keep
// the ID of the row they show. `lies` reads the stored rows and is called
// inside the caller's write lock.
// - A loaded row the result still holds is changed in the fields the user
//   changed and nowhere else; a field already stored as the user set it is
//   not written again. When its wishes and assignment end up empty and
//   `auchOhneWuensche` is false, it is deleted instead.
// - A loaded row the result no longer holds is deleted.
// - An entry without a loaded ID is inserted (one without any wish or
//   assignment only with `auchOhneWuensche`); fixed entries are never written.
// - A conflict: the stored row is gone or now fixed, or holds in a field the
//   user changed neither the loaded value nor the user's; for a row the user
//   deleted, any field differing from the loaded row. Nothing of such a row
//   is written.
TKlassenWunschPlan PlaneKlassenWuensche(const QMap<int, TKursWahl>& geladen, const QMap<int, TKursWahl>& ergebnis,
                                        bool auchOhneWuensche, const TKursWahlLeser& lies);

// The message after a save with conflicts: the pupils ("class: name", each
// once) whose entries were not saved, and the offer to load the class anew.
QString KlassenWunschKonfliktText(const QList<TKursWahl>& konflikte);

// "Ungültiger Eingabe!..." with the short name in single quotes (an inner
// quote doubled).
QString UngueltigeEingabeText(const QString& alterKurs);
