// The course-choice path of the large demo school (about 1,500 pupils, 60
// courses) on its encrypted planning file, with the course profile showing
// every course kind and year group in wish mode:
//
//   BM_KursWahlPosten   one changed first wish posted through the storage
//                       rules of the course-choice query: checks, the
//                       written row, the counter booking, the protocol row.
//                       Time is the wall time on disk (the commit's sync is
//                       physical), CPU the processor time of the post. The
//                       second argument 1 gives the pupil a second row that
//                       names the same first wish (booked once per pupil).
//   BM_KursSummenZaehlen the full recount of every course's counters
//
// The argument is the number of course-choice rows per pupil: 1 is the demo
// school as generated, 3 gives about 4,500 rows.
//
// On the generated schools of 1,500, 5,000 and 20,000 pupils (three rows per
// pupil), each beside its limit in the same run:
//
//   BM_LoescheKursWahlenScale "Kurswahlen löschen" over every row of the
//                       profile (LoescheKursWahlen); the limit reads the same
//                       rows into a dataset and deletes them with one DELETE
//                       in one transaction
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/Schema.h"
#include "platform/Dataset.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"

namespace ds = kib::demoschool;

namespace {

// One planning file per row count, opened by its own data module with the
// grid's course-choice query on all rows.
struct Fixture {
  explicit Fixture(int runden) {
    const QString file = SchreibeGrossePlanung(dir, runden);
    if (!dm.OpenDBKib(file)) Abbruch("open failed");
  }

  // The state the main window has after its start-up: this data module,
  // the planning data loaded, the query open, the counters counted.
  void Aktivieren() {
    DMKib = &dm;
    ProfilAlle();
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    KibDat.IgnoreFix = false;
    if (!dm.GetDicListen()) Abbruch("load failed");
    if (!dm.qryKursWahlen.isActive() &&
        !dm.OpenQryKib(QStringLiteral("SELECT * FROM KursWahlen"), {}, QStringLiteral("ORDER BY ID"), dm.qryKursWahlen))
      Abbruch("query failed");
    if (!ZaehleKursSummen(false, QString())) Abbruch("recount failed");
  }

  QTemporaryDir dir;
  TDMKib dm;
  // The row that BM_KursWahlPosten changes and its two first wishes.
  int zeile = -1;
  int kurse[2] = {0, 0};
};

// The counters of every course, to compare booked ones with a recount.
QString AlleZaehler() {
  QString out;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
    out +=
        QStringLiteral("%1:%2/%3/%4/%5 ").arg(k.ID).arg(k.Summen.ZW).arg(k.Summen.W1).arg(k.Summen.W2).arg(k.Summen.W3);
  return out;
}

Fixture& Shared(int runden) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& f = fixtures[runden];
  if (!f) f = std::make_unique<Fixture>(runden);
  f->Aktivieren();
  return *f;
}

