// The imports and exports of the teaching-assignment window. The files are
// read and written by the plain functions of teaching/LessonFileImport and
// teaching/LessonExport; here are the questions, the chooser and the
// refresh of the window.
#include "teaching/gui/actions/LessonFileActions.h"

#include <algorithm>

#include "core/base/DestructiveQuestion.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/KibGrid.h"
#include "teaching/LessonEditing.h"
#include "teaching/LessonExport.h"
#include "teaching/LessonFileImport.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "ui/ChooserWindow.h"
#include "ui/GridExcelExport.h"
#include "ui/GridWindowActions.h"
#include "ui/ImportFileDialog.h"
#include "ui/WaitCursor.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kKeineDaten = u"Keine Daten zur Unterrichtsverteilung gefunden."_s;
// More lines than this are counted, not listed.
constexpr int kGezeigteFehler = 20;

QString FehlerListe(const QStringList& fehler) {
  QStringList zeilen = fehler.mid(0, kGezeigteFehler);
  if (fehler.size() > kGezeigteFehler)
    zeilen << u"... und "_s + QString::number(fehler.size() - kGezeigteFehler) + u" weitere"_s;
  return zeilen.join(u'\r');
}

// Nothing to import; the lines that could not be read are named.
void KeineDaten(const QStringList& fehler) {
  ShowTaskDialog(QString(), kKeineDaten, FehlerListe(fehler), mtWarning, mbOK);
}

// Lines that cannot be taken are shown before anything is chosen; the user
// decides whether the others are imported.
bool FehlerhafteZeilenUebergehen(const QStringList& fehler) {
  if (fehler.isEmpty()) return true;
  return ShowTaskDialog(
             QString(),
             u"Einige Zeilen der Datei können nicht übernommen werden - mit den übrigen Zeilen fortfahren?"_s,
             FehlerListe(fehler), mtWarning, mbYes | mbNo) == mrYes;
}

// The chooser over the rows, every row preselected; the chosen lessons in
// list order.
QList<tUnterricht> WaehleUnterrichte(const QStringList& zeilen, const QString& kopf,
                                     const QList<tUnterricht>& unterrichte) {
  QList<int> wahl;
  for (int i = 0; i < zeilen.size(); ++i) wahl << i;
  if (!AuswahlDialogPositionen(zeilen, UVImportAuswahlTitel(), kopf, wahl)) return {};
  QList<tUnterricht> out;
  for (int i : wahl)
    if (i >= 0 && i < unterrichte.size()) out << unterrichte[i];
  return out;
}

// The lines of an import file; a file the system does not let us read is
// named, rather than reported as a file without lessons.
bool DateiLesen(const QString& datei, QStringList& zeilen) {
  if (LoadStrListFromFile(datei, zeilen, 3)) return true;
  ShowTaskDialog(QString(), u"Die Datei kann nicht gelesen werden!"_s, datei, mtError, mbOK);
  return false;
}

bool OhneDaten(const QStringList& zeilen) {
  return std::all_of(zeilen.cbegin(), zeilen.cend(), [](const QString& z) { return z.trimmed().isEmpty(); });
}

}  // namespace

// ------------------------------------------------------------------ exports

void ExportUVExcel(LessonWindow& w) {
  // Both header rows (subject codes and sums) go into the workbook as data;
  // the matrix itself is only read, so it keeps its rows and current cell.
  const kib::GridTable tabelle = UVExcelTabelle(w.Matrix()->snapshot());
  const QString datei = UVExcelDateiname(GetProgramTempDir());
  GridExcelExport(tabelle, datei,
                  ExcelExportMessage{u"UV - Export"_s, u"Daten wurden exportiert! (Format: MS-Excel)"_s, datei, {}});
}

void ExportUVStandard(LessonWindow& w) { GridWindowExport(w.Matrix()); }

void ExportUVSchnittstelleZenrol(LessonWindow& w) {
  const QString datei = GetProgramTempDir() + u"Kurse.Dat"_s;
  QString fehler;
  if (!ExportUVKurseDat(datei, KibDat.lstUV, KibDat.SchulDaten.Schuljahr, KibDat.SchulDaten.Abschnitt, IsLehrerKrz,
                        w.Progress(), fehler)) {
    ShowTaskMessage(fehler, mtError, mbOK);
    return;
  }
  ShowTaskDialog(u"Datenexport"_s, u"Daten wurden exportiert (Format: \"Kurse.dat\")"_s, datei, mtInformation, mbOK);
}

// ------------------------------------------------------------------ imports

void Neuladen(LessonWindow& w) {
  HourGlass warten;
  if (!IsOhneZenrolZugriff(false)) GetDicZenrolKurse(false, true);
  UVNeuLaden(w);
}

void UVNeuLaden(LessonWindow& w) {
  HourGlass warten;
  LoadLstUVFromDB(w.DataModule(), w.Progress());
  GetLstUVKurse(w.DataModule(), w.Progress());
  DicLehrerUVBilden();
  w.MatrixAktualisieren();
}

