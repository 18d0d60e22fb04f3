/*
 * Moves values between database rows (kib::Dataset) and the in-memory pupil, wish and course
 * records, and checks course choices before they are written. The readers turn NULL, text or
 * numeric columns into typed values and throw kib::SqlError when text can't be converted. The
 * writers store sentinel values as NULL (IDs of 0 or less, integers of -1) and store flags as "+"
 * or "-", which the flag reader reads back. A course ID is looked up first in the course
 * dictionary (IsKursID) and, failing that, in table Kurse through KursAusTabelle. The checks
 * optionally show an error message and return false to stop the write.
 */
#include "core/store/RecordMapping.h"

#include <QVariant>
#include <climits>
#include <cmath>
#include <memory>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"

namespace {

constexpr int kSqliteMismatch = 20;  // SQLITE_MISMATCH

// A NULL column reads as an empty string, so NULL and empty text look the same to every caller
// that uses this helper.
QString Text(const kib::Dataset& q, const QString& feld) {
  const QVariant v = q.value(feld);
  return v.isNull() ? QString() : v.toString();
}

// Always throws; the message names the field, the offending value and the kind of value expected.
// It is [[noreturn]], so the converters below need no return after calling it.
[[noreturn]] void KeinWert(const QString& feld, const QVariant& v, const char* art) {
  throw kib::SqlError(
      kSqliteMismatch,
      QStringLiteral("Feld '%1': '%2' ist kein gültiger %3.").arg(feld, v.toString(), QString::fromUtf8(art)));
}

// A course of table Kurse that the course dictionary does not hold (it
// holds the courses of the active profile only). Empty without an open
// planning database or when there is no such course.
struct TKursAusTabelle {
  // Stays false unless a row for the ID was actually read; the two strings are then empty.
  bool gefunden = false;
  QString kursArt, fachKrz;
};

// Returns the empty result for IDs of 0 or less and when there is no open connection. The table
// name is resolved, checked and quoted before it goes into the SQL, and the ID is bound as a
// parameter; IFNULL turns NULL columns into empty strings. Only the first row is used.
TKursAusTabelle KursAusTabelle(int id) {
  TKursAusTabelle k;
  if (id <= 0 || !DMKib || !DMKib->conKib.isOpen()) return k;
  try {
    const kib::SqlRows r = DMKib->conKib.query(
        QStringLiteral("SELECT IFNULL(KursArt, ''), IFNULL(FachKrz, '') FROM ") +
            kib::SqlDb::quoteIdentifier(DMKib->conKib.checkedTableName(DMKib->GetKibTN(QStringLiteral("Kurse")))) +
            QStringLiteral(" WHERE ID = ?1"),
        {id});
    if (r.isEmpty()) return k;
    k.gefunden = true;
    k.kursArt = r.rows[0].value(0).toString();
    k.fachKrz = r.rows[0].value(1).toString();
  } catch (const std::exception&) {
    // Unreadable counts as missing: the check refuses, nothing is written.
  }
  return k;
}

// A course number given as text: the course ID, 0 for no course (empty or
// "0"), -1 when the text names no course of table Kurse.
int KursNummer(const QString& text) {
  // Traced: " 12 " gives 12 if course 12 exists, "" or "0" gives 0, and "abc", "-5" or an unknown
  // 99 give -1.
  const QString t = text.trimmed();
  if (t.isEmpty() || t == QLatin1String("0")) return 0;
  bool ok = false;
  const int id = t.toInt(&ok);
  if (!ok || id <= 0) return -1;
  // The dictionary is asked first, so table Kurse is queried only for courses outside it, such as
  // those of another profile.
  return IsKursID(id) || KursAusTabelle(id).gefunden ? id : -1;
}

}  // namespace

// --- single fields -------------------------------------------------------------

int GetKibFeldInt(const kib::Dataset& query, const QString& feld, int nullWert) {
  return KibFeldInt(query.value(feld), feld, nullWert);
}

