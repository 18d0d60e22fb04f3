// The optimisation run over generated schools: the demo school as the
// generator of tools/demoschool writes it (size "large": 1,500 pupils, one
// choice record each among the electives of their year group), and
// synthetic schools with three elective blocks and one choice record per
// block and pupil: 1,500 pupils and 60 courses, 5,000 x 150, 10,000 x 300.
// Each run starts from the same working set; the run alone and the run
// with its protocol are timed separately.
//
// The optimisation window on the large demo school's planning file with
// three choice rows per pupil (about 4,500): SetupDaten with both grids
// filled, saving the whole working set (deletion and insertion in one
// transaction), and writing and reading a backup of it.
//
//   OptimierungBench [--protokoll=DIR [--ini=DIR]] [--benchmark_filter=...]
//
// Reading a backup of all choices of the generated schools of 1,500, 5,000
// and 20,000 pupils (three rows each) against its limit in the same run: the
// same rows read by one prepared SELECT from the planning file
// (BM_SicherungLesenSkala).
//
// --protokoll writes the demo school's protocol into DIR (page frame from
// the --ini folder, e.g. resources/Ini) before the timings start.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "optimisation/CourseOptimisation.h"
#include "optimisation/OptimisationBackup.h"
#include "optimisation/gui/OptimisationWindow.h"
#include "platform/KibGrid.h"
#include "tools/demoschool/DemoPlanning.h"

