// Group actions and the pupil-course matrix on the large demo school (about
// 1,500 pupils, 60 courses), course profile with every kind and year group:
//
//   BM_GruppenProzessZW2W1  "Alle Zuweisungen als Erstwünsche speichern" as
//                           the main window runs it (row walk under the busy
//                           flag in one transaction, then the full recount
//                           of the course overview). Before each pass the
//                           first wishes are put back, so every pass changes
//                           the rows whose assignment differs.
//   BM_ErstwuenscheZuweisen "Alle Erstwünsche zuweisen" as the main window
//                           runs it (the action of KursWahlAktionen: row
//                           walk, storage rules, a protocol line per row,
//                           the recount at its end)
//   BM_ErstwuenscheEinStatement the same rows changed in one transaction by
//                           one prepared statement on the same file (the
//                           floor the action is measured against)
//                           Before each pass of either, the wishes and
//                           assignments of the fixture are put back.
//   BM_MatrixAufbauen       the matrix model from the course-choice query:
//                           every profile pupil by every visible course
//   BM_MatrixFenster        the same inside the window with its grid
//   BM_SpeicherPlan         the save plan of the matrix after 500 changed
//                           cells (the plan only, nothing written)
//
// The argument is the number of course-choice rows per pupil (1 as
// generated, 3 about 4,500 rows).
//
//   BM_ErstwuenscheZuweisenScale "Alle Erstwünsche zuweisen" on the generated
//                           schools of 1,500, 5,000 and 20,000 pupils (three
//                           rows per pupil), beside the one-statement floor
//                           of BM_ErstwuenscheEinStatement in the same run
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/Dataset.h"
#include "platform/TaskDialog.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "workspace/actions/CourseChoiceActions.h"
#include "workspace/dialogs/PupilCourseMatrix.h"

namespace ds = kib::demoschool;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Fixture {
  explicit Fixture(int runden) {
    const QString file = SchreibeGrossePlanung(dir, runden);
    if (!dm.OpenDBKib(file)) Abbruch("open failed");
    // Most choices get an assignment other than their first wish, and the
    // first wishes are kept aside to be put back before each pass.
    dm.conKib.execute(QStringLiteral("UPDATE KursWahlen SET ZW = W2 WHERE W2 > 0"));
    // Keyed by ID, so putting the rows back is one look-up per row.
    dm.conKib.execute(QStringLiteral("CREATE TABLE BenchW1 (ID INTEGER PRIMARY KEY, W1 INTEGER, ZW INTEGER)"));
    dm.conKib.execute(QStringLiteral("INSERT INTO BenchW1 (ID, W1, ZW) SELECT ID, W1, ZW FROM KursWahlen"));
  }

  // The wishes and assignments as the fixture made them, the grid re-read.
  void Zuruecksetzen() {
    dm.conKib.execute(
        QStringLiteral("UPDATE KursWahlen SET W1 = (SELECT W1 FROM BenchW1 WHERE BenchW1.ID = KursWahlen.ID), "
                       "ZW = (SELECT ZW FROM BenchW1 WHERE BenchW1.ID = KursWahlen.ID)"));
    dm.qryKursWahlen.refresh();
  }

  // Unfixed rows whose assignment differs from the wish in `feld`.
  int Abweichend(const QString& feld) {
    return dm.conKib
        .scalar(u"SELECT COUNT(*) FROM KursWahlen WHERE "_s + feld + u" > 0 AND IFNULL(ZW, 0) <> "_s + feld +
                u" AND IFNULL(Fixiert, '-') <> '+'"_s)
        .toInt();
  }

  void Aktivieren() {
    DMKib = &dm;
    ProfilAlle();
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    KibDat.IgnoreFix = false;
    KibDat.Parameter.GruppenProzesseBestaetigen = false;
    if (!dm.GetDicListen()) Abbruch("load failed");
    if (!dm.qryKursWahlen.isActive() &&
        !dm.OpenQryKib(QStringLiteral("SELECT * FROM KursWahlen"), {}, QStringLiteral("ORDER BY ID"), dm.qryKursWahlen))
      Abbruch("query failed");
    if (!ZaehleKursSummen(false, QString())) Abbruch("recount failed");
  }

  QTemporaryDir dir;
  TDMKib dm;
};

Fixture& Shared(int runden) {
  static std::map<int, std::unique_ptr<Fixture>> fixtures;
  auto& f = fixtures[runden];
  if (!f) f = std::make_unique<Fixture>(runden);
  f->Aktivieren();
  return *f;
}

