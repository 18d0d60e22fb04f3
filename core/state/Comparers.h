#pragma once
// Sort orders of the lists in KibDat. A comparer answers Compare(Left, Right)
// with a negative number, zero or a positive number. Four of them follow a
// one-letter key, read anew on every comparison, so a list is re-sorted in
// another order by setting the key and sorting again.
//
// Texts compare ordinally by UTF-16 code unit, case-sensitively ("Zahn"
// before "de"). Every sorting comparer ends on the record's ID, so that equal
// sort values never leave the order to chance: a key the comparer does not
// know sorts by ID.

#include <QChar>
#include <QList>

#include <algorithm>
#include <vector>

#include "core/state/KibRecords.h"

// Course choices. Key 'K': class, then surname+first name; 'Z': assignment
// (none first), then class, then surname+first name; any other key: class,
// surname and first name as one text.
class TKursWahlComparer {
 public:
  TKursWahlComparer();  // follows KibDat.KursWahlenCompareID
  explicit TKursWahlComparer(const QChar* key) : m_key(key) {}
  TKursWahlComparer(const TKursWahlComparer&) = default;
  // Keeps following its own key: the comparer of a record whose values
  // are assigned from another record stays bound to this record.
  TKursWahlComparer& operator=(const TKursWahlComparer&) { return *this; }
  int Compare(const TKursWahl& Left, const TKursWahl& Right) const;

 private:
  const QChar* m_key;
};

// Zenrol course memberships: course, then class, surname and first name as
// one text.
class TZenrolKursWahlComparer {
 public:
  int Compare(const TZenrolKursWahl& Left, const TZenrolKursWahl& Right) const;
};

// Planned courses. Key 'A': fill difference ascending; 'Z': descending;
// 'K': short name; 'S': sort order.
class TKursDatenComparer {
 public:
  TKursDatenComparer();  // follows KibDat.KursDatenCompareID
  explicit TKursDatenComparer(const QChar* key) : m_key(key) {}
  TKursDatenComparer(const TKursDatenComparer&) = default;
  // Keeps following its own key: the comparer of a record whose values
  // are assigned from another record stays bound to this record.
  TKursDatenComparer& operator=(const TKursDatenComparer&) { return *this; }
  int Compare(const tKursDaten& Left, const tKursDaten& Right) const;

 private:
  const QChar* m_key;
};

// Subjects. Key 'F': subject code; 'A': statistics code; 'S' or '1':
// lower-level order; '2': upper-level order.
class TFachComparer {
 public:
  TFachComparer();  // follows KibDat.FachCompareID
  explicit TFachComparer(const QChar* key) : m_key(key) {}
  TFachComparer(const TFachComparer&) = default;
  // Keeps following its own key: the comparer of a record whose values
  // are assigned from another record stays bound to this record.
  TFachComparer& operator=(const TFachComparer&) { return *this; }
  int Compare(const tFach& Left, const tFach& Right) const;

 private:
  const QChar* m_key;
};

// Lessons. Key 'K': subject, then class.
class tUVComparer {
 public:
  tUVComparer();  // follows KibDat.UVCompareID
  explicit tUVComparer(const QChar* key) : m_key(key) {}
  tUVComparer(const tUVComparer&) = default;
  // Keeps following its own key: the comparer of a record whose values
  // are assigned from another record stays bound to this record.
  tUVComparer& operator=(const tUVComparer&) { return *this; }
  int Compare(const tUnterricht& Left, const tUnterricht& Right) const;

 private:
  const QChar* m_key;
};

// Finds a lesson, it does not sort: zero means "the same lesson". When either
// side is a course lesson ('D') the answer is the course-ID difference as
// is (clamped to int); otherwise subject, class, course kind, teacher and
// additional teacher decide. The row ID takes no part, so a search row
// without an ID finds its stored twin.
class tUVSearchComparer {
 public:
  int Compare(const tUnterricht& Left, const tUnterricht& Right) const;
};

// Teaching qualifications: teacher, then qualification code.
class tLLLComparer {
 public:
  int Compare(const tLehrerLehramtLehrbef& Left, const tLehrerLehramtLehrbef& Right) const;
};

// Ordinal, case-sensitive comparison by UTF-16 code unit, reduced to -1, 0, 1.
int CompareTextOrdinal(QStringView Left, QStringView Right);

// Class codes as people read them: by the year group the code begins with
// (its leading digits as a number, so 6a before 10a), then by the rest of
// the code ordinally; codes without a year group after those with one, among
// themselves ordinally. Equal on both leaves the whole text to decide
// ("05a" before "5a"). Answers -1, 0 or 1.
int CompareClassCodes(QStringView Left, QStringView Right);

// Sorts a list with one of the comparers above. Stable, so a comparer that
// calls two entries equal keeps their order. The runs already in order are
// found first and merged pairwise: a list read back nearly in order (rows
// stored in the order an import file gave them) takes few passes, a list in
// order one look, and a shuffled one about what a merge sort takes.
template <class T, class Cmp>
void SortList(QList<T>& list, const Cmp& cmp) {
  const auto less = [&cmp](const T& a, const T& b) { return cmp.Compare(a, b) < 0; };
  if (list.size() < 2) return;
  const auto begin = list.begin();
  const auto end = list.end();
  std::vector<qsizetype> bounds{0};  // where each run begins, then the end
  for (auto it = begin; it != end;) {
    it = std::is_sorted_until(it, end, less);
    bounds.push_back(it - begin);
  }
  while (bounds.size() > 2) {
    std::vector<qsizetype> merged{0};
    size_t i = 0;
    for (; i + 2 < bounds.size(); i += 2) {
      std::inplace_merge(begin + bounds[i], begin + bounds[i + 1], begin + bounds[i + 2], less);
      merged.push_back(bounds[i + 2]);
    }
    if (i + 1 < bounds.size()) merged.push_back(bounds[i + 1]);
    bounds.swap(merged);
  }
}
