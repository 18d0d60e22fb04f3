#include "ui/StatusBarPanels.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include "core/base/NumberDateUtils.h"

namespace {

QString PanelName(int panel) { return QStringLiteral("StatusPanel%1").arg(panel); }

// Bold on yellow, whatever the design's palette says.
const char* const kHervorgehoben = "QLabel { background-color: #ffff00; color: #000000; font-weight: bold; }";

}  // namespace

void CreateStatusBarPanels(QStatusBar* bar) {
  if (!bar || StatusBarPanel(bar, 0)) return;
  for (int i = 0; i < kStatusPanelAnzahl; ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(PanelName(i));
    // Texts come from data; markup in a name must show as written.
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    // The access panel takes what room is left.
    bar->addWidget(label, i == kLetztesInfoPanel ? 1 : 0);
  }
  auto* progress = new QProgressBar(bar);
  progress->setObjectName(PanelName(kStatusPanelAnzahl));
  progress->setTextVisible(false);
  progress->setRange(0, 100);
  progress->setValue(0);
  progress->setFixedWidth(150);
  bar->addPermanentWidget(progress);
}

QLabel* StatusBarPanel(QStatusBar* bar, int panel) {
  if (!bar || panel < 0 || panel >= kStatusPanelAnzahl) return nullptr;
  return bar->findChild<QLabel*>(PanelName(panel), Qt::FindDirectChildrenOnly);
}

QProgressBar* StatusBarProgress(QStatusBar* bar) {
  return bar ? bar->findChild<QProgressBar*>(PanelName(kStatusPanelAnzahl), Qt::FindDirectChildrenOnly) : nullptr;
}

void FillStatusBarDateTime(QStatusBar* bar) {
  if (QLabel* l = StatusBarPanel(bar, 0)) l->setText(GetDateStr());
  if (QLabel* l = StatusBarPanel(bar, 1)) l->setText(GetTimeStr(true));
}

QTimer* StartStatusBarClock(QStatusBar* bar) {
  if (!bar) return nullptr;
  FillStatusBarDateTime(bar);
  const QString name = QString::fromLatin1(kStatusClockName);
  if (auto* clock = bar->findChild<QTimer*>(name, Qt::FindDirectChildrenOnly)) return clock;
  auto* clock = new QTimer(bar);
  clock->setObjectName(name);
  // The panel shows minutes: a few ticks a minute keep it current.
  clock->setInterval(15000);
  QObject::connect(clock, &QTimer::timeout, bar, [bar] { FillStatusBarDateTime(bar); });
  clock->start();
  return clock;
}

void FillStatusBarPanels(QStatusBar* bar, const QList<tStatusPanelInfo>& infos) {
  for (int i = 0; i < infos.size(); ++i) {
    QLabel* label = StatusBarPanel(bar, kErstesInfoPanel + i);
    if (!label) continue;
    const tStatusPanelInfo& info = infos[i];
    label->setText(info.Text);
    // "<qt>" makes the tool tip rich text even when no tag is left.
    const QString hinweis = StatusPanelHinweisHtml(info);
    label->setToolTip(hinweis.isEmpty() ? QString() : QStringLiteral("<qt>") + hinweis + QStringLiteral("</qt>"));
    label->setStyleSheet(info.Hervorgehoben ? QString::fromLatin1(kHervorgehoben) : QString());
  }
}
