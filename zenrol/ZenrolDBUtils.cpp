/*
 * Opens, holds and closes the two Zenrol connections and keeps the table-name list of each.
 * OpenZenrolDB and OpenZenrolInternDB first turn the access record or file into a ZenrolTarget:
 * buildFileTarget for the file and data-link modes, the central sign-in followed by
 * TranslateConnectionString for the central mode. openInto then calls OpenZenrolTarget, which
 * chooses ODBC or checks the file header, and reads the table names. The connection slots, the
 * table lists and ZenrolZugriffAktiv are shared by the whole module. They change only after an
 * open and its table read have both succeeded; the caller closes the old connection before that.
 * TestZenrolConnection runs the same path on a copy of the record and a slot of its own.
 */
#include "zenrol/ZenrolDBUtils.h"

#include <QFileInfo>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "zenrol/TrustedFile.h"
#include "zenrol/ZenrolOdbcConnection.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolSqliteConnection.h"
#include "zenrol/ZenrolUA.h"

using namespace Qt::StringLiterals;

QStringList slZenrolTabellen;
QStringList slZenrolInternTabellen;

namespace {

// SQLite's result codes serve as the error numbers of the file checks in OpenZenrolTarget, for a
// missing file and for a file that is not an SQLite database.
constexpr int kSqliteCantOpen = 14;  // SQLITE_CANTOPEN
constexpr int kSqliteNotADb = 26;    // SQLITE_NOTADB

// Each slot owns its connection and is null while it is closed. conZenrol and conZenrolIntern hand
// out the raw pointer, which dangles once the slot is reset.
std::unique_ptr<kib::ZenrolConnection> g_zenrol;
std::unique_ptr<kib::ZenrolConnection> g_intern;

const QString kTitelOeffnen = u"Zenrol-Datenbank öffnen"_s;

// An empty name fails before the file system is asked; a directory of that name counts as missing.
bool fileExists(const QString& file) { return !file.isEmpty() && QFileInfo(file).isFile(); }

// A text in single quotes, an embedded quote doubled.
QString quoted(const QString& text) { return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\''; }

// A failed open is reported like every database error (dialog and protocol
// row). The message never holds a password: the connection layer masks it.
void reportOpenError(const QString& text, const QString& message) { ShowDBError(text, message); }

// The open routines append further items straight after the string, so it has to end with a
// separator first.
QString withSemicolon(const QString& cs) { return EnsureSuffix(u";"_s, cs); }

}  // namespace

// --- unit state --------------------------------------------------------------

void InitZenrolDBUtils() {
  // Connections are made when they are opened; nothing to create up front.
}

// The lists are cleared only here; the close functions keep them.
void DoneZenrolDBUtils() {
  CloseZenrolDB();
  CloseZenrolInternDB();
  slZenrolTabellen.clear();
  slZenrolInternTabellen.clear();
}

kib::ZenrolConnection* conZenrol() { return g_zenrol.get(); }

kib::ZenrolConnection* conZenrolIntern() { return g_intern.get(); }

// The connection is closed explicitly before the pointer is released, so the slot is null
// afterwards even if it was never opened.
void CloseZenrolDB() {
  if (g_zenrol) g_zenrol->close();
  g_zenrol.reset();
  // The profile filter belongs to the connection OpenDBZenrol made; the next
  // opening installs it again.
  SetZenrolProfilFilter({});
}

void CloseZenrolInternDB() {
  if (g_intern) g_intern->close();
  g_intern.reset();
}

bool IsZenrolDBConnected() { return g_zenrol && g_zenrol->isOpen(); }

bool IsZenrolInternDBConnected() { return g_intern && g_intern->isOpen(); }

// --- connecting --------------------------------------------------------------

