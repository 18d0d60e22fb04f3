#pragma once
// The lesson matrix of the teaching-assignment window without widgets:
// classes (rows) by subjects (columns), each cell the positions in lstUV of
// its lessons; the cell texts, the hour sums, the display filters, the
// hints and the teacher caption. The window only shows what these give.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

#include "core/state/KibRecords.h"

struct TeachingMatrix {
  QStringList Faecher;  // subject codes in the order of lstFaecher (columns)
  QList<int> FachIDs;   // the subjects' IDs, column by column
  QStringList Klassen;  // class codes, sorted ignoring letter case (rows)
  // Zellen[row][column]: the positions in lstUV of the cell's lessons, in
  // list order.
  QList<QList<QList<int>>> Zellen;
  // Hidden by the filters.
  QList<bool> FachVerborgen;
  QList<bool> KlasseVerborgen;

  int Spalte(int fachID) const { return m_spalte.value(fachID, -1); }
  int Zeile(const QString& klasse) const { return m_zeile.value(klasse, -1); }  // exact

  // The skeleton: every subject of lstFaecher, every class of dicKlassen;
  // no lessons, nothing hidden.
  void Aufbauen();
  // Every cell anew from the lessons (course lessons only with
  // `kurseEinblenden`).
  void Fuellen(const QList<tUnterricht>& lst, bool kurseEinblenden);
  // One cell anew; false when the subject or the class has no column or row.
  bool ZelleFuellen(int fachID, const QString& klasse, const QList<tUnterricht>& lst, bool kurseEinblenden);

  // Hides the columns / rows whose code is not an entry of the list (an
  // empty list hides nothing).
  void FaecherFiltern(const QString& sichtbareFaecher);
  void KlassenFiltern(const QString& sichtbareKlassen);
  // The codes of the columns / rows not hidden, each followed by ";".
  QString SichtbareFaecher() const;
  QString SichtbareKlassen() const;

  // Sums: over all lessons (either kind, in a cell or not) of the subject
  // whose class row is shown / of the class whose subject column is shown.
  QString FachSumme(int spalte, const QList<tUnterricht>& lst) const;
  QString KlassenSumme(int zeile, const QList<tUnterricht>& lst) const;
  // Every column's and every row's sum in one pass over the lessons.
  QStringList FachSummen(const QList<tUnterricht>& lst) const;
  QStringList KlassenSummen(const QList<tUnterricht>& lst) const;

 private:
  void Eintragen(int index, const tUnterricht& ud, bool kurseEinblenden);
  QHash<int, int> m_spalte;
  QHash<QString, int> m_zeile;
};

// The content of one matrix cell. Col and Row count as in the matrix with
// its two fixed columns ("Kl.", "Sum.") and rows (subject codes, "Sum."):
// the first class is row 2, the first subject column 2.
struct TCellUnterricht {
  int Anzahl = 0;
  QString Klasse;
  QString Fach;
  int Fach_ID = -1;
  QString Value;  // the cell's lessons as tokens "#=<position>," joined by "~"
  int Col = -1;
  int Row = -1;
  QVector<int> lstIDs;  // 1 .. Anzahl: the positions in lstUV (entry 0 unused)
};

// The key of a matrix column: "Kl." (0), "Sum." (1), "F" + subject ID for
// the subjects (from 2), empty past them; and the column of a key, -1 for
// none.
QString UVSpaltenKey(const TeachingMatrix& m, int col);
int UVSpalteVonKey(const TeachingMatrix& m, const QString& key);

// The cell at (col, row) of the matrix; false outside the data cells.
bool UVZelle(const TeachingMatrix& m, int col, int row, TCellUnterricht& zelle);

// The teacher grid's rows for a lesson: for its teacher and then its
// additional teacher who have an account, the account's code and each
// position the account lists (positions outside lstUV left out).
QList<std::pair<QString, int>> LehrerUVZeilen(const tUnterricht& ud);

// The texts of a lesson's columns in the side grids ("Art", "KursArt",
// "LK", "WS.", "ZK", "ZWS.", "Z.", "E.", "A.", "Kurs"), by column key.
QList<std::pair<QString, QString>> UVGitterTexte(const tUnterricht& ud);

// Whether a code is shown by a filter list ("D;E;"; empty: every code).
bool UVFilterZeigt(const QString& code, const QString& sichtbar);
// "7/2": the positive hours and additional hours, a sum of 0 as "-".
QString UVSummenText(int stunden, int zusatzStunden);
// One line of a cell: the parts the display switches ask for, e.g.
// "K: MEI (4) PUK, SCH (2)".
QString UVZeilenText(const tUnterricht& ud, const tUVParameter& p);
// The cell's text: one line per lesson (equal lessons give equal lines, an
// empty line is left out).
QString UVZellenText(const QList<int>& positionen, const QList<tUnterricht>& lst, const tUVParameter& p);
// The hint over a cell with lessons; empty for an empty cell.
QString UVZellenHint(const QString& klasse, const QString& fachKrz, const QList<int>& positionen,
                     const QList<tUnterricht>& lst);
// Caption of the teacher panel: "MEI: Meier, Anna - S/I: 25,5/8,0 - Fä.:
// D(SI),M(SI), (D,M)".
QString LehrerUVTitel(const tLehrerUV& konto);
// The hint over a teacher of the teacher grid.
QString LehrerUVHint(const tLehrerUV& konto);
