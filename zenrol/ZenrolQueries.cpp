/*
 * Builds, runs and filters the statements sent to the Zenrol and Zenrol-intern databases.
 * OpenQuery assembles a TZenrolQuery's SQL parts and Params, adds the owner-school condition in
 * central access mode, and opens the query. open looks up the target connection at that moment,
 * fetches every row, and drops the rows that fail the filter installed with SetZenrolProfilFilter.
 * Failures while opening are caught in OpenQuery and reported either as a dialog or only as a
 * protocol row. The other functions spell table names from the listed tables, compute the next
 * free ID, and ask the engine of conZenrol whether a column is filled automatically.
 */
#include "zenrol/ZenrolQueries.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/base/TextUtils.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "zenrol/ZenrolDBUtils.h"

namespace {

constexpr int kSqliteError = 1;    // SQLITE_ERROR
constexpr int kSqliteMisuse = 21;  // SQLITE_MISUSE

// One filter for the whole program, held in a function-local static; an empty function means every
// row is kept.
ZenrolRowFilter& ProfilFilter() {
  static ZenrolRowFilter filter;
  return filter;
}

kib::ZenrolConnection* Connection(TZenrolQuery::Target target) {
  // Any target other than Zenrol goes to the intern connection.
  return target == TZenrolQuery::Target::Zenrol ? conZenrol() : conZenrolIntern();
}

bool IsOpen(kib::ZenrolConnection* con) { return con != nullptr && con->isOpen(); }

// A linear scan that returns the list's own spelling: "users" gives "Users" when the list holds
// "Users", and the name comes back unchanged when nothing matches.
QString TableNameFrom(const QString& name, const QStringList& list) {
  for (const QString& t : list)
    if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
  return name;
}

// The owner school number of the active access as an integer; a number the
// database could not compare is refused instead of being left out, so no
// query ever runs without the owner condition in central mode.
qint64 OwnerSchulNr() {
  bool ok = false;
  // Example: "123" gives 123, while "12a" or an empty owner number throws.
  const qint64 nr = TrimText(ZenrolZugriffAktiv.SchulNrEigner).toLongLong(&ok);
  if (!ok)
    throw kib::SqlError(
        kSqliteMisuse,
        QStringLiteral("Die Schulnummer des Eigners '%1' ist keine Zahl.").arg(ZenrolZugriffAktiv.SchulNrEigner));
  return nr;
}

// Parts are joined with nothing, so each part after the first needs its own leading blank: "ORDER
// BY Name" becomes " ORDER BY Name".
QString WithLeadingBlank(const QString& part) { return part.startsWith(QLatin1Char(' ')) ? part : u' ' + part; }

bool OpenQuery(const QString& sql, QString where, const QString& order, TZenrolQuery& query, bool ownerFilter,
               const QVariantList& params, bool quiet = false) {
  if (where == QLatin1String("sichtbar")) where = QStringLiteral("WHERE Sichtbar = '+'");
  if (!IsOpen(Connection(query.target()))) return false;
  try {
    // The previous result and parameters are discarded first, so a query that fails to open is
    // left empty and inactive.
    query.close();
    query.SQL.clear();
    query.Params = params;
    query.SQL << sql;
    if (!where.isEmpty()) query.SQL << WithLeadingBlank(where);
    if (ownerFilter && ZenrolZugriffAktiv.ZugriffTyp == ztZentral) {
      // The owner condition joins with AND when the caller gave a WHERE part, including the
      // expanded "sichtbar"; otherwise it starts the WHERE clause. Its value is appended after the
      // caller's params, which matches its place after the WHERE placeholders.
      query.SQL << (where.isEmpty() ? QStringLiteral(" WHERE SchulnrEigner = ?")
                                    : QStringLiteral(" AND SchulnrEigner = ?"));
      query.Params << OwnerSchulNr();
    }
    if (!order.isEmpty()) query.SQL << WithLeadingBlank(order);
    query.open();
    return true;
  } catch (const std::exception& e) {
    if (quiet)
      ProtokolliereDBFehler(QStringLiteral("Fehler bei Datenbankabfrage - Fehlermeldung: ") + DBErrorMessage(e));
    else
      ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage"), e);
    return false;
  }
}

}  // namespace

