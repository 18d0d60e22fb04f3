/*
 * Builds the modal about box: logo, module name, program version, an optional link to the
 * configured module page, the path of the licence notices, and a close button with an optional
 * update button. The link is shown only for an absolute http or https address, and clicking it
 * opens that one address. The update button shows when IsUpdateOffered allows it, and its click
 * runs the web update through agbUpdateClick.
 */
#include "workspace/dialogs/AboutBox.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

#include "core/base/FileUtils.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "workspace/WebUpdate.h"
#include "workspace/dialogs/UpdateWizard.h"

using namespace Qt::StringLiterals;

namespace {

// The program's mark: a "K" on a rounded blue square.
QPixmap Logo(int size) {
  // Filling with transparent first keeps the corners outside the rounded square see-through; the
  // corner radius is a sixth of the side, about 10.7 px for the 64 px logo.
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1f, 0x5f, 0xa8));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  QFont f = p.font();
  f.setBold(true);
  // The letter is two thirds of the side high, 42 px for a 64 px logo, and is centred in the
  // square.
  f.setPixelSize(size * 2 / 3);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, u"K"_s);
  return pm;
}

}  // namespace

QString ModulName() { return u"Kibano - Zusatzmodul für Zenrol"_s; }

QString LicenceNoticesFile() { return QString::fromUtf8(KIBANO_LICENSES_FILE); }

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(u"TAbout"_s);
  setWindowTitle(ModulName());
  setModal(true);
  // An empty screen font setting keeps the dialog's inherited font; otherwise only the family
  // changes and the size stays.
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }

  m_logo = new QLabel(this);
  m_logo->setObjectName(u"imgLogo"_s);
  m_logo->setPixmap(Logo(64));
  m_modul = new QLabel(ModulName(), this);
  m_modul->setObjectName(u"lblModul"_s);
  QFont big = m_modul->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.3);
  m_modul->setFont(big);
  m_version = new QLabel(this);
  m_version->setObjectName(u"lblVersion"_s);
  const QString version = GetProgramVersion();
  // An empty version string shows "?" so the label never looks blank.
  m_version->setText(version.isEmpty() ? u"?"_s : version);
  m_link = new QLabel(this);
  m_link->setObjectName(u"lblLink"_s);
  // StrictMode makes a malformed configured address invalid instead of being repaired; surrounding
  // blanks are trimmed first.
  const QUrl page(KibConf().ModulePageURL.trimmed(), QUrl::StrictMode);
  const bool hasPage =
      page.isValid() && !page.isRelative() && (page.scheme() == u"https"_s || page.scheme() == u"http"_s);
  if (hasPage) {
    m_link->setTextFormat(Qt::RichText);
    // Both the href and the visible text are HTML-escaped, so characters in the configured address
    // cannot break the rich-text label.
    m_link->setText(u"<a href=\"%1\">%2</a>"_s.arg(page.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                   page.toDisplayString().toHtmlEscaped()));
    m_link->setToolTip(page.toDisplayString());
    // Opened by us, so only the configured page can be reached from here.
    m_link->setOpenExternalLinks(false);
    connect(m_link, &QLabel::linkActivated, this, [page] { QDesktopServices::openUrl(page); });
  }
  // Without a usable page the label stays hidden and keeps no link handler.
  m_link->setVisible(hasPage);
  m_licences = new QLabel(u"Lizenzhinweise der verwendeten Bibliotheken: "_s + LicenceNoticesFile(), this);
  m_licences->setObjectName(u"licenceNotice"_s);
  m_licences->setTextFormat(Qt::PlainText);
  // The path is there to be copied into a file manager or a viewer.
  m_licences->setTextInteractionFlags(Qt::TextSelectableByMouse);

  m_schliessen = new QPushButton(u"&Schließen"_s, this);
  m_schliessen->setObjectName(u"agbSchliessen"_s);
  m_schliessen->setToolTip(u"Dialog schließen"_s);
  m_schliessen->setDefault(true);
  m_update = new QPushButton(u"Update?"_s, this);
  m_update->setObjectName(u"agbUpdate"_s);
  m_update->setToolTip(u"Prüfen ob eine neue Version verfügbar ist ..."_s);
  // The button is shown only when an update is offered at construction time; agbUpdateClick checks
  // again in case that changed.
  m_update->setVisible(IsUpdateOffered());
  connect(m_schliessen, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_update, &QPushButton::clicked, this, &TAbout::agbUpdateClick);

  auto* texts = new QVBoxLayout;
  texts->addWidget(m_modul);
  texts->addWidget(m_version);
  texts->addWidget(m_link);
  texts->addWidget(m_licences);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(m_logo, 0, Qt::AlignTop);
  top->addSpacing(12);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_update);
  buttons->addStretch();
  buttons->addWidget(m_schliessen);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(top);
  lay->addSpacing(12);
  lay->addLayout(buttons);
}

void TAbout::agbUpdateClick() {
  if (!IsUpdateOffered()) return;
  // An unset UpdateErlaubt lets the update run; a set one that returns false stops it before the
  // wizard starts.
  if (UpdateErlaubt && !UpdateErlaubt()) return;
  // The box closes as accepted only when RunWebUpdate reports true; on false it stays open.
  if (RunWebUpdate(this)) done(QDialog::Accepted);
}
