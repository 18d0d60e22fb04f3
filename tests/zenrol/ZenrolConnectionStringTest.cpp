// Connection strings of the Zenrol access: parsing, masking of passwords,
// the translation into a database file or an ODBC string, the file-header
// test and the hand-over to Qt's ODBC driver.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/SqlDb.h"
#include "zenrol/ZenrolConnectionString.h"
#include "zenrol/ZenrolOdbcConnection.h"

using namespace kib;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// ASSERT_TRUE in a void helper returns only from the helper, so a failed open makes the calling
// test fail but lets it carry on.
void writeBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A fixed prefix, then the kind text, then padding; DetectDatabaseFileKind treats both kinds used
// below as Access.
QByteArray jetHeader(const char* kind) {
  QByteArray head("\x00\x01\x00\x00", 4);
  head += kind;
  head += QByteArray(200, '\0');
  return head;
}

// Keys and values are trimmed; a value may be in double quotes with "" inside, in braces with }}
// inside, or in single quotes with ''; ";;" and "noitem" with no "=" give no item, which leaves 6
// items, while "User ID=" keeps its empty value.
TEST(ZenrolConnectionString, ParsesQuotedBracedAndBlankValues) {
  const auto items =
      ParseConnectionString(S(" Provider = MSDASQL.1 ;Data Source=Zenrol DSN;Extended Properties=\"DSN=x;PWD=a\"\"b\";"
                              "Driver={My {Driver}} 1};;User ID=;noitem;Password='it''s'"));
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[0].key, S("Provider"));
  EXPECT_EQ(items[0].value, S("MSDASQL.1"));
  EXPECT_EQ(items[1].value, S("Zenrol DSN"));
  EXPECT_EQ(items[2].value, S("DSN=x;PWD=a\"b"));
  EXPECT_EQ(items[3].value, S("My {Driver} 1"));
  EXPECT_EQ(items[4].key, S("User ID"));
  EXPECT_TRUE(items[4].value.isEmpty());
  EXPECT_EQ(items[5].value, S("it's"));
  // The key is looked up without regard to case.
  EXPECT_EQ(ConnectionValue(items, S("data source")), S("Zenrol DSN"));
}

