/*
 * Edits course assignments as a matrix: one row per pupil, one column per course, both held by
 * m_modell. The model is built from KibDat.lstKursDaten, sorted under 'K', and the given choice
 * dataset. Keys, double clicks and, with Schnellzuweisung, single clicks change cells through
 * m_modell.Zuweisen or Entfernen, and then only the affected cells and header sums are redrawn.
 * Speichern asks first, shows every column, stores through the model with status-bar progress and
 * closes with mrOk. Any other close asks before dropping changes. The colour mode in
 * KibDat.Parameter is saved on construction and restored in the destructor, so Farbwahl changes it
 * only while the window is open.
 */
#include "workspace/dialogs/PupilCourseMatrix.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "platform/Colors.h"
#include "platform/Dataset.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/ChooserWindow.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/ProgramHelpers.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

namespace {

// Keys of the five fixed columns. Fuellen pairs them by index with captions that differ for "G"
// and "Jg".
const QStringList kFest = {"Nachname", "Vorname", "Klasse", "G", "Jg"};

// A course limit as the hint shows it: none stays empty.
QString Grenze(int wert) { return wert < 0 ? QString() : QString::number(wert); }

// The progress of the save in the window's status bar.
class TStatusFortschritt : public IKibProgress {
 public:
  explicit TStatusFortschritt(QStatusBar* bar) : m_bar(bar) {}
  // The text arguments are ignored; the status bar shows only the step count.
  void StartProgress__(int maximum, const QString&) override { StatusProgressStart(m_bar, maximum); }
  void AdvanceProgress__(const QString&) override { StatusProgressStep(m_bar); }
  void StoppProgress__() override { StatusProgressReset(m_bar); }

 private:
  QStatusBar* m_bar;
};

}  // namespace

// A course column is keyed by its model index, so column 3 is "K3". KursSpalte maps keys back
// through m_kursSpalten, and any fixed column gives -1.
QString TFSchuelerKurse::SpaltenKey(int spalte) { return QStringLiteral("K") + QString::number(spalte); }

namespace {

const ActionRow kAktionen[] = {
    {"Action_Speichern", "Speichern", "Ctrl+S|F11", true},
    {"Action_Abbrechen", "Abbrechen", "", true},
    {"Action_StandardExport", "Export", "Ctrl+X", true},
    {"Action_Print", "Drucken", "Ctrl+P", true},
    {"Action_ExcelExport", "Excel", "", true},
    {"Action_SichtbareKursspaltenWaehlen", "Kurse wählen", "", true, "Sichtbare Kurse wählen"},
    {"Action_KursWahlenFarbigDarstellen", "Farbwahl", "", true},
};

}  // namespace

