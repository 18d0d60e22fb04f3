#pragma once
// The course-choice filter dialog "Filter für Kurswahlen festlegen": year
// groups, course kinds, subjects, classes, assignments and the three wishes,
// joined by "und" or "oder"; the filter is handed to the main window's
// course-choice grid and saved to and read from "*.kwf" files.

#include <QDialog>
#include <functional>

#include "core/state/KibRecords.h"
#include "workspace/grids/CourseChoiceGridRules.h"

class QAction;
class QPlainTextEdit;
class QRadioButton;
namespace kib {
class ListEditor;
}

// What the dialog does to the main window: apply a condition, or remove the
// filter (grid and KibDat.KWFilter together).
struct CourseChoiceFilterTarget {
  std::function<void(const TKWBedingung& bedingung)> Anwenden;
  std::function<void()> Loeschen;
};

class TfKWFilter : public QDialog {
  Q_OBJECT
 public:
  TfKWFilter(const TKWFilter& filter, CourseChoiceFilterTarget ziel, QWidget* parent = nullptr);

  kib::ListEditor* aleASDJahrgaenge() const { return m_editoren[0]; }
  kib::ListEditor* aleKursArten() const { return m_editoren[1]; }
  kib::ListEditor* aleKursFaecher() const { return m_editoren[2]; }
  kib::ListEditor* aleKlassen() const { return m_editoren[3]; }
  kib::ListEditor* aleZuweisungen() const { return m_editoren[4]; }
  kib::ListEditor* aleWuensche1() const { return m_editoren[5]; }
  kib::ListEditor* aleWuensche2() const { return m_editoren[6]; }
  kib::ListEditor* aleWuensche3() const { return m_editoren[7]; }
  QRadioButton* rbUnd() const { return m_und; }
  QRadioButton* rbOder() const { return m_oder; }
  QPlainTextEdit* mFilter() const { return m_memo; }
  QAction* ActionFiltern() const { return m_filtern; }
  QAction* ActionLoeschen() const { return m_loeschen; }
  QAction* ActionSchliessen() const { return m_schliessen; }
  QAction* ActionSpeichern() const { return m_speichern; }
  QAction* ActionEinlesen() const { return m_einlesen; }

  // The controls' values as a filter, and the controls from one.
  TKWFilter Werte() const;
  void SetzeWerte(const TKWFilter& filter);
  // The filter last applied by "Filtern" or "Einlesen" (or the one given).
  const TKWFilter& KWFilter() const { return m_filter; }

 public slots:
  void Filtern();
  void Loeschen();
  void Speichern();
  void Einlesen();
  // The chooser of an editor (what a double click opens).
  void Waehlen(int editor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void MemoNeu();
  void Normalisiere(int editor);

  kib::ListEditor* m_editoren[8] = {};
  QRadioButton* m_und = nullptr;
  QRadioButton* m_oder = nullptr;
  QPlainTextEdit* m_memo = nullptr;
  QAction* m_filtern = nullptr;
  QAction* m_loeschen = nullptr;
  QAction* m_schliessen = nullptr;
  QAction* m_speichern = nullptr;
  QAction* m_einlesen = nullptr;
  TKWFilter m_filter;
  CourseChoiceFilterTarget m_ziel;
  bool m_setzt = false;
};

// Shows the dialog on `filter`; afterwards `filter` is the one "Filtern" or
// "Einlesen" last applied (unchanged when neither was used, empty after
// "Löschen").
void ShowKWFilter(TKWFilter& filter, const CourseChoiceFilterTarget& ziel, QWidget* parent = nullptr);
