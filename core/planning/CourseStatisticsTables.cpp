/*
 * Builds the grid tables of the course statistics from data that is already counted. One table
 * lists the summary values of a tStatistik. Another function picks a course header's colour from
 * the colour mode. KlassenKursVerteilung counts the assigned course (ZW) of each choice per class
 * and per course column, and adds a row and column of sums. It also returns per-row and per-column
 * hidden flags and the course ID of each column, so a view can hide classes and courses without
 * any choices.
 */
#include "core/planning/CourseStatisticsTables.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <numeric>

#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/Comparers.h"

using namespace Qt::Literals::StringLiterals;

namespace {

kib::GridCell Zelle(const QString& text, bool rechts = false) {
  kib::GridCell c;
  c.text = text;
  // Numbers are right-aligned and texts left-aligned; both are centred vertically.
  c.alignment = (rechts ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  return c;
}

// Zero and negative counts show as an empty cell.
QString Zahl(qint64 n) { return n > 0 ? QString::number(n) : QString(); }

}  // namespace

kib::GridTable KursStatSummenTabelle(const tStatistik& s) {
  struct TZeile {
    const char16_t* nr;
    const char16_t* text;
    const int* wert;  // null: group row
  };
  const TZeile zeilen[] = {
      {u"1", u"Kurse", nullptr},
      {u"1.1", u" - Summe", &s.Summe_Kurse.Summe},
      {u"1.2", u" - nicht sichtbar", &s.Summe_Kurse.NichtSichtbar},
      {u"1.3", u" - freie Plätze", &s.Summe_Kurse.FreiePlaetze},
      {u"1.4", u" - gefüllt", &s.Summe_Kurse.Gefuellt},
      {u"1.5", u" - nicht gefüllt", &s.Summe_Kurse.NichtGefuellt},
      {u"1.6", u" - überfüllt", &s.Summe_Kurse.Ueberfuellt},
      {u"1.7", u" - zu wenig Wünsche", &s.Summe_Kurse.ZuWenigWuensche},
      {u"2", u"Kurswahlen", nullptr},
      {u"2.1", u" - Summe", &s.Summe_KursWahlen.Summe},
      {u"2.2", u" - ohne Zuweisung", &s.Summe_KursWahlen.ohne_ZW},
      {u"3", u"Belegung", nullptr},
      {u"3.1", u" - min.", &s.Belegung.min},
      {u"3.2", u" - max.", &s.Belegung.max},
      {u"3.3", u" - Schnitt", &s.Belegung.Schnitt},
  };
  kib::GridTable t;
  // Header row; the value column is right-aligned like its numbers.
  t.rows.append({Zelle(u"#"_s), Zelle(u"Beschreibung"_s), Zelle(u"Wert"_s, true)});
  for (const TZeile& z : zeilen)
    t.rows.append({Zelle(QString::fromUtf16(z.nr)), Zelle(QString::fromUtf16(z.text)),
                   Zelle(z.wert ? QString::number(*z.wert) : QString(), true)});
  return t;
}

int KursStatKopfFarbe(const QString& kopf, int farbModus) {
  // Mode 0 uses column kind 2, so over-full courses show their colour; both colour modes start
  // from white, which means no colour. Any other mode gives -1.
  if (farbModus == 0) return GetKursFuellFarbeBySID(GetKursSIDByKurzBez(kopf), 2, kFarbeWeiss);
  if (farbModus == 1) return GetKursFarbeBySID(GetKursSIDByKurzBez(kopf), kFarbeWeiss);
  return -1;
}

ClassCourseDistribution KlassenKursVerteilung(const QList<tKursDaten>& kurse, const QMap<int, tKlasse>& klassen,
                                              const QList<TKursWahl>& wahlen) {
  ClassCourseDistribution v;
  QList<kib::GridCell> kopf = {Zelle(u"Kl."_s), Zelle(u"Sum."_s)};
  // KursIDs runs parallel to the columns: -1 for the class and sum columns, then one ID for each
  // course column.
  v.KursIDs = {-1, -1};
  if (kurse.isEmpty() || klassen.isEmpty()) {
    // With no courses or no classes, the result is only the header row and one empty row, each
    // with two cells and not hidden.
    v.Tabelle.rows = {kopf, {Zelle({}), Zelle({})}};
    v.ZeileVerborgen = {false, false};
    v.SpalteVerborgen = {false, false};
    return v;
  }
  // The first column of a short name takes its courses.
  QHash<QString, int> spalteVonKurzBez;
  for (const tKursDaten& k : kurse) {
    const int spalte = static_cast<int>(kopf.size());
    kopf.append(Zelle(k.KurzBez));
    v.KursIDs.append(k.ID);
    if (!spalteVonKurzBez.contains(k.KurzBez)) spalteVonKurzBez.insert(k.KurzBez, spalte);
  }
  QHash<int, int> spalteVonKurs;
  // Courses sharing a short name all count into that name's first column. Example: two courses
  // "D1" in columns 2 and 3 put every count into column 2, so column 3 sums to 0 and is hidden.
  for (const tKursDaten& k : kurse) spalteVonKurs.insert(k.ID, spalteVonKurzBez.value(k.KurzBez));

  QStringList codes;
  for (const tKlasse& k : klassen) codes.append(k.Kuerzel);
  // Only the first row of a repeated class code gets counts; later rows with that code stay at 0
  // and are hidden.
  QHash<QString, int> zeileVonKlasse;  // first row of a code
  for (int i = 0; i < codes.size(); ++i)
    if (!zeileVonKlasse.contains(codes[i])) zeileVonKlasse.insert(codes[i], i);

  const int spalten = static_cast<int>(kopf.size());
  QList<QList<qint64>> zahl(codes.size(), QList<qint64>(spalten, 0));
  for (const TKursWahl& w : wahlen) {
    const auto s = spalteVonKurs.constFind(w.Wuensche.ZW);
    const auto z = zeileVonKlasse.constFind(w.Schueler.Klasse);
    // Choices whose assigned ID is not a listed course, or whose class is not a listed class, are
    // not counted anywhere.
    if (s == spalteVonKurs.cend() || z == zeileVonKlasse.cend()) continue;
    ++zahl[*z][*s];
    // Column 1 holds each class's total of counted choices.
    ++zahl[*z][1];
  }
  QList<qint64> summe(spalten, 0);
  for (const auto& zeile : zahl)
    for (int c = 1; c < spalten; ++c) summe[c] += zeile[c];

  // Class rows by year group, then letter.
  QList<int> folge(codes.size());
  std::iota(folge.begin(), folge.end(), 0);
  // The stable sort keeps the map's order for codes that CompareClassCodes treats as equal.
  std::stable_sort(folge.begin(), folge.end(),
                   [&codes](int a, int b) { return CompareClassCodes(codes[a], codes[b]) < 0; });

  v.Tabelle.rows.append(kopf);
  v.ZeileVerborgen.append(false);
  for (int i : folge) {
    QList<kib::GridCell> zeile = {Zelle(codes[i])};
    for (int c = 1; c < spalten; ++c) zeile.append(Zelle(Zahl(zahl[i][c]), true));
    v.Tabelle.rows.append(zeile);
    // Classes with no counted choices are hidden, but their rows stay in the table.
    v.ZeileVerborgen.append(zahl[i][1] == 0);
  }
  QList<kib::GridCell> letzte = {Zelle(u"Summen"_s)};
  for (int c = 1; c < spalten; ++c) letzte.append(Zelle(Zahl(summe[c]), true));
  v.Tabelle.rows.append(letzte);
  v.ZeileVerborgen.append(summe[1] == 0);
  // The class column is never hidden; a course column is hidden when no class has a choice counted
  // in it.
  v.SpalteVerborgen = {false};
  for (int c = 1; c < spalten; ++c) v.SpalteVerborgen.append(summe[c] == 0);
  return v;
}
