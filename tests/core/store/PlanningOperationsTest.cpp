// The operations of the data module on courses and course choices: writing
// a course back, bulk deletions, single assignments, batch inserts, course
// IDs in choices and new IDs, each with its protocol rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/OtherProgram.h"

using namespace kurstest;

namespace {

class KursOps : public KursPlan {
 protected:
  tKursDaten Kurs(int id) { return KibDat.dicKursDaten.value(id); }
  QString Kurse() { return IDs("Kurse"); }
  QString Wahlen() { return IDs("KursWahlen"); }
  TKursWahl KW(int schuelerID, tKursWuensche w, const QString& klasse = {}, const QString& name = {}) {
    TKursWahl kw;
    kw.Schueler = KibDat.dicSchueler.value(schuelerID);
    kw.Schueler.ID = schuelerID;
    if (!klasse.isEmpty()) kw.Schueler.Klasse = klasse;
    if (!name.isEmpty()) kw.Schueler.Nachname = name;
    kw.Wuensche = w;
    return kw;
  }
};

}  // namespace

// --- course data ------------------------------------------------------------------

TEST_F(KursOps, EditKursDatenWithoutDifferenceWritesNothing) {
  const QString vorher = Dump("Kurse");
  EXPECT_TRUE(dm.EditKursDaten(Kurs(3), 'e'));
  EXPECT_EQ(Dump("Kurse"), vorher);
  EXPECT_EQ(Protokoll(),
            QStringList{U("Kursdaten - ändern: 3, F-1: keine Unterschiede: Kursdaten wurden nicht geändert.")});
  EXPECT_FALSE(dm.EditKursDaten(Kurs(3), 'x'));
  tKursDaten fehlt = Kurs(3);
  fehlt.ID = 77;
  EXPECT_FALSE(dm.EditKursDaten(fehlt, 'E'));
}

TEST_F(KursOps, EditKursDatenKeepsCodesAndIDsTogether) {
  tKursDaten k = Kurs(1);
  k.FachKrz = "M";  // as the course dialog leaves it: code and ID
  k.Fach_ID = 11;
  k.Min = 8;
  k.WochenstdKL = 2.5;
  k.Jahrgang_ID = -1;  // unknown: the stored ID stays while the code stays
  k.KursArt = "LK";    // the course dialog edits the kind too
  EXPECT_TRUE(dm.EditKursDaten(k, 'e'));
  EXPECT_EQ(
      Wert("SELECT FachKrz || Fach_ID || '/' || Min || '/' || WochenstdKL || '/' || Jahrgang_ID || '/' || KursArt "
           "|| '/' || \"Update\" FROM Kurse WHERE ID = 1")
          .toString(),
      "M11/8/2.5/1/LK/2026-03-02 10:11:12");
  EXPECT_EQ(Protokoll().last(), U("Kursdaten - ändern: 1, Bio-1: Kursdaten wurden geändert."));
  // The choice it decides follows; one that only wishes it does not.
  EXPECT_EQ(Wahl(1), "1|3||1|LK|M");
  EXPECT_EQ(Wahl(4), "4|1|||LK|E");

  // A new year-group code without its ID: the ID follows the code.
  k.ASDJahrgang = "07";
  EXPECT_TRUE(dm.EditKursDaten(k, 'e'));
  EXPECT_EQ(Wert("SELECT ASDJahrgang || '/' || Jahrgang_ID FROM Kurse WHERE ID = 1").toString(), "07/3");
  k.ASDJahrgang = "";
  EXPECT_TRUE(dm.EditKursDaten(k, 'e'));
  EXPECT_EQ(Wert("SELECT IFNULL(ASDJahrgang, 'NULL') || '/' || IFNULL(Jahrgang_ID, 'NULL') FROM Kurse WHERE ID = 1")
                .toString(),
            "NULL/NULL");
}

// Short name, kind and year group of another course: refused before
// anything is written, so choices resolved by short name stay unambiguous.
TEST_F(KursOps, EditKursDatenRefusesADuplicateShortName) {
  const QString kurse = Dump("Kurse"), wahlen = Dump("KursWahlen");
  tKursDaten k = Kurs(5);
  k.KurzBez = "Bio-1";
  k.ASDJahrgang = "05";
  k.Jahrgang_ID = 1;
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.EditKursDaten(k, 'e'));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Die Kursbezeichnung <Bio-1> ist bereits vergeben!");
  EXPECT_EQ(Dump("Kurse"), kurse);
  EXPECT_EQ(Dump("KursWahlen"), wahlen);
  k.KursArt = "AG";  // another kind: a course of its own
  EXPECT_TRUE(dm.EditKursDaten(k, 'e'));
  EXPECT_EQ(Wahl(5), "|||5|AG|BI");
}

// --- bulk deletions -------------------------------------------------------------------