void BM_GruppenProzessZW2W1(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  TKibMainOhneFenster main;
  TKibMainRegistration reg(&main);
  TKursWahlAktionen akt(f.dm, f.dm.qryKursWahlen);
  int geaendert = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Zuruecksetzen();
    geaendert = f.dm.conKib
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM KursWahlen WHERE ZW > 0 AND IFNULL(W1, 0) <> ZW AND "
                                           "IFNULL(Fixiert, '-') <> '+'"))
                    .toInt();
    state.ResumeTiming();
    if (!akt.GruppenProzess(TGruppenProzessArt::AlleZuweisungenAlsErstwuensche)) state.SkipWithError("failed");
  }
  if (f.dm.conKib
          .scalar(QStringLiteral("SELECT COUNT(*) FROM KursWahlen WHERE ZW > 0 AND IFNULL(W1, 0) <> ZW AND "
                                 "IFNULL(Fixiert, '-') <> '+'"))
          .toInt() != 0)
    state.SkipWithError("rows left unchanged");
  state.counters["Kurswahlen"] = f.dm.qryKursWahlen.recordCount();
  state.counters["geaendert"] = geaendert;
}
BENCHMARK(BM_GruppenProzessZW2W1)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_ErstwuenscheZuweisen(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  TKursWahlAktionen akt(f.dm, f.dm.qryKursWahlen);
  // A fixed row is named in a message, as at the desk; here it is closed.
  kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return int(mrOk); });
  int geaendert = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Zuruecksetzen();
    geaendert = f.Abweichend(u"W1"_s);
    state.ResumeTiming();
    if (!akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen)) state.SkipWithError("failed");
  }
  kib::SetTaskDialogAnswerer({});
  if (f.Abweichend(u"W1"_s) != 0) state.SkipWithError("rows left unchanged");
  state.counters["Kurswahlen"] = f.dm.qryKursWahlen.recordCount();
  state.counters["geaendert"] = geaendert;
}
BENCHMARK(BM_ErstwuenscheZuweisen)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The floor: read the rows to change, then one transaction with one
// prepared statement writing what the action writes (assignment, kind and
// subject of the course, change time). Returns the rows changed.
int ErstwuenscheEinStatement(TDMKib& dm) {
  const kib::SqlRows zeilen = dm.conKib.query(
      u"SELECT ID, W1 FROM KursWahlen WHERE W1 > 0 AND IFNULL(ZW, 0) <> W1 AND IFNULL(Fixiert, '-') <> '+'"_s);
  const QString jetzt = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
  dm.conKib.begin();
  kib::SqlStatement st =
      dm.conKib.prepare(u"UPDATE KursWahlen SET ZW = ?1, KursArt = ?2, KursFach = ?3, \"Update\" = ?4 WHERE ID = ?5"_s);
  for (const QVariantList& z : zeilen.rows) {
    const int kurs = z[1].toInt();
    const tKursDaten k = KibDat.dicKursDaten.value(kurs);
    st.bindInt(1, kurs);
    st.bindText(2, k.KursArt);
    st.bindText(3, k.FachKrz);
    st.bindText(4, jetzt);
    st.bindInt64(5, z[0].toLongLong());
    st.execute();
    st.reset();
  }
  dm.conKib.commit();
  return zeilen.size();
}

