// Readers that fill the shared records from Zenrol rows (the tiny demo
// school and small hand-made results), the settings memo and the look-ups.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;
using kib::demoschool::kSecondSchulnrEigner;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds a result set by hand, so readers can be tested with chosen NULLs and odd values and
// without a database.
kib::SqlRows Rows(const QStringList& columns, const QList<QVariantList>& rows) {
  kib::SqlRows r;
  r.columns = columns;
  r.rows = rows;
  return r;
}

// Runs SQL directly on the open connection. This bypasses OpenQryZenrol, so no owner condition is
// added.
kib::SqlRows ZenrolRows(const QString& sql) { return conZenrol()->query(sql); }

class ZenrolReadersTest : public ZenrolDemoTest {};

// --- school record -------------------------------------------------------------

TEST_F(ZenrolReadersTest, SchoolRecordOfTheOwnerSchool) {
  // Reads both owner schools in turn in central mode. PlanungsModus is set beforehand to show that
  // the reader keeps fields it does not read.
  for (const qint64 owner : {kSchulnrEigner, kSecondSchulnrEigner}) {
    central(owner);
    tZenroldaten d;
    d.PlanungsModus = true;
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(ReadZenrolEigeneSchule(d));
    EXPECT_EQ(d.SchulNrEigner, owner);
    // In the demo, SchulNr is the same as the owner number.
    EXPECT_EQ(d.SchulNr, owner);
    EXPECT_EQ(d.Schuljahr, kib::demoschool::kSchuljahr);
    EXPECT_EQ(d.Abschnitt, kib::demoschool::kAbschnitt);
    EXPECT_EQ(d.AnzahlAbschnitte, 2);
    // AbschnittsBez counts from zero, so index 1 holds the name of the second section.
    EXPECT_EQ(d.AbschnittsBez[1], S("2. Halbjahr"));
    EXPECT_TRUE(d.PlanungsModus) << "kept across a read";
    if (owner == kSchulnrEigner) {
      EXPECT_EQ(d.Schulbezeichnung1, S("Gesamtschule Musterstadt"));
      EXPECT_EQ(d.SchulformKrz, S("GE"));
      EXPECT_EQ(d.SchulStrasse, S("Schulstraße 1"));
      // The demo memo: a key before any section, group 0, a colour "abc".
      EXPECT_TRUE(d.ErweiterteNoten);
      EXPECT_TRUE(d.FehlstdSumAuto);
      EXPECT_EQ(d.FehlzeitenBerechnungsmodus, 1);
      EXPECT_EQ(d.FehlzeitenBerechnungsmodusS2, 2);
      EXPECT_EQ(d.FachGruppenFarben, S("1=16770244;2=13434828;3=13421823;4=16764108;5=13434879;6=14737632;"));
      EXPECT_EQ(d.MaxZeichenZB, 1000);
      EXPECT_EQ(d.MaxZeichenASV, 600);
      EXPECT_EQ(d.MaxZeichenAUE, 600);
    } else {
      // The second school's settings leave ErweiterteNoten off.
      EXPECT_EQ(d.Schulbezeichnung1, S("Realschule Beispielhausen"));
      EXPECT_FALSE(d.ErweiterteNoten);
    }
  }
}

TEST_F(ZenrolReadersTest, SchoolRecordConversionsAndEmptyResult) {
  // These are the columns the reader needs. The row below has NULLs and non-numeric text in chosen
  // places to show the conversions.
  const QStringList cols{S("Bezeichnung1"),     S("Bezeichnung2"),
                         S("Bezeichnung3"),     S("PLZ"),
                         S("Strasse"),          S("Ort"),
                         S("SchulformNr"),      S("SchulformKrz"),
                         S("Schuljahr"),        S("SchuljahrAbschnitt"),
                         S("AnzahlAbschnitte"), S("BezAbschnitt1"),
                         S("BezAbschnitt2"),    S("BezAbschnitt3"),
                         S("BezAbschnitt4"),    S("SchulNr"),
                         S("SchulnrEigner"),    S("Einstellungen")};
  tZenroldaten d;
  ASSERT_TRUE(ReadEigeneSchule(
      Rows(cols, {{S("A"), QVariant(), QVariant(), S("1"), S("2"), S("3"), S("15"), S("GE"), S("2025"), QVariant(),
                   S("x"), S("1."), S("2."), QVariant(), QVariant(), S("abc"), qint64(123456), QVariant()}}),
      d));
  // SchulNr 'abc' is not a number and reads -1, while the owner number arrives as qint64 and is
  // taken as it is.
  EXPECT_EQ(d.SchulNr, -1);
  EXPECT_EQ(d.SchulNrEigner, 123456);
  EXPECT_EQ(d.Schuljahr, 2025);
  // The NULL SchuljahrAbschnitt and the 'x' in AnzahlAbschnitte both read -1.
  EXPECT_EQ(d.Abschnitt, -1);
  EXPECT_EQ(d.AnzahlAbschnitte, -1);
  // With a NULL settings memo the defaults remain: ErweiterteNoten on, and the two absence modes
  // at -1 and -2.
  EXPECT_TRUE(d.ErweiterteNoten) << "default without memo";
  EXPECT_EQ(d.FehlzeitenBerechnungsmodus, -1);
  EXPECT_EQ(d.FehlzeitenBerechnungsmodusS2, -2);

  tZenroldaten e = d;
  e.PlanungsModus = true;
  // An empty result still returns true, but it resets the record. Only PlanungsModus survives.
  ASSERT_TRUE(ReadEigeneSchule(Rows(cols, {}), e));
  EXPECT_EQ(e.SchulNr, -1);
  EXPECT_EQ(e.SchulNrEigner, -1);
  EXPECT_TRUE(e.Schulbezeichnung1.isEmpty());
  EXPECT_TRUE(e.PlanungsModus);
}

