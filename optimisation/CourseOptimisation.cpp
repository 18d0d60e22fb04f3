/*
 * Runs the course optimisation on the working set of choices (KibDat.lstKursWahlen) and courses
 * (KibDat.dicKursDaten). TLauf copies the courses into dense indices and counts, for each pupil,
 * how many of their choices hold each assignment. Step 1 then turns wishes into assignments. A
 * filling pass and, if the parameter is set, a relieving pass each move one choice at a time,
 * finding it through a candidate index. Single wishes are assigned last, and the statistics go to
 * the protocol. Every assignment change goes through SetzeZW, which keeps the pupil counts, the
 * index and the course counters in step. Vorbereiten must come first, and the index only exists
 * between IndexAufbauen and the end of the passes.
 */
#include "optimisation/CourseOptimisation.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/Comparers.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/CourseCounters.h"
#include "optimisation/OptimisationProtocol.h"

namespace {

// Indexed by rank minus one; used as the panel suffix and as the heading of each rank's move
// table.
const QString kRangTexte[3] = {QStringLiteral("Erstwünsche berücksichtigen"),
                               QStringLiteral("Zweitwünsche berücksichtigen"),
                               QStringLiteral("Drittwünsche berücksichtigen")};

// A wish or assignment of 0 or less is none.
int Kurs(int id) { return id > 0 ? id : 0; }

// Any rank other than 1 or 2 reads W3; a negative ID comes back as 0.
int Wunsch(const TKursWahl& kw, int rang) {
  switch (rang) {
    case 1:
      return Kurs(kw.Wuensche.W1);
    case 2:
      return Kurs(kw.Wuensche.W2);
    default:
      return Kurs(kw.Wuensche.W3);
  }
}

// Counts the wishes above 0, so a repeated course counts twice: W1 = W2 = 5 and W3 = 0 give 2.
int AnzahlWuensche(const TKursWahl& kw) {
  return (Kurs(kw.Wuensche.W1) > 0) + (Kurs(kw.Wuensche.W2) > 0) + (Kurs(kw.Wuensche.W3) > 0);
}

// The first of W1, W2, W3 that is not course c; 0 when all three are c.
int AndererWunsch(const TKursWahl& kw, int c) {
  // With c = 0 this gives the first real wish: W1 = 0 and W2 = 7 give 7. With c = 7 and wishes 7,
  // 7, 9 it gives 9.
  for (int r = 1; r <= 3; ++r)
    if (Wunsch(kw, r) != c) return Wunsch(kw, r);
  return 0;
}

// Maps rank 1, 2 and 3 to the course's wish counter of that rank; every other rank reads W3, as in
// Wunsch.
int WunschZaehler(const tKursSummen& s, int rang) {
  switch (rang) {
    case 1:
      return s.W1;
    case 2:
      return s.W2;
    default:
      return s.W3;
  }
}

QString Zahl(int wert) { return Int64ToStrEmpty0(wert); }

// IDs of 0 or less give an empty text; any other ID is looked up by its short name.
QString Name(int kursID) { return kursID > 0 ? GetKursKurzBezByID(kursID) : QString(); }

// ---------------------------------------------------------------------------

class TLauf {
 public:
  TLauf(const TOptKontext& kontext, TOptErgebnis& ergebnis);
  void Ausfuehren();

 private:
  // A move found by SucheUmwahl: Wahl is the index into m_wahlen, and both fields stay -1 when no
  // move exists.
  struct TTreffer {
    int Wahl = -1;
    int Ziel = -1;  // dense course index
  };

  // --- working set ---
  int Idx(int kursID) const;
  void Vorbereiten();
  void SetzeZW(int k, int neu);
  void ZaehlerBuchen(int kursID, int delta);
  bool HatKursZuWenigWuensche(int kursID) const;
  bool IstKursZugewiesen(int k, int c) const;

  // --- course list ---
  bool Vor(int a, int b) const;
  void ListeSortieren();
  void ListeNachUmwahl(int a, int b);
  void Anzeigen();

  // --- candidate index ---
  std::uint64_t Schluessel(int rang, int wKey, int zwKey) const;
  int WunschSchluessel(int k, int rang) const;
  int ZuwSchluessel(int zw) const;
  void IndexAufbauen();
  void IndexUmbuchen(int k, int altZW, int neuZW);
  int ErsterIn(int rang, int wKey, int zwKey) const;
  int SucheKandidat(int quelle, int ziel, int rang) const;
  TTreffer SucheUmwahl(int kurs, int rang, int modus) const;

  // --- steps ---
  QString Suffix() const;
  void SchrittStarten(const QString& titel);
  void Erstwuensche();
  int Durchlauf(const QString& titel, int modus);
  void Einzelwuensche();
  void Statistik();
  void Panel(const QString& text);

