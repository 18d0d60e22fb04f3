// The exchange of the teaching assignment: on the large demo school (about
// 1,500 pupils) reading and merging a generated timetable file of 3,000
// lines and the Zenrol import of the lessons of all classes; on the
// generated schools of 1,500, 5,000 and 20,000 pupils writing a plan of one
// lesson per class and class subject into their Zenrol file
// ("Unterrichtsverteilung mit Zenrol abgleichen", a fresh copy of the file
// per run) beside the plain-SQLite limit.
//
// BM_GPU002Auswahl: a timetable file of 3,000, 25,000 and 100,000 lines
// read, merged and shown in its chooser (offscreen, every row preselected,
// the window painted once and closed with OK), as "Import: Untis" does up to
// the question before storing. The limit in the same run is the least any
// reader of the file does: its lines read and each split at the separator.
// BM_GPU002AuswahlVerschieden: the same path over 100,000 lines of as many
// distinct lessons (nothing merges) in a school of 2,500 classes, so every
// line's class, teacher and subject are looked up and every line is a row.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>

#include "bench/BenchMain.h"
#include "bench/BenchScale.h"
#include "core/base/FileUtils.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/ModalRun.h"
#include "teaching/LessonFileImport.h"
#include "teaching/LessonZenrolSync.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/ChooserWindow.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"

namespace ds = kib::demoschool;
using namespace Qt::Literals::StringLiterals;

namespace {

const char* const kFaecher[] = {"D", "E", "M", "GL", "NW", "KU", "MU", "SP"};

// The plan written and exchanged: every class of the lower level, one lesson
// per class subject, teachers taken in turn; from the school loaded into
// KibDat.
struct LowerLevelPlan {
  void PlanTheLowerLevel() {
    QStringList lehrer;
    for (const tLehrer& l : KibDat.dicLehrer) lehrer << l.Kuerzel;
    int n = 0;
    for (const tKlasse& k : KibDat.dicKlassen) {
      if (IsJahrgangSII(k.ASDJahrgang)) continue;
      klassen << k.Kuerzel;
      for (const char* f : kFaecher) {
        tUnterricht ud;
        ud.Art = u'K';
        ud.Klasse = k.Kuerzel;
        ud.Fach_ID = GetFachIDByKrz(QString::fromLatin1(f));
        ud.Kursart = u"PUK"_s;
        ud.KursartAllg = u"PUK"_s;
        ud.Fachlehrer = lehrer.value(n++ % std::max<qsizetype>(1, lehrer.size()));
        ud.ID = n;  // the actions name lessons by ID
        ud.Wochenstunden = 3;
        ud.AufZeugnis = true;
        plan << ud;
      }
    }
    for (const char* f : kFaecher) faecher << GetFachIDByKrz(QString::fromLatin1(f));
  }

