// The storage rules of the course-choice query: the main request from a
// changed wish to the booked counters and the protocol, the checks that
// refuse a row, and the switches that silence the rules.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"

using namespace kurstest;

namespace {

class KursWahlRegeln : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    Oeffne();
  }
  void Oeffne() {
    ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", q()));
    main.lupe.clear();
  }
  kib::Dataset& q() { return dm.qryKursWahlen; }
  void Gehe(int id) { ASSERT_TRUE(q().locate("ID", id)); }
};

}  // namespace

// A wish is changed in the grid: checked, completed, written, booked, protocolled.
TEST_F(KursWahlRegeln, ChangedWishRunsThroughEveryRule) {
  Gehe(1);
  q().edit();
  EXPECT_EQ(KibDat.DBKWState, 1);
  q().setValue("W2", "5");  // F-1 -> Bio-2, typed as text
  q().setValue("W3", "0");  // no wish
  q().setValue("KursFach", "XX");
  q().post();

  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(Wahl(1), "1|5||1|WP|BI");
  EXPECT_EQ(Wert("SELECT typeof(W2) || typeof(W3) FROM KursWahlen WHERE ID = 1").toString(), "integernull");
  EXPECT_EQ(Wert("SELECT \"Update\" FROM KursWahlen WHERE ID = 1").toString(), "2026-03-02 10:11:12");
  ASSERT_EQ(main.buchungen.size(), 1);
  EXPECT_EQ(main.buchungen[0].alt, W(1, 3, 0, 1));
  EXPECT_EQ(main.buchungen[0].neu, W(1, 5, 0, 1));
  EXPECT_EQ(AktSchueler.ID, 100);
  EXPECT_EQ(Protokoll(), QStringList{U("Kurswahlen: Änderung: 2. Wunsch: 5a, Müller, Max: F-1 -> Bio-2")});
  EXPECT_EQ(KibDat.DBKWState, 1);  // stays until the next edit or insert
}

TEST_F(KursWahlRegeln, EveryChangedFieldGetsItsOwnProtocolLine) {
  Gehe(4);
  q().edit();
  q().setValue("W1", 2);
  q().setValue("W2", QVariant());
  q().setValue("ZW", 2);
  q().post();
  EXPECT_EQ(Protokoll(), (QStringList{U("Kurswahlen: Änderung: 1. Wunsch: 6b, Klein, Tom: E-LK -> M-E"),
                                      U("Kurswahlen: Änderung: 2. Wunsch: 6b, Klein, Tom: Bio-1 -> X"),
                                      U("Kurswahlen: Änderung: Zuweisung: 6b, Klein, Tom: X -> M-E")}));
  // Deciding course is the DK course; the stored "LK" is no level.
  EXPECT_EQ(Wahl(4), "2|||2|DK|M");
}

TEST_F(KursWahlRegeln, AnUnchangedPostWritesNoProtocolLine) {
  Gehe(1);
  q().edit();
  q().setValue("Note", "2");
  q().post();
  EXPECT_TRUE(Protokoll().isEmpty());
  ASSERT_EQ(main.buchungen.size(), 1);
  EXPECT_EQ(main.buchungen[0].alt, main.buchungen[0].neu);
}

// Each case changes one row and either is refused with the message (the row
// stays in edit with the user's values, nothing is written, booked or
// protocolled) or stores what the rules complete.
TEST_F(KursWahlRegeln, PostChecksAndCompletion) {
  struct Case {
    const char* name;
    int row;
    QList<QPair<QString, QVariant>> set;
    QString message;  // empty: accepted
    QString stored;   // W1|W2|W3|ZW|KursArt|KursFach after an accepted post
  };
  const Case cases[] = {
      {"undefined assignment", 1, {{"ZW", 99}}, "Kurs mit der Nummer <99> ist nicht definiert!", {}},
      {"undefined wish text", 1, {{"W3", "abc"}}, "Kurs mit der Nummer <abc> ist nicht definiert!", {}},
      {"checked in order W1 first", 1, {{"ZW", 98}, {"W1", 97}}, "Kurs mit der Nummer <97> ist nicht definiert!", {}},
      {"negative number", 1, {{"W2", -3}}, "Kurs mit der Nummer <-3> ist nicht definiert!", {}},
      {"zero and empty become NULL", 1, {{"W1", 0}, {"W2", ""}, {"ZW", " 0 "}}, {}, "||||#|#"},
      {"deciding course is the first set wish",
       1,
       {{"W1", QVariant()}, {"W2", 5}, {"ZW", QVariant()}},
       {},
       "|5|||WP|BI"},
      {"only the third wish",
       1,
       {{"W1", QVariant()}, {"W2", QVariant()}, {"W3", 3}, {"ZW", QVariant()}},
       {},
       "||3||WP|F"},
      {"DK keeps G", 3, {{"KursArt", "G"}, {"W2", 1}}, {}, "2|1||2|G|M"},
      {"DK keeps E", 3, {{"KursArt", "E"}}, {}, "2|||2|E|M"},
      {"DK turns another kind into DK", 3, {{"KursArt", "X"}}, {}, "2|||2|DK|M"},
      {"E on a course that is no DK", 1, {{"KursArt", "E"}}, {}, "1|3||1|WP|BI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Erzeuge();
    Oeffne();
    const QString vorher = Dump("KursWahlen");
    main.buchungen.clear();
    Gehe(c.row);
    q().edit();
    for (const auto& [feld, wert] : c.set) q().setValue(feld, wert);
    kibtest::DialogScript script(c.message.isEmpty() ? QList<int>{} : QList<int>{mrOk});
    if (c.message.isEmpty()) {
      q().post();
      EXPECT_EQ(Wahl(c.row), c.stored);
    } else {
      EXPECT_THROW(q().post(), kib::DatasetAbort);
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, c.message);
      EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
      EXPECT_EQ(q().state(), kib::Dataset::dsEdit);
      EXPECT_EQ(q().value(c.set[0].first), c.set[0].second);
      EXPECT_EQ(Dump("KursWahlen"), vorher);
      EXPECT_TRUE(main.buchungen.isEmpty());
      q().cancel();
    }
  }
}

