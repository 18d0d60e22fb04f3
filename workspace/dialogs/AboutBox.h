#pragma once
// The about box "Kibano - Zusatzmodul für Zenrol": module name, version,
// the link to the module's web page, the logo, the file of the third-party
// licence notices, and the web update.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TAbout(QWidget* parent = nullptr);

  QLabel* lblModul() const { return m_modul; }
  QLabel* lblVersion() const { return m_version; }
  QLabel* lblLink() const { return m_link; }
  QLabel* imgLogo() const { return m_logo; }
  QLabel* licenceNotice() const { return m_licences; }
  QPushButton* agbSchliessen() const { return m_schliessen; }
  QPushButton* agbUpdate() const { return m_update; }

  // Asked before the update starts (it may end the program); unset: always.
  std::function<bool()> UpdateErlaubt;

  // Runs the update with its wizard; the box closes when the program ends.
  void agbUpdateClick();

 private:
  QLabel* m_modul = nullptr;
  QLabel* m_version = nullptr;
  QLabel* m_link = nullptr;
  QLabel* m_logo = nullptr;
  QLabel* m_licences = nullptr;
  QPushButton* m_schliessen = nullptr;
  QPushButton* m_update = nullptr;
};

// The module's name as the box and the wizard show it.
QString ModulName();

// Where the installation keeps the notices of the third-party libraries
// (`share/doc/kibano/LICENSES` below the installation prefix).
QString LicenceNoticesFile();
