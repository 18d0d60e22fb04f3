// Teacher look-ups, the teacher pick list, lesson records and search, and
// the teachers' accounts of the teaching assignment.
#include <gtest/gtest.h>

#include "core/state/ProgramGlobals.h"
#include "tests/teaching/LessonFixture.h"

using namespace lessontest;

namespace {

class LessonHelpers : public LessonPlan {};

QStringList Spalten(const QString& zeile) { return zeile.split(SpaltenTrenner); }

}  // namespace

TEST_F(LessonHelpers, QualificationsHoldExactlyTheAskedNumberOfFields) {
  const struct {
    int id;
    int max;
    bool mitLehramt;
    const char* text;
  } cases[] = {
      {1, 4, false, "D,M,,,"},           // two and two empty fields
      {2, 4, false, "BI,D,E,F,"},        // six, cut to four
      {2, 99, false, "BI,D,E,F,M,MU,"},  // all
      {4, 4, false, ",,,,"},             // none
      {1, 99, true, "D(SI),M(SI),"},     // with the teaching post
      {99, 2, false, ",,"},              // unknown teacher
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetLehrerLehrbefByID(c.id, ",", c.max, c.mitLehramt), c.text) << c.id << "/" << c.max;
  EXPECT_EQ(SearchLehrerLehrbef(2), 2);  // after MEI's two entries
  EXPECT_EQ(SearchLehrerLehrbef(4), -1);
}

TEST_F(LessonHelpers, TeacherLookUps) {
  EXPECT_TRUE(IsLehrerKrz("mei"));
  EXPECT_FALSE(IsLehrerKrz("XYZ"));
  EXPECT_EQ(GetLehrerIDByKrz("Sch"), 2);
  EXPECT_EQ(GetLehrerIDByKrz("XYZ"), -1);
  EXPECT_EQ(GetLehrerKrzByID(3), "EKL");
  EXPECT_EQ(GetLehrerKrzByID(42), "");
  EXPECT_EQ(GetLehrerInfoByKrz("MEI"), "Meier, Anna: D,M");
  EXPECT_EQ(GetLehrerInfoByKrz("XYZ"), "");
}

TEST_F(LessonHelpers, TeacherPickListHasFourQualificationColumnsAndFiltersByWholeCodes) {
  const QStringList alle = GetLehrerAuswahlliste("");
  ASSERT_EQ(alle.size(), 4);
  EXPECT_EQ(Spalten(alle[1]), QStringList({"MEI", "Meier", "Anna", "D", "M", "", "", "D,M"}));
  EXPECT_EQ(GetLehrerAuswahlliste("ALLE"), alle);
  const struct {
    const char* filter;
    const char* codes;
  } cases[] = {
      {"E", "SCH"},      // not EKL with EK and ER
      {"D", "MEI,SCH"},  // qualification or subject
      {"ER", "EKL"},
      {"XYZ", ""},
  };
  for (const auto& c : cases) {
    QStringList codes;
    for (const QString& z : GetLehrerAuswahlliste(c.filter)) codes << Spalten(z).value(0);
    EXPECT_EQ(codes.join(','), c.codes) << c.filter;
  }
}

TEST_F(LessonHelpers, NewLessonRecordsAndText) {
  tUnterricht ud;
  ud.Klasse = "alt";
  ud.Wochenstunden = 9;
  InitUnterrichtKlasse("5a", 14, ud);
  EXPECT_EQ(ud.Art, u'K');
  EXPECT_EQ(ud.Kursart + ud.KursartAllg, "PUKPUK");
  EXPECT_TRUE(ud.AufZeugnis);
  EXPECT_EQ(ud.ID, -1);
  EXPECT_EQ(ud.Kurs_ID, -1);
  EXPECT_EQ(ud.Wochenstunden, -1);
  EXPECT_EQ(ud.WochenstdZusatzkraft, -1);
  EXPECT_EQ(ud.AnzahlSchueler, -1);
  ud.Fachlehrer = "MEI";
  EXPECT_EQ(GetUnterrichtText(ud), "Klasse: 5a, Fach: Deutsch, LK: MEI");
}

