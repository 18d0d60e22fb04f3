#pragma once
// A table-backed dataset: the rows of one table (optionally restricted and
// ordered) held in memory, a current row, an edit buffer and the hooks that
// storage rules attach to. Writes go to the table as single-row INSERT,
// UPDATE and DELETE with bound parameters; after every write the row shows
// what the database stored (defaults, assigned IDs, type affinity). Where
// the table's declaration tells exactly what it stored — the assigned rowid,
// the values as bound with the columns' type affinity applied, NULL for a
// column left out that has no default — the row takes those values; it is
// read back where a default, a trigger or a foreign-key action may have had
// a say, or the affinity's outcome is not plain, and whenever another
// connection committed to the file since the rows were read (the columns
// not written may hold its changes). The statements are prepared
// once and kept while the dataset stays open on the same connection, so a
// loop of posts costs no more than one prepared statement per kind of write.
//
// Hook order:
//   insert()/append(): BeforeInsert, BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   edit():            BeforeEdit, AfterEdit
//   post():            BeforePost, (row written), AfterPost
//                      (+ AfterScroll when the filter now refuses the row,
//                      which then leaves the view)
//   cancel():          BeforeCancel, (buffer dropped), AfterCancel
//                      (+ BeforeScroll/AfterScroll around it for a pending insert)
//   remove():          BeforeDelete, BeforeScroll, (row deleted), AfterDelete, AfterScroll
//                      (OnDeleteError instead of the rest when the step
//                      fails after BeforeDelete; the error then propagates)
//   moving:            BeforeScroll, (move), AfterScroll — only when the row changes
//   refresh():         (reload), AfterRefresh, AfterScroll
// A "Before" hook cancels the step by throwing (kib::DatasetAbort for the
// silent abort); nothing is written and the dataset keeps its state.
// Moving away from a row in edit posts it first (an abort stops the move).

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace kib {

class SqlDb;
class SqlStatement;
class Dataset;

// The silent abort: a hook throws it to refuse a step without a message of
// the dataset layer (the hook shows its own, or none).
class DatasetAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Vorgang abgebrochen"; }
};

// Read access to one row, as the record filter sees it.
class DatasetRecord {
 public:
  QVariant value(const QString& column) const;  // throws SqlError on an unknown name
  QVariant value(int column) const;

 private:
  friend class Dataset;
  DatasetRecord(const Dataset* ds, const QVariantList* values) : m_ds(ds), m_values(values) {}
  const Dataset* m_ds;
  const QVariantList* m_values;
};

// A column of the current row; writes go to the edit buffer.
class DatasetField {
 public:
  QString name() const;
  QVariant value() const;
  void setValue(const QVariant& v);
  DatasetField& operator=(const QVariant& v) {
    setValue(v);
    return *this;
  }
  bool isNull() const;
  QString asString() const;  // "" for NULL
  qint64 asInteger() const;  // 0 for NULL or a non-number
  double asFloat() const;
  void clear() { setValue(QVariant()); }
  QVariant oldValue() const;

 private:
  friend class Dataset;
  DatasetField(Dataset* ds, int column) : m_ds(ds), m_col(column) {}
  Dataset* m_ds;
  int m_col;
};

// Receives the changes a view must follow. Row numbers are positions among
// the rows that pass the filter (0-based).
class DatasetObserver {
 public:
  virtual ~DatasetObserver() = default;
  virtual void datasetAboutToReset() {}
  virtual void datasetReset() {}
  virtual void datasetRowAboutToBeInserted(int /*row*/) {}
  virtual void datasetRowInserted() {}
  virtual void datasetRowAboutToBeRemoved(int /*row*/) {}
  virtual void datasetRowRemoved() {}
  virtual void datasetRowChanged(int /*row*/) {}
  virtual void datasetCurrentChanged(int /*row*/) {}
  // Controls off (true): the view stops following until controls come back
  // on, which is announced as a reset.
  virtual void datasetControlsDisabled(bool /*disabled*/) {}
  virtual void datasetDestroyed() {}
};

class Dataset {
 public:
  enum State { dsInactive, dsBrowse, dsEdit, dsInsert };
  // How a column treats a written value (SQLite's type affinity).
  enum class Affinity : unsigned char { Text, Numeric, Integer, Real, Blob };
  static Affinity declaredAffinity(const QString& declaredType);
  using Hook = std::function<void(Dataset&)>;
  using Filter = std::function<bool(const DatasetRecord&)>;

  Dataset() = default;
  ~Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;

