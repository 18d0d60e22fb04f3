/*
 * Implements the course-choice grid's single-row actions and its group processes over one dataset
 * of the data module. The single-row steps (the Schritt methods) are shared: outside a process
 * they run through Einzeln, which turns a refused post into false and reports database errors;
 * inside GruppenProzess they run on the rows of the view under a GuardedCourseChoiceRun, which
 * commits by its policy and hands over the protocol entries only then. Fixed rows refused during a
 * process are collected in m_fixiertAbgelehnt and reported once by FixiertMelden. Optional
 * callbacks such as GridAktualisieren, KursUebersichtFuellen and ListenUndAnsichtNeu replace the
 * default refresh and counting when set.
 */
#include "workspace/actions/CourseChoiceActions.h"

#include <QObject>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "core/base/DestructiveQuestion.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/CourseCounters.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "optimisation/ClassWishWindowRules.h"
#include "optimisation/gui/ClassWishWindow.h"
#include "platform/Dataset.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"
#include "workspace/dialogs/PupilCourseMatrix.h"

namespace {

// Field names of the three wishes, the assignment and the fixed flag of a course-choice row.
const QString kW1 = QStringLiteral("W1");
const QString kW2 = QStringLiteral("W2");
const QString kW3 = QStringLiteral("W3");
const QString kZW = QStringLiteral("ZW");
const QString kFixiert = QStringLiteral("Fixiert");

// WunschFeld(2) gives "W2"; the shown callers pass 1 to 3, matching kW1 to kW3.
QString WunschFeld(int nr) { return QStringLiteral("W") + QString::number(nr); }

// Integer value of a field with 0 as the default handed to GetKibFeldInt; callers treat any value
// <= 0 as no course.
int Feld(const kib::Dataset& q, const QString& feld) { return GetKibFeldInt(q, feld, 0); }

// True while the current row holds unposted changes as an edit or an insert; the steps then only
// set fields and leave the post to the user.
bool Bearbeitet(const kib::Dataset& q) {
  return q.state() == kib::Dataset::dsEdit || q.state() == kib::Dataset::dsInsert;
}

// ID of the current row, -1 as default; used to find a row again after the dataset is re-read.
int ID(const kib::Dataset& q) { return GetKibFeldInt(q, QStringLiteral("ID"), -1); }

// The data controls of the grid stay off while a process runs.
class TSteuerungAus {
 public:
  // Disables on construction and enables on destruction, so an exception or early return inside
  // the scope still turns the controls back on.
  explicit TSteuerungAus(kib::Dataset& q) : m_q(q) { m_q.disableControls(); }
  ~TSteuerungAus() { m_q.enableControls(); }
  // Not copyable: a copy would call enableControls a second time.
  TSteuerungAus(const TSteuerungAus&) = delete;
  TSteuerungAus& operator=(const TSteuerungAus&) = delete;

 private:
  kib::Dataset& m_q;
};

// Suffix for messages saying nothing of a run was stored; GuardedCourseChoiceRun also gives title
// plus this suffix to its ProtocolTransaction.
const QString kNichtsGespeichert = QString::fromUtf8(": Der Vorgang wurde abgebrochen - es wurde nichts gespeichert.");

// The transaction of a process with the protocol entries it makes. It takes
// the write lock before the walk begins, so no other user changes the file
// under it, and re-reads the walked rows when another user committed since
// they were loaded. The entries reach the protocol only with the commit.
// Without an open planning file (tools, tests) the work runs unguarded.
class GuardedCourseChoiceRun {
 public:
  // Without an open planning connection m_ta stays empty, Laeuft() is true, and every later method
  // treats the run as unguarded. A transaction that cannot start marks the run failed, so callers
  // return before touching any row.
  GuardedCourseChoiceRun(TDMKib& dm, kib::SqlTransaction::Policy policy, const QString& titel)
      : m_titel(titel), m_protokoll(titel + kNichtsGespeichert) {
    if (!dm.conKib.isOpen()) return;
    try {
      m_ta.emplace(dm.conKib, policy);
    } catch (const std::exception& e) {
      m_fehler = true;
      ShowDBError(m_titel + QString::fromUtf8(": Der Vorgang konnte nicht begonnen werden"), e);
    }
  }
  GuardedCourseChoiceRun(const GuardedCourseChoiceRun&) = delete;
  GuardedCourseChoiceRun& operator=(const GuardedCourseChoiceRun&) = delete;

  // False once the start or any step failed; the loops test it before each row.
  bool Laeuft() const { return !m_fehler; }
  // Re-reads `q` when another connection committed since it was loaded.
  void Aktualisiere(kib::Dataset& q) {
    // Skipped without a transaction and for an inactive dataset; callers run it before
    // StartProgress, so the progress count is that of the re-read rows.
    if (m_ta && q.isActive() && q.changedElsewhere()) q.refresh();
  }
  // The database ended the transaction by itself: nothing of it is stored,
  // and any further write would run outside it.
  bool Verloren() const { return m_ta && m_ta->isLost(); }

  // A step failed: the message says whether the work done before is kept.
  void Fehler(const std::exception& e) {
    m_fehler = true;
    // With RollBackOnError, or a transaction the database lost, Beenden discards everything, so
    // the message says nothing was stored; with KeepDone the steps before stay and only the abort
    // is reported.
    const bool nichts = Verloren() || (m_ta && m_ta->policy() == kib::SqlTransaction::RollBackOnError);
    ShowDBError(m_titel + (nichts ? kNichtsGespeichert : QString::fromUtf8(": Der Vorgang wurde abgebrochen")), e);
  }

  // Ends the transaction by its policy. True when every step ran and is
  // stored; Gespeichert() tells whether the work done is stored.
  bool Beenden() {
    // A failure under RollBackOnError or a lost transaction: no protocol entries are taken over
    // and Gespeichert() stays false.
    if (m_ta && m_fehler && (Verloren() || m_ta->policy() == kib::SqlTransaction::RollBackOnError)) {
      m_ta.reset();  // rolls back, quietly when the database did already
      return false;
    }
    // Otherwise commit, even after a failed step under KeepDone: the rows written before the
    // failure are kept, the result is false and Gespeichert() becomes true.
    if (m_ta) {
      try {
        m_ta->commit();
      } catch (const std::exception& e) {
        m_ta.reset();
        // A failed commit loses everything; the error is shown here only when no step failed
        // before, since Fehler already showed one then.
        if (!m_fehler) ShowDBError(m_titel + kNichtsGespeichert, e);
        m_fehler = true;
        return false;
      }
    }
    m_gespeichert = true;
    // The protocol entries go out only after a successful commit, or directly when the run had no
    // transaction.
    m_protokoll.Uebernehmen();
    return !m_fehler;
  }
  bool Gespeichert() const { return m_gespeichert; }

