// The lesson matrix without its window: cells, texts, sums, filters and the
// teacher caption.
#include <gtest/gtest.h>

#include "teaching/LessonMatrix.h"
#include "tests/teaching/LessonFixture.h"

using namespace lessontest;

namespace {

// Every display switch on, so a cell line shows kind, course kind, subject teacher, additional
// teacher and both hour counts, as in "K: MEI (4) PUK, SCH (2)".
tUVParameter AlleSchalter() {
  tUVParameter p;
  p.UVZeigeArt = p.UVZeigeKursart = p.UVZeigeFachlehrer = p.UVZeigeZusatzlehrkraft = p.UVZeigeWochenstunden =
      p.UVZeigeWochenstdZusatzlehrkraft = true;
  return p;
}

class LessonMatrix : public LessonPlan {
 protected:
  // The base fixture runs first. ASSERT_NO_FATAL_FAILURE ends SetUp when loading the lessons
  // failed, so the matrix is never built from a partial list. Aufbauen lays out rows and columns
  // before Fuellen puts lesson indices into the cells.
  void SetUp() override {
    LessonPlan::SetUp();
    ASSERT_NO_FATAL_FAILURE(LadeUV());
    m.Aufbauen();
    m.Fuellen(KibDat.lstUV, false);
  }
  // Maps the class to its row and the subject abbreviation (through its ID) to its column, then
  // renders that cell's lesson indices with all switches on.
  QString Zelle(const char* klasse, const char* fach) {
    return UVZellenText(m.Zellen[m.Zeile(klasse)][m.Spalte(GetFachIDByKrz(fach))], KibDat.lstUV, AlleSchalter());
  }
  TeachingMatrix m;
};

}  // namespace

