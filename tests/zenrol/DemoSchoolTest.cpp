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
#include "tools/demoschool/DemoSchool.h"
#include "tools/demoschool/DemoSchoolWriters.h"

using namespace kib::demoschool;

namespace {

School Make(const char* size) {
  const auto s = ParseSize(QString::fromLatin1(size));
  EXPECT_TRUE(s.has_value());
  return Generate(*s);
}

const School& Tiny() {
  static const School s = Make("tiny");
  return s;
}

QString Str(const Value& v) { return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString(); }
qint64 Int(const Value& v) { return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : -1; }
Value Txt(const char16_t* s) { return Value(QString::fromUtf16(s)); }

const Table& Tab(const School& s, const char16_t* name) {
  const Table* t = s.table(QStringView(name));
  if (!t) ADD_FAILURE() << "no table " << QString::fromUtf16(name).toStdString();
  static const Table empty;
  return t ? *t : empty;
}

bool Own(const School& s, const Table& t, size_t r) { return t.at(r, u"SchulnrEigner") == Value(s.schulnrEigner); }

// Active pupils of the own school, as the master-data copy selects them.
std::vector<size_t> ActivePupils(const School& s) {
  const Table& t = Tab(s, u"Schueler");
  std::vector<size_t> rows;
  for (size_t r = 0; r < t.rows.size(); ++r)
    if (Own(s, t, r) && Int(t.at(r, u"Status")) == 2 && Str(t.at(r, u"Geloescht")) == u"-") rows.push_back(r);
  return rows;
}

// Visible courses of the own school in the current section.
std::vector<size_t> CurrentCourses(const School& s) {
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
  Col(const Table& table, QStringView name) : t(table), c(table.column(name)) {
    EXPECT_GE(c, 0) << table.name.toStdString() << "." << name.toString().toStdString();
  }
  const Value& operator[](size_t r) const { return t.rows[r][size_t(c)]; }
};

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
  const std::set<qint64> pupilIds = Ids(pupils), courseIds = Ids(kurse);
  const std::set<qint64> subjectIds = Ids(Tab(s, u"EigeneSchule_Faecher"));
  const std::set<qint64> yearIds = Ids(Tab(s, u"EigeneSchule_Jahrgaenge"));

  std::map<qint64, qint64> pupilOwner;
  const Col pId(pupils, u"ID"), pOwner(pupils, u"SchulnrEigner");
  for (size_t r = 0; r < pupils.rows.size(); ++r) pupilOwner[Int(pId[r])] = Int(pOwner[r]);

  const Col laId(la, u"ID"), laPupil(la, u"Schueler_ID"), laOwner(la, u"SchulnrEigner"), laYear(la, u"Jahrgang"),
      laJahr(la, u"Jahr"), laAbschnitt(la, u"Abschnitt");
  std::map<qint64, size_t> laRow;
  std::set<std::tuple<qint64, qint64, qint64>> periods;
  for (size_t r = 0; r < la.rows.size(); ++r) {
    const qint64 pid = Int(laPupil[r]);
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
    const auto it = laRow.find(sec);
    ASSERT_NE(it, laRow.end()) << "performance row without section record";
    const size_t lr = it->second;
    EXPECT_EQ(Int(ldOwner[r]), Int(laOwner[lr]));
    EXPECT_TRUE(subjectIds.count(Int(ldFach[r])));
    if (IsNull(ldKurs[r])) continue;
    const qint64 kurs = Int(ldKurs[r]);
    ASSERT_TRUE(courseIds.count(kurs));
    const size_t kr = courseRow[kurs];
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
  for (size_t r = 0; r < lehrer.rows.size(); ++r) EXPECT_TRUE(codes.insert({Int(lOwner[r]), Str(lCode[r])}).second);
  // Short names are unique within course kind and year group.
  std::set<QStringList> names;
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
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (const auto* list : {&s.zenrol, &s.intern})
    for (const Table& t : *list) {
      h.addData(t.name.toUtf8());
      h.addData(t.columns.join(u',').toUtf8());
      for (const auto& row : t.rows)
        for (const Value& v : row) {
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
          h.addData(QByteArrayView("|", 1));
        }
    }
  for (const Wish& w : s.wishes)
    for (qint64 x : {w.pupilId, w.w1, w.w2, w.w3, w.assigned}) h.addData(QByteArray::number(x) + ',');
  return h.result();
}

QByteArray ScriptHash(const School& s) {
  return QCryptographicHash::hash(PostgresScript(QStringLiteral("t"), ZenrolSchemaSql(), s.zenrol) +
                                      PostgresScript(QStringLiteral("t"), ZenrolInternSchemaSql(), s.intern),
                                  QCryptographicHash::Sha256);
}

// Column name -> VARCHAR length of every table of a schema script.
std::map<QString, std::map<QString, int>> VarcharLimits(const QString& ddl) {
  std::map<QString, std::map<QString, int>> out;
  static const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+) \\(([^;]*)\\);"));
  static const QRegularExpression col(QStringLiteral("^\\s*(\\w+) VARCHAR\\((\\d+)\\)"),
                                      QRegularExpression::MultilineOption);
  for (auto t = table.globalMatch(ddl); t.hasNext();) {
    const auto m = t.next();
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
      EXPECT_TRUE(error.contains(u"Unbekannte Größe")) << c.text;
      continue;
    }
    EXPECT_EQ(s->pupils, c.pupils) << c.text;
    EXPECT_EQ(s->courses, c.courses) << c.text;
  }
  EXPECT_EQ(ParseSize(u"10000x300"_qs)->classesPerYear, 60);
  EXPECT_TRUE(ParseSize(u"tiny"_qs)->secondSchool);
  EXPECT_FALSE(ParseSize(u"large"_qs)->secondSchool);
}

