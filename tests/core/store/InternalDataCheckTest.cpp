// The internal data check on the small course plan: pupil data of the
// choices synced, rows re-mapped or deleted, kind and subject derived, and
// the course IDs of subject and year group repaired.
#include <gtest/gtest.h>

#include "core/store/InternalDataCheck.h"
#include "tests/core/store/CoursePlanFixture.h"

using namespace kurstest;

namespace {

// Adds two helpers to the course plan fixture: Pruefe runs the internal check and returns its
// report lines, and Zeilen counts choice rows.
class InternerAbgleich : public KursPlan {
 protected:
  // Runs DatenInternAbgleichen on the fixture's data module and KibDat, with progress going to
  // main. The call must succeed, and the report lines come back in list. With loeschen the faulty
  // rows are deleted, and mitHeader puts the head block before the findings.
  QStringList Pruefe(bool loeschen, bool mitHeader = false) {
    QStringList list;
    EXPECT_TRUE(DatenInternAbgleichen(dm, KibDat, list, mitHeader, loeschen, &main));
    return list;
  }
  // The condition is pasted into the SQL text as it stands, so callers pass only fixed literals
  // such as "ID = 1".
  int Zeilen(const QString& where) { return Wert("SELECT count(*) FROM KursWahlen WHERE " + where).toInt(); }
};

// On an unchanged plan the check must write nothing: the dumps of both tables taken before and
// after it must be equal.
TEST_F(InternerAbgleich, ACleanPlanGivesExactlyOneNoErrorLineAfterTheHead) {
  const QString vorher = Dump("KursWahlen") + Dump("Kurse");
  const QStringList list = Pruefe(true, true);
  // Seven lines: five head lines, one blank line and the single verdict.
  ASSERT_EQ(list.size(), 7);
  EXPECT_EQ(list[0], "Interner Datenabgleich");
  // The underline has 22 signs, as many as the title "Interner Datenabgleich" has characters.
  EXPECT_EQ(list[1], QString(22, '='));
  EXPECT_TRUE(list[2].startsWith("Datum   : "));
  EXPECT_TRUE(list[3].startsWith("Zeit    : "));
  EXPECT_TRUE(list[4].startsWith("Benutzer: "));
  EXPECT_EQ(list[5], "");
  EXPECT_EQ(list[6], ">>> keine Fehler gefunden");
  // The differentiation course's level "G" counts as its kind.
  EXPECT_EQ(Dump("KursWahlen") + Dump("Kurse"), vorher);
  // Both passes, over the choices and over the courses, must have announced themselves on main's
  // progress log.
  EXPECT_TRUE(main.progress.contains("start 5 Kurswahlen: Datenabgleich intern ..."));
  EXPECT_TRUE(main.progress.contains("start 5 Kurse: Datenabgleich intern ..."));
}

// Row 9 repeats pupil 100's assignment to course 1 in ZW. With loeschen the report says it was
// deleted and one row remains; without it the report only names it and both rows stay.
TEST_F(InternerAbgleich, ASecondRowWithTheSameAssignmentIsTheError) {
  struct Fall {
    bool loeschen;
    const char* zeile;
    int bleiben;
  } faelle[] = {
      {true, "Fehler: Doppelbelegung (Kurswahl gelöscht): 100: 5a: Müller, Max (01.02.2015, 05, m) Kurs-Nr: 1", 1},
      {false, "Fehler: Doppelbelegung: 100: 5a: Müller, Max (01.02.2015, 05, m) Kurs-Nr: 1", 2},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.loeschen);
    // Erzeuge is called for each case. The second case expects two rows for pupil 100, so it must
    // not see the row the first case deleted.
    Erzeuge();
    db().execute(
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, "
        "W1, ZW, KursArt, KursFach, Fixiert) VALUES (9, 100, '5a', 'Müller', 'Max', 'm', '01.02.2015', '05', 3, 1, "
        "'WP', 'BI', '-')");
    const QStringList list = Pruefe(f.loeschen);
    EXPECT_EQ(list, QStringList{U(f.zeile)});
    EXPECT_EQ(Zeilen("Schueler_ID = 100 AND ZW = 1"), f.bleiben);
    // The first row stays.
    EXPECT_EQ(Zeilen("ID = 1"), 1);
  }
}