void BM_ErstwuenscheEinStatement(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  int geaendert = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Zuruecksetzen();
    state.ResumeTiming();
    geaendert = ErstwuenscheEinStatement(f.dm);
  }
  if (f.Abweichend(u"W1"_s) != 0) state.SkipWithError("rows left unchanged");
  state.counters["geaendert"] = geaendert;
}
BENCHMARK(BM_ErstwuenscheEinStatement)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// The generated school prepared as Fixture prepares the demo school: most
// assignments differ from the first wish, the wishes kept aside, the grid's
// query open, the change protocol written.
ScaleSchool& ScaleGruppenSchule(int schueler) {
  ScaleSchool& s = SharedScaleSchool(schueler);
  TDMKib& dm = s.dm;
  if (dm.conKib.scalar(u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'BenchW1'"_s).toInt() == 0) {
    dm.conKib.execute(u"UPDATE KursWahlen SET ZW = W2 WHERE W2 > 0"_s);
    dm.conKib.execute(u"CREATE TABLE BenchW1 (ID INTEGER PRIMARY KEY, W1 INTEGER, ZW INTEGER)"_s);
    dm.conKib.execute(u"INSERT INTO BenchW1 (ID, W1, ZW) SELECT ID, W1, ZW FROM KursWahlen"_s);
  }
  KibDat.ProtPath = s.dir.filePath(u"Prot"_s) + u'/';
  KibDat.ProtDatei = u"Prot.html"_s;
  KibDat.Protokollieren = true;
  KibDat.IgnoreFix = false;
  KibDat.Parameter.GruppenProzesseBestaetigen = false;
  dm.qryKursWahlen.close();
  if (!dm.OpenQryKib(u"SELECT * FROM KursWahlen"_s, {}, u"ORDER BY ID"_s, dm.qryKursWahlen)) Abbruch("query failed");
  return s;
}

void ScaleZuruecksetzen(TDMKib& dm) {
  dm.conKib.execute(
      u"UPDATE KursWahlen SET W1 = (SELECT W1 FROM BenchW1 WHERE BenchW1.ID = KursWahlen.ID), "
      "ZW = (SELECT ZW FROM BenchW1 WHERE BenchW1.ID = KursWahlen.ID)"_s);
  dm.qryKursWahlen.refresh();
  if (!ZaehleKursSummen(false, QString())) Abbruch("recount failed");
}

void BM_ErstwuenscheZuweisenScale(benchmark::State& state) {
  ScaleSchool& s = ScaleGruppenSchule(static_cast<int>(state.range(0)));
  TKursWahlAktionen akt(s.dm, s.dm.qryKursWahlen);
  kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return int(mrOk); });
  const auto abweichend = [&] {
    return s.dm.conKib
        .scalar(
            u"SELECT COUNT(*) FROM KursWahlen WHERE W1 > 0 AND IFNULL(ZW, 0) <> W1 AND IFNULL(Fixiert, '-') <> '+'"_s)
        .toInt();
  };
  int geaendert = 0;
  {
    AgainstLimit a(state);
    for (auto _ : state) {
      a.Untimed([&] {
        ScaleZuruecksetzen(s.dm);
        geaendert = abweichend();
      });
      a.Path([&] {
        if (!akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen)) Abbruch("process failed");
      });
      a.Untimed([&] {
        if (abweichend() != 0) Abbruch("rows left unchanged");
        ScaleZuruecksetzen(s.dm);
      });
      a.Limit([&] { benchmark::DoNotOptimize(ErstwuenscheEinStatement(s.dm)); });
    }
  }
  kib::SetTaskDialogAnswerer({});
  KibDat.Protokollieren = false;
  state.counters["geaendert"] = geaendert;
}
BENCHMARK(BM_ErstwuenscheZuweisenScale)->Apply(ScaleSizes);

QList<tKursDaten> Kursspalten() {
  const QChar bak = KibDat.KursDatenCompareID;
  KibDat.KursDatenCompareID = u'K';
  FillLstKursDaten(true, true, true);
  KibDat.KursDatenCompareID = bak;
  return KibDat.lstKursDaten;
}

void BM_MatrixAufbauen(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  const QList<tKursDaten> kurse = Kursspalten();
  TSchuelerKurseModell m;
  for (auto _ : state) {
    m.Aufbauen(kurse, f.dm.qryKursWahlen);
    benchmark::DoNotOptimize(m.Zeilen.size());
  }
  state.counters["Schueler"] = m.Zeilen.size();
  state.counters["Kurse"] = m.Spalten.size();
}
BENCHMARK(BM_MatrixAufbauen)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_MatrixFenster(benchmark::State& state) {
  Fixture& f = Shared(static_cast<int>(state.range(0)));
  int zeilen = 0;
  for (auto _ : state) {
    TFSchuelerKurse w(f.dm.qryKursWahlen);
    zeilen = w.Modell().Zeilen.size();
  }
  state.counters["Schueler"] = zeilen;
}
BENCHMARK(BM_MatrixFenster)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SpeicherPlan(benchmark::State& state) {
  Fixture& f = Shared(1);
  TSchuelerKurseModell m;
  m.Aufbauen(Kursspalten(), f.dm.qryKursWahlen);
  // 500 changed cells: every third row loses its first mark, and new marks
  // go into free cells of non-DK columns until 500 cells have changed.
  int geaendert = 0;
  for (int r = 0; r < m.Zeilen.size() && geaendert < 500; r += 3) {
    for (int c = 0; c < m.Spalten.size() && geaendert < 500; ++c) {
      if (m.Zeilen[r].Zellen[c].IstMarkiert()) {
        m.Entfernen(r, c);
        ++geaendert;
        break;
      }
    }
    for (int c = 0; c < m.Spalten.size() && geaendert < 500; ++c)
      if (!m.Spalten[c].DK && !m.Zeilen[r].Zellen[c].IstMarkiert() && m.Zeilen[r].Zellen[c].LadeID < 0) {
        m.Zuweisen(r, c, QStringLiteral("X"), false);
        ++geaendert;
        break;
      }
  }
  const QList<TSKZeile> zeilen = m.Zeilen;
  int aufrufe = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.Zeilen = zeilen;
    m.Zeilen.detach();
    for (TSKZeile& z : m.Zeilen) z.Zellen.detach();
    state.ResumeTiming();
    aufrufe = 0;
    for (const QList<TSKAufruf>& z : m.SpeicherPlan()) aufrufe += z.size();
  }
  state.counters["Zellen"] = geaendert;
  state.counters["Aufrufe"] = aufrufe;
}
BENCHMARK(BM_SpeicherPlan)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