TEST(DemoSchool, TinySchoolHasItsSize) {
  const School& s = Tiny();
  const auto pupils = ActivePupils(s);
  EXPECT_EQ(pupils.size(), 40u);
  std::set<QString> classes, years;
  for (size_t r : pupils) {
    classes.insert(Str(Tab(s, u"Schueler").at(r, u"Klasse")));
    years.insert(Str(Tab(s, u"Schueler").at(r, u"ASDJahrgang")));
  }
  EXPECT_EQ(classes, (std::set<QString>{u"5a"_qs, u"5b"_qs, u"6a"_qs, u"6b"_qs}));
  EXPECT_EQ(years, (std::set<QString>{u"05"_qs, u"06"_qs}));
  EXPECT_EQ(CurrentCourses(s).size(), 6u);
  // The grade table of the intern database: ordinary grades 1+ .. 6.
  EXPECT_EQ(Tab(s, u"K_SchulNote").countWhere(u"Art", Txt(u"N")), 17);
  ExpectConsistent(s);
}

// The benchmark and demo size: about 1,500 pupils in year groups 5 to 10,
// 60 courses, three wishes each among the electives of the pupil's year
// group; and the same data on every run.
TEST(DemoSchool, LargeSchoolHasItsSizeAndIsReproducible) {
  const School s = Make("large");
  const Table& pupils = Tab(s, u"Schueler");
  const auto active = ActivePupils(s);
  EXPECT_EQ(active.size(), 1500u);
  std::map<qint64, QString> yearOf;
  std::set<QString> years;
  for (size_t r : active) {
    years.insert(Str(pupils.at(r, u"ASDJahrgang")));
    yearOf[Int(pupils.at(r, u"ID"))] = Str(pupils.at(r, u"ASDJahrgang"));
  }
  EXPECT_EQ(years, (std::set<QString>{u"05"_qs, u"06"_qs, u"07"_qs, u"08"_qs, u"09"_qs, u"10"_qs}));

  const auto courses = CurrentCourses(s);
  EXPECT_EQ(courses.size(), 60u);
  const Table& kurse = Tab(s, u"Kurse");
  std::map<qint64, size_t> courseRow;
  std::set<QString> kinds;
  for (size_t r : courses) {
    courseRow[Int(kurse.at(r, u"ID"))] = r;
    kinds.insert(Str(kurse.at(r, u"KursartAllg")));
  }
  EXPECT_EQ(kinds, (std::set<QString>{u"AG"_qs, u"WP"_qs, u"E"_qs, u"G"_qs}));

  int wishes = 0;
  std::map<qint64, int> assigned;
  for (const Wish& w : s.wishes) {
    std::set<qint64> distinct;
    for (qint64 c : {w.w1, w.w2, w.w3}) {
      if (c <= 0) continue;
      ++wishes;
      distinct.insert(c);
      ASSERT_TRUE(courseRow.count(c));
      EXPECT_EQ(Str(kurse.at(courseRow[c], u"ASDJahrgang")), yearOf[w.pupilId]);
      EXPECT_NE(Str(kurse.at(courseRow[c], u"KursartAllg")), u"E");
    }
    EXPECT_EQ(distinct.size(), 3u);
    ++assigned[w.assigned];
  }
  EXPECT_EQ(wishes, 4500);
  // The electives can take everybody without turning into lecture halls.
  for (const auto& [course, n] : assigned) EXPECT_LE(n, 40) << "course " << course;
  EXPECT_FALSE(s.size.secondSchool);
  EXPECT_EQ(Tab(s, u"Schueler").countWhere(u"SchulnrEigner", Value(kSecondSchulnrEigner)), 0);
  ExpectConsistent(s);

  EXPECT_EQ(RowHash(s), RowHash(Make("large")));
}

