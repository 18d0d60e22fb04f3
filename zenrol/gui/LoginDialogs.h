#pragma once
// The two sign-in dialogs: TfLogin for the normal installation (program
// administrator, internal users, Zenrol users) and TfZZLogin for the
// central edition, where the central interface library checks name and
// password while Zenrol is opened. Both give up after five failures.

#include <QDialog>

#include "core/state/KibDat.h"

class QLineEdit;
class QLabel;
class QPushButton;

// Controls and behaviour shared by both forms: Enter moves on or signs in,
// "Abbrechen" (and Esc, and closing the window) asks first.
class TfLoginBasis : public QDialog {
  Q_OBJECT
 public:
  explicit TfLoginBasis(QWidget* owner);

  QLineEdit* aeBN() const { return m_aeBN; }
  QLineEdit* aePW() const { return m_aePW; }
  QPushButton* agb_Speichern() const { return m_speichern; }
  QPushButton* agb_Abbrechen() const { return m_abbrechen; }

  // Asks "Wollen Sie diesen Dialog wirklich abbrechen?"; closes with Cancel on Yes.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void setHints(const QString& bn, const QString& pw, const QString& anmelden);

 private:
  QLineEdit* m_aeBN = nullptr;
  QLineEdit* m_aePW = nullptr;
  QLabel* m_lBN = nullptr;
  QLabel* m_lPW = nullptr;
  QPushButton* m_speichern = nullptr;
  QPushButton* m_abbrechen = nullptr;
};

class TfLogin : public TfLoginBasis {
  Q_OBJECT
 public:
  explicit TfLogin(QWidget* owner = nullptr);
};

class TfZZLogin : public TfLoginBasis {
  Q_OBJECT
 public:
  explicit TfZZLogin(QWidget* owner = nullptr);
};

// Signs a user in (CheckAnmeldung) with up to five attempts; True when
// signed in. Presets from kd.StartBN and kd.StartPW; asKibAdmin fixes the
// login to "KibAdmin". Cancelling gives False at once, the fifth failure
// after "IDENTIFIKATIONSFEHLER - Programmabbruch".
bool ShowLoginDialog(QWidget* owner, bool asKibAdmin, bool asZenrolAdmin, tKibDat& kd = KibDat);

// The central edition's sign-in: sets the central access with the school
// number, and for each attempt opens Zenrol through OpenDBZenrol (silent,
// with the school check), which lets the central library test name and
// password. On success kd.BenutzerDaten has login and password and the
// owner school number is the one the library reported. Presets: the
// non-empty preset values (command line PW= and BN=).
bool ShowZenrolzentralLoginDialog(QWidget* owner, tKibDat& kd, const QString& presetPW, const QString& presetBN,
                                  const QString& schulNr);
