// Opening Zenrol for the program: file checks, the school record and owner
// number, the refused school that leaves everything as it was, and the
// grade list from the Zenrol-intern database.
#include <gtest/gtest.h>

#include <memory>

#include "core/base/Messages.h"
#include "core/store/DataModule.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace zenroltest;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class OpenDBZenrolTest : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    CloseZenrolDB();
    kd = std::make_unique<tKibDat>();
    tZenrolZugriff& zz = kd->AdminDaten.ZenrolZugriff;
    zz.ZugriffTyp = ztMDB;
    zz.DBDateiname = demo;
    zz.Intern_DBDateiname = intern;
    kd->SchulDaten.SchulNrEigner = -1;
  }
  std::unique_ptr<tKibDat> kd;
};

}  // namespace

TEST_F(OpenDBZenrolTest, OpensReadsTheSchoolAndLoadsTheGrades) {
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenDBZenrol(*kd, false, true));
  EXPECT_TRUE(IsZenrolDBConnected());
  EXPECT_FALSE(IsZenrolInternDBConnected()) << "the intern database is closed again";
  EXPECT_GT(kd->ZenrolDaten.SchulNrEigner, 0);
  EXPECT_FALSE(kd->ZenrolDaten.Schulbezeichnung1.isEmpty());
  const QString owner = QString::number(kd->ZenrolDaten.SchulNrEigner);
  EXPECT_EQ(kd->AdminDaten.ZenrolZugriff.SchulNrEigner, owner);
  EXPECT_EQ(ZenrolZugriffAktiv.SchulNrEigner, owner);
  EXPECT_EQ(ZenrolZugriffAktiv.DBDateiname, demo);
  EXPECT_TRUE(slZenrolTabellen.contains(S("Schueler")));
  ASSERT_FALSE(kd->slNoten.isEmpty());
  const qsizetype nurNoten = kd->slNoten.size();

  kd->SchulDaten.ErweiterteNoten = true;
  ASSERT_TRUE(OpenDBZenrol(*kd, false, true));
  EXPECT_GT(kd->slNoten.size(), nurNoten) << "all grades, not only those of kind N";

  // The planning data of this very school pass the check.
  kd->SchulDaten.SchulNrEigner = kd->ZenrolDaten.SchulNrEigner;
  EXPECT_TRUE(OpenDBZenrol(*kd, false, true));
}

TEST_F(OpenDBZenrolTest, AnotherSchoolLeavesTheStateAsItWasAndZenrolClosed) {
  // A previous state to come back to.
  kd->ZenrolDaten.Schulbezeichnung1 = S("Vorher-Schule");
  kd->ZenrolDaten.SchulNrEigner = 111111;
  kd->ZenrolDaten.Schuljahr = 2011;
  kd->AdminDaten.ZenrolZugriff.CS = S("vorher");
  kd->AdminDaten.ZenrolZugriff.SchulNrEigner = S("111111");
  kd->slNoten = {S("alt")};
  ZenrolZugriffAktiv.CS = S("aktiv vorher");
  ZenrolZugriffAktiv.SchulNrEigner = S("111111");
  slZenrolTabellen = QStringList{S("VorherTabelle")};
  kd->SchulDaten.SchulNrEigner = 123456;

  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(OpenDBZenrol(*kd, true, true));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, S("Unterschiedliche Schulnummern:"));
  EXPECT_TRUE(script.shown()[0].content.contains(S("123456")));
  EXPECT_FALSE(script.shown()[0].content.contains(S("111111")));

  EXPECT_FALSE(IsZenrolDBConnected());
  EXPECT_EQ(kd->ZenrolDaten.Schulbezeichnung1, S("Vorher-Schule"));
  EXPECT_EQ(kd->ZenrolDaten.SchulNrEigner, 111111);
  EXPECT_EQ(kd->ZenrolDaten.Schuljahr, 2011);
  EXPECT_EQ(kd->AdminDaten.ZenrolZugriff.CS, S("vorher"));
  EXPECT_EQ(kd->AdminDaten.ZenrolZugriff.SchulNrEigner, S("111111"));
  EXPECT_FALSE(kd->AdminDaten.ZenrolZugriff.IstMDBDatei);
  EXPECT_EQ(kd->SchulDaten.SchulNrEigner, 123456);
  EXPECT_EQ(kd->slNoten, QStringList{S("alt")});
  EXPECT_EQ(ZenrolZugriffAktiv.CS, S("aktiv vorher"));
  EXPECT_EQ(ZenrolZugriffAktiv.SchulNrEigner, S("111111"));
  EXPECT_EQ(slZenrolTabellen, QStringList{S("VorherTabelle")});

  // Without the check the same school is accepted.
  EXPECT_TRUE(OpenDBZenrol(*kd, true, false));
  EXPECT_TRUE(IsZenrolDBConnected());
}

