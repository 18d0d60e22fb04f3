#include "zenrol/sync/PupilLessonRows.h"

#include <QHash>
#include <QSet>

#include <exception>
#include <optional>

#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/sync/ZenrolCourses.h"
#include "zenrol/sync/ZenrolMemberships.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString LA() { return GetZenrolTableName(u"SchuelerLernabschnittsdaten"_s); }
QString LD() { return GetZenrolTableName(u"SchuelerLeistungsdaten"_s); }

bool Zentral() { return ZenrolZugriffAktiv.ZugriffTyp == ztZentral; }

QString Flag(bool b) { return b ? u"+"_s : u"-"_s; }

QVariant IntOrNull(int v) { return v == -1 ? QVariant() : QVariant(v); }

// The owner condition of a statement on Zenrol in the central access mode.
void OwnerCondition(QString& sql, QVariantList& params) {
  if (!Zentral()) return;
  sql += u" AND SchulnrEigner = ?"_s;
  params << TrimText(ZenrolZugriffAktiv.SchulNrEigner).toLongLong();
}

// The performance rows of the section rows of a class, read at once.
class ClassPerformanceRows {
 public:
  // The rows of the section rows of `klasse` in the school year and section
  // (of the subjects `faecher`, all when it is empty), with the columns a
  // lesson is compared on and written to; not the grades and remarks, which
  // may be long texts. Throws kib::SqlError.
  ClassPerformanceRows(kib::ZenrolConnection& con, const QString& klasse, int schulJahr, int abschnitt,
                       const QList<int>& faecher) {
    QString sql =
        u"SELECT ID, Abschnitt_ID, Fach_ID, Kurs_ID, FachLehrer, Zusatzkraft, Kursart, KursartAllg, "
        u"Wochenstunden, WochenstdZusatzkraft, AufZeugnis, VorherAbgeschl FROM "_s +
        LD() + u" WHERE Abschnitt_ID IN (SELECT ID FROM "_s + LA() +
        u" WHERE Jahr = ? AND Abschnitt = ? AND Klasse = ?"_s;
    QVariantList params{schulJahr, abschnitt, klasse};
    OwnerCondition(sql, params);
    sql += u")"_s;
    if (faecher.size() == 1)
      sql += u" AND Fach_ID = ?"_s;
    else if (!faecher.isEmpty())
      sql += u" AND Fach_ID IN (?"_s + u", ?"_s.repeated(faecher.size() - 1) + u")"_s;
    for (int f : faecher) params << f;
    OwnerCondition(sql, params);
    sql += u" ORDER BY Abschnitt_ID, ID"_s;
    kib::SqlRows all = con.query(sql, params);
    m_columns = all.columns;
    const int abschnittSpalte = all.columnIndex(u"Abschnitt_ID"_s);
    for (QVariantList& r : all.rows) m_rows[r.at(abschnittSpalte).toInt()] << std::move(r);
  }

  // The rows of one section row in ID order.
  kib::SqlRows of(int laID) const {
    kib::SqlRows rows;
    rows.columns = m_columns;
    rows.rows = m_rows.value(laID);
    return rows;
  }

 private:
  QStringList m_columns;
  QHash<int, QList<QVariantList>> m_rows;
};

// "5a, D, PUK: MEI (4) SCH (2) " (the class only with `mitKlasse`).
QString LessonText(const tUnterricht& ud, bool mitKlasse) {
  QString t;
  if (mitKlasse) t = ud.Klasse + u", "_s;
  t += GetFachKrzByID(ud.Fach_ID) + u", "_s + ud.Kursart + u": "_s + ud.Fachlehrer + u" ("_s +
       QString::number(ud.Wochenstunden) + u") "_s;
  if (!ud.Zusatzkraft.isEmpty()) t += ud.Zusatzkraft + u" ("_s + QString::number(ud.WochenstdZusatzkraft) + u") "_s;
  return t;
}

// Writes the rows of the pupils of one lesson run: the next free ID, the
// owner, the connection and the protocol texts.
class RowWriter {
 public:
  RowWriter(kib::ZenrolConnection& con, bool autoInc, qint64 eigner)
      : m_con(con), m_autoInc(autoInc), m_eigner(eigner) {}

