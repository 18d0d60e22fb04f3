#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/TextFileEncryption.h"
#include "platform/KibIniFile.h"
#include "tests/support/TestEnv.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Stored bcrypt hashes (cost 4), so every write of the same data gives the
// same text.
const QString kAdminHash = u"$2a$04$Adm1nAdm1nAdm1nAdm1nOeWq0v3pQ6Xh3ZbA9C2sYdTfGhJkLmNo."_s;
const QString kUserHashes[] = {u"$2a$04$Us3r1Us3r1Us3r1Us3r1Oe5k4Yb2Wq9Lm0Nn1Pp2Rr3Ss4Tt5Uu6e"_s,
                               u"$2a$04$Us3r2Us3r2Us3r2Us3r2OeAa1Bb2Cc3Dd4Ee5Ff6Gg7Hh8Ii9Jj0e"_s,
                               u"$2a$04$Us3r3Us3r3Us3r3Us3r3OeKk1Ll2Mm3Nn4Oo5Pp6Qq7Rr8Ss9Tt0e"_s};

void SetPasswords(tKibDat& d) {
  d.AdminDaten.AdminPasswort = kAdminHash;
  for (int i = 0; i < 3; ++i) d.AdminDaten.IntBenutzer[i].PW = kUserHashes[i];
}

// Every key of the shared file away from its default.
void FillGlobal(tKibDat& d) {
  SetPasswords(d);
  d.AdminDaten.SchulNummerChecked = u"123456"_s;
  const char* names[] = {"anna", "bert", "carl"};
  for (int i = 0; i < 3; ++i) {
    d.AdminDaten.IntBenutzer[i].BN = QString::fromUtf8(names[i]);
    d.AdminDaten.IntBenutzer[i].UV = i != 1;
  }
  d.AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
  d.AdminDaten.ZenrolZugriff.DBDateiname = u"/srv/zenrol/Zenrol.udl"_s;
  d.AdminDaten.ZenrolZugriff.DBUser.B_LoginName = u"zenrol-user"_s;
  d.AdminDaten.ZenrolZugriff.DBUser.B_PW = u"Db-Paßwort;=1"_s;
  d.SchulDaten.SchulNr = 123456;
  d.SchulDaten.SchulNrEigner = 654321;
  d.SchulDaten.PlanungsModus = true;
  d.lstKursAuswahlFelder = {tKursAuswahlFeld{u"Ort"_s, u"Raum"_s, false}};
}

// Every key of the per-user file away from its default.
void FillBenutzer(tKibDat& d) {
  tFormular* windows[] = {
      &d.Formularfenster,    &d.KursVWFenster,        &d.ZenrolAbgleichFenster, &d.OptimierungsFenster,
      &d.StatFenster,        &d.SchuelerKurseFenster, &d.SLupeFormularfenster,  &d.KlassenWuenscheFenster,
      &d.AuswahlFenster,     &d.ExplorerdruckFenster, &d.ReportExplorerfenster, &d.UVFenster,
      &d.UnterrichtsFenster, &d.KWImportFenster};
  int n = 0;
  for (tFormular* f : windows) {
    // Inside the left four fifths of any desktop the offscreen screen offers.
    f->L = 10 + n;
    f->T = 20 + n;
    f->W = 300 + n;
    f->H = 200 + n;
    f->MenueAnzeige = false;
    f->MenueSeite = 2 + n;
    f->ZoomFaktor = 90 + n;
    f->Aufteilung = {n + 1, n + 2, n + 3, n + 4, n + 5};
    f->SB1 = 7 + n;
    f->asgSettings = {u"2#10,20,#0,1,#1,0,"_s, u"s2-%1"_s.arg(n), u"s3"_s};
    f->asgSortSettings = {u"o1"_s, u"o2-%1"_s.arg(n), QString()};
    ++n;
  }
  d.SchulDaten.Schuljahr = 2024;
  d.SchulDaten.Abschnitt = 2;
  d.SchuelerLupeParameter = {false, false, false, false, false, true};
  d.KursProfil.KursArten = u"GK,LK"_s;
  d.KursProfil.ASDJahrgaenge = u"EF,Q1"_s;
  d.KursProfil.UserList = u"alle"_s;
  d.KursProfil.WunschModus = false;
  tParameter& p = d.Parameter;
  p.LoeschenBestaetigen = false;
  p.GruppenProzesseBestaetigen = false;
  p.KurswahlhinweiseAnzeigen = false;
  p.DoppelKlickFilter = true;
  p.ZenrolFarbenBenutzen = true;
  p.UeberfuellteKurseUmverteilen = false;
  p.KurseMitZuWenigWuenschenUmverteilen = false;
  d.sSichtbareKursWahlenSpalten = u"Name;Klasse;"_s;
  d.sSichtbareKursUebersichtSpalten = u"Kurs;Max;"_s;
  tUVParameter& uv = d.UVParameter;
  uv.SichtbareFaecher = u"D;M;"_s;
  uv.SichtbareKlassen = u"5a;5b;"_s;
  uv.DoppelKlickModus = 0;
  uv.ZeigeZenrolBelegung = false;
  uv.KurseEinblenden = true;
  uv.UVZeigeArt = false;
  uv.UVZeigeKursart = false;
  uv.UVZeigeFachlehrer = false;
  uv.UVZeigeZusatzlehrkraft = false;
  uv.UVZeigeWochenstunden = false;
  uv.UVZeigeWochenstdZusatzlehrkraft = false;
  p.clKursIstGefuellt = 1;
  p.clKursIstUeberfuellt = 2;
  p.clKursHatZuwenigWuensche = 3;
  p.KursWahlenFarbModus = 2;
  p.ZeilenwechselFarbe = 4;
  p.MarkierungsbalkenFarbe = 5;
  p.Design = 13;
  d.ZoomFaktor = 125;
  p.BildschirmFont = u"DejaVu Sans"_s;
  p.KWImportPara.FN = u"/home/lehrer/Kurswahlen Ü.csv"_s;
  d.Klassenreportdatei = u"klassen.rKL"_s;
  d.Kursereportdatei = u"kurse.rKU"_s;
  d.KursReportSortierung = 3;
  d.lstKursAuswahlFelder = {tKursAuswahlFeld{u"Tag"_s, u"Tag"_s, true}};
}

