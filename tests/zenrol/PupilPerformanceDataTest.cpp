// A pupil's performance history, photo and the school logo, read from the
// tiny demo school with a hand-made pupil added to it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/state/KibDat.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/sync/PupilPerformanceData.h"

using namespace zenroltest;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The single pupil's ID; the section rows, the photo row and the planning pupil in dicSchueler all
// carry it, so GetSchuelerLeistungsdaten and GetSchuelerFoto are asked about this pupil only.
constexpr int kSID = 990001;

// Encodes an 8x6 image of one colour as JPEG in memory; the photo and logo tests check only the
// decoded size, not the colours.
QByteArray Jpeg(QColor c) {
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(c);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPEG");
  return bytes;
}

// Gives the global KibDat a small known state of subjects, grades and one pupil; SetUp saves the
// school and Zenrol data first and TearDown clears the containers and puts the saved data back.
class SchuelerLeistungsdatenTest : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    savedSchul = KibDat.SchulDaten;
    savedZenrol = KibDat.ZenrolDaten;
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    // Year 2026, section 1 is the current section: the section rows with this year and section are
    // the ones LAAktuell points at and the ones read when only the current section is asked for.
    KibDat.SchulDaten.Schuljahr = 2026;
    KibDat.SchulDaten.Abschnitt = 1;
    KibDat.ZenrolDaten = tZenroldaten{};
    KibDat.ZenrolDaten.SchulformKrz = "GE";
    // Subject "1" has an ID that is the beginning of subject "12"'s.
    for (auto [id, krz] : {std::pair{801, "DE"}, {802, "E"}, {803, "D"}, {804, "M"}, {8, "1"}, {812, "12"}}) {
      tFach f;
      f.ID = id;
      f.FachKrz = krz;
      // Besides 8 and 812, the codes DE, E and D are all substrings of one another, which the
      // subject lists must keep apart.
      KibDat.dicFaecher.insert(id, f);
    }
    // One grade of the lower level and one of the upper level; a section counts into AnzahlS1LA or
    // AnzahlS2LA by its ASDJahrgang, "07" or "EF" here.
    for (auto [jid, asd, stufe] : {std::tuple{7, "07", "SI"}, {11, "EF", "SII"}}) {
      tJahrgang j;
      j.ID = jid;
      j.ASDJahrgang = asd;
      j.SekStufe = stufe;
      KibDat.dicJahrgaenge.insert(jid, j);
    }
    tSchueler s;
    s.ID = kSID;
    s.VorNachName = S("Meier, Anna");
    s.Nachname = "Meier";
    s.Vorname = "Anna";
    s.Klasse = "7a";
    // GetSchuelerFoto returns a photo only while this flag is set on the planning pupil.
    s.FotoVorhanden = true;
    KibDat.dicSchueler.insert(kSID, s);
  }

  void TearDown() override {
    KibDat.ClearContainers();
    KibDat.SchulDaten = savedSchul;
    KibDat.ZenrolDaten = savedZenrol;
    ZenrolDemoTest::TearDown();
  }

  // Dereferences the connection that ZenrolDemoTest opened, with no null check.
  static kib::ZenrolConnection& con() { return *conZenrol(); }

  // A section of the pupil; returns its ID.
  int Abschnitt(int laID, int jahr, int abschnitt, const char* asd = "07") {
    // The remark is stored as RTF; the tests expect it back as the plain text "Gut gemacht.". The
    // values bind to the question marks in order.
    con().execute(
        "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahr, Abschnitt, Klasse, ASDJahrgang, "
        "SemesterWertung, ZeugnisBem) VALUES (?, ?, ?, ?, '7a', ?, '+', ?)",
        {laID, kSID, jahr, abschnitt, QString::fromLatin1(asd), QStringLiteral("{\\rtf1\\ansi Gut gemacht.\\par}")});
    return laID;
  }
  // Adds one grade of course kind PUK; passing "-" for aufZeugnis marks a grade that is not on the
  // report and is left out when read.
  void Note(int laID, int fachID, const char* note, const char* fl, const char* aufZeugnis = "+") {
    con().execute(
        "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, FachLehrer, AufZeugnis, "
        "Kursart) VALUES (?, ?, ?, ?, ?, 'PUK')",
        {laID, fachID, QString::fromLatin1(note), QString::fromLatin1(fl), QString::fromLatin1(aufZeugnis)});
  }

  tZenroldaten savedSchul;
  tZenroldaten savedZenrol;
};

