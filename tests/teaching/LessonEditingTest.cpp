// The write path of single lessons with the teachers' accounts, the
// selection and transaction of the bulk deletion, and the lessons an hour
// table adds, on the small planning file.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/Messages.h"
#include "platform/SqlDb.h"
#include "teaching/LessonEditing.h"
#include "tests/support/DialogScript.h"
#include "tests/support/OtherProgram.h"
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
  // The accounts with each account's positions in order: a booking appends
  // where a fresh build counts in list order.
  static QStringList KontenGeordnet() {
    QStringList out;
    for (auto it = KibDat.dicLehrerUV.cbegin(); it != KibDat.dicLehrerUV.cend(); ++it) {
      QStringList pos = it->UV.IDs.split(';', Qt::SkipEmptyParts);
      std::sort(pos.begin(), pos.end());
      out << it.key() + ": " + QString::number(it->UV.Ist) + " " + pos.join(';');
    }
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
  ASSERT_EQ(SchreibeUnterricht(dm, '+', neu, -1), LessonChange::Written);
  const int pos = static_cast<int>(KibDat.lstUV.size()) - 1;
  EXPECT_EQ(neu.ID, 4);
  EXPECT_EQ(KibDat.lstUV[pos].ID, 4);
  EXPECT_EQ(Konto("EKL"), "2 ~" + QString::number(pos) + ";");
  EXPECT_EQ(Dump("UV").split('\n').last(), "4|K|7c|EKL|NULL|PUK|PUK|+|-|15|NULL|2|NULL|NULL");

  // Deleting the lesson at position 0 moves every later position: the
  // accounts are those of a fresh build.
  tUnterricht erster = KibDat.lstUV[0];
  ASSERT_EQ(SchreibeUnterricht(dm, '-', erster, 0), LessonChange::Written);
  const QStringList nachher = Konten();
  DicLehrerUVBilden();
  EXPECT_EQ(nachher, Konten());
  EXPECT_EQ(Konto("EKL"), "2 ~" + QString::number(pos - 1) + ";");
  EXPECT_EQ(db().query("SELECT COUNT(*) FROM UV WHERE ID = 1").rows[0][0].toInt(), 0);

  // A lesson the table no longer has is written nowhere and leaves the
  // list; the accounts are those of a fresh build.
  QList<qint64> vorher = IDs();
  tUnterricht weg = KibDat.lstUV[0];
  db().exec("DELETE FROM UV WHERE ID = " + QString::number(weg.ID));
  const QString tabelle = Dump("UV");
  weg.Wochenstunden = 9;
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_EQ(SchreibeUnterricht(dm, 'e', weg, 0), LessonChange::Gone);
    EXPECT_EQ(script.shown().size(), 1);
  }
  vorher.removeFirst();
  EXPECT_EQ(IDs(), vorher);
  EXPECT_EQ(Dump("UV"), tabelle);
  const QStringList konten = Konten();
  DicLehrerUVBilden();
  EXPECT_EQ(konten, Konten());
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

