// Class lessons and the pupils' performance rows in the demo Zenrol file:
// the counters of both transfers and what they write, the rows they leave
// alone, the difference list, the pupil panel and the whole-plan run.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/output/ChangeProtocol.h"
#include "core/state/MainWindowHooks.h"
#include "teaching/LessonFileImport.h"
#include "teaching/LessonZenrolSync.h"
#include "tests/teaching/LessonSyncFixture.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/sync/ProtocolText.h"
#include "zenrol/ZenrolQueries.h"

using namespace Qt::Literals::StringLiterals;
using namespace lessontest;

namespace {

// Uses class 5a of the demo Zenrol file with 20 planning pupils. Pupils beyond the first 20 stay
// in c.others, outside the planning data.
class LessonSync : public zenroltest::ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    c = PrepareClass(20);
    // With this flag true, the writer leaves the ID column to the database.
    // IdsFilledByTheDatabase... turns it off to check the other path.
    KibDat.ZenrolLDIDIsAutoInc = true;
  }

  // Appends the lesson to lstUV with an ID of its own (its position + 1);
  // answers its position.
  int Put(const tUnterricht& ud) {
    KibDat.lstUV << ud;
    // The ID equals the position plus one only while nothing before it leaves the list.
    // TheLessonOfAnIdIsWritten... removes an entry on purpose to break that link.
    KibDat.lstUV.last().ID = KibDat.lstUV.size();
    return int(KibDat.lstUV.size()) - 1;
  }
  // The ID the actions pass for the lesson at `pos`.
  static qint64 Id(int pos) { return KibDat.lstUV.at(pos).ID; }

  QString Protokoll() const { return zenroltest::OhneEntities(protocolText()); }

  // All rows of the subject on the sections of the non-planning pupils.
  QStringList OtherRows(int fach) {
    QStringList out;
    // Collects, pupil by pupil, the rows of the pupils outside the planning data, so a comparison
    // shows any row the transfer touched there.
    for (int la : c.others) out << Rows(la, fach);
    return out;
  }

  SyncClass c;
};

// replace is passed to the transfer. The three counters are the expected adds, already-present
// rows and replacements. differentAfter is the expected row of pupils 5 to 7 afterwards.
struct ReplaceCase {
  bool replace;
  int aufnahmen, vorhanden, ersetzungen;
  const char* differentAfter;
};

class LessonSyncReplace : public LessonSync, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(LessonSyncReplace, TwentyPupilsFiveEqualThreeDifferentTwelveWithout) {
  const ReplaceCase& p = GetParam();
  const tUnterricht ud = Lesson(c.fachD);
  // Pupils 0–4 hold a row equal to the lesson, and pupils 5–7 a differing one (SCH, not on the
  // report). Pupils 8–19 have none. That gives 12 adds, 5 already present, and 3 replacements only
  // when replacing is on.
  EqualDifferentNone(c, ud, 5, 3);
  const QStringList others = OtherRows(c.fachD);
  const int pos = Put(ud);

  TransferCounts z;
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, p.replace, z));

  EXPECT_EQ(TransferResultText(z), u"Zuweisungen: %1\rBereits vorhanden: %2\rErsetzungen: %3"_s.arg(p.aufnahmen)
                                       .arg(p.vorhanden)
                                       .arg(p.ersetzungen));
  // The lesson's pupil count is the sum of the three counters: 20 with replacing, 17 without,
  // since the three differing rows are not counted then.
  EXPECT_EQ(KibDat.lstUV[pos].AnzahlSchueler, p.aufnahmen + p.vorhanden + p.ersetzungen);
  for (int i = 0; i < 20; ++i) {
    const QStringList rows = Rows(c.la[i], c.fachD);
    ASSERT_EQ(rows.size(), 1) << i;
    // New rows have no course and NULL for the unset hours of the
    // additional teacher, never -1.
    const QString expected = i >= 5 && i < 8 ? QString::fromLatin1(p.differentAfter) : u"MEI|4|NULL|+|NULL"_s;
    EXPECT_EQ(rows[0], expected) << i;
  }
  // Pupils of the class outside the planning data keep their rows.
  EXPECT_EQ(OtherRows(c.fachD), others);
  const QString prot = Protokoll();
  EXPECT_EQ(prot.count(u"Zenrol-Leistungsdaten - Datensatz hinzufügen: 5a, D, PUK: MEI (4) : 5a, "_s), p.aufnahmen);
  EXPECT_EQ(prot.count(u"Zenrol-Leistungsdaten - Datensatz ändern: 5a, D, PUK: MEI (4) : 5a, "_s), p.ersetzungen);
  // Pupil 8 is the first pupil without a row, so the protocol names them in an add line.
  EXPECT_TRUE(prot.contains(u"Datensatz hinzufügen: 5a, D, PUK: MEI (4) : "_s + GetSchuelerText(c.pupils[8])));
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, LessonSyncReplace,
                         ::testing::Values(ReplaceCase{true, 12, 5, 3, "MEI|4|NULL|+|NULL"},
                                           ReplaceCase{false, 12, 5, 0, "SCH|4|NULL|-|NULL"}));

TEST_F(LessonSync, TransferToMarkedPupilsOnly) {
  const tUnterricht ud = Lesson(c.fachD);
  EqualDifferentNone(c, ud, 0, 0);
  const int pos = Put(ud);
  // Marked pupils are semicolon-terminated pupil IDs. Only pupils 2 and 7 receive a row, and the
  // rest stay empty.
  const QString marked = QString::number(c.pupils[2].ID) + u";"_s + QString::number(c.pupils[7].ID) + u";"_s;
  TransferCounts z;
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, true, z, marked));
  EXPECT_EQ(z.Aufnahmen, 2);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Rows(c.la[i], c.fachD).size(), i == 2 || i == 7 ? 1 : 0) << i;
}

