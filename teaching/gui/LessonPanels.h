#pragma once
// The right side of the teaching-assignment window, one box above the
// other: the lessons of the current cell ("Unterricht"), the lessons in the
// accounts of the current lesson's teachers ("Lehrkraft") and the pupils'
// Zenrol rows of the cell ("Schüler"). The panels show, with the teachers'
// hints and captions; which cell and lesson they show, and what the clicks
// on them do, is the window's.

#include <QSplitter>
#include <QString>
#include <functional>

#include "teaching/LessonMatrix.h"

class QGroupBox;
namespace kib {
class KibGrid;
}

class LessonPanels : public QSplitter {
 public:
  // `aktuellerUnterricht` gives the position in lstUV of the window's
  // current lesson (-1: none): the pupils who have it as it stands are
  // marked green in "#".
  LessonPanels(QWidget* parent, std::function<int()> aktuellerUnterricht);

  kib::KibGrid* UnterrichtGrid() const { return m_unterricht; }
  kib::KibGrid* LehrerGrid() const { return m_lehrer; }
  kib::KibGrid* SchuelerGrid() const { return m_schueler; }
  QGroupBox* UnterrichtPanel() const { return m_gbUnterricht; }
  QGroupBox* LehrerPanel() const { return m_gbLehrer; }
  QGroupBox* SchuelerPanel() const { return m_gbSchueler; }

  // The field of the lesson dialog that a column of the lesson grid edits
  // ("KursArt" to "E." are the fields 2 to 8); 0 for the others.
  static int DialogFeld(const QString& key);

  // The lessons of the cell ("ID": their positions in lstUV), in the grid's
  // sort order, the first current; without a cell or lessons one empty row.
  void FillLessons(const TCellUnterricht* zelle);
  // The lessons in the accounts of the teacher and additional teacher of
  // the lesson at position `akt` of lstUV (-1: none), numbered in the
  // grid's sort order; the caption names the first row's teacher.
  void FillTeachers(int akt);
  // lstSchuelerUV anew for the cell by `laden` (null: empty), then its
  // pupils, numbered in sort order.
  void FillPupils(const TCellUnterricht& zelle, const std::function<bool(int fachID, const QString& klasse)>& laden);

 private:
  // The caption of the teacher panel for the account of grid row `zeile`.
  void SetTeacherTitle(int zeile);

  std::function<int()> m_aktuellerUnterricht;
  bool m_fuelltLehrer = false;
  QGroupBox* m_gbUnterricht = nullptr;
  QGroupBox* m_gbLehrer = nullptr;
  QGroupBox* m_gbSchueler = nullptr;
  kib::KibGrid* m_unterricht = nullptr;
  kib::KibGrid* m_lehrer = nullptr;
  kib::KibGrid* m_schueler = nullptr;
};
