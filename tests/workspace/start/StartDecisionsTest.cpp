/*
 * Checks the start-up decisions that need no window: which learning period and database file a
 * start uses, how a period and a template row read, the texts and retry rule for sign-in codes,
 * school-number authorisation, the first-run guides, profile values checked against the loaded
 * dictionaries, and which ribbon parts a user sees. Most tests are tables whose rows a loop checks
 * one by one. Two tests write into the global KibDat and clear or restore it at their end, so
 * later tests find it as before.
 */
#include <gtest/gtest.h>

#include "core/state/KibDat.h"
#include "workspace/start/StartDecisions.h"

namespace {

// Sets only year, section, school number and planning flag; every other field keeps its default. A
// school number of 0 stands below for a Zenrol side without school data.
tZenroldaten Periode(int jahr, int abschnitt, int schulNr = 0, bool planung = false) {
  tZenroldaten d;
  d.Schuljahr = jahr;
  d.Abschnitt = abschnitt;
  d.SchulNr = schulNr;
  d.PlanungsModus = planung;
  return d;
}

// Worked row: planning 2020/2 against Zenrol 2019/2 with school 123456 gives 2020, section 1,
// planning mode on, so the planning side's section 2 is not kept once its year is beyond Zenrol's.
TEST(StartDecisions, LearningPeriodOfTheStart) {
  const struct {
    tZenroldaten schul, zenrol;
    int jahr, abschnitt;
    bool planung;
    const char* datei;
  } faelle[] = {
      // Planning year beyond Zenrol's: the year after Zenrol's, section 1.
      {Periode(2020, 1), Periode(2019, 2, 123456), 2020, 1, true, "Kibano_2020_1.DB3"},
      {Periode(2020, 2), Periode(2019, 2, 123456), 2020, 1, true, "Kibano_2020_1.DB3"},
      // Same year: Zenrol's year, the planning side's section.
      {Periode(2019, 2), Periode(2019, 1, 123456), 2019, 2, false, "Kibano_2019_2.DB3"},
      // An older planning year follows Zenrol.
      {Periode(2017, 1), Periode(2019, 2, 123456), 2019, 1, false, "Kibano_2019_1.DB3"},
      // Without Zenrol school data the planning side decides.
      {Periode(2021, 3), Periode(2019, 2, 0), 2021, 3, false, "Kibano_2021_3.DB3"},
  };
  for (const auto& f : faelle) {
    const tZenroldaten s = BestimmeLernabschnitt(f.schul, f.zenrol);
    EXPECT_EQ(s.Schuljahr, f.jahr);
    EXPECT_EQ(s.Abschnitt, f.abschnitt);
    EXPECT_EQ(s.PlanungsModus, f.planung);
    // The name is built from the decided year and section, e.g. 2019 and 2 give
    // "/db/Kibano_2019_2.DB3".
    EXPECT_EQ(LernabschnittDateiname("/db/", s.Schuljahr, s.Abschnitt, ".DB3"), QString("/db/") + f.datei);
  }
}

// A year or section of 0 gives "<unbestimmt>"; otherwise the year is followed by the next year's
// last two digits, 2020 giving "2020/21", and planning mode puts "Planung " in front.
TEST(StartDecisions, PeriodText) {
  EXPECT_EQ(GetLernabschnittInfoText(Periode(2020, 1)), "Schuljahr: 2020/21, Abschnitt: 1");
  EXPECT_EQ(GetLernabschnittInfoText(Periode(2020, 1, 0, true)), "Planung Schuljahr: 2020/21, Abschnitt: 1");
  EXPECT_EQ(GetLernabschnittInfoText(Periode(2020, 0)), "<unbestimmt>");
  EXPECT_EQ(GetLernabschnittInfoText(Periode(0, 2)), "<unbestimmt>");
}

// A row whose first field has a year and section between the markers, in any letter case, gets
// "2009/10 2. Abschnitt" and the separator put in front; rows of another shape come back
// unchanged.
TEST(StartDecisions, TemplateChooserRows) {
  const QString t = QString::fromUtf8(" \u2014 ");
  EXPECT_EQ(VorlagenZeile("Kibano_2019_1.DB3" + t + "01.08.2019 10:00" + t + "4096", ".DB3"),
            "2019/20 1. Abschnitt" + t + "Kibano_2019_1.DB3" + t + "01.08.2019 10:00" + t + "4096");
  EXPECT_EQ(VorlagenZeile("kibano_2009_2.db3" + t + "x", ".DB3"),
            "2009/10 2. Abschnitt" + t + "kibano_2009_2.db3" + t + "x");
  // No year between the markers: left as it is.
  EXPECT_EQ(VorlagenZeile("Kibano__1.DB3" + t + "x", ".DB3"), "Kibano__1.DB3" + t + "x");
  EXPECT_EQ(VorlagenZeile("Anderes.DB3", ".DB3"), "Anderes.DB3");
}

// Known negative codes have their own text; 0, 7 and 8 give an empty text, any other code the
// "Unbekannter Fehlercode" text with its number. Every code but 0 asks for a retry, 7 and 8
// included.
TEST(StartDecisions, SignInCodeTexts) {
  const struct {
    int code;
    const char* text;
  } faelle[] = {
      {-9, "Benutzername nicht angegeben"},
      {-6, "Zenrol-Benutzergruppe \"Kibano\" nicht gefunden"},
      {-5, "Benutzer nicht in der Zenrol-Benutzergruppe \"Kibano\""},
      {-4, "Fehler bei Zugriff auf Zenrol-Datenbank"},
      {-3, "Zenrol-Datenbank nicht geöffnet"},
      {-2, "Passwort falsch"},
      {-1, "Benutzer nicht in Zenrol-Datenbank"},
      {0, ""},
      {7, ""},
      {8, ""},
      {5, "Unbekannter Fehlercode: 5"},
      {-7, "Unbekannter Fehlercode: -7"},
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(ZenrolAnmeldungFehlerText(f.code), QString::fromUtf8(f.text)) << f.code;
    EXPECT_EQ(ZenrolAnmeldungWiederholen(f.code), f.code != 0) << f.code;
  }
}

// The owner's school number is 999101 in each row, and the check may overwrite SchulNummerChecked.
// A stored number of another owner passes only for a Zenrol administrator, and then the owner's
// number is stored; the internal administrator fails even with the Zenrol flag set.
TEST(StartDecisions, SchoolNumberAuthorisation) {
  const struct {
    bool mdb;
    const char* geprueft;
    const char* login;
    bool intern, zenrolAdmin;
    bool ok;
    const char* danach;
  } faelle[] = {
      // A server database never asks.
      {false, "", "lehrer", false, false, true, ""},
      // Authorised once for this owner.
      {true, "999101", "lehrer", false, false, true, "999101"},
      // Authorised for another owner: a Zenrol administrator authorises anew.
      {true, "111111", "admin", false, true, true, "999101"},
      {true, "111111", "lehrer", false, false, false, "111111"},
      // The internal administrator is no Zenrol administrator.
      {true, "", "KibAdmin", true, true, false, ""},
  };
  for (const auto& f : faelle) {
    tAdmindaten a;
    a.ZenrolZugriff.IstMDBDatei = f.mdb;
    a.ZenrolZugriff.SchulNrEigner = "999101";
    a.SchulNummerChecked = f.geprueft;
    tBenutzerdaten b;
    b.B_LoginName = f.login;
    b.B_InternAdmin = f.intern;
    b.B_ZenrolAdmin = f.zenrolAdmin;
    EXPECT_EQ(CheckSchulNummer(a, b), f.ok) << f.login << " " << f.geprueft;
    EXPECT_EQ(a.SchulNummerChecked, f.danach);
  }
}

// The start password is shown with a capital first letter: "quarze" becomes "Quarze".
TEST(StartDecisions, FirstRunGuideNamesTheStartPassword) {
  const QString lokal = ErsteinrichtungLokalText("quarze");
  EXPECT_TRUE(
      lokal.startsWith("1. Melden Sie sich als Benutzer \"KibAdmin\" an\n"
                       "    (Das Startkennwort für diesen Benutzer\n"
                       "    lautet \"Quarze\")\n\n2. Konfigurieren"));
  EXPECT_TRUE(lokal.endsWith("7. Importieren Sie bereits gespeicherte Daten\n     aus Zenrol (optional)"));
  EXPECT_TRUE(ErsteinrichtungLokalText("geheim42").contains("lautet \"Geheim42\")"));
  EXPECT_TRUE(ErsteinrichtungZentralText().startsWith("1. Legen Sie den Lernabschnitt fest\n"));
}

// The lookups use the global dictionaries, so the test fills them with one course kind and one
// year group and empties them at the end. "e1" finds "E1" and yields its general kind "E"; "7"
// becomes "07" because that year group exists, while "08" does not; "alle" ends up lower case. The
// list form "e1, XY,E1,alle" drops the unknown entry and the repeated "E", giving "E,alle".
TEST(StartDecisions, ProfileValuesAreNormalised) {
  KibDat.dicKursarten.clear();
  KibDat.dicJahrgaenge.clear();
  tKursArt e;
  e.ID = 1;
  e.Kursart = "E1";
  e.KursartAllg = "E";
  KibDat.dicKursarten.insert(1, e);
  tJahrgang j;
  j.ID = 7;
  j.ASDJahrgang = "07";
  KibDat.dicJahrgaenge.insert(7, j);
  EXPECT_EQ(NormalisiereProfilKursart("e1"), "E");
  EXPECT_EQ(NormalisiereProfilKursart("XY"), "");
  EXPECT_EQ(NormalisiereProfilKursart("ALLE"), "alle");
  EXPECT_EQ(NormalisiereProfilJahrgang("7"), "07");
  EXPECT_EQ(NormalisiereProfilJahrgang("08"), "");
  EXPECT_EQ(NormalisiereProfilJahrgang("Alle"), "alle");
  EXPECT_EQ(NormalisiereProfilListe("e1, XY,E1,alle", true), "E,alle");
  KibDat.dicKursarten.clear();
  KibDat.dicJahrgaenge.clear();
}

}  // namespace