TEST_F(LessonSync, RowWithACourseIsNeverTouched) {
  const tUnterricht ud = Lesson(c.fachD);
  EqualDifferentNone(c, ud, 0, 0);
  tUnterricht kursZeile = ud;
  kursZeile.Fachlehrer = u"KUR"_s;
  kursZeile.Wochenstunden = 2;
  // Pupil 0 gets only a row with course 4711. The transfer neither counts it as present nor
  // replaces it, and adds no class row beside it, so there are 19 adds.
  InsertRow(c.la[0], kursZeile, 4711);
  const QStringList vorher = Rows(c.la[0], c.fachD);
  const int pos = Put(ud);

  TransferCounts z;
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, true, z));
  EXPECT_EQ(z.Aufnahmen, 19);
  EXPECT_EQ(z.Ersetzungen + z.Vorhanden, 0);
  EXPECT_EQ(Rows(c.la[0], c.fachD), vorher);

  // The class transfer judges the row by the same rule.
  const int posE = Put(Lesson(c.fachE, u"ENG"_s, 3));
  // Runs the class transfer for pupil 0 alone. D meets the course row and writes nothing, so its
  // count is 0. E has no row and is added, so its count is 1.
  ASSERT_TRUE(UVIDs2ZenrolSchuelerLA(KibDat, u"5a"_s, kSchuljahr, kAbschnitt, true, z,
                                     QString::number(Id(pos)) + u";"_s + QString::number(Id(posE)) + u";"_s,
                                     QString::number(c.pupils[0].ID) + u";"_s));
  EXPECT_EQ(Rows(c.la[0], c.fachD), vorher);
  EXPECT_EQ(Rows(c.la[0], c.fachE), QStringList{u"ENG|3|NULL|+|NULL"_s});
  EXPECT_EQ(KibDat.lstUV[pos].AnzahlSchueler, 0);
  EXPECT_EQ(KibDat.lstUV[posE].AnzahlSchueler, 1);
}

TEST_F(LessonSync, ClassTransferCountsThisRunsPupils) {
  const tUnterricht d = Lesson(c.fachD);
  const tUnterricht e = Lesson(c.fachE, u"ENG"_s, 3);
  EqualDifferentNone(c, d, 5, 3);
  EqualDifferentNone(c, e, 0, 0);
  const int posD = Put(d);
  const int posE = Put(e);
  // A course lesson in the list is skipped.
  tUnterricht kurs = Lesson(c.fachE);
  kurs.Art = u'D';
  const int posK = Put(kurs);
  TransferCounts z;
  // The ID list holds the junk entry "x" and a course lesson. Both are skipped: the course lesson
  // keeps count -1. D gives 12 adds and 5 present, E gives 20 adds, and nothing is replaced
  // because replace is false.
  ASSERT_TRUE(UVIDs2ZenrolSchuelerLA(KibDat, u"5a"_s, kSchuljahr, kAbschnitt, false, z,
                                     u"%1;x;%2;%3;"_s.arg(Id(posD)).arg(Id(posE)).arg(Id(posK))));
  EXPECT_EQ(z.Aufnahmen, 12 + 20);
  EXPECT_EQ(z.Vorhanden, 5);
  EXPECT_EQ(z.Ersetzungen, 0);
  EXPECT_EQ(KibDat.lstUV[posD].AnzahlSchueler, 17);
  EXPECT_EQ(KibDat.lstUV[posE].AnzahlSchueler, 20);
  EXPECT_EQ(KibDat.lstUV[posK].AnzahlSchueler, -1);
  // With replacing off, pupil 5 keeps the differing row.
  EXPECT_EQ(Rows(c.la[5], c.fachD), QStringList{u"SCH|4|NULL|-|NULL"_s});
  // The protocol names no class in front of the lesson.
  EXPECT_TRUE(Protokoll().contains(u"Zenrol-Leistungsdaten - Datensatz hinzufügen: E, PUK: ENG (3) : "_s +
                                   GetSchuelerText(c.pupils[0])));
}

TEST_F(LessonSync, IdsFilledByTheDatabaseAreNotWrittenOtherwiseTheNextFree) {
  const tUnterricht ud = Lesson(c.fachD);
  EqualDifferentNone(c, ud, 0, 0);
  const int pos = Put(ud);
  // SQLite shows a row ID it numbers itself as -1 to a BEFORE trigger.
  Con().execute(
      u"CREATE TRIGGER kein_id BEFORE INSERT ON SchuelerLeistungsdaten WHEN NEW.ID >= 0 "
      u"BEGIN SELECT RAISE(ABORT, 'ID geschrieben'); END"_s);
  TransferCounts z;
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, true, z));
  EXPECT_EQ(z.Aufnahmen, 20);

  Con().execute(u"DROP TRIGGER kein_id"_s);
  EqualDifferentNone(c, ud, 0, 0);
  // With the flag off, the writer numbers new rows itself, from the highest ID plus one upwards,
  // in pupil order.
  KibDat.ZenrolLDIDIsAutoInc = false;
  // Read after the table was reset, so the 20 new IDs must follow this maximum without a gap.
  const qint64 max = Con().query(u"SELECT MAX(ID) FROM SchuelerLeistungsdaten"_s).rows[0][0].toLongLong();
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, true, z));
  const kib::SqlRows ids = Con().query(u"SELECT ID FROM SchuelerLeistungsdaten WHERE ID > ? ORDER BY ID"_s, {max});
  ASSERT_EQ(ids.size(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ids.rows[i][0].toLongLong(), max + 1 + i);
}

