// Zenrol courses, course teachers and a pupil's performance history on the
// demo school in a real PostgreSQL server in the central access mode.
// scripts/test starts the server (KIBANO_PG_*); without one the tests skip.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/sync/PupilPerformanceData.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;
using kib::demoschool::kSecondSchulnrEigner;

namespace {

// The fixture adds nothing to PgTinySchoolTest; each test here works on the demo school through
// conZenrol().
class ZenrolSyncPgTest : public PgTinySchoolTest {};

TEST_F(ZenrolSyncPgTest, ExportOfACourseAndItsTeacherUnderTheOwnerNumber) {
  // KibDat is global state shared with other tests, so the containers are emptied and SchulDaten
  // saved here, then both are restored at the end of the test.
  KibDat.ClearContainers();
  const tZenroldaten savedSchul = KibDat.SchulDaten;
  // The exported course takes its Jahr from SchulDaten.Schuljahr, which the check on 2031 below
  // relies on.
  KibDat.SchulDaten.Schuljahr = 2031;
  KibDat.SchulDaten.Abschnitt = 1;
  tLehrer l;
  l.ID = 72;
  l.Kuerzel = "SCH";
  // Teacher 72 with the short name SCH lets the course's Zusatzkraft "SCH" resolve to Lehrer_ID 72
  // in KursLehrer. MUE is not registered, and only the SCH row is expected.
  KibDat.dicLehrer.insert(72, l);
  tKursDaten k;
  k.ID = 5;
  k.KurzBez = "IF-7a";
  k.KursArt = "WP";
  k.Fach_ID = 12;
  k.WochenStd = 3;
  k.LehrerKrz = "MUE";
  k.Zusatzkraft = "SCH";
  k.WochenstdZK = 1.5;
  // With RK_ID -1 the first export is expected to create a new course and return 1. Once RK_ID
  // holds the new ID, a second export is expected to return 0.
  k.RK_ID = -1;
  TDMKib dm;
  int zid = 0;
  QString text;
  kibtest::DialogScript noDialogs;
  // The new ID is expected to be the current maximum plus one, for example 41 when the table's
  // highest ID is 40. It is read before the export.
  const qint64 erwartet = conZenrol()->query("SELECT MAX(ID) FROM Kurse").rows[0][0].toLongLong() + 1;
  ASSERT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 1) << text.toStdString();
  EXPECT_EQ(zid, erwartet);
  const kib::SqlRows r = conZenrol()->query("SELECT Jahr, Sichtbar, SchulnrEigner FROM Kurse WHERE ID = ?", {zid});
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r.rows[0][0].toInt(), 2031);
  EXPECT_EQ(r.rows[0][1].toString(), "+");
  EXPECT_EQ(r.rows[0][2].toLongLong(), kSchulnrEigner);
  const kib::SqlRows kl =
      conZenrol()->query("SELECT Lehrer_ID, Anteil, SchulnrEigner FROM KursLehrer WHERE Kurs_ID = ?", {zid});
  ASSERT_EQ(kl.size(), 1);
  EXPECT_EQ(kl.rows[0][0].toInt(), 72);
  // The share of the additional teacher is the course's WochenstdZK, 1.5, not its WochenStd of 3.
  EXPECT_DOUBLE_EQ(kl.rows[0][1].toDouble(), 1.5);
  k.RK_ID = zid;
  EXPECT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 0) << text.toStdString();

  // The other school does not see the course.
  ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSecondSchulnrEigner);
  int id = 0;
  EXPECT_FALSE(ExistZenrolKurs(k, id));
  KibDat.SchulDaten = savedSchul;
  KibDat.ClearContainers();
}

TEST_F(ZenrolSyncPgTest, PerformanceHistoryOfADemoPupil) {
  // The expected count is the number of learning-section rows of the first pupil in the demo
  // table, capped at MaxLA.
  const kib::demoschool::Table& la = *TinySchool().table(u"SchuelerLernabschnittsdaten");
  const qint64 sid = std::get<qint64>(la.at(0, u"Schueler_ID"));
  int erwartet = 0;
  for (size_t i = 0; i < la.rows.size(); ++i)
    if (std::get<qint64>(la.at(i, u"Schueler_ID")) == sid) ++erwartet;
  tSchuelerLeistungsdaten ld;
  kibtest::DialogScript noDialogs;
  GetSchuelerLeistungsdaten(int(sid), false, ld);
  EXPECT_EQ(ld.AnzahlLA, std::min(erwartet, tSchuelerLeistungsdaten::MaxLA));
  // The sections must be ordered by Jahr*10+Abschnitt: 2030 section 2 gives 20302, which comes
  // before 2031 section 1 at 20311.
  for (int i = 1; i < ld.AnzahlLA; ++i)
    EXPECT_LE(ld.LD[i - 1].Jahr * 10 + ld.LD[i - 1].Abschnitt, ld.LD[i].Jahr * 10 + ld.LD[i].Abschnitt);
}

}  // namespace