// Another program writes the same lesson between this program's load and
// its save: only the fields changed here are written, a field both changed
// keeps the other program's value and is reported, a deleted lesson is
// reported and leaves the list. Lesson ID 1 is 5a D MEI 4 h with SCH 2 h.
TEST_F(LessonEditing, SavingALessonKeepsWhatAnotherProgramStoredMeanwhile) {
  const struct {
    const char* fall;
    const char* anderes;  // what the other program does to row 1
    char mode;
    const char* lehrer;  // this program's change ("" keeps MEI)
    int stunden;         // this program's change (-2 keeps 4)
    LessonChange ergebnis;
    const char* zeile;      // row 1 afterwards: teacher/hours/additional teacher/its hours, "" when gone
    const char* meldung;    // part of the one message shown, "" for none
    const char* protokoll;  // the one protocol line, "" for none
  } cases[] = {
      {"another field", "UPDATE UV SET Wochenstunden = 6 WHERE ID = 1", 'e', "EKL", -2, LessonChange::Written,
       "EKL/6/SCH/2", "", "UV - Datensatz ändern: 5a, D, PUK: EKL (6) SCH (2) "},
      {"the additional teacher", "UPDATE UV SET Zusatzkraft = NULL, WochenstdZusatzkraft = NULL WHERE ID = 1", 'e', "",
       5, LessonChange::Written, "MEI/5//", "", "UV - Datensatz ändern: 5a, D, PUK: MEI (5) "},
      {"the same field", "UPDATE UV SET FachLehrer = 'SCH' WHERE ID = 1", 'e', "EKL", -2, LessonChange::Conflict,
       "SCH/4/SCH/2", "Lehrkraft: „SCH“ (nicht gespeichert: „EKL“)", ""},
      {"the same field and another one", "UPDATE UV SET FachLehrer = 'SCH' WHERE ID = 1", 'e', "EKL", 5,
       LessonChange::Conflict, "SCH/5/SCH/2", "Ihre übrigen Änderungen wurden gespeichert.",
       "UV - Datensatz ändern: 5a, D, PUK: SCH (5) SCH (2) "},
      {"the same change", "UPDATE UV SET FachLehrer = 'EKL' WHERE ID = 1", 'e', "EKL", -2, LessonChange::Unchanged,
       "EKL/4/SCH/2", "", ""},
      {"deleted", "DELETE FROM UV WHERE ID = 1", 'e', "EKL", -2, LessonChange::Gone, "",
       "Der Unterricht 5a, D wurde inzwischen von einem anderen Programm gelöscht.", ""},
      {"deleted before a deletion", "DELETE FROM UV WHERE ID = 1", '-', "", -2, LessonChange::Gone, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fall);
    Erzeuge();
    ASSERT_NO_FATAL_FAILURE(Ergaenze());
    ASSERT_NO_FATAL_FAILURE(LadeUV());
    ASSERT_EQ(KibDat.lstUV[0].ID, 1);
    const QString andereZeilen = Dump("UV").section('\n', 1);
    QList<qint64> ids = IDs();
    ASSERT_NO_FATAL_FAILURE(kibtest::OtherProgramWrites(db().fileName(), c.anderes));

    tUnterricht ud = KibDat.lstUV[0];
    if (*c.lehrer) ud.Fachlehrer = c.lehrer;
    if (c.stunden != -2) ud.Wochenstunden = c.stunden;
    kibtest::DialogScript script({mrOk});
    EXPECT_EQ(SchreibeUnterricht(dm, c.mode, ud, 0), c.ergebnis);

    const QString zeile = Wert(
                              "SELECT FachLehrer || '/' || Wochenstunden || '/' || IFNULL(Zusatzkraft, '') || '/' || "
                              "IFNULL(WochenstdZusatzkraft, '') FROM UV WHERE ID = 1")
                              .toString();
    EXPECT_EQ(zeile, QString::fromUtf8(c.zeile));
    EXPECT_EQ(Dump("UV").section('\n', *c.zeile ? 1 : 0), andereZeilen) << "the other rows stay";
    if (*c.meldung) {
      ASSERT_EQ(script.shown().size(), 1);
      const QString text = script.shown()[0].instruction + "\n" + script.shown()[0].content;
      EXPECT_TRUE(text.contains(QString::fromUtf8(c.meldung))) << text.toStdString();
      EXPECT_TRUE(text.contains("5a, D")) << text.toStdString();
    } else {
      EXPECT_TRUE(script.shown().isEmpty());
    }
    EXPECT_EQ(Protokoll(), *c.protokoll ? QStringList{QString::fromUtf8(c.protokoll)} : QStringList{});

    // The list holds the lesson as stored, or no longer holds it; the
    // accounts count what the list holds.
    if (*c.zeile) {
      const tUnterricht& l = KibDat.lstUV[0];
      EXPECT_EQ(l.ID, 1);
      EXPECT_EQ(QStringLiteral("%1/%2/%3/%4")
                    .arg(l.Fachlehrer)
                    .arg(l.Wochenstunden)
                    .arg(l.Zusatzkraft)
                    .arg(l.WochenstdZusatzkraft == -1 ? QString() : QString::number(l.WochenstdZusatzkraft)),
                QString::fromUtf8(c.zeile));
      EXPECT_EQ(IDs(), ids);
    } else {
      ids.removeFirst();
      EXPECT_EQ(IDs(), ids);
    }
    const QStringList konten = KontenGeordnet();
    DicLehrerUVBilden();
    EXPECT_EQ(konten, KontenGeordnet());
    EXPECT_EQ(db().transactionDepth(), 0);
  }
}

