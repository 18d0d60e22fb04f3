/*
 * Loads, stores and edits the lessons of KibDat.lstUV against the UV table, and adds derived
 * course lessons from the course tables. LoadLstUVFromDB replaces the list with every table row,
 * and InsertLessons appends a whole list in one transaction after checking the hours. EditUV adds,
 * edits or deletes one row, with deletion done by LessonRowDeletion. ChangeUV writes only the
 * fields the user changed, comparing the lesson as loaded, as wanted and as now stored. The
 * LessonColumns table ties each stored column to its label, its written value and a field copy,
 * and ApplyLessonChanges and ChangeUV both walk it. GetLstUVKurse appends course lessons with
 * negative IDs, which ChangeUV refuses to write.
 */
#include "teaching/LessonStorage.h"

#include <sqlcipher/sqlite3.h>

#include <QMap>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "teaching/LessonHelpers.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The error caption for every access to the UV table; EditUV, ChangeUV and the deletion put their
// own prefix before it.
const QString kFehlerUV = u"Fehler beim Zugriff auf die Tabelle UV"_s;

// A NULL ID reads as -1, the same unset marker the integer fields use.
qint64 ID64(const kib::Dataset& q) {
  const QVariant v = q.value(u"ID"_s);
  return v.isNull() ? -1 : v.toLongLong();
}

QString Text(const kib::Dataset& q, const QString& feld) { return q.value(feld).toString(); }

// Defaults come first, so fields the table does not hold (such as Kurs_Bez) keep their initial
// values.
void LeseUnterricht(const kib::Dataset& q, tUnterricht& ud) {
  InitUnterricht(ud);
  ud.ID = ID64(q);
  const QString art = Text(q, u"Art"_s);
  // Only the first character of Art is kept; an empty text gives a null QChar, which the writers
  // turn back into NULL.
  ud.Art = art.isEmpty() ? QChar() : art.at(0);
  ud.Klasse = Text(q, u"Klasse"_s);
  ud.Fachlehrer = Text(q, u"FachLehrer"_s);
  ud.Zusatzkraft = Text(q, u"Zusatzkraft"_s);
  ud.Kursart = Text(q, u"Kursart"_s);
  ud.KursartAllg = Text(q, u"KursartAllg"_s);
  ud.AufZeugnis = GetKibFeldFlag(q, u"AufZeugnis"_s);
  ud.VorherAbgeschl = GetKibFeldFlag(q, u"VorherAbgeschl"_s);
  ud.Fach_ID = GetKibFeldInt(q, u"Fach_ID"_s);
  ud.Kurs_ID = GetKibFeldInt(q, u"Kurs_ID"_s);
  ud.Wochenstunden = GetKibFeldInt(q, u"Wochenstunden"_s);
  ud.WochenstdZusatzkraft = GetKibFeldInt(q, u"WochenstdZusatzkraft"_s);
  ud.AnzahlSchueler = GetKibFeldInt(q, u"AnzahlSchueler"_s);
}

