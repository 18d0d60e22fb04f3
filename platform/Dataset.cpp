#define SQLITE_HAS_CODEC 1
#include "platform/Dataset.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/SqlDb.h"

namespace kib {

namespace {

SqlError misuse(const QString& text) { return SqlError(SQLITE_MISUSE, text); }

bool sameValue(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  const bool an = !a.isValid() || a.isNull();
  const bool bn = !b.isValid() || b.isNull();
  if (an || bn) return an == bn;
  if (cs == Qt::CaseInsensitive && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
  return a == b;
}

}  // namespace

// SQLite's rules for the affinity of a declared column type, in their order.
Dataset::Affinity Dataset::declaredAffinity(const QString& type) {
  const auto has = [&](const char* part) { return type.contains(QLatin1String(part), Qt::CaseInsensitive); };
  if (has("INT")) return Affinity::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
  if (has("BLOB") || type.trimmed().isEmpty()) return Affinity::Blob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
  return Affinity::Numeric;
}

namespace {

QString clause(const QString& text, const QString& keyword) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  if (t.startsWith(keyword + u' ', Qt::CaseInsensitive) || t.compare(keyword, Qt::CaseInsensitive) == 0)
    return u' ' + t;
  return u' ' + keyword + u' ' + t;
}

}  // namespace

// ------------------------------------------------------------ record, field

QVariant DatasetRecord::value(const QString& column) const { return value(m_ds->requireField(column)); }

QVariant DatasetRecord::value(int column) const { return m_values->value(column); }

QString DatasetField::name() const { return m_ds->m_columns.value(m_col); }
QVariant DatasetField::value() const { return m_ds->cell(m_col); }
void DatasetField::setValue(const QVariant& v) { m_ds->setCell(m_col, v); }
bool DatasetField::isNull() const {
  const QVariant v = value();
  return !v.isValid() || v.isNull();
}
QString DatasetField::asString() const { return isNull() ? QString() : value().toString(); }
qint64 DatasetField::asInteger() const { return isNull() ? 0 : value().toLongLong(); }
double DatasetField::asFloat() const { return isNull() ? 0.0 : value().toDouble(); }
QVariant DatasetField::oldValue() const { return m_ds->oldValue(name()); }

// ----------------------------------------------------------------- Dataset

Dataset::~Dataset() {
  for (DatasetObserver* o : std::vector<DatasetObserver*>(m_observers)) o->datasetDestroyed();
}

void Dataset::dropStatements() {
  m_statements.clear();
  m_statementsOf = nullptr;
  m_dataVersionQuery.reset();
  m_dataVersionOf = nullptr;
}

qint64 Dataset::readDataVersion() {
  if (!m_dataVersionQuery || m_dataVersionOf != m_db->handle()) {
    m_dataVersionQuery = std::make_unique<SqlStatement>(m_db->prepare(QStringLiteral("PRAGMA data_version")));
    m_dataVersionOf = m_db->handle();
  }
  SqlStatement& st = *m_dataVersionQuery;
  struct ResetAtEnd {
    SqlStatement& st;
    ~ResetAtEnd() { st.reset(); }
  } resetAtEnd{st};
  st.reset();
  return st.step() ? st.columnInt64(0) : -1;
}

bool Dataset::unchangedElsewhere() {
  // The number counts per connection: one of another connection (the file
  // opened anew) says nothing about the rows held.
  try {
    return m_db->isOpen() && m_db->handle() == m_dataVersionOf && readDataVersion() == m_dataVersion;
  } catch (...) {
    return false;  // unknown: the row is read back
  }
}

SqlStatement& Dataset::statement(const QString& key, const std::function<QString()>& build) {
  // A connection opened anew (another file, a reopened one) makes every
  // kept statement stale. A kept statement holds its old handle alive, so a
  // new connection never has the same address while one is kept.
  if (m_statementsOf != m_db->handle()) {
    m_statements.clear();
    m_statementsOf = m_db->handle();
  }
  auto it = m_statements.find(key);
  if (it == m_statements.end()) {
    // Inserts are written with the columns given a value, so their texts
    // vary; a few dozen kinds of write are all a dataset ever needs.
    if (m_statements.size() >= 64) m_statements.clear();
    it = m_statements.emplace(key, std::make_unique<SqlStatement>(m_db->prepare(build()))).first;
  }
  return *it->second;
}

int Dataset::run(SqlStatement& st, const QVariantList& params) {
  st.reset();
  st.bindAll(params);
  st.execute();
  st.reset();
  return m_db->changes();
}

void Dataset::addObserver(DatasetObserver* o) {
  if (o && std::find(m_observers.begin(), m_observers.end(), o) == m_observers.end()) m_observers.push_back(o);
}

void Dataset::removeObserver(DatasetObserver* o) {
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), o), m_observers.end());
}

