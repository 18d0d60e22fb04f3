// Sign-in of Zenrol users against the tiny demo school: every result code,
// groups, department classes, the legacy password form and the owner school.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "core/settings/PasswordHashes.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/ZenrolLogin.h"
#include "zenrol/ZenrolQueries.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;
using kib::demoschool::kSecondSchulnrEigner;

namespace {

// Turns UTF-8 literals such as "Ölberg" into QString without depending on the source encoding.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ZenrolLoginTest : public ZenrolDemoTest {
 protected:
  int check(const QString& login, const QString& password, bool checkPassword = true) {
    // Always asks for program group "Kibano" and teaching group "Kibano-UV" with ";" as separator.
    // The false means the result is not copied into access.ZentralUser.
    return CheckZenrolBenutzer(false, login, password, S("Kibano"), S("Kibano-UV"), S(";"), user, access,
                               checkPassword);
  }
  void sql(const QString& statement, const QVariantList& params = {}) { conZenrol()->execute(statement, params); }

  // Filled by each check call and read by the expectations right after it.
  tBenutzerdaten user;
  tZenrolZugriff access;
};

// The classes of the visible departments that "abtl" heads, in table order.
QString DemoAbtlKlassen() {
  // Collects the IDs of the owner school's visible departments (Sichtbar "+") that "abtl" heads.
  QList<qint64> deps;
  const Table& abt = DemoTable("EigeneSchule_Abteilungen");
  for (size_t i = 0; i < abt.rows.size(); ++i)
    if (Int(abt.at(i, u"SchulnrEigner")) == kSchulnrEigner && Text(abt.at(i, u"AbteilungsLeiter")) == S("abtl") &&
        Text(abt.at(i, u"Sichtbar")) == S("+"))
      deps << Int(abt.at(i, u"ID"));
  QString out;
  const Table& kl = DemoTable("EigeneSchule_Abt_Kl");
  // Only visible class rows of those departments count; each class is added with a leading ";".
  for (size_t i = 0; i < kl.rows.size(); ++i)
    if (Int(kl.at(i, u"SchulnrEigner")) == kSchulnrEigner && Text(kl.at(i, u"Sichtbar")) == S("+") &&
        deps.contains(Int(kl.at(i, u"Abteilung_ID"))))
      out += S(";") + Text(kl.at(i, u"Klasse"));
  // Classes 5a and 6b give ";5a;6b;", and no class gives an empty string rather than ";".
  return out.isEmpty() ? out : out + S(";");
}

struct LoginCase {
  const char* login;
  const char* password;
  int code;
  bool zenrolAdmin;
  bool appRechte;
  bool appRechte2;
  // Empty when the login must leave the record without a login name.
  const char* loginAfter;  // B_LoginName afterwards
};

