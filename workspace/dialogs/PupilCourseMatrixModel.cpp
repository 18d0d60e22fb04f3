/*
 * Builds the model behind the pupil-course matrix and turns its edits into database calls.
 * Aufbauen fills one column per course and one row per pupil, with a row's cells holding both the
 * loaded choice record (LadeID, LadeKA) and the user's current mark. Zuweisen, Entfernen and
 * Umschalten only change marks and set Geaendert. SpeicherPlanZeile compares each cell's mark with
 * what was loaded and produces the calls for one row, marking the cells it covers as Geschrieben.
 * Speichern runs those calls row by row inside one transaction and reports how many failed.
 */
#include "workspace/dialogs/PupilCourseMatrixModel.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "platform/Dataset.h"

namespace {

// The course kind that makes a column a DK column, and the mark a loaded DK cell gets when its
// stored kind is empty.
const QString kDK = QStringLiteral("DK");

// A cell the user marked that has no loaded record behind it, so it still needs a record.
bool Neu(const TSKZelle& z) { return z.IstMarkiert() && z.LadeID < 0 && !z.Geschrieben; }
// A cell that was loaded but is now unmarked, so its record is free to be reused or deleted.
bool Verloren(const TSKZelle& z) { return !z.IstMarkiert() && z.LadeID >= 0 && !z.Geschrieben; }

}  // namespace

QList<TSKAufruf> SpeicherPlanZeile(TSKZeile& zeile, const QList<TSKSpalte>& spalten) {
  QList<TSKAufruf> plan;
  // Guards against a row whose cell count differs from the column list; only the shared prefix is
  // planned.
  const int n = std::min<int>(zeile.Zellen.size(), spalten.size());
  for (int c = 0; c < n; ++c) {
    TSKZelle& z = zeile.Zellen[c];
    // Only a loaded DK cell that is still marked and whose mark differs from its stored kind gets
    // a kind change, on its own record and course.
    if (z.Geschrieben || !z.IstMarkiert() || z.LadeID < 0 || !spalten[c].DK || z.Marke == z.LadeKA) continue;
    plan << TSKAufruf{u'e', z.LadeID, zeile.SchuelerID, z.Marke, spalten[c].KursID};
    z.Geschrieben = true;
  }
  // Each pass marks at least one cell written, so the loop ends. For example, col 0 lost with ID
  // 7, and cols 1 and 2 new with "X": pass 1 gives 'e' on ID 7 with col 1's course, pass 2 gives
  // '+' for col 2, and pass 3 finds nothing and stops.
  for (;;) {
    int b = -1, c = -1;
    // Finds the first new and the first lost cell that are not yet written, and stops scanning
    // once both are found.
    for (int i = 0; i < n && (b < 0 || c < 0); ++i) {
      if (b < 0 && Neu(zeile.Zellen[i])) b = i;
      if (c < 0 && Verloren(zeile.Zellen[i])) c = i;
    }
    if (b < 0 && c < 0) break;
    if (b < 0) {
      plan << TSKAufruf{u'-', zeile.Zellen[c].LadeID, zeile.SchuelerID, QString(), spalten[c].KursID};
      zeile.Zellen[c].Geschrieben = true;
    } else if (c < 0) {
      plan << TSKAufruf{u'+', -1, zeile.SchuelerID, zeile.Zellen[b].Marke, spalten[b].KursID};
      zeile.Zellen[b].Geschrieben = true;
    } else {
      // A lost record is moved to the new course instead of one delete plus one insert.
      plan << TSKAufruf{u'e', zeile.Zellen[c].LadeID, zeile.SchuelerID, zeile.Zellen[b].Marke, spalten[b].KursID};
      zeile.Zellen[b].Geschrieben = true;
      zeile.Zellen[c].Geschrieben = true;
    }
  }
  return plan;
}