// An empty text is stored as NULL, as the copy from Zenrol leaves it.
QVariant TextWert(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// -1 is the unset marker and is stored as NULL: IntWert(-1) gives NULL, IntWert(0) gives 0.
QVariant IntWert(int i) { return i == -1 ? QVariant() : QVariant(i); }
// Flags are stored as the texts "+" and "-", never NULL.
QVariant FlagWert(bool b) { return b ? u"+"_s : u"-"_s; }

// A stored column of a lesson: its value as written to the table, the
// name the user knows it by, and the copy of the field from one lesson to
// another.
struct LessonColumn {
  // The table column's name, put as it stands into the SET clause of ChangeUV's UPDATE.
  QString column;
  // Heads the conflict line the user sees.
  QString label;
  // Converts like the writers do, so a comparison sees an empty text and a NULL as equal.
  QVariant (*value)(const tUnterricht&);
  // Copies just this one field, leaving the rest of the target lesson as it was.
  void (*copy)(tUnterricht& to, const tUnterricht& from);
};

// Built once. Its order is the order of the SET clauses and of the conflict lines. ID is not an
// entry, so it is never compared or copied.
const QList<LessonColumn>& LessonColumns() {
  static const QList<LessonColumn> columns = {
      {u"Art"_s, u"Art"_s, [](const tUnterricht& u) { return u.Art.isNull() ? QVariant() : QVariant(QString(u.Art)); },
       [](tUnterricht& t, const tUnterricht& f) { t.Art = f.Art; }},
      {u"Klasse"_s, u"Klasse"_s, [](const tUnterricht& u) { return TextWert(u.Klasse); },
       [](tUnterricht& t, const tUnterricht& f) { t.Klasse = f.Klasse; }},
      {u"Fach_ID"_s, u"Fach"_s, [](const tUnterricht& u) { return IntWert(u.Fach_ID); },
       [](tUnterricht& t, const tUnterricht& f) { t.Fach_ID = f.Fach_ID; }},
      {u"Kursart"_s, u"Kursart"_s, [](const tUnterricht& u) { return TextWert(u.Kursart); },
       [](tUnterricht& t, const tUnterricht& f) { t.Kursart = f.Kursart; }},
      {u"KursartAllg"_s, u"Kursart (allgemein)"_s, [](const tUnterricht& u) { return TextWert(u.KursartAllg); },
       [](tUnterricht& t, const tUnterricht& f) { t.KursartAllg = f.KursartAllg; }},
      {u"FachLehrer"_s, u"Lehrkraft"_s, [](const tUnterricht& u) { return TextWert(u.Fachlehrer); },
       [](tUnterricht& t, const tUnterricht& f) { t.Fachlehrer = f.Fachlehrer; }},
      {u"Wochenstunden"_s, u"Wochenstunden"_s, [](const tUnterricht& u) { return IntWert(u.Wochenstunden); },
       [](tUnterricht& t, const tUnterricht& f) { t.Wochenstunden = f.Wochenstunden; }},
      {u"Zusatzkraft"_s, u"Zusatzkraft"_s, [](const tUnterricht& u) { return TextWert(u.Zusatzkraft); },
       [](tUnterricht& t, const tUnterricht& f) { t.Zusatzkraft = f.Zusatzkraft; }},
      {u"WochenstdZusatzkraft"_s, u"Wochenstunden Zusatzkraft"_s,
       [](const tUnterricht& u) { return IntWert(u.WochenstdZusatzkraft); },
       [](tUnterricht& t, const tUnterricht& f) { t.WochenstdZusatzkraft = f.WochenstdZusatzkraft; }},
      {u"AufZeugnis"_s, u"Auf Zeugnis"_s, [](const tUnterricht& u) { return FlagWert(u.AufZeugnis); },
       [](tUnterricht& t, const tUnterricht& f) { t.AufZeugnis = f.AufZeugnis; }},
      {u"VorherAbgeschl"_s, u"Epochal"_s, [](const tUnterricht& u) { return FlagWert(u.VorherAbgeschl); },
       [](tUnterricht& t, const tUnterricht& f) { t.VorherAbgeschl = f.VorherAbgeschl; }},
      {u"Kurs_ID"_s, u"Kurs"_s, [](const tUnterricht& u) { return IntWert(u.Kurs_ID); },
       [](tUnterricht& t, const tUnterricht& f) { t.Kurs_ID = f.Kurs_ID; }},
      {u"AnzahlSchueler"_s, u"Anzahl Schüler"_s, [](const tUnterricht& u) { return IntWert(u.AnzahlSchueler); },
       [](tUnterricht& t, const tUnterricht& f) { t.AnzahlSchueler = f.AnzahlSchueler; }},
  };
  return columns;
}

// A column's value as the user reads it: the subject by its code, an
// unset value as "(leer)", a flag as "ja"/"nein".
QString ShownValue(const LessonColumn& c, const tUnterricht& u) {
  // Only a set subject is shown by its code; an unset Fach_ID falls through and shows "(leer)",
  // because IntWert(-1) is null.
  if (c.column == u"Fach_ID"_s && u.Fach_ID != -1) return GetFachKrzByID(u.Fach_ID);
  if (c.column == u"AufZeugnis"_s) return u.AufZeugnis ? u"ja"_s : u"nein"_s;
  if (c.column == u"VorherAbgeschl"_s) return u.VorherAbgeschl ? u"ja"_s : u"nein"_s;
  const QVariant v = c.value(u);
  // A set Kursart "GK" shows as „GK“, and an empty one as (leer).
  return v.isNull() ? u"(leer)"_s : u"„"_s + v.toString() + u"“"_s;
}

// How a message names a lesson: class and subject.
QString LessonName(const tUnterricht& u) { return u.Klasse + u", "_s + GetFachKrzByID(u.Fach_ID); }

// More lessons than this are counted, not listed.
constexpr int kGenannteUnterrichte = 20;

void ReportInvalidHours(const QStringList& falsch) {
  // With 25 bad lessons, the first 20 lines are listed, followed by "... und 5 weitere".
  QStringList zeilen = falsch.mid(0, kGenannteUnterrichte);
  if (falsch.size() > kGenannteUnterrichte)
    zeilen << u"... und "_s + QString::number(falsch.size() - kGenannteUnterrichte) + u" weitere"_s;
  ShowTaskDialog(u"Unterrichtsverteilung"_s,
                 u"Unterricht mit Wochenstunden außerhalb von 0 bis "_s + QString::number(kMaxLessonHours) +
                     u" wird nicht gespeichert."_s,
                 zeilen.join(u"\n"_s), mtError, mbOK);
}

// The error of a write that met more rows than the one its ID names: an
// older file may lack the key and hold an ID twice. `lessons`, when known,
// are the rows that share the ID.
kib::SqlError AmbiguousIDError(TDMKib& dm, const QString& sql, const QList<tUnterricht>& lessons = {}) {
  QString text = u"Der Schlüssel des Datensatzes ist in Tabelle '%1' nicht eindeutig."_s.arg(dm.GetKibTN(u"UV"_s));
  if (!lessons.isEmpty()) {
    QStringList names;
    for (const tUnterricht& u : lessons) names << LessonName(u);
    text += u" Die ID %1 tragen: %2."_s.arg(QString::number(lessons.first().ID), names.join(u"; "_s));
  }
  // Callers throw it, so it takes the same catch and ShowDBError path as a database failure and,
  // inside a transaction, undoes the write.
  return kib::SqlError(SQLITE_ERROR, text, sql);
}

}  // namespace

