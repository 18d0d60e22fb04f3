/*
 * Text helpers for case-folded searching and replacing, wildcard masks, separator-delimited tokens
 * and lists, key lookup in rows, plain text from RTF, and the quoted cells of pick-list rows.
 * Every case-insensitive routine folds both sides with UpperStr, which MapCase keeps at the same
 * length, so an index found in folded text is valid in the original. Token and list routines build
 * on GetTokenNr and IndexCase. The row lookups share ListColumn and KeyColumn, whose key is the
 * text before the first SpaltenTrenner.
 */
#include "core/base/TextUtils.h"

#include <cstring>

namespace {

template <typename Map>
QString MapCase(const QString& text, Map map) {
  QString out = text;
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = out.at(i);
    // Length is kept both ways: a pair whose mapping fits in one unit keeps its pair, and a single
    // unit whose mapping needs a pair stays as it is, so every index stays valid.
    if (c.isHighSurrogate() && i + 1 < n && out.at(i + 1).isLowSurrogate()) {
      const char32_t mapped = map(QChar::surrogateToUcs4(c, out.at(i + 1)));
      // Keep the length: a pair maps only onto a pair.
      if (QChar::requiresSurrogates(mapped)) {
        out[i] = QChar(QChar::highSurrogate(mapped));
        out[i + 1] = QChar(QChar::lowSurrogate(mapped));
      }
      ++i;
      continue;
    }
    const char32_t mapped = map(char32_t(c.unicode()));
    if (!QChar::requiresSurrogates(mapped)) out[i] = QChar(char16_t(mapped));
  }
  return out;
}

QString Fold(const QString& text, bool caseSensitive) { return caseSensitive ? text : UpperStr(text); }

// 0-based index or -1.
qsizetype IndexCase(const QString& sub, const QString& text, bool caseSensitive, qsizetype from = 0) {
  // Unlike QString::indexOf, an empty needle finds nothing here, so PosCase gives 0 and
  // TextBefore, TextAfter and TextBetween give an empty text.
  if (sub.isEmpty()) return -1;
  return Fold(text, caseSensitive).indexOf(Fold(sub, caseSensitive), from);
}

// A tab counts as a real separator although it trims away; an empty or all-blank separator does
// not.
bool IsBlankSeparator(const QString& sep) { return sep != QLatin1String("\t") && TrimText(sep).isEmpty(); }

QString KeyColumn(const QString& row) {
  const qsizetype p = row.indexOf(SpaltenTrenner);
  return p < 0 ? row : row.left(p);
}

QString ListColumn(const QString& row, int column) {
  // Column 0 or below is the whole row, column 1 the text before the first SpaltenTrenner, and
  // from 2 on the numbered token.
  if (column <= 0) return row;
  if (column == 1) return KeyColumn(row);
  return GetTokenNr(column, SpaltenTrenner, row);
}

bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsHexDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// Groups that hold no remark text: font, colour and style tables, document
// info, pictures and every "{\*" destination (e.g. the generator stamp).
bool IsSkippedGroup(const QString& rtf, qsizetype afterBrace) {
  // This is checked before the control word, so a "{\*" group is dropped whatever follows the
  // star.
  if (rtf.mid(afterBrace, 2) == QLatin1String("\\*")) return true;
  if (afterBrace >= rtf.size() || rtf.at(afterBrace) != QLatin1Char('\\')) return false;
  qsizetype e = afterBrace + 1;
  while (e < rtf.size() && IsAsciiLetter(rtf.at(e))) ++e;
  const QString word = rtf.mid(afterBrace + 1, e - afterBrace - 1);
  static const QStringList skipped = {QStringLiteral("fonttbl"), QStringLiteral("colortbl"),
                                      QStringLiteral("stylesheet"), QStringLiteral("info"), QStringLiteral("pict")};
  return skipped.contains(word);
}

}  // namespace

QString UpperStr(const QString& text) {
  return MapCase(text, [](char32_t c) { return QChar::toUpper(c); });
}

QString LowerStr(const QString& text) {
  return MapCase(text, [](char32_t c) { return QChar::toLower(c); });
}

int PosCase(const QString& sub, const QString& text, bool caseSensitive) {
  return int(IndexCase(sub, text, caseSensitive) + 1);
}

QString TextBefore(const QString& sub, const QString& text, bool caseSensitive) {
  const qsizetype p = IndexCase(sub, text, caseSensitive);
  return p < 0 ? QString() : text.left(p);
}

QString TextAfter(const QString& sub, const QString& text, bool caseSensitive) {
  const qsizetype p = IndexCase(sub, text, caseSensitive);
  return p < 0 ? QString() : text.mid(p + sub.size());
}

