#pragma once
// The pupil-course matrix "Kurse zuweisen": every pupil of the course
// profile against every visible course, assignments set and removed cell
// by cell and written on "Speichern" as changes of the pupils' choice
// records (TSchuelerKurseModell).

#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>

#include "workspace/dialogs/PupilCourseMatrixModel.h"

class HintCaption;
class QAction;
class QCheckBox;
class QStatusBar;
namespace kib {
class KibGrid;
class Dataset;
}  // namespace kib

class TFSchuelerKurse : public QDialog {
  Q_OBJECT
 public:
  // Builds the matrix from the main window's course-choice rows.
  explicit TFSchuelerKurse(kib::Dataset& kursWahlen, QWidget* parent = nullptr);
  ~TFSchuelerKurse() override;

  TSchuelerKurseModell& Modell() { return m_modell; }
  kib::KibGrid* Grid() const { return m_grid; }
  QCheckBox* Einzelzuweisung() const { return m_einzel; }
  QCheckBox* Schnellzuweisung() const { return m_schnell; }
  QAction* Aktion(const QString& name) const;
  int Ergebnis() const { return m_ergebnis; }
  // The courses whose columns are shown (IDs); empty: all. SichtbareKurse
  // names them, ';'-joined, for the user: a short name may hold ';'.
  QList<int> SichtbareKursIDs;
  QString SichtbareKurse;
  // The grid key of a course column.
  static QString SpaltenKey(int spalte);

  // What a key without modifier does in a cell of the grid (Del, Space,
  // Ins, X, E, G, F11). True when the key was used.
  bool Taste(int zeile, int spalte, int key);
  void DoppelKlick(int zeile, int spalte);
  void Klick(int zeile, int spalte);
  // Shows exactly the course columns of SichtbareKursIDs.
  void SpaltenZeigen();
  // The window's hint handler: the caption shows the hint under the mouse.
  void HinweisZeigen(const QString& hinweis);

 public slots:
  void Speichern();
  void Abbrechen();
  void Exportieren();
  void Drucken();
  void ExcelExport();
  void SichtbareKursspaltenWaehlen();
  void Farbwahl();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fuellen();
  void ZelleZeigen(int zeile, int spalte);
  void SummeZeigen(int spalte);
  void ZelleGewechselt(int zeile, const QString& key);
  // The course column of a grid key; -1 for the fixed columns.
  int KursSpalte(const QString& key) const;
  QColor Farbe(int zeile, const QString& key) const;

  TSchuelerKurseModell m_modell;
  QHash<QString, int> m_kursSpalten;  // grid key -> course column
  kib::KibGrid* m_grid = nullptr;
  QCheckBox* m_einzel = nullptr;
  QCheckBox* m_schnell = nullptr;
  QStatusBar* m_status = nullptr;
  int m_ergebnis = 0;
  int m_farbModusBak = 0;
  HintCaption* m_hinweisTitel = nullptr;
};

// The matrix over the main window's course-choice rows (DMKib->qryKursWahlen
// when null); true when it closed through "Speichern". Without a course or
// a pupil it tells so and answers false.
bool ShowSchuelerKurse(kib::Dataset* kursWahlen = nullptr);
