#pragma once
// The signed-in user's names, the learning periods of the planning data
// (KibDat.SchulDaten) and of the open Zenrol database (KibDat.ZenrolDaten),
// the school form and level, and moving a course on to the following year
// group at the school-year change.
//
// A learning period is valid when its school year lies in 2000 .. 2100 and
// its section in 1 .. 4. The school-year text is GetSchuljahrText (2019 gives
// 2019/20).
//
// The login name and the signed-in test are GetLoginName and IsAngemeldet of
// Rights.h.

#include <QChar>
#include <QString>

#include "core/planning/Rights.h"
#include "core/state/KibRecords.h"

// Display name of the signed-in user (status bar, protocol).
QString GetBenutzerName();

bool IsLernabschnittGleich();
bool IsLernabschnittGueltig(const tZenroldaten& daten);
// The Zenrol school year + 1, or -1 when the Zenrol period is not set.
int GetZenrolFolgeSchuljahr();
// which 'K' (planning) or 'S' (Zenrol): "2019/20-2", "<unbestimmt>" for an
// unset period; any other letter: empty.
QString GetLernabschnittKurzText(QChar which);
// 'K': "Schuljahr: 2019/20, Abschnitt: 2", in planning mode "Planung
// Schuljahr: 2019/20, Abschnitt: 1"; 'S': the section by its Zenrol name.
QString GetLernabschnittText(QChar which);
// The planning-database file of a school year and learning period:
// KibDat.DBPath + "Kibano_" + year + "_" + period + KibDat.KibanoDBExt.
QString GetLernabschnittDateiname(int schuljahr, int abschnitt);
// True when both periods agree, or when the user answers Yes to the
// question shown with both periods.
bool CheckLernabschnittGleich(const QString& frage);

// The Zenrol school form is one with E/G course differentiation (GE, GM, SK).
bool IsSchulformMitDifferenzierung();
// The year group with this ASD code belongs to the upper secondary level.
bool IsJahrgangSII(const QString& asd);
// The year group that follows (its Folgejahrgang_ID, when that one exists);
// -1 when there is none.
int GetFolgeJahrgangID(int id);
// Moves the course's year group and its further year groups on to the
// following ones; a year group without a successor is dropped.
void KursJahrgaengeHochschreiben(tKursDaten& kurs);
