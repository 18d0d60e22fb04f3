/*
 * Lays out lessons as a grid of classes (rows) by subjects (columns) whose cells hold positions
 * into a lesson list, and renders that grid as text. TeachingMatrix::Aufbauen must run first: it
 * builds both axes and their lookups and resets every cell and hidden flag. Fuellen or
 * ZelleFuellen then fill the cells from a list, and the two filters set the hidden flags that the
 * sums read. The free functions turn cells, lessons and teacher accounts into display text and
 * grid cell records, where grid columns and rows are offset by two header positions.
 */
#include "teaching/LessonMatrix.h"

#include <QHash>
#include <algorithm>

#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "teaching/LessonHelpers.h"

using namespace Qt::Literals::StringLiterals;

// Any earlier fill or filter is lost, so the matrix must be filled and filtered again after this.
void TeachingMatrix::Aufbauen() {
  Faecher.clear();
  FachIDs.clear();
  Klassen.clear();
  m_spalte.clear();
  m_zeile.clear();
  for (const tFach& f : KibDat.lstFaecher) {
    // A subject ID listed twice keeps its first column only.
    if (m_spalte.contains(f.ID)) continue;
    m_spalte.insert(f.ID, static_cast<int>(Faecher.size()));
    Faecher.append(f.FachKrz);
    FachIDs.append(f.ID);
  }
  for (const tKlasse& k : KibDat.dicKlassen) Klassen.append(k.Kuerzel);
  // The sort is stable, so codes equal apart from case ("5a", "5A") keep their map order.
  std::stable_sort(Klassen.begin(), Klassen.end(),
                   [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
  // A code that appears twice only gets its first row in the lookup, so its later row never
  // receives lessons.
  for (int r = 0; r < Klassen.size(); ++r)
    if (!m_zeile.contains(Klassen[r])) m_zeile.insert(Klassen[r], r);
  Zellen = QList<QList<QList<int>>>(Klassen.size(), QList<QList<int>>(Faecher.size()));
  FachVerborgen = QList<bool>(Faecher.size(), false);
  KlasseVerborgen = QList<bool>(Klassen.size(), false);
}

void TeachingMatrix::Eintragen(int index, const tUnterricht& ud, bool kurseEinblenden) {
  // Course lessons ('D') are entered only when courses are shown.
  if (ud.Art == u'D' && !kurseEinblenden) return;
  const int s = Spalte(ud.Fach_ID);
  const int z = Zeile(ud.Klasse);
  // A lesson whose subject or class has no column or row is left out without notice.
  if (s >= 0 && z >= 0) Zellen[z][s].append(index);
}

void TeachingMatrix::Fuellen(const QList<tUnterricht>& lst, bool kurseEinblenden) {
  // Cells hold positions in `lst`, so after any insertion or deletion that moves lessons the whole
  // matrix must be refilled.
  for (auto& zeile : Zellen)
    for (auto& zelle : zeile) zelle.clear();
  for (int i = 0; i < lst.size(); ++i) Eintragen(i, lst[i], kurseEinblenden);
}

bool TeachingMatrix::ZelleFuellen(int fachID, const QString& klasse, const QList<tUnterricht>& lst,
                                  bool kurseEinblenden) {
  const int s = Spalte(fachID);
  const int z = Zeile(klasse);
  if (s < 0 || z < 0) return false;
  Zellen[z][s].clear();
  // Goes through the whole list and takes only lessons with exactly this subject ID and class
  // code, in list order. The result is false when the subject or class has no cell.
  for (int i = 0; i < lst.size(); ++i)
    if (lst[i].Fach_ID == fachID && lst[i].Klasse == klasse) Eintragen(i, lst[i], kurseEinblenden);
  return true;
}

bool UVFilterZeigt(const QString& code, const QString& sichtbar) {
  // The match is exact and case-sensitive: with "5a;5b;" the code "5b" is found in ";5a;5b;",
  // while "5" is not.
  if (sichtbar.isEmpty()) return true;
  return (u";"_s + sichtbar).contains(u";"_s + code + u";"_s);
}

void TeachingMatrix::FaecherFiltern(const QString& sichtbareFaecher) {
  for (int s = 0; s < Faecher.size(); ++s) FachVerborgen[s] = !UVFilterZeigt(Faecher[s], sichtbareFaecher);
}

void TeachingMatrix::KlassenFiltern(const QString& sichtbareKlassen) {
  for (int z = 0; z < Klassen.size(); ++z) KlasseVerborgen[z] = !UVFilterZeigt(Klassen[z], sichtbareKlassen);
}

namespace {
// The codes in axis order, each followed by ";", which is the form UVFilterZeigt reads.
QString Sichtbare(const QStringList& codes, const QList<bool>& verborgen) {
  QString out;
  for (int i = 0; i < codes.size(); ++i)
    if (!verborgen[i]) out += codes[i] + u";"_s;
  return out;
}
}  // namespace

QString TeachingMatrix::SichtbareFaecher() const { return Sichtbare(Faecher, FachVerborgen); }
QString TeachingMatrix::SichtbareKlassen() const { return Sichtbare(Klassen, KlasseVerborgen); }

QString UVSummenText(int stunden, int zusatzStunden) {
  // A zero shows as "-": hours 0 and additional hours 3 give "-/3".
  const auto t = [](int n) { return n == 0 ? u"-"_s : QString::number(n); };
  return t(stunden) + u"/"_s + t(zusatzStunden);
}

QString TeachingMatrix::FachSumme(int spalte, const QList<tUnterricht>& lst) const {
  int ws = 0, zws = 0;
  // Course lessons count whatever kurseEinblenden was, and only positive hours count, so an unset
  // -1 adds nothing.
  const int fachID = FachIDs.value(spalte, -1);
  for (const tUnterricht& ud : lst) {
    if (ud.Fach_ID != fachID) continue;
    const int z = Zeile(ud.Klasse);
    // Lessons of hidden classes, or of classes with no row, are not counted.
    if (z < 0 || KlasseVerborgen[z]) continue;
    if (ud.Wochenstunden > 0) ws += ud.Wochenstunden;
    if (ud.WochenstdZusatzkraft > 0) zws += ud.WochenstdZusatzkraft;
  }
  return UVSummenText(ws, zws);
}

QString TeachingMatrix::KlassenSumme(int zeile, const QList<tUnterricht>& lst) const {
  int ws = 0, zws = 0;
  const QString klasse = Klassen.value(zeile);
  for (const tUnterricht& ud : lst) {
    if (ud.Klasse != klasse) continue;
    const int s = Spalte(ud.Fach_ID);
    if (s < 0 || FachVerborgen[s]) continue;
    if (ud.Wochenstunden > 0) ws += ud.Wochenstunden;
    if (ud.WochenstdZusatzkraft > 0) zws += ud.WochenstdZusatzkraft;
  }
  return UVSummenText(ws, zws);
}

namespace {
struct Stunden {
  int ws = 0, zws = 0;
  void add(const tUnterricht& ud) {
    if (ud.Wochenstunden > 0) ws += ud.Wochenstunden;
    if (ud.WochenstdZusatzkraft > 0) zws += ud.WochenstdZusatzkraft;
  }
};
}  // namespace

// Gives the same texts as FachSumme column by column, but in one pass over the list: a hash
// collects hours per subject, then the columns are read out in order.
QStringList TeachingMatrix::FachSummen(const QList<tUnterricht>& lst) const {
  QHash<int, Stunden> jeFach;
  for (const tUnterricht& ud : lst) {
    const int z = Zeile(ud.Klasse);
    if (z < 0 || KlasseVerborgen[z]) continue;
    jeFach[ud.Fach_ID].add(ud);
  }
  QStringList out;
  for (int s = 0; s < Faecher.size(); ++s) {
    const Stunden h = jeFach.value(FachIDs.value(s, -1));
    out << UVSummenText(h.ws, h.zws);
  }
  return out;
}

// Gives the same texts as KlassenSumme for each row, in one pass.
QStringList TeachingMatrix::KlassenSummen(const QList<tUnterricht>& lst) const {
  QHash<QString, Stunden> jeKlasse;
  for (const tUnterricht& ud : lst) {
    const int s = Spalte(ud.Fach_ID);
    if (s < 0 || FachVerborgen[s]) continue;
    jeKlasse[ud.Klasse].add(ud);
  }
  QStringList out;
  for (int z = 0; z < Klassen.size(); ++z) {
    const Stunden h = jeKlasse.value(Klassen.value(z));
    out << UVSummenText(h.ws, h.zws);
  }
  return out;
}

namespace {
// Joins two pieces, each trimmed first; the separator only between two
// pieces that are not empty.
QString Verbinde(const QString& a, const QString& sep, const QString& b) {
  const QString x = TrimText(a);
  const QString y = TrimText(b);
  if (x.isEmpty()) return y;
  if (y.isEmpty()) return x;
  return x + sep + y;
}
QString OderFrage(const QString& s) { return s.isEmpty() ? u"?"_s : s; }
}  // namespace

QString UVZeilenText(const tUnterricht& ud, const tUVParameter& p) {
  // A lesson with no kind set shows "?".
  const QString art = ud.Art.isNull() ? u"?"_s : QString(ud.Art);
  QString t;
  if (p.UVZeigeArt) t = art;
  // Each part joins only if its setting is on. For example, kind K, teacher MEI, 3 hours and kind
  // PUK give "K: MEI (3) PUK", and an empty teacher or course kind shows as "?".
  if (p.UVZeigeFachlehrer) t = Verbinde(t, u": "_s, OderFrage(ud.Fachlehrer));
  if (p.UVZeigeWochenstunden && ud.Wochenstunden != -1)
    t = Verbinde(t, u" "_s, u"("_s + QString::number(ud.Wochenstunden) + u")"_s);
  if (p.UVZeigeKursart) t = Verbinde(t, u" "_s, OderFrage(ud.Kursart));
  if (p.UVZeigeZusatzlehrkraft && !ud.Zusatzkraft.isEmpty()) t = Verbinde(t, u", "_s, ud.Zusatzkraft);
  if (p.UVZeigeWochenstdZusatzlehrkraft && ud.WochenstdZusatzkraft != -1)
    t = Verbinde(t, u" "_s, u"("_s + QString::number(ud.WochenstdZusatzkraft) + u")"_s);
  return t;
}

QString UVZellenText(const QList<int>& positionen, const QList<tUnterricht>& lst, const tUVParameter& p) {
  QStringList zeilen;
  for (int i : positionen) {
    // Positions outside the list are skipped, and so are lessons whose text is empty.
    if (i < 0 || i >= lst.size()) continue;
    const QString z = UVZeilenText(lst[i], p);
    if (!z.isEmpty()) zeilen.append(z);
  }
  return zeilen.join(u'\n');
}

QString UVZellenHint(const QString& klasse, const QString& fachKrz, const QList<int>& positionen,
                     const QList<tUnterricht>& lst) {
  // A cell with no lessons gives no hint.
  if (positionen.isEmpty()) return QString();
  QStringList z;
  z << u"Klasse    : "_s + klasse + u" - "_s + GetKlasseInfoByKrz(klasse);
  z << u"Fach      : "_s + fachKrz + u" - "_s + GetFachBezByKrz(fachKrz);
  const bool mehrere = positionen.size() > 1;
  if (mehrere) z << u"Einträge  : "_s + QString::number(positionen.size());
  // The count also goes up for skipped positions, so "n. Eintrag" keeps the lesson's place in the
  // cell.
  int nr = 0;
  for (int i : positionen) {
    ++nr;
    if (i < 0 || i >= lst.size()) continue;
    const tUnterricht& ud = lst[i];
    z << u"---------------------------"_s;
    if (mehrere) z << QString::number(nr) + u". Eintrag"_s;
    z << (ud.Art == u'K' ? u"Art       : Klassenunterricht"_s : u"Art       : Kursunterricht"_s);
    z << u"Kursart   : "_s + ud.Kursart + u": "_s + GetKursartBezByKrz(ud.Kursart);
    if (ud.Kurs_ID != -1) z << u"Kursbez.  : "_s + ud.Kurs_Bez;
    z << u"Lehrkraft : "_s + ud.Fachlehrer + u": "_s + GetLehrerInfoByKrz(ud.Fachlehrer);
    z << u"Wochenstd.: "_s + QString::number(ud.Wochenstunden);
    if (!ud.Zusatzkraft.isEmpty())
      z << u"Zusatzlk. : "_s + ud.Zusatzkraft + u": "_s + GetLehrerInfoByKrz(ud.Zusatzkraft);
    if (ud.WochenstdZusatzkraft != -1) z << u"Wochenstd.: "_s + QString::number(ud.WochenstdZusatzkraft);
  }
  return z.join(u'\n');
}

namespace {
QString Stunden(double h) { return FloatToFixedStr(15, 1, h); }
QString Lehrbef(const tLehrerUV& k) { return GetLehrerLehrbefByID(k.LD.ID, u","_s, kAlleLehrbef, true); }
}  // namespace

QString LehrerUVTitel(const tLehrerUV& k) {
  return k.LD.Kuerzel + u": "_s + k.LD.Nachname + u", "_s + k.LD.Vorname + u" - S/I: "_s + Stunden(k.UV.Soll) + u"/"_s +
         Stunden(k.UV.Ist) + u" - Fä.: "_s + Lehrbef(k) + u" ("_s + k.LD.Faecher + u")"_s;
}

QString LehrerUVHint(const tLehrerUV& k) {
  const QString strich(41, u'-');
  return QStringList{u"Kennung : "_s + k.LD.Kuerzel,
                     u"Name    : "_s + k.LD.Nachname + u", "_s + k.LD.Vorname,
                     strich,
                     u"Soll    : "_s + Stunden(k.UV.Soll),
                     u"Ist     : "_s + Stunden(k.UV.Ist),
                     strich,
                     u"Lehrbef.: "_s + Lehrbef(k),
                     u"unterr. : "_s + k.LD.Faecher}
      .join(u'\n');
}

// Column 0 is the class and column 1 the sum. A subject column is keyed by its ID ("F12"), not its
// position, so a stored key still finds its subject after the columns move.
QString UVSpaltenKey(const TeachingMatrix& m, int col) {
  if (col == 0) return u"Kl."_s;
  if (col == 1) return u"Sum."_s;
  const int s = col - 2;
  return s >= 0 && s < m.FachIDs.size() ? u"F"_s + QString::number(m.FachIDs[s]) : QString();
}

// The inverse of UVSpaltenKey. It gives -1 for a key that is not a number after "F" and for a
// subject with no column.
int UVSpalteVonKey(const TeachingMatrix& m, const QString& key) {
  if (key == u"Kl.") return 0;
  if (key == u"Sum.") return 1;
  if (!key.startsWith(u'F')) return -1;
  bool ok = false;
  const int id = key.mid(1).toInt(&ok);
  const int s = ok ? m.Spalte(id) : -1;
  return s < 0 ? -1 : s + 2;
}

// Grid column and row 2 are cell [0][0]. lstIDs counts from 1, so slot 0 stays -1. The positions 4
// and 9 give the Value "#=4,~#=9,". The result is false for header or out-of-range cells, which
// keep only their Col and Row.
bool UVZelle(const TeachingMatrix& m, int col, int row, TCellUnterricht& zelle) {
  zelle = TCellUnterricht{};
  zelle.Col = col;
  zelle.Row = row;
  const int s = col - 2;
  const int z = row - 2;
  if (s < 0 || z < 0 || s >= m.Faecher.size() || z >= m.Klassen.size()) return false;
  zelle.Klasse = m.Klassen[z];
  zelle.Fach = m.Faecher[s];
  zelle.Fach_ID = m.FachIDs[s];
  const QList<int>& pos = m.Zellen[z][s];
  zelle.Anzahl = static_cast<int>(pos.size());
  zelle.lstIDs = QVector<int>(zelle.Anzahl + 1, -1);
  QStringList tokens;
  for (int i = 0; i < pos.size(); ++i) {
    zelle.lstIDs[i + 1] = pos[i];
    tokens << u"#="_s + QString::number(pos[i]) + u","_s;
  }
  zelle.Value = tokens.join(u'~');
  return true;
}

QList<std::pair<QString, int>> LehrerUVZeilen(const tUnterricht& ud) {
  QList<std::pair<QString, int>> zeilen;
  // One (code, position) pair for each lesson booked in the account of the teacher and of the
  // additional teacher. A teacher named in both fields is listed twice, and booked positions
  // outside lstUV are skipped.
  for (const QString& code : {ud.Fachlehrer, ud.Zusatzkraft}) {
    const tLehrerUV* konto = FindLehrerUV(code);
    if (!konto) continue;
    for (int pos : LehrerUVPositionen(konto->UV.IDs))
      if (pos >= 0 && pos < KibDat.lstUV.size()) zeilen.append({konto->LD.Kuerzel, pos});
  }
  return zeilen;
}

QList<std::pair<QString, QString>> UVGitterTexte(const tUnterricht& ud) {
  // Unset hours (-1) show blank, flags show "+" or "-", and the course name shows only for a
  // course ID above 0.
  const auto stunden = [](int h) { return h == -1 ? QString() : QString::number(h); };
  const auto flag = [](bool b) { return b ? u"+"_s : u"-"_s; };
  return {{u"Art"_s, ud.Art.isNull() ? QString() : QString(ud.Art)},
          {u"KursArt"_s, ud.Kursart},
          {u"LK"_s, ud.Fachlehrer},
          {u"WS."_s, stunden(ud.Wochenstunden)},
          {u"ZK"_s, ud.Zusatzkraft},
          {u"ZWS."_s, stunden(ud.WochenstdZusatzkraft)},
          {u"Z."_s, flag(ud.AufZeugnis)},
          {u"E."_s, flag(ud.VorherAbgeschl)},
          {u"A."_s, stunden(ud.AnzahlSchueler)},
          {u"Kurs"_s, ud.Kurs_ID > 0 ? ud.Kurs_Bez : QString()}};
}
