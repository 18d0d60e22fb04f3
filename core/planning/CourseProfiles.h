#pragma once
// Course profiles and course-choice filters.
//
// A course profile (KibDat.KursProfil) narrows the whole program to a set of
// course kinds and year groups; it is stored as a sealed INI file "*.kpp" in
// the profile folder (same key as the settings files). A course-choice
// filter narrows the course-choice grid further and is stored as a plain INI
// file "*.kwf".
//
// Comma lists are compared item by item (blanks around an item do not
// count, empty items match nothing). The item "alle" stands for all.

#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

namespace kib {
class Dataset;
class DatasetRecord;
struct SqlRows;
}  // namespace kib

// --- profile files ---------------------------------------------------------
// Reads a profile file into `profil` (name from the file name up to the first
// "."; user list "alle" and wish columns on when missing). A missing,
// damaged or unreadable file is reported; result false, `profil` unchanged.
bool ReadProfilDatei(const QString& fileName, TKursProfil& profil);
// Writes the four keys. A damaged file in the way is kept as "<name>.bad"
// first. Failure is reported; result false.
bool WriteProfilDatei(const QString& fileName, const TKursProfil& profil);

// Whether the profile is meant for the signed-in user.
bool IsProfilFuerBenutzer(const TKursProfil& profil);

// --- does a course fit the active profile ---------------------------------
// kursArt "#" (a choice without any course) always passes the kind test; E
// and G pass a profile with the kind DK. jahrgaenge: further year groups of
// the course (ASD or internal codes).
bool IsKursInProfil(const QString& kursArt, const QString& asdJahrgang, const QString& jahrgaenge);
bool IsKursInProfil(const TKursProfil& profil, const QString& kursArt, const QString& asdJahrgang,
                    const QString& jahrgaenge);
// The same for a row: the kind from kindFieldName, ASDJahrgang, and
// Jahrgaenge where the row has that column. With idsToCodes the Jahrgaenge
// column holds year-group IDs.
bool IsKursInProfilFromDataSet(const kib::Dataset& dataSet, const QString& kindFieldName, bool idsToCodes);
// For record filters, which see the row being filtered, not the current one.
bool IsKursInProfilFromDataSet(const kib::Dataset& dataSet, const kib::DatasetRecord& record,
                               const QString& kindFieldName, bool idsToCodes);
bool IsKursInProfilFromDataSet(const kib::SqlRows& rows, int row, const QString& kindFieldName, bool idsToCodes);

// --- texts of the active profile ---------------------------------------------
// Trimmed, without a final comma.
QString GetProfilKursarten();
QString GetProfilASDJahrgaenge();
// "Kursarten: E,G / Jahrgänge: 05,06"
QString GetProfilText();
QString GetProfilStatusText();
// The course kind's name, "alle Kursarten" for "alle".
QString GetKursartBezMitAlle(const QString& code);

// Defaults that a new course takes from the active profile; only empty
// values are filled. The kind becomes the profile's first kind, but never
// "alle" (that is no kind a course can have: it stays empty and must be
// chosen). A single profile year group goes into asdJahrgang, several into
// jahrgaenge; a profile with "alle" year groups fills neither.
void SetzeProfilVorgabenNeuerKurs(QString& kursArt, QString& asdJahrgang, QString& jahrgaenge);

// --- course-choice filters -------------------------------------------------
// False (filter unchanged) when the file does not exist or cannot be read;
// missing keys read as 0 or empty; Modus reads as 1 when above 0, else 0.
bool ReadKWFilterDatei(const QString& fileName, TKWFilter& filter);
// Writes the nine keys in their fixed order. False without a message when
// another program holds the file or it cannot be written.
bool WriteKWFilterDatei(const QString& fileName, const TKWFilter& filter);

// True when no list of the filter holds an item.
bool IsKWFilterLeer(const TKWFilter& filter);

// A filter prepared for testing many records: course short names are looked
// up once (within the active profile; a name not found matches no record).
class TKWFilterMatcher {
 public:
  explicit TKWFilterMatcher(const TKWFilter& filter);
  bool isEmpty() const { return m_criteria.isEmpty(); }
  // All criteria must hold (Modus 0) or any of them; an empty filter lets
  // every record through.
  bool matches(const TKursWahl& kursWahl) const;

 private:
  enum Field { fASDJahrgang, fKursArt, fKursFach, fKlasse, fZW, fW1, fW2, fW3 };
  struct Criterion {
    Field field;
    QStringList texts;
    QList<int> ids;
  };
  bool holds(const Criterion& c, const TKursWahl& kw) const;

  bool m_und = true;
  QList<Criterion> m_criteria;
};

bool IsKursWahlImKWFilter(const TKWFilter& filter, const TKursWahl& kursWahl);