// Replaces the filter for every query, including ones already created with the profile filter,
// because open reads it again each time.
void SetZenrolProfilFilter(ZenrolRowFilter filter) { ProfilFilter() = std::move(filter); }

// --- queries ---------------------------------------------------------------

TZenrolQuery::TZenrolQuery(Target target, int cursorType, bool profilFilter)
    : m_target(target),
      m_cursorType(cursorType >= zcForwardOnly && cursorType <= zcStatic ? cursorType : zcStandard),
      m_profilFilter(profilFilter) {}

void TZenrolQuery::open() {
  // Closing first means a throwing query leaves no stale rows behind and isActive stays false.
  close();
  kib::ZenrolConnection* con = Connection(m_target);
  if (!IsOpen(con)) throw kib::SqlError(kSqliteMisuse, QString::fromUtf8("Die Zenrol-Datenbank ist nicht geöffnet."));
  kib::SqlRows rows = con->query(SQL.join(QString()), Params);
  // The filter gets the full result and each row's index in it. Only passing rows are copied,
  // while the column names are always kept.
  if (m_profilFilter && ProfilFilter()) {
    kib::SqlRows kept;
    kept.columns = rows.columns;
    for (int i = 0; i < rows.size(); ++i)
      if (ProfilFilter()(rows, i)) kept.rows.append(rows.rows[i]);
    rows = std::move(kept);
  }
  m_rows = std::move(rows);
  m_active = true;
}

void TZenrolQuery::close() {
  m_rows = kib::SqlRows{};
  m_active = false;
}

std::unique_ptr<TZenrolQuery> CreateZenrolQuery(int cursorType, bool profilFilter) {
  return std::make_unique<TZenrolQuery>(TZenrolQuery::Target::Zenrol, cursorType, profilFilter);
}

std::unique_ptr<TZenrolQuery> CreateZenrolInternQuery(int cursorType) {
  return std::make_unique<TZenrolQuery>(TZenrolQuery::Target::ZenrolIntern, cursorType, false);
}

bool OpenQryZenrol(const QString& sql, const QString& where, const QString& order, TZenrolQuery& query,
                   bool ownerFilter, const QVariantList& params) {
  return OpenQuery(sql, where, order, query, ownerFilter, params);
}

bool OpenQryZenrolQuiet(const QString& sql, const QString& where, const QString& order, TZenrolQuery& query,
                        bool ownerFilter, const QVariantList& params) {
  return OpenQuery(sql, where, order, query, ownerFilter, params, true);
}

bool OpenQryZenrolIntern(const QString& sql, const QString& where, const QString& order, TZenrolQuery& query,
                         const QVariantList& params) {
  return OpenQuery(sql, where, order, query, false, params);
}

QString GetZenrolTableName(const QString& name) { return TableNameFrom(name, slZenrolTabellen); }

QString GetZenrolInternTableName(const QString& name) { return TableNameFrom(name, slZenrolInternTabellen); }

bool IsInSortedList(const QString& text, const QStringList& list) {
  if (list.isEmpty()) return false;
  const auto less = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  // A binary search with the same case-insensitive order the list must be sorted by, so "users"
  // finds "Users".
  const auto it = std::lower_bound(list.begin(), list.end(), text, less);
  return it != list.end() && it->compare(text, Qt::CaseInsensitive) == 0;
}

bool IsSqlIdentifier(const QString& name) {
  // Example: "US_Nr" matches, while "2Nr" and "Users.Nr" do not.
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return re.match(name).hasMatch();
}

