// The two tables of the course statistics: the summary rows and the
// class-by-course counts with their hidden rows and columns.
#include <gtest/gtest.h>

#include "core/planning/CourseStatisticsTables.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every test course is visible; only its ID and short name vary.
tKursDaten Kurs(int id, const QString& bez) {
  tKursDaten k;
  k.ID = id;
  k.KurzBez = bez;
  k.SichtBar = true;
  return k;
}

// A choice carrying only the class and the assigned course ID.
TKursWahl Wahl(const QString& klasse, int zw) {
  TKursWahl w;
  w.Schueler.Klasse = klasse;
  w.Wuensche.ZW = zw;
  return w;
}

// IDs are counted from 1 in list order, so the map keeps the given order. The table then has to
// order classes itself: 5b, 5a, 10a, 6c come out as 5a, 5b, 10a, with 6c hidden because it has no
// choices.
QMap<int, tKlasse> Klassen(const QStringList& codes) {
  QMap<int, tKlasse> m;
  int id = 0;
  for (const QString& c : codes) {
    tKlasse k;
    k.ID = ++id;
    k.Kuerzel = c;
    m.insert(k.ID, k);
  }
  return m;
}

// The shown cells: rows and columns not hidden, joined by "|" and "/".
QString Sichtbar(const ClassCourseDistribution& v) {
  // Cells are joined with "|" and rows with "/". Empty cells keep their place, so a class without
  // a Bio choice shows as "10a|1||1".
  QStringList zeilen;
  for (int r = 0; r < v.Tabelle.rowCount(); ++r) {
    if (v.ZeileVerborgen[r]) continue;
    QStringList z;
    for (int c = 0; c < v.Tabelle.columnCount(); ++c)
      if (!v.SpalteVerborgen[c]) z << v.Tabelle.text(c, r);
    zeilen << z.join(u'|');
  }
  return zeilen.join(u'/');
}

}  // namespace

// Each expected label is searched from row 1 on, so the test fixes numbers, texts and values but
// not row positions. Three courses and the given allocation fill rows 1.1 and 3.1 to 3.3, and the
// counts that were not set show 0.
TEST(KursStatSummen, NumberedRowsFromTheStatistics) {
  tStatistik s;
  s.Summe_Kurse.Summe = 3;
  s.Belegung = {10, 20, 11};
  const kib::GridTable t = KursStatSummenTabelle(s);
  ASSERT_EQ(t.rowCount(), 16);
  const QList<QStringList> erwartet = {{u"1"_s, u"Kurse"_s, u""_s},
                                       {u"1.1"_s, u" - Summe"_s, u"3"_s},
                                       {u"1.7"_s, u" - zu wenig Wünsche"_s, u"0"_s},
                                       {u"2.2"_s, u" - ohne Zuweisung"_s, u"0"_s},
                                       {u"3"_s, u"Belegung"_s, u""_s},
                                       {u"3.1"_s, u" - min."_s, u"10"_s},
                                       {u"3.2"_s, u" - max."_s, u"20"_s},
                                       {u"3.3"_s, u" - Schnitt"_s, u"11"_s}};
  for (const QStringList& e : erwartet) {
    // Row 0 is the header and is skipped.
    int r = 1;
    while (r < t.rowCount() && t.text(0, r) != e[0]) ++r;
    ASSERT_LT(r, t.rowCount()) << e[0].toStdString();
    EXPECT_EQ(t.text(1, r), e[1]);
    EXPECT_EQ(t.text(2, r), e[2]);
  }
}

TEST(KlassenKursVerteilung, CountsSumsOrderAndHiddenRowsAndColumns) {
  const struct {
    const char* fall;
    QList<tKursDaten> kurse;
    QStringList klassen;
    QList<TKursWahl> wahlen;
    const char* sichtbar;
  } faelle[] = {
      {"three classes by year group, then letter; two courses",
       {Kurs(1, u"Bio"_s), Kurs(2, u"Ku"_s), Kurs(3, u"Mu"_s)},
       {u"5b"_s, u"5a"_s, u"10a"_s, u"6c"_s},
       {Wahl(u"5a"_s, 1), Wahl(u"5a"_s, 1), Wahl(u"5b"_s, 1), Wahl(u"5b"_s, 2), Wahl(u"10a"_s, 2)},
       "Kl.|Sum.|Bio|Ku/5a|2|2|/5b|2|1|1/10a|1||1/Summen|5|3|2"},
      {"a course not in the list and an unknown class count nowhere",
       {Kurs(1, u"Bio"_s)},
       {u"5a"_s},
       {Wahl(u"5a"_s, 1), Wahl(u"5a"_s, 9), Wahl(u"9z"_s, 1)},
       "Kl.|Sum.|Bio/5a|1|1/Summen|1|1"},
      {"two courses with one short name count in the first column",
       {Kurs(1, u"Bio"_s), Kurs(2, u"Bio"_s)},
       {u"5a"_s},
       {Wahl(u"5a"_s, 2), Wahl(u"5a"_s, 1)},
       "Kl.|Sum.|Bio/5a|2|2/Summen|2|2"},
      {"nothing counted: only the header stays", {Kurs(1, u"Bio"_s)}, {u"5a"_s}, {}, "Kl."},
      {"no course", {}, {u"5a"_s}, {Wahl(u"5a"_s, 1)}, "Kl.|Sum./|"},
  };
  // A choice of course 2 goes to the first Bio column when two courses share that short name. A
  // choice of course 9 or of class 9z counts nowhere.
  for (const auto& f : faelle)
    EXPECT_EQ(Sichtbar(KlassenKursVerteilung(f.kurse, Klassen(f.klassen), f.wahlen)), QString::fromUtf8(f.sichtbar))
        << f.fall;
}

// The profile is set to "alle" for kinds and year groups so that Bio fits. Mode 1 gives the course
// colour 255, and "Sum." is white in modes 0 and 1. Mode 2 gives -1.
TEST(KursStatKopfFarbe, ByColourModeAndWhiteWithoutACourse) {
  KibDat.KursProfil.KursArten = u"alle"_s;
  KibDat.KursProfil.ASDJahrgaenge = u"alle"_s;
  tKursDaten bio = Kurs(1, u"Bio"_s);
  bio.Farbe = 255;
  KibDat.dicKursDaten.insert(bio.ID, bio);
  EXPECT_EQ(KursStatKopfFarbe(u"Bio"_s, 1), 255);
  EXPECT_EQ(KursStatKopfFarbe(u"Sum."_s, 1), kFarbeWeiss);
  EXPECT_EQ(KursStatKopfFarbe(u"Sum."_s, 0), kFarbeWeiss);
  EXPECT_EQ(KursStatKopfFarbe(u"Bio"_s, 2), -1);
}
