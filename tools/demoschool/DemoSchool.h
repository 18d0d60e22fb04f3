#pragma once
// A fictional lower-secondary school ("Gesamtschule Musterstadt") for the
// unit tests, the benchmarks and the demo: the rows of its Zenrol database
// and of its Zenrol-intern grade table. The data are deterministic: the same
// size gives the same rows, byte for byte, on every run and every machine
// (own PRNG, no unordered containers, fixed formatting).
//
// Names come from small built-in lists and are combined at random; no real
// person is meant. The data hold the awkward cases Kibano must survive:
// hidden rows (Sichtbar '-'), NULL flags, deleted and departed pupils, an
// active pupil without learning-period record, a subject placeholder with
// ID -1, skipped course kinds, and optionally a second school's rows under
// another owner number (SchulnrEigner). Beyond the current section they hold
// what later planning steps read: the next school year's first section, a
// year-5 intake, level assignments, a small upper-level group and planned
// course sizes that leave the optimisation work to do.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace kib::demoschool {

// One cell: NULL, integer, real, text or binary.
using Value = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

struct Table {
  QString name;
  QStringList columns;
  std::vector<std::vector<Value>> rows;

  // Column position, -1 when the table has no such column (case-insensitive).
  int column(QStringView col) const;
  // Cell by column name; the column must exist.
  const Value& at(size_t row, QStringView col) const;
  // Rows whose cell in `col` equals `v`.
  int countWhere(QStringView col, const Value& v) const;
};

struct Size {
  QString name;       // "tiny", "small", "large" or "<pupils>x<courses>"
  int firstYear = 5;  // lowest year group with pupils
  int lastYear = 10;  // highest year group with pupils
  int classesPerYear = 1;
  // Active pupils (status 2, not deleted) and visible Zenrol courses of the
  // current section in the lower level; every size adds the same small
  // upper-level group (6 pupils, 7 courses).
  int pupils = 0;
  int courses = 0;
  // A second school's rows under another owner number. Only a central
  // Zenrol database filters by owner, so the demo file leaves them out.
  bool secondSchool = false;
  // SchuelerLeistungsdaten.ID numbered by the database (SQLite's row id,
  // a PostgreSQL identity) or a plain key that Kibano numbers itself; the
  // same on both engines, so each ID path can be run on either.
  bool performanceIdsAutoNumbered = true;
  // Users without US_PasswordHash: only the old scrambled password column,
  // as older Zenrol databases have it (Kibano reads it, never writes it).
  bool legacyPasswords = false;
};

// "tiny", "small", "large" or "<pupils>x<courses>" (e.g. "10000x300").
// Returns nullopt and an error text for anything else.
std::optional<Size> ParseSize(const QString& text, QString* error = nullptr);

// A sign-in of the demo school (README and tests).
struct DemoUser {
  QString login;
  QString password;
  QString role;
};

// A pupil's three course wishes and assigned course (Zenrol course IDs,
// 0 = none) for the planning side; Zenrol itself only holds the assignment
// (the pupil's performance row with Kurs_ID).
struct Wish {
  qint64 pupilId = 0;
  qint64 w1 = 0, w2 = 0, w3 = 0;
  qint64 assigned = 0;
};

// The planned size of a Zenrol course (Zenrol has none): what the planning
// side gives the course as minimum and maximum.
struct PlannedSize {
  int min = 0;
  int max = 0;
};

struct School {
  Size size;
  int schuljahr = 0;               // current school year (first calendar year)
  int abschnitt = 0;               // current section
  qint64 schulnrEigner = 0;        // owner number of the demo school
  qint64 secondSchulnrEigner = 0;  // owner number of the second school
  std::vector<Table> zenrol;       // parents before children
  std::vector<Table> intern;
  std::vector<Wish> wishes;
  std::map<qint64, PlannedSize> planned;  // Zenrol course ID -> planned size

  const Table* table(QStringView name) const;  // Zenrol or intern table
};

// Demo school constants.
inline constexpr qint64 kSchulnrEigner = 999101;
inline constexpr qint64 kSecondSchulnrEigner = 999202;
inline constexpr int kSchuljahr = 2024;
inline constexpr int kAbschnitt = 2;

School Generate(const Size& size);

// The sign-ins of the demo school (same for every size).
QList<DemoUser> DemoUsers();

// bcrypt "$2a$" hash (libxcrypt) with a low cost (4) and a salt taken from
// `seed`, so that the data stay reproducible. Empty on failure. Demo data
// only: Kibano's own passwords get random salts (core/settings/PasswordHashes.h).
QByteArray BcryptHash(const QByteArray& password, std::uint64_t seed);

// A fixed-seed pseudo-random generator (splitmix64): identical sequences on
// every platform, unlike the standard library's distributions.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform in [0, n); n > 0.
  std::uint32_t below(std::uint32_t n);
  // Uniform in [lo, hi].
  int range(int lo, int hi) { return lo + int(below(std::uint32_t(hi - lo + 1))); }
  // True with probability percent / 100.
  bool chance(int percent) { return int(below(100)) < percent; }

 private:
  std::uint64_t state_;
};

}  // namespace kib::demoschool
