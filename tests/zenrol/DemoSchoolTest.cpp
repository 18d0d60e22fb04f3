// The demo school: sizes, reproducibility, the awkward rows Kibano must
// survive, the consistency the Zenrol readers rely on, and both writers.
#include <gtest/gtest.h>

#include <crypt.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>

#include "platform/SqlDb.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchool.h"
#include "tools/demoschool/DemoSchoolWriters.h"

using namespace kib::demoschool;

namespace {

School Make(const char* size) {
  const auto s = ParseSize(QString::fromLatin1(size));
  EXPECT_TRUE(s.has_value());
  return Generate(*s);
}

// Generated on first use and then shared by every test that only reads the tiny school, so the
// generation runs once per test binary. A function-local static is initialised exactly once, even
// under concurrent first calls.
const School& Tiny() {
  static const School s = Make("tiny");
  return s;
}

// Lenient readers: a NULL cell or a cell of another type reads as an empty string or as -1 instead
// of throwing std::bad_variant_access. A wrong type therefore shows up as a failed comparison
// rather than as an abort.
QString Str(const Value& v) { return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString(); }
qint64 Int(const Value& v) { return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : -1; }
// Builds a text Value from a UTF-16 literal, for comparing against cells and for countWhere.
Value Txt(const char16_t* s) { return Value(QString::fromUtf16(s)); }

// A missing table records a non-fatal failure and yields a shared empty table, so the caller's
// loops run zero times instead of dereferencing null.
const Table& Tab(const School& s, const char16_t* name) {
  const Table* t = s.table(QStringView(name));
  if (!t) ADD_FAILURE() << "no table " << QString::fromUtf16(name).toStdString();
  static const Table empty;
  return t ? *t : empty;
}

// Compares the whole variant, so the cell must hold the same alternative as the owner number, not
// just an equal-looking value. Rows of the second school fail this test and are left out.
bool Own(const School& s, const Table& t, size_t r) { return t.at(r, u"SchulnrEigner") == Value(s.schulnrEigner); }

// Active pupils of the own school, as the master-data copy selects them.
std::vector<size_t> ActivePupils(const School& s) {
  // Returns row indices into Schueler, not pupil IDs. A pupil must pass all three filters: own
  // school, Status 2, and Geloescht exactly "-". A NULL Geloescht reads as "" and is excluded.
  const Table& t = Tab(s, u"Schueler");
  std::vector<size_t> rows;
  for (size_t r = 0; r < t.rows.size(); ++r)
    if (Own(s, t, r) && Int(t.at(r, u"Status")) == 2 && Str(t.at(r, u"Geloescht")) == u"-") rows.push_back(r);
  return rows;
}

// Visible courses of the own school in the current section.
std::vector<size_t> CurrentCourses(const School& s) {
  // Only courses whose Jahr and Abschnitt equal the school's current section and whose Sichtbar is
  // exactly "+". Hidden courses, NULL Sichtbar and other sections fall out.
  const Table& t = Tab(s, u"Kurse");
  std::vector<size_t> rows;
  for (size_t r = 0; r < t.rows.size(); ++r)
    if (Own(s, t, r) && Int(t.at(r, u"Jahr")) == s.schuljahr && Int(t.at(r, u"Abschnitt")) == s.abschnitt &&
        Str(t.at(r, u"Sichtbar")) == u"+")
      rows.push_back(r);
  return rows;
}

// Cells of one column, looked up once (the large school has 50,000 rows).
struct Col {
  const Table& t;
  int c;
  // Resolves the column index once. A missing column is reported here as a non-fatal failure.
  Col(const Table& table, QStringView name) : t(table), c(table.column(name)) {
    EXPECT_GE(c, 0) << table.name.toStdString() << "." << name.toString().toStdString();
  }
  // Indexes the row directly with the cached column and returns a reference into the table, with
  // no per-cell name lookup.
  const Value& operator[](size_t r) const { return t.rows[r][size_t(c)]; }
};

// Duplicates collapse, and non-integer cells all become -1, so the set's size is not a row count.
std::set<qint64> Ids(const Table& t, QStringView col = u"ID") {
  std::set<qint64> ids;
  const Col c(t, col);
  for (size_t r = 0; r < t.rows.size(); ++r) ids.insert(Int(c[r]));
  return ids;
}

// What the readers and writers of Kibano take for granted about Zenrol's
// rows: references resolve, one learning-period record per pupil and
// section, one membership row per section and course, owner numbers agree.
void ExpectConsistent(const School& s) {
  const Table& pupils = Tab(s, u"Schueler");
  const Table& la = Tab(s, u"SchuelerLernabschnittsdaten");
  const Table& ld = Tab(s, u"SchuelerLeistungsdaten");
  const Table& kurse = Tab(s, u"Kurse");
  // ID sets of the referenced tables; every foreign key checked below must be found in one of
  // them.
  const std::set<qint64> pupilIds = Ids(pupils), courseIds = Ids(kurse);
  const std::set<qint64> subjectIds = Ids(Tab(s, u"EigeneSchule_Faecher"));
  const std::set<qint64> yearIds = Ids(Tab(s, u"EigeneSchule_Jahrgaenge"));

  // Pupil ID to owner number, so each section record can be checked against the owner of its
  // pupil.
  std::map<qint64, qint64> pupilOwner;
  const Col pId(pupils, u"ID"), pOwner(pupils, u"SchulnrEigner");
  for (size_t r = 0; r < pupils.rows.size(); ++r) pupilOwner[Int(pId[r])] = Int(pOwner[r]);

  const Col laId(la, u"ID"), laPupil(la, u"Schueler_ID"), laOwner(la, u"SchulnrEigner"), laYear(la, u"Jahrgang"),
      laJahr(la, u"Jahr"), laAbschnitt(la, u"Abschnitt");
  // Section ID to row index, used to follow each performance row back to its section record.
  std::map<qint64, size_t> laRow;
  // Key (pupil, Jahr, Abschnitt): a failed insert means a second record for the same pupil in the
  // same section.
  std::set<std::tuple<qint64, qint64, qint64>> periods;
  for (size_t r = 0; r < la.rows.size(); ++r) {
    const qint64 pid = Int(laPupil[r]);
    // ASSERT inside a void helper returns from this helper only; the calling test goes on with its
    // other checks.
    ASSERT_TRUE(pupilIds.count(pid)) << "section of unknown pupil " << pid;
    EXPECT_EQ(pupilOwner[pid], Int(laOwner[r]));
    EXPECT_TRUE(yearIds.count(Int(laYear[r])));
    EXPECT_TRUE(periods.insert({pid, Int(laJahr[r]), Int(laAbschnitt[r])}).second)
        << "two records of pupil " << pid << " in one section";
    laRow[Int(laId[r])] = r;
  }

  const Col kId(kurse, u"ID"), kFach(kurse, u"Fach_ID"), kYear(kurse, u"Jahrgang_ID"), kJahr(kurse, u"Jahr"),
      kAbschnitt(kurse, u"Abschnitt"), kOwner(kurse, u"SchulnrEigner"), kTeacher(kurse, u"LehrerKrz"),
      kKind(kurse, u"KursartAllg"), kAsd(kurse, u"ASDJahrgang"), kName(kurse, u"KurzBez");
  // Course ID to row index, used to compare a performance row with the course it names.
  std::map<qint64, size_t> courseRow;
  for (size_t r = 0; r < kurse.rows.size(); ++r) {
    courseRow[Int(kId[r])] = r;
    EXPECT_TRUE(subjectIds.count(Int(kFach[r])));
    EXPECT_TRUE(yearIds.count(Int(kYear[r])));
  }

  const Col ldSection(ld, u"Abschnitt_ID"), ldOwner(ld, u"SchulnrEigner"), ldFach(ld, u"Fach_ID"),
      ldKurs(ld, u"Kurs_ID");
  std::set<std::pair<qint64, qint64>> memberships;
  for (size_t r = 0; r < ld.rows.size(); ++r) {
    const qint64 sec = Int(ldSection[r]);
    // Uses find rather than operator[] so that an unknown section ID adds no entry and is caught
    // by the assertion.
    const auto it = laRow.find(sec);
    ASSERT_NE(it, laRow.end()) << "performance row without section record";
    const size_t lr = it->second;
    EXPECT_EQ(Int(ldOwner[r]), Int(laOwner[lr]));
    EXPECT_TRUE(subjectIds.count(Int(ldFach[r])));
    // A row without Kurs_ID is a class lesson; only its section, owner and subject are checked.
    if (IsNull(ldKurs[r])) continue;
    const qint64 kurs = Int(ldKurs[r]);
    ASSERT_TRUE(courseIds.count(kurs));
    // Safe to index with operator[] here, because the ID was just found in the set built from the
    // same Kurse rows.
    const size_t kr = courseRow[kurs];
    // The course must belong to the pupil's section and to the same subject as the performance
    // row.
    EXPECT_EQ(Int(kJahr[kr]), Int(laJahr[lr]));
    EXPECT_EQ(Int(kAbschnitt[kr]), Int(laAbschnitt[lr]));
    EXPECT_EQ(Int(kFach[kr]), Int(ldFach[r]));
    // A second row of one section in one course breaks the reading of the
    // course's pupils.
    EXPECT_TRUE(memberships.insert({kurs, sec}).second) << "course " << kurs << " twice in a section";
  }

  // Teacher codes are unique per school and every course teacher exists.
  const Table& lehrer = Tab(s, u"K_Lehrer");
  const Col lOwner(lehrer, u"SchulnrEigner"), lCode(lehrer, u"Kuerzel");
  std::set<std::pair<qint64, QString>> codes;
  // Key (owner, teacher code): the same code may appear once in each school but never twice in one
  // school.
  for (size_t r = 0; r < lehrer.rows.size(); ++r) EXPECT_TRUE(codes.insert({Int(lOwner[r]), Str(lCode[r])}).second);
  // Short names are unique within course kind and year group.
  std::set<QStringList> names;
  // Each course's teacher code must be known under the course's own owner number. The six-part key
  // holds the numbers as text so that a single QStringList (ordered lexicographically) can hold
  // the whole key.
  for (size_t r = 0; r < kurse.rows.size(); ++r) {
    EXPECT_TRUE(codes.count({Int(kOwner[r]), Str(kTeacher[r])}));
    EXPECT_TRUE(names
                    .insert({QString::number(Int(kOwner[r])), QString::number(Int(kJahr[r])),
                             QString::number(Int(kAbschnitt[r])), Str(kKind[r]), Str(kAsd[r]), Str(kName[r])})
                    .second);
  }
}

// Every cell with its type, every table and column name.
QByteArray RowHash(const School& s) {
  // SHA-256 over every table of both lists in generation order, so a change in any name, column
  // order, row order, cell type or value alters the digest.
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (const auto* list : {&s.zenrol, &s.intern})
    for (const Table& t : *list) {
      h.addData(t.name.toUtf8());
      h.addData(t.columns.join(u',').toUtf8());
      for (const auto& row : t.rows)
        for (const Value& v : row) {
          // The variant's alternative index goes in first as one character, so the integer 1 and
          // the text "1" hash differently, and a NULL contributes only its tag.
          const char tag = char('0' + v.index());
          h.addData(QByteArrayView(&tag, 1));
          if (auto* i = std::get_if<qint64>(&v))
            h.addData(QByteArray::number(*i));
          else if (auto* d = std::get_if<double>(&v))
            h.addData(QByteArray::number(*d, 'g', 17));
          else if (auto* q = std::get_if<QString>(&v))
            h.addData(q->toUtf8());
          else if (auto* b = std::get_if<QByteArray>(&v))
            h.addData(*b);
          // A separator after each cell keeps cell boundaries in the digest: cells "ab","c" and
          // "a","bc" hash differently.
          h.addData(QByteArrayView("|", 1));
        }
    }
  // The wish list is not in the table lists; each wish contributes its pupil, three choices and
  // assignment, joined by commas.
  for (const Wish& w : s.wishes)
    for (qint64 x : {w.pupilId, w.w1, w.w2, w.w3, w.assigned}) h.addData(QByteArray::number(x) + ',');
  return h.result();
}

// Hashes the PostgreSQL scripts for both schemas with a fixed title. This covers the writer's
// literal formatting, binary photos and password hashes on top of the generated rows.
QByteArray ScriptHash(const School& s) {
  return QCryptographicHash::hash(PostgresScript(QStringLiteral("t"), ZenrolSchemaSql(), s.zenrol) +
                                      PostgresScript(QStringLiteral("t"), ZenrolInternSchemaSql(), s.intern),
                                  QCryptographicHash::Sha256);
}

// Column name -> VARCHAR length of every table of a schema script.
std::map<QString, std::map<QString, int>> VarcharLimits(const QString& ddl) {
  std::map<QString, std::map<QString, int>> out;
  // Captures a table name and the column block between its opening parenthesis and the next ");".
  static const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+) \\(([^;]*)\\);"));
  // With MultilineOption, ^ matches at each line start, so only lines that begin with a name
  // directly followed by VARCHAR(n) are picked up. Other column types are ignored.
  static const QRegularExpression col(QStringLiteral("^\\s*(\\w+) VARCHAR\\((\\d+)\\)"),
                                      QRegularExpression::MultilineOption);
  for (auto t = table.globalMatch(ddl); t.hasNext();) {
    const auto m = t.next();
    // Names are lowercased on both levels. For example, the line "  Name VARCHAR(30)," inside
    // CREATE TABLE Foo gives out["foo"]["name"] = 30.
    auto& cols = out[m.captured(1).toLower()];
    for (auto c = col.globalMatch(m.captured(2)); c.hasNext();) {
      const auto cm = c.next();
      cols[cm.captured(1).toLower()] = cm.captured(2).toInt();
    }
  }
  return out;
}

}  // namespace

