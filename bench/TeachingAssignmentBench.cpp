// The teaching assignment on the large demo school with a generated plan of
// one class lesson per class and hour-table subject: loading the lessons
// with the derived course lessons and the teachers' accounts, the full
// refresh of the lesson matrix, and the refresh of one cell; and how the
// rebuild of the teachers' accounts and the full matrix refresh grow on the
// generated schools of 1,500, 5,000 and 20,000 pupils.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/BenchLessonPlan.h"
#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/TeachingAssignmentWindow.h"

namespace {

void BM_LessonsCourseLessonsAndAccounts(benchmark::State& state) {
  TUnterrichtsPlan& f = UnterrichtsPlan();
  for (auto _ : state) f.Laden();
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
}
BENCHMARK(BM_LessonsCourseLessonsAndAccounts)->Unit(benchmark::kMillisecond);

void BM_MatrixFullRefresh(benchmark::State& state) {
  TFUV w(UnterrichtsPlan().dm);
  for (auto _ : state) w.MatrixAktualisieren();
  state.counters["classes"] = static_cast<double>(w.Modell().Klassen.size());
  state.counters["subjects"] = static_cast<double>(w.Modell().Faecher.size());
}
BENCHMARK(BM_MatrixFullRefresh)->Unit(benchmark::kMillisecond);

void BM_MatrixCellRefresh(benchmark::State& state) {
  TFUV w(UnterrichtsPlan().dm);
  w.MatrixAktualisieren();
  const tUnterricht ud = KibDat.lstUV.value(KibDat.lstUV.size() / 2);
  for (auto _ : state) w.ZelleAktualisieren(ud.Fach_ID, ud.Klasse, false);
}
BENCHMARK(BM_MatrixCellRefresh)->Unit(benchmark::kMillisecond);

// The plan of TUnterrichtsPlan on a generated school of `pupils`.
struct ScalePlan {
  explicit ScalePlan(int pupils) : school(SharedScaleSchool(pupils)) {
    FillLstFaecher();
    KibDat.lstUV.clear();
    const QList<tLehrer> lehrer = KibDat.dicLehrer.values();
    int naechster = 0;
    for (const tKlasse& k : KibDat.dicKlassen)
      for (const tStundentafel& st : KibDat.dicStundentafel) {
        if (st.ASDJahrgang != k.ASDJahrgang) continue;
        FillLstStundentafelUV(st.ID);
        for (tUnterricht ud : KibDat.lstStundentafelUV) {
          ud.ID = KibDat.lstUV.size() + 1;
          ud.Klasse = k.Kuerzel;
          if (ud.Fachlehrer.isEmpty() && !lehrer.isEmpty()) ud.Fachlehrer = lehrer[naechster++ % lehrer.size()].Kuerzel;
          KibDat.lstUV.append(ud);
        }
        break;
      }
    school.dm.conKib.exec(QStringLiteral("DELETE FROM UV"));
    if (KibDat.lstUV.isEmpty() || !SaveLstUVToDB(school.dm, nullptr)) Abbruch("plan could not be written");
  }
  void Activate() {
    school.Activate();
    FillLstFaecher();
    KibDat.UVParameter = tUVParameter{};
    KibDat.UVParameter.UVZeigeArt = KibDat.UVParameter.UVZeigeFachlehrer = KibDat.UVParameter.UVZeigeKursart =
        KibDat.UVParameter.UVZeigeWochenstunden = KibDat.UVParameter.UVZeigeZusatzlehrkraft =
            KibDat.UVParameter.UVZeigeWochenstdZusatzlehrkraft = true;
    KibDat.UVParameter.KurseEinblenden = true;
    if (!LoadLstUVFromDB(school.dm, nullptr) || !GetLstUVKurse(school.dm, nullptr)) Abbruch("lessons");
    DicLehrerUVBilden();
  }
  ScaleSchool& school;
};

ScalePlan& SharedScalePlan(int pupils) {
  static std::map<int, std::unique_ptr<ScalePlan>> plans;
  auto& p = plans[pupils];
  if (!p) p = std::make_unique<ScalePlan>(pupils);
  p->Activate();
  return *p;
}

void BM_TeacherAccountsScaling(benchmark::State& state) {
  SharedScalePlan(static_cast<int>(state.range(0)));
  for (auto _ : state) DicLehrerUVBilden();
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
  state.counters["teachers"] = static_cast<double>(KibDat.dicLehrerUV.size());
}
BENCHMARK(BM_TeacherAccountsScaling)->Apply(ScaleSizes);

void BM_MatrixFullRefreshScaling(benchmark::State& state) {
  ScalePlan& p = SharedScalePlan(static_cast<int>(state.range(0)));
  TFUV w(p.school.dm);
  for (auto _ : state) w.MatrixAktualisieren();
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
  state.counters["classes"] = static_cast<double>(w.Modell().Klassen.size());
}
BENCHMARK(BM_MatrixFullRefreshScaling)->Apply(ScaleSizes);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
