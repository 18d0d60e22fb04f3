// The course-choice filter of the filter dialog as a condition: the text
// the dialog shows and the bound condition the grid runs.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/state/KibDat.h"
#include "platform/SqlDb.h"
#include "workspace/grids/CourseChoiceGridRules.h"

using namespace Qt::StringLiterals;

namespace {

// Registers a visible WP course in the global course data. Filters name courses by short name, and
// the condition holds the ID, so Bio becomes 17.
void Kurs(int id, const QString& kurzBez) {
  tKursDaten k;
  k.ID = id;
  k.KurzBez = kurzBez;
  k.KursArt = u"WP"_s;
  k.SichtBar = true;
  KibDat.dicKursDaten.insert(id, k);
}

class KWFilterSql : public ::testing::Test {
 protected:
  // The profile is limited to kind WP and all year groups. The dictionary is cleared first, so
  // only Bio (17) and Kunst (18) resolve and any other name is unknown.
  void SetUp() override {
    KibDat.KursProfil.KursArten = u"WP"_s;
    KibDat.KursProfil.ASDJahrgaenge = u"alle"_s;
    KibDat.dicKursDaten.clear();
    Kurs(17, u"Bio"_s);
    Kurs(18, u"Kunst"_s);
  }
};

}  // namespace

TEST_F(KWFilterSql, ConditionAndTextInTheFieldOrder) {
  struct Fall {
    TKWFilter filter;
    const char* where;
    const char* text;
  };
  // Builds a filter with the given Modus and lets the lambda set its fields. Modus 0 joins the
  // parts with AND, and 1 joins them with OR.
  auto f = [](int modus, auto setze) {
    TKWFilter x;
    x.Modus = modus;
    setze(x);
    return x;
  };
  // Each case pairs the SQL text with the dialog text. An unknown course name such as Xyz becomes
  // ID -1, which matches no row.
  const Fall faelle[] = {
      {f(0,
         [](TKWFilter& x) {
           x.ASDJahrgaenge = u"05,06,"_s;
           x.KursArten = u"E,"_s;
         }),
       " WHERE ASDJahrgang IN ('05','06') AND KursArt = 'E'",
       "Filter: ASD-Jahrgang enthält ('05','06') und Kursart = 'E'"},
      // Subjects come before classes.
      {f(1,
         [](TKWFilter& x) {
           x.Klassen = u"5a,5b,"_s;
           x.KursFaecher = u"M,"_s;
         }),
       " WHERE KursFach = 'M' OR Klasse IN ('5a','5b')", "Filter: Fach = 'M' oder Klasse enthält ('5a','5b')"},
      {f(0, [](TKWFilter& x) { x.Zuweisungen = u"Bio,"_s; }), " WHERE ZW = 17", "Filter: Zuweisung = 'Bio'"},
      {f(0, [](TKWFilter& x) { x.Zuweisungen = u"Xyz,"_s; }), " WHERE ZW = -1", "Filter: Zuweisung = 'Xyz'"},
      {f(0, [](TKWFilter& x) { x.Wuensche2 = u"Bio,"_s; }), " WHERE W2 = 17", "Filter: Zweitwunsch = 'Bio'"},
      {f(0, [](TKWFilter& x) { x.Wuensche1 = u"Bio,Kunst,"_s; }), " WHERE W1 IN (17,18)",
       "Filter: Erstwunsch enthält ('Bio','Kunst')"},
      {f(0, [](TKWFilter& x) { x.Klassen = u"O'Brien,"_s; }), " WHERE Klasse = 'O''Brien'",
       "Filter: Klasse = 'O''Brien'"},
      // A value without its final comma keeps its last item.
      {f(0, [](TKWFilter& x) { x.Klassen = u"5a,5b"_s; }), " WHERE Klasse IN ('5a','5b')",
       "Filter: Klasse enthält ('5a','5b')"},
      // Empty items add nothing, never "IN )".
      {f(0, [](TKWFilter& x) { x.Klassen = u",,"_s; }), "", ""},
      {f(0,
         [](TKWFilter& x) {
           x.Klassen = u",5a,,"_s;
           x.Wuensche3 = u" , "_s;
         }),
       " WHERE Klasse = '5a'", "Filter: Klasse = '5a'"},
      // "alle" restricts nothing.
      {f(0,
         [](TKWFilter& x) {
           x.Klassen = u"5a,alle,"_s;
           x.KursArten = u"E,"_s;
         }),
       " WHERE KursArt = 'E'", "Filter: Kursart = 'E'"},
      {f(1, [](TKWFilter& x) { x.Klassen = u"ALLE,"_s; }), "", ""},
  };
  // Besides the strings, the bound condition must be empty exactly when the WHERE text is empty,
  // and its label must equal the dialog text.
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.where);
    const CourseChoiceFilterQuery r = BuildKWFilterSQL(fall.filter);
    EXPECT_EQ(r.where, QString::fromUtf8(fall.where));
    EXPECT_EQ(r.text, QString::fromUtf8(fall.text));
    EXPECT_EQ(r.bedingung.leer(), r.where.isEmpty());
    EXPECT_EQ(r.bedingung.label, r.text);
  }
}

