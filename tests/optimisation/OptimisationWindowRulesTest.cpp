// The optimisation window's rules without a widget: size limits, grades,
// assignment numbers, the choice filter and what a save writes.
#include <gtest/gtest.h>

#include "optimisation/OptimisationWindowRules.h"

TEST(OptimisationWindowRules, SizeLimits) {
  const struct {
    bool isMin;
    const char* text;
    int min, max;
    bool erlaubt;
  } faelle[] = {
      {true, "3", 2, 10, true},   {true, "0", 2, 10, false},   {true, "11", 2, 10, false},
      {true, "10", 2, 10, true},  {true, "abc", 2, 10, false},  // no number counts as 0
      {false, "2", 2, 10, true},  {false, "1", 2, 10, false},  {false, "0", 0, 10, true},
      {false, "0", 1, 10, false}, {false, "x", 0, 10, true},
  };
  for (const auto& f : faelle)
    EXPECT_EQ(OptGrenzeErlaubt(f.isMin, OptZahl(f.text), f.min, f.max), f.erlaubt)
        << (f.isMin ? "min " : "max ") << f.text << " " << f.min << "-" << f.max;
}

TEST(OptimisationWindowRules, GradesAndAssignmentNumbers) {
  const struct {
    const char* text;
    const char* note;
    bool gueltig;
  } noten[] = {{"1", "E1", true}, {"3", "E3", true}, {"n", "NT", true},  {"e2", "E2", true},
               {"", "", true},    {"4", "4", false}, {"2+", "2+", false}};
  for (const auto& n : noten) {
    bool gueltig = false;
    EXPECT_EQ(OptNote(n.text, gueltig), n.note) << n.text;
    EXPECT_EQ(gueltig, n.gueltig) << n.text;
  }
  EXPECT_EQ(OptZuweisungsText("2", "Bio", "Ku", ""), "Ku");
  EXPECT_EQ(OptZuweisungsText("3", "Bio", "Ku", ""), "");
  EXPECT_EQ(OptZuweisungsText("Ku", "Bio", "Ku", ""), "Ku");
}

TEST(OptimisationWindowRules, FilterOnTheSumTakesAnyWishOrTheAssignment) {
  auto kopf = [](const QString& k) { return k == "ZW" ? QString("Zuw.") : k.right(1) + ". W."; };
  const TOptFilter summe = OptFilterFuer("Su", "Sum.", "Bio", kopf);
  EXPECT_EQ(OptFilterText(summe), "Filter: Zuw. = Bio oder 1. W. = Bio oder 2. W. = Bio oder 3. W. = Bio");
  QMap<QString, QString> zeile{{"ZW", ""}, {"W1", "Ku"}, {"W2", ""}, {"W3", "Bio"}, {"K", "5a"}};
  auto zelle = [&](const QString& k) { return zeile.value(k); };
  EXPECT_TRUE(OptFilterPasst(summe, zelle));
  EXPECT_FALSE(OptFilterPasst(OptFilterFuer("ZW", "Zuw.", "Bio", kopf), zelle));
  const TOptFilter klasse = OptFilterFuer("K", "Kl.", "5a", kopf);
  EXPECT_EQ(OptFilterText(klasse), "Filter: Kl. = 5a");
  EXPECT_TRUE(OptFilterPasst(klasse, zelle));
  EXPECT_EQ(OptFilterText(TOptFilter{}), "");
  EXPECT_TRUE(OptFilterPasst(TOptFilter{}, zelle));
}

TEST(OptimisationWindowRules, SaveTakesPupilWishesGradeAndFlagInListOrder) {
  TKursWahl a;
  a.ID = 40;
  a.Schueler.ID = 7;
  a.Wuensche.W1 = 3;
  a.Wuensche.ZW = 3;
  a.Umwahlen = 2;
  a.ZuwAlt = 5;
  a.Note = "E1";
  a.Fixiert = true;
  a.KursArt = "WP";
  TKursWahl b;
  b.ID = 10;
  b.Schueler.ID = 8;
  const QMap<int, TKursWahl> d = OptSpeicherDaten({a, b});
  ASSERT_EQ(d.keys(), (QList<int>{0, 1}));
  EXPECT_EQ(d[0].Schueler.ID, 7);
  EXPECT_EQ(d[0].Wuensche.ZW, 3);
  EXPECT_EQ(d[0].Note, "E1");
  EXPECT_TRUE(d[0].Fixiert);
  EXPECT_EQ(d[0].ID, 0);                // the database gives new IDs
  EXPECT_TRUE(d[0].KursArt.isEmpty());  // derived again from the courses
  EXPECT_EQ(d[1].Schueler.ID, 8);
}
