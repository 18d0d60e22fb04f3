/*
 * Tests the comparers that order KibDat's lists, and SortList, which sorts with them. It covers
 * ordinal UTF-16 text comparison, class codes by year group and then the rest, and one comparer
 * per record type whose sort key is a QChar, either given by address or read from KibDat. The
 * builders KW, Kurs, Fach and UV fill only the fields that take part. CheckCases checks each sign
 * and its reversal when the sides swap, and ExpectOrderIndependent checks that shuffled input
 * sorts to the same IDs. KibDatSortTest saves and restores KibDat's keys and empties its lists,
 * because both are global.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/state/Comparers.h"
#include "core/state/KibDat.h"

namespace {

// Comparers may return any magnitude (tUVSearchComparer returns the difference itself), so results
// are reduced to -1, 0 or 1 before they are compared.
int Sign(int v) { return (v > 0) - (v < 0); }

// Only ID, class, names and the assignment ZW are set; every other field keeps its default.
TKursWahl KW(int id, const QString& klasse, const QString& nach, const QString& vor, int zw = 0) {
  TKursWahl k;
  k.ID = id;
  k.Schueler.Klasse = klasse;
  k.Schueler.Nachname = nach;
  k.Schueler.Vorname = vor;
  k.Wuensche.ZW = zw;
  return k;
}

tKursDaten Kurs(int id, int differenz, const QString& kurzBez, int sortierung) {
  tKursDaten k;
  k.ID = id;
  k.Summen.Differenz = differenz;
  k.KurzBez = kurzBez;
  k.Sortierung = sortierung;
  return k;
}

tFach Fach(int id, const QString& krz, const QString& statistik, int s1, int s2) {
  tFach f;
  f.ID = id;
  f.FachKrz = krz;
  f.StatistikKrz = statistik;
  f.Sortierung = s1;
  f.SortierungS2 = s2;
  return f;
}

// The defaults give a row with no course (-1) and empty course kind, teacher and additional
// teacher.
tUnterricht UV(qint64 id, char16_t art, int fach, const QString& klasse, int kurs = -1, const QString& kursart = {},
               const QString& lehrer = {}, const QString& zk = {}) {
  tUnterricht u;
  u.ID = id;
  u.Art = QChar(art);
  u.Fach_ID = fach;
  u.Klasse = klasse;
  u.Kurs_ID = kurs;
  u.Kursart = kursart;
  u.Fachlehrer = lehrer;
  u.Zusatzkraft = zk;
  return u;
}

template <class T>
struct Case {
  const char* what;
  char16_t key;
  T left;
  T right;
  int expected;  // sign
};

// Checks the sign of every case and that swapping the sides turns it round
// (a sort needs that to be consistent).
template <class Cmp, class T>
void CheckCases(const std::vector<Case<T>>& cases) {
  for (const auto& c : cases) {
    const QChar key(c.key);
    // The comparer is built from the key's address, and key lives for the whole loop body that
    // uses it.
    const Cmp cmp(&key);
    EXPECT_EQ(Sign(cmp.Compare(c.left, c.right)), c.expected) << c.what;
    // A sort needs Compare(b, a) to be the negation of Compare(a, b); a mismatch would make the
    // resulting order depend on the input.
    EXPECT_EQ(Sign(cmp.Compare(c.right, c.left)), -c.expected) << c.what << " (swapped)";
  }
}

// Sorting must not depend on the order the entries arrive in.
template <class T, class Cmp, class IdOf>
void ExpectOrderIndependent(QList<T> list, const Cmp& cmp, IdOf idOf) {
  // The list arrives by value; this first sort gives the reference order of IDs.
  SortList(list, cmp);
  std::vector<qint64> expected;
  for (const auto& e : list) expected.push_back(idOf(e));
  // The fixed seed makes the 20 shuffles repeat identically on every run, so a failing round can
  // be reproduced.
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    QList<T> shuffled = list;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    SortList(shuffled, cmp);
    std::vector<qint64> got;
    for (const auto& e : shuffled) got.push_back(idOf(e));
    ASSERT_EQ(got, expected) << "round " << round;
  }
}

}  // namespace

TEST(CompareTextOrdinal, UsesUtf16CodeUnitsCaseSensitively) {
  EXPECT_EQ(CompareTextOrdinal(u"Zahn", u"de"), -1);     // capitals before small letters
  EXPECT_EQ(CompareTextOrdinal(u"Zahn", u"Ärger"), -1);  // umlauts after ASCII
  EXPECT_EQ(CompareTextOrdinal(u"10a", u"5a"), -1);      // text, not numbers
  EXPECT_EQ(CompareTextOrdinal(u"5a", u"5ab"), -1);      // prefix first
  EXPECT_EQ(CompareTextOrdinal(u"", u""), 0);
  // A character outside the basic plane is a surrogate pair (0xD83D ...),
  // which sorts before U+FFFF by code unit, though after it by code point.
  EXPECT_EQ(CompareTextOrdinal(u"\U0001F600", u"\uFFFF"), -1);
  EXPECT_EQ(CompareTextOrdinal(u"abc", u"abd"), -1);
  EXPECT_EQ(CompareTextOrdinal(u"abd", u"abc"), 1);
}

TEST(CompareClassCodes, YearGroupAsANumberThenTheRest) {
  // "05a" sorts before "5a" although both read as year 5, so equal years still fall back to
  // something that separates them. Codes without a leading number ("Q1", "EF") come after numbered
  // ones, and the empty code after "5a".
  const struct {
    const char16_t* left;
    const char16_t* right;
    int expected;
  } cases[] = {
      {u"6a", u"10a", -1}, {u"10a", u"6a", 1},  {u"5b", u"5a", 1},   {u"5a", u"5ab", -1},  {u"9c", u"10a", -1},
      {u"05a", u"5a", -1}, {u"05a", u"5b", -1}, {u"100", u"99z", 1}, {u"10", u"10a", -1},  {u"Q1", u"5a", 1},
      {u"EF", u"Q1", -1},  {u"5a", u"5a", 0},   {u"", u"5a", 1},     {u"12A", u"12a", -1},  // the rest ordinally:
                                                                                            // capitals first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareClassCodes(c.left, c.right), c.expected)
        << QString::fromUtf16(c.left).toStdString() << " : " << QString::fromUtf16(c.right).toStdString();
    EXPECT_EQ(CompareClassCodes(c.right, c.left), -c.expected);
  }
}

TEST(TKursWahlComparer, EveryKey) {
  // Key K compares the class as text first and then the names joined, so "5a"/"z" comes before
  // "5ab"/"A". Any other key compares the joined text "5az" against "5abA", and 'z' > 'b' reverses
  // that. Key Z puts ZW 0 and -1 first as one group, then orders by ZW as a number, then by class,
  // names and ID.
  CheckCases<TKursWahlComparer, TKursWahl>({
      {"K: class as text", u'K', KW(1, "10a", "Meier", "Anna"), KW(2, "5a", "Adam", "Bert"), -1},
      {"K: class decides before names", u'K', KW(1, "5a", "z", ""), KW(2, "5ab", "A", ""), -1},
      {"K: names joined without separator", u'K', KW(1, "5a", "Ab", "c"), KW(2, "5a", "A", "bd"), -1},
      {"K: capital Z before small d", u'K', KW(1, "5a", "Zahn", "Eva"), KW(2, "5a", "de Vries", "Eva"), -1},
      {"K: tie broken by ID", u'K', KW(7, "5a", "Meier", "Anna"), KW(3, "5a", "Meier", "Anna"), 1},
      {"K: assignment plays no part", u'K', KW(1, "5a", "A", "", 9), KW(2, "5b", "A", "", 1), -1},
      {"Z: no assignment (0) first", u'Z', KW(1, "9z", "Z", "", 0), KW(2, "5a", "A", "", 5), -1},
      {"Z: no assignment (-1) first", u'Z', KW(1, "9z", "Z", "", -1), KW(2, "5a", "A", "", 5), -1},
      {"Z: -1 and 0 both mean none", u'Z', KW(1, "5b", "A", "", -1), KW(2, "5a", "A", "", 0), 1},
      {"Z: assignment numerically", u'Z', KW(1, "5a", "A", "", 3), KW(2, "5a", "A", "", 12), -1},
      {"Z: then class", u'Z', KW(1, "5b", "A", "", 4), KW(2, "5a", "Z", "", 4), 1},
      {"Z: then names", u'Z', KW(1, "5a", "Zahn", "", 4), KW(2, "5a", "de", "", 4), -1},
      {"Z: tie broken by ID", u'Z', KW(2, "5a", "A", "B", 4), KW(1, "5a", "A", "B", 4), 1},
      {"other: class and names as one text", u'?', KW(1, "5a", "z", ""), KW(2, "5ab", "A", ""), 1},
      {"other: assignment plays no part", u'?', KW(1, "5a", "A", "", 9), KW(2, "5b", "A", "", 1), -1},
      {"other: small k is not K", u'k', KW(1, "5a", "z", ""), KW(2, "5ab", "A", ""), 1},
      {"other: tie broken by ID", u'?', KW(1, "5a", "A", "B"), KW(2, "5a", "A", "B"), -1},
  });
}

TEST(TZenrolKursWahlComparer, CourseThenClassAndNamesThenID) {
  auto ZKW = [](int id, int kurs, const QString& klasse, const QString& nach) {
    TZenrolKursWahl z;
    z.ID = id;
    z.Kurs_ID = kurs;
    z.Schueler.Klasse = klasse;
    z.Schueler.Nachname = nach;
    return z;
  };
  // Default-constructed, with no key; the order is course number, then the joined class and names,
  // then ID.
  const TZenrolKursWahlComparer cmp;
  struct {
    const char* what;
    TZenrolKursWahl l, r;
    int expected;
  } cases[] = {
      {"course numerically", ZKW(1, 9, "5a", "A"), ZKW(2, 10, "5a", "A"), -1},
      {"course before pupil", ZKW(1, 2, "9z", "Z"), ZKW(2, 10, "5a", "A"), -1},
      {"class and names as one text", ZKW(1, 3, "5a", "z"), ZKW(2, 3, "5ab", "A"), 1},
      {"tie broken by ID", ZKW(4, 3, "5a", "A"), ZKW(2, 3, "5a", "A"), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(cmp.Compare(c.l, c.r)), c.expected) << c.what;
    EXPECT_EQ(Sign(cmp.Compare(c.r, c.l)), -c.expected) << c.what;
  }
}

TEST(TKursDatenComparer, EveryKey) {
  // Under A and Z alike, equal differences fall back to ascending ID (4 before 5). Any key outside
  // A, Z, K and S, including the small 'a', sorts by ID alone.
  CheckCases<TKursDatenComparer, tKursDaten>({
      {"A: difference ascending", u'A', Kurs(9, -3, "Z", 9), Kurs(1, 2, "A", 1), -1},
      {"Z: difference descending", u'Z', Kurs(9, -3, "Z", 9), Kurs(1, 2, "A", 1), 1},
      {"K: short name as text", u'K', Kurs(9, 5, "D-GK1", 9), Kurs(1, 0, "D-LK1", 1), -1},
      {"K: capital before small", u'K', Kurs(1, 0, "Z1", 0), Kurs(2, 0, "d1", 0), -1},
      {"S: sort order numerically", u'S', Kurs(1, 0, "A", 10), Kurs(2, 0, "B", 2), 1},
      {"A: tie broken by ID", u'A', Kurs(5, 1, "A", 1), Kurs(4, 1, "B", 0), 1},
      {"Z: tie broken by ID", u'Z', Kurs(4, 1, "B", 1), Kurs(5, 1, "A", 0), -1},
      {"key outside the table: ID order", u'?', Kurs(9, -3, "A", 1), Kurs(4, 2, "B", 2), 1},
      {"small a is outside the table", u'a', Kurs(9, -3, "A", 1), Kurs(4, 2, "B", 2), 1},
  });
}

TEST(TFachComparer, EveryKey) {
  // S and 1 both use Sortierung and 2 uses SortierungS2; rows 3 to 5 share their records, so only
  // the key changes the sign.
  CheckCases<TFachComparer, tFach>({
      {"F: subject code", u'F', Fach(9, "D", "Z", 9, 9), Fach(1, "E", "A", 1, 1), -1},
      {"A: statistics code", u'A', Fach(9, "D", "Z", 9, 9), Fach(1, "E", "A", 1, 1), 1},
      {"S: lower-level order", u'S', Fach(1, "A", "A", 10, 1), Fach(2, "B", "B", 2, 9), 1},
      {"1: lower-level order", u'1', Fach(1, "A", "A", 10, 1), Fach(2, "B", "B", 2, 9), 1},
      {"2: upper-level order", u'2', Fach(1, "A", "A", 10, 1), Fach(2, "B", "B", 2, 9), -1},
      {"F: tie broken by ID", u'F', Fach(3, "D", "A", 1, 1), Fach(2, "D", "B", 0, 0), 1},
      {"key outside the table: ID order", u'X', Fach(3, "A", "A", 1, 1), Fach(2, "B", "B", 2, 2), 1},
  });
}

TEST(tUVComparer, OnlyKeyKSortsBySubjectAndClass) {
  // Art plays no part in key K: 'K' against 'D' with the same subject and class is decided by ID,
  // 9 after -1.
  CheckCases<tUVComparer, tUnterricht>({
      {"K: subject first", u'K', UV(9, u'K', 1, "9a"), UV(1, u'K', 2, "5a"), -1},
      {"K: then class as text", u'K', UV(9, u'K', 1, "10a"), UV(1, u'K', 1, "5a"), -1},
      {"K: tie broken by ID", u'K', UV(9, u'K', 1, "5a"), UV(-1, u'D', 1, "5a"), 1},
      {"other key: ID order", u'F', UV(9, u'K', 1, "5a"), UV(1, u'K', 2, "9a"), 1},
  });
}

TEST(tUVSearchComparer, CourseLessonsAnswerTheCourseDifference) {
  const tUVSearchComparer cmp;
  // The difference itself, not its sign.
  EXPECT_EQ(cmp.Compare(UV(1, u'D', 1, "5a", 7), UV(2, u'D', 9, "9z", 3)), 4);
  EXPECT_EQ(cmp.Compare(UV(1, u'K', 1, "5a", -1), UV(2, u'D', 1, "5a", 3)), -4);
  EXPECT_EQ(cmp.Compare(UV(1, u'D', 1, "5a", 3), UV(2, u'D', 2, "9a", 3)), 0);
  // Extreme course IDs must not wrap round to the other sign.
  EXPECT_EQ(cmp.Compare(UV(1, u'D', 1, "", INT_MIN), UV(2, u'D', 1, "", 1)), INT_MIN);
  EXPECT_EQ(cmp.Compare(UV(1, u'D', 1, "", INT_MAX), UV(2, u'D', 1, "", -1)), INT_MAX);
}

TEST(tUVSearchComparer, ClassLessonsMatchOnAllFiveFieldsButNotTheID) {
  const tUVSearchComparer cmp;
  const tUnterricht stored = UV(17, u'K', 4, "5a", -1, "PUK", "MEI", "SCH");
  // The probe copies every compared field; only ID and Wochenstunden differ from stored.
  tUnterricht probe = stored;
  probe.ID = -1;            // a search row has no ID yet
  probe.Wochenstunden = 3;  // nor do the hours take part
  EXPECT_EQ(cmp.Compare(probe, stored), 0);

  struct {
    const char* what;
    tUnterricht other;
    int expected;
  } cases[] = {
      {"subject", UV(17, u'K', 5, "5a", -1, "PUK", "MEI", "SCH"), -1},
      {"class", UV(17, u'K', 4, "5b", -1, "PUK", "MEI", "SCH"), -1},
      {"course kind", UV(17, u'K', 4, "5a", -1, "PUKX", "MEI", "SCH"), -1},
      {"teacher", UV(17, u'K', 4, "5a", -1, "PUK", "ABC", "SCH"), 1},
      {"additional teacher", UV(17, u'K', 4, "5a", -1, "PUK", "MEI", "sch"), -1},
      {"subject before class", UV(17, u'K', 3, "9z", -1, "PUK", "MEI", "SCH"), 1},
  };
  // Each field is compared in the listed order: subject by number, then the texts ordinally, so
  // "MEI" comes after "ABC" and "SCH" before "sch".
  for (const auto& c : cases) EXPECT_EQ(Sign(cmp.Compare(stored, c.other)), c.expected) << c.what;
}

TEST(tLLLComparer, TeacherThenQualificationThenRemainingTexts) {
  auto L = [](int lehrer, const QString& lehrbef, const QString& lehramt, const QString& anerkennung) {
    tLehrerLehramtLehrbef e;
    e.Lehrer_ID = lehrer;
    e.LehrbefKrz = lehrbef;
    e.LehramtKrz = lehramt;
    e.LehrbefAnerkennungKrz = anerkennung;
    return e;
  };
  const tLLLComparer cmp;
  struct {
    const char* what;
    tLehrerLehramtLehrbef l, r;
    int expected;
  } cases[] = {
      {"teacher numerically", L(9, "Z", "Z", "Z"), L(10, "A", "A", "A"), -1},
      {"then qualification", L(9, "D", "A", "A"), L(9, "E", "Z", "Z"), -1},
      {"then teaching post", L(9, "D", "B", "A"), L(9, "D", "A", "Z"), 1},
      {"then recognition", L(9, "D", "A", "A"), L(9, "D", "A", "B"), -1},
      {"all equal", L(9, "D", "A", "A"), L(9, "D", "A", "A"), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(cmp.Compare(c.l, c.r)), c.expected) << c.what;
    EXPECT_EQ(Sign(cmp.Compare(c.r, c.l)), -c.expected) << c.what;
  }
}

// The lists of KibDat sort with their own comparer and follow its key.
class KibDatSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kw_ = KibDat.KursWahlenCompareID;
    kd_ = KibDat.KursDatenCompareID;
    fa_ = KibDat.FachCompareID;
  }
  void TearDown() override {
    KibDat.KursWahlenCompareID = kw_;
    KibDat.KursDatenCompareID = kd_;
    KibDat.FachCompareID = fa_;
    KibDat.ClearContainers();
  }
  QChar kw_, kd_, fa_;
};

TEST_F(KibDatSortTest, ChoicesByClassSortClassesAsText) {
  KibDat.lstKursWahlen = {KW(1, "5b", "A", ""), KW(2, "10a", "A", ""), KW(3, "5a", "A", "")};
  KibDat.KursWahlenCompareID = u'K';
  SortList(KibDat.lstKursWahlen, KibDat.cmpKursWahl);
  QStringList klassen;
  for (const auto& k : KibDat.lstKursWahlen) klassen << k.Schueler.Klasse;
  // Key K compares classes as plain text, so "10a" comes before "5a", unlike CompareClassCodes.
  EXPECT_EQ(klassen, QStringList({"10a", "5a", "5b"}));
}

TEST_F(KibDatSortTest, ChoicesByAssignmentPutUnassignedFirst) {
  // The unassigned entries are IDs 2, 4, 5 and 6. By class and names they order as 5a Zahn (5), 5a
  // de (6), 5b (4) and 9c (2), and after them come ZW 3 (ID 3) and ZW 7 (ID 1).
  KibDat.lstKursWahlen = {KW(1, "5a", "A", "", 7),  KW(2, "9c", "Z", "", 0),    KW(3, "5a", "B", "", 3),
                          KW(4, "5b", "A", "", -1), KW(5, "5a", "Zahn", "", 0), KW(6, "5a", "de", "", 0)};
  KibDat.KursWahlenCompareID = u'Z';
  SortList(KibDat.lstKursWahlen, KibDat.cmpKursWahl);
  QList<int> ids;
  for (const auto& k : KibDat.lstKursWahlen) ids << k.ID;
  // Unassigned (0 and -1 alike) by class and names, then by assignment.
  EXPECT_EQ(ids, QList<int>({5, 6, 4, 2, 3, 1}));
}

TEST_F(KibDatSortTest, ResortingFollowsTheKeySetAfterwards) {
  // With differences 0, -5 and 4, ascending order gives IDs 2, 1, 3 and descending order gives 3,
  // 1, 2.
  KibDat.lstKursDaten = {Kurs(1, 0, "A", 3), Kurs(2, -5, "B", 2), Kurs(3, 4, "C", 1)};
  KibDat.KursDatenCompareID = u'A';
  SortList(KibDat.lstKursDaten, KibDat.cmpKursDaten);
  QList<int> ids;
  for (const auto& k : KibDat.lstKursDaten) ids << k.ID;
  EXPECT_EQ(ids, QList<int>({2, 1, 3}));

  KibDat.KursDatenCompareID = u'Z';
  SortList(KibDat.lstKursDaten, KibDat.cmpKursDaten);
  ids.clear();
  for (const auto& k : KibDat.lstKursDaten) ids << k.ID;
  EXPECT_EQ(ids, QList<int>({3, 1, 2}));

  // A comparer made elsewhere follows KibDat's key too.
  const TKursDatenComparer own;
  KibDat.KursDatenCompareID = u'S';
  EXPECT_LT(own.Compare(Kurs(1, 0, "A", 1), Kurs(2, 0, "A", 2)), 0);
  KibDat.KursDatenCompareID = u'Z';
  EXPECT_GT(own.Compare(Kurs(1, 0, "A", 1), Kurs(2, 5, "A", 2)), 0);
}

TEST_F(KibDatSortTest, EqualSortValuesGiveTheSameOrderWhateverTheInput) {
  QList<tKursDaten> kurse;
  QList<TKursWahl> wahlen;
  QList<tFach> faecher;
  for (int i = 1; i <= 30; ++i) {
    // i * 7 % 31, i * 11 % 37 and i * 5 % 33 are distinct for i from 1 to 30, because each
    // multiplier is coprime with its modulus. The keys tie often, but the ID tie-break still
    // leaves one order.
    kurse << Kurs(i * 7 % 31, i % 3, i % 2 ? "X" : "Y", i % 4);
    wahlen << KW(i * 11 % 37, i % 2 ? "5a" : "5b", "Gleich", "Name", i % 3 - 1);
    faecher << Fach(i * 5 % 33, "F", "S", i % 2, 0);
  }
  auto kursId = [](const tKursDaten& k) { return qint64(k.ID); };
  auto wahlId = [](const TKursWahl& k) { return qint64(k.ID); };
  auto fachId = [](const tFach& f) { return qint64(f.ID); };
  // '?' is included so the ID-only fallback is shuffled too.
  for (char16_t key : {u'A', u'Z', u'K', u'S', u'?'}) {
    KibDat.KursDatenCompareID = key;
    ExpectOrderIndependent(kurse, KibDat.cmpKursDaten, kursId);
  }
  for (char16_t key : {u'K', u'Z', u'?'}) {
    KibDat.KursWahlenCompareID = key;
    ExpectOrderIndependent(wahlen, KibDat.cmpKursWahl, wahlId);
  }
  for (char16_t key : {u'F', u'A', u'S', u'2', u'?'}) {
    KibDat.FachCompareID = key;
    ExpectOrderIndependent(faecher, KibDat.cmpFach, fachId);
  }

  // A key outside the table leaves the ID order.
  KibDat.KursDatenCompareID = u'?';
  SortList(kurse, KibDat.cmpKursDaten);
  EXPECT_TRUE(
      std::is_sorted(kurse.begin(), kurse.end(), [](const tKursDaten& a, const tKursDaten& b) { return a.ID < b.ID; }));
}

namespace {

// Entries that tie on their key, so only a stable sort gives one answer.
struct Tied {
  // key is what is compared; tag lets the result show where tied entries came from.
  int key;
  int tag;  // the position it arrived in
};
struct TiedComparer {
  // Gives the sign from two comparisons rather than from subtraction.
  int Compare(const Tied& l, const Tied& r) const { return (l.key > r.key) - (l.key < r.key); }
};

}  // namespace

// The sort merges the runs it finds; whatever the runs, the result must be
// the plain stable sort's, ties in their arrival order.
TEST(SortList, GivesThePlainStableSortForEveryShapeOfInput) {
  std::mt19937 rng(4711);
  // Builds n keys with three equal entries per value and then reshapes them: reversed, a swap 7
  // apart every 50 entries, 40-long sorted blocks in shuffled order, fully shuffled, or all equal.
  const auto keys = [&rng](const char* shape, int n) {
    std::vector<int> k(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) k[i] = i / 3;  // in order, three of each key
    const std::string s(shape);
    if (s == "reversed") std::reverse(k.begin(), k.end());
    if (s == "nearly") {
      for (int i = 0; i + 7 < n; i += 50) std::swap(k[i], k[i + 7]);
    }
    if (s == "blocks") {  // sorted blocks in shuffled order
      std::vector<std::vector<int>> b;
      for (int i = 0; i < n; i += 40) b.emplace_back(k.begin() + i, k.begin() + std::min(n, i + 40));
      std::shuffle(b.begin(), b.end(), rng);
      k.clear();
      for (const auto& x : b) k.insert(k.end(), x.begin(), x.end());
    }
    if (s == "random") std::shuffle(k.begin(), k.end(), rng);
    if (s == "equal") std::fill(k.begin(), k.end(), 1);
    return k;
  };
  for (const char* shape : {"sorted", "reversed", "nearly", "blocks", "random", "equal"}) {
    // 0 to 3 cover the empty and tiny lists; 17 and 1000 give the sort runs to merge.
    for (const int n : {0, 1, 2, 3, 17, 1000}) {
      QList<Tied> list;
      const std::vector<int> k = keys(shape, n);
      for (int i = 0; i < n; ++i) list.append(Tied{k[i], i});
      QList<Tied> expected = list;
      // std::stable_sort is the reference, and comparing tags shows whether tied keys kept their
      // arrival order.
      std::stable_sort(expected.begin(), expected.end(), [](const Tied& a, const Tied& b) { return a.key < b.key; });
      SortList(list, TiedComparer());
      std::vector<int> got, want;
      for (const Tied& t : list) got.push_back(t.tag);
      for (const Tied& t : expected) want.push_back(t.tag);
      EXPECT_EQ(got, want) << shape << " n=" << n;
    }
  }
}

// Class and names compare as one joined text, code unit by code unit,
// wherever the parts happen to split it.
TEST(CompareTextOrdinal, ClassAndNamesCompareAsTheJoinedText) {
  struct Row {
    const char16_t* kl;
    const char16_t* nach;
    const char16_t* vor;
  };
  // Several rows join to the same text split in different places, for example "5a" + "Meier" +
  // "Anna", "5" + "aMeier" + "Anna" and "5aM" + "eier" + "Anna".
  const Row rows[] = {{u"5a", u"Meier", u"Anna"},       {u"5", u"aMeier", u"Anna"},
                      {u"5aM", u"eier", u"Anna"},       {u"5a", u"Meier", u"Ann"},
                      {u"5a", u"MeierA", u"nna"},       {u"5a", u"Meier", u"Anna "},
                      {u"5a", u"Meier", u""},           {u"", u"", u""},
                      {u"5a", u"Mëier", u"Anna"},       {u"5a", u"meier", u"Anna"},
                      {u"5a", u"Meier", u"\U0001F600"}, {u"5a", u"Meier", u"\uFFFD"},
                      {u"10a", u"Zahn", u"de"},         {u"5a", u"Zahn", u"de"}};
  // '?' is none of the named keys, so the joined-text comparison applies.
  const QChar key(u'?');
  const TKursWahlComparer cmp(&key);
  for (const Row& l : rows)
    for (const Row& r : rows) {
      const std::u16string lj = std::u16string(l.kl) + l.nach + l.vor;
      const std::u16string rj = std::u16string(r.kl) + r.nach + r.vor;
      // std::u16string's < compares char16_t code units, which gives the ordinal order the
      // comparer must match.
      const int want = lj < rj ? -1 : (rj < lj ? 1 : 0);
      // Equal joined texts leave the decision to the IDs (1 before 2).
      const int expected = want != 0 ? want : -1;
      const TKursWahl a =
          KW(1, QString::fromStdU16String(l.kl), QString::fromStdU16String(l.nach), QString::fromStdU16String(l.vor));
      const TKursWahl b =
          KW(2, QString::fromStdU16String(r.kl), QString::fromStdU16String(r.nach), QString::fromStdU16String(r.vor));
      EXPECT_EQ(Sign(cmp.Compare(a, b)), expected)
          << QString::fromStdU16String(lj).toStdString() << " vs " << QString::fromStdU16String(rj).toStdString();
    }
}
