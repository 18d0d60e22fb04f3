// Class lessons written into the tiny demo school on a real PostgreSQL
// server in the central access mode: counters, NULL for unset hours, the
// owner number, the other school's rows, and the Zenrol import.
// scripts/test starts the server (KIBANO_PG_*); without one the tests skip.
#include <gtest/gtest.h>

#include "teaching/LessonFileImport.h"
#include "teaching/LessonZenrolSync.h"
#include "tests/support/DialogScript.h"
#include "tests/teaching/LessonSyncFixture.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "zenrol/ZenrolQueries.h"

using namespace Qt::Literals::StringLiterals;
using namespace lessontest;
using kib::demoschool::kSecondSchulnrEigner;

namespace {

class LessonSyncPg : public zenroltest::PgTinySchoolTest {
 protected:
  void SetUp() override {
    PgTinySchoolTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    c = PrepareClass(20);
    kibtest::DialogScript noDialogs;
    KibDat.ZenrolLDIDIsAutoInc = IsZenrolAutoIncField(u"SchuelerLeistungsdaten"_s, u"ID"_s);
  }

  QString OtherSchool(int fach) {
    const kib::SqlRows r = Con().query(
        u"SELECT COUNT(*), MAX(FachLehrer) FROM SchuelerLeistungsdaten WHERE SchulnrEigner = ? AND Fach_ID = ?"_s,
        {kSecondSchulnrEigner, fach});
    return r.rows[0][0].toString() + u"|"_s + r.rows[0][1].toString();
  }

  SyncClass c;
};

TEST_F(LessonSyncPg, SingleLessonUnderTheOwnerNumber) {
  const tUnterricht ud = Lesson(c.fachD);
  EqualDifferentNone(c, ud, 5, 3);
  const QString andere = OtherSchool(c.fachD);
  KibDat.lstUV << ud;
  TransferCounts z;
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, ud.ID, kSchuljahr, kAbschnitt, true, z));
  EXPECT_EQ(TransferResultText(z), u"Zuweisungen: 12\rBereits vorhanden: 5\rErsetzungen: 3"_s);
  EXPECT_EQ(KibDat.lstUV[0].AnzahlSchueler, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Rows(c.la[i], c.fachD), QStringList{u"MEI|4|NULL|+|NULL"_s}) << i;
  const kib::SqlRows eigner = Con().query(
      u"SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Fach_ID = ? AND FachLehrer = 'MEI' AND SchulnrEigner = ? "
      u"AND Abschnitt_ID IN (SELECT ID FROM SchuelerLernabschnittsdaten WHERE Klasse = '5a' AND Jahr = ? AND "
      u"Abschnitt = ?)"_s,
      {c.fachD, kSchulnrEigner, kSchuljahr, kAbschnitt});
  EXPECT_GE(eigner.rows[0][0].toInt(), 20);
  EXPECT_EQ(OtherSchool(c.fachD), andere);

  QStringList fehler;
  ASSERT_TRUE(GetUVFehlerFromZenrolSchuelerLA(KibDat, nullptr, fehler, u"5a"_s, kSchuljahr, kAbschnitt,
                                              QString::number(ud.ID) + u";"_s));
  EXPECT_TRUE(fehler.isEmpty()) << fehler.join(u'\n').toStdString();
}

TEST_F(LessonSyncPg, ZenrolImportCountsThePupils) {
  EqualDifferentNone(c, Lesson(c.fachD), 20, 0);
  QList<tUnterricht> l;
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(GetLstUVFromZenrol(KibDat, nullptr, kSchuljahr, kAbschnitt, u"5a;"_s, u"D;"_s, l));
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].AnzahlSchueler, 20);
  EXPECT_EQ(l[0].WochenstdZusatzkraft, -1);
}

// The file-to-Zenrol path on the server: the bad line stays out, the
// writer refuses the impossible hours there too.
TEST_F(LessonSyncPg, TimetableFileToZenrol) { TimetableFileToZenrol(c); }

}  // namespace