// Byte for byte the same scripts, photos and password hashes included.
TEST(DemoSchool, TinyIsReproducible) {
  EXPECT_EQ(ScriptHash(Tiny()), ScriptHash(Make("tiny")));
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
    const Value v = c.value ? Txt(c.value) : Value();
    EXPECT_GT(Tab(s, c.table).countWhere(c.column, v), 0)
        << QString::fromUtf16(c.table).toStdString() << "." << QString::fromUtf16(c.column).toStdString() << " = "
        << (c.value ? QString::fromUtf16(c.value).toStdString() : std::string("NULL"));
  }
  // Zenrol's subject placeholder, which the copy filters with ID > -1.
  EXPECT_EQ(Tab(s, u"EigeneSchule_Faecher").countWhere(u"ID", Value(qint64(-1))), 1);
  // A course with two additional teachers; Kibano reads only the first.
  const Table& kl = Tab(s, u"KursLehrer");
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
  EXPECT_EQ(without, 1);

  // A photo that the pupil's flag does not announce.
  const Table& fotos = Tab(s, u"SchuelerFotos");
  const Table& pupils = Tab(s, u"Schueler");
  std::map<qint64, Value> flag;
  for (size_t r = 0; r < pupils.rows.size(); ++r) flag[Int(pupils.at(r, u"ID"))] = pupils.at(r, u"FotoVorhanden");
  int unannounced = 0;
  for (size_t r = 0; r < fotos.rows.size(); ++r)
    if (flag[Int(fotos.at(r, u"Schueler_ID"))] != Txt(u"+")) ++unannounced;
  EXPECT_EQ(unannounced, 1);

  // The second school: rows under another owner number in every table that
  // Kibano filters by owner.
  for (const Table& t : s.zenrol) {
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
  std::map<QString, QString> groupNr;
  for (size_t r = 0; r < groups.rows.size(); ++r)
    if (Own(s, groups, r)) groupNr[Str(groups.at(r, u"UG_Bezeichnung"))] = QString::number(Int(groups.at(r, u"UG_Nr")));
  ASSERT_TRUE(groupNr.count(u"Kibano"_qs));
  ASSERT_TRUE(groupNr.count(u"Kibano-UV"_qs));

  std::map<QString, std::pair<bool, bool>> expectedGroups = {{u"kibano"_qs, {true, true}},
                                                             {u"lehrer"_qs, {true, false}},
                                                             {u"abtl"_qs, {true, true}},
                                                             {u"sekretariat"_qs, {false, false}}};
  ASSERT_EQ(DemoUsers().size(), 5);
  for (const DemoUser& u : DemoUsers()) {
    size_t row = users.rows.size();
    for (size_t r = 0; r < users.rows.size(); ++r)
      if (Own(s, users, r) && Str(users.at(r, u"US_LoginName")) == u.login) row = r;
    ASSERT_LT(row, users.rows.size()) << u.login.toStdString();
    const QByteArray hash = Str(users.at(row, u"US_PasswordHash")).toLatin1();
    EXPECT_TRUE(hash.startsWith("$2a$04$")) << hash.constData();
    crypt_data data{};
    const char* h = crypt_r(u.password.toUtf8().constData(), hash.constData(), &data);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QByteArray(h), hash) << u.login.toStdString();
    crypt_data data2{};
    const char* wrong = crypt_r("falsch", hash.constData(), &data2);
    EXPECT_NE(QByteArray(wrong ? wrong : ""), hash);
    EXPECT_TRUE(IsNull(users.at(row, u"US_Password"))) << "no legacy password beside a hash";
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
  ASSERT_GT(fotos.rows.size(), 10u);
  std::set<QByteArray> distinct;
  for (size_t r = 0; r < fotos.rows.size(); ++r) {
    const QByteArray jpg = std::get<QByteArray>(fotos.at(r, u"Foto"));
    const QImage img = QImage::fromData(jpg, "JPG");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(60, 80));
    distinct.insert(jpg);
  }
  EXPECT_GT(distinct.size(), fotos.rows.size() / 2) << "pupils look different";
  // Every pupil whose flag announces a photo has one.
  const std::set<qint64> withPhoto = Ids(fotos, u"Schueler_ID");
  const Table& pupils = Tab(s, u"Schueler");
  for (size_t r = 0; r < pupils.rows.size(); ++r)
    if (pupils.at(r, u"FotoVorhanden") == Txt(u"+")) {
      EXPECT_TRUE(withPhoto.count(Int(pupils.at(r, u"ID"))));
    }
  const Table& school = Tab(s, u"EigeneSchule");
  EXPECT_FALSE(QImage::fromData(std::get<QByteArray>(school.at(0, u"SchulLogo")), "JPG").isNull());
  EXPECT_EQ(school.at(0, u"LogoFormat"), Txt(u"JPG"));
}

