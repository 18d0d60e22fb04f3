#pragma once
// The pupil list of one course, as the course grids show it on a right
// click: every pupil whose course choice holds the course in one column.

#include <QString>

class TDMKib;

// The pupils whose choices hold course `kursID` in column `feld` (W1, W2,
// W3 or ZW) as class, name and year group, sorted, in the chooser
// "<titel>: Schülerliste" (display only); none: the message
// "<titel>: Keine Schüler gefunden!". False when the list could not be read.
bool ShowCoursePupilList(TDMKib& dm, int kursID, const QString& feld, const QString& titel);
