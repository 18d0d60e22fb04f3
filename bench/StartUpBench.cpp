// The program start on the demo school.
//
//   BM_StartDatenpfad     the data path on the large demo school (about 1,500
//                         pupils, 60 courses, 4,500 course wishes): open the
//                         encrypted planning file, test the master data for
//                         completeness, load every list, recount every course
//                         and fill both grids of the main window, as the
//                         start-up does it once the user has signed in.
//   BM_StartNachAnmeldung the whole start as the user sees it, on the demo
//                         base folder of the generated schools of 1,500,
//                         5,000 and 20,000 pupils: from Enter in the sign-in
//                         dialog (the demo user, the real password check)
//                         to the main window with both grids filled and
//                         painted.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "bench/BenchScale.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/KibGrid.h"
#include "platform/QtTranslation.h"
#include "platform/Registry.h"
#include "platform/TaskDialog.h"
#include "tools/demobase/DemoBase.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/GridDisplaySettings.h"
#include "ui/ProgressWindow.h"
#include "ui/WaitCursor.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/MainWindow.h"
#include "workspace/start/StartServices.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/LoginDialogs.h"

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
  const StartServices dienste = StandardStartDienste();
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

// The demo base folder of a generated school, as the run command prepares
// it, in a folder of its own that is also the working folder and the
// registry.
struct DemoBasis {
  explicit DemoBasis(int pupils) {
    work = QDir(tmp.path()).canonicalPath() + u'/';
    QDir::setCurrent(work);
    kib::SetRegistryRoot(work + QStringLiteral(".reg"));
    LoadKibConf(work + QStringLiteral("keine.conf"));
    const ds::School school = ds::Generate(*ds::ParseSize(ScaleSizeName(pupils)));
    const QString zenrol = work + QStringLiteral("Zenrol/DB/zenrol.mdb");
    QDir().mkpath(work + QStringLiteral("Zenrol/DB"));
    QString error;
    if (!ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(), school.zenrol, &error) ||
        !ds::PrepareDemoBase(work + QStringLiteral("sv"), zenrol, school, &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      std::abort();
    }
  }
  QTemporaryDir tmp;
  QString work;
};

// One start of the real main window with the demo user's sign-in; Enter is
// pressed when the sign-in dialog is up. Returns the time from Enter until
// the start has ended and the window has painted its grids.
qint64 StartBisGefuellt(const DemoBasis& basis, int& kurswahlen) {
  QElapsedTimer seitEnter;
  QTimer enter;
  enter.setInterval(5);
  QObject::connect(&enter, &QTimer::timeout, [&] {
    auto* login = qobject_cast<TfLogin*>(QApplication::activeModalWidget());
    if (!login || !login->isVisible() || seitEnter.isValid()) return;
    seitEnter.start();
    login->agb_Speichern()->click();
  });
  enter.start();
  fKib = new TfKib;
  fKib->SetStartArgumente({QStringLiteral("SV=") + basis.work + QStringLiteral("sv"), QStringLiteral("BN=kibano"),
                           QStringLiteral("PW=kibano")});
  fKib->show();
  QCoreApplication::processEvents();
  if (!fKib->startupRan() || ProgrammEndet || !seitEnter.isValid()) Abbruch("start failed");
  fKib->repaint();
  QCoreApplication::processEvents();
  const qint64 ns = seitEnter.nsecsElapsed();
  enter.stop();
  kurswahlen = fKib->KursWahlenGrid()->rowCount();
  if (kurswahlen == 0 || fKib->KursUebersicht()->rowCount() == 0) Abbruch("grids empty");
  return ns;
}

void StartBeenden() {
  fKib->close();
  delete fKib;
  fKib = nullptr;
  QCoreApplication::processEvents();
  DMKib->CloseDBKib();
  ProgrammEndet = false;
}

void BM_StartNachAnmeldung(benchmark::State& state) {
  static bool eingerichtet = false;
  if (!eingerichtet) {
    eingerichtet = true;
    kib::UseGermanLocale();
    InstallWaitCursor();
    InstallZeilenwechselFarbe();
    InstallAppDesign();
    InitZenrolDBUtils();
  }
  DemoBasis basis(static_cast<int>(state.range(0)));
  DMKib = new TDMKib;
  DMKib->Fortschritt = ProgressWindowAnzeige();
  // The first start brings the demo planning file's master data in line
  // with Zenrol ("Stammdaten unvollständig!"); every later start is timed.
  kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return int(mrOk); });
  int kurswahlen = 0;
  StartBisGefuellt(basis, kurswahlen);
  StartBeenden();
  for (auto _ : state) {
    const qint64 ns = StartBisGefuellt(basis, kurswahlen);
    state.SetIterationTime(double(ns) / 1e9);
    state.PauseTiming();
    StartBeenden();
    state.ResumeTiming();
  }
  state.counters["Kurswahlen"] = kurswahlen;
  delete DMKib;
  DMKib = nullptr;
  KibDat.ClearContainers();
}
BENCHMARK(BM_StartNachAnmeldung)->Apply(ScaleSizes)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