namespace {

// The decision reads the user from the global KibDat, so each row starts from a fresh user and the
// saved one returns at the end. "21;23;" shows grade deletion and "123;21;" does not; a plain user
// without Zenrol sees none of the parts checked, and in central mode the administrator loses the
// database page.
TEST(StartDecisions, RibbonFollowsTheUsersRights) {
  const tBenutzerdaten saved = KibDat.BenutzerDaten;
  const struct {
    const char* login;
    bool internAdmin, zenrolAdmin;
    const char* rechte;
    bool ohneZenrol, zentral;
    bool zenrolSeite, datenbank, admin, noten, kursprofil;
  } faelle[] = {
      {"KibAdmin", true, false, "", false, false, true, true, true, true, true},
      {"admin", false, true, "", false, true, true, false, true, true, true},
      {"lehrer", false, false, "21;23;", false, false, true, true, false, true, false},
      {"lehrer", false, false, "123;21;", false, false, true, true, false, false, false},
      {"lehrer", false, false, "", true, false, false, false, false, false, false},
  };
  for (const auto& f : faelle) {
    KibDat.BenutzerDaten = tBenutzerdaten();
    KibDat.BenutzerDaten.B_LoginName = f.login;
    KibDat.BenutzerDaten.B_InternAdmin = f.internAdmin;
    KibDat.BenutzerDaten.B_ZenrolAdmin = f.zenrolAdmin;
    KibDat.BenutzerDaten.B_UserPrivileges = f.rechte;
    const TRibbonSichtbarkeit s = BestimmeRibbonSichtbarkeit(f.ohneZenrol, f.zentral);
    EXPECT_EQ(s.ZenrolSeite, f.zenrolSeite) << f.login << f.rechte;
    EXPECT_EQ(s.Datenbank, f.datenbank) << f.login << f.rechte;
    EXPECT_EQ(s.Admin, f.admin) << f.login << f.rechte;
    EXPECT_EQ(s.NotenAlleLoeschen, f.noten) << f.login << f.rechte;
    EXPECT_EQ(s.Kursprofil, f.kursprofil) << f.login << f.rechte;
  }
  KibDat.BenutzerDaten = saved;
}

}  // namespace