TEST(DemoSchool, ParsesSizes) {
  struct Case {
    const char* text;
    bool ok;
    int pupils, courses;
  };
  // Named sizes are matched regardless of case and surrounding spaces, and "PxC" gives pupils x
  // courses. The cases show six pupils and one course accepted, while five pupils, zero courses, a
  // missing half, a sign or an empty text are refused.
  const Case cases[] = {
      {"tiny", true, 40, 6}, {"SMALL", true, 300, 20}, {" large ", true, 1500, 60}, {"10000x300", true, 10000, 300},
      {"6x1", true, 6, 1},   {"5x10", false, 0, 0},    {"100x0", false, 0, 0},      {"100x", false, 0, 0},
      {"x10", false, 0, 0},  {"huge", false, 0, 0},    {"-5x3", false, 0, 0},       {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    QString error;
    const auto s = ParseSize(QString::fromLatin1(c.text), &error);
    ASSERT_EQ(s.has_value(), c.ok) << c.text;
    if (!c.ok) {
      // Each refusal must fill the error text with the message the tool shows.
      EXPECT_TRUE(error.contains(u"Unbekannte Größe")) << c.text;
      continue;
    }
    EXPECT_EQ(s->pupils, c.pupils) << c.text;
    EXPECT_EQ(s->courses, c.courses) << c.text;
  }
  // The classes-per-year value is derived from the size, not given by the text.
  EXPECT_EQ(ParseSize(u"10000x300"_qs)->classesPerYear, 60);
  // Only the tiny size carries the second school.
  EXPECT_TRUE(ParseSize(u"tiny"_qs)->secondSchool);
  EXPECT_FALSE(ParseSize(u"large"_qs)->secondSchool);
}

TEST(DemoSchool, TinySchoolHasItsSize) {
  const School& s = Tiny();
  const auto pupils = ActivePupils(s);
  // 40 in years 5 and 6, six in the upper level, 20 of next year's intake
  EXPECT_EQ(pupils.size(), 66u);
  std::set<QString> classes, years;
  for (size_t r : pupils) {
    // The intake pupils carry one of these six class names as well, since no other class may
    // appear in the set.
    classes.insert(Str(Tab(s, u"Schueler").at(r, u"Klasse")));
    years.insert(Str(Tab(s, u"Schueler").at(r, u"ASDJahrgang")));
  }
  EXPECT_EQ(classes, (std::set<QString>{u"5a"_qs, u"5b"_qs, u"6a"_qs, u"6b"_qs, u"EF"_qs, u"Q1"_qs}));
  EXPECT_EQ(years, (std::set<QString>{u"05"_qs, u"06"_qs, u"EF"_qs, u"Q1"_qs}));
  EXPECT_EQ(CurrentCourses(s).size(), 13u);  // 6 of the lower level, 7 of the upper
  // The grade table of the intern database: ordinary grades 1+ .. 6.
  EXPECT_EQ(Tab(s, u"K_SchulNote").countWhere(u"Art", Txt(u"N")), 17);
  // The size checks are followed by the cross-table rules every generated school must keep.
  ExpectConsistent(s);
}

// The benchmark and demo size: about 1,500 pupils in year groups 5 to 10,
// 60 courses, three wishes each among the electives of the pupil's year
// group; and the same data on every run.
TEST(DemoSchool, LargeSchoolHasItsSizeAndIsReproducible) {
  // A fresh generation, not the shared tiny school; it is compared with a second fresh one at the
  // end.
  const School s = Make("large");
  const Table& pupils = Tab(s, u"Schueler");
  const auto active = ActivePupils(s);
  // 1506 current pupils plus 250 of the coming intake, all active under the same filter.
  EXPECT_EQ(active.size(), 1506u + 250u);  // this year's pupils, next year's intake
  std::map<qint64, QString> yearOf;
  std::set<QString> years;
  for (size_t r : active) {
    years.insert(Str(pupils.at(r, u"ASDJahrgang")));
    yearOf[Int(pupils.at(r, u"ID"))] = Str(pupils.at(r, u"ASDJahrgang"));
  }
  EXPECT_EQ(years, (std::set<QString>{u"05"_qs, u"06"_qs, u"07"_qs, u"08"_qs, u"09"_qs, u"10"_qs, u"EF"_qs, u"Q1"_qs}));

  const auto courses = CurrentCourses(s);
  EXPECT_EQ(courses.size(), 67u);
  const Table& kurse = Tab(s, u"Kurse");
  std::map<qint64, size_t> courseRow;
  std::set<QString> kinds;
  for (size_t r : courses) {
    // Course ID to row index, limited to current visible courses, so a wish for any other course
    // fails the lookup below.
    courseRow[Int(kurse.at(r, u"ID"))] = r;
    kinds.insert(Str(kurse.at(r, u"KursartAllg")));
  }
  EXPECT_EQ(kinds, (std::set<QString>{u"AG"_qs, u"WP"_qs, u"E"_qs, u"G"_qs, u"LK"_qs, u"GK"_qs}));

  int wishes = 0;
  std::map<qint64, int> assigned;
  for (const Wish& w : s.wishes) {
    std::set<qint64> distinct;
    for (qint64 c : {w.w1, w.w2, w.w3}) {
      // A choice of zero or less counts as an empty slot and is skipped.
      if (c <= 0) continue;
      ++wishes;
      distinct.insert(c);
      ASSERT_TRUE(courseRow.count(c));
      // Each wished course belongs to the pupil's own year group and is never an "E" course.
      EXPECT_EQ(Str(kurse.at(courseRow[c], u"ASDJahrgang")), yearOf[w.pupilId]);
      EXPECT_NE(Str(kurse.at(courseRow[c], u"KursartAllg")), u"E");
    }
    // All three choices must be filled and distinct, so every wish record adds exactly three to
    // the count.
    EXPECT_EQ(distinct.size(), 3u);
    ++assigned[w.assigned];
  }
  // 4500 filled choices at three per record means 1500 wish records.
  EXPECT_EQ(wishes, 4500);
  // The electives can take everybody without turning into lecture halls.
  for (const auto& [course, n] : assigned) EXPECT_LE(n, 40) << "course " << course;
  EXPECT_FALSE(s.size.secondSchool);
  EXPECT_EQ(Tab(s, u"Schueler").countWhere(u"SchulnrEigner", Value(kSecondSchulnrEigner)), 0);
  ExpectConsistent(s);

  // A second generation must give the same digest, which makes the large school reproducible.
  EXPECT_EQ(RowHash(s), RowHash(Make("large")));
}

// Byte for byte the same scripts, photos and password hashes included.
TEST(DemoSchool, TinyIsReproducible) {
  EXPECT_EQ(ScriptHash(Tiny()), ScriptHash(Make("tiny")));
  // A tiny-sized school with one more course must hash differently, showing the digest actually
  // depends on the data.
  EXPECT_NE(RowHash(Tiny()), RowHash(Make("40x7")));
}

// The rows Kibano has to skip or treat with care, present in the tiny
// school that the unit tests use.
TEST(DemoSchool, TinySchoolHoldsTheTraps) {
  const School& s = Tiny();
  struct Case {
    const char16_t* table;
    const char16_t* column;
    const char16_t* value;  // nullptr: NULL
  };
  // Each case needs at least one matching cell. Case variants such as "LK1" and "lk1" both have to
  // be present.
  const Case cases[] = {
      {u"K_Lehrer", u"Sichtbar", u"-"},
      {u"K_Lehrer", u"Sichtbar", nullptr},
      {u"Versetzung", u"Sichtbar", u"-"},
      {u"Versetzung", u"Sichtbar", nullptr},
      {u"EigeneSchule_Faecher", u"Sichtbar", u"-"},
      {u"EigeneSchule_Faecher", u"BasisFach", nullptr},
      {u"EigeneSchule_Jahrgaenge", u"Sichtbar", u"-"},
      {u"EigeneSchule_Kursart", u"Sichtbar", u"-"},
      {u"EigeneSchule_Kursart", u"Sichtbar", nullptr},
      {u"EigeneSchule_Kursart", u"InternBez", u"LK1"},
      {u"EigeneSchule_Kursart", u"InternBez", u"lk1"},
      {u"Stundentafel", u"Sichtbar", u"-"},
      {u"Stundentafel_Faecher", u"Sichtbar", u"-"},
      {u"Stundentafel_Faecher", u"EpochenUnterricht", nullptr},
      {u"Kurse", u"Sichtbar", u"-"},
      {u"EigeneSchule_Abteilungen", u"Sichtbar", u"-"},
      {u"EigeneSchule_Abt_Kl", u"Sichtbar", u"-"},
      {u"Schueler", u"Geloescht", u"+"},
      {u"Schueler", u"Gesperrt", nullptr},
      {u"Schueler", u"FotoVorhanden", nullptr},
      {u"SchuelerLeistungsdaten", u"AufZeugnis", nullptr},
      {u"SchuelerLeistungsdaten", u"AufZeugnis", u"-"},
      {u"K_SchulNote", u"Sichtbar", u"-"},
      {u"K_Lehrer", u"LIDKrz", u""},
      {u"SchuelerLernabschnittsdaten", u"VersetzungKrz", u"N"},
      {u"SchuelerLernabschnittsdaten", u"VersetzungKrz", u"FR"},
      {u"SchuelerLernabschnittsdaten", u"FolgeKlasse", u"9z"},
  };
  for (const Case& c : cases) {
    // The default-constructed Value stands for NULL, as the case table's comment marks it.
    const Value v = c.value ? Txt(c.value) : Value();
    EXPECT_GT(Tab(s, c.table).countWhere(c.column, v), 0)
        << QString::fromUtf16(c.table).toStdString() << "." << QString::fromUtf16(c.column).toStdString() << " = "
        << (c.value ? QString::fromUtf16(c.value).toStdString() : std::string("NULL"));
  }
  // Zenrol's subject placeholder, which the copy filters with ID > -1.
  EXPECT_EQ(Tab(s, u"EigeneSchule_Faecher").countWhere(u"ID", Value(qint64(-1))), 1);
  // A course with two additional teachers; Kibano reads only the first.
  const Table& kl = Tab(s, u"KursLehrer");
  // Counts KursLehrer rows per course; at least one course must have exactly two.
  std::map<qint64, int> teachersPerCourse;
  for (size_t r = 0; r < kl.rows.size(); ++r) ++teachersPerCourse[Int(kl.at(r, u"Kurs_ID"))];
  EXPECT_TRUE(std::any_of(teachersPerCourse.begin(), teachersPerCourse.end(), [](auto& e) { return e.second == 2; }));
  // Pupils who left or were never admitted.
  EXPECT_GT(Tab(s, u"Schueler").countWhere(u"Status", Value(qint64(8))), 0);
  EXPECT_GT(Tab(s, u"Schueler").countWhere(u"Status", Value(qint64(0))), 0);

  // An active pupil without any learning-period record.
  const std::set<qint64> withSections = Ids(Tab(s, u"SchuelerLernabschnittsdaten"), u"Schueler_ID");
  int without = 0;
  for (size_t r : ActivePupils(s))
    if (!withSections.count(Int(Tab(s, u"Schueler").at(r, u"ID")))) ++without;
  // Exactly one active pupil must lack any section record.
  EXPECT_EQ(without, 1);

  // A photo that the pupil's flag does not announce.
  const Table& fotos = Tab(s, u"SchuelerFotos");
  const Table& pupils = Tab(s, u"Schueler");
  // FotoVorhanden per pupil ID. A photo row whose pupil has NULL, "-" or no entry at all is
  // counted as unannounced.
  std::map<qint64, Value> flag;
  for (size_t r = 0; r < pupils.rows.size(); ++r) flag[Int(pupils.at(r, u"ID"))] = pupils.at(r, u"FotoVorhanden");
  int unannounced = 0;
  for (size_t r = 0; r < fotos.rows.size(); ++r)
    if (flag[Int(fotos.at(r, u"Schueler_ID"))] != Txt(u"+")) ++unannounced;
  EXPECT_EQ(unannounced, 1);

  // The second school: rows under another owner number in every table that
  // Kibano filters by owner.
  for (const Table& t : s.zenrol) {
    // Tables without an owner column are not filtered by owner and are skipped.
    if (t.column(u"SchulnrEigner") < 0) continue;
    EXPECT_GT(t.countWhere(u"SchulnrEigner", Value(s.schulnrEigner)), 0) << t.name.toStdString();
    EXPECT_GT(t.countWhere(u"SchulnrEigner", Value(s.secondSchulnrEigner)), 0) << t.name.toStdString();
  }
  // It reuses a class name and a login of the first school.
  EXPECT_EQ(Tab(s, u"Versetzung").countWhere(u"Klasse", Txt(u"5a")), 2);
  EXPECT_EQ(Tab(s, u"Users").countWhere(u"US_LoginName", Txt(u"admin")), 2);
}

// Every demo sign-in verifies with the standard bcrypt check; the group
// memberships give the rights the README promises.
TEST(DemoSchool, DemoUsersSignInWithBcrypt) {
  const School& s = Tiny();
  const Table& users = Tab(s, u"Users");
  const Table& groups = Tab(s, u"Usergroups");
  // Group name to group number as text, because US_UserGroups stores the numbers as a
  // semicolon-separated string.
  std::map<QString, QString> groupNr;
  for (size_t r = 0; r < groups.rows.size(); ++r)
    if (Own(s, groups, r)) groupNr[Str(groups.at(r, u"UG_Bezeichnung"))] = QString::number(Int(groups.at(r, u"UG_Nr")));
  ASSERT_TRUE(groupNr.count(u"Kibano"_qs));
  ASSERT_TRUE(groupNr.count(u"Kibano-UV"_qs));

  // Expected membership per login as (Kibano, Kibano-UV). A demo user that is not listed skips the
  // group check.
  std::map<QString, std::pair<bool, bool>> expectedGroups = {{u"kibano"_qs, {true, true}},
                                                             {u"lehrer"_qs, {true, false}},
                                                             {u"abtl"_qs, {true, true}},
                                                             {u"sekretariat"_qs, {false, false}}};
  ASSERT_EQ(DemoUsers().size(), 5);
  for (const DemoUser& u : DemoUsers()) {
    // The row count is used as a not-found marker; if several own rows matched, the last one would
    // win.
    size_t row = users.rows.size();
    for (size_t r = 0; r < users.rows.size(); ++r)
      if (Own(s, users, r) && Str(users.at(r, u"US_LoginName")) == u.login) row = r;
    ASSERT_LT(row, users.rows.size()) << u.login.toStdString();
    const QByteArray hash = Str(users.at(row, u"US_PasswordHash")).toLatin1();
    // The standard bcrypt prefix with cost factor 04.
    EXPECT_TRUE(hash.startsWith("$2a$04$")) << hash.constData();
    crypt_data data{};
    // Given the stored hash as its setting, crypt_r reuses its salt and cost, so an identical
    // result means the password matches. The zero-initialised crypt_data meets crypt_r's
    // requirement for a cleared work area.
    const char* h = crypt_r(u.password.toUtf8().constData(), hash.constData(), &data);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QByteArray(h), hash) << u.login.toStdString();
    crypt_data data2{};
    // A wrong password must not reproduce the hash. A null return from crypt_r is treated as the
    // empty string.
    const char* wrong = crypt_r("falsch", hash.constData(), &data2);
    EXPECT_NE(QByteArray(wrong ? wrong : ""), hash);
    EXPECT_TRUE(IsNull(users.at(row, u"US_Password"))) << "no legacy password beside a hash";
    // Group checks only for the listed logins.
    const auto it = expectedGroups.find(u.login);
    if (it == expectedGroups.end()) continue;
    const QStringList items = Str(users.at(row, u"US_UserGroups")).split(u';');
    EXPECT_EQ(items.contains(groupNr[u"Kibano"_qs]), it->second.first) << u.login.toStdString();
    EXPECT_EQ(items.contains(groupNr[u"Kibano-UV"_qs]), it->second.second) << u.login.toStdString();
  }
  // The account from before password hashes has an empty hash beside its
  // legacy value, so it can never sign in.
  const int legacy = users.countWhere(u"US_LoginName", Txt(u"altkonto"));
  ASSERT_EQ(legacy, 1);
  for (size_t r = 0; r < users.rows.size(); ++r)
    if (Str(users.at(r, u"US_LoginName")) == u"altkonto") {
      EXPECT_EQ(users.at(r, u"US_PasswordHash"), Txt(u""));
      EXPECT_FALSE(Str(users.at(r, u"US_Password")).isEmpty());
    }
}

