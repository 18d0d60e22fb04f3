#pragma once
// The pick dialogs over the planning data: each builds its pick list
// (core/planning/Lookups.h) and shows it in the chooser window.

#include <QString>
#include <QStringList>

#include "core/planning/CourseProfiles.h"

// Multiple choice "Fach / Fächer wählen"; the chosen codes go to `ergebnis`.
// False when there are no subjects or nothing was chosen.
bool WaehleFaecher(const QString& vorwahl, QStringList& ergebnis);

// Single choice "Klasse wählen"; the chosen code, empty when none.
QString WaehleKlasse(const QString& vorwahl, bool meldung, const QString& jahrgaenge = QString());
// Multiple choice "Klasse(n) wählen"; in: preselection, out: the chosen
// codes joined by ",". False when nothing was chosen (klassen unchanged).
bool WaehleKlassen(QString& klassen, bool meldung, const QString& jahrgaenge = QString());

// Multiple choice "Jahrgänge wählen"; in: preselection, out: the chosen codes
// joined by ",". False when nothing was chosen (jahrgaenge unchanged).
bool WaehleJahrgaenge(QString& jahrgaenge, bool nurProfil = false, bool mitAlle = false);

// Multiple choice "Kursart(en) wählen"; in: preselection, out: the chosen
// codes joined by `trenner`. False when nothing was chosen.
bool WaehleKursarten(QString& kursarten, bool mitAlle, const QString& trenner = QStringLiteral(","));

// Single choice "Kurs wählen"; the chosen short name, or `name` when none.
QString WaehleKurs(const QString& name, const QString& jahrgang);
QString WaehleKursID(const QString& name, const QString& jahrgang);
// Several courses found: the chooser; one: its name; none: `text`.
QString WaehleKursZuMuster(const QString& text, const QString& jahrgang);
// Single choice "Kurs wählen" over the year group's courses (with
// `nurPassende` only those `text` fits), `text` preselected; the chosen
// short name, empty when the user chose none.
QString WaehleKursOderKeinen(const QString& text, const QString& jahrgang, bool nurPassende);
// Whether `text` fits several courses of the year group, so that only the
// chooser can tell which one is meant.
bool KursMusterMehrdeutig(const QString& text, const QString& jahrgang);
// Multiple choice "Kurs(e) wählen"; in: preselection, out: the chosen short
// names joined by `trenner`. With `neuLaden` the courses are reloaded first.
bool WaehleKurse(QString& kurse, const QString& jahrgang, bool neuLaden, const QString& trenner = QStringLiteral(","));

// Single choices of a grade and of the E/G course kind; false when none was chosen.
bool WaehleNote(QString& note);
bool WaehleKursartEG(QString& code);

// The profile chooser over the readable profile files of the profile folder
// that are meant for the signed-in user. False when none exists or the user
// cancels; `profil` is only changed by a choice.
bool WaehleProfil(TKursProfil& profil);

// Single choice "Lehrkraft wählen" over the teachers of the subject filter
// (empty or "alle": every teacher); `kuerzel` is preselected and becomes the
// chosen code. An empty list is reported when `meldung` is set. False when
// no teacher was chosen (kuerzel unchanged).
bool WaehleLehrer(QString& kuerzel, bool meldung, const QString& fachFilter);

// Single choice "Stundentafel wählen"; the chosen hour table's ID, -1 when
// none was chosen or there is none.
int WaehleStundentafel();
