#pragma once
// The change protocol's text with the HTML entities it writes decoded. The
// Zenrol tests do not link Qt's text documents: that would load the GUI
// libraries into every ODBC test.

#include <QString>

namespace zenroltest {

inline QString OhneEntities(QString s) {
  static const struct {
    const char* entity;
    const char* text;
  } map[] = {{"&auml;", "ä"},  {"&ouml;", "ö"}, {"&uuml;", "ü"}, {"&Auml;", "Ä"},  {"&Ouml;", "Ö"}, {"&Uuml;", "Ü"},
             {"&szlig;", "ß"}, {"&lt;", "<"},   {"&gt;", ">"},   {"&quot;", "\""}, {"&#39;", "'"},  {"&amp;", "&"}};
  for (const auto& m : map) s.replace(QString::fromLatin1(m.entity), QString::fromUtf8(m.text));
  return s;
}

}  // namespace zenroltest
