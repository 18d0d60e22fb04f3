// The record and group actions of the course-choice grid, driven the way
// the main window drives them: on its course-choice query over the small
// planning file, with real counters (a full recount is the reference) and
// scripted answers to every question.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QObject>
#include <optional>

#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "core/store/CourseCounters.h"
#include "core/store/RecordMapping.h"
#include "core/store/Schema.h"
#include "optimisation/gui/ClassWishWindow.h"
#include "platform/Dataset.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/OtherProgram.h"
#include "ui/ChooserWindow.h"
#include "workspace/actions/CourseChoiceActions.h"

using namespace kurstest;

namespace {

// Every counter of every course as text, to compare booked with recounted.
QString Zaehler() {
  QStringList out;
  for (auto it = KibDat.dicKursDaten.constBegin(); it != KibDat.dicKursDaten.constEnd(); ++it) {
    const tKursSummen& s = it->Summen;
    out << QStringLiteral("%1:%2/%3/%4/%5").arg(it.key()).arg(s.W1).arg(s.W2).arg(s.W3).arg(s.ZW);
  }
  return out.join(' ');
}

QString Neugezaehlt() {
  ZaehleKursSummen(false, QString());
  return Zaehler();
}

// Ticks the chooser rows whose ID column holds one of `ids`, then OK.
class RowChoice {
 public:
  explicit RowChoice(QList<int> ids) {
    m_handler.emplace([ids](TFAusWahl& w) {
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r)
        if (ids.contains(w.Tabelle().Zelle(r, 11).trimmed().toInt())) w.SetMarkiert(r, true);
      w.AuswahlUebernehmen();
    });
  }

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

class Aktionen : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    KibDat.Parameter.GruppenProzesseBestaetigen = true;
    Oeffne();
  }
  void TearDown() override {
    KibDat.Parameter = tParameter();
    KibDat.BenutzerDaten = tBenutzerdaten();
    KursPlan::TearDown();
  }
  void Oeffne() {
    ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", q()));
    ASSERT_TRUE(ZaehleKursSummen(false, QString()));
  }
  kib::Dataset& q() { return dm.qryKursWahlen; }
  void Gehe(int id) { ASSERT_TRUE(q().locate("ID", id)); }

  // Counters that follow bookings and recounts like the main window's.
  TKibMainOhneFenster zaehler;
  TKibMainRegistration zaehlerRegistration{&zaehler};
  TKursWahlAktionen akt{dm, dm.qryKursWahlen};
};

}  // namespace

TEST(KursWahlenAuswahl, MembershipIsByWholeID) {
  const struct {
    const char* auswahl;
    int id;
    bool drin;
  } cases[] = {{"11;", 1, false}, {"11;", 11, true},   {"1;11;", 1, true}, {"21;3;", 1, false},
               {"", 1, false},    {" 7 ;8;", 7, true}, {"7", 7, true},     {"x;7;", 7, true}};
  for (const auto& c : cases) EXPECT_EQ(IstInKursWahlenAuswahl(c.auswahl, c.id), c.drin) << c.auswahl << " / " << c.id;
}

TEST_F(Aktionen, AssignmentsBecomeFirstWishesOnlyWhereTheyDiffer) {
  db().exec("UPDATE KursWahlen SET ZW = 3 WHERE ID = 1");  // W1 1, ZW 3
  q().refresh();
  ZaehleKursSummen(false, QString());
  const QString zeile4 = Wahl(4);  // W1 4, no assignment
  kibtest::DialogScript script({mrYes});

  EXPECT_TRUE(akt.GruppenProzess(TGruppenProzessArt::AlleZuweisungenAlsErstwuensche));

  EXPECT_EQ(Wahl(1), "3|3||3|WP|F") << "the row is completed like the rules would";
  EXPECT_EQ(Wahl(4), zeile4);
  EXPECT_EQ(Wahl(2), "3||||WP|F");
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_EQ(Protokoll().last(), U("Alle Zuweisungen als Erstwünsche gespeichert."));
  EXPECT_FALSE(GruppenProzessAktiv());
  const QString gebucht = Zaehler();
  EXPECT_EQ(gebucht, Neugezaehlt());
}

TEST_F(Aktionen, DeletingOneRowAsksWithAbbrechenAsDefault) {
  for (int antwort : {mrCancel, mrOk}) {
    Gehe(1);
    kibtest::DialogScript script({antwort});
    EXPECT_EQ(akt.Loeschen(true), antwort == mrOk);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Datensatz löschen?"));
    EXPECT_EQ(script.shown()[0].defaultResult, mrCancel);
    EXPECT_EQ(IDs("KursWahlen"), antwort == mrOk ? "2,3,4,5" : "1,2,3,4,5");
  }
}

TEST_F(Aktionen, DeletingChosenRowsLeavesTheFixedOneWithoutAskingPerRow) {
  const int vorher = KibDat.dicKursDaten.value(1).Summen.W1;
  RowChoice wahl({1, 2});  // row 2 is fixed
  kibtest::DialogScript script({mrYes});

  EXPECT_TRUE(akt.GruppenProzess(TGruppenProzessArt::AlleDatensaetzeLoeschen));

  EXPECT_EQ(IDs("KursWahlen"), "2,3,4,5");
  EXPECT_EQ(script.shown().size(), 1) << "only the confirmation";
  EXPECT_EQ(script.shown()[0].defaultResult, mrNo) << "a hasty Enter deletes nothing";
  EXPECT_EQ(KibDat.dicKursDaten.value(1).Summen.W1, vorher - 1);
  EXPECT_EQ(akt.sKurswahlenAuswahl, "1;2;");
  EXPECT_EQ(Protokoll().last(), U("Alle Datensätze gelöscht."));
}

