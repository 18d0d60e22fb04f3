// The bulk operations on the planning data of the large demo school (about
// 1,500 pupils, 60 courses), one core:
//
//   BM_Stammdatenabgleich  the copy of all ten Zenrol master tables (the
//                          demo school's Zenrol file) into a planning file,
//                          each table emptied and filled in one transaction
//   BM_DatenInternAbgleichen  the internal data check over every course
//                          choice and course of the planning file (after
//                          the first pass nothing is left to repair, so the
//                          time is that of the walk and its look-ups)
//   BM_SchuljahrWechseln   the school-year change of a fresh copy of the
//                          encrypted planning file, opening it included;
//                          the copying is not timed
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/InternalDataCheck.h"
#include "core/store/Schema.h"
#include "core/store/SchoolYearChange.h"
#include "platform/TaskDialog.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/sync/MasterDataCopy.h"

namespace ds = kib::demoschool;

namespace {

const ds::School& Schule() {
  static const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
  return school;
}

struct Umgebung {
  Umgebung() {
    kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return int(mrNo); });
    KibDat.DBPath = dir.filePath(QStringLiteral("DB")) + '/';
    KibDat.ProtPath = dir.filePath(QStringLiteral("Prot")) + '/';
    QDir().mkpath(KibDat.DBPath);
    QDir().mkpath(KibDat.ProtPath);
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    KibDat.SchulDaten.SchulNrEigner = -1;
    KibDat.KursProfil = TKursProfil{};
    KibDat.KursProfil.KursArten = QStringLiteral("alle");
    KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
    KibDat.KursProfil.UserList = QStringLiteral("alle");
    plan = KibDat.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    QString error;
    if (!ds::WriteSqliteFile(plan, KibDBSchemaSql(), ds::PlanningTables(Schule()), &error)) Abbruch("plan");
    // Encrypted once, as Kibano keeps it.
    TDMKib dm;
    if (!dm.OpenDBKib(plan)) Abbruch("open plan");
    dm.CloseDBKib();
  }
  QTemporaryDir dir;
  QString plan;
};

Umgebung& Env() {
  static Umgebung u;
  return u;
}

void BM_Stammdatenabgleich(benchmark::State& state) {
  Umgebung& u = Env();
  const QString zenrol = u.dir.filePath(QStringLiteral("zenrol.mdb"));
  QString error;
  if (!ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(Schule().size), Schule().zenrol, &error)) Abbruch("zenrol");
  InitZenrolDBUtils();
  tZenrolZugriff a;
  a.ZugriffTyp = ztMDB;
  a.DBDateiname = zenrol;
  if (!OpenZenrolDB(a, true)) Abbruch("open zenrol");
  TDMKib dm;
  QFile::remove(u.dir.filePath(QStringLiteral("kopie.DB3")));
  dm.conKib.open(u.dir.filePath(QStringLiteral("kopie.DB3")), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
  dm.conKib.exec(KibDBSchemaSql());
  dm.slKibanoTabellen = dm.conKib.tableNames();
  KibDat.SchulDaten.Schuljahr = ds::kSchuljahr;
  KibDat.SchulDaten.Abschnitt = ds::kAbschnitt;
  for (auto _ : state)
    if (!Stammdatenabgleichen(dm, KibDat, nullptr)) Abbruch("copy");
  state.counters["Schueler"] = dm.conKib.scalar(QStringLiteral("SELECT count(*) FROM Schueler")).toInt();
  dm.CloseDBKib();
  DoneZenrolDBUtils();
}
BENCHMARK(BM_Stammdatenabgleich)->Unit(benchmark::kMillisecond);

void BM_DatenInternAbgleichen(benchmark::State& state) {
  Umgebung& u = Env();
  TDMKib dm;
  if (!dm.OpenDBKib(u.plan)) Abbruch("open plan");
  if (!dm.GetDicSchueler()) Abbruch("pupils");
  for (auto _ : state) {
    QStringList list;
    if (!DatenInternAbgleichen(dm, KibDat, list, true, false, nullptr)) Abbruch("check");
    benchmark::DoNotOptimize(list);
  }
  state.counters["Kurswahlen"] = dm.conKib.scalar(QStringLiteral("SELECT count(*) FROM KursWahlen")).toInt();
  dm.CloseDBKib();
}
BENCHMARK(BM_DatenInternAbgleichen)->Unit(benchmark::kMillisecond);

void BM_SchuljahrWechseln(benchmark::State& state) {
  Umgebung& u = Env();
  const QString ziel = KibDat.DBPath + QStringLiteral("Kibano_%1_1.DB3").arg(ds::kSchuljahr + 1);
  TDMKib dm;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(ziel);
    if (!QFile::copy(u.plan, ziel)) Abbruch("copy file");
    state.ResumeTiming();
    if (!DBKibSchuljahrWechseln(dm, ziel, {}, nullptr)) Abbruch("change");
  }
}
BENCHMARK(BM_SchuljahrWechseln)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