namespace {

// splitmix64: the same numbers on every machine.
class Zufall {
 public:
  explicit Zufall(std::uint64_t seed) : m_s(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Bis(int n) { return n <= 0 ? 0 : int(Next() % std::uint64_t(n)); }
  bool Prozent(int p) { return Bis(100) < p; }

 private:
  std::uint64_t m_s;
};

struct Schule {
  QList<TKursWahl> wahlen;
  QMap<int, tKursDaten> kurse;
};

// Six year groups; each has three elective blocks, and every pupil has one
// choice record per block with up to three different wishes among the
// block's courses. Course popularity is skewed, sizes are set around the
// block's mean demand, so some courses are wished too rarely, some too
// often. A few courses are hidden, a few choices fixed or already assigned.
Schule Erzeuge(int schueler, int kurse, std::uint64_t seed) {
  Zufall z(seed);
  Schule s;
  constexpr int kJahrgaenge = 6;
  constexpr int kBloecke = 3;
  std::vector<std::vector<int>> block(kJahrgaenge * kBloecke);
  std::vector<int> gewicht;  // popularity by course ID
  gewicht.resize(std::size_t(kurse) + 1);
  for (int i = 0; i < kurse; ++i) {
    const int id = i + 1;
    const int b = i % (kJahrgaenge * kBloecke);
    block[std::size_t(b)].push_back(id);
    gewicht[std::size_t(id)] = 1 + z.Bis(10) * z.Bis(4);  // 1 .. 28, mostly small
  }
  const int proJahrgang = schueler / kJahrgaenge;
  for (int b = 0; b < kJahrgaenge * kBloecke; ++b) {
    const std::vector<int>& ids = block[std::size_t(b)];
    const int mittel = proJahrgang / std::max<int>(1, int(ids.size()));
    for (int id : ids) {
      tKursDaten k;
      k.ID = id;
      k.sID = QString::number(id);
      k.KurzBez = QStringLiteral("K%1-%2").arg(5 + b / kBloecke).arg(id);
      k.SichtBar = !z.Prozent(3);
      k.Min = mittel * (50 + z.Bis(30)) / 100;
      k.Max = mittel * (120 + z.Bis(40)) / 100;
      s.kurse.insert(id, k);
    }
  }
  auto ziehe = [&](const std::vector<int>& ids, int ohne1, int ohne2) {
    int summe = 0;
    for (int id : ids)
      if (id != ohne1 && id != ohne2) summe += gewicht[std::size_t(id)];
    int r = z.Bis(summe);
    for (int id : ids) {
      if (id == ohne1 || id == ohne2) continue;
      r -= gewicht[std::size_t(id)];
      if (r < 0) return id;
    }
    return 0;
  };
  int naechsteID = 1;
  for (int p = 0; p < schueler; ++p) {
    const int jahrgang = p % kJahrgaenge;
    TKursWahl w;
    w.Schueler.ID = 100000 + p;
    w.Schueler.Klasse = QStringLiteral("%1%2").arg(5 + jahrgang, 2, 10, QLatin1Char('0')).arg(QChar(u'a' + z.Bis(9)));
    w.Schueler.Nachname = QStringLiteral("Nachname%1").arg(p);
    w.Schueler.Vorname = QStringLiteral("Vorname%1").arg(p);
    for (int b = 0; b < kBloecke; ++b) {
      const std::vector<int>& ids = block[std::size_t(jahrgang * kBloecke + b)];
      if (ids.empty()) continue;
      w.ID = naechsteID++;
      const int w1 = ziehe(ids, 0, 0);
      const int w2 = z.Prozent(92) ? ziehe(ids, w1, 0) : 0;
      const int w3 = w2 && z.Prozent(85) ? ziehe(ids, w1, w2) : 0;
      w.Wuensche = tKursWuensche{w1, w2, w3, z.Prozent(15) ? ids[std::size_t(z.Bis(int(ids.size())))] : 0};
      w.Fixiert = z.Prozent(2);
      s.wahlen.append(w);
    }
  }
  return s;
}

void Laden(const Schule& s) {
  KibDat.lstKursWahlen = s.wahlen;
  KibDat.dicKursDaten = s.kurse;
  KibDat.lstKursWahlen.detach();
  KibDat.dicKursDaten.detach();
  KibDat.KursDatenCompareID = u'A';
}

void Einstellen() {
  KibDat.KursProfil.WunschModus = true;
  KibDat.Parameter.UeberfuellteKurseUmverteilen = true;
  KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen = true;
  KibDat.OptProtDatei = QStringLiteral("Kursoptimierung.html");
  KibDat.ProtDatei = QStringLiteral("Prot.html");
}

namespace ds = kib::demoschool;

// The working set the optimisation window loads from the demo school's
// planning file: every course and every choice row.
Schule AusDemoSchule(const ds::School& school) {
  Schule s;
  for (const ds::Table& t : ds::PlanningTables(school)) {
    const auto num = [&t](std::size_t r, QStringView c) {
      const ds::Value& v = t.at(r, c);
      return std::holds_alternative<qint64>(v) ? int(std::get<qint64>(v)) : 0;
    };
    const auto text = [&t](std::size_t r, QStringView c) {
      const ds::Value& v = t.at(r, c);
      return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
    };
    if (t.name == u"Kurse") {
      for (std::size_t r = 0; r < t.rows.size(); ++r) {
        tKursDaten k;
        k.ID = num(r, u"ID");
        k.sID = QString::number(k.ID);
        k.KurzBez = text(r, u"KurzBez");
        k.SichtBar = text(r, u"Sichtbar") == u"+";
        k.Min = num(r, u"Min");
        k.Max = num(r, u"Max");
        s.kurse.insert(k.ID, k);
      }
    } else if (t.name == u"KursWahlen") {
      for (std::size_t r = 0; r < t.rows.size(); ++r) {
        TKursWahl w;
        w.ID = num(r, u"ID");
        w.Schueler.ID = num(r, u"Schueler_ID");
        w.Schueler.Klasse = text(r, u"Klasse");
        w.Schueler.Nachname = text(r, u"Nachname");
        w.Schueler.Vorname = text(r, u"Vorname");
        w.Wuensche = tKursWuensche{num(r, u"W1"), num(r, u"W2"), num(r, u"W3"), num(r, u"ZW")};
        w.Fixiert = text(r, u"Fixiert") == u"+";
        s.wahlen.append(w);
      }
    }
  }
  return s;
}

const Schule& Demo() {
  static const Schule s = AusDemoSchule(ds::Generate(*ds::ParseSize(QStringLiteral("large"))));
  return s;
}
const Schule& Synthetisch() {
  static const Schule s = Erzeuge(1500, 60, 2024);
  return s;
}
const Schule& Gross() {
  static const Schule s = Erzeuge(10000, 300, 2025);
  return s;
}
const Schule& Mittel() {
  static const Schule s = Erzeuge(5000, 150, 2026);
  return s;
}

QTemporaryDir& Ordner() {
  static QTemporaryDir dir;
  return dir;
}

void Lauf(benchmark::State& state, const Schule& s, bool protokoll) {
  Einstellen();
  KibDat.ProtPath = protokoll ? Ordner().path() + QStringLiteral("/") : QString();
  KibDat.IniPath = QString();
  std::size_t umwahlen = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Laden(s);
    state.ResumeTiming();
    const TOptErgebnis e = KursOptimierungAusfuehren();
    umwahlen = std::size_t(e.Umwahlen.size());
    benchmark::DoNotOptimize(umwahlen);
  }
  state.counters["Wahlen"] = double(s.wahlen.size());
  state.counters["Umwahlen"] = double(umwahlen);
}

void BM_Demo(benchmark::State& st) { Lauf(st, Demo(), false); }
void BM_DemoMitProtokoll(benchmark::State& st) { Lauf(st, Demo(), true); }
void BM_Synthetisch(benchmark::State& st) { Lauf(st, Synthetisch(), false); }
void BM_SynthetischMitProtokoll(benchmark::State& st) { Lauf(st, Synthetisch(), true); }
void BM_Mittel(benchmark::State& st) { Lauf(st, Mittel(), false); }
void BM_Gross(benchmark::State& st) { Lauf(st, Gross(), false); }
void BM_GrossMitProtokoll(benchmark::State& st) { Lauf(st, Gross(), true); }

BENCHMARK(BM_Demo)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_DemoMitProtokoll)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Synthetisch)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_SynthetischMitProtokoll)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_Mittel)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Gross)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_GrossMitProtokoll)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// --- the window ---------------------------------------------------------------------

