/*
 * Checks the main window's frame without running its start-up: the ribbon's pages, toolbars and
 * menu arrows, and each action's caption, keys and page. It also checks that no key has two owners
 * and that the shipped help pages match the ribbon's keys and link only to pages that exist. Each
 * test builds a TfKib on its own stack against the data module that the fixture creates first and
 * deletes last. The event loop never turns, so the start-up never runs and every "Action_" action
 * stays disabled. SeiteVon finds the page that offers an action, and HilfeSeite and DeutscheTaste
 * read and format the help pages for the last two tests.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/store/DataModule.h"
#include "tests/support/TestEnv.h"
#include "ui/WindowActions.h"
#include "workspace/MainWindow.h"

namespace {

// The grids of the window work on the data module; no file is opened.
class MainWindowFrame : public ::testing::Test {
 protected:
  // The window built in each test body is destroyed before TearDown runs, so the global data
  // module outlives every grid that works on it.
  void SetUp() override { DMKib = new TDMKib; }
  void TearDown() override {
    delete DMKib;
    // Resetting the global leaves no dangling pointer for the next test's window.
    DMKib = nullptr;
  }
};

// The loop never turns in these tests, so the start-up does not run.
TEST_F(MainWindowFrame, SevenPagesAndTheirToolBars) {
  // Constructed but never shown while a loop runs, so this window has only its frame: ribbon,
  // actions and keys.
  TfKib w;
  QStringList seiten;
  // Captions are collected in tab order, and comparing QStringLists also compares order, so a page
  // moved to another position fails too.
  for (int i = 0; i < w.Ribbon()->count(); ++i) seiten.append(w.Ribbon()->tabText(i));
  EXPECT_EQ(seiten,
            QStringList({"Datei", "Einrichtung", "Zenrol", "Bearbeiten", "Gruppenprozesse", "Zusätze", "Hilfe"}));
  // Each pair is a page and a toolbar it must hold; "Bearbeiten" has no pair, so only six of the
  // seven pages are checked for a toolbar. QString::fromUtf8 is needed because captions such as
  // "Zusätze" are non-ASCII bytes in a const char*.
  for (const auto& [seite, leiste] : {std::pair{"Datei", "Admin."}, std::pair{"Einrichtung", "Datenbank"},
                                      std::pair{"Zenrol", "Benutzer"}, std::pair{"Gruppenprozesse", "Fixieren"},
                                      std::pair{"Zusätze", "Sichtbare Spalten"}, std::pair{"Hilfe", "Informationen"}})
    EXPECT_NE(w.RibbonToolBar(QString::fromUtf8(seite), QString::fromUtf8(leiste)), nullptr) << seite << leiste;
  // Button captions of their own run the action of the table.
  ASSERT_NE(w.RibbonEintrag("Zenrol", "Stammdaten"), nullptr);
  // The button shows the short caption "Stammdaten", while its tooltip carries the text of the
  // table's action Action_StammdatenAbgleichZenrol.
  EXPECT_EQ(w.RibbonEintrag("Zenrol", "Stammdaten")->toolTip(), "Stammdatenabgleich: Zenrol");
  EXPECT_NE(w.RibbonEintrag("Gruppenprozesse", "Alle Noten löschen"), nullptr);
}

// The table gives no key twice: the builder reports none.
TEST_F(MainWindowFrame, TheTableGivesNoKeyTwice) {
  TfKib w;
  // An empty list compares equal only if the builder found no key given to two actions.
  EXPECT_EQ(w.Actions().KeyCollisions(), QList<KeyCollision>());
}

// The arrows next to "Standard" (the exports) and "Kursprofil" show a mark
// and say what they open.
TEST_F(MainWindowFrame, TheMenuArrowsAreMarkedAndNamed) {
  TfKib w;
  const struct {
    const char* arrow;
    const char* name;
  } faelle[] = {{"Standard/menu", "Export: Standard – weitere Befehle"},
                {"Kursprofil/menu", "Profil: Kursprofil – weitere Befehle"}};
  for (const auto& f : faelle) {
    // Looked up by object name among all descendants of the ribbon; nullptr, caught by the next
    // assertion, if no such button exists.
    auto* pfeil = w.Ribbon()->findChild<QToolButton*>(QString::fromUtf8(f.arrow));
    ASSERT_NE(pfeil, nullptr) << f.arrow;
    EXPECT_EQ(pfeil->accessibleName(), QString::fromUtf8(f.name));
    // A down arrow is the visible mark that the button opens a menu.
    EXPECT_EQ(pfeil->arrowType(), Qt::DownArrow) << f.arrow;
  }
}

// Each row gives the keys an action must end up with; an empty list means the action is left
// without a key.
TEST_F(MainWindowFrame, AKeyOfTwoActionsBelongsToTheFirst) {
  TfKib w;
  const struct {
    const char* aktion;
    QList<QKeySequence> tasten;
  } faelle[] = {
      {"Action_KursUebersichtWuenscheZuweisen", {QKeySequence("Ctrl+Alt+W")}},
      {"Action_KursWahlAlleWuenscheLoeschen", {}},
      {"Action_KursWahlAlleLoeschen", {QKeySequence("Ctrl+Alt+L")}},
      {"Action_LernabschnittFestlegen", {}},
      {"Action_FilterLoeschen", {QKeySequence("Alt+F11"), QKeySequence("Alt+F12")}},
      {"Action_BenutzerAnmelden", {QKeySequence("Alt+B")}},
      {"Action_KursprofilFestlegen", {QKeySequence("Ctrl+Alt+P")}},
      {"Action_ParameterIO", {QKeySequence("Ctrl+E")}},
      {"Action_ZenrolZugriff", {QKeySequence("Alt+Z")}},
  };
  for (const auto& f : faelle) {
    QAction* a = w.Aktion(f.aktion);
    ASSERT_NE(a, nullptr) << f.aktion;
    // shortcuts() compares in order, so Action_FilterLoeschen must have Alt+F11 before Alt+F12.
    EXPECT_EQ(a->shortcuts(), f.tasten) << f.aktion;
  }
  // Nothing runs before the start-up has finished.
  int aktiv = 0;
  // Only "Action_" actions are counted, so actions the grids create for themselves do not affect
  // the zero.
  for (QAction* a : w.findChildren<QAction*>())
    if (a->objectName().startsWith("Action_") && a->isEnabled()) ++aktiv;
  EXPECT_EQ(aktiv, 0);
  // The statistics action's caption is the short "Statistik".
  EXPECT_EQ(w.Aktion("Action_KursStatistikAnzeigen")->text(), "Statistik");
}

}  // namespace

namespace {

// Two actions of one window with the same key: Qt runs neither. Every key of
// the window (the ribbon's and those of the grids and actions behind it)
// belongs to exactly one action.
TEST_F(MainWindowFrame, EveryKeyHasOneReceiver) {
  TfKib w;
  // Keys are stored in PortableText form, e.g. "Ctrl+Alt+W", so equal sequences from different
  // actions land under one map entry.
  QMap<QString, QStringList> besitzer;
  for (QAction* a : w.findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts())
      besitzer[k.toString(QKeySequence::PortableText)].append(a->objectName().isEmpty() ? a->text() : a->objectName());
  // Any entry with two or more owners is a key that Qt would run for neither action.
  for (auto it = besitzer.cbegin(); it != besitzer.cend(); ++it)
    EXPECT_EQ(it->size(), 1) << it.key().toStdString() << ": " << it->join(", ").toStdString();
  const struct {
    const char* taste;
    const char* aktion;
  } faelle[] = {{"F9", "Action_SchuelerLupe"},
                {"F11", "Action_KursUebersichtFiltern"},
                {"F12", "Action_KursWahlenFiltern"},
                {"Alt+F11", "Action_FilterLoeschen"},
                {"Ctrl+K", "Action_KursBearbeiten"},
                {"Ctrl+F", "Action_KursWahlenSuchen"},
                {"Ctrl+Alt+F", "Action_KursUebersichtSuchen"},
                {"Alt+K", "Action_KlassenWuenscheEingeben"},
                {"Ctrl+Shift+K", "Action_SchuelerKurseEingeben"},
                {"Ctrl+1", "Action_KursWahlW1Zuweisen"},
                {"Ctrl+Alt+Return", "Action_KursWahlAlleFixieren"},
                {"Ctrl+Alt+W", "Action_KursUebersichtWuenscheZuweisen"}};
  // The table's key is normalised the same way as the map's keys; value() gives an empty list for
  // a key nobody owns, which also fails the one-element comparison.
  for (const auto& f : faelle)
    EXPECT_EQ(besitzer.value(QKeySequence(f.taste).toString(QKeySequence::PortableText)), QStringList({f.aktion}))
        << f.taste;
}

}  // namespace

namespace {

// The first ribbon page whose buttons or menus reach the action ("" when
// only its key or the pop-up menu does).
QString SeiteVon(const TfKib& w, QAction* a) {
  // Pages are searched in tab order, so when two pages reach an action the first one is reported.
  for (int i = 0; i < w.Ribbon()->count(); ++i)
    for (QToolButton* b : w.Ribbon()->widget(i)->findChildren<QToolButton*>()) {
      // A button's default action is matched by its "kibAktion" property, not by pointer, so the
      // button may carry a QAction of its own that stands for the table's action.
      if (b->defaultAction() && b->defaultAction()->property("kibAktion").toString() == a->objectName())
        return w.Ribbon()->tabText(i);
      // A menu entry counts only if it is the very same QAction.
      if (b->menu() && b->menu()->actions().contains(a)) return w.Ribbon()->tabText(i);
    }
  // Table rows with an empty page, such as Action_KursUebersichtSuchen, expect this empty result.
  return QString();
}

// Every action of the window: caption, its keys (a key of two actions only
// on the first) and the page that offers it.
TEST_F(MainWindowFrame, EveryActionWithCaptionKeyAndPage) {
  // Each row gives the exact caption, the keys joined by ", " in the action's order, and the page
  // from SeiteVon.
  TfKib w;
  const struct {
    const char* name;
    const char* caption;
    const char* tasten;
    const char* seite;
  } aktionen[] = {
      {"Action_AlleDatenloeschen", "Alle Daten löschen", "", "Datei"},
      {"Action_BenutzerAnmelden", "Benutzer anmelden", "Alt+B", "Zenrol"},
      {"Action_DB_Alter", "Anpassen", "", "Datei"},
      {"Action_DB_Crypt", "Verschlüsseln", "", "Datei"},
      {"Action_DB_Decrypt", "Entschlüsseln", "", "Datei"},
      {"Action_DB_Sweep", "Optimieren", "", "Datei"},
      {"Action_DB_Show", "Zeigen", "", "Datei"},
      {"Action_ExcelExport", "MS-Excel Export", "Ctrl+Alt+X", "Datei"},
      {"Action_FilterLoeschen", "Filter löschen", "Alt+F11, Alt+F12", "Bearbeiten"},
      {"Action_Formulardruck", "Formulardruck", "Ctrl+P", "Datei"},
      {"Action_HTMLExport", "HTML-Export", "", "Datei"},
      {"Action_KlassenWuenscheEingeben", "Kurswünsche einer Klasse eingeben", "Alt+K", "Gruppenprozesse"},
      {"Action_KibVerwaltungBeenden", "Kibano beenden", "", "Datei"},
      {"Action_KursBearbeiten", "Kurs", "Ctrl+K", "Bearbeiten"},
      {"Action_KursOptimierung", "Optimierung", "Ctrl+O", "Gruppenprozesse"},
      {"Action_KursprofilFestlegen", "Kursprofil", "Ctrl+Alt+P", "Einrichtung"},
      {"Action_KursprofilWaehlen", "Kursprofil wählen", "", "Einrichtung"},
      {"Action_KursStatistikAnzeigen", "Statistik", "Ctrl+S", "Zusätze"},
      {"Action_KursUebersichtFiltern", "Kursübersicht", "F11", "Bearbeiten"},
      {"Action_KursWahlAlleFixieren", "Alle Kurswahlen fixieren", "Ctrl+Alt+Return", "Gruppenprozesse"},
      {"Action_KursUebersichtSpaltenWaehlen", "Kursübersicht", "", "Zusätze"},
      {"Action_KursUebersichtSuchen", "Suchen", "Ctrl+Alt+F", ""},
      {"Action_KursUebersichtWuenscheZuweisen", "Kursübersicht: Kurswünsche zuweisen", "Ctrl+Alt+W", "Gruppenprozesse"},
      {"Action_KursVerwaltung", "Kurse verwalten", "Ctrl+Alt+K", "Einrichtung"},
      {"Action_KursWahlAlleLoeschen", "Alle Datensätze löschen", "Ctrl+Alt+L", "Gruppenprozesse"},
      {"Action_KursWahlAlleWuenscheLoeschen", "Alle Wünsche löschen", "", "Gruppenprozesse"},
      {"Action_KursWahlAlleZW2W1", "Alle Zuweisungen als Erstwünsche speichern", "", "Gruppenprozesse"},
      {"Action_KursWahlBearbeiten", "Bearbeiten", "Ctrl+B", ""},
      {"Action_KursWahlEintragVerdoppeln", "Eintrag verdoppeln", "Ctrl+D", "Bearbeiten"},
      {"Action_KursWahlenFarbigDarstellen", "Farbwahl", "", "Zusätze"},
      {"Action_KursWahlenFiltern", "Kurswahlen", "F12", "Bearbeiten"},
      {"Action_KurswahlenImport", "Import", "", "Datei"},
      {"Action_KursWahlenloeschen", "Kurswahlen löschen", "", "Datei"},
      {"Action_KursWahlenSpaltenWaehlen", "Kurswahlen", "", "Zusätze"},
      {"Action_KursWahlenSuchen", "Suchen", "Ctrl+F", "Zusätze"},
      {"Action_KursWahlFixieren", "Kurswahl fixieren", "Alt+Return", "Bearbeiten"},
      {"Action_KursWahlLoeschen", "Löschen", "Ctrl+L", "Bearbeiten"},
      {"Action_KursWahlNeuaufnahme", "Neuaufnahme", "Ctrl+N", "Bearbeiten"},
      {"Action_KursWahlW1AlleZuweisen", "Alle Erstwünsche zuweisen", "Ctrl+Alt+1", "Gruppenprozesse"},
      {"Action_KursWahlW1Zuweisen", "1. Wunsch zuweisen", "Ctrl+1", "Bearbeiten"},
      {"Action_KursWahlW2AlleZuweisen", "Alle Zweitwünsche zuweisen", "Ctrl+Alt+2", "Gruppenprozesse"},
      {"Action_KursWahlW2Zuweisen", "2. Wunsch zuweisen", "Ctrl+2", "Bearbeiten"},
      {"Action_KursWahlW3AlleZuweisen", "Alle Drittwünsche zuweisen", "Ctrl+Alt+3", "Gruppenprozesse"},
      {"Action_KursWahlW3Zuweisen", "3. Wunsch zuweisen", "Ctrl+3", "Bearbeiten"},
      {"Action_KursWahlWuenscheLoeschen", "Wünsche löschen", "Ctrl+W", "Bearbeiten"},
      {"Action_KursWahlZuweisungLoeschen", "Zuweisung löschen", "Ctrl+Z", "Bearbeiten"},
      {"Action_KWFilterDialogAufrufen", "Filter", "Alt+F", "Bearbeiten"},
      {"Action_LernabschnittFestlegen", "Schuljahr / Lernabschnitt festlegen", "", "Einrichtung"},
      {"Action_AccessImport", "Access-Import", "", "Datei"},
      {"Action_ModulInfo", "Informationen", "Alt+F1", "Hilfe"},
      {"Action_ModulUpdateCheck", "Update ?", "", "Hilfe"},
      {"Action_NotenAlleLoeschen", "Alle Noten löschen", "Ctrl+Alt+N", "Gruppenprozesse"},
      {"Action_Bedienungsanleitung", "Dokumentation", "F1", "Hilfe"},
      {"Action_ParameterIO", "Einstellungen", "Ctrl+E", "Zusätze"},
      {"Action_ProtokollAnzeigen", "Protokoll anzeigen", "", "Datei"},
      {"Action_Schnelldruck", "Drucken", "Alt+P", "Datei"},
      {"Action_ProtokollLoeschen", "Protokoll löschen", "", "Datei"},
      {"Action_ZenrolAbgleich", "Zenrol", "Alt+A", "Zenrol"},
      {"Action_ZenrolSchnittstelleExport", "Schnittstelle Zenrol", "", "Datei"},
      {"Action_ZenrolZugriff", "Zenrol-Zugriff", "Alt+Z", "Einrichtung"},
      {"Action_SchuelerKurseEingeben", "Kurse zuweisen", "Ctrl+Shift+K", "Gruppenprozesse"},
      {"Action_SchuelerLupe", "Schülerlupe", "F9", "Zusätze"},
      {"Action_SchuelerWaehlen", "Schüler auswählen", "", ""},
      {"Action_SerienbriefKlassenlisteExport", "Serienbriefdatei: Klassenliste", "", "Datei"},
      {"Action_SerienbriefKursListeExport", "Serienbriefdatei: Kursliste", "", "Datei"},
      {"Action_SicherungEinlesen", "Sicherung einlesen", "", "Datei"},
      {"Action_SicherungErstellen", "Sicherung erstellen", "", "Datei"},
      {"Action_StammdatenAbgleichIntern", "Intern", "Alt+I", "Zenrol"},
      {"Action_StammdatenAbgleichZenrol", "Stammdatenabgleich: Zenrol", "Alt+D", "Zenrol"},
      {"Action_StandardExport", "Standard - Export", "Ctrl+X", "Datei"},
      {"Action_UnterrichtsVerteilung", "Unterrichtsverteilung", "Ctrl+U", "Zusätze"},
      {"Action_ZeigeAlleKurse", "Kurse", "", "Einrichtung"},
      {"Action_ZeigeAlleKursWahlen", "Wahlen", "", "Einrichtung"},
      {"Action_ZeigeAlleSchueler", "Schüler", "", "Einrichtung"},
      {"Action_ZeigeAlleZenrolKurse", "Zenrol-Kurse", "", "Zenrol"},
      {"Action_ZuweisungAlleLoeschen", "Alle Zuweisungen löschen", "Ctrl+Alt+Z", "Gruppenprozesse"},
  };
  // A set, so a name listed twice in the table counts once and the total then falls below 76.
  QSet<QString> namen;
  for (const auto& f : aktionen) {
    QAction* a = w.Aktion(f.name);
    ASSERT_NE(a, nullptr) << f.name;
    namen.insert(f.name);
    EXPECT_EQ(a->text(), QString::fromUtf8(f.caption)) << f.name;
    // listToString separates keys with "; "; replacing that with ", " makes e.g. "Alt+F11;
    // Alt+F12" match the row "Alt+F11, Alt+F12".
    EXPECT_EQ(QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText).replace("; ", ", "),
              QString::fromUtf8(f.tasten))
        << f.name;
    EXPECT_EQ(SeiteVon(w, a), QString::fromUtf8(f.seite)) << f.name;
    // No tooltip names a key the action never gets.
    EXPECT_FALSE(a->toolTip().contains("Ctrl+") || a->toolTip().contains("Strg+")) << f.name;
  }
  // Only actions parented directly to the window are counted, which leaves out actions owned by
  // grids or menus.
  int alle = 0;
  for (QAction* a : w.findChildren<QAction*>())
    if (a->objectName().startsWith("Action_") && a->parent() == &w) ++alle;
  EXPECT_EQ(namen.size(), 76);
  // Both counts equal 76 only if the table lists every such action and no action twice.
  EXPECT_EQ(alle, 76);
}

QString HilfeSeite(const QString& name) {
  // Reads from the source tree, not from an installed copy; a page that cannot be opened gives an
  // empty string, which callers treat as missing.
  QFile f(kibtest::SourceDir() + "/resources/Hilfe/" + name);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A key as the help page writes it for German keyboards.
QString DeutscheTaste(const QKeySequence& taste) {
  // For example, Ctrl+Shift+K becomes "Strg+Umschalt+K" and Ctrl+Alt+Return becomes
  // "Strg+Alt+Eingabe".
  return taste.toString(QKeySequence::PortableText)
      .replace("Ctrl", "Strg")
      .replace("Shift", "Umschalt")
      .replace("Return", "Eingabe");
}

// The help page's key table is the ribbon's keys, each with its command:
// none missing, none the ribbon does not give (a key of two actions only
// under the one that takes it).
TEST_F(MainWindowFrame, TheHelpPageListsExactlyTheKeysOfTheRibbon) {
  TfKib w;
  QStringList band;
  // Each entry reads like "Strg+K = Kurs"; an action with two keys gives two entries.
  for (QAction* a : w.findChildren<QAction*>())
    if (a->objectName().startsWith("Action_") && a->parent() == &w)
      for (const QKeySequence& k : a->shortcuts()) band << DeutscheTaste(k) + " = " + a->text();
  const QString seite = HilfeSeite("index.html");
  // The key table is found by its id; if it is missing, the assertion stops the test before mid()
  // runs with a position of -1.
  const qsizetype anfang = seite.indexOf(R"(<table id="Menueband-Tasten">)");
  ASSERT_GE(anfang, 0);
  const QString tabelle = seite.mid(anfang, seite.indexOf("</table>", anfang) - anfang);
  // Captures the first two cells of each row, which must hold plain text with no nested tags.
  static const QRegularExpression zeile("<tr><td>([^<]*)</td><td>([^<]*)</td>");
  QStringList hilfe;
  for (auto it = zeile.globalMatch(tabelle); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    hilfe << m.captured(1) + " = " + m.captured(2);
  }
  // Sorting both lists makes the row order of the help page irrelevant, while a duplicate or
  // missing row still fails.
  band.sort();
  hilfe.sort();
  EXPECT_EQ(hilfe, band);
}

// Every link of the help pages leads to a shipped page and, with "#", to an
// anchor there.
TEST_F(MainWindowFrame, TheHelpPagesLinkOnlyToShippedPages) {
  // Group 1 is the target page before any "#", group 2 the anchor; href="#x" gives an empty page
  // and anchor "x".
  static const QRegularExpression link(R"(href="([^"#]*)(?:#([^"]*))?")");
  for (const char* name : {"index.html", "Vorbemerkungen.html"}) {
    const QString seite = HilfeSeite(name);
    ASSERT_FALSE(seite.isEmpty()) << name;
    for (auto it = link.globalMatch(seite); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      // An empty page part points to an anchor on the same page, so that page itself is searched.
      const QString ziel = m.captured(1).isEmpty() ? seite : HilfeSeite(m.captured(1));
      EXPECT_FALSE(ziel.isEmpty()) << name << " -> " << m.captured(1).toStdString();
      if (!m.captured(2).isEmpty()) {
        // The anchor must appear exactly as id="name" in the target page's text.
        EXPECT_TRUE(ziel.contains(R"(id=")" + m.captured(2) + '"')) << name << " -> " << m.captured(0).toStdString();
      }
    }
  }
}

}  // namespace