TFSchuelerKurse::TFSchuelerKurse(kib::Dataset& kursWahlen, QWidget* parent) : QDialog(parent) {
  setObjectName("FSchuelerKurse");
  setWindowTitle(U("Kurszuweisungen"));
  // Saved before anything else so the destructor can undo colour-mode changes made through
  // Farbwahl.
  m_farbModusBak = KibDat.Parameter.KursWahlenFarbModus;

  auto* layout = new QVBoxLayout(this);
  auto* leiste = new QToolBar(this);
  layout->addWidget(leiste);
  const WindowActions aktionen(this, kAktionen);
  // Binds each action to a member slot through a member pointer, so every row above reaches its
  // slot the same way.
  auto aktion = [&](const char* name, void (TFSchuelerKurse::*slot)()) {
    aktionen.Bind(QString::fromLatin1(name), this, [this, slot] { (this->*slot)(); });
  };
  aktion("Action_Speichern", &TFSchuelerKurse::Speichern);
  aktion("Action_Abbrechen", &TFSchuelerKurse::Abbrechen);
  aktion("Action_StandardExport", &TFSchuelerKurse::Exportieren);
  aktion("Action_Print", &TFSchuelerKurse::Drucken);
  aktion("Action_ExcelExport", &TFSchuelerKurse::ExcelExport);
  aktion("Action_SichtbareKursspaltenWaehlen", &TFSchuelerKurse::SichtbareKursspaltenWaehlen);
  aktion("Action_KursWahlenFarbigDarstellen", &TFSchuelerKurse::Farbwahl);
  aktionen.FillToolBar(
      leiste, {"Action_Speichern", "Action_Abbrechen", "Action_StandardExport", "Action_Print", "Action_ExcelExport",
               "Action_SichtbareKursspaltenWaehlen", "Action_KursWahlenFarbigDarstellen"});
  m_einzel = new QCheckBox(U("Einzelzuweisung"), this);
  m_einzel->setStatusTip(U("Nur jeweils ein Kurs der Liste kann zugewiesen werden"));
  m_schnell = new QCheckBox(U("Schnellzuweisung"), this);
  m_schnell->setStatusTip(U("Ein Kurs wird durch einen Einfach- oder Doppelklick zugewiesen bzw. gelöscht."));
  for (QWidget* w : std::initializer_list<QWidget*>{m_einzel, m_schnell}) w->setToolTip(w->statusTip());
  leiste->addWidget(m_einzel);
  leiste->addWidget(m_schnell);

  m_grid = new kib::KibGrid(this);
  layout->addWidget(m_grid, 1);
  m_status = new QStatusBar(this);
  layout->addWidget(m_status);
  ApplyBildschirmFont(m_grid);
  m_grid->setZoom(KibDat.ZoomFaktor);
  if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
    m_grid->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));

  // The matrix is built with the busy flag set: the rows are only read.
  {
    TGruppenProzess busy;
    // FillLstKursDaten runs under 'K' and the old compare ID is restored afterwards. The list
    // itself stays in 'K' order, so the model's columns follow it whatever order was set before.
    const QChar sortBak = KibDat.KursDatenCompareID;
    KibDat.KursDatenCompareID = u'K';
    FillLstKursDaten(true, true, true);
    KibDat.KursDatenCompareID = sortBak;
    m_modell.Aufbauen(KibDat.lstKursDaten, kursWahlen);
  }
  // At the start every model column counts as visible. SichtbareKurse ends each short name with
  // ';'.
  for (const TSKSpalte& s : m_modell.Spalten) {
    SichtbareKursIDs << s.KursID;
    SichtbareKurse += s.KurzBez + u';';
  }
  Fuellen();

  m_grid->setColorCallback([this](int zeile, const QString& key) { return Farbe(zeile, key); });
  // The hint exists only for course columns that GetSichtbarenKursByID finds. Its lines are
  // separated by '\r', and a negative min or max shows as empty.
  m_grid->setHintCallback([this](int zeile, const QString& key) -> QString {
    const int c = KursSpalte(key);
    if (c < 0) return QString();
    tKursDaten k;
    if (!GetSichtbarenKursByID(m_modell.Spalten[c].KursID, k)) return QString();
    Q_UNUSED(zeile);
    return U("Kursbez.: ") + k.KurzBez + u'\r' + U("Kursart: ") + k.KursArt + u'\r' + U("Fach: ") + k.FachKrz + u'\r' +
           U("Lehrkraft: ") + k.LehrerKrz + (k.Zusatzkraft.isEmpty() ? QString() : u'(' + k.Zusatzkraft + u')') +
           u'\r' + U("min: ") + Grenze(k.Min) + u'\r' + U("max: ") + Grenze(k.Max) + u'\r';
  });
  m_grid->view()->installEventFilter(this);
  // Hovering over the grid shows its hints in the caption like every other hint.
  m_hinweisTitel = new HintCaption(this, [](const QString& hinweis) {
    const QString titel = U("Kurszuweisungen");
    // Course hints run over several lines; a caption has only one.
    const QString text = HintOnOneLine(hinweis);
    return text.isEmpty() || text == titel ? titel : titel + U(" - ") + text;
  });
  m_hinweisTitel->WatchItemView(m_grid->view());
  // The first button child of the view gets this tooltip and, when clicked, sizes all columns to
  // their contents.
  if (auto* ecke = m_grid->view()->findChild<QAbstractButton*>()) {
    ecke->setToolTip(U("Klicken Sie hier, um die Spaltenbreiten anzupassen"));
    ecke->setStatusTip(ecke->toolTip());
    connect(ecke, &QAbstractButton::clicked, m_grid->view(), &QTableView::resizeColumnsToContents);
  }
  setStatusTip(U("Kurszuweisungen"));
  // Double and single clicks act only on course columns; KursSpalte gives -1 for the fixed ones.
  connect(m_grid, &kib::KibGrid::cellDoubleClicked, this, [this](int zeile, const QString& key) {
    if (const int c = KursSpalte(key); c >= 0) DoppelKlick(zeile, c);
  });
  connect(m_grid, &kib::KibGrid::cellClicked, this, [this](int zeile, const QString& key) {
    if (const int c = KursSpalte(key); c >= 0) Klick(zeile, c);
  });
  connect(m_grid, &kib::KibGrid::currentCellChanged, this, &TFSchuelerKurse::ZelleGewechselt);
  InstallGridColourMenu(m_grid, this, [this](int m) { SetGridColourMode(m, {m_grid}); });
  PlaceWindow(this, KibDat.SchuelerKurseFenster);
  m_status->showMessage(QString::number(m_modell.Zeilen.size()) + U(" Schüler, ") +
                        QString::number(m_modell.Spalten.size()) + U(" Kurse"));
  // The magnifier starts on the first pupil with no subject, matching ZelleGewechselt for a
  // non-course cell.
  if (!m_modell.Zeilen.isEmpty() && KibMain) KibMain->AktSchuelerLupe(m_modell.Zeilen[0].SchuelerID, QString());
}

