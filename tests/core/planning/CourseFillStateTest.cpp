/*
 * Tests how a course's status flags, status text and difference come from its minimum, maximum,
 * assigned count and wish sums. It also tests how the look-ups by course ID turn these into fill
 * colours, own colours and copies of the counters. The colour and list tests fill the global
 * KibDat and clear it again in SetUp and TearDown, since the look-ups read that shared state.
 * Parameters and profile values they change are saved first and put back afterwards. The list
 * tests check rows joined by SpaltenTrenner, with the header text returned through the argument.
 */
#include <gtest/gtest.h>

#include "core/base/TextUtils.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

namespace {

// One table row: the course limits and counts, the wish mode to pass, and every flag and status
// text expected after BestimmeKursStatus.
struct StatusFall {
  int min, max, zw, sum;  // sum: all wishes given as first wishes
  bool wunschModus;
  bool gefuellt, frei, nichtGefuellt, ueberfuellt, zuWenig;
  const char* status;
};

// With Min 10 and Max 20, ZW 10 is filled and 9 is not, so the minimum itself counts as reached.
// ZW 20 is filled with no free places, and 21 is over-full. With Max 0 nothing is filled or free.
// In wish mode the too-few status wins over all others. With 7 wishes against Min 8, the free and
// not-filled flags stay false; 8 wishes are enough.
const StatusFall kFaelle[] = {
    // min max  zw sum  wish  fill   free   notf   over   few
    {10, 20, 15, 0, false, true, true, false, false, false, "freie Plätze"},
    {10, 20, 20, 0, false, true, false, false, false, false, "gefüllt"},
    {10, 20, 10, 0, false, true, true, false, false, false, "freie Plätze"},  // exactly the minimum
    {10, 20, 9, 0, false, false, true, true, false, false, "freie Plätze"},   // one short
    {10, 20, 5, 0, false, false, true, true, false, false, "freie Plätze"},
    {10, 20, 21, 0, false, false, false, false, true, false, "überfüllt"},
    {10, 0, 5, 0, false, false, false, true, false, false, "nicht gefüllt"},  // no maximum
    {10, 0, 15, 0, false, false, false, false, false, false, "unbestimmt"},
    {0, 0, 0, 0, false, false, false, false, false, false, "unbestimmt"},
    {0, 20, 0, 0, false, false, true, false, false, false, "freie Plätze"},      // empty course, no minimum
    {20, 10, 15, 0, false, false, false, true, true, false, "überfüllt"},        // Min > Max
    {10, 20, 15, 0, true, true, false, false, false, true, "zu wenig Wünsche"},  // no wish at all
    {8, 20, 3, 7, true, false, false, false, false, true, "zu wenig Wünsche"},
    {8, 20, 3, 8, true, false, true, true, false, false, "freie Plätze"},  // exactly enough wishes
    {0, 20, 3, 3, true, true, true, false, false, false, "freie Plätze"},
    {10, 20, 25, 0, true, false, false, false, true, true, "zu wenig Wünsche"},
};

TEST(BestimmeKursStatus, TableOfCases) {
  for (const StatusFall& f : kFaelle) {
    SCOPED_TRACE(testing::Message() << "Min " << f.min << " Max " << f.max << " ZW " << f.zw << " Sum " << f.sum
                                    << " Wunschmodus " << f.wunschModus);
    tKursDaten k;
    k.Min = f.min;
    k.Max = f.max;
    k.Summen.ZW = f.zw;
    k.Summen.W1 = f.sum;
    // The mode is taken from the case, not from the global profile.
    BestimmeKursStatus(k, f.wunschModus);
    EXPECT_EQ(k.Summen.IstGefuellt, f.gefuellt);
    EXPECT_EQ(k.Summen.HatFreiePlaetze, f.frei);
    EXPECT_EQ(k.Summen.IstNichtGefuellt, f.nichtGefuellt);
    EXPECT_EQ(k.Summen.IstUeberfuellt, f.ueberfuellt);
    EXPECT_EQ(k.Summen.HatZuWenigWuensche, f.zuWenig);
    EXPECT_EQ(k.Summen.Status, U(f.status));
    // The difference is ZW minus Min in every row, negative when short, e.g. 5 - 10 = -5.
    EXPECT_EQ(k.Summen.Differenz, f.zw - f.min);
  }
}

TEST(BestimmeKursStatus, SumsTheThreeWishesAndFollowsTheProfile) {
  const bool before = KibDat.KursProfil.WunschModus;
  tKursDaten k;
  k.Min = 5;
  k.Max = 10;
  k.Summen.W1 = 1;
  k.Summen.W2 = 2;
  k.Summen.W3 = 1;
  KibDat.KursProfil.WunschModus = true;
  // Without the mode argument the global profile decides. Sum is W1 + W2 + W3 = 1 + 2 + 1 = 4, one
  // short of Min 5.
  BestimmeKursStatus(k);
  EXPECT_EQ(k.Summen.Sum, 4);
  EXPECT_TRUE(k.Summen.HatZuWenigWuensche);
  k.Summen.W3 = 2;
  // With W3 = 2 the sum reaches 5, equal to Min, so there are enough wishes.
  BestimmeKursStatus(k);
  EXPECT_FALSE(k.Summen.HatZuWenigWuensche);
  k.Summen.W1 = k.Summen.W2 = k.Summen.W3 = 0;
  KibDat.KursProfil.WunschModus = false;
  BestimmeKursStatus(k);  // no wish at all counts only in wish mode
  EXPECT_FALSE(k.Summen.HatZuWenigWuensche);
  EXPECT_TRUE(k.Summen.IstNichtGefuellt);
  // Restores the profile value read at the start so later tests see it unchanged.
  KibDat.KursProfil.WunschModus = before;
}

// --- colours and look-ups -------------------------------------------------

class KursFarben : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameter is saved before any change and put back in TearDown. The three colours get
    // distinct values so each result can be traced to its rule.
    savedParameter = KibDat.Parameter;
    KibDat.ClearContainers();
    KibDat.Parameter.clKursIstGefuellt = kGefuellt;
    KibDat.Parameter.clKursHatZuwenigWuensche = kZuWenig;
    KibDat.Parameter.clKursIstUeberfuellt = kUeber;
    add(1, 10, 20, 15, 5, false);  // filled
    add(2, 10, 20, 25, 5, false);  // over-full
    add(3, 10, 20, 15, 0, true);   // filled, too few wishes
    add(4, 10, 20, 5, 5, false);   // nothing to colour
  }
  void TearDown() override {
    KibDat.Parameter = savedParameter;
    KibDat.ClearContainers();
    // Clears the program-end flag set by CountersByIDAndProgramEnd so later look-ups run again.
    ProgrammEndet = false;
  }
  static void add(int id, int min, int max, int zw, int w1, bool wunschModus) {
    tKursDaten k;
    k.ID = id;
    k.Min = min;
    k.Max = max;
    k.Summen.ZW = zw;
    k.Summen.W1 = w1;
    // Course 4 keeps white as its own colour; the others get distinct colours from their ID.
    k.Farbe = id == 4 ? kFarbeWeiss : 0x00AA00 + id;
    // Sets the flags the colour look-ups depend on before the course is stored.
    BestimmeKursStatus(k, wunschModus);
    KibDat.dicKursDaten.insert(id, k);
  }
  // kStart is the colour handed in, which the look-ups return when no rule applies.
  static constexpr int kGefuellt = 0x00FF00, kZuWenig = 0x0000FF, kUeber = 0xFF0000, kStart = 0x123456;
  tParameter savedParameter;
};

