/*
 * Reads cells of a kib::SqlRows result or of a dataset's current row as text, integer or float,
 * and writes integers back, by the planning conventions. For integers, NULL and an empty text give
 * -1, and an unreadable text or a number outside the int range gives the caller's default.
 * TZenrolRow resolves the column name first and throws kib::SqlError when it is missing; the free
 * functions wrap it or reuse the same conversion.
 */
#include "core/store/RowReaders.h"

#include <climits>

#include "core/base/TextUtils.h"
#include "platform/Dataset.h"

namespace {

constexpr int kSqliteError = 1;  // SQLITE_ERROR

int ToInt(qint64 v, int def) { return v < INT_MIN || v > INT_MAX ? def : static_cast<int>(v); }

// Example: 2.5 stored as Double is rounded to 3, True gives 1, " 12 " gives 12, and "abc" gives
// `def`.
int VariantToIntOrMinus1(const QVariant& v, int def) {
  if (v.isNull()) return -1;
  switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
      return ToInt(v.toLongLong(), def);
    case QMetaType::Double:
      return ToInt(qRound64(v.toDouble()), def);
    default:
      break;
  }
  const QString t = TrimText(v.toString());
  if (t.isEmpty()) return -1;
  return ToInt(StrToInt64Default(t, def), def);
}

}  // namespace

int TZenrolRow::column(const QString& name) const {
  const int c = m_rows.columnIndex(name);
  if (c < 0) throw kib::SqlError(kSqliteError, QStringLiteral("Feld '%1' nicht gefunden").arg(name));
  return c;
}

QVariant TZenrolRow::value(const QString& name) const {
  // The column is resolved before the row is checked, so a missing column throws even for a row
  // beyond the result.
  const int c = column(name);
  // An invalid QVariant counts as NULL, so such a row reads as "", -1 or 0.0.
  if (m_row < 0 || m_row >= m_rows.size()) return {};
  return m_rows.rows[m_row].value(c);
}

bool TZenrolRow::isNull(const QString& name) const { return value(name).isNull(); }

QString TZenrolRow::asString(const QString& name) const {
  const QVariant v = value(name);
  return v.isNull() ? QString() : v.toString();
}

int TZenrolRow::asIntOrMinus1(const QString& name, int def) const { return VariantToIntOrMinus1(value(name), def); }

int TZenrolRow::asIntFromText(const QString& name, int def) const {
  return ToInt(StrToInt64Default(TrimText(asString(name)), def), def);
}

double TZenrolRow::asFloat(const QString& name) const {
  const QVariant v = value(name);
  if (v.isNull()) return 0.0;
  if (v.typeId() == QMetaType::QString) return StrToFloatNorm(v.toString());
  return v.toDouble();
}

int GetFieldIntOrMinus1(const kib::SqlRows& rows, int row, const QString& field) {
  return TZenrolRow(rows, row).asIntOrMinus1(field);
}

int GetFieldIntOrMinus1(const kib::Dataset& dataset, const QString& field) {
  // Here an unreadable text gives 0.
  return VariantToIntOrMinus1(dataset.value(field), 0);
}

void SetFieldIntOrNull(kib::Dataset& dataset, const QString& field, int value) {
  // Only -1 becomes NULL; other negative values are written as they are.
  dataset.setValue(field, value == -1 ? QVariant() : QVariant(value));
}

int CountRecords(const kib::Dataset& dataset) { return dataset.isActive() ? dataset.recordCount() : 0; }

// Example: " 7 " gives 7; "x" and "99999999999" give 0.
int SettingInt(const QString& value) { return ToInt(StrToInt64Default(TrimText(value), 0), 0); }