// Restores the colour mode saved on construction.
TFSchuelerKurse::~TFSchuelerKurse() { KibDat.Parameter.KursWahlenFarbModus = m_farbModusBak; }

QAction* TFSchuelerKurse::Aktion(const QString& name) const { return findChild<QAction*>(name); }

// Every column is rebuilt, so m_kursSpalten is refilled with them. The hidden ID column comes
// last, and SpaltenZeigen reapplies the chosen visibility after the rebuild.
void TFSchuelerKurse::Fuellen() {
  m_grid->beginUpdate();
  m_grid->clearColumns();
  const QStringList kopf = {"Nachname", "Vorname", "Klasse", "G.", "Jg."};
  for (int c = 0; c < kFest.size(); ++c) m_grid->addColumn(kFest[c], kopf[c]);
  kib::GridColumnOptions kurs;
  kurs.alignment = Qt::AlignCenter;
  m_kursSpalten.clear();
  for (int c = 0; c < m_modell.Spalten.size(); ++c) {
    m_grid->addColumn(SpaltenKey(c), QString(), kurs);
    m_kursSpalten.insert(SpaltenKey(c), c);
  }
  kib::GridColumnOptions id;
  id.hidden = true;
  m_grid->addColumn("ID", "ID", id);
  m_grid->setRowCount(m_modell.Zeilen.size());
  for (int r = 0; r < m_modell.Zeilen.size(); ++r) {
    const TSKZeile& z = m_modell.Zeilen[r];
    m_grid->setCell(r, "Nachname", z.Nachname);
    m_grid->setCell(r, "Vorname", z.Vorname);
    m_grid->setCell(r, "Klasse", z.Klasse);
    m_grid->setCell(r, "G", z.Geschlecht);
    m_grid->setCell(r, "Jg", z.Jahrgang);
    m_grid->setCell(r, "ID", QString::number(z.SchuelerID));
    for (int c = 0; c < m_modell.Spalten.size(); ++c) m_grid->setCell(r, SpaltenKey(c), m_modell.Text(r, c));
  }
  for (int c = 0; c < m_modell.Spalten.size(); ++c) SummeZeigen(c);
  m_grid->endUpdate();
  m_grid->autoSizeColumns();
  SpaltenZeigen();
}

// The header has three lines: short name, course kind and the model's count. A count of 0 shows as
// an empty third line.
void TFSchuelerKurse::SummeZeigen(int spalte) {
  const TSKSpalte& s = m_modell.Spalten[spalte];
  const int n = m_modell.Summe(spalte);
  m_grid->setHeaderText(SpaltenKey(spalte),
                        s.KurzBez + u'\n' + s.KursArt + u'\n' + (n ? QString::number(n) : QString()));
}

void TFSchuelerKurse::ZelleZeigen(int zeile, int spalte) {
  m_grid->setCell(zeile, SpaltenKey(spalte), m_modell.Text(zeile, spalte));
}

int TFSchuelerKurse::KursSpalte(const QString& key) const { return m_kursSpalten.value(key, -1); }

// An empty SichtbareKursIDs shows every course column, which is the state Speichern leaves.
// Otherwise only the listed courses show; with IDs {12}, just column(s) of course 12 remain
// visible.
void TFSchuelerKurse::SpaltenZeigen() {
  for (int c = 0; c < m_modell.Spalten.size(); ++c)
    m_grid->setColumnHidden(SpaltenKey(c),
                            !SichtbareKursIDs.isEmpty() && !SichtbareKursIDs.contains(m_modell.Spalten[c].KursID));
  m_grid->setColumnHidden("ID", true);
}

