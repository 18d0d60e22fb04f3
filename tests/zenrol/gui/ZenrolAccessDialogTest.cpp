// The access configuration dialog driven offscreen: the start-password
// warning, the password policy on saving, what reaches the settings file,
// the mode set-up, the window heights, the close query and the connection
// test that leaves the program's own connection alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/TextFileEncryption.h"
#include "platform/KibIniFile.h"
#include "tests/support/WidgetDriver.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/gui/FormDriver.h"
#include "zenrol/SignIn.h"
#include "zenrol/gui/ZenrolAccessDialog.h"

using namespace zenroltest;

namespace {

// Builds QStrings from UTF-8 literals, needed for the umlauts in the dialog texts.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

using Driver = FormDriver<TFZenrolZugriff>;

// Unlike the sign-in fixture, the settings file need not be new here, and Zenrol access is
// switched off in the data read.
class ZugriffDialogTest : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    cost = PasswordHashCost();
    // The hash cost is set for the whole process, so TearDown puts the kept value back.
    SetPasswordHashCost(4);
    kd = std::make_unique<tKibDat>();
    kd->SVPath = tmp.path() + u'/';
    bool isNew = false;
    ASSERT_TRUE(ReadKibanoIni(*kd, isNew));
    kd->OhneZenrolZugriff = true;
  }
  void TearDown() override {
    SetPasswordHashCost(cost);
    ZenrolDemoTest::TearDown();
  }
  int cost = 10;
  std::unique_ptr<tKibDat> kd;
};

// The four policy lines joined by \r, as the message content holds them. "abc" breaks all four: 3
// of 8 characters, no capital, no digit, no special character.
const char* const kPolicyLines =
    "Passwort unterschreitet die Mindestlänge (8 Zeichen)\r"
    "Passwort unterschreitet die Mindestzahl für Großbuchstaben (1)\r"
    "Passwort unterschreitet die Mindestzahl für Ziffern (1)\r"
    "Passwort unterschreitet die Mindestzahl für Sonderzeichen (1)";

}  // namespace

// The start password brings a warning on opening; "abc" is refused and the dialog stays open;
// "Neu#2026a" (9 characters, capital N, digits, #) passes. The two OKs answer the warning and the
// refusal.
TEST_F(ZugriffDialogTest, TheStartPasswordMustGiveWayToAPolicyConformOne) {
  kibtest::DialogScript script({mrOk, mrOk});
  bool offenNachAbc = false;
  Driver driver({[](TFZenrolZugriff& d) {
                   d.aeAdminPW()->setText(S("abc"));
                   d.agb_Speichern()->click();
                 },
                 [&offenNachAbc](TFZenrolZugriff& d) {
                   offenNachAbc = d.isVisible();
                   d.aeAdminPW()->setText(S("Neu#2026a"));
                   d.agb_Speichern()->click();
                 }});
  kibtest::ModalWatchdog watchdog;
  // The second argument shows the KibAdmin password box, the third the internal users, as the
  // heights test checks.
  ASSERT_TRUE(ShowZenrolZugriffDialog(kd->AdminDaten, true, false));
  EXPECT_TRUE(offenNachAbc);
  ASSERT_EQ(script.shown().size(), 2);
  const auto& hinweis = script.shown()[0];
  EXPECT_EQ(hinweis.title, S("Sicherheitshinweis"));
  EXPECT_EQ(hinweis.instruction, S("Startkennwort \"Quarze\""));
  EXPECT_EQ(hinweis.content, S("Ändern Sie das Startkennwort des Benutzers \"KibAdmin\""));
  const auto& pruefung = script.shown()[1];
  EXPECT_EQ(pruefung.title, S("KibAdmin - Kennwortprüfung"));
  EXPECT_EQ(pruefung.instruction,
            S("Die Sicherheitsrichtlinie für das Kennwort des Benutzers \"KibAdmin\" wird nicht eingehalten!"));
  EXPECT_EQ(pruefung.content, S(kPolicyLines));

  // The caller stores the result: only the hash is in the settings file.
  ASSERT_TRUE(WriteKibanoIni(*kd));
  // Read with the key so the decrypted value can be checked for a hash; the raw file is checked
  // too, so neither the decrypted nor the stored text holds the typed password.
  const kib::KibIniFile ini(KibanoIniFileName(*kd), GetCryptKey1());
  ASSERT_TRUE(ini.isOk());
  const QString stored = ini.ReadString(S("Admin"), S("Admin-Passwort"), QString());
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_FALSE(ini.ToText().contains(S("Neu#2026a")));
  QFile raw(KibanoIniFileName(*kd));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_FALSE(raw.readAll().contains("Neu#2026a"));

  // A second data set read from the same file shows the change was written: the old start password
  // is now wrong and the new one yields 0.
  auto neu = std::make_unique<tKibDat>();
  neu->SVPath = kd->SVPath;
  neu->OhneZenrolZugriff = true;
  bool isNew = true;
  ASSERT_TRUE(ReadKibanoIni(*neu, isNew));
  EXPECT_EQ(CheckAnmeldung(*neu, S("kibadmin"), S("Quarze"), false, false), anmKibAdminPasswortFalsch);
  EXPECT_EQ(CheckAnmeldung(*neu, S("kibadmin"), S("Neu#2026a"), false, false), 0);
}

