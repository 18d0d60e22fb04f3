/*
 * Runs the actions behind the export, print and list menus, each working from an
 * ExportWindowAccess snapshot of the main window. Every action taking that snapshot returns at
 * once when its window is set and reports edit mode. The grid to act on is chosen by focus and row
 * count. Long runs hold scoped guards: InfoPanelGuard shows and then clears the info panel,
 * ExportProgressGuard drives the main window's progress bar, and TGruppenProzess and TKibWarten
 * live in the same block. Files go to the program's temp folder, and result messages appear only
 * after that block has closed.
 */
#include "workspace/actions/ExportActions.h"

#include <QFile>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/output/CourseStatisticsPage.h"
#include "core/output/MailMergeExport.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "platform/KibGrid.h"
#include "ui/ChooserWindow.h"
#include "ui/GridExcelExport.h"
#include "ui/GridExport.h"
#include "ui/ProgramHelpers.h"
#include "workspace/dialogs/CourseStatistics.h"
#include "workspace/reports/ReportExplorer.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Needs the data module, an active query and at least one row; any one missing yields false.
bool KursWahlenHabenZeilen() { return DMKib && DMKib->qryKursWahlen.isActive() && !DMKib->qryKursWahlen.isEmpty(); }

// The grid an export or print acts on: the focused course choices with
// rows, else the focused overview with rows; null for none.
kib::KibGrid* FokusGrid(const ExportWindowAccess& f) {
  // When both report focus, the course choices win; the overview counts only with at least one
  // row.
  if (f.KursWahlenHatFokus && f.KursWahlen && KursWahlenHabenZeilen()) return f.KursWahlen;
  if (f.UebersichtHatFokus && f.Uebersicht && f.Uebersicht->rowCount() > 0) return f.Uebersicht;
  return nullptr;
}

void Info(const ExportWindowAccess& f, const QString& text) {
  if (f.Info) f.Info(text);
}

// The info panel for the length of an export, hidden on any way out.
class InfoPanelGuard {
 public:
  // Keeps a reference to `f`, so the guard must not outlive the access object it was built from.
  InfoPanelGuard(const ExportWindowAccess& f, const QString& text) : m_f(f) { Info(f, text); }
  ~InfoPanelGuard() { Info(m_f, QString()); }
  InfoPanelGuard(const InfoPanelGuard&) = delete;
  InfoPanelGuard& operator=(const InfoPanelGuard&) = delete;

 private:
  const ExportWindowAccess& m_f;
};

// The main window's progress for the length of an export.
class ExportProgressGuard {
 public:
  ExportProgressGuard(int maximum, const QString& hinweis) { StartProgress(KibMain, maximum, hinweis); }
  ~ExportProgressGuard() { StoppProgress(KibMain); }
  void Schritt() { AdvanceProgress(KibMain); }
  ExportProgressGuard(const ExportProgressGuard&) = delete;
  ExportProgressGuard& operator=(const ExportProgressGuard&) = delete;
};

// Mail-merge rows of a class or course, in the order surname, first name,
// at most the slots of one line. The value is bound.
QList<TKursWahl> SerienbriefWahlen(const QString& feld, const QVariant& wert) {
  QList<TKursWahl> wahlen;
  // The column name is concatenated into the SQL text, so callers pass fixed names only ("Klasse",
  // "ZW"); the value goes in as parameter ?1. LIMIT caps the rows at kSerienbriefPlaetze.
  const kib::SqlRows rows =
      DMKib->conKib.query(u"SELECT Nachname, Vorname, Klasse, W1, W2, W3, ZW FROM KursWahlen WHERE "_s + feld +
                              u" = ?1 ORDER BY Nachname, Vorname LIMIT "_s + QString::number(kSerienbriefPlaetze),
                          {wert});
  // Positions follow the SELECT list: 0–2 are names and class, 3–6 the wishes; a NULL wish becomes
  // 0 through toInt.
  for (const QVariantList& r : rows.rows) {
    TKursWahl w;
    w.Schueler.Nachname = r[0].toString();
    w.Schueler.Vorname = r[1].toString();
    w.Schueler.Klasse = r[2].toString();
    w.Wuensche.W1 = r[3].toInt();
    w.Wuensche.W2 = r[4].toInt();
    w.Wuensche.W3 = r[5].toInt();
    w.Wuensche.ZW = r[6].toInt();
    wahlen.append(w);
  }
  return wahlen;
}