// The grid runs the list form with bound values: the same rows as the text
// says, whatever the values hold.
TEST_F(KWFilterSql, BoundConditionSelectsTheRowsTheTextNames) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  kib::SqlDb db;
  db.open(tmp.path() + u"/f.db"_s, QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
  db.exec(
      u"CREATE TABLE KursWahlen (ID INTEGER, Klasse TEXT, KursArt TEXT, KursFach TEXT, ASDJahrgang TEXT, "
      u"ZW INTEGER, W1 INTEGER, W2 INTEGER, W3 INTEGER)"_s);
  db.exec(
      u"INSERT INTO KursWahlen VALUES (1, 'O''Brien', 'E', 'D', '05', 17, 17, 18, NULL),"
      u"(2, '5a', 'E', 'M', '05', 18, 18, 17, NULL),"
      u"(3, '5b', 'G', 'M', '06', NULL, 17, NULL, NULL),"
      u"(4, '6a', 'G', 'E', '06', 17, NULL, NULL, NULL)"_s);
  // For each ID from 1 to 4, counts the rows matching the bound condition plus "ID = ?n". Here n
  // is the next parameter number after the condition's own, so with two condition values the ID
  // becomes ?3.
  auto ids = [&db](const TKWFilter& f) {
    QVariantList params;
    const QString where = KWBedingungSql(BuildKWFilterSQL(f).bedingung, params);
    QStringList out;
    for (int id = 1; id <= 4; ++id) {
      QVariantList p = params;
      p << id;
      // mid(7) drops the leading " WHERE ", which is seven characters. An empty condition becomes
      // "1" so that every row passes.
      const QString bedingung = where.isEmpty() ? u"1"_s : where.mid(7);
      const QString sql = u"SELECT COUNT(*) FROM KursWahlen WHERE ("_s + bedingung + u") AND ID = ?%1"_s.arg(p.size());
      if (db.scalar(sql, p).toInt() == 1) out << QString::number(id);
    }
    return out.join(QLatin1Char(','));
  };
  TKWFilter f;
  f.Klassen = u"O'Brien,"_s;
  // The apostrophe travels as a bound value, so only row 1 matches.
  EXPECT_EQ(ids(f), u"1"_s);
  f = TKWFilter();
  f.Modus = 1;
  f.Klassen = u"5a,5b,"_s;
  f.KursFaecher = u"M,"_s;
  // With OR, class 5a or 5b, or subject M, gives rows 2 and 3.
  EXPECT_EQ(ids(f), u"2,3"_s);
  f = TKWFilter();
  f.ASDJahrgaenge = u"05,06,"_s;
  f.KursArten = u"E,"_s;
  // Every row is in 05 or 06, and AND with kind E leaves rows 1 and 2.
  EXPECT_EQ(ids(f), u"1,2"_s);
  f = TKWFilter();
  f.Zuweisungen = u"Bio,"_s;
  // Bio is 17, and ZW = 17 holds for rows 1 and 4.
  EXPECT_EQ(ids(f), u"1,4"_s);
  f.Zuweisungen = u"Xyz,"_s;
  EXPECT_EQ(ids(f), u""_s);
  // Modus other than 0 or 1 still means OR.
  f = TKWFilter();
  f.Modus = 7;
  f.Klassen = u"6a,"_s;
  f.Wuensche2 = u"Kunst,"_s;
  // Class 6a gives row 4, and W2 = 18 (Kunst) gives row 1. Both rows show, so the parts are joined
  // with OR.
  EXPECT_EQ(ids(f), u"1,4"_s);
  // A condition may be run only where it was built: the field list is fixed.
  TKWBedingung fremd;
  fremd.art = TKWBedingung::Liste;
  fremd.kriterien << CourseChoiceCriterion{u"Klasse; DROP TABLE KursWahlen"_s, {u"5a"_s}};
  QVariantList p;
  // A criterion naming a field outside the fixed list renders to no SQL at all.
  EXPECT_EQ(KWBedingungSql(fremd, p), u""_s);
}