qint64 GetNextZenrolID(kib::ZenrolConnection& connection, const QString& table, const QString& field) {
  // The names are checked because they are concatenated into the statement text; SQL identifiers
  // cannot be bound as parameters.
  if (!IsSqlIdentifier(table) || !IsSqlIdentifier(field))
    throw kib::SqlError(kSqliteMisuse,
                        QString::fromUtf8("Ungültiger Tabellen- oder Feldname: %1.%2").arg(table, field));
  const kib::SqlRows r =
      connection.query(QStringLiteral("SELECT Max(") + field + QStringLiteral(") AS MaxID FROM ") + table);
  // Example: a maximum of 41 gives 42, and an empty table yields NULL or no row and so gives 1.
  qint64 next = 1;
  if (!r.isEmpty() && !r.rows.first().isEmpty()) {
    const QVariant v = r.rows.first().first();
    if (!v.isNull()) {
      bool ok = false;
      const qint64 max = v.toLongLong(&ok);
      // A maximum that does not convert to an integer throws instead of producing an ID.
      if (!ok) throw kib::SqlError(kSqliteError, QStringLiteral("%1.%2 ist keine Zahl.").arg(table, field));
      next = max + 1;
    }
  }
  // A maximum of 0 or below, for example -5, still gives 1.
  return next < 1 ? 1 : next;
}

bool IsZenrolAutoIncField(const QString& table, const QString& field) {
  kib::ZenrolConnection* con = conZenrol();
  if (!IsOpen(con)) return false;
  // Taken before the try, so the error text can say Identity for SQL Server and AutoInc for the
  // other engines.
  const bool identity = con->engine() == kib::ZenrolConnection::Engine::SQLServer;
  try {
    const QString t = GetZenrolTableName(table);
    if (!IsSqlIdentifier(t) || !IsSqlIdentifier(field))
      throw kib::SqlError(kSqliteMisuse, QString::fromUtf8("Ungültiger Tabellen- oder Feldname: %1.%2").arg(t, field));
    switch (con->engine()) {
      case kib::ZenrolConnection::Engine::SQLite: {
        // Only a column declared exactly INTEGER that is the table's whole
        // primary key is the row id, which SQLite assigns itself.
        const kib::SqlRows r = con->query(QStringLiteral("PRAGMA table_info(\"") + t + QStringLiteral("\")"));
        int pkColumns = 0;
        bool isIntegerKey = false;
        for (int i = 0; i < r.size(); ++i) {
          if (r.value(i, QStringLiteral("pk")).toInt() <= 0) continue;
          ++pkColumns;
          if (r.value(i, QStringLiteral("name")).toString().compare(field, Qt::CaseInsensitive) == 0)
            isIntegerKey =
                r.value(i, QStringLiteral("type")).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) ==
                0;
        }
        // Example: a key over (US_Nr, UG_Nr) counts two key columns and gives false even when
        // US_Nr is INTEGER.
        return pkColumns == 1 && isIntegerKey;
      }
      case kib::ZenrolConnection::Engine::PostgreSQL: {
        // Both names are compared in lower case, so a table created unquoted, which PostgreSQL
        // stores in lower case, matches the mixed-case spelling used here.
        const kib::SqlRows r =
            con->query(QStringLiteral("SELECT column_default, is_identity FROM information_schema.columns "
                                      "WHERE lower(table_name) = lower(?) AND lower(column_name) = lower(?)"),
                       {t, field});
        for (int i = 0; i < r.size(); ++i) {
          if (r.value(i, QStringLiteral("is_identity")).toString().compare(QLatin1String("YES"), Qt::CaseInsensitive) ==
              0)
            return true;
          // A serial column shows up as a default that calls nextval(...).
          if (r.value(i, QStringLiteral("column_default")).toString().startsWith(QLatin1String("nextval(")))
            return true;
        }
        return false;
      }
      case kib::ZenrolConnection::Engine::SQLServer: {
        // object_id resolves the table name on the server; no row means the column was not found,
        // which gives false.
        const kib::SqlRows r = con->query(
            QStringLiteral("SELECT name, is_identity FROM sys.columns WHERE [object_id] = object_id(?) and [name] = ?"),
            {t, field});
        return !r.isEmpty() && r.value(0, QStringLiteral("is_identity")).toInt() != 0;
      }
      // Other engines are not examined and report false.
      case kib::ZenrolConnection::Engine::Other:
        break;
    }
    return false;
  } catch (const std::exception& e) {
    ShowDBError(table +
                    (identity ? QString::fromUtf8(": Fehler bei der Identity-Prüfung: ")
                              : QString::fromUtf8(": Fehler bei der AutoInc-Prüfung: ")) +
                    field,
                e);
    return false;
  }
}

// --- rows ------------------------------------------------------------------

int CountRecords(const TZenrolQuery& query) { return query.recordCount(); }
