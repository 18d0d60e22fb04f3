// What the course administration decides: the copy's name, the internal
// course check on a small planning file, the reports of the Zenrol export
// and import, and Kurse.Dat written and read back into table Kurse.
#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QFile>

#include "core/base/Messages.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "ui/ChooserWindow.h"
#include "workspace/dialogs/CourseAdministrationRules.h"
#include "zenrol/sync/CourseExchangeFile.h"

using namespace kurstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// Joins instruction then content, so one expected string covers a dialog's whole text.
QString Text(const kib::TaskDialogSpec& d) { return d.instruction + d.content; }

}  // namespace

// A trailing digit 1 to 8 is raised by one ("Bio1" to "Bio2", "7" to "8"). A trailing 9 or 0, or
// no digit, gets "-2" ("Kurs9" to "Kurs9-2"). "WP-BI7-1" becomes "WP-BI7-2", and an empty name
// stays empty.
TEST(KursKopie, NameOfTheCopy) {
  const struct {
    const char* name;
    const char* kopie;
  } faelle[] = {
      {"Kurs8", "Kurs9"}, {"Kurs9", "Kurs9-2"}, {"Kurs0", "Kurs0-2"},    {"Chemie", "Chemie-2"}, {"Bio1", "Bio2"},
      {"", ""},           {"7", "8"},           {"WP-BI7-1", "WP-BI7-2"}};
  for (const auto& f : faelle)
    EXPECT_EQ(KursKopieName(QString::fromUtf8(f.name)), QString::fromUtf8(f.kopie)) << f.name;
}

// The copy's name never outgrows the field: the base is cut, the ending
// stays, and a character of two UTF-16 units is not split.
TEST(KursKopie, NameFitsTheField) {
  // A 20-unit name keeps 18 units and adds "-2". A trailing digit is raised in place, so "…S1"
  // becomes "…S2". A 22-unit "…TU5" is cut to 19 units before its 5 becomes 6. With the emoji, 17
  // letters plus its two units plus "Z" make 20. Cutting at 18 would split that pair, so only the
  // 17 letters stay and the copy has 19 units.
  const struct {
    QString name;
    QString kopie;
  } faelle[] = {
      {u"ABCDEFGHIJKLMNOPQRST"_s, u"ABCDEFGHIJKLMNOPQR-2"_s},
      {u"ABCDEFGHIJKLMNOPQRS"_s, u"ABCDEFGHIJKLMNOPQR-2"_s},
      {u"ABCDEFGHIJKLMNOPQR"_s, u"ABCDEFGHIJKLMNOPQR-2"_s},
      {u"ABCDEFGHIJKLMNOPQRS1"_s, u"ABCDEFGHIJKLMNOPQRS2"_s},
      // Longer than the field already (written by another program).
      {u"ABCDEFGHIJKLMNOPQRSTUV"_s, u"ABCDEFGHIJKLMNOPQR-2"_s},
      {u"ABCDEFGHIJKLMNOPQRSTU5"_s, u"ABCDEFGHIJKLMNOPQRS6"_s},
      {u"ABCDEFGHIJKLMNOPQ\U0001F600Z"_s, u"ABCDEFGHIJKLMNOPQ-2"_s},
  };
  for (const auto& f : faelle) {
    const QString kopie = KursKopieName(f.name);
    EXPECT_EQ(kopie, f.kopie) << f.name.toStdString();
    // Checked for every case, so not even a name that is already too long yields a copy the field
    // cannot hold.
    EXPECT_LE(kopie.size(), kKurzBezLaenge);
  }
}

// A header click sorts by the column's field, quoted: "geändert" is the
// field Update, a key word of SQL.
TEST(KursSortierung, QuotedFieldOrNothing) {
  // The field comes back in double quotes, and a true second argument adds " DESC".
  EXPECT_EQ(KursSortierung(u"Update"_s, false), u"\"Update\""_s);
  EXPECT_EQ(KursSortierung(u"KurzBez"_s, true), u"\"KurzBez\" DESC"_s);
  EXPECT_EQ(KursSortierung(u"Hinweise"_s, false), QString()) << "no column of the grid";
  // A string that is no grid column's field, even one carrying SQL, yields an empty string, so
  // only listed field names reach the sort.
  EXPECT_EQ(KursSortierung(u"ID; DROP TABLE Kurse"_s, false), QString());
}

