#pragma once
// What the teaching assignment writes out: the interface file "Kurse.Dat" in
// its lesson variant (read back by the interface import and by other
// programs of the Zenrol family) and the table of the Excel export.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/state/KibRecords.h"
#include "platform/GridTable.h"

class IKibProgress;

// Whether a code is that of a planning teacher.
using TeacherTest = std::function<bool(const QString& code)>;

// The first line of the lesson variant.
QString KurseDatUVKopf();
// One line per lesson: course short name (course lessons), class (class
// lessons), year, section, ASD year group of the class, subject code, course
// kind, hours twice (empty for -1), teacher, "J"/"N" class lesson, "J"/"N"
// epochal, an empty school number, and only for an additional teacher who
// is a planning teacher his hours and code. A "|" or a line break inside a
// value becomes a blank, as in the course variant, so no field shifts.
QString KurseDatUVZeile(const tUnterricht& ud, int schuljahr, int abschnitt, const TeacherTest& istLehrer);
// The header and a line for every lesson of `lstUV` in list order.
QStringList KurseDatUVZeilen(const QList<tUnterricht>& lstUV, int schuljahr, int abschnitt,
                             const TeacherTest& istLehrer);
// Writes the lines in Windows-1252 with CRLF into `file` (as a whole, with
// the rights of the file-access rule); one progress step per lesson. False
// with `fehler` = "Die Datei '<file>' konnte nicht geschrieben werden!".
bool ExportUVKurseDat(const QString& file, const QList<tUnterricht>& lstUV, int schuljahr, int abschnitt,
                      const TeacherTest& istLehrer, IKibProgress* progress, QString& fehler);

// File name of the Excel export in the temporary folder.
QString UVExcelDateiname(const QString& tempPath);
// The matrix grid as the Excel export writes it: every row of its snapshot
// (both header rows included) as a data row, cell texts as shown, its
// column widths.
kib::GridTable UVExcelTabelle(const kib::GridTable& matrix);
