// The teacher and hour-table choosers on the small planning file.
#include <gtest/gtest.h>
#include <optional>

#include "core/base/Messages.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/teaching/LessonFixture.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"

using namespace lessontest;

namespace {

// Fixture for the chooser tests. It keeps the title, the header and the rows of the last chooser
// it drove, so each test can check what the user would have seen.
class TeacherChooser : public LessonPlan {
 protected:
  // Runs the next chooser: records it and takes the row with `key`.
  void Nimm(const QString& key) {
    // emplace drops any handler left from an earlier call in the same test, so only the most
    // recent key is picked.
    m_handler.emplace([this, key](TFAusWahl& w) {
      titel = w.windowTitle();
      kopf = w.SpaltenTitel;
      // The cells start at column 1 because column 0 holds the running number. Each row is joined
      // with '|', which gives, for example, "MEI|Meier|Anna|D|M|||D,M".
      for (int z = 0; z < w.Tabelle().ZeilenAnzahl(); ++z) {
        QStringList zeile;
        for (int s = 1; s <= w.Tabelle().SpaltenAnzahl(); ++s) zeile << w.Tabelle().Zelle(z, s).trimmed();
        zeilen << zeile.join('|');
        // The key is matched trimmed against column 1. If no row matches, the current row stays
        // where it was and that row is taken.
        if (w.Tabelle().Zelle(z, 1).trimmed() == key) w.SetAktuelleZeile(z);
      }
      w.AuswahlUebernehmen();
    });
  }
  void TearDown() override {
    // The handler is dropped before the base fixture tears down, so no chooser opened during that
    // teardown is driven by it.
    m_handler.reset();
    LessonPlan::TearDown();
  }
  QString titel, kopf;
  QStringList zeilen;

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

}  // namespace

TEST_F(TeacherChooser, ListsQualificationsInFourColumnsAndGivesTheChosenCode) {
  Nimm("MEI");
  QString code = "SCH";
  // With the filter "D", both teachers are listed because each has D among F1 to F4. The code that
  // goes in as "SCH" comes back as the picked "MEI".
  ASSERT_TRUE(WaehleLehrer(code, true, "D"));
  EXPECT_EQ(code, "MEI");
  EXPECT_EQ(titel, QString::fromUtf8("Lehrkraft wählen"));
  EXPECT_EQ(kopf, "Ken.;Name;Vorname;F1;F2;F3;F4;unterr.;");
  EXPECT_EQ(zeilen, QStringList({"MEI|Meier|Anna|D|M|||D,M", "SCH|Schulz|Ben|BI|D|E|F|E"}));
}

TEST_F(TeacherChooser, EmptyListIsReportedWithTheFilter) {
  kibtest::DialogScript script({mrOk});
  QString code = "SCH";
  // No teacher teaches "XYZ", so no chooser opens. One message names the filter, and the code
  // keeps its old value.
  EXPECT_FALSE(WaehleLehrer(code, true, "XYZ"));
  EXPECT_EQ(code, "SCH");
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, QString::fromUtf8("Lehrkraft wählen"));
  EXPECT_EQ(script.shown()[0].instruction, "Es konnte keine Lehrkraft ermittelt werden!");
  EXPECT_EQ(script.shown()[0].content, "Fachfilter: XYZ");
}

TEST_F(TeacherChooser, HourTableChooserGivesTheId) {
  Nimm("06");
  // The result is the ID column of the row whose first cell is "06", which is 8.
  EXPECT_EQ(WaehleStundentafel(), 8);
  EXPECT_EQ(kopf, "ASD-Jg.;Bez.;ID;");
  EXPECT_EQ(zeilen, QStringList({"05|Stundentafel 5|7", "06|Stundentafel 6|8"}));
}