TEST_F(KursOps, LoescheAlleKurseDeletesTheProfileCoursesAndTheirNumbers) {
  SetProfil("WP", "alle");
  EXPECT_TRUE(dm.LoescheAlleKurse(&main, "Kurse werden gelöscht"));
  EXPECT_FALSE(LoeschFehler);
  EXPECT_EQ(Kurse(), "2,4");
  EXPECT_EQ(main.progress, (QStringList{U("start 3 Kurse werden gelöscht"), "stop"}));
  EXPECT_EQ(main.advances, 3);
  // No choice names a deleted course; kind and subject follow what is left.
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE W1 IN (1,3,5) OR W2 IN (1,3,5) OR W3 IN (1,3,5) "
                 "OR ZW IN (1,3,5)")
                .toInt(),
            0);
  EXPECT_EQ(Wahl(1), "||||#|#");
  EXPECT_EQ(Wahl(2), "||||#|#");
  EXPECT_EQ(Wahl(3), "2|||2|G|M");
  EXPECT_EQ(Wahl(4), "4||||LK|E");
  EXPECT_EQ(Wahlen(), "1,2,3,4,5");  // the rows stay
  EXPECT_EQ(Protokoll(), QStringList{U("Alle Kurse wurden gelöscht.")});
}

TEST_F(KursOps, BulkDeletionsStopAtTheFirstFailedRow) {
  db().exec(
      "CREATE TRIGGER k BEFORE DELETE ON Kurse WHEN old.ID = 3 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"
      "CREATE TRIGGER w BEFORE DELETE ON KursWahlen WHEN old.ID = 2 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.LoescheAlleKurse(nullptr, "x"));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Kurs löschen: 3, F-1: Fehler beim Zugriff auf die Tabelle Kurse"));
  }
  EXPECT_TRUE(LoeschFehler);
  // All or nothing: the courses deleted before the failure are back, and
  // the choices still name them.
  EXPECT_EQ(Kurse(), "1,2,3,4,5");
  EXPECT_EQ(Wahl(1), "1|3||1|WP|BI");
  EXPECT_EQ(Wahl(3), "2|||2|G|M");
  EXPECT_EQ(Protokoll().last(), U("Fehler beim Löschen aller Kurse!"));
  EXPECT_EQ(db().transactionDepth(), 0);

  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.LoescheKursWahlen(&main, "y", false));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction,
              U("Kurswahl löschen: 5a, Schmidt, Lea, Zuw.:0: Fehler beim Zugriff auf die Tabelle Kurswahlen"));
  }
  EXPECT_EQ(Wahlen(), "2,3,4,5");
  EXPECT_EQ(Protokoll().last(), U("Fehler beim Löschen aller Kurswahlen!"));
  EXPECT_EQ(db().transactionDepth(), 0);

  db().exec("DROP TRIGGER w;");
  EXPECT_TRUE(dm.LoescheKursWahlen(nullptr, "y", false));
  EXPECT_FALSE(LoeschFehler);
  EXPECT_EQ(Wahlen(), "");
  EXPECT_EQ(Protokoll().last(), U("Alle Kurswahlen wurden gelöscht."));
}

TEST_F(KursOps, LoescheKursWahlenOnlyThoseOfTheProfileWhenFiltered) {
  SetProfil("LK,DK", "alle");
  EXPECT_TRUE(dm.LoescheKursWahlen(nullptr, "x", true));
  EXPECT_EQ(Wahlen(), "1,2,5");  // 3 (G of DK) and 4 (LK) were in the profile
}

// --- single choices -------------------------------------------------------------------

TEST_F(KursOps, EditKursWahlenFindsTheRowOfThePupilAndAssignment) {
  int id = 0;
  // A pupil's row without assignment is found as well.
  TKursWahl kw = KW(101, W(5, 1, 0, 0));
  kw.Note = "2+";
  kw.Fixiert = true;
  ASSERT_TRUE(dm.EditKursWahlen(kw, 'e', id));
  EXPECT_EQ(id, 2);
  EXPECT_EQ(Wahl(2), "5|1|||WP|BI");
  EXPECT_EQ(
      Wert("SELECT Note || Fixiert || IFNULL(Hinweise, 'NULL') || Geschlecht FROM KursWahlen WHERE ID = 2").toString(),
      "2++NULLw");
  EXPECT_EQ(Protokoll().last(), U("Kurswahlen - ändern [0, ]: 5a, Schmidt, Lea"));

  // '-' on a row with wishes empties the assignment; on one without deletes it.
  ASSERT_TRUE(dm.EditKursWahlen(KW(100, W(0, 0, 0, 1)), '-', id));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Wahl(1), "1|3|||WP|BI");
  ASSERT_TRUE(dm.EditKursWahlen(KW(102, W(0, 0, 0, 5)), '-', id));
  EXPECT_EQ(id, 5);
  EXPECT_EQ(Wahl(5), "-");
  EXPECT_EQ(Protokoll().last(), U("Kurswahlen - löschen [5, Bio-2]: 6b, Özdemir, Ida"));

  EXPECT_FALSE(dm.EditKursWahlen(KW(100, W(0, 0, 0, 4)), '-', id));
  EXPECT_EQ(id, -1);
  EXPECT_FALSE(dm.EditKursWahlen(KW(100, W(0, 0, 0, 1)), '+', id));
}

