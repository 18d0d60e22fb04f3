/*
 * Compares the planned courses and memberships in KibDat with those of Zenrol and copies them
 * either way: course by course, pupil by pupil, or as a whole. LadeAbgleichDaten loads both sides,
 * and SyncKursIDs pairs them. A pair is made by the stored link (RK_ID on the planned side,
 * Kurs_ID on the Zenrol side) or else by equal key text. The row builders then colour each pair,
 * and the copy and delete functions write to the databases. After a successful write they patch
 * the in-memory lists so the view stays current without a reload. Each Zenrol write runs in a
 * ZenrolWrite. A Zenrol deletion also clears planning links in a PlanningLinks transaction, which
 * commits only after Zenrol has committed.
 */
#include "zenrol/sync/ZenrolReconciliation.h"

#include <QHash>
#include <QSet>
#include <optional>

#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/Comparers.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "platform/SqlDb.h"
#include "zenrol/ZenrolConnection.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/sync/ZenrolCourses.h"
#include "zenrol/sync/ZenrolMemberships.h"

using namespace Qt::StringLiterals;

namespace {

// The key fields of a course pair as one text; equal texts mean
// KursDatenGleichZenrolKurs holds (decimal hours at one decimal).
QString Schluessel(const QString& kurzBez, int fachID, const QString& asd, int std, double kl, double zk,
                   const QString& lehrer, const QString& zusatz) {
  // A control character separates the fields, so KurzBez "D1" with Fach_ID 2 and KurzBez "D" with
  // Fach_ID 12 still give different keys.
  const QChar t(0x1f);
  return kurzBez + t + QString::number(fachID) + t + asd + t + QString::number(std) + t + QString::number(Tenths(kl)) +
         t + QString::number(Tenths(zk)) + t + lehrer + t + zusatz;
}
// Both overloads pass the same eight fields in the same order, so a planned-course key and a
// Zenrol-course key can be compared as plain strings.
QString Schluessel(const tKursDaten& k) {
  return Schluessel(k.KurzBez, k.Fach_ID, k.ASDJahrgang, k.WochenStd, k.WochenstdKL, k.WochenstdZK, k.LehrerKrz,
                    k.Zusatzkraft);
}
QString Schluessel(const tZenrolKurs& z) {
  return Schluessel(z.KurzBez, z.Fach_ID, z.ASDJahrgang, z.WochenStd, z.WochenstdKL, z.WochenstdZK, z.LehrerKrz,
                    z.Zusatzkraft);
}

// Only a positive ID is shown; 0 or -1 (no link) gives an empty statistics cell.
QString LinkText(int id) { return id > 0 ? QString::number(id) : QString(); }

// One write on the Zenrol database: committed by Uebernehmen(), rolled back
// otherwise. Not a transaction at all when Zenrol is closed (the writer then
// refuses by itself).
class ZenrolWrite {
 public:
  // With no open connection, m_level stays empty and Uebernehmen returns false. A failed begin is
  // reported and then behaves the same way.
  ZenrolWrite() {
    kib::ZenrolConnection* con = conZenrol();
    if (!con || !con->isOpen()) return;
    try {
      m_level.emplace(*con);
    } catch (const std::exception& e) {
      ShowDBError(u"Zenrol: Transaktion konnte nicht begonnen werden."_s, e);
    }
  }
  // Returns false when no transaction was begun, so `write && tx.Uebernehmen()` is false whenever
  // Zenrol was not open. Reset after a commit leaves nothing to roll back when the object is
  // destroyed.
  bool Uebernehmen() {
    if (!m_level) return false;
    try {
      m_level->commit();
      m_level.reset();
      return true;
    } catch (const std::exception& e) {
      ShowDBError(u"Zenrol: Änderungen konnten nicht gespeichert werden."_s, e);
      m_level.reset();  // rolls the failed write back
      return false;
    }
  }

 private:
  // Engaged only from a successful begin until commit or failure; leaving scope while it is still
  // engaged is what takes the write back.
  std::optional<kib::ZenrolTransactionLevel> m_level;
};

// The planning file's half of a Zenrol deletion: the links to the deleted
// courses go in a planning transaction that is opened (and has done its
// update) before Zenrol commits, and commits only after Zenrol did. A
// failure up to the Zenrol commit thus takes both back. Only the commit of
// the planning file itself can still fail after Zenrol committed; then the
// stale links stay, and the export does not follow a link to a course of
// another year group, subject or course kind.
class PlanningLinks {
 public:
  // Keeps a reference to dm, so the object must not outlive it.
  explicit PlanningLinks(TDMKib& dm) : m_dm(dm) {}
  // Opens the planning transaction and clears the links there.
  bool Loesen(const QList<int>& zenrolKursIDs, const QString& prefix) {
    try {
      // The transaction is opened on the first call only. Later calls reuse it, so
      // ExportAlles2Zenrol's two calls (empty list, then deleted IDs) update one planning
      // transaction.
      if (!m_tx) m_tx.emplace(m_dm.conKib, kib::SqlTransaction::RollBackOnError);
      for (int id : zenrolKursIDs) UnlinkPlannedCourses(m_dm, id);
      // Remembered so the in-memory links can be forgotten, but only once the file has committed.
      m_ids += zenrolKursIDs;
      return true;
    } catch (const std::exception& e) {
      ShowDBError(prefix + u"Fehler beim Zugriff auf die Tabelle Kurse der Kursplanung, nichts wurde gelöscht."_s, e);
      return false;
    }
  }
  // After the Zenrol commit.
  bool Uebernehmen(const QString& prefix) {
    try {
      // Only valid after a successful Loesen, which engages m_tx.
      m_tx->commit();
      m_tx.reset();
    } catch (const std::exception& e) {
      m_tx.reset();
      ShowDBError(prefix +
                      u"In Zenrol gelöscht, die Verknüpfung geplanter Kurse blieb aber stehen; "
                      "ein Export dieser Kurse legt einen neuen Zenrol-Kurs an."_s,
                  e);
      return false;
    }
    // In-memory links are dropped only after the planning commit, so memory never shows a link as
    // gone while the file still has it.
    for (int id : std::as_const(m_ids)) ForgetPlannedCourseLinks(id);
    return true;
  }