// Integer and bool types are taken as they are (bool as 0 or 1). A double is rounded half away
// from zero by llround, so 2.5 gives 3 and -2.5 gives -3, and NaN or infinity throws. Any other
// type is parsed as trimmed text: empty text counts as NULL and "12x" throws.
int KibFeldInt(const QVariant& v, const QString& feld, int nullWert) {
  if (v.isNull()) return nullWert;
  qint64 n = 0;
  switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
      n = v.toLongLong();
      break;
    case QMetaType::Double: {
      const double d = v.toDouble();
      if (!std::isfinite(d)) KeinWert(feld, v, "Ganzzahlwert");
      n = std::llround(d);
      break;
    }
    default: {
      const QString t = v.toString().trimmed();
      if (t.isEmpty()) return nullWert;
      bool ok = false;
      n = t.toLongLong(&ok);
      if (!ok) KeinWert(feld, v, "Ganzzahlwert");
    }
  }
  // The range check runs on the 64-bit value before narrowing, so 3000000000 throws instead of
  // wrapping to a negative int.
  if (n < INT_MIN || n > INT_MAX) KeinWert(feld, v, "Ganzzahlwert");
  return static_cast<int>(n);
}

double GetKibFeldFloat(const kib::Dataset& query, const QString& feld) {
  const QVariant v = query.value(feld);
  if (v.isNull()) return 0.0;
  if (v.typeId() != QMetaType::QString) return v.toDouble();
  const QString t = v.toString().trimmed();
  if (t.isEmpty()) return 0.0;
  bool ok = false;
  const double d = QString(t).replace(u',', u'.').toDouble(&ok);
  if (!ok) KeinWert(feld, v, "Zahlenwert");
  return d;
}

// Only the exact text "+" is true; the value is not trimmed, so " +", "1" and NULL are false.
bool GetKibFeldFlag(const kib::Dataset& query, const QString& feld) { return Text(query, feld) == QLatin1String("+"); }

// Integer text counts as true when it is non-zero ("2" true, "0" false). Other text is true only
// for "+" or "true" in any case, so "ja" is false. Non-text values are true when they are non-zero
// as a double.
bool GetKibFeldBool(const kib::Dataset& query, const QString& feld) {
  const QVariant v = query.value(feld);
  if (v.isNull()) return false;
  if (v.typeId() == QMetaType::QString) {
    const QString t = v.toString().trimmed();
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (ok) return n != 0;
    return t == QLatin1String("+") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
  }
  return v.toDouble() != 0.0;
}

void SetKibFeldID(kib::Dataset& query, const QString& feld, int id) {
  // 0 and negative IDs mean no reference and are stored as NULL.
  query.setValue(feld, id > 0 ? QVariant(id) : QVariant());
}

void SetKibFeldInt(kib::Dataset& query, const QString& feld, int wert) {
  // Only -1 is stored as NULL; 0 and other negatives are written as numbers.
  query.setValue(feld, wert == -1 ? QVariant() : QVariant(wert));
}

void SetKibFeldFlag(kib::Dataset& query, const QString& feld, bool wert) {
  query.setValue(feld, wert ? QStringLiteral("+") : QStringLiteral("-"));
}

// --- sex codes ------------------------------------------------------------------

QString Geschlecht2Ziffer(const QString& geschlecht) {
  // Takes either the letter or the digit, in any case and with surrounding spaces: " M " gives
  // "3". Anything else is returned unchanged and untrimmed.
  const QString g = geschlecht.trimmed().toLower();
  if (g == QLatin1String("m") || g == QLatin1String("3")) return QStringLiteral("3");
  if (g == QLatin1String("w") || g == QLatin1String("4")) return QStringLiteral("4");
  return geschlecht;
}

QString Geschlecht2MW(const QString& geschlecht) {
  const QString g = geschlecht.trimmed().toLower();
  if (g == QLatin1String("3") || g == QLatin1String("m")) return QStringLiteral("m");
  if (g == QLatin1String("4") || g == QLatin1String("w")) return QStringLiteral("w");
  return geschlecht;
}

// Mode 1 yields digits, mode 2 yields letters, and any other mode leaves the value as it is.
QString KonvertiereGeschlecht(const QString& geschlecht, int genderMode) {
  switch (genderMode) {
    case 1:
      return Geschlecht2Ziffer(geschlecht);
    case 2:
      return Geschlecht2MW(geschlecht);
    default:
      return geschlecht;
  }
}

// --- pupils ---------------------------------------------------------------------------

