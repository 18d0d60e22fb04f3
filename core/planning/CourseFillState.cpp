/*
 * Turns the counters of a planned course into fill flags and a status text, turns those stored
 * flags back into cell colours, and builds the sorted whole-data lists, all working on the global
 * KibDat. BestimmeKursStatus writes into kurs.Summen. GetKursSummenByID and the colour functions
 * only read what is already stored in dicKursDaten, so a cell colour reflects the last status
 * computed for that course. Each list row is joined with SpaltenTrenner, while each header keeps
 * ";" between its titles.
 */
#include "core/planning/CourseFillState.h"

#include <algorithm>

#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

void BestimmeKursStatus(tKursDaten& kurs) { BestimmeKursStatus(kurs, KibDat.KursProfil.WunschModus); }

void BestimmeKursStatus(tKursDaten& kurs, bool wunschModus) {
  tKursSummen& s = kurs.Summen;
  const int min = kurs.Min;
  const int max = kurs.Max;
  // Worked example: Min 10, Max 20, ZW 15 gives Differenz 5, IstGefuellt and HatFreiePlaetze both
  // true, so the status becomes "freie Plätze"; at ZW 20 HatFreiePlaetze turns false and the
  // status is "gefüllt".
  s.Sum = s.W1 + s.W2 + s.W3;
  s.Differenz = s.ZW - min;
  // ZW must be above 0, so an empty course with Min 0 is never filled.
  s.IstGefuellt = s.ZW > 0 && s.ZW >= min && s.ZW <= max;
  // Max 0 means no upper limit here, so such a course is never over-full; it also never has free
  // places, because ZW < 0 cannot hold.
  s.IstUeberfuellt = max > 0 && s.ZW > max;
  // With the wish mode off this flag is always false; with it on, a course with no wishes at all
  // counts even when Min is 0.
  s.HatZuWenigWuensche = wunschModus && ((min > 0 && s.Sum < min) || s.Sum == 0);
  s.IstNichtGefuellt = !s.HatZuWenigWuensche && s.ZW < min;
  s.HatFreiePlaetze = !s.HatZuWenigWuensche && s.ZW < max;
  // The flags stay side by side; the text names the last one that holds.
  const char16_t* status = kKursStatusUnbestimmt;
  if (s.IstNichtGefuellt) status = kKursStatusNichtGefuellt;
  if (s.IstGefuellt) status = kKursStatusGefuellt;
  if (s.HatFreiePlaetze) status = kKursStatusFreiePlaetze;
  if (s.IstUeberfuellt) status = kKursStatusUeberfuellt;
  if (s.HatZuWenigWuensche) status = kKursStatusZuWenigWuensche;
  s.Status = QString::fromUtf16(status);
}

bool GetKursSummenByID(int id, tKursSummen& summen) {
  if (ProgrammEndet) return false;
  const auto it = KibDat.dicKursDaten.constFind(id);
  if (it == KibDat.dicKursDaten.constEnd()) {
    summen = tKursSummen();
    return false;
  }
  summen = it->Summen;
  return true;
}

namespace {

// The ID in a course cell; 0 (no course) for anything that is no number.
int KursIDAusSID(const QString& sid) {
  const QString t = sid.trimmed();
  if (t.isEmpty()) return 0;
  return static_cast<int>(StrToInt64Default(t, 0));
}

// A user colour of pure white means "no colour".
void NimmFarbe(int& farbe, int benutzerFarbe) {
  if (benutzerFarbe != kFarbeWeiss) farbe = benutzerFarbe;
}

QString Zeile(const QStringList& spalten) { return spalten.join(SpaltenTrenner); }

void SortiereOhneGrossKlein(QStringList& list) {
  // Equal texts apart from case are ordered by the case-sensitive compare, so the order does not
  // depend on input order: "ABC" comes before "abc".
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}

// IDs of 0 or below give an empty cell without a lookup.
QString KursName(int id) { return id > 0 ? GetKursKurzBezByID(id) : QString(); }

}  // namespace