TEST_F(LessonSync, AFailedRowIsReportedAndTheOthersGoOn) {
  const tUnterricht ud = Lesson(c.fachD);
  EqualDifferentNone(c, ud, 0, 0);
  const int pos = Put(ud);
  // The trigger blocks only pupil 3's insert. The transfer still returns true, reports the failure
  // in one dialog and a protocol line, and writes the other 19 rows.
  Con().execute(
      u"CREATE TRIGGER ein_fehler BEFORE INSERT ON SchuelerLeistungsdaten WHEN NEW.Abschnitt_ID = %1 "
      u"BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s.arg(c.la[3]));
  TransferCounts z;
  kibtest::DialogScript dialogs({1});
  ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, true, z));
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(z.Aufnahmen, 19);
  EXPECT_TRUE(Rows(c.la[3], c.fachD).isEmpty());
  EXPECT_EQ(Rows(c.la[4], c.fachD).size(), 1);
  const QString prot = Protokoll();
  EXPECT_TRUE(prot.contains(u"Fehler beim Zugriff auf die Tabelle SchuelerLernabschnittsdaten"_s));
  EXPECT_FALSE(prot.contains(u"Datensatz hinzufügen: 5a, D, PUK: MEI (4) : "_s + GetSchuelerText(c.pupils[3])));
  EXPECT_EQ(prot.count(u"Zenrol-Leistungsdaten - Datensatz hinzufügen"_s), 19);
}

// An action names its lesson by ID: when a lesson before it leaves the
// list, the transfer still writes the lesson it was given, and an ID that
// left the list writes nothing.
TEST_F(LessonSync, TheLessonOfAnIdIsWrittenAfterTheListMoved) {
  for (int la : c.la) {
    DeleteRows(la, c.fachD);
    DeleteRows(la, c.fachE);
  }
  const int posD = Put(Lesson(c.fachD));
  const qint64 idD = Id(posD);
  const qint64 idE = Id(Put(Lesson(c.fachE, u"ENG"_s, 3)));
  // Removing the D lesson moves E to position 0 while it keeps ID 2. The single transfer must find
  // E by its ID, and must return false for the ID that is gone.
  KibDat.lstUV.removeAt(posD);

  TransferCounts z;
  {
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, idE, kSchuljahr, kAbschnitt, true, z));
    EXPECT_FALSE(Unterricht2ZenrolLA(KibDat, idD, kSchuljahr, kAbschnitt, true, z));
    // The class run skips the missing ID. E's 20 rows written just before now count as present,
    // which sets E's pupil count to 20.
    EXPECT_TRUE(UVIDs2ZenrolSchuelerLA(KibDat, u"5a"_s, kSchuljahr, kAbschnitt, true, z,
                                       QString::number(idD) + u";"_s + QString::number(idE) + u";"_s));
  }
  EXPECT_EQ(z.Vorhanden, 20);
  EXPECT_EQ(KibDat.lstUV[0].AnzahlSchueler, 20);
  for (int la : c.la) {
    EXPECT_TRUE(Rows(la, c.fachD).isEmpty()) << la;
    EXPECT_EQ(Rows(la, c.fachE), QStringList{u"ENG|3|NULL|+|NULL"_s}) << la;
  }
}

TEST_F(LessonSync, CourseLessonAndUnreadableTableGiveFalse) {
  tUnterricht kurs = Lesson(c.fachD);
  kurs.Art = u'D';
  const int pos = Put(kurs);
  TransferCounts z;
  // A course lesson (kind D) is refused without touching Zenrol, and its count stays -1.
  EXPECT_FALSE(Unterricht2ZenrolLA(KibDat, Id(pos), kSchuljahr, kAbschnitt, true, z));
  EXPECT_EQ(KibDat.lstUV[pos].AnzahlSchueler, -1);

  const int posK = Put(Lesson(c.fachD));
  // After the rename the rows cannot be read. The transfer shows an error dialog, returns false
  // and leaves the count at -1.
  Con().execute(u"ALTER TABLE SchuelerLeistungsdaten RENAME TO LD_weg"_s);
  kibtest::DialogScript dialogs({1});
  EXPECT_FALSE(Unterricht2ZenrolLA(KibDat, Id(posK), kSchuljahr, kAbschnitt, true, z));
  ASSERT_FALSE(dialogs.shown().isEmpty());
  EXPECT_EQ(KibDat.lstUV[posK].AnzahlSchueler, -1);
}

