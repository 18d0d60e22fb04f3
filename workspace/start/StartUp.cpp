/*
 * Finds the planning file of a learning period and creates it when it is missing.
 * CheckLernAbschnittsdaten settles the period, asking through the learning-period dialog when it
 * is not valid, closes the planning database and removes a leftover working copy. A missing file
 * is copied from the source WaehleDBVorlage picks: the template or an earlier period's database.
 * In planning mode the copy is first converted by the school-year change under a working name and
 * renamed only on success, otherwise moved aside. The chosen file is reopened through reInitKibDB
 * only when the database had been open.
 */
#include "workspace/start/StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/planning/UserYearPeriod.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/PlanningBackup.h"
#include "ui/ChooserWindow.h"
#include "workspace/start/StartDecisions.h"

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
  // Only files of Zenrol's school year are offered, whichever period is being created: year 2019
  // with the extension ".DB3" gives the mask "Kibano_2019_?.DB3".
  ListFilesWithInfo(K.DBPath, LernabschnittMaske(zenrolSchuljahr, K.KibanoDBExt), dateien, false);
  // With no earlier file there is nothing to choose: the template is taken directly, or, when it
  // is missing too, the error is shown and an empty name returned.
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
  // The template row starts with an empty column, so its second column reads "Vorlage", in the
  // place where a file row has its file name.
  if (vorlageDa)
    zeilen.append(QString() + SpaltenTrenner + QStringLiteral("Vorlage") + SpaltenTrenner +
                  GetFileDateTimeStr(vorlage));
  QString ergebnis;
  if (!AuswahlDialog(zeilen, QStringLiteral("Vorlage wählen"), QString(), ergebnis, false, 0, 0, {}, {}, {}, {}, -3,
                     false, QStringLiteral("Lernabschnitt;Vorlage;Datum")))
    return wahl;
  // The chosen row is split by SpaltenTrenner and column 1 holds the name: the template row "",
  // "Vorlage", date gives "Vorlage"; a row without a second column gives an empty name and no
  // choice.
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
                              bool auswahlMsg, const StartServices& dienste,
                              const std::function<bool(const QString&)>& reInitKibDB) {
  const tKibDat& K = KibDat;
  // The computed period is stored at once, so `schulDaten` holds it even when the dialog below is
  // cancelled.
  tZenroldaten s = BestimmeLernabschnitt(schulDaten, zenrolDaten);
  schulDaten = s;

  if (!IsLernabschnittGueltig(s)) {
    ShowTaskMessage(QStringLiteral("Bitte legen Sie den Lernabschnitt fest."), mtConfirmation, mbOK);
    if (!dienste.LernabschnittDialog(s)) return false;
    // The confirmed answer decides the period, planning mode included: a
    // new file for "next school year" must go through the change.
    schulDaten.PlanungsModus = s.PlanungsModus;
    schulDaten.Schuljahr = s.Schuljahr;
    schulDaten.Abschnitt = s.Abschnitt;
  }

  const QString datei = LernabschnittDateiname(K.DBPath, s.Schuljahr, s.Abschnitt, K.KibanoDBExt);
  // The database is closed so its file can be copied or replaced; whether it was open decides at
  // the end whether the chosen file is opened again.
  const bool warOffen = DMKib && DMKib->conKib.isOpen();
  if (DMKib) DMKib->CloseDBKib();
  // A change that was cut off (crash, power loss) left only its working
  // copy; the file under the final name never exists half converted.
  EntferneSchuljahrWechselKopie(datei);

  const QString periodenText = GetLernabschnittInfoText(s);
  if (!QFileInfo::exists(datei)) {
    const TVorlagenWahl quelle = WaehleDBVorlage(s, zenrolDaten.Schuljahr);
    // A file made from the template has no owner school yet, so the owner number is set to -1.
    if (quelle.Vorlage) schulDaten.SchulNrEigner = -1;
    // In planning mode the copy is converted under a working name and
    // takes the final name only once the change has succeeded.
    const bool wechseln = schulDaten.PlanungsModus;
    const QString ziel = wechseln ? SchuljahrWechselKopie(datei) : datei;
    // An earlier planning file may be open in another program meanwhile:
    // it is read under the database's read lock, never half of a write.
    QString fehler;
    // An empty source (chooser cancelled or template missing) copies nothing, and the missing file
    // is reported below; the template is copied as a plain file, an earlier database whole with
    // the planning password.
    const bool kopiert =
        !quelle.Datei.isEmpty() &&
        (quelle.Vorlage ? CopyFileChecked(quelle.Datei, ziel, false)
                        : CopyDatabaseWhole(quelle.Datei, K.DBPassword, ziel, TFileAccess::Shared, fehler,
                                            DMKib ? DMKib->BusyTimeoutMs : kib::SqlDb::kDefaultBusyTimeoutMs));
    // Only the database copy fills `fehler`; its message is shown whether or not a copy was made.
    if (!fehler.isEmpty())
      ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt konnte nicht angelegt werden."),
                     fehler, mtError, mbOK);
    if (kopiert) {
      ApplyFileAccess(ziel, TFileAccess::Shared);
      ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt angelegt:"), periodenText,
                     mtInformation, mbOK);
      if (wechseln) {
        ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Planung nächstes Schuljahr"),
                       QStringLiteral("Für den Planungszeitraum \n\n") + periodenText +
                           QStringLiteral("\n\nwerden die Schülerdaten, Kurswahlen und Kursdaten in das nächste "
                                          "Schuljahr versetzt ..."),
                       mtInformation, mbOK);
        const bool gewechselt = dienste.SchuljahrWechseln(ziel);
        // The working copy takes the final name only after a successful change; QFile::rename does
        // not overwrite, and the final name did not exist at the check above.
        if (!gewechselt || !QFile::rename(ziel, datei)) {
          // Never worked on, never deleted: kept for a look at what failed.
          const QString bad = BadDateiname(datei);
          const bool verschoben = QFile::rename(ziel, bad);
          // When even moving it aside fails, the working copy and its journal files are removed,
          // so nothing stays under the working name.
          if (!verschoben) EntferneSchuljahrWechselKopie(datei);
          ShowTaskDialog(kLernabschnitt, QStringLiteral("Schuljahreswechsel fehlgeschlagen"),
                         verschoben ? QStringLiteral("Die neue Kibano-Datenbank wurde als ") + quoted(bad) +
                                          QStringLiteral(" beiseitegelegt.")
                                    : QStringLiteral("Die neue Kibano-Datenbank ") + quoted(datei) +
                                          QStringLiteral(" konnte nicht angelegt werden."),
                         mtError, mbOK);
        }
      }
    }
  }

  bool ok = false;
  // After a failed change the final name does not exist, so this branch reports the file missing
  // and the answer is false.
  if (QFileInfo::exists(datei)) {
    // A database that was closed before is not opened here; the caller opens `dateiname` itself,
    // as the start sequence does with InitDBKib.
    ok = warOffen ? reInitKibDB(datei) : true;
  } else {
    ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt nicht gefunden."), periodenText,
                   mtError, mbOK);
  }
  if (ok) {
    if (auswahlMsg)
      ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt gewählt."), periodenText,
                     mtInformation, mbOK);
    // `dateiname` changes only on success; on failure the caller keeps the name it had.
    dateiname = datei;
  } else if (auswahlMsg) {
    ShowTaskDialog(kLernabschnitt, QStringLiteral("Kibano-Datenbank für Lernabschnitt kann nicht gewählt werden."),
                   periodenText, mtError, mbOK);
  }
  return ok;
}
