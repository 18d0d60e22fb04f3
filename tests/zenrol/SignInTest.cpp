// The sign-in check: the program administrator with the start-password rule,
// the internal users, the end conditions, and Zenrol users of the tiny demo
// school, also when their check has to wait until Zenrol is open.
#include <gtest/gtest.h>

#include <memory>

#include "core/settings/PasswordHashes.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/SignIn.h"
#include "zenrol/ZenrolLogin.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Zenrol sign-ins use the open demo school; the internal users are set up in a fresh tKibDat each
// time.
class SignInTest : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    // The global hash cost is saved before it is lowered to 4, so that the hashes in SetUp are
    // quick to make and TearDown can restore the cost for other tests.
    cost = PasswordHashCost();
    SetPasswordHashCost(4);
    central(kSchulnrEigner);
    kd = std::make_unique<tKibDat>();
    // The stored admin password is the hash of the start password; while it is, the admin can sign
    // in with it in any case.
    kd->AdminDaten.AdminPasswort = HashPassword(S("quarze"));
    // Slots 2 and 3 differ in name only by case and share a password: the later slot wins
    // ("Benutzer 3"), and the true flag of slot 3 shows up as B_AppRechte2.
    kd->AdminDaten.IntBenutzer[0] = {S("Anna"), HashPassword(S("pw-anna")), false};
    kd->AdminDaten.IntBenutzer[1] = {S("Bert"), HashPassword(S("gleich")), false};
    kd->AdminDaten.IntBenutzer[2] = {S("BERT"), HashPassword(S("gleich")), true};
  }
  void TearDown() override {
    SetPasswordHashCost(cost);
    ZenrolDemoTest::TearDown();
  }
  // Returns 0 for a sign-in and a failure code otherwise; the result is written into the fixture's
  // kd->BenutzerDaten.
  int check(const char* login, const char* password, bool asKibAdmin = false, bool asZenrolAdmin = false) {
    return CheckAnmeldung(*kd, S(login), S(password), asKibAdmin, asZenrolAdmin);
  }

  int cost = 10;
  std::unique_ptr<tKibDat> kd;
};

// One sign-in attempt with its expected code; when name is null, B_Name must stay empty
// afterwards.
struct Case {
  const char* login;
  const char* password;
  bool asZenrolAdmin;
  int code;
  const char* name;  // B_Name afterwards when signed in
};

}  // namespace

// Offline, the admin name and the start password both ignore case, internal users' passwords must
// match exactly, and asking for Zenrol admin rights refuses every user the program knows itself.
TEST_F(SignInTest, ProgramOwnUsersWithoutZenrol) {
  CloseZenrolDB();
  kd->OhneZenrolZugriff = true;
  const Case cases[] = {
      {"kibadmin", "Quarze", false, 0, "Kib-Administrator"},
      {"KibAdmin", "QUARZE", false, 0, "Kib-Administrator"},
      {"kibadmin", "quarze", false, 0, "Kib-Administrator"},
      {"kibadmin", "x", false, anmKibAdminPasswortFalsch, nullptr},
      {"kibadmin", "", false, anmKibAdminPasswortFalsch, nullptr},
      {"anna", "pw-anna", false, 0, "Benutzer 1"},
      {"anna", "PW-ANNA", false, zbPasswortFalsch, nullptr},
      {"anna", "", false, zbPasswortFalsch, nullptr},
      {"bert", "gleich", false, 0, "Benutzer 3"},  // the later slot wins
      {"anna", "pw-anna", true, zbPasswortFalsch, nullptr},
      {"kibadmin", "Quarze", true, zbPasswortFalsch, nullptr},
      {"otto", "x", false, zbPasswortFalsch, nullptr},  // offline: nobody else
      {"", "Quarze", false, anmKeinBenutzername, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.password);
    // Reset before each case so the name check sees only this attempt.
    kd->BenutzerDaten = tBenutzerdaten{};
    EXPECT_EQ(check(c.login, c.password, false, c.asZenrolAdmin), c.code);
    // Offline there is no Zenrol check to put off, so the deferred flag stays clear.
    EXPECT_FALSE(kd->CheckZenrolUser);
    EXPECT_EQ(kd->BenutzerDaten.B_Name, c.name ? S(c.name) : QString());
  }
}