  const TOptKontext& m_ctx;
  TOptErgebnis& m_erg;
  TOptProtokoll m_prot;
  // Bound to the global list itself, so every SetzeZW changes the working set the window shows.
  QList<TKursWahl>& m_wahlen = KibDat.lstKursWahlen;
  bool m_ueberfuellt = false;
  bool m_zuWenig = false;
  bool m_wunschModus = false;
  int m_N = 0;
  int m_n = 0;

  // Courses, dense in dictionary order.
  std::vector<tKursDaten> m_kurse;
  // Course ID to dense index; Idx answers -1 for IDs that are not in it.
  std::unordered_map<int, int> m_kursIndex;
  std::vector<char> m_kursSichtbar;
  std::vector<char> m_kursZuWenig;  // HatKursZuWenigWuensche
  std::vector<char> m_kursInListe;  // visible, not flagged with too few wishes
  int m_C = 0;

  // lstKursDaten as dense indices and the key it is sorted by.
  std::vector<int> m_liste;
  // The compare key in effect at the last full sort; when KibDat.KursDatenCompareID differs from
  // it, ListeNachUmwahl sorts again in full.
  QChar m_listenSchluessel;

  // Choices.
  std::vector<char> m_sichtbar;                           // grid filter, read once
  std::vector<char> m_beweglich;                          // visible and not fixed
  // For each pupil and course, how many of the pupil's choices hold that course as assignment;
  // entries that reach 0 are erased.
  std::unordered_map<std::uint64_t, int> m_schuelerKurs;  // (pupil, ZW) -> count

