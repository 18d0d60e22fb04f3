/*
 * Tests the startup check that picks, or builds and moves on, the database file for a learning
 * period (CheckLernAbschnittsdaten), and the template choice behind it (WaehleDBVorlage). The
 * fixture points the global KibDat paths at a temporary folder. It installs stub start services
 * that record each school-year change, and restores the globals afterwards. DialogScript objects
 * hold a test's dialog replies and report the shown dialogs through shown(). ModalHandler drives
 * the chooser window. The last test forks a child that is killed in the middle of a change, then
 * checks that the next start gives the same database as an uninterrupted run.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>
#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "core/store/SchoolYearChange.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "ui/ChooserWindow.h"
#include "workspace/start/StartUp.h"

namespace {

// Builds a period value from year, section and school number only; every other field keeps the
// tZenroldaten default.
tZenroldaten Periode(int jahr, int abschnitt, int schulNr = 0) {
  tZenroldaten d;
  d.Schuljahr = jahr;
  d.Abschnitt = abschnitt;
  d.SchulNr = schulNr;
  return d;
}

// A planning folder and a templates folder in a temporary folder, and a
// data module for the opening.
class PlanungsDatei : public ::testing::Test {
 protected:
  // KibDat is process-wide, so the paths and school data are saved before being redirected;
  // TearDown puts them back so later tests see the originals.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + "/";
    savedDB = KibDat.DBPath;
    savedVorlagen = KibDat.VorlagenPath;
    savedSchule = KibDat.SchulDaten;
    KibDat.DBPath = root + "DB/";
    KibDat.VorlagenPath = root + "Vorlagen/";
    QDir().mkpath(KibDat.DBPath);
    QDir().mkpath(KibDat.VorlagenPath);
    // Only the path is set here; the file exists only after a test calls Vorlage().
    vorlage = KibDat.VorlagenPath + "Kibano_DB.Vorlage";
    DMKib = new TDMKib;
    // Stub change: records each file it is asked to change and answers with wechselOk, so tests
    // can force a failed change.
    dienste.SchuljahrWechseln = [this](const QString& f) {
      gewechselt.append(f);
      return wechselOk;
    };
    // Counts dialog calls and answers false, as if the user cancelled the learning-period dialog.
    dienste.LernabschnittDialog = [this](tZenroldaten&) {
      ++dialoge;
      return false;
    };
  }
  void TearDown() override {
    // The connection is closed before the module is deleted, and DMKib is nulled so no later code
    // reaches a freed module.
    DMKib->CloseDBKib();
    delete DMKib;
    DMKib = nullptr;
    KibDat.DBPath = savedDB;
    KibDat.VorlagenPath = savedVorlagen;
    KibDat.SchulDaten = savedSchule;
  }
  // Must run before Datei, which copies this template file.
  void Vorlage() { CreateKibDBVorlage(vorlage); }
  // QFile::copy does not overwrite, so the assertion also fails when the target name already
  // exists.
  void Datei(const QString& name) { ASSERT_TRUE(QFile::copy(vorlage, KibDat.DBPath + name)); }
  // Every test except the failed-change one goes through here; that one passes true as the fourth
  // argument and expects five dialogs instead of two.
  bool Pruefe(QString& datei, tZenroldaten& schul, const tZenroldaten& zenrol) {
    return CheckLernAbschnittsdaten(datei, schul, zenrol, false, dienste, [](const QString&) { return true; });
  }
  // Instruction texts of all shown dialogs, in the order they appeared.
  static QStringList Anweisungen(const kibtest::DialogScript& s) {
    QStringList l;
    for (const auto& d : s.shown()) l.append(d.instruction);
    return l;
  }

  QTemporaryDir tmp;
  QString savedDB, savedVorlagen, vorlage;
  tZenroldaten savedSchule;
  StartServices dienste;
  QStringList gewechselt;
  // Read by the change stub at call time, so a test may flip it between two checks.
  bool wechselOk = true;
  int dialoge = 0;
};

// The stored period is 2019/2 and 2020/1 is requested, so a planning file has to be made from the
// template and moved on by one change.
TEST_F(PlanungsDatei, NewPlanningYearIsMadeFromTheTemplateAndMovedOn) {
  Vorlage();
  {
    // A school record as the master-data copy leaves it, so the opening
    // shows which year and section the file took from its name.
    kib::SqlDb db;
    db.open(vorlage);
    // Gives the template a stored period of its own (2019/2), so the later check can tell that the
    // opened file reports the year from its name instead.
    db.execute("INSERT INTO EigeneSchule (SchulNr, Schuljahr, SchuljahrAbschnitt) VALUES (123456, 2019, 2)");
  }
  Datei("Kibano_2018_2.DB3");  // another year's file is no source
  // Two replies, matching the two dialogs expected below.
  kibtest::DialogScript script({mrOk, mrOk});
  QString datei;
  tZenroldaten schul = Periode(2020, 1);
  schul.SchulNrEigner = 999101;
  // Current period 2019/2 of owner 999101; requested 2020/1 with owner 999101 in the school
  // record.
  ASSERT_TRUE(Pruefe(datei, schul, Periode(2019, 2, 999101)));
  const QString erwartet = KibDat.DBPath + "Kibano_2020_1.DB3";
  EXPECT_EQ(datei, erwartet);
  EXPECT_EQ(Anweisungen(script),
            QStringList({"Kibano-Datenbank für Lernabschnitt angelegt:", "Planung nächstes Schuljahr"}));
  EXPECT_EQ(script.shown()[0].content, "Planung Schuljahr: 2020/21, Abschnitt: 1");
  EXPECT_TRUE(script.shown()[1].content.contains("Für den Planungszeitraum \n\nPlanung Schuljahr: 2020/21"));
  // The change works on a copy beside the file, which takes the final name
  // only after the change succeeded.
  EXPECT_EQ(gewechselt, QStringList({erwartet + ".wechsel"}));
  EXPECT_TRUE(QFileInfo::exists(erwartet));
  EXPECT_FALSE(QFileInfo::exists(erwartet + ".wechsel"));
  EXPECT_EQ(schul.SchulNrEigner, -1);  // made from the template: no owner yet
  EXPECT_TRUE(schul.PlanungsModus);

  // Opening the new file must report 2020/1 even though the template row says 2019/2.
  ASSERT_TRUE(DMKib->InitDBKib(datei));
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, 2020);
  EXPECT_EQ(KibDat.SchulDaten.Abschnitt, 1);
  DMKib->CloseDBKib();
  EXPECT_EQ(DMKib->KibDBGetCryptState(datei, KibDat.DBPassword), 1);
}

// The requested period 2019/2 already has a file, so it is used directly even though the current
// period is 2019/1.
TEST_F(PlanungsDatei, FileOfTheSameYearIsTakenAsItIs) {
  Vorlage();
  Datei("Kibano_2019_2.DB3");
  kibtest::DialogScript script;
  QString datei;
  tZenroldaten schul = Periode(2019, 2);
  ASSERT_TRUE(Pruefe(datei, schul, Periode(2019, 1, 999101)));
  EXPECT_EQ(datei, KibDat.DBPath + "Kibano_2019_2.DB3");
  EXPECT_FALSE(schul.PlanungsModus);
  EXPECT_TRUE(gewechselt.isEmpty());
}

// The stub reports failure, so the new file is renamed with a .bad suffix and the output file
// argument keeps its old value.
TEST_F(PlanungsDatei, FailedSchoolYearChangeIsSetAsideAndEndsTheChoice) {
  Vorlage();
  wechselOk = false;
  // Five replies for the five dialogs checked below: two from creating the file, then the failure
  // notice and two closing messages.
  kibtest::DialogScript script({mrOk, mrOk, mrOk, mrOk, mrOk});
  QString datei = "unveraendert";
  tZenroldaten schul = Periode(2020, 1);
  EXPECT_FALSE(CheckLernAbschnittsdaten(datei, schul, Periode(2019, 2, 999101), true, dienste,
                                        [](const QString&) { return true; }));
  EXPECT_EQ(datei, "unveraendert");
  const QString neu = KibDat.DBPath + "Kibano_2020_1.DB3";
  EXPECT_FALSE(QFileInfo::exists(neu));
  EXPECT_TRUE(QFileInfo::exists(neu + ".bad"));
  const QStringList a = Anweisungen(script);
  ASSERT_EQ(a.size(), 5);
  EXPECT_EQ(a[2], "Schuljahreswechsel fehlgeschlagen");
  EXPECT_TRUE(script.shown()[2].content.contains(neu + ".bad"));
  EXPECT_EQ(a[3], "Kibano-Datenbank für Lernabschnitt nicht gefunden.");
  EXPECT_EQ(a[4], "Kibano-Datenbank für Lernabschnitt kann nicht gewählt werden.");

  // The next start makes the file anew; the set-aside one stays.
  wechselOk = true;
  // Second run: the .bad file does not block the name, so a fresh file is made beside it.
  kibtest::DialogScript zweiter({mrOk, mrOk});
  schul = Periode(2020, 1);
  EXPECT_TRUE(Pruefe(datei, schul, Periode(2019, 2, 999101)));
  EXPECT_TRUE(QFileInfo::exists(neu));
  EXPECT_TRUE(QFileInfo::exists(neu + ".bad"));
}

// Year 0, section 0 cannot be decided, so one notice is shown and the dialog service is called;
// its false answer makes the check fail.
TEST_F(PlanungsDatei, InvalidPeriodAsksForTheDialog) {
  kibtest::DialogScript script({mrOk});
  QString datei;
  tZenroldaten schul = Periode(0, 0);
  EXPECT_FALSE(Pruefe(datei, schul, Periode(0, 0, 0)));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
            QString("Bitte legen Sie den Lernabschnitt fest."));
  EXPECT_EQ(dialoge, 1);
}

// Three earlier files exist, but only the two from 2019 and the template row are offered for
// 2020/1 with source year 2019; the 2018 file is left out.
TEST_F(PlanungsDatei, TemplateChooserOffersEarlierFilesAndTheTemplate) {
  Vorlage();
  Datei("Kibano_2019_1.DB3");
  Datei("Kibano_2019_2.DB3");
  Datei("Kibano_2018_1.DB3");
  const struct {
    const char* waehle;  // second column of the row to choose
    const char* datei;   // expected result below DBPath, or "V" for the template
  } faelle[] = {{"Kibano_2019_2.DB3", "Kibano_2019_2.DB3"}, {"Vorlage", "V"}, {nullptr, ""}};
  for (const auto& f : faelle) {
    kibtest::DialogScript script({mrOk});
    QStringList spalte1, spalte2;
    QString caption;
    // Reads columns 1 and 2 of every row, selects the row whose file name matches, then accepts or
    // cancels.
    kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
      caption = w.windowTitle();
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r) {
        spalte1.append(w.Tabelle().Zelle(r, 1));
        spalte2.append(w.Tabelle().Zelle(r, 2));
        if (f.waehle && w.Tabelle().Zelle(r, 2) == f.waehle) w.SetAktuelleZeile(r);
      }
      if (f.waehle)
        w.AuswahlUebernehmen();
      else
        w.Abbrechen();
    });
    const TVorlagenWahl wahl = WaehleDBVorlage(Periode(2020, 1), 2019);
    EXPECT_EQ(caption, "Vorlage wählen");
    // The template row has an empty period column.
    EXPECT_EQ(spalte1, QStringList({"2019/20 1. Abschnitt", "2019/20 2. Abschnitt", ""}));
    EXPECT_EQ(spalte2, QStringList({"Kibano_2019_1.DB3", "Kibano_2019_2.DB3", "Vorlage"}));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Wählen Sie eine Vorlage für den folgenden Lernabschnitt:");
    EXPECT_EQ(wahl.Vorlage, QString(f.datei) == "V");
    EXPECT_EQ(wahl.Datei, QString(f.datei) == "V"      ? vorlage
                          : QString(f.datei).isEmpty() ? QString()
                                                       : KibDat.DBPath + f.datei);
  }
}

// Without earlier files no chooser may open; the handler turns any opening into a test failure.
TEST_F(PlanungsDatei, TemplateWithoutChooserOrMissing) {
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl&) { ADD_FAILURE() << "no chooser without earlier files"; });
  {
    // Template missing: one notice naming the expected template path, and an empty result.
    kibtest::DialogScript script({mrOk});
    const TVorlagenWahl wahl = WaehleDBVorlage(Periode(2020, 1), 2019);
    EXPECT_TRUE(wahl.Datei.isEmpty());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
              "Datei '" + KibDat.VorlagenPath + "Kibano_DB.Vorlage' nicht gefunden!");
  }
  Vorlage();
  // Template present and no earlier files: the template is returned without any dialog, so the
  // script holds no replies.
  kibtest::DialogScript keine;
  const TVorlagenWahl wahl = WaehleDBVorlage(Periode(2020, 1), 2019);
  EXPECT_EQ(wahl.Datei, vorlage);
  EXPECT_TRUE(wahl.Vorlage);
}

// The learning-period dialog answers "next school year" for a period the
// start could not decide: the new file goes through the change.
TEST_F(PlanungsDatei, DialogAnswerNextYearRunsTheSchoolYearChange) {
  Vorlage();
  const QString savedProt = KibDat.ProtPath;
  KibDat.ProtPath = tmp.path() + "/";
  // The dialog answer picks planning mode for 2020/1, so the start goes on to create and change
  // that file.
  dienste.LernabschnittDialog = [](tZenroldaten& p) {
    p.PlanungsModus = true;
    p.Schuljahr = 2020;
    p.Abschnitt = 1;
    return true;
  };
  // Runs the real school-year change instead of the stub, with no progress sink.
  dienste.SchuljahrWechseln = [](const QString& f) { return DBKibSchuljahrWechseln(*DMKib, f, {}, nullptr); };
  // Removes any old protocol so the existence check below proves this run wrote it.
  QFile::remove(SchuljahrWechselProtokollDatei());
  // The last reply is mrNo, unlike the mrOk replies before it.
  kibtest::DialogScript script({mrOk, mrOk, mrOk, mrNo});
  QString datei;
  tZenroldaten schul = Periode(0, 0);
  EXPECT_TRUE(Pruefe(datei, schul, Periode(2019, 2, 999101)));
  KibDat.ProtPath = savedProt;
  EXPECT_EQ(datei, KibDat.DBPath + "Kibano_2020_1.DB3");
  EXPECT_TRUE(schul.PlanungsModus);
  EXPECT_EQ(schul.Schuljahr, 2020);
  EXPECT_EQ(schul.Abschnitt, 1);
  EXPECT_TRUE(Anweisungen(script).contains("Planung nächstes Schuljahr"));
  EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/Prognose_Lernabschnitt_Einrichten.Txt"));
  EXPECT_TRUE(QFileInfo::exists(datei));
}

// Stops the process hard (kill -9) once the named step of the change has
// committed its work.
class AbbruchNachSchritt : public IKibProgress {
 public:
  explicit AbbruchNachSchritt(QString schritt) : m_schritt(std::move(schritt)) {}
  void StartProgress__(int, const QString& hinweis) override { m_letzter = hinweis; }
  void AdvanceProgress__(const QString&) override {}
  void StoppProgress__() override {
    // SIGKILL cannot be caught, so no destructor, rollback or cleanup code runs after the step
    // ends; an empty step name never kills.
    if (!m_schritt.isEmpty() && m_letzter.startsWith(m_schritt)) ::kill(::getpid(), SIGKILL);
  }

 private:
  QString m_schritt, m_letzter;
};

// Dumps every table as text, rows ordered by rowid and NULL written as <null>, so two databases
// can be compared as plain strings.
QString Inhalt(kib::SqlDb& db) {
  QStringList out;
  for (const QString& t : db.tableNames()) {
    out << "#" + t;
    // Table names are quoted because they are put into the SQL text directly.
    for (const QVariantList& r : db.query("SELECT * FROM " + kib::SqlDb::quoteIdentifier(t) + " ORDER BY rowid").rows) {
      QStringList cells;
      for (const QVariant& v : r) cells << (v.isNull() ? "<null>" : v.toString());
      out << cells.join('|');
    }
  }
  return out.join('\n');
}

// A change killed after step 1 or after step 3 leaves no file under the
// final name; the next start makes it anew, and the result is that of a
// change that was never interrupted.
TEST_F(PlanungsDatei, KilledSchoolYearChangeIsMadeAnewAtTheNextStart) {
  Vorlage();
  {
    kib::SqlDb db;
    db.open(vorlage);
    // Seeds grades, classes, students, courses and course choices so the change has rows to move
    // in each step before the kill.
    db.exec(
        "INSERT INTO EigeneSchule (SchulNr, Schuljahr, SchuljahrAbschnitt) VALUES (123456, 2019, 2);"
        "INSERT INTO Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe, Sichtbar) VALUES "
        " (1, '05', '05', 'SI', '+'), (2, '06', '06', 'SI', '+'), (3, '07', '07', 'SI', '+');"
        "INSERT INTO Klassen (ID, Klasse, Jahrgang_ID, ASDJahrgang, KlassenlehrerKrz, VKlasse, Sichtbar) VALUES "
        " (1, '5a', 1, '05', 'AAA', NULL, '+'), (2, '6a', 2, '06', 'BBB', '5a', '+'),"
        " (3, '7a', 3, '07', 'CCC', '6a', '+');"
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, ASDJahrgang, Jahrgang, Status, "
        " LA_VersetzungKrz, LA_Folgeklasse) VALUES "
        " (1, '5a', 'Abel', 'Anna', '4', '05', 1, 2, NULL, '6a'), (2, '6a', 'Berg', 'Ben', '3', '06', 2, 2, NULL, "
        "'7a'),"
        " (3, '6a', 'Dorn', 'Dana', '4', '06', 2, 2, 'N', NULL), (4, '7a', 'Eck', 'Emil', '3', '07', 3, 2, 'A', NULL);"
        "INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz, Fortschreibungsart, Jahrgang_ID, ASDJahrgang, Sichtbar) "
        " VALUES (10, 'Ch-D', 'WP', 'CH', 'D', 1, '05', '+'), (11, 'Ku-K', 'WP', 'KU', 'K', 2, '06', '+'),"
        " (12, 'Inf', 'WP', 'IF', 'N', 2, '06', '+');"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, ASDJahrgang, W1, ZW, KursArt, KursFach) "
        " VALUES (1, 1, '5a', 'Abel', 'Anna', '05', 10, 11, 'WP', 'KU'), (2, 2, '6a', 'Berg', 'Ben', '06', 12, 11, "
        " 'WP', 'KU');");
  }
  const QString savedProt = KibDat.ProtPath;
  KibDat.ProtPath = tmp.path() + "/";
  // Fixed clock, so time-based values agree between the reference run and the later reruns.
  SetNowForTests(QDateTime(QDate(2020, 6, 1), QTime(9, 0)));
  const QString root = KibDat.DBPath;
  // Installs the real change with a sink that kills after the named step; an empty name means no
  // kill.
  auto wechsel = [this](const QString& schritt) {
    dienste.SchuljahrWechseln = [schritt](const QString& f) {
      AbbruchNachSchritt abbruch(schritt);
      return DBKibSchuljahrWechseln(*DMKib, f, {}, &abbruch);
    };
  };
  auto inhalt = [](const QString& datei) {
    EXPECT_TRUE(DMKib->OpenDBKib(datei));
    const QString text = Inhalt(DMKib->conKib);
    DMKib->CloseDBKib();
    return text;
  };
  const tZenroldaten zenrol = Periode(2019, 2, 999101);

  // Reference run in its own folder without any kill; its dump is the expected result.
  KibDat.DBPath = root + "ohne/";
  QDir().mkpath(KibDat.DBPath);
  wechsel(QString());
  QString datei;
  tZenroldaten schul = Periode(2020, 1);
  {
    kibtest::DialogScript script({mrOk, mrOk, mrNo});
    ASSERT_TRUE(Pruefe(datei, schul, zenrol));
  }
  const QString erwartet = inhalt(datei);
  // Checks that the reference really holds course data, so the comparisons below are not trivially
  // equal.
  ASSERT_TRUE(erwartet.contains("Ch-D"));

  for (const char* schritt : {"Schuljahreswechsel: Schüler", "Schuljahreswechsel: Kurse"}) {
    SCOPED_TRACE(schritt);
    // Each step gets its own folder, so no run sees files left by another.
    KibDat.DBPath = root + QString::number(qHash(QString(schritt))) + "/";
    QDir().mkpath(KibDat.DBPath);
    const QString ziel = KibDat.DBPath + "Kibano_2020_1.DB3";
    wechsel(QString::fromUtf8(schritt));
    // The kill must hit a child process, because killing the test process itself would end the
    // whole test run.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      kibtest::DialogScript script({mrOk, mrOk, mrNo});
      QString d;
      tZenroldaten s = Periode(2020, 1);
      Pruefe(d, s, zenrol);
      ::_exit(0);  // never reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Confirms the child died from the kill, that is, the named step was reached.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_FALSE(QFileInfo::exists(ziel));

    // Rerun in the parent with no kill: the file must be built anew, with no .wechsel leftover,
    // and match the reference dump.
    wechsel(QString());
    kibtest::DialogScript script({mrOk, mrOk, mrNo});
    schul = Periode(2020, 1);
    ASSERT_TRUE(Pruefe(datei, schul, zenrol));
    EXPECT_EQ(datei, ziel);
    EXPECT_FALSE(QFileInfo::exists(ziel + ".wechsel"));
    EXPECT_EQ(inhalt(ziel), erwartet);
  }
  // Restores the real clock and protocol path for later tests.
  SetNowForTests(QDateTime());
  KibDat.ProtPath = savedProt;
}

}  // namespace