TEST_F(ZenrolReadersTest, SchoolRecordWithoutAColumnIsReported) {
  tZenroldaten d;
  kibtest::DialogScript script({mrOk});
  // A result without the required columns fails. It shows one dialog naming the table and writes
  // one protocol row.
  EXPECT_FALSE(ReadEigeneSchule(Rows({S("Bezeichnung1")}, {{S("A")}}), d));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction, S("Fehler beim Zugriff auf die Tabelle EigeneSchule"));
  EXPECT_EQ(protocolRows(), 1);
}

// One settings memo together with the checks for the record it produces.
struct MemoCase {
  const char* name;
  const char* memo;
  std::function<void(const tZenroldaten&)> check;
};

TEST(ZenrolEinstellungen, SettingsMemoSections) {
  const MemoCase cases[] = {
      {"key before any section changes nothing", "ErweiterteNoten=0\r\n",
       [](const tZenroldaten& d) { EXPECT_TRUE(d.ErweiterteNoten); }},
      {"inside [Einstellungen]", "[Einstellungen]\r\nErweiterteNoten=0\r\n",
       [](const tZenroldaten& d) { EXPECT_FALSE(d.ErweiterteNoten); }},
      {"a value containing 1", "[Einstellungen]\r\nErweiterteNoten=10\r\nFehlstdSumAuto= 1 \r\n",
       [](const tZenroldaten& d) {
         // '10' and ' 1 ' with spaces both switch a flag on, as both contain a 1.
         EXPECT_TRUE(d.ErweiterteNoten);
         EXPECT_TRUE(d.FehlstdSumAuto);
       }},
      {"keys compare exactly", "[Einstellungen]\r\nerweiterteNoten=0\r\n",
       [](const tZenroldaten& d) { EXPECT_TRUE(d.ErweiterteNoten); }},
      {"colours: both numbers, neither zero", "[Farben]\r\n3=255\r\n0=255\r\n3=abc\r\n4=0\r\n7=100\r\n",
       [](const tZenroldaten& d) { EXPECT_EQ(d.FachGruppenFarben, QStringLiteral("3=255;7=100;")); }},
      {"any header ends a section", "[Farben]\r\n3=255\r\n[Sonstiges]\r\n4=100\r\nZB=5\r\n",
       [](const tZenroldaten& d) {
         // [Sonstiges] ends [Farben], so 4=100 is not taken as a colour.
         EXPECT_EQ(d.FachGruppenFarben, QStringLiteral("3=255;"));
         // ZB=5 is outside [MaxZeichen], so it is ignored. The value drops from the preset 99 to
         // 0, which shows the reader resets it.
         EXPECT_EQ(d.MaxZeichenZB, 0);
       }},
      {"unknown header ends [Einstellungen] too", "[Einstellungen]\r\n[Neu]\r\nErweiterteNoten=0\r\n",
       [](const tZenroldaten& d) { EXPECT_TRUE(d.ErweiterteNoten); }},
      {"numbers; not a number gives 0",
       "[Einstellungen]\r\nFehlzeitenBerechnungsmodus=3\r\nFehlzeitenBerechnungsmodusS2=x\r\nFehlzeiten2Quartale=1\r\n"
       "[MaxZeichen]\r\nZB=100\r\nASV=200\r\nLELS_AUE=300\r\nFB=400\r\n",
       [](const tZenroldaten& d) {
         // FehlzeitenBerechnungsmodusS2=x is not a number and gives 0. Under [MaxZeichen],
         // LELS_AUE fills MaxZeichenAUE, while FB=400 leaves MaxZeichenFB at 0.
         EXPECT_EQ(d.FehlzeitenBerechnungsmodus, 3);
         EXPECT_EQ(d.FehlzeitenBerechnungsmodusS2, 0);
         EXPECT_EQ(d.FehlzeitenQuartalsmodus, 1);
         EXPECT_EQ(d.MaxZeichenZB, 100);
         EXPECT_EQ(d.MaxZeichenASV, 200);
         EXPECT_EQ(d.MaxZeichenAUE, 300);
         EXPECT_EQ(d.MaxZeichenFB, 0);
       }},
      {"bare line feeds", "[Einstellungen]\nErweiterteNoten=0\n[Farben]\n2=5\n",
       [](const tZenroldaten& d) {
         // Bare line feeds split lines just as CR LF does.
         EXPECT_FALSE(d.ErweiterteNoten);
         EXPECT_EQ(d.FachGruppenFarben, QStringLiteral("2=5;"));
       }},
  };
  // Each case starts from a fresh record. In the colour case only 3=255 and 7=100 survive: 0=255,
  // 3=abc and 4=0 each have a zero or non-numeric part, and the kept pairs stay in memo order.
  for (const MemoCase& c : cases) {
    // SCOPED_TRACE adds the case name to any failure inside the loop.
    SCOPED_TRACE(c.name);
    tZenroldaten d;
    // These preset values show what the memo overwrote: the colour list replaces 'alt', and
    // MaxZeichenZB moves away from 99.
    d.FachGruppenFarben = QStringLiteral("alt");
    d.MaxZeichenZB = 99;
    ReadZenrolEinstellungen(QString::fromUtf8(c.memo), d);
    c.check(d);
  }
}