  // Candidate index: (rank, wished course or wildcard, assignment) -> the
  // movable choices in list order.
  bool m_indexAktiv = false;
  std::unordered_map<std::uint64_t, std::vector<int>> m_index;
};

// Puts the pupil in the high 32 bits and the course in the low 32 bits, so pupil 3 and course 5
// give 3·2^32 + 5. The cast through uint32 keeps a negative ID from spilling into the other half.
std::uint64_t SchuelerKursSchluessel(int schueler, int kurs) {
  return (std::uint64_t(std::uint32_t(schueler)) << 32) | std::uint32_t(kurs);
}

// An empty ProtPath gives the protocol an empty file name.
TLauf::TLauf(const TOptKontext& kontext, TOptErgebnis& ergebnis)
    : m_ctx(kontext),
      m_erg(ergebnis),
      m_prot(KibDat.ProtPath.isEmpty() ? QString() : KibDat.ProtPath + KibDat.OptProtDatei, KibDat.IniPath) {}

int TLauf::Idx(int kursID) const {
  if (kursID <= 0) return -1;
  const auto it = m_kursIndex.find(kursID);
  return it == m_kursIndex.end() ? -1 : it->second;
}

bool TLauf::HatKursZuWenigWuensche(int kursID) const {
  const int c = Idx(kursID);
  return c >= 0 && m_kursZuWenig[c];
}

// Whether another choice of the same pupil already holds course c. For example, with two choices
// of one pupil both assigned to 5, the count is 2, minus 1 for the choice itself, so the answer is
// true.
bool TLauf::IstKursZugewiesen(int k, int c) const {
  if (c <= 0) return false;
  const TKursWahl& kw = m_wahlen.at(k);
  const auto it = m_schuelerKurs.find(SchuelerKursSchluessel(kw.Schueler.ID, c));
  int n = it == m_schuelerKurs.end() ? 0 : it->second;
  // The choice under treatment does not count: it would otherwise find
  // its own kept assignment and be pushed to its next wish.
  if (kw.Wuensche.ZW == c) --n;
  return n > 0;
}

// The course counters are recounted first, so the copies in m_kurse start from a full count.
// m_zuWenig must already be set, because the flags below read it.
void TLauf::Vorbereiten() {
  m_wunschModus = KibDat.KursProfil.WunschModus;
  dicKursDatenSummenBilden();

  m_kurse.clear();
  m_kursIndex.clear();
  m_kurse.reserve(KibDat.dicKursDaten.size());
  for (auto it = KibDat.dicKursDaten.cbegin(); it != KibDat.dicKursDaten.cend(); ++it) {
    m_kursIndex.emplace(it.key(), int(m_kurse.size()));
    m_kurse.push_back(it.value());
  }
  m_C = int(m_kurse.size());
  m_kursSichtbar.assign(m_C, 0);
  m_kursZuWenig.assign(m_C, 0);
  m_kursInListe.assign(m_C, 0);
  for (int c = 0; c < m_C; ++c) {
    const tKursDaten& kd = m_kurse[c];
    m_kursSichtbar[c] = kd.SichtBar;
    // The wish counters do not change during the run, so neither do these.
    m_kursZuWenig[c] = kd.SichtBar && kd.Summen.HatZuWenigWuensche && m_zuWenig;
    m_kursInListe[c] = kd.SichtBar && !kd.Summen.HatZuWenigWuensche;
  }

  const int n = int(m_wahlen.size());
  // Without a filter, every choice counts as visible.
  m_sichtbar.assign(n, 1);
  m_beweglich.assign(n, 0);
  m_schuelerKurs.clear();
  m_schuelerKurs.reserve(n);
  for (int k = 0; k < n; ++k) {
    const TKursWahl& kw = m_wahlen.at(k);
    if (m_ctx.IstSichtbar) m_sichtbar[k] = m_ctx.IstSichtbar(kw.Schueler.ID);
    m_beweglich[k] = m_sichtbar[k] && !kw.Fixiert;
    // Counted for every choice, hidden and fixed ones included, so any of these still blocks the
    // same course for the pupil's other choices.
    if (kw.Wuensche.ZW > 0) ++m_schuelerKurs[SchuelerKursSchluessel(kw.Schueler.ID, kw.Wuensche.ZW)];
  }
  ListeSortieren();
}

// Only visible courses are booked, as the sum routine counts only those. The new Summen are copied
// back to dicKursDaten so the window and Statistik see the same counters the passes read.
void TLauf::ZaehlerBuchen(int kursID, int delta) {
  const int c = Idx(kursID);
  if (c < 0 || !m_kursSichtbar[c]) return;
  tKursDaten& kd = m_kurse[c];
  kd.Summen.ZW += delta;
  BestimmeKursStatus(kd, m_wunschModus);
  auto it = KibDat.dicKursDaten.find(kd.ID);
  if (it != KibDat.dicKursDaten.end()) it->Summen = kd.Summen;
}

// IDs of 0 or less and unknown IDs book nothing. The index is only updated for movable choices,
// since only those are in it. Booking -1 on the old course and +1 on the new one equals a recount,
// because the wishes stay the same.
void TLauf::SetzeZW(int k, int neu) {
  TKursWahl& kw = m_wahlen[k];
  const int alt = kw.Wuensche.ZW;
  if (alt == neu) return;
  if (alt > 0) {
    auto it = m_schuelerKurs.find(SchuelerKursSchluessel(kw.Schueler.ID, alt));
    if (it != m_schuelerKurs.end() && --it->second == 0) m_schuelerKurs.erase(it);
  }
  if (neu > 0) ++m_schuelerKurs[SchuelerKursSchluessel(kw.Schueler.ID, neu)];
  if (m_indexAktiv && m_beweglich[k]) IndexUmbuchen(k, alt, neu);
  kw.Wuensche.ZW = neu;
  ZaehlerBuchen(alt, -1);
  ZaehlerBuchen(neu, +1);
}

// --- course list -------------------------------------------------------------

bool TLauf::Vor(int a, int b) const { return KibDat.cmpKursDaten.Compare(m_kurse[a], m_kurse[b]) < 0; }

void TLauf::ListeSortieren() {
  m_liste.clear();
  for (int c = 0; c < m_C; ++c)
    if (m_kursInListe[c]) m_liste.push_back(c);
  // A stable sort, so courses the comparer ranks equal keep their dictionary order.
  std::stable_sort(m_liste.begin(), m_liste.end(), [this](int a, int b) { return Vor(a, b); });
  m_listenSchluessel = KibDat.KursDatenCompareID;
}

// Only the two courses of a move changed: they are taken out and put back
// at their place, which gives the order a full re-sort would give, as the
// comparer orders every pair (ties go by ID).
void TLauf::ListeNachUmwahl(int a, int b) {
  // The key was switched by Ausfuehren since the last sort, so moving two courses back into place
  // would not give the new order.
  if (m_listenSchluessel != KibDat.KursDatenCompareID) {
    ListeSortieren();
    return;
  }
  // The array is reused to keep only the courses actually taken out. A source of -1 (an unassigned
  // pupil) or a course outside the list is skipped.
  int geaendert[2] = {a, b};
  int anzahl = 0;
  for (int c : geaendert) {
    if (c < 0 || !m_kursInListe[c]) continue;
    const auto it = std::find(m_liste.begin(), m_liste.end(), c);
    if (it != m_liste.end()) {
      m_liste.erase(it);
      geaendert[anzahl++] = c;
    }
  }
  for (int i = 0; i < anzahl; ++i) {
    const int c = geaendert[i];
    // The rest of the list is still sorted, since only these two courses' counters changed, so a
    // binary search finds the place.
    const auto pos = std::lower_bound(m_liste.begin(), m_liste.end(), c, [this](int x, int y) { return Vor(x, y); });
    m_liste.insert(pos, c);
  }
}

// Steps 1 and 4 change assignments without keeping the walk order; every
// step ends here, so the order is rebuilt in full.
void TLauf::Anzeigen() {
  ListeSortieren();
  FillLstKursDaten(true, true, false);
  if (m_ctx.Anzeige) m_ctx.Anzeige->Anzeigen();
}

// --- candidate index -----------------------------------------------------------
// Wish keys: a course of the list (0 .. C-1) or C for any course flagged with
// too few wishes. Assignment keys: a course (0 .. C-1), C for none, C+1 for
// an ID that names no course.

std::uint64_t TLauf::Schluessel(int rang, int wKey, int zwKey) const {
  const std::uint64_t C = std::uint64_t(m_C);
  // A mixed radix over rank 0..2, wish key 0..C and assignment key 0..C+1, which gives each triple
  // its own number. For example, C = 10, rank 2, wish 4 and assignment 10 (none) give (1·11 +
  // 4)·12 + 10 = 190.
  return (std::uint64_t(rang - 1) * (C + 1) + std::uint64_t(wKey)) * (C + 2) + std::uint64_t(zwKey);
}

// Gives -1 for no wish, an unknown course, or a course that is neither in the list nor flagged;
// such wishes are not indexed. All flagged courses share key C.
int TLauf::WunschSchluessel(int k, int rang) const {
  const int c = Idx(Wunsch(m_wahlen.at(k), rang));
  if (c < 0) return -1;
  if (m_kursZuWenig[c]) return m_C;
  return m_kursInListe[c] ? c : -1;
}

// IDs 0 and -1 both give C, and all unknown IDs share C+1.
int TLauf::ZuwSchluessel(int zw) const {
  if (zw <= 0) return m_C;
  const int c = Idx(zw);
  return c >= 0 ? c : m_C + 1;
}

// Each movable choice gets one entry per indexed wish. Because k grows, every vector is sorted,
// and its front is the lowest choice index.
void TLauf::IndexAufbauen() {
  m_index.clear();
  m_index.reserve(std::size_t(m_wahlen.size()));
  for (int k = 0; k < int(m_wahlen.size()); ++k) {
    if (!m_beweglich[k]) continue;
    const int z = ZuwSchluessel(m_wahlen.at(k).Wuensche.ZW);
    for (int r = 1; r <= 3; ++r) {
      const int w = WunschSchluessel(k, r);
      if (w >= 0) m_index[Schluessel(r, w, z)].push_back(k);  // k ascending: stays sorted
    }
  }
  m_indexAktiv = true;
}

// The wish keys stay the same, and only the assignment key moves. It returns early when both IDs
// fall on one key, such as two unknown IDs.
void TLauf::IndexUmbuchen(int k, int altZW, int neuZW) {
  const int za = ZuwSchluessel(altZW);
  const int zn = ZuwSchluessel(neuZW);
  if (za == zn) return;
  for (int r = 1; r <= 3; ++r) {
    const int w = WunschSchluessel(k, r);
    if (w < 0) continue;
    auto alt = m_index.find(Schluessel(r, w, za));
    if (alt != m_index.end()) {
      std::vector<int>& v = alt->second;
      const auto it = std::lower_bound(v.begin(), v.end(), k);
      if (it != v.end() && *it == k) v.erase(it);
    }
    std::vector<int>& v = m_index[Schluessel(r, w, zn)];
    v.insert(std::lower_bound(v.begin(), v.end(), k), k);
  }
}

int TLauf::ErsterIn(int rang, int wKey, int zwKey) const {
  const auto it = m_index.find(Schluessel(rang, wKey, zwKey));
  return it == m_index.end() || it->second.empty() ? -1 : it->second.front();
}

// The first movable choice in list order whose rank-r wish is the target
// (or a course with too few wishes) and that is assigned to the source or
// to nothing, but not to the target.
int TLauf::SucheKandidat(int quelle, int ziel, int rang) const {
  // Up to four lookups: the wish is either the target or any flagged course, and the assignment is
  // either the source or none. It skips the source lookup when source and target are the same, and
  // skips the none lookup when the source already is none. The lowest choice index wins.
  int best = -1;
  auto nimm = [&best](int x) {
    if (x >= 0 && (best < 0 || x < best)) best = x;
  };
  const int keine = m_C;
  const int wKeys[2] = {ziel, m_C};
  for (int w : wKeys) {
    if (quelle != ziel) nimm(ErsterIn(rang, w, quelle));
    if (quelle != keine) nimm(ErsterIn(rang, w, keine));
  }
  return best;
}

// Mode 1 fills kurs. It first takes an unassigned choice, then one from a course whose Differenz
// is above 0, walking the list from its tail. Mode 2 relieves kurs: it walks the list from the
// tail for targets with free places and takes a choice held by kurs (or unassigned) that wishes
// that target.
TLauf::TTreffer TLauf::SucheUmwahl(int kurs, int rang, int modus) const {
  TTreffer t;
  if (modus == 1) {
    // Nobody wishes the course at this rank, so no candidate can exist.
    if (WunschZaehler(m_kurse[kurs].Summen, rang) == 0) return t;
    int x = SucheKandidat(m_C, kurs, rang);
    if (x >= 0) return {x, kurs};
    // Sorted ascending by difference, the courses above their minimum are
    // the tail of the list.
    const bool aufsteigend = m_listenSchluessel == QChar(u'A');
    for (auto it = m_liste.rbegin(); it != m_liste.rend(); ++it) {
      const int s = *it;
      if (m_kurse[s].Summen.Differenz > 0) {
        x = SucheKandidat(s, kurs, rang);
        if (x >= 0) return {x, kurs};
      } else if (aufsteigend) {
        break;
      }
    }
    return t;
  }
  for (auto it = m_liste.rbegin(); it != m_liste.rend(); ++it) {
    const int z = *it;
    if (!m_kurse[z].Summen.HatFreiePlaetze) continue;
    const int x = SucheKandidat(kurs, z, rang);
    if (x >= 0) return {x, z};
  }
  return t;
}

// --- steps -----------------------------------------------------------------------

QString TLauf::Suffix() const { return QStringLiteral(" (Schritt %1 von %2)").arg(m_n).arg(m_N); }

void TLauf::Panel(const QString& text) {
  if (m_ctx.Anzeige) m_ctx.Anzeige->InfoPanel(text);
}

void TLauf::SchrittStarten(const QString& titel) {
  ++m_n;
  Panel(titel + Suffix());
  m_prot.Zeile(QStringLiteral("<hr><a name=\"S") + QString::number(m_n) + QStringLiteral("\"></a><h2>") + titel +
               Suffix() + QStringLiteral("</h2>"));
}

// For each visible, unfixed choice, it clears the move history and drops an assignment to a
// flagged course. It then assigns the first wish that no other choice of the pupil already holds.
// Choices with fewer than two wishes are left to Einzelwuensche.
void TLauf::Erstwuensche() {
  const QString titel = QString::fromUtf16(kOptSchrittErstwuensche);
  SchrittStarten(titel);
  m_prot.Zeile(QStringLiteral("<h3>Bedingungen:</h3>"));
  m_prot.Zeile(QStringLiteral("<ul>"));
  m_prot.Zeile(QStringLiteral("<li>Kurs des Erstwunsches muss genügend Gesamtwünsche haben.</li>"));
  m_prot.Zeile(QStringLiteral("<li>Es muss ein weiterer Wunsch vorliegen.</li>"));
  m_prot.Zeile(QStringLiteral("</ul>"));

  int zugewiesen = 0;
  int fixiert = 0;
  StartProgress(m_ctx.Fortschritt, int(m_wahlen.size()), titel + Suffix());
  for (int k = 0; k < int(m_wahlen.size()); ++k) {
    AdvanceProgress(m_ctx.Fortschritt);
    if (!m_sichtbar[k]) continue;
    if (m_wahlen.at(k).Fixiert) {
      ++fixiert;
      continue;
    }
    TKursWahl& kw = m_wahlen[k];
    kw.Umwahlen = 0;
    kw.ZuwAlt = 0;
    if (kw.Wuensche.ZW > 0 && HatKursZuWenigWuensche(kw.Wuensche.ZW)) SetzeZW(k, 0);

    const TKursWahl& w = m_wahlen.at(k);
    const int a = AnzahlWuensche(w);
    // For example, W1 = 5 and W2 = 7, with another choice of the pupil holding 5. Then d moves to
    // 7, and if 7 is held too, d becomes 0, since there is no third wish.
    int d = AndererWunsch(w, 0);
    if (IstKursZugewiesen(k, d)) {
      if (a < 2) {
        d = 0;
      } else {
        d = AndererWunsch(w, d);
        if (IstKursZugewiesen(k, d)) {
          if (a < 3) {
            d = 0;
          } else {
            d = Wunsch(w, 3);
            if (IstKursZugewiesen(k, d)) d = 0;
          }
        }
      }
    }
    if (d > 0 && a >= 2) {
      // A flagged course gives way to the next wish that differs from it: W1 = 5 flagged and W2 =
      // 7 give 7.
      if (HatKursZuWenigWuensche(d)) d = AndererWunsch(w, d);
      if (d > 0) {
        // When the choice already holds d, SetzeZW changes nothing, but the choice is still
        // counted as assigned.
        SetzeZW(k, d);
        ++zugewiesen;
      }
    }
  }
  StoppProgress(m_ctx.Fortschritt);
  Anzeigen();

  m_erg.ErstwuenscheZugewiesen = zugewiesen;
  m_erg.Fixiert = fixiert;
  m_prot.Zeile(QStringLiteral("<h3>Ergebnis:</h3>"));
  m_prot.Zeile(QStringLiteral("<ul>"));
  m_prot.Zeile(zugewiesen > 0 ? QStringLiteral("<li>%1 Erstwünsche zugewiesen.</li>").arg(zugewiesen)
                              : QStringLiteral("<li>Keine Erstwünsche zugewiesen.</li>"));
  m_prot.Zeile(fixiert > 0 ? QStringLiteral("<li>%1 Kurswahlen sind fixiert.</li>").arg(fixiert)
                           : QStringLiteral("<li>Keine Kurswahl ist fixiert.</li>"));
  m_prot.Zeile(QStringLiteral("</ul>"));
}

// For each rank, it walks the list and makes one move, then starts the walk again from the top.
// This repeats until a whole walk finds no move. It returns the number of moves over all three
// ranks.
int TLauf::Durchlauf(const QString& titel, int modus) {
  SchrittStarten(titel);
  int umwahlen = 0;
  QList<TOptUmwahl> log;
  std::vector<char> ohneUmwahl;
  for (int rang = 1; rang <= 3; ++rang) {
    const QString& rangText = kRangTexte[rang - 1];
    Panel(titel + Suffix() + QStringLiteral(" - ") + rangText);
    StartProgress(m_ctx.Fortschritt, int(m_liste.size()), titel + Suffix() + QStringLiteral(" - ") + rangText);
    log.clear();
    // A course for which no move was found keeps having none for the rest
    // of this rank: every move of a pass only takes pupils away from the
    // unassigned, from the courses the pass may take from and places away
    // from the targets. So the walk that restarts at the top of the list
    // after each move passes over those courses without searching again.
    ohneUmwahl.assign(m_C, 0);
    for (;;) {
      bool bewegt = false;
      for (int i = 0; i < int(m_liste.size()); ++i) {
        const int kurs = m_liste[i];
        if (ohneUmwahl[kurs]) continue;
        const tKursSummen& s = m_kurse[kurs].Summen;
        // Mode 1 only treats courses that are not filled, and mode 2 only over-full ones.
        if (modus == 1 ? !s.IstNichtGefuellt : !s.IstUeberfuellt) continue;
        const TTreffer t = SucheUmwahl(kurs, rang, modus);
        if (t.Wahl < 0) {
          ohneUmwahl[kurs] = 1;
          if (m_ctx.Anzeige) m_ctx.Anzeige->ProgressPosition(i + 1);
          continue;
        }
        TOptUmwahl u;
        u.Modus = modus;
        u.Rang = rang;
        u.Index = t.Wahl;
        const tKursDaten& kd = m_kurse[kurs];
        // The course is recorded before SetzeZW, so the log shows its counters as they stood
        // before the move.
        u.Kurs = TOptKurs{kd.ID, kd.KurzBez, kd.Summen.ZW, kd.Summen.Differenz, kd.Min, kd.Max};
        // The source and ZuwAlt must be read before SetzeZW overwrites the assignment.
        const int quelle = Idx(m_wahlen.at(t.Wahl).Wuensche.ZW);
        m_wahlen[t.Wahl].ZuwAlt = m_wahlen.at(t.Wahl).Wuensche.ZW;
        SetzeZW(t.Wahl, m_kurse[t.Ziel].ID);
        ++m_wahlen[t.Wahl].Umwahlen;
        u.Wahl = m_wahlen.at(t.Wahl);
        log.append(u);
        ++umwahlen;
        ListeNachUmwahl(quelle, t.Ziel);
        if (m_ctx.Anzeige) {
          m_ctx.Anzeige->Anzeigen();
          m_ctx.Anzeige->ProgressPosition(0);
        }
        bewegt = true;
        break;
      }
      if (!bewegt) break;
    }
    if (m_ctx.Anzeige) m_ctx.Anzeige->ProgressPosition(int(m_liste.size()));
    m_prot.UmwahlTabelle(rangText, log);
    m_erg.Umwahlen.append(log);
  }
  m_prot.Zeile(QStringLiteral("<h3>Ergebnis:</h3>"));
  m_prot.Zeile(QStringLiteral("<ul>"));
  m_prot.Zeile(umwahlen > 0 ? QStringLiteral("<li>%1 Umwahlen vorgenommen.</li>").arg(umwahlen)
                            : QStringLiteral("<li>Keine Umwahlen vorgenommen.</li>"));
  m_prot.Zeile(QStringLiteral("</ul>"));
  Anzeigen();
  return umwahlen;
}

// Assigns each visible, unfixed choice with exactly one wish to that course, when the course is
// visible and has free places. This step runs after the index is gone, so SetzeZW no longer
// updates the index here.
void TLauf::Einzelwuensche() {
  const QString titel = QString::fromUtf16(kOptSchrittEinzelwunsch);
  SchrittStarten(titel);
  int anzahl = 0;
  StartProgress(m_ctx.Fortschritt, int(m_wahlen.size()), titel + Suffix());
  for (int k = 0; k < int(m_wahlen.size()); ++k) {
    AdvanceProgress(m_ctx.Fortschritt);
    if (!m_sichtbar[k]) continue;
    const TKursWahl& kw = m_wahlen.at(k);
    const int a = AnzahlWuensche(kw);
    const int d = AndererWunsch(kw, 0);
    if (d <= 0 || a != 1 || kw.Fixiert || d == kw.Wuensche.ZW) continue;
    const int c = Idx(d);
    if (c < 0 || !m_kursSichtbar[c] || !m_kurse[c].Summen.HatFreiePlaetze) continue;
    SetzeZW(k, d);
    ++anzahl;
    if (m_ctx.Anzeige) m_ctx.Anzeige->Anzeigen();
  }
  StoppProgress(m_ctx.Fortschritt);
  Anzeigen();
  m_erg.EinzelwuenscheZugewiesen = anzahl;
  m_prot.Zeile(QStringLiteral("<h3>Ergebnis:</h3>"));
  m_prot.Zeile(QStringLiteral("<ul>"));
  m_prot.Zeile(anzahl > 0 ? QStringLiteral("<li>%1 Kurswahlen mit nur einem Wunsch zugewiesen.</li>").arg(anzahl)
                          : QStringLiteral("<li>Keine Kurswahl mit nur einem Wunsch zugewiesen.</li>"));
  m_prot.Zeile(QStringLiteral("</ul>"));
}

void TLauf::Statistik() {
  SchrittStarten(QString::fromUtf16(kOptSchrittStatistik));

  m_prot.Zeile(QStringLiteral("<hr><a name=\"A\"></a><h2>4. Auswertung Kurse</h2>"));
  FillLstKursDaten(true, true, true);
  QList<tKursDaten> nichtGefuellt;
  QList<tKursDaten> ueberfuellt;
  QList<tKursDaten> zuWenig;
  for (const tKursDaten& kd : KibDat.lstKursDaten) {
    if (kd.Summen.IstNichtGefuellt) nichtGefuellt.append(kd);
    if (kd.Summen.IstUeberfuellt) ueberfuellt.append(kd);
    if (kd.Summen.HatZuWenigWuensche) zuWenig.append(kd);
  }
  m_prot.KursTabelle(QStringLiteral("<h3>4.1 Nicht gefüllte Kurs</h3>"), nichtGefuellt);
  m_prot.KursTabelle(QStringLiteral("<h3>4.2 Überfüllte Kurs</h3>"), ueberfuellt);
  m_prot.KursTabelle(QStringLiteral("<h3>4.3 Kurs mit zu wenigen Wünschen</h3>"), zuWenig);

  m_prot.Zeile(QStringLiteral("<hr><a name=\"B\"></a><h2>5. Auswertung Kurswahlen</h2>"));
  QList<int> ohneZuweisung;
  QList<int> umgewaehlt;
  // The choice lists are built only when a protocol is being written.
  if (m_prot.Aktiv()) {
    for (int k = 0; k < int(m_wahlen.size()); ++k) {
      const TKursWahl& kw = m_wahlen.at(k);
      // Without an assignment: none, one that names no visible course, or
      // one to a course that has too few wishes to take place.
      const int c = Idx(kw.Wuensche.ZW);
      // For example, an assignment of 0, of an unknown ID or of a hidden course makes Idx or the
      // visibility test reject the choice.
      if (c < 0 || !m_kursSichtbar[c] || m_kurse[c].Summen.HatZuWenigWuensche) ohneZuweisung.append(k);
      if (kw.Umwahlen > 0) umgewaehlt.append(k);
    }
  }
  m_prot.WahlTabelle(QStringLiteral("<h3>5.1 Kurswahlen ohne Zuweisung</h3>"), m_wahlen, ohneZuweisung);
  m_prot.WahlTabelle(QStringLiteral("<h3>5.2 Umwahlen</h3>"), m_wahlen, umgewaehlt);
  m_prot.Fuss();
}

// m_zuWenig must be set before Vorbereiten, which reads it. The step count is 5 with the relieving
// pass and 4 without it.
void TLauf::Ausfuehren() {
  m_ueberfuellt = KibDat.Parameter.UeberfuellteKurseUmverteilen;
  m_zuWenig = KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen;
  m_N = m_ueberfuellt ? 5 : 4;
  m_n = 0;
  m_erg.Schritte = m_N;

  m_prot.Kopf();
  m_prot.Parameter(m_ueberfuellt, m_zuWenig);
  m_prot.Inhalt(m_ueberfuellt);

  Vorbereiten();
  Erstwuensche();

  IndexAufbauen();
  // The first walk of this pass uses the list as step 1 left it; the key
  // takes effect with the first re-sort.
  KibDat.KursDatenCompareID = u'A';
  m_erg.UmwahlenNichtGefuellt = Durchlauf(QString::fromUtf16(kOptSchrittNichtGefuellt), 1);
  if (m_ueberfuellt) {
    // Relieving walks the list sorted by key 'Z'; Anzeigen sorts it once with that key before the
    // pass.
    KibDat.KursDatenCompareID = u'Z';
    Anzeigen();
    m_erg.UmwahlenUeberfuellt = Durchlauf(QString::fromUtf16(kOptSchrittUeberfuellt), 2);
  }
  // The index is dropped, so the later SetzeZW calls leave it alone.
  m_index.clear();
  m_indexAktiv = false;
  StoppProgress(m_ctx.Fortschritt);
  // Key 'A' is put back and the list is sorted once more for the remaining steps and the display.
  KibDat.KursDatenCompareID = u'A';
  Anzeigen();

  Einzelwuensche();
  Statistik();
  m_erg.ProtokollDatei = m_prot.Aktiv() ? m_prot.Datei() : QString();
}

}  // namespace