void Dataset::fire(const Hook& h) {
  if (h && m_eventsOff == 0) h(*this);
}

void Dataset::requireActive() const {
  if (m_state == dsInactive) throw misuse(QStringLiteral("Die Datenmenge ist nicht geöffnet."));
}

int Dataset::fieldIndex(const QString& name) const {
  const auto it = m_colExact.constFind(name);
  if (it != m_colExact.constEnd()) return *it;
  return m_colIndex.value(name.toLower(), -1);
}

int Dataset::requireField(const QString& name) const {
  const int c = fieldIndex(name);
  if (c < 0) throw SqlError(SQLITE_ERROR, QStringLiteral("Feld '%1' nicht gefunden.").arg(name));
  return c;
}

DatasetField Dataset::fieldByName(const QString& name) { return DatasetField(this, requireField(name)); }

QVariant Dataset::value(const QString& name) const { return cell(requireField(name)); }

void Dataset::setValue(const QString& name, const QVariant& v) { setCell(requireField(name), v); }

QVariant Dataset::cell(int column) const {
  if (m_state == dsEdit || m_state == dsInsert) return m_buffer.value(column);
  if (m_pos < 0) return {};
  return currentRowData().values.value(column);
}

void Dataset::setCell(int column, const QVariant& v) {
  if (m_state != dsEdit && m_state != dsInsert)
    throw misuse(QStringLiteral("Die Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus."));
  m_buffer[column] = v;
  m_assigned[column] = true;
  m_modified = true;
  notify([&](DatasetObserver* o) { o->datasetRowChanged(m_pos); });
}

QVariant Dataset::oldValue(const QString& name) const {
  const int c = requireField(name);
  if (m_state == dsInsert || m_pos < 0) return {};
  return currentRowData().values.value(c);
}

QString Dataset::selectList() const { return m_selectList; }