// Writes the lines into the file opened by the text-file writer; the
// writer's message (and nothing else) when it cannot be opened.
bool SchreibeTextdatei(QFile& datei, const QStringList& zeilen) {
  if (WriteAnsiLines(datei, zeilen)) return true;
  ShowTaskMessage(u"Die Datei\n"_s + datei.fileName() + u"\nkann nicht geöffnet werden!"_s, mtError, mbOK);
  return false;
}

// A mail-merge file in the temporary folder: the header and the line of
// each class or course of `eintraege` that has one (one progress step per
// entry), then the message naming the file between the given breaks.
template <typename Eintraege, typename ZeileVon>
void SerienbriefExport(const ExportWindowAccess& f, const QString& dateiname, const QString& hinweis,
                       const QString& umbruch, const QString& kopf, const Eintraege& eintraege, ZeileVon zeileVon) {
  // Checked before the file is opened, so edit mode leaves the file untouched.
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  if (!DMKib) return;
  const QString name = GetProgramTempDir() + dateiname;
  QFile datei;
  // The file is opened before any guard exists, so a failed open shows neither the info panel nor
  // progress.
  if (!OpenTextFile(name, datei, 2)) return;
  bool ok = false;
  {
    InfoPanelGuard info(f, u"Datensätze werden exportiert - Bitte warten ..."_s);
    TGruppenProzess busy;
    TKibWarten warten;
    // The maximum is the entry count, with one step per entry whether or not it yields a line, so
    // the bar ends full. Built last, this guard is destroyed first.
    ExportProgressGuard fortschritt(static_cast<int>(eintraege.size()), hinweis);
    QStringList zeilen = {kopf};
    for (const auto& e : eintraege) {
      const QString z = zeileVon(e);
      // Empty lines are dropped; the course lambda returns one for each invisible course.
      if (!z.isEmpty()) zeilen << z;
      fortschritt.Schritt();
    }
    ok = SchreibeTextdatei(datei, zeilen);
    // Closed inside the block, so the file is complete before the message names it.
    datei.close();
  }
  // Shown after the guards are gone, so the panel and the wait state are already cleared while the
  // box is up.
  if (ok) ShowTaskMessage(u"Daten wurden nach"_s + umbruch + name + umbruch + u"exportiert"_s, mtInformation, mbOK);
}

}  // namespace

void ExcelExportGrid(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  kib::KibGrid* grid = nullptr;
  QString datei;
  // Focus on the overview picks it; otherwise the course choices go out, even when they do not
  // have focus.
  if (f.UebersichtHatFokus) {
    if (!f.Uebersicht || f.Uebersicht->rowCount() == 0) return;
    grid = f.Uebersicht;
    datei = GetProgramTempDir() + u"Kursübersicht.xls"_s;
  } else {
    if (!f.KursWahlen || !KursWahlenHabenZeilen()) return;
    grid = f.KursWahlen;
    datei = GetProgramTempDir() + u"Kurswahlen.xls"_s;
  }
  // Works on a snapshot, so setting hasHeader leaves the grid itself unchanged.
  kib::GridTable t = grid->snapshot();
  t.hasHeader = false;  // the header row goes out as a row of data
  GridExcelExport(
      t, datei,
      ExcelExportMessage{u"Daten-Export"_s, u"Die Daten wurden nach\r%1\rexportiert."_s, u"MS-Excel - Format"_s,
                         u"Datenexport: Daten wurden nach %1 exportiert (MS-Excel - Format)"_s});
}

void StandardExportGrid(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  // Nothing happens when no focused grid has rows.
  if (kib::KibGrid* grid = FokusGrid(f)) GridStandardExport(grid, u' ', QString());
}

