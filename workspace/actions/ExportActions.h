#pragma once
// The export and print menus of the main window and its statistics: Excel
// and standard export of the focused grid, the HTML course statistics, the
// two mail-merge files, the interface file for Zenrol, quick printing, the
// report explorer, the course statistics window and the four display-only
// lists of all data.

#include <QString>
#include <functional>

#include "workspace/actions/ActionWindow.h"

namespace kib {
class KibGrid;
}

// What the exports need of the main window beyond ActionWindow, taken when
// an action starts.
struct ExportWindowAccess {
  ActionWindow* Fenster = nullptr;
  kib::KibGrid* Uebersicht = nullptr;  // the course overview
  kib::KibGrid* KursWahlen = nullptr;  // the course-choice grid
  bool UebersichtHatFokus = false;
  bool KursWahlenHatFokus = false;
  // Shows the info panel with the text; an empty text hides it.
  std::function<void(const QString& text)> Info;
};

// "MS-Excel Export": the overview (focused, with data rows) to
// Temp/Kursübersicht.xlsx, else the course choices (with rows) to
// Temp/Kurswahlen.xlsx.
void ExcelExportGrid(const ExportWindowAccess& f);
// "Standard - Export" of the focused grid.
void StandardExportGrid(const ExportWindowAccess& f);
// "HTML-Export": Temp/kursstat.htm, then the offer to open it.
void HtmlKursstatistikExport(const ExportWindowAccess& f);
// "Serienbriefdatei: Klassenliste" / "Serienbriefdatei: Kursliste".
void SerienbriefKlassenlisteExport(const ExportWindowAccess& f);
void SerienbriefKursListeExport(const ExportWindowAccess& f);
// "Schnittstelle Zenrol": Temp/SchuelerLeistungsdaten.Dat from the rows of
// the course-choice query under its current filter.
void ZenrolSchnittstelleExport(const ExportWindowAccess& f);
// "Drucken" (quick print) of the focused grid.
void SchnelldruckGrid(const ExportWindowAccess& f);
// "Formulardruck": the report explorer.
void Formulardruck(const ExportWindowAccess& f);
// "Statistik": recount with statistics, the visible courses by short name,
// the assigned choices of the profile, then the statistics window.
void KursStatistikAnzeigen(const ExportWindowAccess& f);
// The display-only lists with their reloads before and after.
void ZeigeAlleKurse();
void ZeigeAlleKursWahlen();
void ZeigeAlleZenrolKurse();
void ZeigeAlleSchueler();