TEST_F(LessonHelpers, FindTakesTheFirstMatchInListOrder) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  tUnterricht zweiter = KibDat.lstUV[0];
  zweiter.ID = 50;
  KibDat.lstUV.append(zweiter);  // position 9
  const struct {
    const char* name;
    QChar art;
    int fach;
    const char* klasse;
    const char* lehrer;
    const char* zusatz;
    int kurs;
    int mode;
    int index;
  } cases[] = {
      {"class lesson, all fields", 'K', 14, "5a", "MEI", "SCH", -1, 1, 0},
      {"another additional teacher", 'K', 14, "5a", "MEI", "", -1, 1, -1},
      {"teacher case differs", 'K', 14, "5a", "mei", "SCH", -1, 1, -1},
      {"mode 2 ignores teachers", 'K', 14, "5a", "XYZ", "", -1, 2, 0},
      {"course by its ID", 'D', -1, "", "", "", 3, 1, 5},
      {"mode 2 for a course lesson", 'D', 12, "7c", "", "", -1, 2, 7},
      {"nothing", 'K', 15, "5a", "MEI", "", -1, 2, -1},
  };
  for (const auto& c : cases) {
    tUnterricht ud;
    InitUnterricht(ud);
    ud.Art = c.art;
    ud.Fach_ID = c.fach;
    ud.Klasse = c.klasse;
    ud.Kursart = "PUK";
    ud.Fachlehrer = c.lehrer;
    ud.Zusatzkraft = c.zusatz;
    ud.Kurs_ID = c.kurs;
    int index = 99;
    EXPECT_EQ(FindUnterrichtInLstUV(ud, index, c.mode), c.index >= 0) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
}

TEST_F(LessonHelpers, AccountsBookPositiveHoursCourseHoursOnceAndPositionZero) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  // Positions: 0 5a D MEI 4 + SCH 2, 1 5a E SCH 3, 2 6b M MEI (no hours),
  // 3 Bio-1 mei 2, 4 M-E, 5-7 F-1 SCH 3 + MEI 2 in 5a/6b/7c, 8 Bio-2 SCH 2.
  const tLehrerUV mei = KibDat.dicLehrerUV.value("MEI");
  EXPECT_EQ(mei.UV.IDs, "~0;~2;~3;~5;~6;~7;");
  EXPECT_DOUBLE_EQ(mei.UV.Ist, 4 + 2 + 2);
  EXPECT_DOUBLE_EQ(mei.UV.Soll, 25.5);
  const tLehrerUV sch = KibDat.dicLehrerUV.value("SCH");
  EXPECT_EQ(sch.UV.IDs, "~0;~1;~5;~6;~7;~8;");
  EXPECT_DOUBLE_EQ(sch.UV.Ist, 2 + 3 + 3 + 2);
  EXPECT_EQ(KibDat.dicLehrerUV.value("OHN").UV.IDs, "");
  EXPECT_EQ(LehrerUVPositionen(sch.UV.IDs), QList<int>({0, 1, 5, 6, 7, 8}));

  // Taking the course's class lessons out: its hours leave with the last.
  BucheUnterrichtLehrerUV(5, false);
  BucheUnterrichtLehrerUV(6, false);
  EXPECT_DOUBLE_EQ(KibDat.dicLehrerUV.value("SCH").UV.Ist, 10);
  BucheUnterrichtLehrerUV(7, false);
  EXPECT_DOUBLE_EQ(KibDat.dicLehrerUV.value("SCH").UV.Ist, 7);
  EXPECT_EQ(KibDat.dicLehrerUV.value("SCH").UV.IDs, "~0;~1;~8;");
  BucheUnterrichtLehrerUV(6, true);
  EXPECT_DOUBLE_EQ(KibDat.dicLehrerUV.value("SCH").UV.Ist, 10);
}

