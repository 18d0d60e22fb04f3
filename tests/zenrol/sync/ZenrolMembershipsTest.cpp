// Section records and course memberships on the tiny demo school: reading
// them for the planning section, writing new memberships under both ID
// schemes, changing and deleting one, and the errors that must not stop
// the others.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/sync/ProtocolText.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"
#include "zenrol/sync/ZenrolMemberships.h"

using namespace zenroltest;
using kib::demoschool::kAbschnitt;
using kib::demoschool::kSchuljahr;
using kib::demoschool::kSchulnrEigner;

namespace {

// Builds a QString from UTF-8 bytes, so expected texts with umlauts compare correctly with the
// protocol.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Gives each test the planning section, an "alle" profile, the active Zenrol pupils as planning
// pupils, their section records and the owner's course with the lowest ID. It also picks one pupil
// with and one without a section record, and restores the saved globals afterwards.
class ZenrolMitgliedschaften : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    savedSchulDaten = KibDat.SchulDaten;
    savedProfil = KibDat.KursProfil;
    savedAutoInc = KibDat.ZenrolLDIDIsAutoInc;
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.SchulDaten.Schuljahr = kSchuljahr;
    KibDat.SchulDaten.Abschnitt = kAbschnitt;
    // The owner comes from the configured access; a planning file made
    // from the template has none yet.
    KibDat.SchulDaten.SchulNrEigner = -1;
    // The owner is given only in the active access settings, and as text.
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSchulnrEigner);
    KibDat.KursProfil = TKursProfil{};
    KibDat.KursProfil.KursArten = "alle";
    KibDat.KursProfil.ASDJahrgaenge = "alle";
    KibDat.KursProfil.UserList = "alle";
    // The planning pupils: the active pupils of Zenrol.
    TDicZenrolSchueler zs;
    kibtest::DialogScript keine;
    ASSERT_TRUE(LoadDicZenrolSchueler(zs, "2", QString(), QString()));
    for (const tZenrolSchueler& z : zs) {
      tSchueler s;
      s.ID = z.ID;
      s.Klasse = z.Klasse;
      s.Nachname = z.NachName;
      s.Vorname = z.Vorname;
      s.ASDJahrgang = z.ASDJahrgang;
      KibDat.dicSchueler.insert(s.ID, s);
    }
    // The section records read here are what LAVon searches; their keys serve as Abschnitt_ID.
    ASSERT_TRUE(GetDicZenrolLADaten(KibDat));
    const kib::SqlRows k = conZenrol()->query(
        "SELECT ID, KurzBez, Fach_ID, LehrerKrz FROM Kurse WHERE SchulnrEigner = ?1 ORDER BY ID", {kSchulnrEigner});
    ASSERT_FALSE(k.isEmpty());
    kurs.ID = k.rows[0][0].toInt();
    kurs.KurzBez = k.rows[0][1].toString();
    kurs.Fach_ID = k.rows[0][2].toInt();
    kurs.LehrerKrz = k.rows[0][3].toString();
    // Fixed hours and sorting make the expected rows predictable: 3 hours appear in each written
    // row, and the Sortierung 7 set later appears after an edit.
    kurs.WochenStd = 3;
    kurs.Sortierung = 0;
    KibDat.dicZenrolKurse.insert(kurs.ID, kurs);
    // A pupil with and one without a section record in the planning section.
    for (const tSchueler& s : KibDat.dicSchueler) {
      const int la = LAVon(s.ID);
      // A default pupil has ID 0, so only the first match of each kind is kept; the asserts below
      // fail when the demo school lacks either kind.
      if (la >= 0 && mit.ID == 0) {
        mit = s;
        mitLA = la;
      }
      if (la < 0 && ohne.ID == 0) ohne = s;
    }
    ASSERT_NE(mit.ID, 0);
    ASSERT_NE(ohne.ID, 0) << "the demo school has an active pupil without section record";
  }

  void TearDown() override {
    KibDat.ClearContainers();
    KibDat.SchulDaten = savedSchulDaten;
    KibDat.KursProfil = savedProfil;
    KibDat.ZenrolLDIDIsAutoInc = savedAutoInc;
    ZenrolDemoTest::TearDown();
  }

  // Scans the section records one by one and returns the key of the first one of that pupil, or -1
  // when there is none.
  static int LAVon(int schuelerID) {
    for (auto it = KibDat.dicZenrolLADaten.cbegin(); it != KibDat.dicZenrolLADaten.cend(); ++it)
      if (it->Schueler_ID == schuelerID) return it.key();
    return -1;
  }

  // Every choice built here has kind "WP", grade "2" and AufZeugnis true, which show up in Zeile
  // as WP|WP|…|2|…|+.
  TZenrolKursWahl Wahl(const tSchueler& s, int la, int kursID) const {
    TZenrolKursWahl w;
    w.Schueler = s;
    w.Abschnitt_ID = la;
    w.Kurs_ID = kursID;
    w.KursartAllg = "WP";
    w.Note = "2";
    w.AufZeugnis = true;
    return w;
  }

  // The change protocol as plain text.
  QString Protokoll() const { return OhneEntities(protocolText()); }

  // The next written membership is expected to get this value plus one under both ID schemes.
  qint64 MaxID() { return conZenrol()->query("SELECT MAX(ID) FROM SchuelerLeistungsdaten").rows[0][0].toLongLong(); }

  // Joins the selected columns of one row with '|'. A missing row gives "-", so a deletion can be
  // checked by comparing with "-".
  QString Zeile(qint64 id) {
    const kib::SqlRows r = conZenrol()->query(
        "SELECT Abschnitt_ID, Kurs_ID, Fach_ID, FachLehrer, Wochenstunden, Kursart, KursartAllg, Sortierung, "
        "NotenKrz, Hochrechnung, SchulnrEigner, AufZeugnis FROM SchuelerLeistungsdaten WHERE ID = ?1",
        {id});
    if (r.isEmpty()) return "-";
    QStringList out;
    for (const QVariant& v : r.rows[0]) out << v.toString();
    return out.join('|');
  }

  tZenrolKurs kurs;
  tSchueler mit, ohne;
  int mitLA = -1;
  tZenroldaten savedSchulDaten;
  TKursProfil savedProfil;
  bool savedAutoInc = false;
};

