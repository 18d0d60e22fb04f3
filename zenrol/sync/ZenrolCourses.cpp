/*
 * Keeps the planning courses and the Zenrol tables Kurse and KursLehrer in step. It reads visible
 * Zenrol courses and the first teacher row of each course into KibDat dictionaries, and finds a
 * course on the other side by its link ID or by its key fields. It also imports a Zenrol course
 * into the planning table, exports a planned course into Zenrol together with its additional
 * teacher, and edits or deletes Zenrol courses and clears planning links. In the central access
 * mode, every write first needs an owner number from ZenrolSchulnrEignerFuerSchreiben and carries
 * "SchulnrEigner = ?" in its condition. TZenrolAenderung compares a row as read with the new
 * values and updates only the columns that differ. Import, export and teacher writes report -1 for
 * an error, 0 for unchanged, 1 for new and 2 for changed, and each success adds a protocol line.
 */
#include "zenrol/sync/ZenrolCourses.h"

#include <QDateTime>
#include <cmath>

#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/RowReaders.h"
#include "platform/Dataset.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"
#include "zenrol/sync/ZenrolMemberships.h"

namespace {

// The texts ShowDBError puts above the database's message when a course or course-teacher access
// fails.
const QString kFehlerKurse = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse");
const QString kFehlerKursLehrer = QStringLiteral("Fehler beim Zugriff auf die Tabelle KursLehrer");

QString TN(const char* name) { return GetZenrolTableName(QString::fromLatin1(name)); }

// Read at each call, so a change of the planning period in KibDat.SchulDaten reaches the next
// query.
int Jahr() { return KibDat.SchulDaten.Schuljahr; }
int Abschnitt() { return KibDat.SchulDaten.Abschnitt; }

// Text is trimmed before it is written; a blank text becomes NULL, so "  " and "" are both stored
// as NULL.
QVariant TextOderNull(const QString& text) {
  const QString t = TrimText(text);
  return t.isEmpty() ? QVariant() : QVariant(t);
}

// Year-group codes (separated by ",", ";", "|" or blanks) as a comma list of
// their IDs; a code without a known year group is left out, so no "-1"
// ever reaches Zenrol.
QString JahrgaengeAlsIDs(const QString& codes) {
  // The separator is the first of ",", ";" and "|" that the text contains, checked in that order,
  // and a blank otherwise. Mixed separators are not split further: for "05,06;07" the split is at
  // "," only, and "06;07" is looked up as one code.
  QChar sep = u' ';
  for (QChar c : {u',', u';', u'|'})
    if (codes.contains(c)) {
      sep = c;
      break;
    }
  QStringList ids;
  for (const QString& item : codes.split(sep)) {
    const QString code = TrimText(item);
    if (code.isEmpty()) continue;
    const int id = GetJahrgangIDByASD(code);
    if (id > 0) ids << QString::number(id);
  }
  return ids.join(u',');
}

// Collects the columns of one Zenrol row whose stored value differs from the
// new one, as an UPDATE with bound values.
class TZenrolAenderung {
 public:
  // Holds the row as read. Each of text, integer and real compares one column with its new value
  // and adds a "column = ?" assignment only when they differ.
  TZenrolAenderung(const kib::SqlRows& rows, int row) : m_row(rows, row) {}

  void text(const QString& feld, const QString& wert) {
    // Trimmed texts are compared, so trailing blanks never cause a write, and a blank new value is
    // written as NULL.
    if (TrimText(m_row.asString(feld)) == TrimText(wert)) return;
    add(feld, TextOderNull(wert));
  }
  void integer(const QString& feld, qint64 wert) {
    // A stored NULL or a non-numeric value always counts as different, so a NULL column gets the
    // new value even when that value is -1 or 0.
    const QVariant alt = m_row.value(feld);
    bool ok = false;
    const qint64 a = alt.toLongLong(&ok);
    if (!alt.isNull() && ok && a == wert) return;
    add(feld, wert);
  }
  void real(const QString& feld, double wert) {
    // Values closer than 1e-9 count as equal. A stored NULL counts as equal to 0.0 (next line), so
    // an absent share is not turned into an explicit 0.
    if (std::fabs(m_row.asFloat(feld) - wert) < 1e-9 && !m_row.isNull(feld)) return;
    if (m_row.isNull(feld) && wert == 0.0) return;
    add(feld, wert);
  }
  bool changed() const { return !m_sets.isEmpty(); }
  // Runs the UPDATE on the row with that key condition.
  void post(const QString& table, const QString& where, const QVariantList& whereParams) {
    if (!changed()) return;
    QVariantList p = m_params;
    p << whereParams;
    conZenrol()->execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                             m_sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + where,
                         p);
  }

 private:
  // A column set twice keeps one assignment with the latest value, since m_sets and m_params share
  // their indexes.
  void add(const QString& feld, const QVariant& v) {
    for (int i = 0; i < m_sets.size(); ++i)
      if (m_sets[i].startsWith(feld + QStringLiteral(" ="))) {
        m_params[i] = v;
        return;
      }
    m_sets << feld + QStringLiteral(" = ?");
    m_params << v;
  }
  TZenrolRow m_row;
  QStringList m_sets;
  QVariantList m_params;
};

kib::ZenrolConnection& Con() {
  // Throws when there is no open Zenrol connection, so a write through Con() never runs silently
  // against a closed database. Every caller reaches it inside a try block or through one that is.
  kib::ZenrolConnection* c = conZenrol();
  if (!c || !c->isOpen()) throw kib::SqlError(21, QString::fromUtf8("Die Zenrol-Datenbank ist nicht geöffnet."));
  return *c;
}