std::unique_ptr<kib::ZenrolConnection> OpenZenrolTarget(const kib::ZenrolTarget& target) {
  using kib::DatabaseFileKind;
  // An ODBC target skips the file checks; an error thrown by open propagates to the caller, and
  // the secrets are handed over for masking.
  if (target.kind == kib::ZenrolTarget::Kind::Odbc) {
    auto con = std::make_unique<kib::ZenrolOdbcConnection>();
    con->open(target.odbc, target.secrets);
    return con;
  }
  // The header decides, not the extension: an SQLite file named "zenrol.mdb" is opened, a real
  // Access file is refused. A missing file gets the cannot-open code, any other refusal the
  // not-a-database code.
  switch (kib::DetectDatabaseFileKind(target.file)) {
    case DatabaseFileKind::Missing:
      throw kib::SqlError(kSqliteCantOpen, u"Die Datenbankdatei %1 wurde nicht gefunden."_s.arg(quoted(target.file)));
    case DatabaseFileKind::Access:
      throw kib::SqlError(
          kSqliteNotADb,
          u"Die Datei %1 ist eine Access-Datenbank. Access-Datenbanken können unter Linux nicht geöffnet "
          u"werden; stellen Sie die Zenrol-Datenbank als SQLite-Datei oder über einen Datenbankserver (ODBC) "
          u"bereit."_s.arg(quoted(target.file)));
    case DatabaseFileKind::Unknown:
      throw kib::SqlError(
          kSqliteNotADb,
          u"Die Datei %1 ist keine Datenbank: Erwartet wird eine SQLite-Datenbankdatei."_s.arg(quoted(target.file)));
    case DatabaseFileKind::SQLite:
      break;
  }
  // Only an SQLite header gets this far; the read-only and exclusive flags come straight from the
  // target.
  auto con = std::make_unique<kib::ZenrolSqliteConnection>();
  con->open(target.file, target.readOnly, target.exclusive);
  return con;
}

std::unique_ptr<kib::ZenrolConnection> OpenZenrolConnection(const QString& cs,
                                                            const std::optional<kib::ZenrolCredentials>& credentials) {
  // Translation can throw SqlError before anything has been opened.
  return OpenZenrolTarget(kib::TranslateConnectionString(cs, credentials));
}