TEST(DemoSchool, PhotosAndLogoAreJpegs) {
  const School& s = Tiny();
  const Table& fotos = Tab(s, u"SchuelerFotos");
  // More than ten photos, so the "more than half distinct" check below is meaningful.
  ASSERT_GT(fotos.rows.size(), 10u);
  std::set<QByteArray> distinct;
  for (size_t r = 0; r < fotos.rows.size(); ++r) {
    const QByteArray jpg = std::get<QByteArray>(fotos.at(r, u"Foto"));
    // Each blob must decode as a JPEG of 60 by 80 pixels.
    const QImage img = QImage::fromData(jpg, "JPG");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(60, 80));
    distinct.insert(jpg);
  }
  // More than half of the photos must be different byte strings.
  EXPECT_GT(distinct.size(), fotos.rows.size() / 2) << "pupils look different";
  // Every pupil whose flag announces a photo has one.
  const std::set<qint64> withPhoto = Ids(fotos, u"Schueler_ID");
  const Table& pupils = Tab(s, u"Schueler");
  for (size_t r = 0; r < pupils.rows.size(); ++r)
    if (pupils.at(r, u"FotoVorhanden") == Txt(u"+")) {
      EXPECT_TRUE(withPhoto.count(Int(pupils.at(r, u"ID"))));
    }
  const Table& school = Tab(s, u"EigeneSchule");
  // The school's single row carries a decodable JPEG logo and names its format.
  EXPECT_FALSE(QImage::fromData(std::get<QByteArray>(school.at(0, u"SchulLogo")), "JPG").isNull());
  EXPECT_EQ(school.at(0, u"LogoFormat"), Txt(u"JPG"));
}