TEST_F(LessonHelpers, TeacherAndAdditionalTeacherOfOneLessonIsBookedTwice) {
  tUnterricht ud;
  InitUnterrichtKlasse("5a", 14, ud);
  ud.Fachlehrer = "MEI";
  ud.Zusatzkraft = "mei";
  ud.Wochenstunden = 3;
  ud.WochenstdZusatzkraft = 1;
  KibDat.lstUV = {ud};
  DicLehrerUVBilden();
  EXPECT_EQ(KibDat.dicLehrerUV.value("MEI").UV.IDs, "~0;~0;");
  EXPECT_DOUBLE_EQ(KibDat.dicLehrerUV.value("MEI").UV.Ist, 4);
}

// The rebuild books the whole list in one pass; it must give every account
// what booking the lessons one by one gives, a course lesson whose teacher
// is also its additional teacher and codes in other letter case included.
TEST_F(LessonHelpers, RebuildBooksAsTheLessonsOneByOne) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  tUnterricht zweimal = KibDat.lstUV.at(5);  // a course lesson
  zweimal.Kurs_ID = 4711;
  zweimal.Fachlehrer = "sch";
  zweimal.Zusatzkraft = "SCH";
  zweimal.WochenstdZusatzkraft = 1;
  tUnterricht fremd = KibDat.lstUV.at(1);
  fremd.Fachlehrer = "XYZ";
  fremd.Zusatzkraft = "Mei";
  KibDat.lstUV << zweimal << fremd << KibDat.lstUV.at(3);
  DicLehrerUVBilden();
  const QMap<QString, tLehrerUV> neu = KibDat.dicLehrerUV;

  for (auto it = KibDat.dicLehrerUV.begin(); it != KibDat.dicLehrerUV.end(); ++it) it->UV = {it->UV.Soll, 0.0, {}};
  for (int i = 0; i < KibDat.lstUV.size(); ++i) BucheUnterrichtLehrerUV(i, true);
  ASSERT_EQ(neu.keys(), KibDat.dicLehrerUV.keys());
  for (auto it = neu.cbegin(); it != neu.cend(); ++it) {
    EXPECT_EQ(it->UV.IDs, KibDat.dicLehrerUV.value(it.key()).UV.IDs) << it.key().toStdString();
    EXPECT_DOUBLE_EQ(it->UV.Ist, KibDat.dicLehrerUV.value(it.key()).UV.Ist) << it.key().toStdString();
  }
  EXPECT_EQ(neu.value("SCH").UV.IDs, "~0;~1;~5;~6;~7;~8;~9;~9;");
}

