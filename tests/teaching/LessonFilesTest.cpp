// The lesson files of the teaching assignment: the Kurse.Dat lines written
// and read back, the timetable file's passes, and the Excel table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <optional>

#include "core/base/FileUtils.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "teaching/LessonExport.h"
#include "teaching/LessonFileImport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the lesson files: the Kurse.Dat lines as written and read back, the reading of the
// timetable file with its merging of lines and its fault list, and the Excel table of the
// assignment. SetUp clears the shared KibDat containers before each test and fills them with three
// subjects, three classes, seven teachers and two course kinds. The readers look every code up
// there, so a line naming any other code is reported. Lesson builds the class lesson the cases
// then alter. IstLehrer is the teacher test handed to the Kurse.Dat writer. Rows turns a read list
// into its selection rows, so whole results compare as string lists. S() supplies the separator
// that KurseDatAuswahlZeile joins its fields with.
QString S() { return SpaltenTrenner; }

class LessonFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing first keeps a test from seeing what an earlier test left in the shared state.
    KibDat.ClearContainers();
    // One counter numbers everything in turn: the subjects get 10 + 1..3, so 11, 12, 13, the
    // classes get 4 to 6 and the teachers 7 to 13.
    int id = 1;
    for (const char* f : {"D", "E", "M"}) {
      tFach fach;
      fach.ID = 10 + id++;
      fach.FachKrz = QString::fromLatin1(f);
      KibDat.dicFaecher.insert(fach.ID, fach);
    }
    // 5a and 5b share the year group 05, which is the fifth field of every expected 5a line.
    for (const auto& [k, asd] : {std::pair{"5a", "05"}, std::pair{"5b", "05"}, std::pair{"6a", "06"}}) {
      tKlasse kl;
      kl.ID = id++;
      kl.Kuerzel = QString::fromLatin1(k);
      kl.ASDJahrgang = QString::fromLatin1(asd);
      KibDat.dicKlassen.insert(kl.ID, kl);
    }
    // The teachers the lines name; the imports refuse any other code.
    for (const char* l : {"MEI", "SCH", "ENG", "KUR", "MAT", "KLA", "MÜL"}) {
      tLehrer lehrer;
      lehrer.ID = id++;
      lehrer.Kuerzel = QString::fromUtf8(l);
      KibDat.dicLehrer.insert(lehrer.ID, lehrer);
    }
    // PUK with the general kind PUK; TimetableExampleFile removes this ID 1 to show an empty
    // general kind.
    tKursArt puk;
    puk.ID = 1;
    puk.Kursart = u"PUK"_s;
    puk.KursartAllg = u"PUK"_s;
    KibDat.dicKursarten.insert(puk.ID, puk);
    // The kind WPI has the general kind WP, so a read line of kind WPI gets KursartAllg WP.
    tKursArt wp;
    wp.ID = 2;
    wp.Kursart = u"WPI"_s;
    wp.KursartAllg = u"WP"_s;
    KibDat.dicKursarten.insert(wp.ID, wp);
  }

  static tUnterricht Lesson(const QString& klasse, int fach, const QString& lehrer, int stunden) {
    tUnterricht ud;
    ud.ID = 1;
    ud.Art = u'K';
    ud.Klasse = klasse;
    ud.Fach_ID = fach;
    ud.Kursart = u"PUK"_s;
    ud.KursartAllg = u"PUK"_s;
    ud.Fachlehrer = lehrer;
    ud.Wochenstunden = stunden;
    ud.AufZeugnis = true;
    return ud;
  }

  // Only SCH and MEI pass, so an additional teacher XYZ writes no additional-teacher fields into
  // the line.
  static bool IstLehrer(const QString& code) { return code == u"SCH" || code == u"MEI"; }

  // These match the IDs SetUp gave the subjects D, E and M.
  const int D = 11, E = 12, M = 13;
};

