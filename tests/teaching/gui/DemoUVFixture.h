#pragma once
// The teaching-assignment window's fixture: the tiny demo school with the
// teachers MEI (ID 1) and SCH (ID 2) and the class lessons of 5a (D: MEI
// 4 h with SCH 2 h, E: SCH 3 h), and a stand-in for the chooser.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/KibGrid.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchool.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/ChooserWindow.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolReaders.h"

namespace uvtest {

namespace ds = kib::demoschool;

// Chooses in the next chooser the rows whose key is one of `keys`.
class Waehler {
 public:
  explicit Waehler(QStringList keys) {
    m_handler.emplace([this, keys](TFAusWahl& w) {
      ++aufrufe;
      w.KeineMarkieren();
      for (int z = 0; z < w.Tabelle().ZeilenAnzahl(); ++z)
        if (keys.contains(w.Tabelle().Zelle(z, 1).trimmed())) {
          w.SetAktuelleZeile(z);  // a single choice takes the current row
          w.SetMarkiert(z, true);
        }
      w.AuswahlUebernehmen();
    });
  }
  int aufrufe = 0;

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

class DemoUV : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    InitZenrolDBUtils();
    KibDat.ProtPath = tmp.path() + "/";
    KibDat.ProtDatei = "Prot.html";
    const ds::School school = ds::Generate(*ds::ParseSize("tiny"));
    QString error;
    const QString zenrol = tmp.filePath("zenrol.mdb");
    ASSERT_TRUE(ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(), school.zenrol, &error)) << error.toStdString();
    const QString plan = tmp.filePath("Kibano_2024_2.DB3");
    ASSERT_TRUE(ds::WriteSqliteFile(plan, KibDBSchemaSql(), ds::PlanningTables(school), &error)) << error.toStdString();
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = zenrol;
    {
      kibtest::DialogScript keine;
      ASSERT_TRUE(OpenZenrolDB(a, false));
      ASSERT_TRUE(ReadZenrolEigeneSchule(KibDat.ZenrolDaten));
      DMKib = &dm;
      ASSERT_TRUE(dm.OpenDBKib(plan));
    }
    // Two teachers with the codes of the examples; 5a gets its lessons. The
    // lessons follow their teachers' new codes, so every lesson names a
    // planning teacher as in a real plan.
    dm.conKib.exec(
        "UPDATE UV SET FachLehrer = FachLehrer || 'x' WHERE FachLehrer IN ('MEI', 'SCH');"
        "UPDATE UV SET Zusatzkraft = Zusatzkraft || 'x' WHERE Zusatzkraft IN ('MEI', 'SCH');"
        "UPDATE Lehrer SET Kuerzel = Kuerzel || 'x' WHERE Kuerzel IN ('MEI', 'SCH');"
        "UPDATE UV SET FachLehrer = 'MEI' WHERE FachLehrer = (SELECT Kuerzel FROM Lehrer WHERE ID = 1);"
        "UPDATE UV SET Zusatzkraft = 'MEI' WHERE Zusatzkraft = (SELECT Kuerzel FROM Lehrer WHERE ID = 1);"
        "UPDATE UV SET FachLehrer = 'SCH' WHERE FachLehrer = (SELECT Kuerzel FROM Lehrer WHERE ID = 2);"
        "UPDATE UV SET Zusatzkraft = 'SCH' WHERE Zusatzkraft = (SELECT Kuerzel FROM Lehrer WHERE ID = 2);"
        "UPDATE Lehrer SET Kuerzel = 'MEI' WHERE ID = 1; UPDATE Lehrer SET Kuerzel = 'SCH' WHERE ID = 2;"
        "DELETE FROM UV WHERE Klasse IN ('5a', '5b');");
    ASSERT_TRUE(dm.GetDicListen());
    FillLstFaecher();
    d = GetFachIDByKrz("D");
    e = GetFachIDByKrz("E");
    ASSERT_GT(d, 0);
    ASSERT_GT(e, 0);
    dm.conKib.execute(
        "INSERT INTO UV (Art, Klasse, FachLehrer, Zusatzkraft, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, "
        "Fach_ID, Wochenstunden, WochenstdZusatzkraft) VALUES ('K', '5a', 'MEI', 'SCH', 'PUK', 'PUK', '+', '-', ?, 4, "
        "2),"
        " ('K', '5a', 'SCH', NULL, 'PUK', 'PUK', '+', '-', ?, 3, NULL)",
        {d, e});
    tUVParameter p;
    p.UVZeigeArt = p.UVZeigeKursart = p.UVZeigeFachlehrer = p.UVZeigeZusatzlehrkraft = p.UVZeigeWochenstunden =
        p.UVZeigeWochenstdZusatzlehrkraft = true;
    KibDat.UVParameter = p;
    KibDat.UVFenster = tFormular{};
  }

  void TearDown() override {
    CloseUV();
    QCoreApplication::processEvents();
    dm.CloseDBKib();
    DMKib = nullptr;
    DoneZenrolDBUtils();
    KibDat.ClearContainers();
  }

  // Opens the window with the subjects and classes already chosen.
  TFUV* Oeffne(const QString& faecher = "D;E;", const QString& klassen = "") {
    KibDat.UVParameter.SichtbareFaecher = faecher;
    KibDat.UVParameter.SichtbareKlassen = klassen.isEmpty() ? AlleKlassen() : klassen;
    ShowUV(dm);
    return FUV();
  }
  static QString AlleKlassen() {
    QString k;
    for (const tKlasse& x : KibDat.dicKlassen) k += x.Kuerzel + ";";
    return k;
  }

  QTemporaryDir tmp;
  TDMKib dm;
  int d = -1, e = -1;
};

}  // namespace uvtest