// The schema scripts and the generator agree: every table of a script is
// filled, every generated column exists, and no text is longer than its
// VARCHAR (SQLite would not notice, PostgreSQL refuses the row).
TEST(DemoSchool, RowsFitTheSchema) {
  const School& s = Tiny();
  // Checks the main schema against the Zenrol tables and the intern schema against the intern
  // tables.
  for (const auto& [ddl, tables] :
       {std::pair{ZenrolSchemaSql(), &s.zenrol}, std::pair{ZenrolInternSchemaSql(), &s.intern}}) {
    const auto limits = VarcharLimits(ddl);
    std::set<QString> generated;
    for (const Table& t : *tables) {
      generated.insert(t.name.toLower());
      // No table may be empty, and every generated table must be defined in its schema.
      EXPECT_FALSE(t.rows.empty()) << t.name.toStdString();
      ASSERT_TRUE(limits.count(t.name.toLower())) << t.name.toStdString();
      const auto& cols = limits.at(t.name.toLower());
      for (int c = 0; c < t.columns.size(); ++c) {
        const auto it = cols.find(t.columns[c].toLower());
        // Columns that are not VARCHAR are skipped. Non-text cells read as "" and pass; length is
        // counted in UTF-16 code units.
        if (it == cols.end()) continue;
        for (const auto& row : t.rows)
          EXPECT_LE(Str(row[size_t(c)]).size(), it->second)
              << t.name.toStdString() << "." << t.columns[c].toStdString();
      }
    }
    // The converse check: every table defined in the schema must also be generated.
    for (const auto& [name, cols] : limits)
      EXPECT_TRUE(generated.count(name)) << "schema table not generated: " << name.toStdString();
  }
}