// The demo school's planning file, opened and loaded as the main window has
// it, with a copy of the choices to put back after a save.
struct Fenster {
  Fenster() {
    const QString file = SchreibeGrossePlanung(dir, 3);
    if (!dm.OpenDBKib(file)) Abbruch("open failed");
    DMKib = &dm;
    KibDat.ProtPath = dir.filePath(QStringLiteral("Prot")) + QStringLiteral("/");
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    if (!dm.GetDicListen()) Abbruch("load failed");
    dm.conKib.execute(QStringLiteral("CREATE TABLE BenchKW AS SELECT * FROM KursWahlen"));
  }
  void Zuruecksetzen() {
    dm.conKib.execute(QStringLiteral("DELETE FROM KursWahlen"));
    dm.conKib.execute(QStringLiteral("INSERT INTO KursWahlen SELECT * FROM BenchKW"));
  }
  QTemporaryDir dir;
  TDMKib dm;
};

Fenster& DemoFenster() {
  static Fenster f;
  DMKib = &f.dm;
  ProfilAlle();
  return f;
}

void BM_FensterSetupDaten(benchmark::State& state) {
  DemoFenster();
  TfOptimierung w;
  for (auto _ : state) {
    w.SetupDaten();
    benchmark::DoNotOptimize(w.asgKursWahlen()->rowCount());
  }
  state.counters["Wahlen"] = double(w.asgKursWahlen()->rowCount());
  state.counters["Kurse"] = double(w.asgKursUebersicht()->rowCount());
}

void BM_FensterSpeichern(benchmark::State& state) {
  Fenster& f = DemoFenster();
  KibDat.KursWahlenCompareID = u'K';
  if (!f.dm.GetLstKursWahlen(0, true)) Abbruch("load failed");
  // As after a run that moved every choice: each row has a field to write.
  const QList<TKursWahl> geladen = KibDat.lstKursWahlen;
  QList<TKursWahl> daten = geladen;
  for (TKursWahl& w : daten) w.Wuensche.ZW = w.Wuensche.ZW == w.Wuensche.W1 ? w.Wuensche.W2 : w.Wuensche.W1;
  for (auto _ : state) {
    state.PauseTiming();
    f.Zuruecksetzen();
    state.ResumeTiming();
    if (!f.dm.WriteBackKursWahlen(nullptr, geladen, daten, QStringLiteral("1")).committed)
      state.SkipWithError("save failed");
  }
  state.counters["Wahlen"] = double(daten.size());
}

void BM_SicherungSchreiben(benchmark::State& state) {
  Fenster& f = DemoFenster();
  KibDat.KursWahlenCompareID = u'K';
  if (!f.dm.GetLstKursWahlen(0, true)) Abbruch("load failed");
  const QString datei = f.dir.filePath(QStringLiteral("Sicherung_bench.OPS"));
  for (auto _ : state)
    if (!WriteBackup(datei, KibDat.lstKursWahlen)) state.SkipWithError("write failed");
  state.counters["Wahlen"] = double(KibDat.lstKursWahlen.size());
}

void BM_SicherungLesen(benchmark::State& state) {
  Fenster& f = DemoFenster();
  KibDat.KursWahlenCompareID = u'K';
  if (!f.dm.GetLstKursWahlen(0, true)) Abbruch("load failed");
  const QString datei = f.dir.filePath(QStringLiteral("Sicherung_bench.OPS"));
  if (!WriteBackup(datei, KibDat.lstKursWahlen)) Abbruch("write failed");
  qsizetype n = 0;
  for (auto _ : state) {
    const BackupReadResult r = ReadBackup(datei, KibDat.dicSchueler);
    if (!r.Fehler.isEmpty()) state.SkipWithError("read failed");
    n = r.Wahlen.size();
  }
  state.counters["Wahlen"] = double(n);
}