TEST_F(LessonFiles, KurseDatLines) {
  struct Case {
    const char* name;
    std::function<void(tUnterricht&)> change;
    const char* line;
  };
  // Each case alters a 5a D MEI 4 lesson. Unset hours (-1) write empty hour fields. A course
  // lesson writes its Kurs_Bez first, leaves the class empty and gives N for a class lesson. Unset
  // additional hours leave their field empty before the code.
  const Case cases[] = {
      {"class lesson", [](tUnterricht&) {}, "|5a|2019|2|05|D|PUK|4|4|MEI|J|N||"},
      {"additional planning teacher", [](tUnterricht& u) { u.Zusatzkraft = u"SCH"_s, u.WochenstdZusatzkraft = 2; },
       "|5a|2019|2|05|D|PUK|4|4|MEI|J|N||2|SCH"},
      {"additional teacher unknown", [](tUnterricht& u) { u.Zusatzkraft = u"XYZ"_s, u.WochenstdZusatzkraft = 2; },
       "|5a|2019|2|05|D|PUK|4|4|MEI|J|N||"},
      {"additional planning teacher, unset hours", [](tUnterricht& u) { u.Zusatzkraft = u"SCH"_s; },
       "|5a|2019|2|05|D|PUK|4|4|MEI|J|N|||SCH"},
      {"unset hours, epochal", [](tUnterricht& u) { u.Wochenstunden = -1, u.VorherAbgeschl = true; },
       "|5a|2019|2|05|D|PUK|||MEI|J|J||"},
      {"course lesson", [](tUnterricht& u) { u.Art = u'D', u.Kurs_Bez = u"D-E1"_s, u.Kursart = u"E"_s; },
       "D-E1||2019|2|05|D|E|4|4|MEI|N|N||"},
  };
  for (const Case& c : cases) {
    tUnterricht ud = Lesson(u"5a"_s, D, u"MEI"_s, 4);
    c.change(ud);
    // The year 2019 and section 2 passed here appear as fields 3 and 4 of each line.
    EXPECT_EQ(KurseDatUVZeile(ud, 2019, 2, IstLehrer), QString::fromLatin1(c.line)) << c.name;
  }
}

TEST_F(LessonFiles, KurseDatFileIsWindows1252WithItsHeader) {
  // TempPath points at this folder, so the export lands in the temporary folder whose files must
  // be private.
  QTemporaryDir tmp;
  KibDat.TempPath = tmp.path() + u"/"_s;
  const QString file = tmp.filePath(u"Kurse.Dat"_s);
  QList<tUnterricht> uv{Lesson(u"5a"_s, D, u"MÜL"_s, 4)};
  QString fehler;
  ASSERT_TRUE(ExportUVKurseDat(file, uv, 2019, 2, IstLehrer, nullptr, fehler)) << fehler.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The Ü of MÜL is one byte in Windows-1252, and each line, the header included, ends in CR LF.
  EXPECT_EQ(f.readAll(), QByteArray("KursBez|Klasse|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Wochenstd.|Wochenstd. KL|"
                                    "Kursleiter|Klassenunterricht|Epochenunterricht|Schulnr|Wochenstd.ZK|Zusatzkraft"
                                    "\r\n|5a|2019|2|05|D|PUK|4|4|M\xdcL|J|N||\r\n"));
  // An export to the temporary folder is private.
  EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);

  // The folder fehlt does not exist, so the write fails and fehler names the path.
  const QString blocked = tmp.filePath(u"fehlt/Kurse.Dat"_s);
  EXPECT_FALSE(ExportUVKurseDat(blocked, uv, 2019, 2, IstLehrer, nullptr, fehler));
  EXPECT_EQ(fehler, u"Die Datei '"_s + blocked + u"' konnte nicht geschrieben werden!"_s);
}

TEST_F(LessonFiles, ReImportTakesBackTheShownClassLessons) {
  tUnterricht zk = Lesson(u"5a"_s, D, u"MEI"_s, 4);
  zk.Zusatzkraft = u"SCH"_s;
  zk.WochenstdZusatzkraft = 2;
  zk.VorherAbgeschl = true;
  tUnterricht ohneStunden = Lesson(u"5a"_s, E, u"ENG"_s, -1);
  tUnterricht kurs = Lesson(u"5a"_s, D, u"KUR"_s, 3);
  kurs.Art = u'D';
  kurs.Kurs_Bez = u"D-E1"_s;
  // Of these five, only zk and ohneStunden are 5a class lessons of D or E: kurs is a course, one
  // is 5b and one has the subject M.
  const QList<tUnterricht> uv{zk, ohneStunden, kurs, Lesson(u"5b"_s, D, u"MEI"_s, 4), Lesson(u"5a"_s, M, u"MAT"_s, 4)};
  const QStringList lines = KurseDatUVZeilen(uv, 2019, 2, IstLehrer);

  // With true only lines of year 2019 and section 2 come back. KurseDatOfAnotherSection shows that
  // false also takes other ones.
  const QList<ImportedLesson> back = ReadKurseDatUV(lines, true, 2019, 2, u"D;E;"_s, u"5a;"_s);
  ASSERT_EQ(back.size(), 2);
  // The fields are class, subject, kind, teacher, hours, additional teacher, its hours, + for an
  // epochal lesson, year and section.
  EXPECT_EQ(KurseDatAuswahlZeile(back[0]),
            QStringList({u"5a"_s, u"D"_s, u"PUK"_s, u"MEI"_s, u"4"_s, u"SCH"_s, u"2"_s, u"+"_s, u"2019"_s, u"2"_s})
                .join(S()));
  // Unset hours come back as 0: the file writes them empty.
  EXPECT_EQ(back[1].UD.Wochenstunden, 0);
  // No additional teacher keeps its hours at -1.
  EXPECT_EQ(back[1].UD.WochenstdZusatzkraft, -1);
  for (const ImportedLesson& l : back) {
    EXPECT_EQ(l.UD.Art, u'K');
    EXPECT_TRUE(l.UD.AufZeugnis);
    EXPECT_EQ(l.UD.KursartAllg, u"PUK"_s);
  }
  EXPECT_EQ(KurseDatAuswahlKopf(), u"Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;E.;Sj.;LA"_s);
  EXPECT_EQ(UVImportAuswahlTitel(), u"Unterrichtsdaten wählen"_s);
  // A list of a single blank shows every class and subject.
  EXPECT_EQ(ReadKurseDatUV(lines, true, 2019, 2, u" "_s, u" "_s).size(), 4);
}