// The SQLite file holds exactly the generated rows: plain SQLite format (no
// key), values with their types, NULLs, umlauts and binary data intact.
TEST(DemoSchool, SqliteFileRoundTrip) {
  const School& s = Tiny();
  QTemporaryDir dir;
  const QString file = dir.filePath(u"zenrol.mdb"_qs);
  QString error;
  ASSERT_TRUE(WriteSqliteFile(file, ZenrolSchemaSql(), s.zenrol, &error)) << error.toStdString();
  // The writer works in a ".part" file and must leave none behind after it succeeds.
  EXPECT_FALSE(QFile::exists(file + u".part"_qs));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The first 16 bytes are the standard SQLite header, so the file is plain and not encrypted.
  EXPECT_EQ(f.read(16), QByteArray("SQLite format 3\0", 16));
  f.close();

  kib::SqlDb db;
  db.open(file, {}, kib::SqlDb::OpenMode::ReadOnly);
  for (const Table& t : s.zenrol) {
    // Selects the columns in generated order and sorts by rowid, which is insertion order, so
    // result rows line up with the generated rows by index.
    const kib::SqlRows rows = db.query(u"SELECT %1 FROM %2 ORDER BY rowid"_qs.arg(t.columns.join(u", "), t.name));
    ASSERT_EQ(size_t(rows.size()), t.rows.size()) << t.name.toStdString();
    for (size_t r = 0; r < t.rows.size(); ++r)
      for (int c = 0; c < t.columns.size(); ++c) {
        const Value& want = t.rows[r][size_t(c)];
        const QVariant got = rows.rows[int(r)][c];
        const auto where = [&] { return t.name.toStdString() + "." + t.columns[c].toStdString(); };
        // A NULL comes back as an invalid QVariant; anything that has a value would be valid.
        if (IsNull(want)) {
          EXPECT_FALSE(got.isValid()) << where();
        } else if (auto* i = std::get_if<qint64>(&want)) {
          EXPECT_EQ(got.toLongLong(), *i) << where();
        } else if (auto* d = std::get_if<double>(&want)) {
          // Compares with EXPECT_DOUBLE_EQ, which allows a few units of last-place error, instead
          // of demanding exact bits.
          EXPECT_DOUBLE_EQ(got.toDouble(), *d) << where();
        } else if (auto* q = std::get_if<QString>(&want)) {
          EXPECT_EQ(got.toString(), *q) << where();
        } else {
          // The only remaining alternative is binary data, compared byte for byte.
          EXPECT_EQ(got.toByteArray(), std::get<QByteArray>(want)) << where();
        }
      }
  }
  db.close();
}

// A new file replaces the old one only when it is complete.
TEST(DemoSchool, SqliteWriterKeepsTheOldFileOnFailure) {
  const School& s = Tiny();
  QTemporaryDir dir;
  const QString file = dir.filePath(u"zenrolintern.mdb"_qs);
  QString error;
  ASSERT_TRUE(WriteSqliteFile(file, ZenrolInternSchemaSql(), s.intern, &error)) << error.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Snapshot of the good file, to prove that a failed write leaves it untouched.
  const QByteArray before = f.readAll();
  f.close();

  // A table the schema does not define: the insert fails.
  EXPECT_FALSE(WriteSqliteFile(file, ZenrolInternSchemaSql(), s.zenrol, &error));
  // The error names the target file first, then the reason.
  EXPECT_TRUE(error.startsWith(file)) << error.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  f.close();
  EXPECT_FALSE(QFile::exists(file + u".part"_qs));

  // A target in a directory that does not exist fails as well.
  EXPECT_FALSE(WriteSqliteFile(dir.filePath(u"fehlt/zenrol.mdb"_qs), ZenrolSchemaSql(), s.zenrol, &error));
  // Writing again replaces the file.
  ASSERT_TRUE(WriteSqliteFile(file, ZenrolSchemaSql(), s.zenrol, &error)) << error.toStdString();
  kib::SqlDb db;
  db.open(file, {}, kib::SqlDb::OpenMode::ReadOnly);
  // The new file has Zenrol tables and no intern table, so it replaced the old file rather than
  // being merged into it.
  EXPECT_TRUE(db.tableNames().contains(u"Schueler"_qs));
  EXPECT_FALSE(db.tableNames().contains(u"K_SchulNote"_qs));
}

TEST(DemoSchool, PostgresLiterals) {
  struct Case {
    Value value;
    const char* expected;
  };
  // Integers and doubles are written in their shortest decimal form and quotes are doubled. A
  // backslash or control character switches to an E'' string with escapes, and bytes become a hex
  // bytea literal.
  const Case cases[] = {
      {Value(), "NULL"},
      {Value(qint64(-42)), "-42"},
      {Value(25.5), "25.5"},
      {Value(0.1), "0.1"},
      {Value(u"Müller"_qs), "'Müller'"},
      {Value(u"O'Neill"_qs), "'O''Neill'"},
      {Value(u""_qs), "''"},
      {Value(u"a\\b 'c'\r\n"_qs), "E'a\\\\b ''c''\\r\\n'"},
      {Value(QByteArray("\xff\xd8\x00\x01", 4)), "'\\xffd80001'::bytea"},
  };
  for (const Case& c : cases) EXPECT_EQ(PostgresLiteral(c.value), QString::fromUtf8(c.expected));

  // The title becomes a leading SQL comment line.
  const QString script = QString::fromUtf8(PostgresScript(u"Demo"_qs, ZenrolSchemaSql(), Tiny().zenrol));
  EXPECT_TRUE(script.startsWith(u"-- Demo\n"));
  // The script sets standard string handling itself, so the plain quoted literals mean the same on
  // any server setting.
  EXPECT_TRUE(script.contains(u"SET standard_conforming_strings = on;"));
  EXPECT_TRUE(script.contains(u"SchulLogo BYTEA"));
  // The script ends in COMMIT after its rows.
  EXPECT_TRUE(script.trimmed().endsWith(u"COMMIT;"));
  // BLOB columns are translated to BYTEA; the word may appear only in comment lines.
  for (const QString& line : script.split(u'\n'))
    if (!line.trimmed().startsWith(u"--")) {
      EXPECT_FALSE(line.contains(u" BLOB")) << line.toStdString();
    }
}