// Removes every membership (performance row) of the course. In the central
// mode nothing is deleted without the owner number of the access.
bool LeereZenrolKurs(int id, const QString& kurzBez, bool prot) {
  // In the central mode, the call to ZenrolSchulnrEignerFuerSchreiben only serves as a gate:
  // without an owner number nothing is emptied. The number itself is not passed on to the global
  // LeereZenrolKurs, which gets a course record with only ID and short name.
  if (ZenrolZugriffAktiv.ZugriffTyp == ztZentral) {
    qint64 nr = 0;
    if (!ZenrolSchulnrEignerFuerSchreiben(nr)) return false;
  }
  tZenrolKurs kurs;
  kurs.ID = id;
  kurs.KurzBez = kurzBez;
  return ::LeereZenrolKurs(kurs, prot);
}

// The course-teacher row Zenrol shows for the course (lowest teacher ID):
// its teacher ID, or -1.
int ErsterKursLehrer(int kursID) {
  // Ordering by Lehrer_ID makes the first row the same one GetDicZenrolKursLehrer keeps for the
  // course. A failed query and a course without teachers both give -1.
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT Lehrer_ID FROM ") + TN("KursLehrer"), QStringLiteral("WHERE Kurs_ID = ?"),
                     QStringLiteral("ORDER BY Lehrer_ID"), *q, true, {kursID}))
    return -1;
  return q->isEmpty() ? -1 : GetFieldIntOrMinus1(q->rows(), 0, QStringLiteral("Lehrer_ID"));
}

// Deletes only the row of that teacher. Database errors from Con().execute reach the caller's try
// block, and false comes back only when the central mode has no owner number.
bool LoescheKursLehrerZeile(int kursID, int lehrerID) {
  QString sql =
      QStringLiteral("DELETE FROM ") + TN("KursLehrer") + QStringLiteral(" WHERE Kurs_ID = ? AND Lehrer_ID = ?");
  QVariantList p{kursID, lehrerID};
  if (ZenrolZugriffAktiv.ZugriffTyp == ztZentral) {
    qint64 nr = 0;
    if (!ZenrolSchulnrEignerFuerSchreiben(nr)) return false;
    sql += QStringLiteral(" AND SchulnrEigner = ?");
    p << nr;
  }
  Con().execute(sql, p);
  return true;
}

// The owner condition of a write in the central access mode.
void EignerBedingung(QString& where, QVariantList& params, qint64 nr) {
  // Outside the central mode nothing is added, so a row is matched by its key alone. In the
  // central mode callers have already returned when no owner number was found, so nr is positive
  // here.
  if (ZenrolZugriffAktiv.ZugriffTyp != ztZentral) return;
  where += QStringLiteral(" AND SchulnrEigner = ?");
  params << nr;
}

// An owner number of 0 or less is stored as NULL, as happens when neither the access nor the
// planning data gives one outside the central mode.
QVariant EignerWert(qint64 nr) { return nr > 0 ? QVariant(nr) : QVariant(); }

// A link names a Zenrol ID, and Zenrol hands a freed ID to the next new
// course: the row behind a link is the linked course only while year group,
// subject and course kind still agree, and its own name too, since a
// parallel course of the same kind agrees in all the rest. The planning file
// keeps no more of the linked course than its ID, so a course renamed on one
// side only is no longer followed either: a new Zenrol course is made and
// linked, the old one stays. Another course behind the ID is never written
// over.
bool SameCourseBehindLink(const TZenrolRow& zenrol, const tKursDaten& kurs) {
  // A NULL Fach_ID is read as -1, so it matches only a planned course whose Fach_ID is also -1.
  return TrimText(zenrol.asString(QStringLiteral("KurzBez"))) == TrimText(kurs.KurzBez) &&
         TrimText(zenrol.asString(QStringLiteral("ASDJahrgang"))) == TrimText(kurs.ASDJahrgang) &&
         zenrol.asIntOrMinus1(QStringLiteral("Fach_ID"), -1) == kurs.Fach_ID &&
         TrimText(zenrol.asString(QStringLiteral("KursartAllg"))) == TrimText(kurs.KursArt);
}

}  // namespace

// The owner number of the active access comes first. In the central mode only that number counts,
// and without it the result is false with nr 0. Otherwise the number from the planning data is
// used, and when that is not positive, nr is 0 and the result is still true. For example, outside
// the central mode, an empty access number and a planning number of 0 give nr 0, which EignerWert
// turns into NULL.
bool ZenrolSchulnrEignerFuerSchreiben(qint64& nr) {
  bool ok = false;
  nr = TrimText(ZenrolZugriffAktiv.SchulNrEigner).toLongLong(&ok);
  if (ok && nr > 0) return true;
  if (ZenrolZugriffAktiv.ZugriffTyp == ztZentral) {
    nr = 0;
    return false;
  }
  nr = KibDat.ZenrolDaten.SchulNrEigner > 0 ? KibDat.ZenrolDaten.SchulNrEigner : 0;
  return true;
}

// --- readers -----------------------------------------------------------------

