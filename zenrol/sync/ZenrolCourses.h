#pragma once
// Zenrol courses and their additional teachers: reading them into KibDat,
// finding a course of one side on the other, taking a Zenrol course into the
// planning table Kurse, writing a planned course into Zenrol and editing or
// deleting Zenrol courses.
//
// The school year and section are those of the planning data
// (KibDat.SchulDaten). A link (tKursDaten.RK_ID, tZenrolKurs.Kurs_ID) counts
// only inside that period: a planned course whose link names a Zenrol course
// of another period, or none, is looked up by its key fields instead.
//
// Every value reaches SQL as a bound parameter. Zenrol rows are written at
// once; a failure is reported through ShowDBError and answered with the
// operation's error result, no exception leaves these functions.

#include <QChar>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/state/KibRecords.h"

class TDMKib;
class TZenrolQuery;
class IKibProgress;
namespace kib {
class Dataset;
}

// A WHERE part (with its leading "WHERE" for Zenrol, without it for the
// planning dataset) and the values of its "?" placeholders.
struct TSqlFilter {
  QString Where;
  QVariantList Params;
};

// --- readers -----------------------------------------------------------------
// dicZenrolKurse := the visible Zenrol courses (with ImportAktLA those of the
// planning period; with AufProfilFiltern those that fit the course profile),
// year groups as ASD codes; then dicZenrolKursLehrer is reloaded and each
// course with a course-teacher row gets Zusatzkraft and WochenstdZK from it.
bool GetDicZenrolKurse(bool AufProfilFiltern, bool ImportAktLA);
// dicZenrolKursLehrer := per course its course-teacher row of the lowest
// teacher ID, teacher code from the planning teachers.
bool GetDicZenrolKursLehrer();

// --- finding a course on the other side -----------------------------------------
// The Zenrol filter of a planned course: its link together with the
// planning period when it has one, otherwise (or with byKey) its key fields.
// An empty ASD code matches only a Zenrol course with a NULL or empty one.
TSqlFilter GetZenrolKursFilterKey(const tKursDaten& kurs, bool byKey = false);
// The planning filter of a Zenrol course: its link when it has one (and not
// byKey), otherwise its key fields; an empty ASD code adds no condition.
TSqlFilter GetKursFilter(const tZenrolKurs& kurs, bool byKey = false);
// True with `query` on the first match; False with `query` reopened on all
// Zenrol courses (a failed query: "Fehler bei Datenbankabfrage in der Tabelle
// Kurse"). The course behind the link counts only while short name, year
// group, subject and course kind agree; otherwise the key fields decide.
bool FindKursInZenrolKurse(const tKursDaten& kurs, TZenrolQuery& query);
// The same on the planning table Kurse.
bool FindZenrolKursInKurse(TDMKib& dm, const tZenrolKurs& kurs, kib::Dataset& query);
// True and the matching Zenrol course's ID (-1 for NULL) when there is one.
bool ExistZenrolKurs(const tKursDaten& kurs, int& id);

// --- writers -------------------------------------------------------------------
// Takes a Zenrol course into the planning table: -1 the table could not be
// read, 0 unchanged, 1 new course (KI := its ID), 2 updated, 3 a hidden
// planned twin (nothing written). text := the result text. Without
// `verknuepfen` the planned course's link (RK_ID) stays as it is and a new
// course gets none: a course read from a file has no Zenrol ID.
int ImportKursFromZenrolKurs(TDMKib& dm, const tZenrolKurs& zk, int& KI, QString& text, bool verknuepfen = true);
// Writes a planned course into Zenrol: -1 error, 0 unchanged, 1 new Zenrol
// course, 2 updated. zenrolID := the Zenrol course's ID. The planned course
// then stores that ID as its link (RK_ID), and the additional teacher is
// written (a changed one replaces the row Zenrol showed, an empty one
// removes it). A link is followed only to a Zenrol course of the same short
// name, year group, subject and course kind: a freed ID that Zenrol gave to
// another course (a parallel one of the same kind included) is left alone,
// and the course is found by its key fields or created anew and linked
// again.
int ExportKursToZenrolKurse(TDMKib& dm, const tKursDaten& kd, int& zenrolID, QString& text);
// The course-teacher row of teacher `sZK` (a planning teacher code) of the
// course: -2 unknown or empty code, -1 error, 0 unchanged, 1 new, 2 share
// changed. Rows of other teachers stay.
int EditKursLehrer(int kursID, const QString& sZK, double anteil);
// Deletes every course-teacher row of the course: True on success.
bool DeleteKursLehrer(int kursID);
// Mode '-' deletes the course (with KursBelegungLoeschen its memberships
// first), mode 'e' writes its fields (with AufLDUebertragen also into the
// members' performance rows) and its additional teacher. False after any
// failed step: the caller's Zenrol transaction then takes back what was
// written (the planned courses' links to a deleted course are the caller's
// too, see UnlinkPlannedCourses).
bool EditZenrolKurs(const tZenrolKurs& zk, bool KursBelegungLoeschen, QChar Mode, bool AufLDUebertragen);
// Deletes the visible Zenrol courses of the planning period that fit the
// course profile, each with its memberships and course teachers;
// `geloescht` := the IDs of the deleted courses.
bool LoescheAlleZenrolLAKurse(IKibProgress* Sender, const QString& Hinweis, QList<int>* geloescht = nullptr);

// A deleted Zenrol course's ID is free for the next new one, so no planned
// course may keep it as its link. UnlinkPlannedCourses clears RK_ID of every
// planned course pointing to the Zenrol course (hidden ones included) in
// the planning file; it throws kib::SqlError and runs inside the caller's
// planning transaction. ForgetPlannedCourseLinks does the same in
// dicKursDaten once that transaction committed.
void UnlinkPlannedCourses(TDMKib& dm, int zenrolKursID);
void ForgetPlannedCourseLinks(int zenrolKursID);
// Column maximum + 1 of Zenrol Kurse.ID, 1 for an empty table, -1 after an
// error (reported).
qint64 GetNextZenrolKurseID();

// The owner school number written into Zenrol rows: that of the open access,
// else that of the Zenrol school record; False in the central access mode
// without a positive number.
bool ZenrolSchulnrEignerFuerSchreiben(qint64& nr);