// The variants change what they name and nothing else; their rows fit their
// schema, and the old password form keeps the demo passwords scrambled.
TEST(DemoSchool, SchemaVariants) {
  Size plain = *ParseSize(u"tiny"_qs);
  plain.performanceIdsAutoNumbered = false;
  // With default options the tiny size gives the plain schema, so auto-numbering is the default.
  EXPECT_EQ(ZenrolSchemaSql(*ParseSize(u"tiny"_qs)), ZenrolSchemaSql());
  const QStringList base = ZenrolSchemaSql().split(u'\n'), ids = ZenrolSchemaSql(plain).split(u'\n');
  // Same line count, so the schemas can be compared line by line; exactly one line may differ.
  ASSERT_EQ(base.size(), ids.size());
  QStringList changed;
  for (qsizetype i = 0; i < base.size(); ++i)
    if (base[i] != ids[i]) changed << ids[i];
  EXPECT_EQ(changed, QStringList{u"  ID INT NOT NULL PRIMARY KEY,"_qs});
  // The one changed line is the ID of SchuelerLeistungsdaten.
  EXPECT_TRUE(
      ZenrolSchemaSql(plain).contains(u"CREATE TABLE SchuelerLeistungsdaten (\n  ID INT NOT NULL PRIMARY KEY,"));

  Size legacy = *ParseSize(u"tiny"_qs);
  legacy.legacyPasswords = true;
  const School old = Generate(legacy);
  EXPECT_TRUE(ZenrolSchemaSql().contains(u"US_PasswordHash VARCHAR"));
  // The legacy schema lacks the hash column, and the generated Users table lacks it too.
  EXPECT_FALSE(ZenrolSchemaSql(legacy).contains(u"US_PasswordHash VARCHAR"));
  const Table& users = Tab(old, u"Users");
  EXPECT_LT(users.column(u"US_PasswordHash"), 0);
  for (const DemoUser& u : DemoUsers()) {
    int found = 0;
    for (size_t r = 0; r < users.rows.size(); ++r)
      if (Own(old, users, r) && Str(users.at(r, u"US_LoginName")) == u.login) {
        ++found;
        QString plainText = Str(users.at(r, u"US_Password"));
        // The stored form flips the low four bits of every character from code 32 upward, leaving
        // control characters unchanged. Flipping again restores the text; for example, 'a' (0x61)
        // is stored as 'n' (0x6E).
        for (QChar& c : plainText)
          if (c.unicode() >= 32) c = QChar(char16_t(c.unicode() ^ 0x0F));
        EXPECT_EQ(plainText, u.password);
        // The scrambled form must differ from the plain password.
        EXPECT_NE(Str(users.at(r, u"US_Password")), u.password) << "stored scrambled";
      }
    // Exactly one own-school row per demo login.
    EXPECT_EQ(found, 1) << u.login.toStdString();
  }
  QTemporaryDir dir;
  QString error;
  // The legacy rows must also load into SQLite under the legacy schema.
  EXPECT_TRUE(WriteSqliteFile(dir.filePath(u"alt.mdb"_qs), ZenrolSchemaSql(legacy), old.zenrol, &error))
      << error.toStdString();
  // The other tables are the same as in the current form.
  for (const Table& t : old.zenrol) {
    if (t.name != u"Users") {
      // Passes the name as a null-terminated UTF-16 pointer to Tab. Every table other than Users
      // must hold exactly the rows of the current form.
      EXPECT_EQ(t.rows, Tab(Tiny(), reinterpret_cast<const char16_t*>(t.name.utf16())).rows) << t.name.toStdString();
    }
  }
}

// What SQLite numbers itself, the PostgreSQL script declares as identity,
// and the identities continue after the generated IDs.
TEST(DemoSchool, PostgresScriptNumbersLikeSqlite) {
  Size plain = *ParseSize(u"tiny"_qs);
  plain.performanceIdsAutoNumbered = false;
  const QString autoScript = QString::fromUtf8(PostgresScript(u"t"_qs, ZenrolSchemaSql(), Tiny().zenrol));
  const QString plainScript = QString::fromUtf8(PostgresScript(u"t"_qs, ZenrolSchemaSql(plain), Tiny().zenrol));
  // An auto-numbered ID becomes a PostgreSQL identity column that still accepts explicit values.
  const QString identity =
      u"CREATE TABLE SchuelerLeistungsdaten (\n  ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"_qs;
  // Moves the identity's sequence past the generated IDs, so the next insert without an ID does
  // not collide.
  const QString counter = u"SELECT setval(pg_get_serial_sequence('SchuelerLeistungsdaten', 'id')"_qs;
  EXPECT_TRUE(autoScript.contains(identity));
  EXPECT_TRUE(autoScript.contains(counter));
  // A table keyed by Schueler_ID alone is declared as an identity as well.
  EXPECT_TRUE(autoScript.contains(u"Schueler_ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,"));
  EXPECT_FALSE(plainScript.contains(identity));
  EXPECT_FALSE(plainScript.contains(counter));
  EXPECT_TRUE(plainScript.contains(u"CREATE TABLE SchuelerLeistungsdaten (\n  ID INT NOT NULL PRIMARY KEY,"));
  // Composite keys stay as they are; the counters come after the rows.
  EXPECT_TRUE(autoScript.contains(u"Kurs_ID INTEGER NOT NULL,"));
  // The counter is set after the last INSERT, so it sees every generated ID, and before COMMIT,
  // inside the same transaction.
  EXPECT_GT(autoScript.indexOf(counter), autoScript.lastIndexOf(u"INSERT INTO"));
  EXPECT_LT(autoScript.indexOf(counter), autoScript.lastIndexOf(u"COMMIT;"));
  // No column may keep the bare "INTEGER PRIMARY KEY" form.
  static const QRegularExpression bare(QStringLiteral("^\\s*\\w+ INTEGER PRIMARY KEY"),
                                       QRegularExpression::MultilineOption);
  EXPECT_FALSE(autoScript.contains(bare));
}

// Level assignments carry the columns the course-profile filter reads, in
// more than one year group, and agree with the section and the course the
// pupil sits in.
TEST(DemoSchool, LevelAssignmentsFitTheProfileFilter) {
  const School& s = Tiny();
  const Table& zuw = Tab(s, u"SchuelerZuweisungen");
  const Table& la = Tab(s, u"SchuelerLernabschnittsdaten");
  const Table& ld = Tab(s, u"SchuelerLeistungsdaten");
  const Table& kurse = Tab(s, u"Kurse");
  std::map<qint64, size_t> laRow, kursRow;
  for (size_t r = 0; r < la.rows.size(); ++r) laRow[Int(la.at(r, u"ID"))] = r;
  for (size_t r = 0; r < kurse.rows.size(); ++r) kursRow[Int(kurse.at(r, u"ID"))] = r;
  // (section, subject) to the kind of course the pupil sits in; a later row for the same pair
  // overwrites an earlier one.
  std::map<std::pair<qint64, qint64>, QString> courseLevel;  // (section, subject) -> kind of the course
  for (size_t r = 0; r < ld.rows.size(); ++r)
    if (!IsNull(ld.at(r, u"Kurs_ID")))
      courseLevel[{Int(ld.at(r, u"Abschnitt_ID")), Int(ld.at(r, u"Fach_ID"))}] =
          Str(kurse.at(kursRow.at(Int(ld.at(r, u"Kurs_ID"))), u"KursartAllg"));
  std::set<QString> years;
  int matched = 0;
  for (size_t r = 0; r < zuw.rows.size(); ++r) {
    if (!Own(s, zuw, r)) continue;
    const QString level = Str(zuw.at(r, u"Kursart"));
    // Only levels E and G, with the general kind equal to the level.
    EXPECT_TRUE(level == u"E" || level == u"G") << level.toStdString();
    EXPECT_EQ(Str(zuw.at(r, u"KursartAllg")), level);
    const qint64 section = Int(zuw.at(r, u"Abschnitt_ID"));
    ASSERT_TRUE(laRow.count(section));
    // The assignment's year group must agree with the section it points to.
    EXPECT_EQ(Str(zuw.at(r, u"ASDJahrgang")), Str(la.at(laRow[section], u"ASDJahrgang")));
    years.insert(Str(zuw.at(r, u"ASDJahrgang")));
    const auto c = courseLevel.find({section, Int(zuw.at(r, u"Fach_ID"))});
    // Compared only where the pupil sits in an E or G course of that subject in that section;
    // every such case must carry the same level.
    if (c != courseLevel.end() && (c->second == u"E" || c->second == u"G")) {
      EXPECT_EQ(c->second, level);
      ++matched;
    }
  }
  // Assignments must appear in at least two year groups, and at least one must be checked against
  // a course.
  EXPECT_GE(years.size(), 2u);
  EXPECT_GT(matched, 0);
}

