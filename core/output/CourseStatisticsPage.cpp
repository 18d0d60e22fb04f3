/*
 * Writes the course statistics page through a QSaveFile, so the target changes only when `commit`
 * succeeds. The anonymous helpers build grid tables row by row, and `Bloecke` sorts the choices
 * and finds each course's or class's run of rows. `WriteKursstatistikSeite` writes the sections in
 * page order. The course tables index `wahlen` while it is sorted by course, so they must be
 * written before `wahlen` is sorted again by class.
 */
#include "core/output/CourseStatisticsPage.h"

#include <QHash>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

#include "core/base/FileAccess.h"
#include "core/base/TextUtils.h"
#include "core/output/HtmlPages.h"
#include "core/planning/Lookups.h"
#include "core/state/Comparers.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Points to the "Top" anchor written under the page title.
const QString kNachOben = uR"([<a id = "n_o" href="#Top">nach oben</a>])"_s;

// Zero or a negative ID means no course, so the cell stays empty.
QString Nr(int id) { return id > 0 ? QString::number(id) : QString(); }

// A line of the page; data in it is escaped by the caller.
void Zeile(QTextStream& out, const QString& html) { out << HtmlEncodeUmlauts(html) << '\n'; }

kib::GridTable Tabelle(const QStringList& kopf) { return kib::GridTable::FromTexts({kopf}); }

// Gives every row exactly the table's column count: a missing text becomes an empty cell, and any
// extra text is dropped.
void Anhaengen(kib::GridTable& t, const QStringList& zeile) {
  QList<kib::GridCell> zellen;
  for (int c = 0; c < t.columnCount(); ++c) zellen.append(kib::GridCell{zeile.value(c), {}, {}, false, {}});
  t.rows.append(zellen);
}

// Columns whose header is one of `kopf`.
THtmlColumns Spalten(const kib::GridTable& t, const QStringList& kopf) {
  THtmlColumns s;
  for (int c = 0; c < t.columnCount(); ++c)
    if (kopf.contains(t.text(c, 0))) s.insert(c);
  return s;
}

// Returns -1 when no header matches.
int Spalte(const kib::GridTable& t, const QString& kopf) {
  for (int c = 0; c < t.columnCount(); ++c)
    if (t.text(c, 0) == kopf) return c;
  return -1;
}

// Sorted by `key`; the rows of one value of `wert` form one block.
template <class Wert>
QHash<Wert, QPair<int, int>> Bloecke(QList<TKursWahl>& wahlen, QChar key, Wert (*wert)(const TKursWahl&)) {
  // Sorting changes the caller's list in place, and the returned ranges are only valid until the
  // list is sorted again.
  const TKursWahlComparer cmp(&key);
  std::stable_sort(wahlen.begin(), wahlen.end(),
                   [&cmp](const TKursWahl& a, const TKursWahl& b) { return cmp.Compare(a, b) < 0; });
  // Each value maps to a half-open range [first, second) in the sorted list. For example, the ZW
  // values 5, 5, 7 give 5 → (0, 2) and 7 → (2, 3).
  QHash<Wert, QPair<int, int>> bloecke;
  for (int i = 0; i < wahlen.size(); ++i) {
    const Wert w = wert(wahlen[i]);
    auto it = bloecke.find(w);
    if (it == bloecke.end())
      bloecke.insert(w, {i, i + 1});
    else if (it->second == i)
      it->second = i + 1;  // only the first run counts, as the list is walked from its first entry
  }
  return bloecke;
}

int ZW(const TKursWahl& w) { return w.Wuensche.ZW; }
QString KlasseVon(const TKursWahl& w) { return w.Schueler.Klasse; }

}  // namespace

