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
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/InternalDataCheck.h"
#include "core/store/Schema.h"
#include "platform/TaskDialog.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"

namespace ds = kib::demoschool;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Fixture {
  explicit Fixture(int schueler) {
    const ds::School school = ds::Generate(*ds::ParseSize(QString::number(schueler) + u"x200"_s));
    KibDat.DBPath = dir.filePath(u"DB"_s) + u'/';
    KibDat.ProtPath = dir.filePath(u"Prot"_s) + u'/';
    QDir().mkpath(KibDat.DBPath);
    QDir().mkpath(KibDat.ProtPath);
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    KibDat.ZenrolDaten.SchulformKrz = u"GE"_s;
    KibDat.SchulDaten.SchulNrEigner = -1;
    file = KibDat.DBPath + u"Kibano_%1_%2.DB3"_s.arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    QString error;
    if (!ds::WriteSqliteFile(file, KibDBSchemaSql(), ds::PlanningTables(school), &error)) Abbruch("plan");
    if (!dm.OpenDBKib(file)) Abbruch("open plan");
  }

  void Aktivieren() {
    DMKib = &dm;
    ProfilAlle();
    KibDat.Protokollieren = false;
    if (!dm.GetDicListen()) Abbruch("load failed");
  }

  QTemporaryDir dir;
  QString file;
  TDMKib dm;
};

Fixture& Shared(int schueler) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& f = fixtures[schueler];
  if (!f) f = std::make_unique<Fixture>(schueler);
  f->Aktivieren();
  return *f;
}

void BM_RecountScaling(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state)
    if (!ZaehleKursSummen(false, QString())) state.SkipWithError("recount failed");
  state.counters["Kurswahlen"] = f.dm.conKib.scalar(u"SELECT count(*) FROM KursWahlen"_s).toInt();
}
BENCHMARK(BM_RecountScaling)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_InternalCheckScaling(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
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