 private:
  TDMKib& m_dm;
  std::optional<kib::SqlTransaction> m_tx;
  QList<int> m_ids;
};

// A null progress sink means no progress display; all three helpers accept it.
void Start(IKibProgress* f, int n, const QString& hinweis) {
  if (f) f->StartProgress__(n, hinweis);
}
void Weiter(IKibProgress* f, const QString& detail) {
  if (f) f->AdvanceProgress__(detail);
}
void Stopp(IKibProgress* f) {
  if (f) f->StoppProgress__();
}

// Linear search by row ID; -1 when the row is not in the loaded list.
int ZenrolKursWahlIndex(int id) {
  for (int i = 0; i < KibDat.lstZenrolKursWahlen.size(); ++i)
    if (KibDat.lstZenrolKursWahlen[i].ID == id) return i;
  return -1;
}

// pupil ID -> section record ID of the planning section (the lowest).
QHash<int, int> LAIndex() {
  QHash<int, int> la;
  // A pupil with several section records keeps the first one seen; later ones are ignored.
  for (auto it = KibDat.dicZenrolLADaten.cbegin(); it != KibDat.dicZenrolLADaten.cend(); ++it)
    if (!la.contains(it->Schueler_ID)) la.insert(it->Schueler_ID, it.key());
  return la;
}

}  // namespace

// ------------------------------------------------------------------ pairing

void SyncKursIDs(int mode) {
  // Modes 0 and 2 set Kurs_ID on each Zenrol course from visible planned courses only. If two
  // planned courses share an RK_ID or a key, the first one iterated wins.
  if (mode == 0 || mode == 2) {
    QHash<int, int> link;
    QHash<QString, int> schluessel;
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
      if (!k.SichtBar) continue;
      if (k.RK_ID > 0 && !link.contains(k.RK_ID)) link.insert(k.RK_ID, k.ID);
      const QString s = Schluessel(k);
      if (!schluessel.contains(s)) schluessel.insert(s, k.ID);
    }
    // A link wins over the key. Example: Zenrol course 7, planned course 3 with RK_ID 7 → Kurs_ID
    // 3 even if the keys differ. With no such link and planned course 5 having an equal key → 5.
    // Otherwise -1.
    for (tZenrolKurs& z : KibDat.dicZenrolKurse) z.Kurs_ID = link.value(z.ID, schluessel.value(Schluessel(z), -1));
  }
  // Modes 1 and 2 set RK_ID on visible planned courses; hidden ones keep whatever RK_ID they had.
  if (mode == 1 || mode == 2) {
    QHash<QString, int> schluessel;
    for (const tZenrolKurs& z : std::as_const(KibDat.dicZenrolKurse)) {
      const QString s = Schluessel(z);
      if (!schluessel.contains(s)) schluessel.insert(s, z.ID);
    }
    for (tKursDaten& k : KibDat.dicKursDaten) {
      if (!k.SichtBar) continue;
      // An existing link is kept only while its Zenrol course is loaded; a link to a vanished
      // course falls back to the key match, or -1.
      k.RK_ID = k.RK_ID > 0 && KibDat.dicZenrolKurse.contains(k.RK_ID) ? k.RK_ID : schluessel.value(Schluessel(k), -1);
    }
  }
}

// ------------------------------------------------------------------ rows

int KursPaarFarbe(int kursID, int zenrolKursID) {
  // A non-positive ID on either side means unpaired, which gets no colour.
  if (kursID <= 0 || zenrolKursID <= 0) return kAbgleichKeineFarbe;
  return IsKursGleichZenrolKurs(zenrolKursID, kursID) ? kAbgleichGleich : kAbgleichVerschieden;
}

// One row per visible planned course. Link is -1 when unlinked, and BezFarbe is set only for a
// colour other than white.
QList<ReconciledCourseRow> AbgleichKursZeilen() {
  QList<ReconciledCourseRow> out;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
    if (!k.SichtBar) continue;
    ReconciledCourseRow z;
    z.ID = k.ID;
    z.Bez = k.KurzBez;
    z.Leitung = k.LehrerKrz;
    z.Fach = k.FachKrz;
    z.Std = QString::number(k.WochenStd);
    z.ASDJahrgang = k.ASDJahrgang;
    z.Jahrgaenge = k.Jahrgaenge;
    z.Art = k.KursArt;
    z.Link = k.RK_ID > 0 ? k.RK_ID : -1;
    z.Farbe = KursPaarFarbe(k.ID, z.Link);
    if (k.Farbe != kFarbeWeiss) z.BezFarbe = k.Farbe;
    out.append(z);
  }
  return out;
}