TEST_F(KursOps, EditKursWahlenZWChangesOneAssignment) {
  struct Case {
    const char* name;
    QChar mode;
    int id, schueler;
    QString ka;
    int zw;
    bool ok;
    int row;         // row to look at afterwards
    QString stored;  // that row, "-" when deleted
    QString protokoll;
  };
  const Case cases[] = {
      {"remove, wishes stay", '-', 1, -1, "", 0, true, 1, "1|3|||WP|BI",
       U("Kurswahlen - Zuweisung löschen [Bio-1]: 5a, Müller, Max")},
      {"remove, row without wishes goes", '-', 5, -1, "", 0, true, 5, "-",
       U("Kurswahlen - Datensatz löschen [Bio-2]: 6b, Özdemir, Ida")},
      {"change to DK with G", 'e', 4, -1, "G", 2, true, 4, "4|1||2|G|M",
       U("Kurswahlen - Zuweisung ändern [M-E, G]: 6b, Klein, Tom")},
      {"G on a course that is no DK", 'e', 4, -1, "G", 5, true, 4, "4|1||5|WP|BI",
       U("Kurswahlen - Zuweisung ändern [Bio-2, G]: 6b, Klein, Tom")},
      {"add with E", '+', -1, 106, "E", 2, true, 6, "|||2|E|M",
       U("Kurswahlen - Zuweisung hinzufügen [M-E, E]: 7c, Berg, Ole")},
      {"add for an unknown pupil", '+', -1, 999, "", 2, false, 6, "-",
       U("Kurswahlen - Zuweisung hinzufügen [M-E]: Fehler: Schülerdaten nicht gefunden: 999")},
      {"add the same course twice", '+', -1, 102, "", 5, false, 6, "-",
       U("Kurswahlen - Zuweisung hinzufügen [Bio-2]: 6b, Özdemir, Ida: Fehler: Zuweisung ist bereits vorhanden")},
      {"change to a course the pupil is assigned to in another row", 'e', 3, -1, "", 5, false, 3, "2|||2|G|M",
       U("Kurswahlen - Zuweisung ändern [Bio-2]: 6b, Özdemir, Ida: Fehler: Zuweisung ist bereits vorhanden")},
      {"change a fixed row", 'e', 2, -1, "", 5, false, 2, "3||||WP|F",
       U("Kurswahlen - Zuweisung ändern [Bio-2]: 5a, Schmidt, Lea: Fehler: Kurswahl ist fixiert - Änderungen nicht "
         "möglich!")},
      {"remove from a fixed row", '-', 2, -1, "", 0, false, 2, "3||||WP|F",
       U("Kurswahlen - Zuweisung löschen []: 5a, Schmidt, Lea: Fehler: Kurswahl ist fixiert - Änderungen nicht "
         "möglich!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Erzeuge();  // every case on the fixture as it was
    EXPECT_EQ(dm.EditKursWahlenZW(c.mode, c.id, c.schueler, c.ka, c.zw), c.ok);
    EXPECT_FALSE(GruppenProzessAktiv());
    EXPECT_EQ(Wahl(c.row), c.stored);
    EXPECT_EQ(Protokoll(), QStringList{c.protokoll});
  }
}

TEST_F(KursOps, EditKursWahlenZWEndsTheBulkFlagAfterAnError) {
  db().exec("CREATE TRIGGER w BEFORE UPDATE ON KursWahlen BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
  {
    TGruppenProzess aussen;
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.EditKursWahlenZW('e', 1, -1, "", 5));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction,
              U("Kurswahlen - Zuweisung ändern [Bio-2]: Fehler beim Zugriff auf die Tabelle Kurswahlen"));
    EXPECT_TRUE(GruppenProzessAktiv());  // the caller's own bulk operation goes on
  }
  EXPECT_FALSE(GruppenProzessAktiv());
}

TEST_F(KursOps, InsertKursWahlenSkipsMissingPupils) {
  QMap<int, TKursWahl> dic;
  dic.insert(1, KW(104, W(5, 0, 0, 2)));
  dic[1].KursArt = "E";
  dic[1].Note = "3";
  dic.insert(2, KW(999, W(1, 0, 0, 0), "9z", "Fremd"));
  dic.insert(3, KW(106, W(0, 0, 0, 4)));
  dic[3].Fixiert = true;
  int id = 0;
  EXPECT_FALSE(dm.InsertKursWahlen(&main, dic, "Import", id));
  EXPECT_EQ(id, 7);
  EXPECT_EQ(Wahlen(), "1,2,3,4,5,6,7");
  EXPECT_EQ(Wahl(6), "5|||2|E|M");
  EXPECT_EQ(Wert("SELECT Schueler_ID || Nachname || Geschlecht FROM KursWahlen WHERE ID = 7").toString(), "106Bergm");
  EXPECT_EQ(Protokoll(),
            (QStringList{U("Kurswahlen - aufnehmen [7c: Neu, Nina]: ZW: 2/W1: 5/W2: 0/W3: 0/Kursart: E/Kursfach: M/"
                           "Note: 3/Fix: -"),
                         U("Kurswahlen - aufnehmen [9z: Fremd, ]: Fehler: Schülerdaten nicht gefunden: 999"),
                         U("Kurswahlen - aufnehmen [7c: Berg, Ole]: ZW: 4/W1: 0/W2: 0/W3: 0/Kursart: LK/Kursfach: E/"
                           "Note: /Fix: +")}));
  EXPECT_EQ(main.progress, (QStringList{"start 3 Import", "stop"}));

  QMap<int, TKursWahl> leer;
  EXPECT_FALSE(dm.InsertKursWahlen(&main, leer, "Import", id));
}

namespace {

// A new choice row as the data module wrote it through the dataset before:
// append, the record's fields by name, the derived kind and subject, post.
void AlsDatensatzEinfuegen(TDMKib& dm, const TKursWahl& kw) {
  kib::Dataset q;
  q.open(dm.conKib, "KursWahlen", "ID", "0 = 1", "ID");
  q.append();
  Schueler2Query(KibDat.dicSchueler.value(kw.Schueler.ID), q, 2, "Schueler_ID");
  KursWuensche2Query(kw.Wuensche, q);
  q.setValue("Note", kw.Note.isEmpty() ? QVariant() : QVariant(kw.Note));
  q.setValue("Hinweise", QVariant());
  SetKibFeldFlag(q, "Fixiert", kw.Fixiert);
  if (!kw.KursArt.isEmpty()) q.setValue("KursArt", kw.KursArt);
  SetKursWahlKursArtUndFach(q, true);
  q.post();
}

}  // namespace

// The batch insert writes its rows with one prepared statement: each row
// must be stored exactly as the dataset stored it, value and type of every
// column (NULL against empty text, numbers against texts).
TEST_F(KursOps, InsertKursWahlenStoresTheRowsTheDatasetStored) {
  db().exec(QString::fromUtf8(
      "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, Status) "
      "VALUES (107, '7c', 'Größe-Äußerlich', '', NULL, NULL, '', 3, 2),"
      " (108, NULL, 'Ünal', NULL, 'x', '', NULL, NULL, 2);"));
  ASSERT_TRUE(dm.GetDicSchueler());
  struct Fall {
    int schueler;
    tKursWuensche w;
    const char* kursArt;
    const char* note;
    bool fix;
  };
  const Fall faelle[] = {
      {104, W(5, 0, 0, 2), "E", "3", false},   // differentiation course at the given level
      {106, W(0, 0, 0, 4), "", "", true},      // no level given, another kind: derived
      {107, W(2, -1, 0, 0), "", "2-", false},  // wish of a differentiation course without level; negative ID
      {107, W(0, 0, 0, 0), "", "", false},     // no course at all
      {108, W(1, 3, 5, 2), "G", "", true},     // umlauts, NULL and empty fields of the pupil
      {108, W(0, 0, 0, 2), "X", "ä", false},   // a level that is none: the kind of the course
  };
  QMap<int, TKursWahl> dic;
  int n = 0;
  for (const Fall& f : faelle) {
    TKursWahl kw = KW(f.schueler, f.w);
    kw.KursArt = QString::fromUtf8(f.kursArt);
    kw.Note = QString::fromUtf8(f.note);
    kw.Fixiert = f.fix;
    dic.insert(++n, kw);
  }
  const int erste = Wert("SELECT MAX(ID) FROM KursWahlen").toInt() + 1;
  int id = 0;
  ASSERT_TRUE(dm.InsertKursWahlen(&main, dic, "Import", id));
  EXPECT_EQ(id, erste + n - 1);
  for (const TKursWahl& kw : std::as_const(dic)) AlsDatensatzEinfuegen(dm, kw);

  QStringList spalten;
  for (const QString& c : db().columnNames("KursWahlen"))
    if (c != "ID") spalten << "typeof(\"" + c + "\") || ':' || quote(\"" + c + "\")";
  ASSERT_EQ(spalten.size(), 17);
  const QString sql = "SELECT " + spalten.join(", ") + " FROM KursWahlen WHERE ID = ?1";
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const kib::SqlRows neu = db().query(sql, {erste + i});
    const kib::SqlRows alt = db().query(sql, {erste + n + i});
    ASSERT_EQ(neu.size(), 1);
    ASSERT_EQ(alt.size(), 1);
    for (int c = 0; c < spalten.size(); ++c)
      EXPECT_EQ(neu.rows[0][c].toString(), alt.rows[0][c].toString()) << spalten[c].toStdString();
  }
  // The cases reach what they are there for.
  EXPECT_EQ(Wert("SELECT KursArt || '|' || Geschlecht || '|' || typeof(Geburtsdatum) || typeof(Note) FROM "
                 "KursWahlen WHERE ID = ?1",
                 {erste + 2})
                .toString(),
            "DK||texttext");
  EXPECT_EQ(Wert("SELECT KursArt || KursFach || typeof(Note) || typeof(W1) FROM KursWahlen WHERE ID = ?1", {erste + 3})
                .toString(),
            "##nullnull");
  EXPECT_EQ(Wert("SELECT quote(W2) || KursArt || KursFach FROM KursWahlen WHERE ID = ?1", {erste + 2}).toString(),
            "NULLDKM");
  EXPECT_EQ(Wert("SELECT KursArt || KursFach || Nachname || typeof(Klasse) FROM KursWahlen WHERE ID = ?1", {erste + 4})
                .toString(),
            U("GMÜnaltext"));
}