void Schueler2Query(const tSchueler& schueler, kib::Dataset& query, int genderMode, const QString& idFieldName) {
  // The ID goes through SetKibFeldID, so pupil ID 0 is written as NULL. The remaining values are
  // assigned by position to the names in kSchuelerSpalten, so the order in SchuelerWerte must
  // match that list.
  SetKibFeldID(query, idFieldName, schueler.ID);
  const auto werte = SchuelerWerte(schueler, genderMode);
  for (int c = 0; c < kSchuelerSpaltenZahl; ++c) query.setValue(QString::fromLatin1(kSchuelerSpalten[c]), werte[c]);
}

std::array<QVariant, kSchuelerSpaltenZahl> SchuelerWerte(const tSchueler& schueler, int genderMode) {
  // Gender is converted here, so the row gets the form genderMode asks for, not the form held in
  // memory.
  return {schueler.Klasse,       schueler.Nachname,
          schueler.Vorname,      KonvertiereGeschlecht(schueler.Geschlecht, genderMode),
          schueler.Geburtsdatum, schueler.ASDJahrgang};
}

void GetSchuelerFromQuery(tSchueler& schueler, const kib::Dataset& query, int genderMode, const QString& idFieldName) {
  // The reset makes the fields that are skipped below keep their defaults instead of values from
  // an earlier pupil.
  schueler = tSchueler();
  schueler.ID = GetKibFeldInt(query, idFieldName);
  schueler.sID = QString::number(schueler.ID);
  schueler.Klasse = Text(query, QStringLiteral("Klasse"));
  schueler.Nachname = Text(query, QStringLiteral("Nachname"));
  schueler.Vorname = Text(query, QStringLiteral("Vorname"));
  schueler.Geschlecht = Text(query, QStringLiteral("Geschlecht"));
  schueler.Geburtsdatum = Text(query, QStringLiteral("Geburtsdatum"));
  schueler.ASDJahrgang = Text(query, QStringLiteral("ASDJahrgang"));
  // The extra columns are read only when the key column is named "ID" in any case; rows keyed by
  // another column supply only the shared columns.
  if (idFieldName.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
    schueler.Jahrgang = GetKibFeldInt(query, QStringLiteral("Jahrgang"));
    schueler.Status = GetKibFeldInt(query, QStringLiteral("Status"));
    schueler.GSEmpfehlung = Text(query, QStringLiteral("GSEmpfehlung"));
    schueler.Geloescht = GetKibFeldFlag(query, QStringLiteral("Geloescht"));
    schueler.Gesperrt = GetKibFeldFlag(query, QStringLiteral("Gesperrt"));
    schueler.FotoVorhanden = GetKibFeldFlag(query, QStringLiteral("FotoVorhanden"));
    schueler.LA_Folgeklasse = Text(query, QStringLiteral("LA_Folgeklasse"));
    schueler.LA_VersetzungKrz = Text(query, QStringLiteral("LA_VersetzungKrz"));
  }
  // Built from the stored names, for example "Meier, Anna".
  schueler.VorNachName = schueler.Nachname + QStringLiteral(", ") + schueler.Vorname;
  // Converted last, after the raw value has been read.
  schueler.Geschlecht = KonvertiereGeschlecht(schueler.Geschlecht, genderMode);
}

// Only class and names are compared with the dictionary entry of the same ID; a pupil missing from
// the dictionary counts as changed.
bool IsSchuelerUnveraendert(const tSchueler& schueler) {
  const auto it = KibDat.dicSchueler.constFind(schueler.ID);
  return it != KibDat.dicSchueler.constEnd() && it->Klasse == schueler.Klasse && it->Nachname == schueler.Nachname &&
         it->Vorname == schueler.Vorname;
}

