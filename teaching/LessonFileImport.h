#pragma once
// The readers of the teaching-assignment imports: the interface file
// "Kurse.Dat" (lesson variant), the timetable program's lesson file
// "GPU002.txt", and the class lessons that Zenrol holds in the pupils'
// performance rows. They return lessons and never write; the chooser shows
// the lessons as rows, and the chosen list positions lead back to the
// parsed lessons, so no text is split twice.
//
// "Shown" lists are the display settings' lists of codes, each followed by
// ";"; a list of a single blank stands for all.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/state/KibRecords.h"

struct tKibDat;
class IKibProgress;

// A lesson of an import file with the school year and section of its line
// (0 when the line has none).
struct ImportedLesson {
  tUnterricht UD;
  int Schuljahr = 0;
  int Abschnitt = 0;
};

// The code is an entry of a shown list (ignoring case), or the list is a
// single blank.
bool IsShown(const QString& code, const QString& shownList);

// --- Kurse.Dat ---------------------------------------------------------------
// The class-lesson lines ("J" in field 11) of known subjects whose subject
// and class are shown; with `nurAbschnitt` only those of that year and
// section. The header and course lines are never taken. Lessons are class
// lessons on the report, course kind and general kind from the line.
// `fehler` receives "Zeile <n>: <reason>" for every line that cannot be
// taken for what it holds, whether shown or not: more than 15 fields (a
// value that held the separator), a class lesson with too few fields or a
// field 11 other than "J" or "N", no class, an unknown class, subject,
// teacher or additional teacher, hours (field 8, and field 14 with an
// additional teacher) that are no whole number of 0 to 99 or -1. An empty
// hours field is read as 0.
QList<ImportedLesson> ReadKurseDatUV(const QStringList& lines, bool nurAbschnitt, int schuljahr, int abschnitt,
                                     const QString& sichtbareFaecher, const QString& sichtbareKlassen,
                                     QStringList* fehler = nullptr);
// Chooser title, columns and row ("Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;E.;Sj.;LA").
QString UVImportAuswahlTitel();
QString KurseDatAuswahlKopf();
QString KurseDatAuswahlZeile(const ImportedLesson& l);

// --- GPU002.txt ----------------------------------------------------------------
// The hours of field 11: a decimal number ("$" removed, "+" and blanks in
// front dropped, "," or "." as separator, 0 when nothing is readable)
// rounded to the nearest integer, halves to the even neighbour; a number
// beyond the integers saturates.
int GpuStunden(const QString& field);
// Field 11 as the import takes it: 0 when empty, -1 for "-1", a decimal
// number (cut at the first blank after the front is dropped) rounded as
// above into 0 to 99; nothing for any other text ("abc", "-3", "100").
std::optional<int> TimetableHoursField(const QString& field);
// The lessons of the file in file order after both passes: lines of one
// lesson number are kept only for exactly one class (a second line of the
// same subject gives the additional teacher), then lessons of one class and
// subject with compatible teachers are merged (hours added, lesson numbers
// joined by ","). Only known subjects and shown classes and subjects.
// Hours -1 when field 4 is 0 or no number. Kursart "PUK" with the general
// kind of the planning course kinds, on the report. A bad line is named in
// `fehler` ("Zeile <n>: <reason>": too few fields, an unknown class,
// teacher or subject, hours that are no number of 0 to 99 while field 4
// gives the line hours) and keeps the lines of its lesson number around it
// out, whether `fehler` is given or not. A merged lesson whose hours (or
// additional teacher's hours) add up beyond 99 is left out the same way and
// named with all its lines ("Zeilen 1, 3 (zusammengefasst): <lesson>:
// Wochenstunden 120 ungültig (erlaubt: 0 bis 99)"). The codes are looked
// up by key, so a file of 100,000 lines in a school of thousands of classes
// reads in about the time of its lines.
QList<tUnterricht> ReadGPU002UV(const QStringList& lines, const QString& sichtbareFaecher,
                                const QString& sichtbareKlassen, QStringList* fehler = nullptr);
QString GPU002AuswahlKopf();  // "Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;UUNr"
QString GPU002AuswahlZeile(const tUnterricht& ud);

// A chosen lesson as it is written: unset hours become 0, and so do the
// additional teacher's when there is one.
tUnterricht UVImportZumSpeichern(const tUnterricht& ud);

// --- Zenrol ----------------------------------------------------------------------
// The class lessons of the performance rows of the section records of the
// year and section whose pupil is a planning pupil, whose class is an entry
// of `klassenFilter` and whose year group is not of the upper level; with a
// subject filter only its subjects. Equal lessons (subject, class, course
// kind, teacher, additional teacher) become one whose AnzahlSchueler counts
// their pupils. IDs are given from `ersteID` on in list order. False (and an
// empty list) when Zenrol could not be read; the error is reported.
bool GetLstUVFromZenrol(const tKibDat& state, IKibProgress* progress, int SchulJahr, int Abschnitt,
                        const QString& KlassenFilter, const QString& FaecherFilter, QList<tUnterricht>& liste,
                        qint64 ersteID = 1);