TEST_F(KursFarben, FillColourTable) {
  // Column kind 2 shows the over-full colour and kind 1 does not. Course 3, filled with too few
  // wishes, gets the too-few colour over the filled one. Unknown, empty or non-numeric IDs give
  // kStart, and blanks around an ID are ignored.
  struct Fall {
    const char* sid;
    int columnKind;
    int expected;
  } const faelle[] = {
      {"1", 2, kGefuellt}, {"1", 1, kGefuellt}, {"2", 2, kUeber}, {"2", 1, kStart}, {"3", 2, kZuWenig},
      {"4", 2, kStart},    {"99", 2, kStart},   {"", 2, kStart},  {"x", 2, kStart}, {" 1 ", 2, kGefuellt},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.sid);
    EXPECT_EQ(GetKursFuellFarbeBySID(f.sid, f.columnKind, kStart), f.expected);
  }
}

TEST_F(KursFarben, WhiteUserColourLeavesTheColourReachedSoFar) {
  KibDat.Parameter.clKursHatZuwenigWuensche = kFarbeWeiss;
  // With the too-few colour set to white, that step is skipped and the filled colour reached
  // before stays.
  EXPECT_EQ(GetKursFuellFarbeBySID("3", 2, kStart), kGefuellt);
  KibDat.Parameter.clKursIstGefuellt = kFarbeWeiss;
  // With both colours white nothing is applied, and the start colour comes back.
  EXPECT_EQ(GetKursFuellFarbeBySID("3", 2, kStart), kStart);
}

