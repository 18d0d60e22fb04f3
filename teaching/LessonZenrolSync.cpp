#include "teaching/LessonZenrolSync.h"

#include <QHash>
#include <QSet>

#include <exception>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DBErrorReport.h"
#include "teaching/LessonHelpers.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsClassLesson(const tUnterricht& ud) { return ud.Art == u'K'; }

// A lesson whose hours no week can hold is never written: Zenrol and
// every program reading it would take them as a teacher's load. Its
// refusal goes to the change protocol; the text is answered for the message.
QString RefuseInvalidHours(const tUnterricht& ud) {
  const QString falsch = InvalidLessonHoursText(ud);
  if (!falsch.isEmpty()) AddProtokollEintrag(u"Zenrol-Leistungsdaten - Unterricht nicht übertragen: "_s + falsch);
  return falsch;
}

TransferCounts Sum(const QList<PupilLessonResult>& results) {
  TransferCounts sum;
  for (const PupilLessonResult& r : results) sum += r.counts;
  return sum;
}

}  // namespace

bool Unterricht2ZenrolLA(tKibDat& state, qint64 lessonID, int SchulJahr, int Abschnitt, bool ReplaceIfExist,
                         TransferCounts& counts, const QString& SchuelerIDs) {
  counts = TransferCounts{};
  const int pos = LessonPosition(state.lstUV, lessonID);
  if (pos < 0) return false;
  const tUnterricht ud = state.lstUV.at(pos);
  if (!IsClassLesson(ud)) return false;
  const QString falsch = RefuseInvalidHours(ud);
  if (!falsch.isEmpty()) {
    ShowTaskMessage(NotTransferredText() + u"\r"_s + falsch, mtError, mbOK);
    return false;
  }
  TKibWarten wait;
  QList<PupilLessonResult> results;
  const bool ok = WriteLessonsToPupils(state, ud.Klasse, SchulJahr, Abschnitt, {ud}, ReplaceIfExist, SchuelerIDs, true,
                                       RowLevels::PupilAndLesson, results);
  counts = Sum(results);
  if (!ok) return false;
  state.lstUV[pos].AnzahlSchueler = counts.Aufnahmen + counts.Vorhanden + counts.Ersetzungen;
  return true;
}

bool UVIDs2ZenrolSchuelerLA(tKibDat& state, const QString& Klasse, int SchulJahr, int Abschnitt, bool ReplaceIfExist,
                            TransferCounts& counts, const QString& UVIDs, const QString& SchuelerIDs) {
  counts = TransferCounts{};
  QList<int> lessons;
  QStringList abgelehnt;
  for (int pos : LessonPositions(state.lstUV, ListedIds(UVIDs))) {
    if (pos < 0 || pos >= state.lstUV.size() || !IsClassLesson(state.lstUV.at(pos)) || lessons.contains(pos)) continue;
    const QString falsch = RefuseInvalidHours(state.lstUV.at(pos));
    if (falsch.isEmpty())
      lessons << pos;
    else if (!abgelehnt.contains(falsch))
      abgelehnt << falsch;
  }
  // The others are written; the refused ones are named once for the run.
  if (!abgelehnt.isEmpty()) ShowTaskMessage(NotTransferredText() + u"\r"_s + abgelehnt.join(u'\r'), mtError, mbOK);
  if (lessons.isEmpty()) return abgelehnt.isEmpty();
  TKibWarten wait;
  QList<tUnterricht> records;
  for (int pos : lessons) records << state.lstUV.at(pos);
  QList<PupilLessonResult> results;
  const bool ok = WriteLessonsToPupils(state, Klasse, SchulJahr, Abschnitt, records, ReplaceIfExist, SchuelerIDs, false,
                                       RowLevels::Pupil, results);
  counts = Sum(results);
  if (!ok) return false;
  for (qsizetype k = 0; k < lessons.size(); ++k) state.lstUV[lessons.at(k)].AnzahlSchueler = results.at(k).anzahl;
  return true;
}

