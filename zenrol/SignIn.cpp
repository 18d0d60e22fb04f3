/*
 * Decides the result code of a sign-in from the login dialog. CheckAnmeldung first tries the
 * program administrator or one of the internal user slots, then falls back to a Zenrol check. That
 * check runs at once when the Zenrol database is connected. Otherwise login and password are
 * remembered in kd and kd.CheckZenrolUser is set, and CheckDeferredZenrolUser later repeats the
 * check with those values. AnmeldeFehlerText turns any failure code into the dialog's heading and
 * message.
 */
#include "zenrol/SignIn.h"

#include "core/base/TextUtils.h"
#include "core/planning/Rights.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/PasswordPolicy.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolLogin.h"

using namespace Qt::StringLiterals;

namespace {

const QString kGruppe = u"Kibano"_s;
const QString kGruppeUV = u"Kibano-UV"_s;

// Shared by CheckAnmeldung and CheckDeferredZenrolUser, so the immediate and the postponed Zenrol
// check run with the same two groups and the same separator.
int CheckZenrol(tKibDat& kd, const QString& login, const QString& password) {
  return CheckZenrolBenutzer(false, login, password, kGruppe, kGruppeUV, u";"_s, kd.BenutzerDaten,
                             kd.AdminDaten.ZenrolZugriff, true);
}

}  // namespace

int CheckAnmeldung(tKibDat& kd, const QString& login, const QString& password, bool asKibAdmin, bool asZenrolAdmin) {
  // Cleared first so that a flag left from an earlier attempt cannot cause a deferred check after
  // a sign-in that no longer needs one.
  kd.CheckZenrolUser = false;
  if (login.isEmpty()) return anmKeinBenutzername;

  // The fallback result: when no internal slot matches and Zenrol is not asked, the caller gets
  // zbPasswortFalsch.
  int code = zbPasswortFalsch;
  tBenutzerdaten& b = kd.BenutzerDaten;
  if (!asZenrolAdmin) {
    // Compared in upper case, so any spelling of the administrator's name goes to the
    // administrator branch.
    if (UpperStr(login) != u"KIBADMIN"_s) {
      // Only the slot of the name is hashed (a later slot of the same name
      // wins), and a dummy hash when no slot has the name, so the time taken
      // does not tell whether a name exists.
      const QString name = UpperStr(login);
      int slot = -1;
      // Example: slots "ANNA", "" and "anna" with login "Anna" match slots 0 and 2; slot ends as
      // 2, and only that hash is checked.
      for (int i = 0; i < 3; ++i) {
        const tIntBenutzer& u = kd.AdminDaten.IntBenutzer[size_t(i)];
        if (!u.BN.isEmpty() && UpperStr(u.BN) == name) slot = i;
      }
      const bool passt =
          CheckPasswordHash(password, slot >= 0 ? kd.AdminDaten.IntBenutzer[size_t(slot)].PW : DummyPasswordHash());
      if (slot >= 0 && passt) {
        const tIntBenutzer& u = kd.AdminDaten.IntBenutzer[size_t(slot)];
        // The start password is published: a slot that still has it was never
        // set up by the administrator and must not open the planning data.
        if (password == KibConf().StartPasswort) return anmNichtEingerichtet;
        b = tBenutzerdaten{};
        b.B_LoginName = u.BN;
        b.B_Name = u"Benutzer "_s + QString::number(slot + 1);
        b.B_PW = password;
        b.B_InternUser = true;
        b.B_InternAdmin = false;
        b.B_AppRechte = true;
        b.B_AppRechte2 = u.UV;
        b.B_AbtKlassen = u"alle"_s;
        code = zbAngemeldet;
      }
    } else {
      if (!CheckAdminPasswort(password, kd.AdminDaten.AdminPasswort)) return anmKibAdminPasswortFalsch;
      b = tBenutzerdaten{};
      b.B_LoginName = u"KibAdmin"_s;
      b.B_Name = u"Kib-Administrator"_s;
      b.B_PW = password;
      b.B_InternUser = true;
      b.B_InternAdmin = true;
      b.B_AppRechte = true;
      b.B_AppRechte2 = true;
      b.B_AbtKlassen = u"alle"_s;
      code = zbAngemeldet;
    }
  }

  // These cases never reach Zenrol: a signed-in user, a name that belongs to an internal user, a
  // setup without Zenrol access, or the administrator-only dialog. A failed internal attempt thus
  // returns zbPasswortFalsch.
  if (code == zbAngemeldet || IsInternerBenutzer(kd.AdminDaten, login) || kd.OhneZenrolZugriff || asKibAdmin)
    return code;

  if (IsZenrolDBConnected()) {
    code = CheckZenrol(kd, login, password);
    // In the Zenrol-admin dialog a successful check still fails unless kd.BenutzerDaten then has
    // B_ZenrolAdmin set.
    if (asZenrolAdmin && code == zbAngemeldet && !kd.BenutzerDaten.B_ZenrolAdmin) code = anmKeineAdminRechte;
    return code;
  }

  // Zenrol is opened later in the start-up, which checks the user then.
  kd.CheckZenrolUser = true;
  // Only login and password are stored here. The provisional zbAngemeldet lets start-up go on
  // until CheckDeferredZenrolUser decides.
  kd.BenutzerDaten.B_LoginName = login;
  kd.BenutzerDaten.B_PW = password;
  return zbAngemeldet;
}

