#pragma once
// The course overview of the main window (left grid area): one row per
// visible planned course with its counters, size limits and master data.
// It repaints from the counters that core keeps (full recount and the
// booking of one changed record); it does not count itself.
//
// The main window creates it on the data module and forwards its callbacks
// BucheKursWuensche and GetKursSummen to the methods of the same names.
// Rows are the grid's source rows (0-based), columns are found by header.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/state/KibRecords.h"
#include "platform/KibGridModels.h"
#include "workspace/grids/CourseChoiceGridRules.h"

class QAction;
class TDMKib;
class TKursWahlenGrid;

namespace kib {
class KibGrid;
}

class TKursUebersicht : public QWidget {
  Q_OBJECT
 public:
  explicit TKursUebersicht(TDMKib& dm, QWidget* parent = nullptr);
  ~TKursUebersicht() override;

  kib::KibGrid* asgKursUebersicht() const { return m_grid; }
  // The course-choice grid that the course filter and the edit refresh.
  // Also hands the course choices' search key (Ctrl+F) to the overview
  // while the overview has the focus.
  void SetKursWahlen(TKursWahlenGrid* kursWahlen);

  // Key (or header) -> column of that header, -1 when missing; with
  // toDisplay its display position.
  int CbH_2(const QString& h, bool toDisplay = false) const;
  QList<int> GetKursUebersichtWSpalten() const;
  QList<int> GetKursUebersichtZWSpalten() const;

  void asgKursUebersichtSetUp();
  // Full recount, then one row per visible course.
  void asgKursUebersichtFuellen();
  // Writes the course into row z (nothing for a row outside the grid).
  void asgKursUebersichtZeileFuellen(int z, const tKursDaten& kd, bool beUpdate);
  // The row of a course ID given as text; -1 when none.
  int GetAsgKursUebersichtZeile(const QString& kursNr) const;
  void asgKursUebersichtMovetoID(int id);
  void asgKursUebersichtZeigeSichtbareWunschSpalten();
  void ShowSichtbareKursUebersichtSpalten();

  // The main window's callbacks: the full recount (rows repainted) and,
  // after the storage rules booked one changed record, the repaint of the
  // rows it touches.
  void GetKursSummen(bool kursStatFuellen, const QString& exKlasse);
  void BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu);

  // The course data dialog for the course of a row; on "Speichern" with a
  // change the course is written and the view reloaded.
  bool EditKurs(int row);
  // Filter the course choices by the cell (row, header). False when no
  // filter was set.
  bool FilterKursWahlen(int row, const QString& header);
  // The pupils behind a count cell: a display-only chooser, or the message
  // that there are none. False when the cell has nothing to list.
  bool ZeigeSchuelerListe(int row, const QString& header);

  // What "Speichern" in the course dialog reloads (the main window's list
  // and view refresh); by default the courses, the overview and the course
  // choices.
  std::function<void()> InitListenUndAnsicht;

  QAction* actFilterKursUebersicht() const { return m_actFilter; }  // F11
  QAction* actKursBearbeiten() const { return m_actKurs; }          // Ctrl+K
  QAction* actSichtbareSpalten() const { return m_actSpalten; }
  QAction* actSuchen() const { return m_actSuchen; }  // Ctrl+Alt+F

  QString GridHint(int row, const QString& key) const;

 public slots:
  void KursBearbeiten();     // current row
  void KursWahlenFiltern();  // current cell
  void SpaltenWaehlen();     // "Spalte(n) wählen"
  void Suchen();             // "Suchen in der Kursübersicht"

 private:
  void Aufbauen();
  void FuelleZeilen();
  void ZeileNeu(int kursID);
  QString Header(const QString& key) const;
  QString ZellText(int row, const QString& header) const;
  void Stil(int row, const QString& key, kib::GridCellStyle& s) const;
  bool InEditMode() const;

  TDMKib& m_dm;
  kib::KibGrid* m_grid = nullptr;
  TKursWahlenGrid* m_kursWahlen = nullptr;
  QAction* m_actFilter = nullptr;
  QAction* m_actKurs = nullptr;
  QAction* m_actSpalten = nullptr;
  QAction* m_actSuchen = nullptr;
};
