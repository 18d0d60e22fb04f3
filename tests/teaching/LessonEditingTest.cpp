// The write path of single lessons with the teachers' accounts, the
// selection and transaction of the bulk deletion, and the lessons an hour
// table adds, on the small planning file.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "teaching/LessonEditing.h"
#include "tests/support/DialogScript.h"
#include "tests/teaching/LessonFixture.h"

using namespace lessontest;

namespace {

class LessonEditing : public LessonPlan {
 protected:
  // The class lessons only: 0 5a D MEI 4 + SCH 2, 1 5a E SCH 3, 2 6b M MEI
  // without hours.
  void LadeKlassenunterricht() {
    ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
    DicLehrerUVBilden();
  }
  static QString Konto(const QString& k) {
    const tLehrerUV l = KibDat.dicLehrerUV.value(k);
    return QString::number(l.UV.Ist) + " " + l.UV.IDs;
  }
  static QStringList Konten() {
    QStringList out;
    for (auto it = KibDat.dicLehrerUV.cbegin(); it != KibDat.dicLehrerUV.cend(); ++it)
      out << it.key() + ": " + Konto(it.key());
    return out;
  }
  static QList<qint64> IDs() {
    QList<qint64> out;
    for (const tUnterricht& u : KibDat.lstUV) out << u.ID;
    return out;
  }
};

}  // namespace

TEST_F(LessonEditing, BookingMovesHoursBetweenTheAccounts) {
  const struct {
    const char* fall;
    char mode;
    int pos;  // -1: the lesson is appended first
    const char* lehrer;
    const char* zusatz;
    int ws, zws;
    const char *mei, *sch, *ekl;
  } cases[] = {
      {"start", 0, 0, "", "", 0, 0, "4 ~0;~2;", "5 ~0;~1;", "0 "},
      {"book in", '+', -1, "EKL", "SCH", 2, 1, "4 ~0;~2;", "6 ~0;~1;~3;", "2 ~3;"},
      {"book out at 0", '-', 0, "", "", 0, 0, "0 ~2;", "3 ~1;", "0 "},
      {"e moves the hours", 'e', 0, "EKL", "", 4, -1, "0 ~2;", "3 ~1;", "4 ~0;"},
      {"teacher and additional teacher", 'e', 1, "SCH", "sch", 3, 1, "4 ~0;~2;", "6 ~0;~1;~1;", "0 "},
      {"unset hours book nothing", '+', -1, "EKL", "MEI", -1, -1, "4 ~0;~2;~3;", "5 ~0;~1;", "0 ~3;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fall);
    ASSERT_NO_FATAL_FAILURE(LadeKlassenunterricht());
    if (c.mode) {
      tUnterricht ud;
      InitUnterrichtKlasse("7c", 15, ud);
      if (c.pos >= 0) ud = KibDat.lstUV[c.pos];
      ud.Fachlehrer = c.lehrer;
      ud.Zusatzkraft = c.zusatz;
      ud.Wochenstunden = c.ws;
      ud.WochenstdZusatzkraft = c.zws;
      int pos = c.pos;
      if (pos < 0) {
        KibDat.lstUV.append(ud);
        pos = static_cast<int>(KibDat.lstUV.size()) - 1;
      }
      BucheUnterricht2LehrerUV(QChar(c.mode), ud, pos);
    }
    EXPECT_EQ(Konto("MEI"), c.mei);
    EXPECT_EQ(Konto("SCH"), c.sch);
    EXPECT_EQ(Konto("EKL"), c.ekl);
  }
}

TEST_F(LessonEditing, WritePathKeepsTableListAndAccountsTogether) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  tUnterricht neu;
  InitUnterrichtKlasse("7c", 15, neu);
  neu.Fachlehrer = "EKL";
  neu.Wochenstunden = 2;
  ASSERT_TRUE(SchreibeUnterricht(dm, '+', neu, -1));
  const int pos = static_cast<int>(KibDat.lstUV.size()) - 1;
  EXPECT_EQ(neu.ID, 4);
  EXPECT_EQ(KibDat.lstUV[pos].ID, 4);
  EXPECT_EQ(Konto("EKL"), "2 ~" + QString::number(pos) + ";");
  EXPECT_EQ(Dump("UV").split('\n').last(), "4|K|7c|EKL|NULL|PUK|PUK|+|-|15|NULL|2|NULL|NULL");

  // Deleting the lesson at position 0 moves every later position: the
  // accounts are those of a fresh build.
  tUnterricht erster = KibDat.lstUV[0];
  ASSERT_TRUE(SchreibeUnterricht(dm, '-', erster, 0));
  const QStringList nachher = Konten();
  DicLehrerUVBilden();
  EXPECT_EQ(nachher, Konten());
  EXPECT_EQ(Konto("EKL"), "2 ~" + QString::number(pos - 1) + ";");
  EXPECT_EQ(db().query("SELECT COUNT(*) FROM UV WHERE ID = 1").rows[0][0].toInt(), 0);

  // A lesson the table no longer has: nothing else changes.
  const QList<qint64> vorher = IDs();
  tUnterricht weg = KibDat.lstUV[0];
  db().exec("DELETE FROM UV WHERE ID = " + QString::number(weg.ID));
  weg.Wochenstunden = 9;
  EXPECT_FALSE(SchreibeUnterricht(dm, 'e', weg, 0));
  EXPECT_EQ(IDs(), vorher);
  EXPECT_NE(KibDat.lstUV[0].Wochenstunden, 9);
}

