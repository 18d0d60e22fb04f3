// Opening the Zenrol and Zenrol-intern databases in the file and data-link
// modes, the connection strings kept in the access record, every message of
// a failed open, the access texts and the configuration checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace zenroltest;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kOleDbHeader = S("; Everything after this line is an OLE DB initstring");

class ZenrolDBUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    InitZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    slZenrolTabellen.clear();
    demo = tmp.filePath("zenrol.mdb");
    WriteDemoZenrol(demo);
  }
  void TearDown() override {
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
  }

  tZenrolZugriff access(tZenrolZugriffTyp typ, const QString& file) {
    tZenrolZugriff a;
    a.ZugriffTyp = typ;
    a.DBDateiname = file;
    return a;
  }

  qint64 count(const QString& table) {
    const auto rows = conZenrol()->query(S("SELECT COUNT(*) FROM ") + table);
    return rows.rows.value(0).value(0).toLongLong();
  }

  QTemporaryDir tmp;
  QString demo;
};

TEST_F(ZenrolDBUtilsTest, DatabaseFileOpensAnSqliteFileWhateverItsNameAndListsItsTables) {
  tZenrolZugriff a = access(ztMDB, demo);
  a.DBUser = {S("nicht"), S("benutzt")};
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolDB(a, false));

  EXPECT_EQ(a.CS, S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + demo +
                      S(";Mode=ReadWrite;Persist Security Info=False;Jet OLEDB:Database Password=tremol"));
  EXPECT_TRUE(a.IstMDBDatei);
  ASSERT_TRUE(IsZenrolDBConnected());
  EXPECT_EQ(conZenrol()->engine(), kib::ZenrolConnection::Engine::SQLite);
  EXPECT_TRUE(slZenrolTabellen.contains(S("Schueler")));
  EXPECT_TRUE(slZenrolTabellen.contains(S("EigeneSchule")));
  QStringList sorted = slZenrolTabellen;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(slZenrolTabellen, sorted);
  EXPECT_EQ(count(S("Schueler")), qint64(TinySchool().table(u"Schueler")->rows.size()));
  EXPECT_EQ(ZenrolZugriffAktiv.CS, a.CS);
  EXPECT_EQ(ZenrolZugriffAktiv.DBDateiname, demo);

  // The Zenrol database is written too.
  EXPECT_EQ(conZenrol()->execute(S("UPDATE Schueler SET Name = ? WHERE ID = (SELECT MIN(ID) FROM Schueler)"),
                                 {S("Überschrieben")}),
            1);

  const QStringList tables = slZenrolTabellen;
  CloseZenrolDB();
  EXPECT_FALSE(IsZenrolDBConnected());
  EXPECT_EQ(conZenrol(), nullptr);
  EXPECT_EQ(slZenrolTabellen, tables) << "the list changes only with a successful open";
}

struct UdlCase {
  const char* name;
  QStringList lines;  // "%DB%" stands for the demo file, "%SQLITE%" for a copy named .sqlite
  bool utf16;
  tDBUser user;
  const char* cs;  // expected CS, same placeholders
  bool mdb;
};

