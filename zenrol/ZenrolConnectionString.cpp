#include "zenrol/ZenrolConnectionString.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/settings/InstallationSettings.h"
#include "platform/SqlDb.h"

// unixODBC's installer interface: the list of registered drivers.
#include <odbcinst.h>

using namespace Qt::StringLiterals;

namespace kib {

namespace {

constexpr int kSqliteCantOpen = 14;  // SQLITE_CANTOPEN
constexpr int kSqliteError = 1;      // SQLITE_ERROR

const QString kMask = QStringLiteral("***");

// One item with the position of its raw value (quotes included) in the text.
struct RawItem {
  QString key;
  QString value;
  qsizetype valueStart = 0;
  qsizetype valueEnd = 0;  // one past the last character
  QChar quote;             // '"', '\'', '{' or null
  // For a quoted value: the position in the text of each character of
  // `value`, plus one entry for the end (the closing quote).
  QList<qsizetype> positions;
};

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

QList<RawItem> scan(const QString& s, bool withPositions = false) {
  QList<RawItem> items;
  const qsizetype n = s.size();
  qsizetype pos = 0;
  while (pos < n) {
    while (pos < n && (isBlank(s[pos]) || s[pos] == u';')) ++pos;
    if (pos >= n) break;
    const qsizetype keyStart = pos;
    while (pos < n && s[pos] != u'=' && s[pos] != u';') ++pos;
    if (pos >= n || s[pos] == u';') continue;  // no "=": not an item
    RawItem item;
    item.key = s.mid(keyStart, pos - keyStart).trimmed();
    ++pos;  // '='
    while (pos < n && isBlank(s[pos]) && s[pos] != u';') ++pos;
    item.valueStart = pos;
    if (pos < n && (s[pos] == u'"' || s[pos] == u'\'' || s[pos] == u'{')) {
      const QChar open = s[pos];
      const QChar close = open == u'{' ? QChar(u'}') : open;
      item.quote = open;
      ++pos;
      QString value;
      while (pos < n) {
        if (s[pos] == close) {
          if (pos + 1 < n && s[pos + 1] == close) {
            if (withPositions) item.positions.append(pos);
            value += close;
            pos += 2;
            continue;
          }
          break;
        }
        if (withPositions) item.positions.append(pos);
        value += s[pos++];
      }
      if (withPositions) item.positions.append(pos);
      if (pos < n) ++pos;  // the closing quote
      item.value = value;
      item.valueEnd = pos;
      while (pos < n && s[pos] != u';') ++pos;  // anything after the quote is dropped
    } else {
      while (pos < n && s[pos] != u';') ++pos;
      item.value = s.mid(item.valueStart, pos - item.valueStart).trimmed();
      qsizetype end = pos;
      while (end > item.valueStart && isBlank(s[end - 1])) --end;
      item.valueEnd = end;
    }
    if (!item.key.isEmpty()) items.append(item);
  }
  return items;
}

QString upper(const QString& s) { return s.trimmed().toUpper(); }

// A stretch of the original text to be replaced by the mask.
struct MaskSpan {
  qsizetype start;
  qsizetype end;
};

// Connection strings nest one or two levels (Extended Properties); deeper
// nesting is no connection string anyone writes, so it is masked whole.
constexpr int kMaxNesting = 4;

// The password values of `s` as stretches of the top-level text; `map`
// turns a position in `s` into one in the top-level text (null at the top).
void collectMaskSpans(const QString& s, const QList<qsizetype>* map, int depth, QList<MaskSpan>& spans) {
  const auto top = [map](qsizetype p) { return map ? map->at(p) : p; };
  for (const RawItem& r : scan(s, true)) {
    if (IsPasswordKey(r.key)) {
      if (r.valueEnd > r.valueStart) spans.append({top(r.valueStart), top(r.valueEnd)});
    } else if (!r.quote.isNull() && r.value.contains(u'=')) {
      if (depth >= kMaxNesting) {
        spans.append({top(r.valueStart), top(r.valueEnd)});
        continue;
      }
      QList<qsizetype> inner = r.positions;
      for (qsizetype& p : inner) p = top(p);
      collectMaskSpans(r.value, &inner, depth + 1, spans);
    }
  }
}

// --- providers ------------------------------------------------------------
bool isJetProvider(const QString& p) {
  const QString u = upper(p);
  return u.startsWith(u"MICROSOFT.JET.OLEDB") || u.startsWith(u"MICROSOFT.ACE.OLEDB");
}
bool isMsdasql(const QString& p) {
  const QString u = upper(p);
  return u == u"MSDASQL" || u.startsWith(u"MSDASQL.");
}
bool isSqlServerProvider(const QString& p) {
  const QString u = upper(p);
  return u == u"SQLOLEDB" || u.startsWith(u"SQLOLEDB.") || u.startsWith(u"SQLNCLI") || u.startsWith(u"MSOLEDBSQL");
}

// Items that only mean something to OLE DB or are mapped separately.
bool isDroppedKey(const QString& key) {
  static const QSet<QString> dropped = {u"provider"_s,
                                        u"persist security info"_s,
                                        u"mode"_s,
                                        u"extended properties"_s,
                                        u"data source"_s,
                                        u"initial catalog"_s,
                                        u"user id"_s,
                                        u"uid"_s,
                                        u"password"_s,
                                        u"pwd"_s,
                                        u"prompt"_s,
                                        u"connect timeout"_s,
                                        u"general timeout"_s,
                                        u"locale identifier"_s,
                                        u"ole db services"_s,
                                        u"location"_s,
                                        u"window handle"_s,
                                        u"bind flags"_s,
                                        u"cache authentication"_s,
                                        u"encrypt password"_s,
                                        u"mask password"_s,
                                        u"protection level"_s,
                                        u"impersonation level"_s,
                                        u"integrated security"_s,
                                        u"asynchronous processing"_s,
                                        u"auto translate"_s,
                                        u"packet size"_s,
                                        u"use procedure for prepare"_s,
                                        u"workstation id"_s,
                                        u"application name"_s,
                                        u"use encryption for data"_s,
                                        u"trust server certificate"_s,
                                        u"initial file name"_s,
                                        u"current language"_s,
                                        u"network library"_s,
                                        u"network address"_s,
                                        u"tag with column collation when possible"_s};
  const QString k = key.trimmed().toLower();
  return dropped.contains(k) || k.contains(u':');
}

bool isTrue(const QString& v) {
  const QString u = upper(v);
  return u == u"TRUE" || u == u"YES" || u == u"SSPI" || u == u"1";
}

// Ordered ODBC items, keys unique (case-insensitive; a later value replaces
// an earlier one in its place).
class OdbcBuilder {
 public:
  void set(const QString& key, const QString& value, bool braced = false) {
    for (auto& e : m_items) {
      if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
        e.value = value;
        e.braced = braced;
        return;
      }
    }
    m_items.append({key, value, braced});
  }
  bool has(const QString& key) const {
    for (const auto& e : m_items)
      if (e.key.compare(key, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  QString build() const {
    // DSN, FILEDSN and Driver lead: the driver manager and Qt look there.
    QStringList front, rest;
    for (const auto& e : m_items) {
      const QString k = e.key.toUpper();
      QString v = e.braced ? OdbcBraced(e.value) : OdbcValue(e.value);
      if (k == u"DRIVER" && !e.braced) v = OdbcBraced(e.value);
      const QString item = e.key + u'=' + v;
      if (k == u"DSN" || k == u"FILEDSN" || k == u"DRIVER")
        front.append(item);
      else
        rest.append(item);
    }
    return (front + rest).join(u';');
  }

 private:
  struct Entry {
    QString key;
    QString value;
    bool braced;
  };
  QList<Entry> m_items;
};

// The ODBC keys that reach the driver: where the server is, which database,
// who signs in, encryption and time limits, and the driver by its registered
// name. Anything else may make the driver manager or a driver load a library
// (LoadExt, Setup, DMEnvAttr with LD_PRELOAD for every later program), read
// settings from a file (FileDSN, pqopt) or write files (SaveFile, trace and
// log files), so it is refused rather than passed on.
bool isAcceptedOdbcKey(const QString& key) {
  static const QSet<QString> accepted = {u"dsn"_s,          u"driver"_s,
                                         u"server"_s,       u"servername"_s,
                                         u"address"_s,      u"port"_s,
                                         u"database"_s,     u"uid"_s,
                                         u"username"_s,     u"pwd"_s,
                                         u"sslmode"_s,      u"encrypt"_s,
                                         u"encryption"_s,   u"trustservercertificate"_s,
                                         u"timeout"_s,      u"connecttimeout"_s,
                                         u"logintimeout"_s, u"querytimeout"_s};
  return accepted.contains(key.trimmed().toLower());
}

// A driver's log switched off ("CommLog=0" of the PostgreSQL driver, as
// written by its set-up) writes nothing and is taken; switched on it writes
// files and is refused like any other key.
bool isLogSwitchedOff(const ConnectionItem& item) {
  const QString k = item.key.trimmed().toLower();
  return (k == u"commlog" || k == u"debug") && item.value.trimmed() == u"0";
}

void refuseKeys(const QList<ConnectionItem>& items) {
  for (const ConnectionItem& i : items) {
    if (isDroppedKey(i.key) || isAcceptedOdbcKey(i.key) || isLogSwitchedOff(i)) continue;
    throw SqlError(kSqliteCantOpen,
                   QStringLiteral("Der Eintrag '%1' der Verbindungszeichenfolge wird nicht angenommen: Angenommen "
                                  "werden nur Server, Port, Datenbank, Benutzer, Passwort, Verschlüsselung, "
                                  "Zeitlimits und ein bei unixODBC eingetragener Treiber. Nehmen Sie den Eintrag "
                                  "aus der Verknüpfungsdatei.")
                       .arg(i.key.trimmed()));
  }
}

// The driver as unixODBC has it registered; a path or an unknown name is
// refused, since unixODBC would load whatever library it names.
QString registeredDriver(const QString& driver) {
  const QString name = driver.trimmed();
  if (name.contains(u'/') || name.contains(u'\\'))
    throw SqlError(kSqliteCantOpen, QStringLiteral("Der ODBC-Treiber '%1' wird nicht angenommen: Ein Treiber wird "
                                                   "nur unter seinem bei unixODBC eingetragenen Namen angenommen, "
                                                   "nicht als Dateipfad.")
                                        .arg(driver));
  const QStringList known = RegisteredOdbcDrivers();
  for (const QString& k : known)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return k;
  throw SqlError(kSqliteCantOpen,
                 QStringLiteral("Der ODBC-Treiber '%1' ist bei unixODBC nicht eingetragen (odbcinst.ini). "
                                "Eingetragen sind: %2.")
                     .arg(driver, known.isEmpty() ? QStringLiteral("keine") : known.join(QStringLiteral(", "))));
}

// A user name that the ODBC drivers cannot pass on: psqlodbc keeps the
// braces of a braced value, so such a name would fail with a misleading
// "wrong password".
void refuseUserName(const QString& user) {
  bool bad = !user.isEmpty() && (isBlank(user.front()) || isBlank(user.back()));
  for (QChar c : user)
    if (c == u';' || c == u'{' || c == u'}' || c == u'=') bad = true;
  if (bad)
    throw SqlError(kSqliteCantOpen,
                   QStringLiteral("Der Datenbankbenutzer '%1' kann nicht angemeldet werden: Ein Benutzername darf "
                                  "weder ';', '{', '}' noch '=' enthalten und nicht mit einem Leerzeichen beginnen "
                                  "oder enden. Legen Sie einen Datenbankbenutzer ohne diese Zeichen an.")
                       .arg(user));
}

void addCredentials(OdbcBuilder& b, const QList<ConnectionItem>& items,
                    const std::optional<ZenrolCredentials>& credentials, ZenrolTarget& target) {
  QString user, password;
  if (credentials && !credentials->user.isEmpty()) {
    user = credentials->user;
    password = credentials->password;
  } else {
    user =
        HasConnectionKey(items, u"User ID"_s) ? ConnectionValue(items, u"User ID"_s) : ConnectionValue(items, u"UID"_s);
    password = HasConnectionKey(items, u"Password"_s) ? ConnectionValue(items, u"Password"_s)
                                                      : ConnectionValue(items, u"PWD"_s);
  }
  // psqlodbc takes a braced user name literally, so a user name goes in
  // plain; the password always goes in braces.
  refuseUserName(user);
  if (!user.isEmpty()) b.set(u"UID"_s, user);
  if (!password.isEmpty()) {
    b.set(u"PWD"_s, password, true);
    target.secrets.append(password);
  }
  if (credentials && !credentials->password.isEmpty() && !target.secrets.contains(credentials->password))
    target.secrets.append(credentials->password);
}

ZenrolTarget fileTarget(const QString& file, const QList<ConnectionItem>& items) {
  ZenrolTarget t;
  t.kind = ZenrolTarget::Kind::File;
  t.file = file;
  // Mode is a "|"-separated set of flags: "Read|Share Deny Read|Share Deny Write".
  QStringList flags;
  for (const QString& f : upper(ConnectionValue(items, u"Mode"_s)).split(u'|', Qt::SkipEmptyParts))
    flags.append(f.simplified());
  t.readOnly = flags.contains(u"READ"_s) && !flags.contains(u"READWRITE"_s) && !flags.contains(u"WRITE"_s);
  t.exclusive = flags.contains(u"SHARE DENY READ"_s) || flags.contains(u"SHARE EXCLUSIVE"_s);
  return t;
}

}  // namespace

// --- parsing and masking ---------------------------------------------------

QList<ConnectionItem> ParseConnectionString(const QString& cs) {
  QList<ConnectionItem> items;
  for (const RawItem& r : scan(cs)) items.append({r.key, r.value});
  return items;
}

QString ConnectionValue(const QList<ConnectionItem>& items, const QString& key) {
  for (auto it = items.crbegin(); it != items.crend(); ++it)
    if (it->key.compare(key, Qt::CaseInsensitive) == 0) return it->value;
  return QString();
}

bool HasConnectionKey(const QList<ConnectionItem>& items, const QString& key) {
  for (const auto& i : items)
    if (i.key.compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsPasswordKey(const QString& key) {
  const QString k = key.trimmed().toLower();
  return k == u"pwd" || k.contains(u"password") || k.contains(u"passwort");
}

QString MaskConnectionString(const QString& cs, const QStringList& secrets) {
  QString text = cs;
  for (const QString& s : secrets) {
    if (s.isEmpty()) continue;
    text.replace(u'=' + s, u'=' + kMask);
  }
  // Each level is scanned once and the masked stretches are cut out of the
  // original text, never re-quoted, so the work grows with the length of
  // the text, not with its nesting.
  QList<MaskSpan> spans;
  collectMaskSpans(text, nullptr, 0, spans);
  QString out;
  qsizetype last = 0;
  for (const MaskSpan& span : spans) {
    out += QStringView(text).mid(last, span.start - last);
    out += kMask;
    last = span.end;
  }
  out += QStringView(text).mid(last);
  return out;
}

QString MaskSecrets(const QString& text, const QStringList& secrets) {
  QString out = text;
  for (const QString& s : secrets)
    if (s.size() >= 3) out.replace(s, kMask);
  return out;
}

QString OleDbValue(const QString& value) {
  bool special = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
  for (QChar c : value)
    if (c == u';' || c == u'"' || c == u'\'' || c == u'{' || c == u'}' || c == u'=') special = true;
  if (!special) return value;
  return u'"' + QString(value).replace(u"\""_s, u"\"\""_s) + u'"';
}

QStringList RegisteredOdbcDrivers() {
  // unixODBC reads the list from odbcinst.ini (ODBCSYSINI may name another
  // folder for it).
  QByteArray buffer(64 * 1024, '\0');
  WORD used = 0;
  if (!SQLGetInstalledDrivers(buffer.data(), WORD(buffer.size() - 1), &used)) return {};
  QStringList names;
  const char* p = buffer.constData();
  const char* end = p + buffer.size();
  while (p < end && *p) {
    const qsizetype len = qsizetype(qstrnlen(p, size_t(end - p)));
    names.append(QString::fromLocal8Bit(p, len));
    p += len + 1;
  }
  return names;
}

QString OdbcBraced(const QString& value) { return u'{' + QString(value).replace(u"}"_s, u"}}"_s) + u'}'; }

QString OdbcValue(const QString& value) {
  bool special = value.isEmpty() ? false : (isBlank(value.front()) || isBlank(value.back()));
  for (QChar c : value)
    if (c == u';' || c == u'{' || c == u'}' || c == u'=') special = true;
  return special ? OdbcBraced(value) : value;
}

// --- files -----------------------------------------------------------------

DatabaseFileKind DetectDatabaseFileKind(const QString& file) {
  QFileInfo info(file);
  if (file.isEmpty() || !info.exists()) return DatabaseFileKind::Missing;
  QFile f(file);
  if (!info.isFile() || !f.open(QIODevice::ReadOnly)) return DatabaseFileKind::Unknown;
  const QByteArray head = f.read(32);
  static const QByteArray sqlite("SQLite format 3\0", 16);
  if (head.startsWith(sqlite)) return DatabaseFileKind::SQLite;
  static const QByteArray jetMagic("\x00\x01\x00\x00", 4);
  if (head.startsWith(jetMagic)) {
    const QByteArray name = head.mid(4, 15);
    if (name == "Standard Jet DB" || name == "Standard ACE DB") return DatabaseFileKind::Access;
  }
  return DatabaseFileKind::Unknown;
}

// --- translation -----------------------------------------------------------

ZenrolTarget TranslateConnectionString(const QString& cs, const std::optional<ZenrolCredentials>& credentials,
                                       const QString& sqlServerDriver) {
  const QList<ConnectionItem> items = ParseConnectionString(cs);
  const QString provider = ConnectionValue(items, u"Provider"_s);
  const QString dataSource = ConnectionValue(items, u"Data Source"_s);
  const bool odbcKeys = HasConnectionKey(items, u"DSN"_s) || HasConnectionKey(items, u"Driver"_s) ||
                        HasConnectionKey(items, u"FILEDSN"_s);

  const bool mdbSource = dataSource.endsWith(u".mdb"_s, Qt::CaseInsensitive);
  bool isFile = isJetProvider(provider) || mdbSource || (provider.isEmpty() && !odbcKeys && !dataSource.isEmpty());
  if (!isFile && !dataSource.isEmpty() && QFileInfo(dataSource).isFile()) {
    const DatabaseFileKind kind = DetectDatabaseFileKind(dataSource);
    isFile = kind == DatabaseFileKind::SQLite || kind == DatabaseFileKind::Access;
  }
  if (isFile) {
    if (dataSource.isEmpty())
      throw SqlError(kSqliteCantOpen, u"Die Verbindungszeichenfolge nennt keine Datenbankdatei (Data Source)."_s);
    return fileTarget(dataSource, items);
  }

  ZenrolTarget t;
  t.kind = ZenrolTarget::Kind::Odbc;
  OdbcBuilder b;
  if (isSqlServerProvider(provider)) {
    if (isTrue(ConnectionValue(items, u"Integrated Security"_s)) ||
        isTrue(ConnectionValue(items, u"Trusted_Connection"_s)))
      throw SqlError(kSqliteCantOpen,
                     u"Die Windows-Anmeldung (Integrated Security=SSPI) gibt es unter Linux nicht. Tragen Sie "
                     u"im Zenrol-Zugriff einen Datenbankbenutzer und sein Passwort ein und nehmen Sie "
                     u"'Integrated Security' aus der Verknüpfungsdatei."_s);
    b.set(u"Driver"_s, registeredDriver(sqlServerDriver.isEmpty() ? KibConf().SqlServerOdbcDriver : sqlServerDriver),
          true);
    if (dataSource.isEmpty())
      throw SqlError(kSqliteCantOpen, u"Die Verbindungszeichenfolge nennt keinen SQL Server (Data Source)."_s);
    b.set(u"Server"_s, dataSource);
    const QString catalog = ConnectionValue(items, u"Initial Catalog"_s);
    if (!catalog.isEmpty()) b.set(u"Database"_s, catalog);
    const QString encrypt = HasConnectionKey(items, u"Use Encryption for Data"_s)
                                ? ConnectionValue(items, u"Use Encryption for Data"_s)
                                : ConnectionValue(items, u"Encrypt"_s);
    if (!encrypt.isEmpty()) b.set(u"Encrypt"_s, isTrue(encrypt) ? u"yes"_s : u"no"_s);
    const QString trust = HasConnectionKey(items, u"Trust Server Certificate"_s)
                              ? ConnectionValue(items, u"Trust Server Certificate"_s)
                              : ConnectionValue(items, u"TrustServerCertificate"_s);
    if (isTrue(trust)) b.set(u"TrustServerCertificate"_s, u"yes"_s);
    const QString app = ConnectionValue(items, u"Application Name"_s);
    if (!app.isEmpty()) b.set(u"APP"_s, app);
    const QString wsid = ConnectionValue(items, u"Workstation ID"_s);
    if (!wsid.isEmpty()) b.set(u"WSID"_s, wsid);
    addCredentials(b, items, credentials, t);
    t.odbc = b.build();
    return t;
  }

  if (isMsdasql(provider) || (provider.isEmpty() && odbcKeys)) {
    QList<ConnectionItem> all = items;
    const QString extended = ConnectionValue(items, u"Extended Properties"_s);
    const QList<ConnectionItem> inner = ParseConnectionString(extended);
    all += inner;
    refuseKeys(all);
    for (const ConnectionItem& i : all) {
      if (isDroppedKey(i.key)) continue;
      if (i.key.trimmed().compare(u"Driver"_s, Qt::CaseInsensitive) == 0)
        b.set(i.key, registeredDriver(i.value));
      else
        b.set(i.key, i.value);
    }
    if (!b.has(u"DSN"_s) && !b.has(u"Driver"_s) && !dataSource.isEmpty()) b.set(u"DSN"_s, dataSource);
    const QString catalog = ConnectionValue(items, u"Initial Catalog"_s);
    if (!b.has(u"Database"_s) && !catalog.isEmpty()) b.set(u"Database"_s, catalog);
    if (!b.has(u"DSN"_s) && !b.has(u"Driver"_s))
      throw SqlError(kSqliteCantOpen,
                     u"Die ODBC-Verbindung nennt weder eine Datenquelle (DSN) noch einen Treiber (Driver)."_s);
    addCredentials(b, all, credentials, t);
    t.odbc = b.build();
    return t;
  }

  if (provider.isEmpty())
    throw SqlError(kSqliteCantOpen,
                   u"Die Verbindungszeichenfolge nennt weder eine Datenbankdatei noch eine ODBC-Datenquelle."_s);
  throw SqlError(kSqliteError,
                 QStringLiteral("Der Datenbank-Provider '%1' wird nicht unterstützt. Möglich sind eine "
                                "Datenbankdatei, MSDASQL (ODBC) und SQL Server (SQLOLEDB, SQLNCLI, MSOLEDBSQL).")
                     .arg(provider));
}

}  // namespace kib