TEST_F(KursWahlRegeln, FixedChoiceIsRefusedSilentlyUnlessIgnoreFix) {
  Gehe(2);
  {
    kibtest::DialogScript none;
    EXPECT_THROW(q().edit(), kib::DatasetAbort);
  }
  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(KibDat.DBKWState, -1);

  KibDat.IgnoreFix = true;
  q().edit();
  q().setValue("W1", 5);
  q().post();
  EXPECT_EQ(Wahl(2), "5||||WP|BI");
}

TEST_F(KursWahlRegeln, RenamedPupilIsLookedUpAgain) {
  // The row names another pupil now: the row takes that pupil's ID and data.
  Gehe(1);
  q().edit();
  q().setValue("Klasse", "6b");
  q().setValue("Nachname", "Klein");
  q().setValue("Vorname", "Tom");
  q().post();
  EXPECT_EQ(
      Wert("SELECT Schueler_ID || ' ' || Geschlecht || ' ' || Geburtsdatum FROM KursWahlen WHERE ID = 1").toString(),
      "103 m 07.08.2014");
  EXPECT_EQ(AktSchueler.ID, 103);

  // Two pupils of that class and name, or none: not determined.
  for (const char* name : {"Neu", "Niemand"}) {
    SCOPED_TRACE(name);
    Gehe(4);
    q().edit();
    q().setValue("Klasse", "7c");
    q().setValue("Nachname", name);
    q().setValue("Vorname", "Nina");
    kibtest::DialogScript script({mrOk});
    EXPECT_THROW(q().post(), kib::DatasetAbort);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Schülerdaten nicht bestimmt!"));
    EXPECT_EQ(q().state(), kib::Dataset::dsEdit);
    q().cancel();
  }
  EXPECT_EQ(Wert("SELECT Schueler_ID FROM KursWahlen WHERE ID = 4").toInt(), 103);
}

TEST_F(KursWahlRegeln, NewChoiceGetsNextIDAndIsProtocolledWithItsPupil) {
  q().append();
  EXPECT_EQ(KibDat.DBKWState, 2);
  EXPECT_EQ(q().value("ID").toInt(), 6);
  q().setValue("Schueler_ID", 101);
  q().setValue("Klasse", "5a");
  q().setValue("Nachname", "Schmidt");
  q().setValue("Vorname", "Lea");
  q().setValue("W1", 5);
  q().post();
  EXPECT_EQ(Wahl(6), "5||||WP|BI");
  ASSERT_EQ(main.buchungen.size(), 1);
  EXPECT_EQ(main.buchungen[0].alt, W(0, 0, 0, 0));
  EXPECT_EQ(main.buchungen[0].neu, W(5, 0, 0, 0));
  EXPECT_EQ(Protokoll(), QStringList{"Kurswahlen: Neuaufnahme: 5a, Schmidt, Lea [Bio-2, , , ]"});
  EXPECT_EQ(KibDat.DBKWState, 2);

  // The next edit is an edit again.
  q().edit();
  EXPECT_EQ(KibDat.DBKWState, 1);
  q().cancel();
}

