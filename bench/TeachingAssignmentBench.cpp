// The teaching assignment on the large demo school with a generated plan of
// one class lesson per class and hour-table subject: loading the lessons
// with the derived course lessons and the teachers' accounts, the full
// refresh of the lesson matrix, and the refresh of one cell; and how the
// rebuild of the teachers' accounts and the full matrix refresh grow on the
// generated schools of 1,500, 5,000 and 20,000 pupils.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "bench/BenchLessonPlan.h"
#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/TeachingAssignmentWindow.h"

namespace {

void BM_LessonsCourseLessonsAndAccounts(benchmark::State& state) {
  TUnterrichtsPlan& f = UnterrichtsPlan();
  for (auto _ : state) f.Laden();
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
}
BENCHMARK(BM_LessonsCourseLessonsAndAccounts)->Unit(benchmark::kMillisecond);

void BM_MatrixFullRefresh(benchmark::State& state) {
  TFUV w(UnterrichtsPlan().dm);
  for (auto _ : state) w.MatrixAktualisieren();
  state.counters["classes"] = static_cast<double>(w.Modell().Klassen.size());
  state.counters["subjects"] = static_cast<double>(w.Modell().Faecher.size());
}
BENCHMARK(BM_MatrixFullRefresh)->Unit(benchmark::kMillisecond);

void BM_MatrixCellRefresh(benchmark::State& state) {
  TFUV w(UnterrichtsPlan().dm);
  w.MatrixAktualisieren();
  const tUnterricht ud = KibDat.lstUV.value(KibDat.lstUV.size() / 2);
  for (auto _ : state) w.ZelleAktualisieren(ud.Fach_ID, ud.Klasse, false);
}
BENCHMARK(BM_MatrixCellRefresh)->Unit(benchmark::kMillisecond);

// One rebuild takes milliseconds: the time is the mean of a run of rebuilds,
// so that a single disturbed one does not decide the growth.
void BM_TeacherAccountsScaling(benchmark::State& state) {
  UnterrichtsPlan(static_cast<int>(state.range(0)));
  constexpr int kRebuilds = 50;
  for (auto _ : state) {
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < kRebuilds; ++r) DicLehrerUVBilden();
    state.SetIterationTime(double(t.nsecsElapsed()) / 1e9 / kRebuilds);
  }
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
  state.counters["teachers"] = static_cast<double>(KibDat.dicLehrerUV.size());
}
BENCHMARK(BM_TeacherAccountsScaling)->Apply(ScaleSizes)->UseManualTime();

void BM_MatrixFullRefreshScaling(benchmark::State& state) {
  TFUV w(UnterrichtsPlan(static_cast<int>(state.range(0))).dm);
  for (auto _ : state) w.MatrixAktualisieren();
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
  state.counters["classes"] = static_cast<double>(w.Modell().Klassen.size());
}
BENCHMARK(BM_MatrixFullRefreshScaling)->Apply(ScaleSizes);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
