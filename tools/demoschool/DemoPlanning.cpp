/*
 * Builds the rows of every planning table from a generated school. Most tables are copied column
 * by column through Copy, which keeps only the own owner's rows and lets an override lambda
 * replace single cells. Lookup maps filled along the way feed the later tables: year-group codes
 * by ID, subject short names by ID, the pupils' source rows, course kind and subject by course ID,
 * and grades by pupil and course. For that reason the course choices must come after the pupils
 * and the courses. A few course and choice rows are changed on purpose, and the
 * teaching-assignment table UV is built last from the pupils' class-lesson rows.
 */
#include "tools/demoschool/DemoPlanning.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "core/store/RecordMapping.h"

namespace kib::demoschool {

namespace {

using Row = std::vector<Value>;

// Only an integer alternative yields its value. NULL, text and double all read as 0, so a NULL ID
// never matches a real ID, and a missing course ID reads as 0.
qint64 Int(const Value& v) { return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : 0; }
// Any non-text value, NULL included, reads as an empty string. This is why comparisons with "+"
// treat a NULL flag as not set.
QString Str(const Value& v) { return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString(); }

// Course choices keep the sex as "m" / "w" (Zenrol's 3 / 4 converted as
// every other writer does); no sex stays empty.
Value KurswahlGeschlecht(const Value& zenrol) {
  // NULL passes through unchanged. Without this check Int would give 0 and the conversion would
  // receive "0" instead of leaving the cell empty.
  if (IsNull(zenrol)) return Value();
  // The stored integer becomes its decimal text first, because Geschlecht2MW takes a string.
  return Value(Geschlecht2MW(QString::number(Int(zenrol))));
}

// A read-only view of one source table found by name. Lookups go through Table::column, so column
// names match in any case.
class Source {
 public:
  // The name must exist among the school's tables. School::table searches the source tables before
  // the internal ones.
  Source(const School& s, QStringView name) : m_t(s.table(name)) { Q_ASSERT(m_t); }
  size_t size() const { return m_t->rows.size(); }
  const Value& at(size_t row, QStringView col) const { return m_t->at(row, col); }
  // Copy uses this to give NULL for planning columns the source table lacks, instead of tripping
  // the assertion in Table::at.
  bool has(QStringView col) const { return m_t->column(col) >= 0; }

