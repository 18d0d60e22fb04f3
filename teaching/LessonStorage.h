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
#include <optional>

#include "core/state/KibRecords.h"
#include "platform/SqlDb.h"

class TDMKib;
class IKibProgress;
namespace kib {
class Dataset;
}

// lstUV := the rows of table UV in table order. False when the table cannot
// be read (lstUV unchanged) or a row fails (the rows before it stay).
bool LoadLstUVFromDB(TDMKib& dm, IKibProgress* fortschritt);
// Inserts every lesson of lstUV, IDs included, in one transaction that is
// rolled back when any insert fails: the table is then as before. Lessons
// with hours out of range are refused before anything is written.
bool SaveLstUVToDB(TDMKib& dm, IKibProgress* fortschritt);
// The same for the lessons of `lst`.
bool InsertLessons(TDMKib& dm, const QList<tUnterricht>& lst, IKibProgress* fortschritt);

// Every write of a lesson's hours goes through this check, whatever the
// lesson's source: true when the hours of all lessons are 0 to 99 or -1
// (unset); otherwise the lessons and their hours are named in one message
// (nothing is written then).
bool LessonHoursStorable(const QList<tUnterricht>& lessons);

// Deletes stored lessons by their IDs, one after another, through one
// statement prepared on first use: a bulk deletion inside the caller's
// transaction costs one statement step per lesson. Delete(ud) is EditUV's
// '-': true only when the row of ud.ID was deleted, then one protocol line;
// false for an ID without a row, and after a database error (reported).
class LessonRowDeletion {
 public:
  explicit LessonRowDeletion(TDMKib& dm) : m_dm(dm) {}
  bool Delete(const tUnterricht& ud);

 private:
  TDMKib& m_dm;
  std::optional<kib::SqlStatement> m_delete;
  bool m_unique = false;  // ID is the table's INTEGER PRIMARY KEY
};

// Writes one class lesson: '+' inserts it with the next free ID (ud.ID
// takes it), 'e' changes and '-' deletes the row with ud.ID. True only when
// a row was inserted, changed or deleted; then one protocol line. 'e'
// writes every column: a window that holds lessons another program may
// change meanwhile writes its changes with ChangeUV.
bool EditUV(TDMKib& dm, QChar mode, tUnterricht& ud);

// What became of a change of one stored lesson.
enum class LessonChange {
  Written,    // every changed field was written
  Unchanged,  // nothing to write: no field changed, or the table holds the change already
  Conflict,   // another program changed a field this change changes too: that field kept its stored value
  Gone,       // the lesson is no longer in the table: nothing written
  Failed      // a database error (reported): nothing written
};

struct LessonChangeResult {
  LessonChange result = LessonChange::Failed;
  // The lesson as the table holds it afterwards (Written, Unchanged,
  // Conflict), with the changes of other programs to the other fields.
  tUnterricht stored;
  // Conflict: one line per field the other program changed ("Lehrkraft:
  // „EKL“ (nicht gespeichert: „SCH“)").
  QStringList conflicts;
};

// Writes the change of the lesson `loaded` (the lesson as this program read
// it) to `ud` by its ID, inside one write transaction: only the fields in
// which `ud` differs from `loaded` are written, so what another program
// changed in the other fields stays. A field whose stored value differs from
// the loaded one, and not already by the same change, is not overwritten
// but reported. A lesson that is gone is reported as such. One protocol line
// when anything was written. A course lesson (negative ID) gives Failed
// without a word. An ID that more than one row holds (an older file without
// the key) gives Failed with a message naming those rows ("nicht
// eindeutig"); nothing is written.
LessonChangeResult ChangeUV(TDMKib& dm, const tUnterricht& loaded, const tUnterricht& ud);

// `basis` with every stored field in which `after` differs from `before`
// taken from `after`: the changes a user made to `before`, carried onto the
// lesson as it stands now. The ID stays that of `basis`.
tUnterricht ApplyLessonChanges(tUnterricht basis, const tUnterricht& before, const tUnterricht& after);
// The lesson's fields into the current row of a query on table UV (in edit
// or insert); the ID only with `mitID`. -1 becomes NULL.
void Unterricht2KibQuery(const tUnterricht& ud, kib::Dataset& qryUV, bool mitID);
// The text of a lesson in the protocol: "5a, D, PUK: MEI (4) SCH (2) ".
QString UVProtokollText(const tUnterricht& ud);
// Appends the course lessons: one per visible planned course and class of
// its assigned pupils (course ID order, then class), with the IDs -1, -2, …
bool GetLstUVKurse(TDMKib& dm, IKibProgress* fortschritt);
// A course's additional-teacher hours as whole hours: the nearest whole
// number, halves to the even neighbour; beyond int saturated, NaN 0.
int GanzeStunden(double stunden);