TEST_F(ZenrolDBUtilsTest, DataLinkFileProviderLineBecomesTheConnectionString) {
  const QString sqlite = tmp.filePath("zenrol.sqlite");
  ASSERT_TRUE(QFile::copy(demo, sqlite));
  const UdlCase cases[] = {
      {"the last provider line wins",
       {S("[oledb]"), kOleDbHeader, S("Provider=SQLOLEDB.1;Data Source=nirgends;Initial Catalog=x"),
        S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%DB%;Persist Security Info=False")},
       true,
       {S("kib"), S("geheim")},
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%DB%;Persist Security Info=False;Jet OLEDB:Database "
       "Password=tremol",
       true},
      {"an 8-bit file with the key in lower case",
       {S("[oledb]"), S("provider=Microsoft.Jet.OLEDB.4.0;Data Source=%DB%;")},
       false,
       {},
       "provider=Microsoft.Jet.OLEDB.4.0;Data Source=%DB%;Jet OLEDB:Database Password=tremol",
       true},
      {"a source that is no .mdb gets the user items, empty ones too",
       {S("[oledb]"), kOleDbHeader, S("Provider=MSDASQL.1;Persist Security Info=False;Data Source=%SQLITE%")},
       true,
       {},
       "Provider=MSDASQL.1;Persist Security Info=False;Data Source=%SQLITE%;User ID=;Password=;",
       false},
      {"the database user is appended",
       {S("Provider=MSDASQL.1;Data Source=%SQLITE%;")},
       true,
       {S("kib"), S("pw")},
       "Provider=MSDASQL.1;Data Source=%SQLITE%;User ID=kib;Password=pw;",
       false},
  };
  auto fill = [&](QString s) { return s.replace(S("%DB%"), demo).replace(S("%SQLITE%"), sqlite); };
  for (const UdlCase& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines;
    for (const QString& l : c.lines) lines.append(fill(l));
    const QString udl = tmp.filePath("zenrol.udl");
    WriteUdl(udl, lines, c.utf16);
    tZenrolZugriff a = access(ztUDL, udl);
    a.DBUser = c.user;
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(OpenZenrolDB(a, false));
    EXPECT_EQ(a.CS, fill(S(c.cs)));
    EXPECT_EQ(a.IstMDBDatei, c.mdb);
    EXPECT_TRUE(IsZenrolDBConnected());
    EXPECT_GT(count(S("EigeneSchule")), 0);
    CloseZenrolDB();
  }
}

struct FailureCase {
  const char* name;
  tZenrolZugriffTyp typ;
  const char* file;    // in the temporary folder
  QByteArray content;  // written unless empty; "UDL:" + line = data-link file with that line
  bool configuration;  // a configuration message (suppressed when silent)
  const char* title;   // for configuration messages
  const char* instruction;
  const char* content_;  // "%F%" = the file
};

TEST_F(ZenrolDBUtilsTest, EveryFailedOpenSaysWhy) {
  const FailureCase cases[] = {
      {"data-link file missing",
       ztUDL,
       "fehlt.udl",
       {},
       true,
       "Zenrol-Datenbank öffnen",
       "MS-Verknüpfungsdatei für Zenrol-Datenbank nicht gefunden!",
       "%F%"},
      {"no provider line", ztUDL, "leer.udl", "UDL:Data Source=x.mdb", true, "Zenrol-Datenbank öffnen",
       "MS-Verknüpfungsdatei: Keine Provider-Information gefunden!", "%F%"},
      {"database file missing",
       ztMDB,
       "fehlt.mdb",
       {},
       true,
       "Zenrol-Datenbank öffnen",
       "Zenrol-Datenbank nicht gefunden!",
       "%F%"},
      {"Access file", ztMDB, "access.mdb", JetFileBytes(), false, nullptr,
       "Zenrol-Datenbank konnte nicht geöffnet werden",
       "Fehlermeldung:\n\nDie Datei '%F%' ist eine Access-Datenbank. Access-Datenbanken können unter Linux nicht "
       "geöffnet werden; stellen Sie die Zenrol-Datenbank als SQLite-Datei oder über einen Datenbankserver (ODBC) "
       "bereit."},
      {"no database at all", ztMDB, "text.mdb", "Dies ist keine Datenbank.\n", false, nullptr,
       "Zenrol-Datenbank konnte nicht geöffnet werden",
       "Fehlermeldung:\n\nDie Datei '%F%' ist keine Datenbank: Erwartet wird eine SQLite-Datenbankdatei."},
      {"data-link file naming a missing Access file", ztUDL, "weg.udl",
       "UDL:Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/nirgends/zenrol.mdb", false, nullptr,
       "Zenrol-Datenbank konnte nicht geöffnet werden",
       "Fehlermeldung:\n\nDie Datenbankdatei '/nirgends/zenrol.mdb' wurde nicht gefunden."},
      {"unknown provider", ztUDL, "oracle.udl", "UDL:Provider=OraOLEDB.Oracle;Data Source=orcl", false, nullptr,
       "Zenrol-Datenbank konnte nicht geöffnet werden",
       "Fehlermeldung:\n\nDer Datenbank-Provider 'OraOLEDB.Oracle' wird nicht unterstützt. Möglich sind eine "
       "Datenbankdatei, MSDASQL (ODBC) und SQL Server (SQLOLEDB, SQLNCLI, MSOLEDBSQL)."},
  };
  for (const FailureCase& c : cases) {
    for (const bool silent : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (silent ? " (silent)" : ""));
      const QString file = tmp.filePath(S(c.file));
      if (c.content.startsWith("UDL:"))
        WriteUdl(file, {S("[oledb]"), kOleDbHeader, QString::fromUtf8(c.content.mid(4))});
      else if (!c.content.isEmpty())
        WriteBytes(file, c.content);

      // A database that was open before is closed by the failed attempt.
      tZenrolZugriff good = access(ztMDB, demo);
      ASSERT_TRUE(OpenZenrolDB(good, true));
      const QStringList tables = slZenrolTabellen;

      tZenrolZugriff a = access(c.typ, file);
      const bool shows = !c.configuration || !silent;
      kibtest::DialogScript script(shows ? QList<int>{mrOk} : QList<int>{});
      EXPECT_FALSE(OpenZenrolDB(a, silent));
      EXPECT_FALSE(IsZenrolDBConnected());
      EXPECT_EQ(slZenrolTabellen, tables);
      EXPECT_EQ(ZenrolZugriffAktiv.DBDateiname, demo) << "the active access stays the last good one";
      ASSERT_EQ(script.shown().size(), shows ? 1 : 0);
      if (!shows) continue;
      const kib::TaskDialogSpec& d = script.shown().first();
      if (c.title) {
        EXPECT_EQ(d.title, S(c.title));
      }
      EXPECT_EQ(d.instruction, S(c.instruction));
      EXPECT_EQ(d.content + (d.details.isEmpty() ? QString() : S("~") + d.details),
                S(c.content_).replace(S("%F%"), file));
      EXPECT_EQ(d.icon, kib::TaskIcon::Warning);
    }
  }
}