TEST_F(SchuelerLeistungsdatenTest, AtMostFortySectionsOldestFirst) {
  // 41 sections from 2006/1 to 2026/1, inserted newest first.
  int la = 700100;
  // Newest first: i = 40 gives 2026/1, i = 39 gives 2025/2 and i = 0 gives 2006/1; of these 41
  // only the oldest 40 are kept, so 2026/1 drops off.
  for (int i = 40; i >= 0; --i) Abschnitt(la++, 2006 + i / 2, 1 + i % 2);
  tSchuelerLeistungsdaten ld;
  GetSchuelerLeistungsdaten(kSID, false, ld);
  EXPECT_EQ(ld.AnzahlLA, 40);
  EXPECT_EQ(ld.LD[0].Jahr, 2006);
  EXPECT_EQ(ld.LD[0].Abschnitt, 1);
  EXPECT_EQ(ld.LD[39].Jahr, 2025);
  EXPECT_EQ(ld.LD[39].Abschnitt, 2);
  EXPECT_EQ(ld.LAAktuell, -1) << "the current section was the 41st";
  EXPECT_EQ(ld.Name, S("Meier, Anna"));
  EXPECT_EQ(ld.LD[0].ZeugnisBem, S("Gut gemacht."));
}

// With the current-only flag, a pupil who has only 2025/2 gets no sections at all, and the stale
// count must be reset to zero.
TEST_F(SchuelerLeistungsdatenTest, CurrentSectionOnlyAndNoCurrentSection) {
  Abschnitt(700001, 2025, 2);
  tSchuelerLeistungsdaten ld;
  ld.AnzahlLA = 3;  // left from another pupil
  GetSchuelerLeistungsdaten(kSID, true, ld);
  EXPECT_EQ(ld.AnzahlLA, 0);
  EXPECT_EQ(ld.LAAktuell, -1);
  Abschnitt(700002, 2026, 1);
  GetSchuelerLeistungsdaten(kSID, true, ld);
  EXPECT_EQ(ld.AnzahlLA, 1);
  // LAAktuell counts from 1: the one section sits in LD[0], yet LAAktuell is 1; in the next test
  // it is 2 of 2.
  EXPECT_EQ(ld.LAAktuell, 1);
  EXPECT_EQ(ld.LD[0].LAID, 700002);
}

TEST_F(SchuelerLeistungsdatenTest, ReportGradesSubjectListsAndLevels) {
  const int la1 = Abschnitt(700001, 2025, 2);
  const int la2 = Abschnitt(700002, 2026, 1, "EF");
  Note(la1, 801, "2", "AAA");       // DE
  Note(la1, 802, "3", "BBB");       // E: must not hide behind "DE|"
  Note(la1, 804, "5", "CCC", "-");  // not on the report
  Note(la1, 8, "1", "DDD");         // "1"
  Note(la2, 804, "4-", "AAA");      // M, upper level
  // Subject 812 has no grade in la1, so its assignment "E" must not be attached to subject 8; the
  // kind " G " comes back trimmed as "G".
  con().execute(
      "INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) VALUES (?, 812, 'E'), (?, 802, ' G ')",
      {la1, la1});
  tSchuelerLeistungsdaten ld;
  GetSchuelerLeistungsdaten(kSID, false, ld);
  ASSERT_EQ(ld.AnzahlLA, 2);
  EXPECT_EQ(ld.AnzahlS1LA, 1);
  EXPECT_EQ(ld.AnzahlS2LA, 1);
  EXPECT_EQ(ld.LAAktuell, 2);
  // E is added although "DE|" contains "E|" as text; each code appears once, in the order of its
  // first grade, and the upper-level section gives only M.
  EXPECT_EQ(ld.S1Faecher, S("DE|E|1|"));
  EXPECT_EQ(ld.S2Faecher, S("M|"));
  const QList<taNote>& n = ld.LD[0].Noten;
  EXPECT_EQ(n[0].Fach, "DE");
  EXPECT_EQ(n[1].Fach, "E");
  EXPECT_EQ(n[2].Fach, "1") << "grades off the report are left out";
  // Only the three grades on the report fill a subject; the entry after them stays empty.
  EXPECT_TRUE(n[3].Fach.isEmpty());
  // Subject 1's assignment is its own, not subject 12's.
  EXPECT_TRUE(n[2].Zuweisung.isEmpty());
  EXPECT_EQ(n[1].Zuweisung, "G");
  EXPECT_TRUE(n[0].Zuweisung.isEmpty());
}

