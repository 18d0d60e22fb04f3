#pragma once
// Readers that turn rows of Zenrol (or of the planning database's copies of
// Zenrol tables, which keep the Zenrol column names) into the shared
// records.
//
// A reader returns True on success; on an empty result it returns True and
// leaves its target empty. It stops at the first failure (a missing column,
// a failed query), reports it once with its own text and returns False; rows
// stored before stay in the dictionary.

#include <QString>
#include <QStringList>

#include "core/planning/DictionaryLookups.h"
#include "core/state/KibRecords.h"
#include "core/store/MasterDataReaders.h"
#include "core/store/SchoolRecord.h"
#include "platform/SqlDb.h"

// The dictionary types (TDicLehrer ...), the look-ups over them
// (LehrerIDFromDic ...) and the school-record reader (ReadEigeneSchule,
// ReadZenrolEinstellungen, GetSchulInfoText) are shared with the planning
// data and live in core (DictionaryLookups.h, SchoolRecord.h).

// --- school record -----------------------------------------------------------
// The school record of the open Zenrol database (owner school in central mode).
bool ReadZenrolEigeneSchule(tZenroldaten& d);

// --- Zenrol tables -----------------------------------------------------------
// Pupils of the open Zenrol database with one of the statuses (a comma list
// of integers, with or without parentheses, e.g. "2" or "(2,3)"), not
// deleted, optionally of one class and one statistics year-group code.
bool LoadDicZenrolSchueler(TDicZenrolSchueler& dic, const QString& statuses, const QString& asdJahrgang,
                           const QString& klasse);
// Zenrol courses; the year-group ID list Jahrgaenge becomes a list of
// statistics codes. Either dictionary may be missing.
bool FillDicZenrolKurse(const kib::SqlRows& rows, TDicZenrolKurse& dic, const TDicFaecher* faecher,
                        const TDicJahrgaenge* jahrgaenge);
// Grade list of the Zenrol-intern database: "Krz — Bezeichnung —
// Zeugnisnotenbez — Punkte" per visible grade, only Art 'N' unless all.
bool LoadZenrolNoten(bool alleNoten, QStringList& list);

// --- planning copies of Zenrol tables ---------------------------------------
// FillDicLehrer, FillDicFaecher, FillDicKlassen, FillDicJahrgaenge and
// FillDicKursarten serve the planning data too and live in core
// (MasterDataReaders.h).

// --- learning-period records --------------------------------------------------
// Learning-period records of Zenrol (SchuelerLernabschnittsdaten).
bool FillDicZenrolLADaten(const kib::SqlRows& rows, TDicZenrolLADaten& dic);
