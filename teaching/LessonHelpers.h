#pragma once
// Lessons of the teaching assignment in memory (KibDat.lstUV, addressed by
// position) and the teachers' accounts (KibDat.dicLehrerUV): new lesson
// records, a lesson's text, finding a lesson, booking it into the accounts
// of its teacher and additional teacher, and the lessons an hour table
// proposes.
//
// The accounts book positive hours only (an unset -1 is no hours) and find
// a teacher's account whatever the letter case of the code. A derived
// course lesson exists once per class of the course's pupils, but the
// course is taught once: its hours count once per course in an account,
// however many of its class lessons are booked there.

#include <QList>
#include <QString>
#include <optional>

#include "core/state/KibRecords.h"

void InitUnterricht(tUnterricht& ud);
// A new class lesson ('K', course kind "PUK", on the report) of the class
// and subject.
void InitUnterrichtKlasse(const QString& klasse, int fachID, tUnterricht& ud);
// "Klasse: 5a, Fach: Deutsch, LK: MEI"
QString GetUnterrichtText(const tUnterricht& ud);

// The first lesson of lstUV that matches `ud`; index -1 when none.
// Mode 1: a course lesson matches the same course; a class lesson the same
// subject, class, course kind, teacher and additional teacher (exact).
// Mode 2: the same subject and class, for both kinds.
bool FindUnterrichtInLstUV(const tUnterricht& ud, int& index, int mode);

// Where the lesson with the ID `id` stands in `lst`: the first lesson with
// that ID, -1 for none. Every caller that is handed a lesson by its ID
// finds it here, so a deletion that moves the later lessons up never makes
// an action hit another lesson.
int LessonPosition(const QList<tUnterricht>& lst, qint64 id);
// The same for several IDs at once (one pass over the list), in their order.
QList<int> LessonPositions(const QList<tUnterricht>& lst, const QList<qint64>& ids);

// The account of a teacher code (any case) in dicLehrerUV; null when the
// code has none.
tLehrerUV* FindLehrerUV(const QString& kuerzel);
// Books the lesson at `index` of lstUV into the accounts of its teacher and
// of its additional teacher (buchen true) or takes it out of them (false):
// the position is added to / removed from the account's IDs ("~i;") and its
// hours to / from Ist. A teacher who is both teacher and additional teacher
// is booked twice. A course's hours are booked once per account: only when
// no other lesson of the same course stays booked there.
void BucheUnterrichtLehrerUV(int index, bool buchen);
// The same for the lesson `ud` as if it stood at `index` (a lesson about to
// replace the one there).
void BucheUnterrichtLehrerUV(const tUnterricht& ud, int index, bool buchen);
// dicLehrerUV := one account per teacher (Soll the remaining hours, Ist 0),
// then every lesson of lstUV booked in list order.
void DicLehrerUVBilden();

// The positions listed in an account's IDs, in their order ("~3;~7;" gives
// 3, 7); entries that are no number are left out.
QList<int> LehrerUVPositionen(const QString& ids);

// lstStundentafelUV := one class lesson per subject of the hour table
// (course kind, teacher, hours and epochal flag from the table's entry).
void FillLstStundentafelUV(int stundentafelID);

// --- weekly hours -------------------------------------------------------------
// A lesson's hours and its additional teacher's are unset (-1) or a number a
// week can hold, 0 to 99; anything else would reach Zenrol and the accounts
// as a nonsense load.
constexpr int kMaxLessonHours = 99;
bool IsValidLessonHours(int hours);
// Hours read as a decimal number (a timetable line, a course's additional
// hours) as whole hours: the nearest int, halves to the even neighbour
// (2.5 -> 2, 3.5 -> 4). A value beyond int saturates and NaN gives 0: a
// plain conversion of either would be undefined, and a number read from a
// file or a table may be anything.
int RoundToIntSaturating(double value);
// An integer hours field of a file: `empty` for an empty (or blank) field,
// -1 for "-1", the number for 0 to 99; nothing for any other text.
std::optional<int> LessonHoursFromText(const QString& text, int empty);
// Why an hours field cannot be taken: "<what> '<text>' ist keine
// Stundenzahl von 0 bis 99".
QString InvalidHoursReason(const QString& what, const QString& text);
// Empty when both hours of the lesson are valid; otherwise the lesson's text
// and its invalid hours, e.g. "Klasse: 5a, Fach: Deutsch, LK: MEI:
// Wochenstunden -3 ungültig (erlaubt: 0 bis 99)".
QString InvalidLessonHoursText(const tUnterricht& ud);