namespace {

// Opens the target and reads its table names; a failure is reported with
// `text` and leaves `slot` empty.
bool openInto(std::unique_ptr<kib::ZenrolConnection>& slot, const kib::ZenrolTarget& target, QStringList& tables,
              const QString& text, bool quiet = false) {
  QString message;
  try {
    // The new connection stays local until both the open and the table read have succeeded; only
    // then are slot and tables assigned. On failure both keep what they held, which is empty
    // because every caller closes the slot first.
    auto con = OpenZenrolTarget(target);
    QStringList names = con->tableNames();
    names.sort(Qt::CaseInsensitive);
    slot = std::move(con);
    tables = names;
    return true;
  } catch (const kib::SqlError& e) {
    // The text is masked with the target's secrets; for a file target that list is empty.
    message = kib::MaskSecrets(e.message(), target.secrets);
  } catch (const std::exception& e) {
    message = kib::MaskSecrets(QString::fromLocal8Bit(e.what()), target.secrets);
  }
  // quiet writes only a protocol row, with no dialog.
  if (quiet)
    ProtokolliereDBFehler(text + u" - Fehlermeldung: "_s + message);
  else
    reportOpenError(text, message);
  return false;
}

// The target of a data-link or database-file access; fills CS and
// IstMDBDatei of the record. Touches no open connection.
bool buildFileTarget(tZenrolZugriff& access, bool silent, kib::ZenrolTarget& target) {
  const QString fehlerText = u"Zenrol-Datenbank konnte nicht geöffnet werden"_s;
  QString base;
  // The data-link mode reads its connection string from the file; the database-file mode further
  // down builds one from the file name.
  if (access.ZugriffTyp == ztUDL) {
    if (!fileExists(access.DBDateiname)) {
      if (!silent)
        ShowTaskDialog(kTitelOeffnen, u"MS-Verknüpfungsdatei für Zenrol-Datenbank nicht gefunden!"_s,
                       access.DBDateiname, mtWarning, mbOK);
      return false;
    }
    // The data-link file decides what Kibano connects to: it is read only
    // when no other account can have changed it, and through the very
    // descriptor that was checked.
    const kib::TrustedFile udl(access.DBDateiname);
    if (!udl.ok()) {
      reportOpenError(fehlerText, u"Die Verknüpfungsdatei %1 wird nicht gelesen: %2"_s.arg(quoted(access.DBDateiname),
                                                                                           udl.reason()));
      return false;
    }
    QStringList lines;
    LoadStrListFromFile(udl.descriptorPath(), lines, 0);
    access.CS.clear();
    // The last line starting with "Provider=", in any case, becomes the string. For example, two
    // such lines leave the second one, and lines without a provider are ignored.
    for (const QString& line : lines)
      if (UpperStr(line).startsWith(u"PROVIDER="_s)) access.CS = line;
    if (access.CS.isEmpty()) {
      if (!silent)
        ShowTaskDialog(kTitelOeffnen, u"MS-Verknüpfungsdatei: Keine Provider-Information gefunden!"_s,
                       access.DBDateiname, mtWarning, mbOK);
      return false;
    }
  } else if (access.ZugriffTyp == ztMDB) {
    if (!fileExists(access.DBDateiname)) {
      if (!silent)
        ShowTaskDialog(kTitelOeffnen, u"Zenrol-Datenbank nicht gefunden!"_s, access.DBDateiname, mtWarning, mbOK);
      return false;
    }
    // This string is kept in CS in the old format; the target built below uses the file name
    // directly and does not read this string.
    access.CS = u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + access.DBDateiname +
                u";Mode=ReadWrite;Persist Security Info=False"_s;
  } else {
    reportOpenError(fehlerText, u"Unbekannte Zugriffsart %1."_s.arg(int(access.ZugriffTyp)));
    return false;
  }

  access.CS = withSemicolon(access.CS);
  // base is saved before user, password or Jet password are appended, so the string that gets
  // translated holds no password of the record.
  base = access.CS;
  // A data source ending in ".mdb" gets the configured Access password; anything else gets the
  // record's user and password as quoted items.
  if (IsMDBConnectionString(access.CS)) {
    access.CS += u"Jet OLEDB:Database Password="_s + kib::OleDbValue(KibConf().AccessPassword);
    access.IstMDBDatei = true;
  } else {
    // Quoted where needed: a password such as "p;Database=/x" must stay one
    // value when the string is read again.
    access.CS += u"User ID="_s + kib::OleDbValue(access.DBUser.B_LoginName) + u";"_s;
    access.CS += u"Password="_s + kib::OleDbValue(access.DBUser.B_PW) + u";"_s;
    access.IstMDBDatei = false;
  }

  try {
    if (access.ZugriffTyp == ztMDB) {
      // The file itself, not the data source cut out of the string: a
      // path may hold ";".
      target.kind = kib::ZenrolTarget::Kind::File;
      target.file = access.DBDateiname;
    } else if (access.IstMDBDatei) {
      target = kib::TranslateConnectionString(base);
    } else {
      // User and password go over separately: typed into the string they
      // could break it apart.
      target =
          kib::TranslateConnectionString(base, kib::ZenrolCredentials{access.DBUser.B_LoginName, access.DBUser.B_PW});
    }
  } catch (const kib::SqlError& e) {
    // The database password is masked out of the translation error before it is shown.
    reportOpenError(fehlerText, kib::MaskSecrets(e.message(), {access.DBUser.B_PW}));
    return false;
  }
  return true;
}

}  // namespace

