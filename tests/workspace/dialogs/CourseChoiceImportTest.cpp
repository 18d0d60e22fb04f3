// The course-choice import: reading, column recognition and the row check
// as tables, storing on a planning file made from the template, and the
// window driven through its main path.
#include "tests/support/ModalScript.h"
#include "workspace/dialogs/CourseChoiceImport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/KibGrid.h"
#include "tests/support/DialogScript.h"
#include "tests/workspace/actions/StubActionWindow.h"
#include "workspace/actions/MaintenanceActions.h"
#include "workspace/dialogs/CourseChoiceImportRules.h"

using namespace Qt::StringLiterals;

namespace {

void Kurs(int id, const QString& kurzBez, const QString& jahrgang = u"05"_s) {
  tKursDaten k;
  k.ID = id;
  k.sID = QString::number(id);
  k.KurzBez = kurzBez;
  k.KursArt = u"WP"_s;
  k.ASDJahrgang = jahrgang;
  k.SichtBar = true;
  KibDat.dicKursDaten.insert(id, k);
}

void Schueler(int id, const QString& klasse, const QString& nachname, const QString& vorname) {
  tSchueler s;
  s.ID = id;
  s.Klasse = klasse;
  s.Nachname = nachname;
  s.Vorname = vorname;
  s.VorNachName = nachname + u", "_s + vorname;
  s.ASDJahrgang = u"05"_s;
  KibDat.dicSchueler.insert(id, s);
}

CourseChoiceImportRow Zeile(const QString& klasse, const QString& name, const QString& w1, const QString& w2 = {},
                            const QString& w3 = {}, const QString& zw = {}) {
  CourseChoiceImportRow z;
  z.Klasse = klasse;
  z.Nachname = name.section(u", "_s, 0, 0);
  z.Vorname = name.section(u", "_s, 1);
  z.W1 = w1;
  z.W2 = w2;
  z.W3 = w3;
  z.ZW = zw;
  return z;
}

// The main window as the import action sees it.
struct RecordingImportWindow : kibtest::StubActionWindow {
  int neuGeladen = 0;
  void KursWahlenNeuLaden() override { ++neuGeladen; }
  void Beenden(const QString&) override { ADD_FAILURE() << "the program must not end"; }
};

class KWImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    tKibDat& K = KibDat;
    K.KursProfil.KursArten = u"WP"_s;
    K.KursProfil.ASDJahrgaenge = u"alle"_s;
    K.ProtPath = tmp.path() + u"/"_s;
    K.ProtDatei = u"Prot.html"_s;
    K.Protokollieren = true;
    K.dicKursDaten.clear();
    K.dicSchueler.clear();
    K.lstKursWahlen.clear();
    Kurs(11, u"Bio"_s);
    Kurs(12, u"Kunst"_s);
    Kurs(13, u"Musik"_s);
    Kurs(14, u"Kunst"_s, u"06"_s);  // the same name in another year group
    Schueler(101, u"5a"_s, u"Meier"_s, u"Anna"_s);
    Schueler(102, u"5a"_s, u"Schulz"_s, u"Ben"_s);
    K.KursWahlenCompareID = u'?';
    datei = tmp.path() + u"/Kibano_2020_1.DB3"_s;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KIB_VORLAGE_DATEI), datei));
    QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
    DMKib = new TDMKib;
    ASSERT_TRUE(DMKib->InitDBKib(datei));
  }
  void TearDown() override {
    DMKib->CloseDBKib();
    delete DMKib;
    DMKib = nullptr;
  }
  int Zeilen() { return DMKib->conKib.scalar(u"SELECT COUNT(*) FROM KursWahlen"_s).toInt(); }
  QString Gespeichert(int schuelerID) {
    return DMKib->conKib
        .scalar(
            u"SELECT IFNULL(W1,'') || '/' || IFNULL(W2,'') || '/' || IFNULL(W3,'') || '/' || IFNULL(ZW,'') "
            u"FROM KursWahlen WHERE Schueler_ID = ?1"_s,
            {schuelerID})
        .toString();
  }
  QString Importdatei(const QByteArray& inhalt, const QString& name = u"kw.csv"_s) {
    const QString d = tmp.path() + u"/"_s + name;
    QFile f(d);
    f.open(QIODevice::WriteOnly);
    f.write(inhalt);
    return d;
  }

  QTemporaryDir tmp;
  QString datei;
};

}  // namespace