// One row per loaded Zenrol course; Art shows KursartAllg, and Link is the Kurs_ID that
// SyncKursIDs set.
QList<ReconciledCourseRow> AbgleichZenrolKursZeilen() {
  QList<ReconciledCourseRow> out;
  for (const tZenrolKurs& k : std::as_const(KibDat.dicZenrolKurse)) {
    ReconciledCourseRow z;
    z.ID = k.ID;
    z.Bez = k.KurzBez;
    z.Leitung = k.LehrerKrz;
    z.Fach = k.FachKrz;
    z.Std = QString::number(k.WochenStd);
    z.ASDJahrgang = k.ASDJahrgang;
    z.Jahrgaenge = k.Jahrgaenge;
    z.Art = k.KursartAllg;
    z.Link = k.Kurs_ID > 0 ? k.Kurs_ID : -1;
    z.Farbe = KursPaarFarbe(z.Link, k.ID);
    out.append(z);
  }
  return out;
}

// A planned course's members are the choices whose Wuensche.ZW equals its ID; a non-positive ID
// gives an empty list.
QList<ReconciledEnrolmentRow> KursBelegungZeilen(int kursID) {
  QList<ReconciledEnrolmentRow> out;
  if (kursID <= 0) return out;
  for (const TKursWahl& w : std::as_const(KibDat.lstKursWahlen)) {
    if (w.Wuensche.ZW != kursID) continue;
    out.append({w.ID, w.Schueler.ID, w.Schueler.Klasse, w.Schueler.Nachname, w.Schueler.Vorname, w.KursArt, w.Note});
  }
  return out;
}

// The Zenrol counterpart matches on Kurs_ID; a non-positive ID gives an empty list.
QList<ReconciledEnrolmentRow> ZenrolKursBelegungZeilen(int zenrolKursID) {
  QList<ReconciledEnrolmentRow> out;
  if (zenrolKursID <= 0) return out;
  for (const TZenrolKursWahl& w : std::as_const(KibDat.lstZenrolKursWahlen)) {
    if (w.Kurs_ID != zenrolKursID) continue;
    out.append(
        {w.ID, w.Schueler.ID, w.Schueler.Klasse, w.Schueler.Nachname, w.Schueler.Vorname, w.KursartAllg, w.Note});
  }
  return out;
}

// Returns the first row of the pupil, as a pointer into `zeilen`, which stays valid only while
// that list is unchanged.
const ReconciledEnrolmentRow* FindeBelegung(const QList<ReconciledEnrolmentRow>& zeilen, int schuelerID) {
  for (const ReconciledEnrolmentRow& z : zeilen)
    if (z.SchuelerID == schuelerID) return &z;
  return nullptr;
}

// SchuelerID is left out because callers already matched on it. Row IDs are left out because they
// come from two different tables.
bool BelegungGleich(const ReconciledEnrolmentRow& a, const ReconciledEnrolmentRow& b) {
  return a.Klasse == b.Klasse && a.Nachname == b.Nachname && a.Vorname == b.Vorname && a.Art == b.Art &&
         a.Note == b.Note;
}

// No partner row gives no colour; all five fields equal gives the equal colour; any difference
// gives kBelegungVerschieden.
int BelegungFarbe(const ReconciledEnrolmentRow& zeile, const QList<ReconciledEnrolmentRow>& andere) {
  const ReconciledEnrolmentRow* b = FindeBelegung(andere, zeile.SchuelerID);
  if (!b) return kAbgleichKeineFarbe;
  return BelegungGleich(zeile, *b) ? kAbgleichGleich : kBelegungVerschieden;
}

// Same test as BelegungFarbe, turned into a copy action: no partner → insert, equal → skip,
// different → rewrite.
RowCopyAction ZeilenKopie(const ReconciledEnrolmentRow& quelle, const QList<ReconciledEnrolmentRow>& ziel) {
  const ReconciledEnrolmentRow* b = FindeBelegung(ziel, quelle.SchuelerID);
  if (!b) return RowCopyAction::Neu;
  return BelegungGleich(quelle, *b) ? RowCopyAction::Gleich : RowCopyAction::Aendern;
}

// ------------------------------------------------------------------ loading

bool LadeAbgleichDaten(TDMKib& dm) {
  // Each loader is called before `&& ok`, so one failure does not skip the later loaders; the
  // result is false if any of them failed.
  bool ok = dm.GetDicKursDaten(false);
  ok = GetDicZenrolKurse(true, true) && ok;
  // Both course dictionaries must be loaded before this pairing in both directions.
  SyncKursIDs(2);
  ok = GetLstZenrolKursWahlen(KibDat) && ok;
  KibDat.KursWahlenCompareID = u'Z';
  ok = dm.GetLstKursWahlen(1, true) && ok;
  return ok;
}

// ------------------------------------------------------------------ statistics