TEST_F(Aktionen, DeclinedConfirmationChangesNothing) {
  const QString vorher = Dump("KursWahlen");
  kibtest::DialogScript script({mrNo});
  EXPECT_FALSE(akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen));
  EXPECT_EQ(Dump("KursWahlen"), vorher);
}

TEST_F(Aktionen, WishAssignmentSkipsRowsWithoutThatWish) {
  // Rows 3 and 5 have no second wish, row 2 is fixed (one fixed message).
  kibtest::DialogScript script({mrYes, mrOk});
  EXPECT_TRUE(akt.GruppenProzess(TGruppenProzessArt::AlleZweitwuenscheZuweisen));
  EXPECT_EQ(Wahl(1), "1|3||3|WP|F");
  EXPECT_EQ(Wahl(4), "4|1||1|WP|BI");
  EXPECT_EQ(Wahl(5), "|||5|WP|BI");
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

TEST_F(Aktionen, FirstWishAssignmentWithoutFirstWishDoesNothing) {
  Gehe(5);  // no first wish
  const QString vorher = Dump("KursWahlen");
  EXPECT_FALSE(akt.WunschZuweisen(1));
  EXPECT_EQ(Dump("KursWahlen"), vorher);
  EXPECT_TRUE(Protokoll().isEmpty());
}

TEST_F(Aktionen, SingleWishAssignmentWritesItsProtocolLine) {
  Gehe(4);
  EXPECT_TRUE(akt.WunschZuweisen(2));
  EXPECT_EQ(Wahl(4), "4|1||1|WP|BI");
  EXPECT_EQ(Protokoll().last(), U("Kurswunsch zuordnen (W2): 6b, Klein, Tom [E-LK, Bio-1, , Bio-1]"));
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

TEST_F(Aktionen, FixedRowRefusesSingleChangesWithTheMessage) {
  Gehe(2);
  const QString vorher = Dump("KursWahlen");
  kibtest::DialogScript script({mrOk, mrOk});
  EXPECT_FALSE(akt.WunschZuweisen(1));
  EXPECT_FALSE(akt.WuenscheLoeschen());
  EXPECT_EQ(Dump("KursWahlen"), vorher);
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].instruction, U("Kurswahl ist fixiert - Änderungen nicht möglich!"));
}

// A group process that meets fixed rows changes the others and tells the
// user once, with the number of rows it left; the protocol names each of
// them. Single changes keep their own message (above).
TEST_F(Aktionen, GroupProcessReportsItsFixedRowsOnceAndNamesThemInTheProtocol) {
  db().exec(
      "UPDATE KursWahlen SET Fixiert = '+' WHERE ID IN (2, 3, 4); CREATE TABLE Vorher AS SELECT * FROM KursWahlen");
  struct Fall {
    TGruppenProzessArt art;
    const char* titel;
    const char* meldung;
    QStringList schueler;  // the pupils of the fixed rows the process would have changed
  } faelle[] = {
      {TGruppenProzessArt::AlleErstwuenscheZuweisen,
       "Alle Erstwünsche zuweisen",
       "2 Kurswahlen sind fixiert und wurden nicht geändert",
       {U("5a, Schmidt, Lea"), U("6b, Klein, Tom")}},
      {TGruppenProzessArt::AlleZuweisungenLoeschen,
       "Alle Zuweisungen löschen",
       "1 Kurswahl ist fixiert und wurde nicht geändert",
       {U("6b, Özdemir, Ida")}},
      {TGruppenProzessArt::AlleWuenscheLoeschen,
       "Alle Wünsche löschen",
       "3 Kurswahlen sind fixiert und wurden nicht geändert",
       {U("5a, Schmidt, Lea"), U("6b, Özdemir, Ida"), U("6b, Klein, Tom")}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.titel);
    db().exec("DELETE FROM KursWahlen; INSERT INTO KursWahlen SELECT * FROM Vorher");
    q().refresh();
    ASSERT_TRUE(ZaehleKursSummen(false, QString()));
    QFile::remove(KibDat.ProtPath + "Prot.html");
    RowChoice wahl({1, 2, 3, 4, 5});
    // Answers for the confirmation and more boxes than the process may show.
    kibtest::DialogScript script({mrYes, mrOk, mrOk, mrOk, mrOk});

    EXPECT_TRUE(akt.GruppenProzess(f.art));

    ASSERT_EQ(script.shown().size(), 2) << "the confirmation and one summary";
    EXPECT_EQ(script.shown()[1].instruction, U(f.meldung));
    const QString fixiert =
        "SELECT group_concat(ID || ':' || IFNULL(W1, '') || '|' || IFNULL(W2, '') || '|' || "
        "IFNULL(W3, '') || '|' || IFNULL(ZW, ''), ' ') FROM (SELECT * FROM %1 WHERE Fixiert = '+' "
        "ORDER BY ID)";
    EXPECT_EQ(Wert(fixiert.arg("KursWahlen")).toString(), Wert(fixiert.arg("Vorher")).toString())
        << "fixed rows unchanged";
    QStringList fixiertZeilen;
    for (const QString& z : Protokoll())
      if (z.contains(U("Kurswahl ist fixiert und wurde nicht geändert"))) fixiertZeilen << z;
    ASSERT_EQ(fixiertZeilen.size(), f.schueler.size()) << fixiertZeilen.join('\n').toStdString();
    for (int i = 0; i < f.schueler.size(); ++i) {
      EXPECT_TRUE(fixiertZeilen[i].startsWith(U(f.titel) + U(": "))) << fixiertZeilen[i].toStdString();
      EXPECT_TRUE(fixiertZeilen[i].contains(f.schueler[i])) << fixiertZeilen[i].toStdString();
    }
    EXPECT_FALSE(GruppenProzessAktiv());
  }
}

