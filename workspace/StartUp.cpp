/*
 * Picks, and when it is missing creates, the planning database file of a learning period.
 * CheckLernAbschnittsdaten settles the period and closes any open planning database. For a missing
 * file it copies the source that WaehleDBVorlage offers: an earlier file the user picks, or the
 * template. In planning mode the new copy then goes through the services' school-year change, and
 * the chosen file is reopened through reInitKibDB only if a database was open before.
 */
#include "workspace/StartUp.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/planning/UserYearPeriod.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "ui/ChooserWindow.h"
#include "workspace/StartDecisions.h"

namespace {
const QString kLernabschnitt = QStringLiteral("Lernabschnitt");

QString quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }
}  // namespace

TVorlagenWahl WaehleDBVorlage(const tZenroldaten& periode, int zenrolSchuljahr) {
  const tKibDat& K = KibDat;
  TVorlagenWahl wahl;
  const QString vorlage = K.VorlagenPath + QLatin1String(kDBVorlage);
  const bool vorlageDa = QFileInfo(vorlage).isFile();

  QStringList dateien;
  // Lists the earlier files of the given school year in the planning folder. With none, the
  // template is taken without asking; a missing template leaves Datei empty after the error
  // message.
  ListFilesWithInfo(K.DBPath, LernabschnittMaske(zenrolSchuljahr, K.KibanoDBExt), dateien, false);
  if (dateien.isEmpty()) {
    if (vorlageDa) {
      wahl.Datei = vorlage;
      wahl.Vorlage = true;
    } else {
      ShowTaskMessage(QStringLiteral("Datei ") + quoted(vorlage) + QStringLiteral(" nicht gefunden!"), mtError, mbOK);
    }
    return wahl;
  }

  QStringList zeilen;
  for (const QString& d : dateien) zeilen.append(VorlagenZeile(d, K.KibanoDBExt));
  ShowTaskDialog(QStringLiteral("Kibano Datenbank anlegen"),
                 QStringLiteral("Wählen Sie eine Vorlage für den folgenden Lernabschnitt:"),
                 GetLernabschnittInfoText(periode), mtInformation, mbOK);
  // The template becomes the last row, with an empty first column, "Vorlage" in the second and its
  // file date in the third, matching the chooser's column header.
  if (vorlageDa)
    zeilen.append(QString() + SpaltenTrenner + QStringLiteral("Vorlage") + SpaltenTrenner +
                  GetFileDateTimeStr(vorlage));
  QString ergebnis;
  if (!AuswahlDialog(zeilen, QStringLiteral("Vorlage wählen"), QString(), ergebnis, false, 0, 0, {}, {}, {}, {}, -3,
                     false, QStringLiteral("Lernabschnitt;Vorlage;Datum")))
    return wahl;
  // The second column of the picked row is either a file name in DBPath or the word Vorlage.
  // value(1) yields an empty string for a row without a separator, and that ends the choice with
  // no file.
  const QString name = ergebnis.split(SpaltenTrenner).value(1).trimmed();
  if (name.isEmpty()) return wahl;
  if (name == QLatin1String("Vorlage")) {
    wahl.Datei = vorlage;
    wahl.Vorlage = true;
  } else {
    wahl.Datei = K.DBPath + name;
  }
  return wahl;
}

bool CheckLernAbschnittsdaten(QString& dateiname, tZenroldaten& schulDaten, const tZenroldaten& zenrolDaten,
                              bool auswahlMsg, const TStartDienste& dienste,
                              const std::function<bool(const QString&)>& reInitKibDB) {
  const tKibDat& K = KibDat;
  tZenroldaten s = BestimmeLernabschnitt(schulDaten, zenrolDaten);
  schulDaten = s;

  if (!IsLernabschnittGueltig(s)) {
    ShowTaskMessage(QStringLiteral("Bitte legen Sie den Lernabschnitt fest."), mtConfirmation, mbOK);
    // The dialog names the file; schulDaten keeps the period decided above.
    if (!dienste.LernabschnittDialog(s)) return false;
  }

  const QString datei = LernabschnittDateiname(K.DBPath, s.Schuljahr, s.Abschnitt, K.KibanoDBExt);
  // Whether a database was open is recorded before closing it, because afterwards the connection
  // is closed in every case. reInitKibDB below must run only when one was open.
  const bool warOffen = DMKib && DMKib->conKib.isOpen();
  if (DMKib) DMKib->CloseDBKib();

  const QString periodenText = GetLernabschnittInfoText(s);
  if (!QFileInfo::exists(datei)) {
    const TVorlagenWahl quelle = WaehleDBVorlage(s, zenrolDaten.Schuljahr);
    // The owner number -1 goes into schulDaten; the local period s keeps its own value.
    if (quelle.Vorlage) schulDaten.SchulNrEigner = -1;
    // Without a source, or when the copy fails, nothing is created, and the existence check below
    // reports the file as not found.
    if (!quelle.Datei.isEmpty() && CopyFileChecked(quelle.Datei, datei, false)) {
      ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt angelegt:"), periodenText,
                     mtInformation, mbOK);
      if (schulDaten.PlanungsModus) {
        ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Planung nächstes Schuljahr"),
                       QStringLiteral("Für den Planungszeitraum \n\n") + periodenText +
                           QStringLiteral("\n\nwerden die Schülerdaten, Kurswahlen und Kursdaten in das nächste "
                                          "Schuljahr versetzt ..."),
                       mtInformation, mbOK);
        // If the renaming succeeds the file is gone, so the check below reports it missing and the
        // result is false as well. Only a failed rename returns at once.
        if (!dienste.SchuljahrWechseln(datei)) {
          // Half converted: never worked on, never deleted. The next start
          // makes the file anew.
          const QString bad = BadDateiname(datei);
          const bool verschoben = QDir().rename(datei, bad);
          ShowTaskDialog(kLernabschnitt, QStringLiteral("Schuljahreswechsel fehlgeschlagen"),
                         verschoben ? QStringLiteral("Die neue Kibano-Datenbank wurde als ") + quoted(bad) +
                                          QStringLiteral(" beiseitegelegt.")
                                    : QStringLiteral("Die neue Kibano-Datenbank ") + quoted(datei) +
                                          QStringLiteral(" konnte nicht beiseitegelegt werden."),
                         mtError, mbOK);
          if (!verschoben) return false;
        }
      }
    }
  }

  bool ok = false;
  if (QFileInfo::exists(datei)) {
    // With no database open before, an existing file is enough; otherwise the result is whatever
    // reopening gives. dateiname changes only on success.
    ok = warOffen ? reInitKibDB(datei) : true;
  } else {
    ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt nicht gefunden."), periodenText,
                   mtError, mbOK);
  }
  if (ok) {
    if (auswahlMsg)
      ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt gewählt."), periodenText,
                     mtInformation, mbOK);
    dateiname = datei;
  } else if (auswahlMsg) {
    ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt kann nicht gewählt werden."),
                   periodenText, mtError, mbOK);
  }
  return ok;
}