QStringList KursStatistikZeilen(IKibProgress* fortschritt) {
  // Both sides build the entry text the same way, so one pupil with the same class, names and
  // grade gives the same text on each side.
  auto eintrag = [](const tSchueler& s, const QString& note) {
    return QStringList{QString::number(s.ID), s.Klasse, s.Nachname, s.Vorname, note}.join(SpaltenTrenner);
  };
  QHash<int, QStringList> geplant;
  for (const TKursWahl& w : std::as_const(KibDat.lstKursWahlen))
    if (w.Wuensche.ZW > 0) geplant[w.Wuensche.ZW].append(eintrag(w.Schueler, w.Note));
  QHash<int, QStringList> zenrol;
  for (const TZenrolKursWahl& w : std::as_const(KibDat.lstZenrolKursWahlen))
    zenrol[w.Kurs_ID].append(eintrag(w.Schueler, w.Note));

  QStringList out;
  int n = 0;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
    if (k.SichtBar) ++n;
  Start(fortschritt, n, u"Kursstatistik"_s);
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
    if (!k.SichtBar) continue;
    Weiter(fortschritt, k.KurzBez);
    const QStringList kw = geplant.value(k.ID);
    // A link to a Zenrol course that is not loaded counts as having no Zenrol members.
    const QStringList zw =
        k.RK_ID > 0 && KibDat.dicZenrolKurse.contains(k.RK_ID) ? zenrol.value(k.RK_ID) : QStringList();
    QStringList zeile{
        k.KurzBez,        k.LehrerKrz, QString::number(k.Min), QString::number(kw.size()), QString::number(k.Max),
        LinkText(k.RK_ID)};
    // With no Zenrol members the line is "i.O." only if the planned course is empty as well;
    // planned members mean "nicht exp.".
    if (zw.isEmpty()) {
      zeile << QString() << QString() << (kw.isEmpty() ? u"i.O."_s : u"nicht exp."_s);
    } else {
      // Matching ignores case. Example: 3 planned and 3 Zenrol entries with all 3 found → i.O.; 3
      // planned, 4 Zenrol and 3 found → Fehler, because the counts differ.
      QSet<QString> z;
      for (const QString& e : zw) z.insert(e.toLower());
      int gefunden = 0;
      for (const QString& e : kw)
        if (z.contains(e.toLower())) ++gefunden;
      const bool gleich = kw.size() == zw.size() && gefunden == kw.size();
      zeile << QString::number(zw.size()) << QString::number(gefunden) << (gleich ? u"i.O."_s : u"Fehler"_s);
    }
    out.append(zeile.join(SpaltenTrenner));
  }
  Stopp(fortschritt);
  return out;
}

// ------------------------------------------------------------------ copies

PupilCopyCounts CopySchueler2ZenrolKurs(int kursID, int zenrolKursID, const QList<ReconciledEnrolmentRow>& quelle,
                                        const QList<ReconciledEnrolmentRow>& ziel, IKibProgress* fortschritt) {
  PupilCopyCounts r;
  // Without the Zenrol course nothing is written, and every source row counts as an error.
  const auto kit = KibDat.dicZenrolKurse.constFind(zenrolKursID);
  if (kit == KibDat.dicZenrolKurse.cend()) {
    r.fehler = static_cast<int>(quelle.size());
    return r;
  }
  const tZenrolKurs kurs = *kit;
  // AufZeugnis comes from the planned course, not from the Zenrol course.
  const bool aufZeugnis = GetKursAufZeugnisByID(kursID);
  // Built once per call. A pupil without a section record gets Abschnitt_ID -1, which the
  // membership writer protocols and refuses.
  const QHash<int, int> la = LAIndex();
  Start(fortschritt, static_cast<int>(quelle.size()), u"Schüler in den Zenrol-Kurs kopieren"_s);
  for (const ReconciledEnrolmentRow& zeile : quelle) {
    Weiter(fortschritt, zeile.Nachname);
    const auto sit = KibDat.dicSchueler.constFind(zeile.SchuelerID);
    if (sit == KibDat.dicSchueler.cend()) {
      ++r.fehler;
      continue;
    }
    TZenrolKursWahl w;
    w.Schueler = *sit;
    w.Kurs_ID = zenrolKursID;
    w.AufZeugnis = aufZeugnis;
    w.KursartAllg = zeile.Art;
    w.Note = zeile.Note;
    w.Abschnitt_ID = la.value(sit->ID, -1);
    const RowCopyAction was = ZeilenKopie(zeile, ziel);
    if (was == RowCopyAction::Gleich) {
      ++r.gleich;
      continue;
    }
    // One transaction per pupil, so a failed pupil does not undo earlier ones. The commit is tried
    // only after a successful write; otherwise leaving the loop body rolls back.
    ZenrolWrite tx;
    qint64 id = -1;
    bool ok = false;
    if (was == RowCopyAction::Aendern) {
      // The local list is patched only after the commit, using the row ID the writer returned.
      ok = EditZenrolLeistungsdaten(KibDat, kurs, w, id, u'e') && tx.Uebernehmen();
      if (ok) {
        w.ID = static_cast<int>(id);
        const int i = ZenrolKursWahlIndex(w.ID);
        if (i >= 0) KibDat.lstZenrolKursWahlen[i] = w;
      }
    } else {
      // The shared dictionary serves as a one-entry input; clearing it first keeps earlier entries
      // from being written again.
      KibDat.dicZenrolKursWahlen.clear();
      KibDat.dicZenrolKursWahlen.insert(w.Schueler.ID, w);
      ok = InsertZenrolLeistungsdaten(KibDat, KibDat.dicZenrolKursWahlen, id) && tx.Uebernehmen();
      if (ok) {
        w.ID = static_cast<int>(id);
        KibDat.lstZenrolKursWahlen.append(w);
        // Re-sorting keeps the list in cmpZenrolKursWahl order after the append.
        SortList(KibDat.lstZenrolKursWahlen, KibDat.cmpZenrolKursWahl);
      }
    }
    // Each row that is not equal counts once, either as written or as an error.
    ok ? ++r.geschrieben : ++r.fehler;
  }
  Stopp(fortschritt);
  return r;
}

