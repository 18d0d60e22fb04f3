// Both sign-in dialogs driven offscreen: the program's own users on a fresh
// settings file, Zenrol users of the open demo school, the deferred check,
// the five-failure end, and the central edition with the tests' own
// interface library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/base/Messages.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "tests/support/WidgetDriver.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/gui/FormDriver.h"
#include "zenrol/SignIn.h"
#include "zenrol/ZenrolUA.h"
#include "zenrol/gui/LoginDialogs.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;

namespace {

// Builds QStrings from UTF-8 literals, so the texts compared below match what the dialogs show.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Driver = FormDriver<TfLoginBasis>;

// Types login and password and presses "Anmelden".
Driver::Step Anmelden(const char* login, const char* password) {
  // Captures the two pointers themselves; callers pass string literals, which live as long as the
  // step.
  return [login, password](TfLoginBasis& f) {
    // A read-only name edit keeps its preset, as in KibAdmin mode, where the login is fixed.
    if (!f.aeBN()->isReadOnly()) f.aeBN()->setText(S(login));
    f.aePW()->setText(S(password));
    // Pressing the button runs the sign-in check; a failure leaves the form open, so the next step
    // acts on the same form.
    f.agb_Speichern()->click();
  };
}
// "Abbrechen", answered Yes by the dialog script.
Driver::Step Abbrechen() {
  // The dialog then asks kFrage; the script's next answer decides whether it closes (Yes) or stays
  // open for another step (No).
  return [](TfLoginBasis& f) { f.agb_Abbrechen()->click(); };
}

// Only instruction and content are compared; titles are checked separately where a test needs
// them.
struct Meldung {
  QString instruction;
  QString content;
};

// Copies the messages in the order the script answered them.
QList<Meldung> Gezeigt(const kibtest::DialogScript& script) {
  QList<Meldung> out;
  for (const auto& d : script.shown()) out.append({d.instruction, d.content});
  return out;
}

// A count mismatch stops this helper before any indexing; a fatal assertion in a void helper
// returns from the helper only, so the calling test goes on. The index streamed with each check
// names the message that differs.
void ExpectMeldungen(const kibtest::DialogScript& script, const QList<Meldung>& expected) {
  const QList<Meldung> shown = Gezeigt(script);
  ASSERT_EQ(shown.size(), expected.size());
  for (qsizetype i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].instruction, expected[i].instruction) << i;
    EXPECT_EQ(shown[i].content, expected[i].content) << i;
  }
}

// The question asked on cancelling, with no content; it takes one scripted answer.
const Meldung kFrage{S("Wollen Sie diesen Dialog wirklich abbrechen?"), QString()};
// Shown after the fifth failed sign-in; its OK ends the dialog with false, with no cancel step
// needed.
const Meldung kAbbruch{S("IDENTIFIKATIONSFEHLER - Programmabbruch"), QString()};

// Failures reported under the Zenrol heading, which also covers unknown names while the Zenrol
// database is closed, as the "unknown" case shows.
Meldung Zenrol(const char* content) { return {S("Fehler bei der Zenrol - Anmeldung"), S(content)}; }

// Each test starts with the demo school open through ZenrolDemoTest and a settings file newly
// created in the temporary directory, so the start password is in force.
class LoginDialogTest : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    // The hash cost is set for the whole process, so the old value is kept here and put back in
    // TearDown.
    cost = PasswordHashCost();
    SetPasswordHashCost(4);
    central(kSchulnrEigner);
    kd = std::make_unique<tKibDat>();
    kd->SVPath = tmp.path() + u'/';
    bool isNew = false;
    ASSERT_TRUE(ReadKibanoIni(*kd, isNew));
    // The directory holds no settings file yet; without a new one the start-password cases below
    // would not hold.
    ASSERT_TRUE(isNew);
  }
  void TearDown() override {
    SetPasswordHashCost(cost);
    ZenrolDemoTest::TearDown();
  }
  int cost = 10;
  // Fresh per test; the table test below also resets BenutzerDaten between runs of the dialog.
  std::unique_ptr<tKibDat> kd;
};

}  // namespace

