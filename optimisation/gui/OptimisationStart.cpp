/*
 * Runs the course optimisation behind two questions. It returns an empty result while a bulk
 * operation runs, or when the first answer is anything but yes. After a run it offers to open the
 * protocol file.
 */
#include "optimisation/gui/OptimisationStart.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"

TOptErgebnis OptimierungStarten(const TOptKontext& kontext) {
  if (GruppenProzessAktiv()) return {};
  if (ShowTaskMessage(QStringLiteral("Optimierung der Kurswahlen?"), mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return {};
  TOptErgebnis ergebnis = KursOptimierungAusfuehren(kontext);
  const QString datei = ergebnis.ProtokollDatei;
  // The offer needs a run that actually happened and a protocol file that still exists on disk.
  // Otherwise the result goes back without a further question.
  if (ergebnis.Ausgefuehrt && !datei.isEmpty() && QFileInfo::exists(datei)) {
    const QString frage = QStringLiteral("Die Kursoptimierung wurde in der Datei\r\r") + datei +
                          QStringLiteral("\r\r") + QStringLiteral("protokolliert.") + QStringLiteral("\r\r") +
                          QStringLiteral("Datei im Browser öffnen?");
    if (ShowTaskMessage(frage, mtConfirmation, mbYes | mbNo) == mrYes)
      QDesktopServices::openUrl(QUrl::fromLocalFile(datei));
  }
  return ergebnis;
}
