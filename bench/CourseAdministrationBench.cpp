// The course administration on the large demo school, one core:
//
//   BM_ShowKursBelegung  the pupils of the largest course (by assignments)
//                        into the window's pupil grid, as on every change
//                        of the course row
//   BM_SyncKurse         the internal course check over every course of
//                        the course grid's query, log written (after the
//                        first pass nothing is left to repair, so the time
//                        is that of the walk, its look-ups and the log)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/Dataset.h"
#include "platform/KibGrid.h"
#include "platform/TaskDialog.h"
#include "workspace/dialogs/CourseAdministration.h"
#include "workspace/dialogs/CourseAdministrationRules.h"
#include "zenrol/ZenrolDBUtils.h"

namespace {

struct Umgebung {
  Umgebung() {
    // "abgleichen?" yes, "Protokolldatei einsehen?" no.
    kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec& d) {
      return (d.instruction + d.content).contains(QStringLiteral("einsehen")) ? int(mrNo) : int(mrYes);
    });
    InitZenrolDBUtils();
    const QString plan = SchreibeGrossePlanung(dir, 1);
    KibDat.ProtPath = dir.filePath(QStringLiteral("Prot")) + '/';
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    DMKib = &dm;
    if (!dm.OpenDBKib(plan) || !dm.GetDicListen() || !dm.GetDicKursDaten(false)) Abbruch("planning file");
  }
  QTemporaryDir dir;
  TDMKib dm;
};

Umgebung& U() {
  static Umgebung u;
  return u;
}

void BM_ShowKursBelegung(benchmark::State& state) {
  Umgebung& u = U();
  TFKurse fenster;
  // The course with the most assignments.
  const int kurs = u.dm.conKib
                       .scalar(QStringLiteral("SELECT ZW FROM KursWahlen WHERE ZW > 0 GROUP BY ZW ORDER BY "
                                              "COUNT(*) DESC LIMIT 1"))
                       .toInt();
  if (!u.dm.qryKurse.locate(QStringLiteral("ID"), kurs)) Abbruch("largest course");
  for (auto _ : state) fenster.ShowKursBelegung();
  state.counters["Schueler"] = fenster.asgKursWahlen()->rowCount();
}
BENCHMARK(BM_ShowKursBelegung)->Unit(benchmark::kMillisecond);

void BM_SyncKurse(benchmark::State& state) {
  Umgebung& u = U();
  if (!u.dm.OpenQryKib(QStringLiteral("SELECT * FROM Kurse"), {}, QStringLiteral("ORDER BY ID"), u.dm.qryKurse))
    Abbruch("courses");
  for (auto _ : state)
    if (!SyncKurse(u.dm, u.dm.qryKurse)) Abbruch("SyncKurse");
  state.counters["Kurse"] = u.dm.qryKurse.recordCount();
}
BENCHMARK(BM_SyncKurse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
