/*
 * Carries a grid snapshot into a file in one of several formats or onto the clipboard.
 * GridStandardExport settles format and name in the shared ExportFormat, from its arguments or the
 * format dialog. It then either copies to the clipboard or hands on to exportToFile, which
 * completes the name, checks lock and path, and lets writeFile produce the bytes. writeFile
 * answers Written, Declined or Failed, and exportToFile turns each into the user's message; a
 * declined overwrite shows nothing more.
 */
#include "ui/GridExport.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/GridExportFormats.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "ui/ExportFormatDialog.h"
#include "ui/WaitCursor.h"

namespace {

const QString kTitle = QStringLiteral("Datenexport");

// Workbooks and RTF documents are only replaced after the user agreed.
bool mayOverwrite(const QString& file) {
  if (!QFileInfo::exists(file)) return true;
  return ShowTaskMessage(
             QStringLiteral("Exportdatei '") + file + QString::fromUtf8("' bereits vorhanden - Überschreiben?"),
             mtConfirmation, mbYes | mbNo) == mrYes;
}

enum class WriteResult { Written, Declined, Failed };

// Picks the writer by format letter. Only 'E' and 'R' ask before replacing a file; the other
// formats overwrite without asking. An unknown letter counts as Declined, so no message follows.
WriteResult writeFile(const kib::GridTable& grid, QChar letter, const QString& file, QString* error) {
  // Exported data is personal data: in a temporary folder it is for the
  // signed-in account only.
  std::optional<QFileDevice::Permissions> rights;
  if (IsInTempDir(file)) rights = FileAccessPermissions(TFileAccess::Private);
  if ((letter == u'E' || letter == u'R') && !mayOverwrite(file)) return WriteResult::Declined;
  // A large grid takes a while in any format.
  HourGlass wait;
  switch (letter.unicode()) {
    case u'C':
      return WriteWholeFile(file, GridToCsv(grid), error, rights) ? WriteResult::Written : WriteResult::Failed;
    case u'E':
      return GridToXlsxFile(grid, file, error, rights) ? WriteResult::Written : WriteResult::Failed;
    case u'H':
    case u'W':
      // A Word document is written as HTML, which word processors open; both
      // in the page frame of the Ini folder like every other page.
      return WriteWholeFile(file, GridToHtmlDocument(grid, QFileInfo(file).fileName(), KibDat.IniPath).toUtf8(), error,
                            rights)
                 ? WriteResult::Written
                 : WriteResult::Failed;
    case u'P': {
      const QByteArray pdf = GridToPdf(grid, QStringLiteral("Standard PDF-Export: ") + file, QStringLiteral("Kibano"));
      // An empty result counts as failure and no file is written; the error text is set here
      // because the generator gives none.
      if (pdf.isEmpty()) {
        if (error) *error = QStringLiteral("PDF konnte nicht erzeugt werden");
        return WriteResult::Failed;
      }
      return WriteWholeFile(file, pdf, error, rights) ? WriteResult::Written : WriteResult::Failed;
    }
    case u'R':
      return WriteWholeFile(file, GridToRtf(grid), error, rights) ? WriteResult::Written : WriteResult::Failed;
    default:
      return WriteResult::Declined;
  }
}

bool exportToFile(const kib::GridTable& grid, QChar letter, const QString& name) {
  QCoreApplication::processEvents();
  const QString file = ExportTargetFileName(letter, name);
  if (IsFileLocked(file, QString(), true)) return false;
  if (!IsValidFilePath(file)) {
    ShowTaskDialog(kTitle, QStringLiteral("Daten wurden nicht gespeichert"),
                   QStringLiteral("Der Ordner der Datei '") + file +
                       QString::fromUtf8("' ist nicht vorhanden oder der Dateiname ist ungültig."),
                   mtError, mbOK);
    return false;
  }
  QString error;
  // Declined returns silently; Failed falls through to the error dialog below, which appends
  // writeFile's error text after a "~" when there is one.
  switch (writeFile(grid, letter, file, &error)) {
    case WriteResult::Written:
      ShowTaskDialog(kTitle, QStringLiteral("Daten wurden gespeichert"), file, mtWarning, mbOK);
      return true;
    case WriteResult::Declined:
      return false;
    case WriteResult::Failed:
      break;
  }
  ShowTaskDialog(kTitle, QStringLiteral("Fehler: Daten wurden nicht gespeichert"),
                 QStringLiteral("Die Datei '") + file + QStringLiteral("' konnte nicht geschrieben werden.") +
                     (error.isEmpty() ? QString() : QStringLiteral("~") + error),
                 mtError, mbOK);
  return false;
}

void copyToClipboard(const kib::GridTable& grid, bool asHtml) {
  auto* data = new QMimeData;
  data->setText(GridToTabText(grid));
  if (asHtml) data->setHtml(GridToClipboardHtml(grid));
  // The clipboard takes ownership of the QMimeData, so it is not deleted here.
  QApplication::clipboard()->setMimeData(data);
  ShowTaskMessage(QStringLiteral("Daten wurden in die Zwischenablage kopiert"), mtInformation, mbOK);
}

}  // namespace

// Example: ('E', "liste") gives "liste" plus the extension of 'E'; ('E', "liste.XLS") gives
// "liste.XLSx"; ('C', "liste.txt") stays unchanged, as does any name for a letter that is not a
// file format.
QString ExportTargetFileName(QChar letter, const QString& file) {
  if (!ExportFormatIsFile(letter)) return file;
  const QString suffix = QFileInfo(file).suffix();
  if (suffix.isEmpty()) return file + ExportFormatExtension(letter);
  if (letter == QLatin1Char('E') && suffix.compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0)
    return file + QLatin1Char('x');
  return file;
}

bool GridStandardExport(const kib::GridTable& grid, QChar letter, const QString& file) {
  // The arguments go into the shared ExportFormat first, so the dialog proposes them and a later
  // call with ' ' reuses them.
  if (letter != QLatin1Char(' ')) ExportFormat.Format = letter;
  if (!file.isEmpty()) ExportFormat.FileName = file;
  // Only an empty file name opens the dialog, never for the clipboard letters; a cancelled dialog
  // ends the export with false.
  if (file.isEmpty() && letter != QLatin1Char('X') && letter != QLatin1Char('Z')) {
    if (!ShowSaveToDialog(ExportFormat)) return false;
  }
  const QChar format = ExportFormat.Format;
  if (format == QLatin1Char('Z') || format == QLatin1Char('X')) {
    copyToClipboard(grid, format == QLatin1Char('X'));
    return true;
  }
  if (!ExportFormatIsFile(format)) return false;
  return exportToFile(grid, format, ExportFormat.FileName);
}