TEST_F(LessonEditing, DeletionSelectsClassLessonsOfTheListedClassesAndSubjects) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  ASSERT_GT(KibDat.lstUV.size(), 3);  // course lessons of 5a follow
  const struct {
    const char* klassen;
    const char* faecher;
    QList<int> positionen;
  } cases[] = {
      {"5a;", "", {1, 0}}, {"5a;", "E;", {1}}, {"5a;6b;", "M;D;", {2, 0}},
      {"", "", {}},        {"5;", "", {}},     {"6b;", "D;", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeleteUVPositionen(c.klassen, c.faecher), c.positionen) << c.klassen << " " << c.faecher;
}

TEST_F(LessonEditing, BulkDeletionFailingOnItsLastRowLeavesEverythingAsBefore) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  const QString tabelle = Dump("UV");
  const QList<qint64> liste = IDs();
  const QStringList konten = Konten();
  // Deleted last (from the end of the list to its start): the row of ID 1.
  db().exec("CREATE TRIGGER nein BEFORE DELETE ON UV WHEN OLD.ID = 1 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(LoescheUnterrichte(dm, "5a;", "", nullptr));
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(Dump("UV"), tabelle);
  EXPECT_EQ(IDs(), liste);
  EXPECT_EQ(Konten(), konten);

  db().exec("DROP TRIGGER nein");
  EXPECT_TRUE(LoescheUnterrichte(dm, "5a;", "", nullptr));
  EXPECT_EQ(Dump("UV").section('|', 0, 0), "3");
  const QStringList nachher = Konten();
  DicLehrerUVBilden();
  EXPECT_EQ(nachher, Konten());
}