TEST_F(LessonFiles, KurseDatLinesOfAnotherSectionOrUnknownSubject) {
  const QStringList lines{
      KurseDatUVKopf(),
      u"|5a|2019|2|05|D|PUK|4|4|MEI|J|N||"_s,
      u"|5a|2018|2|05|D|PUK|4|4|MEI|J|N||"_s,
      u"|5a|2019|1|05|d|WPI|3|3|MEI|J|N||"_s,
      u"|5a|2019|2|05|XX|PUK|4|4|MEI|J|N||"_s,
      u"D-E1||2019|2|05|D|E|4|4|MEI|N|N||"_s,
      QString(),
  };
  // With true only the 2019/2 line of a known subject is taken.
  EXPECT_EQ(ReadKurseDatUV(lines, true, 2019, 2, u" "_s, u" "_s).size(), 1);
  QStringList fehler;
  const QList<ImportedLesson> alle =
      ReadKurseDatUV(lines + QStringList{u"||2019|2|05|D|PUK|4|4|MEI|J|N||"_s, u"|5a|2019|2|05|D|PUK|4|4|MEI|J"_s},
                     false, 2019, 2, u" "_s, u" "_s, &fehler);
  // An unknown subject is a bad line whether its class is shown or not.
  EXPECT_EQ(fehler, (QStringList{u"Zeile 5: Fach 'XX' unbekannt"_s, u"Zeile 8: keine Klasse"_s,
                                 u"Zeile 9: zu wenige Felder"_s}));
  ASSERT_EQ(alle.size(), 3);
  // With false the 2018 line is taken too, and it keeps its own year.
  EXPECT_EQ(alle[1].Schuljahr, 2018);
  // The subject code is found in any case; the general kind from the kinds.
  EXPECT_EQ(alle[2].UD.Fach_ID, D);
  EXPECT_EQ(alle[2].UD.KursartAllg, u"WP"_s);
}

// The timetable file of the example: lessons 17 (two lines of 5a), 18 (5a
// and 5b), 20 and 21 (5a, E, two teachers).
QStringList GpuDatei() {
  // Fields are split by ;. Field 1 is the lesson number, field 4 is 0 for no hours, field 5 is the
  // class, 6 the teacher, 7 the subject, 11 the hours and 12 the group. Lesson 18 yields no row.
  return {
      u"17;;;1;\"5a\";\"MEI\";\"D\";;;;4.0;\"G1\""_s, u"17;;;1;\"5a\";\"SCH\";\"D\";;;;2.0;"_s,
      u"18;;;1;\"5a\";\"MEI\";\"M\";;;;4.0;"_s,       u"18;;;1;\"5b\";\"MEI\";\"M\";;;;4.0;"_s,
      u"20;;;1;\"5a\";\"MEI\";\"E\";;;;3;"_s,         u"21;;;1;\"5a\";\"SCH\";\"E\";;;;2;"_s,
  };
}

// One selection row per lesson, its fields joined by " — "; unset hours show empty.
QStringList Rows(const QList<tUnterricht>& l) {
  QStringList out;
  for (const tUnterricht& u : l) out << GPU002AuswahlZeile(u);
  return out;
}

