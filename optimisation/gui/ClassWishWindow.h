#pragma once
// The class-wish window: the wishes and assignments of every pupil of one
// class in one grid, the course totals of the school beside it, and the
// result handed back in KibDat.dicKlassenWuensche on "Speichern". Nothing
// is written to the database here.

#include <QDialog>
#include <functional>

#include "optimisation/ClassWishWindowRules.h"

class HintCaption;
class QAction;
class QLabel;
class QStatusBar;
namespace kib {
class KibGrid;
}

class TFKursKlassenWuensche : public QDialog {
  Q_OBJECT
 public:
  explicit TFKursKlassenWuensche(const QString& klasse, QWidget* parent = nullptr);
  ~TFKursKlassenWuensche() override;

  const QString Klasse;
  TKlassenWuenscheModell& Modell() { return m_modell; }
  kib::KibGrid* Grid() const { return m_grid; }
  kib::KibGrid* SummenGrid() const { return m_summen; }
  // The coloured course fields above the grid (W1, W2, W3, ZW).
  QLabel* KursFeld(int i) const { return m_kursFeld[i]; }
  QAction* Aktion(const QString& name) const;
  // mrYes after "Speichern", mrAbort after a confirmed cancel, else mrNone.
  int Ergebnis() const { return m_ergebnis; }

  // What typing `text` into a cell of the grid does (the in-place editor
  // ends the same way).
  void ZelleEingeben(int zeile, int spalte, const QString& text);
  // Double-click on a cell: the course chooser for the pupil's year group.
  void ZelleDoppelKlick(int zeile, int spalte);
  // Replaces the course chooser of the double click and of the editor's "..."
  // button (tests); gets the short name in the cell or editor and
  // the year group and answers the ID text of the chosen course or empty.
  std::function<QString(const QString&, const QString&)> KursWaehler;
  // The window's hint handler: the caption shows the class and the hint
  // under the mouse, or the opening caption when there is none.
  void HinweisZeigen(const QString& hinweis);

 public slots:
  void Speichern();
  void Abbrechen();
  void Verdoppeln();
  void Loeschen();
  void Exportieren();
  void Drucken();
  void ExcelExport();
  void Farbwahl();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fuellen();
  void ZeileFuellen(int zeile);
  void KurseAnzeigen();
  void SummenAnzeigen();
  void ZelleGewechselt(int zeile, const QString& key);
  void ZelleGeaendert(int zeile, int spalte);
  void EingabeAnwenden(int zeile, int spalte, const QString& text, const TKursZuMuster& zuMuster);
  void FarbModus(int modus);
  QColor KursFarbe(int kursID) const;

  TKlassenWuenscheModell m_modell;
  kib::KibGrid* m_grid = nullptr;
  kib::KibGrid* m_summen = nullptr;
  QLabel* m_kursFeld[4] = {nullptr, nullptr, nullptr, nullptr};
  QStatusBar* m_status = nullptr;
  int m_ergebnis = 0;
  int m_farbModusBak = 0;
  bool m_fuellt = false;
  bool m_auswahlOffen = false;
  HintCaption* m_hinweisTitel = nullptr;  // a chooser for a typed text is on its way
};

// Shows the window for the class with KibDat.dicKlassenWuensche; true when
// it closed through "Speichern" (the dictionary then holds the result).
bool ShowKlassenWuenscheDialog(const QString& klasse);