TEST(KWImportKopf, HeaderWordsAndRecognition) {
  const std::pair<const char*, const char*> woerter[] = {
      {"Kl.", "KLASSE"},    {"Zuw.", "ZW"},       {"1. Wunsch", "W1"},   {"2. Wunsch", "W2"}, {"3", "W3"},
      {"Erstwunsch", "W1"}, {"zweitwahl", "W2"},  {"Drittwunsch", "W3"}, {"Zuweisung", "ZW"}, {"Name", "NAME"},
      {"KL", "KL"},         {"Klasse", "KLASSE"}, {"Note", "NOTE"}};
  for (const auto& [feld, wort] : woerter) EXPECT_EQ(KWImportKopfWort(QString::fromUtf8(feld)), wort) << feld;

  ImportFieldColumns ids;
  ASSERT_TRUE(ErkenneKWImportSpalten(u"Kl.;Name;1. Wunsch;2. Wunsch;3. Wunsch;Zuweisung"_s, u';', ids));
  EXPECT_EQ(ids[fidKlasse], 1);
  EXPECT_EQ(ids[fidName], 2);
  EXPECT_EQ(ids[fidW1], 3);
  EXPECT_EQ(ids[fidW2], 4);
  EXPECT_EQ(ids[fidW3], 5);
  EXPECT_EQ(ids[fidZW], 6);
  EXPECT_EQ(ids[fidNote], -1);
  EXPECT_FALSE(ErkenneKWImportSpalten(u"KL;Name;W1"_s, u';', ids));
  EXPECT_FALSE(ErkenneKWImportSpalten(u"Klasse;Nachname;W1"_s, u';', ids));
  EXPECT_TRUE(ErkenneKWImportSpalten(u"Klasse\tVorname\tNachname"_s, u'\t', ids));
}

// The separator of the header line, quoted fields and the name split.
TEST(KWImportLesen, SeparatorsQuotesAndNames) {
  struct Fall {
    const char* datei;
    const char* klasse;
    const char* nachname;
    const char* vorname;
    const char* w1;
  };
  const Fall faelle[] = {
      {"Kl.;Name;W1\n5a;Meier, Anna;Bio\n", "5a", "Meier", "Anna", "Bio"},
      // As many "," as ";": ";" wins.
      {"Kl.;Name;W1,x,y\n5a;Meier, Anna;Bio\n", "5a", "Meier", "Anna", ""},
      {"Klasse\tName\tW1\n5a\tMeier, Anna\tBio, 1\n", "5a", "Meier", "Anna", "Bio, 1"},
      {"Klasse|Nachname|Vorname|W1\n5a|Meier|Anna|Bio\n", "5a", "Meier", "Anna", "Bio"},
      {"Klasse,Name,W1\n5a,\"Meier, Anna\",\"Bio,1\"\n", "5a", "Meier", "Anna", "Bio,1"},
      // Without ", " the name gives neither part; fields are not trimmed.
      {"Klasse;Name;W1\n5a ;Meier Anna; Bio\n", "5a ", "", "", " Bio"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.datei);
    QList<CourseChoiceImportRow> daten;
    ASSERT_EQ(LeseKWImportZeilen(QString::fromUtf8(f.datei).split(u'\n', Qt::SkipEmptyParts), daten),
              ImportHeaderResult::Ok);
    ASSERT_EQ(daten.size(), 1);
    EXPECT_EQ(daten[0].Klasse, f.klasse);
    EXPECT_EQ(daten[0].Nachname, f.nachname);
    EXPECT_EQ(daten[0].Vorname, f.vorname);
    EXPECT_EQ(daten[0].W1, f.w1);
  }
  QList<CourseChoiceImportRow> daten;
  EXPECT_EQ(LeseKWImportZeilen({u"KL;Name;W1"_s, u"5a;Meier, Anna;Bio"_s}, daten), ImportHeaderResult::KopfUnbekannt);
  EXPECT_TRUE(daten.isEmpty());
  EXPECT_EQ(LeseKWImportZeilen({u"Klasse;Name"_s, u"5b;Zett, A"_s, u"5a;b, B"_s, u"5a;A, C"_s}, daten),
            ImportHeaderResult::Ok);
  ASSERT_EQ(daten.size(), 3);
  EXPECT_EQ(daten[0].Nachname + daten[1].Nachname + daten[2].Nachname, u"AbZett"_s);
}

