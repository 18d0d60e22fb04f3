// The reconciliation of planned and Zenrol courses: pairing, colours and
// statistics in memory; the copies, the full export and the full import on
// the tiny demo school's Zenrol file and a planning file. The same copies
// run on the PostgreSQL test server in ZenrolReconciliationPgTest.
#include "zenrol/sync/ZenrolReconciliation.h"

#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/sync/ReconciliationCases.h"

using namespace zenroltest;
using namespace Qt::StringLiterals;

namespace {

// Planned and Zenrol courses made by these two helpers agree in subject 12, year group "07", 3
// hours, 1.5 class hours and teacher MUE, so short name, link, hours and visibility decide each
// case. rk is the link RK_ID, -1 for none.
tKursDaten Kurs(int id, const QString& bez, int rk, bool sichtbar = true) {
  tKursDaten k;
  k.ID = id;
  k.sID = QString::number(id);
  k.KurzBez = bez;
  k.Fach_ID = 12;
  k.ASDJahrgang = u"07"_s;
  k.WochenStd = 3;
  k.WochenstdKL = 1.5;
  k.LehrerKrz = u"MUE"_s;
  k.Min = 2;
  k.Max = 20;
  k.RK_ID = rk;
  k.SichtBar = sichtbar;
  return k;
}

// kl varies the class hours, to test the comparison at one decimal.
tZenrolKurs ZKurs(int id, const QString& bez, double kl = 1.5) {
  tZenrolKurs z;
  z.ID = id;
  z.KurzBez = bez;
  z.Fach_ID = 12;
  z.ASDJahrgang = u"07"_s;
  z.WochenStd = 3;
  z.WochenstdKL = kl;
  z.LehrerKrz = u"MUE"_s;
  return z;
}

// Empties the global containers before and after each test, since the pairing works on KibDat.
class AbgleichSpeicher : public ::testing::Test {
 protected:
  void SetUp() override { KibDat.ClearContainers(); }
  void TearDown() override { KibDat.ClearContainers(); }
};

// A link wins over a twin in the key fields; without a link the first twin
// by ID pairs; a hidden course pairs with nothing; decimal hours count at
// one decimal; a link to a Zenrol course that is not loaded does not count.
TEST_F(AbgleichSpeicher, PairingTakesTheLinkFirstThenTheFirstTwin) {
  // Cases traced: with no link, course 4 named IF-7a pairs with Zenrol 50, and course 9, named
  // IF-7b, keeps -1. Course 9's link to 50 is ignored while 9 is hidden, and course 4 named X
  // matches nothing. Course 4's link to the unloaded 77 does not count, so the twin 50 pairs and
  // RK_ID becomes 50.
  const struct {
    const char* fall;
    QList<tKursDaten> kurse;
    tZenrolKurs zenrol;
    int erwartetKursID;  // Kurs_ID of the Zenrol course
    int kurs;            // this planned course ...
    int erwartetRK;      // ... gets this RK_ID
  } faelle[] = {
      {"linked to 9, 4 agrees", {Kurs(4, u"IF-7a"_s, -1), Kurs(9, u"IF-7b"_s, 50)}, ZKurs(50, u"IF-7a"_s), 9, 9, 50},
      {"no link: the twin", {Kurs(4, u"IF-7a"_s, -1), Kurs(9, u"IF-7b"_s, -1)}, ZKurs(50, u"IF-7a"_s), 4, 9, -1},
      {"first twin by ID", {Kurs(4, u"IF-7a"_s, -1), Kurs(9, u"IF-7a"_s, -1)}, ZKurs(50, u"IF-7a"_s), 4, 9, 50},
      {"hidden link", {Kurs(4, u"X"_s, -1), Kurs(9, u"IF-7a"_s, 50, false)}, ZKurs(50, u"IF-7a"_s), -1, 4, -1},
      {"1.4999... is 1.5", {Kurs(4, u"IF-7a"_s, -1)}, ZKurs(50, u"IF-7a"_s, 1.4999999), 4, 4, 50},
      {"1.4 is not 1.5", {Kurs(4, u"IF-7a"_s, -1)}, ZKurs(50, u"IF-7a"_s, 1.4), -1, 4, -1},
      {"link to an unloaded course", {Kurs(4, u"IF-7a"_s, 77)}, ZKurs(50, u"IF-7a"_s), 4, 4, 50},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    KibDat.ClearContainers();
    for (const tKursDaten& k : f.kurse) KibDat.dicKursDaten.insert(k.ID, k);
    KibDat.dicZenrolKurse.insert(f.zenrol.ID, f.zenrol);
    // The look-ups of single courses agree with the pairing of all.
    EXPECT_EQ(GetKursIDByZenrolKurs(f.zenrol), f.erwartetKursID);
    EXPECT_EQ(GetZenrolKursIDByKurs(KibDat.dicKursDaten[f.kurs]), f.erwartetRK);
    // Mode 2 writes both sides; the next test shows mode 0 writing only Kurs_ID and mode 1 only
    // RK_ID.
    SyncKursIDs(2);
    EXPECT_EQ(KibDat.dicZenrolKurse[f.zenrol.ID].Kurs_ID, f.erwartetKursID);
    EXPECT_EQ(KibDat.dicKursDaten[f.kurs].RK_ID, f.erwartetRK);
  }
}

// Mode 0 leaves the planned links, mode 1 the Zenrol links alone.
TEST_F(AbgleichSpeicher, PairingModesTouchOnlyTheirSide) {
  // The planned link 12345 points at no loaded course; mode 0 must still leave it.
  KibDat.dicKursDaten.insert(4, Kurs(4, u"IF-7a"_s, 12345));
  KibDat.dicZenrolKurse.insert(50, ZKurs(50, u"IF-7a"_s));
  KibDat.dicZenrolKurse[50].Kurs_ID = 777;
  SyncKursIDs(0);
  EXPECT_EQ(KibDat.dicZenrolKurse[50].Kurs_ID, 4);
  EXPECT_EQ(KibDat.dicKursDaten[4].RK_ID, 12345);
  KibDat.dicZenrolKurse[50].Kurs_ID = 777;
  SyncKursIDs(1);
  EXPECT_EQ(KibDat.dicKursDaten[4].RK_ID, 50);
  EXPECT_EQ(KibDat.dicZenrolKurse[50].Kurs_ID, 777);
}

TEST_F(AbgleichSpeicher, CourseAndMemberColours) {
  // Course 4 links to an equal Zenrol course (gleich), course 5 to one with another short name
  // (verschieden), and course 6 has no link, which gives no colour.
  KibDat.dicKursDaten.insert(4, Kurs(4, u"IF-7a"_s, 50));
  KibDat.dicKursDaten.insert(5, Kurs(5, u"IF-7b"_s, 51));
  KibDat.dicKursDaten.insert(6, Kurs(6, u"IF-7c"_s, -1));
  KibDat.dicKursDaten[5].Farbe = 0x0000FF;
  KibDat.dicZenrolKurse.insert(50, ZKurs(50, u"IF-7a"_s));
  KibDat.dicZenrolKurse.insert(51, ZKurs(51, u"anders"_s));
  // White on course 4 is treated as no course colour, whereas the blue of course 5 is passed on as
  // BezFarbe.
  KibDat.dicKursDaten[4].Farbe = kFarbeWeiss;
  SyncKursIDs(2);
  const QList<ReconciledCourseRow> k = AbgleichKursZeilen();
  ASSERT_EQ(k.size(), 3);
  EXPECT_EQ(k[0].Farbe, kAbgleichGleich);
  EXPECT_EQ(k[1].Farbe, kAbgleichVerschieden);
  EXPECT_EQ(k[2].Farbe, kAbgleichKeineFarbe);
  EXPECT_EQ(k[0].BezFarbe, kAbgleichKeineFarbe) << "white is no course colour";
  EXPECT_EQ(k[1].BezFarbe, 0x0000FF);
  const QList<ReconciledCourseRow> z = AbgleichZenrolKursZeilen();
  ASSERT_EQ(z.size(), 2);
  // Zenrol rows carry the paired planned course as Link.
  EXPECT_EQ(z[0].Link, 4);
  EXPECT_EQ(z[0].Farbe, kAbgleichGleich);
  EXPECT_EQ(z[1].Link, 5);
  EXPECT_EQ(z[1].Farbe, kAbgleichVerschieden);

  // note is the same pupil with another grade, anderer is another pupil. The same row found gives
  // gleich, the pupil found with another grade gives kBelegungVerschieden, and the pupil not found
  // gives no colour. The copy actions follow: Gleich, Aendern, Neu.
  const ReconciledEnrolmentRow a{1, 7, u"7a"_s, u"Abel"_s, u"Ada"_s, u"WP"_s, u"2"_s};
  ReconciledEnrolmentRow note = a;
  note.Note = u"3"_s;
  ReconciledEnrolmentRow anderer = a;
  anderer.SchuelerID = 8;
  EXPECT_EQ(BelegungFarbe(a, {a}), kAbgleichGleich);
  EXPECT_EQ(BelegungFarbe(a, {anderer, note}), kBelegungVerschieden);
  EXPECT_EQ(BelegungFarbe(a, {anderer}), kAbgleichKeineFarbe);
  EXPECT_EQ(ZeilenKopie(a, {a}), RowCopyAction::Gleich);
  EXPECT_EQ(ZeilenKopie(note, {a}), RowCopyAction::Aendern);
  EXPECT_EQ(ZeilenKopie(a, {anderer}), RowCopyAction::Neu);
}

TEST_F(AbgleichSpeicher, StatisticsPerPlannedCourse) {
  auto schueler = [](int id) {
    tSchueler s;
    s.ID = id;
    s.Klasse = u"7a"_s;
    s.Nachname = u"N"_s + QString::number(id);
    s.Vorname = u"V"_s;
    return s;
  };
  auto wahl = [&](int sid, int zw, const QString& note) {
    TKursWahl w;
    w.ID = sid * 10;
    w.Schueler = schueler(sid);
    // ZW names the planned course of the choice, so pupil 1 counts in course A.
    w.Wuensche.ZW = zw;
    w.Note = note;
    KibDat.lstKursWahlen.append(w);
  };
  auto mitglied = [&](int sid, int kurs, const QString& note) {
    TZenrolKursWahl w;
    w.ID = sid * 100;
    w.Schueler = schueler(sid);
    w.Kurs_ID = kurs;
    w.Note = note;
    KibDat.lstZenrolKursWahlen.append(w);
  };
  KibDat.dicKursDaten.insert(1, Kurs(1, u"A"_s, -1));  // members, no link
  KibDat.dicKursDaten.insert(2, Kurs(2, u"B"_s, -1));  // empty, no link
  KibDat.dicKursDaten.insert(3, Kurs(3, u"C"_s, 30));  // equal members
  KibDat.dicKursDaten.insert(4, Kurs(4, u"D"_s, 40));  // one extra Zenrol member
  // Hidden course E does not appear in the statistics.
  KibDat.dicKursDaten.insert(5, Kurs(5, u"E"_s, 50, false));
  for (int id : {30, 40}) KibDat.dicZenrolKurse.insert(id, ZKurs(id, u"Z"_s));
  wahl(1, 1, u"2"_s);
  wahl(2, 3, u"2"_s);
  mitglied(2, 30, u"2"_s);
  wahl(3, 4, u"1"_s);
  mitglied(3, 40, u"1"_s);
  mitglied(4, 40, u"1"_s);
  const QStringList z = KursStatistikZeilen(nullptr);
  const QString t = SpaltenTrenner;
  // A has a choice but no link: "nicht exp.". B is empty without a link: "i.O.". C has one choice
  // and one Zenrol member in 30: "i.O.". D has one choice against two members in 40: "Fehler".
  EXPECT_EQ(z, (QStringList{QStringList{"A", "MUE", "2", "1", "20", "", "", "", "nicht exp."}.join(t),
                            QStringList{"B", "MUE", "2", "0", "20", "", "", "", "i.O."}.join(t),
                            QStringList{"C", "MUE", "2", "1", "20", "30", "1", "1", "i.O."}.join(t),
                            QStringList{"D", "MUE", "2", "1", "20", "40", "2", "1", "Fehler"}.join(t)}));
}

class AbgleichDatei : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    szene.Aufbauen(tmp.path());
  }
  void TearDown() override {
    szene.Abbauen();
    ZenrolDemoTest::TearDown();
  }
  QString Prot() const { return QTextDocumentFragment::fromHtml(protocolText()).toPlainText(); }
  AbgleichSzene szene;
};