bool FindSchuelerInDB(tSchueler& schueler) {
  if (!DMKib || !DMKib->conKib.isOpen()) return false;
  // Exact names only: a prefix search would let "Meier" find "Meierling".
  // A NULL column is the empty text the reader makes of it.
  std::unique_ptr<kib::Dataset> q = DMKib->CreateQryKib(false);
  if (!DMKib->OpenQryKib(QStringLiteral("SELECT * FROM ") + DMKib->GetKibTN(QStringLiteral("Schueler")),
                         QStringLiteral("WHERE IFNULL(Klasse, '') = ?1 AND IFNULL(Nachname, '') = ?2 "
                                        "AND IFNULL(Vorname, '') = ?3"),
                         QStringLiteral("ORDER BY ID"), *q, {schueler.Klasse, schueler.Nachname, schueler.Vorname}))
    return false;
  // Zero matches and several matches both leave found false, so an ambiguous name never selects a
  // pupil.
  bool found = false;
  if (q->recordCount() == 1) {
    q->first();
    tSchueler gefunden;
    try {
      // The dictionary's form of the pupil; a pupil the dictionary does not
      // (yet) hold is taken from the row rather than returned empty.
      if (!GetSchuelerByID(GetKibFeldInt(*q, QStringLiteral("ID")), gefunden))
        GetSchuelerFromQuery(gefunden, *q, 2, QStringLiteral("ID"));
      // Assigned only after both reads succeed, so a conversion error leaves the caller's pupil
      // untouched.
      schueler = gefunden;
      found = true;
    } catch (const std::exception&) {
      found = false;
    }
  }
  // Reached whenever the open succeeded; when the open fails, the unique_ptr still frees the
  // dataset.
  q->close();
  return found;
}

// --- wishes ---------------------------------------------------------------------------

void ClearKursWuensche(tKursWuensche& wuensche) { wuensche = tKursWuensche(); }

void GetKursWuenscheFromQuery(tKursWuensche& wuensche, const kib::Dataset& query) {
  // NULL wishes read as 0, which means no course.
  wuensche.W1 = GetKibFeldInt(query, QStringLiteral("W1"), 0);
  wuensche.W2 = GetKibFeldInt(query, QStringLiteral("W2"), 0);
  wuensche.W3 = GetKibFeldInt(query, QStringLiteral("W3"), 0);
  wuensche.ZW = GetKibFeldInt(query, QStringLiteral("ZW"), 0);
}

void KursWuensche2Query(const tKursWuensche& wuensche, kib::Dataset& query) {
  // 0 is written back as NULL, the inverse of the read above.
  SetKibFeldID(query, QStringLiteral("W1"), wuensche.W1);
  SetKibFeldID(query, QStringLiteral("W2"), wuensche.W2);
  SetKibFeldID(query, QStringLiteral("W3"), wuensche.W3);
  SetKibFeldID(query, QStringLiteral("ZW"), wuensche.ZW);
}

QString GetASDJahrgangFromQuery(const kib::Dataset& query) { return Text(query, QStringLiteral("ASDJahrgang")); }

// ZW wins over W1 to W3, and the first positive ID is taken: ZW=0, W1=0, W2=17 gives 17. Returns 0
// when no wish is set.
int GetKursWuenscheEntscheidendID(const tKursWuensche& wuensche) {
  for (int id : {wuensche.ZW, wuensche.W1, wuensche.W2, wuensche.W3})
    if (id > 0) return id;
  return 0;
}

QString GetKursWuenscheKursArt(const tKursWuensche& wuensche) {
  const int id = GetKursWuenscheEntscheidendID(wuensche);
  // "#" marks "no wish". A wished course found nowhere yields an empty string instead, because
  // KursAusTabelle returns empty fields.
  if (id <= 0) return QStringLiteral("#");
  return IsKursID(id) ? GetKursKursArtByID(id) : KursAusTabelle(id).kursArt;
}

QString GetKursWuenscheFachKrz(const tKursWuensche& wuensche) {
  const int id = GetKursWuenscheEntscheidendID(wuensche);
  if (id <= 0) return QStringLiteral("#");
  return IsKursID(id) ? GetKursFachKrzByID(id) : KursAusTabelle(id).fachKrz;
}

void SetKursWahlKursArt(const tKursWuensche& wuensche, kib::Dataset& query) {
  const QString art = GetKursWuenscheKursArt(wuensche);
  // Every course type other than DK is written as it is, including "#" and empty.
  if (art != QLatin1String("DK")) {
    query.setValue(QStringLiteral("KursArt"), art);
    return;
  }
  // A differentiation course is taken at basic or extended level; the level
  // the row already names stays.
  const QString bisher = Text(query, QStringLiteral("KursArt"));
  // Traced: a row holding "E" keeps "E"; a row holding "" or "GK" gets "DK".
  if (bisher != QLatin1String("E") && bisher != QLatin1String("G"))
    query.setValue(QStringLiteral("KursArt"), QStringLiteral("DK"));
}