TEST_F(KursFarben, OwnColourOfACourse) {
  // Course 1 has 0x00AA00 + 1 as its own colour.
  EXPECT_EQ(GetKursFarbeBySID("1", kStart), 0x00AA01);
  EXPECT_EQ(GetKursFarbeBySID("4", kStart), kStart);  // white is no colour
  EXPECT_EQ(GetKursFarbeBySID("-1", kStart), kStart);
  EXPECT_EQ(GetKursFarbeBySID("", kStart), kStart);
  EXPECT_EQ(GetKursFarbeBySID("99", kStart), kStart);
}

TEST_F(KursFarben, CountersByIDAndProgramEnd) {
  tKursSummen s;
  // A found course copies its counters into s.
  EXPECT_TRUE(GetKursSummenByID(2, s));
  EXPECT_EQ(s.ZW, 25);
  EXPECT_TRUE(s.IstUeberfuellt);
  // An unknown ID returns false and resets s to default counters.
  EXPECT_FALSE(GetKursSummenByID(99, s));
  EXPECT_EQ(s.ZW, 0);
  EXPECT_TRUE(s.Status.isEmpty());
  EXPECT_FALSE(s.IstUeberfuellt);

  GetKursSummenByID(2, s);
  // Once the program is ending, look-ups return false and the start colour, and leave s as it was.
  ProgrammEndet = true;
  EXPECT_FALSE(GetKursSummenByID(1, s));
  EXPECT_EQ(s.ZW, 25);  // left as it was
  EXPECT_EQ(GetKursFuellFarbeBySID("1", 2, kStart), kStart);
}

// --- whole-data lists --------------------------------------------------------

class AlleListen : public ::testing::Test {
 protected:
  void SetUp() override { KibDat.ClearContainers(); }
  void TearDown() override { KibDat.ClearContainers(); }
};

// Joins one expected row with the separator the lists use; the cells are read as UTF-8 so umlauts
// compare correctly.
QString Z(std::initializer_list<const char*> cols) {
  QStringList l;
  for (const char* c : cols) l << QString::fromUtf8(c);
  return l.join(SpaltenTrenner);
}

TEST_F(AlleListen, PupilsSortedIgnoringCase) {
  // Every pupil gets the same fixed fields, so only class and names differ between rows.
  auto add = [](int id, const char* kl, const char* nn, const char* vn, const char* folge) {
    tSchueler s;
    s.ID = id;
    s.Klasse = kl;
    s.Nachname = QString::fromUtf8(nn);
    s.Vorname = vn;
    s.Geschlecht = "w";
    s.Geburtsdatum = "01.02.2014";
    s.ASDJahrgang = "06";
    s.LA_Folgeklasse = folge;
    s.LA_VersetzungKrz = "V";
    KibDat.dicSchueler.insert(id, s);
  };
  add(1, "6b", "Zahn", "Eva", "7b");
  add(2, "6a", "berg", "Ida", "7a");
  add(3, "6a", "Adam", "Jan", "7a");
  QString header;
  // The rows come back in another order than inserted: IDs 3, 2, 1 in the expected list.
  const QStringList l = GetAlleSchuelerListe(header);
  EXPECT_EQ(header, "Kl.;Nachname;Vorname;G.;Geb.-Dat.;ASD-Jg.;Folgekl.");
  EXPECT_EQ(l, (QStringList{Z({"6a", "Adam", "Jan", "w", "01.02.2014", "06", "7a"}),
                            Z({"6a", "berg", "Ida", "w", "01.02.2014", "06", "7a"}),
                            Z({"6b", "Zahn", "Eva", "w", "01.02.2014", "06", "7b"})}));
}