TEST_F(LessonFiles, TimetableExampleFile) {
  // A list of a single blank shows every class and subject.
  const QList<tUnterricht> l = ReadGPU002UV(GpuDatei(), u" "_s, u" "_s);
  // The SCH line of lesson 17 becomes the additional teacher with 2 hours. Lessons 20 and 21 have
  // two teachers and stay apart.
  EXPECT_EQ(Rows(l), (QStringList{u"5a — D — PUK — MEI — 4 — SCH — 2 — 17"_s, u"5a — E — PUK — MEI — 3 —  —  — 20"_s,
                                  u"5a — E — PUK — SCH — 2 —  —  — 21"_s}));
  ASSERT_EQ(l.size(), 3);
  // The group comes from field 12 of the first line of lesson 17.
  EXPECT_EQ(l[0].Gruppe, u"G1"_s);
  for (const tUnterricht& u : l) {
    // Prepared for saving, each lesson is a PUK class lesson on the certificate and not epochal.
    const tUnterricht s = UVImportZumSpeichern(u);
    EXPECT_TRUE(s.AufZeugnis);
    EXPECT_FALSE(s.VorherAbgeschl);
    EXPECT_EQ(s.Kursart, u"PUK"_s);
    EXPECT_EQ(s.KursartAllg, u"PUK"_s);
    EXPECT_EQ(s.Art, u'K');
  }
  EXPECT_EQ(GPU002AuswahlKopf(), u"Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;UUNr"_s);
  // Without PUK among the planning course kinds the general kind is empty.
  KibDat.dicKursarten.remove(1);
  EXPECT_TRUE(ReadGPU002UV(GpuDatei(), u" "_s, u" "_s).value(0).KursartAllg.isEmpty());
  // Only shown classes and subjects.
  EXPECT_EQ(Rows(ReadGPU002UV(GpuDatei(), u"E;"_s, u" "_s)).size(), 2);
  // Only 5b: lesson 18 is the one line of 5b, and it yields no row.
  EXPECT_TRUE(ReadGPU002UV(GpuDatei(), u" "_s, u"5b;"_s).isEmpty());
  EXPECT_TRUE(ReadGPU002UV({}, u" "_s, u" "_s).isEmpty());
  QStringList fehler;
  ReadGPU002UV(GpuDatei() + QStringList{u"60;;;1;5a;MEI;XX;;;;4;"_s, QString(), u"61;;;1;5a"_s}, u" "_s, u"5b;"_s,
               &fehler);
  EXPECT_EQ(fehler, (QStringList{u"Zeile 7: Fach 'XX' unbekannt"_s, u"Zeile 9: zu wenige Felder"_s}));
}

TEST_F(LessonFiles, TimetableHours) {
  const struct {
    const char* field;
    int hours;
  } cases[] = {{"2.5", 2},     {"3.5", 4}, {"2,5", 2}, {"4.0", 4}, {"$3,6", 4}, {"+2", 2},
               {" +1.5 h", 2}, {"abc", 0}, {"", 0},    {"0.5", 0}, {"1.49", 1}, {"99999999999", INT_MAX}};
  for (const auto& c : cases) EXPECT_EQ(GpuStunden(QString::fromUtf8(c.field)), c.hours) << c.field;

  // Field 4 = 0: no hours; shown empty, saved as 0.
  const QList<tUnterricht> l = ReadGPU002UV({u"30;;;0;5a;MEI;D;;;;4;"_s}, u" "_s, u" "_s);
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(GPU002AuswahlZeile(l[0]), u"5a — D — PUK — MEI —  —  —  — 30"_s);
  EXPECT_EQ(UVImportZumSpeichern(l[0]).Wochenstunden, 0);
  EXPECT_EQ(UVImportZumSpeichern(l[0]).WochenstdZusatzkraft, -1);
}

