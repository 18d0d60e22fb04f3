#pragma once
// Fill state of a planned course from its counters and its size limits, the
// colours that every course grid gives course cells, and the whole-data
// lists that the main window shows in the chooser.
//
// The counters themselves are counted in core/store/CourseCounters.h (full recount
// and per-record delta); here they only become flags and a status text.

#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

// Status texts of tKursSummen::Status.
inline constexpr const char16_t* kKursStatusUnbestimmt = u"unbestimmt";
inline constexpr const char16_t* kKursStatusNichtGefuellt = u"nicht gefüllt";
inline constexpr const char16_t* kKursStatusGefuellt = u"gefüllt";
inline constexpr const char16_t* kKursStatusFreiePlaetze = u"freie Plätze";
inline constexpr const char16_t* kKursStatusUeberfuellt = u"überfüllt";
inline constexpr const char16_t* kKursStatusZuWenigWuensche = u"zu wenig Wünsche";

// Sum, difference, the five flags and the status from ZW, W1-W3, Min and
// Max. The first form takes the wish mode of the active course profile.
void BestimmeKursStatus(tKursDaten& kurs);
void BestimmeKursStatus(tKursDaten& kurs, bool wunschModus);

// The counters of a course of dicKursDaten; all zero with an empty status
// (and false) when the course is missing. While the program is ending
// nothing is read: summen stays as it was and the result is false.
bool GetKursSummenByID(int id, tKursSummen& summen);

// Colours are BGR values as stored in the settings; pure white (kFarbeWeiss)
// counts as no colour.
// Fill-state colour of the course whose ID is the number in sid, starting
// from `farbe`. columnKind 2 (the course or its maximum) also shows the
// over-full colour; 1 (the minimum) does not.
int GetKursFuellFarbeBySID(const QString& sid, int columnKind, int farbe);
// The course's own colour, or `farbe` for no course or a white one.
int GetKursFarbeBySID(const QString& sid, int farbe);

// Name of the course-colour mode of the settings (Parameter.KursWahlenFarbModus):
// 0 "Farbe der Kursbelegung", 1 "Farbe des Kurses", 2 "keine farbliche
// Darstellung", anything else "unbestimmt".
QString GetKursWahlenFarbModusText();
QString GetKursWahlenFarbModusText(int modus);

// Whole-data lists: one row per record with its columns joined by the
// pick-list separator, sorted by the row text ignoring letter case; header
// with the column titles separated by ";".
QStringList GetAlleSchuelerListe(QString& header);
QStringList GetAlleZenrolKurseListe(QString& header);
// Hidden courses included.
QStringList GetAlleKurseListe(QString& header);
QStringList GetAlleKursWahlenListe(QString& header);
