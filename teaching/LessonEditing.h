#pragma once
// Writing single lessons of the teaching assignment: the one write path
// (table UV, KibDat.lstUV and the teacher accounts together), the booking
// of a lesson's hours, the bulk deletion of the shown class lessons and
// the lessons an hour table adds to the classes of its year group.
//
// The accounts hold list positions. A deletion moves every later position
// down, so after each deletion the accounts are rebuilt (DicLehrerUVBilden)
// rather than left to list wrong lessons until the next reload.

#include <QChar>
#include <QList>
#include <QString>

#include "core/state/KibRecords.h"
#include "teaching/LessonStorage.h"

class TDMKib;
class IKibProgress;

// Books `ud` at position `lstID` of lstUV: '+' books it in (it already
// stands there), '-' books out the lesson now at lstID, 'e' books out the
// lesson now at lstID and books in `ud` in its place.
void BucheUnterricht2LehrerUV(QChar mode, const tUnterricht& ud, int lstID);

// The write path of one lesson: the table first (nothing else when that
// fails), then lstUV and the accounts. '+' appends (ud takes its new ID).
// 'e' writes only the fields in which ud differs from the entry at lstID,
// the lesson as loaded (ChangeUV); the entry and ud then take the lesson as
// stored, with what another program changed in the other fields (a conflict
// is reported and keeps the other program's value). '-' removes the entry.
// A lesson another program deleted leaves lstUV in both modes ('e' reports
// it; for '-' the lesson is gone as wanted). With `kontenBuchen` false the
// accounts are left to the caller (a bulk run rebuilds them once).
// Written: as asked; Unchanged ('e'): nothing to write; Conflict, Gone:
// see above; Failed: nothing changed.
LessonChange SchreibeUnterricht(TDMKib& dm, QChar mode, tUnterricht& ud, int lstID, bool kontenBuchen = true);

// Whether `code` is an entry of a list of codes each followed by ";".
bool IstListenEintrag(const QString& code, const QString& liste);

// The positions of lstUV that a deletion of the lessons of `klassen` and
// `faecher` (empty: every subject) removes, highest first: class lessons
// only; course lessons are never deleted.
QList<int> DeleteUVPositionen(const QString& klassen, const QString& faecher);

// Deletes those lessons in one transaction. On any failure the table,
// lstUV and the accounts are as before and the answer is False.
bool LoescheUnterrichte(TDMKib& dm, const QString& klassen, const QString& faecher, IKibProgress* fortschritt);

// Replaces those lessons by the class lessons `neu` in one transaction:
// the lessons are deleted, then `neu` is inserted with IDs from the table's
// highest remaining ID + 1 on, so they never clash with the lessons of other
// classes and subjects that stay. Afterwards lstUV holds the remaining
// lessons followed by `neu` with their IDs, and the accounts count them. On
// any failure the table, lstUV and the accounts are as before and the answer
// is False; so too, before anything is deleted, when a lesson of `neu` has
// hours out of range (named in a message). Without classes nothing is
// deleted: `neu` is only added.
bool ReplaceClassLessons(TDMKib& dm, const QString& klassen, const QString& faecher, QList<tUnterricht> neu,
                         IKibProgress* fortschritt);

// The classes (codes of the year group of the hour table) and subjects
// (codes of its subjects, each once), each code followed by ";".
void StundentafelFilter(int stundentafelID, QString& klassen, QString& faecher);

// The class lessons the hour table adds: one per subject of the table and
// class of its year group, unless lstUV or a lesson made before in the
// same list already holds that subject in that class.
QList<tUnterricht> StundentafelUnterrichte(int stundentafelID);

// Writes those lessons in one transaction ('+'); on any failure the table,
// lstUV and the accounts are as before and the answer is False.
bool SchreibeStundentafelUnterrichte(TDMKib& dm, int stundentafelID, IKibProgress* fortschritt);
