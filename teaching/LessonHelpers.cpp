#include "teaching/LessonHelpers.h"

#include <QHash>
#include <QLatin1StringView>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"

using namespace Qt::Literals::StringLiterals;

void InitUnterricht(tUnterricht& ud) {
  ud = tUnterricht{};
  ud.ID = -1;
  ud.Fach_ID = -1;
  ud.Kurs_ID = -1;
  ud.Wochenstunden = -1;
  ud.WochenstdZusatzkraft = -1;
  ud.AnzahlSchueler = -1;
}

void InitUnterrichtKlasse(const QString& klasse, int fachID, tUnterricht& ud) {
  InitUnterricht(ud);
  ud.Art = u'K';
  ud.Kursart = u"PUK"_s;
  ud.KursartAllg = u"PUK"_s;
  ud.Klasse = klasse;
  ud.Fach_ID = fachID;
  ud.AufZeugnis = true;
  ud.AnzahlSchueler = -1;
}

QString GetUnterrichtText(const tUnterricht& ud) {
  return u"Klasse: "_s + ud.Klasse + u", Fach: "_s + GetFachBezByID(ud.Fach_ID) + u", LK: "_s + ud.Fachlehrer;
}

int LessonPosition(const QList<tUnterricht>& lst, qint64 id) {
  for (int i = 0; i < lst.size(); ++i)
    if (lst.at(i).ID == id) return i;
  return -1;
}

QList<int> LessonPositions(const QList<tUnterricht>& lst, const QList<qint64>& ids) {
  QHash<qint64, int> positionen;
  positionen.reserve(lst.size());
  // Backwards, so the first lesson of an ID met twice is the one kept.
  for (int i = static_cast<int>(lst.size()) - 1; i >= 0; --i) positionen.insert(lst.at(i).ID, i);
  QList<int> out;
  out.reserve(ids.size());
  for (qint64 id : ids) out << positionen.value(id, -1);
  return out;
}

bool FindUnterrichtInLstUV(const tUnterricht& ud, int& index, int mode) {
  index = -1;
  const QList<tUnterricht>& lst = KibDat.lstUV;
  for (int i = 0; i < lst.size(); ++i) {
    const tUnterricht& x = lst[i];
    bool gleich = false;
    if (mode == 1) {
      if (ud.Art == u'D')
        gleich = x.Kurs_ID == ud.Kurs_ID;
      else
        gleich = x.Fach_ID == ud.Fach_ID && x.Klasse == ud.Klasse && x.Kursart == ud.Kursart &&
                 x.Fachlehrer == ud.Fachlehrer && x.Zusatzkraft == ud.Zusatzkraft;
    } else if (mode == 2) {
      gleich = x.Fach_ID == ud.Fach_ID && x.Klasse == ud.Klasse;
    }
    if (gleich) {
      index = i;
      return true;
    }
  }
  return false;
}

tLehrerUV* FindLehrerUV(const QString& kuerzel) {
  if (kuerzel.isEmpty()) return nullptr;
  auto it = KibDat.dicLehrerUV.find(kuerzel);
  if (it != KibDat.dicLehrerUV.end()) return &*it;
  const QString k = UpperStr(kuerzel);
  for (auto i = KibDat.dicLehrerUV.begin(); i != KibDat.dicLehrerUV.end(); ++i)
    if (UpperStr(i.key()) == k) return &*i;
  return nullptr;
}

