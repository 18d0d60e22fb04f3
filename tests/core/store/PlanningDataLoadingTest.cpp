// Loading the planning data of the generated demo school into KibDat, the
// loaders the look-ups call back, and the chooser on the loaded data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <set>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/KibGrid.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"

namespace ds = kib::demoschool;

namespace {

// The password that SetUp stores in KibDat.DBPassword, in use while the demo database is written
// and opened.
const QString kKey = QStringLiteral("Planungs-Schluessel");

// The demo school is generated once, on first use, as a function-local static. All tests then
// share the same data, so the counts below stay the same from test to test.
const ds::School& Tiny() {
  static const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("tiny")));
  return school;
}

// Reads a cell of the demo tables. If the cell holds another type, Int returns 0 and Str a null
// string, so comparisons on such cells do not throw.
qint64 Int(const ds::Value& v) { return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : 0; }
QString Str(const ds::Value& v) { return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString(); }

// The rows of a Zenrol table of the demo school (own school only) that pass `take`.
int CountOwn(const QString& table, const std::function<bool(const ds::Table&, size_t)>& take = {}) {
  // Counts only the rows whose SchulnrEigner is the own school number. An empty take lets every
  // one of these rows count.
  const ds::Table* t = Tiny().table(table);
  int n = 0;
  for (size_t r = 0; r < t->rows.size(); ++r)
    if (Int(t->at(r, u"SchulnrEigner")) == ds::kSchulnrEigner && (!take || take(*t, r))) ++n;
  return n;
}
// A row is visible only when Sichtbar holds "+".
bool Visible(const ds::Table& t, size_t r) { return Str(t.at(r, u"Sichtbar")) == u"+"; }

// Each test gets a new planning database, built from the demo school in a temporary folder, as the
// global data module. The KibDat fields and the DMKib pointer that SetUp changes are saved, and
// TearDown restores them.
class DMKibLadenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved.DBPath = KibDat.DBPath;
    saved.ProtPath = KibDat.ProtPath;
    saved.ProtDatei = KibDat.ProtDatei;
    saved.DBPassword = KibDat.DBPassword;
    saved.SchulDaten = KibDat.SchulDaten;
    saved.ZenrolDaten = KibDat.ZenrolDaten;
    saved.KursProfil = KibDat.KursProfil;
    saved.KursWahlenCompareID = KibDat.KursWahlenCompareID;
    // DMKib is pointed at this fixture's module. Code that goes through the global module, such as
    // the look-up reloaders, then reads the test's database.
    saved.dm = DMKib;
    QDir(dir.path()).mkpath("DB");
    QDir(dir.path()).mkpath("Prot");
    KibDat.DBPath = dir.filePath("DB") + '/';
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = "Prot.html";
    KibDat.DBPassword = kKey;
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.ZenrolDaten = tZenroldaten{};
    // The school form "GE" matters: under it the loaders add the DK course kind, which the count
    // of course kinds below expects.
    KibDat.ZenrolDaten.SchulNrEigner = ds::kSchulnrEigner;
    KibDat.ZenrolDaten.SchulformKrz = "GE";
    KibDat.KursProfil = TKursProfil{};
    // "alle" for course kinds and year groups means the profile filter lets everything through,
    // unless a test sets it otherwise.
    KibDat.KursProfil.KursArten = "alle";
    KibDat.KursProfil.ASDJahrgaenge = "alle";
    // The containers are emptied so that no rows are left over from an earlier test.
    KibDat.ClearContainers();
    DMKib = &dm;

    // The file is named Kibano_<school year>_<section>.DB3 from the demo school's constants.
    file = KibDat.DBPath + QString("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
    QString error;
    // Writes the planning schema together with the demo planning tables, enciphered with kKey, and
    // then opens the file.
    ASSERT_TRUE(ds::WriteSqliteFile(file, KibDBSchemaSql(), ds::PlanningTables(Tiny()), &error)) << error.toStdString();
    ASSERT_TRUE(dm.OpenDBKib(file));
  }

  void TearDown() override {
    // The database is closed before DMKib is set back, while the pointer still names this module.
    dm.CloseDBKib();
    DMKib = saved.dm;
    KibDat.ClearContainers();
    KibDat.DBPath = saved.DBPath;
    KibDat.ProtPath = saved.ProtPath;
    KibDat.ProtDatei = saved.ProtDatei;
    KibDat.DBPassword = saved.DBPassword;
    KibDat.SchulDaten = saved.SchulDaten;
    KibDat.ZenrolDaten = saved.ZenrolDaten;
    KibDat.KursProfil = saved.KursProfil;
    KibDat.KursWahlenCompareID = saved.KursWahlenCompareID;
  }

  // The course kinds of the loaded courses.
  static std::set<QString> KursArten() {
    std::set<QString> arten;
    for (const tKursDaten& k : KibDat.dicKursDaten) arten.insert(k.KursArt);
    return arten;
  }

  // Holds the global values that SetUp changes, so that TearDown can restore them.
  struct {
    QString DBPath, ProtPath, ProtDatei, DBPassword;
    tZenroldaten SchulDaten, ZenrolDaten;
    TKursProfil KursProfil;
    QChar KursWahlenCompareID;
    TDMKib* dm = nullptr;
  } saved;
  QTemporaryDir dir;
  QString file;
  // dm is declared after dir, so it is destroyed first. The database is therefore closed before
  // the temporary folder is removed.
  TDMKib dm;
};