// ---------------------------------------------------------------------------

QStringList UmwahlFelder(const TOptUmwahl& u) {
  // The 13 fields in the order the header lists them; ZuwAlt is the assignment before the move.
  const TKursWahl& w = u.Wahl;
  return {u.Kurs.KurzBez,      Zahl(u.Kurs.ZW),     Zahl(u.Kurs.Differenz), Zahl(u.Kurs.Min),    Zahl(u.Kurs.Max),
          w.Schueler.Klasse,   w.Schueler.Nachname, w.Schueler.Vorname,     Name(w.Wuensche.W1), Name(w.Wuensche.W2),
          Name(w.Wuensche.W3), Name(w.ZuwAlt),      Name(w.Wuensche.ZW)};
}

QString UmwahlZeile(const TOptUmwahl& umwahl) {
  QString zeile;
  // Every field, the last one included, is followed by SpaltenTrenner.
  for (const QString& feld : UmwahlFelder(umwahl)) zeile += feld + SpaltenTrenner;
  return zeile;
}

// The working set counts every choice, also a second one of the same pupil.
void dicKursDatenSummenBilden() { ZaehleKursSummen(KibDat.lstKursWahlen); }

// Returns at once, with Ausgefuehrt false, while another bulk operation runs.
TOptErgebnis KursOptimierungAusfuehren(const TOptKontext& kontext) {
  TOptErgebnis ergebnis;
  if (GruppenProzessAktiv()) return ergebnis;
  {
    // Marks the run as a bulk operation until the block is left.
    TGruppenProzess gruppe;
    // The destructor also runs when an exception ends the run. It clears the panel and calls
    // LaufEnde before gruppe ends, because it is declared after it.
    struct TEnde {
      IOptAnzeige* a;
      ~TEnde() {
        if (a) {
          a->InfoPanel(QString());
          a->LaufEnde();
        }
      }
    } ende{kontext.Anzeige};
    // Called only after ende exists, so every LaufBeginn is matched by a LaufEnde.
    if (kontext.Anzeige) kontext.Anzeige->LaufBeginn();
    TLauf lauf(kontext, ergebnis);
    lauf.Ausfuehren();
  }
  // Reached only on a normal end; an exception leaves both the flag and the change-protocol line
  // unset.
  ergebnis.Ausgefuehrt = true;
  AddProtokollEintrag(QStringLiteral("Kursoptimierung - siehe ") + KibDat.ProtPath + KibDat.OptProtDatei);
  return ergebnis;
}
