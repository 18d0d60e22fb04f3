// Loading, writing and deriving the lessons of the teaching assignment on
// the small planning file.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "core/base/Messages.h"
#include "tests/support/DialogScript.h"
#include "tests/teaching/LessonFixture.h"

using namespace lessontest;

namespace {

// Renders the fields the tests compare, joined by '|': ID, kind, class, subject abbreviation,
// teacher/additional teacher, both hour counts, course ID and course name. For example
// "1|K|5a|D|MEI/SCH|4|2|-1|" is a class lesson with no course: course ID -1 and an empty name.
QString Zeile(const tUnterricht& u) {
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
      .arg(u.ID)
      .arg(u.Art)
      .arg(u.Klasse)
      .arg(GetFachKrzByID(u.Fach_ID))
      .arg(u.Fachlehrer + "/" + u.Zusatzkraft)
      .arg(u.Wochenstunden)
      .arg(u.WochenstdZusatzkraft)
      .arg(u.Kurs_ID)
      .arg(u.Kurs_Bez);
}

class LessonStorage : public LessonPlan {};

}  // namespace

TEST_F(LessonStorage, LoadReadsNullAsMinusOneAndOnlyPlusAsTrue) {
  // Passing &main records progress: one start with the maximum 3, one advance per loaded lesson,
  // then the stop.
  ASSERT_TRUE(LoadLstUVFromDB(dm, &main));
  ASSERT_EQ(KibDat.lstUV.size(), 3);
  EXPECT_EQ(Zeile(KibDat.lstUV[0]), "1|K|5a|D|MEI/SCH|4|2|-1|");
  EXPECT_TRUE(KibDat.lstUV[0].AufZeugnis);
  EXPECT_FALSE(KibDat.lstUV[1].AufZeugnis);  // "x"
  EXPECT_EQ(KibDat.lstUV[1].AnzahlSchueler, 12);
  // A NULL hours column becomes -1, the marker for unset hours used throughout the lesson code.
  EXPECT_EQ(KibDat.lstUV[2].Wochenstunden, -1);
  EXPECT_TRUE(KibDat.lstUV[2].VorherAbgeschl);
  EXPECT_EQ(main.progress, QStringList({"start 3 ", "stop"}));
  EXPECT_EQ(main.advances, 3);
}

TEST_F(LessonStorage, SaveWritesMinusOneBackAsNullAndFlagsAsPlusMinus) {
  ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
  // Emptying the table first means the dump shows only what SaveLstUVToDB writes. Hours of -1 go
  // back as NULL, and the two flags go back as "+" or "-".
  db().exec("DELETE FROM UV");
  ASSERT_TRUE(SaveLstUVToDB(dm, nullptr));
  EXPECT_EQ(Dump("UV"),
            "1|K|5a|MEI|SCH|PUK|PUK|+|-|14|NULL|4|2|NULL\n"
            "2|K|5a|SCH|NULL|PUK|PUK|-|-|13|NULL|3|NULL|12\n"
            "3|K|6b|MEI|NULL|PUK|PUK|+|+|11|NULL|NULL|NULL|NULL");
}