// --- writing the optimisation's working set back ------------------------------------

namespace {

// The working set as the optimisation window loads it (all rows of the
// profile).
QList<TKursWahl> Geladen(TDMKib& dm) {
  EXPECT_TRUE(dm.GetLstKursWahlen(0, true));
  return KibDat.lstKursWahlen;
}

TKursWahl& Mit(QList<TKursWahl>& wahlen, int id) {
  for (TKursWahl& w : wahlen)
    if (w.ID == id) return w;
  ADD_FAILURE() << "no choice " << id;
  static TKursWahl none;
  return none;
}

}  // namespace

TEST_F(KursOps, WriteBackKursWahlenWritesOnlyTheChangedFieldsOfTheSameRows) {
  db().exec("UPDATE KursWahlen SET Hinweise = 'Attest: kein Sport', \"Update\" = '2020-01-01 00:00:00'");
  const QStringList vorher = Dump("KursWahlen").split('\n');
  const QList<TKursWahl> geladen = Geladen(dm);
  QList<TKursWahl> wahlen = geladen;
  Mit(wahlen, 1).Wuensche.ZW = 3;  // Bio-1 -> F-1
  Mit(wahlen, 4).Note = "E2";
  Mit(wahlen, 4).Fixiert = true;
  Mit(wahlen, 2).Umwahlen = 3;  // lives only in the working set

  const KursWahlenWriteBack r = dm.WriteBackKursWahlen(&main, geladen, wahlen, "Speichern");
  EXPECT_TRUE(r.committed);
  EXPECT_TRUE(r.conflicts.isEmpty());
  EXPECT_TRUE(r.newIDs.isEmpty());
  EXPECT_EQ(Wahlen(), "1,2,3,4,5");
  EXPECT_EQ(Wahl(1), "1|3||3|WP|F");  // kind and subject follow the assignment
  EXPECT_EQ(Wert("SELECT Hinweise || '/' || \"Update\" FROM KursWahlen WHERE ID = 1").toString(),
            "Attest: kein Sport/2026-03-02 10:11:12");
  EXPECT_EQ(Wert("SELECT Note || Fixiert || KursArt || Hinweise || \"Update\" FROM KursWahlen WHERE ID = 4").toString(),
            "E2+LKAttest: kein Sport2026-03-02 10:11:12");
  const QStringList nachher = Dump("KursWahlen").split('\n');
  for (int i : {1, 2, 4}) EXPECT_EQ(nachher[i], vorher[i]) << "row " << i + 1 << " is untouched";
  EXPECT_EQ(Protokoll(), QStringList{U("Alle Optimierungsdaten wurden gespeichert.")});
  EXPECT_EQ(main.progress, (QStringList{"start 5 Speichern", "stop"}));
  EXPECT_EQ(db().transactionDepth(), 0);

  // What it stored is what the next save compares with: saving again
  // writes nothing.
  ASSERT_EQ(r.loaded.size(), wahlen.size());
  EXPECT_EQ(r.loaded[0].ID, wahlen[0].ID);
  const QString gespeichert = Dump("KursWahlen");
  SetNowForTests(QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
  EXPECT_TRUE(dm.WriteBackKursWahlen(&main, r.loaded, wahlen, "Speichern").committed);
  EXPECT_EQ(Dump("KursWahlen"), gespeichert);
}

// Another program stores between the window's loading and its save. Only a
// row it changed in a field the window would write (or fixed, or deleted) is
// left as that program stored it and named; everything else is saved, and
// nothing the other program stored elsewhere is lost. A row is the same row
// only under the same ID and pupil: the working row 1 read from a backup
// of another pupil is that pupil's new row, and row 1 is then a row the
// working set lacks.
TEST_F(KursOps, WriteBackKursWahlenLeavesWhatAnotherProgramStoredMeanwhile) {
  const struct {
    const char* anderes;  // what the other program stores; empty: nothing
    const char* zeile1;   // row 1 afterwards: W2/ZW/Hinweise/Fixiert
    bool konflikt;
    const char* ids;
    int backupSchueler = 0;  // the pupil of working row 1 as read from a backup; 0: Müller's row
  } faelle[] = {
      // other fields of the same row: both changes stay
      {"UPDATE KursWahlen SET W2 = 5, Hinweise = 'Attest' WHERE ID = 1", "5/3/Attest/-", false, "1,2,3,4,5"},
      // the field the window changes: the other program's value stays
      {"UPDATE KursWahlen SET ZW = 5 WHERE ID = 1", "3/5//-", true, "1,2,3,4,5"},
      // the same value the window wants: no conflict
      {"UPDATE KursWahlen SET ZW = 3 WHERE ID = 1", "3/3//-", false, "1,2,3,4,5"},
      // fixed meanwhile: the fixed choice stays
      {"UPDATE KursWahlen SET Fixiert = '+' WHERE ID = 1", "3/1//+", true, "1,2,3,4,5"},
      // deleted meanwhile: not made again
      {"DELETE FROM KursWahlen WHERE ID = 1", "-", true, "2,3,4,5"},
      // deleted meanwhile and the ID given to another pupil's new row: that
      // row is not Müller's and keeps its values
      {"DELETE FROM KursWahlen WHERE ID = 1; INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, W1, ZW, KursArt, "
       "Fixiert) VALUES (1, 104, '7c', 4, 4, 'LK', '-')",
       "/4//-", true, "1,2,3,4,5"},
      // a new row of the profile stays (the window never loaded it)
      {"INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, W1, KursArt, Fixiert) VALUES (6, 104, '7c', 4, 'LK', '-')",
       "3/3//-", false, "1,2,3,4,5,6"},
      // a backup's row of Berg under Müller's ID: Berg gets a row of his
      // own, Müller's row is deleted as lacking
      {"", "-", false, "2,3,4,5,6", 106},
      // ... unless it was changed meanwhile: then it stays as stored
      {"UPDATE KursWahlen SET W2 = 5, Hinweise = 'Attest' WHERE ID = 1", "5/1/Attest/-", true, "1,2,3,4,5,6", 106},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.anderes);
    SCOPED_TRACE(f.backupSchueler);
    Erzeuge();
    db().exec("UPDATE KursWahlen SET Hinweise = NULL");
    const QList<TKursWahl> geladen = Geladen(dm);
    QList<TKursWahl> wahlen = geladen;
    Mit(wahlen, 1).Wuensche.ZW = 3;
    Mit(wahlen, 4).Wuensche.ZW = 4;
    if (f.backupSchueler) Mit(wahlen, 1).Schueler = KibDat.dicSchueler.value(f.backupSchueler);
    if (*f.anderes) kibtest::OtherProgramWrites(db().fileName(), f.anderes);

    kibtest::DialogScript script({mrOk});
    const KursWahlenWriteBack r = dm.WriteBackKursWahlen(nullptr, geladen, wahlen, "x");
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(Wahlen(), f.ids);
    const QVariant zeile1 = Wert(
        "SELECT IFNULL(W2, '') || '/' || IFNULL(ZW, '') || '/' || IFNULL(Hinweise, '') || '/' || Fixiert "
        "FROM KursWahlen WHERE ID = 1");
    EXPECT_EQ(zeile1.isNull() ? QString("-") : zeile1.toString(), f.zeile1);
    EXPECT_EQ(Wahl(4), "4|1||4|LK|E") << "the row nobody else touched is saved";
    if (f.backupSchueler) {
      EXPECT_EQ(Wert("SELECT Schueler_ID || '/' || W1 || '/' || W2 || '/' || ZW || '/' || Klasse FROM KursWahlen "
                     "WHERE ID = 6")
                    .toString(),
                "106/1/3/3/7c")
          << "the backup's pupil gets a row of his own with the backup's values";
      const auto zeile = std::find_if(wahlen.cbegin(), wahlen.cend(), [](const TKursWahl& w) { return w.ID == 1; });
      EXPECT_EQ(r.newIDs, (QMap<int, int>{{static_cast<int>(zeile - wahlen.cbegin()), 6}}));
    }
    ASSERT_EQ(r.conflicts.size(), f.konflikt ? 1 : 0);
    ASSERT_EQ(script.shown().size(), f.konflikt ? 1 : 0);
    if (!f.konflikt) {
      EXPECT_EQ(Protokoll(), QStringList{U("Alle Optimierungsdaten wurden gespeichert.")});
      continue;
    }
    EXPECT_EQ(r.conflicts[0].row.ID, 1);
    const bool geloescht = QString(f.anderes).startsWith("DELETE");
    EXPECT_EQ(r.conflicts[0].deleted, geloescht);
    const QString meldung = script.shown()[0].instruction;
    EXPECT_TRUE(meldung.contains(U("5a: Müller, Max") + (geloescht ? U(" (gelöscht)") : QString())))
        << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(U("Alle übrigen Optimierungsdaten wurden gespeichert."))) << meldung.toStdString();
    EXPECT_EQ(Protokoll(), QStringList{U("Optimierungsdaten wurden gespeichert; inzwischen anderweitig geänderte "
                                         "Kurswahlen blieben unverändert: 5a: Müller, Max")});
    // The next save compares the row with what was loaded, so it stays
    // a conflict until the window reads the rows again.
    const auto it = std::find_if(r.loaded.cbegin(), r.loaded.cend(), [](const TKursWahl& w) { return w.ID == 1; });
    ASSERT_NE(it, r.loaded.cend());
    EXPECT_EQ(it->Wuensche.ZW, 1);
  }
}