QString TextBetween(const QString& start, const QString& end, const QString& text, bool caseSensitive) {
  const qsizetype s = IndexCase(start, text, caseSensitive);
  if (s < 0) return QString();
  const qsizetype from = s + start.size();
  const qsizetype e = IndexCase(end, text, caseSensitive, from);
  if (e < 0) return QString();
  return text.mid(from, e - from);
}

int CountSubStr(const QString& sub, const QString& text) {
  if (sub.isEmpty()) return 0;
  int count = 0;
  qsizetype p = text.indexOf(sub);
  while (p >= 0) {
    ++count;
    // The search resumes after each match, so occurrences do not overlap: "aa" occurs once in
    // "aaa".
    p = text.indexOf(sub, p + sub.size());
  }
  return count;
}

// Appending a missing final separator makes this the number of tokens: "a;b" and "a;b;" both give
// 2.
int CountTokens(const QString& sep, const QString& text) { return CountSubStr(sep, EnsureSuffix(sep, text)); }

// Repeats until nothing is left, so removals that join new matches count too: removing "ab" from
// "aabb" gives "ab", then an empty text.
QString RemoveAll(const QString& sub, const QString& text) {
  QString out = text;
  if (sub.isEmpty()) return out;
  // Each pass shortens the text, so this ends.
  while (out.contains(sub)) out.remove(sub);
  return out;
}

void ReplaceAllOptInPlace(const QString& oldText, const QString& newText, QString& text, bool caseSensitive, bool all) {
  if (oldText.isEmpty() || text.isEmpty()) return;
  // Case folding keeps every position, so matches found in the folded text
  // are cut from the original one.
  const QString hay = Fold(text, caseSensitive);
  const QString needle = Fold(oldText, caseSensitive);
  QString out;
  qsizetype from = 0;
  qsizetype p = hay.indexOf(needle);
  while (p >= 0) {
    out += QStringView(text).mid(from, p - from);
    out += newText;
    // Matching resumes after the match's place in the original, so newText is never searched
    // again: replacing "a" by "aa" in "a" ends with "aa".
    from = p + needle.size();
    if (!all) break;
    p = hay.indexOf(needle, from);
  }
  if (from == 0) return;
  out += QStringView(text).mid(from);
  text = out;
}

void ReplaceAllNoCaseInPlace(const QString& oldText, const QString& newText, QString& text) {
  ReplaceAllOptInPlace(oldText, newText, text, false, true);
}

QString ReplaceAllOpt(const QString& oldText, const QString& newText, const QString& text, bool caseSensitive,
                      bool all) {
  QString out = text;
  ReplaceAllOptInPlace(oldText, newText, out, caseSensitive, all);
  return out;
}

QString ReplaceAllNoCase(const QString& oldText, const QString& newText, const QString& text) {
  return ReplaceAllOpt(oldText, newText, text, false, true);
}

bool StartsWithChar(QChar ch, const QString& text) { return !text.isEmpty() && text.at(0) == ch; }

bool MatchesMask(const QString& text, const QString& mask, bool caseSensitive) {
  const QString t = Fold(text, caseSensitive);
  const QString m = Fold(mask, caseSensitive);
  qsizetype ti = 0, mi = 0;
  qsizetype starMask = -1, starText = 0;
  while (ti < t.size()) {
    // "?" matches any one character. On a mismatch, the last "*" swallows one more character and
    // matching restarts after it, so "*.txt" against "a.b.txt" retries until ".txt" lines up with
    // the end.
    if (mi < m.size() && (m.at(mi) == QLatin1Char('?') || m.at(mi) == t.at(ti))) {
      ++ti;
      ++mi;
    } else if (mi < m.size() && m.at(mi) == QLatin1Char('*')) {
      starMask = mi++;
      starText = ti;
    } else if (starMask >= 0) {
      mi = starMask + 1;
      ti = ++starText;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m.at(mi) == QLatin1Char('*')) ++mi;
  return mi == m.size();
}

QString EnsureSuffix(const QString& suffix, const QString& text, bool trim) {
  const QString t = trim ? TrimText(text) : text;
  return t.endsWith(suffix) ? t : t + suffix;
}

QString EnsurePrefix(const QString& prefix, const QString& text, bool trim) {
  const QString t = trim ? TrimText(text) : text;
  return t.startsWith(prefix) ? t : prefix + t;
}

QString Enclose(const QString& sep, const QString& text, bool trim) {
  const QString t = trim ? TrimText(text) : text;
  // An empty text stays empty instead of becoming a bare pair of separators.
  if (t.isEmpty()) return t;
  return EnsureSuffix(sep, EnsurePrefix(sep, t));
}

QString RemoveSuffix(const QString& suffix, const QString& text, bool trim) {
  const QString t = trim ? TrimText(text) : text;
  // Only one copy is removed: removing ";" from "a;;" gives "a;".
  if (suffix.isEmpty() || !t.endsWith(suffix)) return t;
  return t.left(t.size() - suffix.size());
}

QString SeparatedFieldText(const QString& value, QChar separator) {
  QString t = value;
  // Keeps a value inside one field and one line of a separated file.
  for (QChar& c : t)
    if (c == separator || c == u'\r' || c == u'\n') c = u' ';
  return t;
}

QString TrimText(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text.at(b).unicode() <= 0x20) ++b;
  while (e > b && text.at(e - 1).unicode() <= 0x20) --e;
  return text.mid(b, e - b);
}

