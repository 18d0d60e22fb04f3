#pragma once
// Generated schools of 1,500, 5,000 and 20,000 pupils (three course-choice
// rows per pupil, as a school plans with three wishes) on their encrypted
// planning file, opened as the program opens it, and the yardstick every bulk
// path is held against: the same work done as one prepared statement in one
// transaction on the same file ("the limit"). A path reports its own time,
// the limit's time in the same run and their ratio; growth between two sizes
// is log(t2/t1)/log(n2/n1), 1 being linear.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "bench/BenchPlanning.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"

// The sizes: the large demo school and the generator's 5,000 and 20,000.
inline void ScaleSizes(benchmark::internal::Benchmark* b) {
  b->Arg(1500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
  b->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

inline QString ScaleSizeName(int pupils) {
  return pupils == 1500 ? QStringLiteral("large") : QStringLiteral("%1x200").arg(pupils);
}

// One generated school on its planning file, loaded into KibDat and DMKib.
struct ScaleSchool {
  explicit ScaleSchool(int pupils, int runden = 3)
      : school(kib::demoschool::Generate(*kib::demoschool::ParseSize(ScaleSizeName(pupils)))) {
    namespace ds = kib::demoschool;
    KibDat.DBPath = dir.filePath(QStringLiteral("DB")) + u'/';
    KibDat.ProtPath = dir.filePath(QStringLiteral("Prot")) + u'/';
    QDir().mkpath(KibDat.DBPath);
    QDir().mkpath(KibDat.ProtPath);
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    KibDat.ZenrolDaten.SchulformKrz = QStringLiteral("GE");
    KibDat.SchulDaten.SchulNrEigner = -1;
    file = KibDat.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    QString error;
    if (!ds::WriteSqliteFile(file, KibDBSchemaSql(), ds::PlanningTables(school, runden), &error)) Abbruch("plan");
    if (!dm.OpenDBKib(file)) Abbruch("open plan");
  }

  // Makes this school the program's data and (re)loads its lists.
  void Activate() {
    DMKib = &dm;
    ProfilAlle();
    KibDat.Protokollieren = false;
    if (!dm.GetDicListen()) Abbruch("load failed");
  }

  kib::demoschool::School school;
  QTemporaryDir dir;
  QString file;
  TDMKib dm;
};

// One school per size, choice rounds and program: generating 20,000 pupils
// takes seconds.
inline ScaleSchool& SharedScaleSchool(int pupils, int runden = 3) {
  static std::map<std::pair<int, int>, std::unique_ptr<ScaleSchool>> schools;
  auto& s = schools[{pupils, runden}];
  if (!s) s = std::make_unique<ScaleSchool>(pupils, runden);
  s->Activate();
  return *s;
}

// Times a path and its limit inside one benchmark iteration; what is neither
// (restoring the rows a delete removed) runs untimed. On destruction it
// reports limit_ms and ratio (path / limit) as counters.
class AgainstLimit {
 public:
  explicit AgainstLimit(benchmark::State& state) : state_(state) {}
  AgainstLimit(const AgainstLimit&) = delete;
  AgainstLimit& operator=(const AgainstLimit&) = delete;
  ~AgainstLimit() {
    if (limitNs_ <= 0) return;
    const double runs = std::max<double>(1, double(state_.iterations()));
    state_.counters["path_ms"] = double(pathNs_) / runs / 1e6;
    state_.counters["limit_ms"] = double(limitNs_) / runs / 1e6;
    state_.counters["ratio"] = double(pathNs_) / double(limitNs_);
  }

  template <class F>
  void Path(F&& work) {
    QElapsedTimer t;
    t.start();
    work();
    pathNs_ += t.nsecsElapsed();
  }
  template <class F>
  void Limit(F&& work) {
    state_.PauseTiming();
    QElapsedTimer t;
    t.start();
    work();
    limitNs_ += t.nsecsElapsed();
    state_.ResumeTiming();
  }
  template <class F>
  void Untimed(F&& work) {
    state_.PauseTiming();
    work();
    state_.ResumeTiming();
  }

 private:
  benchmark::State& state_;
  qint64 pathNs_ = 0;
  qint64 limitNs_ = 0;
};
