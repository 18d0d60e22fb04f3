// The planning database at the size of a large school (about 1,500 pupils
// in year groups 5-10, 60 courses, 4,500 course choices): opening with all
// its checks, the integrity check, loading the tables the windows show,
// inserting 10,000 course choices in one transaction, and the rebuild on
// the template.
//
// BM_InsertChoicesScale: as many new course-choice rows as the generated
// schools of 1,500, 5,000 and 20,000 pupils hold (three per pupil), written
// through the dataset layer in one transaction, beside its limit in the same
// run: the same rows through one prepared INSERT in one transaction that
// binds every value.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "bench/BenchScale.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/SqlDb.h"

namespace {

constexpr int kSchule = 100200;
constexpr int kSchueler = 1500;
constexpr int kKurse = 60;

struct Fixture {
  Fixture() {
    KibDat.DBPath = dir.filePath("DB") + '/';
    KibDat.VorlagenPath = dir.filePath("Vorlagen") + '/';
    QDir().mkpath(KibDat.DBPath);
    QDir().mkpath(KibDat.VorlagenPath);
    KibDat.ProtPath.clear();  // no protocol file
    KibDat.ZenrolDaten.SchulNrEigner = kSchule;
    KibDat.SchulDaten.SchulNrEigner = -1;
    CreateKibDBVorlage(KibDat.VorlagenPath + "Kibano_DB.Vorlage");
    file = KibDat.DBPath + "Kibano_2024_1.DB3";
    Fill();
    // The first open encrypts the plain file; the benchmarks see the file
    // as the program sees it every day after that.
    TDMKib dm;
    if (!dm.OpenDBKib(file)) std::abort();
  }

  // Deterministic rows (a linear congruential generator).
  void Fill() {
    kib::SqlDb db;
    db.open(file, {}, kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(KibDBSchemaSql());
    quint32 seed = 12345;
    auto rnd = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % static_cast<quint32>(n));
    };
    kib::SqlTransaction tx(db);
    db.execute(
        "INSERT INTO EigeneSchule (SchulNrEigner, SchulNr, Bezeichnung1, Schuljahr, SchuljahrAbschnitt, "
        "AnzahlAbschnitte) VALUES (?1, ?1, 'Gesamtschule Musterstadt', 2024, 1, 2)",
        {kSchule});
    for (int j = 5; j <= 10; ++j) {
      db.execute(
          "INSERT INTO Jahrgaenge (ID, InternKrz, ASDJahrgang, Sortierung, SekStufe, Sichtbar) "
          "VALUES (?1, ?2, ?2, ?1, 'SI', '+')",
          {j, QString("%1").arg(j, 2, 10, QChar('0'))});
      for (int k = 0; k < 6; ++k)
        db.execute("INSERT INTO Klassen (ID, Klasse, Jahrgang_ID, Sichtbar) VALUES (?1, ?2, ?3, '+')",
                   {j * 10 + k, QString("%1%2").arg(j).arg(QChar('a' + k)), j});
    }
    for (int f = 1; f <= 30; ++f)
      db.execute("INSERT INTO Faecher (ID, FachKrz, Bezeichnung, Sortierung, Sichtbar) VALUES (?1, ?2, ?3, ?1, '+')",
                 {f, QString("F%1").arg(f), QString("Fach %1").arg(f)});
    for (int l = 1; l <= 90; ++l)
      db.execute("INSERT INTO Lehrer (ID, Kuerzel, Nachname, RestStd, Sichtbar) VALUES (?1, ?2, ?3, 25.5, '+')",
                 {l, QString("L%1").arg(l), QString("Lehrkraft %1").arg(l)});
    for (int c = 1; c <= kKurse; ++c)
      db.execute(
          "INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz, Fach_ID, WochenStd, LehrerKrz, Min, Max, "
          "ASDJahrgang, Sichtbar, Farbe) VALUES (?1, ?2, 'WP', ?3, ?4, 3, ?5, 10, 28, ?6, '+', 16777215)",
          {c, QString("K%1").arg(c), QString("F%1").arg(c % 30 + 1), c % 30 + 1, QString("L%1").arg(c),
           QString("%1").arg(5 + c % 6, 2, 10, QChar('0'))});
    const char* namen[] = {"Berger", "Çelik", "Dąbrowski", "Günther", "Özdemir", "Schäfer", "Weiß", "Yılmaz"};
    int kw = 0;
    for (int s = 1; s <= kSchueler; ++s) {
      const int j = 5 + (s - 1) % 6;
      const QString klasse = QString("%1%2").arg(j).arg(QChar('a' + rnd(6)));
      db.execute(
          "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, ASDJahrgang, Jahrgang, Status, "
          "Geloescht, Gesperrt) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 2, '-', '-')",
          {s, klasse, QString::fromUtf8(namen[rnd(8)]) + QString::number(s), QString("Vorname%1").arg(rnd(400)),
           rnd(2) ? "3" : "4", QString("%1").arg(j, 2, 10, QChar('0')), j});
      for (int w = 0; w < 3; ++w)
        db.execute(
            "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, W1, W2, W3, ZW, KursArt, KursFach, Fixiert, "
            "\"Update\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'WP', 'F1', '-', '2024-08-01 08:00:00')",
            {++kw, s, klasse, 1 + rnd(kKurse), 1 + rnd(kKurse), 1 + rnd(kKurse),
             rnd(3) ? QVariant(1 + rnd(kKurse)) : QVariant()});
    }
    tx.commit();
  }

