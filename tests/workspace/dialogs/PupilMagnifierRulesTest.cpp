// The lower-level overview of the magnifier: its row head names the
// forecast column for pupils above year 8 at schools with course
// differentiation, upper-level pupils included.
#include <gtest/gtest.h>

#include <tuple>

#include "core/state/KibDat.h"
#include "workspace/dialogs/PupilMagnifierRules.h"

namespace {

// Checks the head cell of the third row in the table built by UebersichtTabelle. At school form GE
// it reads "Fehl. / Prog." for pupils now in 09 or EF and plain "Fehl." for 07, while at GY it
// reads "Fehl." in every case. Each case uses one past section from year 07. The test overwrites
// the global school data and year-group dictionary and restores both at the end.
TEST(SchuelerLupeUebersicht, ForecastColumnForPupilsAboveYearEight) {
  const tZenroldaten savedZenrol = KibDat.ZenrolDaten;
  const auto savedJahrgaenge = KibDat.dicJahrgaenge;
  KibDat.dicJahrgaenge.clear();
  // Year groups 7, 9 and 11 with their ASD codes and stages, so the pupil's codes 07, 09 and EF
  // can each be found in the dictionary.
  for (auto [id, asd, stufe] : {std::tuple{7, "07", "SI"}, {9, "09", "SI"}, {11, "EF", "SII"}}) {
    tJahrgang j;
    j.ID = id;
    j.ASDJahrgang = asd;
    j.SekStufe = stufe;
    KibDat.dicJahrgaenge.insert(id, j);
  }
  const struct {
    const char* schulform;
    const char* jahrgang;  // the pupil's year group now
    const char* kopf;
  } faelle[] = {
      {"GE", "07", "Fehl."}, {"GE", "09", "Fehl. / Prog."}, {"GE", "EF", "Fehl. / Prog."},
      {"GY", "EF", "Fehl."}, {"GY", "09", "Fehl."},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.schulform) + " " + f.jahrgang);
    KibDat.ZenrolDaten.SchulformKrz = QString::fromLatin1(f.schulform);
    tSchuelerLeistungsdaten ld;
    ld.ASDJahrgang = QString::fromLatin1(f.jahrgang);
    ld.AnzahlLA = 1;
    ld.LD[0].Jahr = 2023;
    ld.LD[0].Abschnitt = 2;
    ld.LD[0].ASDJahrgang = QStringLiteral("07");
    ld.LD[0].Klasse = QStringLiteral("7a");
    ld.LD[0].Noten[0].Fach = QStringLiteral("D");
    const TUebersicht u = UebersichtTabelle(ld, u'1', QColor());
    // Row 2 is read below, so at least three rows must exist.
    ASSERT_GT(u.Grid.rows.size(), 2);
    EXPECT_EQ(u.Grid.rows[2][0].text, QString::fromLatin1(f.kopf));
  }
  // Restores the globals so later tests see the data they started with.
  KibDat.ZenrolDaten = savedZenrol;
  KibDat.dicJahrgaenge = savedJahrgaenge;
}

}  // namespace
