#pragma once
// The access configuration of the installation: how the Zenrol database is
// reached (data-link file or database file, with the database user of a
// data-link source), the password of the program administrator "KibAdmin"
// and the three internal users. A new administrator password must keep the
// password policy; while the start password is in force, it must be changed
// before the dialog can be saved.
//
// Stored passwords are hashes and cannot be shown: every password edit
// starts empty, and an edit left empty keeps the stored password. Names and
// passwords take at most kPasswordMaxLength characters, as the sign-in forms.

#include <QDialog>
#include <array>

#include "core/state/KibRecords.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFZenrolZugriff : public QDialog {
  Q_OBJECT
 public:
  // Modal result of "Abbrechen": nothing is saved.
  static constexpr int mrAbbruch = 3;

  TFZenrolZugriff(const tAdmindaten& admin, bool mitAdminPW, bool mitIntBen, QWidget* parent = nullptr);

  // The edited copy with what the controls hold (new passwords hashed).
  tAdmindaten Ergebnis() const;
  // Anything differs from the opening state.
  bool IstGeaendert() const;

  QComboBox* acbZugriffTyp() const { return m_typ; }
  QLineEdit* afnDBDateiname() const { return m_datei; }
  QToolButton* afnDateiKnopf() const { return m_dateiKnopf; }
  QLabel* afnLabel() const { return m_dateiLabel; }
  // "Zenrol-Datenbank <file> nicht gefunden!" while the file edit names a
  // file that does not exist; hidden otherwise.
  QLabel* lbDateiFehlt() const { return m_dateiFehlt; }
  QString afnDialogTitel() const { return m_dateiTitel; }
  QString afnFilter() const { return m_dateiFilter; }
  QString afnStartOrdner() const { return m_dateiOrdner; }
  QGroupBox* gbZenrolZugriff() const { return m_gbZugriff; }
  QGroupBox* gbDBUser() const { return m_gbDBUser; }
  QLineEdit* aeDBUserBN() const { return m_dbBN; }
  QLineEdit* aeDBUserPW() const { return m_dbPW; }
  QGroupBox* gbBenutzerdaten() const { return m_gbBenutzerdaten; }
  QGroupBox* gbAdminPW() const { return m_gbAdminPW; }
  QLineEdit* aeAdminPW() const { return m_adminPW; }
  QGroupBox* gbBenutzer(int n) const { return m_gbBenutzer[size_t(n - 1)]; }  // n = 1..3
  QLineEdit* aeBN(int n) const { return m_bn[size_t(n - 1)]; }
  QLineEdit* aePW(int n) const { return m_pw[size_t(n - 1)]; }
  QCheckBox* aocbUV(int n) const { return m_uv[size_t(n - 1)]; }
  // The "Zeige Passw." box beside a masked edit.
  QCheckBox* ZeigePasswort(QLineEdit* edit) const;
  QPushButton* agb_Speichern() const { return m_speichern; }
  QPushButton* agb_Abbrechen() const { return m_abbrechen; }
  QPushButton* agb_VerbindungTesten() const { return m_testen; }

  // The close query: policy check of the administrator password, and the
  // question whether to save when the window is closed another way.
  void done(int result) override;

 public slots:
  void ZugriffTypGeaendert();
  void VerbindungTesten();
  void DateiWaehlen();
  void DateiPruefen();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* Passwortfeld(const QString& hint, QGroupBox* box, QGridLayout* grid, int row);
  void StartkennwortHinweis();
  tZenrolZugriff GewaehlterZugriff() const;

  tAdmindaten m_ad;
  bool m_mitAdminPW = false;
  bool m_mitIntBen = false;
  int m_ztBak = 0;
  bool m_hinweisGezeigt = false;

  QString m_dateiTitel;
  QString m_dateiFilter;
  QString m_dateiOrdner;

  QGroupBox* m_gbZugriff = nullptr;
  QComboBox* m_typ = nullptr;
  QLabel* m_dateiLabel = nullptr;
  QLabel* m_dateiFehlt = nullptr;
  QLineEdit* m_datei = nullptr;
  QToolButton* m_dateiKnopf = nullptr;
  QGroupBox* m_gbDBUser = nullptr;
  QLineEdit* m_dbBN = nullptr;
  QLineEdit* m_dbPW = nullptr;
  QGroupBox* m_gbBenutzerdaten = nullptr;
  QGroupBox* m_gbAdminPW = nullptr;
  QLineEdit* m_adminPW = nullptr;
  std::array<QGroupBox*, 3> m_gbBenutzer{};
  std::array<QLineEdit*, 3> m_bn{};
  std::array<QLineEdit*, 3> m_pw{};
  std::array<QCheckBox*, 3> m_uv{};
  QList<QPair<QLineEdit*, QCheckBox*>> m_zeige;
  QPushButton* m_speichern = nullptr;
  QPushButton* m_abbrechen = nullptr;
  QPushButton* m_testen = nullptr;
};

// Shows the dialog on a copy of admin; True when the user saved, admin then
// holds the edited values. The caller writes the global settings file.
bool ShowZenrolZugriffDialog(tAdmindaten& admin, bool withAdminPW, bool withIntBen, QWidget* parent = nullptr);
