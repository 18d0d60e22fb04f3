#pragma once
// The decisions of the program start, as plain functions without windows:
// which learning period and planning file a start works on, how the rows of
// the template chooser read, what a sign-in result code says, whether the
// planning data still need an administrator's authorisation, and the texts
// of the first-run guides. The start-up (StartUp.h) and its tests call them.

#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

// "Schuljahr: 2020/21, Abschnitt: 1" for a period with both values set,
// "<unbestimmt>" otherwise; in planning mode "Planung " in front.
QString GetLernabschnittInfoText(const tZenroldaten& periode);

// The period a start works on. `schul` holds the year and section chosen on
// the planning side (settings or learning-period dialog); with Zenrol school
// data (SchulNr > 0) the school year is Zenrol's, the section the planning
// side's, and a planning year beyond Zenrol's means planning mode: the year
// after Zenrol's, section 1. Without Zenrol school data `schul` stays.
tZenroldaten BestimmeLernabschnitt(const tZenroldaten& schul, const tZenroldaten& zenrol);

// dbPath + "Kibano_<year>_<section>" + ext.
QString LernabschnittDateiname(const QString& dbPath, int schuljahr, int abschnitt, const QString& ext);

// Mask of the earlier period files of a school year: "Kibano_2019_?.DB3".
QString LernabschnittMaske(int schuljahr, const QString& ext);

// A row of the planning-folder listing ("name — date — size") as the template
// chooser shows it: "2019/20 1. Abschnitt — name — date — size". Rows whose
// name holds no year are left as they are.
QString VorlagenZeile(const QString& dateiZeile, const QString& ext);

// Result text of a deferred Zenrol sign-in check; empty for the codes that
// show nothing (0, 7, 8).
QString ZenrolAnmeldungFehlerText(int code);
// Every result but 0 asks for a new sign-in.
inline bool ZenrolAnmeldungWiederholen(int code) { return code != 0; }

// Whether the planning data may be used with this Zenrol access without a
// (further) authorisation by a Zenrol administrator. A database that is not
// an Access-type file always may (a server has its own login); otherwise the
// owner school number must have been authorised once, or the signed-in user
// is a Zenrol administrator (no internal user), which authorises it now:
// `admin.SchulNummerChecked` is then set.
bool CheckSchulNummer(tAdmindaten& admin, const tBenutzerdaten& benutzer);

// The first-run guides. `startPasswort` is the configured start password
// of the internal administrator (named with a capital first letter as the
// guide always did).
QString ErsteinrichtungZentralText();
QString ErsteinrichtungLokalText(const QString& startPasswort);
inline constexpr const char* kErsteinrichtungHinweis =
    "Erst wenn die Ersteinrichtung abgeschlossen ist, erfolgt der eigentliche Programmstart.";

// The file a failed school-year change leaves behind: "<file>.bad", or the
// first free "<file>.bad<n>" when that exists already.
QString BadDateiname(const QString& file);

// The working copy a school-year change converts before it takes the final
// name `file`: "<file>.wechsel" beside it (the period still reads from the
// name).
QString SchuljahrWechselKopie(const QString& file);
// Removes a working copy of `file` left by a change that was cut off, with
// its journal files.
void EntferneSchuljahrWechselKopie(const QString& file);

// The course profile dialog's normalisations of typed values, one item.
// A course kind becomes the general kind of the kind with that code (any
// case), empty when none; a year group its stored ASD code (single digits
// 5 .. 9 padded), empty when none; "alle" in any case becomes "alle".
QString NormalisiereProfilKursart(const QString& text);
QString NormalisiereProfilJahrgang(const QString& text);
// The same for a comma list: empty items left out, repeated ones once.
QString NormalisiereProfilListe(const QString& liste, bool kursarten);

// What the ribbon offers the signed-in user (KibDat.BenutzerDaten): the page
// "Zenrol" only with Zenrol, the "Datenbank" tool bars (Zenrol access) only
// with Zenrol and outside the central edition, the tool bar "Admin." only
// for administrators, the entry "Alle Noten löschen" only with right 23 or
// for administrators; the button "Kursprofil" (the profile dialog) is
// enabled only for administrators.
struct TRibbonSichtbarkeit {
  bool ZenrolSeite = false;
  bool Datenbank = false;
  bool Admin = false;
  bool NotenAlleLoeschen = false;
  bool Kursprofil = false;
};
TRibbonSichtbarkeit BestimmeRibbonSichtbarkeit(bool ohneZenrol, bool zentral);
