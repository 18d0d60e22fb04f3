/*
 * Builds and runs the program's modal message dialog from a TaskDialogSpec, or passes the spec to
 * an installed answerer instead of showing a window. ExecTaskDialog checks the shared answerer
 * slot first. Only without an answerer does it construct a TaskDialog, run it with exec() and read
 * back the recorded result. The constructor lays out the icon, the texts, an optional details
 * toggle and one button per TaskButton. Each button is wired to finishWith, which stores its
 * result before closing. reject() maps Escape and the close box onto result 2 or onto a lone
 * button.
 */
#include "platform/TaskDialog.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ModalRun.h"

namespace kib {

namespace {
// A function-local static exists from its first use, whatever order static initialisation runs in;
// SetTaskDialogAnswerer and ExecTaskDialog share this one slot.
TaskDialogAnswerer& answererSlot() {
  static TaskDialogAnswerer slot;
  return slot;
}

// Texts of a task dialog are data (file names, course names): shown as
// they stand, never as markup. A short text keeps one line; a long one
// wraps at a readable width instead of at the narrowest the layout allows.
void setupTextLabel(QLabel* label) {
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Worked widths: a widest line of 200 px plus two average characters (say 2 × 7 = 14) gives 214,
  // raised to 360; a 900 px line is cut to 640 and wraps.
  constexpr int kMinWidth = 360;
  constexpr int kMaxWidth = 640;
  const QFontMetrics fm(label->font());
  int widest = 0;
  for (const QString& line : label->text().split(QLatin1Char('\n')))
    widest = std::max(widest, fm.horizontalAdvance(line));
  label->setMinimumWidth(std::clamp(widest + 2 * fm.averageCharWidth(), kMinWidth, kMaxWidth));
}

QStyle::StandardPixmap pixmapFor(TaskIcon icon) {
  switch (icon) {
    case TaskIcon::Warning:
      return QStyle::SP_MessageBoxWarning;
    case TaskIcon::Error:
      return QStyle::SP_MessageBoxCritical;
    case TaskIcon::Question:
      return QStyle::SP_MessageBoxQuestion;
    case TaskIcon::Information:
      return QStyle::SP_MessageBoxInformation;
    case TaskIcon::Application:
      return QStyle::SP_DesktopIcon;
  }
  // Reached only for a value outside the listed enumerators.
  return QStyle::SP_MessageBoxInformation;
}
}  // namespace

TaskDialogAnswerer SetTaskDialogAnswerer(TaskDialogAnswerer answerer) {
  // The old answerer is returned so a caller, such as a test, can put it back afterwards.
  TaskDialogAnswerer previous = std::move(answererSlot());
  answererSlot() = std::move(answerer);
  return previous;
}

int ExecTaskDialog(const TaskDialogSpec& spec) {
  const UserTurnCursor userTurn;
  // With an answerer, no window is built and its return value is the result.
  if (answererSlot()) return answererSlot()(spec);
  // A QPointer whose widget was destroyed yields null here, so the active window is used as for an
  // unset parent.
  TaskDialog dlg(spec, spec.parent ? spec.parent.data() : QApplication::activeWindow());
  dlg.exec();
  // Read from m_result, which stays 0 unless finishWith ran.
  return dlg.modalResult();
}

TaskDialog::TaskDialog(const TaskDialogSpec& spec, QWidget* parent) : QDialog(parent), m_spec(spec) {
  setWindowTitle(spec.title.isEmpty() ? QApplication::applicationName() : spec.title);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  setModal(true);

  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  // Application uses the program's window icon when one is set, otherwise the standard desktop
  // icon.
  const QIcon qi = spec.icon == TaskIcon::Application && !QApplication::windowIcon().isNull()
                       ? QApplication::windowIcon()
                       : style()->standardIcon(pixmapFor(spec.icon));
  icon->setPixmap(qi.pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);

  auto* texts = new QVBoxLayout;
  if (!spec.instruction.isEmpty()) {
    auto* instr = new QLabel(spec.instruction, this);
    instr->setObjectName("instruction");
    QFont f = instr->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    instr->setFont(f);
    setupTextLabel(instr);
    texts->addWidget(instr);
  }
  if (!spec.content.isEmpty()) {
    auto* content = new QLabel(spec.content, this);
    content->setObjectName("content");
    setupTextLabel(content);
    texts->addWidget(content);
  }
  if (!spec.details.isEmpty()) {
    m_details = new QLabel(spec.details, this);
    m_details->setObjectName("details");
    setupTextLabel(m_details);
    texts->addWidget(m_details);
  }
  texts->addStretch();
  top->addLayout(texts, 1);
  outer->addLayout(top, 1);

  auto* bottom = new QHBoxLayout;
  if (m_details) {
    const bool expanded = spec.options & doExpandedDefault;
    m_toggle = new QPushButton(QString::fromUtf8(expanded ? kWeniger : kMehr), this);
    m_toggle->setObjectName("detailsToggle");
    m_toggle->setAutoDefault(false);
    m_details->setVisible(expanded);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
      const bool show = !m_details->isVisible();
      m_details->setVisible(show);
      m_toggle->setText(QString::fromUtf8(show ? kWeniger : kMehr));
      // Resizes the window so it grows and shrinks with the details text.
      adjustSize();
    });
    bottom->addWidget(m_toggle);
  }
  bottom->addStretch();

  QList<TaskButton> buttons = spec.buttons;
  if (buttons.isEmpty()) buttons.append({QStringLiteral("OK"), 1});
  const bool links = spec.options & doCommandLinks;
  QVBoxLayout* linkBox = links ? new QVBoxLayout : nullptr;
  QPushButton* def = nullptr;
  for (const TaskButton& b : buttons) {
    QPushButton* w = links ? new QCommandLinkButton(b.caption, this) : new QPushButton(b.caption, this);
    w->setObjectName(QStringLiteral("button_%1").arg(b.modalResult));
    const int r = b.modalResult;
    // r is captured by value, so each button keeps its own result after the loop variable changes.
    connect(w, &QPushButton::clicked, this, [this, r] { finishWith(r); });
    if (links)
      linkBox->addWidget(w);
    else
      bottom->addWidget(w);
    m_buttons.append({r, w});
    // An exact match of defaultResult wins even over an earlier pick; with 0 the first button is
    // taken. Example: buttons 6 and 7 with default 7 give 7, with 0 give 6.
    if (spec.defaultResult == r || (!def && spec.defaultResult == 0)) def = w;
  }
  // A defaultResult that names no button falls back to the first button.
  if (!def && !m_buttons.isEmpty()) def = m_buttons.first().second;
  if (def) {
    def->setDefault(true);
    def->setFocus();
  }
  if (linkBox) outer->addLayout(linkBox);
  outer->addLayout(bottom);
  // doSizeToContent is on by default; SetMinimumSize keeps the dialog from shrinking below what
  // its layout needs.
  if (spec.options & doSizeToContent) layout()->setSizeConstraint(QLayout::SetMinimumSize);
}

QPushButton* TaskDialog::buttonFor(int modalResult) const {
  for (const auto& p : m_buttons)
    if (p.first == modalResult) return p.second;
  return nullptr;
}

bool TaskDialog::detailsVisible() const { return m_details && m_details->isVisible(); }

void TaskDialog::finishWith(int modalResult) {
  // Stored before done() so modalResult() is correct once exec() returns.
  m_result = modalResult;
  done(modalResult);
}

void TaskDialog::reject() {
  // Escape and the window's close box answer like the Cancel button; a dialog
  // without one only closes when its options allow it.
  if (buttonFor(2) || (m_spec.options & doAllowDialogCancel)) {
    finishWith(2);
    return;
  }
  // A single-button dialog closes with that button's result; with several buttons and no Cancel,
  // Escape does nothing.
  if (m_buttons.size() == 1) finishWith(m_buttons.first().first);
}

}  // namespace kib
