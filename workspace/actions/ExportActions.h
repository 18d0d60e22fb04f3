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
struct TExportFenster {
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
void ExcelExportGrid(const TExportFenster& f);
// "Standard - Export" of the focused grid.
void StandardExportGrid(const TExportFenster& f);
// "HTML-Export": Temp/kursstat.htm, then the offer to open it.
void HtmlKursstatistikExport(const TExportFenster& f);
// "Serienbriefdatei: Klassenliste" / "Serienbriefdatei: Kursliste".
void SerienbriefKlassenlisteExport(const TExportFenster& f);
void SerienbriefKursListeExport(const TExportFenster& f);
// "Schnittstelle Zenrol": Temp/SchuelerLeistungsdaten.Dat from the rows of
// the course-choice query under its current filter.
void ZenrolSchnittstelleExport(const TExportFenster& f);
// "Drucken" (quick print) of the focused grid.
void SchnelldruckGrid(const TExportFenster& f);
// "Formulardruck": the report explorer.
void Formulardruck(const TExportFenster& f);
// "Statistik": recount with statistics, the visible courses by short name,
// the assigned choices of the profile, then the statistics window.
void KursStatistikAnzeigen(const TExportFenster& f);
// The display-only lists with their reloads before and after.
void ZeigeAlleKurse();
void ZeigeAlleKursWahlen();
void ZeigeAlleZenrolKurse();
void ZeigeAlleSchueler();
