/*
 * Implements the comparers on two private helpers: CompareNum reduces two numbers to -1, 0 or 1,
 * and CompareJoined compares the texts several parts would form when concatenated, walking the
 * parts with one index per side. The keyed comparers read the character their pointer leads to on
 * every call, switch on it and end on the record ID. The search and qualification comparers have
 * no key and no ID step.
 */
#include "core/state/Comparers.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "core/state/KibDat.h"

namespace {

template <class N>
int CompareNum(N a, N b) {
  // Subtracting could overflow at the int extremes, but two comparisons cannot: 3 vs 5 gives 0 - 1
  // = -1.
  return (a > b) - (a < b);
}

// Compares the texts that the parts of each side form when joined, without
// building them: sorting thousands of choices should not allocate per step.
// Each step compares the longest stretch both sides have left in their
// current parts at once.
int CompareJoined(std::initializer_list<QStringView> left, std::initializer_list<QStringView> right) {
  auto li = left.begin();
  auto ri = right.begin();
  qsizetype lp = 0;
  qsizetype rp = 0;
  for (;;) {
    // Skips exhausted parts, empty ones included, so {"", "ab"} compares like {"ab"}.
    while (li != left.end() && lp >= li->size()) {
      ++li;
      lp = 0;
    }
    while (ri != right.end() && rp >= ri->size()) {
      ++ri;
      rp = 0;
    }
    const bool lEnd = li == left.end();
    const bool rEnd = ri == right.end();
    // A side that runs out is the shorter text and sorts first: left ended and right not gives 0 -
    // 1 = -1; both ended gives 0.
    if (lEnd || rEnd) return rEnd - lEnd;
    // Of equal length, so the first differing code unit decides.
    const qsizetype n = std::min(li->size() - lp, ri->size() - rp);
    const int c = li->sliced(lp, n).compare(ri->sliced(rp, n), Qt::CaseSensitive);
    if (c != 0) return c < 0 ? -1 : 1;
    // Trace {"Ab","c"} vs {"A","bd"}: "A" equals "A", then "b" equals "b" across the part
    // boundary, then "c" before "d" gives -1.
    lp += n;
    rp += n;
  }
}

int CompareNames(const tSchueler& l, const tSchueler& r) {
  // No separator lies between the parts: surnames "Ab" + "c" and "A" + "bc" compare equal, so the
  // caller's ID step decides.
  return CompareJoined({l.Nachname, l.Vorname}, {r.Nachname, r.Vorname});
}

int CompareClassAndNames(const tSchueler& l, const tSchueler& r) {
  return CompareJoined({l.Klasse, l.Nachname, l.Vorname}, {r.Klasse, r.Nachname, r.Vorname});
}

// No assignment is stored as NULL and read as -1, or set to 0 in memory;
// both mean the same and must sort together.
int AssignmentKey(int zw) { return zw > 0 ? zw : 0; }

}  // namespace

int CompareTextOrdinal(QStringView Left, QStringView Right) { return CompareJoined({Left}, {Right}); }

int CompareClassCodes(QStringView Left, QStringView Right) {
  auto digits = [](QStringView code) {
    qsizetype n = 0;
    while (n < code.size() && code[n] >= u'0' && code[n] <= u'9') ++n;
    return n;
  };
  const qsizetype ln = digits(Left);
  const qsizetype rn = digits(Right);
  // When exactly one side starts with digits, that side sorts first, so "5a" comes before "EF".
  if ((ln > 0) != (rn > 0)) return ln > 0 ? -1 : 1;
  if (ln > 0) {
    // The year as a number without reading it into one: leading zeros off,
    // then the longer run of digits is the larger, else the digits decide.
    QStringView ly = Left.first(ln);
    QStringView ry = Right.first(rn);
    while (ly.size() > 1 && ly[0] == u'0') ly = ly.sliced(1);
    while (ry.size() > 1 && ry[0] == u'0') ry = ry.sliced(1);
    // Stripping keeps one digit, so "00" stays "0". Trace "6a" vs "10a": lengths 1 and 2 give -1
    // before any digit is compared.
    if (ly.size() != ry.size()) return ly.size() < ry.size() ? -1 : 1;
    if (const int c = CompareTextOrdinal(ly, ry); c != 0) return c;
    // With equal years, the rest after the digits decides ordinally.
    if (const int c = CompareTextOrdinal(Left.sliced(ln), Right.sliced(rn)); c != 0) return c;
  }
  // Codes without digits reach this line, and so do ties like "05a" vs "5a", where "0" before "5"
  // gives -1.
  return CompareTextOrdinal(Left, Right);
}

// --- TKursWahlComparer ------------------------------------------------------

TKursWahlComparer::TKursWahlComparer() : m_key(&KibDat.KursWahlenCompareID) {}

int TKursWahlComparer::Compare(const TKursWahl& Left, const TKursWahl& Right) const {
  const tSchueler& l = Left.Schueler;
  const tSchueler& r = Right.Schueler;
  int c = 0;
  // The key is read through the pointer here, so a change to the bound key applies from the next
  // comparison.
  switch (m_key->unicode()) {
    case u'K':
      c = CompareTextOrdinal(l.Klasse, r.Klasse);
      if (c == 0) c = CompareNames(l, r);
      break;
    case u'Z':
      // Course IDs above 0 keep their value; -1 and 0 both become 0 and sort before every
      // assignment.
      c = CompareNum(AssignmentKey(Left.Wuensche.ZW), AssignmentKey(Right.Wuensche.ZW));
      if (c == 0) c = CompareTextOrdinal(l.Klasse, r.Klasse);
      if (c == 0) c = CompareNames(l, r);
      break;
    default:
      // Class and names form one text here, unlike 'K', so class and surname run together.
      c = CompareClassAndNames(l, r);
      break;
  }
  return c != 0 ? c : CompareNum(Left.ID, Right.ID);
}