TEST_F(ZenrolLoginTest, DemoUsersOfTheOwnerSchool) {
  central(kSchulnrEigner);
  // "KIBANO" finds the account whatever the case and takes its stored spelling. The quoted login
  // string must be treated as an unknown name, not as SQL. "sekretariat" is known but in neither
  // group, so its record stays filled.
  const LoginCase cases[] = {
      {"admin", "admin", zbAngemeldet, true, true, true, "admin"},
      {"kibano", "kibano", zbAngemeldet, false, true, true, "kibano"},
      {"KIBANO", "kibano", zbAngemeldet, false, true, true, "kibano"},  // stored spelling
      {"lehrer", "lehrer", zbAngemeldet, false, true, false, "lehrer"},
      {"abtl", "abtl", zbAngemeldet, false, true, true, "abtl"},
      {"sekretariat", "sekretariat", zbNichtInGruppe, false, false, false, "sekretariat"},  // record kept
      {"kibano", "Kibano", zbPasswortFalsch, false, false, false, ""},
      {"kibano", "kibano2", zbPasswortFalsch, false, false, false, ""},  // the other school's password
      {"kibano", "", zbPasswortFalsch, false, false, false, ""},
      {"altkonto", "altkonto", zbPasswortFalsch, false, false, false, ""},  // empty hash, legacy value ignored
      {"altkonto", "", zbPasswortFalsch, false, false, false, ""},
      {"niemand", "x", zbUnbekannt, false, false, false, ""},
      {"kibano' OR '1'='1", "x", zbUnbekannt, false, false, false, ""},
  };
  kibtest::DialogScript noDialogs;
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.password);
    user = tBenutzerdaten{};
    // A name set in advance shows whether a refused login clears the record.
    user.B_Name = S("vorher");
    EXPECT_EQ(check(S(c.login), S(c.password)), c.code);
    EXPECT_EQ(user.B_LoginName, S(c.loginAfter));
    EXPECT_EQ(user.B_ZenrolAdmin, c.zenrolAdmin);
    EXPECT_EQ(user.B_AppRechte, c.appRechte);
    EXPECT_EQ(user.B_AppRechte2, c.appRechte2);
    EXPECT_FALSE(user.B_InternUser);
    EXPECT_FALSE(user.B_InternAdmin);
    if (c.code == zbAngemeldet) {
      EXPECT_EQ(user.B_PW, S(c.password));
    }
    // Only signed-in and not-in-group results keep the record; every other result must empty it.
    if (c.code != zbAngemeldet && c.code != zbNichtInGruppe) {
      EXPECT_TRUE(user.B_Name.isEmpty());
    }
  }

  user = tBenutzerdaten{};
  ASSERT_EQ(check(S("admin"), S("admin")), zbAngemeldet);
  // An administrator gets "alle" instead of a class list.
  EXPECT_EQ(user.B_AbtKlassen, S("alle"));
  EXPECT_EQ(user.B_Name, S("Administrator"));
  ASSERT_EQ(check(S("abtl"), S("abtl")), zbAngemeldet);
  // Makes sure the demo data has classes for "abtl", so the comparison below cannot pass as empty
  // against empty.
  ASSERT_FALSE(DemoAbtlKlassen().isEmpty());
  EXPECT_EQ(user.B_AbtKlassen, DemoAbtlKlassen()) << "the hidden department's classes do not count";
  EXPECT_EQ(user.B_UserPrivileges, S("11;12;21;22;91;"));
  ASSERT_EQ(check(S("kibano"), S("kibano")), zbAngemeldet);
  EXPECT_TRUE(user.B_AbtKlassen.isEmpty());
}

TEST_F(ZenrolLoginTest, TheOtherSchoolSignsInWithItsOwnUsers) {
  // The second school has users with the same login names but other passwords, and no "lehrer".
  central(kSecondSchulnrEigner);
  kibtest::DialogScript noDialogs;
  EXPECT_EQ(check(S("kibano"), S("kibano2")), zbAngemeldet);
  EXPECT_TRUE(user.B_AppRechte);
  EXPECT_TRUE(user.B_AppRechte2);
  EXPECT_EQ(check(S("kibano"), S("kibano")), zbPasswortFalsch);
  EXPECT_EQ(check(S("lehrer"), S("lehrer")), zbUnbekannt);
  EXPECT_EQ(check(S("admin"), S("admin2")), zbAngemeldet);
  EXPECT_TRUE(user.B_ZenrolAdmin);
  // "abtl" heads a department of the other school only.
  EXPECT_EQ(GetAbteilungsKlassen(S("abtl"), S(",")), S(",5a,"));
}

TEST_F(ZenrolLoginTest, EmptyLoginAndClosedDatabase) {
  user.B_LoginName = S("bleibt");
  // An empty login is refused before the database is touched.
  EXPECT_EQ(check(QString(), S("x")), zbKeinLogin);
  EXPECT_EQ(user.B_LoginName, S("bleibt")) << "left untouched";

  CloseZenrolDB();
  // With the database closed, the result is "not connected" and the login name is cleared.
  EXPECT_EQ(check(S("kibano"), S("kibano")), zbNichtVerbunden);
  EXPECT_TRUE(user.B_LoginName.isEmpty());
}

TEST_F(ZenrolLoginTest, AFailingUsersQueryIsReported) {
  // Without the Users table the user query fails. The one dialog gets mrOk, and exactly one
  // protocol row is written.
  sql(S("DROP TABLE Users"));
  kibtest::DialogScript script({mrOk});
  EXPECT_EQ(check(S("kibano"), S("kibano")), zbAbfrageFehler);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction, S("Fehler bei Datenbankabfrage"));
  EXPECT_EQ(protocolRows(), 1);
  EXPECT_TRUE(user.B_LoginName.isEmpty());
}

