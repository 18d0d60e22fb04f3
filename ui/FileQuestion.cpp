/*
 * Asks for one file name, either through an installed answerer or through a QFileDialog run
 * modally. The answerer sits in a function-local static that SetFileQuestionAnswerer swaps, so
 * whatever it installs answers every later call until it is replaced.
 */
#include "ui/FileQuestion.h"

#include <QFileDialog>

#include "platform/ModalRun.h"

namespace {

FileQuestionAnswerer& Answerer() {
  static FileQuestionAnswerer answerer;
  return answerer;
}

}  // namespace

QString AskFileName(QWidget* parent, const FileQuestion& question) {
  if (Answerer()) return Answerer()(parent, question);
  // Built as QFileDialog's own open and save functions build it.
  QFileDialog dlg(parent, question.title, question.folder);
  if (question.ownDialog) dlg.setOption(QFileDialog::DontUseNativeDialog);
  if (!question.filter.isEmpty()) dlg.setNameFilter(question.filter);
  if (!question.suffix.isEmpty()) dlg.setDefaultSuffix(question.suffix);
  dlg.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A cancelled dialog and an accepted one with no selection both give the empty string.
  if (kib::RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
  return dlg.selectedFiles().constFirst();
}

FileQuestionAnswerer SetFileQuestionAnswerer(FileQuestionAnswerer answerer) {
  FileQuestionAnswerer previous = std::move(Answerer());
  Answerer() = std::move(answerer);
  return previous;
}