  bool prepare() {
    if (m_autoInc) return true;
    const qint64 next = GetNextSchuelerLeistungsID();
    if (next < 1) return false;
    m_nextID = next;
    return true;
  }

  // Throws kib::SqlError.
  void insert(const tUnterricht& ud, int laID) {
    const PerformanceRowValues v = Unterricht2ZenrolQuery(ud, m_autoInc ? -1 : m_nextID, laID, m_eigner);
    // The columns are the same for every row of a run: one text, so the
    // connection runs the statement it prepared for the first row.
    if (m_insertSql.isEmpty()) {
      QStringList marks;
      for (qsizetype i = 0; i < v.values.size(); ++i) marks << u"?"_s;
      m_insertSql =
          u"INSERT INTO "_s + LD() + u" ("_s + v.columns.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u")"_s;
    }
    m_con.execute(m_insertSql, v.values);
    if (!m_autoInc) ++m_nextID;
  }

  // Throws kib::SqlError.
  void update(const tUnterricht& ud, qint64 ldID, int laID) {
    const PerformanceRowValues v = Unterricht2ZenrolQuery(ud, -1, laID, m_eigner);
    QVariantList params = v.values;
    params << ldID;
    if (m_updateSql.isEmpty()) {
      QStringList sets;
      for (const QString& c : v.columns) sets << c + u" = ?"_s;
      m_updateSql = u"UPDATE "_s + LD() + u" SET "_s + sets.join(u", "_s) + u" WHERE ID = ?"_s;
    }
    QString sql = m_updateSql;
    OwnerCondition(sql, params);
    m_con.execute(sql, params);
  }

  // After a failed insert another program may have taken the ID.
  void recover() {
    if (m_autoInc) return;
    const qint64 next = GetNextSchuelerLeistungsID();
    if (next > m_nextID) m_nextID = next;
  }

 private:
  kib::ZenrolConnection& m_con;
  bool m_autoInc;
  qint64 m_eigner;
  qint64 m_nextID = -1;
  QString m_insertSql;
  QString m_updateSql;
};

enum class Outcome { None, Inserted, Replaced, Present };

// The rule for one pupil and one class lesson over the pupil's rows of the
// lesson's subject: none -> insert; a row with a course stays untouched and
// uncounted; an equal row is present; a different one is replaced when
// asked. Throws kib::SqlError. `protokoll` receives the lines to write,
// naming the lesson by `lessonText` (LessonText).
Outcome TransferToPupil(RowWriter& writer, const tUnterricht& ud, const SectionRow& sr, const kib::SqlRows& rows,
                        const QList<int>& rowsOfSubject, bool replace, TransferCounts& counts,
                        const QString& lessonText, QStringList& protokoll) {
  auto line = [&](const QString& was) {
    protokoll << u"Zenrol-Leistungsdaten - Datensatz "_s + was + u": "_s + lessonText + u": "_s +
                     GetSchuelerText(sr.Schueler);
  };
  if (rowsOfSubject.isEmpty()) {
    writer.insert(ud, sr.ID);
    ++counts.Aufnahmen;
    line(u"hinzufügen"_s);
    return Outcome::Inserted;
  }
  Outcome result = Outcome::None;
  for (int i : rowsOfSubject) {
    const TZenrolRow row(rows, i);
    if (row.asIntOrMinus1(u"Kurs_ID"_s) != -1) continue;
    if (UnterrichtGleichZenrol(ud, row)) {
      ++counts.Vorhanden;
      if (result == Outcome::None) result = Outcome::Present;
    } else if (replace) {
      writer.update(ud, row.value(u"ID"_s).toLongLong(), sr.ID);
      ++counts.Ersetzungen;
      line(u"ändern"_s);
      result = Outcome::Replaced;
    }
  }
  return result;
}

// A write error of one pupil: the first is shown, the others of the same
// run only go to the protocol, so a locked table does not raise a dialog
// per pupil.
void ReportRowError(bool& shown, const QString& text, const QString& message) {
  if (!shown) {
    ShowDBError(text, message);
    shown = true;
  } else {
    ProtokolliereDBFehler(text + u": "_s + message);
  }
}

}  // namespace

