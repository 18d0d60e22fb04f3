// The editing actions of the teaching-assignment window, its lesson dialog
// and its display settings on the tiny demo school.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>

#include "core/base/TextUtils.h"
#include "core/settings/SettingsFiles.h"
#include "teaching/LessonEditing.h"
#include "teaching/LessonHelpers.h"
#include "teaching/gui/LessonDialog.h"
#include "teaching/gui/LessonDisplaySettings.h"
#include "teaching/gui/actions/LessonEditActions.h"
#include "tests/support/ModalScript.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/WidgetDriver.h"
#include "tests/teaching/gui/DemoUVFixture.h"
#include "ui/TableDropDown.h"

using namespace uvtest;

namespace {

class LessonEditingUV : public DemoUV {
 protected:
  void SetUp() override {
    DemoUV::SetUp();
    if (HasFatalFailure()) return;
    // MEI and SCH teach nothing but the lessons of the test.
    dm.conKib.exec(
        "UPDATE Lehrer SET RestStd = 25 WHERE ID = 1; UPDATE Lehrer SET RestStd = 20, Faecher = 'D,E' WHERE ID = 2;"
        "UPDATE UV SET FachLehrer = NULL WHERE FachLehrer IN ('MEI', 'SCH') AND Klasse <> '5a';"
        "UPDATE UV SET Zusatzkraft = NULL WHERE Zusatzkraft IN ('MEI', 'SCH') AND Klasse <> '5a';"
        "UPDATE Kurse SET LehrerKrz = NULL WHERE LehrerKrz IN ('MEI', 'SCH');"
        "UPDATE Kurse SET Zusatzkraft = NULL WHERE Zusatzkraft IN ('MEI', 'SCH');");
    ASSERT_TRUE(dm.GetDicLehrer());
  }
  void TearDown() override {
    CloseUnterrichtsDialog();
    DemoUV::TearDown();
  }
  int Zeilen(const QString& where) {
    return dm.conKib.query("SELECT COUNT(*) FROM UV WHERE " + where).rows[0][0].toInt();
  }
  QString TabelleUV() {
    const kib::SqlRows r = dm.conKib.query(
        "SELECT group_concat(ID || '/' || Klasse || '/' || IFNULL(FachLehrer, '') || '/' || IFNULL(Wochenstunden, ''), "
        "';') FROM (SELECT * FROM UV ORDER BY ID)");
    return r.rows[0][0].toString();
  }
  static double Ist(const QString& k) { return KibDat.dicLehrerUV.value(k).UV.Ist; }
  static QList<qint64> IDs() {
    QList<qint64> out;
    for (const tUnterricht& u : KibDat.lstUV) out << u.ID;
    return out;
  }
  // A cell of the demo school that holds a course lesson, with the course
  // lessons shown.
  bool ZuKurszelle(TFUV* w) {
    KibDat.UVParameter.KurseEinblenden = true;
    w->MatrixAktualisieren();
    for (const tUnterricht& u : KibDat.lstUV)
      if (u.Art == 'D' && w->GeheZuZelle(u.Klasse, GetFachKrzByID(u.Fach_ID)) &&
          w->UnterrichtGrid()->cellText(w->UnterrichtGrid()->currentSourceRow(), "Art") == "D")
        return true;
    return false;
  }
};

}  // namespace

TEST_F(LessonEditingUV, DoubleClickInModeZeroGivesTheLessonAnotherTeacher) {
  dm.conKib.execute("UPDATE UV SET Zusatzkraft = NULL, WochenstdZusatzkraft = NULL WHERE Klasse = '5a' AND Fach_ID = ?",
                    {d});
  dm.conKib.execute("DELETE FROM UV WHERE Klasse = '5a' AND Fach_ID = ?", {e});
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  EXPECT_DOUBLE_EQ(Ist("MEI"), 4);
  EXPECT_DOUBLE_EQ(Ist("SCH"), 0);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  KibDat.UVParameter.DoppelKlickModus = 0;
  {
    Waehler waehler({"SCH"});
    MatrixDoppelKlick(*w);
    EXPECT_EQ(waehler.aufrufe, 1);
  }
  EXPECT_DOUBLE_EQ(Ist("MEI"), 0);
  EXPECT_DOUBLE_EQ(Ist("SCH"), 4);
  EXPECT_EQ(w->ZellenText("5a", "D"), "K: SCH (4) PUK");
  EXPECT_EQ(Zeilen("Klasse = '5a' AND FachLehrer = 'SCH' AND Wochenstunden = 4"), 1);
  EXPECT_TRUE(w->LehrerPanel()->title().startsWith("SCH: ")) << w->LehrerPanel()->title().toStdString();
  EXPECT_TRUE(w->LehrerPanel()->title().contains(" - S/I: " + FloatToFixedStr(15, 1, 20) + "/" +
                                                 FloatToFixedStr(15, 1, 4) + " - "))
      << w->LehrerPanel()->title().toStdString();
  QFile prot(KibDat.ProtPath + KibDat.ProtDatei);
  ASSERT_TRUE(prot.open(QIODevice::ReadOnly));
  // The protocol is an HTML page.
  EXPECT_TRUE(QTextDocumentFragment::fromHtml(QString::fromUtf8(prot.readAll()))
                  .toPlainText()
                  .contains(QString::fromUtf8("UV - Datensatz ändern: 5a, D, PUK: SCH (4)")));
}