QString RepeatChar(QChar ch, int count) { return count <= 0 ? QString() : QString(count, ch); }

QString DetectSeparator(const QString& text) {
  static const QChar candidates[] = {QLatin1Char(';'), QLatin1Char(','), QLatin1Char('|'), QLatin1Char('\t')};
  // The most frequent of ";", ",", "|" and tab wins. A tie goes to the earlier one, and a text
  // with none of them gives ";".
  QChar best = QLatin1Char(';');
  qsizetype bestCount = -1;
  for (QChar c : candidates) {
    const qsizetype n = text.count(c);
    if (n > bestCount) {
      best = c;
      bestCount = n;
    }
  }
  return QString(best);
}

bool IsItemInList(const QString& item, const QString& list, bool caseSensitive, const QString& sep) {
  const QString s = IsBlankSeparator(sep) ? DetectSeparator(list) : sep;
  // Both sides are framed by the separator, so only whole items match: "b" is found in "a;b;c" as
  // ";b;", but not in "ab;c".
  return PosCase(s + item + s, s + list + s, caseSensitive) > 0;
}

bool IsItemInListOrBlank(const QString& item, const QString& list, bool caseSensitive, const QString& sep) {
  // A list of exactly one blank matches every item.
  if (list == QLatin1String(" ")) return true;
  return IsItemInList(item, list, caseSensitive, sep);
}

QString GetTokenNr(int n, const QString& sep, const QString& text) {
  if (n < 1 || IsBlankSeparator(sep) || TrimText(text).isEmpty()) return QString();
  // A missing final separator is added so the last token ends like the others. GetTokenNr(2, ";",
  // "a;b;c") gives "b"; a number beyond the count gives an empty text.
  const QString t = text.endsWith(sep) ? text : text + sep;
  qsizetype from = 0;
  for (int i = 1;; ++i) {
    const qsizetype p = t.indexOf(sep, from);
    if (p < 0) return QString();
    if (i == n) return t.mid(from, p - from);
    from = p + sep.size();
  }
}

QString GetTokenNrQuoted(int n, QChar sepChar, QChar quoteChar, const QString& text) {
  const QString sep(sepChar);
  if (n < 1 || IsBlankSeparator(sep) || TrimText(text).isEmpty()) return QString();
  QChar placeholder;
  bool protect = true;
  // The placeholder must not occur in the text, or it would be turned back into a separator. When
  // "#", "~" and "\" all occur, separators inside quotes split like any other.
  if (!text.contains(QLatin1Char('#')))
    placeholder = QLatin1Char('#');
  else if (!text.contains(QLatin1Char('~')))
    placeholder = QLatin1Char('~');
  else if (!text.contains(QLatin1Char('\\')))
    placeholder = QLatin1Char('\\');
  else
    protect = false;

  QString work = text;
  if (protect) {
    bool inside = false;
    // Quote characters stay in place; only the separators between them are hidden. x,"a,b",y
    // becomes x,"a#b",y, and token 2 comes back as "a,b".
    for (QChar& c : work) {
      if (c == quoteChar)
        inside = !inside;
      else if (inside && c == sepChar)
        c = placeholder;
    }
  }
  QString token = GetTokenNr(n, sep, work);
  if (StartsWithChar(quoteChar, token)) {
    const qsizetype close = token.indexOf(quoteChar, 1);
    // Whatever follows the closing quote inside the token is dropped; an unclosed quote keeps the
    // rest.
    token = close < 0 ? token.mid(1) : token.mid(1, close - 1);
  }
  if (protect) token.replace(placeholder, sepChar);
  return token;
}

