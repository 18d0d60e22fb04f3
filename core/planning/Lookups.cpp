/*
 * Binds the look-ups to the global KibDat store. Most Get… functions hand one of KibDat's
 * dictionaries to the DictionaryLookups routines or to DicFindByID or DicFindByText. On a miss
 * they give -1, an empty text, false or a cleared record. The file also rebuilds KibDat's derived
 * collections (lstFaecher, lstKursDaten, dicKlassenWuensche), builds hint and info texts for
 * courses and classes, and maps course-kind and continuation codes. A process-wide TLookupLader,
 * set with SetLookupLader, can supply a callback that GetDicKlassenWuensche runs before it reads
 * lstKlassenBelegung. Courses found by short name must also pass IsKursInProfil.
 */
#include "core/planning/Lookups.h"

#include <algorithm>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/DictionaryLookups.h"
#include "core/state/Comparers.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

namespace {

// The ID of a decimal ID text; false for an empty text or one that is no number.
bool SIDToID(const QString& sid, int& id) {
  bool ok = false;
  // Trimming lets " 12 " parse as 12; "" or "abc" leaves ok false, and callers then skip the
  // look-up entirely.
  id = TrimText(sid).toInt(&ok);
  return ok;
}

// Subjects, classes and year groups are found by the dictionary look-ups
// (DictionaryLookups.h) that the Zenrol readers use too; only KibDat is added here.
const tFach* FachNachKrz(const QString& krz) { return FindFachByKrz(krz, KibDat.dicFaecher); }
const tKlasse* KlasseNachKrz(const QString& krz) { return FindKlasseByKrz(krz, KibDat.dicKlassen); }
const tJahrgang* JahrgangNachASD(const QString& asd) { return FindJahrgangByASD(asd, KibDat.dicJahrgaenge); }
const tJahrgang* JahrgangNachInternKrz(const QString& krz) {
  return FindJahrgangByInternKrz(krz, KibDat.dicJahrgaenge);
}
const tKursArt* KursartNachKrz(const QString& krz) {
  return DicFindByText(KibDat.dicKursarten, krz, [](const tKursArt& k) { return k.Kursart; });
}

const tKursDaten* KursNachSID(const QString& sid) {
  int id = 0;
  return SIDToID(sid, id) ? DicFindByID(KibDat.dicKursDaten, id) : nullptr;
}

// The course with the short name (any case) within the active profile.
const tKursDaten* KursNachKurzBez(const QString& kurzBez) {
  // A course whose short name matches but lies outside the active profile is skipped. Of two
  // matching courses the first in ID order is returned.
  const QString k = UpperStr(kurzBez);
  for (const tKursDaten& kurs : KibDat.dicKursDaten)
    if (UpperStr(kurs.KurzBez) == k && IsKursInProfil(kurs.KursArt, kurs.ASDJahrgang, kurs.Jahrgaenge)) return &kurs;
  return nullptr;
}

// Items of a separated list; sep "?" is detected from the list.
QString Trenner(const QString& liste, const QString& sep) {
  // Both "?" and an empty separator mean "detect it from the list itself".
  return sep == QLatin1String("?") || sep.isEmpty() ? DetectSeparator(liste) : sep;
}

QStringList Items(const QString& liste, const QString& sep) {
  QStringList items;
  // Items are trimmed and empty ones dropped: "a;;b ;" split at ";" gives "a" and "b".
  for (const QString& i : liste.split(sep)) {
    const QString t = TrimText(i);
    if (!t.isEmpty()) items.append(t);
  }
  return items;
}

// A function-local static, so there is one loader for the whole process, created on first use;
// SetLookupLader replaces its contents.
TLookupLader& Lader() {
  static TLookupLader lader;
  return lader;
}

}  // namespace

// The DK course kind is built here with the fixed ID kKursArtDK_ID and sort key 290 rather than
// read from dicKursarten.
tKursArt KursArtDKEintrag() {
  tKursArt k;
  k.ID = kKursArtDK_ID;
  k.InternBez = QStringLiteral("DK");
  k.Bezeichnung = QStringLiteral("Differenzierungskurs (G- und E-Kursteilnahme)");
  k.Kursart = QStringLiteral("DK");
  k.KursartAllg = QStringLiteral("DK");
  k.Sortierung = 290;
  return k;
}