TEST_F(ZenrolMitgliedschaften, SectionRecordsOfThePlanningSectionOnly) {
  // Counts the demo rows of the planning year and section of every owner, since central mode is
  // not active yet.
  const int erwartet = CountDemoRows("SchuelerLernabschnittsdaten", [](const Table& t, size_t i) {
    return Int(t.at(i, u"Jahr")) == kSchuljahr && Int(t.at(i, u"Abschnitt")) == kAbschnitt;
  });
  ASSERT_GT(erwartet, 0);
  EXPECT_EQ(KibDat.dicZenrolLADaten.size(), erwartet);
  // After the switch to central mode the section records are read again and only the owner's are
  // expected.
  central(kSchulnrEigner);
  ASSERT_TRUE(GetDicZenrolLADaten(KibDat));
  EXPECT_EQ(KibDat.dicZenrolLADaten.size(), CountDemoRows("SchuelerLernabschnittsdaten", [](const Table& t, size_t i) {
              return Int(t.at(i, u"Jahr")) == kSchuljahr && Int(t.at(i, u"Abschnitt")) == kAbschnitt &&
                     Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner;
            }));
}

TEST_F(ZenrolMitgliedschaften, APupilWithoutSectionRecordIsLeftOutAndTheOthersAreWritten) {
  // Runs once with the server's identity and once with self-made numbers; each pass first removes
  // the course's memberships, so the only row left is the one written in this pass.
  for (const bool autoInc : {true, false}) {
    SCOPED_TRACE(autoInc);
    KibDat.ZenrolLDIDIsAutoInc = autoInc;
    conZenrol()->execute("DELETE FROM SchuelerLeistungsdaten WHERE Kurs_ID = ?1", {kurs.ID});
    const qint64 vorher = MaxID();
    QMap<int, TZenrolKursWahl> dic;
    // Key 1 has no section record and fails, key 2 is still written: the result is false, yet id
    // points at the new row.
    dic.insert(1, Wahl(ohne, -1, kurs.ID));
    dic.insert(2, Wahl(mit, mitLA, kurs.ID));
    // Starting at -5 shows that the insert really set the ID.
    qint64 id = -5;
    EXPECT_FALSE(InsertZenrolLeistungsdaten(KibDat, dic, id));
    EXPECT_EQ(id, vorher + 1);
    EXPECT_EQ(MaxID(), vorher + 1);
    // Columns in order: section record, course, subject, teacher, 3 hours, Kursart and KursartAllg
    // both "WP", Sortierung 32000, grade "2", Hochrechnung 0, the owner, and AufZeugnis stored as
    // '+'. The owner comes from the access settings, because the school data hold -1.
    EXPECT_EQ(Zeile(id), QStringLiteral("%1|%2|%3|%4|3|WP|WP|32000|2|0|%5|+")
                             .arg(mitLA)
                             .arg(kurs.ID)
                             .arg(kurs.Fach_ID)
                             .arg(kurs.LehrerKrz)
                             .arg(kSchulnrEigner));
    EXPECT_EQ(conZenrol()
                  ->query("SELECT count(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = ?1", {kurs.ID})
                  .rows[0][0]
                  .toInt(),
              1);
    // The error line names the course by ID and short name and then the pupil without a section
    // record.
    EXPECT_TRUE(Protokoll().contains(S("Zenrol-Schülerleistungsdaten - aufnehmen [") + QString::number(kurs.ID) + ", " +
                                     kurs.KurzBez + "]: Lernabschnittsdaten nicht gefunden: " + GetSchuelerText(ohne)));
  }
}