// Every lesson is checked and all faults are reported in one dialog; any fault means nothing of
// the list is written.
bool LessonHoursStorable(const QList<tUnterricht>& lessons) {
  QStringList falsch;
  for (const tUnterricht& ud : lessons) {
    const QString text = InvalidLessonHoursText(ud);
    if (!text.isEmpty()) falsch << text;
  }
  if (falsch.isEmpty()) return true;
  ReportInvalidHours(falsch);
  return false;
}

// Rounds to the nearest whole number without overflowing past the int range.
int GanzeStunden(double stunden) { return RoundToIntSaturating(stunden); }

// On an open failure the list is left as it was. On a read failure the rows read so far stay and
// false is returned.
bool LoadLstUVFromDB(TDMKib& dm, IKibProgress* fortschritt) {
  TKibWarten warten;
  std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(false);
  try {
    q->open(dm.conKib, dm.GetKibTN(u"UV"_s));
  } catch (const std::exception& e) {
    ShowDBError(kFehlerUV, e);
    return false;
  }
  QList<tUnterricht>& lst = KibDat.lstUV;
  // Cleared only after the open succeeded, so a table that cannot be opened leaves the old list in
  // place.
  lst.clear();
  lst.reserve(q->recordCount());
  StartProgress(fortschritt, q->recordCount(), QString());
  // A few hundred codes recur in thousands of lessons: each is held once and
  // shared by its lessons, so a walk over the list (the teachers' accounts)
  // reads the same few strings instead of one scattered copy per lesson.
  QSet<QString> codes;
  // The first occurrence of a text is stored in the set, and each later equal text is replaced by
  // that stored copy. Empty texts are skipped.
  const auto shared = [&codes](QString& text) {
    if (text.isEmpty()) return;
    const auto it = codes.constFind(text);
    if (it != codes.cend())
      text = *it;
    else
      codes.insert(text);
  };
  bool ok = true;
  try {
    for (q->first(); !q->eof(); q->next()) {
      AdvanceProgress(fortschritt);
      tUnterricht ud;
      LeseUnterricht(*q, ud);
      // Only these five code fields are shared; other texts stay per lesson.
      for (QString* text : {&ud.Klasse, &ud.Fachlehrer, &ud.Zusatzkraft, &ud.Kursart, &ud.KursartAllg}) shared(*text);
      lst.append(ud);
    }
  } catch (const std::exception& e) {
    ShowDBError(kFehlerUV, e);
    ok = false;
  }
  // Runs after a failed read too, so the dataset is always closed.
  q->close();
  StoppProgress(fortschritt);
  return ok;
}