void BM_KursWahlPosten(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  TKibMainOhneFenster main;
  TKibMainRegistration reg(&main);
  kib::Dataset& q = f.dm.qryKursWahlen;
  // A row in the middle that is not fixed and has a first wish; its first
  // wish goes back and forth between that course and a course that no row
  // of the pupil names, so every post changes the row.
  if (f.zeile < 0) {
    q.setRecNo(q.recordCount() / 2);
    while (!q.eof() && (IsKursWahlFixiert(q, false) || GetKibFeldInt(q, QStringLiteral("W1"), 0) <= 0)) q.next();
    if (q.eof()) Abbruch("no row to change");
    f.zeile = GetKibFeldInt(q, QStringLiteral("ID"));
    f.kurse[0] = GetKibFeldInt(q, QStringLiteral("W1"));
    const kib::SqlRows genannt =
        f.dm.conKib.query(QStringLiteral("SELECT W1, W2, W3, ZW FROM KursWahlen WHERE Schueler_ID = ?1"),
                          {q.value(QStringLiteral("Schueler_ID"))});
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
      bool frei = k.SichtBar;
      for (const QVariantList& r : genannt.rows)
        for (const QVariant& v : r) frei = frei && v.toInt() != k.ID;
      if (frei) {
        f.kurse[1] = k.ID;
        break;
      }
    }
    if (f.kurse[1] <= 0) Abbruch("no course to change to");
  }
  // The pupil's second row naming the same first wish, or none.
  f.dm.conKib.execute(QStringLiteral("DELETE FROM KursWahlen WHERE Hinweise = 'Bench-Zweitzeile'"));
  if (state.range(1) == 1)
    f.dm.conKib.execute(
        QStringLiteral("INSERT INTO KursWahlen (Schueler_ID, Klasse, Nachname, Vorname, ASDJahrgang, W1, KursArt, "
                       "KursFach, Fixiert, Hinweise) SELECT Schueler_ID, Klasse, Nachname, Vorname, ASDJahrgang, ?2, "
                       "KursArt, KursFach, '-', 'Bench-Zweitzeile' FROM KursWahlen WHERE ID = ?1"),
        {f.zeile, f.kurse[0]});
  ZaehleKursSummen(false, QString());
  if (!q.locate(QStringLiteral("ID"), f.zeile)) Abbruch("row gone");
  const qint64 protokollVorher = QFileInfo(ProtokollDateiName()).size();
  int n = 0;
  for (auto _ : state) {
    const int kurs = GetKibFeldInt(q, QStringLiteral("W1")) == f.kurse[0] ? f.kurse[1] : f.kurse[0];
    q.edit();
    q.setValue(QStringLiteral("W1"), kurs);
    q.post();
    ++n;
  }
  // Every post wrote its row, booked it and protocolled it.
  const QVariant gespeichert = f.dm.conKib.scalar(QStringLiteral("SELECT W1 FROM KursWahlen WHERE ID = ?1"), {f.zeile});
  if (gespeichert != q.value(QStringLiteral("W1"))) state.SkipWithError("row not written");
  const QString vorher = AlleZaehler();
  ZaehleKursSummen(false, QString());
  if (AlleZaehler() != vorher) state.SkipWithError("booked counters differ from a recount");
  state.counters["Kurswahlen"] = q.recordCount();
  state.counters["Protokoll_B_je_Post"] =
      static_cast<double>(QFileInfo(ProtokollDateiName()).size() - protokollVorher) / std::max(n, 1);
}
BENCHMARK(BM_KursWahlPosten)->Args({1, 0})->Args({3, 0})->Args({3, 1})->Unit(benchmark::kMicrosecond);

void BM_KursSummenZaehlen(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!ZaehleKursSummen(false, QString())) state.SkipWithError("recount failed");
  }
  state.counters["Kurse"] = static_cast<double>(KibDat.dicKursDaten.size());
  state.counters["Kurswahlen"] = f.dm.qryKursWahlen.recordCount();
}
BENCHMARK(BM_KursSummenZaehlen)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

// The rows as generated, kept aside once so every pass deletes them all.
void KursWahlenSichern(TDMKib& dm) {
  if (dm.conKib.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'BenchKursWahlen'")).toInt() ==
      0)
    dm.conKib.execute(QStringLiteral("CREATE TABLE BenchKursWahlen AS SELECT * FROM KursWahlen"));
}

void KursWahlenZurueck(TDMKib& dm) {
  kib::SqlTransaction ta(dm.conKib);
  dm.conKib.execute(QStringLiteral("DELETE FROM KursWahlen"));
  dm.conKib.execute(QStringLiteral("INSERT INTO KursWahlen SELECT * FROM BenchKursWahlen"));
  ta.commit();
}

void BM_LoescheKursWahlenScale(benchmark::State& state) {
  ScaleSchool& s = SharedScaleSchool(static_cast<int>(state.range(0)));
  KursWahlenSichern(s.dm);
  const int zeilen = s.dm.conKib.scalar(QStringLiteral("SELECT COUNT(*) FROM BenchKursWahlen")).toInt();
  AgainstLimit a(state);
  for (auto _ : state) {
    a.Untimed([&] { KursWahlenZurueck(s.dm); });
    a.Path([&] {
      if (!s.dm.LoescheKursWahlen(nullptr, QStringLiteral("Lösche Kurswahlen"), true)) Abbruch("deletion failed");
    });
    a.Untimed([&] {
      if (s.dm.conKib.scalar(QStringLiteral("SELECT COUNT(*) FROM KursWahlen")).toInt() != 0) Abbruch("rows left");
      KursWahlenZurueck(s.dm);
    });
    a.Limit([&] {
      kib::Dataset q;
      q.open(s.dm.conKib, QStringLiteral("KursWahlen"), QStringLiteral("ID"), {}, QStringLiteral("ID"));
      kib::SqlTransaction ta(s.dm.conKib);
      s.dm.conKib.execute(QStringLiteral("DELETE FROM KursWahlen"));
      ta.commit();
      benchmark::DoNotOptimize(q.recordCount());
    });
  }
  KursWahlenZurueck(s.dm);
  state.counters["Kurswahlen"] = zeilen;
}
BENCHMARK(BM_LoescheKursWahlenScale)->Apply(ScaleSizes);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