void BM_SicherungLesenSkala(benchmark::State& state) {
  ScaleSchool& s = SharedScaleSchool(static_cast<int>(state.range(0)));
  KibDat.KursWahlenCompareID = u'K';
  if (!s.dm.GetLstKursWahlen(0, true)) Abbruch("load failed");
  const QString datei = s.dir.filePath(QStringLiteral("Sicherung_bench.OPS"));
  if (!WriteBackup(datei, KibDat.lstKursWahlen)) Abbruch("write failed");
  qsizetype n = 0;
  qint64 summe = 0;
  for (auto _ : state) {
    AgainstLimit t(state);
    t.Path([&] {
      const BackupReadResult r = ReadBackup(datei, KibDat.dicSchueler);
      if (!r.Fehler.isEmpty()) state.SkipWithError("read failed");
      n = r.Wahlen.size();
    });
    t.Limit([&] {
      kib::SqlStatement q = s.dm.conKib.prepare(
          QStringLiteral("SELECT ID, Schueler_ID, W1, W2, W3, ZW, Note, Fixiert, Klasse, Nachname, Vorname "
                         "FROM KursWahlen ORDER BY ID"));
      summe = 0;
      while (q.step())
        for (int c = 0; c < q.columnCount(); ++c) summe += c < 6 ? q.columnInt(c) : q.columnText(c).size();
    });
  }
  benchmark::DoNotOptimize(summe);
  state.counters["Wahlen"] = double(n);
}
BENCHMARK(BM_SicherungLesenSkala)->Apply(ScaleSizes);

BENCHMARK(BM_FensterSetupDaten)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_FensterSpeichern)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SicherungSchreiben)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_SicherungLesen)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// What one run achieves: choices by the wish they got, courses outside
// their limits.
void Ergebnis(const char* name, const Schule& s) {
  Einstellen();
  KibDat.ProtPath.clear();
  Laden(s);
  const TOptErgebnis e = KursOptimierungAusfuehren();
  int w[5] = {0, 0, 0, 0, 0};  // first, second, third, other course, none
  for (const TKursWahl& kw : std::as_const(KibDat.lstKursWahlen)) {
    const int zw = kw.Wuensche.ZW;
    if (zw <= 0)
      ++w[4];
    else if (zw == kw.Wuensche.W1)
      ++w[0];
    else if (zw == kw.Wuensche.W2)
      ++w[1];
    else if (zw == kw.Wuensche.W3)
      ++w[2];
    else
      ++w[3];
  }
  int unterMin = 0, ueberMax = 0, zuWenig = 0, sichtbar = 0;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
    if (!k.SichtBar) continue;
    ++sichtbar;
    unterMin += k.Summen.IstNichtGefuellt;
    ueberMax += k.Summen.IstUeberfuellt;
    zuWenig += k.Summen.HatZuWenigWuensche;
  }
  std::printf(
      "%s: %lld choices, %d visible courses; first wish %d, second %d, third %d, other course %d, "
      "none %d; moves %lld (filling %d, relieving %d), first wishes %d, single wishes %d; "
      "courses below minimum %d, over maximum %d, too few wishes %d\n",
      name, (long long)KibDat.lstKursWahlen.size(), sichtbar, w[0], w[1], w[2], w[3], w[4],
      (long long)e.Umwahlen.size(), e.UmwahlenNichtGefuellt, e.UmwahlenUeberfuellt, e.ErstwuenscheZugewiesen,
      e.EinzelwuenscheZugewiesen, unterMin, ueberMax, zuWenig);
}

}  // namespace

int main(int argc, char** argv) {
  // The window benchmarks build widgets.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString protokoll, ini;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a.startsWith(QStringLiteral("--protokoll=")))
      protokoll = a.mid(12);
    else if (a.startsWith(QStringLiteral("--ini=")))
      ini = a.mid(6);
    else
      rest.push_back(argv[i]);
  }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  if (!protokoll.isEmpty()) {
    Einstellen();
    KibDat.ProtPath = QDir(protokoll).absolutePath() + QStringLiteral("/");
    KibDat.IniPath = ini.isEmpty() ? QString() : QDir(ini).absolutePath() + QStringLiteral("/");
    Laden(Demo());
    const TOptErgebnis e = KursOptimierungAusfuehren();
    std::printf("protocol: %s (%lld moves)\n", qPrintable(e.ProtokollDatei), (long long)e.Umwahlen.size());
  }
  Ergebnis("generated demo school (large)", Demo());
  Ergebnis("synthetic school (1500 x 60)", Synthetisch());
  Ergebnis("5000 x 150", Mittel());
  Ergebnis("large school (10000 x 300)", Gross());
  std::fflush(stdout);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