PupilCopyCounts CopySchueler2KursWahlen(TDMKib& dm, int zenrolKursID, int kursID,
                                        const QList<ReconciledEnrolmentRow>& quelle,
                                        const QList<ReconciledEnrolmentRow>& ziel, IKibProgress* fortschritt) {
  Q_UNUSED(zenrolKursID);
  PupilCopyCounts r;
  // Without the planned course nothing is written, and every source row counts as an error.
  if (!KibDat.dicKursDaten.contains(kursID)) {
    r.fehler = static_cast<int>(quelle.size());
    return r;
  }
  Start(fortschritt, static_cast<int>(quelle.size()), u"Schüler dem Kurs zuweisen"_s);
  for (const ReconciledEnrolmentRow& zeile : quelle) {
    Weiter(fortschritt, zeile.Nachname);
    const auto sit = KibDat.dicSchueler.constFind(zeile.SchuelerID);
    if (sit == KibDat.dicSchueler.cend()) {
      ++r.fehler;
      continue;
    }
    TKursWahl kw;
    kw.Schueler = *sit;
    kw.Wuensche.ZW = kursID;
    kw.KursArt = zeile.Art;
    kw.Note = zeile.Note;
    kw.Fixiert = false;
    const RowCopyAction was = ZeilenKopie(zeile, ziel);
    if (was == RowCopyAction::Gleich) {
      ++r.gleich;
      continue;
    }
    int id = -1;
    bool ok = false;
    if (was == RowCopyAction::Aendern) {
      ok = dm.EditKursWahlen(kw, u'z', id);
      if (ok) {
        const int i = GetKursWahlIndexByID(id);
        if (i >= 0) {
          TKursWahl& e = KibDat.lstKursWahlen[i];
          // The list shows what the row stores: the kind is derived again.
          try {
            // KursArt, KursFach and Note are read back from the stored row. If that read fails,
            // the values that were sent are shown instead and KursFach stays as it was.
            const kib::SqlRows row = dm.conKib.query(
                u"SELECT KursArt, KursFach, Note FROM "_s + dm.GetKibTN(u"KursWahlen"_s) + u" WHERE ID = ?1"_s, {id});
            if (!row.isEmpty()) {
              e.KursArt = row.rows[0][0].toString();
              e.KursFach = row.rows[0][1].toString();
              e.Note = row.rows[0][2].toString();
            }
          } catch (const std::exception&) {
            e.KursArt = kw.KursArt;
            e.Note = kw.Note;
          }
        }
      }
    } else {
      // Single entry under key 1; cleared first so only this pupil is inserted.
      KibDat.dicKursWahlen.clear();
      KibDat.dicKursWahlen.insert(1, kw);
      ok = dm.InsertKursWahlen(nullptr, KibDat.dicKursWahlen, QString(), id);
      if (ok) {
        kw.ID = id;
        // A failed read-back is ignored, and the entry keeps the KursArt that was sent.
        try {
          const kib::SqlRows row = dm.conKib.query(
              u"SELECT KursArt, KursFach FROM "_s + dm.GetKibTN(u"KursWahlen"_s) + u" WHERE ID = ?1"_s, {id});
          if (!row.isEmpty()) {
            kw.KursArt = row.rows[0][0].toString();
            kw.KursFach = row.rows[0][1].toString();
          }
        } catch (const std::exception&) {
        }
        // The list gains the entry only after a successful insert and is re-sorted by cmpKursWahl.
        KibDat.lstKursWahlen.append(kw);
        SortList(KibDat.lstKursWahlen, KibDat.cmpKursWahl);
      }
    }
    ok ? ++r.geschrieben : ++r.fehler;
  }
  Stopp(fortschritt);
  return r;
}

// zenrolID stays -1 unless the export sets it. A negative export result or a failed commit both
// give -1 and leave the Zenrol write rolled back.
int CopyKurs2ZenrolKurs(TDMKib& dm, int kursID, int& zenrolID) {
  zenrolID = -1;
  const auto it = KibDat.dicKursDaten.constFind(kursID);
  if (it == KibDat.dicKursDaten.cend()) return -1;
  const tKursDaten kurs = *it;
  ZenrolWrite tx;
  const int r = ExportKursToZenrolKurse(dm, kurs, zenrolID, KibDat.DBErgebnis);
  if (r < 0 || !tx.Uebernehmen()) return -1;
  return r;
}

// A link other than -1 replaces Kurs_ID on the local copy only; KibDat is unchanged. A negative
// import result returns before the commit.
int CopyZenrolKurs2Kurs(TDMKib& dm, int zenrolKursID, int link, int& kursID) {
  kursID = -1;
  const auto it = KibDat.dicZenrolKurse.constFind(zenrolKursID);
  if (it == KibDat.dicZenrolKurse.cend()) return -1;
  tZenrolKurs zk = *it;
  if (link != -1) zk.Kurs_ID = link;
  try {
    kib::SqlTransaction tx(dm.conKib, kib::SqlTransaction::RollBackOnError);
    const int r = ImportKursFromZenrolKurs(dm, zk, kursID, KibDat.DBErgebnis);
    if (r < 0) return r;
    tx.commit();
    return r;
  } catch (const std::exception& e) {
    ShowDBError(u"Zenrol-Kurs importieren: "_s + zk.KurzBez + u": Fehler beim Zugriff auf die Tabelle Kurse."_s, e);
    return -1;
  }
}

// The inner block ends the protocol pause before the summary line, so only that line reaches the
// protocol. Each course runs in its own Zenrol write, and one failure does not stop the others.
bool CopyAlleKurse2ZenrolKurse(TDMKib& dm, IKibProgress* fortschritt, const QString& hinweis) {
  bool ok = true;
  {
    TProtokollPause pause;
    QList<int> ids;
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
      if (k.SichtBar) ids.append(k.ID);
    Start(fortschritt, static_cast<int>(ids.size()), hinweis);
    for (int id : std::as_const(ids)) {
      Weiter(fortschritt, KibDat.dicKursDaten.value(id).KurzBez);
      int zid = -1;
      if (CopyKurs2ZenrolKurs(dm, id, zid) < 0) ok = false;
    }
    Stopp(fortschritt);
  }
  AddProtokollEintrag(ok ? u"Alle Kurse wurden nach Zenrol exportiert."_s
                         : u"Fehler beim Export aller Kurse nach Zenrol!"_s);
  return ok;
}