TEST_F(SignInTest, NoInternalUserSignsInWithThePublishedStartPassword) {
  // What a settings file without the internal users gives: the names BN1..BN3
  // with the hash of the start password. KibAdmin keeps the first-run rule.
  for (int i = 0; i < 3; ++i)
    kd->AdminDaten.IntBenutzer[size_t(i)] = {QStringLiteral("BN%1").arg(i + 1), HashPassword(S("quarze")), true};
  // Slot 1 keeps the start password: typing it exactly gives anmNichtEingerichtet and any other
  // case gives zbPasswortFalsch; slots 2 and 3 get their own passwords.
  kd->AdminDaten.IntBenutzer[1] = {S("Carla"), HashPassword(S("Carla#2026")), false};
  kd->AdminDaten.IntBenutzer[2] = {S("Dora"), HashPassword(S("Zwanzig#Zeichen-lang")), false};
  const Case cases[] = {
      {"BN1", "quarze", false, anmNichtEingerichtet, nullptr},
      {"bn1", "quarze", false, anmNichtEingerichtet, nullptr},
      {"BN1", "Quarze", false, zbPasswortFalsch, nullptr},
      {"BN1", "irgendwas", false, zbPasswortFalsch, nullptr},
      {"Carla", "quarze", false, zbPasswortFalsch, nullptr},
      {"carla", "Carla#2026", false, 0, "Benutzer 2"},
      // A password of the full length the sign-in form takes.
      {"Dora", "Zwanzig#Zeichen-lang", false, 0, "Benutzer 3"},
      {"KibAdmin", "Quarze", false, 0, "Kib-Administrator"},
      {"niemand", "quarze", false, zbPasswortFalsch, nullptr},
  };
  kd->OhneZenrolZugriff = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.password);
    kd->BenutzerDaten = tBenutzerdaten{};
    EXPECT_EQ(check(c.login, c.password), c.code);
    EXPECT_EQ(kd->BenutzerDaten.B_Name, c.name ? S(c.name) : QString());
    // A refused attempt must not leave planning rights behind.
    if (c.code != 0) {
      EXPECT_FALSE(kd->BenutzerDaten.B_AppRechte) << "no planning rights without a sign-in";
    }
  }
}

// B_LoginName takes the stored spelling ("anna" becomes "Anna", "KIBADMIN" becomes "KibAdmin"),
// while B_PW holds the password as it was typed.
TEST_F(SignInTest, SignedInRecordsOfTheOwnUsers) {
  kd->OhneZenrolZugriff = true;
  ASSERT_EQ(check("BERT", "gleich"), 0);
  const tBenutzerdaten& b = kd->BenutzerDaten;
  EXPECT_EQ(b.B_LoginName, S("BERT"));
  EXPECT_EQ(b.B_PW, S("gleich"));
  EXPECT_TRUE(b.B_InternUser);
  EXPECT_FALSE(b.B_InternAdmin);
  EXPECT_TRUE(b.B_AppRechte);
  EXPECT_TRUE(b.B_AppRechte2);  // "UV" of slot 3
  EXPECT_EQ(b.B_AbtKlassen, S("alle"));

  ASSERT_EQ(check("anna", "pw-anna"), 0);
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("Anna"));
  EXPECT_FALSE(kd->BenutzerDaten.B_AppRechte2);

  ASSERT_EQ(check("KIBADMIN", "quarze"), 0);
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("KibAdmin"));
  EXPECT_TRUE(kd->BenutzerDaten.B_InternAdmin);
  EXPECT_TRUE(kd->BenutzerDaten.B_AppRechte2);
}

// Once the stored hash is of some other password, only an exact match is accepted; a stored
// "QUARZE" counts as an own password, so "quarze" is refused.
TEST_F(SignInTest, TheStartPasswordRuleEndsWithTheFirstOwnPassword) {
  kd->OhneZenrolZugriff = true;
  kd->AdminDaten.AdminPasswort = HashPassword(S("Neu#2026a"));
  EXPECT_EQ(check("kibadmin", "Neu#2026a"), 0);
  for (const char* wrong : {"neu#2026a", "NEU#2026A", "Quarze", "quarze"})
    EXPECT_EQ(check("kibadmin", wrong), anmKibAdminPasswortFalsch) << wrong;
  // A stored password that is the start password in another case is an own
  // password: only exactly it.
  kd->AdminDaten.AdminPasswort = HashPassword(S("QUARZE"));
  EXPECT_EQ(check("kibadmin", "QUARZE"), 0);
  EXPECT_EQ(check("kibadmin", "quarze"), anmKibAdminPasswortFalsch);
}

