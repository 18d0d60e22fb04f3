#pragma once
// The teaching-assignment window "Unterrichtsverteilung": the lesson matrix
// of classes by subjects and, for the current cell, its lessons, the load
// of the selected lesson's teachers and (when switched on) the pupils'
// current Zenrol lessons. Modeless, at most one; it stays open beside the
// main window. What it shows comes from teaching/LessonMatrix and the
// lesson storage; the window only wires widgets to them.

#include <QMainWindow>
#include <QVector>
#include <functional>
#include <memory>

#include "core/state/KibRecords.h"
#include "core/state/MainWindowHooks.h"
#include "teaching/LessonMatrix.h"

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

class TFUV : public QMainWindow, public IKibProgress {
  Q_OBJECT
 public:
  explicit TFUV(TDMKib& dm, QWidget* parent = nullptr);
  ~TFUV() override;

  // --- loading and refreshing ---
  // Zenrol courses of the period, lessons, course lessons, teacher accounts,
  // full refresh.
  void Laden();
  void MatrixAufbauen();
  void MatrixAktualisieren();
  void ZelleAktualisieren(int fachID, const QString& klasse, bool mitSchuelern);
  // The sums of the current column and row.
  void SummenAktualisieren();
  void AlleSummenAktualisieren();
  void FaecherFiltern();
  void KlassenFiltern();
  QString GetSichtbareFaecher() const;
  QString GetSichtbareKlassen() const;
  void UnterrichtGitterFuellen(int col, int row);
  void LehrerGitterFuellen();
  void SchuelerGitterFuellen(int col, int row);
  // Shows or hides the pupil panel by UVParameter.ZeigeZenrolBelegung.
  void ZeigeZenrolBelegung();

  // The cell at (col, row); -1, -1: the current cell. False outside the
  // data cells.
  bool GetZelle(int col, int row, TCellUnterricht& zelle, bool echteIndizes = true) const;
  // The lesson of the lesson grid's current row: its position in lstUV, or
  // -1 (with `nurKlassenunterricht` a course lesson is refused with
  // "Kein Klassenunterricht - " + aktionText).
  int GetAktUnterrichtIndex(bool nurKlassenunterricht, const QString& aktionText);

  // --- actions ---
  void WaehleFaecher();
  void WaehleFaecherMitUnterricht();
  void WaehleKlassen();
  void Neuladen();
  void Drucken();
  QAction* Aktion(const QString& name) const;
  // The actions of the window's table (with the keys its rows give twice).
  const WindowActions& Actions() const { return *m_aktionen; }

  // --- lesson editing ---
  // The one write path of a single lesson ('+' add, 'e' change the entry at
  // lstID, '-' delete it): table, list and accounts; with `refresh` '+' and
  // 'e' redraw the cell and the current sums, '-' the whole matrix, and so
  // does 'e' when another program deleted the lesson, moved it or changed a
  // field of this change. True when the lesson stands as asked.
  bool SaveUnterricht2DB(QChar mode, tUnterricht ud, bool refresh, int lstID);
  void BucheUnterricht2LehrerUV(QChar mode, const tUnterricht& ud, int lstID);
  // Deletes the class lessons of the listed classes and subjects (codes each
  // followed by ";"; no subjects: all) in one transaction.
  bool DeleteUV(const QString& klassen, const QString& faecher);
  void AddUnterricht();
  // `at`: the dialog field to focus (the lesson grid's column), 0 none.
  void EditUnterricht(int at = 0);
  void DeleteUnterricht();
  void CopyUnterricht();
  void PasteUnterricht();
  void AddUnterrichtFromSchueler();
  void CopyUVKlasse();
  void DeleteUVAlle();
  void DeleteUVKlasse();
  void DeleteUVFach();
  void WaehleStundentafelUV();
  void ParameterIO();
  // A double click on a matrix cell: by UVParameter.DoppelKlickModus the
  // teacher chooser (0) or the lesson dialog (1).
  void MatrixDoppelKlick();
  // The open lesson dialog follows the current cell.
  void AktUnterrichtsFenster();

  // --- imports and exports (LessonFileActions.cpp) ---
  void ExportUVExcel();
  void ExportUVStandard();
  void ExportUVSchnittstelleZenrol();
  void ImportUVZenrol();
  void ImportUVSchnittstelleZenrol();
  void ImportUVUntis();
  // The imports' hints; "Export: Untis" stays hidden and without function.
  void DateiAktionenEinrichten();
  // The lessons chosen from an import file: after the deletion question
  // the shown class lessons (on "Ja") are replaced by them, or they are
  // added, in one transaction; then one full refresh.
  void ImportierteUnterrichteSpeichern(const QList<tUnterricht>& gewaehlt);
  // Table UV again, the course lessons, the accounts and a full refresh.
  void UVNeuLaden();

  // --- the exchange with Zenrol (LessonZenrolActions.cpp) ---
  // Writes the selected class lesson into the rows of its class's pupils.
  void SyncUnterrichtMitZenrol();
  // Writes every shown cell's single lesson into the rows of its class.
  void SyncUVMitZenrol();
  // The selected class lesson / the class's single lessons to the pupils
  // marked in the pupil grid.
  void Unterricht2ZenrolSchueler();
  void UVKlasse2ZenrolSchueler();
  // Lists where the pupils' rows differ from the class's single lessons.
  void ZeigeKlassenUVUnterschiede();
  // The pupil panel reads the Zenrol rows of the current cell (only with
  // Zenrol access) and gets its own context menu for the marked pupils.
  void SchuelerPanelEinrichten();

  // --- what tests and the next steps read ---
  kib::KibGrid* Matrix() const { return m_matrix; }
  kib::KibGrid* UnterrichtGrid() const { return m_unterricht; }
  kib::KibGrid* LehrerGrid() const { return m_lehrer; }
  kib::KibGrid* SchuelerGrid() const { return m_schueler; }
  QTabWidget* Ribbon() const { return m_ribbon; }
  QGroupBox* UnterrichtPanel() const { return m_gbUnterricht; }
  QGroupBox* LehrerPanel() const { return m_gbLehrer; }
  QGroupBox* SchuelerPanel() const { return m_gbSchueler; }
  const TUVMatrix& Modell() const { return m_modell; }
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
  void ErzeugeRibbon();
  void ErzeugeFenster();
  void FensterAusrichten();
  void FensterSpeichern();
  void MatrixZeichnen();
  void ZelleZeichnen(int zeile, int spalte);
  void SummenZeichnen();
  void AktuelleZelleGewechselt();
  void LehrerTitelSetzen(int zeile);
  void GroessenAnpassen();
  void ZeileUnterricht(kib::KibGrid* grid, int zeile, const tUnterricht& ud);
  // Grid row and key of a matrix cell, and back.
  static int GridZeile(int row) { return row - 1; }
  QString SpaltenKey(int col) const;
  int SpalteVonKey(const QString& key) const;

  TDMKib& m_dm;
  TUVMatrix m_modell;
  QTabWidget* m_ribbon = nullptr;
  QSplitter* m_haupt = nullptr;
  QSplitter* m_rechts = nullptr;
  QGroupBox* m_gbUnterricht = nullptr;
  QGroupBox* m_gbLehrer = nullptr;
  QGroupBox* m_gbSchueler = nullptr;
  kib::KibGrid* m_matrix = nullptr;
  kib::KibGrid* m_unterricht = nullptr;
  kib::KibGrid* m_lehrer = nullptr;
  kib::KibGrid* m_schueler = nullptr;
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
