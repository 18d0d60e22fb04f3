#pragma once
// Program-wide values outside KibDat: the column separator of pick-list
// entries, a few run flags and the records kept for the whole run.

#include <QString>

#include "core/state/KibRecords.h"

// Joins and splits the columns of every multi-column pick-list entry (blank,
// em dash, blank). Not escaped: a column that itself holds it splits in two.
extern const QString SpaltenTrenner;

// The program is being ended; start-up and counter look-ups do nothing then.
extern bool ProgrammEndet;

// Error flag of the bulk deletions: cleared before, set at the first failed row.
extern bool LoeschFehler;

// The web update is offered; the command-line word NOUPDATE clears it.
extern bool WebUpdateAktiv;

// Position and size of the text window, kept for the run.
extern tFormular TextFensterFormular;

// Last format and file of the standard export, kept for the run.
extern tExportFormat ExportFormat;

// The Zenrol access settings with which the Zenrol database was last opened.
extern tZenrolZugriff ZenrolZugriffAktiv;

// The program runs inside a central Zenrol installation, and its folder.
extern bool ZentralModus;
extern QString ZentralVerzeichnis;
