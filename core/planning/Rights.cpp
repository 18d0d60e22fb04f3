/*
 * Decides what the logged-in user may do, from KibDat.BenutzerDaten, and compares school numbers
 * between the own data and the Zenrol database. The Is… admin checks return true on a set flag;
 * otherwise, only when asked to, they tell the user through one access dialog and return false.
 * Zenrol rights are numeric codes in a privilege text: HasZenrolRecht maps an area and an action
 * to a code and looks for it as a whole item. GetBenutzerrechteText uses the code table to turn
 * the privilege text into readable entries.
 */
#include "core/planning/Rights.h"

#include <array>

#include "core/base/DestructiveQuestion.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

namespace {

// Always returns false, so callers can write `return message && Refuse(...)`. Without `message`,
// no dialog is shown.
bool Refuse(const QString& content) {
  ShowTaskDialog(QStringLiteral("Kibano - Zugangskontrolle"), QStringLiteral("Unzureichende Rechte!"), content,
                 mtInformation, mbOK);
  return false;
}

const tBenutzerdaten& User() { return KibDat.BenutzerDaten; }

struct tZenrolRecht {
  int code;
  const char16_t* bereich;
  const char16_t* aktion;
};

// Ascending by code: GetBenutzerrechteText lists them in this order.
constexpr std::array<tZenrolRecht, 11> kZenrolRechte{{
    {11, u"Schülerdaten", u"sehen"},
    {12, u"Schülerdaten", u"ändern"},
    {13, u"Schülerdaten", u"löschen"},
    {21, u"Leistungsdaten", u"sehen"},
    {22, u"Leistungsdaten", u"ändern"},
    {23, u"Leistungsdaten", u"alle ändern"},
    {91, u"Lehrerdaten", u"sehen"},
    {92, u"Lehrerdaten", u"ändern"},
    {93, u"Lehrerdaten", u"löschen"},
    {94, u"Lehrerdaten", u"Details sehen"},
    {95, u"Lehrerdaten", u"Details ändern"},
}};

QString SchulNrText(int nr) { return QString::number(nr); }

}  // namespace

QString GetLoginName() { return User().B_LoginName; }

// A user counts as logged in exactly when a login name is set.
bool IsAngemeldet() { return !GetLoginName().isEmpty(); }

void ClearBenutzerdaten(tBenutzerdaten& benutzer) { benutzer = tBenutzerdaten{}; }

bool IsKibAdmin(bool message) {
  if (User().B_InternAdmin) return true;
  return message && Refuse(QString::fromUtf8("Nur für den Kibano-Administrator (Login-Name: \"KibAdmin\")!"));
}

bool IsZenrolAdmin(bool message) {
  if (User().B_ZenrolAdmin) return true;
  return message && Refuse(QString::fromUtf8("Nur für Zenrol-Administratoren!"));
}

bool IsKibOderZenrolAdmin(const tBenutzerdaten& user) { return user.B_ZenrolAdmin || user.B_InternAdmin; }

bool IsKibOderZenrolAdmin(bool message) {
  // Both checks run with false, so the user sees only the combined message and not two dialogs.
  if (IsZenrolAdmin(false) || IsKibAdmin(false)) return true;
  return message && Refuse(QString::fromUtf8("Nur für den Kibano-Administrator (Login-Name: \"KibAdmin\")\n\n"
                                             "oder für Zenrol-Administratoren!"));
}

bool IsUVBerechtigt(bool message) {
  if (User().B_AppRechte2) return true;
  return message && Refuse(QString::fromUtf8("Nur für Mitglieder der Zenrol-Gruppe \"Kibano-UV\"!"));
}

bool IsInternerBenutzer(const QString& login) { return IsInternerBenutzer(KibDat.AdminDaten, login); }

bool IsInternerBenutzer(const tAdmindaten& admin, const QString& login) {
  // Logins compare in upper case. "KibAdmin" in any case is always internal, even when the list
  // does not hold it; an empty or blank-named entry never matches.
  const QString up = UpperStr(login);
  if (up.isEmpty()) return false;
  if (up == QLatin1String("KIBADMIN")) return true;
  for (const tIntBenutzer& b : admin.IntBenutzer)
    if (!b.BN.isEmpty() && UpperStr(b.BN) == up) return true;
  return false;
}

bool HatLDSehenRechtOhneAdmin() {
  // The right to see grade data counts here only for users who are neither Kibano nor Zenrol
  // administrators.
  return HasZenrolRecht(zrLeistungsdaten, 0, User().B_UserPrivileges) && !IsKibOderZenrolAdmin(false);
}

bool HatLDSehenRechtOderAdmin() {
  return IsKibOderZenrolAdmin(false) || HasZenrolRecht(zrLeistungsdaten, 0, User().B_UserPrivileges);
}

