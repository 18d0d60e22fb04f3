/*
 * Checks the export-format table, the rules that turn a chosen item into a file name and a result
 * record, and the format dialog TFSaveTo with its modal wrapper ShowSaveToDialog. Item indices 0
 * to 7 pair with the letters H, W, E, C, R, P, Z and X, and Z and X write no file. Save-file
 * prompts go through SetSaveFileAsker, which FakeAsker replaces for as long as it lives, so no
 * real file dialog opens. The ShowSaveToDialog tests start the dialog's modal loop and click its
 * buttons from a zero-delay timer that fires inside that loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include "core/state/KibDat.h"
#include "tests/support/ModalScript.h"
#include "ui/ExportFormatDialog.h"

namespace {

// Stands in for the save-file dialog and records how it was asked.
struct FakeAsker {
  // Installs a prompt that counts calls and records the name and letter it was given. The old
  // prompt is kept so the destructor can put it back, and the lambda holds this, so a FakeAsker
  // must not be copied or moved.
  explicit FakeAsker(QString answer) : answer(std::move(answer)) {
    previous = SetSaveFileAsker([this](QWidget*, const QString& current, QChar format) {
      ++calls;
      askedName = current;
      askedFormat = format;
      // this->answer reads the member at call time, so assigning answer later (as the double-click
      // test does) changes the next reply. The constructor parameter of the same name is not
      // captured.
      return this->answer;
    });
  }
  // Restoring the old prompt keeps the fake from reaching later tests.
  ~FakeAsker() { SetSaveFileAsker(std::move(previous)); }
  QString answer;
  int calls = 0;
  QString askedName;
  QChar askedFormat;
  TSaveFileAsker previous;
};

}  // namespace

TEST(ExportFormats, ItemsLettersExtensionsAndFileTypes) {
  // Both arrays are in item order, so position i of each belongs to item i.
  const char letters[] = "HWECRPZX";
  const char* captions[] = {"Html", "MS-Word", "MS-Excel",       "CSV",
                            "RTF",  "PDF",     "Zwischenablage", "Zwischenablage (Html-Format)"};
  for (int i = 0; i < kExportFormatCount; ++i) {
    EXPECT_EQ(ExportFormatLetter(i), QLatin1Char(letters[i]));
    EXPECT_EQ(ExportFormatIndex(QLatin1Char(letters[i])), i);
    EXPECT_EQ(ExportFormatCaption(i), QString(captions[i]));
  }
  // Indices outside the table on either side give a blank letter. Unknown letters, the blank
  // included, give index -1.
  EXPECT_EQ(ExportFormatLetter(-1), QChar(' '));
  EXPECT_EQ(ExportFormatLetter(8), QChar(' '));
  EXPECT_EQ(ExportFormatIndex('~'), -1);
  EXPECT_EQ(ExportFormatIndex(' '), -1);
  EXPECT_EQ(ExportFormatExtension('E'), ".xlsx");
  EXPECT_EQ(ExportFormatFilter('E'), "Dateien im MS-Excel-Format (*.xlsx)");
  EXPECT_EQ(ExportFormatFilter('C'), "Dateien im CSV-Format (*.csv)");
  EXPECT_EQ(ExportFormatFilter('H'), "Dateien im Html-Format (*.htm)");
  // The clipboard letter has no file filter because no file is written.
  EXPECT_TRUE(ExportFormatFilter('Z').isEmpty());
  EXPECT_FALSE(ExportFormatIsFile('X'));
  EXPECT_TRUE(ExportFormatIsFile('P'));
}

// Cases: the extension is swapped in an existing folder, appended when there is none, and only the
// last one of a double extension is replaced. A missing folder, a clipboard item or an empty name
// leaves the text unchanged.
TEST(ExportFormatRules, ChoosingAnItemSwapsTheExtensionOfUsableNamesOnly) {
  QTemporaryDir dir;
  const QString base = dir.path();
  const struct {
    QString in;
    int index;
    QString out;
  } cases[] = {
      {base + "/liste.htm", 3, base + "/liste.csv"},
      {base + "/liste", 2, base + "/liste.xlsx"},
      {base + "/liste.tar.gz", 5, base + "/liste.tar.pdf"},
      {base + "/fehlt/liste.htm", 3, base + "/fehlt/liste.htm"},  // folder missing
      {base + "/liste.htm", 6, base + "/liste.htm"},              // clipboard
      {"", 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExportFileNameForItem(c.in, c.index), c.out) << c.in.toStdString() << " " << c.index;
}

TEST(ExportFormatRules, ExportButtonResult) {
  QTemporaryDir dir;
  tExportFormat r;
  // ExportButtonResult fills r and returns whether the dialog may close. The clipboard item 6
  // accepts even a path that does not exist and yields letter Z.
  EXPECT_TRUE(ExportButtonResult(6, "/gibt/es/nicht", r));
  EXPECT_EQ(r.Format, QChar('Z'));
  EXPECT_EQ(r.FileName, "/gibt/es/nicht");

  // A file format in a missing folder refuses to close but still sets the letter, here C for item
  // 3.
  EXPECT_FALSE(ExportButtonResult(3, dir.filePath("fehlt/a.csv"), r));
  EXPECT_EQ(r.Format, QChar('C'));

  // "~" for item 0 becomes "test" in the system temporary folder while KibDat.TempPath is empty.
  EXPECT_TRUE(ExportButtonResult(0, "~", r));
  EXPECT_EQ(r.FileName, QDir::tempPath() + "/test");
  // With a folder tree, "~" stays in the program's own temporary folder.
  KibDat.TempPath = dir.filePath("Temp") + "/";
  ASSERT_TRUE(QDir().mkpath(KibDat.TempPath));
  EXPECT_TRUE(ExportButtonResult(0, "~", r));
  EXPECT_EQ(r.FileName, dir.filePath("Temp") + "/test");
  // Clearing the global puts back the empty temp path that the other tests expect.
  KibDat.TempPath.clear();

  // With no item chosen (-1) the dialog may still close, with a blank letter.
  EXPECT_TRUE(ExportButtonResult(-1, "", r));
  EXPECT_EQ(r.Format, QChar(' '));

  EXPECT_TRUE(ExportButtonResult(3, dir.filePath("a.csv"), r));
}

TEST(TFSaveTo, StartsOnTheGivenLetterAndName) {
  // 'R' is at index 4 in HWECRPZX, so button 4 starts checked. An unknown letter such as '~'
  // leaves no button checked, and checkedId reports -1.
  const TFSaveTo dlg({QLatin1Char('R'), "/x/y.rtf"});
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Export-Format wählen"));
  EXPECT_EQ(dlg.rgFormat()->checkedId(), 4);
  EXPECT_EQ(dlg.E_FN()->text(), "/x/y.rtf");

  const TFSaveTo none({QLatin1Char('~'), "a"});
  EXPECT_EQ(none.rgFormat()->checkedId(), -1);
}

TEST(TFSaveTo, ClipboardHidesTheFileControlsAndExportsAtOnce) {
  QTemporaryDir dir;
  TFSaveTo dlg({QLatin1Char('C'), dir.filePath("liste.csv")});
  dlg.show();
  // Item 6 (Z) hides the name field and the file button. Item 1 (W) shows them again and turns
  // liste.csv into liste.doc because the folder exists.
  dlg.formatButton(6)->click();
  EXPECT_TRUE(dlg.E_FN()->isHidden());
  EXPECT_TRUE(dlg.BDatei()->isHidden());
  dlg.formatButton(1)->click();
  EXPECT_FALSE(dlg.E_FN()->isHidden());
  EXPECT_EQ(dlg.E_FN()->text(), dir.filePath("liste.doc"));
  dlg.formatButton(7)->click();
  // With item 7 (X), Export accepts at once, and no name is checked.
  dlg.BExport()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.ExpFor().Format, QChar('X'));
}

TEST(TFSaveTo, FileFormatWithoutUsableNameAsksForAFile) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("fehlt/liste.csv");
  {
    FakeAsker asker("");  // the user cancels the save dialog
    TFSaveTo dlg({QLatin1Char('C'), missing});
    // open() shows the dialog without blocking, so the test can click it and then check isVisible.
    dlg.open();
    dlg.BExport()->click();
    // The name's folder is missing, so Export asks for a file once. An empty answer means the user
    // cancelled, and the dialog stays open.
    EXPECT_EQ(asker.calls, 1);
    EXPECT_EQ(asker.askedFormat, QChar('C'));
    EXPECT_TRUE(dlg.isVisible());  // stays open
  }
  {
    FakeAsker asker(dir.filePath("neu.csv"));
    TFSaveTo dlg({QLatin1Char('C'), missing});
    dlg.open();
    // Once the prompt returns a name in an existing folder, the dialog accepts with that name and
    // letter C.
    dlg.BExport()->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ExpFor().FileName, dir.filePath("neu.csv"));
    EXPECT_EQ(dlg.ExpFor().Format, QChar('C'));
  }
}

TEST(TFSaveTo, FileButtonAndDoubleClickReplaceTheName) {
  FakeAsker asker("/tmp/gewaehlt.pdf");
  TFSaveTo dlg({QLatin1Char('P'), "/tmp/alt.pdf"});
  // The file button passes the field's current text and the letter to the prompt, and the answer
  // replaces the text.
  dlg.BDatei()->click();
  EXPECT_EQ(asker.askedName, "/tmp/alt.pdf");
  EXPECT_EQ(asker.askedFormat, QChar('P'));
  EXPECT_EQ(dlg.E_FN()->text(), "/tmp/gewaehlt.pdf");

  asker.answer = "/tmp/doppelt.pdf";
  // A left double-click at (5,5), inside the name field, takes the same path as the file button,
  // so the prompt count reaches 2.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(dlg.E_FN(), &dbl);
  EXPECT_EQ(asker.calls, 2);
  EXPECT_EQ(dlg.E_FN()->text(), "/tmp/doppelt.pdf");

  asker.answer = "";  // cancelled: the name stays
  // An empty answer counts as cancel and leaves the last name in the field.
  dlg.BDatei()->click();
  EXPECT_EQ(dlg.E_FN()->text(), "/tmp/doppelt.pdf");
}

TEST(ShowSaveToDialog, CloseReturnsTildeAndTheUnchangedName) {
  QTemporaryDir dir;
  tExportFormat f{QLatin1Char('H'), dir.filePath("a.htm")};
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  // The zero-delay timer fires only once ShowSaveToDialog's modal loop runs, so the active modal
  // widget is the dialog. An ASSERT in the lambda ends only the lambda.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TFSaveTo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->formatButton(3)->click();  // changes the field, not the record
    dlg->BSchliessen()->click();
  });
  // Close returns false and sets the letter to '~'. The file name stays as passed, even though
  // item 3 had changed the field.
  EXPECT_FALSE(ShowSaveToDialog(f));
  EXPECT_EQ(f.Format, QChar('~'));
  EXPECT_EQ(f.FileName, dir.filePath("a.htm"));
}

TEST(ShowSaveToDialog, ExportReturnsTheChosenRecord) {
  QTemporaryDir dir;
  tExportFormat f{QLatin1Char('H'), dir.filePath("a.htm")};
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TFSaveTo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->formatButton(5)->click();
    dlg->BExport()->click();
  });
  // Item 5 (P) turns a.htm into a.pdf in the existing folder, and Export writes both into the
  // record.
  EXPECT_TRUE(ShowSaveToDialog(f));
  EXPECT_EQ(f.Format, QChar('P'));
  EXPECT_EQ(f.FileName, dir.filePath("a.pdf"));
}
