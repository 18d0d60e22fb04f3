/*
 * Tests the school-year and section texts, validity checks, user and school-form queries, and
 * year-group successor logic, all of which read the global KibDat. The fixture saves school,
 * Zenrol and user data and the year groups, then clears both school-year records. It gives Zenrol
 * four section names and loads five year groups linked by successor IDs. TearDown restores all
 * four. The dialog tests queue answers in kibtest::DialogScript and afterwards read the dialogs it
 * recorded.
 */
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"

namespace {

class PeriodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedSchule = KibDat.SchulDaten;
    savedZenrol = KibDat.ZenrolDaten;
    savedUser = KibDat.BenutzerDaten;
    savedJahrgaenge = KibDat.dicJahrgaenge;
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.ZenrolDaten = tZenroldaten{};
    // Only the Zenrol long text uses these names, indexed by section minus one: section 3 gives
    // "3. Quartal" and section 2 gives "2. Halbjahr".
    KibDat.ZenrolDaten.AbschnittsBez = {QStringLiteral("1. Halbjahr"), QStringLiteral("2. Halbjahr"),
                                        QStringLiteral("3. Quartal"), QStringLiteral("4. Quartal")};
    KibDat.dicJahrgaenge.clear();
    // 05 -> 06 -> 07 -> EF; Q1 is the last year group.
    const struct {
      int id;
      const char* asd;
      const char* stufe;
      int folge;
    } jg[] = {{1, "05", "SI", 2}, {2, "06", "SI", 3}, {3, "07", "SI", 7}, {7, "EF", "SII", 8}, {8, "Q1", "SII", -1}};
    for (const auto& j : jg) {
      tJahrgang r;
      r.ID = j.id;
      r.ASDJahrgang = QString::fromLatin1(j.asd);
      r.SekStufe = QString::fromLatin1(j.stufe);
      r.Folgejahrgang_ID = j.folge;
      r.Sichtbar = true;
      KibDat.dicJahrgaenge.insert(r.ID, r);
    }
  }
  void TearDown() override {
    KibDat.SchulDaten = savedSchule;
    KibDat.ZenrolDaten = savedZenrol;
    KibDat.BenutzerDaten = savedUser;
    KibDat.dicJahrgaenge = savedJahrgaenge;
  }

  // Sets only the year and the section, so the planning flag and the other fields keep what they
  // had.
  static void Setze(tZenroldaten& d, int jahr, int abschnitt) {
    d.Schuljahr = jahr;
    d.Abschnitt = abschnitt;
  }

  tZenroldaten savedSchule;
  tZenroldaten savedZenrol;
  tBenutzerdaten savedUser;
  QMap<int, tJahrgang> savedJahrgaenge;
};

}  // namespace

// 'K' reads SchulDaten and 'S' reads ZenrolDaten. Any other character, including lower-case 'k',
// gives an empty text.
TEST_F(PeriodTest, PeriodTexts) {
  struct Case {
    int jahr;
    int abschnitt;
    bool planung;
    const char* kurz;
    const char* lang;
  } cases[] = {
      {2019, 2, false, "2019/20-2", "Schuljahr: 2019/20, Abschnitt: 2"},
      {2019, 2, true, "2019/20-2", "Planung Schuljahr: 2019/20, Abschnitt: 1"},
      {2005, 1, false, "2005/6-1", "Schuljahr: 2005/6, Abschnitt: 1"},
      {2019, 5, false, "<unbestimmt>", "<unbestimmt>"},
      {0, 1, true, "<unbestimmt>", "<unbestimmt>"},
      {2019, 0, false, "<unbestimmt>", "<unbestimmt>"},
  };
  for (const Case& c : cases) {
    Setze(KibDat.SchulDaten, c.jahr, c.abschnitt);
    KibDat.SchulDaten.PlanungsModus = c.planung;
    // An invalid year or section makes both texts "<unbestimmt>", whatever the planning flag.
    EXPECT_EQ(GetLernabschnittKurzText(u'K'), QString::fromLatin1(c.kurz)) << c.jahr << "/" << c.abschnitt;
    EXPECT_EQ(GetLernabschnittText(u'K'), QString::fromLatin1(c.lang)) << c.jahr << "/" << c.abschnitt;
  }
  Setze(KibDat.ZenrolDaten, 2020, 3);
  EXPECT_EQ(GetLernabschnittKurzText(u'S'), QStringLiteral("2020/21-3"));
  EXPECT_EQ(GetLernabschnittText(u'S'), QStringLiteral("Schuljahr: 2020/21, Abschnitt: 3. Quartal"));
  EXPECT_EQ(GetLernabschnittKurzText(u'X'), QString());
  EXPECT_EQ(GetLernabschnittText(u'k'), QString());
}

// The cases bound a valid period to years 2000 through 2100 and sections 1 through 4.
TEST_F(PeriodTest, ValidityAndFollowingYear) {
  struct Case {
    int jahr;
    int abschnitt;
    bool gueltig;
  } cases[] = {{2100, 4, true},  {2000, 1, true},  {2101, 1, false},
               {1999, 2, false}, {2020, 0, false}, {2020, 5, false}};
  for (const Case& c : cases) {
    tZenroldaten d;
    Setze(d, c.jahr, c.abschnitt);
    EXPECT_EQ(IsLernabschnittGueltig(d), c.gueltig) << c.jahr << "/" << c.abschnitt;
  }
  Setze(KibDat.ZenrolDaten, 2020, 3);
  // The following year is the Zenrol year plus one when the period is valid, and -1 otherwise.
  EXPECT_EQ(GetZenrolFolgeSchuljahr(), 2021);
  Setze(KibDat.ZenrolDaten, 2020, 5);
  EXPECT_EQ(GetZenrolFolgeSchuljahr(), -1);
  Setze(KibDat.ZenrolDaten, 0, 1);
  EXPECT_EQ(GetZenrolFolgeSchuljahr(), -1);
}