// The rebuild renews the accounts it finds and writes each account's
// positions in one go: whatever the accounts held before and however long
// the list, every account must end as fresh accounts booked lesson by
// lesson end (the later teacher of a code given twice, no account of a code
// no teacher has).
TEST_F(LessonHelpers, RebuildOverOldAccountsEndsAsFreshAccountsBookedOneByOne) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  const QList<tUnterricht> plan = KibDat.lstUV;
  const QMap<int, tLehrer> lehrer = KibDat.dicLehrer;
  const auto konten = [] {
    QStringList out;
    for (auto it = KibDat.dicLehrerUV.cbegin(); it != KibDat.dicLehrerUV.cend(); ++it)
      out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(it.key())
                 .arg(it->LD.ID)
                 .arg(it->LD.Nachname)
                 .arg(it->UV.Soll)
                 .arg(it->UV.Ist)
                 .arg(it->UV.IDs);
    return out;
  };
  const struct {
    const char* fall;
    int lessons;                          // the plan repeated to this length (0: as it is)
    void (*change)(QMap<int, tLehrer>&);  // to the teachers
  } cases[] = {
      {"the plan", 0, nullptr},
      {"positions of three digits", 1234, nullptr},
      {"a teacher left", 150, [](QMap<int, tLehrer>& l) { l.remove(l.firstKey()); }},
      {"a code given twice", 60,
       [](QMap<int, tLehrer>& l) {
         tLehrer zweiter = l.last();
         zweiter.ID = 99;
         zweiter.Nachname = "Zweiter";
         zweiter.RestStd = 3;
         l.insert(99, zweiter);
       }},
      {"no teachers", 20, [](QMap<int, tLehrer>& l) { l.clear(); }},
      {"the teachers back", 20, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fall);
    KibDat.dicLehrer = lehrer;
    if (c.change) c.change(KibDat.dicLehrer);
    KibDat.lstUV = plan;
    for (int i = 0; KibDat.lstUV.size() < c.lessons; ++i) {
      tUnterricht ud = plan[i % plan.size()];
      if (i % 7 == 3) ud.Fachlehrer = ud.Fachlehrer.toLower();  // found in any case
      KibDat.lstUV << ud;
    }
    // Over the accounts the case before left.
    DicLehrerUVBilden();
    const QStringList neu = konten();

    KibDat.dicLehrerUV.clear();
    for (const tLehrer& l : std::as_const(KibDat.dicLehrer)) {
      tLehrerUV konto;
      konto.LD = l;
      konto.UV.Soll = l.RestStd;
      KibDat.dicLehrerUV.insert(l.Kuerzel, konto);
    }
    for (int i = 0; i < KibDat.lstUV.size(); ++i) BucheUnterrichtLehrerUV(i, true);
    EXPECT_EQ(neu, konten());
  }
  KibDat.dicLehrer = lehrer;
}

TEST_F(LessonHelpers, HourTableProposesOneClassLessonPerSubject) {
  FillLstStundentafelUV(7);
  ASSERT_EQ(KibDat.lstStundentafelUV.size(), 2);
  const tUnterricht& d = KibDat.lstStundentafelUV[0];
  EXPECT_EQ(d.Art, u'K');
  EXPECT_EQ(d.Fach_ID, 14);
  EXPECT_EQ(d.Fachlehrer, "MEI");
  EXPECT_EQ(d.Wochenstunden, 4);
  EXPECT_EQ(d.WochenstdZusatzkraft, -1);
  EXPECT_EQ(d.Kursart, "PUK");
  EXPECT_TRUE(d.AufZeugnis);
  EXPECT_FALSE(d.VorherAbgeschl);
  EXPECT_TRUE(KibDat.lstStundentafelUV[1].VorherAbgeschl);
  EXPECT_EQ(Spalten(GetStundentafelnAuswahlliste().value(0)), QStringList({"05", "Stundentafel 5", "7"}));
  FillLstStundentafelUV(42);
  EXPECT_TRUE(KibDat.lstStundentafelUV.isEmpty());
}

// A lesson handed on by its ID is found wherever the list holds it now; an
// ID met twice (a table without a key) names its first lesson, as a single
// look-up does.
TEST(LessonPositionsTest, IdsFindTheirFirstLessonAndUnknownIdsNone) {
  QList<tUnterricht> lst;
  for (qint64 id : {7, -1, 3, 7, -2}) {
    tUnterricht ud;
    ud.ID = id;
    lst << ud;
  }
  const struct {
    qint64 id;
    int pos;
  } cases[] = {{7, 0}, {-1, 1}, {3, 2}, {-2, 4}, {4, -1}, {0, -1}};
  QList<qint64> ids;
  QList<int> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(LessonPosition(lst, c.id), c.pos) << c.id;
    ids << c.id;
    expected << c.pos;
  }
  EXPECT_EQ(LessonPositions(lst, ids), expected);
  EXPECT_TRUE(LessonPositions({}, {1}) == QList<int>{-1});
}