// The bulk deletion takes its lessons out of the list in one pass at the
// end: the list, the accounts, the table and the protocol end as after
// deleting one lesson after another through the single-lesson write path,
// highest position first.
TEST_F(LessonEditing, BulkDeletionEndsAsDeletingOneLessonAfterAnother) {
  const struct {
    const char* klassen;
    const char* faecher;
  } cases[] = {{"5a;6b;", "M;D;"}, {"5a;", ""}, {"5a;6b;", ""}, {"6b;", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.klassen) + " " + c.faecher);
    QList<qint64> liste;
    QStringList konten;
    QString tabelle;
    QStringList zeilen;
    {
      kib::SqlTransaction nurZumVergleich(db());
      ASSERT_NO_FATAL_FAILURE(LadeUV());
      const qsizetype vorher = Protokoll().size();
      for (const int p : DeleteUVPositionen(c.klassen, c.faecher)) {
        tUnterricht ud = KibDat.lstUV[p];
        ASSERT_EQ(SchreibeUnterricht(dm, '-', ud, p), LessonChange::Written);
      }
      liste = IDs();
      konten = Konten();
      tabelle = Dump("UV");
      zeilen = Protokoll().mid(vorher);
    }
    kib::SqlTransaction nurZumVergleich(db());
    ASSERT_NO_FATAL_FAILURE(LadeUV());
    const qsizetype vorher = Protokoll().size();
    ASSERT_TRUE(LoescheUnterrichte(dm, c.klassen, c.faecher, nullptr));
    EXPECT_EQ(IDs(), liste);
    EXPECT_EQ(Konten(), konten);
    EXPECT_EQ(Dump("UV"), tabelle);
    EXPECT_FALSE(zeilen.isEmpty());
    EXPECT_EQ(Protokoll().mid(vorher), zeilen);
  }
}

// The bulk deletion reaches its aim also where another program deleted a
// lesson first.
TEST_F(LessonEditing, BulkDeletionPassesOverALessonAnotherProgramDeleted) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  ASSERT_NO_FATAL_FAILURE(kibtest::OtherProgramWrites(db().fileName(), "DELETE FROM UV WHERE ID = 2"));
  kibtest::DialogScript keine;
  EXPECT_TRUE(LoescheUnterrichte(dm, "5a;", "", nullptr));
  EXPECT_TRUE(keine.shown().isEmpty());
  EXPECT_EQ(Dump("UV").section('|', 0, 0), "3");
  EXPECT_TRUE(DeleteUVPositionen("5a;", "").isEmpty());
}

// A derived course lesson has no row: a change of it writes nothing, is not
// taken for a lesson another program deleted, and stays in the list.
TEST_F(LessonEditing, ACourseLessonIsNeitherWrittenNorDroppedAsDeleted) {
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  const int pos = static_cast<int>(KibDat.lstUV.size()) - 1;
  ASSERT_LT(KibDat.lstUV[pos].ID, 0);
  const QString tabelle = Dump("UV");
  const QList<qint64> liste = IDs();
  kibtest::DialogScript keine;
  for (const char mode : {'e', '-'}) {
    tUnterricht ud = KibDat.lstUV[pos];
    ud.Wochenstunden = 9;
    EXPECT_EQ(SchreibeUnterricht(dm, mode, ud, pos), LessonChange::Failed) << mode;
  }
  EXPECT_TRUE(keine.shown().isEmpty());
  EXPECT_EQ(Dump("UV"), tabelle);
  EXPECT_EQ(IDs(), liste);
}