bool GetDicZenrolKurse(bool AufProfilFiltern, bool ImportAktLA) {
  // Only visible courses ('+') are read, ordered by ID; with ImportAktLA only those of the
  // planning year and section. After the course dictionary is filled, the teacher dictionary is
  // read again, and the first teacher's short name and share go into Zusatzkraft and WochenstdZK.
  // The result reflects the course read alone: if the teacher read fails, its dictionary is empty
  // (it is cleared first) and no course gets a teacher.
  auto q = CreateZenrolQuery(zcForwardOnly, AufProfilFiltern);
  QString where = QStringLiteral("WHERE Sichtbar = '+'");
  QVariantList p;
  if (ImportAktLA) {
    where += QStringLiteral(" and Jahr = ? and Abschnitt = ?");
    p << Jahr() << Abschnitt();
  }
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("Kurse"), where, QStringLiteral("ORDER BY ID"), *q, true, p))
    return false;
  const bool ok = FillDicZenrolKurse(q->rows(), KibDat.dicZenrolKurse, &KibDat.dicFaecher, &KibDat.dicJahrgaenge);
  GetDicZenrolKursLehrer();
  for (auto it = KibDat.dicZenrolKurse.begin(); it != KibDat.dicZenrolKurse.end(); ++it) {
    const auto kl = KibDat.dicZenrolKursLehrer.constFind(it.key());
    if (kl == KibDat.dicZenrolKursLehrer.constEnd()) continue;
    it->Zusatzkraft = kl->Lehrer_Krz;
    it->WochenstdZK = kl->Anteil;
  }
  return ok;
}

bool GetDicZenrolKursLehrer() {
  // The dictionary is cleared first, so a failed query leaves it empty rather than stale.
  KibDat.dicZenrolKursLehrer.clear();
  auto q = CreateZenrolQuery(zcForwardOnly);
  // A fixed order, so that "the first row" of a course is always the same.
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("KursLehrer"), QString(),
                     QStringLiteral("ORDER BY Kurs_ID, Lehrer_ID"), *q, true))
    return false;
  return ReadRows(q->rows(), kFehlerKursLehrer, [](const TZenrolRow& r) {
    tZenrolKursLehrer kl;
    kl.Kurs_ID = r.asIntOrMinus1(QStringLiteral("Kurs_ID"));
    // Because the rows come ordered by Kurs_ID and Lehrer_ID, only the lowest teacher of each
    // course is kept. For example, with rows (7, 12) and (7, 4), teacher 4 stays.
    if (KibDat.dicZenrolKursLehrer.contains(kl.Kurs_ID)) return;
    kl.Lehrer_ID = r.asIntOrMinus1(QStringLiteral("Lehrer_ID"));
    kl.Anteil = r.asFloat(QStringLiteral("Anteil"));
    kl.Lehrer_Krz = LehrerKuerzelFromDic(kl.Lehrer_ID, KibDat.dicLehrer);
    KibDat.dicZenrolKursLehrer.insert(kl.Kurs_ID, kl);
  });
}

// --- finding -------------------------------------------------------------------

TSqlFilter GetZenrolKursFilterKey(const tKursDaten& kurs, bool byKey) {
  // With a link and !byKey, the course is searched by its Zenrol ID in the planning year and
  // section. Otherwise it is searched by short name, subject, year group, weekly hours, general
  // course kind and teacher, also in the planning period. The condition starts with "WHERE", and
  // Params follow the placeholders in order.
  TSqlFilter f;
  if (kurs.RK_ID > 0 && !byKey) {
    f.Where = QStringLiteral("WHERE ID = ? AND Jahr = ? AND Abschnitt = ?");
    f.Params = {kurs.RK_ID, Jahr(), Abschnitt()};
    return f;
  }
  f.Where = QStringLiteral("WHERE KurzBez = ? AND Jahr = ? AND Abschnitt = ? AND Fach_ID = ?");
  f.Params = {TrimText(kurs.KurzBez), Jahr(), Abschnitt(), kurs.Fach_ID};
  // An empty year group matches both NULL and '' in Zenrol, because either may stand for "none"
  // there.
  if (TrimText(kurs.ASDJahrgang).isEmpty()) {
    f.Where += QStringLiteral(" AND ((ASDJahrgang IS NULL) or (ASDJahrgang = ''))");
  } else {
    f.Where += QStringLiteral(" AND ASDJahrgang = ?");
    f.Params << TrimText(kurs.ASDJahrgang);
  }
  f.Where += QStringLiteral(" AND WochenStd = ? AND KursartAllg = ? AND LehrerKrz = ?");
  f.Params << kurs.WochenStd << TrimText(kurs.KursArt) << TrimText(kurs.LehrerKrz);
  return f;
}

TSqlFilter GetKursFilter(const tZenrolKurs& kurs, bool byKey) {
  // Builds a filter for the planning table. Unlike the Zenrol filter, it has no "WHERE" prefix and
  // no year or section. An empty year group sets no condition, so it matches a course of any year
  // group, and the Zenrol KursartAllg is compared with the planning column Kursart.
  TSqlFilter f;
  if (kurs.Kurs_ID > 0 && !byKey) {
    f.Where = QStringLiteral("ID = ?");
    f.Params = {kurs.Kurs_ID};
    return f;
  }
  f.Where = QStringLiteral("KurzBez = ? AND Fach_ID = ?");
  f.Params = {TrimText(kurs.KurzBez), kurs.Fach_ID};
  if (!TrimText(kurs.ASDJahrgang).isEmpty()) {
    f.Where += QStringLiteral(" AND ASDJahrgang = ?");
    f.Params << TrimText(kurs.ASDJahrgang);
  }
  f.Where += QStringLiteral(" AND WochenStd = ? AND Kursart = ? AND LehrerKrz = ?");
  f.Params << kurs.WochenStd << TrimText(kurs.KursartAllg) << TrimText(kurs.LehrerKrz);
  return f;
}