// Every status of the row check.
TEST_F(KWImport, RowCheckStatuses) {
  Kurs(21, u"Geo1"_s);
  Kurs(22, u"Geo10"_s);
  Kurs(23, u"Reli1"_s);
  Kurs(24, u"Reli2"_s);
  TKursWahl alt;
  alt.ID = 1;
  alt.Schueler = KibDat.dicSchueler.value(102);
  alt.Wuensche = {12, 13, 11, 13};
  KibDat.lstKursWahlen << alt;
  struct Fall {
    CourseChoiceImportRow zeile;
    const char* hinweis;
    const char* w1;  // the cell afterwards
  };
  const Fall faelle[] = {
      {Zeile(u"5a"_s, u"Meier, Anna"_s, u"bio"_s, u"Kunst"_s, u"Musik"_s), "kann importiert werden", "Bio"},
      {Zeile(u"5a"_s, u"Meier Anna"_s, u"Bio"_s), "Fehler: Schüler nicht gefunden", "Bio"},
      {Zeile(u"5a"_s, u"meier, Anna"_s, u"Bio"_s), "Fehler: Schüler nicht gefunden", "Bio"},
      {Zeile(u"5a"_s, u"Meier, Anna"_s, {}), "Fehler: Keine Wünsche / Keine Zuweisung", ""},
      {Zeile(u"5a"_s, u"Meier, Anna"_s, u"Chemie"_s), "Fehler: Chemie: Kurs nicht gefunden", ""},
      {Zeile(u"5a"_s, u"Meier, Anna"_s, u"Reli"_s), "Fehler: Reli: Kurs nicht eindeutig", ""},
      // Kept as it is: a name that is part of another one is not unique.
      {Zeile(u"5a"_s, u"Meier, Anna"_s, u"Geo1"_s), "Fehler: Geo1: Kurs nicht eindeutig", ""},
      {Zeile(u"5a"_s, u"Meier, Anna"_s, u"Kunst"_s, u"Musik"_s, u"kunst"_s), "Fehler: Kurse sind nicht eindeutig!",
       "Kunst"},
      {Zeile(u"5a"_s, u"Schulz, Ben"_s, {}, {}, {}, u"Musik"_s), "Fehler: Zuweisung bereits gespeichert", ""},
      {Zeile(u"5a"_s, u"Schulz, Ben"_s, u"Bio"_s, u"Kunst"_s, u"Musik"_s), "Fehler: Wünsche bereits gespeichert",
       "Bio"},
      {Zeile(u"5a"_s, u"Schulz, Ben"_s, u"Bio"_s, u"Kunst"_s, {}, u"Kunst"_s), "kann importiert werden", "Bio"},
  };
  const CourseChoiceImportCheck pruefung;
  for (const Fall& f : faelle) {
    CourseChoiceImportRow z = f.zeile;
    SCOPED_TRACE(f.hinweis);
    const int meldungen = QString::fromUtf8(f.hinweis).contains(u"nicht eindeutig!"_s) ? 1 : 0;
    kibtest::DialogScript script(QList<int>(meldungen, mrOk));
    const bool ok = pruefung.Pruefe(z);
    EXPECT_EQ(ok, z.Hinweis == u"kann importiert werden"_s);
    EXPECT_EQ(z.Hinweis, QString::fromUtf8(f.hinweis));
    EXPECT_EQ(z.W1, QString::fromUtf8(f.w1));
    EXPECT_EQ(z.markiert, z.Hinweis == u"kann importiert werden"_s);
    EXPECT_EQ(script.shown().size(), meldungen);
  }
  // The courses of the pupil's year group: Kunst is 12 for a pupil of 05.
  CourseChoiceImportRow z = Zeile(u"5a"_s, u"Meier, Anna"_s, u"Bio"_s, u"Kunst"_s, u"Musik"_s);
  ASSERT_TRUE(pruefung.Pruefe(z));
  EXPECT_EQ(z.KursIDs, (std::array<int, 4>{11, 12, 13, -1}));
  // With an empty list nothing is stored already.
  KibDat.lstKursWahlen.clear();
  z = Zeile(u"5a"_s, u"Schulz, Ben"_s, {}, {}, {}, u"Musik"_s);
  EXPECT_TRUE(pruefung.Pruefe(z));

  // One run meets one entry in two year groups: each pupil gets the course
  // of its own, whichever row came first.
  Schueler(103, u"6a"_s, u"Roth"_s, u"Carl"_s);
  KibDat.dicSchueler[103].ASDJahrgang = u"06"_s;
  const CourseChoiceImportCheck lauf;
  const struct {
    const char* klasse;
    const char* name;
    int kunst;
  } jahrgaenge[] = {{"5a", "Meier, Anna", 12}, {"6a", "Roth, Carl", 14}, {"5a", "Schulz, Ben", 12}};
  for (const auto& j : jahrgaenge) {
    CourseChoiceImportRow r = Zeile(QString::fromUtf8(j.klasse), QString::fromUtf8(j.name), u"kunst"_s);
    EXPECT_TRUE(lauf.Pruefe(r)) << j.name;
    EXPECT_EQ(r.W1, u"Kunst"_s);
    EXPECT_EQ(r.KursIDs[0], j.kunst) << j.name;
  }
}