void SetLookupLader(const TLookupLader& lader) { Lader() = lader; }
const TLookupLader& LookupLader() { return Lader(); }

// --- subjects --------------------------------------------------------------------

QString GetFachKrzByID(int id) { return FachKrzFromDic(id, KibDat.dicFaecher); }
QString GetFachBezByID(int id) { return FachBezFromDic(id, KibDat.dicFaecher); }
QString GetFachKrzByKrz(const QString& krz) { return FachKrzFromDicByKrz(krz, KibDat.dicFaecher); }
QString GetFachBezByKrz(const QString& krz) { return FachBezFromDicByKrz(krz, KibDat.dicFaecher); }
int GetFachIDByKrz(const QString& krz) { return FachIDFromDic(krz, KibDat.dicFaecher); }
int GetFachGruppeIDByID(int id) { return FachgruppeIDFromDic(id, KibDat.dicFaecher); }

int GetFachGruppenFarbeByKrz(const QString& krz) {
  const tFach* f = FachNachKrz(krz);
  if (!f) return kFarbeWeiss;
  // Entries are compared whole: group 2 must not take the colour of group 12.
  for (const QString& eintrag : KibDat.ZenrolDaten.FachGruppenFarben.split(QLatin1Char(';'))) {
    const qsizetype gleich = eintrag.indexOf(QLatin1Char('='));
    if (gleich < 0) continue;
    bool ok = false;
    // A group text that is not a number, or names another group, moves on to the next entry.
    if (TrimText(eintrag.left(gleich)).toInt(&ok) != f->Fachgruppe_ID || !ok) continue;
    QString wert = TrimText(eintrag.mid(gleich + 1));
    // The value is decimal unless prefixed with "$" or "0x" (any case) for hex: "3=$FF00" gives
    // 65280 for group 3. A matching entry whose value does not parse gives white, and later
    // entries are not tried.
    int basis = 10;
    if (wert.startsWith(QLatin1Char('$'))) {
      wert = wert.mid(1);
      basis = 16;
    } else if (wert.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
      wert = wert.mid(2);
      basis = 16;
    }
    const int farbe = wert.toInt(&ok, basis);
    return ok ? farbe : kFarbeWeiss;
  }
  return kFarbeWeiss;
}

void FillLstFaecher() {
  // Rebuilt from scratch on each call, so records removed from dicFaecher vanish from the list as
  // well.
  KibDat.lstFaecher = KibDat.dicFaecher.values();
  SortList(KibDat.lstFaecher, KibDat.cmpFach);
}

void SortLstFaecher(QChar key) {
  // The key is set only for this one sort and the previous FachCompareID is restored afterwards; a
  // blank or null key keeps the current one. The list stays in the new order.
  const QChar alt = KibDat.FachCompareID;
  if (!key.isSpace() && !key.isNull()) KibDat.FachCompareID = key;
  SortList(KibDat.lstFaecher, KibDat.cmpFach);
  KibDat.FachCompareID = alt;
}

QString SortFachKrzListe(const QString& liste, QChar key) {
  // Without a subject list the input comes back untouched, without the trailing '|' that the
  // normal path adds.
  if (KibDat.lstFaecher.isEmpty()) return liste;
  // Known codes come first in lstFaecher's order, each once, with exact-case matching. Unknown
  // codes follow in input order, also each once, and every code ends with '|'. With only "M"
  // known, "X|M" gives "M|X|".
  const QStringList codes = liste.split(QLatin1Char('|'), Qt::SkipEmptyParts);
  SortLstFaecher(key);
  QStringList ergebnis;
  for (const tFach& f : KibDat.lstFaecher)
    if (codes.contains(f.FachKrz) && !ergebnis.contains(f.FachKrz)) ergebnis.append(f.FachKrz);
  for (const QString& c : codes)
    if (!ergebnis.contains(c)) ergebnis.append(c);
  QString text;
  for (const QString& c : ergebnis) text += c + QLatin1Char('|');
  return text;
}

// --- pupils -------------------------------------------------------------------------

bool IsSchuelerID(int id) { return KibDat.dicSchueler.contains(id); }

bool GetSchuelerFotoVorhandenByID(int id) {
  const tSchueler* s = DicFindByID(KibDat.dicSchueler, id);
  return s && s->FotoVorhanden;
}

