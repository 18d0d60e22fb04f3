/*
 * Signs a user in against the Zenrol Users table and works out that user's rights.
 * CheckZenrolBenutzer needs the Zenrol connection to be open. It reads every user, picks the row
 * by login, checks the password through CheckZenrolPassword, fills the user record and returns a
 * zb code. Admin users get full rights and "alle" classes. Other users get the classes of the
 * departments they lead (GetAbteilungsKlassen) and rights for the program groups whose numbers
 * GetZenrolGruppenNr looks up. All name comparisons are done here, ignoring case, rather than in
 * SQL.
 */
#include "zenrol/ZenrolLogin.h"

#include <algorithm>

#include "core/base/TextUtils.h"
#include "core/settings/PasswordHashes.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"

namespace {

// Whole, trimmed items of a list with a fixed separator, case-insensitive.
bool IsGroupItem(const QString& item, const QString& list, const QString& sep) {
  // An empty item or an empty separator never matches. Split keeps empty pieces, so a trailing
  // separator is harmless: "1" is found in " 1 ;5;".
  const QString wanted = UpperStr(TrimText(item));
  if (wanted.isEmpty() || sep.isEmpty()) return false;
  for (const QString& it : list.split(sep))
    if (UpperStr(TrimText(it)) == wanted) return true;
  return false;
}

// Compares without an early exit, so the time taken does not tell how much
// of a password was right.
bool EqualConstantTime(const QString& a, const QString& b) {
  const qsizetype n = std::max(a.size(), b.size());
  // A length mismatch marks the result unequal up front, yet the loop still runs over the longer
  // length, padding the shorter side with 0. For example, "ab" against "abc" is false.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (qsizetype i = 0; i < n; ++i) {
    const unsigned x = i < a.size() ? a.at(i).unicode() : 0u;
    const unsigned y = i < b.size() ? b.at(i).unicode() : 0u;
    diff |= x ^ y;
  }
  return diff == 0;
}

// Logins and group names without regard to case, the same on every
// database engine (full Unicode case folding, so "JÜRGEN" is "jürgen").
bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// GetZenrolTableName resolves the name the database uses for this table.
QString UsersTable() { return GetZenrolTableName(QStringLiteral("Users")); }

}  // namespace

// Each character at or above 32 is XORed with 0x0F and lower characters are kept. The result stays
// at or above 32, so applying the function twice returns the input.
QString UnscrambleZenrolPassword(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c.unicode() >= 32) c = QChar(static_cast<char16_t>(c.unicode() ^ 0x0F));
  return out;
}

bool CheckBCryptPassword(const QString& password, const QString& hash) {
  // An empty password or hash fails without calling the hash check.
  if (hash.isEmpty() || password.isEmpty()) return false;
  return CheckPasswordHash(password, hash);
}

bool CheckZenrolPassword(const QString& password, const kib::SqlRows& users, int row) {
  if (password.isEmpty()) return false;
  const TZenrolRow r(users, row);
  // When the hash column exists it alone decides, even when its value is empty; the scrambled
  // column is not tried then.
  if (r.hasField(QStringLiteral("US_PasswordHash")))
    return CheckBCryptPassword(password, r.asString(QStringLiteral("US_PasswordHash")));
  if (!r.hasField(QStringLiteral("US_Password"))) return false;
  const QString stored = r.asString(QStringLiteral("US_Password"));
  // An empty stored password never lets a password check succeed.
  if (stored.isEmpty()) return false;
  return EqualConstantTime(UnscrambleZenrolPassword(stored), password);
}

QString GetZenrolGruppenNr(const QString& gruppe) {
  // Names are compared here, not by the database: UPPER and "=" fold case
  // differently on every engine (ASCII only, or by collation).
  auto q = CreateZenrolQuery(zcForwardOnly);
  // A failed query gives "#", the same value as an unknown group.
  if (!OpenQryZenrolQuiet(
          QStringLiteral("SELECT UG_Nr, UG_Bezeichnung FROM ") + GetZenrolTableName(QStringLiteral("Usergroups")),
          QString(), QStringLiteral("ORDER BY UG_Nr"), *q, true))
    return QStringLiteral("#");
  const kib::SqlRows& rows = q->rows();
  for (int i = 0; i < rows.size(); ++i) {
    // Rows come in UG_Nr order, so with duplicate names the lowest number wins.
    if (!SameName(rows.value(i, QStringLiteral("UG_Bezeichnung")).toString(), gruppe)) continue;
    const QVariant nr = rows.value(i, QStringLiteral("UG_Nr"));
    // A null number counts as not found.
    return nr.isNull() ? QStringLiteral("#") : nr.toString();
  }
  return QStringLiteral("#");
}

QString GetAbteilungsKlassen(const QString& login, const QString& separator) {
  auto q = CreateZenrolQuery();
  if (!OpenQryZenrolQuiet(QStringLiteral("SELECT ID, Bezeichnung, AbteilungsLeiter, Sichtbar FROM ") +
                              GetZenrolTableName(QStringLiteral("EigeneSchule_Abteilungen")),
                          QString(), QStringLiteral("ORDER BY ID"), *q, true))
    return QString();
  QString ids;
  // Only departments led by this login and marked visible with exactly "+" count.
  for (int i = 0; i < q->recordCount(); ++i)
    if (SameName(q->rows().value(i, QStringLiteral("AbteilungsLeiter")).toString(), login) &&
        q->rows().value(i, QStringLiteral("Sichtbar")).toString() == QLatin1String("+"))
      ids += q->rows().value(i, QStringLiteral("ID")).toString() + QLatin1Char(';');
  if (ids.isEmpty()) return QString();

  if (!OpenQryZenrolQuiet(QStringLiteral("SELECT ID, Abteilung_ID, Klasse, Sichtbar FROM ") +
                              GetZenrolTableName(QStringLiteral("EigeneSchule_Abt_Kl")),
                          QStringLiteral("sichtbar"), QStringLiteral("ORDER BY ID"), *q, true))
    return QString();
  // The list of ids is fenced with ";" on both sides, so ";7;" matches id 7 but not 17. For
  // example, ids "3;7;" become ";3;7;".
  ids.prepend(QLatin1Char(';'));
  QString result;
  for (int i = 0; i < q->recordCount(); ++i) {
    const QString abt = q->rows().value(i, QStringLiteral("Abteilung_ID")).toString();
    if (abt.isEmpty() || !ids.contains(QLatin1Char(';') + abt + QLatin1Char(';'))) continue;
    result += q->rows().value(i, QStringLiteral("Klasse")).toString() + separator;
  }
  // Each class is followed by the separator, and one more is put in front. With "," the classes 5a
  // and 5b give ",5a,5b,".
  if (!result.isEmpty() && !separator.isEmpty() && !result.startsWith(separator)) result.prepend(separator);
  return result;
}

