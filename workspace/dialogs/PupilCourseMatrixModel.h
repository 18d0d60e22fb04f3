#pragma once
// The pupil-by-course matrix without its window: one row per pupil of the
// course profile, one column per course, a cell per pupil and course that
// knows the mark the user set and the choice record it was loaded from.
// Saving turns the changed cells of a row into assignment changes of the
// pupil's choice records (the save plan) and writes them through the data
// module.
//
// The choice IDs are kept here as integers from the loaded rows; the
// window's cell texts are only what it shows.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/state/KibRecords.h"

class TDMKib;
class IKibProgress;
namespace kib {
class Dataset;
}

struct TSKSpalte {
  int KursID = 0;
  QString KurzBez;
  QString KursArt;
  bool DK = false;  // differentiation course: marks "E" and "G"
};

struct TSKZelle {
  QString Marke;    // "X", "E", "G", or for a loaded cell its mark; empty: none
  int LadeID = -1;  // the loaded choice record; -1 none
  QString LadeKA;   // its stored course kind
  bool Geschrieben = false;
  bool IstMarkiert() const { return !Marke.isEmpty(); }
};

struct TSKZeile {
  int SchuelerID = 0;
  QString Nachname, Vorname, Klasse, Geschlecht, Jahrgang;
  QVector<TSKZelle> Zellen;
};

// One call of the save: EditKursWahlenZW(Modus, ID, pupil, KursArt, KursID).
struct TSKAufruf {
  QChar Modus;
  int ID = -1;
  int SchuelerID = 0;
  QString KursArt;
  int KursID = 0;
  bool operator==(const TSKAufruf& o) const {
    return Modus == o.Modus && ID == o.ID && SchuelerID == o.SchuelerID && KursArt == o.KursArt && KursID == o.KursID;
  }
};

// The calls that save one row, in order: the changed kinds first, then the
// pairs of a new and a lost cell (the lost record takes the new course),
// then the lost cells alone and the new cells alone. The cells named by a
// call are marked written in `zeile`.
QList<TSKAufruf> SpeicherPlanZeile(TSKZeile& zeile, const QList<TSKSpalte>& spalten);

class TSchuelerKurseModell {
 public:
  QList<TSKSpalte> Spalten;
  QList<TSKZeile> Zeilen;
  bool Geaendert = false;

  // Columns from `kurse` (already in their order); rows from the choices of
  // `kursWahlen` (its rows as it shows them) and every pupil of
  // KibDat.dicSchueler in the course profile; sorted by year group, class,
  // surname, first name.
  void Aufbauen(const QList<tKursDaten>& kurse, kib::Dataset& kursWahlen);
  // The column of a course, -1 when none.
  int SpalteVonKurs(int kursID) const;
  int ZeileVonSchueler(int schuelerID) const;

  // The text the grid shows for a cell.
  QString Text(int zeile, int spalte) const;
  // Sets mark `m` ("X", "E", "G"); nothing when the cell is marked already,
  // when "E"/"G" meet a column that is no DK one or "X" a DK one. With
  // `einzel` the row's other marks are removed first. True when changed.
  bool Zuweisen(int zeile, int spalte, const QString& m, bool einzel);
  bool Entfernen(int zeile, int spalte);
  // Double click / quick assignment: toggles "X" outside DK columns.
  bool Umschalten(int zeile, int spalte);
  // Marked cells of a column.
  int Summe(int spalte) const;

  // The save plan of every row, rows without calls left out.
  QList<QList<TSKAufruf>> SpeicherPlan();
  // Runs the save plan through dm.EditKursWahlenZW in one transaction, with
  // progress per row. A failed call is reported by the data module; the
  // save goes on. A choice ID that is not the row's pupil's is skipped.
  // When the database ends the transaction by itself (full disk, I/O error)
  // the save stops, nothing is stored, and `gespeichert` is set false.
  // The number of failed calls.
  int Speichern(TDMKib& dm, IKibProgress* fortschritt, bool* gespeichert = nullptr);
};
