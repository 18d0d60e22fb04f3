#include "zenrol/ZenrolConnectionString.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/SqlDb.h"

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
};

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

QList<RawItem> scan(const QString& s) {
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
            value += close;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        value += s[pos++];
      }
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

QString quoteValue(const QString& value, QChar quote) {
  if (quote.isNull()) return value;
  if (quote == u'{') return u'{' + QString(value).replace(u"}"_s, u"}}"_s) + u'}';
  const QString q(quote);
  return q + QString(value).replace(q, q + q) + q;
}

QString upper(const QString& s) { return s.trimmed().toUpper(); }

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
  // psqlodbc takes a braced user name literally, so the user name goes in
  // braces only when it has to; the password always does.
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
  const QList<RawItem> items = scan(text);
  QString out;
  qsizetype last = 0;
  for (const RawItem& r : items) {
    QString replacement;
    if (IsPasswordKey(r.key)) {
      if (r.valueEnd == r.valueStart) continue;  // empty: nothing to hide
      replacement = kMask;
    } else if (!r.quote.isNull() && r.value.contains(u'=')) {
      const QString inner = MaskConnectionString(r.value, secrets);
      if (inner == r.value) continue;
      replacement = quoteValue(inner, r.quote);
    } else {
      continue;
    }
    out += text.mid(last, r.valueStart - last);
    out += replacement;
    last = r.valueEnd;
  }
  out += text.mid(last);
  return out;
}

QString MaskSecrets(const QString& text, const QStringList& secrets) {
  QString out = text;
  for (const QString& s : secrets)
    if (s.size() >= 3) out.replace(s, kMask);
  return out;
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

ZenrolTarget TranslateConnectionString(const QString& cs, const std::optional<ZenrolCredentials>& credentials) {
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
    b.set(u"Driver"_s, QString::fromLatin1(kSqlServerOdbcDriver), true);
    if (dataSource.isEmpty())
      throw SqlError(kSqliteCantOpen, u"Die Verbindungszeichenfolge nennt keinen SQL Server (Data Source)."_s);
    b.set(u"Server"_s, dataSource);
    const QString catalog = ConnectionValue(items, u"Initial Catalog"_s);
    if (!catalog.isEmpty()) b.set(u"Database"_s, catalog);
    if (isTrue(ConnectionValue(items, u"Integrated Security"_s))) b.set(u"Trusted_Connection"_s, u"yes"_s);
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
    for (const ConnectionItem& i : all)
      if (!isDroppedKey(i.key)) b.set(i.key, i.value);
    if (!b.has(u"DSN"_s) && !b.has(u"Driver"_s) && !b.has(u"FILEDSN"_s) && !dataSource.isEmpty())
      b.set(u"DSN"_s, dataSource);
    const QString catalog = ConnectionValue(items, u"Initial Catalog"_s);
    if (!b.has(u"Database"_s) && !catalog.isEmpty()) b.set(u"Database"_s, catalog);
    if (!b.has(u"DSN"_s) && !b.has(u"Driver"_s) && !b.has(u"FILEDSN"_s))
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