TEST_F(LessonEditingUV, DeleteAsksNothingRebuildsTheMatrixAndTheAccounts) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  kibtest::DialogScript keine;
  w->Aktion("Action_DeleteUnterricht")->trigger();
  EXPECT_TRUE(keine.shown().isEmpty());
  EXPECT_EQ(w->ZellenText("5a", "D"), "");
  EXPECT_EQ(w->KlassenSumme("5a"), "3/-");
  EXPECT_EQ(Zeilen("Klasse = '5a' AND Fach_ID = " + QString::number(d)), 0);
  EXPECT_DOUBLE_EQ(Ist("MEI"), 0);
  EXPECT_DOUBLE_EQ(Ist("SCH"), 3);
  // The accounts list the positions the lessons have now.
  QMap<QString, tLehrerUV> nachher = KibDat.dicLehrerUV;
  DicLehrerUVBilden();
  for (auto it = nachher.cbegin(); it != nachher.cend(); ++it)
    EXPECT_EQ(it->UV.IDs, KibDat.dicLehrerUV.value(it.key()).UV.IDs) << it.key().toStdString();
}

TEST_F(LessonEditingUV, CourseLessonsRefuseEditDeleteAndCopy) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(ZuKurszelle(w));
  const qsizetype vorher = KibDat.lstUV.size();
  const struct {
    const char* aktion;
    const char* text;
  } cases[] = {
      {"Action_EditUnterricht", "Kein Klassenunterricht - Bearbeitung nicht möglich"},
      {"Action_DeleteUnterricht", "Kein Klassenunterricht - Unterricht wird nicht gelöscht"},
      {"Action_CopyUnterricht", "Kein Klassenunterricht - Kopie wird nicht erstellt"},
      {"Action_PasteUnterricht", "Es liegt keine Kopie vor"},
  };
  for (const auto& c : cases) {
    kibtest::DialogScript script({mrOk});
    w->Aktion(c.aktion)->trigger();
    ASSERT_EQ(script.shown().size(), 1) << c.aktion;
    EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content, QString::fromUtf8(c.text));
  }
  EXPECT_EQ(KibDat.lstUV.size(), vorher);
  EXPECT_FALSE(FUnterrichtsDaten());

  // A class lesson copied goes into another cell.
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  w->Aktion("Action_CopyUnterricht")->trigger();
  ASSERT_TRUE(w->GeheZuZelle("5b", "E"));
  w->Aktion("Action_PasteUnterricht")->trigger();
  EXPECT_EQ(w->ZellenText("5b", "E"), "K: MEI (4) PUK, SCH (2)");
  EXPECT_EQ(Zeilen("Klasse = '5b' AND Fach_ID = " + QString::number(e)), 1);
  EXPECT_DOUBLE_EQ(Ist("MEI"), 8);
}

TEST_F(LessonEditingUV, CopyingAClassSkipsOccupiedTargetsAndCellsWithSeveralLessons) {
  const int m = GetFachIDByKrz("M");
  dm.conKib.execute(
      "INSERT INTO UV (Art, Klasse, FachLehrer, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, Fach_ID, "
      "Wochenstunden) VALUES ('K', '5a', 'SCH', 'PUK', 'PUK', '+', '-', ?, 1), ('K', '5a', 'MEI', 'PUK', 'PUK', '+', "
      "'-', ?, 2), ('K', '5b', 'MEI', 'PUK', 'PUK', '+', '-', ?, 5)",
      {e, m, m});
  TFUV* w = Oeffne("D;E;M;", "5a;5b;");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  {
    Waehler waehler({"5b"});
    w->Aktion("Action_CopyUVKlasse")->trigger();
    EXPECT_EQ(waehler.aufrufe, 1);
  }
  EXPECT_EQ(w->ZellenText("5b", "D"), "K: MEI (4) PUK, SCH (2)");
  EXPECT_EQ(w->ZellenText("5b", "E"), "");                // two lessons in 5a
  EXPECT_EQ(w->ZellenText("5b", "M"), "K: MEI (5) PUK");  // occupied
  EXPECT_EQ(Zeilen("Klasse = '5b'"), 2);
}