TEST_F(ZenrolMitgliedschaften, ACourseNotInMemoryIsSkippedWithoutChangingTheResult) {
  conZenrol()->execute("DELETE FROM SchuelerLeistungsdaten WHERE Kurs_ID = ?1", {kurs.ID});
  QMap<int, TZenrolKursWahl> dic;
  // Course 987654 is not in dicZenrolKurse, so that choice is passed over without making the
  // result false, while the second choice is written.
  dic.insert(1, Wahl(mit, mitLA, 987654));
  dic.insert(2, Wahl(mit, mitLA, kurs.ID));
  qint64 id = 0;
  EXPECT_TRUE(InsertZenrolLeistungsdaten(KibDat, dic, id));
  EXPECT_EQ(conZenrol()->query("SELECT count(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = 987654").rows[0][0].toInt(),
            0);
  // An empty map of choices gives false.
  EXPECT_FALSE(InsertZenrolLeistungsdaten(KibDat, {}, id));
}

TEST_F(ZenrolMitgliedschaften, AMembershipIsChangedAndDeletedAndProtocolledOnlyWhenWritten) {
  conZenrol()->execute("DELETE FROM SchuelerLeistungsdaten WHERE Kurs_ID = ?1", {kurs.ID});
  QMap<int, TZenrolKursWahl> dic;
  dic.insert(1, Wahl(mit, mitLA, kurs.ID));
  qint64 id = 0;
  ASSERT_TRUE(InsertZenrolLeistungsdaten(KibDat, dic, id));

  TZenrolKursWahl w = Wahl(mit, mitLA, kurs.ID);
  w.Note = "4";
  w.KursartAllg = "E";
  w.AufZeugnis = false;
  // The written Sortierung comes from the course, not from the choice, so the row below shows 7.
  kurs.Sortierung = 7;
  qint64 gefunden = 0;
  ASSERT_TRUE(EditZenrolLeistungsdaten(KibDat, kurs, w, gefunden, 'e'));
  EXPECT_EQ(gefunden, id);
  // The new general kind "E" is also written as Kursart, and AufZeugnis false is stored as '-'.
  EXPECT_EQ(Zeile(id), QStringLiteral("%1|%2|%3|%4|3|E|E|7|4|0|%5|-")
                           .arg(mitLA)
                           .arg(kurs.ID)
                           .arg(kurs.Fach_ID)
                           .arg(kurs.LehrerKrz)
                           .arg(kSchulnrEigner));
  const QString aendern = S("Zenrol-Schülerleistungsdaten - ändern [");
  EXPECT_TRUE(Protokoll().contains(aendern));

  // A pupil without section record: nothing is looked up or written.
  EXPECT_FALSE(EditZenrolLeistungsdaten(KibDat, kurs, Wahl(ohne, -1, kurs.ID), gefunden, 'e'));
  // An action other than 'e' and '-' gives false.
  EXPECT_FALSE(EditZenrolLeistungsdaten(KibDat, kurs, w, gefunden, 'x'));

  ASSERT_TRUE(EditZenrolLeistungsdaten(KibDat, kurs, w, gefunden, '-'));
  EXPECT_EQ(Zeile(id), "-");
  // A second delete finds no row and gives false.
  EXPECT_FALSE(EditZenrolLeistungsdaten(KibDat, kurs, w, gefunden, '-'));
}