// With the Zenrol database closed and Zenrol access off, only the program's own users are checked:
// the KibAdmin login is trimmed and case-blind, a wrong KibAdmin password has its own heading, any
// other name fails under the Zenrol heading, and a name of blanks counts as missing.
TEST_F(LoginDialogTest, OwnUsersOfAFreshInstallationOffline) {
  CloseZenrolDB();
  kd->OhneZenrolZugriff = true;
  // answers feeds the message boxes in order and shown lists what they must display. In "five",
  // four failures and a fifth give five messages and the abort a sixth, hence six OKs.
  const struct {
    const char* name;
    QList<Driver::Step> steps;
    QList<int> answers;
    bool result;
    QList<Meldung> shown;
  } cases[] = {
      {"admin", {Anmelden(" kibadmin ", "Quarze")}, {}, true, {}},
      {"admin wrong",
       {Anmelden("kibadmin", "x"), Abbrechen()},
       {mrOk, mrYes},
       false,
       {{S("Fehler bei der KibAdmin - Anmeldung"), S("Passwort falsch.")}, kFrage}},
      {"unknown", {Anmelden("otto", "x"), Abbrechen()}, {mrOk, mrYes}, false, {Zenrol("Passwort falsch."), kFrage}},
      {"empty",
       {Anmelden("  ", "x"), Abbrechen()},
       {mrOk, mrYes},
       false,
       {Zenrol("Benutzername nicht angegeben."), kFrage}},
      {"five",
       {Anmelden("otto", "x"), Anmelden("otto", "x"), Anmelden("otto", "x"), Anmelden("otto", "x"),
        Anmelden("kibadmin", "y")},
       {mrOk, mrOk, mrOk, mrOk, mrOk, mrOk},
       false,
       {Zenrol("Passwort falsch."),
        Zenrol("Passwort falsch."),
        Zenrol("Passwort falsch."),
        Zenrol("Passwort falsch."),
        {S("Fehler bei der KibAdmin - Anmeldung"), S("Passwort falsch.")},
        kAbbruch}},
      {"no then yes", {Abbrechen(), Abbrechen()}, {mrNo, mrYes}, false, {kFrage, kFrage}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the user signed in by the previous case, so it cannot make this case pass.
    kd->BenutzerDaten = tBenutzerdaten{};
    kibtest::DialogScript script(c.answers);
    Driver driver(c.steps);
    kibtest::ModalWatchdog watchdog;
    // The two false arguments select neither KibAdmin mode nor Zenrol-admin mode; later tests
    // switch each on.
    EXPECT_EQ(ShowLoginDialog(nullptr, false, false, *kd), c.result);
    // Zero shows every step ran; a form shown once more than the steps already fails inside the
    // driver.
    EXPECT_EQ(driver.remaining(), 0);
    ExpectMeldungen(script, c.shown);
  }
  // Name and start password in capitals are admitted too, and the stored login takes the spelling
  // "KibAdmin".
  kd->BenutzerDaten = tBenutzerdaten{};
  kibtest::DialogScript none;
  Driver driver({Anmelden("KIBADMIN", "QUARZE")});
  ASSERT_TRUE(ShowLoginDialog(nullptr, false, false, *kd));
  EXPECT_EQ(kd->BenutzerDaten.B_Name, S("Kib-Administrator"));
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("KibAdmin"));
  EXPECT_TRUE(kd->BenutzerDaten.B_InternAdmin);
}