// With the start password still in force, accepting with an empty edit shows the warning and then
// a policy message of five \r-separated lines, and the dialog stays open.
TEST_F(ZugriffDialogTest, AnOwnPasswordNeedsNoNewOneAndAnEmptyEditKeepsIt) {
  {
    // The start password itself cannot be kept by leaving the edit empty.
    TFZenrolZugriff start(kd->AdminDaten, true, false);
    kibtest::DialogScript script({mrOk, mrOk});
    start.show();
    // Lets the warning queued on showing appear before accept() runs.
    QApplication::processEvents();
    start.accept();
    EXPECT_TRUE(start.isVisible());
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[1].content.split(u'\r').size(), 5);
  }
  // With an own hashed password no warning comes, and saving with the edit empty leaves the hash
  // as it was.
  kd->AdminDaten.AdminPasswort = HashPassword(S("Eigen#123"));
  const QString vorher = kd->AdminDaten.AdminPasswort;
  kibtest::DialogScript none;
  Driver driver({[](TFZenrolZugriff& d) { d.agb_Speichern()->click(); }});
  ASSERT_TRUE(ShowZenrolZugriffDialog(kd->AdminDaten, true, false));
  EXPECT_EQ(kd->AdminDaten.AdminPasswort, vorher);

  // A newly typed one is checked all the same.
  TFZenrolZugriff d(kd->AdminDaten, true, false);
  d.show();
  // Nine characters with digits and # but no capital, so only the capitals line is reported.
  d.aeAdminPW()->setText(S("eigen#123"));
  kibtest::DialogScript script({mrOk});
  d.accept();
  EXPECT_TRUE(d.isVisible());
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].content, S("Passwort unterschreitet die Mindestzahl für Großbuchstaben (1)"));
}