TEST_F(PeriodTest, DifferentPeriodsAskTheUser) {
  Setze(KibDat.SchulDaten, 2020, 1);
  Setze(KibDat.ZenrolDaten, 2020, 1);
  {
    // An empty script means no dialog may appear when the periods match.
    kibtest::DialogScript none;
    EXPECT_TRUE(IsLernabschnittGleich());
    EXPECT_TRUE(CheckLernabschnittGleich(QStringLiteral("Weiter?")));
  }
  Setze(KibDat.ZenrolDaten, 2020, 2);
  EXPECT_FALSE(IsLernabschnittGleich());
  // Yes makes the check true, while No and Cancel both make it false; each call uses up one queued
  // answer.
  kibtest::DialogScript script({mrYes, mrNo, mrCancel});
  EXPECT_TRUE(CheckLernabschnittGleich(QStringLiteral("Bitte Export bestätigen!")));
  EXPECT_FALSE(CheckLernabschnittGleich(QStringLiteral("x")));
  EXPECT_FALSE(CheckLernabschnittGleich(QStringLiteral("x")));
  ASSERT_EQ(script.shown().size(), 3);
  const kib::TaskDialogSpec& d = script.shown()[0];
  EXPECT_EQ(d.title, QStringLiteral("Kibano"));
  EXPECT_EQ(d.instruction, QStringLiteral("Unterschiedliche Lernabschnitte:"));
  // The content shows the Kibano long text, then the Zenrol long text with its section name, then
  // the caller's message, each separated by a blank line.
  EXPECT_EQ(d.content, QString::fromUtf8("Kibano-Verwaltung: Schuljahr: 2020/21, Abschnitt: 1\n\n"
                                         "Zenrol: Schuljahr: 2020/21, Abschnitt: 2. Halbjahr\n\n"
                                         "Bitte Export bestätigen!"));
  EXPECT_EQ(d.buttons.size(), 3);
}

TEST_F(PeriodTest, UserSchoolFormAndLevel) {
  KibDat.BenutzerDaten.B_Name = QStringLiteral("Anna Meier");
  KibDat.BenutzerDaten.B_LoginName = QStringLiteral("meier");
  EXPECT_EQ(GetBenutzerName(), QStringLiteral("Anna Meier"));
  EXPECT_EQ(GetLoginName(), QStringLiteral("meier"));
  // The user counts as signed in once the name and login name are set.
  EXPECT_TRUE(IsAngemeldet());

  // Only the exact upper-case codes GE, GM and SK qualify, so "ge" and an empty code do not.
  for (const char* form : {"GE", "GM", "SK"}) {
    KibDat.ZenrolDaten.SchulformKrz = QString::fromLatin1(form);
    EXPECT_TRUE(IsSchulformMitDifferenzierung()) << form;
  }
  for (const char* form : {"GY", "ge", ""}) {
    KibDat.ZenrolDaten.SchulformKrz = QString::fromLatin1(form);
    EXPECT_FALSE(IsSchulformMitDifferenzierung()) << form;
  }

  // "q1" passes despite its case, while "Q2" fails; no loaded year group has the code "Q2".
  EXPECT_TRUE(IsJahrgangSII(QStringLiteral("q1")));
  EXPECT_FALSE(IsJahrgangSII(QStringLiteral("07")));
  EXPECT_FALSE(IsJahrgangSII(QStringLiteral("Q2")));
}

TEST_F(PeriodTest, FollowingYearGroups) {
  EXPECT_EQ(GetFolgeJahrgangID(1), 2);
  EXPECT_EQ(GetFolgeJahrgangID(3), 7);  // not ID + 1
  EXPECT_EQ(GetFolgeJahrgangID(8), -1);
  EXPECT_EQ(GetFolgeJahrgangID(-1), -1);
  EXPECT_EQ(GetFolgeJahrgangID(42), -1);
  KibDat.dicJahrgaenge[8].Folgejahrgang_ID = 99;  // successor not loaded
  EXPECT_EQ(GetFolgeJahrgangID(8), -1);

  tKursDaten k;
  k.Jahrgang_ID = 2;
  k.ASDJahrgang = QStringLiteral("06");
  k.Jahrgaenge = QStringLiteral("05;06;07;Q1");
  // ID and ASD code move to the successor, and each listed group is replaced by its successor. So
  // "05;06;07;Q1" becomes "06;07;EF" because Q1's successor is dropped.
  KursJahrgaengeHochschreiben(k);
  EXPECT_EQ(k.Jahrgang_ID, 3);
  EXPECT_EQ(k.ASDJahrgang, QStringLiteral("07"));
  EXPECT_EQ(k.Jahrgaenge, QStringLiteral("06;07;EF"));  // Q1 has no successor

  // The last year group keeps no year group.
  tKursDaten last;
  last.Jahrgang_ID = 8;
  last.ASDJahrgang = QStringLiteral("Q1");
  last.Jahrgaenge = QStringLiteral("Q1");
  KursJahrgaengeHochschreiben(last);
  // With no successor, the course loses its year group: the ID becomes -1 and both texts become
  // empty.
  EXPECT_EQ(last.Jahrgang_ID, -1);
  EXPECT_EQ(last.ASDJahrgang, QString());
  EXPECT_EQ(last.Jahrgaenge, QString());

  tKursDaten ohne;
  ohne.Jahrgang_ID = -1;
  KursJahrgaengeHochschreiben(ohne);
  // A course without a year group is left as it is.
  EXPECT_EQ(ohne.Jahrgang_ID, -1);
  EXPECT_EQ(ohne.Jahrgaenge, QString());
}
