/*
 * Per-user settings for a write-and-read-back test, with every key set away from its default. Each
 * window record in kWindowFields is filled through a pointer to member, and a running index gives
 * each window its own values. The remaining program parameters, report choices and the global
 * MainWindowMaximised are then set to fixed values. Note that MainWindowMaximised is a global, not
 * a member of the passed record, so a caller that compares only two tKibDat records does not see
 * it.
 */
#pragma once
// Per-user settings away from every default, for tests that write the
// per-user file and read it back.

#include "core/settings/WindowState.h"
#include "core/state/KibDat.h"

namespace kibtest {

using WindowField = tFormular tKibDat::*;
// Pointers to the 14 tFormular members of tKibDat, so one loop can fill every window record. A
// window added to tKibDat but not listed here keeps its default values.
inline constexpr WindowField kWindowFields[] = {&tKibDat::Formularfenster,       &tKibDat::KursVWFenster,
                                                &tKibDat::ZenrolAbgleichFenster, &tKibDat::OptimierungsFenster,
                                                &tKibDat::StatFenster,           &tKibDat::SchuelerKurseFenster,
                                                &tKibDat::SLupeFormularfenster,  &tKibDat::KlassenWuenscheFenster,
                                                &tKibDat::AuswahlFenster,        &tKibDat::ExplorerdruckFenster,
                                                &tKibDat::ReportExplorerfenster, &tKibDat::UVFenster,
                                                &tKibDat::UnterrichtsFenster,    &tKibDat::KWImportFenster};

// Every key of the per-user file away from its default.
inline void FillBenutzerValues(tKibDat& d) {
  using namespace Qt::Literals::StringLiterals;
  // Each window gets values offset by its position, so values swapped between two windows would
  // not compare equal. For example, the last entry (n = 13) gets L 23, T 33, W 313 and H 213.
  int n = 0;
  for (WindowField w : kWindowFields) {
    tFormular& f = d.*w;
    // Inside the left four fifths of any desktop the offscreen screen offers.
    f.L = 10 + n;
    f.T = 20 + n;
    f.W = 300 + n;
    f.H = 200 + n;
    f.MenueAnzeige = false;
    f.MenueSeite = 2 + n;
    f.ZoomFaktor = 90 + n;
    f.Aufteilung = {n + 1, n + 2, n + 3, n + 4, n + 5};
    f.SB1 = 7 + n;
    // Only the second entry depends on n. The first entry is the same literal for every window.
    f.asgSettings = {u"2#10,20,#0,1,#1,0,"_s, u"s2-%1"_s.arg(n), u"s3"_s};
    // The third entry is an empty string, so an empty list element has to survive the round trip
    // too.
    f.asgSortSettings = {u"o1"_s, u"o2-%1"_s.arg(n), QString()};
    ++n;
  }
  // A global outside d, set here because it belongs to the same per-user file.
  MainWindowMaximised = true;
  d.SchulDaten.Schuljahr = 2024;
  d.SchulDaten.Abschnitt = 2;
  d.SchuelerLupeParameter = {false, false, false, false, false, true};
  d.KursProfil.KursArten = u"GK,LK"_s;
  d.KursProfil.ASDJahrgaenge = u"EF,Q1"_s;
  d.KursProfil.UserList = u"alle"_s;
  d.KursProfil.WunschModus = false;
  tParameter& p = d.Parameter;
  p.LoeschenBestaetigen = false;
  p.GruppenProzesseBestaetigen = false;
  p.KurswahlhinweiseAnzeigen = false;
  p.DoppelKlickFilter = true;
  p.ZenrolFarbenBenutzen = true;
  p.UeberfuellteKurseUmverteilen = false;
  p.KurseMitZuWenigWuenschenUmverteilen = false;
  d.sSichtbareKursWahlenSpalten = u"Name;Klasse;"_s;
  d.sSichtbareKursUebersichtSpalten = u"Kurs;Max;"_s;
  tUVParameter& uv = d.UVParameter;
  uv.SichtbareFaecher = u"D;M;"_s;
  uv.SichtbareKlassen = u"5a;5b;"_s;
  uv.DoppelKlickModus = 0;
  uv.ZeigeZenrolBelegung = false;
  uv.KurseEinblenden = true;
  uv.UVZeigeArt = false;
  uv.UVZeigeKursart = false;
  uv.UVZeigeFachlehrer = false;
  uv.UVZeigeZusatzlehrkraft = false;
  uv.UVZeigeWochenstunden = false;
  uv.UVZeigeWochenstdZusatzlehrkraft = false;
  p.clKursIstGefuellt = 1;
  p.clKursIstUeberfuellt = 2;
  p.clKursHatZuwenigWuensche = 3;
  p.KursWahlenFarbModus = 2;
  p.ZeilenwechselFarbe = 4;
  p.MarkierungsbalkenFarbe = 5;
  p.Design = 13;
  d.ZoomFaktor = 125;
  p.BildschirmFont = u"DejaVu Sans"_s;
  // A file name with a space and a non-ASCII letter, so both must survive the write and the read.
  p.KWImportPara.FN = u"/home/lehrer/Kurswahlen Ü.csv"_s;
  d.Klassenreportdatei = u"klassen.rKL"_s;
  d.Kursereportdatei = u"kurse.rKU"_s;
  d.KursReportSortierung = 3;
  // A single selection field, enough to check that the list is written and read back.
  d.lstKursAuswahlFelder = {tKursAuswahlFeld{u"Tag"_s, u"Tag"_s, true}};
}

}  // namespace kibtest