TEST_F(ZenrolDBUtilsTest, InternDatabaseOpensReadOnlyAndExclusively) {
  const QString intern = tmp.filePath("KeyTabs/zenrolintern.mdb");
  ASSERT_TRUE(QDir().mkpath(tmp.filePath("KeyTabs")));
  WriteDemoIntern(intern);
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolInternDB(intern, QString()));
  ASSERT_TRUE(IsZenrolInternDBConnected());
  EXPECT_TRUE(slZenrolInternTabellen.contains(S("K_SchulNote")));
  const auto rows = conZenrolIntern()->query(S("SELECT COUNT(*) FROM K_SchulNote"));
  EXPECT_EQ(rows.rows.value(0).value(0).toLongLong(), qint64(TinySchool().table(u"K_SchulNote")->rows.size()));
  EXPECT_THROW(conZenrolIntern()->execute(S("DELETE FROM K_SchulNote")), kib::SqlError) << "read-only";
  TFileUseLock other(intern);
  EXPECT_FALSE(other.isLocked()) << "no other reader while it is open";
  CloseZenrolInternDB();
  EXPECT_FALSE(IsZenrolInternDBConnected());
  TFileUseLock after(intern);
  EXPECT_TRUE(after.isLocked());
  after.release();

  // A connection string (central mode) is used as given.
  ASSERT_TRUE(OpenZenrolInternDB(QString(), S("Data Source=") + intern));
  EXPECT_TRUE(IsZenrolInternDBConnected());
  CloseZenrolInternDB();
}

TEST_F(ZenrolDBUtilsTest, MissingInternDatabaseTellsWhereToCopyIt) {
  const QString intern = tmp.path() + S("/Kib's/zenrolintern.mdb");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolInternDB(intern, QString()));
    ASSERT_EQ(script.shown().size(), 1);
    const auto& d = script.shown().first();
    EXPECT_EQ(d.title, S("ZenrolIntern-Datenbank öffnen"));
    EXPECT_EQ(d.instruction,
              S("ZenrolIntern-Datenbank '") + tmp.path() + S("/Kib''s/zenrolintern.mdb'nicht gefunden!"));
    EXPECT_EQ(d.content, S("Kopieren Sie die Datei 'zenrolintern.mdb' aus dem Zenrol-Ordner \"/KeyTabs\"\n\nin den "
                           "Ordner  '") +
                             tmp.path() + S("/Kib''s/'"));
    EXPECT_EQ(d.icon, kib::TaskIcon::Warning);
  }
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolInternDB(QString(), QString()));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().instruction, S("ZenrolIntern-Datenbank kann nicht geöffnet öffnen"));
    EXPECT_EQ(script.shown().first().icon, kib::TaskIcon::Error);
  }
  {
    // An Access file is refused like the Zenrol database.
    const QString jet = tmp.filePath("jet.mdb");
    WriteBytes(jet, JetFileBytes());
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolInternDB(jet, QString()));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().instruction, S("ZenrolIntern-Datenbank konnte nicht geöffnet werden"));
    EXPECT_TRUE(script.shown().first().content.contains(S("ist eine Access-Datenbank")));
  }
}

TEST(ZenrolDBUtils, IsMDBConnectionStringLooksOnlyAtTheDataSource) {
  const struct {
    const char* cs;
    bool mdb;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Zenrol\\DB\\Zenrol.MDB;Mode=ReadWrite", true},
      {"Provider=MSDASQL;Data Source=/srv/zenrol.mdb;", true},
      {"Provider=MSDASQL;data source=/srv/zenrol.mdb;", false},
      {"Provider=MSDASQL;Initial Catalog=zenrol.mdb;", false},
      {"Provider=MSDASQL;Data Source=/srv/zenrol.mdb.bak;", false},
      {"Provider=MSDASQL;Data Source=/srv/zenrol.mdb", false},  // no ";" after it
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMDBConnectionString(S(c.cs)), c.mdb) << c.cs;
}