// The schema scripts and the generator agree: every table of a script is
// filled, every generated column exists, and no text is longer than its
// VARCHAR (SQLite would not notice, PostgreSQL refuses the row).
TEST(DemoSchool, RowsFitTheSchema) {
  const School& s = Tiny();
  for (const auto& [ddl, tables] :
       {std::pair{ZenrolSchemaSql(), &s.zenrol}, std::pair{ZenrolInternSchemaSql(), &s.intern}}) {
    const auto limits = VarcharLimits(ddl);
    std::set<QString> generated;
    for (const Table& t : *tables) {
      generated.insert(t.name.toLower());
      EXPECT_FALSE(t.rows.empty()) << t.name.toStdString();
      ASSERT_TRUE(limits.count(t.name.toLower())) << t.name.toStdString();
      const auto& cols = limits.at(t.name.toLower());
      for (int c = 0; c < t.columns.size(); ++c) {
        const auto it = cols.find(t.columns[c].toLower());
        if (it == cols.end()) continue;
        for (const auto& row : t.rows)
          EXPECT_LE(Str(row[size_t(c)]).size(), it->second)
              << t.name.toStdString() << "." << t.columns[c].toStdString();
      }
    }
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
  EXPECT_FALSE(QFile::exists(file + u".part"_qs));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.read(16), QByteArray("SQLite format 3\0", 16));
  f.close();

  kib::SqlDb db;
  db.open(file, {}, kib::SqlDb::OpenMode::ReadOnly);
  for (const Table& t : s.zenrol) {
    const kib::SqlRows rows = db.query(u"SELECT %1 FROM %2 ORDER BY rowid"_qs.arg(t.columns.join(u", "), t.name));
    ASSERT_EQ(size_t(rows.size()), t.rows.size()) << t.name.toStdString();
    for (size_t r = 0; r < t.rows.size(); ++r)
      for (int c = 0; c < t.columns.size(); ++c) {
        const Value& want = t.rows[r][size_t(c)];
        const QVariant got = rows.rows[int(r)][c];
        const auto where = [&] { return t.name.toStdString() + "." + t.columns[c].toStdString(); };
        if (IsNull(want)) {
          EXPECT_FALSE(got.isValid()) << where();
        } else if (auto* i = std::get_if<qint64>(&want)) {
          EXPECT_EQ(got.toLongLong(), *i) << where();
        } else if (auto* d = std::get_if<double>(&want)) {
          EXPECT_DOUBLE_EQ(got.toDouble(), *d) << where();
        } else if (auto* q = std::get_if<QString>(&want)) {
          EXPECT_EQ(got.toString(), *q) << where();
        } else {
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
  const QByteArray before = f.readAll();
  f.close();

  // A table the schema does not define: the insert fails.
  EXPECT_FALSE(WriteSqliteFile(file, ZenrolInternSchemaSql(), s.zenrol, &error));
  EXPECT_TRUE(error.startsWith(file)) << error.toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  f.close();
  EXPECT_FALSE(QFile::exists(file + u".part"_qs));

  EXPECT_FALSE(WriteSqliteFile(dir.filePath(u"fehlt/zenrol.mdb"_qs), ZenrolSchemaSql(), s.zenrol, &error));
  // Writing again replaces the file.
  ASSERT_TRUE(WriteSqliteFile(file, ZenrolSchemaSql(), s.zenrol, &error)) << error.toStdString();
  kib::SqlDb db;
  db.open(file, {}, kib::SqlDb::OpenMode::ReadOnly);
  EXPECT_TRUE(db.tableNames().contains(u"Schueler"_qs));
  EXPECT_FALSE(db.tableNames().contains(u"K_SchulNote"_qs));
}

TEST(DemoSchool, PostgresLiterals) {
  struct Case {
    Value value;
    const char* expected;
  };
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

  const QString script = QString::fromUtf8(PostgresScript(u"Demo"_qs, ZenrolSchemaSql(), Tiny().zenrol));
  EXPECT_TRUE(script.startsWith(u"-- Demo\n"));
  EXPECT_TRUE(script.contains(u"SET standard_conforming_strings = on;"));
  EXPECT_TRUE(script.contains(u"SchulLogo BYTEA"));
  EXPECT_TRUE(script.trimmed().endsWith(u"COMMIT;"));
  for (const QString& line : script.split(u'\n'))
    if (!line.trimmed().startsWith(u"--")) {
      EXPECT_FALSE(line.contains(u" BLOB")) << line.toStdString();
    }
}