 private:
  QString m_titel;
  OperationTime m_zeit;  // one clock read for every row and protocol line
  ProtocolTransaction m_protokoll;
  // Empty when unguarded or when the start failed; resetting it ends the transaction without
  // commit.
  std::optional<kib::SqlTransaction> m_ta;
  bool m_fehler = false;
  bool m_gespeichert = false;
};

// Only Yes counts; No and Cancel both decline.
bool Ja(const QString& frage) { return ShowTaskMessage(frage, mtConfirmation, mbYes | mbNo | mbCancel) == mrYes; }

}  // namespace

// --- row choice ---------------------------------------------------------------

QSet<int> KursWahlenAuswahlIDs(const QString& auswahl) {
  QSet<int> ids;
  // "12; 7;;x;3" gives {12, 7, 3}: empty items are dropped, items are trimmed, items that are no
  // integer are ignored, and duplicates collapse in the set.
  for (const QString& item : auswahl.split(u';', Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = item.trimmed().toInt(&ok);
    if (ok) ids.insert(id);
  }
  return ids;
}

// Parses the whole list on every call; for many lookups the set is built once, as GruppenProzess
// does.
bool IstInKursWahlenAuswahl(const QString& auswahl, int id) { return KursWahlenAuswahlIDs(auswahl).contains(id); }

// A count of 1 gets the singular sentence; any other count, 0 included, the plural one.
QString FixiertSummenText(int anzahl) {
  return anzahl == 1 ? U("1 Kurswahl ist fixiert und wurde nicht geändert")
                     : QString::number(anzahl) + U(" Kurswahlen sind fixiert und wurden nicht geändert");
}

// One line per row in the dialog's columns, joined by SpaltenTrenner; a field missing from the
// dataset gives an empty cell, and the ID is the last of the eleven cells.
QStringList KursWahlenAuswahlListe(kib::Dataset& query) {
  QStringList zeilen;
  // An inactive dataset gives an empty list, which GetKursWahlenAuswahl takes as nothing to
  // choose.
  if (!query.isActive()) return zeilen;
  const int rows = query.recordCount();
  const int cNach = query.fieldIndex(QStringLiteral("Nachname"));
  const int cVor = query.fieldIndex(QStringLiteral("Vorname"));
  const int cKl = query.fieldIndex(QStringLiteral("Klasse"));
  const int cJg = query.fieldIndex(QStringLiteral("ASDJahrgang"));
  const int cZW = query.fieldIndex(kZW);
  const int cW1 = query.fieldIndex(kW1);
  const int cW2 = query.fieldIndex(kW2);
  const int cW3 = query.fieldIndex(kW3);
  const int cArt = query.fieldIndex(QStringLiteral("KursArt"));
  const int cFach = query.fieldIndex(QStringLiteral("KursFach"));
  const int cID = query.fieldIndex(QStringLiteral("ID"));
  auto text = [&](int r, int c) { return c < 0 ? QString() : query.displayValue(r, c).toString().trimmed(); };
  // Course columns show the short name of the course their ID names instead of the number.
  auto kurs = [&](int r, int c) { return c < 0 ? QString() : GetKursKurzBezByID(query.displayValue(r, c).toInt()); };
  for (int r = 0; r < rows; ++r)
    zeilen << QStringList{text(r, cNach), text(r, cVor), text(r, cKl),  text(r, cJg),   kurs(r, cZW), kurs(r, cW1),
                          kurs(r, cW2),   kurs(r, cW3),  text(r, cArt), text(r, cFach), text(r, cID)}
                  .join(SpaltenTrenner);
  return zeilen;
}

// --- group processes ------------------------------------------------------------

TGruppenProzessInfo GruppenProzessInfo(TGruppenProzessArt art) {
  // A default-constructed info for a value outside the switch; the three wish assignments carry an
  // empty closing line, so GruppenProzess writes no closing protocol entry for them.
  TGruppenProzessInfo i;
  switch (art) {
    case TGruppenProzessArt::AlleDatensaetzeLoeschen:
      i = {U("Alle Datensätze löschen"), U("Alle Datensätze löschen?"), true, U("Alle Datensätze gelöscht."), true};
      break;
    case TGruppenProzessArt::AlleDatensaetzeFixieren:
      i = {U("Alle Datensätze fixieren/defixieren"), U("Alle Datensätze fixieren/defixieren?"), true,
           U("Alle Datensätze fixiert/defixiert."), false};
      break;
    case TGruppenProzessArt::AlleZuweisungenLoeschen:
      i = {U("Alle Zuweisungen löschen"), U("Alle Zuweisungen löschen?"), true, U("Alle Zuweisungen gelöscht."), true};
      break;
    case TGruppenProzessArt::AlleWuenscheLoeschen:
      i = {U("Alle Wünsche löschen"), U("Alle Wünsche löschen?"), true, U("Alle Wünsche gelöscht."), true};
      break;
    case TGruppenProzessArt::AlleNotenLoeschen:
      i = {U("Alle Noten löschen"), U("Alle Noten löschen?"), true, U("Alle Noten gelöscht."), true};
      break;
    case TGruppenProzessArt::AlleErstwuenscheZuweisen:
      i = {U("Alle Erstwünsche zuweisen"), U("Allen Datensätzen die Erst-Wünsche zuweisen?"), false, QString(), true};
      break;
    case TGruppenProzessArt::AlleZweitwuenscheZuweisen:
      i = {U("Alle Zweitwünsche zuweisen"), U("Allen Datensätzen die Zweit-Wünsche zuweisen?"), false, QString(), true};
      break;
    case TGruppenProzessArt::AlleDrittwuenscheZuweisen:
      i = {U("Alle Drittwünsche zuweisen"), U("Allen Datensätzen die Dritt-Wünsche zuweisen?"), false, QString(), true};
      break;
    case TGruppenProzessArt::AlleZuweisungenAlsErstwuensche:
      i = {U("Alle Zuweisungen als Erstwünsche speichern"), U("Alle Zuweisungen als Erstwünsche speichern?"), false,
           U("Alle Zuweisungen als Erstwünsche gespeichert."), true};
      break;
  }
  return i;
}

// --- the actions ------------------------------------------------------------------

TKursWahlAktionen::TKursWahlAktionen(TDMKib& dm, kib::Dataset& query) : m_dm(dm), m_q(query) {}

// An injected IsEditMode wins. Otherwise an open edit is posted: a refused post (DatasetAbort) or
// a database error leaves the row in edit and counts as edit mode, so the caller stops.
bool TKursWahlAktionen::IstImEditModus() const {
  if (IsEditMode) return IsEditMode();
  if (!Bearbeitet(m_q)) return false;
  try {
    m_q.post();
    return false;
  } catch (const kib::DatasetAbort&) {
    return true;
  } catch (const std::exception& e) {
    ShowDBError(U("Fehler beim Speichern der Kurswahl"), e);
    return true;
  }
}

// Recounts the course sums by the first available way: the injected callback, the main window, or
// the plain counter.
void TKursWahlAktionen::Neuzaehlen() {
  if (KursUebersichtFuellen)
    KursUebersichtFuellen();
  else if (KibMain)
    KibMain->GetKursSummen(false, QString());
  else
    ZaehleKursSummen(false, QString());
}

// Inside a process the storage rules are silent, so the row is completed
// here (kind, subject and time follow the wishes) before it is written.
void TKursWahlAktionen::Speichern(bool imProzess) {
  if (imProzess) SetKursWahlKursArtUndFach(m_q, true);
  m_q.post();
}

// Writes z into the fixed field, or toggles it when z is empty; opens an edit only when none is
// open. KibDat.IgnoreFix is raised just around edit and post and lowered on every exit. Inside a
// group process a failure is rethrown for the run's handler; outside it the result is simply
// false.
bool TKursWahlAktionen::FixKursWahl(const QString& z) {
  if (!m_q.isActive() || m_q.isEmpty()) return false;
  KibDat.IgnoreFix = true;
  try {
    if (!Bearbeitet(m_q)) m_q.edit();
    QString wert = z;
    // A fixed row gets "-", an unfixed one "+".
    if (wert.isEmpty()) wert = GetKibFeldFlag(m_q, kFixiert) ? QStringLiteral("-") : QStringLiteral("+");
    m_q.setValue(kFixiert, wert);
    m_q.post();
  } catch (...) {
    KibDat.IgnoreFix = false;
    if (GruppenProzessAktiv()) throw;
    return false;
  }
  KibDat.IgnoreFix = false;
  return true;
}

bool TKursWahlAktionen::KursWahlFixieren() {
  // Refused while the row is in edit, so the toggle never posts the user's pending changes along
  // with it; the protocol line follows only a successful toggle.
  if (!m_q.isActive() || m_q.isEmpty() || Bearbeitet(m_q)) return false;
  if (!FixKursWahl()) return false;
  AddProtokollEintrag(U("Kurswahl fixieren/defixieren: ") + GetKursWahlTextFromQuery(m_q));
  return true;
}

// Copies wish nr into the assignment; a missing wish (value <= 0) changes nothing. A row in edit
// only gets the field set. Otherwise a fixed row is refused, and an unfixed one is edited, saved
// and logged.
bool TKursWahlAktionen::SchrittWunschZuweisen(int nr, bool imProzess) {
  const QString feld = WunschFeld(nr);
  const int wert = Feld(m_q, feld);
  if (wert <= 0) return false;
  if (Bearbeitet(m_q)) {
    SetKibFeldID(m_q, kZW, wert);
    return true;
  }
  // A process leaves a row that holds the wish already as it is, its change
  // time included.
  if (imProzess && Feld(m_q, kZW) == wert) return false;
  // Outside a process IsKursWahlFixiert gets true; inside it gets false and the refused row is
  // remembered for FixiertMelden instead.
  if (FixiertAbgelehnt(imProzess)) return false;
  m_q.edit();
  SetKibFeldID(m_q, kZW, wert);
  Speichern(imProzess);
  AddProtokollEintrag(U("Kurswunsch zuordnen (") + feld + U("): ") + GetKursWahlTextFromQuery(m_q));
  return true;
}

bool TKursWahlAktionen::SchrittWuenscheLoeschen(bool imProzess) {
  if (Bearbeitet(m_q)) {
    for (const QString& f : {kW1, kW2, kW3}) m_q.setValue(f, QVariant());
    return true;
  }
  // A process skips only rows whose three wish fields are all not positive and null; a field
  // holding a stored 0 is not null, so such a row is still cleared.
  if (imProzess && Feld(m_q, kW1) <= 0 && Feld(m_q, kW2) <= 0 && Feld(m_q, kW3) <= 0 && m_q.value(kW1).isNull() &&
      m_q.value(kW2).isNull() && m_q.value(kW3).isNull())
    return false;
  if (FixiertAbgelehnt(imProzess)) return false;
  m_q.edit();
  for (const QString& f : {kW1, kW2, kW3}) m_q.setValue(f, QVariant());
  Speichern(imProzess);
  AddProtokollEintrag(U("Wünsche löschen: ") + GetKursWahlTextFromQuery(m_q));
  return true;
}

bool TKursWahlAktionen::SchrittZuweisungLoeschen(bool imProzess) {
  // Tested before the edit state, so even a row in edit without an assignment returns false.
  if (Feld(m_q, kZW) <= 0) return false;
  if (Bearbeitet(m_q)) {
    m_q.setValue(kZW, QVariant());
    return true;
  }
  if (FixiertAbgelehnt(imProzess)) return false;
  m_q.edit();
  m_q.setValue(kZW, QVariant());
  Speichern(imProzess);
  AddProtokollEintrag(U("Zuweisung löschen: ") + GetKursWahlTextFromQuery(m_q));
  return true;
}

bool TKursWahlAktionen::FixiertAbgelehnt(bool imProzess) {
  if (!IsKursWahlFixiert(m_q, !imProzess)) return false;
  if (imProzess) m_fixiertAbgelehnt << GetKursWahlTextFromQuery(m_q);
  return true;
}

void TKursWahlAktionen::FixiertMelden(const QString& titel) {
  // std::exchange empties the list first, so a later call never reports these rows again.
  const QStringList zeilen = std::exchange(m_fixiertAbgelehnt, {});
  if (zeilen.isEmpty()) return;
  {
    // One opening of the protocol file for all of them, not one per row.
    TGruppenProzess zusammen;
    for (const QString& z : zeilen)
      AddProtokollEintrag(titel + U(": Kurswahl ist fixiert und wurde nicht geändert: ") + z);
  }
  // One warning with the count for the whole run, after the protocol lines are written.
  ShowTaskMessage(FixiertSummenText(static_cast<int>(zeilen.size())), mtWarning, mbOK);
}

bool TKursWahlAktionen::SchrittNoteLoeschen() {
  // Used by the process only: a blank grade or a fixed row is skipped without being collected for
  // FixiertMelden, the post is a plain one and no protocol line is written per row.
  if (m_q.value(QStringLiteral("Note")).toString().trimmed().isEmpty() || IsKursWahlFixiert(m_q, false)) return false;
  m_q.edit();
  m_q.setValue(QStringLiteral("Note"), QVariant());
  m_q.post();
  return true;
}

bool TKursWahlAktionen::SchrittZuweisungAlsErstwunsch() {
  const int zw = Feld(m_q, kZW);
  // Skips rows without an assignment, rows whose first wish already equals it and fixed rows, none
  // of them collected; ZW=17 with W1=17 stays as it is, ZW=17 with W1=4 gets W1=17.
  if (zw <= 0 || zw == Feld(m_q, kW1) || IsKursWahlFixiert(m_q, false)) return false;
  m_q.edit();
  SetKibFeldID(m_q, kW1, zw);
  Speichern(true);
  return true;
}

namespace {

// Runs a single-record step outside a process: a refused post keeps the
// row in edit (the rules told why), a database error is reported.
template <typename F>
bool Einzeln(kib::Dataset& q, F schritt) {
  // An inactive or empty dataset returns false without running the step.
  if (!q.isActive() || q.isEmpty()) return false;
  try {
    return schritt();
  } catch (const kib::DatasetAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowDBError(U("Fehler beim Speichern der Kurswahl"), e);
    return false;
  }
}

}  // namespace

bool TKursWahlAktionen::WunschZuweisen(int nr) {
  return Einzeln(m_q, [&] { return SchrittWunschZuweisen(nr, false); });
}

bool TKursWahlAktionen::WuenscheLoeschen() {
  return Einzeln(m_q, [&] { return SchrittWuenscheLoeschen(false); });
}

bool TKursWahlAktionen::ZuweisungLoeschen() {
  return Einzeln(m_q, [&] { return SchrittZuweisungLoeschen(false); });
}

// Copies pupil and wishes of the current row into a new unfixed row without assignment; refused
// while the row is in edit.
bool TKursWahlAktionen::EintragVerdoppeln() {
  return Einzeln(m_q, [&] {
    if (Bearbeitet(m_q)) return false;
    tSchueler schueler;
    GetSchuelerFromQuery(schueler, m_q, 0, QStringLiteral("Schueler_ID"));
    tKursWuensche w;
    GetKursWuenscheFromQuery(w, m_q);
    w.ZW = 0;
    ClearKursWuensche(m_dm.KW_alt);
    m_q.append();
    try {
      Schueler2Query(schueler, m_q, 0, QStringLiteral("Schueler_ID"));
      KursWuensche2Query(w, m_q);
      SetKibFeldFlag(m_q, kFixiert, false);
      m_q.post();
    } catch (...) {
      // A failed fill or post cancels the insert so no half row stays in the view; the exception
      // then reaches Einzeln.
      if (m_q.state() == kib::Dataset::dsInsert) m_q.cancel();
      throw;
    }
    // The new ID is read before the re-read and then used to put the cursor on the copy.
    const int neu = ID(m_q);
    if (GridAktualisieren)
      GridAktualisieren();
    else
      m_q.refresh();
    m_q.locate(QStringLiteral("ID"), neu);
    return true;
  });
}

bool TKursWahlAktionen::Loeschen(bool fragen) {
  return Einzeln(m_q, [&] {
    // A fixed row is never deleted here; the question comes only after that test, and only when
    // fragen is set.
    if (IsKursWahlFixiert(m_q, true)) return false;
    if (fragen && ShowDestructiveMessage(U("Datensatz löschen?"), mtConfirmation, mbOK | mbCancel) != mrOk)
      return false;
    m_q.remove();
    return true;
  });
}

void TKursWahlAktionen::Bearbeiten() {
  Einzeln(m_q, [&] {
    if (!Bearbeitet(m_q)) m_q.edit();
    return true;
  });
}

// A pending edit is posted before the append; when the pupil choice fails, SchuelerAuswaehlen
// cancels the appended row and nothing is relocated.
bool TKursWahlAktionen::Neuaufnahme() {
  if (!m_q.isActive()) return false;
  try {
    if (Bearbeitet(m_q)) m_q.post();
    m_q.append();
  } catch (const kib::DatasetAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowDBError(U("Fehler beim Speichern der Kurswahl"), e);
    return false;
  }
  if (!SchuelerAuswaehlen()) return false;
  const int neu = ID(m_q);
  if (GridAktualisieren)
    GridAktualisieren();
  else
    m_q.refresh();
  m_q.locate(QStringLiteral("ID"), neu);
  return true;
}

bool TKursWahlAktionen::SchuelerAuswaehlen() {
  if (!m_q.isActive()) return false;
  // Each way out before the post discards the appended or edited row and returns false.
  auto abbrechen = [&] {
    if (Bearbeitet(m_q)) m_q.cancel();
    return false;
  };
  if (SchuelerdatenFehlen(true)) return abbrechen();
  QList<tSchueler> schueler;
  // Offers only pupils whose year lies in the current profile, sorted by class ignoring case, then
  // by surname in locale order; stable_sort keeps the dictionary order for equal pairs.
  for (const tSchueler& s : KibDat.dicSchueler)
    if (IsKursInProfil(QStringLiteral("#"), s.ASDJahrgang, QString())) schueler << s;
  std::stable_sort(schueler.begin(), schueler.end(), [](const tSchueler& a, const tSchueler& b) {
    const int k = QString::compare(a.Klasse, b.Klasse, Qt::CaseInsensitive);
    if (k != 0) return k < 0;
    return QString::localeAwareCompare(a.Nachname, b.Nachname) < 0;
  });
  QStringList liste;
  for (const tSchueler& s : schueler)
    liste << QStringList{s.Klasse,      s.Nachname,           s.Vorname, Geschlecht2MW(s.Geschlecht), s.Geburtsdatum,
                         s.ASDJahrgang, QString::number(s.ID)}
                 .join(SpaltenTrenner);
  if (liste.isEmpty()) return abbrechen();
  QString text;
  QStringList werte;
  // Column 5, the birth date, is shown and sorted as a date.
  if (!AuswahlDialogListe(liste, U("Schüler wählen"), text, QStringLiteral(";"), werte, 7, false, 0, 0, {5}, {}, {}, {},
                          0, false, U("Klasse;Nachname;Vorname;G;Geb.-Dat.;Jg.;ID")) ||
      werte.isEmpty())
    return abbrechen();
  tSchueler gewaehlt;
  // The first returned value is read as the pupil ID; an ID not found cancels the row.
  if (!GetSchuelerByID(werte.value(0).trimmed().toInt(), gewaehlt)) return abbrechen();
  try {
    if (!Bearbeitet(m_q)) m_q.edit();
    Schueler2Query(gewaehlt, m_q, 2, QStringLiteral("Schueler_ID"));
    m_q.setValue(QStringLiteral("KursArt"), QStringLiteral("#"));
    m_q.post();
  } catch (const kib::DatasetAbort&) {
    return false;
  } catch (const std::exception& e) {
    ShowDBError(U("Fehler beim Speichern der Kurswahl"), e);
    return false;
  }
  return true;
}

// Hands the previous choice from sKurswahlenAuswahl to the dialog and stores the new one as
// "id;id;...;"; the trailing separator is an empty item KursWahlenAuswahlIDs drops. An empty view,
// a cancelled dialog or no chosen row returns false and keeps the old choice.
bool TKursWahlAktionen::GetKursWahlenAuswahl(const QString& hinweis) {
  const QStringList liste = KursWahlenAuswahlListe(m_q);
  if (liste.isEmpty()) return false;
  QString text = sKurswahlenAuswahl;
  QStringList werte;
  if (!AuswahlDialogListe(liste, hinweis + U(" - Datensätze wählen"), text, QStringLiteral(";"), werte, 11, false, 0, 0,
                          {}, {}, {}, {}, 1, true, QString::fromUtf8(kKursWahlenAuswahlKopf)))
    return false;
  QStringList ids;
  for (const QString& w : werte)
    if (!w.trimmed().isEmpty()) ids << w.trimmed();
  if (ids.isEmpty()) return false;
  sKurswahlenAuswahl = ids.join(u';') + u';';
  return true;
}

// One row's step for each kind; the deleting kind skips fixed rows without collecting them.
// GruppenProzess ignores the result.
bool TKursWahlAktionen::SchrittGruppenProzess(TGruppenProzessArt art) {
  switch (art) {
    case TGruppenProzessArt::AlleDatensaetzeLoeschen:
      if (IsKursWahlFixiert(m_q, false)) return false;
      m_q.remove();
      return true;
    case TGruppenProzessArt::AlleDatensaetzeFixieren:
      return FixKursWahl();
    case TGruppenProzessArt::AlleZuweisungenLoeschen:
      return SchrittZuweisungLoeschen(true);
    case TGruppenProzessArt::AlleWuenscheLoeschen:
      return SchrittWuenscheLoeschen(true);
    case TGruppenProzessArt::AlleNotenLoeschen:
      return SchrittNoteLoeschen();
    case TGruppenProzessArt::AlleErstwuenscheZuweisen:
      return SchrittWunschZuweisen(1, true);
    case TGruppenProzessArt::AlleZweitwuenscheZuweisen:
      return SchrittWunschZuweisen(2, true);
    case TGruppenProzessArt::AlleDrittwuenscheZuweisen:
      return SchrittWunschZuweisen(3, true);
    case TGruppenProzessArt::AlleZuweisungenAlsErstwuensche:
      return SchrittZuweisungAlsErstwunsch();
  }
  return false;
}

bool TKursWahlAktionen::GruppenProzess(TGruppenProzessArt art) {
  if (!m_q.isActive()) return false;
  const TGruppenProzessInfo info = GruppenProzessInfo(art);
  // Kinds with a selection ask for the rows first; cancelling ends before any confirmation is
  // asked.
  if (info.MitAuswahl && !GetKursWahlenAuswahl(info.Titel)) return false;
  if (KibDat.Parameter.GruppenProzesseBestaetigen) {
    // The deleting processes default to "Nein".
    const bool loescht =
        art == TGruppenProzessArt::AlleDatensaetzeLoeschen || art == TGruppenProzessArt::AlleZuweisungenLoeschen ||
        art == TGruppenProzessArt::AlleWuenscheLoeschen || art == TGruppenProzessArt::AlleNotenLoeschen;
    const bool ja =
        loescht ? ShowDestructiveMessage(info.Frage, mtConfirmation, mbYes | mbNo | mbCancel) == mrYes : Ja(info.Frage);
    if (!ja) return false;
  }
  // Tested after the confirmation: a pending edit is posted here, and a refused one stops the run
  // before anything starts.
  if (IstImEditModus()) return false;

  // Parsed once for the whole loop; kinds without selection ignore it.
  const QSet<int> auswahl = KursWahlenAuswahlIDs(sKurswahlenAuswahl);
  // Cleared so refusals of an earlier run are not reported with this one.
  m_fixiertAbgelehnt.clear();
  bool ok = false;
  bool gespeichert = false;
  {
    // These objects are destroyed in reverse order when the block ends, after Beenden has run; the
    // early return on a failed start unwinds them too.
    TSteuerungAus steuerung(m_q);
    TGruppenProzess busy;
    TKibWarten warten;
    // Each step changes one row completely: what ran before a failure stays.
    GuardedCourseChoiceRun prozess(m_dm, kib::SqlTransaction::KeepDone, info.Titel);
    if (!prozess.Laeuft()) return false;
    try {
      // A failing re-read counts like a failed step: Laeuft() turns false and the loop does not
      // start.
      prozess.Aktualisiere(m_q);
    } catch (const std::exception& e) {
      prozess.Fehler(e);
    }
    StartProgress(KibMain, m_q.recordCount(), info.Titel);
    try {
      int i = 0;
      // Example: three rows and the step deletes the first: the count drops to 2, i stays 0, and
      // the former second row is handled next at position 1.
      while (prozess.Laeuft() && i < m_q.recordCount()) {
        m_q.setRecNo(i + 1);
        AdvanceProgress(KibMain);
        const int vorher = m_q.recordCount();
        // Rows outside the selection are visited but left alone.
        if (!info.MitAuswahl || auswahl.contains(ID(m_q))) SchrittGruppenProzess(art);
        // A deleted row, or one the filter no longer shows, left the view:
        // the next row has moved up to this position.
        if (m_q.recordCount() < vorher) continue;
        ++i;
      }
    } catch (const std::exception& e) {
      // The failed row's open edit is discarded before Fehler, under the KeepDone policy, keeps
      // the rows done before it.
      if (Bearbeitet(m_q)) m_q.cancel();
      KibDat.IgnoreFix = false;
      prozess.Fehler(e);
    }
    StoppProgress(KibMain);
    // ok is false after any failure even when earlier rows were committed; gespeichert tells those
    // cases apart.
    ok = prozess.Beenden();
    gespeichert = prozess.Gespeichert();
  }
  // After a failure the grid shows what the file holds.
  if (!ok) NeuLesen();
  // Recounts after a failure too, when the kind asks for it.
  if (info.Neuzaehlen) Neuzaehlen();
  // The closing line is written only after full success.
  if (ok && !info.Schlusszeile.isEmpty()) AddProtokollEintrag(info.Schlusszeile);
  // A fixed row is a refusal, not an error: told once for the whole run,
  // also when a later row ended it and the rows before it are kept. When
  // nothing was stored, the error said so and no row counts as left.
  if (gespeichert)
    FixiertMelden(info.Titel);
  else
    m_fixiertAbgelehnt.clear();
  return ok;
}

// Re-reads through the injected callback or the dataset; an error is only reported, since callers
// run this after a failure or a save.
void TKursWahlAktionen::NeuLesen() {
  try {
    if (GridAktualisieren)
      GridAktualisieren();
    else if (m_q.isActive())
      m_q.refresh();
  } catch (const std::exception& e) {
    ShowDBError(U("Fehler beim Zugriff auf die Tabelle KursWahlen"), e);
  }
}

bool TKursWahlAktionen::AlleNotenLoeschen() {
  // Refused without the right to change all performance data or admin rights, before any selection
  // or question.
  if (!HatLDAlleAendernRechtOderAdmin()) {
    ShowTaskDialog(QStringLiteral("Kibano - Zugangskontrolle"), QStringLiteral("Unzureichende Rechte!"),
                   U("Nur für Benutzer mit dem Recht, alle Leistungsdaten zu ändern, und für Administratoren!"),
                   mtInformation, mbOK);
    return false;
  }
  return GruppenProzess(TGruppenProzessArt::AlleNotenLoeschen);
}

// --- course wishes from the overview ---------------------------------------------

int TKursWahlAktionen::KurswuenscheZuweisenOhneFragen(int kursID, const QString& feld, bool ueberschreiben) {
  // Assigns kursID to unfixed rows whose field feld names it, one row per pupil: rows already on
  // the course are skipped, rows with another assignment only change when ueberschreiben is set.
  // Returns the rows written, 0 when nothing was stored.
  int anzahl = 0;
  QSet<int> schueler;
  bool ok = false;
  {
    TSteuerungAus steuerung(m_q);
    TGruppenProzess busy;
    TKibWarten warten;
    GuardedCourseChoiceRun prozess(m_dm, kib::SqlTransaction::KeepDone, U("Kurswünsche zuweisen"));
    if (!prozess.Laeuft()) return 0;
    try {
      prozess.Aktualisiere(m_q);
    } catch (const std::exception& e) {
      prozess.Fehler(e);
    }
    StartProgress(KibMain, m_q.recordCount(), QString());
    try {
      for (int i = 0; prozess.Laeuft() && i < m_q.recordCount(); ++i) {
        m_q.setRecNo(i + 1);
        AdvanceProgress(KibMain);
        if (Feld(m_q, feld) != kursID || IsKursWahlFixiert(m_q, false)) continue;
        const int zw = Feld(m_q, kZW);
        if (!ueberschreiben && zw > 0) continue;
        // Already on this course: the pupil is not marked, so another row of the same pupil can
        // still be assigned.
        if (zw == kursID) continue;
        const int schuelerID = GetKibFeldInt(m_q, QStringLiteral("Schueler_ID"), -1);
        // The first row of a pupil that is written wins; later rows of the same pupil stay as they
        // are.
        if (schueler.contains(schuelerID)) continue;
        schueler.insert(schuelerID);
        // Old and new wishes are read around the save and put into the data module before
        // ProtokollKursWahl logs the change.
        tKursWuensche alt, neu;
        GetKursWuenscheFromQuery(alt, m_q);
        m_q.edit();
        SetKibFeldID(m_q, kZW, kursID);
        Speichern(true);
        GetKursWuenscheFromQuery(neu, m_q);
        m_dm.KW_alt = alt;
        m_dm.KW_neu = neu;
        tSchueler s;
        GetSchuelerFromQuery(s, m_q, 0, QStringLiteral("Schueler_ID"));
        ProtokollKursWahl(s, alt, neu, 1);
        ++anzahl;
      }
    } catch (const std::exception& e) {
      if (Bearbeitet(m_q)) m_q.cancel();
      prozess.Fehler(e);
    }
    StoppProgress(KibMain);
    ok = prozess.Beenden();
    // After a failed start of nothing stored, such as a lost or failed commit, the count is 0;
    // with KeepDone and a committed partial run it counts the rows written.
    if (!prozess.Gespeichert()) anzahl = 0;
  }
  if (!ok) NeuLesen();
  return anzahl;
}

void TKursWahlAktionen::KurswuenscheZuweisen(const QString& spaltenKopf, int kursID, int anzahl) {
  if (!m_q.isActive() || IstImEditModus()) return;
  const QString kopf = spaltenKopf.trimmed();
  // An empty caption, as the action gives when no marking exists, shows this hint too.
  if (kopf != U("1. W.") && kopf != U("2. W.") && kopf != U("3. W.")) {
    ShowTaskMessage(U("Zum Zuweisen müssen Sie die Spalte\r\r\"1. W.\", \"2. W.\" oder \"3. W.\"\r\rin der "
                      "Kursübersicht markieren!"),
                    mtError, mbOK);
    return;
  }
  // "2. W." gives the field "W2" and the word "Zweit".
  const QString feld = QStringLiteral("W") + kopf.left(1);
  const QString wort = kopf.startsWith(u'1') ? U("Erst") : kopf.startsWith(u'2') ? U("Zweit") : U("Dritt");
  const QString kurz = GetKursKurzBezByID(kursID);
  if (anzahl == 0) {
    ShowTaskMessage(U("Es gibt keine Schüler mit dem\r\r") + wort + U("wunsch ") + kurz, mtError, mbOK);
    return;
  }
  const QString frage = anzahl < 2 ? U("Soll der Schüler mit dem \r\r") + wort + U("wunsch ") + kurz +
                                         U("\r\rdiesem Kurs zugewiesen werden?")
                                   : U("Sollen alle ") + QString::number(anzahl) + U(" Schüler mit dem\r\r") + wort +
                                         U("wunsch ") + kurz + U("\r\rdiesem Kurs zugewiesen werden?");
  if (!Ja(frage)) return;
  // Yes or No only; No keeps existing assignments of other courses.
  const bool ueberschreiben =
      ShowTaskMessage(U("Bestehende Zuweisungen überschreiben?"), mtConfirmation, mbYes | mbNo) == mrYes;
  const int n = KurswuenscheZuweisenOhneFragen(kursID, feld, ueberschreiben);
  // Recounts only when a row changed.
  if (n > 0) Neuzaehlen();
  if (n > 1)
    ShowTaskMessage(U("Es wurden <") + QString::number(n) + U("> Zuweisungen durchgeführt"), mtInformation, mbOK);
  else if (n == 1)
    ShowTaskMessage(U("Es wurde eine Zuweisung durchgeführt"), mtInformation, mbOK);
  else
    ShowTaskMessage(U("Es wurde keine Zuweisung durchgeführt"), mtInformation, mbOK);
}

// --- deleting course choices ---------------------------------------------------------

bool TKursWahlAktionen::KurswahlenLoeschen() {
  // Refused unless IsKibOderZenrolAdmin agrees.
  if (!IsKibOderZenrolAdmin(true)) return false;
  const int antwort =
      ShowTaskDialogButtons(QStringLiteral("Kibano"), U("Kurswahlen löschen - ausgewähltes Profil: ") + GetProfilText(),
                            U("Welche Kurswahlen sollen gelöscht werden?"), mtConfirmation,
                            U("ALLE Kurswahlen,Nur Kurswahlen des Profils,Abbrechen"), {}, 0, mrCustom + 2);
  // mrCustom is the first button (all course choices), mrCustom + 1 the second (the profile's
  // only); any other answer ends here.
  if (antwort != mrCustom && antwort != mrCustom + 1) return false;
  bool ok = false;
  {
    TSteuerungAus steuerung(m_q);
    ok = m_dm.LoescheKursWahlen(KibMain, U("Lösche Kurswahlen - Bitte warten"), antwort == mrCustom + 1);
  }
  // The view is rebuilt and the sums recounted whether the deletion succeeded or not.
  if (ListenUndAnsichtNeu)
    ListenUndAnsichtNeu();
  else
    m_q.refresh();
  Neuzaehlen();
  return ok;
}

// --- class wishes ----------------------------------------------------------------------

bool TKursWahlAktionen::KlassenWuenscheEingeben(const std::function<QString()>& klasseWaehlen,
                                                const std::function<bool(const QString&)>& dialog) {
  const QString titel = U("Klassenwünsche eingeben");
  bool kurse = false;
  // At least one visible course is needed.
  for (const tKursDaten& k : KibDat.dicKursDaten)
    if (k.SichtBar) kurse = true;
  if (!kurse) {
    ShowTaskDialog(QStringLiteral("Kibano"), titel, U("Es können keine Kurse zugewiesen werden."), mtInformation, mbOK);
    return false;
  }
  if (!KibDat.KursProfil.WunschModus) {
    ShowTaskDialog(QStringLiteral("Kibano"), titel,
                   U("Für dieses Kursprofil wurde die Berücksichtigung von Schülerwünschen deaktiviert."),
                   mtInformation, mbOK);
    return false;
  }
  if (IstImEditModus() || SchuelerdatenFehlen(true)) return false;
  const QString klasse = klasseWaehlen ? klasseWaehlen() : QString();
  if (klasse.isEmpty()) return false;
  // A save that left rows changed elsewhere unwritten offers to open the
  // class again on what is stored now.
  bool gespeichert = false;
  // Each turn counts the class's sums, loads its rows, shows the dialog and saves; it repeats only
  // when conflicts arose and the user answers Yes.
  for (;;) {
    if (KibMain)
      KibMain->GetKursSummen(false, klasse);
    else
      ZaehleKursSummen(false, klasse);
    // Exits before saving recount for the whole view and return whether an earlier turn saved; the
    // return after saving skips this, since KlassenWuenscheSpeichern recounts itself.
    auto zurueck = [&] {
      Neuzaehlen();
      return gespeichert;
    };
    if (!GetDicKlassenWuensche(klasse)) return zurueck();
    // The rows as the window gets them: saving writes only what differs
    // from them, and only where the file still holds them.
    const QMap<int, TKursWahl> geladen = KibDat.dicKlassenWuensche;
    if (!dialog || !dialog(klasse)) return zurueck();
    const int antwort =
        ShowTaskMessage(U("Auch Schüler ohne Wünsche speichern?"), mtConfirmation, mbYes | mbNo | mbCancel);
    // Yes saves pupils without wishes too, No leaves them out; any other answer returns without
    // saving.
    if (antwort != mrYes && antwort != mrNo) return zurueck();
    QList<TKursWahl> konflikte;
    // gespeichert stays true once a turn committed, even when a later one does not.
    if (KlassenWuenscheSpeichern(geladen, antwort == mrYes, &konflikte)) gespeichert = true;
    if (konflikte.isEmpty() || ShowTaskMessage(KlassenWunschKonfliktText(konflikte), mtWarning, mbYes | mbNo) != mrYes)
      return gespeichert;
  }
}

// The rows handed to the window that it may change are the unfixed ones
// with an ID; fixed entries of its result are never written. The data
// module's write-back reads the rows anew inside the write lock and writes
// only what the user changed there, all or nothing, with a protocol line
// per row.
bool TKursWahlAktionen::KlassenWuenscheSpeichern(const QMap<int, TKursWahl>& geladen, bool auchOhneWuensche,
                                                 QList<TKursWahl>* konflikte) {
  QList<TKursWahl> alt;
  // alt holds only loaded rows with an ID that are not fixed; neu only the unfixed rows of the
  // window's result.
  for (const TKursWahl& kw : geladen)
    if (kw.ID > 0 && !kw.Fixiert) alt << kw;
  QList<TKursWahl> neu;
  for (const TKursWahl& kw : std::as_const(KibDat.dicKlassenWuensche))
    if (!kw.Fixiert) neu << kw;
  KursWahlenWriteBack r;
  {
    TSteuerungAus steuerung(m_q);
    TGruppenProzess busy;
    OperationTime zeit;  // one clock read for every row and protocol line
    r = m_dm.WriteBackKursWahlen(nullptr, alt, neu, QString(),
                                 KursWahlenWriteBackOptions{!auchOhneWuensche, U("Klassenwünsche speichern")});
  }
  // Cleared first, so conflicts of an earlier turn never stay in the list.
  if (konflikte) {
    konflikte->clear();
    for (const KursWahlenWriteBack::Conflict& c : std::as_const(r.conflicts)) *konflikte << c.row;
  }
  // Re-read and recount even when nothing was committed.
  NeuLesen();
  Neuzaehlen();
  return r.committed;
}

// --- pupil-course matrix -----------------------------------------------------------------

bool TKursWahlAktionen::SchuelerKurseZuweisen(const std::function<bool()>& filterAktiv,
                                              const std::function<void()>& filterLoeschen,
                                              const std::function<bool()>& matrix) {
  // An active filter must be cleared first; any answer but Yes ends before the matrix opens.
  if (filterAktiv && filterAktiv()) {
    if (ShowTaskMessage(U("Für diesen Gruppenprozess muss der Filter deaktiviert werden.\r\rFilter deaktivieren?"),
                        mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
      return false;
    if (filterLoeschen) filterLoeschen();
  }
  // A missing matrix callback counts as not done; grid, lists and sums are refreshed in every case
  // past the filter question.
  const bool ok = matrix && matrix();
  if (GridAktualisieren)
    GridAktualisieren();
  else
    m_q.refresh();
  if (ListenUndAnsichtNeu) ListenUndAnsichtNeu();
  Neuzaehlen();
  return ok;
}

// --- actions ---------------------------------------------------------------------------------

QList<ActionBody> TKursWahlAktionen::Bodies() {
  // The bodies capture this, so they must not be called after this object is gone.
  QList<ActionBody> liste = {
      {"Action_KursWahlNeuaufnahme", [this] { Neuaufnahme(); }},
      {"Action_SchuelerWaehlen", [this] { SchuelerAuswaehlen(); }},
      {"Action_KursWahlBearbeiten", [this] { Bearbeiten(); }},
      {"Action_KursWahlLoeschen", [this] { Loeschen(KibDat.Parameter.LoeschenBestaetigen); }},
      {"Action_KursWahlFixieren", [this] { KursWahlFixieren(); }},
      {"Action_KursWahlW1Zuweisen", [this] { WunschZuweisen(1); }},
      {"Action_KursWahlW2Zuweisen", [this] { WunschZuweisen(2); }},
      {"Action_KursWahlW3Zuweisen", [this] { WunschZuweisen(3); }},
      {"Action_KursWahlWuenscheLoeschen", [this] { WuenscheLoeschen(); }},
      {"Action_KursWahlZuweisungLoeschen", [this] { ZuweisungLoeschen(); }},
      {"Action_KursWahlEintragVerdoppeln", [this] { EintragVerdoppeln(); }},
  };
  const struct {
    const char* name;
    TGruppenProzessArt art;
  } prozesse[] = {
      {"Action_KursWahlAlleLoeschen", TGruppenProzessArt::AlleDatensaetzeLoeschen},
      {"Action_KursWahlAlleFixieren", TGruppenProzessArt::AlleDatensaetzeFixieren},
      {"Action_ZuweisungAlleLoeschen", TGruppenProzessArt::AlleZuweisungenLoeschen},
      {"Action_KursWahlAlleWuenscheLoeschen", TGruppenProzessArt::AlleWuenscheLoeschen},
      {"Action_KursWahlW1AlleZuweisen", TGruppenProzessArt::AlleErstwuenscheZuweisen},
      {"Action_KursWahlW2AlleZuweisen", TGruppenProzessArt::AlleZweitwuenscheZuweisen},
      {"Action_KursWahlW3AlleZuweisen", TGruppenProzessArt::AlleDrittwuenscheZuweisen},
      {"Action_KursWahlAlleZW2W1", TGruppenProzessArt::AlleZuweisungenAlsErstwuensche},
  };
  for (const auto& p : prozesse) {
    // The kind is copied into the lambda; p refers into the local table, which ends with this
    // function.
    const TGruppenProzessArt art = p.art;
    liste.append({p.name, [this, art] { GruppenProzess(art); }});
  }
  // The right is tested in the body: hiding the menu entry leaves the key
  // and the pop-up menu open.
  liste.append({"Action_NotenAlleLoeschen", [this] { AlleNotenLoeschen(); }});
  liste.append({"Action_KursWahlenloeschen", [this] { KurswahlenLoeschen(); }});
  liste.append({"Action_KursUebersichtWuenscheZuweisen", [this] {
                  QString kopf;
                  int kursID = 0, anzahl = 0;
                  // Without a marking the caption is cleared, so KurswuenscheZuweisen shows its
                  // hint instead of assigning.
                  if (!UebersichtMarkierung || !UebersichtMarkierung(kopf, kursID, anzahl)) kopf.clear();
                  KurswuenscheZuweisen(kopf, kursID, anzahl);
                }});
  liste.append({"Action_KlassenWuenscheEingeben", [this] {
                  KlassenWuenscheEingeben([] { return WaehleKlasse(QString(), true); },
                                          [](const QString& klasse) { return ShowKlassenWuenscheDialog(klasse); });
                }});
  liste.append({"Action_SchuelerKurseEingeben", [this] {
                  SchuelerKurseZuweisen(FilterAktiv, FilterLoeschen, [this] { return ShowSchuelerKurse(&m_q); });
                }});
  return liste;
}
