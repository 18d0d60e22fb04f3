// The storage rules of the course query: defaults of a new course, the
// required fields and the unique short name, and the deletion of a course
// that choices use.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"

using namespace kurstest;

namespace {

class KursRegeln : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM Kurse", {}, "ORDER BY ID", q()));
  }
  kib::Dataset& q() { return dm.qryKurse; }
  void Gehe(int id) { ASSERT_TRUE(q().locate("ID", id)); }

  // A course row to post: the four fields every course needs.
  void Fuelle(const QString& kurz, const QString& art, const QString& fach, const QVariant& asd) {
    q().setValue("KurzBez", kurz);
    q().setValue("KursArt", art);
    q().setValue("FachKrz", fach);
    q().setValue("ASDJahrgang", asd);
  }
  QString Zeile(int id) {
    const kib::SqlRows r = db().query(
        "SELECT KurzBez, IFNULL(KursArt,''), IFNULL(ASDJahrgang,''), IFNULL(Jahrgaenge,''), IFNULL(Fach_ID,'NULL'), "
        "IFNULL(Jahrgang_ID,'NULL'), Farbe, AufZeugnis, Sichtbar, Fortschreibungsart, IFNULL(\"Update\",'') "
        "FROM Kurse WHERE ID = ?1",
        {id});
    if (r.isEmpty()) return "-";
    QStringList out;
    for (const QVariant& v : r.rows[0]) out << v.toString();
    return out.join('|');
  }

  RecordingKurseFenster fenster;
  TKibKurseFensterRegistration fensterRegistration{&fenster};
};

}  // namespace

// What a new course takes from the active profile: never the kind "alle",
// one year group into ASDJahrgang, several into Jahrgaenge, none for "alle".
TEST_F(KursRegeln, NewCourseDefaultsFromTheProfile) {
  struct Case {
    const char* arten;
    const char* jahrgaenge;
    const char* kursArt;
    const char* asd;
    const char* weitere;
  };
  const Case cases[] = {
      {"alle", "alle", "", "", ""},    {"WP,DK", "05,06", "WP", "", "05,06"}, {"LK,", "07,", "LK", "07", ""},
      {"alle,WP", "06", "", "06", ""}, {"DK", "alle,05", "DK", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arten) + " / " + c.jahrgaenge);
    SetProfil(c.arten, c.jahrgaenge);
    fenster.aufrufe = 0;
    q().append();
    EXPECT_EQ(q().value("ID").toInt(), 6);
    EXPECT_EQ(q().value("KursArt").toString(), c.kursArt);
    EXPECT_EQ(q().value("ASDJahrgang").toString(), c.asd);
    EXPECT_EQ(q().value("Jahrgaenge").toString(), c.weitere);
    EXPECT_EQ(q().value("Farbe").toInt(), 0xFFFFFF);
    EXPECT_EQ(q().value("AufZeugnis").toInt(), 1);
    EXPECT_EQ(q().value("Sichtbar").toString(), "+");
    EXPECT_EQ(q().value("Fortschreibungsart").toString(), "N");
    EXPECT_GE(fenster.aufrufe, 1);
    q().cancel();
  }
}

TEST_F(KursRegeln, NewCourseIsStoredWithIDsFromItsCodes) {
  q().append();
  Fuelle("Bio-3", "WP", "bi", "07");
  fenster.aufrufe = 0;
  q().post();
  EXPECT_EQ(Zeile(6), "Bio-3|WP|07||10|3|16777215|1|+|N|2026-03-02 10:11:12");
  EXPECT_GE(fenster.aufrufe, 1);

  // Codes that name nothing leave no made-up ID behind.
  Gehe(6);
  q().edit();
  q().setValue("FachKrz", "XY");
  q().setValue("ASDJahrgang", "13");
  q().post();
  EXPECT_EQ(Zeile(6), "Bio-3|WP|13||NULL|NULL|16777215|1|+|N|2026-03-02 10:11:12");
}