// All or nothing: a row whose insert fails takes the others back and no
// row is marked stored.
TEST_F(KWImport, StoringIsAllOrNothing) {
  QList<CourseChoiceImportRow> zeilen = {Zeile(u"5a"_s, u"Meier, Anna"_s, u"Bio"_s, u"Kunst"_s),
                                         Zeile(u"5a"_s, u"Schulz, Ben"_s, u"Musik"_s)};
  const CourseChoiceImportCheck pruefung;
  for (CourseChoiceImportRow& z : zeilen) ASSERT_TRUE(pruefung.Pruefe(z));
  KibDat.dicSchueler.remove(102);  // the pupil went away after the check
  kibtest::DialogScript script({mrOk, mrOk, mrOk});
  EXPECT_EQ(SpeichereKWImportZeilen(*DMKib, zeilen, nullptr), -1);
  EXPECT_EQ(Zeilen(), 0);
  for (const CourseChoiceImportRow& z : zeilen) {
    EXPECT_EQ(z.Hinweis, u"kann importiert werden"_s);
    EXPECT_TRUE(z.markiert);
  }
  Schueler(102, u"5a"_s, u"Schulz"_s, u"Ben"_s);
  EXPECT_EQ(SpeichereKWImportZeilen(*DMKib, zeilen, nullptr), 2);
  EXPECT_EQ(Zeilen(), 2);
  EXPECT_EQ(zeilen[0].Hinweis, u"gespeichert"_s);
  EXPECT_FALSE(zeilen[0].markiert);
  EXPECT_EQ(KibDat.lstKursWahlen.size(), 2);
  // Stored rows are not stored again.
  EXPECT_EQ(SpeichereKWImportZeilen(*DMKib, zeilen, nullptr), 0);
  EXPECT_EQ(Zeilen(), 2);
}

