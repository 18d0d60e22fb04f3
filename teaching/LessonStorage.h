#pragma once
// The lessons of the teaching assignment in the planning table UV: loading
// them into KibDat.lstUV, writing the whole list, writing one lesson, and
// appending the course lessons derived from the planned courses and the
// classes of their pupils (never stored).
//
// Every database error is reported once (ShowDBError) and answered False.
// `fortschritt` is the progress display of the calling window, null for
// none. The table name is always the open file's (GetKibTN("UV")); every
// value reaches SQL as a bound parameter.

#include <QChar>
#include <QList>
#include <QString>

#include "core/state/KibRecords.h"

class TDMKib;
class IKibProgress;
namespace kib {
class Dataset;
}

// lstUV := the rows of table UV in table order. False when the table cannot
// be read (lstUV unchanged) or a row fails (the rows before it stay).
bool LoadLstUVFromDB(TDMKib& dm, IKibProgress* fortschritt);
// Inserts every lesson of lstUV, IDs included, in one transaction that is
// rolled back when any insert fails: the table is then as before.
bool SaveLstUVToDB(TDMKib& dm, IKibProgress* fortschritt);
// The same for the lessons of `lst`.
bool InsertLessons(TDMKib& dm, const QList<tUnterricht>& lst, IKibProgress* fortschritt);
// Writes one class lesson: '+' inserts it with the next free ID (ud.ID
// takes it), 'e' changes and '-' deletes the row with ud.ID. True only when
// a row was inserted, changed or deleted; then one protocol line.
bool EditUV(TDMKib& dm, QChar mode, tUnterricht& ud);
// The lesson's fields into the current row of a query on table UV (in edit
// or insert); the ID only with `mitID`. -1 becomes NULL.
void Unterricht2KibQuery(const tUnterricht& ud, kib::Dataset& qryUV, bool mitID);
// The text of a lesson in the protocol: "5a, D, PUK: MEI (4) SCH (2) ".
QString UVProtokollText(const tUnterricht& ud);
// Appends the course lessons: one per visible planned course and class of
// its assigned pupils (course ID order, then class), with the IDs -1, -2, …
bool GetLstUVKurse(TDMKib& dm, IKibProgress* fortschritt);
// A course's additional-teacher hours as whole hours: the nearest whole
// number, halves to the even neighbour.
int GanzeStunden(double stunden);