TEST(ZenrolSchulInfo, StatusTextOfTheSchool) {
  tZenroldaten d;
  d.SchulNrEigner = 123456;
  d.Schuljahr = 2024;
  d.Abschnitt = 2;
  d.AbschnittsBez = {S("1. Halbjahr"), S("2. Halbjahr"), QString(), QString()};
  d.Schulbezeichnung1 = S("Gesamtschule");
  d.Schulbezeichnung3 = S("Musterstadt");
  // With the HTML flag, labels are bold and the school name starts on its own line. Without it,
  // only the values are joined by the separator.
  EXPECT_EQ(GetSchulInfoText(d, S("<BR>"), true),
            S("<B>Schulnr.:  </B>123456<BR><B>Schuljahr: </B>2024 2. Halbjahr<BR><B>Schule: </B><BR>Gesamtschule"
              "<BR>Musterstadt"));
  EXPECT_EQ(GetSchulInfoText(d, S(" | "), false), S("123456 | 2024 2. Halbjahr | Gesamtschule | Musterstadt"));
  d.Abschnitt = 0;
  // Section 0 gives an empty text.
  EXPECT_EQ(GetSchulInfoText(d, S("<BR>"), true), QString());
}

// --- pupils, courses, grades ------------------------------------------------------

int ActiveOwnPupils(qint64 owner, const QString& klasse = QString()) {
  // The expected pupils are those of the given owner with status 2 and deletion flag '-', limited
  // to one class if one is given.
  return CountDemoRows("Schueler", [&](const Table& t, size_t i) {
    return Int(t.at(i, u"SchulnrEigner")) == owner && Int(t.at(i, u"Status")) == 2 &&
           Text(t.at(i, u"Geloescht")) == QStringLiteral("-") &&
           (klasse.isEmpty() || Text(t.at(i, u"Klasse")) == klasse);
  });
}

TEST_F(ZenrolReadersTest, PupilsOfTheOwnerSchoolWithStatusAndFilters) {
  central(kSchulnrEigner);
  TDicZenrolSchueler dic;
  // The -99 entry checks that the reader clears the dictionary before filling it.
  dic.insert(-99, tZenrolSchueler{});
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2"), QString(), QString()));
  ASSERT_GT(ActiveOwnPupils(kSchulnrEigner), 0);
  EXPECT_EQ(dic.size(), ActiveOwnPupils(kSchulnrEigner));
  EXPECT_FALSE(dic.contains(-99)) << "cleared before";
  for (const tZenrolSchueler& s : dic) {
    EXPECT_EQ(s.Status, 2);
    EXPECT_FALSE(s.Geloescht);
    // VorNachName is built as 'Nachname, Vorname', and sID is the ID as text.
    EXPECT_EQ(s.VorNachName, s.NachName + S(", ") + s.Vorname);
    EXPECT_EQ(s.sID, QString::number(s.ID));
  }
  // One pupil in detail against the demo row.
  const Table& t = DemoTable("Schueler");
  const tZenrolSchueler first = dic.first();
  size_t row = 0;
  while (Int(t.rows[row].front()) != first.ID) ++row;
  EXPECT_EQ(first.Klasse, Text(t.at(row, u"Klasse")));
  EXPECT_EQ(first.ASDJahrgang, Text(t.at(row, u"ASDJahrgang")));
  EXPECT_EQ(first.Jahrgang, Int(t.at(row, u"Jahrgang")));
  EXPECT_EQ(first.Geschlecht, Int(t.at(row, u"Geschlecht")));
  EXPECT_EQ(first.GSEmpfehlung, Text(t.at(row, u"Uebergangsempfehlung_JG5")));
  // FotoVorhanden is true only when the demo flag is '+'.
  EXPECT_EQ(first.FotoVorhanden, Text(t.at(row, u"FotoVorhanden")) == S("+"));

  const QString klasse = first.Klasse;
  // A status in parentheses gives the same result as a plain '2', and the class filter narrows the
  // result to one class.
  ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("(2)"), QString(), klasse));
  EXPECT_EQ(dic.size(), ActiveOwnPupils(kSchulnrEigner, klasse));
  // Adding the pupil's own ASD year group to the class filter does not change the count.
  ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2"), first.ASDJahrgang, klasse));
  EXPECT_EQ(dic.size(), ActiveOwnPupils(kSchulnrEigner, klasse));
  // No pupil of the owner school with status 2 is in year group 10, so the dictionary ends up
  // empty.
  ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2"), S("10"), QString()));
  EXPECT_TRUE(dic.isEmpty());

  // Departed pupils (status 8) come with their status.
  const int withDeparted = CountDemoRows("Schueler", [](const Table& tb, size_t i) {
    return Int(tb.at(i, u"SchulnrEigner")) == kSchulnrEigner &&
           (Int(tb.at(i, u"Status")) == 2 || Int(tb.at(i, u"Status")) == 8) &&
           Text(tb.at(i, u"Geloescht")) == QStringLiteral("-");
  });
  // The status list '2, 8' also admits departed pupils. The assertion below makes sure the demo
  // has at least one such pupil.
  ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2, 8"), QString(), QString()));
  EXPECT_EQ(dic.size(), withDeparted);
  EXPECT_GT(withDeparted, ActiveOwnPupils(kSchulnrEigner));

  central(kSecondSchulnrEigner);
  ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2"), QString(), QString()));
  EXPECT_EQ(dic.size(), ActiveOwnPupils(kSecondSchulnrEigner));
}

