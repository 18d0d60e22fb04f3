#pragma once
// The course variant of the interface file Kurse.Dat that Zenrol reads: one
// header line, then one line of exactly 14 "|"-separated fields per course,
// CR LF line ends, Windows-1252. Written from the planned courses, read back
// as a source of Zenrol courses (tZenrolKurs) for the course import.

#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

// "KursBez|Klasse|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Wochenstd.|...".
QString KurseDatKopf();

// The line of one course (without line end). School year and section are
// the planning database's; the teacher's hours are written with the
// decimal separator of `locale`. Fields 13 and 14 only for an additional
// teacher who is a known teacher code. A "|" or a line break inside a
// value becomes a blank, so every line keeps its 14 fields.
QString KurseDatZeile(const tKursDaten& kurs, int jahr, int abschnitt, const QLocale& locale = QLocale());

// Header and course lines as the file's bytes.
QByteArray KurseDatInhalt(const QList<tKursDaten>& kurse, int jahr, int abschnitt, const QLocale& locale = QLocale());

// Writes the file whole (or not at all) with the rights of a file at its
// place. False with the reason in `fehler` when it could not be written.
bool SchreibeKurseDat(const QString& datei, const QList<tKursDaten>& kurse, int jahr, int abschnitt, QString& fehler,
                      const QLocale& locale = QLocale());

// What the reader keeps of the lines.
struct CourseExchangeFilter {
  // Only lines of this school year and section.
  bool NurAktuellerAbschnitt = false;
  int Jahr = 0;
  int Abschnitt = 0;
};

// The courses of the lines of a Kurse.Dat (the first line is the header and
// is skipped whatever it says). Key and ID of each course are its data-line
// number (1 for the line after the header); it is only the chooser's key,
// no Zenrol course ID. A line whose kind and year group do not fit the
// active course profile, or (with the filter) of another year or section,
// is left out, as is a blank line. Missing fields read as empty or 0;
// "." and "," both separate the decimals of the teacher's hours.
QMap<int, tZenrolKurs> LeseKurseDatZeilen(const QStringList& zeilen, const CourseExchangeFilter& filter);

// Reads the file (byte-order mark, else Windows-1252 with single UTF-8
// lines taken as such). False when it cannot be read.
bool LeseKurseDat(const QString& datei, const CourseExchangeFilter& filter, QMap<int, tZenrolKurs>& kurse);

// The file chooser's mask "Kurse.dat" matches any letter case.
bool IstKurseDatDateiname(const QString& datei);