bool GetSchuelerByID(int id, tSchueler& schueler) {
  // Cleared first, so on false the caller holds a default record and not the previous pupil.
  schueler = tSchueler();
  const tSchueler* s = DicFindByID(KibDat.dicSchueler, id);
  if (!s) return false;
  schueler = *s;
  return true;
}

bool GetSchuelerIDByNameGebDatum(const QString& nachname, const QString& vorname, const QString& geburtsdatum,
                                 int& id) {
  // Exact-case match on all three fields; the first pupil in ID order wins, and `id` is left
  // untouched when none matches.
  for (const tSchueler& s : KibDat.dicSchueler) {
    if (s.Nachname == nachname && s.Vorname == vorname && s.Geburtsdatum == geburtsdatum) {
      id = s.ID;
      return true;
    }
  }
  return false;
}

bool GetSchuelerIDByNameKlasse(const QString& klasse, const QString& nachname, const QString& vorname, int& id) {
  for (const tSchueler& s : KibDat.dicSchueler) {
    if (s.Klasse == klasse && s.Nachname == nachname && s.Vorname == vorname) {
      id = s.ID;
      return true;
    }
  }
  return false;
}

bool GetSchuelerByZenrolLAID(int laID, tSchueler& schueler) {
  // The record is cleared even when the LA entry is missing, since GetSchuelerByID is then never
  // called.
  schueler = tSchueler();
  const tZenrolLADaten* la = DicFindByID(KibDat.dicZenrolLADaten, laID);
  return la && GetSchuelerByID(la->Schueler_ID, schueler);
}

int GetZenrolLAIDBySchuelerID(int schuelerID) {
  // The first LA entry in key order that belongs to the pupil; later entries for the same pupil
  // are not seen.
  for (auto it = KibDat.dicZenrolLADaten.cbegin(); it != KibDat.dicZenrolLADaten.cend(); ++it)
    if (it->Schueler_ID == schuelerID) return it.key();
  return -1;
}

bool GetZenrolLADatenBySchuelerID(int schuelerID, tZenrolLADaten& daten) {
  daten = tZenrolLADaten();
  for (const tZenrolLADaten& la : KibDat.dicZenrolLADaten) {
    if (la.Schueler_ID == schuelerID) {
      daten = la;
      return true;
    }
  }
  return false;
}

bool SchuelerdatenFehlen(bool meldung) {
  // Only a completely empty pupil dictionary counts as missing; the dialog appears only when
  // `meldung` is set.
  if (!KibDat.dicSchueler.isEmpty()) return false;
  if (meldung)
    ShowTaskDialog(QString::fromUtf8("Schülerdaten"), QString::fromUtf8("Keine Schülerdaten gefunden!"),
                   QString::fromUtf8("Führen Sie zunächst einen Zenrol-Stammdatenabgleich aus."), mtError, mbOK);
  return true;
}

// Each of the pupil's choices gets the next key, pre-incremented so the keys start at 1. A pupil
// with no choice gets one TKursWahl carrying only the pupil, so every pupil of the class has at
// least one row.
void AddKlassenWuenscheSchueler(const tSchueler& schueler, int& zaehler) {
  bool gefunden = false;
  for (const TKursWahl& kw : KibDat.lstKlassenBelegung) {
    if (kw.Schueler.ID != schueler.ID) continue;
    KibDat.dicKlassenWuensche.insert(++zaehler, kw);
    gefunden = true;
  }
  if (!gefunden) {
    TKursWahl leer;
    leer.Schueler = schueler;
    KibDat.dicKlassenWuensche.insert(++zaehler, leer);
  }
}

bool GetDicKlassenWuensche(const QString& klasse) {
  // A blank class returns false before the loader runs or the dictionary is cleared, so the
  // previous contents of dicKlassenWuensche stay.
  if (TrimText(klasse).isEmpty()) return false;
  // The loader callback runs first with the class code, when one is set; the loop below then reads
  // lstKlassenBelegung through AddKlassenWuenscheSchueler.
  if (Lader().KlassenBelegungLaden) Lader().KlassenBelegungLaden(klasse);
  KibDat.dicKlassenWuensche.clear();
  int zaehler = 0;
  bool hatSchueler = false;
  for (const tSchueler& s : KibDat.dicSchueler) {
    // Class codes are compared exactly, case included, unlike the case-insensitive class look-ups.
    if (s.Klasse != klasse) continue;
    hatSchueler = true;
    AddKlassenWuenscheSchueler(s, zaehler);
  }
  // False also when the class has no pupil; the dictionary has been cleared by then.
  return hatSchueler;
}

