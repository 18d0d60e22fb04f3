#pragma once
// The course data dialog "Kursdaten bearbeiten": edits the descriptive
// fields of one planned course. It only edits the record; the caller
// stores it.
//
// What the dialog compares and writes back is plain code over the values
// of its controls (TKursDatenWerte), so it is tested without the window.

#include <QDialog>
#include <QString>
#include <functional>

#include "core/state/KibRecords.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The values of the dialog's 16 controls.
struct TKursDatenWerte {
  QString KurzBez;
  QString FachKrz;
  QString ZeugnisBez;
  QString LehrerKrz;
  QString Zusatzkraft;
  QString KursArt;
  QString Fortschreibungsart;  // as its text ("keine", "Komplett", ...)
  QString ASDJahrgang;
  QString Jahrgaenge;
  int WochenStd = 0;
  double WochenstdKL = 0.0;
  double WochenstdZK = 0.0;
  int Min = 0;
  int Max = 0;
  int Sortierung = 0;
  bool AufZeugnis = false;
};

// The controls' values for a course (the carry-forward letter as its
// text; any other letter shows "keine").
TKursDatenWerte KursDatenWerte(const tKursDaten& kurs);
// True at the first value that differs from the course, compared in the
// order kind, on report, subject, teacher, additional teacher, hours,
// sorting, short name, report name, carry-forward letter, min, max, year
// group, year groups, the two decimal hours (at one decimal).
bool KursDatenGeaendert(const TKursDatenWerte& werte, const tKursDaten& kurs);
// Writes every value into the course and derives Fach_ID and Jahrgang_ID
// from the codes again (-1 when unknown); nothing else of the course changes.
void KursDatenUebernehmen(const TKursDatenWerte& werte, tKursDaten& kurs);

class TfKursDaten : public QDialog {
  Q_OBJECT
 public:
  explicit TfKursDaten(const tKursDaten& kurs, QWidget* parent = nullptr);
  ~TfKursDaten() override;

  TKursDatenWerte Werte() const;

  QLineEdit* EKurzBez() const { return m_kurzBez; }
  QComboBox* CbFach() const { return m_fach; }
  QLineEdit* EZeugnisBez() const { return m_zeugnisBez; }
  QComboBox* CbKursleitung() const { return m_lehrer; }
  QComboBox* CbZusatzkraft() const { return m_zusatz; }
  QComboBox* CbKursart() const { return m_kursArt; }
  QComboBox* CbFortschreibungsart() const { return m_fortschreibung; }
  QComboBox* CbASDJahrgang() const { return m_asd; }
  QLineEdit* EJahrgaenge() const { return m_jahrgaenge; }
  QSpinBox* SeWochenStd() const { return m_wochenStd; }
  QDoubleSpinBox* SeWochenstdKL() const { return m_wochenstdKL; }
  QDoubleSpinBox* SeWochenstdZK() const { return m_wochenstdZK; }
  QSpinBox* SeMin() const { return m_min; }
  QSpinBox* SeMax() const { return m_max; }
  QSpinBox* SeSortierung() const { return m_sortierung; }
  QCheckBox* CbAufZeugnis() const { return m_aufZeugnis; }
  QPushButton* BSpeichern() const { return m_speichern; }
  QPushButton* BAbbrechen() const { return m_abbrechen; }

  // Completes the typed code of a code drop-down (subject, kind, teacher).
  static void Vervollstaendige(QComboBox* box);
  // The year-group chooser for "Jahrgänge".
  void JahrgaengeWaehlen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_kurzBez = nullptr;
  QComboBox* m_fach = nullptr;
  QLineEdit* m_zeugnisBez = nullptr;
  QComboBox* m_lehrer = nullptr;
  QComboBox* m_zusatz = nullptr;
  QComboBox* m_kursArt = nullptr;
  QComboBox* m_fortschreibung = nullptr;
  QComboBox* m_asd = nullptr;
  QLineEdit* m_jahrgaenge = nullptr;
  QSpinBox* m_wochenStd = nullptr;
  QDoubleSpinBox* m_wochenstdKL = nullptr;
  QDoubleSpinBox* m_wochenstdZK = nullptr;
  QSpinBox* m_min = nullptr;
  QSpinBox* m_max = nullptr;
  QSpinBox* m_sortierung = nullptr;
  QCheckBox* m_aufZeugnis = nullptr;
  QPushButton* m_speichern = nullptr;
  QPushButton* m_abbrechen = nullptr;
  // The numbers as stored and as their fields showed them when the dialog
  // opened: a field the user left alone gives back the stored number.
  TKursDatenWerte m_geladen;
  TKursDatenWerte m_gezeigt;
  bool m_geoeffnet = false;
};

// True when the user pressed "Speichern" and a value differs; the course
// then holds the dialog's values. After "Speichern" the values are written
// (and the IDs derived) also without a difference.
bool ShowKursDatenDialog(tKursDaten& kurs);
