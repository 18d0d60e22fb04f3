#pragma once
// The teaching-assignment window's exchange with Zenrol (page "Zenrol"):
// the class lessons into the pupils' performance rows, the comparison of a
// class, and the reader of the pupil panel.

#include <QString>
#include <functional>

#include "teaching/gui/actions/LessonWindow.h"

// Writes the selected class lesson into the rows of its class's pupils.
void SyncUnterrichtMitZenrol(LessonWindow& w);
// Writes every shown cell's single lesson into the rows of its class.
void SyncUVMitZenrol(LessonWindow& w);
// The selected class lesson / the class's single lessons to the pupils
// marked in the pupil grid.
void Unterricht2ZenrolSchueler(LessonWindow& w);
void UVKlasse2ZenrolSchueler(LessonWindow& w);
// Lists where the pupils' rows differ from the class's single lessons.
void ZeigeKlassenUVUnterschiede(LessonWindow& w);
// What fills lstSchuelerUV for the pupil panel (subject ID, class): the
// Zenrol rows of the cell's pupils; null without Zenrol access.
std::function<bool(int fachID, const QString& klasse)> SchuelerUVLeser();