// With mitID false the row's ID is left untouched, which EditUV uses when editing.
void Unterricht2KibQuery(const tUnterricht& ud, kib::Dataset& q, bool mitID) {
  q.setValue(u"Art"_s, ud.Art.isNull() ? QVariant() : QVariant(QString(ud.Art)));
  if (mitID) q.setValue(u"ID"_s, ud.ID);
  q.setValue(u"Klasse"_s, TextWert(ud.Klasse));
  q.setValue(u"FachLehrer"_s, TextWert(ud.Fachlehrer));
  q.setValue(u"Zusatzkraft"_s, TextWert(ud.Zusatzkraft));
  q.setValue(u"Kursart"_s, TextWert(ud.Kursart));
  q.setValue(u"KursartAllg"_s, TextWert(ud.KursartAllg));
  SetKibFeldFlag(q, u"AufZeugnis"_s, ud.AufZeugnis);
  SetKibFeldFlag(q, u"VorherAbgeschl"_s, ud.VorherAbgeschl);
  SetKibFeldInt(q, u"Fach_ID"_s, ud.Fach_ID);
  SetKibFeldInt(q, u"Kurs_ID"_s, ud.Kurs_ID);
  SetKibFeldInt(q, u"Wochenstunden"_s, ud.Wochenstunden);
  SetKibFeldInt(q, u"WochenstdZusatzkraft"_s, ud.WochenstdZusatzkraft);
  SetKibFeldInt(q, u"AnzahlSchueler"_s, ud.AnzahlSchueler);
}

// Only inserts; rows already in the table are not removed here.
bool SaveLstUVToDB(TDMKib& dm, IKibProgress* fortschritt) { return InsertLessons(dm, KibDat.lstUV, fortschritt); }

bool InsertLessons(TDMKib& dm, const QList<tUnterricht>& lst, IKibProgress* fortschritt) {
  // The hours are checked before anything is opened, so a bad lesson leaves the table untouched.
  if (!LessonHoursStorable(lst)) return false;
  std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(false);
  try {
    // Only inserted: no existing row needs to be held.
    q->open(dm.conKib, dm.GetKibTN(u"UV"_s), u"ID"_s, u"1 = 0"_s);
  } catch (const std::exception& e) {
    ShowDBError(kFehlerUV, e);
    return false;
  }
  StartProgress(fortschritt, static_cast<int>(lst.size()), QString());
  // If no transaction can be started, nothing is written.
  std::optional<kib::SqlTransaction> ta;
  if (!dm.TA_Start(ta, kib::SqlTransaction::RollBackOnError)) {
    StoppProgress(fortschritt);
    return false;
  }
  bool ok = true;
  try {
    for (const tUnterricht& ud : lst) {
      AdvanceProgress(fortschritt);
      q->append();
      Unterricht2KibQuery(ud, *q, true);
      q->post();
      // Once the transaction is lost the loop stops appending, and TA_Commit decides the result.
      if (ta && ta->isLost()) break;
    }
  } catch (const std::exception& e) {
    // Drops a half-filled insert so close does not work on it.
    if (q->state() == kib::Dataset::dsInsert) q->cancel();
    ShowDBError(kFehlerUV, e);
    ok = false;
  }
  q->close();
  // TA_Commit is called before ok is tested, so it runs even after a failure and gets the chance
  // to roll back.
  ok = dm.TA_Commit(ta, ok) && ok;
  StoppProgress(fortschritt);
  return ok;
}

