#pragma once
// The rules of the optimisation window that need no widget: which size
// limits the course overview accepts, what typed grades and assignment
// numbers become, and the choice grid's filter with its label.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A typed number; 0 when the text is none.
int OptZahl(const QString& text);

// Whether a new minimum (isMin) or maximum `value` is taken for a course
// with the limits `min` and `max`: a minimum above 0 and not above the
// maximum, a maximum not below the minimum.
bool OptGrenzeErlaubt(bool isMin, int value, int min, int max);

// A typed grade upper-cased; "1", "2", "3" and "N" stand for "E1", "E2",
// "E3" and "NT". `gueltig` is false for any other non-empty text than
// those four (the caller then asks for a grade).
QString OptNote(const QString& text, bool& gueltig);

// "1", "2" or "3" typed into the assignment: the text of that wish's cell;
// any other text stays.
QString OptZuweisungsText(const QString& text, const QString& w1, const QString& w2, const QString& w3);

// One condition of the choice grid's filter: the column (key and header)
// shows exactly `Wert`.
struct OptimisationFilterCondition {
  QString Key;
  QString Kopf;
  QString Wert;
};
// All conditions must hold, or with `Oder` any one of them.
struct OptimisationFilter {
  QList<OptimisationFilterCondition> Bedingungen;
  bool Oder = false;
  bool leer() const { return Bedingungen.isEmpty(); }
};
// The filter for `wert` on the column `key` of the choice grid: on "Su"
// (the overview's sum) any of assignment and the three wishes.
OptimisationFilter OptFilterFuer(const QString& key, const QString& kopf, const QString& wert,
                                 const std::function<QString(const QString& key)>& kopfVon);
// "Filter: " + header " = " value for every condition, joined by " und " or
// " oder "; empty without a condition.
QString OptFilterText(const OptimisationFilter& filter);
// Whether a row whose cells `zelle` gives passes.
bool OptFilterPasst(const OptimisationFilter& filter, const std::function<QString(const QString& key)>& zelle);