bool FindKursInZenrolKurse(const tKursDaten& kurs, TZenrolQuery& query) {
  const QString sql = QStringLiteral("SELECT * FROM ") + TN("Kurse");
  try {
    // A linked course gets two passes: first by its ID, then by key. An unlinked course goes
    // straight to the key filter in the first pass and skips the second. For example, with RK_ID
    // 40 where Zenrol's row 40 is now another course, SameCourseBehindLink rejects it and the key
    // pass may find the course under another ID, which the caller then takes as the course's ID.
    for (bool byKey : {false, true}) {
      if (byKey && kurs.RK_ID <= 0) break;
      const TSqlFilter f = GetZenrolKursFilterKey(kurs, byKey);
      query.SQL = QStringList{sql, u' ' + f.Where};
      query.Params = f.Params;
      if (ZenrolZugriffAktiv.ZugriffTyp == ztZentral) {
        qint64 nr = 0;
        ZenrolSchulnrEignerFuerSchreiben(nr);
        query.SQL << QStringLiteral(" AND SchulnrEigner = ?");
        query.Params << nr;
      }
      query.SQL << QStringLiteral(" ORDER BY ID");
      query.open();
      if (query.isEmpty()) continue;
      if (!byKey && kurs.RK_ID > 0 && !SameCourseBehindLink(TZenrolRow(query.rows(), 0), kurs)) continue;
      return true;
    }
    // When nothing is found, the query is left open over the whole table, so callers that check
    // isActive can still tell a miss from a database error.
    OpenQryZenrol(sql, QString(), QStringLiteral("ORDER BY ID"), query, true);
    return false;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage in der Tabelle Kurse"), e);
    return false;
  }
}

bool FindZenrolKursInKurse(TDMKib& dm, const tZenrolKurs& kurs, kib::Dataset& query) {
  try {
    // Same two passes as the Zenrol search, by Zenrol ID first and then by key, but without
    // checking that the row found still matches. On a miss the dataset is reopened over the whole
    // planning table, so the import can append the new course to it.
    for (bool byKey : {false, true}) {
      if (byKey && kurs.Kurs_ID <= 0) break;
      const TSqlFilter f = GetKursFilter(kurs, byKey);
      query.open(dm.conKib, dm.GetKibTN(QStringLiteral("Kurse")), QStringLiteral("ID"), f.Where, QStringLiteral("ID"),
                 f.Params);
      if (!query.isEmpty()) return true;
    }
    query.open(dm.conKib, dm.GetKibTN(QStringLiteral("Kurse")), QStringLiteral("ID"), QString(), QStringLiteral("ID"));
    return false;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage in der Tabelle Kurse"), e);
    return false;
  }
}

bool ExistZenrolKurs(const tKursDaten& kurs, int& id) {
  id = -1;
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!FindKursInZenrolKurse(kurs, *q)) return false;
  // The ID comes from the first row found. That may be a row other than RK_ID, when the key pass
  // found it.
  id = GetFieldIntOrMinus1(q->rows(), 0, QStringLiteral("ID"));
  return true;
}

qint64 GetNextZenrolKurseID() {
  try {
    // -1 stands for a failed read; the error is already shown.
    return GetNextZenrolID(Con(), TN("Kurse"), QStringLiteral("ID"));
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurse, e);
    return -1;
  }
}

// --- import into the planning table ---------------------------------------------