TEST_F(InternerAbgleich, UnfixedRowsFollowThePupilFixedRowsKeepTheirData) {
  db().execute("UPDATE Schueler SET Klasse = '6a', ASDJahrgang = '06' WHERE ID IN (100, 101)");
  // The pupil dictionary is reloaded after the SQL change. The report names the new class 6a,
  // which it takes from the loaded pupils.
  ASSERT_TRUE(dm.GetDicSchueler());
  const QStringList list = Pruefe(false);
  EXPECT_EQ(list,
            QStringList{U("Geändert: 100: 5a: Müller, Max (01.02.2015, 05, m) -> 6a: Müller, Max (01.02.2015, m)")});
  // Class and year group code are joined: "6a06" means class 6a and code 06.
  EXPECT_EQ(Wert("SELECT Klasse || ASDJahrgang FROM KursWahlen WHERE ID = 1").toString(), "6a06");
  // A row the check changed gets its Update column filled.
  EXPECT_FALSE(Wert("SELECT \"Update\" FROM KursWahlen WHERE ID = 1").isNull());
  // Row 2 is fixed.
  EXPECT_EQ(Wert("SELECT Klasse || ASDJahrgang FROM KursWahlen WHERE ID = 2").toString(), "5a05");
}

// Row 4 needs two changes: its class 9x becomes the pupil's 6b, and its empty flag is reported as
// "Nicht fixiert!". The final "-6b" shows the flag set to '-' and the class 6b.
TEST_F(InternerAbgleich, AnEmptyFixedFlagCountsAsUnfixedAndBecomesMinus) {
  db().execute("UPDATE KursWahlen SET Fixiert = NULL, Klasse = '9x' WHERE ID = 4");
  const QStringList list = Pruefe(false);
  EXPECT_EQ(list, (QStringList{U("Geändert: 103: 9x: Klein, Tom (07.08.2014, 06, m) -> 6b: Klein, Tom (07.08.2014, m)"),
                               U("Geändert: 103: 6b: Klein, Tom (07.08.2014, 06, m): Nicht fixiert!")}));
  EXPECT_EQ(Wert("SELECT Fixiert || Klasse FROM KursWahlen WHERE ID = 4").toString(), "-6b");
}

// Pupil 103 now has ID 203, and row 1 points to ID 999 under a changed surname. Row 4 still
// matches Klein, Tom by names and birth date, so it takes the ID 203. Row 1 matches nobody and is
// deleted, because loeschen is true.
TEST_F(InternerAbgleich, ARowOfAVanishedPupilIsRemappedByNamesAndBirthDateOrReported) {
  db().execute("UPDATE Schueler SET ID = 203 WHERE ID = 103");
  db().execute("UPDATE KursWahlen SET Schueler_ID = 999, Nachname = 'Fort' WHERE ID = 1");
  ASSERT_TRUE(dm.GetDicSchueler());
  const QStringList list = Pruefe(true);
  EXPECT_EQ(list, (QStringList{U("Fehler: Nicht gefunden (Kurswahl gelöscht): 999: 5a: Fort, Max (01.02.2015, 05, m)"),
                               U("Geändert: 103: 6b: Klein, Tom (07.08.2014, 06, m): Schueler_ID: 203")}));
  EXPECT_EQ(Zeilen("ID = 1"), 0);
  EXPECT_EQ(Wert("SELECT Schueler_ID FROM KursWahlen WHERE ID = 4").toInt(), 203);
}

