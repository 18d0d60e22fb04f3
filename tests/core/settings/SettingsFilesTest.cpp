/*
 * Tests for the shared settings file (Kibano.INI in the base folder) and the per-user settings
 * file (`<login>_Kib.INI` in its Ini folder). They check the exact key sets, value round trips and
 * password hashing, and how damaged, empty, unsealed, locked or read-only files are handled. They
 * also check file modes and which login names are accepted. Each test gets a fresh temporary base
 * folder with an Ini subfolder from the `KibIni` fixture, and the password hash cost is lowered to
 * 4 for speed and restored afterwards. Helpers write sealed files, or raw bytes, to set up each
 * case and read back keys, text or bytes to check the result. `DialogScript` answers each message
 * box with OK and records what was shown, so tests can count the reports.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/TextFileEncryption.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibIniFile.h"
#include "tests/core/settings/SettingsValues.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"

namespace {

using Keys = QList<QPair<QString, QString>>;  // section, key

// The key set of both files, written out here on purpose rather than taken
// from the code under test.
Keys GlobalKeys() {
  // Two admin keys, then BN1, PW1 and UV1 through BN3, PW3 and UV3: the file numbers the users
  // from 1, while `IntBenutzer` is indexed from 0. With the eight keys below there are 19 keys,
  // compared as a set, so their order here does not matter.
  Keys k = {{"Admin", "Admin-Passwort"}, {"Admin", "SchulNummerChecked"}};
  for (int i = 1; i <= 3; ++i)
    for (const char* p : {"BN", "PW", "UV"}) k.append({"Benutzerdaten", QLatin1String(p) + QString::number(i)});
  k += Keys{{"Zenrol", "ZenrolZugriffTyp"}, {"Zenrol", "Zenrol-Datei"},    {"Zenrol", "DB-Benutzer"},
            {"Zenrol", "DB-Passwort"},      {"Schule", "SchulNr"},         {"Schule", "SchulNrEigner"},
            {"Schule", "PlanungsModus"},    {"Allgemein", "Auswahlfelder"}};
  return k;
}

// Must stay in the same order as `kibtest::kWindowFields`, because `EveryPerUserKeyRoundTrips`
// walks both lists in step to name each window's failures.
const char* const kWindowSections[] = {
    "Formularfenster",    "KursVWFenster",        "ZenrolAbgleichFenster", "OptimierungsFenster",
    "StatFenster",        "SchuelerKurseFenster", "SLupeFormularfenster",  "KlassenWuenscheFenster",
    "AuswahlFenster",     "ExplorerdruckFenster", "ReportExplorerfenster", "UVFenster",
    "UnterrichtsFenster", "KWImportFenster"};

// Each of the 14 window sections gets 8 plain keys, 5 `Aufteilung` keys and 3 pairs of
// `Spalten`/`Sortierung` keys: 19 per section, 266 in all, before the keys that stand alone.
Keys BenutzerKeys() {
  Keys k;
  for (const char* s : kWindowSections) {
    // The keys are case-sensitive and `Höhe` holds a non-ASCII letter, so `fromUtf8` is needed to
    // match the stored key exactly.
    for (const char* key : {"links", "oben", "Breite", "Höhe", "Zoomfaktor", "MenueAnzeige", "MenueSeite", "SB1"})
      k.append({QString::fromUtf8(s), QString::fromUtf8(key)});
    // The suffixes count from 1, so `Aufteilung_1` through `Aufteilung_5`; there is no
    // `Aufteilung_0`.
    for (int i = 1; i <= 5; ++i) k.append({QString::fromUtf8(s), QStringLiteral("Aufteilung_%1").arg(i)});
    for (int i = 1; i <= 3; ++i) {
      k.append({QString::fromUtf8(s), QStringLiteral("Spalten_%1").arg(i)});
      k.append({QString::fromUtf8(s), QStringLiteral("Sortierung_%1").arg(i)});
    }
  }
  // Only the main form window stores whether it was maximised; the other 13 sections have no such
  // key.
  k.append({QStringLiteral("Formularfenster"), QStringLiteral("Maximiert")});
  const QString lupe = QString::fromUtf8("Schülerlupe");
  // `Allgemein/Auswahlfelder` is also in the shared file's list, and `KWImport-Para Dateiname`
  // holds a space, which the file format must keep as part of the key.
  k += Keys{{"Schule", "Schuljahr"},
            {"Schule", "Abschnitt"},
            {lupe, "ZeigegbSchuelerInfo"},
            {lupe, "ZeigePCLeistungsdaten"},
            {lupe, "ZeigegbZAInfo"},
            {lupe, "ZeigegbKurswahlen"},
            {lupe, "ZeigeChartVerteilung"},
            {lupe, "FensterSichtbar"},
            {"Einstellung", "KursprofilKursarten"},
            {"Einstellung", "KursProfilASDJahrgaenge"},
            {"Einstellung", "KursProfilUserList"},
            {"Einstellung", "KursProfilWunschModus"},
            {"Einstellung", "LoeschenBestaetigen"},
            {"Einstellung", "GruppenProzesseBestaetigen"},
            {"Einstellung", "KurswahlhinweiseAnzeigen"},
            {"Einstellung", "DoppelKlickFilter"},
            {"Einstellung", "ZenrolFarbenBenutzen"},
            {"Einstellung", "SichtbareKursWahlenSpalten"},
            {"Einstellung", "SichtbareKursUebersichtSpalten"},
            {"Optimierung", "UeberfuellteKurseUmverteilen"},
            {"Optimierung", "KurseMitZuWenigWuenschenUmverteilen"},
            {"UV", "SichtbareFaecher"},
            {"UV", "SichtbareKlassen"},
            {"UV", "DoppelKlickModus"},
            {"UV", "ZeigeZenrolBelegung"},
            {"UV", "KurseEinblenden"},
            {"UV", "UVZeigeArt"},
            {"UV", "UVZeigeKursart"},
            {"UV", "UVZeigeFachlehrer"},
            {"UV", "UVZeigeZusatzlehrkraft"},
            {"UV", "UVZeigeWochenstunden"},
            {"UV", "UVZeigeWochenstdZusatzlehrkraft"},
            {"Darstellung", "FarbeIstGefuellt"},
            {"Darstellung", "FarbeIstUeberfuellt"},
            {"Darstellung", "FarbeHatZuwenigWuensche"},
            {"Darstellung", "KursWahlenFarbModus"},
            {"Darstellung", "ZeilenwechselFarbe"},
            {"Darstellung", "MarkierungsbalkenFarbe"},
            {"Darstellung", "Design"},
            {"Darstellung", "ZoomFaktor"},
            {"Darstellung", "BildschirmFont"},
            {"Import", "KWImport-Para Dateiname"},
            {"ReportExplorer", "Klassenreportdatei"},
            {"ReportExplorer", "Kursreportdatei"},
            {"ReportExplorer", "KursReportSortierung"},
            {"Allgemein", "Auswahlfelder"}};
  return k;
}

// Exact, case-sensitive key set of a stored file.
QSet<QString> StoredKeys(const QString& fn) {
  // The file must be sealed with `GetCryptKey1()`. A state other than Ok fails the test here, yet
  // a set is still returned, so the caller's comparison reports the missing keys as well.
  const kib::KibIniFile ini(fn, GetCryptKey1());
  EXPECT_EQ(ini.state(), kib::KibIniFile::State::Ok);
  QSet<QString> out;
  for (const QString& s : ini.ReadSections())
    for (const QString& k : ini.ReadSection(s)) out.insert(s + QLatin1Char('/') + k);
  return out;
}

QSet<QString> AsSet(const Keys& keys) {
  QSet<QString> out;
  for (const auto& k : keys) out.insert(k.first + QLatin1Char('/') + k.second);
  return out;
}

// The whole decrypted text, so a test can search it for a password that must not be stored in
// clear.
QString DecryptedText(const QString& fn) {
  const kib::KibIniFile ini(fn, GetCryptKey1());
  EXPECT_EQ(ini.state(), kib::KibIniFile::State::Ok);
  return ini.ToText();
}

// Raw bytes as they are on disk. A file that is missing or cannot be opened gives an empty array,
// so a comparison with the expected bytes fails instead of aborting the test.
QByteArray ReadAll(const QString& fn) {
  QFile f(fn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes unsealed and replaces any earlier content. This plants damaged, empty or
// clear-text files and the marker files of a central installation.
void WriteAll(const QString& fn, const QByteArray& data) {
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// A sealed settings file with the given values.
void WriteSettings(const QString& fn, const QList<std::array<QString, 3>>& values) {
  kib::KibIniFile ini(fn, GetCryptKey1());
  for (const auto& v : values) ini.WriteString(v[0], v[1], v[2]);
  ASSERT_TRUE(ini.UpdateFile());
}

// Compares each field separately rather than whole structs, so a failure names the field; `name`
// tells which of the 14 windows failed.
void ExpectSameFormular(const tFormular& a, const tFormular& b, const char* name) {
  SCOPED_TRACE(name);
  EXPECT_EQ(a.L, b.L);
  EXPECT_EQ(a.T, b.T);
  EXPECT_EQ(a.W, b.W);
  EXPECT_EQ(a.H, b.H);
  EXPECT_EQ(a.MenueAnzeige, b.MenueAnzeige);
  EXPECT_EQ(a.MenueSeite, b.MenueSeite);
  EXPECT_EQ(a.ZoomFaktor, b.ZoomFaktor);
  EXPECT_EQ(a.Aufteilung, b.Aufteilung);
  EXPECT_EQ(a.SB1, b.SB1);
  EXPECT_EQ(a.asgSettings, b.asgSettings);
  EXPECT_EQ(a.asgSortSettings, b.asgSortSettings);
}

using Windows = kibtest::WindowField;
using kibtest::kWindowFields;

class KibIni : public ::testing::Test {
 protected:
  // `keine.conf` is a path inside the new empty temporary folder, so no configuration file takes
  // part. Cost 4 keeps every `HashPassword` call fast; `m_cost` brings back the process-wide cost
  // in `TearDown`.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    LoadKibConf(m_dir.filePath("keine.conf"));
    m_cost = PasswordHashCost();
    SetPasswordHashCost(4);
    // The Ini folder must exist before any per-user file is written, and `Fresh` only sets paths.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Basis/Ini"));
    m_dat = Fresh();
  }
  void TearDown() override { SetPasswordHashCost(m_cost); }

  // Each path ends in '/', because the file-name builders append names directly (see the
  // `_Kib.INI` check below). No user is signed in, so the login name is empty.
  std::unique_ptr<tKibDat> Fresh() const {
    auto d = std::make_unique<tKibDat>();
    d->KibPath = m_dir.filePath("Programm") + "/";
    d->SVPath = m_dir.filePath("Basis") + "/";
    d->IniPath = m_dir.filePath("Basis/Ini") + "/";
    return d;
  }
  // The shared file lives in the base folder (`SVPath`), not in the Ini folder.
  QString GlobalFile() const { return m_dir.filePath("Basis/Kibano.INI"); }

  QTemporaryDir m_dir;
  std::unique_ptr<tKibDat> m_dat;
  int m_cost = 10;
};

}  // namespace

TEST_F(KibIni, FirstStartGivesDefaultsAndTheStartPassword) {
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  EXPECT_TRUE(isNew);
  const tAdmindaten& a = m_dat->AdminDaten;
  EXPECT_TRUE(IsPasswordHash(a.AdminPasswort));
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("quarze"), a.AdminPasswort));
  // An empty input must not match the start password's hash.
  EXPECT_FALSE(CheckPasswordHash(QString(), a.AdminPasswort));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a.IntBenutzer[i].BN, QStringLiteral("BN%1").arg(i + 1));
    EXPECT_TRUE(CheckPasswordHash(QStringLiteral("quarze"), a.IntBenutzer[i].PW));
    EXPECT_FALSE(a.IntBenutzer[i].UV);
  }
  EXPECT_TRUE(a.SchulNummerChecked.isEmpty());
  EXPECT_EQ(a.ZenrolZugriff.ZugriffTyp, ztUDL);
  EXPECT_EQ(m_dat->SchulDaten.SchulNr, -1);
  EXPECT_EQ(m_dat->SchulDaten.SchulNrEigner, -1);
  EXPECT_FALSE(m_dat->SchulDaten.PlanungsModus);
  // A first start only fills defaults in memory; the file appears only once something writes it.
  EXPECT_FALSE(QFile::exists(GlobalFile()));  // reading creates nothing
}

// The two program files in `KibPath` make a first start pick central access. `ZentralVerzeichnis`
// is a process global, so it is saved here and put back at the end.
TEST_F(KibIni, FirstStartInsideACentralInstallation) {
  const QString saved = ZentralVerzeichnis;
  QDir().mkpath(m_dat->KibPath);
  for (const char* f : {"ZENROLZentral.exe", "ZENROLUAzentral.dll"}) WriteAll(m_dat->KibPath + f, "x");
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  EXPECT_EQ(m_dat->AdminDaten.ZenrolZugriff.ZugriffTyp, ztZentral);

  // Only the first start sets it.
  m_dat->AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
  ASSERT_TRUE(WriteKibanoIni(*m_dat));
  // The file now exists, so this read is no first start, and the stored `ztMDB` wins over the
  // detected central installation.
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  EXPECT_FALSE(isNew);
  EXPECT_EQ(m_dat->AdminDaten.ZenrolZugriff.ZugriffTyp, ztMDB);
  ZentralVerzeichnis = saved;
}

TEST_F(KibIni, EveryGlobalKeyRoundTrips) {
  // A real data-link file at the stored path, so the first read sees it present; it is deleted
  // further down to check the other case.
  const QString zenrolFile = m_dir.filePath("zenrol.udl");
  WriteAll(zenrolFile, "[oledb]");
  tKibDat& d = *m_dat;
  d.AdminDaten.AdminPasswort = HashPassword(QStringLiteral("Admin-Geheim"));
  d.AdminDaten.SchulNummerChecked = QStringLiteral("123456");
  const char* names[] = {"anna", "bert", "carl"};
  for (int i = 0; i < 3; ++i) {
    d.AdminDaten.IntBenutzer[i].BN = QString::fromUtf8(names[i]);
    d.AdminDaten.IntBenutzer[i].PW = HashPassword(QStringLiteral("pw-%1").arg(i + 1));
    d.AdminDaten.IntBenutzer[i].UV = i != 1;
  }
  d.AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
  d.AdminDaten.ZenrolZugriff.DBDateiname = zenrolFile;
  d.AdminDaten.ZenrolZugriff.DBUser.B_LoginName = QStringLiteral("zenrol-user");
  // The value holds `ß`, `;` and `=`, so a format that split values at those characters or lost
  // non-ASCII letters would fail the comparison below.
  d.AdminDaten.ZenrolZugriff.DBUser.B_PW = QString::fromUtf8("Db-Paßwort;=1");
  d.SchulDaten.SchulNr = 123456;
  d.SchulDaten.SchulNrEigner = 654321;
  d.SchulDaten.PlanungsModus = true;
  d.lstKursAuswahlFelder = {tKursAuswahlFeld{"Ort", "Raum", false}};
  ASSERT_TRUE(WriteKibanoIni(d));
  EXPECT_EQ(StoredKeys(GlobalFile()), AsSet(GlobalKeys()));

  auto r = Fresh();
  // Starts true, so the read must clear it to pass.
  bool isNew = true;
  ASSERT_TRUE(ReadKibanoIni(*r, isNew));
  EXPECT_FALSE(isNew);
  // The stored hash comes back unchanged; it is not hashed a second time.
  EXPECT_EQ(r->AdminDaten.AdminPasswort, d.AdminDaten.AdminPasswort);
  EXPECT_EQ(r->AdminDaten.SchulNummerChecked, "123456");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r->AdminDaten.IntBenutzer[i].BN, d.AdminDaten.IntBenutzer[i].BN);
    EXPECT_EQ(r->AdminDaten.IntBenutzer[i].PW, d.AdminDaten.IntBenutzer[i].PW);
    EXPECT_EQ(r->AdminDaten.IntBenutzer[i].UV, d.AdminDaten.IntBenutzer[i].UV);
  }
  EXPECT_EQ(r->AdminDaten.ZenrolZugriff.ZugriffTyp, ztMDB);
  EXPECT_EQ(r->AdminDaten.ZenrolZugriff.DBDateiname, zenrolFile);
  EXPECT_EQ(r->AdminDaten.ZenrolZugriff.DBUser.B_LoginName, "zenrol-user");
  EXPECT_EQ(r->AdminDaten.ZenrolZugriff.DBUser.B_PW, QString::fromUtf8("Db-Paßwort;=1"));
  EXPECT_EQ(r->SchulDaten.SchulNr, 123456);
  EXPECT_EQ(r->SchulDaten.SchulNrEigner, 654321);
  EXPECT_TRUE(r->SchulDaten.PlanungsModus);
  // The course field list comes back in its string form: field `Ort`, header `Raum`, and the flag
  // false as `N`, giving `F:Ort~H:Raum~S:N~;`.
  EXPECT_EQ(r->sKursAuswahlFelder, "F:Ort~H:Raum~S:N~;");

  // A data-link file that is missing now (an unmounted drive) keeps its
  // name, and writing the settings again does not lose it.
  QFile::remove(zenrolFile);
  ASSERT_TRUE(ReadKibanoIni(*r, isNew));
  EXPECT_EQ(r->AdminDaten.ZenrolZugriff.DBDateiname, zenrolFile);
  EXPECT_EQ(r->AdminDaten.ZenrolZugriff.DBUser.B_LoginName, "zenrol-user");
  ASSERT_TRUE(WriteKibanoIni(*r));
  auto again = Fresh();
  ASSERT_TRUE(ReadKibanoIni(*again, isNew));
  EXPECT_EQ(again->AdminDaten.ZenrolZugriff.DBDateiname, zenrolFile);
}

TEST_F(KibIni, StoredFileHoldsOnlyPasswordHashes) {
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  // A caller that put a password in clear still gets only a hash stored.
  m_dat->AdminDaten.IntBenutzer[1].PW = QStringLiteral("klartext-2");
  ASSERT_TRUE(WriteKibanoIni(*m_dat));

  // `BN1` is a default user name stored in plain settings text; it does not show in the raw bytes
  // because the file is sealed.
  EXPECT_FALSE(ReadAll(GlobalFile()).contains("BN1"));  // sealed on disk
  const QString text = DecryptedText(GlobalFile());
  EXPECT_FALSE(text.contains(QStringLiteral("quarze")));
  EXPECT_FALSE(text.contains(QStringLiteral("klartext")));
  const kib::KibIniFile ini(GlobalFile(), GetCryptKey1());
  // Each key is split at '/' into section and key with `QString::section`.
  const QStringList pwKeys = {"Admin/Admin-Passwort", "Benutzerdaten/PW1", "Benutzerdaten/PW2", "Benutzerdaten/PW3"};
  for (const QString& k : pwKeys) {
    const QString v = ini.ReadString(k.section('/', 0, 0), k.section('/', 1), QString());
    EXPECT_TRUE(v.startsWith(QStringLiteral("$2a$"))) << k.toStdString();
    EXPECT_TRUE(IsPasswordHash(v)) << k.toStdString();
  }
  auto r = Fresh();
  ASSERT_TRUE(ReadKibanoIni(*r, isNew));
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("klartext-2"), r->AdminDaten.IntBenutzer[1].PW));
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("quarze"), r->AdminDaten.AdminPasswort));
}

TEST_F(KibIni, PasswordInClearFromAnOlderFileIsHashedAndWrittenBack) {
  // A stored admin password in clear, and an empty password for user 1.
  WriteSettings(GlobalFile(), {{"Admin", "Admin-Passwort", "altes-Passwort"}, {"Benutzerdaten", "PW1", ""}});
  bool isNew = true;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  EXPECT_FALSE(isNew);
  EXPECT_TRUE(IsPasswordHash(m_dat->AdminDaten.AdminPasswort));
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("altes-Passwort"), m_dat->AdminDaten.AdminPasswort));
  // An empty stored password can never be typed; the start password applies.
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("quarze"), m_dat->AdminDaten.IntBenutzer[0].PW));
  // The next write stores the hash made while reading, so the old clear text is gone from the
  // file.
  ASSERT_TRUE(WriteKibanoIni(*m_dat));
  EXPECT_FALSE(DecryptedText(GlobalFile()).contains(QStringLiteral("altes-Passwort")));
}

TEST_F(KibIni, DamagedGlobalFileIsReportedOnceAndKept) {
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  m_dat->AdminDaten.AdminPasswort = HashPassword(QStringLiteral("Admin-Geheim"));
  m_dat->SchulDaten.SchulNr = 4711;
  ASSERT_TRUE(WriteKibanoIni(*m_dat));
  QByteArray bytes = ReadAll(GlobalFile());
  // Flips the lowest bit of the middle byte; the seal must notice that one-bit change.
  bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
  WriteAll(GlobalFile(), bytes);

  auto r = Fresh();
  {
    // Answers exactly one message with OK; the size check below proves that only one message was
    // shown.
    kibtest::DialogScript script({mrOk});
    EXPECT_TRUE(ReadKibanoIni(*r, isNew));
    ASSERT_EQ(script.shown().size(), 1);
    const QString msg = script.shown()[0].instruction;
    EXPECT_EQ(msg, QStringLiteral("Fehler beim Zugriff auf ") + GlobalFile()) << msg.toStdString();
    EXPECT_TRUE(script.shown()[0].content.contains(GlobalFile() + QStringLiteral(".bad")));
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
  }
  // A damaged file counts as a first start: the file is moved aside to `.bad` byte for byte, and
  // defaults (`SchulNr` -1, the start password) are taken.
  EXPECT_TRUE(isNew);
  EXPECT_FALSE(QFile::exists(GlobalFile()));
  EXPECT_EQ(ReadAll(GlobalFile() + ".bad"), bytes);
  EXPECT_EQ(r->SchulDaten.SchulNr, -1);
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("quarze"), r->AdminDaten.AdminPasswort));

  // The next read is a quiet first start; writing makes a fresh file.
  auto again = Fresh();
  ASSERT_TRUE(ReadKibanoIni(*again, isNew));
  EXPECT_TRUE(isNew);
  ASSERT_TRUE(WriteKibanoIni(*again));
  ASSERT_TRUE(ReadKibanoIni(*again, isNew));
  EXPECT_FALSE(isNew);
  // Later writes make a new file and leave the `.bad` copy alone.
  EXPECT_EQ(ReadAll(GlobalFile() + ".bad"), bytes);
}

TEST_F(KibIni, EmptyOrUnsealedFilesGoTheDamagedRoute) {
  m_dat->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  const QString userFile = BenutzerIniFileName(*m_dat);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"leer", QByteArray()}, {"Klartext", QByteArray("[Admin]\nAdmin-Passwort=geheim\n")}};
  // `m_dat` is reused across all four runs; each run plants its bytes fresh.
  for (const auto& c : cases) {
    for (const bool global : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (global ? " Kibano.INI" : " mueller_Kib.INI"));
      const QString fn = global ? GlobalFile() : userFile;
      WriteAll(fn, c.bytes);
      kibtest::DialogScript script({mrOk});
      bool isNew = false;
      EXPECT_TRUE(global ? ReadKibanoIni(*m_dat, isNew) : ReadBenutzerIni(*m_dat));
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, QStringLiteral("Fehler beim Zugriff auf ") + fn);
      EXPECT_TRUE(script.shown()[0].content.contains(fn + QStringLiteral(".bad")));
      if (global) {
        // Only the shared file reports a first start; the per-user reader has no such flag.
        EXPECT_TRUE(isNew);  // the first-run guide follows
      }
      EXPECT_FALSE(QFile::exists(fn));
      EXPECT_EQ(ReadAll(fn + ".bad"), c.bytes);
      // Removing `.bad` before the next run makes the byte check see only that run's moved file.
      QFile::remove(fn + ".bad");
    }
  }
}

TEST_F(KibIni, WrittenFilesGiveOtherAccountsNoAccess) {
  // With a mask of 0 the modes come from the code alone, not from the process. The old mask is
  // restored right after the write.
  const mode_t old = ::umask(0);
  m_dat->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  m_dat->BenutzerDaten.B_InternAdmin = true;  // writes the shared file too
  EXPECT_TRUE(WriteBenutzerIni(*m_dat));
  ::umask(old);
  // The shared file is 0660 and the per-user file 0600: neither gives others any access.
  EXPECT_EQ(kibtest::FileMode(GlobalFile()), 0660);
  EXPECT_EQ(kibtest::FileMode(BenutzerIniFileName(*m_dat)), 0600);
}

TEST_F(KibIni, GlobalFileTheUserMayOnlyReadIsRead) {
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  m_dat->SchulDaten.SchulNr = 4711;
  ASSERT_TRUE(WriteKibanoIni(*m_dat));
  // A base folder of another account: readable for this one, not writable.
  for (const QString& p : {m_dir.path(), m_dir.filePath("Basis")})
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0755), 0);
  // The folders are 0755 and the file 0644, so another account may read the file but not write it
  // or create files beside it.
  ASSERT_EQ(::chmod(QFile::encodeName(GlobalFile()).constData(), 0644), 0);
  const QByteArray before = ReadAll(GlobalFile());

  auto r = Fresh();
  {
    kibtest::AsOtherAccount other;
    kibtest::DialogScript script({mrOk});
    EXPECT_TRUE(ReadKibanoIni(*r, isNew));
    EXPECT_FALSE(isNew);
    EXPECT_EQ(r->SchulDaten.SchulNr, 4711);
    // Saving is refused with a message and leaves the file as it was.
    EXPECT_FALSE(WriteKibanoIni(*r));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, QStringLiteral("Fehler beim Zugriff auf ") + GlobalFile());
  }
  // The refused write left the file byte for byte as before.
  EXPECT_EQ(ReadAll(GlobalFile()), before);
}

TEST_F(KibIni, LockedGlobalFileIsNeitherTakenNorOverwritten) {
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*m_dat, isNew));
  m_dat->AdminDaten.AdminPasswort = HashPassword(QStringLiteral("Admin-Geheim"));
  m_dat->SchulDaten.SchulNr = 4711;
  ASSERT_TRUE(WriteKibanoIni(*m_dat));
  const QByteArray before = ReadAll(GlobalFile());

  auto r = Fresh();
  {
    // The lock is held until the end of this block; the reads and writes inside meet a file in
    // use.
    TFileUseLock lock(GlobalFile());
    ASSERT_TRUE(lock.isLocked());
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(ReadKibanoIni(*r, isNew));
    ASSERT_EQ(script.shown().size(), 1);
    const QString msg = script.shown()[0].instruction;
    EXPECT_EQ(msg, QStringLiteral("Fehler beim Zugriff auf ") + GlobalFile());
    EXPECT_TRUE(script.shown()[0].content.contains(QStringLiteral("verwendet")));
    EXPECT_FALSE(isNew);
    // Nothing was taken: no password accepts, not even the start password.
    EXPECT_FALSE(CheckPasswordHash(QStringLiteral("quarze"), r->AdminDaten.AdminPasswort));
    EXPECT_FALSE(CheckPasswordHash(QString(), r->AdminDaten.AdminPasswort));
    // 0 rather than the default -1: a refused read does not even fill defaults, so no password
    // opens the program.
    EXPECT_EQ(r->SchulDaten.SchulNr, 0);
    // Already reported: the write is refused without a second message.
    EXPECT_FALSE(WriteKibanoIni(*r));
    // Still one message: the write is refused without a second report because the read already
    // reported the lock.
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(ReadAll(GlobalFile()), before);
  // Still refused after the lock is gone, until the file has been read.
  EXPECT_FALSE(WriteKibanoIni(*r));
  EXPECT_EQ(ReadAll(GlobalFile()), before);
  ASSERT_TRUE(ReadKibanoIni(*r, isNew));
  EXPECT_EQ(r->SchulDaten.SchulNr, 4711);
  EXPECT_TRUE(CheckPasswordHash(QStringLiteral("Admin-Geheim"), r->AdminDaten.AdminPasswort));
  EXPECT_TRUE(WriteKibanoIni(*r));

  // A file taken by someone else after a good read: the write is reported.
  TFileUseLock lock(GlobalFile());
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(WriteKibanoIni(*r));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_TRUE(script.shown()[0].instruction.startsWith(QStringLiteral("Fehler beim Zugriff auf ")));
}

TEST_F(KibIni, EveryPerUserKeyRoundTrips) {
  tKibDat& d = *m_dat;
  d.BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  kibtest::FillBenutzerValues(d);
  // `PlanungsModus` is set but not stored in the per-user file, so it reads back false below.
  d.SchulDaten.PlanungsModus = true;  // belongs to the global file only
  ASSERT_TRUE(WriteBenutzerIni(d));
  const QString fn = m_dir.filePath("Basis/Ini/mueller_Kib.INI");
  EXPECT_EQ(StoredKeys(fn), AsSet(BenutzerKeys()));
  EXPECT_FALSE(QFile::exists(GlobalFile()));  // not an administrator

  auto r = Fresh();
  r->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  // A value the read must replace, because the file stores this key; compare the test below, where
  // it is kept.
  r->Parameter.KWImportPara.FN = QStringLiteral("vorher.csv");
  ASSERT_TRUE(ReadBenutzerIni(*r));
  const char* const* name = kWindowSections;
  // `name` steps through `kWindowSections` in step with the pointer-to-member list, so each
  // comparison is traced with its own section.
  for (Windows w : kWindowFields) ExpectSameFormular(r.get()->*w, d.*w, *name++);
  EXPECT_EQ(r->SchulDaten.Schuljahr, 2024);
  EXPECT_EQ(r->SchulDaten.Abschnitt, 2);
  EXPECT_FALSE(r->SchulDaten.PlanungsModus);
  const tSchuelerLupeParameter& l = r->SchuelerLupeParameter;
  EXPECT_FALSE(l.ZeigegbSchuelerInfo);
  EXPECT_FALSE(l.ZeigePCLeistungsdaten);
  EXPECT_FALSE(l.ZeigegbZAInfo);
  EXPECT_FALSE(l.ZeigegbKurswahlen);
  EXPECT_FALSE(l.ZeigeChartVerteilung);
  EXPECT_TRUE(l.FensterSichtbar);
  EXPECT_EQ(r->KursProfil.KursArten, "GK,LK");
  EXPECT_EQ(r->KursProfil.ASDJahrgaenge, "EF,Q1");
  EXPECT_EQ(r->KursProfil.UserList, "alle");
  EXPECT_FALSE(r->KursProfil.WunschModus);
  const tParameter& rp = r->Parameter;
  EXPECT_FALSE(rp.LoeschenBestaetigen);
  EXPECT_FALSE(rp.GruppenProzesseBestaetigen);
  EXPECT_FALSE(rp.KurswahlhinweiseAnzeigen);
  EXPECT_TRUE(rp.DoppelKlickFilter);
  EXPECT_TRUE(rp.ZenrolFarbenBenutzen);
  EXPECT_FALSE(rp.UeberfuellteKurseUmverteilen);
  EXPECT_FALSE(rp.KurseMitZuWenigWuenschenUmverteilen);
  EXPECT_EQ(r->sSichtbareKursWahlenSpalten, "Name;Klasse;");
  EXPECT_EQ(r->sSichtbareKursUebersichtSpalten, "Kurs;Max;");
  const tUVParameter& ruv = r->UVParameter;
  EXPECT_EQ(ruv.SichtbareFaecher, "D;M;");
  EXPECT_EQ(ruv.SichtbareKlassen, "5a;5b;");
  EXPECT_EQ(ruv.DoppelKlickModus, 0);
  EXPECT_FALSE(ruv.ZeigeZenrolBelegung);
  EXPECT_TRUE(ruv.KurseEinblenden);
  EXPECT_FALSE(ruv.UVZeigeArt);
  EXPECT_FALSE(ruv.UVZeigeKursart);
  EXPECT_FALSE(ruv.UVZeigeFachlehrer);
  EXPECT_FALSE(ruv.UVZeigeZusatzlehrkraft);
  EXPECT_FALSE(ruv.UVZeigeWochenstunden);
  EXPECT_FALSE(ruv.UVZeigeWochenstdZusatzlehrkraft);
  EXPECT_EQ(rp.clKursIstGefuellt, 1);
  EXPECT_EQ(rp.clKursIstUeberfuellt, 2);
  EXPECT_EQ(rp.clKursHatZuwenigWuensche, 3);
  EXPECT_EQ(rp.KursWahlenFarbModus, 2);
  EXPECT_EQ(rp.ZeilenwechselFarbe, 4);
  EXPECT_EQ(rp.MarkierungsbalkenFarbe, 5);
  EXPECT_EQ(rp.Design, 13);
  EXPECT_EQ(r->ZoomFaktor, 125);
  EXPECT_EQ(rp.BildschirmFont, "DejaVu Sans");
  EXPECT_EQ(rp.KWImportPara.FN, QString::fromUtf8("/home/lehrer/Kurswahlen Ü.csv"));
  EXPECT_EQ(r->Klassenreportdatei, "klassen.rKL");
  EXPECT_EQ(r->Kursereportdatei, "kurse.rKU");
  EXPECT_EQ(r->KursReportSortierung, 3);
  const kib::KibIniFile ini(fn, GetCryptKey1());
  // The course field list is checked in the raw file because the per-user reader never reads it.
  EXPECT_EQ(ini.ReadString("Allgemein", "Auswahlfelder", {}), "F:Tag~H:Tag~S:J~;");
}

TEST_F(KibIni, PerUserFileWithoutDisplaySectionGivesDefaultColours) {
  m_dat->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  m_dat->Parameter.KWImportPara.FN = QStringLiteral("bisher.csv");
  // Only the school year is stored, so every other key takes its default on reading.
  WriteSettings(m_dir.filePath("Basis/Ini/mueller_Kib.INI"), {{"Schule", "Schuljahr", "2023"}});
  ASSERT_TRUE(ReadBenutzerIni(*m_dat));
  const tParameter& p = m_dat->Parameter;
  EXPECT_EQ(m_dat->SchulDaten.Schuljahr, 2023);
  EXPECT_EQ(m_dat->SchulDaten.Abschnitt, -1);
  EXPECT_EQ(p.clKursIstGefuellt, 65280);
  EXPECT_EQ(p.clKursIstUeberfuellt, 255);
  EXPECT_EQ(p.clKursHatZuwenigWuensche, 65535);
  EXPECT_EQ(p.ZeilenwechselFarbe, 16448250);
  EXPECT_EQ(p.MarkierungsbalkenFarbe, 11271930);
  EXPECT_EQ(p.KursWahlenFarbModus, 1);
  EXPECT_EQ(p.Design, 6);
  EXPECT_EQ(p.BildschirmFont, "Segoe UI");
  // The key is missing from the file, so the value set before the read is kept rather than reset.
  EXPECT_EQ(p.KWImportPara.FN, "bisher.csv");  // kept when not stored
}

TEST_F(KibIni, StoredZeroRowColoursTakeTheirDefaults) {
  struct Case {
    const char* key;
    int tParameter::*field;
    int expected;
  };
  // A stored 0 for the row colours means "use the default"; for the fill-state colour, 0 is taken
  // as it stands.
  const Case cases[] = {{"ZeilenwechselFarbe", &tParameter::ZeilenwechselFarbe, 16448250},
                        {"MarkierungsbalkenFarbe", &tParameter::MarkierungsbalkenFarbe, 11271930},
                        // Black stays black for the fill-state colours.
                        {"FarbeIstGefuellt", &tParameter::clKursIstGefuellt, 0}};
  const QString fn = m_dir.filePath("Basis/Ini/x_Kib.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteSettings(fn, {{"Darstellung", QString::fromUtf8(c.key), "0"}});
    // This overload reads the file named here instead of the one built from the login name.
    ASSERT_TRUE(ReadBenutzerIni(*m_dat, fn));
    EXPECT_EQ(m_dat->Parameter.*(c.field), c.expected);
  }
}

TEST_F(KibIni, DefaultsNeedNoFile) {
  const QByteArray savedTmp = qgetenv("TMPDIR");
  QTemporaryDir tmp;
  // `TMPDIR` points into a fresh folder, so a stray file there can be planted and the folder
  // checked for leftovers afterwards.
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  // A stray file of the old helper name is not taken.
  WriteSettings(tmp.filePath("KibInit.tmp"), {{"Darstellung", "Design", "3"}});
  ReadBenutzerIniDefaults(*m_dat);
  // 6, not the planted 3: the defaults do not come from any file.
  EXPECT_EQ(m_dat->Parameter.Design, 6);
  // No window has a stored size, so each opens sized to its screen.
  for (const tFormular* f :
       {&m_dat->Formularfenster, &m_dat->KursVWFenster, &m_dat->ZenrolAbgleichFenster, &m_dat->OptimierungsFenster,
        &m_dat->StatFenster, &m_dat->SchuelerKurseFenster, &m_dat->SLupeFormularfenster, &m_dat->KlassenWuenscheFenster,
        &m_dat->AuswahlFenster, &m_dat->ExplorerdruckFenster, &m_dat->ReportExplorerfenster, &m_dat->UVFenster,
        &m_dat->UnterrichtsFenster, &m_dat->KWImportFenster}) {
    // A width and height of 0 means no stored size.
    EXPECT_EQ(f->W, 0);
    EXPECT_EQ(f->H, 0);
  }
  EXPECT_EQ(m_dat->Formularfenster.SB1, -1);
  EXPECT_TRUE(m_dat->Formularfenster.MenueAnzeige);
  EXPECT_EQ(m_dat->UVParameter.DoppelKlickModus, 1);
  EXPECT_TRUE(m_dat->SchuelerLupeParameter.ZeigegbSchuelerInfo);
  EXPECT_FALSE(m_dat->SchuelerLupeParameter.FensterSichtbar);
  QFile::remove(tmp.filePath("KibInit.tmp"));
  ReadBenutzerIniDefaults(*m_dat);
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // A second reset with the stray file gone leaves both the temporary folder and the Ini folder
  // empty: the defaults create no file.
  EXPECT_TRUE(QDir(m_dat->IniPath).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // Puts back the environment, so later tests use the same temporary folder as before.
  if (savedTmp.isEmpty())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", savedTmp);
}

TEST_F(KibIni, LoginNamesThatLeaveTheIniFolderAreRefused) {
  // A file the name would reach: <Basis>/x_Kib.INI.
  const QString outside = m_dir.filePath("Basis/x_Kib.INI");
  WriteSettings(outside, {{"Darstellung", "Design", "3"}});
  const QByteArray before = ReadAll(outside);
  // Parent references, both kinds of path separator, a bare `..` and a leading dot are all
  // refused.
  for (const char* login : {"../x", "a/b", "a\\b", "..", ".versteckt"}) {
    SCOPED_TRACE(login);
    EXPECT_FALSE(IsSafeLoginFileName(QString::fromUtf8(login)));
    m_dat->BenutzerDaten.B_LoginName = QString::fromUtf8(login);
    m_dat->Parameter.Design = 9;
    // No file name is built, so the read and write below have no path to use.
    EXPECT_TRUE(BenutzerIniFileName(*m_dat).isEmpty());
    EXPECT_FALSE(ReadBenutzerIni(*m_dat));
    // A refused read leaves the data untouched: 9 stays 9.
    EXPECT_EQ(m_dat->Parameter.Design, 9);
    EXPECT_FALSE(WriteBenutzerIni(*m_dat));
  }
  EXPECT_EQ(ReadAll(outside), before);
  EXPECT_TRUE(QDir(m_dat->IniPath).entryList(QDir::Files | QDir::Hidden).isEmpty());
  // Nothing was created directly in the temporary root either, and the planted file outside the
  // Ini folder is unchanged.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 0);
  // Non-ASCII letters and a dot inside the name are allowed; only a leading dot is refused.
  EXPECT_TRUE(IsSafeLoginFileName(QStringLiteral("Müller.A")));
}

TEST_F(KibIni, WritingThePerUserFileNeedsASignedInUser) {
  ASSERT_TRUE(m_dat->BenutzerDaten.B_LoginName.isEmpty());
  // With no login name the write is refused and creates no file at all, not even the shared one.
  EXPECT_FALSE(WriteBenutzerIni(*m_dat));
  EXPECT_TRUE(QDir(m_dat->IniPath).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFile::exists(GlobalFile()));
  // With nobody signed in the reader's name is "_Kib.INI".
  EXPECT_EQ(BenutzerIniFileName(*m_dat), m_dat->IniPath + "_Kib.INI");
}

TEST_F(KibIni, AdministratorAlsoWritesTheGlobalFile) {
  m_dat->BenutzerDaten.B_LoginName = QStringLiteral("KibAdmin");
  m_dat->BenutzerDaten.B_InternAdmin = true;
  m_dat->SchulDaten.SchulNr = 99;
  // An administrator's save also writes the shared file, which a fresh state then reads back.
  ASSERT_TRUE(WriteBenutzerIni(*m_dat));
  EXPECT_TRUE(QFile::exists(m_dir.filePath("Basis/Ini/KibAdmin_Kib.INI")));
  auto r = Fresh();
  bool isNew = true;
  ASSERT_TRUE(ReadKibanoIni(*r, isNew));
  EXPECT_FALSE(isNew);
  EXPECT_EQ(r->SchulDaten.SchulNr, 99);
}

TEST_F(KibIni, DamagedAndLockedPerUserFiles) {
  m_dat->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  m_dat->Parameter.Design = 11;
  ASSERT_TRUE(WriteBenutzerIni(*m_dat));
  const QString fn = m_dir.filePath("Basis/Ini/mueller_Kib.INI");

  {  // locked: not read, not overwritten
    TFileUseLock lock(fn);
    auto r = Fresh();
    r->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
    r->Parameter.Design = 2;
    kibtest::DialogScript script({mrOk});
    // A locked file is reported once and not read: the 2 set before the read stays.
    EXPECT_FALSE(ReadBenutzerIni(*r));
    EXPECT_EQ(script.shown().size(), 1);
    EXPECT_EQ(r->Parameter.Design, 2);
    // The write is refused without a second message, like the locked shared file above.
    EXPECT_FALSE(WriteBenutzerIni(*r));
    EXPECT_EQ(script.shown().size(), 1);
  }
  auto r = Fresh();
  r->BenutzerDaten.B_LoginName = QStringLiteral("mueller");
  ASSERT_TRUE(ReadBenutzerIni(*r));
  EXPECT_EQ(r->Parameter.Design, 11);

  QByteArray bytes = ReadAll(fn);
  // Flips the top bit of the last byte, so the seal check fails.
  bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x80);
  WriteAll(fn, bytes);
  kibtest::DialogScript script({mrOk});
  EXPECT_TRUE(ReadBenutzerIni(*r));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_TRUE(script.shown()[0].content.contains(fn + ".bad"));
  // The damaged file is moved to `.bad` and defaults are taken, so `Design` is 6 rather than the
  // stored 11, while the read still reports success.
  EXPECT_EQ(r->Parameter.Design, 6);
  EXPECT_EQ(ReadAll(fn + ".bad"), bytes);
  EXPECT_FALSE(QFile::exists(fn));
}
