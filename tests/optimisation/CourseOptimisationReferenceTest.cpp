// The indexed run against the plain one: the same moves in the same order
// and the same final working set, over random schools with every switch.

#include <gtest/gtest.h>

#include "core/state/KibDat.h"
#include "optimisation/CourseOptimisation.h"
#include "tests/optimisation/OptTestUtil.h"

namespace {

// One combination of the run's switches; the loop runs each one for every seed.
struct Variante {
  bool ueberfuellt;
  bool zuWenig;
  bool wunschModus;
  char16_t startSchluessel;  // course sort key when the run starts
  bool filter;
};

TEST(KursOptimierungReferenz, GleicheUmwahlenWieDieEinfacheFassung) {
  // Eight combinations × 40 seeds give 320 compared runs.
  const Variante varianten[] = {
      {true, true, true, u'A', false},  {false, true, true, u'A', false}, {true, false, true, u'A', false},
      {true, true, false, u'A', false}, {true, true, true, u'Z', false},  {true, true, true, u'K', true},
      {false, false, true, u'A', true}, {true, true, true, u'A', true},
  };
  int modus1 = 0, modus2 = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (const Variante& v : varianten) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " ueber " << v.ueberfuellt << " zuWenig " << v.zuWenig
                                      << " wunsch " << v.wunschModus << " key " << char(v.startSchluessel) << " filter "
                                      << v.filter);
      // Every run starts from a fresh opttest::Umgebung before the switches are set on KibDat.
      opttest::Umgebung u;
      KibDat.Parameter.UeberfuellteKurseUmverteilen = v.ueberfuellt;
      KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen = v.zuWenig;
      KibDat.KursProfil.WunschModus = v.wunschModus;
      KibDat.KursDatenCompareID = v.startSchluessel;
      // Both sizes follow the seed: seed 5 gives 4+5=9 and 10+15=25; seed 30 gives 4+3=7 and
      // 10+(90%70)=30.
      opttest::ZufallsSchule(u, seed, 4 + int(seed % 9), 10 + int(seed * 3 % 70));
      std::function<bool(int)> sichtbar;
      // With the filter, every s with s % 4 == 1 (1, 5, 9, …) is hidden; without it, sichtbar
      // stays empty for both runs.
      if (v.filter) sichtbar = [](int s) { return s % 4 != 1; };

      const opttest::RefErgebnis ref = opttest::ReferenzLauf(sichtbar);
      TOptKontext ctx;
      ctx.IstSichtbar = sichtbar;
      const TOptErgebnis e = KursOptimierungAusfuehren(ctx);

      EXPECT_EQ(e.ErstwuenscheZugewiesen, ref.Erstwuensche);
      EXPECT_EQ(e.Fixiert, ref.Fixiert);
      EXPECT_EQ(e.EinzelwuenscheZugewiesen, ref.Einzelwuensche);
      // ASSERT stops this run before the loop could index past the shorter list.
      ASSERT_EQ(e.Umwahlen.size(), ref.Umwahlen.size());
      for (int i = 0; i < ref.Umwahlen.size(); ++i) {
        SCOPED_TRACE(i);
        const opttest::RefUmwahl& r = ref.Umwahlen.at(i);
        const TOptUmwahl& m = e.Umwahlen.at(i);
        EXPECT_EQ(m.Modus, r.Modus);
        EXPECT_EQ(m.Rang, r.Rang);
        EXPECT_EQ(m.Index, r.Index);
        EXPECT_EQ(m.Kurs.ID, r.KursID);
        EXPECT_EQ(m.Kurs.ZW, r.KursZW);
        EXPECT_EQ(m.Kurs.Differenz, r.KursDifferenz);
        EXPECT_EQ(m.Wahl.ZuwAlt, r.Alt);
        EXPECT_EQ(m.Wahl.Wuensche.ZW, r.Neu);
        (r.Modus == 1 ? modus1 : modus2)++;
      }
      // The indexed run's final choices must match the reference, checked element by element.
      ASSERT_EQ(KibDat.lstKursWahlen.size(), ref.Wahlen.size());
      for (int k = 0; k < ref.Wahlen.size(); ++k) {
        EXPECT_EQ(KibDat.lstKursWahlen.at(k).Wuensche.ZW, ref.Wahlen.at(k).Wuensche.ZW) << k;
        EXPECT_EQ(KibDat.lstKursWahlen.at(k).Umwahlen, ref.Wahlen.at(k).Umwahlen) << k;
        EXPECT_EQ(KibDat.lstKursWahlen.at(k).ZuwAlt, ref.Wahlen.at(k).ZuwAlt) << k;
      }
      // Stops at the first failing run, so the output shows one case rather than hundreds.
      if (HasFailure()) return;
    }
  }
  // The schools must give both passes work, or the comparison says little.
  EXPECT_GT(modus1, 200);
  // The counts sum over all 320 runs.
  EXPECT_GT(modus2, 50);
}

}  // namespace
