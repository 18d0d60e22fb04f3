#include "ui/WindowActions.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVariant>

using namespace Qt::Literals::StringLiterals;

namespace {

// Table faults. A key two rows give is logged as information (shown with
// QT_LOGGING_RULES="kibano.actions.info=true"): it has its resolution, and
// the windows' key test fails on it through WindowKeyCollisions.
Q_LOGGING_CATEGORY(lcActions, "kibano.actions", QtWarningMsg)

QString Text(const char* text) { return QString::fromUtf8(text); }

// The keys of a row in its order, each in portable text.
QList<QKeySequence> RowKeys(const ActionRow& row) {
  QList<QKeySequence> keys;
  for (const QString& k : Text(row.keys).split(u'|', Qt::SkipEmptyParts)) keys.append(QKeySequence(k.trimmed()));
  return keys;
}

QString Portable(const QKeySequence& key) { return key.toString(QKeySequence::PortableText); }

// Enabled while any entry of `menu` is: an arrow that opens the menu of a
// button whose own action may be off.
void FollowEntries(QToolButton* arrow, QMenu* menu) {
  auto update = [arrow, menu] {
    bool any = false;
    for (const QAction* a : menu->actions()) any = any || (!a->isSeparator() && a->isVisible() && a->isEnabled());
    arrow->setEnabled(any);
  };
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) QObject::connect(a, &QAction::changed, arrow, update);
  update();
}

// The window property that keeps the key collisions of its tables.
constexpr const char* kTableCollisions = "kibKeyCollisions";

// The name of an action or shortcut in a collision: its object name, else
// its caption.
QString Named(const QObject* o) {
  if (!o->objectName().isEmpty()) return o->objectName();
  if (const auto* a = qobject_cast<const QAction*>(o)) return a->text();
  return QString::fromLatin1(o->metaObject()->className());
}

// Every action and shortcut of `o` and below it that belongs to `window`:
// a child widget that is a window of its own (a dialog, a magnifier) is
// another window; a menu is a window of its own but belongs to its owner.
void CollectKeyed(const QObject* o, const QWidget* window, QList<const QObject*>& found) {
  if (const auto* w = qobject_cast<const QWidget*>(o)) {
    if (w != window && w->isWindow() && !qobject_cast<const QMenu*>(w)) return;
    for (const QAction* a : w->actions())
      if (!found.contains(a)) found.append(a);
  }
  for (const QObject* c : o->children()) {
    if (qobject_cast<const QAction*>(c) || qobject_cast<const QShortcut*>(c)) {
      if (!found.contains(c)) found.append(c);
    } else {
      CollectKeyed(c, window, found);
    }
  }
}

}  // namespace

QList<KeyCollision> WindowKeyCollisions(const QWidget* window) {
  QList<const QObject*> found;
  CollectKeyed(window, window, found);
  // Each key with where it acts: the whole window, or only while the focus
  // is in one widget (and, for most, its children). Two of them collide
  // where those places overlap.
  struct Keyed {
    const QObject* object;
    const QWidget* scope;
  };
  // A table's key given twice went to its first row only; the window keeps
  // the report, since the built actions no longer show it.
  QList<KeyCollision> collisions;
  for (const QString& c : window->property(kTableCollisions).toStringList())
    collisions.append({c.section(u'\n', 0, 0), c.section(u'\n', 1, 1), c.section(u'\n', 2, 2)});
  QMap<QString, QList<Keyed>> seen;
  for (const QObject* o : found) {
    QList<QKeySequence> keys;
    Qt::ShortcutContext context = Qt::WindowShortcut;
    const QWidget* owner = nullptr;
    if (const auto* a = qobject_cast<const QAction*>(o)) {
      keys = a->shortcuts();
      context = a->shortcutContext();
      for (const QObject* w : a->associatedObjects())
        if ((owner = qobject_cast<const QWidget*>(w))) break;
    } else if (const auto* s = qobject_cast<const QShortcut*>(o)) {
      keys = s->keys();
      context = s->context();
      owner = qobject_cast<const QWidget*>(s->parent());
    }
    const bool local = owner && (context == Qt::WidgetShortcut || context == Qt::WidgetWithChildrenShortcut);
    const QWidget* scope = local ? owner : window;
    for (const QKeySequence& key : keys) {
      if (key.isEmpty()) continue;
      const QString k = Portable(key);
      QList<Keyed>& before = seen[k];
      for (const Keyed& b : std::as_const(before))
        if (b.object != o && (b.scope == scope || b.scope->isAncestorOf(scope) || scope->isAncestorOf(b.scope))) {
          collisions.append({k, Named(b.object), Named(o)});
          break;
        }
      before.append({o, scope});
    }
  }
  return collisions;
}

