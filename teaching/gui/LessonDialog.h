#pragma once
// The lesson dialog "Unterricht bearbeiten": one lesson's course kind,
// teacher, additional teacher, hours and flags. Modeless, at most one; it
// follows the current cell of the teaching-assignment window and saves
// through that window's write path. A course lesson is only shown.

#include <QChar>
#include <QWidget>

#include "core/state/KibRecords.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

class TfUnterrichtsDaten : public QWidget {
  Q_OBJECT
 public:
  explicit TfUnterrichtsDaten(QWidget* parent = nullptr);

  QChar Mode = u'+';
  tUnterricht UD;
  int LstID = -1;
  int AT = 0;
  bool FensterIstAusgerichtet = false;

  void SetUnterricht(const tUnterricht& ud);
  // The fields into `ud`; every other field keeps its value.
  void GetUnterricht(tUnterricht& ud) const;
  bool IsUnterrichtModified() const;
  void FuelleAuswahllisten();
  // Saves a changed lesson through the window's write path; with `folgen`
  // the dialog then shows the window's current lesson. False when nothing
  // was saved.
  bool Speichern(bool folgen = true);
  bool Speichert() const { return m_speichert; }
  // The focus to the field numbered 2 .. 8 (other numbers: none).
  void FokusSetzen(int at);

  QLabel* ModusLabel() const { return m_modus; }
  QComboBox* KursartFeld() const { return m_kursart; }
  QComboBox* LehrerFeld() const { return m_lehrer; }
  QComboBox* ZusatzkraftFeld() const { return m_zusatz; }
  QSpinBox* StundenFeld() const { return m_ws; }
  QSpinBox* ZusatzStundenFeld() const { return m_zws; }
  QCheckBox* ZeugnisFeld() const { return m_zeugnis; }
  QCheckBox* EpochalFeld() const { return m_epochal; }
  QAction* SpeichernAktion() const { return m_speichern; }
  QToolButton* LehrerWahlKnopf() const { return m_wahlLehrer; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LehrerWaehlen(QComboBox* feld);
  void Vervollstaendigen(QComboBox* feld) const;
  // The additional hours are editable only for a class lesson with an
  // additional teacher.
  void ZusatzStundenFreigeben();
  // Widens the window, as far as its screen allows, until its caption fits.
  void BreiteFuerTitel();

  QLabel* m_modus = nullptr;
  QComboBox* m_kursart = nullptr;
  QComboBox* m_lehrer = nullptr;
  QComboBox* m_zusatz = nullptr;
  QSpinBox* m_ws = nullptr;
  QSpinBox* m_zws = nullptr;
  QCheckBox* m_zeugnis = nullptr;
  QCheckBox* m_epochal = nullptr;
  QToolButton* m_wahlLehrer = nullptr;
  QToolButton* m_wahlZusatz = nullptr;
  QAction* m_speichern = nullptr;
  QAction* m_schliessen = nullptr;
  QStringList m_lehrerCodes;
  bool m_speichert = false;
};

// The open dialog, null while none.
TfUnterrichtsDaten* FUnterrichtsDaten();
// Opens the dialog or hands it the lesson (a changed lesson shown so far is
// first offered for saving).
void ShowUnterrichtsDialog(QChar mode, const tUnterricht& ud, int at);
// Closes an open dialog as its own closing does and discards it in any
// case: after Cancel its unsaved changes are dropped.
void CloseUnterrichtsDialog();