// Hours no week can hold never reach Zenrol, whichever writer is asked;
// the lesson is named and the others of the run are written.
TEST_F(LessonSync, ImpossibleHoursAreRefusedByEveryWriter) {
  KibDat.dicFaecher[c.fachD].Bezeichnung = u"Deutsch"_s;
  const struct {
    int hours, zkHours;
    const char* named;
  } cases[] = {
      {std::numeric_limits<int>::min(), -1, "Wochenstunden -2147483648 ungültig (erlaubt: 0 bis 99)"},
      {-3, -1, "Wochenstunden -3 ungültig (erlaubt: 0 bis 99)"},
      {100, -1, "Wochenstunden 100 ungültig (erlaubt: 0 bis 99)"},
      {4, -2, "Wochenstunden der Zusatzkraft -2 ungültig (erlaubt: 0 bis 99)"},
  };
  for (const auto& fall : cases) {
    SCOPED_TRACE(fall.named);
    // Clearing list and rows for each case restarts positions at 0 and IDs at 1, and makes every
    // later write an add.
    KibDat.lstUV.clear();
    for (int la : c.la) {
      DeleteRows(la, c.fachD);
      DeleteRows(la, c.fachE);
    }
    tUnterricht bad = Lesson(c.fachD, u"MEI"_s, fall.hours);
    if (fall.zkHours != -1) {
      bad.Zusatzkraft = u"SCH"_s;
      bad.WochenstdZusatzkraft = fall.zkHours;
    }
    const int posBad = Put(bad);
    const int posGood = Put(Lesson(c.fachE, u"ENG"_s, 3));
    // A refusal names the class, the subject name set above, the teacher and the reason.
    const QString named = u"Klasse: 5a, Fach: Deutsch, LK: MEI: "_s + QString::fromUtf8(fall.named);
    TransferCounts z;
    {
      kibtest::DialogScript dialogs({mrOk});
      EXPECT_FALSE(Unterricht2ZenrolLA(KibDat, Id(posBad), kSchuljahr, kAbschnitt, true, z));
      ASSERT_EQ(dialogs.shown().size(), 1);
      EXPECT_TRUE(DialogText(dialogs.shown()[0]).contains(named)) << DialogText(dialogs.shown()[0]).toStdString();
    }
    EXPECT_TRUE(Protokoll().contains(u"Zenrol-Leistungsdaten - Unterricht nicht übertragen: "_s + named));
    {
      // The class transfer writes the good lesson and names the other.
      kibtest::DialogScript dialogs({mrOk, mrOk});
      EXPECT_TRUE(UVIDs2ZenrolSchuelerLA(KibDat, u"5a"_s, kSchuljahr, kAbschnitt, true, z,
                                         QString::number(Id(posBad)) + u";"_s + QString::number(Id(posGood)) + u";"_s));
      ASSERT_EQ(dialogs.shown().size(), 1);
      EXPECT_TRUE(DialogText(dialogs.shown()[0]).contains(named));
      EXPECT_EQ(z.Aufnahmen, 20);
      // Only refused lessons: nothing done, named, and the answer says so.
      EXPECT_FALSE(UVIDs2ZenrolSchuelerLA(KibDat, u"5a"_s, kSchuljahr, kAbschnitt, true, z,
                                          QString::number(Id(posBad)) + u";"_s));
      ASSERT_EQ(dialogs.shown().size(), 2);
      EXPECT_TRUE(DialogText(dialogs.shown()[1]).contains(named));
    }
    for (int la : c.la) {
      EXPECT_TRUE(Rows(la, c.fachD).isEmpty());
      // E's rows are removed, so the whole-plan run below has to add them again: 20 adds.
      DeleteRows(la, c.fachE);
    }
    {
      // The whole plan lists it for its result, without a dialog of its own.
      kibtest::DialogScript noDialogs;
      QStringList abgelehnt;
      // SyncPlanWithZenrol returns the number of lessons written. It collects refusals in the
      // given list instead of showing a dialog.
      EXPECT_EQ(SyncPlanWithZenrol(KibDat, {Id(posBad), Id(posGood)}, true, nullptr, z, &abgelehnt), 1);
      EXPECT_EQ(abgelehnt, QStringList{named});
      EXPECT_EQ(z.Aufnahmen, 20);
    }
    for (int la : c.la) EXPECT_TRUE(Rows(la, c.fachD).isEmpty());
    EXPECT_EQ(KibDat.lstUV[posBad].AnzahlSchueler, -1);
    // One protocol line per refusal: single, both class runs, whole plan.
    EXPECT_EQ(Protokoll().count(u"Zenrol-Leistungsdaten - Unterricht nicht übertragen: "_s + named), 4);
  }
}

TEST_F(LessonSync, TimetableFileToZenrol) { TimetableFileToZenrol(c); }

struct DiffCase {
  const char* name;
  // Applied to a copy of a row that equals the lesson, before the comparison.
  std::function<void(QVariantList&)> change;  // on the row equal to the lesson
  const char* expected;
};

// Columns of a performance row as the comparison reads them.
const QStringList kCols{u"Fach_ID"_s,        u"FachLehrer"_s,    u"Zusatzkraft"_s,          u"Kursart"_s,
                        u"KursartAllg"_s,    u"Wochenstunden"_s, u"WochenstdZusatzkraft"_s, u"AufZeugnis"_s,
                        u"VorherAbgeschl"_s, u"Kurs_ID"_s};

TEST(LessonRowComparison, DifferencesAreNamedLastComparedFirst) {
  const tUnterricht ud = Lesson(7);
  // In the same column order as kCols. Unset hours and an empty additional teacher are NULL here,
  // and the row must still compare equal.
  const QVariantList equal{7, u"MEI"_s, QVariant(), u"PUK"_s, u"PUK"_s, 4, QVariant(), u"+"_s, u"-"_s, QVariant()};
  const DiffCase cases[] = {
      {"equal, NULL hours and texts as unset", [](QVariantList&) {}, ""},
      {"teacher and report", [](QVariantList& r) { r[1] = u"SCH"_s, r[7] = u"-"_s; }, "Zeugnis, Lehrkraft"},
      {"teacher case", [](QVariantList& r) { r[1] = u"mei"_s; }, "Lehrkraft"},
      {"subject, hours, epochal", [](QVariantList& r) { r[0] = 8, r[5] = 3, r[8] = u"+"_s; },
       "Epochal, LK Stdn., Fach"},
      {"additional teacher and hours", [](QVariantList& r) { r[2] = u"SCH"_s, r[6] = 2; }, "ZLK Stdn., zus. Lehrkraft"},
      {"kind", [](QVariantList& r) { r[3] = u"WP"_s; }, "Kursart"},
      // Not named, but the rows are not equal.
      {"general kind only", [](QVariantList& r) { r[4] = u"WP"_s; }, ""},
  };
  // Differences are named in the reverse of the comparison order: teacher (column 1) with report
  // (column 7) reads "Zeugnis, Lehrkraft". The teacher comparison is case-sensitive. A changed
  // general course kind names nothing but still makes the rows unequal.
  for (const DiffCase& dc : cases) {
    kib::SqlRows rows;
    rows.columns = kCols;
    QVariantList r = equal;
    dc.change(r);
    rows.rows << r;
    const TZenrolRow row(rows, 0);
    EXPECT_EQ(GetUnterschiedUnterrichtZenrol(ud, row), QString::fromUtf8(dc.expected)) << dc.name;
    // Only the case whose name starts with "equal" may compare equal.
    EXPECT_EQ(UnterrichtGleichZenrol(ud, row), std::string(dc.name).starts_with("equal")) << dc.name;
  }
}

