/*
 * Builds the main window over an unopened data module, with fixed user, admin, school and Zenrol
 * data and a fixed clock, then reads its status bar panels by index. The panels show date, time,
 * user name, role, school period, Zenrol period and the Zenrol source. Texts with markup and '&'
 * check that names are shown as plain text and escaped in tooltips. After planning mode is left
 * and access goes offline, SetStatusBarInfo refreshes the panels. SetUp saves the globals it
 * changes, and TearDown restores them and clears the clock override.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include "core/base/NumberDateUtils.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "ui/StatusBarPanels.h"
#include "workspace/MainWindow.h"
#include "workspace/StatusBarInfo.h"

namespace {

class StatusBarInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUser = KibDat.BenutzerDaten;
    savedAdmin = KibDat.AdminDaten;
    savedSchule = KibDat.SchulDaten;
    savedZenrol = KibDat.ZenrolDaten;
    savedOffline = KibDat.OhneZenrolZugriff;
    KibDat.BenutzerDaten = tBenutzerdaten{};
    KibDat.BenutzerDaten.B_LoginName = QStringLiteral("KibAdmin");
    // Markup in the user name checks that panel 2 shows it as plain text.
    KibDat.BenutzerDaten.B_Name = QStringLiteral("Verwaltung <b>Admin</b>");
    KibDat.BenutzerDaten.B_InternAdmin = true;
    KibDat.AdminDaten = tAdmindaten{};
    KibDat.AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
    // An '&' in the file name checks that the tooltip escapes it.
    KibDat.AdminDaten.ZenrolZugriff.DBDateiname = QStringLiteral("/srv/zenrol/a&b.mdb");
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.SchulDaten.Schuljahr = 2021;
    KibDat.SchulDaten.Abschnitt = 1;
    // Planning mode makes panel 4 yellow and bold.
    KibDat.SchulDaten.PlanungsModus = true;
    KibDat.ZenrolDaten = tZenroldaten{};
    KibDat.ZenrolDaten.Schuljahr = 2020;
    KibDat.ZenrolDaten.Abschnitt = 2;
    KibDat.ZenrolDaten.AbschnittsBez = {"1. Halbjahr", "2. Halbjahr", "", ""};
    KibDat.ZenrolDaten.SchulNr = 123456;
    // The school name with '<', '>' and '&' must reach the tooltip escaped.
    KibDat.ZenrolDaten.Schulbezeichnung1 = QStringLiteral("Schule <am> See & Co");
    KibDat.OhneZenrolZugriff = false;
  }
  void TearDown() override {
    KibDat.BenutzerDaten = savedUser;
    KibDat.AdminDaten = savedAdmin;
    KibDat.SchulDaten = savedSchule;
    KibDat.ZenrolDaten = savedZenrol;
    KibDat.OhneZenrolZugriff = savedOffline;
    // An invalid QDateTime clears the clock override.
    SetNowForTests(QDateTime());
  }
  tBenutzerdaten savedUser;
  tAdmindaten savedAdmin;
  tZenroldaten savedSchule;
  tZenroldaten savedZenrol;
  bool savedOffline = false;
};

TEST_F(StatusBarInfo, MainWindowShowsWhoWorksWithWhichData) {
  SetNowForTests(QDateTime(QDate(2021, 9, 15), QTime(8, 5)));
  // The window's grids work on the data module; no file is opened.
  TDMKib dm;
  DMKib = &dm;
  // Resets DMKib on every exit, including a failed ASSERT, so it never points at the local dm
  // after the test.
  struct Zurueck {
    ~Zurueck() { DMKib = nullptr; }
  } zurueck;
  TfKib w;  // the loop never turns here, so the start-up does not run
  QStatusBar* bar = w.statusBar();
  auto text = [bar](int panel) { return StatusBarPanel(bar, panel)->text(); };
  // The date is compared with GetDateStr under the same fixed clock, so the test does not depend
  // on the date format.
  EXPECT_EQ(text(0), GetDateStr());
  EXPECT_EQ(text(1), "08:05");
  EXPECT_EQ(text(2), "Verwaltung <b>Admin</b>");
  EXPECT_EQ(StatusBarPanel(bar, 2)->textFormat(), Qt::PlainText);
  EXPECT_EQ(text(3), "Intern-Admin");
  EXPECT_EQ(StatusBarPanel(bar, 3)->toolTip(),
            "<qt><b>Benutzerrechte</b><br>Interner Benutzer<br>Administrationsrechte!</qt>");
  // Year 2021 with period 1 reads "2021/22-1".
  EXPECT_EQ(text(4), "2021/22-1");
  EXPECT_TRUE(StatusBarPanel(bar, 4)->styleSheet().contains("background-color: #ffff00"));
  EXPECT_TRUE(StatusBarPanel(bar, 4)->styleSheet().contains("bold"));
  EXPECT_EQ(text(5), "2020/21-2");
  EXPECT_TRUE(StatusBarPanel(bar, 5)->styleSheet().isEmpty());
  EXPECT_EQ(text(7), "Zenrol: MDB: a&b.mdb");
  const QString hint = StatusBarPanel(bar, 7)->toolTip();
  EXPECT_TRUE(hint.contains("a&amp;b.mdb")) << hint.toStdString();
  EXPECT_TRUE(hint.contains("Schule &lt;am&gt; See &amp; Co")) << hint.toStdString();
  EXPECT_FALSE(hint.contains("<am>"));
  ASSERT_NE(StatusBarProgress(bar), nullptr);

  // Leaving planning mode and going offline show at the next refresh.
  KibDat.SchulDaten.PlanungsModus = false;
  KibDat.OhneZenrolZugriff = true;
  // The panels change only when they are refreshed; changing the flags alone does not update them.
  SetStatusBarInfo(bar);
  EXPECT_TRUE(StatusBarPanel(bar, 4)->styleSheet().isEmpty());
  EXPECT_EQ(text(7), "kein Zenrol-Zugriff");
}

}  // namespace
