/*
 * Picks one existing file to import, either through a replaceable chooser or through a modal
 * QFileDialog whose name filter CaseInsensitiveMask makes case-insensitive.
 */
#include "ui/ImportFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/ModalRun.h"

using namespace Qt::Literals::StringLiterals;

namespace {

ImportFileChooser& Chooser() {
  static ImportFileChooser chooser;
  return chooser;
}

}  // namespace

// Example: "*.txt" becomes "*.[Tt][Xx][Tt]"; characters without case, such as '*' and '.', are
// copied unchanged.
QString CaseInsensitiveMask(const QString& mask) {
  QString out;
  for (const QChar c : mask) {
    const QChar lower = c.toLower();
    const QChar upper = c.toUpper();
    if (lower == upper)
      out += c;
    else
      out += u'[' + upper + lower + u']';
  }
  return out;
}

QString ChooseImportFile(QWidget* parent, const QString& typeName, const QString& mask, const QString& defaultSuffix) {
  QString file;
  if (Chooser()) {
    file = Chooser()(parent, typeName, mask);
  } else {
    QFileDialog d(parent);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setDefaultSuffix(defaultSuffix);
    d.setNameFilter(typeName + u" ("_s + CaseInsensitiveMask(mask) + u')');
    if (kib::RunModal(d) == QDialog::Accepted && !d.selectedFiles().isEmpty()) file = d.selectedFiles().first();
  }
  // The chooser's answer is checked like the dialog's: a name that is not an existing file gives
  // the empty string.
  return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

ImportFileChooser SetImportFileChooser(ImportFileChooser chooser) {
  ImportFileChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}
