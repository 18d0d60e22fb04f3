// The school-year change wired to the Zenrol pupil reader: the new pupils of
// year group "05" of the demo school enter the planning file.
#include <gtest/gtest.h>

#include <QFile>

#include "core/base/Messages.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "core/store/SchoolYearChange.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/sync/ZenrolSchoolYearChange.h"

using namespace zenroltest;

namespace {

class ZenrolSchuljahreswechsel : public ZenrolDemoTest {};

TEST_F(ZenrolSchuljahreswechsel, TheNewPupilsOfYearGroupFiveAreTakenOver) {
  // The planning file is named after year and section. It is made from the bare schema inside a
  // scope, so its SqlDb is destroyed before the change opens the file.
  const QString file = tmp.filePath("Kibano_2025_1.DB3");
  {
    kib::SqlDb db;
    db.open(file, QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(KibDBSchemaSql());
  }
  const tZenroldaten saved = KibDat.SchulDaten;
  TDMKib dm;
  // The change asks one question, and it is answered with No.
  kibtest::DialogScript dialoge({mrNo});
  EXPECT_TRUE(DBKibSchuljahrWechselnMitZenrol(dm, file, nullptr));
  // Expected new pupils: active, not deleted, year group "05".
  const int neu = CountDemoRows("Schueler", [](const Table& t, size_t i) {
    return Int(t.at(i, u"Status")) == 2 && Text(t.at(i, u"Geloescht")) == "-" && Text(t.at(i, u"ASDJahrgang")) == "05";
  });
  ASSERT_GT(neu, 0);
  ASSERT_TRUE(dm.OpenDBKib(file));
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM Schueler WHERE ASDJahrgang = '05'").toInt(), neu);
  // Every pupil taken over has Geschlecht '3' or '4'.
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM Schueler WHERE Geschlecht NOT IN ('3', '4')").toInt(), 0);
  dm.CloseDBKib();
  QFile f(SchuljahrWechselProtokollDatei());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The change protocol holds one new-admission line per new pupil.
  EXPECT_EQ(QString::fromUtf8(f.readAll()).count(QString::fromUtf8("Neuaufnahme Schülerdaten: ")), neu);
  // The school data and containers the change filled are reset here, because this fixture does not
  // restore them.
  KibDat.SchulDaten = saved;
  KibDat.ClearContainers();
}

}  // namespace
