#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QToolBar>

#include <QSet>

#include "core/store/DataModule.h"
#include "workspace/MainWindow.h"

namespace {

// The grids of the window work on the data module; no file is opened.
class MainWindowFrame : public ::testing::Test {
 protected:
  void SetUp() override { DMKib = new TDMKib; }
  void TearDown() override {
    delete DMKib;
    DMKib = nullptr;
  }
};

// The loop never turns in these tests, so the start-up does not run.
TEST_F(MainWindowFrame, SevenPagesAndTheirToolBars) {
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

namespace {

// Two actions of one window with the same key: Qt runs neither. Every key of
// the window (the ribbon's and those of the grids and actions behind it)
// belongs to exactly one action.
TEST_F(MainWindowFrame, EveryKeyHasOneReceiver) {
  TfKib w;
  QMap<QString, QStringList> besitzer;
  for (QAction* a : w.findChildren<QAction*>())
    for (const QKeySequence& k : a->shortcuts())
      besitzer[k.toString(QKeySequence::PortableText)].append(a->objectName().isEmpty() ? a->text() : a->objectName());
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
  for (const auto& f : faelle)
    EXPECT_EQ(besitzer.value(QKeySequence(f.taste).toString(QKeySequence::PortableText)), QStringList({f.aktion}))
        << f.taste;
}

}  // namespace