TEST_F(Aktionen, FixingTogglesAndProtocols) {
  Gehe(2);
  EXPECT_TRUE(akt.KursWahlFixieren());
  EXPECT_EQ(Wert("SELECT Fixiert FROM KursWahlen WHERE ID = 2").toString(), "-");
  EXPECT_TRUE(Protokoll().last().startsWith(U("Kurswahl fixieren/defixieren: 5a, Schmidt, Lea")));
  EXPECT_TRUE(akt.KursWahlFixieren());
  EXPECT_EQ(Wert("SELECT Fixiert FROM KursWahlen WHERE ID = 2").toString(), "+");
}

TEST_F(Aktionen, DuplicatedEntryHasNoAssignmentAndCountersMatchARecount) {
  Gehe(1);
  EXPECT_TRUE(akt.EintragVerdoppeln());
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,4,5,6");
  EXPECT_EQ(Wert("SELECT Schueler_ID FROM KursWahlen WHERE ID = 6").toInt(), 100);
  EXPECT_EQ(Wahl(6), "1|3|||WP|BI");
  EXPECT_EQ(q().value("ID").toInt(), 6) << "the new record is current";
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

TEST_F(Aktionen, OverviewAssignmentKeepsExistingAssignmentsWhenNotOverwriting) {
  // Course 3 as second wish of three pupils, one of them assigned to 4.
  db().exec(
      "UPDATE KursWahlen SET ZW = NULL WHERE ID = 1;"
      "UPDATE KursWahlen SET W2 = 3 WHERE ID = 4;"
      "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, ASDJahrgang, W1, W2, ZW, KursArt, Fixiert) "
      " VALUES (6, 104, '7c', 'Neu', 'Nina', '07', 1, 3, 4, 'LK', '-')");
  q().refresh();
  ZaehleKursSummen(false, QString());
  kibtest::DialogScript script({mrYes, mrNo, mrOk});

  akt.KurswuenscheZuweisen(U("2. W."), 3, 3);

  ASSERT_EQ(script.shown().size(), 3);
  EXPECT_TRUE(script.shown()[0].instruction.startsWith(U("Sollen alle 3 Schüler mit dem\r\rZweitwunsch F-1")));
  EXPECT_EQ(script.shown()[1].instruction, U("Bestehende Zuweisungen überschreiben?"));
  EXPECT_EQ(script.shown()[2].instruction, U("Es wurden <2> Zuweisungen durchgeführt"));
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 6").toInt(), 4);
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 1").toInt(), 3);
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 4").toInt(), 3);
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

TEST_F(Aktionen, OverviewAssignmentNeedsAWishColumnAndAWish) {
  const struct {
    const char* kopf;
    int anzahl;
    const char* meldung;
  } cases[] = {
      {"Kurs-Bez.", 1, "Zum Zuweisen müssen Sie die Spalte"},
      {"3. W.", 0, "Es gibt keine Schüler mit dem\r\rDrittwunsch F-1"},
  };
  for (const auto& c : cases) {
    kibtest::DialogScript script({mrOk});
    const QString vorher = Dump("KursWahlen");
    akt.KurswuenscheZuweisen(U(c.kopf), 3, c.anzahl);
    ASSERT_EQ(script.shown().size(), 1) << c.kopf;
    EXPECT_TRUE(script.shown()[0].instruction.startsWith(U(c.meldung))) << script.shown()[0].instruction.toStdString();
    EXPECT_EQ(Dump("KursWahlen"), vorher);
  }
}

TEST_F(Aktionen, DeletingAllGradesNeedsTheRightAlsoThroughTheShortcut) {
  db().exec("UPDATE KursWahlen SET Note = '2' WHERE ID = 1");
  q().refresh();
  // The body the window binds to its action (and so to Ctrl+Alt+N).
  std::function<void()> noten;
  for (const ActionBody& b : akt.Bodies())
    if (QString::fromLatin1(b.name) == "Action_NotenAlleLoeschen") noten = b.run;
  ASSERT_TRUE(noten);
  kibtest::DialogScript script({mrOk});

  noten();

  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Unzureichende Rechte!"));
  EXPECT_EQ(Wert("SELECT Note FROM KursWahlen WHERE ID = 1").toString(), "2");
}

TEST_F(Aktionen, AProcessEndedByAnErrorKeepsItsWorkAndReleasesTheBusyFlag) {
  // A trigger refuses the update of row 4: rows before it stay changed.
  db().exec(
      "UPDATE KursWahlen SET ZW = NULL WHERE ID = 3;"
      "CREATE TRIGGER stopp BEFORE UPDATE ON KursWahlen WHEN OLD.ID = 4 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
  q().refresh();
  ZaehleKursSummen(false, QString());
  kibtest::DialogScript script({mrYes, mrOk, mrOk});  // confirmation, fixed row 2, the error

  EXPECT_FALSE(akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen));

  EXPECT_FALSE(GruppenProzessAktiv());
  EXPECT_FALSE(KibDat.IgnoreFix);
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 3").toInt(), 2);
  EXPECT_EQ(Wert("SELECT IFNULL(ZW, 0) FROM KursWahlen WHERE ID = 4").toInt(), 0);
  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(Zaehler(), Neugezaehlt()) << "the closing recount ran";
  EXPECT_NE(Protokoll().value(Protokoll().size() - 1), U("Alle Erstwünsche zugewiesen."));
}

// The database ends the transaction by itself (as on a full disk): nothing
// of the process is stored, the message says so, the grid shows the file
// again and the protocol holds no line of a change that is gone.
TEST_F(Aktionen, AProcessWhoseTransactionTheDatabaseEndedSavesNothing) {
  db().exec(
      "UPDATE KursWahlen SET ZW = NULL WHERE ID = 3;"
      "CREATE TRIGGER voll BEFORE UPDATE ON KursWahlen WHEN OLD.ID = 4 BEGIN SELECT RAISE(ROLLBACK, 'voll'); END");
  q().refresh();
  ZaehleKursSummen(false, QString());
  const QString vorher = Dump("KursWahlen");
  // The confirmation and the error; the fixed row 2 met before is no
  // news when nothing of the run is stored.
  kibtest::DialogScript script({mrYes, mrOk, mrOk});

  EXPECT_FALSE(akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen));

  EXPECT_EQ(Dump("KursWahlen"), vorher);
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_TRUE(script.shown()[1].instruction.contains(U("nichts gespeichert")))
      << script.shown()[1].instruction.toStdString();
  Gehe(3);
  EXPECT_EQ(GetKibFeldInt(q(), "ZW", 0), 0) << "the grid shows what the file holds";
  EXPECT_FALSE(GruppenProzessAktiv());
  EXPECT_EQ(Zaehler(), Neugezaehlt());
  for (const QString& zeile : Protokoll())
    EXPECT_FALSE(zeile.startsWith(U("Kurswunsch zuordnen"))) << zeile.toStdString();
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_TRUE(Protokoll().last().contains(U("nichts gespeichert"))) << Protokoll().last().toStdString();
}

// A process changes and stamps only the rows it changes.
TEST_F(Aktionen, WishAssignmentStampsOnlyTheRowsItChanges) {
  db().exec(
      "UPDATE KursWahlen SET ZW = NULL WHERE ID = 4;"
      "UPDATE KursWahlen SET \"Update\" = '2020-01-01 00:00:00'");
  q().refresh();
  kibtest::DialogScript script({mrYes, mrOk});  // confirmation, fixed row 2

  EXPECT_TRUE(akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen));

  // Row 1 and 3 held their first wish as assignment already.
  EXPECT_EQ(Wert("SELECT group_concat(ID) FROM KursWahlen WHERE \"Update\" <> '2020-01-01 00:00:00'").toString(), "4");
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 4").toInt(), 4);
}