bool WriteKursstatistikSeite(const QString& file, const QString& iniPath, const CourseStatisticsData& daten,
                             const std::function<void()>& schritt) {
  QSaveFile ziel(file);
  // The permissions are those `FileAccessFor` gives for this target. When the file cannot be
  // opened, nothing is written.
  if (!OpenWholeFile(ziel, FileAccessPermissions(FileAccessFor(file)))) return false;
  QTextStream out(&ziel);
  out.setEncoding(QStringConverter::Utf8);
  const THtmlColumns keine;

  // 1, 2: frame and title.
  out << QString::fromUtf8(HtmlFrameText(iniPath, u"HeaderCSS.Htm"_s));
  Zeile(out, uR"(<a name="Top"></a><h1>Kursstatistik</h1>)"_s);
  WriteHtmlTable(out,
                 kib::GridTable::FromTexts(
                     {{u"Datum"_s, daten.Datum}, {u"Zeit"_s, daten.Zeit}, {u"Benutzer"_s, daten.Benutzer}}, false),
                 false, keine, keine);
  Zeile(out, kNachOben);

  // 3, 4
  Zeile(out, u"<hr><h2>Auswahl</h2>"_s);
  WriteHtmlTable(out,
                 kib::GridTable::FromTexts({{HtmlMarkupCell(uR"(<a href="#A">Zuweisungen: Kurslisten</a>)"_s)},
                                            {HtmlMarkupCell(uR"(<a href="#B">Zuweisungen: Klassenlisten</a>)"_s)}},
                                           false),
                 false, keine, keine);
  Zeile(out, uR"(<hr><a name="A"></a><h2>Zuweisungen: Kurslisten</h2>)"_s);

  // 5: the overview rows with assignments, the short name linked.
  const kib::GridTable& ue = daten.Uebersicht;
  const int cID = Spalte(ue, u"#"_s), cBez = Spalte(ue, u"Kurs-Bez."_s), cZW = Spalte(ue, u"Zuw."_s);
  QList<int> kursZeilen;
  kib::GridTable uebersicht;
  uebersicht.hasHeader = true;
  if (ue.rowCount() > 0) uebersicht.rows.append(ue.rows[0]);
  for (int r = 1; r < ue.rowCount(); ++r) {
    if (ue.text(cZW, r).toInt() < 1 || ue.text(cID, r).toInt() < 1) continue;
    // Remembers the overview row of each listed course, so section 6 writes tables in the same
    // order and for the same courses.
    kursZeilen.append(r);
    QList<kib::GridCell> zellen = ue.rows[r];
    if (cBez >= 0)
      zellen[cBez].text = HtmlMarkupCell(u"<a href=\"#"_s + QString::number(ue.text(cID, r).toInt()) + u"\">"_s +
                                         HtmlEscape(ue.text(cBez, r)) + u"</a>"_s);
    uebersicht.rows.append(zellen);
  }
  Zeile(out, u"Kursübersicht"_s);
  WriteHtmlTable(out, uebersicht, true, keine,
                 Spalten(ue, {u"#"_s, u"Zuw."_s, u"1. W."_s, u"2. W."_s, u"3. W."_s, u"min."_s, u"max."_s}));

  // 6: one table per course.
  QList<TKursWahl> wahlen = daten.Wahlen;
  // Sorted by ZW, the assigned course, so each course's pupils are one block.
  const auto kurse = Bloecke<int>(wahlen, u'Z', &ZW);
  for (int r : kursZeilen) {
    const int id = ue.text(cID, r).toInt();
    Zeile(out, u"<hr>"_s);
    Zeile(out, u"<h3><a name=\""_s + QString::number(id) + u"\"></a>"_s + QString::number(id) + u" - "_s +
                   HtmlEscape(ue.text(cBez, r)) + u"</h3>"_s);
    kib::GridTable t = Tabelle({u"#"_s, u"Klasse"_s, u"Name"_s, u"Vorname"_s, u"W 1"_s, u"W 2"_s, u"W 3"_s});
    // A course with no choices in `wahlen` gets the empty range (0, 0), so its table has only the
    // header row.
    const auto b = kurse.value(id, {0, 0});
    for (int i = b.first; i < b.second; ++i) {
      const TKursWahl& w = wahlen[i];
      // The number counts from 1 within the block: the third pupil of a block starting at index 10
      // is 12 - 10 + 1 = 3.
      Anhaengen(t, {QString::number(i - b.first + 1), w.Schueler.Klasse, w.Schueler.Nachname, w.Schueler.Vorname,
                    Nr(w.Wuensche.W1), Nr(w.Wuensche.W2), Nr(w.Wuensche.W3)});
    }
    WriteHtmlTable(out, t, true, keine, {0, 4, 5, 6});
    Zeile(out, kNachOben);
    if (schritt) schritt();
  }

  // 7, 8: the class overview, six classes a row.
  const auto klassen = Bloecke<QString>(wahlen, u'K', &KlasseVon);
  Zeile(out, uR"(<hr><a name="B"></a><h2>Zuweisungen: Klassenlisten</h2>)"_s);
  Zeile(out, u"Klassen - Übersicht"_s);
  QList<QStringList> raster;
  for (int i = 0; i < daten.Klassen.size(); ++i) {
    // Starts a new grid row every six classes, so eight classes give a row of six and a row of
    // two.
    if (i % 6 == 0) raster.append(QStringList());
    const QString code = AuswahlZelle(daten.Klassen[i], 1);
    // Only classes with choices get a link, to anchor 1000 + index. The third class, for example,
    // links to "#1002", which section 9 writes as its anchor.
    raster.last().append(klassen.contains(code) ? HtmlMarkupCell(u"<a href=\"#"_s + QString::number(1000 + i) +
                                                                 u"\"> <b> "_s + HtmlEscape(code) + u" </b> </a>"_s)
                                                : code);
  }
  WriteHtmlTable(out, kib::GridTable::FromTexts(raster, false), false, keine, keine);
  Zeile(out, kNachOben);

  // 9: one table per class with assignments.
  for (int i = 0; i < daten.Klassen.size(); ++i) {
    const QString code = AuswahlZelle(daten.Klassen[i], 1);
    const auto it = klassen.constFind(code);
    if (it != klassen.cend()) {
      Zeile(out, u"<hr>"_s);
      Zeile(out, u"<h3><a name=\""_s + QString::number(1000 + i) + u"\"></a>"_s + HtmlEscape(code) + u" - "_s +
                     HtmlEscape(AuswahlZelle(daten.Klassen[i], 2)) + u"</h3>"_s);
      kib::GridTable t = Tabelle(
          {u"#"_s, u"Name"_s, u"Vorname"_s, u"W 1"_s, u"W 2"_s, u"W 3"_s, u"Zuw."_s, u"Kurs-Bez."_s, u"Zeugnisbez."_s});
      for (int j = it->first; j < it->second; ++j) {
        const TKursWahl& w = wahlen[j];
        Anhaengen(t, {QString::number(j - it->first + 1), w.Schueler.Nachname, w.Schueler.Vorname, Nr(w.Wuensche.W1),
                      Nr(w.Wuensche.W2), Nr(w.Wuensche.W3), Nr(w.Wuensche.ZW), GetKursKurzBezByID(w.Wuensche.ZW),
                      GetKursZeugnisBezByID(w.Wuensche.ZW)});
      }
      WriteHtmlTable(out, t, true, keine, {0, 3, 4, 5, 6});
      Zeile(out, kNachOben);
    }
    // Called for every class, including classes that get no table, so the number of steps always
    // equals the number of classes.
    if (schritt) schritt();
  }

  out << QString::fromUtf8(HtmlFrameText(iniPath, u"Footer.Htm"_s));
  out.flush();
  // On a stream error the save file is discarded, and an existing page stays unchanged.
  if (out.status() != QTextStream::Ok) {
    ziel.cancelWriting();
    return false;
  }
  return ziel.commit();
}
