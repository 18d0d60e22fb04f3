// Lesson editing on the large demo school with a generated plan of one
// class lesson per class and hour-table subject: "Stundentafel wählen"
// creating the lessons of one hour table for every class of its year group,
// and the bulk deletion of all shown class lessons, each with the refresh
// of the matrix.
//
// BM_DeleteAllClassLessonsScale: the bulk deletion of every class lesson
// (LoescheUnterrichte) on the generated schools of 1,500, 5,000 and 20,000
// pupils, beside its limit in the same run: one prepared DELETE by ID for
// the same lessons in one transaction.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench/BenchLessonPlan.h"
#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "teaching/LessonEditing.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/TeachingAssignmentWindow.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The hour table with the most classes in its year group.
int GroessteStundentafel(QString& klassen) {
  int best = -1;
  int anzahl = -1;
  for (const tStundentafel& st : KibDat.dicStundentafel) {
    QString k, faecher;
    StundentafelFilter(st.ID, k, faecher);
    if (k.count(u';') > anzahl) {
      anzahl = static_cast<int>(k.count(u';'));
      best = st.ID;
      klassen = k;
    }
  }
  return best;
}

void BM_HourTableForItsYearGroup(benchmark::State& state) {
  TUnterrichtsPlan& f = UnterrichtsPlan();
  TFUV w(f.dm);
  QString klassen;
  const int id = GroessteStundentafel(klassen);
  if (id < 0) Abbruch("no hour table");
  qsizetype neu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!LoescheUnterrichte(f.dm, klassen, QString(), nullptr)) Abbruch("deletion failed");
    w.MatrixAktualisieren();
    const qsizetype vorher = KibDat.lstUV.size();
    state.ResumeTiming();
    if (!SchreibeStundentafelUnterrichte(f.dm, id, &w)) Abbruch("hour table failed");
    w.MatrixAktualisieren();
    neu = KibDat.lstUV.size() - vorher;
  }
  state.counters["lessons"] = static_cast<double>(neu);
}
BENCHMARK(BM_HourTableForItsYearGroup)->Unit(benchmark::kMillisecond);

void BM_DeleteAllShownLessons(benchmark::State& state) {
  TUnterrichtsPlan& f = UnterrichtsPlan();
  TFUV w(f.dm);
  QString alleKlassen, alleFaecher;
  for (const tKlasse& k : KibDat.dicKlassen) alleKlassen += k.Kuerzel + u";"_s;
  qsizetype geloescht = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.dm.conKib.exec(QStringLiteral("DELETE FROM UV"));
    KibDat.lstUV = f.plan;
    if (!SaveLstUVToDB(f.dm, nullptr)) Abbruch("plan could not be written");
    f.Laden();
    w.MatrixAktualisieren();
    const qsizetype vorher = KibDat.lstUV.size();
    state.ResumeTiming();
    if (!LoescheUnterrichte(f.dm, alleKlassen, alleFaecher, &w)) Abbruch("deletion failed");
    w.MatrixAktualisieren();
    geloescht = vorher - KibDat.lstUV.size();
  }
  state.counters["deleted"] = static_cast<double>(geloescht);
}
BENCHMARK(BM_DeleteAllShownLessons)->Unit(benchmark::kMillisecond);

void BM_DeleteAllClassLessonsScale(benchmark::State& state) {
  TUnterrichtsPlan& f = UnterrichtsPlan(static_cast<int>(state.range(0)));
  QString alleKlassen;
  for (const tKlasse& k : KibDat.dicKlassen) alleKlassen += k.Kuerzel + u";"_s;
  QList<qint64> ids;
  for (const int p : DeleteUVPositionen(alleKlassen, QString())) ids << KibDat.lstUV[p].ID;
  if (ids.isEmpty()) Abbruch("no class lessons");
  AgainstLimit a(state);
  for (auto _ : state) {
    a.Path([&] {
      if (!LoescheUnterrichte(f.dm, alleKlassen, QString(), nullptr)) Abbruch("deletion failed");
    });
    a.Untimed([&] {
      if (!DeleteUVPositionen(alleKlassen, QString()).isEmpty()) Abbruch("lessons left");
      f.Zurueckschreiben();
    });
    a.Limit([&] {
      kib::SqlTransaction ta(f.dm.conKib);
      kib::SqlStatement st = f.dm.conKib.prepare(u"DELETE FROM UV WHERE ID = ?1"_s);
      for (const qint64 id : std::as_const(ids)) {
        st.bindInt64(1, id);
        st.execute();
        st.reset();
      }
      ta.commit();
    });
    a.Untimed([&] { f.Zurueckschreiben(); });
  }
  state.counters["lessons"] = static_cast<double>(ids.size());
  state.counters["list"] = static_cast<double>(KibDat.lstUV.size());
}
BENCHMARK(BM_DeleteAllClassLessonsScale)->Apply(ScaleSizes);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
