/*
 * Adapts a Dataset to Qt's table model. The model registers as the dataset's observer and turns
 * each notification into the matching begin/end model calls. Reads go through displayValue, so the
 * row in edit shows its buffer, and m_map translates model columns to dataset columns. Cell edits,
 * submit and revert run the dataset's edit, setValue, post and cancel inside guarded(), which
 * turns every exception into a false result. While the dataset's controls are off, the model
 * freezes on the row count it last saw, ignores row notifications, and resets once when controls
 * come back.
 */
#include "platform/DatasetModel.h"

#include <QMetaMethod>

#include "platform/SqlDb.h"
#include "platform/TaskDialog.h"

namespace kib {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), m_ds(dataset) {
  if (m_ds) {
    m_ds->addObserver(this);
    // A bulk step may already be running: the frozen count then holds until the dataset announces
    // controls on again.
    m_frozen = m_ds->controlsDisabled();
    m_frozenRows = m_ds->recordCount();
  }
  rebuildColumns();
}

DatasetModel::~DatasetModel() {
  if (m_ds) m_ds->removeObserver(this);
}

void DatasetModel::rebuildColumns() {
  m_map.clear();
  if (!m_ds) return;
  // With no names chosen, every dataset column is shown in table order.
  if (m_wanted.isEmpty()) {
    for (int c = 0; c < m_ds->fieldCount(); ++c) m_map << c;
    return;
  }
  // Names the dataset lacks are skipped, so model column n need not be the nth wanted name.
  for (const QString& name : m_wanted)
    if (int c = m_ds->fieldIndex(name); c >= 0) m_map << c;
}

void DatasetModel::setColumns(const QStringList& names) {
  beginResetModel();
  m_wanted = names;
  rebuildColumns();
  endResetModel();
}

