/*
 * The table kItems maps each radio index to a letter, caption, extension and file-type text. The
 * free functions look items up by index or letter and hold the dialog's rules, so they run without
 * a window. TFSaveTo creates one radio button per item and keeps a tExportFormat record that
 * Export fills and closing marks with '~'. ShowSaveToDialog copies the record back in either case.
 * Choosing a file goes through a replaceable asker held in a function-local static, which by
 * default is a modal QFileDialog.
 */
#include "ui/ExportFormatDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/base/FileUtils.h"
#include "core/state/KibDat.h"
#include "platform/ModalRun.h"

namespace {

struct FormatItem {
  char letter;
  const char* caption;    // UTF-8
  const char* extension;  // empty for the clipboard
  const char* typeName;   // the save dialog's file type
};

// The order sets the button ids and the letters; an empty extension marks a clipboard item.
constexpr FormatItem kItems[kExportFormatCount] = {
    {'H', "Html", ".htm", "Dateien im Html-Format"},
    {'W', "MS-Word", ".doc", "Dateien im MS-Word-Format"},
    {'E', "MS-Excel", ".xlsx", "Dateien im MS-Excel-Format"},
    {'C', "CSV", ".csv", "Dateien im CSV-Format"},
    {'R', "RTF", ".rtf", "Dateien im RTF-Format"},
    {'P', "PDF", ".pdf", "Dateien im PDF-Format"},
    {'Z', "Zwischenablage", "", ""},
    {'X', "Zwischenablage (Html-Format)", "", ""},
};

// Returns an empty string on cancel or when no file was selected; callers treat empty as "keep the
// current name".
QString defaultAsker(QWidget* parent, const QString& current, QChar format) {
  QFileDialog dialog(parent, QString::fromUtf8("Exportdatei wählen"), current, ExportFormatFilter(format));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (kib::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

// A function-local static, so it is initialised on first use.
TSaveFileAsker& saveFileAsker() {
  static TSaveFileAsker asker = defaultAsker;
  return asker;
}

// Replaces the extension of the name part (or adds one); the folder part
// is kept as written.
QString changeFileExt(const QString& file, const QString& ext) {
  const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  // The dot must come after the first character of the name part. Example: "out/report.htm" with
  // ".csv" has its slash at 3 and its dot at 10, giving "out/report.csv". "dir/.hidden" gets
  // ".csv" appended. Only '/' counts as a separator.
  if (dot > slash + 1) return file.left(dot) + ext;
  return file + ext;
}

// The name the Linux build uses where a test file on drive C was meant.
// "~" stands for a file "test" in the program's own temporary folder, never
// in the folder all accounts share.
QString defaultTestFile() { return GetProgramTempDir() + QStringLiteral("test"); }

}  // namespace

QChar ExportFormatLetter(int index) {
  if (index < 0 || index >= kExportFormatCount) return QLatin1Char(' ');
  return QLatin1Char(kItems[index].letter);
}

int ExportFormatIndex(QChar letter) {
  for (int i = 0; i < kExportFormatCount; ++i)
    if (letter == QLatin1Char(kItems[i].letter)) return i;
  return -1;
}

QString ExportFormatCaption(int index) {
  if (index < 0 || index >= kExportFormatCount) return {};
  return QString::fromUtf8(kItems[index].caption);
}

bool ExportFormatIsFile(QChar letter) {
  const int i = ExportFormatIndex(letter);
  return i >= 0 && kItems[i].extension[0] != '\0';
}

QString ExportFormatExtension(QChar letter) {
  const int i = ExportFormatIndex(letter);
  return i < 0 ? QString() : QString::fromLatin1(kItems[i].extension);
}

QString ExportFormatFilter(QChar letter) {
  const int i = ExportFormatIndex(letter);
  // Unknown letters and clipboard items both give an empty filter.
  if (i < 0 || !ExportFormatIsFile(letter)) return {};
  return QString::fromUtf8(kItems[i].typeName) + QStringLiteral(" (*") + QString::fromLatin1(kItems[i].extension) +
         QLatin1Char(')');
}

QString ExportFileNameForItem(const QString& fieldText, int index) {
  const QChar letter = ExportFormatLetter(index);
  // Clipboard items and unusable names leave the text untouched, so the name survives switching to
  // the clipboard and back.
  if (!ExportFormatIsFile(letter) || !IsValidFilePath(fieldText)) return fieldText;
  return changeFileExt(fieldText, ExportFormatExtension(letter));
}

bool ExportButtonResult(int index, const QString& fieldText, tExportFormat& result) {
  result.Format = ExportFormatLetter(index);
  // "~" is replaced before the validity check, so the test file is what gets checked.
  result.FileName = fieldText == QStringLiteral("~") ? defaultTestFile() : fieldText;
  // Clipboard formats may close whatever the field holds.
  if (!ExportFormatIsFile(result.Format)) return true;
  return IsValidFilePath(result.FileName);
}

TSaveFileAsker SetSaveFileAsker(TSaveFileAsker asker) {
  TSaveFileAsker previous = std::move(saveFileAsker());
  // A null asker restores the default instead of leaving an empty std::function.
  saveFileAsker() = asker ? std::move(asker) : TSaveFileAsker(defaultAsker);
  return previous;
}

QString AskSaveFile(QWidget* parent, const QString& current, QChar format) {
  return saveFileAsker()(parent, current, format);
}

// ---------------------------------------------------------------------------

TFSaveTo::TFSaveTo(const tExportFormat& format, QWidget* parent) : QDialog(parent), m_expFor(format) {
  setWindowTitle(QString::fromUtf8("Export-Format wählen"));

  m_groupBox = new QGroupBox(QStringLiteral("&Format"), this);
  m_group = new QButtonGroup(this);
  auto* grid = new QGridLayout(m_groupBox);
  for (int i = 0; i < kExportFormatCount; ++i) {
    auto* b = new QRadioButton(ExportFormatCaption(i), m_groupBox);
    m_group->addButton(b, i);
    // Four rows per column: items 0 to 3 in column 0, items 4 to 7 in column 1.
    grid->addWidget(b, i % 4, i / 4);
  }

  m_fileLabel = new QLabel(QStringLiteral("&Dateiname"), this);
  m_fileName = new QLineEdit(this);
  m_fileName->setObjectName(QStringLiteral("E_FN"));
  m_fileName->setMinimumWidth(360);
  m_fileName->installEventFilter(this);
  m_fileLabel->setBuddy(m_fileName);
  m_fileButton = new QPushButton(QStringLiteral("Datei"), this);

  m_exportButton = new QPushButton(QStringLiteral("E&xport"), this);
  m_exportButton->setDefault(true);
  m_closeButton = new QPushButton(QString::fromUtf8("&Schließen"), this);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(m_fileLabel);
  fileRow->addWidget(m_fileName, 1);
  fileRow->addWidget(m_fileButton);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_exportButton);
  buttons->addWidget(m_closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_groupBox);
  layout->addLayout(fileRow);
  layout->addLayout(buttons);

  // The given letter selects its item; the field then shows the given name
  // as it is (the extension is only adapted when the user picks an item).
  const int index = ExportFormatIndex(m_expFor.Format);
  // With an unknown letter no button is checked; chosenIndex then gives -1 and the file controls
  // stay visible.
  if (index >= 0) m_group->button(index)->setChecked(true);
  showFileControls(index);
  m_fileName->setText(m_expFor.FileName);

  connect(m_group, &QButtonGroup::idClicked, this, &TFSaveTo::rgFormatClick);
  connect(m_fileButton, &QPushButton::clicked, this, &TFSaveTo::BDateiClick);
  connect(m_exportButton, &QPushButton::clicked, this, &TFSaveTo::BExportClick);
  connect(m_closeButton, &QPushButton::clicked, this, &TFSaveTo::BSchliessenClick);
}

QRadioButton* TFSaveTo::formatButton(int index) const { return qobject_cast<QRadioButton*>(m_group->button(index)); }

int TFSaveTo::chosenIndex() const { return m_group->checkedId(); }

void TFSaveTo::showFileControls(int index) {
  // Index -1 counts as a file format here, so the file controls are shown.
  const bool clipboard = index >= 0 && !ExportFormatIsFile(ExportFormatLetter(index));
  m_fileLabel->setVisible(!clipboard);
  m_fileName->setVisible(!clipboard);
  m_fileButton->setVisible(!clipboard);
}

void TFSaveTo::rgFormatClick(int index) {
  // A mouse click has already checked the button; this covers calls made from code with another
  // index.
  if (m_group->checkedId() != index && index >= 0) m_group->button(index)->setChecked(true);
  showFileControls(index);
  m_fileName->setText(ExportFileNameForItem(m_fileName->text(), index));
}

void TFSaveTo::BDateiClick() {
  // With no item chosen the letter is ' ', so the file dialog gets an empty filter.
  const QString chosen = AskSaveFile(this, m_fileName->text(), ExportFormatLetter(chosenIndex()));
  if (!chosen.isEmpty()) m_fileName->setText(chosen);
}

void TFSaveTo::BExportClick() {
  // ExportButtonResult writes into m_expFor even when it returns false, so the lines below see the
  // name with "~" already replaced.
  if (ExportButtonResult(chosenIndex(), m_fileName->text(), m_expFor)) {
    accept();
    return;
  }
  const QString chosen = AskSaveFile(this, m_expFor.FileName, m_expFor.Format);
  // m_expFor has already been filled from the field by this point; only the name stays unchanged.
  if (chosen.isEmpty()) return;  // stays open
  m_expFor.FileName = chosen;
  m_fileName->setText(chosen);
  accept();
}

void TFSaveTo::BSchliessenClick() {
  // '~' marks closing without export in the record that ShowSaveToDialog hands back.
  m_expFor.Format = QLatin1Char('~');
  // The base class is called explicitly, because calling reject() here would recurse into the
  // override.
  QDialog::reject();
}

// Escape and the window's close button also come through reject, so they mark the record the same
// way.
void TFSaveTo::reject() { BSchliessenClick(); }

bool TFSaveTo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_fileName && event->type() == QEvent::MouseButtonDblClick) {
    BDateiClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The record is copied back even on close, so the caller sees the '~' mark or the chosen name.
bool ShowSaveToDialog(tExportFormat& format) {
  TFSaveTo dialog(format, QApplication::activeWindow());
  const bool ok = kib::RunModal(dialog) == QDialog::Accepted;
  format = dialog.ExpFor();
  return ok;
}
