// The course-choice import and the backup on the large demo school (about
// 1,500 pupils, 60 courses):
//
//   BM_KWImportLesen     reading a generated import file of 4,500 rows
//                        (three per pupil: class, name, three wishes of the
//                        pupil's year group) into rows
//   BM_KWImportPruefen   the check of all rows against the planning data,
//                        the stored choices found by binary search
//   BM_KWImportSpeichern storing every row that passed in one transaction;
//                        before each pass the rows of the last one are
//                        deleted again
//   BM_SicherungErstellen the backup copy of the closed planning file (three
//                        course-choice rows per pupil)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/PlanningBackup.h"
#include "platform/TaskDialog.h"
#include "workspace/dialogs/CourseChoiceImportRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct Fixture {
  Fixture() {
    kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec& d) {
      if (d.icon == kib::TaskIcon::Error || d.icon == kib::TaskIcon::Warning)
        std::fprintf(stderr, "%s: %s\n", qPrintable(d.instruction), qPrintable(d.content));
      return 1;
    });
    const QString file = SchreibeGrossePlanung(dir, 1);
    DMKib = &dm;
    if (!dm.OpenDBKib(file)) Abbruch("open failed");
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = u"Prot.html"_s;
    KibDat.Protokollieren = true;
    if (!dm.GetDicListen() || !dm.GetDicKursDaten(false)) Abbruch("load failed");
    KibDat.KursWahlenCompareID = u'?';
    if (!dm.GetLstKursWahlen(0, false)) Abbruch("choices failed");
    maxID = dm.conKib.scalar(u"SELECT IFNULL(MAX(ID), 0) FROM KursWahlen"_s).toInt();
    // Three rows per pupil, each with three courses of the pupil's year
    // group (names whole, so most resolve to one course).
    QStringList zeilen{u"Kl.;Name;1. Wunsch;2. Wunsch;3. Wunsch;Zuweisung"_s};
    for (const tSchueler& s : KibDat.dicSchueler) {
      QStringList kurse;
      for (const tKursDaten& k : KibDat.dicKursDaten)
        if (k.SichtBar && IsKursImJahrgang(k, s.ASDJahrgang)) kurse << k.KurzBez;
      if (kurse.size() < 3) continue;
      for (int r = 0; r < 3 && zeilen.size() <= 4500; ++r)
        zeilen << s.Klasse + u';' + s.Nachname + u", "_s + s.Vorname + u';' + kurse[r % kurse.size()] + u';' +
                      kurse[(r + 1) % kurse.size()] + u';' + kurse[(r + 2) % kurse.size()] + u';';
    }
    importDatei = dir.filePath("kw.csv");
    QFile f(importDatei);
    if (!f.open(QIODevice::WriteOnly)) Abbruch("import file");
    f.write(zeilen.join(u'\n').toUtf8() + '\n');
    anzahl = static_cast<int>(zeilen.size() - 1);
  }
  QTemporaryDir dir;
  TDMKib dm;
  QString importDatei;
  int anzahl = 0;
  int maxID = 0;
};

Fixture& Shared() {
  static Fixture f;
  DMKib = &f.dm;
  return f;
}

QList<TKWImportZeile> Lies(const Fixture& f) {
  QStringList zeilen;
  LoadStrListFromFile(f.importDatei, zeilen, 3);
  QList<TKWImportZeile> daten;
  LeseKWImportZeilen(zeilen, daten);
  return daten;
}

void BM_KWImportLesen(benchmark::State& state) {
  Fixture& f = Shared();
  qsizetype n = 0;
  for (auto _ : state) n = Lies(f).size();
  state.counters["Zeilen"] = static_cast<double>(n);
}
BENCHMARK(BM_KWImportLesen)->Unit(benchmark::kMillisecond);

void BM_KWImportPruefen(benchmark::State& state) {
  Fixture& f = Shared();
  const QList<TKWImportZeile> gelesen = Lies(f);
  int ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QList<TKWImportZeile> daten = gelesen;
    daten.detach();
    state.ResumeTiming();
    const TKWImportPruefung pruefung;
    ok = 0;
    for (TKWImportZeile& z : daten) ok += pruefung.Pruefe(z) ? 1 : 0;
  }
  state.counters["Zeilen"] = static_cast<double>(gelesen.size());
  state.counters["importierbar"] = ok;
}
BENCHMARK(BM_KWImportPruefen)->Unit(benchmark::kMillisecond);

void BM_KWImportSpeichern(benchmark::State& state) {
  Fixture& f = Shared();
  // The rows an earlier run stored are gone, so every row passes again.
  f.dm.conKib.execute(u"DELETE FROM KursWahlen WHERE ID > %1"_s.arg(f.maxID));
  f.dm.GetLstKursWahlen(0, false);
  QList<TKWImportZeile> geprueft = Lies(f);
  {
    const TKWImportPruefung pruefung;
    for (TKWImportZeile& z : geprueft) pruefung.Pruefe(z);
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.dm.conKib.execute(u"DELETE FROM KursWahlen WHERE ID > %1"_s.arg(f.maxID));
    QList<TKWImportZeile> daten = geprueft;
    daten.detach();
    state.ResumeTiming();
    n = SpeichereKWImportZeilen(f.dm, daten, nullptr);
    if (n <= 0) {
      state.SkipWithError("nothing stored");
      break;
    }
  }
  state.counters["gespeichert"] = n;
}
BENCHMARK(BM_KWImportSpeichern)->Unit(benchmark::kMillisecond);

void BM_SicherungErstellen(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = SchreibeGrossePlanung(dir, 3);
  const QString archiv = dir.filePath("Archiv") + '/';
  QDir().mkpath(archiv);
  QString fehler;
  for (auto _ : state) {
    if (!CopyFileWhole(file, archiv + SicherungsDateiname(u"_2020_1"_s, QDateTime::currentDateTime()),
                       TFileAccess::Shared, fehler)) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  state.counters["Bytes"] = static_cast<double>(QFileInfo(file).size());
}
BENCHMARK(BM_SicherungErstellen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
