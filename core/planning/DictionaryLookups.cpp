/*
 * Implements the look-ups over a dictionary that the caller passes in. Five finders each bind
 * DicFindByText to one text field: the teacher code, subject code, class code, ASD year-group code
 * or internal year-group code. Every other routine goes through one of those finders or through
 * DicFindByID, then reads one field of the found record. On a miss it gives -1, an empty text, or
 * a default record with false. Nothing is shared between calls, and the pointer overloads for
 * classes and year groups only add a null check in front of the same path.
 */
#include "core/planning/DictionaryLookups.h"

// --- finders -------------------------------------------------------------------------

const tLehrer* FindLehrerByKrz(const QString& kuerzel, const TDicLehrer& dic) {
  // A linear scan in key order, so the teacher with the lowest ID wins when two share a code
  // differing only in case; null when none matches.
  return DicFindByText(dic, kuerzel, [](const tLehrer& l) { return l.Kuerzel; });
}

const tFach* FindFachByKrz(const QString& fachKrz, const TDicFaecher& dic) {
  return DicFindByText(dic, fachKrz, [](const tFach& f) { return f.FachKrz; });
}

const tKlasse* FindKlasseByKrz(const QString& klasse, const TDicKlassen& dic) {
  return DicFindByText(dic, klasse, [](const tKlasse& k) { return k.Kuerzel; });
}

const tJahrgang* FindJahrgangByASD(const QString& asdJahrgang, const TDicJahrgaenge& dic) {
  return DicFindByText(dic, asdJahrgang, [](const tJahrgang& j) { return j.ASDJahrgang; });
}

const tJahrgang* FindJahrgangByInternKrz(const QString& internKrz, const TDicJahrgaenge& dic) {
  return DicFindByText(dic, internKrz, [](const tJahrgang& j) { return j.InternKrz; });
}

// --- teachers ------------------------------------------------------------------------

int LehrerIDFromDic(const QString& kuerzel, const TDicLehrer& dic) {
  const tLehrer* l = FindLehrerByKrz(kuerzel, dic);
  return l ? l->ID : -1;
}

QString LehrerKuerzelFromDic(int id, const TDicLehrer& dic) {
  const tLehrer* l = DicFindByID(dic, id);
  return l ? l->Kuerzel : QString();
}

// The output record is overwritten in both cases, with a default tLehrer on a miss, so a caller
// that ignores the false result still never reads the previous contents.
bool LehrerFromDicByID(int id, const TDicLehrer& dic, tLehrer& lehrer) {
  const tLehrer* l = DicFindByID(dic, id);
  lehrer = l ? *l : tLehrer{};
  return l != nullptr;
}

bool LehrerFromDic(const QString& kuerzel, const TDicLehrer& dic, tLehrer& lehrer) {
  const tLehrer* l = FindLehrerByKrz(kuerzel, dic);
  lehrer = l ? *l : tLehrer{};
  return l != nullptr;
}

// --- subjects ------------------------------------------------------------------------

int FachIDFromDic(const QString& fachKrz, const TDicFaecher& dic) {
  const tFach* f = FindFachByKrz(fachKrz, dic);
  return f ? f->ID : -1;
}

QString FachKrzFromDic(int id, const TDicFaecher& dic) {
  const tFach* f = DicFindByID(dic, id);
  return f ? f->FachKrz : QString();
}

int FachgruppeIDFromDic(int id, const TDicFaecher& dic) {
  const tFach* f = DicFindByID(dic, id);
  return f ? f->Fachgruppe_ID : -1;
}

QString FachBezFromDic(int id, const TDicFaecher& dic) {
  const tFach* f = DicFindByID(dic, id);
  return f ? f->Bezeichnung : QString();
}

// Gives back the spelling as stored: a lookup with "de" for a subject stored as "DE" returns "DE",
// and an empty text when no subject matches.
QString FachKrzFromDicByKrz(const QString& fachKrz, const TDicFaecher& dic) {
  const tFach* f = FindFachByKrz(fachKrz, dic);
  return f ? f->FachKrz : QString();
}

QString FachBezFromDicByKrz(const QString& fachKrz, const TDicFaecher& dic) {
  const tFach* f = FindFachByKrz(fachKrz, dic);
  return f ? f->Bezeichnung : QString();
}

// --- classes -------------------------------------------------------------------------

int KlasseIDFromDic(const QString& klasse, const TDicKlassen* dic) {
  // A null dictionary is answered like a miss, so callers without one can pass nullptr instead of
  // an empty map.
  if (!dic) return -1;
  const tKlasse* k = FindKlasseByKrz(klasse, *dic);
  return k ? k->ID : -1;
}

QString KlasseKrzFromDic(int id, const TDicKlassen& dic) {
  const tKlasse* k = DicFindByID(dic, id);
  return k ? k->Kuerzel : QString();
}