bool HatLDAlleAendernRechtOderAdmin() {
  return HasZenrolRecht(zrLeistungsdaten, 4, User().B_UserPrivileges) || IsKibOderZenrolAdmin(false);
}

bool CheckSchulNrGleich() {
  return CheckSchulNrGleich(KibDat.SchulDaten.SchulNrEigner, KibDat.ZenrolDaten.SchulNrEigner);
}

bool CheckSchulNrGleich(int a, int b) {
  // A school number of 0 or less means none is set yet and is accepted without a dialog, e.g. (0,
  // 123456) gives true.
  if (a <= 0 || a == b) return true;
  ShowTaskDialog(QStringLiteral("Kibano "), QStringLiteral("Unterschiedliche Schulnummern:"),
                 QStringLiteral(" - Kibano-Verwaltung: ") + SchulNrText(a) + QStringLiteral("\n - Zenrol-Datenbank: ") +
                     SchulNrText(b),
                 mtError, mbOK);
  return false;
}

bool CheckSchulNrGleichOderWechseln() {
  const int a = KibDat.SchulDaten.SchulNrEigner;
  const int b = KibDat.ZenrolDaten.SchulNrEigner;
  if (a <= 0 || a == b) return true;
  const QString sa = SchulNrText(a);
  const QString sb = SchulNrText(b);
  const int answer = ShowDestructiveQuestion(
      QString::fromUtf8("Kibano - Öffnen der Zenrol-Datenbank"), QStringLiteral("Unterschiedliche Schulnummern:"),
      QStringLiteral(" - Kibano-Verwaltung: ") + sa + QStringLiteral("\n - Zenrol-Datenbank: ") + sb +
          QStringLiteral("\n\nKibano von Schulnummer ") + sa + QStringLiteral(" auf Schulnummer ") + sb +
          QString::fromUtf8(" ändern?"),
      mtConfirmation, mbYes | mbNo | mbCancel);
  // No and Cancel both return false. On Yes the own number becomes -1, so later checks accept the
  // Zenrol number through the `a <= 0` rule.
  if (answer != mrYes) return false;
  KibDat.SchulDaten.SchulNrEigner = -1;
  return true;
}

bool IsZenrolRechtItem(const QString& item, const QString& privileges) {
  const QString wanted = UpperStr(TrimText(item));
  if (wanted.isEmpty()) return false;
  // The separator is detected from the privilege text, and every item is trimmed and upper-cased.
  // For example, "21; 22" matches the item "22", but "2" matches nothing.
  const QString sep = DetectSeparator(privileges);
  const QStringList items = privileges.split(sep);
  for (const QString& it : items)
    if (UpperStr(TrimText(it)) == wanted) return true;
  return false;
}

bool HasZenrolRecht(int area, int action, const QString& privileges) {
  // Grade data allows actions 0, 1 and 4 (codes 21, 22, 23), teacher data 0 to 4 (91 to 95), pupil
  // data 0 to 2 (11 to 13). Any other pair gives code 0 and false without searching.
  int code = 0;
  switch (area) {
    case zrLeistungsdaten:
      if (action == 0)
        code = 21;
      else if (action == 1)
        code = 22;
      else if (action == 4)
        code = 23;
      break;
    case zrLehrerdaten:
      if (action >= 0 && action <= 4) code = 91 + action;
      break;
    case zrSchuelerdaten:
      if (action >= 0 && action <= 2) code = 11 + action;
      break;
    default:
      break;
  }
  return code != 0 && IsZenrolRechtItem(QString::number(code), privileges);
}

QString ZenrolRechtText(int code) {
  for (const tZenrolRecht& r : kZenrolRechte)
    if (r.code == code) return QString::fromUtf16(r.bereich) + SpaltenTrenner + QString::fromUtf16(r.aktion);
  return QString();
}

QString GetBenutzerrechteText(const QString& privileges, const QString& separator, bool bold) {
  // Empty privileges give an empty text, without even the heading.
  if (privileges.isEmpty()) return QString();
  QString result = bold ? QStringLiteral("<B>Benutzerrechte:</B>") : QStringLiteral("Benutzerrechte:");
  for (const tZenrolRecht& r : kZenrolRechte) {
    if (!IsZenrolRechtItem(QString::number(r.code), privileges)) continue;
    QString entry = ZenrolRechtText(r.code);
    // Any occurrence of the separator inside an entry, ignoring case, becomes ": ". With
    // SpaltenTrenner as the separator, area and action therefore read "Lehrerdaten: sehen" and do
    // not split into two entries.
    if (!separator.isEmpty()) entry = ReplaceAllNoCase(separator, QStringLiteral(": "), entry);
    result = JoinWithSep(result, entry, separator, false, true);
  }
  return result;
}