// --- Zenrol courses and planning courses -------------------------------------------------

bool GetZenrolKursByID(int id, tZenrolKurs& kurs) {
  kurs = tZenrolKurs();
  const tZenrolKurs* k = DicFindByID(KibDat.dicZenrolKurse, id);
  if (!k) return false;
  kurs = *k;
  return true;
}

QString GetZenrolKursKurzBezByID(int id) {
  const tZenrolKurs* k = DicFindByID(KibDat.dicZenrolKurse, id);
  return k ? k->KurzBez : QString();
}

bool IsKursID(int id) { return KibDat.dicKursDaten.contains(id); }

bool IsKursSID(const QString& sid, bool nurSichtbar) {
  const tKursDaten* k = KursNachSID(sid);
  // With `nurSichtbar` false, any existing course counts, hidden or not.
  return k && (!nurSichtbar || k->SichtBar);
}

bool GetSichtbarenKursByID(int id, tKursDaten& kurs) {
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, id);
  // A missing course leaves `kurs` as it was. A hidden course is copied into `kurs` but still
  // gives false.
  if (!k) return false;
  kurs = *k;
  return k->SichtBar;
}

QString GetKursKurzBezBySID(const QString& sid) {
  const tKursDaten* k = KursNachSID(sid);
  return k ? k->KurzBez : QString();
}

QString GetKursKurzBezByID(int id) {
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, id);
  return k ? k->KurzBez : QString();
}

QString GetKursKursArtBySID(const QString& sid) {
  const tKursDaten* k = KursNachSID(sid);
  return k ? k->KursArt : QString();
}

QString GetKursKursArtByID(int id) {
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, id);
  return k ? k->KursArt : QString();
}

QString GetKursFachKrzBySID(const QString& sid) {
  const tKursDaten* k = KursNachSID(sid);
  return k ? k->FachKrz : QString();
}

QString GetKursFachKrzByID(int id) {
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, id);
  return k ? k->FachKrz : QString();
}

QString GetKursZeugnisBezBySID(const QString& sid) {
  const tKursDaten* k = KursNachSID(sid);
  return k ? k->ZeugnisBez : QString();
}

QString GetKursZeugnisBezByID(int id) {
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, id);
  return k ? k->ZeugnisBez : QString();
}

bool GetKursAufZeugnisByID(int id) {
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, id);
  // A course that does not exist counts as being on the certificate.
  return k ? k->AufZeugnis : true;
}

// A short name that finds no course gives the text "-1".
QString GetKursSIDByKurzBez(const QString& kurzBez) { return QString::number(GetKursIDByKurzBez(kurzBez)); }

int GetKursIDByKurzBez(const QString& kurzBez) {
  const tKursDaten* k = KursNachKurzBez(kurzBez);
  return k ? k->ID : -1;
}

QString GetKursKurzBezByKurzBez(const QString& kurzBez) {
  const tKursDaten* k = KursNachKurzBez(kurzBez);
  return k ? k->KurzBez : QString();
}

QString GetKursInfoBySID(const QString& sid) {
  const tKursDaten* k = KursNachSID(sid);
  if (!k) return QString();
  QString s = k->KurzBez;
  // Each part is added only when its value is non-empty: a course "M1" with teacher "AB" and
  // nothing else gives "M1, L: AB". The subject part also carries the subject's name looked up by
  // Fach_ID.
  auto teil = [&s](const char* label, const QString& wert) {
    if (!wert.isEmpty()) s += QLatin1String(label) + wert;
  };
  teil(", L: ", k->LehrerKrz);
  teil(", ZK: ", k->Zusatzkraft);
  teil(", KA: ", k->KursArt);
  if (!k->FachKrz.isEmpty()) s += QStringLiteral(", Fa: ") + k->FachKrz + QLatin1Char(' ') + GetFachBezByID(k->Fach_ID);
  teil(", ZB: ", k->ZeugnisBez);
  teil(", T: ", k->Tag);
  teil(", O: ", k->Ort);
  return s;
}