// Remarks and level assignments in tables with only the columns the
// magnifier reads (no ID): every section is read, the remarks are found,
// and nothing is reported.
TEST_F(SchuelerLeistungsdatenTest, RemarksAndAssignmentsWithoutAnIdColumn) {
  // The two tables are rebuilt without an ID column, with just the columns the reader uses.
  con().execute("DROP TABLE SchuelerLD_PSFachBem");
  con().execute("DROP TABLE SchuelerZuweisungen");
  con().execute("CREATE TABLE SchuelerLD_PSFachBem (Abschnitt_ID INTEGER, ASV TEXT, LELS TEXT)");
  con().execute("CREATE TABLE SchuelerZuweisungen (Abschnitt_ID INTEGER, Fach_ID INTEGER, Kursart VARCHAR(5))");
  const int la1 = Abschnitt(700001, 2025, 1);
  const int la2 = Abschnitt(700002, 2025, 2);
  const int la3 = Abschnitt(700003, 2026, 1);
  Note(la2, 802, "3", "BBB");
  con().execute("INSERT INTO SchuelerLD_PSFachBem (Abschnitt_ID, ASV, LELS) VALUES (?, ?, NULL)",
                {la1, QStringLiteral("{\\rtf1\\ansi Arbeitet gut mit.\\par}")});
  con().execute("INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) VALUES (?, 802, 'E')", {la2});
  // No answers are scripted, so any dialog shown is recorded, and the test demands that none is.
  kibtest::DialogScript keine;
  tSchuelerLeistungsdaten ld;
  GetSchuelerLeistungsdaten(kSID, false, ld);
  EXPECT_TRUE(keine.shown().isEmpty());
  ASSERT_EQ(ld.AnzahlLA, 3);
  EXPECT_EQ(ld.LD[0].AuSBem, S("Arbeitet gut mit."));
  EXPECT_EQ(ld.LD[1].Noten[0].Zuweisung, "E");
  EXPECT_EQ(ld.LD[2].LAID, la3);
}

TEST_F(SchuelerLeistungsdatenTest, SubjectListMatchesWholeItems) {
  struct Fall {
    const char* liste;
    const char* code;
    const char* ergebnis;
  };
  // AddFachZuListe appends the code and "|" unless that whole item is already in the list: "E"
  // joins "DE|", an empty list becomes "D|", and an empty code leaves the list as it was.
  for (const Fall& f : {Fall{"DE|", "E", "DE|E|"}, Fall{"E|", "E", "E|"}, Fall{"DE|M|", "M", "DE|M|"},
                        Fall{"", "D", "D|"}, Fall{"D|", "", "D|"}}) {
    QString liste = f.liste;
    AddFachZuListe(liste, f.code);
    EXPECT_EQ(liste, f.ergebnis) << f.liste << " + " << f.code;
  }
}

TEST_F(SchuelerLeistungsdatenTest, PhotoOnlyWhenThePlanningPupilHasOne) {
  con().execute("INSERT INTO SchuelerFotos (Schueler_ID, Foto) VALUES (?, ?)", {kSID, Jpeg(Qt::red)});
  QImage foto;
  EXPECT_TRUE(GetSchuelerFoto(kSID, foto));
  EXPECT_EQ(foto.size(), QSize(8, 6));
  // The photo row still exists, yet once the flag is cleared the call returns false and resets the
  // image that was loaded before to null.
  KibDat.dicSchueler[kSID].FotoVorhanden = false;
  EXPECT_FALSE(GetSchuelerFoto(kSID, foto));
  EXPECT_TRUE(foto.isNull());
}

TEST_F(SchuelerLeistungsdatenTest, SchoolLogoSavedAsJpeg) {
  con().execute("UPDATE EigeneSchule SET SchulLogo = ?", {Jpeg(Qt::blue)});
  const QString file = tmp.filePath("logo.jpg");
  ASSERT_TRUE(SaveSchulLogo(file));
  EXPECT_EQ(QImage(file).size(), QSize(8, 6));
  // With no logo stored, GetSchulLogo returns false.
  con().execute("UPDATE EigeneSchule SET SchulLogo = NULL");
  QImage logo;
  EXPECT_FALSE(GetSchulLogo(logo));
}

}  // namespace
