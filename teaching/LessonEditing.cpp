#include "teaching/LessonEditing.h"

#include <QSet>
#include <optional>
#include <vector>

#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"

using namespace Qt::Literals::StringLiterals;

void BucheUnterricht2LehrerUV(QChar mode, const tUnterricht& ud, int lstID) {
  if (lstID < 0 || lstID >= KibDat.lstUV.size()) return;
  if (mode == u'+') {
    BucheUnterrichtLehrerUV(ud, lstID, true);
  } else if (mode == u'-') {
    BucheUnterrichtLehrerUV(lstID, false);
  } else if (mode == u'e') {
    BucheUnterrichtLehrerUV(lstID, false);
    BucheUnterrichtLehrerUV(ud, lstID, true);
  }
}

namespace {

// The lesson at lstID is no longer in the table: it leaves the list.
void RemoveFromList(int lstID, bool kontenBuchen) {
  KibDat.lstUV.removeAt(lstID);
  if (kontenBuchen) DicLehrerUVBilden();
}

// The lessons at `positionen` (each once) leave the list in one pass: one
// by one from the middle of a long list, each would move all behind it.
void RemoveFromList(const QList<int>& positionen) {
  QList<tUnterricht>& lst = KibDat.lstUV;
  std::vector<bool> weg(static_cast<size_t>(lst.size()), false);
  for (const int p : positionen) weg[static_cast<size_t>(p)] = true;
  qsizetype bleibt = 0;
  for (qsizetype i = 0; i < lst.size(); ++i) {
    if (weg[static_cast<size_t>(i)]) continue;
    if (bleibt != i) lst[bleibt] = std::move(lst[i]);
    ++bleibt;
  }
  lst.resize(bleibt);
}

bool IsStored(TDMKib& dm, qint64 id) {
  try {
    return dm.conKib
               .scalar(
                   u"SELECT COUNT(*) FROM "_s + dm.conKib.checkedTableName(dm.GetKibTN(u"UV"_s)) + u" WHERE ID = ?"_s,
                   {id})
               .toInt() > 0;
  } catch (const std::exception&) {
    return true;  // unknown: the list keeps the lesson
  }
}

// Deletes the lesson at lstID from the table; the list is left as it is.
// A class lesson another program deleted is gone as wanted. A bulk deletion
// passes one `loeschung` to all its lessons.
LessonChange DeleteFromTable(TDMKib& dm, LessonRowDeletion& loeschung, const tUnterricht& ud, int lstID) {
  if (loeschung.Delete(ud)) return LessonChange::Written;
  if (ud.ID > 0 && KibDat.lstUV[lstID].ID == ud.ID && !IsStored(dm, ud.ID)) return LessonChange::Gone;
  return LessonChange::Failed;
}

}  // namespace

LessonChange SchreibeUnterricht(TDMKib& dm, QChar mode, tUnterricht& ud, int lstID, bool kontenBuchen) {
  QList<tUnterricht>& lst = KibDat.lstUV;
  if (mode != u'+' && (lstID < 0 || lstID >= lst.size())) return LessonChange::Failed;
  if (mode == u'e') {
    const LessonChangeResult r = ChangeUV(dm, lst[lstID], ud);
    if (r.result == LessonChange::Failed) return r.result;
    if (r.result == LessonChange::Gone) {
      RemoveFromList(lstID, kontenBuchen);
      return r.result;
    }
    ud = r.stored;
    if (kontenBuchen) BucheUnterricht2LehrerUV(u'e', ud, lstID);
    lst[lstID] = ud;
    return r.result;
  }
  if (mode == u'-') {
    LessonRowDeletion loeschung(dm);
    const LessonChange r = DeleteFromTable(dm, loeschung, ud, lstID);
    if (r != LessonChange::Failed) RemoveFromList(lstID, kontenBuchen);
    return r;
  }
  if (!EditUV(dm, mode, ud)) return LessonChange::Failed;
  lst.append(ud);
  if (kontenBuchen) BucheUnterricht2LehrerUV(u'+', ud, static_cast<int>(lst.size()) - 1);
  return LessonChange::Written;
}

bool IstListenEintrag(const QString& code, const QString& liste) {
  if (code.isEmpty()) return false;
  for (const QString& e : liste.split(u';', Qt::SkipEmptyParts))
    if (e == code) return true;
  return false;
}

QList<int> DeleteUVPositionen(const QString& klassen, const QString& faecher) {
  QList<int> out;
  // The lists split once, not once per lesson: both grow with the school.
  const auto eintraege = [](const QString& liste) {
    const QStringList e = liste.split(u';', Qt::SkipEmptyParts);
    return QSet<QString>(e.cbegin(), e.cend());
  };
  const QSet<QString> inKlassen = eintraege(klassen);
  const QSet<QString> inFaecher = eintraege(faecher);
  const QList<tUnterricht>& lst = KibDat.lstUV;
  for (int i = static_cast<int>(lst.size()) - 1; i >= 0; --i) {
    const tUnterricht& ud = lst[i];
    if (ud.Art != u'K' || !inKlassen.contains(ud.Klasse)) continue;
    if (!faecher.isEmpty() && !inFaecher.contains(GetFachKrzByID(ud.Fach_ID))) continue;
    out.append(i);
  }
  return out;
}