// For example "7a, D, GK: MEI (4) SCH (2) ". The additional-teacher part appears only when one is
// set, and the text ends in a space.
QString UVProtokollText(const tUnterricht& ud) {
  QString t = ud.Klasse + u", "_s + GetFachKrzByID(ud.Fach_ID) + u", "_s + ud.Kursart + u": "_s + ud.Fachlehrer +
              u" ("_s + QString::number(ud.Wochenstunden) + u") "_s;
  if (!ud.Zusatzkraft.isEmpty()) t += ud.Zusatzkraft + u" ("_s + QString::number(ud.WochenstdZusatzkraft) + u") "_s;
  return t;
}

// The statement is prepared on the first call and reused by later calls on the same object;
// m_unique is decided at the same time.
bool LessonRowDeletion::Delete(const tUnterricht& ud) {
  const QString prefix = u"UV - Datensatz löschen: "_s;
  int geloescht = 0;
  try {
    if (!m_delete) {
      const QString table = m_dm.conKib.checkedTableName(m_dm.GetKibTN(u"UV"_s));
      // ID is unique where it is the table's INTEGER PRIMARY KEY; an older
      // file may lack the key and hold an ID twice.
      const kib::SqlRows info =
          m_dm.conKib.query(u"PRAGMA table_info("_s + kib::SqlDb::quoteIdentifier(table) + u")"_s);
      int schluessel = 0;
      // m_unique ends true only with exactly one primary-key column named ID and typed INTEGER,
      // letter case ignored. A two-column key gives schluessel 2 and so false.
      for (int r = 0; r < info.size(); ++r) {
        if (info.value(r, u"pk"_s).toInt() <= 0) continue;
        ++schluessel;
        m_unique = info.value(r, u"name"_s).toString().compare(u"ID"_s, Qt::CaseInsensitive) == 0 &&
                   info.value(r, u"type"_s).toString().compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0;
      }
      if (schluessel != 1) m_unique = false;
      m_delete = m_dm.conKib.prepare(u"DELETE FROM "_s + kib::SqlDb::quoteIdentifier(table) + u" WHERE ID = ?1"_s);
    }
    // Without the key the deletion gets a level of its own, taken back when
    // it met more than the one row: that would remove a row the user never
    // saw.
    std::optional<kib::SqlTransaction> ebene;
    if (!m_unique) ebene.emplace(m_dm.conKib);
    m_delete->reset();
    m_delete->bindInt64(1, ud.ID);
    m_delete->execute();
    // The number of rows the DELETE removed.
    geloescht = m_dm.conKib.changes();
    m_delete->reset();
    // Thrown before the level's commit, so a deletion that met two rows is not committed.
    if (geloescht > 1) throw AmbiguousIDError(m_dm, m_delete->sql());
    if (ebene) ebene->commit();
  } catch (const std::exception& e) {
    if (m_delete) m_delete->reset();
    ShowDBError(prefix + kFehlerUV, e);
    return false;
  }
  // No matching row means nothing was deleted: no protocol entry, and false is returned.
  if (geloescht == 0) return false;
  AddProtokollEintrag(prefix + UVProtokollText(ud));
  return true;
}

