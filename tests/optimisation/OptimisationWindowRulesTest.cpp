// The optimisation window's rules without a widget: size limits, grades,
// assignment numbers and the choice filter.
#include <gtest/gtest.h>

#include <QMap>

#include "optimisation/OptimisationWindowRules.h"

// A minimum of 0 or one above the maximum (11 of 10) is refused; a maximum under the minimum is
// refused (1 under 2, or 0 under 1), and 0 passes when the minimum is 0.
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
  // OptZahl turns text that is no number into 0 before the check, as the cases "abc" and "x" show.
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
  // Digits 1 to 3 become E1 to E3, "n" becomes NT, lower case is raised and empty text is valid;
  // "4" and "2+" come back unchanged but marked invalid.
  for (const auto& n : noten) {
    bool gueltig = false;
    EXPECT_EQ(OptNote(n.text, gueltig), n.note) << n.text;
    EXPECT_EQ(gueltig, n.gueltig) << n.text;
  }
  // A number picks that wish: "2" gives the second wish "Ku", "3" gives the empty third wish, and
  // a course name passes unchanged.
  EXPECT_EQ(OptZuweisungsText("2", "Bio", "Ku", ""), "Ku");
  EXPECT_EQ(OptZuweisungsText("3", "Bio", "Ku", ""), "");
  EXPECT_EQ(OptZuweisungsText("Ku", "Bio", "Ku", ""), "Ku");
}

TEST(OptimisationWindowRules, FilterOnTheSumTakesAnyWishOrTheAssignment) {
  auto kopf = [](const QString& k) { return k == "ZW" ? QString("Zuw.") : k.right(1) + ". W."; };
  // A filter on the sum column is an "or" over the assignment and all three wishes, each named by
  // its heading from kopf.
  const OptimisationFilter summe = OptFilterFuer("Su", "Sum.", "Bio", kopf);
  EXPECT_EQ(OptFilterText(summe), "Filter: Zuw. = Bio oder 1. W. = Bio oder 2. W. = Bio oder 3. W. = Bio");
  // Bio stands only in W3, so the sum filter passes the row and the filter on the assignment alone
  // does not.
  QMap<QString, QString> zeile{{"ZW", ""}, {"W1", "Ku"}, {"W2", ""}, {"W3", "Bio"}, {"K", "5a"}};
  auto zelle = [&](const QString& k) { return zeile.value(k); };
  EXPECT_TRUE(OptFilterPasst(summe, zelle));
  EXPECT_FALSE(OptFilterPasst(OptFilterFuer("ZW", "Zuw.", "Bio", kopf), zelle));
  const OptimisationFilter klasse = OptFilterFuer("K", "Kl.", "5a", kopf);
  EXPECT_EQ(OptFilterText(klasse), "Filter: Kl. = 5a");
  EXPECT_TRUE(OptFilterPasst(klasse, zelle));
  // An empty filter has no text and lets every row through.
  EXPECT_EQ(OptFilterText(OptimisationFilter{}), "");
  EXPECT_TRUE(OptFilterPasst(OptimisationFilter{}, zelle));
}
