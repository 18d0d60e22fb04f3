#pragma once
// Look-ups over a dictionary of master data given as a parameter: the
// planning data's own dictionaries (KibDat, see KibLookups.h) and the ones a
// Zenrol reader fills go through the same routines.
//
// A dictionary is keyed by the records' ID, so a look-up by ID is one map
// access. A look-up by a text takes the first match in key order, which is
// the lowest ID; texts compare case-insensitively (both sides upper-cased).
// Not found: -1, an empty text, or False with the record cleared.

#include <QHash>
#include <QMap>
#include <QString>

#include "core/base/TextUtils.h"
#include "core/state/KibRecords.h"

using TDicZenrolSchueler = QMap<int, tZenrolSchueler>;
using TDicZenrolKurse = QMap<int, tZenrolKurs>;
using TDicLehrer = QMap<int, tLehrer>;
using TDicFaecher = QMap<int, tFach>;
using TDicKlassen = QMap<int, tKlasse>;
using TDicJahrgaenge = QMap<int, tJahrgang>;
using TDicKursarten = QMap<int, tKursArt>;
using TDicZenrolLADaten = QMap<int, tZenrolLADaten>;

// --- the two ways of finding an entry ------------------------------------------
template <class T>
const T* DicFindByID(const QMap<int, T>& dic, int id) {
  const auto it = dic.constFind(id);
  return it == dic.cend() ? nullptr : &*it;
}

// First entry (lowest ID) whose field, upper-cased, equals the key upper-cased.
template <class T, class Get>
const T* DicFindByText(const QMap<int, T>& dic, const QString& key, Get get) {
  const QString k = UpperStr(key);
  for (auto it = dic.cbegin(); it != dic.cend(); ++it)
    if (UpperStr(get(*it)) == k) return &*it;
  return nullptr;
}

// DicFindByText for a caller that looks up thousands of texts: the entries
// by their field upper-cased, built once; each look-up (`find` with the key
// upper-cased) gives what DicFindByText gives. Valid while the dictionary
// is unchanged.
template <class T>
class DicTextIndex {
 public:
  template <class Get>
  DicTextIndex(const QMap<int, T>& dic, Get get) {
    m_index.reserve(dic.size());
    // In key order, the first entry of a text is kept: the lowest ID.
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
      const QString text = UpperStr(get(*it));
      if (!m_index.contains(text)) m_index.insert(text, &*it);
    }
  }
  const T* find(const QString& key) const { return m_index.value(UpperStr(key), nullptr); }

 private:
  QHash<QString, const T*> m_index;
};

const tLehrer* FindLehrerByKrz(const QString& kuerzel, const TDicLehrer& dic);
const tFach* FindFachByKrz(const QString& fachKrz, const TDicFaecher& dic);
const tKlasse* FindKlasseByKrz(const QString& klasse, const TDicKlassen& dic);
const tJahrgang* FindJahrgangByASD(const QString& asdJahrgang, const TDicJahrgaenge& dic);
const tJahrgang* FindJahrgangByInternKrz(const QString& internKrz, const TDicJahrgaenge& dic);

// --- teachers ----------------------------------------------------------------------
int LehrerIDFromDic(const QString& kuerzel, const TDicLehrer& dic);
QString LehrerKuerzelFromDic(int id, const TDicLehrer& dic);
bool LehrerFromDicByID(int id, const TDicLehrer& dic, tLehrer& lehrer);
bool LehrerFromDic(const QString& kuerzel, const TDicLehrer& dic, tLehrer& lehrer);

// --- subjects ----------------------------------------------------------------------
int FachIDFromDic(const QString& fachKrz, const TDicFaecher& dic);
QString FachKrzFromDic(int id, const TDicFaecher& dic);
int FachgruppeIDFromDic(int id, const TDicFaecher& dic);
QString FachBezFromDic(int id, const TDicFaecher& dic);
QString FachKrzFromDicByKrz(const QString& fachKrz, const TDicFaecher& dic);  // the code as stored
QString FachBezFromDicByKrz(const QString& fachKrz, const TDicFaecher& dic);

// --- classes -----------------------------------------------------------------------
int KlasseIDFromDic(const QString& klasse, const TDicKlassen* dic);  // -1 also without a dictionary
inline int KlasseIDFromDic(const QString& klasse, const TDicKlassen& dic) { return KlasseIDFromDic(klasse, &dic); }
QString KlasseKrzFromDic(int id, const TDicKlassen& dic);
QString KlassenlehrerFromDicByID(int id, const TDicKlassen& dic);
QString StvKlassenlehrerFromDicByID(int id, const TDicKlassen& dic);
QString KlasseKrzFromDicByKrz(const QString& klasse, const TDicKlassen& dic);  // the code as stored
QString KlassenlehrerFromDic(const QString& klasse, const TDicKlassen& dic);
QString StvKlassenlehrerFromDic(const QString& klasse, const TDicKlassen& dic);
QString KlasseASDJahrgangFromDicByID(int id, const TDicKlassen& dic);
QString KlasseASDJahrgangFromDic(const QString& klasse, const TDicKlassen& dic);
bool KlasseFromDicByID(int id, const TDicKlassen& dic, tKlasse& klasse);
bool KlasseFromDic(const QString& klasse, const TDicKlassen& dic, tKlasse& out);

// --- year groups -------------------------------------------------------------------
int JahrgangIDFromDicByInternKrz(const QString& internKrz, const TDicJahrgaenge& dic);
// -1 / empty also without a dictionary.
int JahrgangIDFromDic(const QString& asdJahrgang, const TDicJahrgaenge* dic);
QString ASDJahrgangFromDic(int id, const TDicJahrgaenge* dic);
inline int JahrgangIDFromDic(const QString& asdJahrgang, const TDicJahrgaenge& dic) {
  return JahrgangIDFromDic(asdJahrgang, &dic);
}
inline QString ASDJahrgangFromDic(int id, const TDicJahrgaenge& dic) { return ASDJahrgangFromDic(id, &dic); }
// "7" finds a year group stored as "07" (one-character codes 5 … 9 get the
// leading zero first); the code as stored, empty when not found.
QString ASDJahrgangFromDicByASD(const QString& asdJahrgang, const TDicJahrgaenge& dic);
QString SekStufeFromDic(int id, const TDicJahrgaenge& dic);
bool IsSIJahrgangInDic(const QString& asdJahrgang, const TDicJahrgaenge& dic);
bool IsSIIJahrgangInDic(const QString& asdJahrgang, const TDicJahrgaenge& dic);
// The ID of the year group that follows (its Folgejahrgang_ID, when that
// year group is in the dictionary too); -1 when there is none.
int NextJahrgangIDFromDic(int id, const TDicJahrgaenge& dic);