// Rebuilds everything from scratch, so a second call drops all unsaved marks and clears Geaendert.
void TSchuelerKurseModell::Aufbauen(const QList<tKursDaten>& kurse, kib::Dataset& kursWahlen) {
  Spalten.clear();
  Zeilen.clear();
  Geaendert = false;
  QHash<int, int> spalteVon;  // course ID -> column
  for (const tKursDaten& k : kurse) {
    spalteVon.insert(k.ID, Spalten.size());
    Spalten << TSKSpalte{k.ID, k.KurzBez, k.KursArt, k.KursArt == kDK};
  }
  const int nSpalten = Spalten.size();
  QHash<int, int> zeileVon;  // pupil ID -> row
  // Returns a pupil's row and creates it on first use with one empty cell per column. The
  // reference is used before the next append.
  auto zeileFuer = [&](int sid) -> TSKZeile& {
    auto it = zeileVon.constFind(sid);
    if (it != zeileVon.constEnd()) return Zeilen[*it];
    zeileVon.insert(sid, Zeilen.size());
    Zeilen.append(TSKZeile());
    TSKZeile& z = Zeilen.last();
    z.SchuelerID = sid;
    // Every row has exactly one cell per column; SpeicherPlanZeile and Summe index cells by
    // column.
    z.Zellen.resize(nSpalten);
    return z;
  };
  if (kursWahlen.isActive()) {
    const int cID = kursWahlen.fieldIndex(QStringLiteral("ID"));
    const int cSID = kursWahlen.fieldIndex(QStringLiteral("Schueler_ID"));
    const int cNach = kursWahlen.fieldIndex(QStringLiteral("Nachname"));
    const int cVor = kursWahlen.fieldIndex(QStringLiteral("Vorname"));
    const int cKl = kursWahlen.fieldIndex(QStringLiteral("Klasse"));
    const int cG = kursWahlen.fieldIndex(QStringLiteral("Geschlecht"));
    const int cJg = kursWahlen.fieldIndex(QStringLiteral("ASDJahrgang"));
    const int cZW = kursWahlen.fieldIndex(QStringLiteral("ZW"));
    const int cKA = kursWahlen.fieldIndex(QStringLiteral("KursArt"));
    const int rows = kursWahlen.recordCount();
    for (int r = 0; r < rows; ++r) {
      // The first choice row of a pupil supplies the name fields; later rows only add cells.
      const int sid = kursWahlen.displayValue(r, cSID).toInt();
      const bool neu = !zeileVon.contains(sid);
      TSKZeile& z = zeileFuer(sid);
      if (neu) {
        z.Nachname = kursWahlen.displayValue(r, cNach).toString();
        z.Vorname = kursWahlen.displayValue(r, cVor).toString();
        z.Klasse = kursWahlen.displayValue(r, cKl).toString();
        z.Geschlecht = kursWahlen.displayValue(r, cG).toString();
        z.Jahrgang = kursWahlen.displayValue(r, cJg).toString();
      }
      // ZW holds the course ID. A choice of a course that has no column still creates the pupil's
      // row, but no cell.
      const int spalte = spalteVon.value(kursWahlen.displayValue(r, cZW).toInt(), -1);
      if (spalte < 0) continue;
      TSKZelle& zelle = z.Zellen[spalte];
      // If the same pupil and course occur twice, the later dataset row overwrites the earlier
      // LadeID.
      zelle.LadeID = kursWahlen.displayValue(r, cID).toInt();
      zelle.LadeKA = kursWahlen.displayValue(r, cKA).toString().trimmed();
      // A loaded assignment is marked whatever kind it carries, so saving an
      // untouched cell never clears it.
      if (Spalten[spalte].DK)
        zelle.Marke = zelle.LadeKA.isEmpty() ? kDK : zelle.LadeKA;
      else
        zelle.Marke = QStringLiteral("X");
    }
  }
  // Adds the remaining pupils of the course profile with empty cells, so they can be assigned too.
  for (const tSchueler& s : KibDat.dicSchueler) {
    if (zeileVon.contains(s.ID) || !IsKursInProfil(QStringLiteral("#"), s.ASDJahrgang, QString())) continue;
    TSKZeile& z = zeileFuer(s.ID);
    z.Nachname = s.Nachname;
    z.Vorname = s.Vorname;
    z.Klasse = s.Klasse;
    z.Geschlecht = s.Geschlecht;
    z.Jahrgang = s.ASDJahrgang;
  }
  // Names sort as a German reader expects them: Köhler before Krüger.
  QCollator deutsch{QLocale(QLocale::German, QLocale::Germany)};
  deutsch.setCaseSensitivity(Qt::CaseInsensitive);
  // The sort is stable, so pupils with all four keys equal keep their load order.
  std::stable_sort(Zeilen.begin(), Zeilen.end(), [&deutsch](const TSKZeile& a, const TSKZeile& b) {
    for (const auto& [x, y] : {std::pair{&a.Jahrgang, &b.Jahrgang}, std::pair{&a.Klasse, &b.Klasse},
                               std::pair{&a.Nachname, &b.Nachname}, std::pair{&a.Vorname, &b.Vorname}}) {
      const int k = deutsch.compare(*x, *y);
      if (k != 0) return k < 0;
    }
    return false;
  });
}