QList<qint64> ListedIds(const QString& ids) {
  QList<qint64> out;
  for (const QString& t : ids.split(u';', Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 v = TrimText(t).toLongLong(&ok);
    if (ok) out << v;
  }
  return out;
}

QString PupilLessonRowsError() { return u"Fehler beim Zugriff auf die Tabelle SchuelerLernabschnittsdaten"_s; }

bool ReadClassSectionRows(const tKibDat& state, const QString& klasse, int schulJahr, int abschnitt,
                          const QString& schuelerIDs, QList<SectionRow>& rows) {
  rows.clear();
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
  if (!OpenQryZenrol(u"SELECT ID, Schueler_ID FROM "_s + LA(), u"WHERE Jahr = ? and Abschnitt = ? and Klasse = ?"_s,
                     u"ORDER BY ID"_s, q, true, {schulJahr, abschnitt, klasse}))
    return false;
  std::optional<QSet<qint64>> nur;
  if (!schuelerIDs.isEmpty()) {
    const QList<qint64> ids = ListedIds(schuelerIDs);
    nur = QSet<qint64>(ids.cbegin(), ids.cend());
  }
  for (int i = 0; i < q.recordCount(); ++i) {
    const TZenrolRow r(q.rows(), i);
    const int sid = r.asIntOrMinus1(u"Schueler_ID"_s);
    const auto s = state.dicSchueler.constFind(sid);
    if (s == state.dicSchueler.cend()) continue;
    if (nur && !nur->contains(sid)) continue;
    SectionRow sr;
    sr.ID = r.asIntOrMinus1(u"ID"_s);
    sr.Schueler = *s;
    rows << sr;
  }
  return true;
}

PerformanceRowValues Unterricht2ZenrolQuery(const tUnterricht& UD, qint64 LDID, int LAID, qint64 schulnrEigner) {
  PerformanceRowValues v;
  v.columns.reserve(12);
  v.values.reserve(12);
  auto add = [&v](const QString& c, const QVariant& w) {
    v.columns << c;
    v.values << w;
  };
  if (LDID != -1) add(u"ID"_s, LDID);
  add(u"Abschnitt_ID"_s, LAID);
  add(u"Fach_ID"_s, IntOrNull(UD.Fach_ID));
  add(u"FachLehrer"_s, UD.Fachlehrer);
  add(u"Zusatzkraft"_s, UD.Zusatzkraft);
  add(u"Kursart"_s, UD.Kursart);
  add(u"KursartAllg"_s, UD.KursartAllg);
  // Zenrol has no "unset" hours: -1 would be read as a negative number of
  // hours by every program of the family.
  add(u"Wochenstunden"_s, IntOrNull(UD.Wochenstunden));
  add(u"WochenstdZusatzkraft"_s, IntOrNull(UD.WochenstdZusatzkraft));
  add(u"SchulnrEigner"_s, schulnrEigner > 0 ? QVariant(schulnrEigner) : QVariant());
  add(u"AufZeugnis"_s, Flag(UD.AufZeugnis));
  add(u"VorherAbgeschl"_s, Flag(UD.VorherAbgeschl));
  return v;
}

bool UnterrichtGleichZenrol(const tUnterricht& UD, const TZenrolRow& row) {
  return row.asIntOrMinus1(u"Fach_ID"_s) == UD.Fach_ID && row.asString(u"FachLehrer"_s) == UD.Fachlehrer &&
         row.asString(u"Zusatzkraft"_s) == UD.Zusatzkraft && row.asString(u"Kursart"_s) == UD.Kursart &&
         row.asString(u"KursartAllg"_s) == UD.KursartAllg &&
         row.asIntOrMinus1(u"Wochenstunden"_s) == UD.Wochenstunden &&
         row.asIntOrMinus1(u"WochenstdZusatzkraft"_s) == UD.WochenstdZusatzkraft &&
         row.asString(u"AufZeugnis"_s) == Flag(UD.AufZeugnis) &&
         row.asString(u"VorherAbgeschl"_s) == Flag(UD.VorherAbgeschl);
}

QString GetUnterschiedUnterrichtZenrol(const tUnterricht& UD, const TZenrolRow& row) {
  QString result;
  auto add = [&result](bool differs, const QString& label) {
    if (!differs) return;
    result = result.isEmpty() ? label : label + u", "_s + result;
  };
  add(row.asIntOrMinus1(u"Fach_ID"_s) != UD.Fach_ID, u"Fach"_s);
  add(row.asString(u"FachLehrer"_s) != UD.Fachlehrer, u"Lehrkraft"_s);
  add(row.asString(u"Zusatzkraft"_s) != UD.Zusatzkraft, u"zus. Lehrkraft"_s);
  add(row.asString(u"Kursart"_s) != UD.Kursart, u"Kursart"_s);
  add(row.asIntOrMinus1(u"Wochenstunden"_s) != UD.Wochenstunden, u"LK Stdn."_s);
  add(row.asIntOrMinus1(u"WochenstdZusatzkraft"_s) != UD.WochenstdZusatzkraft, u"ZLK Stdn."_s);
  add(row.asString(u"AufZeugnis"_s) != Flag(UD.AufZeugnis), u"Zeugnis"_s);
  add(row.asString(u"VorherAbgeschl"_s) != Flag(UD.VorherAbgeschl), u"Epochal"_s);
  return result;
}

bool WriteLessonsToPupils(const tKibDat& state, const QString& klasse, int schulJahr, int abschnitt,
                          const QList<tUnterricht>& lessons, bool replace, const QString& schuelerIDs, bool mitKlasse,
                          RowLevels levels, QList<PupilLessonResult>& results) {
  results.clear();
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return false;
  qint64 eigner = 0;
  if (!ZenrolSchulnrEignerFuerSchreiben(eigner)) return false;
  QList<SectionRow> sections;
  if (!ReadClassSectionRows(state, klasse, schulJahr, abschnitt, schuelerIDs, sections)) return false;
  RowWriter writer(*con, state.ZenrolLDIDIsAutoInc, eigner);
  if (!writer.prepare()) return false;

  const bool perLesson = levels == RowLevels::PupilAndLesson;
  QStringList lessonTexts;
  for (const tUnterricht& ud : lessons) lessonTexts << LessonText(ud, mitKlasse);
  // Only the rows of the lessons' subjects take part; a lesson without a
  // subject matches the rows without one, so then all are read.
  QList<int> faecher;
  for (const tUnterricht& ud : lessons) {
    const int fach = ud.Fach_ID;
    if (fach == -1) {
      faecher.clear();
      break;
    }
    if (!faecher.contains(fach)) faecher << fach;
  }
  // One flag per lesson, or one for the walk.
  QList<bool> errorShown(perLesson ? lessons.size() : 1, false);
  QList<PupilLessonResult> done(lessons.size());
  // Per lesson, what it reports in the order of its pupils: protocol lines,
  // and failed rows (with the error message) to show.
  struct Report {
    QString line;
    QString fehler;
    const tSchueler* schueler = nullptr;
  };
  QList<QList<Report>> reportsJeLesson(lessons.size());
  auto reportError = [&](qsizetype k, const tSchueler& schueler, const QString& fehler) {
    ReportRowError(errorShown[perLesson ? k : 0], PupilLessonRowsError() + u": "_s + GetSchuelerText(schueler), fehler);
  };
  // A failed read ends the walk before anything is written.
  QString readError;
  QString commitError;
  {
    ProtocolTransaction protokollGesamt;
    try {
      kib::ZenrolTransactionLevel gesamt(*con);
      std::optional<ClassPerformanceRows> klassenZeilen;
      try {
        klassenZeilen.emplace(*con, klasse, schulJahr, abschnitt, faecher);
      } catch (const std::exception& e) {
        readError = DBErrorMessage(e);
        sections.clear();
      }
      for (const SectionRow& sr : sections) {
        const kib::SqlRows rows = klassenZeilen->of(sr.ID);
        QList<int> fachOfRow;
        fachOfRow.reserve(rows.size());
        for (int i = 0; i < rows.size(); ++i) fachOfRow << GetFieldIntOrMinus1(rows, i, u"Fach_ID"_s);
        auto ofSubject = [&fachOfRow](int fachID) {
          QList<int> out;
          for (int i = 0; i < fachOfRow.size(); ++i)
            if (fachOfRow.at(i) == fachID) out << i;
          return out;
        };
        if (perLesson) {
          for (qsizetype k = 0; k < lessons.size(); ++k) {
            const tUnterricht& ud = lessons.at(k);
            TransferCounts pupil;
            QStringList protokoll;
            Outcome outcome = Outcome::None;
            try {
              kib::ZenrolTransactionLevel level(*con);
              outcome = TransferToPupil(writer, ud, sr, rows, ofSubject(ud.Fach_ID), replace, pupil, lessonTexts.at(k),
                                        protokoll);
              level.commit();
            } catch (const std::exception& e) {
              writer.recover();
              reportsJeLesson[k] << Report{QString(), DBErrorMessage(e), &sr.Schueler};
              continue;
            }
            done[k].counts += pupil;
            if (outcome != Outcome::None) ++done[k].anzahl;
            for (const QString& p : protokoll) reportsJeLesson[k] << Report{p, QString(), nullptr};
          }
          continue;
        }
        TransferCounts pupil;
        QList<int> pupilAnzahl(lessons.size(), 0);
        QStringList protokoll;
        QString fehler;
        try {
          kib::ZenrolTransactionLevel level(*con);
          for (qsizetype k = 0; k < lessons.size(); ++k) {
            const tUnterricht& ud = lessons.at(k);
            if (TransferToPupil(writer, ud, sr, rows, ofSubject(ud.Fach_ID), replace, pupil, lessonTexts.at(k),
                                protokoll) != Outcome::None)
              ++pupilAnzahl[k];
          }
          level.commit();
        } catch (const std::exception& e) {
          fehler = DBErrorMessage(e);
        }
        if (!fehler.isEmpty()) {
          writer.recover();
          reportError(0, sr.Schueler, fehler);
          continue;
        }
        // The counters of the walk are kept on the first lesson.
        done[0].counts += pupil;
        for (qsizetype k = 0; k < lessons.size(); ++k) done[k].anzahl += pupilAnzahl.at(k);
        for (const QString& p : protokoll) AddProtokollEintrag(p);
      }
      // Lesson by lesson, as if each had been written alone.
      for (qsizetype k = 0; k < reportsJeLesson.size(); ++k)
        for (const Report& r : reportsJeLesson.at(k)) {
          if (r.fehler.isEmpty())
            AddProtokollEintrag(r.line);
          else
            reportError(k, *r.schueler, r.fehler);
        }
      gesamt.commit();
      protokollGesamt.Uebernehmen();
    } catch (const std::exception& e) {
      // Nothing of the run is stored; its protocol lines are dropped.
      commitError = DBErrorMessage(e);
    }
  }
  if (!commitError.isEmpty()) {
    ShowDBError(PupilLessonRowsError(), commitError);
    return false;
  }
  results = done;
  if (!readError.isEmpty()) {
    ShowDBError(PupilLessonRowsError(), readError);
    return false;
  }
  return true;
}

bool ComparePupilRows(const tKibDat& state, IKibProgress* progress, QStringList& lines, const QString& klasse,
                      int schulJahr, int abschnitt, const QList<tUnterricht>& lessons, const QString& schuelerIDs) {
  lines.clear();
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return false;
  TKibWarten wait;
  QList<SectionRow> sections;
  if (!ReadClassSectionRows(state, klasse, schulJahr, abschnitt, schuelerIDs, sections)) return false;
  StartProgress(progress, int(sections.size()), QString());
  struct Stop {
    IKibProgress* p;
    ~Stop() { StoppProgress(p); }
  } stop{progress};
  std::optional<ClassPerformanceRows> klassenZeilen;
  try {
    klassenZeilen.emplace(*con, klasse, schulJahr, abschnitt, QList<int>());
  } catch (const std::exception& e) {
    ShowDBError(PupilLessonRowsError(), e);
    return false;
  }
  for (const SectionRow& sr : sections) {
    AdvanceProgress(progress);
    const kib::SqlRows rows = klassenZeilen->of(sr.ID);
    for (const tUnterricht& ud : lessons) {
      int found = -1;
      for (int i = 0; i < rows.size() && found < 0; ++i)
        if (GetFieldIntOrMinus1(rows, i, u"Fach_ID"_s) == ud.Fach_ID) found = i;
      const QString kopf = QString::number(sr.Schueler.ID) + SpaltenTrenner + QString::number(ud.ID) + SpaltenTrenner;
      if (found < 0) {
        lines << u"1"_s + SpaltenTrenner + kopf + u"Fach ist dem Schüler nicht zugewiesen"_s;
      } else {
        const TZenrolRow row(rows, found);
        if (!UnterrichtGleichZenrol(ud, row))
          lines << u"2"_s + SpaltenTrenner + kopf + GetUnterschiedUnterrichtZenrol(ud, row);
      }
    }
  }
  return true;
}

bool GetLstSchuelerUVFromZenrol(const tKibDat& state, int SchulJahr, int Abschnitt, int Fach_ID, const QString& Klasse,
                                bool GanzeKlasse, QList<tSchuelerUV>& liste) {
  liste.clear();
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return false;
  TKibWarten wait;
  QList<SectionRow> sections;
  if (!ReadClassSectionRows(state, Klasse, SchulJahr, Abschnitt, QString(), sections)) return false;
  std::optional<ClassPerformanceRows> klassenZeilen;
  try {
    klassenZeilen.emplace(*con, Klasse, SchulJahr, Abschnitt, Fach_ID == -1 ? QList<int>() : QList<int>{Fach_ID});
  } catch (const std::exception& e) {
    ShowDBError(PupilLessonRowsError(), e);
    return false;
  }
  for (const SectionRow& sr : sections) {
    const kib::SqlRows rows = klassenZeilen->of(sr.ID);
    if (rows.isEmpty()) {
      if (GanzeKlasse) {
        tSchuelerUV e;
        e.SD = sr.Schueler;
        // "Every field zero or empty": not the unset values of a new lesson.
        e.UD.ID = 0;
        e.UD.Fach_ID = 0;
        e.UD.Kurs_ID = 0;
        e.UD.Wochenstunden = 0;
        e.UD.WochenstdZusatzkraft = 0;
        e.UD.AnzahlSchueler = 0;
        liste << e;
      }
      continue;
    }
    for (int i = 0; i < rows.size(); ++i) {
      const TZenrolRow r(rows, i);
      tSchuelerUV e;
      e.SD = sr.Schueler;
      e.UD.Klasse = Klasse;
      e.UD.Fachlehrer = r.asString(u"FachLehrer"_s);
      e.UD.Zusatzkraft = r.asString(u"Zusatzkraft"_s);
      e.UD.Kursart = r.asString(u"Kursart"_s);
      e.UD.KursartAllg = r.asString(u"KursartAllg"_s);
      e.UD.Fach_ID = r.asIntOrMinus1(u"Fach_ID"_s);
      e.UD.Kurs_ID = r.asIntOrMinus1(u"Kurs_ID"_s);
      e.UD.Wochenstunden = r.asIntOrMinus1(u"Wochenstunden"_s);
      e.UD.WochenstdZusatzkraft = r.asIntOrMinus1(u"WochenstdZusatzkraft"_s);
      e.UD.Kurs_Bez = e.UD.Kurs_ID == -1 ? QString() : GetZenrolKursKurzBezByID(e.UD.Kurs_ID);
      e.UD.AufZeugnis = r.isPlus(u"AufZeugnis"_s);
      e.UD.VorherAbgeschl = r.isPlus(u"VorherAbgeschl"_s);
      e.UD.Art = e.UD.Kurs_ID == -1 ? u'K' : u'D';
      liste << e;
    }
  }
  return true;
}
