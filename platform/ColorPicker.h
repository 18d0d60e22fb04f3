#pragma once
// Colour controls for settings that keep a colour as a stored integer
// (0x00BBGGRR, see Colors.h): a picker button offering the 16 standard
// colours and the full colour dialog, and a clickable colour panel. Both
// hold the integer exactly as stored; a value without a fixed RGB colour
// (a system colour) is shown in the default look and kept until the user
// picks another colour.

#include <QLabel>
#include <QToolButton>
#include <functional>

namespace kib {

// Asks for a colour; an invalid colour means the user cancelled.
// Replaceable so that tests never block on the colour dialog.
using ColorAsker = std::function<QColor(QWidget* parent, const QColor& current)>;
ColorAsker SetColorAsker(ColorAsker asker);  // returns the previous one
QColor AskColor(QWidget* parent, const QColor& current);

struct StandardColor {
  int bgr;
  const char* name;  // German, UTF-8
};
// Black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime,
// yellow, blue, fuchsia, aqua, white.
inline constexpr int kStandardColorCount = 16;
const StandardColor& StandardColorAt(int index);

class ColorPickerButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ColorPickerButton(QWidget* parent = nullptr);

  int bgr() const { return m_bgr; }
  void setBgr(int bgr);
  // The menu's entries: the standard colours in their order, then
  // "Weitere Farben ...".
  QList<QAction*> colorActions() const;

 signals:
  void bgrChanged(int bgr);

 private:
  void pick(int bgr);
  void refresh();

  int m_bgr = 0;
};

class ColorPanel : public QLabel {
  Q_OBJECT
 public:
  explicit ColorPanel(const QString& caption, QWidget* parent = nullptr);

  int bgr() const { return m_bgr; }
  void setBgr(int bgr);

 signals:
  void bgrChanged(int bgr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void askAndSet();
  void refresh();

  int m_bgr = 0;
};

}  // namespace kib