TEST(ZenrolDBUtils, AccessTextNamesModeAndFile) {
  const struct {
    tZenrolZugriffTyp typ;
    const char* file;
    const char* sep;
    bool bold;
    const char* text;
  } cases[] = {
      {ztUDL, "", "<BR>", false, "Zenrol UDL-Datei: keine Datei gewählt"},
      {ztUDL, "", "<BR>", true, "<B>Zenrol - Zugriff: </B><BR>Zenrol UDL-Datei: keine Datei gewählt"},
      {ztMDB, "/z/zenrol.mdb", " ", true, "<B>Zenrol - Zugriff: </B> Zenrol MDB-Datei: /z/zenrol.mdb"},
      {ztMDB, "/z/zenrol.mdb", " ", false, "Zenrol MDB-Datei: /z/zenrol.mdb"},
      {ztZentral, "", "<BR>", true, "<B>Zenrol - Zugriff: </B>Zenrolzentral"},
      {ztZentral, "/x", "<BR>", false, "Zenrolzentral"},
      {tZenrolZugriffTyp(7), "", "<BR>", true, "<B>Zenrol - Zugriff: </B>unbekannt"},
  };
  for (const auto& c : cases) {
    tZenrolZugriff a;
    a.ZugriffTyp = c.typ;
    a.DBDateiname = S(c.file);
    EXPECT_EQ(GetZenrolZugriffText(a, S(c.sep), c.bold), S(c.text));
  }
}

TEST(ZenrolDBUtils, ConfiguredMeansAnExistingFileOrASixCharacterSchoolNumber) {
  QTemporaryDir tmp;
  const QString file = tmp.filePath("zenrol.udl");
  WriteUdl(file, {S("Provider=MSDASQL;DSN=x")});
  const struct {
    tZenrolZugriffTyp typ;
    QString file;
    const char* schulNr;
    bool configured;
  } cases[] = {
      {ztUDL, file, "", true},
      {ztMDB, file, "123456", true},
      {ztUDL, tmp.filePath("weg.udl"), "", false},
      {ztMDB, QString(), "", false},
      {ztUDL, tmp.path(), "", false},
      {ztZentral, QString(), "123456", true},
      {ztZentral, file, "12345", false},
      {ztZentral, QString(), "1234567", false},
      {ztZentral, QString(), "", false},
  };
  for (const auto& c : cases) {
    tZenrolZugriff a;
    a.ZugriffTyp = c.typ;
    a.DBDateiname = c.file;
    a.ZentralUser.SchulNr = S(c.schulNr);
    SCOPED_TRACE(c.file.toStdString() + " " + c.schulNr);
    kibtest::DialogScript silentOnly;
    EXPECT_EQ(IsZenrolZugriffConfigured(a), c.configured);
    EXPECT_EQ(CheckZenrolDBFile(a, false), c.typ != ztZentral && c.configured);
    EXPECT_EQ(IsZenrolzentralConfigured(a, false), c.typ == ztZentral && c.configured);
  }

  tZenrolZugriff udl;
  udl.ZugriffTyp = ztUDL;
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(CheckZenrolDBFile(udl, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, S("Zenrol - Zugriff"));
    EXPECT_EQ(script.shown()[0].instruction,
              S("Verbindung zur Zenrol-Datenbank nicht / oder nicht vollständig konfiguriert!"));
    EXPECT_EQ(script.shown()[0].content, S("Legen Sie die Verbindungsdaten zur Zenrol-Datenbank fest ..."));
  }
  // A configured file that is missing (an unmounted drive) is named.
  udl.DBDateiname = tmp.filePath("weg.udl");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(CheckZenrolDBFile(udl, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, S("Zenrol - Zugriff"));
    EXPECT_EQ(script.shown()[0].instruction, S("Zenrol-Datenbank ") + udl.DBDateiname + S(" nicht gefunden!"));
  }
  tZenrolZugriff zentral;
  zentral.ZugriffTyp = ztZentral;
  zentral.ZentralUser.SchulNr = S("12345");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(IsZenrolzentralConfigured(zentral, true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, S("Zenrolzentral - Zugriff"));
    EXPECT_EQ(script.shown()[0].instruction,
              S("Verbindung zur Zenrolzentral-Datenbank nicht / oder nicht vollständig konfiguriert!"));
    EXPECT_EQ(script.shown()[0].content, S("Legen Sie die Verbindungsdaten zur Zenrolzentral-Datenbank fest ..."));
  }
  {
    kibtest::DialogScript none;
    EXPECT_FALSE(CheckZenrolDBFile(zentral, true)) << "central mode has no file, and says nothing";
  }
}

}  // namespace