TEST_F(LessonFiles, TimetableMergesOnlyCompatibleTeachers) {
  struct Case {
    const char* name;
    QStringList lines;
    QStringList rows;
  };
  // Lines of one class, subject and teacher join: their hours add up and their numbers are listed
  // once each, in the order first met. A second line of one number adds its teacher as the
  // additional teacher. Two different teachers never join. Unset hours add as 0.
  const Case cases[] = {
      {"same teacher twice: hours added, numbers joined",
       {u"20;;;1;5a;MEI;E;;;;3;"_s, u"22;;;1;5a;MEI;E;;;;2;"_s, u"23;;;1;5a;MEI;E;;;;1;"_s},
       {u"5a — E — PUK — MEI — 6 —  —  — 20,22,23"_s}},
      {"additional teacher on one side",
       {u"17;;;1;5a;MEI;D;;;;4;"_s, u"17;;;1;5a;SCH;D;;;;2;"_s, u"24;;;1;5a;MEI;D;;;;1;"_s},
       {u"5a — D — PUK — MEI — 5 — SCH — 2 — 17,24"_s}},
      {"teacher missing on one side, same additional teacher",
       {u"17;;;1;5a;;D;;;;4;"_s, u"17;;;1;5a;SCH;D;;;;2;"_s, u"24;;;1;5a;MEI;D;;;;1;"_s, u"24;;;1;5a;SCH;D;;;;1;"_s},
       {u"5a — D — PUK — MEI — 5 — SCH — 3 — 17,24"_s}},
      {"two teachers never join",
       {u"20;;;1;5a;MEI;E;;;;3;"_s, u"21;;;1;5a;SCH;E;;;;2;"_s},
       {u"5a — E — PUK — MEI — 3 —  —  — 20"_s, u"5a — E — PUK — SCH — 2 —  —  — 21"_s}},
      {"unset hours count as 0 when added",
       {u"20;;;0;5a;MEI;E;;;;3;"_s, u"22;;;1;5a;MEI;E;;;;2;"_s},
       {u"5a — E — PUK — MEI — 2 —  —  — 20,22"_s}},
      {"other classes and subjects stay apart",
       {u"20;;;1;5a;MEI;E;;;;3;"_s, u"22;;;1;5b;MEI;E;;;;2;"_s, u"23;;;1;5a;MEI;D;;;;1;"_s},
       {u"5a — E — PUK — MEI — 3 —  —  — 20"_s, u"5b — E — PUK — MEI — 2 —  —  — 22"_s,
        u"5a — D — PUK — MEI — 1 —  —  — 23"_s}},
      {"three lines of one lesson: first alone, the rest from its own start",
       {u"40;;;1;5a;MEI;D;;;;4;"_s, u"40;;;1;5a;SCH;D;;;;2;"_s, u"40;;;1;5a;KLA;D;;;;1;"_s},
       {u"5a — D — PUK — MEI — 4 —  —  — 40"_s, u"5a — D — PUK — SCH — 2 — KLA — 1 — 40"_s}},
      {"second line of another subject is dropped",
       {u"41;;;1;5a;MEI;D;;;;4;"_s, u"41;;;1;5a;SCH;E;;;;2;"_s},
       {u"5a — D — PUK — MEI — 4 —  —  — 41"_s}},
      {"unknown subject and no class", {u"42;;;1;5a;MEI;XX;;;;4;"_s, u"43;;;1;;MEI;D;;;;4;"_s}, {}},
      {"a number met again is joined once, in the order first met",
       {u"20;;;1;5a;MEI;E;;;;3;"_s, u"21;;;1;5a;SCH;E;;;;2;"_s, u"20;;;1;5a;MEI;E;;;;1;"_s, u"19;;;1;5a;MEI;E;;;;2;"_s,
        u"20;;;1;5a;MEI;E;;;;1;"_s},
       {u"5a — E — PUK — MEI — 7 —  —  — 20,19"_s, u"5a — E — PUK — SCH — 2 —  —  — 21"_s}},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(ReadGPU002UV(c.lines, u" "_s, u" "_s)), c.rows) << c.name;
}

// Each line keeps to 0 to 99 hours, but merged lines add up: a merged
// lesson beyond the range is named with all its lines and never offered;
// the lessons beside it are.
TEST_F(LessonFiles, TimetableMergedLessonBeyondTheHoursRangeIsNamedWithItsLines) {
  struct Case {
    const char* name;
    QStringList lines;
    QStringList rows;
    QStringList fehler;
  };
  // 60 + 60 = 120 and 60 + 50 = 110 leave 0 to 99, so the merged lesson is named with all its
  // lines. 50 + 49 = 99 is kept.
  const Case cases[] = {
      {"two 60-hour lines of one class, subject and teacher",
       {u"20;;;1;5a;MEI;E;;;;60;"_s, u"21;;;1;5a;SCH;E;;;;2;"_s, u"22;;;1;5a;MEI;E;;;;60;"_s},
       {u"5a — E — PUK — SCH — 2 —  —  — 21"_s},
       {u"Zeilen 1, 3 (zusammengefasst): Klasse: 5a, Fach: , LK: MEI: Wochenstunden 120 ungültig (erlaubt: 0 bis "
        u"99)"_s}},
      {"the additional teacher's hours of two lessons",
       {u"17;;;1;5a;MEI;D;;;;4;"_s, u"17;;;1;5a;SCH;D;;;;60;"_s, u"24;;;1;5a;MEI;D;;;;1;"_s,
        u"24;;;1;5a;SCH;D;;;;50;"_s},
       {},
       {u"Zeilen 1, 2, 3, 4 (zusammengefasst): Klasse: 5a, Fach: , LK: MEI: Wochenstunden der Zusatzkraft 110 "
        u"ungültig (erlaubt: 0 bis 99)"_s}},
      {"99 hours together are kept",
       {u"20;;;1;5a;MEI;E;;;;50;"_s, u"22;;;1;5a;MEI;E;;;;49;"_s},
       {u"5a — E — PUK — MEI — 99 —  —  — 20,22"_s},
       {}},
  };
  for (const Case& c : cases) {
    QStringList fehler;
    EXPECT_EQ(Rows(ReadGPU002UV(c.lines, u" "_s, u" "_s, &fehler)), c.rows) << c.name;
    EXPECT_EQ(fehler, c.fehler) << c.name;
    // Without a list of faults the lesson stays out all the same.
    EXPECT_EQ(Rows(ReadGPU002UV(c.lines, u" "_s, u" "_s)), c.rows) << c.name;
  }
}

