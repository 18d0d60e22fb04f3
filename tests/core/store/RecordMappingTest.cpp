// Field mapping between the planning records and the rows of the planning
// tables, and the checks of a course-choice record.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <tuple>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/Schema.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"

namespace {

// Builds a course record whose ID and its text form sID agree, as the mapping functions leave them
// after a read; every other field keeps its default.
tKursDaten Kurs(int id, const char* art, const char* fach) {
  tKursDaten k;
  k.ID = id;
  k.sID = QString::number(id);
  k.KursArt = art;
  k.FachKrz = fach;
  return k;
}

// A plain planning file open on the data module, with a few pupils and the
// course dictionary the checks look into.
class KibMappingTest : public ::testing::Test {
 protected:
  // The mapping functions reach the database through the global DMKib, so it is pointed at this
  // fixture's module and the old pointer is kept for TearDown. KibDat is global too and is emptied
  // before any rows or courses are added.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    savedDM = DMKib;
    DMKib = &dm;
    KibDat.ClearContainers();
    dm.conKib.open(dir.filePath("plan.DB3"), {}, kib::SqlDb::OpenMode::ReadWriteCreate);
    dm.conKib.exec(KibDBSchemaSql());
    // Pupils 3 and 4 share class and both names, which makes a name lookup ambiguous, and pupil 3
    // has NULL in every column read as a number or flag. Pupil 5's surname is bound as ?1, so its
    // quote and semicolon are stored as plain text.
    dm.conKib.execute(
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Jahrgang, Status, Geloescht, Gesperrt, "
        "FotoVorhanden, GSEmpfehlung) VALUES "
        "(1, '7a', 'Meierling', 'Ida', '4', 7, 2, '-', '+', '+', 'G'), "
        "(2, '7a', 'Meier', 'Ida', '4', 7, 2, '-', '-', '-', 'R'), "
        "(3, '7b', 'Schulz', 'Tom', '3', NULL, NULL, NULL, NULL, NULL, NULL), "
        "(4, '7b', 'Schulz', 'Tom', '3', 7, 2, '-', '-', '-', NULL), "
        "(5, '7c', ?1, 'Ole', 'x', 7, 2, '-', '-', '-', NULL)",
        {QString::fromUtf8("O'Brien; DROP TABLE Schueler")});
    // The dictionary courses 3, 5, 7 and 9 have the kinds WP, AG, DK and E. The derivation and
    // number checks below look them up by these IDs.
    for (const tKursDaten& k : {Kurs(3, "WP", "IF"), Kurs(5, "AG", "CH"), Kurs(7, "DK", "M"), Kurs(9, "E", "D")})
      KibDat.dicKursDaten.insert(k.ID, k);
  }

  // The module is closed before the saved pointer is restored. The dictionaries are emptied and
  // the test clock is cleared, so a time fixed by one test does not carry over to the next.
  void TearDown() override {
    dm.CloseDBKib();
    DMKib = savedDM;
    KibDat.ClearContainers();
    SetNowForTests(QDateTime());
  }

  // A course-choice row with the given values, current on `q`.
  void ChoiceRow(kib::Dataset& q, const QString& values) {
    // Deleting first leaves exactly one choice row, so reads of rows[0] and scalar queries see
    // only it. `values` must give the six columns in the order listed.
    dm.conKib.exec("DELETE FROM KursWahlen; INSERT INTO KursWahlen (ID, W1, W2, W3, ZW, KursArt) VALUES " + values);
    q.open(dm.conKib, "KursWahlen");
    q.first();
  }

  QTemporaryDir dir;
  TDMKib dm;
  TDMKib* savedDM = nullptr;
};

}  // namespace

// --- NULL and IDs -------------------------------------------------------------------