QString GetKursHintBySID(const QString& sid) {
  const tKursDaten* k = KursNachSID(sid);
  if (!k) return QString();
  QStringList zeilen;
  auto text = [&zeilen](const char* label, const QString& wert) {
    if (!wert.isEmpty()) zeilen.append(QLatin1String(label) + wert);
  };
  // The numeric lines appear only for values above 0, so a minimum, maximum or count of 0 is left
  // out.
  auto zahl = [&zeilen](const char* label, int wert) {
    if (wert > 0) zeilen.append(QLatin1String(label) + QString::number(wert));
  };
  text("Bez.  : ", k->KurzBez);
  text("Leit. : ", k->LehrerKrz);
  text("ZK.   : ", k->Zusatzkraft);
  text("Art   : ", k->KursArt);
  if (!k->FachKrz.isEmpty())
    zeilen.append(QStringLiteral("Fach  : ") + k->FachKrz + QStringLiteral(" - ") + GetFachBezByID(k->Fach_ID));
  text("Z.Bez.: ", k->ZeugnisBez);
  text("Tag   : ", k->Tag);
  text("Ort   : ", k->Ort);
  zahl("min.  : ", k->Min);
  zahl("max.  : ", k->Max);
  zahl("Zuw.  : ", k->Summen.ZW);
  text("Status: ", k->Summen.Status);
  return zeilen.join(QLatin1Char('\n'));
}

bool KursDatenGleichZenrolKurs(const tZenrolKurs& z, const tKursDaten& k) {
  // The two fractional hour fields are compared at one decimal place through EqualAtOneDecimal;
  // every other field must be exactly equal.
  return z.KurzBez == k.KurzBez && z.Fach_ID == k.Fach_ID && z.ASDJahrgang == k.ASDJahrgang &&
         z.WochenStd == k.WochenStd && EqualAtOneDecimal(z.WochenstdKL, k.WochenstdKL) &&
         EqualAtOneDecimal(z.WochenstdZK, k.WochenstdZK) && z.LehrerKrz == k.LehrerKrz &&
         z.Zusatzkraft == k.Zusatzkraft;
}

bool IsKursGleichZenrolKurs(int zenrolKursID, int kursID) {
  const tZenrolKurs* z = DicFindByID(KibDat.dicZenrolKurse, zenrolKursID);
  const tKursDaten* k = DicFindByID(KibDat.dicKursDaten, kursID);
  return z && k && KursDatenGleichZenrolKurs(*z, *k);
}

// A link wins over a twin in the key fields, whatever their IDs.
int GetKursIDByZenrolKurs(const tZenrolKurs& zenrolKurs) {
  // Both passes consider only visible courses, each in ID order, so of two visible twins the lower
  // ID is returned.
  for (const tKursDaten& k : KibDat.dicKursDaten)
    if (k.SichtBar && k.RK_ID == zenrolKurs.ID) return k.ID;
  for (const tKursDaten& k : KibDat.dicKursDaten)
    if (k.SichtBar && KursDatenGleichZenrolKurs(zenrolKurs, k)) return k.ID;
  return -1;
}

int GetZenrolKursIDByKurs(const tKursDaten& kurs) {
  if (!kurs.SichtBar) return -1;
  // A stored link is used only when it is positive and the Zenrol course is still present;
  // otherwise the fields decide.
  if (kurs.RK_ID > 0 && KibDat.dicZenrolKurse.contains(kurs.RK_ID)) return kurs.RK_ID;
  for (const tZenrolKurs& z : KibDat.dicZenrolKurse)
    if (KursDatenGleichZenrolKurs(z, kurs)) return z.ID;
  return -1;
}

void FillLstKursDaten(bool sortieren, bool ohneVerborgene, bool mitZuWenigen) {
  // The list is rebuilt from dicKursDaten on each call. Hidden courses are dropped when
  // `ohneVerborgene` is set, and courses with too few wishes unless `mitZuWenigen` is set.
  KibDat.lstKursDaten.clear();
  for (const tKursDaten& k : KibDat.dicKursDaten) {
    if (ohneVerborgene && !k.SichtBar) continue;
    if (!mitZuWenigen && k.Summen.HatZuWenigWuensche) continue;
    KibDat.lstKursDaten.append(k);
  }
  if (sortieren) SortList(KibDat.lstKursDaten, KibDat.cmpKursDaten);
}

// --- lists of choices ----------------------------------------------------------------