// True when every map key equals the ID in its record. An empty map counts as true.
template <class T>
bool KeysAreIDs(const QMap<int, T>& dic) {
  for (auto it = dic.cbegin(); it != dic.cend(); ++it)
    if (it.key() != it->ID) return false;
  return true;
}

}  // namespace

// --- the whole load --------------------------------------------------------------

TEST_F(DMKibLadenTest, DemoSchoolFillsEveryContainer) {
  // Loads every dictionary and then all choice rows: mode 0 reads all rows, and false reads them
  // without the profile filter.
  ASSERT_TRUE(dm.GetDicListen());
  ASSERT_TRUE(dm.GetLstKursWahlen(0, false));

  // Hidden subjects, year groups and classes stay out; Zenrol's subject
  // placeholder was never copied.
  EXPECT_EQ(KibDat.dicFaecher.size(), CountOwn("EigeneSchule_Faecher", [](const ds::Table& t, size_t r) {
              // Only visible subjects are counted. Rows with an ID of -1 or less are left out too.
              return Visible(t, r) && Int(t.at(r, u"ID")) > -1;
            }));
  EXPECT_EQ(KibDat.dicJahrgaenge.size(), CountOwn("EigeneSchule_Jahrgaenge", Visible));
  EXPECT_EQ(KibDat.dicKlassen.size(), CountOwn("Versetzung", Visible));
  EXPECT_EQ(KibDat.dicSchueler.size(), CountOwn("Schueler", [](const ds::Table& t, size_t r) {
              // Only pupils with status 2 that are not marked as deleted are counted.
              return Int(t.at(r, u"Status")) == 2 && Str(t.at(r, u"Geloescht")) != u"+";
            }));
  // Every teacher, the hidden ones with their flag.
  EXPECT_EQ(KibDat.dicLehrer.size(), CountOwn("K_Lehrer"));
  // There must be at least one hidden teacher. Otherwise the flag count below would pass without
  // checking anything.
  const int hiddenTeachers = CountOwn("K_Lehrer", [](const ds::Table& t, size_t r) { return !Visible(t, r); });
  EXPECT_GT(hiddenTeachers, 0);
  EXPECT_EQ(
      std::count_if(KibDat.dicLehrer.cbegin(), KibDat.dicLehrer.cend(), [](const tLehrer& l) { return !l.Sichtbar; }),
      hiddenTeachers);
  EXPECT_EQ(KibDat.lstLehrerLehramtLehrbef.size(), CountOwn("LehrerLehramtLehrbef"));
  EXPECT_TRUE(std::is_sorted(KibDat.lstLehrerLehramtLehrbef.cbegin(), KibDat.lstLehrerLehramtLehrbef.cend(),
                             [](const auto& a, const auto& b) { return KibDat.cmpLLL.Compare(a, b) < 0; }));
  EXPECT_EQ(KibDat.dicKursDaten.size(), CountOwn("Kurse", [](const ds::Table& t, size_t r) {
              return Int(t.at(r, u"Jahr")) == ds::kSchuljahr && Int(t.at(r, u"Abschnitt")) == ds::kAbschnitt;
            }));
  // One more than the table holds: the program adds DK for the school form GE.
  EXPECT_EQ(KibDat.dicKursarten.size(), CountOwn("EigeneSchule_Kursart") + 1);  // + DK
  EXPECT_EQ(KibDat.dicStundentafel.size(), CountOwn("Stundentafel"));
  EXPECT_EQ(KibDat.dicStundentafelFaecher.size(), CountOwn("Stundentafel_Faecher"));
  for (bool keys : {KeysAreIDs(KibDat.dicFaecher), KeysAreIDs(KibDat.dicJahrgaenge), KeysAreIDs(KibDat.dicKlassen),
                    KeysAreIDs(KibDat.dicSchueler), KeysAreIDs(KibDat.dicLehrer), KeysAreIDs(KibDat.dicKursDaten),
                    KeysAreIDs(KibDat.dicStundentafel), KeysAreIDs(KibDat.dicStundentafelFaecher)})
    EXPECT_TRUE(keys);

  // One choice row per active pupil with wishes, sorted by the current key.
  ASSERT_FALSE(KibDat.lstKursWahlen.isEmpty());
  // The demo school has one wish row for each choice row that is loaded.
  EXPECT_EQ(KibDat.lstKursWahlen.size(), static_cast<qsizetype>(Tiny().wishes.size()));
  EXPECT_TRUE(std::is_sorted(KibDat.lstKursWahlen.cbegin(), KibDat.lstKursWahlen.cend(),
                             [](const auto& a, const auto& b) { return KibDat.cmpKursWahl.Compare(a, b) < 0; }));

  // Field by field: the pupil dictionary and the choices have "m"/"w"; the
  // class knows its year group's statistics code.
  for (const tSchueler& s : KibDat.dicSchueler) {
    EXPECT_TRUE(s.Geschlecht == "m" || s.Geschlecht == "w") << s.Geschlecht.toStdString();
    EXPECT_EQ(s.VorNachName, s.Nachname + ", " + s.Vorname);
    EXPECT_EQ(s.Status, 2);
  }
  const TKursWahl& kw = KibDat.lstKursWahlen.first();
  EXPECT_TRUE(kw.Schueler.Geschlecht == "m" || kw.Schueler.Geschlecht == "w");
  EXPECT_TRUE(KibDat.dicSchueler.contains(kw.Schueler.ID));
  EXPECT_EQ(kw.Schueler.Klasse, KibDat.dicSchueler.value(kw.Schueler.ID).Klasse);
  EXPECT_GT(kw.Wuensche.W1, 0);
  EXPECT_TRUE(KibDat.dicKursDaten.contains(kw.Wuensche.ZW));
  EXPECT_EQ(kw.KursArt, KibDat.dicKursDaten.value(kw.Wuensche.ZW).KursArt);
  for (const tKlasse& k : KibDat.dicKlassen) EXPECT_FALSE(k.ASDJahrgang.isEmpty()) << k.Kuerzel.toStdString();
  for (const tKursDaten& k : KibDat.dicKursDaten) {
    // For every course, sID is the ID as text, Max lies above Min, and the ZW sum starts at 0
    // after loading.
    EXPECT_EQ(k.sID, QString::number(k.ID));
    EXPECT_GT(k.Max, k.Min);
    EXPECT_EQ(k.Summen.ZW, 0);
  }
}

