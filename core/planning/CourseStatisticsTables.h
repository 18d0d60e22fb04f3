#pragma once
// The two tables of the course statistics window: the numbered summary of
// the last recount's statistics, and the assigned pupils per class and
// course. Plain tables; the window shows them and hides what they mark
// hidden.

#include <QList>
#include <QMap>
#include <QString>

#include "core/state/KibRecords.h"
#include "platform/GridTable.h"

// Header "#", "Beschreibung", "Wert" and the fifteen rows 1 … 3.3; the
// group rows have an empty "Wert".
kib::GridTable KursStatSummenTabelle(const tStatistik& statistik);

struct ClassCourseDistribution {
  // Row 0 "Kl.", "Sum.", one column per course; the class rows by year
  // group, then letter (CompareClassCodes); the last row "Summen". Counts
  // of 0 are empty.
  kib::GridTable Tabelle;
  QList<bool> ZeileVerborgen;   // per row of Tabelle (row 0 never)
  QList<bool> SpalteVerborgen;  // per column (column 0 never)
  QList<int> KursIDs;           // per column: the course of the column, -1 for "Kl." and "Sum."
};

// Counts every choice whose assignment is a course of `kurse` in the first
// column headed by that course's short name and in the row of the pupil's
// class (exact code); choices without such a column or row count nowhere.
// Rows and columns without a count are hidden. With no course or no class
// the table is the header "Kl.", "Sum." over one empty row.
// Header colour (BGR) of a column of the class-by-course table under the
// colour mode: 0 the fill-state colour, 1 the own colour of the course that
// the header names (white without one); -1 (no colour) in mode 2.
int KursStatKopfFarbe(const QString& kopf, int farbModus);

ClassCourseDistribution KlassenKursVerteilung(const QList<tKursDaten>& kurse, const QMap<int, tKlasse>& klassen,
                                              const QList<TKursWahl>& wahlen);