void Dataset::open(SqlDb& db, const QString& table, const QString& keyColumn, const QString& whereSql,
                   const QString& orderSql, const QVariantList& params) {
  close();
  // Name, kind and columns in two look-ups: many short-lived datasets (one
  // per written row) are opened in a bulk run. The indexes SQLite made for
  // constraints are counted with them: without one, an INTEGER PRIMARY KEY
  // is the rowid's alias for sure.
  const SqlRows found = db.query(
      QStringLiteral("SELECT name, type, sql, (SELECT COUNT(*) FROM sqlite_master i WHERE i.type = 'index' AND "
                     "i.sql IS NULL AND i.tbl_name = m.name COLLATE NOCASE) FROM sqlite_master m WHERE type IN "
                     "('table', 'view') AND name = ?1 COLLATE NOCASE"),
      {table});
  if (found.isEmpty()) throw SqlError(SQLITE_ERROR, QStringLiteral("Tabelle '%1' nicht gefunden.").arg(table));
  const QString name = found.rows[0].value(0).toString();
  if (found.rows[0].value(1).toString() != u"table")
    throw SqlError(SQLITE_ERROR, QStringLiteral("'%1' ist keine Tabelle.").arg(name));
  const bool isVirtual =
      found.rows[0].value(2).toString().trimmed().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive);
  const bool constraintIndexes = found.rows[0].value(3).toLongLong() > 0;
  const SqlRows info = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(SqlDb::quoteIdentifier(name)));
  const int cName = info.columnIndex(QStringLiteral("name")), cType = info.columnIndex(QStringLiteral("type")),
            cPk = info.columnIndex(QStringLiteral("pk")), cNotNull = info.columnIndex(QStringLiteral("notnull")),
            cDefault = info.columnIndex(QStringLiteral("dflt_value"));
  QStringList columns;
  std::vector<ColumnRule> rules;
  for (const QVariantList& r : info.rows) {
    columns << r.value(cName).toString();
    rules.push_back(
        {declaredAffinity(r.value(cType).toString()), !r.value(cDefault).isNull(), r.value(cNotNull).toInt() != 0});
  }
  QHash<QString, int> index;
  for (int i = 0; i < columns.size(); ++i) index.insert(columns[i].toLower(), i);
  int keyCol = -1;
  if (!keyColumn.isEmpty()) {
    keyCol = index.value(keyColumn.toLower(), -1);
    if (keyCol < 0)
      throw SqlError(SQLITE_ERROR, QStringLiteral("Feld '%1' gibt es in Tabelle '%2' nicht.").arg(keyColumn, name));
  }
  // A table may itself have a column called rowid; SQLite then offers the
  // row number under one of its other names.
  QString rowidName;
  for (const char* candidate : {"rowid", "_rowid_", "oid"})
    if (!index.contains(QString::fromLatin1(candidate))) {
      rowidName = QString::fromLatin1(candidate);
      break;
    }
  if (rowidName.isEmpty())
    throw SqlError(SQLITE_ERROR, QStringLiteral("Tabelle '%1' hat keine Zeilennummer.").arg(name));

  // The rowid, or a column that is its alias (the only INTEGER PRIMARY KEY).
  bool keyUnique = keyCol < 0;
  if (keyCol >= 0) {
    int pkColumns = 0;
    for (const QVariantList& r : info.rows) {
      if (r.value(cPk).toInt() <= 0) continue;
      ++pkColumns;
      keyUnique = r.value(cName).toString().compare(columns[keyCol], Qt::CaseInsensitive) == 0 &&
                  r.value(cType).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    if (pkColumns != 1) keyUnique = false;
  }
  // The one INTEGER PRIMARY KEY is the rowid's alias unless SQLite keeps an
  // index for it (declared DESC, or a WITHOUT ROWID table).
  int rowidColumn = -1;
  {
    int pkColumns = 0;
    for (int i = 0; i < info.rows.size(); ++i) {
      if (info.rows[i].value(cPk).toInt() <= 0) continue;
      ++pkColumns;
      if (info.rows[i].value(cType).toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0)
        rowidColumn = i;
    }
    if (pkColumns != 1) rowidColumn = -1;
    if (rowidColumn >= 0 && constraintIndexes) {
      const SqlRows indexes = db.query(QStringLiteral("PRAGMA index_list(%1)").arg(SqlDb::quoteIdentifier(name)));
      const int cOrigin = indexes.columnIndex(QStringLiteral("origin"));
      for (const QVariantList& r : indexes.rows)
        if (cOrigin < 0 || r.value(cOrigin).toString() == u"pk") rowidColumn = -1;
    }
  }

  dropStatements();
  m_db = &db;
  m_table = name;
  m_keyUnique = keyUnique;
  m_columns = columns;
  m_columnRules = std::move(rules);
  m_rowidColumn = rowidColumn;
  m_virtual = isVirtual;
  m_colIndex = index;
  m_colExact.clear();
  for (int i = 0; i < columns.size(); ++i) m_colExact.insert(columns[i], i);
  {
    QStringList cols{rowidName};
    for (const QString& c : columns) cols << SqlDb::quoteIdentifier(c);
    m_selectList = cols.join(QStringLiteral(", "));
  }
  m_keyCol = keyCol;
  m_key = keyCol >= 0 ? columns[keyCol] : QString();
  m_rowidName = rowidName;
  m_where = clause(whereSql, QStringLiteral("WHERE"));
  m_order = clause(orderSql, QStringLiteral("ORDER BY"));
  m_params = params;
  try {
    load(0, false);
  } catch (...) {
    m_db = nullptr;
    m_columns.clear();
    m_colIndex.clear();
    m_colExact.clear();
    m_selectList.clear();
    throw;
  }
  fire(afterScroll);
}

void Dataset::close() {
  dropStatements();
  if (m_state == dsInactive) return;
  notify([](DatasetObserver* o) { o->datasetAboutToReset(); });
  m_state = dsInactive;
  m_rows.clear();
  m_removedRows = 0;
  m_visible.clear();
  m_pos = -1;
  m_eof = m_bof = true;
  m_buffer.clear();
  m_assigned.clear();
  m_modified = false;
  notify([](DatasetObserver* o) { o->datasetReset(); });
}