QList<KeyCollision> FindKeyCollisions(std::span<const ActionRow> rows) {
  QList<KeyCollision> collisions;
  QMap<QString, QString> owners;
  for (const ActionRow& row : rows)
    for (const QKeySequence& key : RowKeys(row)) {
      const QString k = Portable(key);
      const auto it = owners.constFind(k);
      if (it == owners.cend())
        owners.insert(k, Text(row.name));
      else
        collisions.append({k, *it, Text(row.name)});
    }
  return collisions;
}

QAction* ProxyAction(QAction* target, const QString& caption, QObject* parent, bool followVisible) {
  auto* proxy = new QAction(caption, parent);
  proxy->setProperty("kibAktion", target->objectName());
  proxy->setEnabled(target->isEnabled());
  proxy->setToolTip(target->text());
  QObject::connect(proxy, &QAction::triggered, target, &QAction::trigger);
  QObject::connect(target, &QAction::changed, proxy, [proxy, target, followVisible] {
    proxy->setEnabled(target->isEnabled());
    if (followVisible) proxy->setVisible(target->isVisible());
  });
  return proxy;
}

WindowActions::WindowActions(QWidget* window, std::span<const ActionRow> rows, Qt::ShortcutContext context) {
  m_collisions = FindKeyCollisions(rows);
  QStringList kept = window->property(kTableCollisions).toStringList();
  for (const KeyCollision& c : m_collisions) kept << c.key + u'\n' + c.owner + u'\n' + c.other;
  if (!m_collisions.isEmpty()) window->setProperty(kTableCollisions, kept);
  for (const KeyCollision& c : m_collisions)
    qCInfo(lcActions, "%ls: key %ls of %ls already belongs to %ls", qUtf16Printable(window->objectName()),
           qUtf16Printable(c.key), qUtf16Printable(c.other), qUtf16Printable(c.owner));
  QSet<QString> taken;
  for (const ActionRow& row : rows) {
    auto* a = new QAction(Text(row.caption), window);
    a->setObjectName(Text(row.name));
    QList<QKeySequence> keys;
    for (const QKeySequence& key : RowKeys(row))
      if (!taken.contains(Portable(key))) {
        taken.insert(Portable(key));
        keys.append(key);
      }
    a->setShortcuts(keys);
    a->setShortcutContext(context);
    a->setEnabled(row.enabled);
    if (row.hint) {
      a->setToolTip(Text(row.hint));
      a->setStatusTip(a->toolTip());
    }
    window->addAction(a);
    m_actions.insert(a->objectName(), a);
  }
}

QAction* WindowActions::Bind(const QString& name, const QObject* receiver, std::function<void()> body) const {
  QAction* a = Action(name);
  if (!a) {
    qCWarning(lcActions, "binding without an action: %ls", qUtf16Printable(name));
    return nullptr;
  }
  QObject::connect(a, &QAction::triggered, receiver, [body = std::move(body)] { body(); });
  return a;
}

void WindowActions::FillToolBar(QToolBar* bar, const MenuItems& items) const {
  for (const char* raw : items) {
    const QString item = Text(raw);
    if (item == u"-"_s)
      bar->addSeparator();
    else if (QAction* a = Action(item))
      bar->addAction(a);
    else
      qCWarning(lcActions, "tool-bar entry without an action: %ls", qUtf16Printable(item));
  }
}

