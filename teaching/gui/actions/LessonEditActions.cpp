// The teaching-assignment window's actions on lessons and on what it
// shows: adding, changing, deleting, copying and pasting a lesson, the
// bulk deletions, the lessons of an hour table, the chosen subjects and
// classes, the display settings and printing. Lessons are written through
// teaching/LessonEditing; the window only redraws.
#include "teaching/gui/actions/LessonEditActions.h"

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibGrid.h"
#include "teaching/LessonEditing.h"
#include "teaching/LessonHelpers.h"
#include "teaching/gui/LessonDialog.h"
#include "teaching/gui/LessonDisplaySettings.h"
#include "ui/ChooserWindow.h"
#include "ui/GridWindowActions.h"
#include "ui/PickDialogs.h"
#include "ui/WaitCursor.h"

using namespace Qt::Literals::StringLiterals;

// Asks the window for the current lesson's ID and looks that ID up in KibDat.lstUV. With no ID the
// result is -1; otherwise it is whatever LessonPosition finds. Callers pass the text the window
// uses when it refuses.
int AktuellerUnterricht(LessonWindow& w, bool nurKlassenunterricht, const QString& aktionText) {
  const std::optional<qint64> id = w.GetAktUnterrichtID(nurKlassenunterricht, aktionText);
  return id ? LessonPosition(KibDat.lstUV, *id) : -1;
}

// Copies the window's shown subjects into the parameters first, so the chooser opens with what is
// on screen. A cancelled chooser leaves only that copy behind. The choice is stored as trimmed
// codes, each ended by ';': for example {" D", "M "} becomes "D;M;".
void WaehleFaecher(LessonWindow& w) {
  KibDat.UVParameter.SichtbareFaecher = w.GetSichtbareFaecher();
  QStringList wahl;
  if (!::WaehleFaecher(KibDat.UVParameter.SichtbareFaecher, wahl)) return;
  QString neu;
  for (const QString& f : wahl) neu += TrimText(f) + u";"_s;
  KibDat.UVParameter.SichtbareFaecher = neu;
  w.FaecherFiltern();
}

// Builds the subject filter from lessons in classes the model has and does not hide. A code the
// list gathered so far already shows is skipped. While the list is still empty, the check runs
// against ";" instead.
void WaehleFaecherMitUnterricht(LessonWindow& w) {
  QString faecher;
  for (const tUnterricht& ud : KibDat.lstUV) {
    const int z = w.Modell().Zeile(ud.Klasse);
    if (z < 0 || w.Modell().KlasseVerborgen[z]) continue;
    const QString krz = GetFachKrzByID(ud.Fach_ID);
    if (krz.isEmpty() || UVFilterZeigt(krz, faecher.isEmpty() ? u";"_s : faecher)) continue;
    faecher += krz + u";"_s;
  }
  // With nothing found, the filter and the matrix stay as they are.
  if (faecher.isEmpty()) {
    ShowTaskMessage(u"Keine Fächer mit Klassenunterricht in den angezeigten Klassen gefunden!"_s, mtInformation, mbOK);
    return;
  }
  KibDat.UVParameter.SichtbareFaecher = faecher;
  w.FaecherFiltern();
}

// The class chooser works on a comma list while the parameters keep a ';' list. The text is
// converted there and back: "5a;5b;" becomes "5a,5b," for the chooser and returns as "5a;5b;".
void WaehleKlassen(LessonWindow& w) {
  KibDat.UVParameter.SichtbareKlassen = w.GetSichtbareKlassen();
  QString klassen = KibDat.UVParameter.SichtbareKlassen;
  klassen.replace(u';', u',');
  if (!::WaehleKlassen(klassen, true, u"alle"_s)) return;
  QString neu;
  for (const QString& k : klassen.split(u',', Qt::SkipEmptyParts))
    if (!TrimText(k).isEmpty()) neu += TrimText(k) + u";"_s;
  // An empty list shows every class: taking it would answer "none" with
  // "all" without a word.
  if (neu.isEmpty()) {
    ShowTaskDialog(u"Klassen wählen"_s, u"Es wurde keine Klasse gewählt."_s,
                   u"Die angezeigten Klassen bleiben unverändert. Wählen Sie mindestens eine Klasse."_s, mtInformation,
                   mbOK);
    return;
  }
  KibDat.UVParameter.SichtbareKlassen = neu;
  w.KlassenFiltern();
}