bool CopyAlleZenrolKurse2Kurse(TDMKib& dm, IKibProgress* fortschritt, const QString& hinweis) {
  bool ok = true;
  {
    TProtokollPause pause;
    // The keys are taken up front, and each course passes its own link when positive, otherwise
    // -1.
    const QList<int> ids = KibDat.dicZenrolKurse.keys();
    Start(fortschritt, static_cast<int>(ids.size()), hinweis);
    for (int id : ids) {
      const tZenrolKurs zk = KibDat.dicZenrolKurse.value(id);
      Weiter(fortschritt, zk.KurzBez);
      int kid = -1;
      if (CopyZenrolKurs2Kurs(dm, id, zk.Kurs_ID > 0 ? zk.Kurs_ID : -1, kid) < 0) ok = false;
    }
    Stopp(fortschritt);
  }
  AddProtokollEintrag(ok ? u"Alle Zenrol-Kurse wurden importiert."_s : u"Fehler beim Import aller Zenrol-Kurse!"_s);
  return ok;
}

bool ExportAlles2Zenrol(TDMKib& dm, IKibProgress* fortschritt) {
  // Deleting, course export and membership export all run inside one TGruppenProzess.
  TGruppenProzess gruppe;
  bool ok = true;
  {
    // The Zenrol courses of the profile go all together or not at all: an
    // export onto half of them would leave twins behind. Their IDs are free
    // again, so the planned courses (hidden ones too) lose their links.
    const QString prefix = u"Zenrol-Kurse - löschen: "_s;
    PlanningLinks verknuepfungen(dm);
    // The call with an empty list only opens the planning transaction, so it is already open
    // before Zenrol deletes anything.
    if (!verknuepfungen.Loesen({}, prefix)) return false;
    ZenrolWrite tx;
    QList<int> geloescht;
    // If any step fails, returning destroys tx and verknuepfungen uncommitted, which takes back
    // both sides; nothing is exported.
    if (!LoescheAlleZenrolLAKurse(fortschritt, u"Löschen aller Zenrol-Kurse (Schritt 1 von 2)"_s, &geloescht) ||
        !verknuepfungen.Loesen(geloescht, prefix) || !tx.Uebernehmen())
      return false;
    // A failed planning commit only makes ok false; the export still runs on the emptied Zenrol
    // side.
    ok = verknuepfungen.Uebernehmen(prefix);
  }
  ok = CopyAlleKurse2ZenrolKurse(dm, fortschritt, u"Export aller Kurse nach Zenrol (Schritt 2.1 von 2)"_s) && ok;
  ok = GetDicZenrolKurse(true, true) && ok;
  // The new Zenrol courses have fresh IDs, so mode 1 relinks the planned courses by key.
  SyncKursIDs(1);

  // Assigned planned choices grouped by planned course ID, so each course's members are looked up
  // once.
  QHash<int, QList<const TKursWahl*>> zugewiesen;
  for (const TKursWahl& w : std::as_const(KibDat.lstKursWahlen))
    if (w.Wuensche.ZW > 0) zugewiesen[w.Wuensche.ZW].append(&w);
  const QHash<int, int> la = LAIndex();
  QStringList doppelt;
  bool zuweisungenOk = true;
  {
    TProtokollPause pause;
    QList<int> ids;
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
      if (k.SichtBar && k.RK_ID > 0 && KibDat.dicZenrolKurse.contains(k.RK_ID)) ids.append(k.ID);
    Start(fortschritt, static_cast<int>(ids.size()), u"Export aller Kurszuweisungen nach Zenrol (Schritt 2.2 von 2)"_s);
    for (int id : std::as_const(ids)) {
      const tKursDaten& k = KibDat.dicKursDaten[id];
      Weiter(fortschritt, k.KurzBez);
      KibDat.dicZenrolKursWahlen.clear();
      for (const TKursWahl* w : zugewiesen.value(k.ID)) {
        // The dictionary is keyed by pupil ID. A second choice of the same pupil in one course is
        // not written and is noted for the protocol instead.
        if (KibDat.dicZenrolKursWahlen.contains(w->Schueler.ID)) {
          doppelt.append(u"Zenrol-Export: "_s + k.KurzBez + u": Schüler doppelt zugewiesen, nur einmal exportiert: "_s +
                         GetSchuelerText(w->Schueler));
          continue;
        }
        TZenrolKursWahl z;
        z.Kurs_ID = k.RK_ID;
        z.Schueler = w->Schueler;
        z.KursartAllg = w->KursArt;
        z.Note = w->Note;
        z.Abschnitt_ID = la.value(w->Schueler.ID, -1);
        z.AufZeugnis = k.AufZeugnis;
        KibDat.dicZenrolKursWahlen.insert(w->Schueler.ID, z);
      }
      // A course with no members opens no transaction.
      if (KibDat.dicZenrolKursWahlen.isEmpty()) continue;
      // One course's members in one transaction; a pupil the writer refuses
      // is reported by it and does not take the others with it.
      ZenrolWrite tx;
      qint64 letzte = -1;
      // Both calls always run, so the rows the writer did accept are committed even when it
      // reports a refused pupil.
      if (!InsertZenrolLeistungsdaten(KibDat, KibDat.dicZenrolKursWahlen, letzte)) zuweisungenOk = false;
      if (!tx.Uebernehmen()) zuweisungenOk = false;
    }
    // Cleared so that no export entries remain in the shared state.
    KibDat.dicZenrolKursWahlen.clear();
    Stopp(fortschritt);
  }
  // Written after the pause has ended, so the duplicate notes do reach the protocol.
  for (const QString& d : std::as_const(doppelt)) AddProtokollEintrag(d);
  AddProtokollEintrag(zuweisungenOk ? u"Alle Kurszuweisungen wurden nach Zenrol exportiert."_s
                                    : u"Fehler beim Export der Kurszuweisungen nach Zenrol!"_s);
  return ok && zuweisungenOk;
}