// A working set read from a backup may lack loaded rows and hold rows the
// window never loaded: the lacking rows are deleted (unless changed
// meanwhile), the others stored as new rows.
TEST_F(KursOps, WriteBackKursWahlenStoresUnknownRowsAnewAndDeletesRowsTheWorkingSetLacks) {
  const QList<TKursWahl> geladen = Geladen(dm);
  QList<TKursWahl> wahlen;
  for (const TKursWahl& w : geladen)
    if (w.ID != 4 && w.ID != 2) wahlen << w;
  TKursWahl neu = KW(106, W(4, 0, 0, 4));
  neu.ID = 99;  // from the backup; not a loaded row
  neu.Note = "E1";
  wahlen << neu;
  db().exec("UPDATE KursWahlen SET W3 = 5 WHERE ID = 2");  // changed meanwhile: stays

  kibtest::DialogScript script({mrOk});
  const KursWahlenWriteBack r = dm.WriteBackKursWahlen(nullptr, geladen, wahlen, "x");
  ASSERT_TRUE(r.committed);
  EXPECT_EQ(Wahlen(), "1,2,3,5,6");
  EXPECT_EQ(Wert("SELECT Schueler_ID || Klasse || Note || KursArt || IFNULL(Hinweise, '-') FROM KursWahlen "
                 "WHERE ID = 6")
                .toString(),
            "1067cE1LK-");
  EXPECT_EQ(r.newIDs, (QMap<int, int>{{static_cast<int>(wahlen.size()) - 1, 6}}));
  ASSERT_EQ(r.conflicts.size(), 1);
  EXPECT_EQ(r.conflicts[0].row.ID, 2);
  EXPECT_FALSE(r.conflicts[0].deleted);
  QList<int> ids;
  for (const TKursWahl& w : r.loaded) ids << w.ID;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (QList<int>{1, 2, 3, 5, 6}));
}