// A table without its key (an older file) may hold an ID twice: deleting
// that ID would remove a row the user never saw, so the deletion is
// reported and takes nothing away, alone or in bulk.
TEST_F(LessonEditing, ADeletionMeetingItsIDTwiceTakesNothingAway) {
  db().exec(
      "CREATE TABLE UV2 AS SELECT * FROM UV; DROP TABLE UV; ALTER TABLE UV2 RENAME TO UV;"
      "INSERT INTO UV SELECT * FROM UV WHERE ID = 2");
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  const QString tabelle = Dump("UV");
  const QList<qint64> liste = IDs();
  const QStringList konten = Konten();
  const int pos = static_cast<int>(liste.indexOf(2));
  ASSERT_GE(pos, 0);
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "bulk" : "alone");
    kibtest::DialogScript script({mrOk});
    if (bulk) {
      EXPECT_FALSE(LoescheUnterrichte(dm, "5a;", "", nullptr));
    } else {
      tUnterricht ud = KibDat.lstUV[pos];
      EXPECT_EQ(SchreibeUnterricht(dm, '-', ud, pos), LessonChange::Failed);
    }
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE((script.shown()[0].instruction + script.shown()[0].content).contains("nicht eindeutig"));
    EXPECT_EQ(Dump("UV"), tabelle);
    EXPECT_EQ(IDs(), liste);
    EXPECT_EQ(Konten(), konten);
    for (const QString& zeile : Protokoll())
      EXPECT_FALSE(zeile.startsWith(QString::fromUtf8("UV - Datensatz löschen: 5a"))) << zeile.toStdString();
    EXPECT_EQ(db().transactionDepth(), 0);
  }
}

// Hours a week cannot hold are refused by every write of a lesson, whatever
// its source: named in one message, nothing written, the list and the
// accounts as before. A lesson stored with such hours earlier can still get
// another teacher.
TEST_F(LessonEditing, HoursOutOfRangeAreNeverStored) {
  enum Weg { Neu, Aendern, Ersetzen };
  const struct {
    const char* fall;
    Weg weg;
    int ws, zws;
    const char* genannt;
  } cases[] = {
      {"new lesson, 120 hours", Neu, 120, -1, "Wochenstunden 120"},
      {"new lesson, additional teacher 100", Neu, 2, 100, "Wochenstunden der Zusatzkraft 100"},
      {"new lesson, -2 hours", Neu, -2, -1, "Wochenstunden -2"},
      {"changed to 100 hours", Aendern, 100, 2, "Wochenstunden 100"},
      {"changed additional hours to 120", Aendern, 4, 120, "Wochenstunden der Zusatzkraft 120"},
      {"import replacing the class, 120 hours", Ersetzen, 120, -1, "Wochenstunden 120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fall);
    ASSERT_NO_FATAL_FAILURE(LadeUV());
    const QString tabelle = Dump("UV");
    const QList<qint64> liste = IDs();
    const QStringList konten = Konten();
    tUnterricht ud;
    InitUnterrichtKlasse("7c", 15, ud);
    ud.Fachlehrer = "EKL";
    if (c.weg == Aendern) ud = KibDat.lstUV[0];  // 5a D MEI 4 + SCH 2
    if (c.zws != -1 && ud.Zusatzkraft.isEmpty()) ud.Zusatzkraft = "SCH";
    ud.Wochenstunden = c.ws;
    ud.WochenstdZusatzkraft = c.zws;
    {
      kibtest::DialogScript script({mrOk});
      if (c.weg == Neu) {
        EXPECT_EQ(SchreibeUnterricht(dm, '+', ud, -1), LessonChange::Failed);
      }
      if (c.weg == Aendern) {
        EXPECT_EQ(SchreibeUnterricht(dm, 'e', ud, 0), LessonChange::Failed);
      }
      if (c.weg == Ersetzen) {
        EXPECT_FALSE(ReplaceClassLessons(dm, "7c;", "", {ud}, nullptr));
      }
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction,
                QString::fromUtf8("Unterricht mit Wochenstunden außerhalb von 0 bis 99 wird nicht gespeichert."));
      EXPECT_TRUE(script.shown()[0].content.contains(QString::fromUtf8(c.genannt) + " ungültig"))
          << script.shown()[0].content.toStdString();
    }
    EXPECT_EQ(Dump("UV"), tabelle);
    EXPECT_EQ(IDs(), liste);
    EXPECT_EQ(Konten(), konten);
  }

  // Stored with 120 hours before the check: another teacher is written, the
  // hours are left as they are.
  db().exec("UPDATE UV SET Wochenstunden = 120 WHERE ID = 1");
  ASSERT_NO_FATAL_FAILURE(LadeKlassenunterricht());
  tUnterricht alt = KibDat.lstUV[0];
  alt.Fachlehrer = "EKL";
  kibtest::DialogScript keine;
  EXPECT_EQ(SchreibeUnterricht(dm, 'e', alt, 0), LessonChange::Written);
  EXPECT_EQ(db().query("SELECT FachLehrer || ' ' || Wochenstunden FROM UV WHERE ID = 1").rows[0][0].toString(),
            "EKL 120");
}