  // Loads the rows of `table`. `keyColumn` identifies a row for UPDATE and
  // DELETE (empty = SQLite's rowid). `whereSql` and `orderSql` are program
  // text (with or without the leading WHERE / ORDER BY); every value in them
  // is a parameter ("?" or "?N") bound from `params`. The table and the key
  // column are checked against the database's own names.
  void open(SqlDb& db, const QString& table, const QString& keyColumn = QStringLiteral("ID"),
            const QString& whereSql = {}, const QString& orderSql = {}, const QVariantList& params = {});
  void close();
  bool isActive() const { return m_state != dsInactive; }
  State state() const { return m_state; }
  QString tableName() const { return m_table; }
  QString keyColumn() const { return m_key; }
  SqlDb* database() const { return m_db; }

  // Reloads with the same query and stays on the same row when it is still
  // there (first row otherwise).
  void refresh();
  // Another connection committed to the file since the rows were loaded:
  // what the dataset shows may be stale.
  bool changedElsewhere() const;

  // Columns
  QStringList fieldNames() const { return m_columns; }
  int fieldCount() const { return static_cast<int>(m_columns.size()); }
  int fieldIndex(const QString& name) const;      // case-insensitive, -1 when absent
  DatasetField fieldByName(const QString& name);  // throws SqlError on an unknown name
  QVariant value(const QString& name) const;      // of the buffer while editing
  // By the column fieldIndex() gave: a loop over rows looks a name up once.
  QVariant valueAt(int column) const { return cell(column); }
  void setValue(const QString& name, const QVariant& v);
  // The value before the current edit (NULL for a row being inserted).
  QVariant oldValue(const QString& name) const;
  bool isModified() const { return m_modified; }

  // Navigation over the rows that pass the filter.
  int recordCount() const { return static_cast<int>(m_visible.size()); }
  bool isEmpty() const { return m_visible.empty(); }
  int recNo() const { return m_pos + 1; }  // 1-based, 0 when empty
  void setRecNo(int recNo);
  bool eof() const { return m_eof; }
  bool bof() const { return m_bof; }
  void first();
  void next();
  void prior();
  void last();
  // Moves to the first row (in order) whose column equals `value`; false
  // (and no move) when there is none.
  bool locate(const QString& column, const QVariant& value, Qt::CaseSensitivity cs = Qt::CaseSensitive);

  // Editing
  void edit();
  void insert();  // a new row before the current one
  void append();  // a new row at the end
  void post();
  void cancel();
  void remove();

  // Rows as a view shows them: the edit buffer for the row being edited.
  QVariant displayValue(int row, int column) const;
  int currentRow() const { return m_pos; }  // 0-based, -1 when empty

  // Record filter; rows it refuses are skipped by navigation and views.
  // Setting it (or an empty one) re-filters at once.
  void setFilter(Filter filter);
  bool isFiltered() const { return static_cast<bool>(m_filter); }