 private:
  const Table* m_t;
};

// Rows of a Zenrol table in a planning table: each planning column takes
// the override when it gives one, else the Zenrol column of the same name
// (any case), else NULL.
using Override = std::function<std::optional<Value>(size_t row, const QString& column)>;

// Each source row passes two filters, both applied to the source row index: the owner number and
// the optional take predicate. Rows keep the source order. For each planning column the override
// is asked first, then a source column of the same name, then NULL. Example: the planning column
// SchulNrEigner finds the source column SchulnrEigner, because matching ignores case.
Table Copy(const School& school, QStringView from, const QString& to, const QStringList& columns,
           const std::function<bool(size_t)>& take, const Override& override = {}) {
  const Source src(school, from);
  Table t;
  t.name = to;
  t.columns = columns;
  for (size_t r = 0; r < src.size(); ++r) {
    // Every source table read through Copy needs a SchulnrEigner column (in any case), since
    // Table::at asserts on a missing column.
    if (Int(src.at(r, u"SchulnrEigner")) != school.schulnrEigner || (take && !take(r))) continue;
    Row row;
    for (const QString& c : columns) {
      // An empty override is tested before the call, so tables copied without overrides skip
      // straight to the source column.
      std::optional<Value> v = override ? override(r, c) : std::nullopt;
      if (!v) v = src.has(c) ? src.at(r, c) : Value();
      row.push_back(*v);
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Turns a literal list into the column names used by Copy and by the hand-built tables. The names
// are read as Latin-1.
QStringList Cols(std::initializer_list<const char*> names) {
  QStringList l;
  for (const char* n : names) l << QString::fromLatin1(n);
  return l;
}

// The course kind and subject short name of a copied course. Choice rows look them up by the ID of
// their deciding course.
struct Kurs {
  QString art, fach;
};

// The class lessons of the teaching assignment for the current section: one
// per lower-level class and subject as the pupils' performance rows in
// Zenrol have them (teacher, hours, epochal flag, number of pupils). Then
// the cases the window has to show: a second lesson in one cell, a lesson
// whose teacher differs from Zenrol, and a teacher booked beyond the
// target hours as additional teacher.
Table TeachingAssignment(const School& school) {
  // Only the own school's sections and teachers count. The year-group scan below does not filter
  // by owner.
  const qint64 own = school.schulnrEigner;
  const Source la(school, u"SchuelerLernabschnittsdaten");
  const Source jg(school, u"EigeneSchule_Jahrgaenge");
  // Year-group IDs of the lower level, those marked SekStufe SI.
  std::set<qint64> lowerYears;
  for (size_t r = 0; r < jg.size(); ++r)
    if (Str(jg.at(r, u"SekStufe")) == u"SI") lowerYears.insert(Int(jg.at(r, u"ID")));
  // Maps a section record ID to its class name. Only the own school's sections of the current year
  // and section in a lower-level year group are kept. Performance rows of any other section find
  // no entry and drop out.
  std::map<qint64, QString> classOfSection;
  for (size_t r = 0; r < la.size(); ++r)
    if (Int(la.at(r, u"SchulnrEigner")) == own && Int(la.at(r, u"Jahr")) == school.schuljahr &&
        Int(la.at(r, u"Abschnitt")) == school.abschnitt && lowerYears.count(Int(la.at(r, u"Jahrgang"))))
      classOfSection[Int(la.at(r, u"ID"))] = Str(la.at(r, u"Klasse"));

  // One cell of the assignment, keyed by class and subject. An extraHours of -1 means no
  // additional teacher and becomes NULL in the output.
  struct Lesson {
    QString klasse, teacher, extra;
    qint64 fach = 0;
    qint64 hours = 0, extraHours = -1, pupils = 0;
    bool epochal = false;
  };
  std::vector<Lesson> lessons;
  // Maps (class, subject ID) to a position in lessons. Lessons therefore keep the order in which
  // their first pupil row appears.
  std::map<std::pair<QString, qint64>, size_t> index;
  const Source ld(school, u"SchuelerLeistungsdaten");
  for (size_t r = 0; r < ld.size(); ++r) {
    const auto c = classOfSection.find(Int(ld.at(r, u"Abschnitt_ID")));
    // Rows that name a course are course memberships, not class lessons, and are left out.
    if (c == classOfSection.end() || !IsNull(ld.at(r, u"Kurs_ID"))) continue;
    const auto key = std::make_pair(c->second, Int(ld.at(r, u"Fach_ID")));
    auto it = index.find(key);
    if (it == index.end()) {
      it = index.emplace(key, lessons.size()).first;
      // The first pupil row of a cell fixes teacher, hours and the epochal flag. Later rows of the
      // same cell only add to the pupil count.
      lessons.push_back({c->second, Str(ld.at(r, u"FachLehrer")), QString(), key.second,
                         Int(ld.at(r, u"Wochenstunden")), -1, 0, Str(ld.at(r, u"VorherAbgeschl")) == u"+"});
    }
    ++lessons[it->second].pupils;
  }

  // Teachers with target hours, in table order.
  std::vector<std::pair<QString, double>> teachers;
  {
    // Collects visible teachers of the own school. A hidden teacher, or one with a NULL flag,
    // takes no part in the cases below.
    const Source l(school, u"K_Lehrer");
    for (size_t r = 0; r < l.size(); ++r)
      if (Int(l.at(r, u"SchulnrEigner")) == own && Str(l.at(r, u"Sichtbar")) == u"+") {
        // A RestStd that is not a double reads as 0 target hours. That makes such a teacher the
        // first candidate for overbooking.
        const Value& rest = l.at(r, u"RestStd");
        teachers.emplace_back(Str(l.at(r, u"Kuerzel")),
                              std::holds_alternative<double>(rest) ? std::get<double>(rest) : 0.0);
      }
  }
  // The three extra cases need a first lesson to copy and two teachers to swap between. Otherwise
  // UV holds only the plain lessons.
  if (!lessons.empty() && teachers.size() >= 2) {
    // Returns the first listed teacher, unless that is the code passed in; then it returns the
    // second. The result therefore differs from the code whenever the first two codes differ.
    const auto other = [&](const QString& code) {
      return teachers[0].first != code ? teachers[0].first : teachers[1].first;
    };
    // Two lessons in one cell: a support hour beside the class's lesson.
    Lesson support = lessons.front();
    support.teacher = other(support.teacher);
    support.hours = 1;
    lessons.insert(lessons.begin() + 1, support);
    // A teacher that differs from the pupils' rows in Zenrol.
    if (lessons.size() > 3) lessons[3].teacher = other(lessons[3].teacher);
    // Over-booked: the teacher with the fewest target hours also assists in
    // lessons of others until the booked hours exceed the target.
    std::map<QString, double> booked;
    // Booked hours per teacher over all lessons. This already includes the support lesson and the
    // changed teacher.
    for (const Lesson& x : lessons) booked[x.teacher] += double(x.hours);
    // On equal targets, min_element keeps the first teacher in table order.
    const auto least = std::min_element(teachers.begin(), teachers.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    // A reference into booked, so each addition below raises the same total that the stop test
    // reads.
    double& ist = booked[least->first];
    for (Lesson& x : lessons) {
      // The stop test runs before each addition, so the last lesson added pushes the total past
      // target plus two. Example: target 12.75, 8 hours booked, 4-hour lessons: 8 becomes 12, then
      // 16, and 16 > 14.75 stops the loop. If the lessons run out first, the total can stay below
      // the target.
      if (ist > least->second + 2.0) break;
      // A teacher is never the additional teacher in their own lesson, and each lesson gets at
      // most one additional teacher.
      if (x.teacher == least->first || !x.extra.isEmpty()) continue;
      x.extra = least->first;
      x.extraHours = x.hours;
      ist += double(x.hours);
    }
  }

  Table t;
  t.name = QStringLiteral("UV");
  t.columns = Cols({"ID", "Art", "Klasse", "FachLehrer", "Zusatzkraft", "Kursart", "KursartAllg", "AufZeugnis",
                    "VorherAbgeschl", "Fach_ID", "Kurs_ID", "Wochenstunden", "WochenstdZusatzkraft", "AnzahlSchueler"});
  // IDs count from 1 in lesson order. When the support lesson was inserted, it takes ID 2.
  qint64 id = 0;
  // Every row is a class lesson: Art K, kind PUK, on the report, no course ID. VorherAbgeschl
  // carries the epochal flag read from the source rows.
  for (const Lesson& x : lessons)
    t.rows.push_back({Value(++id), Value(QStringLiteral("K")), Value(x.klasse), Value(x.teacher),
                      x.extra.isEmpty() ? Value() : Value(x.extra), Value(QStringLiteral("PUK")),
                      Value(QStringLiteral("PUK")), Value(QStringLiteral("+")),
                      Value(x.epochal ? QStringLiteral("+") : QStringLiteral("-")), Value(x.fach), Value(),
                      Value(x.hours), x.extraHours < 0 ? Value() : Value(x.extraHours), Value(x.pupils)});
  return t;
}

}  // namespace

// Tables come out in a fixed order: school, year groups, subjects, course kinds, classes,
// teachers, qualifications, hour tables, pupils, courses, choices, UV. A later table may use maps
// filled while building an earlier one.
std::vector<Table> PlanningTables(const School& school, int choiceRounds) {
  std::vector<Table> out;
  // Predicate for tables that are copied whole, apart from the owner filter that Copy always
  // applies.
  const auto all = [](size_t) { return true; };

  // Source columns outside the list are not carried over, for example the head teachers' names and
  // the school logo.
  out.push_back(Copy(school, u"EigeneSchule", QStringLiteral("EigeneSchule"),
                     Cols({"ID",
                           "SchulformNr",
                           "SchulformKrz",
                           "SchulformBez",
                           "SchulNr",
                           "SchulNrEigner",
                           "Bezeichnung1",
                           "Bezeichnung2",
                           "Bezeichnung3",
                           "Strasse",
                           "PLZ",
                           "Ort",
                           "Telefon",
                           "Fax",
                           "EMail",
                           "Schuljahr",
                           "SchuljahrAbschnitt",
                           "AnzahlAbschnitte",
                           "AbschnittBez",
                           "BezAbschnitt1",
                           "BezAbschnitt2",
                           "BezAbschnitt3",
                           "BezAbschnitt4",
                           "Einstellungen"}),
                     all));

  // Year groups: the classes and courses carry their statistics codes.
  std::map<qint64, QString> asdById;
  {
    const Source j(school, u"EigeneSchule_Jahrgaenge");
    // Built from all year-group rows, not only the own school's. It supplies the classes'
    // ASDJahrgang and the courses' Jahrgaenge codes.
    for (size_t r = 0; r < j.size(); ++r) asdById[Int(j.at(r, u"ID"))] = Str(j.at(r, u"ASDJahrgang"));
  }
  out.push_back(Copy(school, u"EigeneSchule_Jahrgaenge", QStringLiteral("Jahrgaenge"),
                     Cols({"ID", "InternKrz", "ASDJahrgang", "ASDBezeichnung", "Sortierung", "SekStufe", "SGL",
                           "Restabschnitte", "Folgejahrgang_ID", "Sichtbar"}),
                     all));

  std::map<qint64, QString> fachKrzById;
  {
    const Source f(school, u"EigeneSchule_Faecher");
    // Subject short name by ID, used for the courses' FachKrz. The placeholder row enters this map
    // even though the copy below drops it.
    for (size_t r = 0; r < f.size(); ++r) fachKrzById[Int(f.at(r, u"ID"))] = Str(f.at(r, u"FachKrz"));
  }
  {
    // The predicate keeps subjects with an ID of 0 or more, so the placeholder with ID -1 is
    // dropped.
    const Source f(school, u"EigeneSchule_Faecher");
    out.push_back(Copy(school, u"EigeneSchule_Faecher", QStringLiteral("Faecher"),
                       Cols({"ID", "FachKrz", "StatistikKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis",
                             "BasisFach", "Fachgruppe_ID", "Sichtbar"}),
                       [&f](size_t r) { return Int(f.at(r, u"ID")) > -1; }));
  }

  out.push_back(Copy(school, u"EigeneSchule_Kursart", QStringLiteral("Kursart"),
                     Cols({"ID", "InternBez", "Bezeichnung", "Kursart", "KursartAllg", "Sortierung"}), all));

  {
    const Source v(school, u"Versetzung");
    // The source class table has no ASDJahrgang column, so the override supplies it for every row.
    out.push_back(Copy(school, u"Versetzung", QStringLiteral("Klassen"),
                       Cols({"ID", "Klasse", "ASDKlasse", "Bezeichnung", "Jahrgang_ID", "ASDJahrgang",
                             "KlassenlehrerKrz", "StvKlassenlehrerKrz", "FKlasse", "VKlasse", "OrgFormKrz",
                             "PruefOrdnung", "Sortierung", "Klassenart", "Restabschnitte", "Sichtbar"}),
                       all, [&](size_t r, const QString& c) -> std::optional<Value> {
                         // The code comes from the class's year group. An unknown Jahrgang_ID
                         // gives an empty text, because operator[] adds an empty entry for it.
                         if (c == u"ASDJahrgang") return Value(asdById[Int(v.at(r, u"Jahrgang_ID"))]);
                         return std::nullopt;
                       }));
  }

  // The source teacher table also holds password columns. They are not in this list and so never
  // reach the planning tables.
  out.push_back(Copy(school, u"K_Lehrer", QStringLiteral("Lehrer"),
                     Cols({"ID",
                           "Sortierung",
                           "Kuerzel",
                           "LIDKrz",
                           "Nachname",
                           "Vorname",
                           "Anrede",
                           "Titel",
                           "Geburtsdatum",
                           "Geschlecht",
                           "Rechtsverhaeltnis",
                           "Beschaeftigungsart",
                           "Einsatzstatus",
                           "PflichtstdSoll",
                           "UnterrichtsStd",
                           "Strasse",
                           "PLZ",
                           "Ort",
                           "Tel",
                           "Handy",
                           "Statistik",
                           "SchulFunktion",
                           "MehrleistungStd",
                           "EntlastungStd",
                           "AnrechnungStd",
                           "RestStd",
                           "Amtsbezeichnung",
                           "GU_ID",
                           "Faecher",
                           "PersonTyp",
                           "EMailDienstlich",
                           "EMail",
                           "PANr",
                           "LBVNr",
                           "VSchluessel",
                           "Sichtbar"}),
                     all));
  out.push_back(Copy(school, u"LehrerLehramtLehrbef", QStringLiteral("LehrerLehramtLehrbef"),
                     Cols({"Lehrer_ID", "LehramtKrz", "LehrbefKrz", "LehrbefAnerkennungKrz"}), all));
  out.push_back(Copy(
      school, u"Stundentafel", QStringLiteral("Stundentafel"),
      Cols({"ID", "Bezeichnung", "Jahrgang_ID", "ASDJahrgang", "Klasse", "SGL", "Fachklasse_ID", "Sortierung"}), all));
  out.push_back(Copy(school, u"Stundentafel_Faecher", QStringLiteral("Stundentafel_Faecher"),
                     Cols({"ID", "Stundentafel_ID", "Fach_ID", "KursartAllg", "LehrerKrz", "WochenStd",
                           "EpochenUnterricht", "Gewichtung", "Sortierung"}),
                     all));

  // Active pupils only, as the copy takes them.
  std::map<qint64, size_t> pupilRow;
  {
    const Source s(school, u"Schueler");
    // A pupil is kept with status 2 and a Geloescht flag other than "+". A NULL Geloescht reads as
    // empty, so such a pupil is kept too.
    Table t = Copy(
        school, u"Schueler", QStringLiteral("Schueler"),
        Cols({"ID", "Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum", "ASDJahrgang", "Jahrgang", "Status",
              "GSEmpfehlung", "Geloescht", "Gesperrt", "FotoVorhanden"}),
        [&s](size_t r) { return Int(s.at(r, u"Status")) == 2 && Str(s.at(r, u"Geloescht")) != u"+"; },
        [&s](size_t r, const QString& c) -> std::optional<Value> {
          // The source spells the surname column Name. Sex is stored as the text of its number,
          // and the recommendation comes from Uebergangsempfehlung_JG5.
          if (c == u"Nachname") return s.at(r, u"Name");
          if (c == u"Geschlecht") return Value(QString::number(Int(s.at(r, u"Geschlecht"))));
          if (c == u"GSEmpfehlung") return s.at(r, u"Uebergangsempfehlung_JG5");
          return std::nullopt;
        });
    // Source row by pupil ID for the own school. If an ID repeats, the later row wins.
    std::map<qint64, size_t> ownRow;
    for (size_t r = 0; r < s.size(); ++r)
      if (Int(s.at(r, u"SchulnrEigner")) == school.schulnrEigner) ownRow[Int(s.at(r, u"ID"))] = r;
    // Every copied pupil passed the owner filter, so at() finds it. The choice rows later take
    // class, names and birth date from these source rows.
    for (const Row& row : t.rows) pupilRow[Int(row[0])] = ownRow.at(Int(row[0]));
    out.push_back(std::move(t));
  }

  // The courses of the current section; the Zenrol ID is kept as the
  // planning ID and as the link RK_ID. So that the reconciliation has
  // something to show, the plan differs from Zenrol: one course has another
  // short name, one another teacher, one other hours; the last basic-level
  // course was never planned, and one planned course is not in Zenrol.
  std::map<qint64, Kurs> kurse;
  {
    const Source k(school, u"Kurse");
    // Current means this year, this section and the own owner. Visibility is not checked, so
    // hidden courses of the section are copied too.
    const auto current = [&](size_t r) {
      return Int(k.at(r, u"Jahr")) == school.schuljahr && Int(k.at(r, u"Abschnitt")) == school.abschnitt &&
             Int(k.at(r, u"SchulnrEigner")) == school.schulnrEigner;
    };
    qint64 unplanned = 0;
    std::vector<size_t> electives;
    for (size_t r = 0; r < k.size(); ++r) {
      // Only visible current courses can become the unplanned course or one of the altered
      // electives.
      if (!current(r) || Str(k.at(r, u"Sichtbar")) != u"+") continue;
      const QString art = Str(k.at(r, u"KursartAllg"));
      // Each visible basic-level course overwrites the previous one, so the last one in table
      // order is left unplanned. With none, unplanned stays 0.
      if (art == u"G") unplanned = Int(k.at(r, u"ID"));
      if (art == u"WP" || art == u"AG") electives.push_back(r);
    }
    // Each case takes the next elective in table order. With fewer electives, the IDs of the
    // missing cases stay 0.
    const qint64 renamed = electives.size() > 0 ? Int(k.at(electives[0], u"ID")) : 0;
    const qint64 otherTeacher = electives.size() > 1 ? Int(k.at(electives[1], u"ID")) : 0;
    const qint64 otherHours = electives.size() > 2 ? Int(k.at(electives[2], u"ID")) : 0;
    QString substitute;  // a teacher who teaches none of the current courses
    {
      std::set<QString> busy;
      for (size_t r = 0; r < k.size(); ++r)
        if (current(r)) busy.insert(Str(k.at(r, u"LehrerKrz")));
      const Source l(school, u"K_Lehrer");
      // Takes the first visible own-school teacher in table order who teaches no current course.
      // busy also counts hidden current courses. If every teacher is busy, substitute stays empty
      // and the teacher change is skipped.
      for (size_t r = 0; r < l.size() && substitute.isEmpty(); ++r)
        if (Int(l.at(r, u"SchulnrEigner")) == school.schulnrEigner && Str(l.at(r, u"Sichtbar")) == u"+" &&
            !busy.count(Str(l.at(r, u"Kuerzel"))))
          substitute = Str(l.at(r, u"Kuerzel"));
    }
    Table t = Copy(
        school, u"Kurse", QStringLiteral("Kurse"),
        Cols({"ID",         "KurzBez",     "KursArt",     "Fach_ID",
              "FachKrz",    "WochenStd",   "LehrerKrz",   "Fortschreibungsart",
              "Zeugnisbez", "AufZeugnis",  "WochenstdKL", "Min",
              "Max",        "Jahrgang_ID", "ASDJahrgang", "Jahrgaenge",
              "Farbe",      "RK_ID",       "Sortierung",  "Sichtbar",
              "EpochU",     "Update"}),
        [&](size_t r) { return current(r) && Int(k.at(r, u"ID")) != unplanned; },
        [&](size_t r, const QString& c) -> std::optional<Value> {
          const QString art = Str(k.at(r, u"KursartAllg"));
          const qint64 id = Int(k.at(r, u"ID"));
          // Minimum and maximum come from the generator's planned sizes when the course is there.
          // Otherwise fixed defaults apply by kind: AG 8 to 20, WP 12 to 28, any other kind 15 to
          // 30.
          const auto size = school.planned.find(id);
          // The planning KursArt takes the general kind, because the source course row has no
          // column of that name.
          if (c == u"KursArt") return Value(art);
          if (c == u"FachKrz") return Value(fachKrzById[Int(k.at(r, u"Fach_ID"))]);
          if (c == u"AufZeugnis") return Value(qint64(1));
          if (c == u"Min")
            return Value(qint64(size != school.planned.end() ? size->second.min
                                : art == u"AG"               ? 8
                                : art == u"WP"               ? 12
                                                             : 15));
          if (c == u"Max")
            return Value(qint64(size != school.planned.end() ? size->second.max
                                : art == u"AG"               ? 20
                                : art == u"WP"               ? 28
                                                             : 30));
          if (c == u"Farbe") return Value(qint64(16777215));
          // The source ID serves twice: as the planning ID through the same-named column, and as
          // the link RK_ID.
          if (c == u"RK_ID") return k.at(r, u"ID");
          if (c == u"EpochU") return Value(QStringLiteral("-"));
          if (c == u"Update") return Value(QStringLiteral("2025-01-20 08:00:00"));
          // Example: an elective named WP-F6-1 appears in the plan as WP-F6-1n.
          if (c == u"KurzBez" && id == renamed) return Value(Str(k.at(r, u"KurzBez")) + QStringLiteral("n"));
          if (c == u"LehrerKrz" && id == otherTeacher && !substitute.isEmpty()) return Value(substitute);
          // The plan has one more weekly hour than the source. The source hours are read as an
          // integer, so a NULL would give 1.
          if (c == u"WochenStd" && id == otherHours) return Value(Int(k.at(r, u"WochenStd")) + 1);
          // The source lists year-group IDs separated by commas. Each known ID becomes its
          // statistics code, unknown IDs are dropped, and an empty result is NULL. Example: the
          // IDs of two known year groups plus 99 give two codes.
          if (c == u"Jahrgaenge") {
            QStringList codes;
            for (const QString& id : Str(k.at(r, u"Jahrgaenge")).split(u',', Qt::SkipEmptyParts)) {
              const auto it = asdById.find(id.trimmed().toLongLong());
              if (it != asdById.end()) codes << it->second;
            }
            return codes.isEmpty() ? Value() : Value(codes.join(u','));
          }
          return std::nullopt;
        });
    // maxId covers the copied rows and every source course of any owner and section. The
    // planned-only course therefore gets an ID that no source course has.
    qint64 maxId = 0;
    for (const Row& row : t.rows) {
      // Index 2 is KursArt and index 4 is FachKrz in the column list above. The planned-only
      // course added below does not enter this map.
      kurse[Int(row[0])] = Kurs{Str(row[2]), Str(row[4])};
      maxId = std::max(maxId, Int(row[0]));
    }
    for (size_t r = 0; r < k.size(); ++r) maxId = std::max(maxId, Int(k.at(r, u"ID")));
    // Planned only: a new elective of the top year group, not yet in Zenrol.
    if (!electives.empty()) {
      // The last elective in table order supplies kind, subject, hours, teacher and year group.
      const size_t src = electives.back();
      Row row;
      for (const QString& c : t.columns) {
        const int i = t.column(c);
        // column() always finds c here, since c is taken from the table's own column list.
        Value v = t.rows.front()[size_t(i)];
        if (c == u"ID")
          v = Value(maxId + 1);
        else if (c == u"KurzBez")
          v = Value(QStringLiteral("WP-NEU-%1").arg(Str(k.at(src, u"ASDJahrgang"))));
        else if (c == u"KursArt")
          v = k.at(src, u"KursartAllg");
        else if (c == u"Fach_ID")
          v = k.at(src, u"Fach_ID");
        else if (c == u"FachKrz")
          v = Value(fachKrzById[Int(k.at(src, u"Fach_ID"))]);
        else if (c == u"WochenStd")
          v = k.at(src, u"WochenStd");
        else if (c == u"LehrerKrz")
          v = k.at(src, u"LehrerKrz");
        else if (c == u"Fortschreibungsart")
          v = Value(QStringLiteral("D"));
        else if (c == u"Zeugnisbez")
          v = Value(QStringLiteral("Neues Wahlpflichtfach"));
        else if (c == u"WochenstdKL")
          v = Value(double(Int(k.at(src, u"WochenStd"))));
        else if (c == u"Min")
          v = Value(qint64(8));
        else if (c == u"Max")
          v = Value(qint64(24));
        else if (c == u"Jahrgang_ID")
          v = k.at(src, u"Jahrgang_ID");
        else if (c == u"ASDJahrgang")
          v = k.at(src, u"ASDJahrgang");
        else if (c == u"Jahrgaenge" || c == u"RK_ID")
          v = Value();
        else if (c == u"Sortierung")
          v = Value(qint64(999));
        else if (c == u"Sichtbar")
          v = Value(QStringLiteral("+"));
        row.push_back(v);
      }
      t.rows.push_back(std::move(row));
    }
    out.push_back(std::move(t));
  }

  // The pupils' grades in their assigned courses, as Zenrol holds them;
  // every 25th graded choice has another grade, which the reconciliation
  // shows.
  std::map<std::pair<qint64, qint64>, QString> grade;  // (pupil, course) -> grade
  {
    const Source la(school, u"SchuelerLernabschnittsdaten");
    // Maps a section ID to a pupil ID for the own school's records of the current year and
    // section.
    std::map<qint64, qint64> pupilOfSection;
    for (size_t r = 0; r < la.size(); ++r)
      if (Int(la.at(r, u"SchulnrEigner")) == school.schulnrEigner && Int(la.at(r, u"Jahr")) == school.schuljahr &&
          Int(la.at(r, u"Abschnitt")) == school.abschnitt)
        pupilOfSection[Int(la.at(r, u"ID"))] = Int(la.at(r, u"Schueler_ID"));
    const Source ld(school, u"SchuelerLeistungsdaten");
    for (size_t r = 0; r < ld.size(); ++r) {
      const auto it = pupilOfSection.find(Int(ld.at(r, u"Abschnitt_ID")));
      // Only rows that name a course count. A second row for the same pupil and course replaces
      // the earlier grade.
      if (it != pupilOfSection.end() && Int(ld.at(r, u"Kurs_ID")) > 0)
        grade[{it->second, Int(ld.at(r, u"Kurs_ID"))}] = Str(ld.at(r, u"NotenKrz"));
    }
  }

  // One row per pupil with wishes; the course kind and subject are those of
  // the deciding course (assignment first, then the wishes in order).
  {
    const Source s(school, u"Schueler");
    Table t;
    t.name = QStringLiteral("KursWahlen");
    t.columns = Cols({"ID", "Schueler_ID", "Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum", "ASDJahrgang",
                      "W1", "W2", "W3", "ZW", "Note", "KursArt", "KursFach", "Fixiert", "Update"});
    qint64 id = 0;
    int graded = 0;
    const auto idValue = [](qint64 v) { return v > 0 ? Value(v) : Value(); };
    // At least one round runs, even for choiceRounds of 0 or below. Choice IDs keep counting
    // across rounds.
    for (int round = 0; round < std::max(1, choiceRounds); ++round) {
      for (const Wish& w : school.wishes) {
        const auto p = pupilRow.find(w.pupilId);
        // Wishes of pupils outside the copied set give no row: inactive pupils, deleted ones and
        // those of another owner.
        if (p == pupilRow.end()) continue;
        qint64 wish[3] = {w.w1, w.w2, w.w3};
        // Round r rotates the wishes left by r mod 3. Round 1 turns (a, b, c) into (b, c, a), and
        // round 3 repeats the order of round 0.
        std::rotate(wish, wish + (round % 3), wish + 3);
        // Only the first round carries the assignment, so later rounds have no ZW and therefore no
        // grade.
        const qint64 zw = round == 0 ? w.assigned : 0;
        qint64 decides = 0;
        // The first positive ID wins. A deciding ID that is missing from kurse gives "#" in
        // KursArt and KursFach.
        for (qint64 c : {zw, wish[0], wish[1], wish[2]})
          if (c > 0 && !decides) decides = c;
        const auto k = kurse.find(decides);
        const size_t r = p->second;
        ++id;
        Value note;
        // The grade is the pupil's recorded grade in the assigned course; an empty grade stays
        // NULL. The 3rd, 28th, 53rd and every further 25th graded choice is changed: a grade
        // starting with 2 becomes 3, any other becomes 2. The changed grade therefore always
        // differs from the source.
        if (const auto g = grade.find({w.pupilId, zw}); zw > 0 && g != grade.end() && !g->second.isEmpty())
          note = Value(++graded % 25 == 3 ? (g->second.startsWith(u'2') ? QStringLiteral("3") : QStringLiteral("2"))
                                          : g->second);
        // Class, names, birth date and ASDJahrgang come from the pupil's source row. Fixiert is
        // "+" on every choice ID divisible by 40.
        t.rows.push_back({Value(id), Value(w.pupilId), s.at(r, u"Klasse"), s.at(r, u"Name"), s.at(r, u"Vorname"),
                          KurswahlGeschlecht(s.at(r, u"Geschlecht")), s.at(r, u"Geburtsdatum"), s.at(r, u"ASDJahrgang"),
                          idValue(wish[0]), idValue(wish[1]), idValue(wish[2]), idValue(zw), note,
                          Value(k == kurse.end() ? QStringLiteral("#") : k->second.art),
                          Value(k == kurse.end() ? QStringLiteral("#") : k->second.fach),
                          Value(id % 40 == 0 ? QStringLiteral("+") : QStringLiteral("-")),
                          Value(QStringLiteral("2025-01-20 08:00:00"))});
      }
    }
    out.push_back(std::move(t));
  }

  // UV comes last. It reads only source tables, none of the maps built above.
  out.push_back(TeachingAssignment(school));
  return out;
}

}  // namespace kib::demoschool