// Each case is refused with its message; the row stays in edit.
TEST_F(KursRegeln, RequiredFieldsAndUniqueShortName) {
  struct Case {
    const char* name;
    QString kurz, art, fach;
    QVariant asd;
    QString message;  // empty: stored
  };
  const Case cases[] = {
      {"empty short name", "", "WP", "BI", "05", "Das Feld <Kurs-Bez.> darf nicht leer bleiben!"},
      {"same name, kind and year group", "Bio-1", "WP", "BI", "05",
       "Die Kursbezeichnung <Bio-1> ist bereits vergeben!"},
      {"no year group equals no year group", "F-1", "WP", "F", QVariant(),
       "Die Kursbezeichnung <F-1> ist bereits vergeben!"},
      {"empty year group text equals NULL", "F-1", "WP", "F", "", "Die Kursbezeichnung <F-1> ist bereits vergeben!"},
      {"no subject", "Neu", "WP", "", "05", "Das Feld <Fach> darf nicht leer bleiben!"},
      {"no kind", "Neu", "", "BI", "05", "Das Feld <Kursart> darf nicht leer bleiben!"},
      {"same name in another year group", "Bio-1", "WP", "BI", "06", {}},
      {"same name of another kind", "F-1", "GK", "F", QVariant(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProfil("alle", "alle");
    const QString vorher = Dump("Kurse");
    q().append();
    Fuelle(c.kurz, c.art, c.fach, c.asd);
    kibtest::DialogScript script(c.message.isEmpty() ? QList<int>{} : QList<int>{mrOk});
    if (c.message.isEmpty()) {
      q().post();
      EXPECT_EQ(Wert("SELECT COUNT(*) FROM Kurse WHERE KurzBez = ?1", {c.kurz}).toInt(), 2);
      db().execute("DELETE FROM Kurse WHERE ID = 6");
      q().refresh();
    } else {
      EXPECT_THROW(q().post(), kib::DatasetAbort);
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, c.message);
      EXPECT_EQ(q().state(), kib::Dataset::dsInsert);
      EXPECT_EQ(q().value("KurzBez").toString(), c.kurz);
      EXPECT_EQ(Dump("Kurse"), vorher);
      q().cancel();
    }
  }
}

TEST_F(KursRegeln, ACourseKeepsItsOwnShortName) {
  Gehe(3);
  q().edit();
  q().setValue("Tag", "Mo");
  q().post();
  EXPECT_EQ(Wert("SELECT Tag FROM Kurse WHERE ID = 3").toString(), "Mo");
}

TEST_F(KursRegeln, UnusedCourseIsDeletedWithoutQuestion) {
  db().execute("INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz) VALUES (9, 'Frei', 'WP', 'BI')");
  q().refresh();
  Gehe(9);
  kibtest::DialogScript none;
  EXPECT_TRUE(dm.KursLoeschen());
  EXPECT_EQ(Zeile(9), "-");
}

TEST_F(KursRegeln, UsedCourseStaysUnlessTheUserAgrees) {
  for (int answer : {mrNo, mrCancel}) {
    const QString kurse = Dump("Kurse"), wahlen = Dump("KursWahlen");
    Gehe(1);
    kibtest::DialogScript script({answer});
    EXPECT_FALSE(dm.KursLoeschen());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Kurs in Kurswahlen vorhanden!\n\nAus allen Kurswahlen löschen?"));
    EXPECT_EQ(script.shown()[0].defaultResult, mrNo);
    EXPECT_EQ(Dump("Kurse"), kurse);
    EXPECT_EQ(Dump("KursWahlen"), wahlen);
    EXPECT_EQ(q().recordCount(), 5);
  }
  EXPECT_TRUE(Protokoll().isEmpty());
}

TEST_F(KursRegeln, AgreedDeletionEmptiesTheChoicesAndDerivesThemAgain) {
  db().execute("UPDATE KursWahlen SET W2 = 1 WHERE ID = 2");  // a fixed choice
  SetProfil("WP,DK", "alle");                                 // E-LK (LK) is not in the course dictionary now
  q().refresh();
  ASSERT_FALSE(KibDat.dicKursDaten.contains(4));
  Gehe(1);
  {
    kibtest::DialogScript script({mrYes});
    EXPECT_TRUE(dm.KursLoeschen());
  }
  EXPECT_EQ(Zeile(1), "-");
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_EQ(Wahl(1), "|3|||WP|F");
  EXPECT_EQ(Wahl(2), "3||||WP|F");  // fixed choices too
  EXPECT_EQ(Wahl(4), "4||||LK|E");  // kind and subject of a course outside the profile
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE 1 IN (W1, W2, W3, ZW)").toInt(), 0);
  EXPECT_EQ(Protokoll(), QStringList{"Kurs-ID ersetzen: 1 -> -1"});
}

// The choices lose the course only together with the course row: a row that
// cannot be deleted leaves both tables exactly as they were.
TEST_F(KursRegeln, FailedDeletionOfAUsedCourseChangesNothing) {
  db().exec(
      "CREATE TRIGGER kein_loeschen BEFORE DELETE ON Kurse WHEN old.ID = 1 "
      "BEGIN SELECT RAISE(ABORT, 'Kurs ist gesperrt'); END;");
  const QString kurse = Dump("Kurse"), wahlen = Dump("KursWahlen");
  Gehe(1);
  kibtest::DialogScript script({mrYes, mrOk});
  EXPECT_FALSE(dm.KursLoeschen());
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[1].instruction, U("Kurs löschen: 1, Bio-1: Fehler beim Zugriff auf die Tabelle Kurse"));
  EXPECT_TRUE(script.shown()[1].content.contains("Kurs ist gesperrt"));
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_EQ(Dump("Kurse"), kurse);
  EXPECT_EQ(Dump("KursWahlen"), wahlen);
  EXPECT_EQ(Protokoll().filter("Kurs-ID ersetzen").size(), 0);

  // Later work is committed as usual, not kept in a transaction left open.
  ASSERT_TRUE(dm.ReplaceKursIDInKursWahlen(5, 3));
  dm.CloseDBKib();
  kib::SqlDb again;
  again.open(dir.filePath("plan.DB3"));
  EXPECT_EQ(again.scalar("SELECT ZW FROM KursWahlen WHERE ID = 5").toInt(), 3);
}