int GetKursFuellFarbeBySID(const QString& sid, int columnKind, int farbe) {
  tKursSummen s;
  const int id = KursIDAusSID(sid);
  // A cell without a course ID, or with an unknown course, keeps the incoming colour.
  if (id == 0 || !GetKursSummenByID(id, s)) return farbe;
  const tParameter& p = KibDat.Parameter;
  // Later tests win. A course that is filled but has too few wishes shows the too-few colour; in
  // column kind 2 over-full wins over both.
  if (s.IstGefuellt) NimmFarbe(farbe, p.clKursIstGefuellt);
  if (s.HatZuWenigWuensche) NimmFarbe(farbe, p.clKursHatZuwenigWuensche);
  if (columnKind == 2 && s.IstUeberfuellt) NimmFarbe(farbe, p.clKursIstUeberfuellt);
  return farbe;
}

int GetKursFarbeBySID(const QString& sid, int farbe) {
  const QString t = sid.trimmed();
  // "-1" is taken as no course before any lookup.
  if (t.isEmpty() || t == QLatin1String("-1")) return farbe;
  const auto it = KibDat.dicKursDaten.constFind(KursIDAusSID(t));
  if (it == KibDat.dicKursDaten.constEnd() || it->Farbe == kFarbeWeiss) return farbe;
  return it->Farbe;
}

// The seventh column shows the next class, as its header says.
QString GetKursWahlenFarbModusText() { return GetKursWahlenFarbModusText(KibDat.Parameter.KursWahlenFarbModus); }

QString GetKursWahlenFarbModusText(int modus) {
  switch (modus) {
    case 0:
      return QStringLiteral("Farbe der Kursbelegung");
    case 1:
      return QStringLiteral("Farbe des Kurses");
    case 2:
      return QStringLiteral("keine farbliche Darstellung");
    default:
      return QStringLiteral("unbestimmt");
  }
}

QStringList GetAlleSchuelerListe(QString& header) {
  header = QStringLiteral("Kl.;Nachname;Vorname;G.;Geb.-Dat.;ASD-Jg.;Folgekl.");
  QStringList list;
  list.reserve(KibDat.dicSchueler.size());
  // The columns follow the header's order; the global order of dicSchueler is replaced by the sort
  // below.
  for (const tSchueler& s : KibDat.dicSchueler)
    list << Zeile({s.Klasse, s.Nachname, s.Vorname, s.Geschlecht, s.Geburtsdatum, s.ASDJahrgang, s.LA_Folgeklasse});
  SortiereOhneGrossKlein(list);
  return list;
}

QStringList GetAlleZenrolKurseListe(QString& header) {
  header = QStringLiteral("Jg.;JGe;Bez.;Zeugnisbez.;Art;Fach;LK;ZK");
  QStringList list;
  list.reserve(KibDat.dicZenrolKurse.size());
  for (const tZenrolKurs& k : KibDat.dicZenrolKurse)
    list << Zeile(
        {k.ASDJahrgang, k.Jahrgaenge, k.KurzBez, k.Zeugnisbez, k.KursartAllg, k.FachKrz, k.LehrerKrz, k.Zusatzkraft});
  SortiereOhneGrossKlein(list);
  return list;
}

QStringList GetAlleKurseListe(QString& header) {
  header = QStringLiteral("Jg.;JGe;Bez.;Zeugnisbez.;Art;Fach;LK;ZK");
  QStringList list;
  list.reserve(KibDat.dicKursDaten.size());
  for (const tKursDaten& k : KibDat.dicKursDaten)
    list << Zeile(
        {k.ASDJahrgang, k.Jahrgaenge, k.KurzBez, k.ZeugnisBez, k.KursArt, k.FachKrz, k.LehrerKrz, k.Zusatzkraft});
  SortiereOhneGrossKlein(list);
  return list;
}

QStringList GetAlleKursWahlenListe(QString& header) {
  header = QString::fromUtf8("Kl.;Name;Vorname;W1;W2;W3;ZW;Art;Fa.;No.;Fix.;geändert");
  QStringList list;
  list.reserve(KibDat.lstKursWahlen.size());
  // Each wish and the assignment show the course short name, empty for no course; Fixiert shows as
  // "X".
  for (const TKursWahl& w : KibDat.lstKursWahlen)
    list << Zeile({w.Schueler.Klasse, w.Schueler.Nachname, w.Schueler.Vorname, KursName(w.Wuensche.W1),
                   KursName(w.Wuensche.W2), KursName(w.Wuensche.W3), KursName(w.Wuensche.ZW), w.KursArt, w.KursFach,
                   w.Note, w.Fixiert ? QStringLiteral("X") : QString(), w.Update});
  SortiereOhneGrossKlein(list);
  return list;
}