void Dataset::load(qint64 keepRowid, bool keepPosition) {
  // Taken before the rows: a commit in between makes the next check see a
  // change that is already loaded, never the other way round.
  m_dataVersion = readDataVersion();
  SqlStatement st = m_db->prepare(
      QStringLiteral("SELECT %1 FROM %2%3%4").arg(selectList(), SqlDb::quoteIdentifier(m_table), m_where, m_order));
  st.bindAll(m_params);
  std::vector<Row> rows;
  const int n = static_cast<int>(m_columns.size());
  while (st.step()) {
    Row r;
    r.rowid = st.columnInt64(0);
    r.values.reserve(n);
    for (int c = 0; c < n; ++c) r.values << st.columnValue(c + 1);
    rows.push_back(std::move(r));
  }
  notify([](DatasetObserver* o) { o->datasetAboutToReset(); });
  m_rows.swap(rows);
  m_removedRows = 0;
  m_state = dsBrowse;
  m_buffer.clear();
  m_modified = false;
  try {
    rebuildVisible();
  } catch (...) {
    m_visible.clear();
    m_pos = -1;
    notify([](DatasetObserver* o) { o->datasetReset(); });
    throw;
  }
  m_pos = m_visible.empty() ? -1 : 0;
  if (keepPosition)
    for (int i = 0; i < static_cast<int>(m_visible.size()); ++i)
      if (m_rows[m_visible[i]].rowid == keepRowid) {
        m_pos = i;
        break;
      }
  m_bof = true;
  m_eof = m_visible.empty();
  notify([](DatasetObserver* o) { o->datasetReset(); });
}

void Dataset::refresh() {
  requireActive();
  checkBrowseMode();
  const qint64 keep = m_pos >= 0 ? currentRowData().rowid : 0;
  load(keep, m_pos >= 0);
  fire(afterRefresh);
  fire(afterScroll);
}

bool Dataset::changedElsewhere() const {
  return isActive() && m_db && m_db->isOpen() && m_db->dataVersion() != m_dataVersion;
}

bool Dataset::passes(const Row& r) const {
  if (r.pending || !m_filter) return true;
  return m_filter(DatasetRecord(this, &r.values));
}

void Dataset::rebuildVisible() {
  std::deque<int> visible;
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
    if (!m_rows[i].removed && passes(m_rows[i])) visible.push_back(i);
  m_visible.swap(visible);
}

void Dataset::setFilter(Filter filter) {
  if (m_state == dsInactive) {
    m_filter = std::move(filter);
    return;
  }
  checkBrowseMode();
  const int before = m_pos >= 0 ? m_visible[m_pos] : -1;
  notify([](DatasetObserver* o) { o->datasetAboutToReset(); });
  m_filter = std::move(filter);
  try {
    rebuildVisible();
  } catch (...) {
    m_filter = nullptr;
    rebuildVisible();
    m_pos = m_visible.empty() ? -1 : 0;
    notify([](DatasetObserver* o) { o->datasetReset(); });
    throw;
  }
  m_pos = m_visible.empty() ? -1 : 0;
  for (int i = 0; i < static_cast<int>(m_visible.size()); ++i)
    if (m_visible[i] == before) m_pos = i;
  m_bof = true;
  m_eof = m_visible.empty();
  notify([](DatasetObserver* o) { o->datasetReset(); });
  if ((m_pos >= 0 ? m_visible[m_pos] : -1) != before) fire(afterScroll);
}

void Dataset::checkBrowseMode() {
  requireActive();
  if (m_state == dsBrowse) return;
  // A row left unchanged is not written: an untouched new row disappears.
  if (m_modified)
    post();
  else
    cancel();
}

void Dataset::moveToVisible(int pos) {
  // While a row is removed the removal alone decides the next current row.
  if (pos == m_pos || m_removingRow) return;
  fire(beforeScroll);
  m_pos = pos;
  notify([&](DatasetObserver* o) { o->datasetCurrentChanged(m_pos); });
  fire(afterScroll);
}

void Dataset::first() {
  checkBrowseMode();
  if (!m_visible.empty()) moveToVisible(0);
  m_bof = true;
  m_eof = m_visible.empty();
}

void Dataset::last() {
  checkBrowseMode();
  if (!m_visible.empty()) moveToVisible(static_cast<int>(m_visible.size()) - 1);
  m_eof = true;
  m_bof = m_visible.empty();
}

void Dataset::next() {
  checkBrowseMode();
  if (m_pos + 1 >= static_cast<int>(m_visible.size())) {
    m_eof = true;
    return;
  }
  moveToVisible(m_pos + 1);
  m_bof = m_eof = false;
}

void Dataset::prior() {
  checkBrowseMode();
  if (m_pos <= 0) {
    m_bof = true;
    return;
  }
  moveToVisible(m_pos - 1);
  m_bof = m_eof = false;
}

void Dataset::setRecNo(int recNo) {
  checkBrowseMode();
  if (recNo < 1 || recNo > static_cast<int>(m_visible.size())) return;
  moveToVisible(recNo - 1);
  m_bof = m_eof = false;
}