QString JoinWithSep(const QString& a, const QString& b, const QString& sep, bool unique, bool trim) {
  const QString x = trim ? TrimText(a) : a;
  const QString y = trim ? TrimText(b) : b;
  // With one side empty, the other comes back alone, without a separator.
  if (x.isEmpty() || y.isEmpty()) return x + y;
  // The duplicate test ignores case and detects its separator from x, not from sep.
  if (unique && IsItemInListOrBlank(y, x, false, QString())) return x;
  return x + sep + y;
}

void SplitToList(const QString& sep, const QString& quote, const QString& text, QStringList& list) {
  list.clear();
  if (text.isEmpty() || sep.isEmpty()) return;
  // A text without a separator gets one, so it yields one item. A trailing separator adds no empty
  // item, while "a;;b" gives "a", an empty item and "b".
  QString rest = text.contains(sep) ? text : text + sep;
  while (!rest.isEmpty()) {
    QString item;
    if (!quote.isEmpty() && rest.startsWith(quote)) {
      // A quoted item runs to the next quote: "\"x;y\";z" gives "x;y" and "z". An unclosed quote
      // takes the rest as the last item.
      const qsizetype close = rest.indexOf(quote, quote.size());
      if (close < 0) {
        item = rest.mid(quote.size());
        rest.clear();
      } else {
        item = rest.mid(quote.size(), close - quote.size());
        rest = rest.mid(close + quote.size());
        // Whatever stands between the closing quote and the separator is
        // not part of any item.
        const qsizetype p = rest.indexOf(sep);
        rest = p < 0 ? QString() : rest.mid(p + sep.size());
      }
    } else {
      const qsizetype p = rest.indexOf(sep);
      if (p < 0) {
        item = rest;
        rest.clear();
      } else {
        item = rest.left(p);
        rest = rest.mid(p + sep.size());
      }
    }
    list.append(item);
  }
}

int IndexOfListEntry(const QString& key, const QStringList& list, int column, bool caseSensitive) {
  const QString k = Fold(TrimText(key), caseSensitive);
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (Fold(TrimText(ListColumn(list.at(i), column)), caseSensitive) == k) return int(i);
  }
  return -1;
}

int FindListEntry(const QString& key, const QStringList& list, int column, bool startsWith, bool caseSensitive) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QString& row = list.at(i);
    // An empty key never matches, because PosCase gives 0 for it; with startsWith, the key must
    // stand at position 1.
    const QString col = column <= 0 ? TrimText(row) : GetTokenNr(column, SpaltenTrenner, row);
    const int p = PosCase(key, col, caseSensitive);
    if (startsWith ? p == 1 : p > 0) return int(i);
  }
  return -1;
}

// Returns -2 for an empty required key, -1 when nothing fits, else the row index. The key is
// trimmed and, when case-insensitive, upper-cased even if no row is found. On a hit it is replaced
// by that row's trimmed key column in its own case.
int ResolveListKey(QString& key, const QStringList& list, bool caseSensitive, bool required, bool startsWith) {
  key = TrimText(key);
  if (!caseSensitive) key = UpperStr(key);
  if (key.isEmpty() && required) return -2;
  if (list.isEmpty() || key.isEmpty()) return -1;
  int i = IndexOfListEntry(key, list, 1, caseSensitive);
  // A partial entry may name any part of the row, the key or its texts.
  if (i < 0) i = FindListEntry(key, list, 0, startsWith, caseSensitive);
  if (i >= 0) key = TrimText(KeyColumn(list.at(i)));
  return i;
}

bool IsListKeyValid(QString& key, const QStringList& list, bool caseSensitive, bool startsWith) {
  return ResolveListKey(key, list, caseSensitive, true, startsWith) != -1;
}

QString GetListValue(const QString& key, const QStringList& list) {
  const int i = IndexOfListEntry(key, list, 1, false);
  if (i < 0) return QString();
  const QString& row = list.at(i);
  // A row without SpaltenTrenner has no value and gives an empty text.
  const qsizetype p = row.indexOf(SpaltenTrenner);
  return p < 0 ? QString() : TrimText(row.mid(p + SpaltenTrenner.size()));
}

bool MemDiffers(const void* a, const void* b, std::size_t length) {
  // memcmp needs valid pointers even for length 0, so this returns before calling it.
  if (length == 0) return false;
  return std::memcmp(a, b, length) != 0;
}