bool GetUVFehlerFromZenrolSchuelerLA(const tKibDat& state, IKibProgress* progress, QStringList& slErgebnisse,
                                     const QString& Klasse, int SchulJahr, int Abschnitt, const QString& UVIDs,
                                     const QString& SchuelerIDs) {
  QList<tUnterricht> lessons;
  for (int pos : LessonPositions(state.lstUV, ListedIds(UVIDs)))
    if (pos >= 0 && IsClassLesson(state.lstUV.at(pos))) lessons << state.lstUV.at(pos);
  return ComparePupilRows(state, progress, slErgebnisse, Klasse, SchulJahr, Abschnitt, lessons, SchuelerIDs);
}

bool PupilRowEqualsLesson(const tUnterricht& zenrol, const tUnterricht& ud) {
  // The kind and the course name belong to it: a pupil who has the values
  // in a Zenrol course does not have the class lesson.
  return zenrol.Art == ud.Art && zenrol.Kursart == ud.Kursart && zenrol.Fachlehrer == ud.Fachlehrer &&
         zenrol.Wochenstunden == ud.Wochenstunden && zenrol.Zusatzkraft == ud.Zusatzkraft &&
         zenrol.WochenstdZusatzkraft == ud.WochenstdZusatzkraft && zenrol.AufZeugnis == ud.AufZeugnis &&
         zenrol.VorherAbgeschl == ud.VorherAbgeschl && zenrol.Kurs_Bez == ud.Kurs_Bez;
}

QList<qint64> SingleLessonCells(const QList<tUnterricht>& lstUV, const QStringList& klassen, const QList<int>& faecher,
                                bool mitKursen) {
  // Cell (class, subject) -> its lessons; -2 marks a cell with several.
  QHash<QPair<QString, int>, int> cell;
  for (int i = 0; i < lstUV.size(); ++i) {
    const tUnterricht& ud = lstUV.at(i);
    if (!mitKursen && !IsClassLesson(ud)) continue;
    const auto key = qMakePair(ud.Klasse, ud.Fach_ID);
    const auto it = cell.find(key);
    if (it == cell.end())
      cell.insert(key, i);
    else
      *it = -2;
  }
  QList<qint64> out;
  for (const QString& k : klassen)
    for (int f : faecher) {
      const int pos = cell.value(qMakePair(k, f), -1);
      if (pos >= 0) out << lstUV.at(pos).ID;
    }
  return out;
}