  // Bulk work: views stop following until the last enableControls(), which
  // resets them once. Hooks run as usual; switch them off separately.
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return m_controlsOff > 0; }
  void disableEvents() { ++m_eventsOff; }
  void enableEvents() {
    if (m_eventsOff > 0) --m_eventsOff;
  }
  bool eventsDisabled() const { return m_eventsOff > 0; }
  // True while a row leaves the rows (its views are being told); moves
  // asked for meanwhile are ignored.
  bool removingRow() const { return m_removingRow; }

  void addObserver(DatasetObserver* o);
  void removeObserver(DatasetObserver* o);

  Hook beforeInsert, onNewRecord, afterInsert;
  Hook beforeEdit, afterEdit;
  Hook beforePost, afterPost;
  Hook beforeCancel, afterCancel;
  Hook beforeDelete, afterDelete;
  // Whatever BeforeDelete began (a transaction) is taken back here.
  Hook onDeleteError;
  Hook beforeScroll, afterScroll;
  Hook afterRefresh;

 private:
  friend class DatasetField;
  friend class DatasetRecord;
  struct Row {
    QVariantList values;
    qint64 rowid = 0;
    bool pending = false;  // inserted, not yet posted
    bool removed = false;  // deleted: a gap until the rows are compacted
  };

  int requireField(const QString& name) const;
  void requireActive() const;
  void fire(const Hook& h);
  void checkBrowseMode();
  void load(qint64 keepRowid, bool keepPosition);
  void rebuildVisible();
  bool passes(const Row& r) const;
  void moveToVisible(int pos);  // with scroll hooks when the row changes
  void beginNew(bool atEnd);
  // Reads the row back by its rowid (byKey false) or by its key.
  bool rereadRow(int rowIndex, bool byKey, const QVariant& param) noexcept;
  bool rereadRowOrThrow(int rowIndex, bool byKey, const QVariant& param);
  // The row a post has just written, without reading it back: the written
  // columns of `values` (and `rowid`) become what the table now holds. False
  // where only a read can tell, with `values` partly written: another row
  // changed with it (a trigger, a foreign-key action) since `changesBefore`,
  // or a value the table may have changed.
  bool insertedRow(const QString& written, qint64 changesBefore, qint64 rowid, QVariantList& values) const noexcept;
  bool updatedRow(const QString& written, qint64 changesBefore, QVariantList& values, qint64& rowid) const noexcept;
  // The value a column reads back after `written` was bound to it.
  bool storedValue(int column, const QVariant& written, QVariant& stored) const;
  QString keyCondition() const;
  // Runs a write that must meet exactly one row. True when no other
  // connection has committed to the file since the rows were read, taken
  // after the write and before its own transaction ends.
  bool writeChecked(const QString& key, const std::function<QString()>& build, const QVariantList& params);
  // The file's data_version on the connection the rows were read from;
  // PRAGMA data_version stays prepared from one load to the next.
  qint64 readDataVersion();
  // No other connection has committed since the rows were read: what the
  // dataset holds of the columns a post did not write is still stored.
  bool unchangedElsewhere();
  // The prepared statement kept under `key` (made from build() on first
  // use); dropped when the dataset is opened or closed, or when its
  // connection was opened anew.
  SqlStatement& statement(const QString& key, const std::function<QString()>& build);
  SqlStatement& statement(const QString& sql) {
    return statement(sql, [&sql] { return sql; });
  }
  // Runs a statement without a result; the number of rows it changed.
  int run(SqlStatement& st, const QVariantList& params);
  int run(const QString& sql, const QVariantList& params) { return run(statement(sql), params); }
  void dropStatements();
  void dropCurrentRow(int preferRowIndex);
  // Closes the gaps deleted rows left in m_rows once they are as many as
  // the rows kept, so deleting row after row stays linear.
  void compactRows();
  QString selectList() const;
  Row& currentRowData() { return m_rows[m_visible[m_pos]]; }
  const Row& currentRowData() const { return m_rows[m_visible[m_pos]]; }
  QVariant cell(int column) const;
  void setCell(int column, const QVariant& v);

  template <typename F>
  void notify(F f) {
    if (m_controlsOff > 0) return;
    for (DatasetObserver* o : std::vector<DatasetObserver*>(m_observers)) f(o);
  }

  SqlDb* m_db = nullptr;
  qint64 m_dataVersion = 0;  // the file's data_version when the rows were read
  // The connection that number belongs to; the kept statement keeps its
  // handle alive, so another connection never has the same address.
  sqlite3* m_dataVersionOf = nullptr;
  std::unique_ptr<SqlStatement> m_dataVersionQuery;
  QString m_table;
  QString m_key;
  int m_keyCol = -1;
  QString m_rowidName;
  QString m_where, m_order;
  QVariantList m_params;
  QStringList m_columns;
  QHash<QString, int> m_colIndex;  // lower-case name -> column
  // The names as the table spells them, which is how the program asks for
  // them nearly always: found without lower-casing the name first.
  QHash<QString, int> m_colExact;
  QString m_selectList;  // rowid and every column, quoted
  struct ColumnRule {
    Affinity affinity = Affinity::Blob;
    bool hasDefault = false;
    bool notNull = false;
  };
  std::vector<ColumnRule> m_columnRules;
  int m_rowidColumn = -1;  // the column that is the rowid's alias, -1 when none
  // A virtual table stores whatever its module makes of a value: its rows
  // are always read back.
  bool m_virtual = false;
  // The key names one row at most (the rowid or its alias), so a write by
  // key needs no transaction to undo a write to several rows.
  bool m_keyUnique = false;
  std::unordered_map<QString, std::unique_ptr<SqlStatement>> m_statements;
  sqlite3* m_statementsOf = nullptr;

  std::vector<Row> m_rows;
  int m_removedRows = 0;      // gaps in m_rows
  std::deque<int> m_visible;  // indexes into m_rows, in order; cheap to drop at either end
  int m_pos = -1;             // index into m_visible
  bool m_eof = true, m_bof = true;

  State m_state = dsInactive;
  QVariantList m_buffer;
  std::vector<bool> m_assigned;  // columns set during an insert
  bool m_modified = false;
  int m_insertReturn = -1;  // m_rows index of the row current before an insert

  struct RemovingRow {
    explicit RemovingRow(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RemovingRow() { m_flag = false; }
    bool& m_flag;
  };
  bool m_removingRow = false;

  Filter m_filter;
  int m_controlsOff = 0;
  int m_eventsOff = 0;
  std::vector<DatasetObserver*> m_observers;
};

// Keeps controls off for one scope.
class DatasetControlsOff {
 public:
  explicit DatasetControlsOff(Dataset& ds) : m_ds(ds) { m_ds.disableControls(); }
  ~DatasetControlsOff() { m_ds.enableControls(); }
  DatasetControlsOff(const DatasetControlsOff&) = delete;
  DatasetControlsOff& operator=(const DatasetControlsOff&) = delete;

 private:
  Dataset& m_ds;
};

}  // namespace kib