TEST_F(AlleListen, CoursesWithHiddenOnesAndZenrolCourses) {
  tKursDaten k;
  k.ID = 1;
  k.SichtBar = false;
  k.ASDJahrgang = "";
  k.Jahrgaenge = "05,06";
  k.KurzBez = "bio";
  k.ZeugnisBez = "Biologie";
  k.KursArt = "E";
  k.FachKrz = "BI";
  k.LehrerKrz = "MUE";
  KibDat.dicKursDaten.insert(1, k);
  // Course 2 is a copy of course 1, so it keeps Biologie, E, BI and MUE; only the changed fields
  // differ.
  k.ID = 2;
  k.SichtBar = true;
  k.ASDJahrgang = "05";
  k.Jahrgaenge.clear();
  k.KurzBez = "Mat";
  k.Zusatzkraft = "ABC";
  KibDat.dicKursDaten.insert(2, k);
  QString header;
  // The hidden course 1 is still listed, and an empty Zusatzkraft gives an empty last column.
  EXPECT_EQ(GetAlleKurseListe(header), (QStringList{Z({"", "05,06", "bio", "Biologie", "E", "BI", "MUE", ""}),
                                                    Z({"05", "", "Mat", "Biologie", "E", "BI", "MUE", "ABC"})}));
  EXPECT_EQ(header, "Jg.;JGe;Bez.;Zeugnisbez.;Art;Fach;LK;ZK");

  tZenrolKurs z;
  z.ID = 7;
  z.ASDJahrgang = "07";
  z.KurzBez = "D-E";
  z.Zeugnisbez = "Deutsch";
  z.KursartAllg = "E";
  z.FachKrz = "D";
  KibDat.dicZenrolKurse.insert(7, z);
  header.clear();
  // Zenrol courses fill the same columns but leave JGe, LK and ZK empty.
  EXPECT_EQ(GetAlleZenrolKurseListe(header), QStringList{Z({"07", "", "D-E", "Deutsch", "E", "D", "", ""})});
  EXPECT_EQ(header, "Jg.;JGe;Bez.;Zeugnisbez.;Art;Fach;LK;ZK");
}

TEST_F(AlleListen, CourseChoicesWithCourseNames) {
  tKursDaten k;
  k.ID = 4;
  k.KurzBez = "Bio";
  KibDat.dicKursDaten.insert(4, k);
  TKursWahl w;
  w.ID = 1;
  w.Schueler.Klasse = "5a";
  w.Schueler.Nachname = U("Öz");
  w.Schueler.Vorname = "Ali";
  w.Wuensche = tKursWuensche{4, 0, 9, 4};  // 9 is no course
  w.KursArt = "E";
  w.KursFach = "BI";
  w.Note = "2";
  w.Fixiert = true;
  w.Update = "11.12.2026 08:15:03";
  KibDat.lstKursWahlen << w;
  w.Schueler.Nachname = "Abel";
  w.Fixiert = false;
  w.Wuensche = tKursWuensche{};
  KibDat.lstKursWahlen << w;
  QString header;
  // Abel, added second, comes first. Wish numbers are shown as course short names, 0 and 9 give
  // empty cells, and a fixed choice is marked X.
  const QStringList l = GetAlleKursWahlenListe(header);
  EXPECT_EQ(header, U("Kl.;Name;Vorname;W1;W2;W3;ZW;Art;Fa.;No.;Fix.;geändert"));
  EXPECT_EQ(l, (QStringList{Z({"5a", "Abel", "Ali", "", "", "", "", "E", "BI", "2", "", "11.12.2026 08:15:03"}),
                            Z({"5a", "Öz", "Ali", "Bio", "", "", "Bio", "E", "BI", "2", "X", "11.12.2026 08:15:03"})}));
}

}  // namespace