int ImportKursFromZenrolKurs(TDMKib& dm, const tZenrolKurs& zk, int& KI, QString& text, bool verknuepfen) {
  // Result 3 means the planned course exists but is hidden: it is left as it is. Result 2 or 0
  // means it was found and was changed or is equal; only a real change is posted. Result 1 means a
  // new course was appended with its ID stored in KI, which is set only in this case. Result -1
  // means an error, with `text` set and no protocol line. The link RK_ID is written only with
  // `verknuepfen`.
  const QString prefix = QStringLiteral("Kursimport aus Zenrol-Kurs: ") + QString::number(zk.ID) +
                         QStringLiteral(", ") + zk.KurzBez + QStringLiteral(": ");
  int result = -1;
  try {
    std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(false);
    if (!dm.conKib.isOpen()) {
      text = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse.");
      return -1;
    }
    const bool found = FindZenrolKursInKurse(dm, zk, *q);
    if (!q->isActive()) {
      text = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse.");
      return -1;
    }
    // A missing subject short name is taken from the planning subject table by Fach_ID.
    const QString fachKrz = zk.FachKrz.isEmpty() ? GetFachKrzByID(zk.Fach_ID) : zk.FachKrz;
    if (found && TrimText(q->value(QStringLiteral("Sichtbar")).toString()) != QLatin1String("+")) {
      result = 3;
    } else if (found) {
      q->edit();
      bool changed = false;
      if (verknuepfen) dm.UpdateIntFeld(QStringLiteral("RK_ID"), zk.ID, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("KursArt"), zk.KursartAllg, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("KurzBez"), zk.KurzBez, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("FachKrz"), fachKrz, changed, *q);
      dm.UpdateIntFeld(QStringLiteral("Fach_ID"), zk.Fach_ID, changed, *q);
      dm.UpdateIntFeld(QStringLiteral("WochenStd"), zk.WochenStd, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("LehrerKrz"), zk.LehrerKrz, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("Zusatzkraft"), zk.Zusatzkraft, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("Fortschreibungsart"), zk.Fortschreibungsart, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("Zeugnisbez"), zk.Zeugnisbez, changed, *q);
      dm.UpdateFloatFeld(QStringLiteral("WochenstdKL"), zk.WochenstdKL, changed, *q);
      // The share of the additional teacher follows Zenrol on every import,
      // not only when the course is made.
      dm.UpdateFloatFeld(QStringLiteral("WochenstdZK"), zk.WochenstdZK, changed, *q);
      // A year group ID of 0 or less is stored as -1 when an existing course is edited, but as
      // NULL when a new course is made (below).
      dm.UpdateIntFeld(QStringLiteral("Jahrgang_ID"), zk.Jahrgang_ID > 0 ? zk.Jahrgang_ID : -1, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("ASDJahrgang"), zk.ASDJahrgang, changed, *q);
      dm.UpdateTextFeld(QStringLiteral("Jahrgaenge"), zk.Jahrgaenge, changed, *q);
      dm.UpdateIntFeld(QStringLiteral("Sortierung"), zk.Sortierung, changed, *q);
      if (changed) {
        q->post();
        result = 2;
      } else {
        q->cancel();
        result = 0;
      }
    } else {
      // The ID is taken before append, so a failed ID read leaves the dataset unchanged.
      const int id = dm.GetNextKurseID();
      if (id <= 0) {
        text = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse.");
        return -1;
      }
      q->append();
      q->setValue(QStringLiteral("ID"), id);
      q->setValue(QStringLiteral("Min"), 0);
      q->setValue(QStringLiteral("Max"), 30);
      q->setValue(QStringLiteral("Sichtbar"), QStringLiteral("+"));
      q->setValue(QStringLiteral("Farbe"), 0xFFFFFF);
      if (verknuepfen) q->setValue(QStringLiteral("RK_ID"), zk.ID);
      q->setValue(QStringLiteral("KursArt"), TextOderNull(zk.KursartAllg));
      q->setValue(QStringLiteral("KurzBez"), TextOderNull(zk.KurzBez));
      q->setValue(QStringLiteral("FachKrz"), TextOderNull(fachKrz));
      q->setValue(QStringLiteral("Fach_ID"), zk.Fach_ID);
      q->setValue(QStringLiteral("WochenStd"), zk.WochenStd);
      q->setValue(QStringLiteral("LehrerKrz"), TextOderNull(zk.LehrerKrz));
      q->setValue(QStringLiteral("Zusatzkraft"), TextOderNull(zk.Zusatzkraft));
      q->setValue(QStringLiteral("Fortschreibungsart"), TextOderNull(zk.Fortschreibungsart));
      q->setValue(QStringLiteral("Zeugnisbez"), TextOderNull(zk.Zeugnisbez));
      q->setValue(QStringLiteral("WochenstdKL"), zk.WochenstdKL);
      q->setValue(QStringLiteral("WochenstdZK"), zk.WochenstdZK);
      q->setValue(QStringLiteral("Jahrgang_ID"), zk.Jahrgang_ID > 0 ? QVariant(zk.Jahrgang_ID) : QVariant());
      q->setValue(QStringLiteral("ASDJahrgang"), TextOderNull(zk.ASDJahrgang));
      q->setValue(QStringLiteral("Jahrgaenge"), TextOderNull(zk.Jahrgaenge));
      q->setValue(QStringLiteral("Sortierung"), zk.Sortierung);
      q->setValue(QStringLiteral("Update"), NowStampText());
      q->post();
      KI = id;
      result = 1;
    }
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerKurse, e);
    text = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse.");
    return -1;
  }
  switch (result) {
    case 0:
      text = QStringLiteral("keine Unterschiede, keine Speicherung notwendig.");
      break;
    case 1:
      text = QStringLiteral("Neuer Kurs wurde angelegt.");
      break;
    case 2:
      text = QStringLiteral("Kursdaten wurden bearbeitet und gespeichert.");
      break;
    case 3:
      text = QStringLiteral("Nicht sichtbare Kursdaten gefunden, Daten wurden nicht bearbeitet.");
      break;
    default:
      break;
  }
  AddProtokollEintrag(prefix + text);
  return result;
}

// --- export into Zenrol -------------------------------------------------------