// Braces and paragraph marks become blanks, and skipped groups vanish: "{\rtf1\ansi{\fonttbl{\f0
// Arial;}}\f0 Hallo\par Welt}" gives "Hallo Welt". An input that leaves no text gives a single
// blank; an empty or all-blank input gives an empty text.
QString RtfToText(const QString& rtf) {
  const QString s = TrimText(rtf);
  if (s.isEmpty()) return s;
  const QChar blank = QLatin1Char(' ');
  QString out;
  out.reserve(s.size());
  int depth = 0;
  int skipFrom = -1;  // depth of the group being dropped, -1 = none
  const auto put = [&](QChar c) {
    if (skipFrom < 0) out += c;
  };
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = s.at(i);
    if (c == QLatin1Char('{')) {
      ++depth;
      // Nested braces inside a dropped group only change the depth; dropping ends at the brace
      // that closes the depth where it began.
      if (skipFrom < 0 && IsSkippedGroup(s, i + 1)) skipFrom = depth;
      put(blank);
    } else if (c == QLatin1Char('}')) {
      if (skipFrom == depth)
        skipFrom = -1;
      else
        put(blank);
      if (depth > 0) --depth;
    } else if (c == QLatin1Char('\\')) {
      if (i + 1 >= n) break;
      const QChar next = s.at(i + 1);
      if (next == QLatin1Char('\'') && i + 3 < n && IsHexDigit(s.at(i + 2)) && IsHexDigit(s.at(i + 3))) {
        // Characters outside ASCII come as \'hh in the ANSI code page.
        const QByteArray byte(1, char(s.mid(i + 2, 2).toInt(nullptr, 16)));
        const QString decoded = DecodeAnsi(byte);
        put(decoded.at(0));
        i += 3;
      } else if (IsAsciiLetter(next)) {
        // A control word: letters, an optional signed number and one
        // optional blank that belongs to it.
        qsizetype e = i + 1;
        while (e < n && IsAsciiLetter(s.at(e))) ++e;
        const QStringView word = QStringView(s).mid(i + 1, e - i - 1);
        if (e < n && s.at(e) == QLatin1Char('-')) ++e;
        while (e < n && s.at(e).isDigit()) ++e;
        if (e < n && s.at(e) == blank) ++e;
        // A paragraph written inside a line still separates two words.
        const bool lineEnds = e >= n || s.at(e) == QLatin1Char('\r') || s.at(e) == QLatin1Char('\n');
        if ((word == u"par" || word == u"line" || word == u"tab") && !lineEnds) put(blank);
        i = e - 1;
      } else {
        // A control symbol: \\ \{ \} stand for the character itself, the
        // others (\~ \- \* ...) carry no text of their own.
        if (next == QLatin1Char('\\'))
          put(next);
        else if (next == QLatin1Char('{') || next == QLatin1Char('}'))
          put(blank);
        else if (next == QLatin1Char('~'))
          put(blank);
        ++i;
      }
    } else if (c == QLatin1Char('\r')) {
      // Literal line breaks and semicolons become blanks, and CR LF counts as one.
      if (i + 1 < n && s.at(i + 1) == QLatin1Char('\n')) ++i;
      put(blank);
    } else if (c == QLatin1Char('\n') || c == QLatin1Char(';')) {
      put(blank);
    } else {
      put(c);
    }
  }
  const QString text = TrimText(out);
  return text.isEmpty() ? QStringLiteral(" ") : text;
}

// --- cells of pick-list rows ----------------------------------------------

namespace {
constexpr QChar kQuote = u'"';

}  // namespace

// Splits at SpaltenTrenner outside double quotes. The quotes stay in the cell at first; then a
// cell that starts with one is cut to the text up to the next quote. A blank row gives no cells,
// and a row without a separator gives one.
QStringList AuswahlZeileZerlegen(const QString& zeile) {
  QStringList zellen;
  if (TrimText(zeile).isEmpty()) return zellen;
  const QString& sep = SpaltenTrenner;
  QString zelle;
  bool inQuotes = false;
  for (qsizetype i = 0; i < zeile.size();) {
    const QChar c = zeile.at(i);
    if (c == kQuote) {
      // A quote anywhere toggles the state, also in mid-cell, and is kept in the cell.
      inQuotes = !inQuotes;
    } else if (!inQuotes && QStringView(zeile).mid(i).startsWith(sep)) {
      zellen.append(zelle);
      zelle.clear();
      i += sep.size();
      continue;
    }
    zelle.append(c);
    ++i;
  }
  zellen.append(zelle);
  for (QString& z : zellen) {
    if (!z.startsWith(kQuote)) continue;
    const qsizetype close = z.indexOf(kQuote, 1);
    z = close < 0 ? z.mid(1) : z.mid(1, close - 1);
  }
  return zellen;
}

QString AuswahlZelle(const QString& zeile, int n) {
  if (n < 1) return QString();
  // n is 1-based; value() gives an empty text for a number beyond the cells.
  return AuswahlZeileZerlegen(zeile).value(n - 1);
}