bool Dataset::locate(const QString& column, const QVariant& value, Qt::CaseSensitivity cs) {
  const int c = requireField(column);
  checkBrowseMode();
  for (int i = 0; i < static_cast<int>(m_visible.size()); ++i)
    if (sameValue(m_rows[m_visible[i]].values.value(c), value, cs)) {
      moveToVisible(i);
      m_bof = m_eof = false;
      return true;
    }
  return false;
}

void Dataset::edit() {
  requireActive();
  if (m_state == dsEdit || m_state == dsInsert) return;
  if (m_pos < 0) throw misuse(QStringLiteral("Die Datenmenge ist leer."));
  fire(beforeEdit);
  m_buffer = currentRowData().values;
  m_assigned.assign(m_columns.size(), false);
  m_modified = false;
  m_state = dsEdit;
  fire(afterEdit);
}

void Dataset::insert() { beginNew(false); }
void Dataset::append() { beginNew(true); }

void Dataset::beginNew(bool atEnd) {
  checkBrowseMode();
  fire(beforeInsert);
  fire(beforeScroll);
  const int vpos = atEnd || m_pos < 0 ? static_cast<int>(m_visible.size()) : m_pos;
  const int rowIndex = vpos < static_cast<int>(m_visible.size()) ? m_visible[vpos] : static_cast<int>(m_rows.size());
  m_insertReturn = m_pos >= 0 ? m_visible[m_pos] : -1;
  if (m_insertReturn >= rowIndex) ++m_insertReturn;

  notify([&](DatasetObserver* o) { o->datasetRowAboutToBeInserted(vpos); });
  Row r;
  r.pending = true;
  r.values.resize(m_columns.size());
  const bool atTheEnd = rowIndex == static_cast<int>(m_rows.size());
  m_rows.insert(m_rows.begin() + rowIndex, std::move(r));
  // Appending moves no row: a loop of appends stays linear.
  if (!atTheEnd)
    for (int& v : m_visible)
      if (v >= rowIndex) ++v;
  m_visible.insert(m_visible.begin() + vpos, rowIndex);
  m_pos = vpos;
  m_state = dsInsert;
  m_buffer = m_rows[rowIndex].values;
  m_assigned.assign(m_columns.size(), false);
  m_modified = false;
  m_bof = m_eof = false;
  notify([](DatasetObserver* o) { o->datasetRowInserted(); });
  notify([&](DatasetObserver* o) { o->datasetCurrentChanged(m_pos); });
  try {
    fire(onNewRecord);
    fire(afterInsert);
  } catch (...) {
    // A new row whose defaults could not be set is not kept.
    m_state = dsBrowse;
    m_buffer.clear();
    m_modified = false;
    dropCurrentRow(m_insertReturn);
    throw;
  }
  fire(afterScroll);
}

bool Dataset::rereadRow(int rowIndex, bool byKey, const QVariant& param) noexcept {
  // Called after the row has been written: a failure here must not leave the
  // dataset in edit, or the next post would write the row twice.
  try {
    return rereadRowOrThrow(rowIndex, byKey, param);
  } catch (...) {
    return false;
  }
}

bool Dataset::rereadRowOrThrow(int rowIndex, bool byKey, const QVariant& param) {
  SqlStatement& st = statement(byKey ? QStringLiteral("\x01reread-key") : QStringLiteral("\x01reread-rowid"), [&] {
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(selectList(), SqlDb::quoteIdentifier(m_table),
             byKey ? keyCondition() : m_rowidName + QStringLiteral(" = ?"));
  });
  // A statement left on a row would keep the database read-locked.
  struct ResetAtEnd {
    SqlStatement& st;
    ~ResetAtEnd() { st.reset(); }
  } resetAtEnd{st};
  st.reset();
  st.bind(1, param);
  if (!st.step()) return false;
  Row& r = m_rows[rowIndex];
  r.rowid = st.columnInt64(0);
  for (int c = 0; c < m_columns.size(); ++c) st.columnValueInto(c + 1, r.values[c]);
  return true;
}

