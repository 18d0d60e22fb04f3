/*
 * Checks the lookup and chooser functions of Lookups against a small school that the LookupTest
 * fixture builds in KibDat: year groups, classes, subjects, kinds, courses, pupils, Zenrol records
 * and course choices. Most tests call a lookup and compare the text or ID it returns. Chooser
 * tests install a Driver, whose callback is given the TFAusWahl window to mark, select or cancel
 * rows. TearDown clears the containers, restores the saved fields and installs an empty lookup
 * loader, so a loader set by one test cannot reach the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"

namespace {

// Cells are joined with SpaltenTrenner, the separator of pick-list rows, so an expected row can be
// written as a list of cells.
QString R(std::initializer_list<QString> cells) { return QStringList(cells).join(SpaltenTrenner); }

// The ASD name is derived as "Jahrgang " plus the ASD code, which is the second cell the
// year-group lists expect.
tJahrgang Jg(int id, const char* asd, const char* intern, const char* stufe, int folge, bool sichtbar = true) {
  tJahrgang j;
  j.ID = id;
  j.ASDJahrgang = QString::fromLatin1(asd);
  j.InternKrz = QString::fromLatin1(intern);
  j.ASDBezeichnung = QStringLiteral("Jahrgang ") + j.ASDJahrgang;
  j.SekStufe = QString::fromLatin1(stufe);
  j.Folgejahrgang_ID = folge;
  j.Sichtbar = sichtbar;
  return j;
}

// The name is "Klasse " plus the code, which the class lists and info texts expect.
tKlasse Kl(int id, const char* krz, const char* asd, const char* kl, bool sichtbar = true) {
  tKlasse k;
  k.ID = id;
  k.Kuerzel = QString::fromLatin1(krz);
  k.Bezeichnung = QStringLiteral("Klasse ") + k.Kuerzel;
  k.ASDJahrgang = QString::fromLatin1(asd);
  k.KlassenlehrerKrz = QString::fromLatin1(kl);
  k.Sichtbar = sichtbar;
  return k;
}

// StatistikKrz is set to the code itself, so subject pick-list rows start "BI", "BI".
tFach Fa(int id, const char* krz, const char* bez, int gruppe, int sort) {
  tFach f;
  f.ID = id;
  f.FachKrz = QString::fromLatin1(krz);
  f.StatistikKrz = f.FachKrz;
  f.Bezeichnung = QString::fromUtf8(bez);
  f.Fachgruppe_ID = gruppe;
  f.Sortierung = sort;
  f.Sichtbar = true;
  return f;
}

// Kursart, KursartAllg and InternBez all get the same code.
tKursArt Ka(int id, const char* krz, const char* bez, int sort) {
  tKursArt k;
  k.ID = id;
  k.Kursart = QString::fromLatin1(krz);
  k.KursartAllg = k.Kursart;
  k.InternBez = k.Kursart;
  k.Bezeichnung = QString::fromUtf8(bez);
  k.Sortierung = sort;
  return k;
}

// sID is the decimal ID, so course 105 is found by "105". Every course goes on the report.
tKursDaten Ku(int id, const char* name, const char* art, const char* asd, bool sichtbar = true) {
  tKursDaten k;
  k.ID = id;
  k.sID = QString::number(id);
  k.KurzBez = QString::fromUtf8(name);
  k.KursArt = QString::fromLatin1(art);
  k.ASDJahrgang = QString::fromLatin1(asd);
  k.SichtBar = sichtbar;
  k.AufZeugnis = true;
  return k;
}

tSchueler Sch(int id, const char* nach, const char* vor, const char* geb, const char* klasse) {
  tSchueler s;
  s.ID = id;
  s.Nachname = QString::fromUtf8(nach);
  s.Vorname = QString::fromUtf8(vor);
  s.Geburtsdatum = QString::fromLatin1(geb);
  s.Klasse = QString::fromLatin1(klasse);
  return s;
}

// The pupil is copied into the choice, and ZW holds the assigned course ID, for example 101 for
// Bio.
TKursWahl Kw(int id, const tSchueler& s, int zw) {
  TKursWahl kw;
  kw.ID = id;
  kw.Schueler = s;
  kw.Wuensche.ZW = zw;
  return kw;
}

// Drives the chooser instead of showing it.
class Driver {
 public:
  // The callback is wrapped so that calls counts every chooser shown. The tests scope each Driver
  // in a block, so the handler lasts only as long as that block.
  explicit Driver(std::function<void(TFAusWahl&)> f) {
    m_handler.emplace([this, f = std::move(f)](TFAusWahl& w) {
      ++calls;
      f(w);
    });
  }
  int calls = 0;

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

// A small school in KibDat. Entries are inserted with the higher ID first,
// so a test that expects the lowest ID sees the dictionary order at work.
class LookupTest : public ::testing::Test {
 protected:
  // The profile admits kinds GK and LK and year groups 05 and 06. So AG, year group 07 and classes
  // outside 05/06 fall outside it. Class 5c, year group 09 and course 108 are hidden. Course 106
  // has no year group and too few wishes. Course 107 is in 07 but names 05,06 as further groups.
  // Pupils 200 and 201 share name and birth date.
  void SetUp() override {
    savedProfil = KibDat.KursProfil;
    savedZenrol = KibDat.ZenrolDaten;
    savedNoten = KibDat.slNoten;
    savedOhne = KibDat.OhneZenrolZugriff;
    KibDat.ClearContainers();

    KibDat.KursProfil = TKursProfil{};
    KibDat.KursProfil.KursArten = QStringLiteral("GK,LK");
    KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("05,06");

    // Folgejahrgang_ID links 1 to 2 to 3 to 5, that is 05, 06, 07 and EF.
    for (const tJahrgang& j : {Jg(9, "09", "9", "SI", -1, false), Jg(5, "EF", "E", "SII", -1),
                               Jg(3, "07", "7", "SI", 5), Jg(2, "06", "6", "SI", 3), Jg(1, "05", "5", "SI", 2)})
      KibDat.dicJahrgaenge.insert(j.ID, j);
    for (const tKlasse& k : {Kl(14, "6a", "06", "KOL"), Kl(13, "5c", "05", "VER", false), Kl(12, "5B", "05", ""),
                             Kl(11, "5a", "05", "MEI"), Kl(15, "EFa", "EF", "ROT")})
      KibDat.dicKlassen.insert(k.ID, k);
    // Only 5a has a deputy, which shows in its info text as "Klasse 5a -  MEI -  SCH".
    KibDat.dicKlassen[11].StvKlassenlehrerKrz = QStringLiteral("SCH");
    // Group IDs 12, 2 and 0 serve the colour test, and the sort values D 1, M 2, BI 3 serve the
    // subject order.
    for (const tFach& f :
         {Fa(22, "BI", "Biologie", 0, 3), Fa(21, "M", "Mathematik", 12, 2), Fa(20, "D", "Deutsch", 2, 1)})
      KibDat.dicFaecher.insert(f.ID, f);
    for (const tKursArt& k :
         {Ka(32, "AG", "Arbeitsgemeinschaft", 30), Ka(31, "LK", "Leistungskurs", 20), Ka(30, "GK", "Grundkurs", 10)})
      KibDat.dicKursarten.insert(k.ID, k);

    // Bio2 carries every field that the info and hint texts print.
    tKursDaten bio2 = Ku(105, "Bio2", "GK", "06");
    bio2.FachKrz = QStringLiteral("BI");
    bio2.Fach_ID = 22;
    bio2.LehrerKrz = QStringLiteral("MEI");
    bio2.Min = 10;
    bio2.Max = 20;
    bio2.Tag = QStringLiteral("Mo");
    bio2.Summen.Status = QStringLiteral("gefüllt");
    bio2.Summen.ZW = 12;
    // RK_ID 402 links this course to the Zenrol course "Mathe", although the names differ.
    tKursDaten maLK = Ku(107, "Ma-LK", "LK", "07");
    maLK.Jahrgaenge = QStringLiteral("05,06");
    maLK.RK_ID = 402;
    tKursDaten chor = Ku(106, "AG-Chor", "AG", "");
    chor.Summen.HatZuWenigWuensche = true;
    for (const tKursDaten& k : {Ku(108, "Bio-alt", "GK", "05", false), maLK, chor, bio2, Ku(104, "BIO", "GK", "05"),
                                Ku(101, "Bio", "GK", "05")})
      KibDat.dicKursDaten.insert(k.ID, k);
    // Subject 22, code BI and 3 hours make course 101 match Zenrol course 401 (Bio, subject 22,
    // 05, 3 hours). Course 104 lacks them.
    KibDat.dicKursDaten[101].Fach_ID = 22;
    KibDat.dicKursDaten[101].FachKrz = QStringLiteral("BI");
    KibDat.dicKursDaten[101].WochenStd = 3;

    for (const tSchueler& s :
         {Sch(203, "Schulz", "Ben", "02.02.2010", "5a"), Sch(202, "Meierling", "Anna", "01.01.2010", "5a"),
          Sch(201, "Meier", "Anna", "01.01.2010", "5a"), Sch(200, "Meier", "Anna", "01.01.2010", "5B")})
      KibDat.dicSchueler.insert(s.ID, s);
    KibDat.dicSchueler[203].FotoVorhanden = true;

    // Record 300 belongs to pupil 201, and 301 and 302 both belong to 203. 302 is inserted first,
    // yet 301 is the one found.
    for (int la : {302, 300, 301}) {
      tZenrolLADaten d;
      d.ID = la;
      d.Schueler_ID = la == 300 ? 201 : 203;
      d.Klasse = QStringLiteral("5a");
      KibDat.dicZenrolLADaten.insert(la, d);
    }

    tZenrolKurs z1;
    z1.ID = 401;
    z1.KurzBez = QStringLiteral("Bio");
    z1.Fach_ID = 22;
    z1.ASDJahrgang = QStringLiteral("05");
    z1.WochenStd = 3;
    KibDat.dicZenrolKurse.insert(z1.ID, z1);
    tZenrolKurs z2;
    z2.ID = 402;
    z2.KurzBez = QStringLiteral("Mathe");
    KibDat.dicZenrolKurse.insert(z2.ID, z2);

    // Choice 500 is pupil 201 in 5a assigned to 101, 501 is pupil 203 without a course, and 502 is
    // pupil 200 in 5B assigned to 105.
    const tSchueler& s201 = KibDat.dicSchueler[201];
    KibDat.lstKursWahlen = {Kw(500, s201, 101), Kw(501, KibDat.dicSchueler[203], 0),
                            Kw(502, KibDat.dicSchueler[200], 105)};
  }

  void TearDown() override {
    KibDat.ClearContainers();
    KibDat.KursProfil = savedProfil;
    KibDat.ZenrolDaten = savedZenrol;
    KibDat.slNoten = savedNoten;
    KibDat.OhneZenrolZugriff = savedOhne;
    SetLookupLader(TLookupLader{});
  }

  TKursProfil savedProfil;
  tZenroldaten savedZenrol;
  QStringList savedNoten;
  bool savedOhne = false;
};

// The name labels a failing case, since all cases run in one loop.
struct TextCase {
  const char* name;
  std::function<QString()> call;
  QString expected;
};

}  // namespace

// Traced from the cases: subject, class, kind and course-name lookups ignore letter case, and a
// failed ID lookup gives -1. A course SID is trimmed but must be a number. "AG-Chor" exists but
// gives -1, because AG is outside the profile. An ASD code is padded ("7" to "07"). The
// internal-code lookups return their input when nothing matches. ID lists lose duplicates and
// unknown IDs, while the ASD-to-ID list keeps positions with -1. An empty continuation code reads
// "keine", and "Dx" is read by its first letter.
TEST_F(LookupTest, FieldLookupsFoundAndNotFound) {
  const TextCase cases[] = {
      {"FachKrzByID", [] { return GetFachKrzByID(21); }, "M"},
      {"FachKrzByID/none", [] { return GetFachKrzByID(99); }, ""},
      {"FachBezByID", [] { return GetFachBezByID(20); }, "Deutsch"},
      {"FachKrzByKrz", [] { return GetFachKrzByKrz("bi"); }, "BI"},
      {"FachBezByKrz/none", [] { return GetFachBezByKrz("X"); }, ""},
      {"FachIDByKrz", [] { return QString::number(GetFachIDByKrz("m")); }, "21"},
      {"FachIDByKrz/none", [] { return QString::number(GetFachIDByKrz("")); }, "-1"},
      {"FachGruppeIDByID/none", [] { return QString::number(GetFachGruppeIDByID(7)); }, "-1"},
      {"KursKurzBezBySID", [] { return GetKursKurzBezBySID(" 105 "); }, "Bio2"},
      {"KursKurzBezBySID/text", [] { return GetKursKurzBezBySID("1o5"); }, ""},
      {"KursKurzBezBySID/empty", [] { return GetKursKurzBezBySID(""); }, ""},
      {"KursKursArtByID", [] { return GetKursKursArtByID(107); }, "LK"},
      {"KursFachKrzBySID", [] { return GetKursFachKrzBySID("105"); }, "BI"},
      {"KursZeugnisBezByID/none", [] { return GetKursZeugnisBezByID(-1); }, ""},
      {"KursSIDByKurzBez", [] { return GetKursSIDByKurzBez("bio2"); }, "105"},
      {"KursSIDByKurzBez/outside profile", [] { return GetKursSIDByKurzBez("AG-Chor"); }, "-1"},
      {"KursKurzBezByKurzBez", [] { return GetKursKurzBezByKurzBez("MA-lk"); }, "Ma-LK"},
      {"ZenrolKursKurzBezByID", [] { return GetZenrolKursKurzBezByID(402); }, "Mathe"},
      {"KlasseKrzByKrz", [] { return GetKlasseKrzByKrz("5b"); }, "5B"},
      {"KlasseASDByKrz", [] { return GetKlasseASDByKrz("6A"); }, "06"},
      {"KlasseKLByKrz", [] { return GetKlasseKLByKrz("5a"); }, "MEI"},
      {"KlasseStvKLByKrz/none", [] { return GetKlasseStvKLByKrz("9z"); }, ""},
      {"KlasseInfoByKrz", [] { return GetKlasseInfoByKrz("5a"); }, "Klasse 5a -  MEI -  SCH"},
      {"KlasseHintByKrz", [] { return GetKlasseHintByKrz("5B"); }, "Ken.: 5B\nBez.: Klasse 5B"},
      {"JahrgangIDByASD", [] { return QString::number(GetJahrgangIDByASD("ef")); }, "5"},
      {"JahrgangIDByInternKrz/none", [] { return QString::number(GetJahrgangIDByInternKrz("Q1")); }, "-1"},
      {"JahrgangASDByID", [] { return GetJahrgangASDByID(3); }, "07"},
      {"JahrgangASDByASD/padded", [] { return GetJahrgangASDByASD("7"); }, "07"},
      {"JahrgangASDByASD/none", [] { return GetJahrgangASDByASD("4"); }, ""},
      {"JahrgangASDByInternKrz", [] { return GetJahrgangASDByInternKrz("6"); }, "06"},
      {"JahrgangASDByInternKrz/input", [] { return GetJahrgangASDByInternKrz("Q1"); }, "Q1"},
      {"JahrgangInternKrzByASD/input", [] { return GetJahrgangInternKrzByASD("Q2"); }, "Q2"},
      {"JahrgaengeASDByIDs/once", [] { return GetJahrgaengeASDByIDs("3;3;5"); }, "07;EF"},
      {"JahrgaengeASDByIDs/dropped", [] { return GetJahrgaengeASDByIDs("1,77,2", ","); }, "05,06"},
      {"JahrgaengeASDByIDs/empty", [] { return GetJahrgaengeASDByIDs(""); }, ""},
      {"JahrgaengeIDsByASD", [] { return GetJahrgaengeIDsByASD("05|xx|EF"); }, "1|-1|5"},
      {"KursartBezByKrz", [] { return GetKursartBezByKrz("lk"); }, "Leistungskurs"},
      {"KursartAllgByKrz/none", [] { return GetKursartAllgByKrz("ZZ"); }, ""},
      {"FortschreibungsartBez/empty", [] { return GetFortschreibungsartBezByKrz(""); }, "keine"},
      {"FortschreibungsartBez/D", [] { return GetFortschreibungsartBezByKrz("Dx"); },
       "Nur Definition, Jg. hochschreiben"},
      {"FortschreibungsartKrz/case", [] { return GetFortschreibungsartKrzByBez("komplett"); }, "N"},
      {"FortschreibungsartKrz", [] { return GetFortschreibungsartKrzByBez("Nur Definition, Jg. beibehalten"); }, "B"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  // IsKursID also finds hidden course 108; only the second argument of IsKursSID excludes it.
  EXPECT_TRUE(IsKursID(108));
  EXPECT_FALSE(IsKursID(0));
  EXPECT_TRUE(IsKursSID("108", false));
  EXPECT_FALSE(IsKursSID("108", true));  // hidden
  EXPECT_FALSE(IsKursSID("", false));
  tKursDaten k;
  EXPECT_FALSE(GetSichtbarenKursByID(108, k));
  EXPECT_TRUE(GetSichtbarenKursByID(105, k));
  EXPECT_EQ(k.KurzBez, QStringLiteral("Bio2"));
  EXPECT_TRUE(GetKursAufZeugnisByID(999));  // not found: on the report
  EXPECT_TRUE(IsSchuelerID(203));
  EXPECT_TRUE(GetSchuelerFotoVorhandenByID(203));
  EXPECT_FALSE(GetSchuelerFotoVorhandenByID(999));
  tKursArt art;
  art.Bezeichnung = QStringLiteral("alt");
  // A failed lookup also clears the record passed in.
  EXPECT_FALSE(GetKursartByKrz("gk", art));  // exact code
  EXPECT_TRUE(art.Bezeichnung.isEmpty());
  EXPECT_TRUE(GetKursartByKrz("GK", art));
  EXPECT_EQ(art.ID, 30);
}

TEST_F(LookupTest, FirstMatchIsTheLowestID) {
  // Two courses named Bio/BIO in the profile, two pupils with the same
  // name and birth date: the lower ID wins whatever the insertion order.
  EXPECT_EQ(GetKursIDByKurzBez("bio"), 101);
  // Pupils 200 and 201 both match name and birth date; 200 wins. By class only 201 is in 5a, and
  // 202 Meierling is not taken for Meier.
  int id = 0;
  ASSERT_TRUE(GetSchuelerIDByNameGebDatum("Meier", "Anna", "01.01.2010", id));
  EXPECT_EQ(id, 200);
  ASSERT_TRUE(GetSchuelerIDByNameKlasse("5a", "Meier", "Anna", id));
  EXPECT_EQ(id, 201);
  // Exact names: "Meier" does not find Meierling, "meier" nobody.
  id = -7;
  EXPECT_FALSE(GetSchuelerIDByNameKlasse("5a", "meier", "Anna", id));
  EXPECT_EQ(id, -7);
  // Pupil 203 has records 302 and 301; the lower ID is returned. An unknown pupil gives -1.
  EXPECT_EQ(GetZenrolLAIDBySchuelerID(203), 301);
  EXPECT_EQ(GetZenrolLAIDBySchuelerID(999), -1);
  tSchueler s;
  ASSERT_TRUE(GetSchuelerByZenrolLAID(300, s));
  EXPECT_EQ(s.ID, 201);
  EXPECT_FALSE(GetSchuelerByZenrolLAID(399, s));
  EXPECT_EQ(s.ID, 0);  // cleared
  tZenrolLADaten la;
  ASSERT_TRUE(GetZenrolLADatenBySchuelerID(203, la));
  EXPECT_EQ(la.ID, 301);
}

// The DK entry has an ID of its own, different from -1, and a sort value of 290. A row that has no
// ID is stored under -1 and must keep that slot.
TEST_F(LookupTest, DifferentiationKindHasItsOwnID) {
  const tKursArt dk = KursArtDKEintrag();
  EXPECT_NE(dk.ID, -1);
  EXPECT_EQ(dk.ID, kKursArtDK_ID);
  EXPECT_EQ(dk.Bezeichnung, QStringLiteral("Differenzierungskurs (G- und E-Kursteilnahme)"));
  EXPECT_EQ(dk.Sortierung, 290);
  // A table row whose ID was NULL is read as -1; the DK entry must not
  // take its place, nor be found where "none" is asked for.
  tKursArt ohneID = Ka(-1, "XX", "ohne ID", 5);
  KibDat.dicKursarten.insert(ohneID.ID, ohneID);
  KibDat.dicKursarten.insert(dk.ID, dk);
  // Five entries: AG, LK, GK, the row without an ID and DK.
  EXPECT_EQ(KibDat.dicKursarten.size(), 5);
  EXPECT_EQ(GetKursartBezByKrz("dk"), dk.Bezeichnung);
  EXPECT_EQ(GetKursartBezByKrz("XX"), QStringLiteral("ohne ID"));
  EXPECT_EQ(KibDat.dicKursarten.value(-1).Kursart, QStringLiteral("XX"));
  EXPECT_TRUE(GetKursartenAuswahlliste(false).contains(R({"DK", dk.Bezeichnung, "290"})));
}

// The info line and hint lay out the fields of Bio2, and an unknown SID gives a null string.
// Course 101 equals Zenrol course 401, while 104 (BIO, no subject or hours) and the unknown 499 do
// not. Course 107 is found from 402 through RK_ID. A hidden copy of 101 finds nothing. Changing
// WochenstdKL to 0.5 breaks the match, so that field is compared too.
TEST_F(LookupTest, CourseTextsAndZenrolComparison) {
  EXPECT_EQ(GetKursInfoBySID("105"), QStringLiteral("Bio2, L: MEI, KA: GK, Fa: BI Biologie, T: Mo"));
  EXPECT_EQ(GetKursHintBySID("105"),
            QString::fromUtf8("Bez.  : Bio2\nLeit. : MEI\nArt   : GK\nFach  : BI - Biologie\n"
                              "Tag   : Mo\nmin.  : 10\nmax.  : 20\nZuw.  : 12\nStatus: gefüllt"));
  EXPECT_EQ(GetKursInfoBySID("x"), QString());

  const tZenrolKurs& z1 = KibDat.dicZenrolKurse[401];
  EXPECT_TRUE(KursDatenGleichZenrolKurs(z1, KibDat.dicKursDaten[101]));
  EXPECT_TRUE(IsKursGleichZenrolKurs(401, 101));
  EXPECT_FALSE(IsKursGleichZenrolKurs(401, 104));
  EXPECT_FALSE(IsKursGleichZenrolKurs(499, 101));
  EXPECT_EQ(GetKursIDByZenrolKurs(z1), 101);
  EXPECT_EQ(GetKursIDByZenrolKurs(KibDat.dicZenrolKurse[402]), 107);  // linked by RK_ID
  EXPECT_EQ(GetZenrolKursIDByKurs(KibDat.dicKursDaten[107]), 402);
  EXPECT_EQ(GetZenrolKursIDByKurs(KibDat.dicKursDaten[101]), 401);
  tKursDaten versteckt = KibDat.dicKursDaten[101];
  versteckt.SichtBar = false;
  EXPECT_EQ(GetZenrolKursIDByKurs(versteckt), -1);
  tZenrolKurs anders = z1;
  anders.WochenstdKL = 0.5;
  EXPECT_EQ(GetKursIDByZenrolKurs(anders), -1);
}

TEST_F(LookupTest, CourseChoiceListsSearchedFromTheStart) {
  // Positions in lstKursWahlen are counted from 0 in list order. The class must match exactly, so
  // "5b" does not find the choice of class 5B.
  EXPECT_EQ(GetKursWahlIndexByID(501), 1);
  EXPECT_EQ(GetKursWahlIndexByZW(105), 2);
  EXPECT_EQ(GetKursWahlIndexByZW(999), -1);
  EXPECT_EQ(GetKursWahlIndexByKlasse("5a"), 0);
  EXPECT_EQ(GetKursWahlIndexByKlasse("5b"), -1);  // exact
}

TEST_F(LookupTest, SubjectGroupColourTakesTheWholeGroupID) {
  KibDat.ZenrolDaten.FachGruppenFarben = QStringLiteral("12=255;2=65280;");
  EXPECT_EQ(GetFachGruppenFarbeByKrz("D"), 65280);  // group 2, not the "2=" inside "12="
  EXPECT_EQ(GetFachGruppenFarbeByKrz("m"), 255);
  EXPECT_EQ(GetFachGruppenFarbeByKrz("BI"), kFarbeWeiss);  // no group entry
  EXPECT_EQ(GetFachGruppenFarbeByKrz("XX"), kFarbeWeiss);
}

// An empty argument takes the profile year groups 05 and 06. "EF" lists that year group only.
// "alle", like a profile set to "alle", gives all four visible classes.
TEST_F(LookupTest, PickListsAreJoinedAndSortedIgnoringCase) {
  // Ordinal order would put 5B before 5a; the hidden class 5c is absent.
  EXPECT_EQ(GetKlassenAuswahlliste(QString()),
            (QStringList{R({"5a", "Klasse 5a", "MEI", "SCH"}), R({"5B", "Klasse 5B", "", ""}),
                         R({"6a", "Klasse 6a", "KOL", ""})}));
  EXPECT_EQ(GetKlassenAuswahlliste(QStringLiteral("EF")), (QStringList{R({"EFa", "Klasse EFa", "ROT", ""})}));
  EXPECT_EQ(GetKlassenAuswahlliste(QStringLiteral("alle")).size(), 4);
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
  EXPECT_EQ(GetKlassenAuswahlliste(QString()).size(), 4);

  // Rows sorted by code ignoring case; the sort value is the fourth cell.
  EXPECT_EQ(GetFaecherAuswahlliste(),
            (QStringList{R({"BI", "BI", "Biologie", "3", "0"}), R({"D", "D", "Deutsch", "1", "0"}),
                         R({"M", "M", "Mathematik", "2", "0"})}));

  // With true an "alle" row with sort 0 is added and sorted in among the codes. AG is listed
  // although it is outside the profile.
  const QStringList arten = GetKursartenAuswahlliste(true);
  EXPECT_EQ(arten, (QStringList{R({"AG", "Arbeitsgemeinschaft", "30"}), R({"alle", "alle Kursarten", "0"}),
                                R({"GK", "Grundkurs", "10"}), R({"LK", "Leistungskurs", "20"})}));
}

// Year groups come in ID order, not in the profile order "06,05", and hidden 09 is left out. The
// first argument true keeps only the profile year groups.
TEST_F(LookupTest, YearGroupListKeepsIDOrder) {
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("06,05");
  EXPECT_EQ(GetJahrgaengeAuswahlliste(false, true),
            (QStringList{R({"05", "Jahrgang 05"}), R({"06", "Jahrgang 06"}), R({"07", "Jahrgang 07"}),
                         R({"EF", "Jahrgang EF"}), R({"alle", QString::fromUtf8("alle Jahrgänge")})}));
  EXPECT_EQ(GetJahrgaengeAuswahlliste(true, true), (QStringList{R({"05", "Jahrgang 05"}), R({"06", "Jahrgang 06"})}));
}

// num holds the 1-based positions of the numeric columns: min. and max. are columns 9 and 10 of
// the ten default fields, and max. is column 2 in the second layout. Only Bio2 matches "BIO" in
// year group 06. Courses without a maximum show 0.
TEST_F(LookupTest, CoursePickListColumnsFollowTheSelectableFields) {
  QStringList liste;
  QString kopf;
  TSpalten num;
  // No fields loaded yet: the ten default fields.
  GetKurseAuswahlliste(liste, kopf, num, QStringLiteral("BIO"), QStringLiteral("06"));
  EXPECT_EQ(kopf,
            QString::fromUtf8("Kurs-Bez.;Fach-Ken.;Jahrgänge;LK-Ken.;Zusatzkraft;Zeugnisbez.;Tag;Ort;min.;max.;"));
  EXPECT_EQ(num, (TSpalten{9, 10}));
  const QString s = SpaltenTrenner;
  EXPECT_EQ(liste, (QStringList{"Bio2" + s + "BI" + s + s + "MEI" + s + s + s + "Mo" + s + s + "10" + s + "20" + s}));

  // The short name stays the first column even where the settings put it
  // later or hide it; hidden fields are left out.
  KibDat.lstKursAuswahlFelder = {
      {"Max", "max.", true}, {"Ort", "Ort", false}, {"KurzBez", "Kurs", false}, {"LehrerKrz", "LK", true}};
  GetKurseAuswahlliste(liste, kopf, num, QString(), QStringLiteral("05"));
  EXPECT_EQ(kopf, QStringLiteral("Kurs;max.;LK;"));
  EXPECT_EQ(num, (TSpalten{2}));
  // Visible courses in ID order that fit 05: by year group, by further
  // year groups, and the course without any year group.
  EXPECT_EQ(liste, (QStringList{"Bio" + s + "0" + s + s, "BIO" + s + "0" + s + s, "AG-Chor" + s + "0" + s + s,
                                "Ma-LK" + s + "0" + s + s}));

  EXPECT_EQ(GetKurseAuswahllisteKompakt(QStringLiteral("06"), QStringLiteral("2")),
            (QStringList{"Bio2" + s + "GK, BI, MEI, "}));
}

// An empty year group always fits. Otherwise the course fits by its ASD code 07 or by a further
// group, compared ignoring case ("ef"), but "0" fits none. A course whose ASD code is blank fits
// any year group.
TEST_F(LookupTest, YearGroupFitOfACourse) {
  tKursDaten k = Ku(1, "K", "GK", "07");
  k.Jahrgaenge = QStringLiteral("05;EF");
  struct Case {
    const char* jahrgang;
    bool fits;
  } cases[] = {{"", true}, {"07", true}, {"ef", true}, {"05", true}, {"06", false}, {"0", false}};
  for (const Case& c : cases) EXPECT_EQ(IsKursImJahrgang(k, c.jahrgang), c.fits) << c.jahrgang;
  tKursDaten ohne = Ku(2, "K", "GK", " ");
  EXPECT_TRUE(IsKursImJahrgang(ohne, QStringLiteral("06")));
}

// "Bio" is part of Bio, BIO and Bio2, so it is ambiguous. "bio2" is unique and replaced by the
// stored name "Bio2". The hidden Bio-alt is not searched. WaehleKursZuMuster returns a single
// match directly and returns an unmatched pattern unchanged; neither case opens the chooser, which
// the Driver would fail.
TEST_F(LookupTest, FindingACourseByPartOfItsName) {
  QString text = QStringLiteral("Bio");
  QString fehler;
  EXPECT_FALSE(FindKursEindeutig(text, QString(), fehler));  // Bio, BIO, Bio2
  EXPECT_EQ(fehler, QStringLiteral("Fehler: Bio: Kurs nicht eindeutig"));
  text = QStringLiteral("chem");
  EXPECT_FALSE(FindKursEindeutig(text, QString(), fehler));
  EXPECT_EQ(fehler, QStringLiteral("Fehler: chem: Kurs nicht gefunden"));
  text = QStringLiteral("bio2");
  EXPECT_TRUE(FindKursEindeutig(text, QString(), fehler));
  EXPECT_EQ(text, QStringLiteral("Bio2"));
  text = QStringLiteral("alt");  // only a hidden course
  EXPECT_FALSE(FindKursEindeutig(text, QString(), fehler));

  Driver none([](TFAusWahl&) { ADD_FAILURE() << "no chooser for one or no match"; });
  EXPECT_EQ(WaehleKursZuMuster(QStringLiteral("io2"), QString()), QStringLiteral("Bio2"));
  EXPECT_EQ(WaehleKursZuMuster(QStringLiteral("Phy"), QString()), QStringLiteral("Phy"));
}

// Cancelling returns the value passed in. Bio2, AG-Chor and Ma-LK fit 06, and Bio2 is preselected.
TEST_F(LookupTest, CourseChooser) {
  {
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Kurs wählen"));
      EXPECT_EQ(w.AktuelleZeile(), 0);  // "Bio2" preselected (Bio2, AG-Chor, Ma-LK fit 06)
      w.Abbrechen();
    });
    EXPECT_EQ(WaehleKurs(QStringLiteral("Bio2"), QStringLiteral("06")), QStringLiteral("Bio2"));
    EXPECT_EQ(d.calls, 1);
  }
  {
    Driver d([](TFAusWahl& w) {
      // Without a year group all visible courses are offered, Bio first. The same Driver also
      // serves WaehleKursID, which returns the SID "101".
      ASSERT_EQ(w.Tabelle().Zelle(0, 1), QStringLiteral("Bio"));
      w.SetAktuelleZeile(0);
      w.AuswahlUebernehmen();
    });
    EXPECT_EQ(WaehleKurs(QStringLiteral("Bio2"), QString()), QStringLiteral("Bio"));
    EXPECT_EQ(WaehleKursID(QStringLiteral("x"), QString()), QStringLiteral("101"));
  }
  {
    // Several matches: the user picks among them.
    Driver d([](TFAusWahl& w) {
      // Bio, BIO and Bio2 match "bio"; row 2 is Bio2.
      EXPECT_EQ(w.Tabelle().ListenAnzahl(), 3);
      w.SetAktuelleZeile(2);
      w.AuswahlUebernehmen();
    });
    EXPECT_EQ(WaehleKursZuMuster(QStringLiteral("bio"), QString()), QStringLiteral("Bio2"));
  }
  {
    // With the last argument true, the loader reloads course data before the chooser opens. Bio2
    // from the list is marked and the unknown Phy is dropped. Marking row 2 adds Ma-LK, and the
    // result is joined with "|".
    bool geladen = false;
    TLookupLader lader;
    lader.KursDatenNeuLaden = [&geladen] {
      geladen = true;
      return true;
    };
    SetLookupLader(lader);
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{0}));  // Bio2 of "Bio2,Phy"
      w.SetMarkiert(2, true);
      w.AuswahlUebernehmen();
    });
    QString kurse = QStringLiteral("Bio2,Phy");
    EXPECT_TRUE(WaehleKurse(kurse, QStringLiteral("06"), true, QStringLiteral("|")));
    EXPECT_TRUE(geladen);
    EXPECT_EQ(kurse, QStringLiteral("Bio2|Ma-LK"));
  }
}

TEST_F(LookupTest, MultipleChoosersKeepTheValueUnlessChosen) {
  {
    // Rows are 05, 06, 07 and EF, so 06 is marked at row 1. Marking row 3 adds EF, and the result
    // is joined with commas.
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Jahrgänge wählen"));
      EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{1}));
      w.SetMarkiert(3, true);
      w.AuswahlUebernehmen();
    });
    QString jg = QStringLiteral("06");
    EXPECT_TRUE(WaehleJahrgaenge(jg));
    EXPECT_EQ(jg, QStringLiteral("06,EF"));
  }
  {
    // Cancelling returns false and keeps the value in both choosers.
    Driver d([](TFAusWahl& w) { w.Abbrechen(); });
    QString jg = QStringLiteral("06");
    EXPECT_FALSE(WaehleJahrgaenge(jg));
    EXPECT_EQ(jg, QStringLiteral("06"));
    QString arten = QStringLiteral("GK");
    EXPECT_FALSE(WaehleKursarten(arten, true));
    EXPECT_EQ(arten, QStringLiteral("GK"));
  }
  {
    // With false and every row marked, the three kinds come back joined with the given ";".
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Kursart(en) wählen"));
      w.AlleMarkieren();
      w.AuswahlUebernehmen();
    });
    QString arten;
    EXPECT_TRUE(WaehleKursarten(arten, false, QStringLiteral(";")));
    EXPECT_EQ(arten, QStringLiteral("AG;GK;LK"));
  }
  {
    // BI starts marked, and marking row 2 (M in the code-sorted list) gives BI and M.
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Fach / Fächer wählen"));
      w.SetMarkiert(2, true);
      w.AuswahlUebernehmen();
    });
    QStringList faecher;
    EXPECT_TRUE(WaehleFaecher(QStringLiteral("BI"), faecher));
    EXPECT_EQ(faecher, (QStringList{"BI", "M"}));
  }
}

// With profile 05 and 06, three visible classes are offered, and 6a is confirmed as preselected.
TEST_F(LookupTest, ClassChooserAndItsEmptyListMessage) {
  {
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.Tabelle().ListenAnzahl(), 3);
      w.AuswahlUebernehmen();
    });
    EXPECT_EQ(WaehleKlasse(QStringLiteral("6a"), true), QStringLiteral("6a"));
  }
  // No class is in year group 08, so the class list is empty.
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("08");
  {
    // WaehleKlasse with true shows this box and returns an empty string. WaehleKlassen with false
    // fails without a box and keeps its value.
    kibtest::DialogScript script({mrOk});
    Driver d([](TFAusWahl&) { ADD_FAILURE() << "no chooser over an empty list"; });
    EXPECT_EQ(WaehleKlasse(QString(), true), QString());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, QString::fromUtf8("Klasse wählen"));
    EXPECT_EQ(script.shown()[0].instruction, QStringLiteral("Es konnte keine Klasse ermittelt werden!"));
    EXPECT_EQ(script.shown()[0].content, QString::fromUtf8("Kursprofiljahrgänge: 08"));
    QString klassen = QStringLiteral("5a");
    EXPECT_FALSE(WaehleKlassen(klassen, false));  // no message asked for
    EXPECT_EQ(klassen, QStringLiteral("5a"));
  }
  {
    // The input "5a;5B" is split at ';', so both rows are marked. The chosen classes come back
    // joined with commas.
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Klasse(n) wählen"));
      EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{0, 1}));
      w.AuswahlUebernehmen();
    });
    QString klassen = QStringLiteral("5a;5B");
    EXPECT_TRUE(WaehleKlassen(klassen, true, QStringLiteral("alle")));
    EXPECT_EQ(klassen, QStringLiteral("5a,5B"));
  }
}

// Grades are trimmed and matched without regard to case (" at " gives "AT"). An empty grade is
// accepted, and an unknown one returns false and is left as it was.
TEST_F(LookupTest, GradesAndOtherPickers) {
  KibDat.slNoten = {R({"1+", "sehr gut plus"}), R({"1", "sehr gut"}), R({"AT", "attestiert"})};
  struct Case {
    const char* in;
    bool ok;
    const char* out;
  } cases[] = {{" at ", true, "AT"}, {"1", true, "1"}, {"", true, ""}, {"7", false, "7"}};
  for (const Case& c : cases) {
    QString note = QString::fromLatin1(c.in);
    EXPECT_EQ(CheckNote(note), c.ok) << c.in;
    EXPECT_EQ(note, QString::fromLatin1(c.out)) << c.in;  // unchanged when not found
  }

  // With the kinds set to AGGT the grade chooser has four rows, with E3 preselected at row 2 and
  // NT at row 3.
  KibDat.KursProfil.KursArten = QStringLiteral("AGGT");
  {
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.Tabelle().ListenAnzahl(), 4);
      EXPECT_EQ(w.AktuelleZeile(), 2);  // E3
      w.SetAktuelleZeile(3);
      w.AuswahlUebernehmen();
    });
    QString note = QStringLiteral("E3");
    EXPECT_TRUE(WaehleNote(note));
    EXPECT_EQ(note, QStringLiteral("NT"));
  }
  {
    // Cancelling keeps the kind "E" and returns false.
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.Tabelle().Zelle(1, 2), QStringLiteral("Grundkurs"));
      w.Abbrechen();
    });
    QString code = QStringLiteral("E");
    EXPECT_FALSE(WaehleKursartEG(code));
    EXPECT_EQ(code, QStringLiteral("E"));
  }

  // Both calls return true, but only the call with true shows the box.
  KibDat.OhneZenrolZugriff = true;
  kibtest::DialogScript script({mrOk});
  EXPECT_TRUE(IsOhneZenrolZugriff(false));
  EXPECT_TRUE(IsOhneZenrolZugriff(true));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, QStringLiteral("Keine Verbindung zur Zenrol-Datenbank!"));
}

// With pupils present nothing is shown. Without them the function returns true either way, and
// only true shows the box.
TEST_F(LookupTest, MissingPupilsAreReported) {
  EXPECT_FALSE(SchuelerdatenFehlen(true));
  KibDat.dicSchueler.clear();
  kibtest::DialogScript script({mrOk});
  EXPECT_TRUE(SchuelerdatenFehlen(false));
  EXPECT_TRUE(script.shown().isEmpty());
  EXPECT_TRUE(SchuelerdatenFehlen(true));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, QString::fromUtf8("Schülerdaten"));
  EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Keine Schülerdaten gefunden!"));
}

// The loader is called with the class name. The result is numbered from 1: every choice of a pupil
// with choices (600 and 601 for 201), then an entry with choice ID 0 for each pupil of the class
// without one. Pupil 200 is in 5B and not included. An unknown or blank class gives false.
TEST_F(LookupTest, ClassWishesHoldEveryPupilOfTheClass) {
  QString geladen;
  TLookupLader lader;
  lader.KlassenBelegungLaden = [&geladen](const QString& klasse) {
    geladen = klasse;
    const tSchueler s = KibDat.dicSchueler[201];
    KibDat.lstKlassenBelegung = {Kw(600, s, 101), Kw(601, s, 105)};
    return true;
  };
  SetLookupLader(lader);
  ASSERT_TRUE(GetDicKlassenWuensche(QStringLiteral("5a")));
  EXPECT_EQ(geladen, QStringLiteral("5a"));
  // Pupils 201 (two choices), 202 and 203 (none) in ID order.
  ASSERT_EQ(KibDat.dicKlassenWuensche.keys(), (QList<int>{1, 2, 3, 4}));
  EXPECT_EQ(KibDat.dicKlassenWuensche[1].ID, 600);
  EXPECT_EQ(KibDat.dicKlassenWuensche[2].ID, 601);
  EXPECT_EQ(KibDat.dicKlassenWuensche[3].Schueler.ID, 202);
  EXPECT_EQ(KibDat.dicKlassenWuensche[3].ID, 0);
  EXPECT_EQ(KibDat.dicKlassenWuensche[4].Schueler.ID, 203);
  EXPECT_FALSE(GetDicKlassenWuensche(QStringLiteral("9z")));
  EXPECT_FALSE(GetDicKlassenWuensche(QStringLiteral("  ")));
}

// 'S' orders by Sortierung, so D comes first, and 'F' puts BI first. SortFachKrzListe orders known
// codes by the key. Unknown codes, including lower-case "bi", follow in their given order with the
// trailing separator kept, and an empty subject list leaves the text unchanged.
TEST_F(LookupTest, SubjectOrder) {
  KibDat.FachCompareID = u'S';
  FillLstFaecher();
  ASSERT_EQ(KibDat.lstFaecher.size(), 3);
  EXPECT_EQ(KibDat.lstFaecher[0].FachKrz, QStringLiteral("D"));
  SortLstFaecher(u'F');
  EXPECT_EQ(KibDat.lstFaecher[0].FachKrz, QStringLiteral("BI"));
  EXPECT_EQ(KibDat.FachCompareID, QChar(u'S'));  // the key is kept
  EXPECT_EQ(SortFachKrzListe(QStringLiteral("X|M|D|bi|"), u'S'), QStringLiteral("D|M|X|bi|"));
  KibDat.lstFaecher.clear();
  EXPECT_EQ(SortFachKrzListe(QStringLiteral("X|M"), u'S'), QStringLiteral("X|M"));
}

// Hidden 108 and AG-Chor with too few wishes are left out. Sorting by short name puts "BIO" before
// "Bio", upper case first. With the other flags all six courses are listed.
TEST_F(LookupTest, CourseListWithoutHiddenOrTooFew) {
  KibDat.KursDatenCompareID = u'K';
  FillLstKursDaten(true, true, false);
  QStringList namen;
  for (const tKursDaten& k : KibDat.lstKursDaten) namen << k.KurzBez;
  EXPECT_EQ(namen, (QStringList{"BIO", "Bio", "Bio2", "Ma-LK"}));
  FillLstKursDaten(false, false, true);
  EXPECT_EQ(KibDat.lstKursDaten.size(), 6);
}

// The subject drop-down starts with width 400, three columns headed "Int." and a single "nicht
// gewählt" row.
TEST_F(LookupTest, DropDownRows) {
  TDropDown d;
  SetupFachDropDown(d);
  EXPECT_EQ(d.Breite, 400);
  ASSERT_EQ(d.Spalten.size(), 3);
  EXPECT_EQ(d.Spalten[0].Titel, QStringLiteral("Int."));
  EXPECT_EQ(d.Eintraege, (QList<QStringList>{{"", "", QString::fromUtf8("nicht gewählt")}}));

  QStringList zeilen;
  // Kind 32 (AG) is added only with the last argument true, and unknown kind 99 adds nothing. Year
  // group 07 is outside the profile and skipped.
  AddKursartDropDownZeile(32, zeilen, false);  // AG is outside the profile
  AddKursartDropDownZeile(31, zeilen, false);
  AddKursartDropDownZeile(32, zeilen, true);
  AddKursartDropDownZeile(99, zeilen, true);
  AddFachDropDownZeile(20, zeilen);
  AddJahrgangDropDownZeile(3, zeilen);  // 07 is outside the profile
  AddJahrgangDropDownZeile(2, zeilen);
  EXPECT_EQ(zeilen, (QStringList{R({"LK", "Leistungskurs"}), R({"AG", "Arbeitsgemeinschaft"}), R({"D", "D", "Deutsch"}),
                                 R({"06", "Jahrgang 06"})}));
  // The four rows replace the previous entries and are cut to the first two cells, so the subject
  // row becomes "D", "D".
  FillDropDown(d, 2, zeilen);
  ASSERT_EQ(d.Eintraege.size(), 4);
  EXPECT_EQ(d.Eintraege[2], (QStringList{"D", "D"}));
}