// Another program changed the file after the grid was loaded: the process
// walks the rows as they are now, not as the grid last showed them.
TEST_F(Aktionen, AProcessWalksWhatAnotherProgramStoredMeanwhile) {
  db().exec("UPDATE KursWahlen SET ZW = NULL");
  q().refresh();
  kibtest::OtherProgramWrites(db().fileName(), "UPDATE KursWahlen SET W1 = 5 WHERE ID IN (1, 4)");
  if (HasFatalFailure()) return;
  Gehe(1);
  ASSERT_EQ(GetKibFeldInt(q(), "W1", 0), 1) << "the grid still shows the old wish";
  kibtest::DialogScript script({mrYes, mrOk});  // confirmation, fixed row 2

  EXPECT_TRUE(akt.GruppenProzess(TGruppenProzessArt::AlleErstwuenscheZuweisen));

  EXPECT_EQ(Wert("SELECT group_concat(ID || ':' || W1 || ':' || IFNULL(ZW, 0)) FROM KursWahlen WHERE ID IN (1, 4)")
                .toString(),
            "1:5:5,4:5:5");
  Gehe(4);
  EXPECT_EQ(GetKibFeldInt(q(), "W1", 0), 5) << "the grid shows the other program's change";
}

// --- class wishes ------------------------------------------------------------------

class KlassenAktionen : public Aktionen {
 protected:
  void SetUp() override {
    Aktionen::SetUp();
    KibDat.KursProfil.WunschModus = true;
    bak = LookupLader();
    TLookupLader l = bak;
    l.KlassenBelegungLaden = [this](const QString& k) { return dm.GetlstKlassenBelegung(k); };
    SetLookupLader(l);
  }
  void TearDown() override {
    SetLookupLader(bak);
    Aktionen::TearDown();
  }
  TLookupLader bak;
};

TEST_F(KlassenAktionen, CancelAtTheLastQuestionLeavesTableAndCounters) {
  const QString tabelle = Dump("KursWahlen");
  const QString zaehlerVorher = Zaehler();
  kibtest::DialogScript script({mrCancel});
  EXPECT_FALSE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("6b"); },
                                           [](const QString&) {
                                             for (TKursWahl& kw : KibDat.dicKlassenWuensche) kw.Wuensche.W3 = 5;
                                             return true;
                                           }));
  EXPECT_EQ(script.shown()[0].instruction, U("Auch Schüler ohne Wünsche speichern?"));
  EXPECT_EQ(Dump("KursWahlen"), tabelle);
  EXPECT_EQ(Zaehler(), zaehlerVorher);
}

TEST_F(KlassenAktionen, WriteBackReplacesTheHandedRowsWhateverTheGridFilter) {
  // The grid shows only row 3 of class 6b; rows 4 and 5 are hidden.
  q().setFilter([](const kib::DatasetRecord& r) { return r.value("ID").toInt() != 4 && r.value("ID").toInt() != 5; });
  QString klasse;
  kibtest::DialogScript script({mrNo});
  EXPECT_TRUE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("6b"); },
                                          [&](const QString& k) {
                                            klasse = k;
                                            EXPECT_EQ(KibDat.dicKlassenWuensche.size(), 3);
                                            return true;  // saved unchanged
                                          }));
  EXPECT_EQ(klasse, "6b");
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Klasse = '6b'").toInt(), 3);
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Schueler_ID = 102 AND ZW = 5").toInt(), 1);
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Klasse <> '6b'").toInt(), 2);
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

TEST_F(KlassenAktionen, EmptyEntriesAreStoredOnlyWhenAsked) {
  db().exec("DELETE FROM KursWahlen WHERE Klasse = '7c'");
  q().refresh();
  for (const auto& [antwort, zeilen] : {std::pair{mrNo, 0}, std::pair{mrYes, 3}}) {
    kibtest::DialogScript script({antwort});
    EXPECT_TRUE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("7c"); }, [](const QString&) { return true; }));
    EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Klasse = '7c'").toInt(), zeilen);
  }
}

