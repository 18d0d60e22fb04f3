#include "core/settings/WindowState.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

bool MainWindowMaximised = false;

const SettingTable<tFormular>& FormularSettings() {
  static const SettingTable<tFormular> rows = [] {
    // Position and size keep the value the reader gave: the caller's default.
    SettingTable<tFormular> t = {
        Setting({}, u"links"_s, At<&tFormular::L>, kKeepValue),
        Setting({}, u"oben"_s, At<&tFormular::T>, kKeepValue),
        Setting({}, u"Breite"_s, At<&tFormular::W>, kKeepValue),
        Setting({}, u"Höhe"_s, At<&tFormular::H>, kKeepValue),
        Setting({}, u"Zoomfaktor"_s, At<&tFormular::ZoomFaktor>, 0),
        Setting({}, u"MenueAnzeige"_s, At<&tFormular::MenueAnzeige>, true),
        Setting({}, u"MenueSeite"_s, At<&tFormular::MenueSeite>, 0),
        Setting({}, u"SB1"_s, At<&tFormular::SB1>, -1),
    };
    for (int i = 0; i < static_cast<int>(tFormular().Aufteilung.size()); ++i)
      t.append(ElementSetting<&tFormular::Aufteilung>({}, u"Aufteilung_%1"_s.arg(i + 1), i, -1));
    for (int i = 0; i < static_cast<int>(tFormular().asgSettings.size()); ++i)
      t.append(ElementSetting<&tFormular::asgSettings>({}, u"Spalten_%1"_s.arg(i + 1), i, QString()));
    for (int i = 0; i < static_cast<int>(tFormular().asgSortSettings.size()); ++i)
      t.append(ElementSetting<&tFormular::asgSortSettings>({}, u"Sortierung_%1"_s.arg(i + 1), i, QString()));
    return t;
  }();
  return rows;
}

void ReadFormular(tFormular& f, const kib::KibIniFile& ini, const QString& section, int defH, int defW, int defT,
                  int defL) {
  f.L = defL;
  f.T = defT;
  f.W = defW;
  f.H = defH;
  ReadSettings(FormularSettings(), f, ini, section);
  CheckFormular(f, defW, defH);
}

void WriteFormular(const tFormular& f, kib::KibIniFile& ini, const QString& section) {
  WriteSettings(FormularSettings(), f, ini, section);
}

void CheckFormular(tFormular& f, int defW, int defH, const QRect& desktop) {
  if (desktop.isValid()) {
    // The last fifth is measured from the desktop's own left (top) edge: a
    // desktop that starts left of or above the primary screen has negative
    // coordinates.
    const double left = desktop.left(), top = desktop.top();
    if (f.L >= left + desktop.width() * 0.8) f.L = desktop.left();
    if (f.T >= top + desktop.height() * 0.8) f.T = desktop.top();
    if (f.W * 0.8 + f.L <= left) f.L = desktop.left();
    if (f.H * 0.8 + f.T <= top) f.T = desktop.top();
  }
  if (f.W <= 0) f.W = defW;
  if (f.H <= 0) f.H = defH;
}

void CheckFormular(tFormular& f, int defW, int defH) {
  QRect desktop;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (const QScreen* screen = QGuiApplication::primaryScreen()) desktop = screen->virtualGeometry();
  CheckFormular(f, defW, defH, desktop);
}

namespace {
// Without a stored size a window takes three quarters of its screen, but
// never less than a common working size where the screen has room for it,
// so a window on a small screen still shows its tool bars whole.
constexpr int kComfortableW = 1280;
constexpr int kComfortableH = 800;

int Clamped(int pos, int size, int low, int high) {
  // When the size does not fit, the left (top) edge stays visible.
  return std::max(low, std::min(pos, high - size));
}
}  // namespace

QRect PlacedWindowRect(const WindowPlacementInput& p) {
  const QRect area = p.available;
  const QMargins m = p.frame;
  // The largest client area whose frame fits the available area.
  const QSize room(std::max(1, area.width() - m.left() - m.right()), std::max(1, area.height() - m.top() - m.bottom()));

  QSize size;
  QRect frame;
  if (!p.stored.isEmpty()) {
    size = p.stored.size().boundedTo(room);
    frame = QRect(p.stored.topLeft() - QPoint(m.left(), m.top()), size.grownBy(m));
  } else {
    if (p.dialog) {
      size = p.sizeHint.isValid() ? p.sizeHint : QSize(kComfortableW / 2, kComfortableH / 2);
    } else {
      size = QSize(std::max(area.width() * 3 / 4, kComfortableW), std::max(area.height() * 3 / 4, kComfortableH));
      if (p.sizeHint.isValid()) size = size.expandedTo(p.sizeHint);
    }
    size = size.boundedTo(room);
    const QRect around = p.parent.isEmpty() ? area : p.parent;
    frame = QRect(QPoint(), size.grownBy(m));
    frame.moveCenter(around.center());
  }
  frame.moveTo(Clamped(frame.left(), frame.width(), area.left(), area.left() + area.width()),
               Clamped(frame.top(), frame.height(), area.top(), area.top() + area.height()));
  return frame.marginsRemoved(m);
}

int ScreenOfRect(const QRect& rect, const QList<QRect>& screens) {
  int best = -1;
  qint64 bestArea = 0;
  for (int i = 0; i < screens.size(); ++i) {
    const QRect common = rect.intersected(screens[i]);
    const qint64 a = qint64(common.width()) * common.height();
    if (a > bestArea) {
      bestArea = a;
      best = i;
    }
  }
  return best;
}