// '-' deletes, '+' adds, 'e' edits; any other mode returns false without touching the table.
bool EditUV(TDMKib& dm, QChar mode, tUnterricht& ud) {
  if (mode == u'-') return LessonRowDeletion(dm).Delete(ud);
  QString prefix;
  if (mode == u'+')
    prefix = u"UV - Datensatz hinzufügen: "_s;
  else if (mode == u'e')
    prefix = u"UV - Datensatz ändern: "_s;
  else
    return false;
  // Adding and editing check the hours; deletion does not.
  if (!LessonHoursStorable({ud})) return false;
  const QString table = dm.GetKibTN(u"UV"_s);
  std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(false);
  try {
    if (mode == u'+')
      q->open(dm.conKib, table, u"ID"_s, u"1 = 0"_s);
    else
      q->open(dm.conKib, table, u"ID"_s, u"ID = ?"_s, {}, {ud.ID});
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerUV, e);
    return false;
  }
  bool geschrieben = false;
  try {
    TGruppenProzess gruppe;
    if (mode == u'e') {
      // When the row is gone, an edit writes nothing and returns false without a message.
      if (!q->isEmpty()) {
        q->edit();
        Unterricht2KibQuery(ud, *q, false);
        q->post();
        geschrieben = true;
      }
    } else {
      // Without a new ID nothing is appended, and false is returned.
      const std::optional<qint64> id = dm.GetKibNewID(dm.conKib, table, u"ID"_s);
      if (id) {
        q->append();
        tUnterricht neu = ud;
        neu.ID = *id;
        Unterricht2KibQuery(neu, *q, true);
        q->post();
        // The caller's lesson gets its new ID only after the post succeeded.
        ud.ID = *id;
        geschrieben = true;
      }
    }
  } catch (const std::exception& e) {
    // Leaves insert or edit state before close, so the failed values are not posted.
    if (q->state() == kib::Dataset::dsInsert || q->state() == kib::Dataset::dsEdit) q->cancel();
    ShowDBError(prefix + kFehlerUV, e);
    q->close();
    return false;
  }
  q->close();
  if (geschrieben) AddProtokollEintrag(prefix + UVProtokollText(ud));
  return geschrieben;
}

// A field that differs between before and after is taken from after; every other field keeps
// basis. With before.Fachlehrer "MEI", after "SCH" and basis "ABC", the result is "SCH", while
// unchanged hours keep basis's value.
tUnterricht ApplyLessonChanges(tUnterricht basis, const tUnterricht& before, const tUnterricht& after) {
  for (const LessonColumn& c : LessonColumns())
    if (c.value(after) != c.value(before)) c.copy(basis, after);
  return basis;
}

