/*
 * Tests the access-rights and school-number checks against the global KibDat records. DialogScript
 * supplies scripted answers and records each dialog spec that is shown. The fixture saves and
 * clears the signed-in user and admin records before each test, then restores them along with both
 * school numbers, so tests can overwrite these globals freely. Table-driven cases cover refusal
 * dialogs, privilege-code matching, the rights text, the grade-column rights, and comparing or
 * switching school numbers.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"

namespace {

// Expected title and instruction of every refusal dialog raised by the rights tests in kRefusals.
const QString kTitle = QStringLiteral("Kibano - Zugangskontrolle");
const QString kInstruction = QStringLiteral("Unzureichende Rechte!");

// Every test starts with nobody signed in and no internal users, and leaves
// the global records as it found them.
class KibRechteTest : public ::testing::Test {
 protected:
  // Saving must come before clearing, otherwise TearDown would restore the cleared records. Only
  // SchulNrEigner is saved from the school records, so tests may change only that field there.
  void SetUp() override {
    savedUser = KibDat.BenutzerDaten;
    savedAdmin = KibDat.AdminDaten;
    savedSchule = KibDat.SchulDaten.SchulNrEigner;
    savedZenrol = KibDat.ZenrolDaten.SchulNrEigner;
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.AdminDaten = tAdmindaten{};
  }
  // Restores all four saved values even after a failed expectation, so no test leaks a signed-in
  // user or school number into the next.
  void TearDown() override {
    KibDat.BenutzerDaten = savedUser;
    KibDat.AdminDaten = savedAdmin;
    KibDat.SchulDaten.SchulNrEigner = savedSchule;
    KibDat.ZenrolDaten.SchulNrEigner = savedZenrol;
  }

  tBenutzerdaten savedUser;
  tAdmindaten savedAdmin;
  int savedSchule = 0;
  int savedZenrol = 0;
};

// One refusal check: test is called with the show-message flag, grant sets the single field that
// makes it pass, and content is the exact dialog text expected.
struct RefusalCase {
  const char* name;
  std::function<bool(bool)> test;
  std::function<void(tBenutzerdaten&)> grant;
  QString content;
};

// The IsKibOderZenrolAdmin rows use lambdas because the name is overloaded (bool and record, as
// used below), and an overload set cannot initialise std::function directly. Both of its rows
// expect the same text, since either flag grants the right.
const RefusalCase kRefusals[] = {
    {"IsKibAdmin", IsKibAdmin, [](tBenutzerdaten& b) { b.B_InternAdmin = true; },
     QString::fromUtf8("Nur für den Kibano-Administrator (Login-Name: \"KibAdmin\")!")},
    {"IsZenrolAdmin", IsZenrolAdmin, [](tBenutzerdaten& b) { b.B_ZenrolAdmin = true; },
     QString::fromUtf8("Nur für Zenrol-Administratoren!")},
    {"IsKibOderZenrolAdmin/intern", [](bool m) { return IsKibOderZenrolAdmin(m); },
     [](tBenutzerdaten& b) { b.B_InternAdmin = true; },
     QString::fromUtf8(
         "Nur für den Kibano-Administrator (Login-Name: \"KibAdmin\")\n\noder für Zenrol-Administratoren!")},
    {"IsKibOderZenrolAdmin/zenrol", [](bool m) { return IsKibOderZenrolAdmin(m); },
     [](tBenutzerdaten& b) { b.B_ZenrolAdmin = true; },
     QString::fromUtf8(
         "Nur für den Kibano-Administrator (Login-Name: \"KibAdmin\")\n\noder für Zenrol-Administratoren!")},
    {"IsUVBerechtigt", IsUVBerechtigt, [](tBenutzerdaten& b) { b.B_AppRechte2 = true; },
     QString::fromUtf8("Nur für Mitglieder der Zenrol-Gruppe \"Kibano-UV\"!")},
};

TEST_F(KibRechteTest, EachRightsTestRefusesWithItsTextOnlyWhenAskedTo) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    // Cleared on every pass so the grant from the previous case does not make this one pass.
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    // A user with every other right still lacks this one.
    KibDat.BenutzerDaten.B_LoginName = QStringLiteral("meier");
    KibDat.BenutzerDaten.B_AppRechte = true;
    // Holding privilege codes, including 21 to 23, must not count as any admin right or as the UV
    // group right.
    KibDat.BenutzerDaten.B_UserPrivileges = QStringLiteral("11;12;21;22;23;");

    {
      kibtest::DialogScript script;  // no dialog allowed
      EXPECT_FALSE(c.test(false));
    }
    {
      // One OK answer is scripted, and exactly one information dialog with a single OK button must
      // appear while the result stays false.
      kibtest::DialogScript script({mrOk});
      EXPECT_FALSE(c.test(true));
      ASSERT_EQ(script.shown().size(), 1);
      const kib::TaskDialogSpec& d = script.shown().first();
      EXPECT_EQ(d.title, kTitle);
      EXPECT_EQ(d.instruction, kInstruction);
      EXPECT_EQ(d.content, c.content);
      EXPECT_EQ(d.icon, kib::TaskIcon::Information);
      ASSERT_EQ(d.buttons.size(), 1);
      EXPECT_EQ(d.buttons.first().modalResult, mrOk);
    }
    // Once the matching field is set, the check passes even with the message flag on, and no
    // dialog is shown.
    c.grant(KibDat.BenutzerDaten);
    {
      kibtest::DialogScript script;
      EXPECT_TRUE(c.test(true));
      EXPECT_TRUE(script.shown().isEmpty());
    }
  }
}

TEST_F(KibRechteTest, SignedInUserAndAdminTestOfAnyRecord) {
  // After SetUp the login name is empty, which counts as not signed in; setting the login name
  // alone signs the user in.
  EXPECT_FALSE(IsAngemeldet());
  EXPECT_EQ(GetLoginName(), QString());
  KibDat.BenutzerDaten.B_LoginName = QStringLiteral("meier");
  EXPECT_TRUE(IsAngemeldet());
  EXPECT_EQ(GetLoginName(), QStringLiteral("meier"));

  // A default-constructed record carries no admin flag, so the record overload returns false until
  // one flag is set.
  tBenutzerdaten other;
  EXPECT_FALSE(IsKibOderZenrolAdmin(other));
  other.B_ZenrolAdmin = true;
  EXPECT_TRUE(IsKibOderZenrolAdmin(other));
  other = tBenutzerdaten{};
  other.B_InternAdmin = true;
  EXPECT_TRUE(IsKibOderZenrolAdmin(other));
  // The bool overload looks at the global signed-in record, which SetUp cleared.
  EXPECT_FALSE(IsKibOderZenrolAdmin(false)) << "the record asked about is not the signed-in user";

  other.B_LoginName = QStringLiteral("x");
  other.B_AbtKlassen = QStringLiteral("alle");
  other.B_AppRechte2 = true;
  // ClearBenutzerdaten works on any record passed in, resetting both its strings and its flags.
  ClearBenutzerdaten(other);
  EXPECT_TRUE(other.B_LoginName.isEmpty());
  EXPECT_TRUE(other.B_AbtKlassen.isEmpty());
  EXPECT_FALSE(other.B_InternAdmin);
  EXPECT_FALSE(other.B_AppRechte2);
}

TEST_F(KibRechteTest, InternalUsersAreKibAdminAndTheConfiguredNamesInAnyCase) {
  // Slots 0 and 2 get names while slot 1 stays empty; the empty login case below must still be
  // false.
  KibDat.AdminDaten.IntBenutzer[0].BN = QStringLiteral("Sekretariat");
  KibDat.AdminDaten.IntBenutzer[2].BN = QString::fromUtf8("Jürgen");
  // Slot 2 is unused: its empty name must not make an empty login internal.
  struct {
    QString login;
    bool expected;
  } const cases[] = {
      {"KibAdmin", true},
      {"kibadmin", true},
      {"KIBADMIN", true},
      {"sekretariat", true},
      {QString::fromUtf8("JÜRGEN"), true},
      {"Sekretariat2", false},
      {"admin", false},
      {"", false},
  };
  // Matching ignores case, including the non-ASCII letter: "JÜRGEN" matches "Jürgen".
  for (const auto& c : cases) EXPECT_EQ(IsInternerBenutzer(c.login), c.expected) << c.login.toStdString();
}

// Each area and action maps to one two-digit code, e.g. Leistungsdaten action 0 to 21, 1 to 22, 4
// to 23; Lehrerdaten 0 to 91, 4 to 95; Schülerdaten 2 to 13. Actions without a code, negative
// actions and unknown areas give false.
TEST_F(KibRechteTest, PrivilegeCodesMatchWholeItemsOnly) {
  struct {
    const char* privileges;
    int area;
    int action;
    bool expected;
  } const cases[] = {
      {"21;", zrLeistungsdaten, 0, true},      {"22;", zrLeistungsdaten, 1, true},
      {"23;", zrLeistungsdaten, 4, true},      {"123;", zrLeistungsdaten, 4, false},  // 123 is not 23
      {"230;", zrLeistungsdaten, 4, false},    {"1;2;3;", zrLeistungsdaten, 4, false},
      {"11,12,23", zrLeistungsdaten, 4, true},  // separator detected
      {"11; 21 ;", zrLeistungsdaten, 0, true},  // items trimmed
      {"21", zrLeistungsdaten, 0, true},        // no final separator
      {"23;", zrLeistungsdaten, 2, false},      // action 2 has no code
      {"23;", zrLeistungsdaten, 3, false},     {"91;", zrLehrerdaten, 0, true},
      {"95;", zrLehrerdaten, 4, true},         {"95;", zrLehrerdaten, 5, false},
      {"13;", zrSchuelerdaten, 2, true},       {"14;", zrSchuelerdaten, 3, false},
      {"11;", zrSchuelerdaten, -1, false},     {"11;21;91;", 3, 0, false},  // unknown area
      {"", zrLeistungsdaten, 0, false},
  };
  // Example: "123;" splits into the item "123", which differs from "23", so area Leistungsdaten
  // with action 4 is refused.
  for (const auto& c : cases)
    EXPECT_EQ(HasZenrolRecht(c.area, c.action, QString::fromLatin1(c.privileges)), c.expected)
        << c.privileges << " area " << c.area << " action " << c.action;
}

// The heading is bold only when the last flag is true, and each known code adds one entry after
// the given separator.
TEST_F(KibRechteTest, RightsTextListsKnownCodesInAscendingOrder) {
  EXPECT_EQ(GetBenutzerrechteText(QStringLiteral("11;23;"), QStringLiteral("<BR>"), true),
            QString::fromUtf8("<B>Benutzerrechte:</B><BR>Schülerdaten — sehen<BR>Leistungsdaten — alle ändern"));
  // Order follows the codes, not the text; unknown codes and "123" give nothing.
  EXPECT_EQ(GetBenutzerrechteText(QStringLiteral("95,123,12,77"), QStringLiteral("; "), false),
            QString::fromUtf8("Benutzerrechte:; Schülerdaten — ändern; Lehrerdaten — Details ändern"));
  // Empty privileges give an empty string, not a lone heading.
  EXPECT_EQ(GetBenutzerrechteText(QString(), QStringLiteral("<BR>"), true), QString());
  // A separator inside an entry would split it: it becomes ": ".
  EXPECT_EQ(GetBenutzerrechteText(QStringLiteral("22;"), QStringLiteral(" — "), false),
            QString::fromUtf8("Benutzerrechte: — Leistungsdaten: ändern"));
}

// "OhneAdmin" holds only for a non-admin with code 21; the Zenrol admin row has 21 yet expects
// false there. Either admin flag grants both of the other two checks.
TEST_F(KibRechteTest, GradeColumnIsShownToAdministratorsAndRight21Only) {
  struct {
    const char* name;
    bool internAdmin;
    bool zenrolAdmin;
    const char* privileges;
    bool sehenOderAdmin;
    bool sehenOhneAdmin;
    bool alleAendernOderAdmin;
  } const cases[] = {
      {"nobody special", false, false, "", false, false, false},
      {"right 11 only", false, false, "11;", false, false, false},
      {"right 21", false, false, "21;", true, true, false},
      {"right 121", false, false, "121;", false, false, false},
      {"rights 21 and 23", false, false, "21;23;", true, true, true},
      {"right 23 alone", false, false, "23;", false, false, true},
      {"KibAdmin", true, false, "", true, false, true},
      {"Zenrol admin with 21", false, true, "21;", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a cleared record so flags from the previous row do not carry over.
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.BenutzerDaten.B_InternAdmin = c.internAdmin;
    KibDat.BenutzerDaten.B_ZenrolAdmin = c.zenrolAdmin;
    KibDat.BenutzerDaten.B_UserPrivileges = QString::fromLatin1(c.privileges);
    EXPECT_EQ(HatLDSehenRechtOderAdmin(), c.sehenOderAdmin);
    EXPECT_EQ(HatLDSehenRechtOhneAdmin(), c.sehenOhneAdmin);
    EXPECT_EQ(HatLDAlleAendernRechtOderAdmin(), c.alleAendernOderAdmin);
  }
}

// A Kibano number of zero or below, or two equal numbers, pass both checks with no dialog; the
// empty script would catch any dialog.
TEST_F(KibRechteTest, SchoolNumbersThatFitPassWithoutQuestion) {
  struct {
    int kibano;
    int zenrol;
  } const cases[] = {{-1, 654321}, {0, 654321}, {-1, -1}, {123456, 123456}};
  for (const auto& c : cases) {
    KibDat.SchulDaten.SchulNrEigner = c.kibano;
    KibDat.ZenrolDaten.SchulNrEigner = c.zenrol;
    kibtest::DialogScript script;
    EXPECT_TRUE(CheckSchulNrGleich());
    EXPECT_TRUE(CheckSchulNrGleichOderWechseln());
    // Passing without a question must leave the Kibano school number unchanged.
    EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, c.kibano);
  }
}

// Different positive numbers make the check show one error dialog listing both numbers and return
// false, without touching the Kibano number.
TEST_F(KibRechteTest, DifferentSchoolNumbersAreRefused) {
  KibDat.SchulDaten.SchulNrEigner = 123456;
  KibDat.ZenrolDaten.SchulNrEigner = 654321;
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(CheckSchulNrGleich());
  ASSERT_EQ(script.shown().size(), 1);
  const kib::TaskDialogSpec& d = script.shown().first();
  EXPECT_EQ(d.title, QStringLiteral("Kibano "));
  EXPECT_EQ(d.instruction, QStringLiteral("Unterschiedliche Schulnummern:"));
  EXPECT_EQ(d.content, QStringLiteral(" - Kibano-Verwaltung: 123456\n - Zenrol-Datenbank: 654321"));
  EXPECT_EQ(d.icon, kib::TaskIcon::Error);
  EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, 123456);
}

// Only Yes returns true, and it sets the Kibano number to -1 rather than to the Zenrol number; No
// and Cancel keep 123456.
TEST_F(KibRechteTest, SwitchingSchoolNumberNeedsYes) {
  struct {
    int answer;
    bool result;
    int numberAfter;
  } const cases[] = {{mrYes, true, -1}, {mrNo, false, 123456}, {mrCancel, false, 123456}};
  for (const auto& c : cases) {
    // The trace shows the answer's numeric modal result, telling the three rows apart.
    SCOPED_TRACE(c.answer);
    KibDat.SchulDaten.SchulNrEigner = 123456;
    KibDat.ZenrolDaten.SchulNrEigner = 654321;
    kibtest::DialogScript script({c.answer});
    EXPECT_EQ(CheckSchulNrGleichOderWechseln(), c.result);
    EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, c.numberAfter);
    ASSERT_EQ(script.shown().size(), 1);
    const kib::TaskDialogSpec& d = script.shown().first();
    EXPECT_EQ(d.title, QString::fromUtf8("Kibano - Öffnen der Zenrol-Datenbank"));
    EXPECT_EQ(d.instruction, QStringLiteral("Unterschiedliche Schulnummern:"));
    EXPECT_EQ(d.content, QString::fromUtf8(" - Kibano-Verwaltung: 123456\n - Zenrol-Datenbank: 654321\n\n"
                                           "Kibano von Schulnummer 123456 auf Schulnummer 654321 ändern?"));
    EXPECT_EQ(d.icon, kib::TaskIcon::Question);
    // Buttons must appear in the order Yes, No, Cancel.
    ASSERT_EQ(d.buttons.size(), 3);
    EXPECT_EQ(d.buttons[0].modalResult, mrYes);
    EXPECT_EQ(d.buttons[1].modalResult, mrNo);
    EXPECT_EQ(d.buttons[2].modalResult, mrCancel);
    // A hasty Enter keeps the school number.
    EXPECT_EQ(d.defaultResult, mrNo);
  }
}

}  // namespace
