// The teaching assignment on the large demo school with a generated plan of
// one class lesson per class and hour-table subject: loading the lessons
// with the derived course lessons and the teachers' accounts, the full
// refresh of the lesson matrix, and the refresh of one cell.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/TeachingAssignmentWindow.h"

namespace {

struct Fixture {
  Fixture() {
    LoadKibConf(dir.filePath("keine.conf"));
    const QString file = SchreibeGrossePlanung(dir, 1);
    KibDat.ProtPath.clear();
    if (!dm.OpenDBKib(file) || !dm.GetDicListen()) Abbruch("demo school could not be opened");
    DMKib = &dm;
    FillLstFaecher();
    // The plan: every class gets the subjects of its year group's hour table.
    KibDat.lstUV.clear();
    // Lessons without a teacher of the hour table go round the teachers.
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
    dm.conKib.exec(QStringLiteral("DELETE FROM UV"));
    if (KibDat.lstUV.isEmpty() || !SaveLstUVToDB(dm, nullptr)) Abbruch("plan could not be written");
    KibDat.UVParameter = tUVParameter{};
    KibDat.UVParameter.UVZeigeArt = KibDat.UVParameter.UVZeigeFachlehrer = KibDat.UVParameter.UVZeigeKursart =
        KibDat.UVParameter.UVZeigeWochenstunden = KibDat.UVParameter.UVZeigeZusatzlehrkraft =
            KibDat.UVParameter.UVZeigeWochenstdZusatzlehrkraft = true;
    KibDat.UVParameter.KurseEinblenden = true;
    Laden();
  }
  void Laden() {
    if (!LoadLstUVFromDB(dm, nullptr) || !GetLstUVKurse(dm, nullptr)) Abbruch("lessons could not be read");
    DicLehrerUVBilden();
  }
  QTemporaryDir dir;
  TDMKib dm;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_LessonsCourseLessonsAndAccounts(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) f.Laden();
  state.counters["lessons"] = static_cast<double>(KibDat.lstUV.size());
}
BENCHMARK(BM_LessonsCourseLessonsAndAccounts)->Unit(benchmark::kMillisecond);

void BM_MatrixFullRefresh(benchmark::State& state) {
  F();
  TFUV w(F().dm);
  for (auto _ : state) w.MatrixAktualisieren();
  state.counters["classes"] = static_cast<double>(w.Modell().Klassen.size());
  state.counters["subjects"] = static_cast<double>(w.Modell().Faecher.size());
}
BENCHMARK(BM_MatrixFullRefresh)->Unit(benchmark::kMillisecond);

void BM_MatrixCellRefresh(benchmark::State& state) {
  F();
  TFUV w(F().dm);
  w.MatrixAktualisieren();
  const tUnterricht ud = KibDat.lstUV.value(KibDat.lstUV.size() / 2);
  for (auto _ : state) w.ZelleAktualisieren(ud.Fach_ID, ud.Klasse, false);
}
BENCHMARK(BM_MatrixCellRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