// The first section of the next school year follows the promotion of the
// current one; the year-5 intake has only that section.
TEST(DemoSchool, NextSchoolYearAndIntake) {
  const School& s = Tiny();
  const Table& la = Tab(s, u"SchuelerLernabschnittsdaten");
  const Table& pupils = Tab(s, u"Schueler");
  // Pupil ID to the row of the current section and to the row of the next year's first section.
  std::map<qint64, size_t> now, next;
  std::map<qint64, int> sections;
  for (size_t r = 0; r < la.rows.size(); ++r) {
    if (!Own(s, la, r)) continue;
    const qint64 pid = Int(la.at(r, u"Schueler_ID"));
    ++sections[pid];
    if (Int(la.at(r, u"Jahr")) == s.schuljahr && Int(la.at(r, u"Abschnitt")) == s.abschnitt) now[pid] = r;
    if (Int(la.at(r, u"Jahr")) == s.schuljahr + 1 && Int(la.at(r, u"Abschnitt")) == 1) next[pid] = r;
  }
  int promoted = 0, repeating = 0, intake = 0, leavers = 0;
  for (size_t r = 0; r < pupils.rows.size(); ++r) {
    if (!Own(s, pupils, r)) continue;
    const qint64 pid = Int(pupils.at(r, u"ID"));
    const auto n = next.find(pid);
    // Intake: a next-year record without a current one. It must be the pupil's only record, in
    // year group 05, with a class beginning with 5.
    if (now.find(pid) == now.end() && n != next.end()) {
      ++intake;
      EXPECT_EQ(Int(pupils.at(r, u"Status")), 2);
      EXPECT_EQ(sections[pid], 1);
      EXPECT_EQ(Str(la.at(n->second, u"ASDJahrgang")), u"05");
      EXPECT_TRUE(Str(la.at(n->second, u"Klasse")).startsWith(u'5'));
      continue;
    }
    const auto c = now.find(pid);
    // No current record means no next record either.
    if (c == now.end()) {
      EXPECT_EQ(n, next.end()) << "next section without a current one";
      continue;
    }
    const QString code = Str(la.at(c->second, u"VersetzungKrz"));
    const QString folge = Str(la.at(c->second, u"FolgeKlasse"));
    // A current record without a next one counts as leaving.
    if (n == next.end()) {
      ++leavers;
      continue;
    }
    // N, FR and NP keep the class. Any other case must have an empty code, and the next class
    // equals FolgeKlasse.
    if (code == u"N" || code == u"FR" || code == u"NP") {
      ++repeating;
      EXPECT_EQ(la.at(n->second, u"Klasse"), la.at(c->second, u"Klasse"));
    } else {
      ++promoted;
      EXPECT_TRUE(code.isEmpty()) << code.toStdString();
      EXPECT_EQ(Str(la.at(n->second, u"Klasse")), folge);
    }
  }
  EXPECT_GT(promoted, 0);
  EXPECT_GT(repeating, 0);
  EXPECT_GT(leavers, 0) << "unknown or missing next classes give no record";
  EXPECT_GT(intake, 0);
  ExpectConsistent(s);
}

// The upper-level group: pupils in EF and Q1 whose history holds lower- and
// upper-level sections, sitting in LK and GK courses of the current section.
TEST(DemoSchool, UpperLevelGroup) {
  const School& s = Tiny();
  const Table& jg = Tab(s, u"EigeneSchule_Jahrgaenge");
  std::set<qint64> upperYears;
  // IDs of the own school's year groups marked SII; there must be exactly two.
  for (size_t r = 0; r < jg.rows.size(); ++r)
    if (Own(s, jg, r) && Str(jg.at(r, u"SekStufe")) == u"SII") upperYears.insert(Int(jg.at(r, u"ID")));
  EXPECT_EQ(upperYears.size(), 2u);
  const Table& la = Tab(s, u"SchuelerLernabschnittsdaten");
  // Per pupil, the set of levels seen. A set of size two means both lower- and upper-level
  // sections.
  std::map<qint64, std::set<bool>> levels;  // pupil -> upper level?
  std::set<qint64> upperSections;
  for (size_t r = 0; r < la.rows.size(); ++r) {
    if (!Own(s, la, r)) continue;
    const bool upper = upperYears.count(Int(la.at(r, u"Jahrgang"))) > 0;
    levels[Int(la.at(r, u"Schueler_ID"))].insert(upper);
    if (upper && Int(la.at(r, u"Jahr")) == s.schuljahr && Int(la.at(r, u"Abschnitt")) == s.abschnitt)
      upperSections.insert(Int(la.at(r, u"ID")));
  }
  EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](const auto& e) { return e.second.size() == 2; }));
  const Table& ld = Tab(s, u"SchuelerLeistungsdaten");
  std::set<QString> kinds;
  // The kind is read from the performance row itself; only course rows of current upper-level
  // sections count.
  for (size_t r = 0; r < ld.rows.size(); ++r)
    if (upperSections.count(Int(ld.at(r, u"Abschnitt_ID"))) && !IsNull(ld.at(r, u"Kurs_ID")))
      kinds.insert(Str(ld.at(r, u"KursartAllg")));
  // Upper-level course rows must be exactly LK and GK.
  EXPECT_EQ(kinds, (std::set<QString>{u"LK"_qs, u"GK"_qs}));
  EXPECT_EQ(Tab(s, u"Versetzung").countWhere(u"Klasse", Txt(u"Q1")), 1);
}

namespace {

// Looks up a planning table by name; a missing one records a failure and yields an empty table.
const Table& Planned(const std::vector<Table>& tables, const char16_t* name) {
  for (const Table& t : tables)
    if (t.name == QStringView(name)) return t;
  ADD_FAILURE() << "no planning table " << QString::fromUtf16(name).toStdString();
  static const Table empty;
  return empty;
}

}  // namespace

// The large school gives the optimisation real work: capacity close to the
// demand of each year group, but some electives drawing more first wishes
// than they can take and others too few to reach their minimum.
TEST(DemoSchool, LargeSchoolGivesTheOptimisationWork) {
  const School s = Make("large");
  const std::vector<Table> plan = PlanningTables(s);
  const Table& kurse = Planned(plan, u"Kurse");
  const Table& wahlen = Planned(plan, u"KursWahlen");
  std::map<qint64, int> first, all;
  std::map<QString, int> demand;  // year group -> choices
  // Demand per year group counts choice rows. first counts first wishes per course, and all counts
  // any wish.
  for (size_t r = 0; r < wahlen.rows.size(); ++r) {
    ++demand[Str(wahlen.at(r, u"ASDJahrgang"))];
    ++first[Int(wahlen.at(r, u"W1"))];
    for (const char16_t* w : {u"W1", u"W2", u"W3"}) ++all[Int(wahlen.at(r, QStringView(w)))];
  }
  std::map<QString, int> capacity;
  int overfull = 0, short_ = 0, electives = 0;
  for (size_t r = 0; r < kurse.rows.size(); ++r) {
    const QString art = Str(kurse.at(r, u"KursArt"));
    // Only WP and AG courses count as electives.
    if (art != u"WP" && art != u"AG") continue;
    const qint64 id = Int(kurse.at(r, u"ID"));
    if (!all.count(id)) continue;  // the planned-only course
    ++electives;
    // Each elective needs minimum below maximum; the maxima add up to the capacity of its year
    // group.
    const int min = int(Int(kurse.at(r, u"Min"))), max = int(Int(kurse.at(r, u"Max")));
    EXPECT_LT(min, max);
    capacity[Str(kurse.at(r, u"ASDJahrgang"))] += max;
    // Overfull means more first wishes than the maximum; short means fewer than the minimum.
    if (first[id] > max) ++overfull;
    if (first[id] < min) ++short_;
  }
  EXPECT_GE(electives, 40);
  // With 60 electives, for example, at least 10 must be overfull and 10 short.
  EXPECT_GE(overfull, electives / 6);
  EXPECT_GE(short_, electives / 6);
  for (const auto& [year, n] : demand) {
    // Capacity must lie between the demand and 115% of it. For a demand of 750 that allows 750 to
    // 862, using integer division.
    EXPECT_GE(capacity[year], n) << year.toStdString();
    EXPECT_LE(capacity[year], n * 115 / 100) << year.toStdString();
  }
}

