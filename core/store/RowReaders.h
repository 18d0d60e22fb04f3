#pragma once
// Reading the cells of a query result or of a data set's current row. Both
// databases (planning and Zenrol) hand their results over as kib::SqlRows,
// so one reader serves both.

#include <QString>
#include <QVariant>

#include "core/store/DBErrorReport.h"
#include "platform/SqlDb.h"

namespace kib {
class Dataset;
}

// One row of a result. Reading a column the result does not have throws
// kib::SqlError, so a reader stops at a table that lacks a column it needs.
class TZenrolRow {
 public:
  TZenrolRow(const kib::SqlRows& rows, int row) : m_rows(rows), m_row(row) {}

  bool hasField(const QString& name) const { return m_rows.columnIndex(name) >= 0; }
  QVariant value(const QString& name) const;
  bool isNull(const QString& name) const;
  QString asString(const QString& name) const;  // "" for NULL
  // NULL or an empty text gives -1; a text that is no number gives `def`.
  int asIntOrMinus1(const QString& name, int def = 0) const;
  // The column as text converted with the default (-1 for "abc" and NULL).
  int asIntFromText(const QString& name, int def) const;
  double asFloat(const QString& name) const;  // 0 for NULL
  bool isPlus(const QString& name) const { return asString(name) == QLatin1String("+"); }

 private:
  int column(const QString& name) const;
  const kib::SqlRows& m_rows;
  int m_row;
};

// Integer of a cell, -1 for NULL (and an empty text).
int GetFieldIntOrMinus1(const kib::SqlRows& rows, int row, const QString& field);
int GetFieldIntOrMinus1(const kib::Dataset& dataset, const QString& field);
// Sets the field of the current row, NULL for -1.
void SetFieldIntOrNull(kib::Dataset& dataset, const QString& field, int value);
int CountRecords(const kib::Dataset& dataset);

// Runs the row loop of a reader: the first exception is reported once with
// the reader's text and ends the loop.
template <typename F>
bool ReadRows(const kib::SqlRows& rows, const QString& fehlerText, F perRow) {
  try {
    for (int i = 0; i < rows.size(); ++i) perRow(TZenrolRow(rows, i));
    return true;
  } catch (const std::exception& e) {
    ShowDBError(fehlerText, e);
    return false;
  }
}

// A number kept as text (settings memo, class year group); 0 for anything
// that is no number or does not fit an int.
int SettingInt(const QString& value);