TEST_F(LessonEditingUV, HourTableCreatesItsLessonsOnceAndAYearGroupWithoutClassChangesNothing) {
  QString asd;
  for (const tKlasse& k : KibDat.dicKlassen)
    if (k.Kuerzel == "5a") asd = k.ASDJahrgang;
  ASSERT_FALSE(asd.isEmpty());
  const int m = GetFachIDByKrz("M");
  dm.conKib.exec("DELETE FROM Stundentafel_Faecher; DELETE FROM Stundentafel;");
  dm.conKib.execute(
      "INSERT INTO Stundentafel (ID, Bezeichnung, Jahrgang_ID, ASDJahrgang, Sortierung) VALUES "
      " (901, 'Tafel', 1, ?, 1), (902, 'Leer', 99, 'ZZ', 2)",
      {asd});
  dm.conKib.execute(
      "INSERT INTO Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, KursartAllg, LehrerKrz, WochenStd, "
      " EpochenUnterricht, Sortierung) VALUES (1, 901, ?, 'PUK', 'MEI', 5, '-', 1), (2, 901, ?, 'PUK', NULL, 4, '-', "
      "2),"
      " (3, 902, ?, 'PUK', NULL, 4, '-', 1)",
      {d, m, m});
  ASSERT_TRUE(dm.GetDicStundentafel());
  ASSERT_TRUE(dm.GetDicStundentafelFaecher());
  QStringList klassen;
  for (const tKlasse& k : KibDat.dicKlassen)
    if (k.ASDJahrgang == asd) klassen << k.Kuerzel;
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  const qsizetype vorher = KibDat.lstUV.size();
  const int mVorher = Zeilen("Fach_ID = " + QString::number(m) + " AND Klasse IN ('" + klassen.join("','") + "')");
  {
    Waehler waehler({asd});
    kibtest::DialogScript script({mrYes});
    w->Aktion("Action_WaehleStundentafel")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
              QString::fromUtf8("Fächer der Stundentafel als Klassenunterricht anlegen, sofern noch nicht vorhanden?"));
  }
  EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, "D;M;");
  EXPECT_EQ(KibDat.UVParameter.SichtbareKlassen.split(';', Qt::SkipEmptyParts), klassen);
  // 5a keeps its D lesson; every other cell gets one.
  EXPECT_EQ(w->ZellenText("5a", "D"), "K: MEI (4) PUK, SCH (2)");
  EXPECT_EQ(w->ZellenText("5b", "D"), "K: MEI (5) PUK");
  const qsizetype nachEins = KibDat.lstUV.size();
  EXPECT_GT(nachEins, vorher);
  EXPECT_EQ(Zeilen("Fach_ID = " + QString::number(m) + " AND Klasse IN ('" + klassen.join("','") + "')"),
            std::max<int>(mVorher, static_cast<int>(klassen.size())));
  {
    Waehler waehler({asd});
    kibtest::DialogScript script({mrYes});
    w->Aktion("Action_WaehleStundentafel")->trigger();
  }
  EXPECT_EQ(KibDat.lstUV.size(), nachEins);

  // An hour table whose year group has no class: no question, no change.
  const tUVParameter p = KibDat.UVParameter;
  {
    Waehler waehler({"ZZ"});
    kibtest::DialogScript keine;
    w->Aktion("Action_WaehleStundentafel")->trigger();
    EXPECT_TRUE(keine.shown().isEmpty());
  }
  EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, p.SichtbareFaecher);
  EXPECT_EQ(KibDat.UVParameter.SichtbareKlassen, p.SichtbareKlassen);
  EXPECT_EQ(KibDat.lstUV.size(), nachEins);
}

TEST_F(LessonEditingUV, BulkDeletionFailingOnItsLastRowLeavesTableAndMatrixAsBefore) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  const QList<int> pos = DeleteUVPositionen(w->GetSichtbareKlassen(), w->GetSichtbareFaecher());
  ASSERT_GE(pos.size(), 2);
  dm.conKib.exec("CREATE TRIGGER nein BEFORE DELETE ON UV WHEN OLD.ID = " +
                 QString::number(KibDat.lstUV[pos.last()].ID) + " BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
  const QString tabelle = TabelleUV();
  const QList<qint64> liste = IDs();
  const QString zelle = w->ZellenText("5a", "D");
  {
    kibtest::DialogScript script({mrYes, mrOk});
    w->Aktion("Action_DeleteUV")->trigger();
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].title, QString::fromUtf8("Unterricht löschen"));
    EXPECT_EQ(script.shown()[0].instruction,
              QString::fromUtf8("Den gesamten angezeigten Unterricht im Klassenverband löschen?"));
    EXPECT_EQ(script.shown()[0].content, QString::fromUtf8("Hinweis: Unterricht wird nicht in Zenrol gelöscht."));
  }
  EXPECT_EQ(TabelleUV(), tabelle);
  EXPECT_EQ(IDs(), liste);
  EXPECT_EQ(w->ZellenText("5a", "D"), zelle);

  // Without the trigger the class lessons go, the course lessons stay.
  dm.conKib.exec("DROP TRIGGER nein");
  {
    kibtest::DialogScript script({mrYes});
    w->Aktion("Action_DeleteUV")->trigger();
  }
  EXPECT_EQ(w->ZellenText("5a", "D"), "");
  EXPECT_TRUE(DeleteUVPositionen(w->GetSichtbareKlassen(), w->GetSichtbareFaecher()).isEmpty());
}

// --- the lesson dialog

