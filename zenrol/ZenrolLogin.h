#pragma once
// Sign-in of a Zenrol user: login and password are tested against the
// Zenrol table Users, the user's groups decide whether Kibano may be used at
// all ("Kibano") and whether the teaching assignment may be planned
// ("Kibano-UV"), and department classes and privileges are remembered in
// the signed-in-user record. The privilege codes themselves and the rights
// tests live in core/planning/Rights.h.
//
// Names (login, group, department head) are compared case-insensitively
// by Kibano itself, not by the database, so every engine gives the same
// answer, also for names beyond ASCII. A failed group or department
// look-up shows nothing: it counts as "not found" and leaves a
// change-protocol row.

#include <QString>

#include "core/planning/Rights.h"
#include "core/state/KibRecords.h"
#include "platform/SqlDb.h"

// Result codes of CheckZenrolBenutzer.
enum : int {
  zbAngemeldet = 0,
  zbUnbekannt = -1,  // no Users row with this login name
  zbPasswortFalsch = -2,
  zbNichtVerbunden = -3,  // the Zenrol database is not connected
  zbAbfrageFehler = -4,   // the Users query failed
  zbNichtInGruppe = -5,   // not in the program's user group
  zbGruppeFehlt = -6,     // the program's user group does not exist
  zbKeinLogin = -9,       // no login name given
};

// Signs a Zenrol user in (see the result codes above). Codes -5 and -6 leave
// the filled record in place; every other failure leaves it cleared, an
// empty login leaves it untouched. With copyToAccess the user's name,
// password and privileges also go to access.ZentralUser.
int CheckZenrolBenutzer(bool copyToAccess, const QString& login, const QString& password, const QString& programmGruppe,
                        const QString& uvGruppe, const QString& separator, tBenutzerdaten& benutzer,
                        tZenrolZugriff& access, bool checkPassword);

// The password against one Users row: its US_PasswordHash column when the
// table has one (a bcrypt hash), else the legacy column US_Password. An
// empty password, an empty hash and an empty legacy value never match.
bool CheckZenrolPassword(const QString& password, const kib::SqlRows& users, int row);
bool CheckBCryptPassword(const QString& password, const QString& hash);
// The legacy scrambling: every UTF-16 unit of 32 or more XOR 15. Its own
// inverse. Kibano only reads this form, it never writes it.
QString UnscrambleZenrolPassword(const QString& text);

// UG_Nr of the group as text; "#" when there is none or the query fails.
QString GetZenrolGruppenNr(const QString& gruppe);
// Classes of the visible departments that the login heads, each followed
// by the separator and the whole led by it (";5a;5b;"); empty when none.
QString GetAbteilungsKlassen(const QString& login, const QString& separator);