void HtmlKursstatistikExport(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  const QString datei = GetProgramTempDir() + u"kursstat.htm"_s;
  bool geschrieben = false;
  {
    TGruppenProzess busy;
    TKibWarten warten;
    InfoPanelGuard info(f, u"Daten werden exportiert - bitte warten ..."_s);
    CourseStatisticsData d;
    d.Klassen = GetKlassenAuswahlliste(QString());
    d.Datum = GetDateStr();
    d.Zeit = GetTimeStr(false);
    d.Benutzer = KibDat.BenutzerDaten.B_Name;
    if (f.Uebersicht) d.Uebersicht = f.Uebersicht->snapshot();
    // The choice list is reloaded before it is copied into d.Wahlen; without the data module the
    // copy is whatever KibDat already held.
    if (DMKib) DMKib->GetLstKursWahlen(1, true);
    d.Wahlen = KibDat.lstKursWahlen;
    // One step per class plus one per overview row after the first: 5 classes and 11 rows give 5 +
    // 10 = 15. std::max keeps an empty overview at 0 rather than −1.
    ExportProgressGuard fortschritt(static_cast<int>(d.Klassen.size()) + std::max(0, d.Uebersicht.rowCount() - 1),
                                    u"HTML-Export"_s);
    // The callback advances the bar as the page is written; false means the file could not be
    // written.
    geschrieben = WriteKursstatistikSeite(datei, KibDat.IniPath, d, [&fortschritt] { fortschritt.Schritt(); });
  }
  // Checked after the guards' block has closed, so the error box appears without the info panel.
  if (!geschrieben) {
    ShowTaskMessage(u"Die Datei\n"_s + datei + u"\nkann nicht geöffnet werden!"_s, mtError, mbOK);
    return;
  }
  if (ShowTaskDialog(u"HTML-Export"_s, u"Die Daten wurden nach\r\r"_s + datei + u"\r\rexportiert."_s,
                     u"Datei im Browser öffnen?"_s, mtConfirmation, mbYes | mbNo) == mrYes)
    ShellOpenFiles(datei);
}

void SerienbriefKlassenlisteExport(const ExportWindowAccess& f) {
  SerienbriefExport(f, u"Klassenbelegung.Doc"_s, u"Serienbriefdatei: Klassenliste"_s, u"\r"_s, KlassenbelegungKopf(),
                    KibDat.dicKlassen, [](const tKlasse& k) {
                      // Each class's pupils are looked up by its short name in the Klasse column.
                      return KlassenbelegungZeile(k, SerienbriefWahlen(u"Klasse"_s, k.Kuerzel));
                    });
}

void SerienbriefKursListeExport(const ExportWindowAccess& f) {
  SerienbriefExport(f, u"Kursbelegung.Doc"_s, u"Serienbriefdatei: Kursliste"_s, u"\r\r"_s, KursbelegungKopf(),
                    KibDat.dicKursDaten, [](const tKursDaten& k) {
                      // Invisible courses return an empty line, which SerienbriefExport drops;
                      // visible ones look up pupils by course ID in ZW.
                      return k.SichtBar ? KursbelegungZeile(k, SerienbriefWahlen(u"ZW"_s, k.ID)) : QString();
                    });
}

void ZenrolSchnittstelleExport(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  if (!DMKib) return;
  const QString name = GetProgramTempDir() + u"SchuelerLeistungsdaten.Dat"_s;
  bool ok = false;
  {
    InfoPanelGuard info(f, u"Daten werden exportiert (Zenrol - SchuelerLeistungsdaten.dat - bitte warten ..."_s);
    QFile datei;
    // A failed open returns here, and the info guard hides the panel on the way out.
    if (!OpenTextFile(name, datei, 2)) return;
    TGruppenProzess busy;
    kib::Dataset& q = DMKib->qryKursWahlen;
    QStringList zeilen = {SchuelerLeistungsdatenKopf()};
    // With an inactive query, only the header line is written.
    if (q.isActive()) {
      kib::DatasetControlsOff aus(q);
      TKibWarten warten;
      ExportProgressGuard fortschritt(q.recordCount(), u"Schnittstelle Zenrol"_s);
      // Column indexes are looked up by name once, before the loop.
      auto spalte = [&q](const char16_t* feld) { return q.fieldIndex(QString::fromUtf16(feld)); };
      const int cN = spalte(u"Nachname"), cV = spalte(u"Vorname"), cG = spalte(u"Geburtsdatum"),
                cNote = spalte(u"Note"), cZW = spalte(u"ZW");
      for (int r = 0; r < q.recordCount(); ++r) {
        TKursWahl w;
        w.Schueler.Nachname = q.displayValue(r, cN).toString();
        w.Schueler.Vorname = q.displayValue(r, cV).toString();
        w.Schueler.Geburtsdatum = q.displayValue(r, cG).toString();
        // The grade column is optional: a missing column (index below 0) gives an empty grade
        // instead of reading column −1.
        w.Note = cNote >= 0 ? q.displayValue(r, cNote).toString() : QString();
        w.Wuensche.ZW = q.displayValue(r, cZW).toInt();
        const QString z = SchuelerLeistungsdatenZeile(w, KibDat.SchulDaten);
        // Rows for which the line builder returns an empty string are skipped.
        if (!z.isEmpty()) zeilen << z;
        fortschritt.Schritt();
      }
    }
    ok = SchreibeTextdatei(datei, zeilen);
  }
  if (ok) ShowTaskMessage(u"Daten wurden nach\r\r"_s + name + u"\r\rexportiert"_s, mtInformation, mbOK);
}

