/*
 * ParameterChanged compares two parameter sets and two grid state texts. It reports true when any
 * compared field or the grid text differs. A table changes one field at a time and shows which
 * fields count and which are ignored. KursAuswahlGridState writes columns as "Feld~J;" or
 * "Feld~N;" in grid order. KursAuswahlFelderFromGrid takes the order and visibility from the grid
 * but the headers from the earlier list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/settings/ParameterDialogRules.h"

TEST(ParameterChanged, AsksForEveryComparedValueButNotForTheTwoLeftOut) {
  tParameter start;
  start.LoeschenBestaetigen = true;
  start.KursWahlenFarbModus = 1;
  start.clKursIstGefuellt = 65280;
  start.Design = 6;
  start.BildschirmFont = QStringLiteral("Segoe UI");
  start.KWImportPara.FN = QStringLiteral("import.csv");

  const struct {
    const char* what;
    std::function<void(tParameter&)> change;
    bool asks;
  } cases[] = {
      {"nothing", [](tParameter&) {}, false},
      {"Löschen bestätigen", [](tParameter& p) { p.LoeschenBestaetigen = false; }, true},
      {"Gruppenprozesse", [](tParameter& p) { p.GruppenProzesseBestaetigen = true; }, true},
      {"Kurswahlhinweise", [](tParameter& p) { p.KurswahlhinweiseAnzeigen = true; }, true},
      {"Doppelklick", [](tParameter& p) { p.DoppelKlickFilter = true; }, true},
      {"Kurswahlen", [](tParameter& p) { p.KursWahlenFarbModus = 2; }, true},
      {"Ist gefüllt", [](tParameter& p) { p.clKursIstGefuellt = 255; }, true},
      {"Ist überfüllt", [](tParameter& p) { p.clKursIstUeberfuellt = 1; }, true},
      {"Zu wenig Plätze", [](tParameter& p) { p.clKursHatZuwenigWuensche = 1; }, true},
      {"Zeilenwechsel", [](tParameter& p) { p.ZeilenwechselFarbe = 1; }, true},
      {"Markierungsbalken", [](tParameter& p) { p.MarkierungsbalkenFarbe = 1; }, true},
      {"überfüllte umverteilen", [](tParameter& p) { p.UeberfuellteKurseUmverteilen = true; }, true},
      {"Design", [](tParameter& p) { p.Design = 7; }, true},
      {"Font", [](tParameter& p) { p.BildschirmFont = QStringLiteral("segoe UI"); }, true},
      {"Zenrol-Farben", [](tParameter& p) { p.ZenrolFarbenBenutzen = true; }, false},
      {"zu wenige umverteilen", [](tParameter& p) { p.KurseMitZuWenigWuenschenUmverteilen = true; }, false},
      {"both left out",
       [](tParameter& p) {
         p.ZenrolFarbenBenutzen = true;
         p.KurseMitZuWenigWuenschenUmverteilen = true;
       },
       false},
      {"import file", [](tParameter& p) { p.KWImportPara.FN = QStringLiteral("anders.csv"); }, false},
  };
  const QString grid = QStringLiteral("KurzBez~J;Ort~N;");
  for (const auto& c : cases) {
    // Each case starts from a fresh copy of start and applies only its own change.
    tParameter edited = start;
    c.change(edited);
    // The font case shows that names differing only in case count as changed. The Zenrol-colour
    // flag, redistributing courses with too few choices, and the import file name never ask, not
    // even together.
    EXPECT_EQ(ParameterChanged(start, edited, grid, grid), c.asks) << c.what;
  }
  // A visibility change or a reordering of the grid text counts as a change.
  EXPECT_TRUE(ParameterChanged(start, start, grid, QStringLiteral("KurzBez~J;Ort~J;")));
  EXPECT_TRUE(ParameterChanged(start, start, grid, QStringLiteral("Ort~N;KurzBez~J;")));
}

TEST(KursAuswahlGrid, StateTextAndRebuiltListKeepHeadersByName) {
  // "Ort" appears twice, so a lookup by name must pick one of them.
  const QList<tKursAuswahlFeld> before = {
      {"KurzBez", "Kurs-Bez.", true}, {"Ort", "Ort", true}, {"Min", "min.", false}, {"Ort", "zweiter Ort", true}};
  // The grid moved Min to the front, switched Ort off and holds a name the
  // list never had.
  const QList<tKursAuswahlFeld> columns = {
      {"Min", {}, true}, {"KurzBez", {}, true}, {"Ort", {}, false}, {"Neu", {}, true}};
  // An empty column list gives an empty text, with no separator.
  EXPECT_EQ(KursAuswahlGridState(columns), "Min~J;KurzBez~J;Ort~N;Neu~J;");
  EXPECT_EQ(KursAuswahlGridState({}), "");

  // Headers are looked up by field name in before, and the first match wins, so Ort gets "Ort"
  // rather than "zweiter Ort". "Neu" has no match and gets an empty header. The result has exactly
  // as many entries as the grid, 4, and the second "Ort" entry of before is dropped.
  const QList<tKursAuswahlFeld> out = KursAuswahlFelderFromGrid(columns, before);
  ASSERT_EQ(out.size(), 4);
  const struct {
    const char* feld;
    const char* header;
    bool sichtbar;
  } expected[] = {{"Min", "min.", true}, {"KurzBez", "Kurs-Bez.", true}, {"Ort", "Ort", false}, {"Neu", "", true}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].Feld, expected[i].feld) << i;
    EXPECT_EQ(out[i].Header, QString::fromUtf8(expected[i].header)) << i;
    EXPECT_EQ(out[i].Sichtbar, expected[i].sichtbar) << i;
  }
}
