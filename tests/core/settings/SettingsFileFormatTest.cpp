#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/SettingsTable.h"
#include "core/settings/TextFileEncryption.h"
#include "core/settings/WindowState.h"
#include "platform/KibIniFile.h"
#include "tests/core/settings/SettingsValues.h"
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
    {"mueller_Kib.INI", false, kibtest::FillBenutzerValues},
    {"mueller-Standard_Kib.INI", false, DefaultBenutzer},
};

QString FixtureDir() { return kibtest::SourceDir() + u"/tests/core/settings/fixtures/"_s; }

QString PlainText(const QString& fn) {
  const kib::KibIniFile ini(fn, GetCryptKey1());
  EXPECT_EQ(ini.state(), kib::KibIniFile::State::Ok) << fn.toStdString();
  return ini.ToText();
}

std::string Show(const SettingValue& v) {
  if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "bool 1" : "bool 0";
  return "text \"" + std::get<QString>(v).toStdString() + '"';
}

template <class Owner>
std::string Name(const SettingRow<Owner>& row) {
  return (row.section + u'/' + row.key).toStdString();
}

// A password row keeps what it is given as its hash.
bool HoldsAsHash(const SettingValue& given, const SettingValue& held) {
  const QString* g = std::get_if<QString>(&given);
  const QString* h = std::get_if<QString>(&held);
  return g && h && IsPasswordHash(*h) && CheckPasswordHash(*g, *h);
}

// Gives every row a value of its own away from its default (and from what
// the owner holds), then checks that each row alone changes only its own
// value and holds what it was given: two rows on one value, or a getter
// that reads another value than its setter writes, show here. Returns what
// each row holds.
template <class Owner>
QList<SettingValue> SetEveryRow(const SettingTable<Owner>& rows, Owner& owner) {
  QList<SettingValue> given;
  int n = 0;
  for (const SettingRow<Owner>& row : rows) {
    ++n;
    const SettingValue def = row.def ? *row.def : row.get(owner);
    SettingValue v;
    switch (row.type) {
      case SettingType::Integer: {
        // A value the row may reject (an access kind) falls back to the
        // small ones.
        for (int candidate : {n, n + 1000, 1, 2}) {
          if (candidate == std::get<int>(def)) continue;
          row.set(owner, SettingValue(candidate));
          if (row.get(owner) == SettingValue(candidate)) {
            v = candidate;
            break;
          }
        }
        break;
      }
      case SettingType::Bool:
        v = !std::get<bool>(def);
        break;
      case SettingType::String:
        v = u"Wert %1 %2/%3 ;=ä"_s.arg(n).arg(row.section, row.key);
        break;
    }
    EXPECT_NE(v, def) << Name(row);
    given.append(v);
  }
  // From the defaults, each row alone changes only its own value.
  for (const SettingRow<Owner>& row : rows)
    if (row.def) row.set(owner, *row.def);
  QList<SettingValue> before;
  for (const SettingRow<Owner>& row : rows) before.append(row.get(owner));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    rows[i].set(owner, given[i]);
    for (qsizetype j = 0; j < rows.size(); ++j)
      if (j != i && rows[j].get(owner) != before[j])
        ADD_FAILURE() << Name(rows[i]) << " also changes " << Name(rows[j]);
    rows[i].set(owner, before[i]);
  }
  for (qsizetype i = 0; i < rows.size(); ++i) rows[i].set(owner, given[i]);
  QList<SettingValue> held;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const SettingValue h = rows[i].get(owner);
    EXPECT_TRUE(h == given[i] || HoldsAsHash(given[i], h))
        << Name(rows[i]) << ": given " << Show(given[i]) << ", holds " << Show(h);
    held.append(h);
  }
  return held;
}

// The written rows' keys in the table's order, and the file's in its own.
template <class Owner>
QStringList WrittenKeys(const SettingTable<Owner>& rows, const QString& section = QString()) {
  QStringList out;
  for (const SettingRow<Owner>& row : rows)
    if (row.isWritten()) out << (row.section.isEmpty() ? section : row.section) + u'/' + row.key;
  return out;
}

