#pragma once
// The one way a database error reaches the user: a warning dialog and the
// same text as one change-protocol row. The planning database and the
// Zenrol access both report through it.

#include <QList>
#include <QString>
#include <exception>
#include <utility>

// Warning with `text` as instruction and "Fehlermeldung:" + the error's
// message as content, and the same as one change-protocol row.
void ShowDBError(const QString& text, const std::exception& error);
void ShowDBError(const QString& text, const QString& message);
// The error text of an exception (SqlError's own message where it is one).
QString DBErrorMessage(const std::exception& error);

// The change-protocol row of a database error (AddProtokollEintrag).
void ProtokolliereDBFehler(const QString& text);

// True when a DbErrorCollector lives and kept `text`: a refusal that is
// not shown through ShowDBError (its own message box) asks this first.
bool DBFehlerGesammelt(const QString& text);

// While one lives, database errors are kept instead of shown and
// protocolled: a caller that walks several files reports each failed file
// once, in its own words, with the kept errors as the reason. Errors not
// taken by Abholen are reported as usual when it ends, so none is lost.
// Nests; the innermost one keeps the errors.
class DbErrorCollector {
 public:
  DbErrorCollector();
  ~DbErrorCollector();
  DbErrorCollector(const DbErrorCollector&) = delete;
  DbErrorCollector& operator=(const DbErrorCollector&) = delete;
  // The errors kept since the last Abholen, each as its text and message;
  // afterwards none is kept.
  QString Abholen();

 private:
  QList<std::pair<QString, QString>> m_fehler;  // text, message
  DbErrorCollector* m_vorher;
  friend void ShowDBError(const QString&, const QString&);
  friend bool DBFehlerGesammelt(const QString&);
};