bool TFSchuelerKurse::Taste(int zeile, int spalte, int key) {
  // F11 saves from any cell, course column or not.
  if (key == Qt::Key_F11) {
    Speichern();
    return true;
  }
  // A key outside a course cell returns false, so it keeps its normal grid handling.
  if (zeile < 0 || spalte < 0 || spalte >= m_modell.Spalten.size()) return false;
  bool geaendert = false;
  const bool einzel = m_einzel->isChecked();
  // Handled keys return true even when the model made no change, so they never reach the grid.
  switch (key) {
    case Qt::Key_Delete:
    case Qt::Key_Space:
      geaendert = m_modell.Entfernen(zeile, spalte);
      break;
    case Qt::Key_Insert:
    case Qt::Key_X:
      geaendert = m_modell.Zuweisen(zeile, spalte, "X", einzel);
      break;
    case Qt::Key_E:
      geaendert = m_modell.Zuweisen(zeile, spalte, "E", einzel);
      break;
    case Qt::Key_G:
      geaendert = m_modell.Zuweisen(zeile, spalte, "G", einzel);
      break;
    default:
      return false;
  }
  if (geaendert) {
    // In Einzelzuweisung, assigning one course can change other cells of the row, so the whole row
    // and every sum are redrawn.
    if (einzel) {
      for (int c = 0; c < m_modell.Spalten.size(); ++c) {
        ZelleZeigen(zeile, c);
        SummeZeigen(c);
      }
    } else {
      ZelleZeigen(zeile, spalte);
      SummeZeigen(spalte);
    }
  }
  return true;
}

// Columns whose DK is set ignore double clicks. Otherwise the click toggles: a marked cell is
// removed as with Delete, any other cell gets "X".
void TFSchuelerKurse::DoppelKlick(int zeile, int spalte) {
  if (spalte < 0 || spalte >= m_modell.Spalten.size() || m_modell.Spalten[spalte].DK) return;
  const bool markiert =
      zeile >= 0 && zeile < m_modell.Zeilen.size() && m_modell.Zeilen[zeile].Zellen[spalte].IstMarkiert();
  Taste(zeile, spalte, markiert ? Qt::Key_Delete : Qt::Key_X);
}

// With Schnellzuweisung a single click toggles exactly like a double click.
void TFSchuelerKurse::Klick(int zeile, int spalte) {
  if (m_schnell->isChecked()) DoppelKlick(zeile, spalte);
}

bool TFSchuelerKurse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Only unmodified or keypad keys are handled, so shortcuts with Ctrl or Alt pass to the
    // actions.
    if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
      const int spalte = KursSpalte(m_grid->currentKey());
      if (Taste(m_grid->currentSourceRow(), spalte, k->key())) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFSchuelerKurse::HinweisZeigen(const QString& hinweis) { m_hinweisTitel->Show(hinweis); }

void TFSchuelerKurse::ZelleGewechselt(int zeile, const QString& key) {
  // The magnifier is not updated while a group process runs or without a main window.
  if (zeile < 0 || zeile >= m_modell.Zeilen.size() || !KibMain || GruppenProzessAktiv()) return;
  const int spalte = KursSpalte(key);
  const QString fach =
      spalte >= 0 && spalte < m_modell.Spalten.size() ? GetKursFachKrzByID(m_modell.Spalten[spalte].KursID) : QString();
  KibMain->AktSchuelerLupe(m_modell.Zeilen[zeile].SchuelerID, fach);
}

// Colour mode 0 uses the course's fill colour and mode 1 its own colour; any other mode, or a
// negative result, gives the grid's default.
QColor TFSchuelerKurse::Farbe(int zeile, const QString& key) const {
  Q_UNUSED(zeile);
  const int c = KursSpalte(key);
  if (c < 0) return QColor();
  const QString sid = QString::number(m_modell.Spalten[c].KursID);
  int f = -1;
  if (KibDat.Parameter.KursWahlenFarbModus == 0)
    f = GetKursFuellFarbeBySID(sid, 2, -1);
  else if (KibDat.Parameter.KursWahlenFarbModus == 1)
    f = GetKursFarbeBySID(sid, -1);
  return f < 0 ? QColor() : kib::ColorFromBgr(f);
}