bool ImportAlles2Kibano(TDMKib& dm, IKibProgress* fortschritt) {
  TGruppenProzess gruppe;
  // Both planning deletions must succeed; otherwise nothing is imported and the result is false.
  if (!dm.LoescheAlleKurse(fortschritt, u"Löschen aller Kurse (Schritt 1.1 von 2) - bitte warten ..."_s)) return false;
  if (!dm.LoescheKursWahlen(fortschritt, u"Löschen aller Kurswahlen (Schritt 1.2 von 2) - bitte warten ..."_s, true))
    return false;
  bool ok =
      CopyAlleZenrolKurse2Kurse(dm, fortschritt, u"Import aller Zenrol-Kurse (Schritt 2.1 von 2) - bitte warten ..."_s);
  ok = dm.GetDicKursDaten(false) && ok;
  // Mode 0 sets each Zenrol course's Kurs_ID to the freshly imported planned course, by link or by
  // key.
  SyncKursIDs(0);

  // Only pairs with an existing, visible planned course qualify.
  QHash<int, int> kursVon;  // Zenrol course -> visible planned course
  for (const tZenrolKurs& z : std::as_const(KibDat.dicZenrolKurse)) {
    const auto it = KibDat.dicKursDaten.constFind(z.Kurs_ID);
    if (z.Kurs_ID > 0 && it != KibDat.dicKursDaten.cend() && it->SichtBar) kursVon.insert(z.ID, z.Kurs_ID);
  }
  KibDat.dicKursWahlen.clear();
  int n = 0;
  for (const TZenrolKursWahl& w : std::as_const(KibDat.lstZenrolKursWahlen)) {
    const int kursID = kursVon.value(w.Kurs_ID, -1);
    // Memberships of Zenrol courses without such a planned course are dropped.
    if (kursID <= 0) continue;
    TKursWahl kw;
    kw.Schueler = w.Schueler;
    kw.Wuensche.ZW = kursID;
    kw.Note = w.Note;
    kw.KursArt = w.KursartAllg;
    kw.Fixiert = false;
    // Keys 1..n are unique, and n counts the choices to insert.
    KibDat.dicKursWahlen.insert(++n, kw);
  }
  // With nothing to insert there is no write and no protocol line, and ok is left as it was.
  if (n > 0) {
    bool eingefuegt = false;
    {
      TProtokollPause pause;
      int id = -1;
      eingefuegt = dm.InsertKursWahlen(fortschritt, KibDat.dicKursWahlen,
                                       u"Import aller Kursteilnehmer in die Kurswahlen (Schritt 2.2 von 2)"_s, id);
    }
    KibDat.dicKursWahlen.clear();
    AddProtokollEintrag(eingefuegt ? u"Alle Zenrol-Kursbelegungen wurden importiert."_s
                                   : u"Fehler beim Import der Zenrol-Kursbelegungen!"_s);
    ok = eingefuegt && ok;
  }
  return ok;
}

// ------------------------------------------------------------------ deletions

int LoescheZenrolKurse(TDMKib& dm, const QList<int>& zenrolKursIDs, IKibProgress* fortschritt) {
  // n counts courses deleted in Zenrol, even when clearing their planning links fails afterwards.
  // IDs that are not loaded are skipped silently.
  int n = 0;
  Start(fortschritt, static_cast<int>(zenrolKursIDs.size()), u"Zenrol-Kurse löschen"_s);
  for (int id : zenrolKursIDs) {
    const auto it = KibDat.dicZenrolKurse.constFind(id);
    if (it == KibDat.dicZenrolKurse.cend()) continue;
    const tZenrolKurs zk = *it;
    Weiter(fortschritt, zk.KurzBez);
    const QString prefix = u"Zenrol-Kurs - löschen: "_s + QString::number(zk.ID) + u", "_s + zk.KurzBez + u": "_s;
    PlanningLinks verknuepfungen(dm);
    if (!verknuepfungen.Loesen({zk.ID}, prefix)) continue;
    // Declared after verknuepfungen, so on `continue` tx is destroyed first. Both the Zenrol write
    // and the planning links are then taken back.
    ZenrolWrite tx;
    if (!EditZenrolKurs(zk, true, u'-', false) || !tx.Uebernehmen()) continue;
    // Zenrol committed: the course is gone even when its links stay.
    ++n;
    verknuepfungen.Uebernehmen(prefix);
  }
  Stopp(fortschritt);
  return n;
}

int LoescheKursSchueler(TDMKib& dm, int kursID, const QList<int>& schuelerIDs) {
  // Returns the number of choices removed; an unknown course removes nothing.
  if (kursID <= 0 || !KibDat.dicKursDaten.contains(kursID)) return 0;
  int n = 0;
  for (int sid : schuelerIDs) {
    const auto sit = KibDat.dicSchueler.constFind(sid);
    if (sit == KibDat.dicSchueler.cend()) continue;
    TKursWahl kw;
    kw.Schueler = *sit;
    kw.Wuensche.ZW = kursID;
    int id = -1;
    // Pupils that are not loaded and refused deletions are skipped; the list loses only the entry
    // whose ID the edit returned.
    if (!dm.EditKursWahlen(kw, u'-', id)) continue;
    ++n;
    const int i = GetKursWahlIndexByID(id);
    if (i >= 0) KibDat.lstKursWahlen.removeAt(i);
  }
  return n;
}