// `loaded` is the lesson as read earlier and `ud` as the user wants it; the table row is read
// again to tell the user's changes from other programs' changes.
LessonChangeResult ChangeUV(TDMKib& dm, const tUnterricht& loaded, const tUnterricht& ud) {
  const QString prefix = u"UV - Datensatz ändern: "_s;
  LessonChangeResult out;
  // A derived course lesson (negative ID) is never stored.
  if (loaded.ID < 0) return out;
  // Only hours that are written are checked: a lesson stored with hours out
  // of range before can still get another teacher, its hours left alone.
  tUnterricht geschrieben = ud;
  if (geschrieben.Wochenstunden == loaded.Wochenstunden) geschrieben.Wochenstunden = -1;
  if (geschrieben.WochenstdZusatzkraft == loaded.WochenstdZusatzkraft) geschrieben.WochenstdZusatzkraft = -1;
  if (!LessonHoursStorable({geschrieben})) return out;
  std::optional<kib::SqlTransaction> ta;
  // Started before the read, so the read and the write fall under one lock.
  if (!dm.TA_Start(ta, kib::SqlTransaction::RollBackOnError)) return out;
  bool ok = true;
  bool found = false;
  bool written = false;
  try {
    // Read inside the write lock: no other program can change the row
    // between this look and the write.
    const QString table = dm.GetKibTN(u"UV"_s);
    std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(false);
    q->open(dm.conKib, table, u"ID"_s, u"ID = ?"_s, {}, {loaded.ID});
    // Two rows under the ID: which of them the user changed is unknown, and
    // a write by the ID would change both. Both are named and left.
    if (q->recordCount() > 1) {
      QList<tUnterricht> rows;
      // emplace_back appends an empty lesson, and LeseUnterricht fills it.
      for (q->first(); !q->eof(); q->next()) LeseUnterricht(*q, rows.emplace_back());
      throw AmbiguousIDError(dm, u"SELECT * FROM "_s + table + u" WHERE ID = ?"_s, rows);
    }
    found = !q->isEmpty();
    if (found) LeseUnterricht(*q, out.stored);
    q->close();
    QStringList sets;
    QVariantList params;
    if (found) {
      for (const LessonColumn& c : LessonColumns()) {
        const QVariant wanted = c.value(ud);
        const QVariant before = c.value(loaded);
        const QVariant now = c.value(out.stored);
        // A field is skipped if the user left it or the table already has the wanted value. If
        // another program changed it differently, it is a conflict: loaded teacher MEI, wanted
        // SCH, stored ABC gives "Lehrkraft: „ABC“ (nicht gespeichert: „SCH“)". If stored still
        // equals loaded, the field is written.
        if (wanted == before || now == wanted) continue;
        if (now != before) {
          out.conflicts.append(c.label + u": "_s + ShownValue(c, out.stored) + u" (nicht gespeichert: "_s +
                               ShownValue(c, ud) + u")"_s);
          continue;
        }
        sets.append(c.column + u" = ?"_s);
        params.append(wanted);
        // out.stored follows the written values, so it shows the row as now stored for the
        // protocol and the caller.
        c.copy(out.stored, ud);
      }
    }
    if (!sets.isEmpty()) {
      // Added last, so it binds to the WHERE clause's "?" after all SET values.
      params.append(loaded.ID);
      const QString update =
          u"UPDATE "_s + dm.conKib.checkedTableName(table) + u" SET "_s + sets.join(u", "_s) + u" WHERE ID = ?"_s;
      // A write meeting more than the row read is taken back with the
      // transaction.
      if (dm.conKib.execute(update, params) > 1) throw AmbiguousIDError(dm, update);
      written = true;
    }
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerUV, e);
    ok = false;
  }
  // On any failure the caller gets a default result, and no protocol entry or message is made.
  if (!dm.TA_Commit(ta, ok) || !ok) return LessonChangeResult{};
  if (written) AddProtokollEintrag(prefix + UVProtokollText(out.stored));
  // A vanished row leaves sets empty, so nothing was written.
  if (!found) {
    out.result = LessonChange::Gone;
    ShowTaskMessage(
        u"Der Unterricht "_s + LessonName(loaded) +
            u" wurde inzwischen von einem anderen Programm gelöscht. Die Änderung wurde nicht gespeichert."_s,
        mtWarning, mbOK);
  } else if (!out.conflicts.isEmpty()) {
    out.result = LessonChange::Conflict;
    ShowTaskDialog(
        u"Unterricht "_s + LessonName(loaded),
        u"Der Unterricht "_s + LessonName(loaded) +
            u" wurde inzwischen von einem anderen Programm geändert. Diese Angaben bleiben, wie das andere "
            u"Programm sie gespeichert hat:"_s,
        out.conflicts.join(u"\n"_s) + (written ? u"\n\nIhre übrigen Änderungen wurden gespeichert."_s : QString()),
        mtWarning, mbOK);
  } else {
    out.result = written ? LessonChange::Written : LessonChange::Unchanged;
  }
  return out;
}