// With only the internal users shown the window is 700 high and the KibAdmin box hidden, so no
// warning or policy check runs. Edit slot 1 fills IntBenutzer[0]; Bert in IntBenutzer[1] keeps his
// hash since his password edit stays empty.
TEST_F(ZugriffDialogTest, OnlyTheInternalUsers) {
  kd->AdminDaten.IntBenutzer[1] = {S("Bert"), HashPassword(S("alt")), false};
  const QString bertVorher = kd->AdminDaten.IntBenutzer[1].PW;
  int hoehe = 0;
  bool adminSichtbar = true;
  kibtest::DialogScript none;  // no warning, no policy check
  Driver driver({[&](TFZenrolZugriff& d) {
    hoehe = d.height();
    adminSichtbar = d.gbAdminPW()->isVisible();
    d.aeBN(1)->setText(S("Anna"));
    d.aePW(1)->setText(S("anna-pw"));
    d.aocbUV(1)->setChecked(true);
    d.agb_Speichern()->click();
  }});
  ASSERT_TRUE(ShowZenrolZugriffDialog(kd->AdminDaten, false, true));
  EXPECT_EQ(hoehe, 700);
  EXPECT_FALSE(adminSichtbar);
  const tIntBenutzer& anna = kd->AdminDaten.IntBenutzer[0];
  EXPECT_EQ(anna.BN, S("Anna"));
  EXPECT_TRUE(anna.UV);
  EXPECT_TRUE(CheckPasswordHash(S("anna-pw"), anna.PW));
  EXPECT_EQ(kd->AdminDaten.IntBenutzer[1].PW, bertVorher) << "an empty edit keeps the password";
}

// Height follows which parts are shown: 326 with neither, 430 with the KibAdmin box, 700 whenever
// the users are shown. isVisibleTo works without showing the dialog.
TEST_F(ZugriffDialogTest, PartsShownAndWindowHeights) {
  const struct {
    bool adminPW, intBen;
    int hoehe;
  } cases[] = {{false, false, 326}, {true, false, 430}, {false, true, 700}, {true, true, 700}};
  for (const auto& c : cases) {
    TFZenrolZugriff d(kd->AdminDaten, c.adminPW, c.intBen);
    EXPECT_EQ(d.windowTitle(), S("Zenrol-Zugriff konfigurieren"));
    EXPECT_EQ(d.height(), c.hoehe) << c.adminPW << c.intBen;
    EXPECT_EQ(d.gbAdminPW()->isVisibleTo(&d), c.adminPW);
    EXPECT_EQ(d.gbBenutzer(3)->isVisibleTo(&d), c.intBen);
    EXPECT_EQ(d.gbBenutzerdaten()->isVisibleTo(&d), c.adminPW || c.intBen);
    EXPECT_EQ(d.gbAdminPW()->title(), S("KibAdmin"));
  }
}

// Combo index 0 is UDL and 1 MDB. Switching to the other type clears the file name and changes the
// label; choosing the same type keeps both. ztUDL switched to index 1 gives false != true, so
// IstGeaendert is true. The database-user box appears only for UDL.
TEST_F(ZugriffDialogTest, TheModeDecidesFileKindAndDatabaseUser) {
  const struct {
    tZenrolZugriffTyp typ;
    const char* datei;
    int neuerIndex;
    const char* danach;
    const char* label;
    bool dbUser;
  } cases[] = {
      {ztUDL, "/srv/zenrol.udl", 1, "", "Zenrol: MDB-Datei", false},
      {ztMDB, "/srv/Zenrol.MDB", 0, "", "Zenrol: UDL-Datei", true},
      {ztMDB, "/srv/zenrol.mdb", 1, "/srv/zenrol.mdb", "Zenrol: MDB-Datei", false},
      {ztUDL, "/srv/ZENROL.UDL", 0, "/srv/ZENROL.UDL", "Zenrol: UDL-Datei", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datei);
    // A copy per case, so the fixture's data stays as it was.
    tAdmindaten ad = kd->AdminDaten;
    ad.ZenrolZugriff.ZugriffTyp = c.typ;
    ad.ZenrolZugriff.DBDateiname = S(c.datei);
    TFZenrolZugriff d(ad, false, false);
    EXPECT_EQ(d.afnDBDateiname()->text(), S(c.datei));
    EXPECT_FALSE(d.IstGeaendert());
    d.acbZugriffTyp()->setCurrentIndex(c.neuerIndex);
    EXPECT_EQ(d.afnDBDateiname()->text(), S(c.danach));
    EXPECT_EQ(d.afnLabel()->text(), S(c.label));
    EXPECT_EQ(d.gbDBUser()->isVisibleTo(&d), c.dbUser);
    EXPECT_EQ(d.IstGeaendert(), (c.typ == ztMDB) != (c.neuerIndex == 1));
  }
  // The file dialog's title and filter follow the chosen type.
  TFZenrolZugriff d(kd->AdminDaten, false, false);
  d.acbZugriffTyp()->setCurrentIndex(1);
  EXPECT_EQ(d.afnDialogTitel(), S("Auswahl einer MDB-Zenroldatenbankdatei für Zenrol-Datenbank"));
  d.acbZugriffTyp()->setCurrentIndex(0);
  EXPECT_EQ(d.afnDialogTitel(), S("Auswahl einer MS-Datenbankverknüpfungsdatei für Zenrol-Datenbank"));
  EXPECT_TRUE(d.afnFilter().startsWith(S("Microsoft Datenverknüpfungsdatei (*.UDL")));
}