TEST_F(LessonEditing, ReplacingTheClassLessonsIsOneTransactionWithIDsAfterTheRowsThatStay) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  // The reader numbers its lessons from 1; the table already holds 1 to 3.
  tUnterricht d, e;
  InitUnterrichtKlasse("5a", 14, d);
  d.ID = 1;
  d.Fachlehrer = "SCH";
  d.Wochenstunden = 6;
  InitUnterrichtKlasse("5a", 13, e);
  e.ID = 2;
  e.Fachlehrer = "EKL";
  e.Wochenstunden = 2;
  const QString tabelle = Dump("UV");
  const QList<qint64> liste = IDs();
  const QStringList konten = Konten();
  db().exec(
      "CREATE TRIGGER nein BEFORE INSERT ON UV WHEN NEW.FachLehrer = 'EKL' BEGIN SELECT RAISE(ABORT, "
      "'gesperrt'); END");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(ReplaceClassLessons(dm, "5a;", "", {d, e}, nullptr));
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(Dump("UV"), tabelle);
  EXPECT_EQ(IDs(), liste);
  EXPECT_EQ(Konten(), konten);

  db().exec("DROP TRIGGER nein");
  const double sch = KibDat.dicLehrerUV.value("SCH").UV.Ist;
  ASSERT_TRUE(ReplaceClassLessons(dm, "5a;", "", {d, e}, nullptr));
  // 6b keeps its row; the new ones follow the highest ID that stays.
  EXPECT_EQ(db().query("SELECT group_concat(ID || '/' || Klasse || '/' || FachLehrer, ';') FROM (SELECT * FROM UV "
                       "ORDER BY ID)")
                .rows[0][0]
                .toString(),
            "3/6b/MEI;4/5a/SCH;5/5a/EKL");
  const QList<qint64> nachher = IDs();
  EXPECT_EQ(nachher.first(), 3);
  EXPECT_EQ(nachher.mid(nachher.size() - 2), (QList<qint64>{4, 5}));
  // The accounts count the new lessons at once: SCH lost the 2 + 3 hours of
  // 5a and has the 6 of the new lesson.
  EXPECT_DOUBLE_EQ(KibDat.dicLehrerUV.value("SCH").UV.Ist, sch + 1);
  EXPECT_DOUBLE_EQ(KibDat.dicLehrerUV.value("EKL").UV.Ist, 2);
  const QStringList gebucht = Konten();
  DicLehrerUVBilden();
  EXPECT_EQ(gebucht, Konten());
}

TEST_F(LessonEditing, HourTableAddsMissingLessonsOnce) {
  db().exec(
      "INSERT INTO Stundentafel (ID, Bezeichnung, Jahrgang_ID, ASDJahrgang, Sortierung) VALUES "
      " (9, 'Stundentafel 9', 9, '09', 3);"
      "INSERT INTO Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, KursartAllg, LehrerKrz, WochenStd, "
      " EpochenUnterricht, Sortierung) VALUES (4, 8, 15, 'PUK', 'EKL', 1, '-', 2), (5, 8, 15, 'PUK', NULL, 2, '-', 3),"
      " (6, 9, 14, 'PUK', NULL, 2, '-', 1);");
  ASSERT_TRUE(dm.GetDicStundentafel());
  ASSERT_TRUE(dm.GetDicStundentafelFaecher());
  ASSERT_NO_FATAL_FAILURE(LadeUV());

  QString klassen, faecher;
  StundentafelFilter(8, klassen, faecher);
  EXPECT_EQ(klassen, "6b;");
  EXPECT_EQ(faecher, "M;EK;");
  // 6b has M already; EK twice in the table gives one lesson.
  const QList<tUnterricht> neu = StundentafelUnterrichte(8);
  ASSERT_EQ(neu.size(), 1);
  EXPECT_EQ(neu[0].Klasse, "6b");
  EXPECT_EQ(neu[0].Fachlehrer, "EKL");
  const qsizetype vorher = KibDat.lstUV.size();
  ASSERT_TRUE(SchreibeStundentafelUnterrichte(dm, 8, nullptr));
  EXPECT_EQ(KibDat.lstUV.size(), vorher + 1);
  EXPECT_EQ(Konto("EKL"), "1 ~" + QString::number(vorher) + ";");
  ASSERT_TRUE(SchreibeStundentafelUnterrichte(dm, 8, nullptr));
  EXPECT_EQ(KibDat.lstUV.size(), vorher + 1);

  // A year group without a class.
  StundentafelFilter(9, klassen, faecher);
  EXPECT_EQ(klassen, "");
  EXPECT_TRUE(StundentafelUnterrichte(9).isEmpty());
}
