/*
 * Support for the optimisation tests. Umgebung clears the global KibDat, points the protocol and
 * ini paths at a fresh directory, writes the page header and footer templates, turns both
 * optimisation parameters on, fixes the compare keys, user name and clock, and its destructor
 * undoes these settings; Kurs and Wahl add courses and choices. Referenz re-implements the run
 * (sums, first wishes, filling pass, optional relieving pass, single wishes) on copies of KibDat's
 * lists and returns the resulting choices, counters and moves without touching KibDat.
 * ZufallsSchule builds a random school from a seed with a splitmix64 generator, so a seed always
 * gives the same school.
 */
#include "tests/optimisation/OptTestUtil.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <utility>

#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/state/Comparers.h"
#include "core/state/KibDat.h"

namespace opttest {

namespace {

// Write errors are ignored; Truncate makes a rewrite replace the old contents.
void Schreibe(const QString& datei, const QByteArray& text) {
  QFile f(datei);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text);
}

}  // namespace

Umgebung::Umgebung() {
  // Clears the global choice and course containers left by an earlier test before anything is
  // added.
  KibDat.ClearContainers();
  const QString root = m_dir.path() + QLatin1Char('/');
  QDir().mkpath(root + QStringLiteral("Prot"));
  QDir().mkpath(root + QStringLiteral("Ini"));
  KibDat.ProtPath = root + QStringLiteral("Prot/");
  KibDat.IniPath = root + QStringLiteral("Ini/");
  KibDat.OptProtDatei = QStringLiteral("Kursoptimierung.html");
  KibDat.ProtDatei = QStringLiteral("Prot.html");
  KibDat.Protokollieren = true;
  // Every protocol page starts and ends with these two files.
  Schreibe(KibDat.IniPath + QStringLiteral("HeaderCSS.Htm"), "<html><head></head><body>\n");
  Schreibe(KibDat.IniPath + QStringLiteral("Footer.Htm"), "</body></html>\n");
  KibDat.KursProfil.WunschModus = true;
  KibDat.Parameter.UeberfuellteKurseUmverteilen = true;
  KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen = true;
  KibDat.KursDatenCompareID = u'A';
  KibDat.KursWahlenCompareID = u'K';
  KibDat.BenutzerDaten.B_Name = QStringLiteral("Frau Prüfer");
  // A fixed clock keeps date and time on the page the same from run to run.
  SetNowForTests(QDateTime(QDate(2026, 3, 2), QTime(10, 15, 30)));
}

Umgebung::~Umgebung() {
  // An invalid QDateTime is passed to undo the fixed clock; the group process is reset so a test
  // that left it active cannot block the next one.
  SetNowForTests(QDateTime());
  ResetGruppenProzess();
  KibDat.ClearContainers();
  KibDat.ProtPath.clear();
  KibDat.IniPath.clear();
  KibDat.BenutzerDaten = tBenutzerdaten();
}

QString Umgebung::ProtDatei() const { return KibDat.ProtPath + KibDat.OptProtDatei; }
QString Umgebung::AenderungsProtokoll() const { return KibDat.ProtPath + KibDat.ProtDatei; }

// Adds or replaces (QMap::insert) the course with this ID; sID holds the ID as text.
void Umgebung::Kurs(int id, const QString& kurzBez, int min, int max, bool sichtbar) {
  tKursDaten k;
  k.ID = id;
  k.sID = QString::number(id);
  k.KurzBez = kurzBez;
  k.Min = min;
  k.Max = max;
  k.SichtBar = sichtbar;
  KibDat.dicKursDaten.insert(id, k);
}

// Choice IDs count up per environment. The class is derived from the pupil ID, e.g. 4 gives 06a.
// Returns the new choice's list index.
int Umgebung::Wahl(int schuelerID, int w1, int w2, int w3, int zw, bool fixiert) {
  TKursWahl w;
  w.ID = m_naechsteID++;
  w.Schueler.ID = schuelerID;
  w.Schueler.Klasse = QStringLiteral("0%1a").arg(5 + schuelerID % 3);
  w.Schueler.Nachname = QStringLiteral("Nachname%1").arg(schuelerID);
  w.Schueler.Vorname = QStringLiteral("Vorname%1").arg(schuelerID);
  w.Wuensche = tKursWuensche{w1, w2, w3, zw};
  w.Fixiert = fixiert;
  KibDat.lstKursWahlen.append(w);
  return int(KibDat.lstKursWahlen.size()) - 1;
}

