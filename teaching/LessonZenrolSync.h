#pragma once
// The class lessons of the teaching assignment and the pupils' performance
// rows in Zenrol: which lessons are written into the rows (one lesson, the
// lessons of a class, the single lessons of the whole shown plan), what is
// refused before anything is written (hours no week can hold), the pupils'
// counts the lessons keep in memory, and the texts of the results and of the
// difference list. The rows themselves are read and written by
// zenrol/sync/PupilLessonRows.
//
// A lesson is named by its ID (tUnterricht.ID); the first lesson of
// KibDat.lstUV with that ID is meant (LessonPosition).

#include <QList>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"
#include "zenrol/sync/PupilLessonRows.h"

struct tKibDat;
class IKibProgress;

// Writes the class lesson `lessonID` of state.lstUV into the rows of the
// pupils of its class (all, or those of `SchuelerIDs`). A pupil without a
// row of the subject gets a new one; a row with a course is left alone; an
// equal row counts as present; a different one is replaced when
// `ReplaceIfExist`. On success the lesson's AnzahlSchueler becomes the sum
// of the counters (in memory only). False for a course lesson, for an ID
// not in the list, when the rows could not be read, or when nothing could
// be committed. A lesson whose hours are not -1 or 0 to 99 is refused with
// a message naming it and a change-protocol line, and nothing is written.
bool Unterricht2ZenrolLA(tKibDat& state, qint64 lessonID, int SchulJahr, int Abschnitt, bool ReplaceIfExist,
                         TransferCounts& counts, const QString& SchuelerIDs = QString());

// Writes the class lessons with the IDs `UVIDs` (each followed by ";")
// to the pupils of `Klasse` by the same rule per lesson. The lessons'
// AnzahlSchueler count the pupils of this run that now have them. Lessons
// with hours outside -1 and 0 to 99 are refused (one message naming them,
// a change-protocol line each), the others written; False when every
// lesson was refused.
bool UVIDs2ZenrolSchuelerLA(tKibDat& state, const QString& Klasse, int SchulJahr, int Abschnitt, bool ReplaceIfExist,
                            TransferCounts& counts, const QString& UVIDs, const QString& SchuelerIDs = QString());

// Lines "1 — pupil ID — lesson ID — Fach ist dem Schüler nicht zugewiesen"
// and "2 — pupil ID — lesson ID — differences" for every pupil of the class
// and every class lesson of `UVIDs` whose first row of the subject is
// missing or differs (ComparePupilRows).
bool GetUVFehlerFromZenrolSchuelerLA(const tKibDat& state, IKibProgress* progress, QStringList& slErgebnisse,
                                     const QString& Klasse, int SchulJahr, int Abschnitt, const QString& UVIDs,
                                     const QString& SchuelerIDs = QString());

// An entry of GetLstSchuelerUVFromZenrol's list holds the lesson as it stands (the panel's "#"
// mark): kind, course kind, teachers, hours, both flags and the course name
// are equal (texts exactly).
bool PupilRowEqualsLesson(const tUnterricht& zenrol, const tUnterricht& ud);

// --- the whole plan -----------------------------------------------------------
// The IDs of the lessons in the cells of the shown classes and subjects that
// hold exactly one lesson of `lstUV` (course lessons count when
// `mitKursen`), row by row in the order of the shown classes, then of the
// shown subjects.
QList<qint64> SingleLessonCells(const QList<tUnterricht>& lstUV, const QStringList& klassen, const QList<int>& faecher,
                                bool mitKursen);
// Transfers each lesson of `lessonIDs` to all pupils of its class and adds
// up the counters; one progress step per lesson. Lessons that fail (course
// lessons among them) are left out of the totals. A lesson with hours
// outside -1 and 0 to 99 is not written: its text goes to `abgelehnt` and,
// as a line, to the change protocol. Answers the number of lessons written.
int SyncPlanWithZenrol(tKibDat& state, const QList<qint64>& lessonIDs, bool ReplaceIfExist, IKibProgress* progress,
                       TransferCounts& totals, QStringList* abgelehnt = nullptr);
// The instruction above the lessons refused for their hours.
QString NotTransferredText();

// "Zuweisungen: n\rBereits vorhanden: n\rErsetzungen: n"
QString TransferResultText(const TransferCounts& z);

// --- the difference list --------------------------------------------------------
// Title and columns of the chooser that shows the differences of a class.
QString DifferenceListTitle(const QString& klasse);
QString DifferenceListHeader();
// The lines of GetUVFehlerFromZenrolSchuelerLA as chooser rows: first and
// last name — "Fach nicht gefunden" / "Fachzuweisung unterschiedlich" /
// "unbekannt" — subject code — explanation. Lines of unknown pupils stay.
QStringList DifferenceListRows(const tKibDat& state, const QStringList& fehler);