TEST_F(ZenrolLoginTest, FailedGroupOrDepartmentLookUpShowsNothingAndCountsAsNotFound) {
  struct Case {
    const char* dropped;
    const char* login;
    int code;
    bool appRechte;
  } cases[] = {
      {"Usergroups", "kibano", zbGruppeFehlt, false},
      {"EigeneSchule_Abteilungen", "abtl", zbAngemeldet, true},
      {"EigeneSchule_Abt_Kl", "abtl", zbAngemeldet, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropped);
    // Each case drops a table, so the demo file is written anew and reopened first.
    CloseZenrolDB();
    ASSERT_TRUE(QFile::remove(demo));
    WriteDemoZenrol(demo);
    openDemo();
    sql(S("DROP TABLE ") + S(c.dropped));
    const int before = protocolRows();
    kibtest::DialogScript noDialogs;
    // A failed group lookup refuses with zbGruppeFehlt. A failed department lookup still signs in,
    // but with no class list. Neither shows a dialog.
    EXPECT_EQ(check(S(c.login), S(c.login)), c.code);
    EXPECT_EQ(user.B_LoginName, S(c.login));
    EXPECT_EQ(user.B_AppRechte, c.appRechte);
    EXPECT_TRUE(user.B_AbtKlassen.isEmpty());
    // At least one row, because the failure may be logged more than once.
    EXPECT_GE(protocolRows(), before + 1) << "the failure leaves a protocol row";
    EXPECT_TRUE(protocolText().contains(S("Fehler bei Datenbankabfrage")));
  }
}

TEST_F(ZenrolLoginTest, PasswordCheckSwitchedOffAndCopyToAccess) {
  central(kSchulnrEigner);
  kibtest::DialogScript noDialogs;
  // With the password check off, even an empty password signs in.
  EXPECT_EQ(check(S("kibano"), QString(), false), zbAngemeldet);
  // Set before the call to show that copying into ZentralUser keeps the school number.
  access.ZentralUser.SchulNr = S("999101");
  ASSERT_EQ(
      CheckZenrolBenutzer(true, S("Lehrer"), S("lehrer"), S("Kibano"), S("Kibano-UV"), S(";"), user, access, true),
      zbAngemeldet);
  EXPECT_EQ(access.ZentralUser.B_LoginName, S("lehrer"));
  EXPECT_EQ(access.ZentralUser.B_Name, user.B_Name);
  EXPECT_EQ(access.ZentralUser.B_PW, S("lehrer"));
  EXPECT_EQ(access.ZentralUser.B_Privileges, S("11;21;91;"));
  EXPECT_EQ(access.ZentralUser.SchulNr, S("999101"));
}

TEST_F(ZenrolLoginTest, MissingGroups) {
  kibtest::DialogScript noDialogs;
  // Removes only the teaching group, so the program right stays.
  sql(S("DELETE FROM Usergroups WHERE UG_Bezeichnung = ?"), {S("Kibano-UV")});
  EXPECT_EQ(check(S("kibano"), S("kibano")), zbAngemeldet);
  EXPECT_TRUE(user.B_AppRechte);
  EXPECT_FALSE(user.B_AppRechte2) << "a missing teaching group only clears that right";

  sql(S("DELETE FROM Usergroups WHERE UG_Bezeichnung = ?"), {S("Kibano")});
  // Without the program group the login is refused, but the record stays filled.
  EXPECT_EQ(check(S("kibano"), S("kibano")), zbGruppeFehlt);
  EXPECT_EQ(user.B_LoginName, S("kibano")) << "the record stays filled";
  EXPECT_FALSE(user.B_AppRechte);
  EXPECT_EQ(check(S("admin"), S("admin")), zbAngemeldet) << "administrators need no group";

  // Without a program group nobody is refused, and nobody gets the right.
  EXPECT_EQ(CheckZenrolBenutzer(false, S("kibano"), S("kibano"), QString(), S("Kibano-UV"), S(";"), user, access, true),
            zbAngemeldet);
  EXPECT_FALSE(user.B_AppRechte);
}

TEST_F(ZenrolLoginTest, AdministratorsByNameGroupOrPrivilege) {
  struct {
    const char* groups;
    const char* privileges;
    bool admin;
    int code;
  } const cases[] = {
      {"3;1", "", true, zbAngemeldet},       {"11", "", false, zbNichtInGruppe},
      {"3", "11,12,23", true, zbAngemeldet},  // separator detected
      {"3", "123;", false, zbNichtInGruppe},  // 123 is not 23
      {"3", "11;$;", true, zbAngemeldet},    {"3; 4", "11;", false, zbAngemeldet},
      {"", "", false, zbNichtInGruppe},
  };
  kibtest::DialogScript noDialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.groups) + " / " + c.privileges);
    sql(S("UPDATE Users SET US_UserGroups = ?, US_Privileges = ? WHERE US_LoginName = ?"),
        {S(c.groups), S(c.privileges), S("sekretariat")});
    EXPECT_EQ(check(S("sekretariat"), S("sekretariat")), c.code);
    EXPECT_EQ(user.B_ZenrolAdmin, c.admin);
    // "alle" goes with administrator status in every case.
    EXPECT_EQ(user.B_AbtKlassen == S("alle"), c.admin);
  }
  // The name "admin" in any case is enough.
  sql(S("UPDATE Users SET US_UserGroups = ?, US_Privileges = ? WHERE US_LoginName = ?"), {S(""), S(""), S("admin")});
  // Group and privileges are emptied, so only the login name "admin" can make this an
  // administrator.
  EXPECT_EQ(check(S("ADMIN"), S("admin")), zbAngemeldet);
  EXPECT_TRUE(user.B_ZenrolAdmin);
  EXPECT_EQ(user.B_AbtKlassen, S("alle"));
}

