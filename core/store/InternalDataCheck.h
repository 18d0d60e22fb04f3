#pragma once
// The internal data check: course-choice rows carry a copy of their pupil's
// data and the kind and subject of their deciding course, courses carry the
// IDs of their subject and year group beside the codes. After master data
// changed (a copy from Zenrol, a school-year change) these copies drift; the
// check repairs what it can, reports what it cannot and, when asked, deletes
// the choice rows whose pupil is gone or that assign a pupil to the same
// course twice.

#include <QString>
#include <QStringList>

class TDMKib;
class IKibProgress;
struct tKibDat;

// The head of a check report: "Interner Datenabgleich", 22 "=", date, time,
// user and an empty line.
QStringList InternerDatenabgleichKopf();

// Walks table KursWahlen (every row, no profile) and then table Kurse of the
// planning database open on dm, one transaction per table, and appends its
// findings to `list` (">>> keine Fehler gefunden" when there were none).
// state.dicSchueler must hold the planning pupils. Runs as a bulk operation.
// False after a database error (reported; that table's changes are rolled
// back).
bool DatenInternAbgleichen(TDMKib& dm, tKibDat& state, QStringList& list, bool mitHeader, bool loeschen,
                           IKibProgress* fenster);
