// The window's exchange with Zenrol: writing class lessons into the pupils'
// performance rows, comparing a class's lessons with them, and what the
// pupil panel shows of the current cell. The rules live in
// teaching/LessonZenrolSync; here they are only asked and answered.
#include "teaching/gui/actions/LessonZenrolActions.h"

#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "platform/KibGrid.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonZenrolSync.h"
#include "teaching/gui/actions/LessonEditActions.h"
#include "ui/ChooserWindow.h"
#include "ui/WaitCursor.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Passed as aktionText to AktuellerUnterricht, so a course lesson is refused with "Kein
// Klassenunterricht - " followed by this text.
const QString kNichtMoeglich = u"Bearbeitung nicht möglich"_s;

// The period every Zenrol read and write of this file uses: the school year and period of the
// program state.
int SchulJahr() { return KibDat.SchulDaten.Schuljahr; }
int Abschnitt() { return KibDat.SchulDaten.Abschnitt; }

// Frage offers Ja, Nein and Abbrechen. Ja and Nein both go on, because they only choose whether
// existing rows are replaced; any other answer ends the action.
bool JaOderNein(int antwort) { return antwort == mrYes || antwort == mrNo; }

int Frage(const QString& text) { return ShowTaskMessage(text, mtConfirmation, mbYes | mbNo | mbCancel); }

// The pupil IDs of the marked rows of the pupil grid, each followed by ";".
QString MarkierteSchuelerIDs(const kib::KibGrid* grid) {
  QString ids;
  // The grid's "ID" column holds a position in lstSchuelerUV, not a pupil ID, so the pupil ID is
  // read from that entry; rows with "0" and "2" give the SD.ID of entries 0 and 2, e.g. "17;42;".
  for (int zeile : grid->selectedSourceRows()) {
    bool ok = false;
    const int pos = grid->cellText(zeile, u"ID"_s).toInt(&ok);
    // A text that does not parse, or a position outside the list, skips the row, so marked rows
    // can still give an empty result.
    if (ok && pos >= 0 && pos < KibDat.lstSchuelerUV.size())
      ids += QString::number(KibDat.lstSchuelerUV.at(pos).SD.ID) + u";"_s;
  }
  return ids;
}

// The class of the matrix's current row; empty on the sums row.
QString AktuelleKlasse(const LessonWindow& w) {
  // Source row 0 of the matrix is the sums row, so grid row r is model class r-1; row 0 gives -1
  // and so an empty class.
  const int zeile = w.Matrix()->currentSourceRow() - 1;
  return zeile >= 0 && zeile < w.Modell().Klassen.size() ? w.Modell().Klassen.at(zeile) : QString();
}

QList<int> SichtbareFachIDs(const TeachingMatrix& m) {
  QList<int> ids;
  // value(s) is false for an index past FachVerborgen, so such a column counts as shown.
  for (int s = 0; s < m.FachIDs.size(); ++s)
    if (!m.FachVerborgen.value(s)) ids << m.FachIDs.at(s);
  return ids;
}

// The IDs of the class lessons that are the only lesson of their shown
// cell in the row of `klasse`, each followed by ";".
QString EinzelneKlassenunterrichte(const LessonWindow& w, const QString& klasse) {
  QString ids;
  for (qint64 id :
       SingleLessonCells(KibDat.lstUV, {klasse}, SichtbareFachIDs(w.Modell()), KibDat.UVParameter.KurseEinblenden)) {
    // Each ID from SingleLessonCells is looked up again in lstUV; an ID not found there is
    // dropped, and so is every lesson whose Art is not 'K'.
    const int pos = LessonPosition(KibDat.lstUV, id);
    if (pos >= 0 && KibDat.lstUV.at(pos).Art == u'K') ids += QString::number(id) + u";"_s;
  }
  return ids;
}

}  // namespace

void SyncUnterrichtMitZenrol(LessonWindow& w) {
  // -1 when the lesson grid has no current lesson or it is a course lesson; the action then ends.
  const int akt = AktuellerUnterricht(w, true, kNichtMoeglich);
  if (akt < 0) return;
  // A copy, so Fach_ID and Klasse are still at hand for the redraw after the write.
  const tUnterricht ud = KibDat.lstUV.at(akt);
  const int antwort = Frage(u"Unterricht mit Zenrol abgleichen:\r"_s + u"Klasse: "_s + ud.Klasse + u", "_s +
                            u"Fach: "_s + GetFachBezByID(ud.Fach_ID) + u", "_s + u"LK: "_s + ud.Fachlehrer + u"\r\r"_s +
                            u"Vorhandenen Unterricht ggf. ersetzen?"_s);
  if (!JaOderNein(antwort)) return;
  TransferCounts z;
  // Ja replaces existing rows, Nein keeps them; on a false return neither the result nor a redraw
  // follows.
  if (!Unterricht2ZenrolLA(KibDat, ud.ID, SchulJahr(), Abschnitt(), antwort == mrYes, z)) return;
  ShowTaskDialog(u"Datenabgleich"_s, u"Unterricht mit Zenrol abgeglichen:\r\r"_s, TransferResultText(z), mtInformation,
                 mbOK);
  // Only this cell is redrawn, and without the pupil panel.
  w.ZelleAktualisieren(ud.Fach_ID, ud.Klasse, false);
}

