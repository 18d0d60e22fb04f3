// What the pupil magnifier does on the large demo school: when the current
// record changes, reading the pupil's current period from Zenrol with the
// current-period table, its cross-section and the course choices from the
// planning file; when an overview page is shown, reading the whole history
// of a pupil with the most periods and building both overview tables.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/BenchMain.h"
#include "bench/BenchZenrol.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "workspace/dialogs/PupilMagnifierRules.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/sync/PupilPerformanceData.h"

namespace ds = kib::demoschool;

namespace {

struct Fixture {
  Fixture() {
    const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
    OeffneSchuleMitZenrol(school, dir, dm);
    if (!dm.GetDicKursDaten(true)) Abbruch("courses could not be read");
    // The pupil with the most sections, and one of the current period.
    const ds::Table& la = *school.table(u"SchuelerLernabschnittsdaten");
    std::map<qint64, int> anzahl;
    for (size_t i = 0; i < la.rows.size(); ++i) {
      const qint64 sid = std::get<qint64>(la.at(i, u"Schueler_ID"));
      if (!KibDat.dicSchueler.contains(int(sid))) continue;
      ++anzahl[sid];
      if (aktuell == 0 && std::get<qint64>(la.at(i, u"Jahr")) == ds::kSchuljahr &&
          std::get<qint64>(la.at(i, u"Abschnitt")) == ds::kAbschnitt)
        aktuell = int(sid);
    }
    for (const auto& [sid, n] : anzahl)
      if (n > meiste) {
        meiste = n;
        historie = int(sid);
      }
  }
  QTemporaryDir dir;
  TDMKib dm;
  int aktuell = 0;
  int historie = 0;
  int meiste = 0;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_LupeAktuellerSchueler(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    GetSchuelerLeistungsdaten(f.aktuell, true);
    const tSchuelerLeistungsdaten& ld = KibDat.SchuelerLeistungsdaten;
    const taSLeistungsDaten la = ld.LAAktuell > 0 ? ld.LD[ld.LAAktuell - 1] : taSLeistungsDaten();
    const kib::GridTable t = AktuellTabelle(la, QString(), QColor(240, 240, 240));
    const tNotenQuerschnitt q = NotenQuerschnittAktuell(la);
    const kib::GridTable kw = KurswahlTabelle(f.dm, f.aktuell);
    benchmark::DoNotOptimize(t.rowCount() + q.NAnzahl + kw.rowCount());
  }
  state.counters["Noten"] = static_cast<double>(
      AnzahlFaecher(KibDat.SchuelerLeistungsdaten.LD[std::max(0, KibDat.SchuelerLeistungsdaten.LAAktuell - 1)]));
}
BENCHMARK(BM_LupeAktuellerSchueler)->Unit(benchmark::kMillisecond);

void BM_LupeUebersichten(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    GetSchuelerLeistungsdaten(f.historie, false);
    const TUebersicht s1 = UebersichtTabelle(KibDat.SchuelerLeistungsdaten, u'1', QColor(240, 240, 240));
    const TUebersicht s2 = UebersichtTabelle(KibDat.SchuelerLeistungsdaten, u'2', QColor(240, 240, 240));
    benchmark::DoNotOptimize(s1.Grid.rowCount() + s2.Grid.rowCount());
  }
  state.counters["Abschnitte"] = static_cast<double>(KibDat.SchuelerLeistungsdaten.AnzahlLA);
}
BENCHMARK(BM_LupeUebersichten)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
