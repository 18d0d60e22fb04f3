#pragma once
// The pupil magnifier ("Schülerlupe"): a modeless window that follows the
// pupil of whichever window is active: name and photo, the grades of the
// current learning period, overviews of all periods of both levels, a
// chart of the grade distribution, the report remarks and the pupil's
// course choices. At most one exists; OpenSchuelerLupe creates or refreshes
// it. What it shows is computed by PupilMagnifierRules.h.

#include <QWidget>
#include <functional>

#include "core/state/KibRecords.h"
#include "platform/GridTable.h"
#include "workspace/dialogs/PupilMagnifierRules.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QChart;
class QChartView;

class TFSchuelerLupe : public QWidget {
  Q_OBJECT
 public:
  explicit TFSchuelerLupe(QWidget* parent = nullptr);
  ~TFSchuelerLupe() override;

  // Steps of OpenSchuelerLupe once the window exists.
  void Aktualisiere(int schuelerID, const QString& fach);

  int SchuelerID() const { return m_sid; }
  const QString& FachMarkierung() const { return m_fachMarkierung; }
  const taSLeistungsDaten& LDAktuell() const { return m_ldAktuell; }
  int LDAktuellAnzahlFaecher() const { return m_ldAktuellAnzahl; }
  bool UebersichtBestimmt() const { return m_uebersichtBestimmt; }
  bool QuerschnittModus() const { return m_querschnittModus; }
  const tNotenQuerschnitt& Querschnitt() const { return m_querschnitt; }
  const tNotenLaengsschnitt& Laengsschnitt() const { return m_laengsschnitt; }
  // The table of a page (0 current, 1 lower-level, 2 upper-level overview).
  const kib::GridTable& SeitenTabelle(int seite) const;
  // The values of the bars as the chart holds them, grades 6 down to 1.
  QList<double> Balkenwerte() const;

  QTabWidget* Seiten() const { return m_pages; }
  QTableWidget* GridAktuell() const { return m_gridAktuell; }
  QTableWidget* GridS1() const { return m_gridS1; }
  QTableWidget* GridS2() const { return m_gridS2; }
  QTableWidget* GridKurswahlen() const { return m_gridKW; }
  QChartView* Diagramm() const { return m_chartView; }
  QChart* Chart() const { return m_chart; }
  QCheckBox* Schalter(int i) const { return m_schalter[i]; }
  QGroupBox* NamenPanel() const { return m_gbSchuelerInfo; }
  QGroupBox* ZeugnisPanel() const { return m_gbZAInfo; }
  QGroupBox* KurswahlPanel() const { return m_gbKurswahlen; }
  QGroupBox* LernbereichPanel() const { return m_gbLernbereich; }
  QLabel* Foto() const { return m_foto; }
  QAction* AktionQuerschnitt() const { return m_actQuer; }
  QAction* AktionLaengsschnitt() const { return m_actLaengs; }
  QMenu* DiagrammMenue() const { return m_chartMenu; }

  // The toolbar actions. The exports and the print write the current page
  // as its grid shows it.
  kib::GridTable ExportTabelle() const;
  QString ExcelExport();  // the file written, empty when nothing was written
  void StandardExport();
  void DruckVorschau();
  void ZeigeBemerkungen();
  // Switches the chart between cross-section and longitudinal section.
  void SetzeQuerschnittModus(bool querschnitt);
  void KopiereDiagramm();
  void DruckeDiagramm();

  // The window (re)reads the switches from KibDat and lays itself out.
  void WendeSchalterAn();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Aufbauen();
  void Layout();
  void WendeGridStilAn();
  void FuelleAktuell();
  void FuelleZeugnisPanel();
  void BaueUebersicht();
  void FuelleKurswahlen();
  void BerechneVerteilung(int spalte = -1, int zeile = -1);
  void NeuesChart();
  void ZeichneQuerschnitt(const tNotenQuerschnitt& q);
  void ZeichneLaengsschnitt(const tNotenLaengsschnitt& l);
  void SeiteGewechselt(int seite);
  void Fokus();
  QTableWidget* AktivesGrid() const;

  int m_sid = -1;
  QString m_fachMarkierung;
  taSLeistungsDaten m_ldAktuell;
  int m_ldAktuellAnzahl = 0;
  bool m_uebersichtBestimmt = false;
  bool m_querschnittModus = true;
  bool m_offline = false;
  bool m_formularAngewandt = false;
  tNotenQuerschnitt m_querschnitt;
  tNotenLaengsschnitt m_laengsschnitt;
  kib::GridTable m_tabellen[3];

  QToolBar* m_toolbar = nullptr;
  QWidget* m_schalterZeile = nullptr;
  QCheckBox* m_schalter[5] = {};
  QGroupBox* m_gbSchuelerInfo = nullptr;
  QLabel* m_nachname = nullptr;
  QLabel* m_vorname = nullptr;
  QLabel* m_foto = nullptr;
  QSplitter* m_splitter = nullptr;
  QWidget* m_pcLeistungsdaten = nullptr;
  QTabWidget* m_pages = nullptr;
  QTableWidget* m_gridAktuell = nullptr;
  QTableWidget* m_gridS1 = nullptr;
  QTableWidget* m_gridS2 = nullptr;
  QWidget* m_tabS2 = nullptr;
  QWidget* m_tabS1 = nullptr;
  QGroupBox* m_gbZAInfo = nullptr;
  QLineEdit* m_vers = nullptr;
  QLineEdit* m_abschluss = nullptr;
  QLineEdit* m_fehl = nullptr;
  QLineEdit* m_unent = nullptr;
  QGroupBox* m_gbLernbereich = nullptr;
  QLineEdit* m_nw = nullptr;
  QLineEdit* m_al = nullptr;
  QChartView* m_chartView = nullptr;
  QChart* m_chart = nullptr;
  QMenu* m_chartMenu = nullptr;
  QAction* m_actQuer = nullptr;
  QAction* m_actLaengs = nullptr;
  QGroupBox* m_gbKurswahlen = nullptr;
  QTableWidget* m_gridKW = nullptr;
};

// Shows or refreshes the magnifier for the pupil; nothing for the ID -1 or
// in planning mode. Without a Zenrol connection (and not offline) the
// window closes itself.
void OpenSchuelerLupe(int schuelerID, const QString& fach);
// The open magnifier or nullptr.
TFSchuelerLupe* SchuelerLupe();
// Closes the magnifier when it is open.
void CloseSchuelerLupe();
// What "Schl." and Esc run: by default the window closes; the main window
// installs its magnifier action here so that its state follows.
void SetSchuelerLupeSchliessen(std::function<void()> schliessen);