TEST_F(LessonEditingUV, LessonDialogAsksOnACellChangeAndFollowsTheCell) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  w->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ModusLabel()->text(), "Klassenunterricht bearbeiten");
  EXPECT_EQ(f->windowTitle(), "Unterricht: Klasse: 5a, Fach: D");
  EXPECT_EQ(f->LehrerFeld()->currentText(), "MEI");
  EXPECT_EQ(f->StundenFeld()->value(), 4);

  // A new cell while the change is unsaved: No drops it.
  f->StundenFeld()->setValue(6);
  {
    kibtest::DialogScript script({mrNo});
    ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
              QString::fromUtf8("Unterrichtsdaten wurden geändert - Speichern?"));
  }
  EXPECT_EQ(FUnterrichtsDaten(), f);
  EXPECT_EQ(f->LehrerFeld()->currentText(), "SCH");
  EXPECT_EQ(Zeilen("Klasse = '5a' AND Wochenstunden = 6"), 0);

  f->LehrerFeld()->setEditText("SCH");

  // An empty cell: adding, then the dialog shows the new lesson.
  ASSERT_TRUE(w->GeheZuZelle("5b", "D"));
  EXPECT_EQ(f->ModusLabel()->text(), "Klassenunterricht aufnehmen");
  EXPECT_EQ(f->LehrerFeld()->currentText(), "");
  f->LehrerFeld()->setEditText("SCH");
  f->StundenFeld()->setValue(3);
  f->SpeichernAktion()->trigger();
  EXPECT_EQ(w->ZellenText("5b", "D"), "K: SCH (3) PUK");
  EXPECT_EQ(Zeilen("Klasse = '5b' AND FachLehrer = 'SCH' AND Wochenstunden = 3"), 1);
  EXPECT_EQ(f->Mode, 'e');
  EXPECT_EQ(f->ModusLabel()->text(), "Klassenunterricht bearbeiten");
  EXPECT_FALSE(f->IsUnterrichtModified());
  EXPECT_DOUBLE_EQ(Ist("SCH"), 2 + 3 + 3);

  // Closing the window with unsaved changes and Cancel drops them and
  // closes both windows.
  f->StundenFeld()->setValue(9);
  {
    kibtest::DialogScript script({mrCancel});
    CloseUV();
    EXPECT_EQ(script.shown().size(), 1);
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(FUV());
  EXPECT_FALSE(FUnterrichtsDaten());
  EXPECT_EQ(Zeilen("Wochenstunden = 9"), 0);
}

// Typing into a teacher field and leaving it by the keyboard completes the
// text when the focus really moves on, in the shown, active dialog.
TEST_F(LessonEditingUV, LeavingATeacherFieldWithTabCompletesTheTypedCode) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  w->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));

  // The codes as the field lists them; "w" stands for several, so only the
  // first of them is right, and an empty field must not become the first
  // teacher.
  const QStringList codes = DropDownCodes(f->LehrerFeld());
  const auto beginnendMit = [&codes](const QString& anfang) {
    QStringList out;
    for (const QString& c : codes)
      if (c.toUpper().startsWith(anfang)) out << c;
    return out;
  };
  ASSERT_EQ(beginnendMit("M").value(0), "MEI") << codes.join(",").toStdString();
  ASSERT_GE(beginnendMit("W").size(), 2) << codes.join(",").toStdString();
  ASSERT_TRUE(codes.contains("SCH") && codes.contains("SCHx")) << codes.join(",").toStdString();
  ASSERT_TRUE(beginnendMit("ZZ").isEmpty());

  const struct {
    bool zusatz;
    const char* getippt;
    QString ergebnis;
  } cases[] = {
      {false, "m", "MEI"},   {false, "w", beginnendMit("W")[0]},
      {false, "zz", ""},     {false, "SCH", "SCH"},
      {false, "sch", "SCH"}, {false, "schx", "SCHx"},
      {true, "m", "MEI"},    {true, "zz", ""},
      {true, "sch", "SCH"},  {true, "", ""},
  };
  for (const auto& c : cases) {
    QComboBox* feld = c.zusatz ? f->ZusatzkraftFeld() : f->LehrerFeld();
    const std::string fall = (c.zusatz ? "Zusatzkraft " : "Lehrkraft ") + std::string(c.getippt);
    feld->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), feld) << fall;
    feld->clearEditText();
    QTest::keyClicks(QApplication::focusWidget(), c.getippt);
    ASSERT_EQ(feld->currentText(), c.getippt) << fall;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), feld) << fall;
    ASSERT_FALSE(feld->isAncestorOf(QApplication::focusWidget())) << fall;
    EXPECT_EQ(feld->currentText(), c.ergebnis) << fall;
  }
  // Opening the field's own list does not leave the field: the typed text
  // stays for the user to pick from the list.
  f->LehrerFeld()->setFocus();
  f->LehrerFeld()->clearEditText();
  QTest::keyClicks(QApplication::focusWidget(), "w");
  f->LehrerFeld()->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f->LehrerFeld()->view()->isVisible(); }));
  EXPECT_NE(QApplication::focusWidget(), f->LehrerFeld());
  EXPECT_EQ(f->LehrerFeld()->currentText(), "w");
  f->LehrerFeld()->hidePopup();
  EXPECT_EQ(f->LehrerFeld()->currentText(), "w");

  // Leaving the fields stores nothing; the dialog is closed without saving.
  const QString vorher = TabelleUV();
  {
    kibtest::DialogScript script({mrNo});
    CloseUnterrichtsDialog();
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(TabelleUV(), vorher);
}