TEST_F(ZenrolReadersTest, AHostileClassOrStatusStaysData) {
  TDicZenrolSchueler dic;
  {
    kibtest::DialogScript noDialogs;
    // Quotes in the class or year-group values are treated as data. Both queries succeed and find
    // no rows, and no dialog appears.
    ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2"), QString(), S("5a' OR '1'='1")));
    EXPECT_TRUE(dic.isEmpty());
    ASSERT_TRUE(LoadDicZenrolSchueler(dic, S("2"), S("05') OR 1=1 --"), QString()));
    EXPECT_TRUE(dic.isEmpty());
  }
  dic.insert(1, tZenrolSchueler{});
  kibtest::DialogScript script({mrOk});
  // A status that is not a plain list of numbers fails with one dialog. The preset entry shows
  // that the dictionary was not cleared.
  EXPECT_FALSE(LoadDicZenrolSchueler(dic, S("2) OR (1=1"), QString(), QString()));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction, S("Fehler beim Zugriff auf die Tabelle Schueler"));
  EXPECT_EQ(dic.size(), 1);
  // The Schueler row count still equals the demo's, so the failed statement changed nothing.
  EXPECT_EQ(conZenrol()->query(S("SELECT COUNT(*) FROM Schueler")).rows.value(0).value(0).toLongLong(),
            qint64(DemoTable("Schueler").rows.size()));
}

TEST_F(ZenrolReadersTest, CoursesGetSubjectCodeAndStatisticsCodesOfTheirYearGroups) {
  TDicJahrgaenge jahrgaenge;
  TDicFaecher faecher;
  kibtest::DialogScript noDialogs;
  // Year groups and subjects are loaded first, because the course reader takes FachKrz and
  // Jahrgaenge from these dictionaries.
  ASSERT_TRUE(FillDicJahrgaenge(ZenrolRows(S("SELECT * FROM EigeneSchule_Jahrgaenge WHERE SchulnrEigner = 999101")),
                                jahrgaenge));
  ASSERT_TRUE(FillDicFaecher(ZenrolRows(S("SELECT * FROM EigeneSchule_Faecher")), faecher, true));

  TDicZenrolKurse kurse;
  ASSERT_TRUE(FillDicZenrolKurse(ZenrolRows(S("SELECT * FROM Kurse WHERE SchulnrEigner = 999101")), kurse, &faecher,
                                 &jahrgaenge));
  EXPECT_EQ(kurse.size(), CountDemoRows("Kurse", [](const Table& t, size_t i) {
              return Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner;
            }));
  bool sawSpanning = false;
  for (const tZenrolKurs& k : kurse) {
    // Every course's FachKrz must equal a lookup of its Fach_ID in the subject dictionary.
    EXPECT_EQ(k.FachKrz, FachKrzFromDic(k.Fach_ID, faecher));
    EXPECT_FALSE(k.FachKrz.isEmpty()) << k.KurzBez.toStdString();
    if (k.KurzBez.startsWith(S("AG-CH"))) {
      // Stored as "<id 5>,<id 6>,99": 99 is no year group.
      EXPECT_EQ(k.Jahrgaenge, S("05,06"));
      sawSpanning = true;
    }
  }
  EXPECT_TRUE(sawSpanning);

  // Hand-made row: NULL integers are -1, missing dictionaries give nothing.
  const QStringList cols{S("ID"),          S("Jahr"),        S("Abschnitt"),  S("Jahrgang_ID"),
                         S("Fach_ID"),     S("WochenStd"),   S("Sortierung"), S("KurzBez"),
                         S("KursartAllg"), S("ASDJahrgang"), S("LehrerKrz"),  S("Fortschreibungsart"),
                         S("Zeugnisbez"),  S("WochenstdKL"), S("Jahrgaenge")};
  // NULL Jahr, WochenStd and Sortierung read -1. With both dictionaries null, FachKrz and
  // Jahrgaenge stay empty. The reader clears kurse first, so only this row is left.
  ASSERT_TRUE(
      FillDicZenrolKurse(Rows(cols, {{qint64(7), QVariant(), qint64(2), qint64(3), qint64(4), QVariant(), QVariant(),
                                      S("K"), S("WP"), S("07"), S("ABC"), S("D"), S("Kurs"), 2.5, S("3,4,99")}}),
                         kurse, nullptr, nullptr));
  ASSERT_EQ(kurse.size(), 1);
  const tZenrolKurs& k = kurse.first();
  EXPECT_EQ(k.ID, 7);
  EXPECT_EQ(k.Jahr, -1);
  EXPECT_EQ(k.WochenStd, -1);
  EXPECT_EQ(k.Sortierung, -1);
  EXPECT_DOUBLE_EQ(k.WochenstdKL, 2.5);
  EXPECT_TRUE(k.FachKrz.isEmpty());
  EXPECT_TRUE(k.Jahrgaenge.isEmpty());

  // With year groups 3 and 4 in the dictionary, '3,4,99' becomes '07,08', and 99 is dropped
  // because it is not a key.
  TDicJahrgaenge small;
  small.insert(3, tJahrgang{3, S("7"), S("07"), S(""), S("SI"), true});
  small.insert(4, tJahrgang{4, S("8"), S("08"), S(""), S("SI"), true});
  ASSERT_TRUE(
      FillDicZenrolKurse(Rows(cols, {{qint64(7), QVariant(), qint64(2), qint64(3), qint64(4), QVariant(), QVariant(),
                                      S("K"), S("WP"), S("07"), S("ABC"), S("D"), S("Kurs"), 2.5, S("3,4,99")}}),
                         kurse, nullptr, &small));
  EXPECT_EQ(kurse.first().Jahrgaenge, S("07,08"));
}