// The plan differs from Zenrol where the reconciliation has to show it.
TEST(DemoSchool, PlanDiffersFromZenrolForTheReconciliation) {
  const School& s = Tiny();
  const std::vector<Table> plan = PlanningTables(s);
  const Table& planned = Planned(plan, u"Kurse");
  const Table& zenrol = Tab(s, u"Kurse");
  std::map<qint64, size_t> zenrolRow;
  // Only current visible Zenrol courses can be matched.
  for (size_t r : CurrentCourses(s)) zenrolRow[Int(zenrol.at(r, u"ID"))] = r;
  int unlinked = 0, renamed = 0, teacher = 0, hours = 0;
  std::set<qint64> linked;
  for (size_t r = 0; r < planned.rows.size(); ++r) {
    // A planned course without a link to a Zenrol course counts as unlinked.
    if (IsNull(planned.at(r, u"RK_ID"))) {
      ++unlinked;
      continue;
    }
    const auto z = zenrolRow.find(Int(planned.at(r, u"RK_ID")));
    if (z == zenrolRow.end()) continue;  // the hidden course
    linked.insert(z->first);
    // Each comparison adds 1 when the planned value differs from Zenrol's cell, including a
    // difference in type.
    renamed += planned.at(r, u"KurzBez") != zenrol.at(z->second, u"KurzBez");
    teacher += planned.at(r, u"LehrerKrz") != zenrol.at(z->second, u"LehrerKrz");
    hours += planned.at(r, u"WochenStd") != zenrol.at(z->second, u"WochenStd");
  }
  // Exactly one planned course of each kind of difference, and exactly one current Zenrol course
  // without a planned counterpart.
  EXPECT_EQ(unlinked, 1);
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(teacher, 1);
  EXPECT_EQ(hours, 1);
  EXPECT_EQ(zenrolRow.size() - linked.size(), 1u) << "one Zenrol course without a planned one";

  // Grades of the members: mostly as in Zenrol, a few not.
  const Table& la = Tab(s, u"SchuelerLernabschnittsdaten");
  const Table& ld = Tab(s, u"SchuelerLeistungsdaten");
  std::map<qint64, qint64> pupilOf;
  // Section ID to pupil, for current sections of either owner.
  for (size_t r = 0; r < la.rows.size(); ++r)
    if (Int(la.at(r, u"Jahr")) == s.schuljahr && Int(la.at(r, u"Abschnitt")) == s.abschnitt)
      pupilOf[Int(la.at(r, u"ID"))] = Int(la.at(r, u"Schueler_ID"));
  // Zenrol's grade per (pupil, course), taken from course rows only.
  std::map<std::pair<qint64, qint64>, Value> zenrolGrade;
  for (size_t r = 0; r < ld.rows.size(); ++r)
    if (!IsNull(ld.at(r, u"Kurs_ID")) && pupilOf.count(Int(ld.at(r, u"Abschnitt_ID"))))
      zenrolGrade[{pupilOf[Int(ld.at(r, u"Abschnitt_ID"))], Int(ld.at(r, u"Kurs_ID"))}] = ld.at(r, u"NotenKrz");
  const Table& wahlen = Planned(plan, u"KursWahlen");
  int same = 0, differing = 0;
  for (size_t r = 0; r < wahlen.rows.size(); ++r) {
    if (IsNull(wahlen.at(r, u"Note"))) continue;
    // operator[] yields a default Value when Zenrol has no grade for the pair, so a planned grade
    // there counts as differing.
    const Value& z = zenrolGrade[{Int(wahlen.at(r, u"Schueler_ID")), Int(wahlen.at(r, u"ZW"))}];
    (z == wahlen.at(r, u"Note") ? same : differing)++;
  }
  // Agreement must dominate: for example, 2 differing grades require at least 21 matching ones.
  EXPECT_GT(same, 10 * differing);
  EXPECT_GE(differing, 1);
}

// The teaching assignment of the demo period: class lessons as Zenrol has
// them, with two lessons in one cell, a teacher that differs from Zenrol and
// a teacher booked beyond the target hours.
TEST(DemoSchool, TeachingAssignmentHasClashesAndOverbooking) {
  const School& s = Tiny();
  const std::vector<Table> plan = PlanningTables(s);
  const Table& uv = Planned(plan, u"UV");
  ASSERT_GT(uv.rows.size(), 20u);
  std::set<QString> lowerClasses;
  const Table& versetzung = Tab(s, u"Versetzung");
  // Lower-level classes are the own school's Versetzung rows under APO-SI.
  for (size_t r = 0; r < versetzung.rows.size(); ++r)
    if (Own(s, versetzung, r) && Str(versetzung.at(r, u"PruefOrdnung")) == u"APO-SI")
      lowerClasses.insert(Str(versetzung.at(r, u"Klasse")));
  std::map<std::pair<QString, qint64>, int> perCell;
  // Booked hours per teacher code, additional staff included; the hours are summed as doubles to
  // compare with RestStd.
  std::map<QString, double> booked;
  const std::set<qint64> subjects = Ids(Tab(s, u"EigeneSchule_Faecher"));
  for (size_t r = 0; r < uv.rows.size(); ++r) {
    // Each row is a class lesson of a lower-level class, with a known subject and no course.
    EXPECT_EQ(uv.at(r, u"Art"), Txt(u"K"));
    EXPECT_TRUE(lowerClasses.count(Str(uv.at(r, u"Klasse")))) << Str(uv.at(r, u"Klasse")).toStdString();
    EXPECT_TRUE(subjects.count(Int(uv.at(r, u"Fach_ID"))));
    EXPECT_TRUE(IsNull(uv.at(r, u"Kurs_ID")));
    ++perCell[{Str(uv.at(r, u"Klasse")), Int(uv.at(r, u"Fach_ID"))}];
    booked[Str(uv.at(r, u"FachLehrer"))] += double(Int(uv.at(r, u"Wochenstunden")));
    if (!IsNull(uv.at(r, u"Zusatzkraft")))
      booked[Str(uv.at(r, u"Zusatzkraft"))] += double(Int(uv.at(r, u"WochenstdZusatzkraft")));
  }
  // Some (class, subject) cell must hold more than one lesson.
  EXPECT_TRUE(std::any_of(perCell.begin(), perCell.end(), [](const auto& e) { return e.second > 1; }));
  const Table& lehrer = Tab(s, u"K_Lehrer");
  int over = 0;
  for (size_t r = 0; r < lehrer.rows.size(); ++r)
    if (Own(s, lehrer, r) && booked[Str(lehrer.at(r, u"Kuerzel"))] > std::get<double>(lehrer.at(r, u"RestStd"))) ++over;
  EXPECT_GE(over, 1);

  // One lesson's teacher differs from the pupils' rows in Zenrol.
  const Table& la = Tab(s, u"SchuelerLernabschnittsdaten");
  const Table& ld = Tab(s, u"SchuelerLeistungsdaten");
  std::map<qint64, QString> classOf;
  // Section ID to class, for the own school's current sections.
  for (size_t r = 0; r < la.rows.size(); ++r)
    if (Own(s, la, r) && Int(la.at(r, u"Jahr")) == s.schuljahr && Int(la.at(r, u"Abschnitt")) == s.abschnitt)
      classOf[Int(la.at(r, u"ID"))] = Str(la.at(r, u"Klasse"));
  std::set<std::tuple<QString, qint64, QString>> zenrolLessons;
  // Zenrol's class lessons as (class, subject, teacher), taken from rows without a course.
  for (size_t r = 0; r < ld.rows.size(); ++r)
    if (IsNull(ld.at(r, u"Kurs_ID")) && classOf.count(Int(ld.at(r, u"Abschnitt_ID"))))
      zenrolLessons.insert(
          {classOf[Int(ld.at(r, u"Abschnitt_ID"))], Int(ld.at(r, u"Fach_ID")), Str(ld.at(r, u"FachLehrer"))});
  int unknown = 0;
  // Only cells with a single lesson are compared, so the clash cell cannot count as an unknown
  // teacher.
  for (size_t r = 0; r < uv.rows.size(); ++r)
    if (perCell[{Str(uv.at(r, u"Klasse")), Int(uv.at(r, u"Fach_ID"))}] == 1 &&
        !zenrolLessons.count({Str(uv.at(r, u"Klasse")), Int(uv.at(r, u"Fach_ID")), Str(uv.at(r, u"FachLehrer"))}))
      ++unknown;
  // Exactly one single lesson has a teacher that Zenrol's rows do not show.
  EXPECT_EQ(unknown, 1);
}

// The demo plan keeps the sex of a choice as the data model does: "m", "w"
// or nothing, never Zenrol's numbers.
TEST(DemoSchool, ChoiceRowsKeepTheSexAsMOrW) {
  const School& s = Tiny();
  const std::vector<Table> plan = PlanningTables(s);
  const Table& wahlen = Planned(plan, u"KursWahlen");
  ASSERT_FALSE(wahlen.rows.empty());
  std::set<QString> gesehen;
  for (size_t r = 0; r < wahlen.rows.size(); ++r) {
    const QString g = Str(wahlen.at(r, u"Geschlecht"));
    // Each value must be "m", "w" or empty, and both letters must occur at least once.
    EXPECT_TRUE(g == u"m" || g == u"w" || g.isEmpty()) << g.toStdString();
    gesehen.insert(g);
  }
  EXPECT_TRUE(gesehen.count(QStringLiteral("m")) && gesehen.count(QStringLiteral("w")));
}
