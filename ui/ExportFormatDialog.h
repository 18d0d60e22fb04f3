#pragma once
// The export-format dialog: the user picks the format of the standard grid
// export and its file. The dialog only chooses; the caller exports.

#include <QChar>
#include <QDialog>
#include <QString>
#include <functional>

#include "core/state/KibRecords.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// --- the formats, in the order of the radio group ----------------------
inline constexpr int kExportFormatCount = 8;

// 'H', 'W', 'E', 'C', 'R', 'P', 'Z', 'X' for the items 0..7, ' ' otherwise.
QChar ExportFormatLetter(int index);
// Item of a letter, -1 for any other letter.
int ExportFormatIndex(QChar letter);
// "Html", "MS-Word", ...
QString ExportFormatCaption(int index);
// True for the formats that write a file (everything but the clipboard).
bool ExportFormatIsFile(QChar letter);
// ".htm", ".doc", ".xlsx", ".csv", ".rtf", ".pdf"; empty for the clipboard.
// Excel workbooks are written as .xlsx, so that is what the dialog offers.
QString ExportFormatExtension(QChar letter);
// The save-file dialog's file type, e.g. "Dateien im CSV-Format (*.csv)".
QString ExportFormatFilter(QChar letter);

// --- the dialog's rules ------------------------------------------------
// The file-name field after choosing an item: for a file format and a usable
// name (folder exists, valid name) the extension is replaced by the
// format's; anything else leaves the text as it is.
QString ExportFileNameForItem(const QString& fieldText, int index);

// Button "Export": fills `result` from the chosen item and the field
// ("~" stands for a test file in the temporary folder). True when the
// dialog may close; false when a file format still needs a usable file.
bool ExportButtonResult(int index, const QString& fieldText, tExportFormat& result);

// Asks for a file to save to; empty when the user cancelled. Replaceable so
// that tests never block on a file dialog.
using TSaveFileAsker = std::function<QString(QWidget* parent, const QString& current, QChar format)>;
TSaveFileAsker SetSaveFileAsker(TSaveFileAsker asker);  // returns the previous one
QString AskSaveFile(QWidget* parent, const QString& current, QChar format);

// --- the window --------------------------------------------------------
class TFSaveTo : public QDialog {
  Q_OBJECT
 public:
  explicit TFSaveTo(const tExportFormat& format, QWidget* parent = nullptr);

  // The record as the dialog leaves it (also after closing).
  const tExportFormat& ExpFor() const { return m_expFor; }

  QButtonGroup* rgFormat() const { return m_group; }
  QRadioButton* formatButton(int index) const;
  QLineEdit* E_FN() const { return m_fileName; }
  QPushButton* BDatei() const { return m_fileButton; }
  QPushButton* BExport() const { return m_exportButton; }
  QPushButton* BSchliessen() const { return m_closeButton; }

  void reject() override;

 public slots:
  void rgFormatClick(int index);
  void BDateiClick();
  void BExportClick();
  void BSchliessenClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int chosenIndex() const;
  void showFileControls(int index);

  tExportFormat m_expFor;
  QGroupBox* m_groupBox = nullptr;
  QButtonGroup* m_group = nullptr;
  QLabel* m_fileLabel = nullptr;
  QLineEdit* m_fileName = nullptr;
  QPushButton* m_fileButton = nullptr;
  QPushButton* m_exportButton = nullptr;
  QPushButton* m_closeButton = nullptr;
};

// Shows the dialog modally for `format` and hands the record back, changed
// or not. True when the user pressed "Export" and the dialog closed.
bool ShowSaveToDialog(tExportFormat& format);