TEST_F(ZenrolReadersTest, GradeListFromTheInternDatabase) {
  ASSERT_TRUE(OpenZenrolInternDB(intern, QString()));
  const Table& t = DemoTable("K_SchulNote");
  // visible counts every shown grade, and ordinary only those with Art 'N'. The assertion makes
  // sure the flag changes the result.
  const int visible = CountDemoRows(
      "K_SchulNote", [](const Table& tb, size_t i) { return Text(tb.at(i, u"Sichtbar")) == QStringLiteral("+"); });
  const int ordinary = CountDemoRows("K_SchulNote", [](const Table& tb, size_t i) {
    return Text(tb.at(i, u"Sichtbar")) == QStringLiteral("+") && Text(tb.at(i, u"Art")) == QStringLiteral("N");
  });
  ASSERT_GT(visible, ordinary);
  QStringList list{S("alt")};
  kibtest::DialogScript noDialogs;
  // With false only ordinary grades are listed, and the preset 'alt' is gone. Each entry joins
  // Krz, Bezeichnung, Zeugnisnotenbez and Punkte with SpaltenTrenner, starting with the first demo
  // row.
  ASSERT_TRUE(LoadZenrolNoten(false, list));
  EXPECT_EQ(list.size(), ordinary);
  EXPECT_EQ(list.first(), Text(t.at(0, u"Krz")) + SpaltenTrenner + Text(t.at(0, u"Bezeichnung")) + SpaltenTrenner +
                              Text(t.at(0, u"Zeugnisnotenbez")) + SpaltenTrenner + Text(t.at(0, u"Punkte")));
  // With true every visible grade is listed.
  ASSERT_TRUE(LoadZenrolNoten(true, list));
  EXPECT_EQ(list.size(), visible);
}

// --- planning copies ------------------------------------------------------------

TEST(ZenrolReaders, TeachersAreCopiedWithTheirCredentialColumnsAsStored) {
  // These are the required teacher columns, without the optional credential and number columns.
  const QStringList base{S("ID"),
                         S("Sortierung"),
                         S("Kuerzel"),
                         S("LIDKrz"),
                         S("Nachname"),
                         S("Vorname"),
                         S("Anrede"),
                         S("Titel"),
                         S("Geburtsdatum"),
                         S("Geschlecht"),
                         S("Rechtsverhaeltnis"),
                         S("Beschaeftigungsart"),
                         S("Einsatzstatus"),
                         S("Strasse"),
                         S("PLZ"),
                         S("Tel"),
                         S("Handy"),
                         S("Statistik"),
                         S("SchulFunktion"),
                         S("Amtsbezeichnung"),
                         S("GU_ID"),
                         S("Faecher"),
                         S("PersonTyp"),
                         S("EMailDienstlich"),
                         S("PflichtstdSoll"),
                         S("UnterrichtsStd"),
                         S("MehrleistungStd"),
                         S("EntlastungStd"),
                         S("AnrechnungStd"),
                         S("RestStd"),
                         S("EMail"),
                         S("Sichtbar")};
  QVariantList a{qint64(2),
                 QVariant(),
                 S("MUE"),
                 S("MU"),
                 S("Müller"),
                 S("Anna"),
                 S("Frau"),
                 QVariant(),
                 S("1980-01-02"),
                 S("4"),
                 S("B"),
                 S("V"),
                 S("A"),
                 S("Weg 1"),
                 S("12345"),
                 S("0123"),
                 QVariant(),
                 S("J"),
                 QVariant(),
                 S("StR"),
                 S("g-1"),
                 S("D,E"),
                 S("LEHRKRAFT"),
                 QVariant(),
                 25.5,
                 20.0,
                 1.0,
                 2.0,
                 0.5,
                 3.0,
                 S("privat@example.org"),
                 S("-")};
  // Row b differs from a in ID, Kuerzel, official e-mail (index 23) and Sichtbar (index 31).
  QVariantList b = a;
  b[0] = qint64(1);
  b[2] = S("ZED");
  b[23] = S("dienst@example.org");
  b[31] = S("+");

  TDicLehrer dic;
  {
    QStringList cols = base;
    // The optional columns are appended to both rows, holding values in ra and NULLs in rb.
    cols << S("XNMPassword") << S("XNMPassword2") << S("PANr") << S("LBVNr") << S("VSchluessel");
    QVariantList ra = a, rb = b;
    ra << S("ZmFrZQ==") << S("c2VjcmV0") << S("P1") << S("L1") << S("V");
    rb << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(FillDicLehrer(Rows(cols, {ra, rb}), dic));
  }
  ASSERT_EQ(dic.size(), 2);
  // The dictionary is keyed by ID, so value(2) is the first row.
  const tLehrer& mue = dic.value(2);
  EXPECT_EQ(mue.Kuerzel, S("MUE"));
  EXPECT_EQ(mue.Sortierung, -1);
  EXPECT_DOUBLE_EQ(mue.PflichtstdSoll, 25.5);
  EXPECT_DOUBLE_EQ(mue.RestStd, 3.0);
  EXPECT_EQ(mue.Email, S("privat@example.org")) << "no official address: the private one";
  EXPECT_FALSE(mue.Sichtbar) << "hidden teachers are kept";
  EXPECT_EQ(mue.XNMPassword, S("ZmFrZQ==")) << "copied as stored, never deciphered";
  EXPECT_EQ(mue.SYMPassphrase, S("c2VjcmV0"));
  EXPECT_EQ(mue.PANr, S("P1"));
  EXPECT_EQ(mue.LBVNummer, S("L1"));
  EXPECT_EQ(mue.VSchluessel, S("V"));
  // Name and ALTPassword are not filled from any of these columns.
  EXPECT_TRUE(mue.Name.isEmpty());
  EXPECT_TRUE(mue.ALTPassword.isEmpty());
  EXPECT_EQ(dic.value(1).Email, S("dienst@example.org"));
  EXPECT_TRUE(dic.value(1).Sichtbar);

  // Without the optional columns.
  kibtest::DialogScript noDialogs;
  // Without the optional columns the reader still succeeds. It clears the dictionary before
  // filling it, and XNMPassword stays empty.
  ASSERT_TRUE(FillDicLehrer(Rows(base, {a}), dic));
  EXPECT_EQ(dic.size(), 1);
  EXPECT_TRUE(dic.value(2).XNMPassword.isEmpty());
}