TEST_F(DMKibLadenTest, ProfileFilterLimitsCoursesAndChoices) {
  KibDat.KursProfil.KursArten = "AG";
  // With false the AG profile filter applies and only AG courses load. With true the other kinds,
  // such as WP, load as well.
  ASSERT_TRUE(dm.GetDicKursDaten(false));
  EXPECT_EQ(KursArten(), std::set<QString>{"AG"});
  ASSERT_TRUE(dm.GetDicKursDaten(true));
  EXPECT_TRUE(KursArten().count("WP"));
  EXPECT_TRUE(KursArten().count("AG"));

  ASSERT_TRUE(dm.GetLstKursWahlen(0, true));
  const qsizetype gefiltert = KibDat.lstKursWahlen.size();
  ASSERT_GT(gefiltert, 0);
  // A filtered choice is either of kind AG or has "#", the mark for a row whose kind is not set.
  for (const TKursWahl& k : KibDat.lstKursWahlen) EXPECT_TRUE(k.KursArt == "AG" || k.KursArt == "#");
  ASSERT_TRUE(dm.GetLstKursWahlen(0, false));
  EXPECT_GT(KibDat.lstKursWahlen.size(), gefiltert);

  // Year groups: only the courses of year group 06.
  KibDat.KursProfil.KursArten = "alle";
  // The year-group filter alone: every loaded course has the statistics code 06.
  KibDat.KursProfil.ASDJahrgaenge = "06";
  ASSERT_TRUE(dm.GetDicKursDaten(false));
  ASSERT_FALSE(KibDat.dicKursDaten.isEmpty());
  for (const tKursDaten& k : KibDat.dicKursDaten) EXPECT_EQ(k.ASDJahrgang, "06") << k.KurzBez.toStdString();
}