// Prints the matrix grid under the window's title, with the window as parent.
void Drucken(LessonWindow& w) { GridWindowPrint(w.Matrix(), u"Unterrichtsverteilung"_s, w.Widget()); }

// The mode '+' adds, 'e' changes and '-' deletes. The old subject and class are read before the
// write, because the write may replace the list entry. For an add, old and new are the same, so it
// never counts as a move.
bool SaveUnterricht2DB(LessonWindow& w, QChar mode, tUnterricht ud, bool refresh) {
  // A change and a deletion name the lesson of the list by its ID.
  const int lstID = mode == u'+' ? -1 : LessonPosition(KibDat.lstUV, ud.ID);
  // A change or deletion of a lesson the list no longer holds fails without writing anything.
  if (mode != u'+' && lstID < 0) return false;
  const bool valid = lstID >= 0;
  const int oldSubject = valid ? KibDat.lstUV[lstID].Fach_ID : ud.Fach_ID;
  const QString oldClass = valid ? KibDat.lstUV[lstID].Klasse : ud.Klasse;
  const LessonChange r = SchreibeUnterricht(w.DataModule(), mode, ud, lstID);
  if (r == LessonChange::Failed) return false;
  // A lesson another program deleted or moved to another cell, or a field
  // it changed as well: the list now holds the lessons as stored, so the
  // whole matrix is drawn from it.
  const bool redrawAll = r == LessonChange::Gone || r == LessonChange::Conflict ||
                         (mode == u'e' && (ud.Fach_ID != oldSubject || ud.Klasse != oldClass));
  // With refresh false the caller must redraw itself. CopyUVKlasse does this once after all its
  // writes.
  if (refresh) {
    // A deletion can empty a cell and shift the sums, so the whole matrix is rebuilt rather than
    // one cell.
    if (mode == u'-' || redrawAll) {
      w.MatrixAktualisieren();
    } else {
      w.SummenAktualisieren();
      w.ZelleAktualisieren(ud.Fach_ID, ud.Klasse, false);
      // A lesson of another cell than the current one (saved from the dialog
      // on a cell change): its sums, and the side grids back to the current cell.
      TCellUnterricht z;
      // GetZelle(-1, -1) gives the current cell. A lesson saved for another cell redrew only its
      // own cell above, so the side grids must be refilled for the current one.
      if (w.GetZelle(-1, -1, z) && (z.Fach_ID != ud.Fach_ID || z.Klasse != ud.Klasse)) {
        w.AlleSummenAktualisieren();
        w.UnterrichtGitterFuellen(z.Col, z.Row);
        w.LehrerGitterFuellen();
      }
      AktUnterrichtsFenster(w);
    }
  }
  // Gone counts as success only for a deletion, because the lesson is absent either way. Conflict
  // and Failed return false, even though a Conflict redrew the matrix.
  return r == LessonChange::Written || r == LessonChange::Unchanged || (mode == u'-' && r == LessonChange::Gone);
}

// Keeps an open lesson dialog in step with the current cell. It does nothing while the dialog
// saves or the window fills its grids, which avoids reloading the dialog in the middle of either.
void AktUnterrichtsFenster(LessonWindow& w) {
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  if (!f || f->Speichert() || w.Fuellt()) return;
  TCellUnterricht z;
  if (!w.GetZelle(-1, -1, z)) return;
  // An empty cell, or no current lesson, opens the dialog for a new lesson prefilled with the
  // cell's class and subject.
  const int pos = z.Anzahl > 0 ? AktuellerUnterricht(w, false, QString()) : -1;
  if (pos >= 0) {
    ShowUnterrichtsDialog(u'e', KibDat.lstUV[pos], 0);
  } else {
    tUnterricht ud;
    InitUnterrichtKlasse(z.Klasse, z.Fach_ID, ud);
    ShowUnterrichtsDialog(u'+', ud, 0);
  }
}

