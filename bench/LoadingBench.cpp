// Loading the planning data of the large demo school (about 1,500 pupils,
// 60 courses, 4,500 course wishes) from its planning file into every
// dictionary and list of KibDat: GetDicListen and GetLstKursWahlen on the
// open (encrypted) file, as the start-up does it.
//
// The argument is the number of course-choice rows per pupil: 1 is the demo
// school as generated (one row holding three wishes and the assignment), 3
// gives about 4,500 rows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/BenchMain.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"

namespace ds = kib::demoschool;

namespace {

struct Fixture {
  explicit Fixture(int runden) {
    static const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
    KibDat.DBPath = dir.filePath("DB") + '/';
    QDir().mkpath(KibDat.DBPath);
    KibDat.ProtPath.clear();  // no protocol file
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    KibDat.ZenrolDaten.SchulformKrz = QStringLiteral("GE");
    KibDat.SchulDaten.SchulNrEigner = -1;
    KibDat.KursProfil.KursArten = QStringLiteral("alle");
    KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
    file = KibDat.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    QString error;
    if (!ds::WriteSqliteFile(file, KibDBSchemaSql(), ds::PlanningTables(school, runden), &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      std::abort();
    }
  }
  QTemporaryDir dir;
  QString file;
};

Fixture& Shared(int runden) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& f = fixtures[runden];
  if (!f) f = std::make_unique<Fixture>(runden);
  return *f;
}

void BM_LadeDemoschule(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  TDMKib dm;
  // The first open encrypts the plain file; loading is timed on the file
  // as the program opens it every day after that.
  if (!dm.OpenDBKib(f.file)) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) {
    const bool ok = dm.GetDicListen() && dm.GetLstKursWahlen(0, false);
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(KibDat.lstKursWahlen.size());
  }
  state.counters["Schueler"] = static_cast<double>(KibDat.dicSchueler.size());
  state.counters["Kurse"] = static_cast<double>(KibDat.dicKursDaten.size());
  state.counters["Kurswahlen"] = static_cast<double>(KibDat.lstKursWahlen.size());
  dm.CloseDBKib();
  KibDat.ClearContainers();
}
BENCHMARK(BM_LadeDemoschule)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