TEST_F(LessonFiles, TimetableSeparatorAndQuotes) {
  // The separator of the first line; a comma inside quotes does not split
  // the quoted fields.
  const QStringList lines{u"50,x,y,1,\"5a\",\"MEI\",\"D\",,,,4,\"A,B\""_s, u"51,x,y,1,5b,MEI,E,,,,\"3\",G"_s};
  QStringList fehler;
  const QList<tUnterricht> l = ReadGPU002UV(lines, u" "_s, u" "_s, &fehler);
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].Fachlehrer, u"MEI"_s);
  EXPECT_EQ(l[0].Gruppe, u"A,B"_s);
  EXPECT_EQ(l[0].Wochenstunden, 4);
  // Field 11 is a plain field: its quotes make it unreadable, and an
  // unreadable number is a bad line, never 0 hours.
  EXPECT_EQ(fehler, QStringList{u"Zeile 2: Wochenstunden '\"3\"' ist keine Stundenzahl von 0 bis 99"_s});
}

// A lesson whose values hold the separator comes back from the file with
// every field in its place.
TEST_F(LessonFiles, KurseDatRoundTripOfAValueWithTheSeparator) {
  tUnterricht ud = Lesson(u"5a"_s, D, u"MEI"_s, 4);
  ud.Kursart = u"PUK|x"_s;
  ud.Zusatzkraft = u"SCH"_s;
  ud.WochenstdZusatzkraft = 2;
  ud.VorherAbgeschl = true;
  tUnterricht kurs = Lesson(u"5a"_s, E, u"MEI"_s, 3);
  kurs.Art = u'D';
  kurs.Kurs_Bez = u"E|1\r\nneu"_s;
  // The first of the three lines is the header.
  const QStringList lines = KurseDatUVZeilen({ud, kurs}, 2019, 2, IstLehrer);
  ASSERT_EQ(lines.size(), 3);
  // The | inside PUK|x is written as a blank, so the field count stays 15.
  EXPECT_EQ(lines[1], u"|5a|2019|2|05|D|PUK x|4|4|MEI|J|J||2|SCH"_s);
  // Both | and CR LF in Kurs_Bez become blanks: "E|1\r\nneu" gives "E 1  neu".
  EXPECT_EQ(lines[2], u"E 1  neu||2019|2|05|E|PUK|3|3|MEI|N|N||"_s);

  QStringList fehler;
  // The course line is not taken; the class line comes back with all its fields in place.
  const QList<ImportedLesson> back = ReadKurseDatUV(lines, true, 2019, 2, u" "_s, u" "_s, &fehler);
  EXPECT_TRUE(fehler.isEmpty()) << fehler.join(u'\n').toStdString();
  ASSERT_EQ(back.size(), 1);
  EXPECT_EQ(back[0].UD.Kursart, u"PUK x"_s);
  EXPECT_EQ(back[0].UD.Fachlehrer, u"MEI"_s);
  EXPECT_EQ(back[0].UD.Wochenstunden, 4);
  EXPECT_EQ(back[0].UD.Zusatzkraft, u"SCH"_s);
  EXPECT_EQ(back[0].UD.WochenstdZusatzkraft, 2);
  EXPECT_TRUE(back[0].UD.VorherAbgeschl);
}