TEST_F(KibMappingTest, NullReadsAsMinusOneAndWishesAsZero) {
  // Only ID and KurzBez are set, so every other column is NULL or holds its column default.
  dm.conKib.exec("INSERT INTO Kurse (ID, KurzBez) VALUES (11, 'leer')");
  kib::Dataset q;
  q.open(dm.conKib, "Kurse");
  q.first();
  tKursDaten k;
  // A nonzero counter shows that the read resets Summen rather than leaving it as it was.
  k.Summen.ZW = 4;
  GetKursDatenFromQuery(k, q);
  EXPECT_EQ(k.ID, 11);
  EXPECT_EQ(k.sID, "11");
  // A NULL integer column of a course reads as -1, meaning no value.
  for (int v : {k.Fach_ID, k.WochenStd, k.Min, k.Max, k.Jahrgang_ID, k.Farbe, k.RK_ID, k.Sortierung}) EXPECT_EQ(v, -1);
  EXPECT_EQ(k.WochenstdKL, 0.0);
  EXPECT_FALSE(k.SichtBar);
  EXPECT_TRUE(k.AufZeugnis);  // the column's default
  EXPECT_EQ(k.Summen.ZW, 0);  // counters cleared

  kib::Dataset kw;
  ChoiceRow(kw, "(1, NULL, NULL, 4, NULL, NULL)");
  // Presetting every wish to 9 proves the read overwrote each one. Unlike course fields, a NULL
  // wish reads as 0.
  tKursWuensche w{9, 9, 9, 9};
  GetKursWuenscheFromQuery(w, kw);
  EXPECT_EQ(w.W1, 0);
  EXPECT_EQ(w.W2, 0);
  EXPECT_EQ(w.W3, 4);
  EXPECT_EQ(w.ZW, 0);

  kib::Dataset s;
  s.open(dm.conKib, "Schueler", "ID", "WHERE ID = 3");
  s.first();
  tSchueler p;
  // The third argument picks the form of Geschlecht. These tests get the same results
  // KonvertiereGeschlecht gives for that number: 0 keeps it, 1 gives digits, 2 gives m/w.
  GetSchuelerFromQuery(p, s, 2, "ID");
  EXPECT_EQ(p.Jahrgang, -1);
  EXPECT_EQ(p.Status, -1);
  EXPECT_FALSE(p.Gesperrt);
}

TEST_F(KibMappingTest, IdsOfZeroOrLessAreStoredAsNull) {
  kib::Dataset q;
  ChoiceRow(q, "(1, 3, 5, 7, 9, 'WP')");
  q.edit();
  // The initializer order is W1, W2, W3, ZW, as the expectations show: only the positive 5
  // survives, in W3.
  KursWuensche2Query(tKursWuensche{0, -3, 5, -1}, q);
  tSchueler p;
  p.ID = 0;
  // An ID of 0 goes to Schueler_ID as NULL, as the wishes do.
  Schueler2Query(p, q, 0, "Schueler_ID");
  q.post();
  const kib::SqlRows r = dm.conKib.query("SELECT W1, W2, W3, ZW, Schueler_ID FROM KursWahlen");
  ASSERT_EQ(r.size(), 1);
  EXPECT_TRUE(r.rows[0][0].isNull());
  EXPECT_TRUE(r.rows[0][1].isNull());
  EXPECT_EQ(r.rows[0][2].toInt(), 5);
  EXPECT_TRUE(r.rows[0][3].isNull());
  EXPECT_TRUE(r.rows[0][4].isNull());
}