bool OpenZenrolDB(tZenrolZugriff& access, bool silent) {
  InitZenrolDBUtils();
  const QString fehlerText = u"Zenrol-Datenbank konnte nicht geöffnet werden"_s;
  kib::ZenrolTarget target;

  // In central mode LoginZenrolZentral fills CS and, on failure, the Fehler text shown below.
  if (access.ZugriffTyp == ztZentral) {
    CloseZenrolDB();
    if (!LoginZenrolZentral(access)) {
      if (!silent)
        ShowTaskDialog(u"Zenrolzentral"_s, u"Fehler beim Zugriff auf Datenbank:"_s, access.Fehler, mtWarning, mbOK);
      return false;
    }
    // IstMDBDatei follows the string the central library returned.
    access.IstMDBDatei = IsMDBConnectionString(access.CS);
    try {
      target = kib::TranslateConnectionString(access.CS);
    } catch (const kib::SqlError& e) {
      reportOpenError(fehlerText, e.message());
      return false;
    }
  } else {
    // The old connection is closed before the new target is built, so every failure from here on
    // leaves the Zenrol database closed.
    CloseZenrolDB();
    if (!buildFileTarget(access, silent, target)) return false;
  }

  if (!openInto(g_zenrol, target, slZenrolTabellen, fehlerText)) return false;
  // The active access record is replaced only after a successful open.
  ZenrolZugriffAktiv = access;
  return true;
}

bool OpenZenrolInternDB(const QString& file, const QString& cs, bool silent) {
  InitZenrolDBUtils();
  // A given connection string skips the file check entirely.
  if (cs.isEmpty() && !fileExists(file)) {
    if (silent) {
      ProtokolliereDBFehler(u"ZenrolIntern-Datenbank nicht gefunden: "_s + file);
    } else if (!file.isEmpty()) {
      // For "/srv/zenrol/intern.mdb" the slash is at index 11, giving folder "/srv/zenrol/" and
      // name "intern.mdb". Without a slash lastIndexOf gives -1, so folder is empty and name is
      // the whole text.
      const qsizetype slash = file.lastIndexOf(u'/');
      const QString folder = file.left(slash + 1);
      const QString name = file.mid(slash + 1);
      ShowTaskDialog(u"ZenrolIntern-Datenbank öffnen"_s,
                     u"ZenrolIntern-Datenbank "_s + quoted(file) + u"nicht gefunden!"_s,
                     u"Kopieren Sie die Datei "_s + quoted(name) + u" aus dem Zenrol-Ordner \"/KeyTabs\""_s +
                         u"\n\nin den Ordner  "_s + quoted(folder),
                     mtWarning, mbOK);
    } else {
      ShowTaskMessage(u"ZenrolIntern-Datenbank kann nicht geöffnet öffnen"_s, mtError, mbOK);
    }
    return false;
  }

  CloseZenrolInternDB();
  QString ics = cs.isEmpty() ? u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + file +
                                   u";Mode=Read|Share Deny Read|Share Deny Write;Persist Security Info=False"_s
                             : cs;
  ics = withSemicolon(ics) + u"Jet OLEDB:Database Password="_s + kib::OleDbValue(KibConf().AccessPassword);

  const QString fehlerText = u"ZenrolIntern-Datenbank konnte nicht geöffnet werden"_s;
  kib::ZenrolTarget target;
  // Without cs, the file is opened read-only and exclusive from these flags; no Mode items are
  // read.
  if (cs.isEmpty()) {
    // Read-only, and no other reader or writer while it is open.
    target.kind = kib::ZenrolTarget::Kind::File;
    target.file = file;
    target.readOnly = true;
    target.exclusive = true;
  } else {
    // A failed translation follows the same silent rule as openInto: a protocol row instead of a
    // dialog.
    try {
      target = kib::TranslateConnectionString(ics);
    } catch (const kib::SqlError& e) {
      if (silent)
        ProtokolliereDBFehler(fehlerText + u" - Fehlermeldung: "_s + e.message());
      else
        reportOpenError(fehlerText, e.message());
      return false;
    }
  }
  // silent turns into openInto's quiet flag, so a failed open also leaves only a protocol row.
  return openInto(g_intern, target, slZenrolInternTabellen, fehlerText, silent);
}

// --- texts and checks ------------------------------------------------------------

bool IsMDBConnectionString(const QString& cs) {
  // For "Provider=X;Data Source=/d/zenrol.MDB;Mode=Read" the source is "/d/zenrol.MDB", which ends
  // in ".mdb" ignoring case, so the result is true.
  const QString source = TextBetween(u"Data Source="_s, u";"_s, cs, true);
  return source.endsWith(u".mdb"_s, Qt::CaseInsensitive);
}

