// The course reconciliation on the large demo school with its Zenrol
// courses:
//   BM_AbgleichNeuZeichnen  the window's redraw (F5): both sides reloaded,
//                           paired, the four grids filled
//   BM_AbgleichStatistik    the comparison statistic over all planned courses
//   BM_AbgleichExport       the full export of all courses with their
//                           assigned pupils into the demo Zenrol file
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "core/output/ChangeProtocol.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/KibGrid.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/gui/ZenrolReconciliation.h"
#include "zenrol/sync/ZenrolMemberships.h"
#include "zenrol/sync/ZenrolReconciliation.h"

namespace ds = kib::demoschool;

namespace {

struct Fixture {
  Fixture() {
    const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
    LoadKibConf(dir.filePath("keine.conf"));
    InitZenrolDBUtils();
    KibDat.DBPath = dir.filePath("DB") + '/';
    QDir().mkpath(KibDat.DBPath);
    KibDat.ProtPath.clear();
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    KibDat.ZenrolDaten.SchulformKrz = QStringLiteral("GE");
    KibDat.SchulDaten.SchulNrEigner = -1;
    KibDat.KursProfil.KursArten = QStringLiteral("alle");
    KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
    KibDat.KursProfil.UserList = QStringLiteral("alle");
    QString error;
    const QString zenrol = dir.filePath("zenrol.mdb");
    const QString plan = KibDat.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    if (!ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(), school.zenrol, &error) ||
        !ds::WriteSqliteFile(plan, KibDBSchemaSql(), ds::PlanningTables(school), &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      std::abort();
    }
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = zenrol;
    if (!OpenZenrolDB(a, true) || !dm.OpenDBKib(plan) || !dm.GetDicListen()) {
      std::fprintf(stderr, "demo school could not be opened\n");
      std::abort();
    }
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(ds::kSchulnrEigner);
    KibDat.SchulDaten.Schuljahr = ds::kSchuljahr;
    KibDat.SchulDaten.Abschnitt = ds::kAbschnitt;
    DMKib = &dm;
    SetZenrolProfilFilter(
        [](const kib::SqlRows& rows, int row) { return !DMKib || DMKib->qryZenrol2FilterRecord(rows, row); });
    GetDicZenrolLADaten(KibDat);
  }
  QTemporaryDir dir;
  TDMKib dm;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_AbgleichNeuZeichnen(benchmark::State& state) {
  Fixture& f = Shared();
  TFZenrolAbgleich fenster(f.dm);
  for (auto _ : state) {
    fenster.ShowKurseUndBelegungen();
    benchmark::DoNotOptimize(fenster.asgKurse()->rowCount());
  }
  state.counters["Kurse"] = fenster.asgKurse()->rowCount();
  state.counters["ZenrolKurse"] = fenster.asgZenrolKurse()->rowCount();
  state.counters["Mitglieder"] = static_cast<double>(KibDat.lstZenrolKursWahlen.size());
}
BENCHMARK(BM_AbgleichNeuZeichnen)->Unit(benchmark::kMillisecond);

void BM_AbgleichStatistik(benchmark::State& state) {
  Fixture& f = Shared();
  LadeAbgleichDaten(f.dm);
  for (auto _ : state) benchmark::DoNotOptimize(KursStatistikZeilen(nullptr).size());
  state.counters["Kurse"] = static_cast<double>(KibDat.dicKursDaten.size());
  state.counters["Wahlen"] = static_cast<double>(KibDat.lstKursWahlen.size());
}
BENCHMARK(BM_AbgleichStatistik)->Unit(benchmark::kMillisecond);

void BM_AbgleichExport(benchmark::State& state) {
  Fixture& f = Shared();
  bool vollstaendig = true;
  for (auto _ : state) {
    state.PauseTiming();
    LadeAbgleichDaten(f.dm);
    state.ResumeTiming();
    // A pupil without a section record of the period is refused and
    // reported; the others are written all the same.
    vollstaendig = ExportAlles2Zenrol(f.dm, nullptr) && vollstaendig;
  }
  state.counters["Vollstaendig"] = vollstaendig ? 1 : 0;
  state.counters["Zuweisungen"] =
      static_cast<double>(std::count_if(KibDat.lstKursWahlen.cbegin(), KibDat.lstKursWahlen.cend(),
                                        [](const TKursWahl& w) { return w.Wuensche.ZW > 0; }));
  state.counters["Kurse"] = static_cast<double>(KibDat.dicKursDaten.size());
  state.counters["Zeilen"] = conZenrol()
                                 ->query(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE "
                                                        "Kurs_ID IS NOT NULL"))
                                 .rows[0][0]
                                 .toDouble();
}
BENCHMARK(BM_AbgleichExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
