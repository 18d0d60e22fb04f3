/*
 * Checks the status-bar panel texts and hover hints built by GetStatusBarInfo and
 * StatusPanelHinweisHtml, and the colour-mode names from GetKursWahlenFarbModusText. Every fixture
 * test starts from default user and admin data in the global KibDat with Zenrol access switched
 * on. It then sets only the fields a case needs and reads one panel from the returned list. SetUp
 * saves the user, admin, school and offline values and TearDown writes them back, so later tests
 * see the global state unchanged.
 */
#include <gtest/gtest.h>

#include "core/planning/CourseFillState.h"
#include "core/planning/StatusBarTexts.h"
#include "core/state/KibDat.h"

namespace {

// Panels as GetStatusBarInfo returns them, index 0 = panel 2.
constexpr int kRechte = 3 - kErstesInfoPanel;
// Same shift as kRechte: with panel 2 at index 0, panel 4 lands at index 2 and panel 7 at index 5.
constexpr int kKibano = 4 - kErstesInfoPanel;
constexpr int kZugriff = 7 - kErstesInfoPanel;

class StatusBarTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUser = KibDat.BenutzerDaten;
    savedAdmin = KibDat.AdminDaten;
    // SchulDaten is saved here but not reset, so the planning-period test clears it itself before
    // use.
    savedSchule = KibDat.SchulDaten;
    savedOffline = KibDat.OhneZenrolZugriff;
    KibDat.BenutzerDaten = tBenutzerdaten{};
    KibDat.AdminDaten = tAdmindaten{};
    // With this false, Zenrol access counts as present, so the access panel shows the configured
    // kind unless a case goes offline.
    KibDat.OhneZenrolZugriff = false;
  }
  void TearDown() override {
    KibDat.BenutzerDaten = savedUser;
    KibDat.AdminDaten = savedAdmin;
    KibDat.SchulDaten = savedSchule;
    KibDat.OhneZenrolZugriff = savedOffline;
  }
  tBenutzerdaten savedUser;
  tAdmindaten savedAdmin;
  tZenroldaten savedSchule;
  bool savedOffline = false;
};

TEST_F(StatusBarTexts, RightsPanelForEachKindOfUser) {
  const struct {
    const char* login;
    bool internAdmin, zenrolAdmin, appRechte, appRechte2;
    const char* privileges;
    const char* text;
    QStringList lines;
  } cases[] = {
      {"KibAdmin", true, false, false, false, "", "Intern-Admin", {"Interner Benutzer", "Administrationsrechte!"}},
      {"Planer", false, false, true, false, "", "Intern", {"Interner Benutzer", "Kibano-Rechte"}},
      {"MUELLER",
       false,
       false,
       false,
       false,
       "",
       "Zenrol",
       {"Zenrol - Benutzer", "KEINE Kibano-Rechte", "KEINE Kibano-UVRechte"}},
      {"MEIER",
       false,
       false,
       true,
       true,
       "21;11",
       "Zenrol",
       {"Zenrol - Benutzer", "Kibano-Rechte", "Kibano-UVRechte",
        QString::fromUtf8("Benutzerrechte:\nSchülerdaten — sehen\nLeistungsdaten — sehen")}},
      {"SCHULZ", false, true, false, false, "11", "Zenrol-Admin", {"Zenrol - Benutzer", "Administrationsrechte!"}},
  };
  // Of the logins below, only "Planer" resembles this lower-case entry, and it is the only
  // non-admin case expected to read "Intern".
  KibDat.AdminDaten.IntBenutzer[1].BN = QStringLiteral("planer");
  for (const auto& c : cases) {
    tBenutzerdaten& b = KibDat.BenutzerDaten;
    b.B_LoginName = QString::fromUtf8(c.login);
    b.B_InternAdmin = c.internAdmin;
    b.B_ZenrolAdmin = c.zenrolAdmin;
    b.B_AppRechte = c.appRechte;
    b.B_AppRechte2 = c.appRechte2;
    b.B_UserPrivileges = QString::fromUtf8(c.privileges);
    // Both hint arguments are empty because only the rights panel's text and hint lines are
    // compared.
    const tStatusPanelInfo p = GetStatusBarInfo({}, {}).at(kRechte);
    EXPECT_EQ(p.Text, QString::fromUtf8(c.text)) << c.login;
    EXPECT_EQ(p.HinweisTitel, "Benutzerrechte");
    // For MEIER the two semicolon-separated privileges add one extra entry whose inner lines are
    // joined by newlines; an empty privilege string adds no such entry.
    EXPECT_EQ(p.HinweisZeilen, c.lines) << c.login;
  }
}

