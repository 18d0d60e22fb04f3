#pragma once
// The HTML course statistics "kursstat.htm": the course overview, one pupil
// table per course with assignments and one per class, linked by anchors
// (course ID, and 1000 + the class's index for classes), in the page frame
// of the Ini folder. Every text from the data is escaped; the anchors and
// links are the program's own markup.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/state/KibRecords.h"
#include "platform/GridTable.h"

struct CourseStatisticsData {
  QString Datum;
  QString Zeit;
  QString Benutzer;
  // The course overview as shown: row 0 its headers; the columns "#"
  // (course ID), "Kurs-Bez." and "Zuw." are found by their headers.
  kib::GridTable Uebersicht;
  // The assigned choices of the profile (any order).
  QList<TKursWahl> Wahlen;
  // Pick-list rows of the profile's classes: code — name — ...
  QStringList Klassen;
};

// Writes the page as a whole (an existing file stays as it was when that
// fails). `schritt` is called once per overview row and once per class.
bool WriteKursstatistikSeite(const QString& file, const QString& iniPath, const CourseStatisticsData& daten,
                             const std::function<void()>& schritt = {});
