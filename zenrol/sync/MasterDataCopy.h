#pragma once
// The planning database's copy of ten Zenrol master tables (school record,
// teachers, teacher qualifications, subjects, pupils, classes, year groups,
// course kinds, hour tables, hour-table subjects): whether it is
// incomplete, and replacing it by the current Zenrol rows.

#include <QString>
#include <QStringList>

class TDMKib;
class TZenrolQuery;
class IKibProgress;
struct tKibDat;

// The ten key words in copy order.
const QStringList& StammdatenSchluessel();

// Opens "SELECT <fields> FROM <table> <filter>" for one key word ("Lehrer",
// "Schueler", "Faecher" ...) on `query`, with the owner condition in the
// central access mode. `fields` is "*" or one column. The number of rows,
// or -1 for an unknown key word, a closed Zenrol database or a failed query.
int OpenQryZenrolStammdaten(const QString& schluessel, const QString& fields, TZenrolQuery& query);

// True when the row counts of eight Zenrol tables and their planning copies
// differ. False in planning mode and while either database is closed (then
// nothing is queried).
bool StammdatenUnvollstaendig(TDMKib& dm, const tKibDat& state);

// Replaces each planning master table by the current Zenrol rows, each
// table emptied and filled in one transaction that is rolled back when a
// row cannot be written (the table keeps its old rows). A Zenrol table
// without matching rows leaves its copy untouched. True only when all ten
// tables were copied; then state.SchulDaten takes the Zenrol school record
// but keeps its own school year, section and planning mode.
bool Stammdatenabgleichen(TDMKib& dm, tKibDat& state, IKibProgress* fenster);