TEST_F(OpenDBZenrolTest, AnUnsetOrMissingFileIsReportedUnlessSilent) {
  const QString fehlt = tmp.filePath(S("fehlt.mdb"));
  const struct {
    tZenrolZugriffTyp typ;
    QString file;
    QString message;  // empty: none expected when not silent either
  } cases[] = {
      {ztMDB, QString(), S("Zenrol-Datenbank nicht festgelegt!")},
      {ztUDL, QString(), S("Zenrol-Datenbank nicht festgelegt!")},
      {ztMDB, fehlt, S("Zenrol-Datenbank\n") + fehlt + S("\nnicht gefunden!")},
      {ztUDL, fehlt, S("Zenrol-Datenbank\n") + fehlt + S("\nnicht gefunden!")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    kd->AdminDaten.ZenrolZugriff.ZugriffTyp = c.typ;
    kd->AdminDaten.ZenrolZugriff.DBDateiname = c.file;
    {
      kibtest::DialogScript noDialogs;
      EXPECT_FALSE(OpenDBZenrol(*kd, true, true));
    }
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenDBZenrol(*kd, false, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, c.message);
    EXPECT_FALSE(IsZenrolDBConnected());
  }
}

TEST_F(OpenDBZenrolTest, AMissingInternDatabaseKeepsTheGradesAndTheAnswer) {
  kd->AdminDaten.ZenrolZugriff.Intern_DBDateiname = tmp.filePath(S("keine-intern.mdb"));
  kd->slNoten = {S("alt")};
  {
    kibtest::DialogScript noDialogs;
    EXPECT_TRUE(OpenDBZenrol(*kd, true, true));
    EXPECT_EQ(kd->slNoten, QStringList{S("alt")});
  }
  // Not silent, its own message appears and the answer stays.
  kibtest::DialogScript script({mrOk});
  EXPECT_TRUE(OpenDBZenrol(*kd, false, true));
  EXPECT_EQ(script.shown().size(), 1);
  EXPECT_EQ(kd->slNoten, QStringList{S("alt")});
  EXPECT_TRUE(IsZenrolDBConnected());
}

// Zenrol course queries that follow the course profile test their rows as
// the planning queries do once Zenrol is open: a deletion of "all" Zenrol
// courses of the profile must not reach the courses of other kinds.
TEST_F(OpenDBZenrolTest, ZenrolCourseQueriesFollowTheCourseProfile) {
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenDBZenrol(*kd, false, true));
  conZenrol()->execute("DELETE FROM Kurse");
  conZenrol()->execute(
      "INSERT INTO Kurse (ID, Jahr, Abschnitt, KurzBez, KursartAllg, Sichtbar) VALUES "
      "(901, 2026, 1, 'A', 'WP', '+'), (902, 2026, 1, 'B', 'AG', '+')");
  TDMKib dm;
  TDMKib* const savedDm = DMKib;
  const TKursProfil savedProfil = KibDat.KursProfil;
  DMKib = &dm;
  KibDat.KursProfil = TKursProfil{};
  KibDat.KursProfil.KursArten = S("WP");
  KibDat.KursProfil.ASDJahrgaenge = S("alle");
  KibDat.KursProfil.UserList = S("alle");
  const bool ok = GetDicZenrolKurse(true, false);
  const QList<int> ids = KibDat.dicZenrolKurse.keys();
  // The filter goes with the connection OpenDBZenrol made: a connection
  // opened later without it reads every course.
  CloseZenrolDB();
  const bool wiederOffen = OpenZenrolDB(ZenrolZugriffAktiv, true);
  const bool okOhne = wiederOffen && GetDicZenrolKurse(true, false);
  const QList<int> idsOhne = KibDat.dicZenrolKurse.keys();
  DMKib = savedDm;
  KibDat.KursProfil = savedProfil;
  KibDat.dicZenrolKurse.clear();
  KibDat.dicZenrolKursLehrer.clear();
  EXPECT_TRUE(ok);
  EXPECT_EQ(ids, QList<int>{901});
  EXPECT_TRUE(okOhne);
  EXPECT_EQ(idsOhne, (QList<int>{901, 902}));
}
