// Data-link files as an attacker or a careless neighbour would write them:
// a driver given as a library path (also inside Extended Properties),
// loader and set-up keys, the Windows sign-in, a user name the drivers
// cannot pass on, a file that others may change. Each is refused with its
// reason before anything is loaded; a probe library proves that its
// constructor never runs. The lines Kibano does accept are translated as
// the table says.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "zenrol/ZenrolConnectionString.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace zenroltest;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ZenrolDataLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    db = tmp.filePath("zenrol.sqlite");
    WriteDemoZenrol(db);
    marker = tmp.filePath("probe-geladen");
    qputenv("KIBANO_PROBE_MARKER", QFile::encodeName(marker));
  }
  void TearDown() override {
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    qunsetenv("KIBANO_PROBE_MARKER");
  }

  QString fill(const char* line) const {
    return S(line)
        .replace(S("%PROBE"), QString::fromLocal8Bit(KIBANO_PROBE_LIBRARY))
        .replace(S("%DB"), db)
        .replace(S("%TMP"), tmp.path());
  }

  tZenrolZugriff udlAccess(const QString& line, mode_t mode, const QString& user, const QString& password) {
    const QString udl = tmp.filePath("zenrol.udl");
    WriteUdl(udl, {S("[oledb]"), S("; Everything after this line is an OLE DB initstring"), line});
    EXPECT_EQ(::chmod(QFile::encodeName(udl).constData(), mode), 0);
    tZenrolZugriff a;
    a.ZugriffTyp = ztUDL;
    a.DBDateiname = udl;
    a.DBUser = {user, password};
    return a;
  }

  QTemporaryDir tmp;
  QString db, marker;
};