TEST_F(AbgleichDatei, PupilCopiesWriteOnlyWhatDiffers) { PupilCopiesWriteOnlyWhatDiffers(szene); }

TEST_F(AbgleichDatei, FullExportLeavesTheCoursesAndTheAssignedPupils) {
  FullExportLeavesTheCoursesAndTheAssignedPupils(szene, [this] { return Prot(); });
}

TEST_F(AbgleichDatei, FullImportDeletesOnlyTheProfilesCoursesAndChoices) {
  FullImportDeletesOnlyTheProfilesCoursesAndChoices(szene);
}

TEST_F(AbgleichDatei, ADeletedCourseNeverLendsItsNumber) { ADeletedCourseNeverLendsItsNumber(szene); }

TEST_F(AbgleichDatei, AnExportFollowsALinkOnlyToTheSameCourse) { AnExportFollowsALinkOnlyToTheSameCourse(szene); }

TEST_F(AbgleichDatei, DeletingAZenrolCourseTakesItsMembers) {
  // Course 501 with two members; the return value counts the Zenrol courses deleted.
  szene.ZenrolKurs(501, u"IF-7a"_s);
  szene.Mitglieder(501, {{0, u"2"_s}, {1, u"3"_s}});
  ASSERT_TRUE(LadeAbgleichDaten(szene.dm));
  kibtest::DialogScript keine;
  EXPECT_EQ(LoescheZenrolKurse(szene.dm, {501}, nullptr), 1);
  EXPECT_EQ(szene.Zenrol(u"SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = 501"_s), "0");
  EXPECT_EQ(szene.Zenrol(u"SELECT COUNT(*) FROM Kurse"_s), "0");
}