namespace {

// Every field a loaded choice carries, a null text told apart from an empty one.
QStringList Felder(const QList<TKursWahl>& list) {
  // A null text prints as <null> and an empty one as '', so that the two read paths can differ
  // visibly.
  const auto t = [](const QString& s) { return s.isNull() ? QStringLiteral("<null>") : "'" + s + "'"; };
  QStringList out;
  for (const TKursWahl& k : list) {
    const tSchueler& s = k.Schueler;
    out << QStringList{QString::number(k.ID),
                       t(k.KursArt),
                       t(k.KursFach),
                       t(k.Note),
                       k.Fixiert ? "+" : "-",
                       t(k.Update),
                       QString::number(s.ID),
                       t(s.sID),
                       t(s.Klasse),
                       t(s.Nachname),
                       t(s.Vorname),
                       t(s.Geschlecht),
                       t(s.Geburtsdatum),
                       t(s.ASDJahrgang),
                       t(s.VorNachName),
                       QString::number(s.Jahrgang),
                       QString::number(s.Status),
                       QString::number(k.Wuensche.W1),
                       QString::number(k.Wuensche.W2),
                       QString::number(k.Wuensche.W3),
                       QString::number(k.Wuensche.ZW)}
               .join('|');
  }
  return out;
}

}  // namespace

// Without the profile filter the choices are read straight from a statement;
// with it (here letting every row pass) through the dataset. Both must give
// the same records, NULLs, numbers in text columns and odd numbers included.
TEST_F(DMKibLadenTest, UnfilteredChoicesReadAsTheDatasetReadsThem) {
  // Three awkward rows: one that is NULL in every column, one with empty texts and numbers given
  // as reals or text, and one with numbers in text columns and text in number columns.
  dm.conKib.execute(QString::fromUtf8(
      "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, "
      " W1, W2, W3, ZW, Note, KursArt, KursFach, Fixiert, Hinweise, \"Update\") VALUES "
      " (9001, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      " (9002, 1, '', '', '', '', '', '', 2.0, 4.6, '3', 1, '', '', '', '', '', ''),"
      " (9003, '7', 'Ä1', 'Größe', 'Jürgen', 'm', '01.02.2013', '07', NULL, NULL, NULL, 2, 2, 7, 1.5, '+', 'x', "
      "  '2026-01-02 03:04:05')"));
  // For each mode the filtered path, with every row passing, must give the same fields as the
  // direct read.
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(dm.GetLstKursWahlen(mode, true));
    const QStringList ueberDatenmenge = Felder(KibDat.lstKursWahlen);
    ASSERT_TRUE(dm.GetLstKursWahlen(mode, false));
    EXPECT_EQ(Felder(KibDat.lstKursWahlen), ueberDatenmenge);
  }
  // After the loop the list holds the direct read of mode 2. Row 9003 keeps its ZW of 2, so it is
  // in that list.
  const QStringList alle = Felder(KibDat.lstKursWahlen);
  // This shows how the odd values read back. The numbers 7 and 1.5 become texts in KursArt and
  // KursFach, and '7' becomes pupil ID 7. NULL course IDs read as 0, and VorNachName is built from
  // the surname and the first name.
  EXPECT_TRUE(alle.contains(
      QString::fromUtf8("9003|'7'|'1.5'|'2'|+|'2026-01-02 03:04:05'|7|'7'|'Ä1'|'Größe'|'Jürgen'|'m'|'01.02.2013'|'07'|"
                        "'Größe, Jürgen'|0|0|0|0|0|2")))
      << alle.filter("9003").join('\n').toStdString();
}