TEST(ZenrolReaders, AMissingColumnStopsTheReaderWithItsErrorText) {
  const QStringList cols{S("ID"), S("InternKrz"), S("ASDJahrgang"), S("ASDBezeichnung"), S("SekStufe"), S("Sichtbar")};
  TDicJahrgaenge dic;
  kibtest::DialogScript noDialogs;
  // There is no successor column here, yet the reader succeeds and Folgejahrgang_ID reads -1. Row
  // 2 has Sichtbar '-' and is skipped.
  ASSERT_TRUE(FillDicJahrgaenge(Rows(cols, {{qint64(1), S("05"), S("05"), S("Klasse 5"), S("SI"), S("+")},
                                            {qint64(2), S("E3"), S("E3"), S(""), S("SI"), S("-")},
                                            {qint64(3), S("11"), S("EF"), S(""), S("SII"), S("+")}}),
                                dic));
  EXPECT_EQ(dic.keys(), QList<int>({1, 3})) << "hidden year groups are left out";
  EXPECT_EQ(dic.value(1).Folgejahrgang_ID, -1);

  // The subject reader does not clear: what the caller had stays.
  TDicFaecher faecher;
  faecher.insert(9, tFach{});
  const QStringList fcols{S("ID"), S("Sichtbar"), S("FachKrz")};  // no Sortierung
  kibtest::DialogScript script({mrOk});
  // Sortierung is missing, so the reader fails with a dialog naming the table and the column.
  // Entry 9 remains, because nothing was cleared or added.
  EXPECT_FALSE(FillDicFaecher(Rows(fcols, {{qint64(1), S("-"), S("D")}, {qint64(2), S("+"), S("M")}}), faecher, true));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction, S("Fehler beim Zugriff auf die Tabelle EigeneSchule_Faecher"));
  EXPECT_TRUE(script.shown().first().content.contains(S("Sortierung"))) << script.shown().first().content.toStdString();
  EXPECT_EQ(faecher.keys(), QList<int>({9}));
}