TEST_F(LessonEditingUV, LessonDialogShowsACourseLessonReadOnlyAndFindsAMovedLessonByItsID) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(ZuKurszelle(w));
  const int pos = AktuellerUnterricht(*w, false, QString());
  ASSERT_GE(pos, 0);
  ShowUnterrichtsDialog('e', KibDat.lstUV[pos], 0);
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ModusLabel()->text(), "Kursunterricht");
  EXPECT_FALSE(f->SpeichernAktion()->isEnabled());
  EXPECT_FALSE(f->LehrerWahlKnopf()->isVisibleTo(f));
  EXPECT_FALSE(f->StundenFeld()->isEnabled());
  EXPECT_TRUE(f->LehrerFeld()->lineEdit()->isReadOnly());

  // A class lesson whose position moved: the dialog writes it, not the
  // entry now at its old position; a lesson that is gone is refused.
  KibDat.UVParameter.KurseEinblenden = false;
  w->MatrixAktualisieren();
  ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
  const int e5a = AktuellerUnterricht(*w, true, QString());
  ASSERT_GE(e5a, 0);
  EXPECT_EQ(f->LehrerFeld()->currentText(), "SCH");
  KibDat.lstUV.move(e5a, 0);
  DicLehrerUVBilden();
  f->StundenFeld()->setValue(5);
  f->SpeichernAktion()->trigger();
  EXPECT_EQ(KibDat.lstUV[0].Wochenstunden, 5);
  EXPECT_EQ(KibDat.lstUV[0].Fach_ID, e);
  EXPECT_EQ(Zeilen("Klasse = '5a' AND Fach_ID = " + QString::number(e) + " AND Wochenstunden = 5"), 1);

  f->StundenFeld()->setValue(7);
  const tUnterricht weg = KibDat.lstUV[0];
  KibDat.lstUV.removeAt(0);
  {
    kibtest::DialogScript script({mrOk});
    f->SpeichernAktion()->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
              QString::fromUtf8("Kein Klassenunterricht - Bearbeitung nicht möglich"));
  }
  EXPECT_EQ(Zeilen("Wochenstunden = 7"), 0);
  KibDat.lstUV.insert(0, weg);
  f->StundenFeld()->setValue(5);  // unchanged again: closing asks nothing
}

// Emptying "Zusatzkraft" takes its hours along: the hours field is greyed
// while no additional teacher is set, and the stored row, the cell, the
// class sum and the account count no hours of nobody.
TEST_F(LessonEditingUV, EmptyingTheAdditionalTeacherDropsItsHours) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  ASSERT_EQ(w->ZellenText("5a", "D"), "K: MEI (4) PUK, SCH (2)");
  ASSERT_EQ(w->KlassenSumme("5a"), "7/2");
  const double sch = Ist("SCH");
  w->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  EXPECT_TRUE(f->ZusatzStundenFeld()->isEnabled());
  EXPECT_EQ(f->ZusatzStundenFeld()->value(), 2);

  // The user empties the field by the keyboard and leaves it.
  f->ZusatzkraftFeld()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), f->ZusatzkraftFeld());
  f->ZusatzkraftFeld()->lineEdit()->selectAll();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  EXPECT_FALSE(f->ZusatzStundenFeld()->isEnabled());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(f->ZusatzkraftFeld()->currentText().isEmpty());
  EXPECT_TRUE(f->IsUnterrichtModified());
  {
    kibtest::DialogScript keine;
    f->SpeichernAktion()->trigger();
  }
  EXPECT_EQ(Zeilen("Klasse = '5a' AND Fach_ID = " + QString::number(d) +
                   " AND FachLehrer = 'MEI' AND Wochenstunden = 4 AND Zusatzkraft IS NULL AND "
                   "WochenstdZusatzkraft IS NULL"),
            1);
  EXPECT_EQ(w->ZellenText("5a", "D"), "K: MEI (4) PUK");
  EXPECT_EQ(w->KlassenSumme("5a"), "7/-");
  EXPECT_DOUBLE_EQ(Ist("SCH"), sch - 2);
  EXPECT_FALSE(f->ZusatzStundenFeld()->isEnabled());

  // An additional teacher typed again makes the field editable.
  f->ZusatzkraftFeld()->setEditText("SCH");
  EXPECT_TRUE(f->ZusatzStundenFeld()->isEnabled());
  f->ZusatzkraftFeld()->setEditText("");
  EXPECT_FALSE(f->IsUnterrichtModified());

  // A lesson stored with hours of nobody before: looking at it asks nothing
  // on closing; the next save of it drops them.
  dm.conKib.execute("UPDATE UV SET WochenstdZusatzkraft = 2 WHERE Klasse = '5a' AND Fach_ID = ?", {e});
  w->Aktion("Action_Reload")->trigger();
  ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
  f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->LehrerFeld()->currentText(), "SCH");
  EXPECT_FALSE(f->ZusatzStundenFeld()->isEnabled());
  EXPECT_FALSE(f->IsUnterrichtModified());
  f->StundenFeld()->setValue(2);
  f->SpeichernAktion()->trigger();
  EXPECT_EQ(Zeilen("Klasse = '5a' AND Fach_ID = " + QString::number(e) +
                   " AND Wochenstunden = 2 AND WochenstdZusatzkraft IS NULL"),
            1);
  EXPECT_EQ(w->KlassenSumme("5a"), "6/-");
}