TEST_F(LessonStorage, FailedSaveLeavesTheTableAsBefore) {
  ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
  const QString vorher = Dump("UV");
  // The first lesson is new (ID 10) and the second repeats existing ID 1, so the second insert
  // fails after the first succeeded. The save must undo the first insert as well, show exactly one
  // error dialog and leave no transaction open.
  tUnterricht neu;
  InitUnterrichtKlasse("7c", 14, neu);
  neu.ID = 10;
  // The second insert meets an ID the table has already.
  KibDat.lstUV = {neu, KibDat.lstUV[0]};
  // Answers the single expected error dialog with OK. A second dialog would show up in shown() and
  // fail the size check.
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(SaveLstUVToDB(dm, nullptr));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Fehler beim Zugriff auf die Tabelle UV");
  EXPECT_EQ(Dump("UV"), vorher);
  EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(LessonStorage, AddWritesTheNextIdNullForUnsetHoursAndTheProtocolLine) {
  // Without an additional teacher, the protocol line ends after "MEI (4) " and the -1 hours are
  // stored as NULL. With SCH and 2 hours, both appear in the line and in the row.
  const struct {
    const char* zusatzkraft;
    int zStunden;
    const char* protokoll;
    const char* zeile;
  } cases[] = {
      {"", -1, "UV - Datensatz hinzufügen: 5a, D, PUK: MEI (4) ", "4|K|5a|MEI|NULL|PUK|PUK|+|-|14|NULL|4|NULL|NULL"},
      {"SCH", 2, "UV - Datensatz hinzufügen: 5a, D, PUK: MEI (4) SCH (2) ",
       "4|K|5a|MEI|SCH|PUK|PUK|+|-|14|NULL|4|2|NULL"},
  };
  for (const auto& c : cases) {
    // Rebuilds the planning data before each case, so both cases start from the same three rows
    // and the new lesson gets ID 4 each time.
    Erzeuge();
    ASSERT_NO_FATAL_FAILURE(Ergaenze());
    tUnterricht ud;
    InitUnterrichtKlasse("5a", 14, ud);
    ud.Fachlehrer = "MEI";
    ud.Wochenstunden = 4;
    ud.Zusatzkraft = c.zusatzkraft;
    ud.WochenstdZusatzkraft = c.zStunden;
    // The '+' mode adds the lesson. It writes the chosen ID back into ud, stores the row, writes
    // one protocol line and closes its group process.
    ASSERT_TRUE(EditUV(dm, '+', ud));
    EXPECT_EQ(ud.ID, 4);
    EXPECT_EQ(Dump("UV").split('\n').value(3), c.zeile);
    EXPECT_EQ(Protokoll(), QStringList{QString::fromUtf8(c.protokoll)});
    EXPECT_FALSE(GruppenProzessAktiv());
  }
}

TEST_F(LessonStorage, ChangeAndDeleteNeedTheRowAndOtherModesWriteNothing) {
  ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
  ASSERT_TRUE(GetLstUVKurse(dm, nullptr));
  const QString vorher = Dump("UV");
  // After GetLstUVKurse the last lesson is a derived course lesson with a negative ID. Change
  // ('e') and delete ('-') refuse it, refuse a row ID absent from the table (99), and 'x' is no
  // mode at all. Nothing is written and nothing is logged.
  tUnterricht kursUnterricht = KibDat.lstUV.constLast();
  ASSERT_LT(kursUnterricht.ID, 0);
  tUnterricht fehlt = KibDat.lstUV[0];
  fehlt.ID = 99;
  for (QChar mode : {QChar('e'), QChar('-')}) {
    EXPECT_FALSE(EditUV(dm, mode, kursUnterricht)) << mode.toLatin1();
    EXPECT_FALSE(EditUV(dm, mode, fehlt)) << mode.toLatin1();
  }
  EXPECT_FALSE(EditUV(dm, 'x', fehlt));
  EXPECT_EQ(Dump("UV"), vorher);
  EXPECT_TRUE(Protokoll().isEmpty());

  // Row 2 is a real row. Its change to 5 hours is stored, then the row is deleted, and each step
  // leaves one protocol line.
  tUnterricht ud = KibDat.lstUV[1];
  ud.Wochenstunden = 5;
  ud.ID = 2;
  ASSERT_TRUE(EditUV(dm, 'e', ud));
  EXPECT_EQ(Wert("SELECT Wochenstunden FROM UV WHERE ID = 2").toInt(), 5);
  ASSERT_TRUE(EditUV(dm, '-', ud));
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM UV").toInt(), 2);
  EXPECT_EQ(Protokoll(), QStringList({QString::fromUtf8("UV - Datensatz ändern: 5a, E, PUK: SCH (5) "),
                                      QString::fromUtf8("UV - Datensatz löschen: 5a, E, PUK: SCH (5) ")}));
}

TEST_F(LessonStorage, CourseLessonsOnePerVisibleCourseAndClassOfItsPupils) {
  ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
  ASSERT_TRUE(GetLstUVKurse(dm, nullptr));
  QStringList kurse;
  // The derived course lessons come after the three class lessons. They are numbered -1, -2, and
  // so on, one per course and class of its pupils, and a course with no shown pupils gives none.
  for (const tUnterricht& u : KibDat.lstUV.mid(3)) kurse << Zeile(u);
  // Bio-1 (5a), M-E (6b), F-1 with pupils of three classes (its 2.5
  // additional hours rounded to the even 2), no E-LK (hidden), Bio-2 (6b).
  EXPECT_EQ(kurse, QStringList({"-1|D|5a|BI|mei/|2|-1|1|Bio-1", "-2|D|6b|M|/|-1|-1|2|M-E",
                                "-3|D|5a|F|SCH/MEI|3|2|3|F-1", "-4|D|6b|F|SCH/MEI|3|2|3|F-1",
                                "-5|D|7c|F|SCH/MEI|3|2|3|F-1", "-6|D|6b|BI|SCH/|2|-1|5|Bio-2"}));
  // Index 5 is lesson -3, the 5a part of F-1. It takes its course kind and flags from the course
  // and starts with 0 pupils.
  const tUnterricht& f1 = KibDat.lstUV[5];
  EXPECT_EQ(f1.Kursart, "WP");
  EXPECT_EQ(f1.KursartAllg, "WP");
  EXPECT_TRUE(f1.VorherAbgeschl);
  EXPECT_TRUE(f1.AufZeugnis);
  EXPECT_EQ(f1.AnzahlSchueler, 0);
}

TEST_F(LessonStorage, NoAssignedPupilsNoCourseLessons) {
  // With no pupil assigned to any course choice, no course lesson is derived, and the list keeps
  // only the three class lessons.
  db().exec("UPDATE KursWahlen SET ZW = NULL");
  ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
  ASSERT_TRUE(GetLstUVKurse(dm, nullptr));
  EXPECT_EQ(KibDat.lstUV.size(), 3);
}

// A value of table Kurse may be anything another program stored: beyond
// int it saturates and NaN is 0, never an undefined conversion.
TEST_F(LessonStorage, AdditionalHoursRoundHalvesToEvenAndSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    int out;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {1.4, 1},
               {1.6, 2},
               {0.5, 0},
               {0.0, 0},
               {-2.5, -2},
               {2147483647.4, INT_MAX},
               {1e12, INT_MAX},
               {-1e12, INT_MIN},
               {inf, INT_MAX},
               {-inf, INT_MIN},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(GanzeStunden(c.in), c.out) << c.in;
}