QString KlassenlehrerFromDicByID(int id, const TDicKlassen& dic) {
  const tKlasse* k = DicFindByID(dic, id);
  return k ? k->KlassenlehrerKrz : QString();
}

QString StvKlassenlehrerFromDicByID(int id, const TDicKlassen& dic) {
  const tKlasse* k = DicFindByID(dic, id);
  return k ? k->StvKlassenlehrerKrz : QString();
}

QString KlasseKrzFromDicByKrz(const QString& klasse, const TDicKlassen& dic) {
  const tKlasse* k = FindKlasseByKrz(klasse, dic);
  return k ? k->Kuerzel : QString();
}

QString KlassenlehrerFromDic(const QString& klasse, const TDicKlassen& dic) {
  const tKlasse* k = FindKlasseByKrz(klasse, dic);
  return k ? k->KlassenlehrerKrz : QString();
}

QString StvKlassenlehrerFromDic(const QString& klasse, const TDicKlassen& dic) {
  const tKlasse* k = FindKlasseByKrz(klasse, dic);
  return k ? k->StvKlassenlehrerKrz : QString();
}

QString KlasseASDJahrgangFromDicByID(int id, const TDicKlassen& dic) {
  const tKlasse* k = DicFindByID(dic, id);
  return k ? k->ASDJahrgang : QString();
}

QString KlasseASDJahrgangFromDic(const QString& klasse, const TDicKlassen& dic) {
  const tKlasse* k = FindKlasseByKrz(klasse, dic);
  return k ? k->ASDJahrgang : QString();
}

bool KlasseFromDicByID(int id, const TDicKlassen& dic, tKlasse& klasse) {
  const tKlasse* k = DicFindByID(dic, id);
  klasse = k ? *k : tKlasse{};
  return k != nullptr;
}

bool KlasseFromDic(const QString& klasse, const TDicKlassen& dic, tKlasse& out) {
  const tKlasse* k = FindKlasseByKrz(klasse, dic);
  out = k ? *k : tKlasse{};
  return k != nullptr;
}

// --- year groups ---------------------------------------------------------------------

int JahrgangIDFromDicByInternKrz(const QString& internKrz, const TDicJahrgaenge& dic) {
  const tJahrgang* j = FindJahrgangByInternKrz(internKrz, dic);
  return j ? j->ID : -1;
}

int JahrgangIDFromDic(const QString& asdJahrgang, const TDicJahrgaenge* dic) {
  if (!dic) return -1;
  const tJahrgang* j = FindJahrgangByASD(asdJahrgang, *dic);
  return j ? j->ID : -1;
}

QString ASDJahrgangFromDic(int id, const TDicJahrgaenge* dic) {
  if (!dic) return QString();
  const tJahrgang* j = DicFindByID(*dic, id);
  return j ? j->ASDJahrgang : QString();
}

QString ASDJahrgangFromDicByASD(const QString& asdJahrgang, const TDicJahrgaenge& dic) {
  // Only a one-character code from 5 to 9 is padded: "7" becomes "07", while "4", "10" or "E1" are
  // looked up unchanged.
  QString code = asdJahrgang;
  if (code.size() == 1 && code.at(0) >= QLatin1Char('5') && code.at(0) <= QLatin1Char('9'))
    code.prepend(QLatin1Char('0'));
  const tJahrgang* j = FindJahrgangByASD(code, dic);
  return j ? j->ASDJahrgang : QString();
}

QString SekStufeFromDic(int id, const TDicJahrgaenge& dic) {
  const tJahrgang* j = DicFindByID(dic, id);
  return j ? j->SekStufe : QString();
}

bool IsSIJahrgangInDic(const QString& asdJahrgang, const TDicJahrgaenge& dic) {
  const tJahrgang* j = FindJahrgangByASD(asdJahrgang, dic);
  // The SI test compares the whole upper-cased SekStufe, so "si" matches but "SII" does not; the
  // SII test below only needs the text to contain "SII".
  return j && UpperStr(j->SekStufe) == QLatin1String("SI");
}

bool IsSIIJahrgangInDic(const QString& asdJahrgang, const TDicJahrgaenge& dic) {
  const tJahrgang* j = FindJahrgangByASD(asdJahrgang, dic);
  return j && UpperStr(j->SekStufe).contains(QLatin1String("SII"));
}

int NextJahrgangIDFromDic(int id, const TDicJahrgaenge& dic) {
  // -1 is the usual 'no year group' value, so it ends here without a map look-up.
  if (id == -1) return -1;
  const tJahrgang* j = DicFindByID(dic, id);
  // A missing, non-positive or self-referencing follow-up ends the chain; without the self check a
  // caller walking the chain on a year group that names itself would loop forever.
  if (!j || j->Folgejahrgang_ID <= 0 || j->Folgejahrgang_ID == id) return -1;
  // The follow-up must be a key of this same dictionary; an ID that points outside it counts as no
  // follow-up.
  return dic.contains(j->Folgejahrgang_ID) ? j->Folgejahrgang_ID : -1;
}