// Codes -1 and 3 enter no list, so after only those the report says nothing was exported. Code 0
// lists a name under "Ohne Änderungen", 1 under "Exporte" and 2 under "Änderungen". "M-E", counted
// twice, appears once. Sections are joined by \r in the order unchanged, exported, changed.
TEST(ZenrolKursBerichte, ExportListsEachNameOnceUnderItsHeading) {
  ZenrolExportLists leer;
  ZenrolExportZaehlen(leer, -1, u"Fehler"_s);
  ZenrolExportZaehlen(leer, 3, u"Verborgen"_s);
  EXPECT_EQ(ZenrolExportBericht(leer), u"Es wurden keine Kursdaten nach Zenrol exportiert!"_s);

  ZenrolExportLists l;
  ZenrolExportZaehlen(l, 1, u"Bio1"_s);
  ZenrolExportZaehlen(l, 0, u"M-E"_s);
  ZenrolExportZaehlen(l, 0, u"M-E"_s);
  ZenrolExportZaehlen(l, 0, u"F-1"_s);
  EXPECT_EQ(ZenrolExportBericht(l), u"Datenexport nach Zenrol:\r\rOhne Änderungen:\rM-E, F-1\r\rExporte:\rBio1"_s);
  ZenrolExportZaehlen(l, 2, u"E-LK"_s);
  EXPECT_TRUE(ZenrolExportBericht(l).endsWith(u"\r\rÄnderungen\rE-LK"_s));
}

// A fresh count is empty. The content names each count above zero as " - label: n", joined by \r
// in the order unchanged, imports, changes.
TEST(ZenrolKursBerichte, ImportNamesOnlyCountsAboveZero) {
  ZenrolImportCounts z;
  EXPECT_TRUE(z.leer());
  z.Importe = 2;
  EXPECT_EQ(ZenrolImportInhalt(z), u" - Importe: 2"_s);
  z.OhneAenderungen = 1;
  z.Aenderungen = 3;
  EXPECT_EQ(ZenrolImportInhalt(z), u" - Ohne Änderungen: 1\r - Importe: 2\r - Änderungen: 3"_s);
}

namespace {

// Planning fixture for the internal course check. It adds teacher MUE and reloads the teacher list
// so the check knows that code. It also deletes any earlier log, so each test reads only its own
// run.
class KursAbgleich : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    db().exec(u"INSERT INTO Lehrer (ID, Kuerzel, Nachname, Vorname) VALUES (1, 'MUE', 'Müller', 'Ute');"_s);
    ASSERT_TRUE(dm.GetDicLehrer());
    QFile::remove(Log());
  }
  // Opens qryKurse on all courses, ordered by ID; SyncKurse and KurseDatExportieren walk this
  // query.
  void Oeffne() { ASSERT_TRUE(dm.OpenQryKib(u"SELECT * FROM Kurse"_s, {}, u"ORDER BY ID"_s, dm.qryKurse)); }
  static QString Log() { return KibDat.ProtPath + u"Kursabgleich.Txt"_s; }
  // The log's lines, split at CRLF with empty ones dropped; a log that cannot be opened gives an
  // empty list.
  static QStringList LogZeilen() {
    QFile f(Log());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
  }
};

}  // namespace