// KursDaten2Query is given a record with ID 0, yet 21 is expected back. So the ID column set by
// setValue is not overwritten.
TEST_F(KibMappingTest, CourseRecordRoundTripsThroughTheRow) {
  tKursDaten k = Kurs(0, "WP", "IF");
  k.SichtBar = true;
  k.EpochU = true;
  k.KurzBez = QString::fromUtf8("IF-Ü1");
  k.Fach_ID = 12;
  k.WochenStd = 3;
  k.LehrerKrz = "MEI";
  k.Zusatzkraft = "SCH";
  k.FortschreibungsArt = "D";
  k.ZeugnisBez = "Informatik";
  k.AufZeugnis = false;
  k.WochenstdKL = 2.5;
  k.WochenstdZK = 0.5;
  k.Min = 0;
  k.Max = 28;
  k.Tag = "Mo";
  k.Ort = "R 12";
  k.Jahrgang_ID = -1;  // none: stored as NULL, read back as -1
  k.ASDJahrgang = "07";
  k.Jahrgaenge = "07,08";
  k.Farbe = 16777215;
  k.RK_ID = 44;
  // Sortierung 0 is expected back as 0, so the zero-to-NULL rule does not reach this field.
  k.Sortierung = 0;
  kib::Dataset q;
  q.open(dm.conKib, "Kurse");
  q.append();
  q.setValue("ID", 21);
  KursDaten2Query(k, q);
  q.post();
  // Flags are stored as '+' or '-' text, and concatenating two columns checks both at once.
  EXPECT_EQ(dm.conKib.scalar("SELECT Sichtbar || EpochU FROM Kurse").toString(), "++");
  EXPECT_TRUE(dm.conKib.scalar("SELECT Jahrgang_ID FROM Kurse").isNull());

  tKursDaten back;
  // The dataset is still on the posted row, so this reads back exactly what was written.
  GetKursDatenFromQuery(back, q);
  k.ID = 21;
  k.sID = "21";
  // Packs the compared fields into a tuple so that one == checks them all; Summen is left out.
  const auto felder = [](const tKursDaten& x) {
    return std::make_tuple(x.ID, x.sID, x.SichtBar, x.EpochU, x.KurzBez, x.KursArt, x.Fach_ID, x.FachKrz, x.WochenStd,
                           x.LehrerKrz, x.Zusatzkraft, x.FortschreibungsArt, x.ZeugnisBez, x.AufZeugnis, x.WochenstdKL,
                           x.WochenstdZK, x.Min, x.Max, x.Tag, x.Ort, x.Jahrgang_ID, x.ASDJahrgang, x.Jahrgaenge,
                           x.Farbe, x.RK_ID, x.Sortierung);
  };
  EXPECT_TRUE(felder(back) == felder(k));
}

// Jahrgang is stored as text here: '' for pupil 1, ' 8 ' for pupil 2, 'sieben' for pupil 4.
TEST_F(KibMappingTest, AValueThatIsNoNumberStopsTheRead) {
  dm.conKib.exec(
      "UPDATE Schueler SET Jahrgang = 'sieben' WHERE ID = 4; UPDATE Schueler SET Jahrgang = ' 8 ' "
      "WHERE ID = 2; UPDATE Schueler SET Jahrgang = '' WHERE ID = 1");
  kib::Dataset s;
  s.open(dm.conKib, "Schueler", "ID", {}, "ORDER BY ID");
  tSchueler p;
  s.first();
  GetSchuelerFromQuery(p, s, 0, "ID");
  // Surrounding blanks are trimmed, so ' 8 ' reads as 8.
  EXPECT_EQ(p.Jahrgang, -1);  // empty text: no value
  s.next();
  GetSchuelerFromQuery(p, s, 0, "ID");
  EXPECT_EQ(p.Jahrgang, 8);
  // Two steps skip pupil 3 and land on pupil 4, whose text is not a number and makes the read
  // throw.
  s.next();
  s.next();
  EXPECT_THROW(GetSchuelerFromQuery(p, s, 0, "ID"), kib::SqlError);
}

// --- pupils ---------------------------------------------------------------------------

