/*
 * Runs the update as a sequence of steps in one dialog. start checks the info address and the
 * public key, makes a private temporary folder and asks the downloader for the update information.
 * onInfo hands that file to the hook, reads and checks it and offers a newer version; "Weiter"
 * then calls loadPackage, whose result reaches onPackage and the hook. Each download connects
 * finished to its handler for one emission only, so one handler answers each download. showStep
 * decides which widgets show in each step, and RunWebUpdate shows the dialog modally unless the
 * program already ends once start returns.
 */
#include "workspace/dialogs/UpdateWizard.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/FileUtils.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "platform/KibCrypto.h"
#include "platform/ModalRun.h"
#include "platform/TaskDialog.h"

using namespace Qt::StringLiterals;

UpdateWizard::UpdateWizard(QWidget* parent) : QDialog(parent) {
  setObjectName(u"TUpdateWizard"_s);
  setWindowTitle(UpdateWizardCaption());
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }
  m_text = new QLabel(this);
  m_text->setObjectName(u"lblText"_s);
  m_text->setTextFormat(Qt::PlainText);
  m_text->setWordWrap(true);
  m_text->setMinimumWidth(420);
  // What the network library says of a failure, in its own words.
  m_details = new QLabel(this);
  m_details->setObjectName(u"lblDetails"_s);
  m_details->setTextFormat(Qt::PlainText);
  m_details->setWordWrap(true);
  m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_detailsToggle = new QPushButton(this);
  m_detailsToggle->setObjectName(u"btnMehr"_s);
  m_detailsToggle->setFlat(true);
  // The label is flipped first, so the button text names the state the user can switch to next.
  connect(m_detailsToggle, &QPushButton::clicked, this, [this] {
    m_details->setVisible(!m_details->isVisible());
    m_detailsToggle->setText(QString::fromUtf8(m_details->isVisible() ? kib::kWeniger : kib::kMehr));
  });
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(u"pbFortschritt"_s);
  // A range of 0 to 0 shows a busy bar until a progress signal brings a known total.
  m_progress->setRange(0, 0);
  m_next = new QPushButton(u"&Weiter >"_s, this);
  m_next->setObjectName(u"btnWeiter"_s);
  m_cancel = new QPushButton(u"&Abbrechen"_s, this);
  m_cancel->setObjectName(u"btnAbbrechen"_s);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_next);
  buttons->addWidget(m_cancel);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(m_text);
  lay->addWidget(m_detailsToggle, 0, Qt::AlignLeft);
  lay->addWidget(m_details);
  lay->addWidget(m_progress);
  lay->addStretch();
  lay->addLayout(buttons);

  m_loader = new UpdateDownloader(this);
  connect(m_loader, &UpdateDownloader::progress, this, [this](qint64 received, qint64 total) {
    // A total of zero or less means the size is unknown, so the bar stays busy.
    if (total <= 0) return;
    // In kilobytes: a package of more than 2 GB does not fit an int anyway.
    m_progress->setRange(0, int(total / 1024));
    // For example, 512000 of 1048576 bytes set the bar to 500 of 1024.
    m_progress->setValue(int(received / 1024));
  });
  connect(m_next, &QPushButton::clicked, this, &UpdateWizard::loadPackage);
  connect(m_cancel, &QPushButton::clicked, this, &UpdateWizard::reject);
  // The dialog starts in the Info step with a busy bar and no "Weiter" button, before start is
  // even called.
  showStep(Step::Info, u"Die Updateinformationen werden geladen ..."_s);
}

UpdateWizard::~UpdateWizard() = default;

void UpdateWizard::showStep(Step step, const QString& text, const QString& details) {
  m_step = step;
  m_text->setText(text);
  m_details->setText(details);
  m_details->setVisible(false);
  m_detailsToggle->setText(QString::fromUtf8(kib::kMehr));
  m_detailsToggle->setVisible(!details.isEmpty());
  // Only the two loading steps show the bar, only Offer shows and enables "Weiter", and only Done
  // turns the cancel button into "Schließen".
  const bool loading = step == Step::Info || step == Step::Package;
  m_progress->setVisible(loading);
  m_next->setVisible(step == Step::Offer);
  m_next->setEnabled(step == Step::Offer);
  m_cancel->setText(step == Step::Done ? u"&Schließen"_s : u"&Abbrechen"_s);
  if (step == Step::Offer) m_next->setDefault(true);
}