int TSchuelerKurseModell::SpalteVonKurs(int kursID) const {
  for (int c = 0; c < Spalten.size(); ++c)
    if (Spalten[c].KursID == kursID) return c;
  return -1;
}

int TSchuelerKurseModell::ZeileVonSchueler(int schuelerID) const {
  for (int r = 0; r < Zeilen.size(); ++r)
    if (Zeilen[r].SchuelerID == schuelerID) return r;
  return -1;
}

QString TSchuelerKurseModell::Text(int zeile, int spalte) const {
  if (zeile < 0 || zeile >= Zeilen.size() || spalte < 0 || spalte >= Spalten.size()) return QString();
  const TSKZelle& z = Zeilen[zeile].Zellen[spalte];
  return z.Geschrieben ? QStringLiteral("#") : z.Marke;
}

// Marks are only added to an empty cell; to change E to G, the mark must be removed first.
bool TSchuelerKurseModell::Zuweisen(int zeile, int spalte, const QString& m, bool einzel) {
  if (zeile < 0 || zeile >= Zeilen.size() || spalte < 0 || spalte >= Spalten.size()) return false;
  const bool dk = Spalten[spalte].DK;
  if (dk ? (m != u"E" && m != u"G") : m != u"X") return false;
  TSKZeile& r = Zeilen[zeile];
  if (r.Zellen[spalte].IstMarkiert()) return false;
  // Single assignment clears the row's other marks, including DK ones.
  if (einzel)
    for (int c = 0; c < r.Zellen.size(); ++c)
      if (c != spalte) r.Zellen[c].Marke.clear();
  r.Zellen[spalte].Marke = m;
  Geaendert = true;
  return true;
}

bool TSchuelerKurseModell::Entfernen(int zeile, int spalte) {
  if (zeile < 0 || zeile >= Zeilen.size() || spalte < 0 || spalte >= Spalten.size()) return false;
  TSKZelle& z = Zeilen[zeile].Zellen[spalte];
  if (!z.IstMarkiert()) return false;
  z.Marke.clear();
  Geaendert = true;
  return true;
}

// DK columns need an explicit E or G, so a toggle does nothing there.
bool TSchuelerKurseModell::Umschalten(int zeile, int spalte) {
  if (spalte < 0 || spalte >= Spalten.size() || Spalten[spalte].DK) return false;
  if (zeile < 0 || zeile >= Zeilen.size()) return false;
  if (Zeilen[zeile].Zellen[spalte].IstMarkiert()) return Entfernen(zeile, spalte);
  return Zuweisen(zeile, spalte, QStringLiteral("X"), false);
}