int ExportKursToZenrolKurse(TDMKib& dm, const tKursDaten& kd, int& zenrolID, QString& text) {
  // Needs an open Zenrol connection and, in the central mode, an owner number; otherwise it
  // returns -1 before any read. A course found in Zenrol gets only its differing columns updated,
  // within the owner condition. A course not found is inserted as visible in the planning year and
  // section with the next free ID. After that, the planned course is linked to the Zenrol ID used,
  // and the additional teacher is brought in line.
  const QString sID = kd.sID.isEmpty() ? QString::number(kd.ID) : kd.sID;
  const QString prefix =
      QStringLiteral("ZenrolKurs - Import aus Kurs: ") + sID + QStringLiteral(", ") + kd.KurzBez + QStringLiteral(": ");
  const QString fehlerText = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse.");
  zenrolID = -1;
  qint64 eigner = 0;
  if (!conZenrol() || !conZenrol()->isOpen() || !ZenrolSchulnrEignerFuerSchreiben(eigner)) {
    text = fehlerText;
    return -1;
  }
  int result = -1;
  const QString table = TN("Kurse");
  try {
    auto q = CreateZenrolQuery(zcKeyset);
    const bool found = FindKursInZenrolKurse(kd, *q);
    if (!q->isActive()) {
      text = fehlerText;
      return -1;
    }
    const QString jahrgaenge = JahrgaengeAlsIDs(kd.Jahrgaenge);
    if (found) {
      // The ID comes from the row found, not from kd.RK_ID, so a course found by key is linked to
      // its actual Zenrol ID below.
      zenrolID = GetFieldIntOrMinus1(q->rows(), 0, QStringLiteral("ID"));
      TZenrolAenderung a(q->rows(), 0);
      a.text(QStringLiteral("KurzBez"), kd.KurzBez);
      if (kd.Jahrgang_ID > 0) a.integer(QStringLiteral("Jahrgang_ID"), kd.Jahrgang_ID);
      a.text(QStringLiteral("KursartAllg"), kd.KursArt);
      a.text(QStringLiteral("ASDJahrgang"), kd.ASDJahrgang);
      a.integer(QStringLiteral("Fach_ID"), kd.Fach_ID);
      a.integer(QStringLiteral("WochenStd"), kd.WochenStd);
      a.text(QStringLiteral("LehrerKrz"), kd.LehrerKrz);
      a.text(QStringLiteral("Fortschreibungsart"), kd.FortschreibungsArt);
      a.real(QStringLiteral("WochenstdKL"), kd.WochenstdKL);
      a.text(QStringLiteral("Jahrgaenge"), jahrgaenge);
      a.text(QStringLiteral("Zeugnisbez"), kd.ZeugnisBez);
      a.integer(QStringLiteral("Sortierung"), kd.Sortierung);
      // A positive owner number is also written into the row, so a course without an owner gets
      // the owner of the writing access.
      if (eigner > 0) a.integer(QStringLiteral("SchulnrEigner"), eigner);
      QString where = QStringLiteral("ID = ?");
      QVariantList wp{zenrolID};
      EignerBedingung(where, wp, eigner);
      a.post(table, where, wp);
      result = a.changed() ? 2 : 0;
    } else {
      zenrolID = static_cast<int>(GetNextZenrolID(Con(), table, QStringLiteral("ID")));
      Con().execute(
          QStringLiteral("INSERT INTO ") + table +
              QStringLiteral(" (ID, Jahr, Abschnitt, KursartAllg, Sichtbar, KurzBez, Jahrgang_ID, ASDJahrgang, "
                             "Fach_ID, WochenStd, LehrerKrz, Fortschreibungsart, WochenstdKL, Jahrgaenge, "
                             "Zeugnisbez, Sortierung, SchulnrEigner) VALUES (?, ?, ?, ?, '+', ?, ?, ?, ?, ?, "
                             "?, ?, ?, ?, ?, ?, ?)"),
          {zenrolID, Jahr(), Abschnitt(), TextOderNull(kd.KursArt), TextOderNull(kd.KurzBez),
           kd.Jahrgang_ID > 0 ? QVariant(kd.Jahrgang_ID) : QVariant(), TextOderNull(kd.ASDJahrgang), kd.Fach_ID,
           kd.WochenStd, TextOderNull(kd.LehrerKrz), TextOderNull(kd.FortschreibungsArt), kd.WochenstdKL,
           TextOderNull(jahrgaenge), TextOderNull(kd.ZeugnisBez), kd.Sortierung, EignerWert(eigner)});
      result = 1;
    }
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerKurse, e);
    text = fehlerText;
    return -1;
  }
  switch (result) {
    case 0:
      text = QStringLiteral("Zenrol-Kurs: keine Unterschiede, keine Speicherung notwendig.");
      break;
    case 1:
      text = QStringLiteral("Neuer Zenrol-Kurs wurde angelegt.");
      break;
    default:
      text = QStringLiteral("Zenrol-Kurs: Daten wurden bearbeitet und gespeichert.");
      break;
  }
  AddProtokollEintrag(prefix + text);

  // The planned course keeps the link to its Zenrol course.
  if (kd.ID > 0 && kd.RK_ID != zenrolID && dm.conKib.isOpen()) {
    try {
      dm.conKib.execute(QStringLiteral("UPDATE ") + dm.GetKibTN(QStringLiteral("Kurse")) +
                            QStringLiteral(" SET RK_ID = ?1 WHERE ID = ?2"),
                        {zenrolID, kd.ID});
      const auto it = KibDat.dicKursDaten.find(kd.ID);
      if (it != KibDat.dicKursDaten.end()) it->RK_ID = zenrolID;
    } catch (const std::exception& e) {
      ShowDBError(prefix + QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse."), e);
    }
  }

  // A changed or removed additional teacher must reach Zenrol too: the row
  // Zenrol shows for the course is replaced, other teachers' rows stay.
  const QString zk = TrimText(kd.Zusatzkraft);
  // neuID is -1 both for no additional teacher and for a short name unknown to the teacher
  // dictionary.
  const int neuID = zk.isEmpty() ? -1 : LehrerIDFromDic(zk, KibDat.dicLehrer);
  const int altID = ErsterKursLehrer(zenrolID);
  // The shown teacher row is removed when a different teacher is wanted, or none at all, but not
  // when an unknown short name is given. For example, row 4 with an empty Zusatzkraft is deleted
  // and nothing is inserted. Row 4 with an unknown short name stays, and EditKursLehrer gives -2.
  // With rows 4 and 9 and teacher 9 wanted, row 4 goes and row 9 gets the new share.
  if (altID > 0 && altID != neuID && (zk.isEmpty() || neuID > 0)) {
    try {
      LoescheKursLehrerZeile(zenrolID, altID);
      AddProtokollEintrag(QStringLiteral("ZenrolKursLehrer - Import: ") + QString::number(zenrolID) +
                          QStringLiteral(", ") + LehrerKuerzelFromDic(altID, KibDat.dicLehrer) +
                          QStringLiteral(": Kurslehrerdaten wurden gelöscht."));
    } catch (const std::exception& e) {
      ShowDBError(QStringLiteral("ZenrolKursLehrer - Import: ") + QString::number(zenrolID) + QStringLiteral(", ") +
                      zk + QStringLiteral(": ") + kFehlerKursLehrer,
                  e);
    }
  }
  if (!zk.isEmpty()) EditKursLehrer(zenrolID, zk, kd.WochenstdZK);
  return result;
}

// --- course teachers -----------------------------------------------------------