// The window through its main path: read, check, store once, check again.
TEST_F(KWImport, WindowReadsChecksAndStoresOnce) {
  KibDat.Parameter.KWImportPara.FN =
      Importdatei("Kl.;Name;1. Wunsch;2. Wunsch;3. Wunsch;Zuweisung\n5a;Meier, Anna;Bio;Kunst;Musik;\n");
  const QString prot = KibDat.ProtPath + KibDat.ProtDatei;
  kibtest::ModalHandler<TfKWImport> importWindow([this, prot](TfKWImport& w) {
    kib::KibGrid* g = w.asgKWImport();
    EXPECT_EQ(w.Action_KWEinlesen()->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.Action_KWCheck()->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(w.Action_KWUebernehmen()->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(w.feImportDatei()->text(), KibDat.Parameter.KWImportPara.FN);
    {
      kibtest::DialogScript script({mrYes});
      w.Action_KWEinlesen()->trigger();
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, u"Einlesen der Daten abgeschlossen - Daten überprüfen?"_s);
    }
    ASSERT_EQ(g->rowCount(), 1);
    EXPECT_EQ(g->cellText(0, u"N"_s), u"Meier"_s);
    EXPECT_EQ(g->cellText(0, u"H"_s), u"kann importiert werden"_s);
    EXPECT_TRUE(g->isChecked(0, u"CB"_s));
    EXPECT_EQ(g->cellStyle(0, u"H"_s).background, QColor(Qt::yellow));
    {
      kibtest::DialogScript script({mrYes});
      w.Action_KWUebernehmen()->trigger();
      EXPECT_EQ(script.shown().size(), 1);
    }
    EXPECT_EQ(g->cellText(0, u"H"_s), u"gespeichert"_s);
    EXPECT_FALSE(g->isChecked(0, u"CB"_s));
    EXPECT_EQ(Gespeichert(101), u"11/12/13/"_s);
    {
      kibtest::DialogScript script({mrYes});
      w.Action_KWUebernehmen()->trigger();
    }
    EXPECT_EQ(Zeilen(), 1);
    w.Action_KWCheck()->trigger();
    EXPECT_EQ(g->cellText(0, u"H"_s), u"Fehler: Wünsche bereits gespeichert"_s);
    EXPECT_EQ(g->cellStyle(0, u"H"_s).foreground, QColor(Qt::white));
    QFile f(prot);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString protokoll = QString::fromUtf8(f.readAll());
    EXPECT_EQ(protokoll.count(u"Daten wurden importiert."_s), 1);
    EXPECT_FALSE(protokoll.contains(u"wurden wurden"_s));
  });
  RecordingImportWindow fenster;
  KurswahlenImport(fenster);
  importWindow.restore();
  EXPECT_EQ(fenster.neuGeladen, 1);
  EXPECT_EQ(KibDat.KursWahlenCompareID, u'?');
}

// Checking the whole file tells the rows with a course wished twice once:
// one row keeps its own message, more rows are one box with their count
// and the rows as details.
TEST_F(KWImport, CheckingAllRowsReportsDoubledWishesOnce) {
  const struct {
    QByteArray inhalt;
    QString instruction;
    QStringList details;
  } faelle[] = {
      {"Kl.;Name;1. Wunsch;2. Wunsch;3. Wunsch\n5a;Meier, Anna;Bio;Kunst;bio\n5a;Schulz, Ben;Musik;Kunst;\n",
       u"Der Kurs 'Bio' wurde doppelt gewünscht!"_s,
       {}},
      {"Kl.;Name;1. Wunsch;2. Wunsch;3. Wunsch\n5a;Schulz, Ben;Musik;musik;\n5a;Meier, Anna;Bio;Kunst;bio\n",
       u"In 2 Zeilen wurde ein Kurs doppelt gewünscht!"_s,
       {u"5a, Meier, Anna: Der Kurs 'Bio' wurde doppelt gewünscht!"_s,
        u"5a, Schulz, Ben: Der Kurs 'Musik' wurde doppelt gewünscht!"_s}},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.instruction.toStdString());
    KibDat.Parameter.KWImportPara.FN = Importdatei(fall.inhalt);
    kibtest::ModalHandler<TfKWImport> importWindow([&fall](TfKWImport& w) {
      kibtest::DialogScript script({mrYes, mrOk, mrOk, mrOk});
      w.Action_KWEinlesen()->trigger();
      ASSERT_EQ(script.shown().size(), 2) << "the question and one report";
      EXPECT_EQ(script.shown()[1].instruction, fall.instruction);
      EXPECT_EQ(script.shown()[1].details, fall.details.join(u'\n'));
      kib::KibGrid* g = w.asgKWImport();
      int doppelt = 0;
      for (int r = 0; r < g->rowCount(); ++r)
        if (g->cellText(r, u"H"_s) == u"Fehler: Kurse sind nicht eindeutig!"_s) ++doppelt;
      EXPECT_EQ(doppelt, fall.details.isEmpty() ? 1 : fall.details.size());
    });
    RecordingImportWindow fenster;
    KurswahlenImport(fenster);
    importWindow.restore();
  }
}