QList<int> LehrerUVPositionen(const QString& ids) {
  QList<int> out;
  for (const QString& t : ids.split(u';', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int i = t.mid(t.startsWith(u'~') ? 1 : 0).toInt(&ok);
    if (ok) out.append(i);
  }
  return out;
}

namespace {

QString IDEintrag(int index) { return u"~"_s + QString::number(index) + u";"_s; }

// Whether another lesson of the same course than the one at `index` is
// booked in the account.
bool KursSchonGebucht(const tLehrerUV& konto, const tUnterricht& ud, int index) {
  const QList<tUnterricht>& lst = KibDat.lstUV;
  if (ud.Art != u'D' || ud.Kurs_ID < 0) return false;
  for (int j : LehrerUVPositionen(konto.UV.IDs)) {
    if (j == index || j < 0 || j >= lst.size()) continue;
    if (lst[j].Art == u'D' && lst[j].Kurs_ID == ud.Kurs_ID) return true;
  }
  return false;
}

void Buche(tLehrerUV* konto, const tUnterricht& ud, int index, int stunden, bool buchen) {
  if (!konto) return;
  const double h = stunden > 0 ? double(stunden) : 0.0;
  if (buchen) {
    if (!KursSchonGebucht(*konto, ud, index)) konto->UV.Ist += h;
    konto->UV.IDs += IDEintrag(index);
  } else {
    const QString e = IDEintrag(index);
    const qsizetype pos = konto->UV.IDs.indexOf(e);
    if (pos < 0) return;
    konto->UV.IDs.remove(pos, e.size());
    if (!KursSchonGebucht(*konto, ud, index)) konto->UV.Ist -= h;
  }
}

}  // namespace

void BucheUnterrichtLehrerUV(int index, bool buchen) {
  if (index < 0 || index >= KibDat.lstUV.size()) return;
  BucheUnterrichtLehrerUV(tUnterricht(KibDat.lstUV[index]), index, buchen);
}

void BucheUnterrichtLehrerUV(const tUnterricht& ud, int index, bool buchen) {
  if (index < 0 || index >= KibDat.lstUV.size()) return;
  Buche(FindLehrerUV(ud.Fachlehrer), ud, index, ud.Wochenstunden, buchen);
  if (!ud.Zusatzkraft.isEmpty()) Buche(FindLehrerUV(ud.Zusatzkraft), ud, index, ud.WochenstdZusatzkraft, buchen);
}

void DicLehrerUVBilden() {
  // One account per teacher, renewed in place: a teacher record holds some
  // thirty texts, and emptying the map to copy each record in anew would
  // touch every one of them twice. A code given twice keeps the later
  // teacher, as an insert would; accounts of codes no teacher has any more
  // go.
  QMap<QString, tLehrerUV>& dic = KibDat.dicLehrerUV;
  QSet<const tLehrerUV*> erneuert;
  erneuert.reserve(KibDat.dicLehrer.size());
  for (const tLehrer& l : KibDat.dicLehrer) {
    tLehrerUV& konto = dic[l.Kuerzel];
    konto.LD = l;
    konto.UV = tLehrerUVStunden{};
    konto.UV.Soll = l.RestStd;
    erneuert.insert(&konto);
  }
  if (dic.size() > erneuert.size())
    for (auto it = dic.begin(); it != dic.end();) it = erneuert.contains(&*it) ? std::next(it) : dic.erase(it);
  // The same booking as BucheUnterrichtLehrerUV lesson by lesson, in two
  // passes over the list. The first finds each lesson's accounts (each code
  // looked up once), books the hours and measures every account's IDs; the
  // courses an account already holds are kept beside it instead of being
  // searched in its positions (which grows with the square of a teacher's
  // lessons). The second writes each account's IDs into a string of its
  // final length: grown entry by entry, thousands of strings would be
  // reallocated over and over, and the allocator's work on the scattered
  // blocks grows faster than the list.
  std::vector<tLehrerUV*> alle;
  alle.reserve(static_cast<size_t>(KibDat.dicLehrerUV.size()));
  QHash<QString, int> genau;  // every account by its code
  genau.reserve(KibDat.dicLehrerUV.size());
  for (auto it = KibDat.dicLehrerUV.begin(); it != KibDat.dicLehrerUV.end(); ++it) {
    genau.insert(it.key(), static_cast<int>(alle.size()));
    alle.push_back(&*it);
  }
  // Codes of no account as written, found in any case: the first account of
  // the code in capitals, -1 for none. Made on the first such code only.
  QHash<QString, int> grossGeschrieben;
  QHash<QString, int> andere;
  auto konto = [&](const QString& kuerzel) -> int {
    if (kuerzel.isEmpty()) return -1;
    const auto g = genau.constFind(kuerzel);
    if (g != genau.cend()) return *g;
    auto a = andere.constFind(kuerzel);
    if (a != andere.cend()) return *a;
    if (grossGeschrieben.isEmpty()) {
      // Backwards, so that the first account of a code in capitals stays.
      int k = static_cast<int>(alle.size());
      for (auto it = KibDat.dicLehrerUV.cend(); it != KibDat.dicLehrerUV.cbegin();) {
        --it;
        grossGeschrieben.insert(UpperStr(it.key()), --k);
      }
    }
    return *andere.insert(kuerzel, grossGeschrieben.value(UpperStr(kuerzel), -1));
  };
  // Per account and course, the position that first booked the course.
  QHash<std::pair<int, int>, int> ersteDesKurses;
  std::vector<qsizetype> laenge(alle.size(), 0);
  std::vector<std::pair<int, int>> buchungen;  // account, position: in the order of their IDs
  const QList<tUnterricht>& lst = KibDat.lstUV;
  buchungen.reserve(static_cast<size_t>(lst.size()));
  char ziffern[16];
  auto stellen = [&ziffern](int index) {
    return static_cast<qsizetype>(std::to_chars(ziffern, ziffern + sizeof ziffern, index).ptr - ziffern);
  };
  auto buche = [&](int k, const tUnterricht& ud, int index, int stunden) {
    if (k < 0) return;
    bool schonGebucht = false;
    if (ud.Art == u'D' && ud.Kurs_ID >= 0) {
      const auto it = ersteDesKurses.constFind({k, ud.Kurs_ID});
      if (it == ersteDesKurses.cend())
        ersteDesKurses.insert({k, ud.Kurs_ID}, index);
      else
        schonGebucht = *it != index;
    }
    if (!schonGebucht) alle[static_cast<size_t>(k)]->UV.Ist += stunden > 0 ? double(stunden) : 0.0;
    laenge[static_cast<size_t>(k)] += stellen(index) + 2;
    buchungen.emplace_back(k, index);
  };
  for (int i = 0; i < lst.size(); ++i) {
    const tUnterricht& ud = lst.at(i);
    buche(konto(ud.Fachlehrer), ud, i, ud.Wochenstunden);
    if (!ud.Zusatzkraft.isEmpty()) buche(konto(ud.Zusatzkraft), ud, i, ud.WochenstdZusatzkraft);
  }
  for (size_t k = 0; k < alle.size(); ++k)
    if (laenge[k] > 0) alle[k]->UV.IDs.reserve(laenge[k]);
  char eintrag[18] = {'~'};
  for (const auto& [k, index] : buchungen) {
    char* ende = std::to_chars(eintrag + 1, eintrag + sizeof eintrag - 1, index).ptr;
    *ende++ = ';';
    alle[static_cast<size_t>(k)]->UV.IDs.append(QLatin1StringView(eintrag, ende - eintrag));
  }
}

void FillLstStundentafelUV(int stundentafelID) {
  KibDat.lstStundentafelUV.clear();
  for (const tStundentafelFach& f : KibDat.dicStundentafelFaecher) {
    if (f.Stundentafel_ID != stundentafelID) continue;
    tUnterricht ud;
    InitUnterricht(ud);
    ud.Art = u'K';
    ud.Fach_ID = f.Fach_ID;
    ud.Kursart = f.KursartAllg;
    ud.KursartAllg = f.KursartAllg;
    ud.Fachlehrer = f.LehrerKrz;
    ud.Wochenstunden = f.WochenStd;
    ud.WochenstdZusatzkraft = -1;
    ud.AufZeugnis = true;
    ud.VorherAbgeschl = f.VorherAbgeschl;
    KibDat.lstStundentafelUV.append(ud);
  }
}

bool IsValidLessonHours(int hours) { return hours == -1 || (hours >= 0 && hours <= kMaxLessonHours); }

int RoundToIntSaturating(double value) {
  if (std::isnan(value)) return 0;
  // FE_TONEAREST, the default rounding: halves to the even neighbour.
  const double r = std::nearbyint(value);
  return static_cast<int>(
      std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::optional<int> LessonHoursFromText(const QString& text, int empty) {
  const QString t = TrimText(text);
  if (t.isEmpty()) return empty;
  // Digits only (a leading "-" for -1): toInt alone would take "+4" and
  // " 4", and a sign or exponent must not slip through.
  static const QRegularExpression integer(u"^-?[0-9]{1,9}$"_s);
  if (!integer.match(t).hasMatch()) return std::nullopt;
  const int v = t.toInt();
  if (!IsValidLessonHours(v)) return std::nullopt;
  return v;
}

QString InvalidHoursReason(const QString& what, const QString& text) {
  return what + u" '"_s + text + u"' ist keine Stundenzahl von 0 bis "_s + QString::number(kMaxLessonHours);
}

QString InvalidLessonHoursText(const tUnterricht& ud) {
  QStringList falsch;
  if (!IsValidLessonHours(ud.Wochenstunden)) falsch << u"Wochenstunden "_s + QString::number(ud.Wochenstunden);
  if (!IsValidLessonHours(ud.WochenstdZusatzkraft))
    falsch << u"Wochenstunden der Zusatzkraft "_s + QString::number(ud.WochenstdZusatzkraft);
  if (falsch.isEmpty()) return {};
  return GetUnterrichtText(ud) + u": "_s + falsch.join(u", "_s) + u" ungültig (erlaubt: 0 bis "_s +
         QString::number(kMaxLessonHours) + u")"_s;
}