// The write-back deletes and inserts: an error on the way takes everything
// back, and the message says nothing was saved.
TEST_F(KlassenAktionen, AFailedWriteBackLeavesTheClassAsItWas) {
  db().exec("CREATE TRIGGER gesperrt BEFORE INSERT ON KursWahlen BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
  const QString vorher = Dump("KursWahlen");
  kibtest::DialogScript script({mrNo, mrOk});
  EXPECT_FALSE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("6b"); },
                                           [](const QString&) {
                                             // Row 4 goes, a new row comes.
                                             QMap<int, TKursWahl> neu;
                                             for (TKursWahl kw : KibDat.dicKlassenWuensche) {
                                               if (kw.ID == 4) {
                                                 kw.ID = 0;
                                                 kw.Wuensche.W1 = 3;
                                               }
                                               if (kw.ID == 3) kw.Wuensche.W2 = 1;
                                               neu.insert(neu.size() + 1, kw);
                                             }
                                             KibDat.dicKlassenWuensche = neu;
                                             return true;
                                           }));
  EXPECT_EQ(Dump("KursWahlen"), vorher);
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_TRUE(script.shown()[1].instruction.contains(U("nichts gespeichert")))
      << script.shown()[1].instruction.toStdString();
  for (const QString& zeile : Protokoll()) EXPECT_FALSE(zeile.contains(U("Özdemir"))) << zeile.toStdString();
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

// Saving through the real window changes only what the user changed: rows
// left alone keep their ID, remark and change time.
TEST_F(KlassenAktionen, SavingThroughTheWindowKeepsWhatItDidNotChange) {
  db().exec("UPDATE KursWahlen SET Hinweise = 'Bem. ' || ID, \"Update\" = '2020-01-01 00:00:00'");
  q().refresh();
  auto speichern = [&](std::function<void(TFKursKlassenWuensche&)> bearbeiten) {
    kibtest::ModalHandler<TFKursKlassenWuensche> classWishes([bearbeiten](TFKursKlassenWuensche& w) {
      if (bearbeiten) bearbeiten(w);
      kibtest::DialogScript ja({mrYes});
      w.Speichern();
    });
    kibtest::DialogScript script({mrNo});  // "Auch Schüler ohne Wünsche speichern?"
    EXPECT_TRUE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("6b"); },
                                            [](const QString& k) { return ShowKlassenWuenscheDialog(k); }));
    classWishes.restore();
  };
  const QString vorher = Dump("KursWahlen");
  speichern(nullptr);
  EXPECT_EQ(Dump("KursWahlen"), vorher);

  speichern([](TFKursKlassenWuensche& w) {
    for (int r = 0; r < w.Modell().Zeilen.size(); ++r)
      if (w.Modell().Zeilen[r].SchuelerID == 103) w.ZelleEingeben(r, 2, "F-1");
  });
  const QStringList alt = vorher.split('\n'), neu = Dump("KursWahlen").split('\n');
  ASSERT_EQ(neu.size(), alt.size());
  QStringList geaendert;
  for (int i = 0; i < alt.size(); ++i)
    if (alt[i] != neu[i]) geaendert << neu[i];
  ASSERT_EQ(geaendert.size(), 1) << geaendert.join('\n').toStdString();
  EXPECT_EQ(Wert("SELECT W3 || '/' || Hinweise FROM KursWahlen WHERE ID = 4").toString(), "3/Bem. 4");
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

// Another program on the same planning file: a child process opens it on a
// connection of its own and runs a group process of the course-choice grid
// there, with the rows `auswahl` ticked and its questions answered from
// `antworten`. True when the process ran and stored its work.
bool GruppenProzessImAnderenProgramm(const QString& datei, TGruppenProzessArt art, const QList<int>& auswahl,
                                     const QList<int>& antworten) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      TDMKib anderes;
      anderes.conKib.open(datei, QString(), kib::SqlDb::OpenMode::ReadWrite);
      RegisterKibSqlFunctions(anderes.conKib);
      anderes.slKibanoTabellen = anderes.conKib.tableNames();
      DMKib = &anderes;
      if (!anderes.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", anderes.qryKursWahlen)) ::_exit(2);
      TKursWahlAktionen aktionen(anderes, anderes.qryKursWahlen);
      RowChoice wahl(auswahl);
      kibtest::DialogScript script(antworten);
      if (!aktionen.GruppenProzess(art)) rc = 3;
      if (script.remaining() != 0) rc = 4;
    } catch (...) {
      rc = 1;
    }
    ::_exit(rc);  // the child leaves the parent's connection and state alone
  }
  if (pid < 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class KlassenWuenscheMitAnderemProgramm : public KlassenAktionen {
 protected:
  void TearDown() override { KlassenAktionen::TearDown(); }
  // The window row of a stored choice.
  static int Zeile(TFKursKlassenWuensche& w, int kursWahlID) {
    for (int r = 0; r < w.Modell().Zeilen.size(); ++r)
      if (w.Modell().Zeilen[r].KursWahlID == kursWahlID) return r;
    return -1;
  }
  int Zeilen(const QString& wer) const {
    int n = 0;
    for (const QString& zeile : Protokoll())
      if (zeile.contains(wer)) ++n;
    return n;
  }
  QString Zeile(int id) {
    return Wert(
               "SELECT IFNULL(W1,0) || '/' || IFNULL(W2,0) || '/' || IFNULL(W3,0) || '/' || IFNULL(ZW,0) "
               "FROM KursWahlen WHERE ID = ?1",
               {id})
        .toString();
  }
};

// The user changes one pupil in the open window while another program
// clears the assignments of the class's other pupil: saving writes the
// user's change and leaves the other program's values as they are.
TEST_F(KlassenWuenscheMitAnderemProgramm, SavingKeepsWhatAnotherProgramStoredMeanwhile) {
  ASSERT_EQ(Zeile(3), "2/0/0/2");
  ASSERT_EQ(Zeile(5), "0/0/0/5");
  const QString datei = db().fileName();
  bool anderesLief = false;
  std::pair<int, int> protokoll;  // lines naming Özdemir and Klein once the other program ran
  kibtest::ModalHandler<TFKursKlassenWuensche> classWishes([&](TFKursKlassenWuensche& w) {
    w.ZelleEingeben(Zeile(w, 4), 2, "F-1");  // Klein: third wish
    anderesLief = GruppenProzessImAnderenProgramm(datei, TGruppenProzessArt::AlleZuweisungenLoeschen, {3, 5}, {mrYes});
    protokoll = {Zeilen(U("Özdemir")), Zeilen("Klein")};
    kibtest::DialogScript ja({mrYes});
    w.Speichern();
  });
  kibtest::DialogScript script({mrNo});  // "Auch Schüler ohne Wünsche speichern?"

  EXPECT_TRUE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("6b"); },
                                          [](const QString& k) { return ShowKlassenWuenscheDialog(k); }));

  ASSERT_TRUE(anderesLief);
  EXPECT_EQ(script.shown().size(), 1) << "no conflict to report";
  EXPECT_EQ(Zeile(3), "2/0/0/0") << "the other program's cleared assignment stays";
  EXPECT_EQ(Zeile(5), "0/0/0/0");
  EXPECT_EQ(Zeile(4), "4/1/3/0") << "the user's wish is stored";
  EXPECT_EQ(Zeilen(U("Özdemir")), protokoll.first) << "the save protocols only what it wrote";
  EXPECT_EQ(Zeilen("Klein"), protokoll.second + 1);
  EXPECT_EQ(Wert("SELECT group_concat(ID) FROM (SELECT ID FROM KursWahlen WHERE Klasse = '6b' ORDER BY ID)").toString(),
            "3,4,5");
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