// Only "Yes" continues. Filters and the column choice are cleared first so the whole matrix is
// shown when storing. gespeichert starts true, so without DMKib no store is tried and the window
// still closes with mrOk.
void TFSchuelerKurse::Speichern() {
  if (ShowTaskMessage(U("Kurszuordnungen speichern?"), mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) return;
  m_grid->clearFilters();
  SichtbareKursIDs.clear();
  SichtbareKurse.clear();
  SpaltenZeigen();
  TStatusFortschritt fortschritt(m_status);
  bool gespeichert = true;
  if (DMKib) {
    HourGlass warten;
    m_modell.Speichern(*DMKib, &fortschritt, &gespeichert);
  }
  // Nothing was stored: the window stays open with the user's marks.
  if (!gespeichert) return;
  // Cells are redrawn from the model after the store, then done() is called directly. done() does
  // not pass through closeEvent, so the bounds are stored here.
  for (int r = 0; r < m_modell.Zeilen.size(); ++r)
    for (int c = 0; c < m_modell.Spalten.size(); ++c) ZelleZeigen(r, c);
  m_ergebnis = mrOk;
  FormBoundsToFormular(KibDat.SchuelerKurseFenster, this);
  done(mrOk);
}

void TFSchuelerKurse::Abbrechen() { close(); }

// Esc and other rejects go through close(), so closeEvent can ask before changes are dropped.
void TFSchuelerKurse::reject() { Abbrechen(); }

void TFSchuelerKurse::closeEvent(QCloseEvent* event) {
  // The question comes only while the result is neither mrOk nor mrAbort. Setting mrAbort below
  // means a close that was already confirmed does not ask again.
  if (m_ergebnis != mrOk && m_ergebnis != mrAbort && !ConfirmDropChanges(m_modell.Geaendert, U("Kurszuweisungen"))) {
    event->ignore();
    return;
  }
  if (m_ergebnis != mrOk) m_ergebnis = mrAbort;
  FormBoundsToFormular(KibDat.SchuelerKurseFenster, this);
  event->accept();
  QDialog::done(m_ergebnis);
}

void TFSchuelerKurse::Exportieren() { GridWindowExport(m_grid); }

void TFSchuelerKurse::Drucken() { GridWindowPrint(m_grid, U("Kurszuweisungen"), this); }

void TFSchuelerKurse::ExcelExport() { GridWindowExcel(m_grid, U("Kurszuweisungen"), U("Kurszuweisungen")); }

// The chooser works on a copy of lstKursDaten, so the positions it returns index the same list the
// marks were built from. A chosen course with no model column has no effect, because SpaltenZeigen
// walks only model columns.
void TFSchuelerKurse::SichtbareKursspaltenWaehlen() {
  // The choice goes by course, not by name: a short name may hold the
  // chooser's separator.
  const QList<tKursDaten> kurse = KibDat.lstKursDaten;
  QStringList liste;
  QList<int> markiert;
  for (int i = 0; i < kurse.size(); ++i) {
    const tKursDaten& k = kurse[i];
    liste << QStringList{k.KurzBez,     k.KursArt,    k.FachKrz,    k.LehrerKrz,
                         k.ASDJahrgang, k.Jahrgaenge, k.ZeugnisBez, k.Zusatzkraft}
                 .join(SpaltenTrenner);
    if (SichtbareKursIDs.contains(k.ID)) markiert << i;
  }
  if (!AuswahlDialogPositionen(liste, U("Kurse(n) wählen"), U("Bez.;Art;Fach;LK;Jg.;JGe;Z.-Bez;ZK"), markiert)) return;
  SichtbareKursIDs.clear();
  SichtbareKurse.clear();
  for (int i : markiert) {
    SichtbareKursIDs << kurse[i].ID;
    SichtbareKurse += kurse[i].KurzBez + u';';
  }
  SpaltenZeigen();
}

// Steps to the next grid colour mode; the destructor restores the mode saved on construction.
void TFSchuelerKurse::Farbwahl() { NextGridColourMode({m_grid}, Aktion("Action_KursWahlenFarbigDarstellen")); }

bool ShowSchuelerKurse(kib::Dataset* kursWahlen) {
  // Without a dataset the DMKib choice query is used. The result is false when neither exists.
  if (!kursWahlen && DMKib) kursWahlen = &DMKib->qryKursWahlen;
  if (!kursWahlen) return false;
  // Building the matrix of every pupil and course is the long part of
  // opening; the window waits for the user without the wait cursor.
  auto warten = std::make_unique<HourGlass>();
  TFSchuelerKurse fenster(*kursWahlen);
  warten.reset();
  // With no course columns or no pupil rows, the window is never shown: a message appears and the
  // result is false. Otherwise the result is true only when it was closed by saving.
  if (fenster.Modell().Spalten.isEmpty()) {
    ShowTaskMessage(U("Es können keine Kurse zugewiesen werden!"), mtInformation, mbOK);
    return false;
  }
  if (fenster.Modell().Zeilen.isEmpty()) {
    ShowTaskMessage(U("Es können keine Schüler zugewiesen werden!"), mtInformation, mbOK);
    return false;
  }
  kib::RunModal(fenster);
  return fenster.Ergebnis() == mrOk;
}