// Each course whose Sichtbar is "+" and that has pupils in KursWahlen gives one lesson per class
// of those pupils. Course lessons count on the certificate and belong to Art 'D'.
bool GetLstUVKurse(TDMKib& dm, IKibProgress* fortschritt) {
  // The classes of each course's assigned pupils.
  QMap<int, QStringList> klassen;
  try {
    const kib::SqlRows rows =
        dm.conKib.query(u"SELECT ZW, Klasse FROM "_s + dm.conKib.checkedTableName(dm.GetKibTN(u"KursWahlen"_s)) +
                        u" WHERE ZW IS NOT NULL AND ZW <> '' ORDER BY ID"_s);
    for (int r = 0; r < rows.size(); ++r) {
      bool isNum = false;
      // ZW holds the course ID as text: " 12 " gives 12, and non-numeric entries are skipped.
      const int zw = rows.value(r, u"ZW"_s).toString().trimmed().toInt(&isNum);
      if (!isNum) continue;
      QStringList& k = klassen[zw];
      const QString klasse = rows.value(r, u"Klasse"_s).toString();
      // Each class is listed once per course.
      if (!k.contains(klasse)) k.append(klasse);
    }
  } catch (const std::exception& e) {
    // A read failure is reported; whatever was gathered before it is still used.
    ShowDBError(u"Fehler beim Zugriff auf die Tabelle KursWahlen"_s, e);
  }
  // No assigned pupils means no course lessons, which still counts as success.
  if (klassen.isEmpty()) return true;
  for (QStringList& k : klassen)
    std::sort(k.begin(), k.end(), [](const QString& a, const QString& b) {
      const int c = QString::compare(a, b, Qt::CaseInsensitive);
      return c != 0 ? c < 0 : a < b;
    });

  try {
    const kib::SqlRows kurse =
        dm.conKib.query(u"SELECT * FROM "_s + dm.conKib.checkedTableName(dm.GetKibTN(u"Kurse"_s)) +
                            u" WHERE Sichtbar = ? ORDER BY ID"_s,
                        {u"+"_s});
    StartProgress(fortschritt, kurse.size(), QString());
    qint64 laufend = 0;
    // A NULL or empty value reads as the unset marker -1.
    const auto intWert = [&kurse](int r, const QString& feld) {
      const QVariant v = kurse.value(r, feld);
      return v.isNull() || v.toString().isEmpty() ? -1 : v.toInt();
    };
    for (int r = 0; r < kurse.size(); ++r) {
      AdvanceProgress(fortschritt);
      const int kursID = intWert(r, u"ID"_s);
      const auto it = klassen.constFind(kursID);
      // Courses without assigned pupils give no lesson.
      if (it == klassen.cend()) continue;
      tUnterricht ud;
      InitUnterricht(ud);
      ud.Art = u'D';
      ud.AufZeugnis = true;
      ud.VorherAbgeschl = TrimText(kurse.value(r, u"EpochU"_s).toString()) == u"+"_s;
      ud.Kursart = kurse.value(r, u"KursArt"_s).toString();
      ud.KursartAllg = ud.Kursart;
      ud.Kurs_ID = kursID;
      ud.Kurs_Bez = kurse.value(r, u"KurzBez"_s).toString();
      ud.Fach_ID = intWert(r, u"Fach_ID"_s);
      ud.Wochenstunden = intWert(r, u"WochenStd"_s);
      ud.Fachlehrer = kurse.value(r, u"LehrerKrz"_s).toString();
      ud.Zusatzkraft = kurse.value(r, u"Zusatzkraft"_s).toString();
      const QVariant zk = kurse.value(r, u"WochenstdZK"_s);
      // The stored hours for the additional teacher may be fractional and are rounded to whole
      // hours.
      ud.WochenstdZusatzkraft = zk.isNull() || zk.toString().isEmpty() ? -1 : GanzeStunden(zk.toDouble());
      ud.AnzahlSchueler = 0;
      for (const QString& klasse : *it) {
        // The counter runs down across all courses (-1, -2, …), so the IDs are negative and
        // distinct within one call; ChangeUV refuses negative IDs.
        ud.ID = --laufend;
        ud.Klasse = klasse;
        KibDat.lstUV.append(ud);
      }
    }
  } catch (const std::exception& e) {
    // Lessons already appended before the error stay in the list.
    StoppProgress(fortschritt);
    ShowDBError(u"Fehler beim Zugriff auf die Tabelle Kurse"_s, e);
    return false;
  }
  StoppProgress(fortschritt);
  return true;
}