// The wishes are read from the same row, so W1, W2, W3 and ZW must be set on it first, for example
// by KursWuensche2Query.
void SetKursWahlKursArtUndFach(kib::Dataset& query, bool stampTime) {
  tKursWuensche w;
  GetKursWuenscheFromQuery(w, query);
  SetKursWahlKursArt(w, query);
  query.setValue(QStringLiteral("KursFach"), GetKursWuenscheFachKrz(w));
  if (stampTime) query.setValue(QStringLiteral("Update"), NowStampText());
}

// --- courses ---------------------------------------------------------------------------

void GetKursDatenFromQuery(tKursDaten& kurs, const kib::Dataset& query) {
  // Reset first so that no field keeps a value from an earlier course.
  kurs = tKursDaten();
  kurs.SichtBar = GetKibFeldFlag(query, QStringLiteral("Sichtbar"));
  kurs.EpochU = GetKibFeldFlag(query, QStringLiteral("EpochU"));
  kurs.ID = GetKibFeldInt(query, QStringLiteral("ID"));
  kurs.sID = QString::number(kurs.ID);
  kurs.KurzBez = Text(query, QStringLiteral("KurzBez"));
  kurs.KursArt = Text(query, QStringLiteral("KursArt"));
  kurs.Fach_ID = GetKibFeldInt(query, QStringLiteral("Fach_ID"));
  kurs.FachKrz = Text(query, QStringLiteral("FachKrz"));
  kurs.WochenStd = GetKibFeldInt(query, QStringLiteral("WochenStd"));
  kurs.LehrerKrz = Text(query, QStringLiteral("LehrerKrz"));
  kurs.Zusatzkraft = Text(query, QStringLiteral("Zusatzkraft"));
  kurs.FortschreibungsArt = Text(query, QStringLiteral("Fortschreibungsart"));
  kurs.ZeugnisBez = Text(query, QStringLiteral("Zeugnisbez"));
  kurs.AufZeugnis = GetKibFeldBool(query, QStringLiteral("AufZeugnis"));
  kurs.WochenstdKL = GetKibFeldFloat(query, QStringLiteral("WochenstdKL"));
  kurs.WochenstdZK = GetKibFeldFloat(query, QStringLiteral("WochenstdZK"));
  kurs.Min = GetKibFeldInt(query, QStringLiteral("Min"));
  kurs.Max = GetKibFeldInt(query, QStringLiteral("Max"));
  kurs.Tag = Text(query, QStringLiteral("Tag"));
  kurs.Ort = Text(query, QStringLiteral("Ort"));
  kurs.Jahrgang_ID = GetKibFeldInt(query, QStringLiteral("Jahrgang_ID"));
  kurs.ASDJahrgang = Text(query, QStringLiteral("ASDJahrgang"));
  kurs.Jahrgaenge = Text(query, QStringLiteral("Jahrgaenge"));
  kurs.Farbe = GetKibFeldInt(query, QStringLiteral("Farbe"));
  kurs.RK_ID = GetKibFeldInt(query, QStringLiteral("RK_ID"));
  kurs.Sortierung = GetKibFeldInt(query, QStringLiteral("Sortierung"));
}

// Writes every column that GetKursDatenFromQuery reads except ID. AufZeugnis is written as 1 or 0,
// which GetKibFeldBool reads back as the same bool.
void KursDaten2Query(const tKursDaten& kurs, kib::Dataset& query) {
  SetKibFeldFlag(query, QStringLiteral("Sichtbar"), kurs.SichtBar);
  SetKibFeldFlag(query, QStringLiteral("EpochU"), kurs.EpochU);
  query.setValue(QStringLiteral("KurzBez"), kurs.KurzBez);
  query.setValue(QStringLiteral("KursArt"), kurs.KursArt);
  SetKibFeldID(query, QStringLiteral("Fach_ID"), kurs.Fach_ID);
  query.setValue(QStringLiteral("FachKrz"), kurs.FachKrz);
  SetKibFeldInt(query, QStringLiteral("WochenStd"), kurs.WochenStd);
  query.setValue(QStringLiteral("LehrerKrz"), kurs.LehrerKrz);
  query.setValue(QStringLiteral("Zusatzkraft"), kurs.Zusatzkraft);
  query.setValue(QStringLiteral("Fortschreibungsart"), kurs.FortschreibungsArt);
  query.setValue(QStringLiteral("Zeugnisbez"), kurs.ZeugnisBez);
  query.setValue(QStringLiteral("AufZeugnis"), kurs.AufZeugnis ? 1 : 0);
  query.setValue(QStringLiteral("WochenstdKL"), kurs.WochenstdKL);
  query.setValue(QStringLiteral("WochenstdZK"), kurs.WochenstdZK);
  SetKibFeldInt(query, QStringLiteral("Min"), kurs.Min);
  SetKibFeldInt(query, QStringLiteral("Max"), kurs.Max);
  query.setValue(QStringLiteral("Tag"), kurs.Tag);
  query.setValue(QStringLiteral("Ort"), kurs.Ort);
  SetKibFeldID(query, QStringLiteral("Jahrgang_ID"), kurs.Jahrgang_ID);
  query.setValue(QStringLiteral("ASDJahrgang"), kurs.ASDJahrgang);
  query.setValue(QStringLiteral("Jahrgaenge"), kurs.Jahrgaenge);
  SetKibFeldInt(query, QStringLiteral("Farbe"), kurs.Farbe);
  SetKibFeldID(query, QStringLiteral("RK_ID"), kurs.RK_ID);
  SetKibFeldInt(query, QStringLiteral("Sortierung"), kurs.Sortierung);
}