// The caption "Unterricht: Klasse: …, Fach: …" is whole: the dialog is wide
// enough for it and its title bar's buttons, also after a narrow width was
// stored, and never wider than its screen.
TEST_F(LessonEditingUV, LessonDialogIsWideEnoughForItsCaptionWithinTheScreen) {
  KibDat.UnterrichtsFenster = tFormular{};
  KibDat.UnterrichtsFenster.L = 20;
  KibDat.UnterrichtsFenster.T = 20;
  KibDat.UnterrichtsFenster.W = 238;
  KibDat.UnterrichtsFenster.H = 320;
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  w->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
  const QRect frei = f->screen()->availableGeometry();
  const auto passt = [&](const char* fall) {
    const QFontMetrics fm(f->font());
    const int titel = fm.horizontalAdvance(f->windowTitle());
    // The caption and at least the room of three buttons beside it, unless
    // the screen is narrower than that.
    EXPECT_GE(f->width(), std::min(titel + 3 * fm.height(), frei.width() - (f->frameGeometry().width() - f->width())))
        << fall << ": " << f->width() << " for " << f->windowTitle().toStdString();
    EXPECT_TRUE(frei.contains(f->frameGeometry())) << fall;
  };
  EXPECT_EQ(f->windowTitle(), "Unterricht: Klasse: 5a, Fach: D");
  passt("stored 238 px");
  // Another lesson with a longer caption, then one longer than the screen.
  tUnterricht lang = KibDat.lstUV[AktuellerUnterricht(*w, true, QString())];
  lang.Klasse = "5a-Klasse-mit-sehr-langem-Kuerzel";
  ShowUnterrichtsDialog('e', lang, 0);
  passt("a longer caption");
  lang.Klasse = QString(400, QChar('x'));
  ShowUnterrichtsDialog('e', lang, 0);
  passt("longer than the screen");
}

// "Klassen wählen" with every class unticked says so and keeps the classes
// shown: an empty choice would otherwise show all classes without a word.
TEST_F(LessonEditingUV, ChoosingNoClassSaysSoAndKeepsTheShownClasses) {
  TFUV* w = Oeffne("D;E;", "5a;5b;");
  ASSERT_TRUE(w);
  const QString vorher = w->GetSichtbareKlassen();
  ASSERT_EQ(vorher, "5a;5b;");
  {
    Waehler keine({});
    kibtest::DialogScript script({mrOk});
    w->Aktion("Action_WaehleKlassen")->trigger();
    EXPECT_EQ(keine.aufrufe, 1);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Es wurde keine Klasse gewählt."));
  }
  EXPECT_EQ(w->GetSichtbareKlassen(), vorher);
  EXPECT_EQ(KibDat.UVParameter.SichtbareKlassen, vorher);
  // A chosen class is taken as before.
  {
    Waehler nur5b({"5b"});
    kibtest::DialogScript keine;
    w->Aktion("Action_WaehleKlassen")->trigger();
  }
  EXPECT_EQ(w->GetSichtbareKlassen(), "5b;");
}

// --- another program on the same file

// The teacher chosen by double click and the hours another program stored
// meanwhile: both stand in the table, the list and the matrix.
TEST_F(LessonEditingUV, DoubleClickKeepsTheHoursAnotherProgramStoredMeanwhile) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  ASSERT_NO_FATAL_FAILURE(kibtest::OtherProgramWrites(
      dm.conKib.fileName(), "UPDATE UV SET Wochenstunden = 6 WHERE Klasse = '5a' AND Fach_ID = " + QString::number(d),
      KibDat.DBPassword));
  KibDat.UVParameter.DoppelKlickModus = 0;
  {
    Waehler waehler({"SCH"});
    kibtest::DialogScript keine;
    MatrixDoppelKlick(*w);
    EXPECT_EQ(waehler.aufrufe, 1);
    EXPECT_TRUE(keine.shown().isEmpty());
  }
  EXPECT_EQ(Zeilen("Klasse = '5a' AND FachLehrer = 'SCH' AND Wochenstunden = 6 AND Zusatzkraft = 'SCH'"), 1);
  EXPECT_TRUE(w->ZellenText("5a", "D").startsWith("K: SCH (6)")) << w->ZellenText("5a", "D").toStdString();
  EXPECT_DOUBLE_EQ(Ist("MEI"), 0);
  EXPECT_DOUBLE_EQ(Ist("SCH"), 6 + 2 + 3);
}