TEST_F(LessonMatrix, CellsListTheirLessonsWithTheDisplaySwitches) {
  EXPECT_EQ(m.Klassen, QStringList({"5a", "6b", "7c"}));
  EXPECT_EQ(m.Faecher.size(), KibDat.lstFaecher.size());
  EXPECT_EQ(Zelle("5a", "D"), "K: MEI (4) PUK, SCH (2)");
  EXPECT_EQ(Zelle("5a", "E"), "K: SCH (3) PUK");
  EXPECT_EQ(Zelle("6b", "M"), "K: MEI PUK");  // no hours: no "(-1)"
  EXPECT_EQ(Zelle("5a", "F"), "");            // course lessons hidden
  // Filling again with true also places course lessons, so the F cell of 5a now shows the course
  // lesson "D: SCH (3) WP, MEI (2)".
  m.Fuellen(KibDat.lstUV, true);
  EXPECT_EQ(Zelle("5a", "F"), "D: SCH (3) WP, MEI (2)");

  // Each case sets the six switches separately and renders the first lesson (5a, D, MEI 4 hours,
  // SCH 2 hours). Kind and course kind off with the rest on gives "MEI (4), SCH (2)". Only kind
  // and course kind on gives "K PUK". All off gives an empty text.
  const struct {
    bool art, lehrer, stunden, kursart, zusatz, zStunden;
    const char* text;
  } cases[] = {
      {false, true, true, false, true, true, "MEI (4), SCH (2)"},
      {true, false, false, true, false, false, "K PUK"},
      {false, false, false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    tUVParameter p;
    p.UVZeigeArt = c.art;
    p.UVZeigeFachlehrer = c.lehrer;
    p.UVZeigeWochenstunden = c.stunden;
    p.UVZeigeKursart = c.kursart;
    p.UVZeigeZusatzlehrkraft = c.zusatz;
    p.UVZeigeWochenstdZusatzlehrkraft = c.zStunden;
    EXPECT_EQ(UVZeilenText(KibDat.lstUV[0], p), c.text) << c.text;
  }
  // A lesson straight from InitUnterricht renders kind, teacher and course kind as "?" each. Its
  // unset hours add nothing.
  tUnterricht leer;
  InitUnterricht(leer);
  EXPECT_EQ(UVZeilenText(leer, AlleSchalter()), "?: ? ?");
}

TEST_F(LessonMatrix, TwoEqualLessonsGiveTwoLinesAndTwoEntriesInTheHint) {
  // The copy of lesson 1 (5a, E) lands at index 9, so the cell holds both indices in list order.
  // Each index gives its own line, even though the texts are the same.
  KibDat.lstUV.append(KibDat.lstUV[1]);
  m.Fuellen(KibDat.lstUV, false);
  const QList<int>& zelle = m.Zellen[m.Zeile("5a")][m.Spalte(13)];
  EXPECT_EQ(zelle, QList<int>({1, 9}));
  EXPECT_EQ(Zelle("5a", "E"), "K: SCH (3) PUK\nK: SCH (3) PUK");
  // The hint has a header of class, subject and entry count, then a dashed separator and a
  // numbered block for each entry. Two entries therefore give two separators. A cell with no
  // indices gives an empty hint.
  const QStringList hint = UVZellenHint("5a", "E", zelle, KibDat.lstUV).split('\n');
  EXPECT_EQ(hint.value(0), "Klasse    : 5a - " + GetKlasseInfoByKrz("5a"));
  EXPECT_EQ(hint.value(1), "Fach      : E - Englisch");
  EXPECT_EQ(hint.value(2), QString::fromUtf8("Einträge  : 2"));
  EXPECT_EQ(hint.value(3), "---------------------------");
  EXPECT_EQ(hint.value(4), "1. Eintrag");
  EXPECT_EQ(hint.value(5), "Art       : Klassenunterricht");
  EXPECT_EQ(hint.value(7), "Lehrkraft : SCH: Schulz, Ben: BI,D,E,F,M,MU");
  EXPECT_EQ(hint.value(8), "Wochenstd.: 3");
  EXPECT_EQ(hint.count("---------------------------"), 2);
  EXPECT_TRUE(UVZellenHint("5a", "M", {}, KibDat.lstUV).isEmpty());
}

TEST_F(LessonMatrix, SumsCountHiddenCourseLessonsAndFollowTheFilters) {
  // Columns are found by subject ID: 14 is D, 13 is E, 12 is F, 10 is biology. Rows are found by
  // class name.
  const int d = m.Spalte(14), e = m.Spalte(13), f = m.Spalte(12), bi = m.Spalte(10);
  const int z5a = m.Zeile("5a"), z7c = m.Zeile("7c");
  // The window takes all sums of one refresh in one pass over the lessons.
  auto alleWieEinzeln = [this] {
    QStringList faecher, klassen;
    // Builds the expected lists from the single-row and single-column sums, so the one-pass
    // FachSummen and KlassenSummen must agree with them under every filter state.
    for (int s = 0; s < m.Faecher.size(); ++s) faecher << m.FachSumme(s, KibDat.lstUV);
    for (int z = 0; z < m.Klassen.size(); ++z) klassen << m.KlassenSumme(z, KibDat.lstUV);
    EXPECT_EQ(m.FachSummen(KibDat.lstUV), faecher);
    EXPECT_EQ(m.KlassenSummen(KibDat.lstUV), klassen);
  };
  alleWieEinzeln();
  // 5a: D 4+2, E 3, Bio-1 2, F-1 3+2 (course lessons not shown, but counted).
  EXPECT_EQ(m.KlassenSumme(z5a, KibDat.lstUV), "12/4");
  // Sums read "teacher hours/additional-teacher hours", with "-" where the sum is empty. F is
  // "9/6" because F-1 appears as three lessons of 3 and 2 hours. A subject with no lessons gives
  // "-/-".
  EXPECT_EQ(m.FachSumme(d, KibDat.lstUV), "4/2");
  EXPECT_EQ(m.FachSumme(e, KibDat.lstUV), "3/-");
  EXPECT_EQ(m.FachSumme(f, KibDat.lstUV), "9/6");
  EXPECT_EQ(m.FachSumme(m.Spalte(15), KibDat.lstUV), "-/-");

  // Filters take semicolon-terminated abbreviation lists. Afterwards 5a counts only D and E: 4+3 =
  // 7 teacher hours, and the 2 additional hours of D. The F column counts only 5a's F-1 (3/2),
  // because 6b and 7c are hidden.
  m.FaecherFiltern("D;E;");
  m.KlassenFiltern("5a;");
  EXPECT_EQ(m.SichtbareFaecher(), "E;D;");  // in subject order
  EXPECT_EQ(m.SichtbareKlassen(), "5a;");
  EXPECT_TRUE(m.FachVerborgen[bi]);
  EXPECT_TRUE(m.KlasseVerborgen[z7c]);
  EXPECT_EQ(m.KlassenSumme(z5a, KibDat.lstUV), "7/2");
  EXPECT_EQ(m.KlassenSumme(z7c, KibDat.lstUV), "-/-");
  EXPECT_EQ(m.FachSumme(f, KibDat.lstUV), "3/2");
  alleWieEinzeln();
  // An empty filter shows everything again. UVFilterZeigt compares whole entries, so "DE;" does
  // not show D.
  m.FaecherFiltern("");
  EXPECT_FALSE(m.FachVerborgen[bi]);
  EXPECT_TRUE(UVFilterZeigt("D", ""));
  EXPECT_FALSE(UVFilterZeigt("D", "DE;"));
}

TEST_F(LessonMatrix, OneCellIsFilledAnewAlone) {
  tUnterricht neu;
  // InitUnterrichtKlasse sets class 7c and subject 14 (D). ZelleFuellen refills just that cell
  // from the list and returns false for a class that has no row.
  InitUnterrichtKlasse("7c", 14, neu);
  neu.Fachlehrer = "OHN";
  KibDat.lstUV.append(neu);
  EXPECT_TRUE(m.ZelleFuellen(14, "7c", KibDat.lstUV, false));
  EXPECT_EQ(Zelle("7c", "D"), "K: OHN PUK");
  EXPECT_FALSE(m.ZelleFuellen(14, "9z", KibDat.lstUV, false));
}

TEST_F(LessonMatrix, TeacherCaptionAndHintWithOneDecimal) {
  const tLehrerUV mei = KibDat.dicLehrerUV.value("MEI");
  // The caption puts target and actual hours with a decimal comma and one decimal, then the
  // qualified subjects, then the taught subjects in parentheses. The hint shows the same data line
  // by line, split by 41-dash rules.
  EXPECT_EQ(LehrerUVTitel(mei), QString::fromUtf8("MEI: Meier, Anna - S/I: 25,5/8,0 - Fä.: D(SI),M(SI), (D,M)"));
  const QStringList hint = LehrerUVHint(mei).split('\n');
  EXPECT_EQ(hint, QStringList({"Kennung : MEI", "Name    : Meier, Anna", QString(41, '-'), "Soll    : 25,5",
                               "Ist     : 8,0", QString(41, '-'), "Lehrbef.: D(SI),M(SI),", "unterr. : D,M"}));
}
