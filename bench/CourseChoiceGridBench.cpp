// The main window's two grids on the large demo school (about 1,500 pupils,
// 60 courses, 4,500 course-choice rows), offscreen, with the course profile
// showing every course kind and year group in wish mode:
//
//   BM_KursWahlenOeffnen   the course-choice query reopened with a class
//                          filter and then without one, and the grid's model
//                          filled (every row's wish cells read as shown)
//   BM_UebersichtFuellen   the course overview refilled: full recount and
//                          one row per visible course
//   BM_EineEingabe         one entry typed into "1. W." of a row and the row
//                          left: check, storage rules, booking and repaint of
//                          the touched overview rows
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchPlanning.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/Schema.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/ChooserWindow.h"
#include "workspace/grids/CourseChoiceGrid.h"
#include "workspace/grids/CourseOverview.h"

namespace ds = kib::demoschool;

namespace {

class Fenster : public IKibMain {
 public:
  TKursUebersicht* u = nullptr;
  void StartProgress__(int, const QString&) override {}
  void AdvanceProgress__(const QString&) override {}
  void StoppProgress__() override {}
  void BucheKursWuensche(const tKursWuensche& a, const tKursWuensche& n) override { u->BucheKursWuensche(a, n); }
  void GetKursSummen(bool s, const QString& k) override { u->GetKursSummen(s, k); }
  void AktSchuelerLupe(int, const QString&) override {}
};

struct Fixture {
  Fixture() {
    const QString file = SchreibeGrossePlanung(dir, 3);
    if (!dm.OpenDBKib(file)) Abbruch("open failed");
    DMKib = &dm;
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    if (!dm.GetDicListen()) Abbruch("load failed");
    uebersicht = std::make_unique<TKursUebersicht>(dm);
    wahlen = std::make_unique<TKursWahlenGrid>(dm);
    uebersicht->SetKursWahlen(wahlen.get());
    fenster.u = uebersicht.get();
    KibMain = &fenster;
    uebersicht->asgKursUebersichtFuellen();
    if (!wahlen->OpenDBKursWahlen()) Abbruch("query failed");
    uebersicht->resize(800, 600);
    wahlen->resize(1200, 600);
    uebersicht->show();
    wahlen->show();
    QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  TDMKib dm;
  Fenster fenster;
  std::unique_ptr<TKursUebersicht> uebersicht;
  std::unique_ptr<TKursWahlenGrid> wahlen;
};

// Made on first use, gone before the application object.
std::unique_ptr<Fixture> geteilt;
Fixture& Shared() {
  if (!geteilt) geteilt = std::make_unique<Fixture>();
  return *geteilt;
}

// Argument 1: with the filter by one class; 0: every row. Each pass opens
// the query the other way first, so every measured open changes the rows.
void BM_KursWahlenOeffnen(benchmark::State& state) {
  Fixture& f = Shared();
  QAbstractItemModel* m = f.wahlen->adgKursWahlen()->sourceModel();
  const int w1 = f.wahlen->CbH_1(QStringLiteral("W1"));
  TKWBedingung klasse;
  klasse.art = TKWBedingung::Gleich;
  klasse.felder = {QStringLiteral("Klasse")};
  klasse.wert = f.dm.conKib.scalar(QStringLiteral("SELECT Klasse FROM KursWahlen ORDER BY ID LIMIT 1"));
  klasse.label = QStringLiteral("Filter: Klasse =  ") + klasse.wert.toString();
  const bool mitFilter = state.range(0) == 1;
  int zeilen = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.wahlen->SetFilter(mitFilter ? TKWBedingung() : klasse);
    state.ResumeTiming();
    f.wahlen->SetFilter(mitFilter ? klasse : TKWBedingung());
    zeilen = m->rowCount();
    for (int r = 0; r < zeilen; ++r) benchmark::DoNotOptimize(m->index(r, w1).data());
  }
  state.counters["Zeilen"] = zeilen;
}
BENCHMARK(BM_KursWahlenOeffnen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_UebersichtFuellen(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) f.uebersicht->asgKursUebersichtFuellen();
  state.counters["Zeilen"] = f.uebersicht->asgKursUebersicht()->rowCount();
}
BENCHMARK(BM_UebersichtFuellen)->Unit(benchmark::kMillisecond);

void BM_EineEingabe(benchmark::State& state) {
  Fixture& f = Shared();
  kib::Dataset& q = f.dm.qryKursWahlen;
  QAbstractItemModel* m = f.wahlen->adgKursWahlen()->sourceModel();
  // A row that is not fixed, and two courses of its year group.
  int zeile = -1;
  for (int r = 0; r < q.recordCount() && zeile < 0; ++r) {
    q.setRecNo(r + 1);
    if (!IsKursWahlFixiert(q, false)) zeile = r;
  }
  if (zeile < 0) Abbruch("no row");
  const QString asd = q.value(QStringLiteral("ASDJahrgang")).toString();
  // Names that find exactly one course, so no chooser opens.
  QStringList kurse;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
    if (!k.SichtBar || k.ASDJahrgang != asd || GetKursIDByKurzBez(k.KurzBez) != k.ID) continue;
    int treffer = 0;
    for (const tKursDaten& o : std::as_const(KibDat.dicKursDaten))
      treffer += o.SichtBar && IsKursImJahrgang(o, asd) && o.KurzBez.contains(k.KurzBez, Qt::CaseInsensitive);
    if (treffer == 1) kurse << k.KurzBez;
  }
  if (kurse.size() < 2) Abbruch("no courses");
  const int w1 = f.wahlen->CbH_1(QStringLiteral("W1"));
  int chooser = 0;
  kib::ModalRunner vorher = kib::SetModalRunner([&chooser](QDialog&) {
    ++chooser;
    return static_cast<int>(QDialog::Rejected);
  });
  // Neither course may be one of the row's other wishes.
  q.edit();
  q.setValue(QStringLiteral("W2"), QVariant());
  q.setValue(QStringLiteral("W3"), QVariant());
  q.post();
  int n = 0;
  for (auto _ : state) {
    if (!m->setData(m->index(zeile, w1), kurse[n % 2], Qt::EditRole)) state.SkipWithError("entry refused");
    if (!m->submit()) state.SkipWithError("row refused");
    ++n;
  }
  kib::SetModalRunner(std::move(vorher));
  if (chooser > 0) state.SkipWithError("a chooser opened");
  state.counters["Kurswahlen"] = q.recordCount();
}
BENCHMARK(BM_EineEingabe)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  geteilt.reset();
  return 0;
}