// --- TZenrolKursWahlComparer ------------------------------------------------

int TZenrolKursWahlComparer::Compare(const TZenrolKursWahl& Left, const TZenrolKursWahl& Right) const {
  // Fixed order: no key is consulted.
  int c = CompareNum(Left.Kurs_ID, Right.Kurs_ID);
  if (c == 0) c = CompareClassAndNames(Left.Schueler, Right.Schueler);
  return c != 0 ? c : CompareNum(Left.ID, Right.ID);
}

// --- TKursDatenComparer -----------------------------------------------------

TKursDatenComparer::TKursDatenComparer() : m_key(&KibDat.KursDatenCompareID) {}

int TKursDatenComparer::Compare(const tKursDaten& Left, const tKursDaten& Right) const {
  int c = 0;
  switch (m_key->unicode()) {
    case u'A':
      c = CompareNum(Left.Summen.Differenz, Right.Summen.Differenz);
      break;
    case u'Z':
      // The arguments are swapped for a descending difference; the ID step still runs ascending.
      c = CompareNum(Right.Summen.Differenz, Left.Summen.Differenz);
      break;
    case u'K':
      c = CompareTextOrdinal(Left.KurzBez, Right.KurzBez);
      break;
    case u'S':
      c = CompareNum(Left.Sortierung, Right.Sortierung);
      break;
    default:
      break;
  }
  return c != 0 ? c : CompareNum(Left.ID, Right.ID);
}

// --- TFachComparer ----------------------------------------------------------

TFachComparer::TFachComparer() : m_key(&KibDat.FachCompareID) {}

int TFachComparer::Compare(const tFach& Left, const tFach& Right) const {
  int c = 0;
  switch (m_key->unicode()) {
    case u'F':
      c = CompareTextOrdinal(Left.FachKrz, Right.FachKrz);
      break;
    case u'A':
      c = CompareTextOrdinal(Left.StatistikKrz, Right.StatistikKrz);
      break;
    case u'S':
    // '1' gives the same order as 'S'.
    case u'1':
      c = CompareNum(Left.Sortierung, Right.Sortierung);
      break;
    case u'2':
      c = CompareNum(Left.SortierungS2, Right.SortierungS2);
      break;
    default:
      break;
  }
  return c != 0 ? c : CompareNum(Left.ID, Right.ID);
}

// --- tUVComparer ------------------------------------------------------------

tUVComparer::tUVComparer() : m_key(&KibDat.UVCompareID) {}

int tUVComparer::Compare(const tUnterricht& Left, const tUnterricht& Right) const {
  int c = 0;
  // Any key other than 'K' leaves c at 0, so lessons then sort by ID alone.
  if (*m_key == u'K') {
    c = CompareNum(Left.Fach_ID, Right.Fach_ID);
    if (c == 0) c = CompareTextOrdinal(Left.Klasse, Right.Klasse);
  }
  return c != 0 ? c : CompareNum(Left.ID, Right.ID);
}

// --- tUVSearchComparer ------------------------------------------------------

int tUVSearchComparer::Compare(const tUnterricht& Left, const tUnterricht& Right) const {
  // A class lesson compared with a course lesson also takes this branch and answers by Kurs_ID
  // alone.
  if (Left.Art == u'D' || Right.Art == u'D') {
    // Callers may use the size of the difference, so it is kept, but an
    // overflow must not turn its sign.
    const qint64 d = qint64(Left.Kurs_ID) - qint64(Right.Kurs_ID);
    // The difference of two ints fits in 64 bits; clamping keeps INT_MAX - (-1) positive as
    // INT_MAX. The result is not reduced to -1..1.
    return int(std::clamp<qint64>(d, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  int c = CompareNum(Left.Fach_ID, Right.Fach_ID);
  if (c == 0) c = CompareTextOrdinal(Left.Klasse, Right.Klasse);
  if (c == 0) c = CompareTextOrdinal(Left.Kursart, Right.Kursart);
  if (c == 0) c = CompareTextOrdinal(Left.Fachlehrer, Right.Fachlehrer);
  if (c == 0) c = CompareTextOrdinal(Left.Zusatzkraft, Right.Zusatzkraft);
  // No ID step: two lessons equal in all five fields answer 0.
  return c;
}

// --- tLLLComparer -----------------------------------------------------------

int tLLLComparer::Compare(const tLehrerLehramtLehrbef& Left, const tLehrerLehramtLehrbef& Right) const {
  int c = CompareNum(Left.Lehrer_ID, Right.Lehrer_ID);
  if (c == 0) c = CompareTextOrdinal(Left.LehrbefKrz, Right.LehrbefKrz);
  if (c == 0) c = CompareTextOrdinal(Left.LehramtKrz, Right.LehramtKrz);
  if (c == 0) c = CompareTextOrdinal(Left.LehrbefAnerkennungKrz, Right.LehrbefAnerkennungKrz);
  // No ID step here either: duplicate qualifications answer 0, and the stable SortList keeps their
  // list order.
  return c;
}