// Opens the dialog in add mode with a lesson prefilled from the current cell's class and subject.
void AddUnterricht(LessonWindow& w) {
  TCellUnterricht z;
  if (!w.GetZelle(-1, -1, z)) return;
  tUnterricht ud;
  InitUnterrichtKlasse(z.Klasse, z.Fach_ID, ud);
  ShowUnterrichtsDialog(u'+', ud, 3);
}

// An empty cell has nothing to edit, so it falls through to adding. The value of at is handed to
// the dialog unchanged.
void EditUnterricht(LessonWindow& w, int at) {
  TCellUnterricht z;
  if (!w.GetZelle(-1, -1, z)) return;
  if (z.Anzahl == 0) {
    AddUnterricht(w);
    return;
  }
  const int pos = AktuellerUnterricht(w, true, u"Bearbeitung nicht möglich"_s);
  if (pos < 0) return;
  ShowUnterrichtsDialog(u'e', KibDat.lstUV[pos], at);
}

// In mode 1, or on an empty cell, a double click opens the dialog. Otherwise it offers the teacher
// chooser for the current lesson, filtered by the subject code. Only the chosen teachers are
// written back.
void MatrixDoppelKlick(LessonWindow& w) {
  TCellUnterricht z;
  if (!w.GetZelle(-1, -1, z)) return;
  // An empty cell has no lesson to give a teacher: both modes add one.
  if (KibDat.UVParameter.DoppelKlickModus == 1 || z.Anzahl == 0) {
    EditUnterricht(w, 0);
    return;
  }
  const int pos = AktuellerUnterricht(w, true, u"Bearbeitung nicht möglich"_s);
  if (pos < 0) return;
  tUnterricht ud = KibDat.lstUV[pos];
  QString lehrer = ud.Fachlehrer;
  // A cancelled chooser leaves the lesson unchanged.
  if (!WaehleLehrer(lehrer, true, GetFachKrzByID(ud.Fach_ID))) return;
  ud.Fachlehrer = lehrer;
  SaveUnterricht2DB(w, u'e', ud, true);
}

void DeleteUnterricht(LessonWindow& w) {
  const int pos = AktuellerUnterricht(w, true, u"Unterricht wird nicht gelöscht"_s);
  if (pos < 0) return;
  SaveUnterricht2DB(w, u'-', KibDat.lstUV[pos], true);
}

// The whole lesson is copied, so a later paste carries every field but class and subject.
void CopyUnterricht(LessonWindow& w) {
  const int pos = AktuellerUnterricht(w, true, u"Kopie wird nicht erstellt"_s);
  if (pos >= 0) w.Kopie() = KibDat.lstUV[pos];
}

void PasteUnterricht(LessonWindow& w) {
  // Only a copy of kind 'K' can be pasted; any other value counts as no copy.
  if (w.Kopie().Art != u'K') {
    ShowTaskMessage(u"Es liegt keine Kopie vor"_s, mtError, mbOK);
    return;
  }
  TCellUnterricht z;
  if (!w.GetZelle(-1, -1, z)) return;
  tUnterricht ud = w.Kopie();
  ud.Klasse = z.Klasse;
  ud.Fach_ID = z.Fach_ID;
  SaveUnterricht2DB(w, u'+', ud, true);
}