void WindowActions::FillMenu(QMenu* menu, const MenuItems& items,
                             const std::function<QAction*(const QString& name)>& resolve) const {
  QList<QMenu*> open{menu};
  for (const char* raw : items) {
    QMenu* target = open.last();
    const QString item = Text(raw);
    if (item == u"-"_s) {
      target->addSeparator();
    } else if (item.startsWith(u'>')) {
      open.append(target->addMenu(item.mid(1)));
    } else if (item == u"<"_s) {
      if (open.size() > 1) open.removeLast();
    } else if (item.startsWith(u'=')) {
      QAction* own = target->addAction(item.mid(1));
      own->setObjectName(item.mid(1));
      own->setEnabled(false);
    } else if (QAction* a = resolve ? resolve(item) : Action(item)) {
      target->addAction(a);
    } else {
      qCWarning(lcActions, "menu entry without an action: %ls", qUtf16Printable(item));
    }
  }
}

void WindowActions::BuildRibbon(QTabWidget* ribbon, const QList<RibbonPage>& pages) const {
  for (const RibbonPage& p : pages) {
    auto* page = new QWidget(ribbon);
    page->setObjectName(Text(p.caption));
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(4);
    for (const RibbonBar& b : p.bars) {
      auto* bar = new QToolBar(Text(b.caption), page);
      bar->setObjectName(Text(p.caption) + u'/' + Text(b.caption));
      bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      for (const RibbonEntry& e : b.entries) {
        auto* button = new QToolButton(bar);
        button->setObjectName(Text(e.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QMenu* menu = nullptr;
        if (!e.menu.isEmpty()) {
          menu = new QMenu(button);
          FillMenu(menu, e.menu);
        }
        QAction* target = e.action ? Action(Text(e.action)) : nullptr;
        if (e.action && !target) qCWarning(lcActions, "ribbon entry without an action: %s", e.action);
        if (target) {
          QAction* proxy = ProxyAction(target, Text(e.caption), button, true);
          proxy->setObjectName(Text(e.caption));
          button->setDefaultAction(proxy);
        } else {
          button->setText(Text(e.caption));
        }
        bar->addWidget(button);
        if (!menu) continue;
        if (!target) {
          button->setMenu(menu);
          button->setPopupMode(QToolButton::InstantPopup);
          continue;
        }
        // A button with an action and a menu: the menu gets an arrow of its
        // own, so a button whose action is off still offers the menu.
        // A blank arrow hides what lies behind it: it shows a down arrow
        // and tells screen readers and the tool tip what it opens.
        auto* arrow = new QToolButton(bar);
        arrow->setObjectName(Text(e.caption) + u"/menu"_s);
        const QString named =
            Text(b.caption) == Text(e.caption) ? Text(e.caption) : Text(b.caption) + u": "_s + Text(e.caption);
        arrow->setAccessibleName(named + u" – weitere Befehle"_s);
        arrow->setToolTip(arrow->accessibleName());
        arrow->setMenu(menu);
        arrow->setPopupMode(QToolButton::InstantPopup);
        arrow->setToolButtonStyle(Qt::ToolButtonIconOnly);
        arrow->setArrowType(Qt::DownArrow);
        FollowEntries(arrow, menu);
        bar->addWidget(arrow);
      }
      lay->addWidget(bar);
    }
    lay->addStretch(1);
    ribbon->addTab(page, Text(p.caption));
  }
}

QToolBar* RibbonToolBar(const QTabWidget* ribbon, const QString& page, const QString& caption) {
  return ribbon->findChild<QToolBar*>(page + u'/' + caption);
}

QAction* RibbonEntryAction(const QTabWidget* ribbon, const QString& page, const QString& caption) {
  for (int i = 0; i < ribbon->count(); ++i) {
    if (ribbon->tabText(i) != page) continue;
    for (QToolButton* b : ribbon->widget(i)->findChildren<QToolButton*>()) {
      if (b->defaultAction() && b->defaultAction()->text() == caption) return b->defaultAction();
      if (b->menu())
        for (QAction* a : b->menu()->actions())
          if (a->text() == caption) return a;
    }
  }
  return nullptr;
}
