// How the whole-file passes grow with the school: generated schools of
// 5,000 and 20,000 pupils (200 courses, one course-choice row per pupil) on
// their encrypted planning file, opened as the program opens it:
//
//   BM_RecountScaling      the full recount of every course's counters
//   BM_InternalCheckScaling the internal data check over every course
//                          choice and course (after the first pass nothing
//                          is left to repair)
//
// The argument is the number of pupils; linear growth is a factor of 4.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "bench/BenchMain.h"
#include "bench/BenchScale.h"
#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/InternalDataCheck.h"
#include "platform/TaskDialog.h"

using namespace Qt::Literals::StringLiterals;

namespace {

void BM_RecountScaling(benchmark::State& state) {
  ScaleSchool& f = SharedScaleSchool(static_cast<int>(state.range(0)), 1);
  for (auto _ : state)
    if (!ZaehleKursSummen(false, QString())) state.SkipWithError("recount failed");
  state.counters["Kurswahlen"] = f.dm.conKib.scalar(u"SELECT count(*) FROM KursWahlen"_s).toInt();
}
BENCHMARK(BM_RecountScaling)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_InternalCheckScaling(benchmark::State& state) {
  ScaleSchool& f = SharedScaleSchool(static_cast<int>(state.range(0)), 1);
  kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return int(mrNo); });
  if (!f.dm.GetDicSchueler()) Abbruch("pupils");
  for (auto _ : state) {
    QStringList list;
    if (!DatenInternAbgleichen(f.dm, KibDat, list, true, false, nullptr)) Abbruch("check");
    benchmark::DoNotOptimize(list);
  }
  state.counters["Kurswahlen"] = f.dm.conKib.scalar(u"SELECT count(*) FROM KursWahlen"_s).toInt();
}
BENCHMARK(BM_InternalCheckScaling)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