TEST_F(DMKibLadenTest, ChoiceModesSelectTheRows) {
  // Beside the demo rows: one without anything and one with a second wish only.
  dm.conKib.execute(
      "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, W2) VALUES (9001, 1, '5a', NULL), "
      "(9002, 1, '5a', 3)");
  // Reads the global list each time it is called, so it sees the result of the latest load.
  const auto ids = [] {
    std::set<int> s;
    for (const TKursWahl& k : KibDat.lstKursWahlen) s.insert(k.ID);
    return s;
  };
  ASSERT_TRUE(dm.GetLstKursWahlen(0, false));
  const std::set<int> alle = ids();
  EXPECT_TRUE(alle.count(9001) && alle.count(9002));
  ASSERT_TRUE(dm.GetLstKursWahlen(7, false));  // unknown mode: all rows
  EXPECT_EQ(ids(), alle);
  ASSERT_TRUE(dm.GetLstKursWahlen(2, false));
  // Mode 2 drops only row 9001, which has no course at all. Row 9002 has a second wish alone and
  // stays.
  EXPECT_EQ(ids().size(), alle.size() - 1);
  EXPECT_FALSE(ids().count(9001));
  // Mode 1 drops row 9002 as well. Every row it keeps has a ZW above 0.
  ASSERT_TRUE(dm.GetLstKursWahlen(1, false));
  EXPECT_FALSE(ids().count(9002));
  for (const TKursWahl& k : KibDat.lstKursWahlen) EXPECT_GT(k.Wuensche.ZW, 0);

  // The empty row reads its NULL course IDs as 0.
  ASSERT_TRUE(dm.GetLstKursWahlen(0, false));
  const auto leer = std::find_if(KibDat.lstKursWahlen.cbegin(), KibDat.lstKursWahlen.cend(),
                                 [](const TKursWahl& k) { return k.ID == 9001; });
  ASSERT_NE(leer, KibDat.lstKursWahlen.cend());
  EXPECT_EQ(leer->Wuensche.W1 + leer->Wuensche.W2 + leer->Wuensche.W3 + leer->Wuensche.ZW, 0);
  // A NULL Fixiert reads as not fixed.
  EXPECT_FALSE(leer->Fixiert);
}

TEST_F(DMKibLadenTest, DifferentiationCourseKindOnlyWhereTheSchoolFormHasIt) {
  // Whatever the table holds under the program's ID, the entry is the
  // program's own, exactly once.
  dm.conKib.execute("INSERT INTO Kursart (ID, InternBez, Kursart, Sortierung) VALUES (?1, 'XX', 'XX', 1)",
                    {kKursArtDK_ID});
  ASSERT_TRUE(dm.GetDicKursarten());
  ASSERT_TRUE(KibDat.dicKursarten.contains(kKursArtDK_ID));
  const tKursArt dk = KibDat.dicKursarten.value(kKursArtDK_ID);
  EXPECT_EQ(dk.Kursart, "DK");
  EXPECT_EQ(dk.KursartAllg, "DK");
  EXPECT_EQ(dk.InternBez, "DK");
  EXPECT_EQ(dk.Bezeichnung, "Differenzierungskurs (G- und E-Kursteilnahme)");
  EXPECT_EQ(dk.Sortierung, 290);
  // DK must be present exactly once, whatever row the table holds under its ID.
  EXPECT_EQ(std::count_if(KibDat.dicKursarten.cbegin(), KibDat.dicKursarten.cend(),
                          [](const tKursArt& k) { return k.Kursart == "DK"; }),
            1);
  EXPECT_EQ(GetKursartBezByKrz("DK"), "Differenzierungskurs (G- und E-Kursteilnahme)");
  EXPECT_NE(kKursArtDK_ID, -1);

  // For any school form other than GE, including an empty one, the program adds no DK. The table's
  // own "XX" row then stays under that ID, and the look-up by "DK" comes back empty.
  for (const char* form : {"GY", "RS", ""}) {
    KibDat.ZenrolDaten.SchulformKrz = form;
    ASSERT_TRUE(dm.GetDicKursarten());
    EXPECT_FALSE(GetKursartBezByKrz("DK").size()) << form;
    EXPECT_TRUE(KibDat.dicKursarten.contains(kKursArtDK_ID));  // now the table's row
    EXPECT_EQ(KibDat.dicKursarten.value(kKursArtDK_ID).Kursart, "XX");
  }
}