void SyncUVMitZenrol(LessonWindow& w) {
  if (Frage(u"Alle angezeigten Klassenunterrichte mit Zenrol abgleichen?"_s) != mrYes) return;
  const int antwort = Frage(u"Unterricht mit Zenrol abgleichen: Vorhandene Unterrichte ggf. ersetzen?"_s);
  if (!JaOderNein(antwort)) return;
  QStringList klassen;
  // Hidden classes are left out as hidden subjects are, so only cells the matrix shows are
  // written.
  for (int z = 0; z < w.Modell().Klassen.size(); ++z)
    if (!w.Modell().KlasseVerborgen.value(z)) klassen << w.Modell().Klassen.at(z);
  const QList<qint64> lessonIDs =
      SingleLessonCells(KibDat.lstUV, klassen, SichtbareFachIDs(w.Modell()), KibDat.UVParameter.KurseEinblenden);
  TransferCounts summe;
  QStringList abgelehnt;
  int geschrieben = 0;
  {
    HourGlass warten;
    // The matrix is redrawn inside the wait cursor even when nothing was written; abgelehnt
    // collects a line per lesson not transferred.
    geschrieben = SyncPlanWithZenrol(KibDat, lessonIDs, antwort == mrYes, w.Progress(), summe, &abgelehnt);
    w.MatrixAktualisieren();
  }
  // Nothing written of what there was to write: the failure was reported.
  if (geschrieben == 0 && lessonIDs.size() > abgelehnt.size()) return;
  // Reached when something was written or every lesson was refused; e.g. 3 lessons all refused
  // give 0 written and 3 > 3 false, so the refusal list is shown as a warning.
  QString inhalt = TransferResultText(summe);
  if (!abgelehnt.isEmpty()) inhalt += u"\r\r"_s + NotTransferredText() + u"\r"_s + abgelehnt.join(u'\r');
  ShowTaskDialog(u"Abgleichergebnis"_s, u"Unterricht mit Zenrol abgeglichen - Insgesamt: "_s, inhalt,
                 abgelehnt.isEmpty() ? mtInformation : mtWarning, mbOK);
}

void Unterricht2ZenrolSchueler(LessonWindow& w) {
  const int anzahl = static_cast<int>(w.SchuelerGrid()->selectedSourceRows().size());
  // An empty pupil selection ends the action before any question.
  if (anzahl == 0) return;
  const int akt = AktuellerUnterricht(w, true, kNichtMoeglich);
  if (akt < 0) return;
  if (Frage(u"Den markierten Unterricht auf "_s + QString::number(anzahl) + u" Schüler übertragen?"_s) != mrYes) return;
  const QString schueler = MarkierteSchuelerIDs(w.SchuelerGrid());
  // Empty when no marked row maps to an entry of lstSchuelerUV.
  if (schueler.isEmpty()) return;
  const tUnterricht ud = KibDat.lstUV.at(akt);
  TransferCounts z;
  // Always with replacement and only for the listed pupils; on success the cell is redrawn with
  // its pupil panel.
  if (Unterricht2ZenrolLA(KibDat, ud.ID, SchulJahr(), Abschnitt(), true, z, schueler))
    w.ZelleAktualisieren(ud.Fach_ID, ud.Klasse, true);
}

void UVKlasse2ZenrolSchueler(LessonWindow& w) {
  const int anzahl = static_cast<int>(w.SchuelerGrid()->selectedSourceRows().size());
  const QString klasse = AktuelleKlasse(w);
  // Needs marked pupils and a class row; the sums row gives no class.
  if (anzahl == 0 || klasse.isEmpty()) return;
  if (Frage(u"Unterricht der Klasse "_s + klasse + u" auf "_s + QString::number(anzahl) + u" Schüler übertragen?"_s) !=
      mrYes)
    return;
  const QString schueler = MarkierteSchuelerIDs(w.SchuelerGrid());
  const QString lessons = EinzelneKlassenunterrichte(w, klasse);
  // Nothing is written when the row has no cell whose single lesson is a class lesson.
  if (schueler.isEmpty() || lessons.isEmpty()) return;
  TransferCounts z;
  // On success the whole matrix is redrawn, since several cells of the class's row can change.
  if (UVIDs2ZenrolSchuelerLA(KibDat, klasse, SchulJahr(), Abschnitt(), true, z, lessons, schueler))
    w.MatrixAktualisieren();
}

void ZeigeKlassenUVUnterschiede(LessonWindow& w) {
  const QString klasse = AktuelleKlasse(w);
  if (klasse.isEmpty()) return;
  if (Frage(u"Die UV der Klasse '"_s + klasse + u"' mit den Zenrol - Zuweisungen vergleichen?"_s) != mrYes) return;
  const QString lessons = EinzelneKlassenunterrichte(w, klasse);
  if (lessons.isEmpty()) return;
  QStringList fehler;
  // A false return ends the action here without a message of its own.
  if (!GetUVFehlerFromZenrolSchuelerLA(KibDat, w.Progress(), fehler, klasse, SchulJahr(), Abschnitt(), lessons)) return;
  if (fehler.isEmpty()) {
    ShowTaskMessage(u"Keine Unterschiede gefunden!"_s, mtInformation, mbOK);
    return;
  }
  QString ergebnis;
  AuswahlDialog(DifferenceListRows(KibDat, fehler), DifferenceListTitle(klasse), QString(), ergebnis, true, 0, 0, {},
                {}, {}, {}, -1, false, DifferenceListHeader());
}

std::function<bool(int fachID, const QString& klasse)> SchuelerUVLeser() {
  // Without Zenrol access an empty function is returned, which the caller can test for.
  if (IsOhneZenrolZugriff(false)) return {};
  return [](int fachID, const QString& klasse) {
    // Fills KibDat.lstSchuelerUV with the Zenrol rows of the given subject and class in the
    // current period.
    return GetLstSchuelerUVFromZenrol(KibDat, SchulJahr(), Abschnitt(), fachID, klasse, true, KibDat.lstSchuelerUV);
  };
}