  QTemporaryDir dir;
  QString file;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_OpenCheckLoad(benchmark::State& state) {
  Fixture& f = Shared();
  // The course-choice query only shows choices inside the active profile.
  KibDat.KursProfil.KursArten = QStringLiteral("alle");
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
  KibDat.KursProfil.WunschModus = true;
  TDMKib dm;
  for (auto _ : state) {
    if (!dm.OpenDBKib(f.file)) state.SkipWithError("open failed");
    if (dm.conKib.integrityCheck() != "ok") state.SkipWithError("integrity");
    int rows = 0;
    for (const char* t : {"Faecher", "Jahrgaenge", "Klassen", "Schueler", "Lehrer", "Kurse"}) {
      if (!dm.OpenDBKibqryStammdaten(t, {}, "ID")) state.SkipWithError("load failed");
      rows += dm.qryStammdaten.recordCount();
    }
    if (!dm.OpenQryKib("KursWahlen", {}, "ORDER BY ID", dm.qryKursWahlen)) state.SkipWithError("load failed");
    if (dm.qryKursWahlen.recordCount() == 0) state.SkipWithError("no course choices loaded");
    rows += dm.qryKursWahlen.recordCount();
    benchmark::DoNotOptimize(rows);
    state.counters["rows"] = rows;
    dm.CloseDBKib();
  }
}
BENCHMARK(BM_OpenCheckLoad)->Unit(benchmark::kMillisecond);

void BM_OpenOnly(benchmark::State& state) {
  Fixture& f = Shared();
  TDMKib dm;
  for (auto _ : state) {
    if (!dm.OpenDBKib(f.file)) state.SkipWithError("open failed");
    dm.CloseDBKib();
  }
}
BENCHMARK(BM_OpenOnly)->Unit(benchmark::kMillisecond);

// `rows` new course-choice rows of pupils 1..`schueler` in one transaction,
// written through the dataset layer as the data module's insert operations
// write them. `q` is left open, so its rows are dropped outside the time.
void InsertChoicesThroughDataset(TDMKib& dm, kib::Dataset& q, int rows, int schueler) {
  dm.OpenQryKib("KursWahlen", "WHERE ID < 0", {}, q);
  dm.TA_Start();
  for (int i = 0; i < rows; ++i) {
    q.append();
    q.setValue("Schueler_ID", 1 + i % schueler);
    q.setValue("Klasse", "7a");
    q.setValue("W1", 1 + i % kKurse);
    q.setValue("ZW", 1 + (i * 7) % kKurse);
    q.setValue("KursArt", "WP");
    q.setValue("Fixiert", "-");
    q.setValue("Update", "2024-08-01 08:00:00");
    q.post();
  }
  dm.TA_Commit();
}

// The same rows through one prepared INSERT that binds every value.
void InsertChoicesThroughStatement(TDMKib& dm, int rows, int schueler) {
  dm.TA_Start();
  kib::SqlStatement st = dm.conKib.prepare(
      "INSERT INTO KursWahlen (Schueler_ID, Klasse, W1, ZW, KursArt, Fixiert, \"Update\") "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  const QString klasse = "7a", kursArt = "WP", fixiert = "-", update = "2024-08-01 08:00:00";
  for (int i = 0; i < rows; ++i) {
    st.bindInt(1, 1 + i % schueler);
    st.bindText(2, klasse);
    st.bindInt(3, 1 + i % kKurse);
    st.bindInt(4, 1 + (i * 7) % kKurse);
    st.bindText(5, kursArt);
    st.bindText(6, fixiert);
    st.bindText(7, update);
    st.execute();
    st.reset();
  }
  dm.TA_Commit();
}

// 10,000 new course-choice rows in one transaction through the dataset.
void BM_Insert10000ChoicesDataset(benchmark::State& state) {
  Fixture& f = Shared();
  TDMKib dm;
  if (!dm.OpenDBKib(f.file)) state.SkipWithError("open failed");
  for (auto _ : state) {
    kib::Dataset q;
    InsertChoicesThroughDataset(dm, q, 10000, kSchueler);
    state.PauseTiming();
    q.close();
    dm.conKib.execute("DELETE FROM KursWahlen WHERE ID > ?1", {kSchueler * 3});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Insert10000ChoicesDataset)->Unit(benchmark::kMillisecond);

// The same rows through one prepared statement.
void BM_Insert10000ChoicesStatement(benchmark::State& state) {
  Fixture& f = Shared();
  TDMKib dm;
  if (!dm.OpenDBKib(f.file)) state.SkipWithError("open failed");
  for (auto _ : state) {
    InsertChoicesThroughStatement(dm, 10000, kSchueler);
    state.PauseTiming();
    dm.conKib.execute("DELETE FROM KursWahlen WHERE ID > ?1", {kSchueler * 3});
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Insert10000ChoicesStatement)->Unit(benchmark::kMillisecond);

void BM_InsertChoicesScale(benchmark::State& state) {
  const int schueler = static_cast<int>(state.range(0));
  ScaleSchool& s = SharedScaleSchool(schueler);
  TDMKib& dm = s.dm;
  const int zeilen = 3 * schueler;
  const qint64 bisher = dm.conKib.scalar("SELECT IFNULL(MAX(ID), 0) FROM KursWahlen").toLongLong();
  const auto entfernen = [&] { dm.conKib.execute("DELETE FROM KursWahlen WHERE ID > ?1", {bisher}); };
  AgainstLimit a(state);
  for (auto _ : state) {
    a.Path([&] {
      kib::Dataset q;
      InsertChoicesThroughDataset(dm, q, zeilen, schueler);
    });
    a.Untimed(entfernen);
    a.Limit([&] { InsertChoicesThroughStatement(dm, zeilen, schueler); });
    a.Untimed(entfernen);
  }
  state.counters["rows"] = zeilen;
}
BENCHMARK(BM_InsertChoicesScale)->Apply(ScaleSizes);

void BM_RebuildOnTemplate(benchmark::State& state) {
  Fixture& f = Shared();
  TDMKib dm;
  for (auto _ : state)
    if (!dm.AlterDBKibFromVorlage(f.file, true)) state.SkipWithError("rebuild failed");
}
BENCHMARK(BM_RebuildOnTemplate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QCoreApplication>(argc, argv); }