TEST(KibMappingGeschlecht, KnownCodesMapAndUnknownOnesStayUnknown) {
  // Each case lists the input, its digit form and its m/w form. Unknown codes pass through
  // unchanged in both directions, while " 4 " is trimmed.
  struct Fall {
    const char* ein;
    const char* ziffer;
    const char* mw;
  };
  const Fall faelle[] = {
      {"m", "3", "m"},   {"M", "3", "m"}, {"w", "4", "w"}, {"W", "4", "w"}, {"3", "3", "m"}, {"4", "4", "w"},
      {" 4 ", "4", "w"}, {"", "", ""},    {"x", "x", "x"}, {"5", "5", "5"}, {"d", "d", "d"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(Geschlecht2Ziffer(f.ein), QString(f.ziffer)) << f.ein;
    EXPECT_EQ(Geschlecht2MW(f.ein), QString(f.mw)) << f.ein;
    // Mode 0 hands the input back untouched, even " 4 " with its blanks.
    EXPECT_EQ(KonvertiereGeschlecht(f.ein, 0), QString(f.ein));
    EXPECT_EQ(KonvertiereGeschlecht(f.ein, 1), QString(f.ziffer));
    EXPECT_EQ(KonvertiereGeschlecht(f.ein, 2), QString(f.mw));
  }
}

// A choice row carries only some pupil columns, so the fields it lacks are cleared to 0, false or
// a null string. For NULL columns of table Schueler they are -1 instead.
TEST_F(KibMappingTest, PupilOfAChoiceRowLeavesTheTableOnlyFieldsCleared) {
  dm.conKib.execute(
      "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, "
      "ASDJahrgang) VALUES (1, 1, '7a', 'Meierling', 'Ida', '4', '2012-03-04', '07')");
  kib::Dataset kw;
  kw.open(dm.conKib, "KursWahlen");
  kw.first();
  tSchueler p;
  GetSchuelerFromQuery(p, kw, 2, "Schueler_ID");
  EXPECT_EQ(p.ID, 1);
  EXPECT_EQ(p.sID, "1");
  // VorNachName is built as "Nachname, Vorname".
  EXPECT_EQ(p.VorNachName, "Meierling, Ida");
  EXPECT_EQ(p.Geschlecht, "w");
  EXPECT_EQ(p.Geburtsdatum, "2012-03-04");
  EXPECT_EQ(p.ASDJahrgang, "07");
  EXPECT_EQ(GetASDJahrgangFromQuery(kw), "07");
  EXPECT_EQ(p.Jahrgang, 0);
  EXPECT_EQ(p.Status, 0);
  EXPECT_FALSE(p.Gesperrt || p.FotoVorhanden);
  EXPECT_EQ(p.GSEmpfehlung, QString());

  kib::Dataset s;
  s.open(dm.conKib, "Schueler", "ID", "WHERE ID = 1");
  s.first();
  // The same record is reused; reading the Schueler row overwrites every field the choice row left
  // cleared.
  GetSchuelerFromQuery(p, s, 0, "ID");
  EXPECT_EQ(p.Geschlecht, "4");
  EXPECT_EQ(p.Jahrgang, 7);
  EXPECT_EQ(p.Status, 2);
  EXPECT_TRUE(p.Gesperrt && p.FotoVorhanden);
  EXPECT_EQ(p.GSEmpfehlung, "G");

  // Written to a choice row with digits, whatever form the record holds.
  kw.edit();
  p.Geschlecht = "w";
  // With mode 1, the record's "w" is written to the row as "4".
  Schueler2Query(p, kw, 1, "Schueler_ID");
  kw.post();
  EXPECT_EQ(dm.conKib.scalar("SELECT Geschlecht FROM KursWahlen").toString(), "4");
}

// Only pupil 2 is in the dictionary, with Geschlecht already in m/w form. Pupils found only in the
// table come from the row.
TEST_F(KibMappingTest, PupilIsFoundByExactNamesOnly) {
  tSchueler meier;
  meier.ID = 2;
  meier.sID = "2";
  meier.Klasse = "7a";
  meier.Nachname = "Meier";
  meier.Vorname = "Ida";
  meier.Geschlecht = "w";
  KibDat.dicSchueler.insert(2, meier);

  struct Fall {
    QString klasse, nachname, vorname;
    int id;  // 0: not found
  };
  // A match needs class and both names equal, with the same case. A prefix, a % or a quoted
  // condition is compared as plain text. Two matching pupils count as not found.
  const Fall faelle[] = {
      {"7a", "Meier", "Ida", 2},
      {"7a", "Meierling", "Ida", 1},  // not in the dictionary: taken from the row
      {"7a", "Meie", "Ida", 0},
      {"7a", "meier", "Ida", 0},
      {"7a", "Meier' OR '1'='1", "Ida", 0},
      {"7a", "%", "%", 0},
      {"7c", QString::fromUtf8("O'Brien; DROP TABLE Schueler"), "Ole", 5},
      {"7b", "Schulz", "Tom", 0},  // two pupils of that name
  };
  for (const Fall& f : faelle) {
    tSchueler p;
    p.ID = 77;
    p.Klasse = f.klasse;
    p.Nachname = f.nachname;
    p.Vorname = f.vorname;
    EXPECT_EQ(FindSchuelerInDB(p), f.id != 0) << f.nachname.toStdString();
    if (f.id == 0) {
      // On failure the record is left exactly as passed in.
      EXPECT_EQ(p.ID, 77);  // unchanged
      EXPECT_EQ(p.Nachname, f.nachname);
    } else {
      EXPECT_EQ(p.ID, f.id);
      EXPECT_EQ(p.Nachname, f.nachname);
      EXPECT_EQ(p.sID, QString::number(f.id));
    }
  }
  // The count is still 5, so none of the lookups changed table Schueler.
  EXPECT_EQ(dm.conKib.scalar("SELECT COUNT(*) FROM Schueler").toInt(), 5);

  tSchueler ausDic;
  ausDic.Klasse = "7a";
  ausDic.Nachname = "Meierling";
  ausDic.Vorname = "Ida";
  // Pupil 1 is read from the row, where Geschlecht is '4'. The found record holds "w".
  ASSERT_TRUE(FindSchuelerInDB(ausDic));
  EXPECT_EQ(ausDic.Geschlecht, "w");  // the dictionary's form
  EXPECT_EQ(ausDic.VorNachName, "Meierling, Ida");

  // With the connection closed, even the pupil held in the dictionary is no longer found.
  dm.CloseDBKib();
  tSchueler p = meier;
  EXPECT_FALSE(FindSchuelerInDB(p));
}

// The record is compared with the dictionary entry under its ID.
TEST_F(KibMappingTest, PupilIsUnchangedOnlyWithTheSameNamesAndClass) {
  tSchueler p;
  p.ID = 2;
  p.Klasse = "7a";
  p.Nachname = "Meier";
  p.Vorname = "Ida";
  KibDat.dicSchueler.insert(2, p);
  EXPECT_TRUE(IsSchuelerUnveraendert(p));
  // Changing the class, the case of a name, adding a trailing blank or using ID 3 (not in the
  // dictionary) each counts as a change. The unary + turns the captureless lambdas into function
  // pointers, so the list has a single element type.
  for (auto change : {+[](tSchueler& s) { s.Klasse = "7b"; }, +[](tSchueler& s) { s.Nachname = "meier"; },
                      +[](tSchueler& s) { s.Vorname = "Ida "; }, +[](tSchueler& s) { s.ID = 3; }}) {
    tSchueler q = p;
    change(q);
    EXPECT_FALSE(IsSchuelerUnveraendert(q));
  }
}

// --- course kind and subject of a choice -----------------------------------------------

TEST_F(KibMappingTest, KindAndSubjectComeFromTheDecidingCourse) {
  // A fixed clock makes the Update stamp predictable, written as "yyyy-MM-dd hh:mm:ss".
  SetNowForTests(QDateTime(QDate(2025, 2, 3), QTime(7, 8, 9)));
  struct Fall {
    const char* werte;  // (ID, W1, W2, W3, ZW, KursArt)
    const char* art;
    const char* fach;
  };
  // ZW decides before the wishes, and a zero counts as absent. With no course at all both columns
  // get "#"; with an unknown course they get empty text. The DK course 7 keeps a row kind of G or
  // E, and otherwise yields DK.
  const Fall faelle[] = {
      {"(1, NULL, NULL, 3, NULL, NULL)", "WP", "IF"},   // only W3
      {"(1, 0, 5, NULL, 0, NULL)", "AG", "CH"},         // ZW and W1 zero: W2
      {"(1, 3, 5, NULL, 9, 'X')", "E", "D"},            // the assignment decides
      {"(1, NULL, NULL, NULL, NULL, 'WP')", "#", "#"},  // nothing
      {"(1, NULL, NULL, NULL, 7, 'G')", "G", "M"},      // DK taken at basic level
      {"(1, NULL, NULL, NULL, 7, 'E')", "E", "M"},
      {"(1, 7, NULL, NULL, NULL, 'X')", "DK", "M"},
      {"(1, NULL, NULL, NULL, 7, NULL)", "DK", "M"},
      {"(1, 42, NULL, NULL, NULL, 'WP')", "", ""},  // a course that is not there
  };
  for (const Fall& f : faelle) {
    kib::Dataset q;
    ChoiceRow(q, f.werte);
    q.edit();
    SetKursWahlKursArtUndFach(q, true);
    q.post();
    const kib::SqlRows r = dm.conKib.query("SELECT KursArt, KursFach, \"Update\" FROM KursWahlen");
    EXPECT_EQ(r.rows[0][0].toString(), QString(f.art)) << f.werte;
    EXPECT_EQ(r.rows[0][1].toString(), QString(f.fach)) << f.werte;
    EXPECT_EQ(r.rows[0][2].toString(), "2025-02-03 07:08:09");
  }

  kib::Dataset q;
  ChoiceRow(q, "(1, 3, NULL, NULL, NULL, NULL)");
  q.edit();
  // With false the kind and subject are still set, but the Update column stays NULL.
  SetKursWahlKursArtUndFach(q, false);
  q.post();
  EXPECT_TRUE(dm.conKib.scalar("SELECT \"Update\" FROM KursWahlen").isNull());
}

// --- checks -------------------------------------------------------------------------------

TEST_F(KibMappingTest, FixedChoiceIsReportedOnlyWhenAsked) {
  kib::Dataset q;
  // A dataset that is not open reads as not fixed.
  EXPECT_FALSE(IsKursWahlFixiert(q, true));  // closed
  dm.conKib.exec("INSERT INTO KursWahlen (ID, Fixiert) VALUES (1, '+'), (2, '-'), (3, NULL)");
  q.open(dm.conKib, "KursWahlen", "ID", {}, "ORDER BY ID");
  q.first();
  {
    // The script answers each dialog with mrOk and records what was shown. Its scope ends before
    // the later call with false, which shows nothing.
    kibtest::DialogScript script({mrOk});
    EXPECT_TRUE(IsKursWahlFixiert(q, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Kurswahl ist fixiert - Änderungen nicht möglich!"));
  }
  EXPECT_TRUE(IsKursWahlFixiert(q, false));
  q.next();
  // '-' and NULL in Fixiert both read as not fixed.
  EXPECT_FALSE(IsKursWahlFixiert(q, true));
  q.next();
  EXPECT_FALSE(IsKursWahlFixiert(q, true));
}

TEST_F(KibMappingTest, CourseNumberCheck) {
  struct Fall {
    const char* text;
    bool ok;
  };
  // Empty, blank and "0" pass, and so do the dictionary numbers 3 and 9, even with blanks around
  // them. 8 is not defined, and "00" fails even though "0" passes. Negative, non-numeric and
  // overlong text also fail.
  const Fall faelle[] = {{"", true},     {" ", true},   {"0", true},   {" 0 ", true},
                         {"3", true},    {" 9 ", true}, {"8", false},  {"-3", false},
                         {"abc", false}, {"3a", false}, {"00", false}, {"9999999999", false}};
  for (const Fall& f : faelle) EXPECT_EQ(CheckKursNummer(f.text, false), f.ok) << f.text;

  kibtest::DialogScript script({mrOk});
  // With true, the failed check shows one message naming the number.
  EXPECT_FALSE(CheckKursNummer("8", true));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Kurs mit der Nummer <8> ist nicht definiert!");
}

// This test has no fixture, so no course names resolve and the wishes are compared as text, case
// included. Empty wishes never count as doubled, and three equal wishes still give one message.
TEST(KibMappingWuensche, DoubledWishesGiveOneMessageAboutTheFirst) {
  struct Fall {
    const char *w1, *w2, *w3;
    const char* doppelt;  // nullptr: not doubled
  };
  const Fall faelle[] = {
      {"Bio", "bio", "", nullptr}, {"", "", "", nullptr}, {"Bio", "Ch", "Ph", nullptr}, {"Bio", "Bio", "Bio", "Bio"},
      {"a", "b", "b", "b"},        {"a", "b", "a", "a"},  {"", "x", "x", "x"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(CheckWuenscheDoppelt(f.w1, f.w2, f.w3, false), f.doppelt == nullptr) << f.w1 << f.w2 << f.w3;
    if (!f.doppelt) continue;
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(CheckWuenscheDoppelt(f.w1, f.w2, f.w3, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction,
              QString::fromUtf8("Der Kurs '%1' wurde doppelt gewünscht!").arg(f.doppelt));
  }
}

// A wish names a course by number or by short name in any case; two wishes
// naming the same course are doubled however they are written.
TEST_F(KibMappingTest, DoubledWishesCompareTheCoursesTheyName) {
  // The profile is saved and widened to "alle" for kinds and years; it is restored at the end.
  const TKursProfil profil = KibDat.KursProfil;
  KibDat.KursProfil = TKursProfil{};
  KibDat.KursProfil.KursArten = "alle";
  KibDat.KursProfil.ASDJahrgaenge = "alle";
  KibDat.dicKursDaten[3].KurzBez = "Bio";
  KibDat.dicKursDaten[5].KurzBez = "Ch";
  struct Fall {
    const char *w1, *w2, *w3;
    const char* doppelt;  // nullptr: not doubled
  };
  // "Bio" and "BIO" resolve to course 3 through its short name, ignoring case, and "5" is course
  // 5. The message names the earlier of the pair as written, e.g. "3" for Ch/3/BIO. "Ph" names no
  // course and stays plain text.
  const Fall faelle[] = {
      {"Bio", "bio", "", "Bio"},  {"Ch", "3", "BIO", "3"},   {"Bio", "Ch", "5", "Ch"},
      {"Bio", "Ch", "", nullptr}, {"Ph", "ph", "", nullptr}, {" 3", "Ch", "", nullptr},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.w1) + "/" + f.w2 + "/" + f.w3);
    EXPECT_EQ(CheckWuenscheDoppelt(f.w1, f.w2, f.w3, false), f.doppelt == nullptr);
    if (!f.doppelt) continue;
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(CheckWuenscheDoppelt(f.w1, f.w2, f.w3, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction,
              QString::fromUtf8("Der Kurs '%1' wurde doppelt gewünscht!").arg(f.doppelt));
  }
  KibDat.KursProfil = profil;
}

// A narrow profile leaves courses out of the dictionary; a choice naming one
// is still a valid choice, and takes kind and subject from table Kurse.
TEST_F(KibMappingTest, CoursesOutsideTheProfileAreCheckedAndDerivedFromTheTable) {
  // Course 11 exists only in table Kurse. Course 3 is also in the table, with kind ZZ, so the
  // second derivation shows which source wins.
  dm.conKib.exec(
      "INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz) VALUES (11, 'Ph-LK', 'LK', 'PH'), (3, 'x', 'ZZ', 'ZZ')");
  // The check finds 11 in the table and trims the blanks around it; 12 is in neither place.
  EXPECT_TRUE(CheckKursNummer(" 11 ", false));
  EXPECT_FALSE(CheckKursNummer("12", false));
  kib::Dataset q;
  ChoiceRow(q, "(1, NULL, 11, NULL, NULL, 'X')");
  q.edit();
  SetKursWahlKursArtUndFach(q, false);
  EXPECT_EQ(q.value("KursArt").toString(), "LK");
  EXPECT_EQ(q.value("KursFach").toString(), "PH");
  // A course the dictionary holds is taken from there.
  q.setValue("ZW", 3);
  SetKursWahlKursArtUndFach(q, false);
  EXPECT_EQ(q.value("KursArt").toString(), "WP");
  EXPECT_EQ(q.value("KursFach").toString(), "IF");
  // Nothing was posted, so cancelling discards both derivations.
  q.cancel();
}