QStringList FileKeys(const kib::KibIniFile& ini) {
  QStringList out;
  for (const QString& s : ini.ReadSections())
    for (const QString& k : ini.ReadSection(s)) out << s + u'/' + k;
  return out;
}

template <class Owner>
void ExpectHolds(const SettingTable<Owner>& rows, const Owner& owner, const QList<SettingValue>& expected,
                 const kib::KibIniFile& written) {
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const SettingRow<Owner>& row = rows[i];
    SCOPED_TRACE(Name(row));
    if (row.isRead())
      EXPECT_EQ(Show(row.get(owner)), Show(expected[i]));
    else  // never read back: the file holds it
      EXPECT_EQ(Show(ReadSettingValue(written, row.section, row.key, row.type, *row.def)), Show(expected[i]));
  }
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

  // Another state on the folders of d.
  static std::unique_ptr<tKibDat> Like(const tKibDat& d) {
    auto r = std::make_unique<tKibDat>();
    r->KibPath = d.KibPath;
    r->SVPath = d.SVPath;
    r->IniPath = d.IniPath;
    r->BenutzerDaten.B_LoginName = d.BenutzerDaten.B_LoginName;
    return r;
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

// Every row of each table away from its default, written and read back:
// each file holds exactly the written rows' keys in the table's order, and
// each row reads back what it held.
TEST_F(SettingsFileFormat, EveryRowOfEachFileRoundTrips) {
  for (const bool global : {true, false}) {
    SCOPED_TRACE(global ? "Kibano.INI" : "mueller_Kib.INI");
    const SettingTable<tKibDat>& rows = global ? KibanoIniSettings() : BenutzerIniSettings();
    auto d = Fresh();
    const QList<SettingValue> held = SetEveryRow(rows, *d);
    ASSERT_TRUE(Write(*d, global));
    const kib::KibIniFile file(FileOf(*d, global), GetCryptKey1());
    EXPECT_EQ(FileKeys(file), WrittenKeys(rows));

    auto r = Like(*d);
    ASSERT_TRUE(Read(*r, global));
    ExpectHolds(rows, *r, held, file);
  }
}

TEST_F(SettingsFileFormat, WindowRowsRoundTripInTheSectionTheyAreGiven) {
  const SettingTable<tFormular>& rows = FormularSettings();
  tFormular f;
  const QList<SettingValue> held = SetEveryRow(rows, f);
  kib::KibIniFile ini{QString(), QString()};
  WriteFormular(f, ini, u"Fenster"_s);
  EXPECT_EQ(FileKeys(ini), WrittenKeys(rows, u"Fenster"_s));
  tFormular r;
  ReadFormular(r, ini, u"Fenster"_s, 1, 1, 1, 1);
  ExpectHolds(rows, r, held, ini);
}

// The reset of the per-user settings gives every row its default, whatever
// was set before; a row without a default of its own keeps its value.
TEST_F(SettingsFileFormat, ResetGivesEveryPerUserRowItsDefault) {
  const SettingTable<tKibDat>& rows = BenutzerIniSettings();
  auto d = Fresh();
  const QList<SettingValue> held = SetEveryRow(rows, *d);
  ReadBenutzerIniDefaults(*d);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const SettingRow<tKibDat>& row = rows[i];
    if (!row.isRead()) continue;
    SCOPED_TRACE(Name(row));
    EXPECT_EQ(Show(row.get(*d)), Show(row.def ? *row.def : held[i]));
  }
}

// A first start: every key of the shared file takes its default, an empty
// password the start password.
TEST_F(SettingsFileFormat, MissingSharedFileGivesEveryRowItsDefault) {
  const SettingTable<tKibDat>& rows = KibanoIniSettings();
  auto d = Fresh();
  SetEveryRow(rows, *d);
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*d, isNew));
  ASSERT_TRUE(isNew);
  for (const SettingRow<tKibDat>& row : rows) {
    SCOPED_TRACE(Name(row));
    ASSERT_TRUE(row.def);
    const SettingValue v = row.get(*d);
    EXPECT_TRUE(v == *row.def || HoldsAsHash(SettingValue(u"quarze"_s), v)) << Show(v);
  }
}