namespace {
template <class T, class Pred>
int IndexVon(const QList<T>& liste, Pred pred) {
  // The index of the first element the predicate accepts, or -1; the finders below rely on it for
  // first-match semantics.
  for (qsizetype i = 0; i < liste.size(); ++i)
    if (pred(liste.at(i))) return static_cast<int>(i);
  return -1;
}
}  // namespace

int GetKursWahlIndexByID(int id) {
  return IndexVon(KibDat.lstKursWahlen, [id](const TKursWahl& kw) { return kw.ID == id; });
}

int GetKursWahlIndexByZW(int kursID) {
  return IndexVon(KibDat.lstKursWahlen, [kursID](const TKursWahl& kw) { return kw.Wuensche.ZW == kursID; });
}

int GetKursWahlIndexByKlasse(const QString& klasse) {
  return IndexVon(KibDat.lstKursWahlen, [&klasse](const TKursWahl& kw) { return kw.Schueler.Klasse == klasse; });
}

int GetZenrolKursWahlIndexByID(int id) {
  return IndexVon(KibDat.lstZenrolKursWahlen, [id](const TZenrolKursWahl& kw) { return kw.ID == id; });
}

int GetZenrolKursWahlIndexByKursID(int kursID) {
  return IndexVon(KibDat.lstZenrolKursWahlen, [kursID](const TZenrolKursWahl& kw) { return kw.Kurs_ID == kursID; });
}

// --- classes ------------------------------------------------------------------------

QString GetKlasseASDByKrz(const QString& krz) { return KlasseASDJahrgangFromDic(krz, KibDat.dicKlassen); }
QString GetKlasseKrzByKrz(const QString& krz) { return KlasseKrzFromDicByKrz(krz, KibDat.dicKlassen); }
QString GetKlasseKLByKrz(const QString& krz) { return KlassenlehrerFromDic(krz, KibDat.dicKlassen); }
QString GetKlasseStvKLByKrz(const QString& krz) { return StvKlassenlehrerFromDic(krz, KibDat.dicKlassen); }

QString GetKlasseHintByKrz(const QString& krz) {
  const tKlasse* k = KlasseNachKrz(krz);
  if (!k) return QString();
  QStringList zeilen{QStringLiteral("Ken.: ") + k->Kuerzel};
  if (!k->Bezeichnung.isEmpty()) zeilen.append(QStringLiteral("Bez.: ") + k->Bezeichnung);
  if (!k->KlassenlehrerKrz.isEmpty()) zeilen.append(QStringLiteral("KL. :  ") + k->KlassenlehrerKrz);
  if (!k->StvKlassenlehrerKrz.isEmpty()) zeilen.append(QStringLiteral("sKL.: ") + k->StvKlassenlehrerKrz);
  return zeilen.join(QLatin1Char('\n'));
}

QString GetKlasseInfoByKrz(const QString& krz) {
  const tKlasse* k = KlasseNachKrz(krz);
  if (!k) return QString();
  QString s = k->Bezeichnung;
  if (!k->KlassenlehrerKrz.isEmpty()) s += QStringLiteral(" -  ") + k->KlassenlehrerKrz;
  if (!k->StvKlassenlehrerKrz.isEmpty()) s += QStringLiteral(" -  ") + k->StvKlassenlehrerKrz;
  return s;
}

// --- year groups ------------------------------------------------------------------------

int GetJahrgangIDByInternKrz(const QString& krz) { return JahrgangIDFromDicByInternKrz(krz, KibDat.dicJahrgaenge); }
int GetJahrgangIDByASD(const QString& asd) { return JahrgangIDFromDic(asd, KibDat.dicJahrgaenge); }
QString GetJahrgangASDByID(int id) { return ASDJahrgangFromDic(id, KibDat.dicJahrgaenge); }

// A typed code may come with blanks; the dictionary look-up takes it as given.
QString GetJahrgangASDByASD(const QString& asd) { return ASDJahrgangFromDicByASD(TrimText(asd), KibDat.dicJahrgaenge); }

QString GetJahrgangASDByInternKrz(const QString& krz) {
  const tJahrgang* j = JahrgangNachInternKrz(krz);
  // A miss returns the input unchanged instead of an empty text, so an unknown code passes
  // through.
  return j ? j->ASDJahrgang : krz;
}