// Messages of the file field and of an unknown header.
TEST_F(KWImport, WindowFileErrors) {
  const struct {
    QString datei;
    const char* meldung;
  } faelle[] = {
      {QString(), "Importdatei nicht festgelegt"},
      {tmp.path() + u"/fehlt.csv"_s, "Importdatei nicht gefunden"},
      {Importdatei("KL;Name;W1\n5a;Meier, Anna;Bio\n"),
       "Die notwendigen Felder \"Klasse\" und \"Name (Nachname, Vorname)\" konnten nicht ermittelt werden!"},
  };
  for (const auto& f : faelle) {
    tKWImportPara para;
    para.FN = f.datei;
    tFormular fenster;
    TfKWImport w(para, fenster);
    kibtest::DialogScript script({mrOk});
    w.Einlesen();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8(f.meldung));
    EXPECT_EQ(w.asgKWImport()->rowCount(), 0);
  }
}

// Del after the check, and a replacement, make a row unfit to store until
// it is checked again.
TEST_F(KWImport, HandChangesResetTheCheck) {
  tKWImportPara para;
  para.FN = Importdatei("Klasse;Name;W1\n5a;Meier, Anna;Bio\n5a;Schulz, Ben;Kunst\n");
  tFormular fenster;
  TfKWImport w(para, fenster);
  kibtest::DialogScript script({mrNo});
  w.Einlesen();
  w.Pruefen();
  kib::KibGrid* g = w.asgKWImport();
  ASSERT_EQ(g->rowCount(), 2);
  ASSERT_TRUE(g->isChecked(0, u"CB"_s));
  g->selectSourceRows({0});
  g->setCurrentCell(0, u"1"_s);
  QTableView* v = g->view();
  v->selectionModel()->select(v->model()->index(g->viewRowOf(0), g->columnIndex(u"1"_s)),
                              QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(v, Qt::Key_Delete);
  EXPECT_EQ(g->cellText(0, u"1"_s), u""_s);
  EXPECT_EQ(g->cellText(0, u"H"_s), u""_s);
  EXPECT_FALSE(g->isChecked(0, u"CB"_s));
  EXPECT_EQ(w.Ersetze(u"Kunst"_s, u"Musik"_s), 1);
  EXPECT_EQ(g->cellText(1, u"H"_s), u""_s);
  EXPECT_FALSE(g->isChecked(1, u"CB"_s));
  // Marked by hand without a check: still nothing to store.
  w.AlleMarkieren();
  kibtest::DialogScript speichern({mrYes});
  w.Uebernehmen();
  EXPECT_EQ(Zeilen(), 0);
  // An edited cell checks its row again.
  g->setCell(0, u"1"_s, u"Kunst"_s);
  EXPECT_EQ(g->cellText(0, u"H"_s), u"kann importiert werden"_s);
  EXPECT_TRUE(g->isChecked(0, u"CB"_s));
}

// Files with faulty lines, read and checked in the window: a pupil's second
// line, a line with fewer or more fields than the header, and files without
// a character. Each fault marks its row (or says so) and loses no line.
TEST_F(KWImport, FaultyFilesAreMarkedOrNamed) {
  const struct {
    const char* name;
    QByteArray inhalt;
    QStringList hinweise;  // per row in grid order; empty with `meldung`
    const char* meldung;   // the message of a file that gives no row
  } faelle[] = {
      {"pupil twice",
       "Klasse;Name;W1\n5a;Meier, Anna;Bio\n5a;Schulz, Ben;Musik\n5a;Meier, Anna;Kunst\n",
       {u"kann importiert werden"_s, u"Fehler: Schüler mehrfach in der Importdatei"_s, u"kann importiert werden"_s},
       ""},
      {"short line",
       "Klasse;Name;W1;W2\n5a;Meier, Anna;Bio\n5a;Schulz, Ben;Musik;Kunst\n",
       {u"Fehler: Zeile 2 hat 3 statt 4 Felder"_s, u"kann importiert werden"_s},
       ""},
      {"long line",
       "Klasse;Name;W1\r\n5a;Meier, Anna;Bio\r\n\r\n5a;Schulz, Ben;Musik;Kunst\r\n",
       {u"kann importiert werden"_s, u"Fehler: Zeile 4 hat 4 statt 3 Felder"_s},
       ""},
      {"quoted separator is no field", "Klasse,Name,W1\n5a,\"Meier, Anna\",Bio\n", {u"kann importiert werden"_s}, ""},
      {"empty file", "", {}, "Die Importdatei ist leer."},
      {"blank lines only", "\r\n\n", {}, "Die Importdatei ist leer."},
      {"header line only", "Klasse;Name;W1\r\n", {}, "Die Importdatei enthält keine Datenzeilen."},
      {"header and blank lines", "Klasse;Name;W1\n\n\n", {}, "Die Importdatei enthält keine Datenzeilen."},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    tKWImportPara para;
    para.FN = Importdatei("Klasse;Name;W1\n5a;Meier, Anna;Musik\n5a;Schulz, Ben;Bio\n");
    tFormular fenster;
    TfKWImport w(para, fenster);
    kib::KibGrid* g = w.asgKWImport();
    {
      kibtest::DialogScript script({mrNo});
      w.Einlesen();
    }
    ASSERT_EQ(g->rowCount(), 2);
    w.feImportDatei()->setText(Importdatei(f.inhalt, u"neu.csv"_s));
    const bool meldung = *f.meldung != '\0';
    // "Angezeigte Daten werden gelöscht!", then the file's own answer.
    kibtest::DialogScript script({mrOk, meldung ? mrOk : mrYes});
    w.Einlesen();
    ASSERT_EQ(script.shown().size(), 2);
    if (meldung) {
      EXPECT_EQ(script.shown()[1].instruction, QString::fromUtf8(f.meldung));
      // Nothing else happens: the rows read before stay.
      ASSERT_EQ(g->rowCount(), 2);
      EXPECT_EQ(g->cellText(0, u"1"_s), u"Musik"_s);
      EXPECT_EQ(w.KWImportPara().FN, para.FN);
      continue;
    }
    QStringList hinweise;
    for (int r = 0; r < g->rowCount(); ++r) hinweise << g->cellText(r, u"H"_s);
    EXPECT_EQ(hinweise, f.hinweise);
    for (int r = 0; r < g->rowCount(); ++r)
      EXPECT_EQ(g->isChecked(r, u"CB"_s), hinweise[r] == u"kann importiert werden"_s) << r;
  }
}

// A faulty line is shown from reading on and stays refused by every check
// until the user edits the row.
TEST_F(KWImport, FaultyLineWaitsForAHandEdit) {
  tKWImportPara para;
  para.FN = Importdatei("Klasse;Name;W1;W2\n5a;Meier, Anna;Bio\n");
  tFormular fenster;
  TfKWImport w(para, fenster);
  kib::KibGrid* g = w.asgKWImport();
  kibtest::DialogScript script({mrNo});
  w.Einlesen();
  ASSERT_EQ(g->rowCount(), 1);
  EXPECT_EQ(g->cellText(0, u"H"_s), u"Fehler: Zeile 2 hat 3 statt 4 Felder"_s);
  EXPECT_TRUE(g->cellStyle(0, u"H"_s).background == QColor(Qt::red));
  w.Pruefen();
  EXPECT_EQ(g->cellText(0, u"H"_s), u"Fehler: Zeile 2 hat 3 statt 4 Felder"_s);
  EXPECT_FALSE(g->isChecked(0, u"CB"_s));
  g->setCell(0, u"2"_s, u"Kunst"_s);
  EXPECT_EQ(g->cellText(0, u"H"_s), u"kann importiert werden"_s);
  w.Pruefen();
  EXPECT_TRUE(g->isChecked(0, u"CB"_s));
}

// A file naming one pupil 4,000 times gives that pupil one row: the first
// line passes, every other one is refused, and storing takes one row.
TEST_F(KWImport, PupilManyTimesIsStoredOnce) {
  QStringList datei{u"Klasse;Name;W1;W2;W3"_s};
  for (int i = 0; i < 4000; ++i) datei << u"5a;Meier, Anna;Bio;Kunst;Musik"_s;
  QList<CourseChoiceImportRow> zeilen;
  ASSERT_EQ(LeseKWImportZeilen(datei, zeilen), ImportHeaderResult::Ok);
  ASSERT_EQ(zeilen.size(), 4000);
  const CourseChoiceImportCheck pruefung;
  QSet<int> frueher;
  int gut = 0;
  for (CourseChoiceImportRow& z : zeilen) gut += pruefung.Pruefe(z, frueher) ? 1 : 0;
  EXPECT_EQ(gut, 1);
  EXPECT_EQ(zeilen[1].Hinweis, u"Fehler: Schüler mehrfach in der Importdatei"_s);
  EXPECT_EQ(zeilen[1].ID, u"101"_s);
  // Even rows that claim to have passed are not stored twice for a pupil.
  for (CourseChoiceImportRow& z : zeilen) {
    z.markiert = true;
    z.Hinweis = u"kann importiert werden"_s;
    z.KursIDs = zeilen[0].KursIDs;
  }
  EXPECT_EQ(SpeichereKWImportZeilen(*DMKib, zeilen, nullptr), 1);
  EXPECT_EQ(Zeilen(), 1);
  EXPECT_EQ(zeilen[0].Hinweis, u"gespeichert"_s);
  EXPECT_EQ(zeilen[3999].Hinweis, u"Fehler: Schüler mehrfach in der Importdatei"_s);
  EXPECT_FALSE(zeilen[3999].markiert);
}

// Two rows that each passed alone (the first edited to name the pupil of the
// second after the check): storing takes the first and refuses the second.
TEST_F(KWImport, EditIntoAnotherRowsPupilStoresOneRow) {
  tKWImportPara para;
  para.FN = Importdatei("Klasse;Name;W1\n5a;Meier, Anna;Bio\n5a;Schulz, Ben;Kunst\n");
  tFormular fenster;
  TfKWImport w(para, fenster);
  kib::KibGrid* g = w.asgKWImport();
  {
    kibtest::DialogScript script({mrYes});
    w.Einlesen();
  }
  ASSERT_EQ(g->cellText(0, u"N"_s), u"Meier"_s);
  g->setCell(0, u"N"_s, u"Schulz"_s);
  g->setCell(0, u"V"_s, u"Ben"_s);
  ASSERT_EQ(g->cellText(0, u"H"_s), u"kann importiert werden"_s);
  ASSERT_EQ(g->cellText(1, u"H"_s), u"kann importiert werden"_s);
  ASSERT_TRUE(g->isChecked(1, u"CB"_s));
  kibtest::DialogScript script({mrYes});
  w.Uebernehmen();
  EXPECT_EQ(Zeilen(), 1);
  EXPECT_EQ(Gespeichert(102), u"11///"_s);
  EXPECT_EQ(g->cellText(0, u"H"_s), u"gespeichert"_s);
  EXPECT_EQ(g->cellText(1, u"H"_s), u"Fehler: Schüler mehrfach in der Importdatei"_s);
  EXPECT_FALSE(g->isChecked(1, u"CB"_s));
  // Edited again, the lower row is still the pupil's second.
  g->setCell(1, u"1"_s, u"Musik"_s);
  EXPECT_EQ(g->cellText(1, u"H"_s), u"Fehler: Schüler mehrfach in der Importdatei"_s);
}

// "Übernehmen" without a row that is marked and passed says so and asks
// nothing.
TEST_F(KWImport, TakeOverWithNothingMarkedSaysSo) {
  tKWImportPara para;
  para.FN = Importdatei("Klasse;Name;W1\n5a;Meier, Anna;Bio\n5a;Niemand, Nina;Kunst\n");
  tFormular fenster;
  TfKWImport w(para, fenster);
  {
    kibtest::DialogScript script({mrNo});
    w.Einlesen();
  }
  for (int lauf = 0; lauf < 2; ++lauf) {
    SCOPED_TRACE(lauf);
    // Unchecked rows first; then checked, with every box cleared by hand.
    if (lauf == 1) {
      w.Pruefen();
      ASSERT_TRUE(w.asgKWImport()->isChecked(0, u"CB"_s));
      w.KeineMarkieren();
    }
    kibtest::DialogScript script({mrOk});
    w.Uebernehmen();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, u"Keine markierten Importdaten zum Übernehmen vorhanden."_s);
    EXPECT_EQ(Zeilen(), 0);
  }
}