// Every class-lesson line that cannot be taken as it stands is named with
// its number and reason and never read with a made-up value.
TEST_F(LessonFiles, KurseDatBadLinesAreNamed) {
  struct Case {
    const char* line;
    const char* fehler;  // empty: taken
    int hours = 0;
    int zkHours = -1;
  };
  // An empty hours field reads as 0 and -1 is taken as -1. An additional teacher with an empty
  // hours field gets 0. 2,5 is refused here although the timetable reader takes it.
  const Case cases[] = {
      {"|5a|2019|2|05|D|PUK|4|4|MEI|J|N||", "", 4},
      {"|5a|2019|2|05|D|PUK|||MEI|J|N||", "", 0},
      {"|5a|2019|2|05|D|PUK|-1|-1|MEI|J|N||", "", -1},
      {"|5a|2019|2|05|D|PUK|99|99|MEI|J|N||", "", 99},
      {"|5a|2019|2|05|D|PUK|0|0|MEI|J|N||3|SCH", "", 0, 3},
      {"|5a|2019|2|05|D|PUK|4|4|MEI|J|N|||SCH", "", 4, 0},
      {"|5a|2019|2|05|D|PUK|abc|4|MEI|J|N||", "Wochenstunden 'abc' ist keine Stundenzahl von 0 bis 99"},
      {"|5a|2019|2|05|D|PUK|-3|4|MEI|J|N||", "Wochenstunden '-3' ist keine Stundenzahl von 0 bis 99"},
      {"|5a|2019|2|05|D|PUK|100|4|MEI|J|N||", "Wochenstunden '100' ist keine Stundenzahl von 0 bis 99"},
      {"|5a|2019|2|05|D|PUK|99999999999|4|MEI|J|N||", "Wochenstunden '99999999999' ist keine Stundenzahl von 0 bis 99"},
      {"|5a|2019|2|05|D|PUK|2,5|4|MEI|J|N||", "Wochenstunden '2,5' ist keine Stundenzahl von 0 bis 99"},
      {"|5a|2019|2|05|D|PUK|4|4|MEI|J|N||x|SCH",
       "Wochenstunden der Zusatzkraft 'x' ist keine Stundenzahl von 0 bis 99"},
      {"|5a|2019|2|05|D|PUK|4|4|XYZ|J|N||", "Lehrkraft 'XYZ' unbekannt"},
      {"|5a|2019|2|05|D|PUK|4|4|MEI|J|N||2|ZZZ", "Zusatzkraft 'ZZZ' unbekannt"},
      {"|9z|2019|2|05|D|PUK|4|4|MEI|J|N||", "Klasse '9z' unbekannt"},
      {"|5a|2019|2|05|XX|PUK|4|4|XYZ|J|N||", "Fach 'XX' unbekannt, Lehrkraft 'XYZ' unbekannt"},
      // What the old writer made of a teacher "M|EI" with an additional
      // teacher: the fields shifted.
      {"|5a|2019|2|05|D|PUK|4|4|M|EI|J|N||2|SCH", "zu viele Felder (16 statt höchstens 15)"},
      {"|5a|2019|2|05|D|PUK|4|4|M|EI|J|N||", "Feld 11 (Klassenunterricht) ist weder \"J\" noch \"N\""},
      {"|5a|2019|2|05|D|PUK|4|4|MEI|J", "zu wenige Felder"},
      // A course line is not wanted, but it is no fault.
      {"D-E1||2019|2|05|D|E|4|4|MEI|N|N||", ""},
  };
  for (const Case& c : cases) {
    QStringList fehler;
    const QList<ImportedLesson> l =
        ReadKurseDatUV({KurseDatUVKopf(), QString::fromUtf8(c.line)}, false, 2019, 2, u" "_s, u" "_s, &fehler);
    const QString erwartet = QString::fromUtf8(c.fehler);
    if (erwartet.isEmpty()) {
      EXPECT_TRUE(fehler.isEmpty()) << c.line << ": " << fehler.join(u'\n').toStdString();
      // The course line is neither a fault nor a lesson.
      if (QString::fromUtf8(c.line).startsWith(u"D-E1")) {
        EXPECT_TRUE(l.isEmpty()) << c.line;
        continue;
      }
      ASSERT_EQ(l.size(), 1) << c.line;
      EXPECT_EQ(l[0].UD.Wochenstunden, c.hours) << c.line;
      EXPECT_EQ(l[0].UD.WochenstdZusatzkraft, c.zkHours) << c.line;
    } else {
      EXPECT_EQ(fehler, QStringList{u"Zeile 2: "_s + erwartet}) << c.line;
      EXPECT_TRUE(l.isEmpty()) << c.line;
    }
  }
}