void SchnelldruckGrid(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  kib::KibGrid* grid = FokusGrid(f);
  if (!grid) return;
  TGruppenProzess busy;
  // Prints a snapshot of the grid. The protocol entry is written only when printing reports
  // success, and without a window the print has no parent widget.
  if (GridDrucken(grid->snapshot(), u"Kursdaten"_s, f.Fenster ? f.Fenster->Widget() : nullptr))
    AddProtokollEintrag(u"Kursdaten wurden gedruckt"_s);
}

void Formulardruck(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  ShowReportExplorer();
}

void KursStatistikAnzeigen(const ExportWindowAccess& f) {
  if (f.Fenster && f.Fenster->IsEditMode(true)) return;
  {
    TKibWarten warten;
    // Sums first, then the course list under compare ID 'K', then the choices; all of this runs
    // before the window opens.
    if (KibMain) KibMain->GetKursSummen(true, QString());
    KibDat.KursDatenCompareID = u'K';
    FillLstKursDaten(true, true, true);
    KibDat.KursWahlenCompareID = u'K';
    if (DMKib) DMKib->GetLstKursWahlen(1, true);
  }
  // Opened outside the wait block, so the wait state has ended by then.
  ShowKursStat();
}

namespace {

// `datum`: the list's date columns (1 = first), shown as German dates and
// sorted by date.
void ZeigeListe(const QStringList& liste, const QString& kopf, const QString& titel, const TSpalten& datum = {}) {
  // An empty list shows no chooser; the value chosen in the chooser is discarded.
  if (liste.isEmpty()) return;
  QString ergebnis;
  AuswahlDialog(liste, titel, QString(), ergebnis, true, 0, 0, datum, {}, {}, {}, 0, false, kopf);
}

}  // namespace

// Loading and listing every row takes a while on a large school; the
// chooser then waits for the user without the wait cursor.
void ZeigeAlleKurse() {
  if (!DMKib) return;
  QString kopf;
  QStringList liste;
  {
    TKibWarten warten;
    // The course dictionary is loaded with true for the listing and reloaded with false once the
    // chooser has closed.
    DMKib->GetDicKursDaten(true);
    liste = GetAlleKurseListe(kopf);
  }
  ZeigeListe(liste, kopf, u"Liste aller Kibano-Kurse"_s);
  TKibWarten warten;
  DMKib->GetDicKursDaten(false);
}

void ZeigeAlleKursWahlen() {
  if (!DMKib) return;
  QString kopf;
  QStringList liste;
  {
    TKibWarten warten;
    DMKib->GetDicKursDaten(true);
    DMKib->GetLstKursWahlen(0, false);
    liste = GetAlleKursWahlenListe(kopf);
  }
  ZeigeListe(liste, kopf, u"Liste aller Kurswahlen"_s, {12});  // "geändert"
  TKibWarten warten;
  // After the full load (0, false) used for the listing, the choices are reloaded with (1, true),
  // as KursStatistikAnzeigen loads them.
  DMKib->GetLstKursWahlen(1, true);
  DMKib->GetDicKursDaten(false);
}

void ZeigeAlleZenrolKurse() {
  QString kopf;
  QStringList liste;
  {
    TKibWarten warten;
    // Loaded with (false, true) for the list and reloaded with (true, true) afterwards; no data
    // module is needed.
    GetDicZenrolKurse(false, true);
    liste = GetAlleZenrolKurseListe(kopf);
  }
  ZeigeListe(liste, kopf, u"Liste aller Zenrol-Kurse"_s);
  TKibWarten warten;
  GetDicZenrolKurse(true, true);
}

void ZeigeAlleSchueler() {
  if (!DMKib) return;
  QString kopf;
  QStringList liste;
  {
    TKibWarten warten;
    // No reload follows: the pupil dictionary stays as it was loaded here.
    DMKib->GetDicSchueler();
    liste = GetAlleSchuelerListe(kopf);
  }
  ZeigeListe(liste, kopf, u"Liste der Daten aller Schüler"_s, {5});  // "Geb.-Dat."
}