TEST(LessonRowComparison, UnsetHoursAndTheOwnerAreWrittenAsNull) {
  tUnterricht ud = Lesson(7);
  ud.Wochenstunden = -1;
  // ID -1 leaves the ID column out so the database can fill it. A class lesson writes no Kurs_ID
  // column. Unset hours and owner 0 become NULL.
  const PerformanceRowValues v = Unterricht2ZenrolQuery(ud, -1, 55, 0);
  EXPECT_FALSE(v.columns.contains(u"ID"_s));
  EXPECT_FALSE(v.columns.contains(u"Kurs_ID"_s));
  EXPECT_TRUE(v.values[v.columns.indexOf(u"Wochenstunden"_s)].isNull());
  EXPECT_TRUE(v.values[v.columns.indexOf(u"WochenstdZusatzkraft"_s)].isNull());
  EXPECT_TRUE(v.values[v.columns.indexOf(u"SchulnrEigner"_s)].isNull());
  // A real ID and owner number are written as given.
  const PerformanceRowValues w = Unterricht2ZenrolQuery(ud, 900, 55, 999101);
  EXPECT_EQ(w.values[w.columns.indexOf(u"ID"_s)].toLongLong(), 900);
  EXPECT_EQ(w.values[w.columns.indexOf(u"SchulnrEigner"_s)].toLongLong(), 999101);
}

// Keeps the maximum from the start, counts the advances and notes the stop, so tests can check the
// progress calls.
class Recorder : public IKibProgress {
 public:
  void StartProgress__(int maximum, const QString&) override { max = maximum; }
  void AdvanceProgress__(const QString&) override { ++steps; }
  void StoppProgress__() override { stopped = true; }
  int max = -1, steps = 0;
  bool stopped = false;
};

TEST_F(LessonSync, WholePlanOfTwoSingleLessons) {
  const tUnterricht d = Lesson(c.fachD);
  const tUnterricht e = Lesson(c.fachE, u"ENG"_s, 3);
  // D has 8 equal rows and E has 12, so D adds 12 and E adds 8: 20 adds and 20 already present in
  // total.
  EqualDifferentNone(c, d, 8, 0);   // 12 new rows
  EqualDifferentNone(c, e, 12, 0);  // 8 new rows
  Put(d);
  Put(e);
  // A cell of two lessons and a class that is not shown stay out.
  tUnterricht zweite = d;
  zweite.Klasse = u"5b"_s;
  Put(zweite);
  Put(zweite);
  tUnterricht versteckt = d;
  versteckt.Klasse = u"6a"_s;
  Put(versteckt);
  // Only cells holding exactly one lesson in the shown classes and subjects are chosen. 5b's cell
  // holds two lessons, and class 6a is not passed, so only lessons 1 and 2 remain.
  const QList<qint64> cells = SingleLessonCells(KibDat.lstUV, {u"5a"_s, u"5b"_s}, {c.fachD, c.fachE}, false);
  EXPECT_EQ(cells, (QList<qint64>{Id(0), Id(1)}));

  Recorder progress;
  TransferCounts total;
  EXPECT_EQ(SyncPlanWithZenrol(KibDat, cells, true, &progress, total), 2);
  EXPECT_EQ(TransferResultText(total), u"Zuweisungen: 20\rBereits vorhanden: 20\rErsetzungen: 0"_s);
  // The whole plan starts progress with one step per lesson and advances once per lesson.
  EXPECT_EQ(progress.max, 2);
  EXPECT_EQ(progress.steps, 2);
  EXPECT_TRUE(progress.stopped);
  EXPECT_EQ(Protokoll().count(u"Zenrol-Leistungsdaten - Datensatz hinzufügen"_s), 20);
}

// What a transfer leaves behind: the rows of the class (each section row's
// in ID order, without the IDs, which follow the order of writing), the
// counters, the pupils of each lesson, the dialogs and the protocol entries.
struct TransferTrace {
  QStringList rows;
  QString totals;
  // How many lessons the run reported as written.
  int written = 0;
  QList<int> anzahl;
  QStringList dialogs;
  QStringList protokoll;
};