// A window deleting through the course query itself (a grid's own delete)
// gets the same guard: the choices keep the course when the row stays.
TEST_F(KursRegeln, GridDeletionOfAUsedCourseIsGuardedToo) {
  db().exec(
      "CREATE TRIGGER kein_loeschen BEFORE DELETE ON Kurse WHEN old.ID = 1 "
      "BEGIN SELECT RAISE(ABORT, 'Kurs ist gesperrt'); END;");
  const QString kurse = Dump("Kurse"), wahlen = Dump("KursWahlen");
  Gehe(1);
  {
    kibtest::DialogScript script({mrYes});
    EXPECT_THROW(q().remove(), kib::SqlError);
  }
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_EQ(Dump("Kurse"), kurse);
  EXPECT_EQ(Dump("KursWahlen"), wahlen);

  db().exec("DROP TRIGGER kein_loeschen;");
  Gehe(1);
  {
    kibtest::DialogScript script({mrYes});
    q().remove();
  }
  EXPECT_EQ(db().transactionDepth(), 0);
  EXPECT_EQ(Zeile(1), "-");
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE 1 IN (W1, W2, W3, ZW)").toInt(), 0);
  EXPECT_EQ(Protokoll(), QStringList{"Kurs-ID ersetzen: 1 -> -1"});
}

TEST_F(KursRegeln, RefreshReloadsAndRecountsOnce) {
  db().execute("INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz) VALUES (9, 'Neu', 'WP', 'BI')");
  SetProfil("WP", "alle");
  fenster.aufrufe = 0;
  q().refresh();
  EXPECT_EQ(main.summen, 1);
  EXPECT_EQ(KibDat.dicKursDaten.keys(), (QList<int>{1, 3, 5, 9}));
  QList<int> zugewiesen;
  for (const TKursWahl& kw : KibDat.lstKursWahlen) zugewiesen << kw.ID;
  std::sort(zugewiesen.begin(), zugewiesen.end());
  EXPECT_EQ(zugewiesen, (QList<int>{1, 5}));  // assigned and in the profile
  EXPECT_GE(fenster.aufrufe, 1);
}