// Needs exactly one selected pupil row, and that row's kind must be K; anything else returns
// silently.
void AddUnterrichtFromSchueler(LessonWindow& w) {
  const QList<int> markiert = w.SchuelerGrid()->selectedSourceRows();
  if (markiert.size() != 1 || w.SchuelerGrid()->cellText(markiert[0], u"Art"_s) != u"K"_s) return;
  const int zeile = markiert[0];
  TCellUnterricht z;
  if (!w.GetZelle(-1, -1, z)) return;
  // Only the lesson current in the lesson grid is deleted; other lessons in the cell remain. A
  // deletion that fails does not stop the takeover.
  if (z.Anzahl > 0) {
    if (ShowTaskMessage(u"Vorhandenen Unterricht löschen?"_s, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) return;
    DeleteUnterricht(w);
  }
  if (ShowTaskMessage(u"Unterricht beim Schüler als Klassenunterricht der Klasse '"_s + z.Klasse + u"' übernehmen?"_s,
                      mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  tUnterricht ud;
  InitUnterrichtKlasse(z.Klasse, z.Fach_ID, ud);
  ud.Kursart = w.SchuelerGrid()->cellText(zeile, u"KursArt"_s);
  ud.Fachlehrer = w.SchuelerGrid()->cellText(zeile, u"LK"_s);
  ud.Zusatzkraft = w.SchuelerGrid()->cellText(zeile, u"ZK"_s);
  ud.AufZeugnis = w.SchuelerGrid()->cellText(zeile, u"Z."_s) == u"+"_s;
  ud.VorherAbgeschl = w.SchuelerGrid()->cellText(zeile, u"E."_s) == u"+"_s;
  ud.KursartAllg = GetKursartAllgByKrz(ud.Kursart);
  const QString ws = w.SchuelerGrid()->cellText(zeile, u"WS."_s);
  const QString zws = w.SchuelerGrid()->cellText(zeile, u"ZWS."_s);
  // An empty hours column keeps the value InitUnterrichtKlasse set. Text that is not a number
  // becomes 0 through QString::toInt.
  if (!ws.isEmpty()) ud.Wochenstunden = ws.toInt();
  if (!zws.isEmpty()) ud.WochenstdZusatzkraft = zws.toInt();
  SaveUnterricht2DB(w, u'+', ud, true);
}

// Copies the source class's lessons into the chosen classes, one cell at a time. A cell is copied
// only when the source cell holds exactly one lesson of kind K and the target cell is empty, so
// existing lessons are never doubled.
void CopyUVKlasse(LessonWindow& w) {
  TCellUnterricht quelle;
  if (!w.GetZelle(-1, -1, quelle)) return;
  QStringList liste;
  for (const tKlasse& k : KibDat.dicKlassen) {
    const int z = w.Modell().Zeile(k.Kuerzel);
    // The source class itself is left out of the choice, and so are classes the model lacks or
    // hides.
    if (k.Kuerzel == quelle.Klasse || z < 0 || w.Modell().KlasseVerborgen[z]) continue;
    liste.append(QStringList{k.Kuerzel, k.Bezeichnung, k.KlassenlehrerKrz, k.StvKlassenlehrerKrz}.join(SpaltenTrenner));
  }
  liste.sort(Qt::CaseInsensitive);
  QString text;
  QStringList ziele;
  if (!AuswahlDialogListe(liste, u"Unterricht von "_s + quelle.Klasse + u" kopieren: Kl. wählen"_s, text, u";"_s, ziele,
                          1, false, 0, 0, {}, {}, {}, {}, 1, true, u"Kürzel;Bez.;KL;sKL"_s) ||
      ziele.isEmpty())
    return;
  {
    HourGlass warten;
    // Turns the source cell's matrix row into its index in Modell().Klassen: row 2 gives class 0.
    const int qz = quelle.Row - 2;
    StartProgress(w.Progress(), static_cast<int>(w.Modell().Klassen.size()), QString());
    // The progress bar advances once per model class, including classes that are skipped.
    for (int z = 0; z < w.Modell().Klassen.size(); ++z) {
      AdvanceProgress(w.Progress());
      if (z == qz || w.Modell().KlasseVerborgen[z] || !ziele.contains(w.Modell().Klassen[z])) continue;
      for (int s = 0; s < w.Modell().Faecher.size(); ++s) {
        if (w.Modell().FachVerborgen[s]) continue;
        // Zellen holds positions in lstUV. Because no redraw happens during the loop, the
        // emptiness checks use the model as it stood before the copy.
        const QList<int>& von = w.Modell().Zellen[qz][s];
        if (von.size() != 1 || !w.Modell().Zellen[z][s].isEmpty()) continue;
        tUnterricht ud = KibDat.lstUV[von[0]];
        if (ud.Art != u'K') continue;
        ud.Klasse = w.Modell().Klassen[z];
        SaveUnterricht2DB(w, u'+', ud, false);
      }
    }
    StoppProgress(w.Progress());
  }
  w.MatrixAktualisieren();
}

namespace {

// After the question, the shown class lessons of `klassen` and `faecher`
// go in one transaction and the matrix is drawn anew.
void LoescheNachFrage(LessonWindow& w, const QString& titel, const QString& frage, const QString& klassen,
                      const QString& faecher) {
  // Only a Yes deletes; No and Cancel both leave everything as it is.
  if (ShowTaskDialog(titel, frage, u"Hinweis: Unterricht wird nicht in Zenrol gelöscht."_s, mtConfirmation,
                     mbYes | mbNo | mbCancel) != mrYes)
    return;
  // The busy flag makes the other bulk actions, which check Beschaeftigt, return until the
  // deletion and redraw are done.
  w.SetBeschaeftigt(true);
  LoescheUnterrichte(w.DataModule(), klassen, faecher, w.Progress());
  w.MatrixAktualisieren();
  w.SetBeschaeftigt(false);
}

}  // namespace

void DeleteUVAlle(LessonWindow& w) {
  if (w.Beschaeftigt()) return;
  LoescheNachFrage(w, u"Unterricht löschen"_s, u"Den gesamten angezeigten Unterricht im Klassenverband löschen?"_s,
                   w.GetSichtbareKlassen(), w.GetSichtbareFaecher());
}

void DeleteUVKlasse(LessonWindow& w) {
  TCellUnterricht z;
  if (w.Beschaeftigt() || !w.GetZelle(-1, -1, z)) return;
  // Deletes this class's lessons only within the shown subjects. The single class is passed in the
  // same ';' list form, for example "5a;".
  LoescheNachFrage(w, u"Klasse: "_s + z.Klasse + u" - "_s + GetKlasseInfoByKrz(z.Klasse),
                   u"Den gesamten angezeigten Unterricht dieser Klasse im Klassenverband löschen?"_s, z.Klasse + u";"_s,
                   w.GetSichtbareFaecher());
}

void DeleteUVFach(LessonWindow& w) {
  TCellUnterricht z;
  if (w.Beschaeftigt() || !w.GetZelle(-1, -1, z)) return;
  // Deletes this subject's lessons only within the shown classes, passing the subject as a
  // one-entry ';' list.
  LoescheNachFrage(w, u"Fach: "_s + z.Fach + u" - "_s + GetFachBezByID(z.Fach_ID),
                   u"Den gesamten angezeigten Unterricht dieses Faches im Klassenverband löschen?"_s,
                   w.GetSichtbareKlassen(), z.Fach + u";"_s);
}

void WaehleStundentafelUV(LessonWindow& w) {
  if (w.Beschaeftigt()) return;
  const int id = WaehleStundentafel();
  if (id < 0) return;
  // The parameters are saved before StundentafelFilter runs, so they can be put back if the hour
  // table yields no classes or no subjects.
  const tUVParameter vorher = KibDat.UVParameter;
  QString klassen, faecher;
  StundentafelFilter(id, klassen, faecher);
  if (klassen.isEmpty() || faecher.isEmpty()) {
    KibDat.UVParameter = vorher;
    return;
  }
  KibDat.UVParameter.SichtbareKlassen = klassen;
  KibDat.UVParameter.SichtbareFaecher = faecher;
  // The new filter is applied before the question, so answering No still leaves the hour table's
  // classes and subjects on screen.
  w.FaecherFiltern();
  w.KlassenFiltern();
  if (ShowTaskMessage(u"Fächer der Stundentafel als Klassenunterricht anlegen, sofern noch nicht vorhanden?"_s,
                      mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  w.SetBeschaeftigt(true);
  {
    HourGlass warten;
    // Creating the lessons writes through LessonEditing with the window's progress. The busy flag,
    // set before and cleared after the redraw, blocks the other bulk actions meanwhile.
    SchreibeStundentafelUnterrichte(w.DataModule(), id, w.Progress());
  }
  w.MatrixAktualisieren();
  w.SetBeschaeftigt(false);
}

void ParameterIO(LessonWindow& w) {
  // Settings cannot change while a bulk action or a group process runs.
  if (w.Beschaeftigt() || GruppenProzessAktiv()) return;
  if (!ShowUVParameterDialog(KibDat.UVParameter)) return;
  // After the settings dialog is confirmed, the Zenrol display is set up again first, and then the
  // matrix is redrawn with the new settings.
  w.ZeigeZenrolBelegung();
  w.MatrixAktualisieren();
}