// The dialog saves a lesson another program deleted: the deletion is
// reported, nothing is written, and the matrix, the list and the accounts
// no longer hold the lesson; the dialog follows the now empty cell.
TEST_F(LessonEditingUV, SavingALessonAnotherProgramDeletedReportsItAndTheGhostLeavesTheMatrix) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  ASSERT_TRUE(w->ZellenText("5a", "D").startsWith("K: MEI (4)"));
  w->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  const qint64 id = f->UD.ID;
  const int alle = Zeilen("1 = 1");
  ASSERT_NO_FATAL_FAILURE(kibtest::OtherProgramWrites(
      dm.conKib.fileName(), "DELETE FROM UV WHERE ID = " + QString::number(id), KibDat.DBPassword));
  f->StundenFeld()->setValue(6);
  {
    kibtest::DialogScript script({mrOk});
    f->SpeichernAktion()->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    const QString text = script.shown()[0].instruction + script.shown()[0].content;
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("Der Unterricht 5a, D wurde inzwischen von einem anderen Programm "
                                        "gelöscht")))
        << text.toStdString();
  }
  EXPECT_EQ(Zeilen("Wochenstunden = 6 AND Klasse = '5a'"), 0);
  EXPECT_EQ(Zeilen("1 = 1"), alle - 1) << "only the other program's deletion";
  EXPECT_EQ(w->ZellenText("5a", "D"), "");
  EXPECT_FALSE(IDs().contains(id));
  EXPECT_DOUBLE_EQ(Ist("MEI"), 0);
  EXPECT_DOUBLE_EQ(Ist("SCH"), 3);
  EXPECT_EQ(w->KlassenSumme("5a"), "3/-");
  EXPECT_EQ(f->ModusLabel()->text(), "Klassenunterricht aufnehmen");
  EXPECT_FALSE(f->IsUnterrichtModified());
  // The later lessons moved up in the list: the matrix finds them at their
  // new positions.
  ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
  const int pos = AktuellerUnterricht(*w, true, QString());
  ASSERT_GE(pos, 0);
  ASSERT_LT(pos, KibDat.lstUV.size());
  EXPECT_EQ(KibDat.lstUV[pos].Klasse, "5a");
  EXPECT_EQ(KibDat.lstUV[pos].Fach_ID, e);
}

// Both programs changed the hours: the other program's value stays and is
// named with this program's in the message; the matrix shows what is
// stored, and the dialog keeps the input for a second, deliberate save.
TEST_F(LessonEditingUV, SavingAFieldAnotherProgramChangedTooKeepsItsValueAndReportsIt) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  w->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  ASSERT_TRUE(f);
  const QString id = QString::number(f->UD.ID);
  ASSERT_NO_FATAL_FAILURE(kibtest::OtherProgramWrites(
      dm.conKib.fileName(), "UPDATE UV SET Wochenstunden = 5 WHERE ID = " + id, KibDat.DBPassword));
  f->StundenFeld()->setValue(6);
  {
    kibtest::DialogScript script({mrOk});
    f->SpeichernAktion()->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    const QString text = script.shown()[0].instruction + "\n" + script.shown()[0].content;
    EXPECT_TRUE(text.contains("5a, D")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Wochenstunden: „5“ (nicht gespeichert: „6“)"))) << text.toStdString();
  }
  EXPECT_EQ(Zeilen("ID = " + id + " AND Wochenstunden = 5"), 1);
  EXPECT_TRUE(w->ZellenText("5a", "D").startsWith("K: MEI (5)")) << w->ZellenText("5a", "D").toStdString();
  EXPECT_DOUBLE_EQ(Ist("MEI"), 5);
  EXPECT_EQ(f->UD.Wochenstunden, 5);
  EXPECT_EQ(f->StundenFeld()->value(), 6);

  // Saved again, knowing the other value: now it is written.
  {
    kibtest::DialogScript keine;
    f->SpeichernAktion()->trigger();
    EXPECT_TRUE(keine.shown().isEmpty());
  }
  EXPECT_EQ(Zeilen("ID = " + id + " AND Wochenstunden = 6"), 1);
  EXPECT_DOUBLE_EQ(Ist("MEI"), 6);
  EXPECT_FALSE(f->IsUnterrichtModified());
}

// --- the display settings