// An older file may lack the key of KursWahlen and hold an ID twice, here
// Klein's row and one of Berg's: both are left as stored and named, never
// written by the ID nor stored once more as new rows, save after save.
TEST_F(KursOps, WriteBackKursWahlenLeavesRowsThatShareAnIDAndNamesThem) {
  const struct {
    const char* fall;
    int schueler;  // whose row under ID 4 the working set changes; 0: none
  } faelle[] = {{"no change", 0}, {"first row changed", 103}, {"second row changed", 106}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    Erzeuge();
    db().exec(
        "CREATE TABLE KW2 AS SELECT * FROM KursWahlen; DROP TABLE KursWahlen; ALTER TABLE KW2 RENAME TO KursWahlen;"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, W1, ZW, KursArt, KursFach, Fixiert) "
        " VALUES (4, 106, '7c', 'Berg', 'Ole', 4, 4, 'LK', 'E', '-')");
    const QString tabelle = Dump("KursWahlen");
    QList<TKursWahl> geladen = Geladen(dm);
    ASSERT_EQ(geladen.size(), 6);
    QList<TKursWahl> wahlen = geladen;
    for (TKursWahl& w : wahlen)
      if (w.ID == 4 && w.Schueler.ID == f.schueler) w.Wuensche.W3 = 5;
    for (int speichern = 1; speichern <= 2; ++speichern) {
      SCOPED_TRACE(speichern);
      kibtest::DialogScript script({mrOk});
      const KursWahlenWriteBack r = dm.WriteBackKursWahlen(nullptr, geladen, wahlen, "x");
      EXPECT_TRUE(r.committed);
      EXPECT_EQ(Dump("KursWahlen"), tabelle);
      EXPECT_TRUE(r.conflicts.isEmpty());
      EXPECT_TRUE(r.newIDs.isEmpty());
      ASSERT_EQ(r.ambiguous.size(), 2);
      ASSERT_EQ(script.shown().size(), 1);
      const QString meldung = script.shown()[0].instruction;
      for (const char* zeile : {"nicht eindeutig", "6b: Klein, Tom (ID 4)", "7c: Berg, Ole (ID 4)",
                                "Alle übrigen Optimierungsdaten wurden gespeichert."})
        EXPECT_TRUE(meldung.contains(U(zeile))) << meldung.toStdString();
      ASSERT_FALSE(Protokoll().isEmpty());
      EXPECT_TRUE(Protokoll().last().contains(U("Kurswahlen mit nicht eindeutiger ID blieben unverändert")))
          << Protokoll().last().toStdString();
      geladen = r.loaded;  // as the window keeps it for its next save
    }
  }
}

