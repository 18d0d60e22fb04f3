// The interface file and the two mail-merge files: the exact bytes of a
// line for a small fixture, the rows that get no line, and the 40 slots.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/FileUtils.h"
#include "core/base/NumberDateUtils.h"
#include "core/output/MailMergeExport.h"
#include "core/state/KibDat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixture with a visible course 12, a hidden copy 13, and a teacher whose short name is stored in
// lower case.
class Leistungsdaten : public ::testing::Test {
 protected:
  void SetUp() override {
    // The German locale gives the decimal comma in written hours; TearDown resets it for later
    // tests.
    SetUtilsLocale(QLocale(QLocale::German, QLocale::Germany));
    tKursDaten k;
    k.ID = 12;
    k.SichtBar = true;
    k.KurzBez = u"E-GK1"_s;
    k.FachKrz = u"E"_s;
    k.LehrerKrz = u"MÜL"_s;
    k.KursArt = u"GK"_s;
    k.WochenStd = 3;
    k.WochenstdKL = 2.5;
    k.Zusatzkraft = u"MEI"_s;
    KibDat.dicKursDaten.insert(k.ID, k);
    tKursDaten verborgen = k;
    verborgen.ID = 13;
    verborgen.SichtBar = false;
    KibDat.dicKursDaten.insert(verborgen.ID, verborgen);
    tLehrer mei;
    mei.ID = 1;
    mei.Kuerzel = u"mei"_s;  // any case
    KibDat.dicLehrer.insert(mei.ID, mei);
    schule.Schuljahr = 2020;
    schule.Abschnitt = 1;
  }
  void TearDown() override { ResetUtilsLocale(); }

  // Builds one choice for the same pupil; the tests vary only the assigned course zw.
  static TKursWahl Wahl(int zw) {
    TKursWahl w;
    w.Schueler.Nachname = u"Muster"_s;
    w.Schueler.Vorname = u"Max"_s;
    w.Schueler.Geburtsdatum = u"01.02.2008"_s;
    w.Note = u"2"_s;
    w.Wuensche.ZW = zw;
    return w;
  }

  tZenroldaten schule;
};

}  // namespace

TEST_F(Leistungsdaten, GoldenFileInWindows1252WithCrLf) {
  QTemporaryDir dir;
  const QString file = dir.filePath(u"SchuelerLeistungsdaten.Dat"_s);
  QFile f;
  ASSERT_TRUE(OpenTextFile(file, f, 2));
  QStringList zeilen = {SchuelerLeistungsdatenKopf()};
  // Only Wahl(12) gives a line: 0 is no course, 13 is hidden and 99 is unknown, and each of these
  // returns an empty string.
  for (const TKursWahl& w : {Wahl(12), Wahl(0), Wahl(13), Wahl(99)}) {
    const QString z = SchuelerLeistungsdatenZeile(w, schule);
    if (!z.isEmpty()) zeilen << z;
  }
  ASSERT_TRUE(WriteAnsiLines(f, zeilen));
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Fields are split by | and each line ends with one more |. Ü is the single byte \xDC of
  // Windows-1252, and lines end with CR LF. The course's hours 3 and 2.5 give 0,5 in the last
  // field. MEI is written because it matches the teacher mei ignoring case.
  const QByteArray erwartet =
      "Nachname|Vorname|Geburtsdatum|Jahr|Abschnitt|Fach|Fachlehrer|Kursart|Kurs|Note|Abiturfach|Wochenstd.|Externe "
      "Schulnr|Zusatzkraft|Wochenstd. ZK\r\n"
      "Muster|Max|01.02.2008|2020|1|E|M\xDCL|GK|E-GK1|2||3||MEI|0,5|\r\n";
  EXPECT_EQ(f.readAll(), erwartet);
}

TEST_F(Leistungsdaten, UnknownAdditionalTeacherAndPipesInData) {
  KibDat.dicKursDaten[12].Zusatzkraft = u"XYZ"_s;
  TKursWahl w = Wahl(12);
  w.Schueler.Nachname = u"Mus|ter"_s;
  // A | inside data becomes a blank so it cannot split a field. An additional teacher not found
  // among the teachers leaves its field empty, while the hours field stays.
  EXPECT_EQ(SchuelerLeistungsdatenZeile(w, schule), u"Mus ter|Max|01.02.2008|2020|1|E|MÜL|GK|E-GK1|2||3|||0,5|"_s);
  KibDat.dicKursDaten[12].Zusatzkraft.clear();
  // Counting fields from 0, section 13 is the Zusatzkraft field.
  EXPECT_EQ(SchuelerLeistungsdatenZeile(Wahl(12), schule).section(u'|', 13, 13), QString());
}

