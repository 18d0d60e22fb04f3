// The start action of the optimisation window: the question before the run,
// the offer to open the protocol, and no question while a bulk operation runs.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "optimisation/gui/OptimisationStart.h"
#include "tests/optimisation/OptTestUtil.h"
#include "tests/support/DialogScript.h"

using opttest::Umgebung;

namespace {

// Course A takes the one pupil's first wish.
void KleineSchule(Umgebung& u) {
  u.Kurs(1, QStringLiteral("A"), 0, 10);
  u.Kurs(2, QStringLiteral("B"), 0, 10);
  u.Wahl(1, 1, 2, 0);
}

int ZW0() { return KibDat.lstKursWahlen.at(0).Wuensche.ZW; }

}  // namespace

TEST(OptimierungStarten, WaehrendGruppenprozessKeineFrage) {
  Umgebung u;
  KleineSchule(u);
  BeginGruppenProzess();
  {
    kibtest::DialogScript keinDialog;
    EXPECT_FALSE(OptimierungStarten().Ausgefuehrt);
    EXPECT_TRUE(keinDialog.shown().isEmpty());
  }
  EndGruppenProzess();
  EXPECT_EQ(ZW0(), 0);
}

TEST(OptimierungStarten, FragtUndBietetProtokollAn) {
  Umgebung u;
  KleineSchule(u);
  {
    kibtest::DialogScript script({mrNo});
    EXPECT_FALSE(OptimierungStarten().Ausgefuehrt);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().at(0).instruction, QStringLiteral("Optimierung der Kurswahlen?"));
  }
  EXPECT_EQ(ZW0(), 0);
  {
    kibtest::DialogScript script({mrYes, mrNo});
    const TOptErgebnis e = OptimierungStarten();
    EXPECT_TRUE(e.Ausgefuehrt);
    ASSERT_EQ(script.shown().size(), 2);
    const QString frage = script.shown().at(1).instruction;
    EXPECT_TRUE(frage.contains(u.ProtDatei()));
    EXPECT_TRUE(frage.contains(QStringLiteral("Datei im Browser öffnen?")));
  }
  EXPECT_FALSE(GruppenProzessAktiv());
  EXPECT_EQ(ZW0(), 1);
}