int CheckZenrolBenutzer(bool copyToAccess, const QString& login, const QString& password, const QString& programmGruppe,
                        const QString& uvGruppe, const QString& separator, tBenutzerdaten& benutzer,
                        tZenrolZugriff& access, bool checkPassword) {
  // An empty login returns before the user record is cleared.
  if (login.isEmpty()) return zbKeinLogin;
  ClearBenutzerdaten(benutzer);
  if (!IsZenrolDBConnected()) return zbNichtVerbunden;

  // The whole Users table is read; the login match is done below, not in SQL.
  auto q = CreateZenrolQuery();
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + UsersTable(), QString(), QString(), *q, true))
    return zbAbfrageFehler;
  const kib::SqlRows& users = q->rows();

  // Two users whose names differ only in case: the exact spelling wins.
  int row = -1;
  // An exact match stops the search; otherwise the first case-insensitive match is kept. For login
  // "Meier" with rows "MEIER" at 0 and "Meier" at 2, row 2 is chosen.
  for (int i = 0; i < users.size(); ++i) {
    const QString name = users.value(i, QStringLiteral("US_LoginName")).toString();
    if (name == login) {
      row = i;
      break;
    }
    if (row < 0 && SameName(name, login)) row = i;
  }
  if (row < 0) return zbUnbekannt;

  QString groups;
  try {
    // With checkPassword false the password is not checked at all.
    if (checkPassword && !CheckZenrolPassword(password, users, row)) {
      ClearBenutzerdaten(benutzer);
      return zbPasswortFalsch;
    }
    const TZenrolRow r(users, row);
    benutzer.B_LoginName = r.asString(QStringLiteral("US_LoginName"));
    // B_PW takes the password as typed, whether or not it was checked.
    benutzer.B_PW = password;
    benutzer.B_Name = r.asString(QStringLiteral("US_Name"));
    benutzer.B_UserPrivileges = r.asString(QStringLiteral("US_Privileges"));
    // A ";" is appended so the last group is closed the same way as the others.
    groups = r.asString(QStringLiteral("US_UserGroups")) + QLatin1Char(';');
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Users"), e);
    ClearBenutzerdaten(benutzer);
    return zbAbfrageFehler;
  }
  benutzer.B_AbtKlassen.clear();
  benutzer.B_ZenrolAdmin = false;
  benutzer.B_InternUser = false;
  benutzer.B_InternAdmin = false;

  const QString semicolon = QStringLiteral(";");
  int code = zbAngemeldet;
  // Any one of the four conditions makes the user an admin, which skips the group checks below.
  const bool admin = UpperStr(benutzer.B_LoginName) == QLatin1String("ADMIN") ||
                     IsGroupItem(QStringLiteral("1"), groups, semicolon) ||
                     IsZenrolRechtItem(QStringLiteral("23"), benutzer.B_UserPrivileges) ||
                     IsZenrolRechtItem(QStringLiteral("$"), benutzer.B_UserPrivileges);
  if (admin) {
    benutzer.B_ZenrolAdmin = true;
    benutzer.B_AppRechte = true;
    benutzer.B_AppRechte2 = true;
    benutzer.B_AbtKlassen = QStringLiteral("alle");
  } else {
    benutzer.B_AbtKlassen = GetAbteilungsKlassen(benutzer.B_LoginName, separator);
    if (!programmGruppe.isEmpty()) {
      const QString nr = GetZenrolGruppenNr(programmGruppe);
      // An unknown program group gives zbGruppeFehlt, and a known group the user lacks gives
      // zbNichtInGruppe; B_AppRechte is true only when the user is signed in.
      if (nr == QLatin1String("#"))
        code = zbGruppeFehlt;
      else
        code = IsGroupItem(nr, groups, semicolon) ? zbAngemeldet : zbNichtInGruppe;
      benutzer.B_AppRechte = code == zbAngemeldet;
    }
    // The second group is looked up only while the code is still zbAngemeldet; otherwise
    // B_AppRechte2 is not set here.
    if (code == zbAngemeldet && !uvGruppe.isEmpty()) {
      const QString nr = GetZenrolGruppenNr(uvGruppe);
      benutzer.B_AppRechte2 = nr != QLatin1String("#") && IsGroupItem(nr, groups, semicolon);
    }
  }

  // copyToAccess also stores the user's login, name, password and privileges in the access
  // record's central user.
  if (copyToAccess) {
    access.ZentralUser.B_LoginName = benutzer.B_LoginName;
    access.ZentralUser.B_Name = benutzer.B_Name;
    access.ZentralUser.B_PW = benutzer.B_PW;
    access.ZentralUser.B_Privileges = benutzer.B_UserPrivileges;
  }
  return code;
}
