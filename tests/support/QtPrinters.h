#pragma once
// How a failed expectation prints Qt's texts: as the text in quotes, not as
// the bytes of the object. Every test source gets this header first (see
// kibano_tests), and GoogleTest finds the functions by argument-dependent
// lookup, so they stand at the types' own scope.

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << "{ ";
  for (const QString& s : l) *os << '"' << s.toStdString() << "\" ";
  *os << '}';
}
