#pragma once
// The teaching-assignment window's imports, exports and loading: the
// questions, the chooser and the refresh around the file readers and
// writers of teaching/LessonFileImport and teaching/LessonExport.

#include <QList>

#include "core/state/KibRecords.h"
#include "teaching/gui/actions/LessonWindow.h"

// Zenrol courses of the period (with Zenrol access), then UVNeuLaden.
void Neuladen(LessonWindow& w);
// Table UV again, the course lessons, the accounts and a full refresh.
void UVNeuLaden(LessonWindow& w);

void ExportUVExcel(LessonWindow& w);
void ExportUVStandard(LessonWindow& w);
void ExportUVSchnittstelleZenrol(LessonWindow& w);
void ImportUVZenrol(LessonWindow& w);
void ImportUVSchnittstelleZenrol(LessonWindow& w);
void ImportUVUntis(LessonWindow& w);
// The lessons chosen from an import file: after the deletion question
// the shown class lessons (on "Ja") are replaced by them, or they are
// added, in one transaction; then one full refresh.
void ImportierteUnterrichteSpeichern(LessonWindow& w, const QList<tUnterricht>& gewaehlt);
