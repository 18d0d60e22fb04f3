// The builder of a window's actions, ribbon and menus: keys to the first row
// that gives them with every collision reported, one menu syntax, tool bars
// on pages, buttons that run their actions, and a menu arrow that stays
// usable while its button's action is off.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "ui/WindowActions.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString Keys(const QAction* a) {
  QStringList keys;
  for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
  return keys.join(u", "_s);
}

TEST(WindowActions, AKeyOfTwoRowsGoesToTheFirstAndEveryCollisionIsReported) {
  const struct {
    const char* what;
    std::vector<ActionRow> rows;
    QList<KeyCollision> collisions;
    QStringList keys;  // of the rows, in order
  } cases[] = {
      {"distinct keys", {{"A", "a", "Ctrl+A"}, {"B", "b", "F2|Del"}}, {}, {u"Ctrl+A"_s, u"F2, Del"_s}},
      {"one key twice",
       {{"A", "a", "Ctrl+Alt+W"}, {"B", "b", "Ctrl+Alt+W"}},
       {{u"Ctrl+Alt+W"_s, u"A"_s, u"B"_s}},
       {u"Ctrl+Alt+W"_s, u""_s}},
      {"an alternative taken, the other kept",
       {{"A", "a", "F12"}, {"B", "b", "F11|F12"}},
       {{u"F12"_s, u"A"_s, u"B"_s}},
       {u"F12"_s, u"F11"_s}},
      {"the same key however written",
       {{"A", "a", "ctrl+shift+k"}, {"B", "b", " Shift+Ctrl+K "}},
       {{u"Ctrl+Shift+K"_s, u"A"_s, u"B"_s}},
       {u"Ctrl+Shift+K"_s, u""_s}},
      {"three rows, one owner",
       {{"A", "a", "F9"}, {"B", "b", "F9"}, {"C", "c", "F9|F8"}},
       {{u"F9"_s, u"A"_s, u"B"_s}, {u"F9"_s, u"A"_s, u"C"_s}},
       {u"F9"_s, u""_s, u"F8"_s}},
      {"a row without keys", {{"A", "a", ""}, {"B", "b", ""}}, {}, {u""_s, u""_s}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindKeyCollisions(c.rows), c.collisions) << c.what;
    QWidget window;
    const WindowActions actions(&window, c.rows);
    EXPECT_EQ(actions.KeyCollisions(), c.collisions) << c.what;
    QStringList keys;
    for (const ActionRow& r : c.rows) keys << Keys(actions.Action(QString::fromUtf8(r.name)));
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

TEST(WindowActions, RowsBecomeWindowActionsWithCaptionAndStartState) {
  QWidget window;
  const ActionRow rows[] = {{"Action_An", "Anlegen", "Ctrl+N", true}, {"Action_Aus", "Löschen", ""}};
  const WindowActions actions(&window, rows);
  QAction* an = actions.Action(u"Action_An"_s);
  QAction* aus = actions.Action(u"Action_Aus"_s);
  ASSERT_TRUE(an && aus);
  EXPECT_EQ(an->text(), "Anlegen");
  EXPECT_EQ(aus->text(), "Löschen");
  EXPECT_TRUE(an->isEnabled());
  EXPECT_FALSE(aus->isEnabled());
  EXPECT_EQ(an->shortcutContext(), Qt::WindowShortcut);
  EXPECT_EQ(window.actions(), QList<QAction*>({an, aus}));
  EXPECT_EQ(actions.Action(u"Action_Keine"_s), nullptr);
}

// A menu written out: actions by name (plain entries by text), "-" for a
// separator, a submenu as ">Text[ … ]".
QString Describe(const QMenu* menu) {
  QStringList items;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator())
      items << u"-"_s;
    else if (a->menu())
      items << u">"_s + a->text() + u"[ "_s + Describe(a->menu()) + u" ]"_s;
    else
      items << (a->objectName().isEmpty() ? a->text() : a->objectName());
  }
  return items.join(u" "_s);
}

const ActionRow kRows[] = {{"Action_A", "A", "", true}, {"Action_B", "B", "", true}, {"Action_C", "C", "", true}};