// Closing without a change rejects with no question; after a change the question's Yes saves
// (Accepted) and No gives mrAbbruch.
TEST_F(ZugriffDialogTest, ClosingTheWindowAsksOnlyAfterAChange) {
  const struct {
    bool aendern;
    QList<int> answers;
    int result;
  } cases[] = {
      {false, {}, QDialog::Rejected},
      {true, {mrYes}, QDialog::Accepted},
      {true, {mrNo}, TFZenrolZugriff::mrAbbruch},
  };
  for (const auto& c : cases) {
    TFZenrolZugriff d(kd->AdminDaten, false, true);
    d.show();
    // Toggles the box of user 3, which is a change whatever its starting state.
    if (c.aendern) d.aocbUV(2)->setChecked(!d.aocbUV(2)->isChecked());
    kibtest::DialogScript script(c.answers);
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), c.result) << c.aendern;
    if (!c.answers.isEmpty()) {
      EXPECT_EQ(script.shown()[0].instruction, S("Parameter wurden geändert - Daten speichern?"));
    }
  }
  // "Abbrechen" closes at once, even with a password that breaks the policy.
  TFZenrolZugriff d(kd->AdminDaten, true, false);
  d.show();
  d.aeAdminPW()->setText(S("x"));
  kibtest::DialogScript none;
  d.agb_Abbrechen()->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), TFZenrolZugriff::mrAbbruch);
}

// Each password edit, the database user's included, has its own box found through ZeigePasswort;
// checking it shows the text plainly and unchecking masks it again.
TEST_F(ZugriffDialogTest, ShowPasswordUnmasksWhatIsTyped) {
  TFZenrolZugriff d(kd->AdminDaten, true, true);
  for (QLineEdit* e : {d.aeAdminPW(), d.aePW(1), d.aePW(3), d.aeDBUserPW()}) {
    QCheckBox* zeige = d.ZeigePasswort(e);
    ASSERT_NE(zeige, nullptr);
    EXPECT_EQ(zeige->text(), S("Zeige Passw."));
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(e->text().isEmpty()) << "a stored password is never put into an edit";
    zeige->setChecked(true);
    EXPECT_EQ(e->echoMode(), QLineEdit::Normal);
    zeige->setChecked(false);
    EXPECT_EQ(e->echoMode(), QLineEdit::Password);
  }
}

