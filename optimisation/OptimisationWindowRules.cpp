/*
 * Holds the optimisation window's rules that need no widget. They parse typed numbers (0 when not
 * a number), check new course limits and normalise typed grades and assignment shortcuts. They
 * also build a grid filter, label it and test rows against it. Headers and cell texts come in
 * through callbacks, so the filter functions never touch a grid.
 */
#include "optimisation/OptimisationWindowRules.h"

using namespace Qt::Literals::StringLiterals;

int OptZahl(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

bool OptGrenzeErlaubt(bool isMin, int value, int min, int max) {
  // A minimum must be above 0 and not above `max`; a maximum must not be below `min`. With min 5
  // and max 10, a new minimum of 5 is taken and 0 is not. A new maximum of 3 is refused. The limit
  // being replaced is not consulted.
  return isMin ? value > 0 && max >= value : value >= min;
}

QString OptNote(const QString& text, bool& gueltig) {
  QString note = text.trimmed().toUpper();
  if (note == u"1"_s || note == u"2"_s || note == u"3"_s)
    note = u"E"_s + note;
  else if (note == u"N"_s)
    note = u"NT"_s;
  gueltig = note.isEmpty() || note == u"NT"_s || note == u"E1"_s || note == u"E2"_s || note == u"E3"_s;
  return note;
}

QString OptZuweisungsText(const QString& text, const QString& w1, const QString& w2, const QString& w3) {
  const QString t = text.trimmed();
  if (t == u"1"_s) return w1;
  if (t == u"2"_s) return w2;
  if (t == u"3"_s) return w3;
  // Any other input comes back untrimmed, as typed.
  return text;
}

OptimisationFilter OptFilterFuer(const QString& key, const QString& kopf, const QString& wert,
                                 const std::function<QString(const QString& key)>& kopfVon) {
  OptimisationFilter f;
  if (key == u"Su"_s) {
    f.Oder = true;
    // On "Su" the filter ORs the four course columns, each with its own header from kopfVon. The
    // `kopf` argument is not used then.
    for (const QString& k : {u"ZW"_s, u"W1"_s, u"W2"_s, u"W3"_s}) f.Bedingungen.append({k, kopfVon(k), wert});
  } else {
    f.Bedingungen.append({key, kopf, wert});
  }
  return f;
}

QString OptFilterText(const OptimisationFilter& filter) {
  if (filter.leer()) return {};
  QStringList teile;
  for (const OptimisationFilterCondition& b : filter.Bedingungen) teile << b.Kopf + u" = "_s + b.Wert;
  return u"Filter: "_s + teile.join(filter.Oder ? u" oder "_s : u" und "_s);
}

bool OptFilterPasst(const OptimisationFilter& filter, const std::function<QString(const QString& key)>& zelle) {
  if (filter.leer()) return true;
  for (const OptimisationFilterCondition& b : filter.Bedingungen) {
    // With Oder, the first matching condition passes the row. Without it, the first failing
    // condition rejects it. Falling out of the loop means no match for Oder (false) or all matched
    // (true).
    const bool passt = zelle(b.Key) == b.Wert;
    if (filter.Oder && passt) return true;
    if (!filter.Oder && !passt) return false;
  }
  return !filter.Oder;
}