TEST_F(ZenrolMitgliedschaften, TheSameSectionTwiceInOneCourseIsAnError) {
  conZenrol()->execute("DELETE FROM SchuelerLeistungsdaten WHERE Kurs_ID = ?1", {kurs.ID});
  QMap<int, TZenrolKursWahl> dic;
  dic.insert(1, Wahl(mit, mitLA, kurs.ID));
  qint64 id = 0;
  ASSERT_TRUE(InsertZenrolLeistungsdaten(KibDat, dic, id));
  {
    kibtest::DialogScript keine;
    ASSERT_TRUE(GetDicZenrolKursBelegung(KibDat, kurs.ID));
  }
  // The occupancy is keyed by section record ID and holds the pupil.
  ASSERT_EQ(KibDat.dicRKBelegung.size(), 1);
  EXPECT_EQ(KibDat.dicRKBelegung.value(mitLA).ID, mit.ID);

  // Inserting the same choice again leaves two memberships of one section in one course, which the
  // reader must report.
  ASSERT_TRUE(InsertZenrolLeistungsdaten(KibDat, dic, id));
  // The one error box is answered with OK; shown() records what was displayed.
  kibtest::DialogScript fehler({mrOk});
  EXPECT_FALSE(GetDicZenrolKursBelegung(KibDat, kurs.ID));
  ASSERT_EQ(fehler.shown().size(), 1);
  EXPECT_EQ(fehler.shown()[0].instruction, "Fehler beim Zugriff auf die Tabelle SchuelerLeistungsdaten");
}

TEST_F(ZenrolMitgliedschaften, MembershipsOfThePlanningSectionAreSortedAndOfTheOwnerInCentralMode) {
  // With nurEigner, ?3 is used twice, so the owner condition holds for both the section records
  // and the memberships.
  const auto zaehle = [](bool nurEigner) {
    return conZenrol()
        ->query(QStringLiteral("SELECT count(*) FROM SchuelerLernabschnittsdaten AD JOIN SchuelerLeistungsdaten LD "
                               "ON AD.ID = LD.Abschnitt_ID JOIN Schueler S ON S.ID = AD.Schueler_ID "
                               "WHERE AD.Jahr = ?1 AND AD.Abschnitt = ?2 AND S.Status = 2 AND S.Geloescht = '-'") +
                    (nurEigner ? " AND AD.SchulnrEigner = ?3 AND LD.SchulnrEigner = ?3" : ""),
                nurEigner ? QVariantList{kSchuljahr, kAbschnitt, kSchulnrEigner} : QVariantList{kSchuljahr, kAbschnitt})
        .rows[0][0]
        .toInt();
  };
  kibtest::DialogScript keine;
  ASSERT_TRUE(GetLstZenrolKursWahlen(KibDat));
  EXPECT_EQ(KibDat.lstZenrolKursWahlen.size(), zaehle(false));
  // The reader returns the list in the order of cmpZenrolKursWahl.
  EXPECT_TRUE(std::is_sorted(
      KibDat.lstZenrolKursWahlen.begin(), KibDat.lstZenrolKursWahlen.end(),
      [](const TZenrolKursWahl& a, const TZenrolKursWahl& b) { return KibDat.cmpZenrolKursWahl.Compare(a, b) < 0; }));
  central(kSchulnrEigner);
  ASSERT_TRUE(GetDicZenrolLADaten(KibDat));
  ASSERT_TRUE(GetLstZenrolKursWahlen(KibDat));
  EXPECT_EQ(KibDat.lstZenrolKursWahlen.size(), zaehle(true));
  // The demo section also holds memberships of other owners; without them this check could not
  // tell the filtered count from the plain one.
  EXPECT_LT(zaehle(true), zaehle(false));

  // A profile of one course kind keeps only its memberships.
  KibDat.KursProfil.KursArten = "WP";
  ASSERT_TRUE(GetLstZenrolKursWahlen(KibDat));
  for (const TZenrolKursWahl& w : KibDat.lstZenrolKursWahlen) EXPECT_EQ(w.KursartAllg, "WP");
}

}  // namespace
