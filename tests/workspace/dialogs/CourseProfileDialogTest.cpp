/*
 * Tests for the course profile dialog TfKursProfilDef and its entry point ShowKursProfilDef, run
 * against a global KibDat whose profile folder is a temporary directory and whose course kinds (E,
 * G, WP) and year groups are filled by the fixture. Modal runs are driven by ModalHandler
 * callbacks that press the dialog's actions. Message boxes are answered and recorded by
 * DialogScript, and file name questions by SetFileQuestionAnswerer. TearDown resets the answerer,
 * empties the dictionaries and restores the previous profile and path, so each test starts from
 * the same global state. The cases cover refusing an empty course kind, turning typed values into
 * their stored form, the return value only reporting a change, saving and reading back profile
 * files, and where the file dialogs open.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <functional>

#include "core/base/Messages.h"
#include "core/planning/CourseProfiles.h"
#include "core/settings/TextFileEncryption.h"
#include "core/state/KibDat.h"
#include "platform/KibIniFile.h"
#include "platform/ListEditor.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "ui/FileQuestion.h"
#include "ui/StatusBarPanels.h"
#include "workspace/StatusBarInfo.h"
#include "workspace/dialogs/CourseProfileDialog.h"

namespace {

// Acts like the user typing into the list editor's input line and pressing Enter; the tests expect
// the editor to accept, normalise or drop the value at that moment.
void Tippe(kib::ListEditor* editor, const QString& text) {
  editor->inputEdit()->setText(text);
  emit editor->inputEdit()->returnPressed();
}

// Course kinds E, G and WP, year groups 05 to 10.
class KursProfilDialog : public ::testing::Test {
 protected:
  // Profile and path are saved before ProfilPath is overwritten so TearDown can put them back. The
  // trailing "/" matters because tests build file names by plain appending, e.g. ProfilPath +
  // "Wahl.kpp". Course kinds get IDs 1 to 3 and year groups IDs 5 to 10.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    savedProfil = KibDat.KursProfil;
    savedPfad = KibDat.ProfilPath;
    KibDat.ProfilPath = tmp.path() + "/";
    int id = 1;
    for (const char* k : {"E", "G", "WP"}) {
      tKursArt a;
      a.ID = id++;
      a.Kursart = k;
      a.KursartAllg = k;
      KibDat.dicKursarten.insert(a.ID, a);
    }
    for (int jg = 5; jg <= 10; ++jg) {
      tJahrgang j;
      j.ID = jg;
      // Width 2, base 10, padded with '0': 7 becomes "07", 10 stays "10".
      j.ASDJahrgang = QString("%1").arg(jg, 2, 10, QChar('0'));
      KibDat.dicJahrgaenge.insert(j.ID, j);
    }
  }
  // The answerer is cleared first because test lambdas capture a local file name by reference,
  // which would dangle after the test. KibDat is global, so its dictionaries must be emptied for
  // the next test.
  void TearDown() override {
    SetFileQuestionAnswerer({});
    KibDat.dicKursarten.clear();
    KibDat.dicJahrgaenge.clear();
    KibDat.KursProfil = savedProfil;
    KibDat.ProfilPath = savedPfad;
  }
  QTemporaryDir tmp;
  TKursProfil savedProfil;
  QString savedPfad;
};

TEST_F(KursProfilDialog, EmptyCourseKindIsRefusedAndTheDialogStaysOpen) {
  // The one mrOk answers the error message shown for the empty course kind.
  kibtest::DialogScript script({mrOk});
  bool offen = false;
  kibtest::ModalHandler<TfKursProfilDef> profileDialog([&](TfKursProfilDef& d) {
    d.show();
    d.ActionWaehlen()->trigger();
    // Read before Abbruch closes the dialog. "Wählen" must leave it visible and not accepted.
    offen = d.isVisible() && d.result() != QDialog::Accepted;
    d.ActionAbbruch()->trigger();
  });
  TKursProfil p;
  EXPECT_FALSE(ShowKursProfilDef(p));
  EXPECT_TRUE(offen);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, "Kursprofil");
  EXPECT_EQ(script.shown()[0].instruction, "Die Kursart darf nicht leer bleiben");
  EXPECT_EQ(script.shown()[0].content, "Wählen Sie eine Kursart!");
  EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
}

// "e" is expected to be matched to the stored kind "E". No year group typed is expected to give
// "alle", and the old Bezeichnung "Alt" to be cleared. The same profile is then expected in status
// bar panel 6.
TEST_F(KursProfilDialog, KindsWithoutYearGroupsMeanAllYearGroups) {
  kibtest::ModalHandler<TfKursProfilDef> profileDialog([](TfKursProfilDef& d) {
    Tippe(d.aleKursArten(), "e");
    Tippe(d.aleKursArten(), "G");
    d.ActionWaehlen()->trigger();
  });
  TKursProfil p;
  p.Bezeichnung = "Alt";
  ASSERT_TRUE(ShowKursProfilDef(p));
  EXPECT_EQ(p.KursArten, "E,G");
  EXPECT_EQ(p.ASDJahrgaenge, "alle");
  EXPECT_TRUE(p.Bezeichnung.isEmpty());

  // SetStatusBarInfo is expected to read the global KursProfil, so the result is copied there
  // first.
  KibDat.KursProfil = p;
  QStatusBar bar;
  CreateStatusBarPanels(&bar);
  SetStatusBarInfo(&bar);
  EXPECT_EQ(StatusBarPanel(&bar, 6)->text(), "Kursarten: E,G / Jahrgänge: alle");
}

// Three cases: accepting unchanged gives false, changing then cancelling gives false, and changing
// then accepting gives true.
TEST_F(KursProfilDialog, OnlyAChangeCounts) {
  TKursProfil p;
  p.KursArten = "E,G";
  p.ASDJahrgaenge = "alle";
  p.UserList = "alle";
  p.WunschModus = true;
  const struct {
    std::function<void(TfKursProfilDef&)> aktion;
    bool ergebnis;
  } faelle[] = {
      {[](TfKursProfilDef& d) { d.ActionWaehlen()->trigger(); }, false},
      {[](TfKursProfilDef& d) {
         d.cbWunschModus()->setChecked(false);
         d.ActionAbbruch()->trigger();
       },
       false},
      {[](TfKursProfilDef& d) {
         d.cbWunschModus()->setChecked(false);
         d.ActionWaehlen()->trigger();
       },
       true},
  };
  for (const auto& f : faelle) {
    // Each case works on a fresh copy, so WunschModus starts true every time.
    TKursProfil q = p;
    kibtest::ModalHandler<TfKursProfilDef> profileDialog(f.aktion);
    EXPECT_EQ(ShowKursProfilDef(q), f.ergebnis);
    // WunschModus only becomes false when the call reports a change. The profile is therefore
    // expected to be written back only on an accepted change.
    EXPECT_EQ(q.WunschModus, !f.ergebnis);
  }
}

// Year groups: "7" to "07", "10" unchanged, "ALLE" to "alle", and "4" to "" because the fixture
// has no year group 04. Kinds: "wp" to "WP", "Alle" to "alle", and the unknown "XX" to "".
TEST_F(KursProfilDialog, TypedValuesTakeTheirStoredForm) {
  const struct {
    bool kursart;
    const char* getippt;
    const char* ergebnis;
  } faelle[] = {
      {false, "7", "07"}, {false, "10", "10"},    {false, "ALLE", "alle"}, {false, "4", ""},
      {true, "wp", "WP"}, {true, "Alle", "alle"}, {true, "XX", ""},
  };
  for (const auto& f : faelle) {
    // A new dialog per case, so each text holds only the one typed value.
    TfKursProfilDef d(TKursProfil{});
    kib::ListEditor* e = f.kursart ? d.aleKursArten() : d.aleASDJahrgaenge();
    Tippe(e, f.getippt);
    EXPECT_EQ(f.kursart ? d.KursArtenText() : d.JahrgaengeText(), QString(f.ergebnis)) << f.getippt;
  }
}

TEST_F(KursProfilDialog, SavedProfileIsReadBack) {
  const QString datei = KibDat.ProfilPath + "Wahl.kpp";
  SetFileQuestionAnswerer([&](QWidget*, const FileQuestion&) { return datei; });
  {
    // The block ends the saving dialog before a second, empty dialog reads the file back.
    TfKursProfilDef d(TKursProfil{});
    Tippe(d.aleKursArten(), "WP");
    Tippe(d.aleASDJahrgaenge(), "7");
    Tippe(d.aleASDJahrgaenge(), "8");
    Tippe(d.aleBenutzerliste(), "lehrer");
    d.cbWunschModus()->setChecked(true);
    d.ActionSpeichern()->trigger();
  }
  TfKursProfilDef d(TKursProfil{});
  d.ActionEinlesen()->trigger();
  EXPECT_EQ(d.KursArtenText(), "WP");
  // The year groups "7" and "8" come back in stored form and comma-joined.
  EXPECT_EQ(d.JahrgaengeText(), "07,08");
  EXPECT_EQ(d.BenutzerText(), "lehrer");
  EXPECT_TRUE(d.cbWunschModus()->isChecked());

  // A file without user list is meant for everybody.
  {
    // The file is opened with the same key the dialog uses. Only the Userlist key is removed, and
    // UpdateFile writes the change before the next read.
    kib::KibIniFile ini(datei, GetCryptKey1());
    ini.DeleteKey("Kursprofil", "Userlist");
    ASSERT_TRUE(ini.UpdateFile());
  }
  d.ActionEinlesen()->trigger();
  EXPECT_EQ(d.BenutzerText(), "alle");
}

// "Einlesen" and "Speichern" open their file dialog in the profile folder,
// wherever the program was started.
TEST_F(KursProfilDialog, FileDialogsStartInTheProfileFolder) {
  // The working directory is moved to an unrelated folder, so a dialog that opened in the current
  // directory would fail the check. Both sides use canonicalPath so that equal folders reached
  // through different path spellings compare equal.
  QTemporaryDir anderswo;
  const QString vorher = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(anderswo.path()));
  const QString profile = QDir(KibDat.ProfilPath).canonicalPath();
  TfKursProfilDef d(TKursProfil{});
  // A course kind is typed first so "Speichern" passes the empty-kind check and reaches its file
  // dialog.
  Tippe(d.aleKursArten(), "WP");
  for (QAction* a : {d.ActionEinlesen(), d.ActionSpeichern()}) {
    QString ordner;
    QString gezeigt;
    // Answers the file dialog once it is up: notes its folder and cancels.
    kibtest::ModalHandler<QFileDialog> dateiDialog(kibtest::WhenShown<QFileDialog>([&](QFileDialog& dlg) {
      ordner = QDir(dlg.directory().absolutePath()).canonicalPath();
      // A desktop's own open dialog may leave the start folder aside.
      EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
      // The non-native dialog's "listView" root shows the folder actually listed. If the view is
      // not found, gezeigt stays empty and the check below fails.
      if (auto* liste = dlg.findChild<QAbstractItemView*>(QStringLiteral("listView")))
        gezeigt = QDir(liste->rootIndex().data(QFileSystemModel::FilePathRole).toString()).canonicalPath();
      // Cancelling makes the action return without reading or writing a file.
      dlg.reject();
    }));
    kibtest::ModalWatchdog waechter;
    a->trigger();
    EXPECT_EQ(ordner, profile) << a->text().toStdString();
    EXPECT_EQ(gezeigt, profile) << a->text().toStdString();
  }
  QDir::setCurrent(vorher);
}

// Without a course kind, "Speichern" is expected to show the error before asking for a file name.
// The question counter therefore stays 0 and no file is created.
TEST_F(KursProfilDialog, NoProfileFileWithoutCourseKind) {
  const QString datei = KibDat.ProfilPath + "Leer.kpp";
  int gefragt = 0;
  SetFileQuestionAnswerer([&](QWidget*, const FileQuestion&) {
    ++gefragt;
    return datei;
  });
  kibtest::DialogScript script({mrOk});
  TfKursProfilDef d(TKursProfil{});
  d.ActionSpeichern()->trigger();
  EXPECT_EQ(gefragt, 0);
  EXPECT_FALSE(QFileInfo::exists(datei));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Die Kursart darf nicht leer bleiben");
}

}  // namespace
