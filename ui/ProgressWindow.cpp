#include "ui/ProgressWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"

QPointer<TfProgress> fProgress;

namespace {

QFont screenFont() {
  QFont font = QApplication::font();
  const QString family = KibDat.Parameter.BildschirmFont;
  if (!family.isEmpty()) font.setFamily(family);
  return font;
}

void centreOn(QWidget* window, const QWidget* owner) {
  QRect area;
  if (owner && owner->isVisible())
    area = owner->frameGeometry();
  else if (const QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  if (area.isValid()) window->move(area.center() - window->rect().center());
}

}  // namespace

TfProgress::TfProgress(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("fProgress"));
  setFont(screenFont());
  setFixedSize(524, 104);

  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("LHinweis"));
  // Hints and details name courses, pupils and files: plain text only.
  m_hint->setTextFormat(Qt::PlainText);
  QFont hintFont = font();
  hintFont.setPointSizeF(hintFont.pointSizeF() > 0 ? hintFont.pointSizeF() * 1.3 : 12);
  m_hint->setFont(hintFont);
  QPalette pal = m_hint->palette();
  pal.setColor(QPalette::WindowText, Qt::blue);
  m_hint->setPalette(pal);

  m_detail = new QLabel(this);
  m_detail->setObjectName(QStringLiteral("LDetail"));
  m_detail->setTextFormat(Qt::PlainText);

  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("ProgressBar"));
  m_bar->setFixedSize(465, 18);
  m_bar->setTextVisible(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(29, 8, 29, 10);
  layout->addWidget(m_hint);
  layout->addWidget(m_detail);
  layout->addStretch(1);
  layout->addWidget(m_bar, 0, Qt::AlignHCenter);
}

void TfProgress::closeEvent(QCloseEvent* event) {
  if (m_closing)
    event->accept();
  else
    event->ignore();
}

void ProgressStart(int maximum, const QString& hint) {
  ProgressStop();
  QWidget* owner = QApplication::activeWindow();
  auto* w = new TfProgress(owner);
  fProgress = w;
  w->ProgressBar()->setRange(0, maximum);
  w->ProgressBar()->setValue(w->ProgressBar()->minimum());
  w->m_position = w->ProgressBar()->minimum();
  w->LHinweis()->setText(hint);
  centreOn(w, owner);
  w->show();
}

bool TfProgress::BalkenBewegt() {
  const qint64 spanne = qint64(m_bar->maximum()) - m_bar->minimum();
  // In hundredths of the work at most (whole pixels on a narrower bar):
  // finer steps show nothing a user follows, and each one repaints.
  const qint64 stufen = std::min<qint64>(m_bar->width(), 100);
  const qint64 breite = spanne <= 0 ? m_gezeigt + 1 : (qint64(m_position) - m_bar->minimum()) * stufen / spanne;
  if (breite == m_gezeigt) return false;
  m_gezeigt = breite;
  return true;
}

// A step of a long operation lets the event loop run only when the bar moved:
// a step per row of a large table would otherwise spend most of its time
// repainting a window that shows nothing new.
void ProgressStep(const QString& detail) {
  if (!fProgress) return;
  TfProgress* w = fProgress;
  if (w->LDetail()->text() != detail) w->LDetail()->setText(detail);
  // The count is kept here; the bar is only told when it moves a pixel, as
  // each change of its value costs more than the step itself.
  w->m_position = std::min(w->m_position + 1, w->ProgressBar()->maximum());
  if (w->BalkenBewegt()) {
    w->ProgressBar()->setValue(w->m_position);
    QCoreApplication::processEvents();
  }
}

void ProgressSetPos(int position, const QString& detail) {
  if (!fProgress) return;
  if (fProgress->LDetail()->text() != detail) fProgress->LDetail()->setText(detail);
  fProgress->ProgressBar()->setValue(position);
  fProgress->m_position = fProgress->ProgressBar()->value();
  if (fProgress->BalkenBewegt()) QCoreApplication::processEvents();
}

void ProgressStop() {
  TfProgress* w = fProgress;
  fProgress = nullptr;
  if (!w) return;
  // The bar ends showing every step counted.
  if (w->m_bar->value() != w->m_position) w->m_bar->setValue(w->m_position);
  w->m_closing = true;
  w->close();
  delete w;
}

namespace {
class TProgressWindowAnzeige final : public IKibProgress {
 public:
  void StartProgress__(int maximum, const QString& hinweis) override { ProgressStart(maximum, hinweis); }
  void AdvanceProgress__(const QString& detail) override { ProgressStep(detail); }
  void StoppProgress__() override { ProgressStop(); }
};
}  // namespace

IKibProgress* ProgressWindowAnzeige() {
  static TProgressWindowAnzeige anzeige;
  return &anzeige;
}