TEST_F(DMKibLadenTest, HiddenClassesAreInNoPickList) {
  ASSERT_TRUE(dm.GetDicListen());
  const ds::Table* v = Tiny().table(u"Versetzung");
  QStringList hidden, shown;
  // Sorts the own school's classes into hidden and shown ones by their Sichtbar flag.
  for (size_t r = 0; r < v->rows.size(); ++r)
    if (Int(v->at(r, u"SchulnrEigner")) == ds::kSchulnrEigner)
      (Visible(*v, r) ? shown : hidden) << Str(v->at(r, u"Klasse"));
  // There must be at least one hidden class, or the loop below would check nothing.
  ASSERT_FALSE(hidden.isEmpty());
  const QStringList liste = GetKlassenAuswahlliste("alle");
  QStringList codes;
  // Column 1 of a pick list row holds the class code.
  for (const QString& zeile : liste) codes << AuswahlZelle(zeile, 1);
  for (const QString& k : hidden) {
    EXPECT_FALSE(codes.contains(k)) << k.toStdString();
    // A hidden class can be found neither in the pick list nor through the look-up by code.
    EXPECT_EQ(GetKlasseKrzByKrz(k), QString()) << k.toStdString();
  }
  shown.sort();
  codes.sort();
  EXPECT_EQ(codes, shown);
}

// --- failures ---------------------------------------------------------------------------

TEST_F(DMKibLadenTest, AFailedRowEndsTheLoaderAndKeepsTheRowsBeforeIt) {
  // The tenth pupil (ID order) holds a year-group number that is no number.
  const QVariant tenth = dm.conKib.scalar("SELECT ID FROM Schueler ORDER BY ID LIMIT 1 OFFSET 9");
  ASSERT_TRUE(tenth.isValid());
  dm.conKib.execute("UPDATE Schueler SET Jahrgang = 'x5' WHERE ID = ?1", {tenth});
  // Two answers are queued, but only one warning may appear.
  kibtest::DialogScript script({mrOk, mrOk});
  EXPECT_FALSE(dm.GetDicSchueler());
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Fehler beim Zugriff auf die Tabelle Schueler.");
  // The loader stops at the bad row and keeps the nine pupils read before it. A last key below the
  // tenth's ID shows that no later pupil was read.
  EXPECT_EQ(KibDat.dicSchueler.size(), 9);
  EXPECT_LT(KibDat.dicSchueler.lastKey(), tenth.toInt());

  // The whole load goes on past the failed loader and reports the failure.
  EXPECT_FALSE(dm.GetDicListen());
  // The whole load reports the failure but goes on, so the pupils stay at nine and the later
  // dictionaries are filled.
  EXPECT_EQ(KibDat.dicSchueler.size(), 9);
  EXPECT_FALSE(KibDat.dicKursDaten.isEmpty());
  EXPECT_FALSE(KibDat.dicStundentafelFaecher.isEmpty());
}

