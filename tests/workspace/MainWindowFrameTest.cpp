#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QToolBar>

#include "workspace/MainWindow.h"

namespace {

// The loop never turns in these tests, so the start-up does not run.
TEST(MainWindowFrame, SevenPagesAndTheirToolBars) {
  TfKib w;
  QStringList seiten;
  for (int i = 0; i < w.Ribbon()->count(); ++i) seiten.append(w.Ribbon()->tabText(i));
  EXPECT_EQ(seiten,
            QStringList({"Datei", "Einrichtung", "Zenrol", "Bearbeiten", "Gruppenprozesse", "Zusätze", "Hilfe"}));
  for (const auto& [seite, leiste] : {std::pair{"Datei", "Admin."}, std::pair{"Einrichtung", "Datenbank"},
                                      std::pair{"Zenrol", "Benutzer"}, std::pair{"Gruppenprozesse", "Fixieren"},
                                      std::pair{"Zusätze", "Sichtbare Spalten"}, std::pair{"Hilfe", "Informationen"}})
    EXPECT_NE(w.RibbonToolBar(QString::fromUtf8(seite), QString::fromUtf8(leiste)), nullptr) << seite << leiste;
  // Button captions of their own run the action of the table.
  ASSERT_NE(w.RibbonEintrag("Zenrol", "Stammdaten"), nullptr);
  EXPECT_EQ(w.RibbonEintrag("Zenrol", "Stammdaten")->toolTip(), "Stammdatenabgleich: Zenrol");
  EXPECT_NE(w.RibbonEintrag("Gruppenprozesse", "Alle Noten löschen"), nullptr);
}

TEST(MainWindowFrame, AKeyOfTwoActionsBelongsToTheFirst) {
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
    EXPECT_EQ(a->shortcuts(), f.tasten) << f.aktion;
  }
  // Nothing runs before the start-up has finished.
  int aktiv = 0;
  for (QAction* a : w.findChildren<QAction*>())
    if (a->objectName().startsWith("Action_") && a->isEnabled()) ++aktiv;
  EXPECT_EQ(aktiv, 0);
  EXPECT_EQ(w.Aktion("Action_KursStatistikAnzeigen")->text(), "Statistik");
}

}  // namespace