TEST_F(ZenrolDataLinkTest, LinesThatWouldRunForeignCodeAreRefusedWithTheirReason) {
  struct Case {
    const char* name;
    const char* line;
    mode_t mode;
    const char* user;
    const char* reason;
  } cases[] = {
      {"driver path", "Provider=MSDASQL;Driver=%PROBE;Database=%DB", 0600, "", "nicht als Dateipfad"},
      {"driver path in Extended Properties",
       "Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"Driver={%PROBE};Database=%DB\"", 0600, "",
       "nicht als Dateipfad"},
      {"driver not registered", "Provider=MSDASQL;Driver=zenrol_probe;Database=%DB", 0600, "",
       "Der ODBC-Treiber 'zenrol_probe' ist bei unixODBC nicht eingetragen"},
      {"LoadExt of the SQLite driver", "Provider=MSDASQL;Driver=SQLite3;Database=%DB;LoadExt=%PROBE", 0600, "",
       "Der Eintrag 'LoadExt' der Verbindungszeichenfolge wird nicht angenommen"},
      {"LoadExt in Extended Properties",
       "Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database=%DB;loadext=%PROBE\"", 0600, "",
       "Der Eintrag 'loadext'"},
      {"set-up library", "Provider=MSDASQL;Extended Properties=\"DSN=Zenrol;Setup=%PROBE\"", 0600, "",
       "Der Eintrag 'Setup'"},
      {"file DSN", "Provider=MSDASQL;FileDSN=%TMP/zenrol.dsn", 0600, "", "Der Eintrag 'FileDSN'"},
      {"SaveFile", "Provider=MSDASQL;Driver=SQLite3;Database=%DB;SaveFile=%TMP/neu.dsn", 0600, "",
       "Der Eintrag 'SaveFile'"},
      {"driver manager told to preload a library into every later program",
       "Provider=MSDASQL;Driver=SQLite3;Database=%DB;DMEnvAttr=SQL_ATTR_UNIXODBC_ENVATTR={LD_PRELOAD=%PROBE}", 0600, "",
       "Der Eintrag 'DMEnvAttr' der Verbindungszeichenfolge wird nicht angenommen"},
      {"the same inside Extended Properties",
       "Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database=%DB;"
       "DMEnvAttr=SQL_ATTR_UNIXODBC_ENVATTR={LD_PRELOAD=%PROBE}\"",
       0600, "", "Der Eintrag 'DMEnvAttr'"},
      {"connection attribute of the driver manager", "Provider=MSDASQL;Driver=SQLite3;Database=%DB;DMConnAttr=x", 0600,
       "", "Der Eintrag 'DMConnAttr'"},
      {"libpq options of the PostgreSQL driver",
       "Provider=MSDASQL;Extended Properties=\"Driver=SQLite3;Database=%DB;pqopt={sslkey=%PROBE}\"", 0600, "",
       "Der Eintrag 'pqopt'"},
      {"driver log switched on", "Provider=MSDASQL;Driver=SQLite3;Database=%DB;CommLog=1", 0600, "",
       "Der Eintrag 'CommLog'"},
      {"a key nobody documents", "Provider=MSDASQL;Driver=SQLite3;Database=%DB;Irgendwas=1", 0600, "",
       "Der Eintrag 'Irgendwas'"},
      {"Windows sign-in", "Provider=SQLOLEDB.1;Data Source=SRV;Initial Catalog=Zenrol;Integrated Security=SSPI", 0600,
       "", "Integrated Security=SSPI"},
      {"user name with ';'", "Provider=MSDASQL;Driver=SQLite3;Database=%DB", 0600, "kib;Database=x",
       "Der Datenbankbenutzer 'kib;Database=x' kann nicht angemeldet werden"},
      {"user name with an outer blank", "Provider=MSDASQL;Driver=SQLite3;Database=%DB", 0600, "kib ",
       "Der Datenbankbenutzer 'kib ' kann nicht angemeldet werden"},
      {"group may change the data-link file", "Provider=MSDASQL;Driver=SQLite3;Database=%DB", 0660, "",
       "wird nicht gelesen: Andere Benutzer dürfen die Datei ändern."},
      {"others may change the data-link file", "Provider=MSDASQL;Driver=SQLite3;Database=%DB", 0602, "",
       "wird nicht gelesen: Andere Benutzer dürfen die Datei ändern."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tZenrolZugriff a = udlAccess(fill(c.line), c.mode, S(c.user), S("geheim"));
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolDB(a, true)) << "refused even when silent";
    ASSERT_EQ(script.shown().size(), 1);
    const auto& d = script.shown().first();
    EXPECT_EQ(d.instruction, S("Zenrol-Datenbank konnte nicht geöffnet werden"));
    EXPECT_TRUE(d.content.contains(S(c.reason))) << d.content.toStdString();
    EXPECT_FALSE(d.content.contains(S("geheim"))) << d.content.toStdString();
    EXPECT_FALSE(IsZenrolDBConnected());
    EXPECT_FALSE(QFile::exists(marker)) << "the probe library was loaded";
  }
  EXPECT_FALSE(QFile::exists(tmp.filePath("neu.dsn")));
  // Nothing was left in the environment for the programs Kibano starts.
  EXPECT_FALSE(qgetenv("LD_PRELOAD").contains(KIBANO_PROBE_LIBRARY));
  QProcess child;
  child.start(S("/bin/true"), {});
  ASSERT_TRUE(child.waitForFinished(10000));
  EXPECT_FALSE(QFile::exists(marker)) << "a program started afterwards loaded the probe library";

  // The probe does tell when it is loaded, so its silence above counts.
  void* h = dlopen(KIBANO_PROBE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr) << dlerror();
  dlclose(h);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(ZenrolDataLinkTest, AcceptedLinesAreTranslatedAsStated) {
  struct Case {
    const char* name;
    const char* line;
    const char* odbc;
  } cases[] = {
      {"SQL Server provider: the driver of kibano.conf",
       "Provider=SQLOLEDB.1;Persist Security Info=False;Data Source=SRV\\ZENROL;Initial Catalog=ZenrolDB",
       "Driver={FreeTDS};Server=SRV\\ZENROL;Database=ZenrolDB;UID=kib;PWD={pw}"},
      {"SQLite through ODBC", "Provider=MSDASQL;Driver=SQLite3;Database=%DB",
       "Driver={SQLite3};Database=%DB;UID=kib;PWD={pw}"},
      {"port, encryption, time limit and a switched-off log pass",
       "Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL Unicode};Server=h;Port=5433;Database=z;"
       "SSLMode=require;Timeout=5;CommLog=0\"",
       "Driver={PostgreSQL "
       "Unicode};Server=h;Port=5433;Database=z;SSLMode=require;Timeout=5;CommLog=0;UID=kib;PWD={pw}"},
      {"driver name in another case takes the registered spelling",
       "Provider=MSDASQL;Extended Properties=\"driver={postgresql unicode};Server=h;Database=z\"",
       "driver={PostgreSQL Unicode};Server=h;Database=z;UID=kib;PWD={pw}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kib::ZenrolTarget t = kib::TranslateConnectionString(fill(c.line), kib::ZenrolCredentials{S("kib"), S("pw")});
    EXPECT_EQ(t.kind, kib::ZenrolTarget::Kind::Odbc);
    EXPECT_EQ(t.odbc, fill(c.odbc));
  }

  // Another driver for the SQL Server providers comes from kibano.conf.
  const QString conf = tmp.filePath("kibano.conf");
  WriteBytes(conf, "[Kibano]\nSqlServerOdbcDriver=PostgreSQL ANSI\n");
  LoadKibConf(conf);
  EXPECT_EQ(kib::TranslateConnectionString(S("Provider=SQLNCLI11;Data Source=srv")).odbc,
            S("Driver={PostgreSQL ANSI};Server=srv"));
  WriteBytes(conf, "[Kibano]\nSqlServerOdbcDriver=/opt/treiber/libtds.so\n");
  LoadKibConf(conf);
  EXPECT_THROW(kib::TranslateConnectionString(S("Provider=SQLNCLI11;Data Source=srv")), kib::SqlError);
}

TEST_F(ZenrolDataLinkTest, SQLiteDatabaseThroughTheOdbcDriver) {
  // The stored connection string keeps user and password as one value each:
  // read again, the password names no second database.
  tZenrolZugriff a =
      udlAccess(fill("Provider=MSDASQL;Driver=SQLite3;Database=%DB"), 0600, S("kib"), S("p;Database=/x"));
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolDB(a, false));
  EXPECT_EQ(conZenrol()->engine(), kib::ZenrolConnection::Engine::SQLite);
  EXPECT_TRUE(slZenrolTabellen.contains(S("Schueler")));
  const auto items = kib::ParseConnectionString(ZenrolZugriffAktiv.CS);
  EXPECT_EQ(kib::ConnectionValue(items, S("Database")), db);
  EXPECT_EQ(kib::ConnectionValue(items, S("Password")), S("p;Database=/x"));
  EXPECT_EQ(kib::ConnectionValue(items, S("User ID")), S("kib"));
  EXPECT_FALSE(kib::MaskConnectionString(ZenrolZugriffAktiv.CS).contains(S("p;Database")));
}

TEST_F(ZenrolDataLinkTest, DataLinkFileThatIsALinkIsNotRead) {
  const QString real = tmp.filePath("echt.udl");
  WriteUdl(real, {S("[oledb]"), fill("Provider=MSDASQL;Driver=SQLite3;Database=%DB")});
  const QString link = tmp.filePath("zenrol.udl");
  ASSERT_TRUE(QFile::link(real, link));
  tZenrolZugriff a;
  a.ZugriffTyp = ztUDL;
  a.DBDateiname = link;
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(OpenZenrolDB(a, false));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_TRUE(script.shown().first().content.contains(S("Die Datei ist eine symbolische Verknüpfung.")))
      << script.shown().first().content.toStdString();
}

}  // namespace