void ImportUVZenrol(LessonWindow& w) {
  if (w.Beschaeftigt()) return;
  if (ShowTaskMessage(u"Unterrichtsverteilung aus Zenrol-Lernabschnittsdaten bestimmen?"_s, mtConfirmation,
                      mbYes | mbNo | mbCancel) != mrYes)
    return;
  const int nurAngezeigte = ShowTaskDialog(u"Import"_s, u"Nur die angezeigten Fächer importieren?"_s,
                                           u"bei \"Nein\" werden alle Fächer der Klasse importiert"_s, mtConfirmation,
                                           mbYes | mbNo | mbCancel);
  if (nurAngezeigte != mrYes && nurAngezeigte != mrNo) return;
  const QString klassen = w.GetSichtbareKlassen();
  const QString faecher = nurAngezeigte == mrYes ? w.GetSichtbareFaecher() : QString();
  w.SetBeschaeftigt(true);
  if (ShowDestructiveMessage(u"Alle bereits gespeicherten Daten zur Unterrichtsverteilung werden gelöscht - Bitte "
                             u"bestätigen!"_s,
                             mtConfirmation, mbYes | mbNo | mbCancel) == mrYes) {
    HourGlass warten;
    // Zenrol is read before anything is deleted; the old lessons go and the
    // new ones come in one transaction.
    QList<tUnterricht> neu;
    if (GetLstUVFromZenrol(KibDat, w.Progress(), KibDat.SchulDaten.Schuljahr, KibDat.SchulDaten.Abschnitt, klassen,
                           faecher, neu))
      ReplaceClassLessons(w.DataModule(), klassen, faecher, neu, w.Progress());
  }
  // The window always shows what the table holds.
  UVNeuLaden(w);
  w.SetBeschaeftigt(false);
}

void ImportUVSchnittstelleZenrol(LessonWindow& w) {
  if (w.Beschaeftigt()) return;
  const QString datei = ChooseImportFile(w.Widget(), u"Zenrol Kursdateien (\"Kurse.dat\")"_s, u"Kurse.dat"_s, u"dat"_s);
  if (datei.isEmpty()) return;
  const int nurAbschnitt =
      ShowTaskMessage(u"Nur Daten des aktuellen Abschnitts einlesen?"_s, mtConfirmation, mbYes | mbNo | mbCancel);
  if (nurAbschnitt != mrYes && nurAbschnitt != mrNo) return;
  QStringList zeilen;
  if (!DateiLesen(datei, zeilen)) return;
  QStringList fehler;
  const QList<ImportedLesson> gelesen =
      ReadKurseDatUV(zeilen, nurAbschnitt == mrYes, KibDat.SchulDaten.Schuljahr, KibDat.SchulDaten.Abschnitt,
                     w.GetSichtbareFaecher(), w.GetSichtbareKlassen(), &fehler);
  if (gelesen.isEmpty()) {
    KeineDaten(fehler);
    return;
  }
  if (!FehlerhafteZeilenUebergehen(fehler)) return;
  QStringList auswahl;
  QList<tUnterricht> unterrichte;
  for (const ImportedLesson& l : gelesen) {
    auswahl << KurseDatAuswahlZeile(l);
    unterrichte << l.UD;
  }
  const QList<tUnterricht> gewaehlt = WaehleUnterrichte(auswahl, KurseDatAuswahlKopf(), unterrichte);
  if (!gewaehlt.isEmpty()) ImportierteUnterrichteSpeichern(w, gewaehlt);
}

void ImportUVUntis(LessonWindow& w) {
  if (w.Beschaeftigt()) return;
  const QString datei = ChooseImportFile(w.Widget(), u"Untis UV-Dateien (\"GPU002.txt\")"_s, u"*.txt"_s, u"txt"_s);
  if (datei.isEmpty()) return;
  QStringList zeilen;
  if (!DateiLesen(datei, zeilen)) return;
  if (OhneDaten(zeilen)) {
    KeineDaten({});
    return;
  }
  QStringList fehler;
  const QList<tUnterricht> gelesen = ReadGPU002UV(zeilen, w.GetSichtbareFaecher(), w.GetSichtbareKlassen(), &fehler);
  if (gelesen.isEmpty()) {
    // Lines of other classes and subjects only end the import quietly.
    if (!fehler.isEmpty()) KeineDaten(fehler);
    return;
  }
  if (!FehlerhafteZeilenUebergehen(fehler)) return;
  QStringList auswahl;
  for (const tUnterricht& ud : gelesen) auswahl << GPU002AuswahlZeile(ud);
  const QList<tUnterricht> gewaehlt = WaehleUnterrichte(auswahl, GPU002AuswahlKopf(), gelesen);
  if (!gewaehlt.isEmpty()) ImportierteUnterrichteSpeichern(w, gewaehlt);
}

void ImportierteUnterrichteSpeichern(LessonWindow& w, const QList<tUnterricht>& gewaehlt) {
  w.SetBeschaeftigt(true);
  const bool loeschen = ShowDestructiveMessage(u"Alle bereits gespeicherten Daten zur Unterrichtsverteilung löschen?"_s,
                                               mtConfirmation, mbYes | mbNo) == mrYes;
  QList<tUnterricht> neu;
  for (const tUnterricht& ud : gewaehlt) neu << UVImportZumSpeichern(ud);
  {
    // The deletion and the new lessons are one transaction: a failed write,
    // or an end of the program halfway, leaves the old lessons in place
    // instead of a plan with some of them gone and the import half in.
    HourGlass warten;
    ReplaceClassLessons(w.DataModule(), loeschen ? w.GetSichtbareKlassen() : QString(),
                        loeschen ? w.GetSichtbareFaecher() : QString(), neu, w.Progress());
  }
  w.MatrixAktualisieren();
  w.SetBeschaeftigt(false);
}
