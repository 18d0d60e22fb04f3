#pragma once
// Readers of the master-data tables that the planning database copies from
// Zenrol (the copies keep the Zenrol column names), so the same reader fills
// a dictionary from either database.
//
// A reader returns True on success; on an empty result it returns True and
// leaves its target empty. It stops at the first failure (a missing column),
// reports it once with its own text and returns False; rows stored before
// stay in the dictionary.

#include "core/planning/DictionaryLookups.h"
#include "platform/SqlDb.h"

// Every teacher, visible or not. The credential columns are copied as stored.
bool FillDicLehrer(const kib::SqlRows& rows, TDicLehrer& dic);
// Visible subjects with an ID; only stored with `fill`. The caller clears.
bool FillDicFaecher(const kib::SqlRows& rows, TDicFaecher& dic, bool fill);
// Visible classes; year groups resolved through the dictionary when given.
bool FillDicKlassen(const kib::SqlRows& rows, TDicKlassen& dic, const TDicJahrgaenge* jahrgaenge);
// Visible year groups.
bool FillDicJahrgaenge(const kib::SqlRows& rows, TDicJahrgaenge& dic);
// Course kinds: every row, ID and Sortierung -1 for NULL.
bool FillDicKursarten(const kib::SqlRows& rows, TDicKursarten& dic);