// The same table holding two lessons under one ID, a 5a and a 6b lesson: a
// change by that ID would rewrite both, so the save is refused with a
// message naming both, whichever of them the user saved, and nothing is
// written: table, list and accounts stay.
TEST_F(LessonEditing, AChangeMeetingItsIDTwiceWritesNothing) {
  db().exec(
      "CREATE TABLE UV2 AS SELECT * FROM UV; DROP TABLE UV; ALTER TABLE UV2 RENAME TO UV;"
      "INSERT INTO UV (ID, Art, Klasse, FachLehrer, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, Fach_ID, "
      " Wochenstunden) VALUES (2, 'K', '6b', 'SCH', 'PUK', 'PUK', '+', '-', 13, 2)");
  ASSERT_NO_FATAL_FAILURE(LadeUV());
  const QString tabelle = Dump("UV");
  const auto liste = [] {
    QStringList out;
    for (const tUnterricht& u : KibDat.lstUV) out << QString::number(u.ID) + ": " + UVProtokollText(u);
    return out;
  };
  const QStringList vorher = liste();
  const QStringList konten = Konten();
  QList<int> zwei;  // the list positions of ID 2: the 5a lesson, then the 6b one
  for (int i = 0; i < KibDat.lstUV.size(); ++i)
    if (KibDat.lstUV[i].ID == 2) zwei << i;
  ASSERT_EQ(zwei.size(), 2);
  ASSERT_EQ(KibDat.lstUV[zwei[1]].Klasse, "6b");
  const struct {
    const char* fall;
    int zeile;  // of the two lessons, the one saved
    int stunden;
  } faelle[] = {{"no change", 0, -1}, {"first row changed", 0, 5}, {"second row changed", 1, 5}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    const int pos = zwei[f.zeile];
    tUnterricht ud = KibDat.lstUV[pos];
    if (f.stunden >= 0) ud.Wochenstunden = f.stunden;
    kibtest::DialogScript script({mrOk});
    EXPECT_EQ(SchreibeUnterricht(dm, 'e', ud, pos), LessonChange::Failed);
    ASSERT_EQ(script.shown().size(), 1);
    const QString meldung = script.shown()[0].instruction + script.shown()[0].content;
    EXPECT_TRUE(meldung.contains("nicht eindeutig")) << meldung.toStdString();
    EXPECT_TRUE(meldung.contains("Die ID 2 tragen: 5a, E; 6b, E.")) << meldung.toStdString();
    EXPECT_EQ(Dump("UV"), tabelle);
    EXPECT_EQ(liste(), vorher);
    EXPECT_EQ(Konten(), konten);
    for (const QString& zeile : Protokoll())
      for (const char* klasse : {"5a", "6b"})
        EXPECT_FALSE(zeile.startsWith(QString::fromUtf8("UV - Datensatz ändern: ") + klasse)) << zeile.toStdString();
    EXPECT_EQ(db().transactionDepth(), 0);
  }
}