TEST_F(ZenrolLoginTest, LegacyPasswordsWithoutAHashColumn) {
  // Rebuilds Users without the hash column, so only the legacy password column can be checked.
  sql(
      S("CREATE TABLE UsersAlt AS SELECT ID, SchulnrEigner, US_LoginName, US_Name, US_UserGroups, US_Privileges, "
        "US_Password FROM Users"));
  sql(S("DROP TABLE Users"));
  sql(S("ALTER TABLE UsersAlt RENAME TO Users"));
  // "nml" is the scrambled form of "abc", so "lehrer" now signs in with "abc".
  sql(S("UPDATE Users SET US_Password = ? WHERE US_LoginName = ?"), {S("nml"), S("lehrer")});
  kibtest::DialogScript noDialogs;
  EXPECT_EQ(check(S("altkonto"), S("altkonto")), zbAngemeldet);
  EXPECT_EQ(check(S("altkonto"), S("Altkonto")), zbPasswortFalsch);
  EXPECT_EQ(check(S("lehrer"), S("abc")), zbAngemeldet);
  EXPECT_EQ(check(S("lehrer"), S("abcd")), zbPasswortFalsch);
  // kibano has no legacy value in the rebuilt table, and even the empty password is refused.
  EXPECT_EQ(check(S("kibano"), S("")), zbPasswortFalsch) << "no legacy value: not even the empty password";
  EXPECT_EQ(check(S("kibano"), S("kibano")), zbPasswortFalsch);
}

TEST(ZenrolPasswords, LegacyScramblingAndHashChecks) {
  EXPECT_EQ(UnscrambleZenrolPassword(S("abc")), S("nml"));
  const QString mixed = S("Ä\tx\x1f!");
  EXPECT_EQ(UnscrambleZenrolPassword(mixed).size(), mixed.size());
  EXPECT_EQ(UnscrambleZenrolPassword(mixed).at(1), QChar(u'\t')) << "control characters stay";
  EXPECT_EQ(UnscrambleZenrolPassword(UnscrambleZenrolPassword(mixed)), mixed);

  // A low cost keeps the hashing in the test fast.
  SetPasswordHashCost(4);
  const QString hash = HashPassword(S("geheim"));
  ASSERT_FALSE(hash.isEmpty());
  EXPECT_TRUE(CheckBCryptPassword(S("geheim"), hash));
  EXPECT_FALSE(CheckBCryptPassword(S("Geheim"), hash));
  EXPECT_FALSE(CheckBCryptPassword(QString(), hash));
  EXPECT_FALSE(CheckBCryptPassword(QString(), QString())) << "an empty hash never accepts";
  EXPECT_FALSE(CheckBCryptPassword(S("x"), QString()));
  // Plain text in the hash position is refused.
  EXPECT_FALSE(CheckBCryptPassword(S("geheim"), S("geheim")));

  kib::SqlRows rows;
  rows.columns = QStringList{S("US_LoginName"), S("US_Password"), S("US_PasswordHash")};
  rows.rows.append(QVariantList{S("a"), S("nml"), hash});
  rows.rows.append(QVariantList{S("b"), S("nml"), QVariant()});
  // The last argument picks the row. Row 0 has a hash, so the hash decides and the legacy value
  // "nml" is ignored.
  EXPECT_TRUE(CheckZenrolPassword(S("geheim"), rows, 0));
  EXPECT_FALSE(CheckZenrolPassword(S("abc"), rows, 0)) << "the hash column wins";
  // Row 1 has the legacy value, but its hash is NULL, so the password is refused.
  EXPECT_FALSE(CheckZenrolPassword(S("abc"), rows, 1)) << "an empty hash refuses even with a legacy value";
}

}  // namespace