namespace {

// Makes n pupils N0, N1, … of class 5a, each with first wish and assignment 12 and no second or
// third wish.
QList<TKursWahl> Schueler(int n) {
  QList<TKursWahl> l;
  for (int i = 0; i < n; ++i) {
    TKursWahl w;
    w.Schueler.Nachname = u"N%1"_s.arg(i);
    w.Schueler.Vorname = u"V"_s;
    w.Schueler.Klasse = u"5a"_s;
    w.Wuensche = {12, 0, 0, 12};
    l << w;
  }
  return l;
}

// Empty fields at the end of a line (each field ends with ';').
int LeereFelderAmEnde(const QString& zeile) {
  int n = 0;
  // Starts before the last ';', which ends the last field; each further ';' going back closes one
  // empty field, so "a;;;" gives 2.
  for (qsizetype i = zeile.size() - 2; i >= 0 && zeile[i] == u';'; --i) ++n;
  return n;
}

}  // namespace

TEST(Klassenbelegung, HeaderAndFortySlots) {
  const QString kopf = KlassenbelegungKopf();
  EXPECT_TRUE(kopf.startsWith(u"Kennung;Name;KL;Nr_1;SName_1;SVName_1;W1_1;W2_1;W3_1;ZW_1;Zuweisung_1;"_s));
  EXPECT_TRUE(kopf.endsWith(u";Zuweisung_40;"_s));
  // 3 class fields plus 40 slots of 8 fields, each ending in ';', make 323.
  EXPECT_EQ(kopf.count(u';'), 323);

  tKursDaten k;
  k.ID = 12;
  k.KurzBez = u"E-GK1"_s;
  KibDat.dicKursDaten.insert(12, k);
  tKlasse kl;
  kl.Kuerzel = u"5a"_s;
  kl.Bezeichnung = u"Klasse 5;a"_s;
  kl.KlassenlehrerKrz = u"MEI"_s;
  const QString drei = KlassenbelegungZeile(kl, Schueler(3));
  // The ; in the class name becomes a blank, and wish 0 is written empty. Zuweisung holds the
  // short name of the ZW course.
  EXPECT_TRUE(drei.startsWith(u"5a;Klasse 5 a;MEI;1;N0;V;12;;;12;E-GK1;2;N1;"_s)) << drei.toStdString();
  EXPECT_EQ(drei.count(u';'), 323);
  // With 3 pupils, 37 unused slots of 8 fields stay empty: 296.
  EXPECT_EQ(LeereFelderAmEnde(drei), 296);
  const QString vierzig = KlassenbelegungZeile(kl, Schueler(40));
  EXPECT_EQ(vierzig.count(u';'), 323);
  EXPECT_TRUE(vierzig.endsWith(u";40;N39;V;12;;;12;E-GK1;"_s));
  // More than 40 rows: the class keeps its line with the first 40 pupils.
  EXPECT_EQ(KlassenbelegungZeile(kl, Schueler(45)), vierzig);
  // A class without pupils gets no line at all.
  EXPECT_EQ(KlassenbelegungZeile(kl, {}), QString());
}

TEST(Kursbelegung, LinesBeginWithTheCourseIdUnderNr) {
  const QString kopf = KursbelegungKopf();
  EXPECT_TRUE(kopf.startsWith(u"Nr;KurzBez;FachKrz;Lehrer;Zusatzkraft;Tag;Ort;Nr_1;SName_1;SVName_1;SKl_1;"_s));
  // 7 course fields plus 40 slots of 4 fields: number, surname, first name and class.
  EXPECT_EQ(kopf.count(u';'), 7 + 160);
  tKursDaten k;
  k.ID = 12;
  k.KurzBez = u"E-GK1"_s;
  k.FachKrz = u"E"_s;
  k.LehrerKrz = u"MÜL"_s;
  k.Zusatzkraft = u"MEI"_s;
  k.Tag = u"Mo"_s;
  k.Ort = u"R1"_s;
  const QString z = KursbelegungZeile(k, Schueler(2));
  EXPECT_TRUE(z.startsWith(u"12;E-GK1;E;MÜL;MEI;Mo;R1;1;N0;V;5a;2;N1;V;5a;"_s)) << z.toStdString();
  EXPECT_EQ(z.count(u';'), kopf.count(u';'));
  // A course without pupils gets no line at all.
  EXPECT_EQ(KursbelegungZeile(k, {}), QString());
}