// Four faulty rows, traced in the expected log. Row 12 has no subject code and gets BI from
// subject 10; the empty value is logged as X. Row 13's teacher QQ is unknown and is cleared. Row
// 14 names an unknown subject both ways and is skipped without a line. Row 15's subject 77 is
// unknown but its code F is known, so its ID becomes 12, and its year 07 becomes 05 to match year
// ID 1.
TEST_F(KursAbgleich, WrongCodesAreLoggedAndStored) {
  db().exec(
      u"INSERT INTO Kurse (ID, KurzBez, KursArt, Fach_ID, FachKrz, ASDJahrgang, Jahrgang_ID, LehrerKrz, Sichtbar) "
      "VALUES (12, 'Bio1', 'WP', 10, NULL, '05', 1, 'mue', '+'),"
      " (13, 'X1', 'WP', 11, 'M', '06', 2, 'QQ', '+'),"
      " (14, 'Nix', 'WP', 99, 'ZZ', '07', 3, NULL, '+'),"
      " (15, 'F2', 'WP', 77, 'F', '07', 1, NULL, '+');"_s);
  Oeffne();
  // Yes to the confirmation, no to viewing the log.
  kibtest::DialogScript script({mrYes, mrNo});
  ASSERT_TRUE(SyncKurse(dm, dm.qryKurse, &main));
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(Text(script.shown()[0]), u"Kursdaten mit Stammdaten abgleichen?"_s);
  EXPECT_TRUE(Text(script.shown()[1]).endsWith(u"Protokolldatei einsehen?"_s));

  const QStringList log = LogZeilen();
  ASSERT_GE(log.size(), 5);
  EXPECT_EQ(log[0], u"Interner Kursdatenabgleich"_s);
  EXPECT_EQ(log[1], u"=========================="_s);
  EXPECT_TRUE(log[2].startsWith(u"Datum   : "_s));
  EXPECT_TRUE(log[3].startsWith(u"Zeit    : "_s));
  EXPECT_TRUE(log[4].startsWith(u"Benutzer: "_s));
  EXPECT_EQ(log.mid(5),
            QStringList({u"12: Bio1:Fehler - Fachkürzel: X -> BI"_s, u"13: X1:Fehler - Lehrerkürzel: QQ -> X"_s,
                         u"15: F2:Fehler - Fachindex: 77 -> 12"_s, u"15: F2:Fehler - ASD-Jahrgang: 07 -> 05"_s}));

  EXPECT_EQ(Wert(u"SELECT FachKrz || '/' || Fach_ID FROM Kurse WHERE ID = 12"_s).toString(), u"BI/10"_s);
  EXPECT_EQ(Wert(u"SELECT LehrerKrz FROM Kurse WHERE ID = 12"_s).toString(), u"mue"_s) << "any case is known";
  EXPECT_TRUE(Wert(u"SELECT LehrerKrz FROM Kurse WHERE ID = 13"_s).isNull());
  EXPECT_EQ(Wert(u"SELECT FachKrz || '/' || Fach_ID || '/' || ASDJahrgang || '/' || Jahrgang_ID FROM Kurse "
                 "WHERE ID = 15"_s)
                .toString(),
            u"F/12/05/1"_s);
  EXPECT_EQ(Wert(u"SELECT FachKrz || '/' || Fach_ID FROM Kurse WHERE ID = 14"_s).toString(), u"ZZ/99"_s)
      << "subject ID and code both unknown: left alone";
  // A corrected row gets a change time in "Update"; the row left alone keeps NULL.
  EXPECT_FALSE(Wert(u"SELECT \"Update\" FROM Kurse WHERE ID = 12"_s).toString().isEmpty());
  EXPECT_TRUE(Wert(u"SELECT \"Update\" FROM Kurse WHERE ID = 14"_s).isNull());
  // The run's last program log entry points at the log file.
  EXPECT_EQ(Protokoll().value(Protokoll().size() - 1), u"Datenabgleich intern - siehe "_s + Log());
  EXPECT_EQ(main.advances, 9);
}

// With no faults the log is the five header lines plus one "no errors" line, and table Kurse dumps
// the same as before.
TEST_F(KursAbgleich, CleanDatabaseEndsWithNoErrors) {
  Oeffne();
  const QString vorher = Dump(u"Kurse"_s);
  kibtest::DialogScript script({mrYes, mrNo});
  // Called without the window argument, unlike the test above.
  ASSERT_TRUE(SyncKurse(dm, dm.qryKurse));
  EXPECT_EQ(LogZeilen().value(5), u">>> keine Fehler gefunden"_s);
  EXPECT_EQ(LogZeilen().size(), 6);
  EXPECT_EQ(Dump(u"Kurse"_s), vorher);
  EXPECT_EQ(Protokoll(), QStringList({u"Datenabgleich intern - siehe "_s + Log()}));
}

// With ProtPath in a missing folder the log cannot be created. The second dialog reports this,
// SyncKurse returns false, and the unknown teacher QQ stays, so no check runs without a log.
TEST_F(KursAbgleich, NoLogNoCheck) {
  db().exec(u"UPDATE Kurse SET LehrerKrz = 'QQ' WHERE ID = 1"_s);
  Oeffne();
  KibDat.ProtPath = dir.filePath(u"fehlt"_s) + u'/';
  kibtest::DialogScript script({mrYes, mrOk});
  EXPECT_FALSE(SyncKurse(dm, dm.qryKurse));
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(Text(script.shown()[1]), u"Protokolldatei <"_s + Log() + u"> kann nicht geöffnet werden!"_s);
  EXPECT_EQ(Wert(u"SELECT LehrerKrz FROM Kurse WHERE ID = 1"_s).toString(), u"QQ"_s);
}

// --------------------------------------------------------------- Kurse.Dat

