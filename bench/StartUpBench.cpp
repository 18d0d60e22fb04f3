// The data path of the program start on the large demo school (about 1,500
// pupils, 60 courses, 4,500 course wishes): open the encrypted planning
// file, test the master data for completeness, load every list, recount
// every course and fill both grids of the main window, as the start-up does
// it once the user has signed in.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/KibGrid.h"
#include "platform/TaskDialog.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "workspace/MainWindow.h"
#include "workspace/StartServices.h"

namespace ds = kib::demoschool;

namespace {

void BM_StartDatenpfad(benchmark::State& state) {
  QTemporaryDir dir;
  const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
  const QString db = dir.filePath("DB") + '/';
  QDir().mkpath(db);
  const QString file = db + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
  QString error;
  if (!ds::WriteSqliteFile(file, KibDBSchemaSql(), ds::PlanningTables(school), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::abort();
  }

  // No dialog may wait for an answer: the window's own start-up is ended at
  // once (its first-run guide cancelled), only its data path is timed.
  kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return 2; });
  DMKib = new TDMKib;
  // The window's grids hold the data module's query: it goes first.
  auto fenster = std::make_unique<TfKib>();
  TfKib& w = *fenster;
  w.SetStartArgumente({QStringLiteral("SV=") + dir.path()});
  QCoreApplication::processEvents();
  ProgrammEndet = false;
  KibDat.ProtPath.clear();
  KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
  KibDat.SchulDaten.SchulNrEigner = -1;
  KibDat.KursProfil.KursArten = QStringLiteral("alle");
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
  KibDat.KursProfil.WunschModus = true;
  const TStartDienste dienste = StandardStartDienste();
  // The first open encrypts the plain file; every later start opens it so.
  if (!DMKib->InitDBKib(file)) {
    state.SkipWithError("open failed");
    return;
  }
  DMKib->CloseDBKib();

  int kursWahlen = 0;
  for (auto _ : state) {
    if (!DMKib->InitDBKib(file)) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(dienste.StammdatenUnvollstaendig());
    w.InitListenUndAnsicht();
    w.KursWahlenNeuLaden();
    state.PauseTiming();
    kursWahlen = w.KursWahlenGrid()->rowCount();
    DMKib->CloseDBKib();
    state.ResumeTiming();
  }
  state.counters["Kurse"] = w.KursUebersicht()->rowCount();
  state.counters["Kurswahlen"] = kursWahlen;
  fenster.reset();
  delete DMKib;
  DMKib = nullptr;
  KibDat.ClearContainers();
}
BENCHMARK(BM_StartDatenpfad)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
