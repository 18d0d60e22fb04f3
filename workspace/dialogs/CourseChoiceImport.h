#pragma once
// The course-choice import window "Kurswahlenimport": reads pupils' wishes
// and assignments from a delimited file into an editable grid, checks every
// row against the planning data and stores the marked rows that passed.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>

#include "core/state/KibRecords.h"
#include "workspace/dialogs/CourseChoiceImportRules.h"

class QAction;
class QLineEdit;
class QMenu;
class QSlider;
namespace kib {
class KibGrid;
}

class TfKWImport : public QDialog {
  Q_OBJECT
 public:
  TfKWImport(const tKWImportPara& para, const tFormular& fenster, QWidget* parent = nullptr);

  kib::KibGrid* asgKWImport() const { return m_grid; }
  QLineEdit* feImportDatei() const { return m_datei; }
  QSlider* ZoomBar() const { return m_zoom; }
  QMenu* PopupMenu() const { return m_popup; }
  QAction* Action_KWEinlesen() const { return m_einlesen; }
  QAction* Action_KWCheck() const { return m_pruefen; }
  QAction* Action_KWUebernehmen() const { return m_uebernehmen; }
  QAction* Action_Close() const { return m_schliessen; }
  QAction* Action_KWReplace() const { return m_ersetzen; }
  QAction* Action_KWFilterAn() const { return m_filterAn; }
  QAction* Action_KWFilterAus() const { return m_filterAus; }
  QAction* Action_KWClear() const { return m_loeschen; }
  QAction* Action_KkWExport() const { return m_export; }

  bool EsWurdeGespeichert() const { return m_gespeichert; }
  const tKWImportPara& KWImportPara() const { return m_para; }
  // The window state to store: bounds, zoom and the grid's column states.
  void FensterZustand(tFormular& f) const;

  // A data row of the grid as the check sees it, and back.
  CourseChoiceImportRow Zeile(int row) const;
  void SetzeZeile(int row, const CourseChoiceImportRow& z);

 public slots:
  void Einlesen();
  void Pruefen();
  void Uebernehmen();
  void FilterAn();
  void FilterAus();
  void Loeschen();
  void Exportieren();
  void AlleMarkieren();
  void KeineMarkieren();
  void MarkierungenUmkehren();
  void SuchenErsetzen();
  // Empties every selected cell from "Klasse" on (the Del key).
  void ZellenLeeren();
  // The clipboard text into the grid from the current cell on.
  void Einfuegen();
  // Replaces `suchen` by `ersetzen` in the editable cells of every row.
  int Ersetze(const QString& suchen, const QString& ersetzen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void GridEinrichten();
  // `frueher`: the pupils the rows checked before this one named; a course
  // wished twice goes into `doppelt` for one report.
  void PruefeZeile(int row, const CourseChoiceImportCheck& pruefung, QSet<int>& frueher, QList<DoubledWish>* doppelt);
  // The check of one row after a hand edit, against the pupils of the rows
  // above it.
  void PruefeEinzelneZeile(int row, QList<DoubledWish>* doppelt);
  // Del, paste and replace change a row by hand: it must be checked again
  // before it can be stored.
  void ZeileZuruecksetzen(int row);

  kib::KibGrid* m_grid = nullptr;
  QLineEdit* m_datei = nullptr;
  QSlider* m_zoom = nullptr;
  QMenu* m_popup = nullptr;
  QAction* m_einlesen = nullptr;
  QAction* m_pruefen = nullptr;
  QAction* m_uebernehmen = nullptr;
  QAction* m_schliessen = nullptr;
  QAction* m_ersetzen = nullptr;
  QAction* m_filterAn = nullptr;
  QAction* m_filterAus = nullptr;
  QAction* m_loeschen = nullptr;
  QAction* m_export = nullptr;
  tKWImportPara m_para;
  QString m_colStates;
  bool m_gespeichert = false;
  bool m_fuellt = false;  // the window itself writes cells
  // The course IDs the last check of a row found (by source row).
  QHash<int, std::array<int, 4>> m_ids;
  // The faults of the file lines (by source row) until a row is edited.
  QHash<int, QString> m_lesefehler;
  // Edits of the grid's cells check their row again.
  QMetaObject::Connection m_modell;
};

// Shows the window; `para` and `fenster` come back with the file and the
// window state. True when something was stored.
bool ShowKWImport(tKWImportPara& para, tFormular& fenster, QWidget* parent = nullptr);