namespace {

// Fixture for Kurse.Dat: TempPath points at the test folder, and a chooser handler marks every
// offered row and takes the choice.
class KurseDatimport : public KursAbgleich {
 protected:
  void SetUp() override {
    KursAbgleich::SetUp();
    KibDat.TempPath = dir.path() + u'/';
    chooser.emplace([](TFAusWahl& w) {
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r) w.SetMarkiert(r, true);
      w.AuswahlUebernehmen();
    });
  }
  void TearDown() override {
    // The chooser handler is dropped before the base fixture tears down.
    chooser.reset();
    KursAbgleich::TearDown();
  }
  // Writes the lines as Latin-1 with CRLF after each, header included, and returns the path.
  QString Datei(const QStringList& zeilen) {
    const QString datei = dir.filePath(u"Kurse.dat"_s);
    QFile f(datei);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((zeilen.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    return datei;
  }
  // Optional, so SetUp can build the handler and TearDown can end it.
  std::optional<kibtest::ModalHandler<TFAusWahl>> chooser;
};

}  // namespace

// A line of the file names no Zenrol course: the planned course it updates
// keeps its link, a new course gets none.
TEST_F(KurseDatimport, FileCoursesLeaveTheZenrolLinkAlone) {
  // Course 5 gets Zenrol link 77. The file's "Bio-2" line updates it and keeps the link, reading
  // "2,5" as 2.5. "Neu" is inserted without a link, and "Alt" of year 2025 is not read. That makes
  // one import and one change.
  db().exec(u"UPDATE Kurse SET RK_ID = 77, WochenStd = 3, LehrerKrz = 'MUE', WochenstdKL = 1 WHERE ID = 5"_s);
  const QString datei = Datei({KurseDatKopf(), u"Bio-2||2026|1|06|BI|WP|3|2,5|MUE|N|||"_s,
                               u"Neu||2026|1|05|M|WP|2|0|MUE|N|||"_s, u"Alt||2025|1|05|M|WP|2|0|MUE|N|||"_s});
  kibtest::DialogScript script({mrYes, mrOk});
  ASSERT_TRUE(KurseDatImportieren(dm, datei));
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[1].title, u"Kursdatenimport"_s);
  EXPECT_EQ(script.shown()[1].instruction, u"Kursdatenimport aus Zenrol:"_s);
  EXPECT_EQ(script.shown()[1].content, u" - Importe: 1\r - Änderungen: 1"_s);
  EXPECT_EQ(Wert(u"SELECT RK_ID || '/' || WochenstdKL FROM Kurse WHERE ID = 5"_s).toString(), u"77/2.5"_s);
  EXPECT_TRUE(Wert(u"SELECT RK_ID FROM Kurse WHERE KurzBez = 'Neu'"_s).isNull());
  EXPECT_EQ(Wert(u"SELECT COUNT(*) FROM Kurse WHERE KurzBez = 'Alt'"_s).toInt(), 0) << "other year skipped";
}

// A file with only its header: after No to the first question, the action reports no courses and
// returns false.
TEST_F(KurseDatimport, HeaderOnlyFindsNothing) {
  const QString datei = Datei({KurseDatKopf()});
  kibtest::DialogScript script({mrNo, mrOk});
  EXPECT_FALSE(KurseDatImportieren(dm, datei));
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(Text(script.shown()[1]), u"Keine Zenrol - Kurse gefunden!"_s);
}

// Course 1 gets EpochU '+' and 1.5 hours, which its exported line shows as "J" and "1,5".
TEST_F(KurseDatimport, ExportWritesTheCoursesOrSaysItCouldNot) {
  db().exec(u"UPDATE Kurse SET EpochU = '+', WochenstdKL = 1.5 WHERE ID = 1"_s);
  Oeffne();
  {
    kibtest::DialogScript script({mrOk});
    ASSERT_TRUE(KurseDatExportieren(dm.qryKurse));
    EXPECT_EQ(Text(script.shown().value(0)), u"Daten wurden nach <"_s + KibDat.TempPath + u"Kurse.Dat> exportiert"_s);
    QFile f(KibDat.TempPath + u"Kurse.Dat"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> zeilen = f.readAll().split('\n');
    // Splitting at \n leaves an empty last piece after the final CRLF, so five courses give seven
    // pieces, and each line keeps its \r.
    EXPECT_EQ(zeilen.size(), 7) << "header, five courses, end";
    EXPECT_EQ(zeilen[1], "Bio-1||2026|1|05|BI|WP||1,5||J|||\r");
  }
  // With TempPath in a missing folder there is one error dialog, a false return and no success
  // text.
  KibDat.TempPath = dir.filePath(u"fehlt"_s) + u'/';
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(KurseDatExportieren(dm.qryKurse));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_TRUE(Text(script.shown()[0])
                  .startsWith(u"Die Datei '"_s + KibDat.TempPath + u"Kurse.Dat' konnte nicht geschrieben werden!"_s));
  EXPECT_FALSE(Text(script.shown()[0]).contains(u"exportiert"_s));
}