TEST_F(StatusBarTexts, AccessPanelByKindAndOffline) {
  const struct {
    int typ;
    const char* datei;
    bool offline;
    const char* text;
  } cases[] = {
      {ztUDL, "/srv/zenrol/zenrol.udl", false, "Zenrol: UDL: zenrol.udl"},
      {ztUDL, "", false, "Zenrol: UDL: --"},
      {ztMDB, "/srv/zenrol/schule.mdb", false, "Zenrol: MDB: schule.mdb"},
      {ztMDB, "", false, "Zenrol: MDB: --"},
      {ztZentral, "", false, "Zenrolzentral"},
      {7, "", false, "<Zenrol-Zugriff: unbestimmt>"},  // a damaged setting
      {ztUDL, "/srv/zenrol/zenrol.udl", true, "kein Zenrol-Zugriff"},
      {ztMDB, "/srv/zenrol/schule.mdb", true, "kein Zenrol-Zugriff"},
      {ztZentral, "", true, "kein Zenrol-Zugriff"},
  };
  for (const auto& c : cases) {
    // The cast lets the out-of-range value 7 reach the branch that falls back to "<Zenrol-Zugriff:
    // unbestimmt>".
    KibDat.AdminDaten.ZenrolZugriff.ZugriffTyp = static_cast<tZenrolZugriffTyp>(c.typ);
    KibDat.AdminDaten.ZenrolZugriff.DBDateiname = QString::fromUtf8(c.datei);
    // Offline mode wins over every kind and file name, as the last three cases show.
    KibDat.OhneZenrolZugriff = c.offline;
    // Only the file name without its directory is shown, and "--" stands in for an empty name.
    EXPECT_EQ(GetStatusBarInfo({}, {}).at(kZugriff).Text, QString::fromUtf8(c.text)) << c.typ << " " << c.datei;
  }
}

TEST_F(StatusBarTexts, PlanningPeriodIsHighlightedOnlyInPlanningMode) {
  // The fixture does not reset SchulDaten, so it is cleared here before the year and section are
  // set.
  KibDat.SchulDaten = tZenroldaten{};
  KibDat.SchulDaten.Schuljahr = 2021;
  KibDat.SchulDaten.Abschnitt = 1;
  QList<tStatusPanelInfo> panels = GetStatusBarInfo({}, {});
  // The list holds one entry per panel from kErstesInfoPanel to kLetztesInfoPanel inclusive.
  ASSERT_EQ(panels.size(), kLetztesInfoPanel - kErstesInfoPanel + 1);
  // Year 2021 with section 1 gives "2021/22-1": the year, the following year's last two digits,
  // then the section.
  EXPECT_EQ(panels[kKibano].Text, "2021/22-1");
  EXPECT_FALSE(panels[kKibano].Hervorgehoben);
  // Only the planning flag changes: the short text stays the same, while the hint gains the
  // "Planung" prefix.
  KibDat.SchulDaten.PlanungsModus = true;
  panels = GetStatusBarInfo({}, {});
  EXPECT_TRUE(panels[kKibano].Hervorgehoben);
  EXPECT_EQ(panels[kKibano].HinweisZeilen, (QStringList{QString::fromUtf8("gewählter Abschnitt in der Kibano:"),
                                                        "Planung Schuljahr: 2021/22, Abschnitt: 1"}));
}

// The title is set in bold and the lines are joined with "<br>". Inside a line, "<BR>", "<br>" and
// "\n" all become breaks, while every other "<", ">", "&" and quote is escaped.
TEST(StatusPanelHinweisHtml, EscapesDataAndBreaksLines) {
  tStatusPanelInfo p;
  p.HinweisTitel = QStringLiteral("Zenrol & Co");
  p.HinweisZeilen = {QStringLiteral("Zenrol UDL-Datei: /a/<b>x\"y</b>.udl"), QStringLiteral("Schule: A<BR>B<br>C\nD"),
                     QStringLiteral("<unbestimmt>")};
  EXPECT_EQ(StatusPanelHinweisHtml(p),
            "<b>Zenrol &amp; Co</b><br>Zenrol UDL-Datei: /a/&lt;b&gt;x&quot;y&lt;/b&gt;.udl<br>"
            "Schule: A<br>B<br>C<br>D<br>&lt;unbestimmt&gt;");
}

TEST_F(StatusBarTexts, AccessHintJoinsAccessAndSchoolLines) {
  // The access hint lists the first argument's line under the title, then each newline-separated
  // line of the second argument, escaped the same way.
  const tStatusPanelInfo p =
      GetStatusBarInfo("Zenrol UDL-Datei: /x.udl", "Schulnr.: 123456\nSchule: <Test>").at(kZugriff);
  EXPECT_EQ(StatusPanelHinweisHtml(p),
            "<b>Zenrol - Zugriff</b><br>Zenrol UDL-Datei: /x.udl<br>Schulnr.: 123456<br>Schule: &lt;Test&gt;");
}

// Modes 0 to 2 have names and any other value reads "unbestimmt". The overload without an argument
// reads KibDat.Parameter.
TEST(KursWahlenFarbModus, NamesOfTheModes) {
  const struct {
    int modus;
    const char* text;
  } cases[] = {{0, "Farbe der Kursbelegung"},
               {1, "Farbe des Kurses"},
               {2, "keine farbliche Darstellung"},
               {3, "unbestimmt"},
               {-1, "unbestimmt"}};
  for (const auto& c : cases) EXPECT_EQ(GetKursWahlenFarbModusText(c.modus), QString::fromUtf8(c.text)) << c.modus;
  // No fixture restores Parameter here, so the old mode is saved and written back by hand.
  const int saved = KibDat.Parameter.KursWahlenFarbModus;
  KibDat.Parameter.KursWahlenFarbModus = 2;
  EXPECT_EQ(GetKursWahlenFarbModusText(), "keine farbliche Darstellung");
  KibDat.Parameter.KursWahlenFarbModus = saved;
}

}  // namespace
