// The main window's export files, the course statistics tables and the
// class-list report on the large demo school (about 1,500 pupils, 60
// courses, 4,500 course-choice rows):
//
//   BM_KursstatHtml            kursstat.htm from the overview, the assigned
//                              choices and the class list
//   BM_Klassenbelegung         the action writing Klassenbelegung.Doc (one
//                              bound query per class)
//   BM_Kursbelegung            the action writing Kursbelegung.Doc
//   BM_SchuelerLeistungsdaten  the action writing SchuelerLeistungsdaten.Dat
//                              from the course-choice query
//   BM_StatistikSummen         the summary table
//   BM_KlassenKursVerteilung   the class-by-course table
//   BM_KlassenlisteAlleKlassenPdf  the shipped class-list template for every
//                              class, rendered and written as PDF, also on
//                              the generated schools of 5,000 and 20,000
//   BM_KlassenlisteAlleKlassenDokument  the same without the PDF
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include "bench/BenchMain.h"
#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/CourseStatisticsPage.h"
#include "core/planning/CourseStatisticsTables.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "platform/TaskDialog.h"
#include "workspace/actions/ExportActions.h"
#include "workspace/reports/ReportPipelines.h"

namespace {

struct Fixture {
  Fixture() {
    const QString file = SchreibeGrossePlanung(dir, 3);
    if (!dm.OpenDBKib(file)) Abbruch("open failed");
    DMKib = &dm;
    KibDat.TempPath = dir.filePath(QStringLiteral("Temp")) + '/';
    QDir().mkpath(KibDat.TempPath);
    KibDat.IniPath = dir.filePath(QStringLiteral("Ini")) + '/';
    KibDat.ProtPath.clear();
    if (!dm.GetDicListen() || !dm.GetDicKursDaten(true)) Abbruch("load failed");
    if (!ZaehleKursSummen(true, QString())) Abbruch("recount failed");
    KibDat.KursWahlenCompareID = u'K';
    if (!dm.GetLstKursWahlen(1, true)) Abbruch("choices failed");
    KibDat.KursDatenCompareID = u'K';
    FillLstKursDaten(true, true, true);
    if (!dm.OpenQryKib(QStringLiteral("SELECT * FROM KursWahlen"), {}, QStringLiteral("ORDER BY ID"), dm.qryKursWahlen))
      Abbruch("query failed");
    kib::SetTaskDialogAnswerer([](const kib::TaskDialogSpec&) { return int(mrNo); });
  }
  QTemporaryDir dir;
  TDMKib dm;
};

Fixture& Shared() {
  static Fixture f;
  DMKib = &f.dm;
  return f;
}

// The overview as the main window shows it (the columns the page needs).
kib::GridTable Uebersicht() {
  QList<QStringList> rows = {{QStringLiteral("#"), QStringLiteral("Kurs-Bez."), QStringLiteral("Zuw."),
                              QStringLiteral("1. W."), QStringLiteral("min."), QStringLiteral("max.")}};
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
    if (k.SichtBar)
      rows.append({QString::number(k.ID), k.KurzBez, QString::number(k.Summen.ZW), QString::number(k.Summen.W1),
                   QString::number(k.Min), QString::number(k.Max)});
  return kib::GridTable::FromTexts(rows);
}

void BM_KursstatHtml(benchmark::State& state) {
  Fixture& f = Shared();
  CourseStatisticsData d;
  d.Uebersicht = Uebersicht();
  d.Wahlen = KibDat.lstKursWahlen;
  d.Klassen = GetKlassenAuswahlliste(QStringLiteral("alle"));
  const QString file = KibDat.TempPath + QStringLiteral("kursstat.htm");
  for (auto _ : state)
    if (!WriteKursstatistikSeite(file, KibDat.IniPath, d)) Abbruch("kursstat.htm failed");
  state.counters["Wahlen"] = static_cast<double>(d.Wahlen.size());
  (void)f;
}
BENCHMARK(BM_KursstatHtml)->Unit(benchmark::kMillisecond);

void BM_Klassenbelegung(benchmark::State& state) {
  Shared();
  for (auto _ : state) SerienbriefKlassenlisteExport(ExportWindowAccess{});
  if (!QFileInfo::exists(KibDat.TempPath + QStringLiteral("Klassenbelegung.Doc"))) Abbruch("no file");
}
BENCHMARK(BM_Klassenbelegung)->Unit(benchmark::kMillisecond);

void BM_Kursbelegung(benchmark::State& state) {
  Shared();
  for (auto _ : state) SerienbriefKursListeExport(ExportWindowAccess{});
  if (!QFileInfo::exists(KibDat.TempPath + QStringLiteral("Kursbelegung.Doc"))) Abbruch("no file");
}
BENCHMARK(BM_Kursbelegung)->Unit(benchmark::kMillisecond);

void BM_SchuelerLeistungsdaten(benchmark::State& state) {
  Shared();
  for (auto _ : state) ZenrolSchnittstelleExport(ExportWindowAccess{});
  if (!QFileInfo::exists(KibDat.TempPath + QStringLiteral("SchuelerLeistungsdaten.Dat"))) Abbruch("no file");
}
BENCHMARK(BM_SchuelerLeistungsdaten)->Unit(benchmark::kMillisecond);

void BM_StatistikSummen(benchmark::State& state) {
  Shared();
  for (auto _ : state) benchmark::DoNotOptimize(KursStatSummenTabelle(KibDat.Statistik));
}
BENCHMARK(BM_StatistikSummen)->Unit(benchmark::kMicrosecond);

void BM_KlassenKursVerteilung(benchmark::State& state) {
  Shared();
  for (auto _ : state)
    benchmark::DoNotOptimize(KlassenKursVerteilung(KibDat.lstKursDaten, KibDat.dicKlassen, KibDat.lstKursWahlen));
  state.counters["Klassen"] = static_cast<double>(KibDat.dicKlassen.size());
}
BENCHMARK(BM_KlassenKursVerteilung)->Unit(benchmark::kMillisecond);

kib::ReportTemplate KlassenlistenVorlage() {
  kib::ReportTemplate t;
  if (!kib::LoadReportTemplate(
          QStringLiteral(KIB_SOURCE_DIR) + QStringLiteral("/resources/Vorlagen/KlassenWahlen_Rpt.Vorlage"), t))
    Abbruch("template missing");
  return t;
}

kib::ReportSource KlassenlistenQuelle(TDMKib& dm) {
  kib::ReportSource q;
  q.master = ReportMasterZeilen(dm.conKib, dmKlassen, {});
  q.detail = [&dm](const kib::ReportRow& m) { return ReportKurswahlenZeilen(dm.conKib, dmKlassen, m, 0); };
  ReportSchuldaten(dm.conKib, q.school, q.schoolLogo);
  return q;
}

// The whole path of the explorer's PDF (pipelines, documents, PDF) on the
// generated schools of 1,500, 5,000 and 20,000 pupils. A PDF has no SQL
// limit: the time per page shows whether it grows with the pages alone.
void BM_KlassenlisteAlleKlassenPdf(benchmark::State& state) {
  ScaleSchool& s = SharedScaleSchool(static_cast<int>(state.range(0)));
  const kib::ReportTemplate t = KlassenlistenVorlage();
  int seiten = 0;
  int dokumente = 0;
  double ms = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    kib::ReportResult r = kib::RenderReport(t, KlassenlistenQuelle(s.dm));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (!kib::WriteReportPdf(r, t, pdf)) Abbruch("pdf failed");
    ms += double(timer.nsecsElapsed()) / 1e6;
    seiten = static_cast<int>(pdf.data().count("/Type /Page\n"));
    dokumente = static_cast<int>(r.documents.size());
  }
  state.counters["Seiten"] = seiten;
  state.counters["Klassen"] = dokumente;
  state.counters["ms_per_page"] = seiten > 0 ? ms / double(state.iterations()) / seiten : 0;
}
BENCHMARK(BM_KlassenlisteAlleKlassenPdf)->Apply(ScaleSizes);

// The same without the PDF: the pipelines and the documents alone.
void BM_KlassenlisteAlleKlassenDokument(benchmark::State& state) {
  ScaleSchool& s = SharedScaleSchool(static_cast<int>(state.range(0)));
  const kib::ReportTemplate t = KlassenlistenVorlage();
  for (auto _ : state) benchmark::DoNotOptimize(kib::RenderReport(t, KlassenlistenQuelle(s.dm)));
}
BENCHMARK(BM_KlassenlisteAlleKlassenDokument)->Apply(ScaleSizes);

}  // namespace

int main(int argc, char** argv) { return RunKibBenchmarks<QApplication>(argc, argv); }
