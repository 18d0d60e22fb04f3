#include "ui/GridExcelExport.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/output/GridExportFormats.h"
#include "platform/ModalRun.h"
#include "ui/GridExport.h"
#include "ui/WaitCursor.h"

namespace {

// The file as written: false after the overwrite question was declined or
// the workbook could not be written (reported).
bool SchreibeExcel(const kib::GridTable& grid, const QString& ziel) {
  if (QFileInfo::exists(ziel) &&
      ShowTaskMessage(QString::fromUtf8("Datei <%1> existiert bereits - Überschreiben ?").arg(ziel), mtConfirmation,
                      mbYes | mbNo) != mrYes)
    return false;
  // Pupils' data in the temporary folder are for the signed-in account only.
  std::optional<QFileDevice::Permissions> rechte;
  if (IsInTempDir(ziel)) rechte = FileAccessPermissions(TFileAccess::Private);
  QString fehler;
  bool geschrieben = false;
  {
    HourGlass warten;
    geschrieben = GridToXlsxFile(grid, ziel, &fehler, rechte);
  }
  if (!geschrieben) {
    ShowTaskMessage(QStringLiteral("Die Datei '") + ziel + QStringLiteral("' konnte nicht geschrieben werden.") +
                        (fehler.isEmpty() ? QString() : QStringLiteral("\r\r") + fehler),
                    mtError, mbOK);
    return false;
  }
  return true;
}

}  // namespace

bool GridExcelExport(const kib::GridTable& grid, const QString& file, const QString& titel) {
  const QString ziel = ExportTargetFileName(QLatin1Char('E'), file);
  if (!SchreibeExcel(grid, ziel)) return false;
  ShowTaskMessage(
      titel + QStringLiteral("\rDaten wurden nach\r") + ziel + QStringLiteral("\rexportiert!\rMS-Excel - Format"),
      mtInformation, mbOK);
  return true;
}

bool GridExcelExport(const kib::GridTable& grid, const QString& file, const ExcelExportMessage& meldung) {
  const QString ziel = ExportTargetFileName(QLatin1Char('E'), file);
  if (!SchreibeExcel(grid, ziel)) return false;
  ShowTaskDialog(meldung.Titel, QString(meldung.Anweisung).replace(QStringLiteral("%1"), ziel), meldung.Inhalt,
                 mtInformation, mbOK);
  if (!meldung.Protokoll.isEmpty()) AddProtokollEintrag(QString(meldung.Protokoll).replace(QStringLiteral("%1"), ziel));
  return true;
}

bool GridDrucken(const kib::GridTable& grid, const QString& titel, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog einstellungen(&printer, parent);
  if (kib::RunModal(einstellungen) != QDialog::Accepted) return false;
  // The preview lays the table out again for every page set-up the user
  // picks there, so a wide grid always fits the page it is printed on.
  QPrintPreviewDialog vorschau(&printer, parent);
  QObject::connect(&vorschau, &QPrintPreviewDialog::paintRequested, &vorschau, [&grid, &titel](QPrinter* p) {
    HourGlass warten;
    PrintGridTable(grid, titel, *p);
  });
  kib::RunModal(vorschau);
  return true;
}
