/*
 * Checks AskFileName, which builds a QFileDialog from a FileQuestion and returns the chosen path,
 * or an empty string when the dialog is rejected. ModalHandler<QFileDialog> catches the dialog
 * when it runs modally and hands it to a callback that inspects and closes it.
 */
#include "ui/FileQuestion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "tests/support/ModalScript.h"

using namespace Qt::Literals::StringLiterals;

// Both kinds of question as the dialog shows them, run through the modal
// door; a cancelled dialog answers with no name.
TEST(FileQuestion, DialogOpensInTheFolderWithFilterSuffixAndMode) {
  QTemporaryDir dir;
  const struct {
    const char* was;
    FileQuestion frage;
  } faelle[] = {
      {"open, Qt's own dialog", {u""_s, dir.path(), u"Profildaten (*.kpp)"_s, u"kpp"_s, false, true}},
      {"save with a title", {u"Neue Reportdatei anlegen"_s, dir.path(), u"Kurswahlen (*.rku)"_s, u""_s, true, false}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    kibtest::ModalHandler<QFileDialog> dialog([&](QFileDialog& d) {
      // Canonical paths are compared because the temporary folder may be reached through a
      // symbolic link.
      EXPECT_EQ(QDir(d.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
      EXPECT_EQ(d.nameFilters(), QStringList{f.frage.filter});
      EXPECT_EQ(d.defaultSuffix(), f.frage.suffix);
      EXPECT_EQ(d.acceptMode(), f.frage.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      // Save mode accepts any name, while open mode accepts only an existing file.
      EXPECT_EQ(d.fileMode(), f.frage.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
      EXPECT_EQ(d.testOption(QFileDialog::DontUseNativeDialog), f.frage.ownDialog);
      if (!f.frage.title.isEmpty()) {
        EXPECT_EQ(d.windowTitle(), f.frage.title);
      }
      d.reject();
    });
    // A rejected dialog gives an empty name, and the handler must have seen exactly one dialog.
    EXPECT_EQ(AskFileName(nullptr, f.frage), QString());
    EXPECT_EQ(dialog.handled(), 1);
  }
}

TEST(FileQuestion, ChosenFileIsTheAnswer) {
  QTemporaryDir dir;
  const QString datei = dir.filePath(u"Profil.kpp"_s);
  // The file has to exist because open mode accepts only existing files.
  QFile(datei).open(QIODevice::WriteOnly);
  kibtest::ModalHandler<QFileDialog> dialog([&](QFileDialog& d) {
    d.selectFile(datei);
    // The callback's return value becomes the dialog's result, so Accepted makes AskFileName
    // return the selected file.
    return static_cast<int>(QDialog::Accepted);
  });
  FileQuestion frage{u""_s, dir.path(), u"Profildaten (*.kpp)"_s, u"kpp"_s, false, true};
  EXPECT_EQ(QFileInfo(AskFileName(nullptr, frage)).canonicalFilePath(), QFileInfo(datei).canonicalFilePath());
}