// The whole plan reads a class and each pupil's rows once for all its
// lessons; it must leave what writing its lessons one by one leaves,
// failed rows included: a lesson of a subject that came before in the same
// class sees what that one wrote, and each lesson shows its first error.
TEST_F(LessonSync, WholePlanLeavesWhatItsLessonsWrittenOneByOneLeave) {
  const tUnterricht d = Lesson(c.fachD);
  const tUnterricht e = Lesson(c.fachE, u"ENG"_s, 3);
  EqualDifferentNone(c, d, 5, 3);
  EqualDifferentNone(c, e, 4, 4);
  // The course rows for pupils 10 and 11 must be left alone, just as by the single transfer.
  InsertRow(c.la[10], e, 77);  // beside a course row of the subject
  DeleteRows(c.la[11], c.fachE);
  InsertRow(c.la[11], e, 78);  // only a course row
  tUnterricht d2 = Lesson(c.fachD, u"SCH"_s, 2);
  tUnterricht kurs = e;
  kurs.Art = u'D';
  tUnterricht andereKlasse = e;
  andereKlasse.Klasse = u"5b"_s;
  // The plan is D, E, D by SCH, a course lesson, a lesson of class 5b and E again. The second E
  // meets what the first wrote, and the second D meets what the first D wrote.
  for (const tUnterricht& ud : {d, e, d2, kurs, andereKlasse, e}) Put(ud);
  const QList<qint64> positionen{Id(0), Id(1), Id(2), Id(3), Id(4), Id(5)};
  const QList<tUnterricht> plan = KibDat.lstUV;
  // Failing writes: two pupils' new rows of E, one pupil's change of D.
  Con().execute(
      u"CREATE TRIGGER kein_e BEFORE INSERT ON SchuelerLeistungsdaten WHEN NEW.Fach_ID = %1 AND "
      u"NEW.Abschnitt_ID IN (%2, %3) BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s.arg(c.fachE)
          .arg(c.la[14])
          .arg(c.la[16]));
  Con().execute(
      u"CREATE TRIGGER kein_d BEFORE UPDATE ON SchuelerLeistungsdaten WHEN NEW.Fach_ID = %1 AND "
      u"NEW.Abschnitt_ID = %2 AND NEW.FachLehrer = 'MEI' BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s.arg(c.fachD)
          .arg(c.la[6]));
  // Snapshots every row. Each run restores it and the plan first, so both ways start from
  // identical data.
  const kib::SqlRows vorher = Con().query(u"SELECT * FROM SchuelerLeistungsdaten ORDER BY ID"_s);
  const QString spalten = vorher.columns.join(u", "_s);
  const QString marken = u"?"_s + u", ?"_s.repeated(vorher.columns.size() - 1);

  auto run = [&](const std::function<TransferCounts(int&)>& transfer) {
    Con().execute(u"DELETE FROM SchuelerLeistungsdaten"_s);
    for (const QVariantList& r : vorher.rows)
      Con().execute(u"INSERT INTO SchuelerLeistungsdaten ("_s + spalten + u") VALUES ("_s + marken + u")"_s, r);
    KibDat.lstUV = plan;
    const QString protokollVorher = Protokoll();
    TransferTrace t;
    kibtest::DialogScript dialogs({1, 1, 1, 1, 1, 1});
    t.totals = TransferResultText(transfer(t.written));
    for (const kib::TaskDialogSpec& spec : dialogs.shown()) t.dialogs << DialogText(spec);
    for (const tUnterricht& ud : KibDat.lstUV) t.anzahl << ud.AnzahlSchueler;
    // Only protocol lines written during this run count, filtered to Zenrol and error lines.
    for (const QString& line : Protokoll().mid(protokollVorher.size()).split(u'\n'))
      if (line.contains(u"Zenrol-Leistungsdaten"_s) || line.contains(u"Fehler"_s)) t.protokoll << line;
    const kib::SqlRows rows = Con().query(
        u"SELECT Abschnitt_ID, Fach_ID, Kurs_ID, FachLehrer, Wochenstunden, AufZeugnis FROM "
        u"SchuelerLeistungsdaten ORDER BY Abschnitt_ID, ID"_s);
    for (const QVariantList& r : rows.rows) {
      QStringList cells;
      for (const QVariant& v : r) cells << (v.isNull() ? u"NULL"_s : v.toString());
      t.rows << cells.join(u'|');
    }
    return t;
  };

  const TransferTrace einzeln = run([&](int& written) {
    TransferCounts summe;
    for (qint64 id : positionen) {
      TransferCounts z;
      // A refused lesson adds nothing to the sums and is not counted as written.
      if (!Unterricht2ZenrolLA(KibDat, id, kSchuljahr, kAbschnitt, true, z)) continue;
      summe += z;
      ++written;
    }
    return summe;
  });
  const TransferTrace ganz = run([&](int& written) {
    TransferCounts summe;
    written = SyncPlanWithZenrol(KibDat, positionen, true, nullptr, summe);
    return summe;
  });

  // The fixture reaches every case: each lesson of E shows its first failed
  // row, a lesson of D its own; a lesson reports in the order of its pupils,
  // a failed row at its place.
  EXPECT_EQ(einzeln.dialogs.size(), 3);
  // Five of the six lessons count as written. The course lesson is the refused one.
  EXPECT_EQ(einzeln.written, 5);
  EXPECT_EQ(einzeln.totals, u"Zuweisungen: 20\rBereits vorhanden: 25\rErsetzungen: 26"_s);
  auto zeile = [&](const QString& text) {
    for (qsizetype i = 0; i < einzeln.protokoll.size(); ++i)
      if (einzeln.protokoll[i].contains(text)) return i;
    return qsizetype(-1);
  };
  // Pupil 6's failed D change is logged at its place, between the change lines of pupils 5 and 7.
  const qsizetype fehlerD = zeile(u"SchuelerLernabschnittsdaten: "_s + GetSchuelerText(c.pupils[6]));
  EXPECT_EQ(zeile(u"ändern: 5a, D, PUK: MEI (4) : "_s + GetSchuelerText(c.pupils[5])), fehlerD - 1);
  EXPECT_EQ(zeile(u"ändern: 5a, D, PUK: MEI (4) : "_s + GetSchuelerText(c.pupils[7])), fehlerD + 1);
  // Rows, counters, pupil counts, dialogs and protocol must match the one-by-one run exactly.
  EXPECT_EQ(ganz.rows, einzeln.rows);
  EXPECT_EQ(ganz.totals, einzeln.totals);
  EXPECT_EQ(ganz.written, einzeln.written);
  EXPECT_EQ(ganz.anzahl, einzeln.anzahl);
  EXPECT_EQ(ganz.dialogs, einzeln.dialogs);
  EXPECT_EQ(ganz.protokoll, einzeln.protokoll);
}