// Each case breaks one row, and the first report line must name the repaired field. The last two
// fields of Wahl's string then show the kind and the subject derived from the course.
TEST_F(InternerAbgleich, KindAndSubjectFollowTheDecidingCourse) {
  struct Fall {
    const char* update;
    int id;
    const char* zeile;
    const char* wahl;
  } faelle[] = {
      {"UPDATE KursWahlen SET KursArt = 'X' WHERE ID = 1", 1,
       "Geändert: 100: 5a: Müller, Max (01.02.2015, 05, m): Kursart: WP", "1|3||1|WP|BI"},
      {"UPDATE KursWahlen SET KursFach = 'M' WHERE ID = 5", 5,
       "Geändert: 102: 6b: Özdemir, Ida (05.06.2014, 06, w): Kursfach: BI", "|||5|WP|BI"},
      // Without any course the row names none.
      {"UPDATE KursWahlen SET W1 = NULL, W2 = NULL, ZW = NULL WHERE ID = 1", 1,
       "Geändert: 100: 5a: Müller, Max (01.02.2015, 05, m): Kursart: #", "||||#|#"},
      // A differentiation course turns another kind into DK.
      {"UPDATE KursWahlen SET KursArt = 'WP' WHERE ID = 3", 3,
       "Geändert: 102: 6b: Özdemir, Ida (05.06.2014, 06, w): Kursart: DK", "2|||2|DK|M"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.update);
    Erzeuge();
    db().execute(f.update);
    const QStringList list = Pruefe(false);
    // Asserting first keeps list[0] from reading past an empty list.
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list[0], U(f.zeile));
    EXPECT_EQ(Wahl(f.id), U(f.wahl));
  }
}

// The expected "danach" strings hold subject code, Fach_ID, year group code and Jahrgang_ID, built
// by the query below. In the first case the unknown code XX loses both its ID and the code itself,
// which gives "|-1||-1".
TEST_F(InternerAbgleich, CourseIDsOfSubjectAndYearGroupAreRepaired) {
  // Course 3 decides only a fixed row, so its subject reaches no choice.
  struct Fall {
    const char* update;
    const char* zeile;
    const char* danach;
  } faelle[] = {
      {"UPDATE Kurse SET FachKrz = 'XX' WHERE ID = 3", "Geändert: 3: F-1: WP: XX: Fach_ID: 12 -> -1", "|-1||-1"},
      {"UPDATE Kurse SET Fach_ID = 11 WHERE ID = 3", "Geändert: 3: F-1: WP: F: Fach_ID: 11 -> 12", "F|12||-1"},
      {"UPDATE Kurse SET Jahrgang_ID = 1 WHERE ID = 3", "Geändert: 3: F-1: WP: : Jahrgang_ID: 1 -> -1", "F|12||-1"},
      {"UPDATE Kurse SET ASDJahrgang = '06' WHERE ID = 3", "Geändert: 3: F-1: WP: 06: Jahrgang_ID: -1 -> 2",
       "F|12|06|2"},
      // An unknown code whose ID is empty already is left as it is.
      {"UPDATE Kurse SET ASDJahrgang = '09' WHERE ID = 3", ">>> keine Fehler gefunden", "F|12|09|-1"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.update);
    Erzeuge();
    db().execute(f.update);
    EXPECT_EQ(Pruefe(false), QStringList{U(f.zeile)});
    // IFNULL turns a missing text into '' and a missing ID into -1, so an empty field can be seen
    // in the compared string.
    EXPECT_EQ(Wert("SELECT IFNULL(FachKrz,'') || '|' || IFNULL(Fach_ID,-1) || '|' || IFNULL(ASDJahrgang,'') || '|' || "
                   "IFNULL(Jahrgang_ID,-1) FROM Kurse WHERE ID = 3")
                  .toString(),
              U(f.danach));
  }
}

// Subject 10 is hidden, yet the check reports nothing and course 1 keeps its code BI.
TEST_F(InternerAbgleich, ACourseOfAHiddenSubjectKeepsItsCode) {
  db().execute("UPDATE Faecher SET Sichtbar = '-' WHERE ID = 10");
  EXPECT_EQ(Pruefe(false), QStringList{">>> keine Fehler gefunden"});
  EXPECT_EQ(Wert("SELECT FachKrz FROM Kurse WHERE ID = 1").toString(), "BI");
}

}  // namespace
