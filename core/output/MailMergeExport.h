#pragma once
// The text files of the main window's exports that other programs read:
// the mail-merge files "Klassenbelegung.Doc" and "Kursbelegung.Doc" for
// word processors (';' after every field) and the interface file
// "SchuelerLeistungsdaten.Dat" that Zenrol imports ('|'-separated). Lines
// are built here from records; the files are written in Windows-1252 with
// CR LF line ends.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

class QFile;

// Pupil slots of one mail-merge line.
inline constexpr int kSerienbriefPlaetze = 40;

// A field of a mail-merge line: a ';' (or a line break) of the data becomes
// a blank, so no line gains a column.
QString SerienbriefFeld(const QString& text);

// "Kennung;Name;KL;" and the eight fields Nr_i ... Zuweisung_i for i = 1..40.
QString KlassenbelegungKopf();
// Code, name and class teacher of the class, then per choice (at most 40,
// in the order given): running number, surname, first name, W1, W2, W3 and
// ZW as course IDs, short name of the assigned course; the free slots as
// empty fields. Empty for a class without choices.
QString KlassenbelegungZeile(const tKlasse& klasse, const QList<TKursWahl>& wahlen);

// "Nr;KurzBez;FachKrz;Lehrer;Zusatzkraft;Tag;Ort;" and Nr_i, SName_i,
// SVName_i, SKl_i for i = 1..40.
QString KursbelegungKopf();
// Course ID (under "Nr"), short name, subject, teacher, additional teacher,
// day and room, then per choice (at most 40): running number, surname,
// first name, class; the free slots as empty fields. Empty without choices.
QString KursbelegungZeile(const tKursDaten& kurs, const QList<TKursWahl>& wahlen);

// The header line of SchuelerLeistungsdaten.Dat (no '|' after its last field).
QString SchuelerLeistungsdatenKopf();
// The line of a course-choice row whose assignment is a visible course of
// KibDat.dicKursDaten, with '|' after every field; empty for any other row.
// "Zusatzkraft" only for a known teacher code, "Wochenstd. ZK" with one
// decimal in the locale's form. A '|' of the data becomes a blank.
QString SchuelerLeistungsdatenZeile(const TKursWahl& wahl, const tZenroldaten& schule);

// Writes the lines into the open file, each in Windows-1252 and ended by
// CR LF. False on a write error.
bool WriteAnsiLines(QFile& file, const QStringList& lines);