TEST_F(LessonSync, DifferenceListOfAClass) {
  const tUnterricht d = Lesson(c.fachD);
  EqualDifferentNone(c, d, 20, 0);
  const int pos = Put(d);
  QStringList fehler;
  Recorder progress;
  ASSERT_TRUE(GetUVFehlerFromZenrolSchuelerLA(KibDat, &progress, fehler, u"5a"_s, kSchuljahr, kAbschnitt,
                                              QString::number(Id(pos)) + u";"_s));
  EXPECT_TRUE(fehler.isEmpty());
  // The difference check starts progress with one step per pupil of the class.
  EXPECT_EQ(progress.max, 20);

  DeleteRows(c.la[1], c.fachD);
  DeleteRows(c.la[2], c.fachD);
  tUnterricht anders = d;
  anders.Fachlehrer = u"SCH"_s;
  anders.AufZeugnis = false;
  InsertRow(c.la[2], anders);
  ASSERT_TRUE(GetUVFehlerFromZenrolSchuelerLA(KibDat, nullptr, fehler, u"5a"_s, kSchuljahr, kAbschnitt,
                                              QString::number(Id(pos)) + u";"_s));
  const QString s = SpaltenTrenner;
  // Each entry is a kind code, pupil ID, lesson ID and explanation, joined by SpaltenTrenner. Kind
  // 1 means the row is missing (pupil 1), and kind 2 means it differs (pupil 2).
  EXPECT_EQ(fehler, (QStringList{u"1"_s + s + QString::number(c.pupils[1].ID) + s + QString::number(Id(pos)) + s +
                                     u"Fach ist dem Schüler nicht zugewiesen"_s,
                                 u"2"_s + s + QString::number(c.pupils[2].ID) + s + QString::number(Id(pos)) + s +
                                     u"Zeugnis, Lehrkraft"_s}));
  fehler << u"3"_s + s + QString::number(c.pupils[3].ID) + s + QString::number(Id(pos)) + s + u"?"_s;
  fehler << u"1"_s + s + u"999999"_s + s + QString::number(Id(pos)) + s + u"x"_s;
  // DifferenceListRows puts the pupil's name in place of the ID and turns kind 1 and 2 into their
  // labels with the subject. Any other kind gives "unbekannt" with no subject. An entry of an
  // unknown pupil is passed through unchanged.
  const QStringList rows = DifferenceListRows(KibDat, fehler);
  const auto name = [&](int i) { return c.pupils[i].Vorname + u" "_s + c.pupils[i].Nachname; };
  EXPECT_EQ(
      rows,
      (QStringList{name(1) + s + u"Fach nicht gefunden"_s + s + u"D"_s + s + u"Fach ist dem Schüler nicht zugewiesen"_s,
                   name(2) + s + u"Fachzuweisung unterschiedlich"_s + s + u"D"_s + s + u"Zeugnis, Lehrkraft"_s,
                   name(3) + s + u"unbekannt"_s + s + s + u"?"_s, fehler.last()}));
  EXPECT_EQ(DifferenceListTitle(u"5a"_s), u"5a: UV-Unterschiede"_s);
  EXPECT_EQ(DifferenceListHeader(), u"Name;Unterschied;Fach;Erläuterungen"_s);
}

TEST_F(LessonSync, PupilPanelRowsOfOneSubject) {
  const tUnterricht d = Lesson(c.fachD);
  EqualDifferentNone(c, d, 1, 0);
  tUnterricht kursZeile = d;
  kursZeile.Fachlehrer = u"KUR"_s;
  const int kursID =
      Con().query(u"SELECT MIN(ID) FROM Kurse WHERE SchulnrEigner = ?"_s, {kSchulnrEigner}).rows[0][0].toInt();
  tZenrolKurs zk;
  zk.ID = kursID;
  zk.KurzBez = u"D-E1"_s;
  KibDat.dicZenrolKurse.insert(kursID, zk);
  // Pupil 1 gets a row in a course known to dicZenrolKurse, with another teacher.
  InsertRow(c.la[1], kursZeile, kursID);

  QList<tSchuelerUV> liste;
  // With false, only pupils who have a row of the subject are listed: pupil 0 with the class row,
  // pupil 1 with the course row.
  ASSERT_TRUE(GetLstSchuelerUVFromZenrol(KibDat, kSchuljahr, kAbschnitt, c.fachD, u"5a"_s, false, liste));
  ASSERT_EQ(liste.size(), 2);
  EXPECT_EQ(liste[0].SD.ID, c.pupils[0].ID);
  EXPECT_EQ(liste[0].UD.Art, u'K');
  EXPECT_EQ(liste[0].UD.Fachlehrer, u"MEI"_s);
  EXPECT_EQ(liste[0].UD.WochenstdZusatzkraft, -1);
  EXPECT_TRUE(liste[0].UD.AufZeugnis);
  EXPECT_TRUE(PupilRowEqualsLesson(liste[0].UD, d));
  EXPECT_FALSE(PupilRowEqualsLesson(liste[1].UD, d));
  // The lesson's values in a Zenrol course are not the class lesson.
  tUnterricht imKurs = liste[1].UD;
  imKurs.Fachlehrer = d.Fachlehrer;
  // Even with the lesson's teacher, a course row is not equal to the class lesson.
  EXPECT_FALSE(PupilRowEqualsLesson(imKurs, d));
  EXPECT_EQ(liste[1].UD.Art, u'D');
  EXPECT_EQ(liste[1].UD.Kurs_Bez, u"D-E1"_s);
  EXPECT_EQ(liste[1].UD.Klasse, u"5a"_s);

  // With true, all 20 pupils are listed. Those without a row get an empty entry with subject 0, 0
  // hours and no teacher.
  ASSERT_TRUE(GetLstSchuelerUVFromZenrol(KibDat, kSchuljahr, kAbschnitt, c.fachD, u"5a"_s, true, liste));
  ASSERT_EQ(liste.size(), 20);
  EXPECT_EQ(liste[2].SD.ID, c.pupils[2].ID);
  EXPECT_EQ(liste[2].UD.Fach_ID, 0);
  EXPECT_EQ(liste[2].UD.Wochenstunden, 0);
  EXPECT_TRUE(liste[2].UD.Fachlehrer.isEmpty());
}

