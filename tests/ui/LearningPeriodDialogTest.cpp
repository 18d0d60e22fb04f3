/*
 * Tests the learning period dialog TfLADef and ShowLernabschnittDialog, which read the global
 * KibDat. The fixture saves the Zenrol record, the database folder and the name of the open
 * database. It points the folder into a temporary directory and sets a Zenrol period of school
 * year 2020, second period. TearDown restores all of these and resets the test clock. Modal tests
 * queue a zero-delay timer that finds the open dialog and clicks through it. Question and message
 * boxes are answered by DialogScript, one listed answer per box in order.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "ui/LearningPeriodDialog.h"

namespace {

// Builds a record with two named periods; the last two names stay empty. Schuljahr 2020 stands for
// the year 2020/21, as the label texts in the tests show.
tZenroldaten Schule(int schuljahr, int abschnitt, bool planung = false) {
  tZenroldaten d;
  d.Schuljahr = schuljahr;
  d.Abschnitt = abschnitt;
  d.PlanungsModus = planung;
  d.AnzahlAbschnitte = 2;
  d.AbschnittsBez = {QStringLiteral("1. Halbjahr"), QStringLiteral("2. Halbjahr"), QString(), QString()};
  return d;
}

class LernabschnittDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    savedZenrol = KibDat.ZenrolDaten;
    savedDBPath = KibDat.DBPath;
    savedOffen = KibDat.KibDBDateiname;
    KibDat.DBPath = tmp.path() + "/DB/";
    ASSERT_TRUE(QDir().mkpath(KibDat.DBPath));
    KibDat.KibDBDateiname.clear();
    KibDat.ZenrolDaten = Schule(2020, 2);  // the next school year is 2021
  }
  void TearDown() override {
    KibDat.ZenrolDaten = savedZenrol;
    KibDat.DBPath = savedDBPath;
    KibDat.KibDBDateiname = savedOffen;
    SetNowForTests(QDateTime());
  }
  QString Datei(const char* name) const { return KibDat.DBPath + QString::fromLatin1(name); }
  static void Anlegen(const QString& file) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Planung");
  }

  QTemporaryDir tmp;
  tZenroldaten savedZenrol;
  QString savedDBPath;
  QString savedOffen;
};

TEST_F(LernabschnittDialog, AYearOutsideTheRangeBecomesTheCurrentSchoolYear) {
  // With a Zenrol year of 2021, the next year is 2022. The cases only expect 2019/20 to 2021/22,
  // so none of them can come from the next-year rule.
  KibDat.ZenrolDaten = Schule(2021, 1);  // next year 2022 is never the one shown here
  const struct {
    int schuljahr;
    QDate heute;
    const char* label;
  } cases[] = {
      {0, {2021, 3, 15}, "Schuljahr: 2020/21"},    {0, {2021, 9, 15}, "Schuljahr: 2021/22"},
      {2101, {2021, 7, 31}, "Schuljahr: 2020/21"}, {1999, {2021, 8, 1}, "Schuljahr: 2021/22"},
      {2019, {2021, 3, 15}, "Schuljahr: 2019/20"},
  };
  // 0, 2101 and 1999 are replaced by the year of the clock date. Up to 31 July that is the year
  // that began the summer before: 2021-07-31 gives 2020/21. From 1 August it is the year starting
  // then: 2021-08-01 gives 2021/22. 2019 lies in range and is kept.
  for (const auto& c : cases) {
    // The dialog reads "today" from the test clock. TearDown resets it by setting an invalid
    // QDateTime.
    SetNowForTests(QDateTime(c.heute, QTime(10, 0)));
    const TfLADef dlg(Schule(c.schuljahr, 1));
    EXPECT_EQ(dlg.lSj()->text(), QString::fromLatin1(c.label))
        << c.schuljahr << " " << c.heute.toString().toStdString();
  }
}

TEST_F(LernabschnittDialog, PlanningModeStartsOnTheFirstPeriodOfTheNextYear) {
  kibtest::ModalWatchdog watchdog;
  // A planning record for 2021, period 2. The fixture's Zenrol year is 2020, so the next year the
  // dialog offers is 2021.
  tZenroldaten record = Schule(2021, 2, true);
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfLADef*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Lernabschnitt festlegen");
    EXPECT_TRUE(dlg->cbNSJ()->isChecked());
    EXPECT_EQ(dlg->lSj()->text(), "Schuljahr: 2021/22");
    EXPECT_EQ(dlg->GewaehlterIndex(), 0);
    EXPECT_FALSE(dlg->aorgLA()->isEnabled());
    EXPECT_EQ(dlg->LernabschnittButton(1)->text(), "2. Lernabschnitt: 2. Halbjahr");
    dlg->cbNSJ()->click();  // off: the year before, the record's period
    EXPECT_EQ(dlg->lSj()->text(), "Schuljahr: 2020/21");
    EXPECT_TRUE(dlg->aorgLA()->isEnabled());
    EXPECT_EQ(dlg->GewaehlterIndex(), 1);
    // Switching the box on and off once more must end at the same year as the first uncheck.
    dlg->cbNSJ()->click();
    dlg->cbNSJ()->click();
    EXPECT_EQ(dlg->lSj()->text(), "Schuljahr: 2020/21");  // still the year before, not two back
    dlg->LernabschnittButton(0)->click();
    dlg->BWaehlen()->click();
  });
  // The timer runs inside the dialog's loop. ShowLernabschnittDialog returns true when Wählen is
  // clicked and writes the choice into record, which is why the fields are checked afterwards.
  ASSERT_TRUE(ShowLernabschnittDialog(record));
  // Button 0 is the first period. With the box off, the year is the one before, so the record gets
  // 2020, period 1 and planning mode off.
  EXPECT_FALSE(record.PlanungsModus);
  EXPECT_EQ(record.Abschnitt, 1);
  EXPECT_EQ(record.Schuljahr, 2020);
  EXPECT_EQ(record.AbschnittsBez[1], "2. Halbjahr");  // the rest of the record is kept
}

TEST_F(LernabschnittDialog, DeletingThePlanningFileOfTheShownPeriod) {
  const QString datei = Datei("Kibano_2020_2.DB3");
  // The state of the target file in each case: missing, being the open database, held by a use
  // lock, or simply present.
  enum Lage { Fehlt, Offen, Gesperrt, Da };
  const struct {
    bool naechstesJahr;
    Lage lage;
    QList<int> antworten;
    const char* datei;
    QString meldung;  // the last message, "" for none
    bool bleibt;
  } cases[] = {
      {false, Fehlt, {mrOk}, "Kibano_2020_2.DB3", "' existiert nicht", false},
      {false,
       Offen,
       {mrOk},
       "Kibano_2020_2.DB3",
       QString::fromUtf8("' ist geöffnet und kann nicht gelöscht werden!"),
       true},
      {false,
       Gesperrt,
       {mrOk},
       "Kibano_2020_2.DB3",
       QString::fromUtf8("' ist geöffnet und kann nicht gelöscht werden!"),
       true},
      {false, Da, {mrNo}, "Kibano_2020_2.DB3", "", true},
      {false, Da, {mrCancel}, "Kibano_2020_2.DB3", "", true},
      {false, Da, {mrYes, mrOk}, "Kibano_2020_2.DB3", QString::fromUtf8("' wurde gelöscht!"), false},
      // With the box on: the first period of the year the label shows.
      {true, Da, {mrYes, mrOk}, "Kibano_2021_1.DB3", QString::fromUtf8("' wurde gelöscht!"), false},
  };
  for (const auto& c : cases) {
    const QString ziel = Datei(c.datei);
    // The file of the other period is created in every case, so each case can check that only the
    // target was removed.
    const QString andere = datei == ziel ? Datei("Kibano_2021_1.DB3") : datei;
    if (c.lage != Fehlt) Anlegen(ziel);
    Anlegen(andere);  // the file of the other period is never touched
    // Offen marks the file as the open database by name. Gesperrt instead holds a TFileUseLock on
    // it. Both must stop the deletion with the same message.
    KibDat.KibDBDateiname = c.lage == Offen ? ziel : QString();
    // The lock is declared outside the if so it lasts past the click, until release below.
    TFileUseLock sperre;
    if (c.lage == Gesperrt) sperre = TFileUseLock(ziel);

    // With planning on, the dialog starts on the first period of the next year (2021, period 1),
    // so that case targets Kibano_2021_1.DB3. Otherwise the target is the record's own period,
    // 2020 period 2.
    TfLADef dlg(Schule(2020, 2, c.naechstesJahr));
    // The script answers the boxes in order. remaining() being zero after the click shows that
    // each case raised at least as many boxes as it lists answers.
    kibtest::DialogScript script(c.antworten);
    dlg.BLoeschen()->click();
    EXPECT_EQ(script.remaining(), 0) << c.datei << " " << c.lage;
    const QString text = QStringLiteral("Die Lernabschnittsdatei '") + ziel;
    // Only a present file leads to the yes/no question, and that question's default answer is No.
    if (c.lage == Da) {
      ASSERT_FALSE(script.shown().isEmpty());
      const kib::TaskDialogSpec& frage = script.shown().first();
      EXPECT_EQ(frage.title, QString::fromUtf8("Löschen"));
      EXPECT_EQ(frage.instruction, QString::fromUtf8("Lernabschnittsdatei löschen"));
      EXPECT_EQ(frage.content, "Lernabschnittsdatei '" + ziel + QString::fromUtf8("' löschen?"));
      EXPECT_EQ(frage.defaultResult, mrNo);
    }
    // Cases without a message end after the question: after No or Cancel, nothing more is shown.
    if (c.meldung.isEmpty())
      EXPECT_EQ(script.shown().size(), 1);
    else
      EXPECT_EQ(script.shown().last().instruction, text + c.meldung);
    EXPECT_EQ(QFile::exists(ziel), c.bleibt) << c.datei << " " << c.lage;
    EXPECT_TRUE(QFile::exists(andere));
    // The lock is released before removing the files, so the next case starts with neither file
    // present.
    sperre.release();
    QFile::remove(ziel);
    QFile::remove(andere);
  }
}

TEST_F(LernabschnittDialog, CancelAfterDeletingKeepsTheRecordAndTheDeletion) {
  kibtest::ModalWatchdog watchdog;
  const QString datei = Datei("Kibano_2020_1.DB3");
  Anlegen(datei);
  tZenroldaten record = Schule(2020, 1);
  // Yes answers the delete question, and OK closes the message that follows it.
  kibtest::DialogScript script({mrYes, mrOk});
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfLADef*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->BLoeschen()->click();
    EXPECT_TRUE(dlg->isVisible());  // the dialog stays open
    dlg->BAbbrechen()->click();
  });
  // Cancel makes ShowLernabschnittDialog return false, and the record keeps 2020, period 1. The
  // file deleted earlier stays gone.
  EXPECT_FALSE(ShowLernabschnittDialog(record));
  EXPECT_FALSE(QFile::exists(datei));
  EXPECT_EQ(record.Schuljahr, 2020);
  EXPECT_EQ(record.Abschnitt, 1);
}

TEST_F(LernabschnittDialog, OfflineTheNextYearCannotBeChosen) {
  // An empty Zenrol record leaves no next year to offer. The box is then disabled and unchecked,
  // even for a planning record.
  KibDat.ZenrolDaten = tZenroldaten{};  // no Zenrol period
  TfLADef dlg(Schule(2020, 0, true));
  dlg.show();
  EXPECT_FALSE(dlg.cbNSJ()->isEnabled());
  EXPECT_FALSE(dlg.cbNSJ()->isChecked());
  EXPECT_EQ(dlg.lSj()->text(), "Schuljahr: 2020/21");
  // Period 0 of the record: nothing chosen, nothing to write yet.
  EXPECT_EQ(dlg.GewaehlterIndex(), -1);
  // Wählen becomes enabled only after a period button is clicked.
  EXPECT_FALSE(dlg.BWaehlen()->isEnabled());
  EXPECT_FALSE(dlg.BLoeschen()->isEnabled());
  dlg.LernabschnittButton(1)->click();
  EXPECT_TRUE(dlg.BWaehlen()->isEnabled());
  dlg.BWaehlen()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  tZenroldaten record = Schule(0, 0, true);
  // SchreibeZurueck copies the accepted choice into the given record. Here a blank planning record
  // gets year 2020 and period 2, and planning mode is switched off.
  dlg.SchreibeZurueck(record);
  EXPECT_FALSE(record.PlanungsModus);
  EXPECT_EQ(record.Schuljahr, 2020);
  EXPECT_EQ(record.Abschnitt, 2);
}

}  // namespace
