// The course data dialog: what it shows, what it reports as a change and
// what it writes back, alone and opened from the course overview.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <optional>

#include "tests/support/ModalScript.h"
#include "tests/workspace/grids/CourseChoiceGridFixture.h"
#include "ui/CourseDataDialog.h"

using namespace kwtest;

namespace {

// Runs the dialog through `schritte` and then presses a button.
class DialogTreiber {
 public:
  DialogTreiber(std::function<void(TfKursDaten&)> schritte, bool speichern) {
    m_handler.emplace([this, schritte, speichern](TfKursDaten& d) {
      ++aufrufe;
      titel = d.windowTitle();
      fortschreibung = d.CbFortschreibungsart()->currentText();
      if (schritte) schritte(d);
      (speichern ? d.BSpeichern() : d.BAbbrechen())->click();
      return d.result();
    });
  }
  int aufrufe = 0;
  QString titel;
  QString fortschreibung;

 private:
  std::optional<kibtest::ModalHandler<TfKursDaten>> m_handler;
};

}  // namespace

// "Speichern" without a change reports none but derives the IDs again; an
// unknown carry-forward letter shows "keine" and is a change to N;
// decimal hours count at one decimal.
TEST_F(KWFenster, CourseDataComparison) {
  tKursDaten kurs = KibDat.dicKursDaten.value(6);
  kurs.Fach_ID = 99;
  kurs.Jahrgang_ID = 98;
  TKursDatenWerte w = KursDatenWerte(kurs);
  EXPECT_FALSE(KursDatenGeaendert(w, kurs));
  KursDatenUebernehmen(w, kurs);
  EXPECT_EQ(kurs.Fach_ID, 12);
  EXPECT_EQ(kurs.Jahrgang_ID, 1);

  kurs.WochenstdKL = 1.0;
  w.WochenstdKL = 1.04;
  EXPECT_FALSE(KursDatenGeaendert(w, kurs));
  w.WochenstdKL = 1.1;
  EXPECT_TRUE(KursDatenGeaendert(w, kurs));

  for (const char* letter : {"X", ""}) {
    kurs.FortschreibungsArt = letter;
    w = KursDatenWerte(kurs);
    EXPECT_EQ(w.Fortschreibungsart, "keine");
    EXPECT_TRUE(KursDatenGeaendert(w, kurs));
    KursDatenUebernehmen(w, kurs);
    EXPECT_EQ(kurs.FortschreibungsArt, "N");
  }
}

// Leaving a code drop-down completes the typed text: the first code that
// begins with it, an exact code before a longer one, nothing for no match.
TEST_F(KWFenster, CourseDataDropDownCompletion) {
  TfKursDaten d(KibDat.dicKursDaten.value(6));
  EXPECT_EQ(d.windowTitle(), "Kursdaten bearbeiten");
  EXPECT_EQ(d.CbFach()->currentText(), "F");
  struct Fall {
    const char* text;
    const char* ergebnis;
  };
  for (const Fall& f : {Fall{"m", "M"}, Fall{"b", "BI"}, Fall{"e", "E"}, Fall{"q", ""}, Fall{"", ""}}) {
    d.CbFach()->setEditText(f.text);
    TfKursDaten::Vervollstaendige(d.CbFach());
    EXPECT_EQ(d.CbFach()->currentText(), f.ergebnis) << f.text;
  }
  EXPECT_DOUBLE_EQ(d.SeWochenstdKL()->singleStep(), 0.1);
  EXPECT_EQ(d.SeSortierung()->maximum(), 32000);
  EXPECT_TRUE(d.EJahrgaenge()->isReadOnly());
}

// Ctrl+K in the overview: "Speichern" without a change leaves the course
// row as it was, its change time included; a changed value is written.
TEST_F(KWFenster, EditCourseFromTheOverview) {
  auto zeile = [this](const QString& kb) {
    for (int r = 0; r < ku()->rowCount(); ++r)
      if (ku()->cellText(r, "KB") == kb) return r;
    return -1;
  };
  db().exec("UPDATE Kurse SET \"Update\" = '2026-01-01 00:00:00' WHERE ID = 6");
  const QString vorher = Dump("Kurse");
  {
    DialogTreiber treiber(nullptr, true);
    ku()->setCurrentCell(zeile("FR"), "KB");
    uebersicht->actKursBearbeiten()->trigger();
    EXPECT_EQ(treiber.aufrufe, 1);
    EXPECT_EQ(treiber.titel, "Kursdaten bearbeiten");
  }
  EXPECT_EQ(Dump("Kurse").toStdString(), vorher.toStdString());
  {
    DialogTreiber treiber([](TfKursDaten& d) { d.EZeugnisBez()->setText(U("Französisch")); }, false);
    EXPECT_FALSE(uebersicht->EditKurs(zeile("FR")));
  }
  EXPECT_EQ(Dump("Kurse").toStdString(), vorher.toStdString());
  {
    DialogTreiber treiber([](TfKursDaten& d) { d.EZeugnisBez()->setText(U("Französisch")); }, true);
    EXPECT_TRUE(uebersicht->EditKurs(zeile("FR")));
  }
  EXPECT_EQ(Wert("SELECT ZeugnisBez FROM Kurse WHERE ID = 6").toString(), U("Französisch"));
  EXPECT_EQ(Zaehler("FR", "ZB"), U("Französisch"));
  EXPECT_GT(Wert("SELECT \"Update\" FROM Kurse WHERE ID = 6").toString(), "2026-01-01 00:00:00");
}

// A carry-forward letter that is none of the four shows "keine" and is
// stored as N, with a newer change time.
TEST_F(KWFenster, UnknownCarryForwardLetterIsStoredAsN) {
  db().exec("UPDATE Kurse SET Fortschreibungsart = 'X', \"Update\" = '2026-01-01 00:00:00' WHERE ID = 6");
  dm.GetDicKursDaten(false);
  uebersicht->asgKursUebersichtFuellen();
  int r = -1;
  for (int i = 0; i < ku()->rowCount(); ++i)
    if (ku()->cellText(i, "KB") == "FR") r = i;
  DialogTreiber treiber(nullptr, true);
  EXPECT_TRUE(uebersicht->EditKurs(r));
  EXPECT_EQ(treiber.fortschreibung, "keine");
  EXPECT_EQ(Wert("SELECT Fortschreibungsart FROM Kurse WHERE ID = 6").toString(), "N");
  EXPECT_GT(Wert("SELECT \"Update\" FROM Kurse WHERE ID = 6").toString(), "2026-01-01 00:00:00");
}

// Numbers stored outside a field's range are shown and given back as they
// are unless the user changes them; the dialog wears the user's screen font.
TEST_F(KWFenster, CourseDataKeepsStoredNumbersAndUsesTheScreenFont) {
  tKursDaten kurs = KibDat.dicKursDaten.value(6);
  kurs.Max = 20000;
  kurs.WochenstdKL = 2.25;
  kurs.Sortierung = -5;
  KibDat.Parameter.BildschirmFont = "DejaVu Serif";
  TfKursDaten d(kurs);
  EXPECT_EQ(d.font().family(), "DejaVu Serif");
  EXPECT_EQ(d.SeMax()->value(), 20000);
  const TKursDatenWerte w = d.Werte();
  EXPECT_EQ(w.Max, 20000);
  EXPECT_EQ(w.Sortierung, -5);
  EXPECT_DOUBLE_EQ(w.WochenstdKL, 2.25);
  d.SeMax()->setValue(30);
  EXPECT_EQ(d.Werte().Max, 30);
}