// Each pupil's deletion runs in its own Zenrol write. The list entry is removed only after that
// write has committed.
int LoescheZenrolKursSchueler(int zenrolKursID, const QList<int>& schuelerIDs) {
  const auto kit = KibDat.dicZenrolKurse.constFind(zenrolKursID);
  if (kit == KibDat.dicZenrolKurse.cend()) return 0;
  const tZenrolKurs kurs = *kit;
  int n = 0;
  for (int sid : schuelerIDs) {
    const auto sit = KibDat.dicSchueler.constFind(sid);
    if (sit == KibDat.dicSchueler.cend()) continue;
    TZenrolKursWahl w;
    w.Schueler = *sit;
    w.Kurs_ID = zenrolKursID;
    ZenrolWrite tx;
    qint64 id = -1;
    if (!EditZenrolLeistungsdaten(KibDat, kurs, w, id, u'-') || !tx.Uebernehmen()) continue;
    ++n;
    const int i = ZenrolKursWahlIndex(static_cast<int>(id));
    if (i >= 0) KibDat.lstZenrolKursWahlen.removeAt(i);
  }
  return n;
}

// ------------------------------------------------------------------ Zenrol course dialog

bool SaveZenrolCourse(const tZenrolKurs& kurs, bool aufLDUebertragen) {
  // The cached course is replaced only after the commit, so a failed save leaves dicZenrolKurse
  // unchanged.
  ZenrolWrite tx;
  if (!EditZenrolKurs(kurs, false, u'e', aufLDUebertragen) || !tx.Uebernehmen()) return false;
  KibDat.dicZenrolKurse.insert(kurs.ID, kurs);
  return true;
}

// Copies the course into dialog values; Fortschreibungsart is shown by its Bez text, not its Krz.
ZenrolCourseValues ZenrolKursWerte(const tZenrolKurs& k) {
  ZenrolCourseValues w;
  w.KurzBez = k.KurzBez;
  w.KursartAllg = k.KursartAllg;
  w.FachKrz = k.FachKrz;
  w.Zeugnisbez = k.Zeugnisbez;
  w.LehrerKrz = k.LehrerKrz;
  w.Zusatzkraft = k.Zusatzkraft;
  w.Fortschreibungsart = GetFortschreibungsartBezByKrz(k.Fortschreibungsart);
  w.ASDJahrgang = k.ASDJahrgang;
  w.Jahrgaenge = k.Jahrgaenge;
  w.WochenStd = k.WochenStd;
  w.WochenstdKL = k.WochenstdKL;
  w.WochenstdZK = k.WochenstdZK;
  w.Sortierung = k.Sortierung;
  return w;
}

bool ZenrolKursGeaendert(const ZenrolCourseValues& w, const tZenrolKurs& k, bool& ldRelevant) {
  // ldRelevant is written on every call, including false.
  ldRelevant = w.KursartAllg != k.KursartAllg || w.FachKrz != k.FachKrz || w.LehrerKrz != k.LehrerKrz ||
               w.Zusatzkraft != k.Zusatzkraft || w.WochenStd != k.WochenStd || w.Sortierung != k.Sortierung;
  // Fortschreibungsart is compared after both sides are mapped to Krz through the same lookups. KL
  // and ZK hours count as equal when they agree at one decimal.
  return ldRelevant || w.KurzBez != k.KurzBez || w.Zeugnisbez != k.Zeugnisbez ||
         GetFortschreibungsartKrzByBez(w.Fortschreibungsart) !=
             GetFortschreibungsartKrzByBez(GetFortschreibungsartBezByKrz(k.Fortschreibungsart)) ||
         w.ASDJahrgang != k.ASDJahrgang || w.Jahrgaenge != k.Jahrgaenge ||
         !EqualAtOneDecimal(w.WochenstdKL, k.WochenstdKL) || !EqualAtOneDecimal(w.WochenstdZK, k.WochenstdZK);
}

void ZenrolKursUebernehmen(const ZenrolCourseValues& w, tZenrolKurs& k) {
  k.KurzBez = w.KurzBez;
  k.KursartAllg = w.KursartAllg;
  k.FachKrz = w.FachKrz;
  k.Zeugnisbez = w.Zeugnisbez;
  k.LehrerKrz = w.LehrerKrz;
  k.Zusatzkraft = w.Zusatzkraft;
  // The Krz is looked up again from the edited Bez text.
  k.Fortschreibungsart = GetFortschreibungsartKrzByBez(w.Fortschreibungsart);
  k.ASDJahrgang = w.ASDJahrgang;
  k.Jahrgaenge = w.Jahrgaenge;
  k.WochenStd = w.WochenStd;
  k.WochenstdKL = w.WochenstdKL;
  k.WochenstdZK = w.WochenstdZK;
  k.Sortierung = w.Sortierung;
  // Fach_ID and Jahrgang_ID are derived again from the edited FachKrz and ASDJahrgang, so the IDs
  // follow the text fields.
  k.Fach_ID = GetFachIDByKrz(k.FachKrz);
  k.Jahrgang_ID = GetJahrgangIDByASD(k.ASDJahrgang);
}
