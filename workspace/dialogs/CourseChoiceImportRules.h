#pragma once
// The course-choice import without its window: reading a delimited file
// with its header line, the recognition of the columns, the check of one
// row against the planning data, and storing the rows that passed.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

class TDMKib;
class IKibProgress;

// The import fields in the order of their column numbers.
enum tFIDs { fidName, fidNachname, fidVorname, fidKlasse, fidW1, fidW2, fidW3, fidZW, fidNote, fidHinweis, fidAnzahl };
// 1-based field number of each import field in a line; -1 when absent.
using ImportFieldColumns = std::array<int, fidAnzahl>;

// The status texts of a row.
inline constexpr const char* kKannImportiertWerden = "kann importiert werden";
inline constexpr const char* kGespeichert = "gespeichert";
// A pupil named by an earlier row of the same file: one file gives a pupil
// one choice row at most.
inline constexpr const char* kSchuelerMehrfach = "Fehler: Schüler mehrfach in der Importdatei";

// A header field upper-cased and rewritten ("KL." -> "KLASSE", "1. Wunsch"
// -> "W1", "Zuweisung" -> "ZW", ...).
QString KWImportKopfWort(const QString& feld);
// The columns of a header line. False unless there is a class column and a
// "Name" column or both "Nachname" and "Vorname".
bool ErkenneKWImportSpalten(const QString& kopfzeile, QChar trenner, ImportFieldColumns& ids);

struct CourseChoiceImportRow {
  QString Klasse, Nachname, Vorname, W1, W2, W3, ZW, Note;
  QString Hinweis;
  QString ID;  // the pupil's ID once the check found the pupil
  // A fault of the file line itself (its number of fields differs from the
  // header's); the check shows it instead of passing the row until the row
  // is edited by hand.
  QString Lesefehler;
  bool markiert = false;
  // The course IDs the check found for W1, W2, W3, ZW (-1 for none).
  std::array<int, 4> KursIDs{-1, -1, -1, -1};
};

// What reading gave.
enum class ImportHeaderResult { Ok, KopfUnbekannt };
// Rows from the lines of a file (the first is the header): separator by
// DetectSeparator on the header, fields split outside double quotes and
// not trimmed, a "Name" field split at its first ", ". Sorted by class,
// surname and first name (case-insensitive). Empty lines are skipped; a
// line with more or fewer fields than the header is read as far as it goes
// and gets a Lesefehler naming its line number. No line: Ok without rows.
ImportHeaderResult LeseKWImportZeilen(const QStringList& zeilen, QList<CourseChoiceImportRow>& daten);

// A row whose wishes name one course twice: "Klasse, Nachname, Vorname"
// and the message a single row gets.
struct DoubledWish {
  QString Schueler;
  QString Meldung;
};

// The check of rows against the planning data (KibDat): pupils looked up
// once per check run, each entry resolved once per year group and run (the
// courses do not change while one check runs), choices already stored found
// by binary search in KibDat.lstKursWahlen (sorted by its comparer under the
// key '?'). So a check run grows with its rows, not rows times courses.
class CourseChoiceImportCheck {
 public:
  CourseChoiceImportCheck();
  // Sets Hinweis, ID, KursIDs and markiert of the row; the wish cells get
  // the resolved short names (a cell that names no single course is
  // emptied). True when the row can be imported. A course wished twice is
  // told at once, or, with `doppelt`, added there for one report over many
  // rows.
  bool Pruefe(CourseChoiceImportRow& z, QList<DoubledWish>* doppelt = nullptr) const;
  // The same for a row of a file whose earlier rows named the pupils in
  // `frueher`: a pupil named there already makes the row kSchuelerMehrfach;
  // otherwise the row's pupil joins them. One set per run keeps the check of
  // a whole file linear in its rows.
  bool Pruefe(CourseChoiceImportRow& z, QSet<int>& frueher, QList<DoubledWish>* doppelt = nullptr) const;
  // The planning pupil of exactly the row's class, surname and first name;
  // -1 for none.
  int SchuelerID(const CourseChoiceImportRow& z) const;

 private:
  // What an entry of a wish cell names in a year group.
  struct CourseMatch {
    bool eindeutig = false;
    QString text;  // the course's short name, or the error status
    int id = -1;
  };
  const CourseMatch& Kurs(const QString& eintrag, const QString& jahrgang) const;

  // The course a wish text names for the doubled-wish test, once per text.
  int WunschKurs(const QString& text) const;

  // The three names side by side rather than joined into one text: a look-up
  // builds no string.
  struct PupilKey {
    QString klasse, nachname, vorname;
    bool operator==(const PupilKey&) const = default;
    friend size_t qHash(const PupilKey& k, size_t seed = 0) {
      return qHashMulti(seed, k.klasse, k.nachname, k.vorname);
    }
  };
  QHash<PupilKey, int> m_schueler;  // class + surname + first name -> lowest ID
  mutable QHash<QString, int> m_wunschIDs;
  mutable QHash<QString, CourseMatch> m_kurse;  // year group + entry -> course
};

// The one report after checking several rows: a single row keeps its own
// message, more become one box with the count and the rows as details.
void MeldeDoppelteWuensche(const QList<DoubledWish>& doppelt);

// Stores every row that is marked and "kann importiert werden" in one
// transaction through InsertKursWahlen, with the change protocol off: all
// of them or none. A marked row whose pupil an earlier row names (a row
// edited after the check may come to name one) becomes kSchuelerMehrfach
// and is not stored. Stored rows become "gespeichert" and unmarked; then
// KibDat.lstKursWahlen is read again and the protocol gets one line. The
// number of rows stored; -1 when the insert failed (no row is marked
// stored then), 0 when none was to be stored.
int SpeichereKWImportZeilen(TDMKib& dm, QList<CourseChoiceImportRow>& zeilen, IKibProgress* fortschritt);