// The other program changed the very field the user changed: that row keeps
// the other program's value, the message names its pupil, the user's other
// change is stored, and "neu laden" opens the class on what is stored now.
TEST_F(KlassenWuenscheMitAnderemProgramm, AFieldChangedOnBothSidesIsNamedAndNotOverwritten) {
  const QString datei = db().fileName();
  bool anderesLief = false;
  std::pair<int, int> protokoll;  // lines naming Özdemir and Klein once the other program ran
  int geoeffnet = 0;
  QString zuweisungNachNeuLaden;
  kibtest::ModalHandler<TFKursKlassenWuensche> classWishes([&](TFKursKlassenWuensche& w) {
    if (++geoeffnet > 1) {
      zuweisungNachNeuLaden = w.Grid()->cellText(Zeile(w, 4), "ZW");
      w.close();  // unchanged: closes without asking
      return;
    }
    w.ZelleEingeben(Zeile(w, 4), 3, "M-E");  // Klein: assignment
    w.ZelleEingeben(Zeile(w, 3), 1, "F-1");  // Özdemir: second wish
    // Assigns Klein's first wish E-LK (row 2 of class 5a is fixed).
    anderesLief =
        GruppenProzessImAnderenProgramm(datei, TGruppenProzessArt::AlleErstwuenscheZuweisen, {}, {mrYes, mrOk});
    protokoll = {Zeilen(U("Özdemir")), Zeilen("Klein")};
    kibtest::DialogScript ja({mrYes});
    w.Speichern();
  });
  kibtest::DialogScript script({mrNo, mrYes});  // without empty rows; load the class anew

  EXPECT_TRUE(akt.KlassenWuenscheEingeben([] { return QStringLiteral("6b"); },
                                          [](const QString& k) { return ShowKlassenWuenscheDialog(k); }));

  ASSERT_TRUE(anderesLief);
  ASSERT_EQ(script.shown().size(), 2);
  const QString meldung = script.shown()[1].instruction;
  EXPECT_TRUE(meldung.contains(U("6b: Klein, Tom"))) << meldung.toStdString();
  EXPECT_FALSE(meldung.contains(U("Özdemir"))) << meldung.toStdString();
  EXPECT_EQ(Zeile(4), "4/1/0/4") << "the other program's assignment stays";
  EXPECT_EQ(Zeile(3), "2/3/0/2") << "the user's change without conflict is stored";
  EXPECT_EQ(Zeilen("Klein"), protokoll.second) << "no protocol line for what was not written";
  EXPECT_EQ(Zeilen(U("Özdemir")), protokoll.first + 1);
  EXPECT_EQ(geoeffnet, 2);
  EXPECT_EQ(zuweisungNachNeuLaden, "E-LK") << "the window opened again on what is stored";
  EXPECT_EQ(Zaehler(), Neugezaehlt());
}

