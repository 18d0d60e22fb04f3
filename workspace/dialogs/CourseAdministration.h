#pragma once
// The course administration "Verwaltung der Kurse": the planned courses of
// the profile in an editable grid over the data module's course query (its
// storage rules check and complete every row), the course-data panel bound
// to the current row, and below them the pupils assigned to the current
// course. What the window decides lives in CourseAdministrationRules.

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "core/state/MainWindowHooks.h"
#include "core/store/CourseStorageRules.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class HintCaption;
namespace kib {
class ColorPickerButton;
class Dataset;
class DatasetModel;
class KibGrid;
}  // namespace kib

class TFKurse : public QDialog, public IKibKurseFenster, public IKibProgress {
  Q_OBJECT
 public:
  explicit TFKurse(QWidget* parent = nullptr);
  ~TFKurse() override;

  // True after "Alle Kurse löschen": the caller reloads its course choices.
  bool ReOpenDB = false;

  // Refills the pupils of the current course.
  void ShowKursBelegung() override;

  kib::KibGrid* asgKurse() const { return m_grid; }
  kib::KibGrid* asgKursWahlen() const { return m_wahlen; }
  kib::DatasetModel* KursModell() const { return m_model.get(); }
  QGroupBox* KursWahlenPanel() const { return m_wahlenBox; }
  QGroupBox* KursDatenPanel() const { return m_datenBox; }
  QMenu* ImportExportMenue() const { return m_menue; }
  QAction* Aktion(const QString& name) const;
  // The panel's control of a field of table Kurse (null when none).
  QWidget* PanelFeld(const QString& feld) const { return m_panelFelder.value(feld); }

  // While the user edits a course row (an open cell editor counts): with
  // `msg` the three-button question (drop the edit, save it, or stop the
  // action); true when the action is to stop.
  bool IsEditMode(bool msg);

  // The actions' bodies.
  void KursKopieren();
  void AlleKurseLoeschen();
  void ExcelExport();
  void StandardExport();
  void Drucken();
  void ZenrolAbgleich();
  void StammdatenAbgleichIntern();
  void ZenrolExport();
  void ZenrolImport();
  void SchnittstelleExport();
  void SchnittstelleImport();
  void JahrgaengeWaehlen();
  // A header click on the course grid: the query reopened sorted by that
  // column, the direction flipping on each click.
  void SortiereNach(const QString& key);

  // Progress in the status bar.
  void StartProgress__(int maximum, const QString& hinweis) override;
  void AdvanceProgress__(const QString& detail) override;
  void StoppProgress__() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void ErzeugeAktionen();
  void ErzeugeKursGrid();
  void ErzeugeKursDatenPanel();
  void ErzeugeKursWahlenGrid();
  void OeffneKurse(const QString& sortierung);
  void PanelLaden();
  void PanelSchreiben(const QString& feld, const QVariant& wert);
  void Vervollstaendige(QComboBox* box, const QString& feld);
  void CancelEdit();
  bool SaveEdit();
  void Navigator(const QString& was);
  void FensterSpeichern();

  kib::Dataset& m_q;
  std::unique_ptr<kib::DatasetModel> m_model;
  kib::KibGrid* m_grid = nullptr;
  kib::KibGrid* m_wahlen = nullptr;
  QGroupBox* m_datenBox = nullptr;
  QGroupBox* m_wahlenBox = nullptr;
  QSplitter* m_splitter = nullptr;
  QToolBar* m_leiste = nullptr;
  QToolBar* m_navigator = nullptr;
  QMenu* m_menue = nullptr;
  QStatusBar* m_status = nullptr;
  HintCaption* m_hinweisTitel = nullptr;
  QHash<QString, QWidget*> m_panelFelder;
  // Per row of the pupils' grid the course IDs of its course columns.
  QList<QHash<QString, QString>> m_wahlenIDs;
  QHash<QString, QComboBox*> m_dropDowns;
  QLineEdit* m_jahrgaenge = nullptr;
  kib::ColorPickerButton* m_farbe = nullptr;
  bool m_laden = false;
  bool m_fensterAusgerichtet = false;
  bool m_sortAbsteigend = true;
  QString m_sortFeld;
  bool m_schliesst = false;
  TKibKurseFensterRegistration m_registrierung{this};
};

// The file chooser of "Import: Schnittstelle Zenrol" (empty: none chosen);
// tests put their own in place. The previous one is returned.
using CourseExchangeFileChooser = std::function<QString(QWidget* parent)>;
CourseExchangeFileChooser SetKurseDatDateiWaehler(CourseExchangeFileChooser waehler);

// "Kurse verwalten": the window; true when the caller must reload its course
// choices (everything of the profile was deleted).
bool ShowKursVerwaltung(QWidget* parent = nullptr);