class LessonZenrolImport : public zenroltest::ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    // Uses 25 planning pupils. The EF year marked as SII lets the import tell upper-level pupils
    // of the class apart.
    c = PrepareClass(25);
    tJahrgang ef;
    ef.ID = 11;
    ef.ASDJahrgang = u"EF"_s;
    ef.SekStufe = u"SII"_s;
    KibDat.dicJahrgaenge.insert(ef.ID, ef);
  }
  SyncClass c;
};

TEST_F(LessonZenrolImport, TwentyFivePupilsWithTheSameRowAreOneLesson) {
  tUnterricht d = Lesson(c.fachD);
  d.Zusatzkraft = u"SCH"_s;
  d.WochenstdZusatzkraft = 1;
  d.VorherAbgeschl = true;
  // All 25 planning pupils hold the same row, with an additional teacher and the epochal flag set,
  // so the import merges them into one lesson with 25 pupils.
  EqualDifferentNone(c, d, 25, 0);
  // An upper-level pupil of the class with the same row does not count.
  const kib::SqlRows ef = Con().query(
      u"SELECT ID, Schueler_ID FROM SchuelerLernabschnittsdaten WHERE Jahr = ? AND Abschnitt = ? AND ASDJahrgang = 'EF'"_s,
      {kSchuljahr, kAbschnitt});
  ASSERT_FALSE(ef.isEmpty());
  Con().execute(u"UPDATE SchuelerLernabschnittsdaten SET Klasse = '5a' WHERE ID = ?"_s, {ef.rows[0][0]});
  tSchueler s;
  s.ID = ef.rows[0][1].toInt();
  KibDat.dicSchueler.insert(s.ID, s);
  DeleteRows(ef.rows[0][0].toInt(), c.fachD);
  InsertRow(ef.rows[0][0].toInt(), d);

  QList<tUnterricht> l;
  // The last argument sets the first ID given to imported lessons, here 7. Without it, numbering
  // starts at 1, as the second call shows.
  ASSERT_TRUE(GetLstUVFromZenrol(KibDat, nullptr, kSchuljahr, kAbschnitt, u"5a;"_s, u"D;"_s, l, 7));
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].AnzahlSchueler, 25);
  EXPECT_EQ(l[0].ID, 7);
  EXPECT_EQ(l[0].Art, u'K');
  EXPECT_EQ(l[0].Fachlehrer, u"MEI"_s);
  EXPECT_EQ(l[0].Zusatzkraft, u"SCH"_s);
  EXPECT_EQ(l[0].WochenstdZusatzkraft, 1);
  EXPECT_TRUE(l[0].VorherAbgeschl);
  EXPECT_TRUE(l[0].AufZeugnis);

  // Without a subject filter every class lesson of the class, numbered
  // from 1, and no row with a course.
  Recorder progress;
  ASSERT_TRUE(GetLstUVFromZenrol(KibDat, &progress, kSchuljahr, kAbschnitt, u"5a;"_s, QString(), l));
  EXPECT_GT(l.size(), 1);
  int schueler = 0;
  for (qsizetype i = 0; i < l.size(); ++i) {
    EXPECT_EQ(l[i].ID, i + 1);
    EXPECT_EQ(l[i].Kurs_ID, -1);
    // Only D's lessons are summed. Together they still count 25 pupils, so the EF pupil was left
    // out again.
    if (l[i].Fach_ID == c.fachD) schueler += l[i].AnzahlSchueler;
  }
  EXPECT_EQ(schueler, 25);
  EXPECT_TRUE(progress.stopped);
  EXPECT_GT(progress.steps, 25);

  // 5b has no rows in this section, so the list comes back empty.
  ASSERT_TRUE(GetLstUVFromZenrol(KibDat, nullptr, kSchuljahr, kAbschnitt, u"5b;"_s, QString(), l));
  EXPECT_TRUE(l.isEmpty());
}

TEST_F(LessonZenrolImport, AnUnreadableTableGivesFalseAndNoLessons) {
  Con().execute(u"ALTER TABLE SchuelerLeistungsdaten RENAME TO LD_weg"_s);
  QList<tUnterricht> l{Lesson(c.fachD)};
  kibtest::DialogScript dialogs({1});
  // After the rename nothing can be read. The call returns false, empties the list passed in and
  // shows one error dialog.
  EXPECT_FALSE(GetLstUVFromZenrol(KibDat, nullptr, kSchuljahr, kAbschnitt, u" "_s, QString(), l));
  EXPECT_TRUE(l.isEmpty());
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].instruction, u"Fehler beim Zugriff auf die Tabelle SchuelerLernabschnittsdaten"_s);
}

}  // namespace
