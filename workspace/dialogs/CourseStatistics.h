#pragma once
// The course statistics window "Kursstatistik": the numbered summary of the
// last recount (page "Summen") and the assigned pupils per class and course
// (page "Kurse / Klassen"), read-only, with Excel export, print and the
// standard export of the page shown.

#include <QDialog>
#include <functional>

class HintCaption;
class QAction;
class QComboBox;
class QTabWidget;
namespace kib {
class KibGrid;
}

class TFKursStat : public QDialog {
  Q_OBJECT
 public:
  explicit TFKursStat(QWidget* parent = nullptr);
  ~TFKursStat() override;

  QTabWidget* Seiten() const { return m_seiten; }
  kib::KibGrid* asgSummen() const { return m_summen; }
  kib::KibGrid* asgKlassenKursVerteilung() const { return m_verteilung; }
  QComboBox* cbSortierung() const { return m_sortierung; }
  QAction* Aktion(const QString& name) const;

  // Fills both pages from KibDat (statistics, lstKursDaten, lstKursWahlen,
  // dicKlassen).
  void DatenSetup();

 public slots:
  void SummenExcelExport();
  void SummenPrint();
  void SummenStandardExport();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  kib::KibGrid* SeitenGrid() const;
  void SortierungGewaehlt(int index);

  QTabWidget* m_seiten = nullptr;
  kib::KibGrid* m_summen = nullptr;
  kib::KibGrid* m_verteilung = nullptr;
  QComboBox* m_sortierung = nullptr;
  HintCaption* m_hinweisTitel = nullptr;
  QList<int> m_kursIDs;  // per column of the distribution grid
  bool FensterIstAusgerichtet = false;
};

// Shows the window modally on the data that the main window prepared.
void ShowKursStat();