  QList<tUnterricht> plan;
  QStringList klassen;
  QList<int> faecher;
};

struct Fixture : LowerLevelPlan {
  Fixture() {
    const ds::School school = ds::Generate(*ds::ParseSize(u"large"_s));
    LoadKibConf(dir.filePath(u"keine.conf"_s));
    InitZenrolDBUtils();
    KibDat.DBPath = dir.filePath(u"DB"_s) + u'/';
    QDir().mkpath(KibDat.DBPath);
    KibDat.ProtPath.clear();
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    KibDat.ZenrolDaten.SchulformKrz = u"GE"_s;
    KibDat.SchulDaten.SchulNrEigner = -1;
    KibDat.KursProfil.KursArten = u"alle"_s;
    KibDat.KursProfil.ASDJahrgaenge = u"alle"_s;
    QString error;
    master = dir.filePath(u"zenrol-master.mdb"_s);
    zenrol = dir.filePath(u"zenrol.mdb"_s);
    const QString planFile = KibDat.DBPath + u"Kibano_%1_%2.DB3"_s.arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    if (!ds::WriteSqliteFile(master, ds::ZenrolSchemaSql(), school.zenrol, &error) ||
        !ds::WriteSqliteFile(planFile, KibDBSchemaSql(), ds::PlanningTables(school), &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      std::abort();
    }
    freshZenrol();
    if (!dm.OpenDBKib(planFile) || !dm.GetDicListen()) {
      std::fprintf(stderr, "demo school could not be opened\n");
      std::abort();
    }
    KibDat.SchulDaten.Schuljahr = ds::kSchuljahr;
    KibDat.SchulDaten.Abschnitt = ds::kAbschnitt;
    KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(ds::kSchulnrEigner);
    KibDat.ZenrolLDIDIsAutoInc = IsZenrolAutoIncField(u"SchuelerLeistungsdaten"_s, u"ID"_s);
    DMKib = &dm;

    PlanTheLowerLevel();

    gpu = SchreibeGPU002(3000);
  }

  // A timetable file of `anzahl` lines: lessons of one line, of two lines
  // (additional teacher), of two classes at once, and lessons split over
  // several numbers that the second pass joins again. With `paare` the
  // additional teacher changes from round to round, so a large file keeps
  // many lessons of one class and subject apart (a chooser row each).
  QString SchreibeGPU002(int anzahl, bool paare = false) {
    QStringList lehrer;
    for (const tLehrer& l : KibDat.dicLehrer) lehrer << l.Kuerzel;
    QStringList zeilen;
    int nummer = 1;
    for (int runde = 0; zeilen.size() < anzahl; ++runde) {
      for (const QString& k : klassen) {
        for (const char* f : kFaecher) {
          const QString t1 = lehrer.value(nummer % lehrer.size());
          const QString t2 = lehrer.value((nummer + 7 + (paare ? runde : 0)) % lehrer.size());
          auto line = [&](int nr, const QString& kl, const QString& t, const char* h) {
            zeilen << u"%1;\"x\";\"y\";1;\"%2\";\"%3\";\"%4\";\"R1\";;;%5;\"G\""_s.arg(nr).arg(
                kl, t, QString::fromLatin1(f), QString::fromLatin1(h));
          };
          switch (nummer % 4) {
            case 0:
              line(nummer, k, t1, "3.0");
              break;
            case 1:
              line(nummer, k, t1, "2.5");
              line(nummer, k, t2, "1.0");
              break;
            case 2:
              line(nummer, k, t1, "2,0");
              line(nummer, klassen.value((klassen.indexOf(k) + 1) % klassen.size()), t1, "2,0");
              break;
            default:
              line(nummer, k, t1, "1.5");
              line(nummer + 100000, k, t1, "1.5");
              break;
          }
          ++nummer;
          if (zeilen.size() >= anzahl) break;
        }
        if (zeilen.size() >= anzahl) break;
      }
    }
    const QString datei = dir.filePath(u"GPU002_%1%2.txt"_s.arg(anzahl).arg(paare ? u"p"_s : QString()));
    QFile out(datei);
    if (!out.open(QIODevice::WriteOnly)) std::abort();
    out.write(EncodeAnsi(zeilen.join(u"\r\n"_s)));
    return datei;
  }

  // A fresh copy of the demo Zenrol file, opened as the program opens it.
  void freshZenrol() {
    CloseZenrolDB();
    QFile::remove(zenrol);
    if (!QFile::copy(master, zenrol)) std::abort();
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = zenrol;
    if (!OpenZenrolDB(a, true)) std::abort();
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(ds::kSchulnrEigner);
  }

  QTemporaryDir dir;
  QString master, zenrol, gpu;
  TDMKib dm;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_GPU002LesenUndZusammenfassen(benchmark::State& state) {
  Fixture& f = Shared();
  qsizetype n = 0;
  for (auto _ : state) {
    QStringList lines;
    LoadStrListFromFile(f.gpu, lines, 3);
    const QList<tUnterricht> l = ReadGPU002UV(lines, u" "_s, u" "_s);
    n = l.size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["Unterrichte"] = static_cast<double>(n);
}
BENCHMARK(BM_GPU002LesenUndZusammenfassen)->Unit(benchmark::kMillisecond);

// A timetable file of `anzahl` lines, each a lesson of its own: classes
// "V0001" … (added to the school for the run; `klassen` of them), the
// subjects of the plan, and for each class and subject teachers in turn,
// all different, so no two lines merge.
QString SchreibeVerschiedeneGPU002(Fixture& f, int anzahl, int klassen) {
  QStringList lehrer;
  for (const tLehrer& l : KibDat.dicLehrer) lehrer << l.Kuerzel;
  const int faecher = static_cast<int>(std::size(kFaecher));
  const int jeFach = (anzahl + klassen * faecher - 1) / (klassen * faecher);
  if (jeFach > lehrer.size()) Abbruch("too few teachers for distinct lessons");
  QStringList zeilen;
  for (int i = 0; i < anzahl; ++i) {
    const int k = i % klassen;
    const int fach = (i / klassen) % faecher;
    const int t = i / (klassen * faecher);
    zeilen << u"%1;\"x\";\"y\";1;\"%2\";\"%3\";\"%4\";\"R1\";;;2.0;\"G\""_s.arg(i + 1).arg(
        u"V%1"_s.arg(k + 1, 4, 10, QChar(u'0')), lehrer.at(t), QString::fromLatin1(kFaecher[fach]));
  }
  const QString datei = f.dir.filePath(u"GPU002_%1v.txt"_s.arg(anzahl));
  QFile out(datei);
  if (!out.open(QIODevice::WriteOnly)) std::abort();
  out.write(EncodeAnsi(zeilen.join(u"\r\n"_s)));
  return datei;
}

// The classes "V0001" … of SchreibeVerschiedeneGPU002 in the school while
// it lives.
class WeitereKlassen {
 public:
  explicit WeitereKlassen(int anzahl) : m_vorher(KibDat.dicKlassen) {
    int id = KibDat.dicKlassen.isEmpty() ? 1 : KibDat.dicKlassen.lastKey() + 1;
    for (int k = 0; k < anzahl; ++k) {
      tKlasse kl;
      kl.ID = id++;
      kl.Kuerzel = u"V%1"_s.arg(k + 1, 4, 10, QChar(u'0'));
      kl.ASDJahrgang = u"05"_s;
      kl.Sichtbar = true;
      KibDat.dicKlassen.insert(kl.ID, kl);
    }
  }
  ~WeitereKlassen() { KibDat.dicKlassen = m_vorher; }
  WeitereKlassen(const WeitereKlassen&) = delete;
  WeitereKlassen& operator=(const WeitereKlassen&) = delete;

 private:
  QMap<int, tKlasse> m_vorher;
};

// Reads the file, shows its chooser and closes it with OK, against the
// limit of reading and splitting the lines.
void ChooserRun(benchmark::State& state, const QString& datei) {
  // The window is painted once and closed as if the user took the rows.
  // The only modal window on this path is the chooser.
  kib::ModalRunner vorher = kib::SetModalRunner([](QDialog& fenster) {
    fenster.show();
    QCoreApplication::processEvents();
    if (auto* auswahl = dynamic_cast<TFAusWahl*>(&fenster)) auswahl->AuswahlUebernehmen();
    return fenster.result();
  });
  qsizetype zeilen = 0, gewaehlt = 0;
  qint64 lesenNs = 0, felder = 0;
  for (auto _ : state) {
    AgainstLimit t(state);
    t.Path([&] {
      QElapsedTimer lesen;
      lesen.start();
      QStringList lines;
      LoadStrListFromFile(datei, lines, 3);
      const QList<tUnterricht> l = ReadGPU002UV(lines, u" "_s, u" "_s);
      QStringList auswahl;
      for (const tUnterricht& ud : l) auswahl << GPU002AuswahlZeile(ud);
      lesenNs += lesen.nsecsElapsed();
      QList<int> wahl;
      for (int i = 0; i < auswahl.size(); ++i) wahl << i;
      if (!AuswahlDialogPositionen(auswahl, UVImportAuswahlTitel(), GPU002AuswahlKopf(), wahl))
        state.SkipWithError("nothing chosen");
      zeilen = auswahl.size();
      gewaehlt = wahl.size();
    });
    t.Limit([&] {
      QStringList lines;
      LoadStrListFromFile(datei, lines, 3);
      felder = 0;
      for (const QString& z : std::as_const(lines)) felder += z.split(u';').size();
    });
  }
  kib::SetModalRunner(std::move(vorher));
  benchmark::DoNotOptimize(felder);
  state.counters["Zeilen"] = static_cast<double>(zeilen);
  state.counters["gewaehlt"] = static_cast<double>(gewaehlt);
  state.counters["lesen_ms"] = double(lesenNs) / std::max<double>(1, double(state.iterations())) / 1e6;
}

void BM_GPU002Auswahl(benchmark::State& state) {
  Fixture& f = Shared();
  static std::map<int, QString> dateien;
  const int anzahl = static_cast<int>(state.range(0));
  QString& datei = dateien[anzahl];
  if (datei.isEmpty()) datei = f.SchreibeGPU002(anzahl, true);
  ChooserRun(state, datei);
}
BENCHMARK(BM_GPU002Auswahl)->Arg(3000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GPU002AuswahlVerschieden(benchmark::State& state) {
  Fixture& f = Shared();
  constexpr int kKlassen = 2500;
  const WeitereKlassen klassen(kKlassen);
  const QString datei = SchreibeVerschiedeneGPU002(f, static_cast<int>(state.range(0)), kKlassen);
  ChooserRun(state, datei);
}
BENCHMARK(BM_GPU002AuswahlVerschieden)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole plan written into Zenrol on the generated schools: every
// class of the lower level with one lesson per class subject, against the
// same rows written by one prepared INSERT and one prepared UPDATE in one
// transaction on a fresh copy of the same Zenrol file.
struct ScaleSync : LowerLevelPlan {
  explicit ScaleSync(int pupils) : school(SharedScaleSchool(pupils)) {
    master = dir.filePath(u"zenrol-master.mdb"_s);
    zenrol = dir.filePath(u"zenrol.mdb"_s);
    limitFile = dir.filePath(u"zenrol-limit.mdb"_s);
    QString error;
    if (!ds::WriteSqliteFile(master, ds::ZenrolSchemaSql(), school.school.zenrol, &error)) Abbruch(qPrintable(error));
    PlanTheLowerLevel();
  }

  // Makes this school the program's data with a fresh copy of its Zenrol.
  void Activate() {
    school.Activate();
    InitZenrolDBUtils();
    KibDat.SchulDaten.Schuljahr = ds::kSchuljahr;
    KibDat.SchulDaten.Abschnitt = ds::kAbschnitt;
    freshZenrol();
    KibDat.ZenrolLDIDIsAutoInc = IsZenrolAutoIncField(u"SchuelerLeistungsdaten"_s, u"ID"_s);
  }

  void freshZenrol() {
    CloseZenrolDB();
    QFile::remove(zenrol);
    if (!QFile::copy(master, zenrol)) Abbruch("zenrol copy");
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = zenrol;
    if (!OpenZenrolDB(a, true)) Abbruch("zenrol open");
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(ds::kSchulnrEigner);
  }

  // The rows the synchronisation wrote, read from the Zenrol file after a
  // run: new ones and changed ones, with the columns it writes.
  void TakeWrittenRows() {
    const QStringList spalten = Unterricht2ZenrolQuery(tUnterricht{}, 1, 1, ds::kSchulnrEigner).columns;
    const QString liste = spalten.join(u", "_s);
    kib::SqlDb alt;
    alt.open(master, QString(), kib::SqlDb::OpenMode::ReadOnly);
    const qint64 maxAlt = alt.scalar(u"SELECT MAX(ID) FROM SchuelerLeistungsdaten"_s).toLongLong();
    QHash<qint64, QVariantList> vorher;
    for (const QVariantList& r : alt.query(u"SELECT "_s + liste + u" FROM SchuelerLeistungsdaten"_s).rows)
      vorher.insert(r.at(0).toLongLong(), r);
    inserts.clear();
    updates.clear();
    for (const QVariantList& r : conZenrol()->query(u"SELECT "_s + liste + u" FROM SchuelerLeistungsdaten"_s).rows) {
      const qint64 id = r.at(0).toLongLong();
      if (id > maxAlt)
        inserts << r;
      else if (vorher.value(id) != r)
        updates << r;
    }
    insertSql = u"INSERT INTO SchuelerLeistungsdaten ("_s + liste + u") VALUES (?"_s +
                u", ?"_s.repeated(spalten.size() - 1) + u")"_s;
    updateSql = u"UPDATE SchuelerLeistungsdaten SET "_s + spalten.mid(1).join(u" = ?, "_s) + u" = ? WHERE ID = ?"_s;
  }

  // The limit: the same rows in one transaction, one prepared statement per kind.
  void WriteLimit(kib::SqlDb& db) {
    db.begin();
    kib::SqlStatement ins = db.prepare(insertSql);
    for (const QVariantList& r : inserts) {
      ins.bindAll(r);
      ins.execute();
      ins.reset();
    }
    kib::SqlStatement upd = db.prepare(updateSql);
    for (const QVariantList& r : updates) {
      upd.bindAll(r.mid(1) << r.at(0));
      upd.execute();
      upd.reset();
    }
    db.commit();
  }

  ScaleSchool& school;
  QTemporaryDir dir;
  QString master, zenrol, limitFile;
  QString insertSql, updateSql;
  QList<QVariantList> inserts, updates;
};

ScaleSync& SharedScaleSync(int pupils) {
  static std::map<int, std::unique_ptr<ScaleSync>> fixtures;
  auto& f = fixtures[pupils];
  if (!f) f = std::make_unique<ScaleSync>(pupils);
  f->Activate();
  return *f;
}

void BM_UVMitZenrolAbgleichen(benchmark::State& state) {
  ScaleSync& f = SharedScaleSync(static_cast<int>(state.range(0)));
  TransferCounts total;
  AgainstLimit messung(state);
  for (auto _ : state) {
    QList<qint64> cells;
    messung.Untimed([&] {
      f.freshZenrol();
      KibDat.lstUV = f.plan;
      cells = SingleLessonCells(KibDat.lstUV, f.klassen, f.faecher, false);
    });
    messung.Path([&] { SyncPlanWithZenrol(KibDat, cells, true, nullptr, total); });
    kib::SqlDb limit;
    messung.Untimed([&] {
      if (f.insertSql.isEmpty()) f.TakeWrittenRows();
      QFile::remove(f.limitFile);
      if (!QFile::copy(f.master, f.limitFile)) Abbruch("limit copy");
      limit.open(f.limitFile);
    });
    messung.Limit([&] { f.WriteLimit(limit); });
  }
  state.counters["Unterrichte"] = static_cast<double>(f.plan.size());
  state.counters["Zuweisungen"] = total.Aufnahmen;
  state.counters["Ersetzungen"] = total.Ersetzungen;
  state.counters["Vorhanden"] = total.Vorhanden;
  state.counters["LimitZeilen"] = static_cast<double>(f.inserts.size() + f.updates.size());
}
BENCHMARK(BM_UVMitZenrolAbgleichen)->Apply(ScaleSizes);

void BM_ImportAusZenrol(benchmark::State& state) {
  Fixture& f = Shared();
  f.freshZenrol();
  QList<tUnterricht> l;
  for (auto _ : state) {
    GetLstUVFromZenrol(KibDat, nullptr, ds::kSchuljahr, ds::kAbschnitt, u" "_s, QString(), l);
    benchmark::DoNotOptimize(l.size());
  }
  state.counters["Unterrichte"] = static_cast<double>(l.size());
}
BENCHMARK(BM_ImportAusZenrol)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