TEST(WindowActions, OneMenuSyntaxForSeparatorsSubmenusAndPlainEntries) {
  QWidget window;
  const WindowActions actions(&window, kRows);
  const struct {
    MenuItems items;
    const char* menu;
  } cases[] = {
      {{"Action_A", "-", "Action_B"}, "Action_A - Action_B"},
      {{"Action_A", ">Mehr", "Action_B", "-", "Action_C", "<", "-", "Action_C"},
       "Action_A >Mehr[ Action_B - Action_C ] - Action_C"},
      {{">Eins", "Action_A", "<", ">Zwei", "Action_B", "<"}, ">Eins[ Action_A ] >Zwei[ Action_B ]"},
      {{">Eins", ">Zwei", "Action_A", "<", "Action_B", "<", "Action_C"},
       ">Eins[ >Zwei[ Action_A ] Action_B ] Action_C"},
      {{"=Farbe des Kurses", "Action_A"}, "Farbe des Kurses Action_A"},
      {{"Action_A", "Action_Unbekannt", "Action_B"}, "Action_A Action_B"},
  };
  for (const auto& c : cases) {
    QMenu menu;
    actions.FillMenu(&menu, c.items);
    EXPECT_EQ(Describe(&menu), QString::fromUtf8(c.menu));
  }
  // A plain entry is the window's to bring to life; the table's actions are
  // the window's own, not copies.
  QMenu menu;
  actions.FillMenu(&menu, {"=Farbe des Kurses", "Action_A"});
  EXPECT_FALSE(menu.actions()[0]->isEnabled());
  EXPECT_EQ(menu.actions()[1], actions.Action(u"Action_A"_s));
  // A window may put an action of its own for a name.
  QAction eigen(u"Eigen"_s);
  QMenu ersetzt;
  actions.FillMenu(&ersetzt, {"Action_A", "Action_B"},
                   [&](const QString& name) { return name == u"Action_B"_s ? &eigen : actions.Action(name); });
  EXPECT_EQ(ersetzt.actions(), QList<QAction*>({actions.Action(u"Action_A"_s), &eigen}));
}

// Every button of a tool bar: "caption=action" for a button that runs an
// action, "caption(menu)" for one that only opens its menu, and "▾(menu)"
// for the arrow next to a button with a menu.
QString Describe(const QToolBar* bar) {
  QStringList buttons;
  for (QAction* a : bar->actions()) {
    auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    if (!b) continue;
    QString text = b->defaultAction() ? b->text() + u"="_s + b->defaultAction()->property("kibAktion").toString()
                                      : (b->text().isEmpty() ? u"▾"_s : b->text());
    if (b->menu()) text += u"("_s + Describe(b->menu()) + u")"_s;
    buttons << text;
  }
  return buttons.join(u" "_s);
}

TEST(WindowActions, PagesOfToolBarsWithButtonsMenusAndArrows) {
  QMainWindow window;
  const WindowActions actions(&window, kRows);
  auto* ribbon = new QTabWidget(&window);
  const QList<RibbonPage> pages = {
      {"Datei",
       {{"Export", {{"Export", nullptr, {"Action_A", "-", "Action_B"}}}},
        {"Sonst.", {{"Aktualisieren", "Action_A", {}}, {"Schließen", "Action_C", {}}}}}},
      {"Bearbeiten", {{"Neu", {{"Neu", "Action_B", {"Action_B", ">Mehr", "Action_C", "<"}}}}, {"Leer", {}}}},
  };
  actions.BuildRibbon(ribbon, pages);
  ASSERT_EQ(ribbon->count(), 2);
  EXPECT_EQ(ribbon->tabText(0), "Datei");
  EXPECT_EQ(ribbon->tabText(1), "Bearbeiten");
  const struct {
    const char* page;
    const char* bar;
    const char* buttons;
  } cases[] = {
      {"Datei", "Export", "Export(Action_A - Action_B)"},
      {"Datei", "Sonst.", "Aktualisieren=Action_A Schließen=Action_C"},
      {"Bearbeiten", "Neu", "Neu=Action_B ▾(Action_B >Mehr[ Action_C ])"},
      {"Bearbeiten", "Leer", ""},
  };
  for (const auto& c : cases) {
    QToolBar* bar = RibbonToolBar(ribbon, QString::fromUtf8(c.page), QString::fromUtf8(c.bar));
    ASSERT_NE(bar, nullptr) << c.page << "/" << c.bar;
    EXPECT_EQ(bar->objectName(), QString::fromUtf8(c.page) + u"/"_s + QString::fromUtf8(c.bar));
    EXPECT_EQ(bar->parentWidget(), ribbon->widget(c.page == std::string_view("Datei") ? 0 : 1));
    EXPECT_EQ(Describe(bar), QString::fromUtf8(c.buttons)) << c.page << "/" << c.bar;
  }
  EXPECT_EQ(RibbonToolBar(ribbon, u"Datei"_s, u"Neu"_s), nullptr);

  // A button's caption is its own and runs the table's action, whose caption
  // is the tool tip; entries are found by caption on their page.
  QAction* schliessen = RibbonEntryAction(ribbon, u"Datei"_s, u"Schließen"_s);
  ASSERT_NE(schliessen, nullptr);
  EXPECT_EQ(schliessen->toolTip(), "C");
  int c = 0;
  QObject::connect(actions.Action(u"Action_C"_s), &QAction::triggered, [&c] { ++c; });
  schliessen->trigger();
  EXPECT_EQ(c, 1);
  EXPECT_EQ(RibbonEntryAction(ribbon, u"Datei"_s, u"B"_s), actions.Action(u"Action_B"_s));
  EXPECT_EQ(RibbonEntryAction(ribbon, u"Bearbeiten"_s, u"Schließen"_s), nullptr);
}

