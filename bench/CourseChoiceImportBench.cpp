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
//
// And on the generated schools of 1,500, 5,000 and 20,000 pupils, each
// against its limit in the same run (one prepared statement in one
// transaction on the same file):
//
//   BM_KWImportPruefenSkala   the check of an import file of one row per
//                             pupil, as the window runs it; limit: one
//                             SELECT over the stored choices the check
//                             compares with
//   BM_KWImportSpeichernSkala storing those rows (every one passes, the
//                             stored choices emptied first) with the
//                             progress window, the choices read back as the
//                             store does; limit: one prepared INSERT of the
//                             same rows and one SELECT of all choices
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/PlanningBackup.h"
#include "platform/TaskDialog.h"
#include "ui/ProgressWindow.h"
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

QList<CourseChoiceImportRow> Lies(const Fixture& f) {
  QStringList zeilen;
  LoadStrListFromFile(f.importDatei, zeilen, 3);
  QList<CourseChoiceImportRow> daten;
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
  const QList<CourseChoiceImportRow> gelesen = Lies(f);
  int ok = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QList<CourseChoiceImportRow> daten = gelesen;
    daten.detach();
    state.ResumeTiming();
    const CourseChoiceImportCheck pruefung;
    ok = 0;
    for (CourseChoiceImportRow& z : daten) ok += pruefung.Pruefe(z) ? 1 : 0;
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
  QList<CourseChoiceImportRow> geprueft = Lies(f);
  {
    const CourseChoiceImportCheck pruefung;
    for (CourseChoiceImportRow& z : geprueft) pruefung.Pruefe(z);
  }
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.dm.conKib.execute(u"DELETE FROM KursWahlen WHERE ID > %1"_s.arg(f.maxID));
    QList<CourseChoiceImportRow> daten = geprueft;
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

// --- generated schools ---------------------------------------------------------

// The import file of a generated school, read: one row per pupil with three
// courses of the pupil's year group; the stored choices kept aside to be put
// back after a store.
struct SkalaImport {
  explicit SkalaImport(ScaleSchool& s) {
    kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return 1; });
    if (!s.dm.GetDicKursDaten(false)) Abbruch("courses");
    QHash<QString, QStringList> kurseJahrgang;
    QStringList zeilen{u"Kl.;Name;1. Wunsch;2. Wunsch;3. Wunsch;Zuweisung"_s};
    for (const tSchueler& p : KibDat.dicSchueler) {
      auto it = kurseJahrgang.find(p.ASDJahrgang);
      if (it == kurseJahrgang.end()) {
        QStringList kurse;
        for (const tKursDaten& k : KibDat.dicKursDaten)
          if (k.SichtBar && IsKursImJahrgang(k, p.ASDJahrgang)) kurse << k.KurzBez;
        it = kurseJahrgang.insert(p.ASDJahrgang, kurse);
      }
      const QStringList& kurse = *it;
      if (kurse.size() < 3) continue;
      const qsizetype r = p.ID % kurse.size();
      zeilen << p.Klasse + u';' + p.Nachname + u", "_s + p.Vorname + u';' + kurse[r] + u';' +
                    kurse[(r + 1) % kurse.size()] + u';' + kurse[(r + 2) % kurse.size()] + u';';
    }
    LeseKWImportZeilen(zeilen, gelesen);
    s.dm.conKib.execute(u"DROP TABLE IF EXISTS BenchKW"_s);
    s.dm.conKib.execute(u"CREATE TABLE BenchKW AS SELECT * FROM KursWahlen"_s);
  }
  QList<CourseChoiceImportRow> gelesen;
};

SkalaImport& Skala(ScaleSchool& s, int schueler) {
  static std::map<int, std::unique_ptr<SkalaImport>> importe;
  auto& i = importe[schueler];
  if (!i) i = std::make_unique<SkalaImport>(s);
  KibDat.KursWahlenCompareID = u'?';
  if (!s.dm.GetDicKursDaten(false) || !s.dm.GetLstKursWahlen(0, false)) Abbruch("choices");
  return *i;
}