int EditKursLehrer(int kursID, const QString& sZK, double anteil) {
  // Returns -2 for an empty or unknown teacher short name, before anything is read. Returns -1 for
  // a missing owner number or a database error. Otherwise it returns 0, 1 or 2, and only the share
  // of an existing row is compared and updated.
  const QString zk = TrimText(sZK);
  const int lehrerID = zk.isEmpty() ? -1 : LehrerIDFromDic(zk, KibDat.dicLehrer);
  if (lehrerID <= 0) return -2;
  const QString prefix = QStringLiteral("ZenrolKursLehrer - Import: ") + QString::number(kursID) +
                         QStringLiteral(", ") + zk + QStringLiteral(": ");
  qint64 eigner = 0;
  if (!ZenrolSchulnrEignerFuerSchreiben(eigner)) return -1;
  int result = -1;
  try {
    const QString table = TN("KursLehrer");
    auto q = CreateZenrolQuery(zcKeyset);
    if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + table,
                       QStringLiteral("WHERE (Kurs_ID = ?) AND (Lehrer_ID = ?)"), QString(), *q, true,
                       {kursID, lehrerID}))
      return -1;
    if (q->isEmpty()) {
      Con().execute(QStringLiteral("INSERT INTO ") + table +
                        QStringLiteral(" (Kurs_ID, Lehrer_ID, Anteil, SchulnrEigner) VALUES (?, ?, ?, ?)"),
                    {kursID, lehrerID, anteil, EignerWert(eigner)});
      result = 1;
    } else {
      TZenrolAenderung a(q->rows(), 0);
      a.real(QStringLiteral("Anteil"), anteil);
      QString where = QStringLiteral("Kurs_ID = ? AND Lehrer_ID = ?");
      QVariantList wp{kursID, lehrerID};
      EignerBedingung(where, wp, eigner);
      a.post(table, where, wp);
      result = a.changed() ? 2 : 0;
    }
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerKursLehrer, e);
    return -1;
  }
  // The texts are indexed by the result, and only 0, 1 and 2 reach this line because every error
  // returns earlier.
  static const char* const texte[] = {"Kurslehrerdaten: Keine Unterschiede, keine Speicherung notwendig.",
                                      "Neue Kurslehrerdaten wurden angelegt.",
                                      "Kurslehrerdaten wurden bearbeitet und gespeichert."};
  AddProtokollEintrag(prefix + QString::fromUtf8(texte[result]));
  return result;
}

// Deletes every teacher row of the course; in the central mode only the rows of the writing owner.
// A missing owner number gives false before any statement runs.
bool DeleteKursLehrer(int kursID) {
  try {
    QString where = QStringLiteral("Kurs_ID = ?");
    QVariantList p{kursID};
    qint64 eigner = 0;
    if (!ZenrolSchulnrEignerFuerSchreiben(eigner)) return false;
    EignerBedingung(where, p, eigner);
    Con().execute(QStringLiteral("DELETE FROM ") + TN("KursLehrer") + QStringLiteral(" WHERE ") + where, p);
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("ZenrolKursLehrer - löschen: ") + QString::number(kursID) + QStringLiteral(": ") +
                    kFehlerKursLehrer,
                e);
    return false;
  }
}

// --- editing and deleting Zenrol courses ----------------------------------------

bool EditZenrolKurs(const tZenrolKurs& zk, bool KursBelegungLoeschen, QChar Mode, bool AufLDUebertragen) {
  // Mode '-' deletes and 'e' edits; any other mode gives false. The course is read by ID, and a
  // course that is missing in Zenrol gives false without a protocol line.
  if (Mode != u'-' && Mode != u'e') return false;
  qint64 eigner = 0;
  if (!ZenrolSchulnrEignerFuerSchreiben(eigner)) return false;
  const QString table = TN("Kurse");
  auto q = CreateZenrolQuery(zcKeyset);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + table, QStringLiteral("WHERE ID = ?"), QString(), *q, true,
                     {zk.ID}))
    return false;
  if (q->isEmpty()) return false;
  const QString prefix =
      (Mode == u'-' ? QStringLiteral("Zenrol-Kurs - löschen: ") : QStringLiteral("Zenrol-Kurs - ändern: ")) +
      QString::number(zk.ID) + QStringLiteral(", ") + zk.KurzBez + QStringLiteral(": ");
  QString where = QStringLiteral("ID = ?");
  QVariantList wp{zk.ID};
  EignerBedingung(where, wp, eigner);
  try {
    // Deleting goes in order: memberships (when requested), then teacher rows, then the course
    // row. The course row is deleted only after the earlier steps succeeded.
    if (Mode == u'-') {
      if (KursBelegungLoeschen && !LeereZenrolKurs(zk.ID, zk.KurzBez, true)) return false;
      if (!DeleteKursLehrer(zk.ID)) return false;
      Con().execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + where, wp);
      AddProtokollEintrag(prefix + QStringLiteral("Kursdaten wurden gelöscht."));
      return true;
    }
    TZenrolAenderung a(q->rows(), 0);
    a.text(QStringLiteral("KurzBez"), zk.KurzBez);
    if (zk.Jahrgang_ID > 0) a.integer(QStringLiteral("Jahrgang_ID"), zk.Jahrgang_ID);
    a.text(QStringLiteral("ASDJahrgang"), zk.ASDJahrgang);
    // An edited general course kind is kept, as the export keeps it.
    a.text(QStringLiteral("KursartAllg"), zk.KursartAllg);
    a.integer(QStringLiteral("Fach_ID"), zk.Fach_ID);
    a.integer(QStringLiteral("WochenStd"), zk.WochenStd);
    a.text(QStringLiteral("LehrerKrz"), zk.LehrerKrz);
    a.text(QStringLiteral("Fortschreibungsart"), zk.Fortschreibungsart);
    a.real(QStringLiteral("WochenstdKL"), zk.WochenstdKL);
    a.text(QStringLiteral("Jahrgaenge"), JahrgaengeAlsIDs(zk.Jahrgaenge));
    a.text(QStringLiteral("Zeugnisbez"), zk.Zeugnisbez);
    a.integer(QStringLiteral("Sortierung"), zk.Sortierung);
    if (eigner > 0) a.integer(QStringLiteral("SchulnrEigner"), eigner);
    if (a.changed()) {
      a.post(table, where, wp);
      // Performance rows are updated only when the course itself changed. A Sortierung of 0 is
      // written to them as 32000. The parameters follow the placeholders: the four SET values
      // first, then Kurs_ID, then the owner number.
      if (AufLDUebertragen) {
        const QString ldPrefix = QString::fromUtf8("Zenrol-Schülerleistungsdaten - aktualisieren [") +
                                 QString::number(zk.ID) + QStringLiteral(", ") + zk.KurzBez + QStringLiteral("]: ");
        try {
          QString ldWhere = QStringLiteral("Kurs_ID = ?");
          QVariantList p{zk.Fach_ID, TextOderNull(zk.LehrerKrz), zk.WochenStd,
                         zk.Sortierung == 0 ? 32000 : zk.Sortierung, zk.ID};
          EignerBedingung(ldWhere, p, eigner);
          Con().execute(
              QStringLiteral("UPDATE ") + TN("SchuelerLeistungsdaten") +
                  QStringLiteral(" SET Fach_ID = ?, FachLehrer = ?, Wochenstunden = ?, Sortierung = ? WHERE ") +
                  ldWhere,
              p);
          AddProtokollEintrag(ldPrefix + QStringLiteral("Alle Kursdaten wurden aktualisiert."));
        } catch (const std::exception& e) {
          // The caller's transaction takes the course change back with it;
          // on some servers nothing more may run in it anyway.
          ShowDBError(ldPrefix + QStringLiteral("Fehler beim Zugriff auf die Tabelle SchuelerLeistungsdaten."), e);
          return false;
        }
      }
      AddProtokollEintrag(prefix + QString::fromUtf8("Kursdaten wurden geändert."));
    } else {
      AddProtokollEintrag(prefix + QString::fromUtf8("keine Unterschiede -> Kursdaten nicht geändert."));
    }
    // -2 (no known additional teacher) writes nothing and is no error.
    return EditKursLehrer(zk.ID, zk.Zusatzkraft, zk.WochenstdZK) != -1;
  } catch (const std::exception& e) {
    ShowDBError(prefix + QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse."), e);
    return false;
  }
}

