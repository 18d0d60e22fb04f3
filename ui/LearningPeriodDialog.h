#pragma once
// The learning-period dialog: which school year and learning period to
// plan, or the first period of the next school year; and deleting the
// planning file of the shown period.

#include <QDialog>

#include "core/state/KibRecords.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

class TfLADef : public QDialog {
  Q_OBJECT
 public:
  explicit TfLADef(const tZenroldaten& daten, QWidget* parent = nullptr);

  QLabel* lSj() const { return m_lSj; }
  QCheckBox* cbNSJ() const { return m_cbNSJ; }
  QGroupBox* aorgLA() const { return m_aorgLA; }
  QRadioButton* LernabschnittButton(int index) const;  // item 0 is period 1
  int GewaehlterIndex() const;                         // -1 without a choice
  QToolButton* BWaehlen() const { return m_bWaehlen; }
  QToolButton* BAbbrechen() const { return m_bAbbrechen; }
  QToolButton* BLoeschen() const { return m_bLoeschen; }
  // The school year the label shows.
  int AngezeigtesSchuljahr() const;

  // "Wählen": the choice written into the record.
  void SchreibeZurueck(tZenroldaten& daten) const;

 public slots:
  void cbNSJClick();
  void BWaehlenClick();
  void BLoeschenClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ZeigeLernabschnitte();
  void AktualisiereKnoepfe();

  tZenroldaten m_sd;
  int m_aktSJ = 0;
  int m_folgeSJ = -1;  // the Zenrol school year + 1, -1 without a valid Zenrol period

  QLabel* m_lSj = nullptr;
  QCheckBox* m_cbNSJ = nullptr;
  QGroupBox* m_aorgLA = nullptr;
  QVBoxLayout* m_laLayout = nullptr;
  QButtonGroup* m_gruppe = nullptr;
  QToolButton* m_bWaehlen = nullptr;
  QToolButton* m_bAbbrechen = nullptr;
  QToolButton* m_bLoeschen = nullptr;
};

// Shows the dialog modally for the record. "Wählen" writes PlanungsModus,
// Abschnitt and Schuljahr into it and returns true; cancelling returns
// false and leaves the record as it was (a file deleted meanwhile stays
// deleted).
bool ShowLernabschnittDialog(tZenroldaten& daten);
