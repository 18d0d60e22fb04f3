#include "ui/GridExcelExport.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/GridExportFormats.h"
#include "ui/GridExport.h"

bool GridExcelExport(const kib::GridTable& grid, const QString& file, const QString& titel) {
  QString ziel;
  if (!GridExcelWrite(grid, file, ziel)) return false;
  ShowTaskMessage(
      titel + QStringLiteral("\rDaten wurden nach\r") + ziel + QStringLiteral("\rexportiert!\rMS-Excel - Format"),
      mtInformation, mbOK);
  return true;
}

bool GridExcelWrite(const kib::GridTable& grid, const QString& file, QString& written) {
  const QString ziel = ExportTargetFileName(QLatin1Char('E'), file);
  if (QFileInfo::exists(ziel) &&
      ShowTaskMessage(QString::fromUtf8("Datei <%1> existiert bereits - Überschreiben ?").arg(ziel), mtConfirmation,
                      mbYes | mbNo) != mrYes)
    return false;
  // Pupils' data in the temporary folder are for the signed-in account only.
  std::optional<QFileDevice::Permissions> rechte;
  if (IsInTempDir(ziel)) rechte = FileAccessPermissions(TFileAccess::Private);
  QString fehler;
  if (!GridToXlsxFile(grid, ziel, &fehler, rechte)) {
    ShowTaskMessage(QStringLiteral("Die Datei '") + ziel + QStringLiteral("' konnte nicht geschrieben werden.") +
                        (fehler.isEmpty() ? QString() : QStringLiteral("\r\r") + fehler),
                    mtError, mbOK);
    return false;
  }
  written = ziel;
  return true;
}

bool GridDrucken(const kib::GridTable& grid, const QString& titel, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog einstellungen(&printer, parent);
  if (einstellungen.exec() != QDialog::Accepted) return false;
  QTextDocument dokument;
  dokument.setHtml(GridToHtmlDocument(grid, titel));
  QPrintPreviewDialog vorschau(&printer, parent);
  QObject::connect(&vorschau, &QPrintPreviewDialog::paintRequested, &vorschau,
                   [&dokument](QPrinter* p) { dokument.print(p); });
  vorschau.exec();
  return true;
}