namespace {

// What a column of `affinity` reads back after an integer was bound to it.
bool storedInteger(Dataset::Affinity affinity, qint64 v, QVariant& stored) {
  switch (affinity) {
    case Dataset::Affinity::Real:
      stored = QVariant(static_cast<double>(v));
      return true;
    case Dataset::Affinity::Text:
      stored = QVariant(QString::number(v));
      return true;
    default:
      stored = QVariant(static_cast<qlonglong>(v));
      return true;
  }
}

// ... after a floating-point number: a numeric column keeps a whole number
// that fits exactly as an integer (a REAL column reads it back as a real).
bool storedReal(Dataset::Affinity affinity, double d, QVariant& stored) {
  if (std::isnan(d) || affinity == Dataset::Affinity::Text) return false;  // NULL, or SQLite's text of it
  if (affinity != Dataset::Affinity::Blob && d > -9223372036854775808.0 && d < 9223372036854775808.0) {
    const qint64 whole = static_cast<qint64>(d);
    if (static_cast<double>(whole) == d && whole != std::numeric_limits<qint64>::min() &&
        whole != std::numeric_limits<qint64>::max()) {
      stored = affinity == Dataset::Affinity::Real ? QVariant(static_cast<double>(whole))
                                                   : QVariant(static_cast<qlonglong>(whole));
      return true;
    }
  }
  stored = QVariant(d);
  return true;
}

// ... after a text: kept as it is by a TEXT or BLOB column, the numeric ones
// may turn it into a number. A text that UTF-8 cannot carry unchanged (a
// lone surrogate, a NUL) is read back to see what was kept, and so is one
// holding U+FFFE or U+FFFF: SQLite reads either back as U+FFFD.
bool storedText(Dataset::Affinity affinity, const QString& text, QVariant& stored) {
  if (affinity != Dataset::Affinity::Text && affinity != Dataset::Affinity::Blob) return false;
  if (!text.isValidUtf16() || text.contains(QChar(0))) return false;
  if (text.contains(QChar(0xFFFE)) || text.contains(QChar(0xFFFF))) return false;
  // An empty text reads back as an empty string, never a null one.
  static const QChar none;
  stored = text.isEmpty() ? QVariant(QString(&none, 0)) : QVariant(text);
  return true;
}

}  // namespace

bool Dataset::storedValue(int column, const QVariant& written, QVariant& stored) const {
  const ColumnRule& rule = m_columnRules[column];
  // NOT NULL ON CONFLICT REPLACE stores the default instead of a NULL.
  if (!written.isValid() || written.isNull()) {
    if (rule.notNull && rule.hasDefault) return false;
    stored = QVariant();
    return true;
  }
  // A date or time is stored as SQLite's text of it: read back to see it.
  const int type = written.typeId();
  if (type == QMetaType::QDateTime || type == QMetaType::QDate || type == QMetaType::QTime) return false;
  const SqlBoundValue b = SqlBinding(written);
  switch (b.kind) {
    case SqlBoundValue::Kind::Null:
      stored = QVariant();
      return true;
    case SqlBoundValue::Kind::Integer:
      return storedInteger(rule.affinity, b.integer, stored);
    case SqlBoundValue::Kind::Real:
      return storedReal(rule.affinity, b.real, stored);
    case SqlBoundValue::Kind::Blob:
      // A blob is never converted; an empty one reads back as a null array.
      stored = b.blob.isEmpty() ? QVariant(QByteArray()) : QVariant(b.blob);
      return true;
    case SqlBoundValue::Kind::Text:
      return storedText(rule.affinity, b.text, stored);
  }
  return false;
}

