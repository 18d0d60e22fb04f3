/*
 * Lets the user choose a colour through two widgets that share one replaceable asker function. The
 * button's menu lists the standard colours plus "Weitere Farben ...", which calls AskColor. The
 * panel calls AskColor when clicked or on Space, Return or Enter. Both keep an int colour value,
 * redraw it through refresh, and emit bgrChanged only when the value really changes. SetColorAsker
 * swaps the function behind AskColor, and an empty one restores the dialog.
 */
#include "platform/ColorPicker.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/Colors.h"
#include "platform/ModalRun.h"

namespace kib {

namespace {

// The order here is the order of the button menu's entries; colorName searches this table first,
// so a listed value shows its name rather than a hex code.
constexpr StandardColor kStandard[kStandardColorCount] = {
    {0x000000, "Schwarz"},  {0x000080, "Kastanienbraun"}, {0x008000, "Grün"},
    {0x008080, "Olivgrün"}, {0x800000, "Marineblau"},     {0x800080, "Purpur"},
    {0x808000, "Petrol"},   {0x808080, "Grau"},           {0xC0C0C0, "Silber"},
    {0x0000FF, "Rot"},      {0x00FF00, "Hellgrün"},       {0x00FFFF, "Gelb"},
    {0xFF0000, "Blau"},     {0xFF00FF, "Fuchsie"},        {0xFFFF00, "Aqua"},
    {0xFFFFFF, "Weiß"},
};

// Starts from white when `current` is invalid; cancelling yields an invalid QColor, which every
// caller here treats as no choice.
QColor defaultAsker(QWidget* parent, const QColor& current) {
  QColorDialog dialog(current.isValid() ? current : QColor(Qt::white), parent);
  dialog.setWindowTitle(QString::fromUtf8("Farbe wählen"));
  if (RunModal(dialog) != QDialog::Accepted) return QColor();
  return dialog.selectedColor();
}

// A function-local static, so SetColorAsker and AskColor always work on the same single asker,
// initialised on first use.
ColorAsker& colorAsker() {
  static ColorAsker asker = defaultAsker;
  return asker;
}

// An invalid colour draws an empty grey frame, so "no colour" still shows a box; the rectangle is
// one pixel short so the pen's right and bottom edges stay inside the pixmap.
QIcon swatch(const QColor& color, const QSize& size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(0x80, 0x80, 0x80));
  if (color.isValid()) {
    p.setBrush(color);
  } else {
    p.setBrush(Qt::NoBrush);
  }
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  return QIcon(pm);
}

// Falls back to uppercase hex such as "#1A2B3C" for a valid colour not in the table, and to
// "Standard" when ColorFromBgr gives an invalid colour.
QString colorName(int bgr) {
  for (const StandardColor& s : kStandard)
    if (s.bgr == bgr) return QString::fromUtf8(s.name);
  const QColor c = ColorFromBgr(bgr);
  return c.isValid() ? c.name(QColor::HexRgb).toUpper() : QStringLiteral("Standard");
}

}  // namespace

// Returns the replaced asker so a caller can put it back later; passing an empty asker reinstates
// defaultAsker.
ColorAsker SetColorAsker(ColorAsker asker) {
  ColorAsker previous = std::move(colorAsker());
  colorAsker() = asker ? std::move(asker) : ColorAsker(defaultAsker);
  return previous;
}

QColor AskColor(QWidget* parent, const QColor& current) { return colorAsker()(parent, current); }

// An out-of-range index, e.g. -1 or kStandardColorCount, yields entry 0 instead of reading past
// the table.
const StandardColor& StandardColorAt(int index) {
  return kStandard[index >= 0 && index < kStandardColorCount ? index : 0];
}

// ---- picker button ---------------------------------------------------------------

ColorPickerButton::ColorPickerButton(QWidget* parent) : QToolButton(parent) {
  setPopupMode(QToolButton::InstantPopup);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setIconSize(QSize(32, 14));
  auto* menu = new QMenu(this);
  for (const StandardColor& s : kStandard) {
    QAction* a = menu->addAction(swatch(ColorFromBgr(s.bgr), QSize(24, 14)), QString::fromUtf8(s.name));
    // Captured by value so each action picks its own entry's value.
    const int bgr = s.bgr;
    connect(a, &QAction::triggered, this, [this, bgr] { pick(bgr); });
  }
  menu->addSeparator();
  QAction* more = menu->addAction(QString::fromUtf8("Weitere Farben ..."));
  connect(more, &QAction::triggered, this, [this] {
    // The dialog opens at the current colour; a cancelled dialog leaves the value untouched.
    const QColor c = AskColor(this, ColorFromBgr(m_bgr));
    if (c.isValid()) pick(BgrFromColor(c));
  });
  setMenu(menu);
  refresh();
}

void ColorPickerButton::setBgr(int bgr) {
  m_bgr = bgr;
  refresh();
}

// Separators are skipped, so the result holds the menu's colour entries and "Weitere Farben ...".
QList<QAction*> ColorPickerButton::colorActions() const {
  QList<QAction*> out;
  for (QAction* a : menu()->actions())
    if (!a->isSeparator()) out.append(a);
  return out;
}

void ColorPickerButton::pick(int bgr) {
  // Choosing the value already set does nothing, so no bgrChanged is emitted for it.
  if (bgr == m_bgr) return;
  setBgr(bgr);
  emit bgrChanged(bgr);
}

void ColorPickerButton::refresh() {
  setIcon(swatch(ColorFromBgr(m_bgr), iconSize()));
  setText(colorName(m_bgr));
}

// ---- panel ---------------------------------------------------------------------------

ColorPanel::ColorPanel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(26);
  refresh();
}

void ColorPanel::setBgr(int bgr) {
  m_bgr = bgr;
  refresh();
}

void ColorPanel::mouseReleaseEvent(QMouseEvent* event) {
  // The release must lie inside the label, so pressing and then dragging out of it does not open
  // the dialog.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    askAndSet();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void ColorPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    askAndSet();
    return;
  }
  QLabel::keyPressEvent(event);
}

void ColorPanel::askAndSet() {
  const QColor c = AskColor(this, ColorFromBgr(m_bgr));
  if (!c.isValid()) return;
  const int bgr = BgrFromColor(c);
  if (bgr == m_bgr) return;
  setBgr(bgr);
  emit bgrChanged(bgr);
}

void ColorPanel::refresh() {
  // Only the two roles are set, so the rest follows the program's design.
  QPalette p;
  const QColor c = ColorFromBgr(m_bgr);
  if (c.isValid()) {
    p.setColor(QPalette::Window, c);
    // Black text on light backgrounds (lightness above 128) and white on dark ones keeps the
    // caption readable.
    p.setColor(QPalette::WindowText, c.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
    setPalette(p);
  } else {
    // An invalid colour resets to a default palette, dropping any earlier background.
    setPalette(QPalette());
  }
}

}  // namespace kib