// Each case swaps a table for a stub that holds only the columns named and one row, so that its
// loader fails. Exactly one warning with that loader's own text must appear, and the real table is
// put back afterwards.
TEST_F(DMKibLadenTest, EveryLoaderReportsItsOwnTextAndTheOthersStillLoad) {
  struct Fall {
    const char* tabelle;
    const char* spalten;  // what the broken table still has (its sort columns)
    std::function<bool(TDMKib&)> lade;
    const char* text;
  };
  const Fall faelle[] = {
      {"Faecher", "ID, Sichtbar, Sortierung, FachKrz", [](TDMKib& d) { return d.GetDicFaecher(); },
       "Fehler beim Zugriff auf die Tabelle EigeneSchule_Faecher"},
      {"Jahrgaenge", "ID, Sichtbar, Sortierung", [](TDMKib& d) { return d.GetDicJahrgaenge(); },
       "Fehler beim Zugriff auf die Tabelle Jahrgaenge"},
      {"Klassen", "ID, Sichtbar, Klasse", [](TDMKib& d) { return d.GetDicKlassen(); },
       "Fehler beim Zugriff auf die Tabelle Versetzung"},
      {"Schueler", "ID, Sichtbar", [](TDMKib& d) { return d.GetDicSchueler(); },
       "Fehler beim Zugriff auf die Tabelle Schueler."},
      {"Lehrer", "ID, Sichtbar, Kuerzel", [](TDMKib& d) { return d.GetDicLehrer(); },
       "Fehler beim Zugriff auf die Tabelle Lehrer"},
      {"LehrerLehramtLehrbef", "ID, Sichtbar, Lehrer_ID", [](TDMKib& d) { return d.GetLstLehrerLehramtLehrbef(); },
       "Fehler beim Zugriff auf die Tabelle LehramtLehrbef"},
      {"Kurse", "ID, Sichtbar, KurzBez", [](TDMKib& d) { return d.GetDicKursDaten(true); },
       "Fehler beim Zugriff auf die Tabelle Kurse"},
      {"Kursart", "ID, Sichtbar, Sortierung", [](TDMKib& d) { return d.GetDicKursarten(); },
       "Fehler beim Zugriff auf die Tabelle Kursart"},
      {"Stundentafel", "ID, Sichtbar, Sortierung", [](TDMKib& d) { return d.GetDicStundentafel(); },
       "Fehler beim Zugriff auf die Tabelle Stundentafel"},
      {"Stundentafel_Faecher", "ID, Sichtbar, Sortierung", [](TDMKib& d) { return d.GetDicStundentafelFaecher(); },
       "Fehler beim Zugriff auf die Tabelle Stundentafel_Faecher"},
      {"KursWahlen", "ID, Sichtbar", [](TDMKib& d) { return d.GetLstKursWahlen(0, true); },
       "Fehler beim Zugriff auf die Tabelle KursWahlen"},
      {"EigeneSchule", "ID, Sichtbar", [](TDMKib& d) { return d.GetDBKibEigeneSchule(KibDat); },
       "Fehler beim Zugriff auf die Tabelle EigeneSchule"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.tabelle);
    // exec runs the three statements in one call. The real table is kept under the name
    // <table>_Alt.
    dm.conKib.exec(QString("ALTER TABLE %1 RENAME TO %1_Alt; CREATE TABLE %1 (%2); "
                           "INSERT INTO %1 (ID, Sichtbar) VALUES (1, '+');")
                       .arg(f.tabelle, f.spalten));
    // Snapshot of the school record, to show that a failed read of EigeneSchule leaves it as it
    // was.
    const tZenroldaten schule = KibDat.SchulDaten;
    {
      // The script lives only for the failing call, so the shown count belongs to that loader
      // alone.
      kibtest::DialogScript script({mrOk});
      EXPECT_FALSE(f.lade(dm));
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, QString(f.text));
    }
    // A failed read of the school record is reported, and the record in
    // memory stays the one read before.
    EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, schule.Schulbezeichnung1);
    EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, schule.SchulNrEigner);
    // The stub is dropped and the real table returns, so the next case starts from the intact
    // database.
    dm.conKib.exec(QString("DROP TABLE %1; ALTER TABLE %1_Alt RENAME TO %1;").arg(f.tabelle));
  }

  // Subjects unreadable: the whole load still fills the rest and says so.
  dm.conKib.exec(
      "ALTER TABLE Faecher RENAME TO Faecher_Alt; CREATE TABLE Faecher (ID, Sichtbar, Sortierung, FachKrz); "
      "INSERT INTO Faecher (ID, Sichtbar) VALUES (1, '+');");
  kibtest::DialogScript script({mrOk});
  // With the subjects unreadable, the whole load still shows just one warning and fills the other
  // dictionaries.
  EXPECT_FALSE(dm.GetDicListen());
  EXPECT_EQ(script.shown().size(), 1);
  EXPECT_TRUE(KibDat.dicFaecher.isEmpty());
  EXPECT_FALSE(KibDat.dicSchueler.isEmpty());
  EXPECT_FALSE(KibDat.dicKursarten.isEmpty());
}