QString GetZenrolZugriffText(const tZenrolZugriff& access, const QString& separator, bool bold) {
  QString text = bold ? u"<B>Zenrol - Zugriff: </B>"_s : QString();
  const QString datei = access.DBDateiname.isEmpty() ? u"keine Datei gewählt"_s : access.DBDateiname;
  switch (access.ZugriffTyp) {
    case ztUDL:
      return JoinWithSep(text, u"Zenrol UDL-Datei: "_s + datei, separator);
    case ztMDB:
      return JoinWithSep(text, u"Zenrol MDB-Datei: "_s + datei, separator);
    case ztZentral:
      // The central mode names no file, so no separator is used.
      return text + u"Zenrolzentral"_s;
  }
  // Reached only for a ZugriffTyp outside the three handled values.
  return text + u"unbekannt"_s;
}

QString ZenrolDateiFehltText(const QString& file) { return u"Zenrol-Datenbank "_s + file + u" nicht gefunden!"_s; }

bool CheckZenrolDBFile(const tZenrolZugriff& access, bool show) {
  // The central mode is never a file access; IsZenrolzentralConfigured covers it instead.
  if (access.ZugriffTyp == ztZentral) return false;
  const bool ok = fileExists(access.DBDateiname);
  if (!ok && show && !access.DBDateiname.isEmpty())
    // A configured file that is missing (an unmounted drive, a moved file)
    // is named, so the user knows what to look for.
    ShowTaskDialog(u"Zenrol - Zugriff"_s, ZenrolDateiFehltText(access.DBDateiname),
                   u"Legen Sie die Verbindungsdaten zur Zenrol-Datenbank fest ..."_s, mtWarning, mbOK);
  else if (!ok && show)
    ShowTaskDialog(u"Zenrol - Zugriff"_s,
                   u"Verbindung zur Zenrol-Datenbank nicht / oder nicht vollständig konfiguriert!"_s,
                   u"Legen Sie die Verbindungsdaten zur Zenrol-Datenbank fest ..."_s, mtWarning, mbOK);
  return ok;
}

bool IsZenrolzentralConfigured(const tZenrolZugriff& access, bool show) {
  if (access.ZugriffTyp != ztZentral) return false;
  // Only the length is checked, exactly six characters, not whether they are digits.
  const bool ok = access.ZentralUser.SchulNr.size() == 6;
  if (!ok && show)
    ShowTaskDialog(u"Zenrolzentral - Zugriff"_s,
                   u"Verbindung zur Zenrolzentral-Datenbank nicht / oder nicht vollständig konfiguriert!"_s,
                   u"Legen Sie die Verbindungsdaten zur Zenrolzentral-Datenbank fest ..."_s, mtWarning, mbOK);
  return ok;
}

bool IsZenrolZugriffConfigured(const tZenrolZugriff& access) {
  // Each check returns false for the other's mode, so at most one of them can be true.
  return CheckZenrolDBFile(access, false) || IsZenrolzentralConfigured(access, false);
}

// --- connection test ---------------------------------------------------------------

bool TestZenrolConnection(const tZenrolZugriff& access) {
  // The central mode returns false at once, without a message.
  if (access.ZugriffTyp == ztZentral) return false;
  // buildFileTarget writes CS and IstMDBDatei; the copy keeps those writes out of the caller's
  // record.
  tZenrolZugriff probe = access;
  kib::ZenrolTarget target;
  if (!buildFileTarget(probe, false, target)) return false;
  std::unique_ptr<kib::ZenrolConnection> con;
  QStringList tables;
  // A local slot and a local list are used, so g_zenrol and slZenrolTabellen stay as they are.
  const bool ok = openInto(con, target, tables, u"Zenrol-Datenbank konnte nicht geöffnet werden"_s);
  // con is set only when the open succeeded.
  if (con) con->close();
  return ok;
}
