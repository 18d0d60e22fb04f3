// The Zenrol course dialog offscreen: what it reports as a change and as a
// change of the performance data, the completion of a typed subject, the
// refusal of an empty subject and the limit of the sort order.
#include "tests/support/ModalScript.h"
#include "zenrol/gui/ZenrolCourseDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"

using namespace Qt::StringLiterals;

namespace {

// Each test edits the fixture's course `kurs` through the dialog and reads it back afterwards; the
// dialog's subjects and teacher come only from what SetUp puts into the global KibDat.
class ZenrolKursDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before filling, because the table test calls SetUp again for each of its cases
    // within one test.
    KibDat.ClearContainers();
    // Two codes start with M and none with X, so the completion test has a choice to resolve and
    // the empty-subject test a letter that matches nothing.
    for (auto [id, krz] : {std::pair{12, "IF"}, {20, "MU"}, {21, "MA"}, {22, "D"}}) {
      tFach f;
      f.ID = id;
      f.FachKrz = QString::fromLatin1(krz);
      KibDat.dicFaecher.insert(id, f);
    }
    tLehrer l;
    l.ID = 71;
    l.Kuerzel = u"MUE"_s;
    KibDat.dicLehrer.insert(71, l);
    kurs.ID = 501;
    kurs.KurzBez = u"IF-7a"_s;
    kurs.FachKrz = u"IF"_s;
    // Fach_ID 12 is the subject IF above; the empty-subject test checks that this pair survives a
    // refused save.
    kurs.Fach_ID = 12;
    kurs.LehrerKrz = u"MUE"_s;
    kurs.WochenStd = 3;
    kurs.WochenstdKL = 1.5;
    // Starting at 10 makes the table test's value 11 a real change.
    kurs.Sortierung = 10;
    kurs.Fortschreibungsart = u"N"_s;
  }
  void TearDown() override { KibDat.ClearContainers(); }

  // Runs the dialog through `schritte`, then presses "Speichern" (or
  // "Abbrechen" when the dialog is still open after the steps returned false).
  bool Zeige(const std::function<void(TfZenrolKurs&)>& schritte, bool& ld) {
    kibtest::ModalHandler<TfZenrolKurs> zenrolCourse([schritte](TfZenrolKurs& d) {
      schritte(d);
      d.BSpeichern()->click();
      // A save that the dialog refuses leaves the result unaccepted; the cancel press then closes
      // it so that ShowZenrolKursDialog can return.
      if (d.result() != QDialog::Accepted) d.BAbbrechen()->click();
      return d.result();
    });
    // The return value is what the tests compare with "changed"; the call writes `ld`, which tells
    // whether the change concerns the performance data.
    return ShowZenrolKursDialog(kurs, ld);
  }

  // Sends one key press per character, with key code 0 and the character as text, so the widget's
  // own input handling applies, unlike setValue.
  static void Tippe(QWidget* w, const QString& text) {
    for (QChar c : text) {
      QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w, &druck);
    }
  }

  tZenrolKurs kurs;
};

TEST_F(ZenrolKursDialog, ChangeAndPerformanceDataChange) {
  const struct {
    const char* fall;
    std::function<void(TfZenrolKurs&)> schritte;
    bool geaendert, ld;
  } faelle[] = {
      {"nothing", [](TfZenrolKurs&) {}, false, false},
      {"report name only", [](TfZenrolKurs& d) { d.EZeugnisbez()->setText(u"Informatik"_s); }, true, false},
      {"sort order", [](TfZenrolKurs& d) { d.SeSortierung()->setValue(11); }, true, true},
      {"teacher hours", [](TfZenrolKurs& d) { d.SeWochenstdKL()->setValue(2.0); }, true, false},
      {"hours", [](TfZenrolKurs& d) { d.SeWochenStd()->setValue(2); }, true, true},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    // The fixture's SetUp already ran once; calling it again gives each case the same starting
    // course.
    SetUp();
    // Starting `ld` at the opposite of the expected value means the check below only passes if the
    // dialog wrote it: for "nothing" it starts true and must end false.
    bool ld = !f.ld;
    EXPECT_EQ(Zeige(f.schritte, ld), f.geaendert);
    EXPECT_EQ(ld, f.ld);
  }
}

TEST_F(ZenrolKursDialog, TypedSubjectIsCompletedAndIDsDerivedOnSave) {
  bool ld = false;
  QString titel;
  EXPECT_TRUE(Zeige(
      [&titel](TfZenrolKurs& d) {
        titel = d.windowTitle();
        // Setting the text and emitting editingFinished stands in for typing and leaving the
        // field; the lowercase "m" still has to complete to the code MA.
        d.CbFach()->lineEdit()->setText(u"m"_s);
        emit d.CbFach()->lineEdit()->editingFinished();
        EXPECT_EQ(d.CbFach()->currentText(), "MA") << "the first subject by code starting with M";
      },
      ld));
  EXPECT_EQ(titel, "Zenrol-Kurs bearbeiten");
  EXPECT_TRUE(ld);
  EXPECT_EQ(kurs.FachKrz, "MA");
  // The subject ID follows from the completed code: MA has ID 21 in SetUp.
  EXPECT_EQ(kurs.Fach_ID, 21);
  // SetUp adds no year groups, so none can be found.
  EXPECT_EQ(kurs.Jahrgang_ID, -1) << "no such year group";
}

TEST_F(ZenrolKursDialog, EmptySubjectCannotBeSaved) {
  // Refused at each of the two presses of "Speichern" (the driver presses
  // once more before cancelling).
  kibtest::DialogScript script({mrOk, mrOk});
  bool ld = false;
  bool offen = false;
  EXPECT_FALSE(Zeige(
      [&offen](TfZenrolKurs& d) {
        d.CbFach()->lineEdit()->setText(u"x"_s);
        emit d.CbFach()->lineEdit()->editingFinished();
        EXPECT_EQ(d.CbFach()->currentText(), QString()) << "no subject starts with X";
        // The first of two refused saves, each answered by one OK of the script; Zeige's own press
        // is the second, after which it cancels.
        d.BSpeichern()->click();
        offen = d.result() != QDialog::Accepted;
      },
      ld));
  EXPECT_TRUE(offen) << "the dialog stays open";
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].title, "Zenrol-Kurs");
  EXPECT_EQ(script.shown()[0].instruction, "Das Fach darf nicht leer bleiben");
  EXPECT_EQ(script.shown()[0].content, "Wählen Sie ein Fach!");
  // Cancelling leaves the course as SetUp made it.
  EXPECT_EQ(kurs.Fach_ID, 12) << "the course is unchanged";
}

TEST_F(ZenrolKursDialog, SortOrderAbove32000CannotBeEntered) {
  bool ld = false;
  Zeige(
      [](TfZenrolKurs& d) {
        d.SeSortierung()->setFocus();
        d.SeSortierung()->selectAll();
        // Typed input cannot take the spin box above its range; setValue below is clamped to the
        // maximum instead.
        Tippe(d.SeSortierung(), u"40000"_s);
        EXPECT_LE(d.SeSortierung()->value(), 32000);
        d.SeSortierung()->setValue(40000);
        EXPECT_EQ(d.SeSortierung()->value(), 32000);
      },
      ld);
  // Zeige's result is not checked; whichever button closed the dialog, the stored sort order stays
  // within the limit.
  EXPECT_LE(kurs.Sortierung, 32000);
}

}  // namespace