TEST_F(KursOps, WriteBackKursWahlenThatFailsLeavesTheStoredChoicesAsTheyWere) {
  const QString vorher = Dump("KursWahlen");
  const QList<TKursWahl> geladen = Geladen(dm);
  QList<TKursWahl> wahlen = geladen;
  Mit(wahlen, 1).Wuensche.ZW = 3;
  Mit(wahlen, 4).Wuensche.ZW = 4;  // this write fails, after the first
  wahlen.removeIf([](const TKursWahl& w) { return w.ID == 5; });
  db().exec(
      "CREATE TRIGGER u BEFORE UPDATE ON KursWahlen WHEN new.ZW = 4 "
      "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
  {
    kibtest::DialogScript script({mrOk, mrOk});
    EXPECT_FALSE(dm.WriteBackKursWahlen(&main, geladen, wahlen, "a").committed);
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_TRUE(script.shown()[1].instruction.contains(U("nicht gespeichert")))
        << script.shown()[1].instruction.toStdString();
  }
  EXPECT_EQ(Dump("KursWahlen"), vorher);
  EXPECT_EQ(db().transactionDepth(), 0);
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_TRUE(Protokoll().last().startsWith(U("Fehler beim Speichern der Optimierungsdaten")))
      << Protokoll().last().toStdString();
  EXPECT_EQ(main.progress.last(), "stop");

  // A pupil missing from the planning data stops it before anything is written.
  db().exec("DROP TRIGGER u;");
  TKursWahl fremd = KW(999, W(1, 0, 0, 0), "9z", "Fremd");
  wahlen << fremd;
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(dm.WriteBackKursWahlen(&main, geladen, wahlen, "a").committed);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown()[0].instruction.contains("999 (9z: Fremd, )"))
        << script.shown()[0].instruction.toStdString();
  }
  EXPECT_EQ(Dump("KursWahlen"), vorher);
}