// A missing or unreadable file reads as an empty string.
QString LeseDatei(const QString& datei) {
  QFile f(datei);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// --- reference ---------------------------------------------------------------

namespace {

class Referenz {
 public:
  // Copies choices, courses, compare key and parameters at construction; everything after works on
  // these copies.
  explicit Referenz(const std::function<bool(int)>& sichtbar) : m_sicht(sichtbar) {
    m_w = KibDat.lstKursWahlen;
    m_k = KibDat.dicKursDaten;
    m_key = KibDat.KursDatenCompareID;
    m_ueber = KibDat.Parameter.UeberfuellteKurseUmverteilen;
    m_zuWenig = KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen;
    m_modus = KibDat.KursProfil.WunschModus;
  }

  // m_key is read through a pointer by the comparer in Anzeigen, so setting it before Anzeigen
  // changes the list order: 'A' for filling and single wishes, 'Z' for relieving.
  RefErgebnis Lauf() {
    Summen();
    Erstwuensche();
    m_key = u'A';
    Durchlauf(1);
    if (m_ueber) {
      m_key = u'Z';
      Anzeigen();
      Durchlauf(2);
    }
    m_key = u'A';
    Anzeigen();
    Einzelwuensche();
    m_erg.Wahlen = m_w;
    return m_erg;
  }

 private:
  static int Wunsch(const TKursWahl& x, int r) {
    // Any rank other than 1 or 2 gives the third wish.
    return r == 1 ? x.Wuensche.W1 : r == 2 ? x.Wuensche.W2 : x.Wuensche.W3;
  }
  // Counts only positive wishes.
  static int Anzahl(const TKursWahl& x) { return (x.Wuensche.W1 > 0) + (x.Wuensche.W2 > 0) + (x.Wuensche.W3 > 0); }
  // First wish in rank order that differs from c, which may itself be 0. E.g. wishes (2, 3, 0):
  // Anderer(x, 0) = 2, Anderer(x, 2) = 3.
  static int Anderer(const TKursWahl& x, int c) {
    for (int r = 1; r <= 3; ++r)
      if (Wunsch(x, r) != c) return Wunsch(x, r);
    return 0;
  }

  // Recounts wishes and assignments per course, counting only positive IDs of known, visible
  // courses, then derives each course's status.
  void Summen() {
    for (auto& k : m_k) k.Summen = tKursSummen();
    // The member pointer picks which counter of the course is raised.
    auto zaehle = [this](int id, int tKursSummen::*f) {
      if (id > 0 && m_k.contains(id) && m_k[id].SichtBar) ++(m_k[id].Summen.*f);
    };
    for (const TKursWahl& x : std::as_const(m_w)) {
      zaehle(x.Wuensche.W1, &tKursSummen::W1);
      zaehle(x.Wuensche.W2, &tKursSummen::W2);
      zaehle(x.Wuensche.W3, &tKursSummen::W3);
      zaehle(x.Wuensche.ZW, &tKursSummen::ZW);
    }
    for (auto& k : m_k) BestimmeKursStatus(k, m_modus);
  }

  // Recounts, then rebuilds the sorted course list from visible courses that do not have too few
  // wishes.
  void Anzeigen() {
    Summen();
    m_liste.clear();
    for (const tKursDaten& k : std::as_const(m_k))
      if (k.SichtBar && !k.Summen.HatZuWenigWuensche) m_liste.append(k);
    TKursDatenComparer cmp(&m_key);
    SortList(m_liste, cmp);
  }

  // With no filter every choice is visible.
  bool Sichtbar(int j) const { return !m_sicht || m_sicht(m_w.at(j).Schueler.ID); }

  // A course counts as having too few wishes only while the redistribution parameter is on.
  bool ZuWenig(int c) const {
    return m_zuWenig && c > 0 && m_k.contains(c) && m_k.value(c).SichtBar && m_k.value(c).Summen.HatZuWenigWuensche;
  }

  // True when another record of the same pupil already holds course c; the record's own assignment
  // and c = 0 never count.
  bool Zugewiesen(int self, int c) const {
    if (c == 0) return false;
    for (int j = 0; j < m_w.size(); ++j)
      if (j != self && m_w.at(j).Schueler.ID == m_w.at(self).Schueler.ID && m_w.at(j).Wuensche.ZW == c) return true;
    return false;
  }

  // Walks the choices in list order and changes them in place, so later records of a pupil see the
  // assignments just given to earlier ones. Fixed choices are counted and skipped, hidden ones
  // skipped without counting.
  void Erstwuensche() {
    for (int k = 0; k < m_w.size(); ++k) {
      if (!Sichtbar(k)) continue;
      TKursWahl& x = m_w[k];
      if (x.Fixiert) {
        ++m_erg.Fixiert;
        continue;
      }
      x.Umwahlen = 0;
      x.ZuwAlt = 0;
      // An existing assignment to a course with too few wishes is cleared.
      if (x.Wuensche.ZW > 0 && ZuWenig(x.Wuensche.ZW)) x.Wuensche.ZW = 0;
      const int a = Anzahl(x);
      int d = Anderer(x, 0);
      // If the wish is held by the pupil's other records, the next wish is tried while the choice
      // has enough wishes; otherwise nothing is assigned and the old assignment stays.
      if (Zugewiesen(k, d)) {
        if (a < 2) {
          d = 0;
        } else {
          d = Anderer(x, d);
          if (Zugewiesen(k, d)) {
            if (a < 3) {
              d = 0;
            } else {
              d = x.Wuensche.W3;
              if (Zugewiesen(k, d)) d = 0;
            }
          }
        }
      }
      // Only choices with at least two wishes are assigned. E.g. wishes (9, 2) with course 9 short
      // of wishes: d = 9, then Anderer(x, 9) = 2, so the assignment becomes 2.
      if (d > 0 && a >= 2) {
        if (ZuWenig(d)) d = Anderer(x, d);
        if (d > 0) {
          x.Wuensche.ZW = d;
          ++m_erg.Erstwuensche;
        }
      }
    }
    Anzeigen();
  }

  // First unfixed, visible choice in list order whose rank-r wish is T or a course with too few
  // wishes, currently in S or unassigned, and not already in T; -1 if none. With S = 0 only
  // unassigned choices qualify.
  int Kandidat(int S, int T, int r) const {
    for (int j = 0; j < m_w.size(); ++j) {
      const TKursWahl& x = m_w.at(j);
      if (x.Fixiert || !Sichtbar(j)) continue;
      const int w = Wunsch(x, r);
      if (!(w == T || (w > 0 && ZuWenig(w)))) continue;
      if (!(x.Wuensche.ZW == S || x.Wuensche.ZW == 0)) continue;
      if (x.Wuensche.ZW == T) continue;
      return j;
    }
    return -1;
  }

  // Returns the choice to move and its target, or (-1, -1). Mode 1 fills K: it is skipped if K has
  // no rank-r wishes, unassigned pupils come first, then pupils from listed courses above their
  // minimum, last in the list first. Mode 2 relieves K by moving a pupil to a listed course with
  // free places, last in the list first.
  std::pair<int, int> SucheUmwahl(const tKursDaten& K, int r, int modus) const {
    if (modus == 1) {
      const int wr = r == 1 ? K.Summen.W1 : r == 2 ? K.Summen.W2 : K.Summen.W3;
      if (wr == 0) return {-1, -1};
      int x = Kandidat(0, K.ID, r);
      if (x >= 0) return {x, K.ID};
      for (int i = int(m_liste.size()) - 1; i >= 0; --i) {
        if (m_liste.at(i).Summen.Differenz <= 0) continue;
        x = Kandidat(m_liste.at(i).ID, K.ID, r);
        if (x >= 0) return {x, K.ID};
      }
      return {-1, -1};
    }
    for (int i = int(m_liste.size()) - 1; i >= 0; --i) {
      if (!m_liste.at(i).Summen.HatFreiePlaetze) continue;
      const int x = Kandidat(K.ID, m_liste.at(i).ID, r);
      if (x >= 0) return {x, m_liste.at(i).ID};
    }
    return {-1, -1};
  }

  // For each rank, scans the course list; after every move the list is rebuilt and the scan
  // restarts at 0, because sums and order change. A rank ends when a full scan finds no move.
  void Durchlauf(int modus) {
    for (int r = 1; r <= 3; ++r) {
      int i = 0;
      while (i < m_liste.size()) {
        // A copy, since Anzeigen rebuilds m_liste during the loop.
        const tKursDaten K = m_liste.at(i);
        const bool kandidat = modus == 1 ? K.Summen.IstNichtGefuellt : K.Summen.IstUeberfuellt;
        if (kandidat) {
          const auto [x, T] = SucheUmwahl(K, r, modus);
          if (x >= 0) {
            TKursWahl& w = m_w[x];
            // Records the course's assigned count and difference before the move, with the
            // choice's previous and new course.
            m_erg.Umwahlen.append(RefUmwahl{modus, r, x, K.ID, K.Summen.ZW, K.Summen.Differenz, w.Wuensche.ZW, T});
            w.ZuwAlt = w.Wuensche.ZW;
            w.Wuensche.ZW = T;
            ++w.Umwahlen;
            Anzeigen();
            i = 0;
            continue;
          }
        }
        ++i;
      }
    }
    Anzeigen();
  }

  // Assigns choices with exactly one positive wish to that course when it is visible with free
  // places; the choice must be visible, unfixed and not already there. The list is rebuilt after
  // each assignment so free places stay current.
  void Einzelwuensche() {
    for (int k = 0; k < m_w.size(); ++k) {
      if (!Sichtbar(k)) continue;
      TKursWahl& x = m_w[k];
      const int a = Anzahl(x);
      const int d = Anderer(x, 0);
      if (d > 0 && m_k.contains(d) && m_k[d].SichtBar && m_k[d].Summen.HatFreiePlaetze && !x.Fixiert &&
          d != x.Wuensche.ZW && a == 1) {
        x.Wuensche.ZW = d;
        ++m_erg.Einzelwuensche;
        Anzeigen();
      }
    }
  }

  std::function<bool(int)> m_sicht;
  QList<TKursWahl> m_w;
  QMap<int, tKursDaten> m_k;
  QList<tKursDaten> m_liste;
  // Sort key, shared with the comparer built in Anzeigen.
  QChar m_key;
  bool m_ueber = false;
  bool m_zuWenig = false;
  bool m_modus = false;
  RefErgebnis m_erg;
};

// splitmix64: small, fast and the same on every platform.
class Zufall {
 public:
  explicit Zufall(std::uint64_t seed) : m_s(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // n <= 0 gives 0.
  int Bis(int n) { return n <= 0 ? 0 : int(Next() % std::uint64_t(n)); }  // 0 .. n-1
  // True with probability p percent; p = 0 is never true.
  bool Prozent(int p) { return Bis(100) < p; }

 private:
  std::uint64_t m_s;
};

}  // namespace

// Runs on a copy of the current KibDat, which stays unchanged.
RefErgebnis ReferenzLauf(const std::function<bool(int)>& sichtbar) { return Referenz(sichtbar).Lauf(); }

void ZufallsSchule(Umgebung& u, unsigned seed, int kurse, int wahlen) {
  Zufall z(seed * 7919u + 13u);
  QList<int> ids;
  for (int i = 0; i < kurse; ++i) {
    // IDs fall in 10(i+1) to 10(i+1)+4, e.g. 10–14 and 20–24, so they are distinct and ascending.
    const int id = 10 * (i + 1) + z.Bis(5);
    // One course in five has no minimum; the others need 1 to 5 pupils.
    const int min = z.Prozent(20) ? 0 : 1 + z.Bis(5);
    // One course in five has no maximum; otherwise max is min plus 0 to 5, plus 1 when min is 0,
    // e.g. min 3 gives 3 to 8.
    const int max = z.Prozent(20) ? 0 : min + z.Bis(6) + (min == 0 ? 1 : 0);
    // About one course in ten is hidden.
    u.Kurs(id, QStringLiteral("K%1").arg(id), min, max, !z.Prozent(10));
    ids.append(id);
  }
  auto kurs = [&](int leer) {
    // leer is the percentage of empty wishes.
    if (z.Prozent(leer)) return 0;
    if (z.Prozent(3)) return 9999;  // names no course
    // Skewed: the first courses are wished more often.
    const int a = z.Bis(int(ids.size()));
    const int b = z.Bis(int(ids.size()));
    // The smaller of two draws favours low indices.
    return ids.at(std::min(a, b));
  };
  // About four pupils per five choices, so some pupils get several records; at least one pupil.
  const int schueler = std::max(1, wahlen * 4 / 5);
  for (int i = 0; i < wahlen; ++i) {
    const int sid = 1000 + z.Bis(schueler);
    const int w1 = kurs(8);
    const int w2 = kurs(25);
    const int w3 = kurs(45);
    // About 30 percent start with an assignment; kurs(0) is never empty but may give 9999.
    const int zw = z.Prozent(30) ? kurs(0) : 0;
    // About 10 percent of choices are fixed.
    u.Wahl(sid, w1, w2, w3, zw, z.Prozent(10));
  }
}

}  // namespace opttest