// The button follows its action (enabled, shown); the arrow of its menu is
// enabled while any shown entry of the menu is, whatever the button's action.
TEST(WindowActions, TheMenuArrowStaysUsableWhileItsButtonsActionIsOff) {
  QMainWindow window;
  const WindowActions actions(&window, kRows);
  auto* ribbon = new QTabWidget(&window);
  actions.BuildRibbon(ribbon, {{"Seite", {{"Leiste", {{"Knopf", "Action_A", {"Action_B", "-", "Action_C"}}}}}}});
  QToolBar* bar = RibbonToolBar(ribbon, u"Seite"_s, u"Leiste"_s);
  ASSERT_NE(bar, nullptr);
  auto* knopf = bar->findChild<QToolButton*>(u"Knopf"_s);
  auto* pfeil = bar->findChild<QToolButton*>(u"Knopf/menu"_s);
  ASSERT_TRUE(knopf && pfeil);
  EXPECT_EQ(knopf->menu(), nullptr);
  EXPECT_EQ(pfeil->popupMode(), QToolButton::InstantPopup);
  QAction* a = actions.Action(u"Action_A"_s);
  QAction* b = actions.Action(u"Action_B"_s);
  QAction* c = actions.Action(u"Action_C"_s);
  const struct {
    bool a, b, bShown, c;
    bool knopf, pfeil;
  } cases[] = {
      {true, true, true, true, true, true},      {false, true, true, false, false, true},
      {false, false, true, true, false, true},   {true, false, true, false, true, false},
      {false, true, false, false, false, false}, {false, false, true, false, false, false},
  };
  for (const auto& f : cases) {
    a->setEnabled(f.a);
    b->setVisible(f.bShown);
    b->setEnabled(f.b);
    c->setEnabled(f.c);
    EXPECT_EQ(knopf->isEnabled(), f.knopf) << f.a << f.b << f.bShown << f.c;
    EXPECT_EQ(pfeil->isEnabled(), f.pfeil) << f.a << f.b << f.bShown << f.c;
  }
  a->setVisible(false);
  EXPECT_FALSE(knopf->defaultAction()->isVisible());
  a->setVisible(true);
  EXPECT_TRUE(knopf->defaultAction()->isVisible());
}

// A row's hint is its action's tool tip and status tip; a plain tool bar
// takes the table's actions by name, with separators.
TEST(WindowActions, HintsAndPlainToolBars) {
  QMainWindow window;
  const ActionRow rows[] = {{"Action_A", "A", "", true, "Filter anwenden"}, {"Action_B", "B", "", true}};
  const WindowActions actions(&window, rows);
  EXPECT_EQ(actions.Action(u"Action_A"_s)->toolTip(), "Filter anwenden");
  EXPECT_EQ(actions.Action(u"Action_A"_s)->statusTip(), "Filter anwenden");
  EXPECT_EQ(actions.Action(u"Action_B"_s)->statusTip(), "");
  QToolBar bar;
  actions.FillToolBar(&bar, {"Action_B", "-", "Action_Unbekannt", "Action_A"});
  ASSERT_EQ(bar.actions().size(), 3);
  EXPECT_EQ(bar.actions()[0], actions.Action(u"Action_B"_s));
  EXPECT_TRUE(bar.actions()[1]->isSeparator());
  EXPECT_EQ(bar.actions()[2], actions.Action(u"Action_A"_s));
  int runs = 0;
  EXPECT_EQ(actions.Bind(u"Action_B"_s, &window, [&runs] { ++runs; }), actions.Action(u"Action_B"_s));
  EXPECT_EQ(actions.Bind(u"Action_Unbekannt"_s, &window, [&runs] { ++runs; }), nullptr);
  bar.actions()[0]->trigger();
  EXPECT_EQ(runs, 1);
}

