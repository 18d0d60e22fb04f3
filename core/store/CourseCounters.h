#pragma once
// The course counters in KibDat.dicKursDaten: the full recount, the booking
// of one changed course-choice record, and a main window for code that runs
// without one (tests, tools, benchmarks).
//
// Only visible courses are counted, by the recount and by the booking alike,
// so a hidden course keeps zero counters. Each routine ends with the fill
// state of the courses it touched (BestimmeKursStatus, in the wish mode of
// the active course profile); the main window only repaints.

#include <QList>
#include <QString>

#include "core/state/KibRecords.h"
#include "core/state/MainWindowHooks.h"

// Full recount from table KursWahlen of the open planning database: the
// rows that fit the active course profile and, when exKlasse is not empty,
// do not belong to that class. A pupil counts once per course and slot,
// however many of the pupil's rows name that course there. With
// kursStatFuellen KibDat.Statistik is filled as well.
// Every course's counters are cleared first. False without a message when
// no planning database is open; a read error is reported ("Fehler beim
// Zugriff auf die Tabelle KursWahlen") and the rows read before it stay
// counted. The fill state is set in every case.
bool ZaehleKursSummen(bool kursStatFuellen, const QString& exKlasse);

// Recount from a list of choices (the optimisation's working set): every
// choice counts, also a second one of the same pupil.
void ZaehleKursSummen(const QList<TKursWahl>& wahlen);

// Books the difference of one course-choice record: the old courses of W1,
// W2, W3 and ZW one down in their slot, then the new ones one up. Nothing
// when old and new name the same courses. IDs that name no visible course
// of dicKursDaten are skipped. Returns the IDs of the courses whose counters
// changed, each once, in the order first touched.
QList<int> BucheKursWuenscheInDic(const tKursWuensche& alt, const tKursWuensche& neu);

// One course-choice row as the recount sees it: its pupil (NULL read as 0),
// its four course IDs and the kind and year group the profile test reads.
struct TKursWahlZeile {
  bool vorhanden = false;  // false: no row (before an insert, after a deletion)
  qint64 id = 0;
  qint64 schuelerID = 0;
  tKursWuensche wuensche;
  QString kursArt;
  QString asdJahrgang;
};

// The booking of one row's change as the change of its pupil's
// contribution, so that booked counters always equal a recount: the
// recount's rule (rows inside the active profile, each pupil once per
// course and slot) applied to the pupil's rows before and after. `alt`
// gets the courses the row no longer counts for (in their slots), `neu`
// the ones it counts for anew; a course that another row of the same pupil
// names in the same slot is in neither. The pupil's other rows are read
// from table KursWahlen of the open planning database, the row itself left
// out; a row that moved to another pupil is taken from the one and given
// to the other. Throws on a database error.
void KursWahlBuchung(const TKursWahlZeile& vorher, const TKursWahlZeile& nachher, tKursWuensche& alt,
                     tKursWuensche& neu);

// A main window without anything to show: recounts go to the routine
// above (bookings are the storage rules' own), the magnifier and the
// progress display do nothing.
class TKibMainOhneFenster : public IKibMain {
 public:
  void StartProgress__(int, const QString&) override {}
  void AdvanceProgress__(const QString&) override {}
  void StoppProgress__() override {}
  void BucheKursWuensche(const tKursWuensche&, const tKursWuensche&) override {}
  void GetKursSummen(bool kursStatFuellen, const QString& exKlasse) override {
    ZaehleKursSummen(kursStatFuellen, exKlasse);
  }
  void AktSchuelerLupe(int, const QString&) override {}
};