TEST_F(KursWahlRegeln, NoNewChoiceWithoutPupils) {
  KibDat.dicSchueler.clear();
  kibtest::DialogScript script({mrOk});
  EXPECT_THROW(q().append(), kib::DatasetAbort);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Keine Schülerdaten gefunden!");
  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(q().recordCount(), 5);
  EXPECT_EQ(KibDat.DBKWState, -1);
}

TEST_F(KursWahlRegeln, DeletionIsBookedAndNamesTheDeletedPupil) {
  Gehe(1);
  q().remove();
  EXPECT_EQ(Wahl(1), "-");
  ASSERT_EQ(main.buchungen.size(), 1);
  EXPECT_EQ(main.buchungen[0].alt, W(1, 3, 0, 1));
  EXPECT_EQ(main.buchungen[0].neu, W(0, 0, 0, 0));
  // Another pupil's row is current now; the protocol names the deleted one.
  EXPECT_EQ(AktSchueler.ID, 101);
  EXPECT_EQ(Protokoll(), QStringList{U("Kurswahlen: Löschung: 5a, Müller, Max [Bio-1, F-1, , Bio-1]")});
}

TEST_F(KursWahlRegeln, FixedChoiceIsNotDeletedUnlessIgnoreFix) {
  Gehe(2);
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_THROW(q().remove(), kib::DatasetAbort);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Kurswahl ist fixiert - Änderungen nicht möglich!"));
  }
  EXPECT_EQ(Wahl(2), "3||||WP|F");
  EXPECT_TRUE(main.buchungen.isEmpty());
  KibDat.IgnoreFix = true;
  q().remove();
  EXPECT_EQ(Wahl(2), "-");
}

TEST_F(KursWahlRegeln, MovingToAnotherRowRefreshesTheMagnifier) {
  Gehe(3);
  EXPECT_EQ(main.lupe, QStringList{"102 M"});
  EXPECT_EQ(AktSchueler.ID, 102);
}

TEST_F(KursWahlRegeln, RecordFilterFollowsTheProfile) {
  SetProfil("WP", "05,06");
  q().refresh();
  QList<int> ids;
  for (q().first(); !q().eof(); q().next()) ids << q().value("ID").toInt();
  // 3 holds the DK level G (no DK in the profile), 4 the kind LK.
  EXPECT_EQ(ids, (QList<int>{1, 2, 5}));
  SetProfil("WP,DK", "06");
  q().refresh();
  EXPECT_EQ(q().recordCount(), 2);  // 3 (G of DK) and 5
}

// A bulk operation switches the rules off: no guard, no check, no booking,
// no recount, no protocol, no magnifier; it checks what it must itself, and
// its caller recounts once at its end.
TEST_F(KursWahlRegeln, BulkOperationSkipsEveryRuleAndRecountsOnce) {
  {
    TGruppenProzess busy;
    Gehe(2);  // fixed
    q().edit();
    q().setValue("W2", 1);
    q().post();
    ASSERT_TRUE(dm.LoescheKursWahlenKlasse(q(), "6b", false));
    EXPECT_TRUE(GruppenProzessAktiv());
  }
  EXPECT_FALSE(GruppenProzessAktiv());

  EXPECT_EQ(Wahl(2), "3|1|||WP|F");  // not even completed
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Klasse = '6b'").toInt(), 0);
  EXPECT_TRUE(main.buchungen.isEmpty());
  EXPECT_TRUE(main.lupe.isEmpty());
  EXPECT_TRUE(Protokoll().isEmpty());
  EXPECT_EQ(main.summen, 0);
}

TEST_F(KursWahlRegeln, ClassDeletionKeepsFixedRowsAndRunsTheRules) {
  db().execute("UPDATE KursWahlen SET Fixiert = '+' WHERE ID = 4");
  q().refresh();
  EXPECT_FALSE(dm.LoescheKursWahlenKlasse(q(), "", true));
  ASSERT_TRUE(dm.LoescheKursWahlenKlasse(q(), "6b", false));
  EXPECT_EQ(IDs("KursWahlen"), "1,2,4");
  EXPECT_EQ(main.buchungen.size(), 2);
  EXPECT_EQ(Protokoll().size(), 2);
  EXPECT_TRUE(Protokoll()[0].startsWith(U("Kurswahlen: Löschung: 6b, Özdemir, Ida")));

  // With the fixed ones: the query's own guard still refuses a fixed row
  // unless the caller allows changes to fixed choices.
  {
    kibtest::DialogScript script({mrOk});
    ASSERT_TRUE(dm.LoescheKursWahlenKlasse(q(), "6b", true));
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(IDs("KursWahlen"), "1,2,4");
  KibDat.IgnoreFix = true;
  ASSERT_TRUE(dm.LoescheKursWahlenKlasse(q(), "6b", true));  // the query's last row
  EXPECT_EQ(IDs("KursWahlen"), "1,2");
}