// The built window, keys set by hand included: a key that reaches two
// actions or shortcuts of one window is found; keys of another window
// inside it (a dialog) and actions without keys are not.
TEST(WindowActions, AKeyGivenTwiceAnywhereInTheWindowIsFound) {
  const ActionRow rows[] = {{"Action_A", "A", "Ctrl+S", true}, {"Action_B", "B", "F5|F6", true}};
  {
    // Within one table the first row keeps the key; the window still
    // reports it.
    QWidget window;
    const ActionRow twice[] = {{"Action_A", "A", "Ctrl+S"}, {"Action_B", "B", "Ctrl+S"}};
    const WindowActions actions(&window, twice);
    EXPECT_EQ(WindowKeyCollisions(&window), QList<KeyCollision>({{u"Ctrl+S"_s, u"Action_A"_s, u"Action_B"_s}}));
  }
  const struct {
    const char* what;
    std::function<void(QWidget&)> add;
    QList<KeyCollision> collisions;
  } cases[] = {
      {"the table alone", [](QWidget&) {}, {}},
      {"an action of a child widget",
       [](QWidget& w) {
         auto* child = new QWidget(&w);
         auto* a = new QAction(u"Speichern"_s, child);
         a->setShortcut(QKeySequence(u"Ctrl+S"_s));
         child->addAction(a);
       },
       {{u"Ctrl+S"_s, u"Action_A"_s, u"Speichern"_s}}},
      {"a shortcut",
       [](QWidget& w) {
         auto* s = new QShortcut(QKeySequence(u"F6"_s), &w);
         s->setObjectName(u"Neu laden"_s);
       },
       {{u"F6"_s, u"Action_B"_s, u"Neu laden"_s}}},
      {"an entry of a menu",
       [](QWidget& w) {
         auto* menu = new QMenu(&w);
         menu->addAction(u"Lesen"_s)->setShortcut(QKeySequence(u"F5"_s));
       },
       {{u"F5"_s, u"Action_B"_s, u"Lesen"_s}}},
      {"a shortcut of one widget beside another's",
       [](QWidget& w) {
         for (int i = 0; i < 2; ++i) {
           auto* s = new QShortcut(QKeySequence(u"Del"_s), new QWidget(&w));
           s->setContext(Qt::WidgetShortcut);
         }
       },
       {}},
      {"a shortcut of one widget under a window key",
       [](QWidget& w) {
         auto* s = new QShortcut(QKeySequence(u"F5"_s), new QWidget(&w));
         s->setObjectName(u"Liste"_s);
         s->setContext(Qt::WidgetShortcut);
       },
       {{u"F5"_s, u"Action_B"_s, u"Liste"_s}}},
      {"a second table on the window giving a key again",
       [](QWidget& w) {
         static const ActionRow more[] = {{"Action_C", "C", "F6"}};
         WindowActions(&w, more);
       },
       {{u"F6"_s, u"Action_B"_s, u"Action_C"_s}}},
      {"a dialog of its own, an action without keys",
       [](QWidget& w) {
         auto* dialog = new QDialog(&w);
         auto* a = new QAction(u"Sichern"_s, dialog);
         a->setShortcut(QKeySequence(u"Ctrl+S"_s));
         dialog->addAction(a);
         w.addAction(new QAction(u"Ohne"_s, &w));
       },
       {}},
  };
  for (const auto& c : cases) {
    QWidget window;
    const WindowActions actions(&window, rows);
    c.add(window);
    EXPECT_EQ(WindowKeyCollisions(&window), c.collisions) << c.what;
  }
}

// The colours a widget shows.
QSet<QRgb> Colours(QWidget* w) {
  const QImage image = w->grab().toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return colours;
}

// The arrow that opens the menu of a button with an action shows a mark and
// names what it opens; a blank button beside it would show one colour.
TEST(WindowActions, TheMenuArrowShowsAMarkAndHasAName) {
  QMainWindow window;
  const WindowActions actions(&window, kRows);
  auto* ribbon = new QTabWidget(&window);
  window.setCentralWidget(ribbon);
  actions.BuildRibbon(ribbon, {{"Datei", {{"Export", {{"Standard", "Action_A", {"Action_B", "Action_C"}}}}}}});
  QToolBar* bar = RibbonToolBar(ribbon, u"Datei"_s, u"Export"_s);
  ASSERT_NE(bar, nullptr);
  auto* pfeil = bar->findChild<QToolButton*>(u"Standard/menu"_s);
  ASSERT_NE(pfeil, nullptr);
  auto* leer = new QToolButton(bar);
  leer->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->addWidget(leer);
  window.show();
  EXPECT_EQ(pfeil->accessibleName(), "Export: Standard – weitere Befehle");
  EXPECT_EQ(pfeil->toolTip(), pfeil->accessibleName());
  EXPECT_EQ(pfeil->arrowType(), Qt::DownArrow);
  EXPECT_EQ(Colours(leer).size(), 1);
  EXPECT_GT(Colours(pfeil).size(), 1);
}

}  // namespace