TEST_F(DMKibLadenTest, SchoolRecordIsReadIntoTheGivenState) {
  KibDat.SchulDaten = tZenroldaten{};
  // PlanungsModus is set beforehand to show that reading the record leaves it alone.
  KibDat.SchulDaten.PlanungsModus = true;
  ASSERT_TRUE(dm.GetDBKibEigeneSchule(KibDat));
  EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, "Gesamtschule Musterstadt");
  EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, ds::kSchulnrEigner);
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, ds::kSchuljahr);
  EXPECT_TRUE(KibDat.SchulDaten.PlanungsModus);  // not part of the record

  // With the database closed the read fails with one warning, and the record read before stays in
  // memory.
  dm.CloseDBKib();
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(dm.GetDBKibEigeneSchule(KibDat));
  EXPECT_EQ(script.shown().size(), 1);
  EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, "Gesamtschule Musterstadt");
  // Without a planning database the loaders answer False and stay empty.
  EXPECT_FALSE(dm.GetDicListen());
  EXPECT_TRUE(KibDat.dicSchueler.isEmpty());
}

// --- loaders of the look-ups ------------------------------------------------------------

TEST_F(DMKibLadenTest, LookupsReloadThroughTheDataModule) {
  ASSERT_TRUE(dm.GetDicListen());
  KibDat.KursProfil.KursArten = "AG";
  ASSERT_TRUE(dm.GetDicKursDaten(false));
  const qsizetype imProfil = KibDat.dicKursDaten.size();
  // The reloader must be installed. Calling it loads every course past the AG profile, which gives
  // more than the filtered count.
  ASSERT_TRUE(LookupLader().KursDatenNeuLaden);
  EXPECT_TRUE(LookupLader().KursDatenNeuLaden());
  EXPECT_GT(KibDat.dicKursDaten.size(), imProfil);  // all courses

  // The class's choices, within the profile, through the class pick list.
  KibDat.KursProfil.KursArten = "alle";
  const QString klasse = KibDat.dicSchueler.first().Klasse;
  // Loads the class's choices, which fill both lstKlassenBelegung and dicKlassenWuensche for that
  // class.
  ASSERT_TRUE(GetDicKlassenWuensche(klasse));
  ASSERT_FALSE(KibDat.lstKlassenBelegung.isEmpty());
  for (const TKursWahl& k : KibDat.lstKlassenBelegung) EXPECT_EQ(k.Schueler.Klasse, klasse);
  int schuelerDerKlasse = 0;
  for (const tSchueler& s : KibDat.dicSchueler) schuelerDerKlasse += s.Klasse == klasse;
  EXPECT_EQ(KibDat.dicKlassenWuensche.size(), schuelerDerKlasse);  // one choice row each in the demo

  // A hostile class code is a value, nothing else.
  EXPECT_TRUE(dm.GetlstKlassenBelegung("5a' OR '1'='1"));
  EXPECT_TRUE(KibDat.lstKlassenBelegung.isEmpty());
}

// --- the chooser on the loaded demo school -------------------------------------------------

TEST_F(DMKibLadenTest, UserPicksAClassOfTheDemoSchoolInTheShownChooser) {
  ASSERT_TRUE(dm.GetDicListen());
  const QStringList liste = GetKlassenAuswahlliste("alle");
  ASSERT_GE(liste.size(), 3);
  // The class code in the third row of the pick list is the one the scripted click should return.
  const QString erwartet = AuswahlZelle(liste[2], 1);

  bool ok = false;
  // Runs when the chooser is shown: it checks that the chooser is the active modal window, clicks
  // column 1 in the view row of list entry 2, and presses the select button.
  kibtest::ModalHandler<TFAusWahl> chooser(kibtest::WhenShown<TFAusWahl>([&](TFAusWahl& w) {
    ASSERT_EQ(QApplication::activeModalWidget(), &w);
    QTableView* view = w.Grid()->view();
    kibtest::ClickCell(view, w.Grid()->viewRowOf(2), 1);
    ok = true;
    w.BAuswahl()->click();
  }));
  // Should the window never show up, it must not hang the run.
  kibtest::ModalWatchdog guard;

  // Opens the chooser with no preset class, passing false and the profile "alle".
  const QString gewaehlt = WaehleKlasse(QString(), false, "alle");
  // ok is set only inside the handler, so false here means the chooser never opened.
  ASSERT_TRUE(ok) << "the chooser window did not come up";
  EXPECT_EQ(gewaehlt, erwartet);
  EXPECT_EQ(GetKlasseKrzByKrz(gewaehlt), gewaehlt);
}
