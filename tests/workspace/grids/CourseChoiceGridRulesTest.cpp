// The filter, sort and check rules of the course-choice grid and the
// overview without a window.
#include <gtest/gtest.h>

#include "core/base/CodeCompletion.h"
#include "core/base/TextUtils.h"
#include "workspace/grids/CourseChoiceGridRules.h"

namespace {

// Holds the rendered WHERE text together with the values bound to its placeholders.
struct Sql {
  QString where;
  QVariantList params;
};
Sql Render(const TKWBedingung& b) {
  Sql s;
  s.where = KWBedingungSql(b, s.params);
  return s;
}

}  // namespace

// Each filter rule of the grid: the statement names only known fields and
// carries the value as a parameter, whatever the value holds.
TEST(KursWahlenRegeln, FilterByCell) {
  struct Fall {
    const char* header;
    const char* anzeige;
    QVariant wert;
    const char* where;
    QVariant param;
    const char* label;
  };
  // Every value, quotes included, is bound as ?1. An empty wish becomes IS NULL with no parameter.
  // The change time compares with >=, its ISO value is bound in the "2026-02-01 09:30:00" form,
  // and the label shows the German date.
  const Fall faelle[] = {
      {"Kl.", "5a", "5a", " WHERE \"Klasse\" = ?1", "5a", "Filter: Klasse =  5a"},
      {"Kl.", "O'Neil", "O'Neil", " WHERE \"Klasse\" = ?1", "O'Neil", "Filter: Klasse =  O'Neil"},
      {"Nachname", "x' OR 1=1 --", "x' OR 1=1 --", " WHERE \"Nachname\" = ?1", "x' OR 1=1 --",
       "Filter: Nachname = x' OR 1=1 --"},
      {"Fix.", "+", "+", " WHERE \"Fixiert\" = ?1", "+", "Filter: fixiert = +"},
      {"1. W.", "", QVariant(), " WHERE \"W1\" IS NULL", QVariant(), "Filter: 1. Wunsch = ohne"},
      {"Zuw.", "FR", 6, " WHERE \"ZW\" = ?1", 6, "Filter: Zuweisung = FR"},
      {"letzte Änderung", "2026-02-01 09:30:00", "2026-02-01T09:30:00", " WHERE \"Update\" >= ?1",
       "2026-02-01 09:30:00", "Filter: letzte Änderung >=  01.02.2026 09:30:00"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.label);
    const TKWBedingung b = KWFilterNachZelle(U(f.header), U(f.anzeige), f.wert);
    const Sql s = Render(b);
    EXPECT_EQ(s.where, U(f.where));
    if (f.param.isValid()) {
      ASSERT_EQ(s.params.size(), 1);
      EXPECT_EQ(s.params[0].toString(), f.param.toString());
    } else {
      EXPECT_TRUE(s.params.isEmpty());
    }
    EXPECT_EQ(b.label, U(f.label));
  }
  // The ID column has no rule, and an empty change time gives no condition.
  EXPECT_TRUE(KWFilterNachZelle("ID", "7", 7).leer());
  EXPECT_TRUE(KWFilterNachZelle(U("letzte Änderung"), "", QVariant()).leer());
}

TEST(KursWahlenRegeln, SortOrder) {
  // Sorting by any column other than Nachname adds Nachname as a second key. DESC applies only to
  // the first key, and an unknown header gives no ORDER BY.
  EXPECT_EQ(KWSortierung("Kl.", false), " ORDER BY \"Klasse\", \"Nachname\"");
  EXPECT_EQ(KWSortierung("Kl.", true), " ORDER BY \"Klasse\" DESC, \"Nachname\"");
  EXPECT_EQ(KWSortierung("Nachname", true), " ORDER BY \"Nachname\" DESC");
  EXPECT_EQ(KWSortierung(U("letzte Änderung"), false), " ORDER BY \"Update\", \"Nachname\"");
  EXPECT_EQ(KWSortierung("Klasse; DROP TABLE Kurse", false), "");
}

// The overview's filter: which columns, and when a count of zero sets none.
TEST(KursWahlenRegeln, OverviewFilter) {
  // The sums hold zero assignments and three first wishes. This is what separates "Gesetzt" from
  // "KeinFilter" below.
  tKursSummen s;
  s.ZW = 0;
  s.W1 = 3;
  s.Sum = 3;
  struct Fall {
    const char* header;
    const char* zelle;
    TKUFilter ergebnis;
    const char* where;
    const char* label;
  };
  // The course's short name matches the course ID in any of the four wish and assignment fields,
  // with four parameters. The teacher and number columns are refused.
  const Fall faelle[] = {
      {"Kursart", "GK", TKUFilter::Gesetzt, " WHERE \"KursArt\" = ?1", "Filter: Kursart = GK"},
      {"Jg.", "05", TKUFilter::Gesetzt, " WHERE \"ASDJahrgang\" = ?1", "Filter: ASD-Jahrgang = 05"},
      {"1. W.", "3", TKUFilter::Gesetzt, " WHERE \"W1\" = ?1", "Filter: 1. Wunsch = FR-Info"},
      {"Kurs-Bez.", "FR", TKUFilter::Gesetzt, " WHERE \"ZW\" = ?1 OR \"W1\" = ?2 OR \"W2\" = ?3 OR \"W3\" = ?4",
       "Filter: Zuweisung/Wunsch: FR-Info"},
      {"Zuw.", "0", TKUFilter::KeinFilter, "", ""},
      {"Kurs-Leit.", "MEI", TKUFilter::SpalteNichtErlaubt, "", ""},
      {"#", "6", TKUFilter::SpalteNichtErlaubt, "", ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.header);
    TKWBedingung b;
    EXPECT_EQ(KUFilterNachZelle(U(f.header), U(f.zelle), 6, s, "FR-Info", b), f.ergebnis);
    EXPECT_EQ(Render(b).where, U(f.where));
    EXPECT_EQ(b.label, U(f.label));
  }
  // The refusal message for a column that cannot filter has four lines.
  EXPECT_EQ(KUFilterFehlerText().split('\n').size(), 4);
}

TEST(KursWahlenRegeln, GradeOfTheCourseKind) {
  struct Fall {
    const char* note;
    const char* art;
    const char* ergebnis;
  };
  // For AGGT and EGS1, the grades 1 to 3 become E1 to E3 and "n" becomes NT, while 4 stays as it
  // is. GK and an empty kind keep the grade, trimmed.
  const Fall faelle[] = {{"1", "AGGT", "E1"}, {"3", "EGS1", "E3"}, {"n", "AGGT", "NT"},
                         {"4", "AGGT", "4"},  {"1", "GK", "1"},    {" 2 ", "", "2"}};
  for (const Fall& f : faelle) EXPECT_EQ(NoteFuerKursArt(f.note, f.art), f.ergebnis) << f.note << " " << f.art;
}

// One completion for every code drop-down.
TEST(KursWahlenRegeln, CodeCompletion) {
  const QStringList codes = {"BI", "EK", "E", "M", "MU"};
  struct Fall {
    const char* text;
    const char* ergebnis;
  };
  // Blank text gives nothing. An exact code wins over longer ones, so "e" gives E rather than EK
  // and "m" gives M rather than MU. Text that starts no code gives nothing.
  const Fall faelle[] = {{"", ""}, {"  ", ""}, {"m", "M"}, {"mu", "MU"}, {"e", "E"}, {"ek", "EK"}, {"x", ""}};
  for (const Fall& f : faelle) EXPECT_EQ(VervollstaendigeKrz(f.text, codes), f.ergebnis) << f.text;
}