TEST_F(LessonEditingUV, DisplaySettingsReportOnlyAChangeSavedWithSpeichern) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  KibDat.UVParameter.KurseEinblenden = false;
  w->MatrixAktualisieren();
  // Runs `oeffnen` and `tun` on the settings dialog it shows.
  const auto mitDialog = [](const std::function<void(TFUVParameter*)>& tun, const std::function<bool()>& oeffnen) {
    kibtest::ModalWatchdog watchdog;
    kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
    QTimer::singleShot(0, [&tun] {
      auto* dlg = qobject_cast<TFUVParameter*>(QApplication::activeModalWidget());
      if (!dlg) {
        ADD_FAILURE() << "no settings dialog";
        return;
      }
      EXPECT_EQ(dlg->windowTitle(), "Unterrichtsverteilung: Einstellungen");
      tun(dlg);
    });
    return oeffnen();
  };

  // No change: False.
  tUVParameter p = KibDat.UVParameter;
  EXPECT_FALSE(
      mitDialog([](TFUVParameter* d) { d->SpeichernAktion()->trigger(); }, [&p] { return ShowUVParameterDialog(p); }));

  // Only "Kurse einblenden", through the window's action.
  const QString sichtbar = KibDat.UVParameter.SichtbareFaecher;
  mitDialog(
      [](TFUVParameter* d) {
        d->Box("Kurse einblenden")->setChecked(true);
        d->SpeichernAktion()->trigger();
      },
      [w] {
        w->Aktion("Action_ParameterIO")->trigger();
        return true;
      });
  EXPECT_TRUE(KibDat.UVParameter.KurseEinblenden);
  EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, sichtbar);
  bool kurs = false;
  for (const tUnterricht& u : KibDat.lstUV)
    if (u.Art == 'D' && w->ZellenText(u.Klasse, GetFachKrzByID(u.Fach_ID)).contains("D: ")) kurs = true;
  EXPECT_TRUE(kurs);

  // Closing the program writes the per-user file with its section [UV].
  const QString iniPfad = KibDat.IniPath;
  const tBenutzerdaten benutzer = KibDat.BenutzerDaten;
  ASSERT_TRUE(QDir(tmp.path()).mkpath("Ini"));
  KibDat.IniPath = tmp.filePath("Ini") + "/";
  KibDat.BenutzerDaten.B_LoginName = "mueller";
  const bool geschrieben = WriteBenutzerIni(KibDat);
  tKibDat gelesen;
  ReadBenutzerIniDefaults(gelesen);
  const bool gelesenOk = ReadBenutzerIni(gelesen, tmp.filePath("Ini/mueller_Kib.INI"));
  KibDat.IniPath = iniPfad;
  KibDat.BenutzerDaten = benutzer;
  ASSERT_TRUE(geschrieben);
  ASSERT_TRUE(gelesenOk);
  EXPECT_TRUE(gelesen.UVParameter.KurseEinblenden);

  // Cancel with a change asks; No keeps the record.
  p = KibDat.UVParameter;
  {
    kibtest::DialogScript script({mrNo});
    EXPECT_FALSE(mitDialog(
        [](TFUVParameter* d) {
          d->DoppelKlick()->button(1)->setChecked(true);
          d->AbbrechenAktion()->trigger();
        },
        [&p] { return ShowUVParameterDialog(p); }));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
              QString::fromUtf8("Parameter wurden geändert - Daten speichern?"));
  }
  EXPECT_EQ(p.DoppelKlickModus, KibDat.UVParameter.DoppelKlickModus);
}

TEST_F(LessonEditingUV, TakeOverFromAPupilMakesItAClassLessonOfTheClass) {
  // A course kind whose general kind differs, when the demo school has one.
  tKursArt art;
  for (const tKursArt& k : KibDat.dicKursarten)
    if (art.Kursart.isEmpty() || k.Kursart != k.KursartAllg) art = k;
  ASSERT_FALSE(art.Kursart.isEmpty());
  KibDat.UVParameter.ZeigeZenrolBelegung = true;
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  w->SchuelerUVLaden = [&art](int fachID, const QString& klasse) {
    tSchuelerUV s;
    s.SD.Nachname = "Berg";
    InitUnterrichtKlasse(klasse, fachID, s.UD);
    s.UD.Kursart = art.Kursart;
    s.UD.Fachlehrer = "SCH";
    s.UD.Wochenstunden = 3;
    s.UD.AufZeugnis = false;
    s.UD.VorherAbgeschl = true;
    KibDat.lstSchuelerUV = {s};
    return true;
  };
  const struct {
    const char* klasse;
    QList<int> antworten;
  } cases[] = {{"5b", {mrYes}}, {"5a", {mrYes, mrYes}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(w->GeheZuZelle(c.klasse, "D"));
    ASSERT_EQ(w->SchuelerGrid()->rowCount(), 1);
    w->SchuelerGrid()->setCurrentCell(0);
    kibtest::DialogScript script(c.antworten);
    w->Aktion("Action_AddUnterrichtFromSchueler")->trigger();
    ASSERT_EQ(script.shown().size(), c.antworten.size()) << c.klasse;
    EXPECT_EQ(script.shown().last().instruction + script.shown().last().content,
              QString::fromUtf8("Unterricht beim Schüler als Klassenunterricht der Klasse '") + c.klasse +
                  QString::fromUtf8("' übernehmen?"));
    EXPECT_EQ(w->ZellenText(c.klasse, "D"), "K: SCH (3) " + art.Kursart) << c.klasse;
    const auto it = std::find_if(KibDat.lstUV.cbegin(), KibDat.lstUV.cend(),
                                 [&c, this](const tUnterricht& u) { return u.Klasse == c.klasse && u.Fach_ID == d; });
    ASSERT_NE(it, KibDat.lstUV.cend());
    EXPECT_EQ(it->KursartAllg, art.KursartAllg);
    EXPECT_FALSE(it->AufZeugnis);
    EXPECT_TRUE(it->VorherAbgeschl);
  }
}