// The open demo school checks its own users: password case matters, membership of the group
// "Kibano" is required, and the Zenrol-admin mode asks for admin rights.
TEST_F(LoginDialogTest, ZenrolUsersOfTheOpenDemoSchool) {
  {
    kibtest::DialogScript script({mrOk, mrYes});
    Driver driver({Anmelden("kibano", "Kibano"), Abbrechen()});
    // The password differs from the right one only in the case of its first letter, and is
    // refused.
    EXPECT_FALSE(ShowLoginDialog(nullptr, false, false, *kd));
    ExpectMeldungen(script, {Zenrol("Passwort falsch."), kFrage});
  }
  {
    kibtest::DialogScript script({mrOk});
    // The first user is refused for the group and the second admitted; CheckZenrolUser stays false
    // because Zenrol has already checked this user.
    Driver driver({Anmelden("sekretariat", "sekretariat"), Anmelden("kibano", "kibano")});
    ASSERT_TRUE(ShowLoginDialog(nullptr, false, false, *kd));
    ExpectMeldungen(script, {Zenrol("Benutzer nicht in der Zenrol-Benutzergruppe \"Kibano\".")});
    EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("kibano"));
    EXPECT_FALSE(kd->CheckZenrolUser);
  }
  {
    // Zenrol-admin mode: a demo user without admin rights, and an internal
    // user's name with its right password, are both refused.
    kd->AdminDaten.IntBenutzer[0] = {S("Anna"), HashPassword(S("pw-anna")), true};
    QString titel;
    kibtest::DialogScript script({mrOk, mrOk});
    // Reads the title first, then runs an ordinary sign-in step by calling it directly.
    Driver driver({[&titel](TfLoginBasis& f) {
                     titel = f.windowTitle();
                     Anmelden("kibano", "kibano")(f);
                   },
                   Anmelden("anna", "pw-anna"), Anmelden("admin", "admin")});
    // The third argument true selects Zenrol-admin mode; "anna" is refused under the Zenrol
    // heading although she is an internal user with that password.
    ASSERT_TRUE(ShowLoginDialog(nullptr, false, true, *kd));
    EXPECT_EQ(titel, S("Als Zenrol-Admin anmelden!"));
    ExpectMeldungen(script, {Zenrol("Benutzer hat keine Administrationsrechte."), Zenrol("Passwort falsch.")});
    EXPECT_TRUE(kd->BenutzerDaten.B_ZenrolAdmin);
  }
}

// With the Zenrol database closed but Zenrol access left on, any name is taken and CheckZenrolUser
// is set, so the start-up has to check the user afterwards.
TEST_F(LoginDialogTest, WithZenrolClosedAnyLoginIsAdmittedUntilTheStartUpChecksIt) {
  CloseZenrolDB();
  kibtest::DialogScript none;
  Driver driver({Anmelden("wer-auch-immer", "x")});
  ASSERT_TRUE(ShowLoginDialog(nullptr, false, false, *kd));
  EXPECT_TRUE(kd->CheckZenrolUser);
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("wer-auch-immer"));
}

// In KibAdmin mode StartBN is ignored and the login is fixed, while StartPW is preset and the
// focus already rests on the password, so pressing the button alone signs in.
TEST_F(LoginDialogTest, AsKibAdminTheLoginIsFixedAndThePresetsAreOffered) {
  kd->StartBN = S("otto");
  kd->StartPW = S("Quarze");
  QString titel, bn, pw;
  bool readOnly = false, pwFocus = false;
  kibtest::DialogScript none;
  Driver driver({[&](TfLoginBasis& f) {
    titel = f.windowTitle();
    bn = f.aeBN()->text();
    pw = f.aePW()->text();
    readOnly = f.aeBN()->isReadOnly();
    pwFocus = f.focusWidget() == f.aePW();
    f.agb_Speichern()->click();
  }});
  ASSERT_TRUE(ShowLoginDialog(nullptr, true, false, *kd));
  EXPECT_EQ(titel, S("Als KibAdmin anmelden!"));
  EXPECT_EQ(bn, S("KibAdmin"));
  EXPECT_EQ(pw, S("Quarze"));
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(pwFocus);
  EXPECT_TRUE(kd->BenutzerDaten.B_InternAdmin);
}