// Deleting a Zenrol course and clearing the planned courses' links to it
// are one operation: when either database refuses, neither changes.
TEST_F(AbgleichDatei, DeletingAZenrolCourseChangesBothFilesOrNeither) {
  // Each trigger makes one side refuse: on the planning side the clearing of RK_ID, on the Zenrol
  // side the delete. Either way nothing is deleted, one error is shown, and both files and the
  // in-memory link keep 501.
  const struct {
    const char* fall;
    bool planung;  // the trigger refuses in the planning file, else in Zenrol
    const char* sql;
  } faelle[] = {
      {"the planning file refuses", true,
       "CREATE TRIGGER gesperrt BEFORE UPDATE OF RK_ID ON Kurse BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"},
      {"Zenrol refuses", false,
       "CREATE TRIGGER gesperrt BEFORE DELETE ON Kurse BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"},
  };
  szene.Kurs(5, u"IF-7a"_s, u"WP"_s, 501);
  szene.ZenrolKurs(501, u"IF-7a"_s);
  szene.Mitglieder(501, {{0, u"2"_s}, {1, u"3"_s}});
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    if (f.planung)
      szene.dm.conKib.execute(QString::fromLatin1(f.sql));
    else
      conZenrol()->execute(QString::fromLatin1(f.sql));
    // The data are reloaded before each case, so memory matches the files.
    ASSERT_TRUE(LadeAbgleichDaten(szene.dm));
    kibtest::DialogScript fehler({mrOk});
    EXPECT_EQ(LoescheZenrolKurse(szene.dm, {501}, nullptr), 0);
    EXPECT_EQ(fehler.shown().size(), 1) << "one error report";
    EXPECT_EQ(szene.Zenrol(u"SELECT COUNT(*) FROM Kurse WHERE ID = 501"_s), "1");
    EXPECT_EQ(szene.Zenrol(u"SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = 501"_s), "2");
    EXPECT_EQ(szene.Planung(u"SELECT RK_ID FROM Kurse WHERE ID = 5"_s), "501");
    EXPECT_EQ(KibDat.dicKursDaten[5].RK_ID, 501);
    // The trigger is dropped, so the next case meets only its own.
    if (f.planung)
      szene.dm.conKib.execute(u"DROP TRIGGER gesperrt"_s);
    else
      conZenrol()->execute(u"DROP TRIGGER gesperrt"_s);
  }
}

TEST_F(AbgleichDatei, AFailedTransferLeavesTheZenrolCourseUnchanged) {
  AFailedTransferLeavesTheZenrolCourseUnchanged(szene);
}

}  // namespace