namespace {

// Runs `schritte` in one transaction that is rolled back on the first
// failure; lstUV is then put back. The accounts are rebuilt either way.
template <typename F>
bool InEinerTransaktion(TDMKib& dm, int anzahl, IKibProgress* fortschritt, F schritt) {
  const QList<tUnterricht> vorher = KibDat.lstUV;
  std::optional<kib::SqlTransaction> ta;
  if (!dm.TA_Start(ta, kib::SqlTransaction::RollBackOnError)) return false;
  bool ok = true;
  {
    ProtocolTransaction protokoll;
    TGruppenProzess gruppe;
    if (fortschritt) fortschritt->StartProgress__(anzahl, QString());
    for (int i = 0; i < anzahl && ok; ++i) {
      ok = schritt(i);
      if (fortschritt) fortschritt->AdvanceProgress__(QString());
    }
    if (fortschritt) fortschritt->StoppProgress__();
    ok = dm.TA_Commit(ta, ok) && ok;
    if (ok) protokoll.Uebernehmen();
  }
  if (!ok) KibDat.lstUV = vorher;
  DicLehrerUVBilden();
  return ok;
}

// A deletion reached its aim also when another program deleted the row first.
bool DeletionDone(LessonChange r) { return r == LessonChange::Written || r == LessonChange::Gone; }

}  // namespace

bool LoescheUnterrichte(TDMKib& dm, const QString& klassen, const QString& faecher, IKibProgress* fortschritt) {
  const QList<int> pos = DeleteUVPositionen(klassen, faecher);
  const int anzahl = static_cast<int>(pos.size());
  // The list keeps its positions until the last deletion, then loses them
  // all at once; every row goes through the one prepared statement.
  LessonRowDeletion loeschung(dm);
  return InEinerTransaktion(dm, anzahl, fortschritt, [&](int i) {
    if (!DeletionDone(DeleteFromTable(dm, loeschung, KibDat.lstUV[pos[i]], pos[i]))) return false;
    if (i == anzahl - 1) RemoveFromList(pos);
    return true;
  });
}

bool ReplaceClassLessons(TDMKib& dm, const QString& klassen, const QString& faecher, QList<tUnterricht> neu,
                         IKibProgress* fortschritt) {
  // Refused before anything is deleted; the message is not shown while the
  // file is held for writing.
  if (!LessonHoursStorable(neu)) return false;
  const QList<int> pos = DeleteUVPositionen(klassen, faecher);
  const int loeschungen = static_cast<int>(pos.size());
  // The deletions step by step, then the new lessons as one last step.
  LessonRowDeletion loeschung(dm);
  return InEinerTransaktion(dm, loeschungen + 1, fortschritt, [&](int i) {
    if (i < loeschungen) return DeletionDone(DeleteFromTable(dm, loeschung, KibDat.lstUV[pos[i]], pos[i]));
    RemoveFromList(pos);
    const std::optional<qint64> erste = dm.GetKibNewID(dm.conKib, dm.GetKibTN(u"UV"_s), u"ID"_s);
    if (!erste) return false;
    for (qsizetype k = 0; k < neu.size(); ++k) neu[k].ID = *erste + k;
    if (!InsertLessons(dm, neu, nullptr)) return false;
    for (const tUnterricht& ud : neu) AddProtokollEintrag(u"UV - Datensatz hinzufügen: "_s + UVProtokollText(ud));
    KibDat.lstUV += neu;
    return true;
  });
}

void StundentafelFilter(int stundentafelID, QString& klassen, QString& faecher) {
  klassen.clear();
  faecher.clear();
  const auto st = KibDat.dicStundentafel.constFind(stundentafelID);
  if (st == KibDat.dicStundentafel.cend()) return;
  for (const tKlasse& k : KibDat.dicKlassen)
    if (!st->ASDJahrgang.isEmpty() && k.ASDJahrgang == st->ASDJahrgang) klassen += k.Kuerzel + u";"_s;
  for (const tStundentafelFach& f : KibDat.dicStundentafelFaecher) {
    if (f.Stundentafel_ID != stundentafelID) continue;
    const QString krz = GetFachKrzByID(f.Fach_ID);
    if (!krz.isEmpty() && !IstListenEintrag(krz, faecher)) faecher += krz + u";"_s;
  }
}

QList<tUnterricht> StundentafelUnterrichte(int stundentafelID) {
  QList<tUnterricht> neu;
  QString klassen, faecher;
  StundentafelFilter(stundentafelID, klassen, faecher);
  FillLstStundentafelUV(stundentafelID);
  for (const tUnterricht& vorlage : KibDat.lstStundentafelUV) {
    for (const QString& klasse : klassen.split(u';', Qt::SkipEmptyParts)) {
      tUnterricht ud = vorlage;
      ud.Klasse = klasse;
      int index = -1;
      if (FindUnterrichtInLstUV(ud, index, 2)) continue;
      const bool schonNeu = std::any_of(neu.cbegin(), neu.cend(), [&](const tUnterricht& x) {
        return x.Fach_ID == ud.Fach_ID && x.Klasse == ud.Klasse;
      });
      if (!schonNeu) neu.append(ud);
    }
  }
  return neu;
}

bool SchreibeStundentafelUnterrichte(TDMKib& dm, int stundentafelID, IKibProgress* fortschritt) {
  QList<tUnterricht> neu = StundentafelUnterrichte(stundentafelID);
  return InEinerTransaktion(dm, static_cast<int>(neu.size()), fortschritt, [&](int i) {
    return SchreibeUnterricht(dm, u'+', neu[i], -1, false) == LessonChange::Written;
  });
}