// Enter accepts the form only when both fields hold text, whichever edit it is pressed in;
// otherwise the form stays visible and not accepted.
TEST(LoginForm, EnterMovesOnUntilBothFieldsAreFilled) {
  const struct {
    const char* bn;
    const char* pw;
    bool inPW;  // Enter pressed in the password edit
    bool accepted;
  } cases[] = {
      {"otto", "", false, false}, {"otto", "x", false, true}, {"", "x", true, false},
      {"otto", "x", true, true},  {"", "", false, false},
  };
  for (const auto& c : cases) {
    // A new form per case, so result() starts out as not accepted.
    TfLogin f;
    EXPECT_EQ(f.windowTitle(), S("Kibano - Zugangskontrolle"));
    EXPECT_EQ(f.aeBN()->maxLength(), 20);
    EXPECT_EQ(f.aePW()->echoMode(), QLineEdit::Password);
    f.show();
    f.aeBN()->setText(S(c.bn));
    f.aePW()->setText(S(c.pw));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(c.inPW ? f.aePW() : f.aeBN(), &enter);
    EXPECT_EQ(f.result() == QDialog::Accepted, c.accepted) << c.bn << "/" << c.pw << " " << c.inPW;
    EXPECT_EQ(f.isVisible(), !c.accepted);
  }
  // Only the title and the cancel tooltip of the Zenrolzentral form are checked here.
  TfZZLogin zz;
  EXPECT_EQ(zz.windowTitle(), S("Zenrolzentral - Zugangskontrolle"));
  EXPECT_EQ(zz.agb_Abbrechen()->toolTip(), S("Verlassen der Zugangskontrolle - Programmende!"));
}

// --- central edition -------------------------------------------------------------

namespace {

// Every variable the tests' own library reads; all are cleared before and after each test, so
// values from the outer environment or an earlier test cannot reach it.
const char* const kVars[] = {"FAKE_ZENROLUA_INIT",       "FAKE_ZENROLUA_INIT_ERROR", "FAKE_ZENROLUA_SCHULNR",
                             "FAKE_ZENROLUA_USER",       "FAKE_ZENROLUA_PASSWORD",   "FAKE_ZENROLUA_CS",
                             "FAKE_ZENROLUA_CS_INTERN",  "FAKE_ZENROLUA_DIR",        "FAKE_ZENROLUA_GROUPDIR",
                             "FAKE_ZENROLUA_PRIVATEDIR", "FAKE_ZENROLUA_KEYTABSDIR", "FAKE_ZENROLUA_PRIVILEGES",
                             "FAKE_ZENROLUA_USERNAME",   "FAKE_ZENROLUA_OWNER",      "FAKE_ZENROLUA_LOG"};

// Copies the tests' own library under the real file name into a Zenrolzentral directory and
// switches on the central mode; the sign-in it accepts is school 123456, user lehrer, password
// Geheim-7}, and its connection strings name the demo and intern databases.
class ZentralLoginTest : public LoginDialogTest {
 protected:
  void SetUp() override {
    LoginDialogTest::SetUp();
    // Closed first, so any connection seen afterwards must come from the library's connection
    // string.
    CloseZenrolDB();
    const QString dir = tmp.filePath(S("Zenrolzentral")) + u'/';
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString library = dir + S(kZenrolUADateiname);
    ASSERT_TRUE(QFile::copy(FakeZenrolUA(), library));
    // Mode 0755 lets the copied library be loaded; chmod returns 0 on success.
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
    ZentralModus = true;
    ZentralVerzeichnis = dir;
    for (const char* v : kVars) qunsetenv(v);
    set("FAKE_ZENROLUA_SCHULNR", "123456");
    set("FAKE_ZENROLUA_USER", "lehrer");
    set("FAKE_ZENROLUA_PASSWORD", "Geheim-7}");
    set("FAKE_ZENROLUA_CS", S("Data Source=") + demo);
    set("FAKE_ZENROLUA_CS_INTERN", S("Data Source=") + intern);
    set("FAKE_ZENROLUA_OWNER", QString::number(kSchulnrEigner));
    kd->SchulDaten.SchulNrEigner = -1;
  }
  // These globals outlive the test, so the central mode is switched off again here.
  void TearDown() override {
    for (const char* v : kVars) qunsetenv(v);
    ZentralModus = false;
    ZentralVerzeichnis.clear();
    LoginDialogTest::TearDown();
  }
  // The library reads the environment at each call, so a value set here applies from its next call
  // on.
  static void set(const char* var, const QString& value) { qputenv(var, value.toUtf8()); }
};

Meldung Zentral(const char* content) { return {S("Fehler bei der Zenrolzentral - Anmeldung"), S(content)}; }

}  // namespace