// The check as the window runs it: one check object, the pupils named so far.
int Pruefen(QList<CourseChoiceImportRow>& daten) {
  const CourseChoiceImportCheck pruefung;
  QSet<int> frueher;
  QList<DoubledWish> doppelt;
  int ok = 0;
  for (CourseChoiceImportRow& z : daten) ok += pruefung.Pruefe(z, frueher, &doppelt) ? 1 : 0;
  return ok;
}

void BM_KWImportPruefenSkala(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ScaleSchool& s = SharedScaleSchool(n);
  SkalaImport& imp = Skala(s, n);
  int ok = 0;
  qint64 gelesen = 0;
  for (auto _ : state) {
    AgainstLimit t(state);
    QList<CourseChoiceImportRow> daten;
    t.Untimed([&] {
      daten = imp.gelesen;
      daten.detach();
    });
    t.Path([&] { ok = Pruefen(daten); });
    t.Limit([&] {
      kib::SqlStatement q = s.dm.conKib.prepare(
          u"SELECT Schueler_ID, Klasse, Nachname, Vorname, W1, W2, W3, ZW "
          u"FROM KursWahlen ORDER BY Klasse, Nachname, Vorname"_s);
      gelesen = 0;
      while (q.step()) gelesen += q.columnInt(0) + q.columnText(1).size() + q.columnInt(4) + q.columnInt(7);
    });
  }
  benchmark::DoNotOptimize(gelesen);
  state.counters["Zeilen"] = static_cast<double>(imp.gelesen.size());
  state.counters["importierbar"] = ok;
}
BENCHMARK(BM_KWImportPruefenSkala)->Apply(ScaleSizes);

void BM_KWImportSpeichernSkala(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ScaleSchool& s = SharedScaleSchool(n);
  SkalaImport& imp = Skala(s, n);
  kib::SqlDb& db = s.dm.conKib;
  int gespeichert = 0;
  for (auto _ : state) {
    AgainstLimit t(state);
    QList<CourseChoiceImportRow> daten;
    t.Untimed([&] {
      // Nothing stored yet: every row of the file passes.
      db.execute(u"DELETE FROM KursWahlen"_s);
      s.dm.GetLstKursWahlen(0, false);
      daten = imp.gelesen;
      daten.detach();
      Pruefen(daten);
    });
    t.Path([&] { gespeichert = SpeichereKWImportZeilen(s.dm, daten, ProgressWindowAnzeige()); });
    t.Untimed([&] { db.execute(u"DELETE FROM KursWahlen"_s); });
    t.Limit([&] {
      db.begin();
      kib::SqlStatement q = db.prepare(
          u"INSERT INTO KursWahlen (Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, "
          u"W1, W2, W3, ZW, Note, KursArt, KursFach, Fixiert, Hinweise, \"Update\") "
          u"VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)"_s);
      const QString jetzt = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
      for (const CourseChoiceImportRow& z : std::as_const(daten)) {
        const tSchueler& p = KibDat.dicSchueler[z.ID.toInt()];
        q.bindInt(1, p.ID);
        q.bindText(2, p.Klasse);
        q.bindText(3, p.Nachname);
        q.bindText(4, p.Vorname);
        q.bindText(5, p.Geschlecht);
        q.bindText(6, p.Geburtsdatum);
        q.bindText(7, p.ASDJahrgang);
        for (int w = 0; w < 4; ++w) q.bindInt(8 + w, std::max(z.KursIDs[w], 0));
        q.bindNull(12);
        q.bindText(13, u"PUK"_s);
        q.bindText(14, u"D"_s);
        q.bindText(15, u"-"_s);
        q.bindNull(16);
        q.bindText(17, jetzt);
        q.execute();
        q.reset();
      }
      db.commit();
      kib::SqlStatement alle = db.prepare(u"SELECT * FROM KursWahlen ORDER BY Klasse, Nachname, Vorname"_s);
      qint64 summe = 0;
      while (alle.step())
        for (int c = 0; c < alle.columnCount(); ++c) summe += alle.columnText(c).size();
      benchmark::DoNotOptimize(summe);
    });
    t.Untimed([&] {
      db.execute(u"DELETE FROM KursWahlen"_s);
      db.execute(u"INSERT INTO KursWahlen SELECT * FROM BenchKW"_s);
    });
  }
  state.counters["gespeichert"] = gespeichert;
}
BENCHMARK(BM_KWImportSpeichernSkala)->Apply(ScaleSizes);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
