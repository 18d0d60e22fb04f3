// The filter dialog's file handling and typed lists without the main window.
#include "workspace/dialogs/CourseChoiceFilterDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "platform/ListEditor.h"
#include "tests/support/DialogScript.h"
#include "ui/FileQuestion.h"

using namespace Qt::StringLiterals;

namespace {

// Records what the dialog hands to its target: the first lambda appends each applied condition and
// the second counts calls. Both capture this, so a Ziel must outlive any dialog built from ziel().
struct Ziel {
  QList<TKWBedingung> angewandt;
  int geloescht = 0;
  CourseChoiceFilterTarget ziel() {
    return {[this](const TKWBedingung& b) { angewandt << b; }, [this] { ++geloescht; }};
  }
};

class FilterDatei : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    // Every file question is answered with the current value of datei, read when the question is
    // asked, so a test picks the path by assigning datei before it triggers an action.
    vorher = SetFileQuestionAnswerer([this](QWidget*, const FileQuestion&) { return datei; });
  }
  // Puts back the answerer saved in SetUp so later tests do not see this fixture's path.
  void TearDown() override { SetFileQuestionAnswerer(vorher); }
  // Opening WriteOnly truncates the file, and the QFile destructor closes and flushes it. A failed
  // ASSERT here only leaves this helper, not the test.
  void Schreibe(const QByteArray& text) {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QTemporaryDir tmp;
  QString datei;
  FileQuestionAnswerer vorher;
};

}  // namespace

// A file written by hand: Modus above 0 means "oder", a value without its
// final comma keeps its last item, and the filter applies at once.
TEST_F(FilterDatei, ReadingAppliesAndClampsTheMode) {
  datei = tmp.path() + u"/h.kwf"_s;
  Schreibe("[KWFilter]\nModus=5\nKlassen=5a,5b\nFaecher=M,\n");
  Ziel z;
  TfKWFilter d(TKWFilter(), z.ziel());
  // An empty script: reading a readable file is expected to show no message box.
  kibtest::DialogScript keine;
  d.ActionEinlesen()->trigger();
  EXPECT_TRUE(d.rbOder()->isChecked());
  EXPECT_EQ(d.KWFilter().Modus, 1);
  EXPECT_EQ(d.KWFilter().Klassen, u"5a,5b,"_s);
  ASSERT_EQ(z.angewandt.size(), 1);
  EXPECT_EQ(z.angewandt[0].klausel, u" WHERE KursFach = 'M' OR Klasse IN ('5a','5b')"_s);
  EXPECT_EQ(d.mFilter()->toPlainText(), u"Filter: Fach = 'M' oder Klasse enthält ('5a','5b')"_s);
  // A file that does not exist changes nothing.
  datei = tmp.path() + u"/fehlt.kwf"_s;
  d.ActionEinlesen()->trigger();
  EXPECT_EQ(z.angewandt.size(), 1);
  EXPECT_EQ(d.KWFilter().Klassen, u"5a,5b,"_s);
  // datei still names fehlt.kwf, so this write creates that file. The next read then takes
  // Modus=-3 from it and selects "und".
  Schreibe("[KWFilter]\nModus=-3\nKlassen=5a,\n");
  d.ActionEinlesen()->trigger();
  EXPECT_TRUE(d.rbUnd()->isChecked());
}

TEST_F(FilterDatei, FailedSaveIsReported) {
  // The directory fehlt does not exist, so the save cannot open the file and reports it. The
  // single mrOk answers that report.
  datei = tmp.path() + u"/fehlt/f.kwf"_s;
  Ziel z;
  TKWFilter f;
  f.Klassen = u"5a,"_s;
  TfKWFilter d(f, z.ziel());
  kibtest::DialogScript script({mrOk});
  d.ActionSpeichern()->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, u"Die Filterdatei '"_s + datei + u"' konnte nicht gespeichert werden!"_s);
}

// Several values typed at once, separated as the filter file separates
// them: each known one is added, and the unknown ones are named.
TEST(FilterListe, TypedListAddsEachValueOrSaysWhich) {
  for (const char* asd : {"05", "06"}) {
    tJahrgang j;
    // Each key follows the dictionary's size, so an empty dictionary gives 05 the ID 1 and 06 the
    // ID 2. The global dictionary is not cleared afterwards.
    j.ID = KibDat.dicJahrgaenge.size() + 1;
    j.ASDJahrgang = QString::fromLatin1(asd);
    j.InternKrz = j.ASDJahrgang;
    j.Sichtbar = true;
    KibDat.dicJahrgaenge.insert(j.ID, j);
  }
  const struct {
    const char* eingabe;
    const char* werte;
    const char* meldung;  // empty: none
  } faelle[] = {
      {"5,6", "05,06,", ""},
      {" 6 , 5 ", "06,05,", ""},
      {"5,77", "05,", "Nicht in der Auswahlliste und daher nicht übernommen: 77"},
      {"77,88", "", "Nicht in der Auswahlliste und daher nicht übernommen: 77, 88"},
      {",,", "", ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.eingabe);
    Ziel z;
    TfKWFilter d(TKWFilter(), z.ziel());
    const bool meldung = *f.meldung != '\0';
    // One scripted OK when a message is expected and none otherwise, so an unexpected message box
    // fails the size check below.
    kibtest::DialogScript script(QList<int>(meldung ? 1 : 0, mrOk));
    d.aleASDJahrgaenge()->inputEdit()->setText(QString::fromUtf8(f.eingabe));
    // Return commits the typed text to the list editor, and Filtern then copies the accepted
    // values into KWFilter.
    QTest::keyClick(d.aleASDJahrgaenge()->inputEdit(), Qt::Key_Return);
    d.ActionFiltern()->trigger();
    EXPECT_EQ(d.KWFilter().ASDJahrgaenge, QString::fromUtf8(f.werte));
    ASSERT_EQ(script.shown().size(), meldung ? 1 : 0);
    if (meldung) {
      EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8(f.meldung));
    }
  }
}