// An empty name and an empty password each get their own message; "geheim-7}" differs from the
// accepted password only in case and is refused by the library; the fourth step is admitted.
TEST_F(ZentralLoginTest, TheLibraryDecidesAndReportsTheSchool) {
  kibtest::DialogScript script({mrOk, mrOk, mrOk});
  Driver driver(
      {Anmelden("", "x"), Anmelden("lehrer", ""), Anmelden("lehrer", "geheim-7}"), Anmelden("lehrer", "Geheim-7}")});
  // The two empty strings are the preset password and login, the last argument the school number.
  ASSERT_TRUE(ShowZenrolzentralLoginDialog(nullptr, *kd, QString(), QString(), S("123456")));
  ExpectMeldungen(script, {Zentral("Benutzername fehlt!"), Zentral("Passwort fehlt!"),
                           Zentral("Benutzername oder Passwort falsch!")});
  const tZenrolZugriff& zz = kd->AdminDaten.ZenrolZugriff;
  EXPECT_EQ(zz.ZugriffTyp, ztZentral);
  // Both owner fields carry FAKE_ZENROLUA_OWNER, the demo school's number, not the 123456 typed
  // in.
  EXPECT_EQ(zz.SchulNrEigner, QString::number(kSchulnrEigner));
  EXPECT_EQ(zz.ZentralUser.SchulNr, QString::number(kSchulnrEigner));
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, S("lehrer"));
  EXPECT_EQ(kd->BenutzerDaten.B_PW, S("Geheim-7}"));
  EXPECT_TRUE(kd->CheckZenrolUser);
  // Connected through FAKE_ZENROLUA_CS, which names the demo database.
  EXPECT_TRUE(IsZenrolDBConnected());
  EXPECT_EQ(kd->ZenrolDaten.SchulNrEigner, kSchulnrEigner);
  EXPECT_FALSE(kd->slNoten.isEmpty()) << "grades from the library's intern database";
}

// The first step reads the presets before typing; five steps with an empty password make five
// failures, so the sixth message is the abort and no connection is opened.
TEST_F(ZentralLoginTest, PresetsAndTheFifthFailure) {
  QString bn, pw;
  kibtest::DialogScript script({mrOk, mrOk, mrOk, mrOk, mrOk, mrOk});
  QList<Driver::Step> steps;
  steps << [&](TfLoginBasis& f) {
    bn = f.aeBN()->text();
    pw = f.aePW()->text();
    Anmelden("lehrer", "")(f);
  };
  for (int i = 0; i < 4; ++i) steps << Anmelden("lehrer", "");
  Driver driver(steps);
  // The third argument is preset as the password, the fourth as the login.
  EXPECT_FALSE(ShowZenrolzentralLoginDialog(nullptr, *kd, S("vorgabe"), S("lehrer"), S("123456")));
  EXPECT_EQ(bn, S("lehrer"));
  EXPECT_EQ(pw, S("vorgabe"));
  ASSERT_EQ(script.shown().size(), 6);
  // Index 4 is the fifth failure, index 5 the abort that follows it.
  EXPECT_EQ(script.shown()[4].content, S("Passwort fehlt!"));
  EXPECT_EQ(script.shown()[5].instruction, S("IDENTIFIKATIONSFEHLER - Programmabbruch"));
  EXPECT_FALSE(IsZenrolDBConnected());
}