void DatasetModel::setCaption(const QString& column, const QString& caption) {
  // Keyed by lower-case name, as headerData looks it up, so the spelling of the column doesn't
  // matter; the header is repainted only when the column is shown.
  m_captions.insert(column.toLower(), caption);
  if (int c = columnOf(column); c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

void DatasetModel::setColumnReadOnly(const QString& column, bool readOnly) {
  if (readOnly)
    m_readOnlyColumns.insert(column.toLower());
  else
    m_readOnlyColumns.remove(column.toLower());
}

int DatasetModel::columnOf(const QString& name) const {
  if (!m_ds) return -1;
  const int dc = m_ds->fieldIndex(name);
  // indexOf yields -1 for a dataset column the model doesn't show.
  return dc < 0 ? -1 : static_cast<int>(m_map.indexOf(dc));
}

int DatasetModel::datasetColumn(int column) const {
  if (!m_ds || column < 0 || column >= m_map.size()) return -1;
  const int dc = m_map[column];
  // A map built before the dataset's columns changed may point past them; such a column reads as
  // absent.
  return dc < m_ds->fieldCount() ? dc : -1;
}

QString DatasetModel::columnName(int column) const {
  const int dc = datasetColumn(column);
  return dc < 0 ? QString() : m_ds->fieldNames().value(dc);
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !m_ds) return 0;
  return m_frozen ? m_frozenRows : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_map.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
  // Answered for any column: true only on the current row while the dataset is in edit or insert.
  if (index.isValid() && role == kRowInEditRole && m_ds)
    return m_ds->state() != Dataset::dsBrowse && m_ds->currentRow() == index.row();
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const int dc = datasetColumn(index.column());
  if (dc < 0) return {};
  // While controls are off the row count is frozen; displayValue checks the
  // live bounds, so a view painting meanwhile never reads past the rows.
  const QVariant v = m_ds->displayValue(index.row(), dc);
  // A typed NULL becomes an invalid QVariant, so views show an empty cell.
  return v.isNull() ? QVariant() : v;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  const QString name = columnName(section);
  return m_captions.value(name.toLower(), name);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A frozen model offers no editing, since its row count may differ from the dataset's.
  if (!m_readOnly && !m_frozen && !m_readOnlyColumns.contains(columnName(index.column()).toLower()))
    f |= Qt::ItemIsEditable;
  return f;
}

void DatasetModel::report(const QString& message) {
  m_lastError = message;
  // A listener replaces the dialog; with none connected, the user gets a modal error box.
  if (isSignalConnected(QMetaMethod::fromSignal(&DatasetModel::errorOccurred))) {
    emit errorOccurred(message);
    return;
  }
  TaskDialogSpec spec;
  spec.title = QStringLiteral("Fehler");
  spec.instruction = message;
  spec.icon = TaskIcon::Error;
  ExecTaskDialog(spec);
}

template <typename F>
bool DatasetModel::guarded(F step) {
  // Called from the view's event handling: an exception here would unwind
  // through Qt's event loop.
  try {
    const bool ok = step();
    // Only a success clears the last error; a failure keeps the message report() stored.
    if (ok) m_lastError.clear();
    return ok;
  } catch (const DatasetAbort&) {
    return false;
  } catch (const SqlError& e) {
    report(e.message());
  } catch (const std::exception& e) {
    report(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    report(QStringLiteral("Unbekannter Fehler beim Bearbeiten des Datensatzes."));
  }
  return false;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const int dc = datasetColumn(index.column());
  // While frozen, the view may offer rows the dataset no longer has.
  if (dc < 0 || index.row() >= m_ds->recordCount()) return false;
  const QString name = m_ds->fieldNames().value(dc);
  return guarded([&] {
    // Another row than the one in edit: the dataset posts that one first.
    if (m_ds->currentRow() != index.row()) m_ds->setRecNo(index.row() + 1);
    // The move can be refused (an abort in a hook, or a move ignored while a row is being
    // removed); nothing is then written to another row.
    if (m_ds->currentRow() != index.row()) return false;
    // An editor committing what it was given is no change: no edit, no
    // hooks, nothing written. An empty text over NULL counts as unchanged.
    const QVariant cur = m_ds->displayValue(index.row(), dc);
    const bool curNull = !cur.isValid() || cur.isNull();
    // A NULL cell and an editor committing "" count as unchanged; so do a stored 5 and a committed
    // 5, via QVariant equality.
    const bool unchanged = curNull ? (!value.isValid() || value.isNull() || value.toString().isEmpty()) : cur == value;
    // With posting per cell, an unchanged commit on a row already in edit still posts the buffer.
    if (unchanged && (m_ds->state() == Dataset::dsBrowse || !m_postPerCell)) return true;
    if (m_ds->state() == Dataset::dsBrowse) m_ds->edit();
    if (!unchanged) m_ds->setValue(name, value);
    if (m_postPerCell) m_ds->post();
    return true;
  });
}

bool DatasetModel::submit() {
  // Nothing in edit counts as posted, so the view may move on.
  if (!m_ds || !m_ds->isActive() || m_ds->state() == Dataset::dsBrowse) return true;
  return guarded([&] {
    m_ds->post();
    return true;
  });
}

void DatasetModel::revert() {
  if (!m_ds || !m_ds->isActive() || m_ds->state() == Dataset::dsBrowse) return;
  guarded([&] {
    m_ds->cancel();
    return true;
  });
}

void DatasetModel::datasetAboutToReset() {
  // m_resetting pairs begin and end, so a repeated about-to-reset opens no second reset.
  if (m_frozen || m_resetting) return;
  m_resetting = true;
  beginResetModel();
}

void DatasetModel::datasetReset() {
  if (m_frozen || !m_resetting) return;
  rebuildColumns();
  m_resetting = false;
  endResetModel();
}

void DatasetModel::datasetRowAboutToBeInserted(int row) {
  if (!m_frozen) beginInsertRows(QModelIndex(), row, row);
}

void DatasetModel::datasetRowInserted() {
  if (!m_frozen) endInsertRows();
}

void DatasetModel::datasetRowAboutToBeRemoved(int row) {
  if (!m_frozen) beginRemoveRows(QModelIndex(), row, row);
}

void DatasetModel::datasetRowRemoved() {
  if (!m_frozen) endRemoveRows();
}

void DatasetModel::datasetRowChanged(int row) {
  // The whole row is repainted, since a post can change any of its columns.
  if (m_frozen || row < 0 || m_map.isEmpty()) return;
  emit dataChanged(index(row, 0), index(row, static_cast<int>(m_map.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
}

void DatasetModel::datasetCurrentChanged(int row) {
  if (!m_frozen) emit currentRowChanged(row);
}

void DatasetModel::datasetControlsDisabled(bool disabled) {
  if (disabled) {
    // The count the views were last told; rowCount keeps answering it while notifications stop.
    m_frozenRows = m_ds->recordCount();
    m_frozen = true;
    return;
  }
  // One reset re-reads rows and columns, covering every change skipped while frozen.
  beginResetModel();
  m_frozen = false;
  rebuildColumns();
  endResetModel();
}

void DatasetModel::datasetDestroyed() {
  beginResetModel();
  // With the dataset gone, every later call answers empty and the destructor no longer detaches.
  m_ds = nullptr;
  m_map.clear();
  endResetModel();
}

}  // namespace kib
