#pragma once
// The class lessons of the teaching assignment and the pupils' performance
// rows in Zenrol (SchuelerLeistungsdaten, hanging on the pupils' section
// records in SchuelerLernabschnittsdaten): writing one lesson or the lessons
// of a class into the rows, comparing a class's lessons with them, and
// reading the rows of one class and subject for the pupil panel.
//
// A row without a course (Kurs_ID NULL) is a class lesson of that pupil; a
// row with a course belongs to a Zenrol course and is never written here.
// Only section rows whose pupil is a planning pupil (state.dicSchueler) take
// part. Every value reaches SQL as a bound parameter; in the central access
// mode every statement carries the owner condition.
//
// Writing: each pupil's rows are one transaction level inside one
// transaction per call, so a failed row is taken back alone, reported, and
// the other pupils go on; the change protocol lists only what was committed.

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

// Writes the class lesson at `LstID` of state.lstUV into the rows of the
// pupils of its class (all, or those of `SchuelerIDs`). A pupil without a
// row of the subject gets a new one; a row with a course is left alone; an
// equal row counts as present; a different one is replaced when
// `ReplaceIfExist`. On success the lesson's AnzahlSchueler becomes the sum
// of the counters (in memory only). False for a course lesson, when the
// rows could not be read, or when nothing could be committed. A lesson whose
// hours are not -1 or 0 to 99 is refused with a message naming it and a
// change-protocol line, and nothing is written.
bool Unterricht2ZenrolLA(tKibDat& state, int LstID, int SchulJahr, int Abschnitt, bool ReplaceIfExist,
                         TransferCounts& counts, const QString& SchuelerIDs = QString());

// Writes the class lessons at the positions `UVIDs` (each followed by ";")
// to the pupils of `Klasse` by the same rule per lesson. The lessons'
// AnzahlSchueler count the pupils of this run that now have them. Lessons
// with hours outside -1 and 0 to 99 are refused (one message naming them,
// a change-protocol line each), the others written; False when every
// lesson was refused.
bool UVIDs2ZenrolSchuelerLA(tKibDat& state, const QString& Klasse, int SchulJahr, int Abschnitt, bool ReplaceIfExist,
                            TransferCounts& counts, const QString& UVIDs, const QString& SchuelerIDs = QString());

// Lines "1 — pupil ID — position — Fach ist dem Schüler nicht zugewiesen" and
// "2 — pupil ID — position — differences" for every pupil of the class and
// every class lesson of `UVIDs` whose first row of the subject is missing or
// differs (a row with a course is compared too).
bool GetUVFehlerFromZenrolSchuelerLA(const tKibDat& state, IKibProgress* progress, QStringList& slErgebnisse,
                                     const QString& Klasse, int SchulJahr, int Abschnitt, const QString& UVIDs,
                                     const QString& SchuelerIDs = QString());

// The rows of the pupils of `Klasse` in subject `Fach_ID`, one entry per
// row (Art 'K' without, 'D' with a course, Kurs_Bez of the Zenrol course);
// with `GanzeKlasse` a pupil without a row gets an entry with an empty
// lesson.
bool GetLstSchuelerUVFromZenrol(const tKibDat& state, int SchulJahr, int Abschnitt, int Fach_ID, const QString& Klasse,
                                bool GanzeKlasse, QList<tSchuelerUV>& liste);
// An entry of that list holds the lesson as it stands (the panel's "#"
// mark): kind, course kind, teachers, hours, both flags and the course name
// are equal (texts exactly).
bool PupilRowEqualsLesson(const tUnterricht& zenrol, const tUnterricht& ud);

// --- the whole plan -----------------------------------------------------------
// The positions in `lstUV` of the cells of the shown classes and subjects
// that hold exactly one lesson (course lessons count when `mitKursen`), row
// by row in the order of the shown classes, then of the shown subjects.
QList<int> SingleLessonCells(const QList<tUnterricht>& lstUV, const QStringList& klassen, const QList<int>& faecher,
                             bool mitKursen);
// Transfers each lesson of `positionen` to all pupils of its class and adds
// up the counters; one progress step per lesson. Lessons that fail (course
// lessons among them) are left out of the totals. A lesson with hours
// outside -1 and 0 to 99 is not written: its text goes to `abgelehnt` and,
// as a line, to the change protocol. Answers the number of lessons written.
int SyncPlanWithZenrol(tKibDat& state, const QList<int>& positionen, bool ReplaceIfExist, IKibProgress* progress,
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