bool LoescheAlleZenrolLAKurse(IKibProgress* Sender, const QString& Hinweis, QList<int>* geloescht) {
  if (geloescht) geloescht->clear();
  // Takes every visible course of the planning year and section, ordered by ID, in one read before
  // anything is deleted.
  auto q = CreateZenrolQuery(zcKeyset, true);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("Kurse"),
                     QStringLiteral("WHERE Sichtbar = '+' and Jahr = ? and Abschnitt = ?"),
                     QStringLiteral("ORDER BY ID"), *q, true, {Jahr(), Abschnitt()}))
    return false;
  qint64 eigner = 0;
  // Without an owner number the loop never runs. No course is deleted, the error line is
  // protocolled and the result is false.
  bool fehler = !ZenrolSchulnrEignerFuerSchreiben(eigner);
  if (Sender) Sender->StartProgress__(q->recordCount(), Hinweis);
  // Stops at the first course whose memberships, teacher rows or row could not be deleted. Courses
  // deleted before it stay deleted, and `geloescht` holds exactly their IDs.
  for (int i = 0; i < q->recordCount() && !fehler; ++i) {
    const TZenrolRow r(q->rows(), i);
    const int id = r.asIntOrMinus1(QStringLiteral("ID"));
    const QString kurzBez = r.asString(QStringLiteral("KurzBez"));
    try {
      if (!LeereZenrolKurs(id, kurzBez, false)) {
        fehler = true;
        break;
      }
      if (!DeleteKursLehrer(id)) {
        fehler = true;
        break;
      }
      QString where = QStringLiteral("ID = ?");
      QVariantList wp{id};
      EignerBedingung(where, wp, eigner);
      Con().execute(QStringLiteral("DELETE FROM ") + TN("Kurse") + QStringLiteral(" WHERE ") + where, wp);
      if (geloescht) geloescht->append(id);
    } catch (const std::exception& e) {
      ShowDBError(QStringLiteral("Zenrol-Kurs - löschen: ") + QString::number(id) + QStringLiteral(", ") + kurzBez +
                      QStringLiteral(": Fehler beim Zugriff auf die Zenrol-Tabelle Kurse"),
                  e);
      fehler = true;
    }
    // A course that raised a database error still advances the progress. One that stopped at the
    // emptying or teacher step leaves the loop before this line.
    if (Sender) Sender->AdvanceProgress__(kurzBez);
  }
  AddProtokollEintrag(fehler ? QString::fromUtf8("Fehler beim Löschen aller Zenrol-Kurse!")
                             : QString::fromUtf8("Alle Zenrol-Kurse wurden gelöscht."));
  if (Sender) Sender->StoppProgress__();
  return !fehler;
}

// --- links of planned courses ---------------------------------------------------

void UnlinkPlannedCourses(TDMKib& dm, int zenrolKursID) {
  // Clears the link in every planning course that points to this Zenrol ID. Database errors are
  // not caught here.
  dm.conKib.execute(QStringLiteral("UPDATE ") + dm.GetKibTN(QStringLiteral("Kurse")) +
                        QStringLiteral(" SET RK_ID = NULL WHERE RK_ID = ?1"),
                    {zenrolKursID});
}

void ForgetPlannedCourseLinks(int zenrolKursID) {
  for (tKursDaten& k : KibDat.dicKursDaten)
    if (k.RK_ID == zenrolKursID) k.RK_ID = -1;
}