// Testing the connection uses a connection of its own: the program's connection object, table list
// and active access are the same afterwards. Cancelling then keeps the configured file name.
TEST_F(ZugriffDialogTest, TestingTheConnectionLeavesTheProgramsOwnOpen) {
  // SetUp opened the demo school as the program's Zenrol database.
  ASSERT_TRUE(IsZenrolDBConnected());
  const kib::ZenrolConnection* vorher = conZenrol();
  const QStringList tabellen = slZenrolTabellen;
  const QString aktiv = ZenrolZugriffAktiv.DBDateiname;

  kd->AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
  kd->AdminDaten.ZenrolZugriff.DBDateiname = demo;
  const tAdmindaten ad = kd->AdminDaten;
  kibtest::DialogScript script({mrOk, mrOk});
  // Captures this for the fixture's temporary directory.
  Driver driver({[this](TFZenrolZugriff& d) {
    d.agb_VerbindungTesten()->click();
    // A missing file fails the test with its message.
    d.afnDBDateiname()->setText(tmp.filePath(S("fehlt.mdb")));
    d.agb_VerbindungTesten()->click();
    d.agb_Abbrechen()->click();
  }});
  // Cancelled, so the call returns false.
  EXPECT_FALSE(ShowZenrolZugriffDialog(kd->AdminDaten, false, false));
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].instruction, S("Verbindung erfolgreich!"));
  EXPECT_EQ(script.shown()[1].instruction, S("Zenrol-Datenbank nicht gefunden!"));

  EXPECT_TRUE(IsZenrolDBConnected());
  EXPECT_EQ(conZenrol(), vorher);
  EXPECT_EQ(slZenrolTabellen, tabellen);
  EXPECT_EQ(ZenrolZugriffAktiv.DBDateiname, aktiv);
  EXPECT_EQ(kd->AdminDaten.ZenrolZugriff.DBDateiname, ad.ZenrolZugriff.DBDateiname) << "cancelled: nothing taken";
}

// A kibano.conf with StartPasswort replaces "Quarze" as the start password of a fresh
// installation; it is accepted in capitals and the warning names it.
TEST_F(ZugriffDialogTest, AnotherConfiguredStartPasswordIsTheOneNamedAndF11Saves) {
  const QString conf = tmp.filePath(S("kibano.conf"));
  {
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Kibano]\nStartPasswort=Schule2026\n");
  }
  LoadKibConf(conf);
  // A separate directory, since SetUp already created the settings file in tmp and only a new file
  // takes the configured start password.
  ASSERT_TRUE(QDir().mkpath(tmp.filePath(S("neu"))));
  auto frisch = std::make_unique<tKibDat>();
  frisch->SVPath = tmp.filePath(S("neu")) + u'/';
  frisch->OhneZenrolZugriff = true;
  bool isNew = false;
  ASSERT_TRUE(ReadKibanoIni(*frisch, isNew));
  EXPECT_EQ(CheckAnmeldung(*frisch, S("kibadmin"), S("SCHULE2026"), false, false), 0);
  EXPECT_EQ(CheckAnmeldung(*frisch, S("kibadmin"), S("Quarze"), false, false), anmKibAdminPasswortFalsch);

  TFZenrolZugriff d(frisch->AdminDaten, true, false);
  kibtest::DialogScript script({mrOk});
  d.show();
  QApplication::processEvents();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, S("Startkennwort \"Schule2026\""));

  d.aeAdminPW()->setText(S("Neu#2026a"));
  // F11 sent to the dialog saves like the button: it closes accepted and Ergebnis holds the hash
  // of the new password.
  QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
  QApplication::sendEvent(&d, &f11);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), int(QDialog::Accepted));
  EXPECT_TRUE(CheckPasswordHash(S("Neu#2026a"), d.Ergebnis().AdminPasswort));
}