QString GetJahrgangInternKrzByASD(const QString& asd) {
  const tJahrgang* j = JahrgangNachASD(asd);
  return j ? j->InternKrz : asd;
}

// Unknown or non-numeric IDs are skipped and each ASD code is kept once. With sep ";", "3;4;x",
// where IDs 3 and 4 both map to "05", gives "05", joined with the same separator.
QString GetJahrgaengeASDByIDs(const QString& ids, const QString& sep) {
  if (TrimText(ids).isEmpty()) return QString();
  const QString s = Trenner(ids, sep);
  QStringList codes;
  for (const QString& item : Items(ids, s)) {
    bool ok = false;
    const tJahrgang* j = DicFindByID(KibDat.dicJahrgaenge, item.toInt(&ok));
    if (!ok || !j || codes.contains(j->ASDJahrgang)) continue;
    codes.append(j->ASDJahrgang);
  }
  return codes.join(s);
}

QString GetJahrgaengeIDsByASD(const QString& asds, const QString& sep) {
  if (TrimText(asds).isEmpty()) return QString();
  const QString s = Trenner(asds, sep);
  QStringList ids;
  // Not deduplicated, and every unknown code yields "-1": "05,ZZ" with sep "," gives the ID of 05
  // followed by ",-1".
  for (const QString& item : Items(asds, s)) ids.append(QString::number(GetJahrgangIDByASD(item)));
  return ids.join(s);
}

// --- course kinds -------------------------------------------------------------------------

QString GetKursartBezByKrz(const QString& krz) {
  const tKursArt* k = KursartNachKrz(krz);
  return k ? k->Bezeichnung : QString();
}

QString GetKursartAllgByKrz(const QString& krz) {
  const tKursArt* k = KursartNachKrz(krz);
  return k ? k->KursartAllg : QString();
}

bool GetKursartByKrz(const QString& krz, tKursArt& kursart) {
  kursart = tKursArt();
  // Here the code must match exactly, case included, unlike KursartNachKrz, which ignores case.
  if (krz.isEmpty()) return false;
  for (const tKursArt& k : KibDat.dicKursarten) {
    if (k.Kursart == krz) {
      kursart = k;
      return true;
    }
  }
  return false;
}

// --- courses by name ----------------------------------------------------------------------

bool IsKursImJahrgang(const tKursDaten& kurs, const QString& jahrgang) {
  // An empty year group matches every course, as does a course whose own year group equals it.
  if (jahrgang.isEmpty() || jahrgang == kurs.ASDJahrgang) return true;
  if (!kurs.Jahrgaenge.isEmpty() && IsItemInList(jahrgang, kurs.Jahrgaenge, false, QString())) return true;
  // A course with neither an ASD year group nor a year-group list counts as open to every year
  // group.
  return TrimText(kurs.ASDJahrgang).isEmpty() && TrimText(kurs.Jahrgaenge).isEmpty();
}

QString GetKursFeldWert(const tKursDaten& k, const QString& feld) {
  // Field names are matched in any case; an unknown name gives an empty text rather than an error.
  const QString f = UpperStr(feld);
  auto ist = [&f](const char* name) { return f == QLatin1String(name); };
  if (ist("KURZBEZ")) return k.KurzBez;
  if (ist("ID")) return QString::number(k.ID);
  if (ist("KURSART")) return k.KursArt;
  if (ist("FACHKRZ")) return k.FachKrz;
  if (ist("FACH_ID")) return QString::number(k.Fach_ID);
  if (ist("LEHRERKRZ")) return k.LehrerKrz;
  if (ist("ZUSATZKRAFT")) return k.Zusatzkraft;
  if (ist("FORTSCHREIBUNGSART")) return k.FortschreibungsArt;
  if (ist("ZEUGNISBEZ")) return k.ZeugnisBez;
  if (ist("WOCHENSTD")) return QString::number(k.WochenStd);
  if (ist("TAG")) return k.Tag;
  if (ist("ORT")) return k.Ort;
  if (ist("MIN")) return QString::number(k.Min);
  if (ist("MAX")) return QString::number(k.Max);
  if (ist("ASDJAHRGANG")) return k.ASDJahrgang;
  if (ist("JAHRGAENGE")) return k.Jahrgaenge;
  if (ist("SORTIERUNG")) return QString::number(k.Sortierung);
  return QString();
}

