#pragma once
// The update wizard "Update für Kibano - Zusatzmodul für Zenrol": loads the
// update information, offers a newer version and, when the user goes on,
// loads the package and hands every downloaded file to the download hook
// (KibWebUpdateFileDownloaded), which ends the program after the package.

#include <QDialog>
#include <QTemporaryDir>
#include <memory>

#include "workspace/WebUpdate.h"

class QLabel;
class QProgressBar;
class QPushButton;

class UpdateWizard : public QDialog {
  Q_OBJECT
 public:
  explicit UpdateWizard(QWidget* parent = nullptr);
  ~UpdateWizard() override;

  enum class Step { Info, Offer, Package, Done };

  // Begins with loading the update information.
  void start();

  Step step() const { return m_step; }
  QLabel* lblText() const { return m_text; }
  // The failure in the network library's words, behind "mehr ...".
  QLabel* lblDetails() const { return m_details; }
  QPushButton* btnMehr() const { return m_detailsToggle; }
  QProgressBar* pbFortschritt() const { return m_progress; }
  QPushButton* btnWeiter() const { return m_next; }
  QPushButton* btnAbbrechen() const { return m_cancel; }
  // True once a downloaded file ended the program.
  bool programEnds() const { return m_programEnds; }

  void reject() override;

 private:
  void showStep(Step step, const QString& text, const QString& details = QString());
  void onInfo(const QString& file, const QString& error, const QString& details);
  void loadPackage();
  void onPackage(const QString& file, const QString& error, const QString& details);
  // Hands the file to the hook; false when the program ends.
  bool handOver(const QString& file);

  Step m_step = Step::Info;
  UpdateDownloader* m_loader = nullptr;
  std::unique_ptr<QTemporaryDir> m_folder;
  UpdateInfo m_info;
  QUrl m_infoUrl;
  bool m_programEnds = false;
  QLabel* m_text = nullptr;
  QLabel* m_details = nullptr;
  QPushButton* m_detailsToggle = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_next = nullptr;
  QPushButton* m_cancel = nullptr;
};

// Runs the update with its wizard, modal over the parent; true when the
// program ends.
bool RunWebUpdate(QWidget* parent);
