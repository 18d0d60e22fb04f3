#pragma once
// A table model over a kib::Dataset for the grids. Rows are the dataset's
// rows that pass its filter; an edit goes through the dataset's edit and
// post, so every storage hook runs exactly as for code that edits the row.
//
// A grid edits rows: a changed cell only changes the edit buffer, and the
// row is posted by submit() (the grid calls it when the user leaves the
// row, presses Enter at the row's end or leaves the grid) or dropped by
// revert() (Esc). Row rules therefore see the whole row once. A window that
// needs every cell written at once opts into posting per cell.
//
// A post the hooks refuse leaves the row in edit, and the model keeps
// showing the user's values until the row is posted or cancelled. Nothing
// a hook throws leaves the model: the dataset's silent abort is the hook's
// own refusal, anything else is reported (errorOccurred, or a message when
// nobody listens) and the step answers false.

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "platform/Dataset.h"

namespace kib {

// Data role of a model that edits rows: true for the row whose changes are
// pending (in edit or newly inserted), false for every other row. A view
// hands a row to submit() only when that row is the one left.
inline constexpr int kRowInEditRole = Qt::UserRole + 0x4b45;

class DatasetModel : public QAbstractTableModel, private DatasetObserver {
  Q_OBJECT

 public:
  explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);
  ~DatasetModel() override;

  Dataset* dataset() const { return m_ds; }

  // Which dataset columns are shown, in this order (empty = all). Names the
  // dataset lacks are left out.
  void setColumns(const QStringList& names);
  void setCaption(const QString& column, const QString& caption);
  void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
  void setColumnReadOnly(const QString& column, bool readOnly);
  void setPostPerCell(bool perCell) { m_postPerCell = perCell; }
  bool postPerCell() const { return m_postPerCell; }

  int columnOf(const QString& name) const;  // model column, -1 when not shown
  QString columnName(int column) const;

  // The message of the last database error while writing (empty when none).
  QString lastError() const { return m_lastError; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 public slots:
  // Posts the row in edit (true when there is none); false when the hooks
  // or the database refused it, and the row stays in edit.
  bool submit() override;
  // Drops the row in edit: an edited row gets its stored values back, a new
  // row disappears.
  void revert() override;

 signals:
  void currentRowChanged(int row);
  // A database error while writing; the row stays in edit.
  void errorOccurred(const QString& message);

 private:
  void datasetAboutToReset() override;
  void datasetReset() override;
  void datasetRowAboutToBeInserted(int row) override;
  void datasetRowInserted() override;
  void datasetRowAboutToBeRemoved(int row) override;
  void datasetRowRemoved() override;
  void datasetRowChanged(int row) override;
  void datasetCurrentChanged(int row) override;
  void datasetControlsDisabled(bool disabled) override;
  void datasetDestroyed() override;

  void rebuildColumns();
  int datasetColumn(int column) const;
  // Runs one step of the dataset; false after a refusal or a reported error.
  template <typename F>
  bool guarded(F step);
  void report(const QString& message);

  Dataset* m_ds;
  QStringList m_wanted;
  QList<int> m_map;                    // model column -> dataset column
  QHash<QString, QString> m_captions;  // lower-case name -> caption
  QSet<QString> m_readOnlyColumns;     // lower-case names
  bool m_readOnly = false;
  bool m_postPerCell = false;
  bool m_frozen = false;
  int m_frozenRows = 0;
  bool m_resetting = false;
  QString m_lastError;
};

}  // namespace kib
