#pragma once
// Section records and course memberships of Zenrol for the planning school
// year and section (state.SchulDaten.Schuljahr / Abschnitt). A pupil's
// membership in a Zenrol course is the pupil's row in SchuelerLeistungsdaten
// whose Kurs_ID names the course; the row hangs on the pupil's section
// record in SchuelerLernabschnittsdaten (Abschnitt_ID).
//
// Every value reaches SQL as a bound parameter; table names are spelled as
// the open Zenrol database spells them. A database error is reported once
// (ShowDBError) and turns into the result False.

#include <QChar>
#include <QMap>
#include <QString>

#include "core/state/KibRecords.h"

struct tKibDat;

// --- readers ---------------------------------------------------------------
// state.dicZenrolLADaten := the section records of the planning section (by
// record ID). False when the query cannot be opened.
bool GetDicZenrolLADaten(tKibDat& state);
// state.lstZenrolKursWahlen := the memberships of the planning section whose
// pupil is found (section record -> planning pupil) and whose KursartAllg
// with the pupil's year group fits the course profile, sorted by
// cmpZenrolKursWahl. In the central access mode only the owner's rows.
bool GetLstZenrolKursWahlen(tKibDat& state);
// state.dicRKBelegung := the pupils of one Zenrol course, by section record
// ID. A second row of one section in the course is an error (False).
bool GetDicZenrolKursBelegung(tKibDat& state, int zenrolKursID);

// --- writers ---------------------------------------------------------------
// Deletes every membership row of the course (grades included); with `prot`
// one change-protocol line.
bool LeereZenrolKurs(const tZenrolKurs& kurs, bool prot);
// Writes the memberships of `dic`. Courses not in state.dicZenrolKurse are
// skipped silently; a pupil that is not a planning pupil or has no section
// record (Abschnitt_ID -1) is protocolled and makes the result False, the
// others are still written. `id` receives the ID of the last row written
// (state.ZenrolLDIDIsAutoInc: filled by the database) or the counter.
// False for an empty dictionary.
bool InsertZenrolLeistungsdaten(tKibDat& state, const QMap<int, TZenrolKursWahl>& dic, qint64& id);
// Mode '-' deletes, mode 'e' rewrites the pupil's membership row in the
// course; `id` receives the row's ID. Any other mode: False.
bool EditZenrolLeistungsdaten(tKibDat& state, const tZenrolKurs& kurs, const TZenrolKursWahl& wahl, qint64& id,
                              QChar mode);
// Column maximum of SchuelerLeistungsdaten.ID + 1 (1 for an empty table);
// -1 after a (reported) error.
qint64 GetNextSchuelerLeistungsID();
