#pragma once
// The optimisation window ("Kursoptimierung"): the working set of the
// course profile (KibDat.lstKursWahlen, dicKursDaten with its counters) in
// a course overview above a choice grid. The user edits size limits,
// assignments, wishes, grades and fixed flags, runs the optimisation,
// backs the working set up and reads it back, and finally writes it back.
// Only the size limits are written at once; the rest reaches the database
// through "Speichern" alone, which writes only what differs from the rows
// as loaded (kept apart from the working set), so whatever else is stored
// in a row, or was stored by another program meanwhile, stays.

#include <QDialog>
#include <functional>
#include <memory>

#include "core/state/MainWindowHooks.h"
#include "optimisation/CourseOptimisation.h"
#include "optimisation/OptimisationWindowRules.h"

class HintCaption;
class HourGlass;
class QAction;
class QLabel;
class QSplitter;
class QStatusBar;
class QToolButton;
namespace kib {
class KibGrid;
}

class TfOptimierung : public QDialog, public IOptAnzeige, public IKibProgress {
  Q_OBJECT
 public:
  // `statusInfo` fills the status panels (the main window's texts).
  explicit TfOptimierung(std::function<void(QStatusBar*)> statusInfo = {}, QWidget* parent = nullptr);
  ~TfOptimierung() override;

  kib::KibGrid* asgKursUebersicht() const { return m_uebersicht; }
  kib::KibGrid* asgKursWahlen() const { return m_wahlen; }
  QLabel* UebersichtFilterLabel() const { return m_uebersichtFilterLabel; }
  QLabel* KursWahlenFilterLabel() const { return m_wahlenFilterLabel; }
  QStatusBar* StatusBar() const { return m_status; }
  QSplitter* Teiler() const { return m_teiler; }
  QAction* Aktion(const QString& name) const;
  const OptimisationFilter& KursWahlenFilter() const { return m_filter; }

  // Loads the working set of the profile and shows it.
  void SetupDaten();
  // Recount and redraw of the overview ("Kursübersicht: Summen bilden").
  void SummenBilden();

  // What ending an edit of a cell with `text` does (the in-place editors end
  // the same way); rows are grid rows.
  void UebersichtZelleEingeben(int zeile, const QString& key, const QString& text);
  void KursWahlZelleEingeben(int zeile, const QString& key, const QString& text);
  void KursWahlDoppelKlick(int zeile, const QString& key);
  void UebersichtDoppelKlick(int zeile, const QString& key);
  // Replaces the choice grid's filter by `wert` on the column `key` ("Su":
  // on the assignment or any wish).
  void asgKursWahlenSetFilter(const QString& key, const QString& wert);

  // The run; by default OptimierungStarten. Tests see the context here.
  std::function<TOptErgebnis(const TOptKontext&)> Lauf;
  // Replaces the course chooser of the edit button and of a name that is
  // no course (tests): gets the text and the year group and answers the
  // chosen short name, empty for none.
  std::function<QString(const QString&, const QString&)> KursWaehler;

  // The window's hint handler: "Kursoptimierung - " + the hint's long part.
  void HinweisZeigen(const QString& hinweis);

  // IOptAnzeige
  void LaufBeginn() override;
  void LaufEnde() override;
  void InfoPanel(const QString& text) override;
  void ProgressPosition(int position) override;
  void Anzeigen() override;
  // IKibProgress: the bar in status panel 8, the hint in the info panel.
  // The panel's text, empty while it is hidden.
  QString InfoPanelText() const;
  void StartProgress__(int maximum, const QString& hinweis) override;
  void AdvanceProgress__(const QString& detail) override;
  void StoppProgress__() override;

 public slots:
  void Optimieren();
  void ParameterIO();
  void Speicherung();
  void NeuEinlesen();
  void SicherungErstellen();
  void SicherungEinlesen();
  void UebersichtSummenBilden();
  void KursUebersichtWahlenFiltern();
  void KursUebersichtStandardExport();
  void KursWahlenStandardExport();
  void ExcelExport();
  void KursUebersichtPrint();
  void KursWahlenPrint();
  void KursUebersichtFilterLoeschen();
  void KursWahlenFiltern();
  void KursWahlenFilterLoeschen();
  void KursWahlenFarbigDarstellen();
  void ProtokollAnzeigen();
  void ProtokollLoeschen();
  void Schliessen();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ErzeugeAktionen();
  void ErzeugeGrids();
  void UebersichtFuellen();
  void KursWahlenFuellen();
  void KursWahlZeileFuellen(int zeile);
  void UebersichtZeileFuellen(int zeile);
  void FilterAnwenden();
  void FilterLabelsZeigen();
  void NeuZaehlenUndZeigen();
  void KursZelleSetzen(int zeile, const QString& key, const QString& text);
  QColor KursFarbe(int kursID) const;
  QString KursWahlHinweis(int zeile, const QString& key) const;
  QString KursWaehlen(const QString& text, const QString& jahrgang);
  std::function<bool(int)> SichtbarFilter() const;
  kib::KibGrid* FokusGrid() const;

  kib::KibGrid* m_uebersicht = nullptr;
  kib::KibGrid* m_wahlen = nullptr;
  QSplitter* m_teiler = nullptr;
  QStatusBar* m_status = nullptr;
  QLabel* m_info = nullptr;
  QLabel* m_uebersichtFilterLabel = nullptr;
  QLabel* m_wahlenFilterLabel = nullptr;
  QAction* m_uebersichtFilterLoeschen = nullptr;
  QAction* m_wahlenFilterLoeschen = nullptr;
  QAction* m_uebersichtSuche = nullptr;
  QAction* m_wahlenSuche = nullptr;
  HintCaption* m_hinweisTitel = nullptr;
  std::function<void(QStatusBar*)> m_statusInfo;
  OptimisationFilter m_filter;
  // The choices as last loaded or saved: what "Speichern" compares with.
  QList<TKursWahl> m_loaded;
  bool FensterIstAusgerichtet = false;
  bool m_fuellt = false;
  bool m_sucheUebersichtVorher = true;
  bool m_sucheWahlenVorher = true;
  // The wait cursor from the run's begin to its end.
  std::unique_ptr<HourGlass> m_laufWarten;
};

// Opens the window modally with the user's font, marker colour and zoom;
// the colour mode chosen inside it is not kept.
void ShowOptimierung(std::function<void(QStatusBar*)> statusInfo = {});