// Counts marked cells, loaded and new alike; an out-of-range column gives 0.
int TSchuelerKurseModell::Summe(int spalte) const {
  int n = 0;
  for (const TSKZeile& r : Zeilen)
    if (spalte >= 0 && spalte < r.Zellen.size() && r.Zellen[spalte].IstMarkiert()) ++n;
  return n;
}

// Marks the planned cells written, just as Speichern does, so a later Speichern skips them.
QList<QList<TSKAufruf>> TSchuelerKurseModell::SpeicherPlan() {
  QList<QList<TSKAufruf>> plan;
  for (TSKZeile& r : Zeilen) {
    QList<TSKAufruf> z = SpeicherPlanZeile(r, Spalten);
    if (!z.isEmpty()) plan << z;
  }
  return plan;
}

// Returns the count of failed or skipped calls. `gespeichert` only tells whether the transaction
// and the protocol were committed, so it can be true while the return value is above 0.
int TSchuelerKurseModell::Speichern(TDMKib& dm, IKibProgress* fortschritt, bool* gespeichert) {
  const QString nichts = QString::fromUtf8(
      "Kurszuordnungen speichern: Der Vorgang wurde abgebrochen - es wurde "
      "nichts gespeichert.");
  int fehler = 0;
  bool ok = true;
  StartProgress(fortschritt, Zeilen.size(), QString());
  TGruppenProzess busy;
  // The protocol lists the calls once they are committed.
  ProtocolTransaction protokoll(nichts);
  // A failed call keeps the calls before it (each is complete in itself).
  std::optional<kib::SqlTransaction> ta;
  // Without an open connection, no transaction is started; the calls still run, and the result
  // counts as saved unless a check below fails.
  if (dm.conKib.isOpen()) {
    try {
      ta.emplace(dm.conKib, kib::SqlTransaction::KeepDone);
    } catch (const std::exception& e) {
      ShowDBError(nichts, e);
      ok = false;
    }
  }
  // The plan is built per row just before its calls, so a stop after row k leaves later rows
  // unwritten in the model.
  for (TSKZeile& r : Zeilen) {
    // After a full disk or an I/O error the database has rolled everything
    // back; a further call would run outside any transaction.
    if (ok && ta && ta->isLost()) {
      ShowTaskMessage(nichts, mtError, mbOK);
      ok = false;
    }
    if (!ok) break;
    AdvanceProgress(fortschritt);
    for (const TSKAufruf& a : SpeicherPlanZeile(r, Spalten)) {
      // Only calls that reuse a loaded record (ID >= 0) are checked; '+' calls carry -1.
      if (a.ID >= 0) {
        // The record must still be this pupil's; anything else is left alone.
        bool gehoert = false;
        try {
          const QVariant sid =
              dm.conKib.scalar(QStringLiteral("SELECT Schueler_ID FROM KursWahlen WHERE ID = ?1"), {a.ID});
          // A missing record (NULL) or a query error both count as not this pupil's, and the call
          // is skipped and counted.
          gehoert = !sid.isNull() && sid.toInt() == r.SchuelerID;
        } catch (const std::exception&) {
          gehoert = false;
        }
        if (!gehoert) {
          ++fehler;
          continue;
        }
      }
      if (!dm.EditKursWahlenZW(a.Modus, a.ID, a.SchuelerID, a.KursArt, a.KursID)) ++fehler;
    }
  }
  if (ok && ta && ta->isLost()) {
    ShowTaskMessage(nichts, mtError, mbOK);
    ok = false;
  }
  // Commit is tried only when nothing has gone wrong so far; a commit error also marks the save as
  // failed.
  if (ok && ta) {
    try {
      ta->commit();
    } catch (const std::exception& e) {
      ShowDBError(nichts, e);
      ok = false;
    }
  }
  // The protocol entries are kept only for a committed save.
  if (ok) protokoll.Uebernehmen();
  ta.reset();
  StoppProgress(fortschritt);
  if (gespeichert) *gespeichert = ok;
  return fehler;
}