// Klein's row (ID 4: wishes E-LK, Bio-1, no third wish, no assignment) as
// the window got it, what the user made of it, and what another program
// stored meanwhile: saving writes only the user's fields and never over the
// other program.
TEST_F(KlassenWuenscheMitAnderemProgramm, SavingWritesOnlyTheUsersFieldsAndNeverOverAnotherProgram) {
  ASSERT_TRUE(GetDicKlassenWuensche("6b"));
  TKursWahl geladen;
  for (const TKursWahl& kw : std::as_const(KibDat.dicKlassenWuensche))
    if (kw.ID == 4) geladen = kw;
  ASSERT_EQ(geladen.Wuensche, W(4, 1, 0, 0));
  db().exec("CREATE TEMP TABLE Klein AS SELECT * FROM KursWahlen WHERE ID = 4");
  const struct {
    const char* fall;
    std::optional<tKursWuensche> ergebnis;  // none: the user removed the row
    const char* anderes;                    // what the other program stores; empty: nothing
    bool auchOhneWuensche;
    const char* zeile;  // row 4 afterwards: W1/W2/W3/ZW, empty when deleted
    bool konflikt;
  } faelle[] = {
      {"untouched, assignment set elsewhere", W(4, 1, 0, 0), "UPDATE KursWahlen SET ZW = 2 WHERE ID = 4", false,
       "4/1/0/2", false},
      {"untouched, deleted elsewhere", W(4, 1, 0, 0), "DELETE FROM KursWahlen WHERE ID = 4", false, "", false},
      {"third wish set", W(4, 1, 3, 0), "", false, "4/1/3/0", false},
      {"third wish set, assignment set elsewhere", W(4, 1, 3, 0), "UPDATE KursWahlen SET ZW = 2 WHERE ID = 4", false,
       "4/1/3/2", false},
      {"third wish set, set otherwise elsewhere", W(4, 1, 3, 0), "UPDATE KursWahlen SET W3 = 5 WHERE ID = 4", false,
       "4/1/5/0", true},
      {"third wish set, set alike elsewhere", W(4, 1, 3, 0), "UPDATE KursWahlen SET W3 = 3 WHERE ID = 4", false,
       "4/1/3/0", false},
      {"third wish set, deleted elsewhere", W(4, 1, 3, 0), "DELETE FROM KursWahlen WHERE ID = 4", false, "", true},
      {"third wish set, fixed elsewhere", W(4, 1, 3, 0), "UPDATE KursWahlen SET Fixiert = '+' WHERE ID = 4", false,
       "4/1/0/0", true},
      {"third wish set, grade set elsewhere", W(4, 1, 3, 0), "UPDATE KursWahlen SET Note = 'E2' WHERE ID = 4", false,
       "4/1/3/0", false},
      {"removed", std::nullopt, "", false, "", false},
      {"removed, assignment set elsewhere", std::nullopt, "UPDATE KursWahlen SET ZW = 2 WHERE ID = 4", false, "4/1/0/2",
       true},
      {"removed, grade set elsewhere", std::nullopt, "UPDATE KursWahlen SET Note = 'E2' WHERE ID = 4", false, "4/1/0/0",
       true},
      {"removed, deleted elsewhere", std::nullopt, "DELETE FROM KursWahlen WHERE ID = 4", false, "", false},
      {"emptied", W(0, 0, 0, 0), "", false, "", false},
      {"emptied, empty rows kept", W(0, 0, 0, 0), "", true, "0/0/0/0", false},
      {"emptied, assignment set elsewhere", W(0, 0, 0, 0), "UPDATE KursWahlen SET ZW = 2 WHERE ID = 4", false,
       "0/0/0/2", false},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    db().exec("DELETE FROM KursWahlen WHERE ID = 4; INSERT INTO KursWahlen SELECT * FROM Klein");
    if (*f.anderes) kibtest::OtherProgramWrites(db().fileName(), QString::fromUtf8(f.anderes));
    KibDat.dicKlassenWuensche.clear();
    if (f.ergebnis) {
      TKursWahl kw = geladen;
      kw.Wuensche = *f.ergebnis;
      KibDat.dicKlassenWuensche.insert(1, kw);
    }
    QList<TKursWahl> konflikte;
    EXPECT_TRUE(akt.KlassenWuenscheSpeichern({{1, geladen}}, f.auchOhneWuensche, &konflikte));
    EXPECT_EQ(Zeile(4), f.zeile);
    ASSERT_EQ(konflikte.size(), f.konflikt ? 1 : 0);
    if (f.konflikt) {
      EXPECT_EQ(konflikte[0].ID, 4);
    }
    EXPECT_EQ(Zeile(3) + " " + Zeile(5), "2/0/0/2 0/0/0/5") << "no other row of the class is written";
    EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen").toInt(), Zeile(4).isEmpty() ? 4 : 5);
  }
}

// Rows without a loaded ID are new; fixed rows are never written; a second
// entry with the ID of a loaded row is new as well, so the loaded row is
// changed once; an entry without any wish is stored only when asked.
TEST_F(KlassenAktionen, NewAndFixedEntriesOfTheClassWishSave) {
  auto eintrag = [](int id, int schuelerID, tKursWuensche w, bool fixiert = false) {
    TKursWahl kw;
    kw.ID = id;
    kw.Schueler = KibDat.dicSchueler.value(schuelerID);
    kw.Wuensche = w;
    kw.Fixiert = fixiert;
    return kw;
  };
  const TKursWahl klein = eintrag(4, 103, W(4, 1, 0, 0));
  const TKursWahl fix = eintrag(2, 101, W(3, 0, 0, 0), true);
  const QMap<int, TKursWahl> geladen{{1, klein}, {2, fix}, {3, eintrag(0, 102, W(0, 0, 0, 0))}};
  const QString fixVorher = Wert("SELECT IFNULL(W2, 0) FROM KursWahlen WHERE ID = 2").toString();
  for (const auto& [auchOhneWuensche, neueZeilen] : {std::pair{false, "3/0/0/0"}, std::pair{true, "3/0/0/0,0/0/0/0"}}) {
    SCOPED_TRACE(auchOhneWuensche);
    db().exec("DELETE FROM KursWahlen WHERE ID > 5");
    TKursWahl fixGeaendert = fix;
    fixGeaendert.Wuensche.W2 = 4;
    KibDat.dicKlassenWuensche = {
        {1, klein}, {2, eintrag(4, 103, W(3, 0, 0, 0))}, {3, fixGeaendert}, {4, eintrag(0, 102, W(0, 0, 0, 0))}};
    EXPECT_TRUE(akt.KlassenWuenscheSpeichern(geladen, auchOhneWuensche));
    EXPECT_EQ(Wert("SELECT group_concat(Kurse) FROM (SELECT IFNULL(W1,0) || '/' || IFNULL(W2,0) || '/' || "
                   "IFNULL(W3,0) || '/' || IFNULL(ZW,0) AS Kurse FROM KursWahlen WHERE ID > 5 ORDER BY ID)")
                  .toString(),
              neueZeilen);
    EXPECT_EQ(Wert("SELECT MIN(ID) FROM KursWahlen WHERE ID > 5").toInt(), 6) << "new rows get a new ID";
    EXPECT_EQ(Wahl(4), "4|1|||LK|E") << "the loaded row is changed once, here not at all";
    EXPECT_EQ(Wert("SELECT IFNULL(W2, 0) FROM KursWahlen WHERE ID = 2").toString(), fixVorher);
  }
}