void UpdateWizard::start() {
  UpdateLog(u"Update gestartet, Version "_s + GetProgramVersion());
  QString reason;
  m_infoUrl = UpdateInfoUrl(&reason);
  // UpdateInfoUrl fills the reason when it gives no valid address; that reason is logged and shown
  // as the final step.
  if (!m_infoUrl.isValid()) {
    UpdateLog(reason);
    return showStep(Step::Done, reason);
  }
  // Without the key nothing the server says can be trusted, not even its version.
  if (kib::crypto::Ed25519PublicKey(KibConf().UpdatePublicKey).isEmpty()) {
    UpdateLog(u"Kein gültiger öffentlicher Schlüssel für Updates eingerichtet."_s);
    return showStep(Step::Done,
                    u"Für Updates ist kein gültiger öffentlicher Schlüssel eingerichtet - Update wird "
                    u"nicht durchgeführt."_s);
  }
  // The downloads go into a folder of this user alone; the package is
  // checked against the signed hash anyway, and the setup runs from the
  // checked bytes in memory.
  m_folder = std::make_unique<QTemporaryDir>(GetProgramTempDir() + u"kibupdate-XXXXXX"_s);
  if (!m_folder->isValid()) {
    UpdateLog(u"Updateordner nicht angelegt: "_s + m_folder->errorString());
    return showStep(Step::Done,
                    u"Der Ordner für das Update konnte nicht angelegt werden:\n"_s + m_folder->errorString());
  }
  // A single-shot connection is dropped after its first emission, so the later package download
  // reaches only onPackage.
  connect(m_loader, &UpdateDownloader::finished, this, &UpdateWizard::onInfo, Qt::SingleShotConnection);
  m_loader->download(m_infoUrl, m_folder->path(), kUpdateInfoMaxBytes);
}

bool UpdateWizard::handOver(const QString& file) {
  // When the hook refuses to go on, the dialog closes as accepted in the Done step, and
  // programEnds then reports true.
  if (KibWebUpdateFileDownloaded(file, m_info)) return true;
  m_programEnds = true;
  m_step = Step::Done;
  done(QDialog::Accepted);
  return false;
}

void UpdateWizard::onInfo(const QString& file, const QString& error, const QString& details) {
  // An empty file name means the download failed; the downloader's error and details are shown
  // instead.
  if (file.isEmpty())
    return showStep(Step::Done, u"Die Updateinformationen konnten nicht geladen werden:\n"_s + error, details);
  // The info file goes to the hook before it is read, so m_info still holds its earlier value at
  // that point.
  if (!handOver(file)) return;
  QString reason;
  const auto info = ReadUpdateInfo(file, KibConf().UpdatePublicKey, &reason);
  QFile::remove(file);  // what it says is kept; the folder holds only what may run
  if (!info) {
    UpdateLog(reason);
    return showStep(Step::Done, reason);
  }
  m_info = *info;
  const QString installed = GetProgramVersion();
  UpdateLog(u"Installierte Version %1, angebotene Version %2"_s.arg(installed, m_info.Version));
  const QString versions = u"Installierte Version: %1\nVerfügbare Version: %2"_s.arg(installed, m_info.Version);
  // An offered version that is equal to the installed one or older ends the wizard with both
  // versions shown.
  if (!IsNewerVersion(m_info.Version, installed))
    return showStep(Step::Done, u"Es ist keine neuere Version verfügbar.\n\n"_s + versions);
  showStep(Step::Offer, u"Eine neuere Version ist verfügbar.\n\n"_s + versions +
                            u"\n\nMit „Weiter“ wird das Update geladen und installiert; Kibano wird dafür beendet."_s);
}

void UpdateWizard::loadPackage() {
  // This guard lets a package download start only from the Offer step, once per offer.
  if (m_step != Step::Offer) return;
  const QUrl url = UpdatePackageUrl(m_infoUrl, m_info.Datei);
  UpdateLog(u"Updatepaket wird geladen: "_s + url.toDisplayString());
  showStep(Step::Package, u"Das Updatepaket wird geladen ..."_s);
  // The info download may have set a fixed range, so the bar goes back to busy.
  m_progress->setRange(0, 0);
  connect(m_loader, &UpdateDownloader::finished, this, &UpdateWizard::onPackage, Qt::SingleShotConnection);
  m_loader->download(url, m_folder->path(), kUpdatePackageMaxBytes);
}

void UpdateWizard::onPackage(const QString& file, const QString& error, const QString& details) {
  if (file.isEmpty()) return showStep(Step::Done, u"Das Updatepaket konnte nicht geladen werden:\n"_s + error, details);
  // Nothing follows the hook here. When the hook returns true, the wizard stays in the Package
  // step.
  handOver(file);
}

void UpdateWizard::reject() {
  // A running download is cancelled first, so no finished signal can reach a handler after the
  // dialog closes.
  if (m_loader->isRunning()) {
    m_loader->cancel();
    UpdateLog(u"Update abgebrochen."_s);
  }
  QDialog::reject();
}

bool RunWebUpdate(QWidget* parent) {
  UpdateWizard wizard(parent);
  wizard.start();
  // The program can only end through handOver, and then the modal run is skipped.
  if (!wizard.programEnds()) kib::RunModal(wizard);
  return wizard.programEnds();
}