// --- checks -----------------------------------------------------------------------------

bool IsKursWahlFixiert(const kib::Dataset& query, bool showMessage) {
  // An inactive or empty dataset counts as not fixed, so nothing is blocked and no message
  // appears.
  if (!query.isActive() || query.isEmpty()) return false;
  if (!GetKibFeldFlag(query, QStringLiteral("Fixiert"))) return false;
  if (showMessage)
    ShowTaskMessage(QString::fromUtf8("Kurswahl ist fixiert - Änderungen nicht möglich!"), mtError, mbOK);
  return true;
}

// A valid course number or "no course" (0) is taken as it stands; only text that names no course
// number is tried as a short name.
int WunschKursID(const QString& text) {
  const int id = KursNummer(text);
  return id >= 0 ? id : GetKursIDByKurzBez(text.trimmed());
}

QString DoppelterWunschText(const QString& w1, const QString& w2, const QString& w3) {
  return DoppelterWunschText(w1, w2, w3, WunschKursID);
}

QString DoppelterWunschText(const QString& w1, const QString& w2, const QString& w3,
                            const std::function<int(const QString&)>& kurs) {
  // A wish is the course it names, however it is written: its number, or
  // its short name in any case. A text that names no course is compared as
  // it stands.
  const QString texte[3] = {w1, w2, w3};
  // Each wish is resolved once, here, instead of once per comparison.
  const int ids[3] = {kurs(w1), kurs(w2), kurs(w3)};
  auto gleich = [&](int a, int b) {
    // A blank wish never matches anything, so two empty wishes pass.
    if (texte[a].isEmpty() || texte[b].isEmpty()) return false;
    // When both wishes resolve, "12" and the short name of course 12 count as equal. When either
    // one fails to resolve, the texts are compared exactly.
    if (ids[a] > 0 && ids[b] > 0) return ids[a] == ids[b];
    return texte[a] == texte[b];
  };
  // The first wish that has a twin is reported: with w2="12", w3=" 12" and course 12 existing, the
  // message names "12".
  int doppelt = -1;
  for (int i = 0; i < 3 && doppelt < 0; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != j && gleich(i, j)) {
        doppelt = i;
        break;
      }
  if (doppelt < 0) return QString();
  return QStringLiteral("Der Kurs '") + texte[doppelt] + QString::fromUtf8("' wurde doppelt gewünscht!");
}

bool CheckWuenscheDoppelt(const QString& w1, const QString& w2, const QString& w3, bool showMessage) {
  const QString meldung = DoppelterWunschText(w1, w2, w3);
  // An empty message means no duplicate, so the check passes.
  if (meldung.isEmpty()) return true;
  if (showMessage) ShowTaskMessage(meldung, mtError, mbOK);
  return false;
}

bool CheckKursNummer(const QString& text, bool showMessage) {
  // Only numbers are accepted here: empty and "0" pass as no course, while a short name fails.
  if (KursNummer(text) >= 0) return true;
  if (showMessage)
    ShowTaskMessage(QStringLiteral("Kurs mit der Nummer <") + text + QStringLiteral("> ist nicht definiert!"), mtError,
                    mbOK);
  return false;
}