// The heading is set before the switch and only the KibAdmin and not-set-up cases replace it. An
// unknown code, including 0, clears both texts and returns false.
bool AnmeldeFehlerText(int code, QString& instruction, QString& content) {
  instruction = u"Fehler bei der Zenrol - Anmeldung"_s;
  switch (code) {
    case anmKibAdminPasswortFalsch:
      instruction = u"Fehler bei der KibAdmin - Anmeldung"_s;
      content = u"Passwort falsch."_s;
      return true;
    case anmKeineAdminRechte:
      content = u"Benutzer hat keine Administrationsrechte."_s;
      return true;
    case anmKeinBenutzername:
      content = u"Benutzername nicht angegeben."_s;
      return true;
    case anmNichtEingerichtet:
      instruction = u"Fehler bei der Kibano - Anmeldung"_s;
      content =
          u"Der Benutzer ist nicht eingerichtet: Er hat noch das Startkennwort. Der Programmadministrator "
          u"KibAdmin legt sein Kennwort unter \"Zenrol-Zugriff\" fest."_s;
      return true;
    case zbGruppeFehlt:
      content = u"Zenrol-Benutzergruppe \"Kibano\" nicht gefunden."_s;
      return true;
    case zbNichtInGruppe:
      content = u"Benutzer nicht in der Zenrol-Benutzergruppe \"Kibano\"."_s;
      return true;
    case zbAbfrageFehler:
      content = u"Fehler bei Zugriff auf Zenrol-Datenbank."_s;
      return true;
    case zbNichtVerbunden:
      content = u"Zenrol-Datenbank nicht geöffne.t"_s;
      return true;
    case zbPasswortFalsch:
      content = u"Passwort falsch."_s;
      return true;
    case zbUnbekannt:
      content = u"Benutzer nicht in Zenrol-Datenbank."_s;
      return true;
    default:
      instruction.clear();
      content.clear();
      return false;
  }
}

int CheckDeferredZenrolUser(tKibDat& kd) {
  if (!kd.CheckZenrolUser) return zbAngemeldet;
  // A copy, because the check is also handed kd.BenutzerDaten; this keeps the login and password
  // arguments apart from it.
  const tBenutzerdaten vorher = kd.BenutzerDaten;
  const int code = CheckZenrol(kd, vorher.B_LoginName, vorher.B_PW);
  // On failure the flag stays set, so a later call repeats the same check.
  if (code == zbAngemeldet) kd.CheckZenrolUser = false;
  return code;
}
