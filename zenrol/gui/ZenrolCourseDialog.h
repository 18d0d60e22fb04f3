#pragma once
// The Zenrol course dialog "Zenrol-Kurs bearbeiten": edits one Zenrol
// course in memory. The caller writes it into Zenrol; the second answer
// tells whether the change concerns the members' performance rows.
//
// What the dialog compares and writes back is plain code over the values
// of its controls (ZenrolCourseValues, zenrol/sync/ZenrolReconciliation.h).

#include <QDialog>
#include <functional>

#include "core/state/KibRecords.h"
#include "zenrol/sync/ZenrolReconciliation.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfZenrolKurs : public QDialog {
  Q_OBJECT
 public:
  explicit TfZenrolKurs(const tZenrolKurs& kurs, QWidget* parent = nullptr);
  ~TfZenrolKurs() override;

  ZenrolCourseValues Werte() const;

  QLineEdit* EKurzBez() const { return m_kurzBez; }
  QComboBox* CbKursart() const { return m_kursArt; }
  QComboBox* CbFach() const { return m_fach; }
  QLineEdit* EZeugnisbez() const { return m_zeugnisbez; }
  QComboBox* CbKursleiter() const { return m_lehrer; }
  QComboBox* CbZusatzkraft() const { return m_zusatz; }
  QComboBox* CbFortschreibungsart() const { return m_fortschreibung; }
  QComboBox* CbASDJahrgang() const { return m_asd; }
  QLineEdit* EJahrgaenge() const { return m_jahrgaenge; }
  QSpinBox* SeWochenStd() const { return m_wochenStd; }
  QDoubleSpinBox* SeWochenstdKL() const { return m_wochenstdKL; }
  QDoubleSpinBox* SeWochenstdZK() const { return m_wochenstdZK; }
  QSpinBox* SeSortierung() const { return m_sortierung; }
  QPushButton* BSpeichern() const { return m_speichern; }
  QPushButton* BAbbrechen() const { return m_abbrechen; }

  // Completes the typed code of a code drop-down (kind, subject, teacher).
  static void Vervollstaendige(QComboBox* box);
  // The year-group chooser "Jahrgänge wählen" for "Jahrgänge".
  void JahrgaengeWaehlen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Speichern();

  QLineEdit* m_kurzBez = nullptr;
  QComboBox* m_kursArt = nullptr;
  QComboBox* m_fach = nullptr;
  QLineEdit* m_zeugnisbez = nullptr;
  QComboBox* m_lehrer = nullptr;
  QComboBox* m_zusatz = nullptr;
  QComboBox* m_fortschreibung = nullptr;
  QComboBox* m_asd = nullptr;
  QLineEdit* m_jahrgaenge = nullptr;
  QSpinBox* m_wochenStd = nullptr;
  QDoubleSpinBox* m_wochenstdKL = nullptr;
  QDoubleSpinBox* m_wochenstdZK = nullptr;
  QSpinBox* m_sortierung = nullptr;
  QPushButton* m_speichern = nullptr;
  QPushButton* m_abbrechen = nullptr;
  // The numbers as stored and as shown when the dialog opened: a field the
  // user left alone gives back the stored number.
  ZenrolCourseValues m_geladen;
  ZenrolCourseValues m_gezeigt;
  bool m_geoeffnet = false;
};

// True when the user saved and a value differs; the course then holds the
// dialog's values (written, with Fach_ID and Jahrgang_ID derived, on every
// save). LDRelevant: kind, subject, teacher, additional teacher, hours or
// sort order changed.
bool ShowZenrolKursDialog(tZenrolKurs& kurs, bool& LDRelevant, QWidget* parent = nullptr);
