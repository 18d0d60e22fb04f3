#pragma once
// The teaching-assignment window "Unterrichtsverteilung": the lesson matrix
// of classes by subjects and, for the current cell, its lessons, the load
// of the selected lesson's teachers and (when switched on) the pupils'
// current Zenrol lessons. Modeless, at most one; it stays open beside the
// main window. What it shows comes from teaching/LessonMatrix and the
// lesson storage; the window only wires widgets to them.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "core/state/KibRecords.h"
#include "core/state/MainWindowHooks.h"
#include "teaching/LessonMatrix.h"
#include "teaching/gui/LessonPanels.h"
#include "teaching/gui/actions/LessonWindow.h"

class HintCaption;
class QAction;
class QGroupBox;
class QSplitter;
class QTabWidget;
class TDMKib;
class WindowActions;
namespace kib {
class KibGrid;
}

// The window builds its grids, ribbon and menus, binds each action by its
// name to its body in teaching/gui/actions/ and draws what the lesson
// rules give; it holds no action body.
class TFUV : public QMainWindow, public IKibProgress, public LessonWindow {
  Q_OBJECT
 public:
  explicit TFUV(TDMKib& dm, QWidget* parent = nullptr);
  ~TFUV() override;

  // --- drawing ---
  void MatrixAufbauen();
  void MatrixAktualisieren() override;
  void ZelleAktualisieren(int fachID, const QString& klasse, bool mitSchuelern) override;
  void SummenAktualisieren() override;
  void AlleSummenAktualisieren() override;
  void FaecherFiltern() override;
  void KlassenFiltern() override;
  QString GetSichtbareFaecher() const override;
  QString GetSichtbareKlassen() const override;
  void UnterrichtGitterFuellen(int col, int row) override;
  void LehrerGitterFuellen() override;
  void SchuelerGitterFuellen(int col, int row);
  void ZeigeZenrolBelegung() override;

  // --- what the actions ask (LessonWindow) ---
  QWidget* Widget() override { return this; }
  TDMKib& DataModule() override { return m_dm; }
  IKibProgress* Progress() override { return this; }
  const TeachingMatrix& Modell() const override { return m_modell; }
  bool GetZelle(int col, int row, TCellUnterricht& zelle, bool echteIndizes = true) const override;
  std::optional<qint64> GetAktUnterrichtID(bool nurKlassenunterricht, const QString& aktionText) override;
  kib::KibGrid* Matrix() const override { return m_matrix; }
  kib::KibGrid* SchuelerGrid() const override { return m_rechts->SchuelerGrid(); }
  bool Fuellt() const override { return m_fuellt; }
  bool Beschaeftigt() const override { return m_beschaeftigt; }
  void SetBeschaeftigt(bool beschaeftigt) override { m_beschaeftigt = beschaeftigt; }
  tUnterricht& Kopie() override { return UDCopy; }

  QAction* Aktion(const QString& name) const;
  // The actions of the window's table (with the keys its rows give twice).
  const WindowActions& Actions() const { return *m_aktionen; }

  // --- what tests and the next steps read ---
  kib::KibGrid* UnterrichtGrid() const { return m_rechts->UnterrichtGrid(); }
  kib::KibGrid* LehrerGrid() const { return m_rechts->LehrerGrid(); }
  QTabWidget* Ribbon() const { return m_ribbon; }
  QGroupBox* UnterrichtPanel() const { return m_rechts->UnterrichtPanel(); }
  QGroupBox* LehrerPanel() const { return m_rechts->LehrerPanel(); }
  QGroupBox* SchuelerPanel() const { return m_rechts->SchuelerPanel(); }
  // Matrix text of a data cell by class and subject code.
  QString ZellenText(const QString& klasse, const QString& fachKrz) const;
  QString KlassenSumme(const QString& klasse) const;
  QString FachSumme(const QString& fachKrz) const;
  // Makes the data cell current as a click does.
  bool GeheZuZelle(const QString& klasse, const QString& fachKrz);
  // The matrix hint of a data cell (empty for an empty cell).
  QString ZellenHint(const QString& klasse, const QString& fachKrz) const;
  // The window's hint handler: the caption shows the hint under the mouse.
  void HinweisZeigen(const QString& hinweis);

  // Fills lstSchuelerUV for the pupil panel (subject ID, class); the Zenrol
  // lessons of the pupils are read by the lesson exchange. Null: no rows.
  std::function<bool(int fachID, const QString& klasse)> SchuelerUVLaden;

  // The copied lesson of "Unterricht kopieren".
  tUnterricht UDCopy;
  QString SAktKlasse;
  int SAktFach_ID = -1;
  bool StartHint = true;
  bool FensterIstAusgerichtet = false;
  int pProgressBarID = 8;

  // IKibProgress: the progress bar of status-bar panel 8.
  void StartProgress__(int maximum, const QString& hinweis) override;
  void AdvanceProgress__(const QString& detail) override;
  void StoppProgress__() override;

  // The start hint when no subjects or classes are chosen yet; afterwards
  // every subject and class is shown.
  void StartHinweis();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ErzeugeAktionen();
  void ErzeugeFenster();
  void ErzeugeMenues();
  void FensterAusrichten();
  void FensterSpeichern();
  void MatrixZeichnen();
  void ZelleZeichnen(int zeile, int spalte);
  void SummenZeichnen();
  void AktuelleZelleGewechselt();
  void GroessenAnpassen();
  // The position in lstUV of the lesson grid's current row; -1 for none.
  int AktUnterrichtPosition() const;
  // Grid row and key of a matrix cell, and back.
  static int GridZeile(int row) { return row - 1; }
  QString SpaltenKey(int col) const;
  int SpalteVonKey(const QString& key) const;

  TDMKib& m_dm;
  TeachingMatrix m_modell;
  QTabWidget* m_ribbon = nullptr;
  QSplitter* m_haupt = nullptr;
  LessonPanels* m_rechts = nullptr;
  kib::KibGrid* m_matrix = nullptr;
  HintCaption* m_hinweis = nullptr;
  std::unique_ptr<WindowActions> m_aktionen;
  bool m_fuellt = false;
  bool m_beschaeftigt = false;
};

// The one window, null while none is open.
TFUV* FUV();
// Creates (and loads) the window when there is none, shows it and gives the
// start hint; an open window only comes to the front.
void ShowUV(TDMKib& dm);
// Closes an open window (its state is kept in KibDat.UVFenster).
void CloseUV();
