#pragma once
// The one builder of a window's actions, its ribbon and its menus, all from
// tables: a row per action (name, caption, keys), pages of tool bars whose
// entries name the actions, and menus in one item syntax. The bodies of the
// actions stay with their units; the window binds them to the actions built
// here by name.

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <span>

class QAction;
class QMenu;
class QObject;
class QTabWidget;
class QToolBar;
class QWidget;

// One action of a window: its object name (`Action_…`), its caption, its
// keys (alternatives separated by "|") and whether it starts enabled.
struct ActionRow {
  const char* name;
  const char* caption;
  const char* keys;
  bool enabled = false;
};

// The items of every menu, in one syntax: an action's name; "-" a separator;
// ">Text" opens a submenu that "<" closes; "=Text" a plain entry, disabled,
// named Text, whose behaviour the window adds itself.
using MenuItems = QList<const char*>;

// A tool-bar entry: a button for an action under the entry's own caption, a
// button that only opens its menu (no action), or both: then the menu opens
// from an arrow of its own next to the button, enabled while any of its
// entries is, whatever the button's action.
struct RibbonEntry {
  const char* caption;
  const char* action;
  MenuItems menu;
};
struct RibbonBar {
  const char* caption;
  QList<RibbonEntry> entries;
};
struct RibbonPage {
  const char* caption;
  QList<RibbonBar> bars;
};

// A key that two rows give: it belongs to the first row (`owner`), the
// later one (`other`) goes without it.
struct KeyCollision {
  QString key;  // portable text, "Ctrl+Alt+W"
  QString owner;
  QString other;
  bool operator==(const KeyCollision&) const = default;
};

// Every key that reaches two rows, in table order.
QList<KeyCollision> FindKeyCollisions(std::span<const ActionRow> rows);

// An action under a caption of its own that runs `target` and is enabled
// with it (and, with `followVisible`, shown with it); its tool tip is the
// target's caption, its property "kibAktion" the target's name.
QAction* ProxyAction(QAction* target, const QString& caption, QObject* parent, bool followVisible);

class WindowActions {
 public:
  // Creates one action per row on `window` (window-wide keys). A key given
  // to two rows goes to the first only; each such collision is reported
  // (`KeyCollisions`, and logged), since the later action loses its key.
  WindowActions(QWidget* window, std::span<const ActionRow> rows);

  QAction* Action(const QString& name) const { return m_actions.value(name); }
  const QList<KeyCollision>& KeyCollisions() const { return m_collisions; }

  // Appends `items` to `menu`; `resolve` gives the action of a name (the
  // table's when empty); a name without an action is skipped with a warning.
  void FillMenu(QMenu* menu, const MenuItems& items,
                const std::function<QAction*(const QString& name)>& resolve = {}) const;

  // One tab per page on `ribbon`, one tool bar per bar (object name
  // "page/bar"), one button per entry.
  void BuildRibbon(QTabWidget* ribbon, const QList<RibbonPage>& pages) const;

 private:
  QMap<QString, QAction*> m_actions;
  QList<KeyCollision> m_collisions;
};

// The tool bar `caption` on the ribbon page `page`, or nullptr.
QToolBar* RibbonToolBar(const QTabWidget* ribbon, const QString& page, const QString& caption);
// The button action or menu entry captioned `caption` on the page `page`.
QAction* RibbonEntryAction(const QTabWidget* ribbon, const QString& page, const QString& caption);