// The hours field of the timetable file: a number a week can hold, or the
// line is named and none of its lesson taken.
TEST_F(LessonFiles, TimetableBadHoursAndUnknownCodesAreNamed) {
  struct Case {
    const char* field;
    std::optional<int> hours;  // none: the line is bad
  };
  // A comma fraction is cut down to whole hours: 2,5 gives 2 and 99,4 gives 99. 99.5 is refused,
  // as are numbers with text or a thousands separator.
  const Case cases[] = {{"4", 4},
                        {"4.0", 4},
                        {"", 0},
                        {"-1", -1},
                        {"2,5", 2},
                        {"99,4", 99},
                        {"0", 0},
                        {"-3", std::nullopt},
                        {"100", std::nullopt},
                        {"99.5", std::nullopt},
                        {"99999999999", std::nullopt},
                        {"abc", std::nullopt},
                        {"4h", std::nullopt},
                        {"1.234,5", std::nullopt}};
  for (const Case& c : cases) {
    const QString field = QString::fromUtf8(c.field);
    EXPECT_EQ(TimetableHoursField(field), c.hours) << c.field;
    QStringList fehler;
    // The case's field becomes field 11 of a lesson line with field 4 set to 1.
    const QList<tUnterricht> l = ReadGPU002UV({u"30;;;1;5a;MEI;D;;;;"_s + field + u";"_s}, u" "_s, u" "_s, &fehler);
    if (c.hours) {
      EXPECT_TRUE(fehler.isEmpty()) << c.field;
      ASSERT_EQ(l.size(), 1) << c.field;
      EXPECT_EQ(l[0].Wochenstunden, *c.hours) << c.field;
    } else {
      EXPECT_EQ(fehler, QStringList{u"Zeile 1: Wochenstunden '"_s + field + u"' ist keine Stundenzahl von 0 bis 99"_s})
          << c.field;
      EXPECT_TRUE(l.isEmpty()) << c.field;
    }
  }
  // A line without hours (field 4 is 0) does not read its field 11.
  QStringList fehler;
  // Field 4 is 0, so abc in field 11 is never read and raises no fault.
  EXPECT_EQ(Rows(ReadGPU002UV({u"30;;;0;5a;MEI;D;;;;abc;"_s}, u" "_s, u" "_s, &fehler)),
            QStringList{u"5a — D — PUK — MEI —  —  —  — 30"_s});
  EXPECT_TRUE(fehler.isEmpty());

  // Unknown codes are named whether their class is shown or not; a bad
  // second line keeps the whole lesson 17 out, also without a list.
  const QStringList lines{u"17;;;1;5a;MEI;D;;;;4;"_s, u"17;;;1;5a;SCH;D;;;;99999999999;"_s,
                          u"20;;;1;5a;XYZ;E;;;;3;"_s, u"21;;;1;9z;MEI;E;;;;2;"_s,
                          u"22;;;1;5a;MEI;E;;;;2;"_s, u"23;;;1;5b;QQ;XX;;;;-3;"_s};
  fehler.clear();
  EXPECT_EQ(Rows(ReadGPU002UV(lines, u" "_s, u"5a;"_s, &fehler)), QStringList{u"5a — E — PUK — MEI — 2 —  —  — 22"_s});
  EXPECT_EQ(fehler, (QStringList{u"Zeile 2: Wochenstunden '99999999999' ist keine Stundenzahl von 0 bis 99"_s,
                                 u"Zeile 3: Lehrkraft 'XYZ' unbekannt"_s, u"Zeile 4: Klasse '9z' unbekannt"_s,
                                 u"Zeile 6: Fach 'XX' unbekannt, Lehrkraft 'QQ' unbekannt, Wochenstunden '-3' ist "
                                 u"keine Stundenzahl von 0 bis 99"_s}));
  // The lesson 17 stays out also when no fault list is passed.
  EXPECT_EQ(Rows(ReadGPU002UV(lines, u" "_s, u"5a;"_s)), QStringList{u"5a — E — PUK — MEI — 2 —  —  — 22"_s});
}

TEST_F(LessonFiles, ExcelTableHoldsBothHeaderRowsAsData) {
  // Both header rows become data rows, so the table has three rows. The 4 under Sum. in the 5a row
  // comes out empty.
  const kib::GridTable t = UVExcelTabelle(
      kib::GridTable::FromTexts({{u"Kl."_s, u"Sum."_s, u"D"_s}, {u"Sum."_s, u"8"_s}, {u"5a"_s, u"4"_s, u"MEI 4"_s}}));
  EXPECT_FALSE(t.hasHeader);
  EXPECT_EQ(t.rowCount(), 3);
  EXPECT_EQ(t.columnCount(), 3);
  EXPECT_EQ(t.text(0, 1), u"Sum."_s);
  EXPECT_EQ(t.text(2, 1), QString());
  // The file name is put straight after the given folder, which already ends in a slash.
  EXPECT_EQ(UVExcelDateiname(u"/x/Temp/"_s), u"/x/Temp/Unterrichtsverteilung.xlsx"_s);
}

}  // namespace
