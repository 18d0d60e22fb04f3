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
#include "bench/BenchZenrol.h"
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
#include "zenrol/gui/ZenrolReconciliationWindow.h"
#include "zenrol/sync/ZenrolMemberships.h"
#include "zenrol/sync/ZenrolReconciliation.h"

namespace ds = kib::demoschool;

namespace {

struct Fixture {
  Fixture() {
    const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
    KibDat.KursProfil.UserList = QStringLiteral("alle");
    OeffneSchuleMitZenrol(school, dir, dm);
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(ds::kSchulnrEigner);
    // The filter keeps every row while DMKib is null; otherwise the data module's
    // qryZenrol2FilterRecord decides for each row.
    SetZenrolProfilFilter(
        [](const kib::SqlRows& rows, int row) { return !DMKib || DMKib->qryZenrol2FilterRecord(rows, row); });
    GetDicZenrolLADaten(KibDat);
  }
  QTemporaryDir dir;
  TDMKib dm;
};

// Built once on the first call and kept for the rest of the run, so the school is generated and
// opened once for all three benchmarks.
Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_AbgleichNeuZeichnen(benchmark::State& state) {
  Fixture& f = Shared();
  // The window is built once outside the loop, so only the repeated redraw is timed.
  TFZenrolAbgleich fenster(f.dm);
  for (auto _ : state) {
    fenster.ShowKurseUndBelegungen();
    benchmark::DoNotOptimize(fenster.asgKurse()->rowCount());
  }
  // These counters are read after the loop and show the last redraw.
  state.counters["Kurse"] = fenster.asgKurse()->rowCount();
  state.counters["ZenrolKurse"] = fenster.asgZenrolKurse()->rowCount();
  state.counters["Mitglieder"] = static_cast<double>(KibDat.lstZenrolKursWahlen.size());
}
BENCHMARK(BM_AbgleichNeuZeichnen)->Unit(benchmark::kMillisecond);

void BM_AbgleichStatistik(benchmark::State& state) {
  Fixture& f = Shared();
  // The reconciliation data is loaded once before the loop, so only the statistic is timed.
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
    // The data is reloaded before every export with the clock paused, so each iteration exports
    // from a fresh load and only the export is timed.
    state.PauseTiming();
    LadeAbgleichDaten(f.dm);
    state.ResumeTiming();
    // A pupil without a section record of the period is refused and
    // reported; the others are written all the same.
    vollstaendig = ExportAlles2Zenrol(f.dm, nullptr) && vollstaendig;
  }
  state.counters["Vollstaendig"] = vollstaendig ? 1 : 0;
  // Counts the loaded course choices that have an assigned course (ZW above zero).
  state.counters["Zuweisungen"] =
      static_cast<double>(std::count_if(KibDat.lstKursWahlen.cbegin(), KibDat.lstKursWahlen.cend(),
                                        [](const TKursWahl& w) { return w.Wuensche.ZW > 0; }));
  state.counters["Kurse"] = static_cast<double>(KibDat.dicKursDaten.size());
  // Counts the Zenrol performance rows that carry a course after the last export.
  state.counters["Zeilen"] = conZenrol()
                                 ->query(QStringLiteral("SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE "
                                                        "Kurs_ID IS NOT NULL"))
                                 .rows[0][0]
                                 .toDouble();
}
// The run is fixed at three iterations, each with a full reload and a full export.
BENCHMARK(BM_AbgleichExport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// A QApplication is used because the first benchmark builds a window.
int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
