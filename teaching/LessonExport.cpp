/*
 * Builds the lesson variant of Kurse.Dat from lstUV and turns the matrix grid into the table of
 * the Excel export. KurseDatUVZeile makes every lesson line. KurseDatUVZeilen and ExportUVKurseDat
 * both start with KurseDatUVKopf and add one line per lesson in list order, so they give the same
 * text; the file also encodes it and ends each line with CRLF. UVExcelTabelle keeps only the
 * grid's cell texts and its column widths.
 */
#include "teaching/LessonExport.h"

#include "core/base/FileUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/GridExportFormats.h"
#include "core/planning/Lookups.h"
#include "core/state/MainWindowHooks.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString HoursOrEmpty(int h) { return h == -1 ? QString() : QString::number(h); }

// Only Art 'K' counts as a class lesson; every other Art fills field 1 and writes "N" in field 11.
bool IsClassLesson(const tUnterricht& ud) { return ud.Art == u'K'; }

}  // namespace

QString KurseDatUVKopf() {
  return u"KursBez|Klasse|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Wochenstd.|Wochenstd. KL|Kursleiter|"
         u"Klassenunterricht|Epochenunterricht|Schulnr|Wochenstd.ZK|Zusatzkraft"_s;
}

QString KurseDatUVZeile(const tUnterricht& ud, int schuljahr, int abschnitt, const TeacherTest& istLehrer) {
  const bool klasse = IsClassLesson(ud);
  // The course variant's rule: a value never shifts the fields of its line.
  const auto feld = [](const QString& wert) { return SeparatedFieldText(wert, u'|'); };
  QStringList f;
  f << (klasse ? QString() : feld(ud.Kurs_Bez))  // 1 KursBez
    << (klasse ? feld(ud.Klasse) : QString())    // 2 Klasse
    << QString::number(schuljahr)                // 3 Jahr
    << QString::number(abschnitt)                // 4 Abschnitt
    << feld(GetKlasseASDByKrz(ud.Klasse))        // 5 Jahrgang
    << feld(GetFachKrzByID(ud.Fach_ID))          // 6 Fach
    << feld(ud.Kursart)                          // 7 Kursart
    << HoursOrEmpty(ud.Wochenstunden)            // 8 Wochenstd.
    << HoursOrEmpty(ud.Wochenstunden)            // 9 Wochenstd. KL
    << feld(ud.Fachlehrer)                       // 10 Kursleiter
    << (klasse ? u"J"_s : u"N"_s)                // 11 Klassenunterricht
    << (ud.VorherAbgeschl ? u"J"_s : u"N"_s)     // 12 Epochenunterricht
    << QString();                                // 13 Schulnr
  // An empty istLehrer is never called and counts as no planning teacher. Without a planning
  // teacher the list holds 14 entries, the last one empty, so a line ends "...|N||" (field 12 "N",
  // then the empty fields 13 and 14).
  if (istLehrer && istLehrer(ud.Zusatzkraft))
    f << HoursOrEmpty(ud.WochenstdZusatzkraft) << feld(ud.Zusatzkraft);  // 14, 15
  else
    f << QString();  // the line ends with the separator after field 13
  return f.join(u'|');
}

QStringList KurseDatUVZeilen(const QList<tUnterricht>& lstUV, int schuljahr, int abschnitt,
                             const TeacherTest& istLehrer) {
  QStringList out{KurseDatUVKopf()};
  // One more than the lessons, for the header line.
  out.reserve(lstUV.size() + 1);
  for (const tUnterricht& ud : lstUV) out << KurseDatUVZeile(ud, schuljahr, abschnitt, istLehrer);
  return out;
}

bool ExportUVKurseDat(const QString& file, const QList<tUnterricht>& lstUV, int schuljahr, int abschnitt,
                      const TeacherTest& istLehrer, IKibProgress* progress, QString& fehler) {
  TKibWarten wait;
  fehler.clear();
  // The header is encoded first, and progress counts only the lessons: with an empty lstUV the
  // file holds just the header line.
  QByteArray bytes = EncodeAnsi(KurseDatUVKopf()) + "\r\n";
  StartProgress(progress, int(lstUV.size()), QString());
  for (const tUnterricht& ud : lstUV) {
    AdvanceProgress(progress);
    bytes += EncodeAnsi(KurseDatUVZeile(ud, schuljahr, abschnitt, istLehrer)) + "\r\n";
  }
  StoppProgress(progress);
  // The whole text is built in memory and written in one call; on failure only fehler tells why.
  if (!WriteWholeFile(file, bytes)) {
    fehler = u"Die Datei '"_s + file + u"' konnte nicht geschrieben werden!"_s;
    return false;
  }
  return true;
}

QString UVExcelDateiname(const QString& tempPath) { return tempPath + u"Unterrichtsverteilung.xlsx"_s; }

kib::GridTable UVExcelTabelle(const kib::GridTable& matrix) {
  QList<QStringList> rows;
  rows.reserve(matrix.rowCount());
  for (const QList<kib::GridCell>& r : matrix.rows) {
    QStringList texte;
    for (const kib::GridCell& c : r) texte << c.text;
    rows << texte;
  }
  // Both header rows are exported as data: the workbook has no fixed rows.
  kib::GridTable t = kib::GridTable::FromTexts(rows, false);
  t.columnWidths = matrix.columnWidths;
  return t;
}
