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
// keys (alternatives separated by "|"), whether it starts enabled and the
// hint shown as its tool tip and in the status bar.
struct ActionRow {
  const char* name;
  const char* caption;
  const char* keys;
  bool enabled = false;
  const char* hint = nullptr;
};

// What one action does, for a window to bind to the action of that name in
// its table: an action unit hands its bodies over as a list of these.
struct ActionBody {
  const char* name;
  std::function<void()> run;
};

// The items of every menu and plain tool bar, in one syntax: an action's
// name; "-" a separator; ">Text" opens a submenu (inside the open one) that
// "<" closes; "=Text" a plain entry, disabled, named Text, whose behaviour
// the window adds itself. A tool bar takes names and separators only.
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

// Every key that reaches two actions or shortcuts of the built window
// `window` — its own and its child widgets' and menus', not those of other
// windows inside it —, in the order found. A key bound to one widget (a
// widget shortcut context) reaches only while the focus is there: it
// collides with the window's keys and those of the widgets around or inside
// it, not with the same key of a widget beside it. It sees the keys set by
// hand as well as the tables' (a key two rows give counts though only the
// first row got it): the windows' test checks it is empty.
// `owner` and `other` name the two (object name, else caption).
QList<KeyCollision> WindowKeyCollisions(const QWidget* window);

// An action under a caption of its own that runs `target` and is enabled
// with it (and, with `followVisible`, shown with it); its tool tip is the
// target's caption, its property "kibAktion" the target's name.
QAction* ProxyAction(QAction* target, const QString& caption, QObject* parent, bool followVisible);

class WindowActions {
 public:
  // Creates one action per row on `window` (keys in `context`, window-wide
  // by default). A key given to two rows goes to the first only; each such
  // collision is reported (`KeyCollisions`, and logged), since the later
  // action loses its key.
  WindowActions(QWidget* window, std::span<const ActionRow> rows, Qt::ShortcutContext context = Qt::WindowShortcut);

  QAction* Action(const QString& name) const { return m_actions.value(name); }
  const QList<KeyCollision>& KeyCollisions() const { return m_collisions; }

  // Runs `body` (in the context of `receiver`) when the action `name` is
  // triggered; returns the action, nullptr (with a warning) for a name the
  // table does not hold.
  QAction* Bind(const QString& name, const QObject* receiver, std::function<void()> body) const;

  // Appends `items` to `menu`; `resolve` gives the action of a name (the
  // table's when empty); a name without an action is skipped with a warning.
  void FillMenu(QMenu* menu, const MenuItems& items,
                const std::function<QAction*(const QString& name)>& resolve = {}) const;

  // Appends the actions `items` names to the plain tool bar `bar`, "-" a
  // separator.
  void FillToolBar(QToolBar* bar, const MenuItems& items) const;

  // One tab per page on `ribbon`, one tool bar per bar (object name
  // "page/bar"), one button per entry. The arrow of an entry with action and
  // menu shows a down arrow, is named "caption/menu" and has the accessible
  // name and tool tip "bar: caption – weitere Befehle" (the bar left out
  // where it has the entry's caption).
  void BuildRibbon(QTabWidget* ribbon, const QList<RibbonPage>& pages) const;

 private:
  QMap<QString, QAction*> m_actions;
  QList<KeyCollision> m_collisions;
};

// The tool bar `caption` on the ribbon page `page`, or nullptr.
QToolBar* RibbonToolBar(const QTabWidget* ribbon, const QString& page, const QString& caption);
// The button action or menu entry captioned `caption` on the page `page`.
QAction* RibbonEntryAction(const QTabWidget* ribbon, const QString& page, const QString& caption);
