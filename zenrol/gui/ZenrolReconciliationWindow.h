#pragma once
// The course reconciliation window "Abgleich Kurse / Zenrol-Kurse": the
// planned courses of the course profile beside the Zenrol courses of the
// planning section, each with its members below; pairing, copies in both
// directions, deletions, editing on both sides and the comparison
// statistic. What it shows and writes comes from the plain functions of
// zenrol/sync/ZenrolReconciliation.h; the window only wires its grids.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <utility>

#include "core/state/MainWindowHooks.h"
#include "zenrol/sync/ZenrolReconciliation.h"

class QAction;
class QSplitter;
class QStatusBar;
class TDMKib;
class HintCaption;
namespace kib {
class KibGrid;
}

class TFZenrolAbgleich : public QDialog, public IKibProgress {
  Q_OBJECT
 public:
  explicit TFZenrolAbgleich(TDMKib& dm, QWidget* parent = nullptr);
  ~TFZenrolAbgleich() override;

  kib::KibGrid* asgKurse() const { return m_kurse; }
  kib::KibGrid* asgZenrolKurse() const { return m_zenrolKurse; }
  kib::KibGrid* asgKursBelegung() const { return m_belegung; }
  kib::KibGrid* asgZenrolKursBelegung() const { return m_zenrolBelegung; }
  QAction* Aktion(const QString& name) const;

  // Reloads both sides, pairs them and fills the grids (F5).
  void ShowKurseUndBelegungen();
  // First data row whose ID column (course or Zenrol course ID) is `key`, -1.
  static int FindKursKeyZeile(const kib::KibGrid* grid, const QString& key);

  // The progress window for the data module's long operations.
  void StartProgress__(int maximum, const QString& hinweis) override;
  void AdvanceProgress__(const QString& detail) override;
  void StoppProgress__() override;

  // A course copy also copies the pupils.
  bool BelegungKopieren = false;

  // The copies (actions, buttons and keys start them).
  void CopyKurs2ZenrolKurs(bool alle);
  void CopyZenrolKurs2Kurs(bool alle);
  void CopyAlleSchueler2ZenrolKurs(bool alle);
  void CopyAlleSchueler2KursWahlen(bool alle);
  void CopyAlles2Zenrol();
  void CopyAlles2Kibano();
  void KursStatistik();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void done(int result) override;

 private:
  void ErzeugeAktionen();
  void ErzeugeGrids();
  // Puts the actions on the window's and the grids' tool bars.
  void FuelleLeisten();
  void FuelleKurse();
  void FuelleZenrolKurse();
  void ZeigeKursBelegung();
  void ZeigeZenrolKursBelegung();
  void KursZeilenwechsel(bool zenrolSeite);
  void BelegungZeilenwechsel(kib::KibGrid* grid);
  void HalbeBreite();
  int AktuelleID(const kib::KibGrid* grid) const;
  QList<int> GewaehlteIDs(const kib::KibGrid* grid, const QString& key, bool alle) const;
  void EditKurs();
  void EditZenrolKurs();
  void DeleteZenrolKurs();
  void DeleteKursBelegung();
  void DeleteZenrolKursBelegung();
  void Drucken(kib::KibGrid* grid, const QString& titel);
  QString Hinweis(const kib::KibGrid* grid, int zeile, const QString& key) const;

  TDMKib& m_dm;
  kib::KibGrid* m_kurse = nullptr;
  kib::KibGrid* m_zenrolKurse = nullptr;
  kib::KibGrid* m_belegung = nullptr;
  kib::KibGrid* m_zenrolBelegung = nullptr;
  QWidget* m_kursBereich = nullptr;
  QSplitter* m_splitter = nullptr;
  QList<QWidget*> m_links;   // left groups of both areas
  QList<QWidget*> m_panels;  // the button panels between the grids
  // Each tool bar with the names of its actions, in their order.
  QList<std::pair<QWidget*, QStringList>> m_leisten;
  QStatusBar* m_status = nullptr;
  HintCaption* m_hinweisTitel = nullptr;
  QList<ReconciledCourseRow> m_kursZeilen;
  QList<ReconciledCourseRow> m_zenrolKursZeilen;
  QList<ReconciledEnrolmentRow> m_kb;
  QList<ReconciledEnrolmentRow> m_zkb;
  bool m_laden = false;
  bool m_fensterIstAusgerichtet = false;
};

// Creates the window on the data module, shows it modally and frees it.
void ShowZenrolAbgleich(QWidget* parent = nullptr);
