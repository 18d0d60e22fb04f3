#include "teaching/LessonHelpers.h"

#include <QHash>
#include <QRegularExpression>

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
  KibDat.dicLehrerUV.clear();
  for (const tLehrer& l : KibDat.dicLehrer) {
    tLehrerUV konto;
    konto.LD = l;
    konto.UV.Soll = l.RestStd;
    KibDat.dicLehrerUV.insert(l.Kuerzel, konto);
  }
  // The same booking as BucheUnterrichtLehrerUV lesson by lesson, in one
  // pass: each code is looked up once, and the courses an account already
  // holds are kept beside it instead of being searched in its positions for
  // every lesson (which grows with the square of a teacher's lessons).
  QHash<QString, tLehrerUV*> grossGeschrieben;  // the first account of each code in capitals
  for (auto it = KibDat.dicLehrerUV.begin(); it != KibDat.dicLehrerUV.end(); ++it)
    if (!grossGeschrieben.contains(UpperStr(it.key()))) grossGeschrieben.insert(UpperStr(it.key()), &*it);
  QHash<QString, tLehrerUV*> konten;
  auto konto = [&](const QString& kuerzel) -> tLehrerUV* {
    if (kuerzel.isEmpty()) return nullptr;
    auto it = konten.constFind(kuerzel);
    if (it != konten.cend()) return *it;
    auto d = KibDat.dicLehrerUV.find(kuerzel);
    tLehrerUV* k = d != KibDat.dicLehrerUV.end() ? &*d : grossGeschrieben.value(UpperStr(kuerzel));
    konten.insert(kuerzel, k);
    return k;
  };
  // Per account, the position that first booked each course.
  QHash<tLehrerUV*, QHash<int, int>> ersteDesKurses;
  const QList<tUnterricht>& lst = KibDat.lstUV;
  auto buche = [&](tLehrerUV* k, const tUnterricht& ud, int index, int stunden) {
    if (!k) return;
    bool schonGebucht = false;
    if (ud.Art == u'D' && ud.Kurs_ID >= 0) {
      QHash<int, int>& erste = ersteDesKurses[k];
      const auto it = erste.constFind(ud.Kurs_ID);
      if (it == erste.cend())
        erste.insert(ud.Kurs_ID, index);
      else
        schonGebucht = *it != index;
    }
    if (!schonGebucht) k->UV.Ist += stunden > 0 ? double(stunden) : 0.0;
    k->UV.IDs += IDEintrag(index);
  };
  for (int i = 0; i < lst.size(); ++i) {
    const tUnterricht& ud = lst.at(i);
    buche(konto(ud.Fachlehrer), ud, i, ud.Wochenstunden);
    if (!ud.Zusatzkraft.isEmpty()) buche(konto(ud.Zusatzkraft), ud, i, ud.WochenstdZusatzkraft);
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
