#pragma once
// The school record (table EigeneSchule): read from a query result of either
// database, with the settings memo, and shown as the school's status text.

#include <QString>

#include "core/state/KibRecords.h"
#include "platform/SqlDb.h"

// The first row of an EigeneSchule result, with its settings memo.
// PlanungsModus keeps its value; so do Schuljahr and Abschnitt when the
// result gives no valid pair (no row, or NULL values).
bool ReadEigeneSchule(const kib::SqlRows& rows, tZenroldaten& d);
// Applies the settings memo (column Einstellungen) to d: defaults first, then
// the keys of the sections [Farben], [Einstellungen] and [MaxZeichen]. Any
// other header ends the current section.
void ReadZenrolEinstellungen(const QString& memo, tZenroldaten& d);
// "Schulnr.:  …", "Schuljahr: …", "Schule: " and the school's names, joined
// by the separator; labels only with bold. Empty before a school year is set.
QString GetSchulInfoText(const tZenroldaten& d, const QString& separator, bool bold);