// --- courses in choices ---------------------------------------------------------------

TEST_F(KursOps, ReplaceKursIDInKursWahlen) {
  struct Case {
    int alt, neu;
    bool ok;
    QStringList rows;  // Wahl(1) .. Wahl(5)
  };
  const QStringList vorher = {"1|3||1|WP|BI", "3||||WP|F", "2|||2|G|M", "4|1|||LK|E", "|||5|WP|BI"};
  const Case cases[] = {
      {3, 2, true, {"1|2||1|WP|BI", "2||||DK|M", "2|||2|G|M", "4|1|||LK|E", "|||5|WP|BI"}},
      {1, -1, true, {"|3|||WP|F", "3||||WP|F", "2|||2|G|M", "4||||LK|E", "|||5|WP|BI"}},
      {1, 0, false, vorher},
      {1, -2, false, vorher},
      {0, 5, false, vorher},
  };
  SetProfil("WP,DK", "alle");  // E-LK is outside the course dictionary
  Laden();
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 -> %2").arg(c.alt).arg(c.neu).toStdString());
    db().exec(
        "UPDATE KursWahlen SET W1 = 1, W2 = 3, W3 = NULL, ZW = 1, KursArt = 'WP', KursFach = 'BI' WHERE ID = 1;"
        "UPDATE KursWahlen SET W1 = 3, W2 = NULL, W3 = NULL, ZW = NULL, KursArt = 'WP', KursFach = 'F' WHERE ID = 2;"
        "UPDATE KursWahlen SET W1 = 4, W2 = 1, W3 = NULL, ZW = NULL, KursArt = 'LK', KursFach = 'E' WHERE ID = 4;");
    QFile::remove(KibDat.ProtPath + "Prot.html");
    EXPECT_EQ(dm.ReplaceKursIDInKursWahlen(c.alt, c.neu), c.ok);
    EXPECT_EQ((QStringList{Wahl(1), Wahl(2), Wahl(3), Wahl(4), Wahl(5)}), c.rows);
    EXPECT_EQ(Protokoll(),
              c.ok ? QStringList{QString("Kurs-ID ersetzen: %1 -> %2").arg(c.alt).arg(c.neu)} : QStringList{});
    EXPECT_FALSE(KibDat.IgnoreFix);
    EXPECT_FALSE(GruppenProzessAktiv());
  }
}

TEST_F(KursOps, CoursesInChoices) {
  EXPECT_TRUE(dm.ExistKursIDInKursWahlen(4));
  EXPECT_TRUE(dm.ExistKursIDInKursWahlen(5));
  db().execute("INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz) VALUES (9, 'Frei', 'WP', 'BI')");
  EXPECT_FALSE(dm.ExistKursIDInKursWahlen(9));
  EXPECT_FALSE(dm.ExistKursIDInKursWahlen(0));
  EXPECT_FALSE(dm.ExistKursIDInKursWahlen(-1));

  // A pupil in two rows with the course is legal and listed once.
  db().execute("UPDATE KursWahlen SET W1 = 2 WHERE ID = 5");
  db().execute("INSERT INTO KursWahlen (Schueler_ID, W1) VALUES (999, 2)");  // no such pupil
  ASSERT_TRUE(dm.GetDicKursBelegung(2, "W1"));
  EXPECT_EQ(KibDat.dicKursBelegung.keys(), QList<int>{102});
  EXPECT_EQ(KibDat.dicKursBelegung.value(102).Nachname, U("Özdemir"));
  ASSERT_TRUE(dm.GetDicKursBelegung(1, "zw"));
  EXPECT_EQ(KibDat.dicKursBelegung.keys(), QList<int>{100});
  EXPECT_FALSE(dm.GetDicKursBelegung(1, "Klasse"));
  EXPECT_TRUE(KibDat.dicKursBelegung.isEmpty());

  EXPECT_TRUE(dm.ExistKurs("Bio-1", "WP", 9, "05"));
  EXPECT_FALSE(dm.ExistKurs("Bio-1", "WP", 1, "05"));  // the course itself
  EXPECT_FALSE(dm.ExistKurs("bio-1", "WP", 9, "05"));
  EXPECT_TRUE(dm.ExistKurs("F-1", "WP", 9, ""));
}

TEST_F(KursOps, NextIDsAreTheColumnMaximumPlusOne) {
  EXPECT_EQ(dm.GetNextKurseID(), 6);
  EXPECT_EQ(dm.GetNextKursWahlenID(), 6);
  db().exec("DELETE FROM KursWahlen; INSERT INTO Kurse (ID, KurzBez) VALUES (40, 'x');");
  EXPECT_EQ(dm.GetNextKurseID(), 41);
  EXPECT_EQ(dm.GetNextKursWahlenID(), 1);
}