// For Zenrol users the login name ignores case and the password does not; the admin request needs
// Zenrol admin rights, and a user outside the group or an unknown user gets its own code.
TEST_F(SignInTest, ZenrolUsersOfTheOpenDemoSchool) {
  const Case cases[] = {
      {"kibano", "kibano", false, 0, nullptr},
      {"KIBANO", "kibano", false, 0, nullptr},
      {"kibano", "Kibano", false, zbPasswortFalsch, nullptr},
      {"admin", "admin", true, 0, nullptr},
      {"kibano", "kibano", true, anmKeineAdminRechte, nullptr},
      {"sekretariat", "sekretariat", false, zbNichtInGruppe, nullptr},
      {"niemand", "x", false, zbUnbekannt, nullptr},
      {"anna", "falsch", false, zbPasswortFalsch, nullptr},  // an own user is never looked up in Zenrol
  };
  kibtest::DialogScript noDialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.password);
    EXPECT_EQ(check(c.login, c.password, false, c.asZenrolAdmin), c.code);
    EXPECT_FALSE(kd->CheckZenrolUser);
  }
  // A Zenrol user gets B_AppRechte2 and is not an internal user.
  ASSERT_EQ(check("kibano", "kibano"), 0);
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("kibano"));
  EXPECT_TRUE(kd->BenutzerDaten.B_AppRechte2);
  EXPECT_FALSE(kd->BenutzerDaten.B_InternUser);
}

// With Zenrol closed, a user the program does not know is accepted for now with 0, the name is
// recorded and CheckZenrolUser is set; the password is checked once Zenrol is open again.
TEST_F(SignInTest, WithZenrolClosedTheCheckWaitsForTheStartUp) {
  CloseZenrolDB();
  kibtest::DialogScript noDialogs;
  ASSERT_EQ(check("kibano", "Kibano"), 0);  // wrong case, not known yet
  EXPECT_TRUE(kd->CheckZenrolUser);
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("kibano"));

  openDemo();
  central(kSchulnrEigner);
  // The wrong case is only caught at this later check; the code is returned and the flag stays
  // set.
  EXPECT_EQ(CheckDeferredZenrolUser(*kd), zbPasswortFalsch);
  EXPECT_TRUE(kd->CheckZenrolUser) << "a refused user stays unchecked";

  CloseZenrolDB();
  ASSERT_EQ(check("kibano", "kibano"), 0);
  ASSERT_TRUE(kd->CheckZenrolUser);
  openDemo();
  central(kSchulnrEigner);
  // A passed deferred check clears the flag and grants B_AppRechte2.
  EXPECT_EQ(CheckDeferredZenrolUser(*kd), 0);
  EXPECT_FALSE(kd->CheckZenrolUser);
  EXPECT_TRUE(kd->BenutzerDaten.B_AppRechte2);

  // A deferred check that was not asked for changes nothing.
  kd->BenutzerDaten.B_Name = S("bleibt");
  // With the flag clear, the call returns 0 without touching BenutzerDaten.
  EXPECT_EQ(CheckDeferredZenrolUser(*kd), 0);
  EXPECT_EQ(kd->BenutzerDaten.B_Name, S("bleibt"));
}

// Each listed code yields an instruction and a content text; any other code returns false.
TEST(SignInMessages, EachFailureCodeHasItsTextAndOthersNone) {
  const struct {
    int code;
    const char* instruction;
    const char* content;
  } cases[] = {
      {-9, "Fehler bei der KibAdmin - Anmeldung", "Passwort falsch."},
      {-6, "Fehler bei der Zenrol - Anmeldung", "Zenrol-Benutzergruppe \"Kibano\" nicht gefunden."},
      {-4, "Fehler bei der Zenrol - Anmeldung", "Fehler bei Zugriff auf Zenrol-Datenbank."},
      {-3, "Fehler bei der Zenrol - Anmeldung", "Zenrol-Datenbank nicht geöffne.t"},
      {-1, "Fehler bei der Zenrol - Anmeldung", "Benutzer nicht in Zenrol-Datenbank."},
      {anmNichtEingerichtet, "Fehler bei der Kibano - Anmeldung",
       "Der Benutzer ist nicht eingerichtet: Er hat noch das Startkennwort. Der Programmadministrator KibAdmin legt "
       "sein Kennwort unter \"Zenrol-Zugriff\" fest."},
  };
  // Shared by every case; each successful call overwrites both texts.
  QString instruction, content;
  for (const auto& c : cases) {
    ASSERT_TRUE(AnmeldeFehlerText(c.code, instruction, content)) << c.code;
    EXPECT_EQ(instruction, S(c.instruction));
    EXPECT_EQ(content, S(c.content));
  }
  for (int code : {0, 5, -10, 7}) EXPECT_FALSE(AnmeldeFehlerText(code, instruction, content)) << code;
}