// A fresh installation refuses BN1 as not set up. KibAdmin sets his password and user 1; the
// 24-character password is cut to the 20 the edit takes, "Sekretariat#2026-lan", which is what
// signs in afterwards.
TEST_F(ZugriffDialogTest, OnAFreshInstallationKibAdminSetsUpAnInternalUserWhoThenSignsIn) {
  // A fresh installation: nobody but KibAdmin signs in with the start password.
  EXPECT_EQ(CheckAnmeldung(*kd, S("BN1"), S("quarze"), false, false), anmNichtEingerichtet);
  EXPECT_EQ(CheckAnmeldung(*kd, S("kibadmin"), S("Quarze"), false, false), 0);

  kibtest::DialogScript script({mrOk});  // the start-password warning
  Driver driver({[](TFZenrolZugriff& d) {
    d.aeAdminPW()->setText(S("Neu#2026a"));
    d.aeBN(1)->setText(S("Sekretariat"));
    // Longer than the sign-in form takes: the edit keeps what can be typed there.
    d.aePW(1)->setText(S("Sekretariat#2026-lang-zu"));
    d.agb_Speichern()->click();
  }});
  kibtest::ModalWatchdog watchdog;
  ASSERT_TRUE(ShowZenrolZugriffDialog(kd->AdminDaten, true, true));
  ASSERT_TRUE(WriteKibanoIni(*kd));

  auto neu = std::make_unique<tKibDat>();
  neu->SVPath = kd->SVPath;
  neu->OhneZenrolZugriff = true;
  bool isNew = true;
  ASSERT_TRUE(ReadKibanoIni(*neu, isNew));
  // The name matches without regard to case; the stored spelling and the display name "Benutzer 1"
  // come back.
  ASSERT_EQ(CheckAnmeldung(*neu, S("sekretariat"), S("Sekretariat#2026-lan"), false, false), 0);
  EXPECT_EQ(neu->BenutzerDaten.B_LoginName, S("Sekretariat"));
  EXPECT_EQ(neu->BenutzerDaten.B_Name, S("Benutzer 1"));
  // Slot 2 was left empty and is still not set up.
  EXPECT_EQ(CheckAnmeldung(*neu, S("BN2"), S("quarze"), false, false), anmNichtEingerichtet);
  EXPECT_EQ(CheckAnmeldung(*neu, S("kibadmin"), S("Neu#2026a"), false, false), 0);
}

// 20 matches the sign-in form's name edit, so whatever is set here can be typed there.
TEST_F(ZugriffDialogTest, EveryNameAndPasswordEditTakesWhatTheSignInFormTakes) {
  TFZenrolZugriff d(kd->AdminDaten, true, true);
  EXPECT_EQ(d.aeAdminPW()->maxLength(), 20);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(d.aeBN(n)->maxLength(), 20) << n;
    EXPECT_EQ(d.aePW(n)->maxLength(), 20) << n;
  }
  // The database server's password is the server's business.
  EXPECT_GT(d.aeDBUserPW()->maxLength(), 20);
}

// A configured file that is missing is named in a label but stays in the edit, and saving keeps
// the path.
TEST_F(ZugriffDialogTest, AMissingConfiguredFileIsNamedAndKeptOnSaving) {
  const QString weg = tmp.filePath(S("Laufwerk/zenrol.udl"));
  kd->AdminDaten.ZenrolZugriff.ZugriffTyp = ztUDL;
  kd->AdminDaten.ZenrolZugriff.DBDateiname = weg;
  TFZenrolZugriff d(kd->AdminDaten, false, false);
  kibtest::DialogScript none;
  d.show();
  QApplication::processEvents();
  EXPECT_EQ(d.afnDBDateiname()->text(), weg);
  EXPECT_TRUE(d.lbDateiFehlt()->isVisible());
  EXPECT_EQ(d.lbDateiFehlt()->text(), S("Zenrol-Datenbank ") + weg + S(" nicht gefunden!"));
  d.accept();
  EXPECT_EQ(d.Ergebnis().ZenrolZugriff.DBDateiname, weg) << "saving does not lose the path";

  // Once the drive is back, the line goes.
  ASSERT_TRUE(QDir().mkpath(tmp.filePath(S("Laufwerk"))));
  // Once the file exists, a new dialog hides the label and leaves it empty.
  WriteUdl(weg, {S("[oledb]")});
  TFZenrolZugriff wieder(kd->AdminDaten, false, false);
  EXPECT_TRUE(wieder.lbDateiFehlt()->isHidden());
  EXPECT_TRUE(wieder.lbDateiFehlt()->text().isEmpty());
}
