#pragma once
// The teaching-assignment window's actions on lessons and on what it shows.
// Each runs on the window's current cell and lesson (LessonWindow); the
// lesson dialog "Unterricht bearbeiten" saves through SaveUnterricht2DB.

#include <QChar>
#include <QString>

#include "core/state/KibRecords.h"
#include "teaching/gui/actions/LessonWindow.h"

// The position in lstUV of the lesson of the lesson grid's current row,
// found by its ID; -1 for none (or a course lesson refused as
// GetAktUnterrichtID refuses it).
int AktuellerUnterricht(LessonWindow& w, bool nurKlassenunterricht, const QString& aktionText);

// The one write path of a single lesson from the window ('+' add, 'e'
// change, '-' delete the lesson of lstUV with ud.ID): table, list and
// accounts (SchreibeUnterricht); with `refresh` '+' and 'e' redraw the cell
// and the current sums, '-' the whole matrix, and so does 'e' when another
// program deleted the lesson, moved it or changed a field of this change.
// True when the lesson stands as asked; false for an ID not in the list.
bool SaveUnterricht2DB(LessonWindow& w, QChar mode, tUnterricht ud, bool refresh);
// The open lesson dialog follows the current cell.
void AktUnterrichtsFenster(LessonWindow& w);

void AddUnterricht(LessonWindow& w);
// `at`: the dialog field to focus (the lesson grid's column), 0 none.
void EditUnterricht(LessonWindow& w, int at);
void DeleteUnterricht(LessonWindow& w);
void CopyUnterricht(LessonWindow& w);
void PasteUnterricht(LessonWindow& w);
// The pupil grid's single marked class lesson as the cell's class lesson.
void AddUnterrichtFromSchueler(LessonWindow& w);
// The single class lessons of the current class to other shown classes.
void CopyUVKlasse(LessonWindow& w);
// The shown class lessons of all shown classes / of the current class /
// of the current subject, after the question.
void DeleteUVAlle(LessonWindow& w);
void DeleteUVKlasse(LessonWindow& w);
void DeleteUVFach(LessonWindow& w);
// Shows the classes and subjects of a chosen hour table and offers its
// lessons.
void WaehleStundentafelUV(LessonWindow& w);
// A double click on a matrix cell: by UVParameter.DoppelKlickModus the
// teacher chooser (0) or the lesson dialog (1).
void MatrixDoppelKlick(LessonWindow& w);

void WaehleFaecher(LessonWindow& w);
void WaehleFaecherMitUnterricht(LessonWindow& w);
void WaehleKlassen(LessonWindow& w);
// The display settings dialog.
void ParameterIO(LessonWindow& w);
void Drucken(LessonWindow& w);