TEST(ZenrolReaders, SubjectsClassesAndYearGroupsKeepOnlyVisibleRows) {
  const QStringList fcols{S("ID"),           S("Sortierung"),  S("SortierungS2"), S("Fachgruppe_ID"), S("FachKrz"),
                          S("StatistikKrz"), S("Bezeichnung"), S("AufZeugnis"),   S("BasisFach"),     S("Sichtbar")};
  const QList<QVariantList> frows{
      {qint64(1), qint64(10), QVariant(), qint64(3), S("D"), S("D"), S("Deutsch"), S("+"), S("+"), S("+")},
      {qint64(2), qint64(20), qint64(5), QVariant(), S("HW"), S("HW"), S("alt"), S("+"), S("-"), S("-")},
      {QVariant(), qint64(30), qint64(5), qint64(1), S("X"), S("X"), S("ohne ID"), S("+"), S("-"), S("+")},
      {qint64(4), qint64(40), qint64(5), qint64(1), S("M"), S("M"), S("Mathe"), S("+"), QVariant(), S("+")}};
  TDicFaecher faecher;
  kibtest::DialogScript noDialogs;
  // With the last argument false, the rows are read but nothing is stored.
  ASSERT_TRUE(FillDicFaecher(Rows(fcols, frows), faecher, false));
  EXPECT_TRUE(faecher.isEmpty()) << "only stored with fill";
  ASSERT_TRUE(FillDicFaecher(Rows(fcols, frows), faecher, true));
  // Row 2 is hidden and row 3 has a NULL ID, so only IDs 1 and 4 are kept.
  EXPECT_EQ(faecher.keys(), QList<int>({1, 4}));
  EXPECT_TRUE(faecher.value(1).IstS2Fach);
  EXPECT_FALSE(faecher.value(4).IstS2Fach);
  // A NULL SortierungS2 reads -1.
  EXPECT_EQ(faecher.value(1).SortierungS2, -1);
  EXPECT_TRUE(faecher.value(4).Sichtbar);

  TDicJahrgaenge jg;
  jg.insert(5, tJahrgang{5, S("07"), S("07"), S(""), S("SI"), true});
  const QStringList kcols{S("ID"),        S("Jahrgang_ID"),      S("Bezeichnung"),         S("Klasse"),
                          S("ASDKlasse"), S("KlassenlehrerKrz"), S("StvKlassenlehrerKrz"), S("FKlasse"),
                          S("VKlasse"),   S("Sichtbar")};
  const QList<QVariantList> krows{
      {qint64(1), qint64(5), S("Klasse 7a"), S("7a"), S("7A"), S("MUE"), S("ZED"), S("8a"), S("6a"), S("+")},
      {qint64(2), qint64(5), S("alt"), S("7x"), S("7X"), QVariant(), QVariant(), QVariant(), QVariant(), S("-")},
      {qint64(3), QVariant(), S("ohne"), S("7y"), S("7Y"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
      {qint64(4), QVariant(), S("ohne Jg."), S("7z"), S("7Z"), QVariant(), QVariant(), QVariant(), QVariant(), S("+")}};
  TDicKlassen klassen;
  // Class 2 is hidden and class 3 has a NULL visibility flag, so both are left out. Class 1 gets
  // ASDJahrgang '07' through year group 5, and class 4 with a NULL Jahrgang_ID reads -1.
  ASSERT_TRUE(FillDicKlassen(Rows(kcols, krows), klassen, &jg));
  EXPECT_EQ(klassen.keys(), QList<int>({1, 4})) << "hidden and NULL-flag classes are left out";
  EXPECT_EQ(klassen.value(1).Jahrgang_ID, 5);
  EXPECT_EQ(klassen.value(1).ASDJahrgang, S("07"));
  EXPECT_EQ(klassen.value(1).Kuerzel, S("7a"));
  EXPECT_EQ(klassen.value(1).ASDKuerzel, S("7A"));
  EXPECT_EQ(klassen.value(4).Jahrgang_ID, -1);
  // Without a year-group dictionary, Jahrgang_ID reads -1 and ASDJahrgang stays empty, even for
  // class 1, whose row holds 5.
  ASSERT_TRUE(FillDicKlassen(Rows(kcols, krows), klassen, nullptr));
  EXPECT_EQ(klassen.value(1).Jahrgang_ID, -1);
  EXPECT_TRUE(klassen.value(1).ASDJahrgang.isEmpty());
}

TEST_F(ZenrolReadersTest, DemoMasterDataFillTheDictionaries) {
  kibtest::DialogScript noDialogs;
  TDicJahrgaenge jg;
  // Rows are selected directly by owner number. The expected counts below filter the demo by
  // kSchulnrEigner and, where there is one, by the visibility flag.
  ASSERT_TRUE(
      FillDicJahrgaenge(ZenrolRows(S("SELECT * FROM EigeneSchule_Jahrgaenge WHERE SchulnrEigner = 999101")), jg));
  TDicKlassen kl;
  ASSERT_TRUE(FillDicKlassen(ZenrolRows(S("SELECT * FROM Versetzung WHERE SchulnrEigner = 999101")), kl, &jg));
  TDicLehrer le;
  ASSERT_TRUE(FillDicLehrer(ZenrolRows(S("SELECT * FROM K_Lehrer WHERE SchulnrEigner = 999101")), le));
  TDicKursarten ka;
  ASSERT_TRUE(FillDicKursarten(ZenrolRows(S("SELECT * FROM EigeneSchule_Kursart")), ka));
  TDicZenrolLADaten la;
  ASSERT_TRUE(FillDicZenrolLADaten(ZenrolRows(S("SELECT * FROM SchuelerLernabschnittsdaten")), la));

  EXPECT_EQ(jg.size(), CountDemoRows("EigeneSchule_Jahrgaenge", [](const Table& t, size_t i) {
              return Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner &&
                     Text(t.at(i, u"Sichtbar")) == QStringLiteral("+");
            }));
  EXPECT_EQ(kl.size(), CountDemoRows("Versetzung", [](const Table& t, size_t i) {
              return Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner &&
                     Text(t.at(i, u"Sichtbar")) == QStringLiteral("+");
            }));
  EXPECT_EQ(le.size(), CountDemoRows("K_Lehrer", [](const Table& t, size_t i) {
              return Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner;
            }));
  // Course types and learning-section data are loaded without a filter, so their counts equal the
  // whole demo tables.
  EXPECT_EQ(ka.size(), int(DemoTable("EigeneSchule_Kursart").rows.size()));
  EXPECT_EQ(la.size(), int(DemoTable("SchuelerLernabschnittsdaten").rows.size()));
  // Each class's ASDJahrgang must match a lookup of its Jahrgang_ID.
  for (const tKlasse& k : kl)
    EXPECT_EQ(k.ASDJahrgang, ASDJahrgangFromDic(k.Jahrgang_ID, jg)) << k.Kuerzel.toStdString();

  // Year groups follow their successor column: 05 -> 06 -> … -> EF -> Q1 -> none.
  const int jg5 = JahrgangIDFromDic(S("05"), jg);
  ASSERT_NE(jg5, -1);
  EXPECT_EQ(ASDJahrgangFromDic(NextJahrgangIDFromDic(jg5, jg), jg), S("06"));
  const int jg10 = JahrgangIDFromDic(S("10"), jg);
  EXPECT_EQ(ASDJahrgangFromDic(NextJahrgangIDFromDic(jg10, jg), jg), S("EF"));
  EXPECT_EQ(ASDJahrgangFromDic(NextJahrgangIDFromDic(JahrgangIDFromDic(S("EF"), jg), jg), jg), S("Q1"));
  EXPECT_EQ(NextJahrgangIDFromDic(JahrgangIDFromDic(S("Q1"), jg), jg), -1);
}

// --- look-ups -----------------------------------------------------------------------

TEST(ZenrolLookups, FirstMatchCaseInsensitiveAndNotFound) {
  TDicLehrer le;
  tLehrer a;
  a.ID = 4;
  a.Kuerzel = S("Mue");
  tLehrer b;
  b.ID = 9;
  b.Kuerzel = S("MUE");
  le.insert(9, b);
  le.insert(4, a);
  // The match ignores case and takes the first hit in key order: ID 4 comes before 9, even though
  // 9 was inserted first.
  EXPECT_EQ(LehrerIDFromDic(S("mue"), le), 4) << "first in key order";
  EXPECT_EQ(LehrerIDFromDic(S("xyz"), le), -1);
  EXPECT_EQ(LehrerKuerzelFromDic(9, le), S("MUE"));
  EXPECT_EQ(LehrerKuerzelFromDic(5, le), QString());
  tLehrer out;
  out.Kuerzel = S("alt");
  // A failed lookup by ID returns false and clears out, as the next check shows.
  EXPECT_FALSE(LehrerFromDicByID(5, le, out));
  EXPECT_TRUE(out.Kuerzel.isEmpty()) << "cleared when not found";
  EXPECT_TRUE(LehrerFromDic(S("MUE"), le, out));
  // The lookup by abbreviation also finds ID 4 first.
  EXPECT_EQ(out.ID, 4);

  TDicFaecher fa;
  fa.insert(1, tFach{1, S("D"), S("D"), S("Deutsch"), 1, 1, S("+"), 7, false, false, true});
  EXPECT_EQ(FachIDFromDic(S("d"), fa), 1);
  EXPECT_EQ(FachKrzFromDicByKrz(S("d"), fa), S("D"));
  EXPECT_EQ(FachBezFromDicByKrz(S("d"), fa), S("Deutsch"));
  EXPECT_EQ(FachgruppeIDFromDic(1, fa), 7);
  EXPECT_EQ(FachgruppeIDFromDic(2, fa), -1);
  EXPECT_EQ(FachBezFromDic(1, fa), S("Deutsch"));

  TDicKlassen kl;
  kl.insert(3, tKlasse{3, S("5a"), S("5A"), S("Klasse 5a"), S("6a"), QString(), S("MUE"), S("ZED"), 1, S("05"), true});
  // Class abbreviations match regardless of case, and a null dictionary gives -1.
  EXPECT_EQ(KlasseIDFromDic(S("5A"), kl), 3);
  EXPECT_EQ(KlasseIDFromDic(S("5a"), nullptr), -1);
  EXPECT_EQ(KlasseKrzFromDicByKrz(S("5A"), kl), S("5a"));
  EXPECT_EQ(KlassenlehrerFromDic(S("5A"), kl), S("MUE"));
  EXPECT_EQ(StvKlassenlehrerFromDicByID(3, kl), S("ZED"));
  EXPECT_EQ(KlasseASDJahrgangFromDic(S("5a"), kl), S("05"));
  tKlasse k;
  EXPECT_TRUE(KlasseFromDicByID(3, kl, k));
  EXPECT_FALSE(KlasseFromDic(S("6a"), kl, k));
  // The failed KlasseFromDic reset k, so its ID is 0 even after the successful lookup before it.
  EXPECT_EQ(k.ID, 0);

  TDicJahrgaenge jg;
  jg.insert(1, tJahrgang{1, S("5"), S("05"), S(""), S("SI"), true});
  jg.insert(2, tJahrgang{2, S("EF"), S("EF"), S(""), S("SII"), true});
  jg.insert(3, tJahrgang{3, S("Q1"), S("Q1"), S(""), S("sii"), true});
  // '5' is found through the intern abbreviation and gives ASD '05'. An unknown value gives an
  // empty string.
  EXPECT_EQ(ASDJahrgangFromDicByASD(S("5"), jg), S("05"));
  EXPECT_EQ(ASDJahrgangFromDicByASD(S("ef"), jg), S("EF"));
  EXPECT_EQ(ASDJahrgangFromDicByASD(S("4"), jg), QString());
  EXPECT_EQ(JahrgangIDFromDicByInternKrz(S("q1"), jg), 3);
  EXPECT_EQ(JahrgangIDFromDic(S("EF"), nullptr), -1);
  EXPECT_EQ(ASDJahrgangFromDic(2, nullptr), QString());
  EXPECT_EQ(SekStufeFromDic(2, jg), S("SII"));
  EXPECT_TRUE(IsSIJahrgangInDic(S("05"), jg));
  EXPECT_FALSE(IsSIJahrgangInDic(S("EF"), jg));
  EXPECT_TRUE(IsSIIJahrgangInDic(S("EF"), jg));
  // Q1 is stored with 'sii' and still counts as an SII year group, so the school stage is compared
  // regardless of case.
  EXPECT_TRUE(IsSIIJahrgangInDic(S("Q1"), jg));
  EXPECT_FALSE(IsSIIJahrgangInDic(S("05"), jg));
}

TEST(ZenrolLookups, NextYearGroupFollowsTheSuccessorColumn) {
  // IDs out of order on purpose: dictionary positions must not matter.
  TDicJahrgaenge jg;
  auto add = [&jg](int id, const char* asd, int next) {
    tJahrgang j{id, QString::fromLatin1(asd), QString::fromLatin1(asd), QString(), QStringLiteral("SI"), true};
    j.Folgejahrgang_ID = next;
    jg.insert(id, j);
  };
  // The chain 10 -> 3 -> 7 ends at -1. ID 8 points to a missing ID and 9 points to itself, and
  // both give -1.
  add(10, "05", 3);
  add(3, "06", 7);
  add(7, "07", -1);
  add(8, "08", 42);  // successor not in the dictionary
  add(9, "09", 9);   // points at itself
  EXPECT_EQ(NextJahrgangIDFromDic(10, jg), 3);
  EXPECT_EQ(NextJahrgangIDFromDic(3, jg), 7);
  EXPECT_EQ(NextJahrgangIDFromDic(7, jg), -1);
  EXPECT_EQ(NextJahrgangIDFromDic(8, jg), -1);
  EXPECT_EQ(NextJahrgangIDFromDic(9, jg), -1);
  // -1 and any ID that is not in the dictionary both give -1.
  EXPECT_EQ(NextJahrgangIDFromDic(-1, jg), -1);
  EXPECT_EQ(NextJahrgangIDFromDic(99, jg), -1);
}

}  // namespace