int SyncPlanWithZenrol(tKibDat& state, const QList<qint64>& lessonIDs, bool ReplaceIfExist, IKibProgress* progress,
                       TransferCounts& totals, QStringList* abgelehnt) {
  totals = TransferCounts{};
  if (abgelehnt) abgelehnt->clear();
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return 0;
  TKibWarten wait;
  // One protocol write at the end instead of one per lesson.
  TGruppenProzess gruppe;
  // The lessons are levels of one transaction: a file database writes once
  // for the whole plan instead of once per lesson.
  const QList<tUnterricht> vorher = state.lstUV;
  const QList<int> positionen = LessonPositions(state.lstUV, lessonIDs);
  TransferCounts summe;
  int written = 0;
  QStringList refused;
  QString commitError;
  {
    ProtocolTransaction protokoll;
    StartProgress(progress, int(positionen.size()), QString());
    try {
      kib::ZenrolTransactionLevel alle(*con);
      // Lessons of one class that follow each other go in one walk, which
      // reads the class and each pupil's rows once for all of them. A
      // subject that comes again starts a new walk, so its second lesson
      // sees what the first wrote, as when each is written alone.
      QString klasse;
      QList<int> gruppe;
      QSet<int> faecher;
      auto schreibeGruppe = [&] {
        if (gruppe.isEmpty()) return;
        QList<tUnterricht> lessons;
        for (int pos : gruppe) lessons << state.lstUV.at(pos);
        QList<PupilLessonResult> results;
        if (WriteLessonsToPupils(state, klasse, state.SchulDaten.Schuljahr, state.SchulDaten.Abschnitt, lessons,
                                 ReplaceIfExist, QString(), true, RowLevels::PupilAndLesson, results)) {
          for (qsizetype k = 0; k < gruppe.size(); ++k) {
            const TransferCounts& c = results.at(k).counts;
            state.lstUV[gruppe.at(k)].AnzahlSchueler = c.Aufnahmen + c.Vorhanden + c.Ersetzungen;
            summe += c;
            ++written;
          }
        }
        gruppe.clear();
        faecher.clear();
      };
      for (int pos : positionen) {
        AdvanceProgress(progress);
        if (pos < 0) continue;
        const tUnterricht& ud = state.lstUV.at(pos);
        // Refused here, not in the single transfer: one list for the whole
        // plan instead of a message per lesson.
        const QString falsch = InvalidLessonHoursText(ud);
        if (!falsch.isEmpty()) {
          refused << falsch;
          continue;
        }
        if (!IsClassLesson(ud)) continue;
        if (ud.Klasse != klasse || faecher.contains(ud.Fach_ID)) {
          schreibeGruppe();
          klasse = ud.Klasse;
        }
        gruppe << pos;
        faecher.insert(ud.Fach_ID);
      }
      schreibeGruppe();
      alle.commit();
      protokoll.Uebernehmen();
    } catch (const std::exception& e) {
      commitError = DBErrorMessage(e);
    }
    StoppProgress(progress);
  }
  if (!commitError.isEmpty()) {
    // Nothing was stored: the counts in memory go back as well.
    state.lstUV = vorher;
    ShowDBError(PupilLessonRowsError(), commitError);
    return 0;
  }
  // Written after the run's protocol, as nothing of the refused lessons was.
  for (const QString& r : refused) AddProtokollEintrag(u"Zenrol-Leistungsdaten - Unterricht nicht übertragen: "_s + r);
  if (abgelehnt) *abgelehnt = refused;
  totals = summe;
  return written;
}

QString NotTransferredText() { return u"Unterricht mit ungültigen Wochenstunden wird nicht übertragen:"_s; }

QString TransferResultText(const TransferCounts& z) {
  return u"Zuweisungen: "_s + QString::number(z.Aufnahmen) + u"\rBereits vorhanden: "_s + QString::number(z.Vorhanden) +
         u"\rErsetzungen: "_s + QString::number(z.Ersetzungen);
}

QString DifferenceListTitle(const QString& klasse) { return klasse + u": UV-Unterschiede"_s; }

QString DifferenceListHeader() { return u"Name;Unterschied;Fach;Erläuterungen"_s; }

QStringList DifferenceListRows(const tKibDat& state, const QStringList& fehler) {
  QStringList out;
  for (const QString& line : fehler) {
    const QStringList f = line.split(SpaltenTrenner);
    const auto s = state.dicSchueler.constFind(f.value(1).toInt());
    if (f.size() < 4 || s == state.dicSchueler.cend()) {
      out << line;
      continue;
    }
    const int pos = LessonPosition(state.lstUV, f.value(2).toLongLong());
    const QString fach = pos >= 0 ? GetFachKrzByID(state.lstUV.at(pos).Fach_ID) : QString();
    QString art;
    if (f.at(0) == u"1")
      art = u"Fach nicht gefunden"_s + SpaltenTrenner + fach;
    else if (f.at(0) == u"2")
      art = u"Fachzuweisung unterschiedlich"_s + SpaltenTrenner + fach;
    else
      art = u"unbekannt"_s + SpaltenTrenner;
    out << s->Vorname + u" "_s + s->Nachname + SpaltenTrenner + art + SpaltenTrenner + f.mid(3).join(SpaltenTrenner);
  }
  return out;
}