// A first start: whatever reading nothing gives (the passwords fixed, as
// their hashes are salted anew each time).
void DefaultGlobal(tKibDat& d) {
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(d, isNew));
  ASSERT_TRUE(isNew);
  SetPasswords(d);
}

void DefaultBenutzer(tKibDat& d) { ReadBenutzerIniDefaults(d); }

struct FixtureCase {
  const char* fixture;  // sealed file as the program wrote it before the settings became tables
  bool global;
  void (*fill)(tKibDat&);
};

const FixtureCase kFixtures[] = {
    {"Kibano.INI", true, FillGlobal},
    {"Kibano-Standard.INI", true, DefaultGlobal},
    {"mueller_Kib.INI", false, FillBenutzer},
    {"mueller-Standard_Kib.INI", false, DefaultBenutzer},
};

QString FixtureDir() { return kibtest::SourceDir() + u"/tests/core/settings/fixtures/"_s; }

QString PlainText(const QString& fn) {
  const kib::KibIniFile ini(fn, GetCryptKey1());
  EXPECT_EQ(ini.state(), kib::KibIniFile::State::Ok) << fn.toStdString();
  return ini.ToText();
}

class SettingsFileFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    LoadKibConf(m_dir.filePath(u"keine.conf"_s));
    m_cost = PasswordHashCost();
    SetPasswordHashCost(4);
  }
  void TearDown() override { SetPasswordHashCost(m_cost); }

  // A fresh base folder of its own, with the user "mueller" signed in.
  std::unique_ptr<tKibDat> Fresh() {
    const QString base = m_dir.filePath(u"Basis%1"_s.arg(m_count++));
    EXPECT_TRUE(QDir().mkpath(base + u"/Ini"_s));
    auto d = std::make_unique<tKibDat>();
    d->KibPath = m_dir.filePath(u"Programm"_s) + u'/';
    d->SVPath = base + u'/';
    d->IniPath = base + u"/Ini/"_s;
    d->BenutzerDaten.B_LoginName = u"mueller"_s;
    return d;
  }

  static QString FileOf(const tKibDat& d, bool global) {
    return global ? KibanoIniFileName(d) : BenutzerIniFileName(d);
  }
  static bool Write(const tKibDat& d, bool global) { return global ? WriteKibanoIni(d) : WriteBenutzerIni(d); }
  static bool Read(tKibDat& d, bool global) {
    bool isNew = false;
    return global ? ReadKibanoIni(d, isNew) : ReadBenutzerIni(d);
  }

  QTemporaryDir m_dir;
  int m_count = 0;
  int m_cost = 10;
};

}  // namespace

// Files other installations already have: each is read whole and written
// again the same, and the same data written today gives the same text
// (sections, keys, value forms and their order).
TEST_F(SettingsFileFormat, FilesOfEarlierVersionsReadAndWriteTheSame) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.fixture);
    const QString fixture = FixtureDir() + QString::fromUtf8(c.fixture);
    const QString expected = PlainText(fixture);
    ASSERT_FALSE(expected.isEmpty());

    auto written = Fresh();
    c.fill(*written);
    ASSERT_TRUE(Write(*written, c.global));
    EXPECT_EQ(PlainText(FileOf(*written, c.global)), expected);

    // Read, then written to a new file: nothing read is lost, nothing is
    // read under another key.
    auto rewritten = Fresh();
    ASSERT_TRUE(QFile::copy(fixture, FileOf(*rewritten, c.global)));
    ASSERT_TRUE(Read(*rewritten, c.global));
    // The per-user file keeps only a copy of the selectable course fields
    // and never reads it; they come from the shared file.
    if (!c.global) rewritten->lstKursAuswahlFelder = written->lstKursAuswahlFelder;
    QFile::remove(FileOf(*rewritten, c.global));
    ASSERT_TRUE(Write(*rewritten, c.global));
    EXPECT_EQ(PlainText(FileOf(*rewritten, c.global)), expected);
  }
}
