/*
 * Tests the import file chooser. CaseInsensitiveMask turns a file mask into a pattern that matches
 * in any letter case. ChooseImportFile shows a real QFileDialog whose single filter is the type
 * text followed by that pattern, and a hook set with SetImportFileChooser takes the dialog's
 * place. The dialog test queues a zero-delay timer before the call, so the lambda runs inside the
 * modal loop and drives the dialog that is then active. The hook test shows that a path which does
 * not exist, or an empty answer, gives an empty result.
 */
#include "tests/support/ModalScript.h"
#include "ui/ImportFileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Opening for writing creates an empty file, which closes when f leaves scope. ASSERT_TRUE in a
// void helper only returns from the helper, so the calling test goes on.
void Touch(const QString& file) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(ImportFileDialog, MaskFindsTheFileInAnyLetterCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The mask must match only names whose letters agree once case is ignored. "Kurse.dat.bak" has
  // an extra suffix and "a.tx" is one letter short, so both must stay out.
  for (const char* name : {"KURSE.DAT", "kurse.Dat", "Kurse.dat.bak", "Kurse.txt", "GPU002.TXT", "gpu002.txt", "a.tx"})
    Touch(dir.filePath(name));
  const struct {
    const char* mask;
    QStringList found;
  } cases[] = {
      {"Kurse.dat", {"KURSE.DAT", "kurse.Dat"}},
      {"*.txt", {"GPU002.TXT", "Kurse.txt", "gpu002.txt"}},
  };
  for (const auto& c : cases) {
    // found.sort() gives the case-sensitive order the expected lists are written in: "GPU002.TXT"
    // < "Kurse.txt" < "gpu002.txt", because upper-case letters sort before lower-case ones.
    QStringList found = QDir(dir.path()).entryList({CaseInsensitiveMask(c.mask)}, QDir::Files, QDir::Name);
    found.sort();
    EXPECT_EQ(found, c.found) << c.mask;
  }
}

TEST(ImportFileDialog, DialogOffersTheOneTypeAndGivesTheChosenFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("KURSE.DAT");
  Touch(file);
  QString filter;
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  // The timer fires only once ChooseImportFile has entered the dialog's modal loop, so
  // activeModalWidget is the file dialog. accept ends that loop, and ChooseImportFile then returns
  // the selected file.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    filter = d->nameFilters().join("|");
    d->setDirectory(dir.path());
    d->selectFile(file);
    QMetaObject::invokeMethod(d, "accept");
  });
  EXPECT_EQ(ChooseImportFile(nullptr, "Zenrol Kursdateien (\"Kurse.dat\")", "Kurse.dat", "dat"), file);
  // Each letter of the mask becomes a bracket pair of its upper and lower case, so "Kurse" gives
  // "[Kk][Uu][Rr][Ss][Ee]". The dot stays as it is, and the pattern follows the type text in
  // parentheses.
  EXPECT_EQ(filter, "Zenrol Kursdateien (\"Kurse.dat\") ([Kk][Uu][Rr][Ss][Ee].[Dd][Aa][Tt])");
}

TEST(ImportFileDialog, HookAnswersAndAMissingFileIsNoChoice) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath("GPU002.txt");
  Touch(file);
  QString answer = file;
  QStringList asked;
  // The hook replaces the dialog for every call below. It records what it was asked and returns
  // whatever answer holds at that moment. The previous chooser is kept and put back at the end,
  // because this hook captures locals of this test.
  ImportFileChooser previous = SetImportFileChooser([&](QWidget*, const QString& type, const QString& mask) {
    asked << type + " " + mask;
    return answer;
  });
  EXPECT_EQ(ChooseImportFile(nullptr, "Untis UV-Dateien (\"GPU002.txt\")", "*.txt", "txt"), file);
  // This path lies in the folder but was never created, so ChooseImportFile gives an empty string
  // even though the hook answered.
  answer = dir.filePath("weg.txt");
  EXPECT_EQ(ChooseImportFile(nullptr, "Untis UV-Dateien (\"GPU002.txt\")", "*.txt", "txt"), QString());
  answer.clear();
  EXPECT_EQ(ChooseImportFile(nullptr, "Untis UV-Dateien (\"GPU002.txt\")", "*.txt", "txt"), QString());
  // Each of the three calls asks the hook, including the ones that end with no choice. The
  // recorded text is the type, a blank, then the mask.
  EXPECT_EQ(asked.size(), 3);
  EXPECT_EQ(asked.value(0), "Untis UV-Dateien (\"GPU002.txt\") *.txt");
  SetImportFileChooser(std::move(previous));
}