// Values of Password, Jet OLEDB:Database Password and PWD become ***, also inside a quoted
// Extended Properties value; an empty password stays empty.
TEST(ZenrolConnectionString, MaskingHidesEveryPasswordAndKeepsTheRest) {
  struct Case {
    const char* cs;
    QStringList secrets;
    const char* masked;
  } cases[] = {
      {"Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=geheim;",
       {},
       "Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password=***;"},
      {"Data Source=x.mdb;Jet OLEDB:Database Password=tremol", {}, "Data Source=x.mdb;Jet OLEDB:Database Password=***"},
      {"Driver={PostgreSQL Unicode};UID=kib;PWD={a}}b;c}", {}, "Driver={PostgreSQL Unicode};UID=kib;PWD=***"},
      {"Provider=MSDASQL;Extended Properties=\"DSN=z;PWD=inner\";",
       {},
       "Provider=MSDASQL;Extended Properties=\"DSN=z;PWD=***\";"},
      // A password with ";" breaks the items apart; the known secret is still caught.
      {"Provider=MSDASQL;Data Source=z;User ID=u;Password=ab;cd;",
       {S("ab;cd")},
       "Provider=MSDASQL;Data Source=z;User ID=u;Password=***;"},
      {"Provider=MSDASQL;User ID=u;Password=;", {}, "Provider=MSDASQL;User ID=u;Password=;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MaskConnectionString(S(c.cs), c.secrets), S(c.masked)) << c.cs;
  }
  // MaskSecrets replaces each known secret wherever it occurs in the text.
  EXPECT_EQ(MaskSecrets(S("FATAL: password geheim1 wrong"), {S("geheim1")}), S("FATAL: password *** wrong"));
  EXPECT_EQ(MaskSecrets(S("a b"), {S("a")}), S("a b")) << "too short to be masked sensibly";
}

TEST(ZenrolConnectionString, MaskingDeeplyNestedStringsStaysShortAndHidesThePassword) {
  // Every unclosed "{" opens another level; re-quoting each level would
  // double the text per level.
  QString cs;
  // 40 unclosed levels of "a={" wrap the password; the masked text must hide it and be no longer
  // than the input.
  for (int i = 0; i < 40; ++i) cs += S("a={");
  cs += S("PWD=Sehr-Geheim");
  const QString masked = MaskConnectionString(cs);
  EXPECT_FALSE(masked.contains(S("Geheim"))) << masked.toStdString();
  EXPECT_LE(masked.size(), cs.size());
  EXPECT_TRUE(masked.startsWith(S("a={a={"))) << masked.toStdString();

  // Real nesting keeps its shape, the doubled quotes of the inner level
  // included.
  EXPECT_EQ(MaskConnectionString(S("Provider=MSDASQL;Extended Properties=\"DRIVER={x};Opt=\"\"UID=u;PWD={a;b}\"\";"
                                   "PWD=c\";Data Source=d")),
            S("Provider=MSDASQL;Extended Properties=\"DRIVER={x};Opt=\"\"UID=u;PWD=***\"\";PWD=***\";Data Source=d"));
}

// Plain values and empty values pass unchanged; values with ";", a double quote or a leading space
// are put in double quotes with inner quotes doubled. The loop checks that each value comes back
// intact as the middle of exactly 3 items.
TEST(ZenrolConnectionString, ProgramValuesAreQuotedWhenTheyCouldBreakTheString) {
  EXPECT_EQ(OleDbValue(S("kibano")), S("kibano"));
  EXPECT_EQ(OleDbValue(QString()), QString());
  EXPECT_EQ(OleDbValue(S("p;Database=/x")), S("\"p;Database=/x\""));
  EXPECT_EQ(OleDbValue(S("a\"b")), S("\"a\"\"b\""));
  EXPECT_EQ(OleDbValue(S(" x")), S("\" x\""));
  for (const char* v : {"p;Database=/x", "a\"b", "{x}", "'q'", " x ", "a=b;c"}) {
    const auto items = ParseConnectionString(S("User ID=u;Password=") + OleDbValue(S(v)) + S(";Data Source=d;"));
    ASSERT_EQ(items.size(), 3) << v;
    EXPECT_EQ(items[1].value, S(v));
  }
}

// A value with ";", "}", "=" or a leading space is put in braces with every "}" doubled;
// OdbcBraced always adds braces.
TEST(ZenrolConnectionString, OdbcValuesAreBracedWhenTheyCouldBreakTheString) {
  EXPECT_EQ(OdbcValue(S("kibano")), S("kibano"));
  EXPECT_EQ(OdbcValue(S("a;b")), S("{a;b}"));
  EXPECT_EQ(OdbcValue(S("a}b")), S("{a}}b}"));
  EXPECT_EQ(OdbcValue(S("x=1")), S("{x=1}"));
  EXPECT_EQ(OdbcValue(S(" lead")), S("{ lead}"));
  EXPECT_EQ(OdbcBraced(S("pw")), S("{pw}"));
  EXPECT_EQ(OdbcBraced(S("}{;")), S("{}}{;}"));
}

// The kind comes from the first bytes: a SQLite file named .mdb is SQLite and an Access header in
// a .db file is Access; text, an empty file and a directory are Unknown, and only a path that does
// not exist is Missing.
TEST(ZenrolConnectionString, FileKindComesFromTheHeaderNotTheName) {
  QTemporaryDir tmp;
  const QString sqlite = tmp.filePath("zenrol.mdb");
  {
    SqlDb db;
    db.open(sqlite, QString(), SqlDb::OpenMode::ReadWriteCreate);
    db.exec(S("CREATE TABLE t (a INTEGER)"));
  }
  writeBytes(tmp.filePath("jet.db"), jetHeader("Standard Jet DB"));
  writeBytes(tmp.filePath("ace.accdb"), jetHeader("Standard ACE DB"));
  writeBytes(tmp.filePath("text.mdb"), "Provider=whatever\n");
  writeBytes(tmp.filePath("empty.sqlite"), QByteArray());

  EXPECT_EQ(DetectDatabaseFileKind(sqlite), DatabaseFileKind::SQLite);
  EXPECT_EQ(DetectDatabaseFileKind(tmp.filePath("jet.db")), DatabaseFileKind::Access);
  EXPECT_EQ(DetectDatabaseFileKind(tmp.filePath("ace.accdb")), DatabaseFileKind::Access);
  EXPECT_EQ(DetectDatabaseFileKind(tmp.filePath("text.mdb")), DatabaseFileKind::Unknown);
  EXPECT_EQ(DetectDatabaseFileKind(tmp.filePath("empty.sqlite")), DatabaseFileKind::Unknown);
  EXPECT_EQ(DetectDatabaseFileKind(tmp.filePath("none.mdb")), DatabaseFileKind::Missing);
  EXPECT_EQ(DetectDatabaseFileKind(tmp.path()), DatabaseFileKind::Unknown);
}

// When credentials with a non-empty user are given, they replace the user and password named in
// the string.
struct OdbcCase {
  const char* name;
  const char* cs;
  std::optional<ZenrolCredentials> credentials;
  const char* odbc;
};

// Data Source becomes DSN and Initial Catalog becomes Database, the password always ends up in
// braces, the SQL Server providers map to the configured driver with Server and Database, and the
// encryption options become Encrypt=yes and TrustServerCertificate=yes.
TEST(ZenrolConnectionString, ServerProvidersBecomeOdbcStrings) {
  const OdbcCase cases[] = {
      {"MSDASQL DSN with catalog, record user wins",
       "Provider=MSDASQL.1;Persist Security Info=False;User ID=alt;Data Source=ZenrolDSN;Initial Catalog=zenrol;",
       ZenrolCredentials{S("kib"), S("pw")}, "DSN=ZenrolDSN;Database=zenrol;UID=kib;PWD={pw}"},
      {"MSDASQL extended properties unpacked, OLE DB items dropped",
       "Provider=MSDASQL;Mode=ReadWrite;Jet OLEDB:System database=x;Extended Properties=\"DRIVER={PostgreSQL "
       "Unicode};SERVER=db.local;PORT=5433;DATABASE=zenrol\"",
       std::nullopt, "DRIVER={PostgreSQL Unicode};SERVER=db.local;PORT=5433;DATABASE=zenrol"},
      {"empty record user leaves the line's own user", "Provider=MSDASQL;Data Source=Z;UID=line;PWD=linepw",
       ZenrolCredentials{S(""), S("")}, "DSN=Z;UID=line;PWD={linepw}"},
      {"special characters are quoted, never cut", "Provider=MSDASQL;Data Source=Z",
       ZenrolCredentials{S("weird"), S("p}w;x=1")}, "DSN=Z;UID=weird;PWD={p}}w;x=1}"},
      {"an attempt to smuggle items through the password stays in the password", "Provider=MSDASQL;Data Source=Z",
       ZenrolCredentials{S("u"), S("x};DSN=evil;{")}, "DSN=Z;UID=u;PWD={x}};DSN=evil;{}"},
      {"SQL Server provider: the driver named in kibano.conf (Debian's FreeTDS by default)",
       "Provider=SQLOLEDB.1;Data Source=SRV\\ZENROL;Initial Catalog=ZenrolDB;Integrated Security=False", std::nullopt,
       "Driver={FreeTDS};Server=SRV\\ZENROL;Database=ZenrolDB"},
      {"SQL Native Client with encryption",
       "Provider=SQLNCLI11;Data Source=srv;Initial Catalog=z;Use Encryption for Data=True;Trust Server "
       "Certificate=True",
       ZenrolCredentials{S("sa"), S("s3cret")},
       "Driver={FreeTDS};Server=srv;Database=z;Encrypt=yes;TrustServerCertificate=yes;UID=sa;PWD={s3cret}"},
      {"new OLE DB driver", "Provider=MSOLEDBSQL19;Data Source=tcp:srv,1433;Initial Catalog=z;User ID=a;Password=b",
       std::nullopt, "Driver={FreeTDS};Server=tcp:srv,1433;Database=z;UID=a;PWD={b}"},
      {"plain ODBC string from the central library", "Driver={PostgreSQL Unicode};Server=h;Database=d;UID=u;PWD={p;q}",
       std::nullopt, "Driver={PostgreSQL Unicode};Server=h;Database=d;UID=u;PWD={p;q}"},
  };
  for (const OdbcCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ZenrolTarget t = TranslateConnectionString(S(c.cs), c.credentials);
    EXPECT_EQ(t.kind, ZenrolTarget::Kind::Odbc);
    EXPECT_EQ(t.odbc, S(c.odbc));
  }
  // The password from the credentials is listed in t.secrets, the kind of list MaskSecrets and
  // MaskConnectionString take.
  const ZenrolTarget t =
      TranslateConnectionString(S("Provider=MSDASQL;Data Source=Z"), ZenrolCredentials{S("u"), S("geheim")});
  EXPECT_EQ(t.secrets, QStringList{S("geheim")});
}

TEST(ZenrolConnectionString, AccessAndFileSourcesBecomeFiles) {
  QTemporaryDir tmp;
  // A real SQLite file is needed, since the last cases count as files only because the header
  // check finds one.
  const QString db = tmp.filePath("zenrol.sqlite");
  {
    SqlDb sql;
    sql.open(db, QString(), SqlDb::OpenMode::ReadWriteCreate);
    sql.exec(S("CREATE TABLE t (a INTEGER)"));
  }
  struct Case {
    QString cs;
    QString file;
    // A Mode containing Read without Write gives readOnly, and the Share Deny flags give
    // exclusive.
    bool readOnly;
    bool exclusive;
  } cases[] = {
      {S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/z/zenrol.mdb;Mode=ReadWrite;Persist Security Info=False;"),
       S("/z/zenrol.mdb"), false, false},
      {S("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/z/zenrolintern.mdb;Mode=Read|Share Deny Read|Share Deny "
         "Write;Persist Security Info=False;Jet OLEDB:Database Password=tremol"),
       S("/z/zenrolintern.mdb"), true, true},
      {S("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/z/a.accdb"), S("/z/a.accdb"), false, false},
      {S("Provider=MSDASQL;Data Source=/z/ZENROL.MDB;"), S("/z/ZENROL.MDB"), false, false},
      {S("Data Source=") + db, db, false, false},
      // An existing SQLite file as data source counts as file whatever the provider.
      {S("Provider=MSDASQL.1;Data Source=") + db + S(";"), db, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cs.toStdString());
    const ZenrolTarget t = TranslateConnectionString(c.cs);
    EXPECT_EQ(t.kind, ZenrolTarget::Kind::File);
    EXPECT_EQ(t.file, c.file);
    EXPECT_EQ(t.readOnly, c.readOnly);
    EXPECT_EQ(t.exclusive, c.exclusive);
  }
}

// Each string is refused with a SqlError whose message names the reason: an unknown provider, no
// DSN or driver, no server, no file, a driver given as a path, FILEDSN, integrated security, or a
// user name with "=", a leading space or braces.
TEST(ZenrolConnectionString, UnusableStringsAreRefusedWithAReason) {
  struct Case {
    const char* cs;
    const char* reason;
  } cases[] = {
      {"Provider=OraOLEDB.Oracle;Data Source=orcl;",
       "Der Datenbank-Provider 'OraOLEDB.Oracle' wird nicht unterstützt."},
      {"Provider=MSDASQL.1;Persist Security Info=False", "weder eine Datenquelle (DSN) noch einen Treiber"},
      {"Provider=SQLOLEDB;Initial Catalog=z", "nennt keinen SQL Server"},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Mode=ReadWrite", "nennt keine Datenbankdatei"},
      {"Mode=ReadWrite;Password=x", "weder eine Datenbankdatei noch eine ODBC-Datenquelle"},
      {"Driver=/tmp/x.so;Database=z", "Der ODBC-Treiber '/tmp/x.so' wird nicht angenommen"},
      {"FILEDSN=/tmp/z.dsn", "Der Eintrag 'FILEDSN' der Verbindungszeichenfolge wird nicht angenommen"},
      {"Provider=SQLNCLI11;Data Source=s;Trusted_Connection=yes", "Integrated Security=SSPI"},
      {"Provider=MSDASQL;DSN=z;UID={a=b}", "Der Datenbankbenutzer 'a=b' kann nicht angemeldet werden"},
      {"Provider=MSDASQL;DSN=z;UID={ a}", "Der Datenbankbenutzer ' a' kann nicht angemeldet werden"},
      {"Provider=MSDASQL;DSN=z;UID={{a}}}", "Der Datenbankbenutzer '{a}' kann nicht angemeldet werden"},
  };
  for (const Case& c : cases) {
    try {
      TranslateConnectionString(S(c.cs));
      ADD_FAILURE() << "accepted: " << c.cs;
    } catch (const SqlError& e) {
      // Only containment is checked, so a message may carry more text around the reason.
      EXPECT_TRUE(e.message().contains(S(c.reason))) << e.message().toStdString();
    }
  }
}

TEST(ZenrolConnectionString, QtGetsTheStringInTheFormItExpects) {
  // Qt passes a string with DRIVER= or SERVER= on and puts "DSN=" in front
  // of anything else (or "FILEDSN=" when ".dsn" occurs).
  EXPECT_EQ(ZenrolOdbcConnection::qtDatabaseName(S("Driver={X};Server=h")), S("Driver={X};Server=h"));
  EXPECT_EQ(ZenrolOdbcConnection::qtDatabaseName(S("DSN=Zenrol;UID=u;PWD={p}")), S("Zenrol;UID=u;PWD={p}"));
  EXPECT_EQ(ZenrolOdbcConnection::qtDatabaseName(S("FILEDSN=/etc/z.dsn;UID=u")), S("/etc/z.dsn;UID=u"));
  // "a.dsnx" contains ".dsn", which Qt would take for a file DSN, and "Database=z" names none of
  // DSN, FILEDSN, DRIVER or SERVER, so both are refused.
  EXPECT_THROW(ZenrolOdbcConnection::qtDatabaseName(S("DSN=z;Database=a.dsnx")), SqlError);
  EXPECT_THROW(ZenrolOdbcConnection::qtDatabaseName(S("Database=z")), SqlError);
}

}  // namespace
