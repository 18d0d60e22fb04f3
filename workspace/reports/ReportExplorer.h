#pragma once
// The report explorer "Report-Explorer": class lists (page "Klassen") and
// course lists (page "Kurse") of the course choices printed through report
// templates (*.rKL, *.rKU), new templates from the shipped masters and the
// report designer on a template.

#include <QDialog>
#include <functional>

#include "platform/ReportTemplate.h"
#include "workspace/reports/ReportPipelines.h"

class HintCaption;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace kib {
class KibGrid;
}

class TfKibExplorerDruck : public QDialog {
  Q_OBJECT
 public:
  explicit TfKibExplorerDruck(QWidget* parent = nullptr);
  ~TfKibExplorerDruck() override;

  tDruckModus DruckModus() const;
  QTabWidget* Seiten() const { return m_seiten; }
  kib::KibGrid* KlassenGrid() const { return m_klassen; }
  kib::KibGrid* KurseGrid() const { return m_kurse; }
  QLineEdit* Reportdatei(tDruckModus modus) const { return modus == dmKlassen ? m_dateiKlassen : m_dateiKurse; }
  QCheckBox* AlleMarkieren(tDruckModus modus) const { return modus == dmKlassen ? m_alleKlassen : m_alleKurse; }
  // The course-list sort option: 0 "Kl., Name, Vorn.", 1 "Name, Vorn.".
  int Sortierung() const;
  void SetSortierung(int index);
  // A button of a page by its caption ("Drucken", "Designer", "Neu", "Schließen").
  QPushButton* Knopf(tDruckModus modus, const QString& caption) const;

  // The data of the report in the current mode: the marked master rows,
  // their choices and the school's data.
  kib::ReportSource Quelle() const;

 public slots:
  void Drucken();
  void Designer();
  void Neu();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QWidget* Seite(tDruckModus modus);
  void FuelleKlassen();
  void FuelleKurse();
  bool Markiert(const kib::ReportRow& master) const;
  void DateiWaehlen(tDruckModus modus);

  QTabWidget* m_seiten = nullptr;
  kib::KibGrid* m_klassen = nullptr;
  kib::KibGrid* m_kurse = nullptr;
  QLineEdit* m_dateiKlassen = nullptr;
  QLineEdit* m_dateiKurse = nullptr;
  QCheckBox* m_alleKlassen = nullptr;
  QCheckBox* m_alleKurse = nullptr;
  QButtonGroup* m_sortierung = nullptr;
  HintCaption* m_hinweisTitel = nullptr;
  QString m_designerIni;
  bool m_ausgerichtet = false;
};

// Shows the explorer modally; afterwards the two template files and the
// sort option are kept in KibDat.
void ShowReportExplorer();

// The designer's settings file of the signed-in user: Ini folder + login
// name (without path separators and dots) + "_RB.INI".
QString ReportDesignerIniDatei();

// Seam for tests and for embedding: where a rendered report goes (print
// preview by default).
using ReportOutput = std::function<void(kib::ReportResult& bericht, const kib::ReportTemplate& vorlage)>;
ReportOutput SetReportAusgabe(ReportOutput ausgabe);
// The file question of the report files (tests answer it through
// SetFileQuestionAnswerer); empty when cancelled.
QString ReportDateiDialog(bool speichern, const QString& titel, const QString& ordner, const QString& filter);
