#pragma once
// The pupils' performance rows in Zenrol (SchuelerLeistungsdaten, hanging on
// the pupils' section records in SchuelerLernabschnittsdaten) as the class
// lessons of the teaching assignment meet them: writing lessons into the
// rows of a class's pupils, comparing lessons with the rows, and reading
// the rows of one class and subject. The lessons come as records; which
// lessons, and what is refused before anything is written, is decided by
// the teaching assignment.
//
// A row without a course (Kurs_ID NULL) is a class lesson of that pupil; a
// row with a course belongs to a Zenrol course and is never written here.
// Only section rows whose pupil is a planning pupil (state.dicSchueler) take
// part. Every value reaches SQL as a bound parameter; in the central access
// mode every statement carries the owner condition.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/state/KibRecords.h"
#include "core/store/RowReaders.h"

struct tKibDat;
class IKibProgress;

// The three counters of a transfer.
struct TransferCounts {
  int Aufnahmen = 0;    // rows inserted
  int Ersetzungen = 0;  // rows replaced
  int Vorhanden = 0;    // rows found equal

  TransferCounts& operator+=(const TransferCounts& o) {
    Aufnahmen += o.Aufnahmen;
    Ersetzungen += o.Ersetzungen;
    Vorhanden += o.Vorhanden;
    return *this;
  }
};

// A section row of a class whose pupil is a planning pupil.
struct SectionRow {
  int ID = -1;  // SchuelerLernabschnittsdaten.ID
  tSchueler Schueler;
};

// The IDs of a list whose entries are each followed by ";" (pupils,
// lessons); entries that are no number are left out.
QList<qint64> ListedIds(const QString& ids);

// The text of a failed access to the rows, above the database's message.
QString PupilLessonRowsError();

// The section rows of `klasse` in the school year and section, in ID order;
// only planning pupils, and with `schuelerIDs` (IDs each followed by ";")
// only those pupils. False when the query failed (reported by the query
// layer).
bool ReadClassSectionRows(const tKibDat& state, const QString& klasse, int schulJahr, int abschnitt,
                          const QString& schuelerIDs, QList<SectionRow>& rows);

// Column values of a performance row for a lesson, in the order they are
// written: ID (only when ldID is not -1), Abschnitt_ID, Fach_ID, FachLehrer,
// Zusatzkraft, Kursart, KursartAllg, Wochenstunden, WochenstdZusatzkraft,
// SchulnrEigner, AufZeugnis, VorherAbgeschl. Unset values (-1) are NULL.
struct PerformanceRowValues {
  QStringList columns;
  QVariantList values;
};
PerformanceRowValues Unterricht2ZenrolQuery(const tUnterricht& UD, qint64 LDID, int LAID, qint64 schulnrEigner);

// The row equals the lesson in subject, teachers, course kinds, hours and
// both flags (texts exactly, NULL integers as -1).
bool UnterrichtGleichZenrol(const tUnterricht& UD, const TZenrolRow& row);
// The labels of the differing fields, the last compared first ("Zeugnis,
// Lehrkraft"); empty when none differs.
QString GetUnterschiedUnterrichtZenrol(const tUnterricht& UD, const TZenrolRow& row);

// --- writing ----------------------------------------------------------------
// How a write takes back a failure: a pupil's rows of all the lessons
// together (the transfer of chosen lessons of a class), or each lesson of a
// pupil alone, with the first error of each lesson shown and its protocol
// lines kept together (one lesson, and the whole plan class by class).
enum class RowLevels { Pupil, PupilAndLesson };

// What a write gives back per lesson.
struct PupilLessonResult {
  TransferCounts counts;
  int anzahl = 0;  // pupils that have the lesson after the run
};

// Writes the class lessons `lessons` into the rows of the pupils of
// `klasse` (all, or those of `schuelerIDs`), in one transaction level with
// a level per pupil (and lesson, by `levels`): a pupil without a row of the
// subject gets a new one; a row with a course is left alone; an equal row
// counts as present; a different one is replaced when `replace`. The class's
// section rows are read once and each pupil's rows once for all lessons; a
// failed row is taken back alone, reported (the first of each level shown,
// the others protocolled) and the other pupils go on; the protocol names a
// lesson with its class when `mitKlasse`. `results` follows the order of
// `lessons` (with RowLevels::Pupil the counters are kept on the first).
// False when the rows could not be read or nothing could be committed.
bool WriteLessonsToPupils(const tKibDat& state, const QString& klasse, int schulJahr, int abschnitt,
                          const QList<tUnterricht>& lessons, bool replace, const QString& schuelerIDs, bool mitKlasse,
                          RowLevels levels, QList<PupilLessonResult>& results);

// --- reading ----------------------------------------------------------------
// Lines "1 — pupil ID — lesson ID — Fach ist dem Schüler nicht zugewiesen"
// and "2 — pupil ID — lesson ID — differences" for every pupil of the class
// and every lesson of `lessons` whose first row of the subject is missing or
// differs (a row with a course is compared too). One progress step per
// pupil.
bool ComparePupilRows(const tKibDat& state, IKibProgress* progress, QStringList& lines, const QString& klasse,
                      int schulJahr, int abschnitt, const QList<tUnterricht>& lessons, const QString& schuelerIDs);

// The rows of the pupils of `Klasse` in subject `Fach_ID`, one entry per
// row (Art 'K' without, 'D' with a course, Kurs_Bez of the Zenrol course);
// with `GanzeKlasse` a pupil without a row gets an entry with an empty
// lesson.
bool GetLstSchuelerUVFromZenrol(const tKibDat& state, int SchulJahr, int Abschnitt, int Fach_ID, const QString& Klasse,
                                bool GanzeKlasse, QList<tSchuelerUV>& liste);