// --- other look-ups -------------------------------------------------------------------------

bool IsOhneZenrolZugriff(bool meldung) {
  if (!KibDat.OhneZenrolZugriff) return false;
  if (meldung) ShowTaskMessage(QStringLiteral("Keine Verbindung zur Zenrol-Datenbank!"), mtError, mbOK);
  return true;
}

bool CheckNote(QString& note) { return IsListKeyValid(note, KibDat.slNoten, false, true); }

QString GetFortschreibungsartBezByKrz(const QString& krz) {
  // Only the first character decides, in exact case: "K" or "Komplett" both give "Komplett", and
  // anything else gives "keine".
  const QChar c = krz.isEmpty() ? QChar() : krz.at(0);
  if (c == u'B') return QStringLiteral("Nur Definition, Jg. beibehalten");
  if (c == u'D') return QStringLiteral("Nur Definition, Jg. hochschreiben");
  if (c == u'K') return QStringLiteral("Komplett");
  return QStringLiteral("keine");
}

QString GetFortschreibungsartKrzByBez(const QString& bez) {
  // The reverse mapping gives "N" for any other text, so "keine" maps back to "N".
  if (bez == QLatin1String("Komplett")) return QStringLiteral("K");
  if (bez == QLatin1String("Nur Definition, Jg. beibehalten")) return QStringLiteral("B");
  if (bez == QLatin1String("Nur Definition, Jg. hochschreiben")) return QStringLiteral("D");
  return QStringLiteral("N");
}

using namespace Qt::Literals::StringLiterals;

// --- teachers -------------------------------------------------------------------------------

bool IsLehrerKrz(const QString& krz) { return FindLehrerByKrz(krz, KibDat.dicLehrer) != nullptr; }

int GetLehrerIDByKrz(const QString& krz) { return LehrerIDFromDic(krz, KibDat.dicLehrer); }

QString GetLehrerKrzByID(int id) { return LehrerKuerzelFromDic(id, KibDat.dicLehrer); }

QString GetLehrerInfoByKrz(const QString& krz) {
  const tLehrer* l = FindLehrerByKrz(krz, KibDat.dicLehrer);
  if (!l) return QString();
  // All of the teacher's entries are listed, separated by ",", with the trailing comma removed:
  // "Nachname, Vorname: M,PH".
  return l->Nachname + u", "_s + l->Vorname + u": "_s +
         RemoveSuffix(u","_s, GetLehrerLehrbefByID(l->ID, u","_s, kAlleLehrbef, false));
}

int SearchLehrerLehrbef(int id) {
  const QList<tLehrerLehramtLehrbef>& liste = KibDat.lstLehrerLehramtLehrbef;
  // The binary search requires lstLehrerLehramtLehrbef to be sorted by Lehrer_ID ascending; it
  // yields the first entry of that teacher.
  const auto it = std::lower_bound(liste.cbegin(), liste.cend(), id,
                                   [](const tLehrerLehramtLehrbef& e, int key) { return e.Lehrer_ID < key; });
  if (it == liste.cend() || it->Lehrer_ID != id) return -1;
  return static_cast<int>(it - liste.cbegin());
}

QString GetLehrerLehrbefByID(int id, const QString& trenner, int maxAnzahl, bool mitLehramt) {
  const QList<tLehrerLehramtLehrbef>& liste = KibDat.lstLehrerLehramtLehrbef;
  const bool alle = maxAnzahl == kAlleLehrbef;
  QString text;
  int anzahl = 0;
  const int start = SearchLehrerLehrbef(id);
  // The teacher's entries are read as one contiguous run starting at `start`; a -1 start stops the
  // loop before any access.
  for (int i = start; start >= 0 && i < liste.size() && liste[i].Lehrer_ID == id; ++i) {
    if (!alle && anzahl >= maxAnzahl) break;
    text += liste[i].LehrbefKrz;
    if (mitLehramt) text += u"("_s + liste[i].LehramtKrz + u")"_s;
    text += trenner;
    ++anzahl;
  }
  // Unless all entries are wanted, the text is padded with separators up to maxAnzahl fields. With
  // maxAnzahl 3, entries "M" and "PH" and separator ",", the result is "M,PH,,".
  for (; !alle && anzahl < maxAnzahl; ++anzahl) text += trenner;
  return text;
}