bool Dataset::insertedRow(const QString& written, qint64 changesBefore, qint64 rowid,
                          QVariantList& values) const noexcept {
  try {
    if (m_virtual || m_db->totalChanges() - changesBefore != 1) return false;
    const int n = static_cast<int>(m_columns.size());
    values.resize(n);
    for (int c = 0; c < n; ++c) {
      if (c == m_rowidColumn)
        values[c] = QVariant(static_cast<qlonglong>(rowid));
      else if (written[c + 1] == u'1') {
        if (!storedValue(c, m_buffer[c], values[c])) return false;
      } else if (m_columnRules[c].hasDefault) {
        return false;
      } else {
        values[c] = QVariant();
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool Dataset::updatedRow(const QString& written, qint64 changesBefore, QVariantList& values,
                         qint64& rowid) const noexcept {
  try {
    if (m_virtual || m_db->totalChanges() - changesBefore != 1) return false;
    qint64 newRowid = rowid;
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
      if (written[c + 1] != u'1') continue;
      if (!storedValue(c, m_buffer[c], values[c])) return false;
      if (c == m_rowidColumn) {
        if (values[c].typeId() != QMetaType::LongLong) return false;
        newRowid = values[c].toLongLong();
      }
    }
    rowid = newRowid;
    return true;
  } catch (...) {
    return false;
  }
}

QString Dataset::keyCondition() const {
  return (m_keyCol >= 0 ? SqlDb::quoteIdentifier(m_key) : m_rowidName) + QStringLiteral(" = ?");
}

bool Dataset::writeChecked(const QString& key, const std::function<QString()>& build, const QVariantList& params) {
  // One row and only one: more would change rows the user never saw, none
  // means the row was changed or deleted meanwhile.
  SqlStatement& st = statement(key, build);
  auto check = [&](int n) {
    if (n != 1)
      throw SqlError(
          SQLITE_ERROR,
          n == 0 ? QStringLiteral("Der Datensatz wurde in Tabelle '%1' nicht gefunden.").arg(m_table)
                 : QStringLiteral("Der Schlüssel des Datensatzes ist in Tabelle '%1' nicht eindeutig.").arg(m_table),
          st.sql());
  };
  if (m_keyUnique) {
    // At most one row can match, so nothing needs taking back.
    check(run(st, params));
    return unchangedElsewhere();
  }
  SqlTransaction tx(*m_db);
  check(run(st, params));
  // Asked while the write lock is held: no commit can come in between.
  const bool alone = unchangedElsewhere();
  tx.commit();
  return alone;
}

void Dataset::post() {
  requireActive();
  if (m_state == dsBrowse) return;
  fire(beforePost);

  const int rowIndex = m_visible[m_pos];
  Row& row = m_rows[rowIndex];
  const auto table = [this] { return SqlDb::quoteIdentifier(m_table); };
  // The statements are kept by the set of columns they write, so a loop of
  // posts builds no SQL text.
  const int n = static_cast<int>(m_columns.size());
  QString key(n + 1, u'0');
  QVariantList params;
  params.reserve(n + 1);
  if (m_state == dsInsert) {
    // Only the columns given a value, so column defaults of the table apply
    // to the others.
    key[0] = u'I';
    for (int c = 0; c < n; ++c)
      if (m_assigned[c] || !(m_buffer[c].isNull() || !m_buffer[c].isValid())) {
        key[c + 1] = u'1';
        params << m_buffer[c];
      }
    SqlStatement& st = statement(key, [&] {
      QStringList cols, marks;
      for (int c = 0; c < n; ++c)
        if (key[c + 1] == u'1') {
          cols << SqlDb::quoteIdentifier(m_columns[c]);
          marks << QStringLiteral("?");
        }
      return cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table())
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table(), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    });
    const qint64 changesBefore = m_db->totalChanges();
    run(st, params);
    const qint64 rowid = m_db->lastInsertRowId();
    // The pending row's values are written in place; a read covers every
    // column should it still be needed. After another connection's commit
    // the row is read, so it shows the file as it is now.
    if (unchangedElsewhere() && insertedRow(key, changesBefore, rowid, row.values)) {
      row.rowid = rowid;
    } else if (!rereadRow(rowIndex, false, rowid)) {
      row.values = m_buffer;
      row.rowid = rowid;
    }
  } else {
    key[0] = u'U';
    bool changed = false;
    for (int c = 0; c < n; ++c)
      if (!sameValue(m_buffer[c], row.values[c])) {
        key[c + 1] = u'1';
        params << m_buffer[c];
        changed = true;
      }
    if (changed) {
      params << (m_keyCol >= 0 ? row.values[m_keyCol] : QVariant(row.rowid));
      const qint64 changesBefore = m_db->totalChanges();
      const bool alone = writeChecked(
          key,
          [&] {
            QStringList sets;
            for (int c = 0; c < n; ++c)
              if (key[c + 1] == u'1') sets << SqlDb::quoteIdentifier(m_columns[c]) + QStringLiteral(" = ?");
            return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(table(), sets.join(QStringLiteral(", ")), keyCondition());
          },
          params);
      // A changed INTEGER PRIMARY KEY moves the row to another rowid. The
      // columns not written hold what was loaded: after another
      // connection's commit only a read tells what they hold now.
      if (!(alone && updatedRow(key, changesBefore, row.values, row.rowid)) && !rereadRow(rowIndex, false, row.rowid) &&
          !(m_keyCol >= 0 && rereadRow(rowIndex, true, m_buffer[m_keyCol])))
        row.values = m_buffer;
    }
  }
  row.pending = false;
  m_state = dsBrowse;
  m_buffer.clear();
  m_modified = false;
  notify([&](DatasetObserver* o) { o->datasetRowChanged(m_pos); });
  fire(afterPost);

  // A row that no longer passes the filter leaves the view once the hooks
  // have seen it as the current row.
  if (m_state == dsBrowse && m_pos >= 0 && m_visible[m_pos] == rowIndex && !passes(currentRowData())) {
    const int removed = m_pos;
    {
      RemovingRow guard(m_removingRow);
      notify([&](DatasetObserver* o) { o->datasetRowAboutToBeRemoved(removed); });
      m_visible.erase(m_visible.begin() + removed);
    }
    m_pos = std::min(removed, static_cast<int>(m_visible.size()) - 1);
    notify([](DatasetObserver* o) { o->datasetRowRemoved(); });
    notify([&](DatasetObserver* o) { o->datasetCurrentChanged(m_pos); });
    m_eof = m_bof = m_visible.empty();
    fire(afterScroll);
  }
}

void Dataset::dropCurrentRow(int preferRowIndex) {
  // A view may move the current row while it hears of the removal (its
  // current cell goes to a neighbour); the row removed is the one that
  // was current when the removal began.
  const int removed = m_pos;
  const int rowIndex = m_visible[removed];
  {
    RemovingRow guard(m_removingRow);
    notify([&](DatasetObserver* o) { o->datasetRowAboutToBeRemoved(removed); });
    // The row leaves a gap instead of moving every row behind it, so the
    // indexes of the other rows stay as they are.
    Row& gone = m_rows[rowIndex];
    gone.values.clear();
    gone.pending = false;
    gone.removed = true;
    ++m_removedRows;
    m_visible.erase(m_visible.begin() + removed);
  }
  int pos = std::min(removed, static_cast<int>(m_visible.size()) - 1);
  if (preferRowIndex >= 0)
    for (int i = 0; i < static_cast<int>(m_visible.size()); ++i)
      if (m_visible[i] == preferRowIndex) pos = i;
  m_pos = pos;
  if (m_removedRows > 32 && 2 * m_removedRows > static_cast<int>(m_rows.size())) compactRows();
  notify([](DatasetObserver* o) { o->datasetRowRemoved(); });
  notify([&](DatasetObserver* o) { o->datasetCurrentChanged(m_pos); });
  m_eof = m_bof = m_visible.empty();
}

void Dataset::compactRows() {
  std::vector<int> moved(m_rows.size(), -1);
  std::vector<Row> kept;
  kept.reserve(m_rows.size() - static_cast<size_t>(m_removedRows));
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
    if (!m_rows[i].removed) {
      moved[i] = static_cast<int>(kept.size());
      kept.push_back(std::move(m_rows[i]));
    }
  m_rows.swap(kept);
  m_removedRows = 0;
  for (int& v : m_visible) v = moved[v];
}

void Dataset::cancel() {
  requireActive();
  if (m_state == dsBrowse) return;
  fire(beforeCancel);
  const bool wasInsert = m_state == dsInsert;
  if (wasInsert) fire(beforeScroll);
  m_state = dsBrowse;
  m_buffer.clear();
  m_modified = false;
  if (wasInsert)
    dropCurrentRow(m_insertReturn);
  else
    notify([&](DatasetObserver* o) { o->datasetRowChanged(m_pos); });
  fire(afterCancel);
  if (wasInsert) fire(afterScroll);
}

void Dataset::remove() {
  requireActive();
  if (m_state == dsInsert) return cancel();
  if (m_state == dsEdit) cancel();
  if (m_pos < 0) throw misuse(QStringLiteral("Die Datenmenge ist leer."));
  fire(beforeDelete);
  try {
    fire(beforeScroll);
    const Row& row = currentRowData();
    writeChecked(
        QStringLiteral("\x01delete"),
        [&] { return QStringLiteral("DELETE FROM %1 WHERE %2").arg(SqlDb::quoteIdentifier(m_table), keyCondition()); },
        {m_keyCol >= 0 ? row.values[m_keyCol] : QVariant(row.rowid)});
  } catch (...) {
    try {
      fire(onDeleteError);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  dropCurrentRow(-1);
  fire(afterDelete);
  fire(afterScroll);
}

QVariant Dataset::displayValue(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(m_visible.size()) || column < 0 || column >= m_columns.size()) return {};
  if (row == m_pos && (m_state == dsEdit || m_state == dsInsert)) return m_buffer.value(column);
  return m_rows[m_visible[row]].values.value(column);
}

void Dataset::disableControls() {
  if (m_controlsOff++ == 0)
    for (DatasetObserver* o : std::vector<DatasetObserver*>(m_observers)) o->datasetControlsDisabled(true);
}

void Dataset::enableControls() {
  if (m_controlsOff > 0 && --m_controlsOff == 0)
    for (DatasetObserver* o : std::vector<DatasetObserver*>(m_observers)) o->datasetControlsDisabled(false);
}

}  // namespace kib
