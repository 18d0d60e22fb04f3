/*
 * Each test gets a fresh SQLite planning file in a temporary directory, loaded through the data
 * module's dictionary loaders, with the global KibDat settings and DMKib pointed at it. SetUp
 * copies every global it overrides into the private saved struct before changing it, and TearDown
 * closes the database and writes those copies back, so profile, protocol path, clock and locale do
 * not carry over between tests. Erzeuge can run again mid-test to start a table's next case from
 * the same data. The remaining helpers read the database or the HTML protocol back as plain text
 * for comparisons.
 */
#pragma once
// A small planning file for the tests of the course and course-choice rules
// and operations: three year groups, four subjects, five courses (one of
// the differentiation kind DK, one for two year groups, one outside a "WP"
// profile), seven pupils (two of them with the same class and name) and
// five choices (one fixed, one pupil with two rows). The planning data are
// loaded into KibDat by the data module's own loaders; a recording main
// window and course window stand in for the real ones.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <ostream>

#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/CourseStorageRules.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/SqlDb.h"
#include "tests/support/QtPrinters.h"

// Compares only the four choice numbers; with operator<< below, gtest can compare and print
// tKursWuensche in EXPECT_EQ.
inline bool operator==(const tKursWuensche& a, const tKursWuensche& b) {
  return a.W1 == b.W1 && a.W2 == b.W2 && a.W3 == b.W3 && a.ZW == b.ZW;
}
// W(1,3,0,1) prints as "[1,3,0,ZW 1]" in a failure message.
inline std::ostream& operator<<(std::ostream& os, const tKursWuensche& w) {
  return os << '[' << w.W1 << ',' << w.W2 << ',' << w.W3 << ",ZW " << w.ZW << ']';
}

namespace kurstest {

// One BucheKursWuensche call as recorded: the choices before and after.
struct Buchung {
  tKursWuensche alt, neu;
};

// Sets the four choice numbers; any other member keeps its default.
inline tKursWuensche W(int w1, int w2, int w3, int zw) {
  tKursWuensche w;
  w.W1 = w1;
  w.W2 = w2;
  w.W3 = w3;
  w.ZW = zw;
  return w;
}

// Shows nothing and records each request instead: progress starts and stops as text lines,
// advances as a count, each booking with old and new choices, sum requests as a count plus the
// last excluded class, and lens updates as "pupil-ID subject".
class RecordingMain : public IKibMain {
 public:
  void StartProgress__(int maximum, const QString& hinweis) override {
    progress << QStringLiteral("start %1 %2").arg(maximum).arg(hinweis);
  }
  void AdvanceProgress__(const QString&) override { ++advances; }
  void StoppProgress__() override { progress << QStringLiteral("stop"); }
  void BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu) override { buchungen.append({alt, neu}); }
  void GetKursSummen(bool, const QString& exKlasse) override {
    ++summen;
    summenKlasse = exKlasse;
  }
  void AktSchuelerLupe(int schuelerID, const QString& fach) override {
    lupe << QStringLiteral("%1 %2").arg(schuelerID).arg(fach);
  }

  QStringList progress;
  int advances = 0;
  QList<Buchung> buchungen;
  int summen = 0;
  QString summenKlasse;
  QStringList lupe;
};

// Tests zero aufrufe before an action and then check that it rose.
class RecordingKurseFenster : public IKibKurseFenster {
 public:
  void ShowKursBelegung() override { ++aufrufe; }
  int aufrufe = 0;
};

class KursPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body.
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("Prot");
    saved.ProtPath = KibDat.ProtPath;
    saved.ProtDatei = KibDat.ProtDatei;
    saved.Protokollieren = KibDat.Protokollieren;
    saved.KursProfil = KibDat.KursProfil;
    saved.SchulDaten = KibDat.SchulDaten;
    saved.IgnoreFix = KibDat.IgnoreFix;
    saved.DBKWState = KibDat.DBKWState;
    // All copies are taken before any global below is overwritten.
    saved.dm = DMKib;
    // Ends in '/' because the protocol path is built by appending the file name, as Protokoll
    // does.
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = "Prot.html";
    KibDat.Protokollieren = true;
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.SchulDaten.Schuljahr = 2026;
    KibDat.SchulDaten.Abschnitt = 1;
    KibDat.IgnoreFix = false;
    KibDat.DBKWState = -1;
    SetProfil("alle", "alle");
    SetUtilsLocale(QLocale(QLocale::German, QLocale::Germany));
    // A fixed clock makes the timestamps written by the rules identical in every run.
    SetNowForTests(QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12)));
    ResetGruppenProzess();
    ResetProtokollFehlerMeldung();
    KibDat.ClearContainers();
    AktSchueler = tSchueler();
    // Set before Erzeuge so everything reaching the data module through DMKib meets this test's
    // module.
    DMKib = &dm;

    Erzeuge();
  }

  void TearDown() override {
    // Closed before DMKib is restored, while the global still points at this module.
    dm.CloseDBKib();
    DMKib = saved.dm;
    KibDat.ClearContainers();
    KibDat.ProtPath = saved.ProtPath;
    KibDat.ProtDatei = saved.ProtDatei;
    KibDat.Protokollieren = saved.Protokollieren;
    KibDat.KursProfil = saved.KursProfil;
    KibDat.SchulDaten = saved.SchulDaten;
    KibDat.IgnoreFix = saved.IgnoreFix;
    KibDat.DBKWState = saved.DBKWState;
    AktSchueler = tSchueler();
    SetNowForTests(QDateTime());
    ResetUtilsLocale();
    ResetGruppenProzess();
    ResetProtokollFehlerMeldung();
  }

  // The planning file as described above, made anew (also in the middle of
  // a test, for the next case of a table), loaded, and no protocol yet.
  void Erzeuge() {
    // Closing first releases the file so it can be deleted; removing a file that is not there only
    // returns false.
    dm.CloseDBKib();
    QFile::remove(dir.filePath("plan.DB3"));
    KibDat.ClearContainers();
    db().open(dir.filePath("plan.DB3"), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    db().exec(KibDBSchemaSql());
    RegisterKibSqlFunctions(db());
    // Pupils 104 and 105 share class and name and differ only in birth date; pupil 102 has two
    // choice rows (IDs 3 and 5).
    db().exec(QString::fromUtf8(
        "INSERT INTO Jahrgaenge (ID, InternKrz, ASDJahrgang, ASDBezeichnung, Sortierung, Sichtbar) VALUES "
        " (1, '05', '05', 'Klasse 5', 1, '+'), (2, '06', '06', 'Klasse 6', 2, '+'), (3, '07', '07', 'Klasse 7', 3, "
        "'+');"
        "INSERT INTO Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, Sortierung, Sichtbar) VALUES "
        " (10, 'BI', 'BI', 'Biologie', 1, '+'), (11, 'M', 'M', 'Mathematik', 2, '+'),"
        " (12, 'F', 'F', 'Französisch', 3, '+'), (13, 'E', 'E', 'Englisch', 4, '+');"
        "INSERT INTO Kurse (ID, KurzBez, KursArt, Fach_ID, FachKrz, ASDJahrgang, Jahrgang_ID, Jahrgaenge, Sichtbar, "
        " Fortschreibungsart, AufZeugnis, Farbe) VALUES "
        " (1, 'Bio-1', 'WP', 10, 'BI', '05', 1, NULL, '+', 'N', 1, 255),"
        " (2, 'M-E', 'DK', 11, 'M', '06', 2, NULL, '+', 'N', 1, 255),"
        " (3, 'F-1', 'WP', 12, 'F', NULL, NULL, '05,06', '+', 'N', 1, 255),"
        " (4, 'E-LK', 'LK', 13, 'E', '07', 3, NULL, '+', 'N', 1, 255),"
        " (5, 'Bio-2', 'WP', 10, 'BI', '06', 2, NULL, '+', 'N', 1, 255);"
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, Status) "
        "VALUES "
        " (100, '5a', 'Müller', 'Max', '3', '01.02.2015', '05', 1, 2),"
        " (101, '5a', 'Schmidt', 'Lea', '4', '03.04.2015', '05', 1, 2),"
        " (102, '6b', 'Özdemir', 'Ida', '4', '05.06.2014', '06', 2, 2),"
        " (103, '6b', 'Klein', 'Tom', '3', '07.08.2014', '06', 2, 2),"
        " (104, '7c', 'Neu', 'Nina', '4', '09.10.2013', '07', 3, 2),"
        " (105, '7c', 'Neu', 'Nina', '4', '11.12.2013', '07', 3, 2),"
        " (106, '7c', 'Berg', 'Ole', '3', '13.01.2013', '07', 3, 2);"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, "
        " W1, W2, W3, ZW, KursArt, KursFach, Fixiert, Hinweise) VALUES "
        " (1, 100, '5a', 'Müller', 'Max', 'm', '01.02.2015', '05', 1, 3, NULL, 1, 'WP', 'BI', '-', 'alt'),"
        " (2, 101, '5a', 'Schmidt', 'Lea', 'w', '03.04.2015', '05', 3, NULL, NULL, NULL, 'WP', 'F', '+', NULL),"
        " (3, 102, '6b', 'Özdemir', 'Ida', 'w', '05.06.2014', '06', 2, NULL, NULL, 2, 'G', 'M', '-', NULL),"
        " (4, 103, '6b', 'Klein', 'Tom', 'm', '07.08.2014', '06', 4, 1, NULL, NULL, 'LK', 'E', '-', NULL),"
        " (5, 102, '6b', 'Özdemir', 'Ida', 'w', '05.06.2014', '06', NULL, NULL, NULL, 5, 'WP', 'BI', '-', NULL);"));
    // Filled from the fresh file before the loaders run.
    dm.slKibanoTabellen = db().tableNames();
    Laden();
    // Deleted after loading, so Protokoll() sees only entries written by the test itself.
    QFile::remove(KibDat.ProtPath + "Prot.html");
  }

  kib::SqlDb& db() { return dm.conKib; }

  // Replaces the whole profile, so fields not set here fall back to their defaults; UserList is
  // always "alle".
  static void SetProfil(const QString& arten, const QString& jahrgaenge) {
    KibDat.KursProfil = TKursProfil{};
    KibDat.KursProfil.KursArten = arten;
    KibDat.KursProfil.ASDJahrgaenge = jahrgaenge;
    KibDat.KursProfil.UserList = "alle";
  }

  // The planning data as the start-up loads them (courses of the profile).
  void Laden() {
    ASSERT_TRUE(dm.GetDicFaecher());
    ASSERT_TRUE(dm.GetDicJahrgaenge());
    ASSERT_TRUE(dm.GetDicSchueler());
    ASSERT_TRUE(dm.GetDicKursDaten(false));
  }

  // The value of the first column of the first row; params bind as ?1, ?2 and so on.
  QVariant Wert(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params); }

  // IDs of a table in order, joined by ",".
  QString IDs(const QString& table) {
    // The inner ORDER BY fixes the order, e.g. "1,2,3,4,5" for the fresh Kurse table.
    return Wert("SELECT group_concat(ID) FROM (SELECT ID FROM " + table + " ORDER BY ID)").toString();
  }

  // One choice row as text: "W1|W2|W3|ZW|KursArt|KursFach" (NULL empty).
  QString Wahl(int id) {
    // Row 1 of the fresh file reads "1|3||1|WP|BI".
    const kib::SqlRows r = db().query(
        "SELECT IFNULL(W1,''), IFNULL(W2,''), IFNULL(W3,''), IFNULL(ZW,''), IFNULL(KursArt,''), IFNULL(KursFach,'') "
        "FROM KursWahlen WHERE ID = ?1",
        {id});
    // "-" marks a row that is absent, e.g. one a deletion removed.
    if (r.isEmpty()) return "-";
    QStringList out;
    for (const QVariant& v : r.rows[0]) out << v.toString();
    return out.join('|');
  }

  // A whole table as text, to see that nothing at all changed.
  QString Dump(const QString& table) {
    const kib::SqlRows r = db().query("SELECT * FROM " + table + " ORDER BY ID");
    QStringList out;
    for (const QVariantList& row : r.rows) {
      QStringList cells;
      // Writes NULL as "NULL" so that it stays distinct from an empty string.
      for (const QVariant& v : row) cells << (v.isNull() ? "NULL" : v.toString());
      out << cells.join('|');
    }
    return out.join('\n');
  }

  // The action cells of the protocol entries, unescaped, in file order.
  QStringList Protokoll() const {
    QFile f(KibDat.ProtPath + "Prot.html");
    // No protocol file yields an empty list, which tests read as nothing logged.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QStringList out;
    // The bound keeps lines i through i+6 in range; a match is a "<tr>" line followed by a "<td>"
    // line.
    for (int i = 0; i + 6 < lines.size(); ++i)
      if (lines[i] == "<tr>" && lines[i + 1].startsWith("<td>")) {
        // The fifth line of the row holds the action cell; mid(4) drops "<td>", chop(5) drops
        // "</td>", and toPlainText decodes entities such as &lt;.
        QString a = lines[i + 4].mid(4);
        a.chop(5);
        a = QTextDocumentFragment::fromHtml(a).toPlainText();
        out << a;
      }
    return out;
  }

  // Members are destroyed in reverse order, so dm goes before the directory holding its file, and
  // mainRegistration before main.
  QTemporaryDir dir;
  TDMKib dm;
  RecordingMain main;
  TKibMainRegistration mainRegistration{&main};

 private:
  // The global values as found before SetUp, written back in TearDown.
  struct {
    QString ProtPath, ProtDatei;
    bool Protokollieren = true;
    TKursProfil KursProfil;
    tZenroldaten SchulDaten;
    bool IgnoreFix = false;
    int DBKWState = -1;
    TDMKib* dm = nullptr;
  } saved;
};

}  // namespace kurstest