// An older file may lack the key of KursWahlen and hold an ID twice, here
// Klein's row and one of Özdemir's: the class-wish save leaves both as
// stored and names them, whatever the user made of them.
TEST_F(KlassenAktionen, TheClassWishSaveLeavesRowsThatShareAnID) {
  q().close();
  db().exec(
      "CREATE TABLE KW2 AS SELECT * FROM KursWahlen; DROP TABLE KursWahlen; ALTER TABLE KW2 RENAME TO KursWahlen;"
      "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, W1, KursArt, KursFach, Fixiert) "
      " VALUES (4, 102, '6b', 'Özdemir', 'Ida', 3, 'WP', 'F', '-')");
  ASSERT_NO_FATAL_FAILURE(Oeffne());
  const QString tabelle = Dump("KursWahlen");
  ASSERT_TRUE(GetDicKlassenWuensche("6b"));
  const QMap<int, TKursWahl> geladen = KibDat.dicKlassenWuensche;
  const struct {
    const char* fall;
    int schueler;  // whose row under ID 4 the user changes; 0: none
  } faelle[] = {{"no change", 0}, {"first row changed", 103}, {"second row changed", 102}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    KibDat.dicKlassenWuensche = geladen;
    for (TKursWahl& kw : KibDat.dicKlassenWuensche)
      if (kw.ID == 4 && kw.Schueler.ID == f.schueler) kw.Wuensche.W3 = 5;
    kibtest::DialogScript script({mrOk});
    QList<TKursWahl> konflikte;
    EXPECT_TRUE(akt.KlassenWuenscheSpeichern(geladen, false, &konflikte));
    EXPECT_EQ(Dump("KursWahlen"), tabelle);
    EXPECT_TRUE(konflikte.isEmpty());
    ASSERT_EQ(script.shown().size(), 1);
    const QString meldung = script.shown()[0].instruction;
    for (const char* zeile : {"nicht eindeutig", "6b: Klein, Tom (ID 4)", "6b: Özdemir, Ida (ID 4)"})
      EXPECT_TRUE(meldung.contains(U(zeile))) << meldung.toStdString();
  }
}

// --- the matrix through the action -----------------------------------------------------

TEST_F(Aktionen, MatrixAsksToClearAnActiveFilterFirst) {
  int matrix = 0;
  bool geloescht = false;
  {
    kibtest::DialogScript script({mrNo});
    EXPECT_FALSE(akt.SchuelerKurseZuweisen([] { return true; }, [&] { geloescht = true; },
                                           [&] {
                                             ++matrix;
                                             return true;
                                           }));
    EXPECT_EQ(script.shown()[0].instruction,
              U("Für diesen Gruppenprozess muss der Filter deaktiviert werden.\r\rFilter deaktivieren?"));
  }
  EXPECT_EQ(matrix, 0);
  kibtest::DialogScript script({mrYes});
  EXPECT_TRUE(akt.SchuelerKurseZuweisen([] { return true; }, [&] { geloescht = true; },
                                        [&] {
                                          ++matrix;
                                          return true;
                                        }));
  EXPECT_TRUE(geloescht);
  EXPECT_EQ(matrix, 1);
}

TEST_F(Aktionen, DeletingChoicesIsForAdministratorsAndHonoursTheProfileChoice) {
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(akt.KurswahlenLoeschen());
    EXPECT_EQ(script.shown()[0].instruction, U("Unzureichende Rechte!"));
  }
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,4,5");
  KibDat.BenutzerDaten.B_InternAdmin = true;
  SetProfil("LK", "alle");  // only row 4 fits
  const struct {
    int antwort;
    const char* bleiben;
  } cases[] = {{mrCustom + 2, "1,2,3,4,5"}, {mrCustom + 1, "1,2,3,5"}, {mrCustom, ""}};
  for (const auto& c : cases) {
    kibtest::DialogScript script({c.antwort});
    akt.KurswahlenLoeschen();
    EXPECT_EQ(IDs("KursWahlen"), c.bleiben) << c.antwort;
    EXPECT_EQ(script.shown()[0].content, U("Welche Kurswahlen sollen gelöscht werden?"));
    EXPECT_EQ(script.shown()[0].defaultResult, mrCustom + 2) << "the default is \"Abbrechen\"";
  }
}

TEST_F(Aktionen, NewEntryTakesThePupilChosenFromTheProfile) {
  SetProfil("alle", "07");  // only the pupils of year group 07 are offered
  QStringList angeboten;
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
    EXPECT_EQ(w.windowTitle(), U("Schüler wählen"));
    for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r) {
      angeboten << w.Tabelle().Zelle(r, 2);
      if (w.Tabelle().Zelle(r, 7).trimmed() == "106") w.SetAktuelleZeile(r);
    }
    w.AuswahlUebernehmen();
  });
  EXPECT_TRUE(akt.Neuaufnahme());
  chooser.restore();
  EXPECT_EQ(angeboten, QStringList({"Berg", "Neu", "Neu"}));
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,4,5,6");
  EXPECT_EQ(Wert("SELECT Schueler_ID || '|' || Klasse || '|' || Geschlecht || '|' || KursArt FROM KursWahlen "
                 "WHERE ID = 6")
                .toString(),
            "106|7c|m|#");
  EXPECT_EQ(q().value("ID").toInt(), 6);
}
