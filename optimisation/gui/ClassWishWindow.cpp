/*
 * Dialog for entering the course wishes of one class. A row model loaded from
 * KibDat.dicKlassenWuensche is shown in an editable grid: four course columns (three wishes and
 * the assignment) showing short names while the model keeps course IDs. Beside it are a grid of
 * per-course sums and four labels for the current row's courses. A typed edit reaches the source
 * model's dataChanged and goes to ZelleGeaendert, which either defers a chooser for an ambiguous
 * pattern or passes the text through EingabeAnwenden to the model, then refreshes the row, labels,
 * sums and colours. m_fuellt marks the dialog's own writes into the grid so they are not taken as
 * edits. Speichern writes the model's result back to KibDat; closeEvent asks before dropping
 * changes.
 */
#include "optimisation/gui/ClassWishWindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/ChooserCellDelegate.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/PickDialogs.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

namespace {

// Grid columns: the four course cells are 2..5.
const QStringList kKeys = {"Nr", "Name", "W1", "W2", "W3", "ZW", "FX", "No", "ID", "JG"};
// Grid index of "W1". KursSpalte turns a key into a course index from 0 to 3 (W1, W2, W3, ZW), or
// -1.
constexpr int kErsteKursSpalte = 2;

int KursSpalte(const QString& key) {
  // "ZW" sits at index 5 and gives 3; "Name" at 1 gives -1. An unknown key gives -1 - 2 = -3 and
  // also ends as -1.
  const int i = kKeys.indexOf(key) - kErsteKursSpalte;
  return i >= 0 && i < 4 ? i : -1;
}

// The chooser of the current cell has keys only, no button.
const ActionRow kAktionen[] = {
    {"Action_Speichern", "Speichern", "Ctrl+S|F11", true},
    {"Action_Abbrechen", "Abbrechen", "", true},
    {"Action_KursWahlDoppeln", "Verdoppeln", "Ctrl+D|Ins", true},
    {"Action_KursWahlLoeschen", "Löschen", "Ctrl+L|Del", true},
    {"Action_StandardExport", "Export", "Ctrl+X", true},
    {"Action_Print", "Drucken", "Ctrl+P", true},
    {"Action_ExcelExport", "Excel", "", true},
    {"Action_KursWahlenFarbigDarstellen", "Farbwahl", "", true},
    {"Action_KursWaehlen", "", "Alt+Down|Ctrl+F1", true},
};

}  // namespace

// Klasse is set in the initializer because the caption lambda below reads it.
TFKursKlassenWuensche::TFKursKlassenWuensche(const QString& klasse, QWidget* parent) : QDialog(parent), Klasse(klasse) {
  setObjectName("FKursKlassenWuensche");
  setWindowTitle(klasse + U(": Eingabe der Kurswünsche"));
  // An empty hint gives the plain title. Otherwise the class and the hint on one line replace it.
  m_hinweisTitel = new HintCaption(this, [this](const QString& hinweis) {
    const QString text = HintOnOneLine(hinweis);
    return text.isEmpty() ? Klasse + U(": Eingabe der Kurswünsche") : Klasse + U(" - ") + text;
  });
  // The colour mode is global. It is saved here so that changes made with Farbwahl or the colour
  // menu are undone by the destructor.
  m_farbModusBak = KibDat.Parameter.KursWahlenFarbModus;

  auto* layout = new QVBoxLayout(this);
  auto* leiste = new QToolBar(this);
  layout->addWidget(leiste);
  const WindowActions aktionen(this, kAktionen);
  // Binds an action by name to a member function of this dialog through a pointer to member.
  auto aktion = [&](const char* name, void (TFKursKlassenWuensche::*slot)()) {
    aktionen.Bind(QString::fromLatin1(name), this, [this, slot] { (this->*slot)(); });
  };
  aktion("Action_Speichern", &TFKursKlassenWuensche::Speichern);
  aktion("Action_Abbrechen", &TFKursKlassenWuensche::Abbrechen);
  aktion("Action_KursWahlDoppeln", &TFKursKlassenWuensche::Verdoppeln);
  aktion("Action_KursWahlLoeschen", &TFKursKlassenWuensche::Loeschen);
  aktion("Action_StandardExport", &TFKursKlassenWuensche::Exportieren);
  aktion("Action_Print", &TFKursKlassenWuensche::Drucken);
  aktion("Action_ExcelExport", &TFKursKlassenWuensche::ExcelExport);
  aktion("Action_KursWahlenFarbigDarstellen", &TFKursKlassenWuensche::Farbwahl);
  aktionen.FillToolBar(
      leiste, {"Action_Speichern", "Action_Abbrechen", "Action_KursWahlDoppeln", "Action_KursWahlLoeschen",
               "Action_StandardExport", "Action_Print", "Action_ExcelExport", "Action_KursWahlenFarbigDarstellen"});
  // The chooser key is bound but kept off the tool bar. It passes the current source row and a
  // course index, or -1 outside the course columns.
  aktionen.Bind(QStringLiteral("Action_KursWaehlen"), this,
                [this] { ZelleDoppelKlick(m_grid->currentSourceRow(), KursSpalte(m_grid->currentKey())); });

  auto* kurse = new QGridLayout;
  const QStringList titel = {U("1. W. :"), U("2. W. :"), U("3. W. :"), U("Zuw. :")};
  // Caption and value share grid row 0, at columns 2i and 2i + 1. The values are plain text and
  // hidden until KurseAnzeigen gives them text, and autoFillBackground lets the palette colour set
  // there show.
  for (int i = 0; i < 4; ++i) {
    kurse->addWidget(new QLabel(titel[i], this), 0, 2 * i);
    m_kursFeld[i] = new QLabel(this);
    m_kursFeld[i]->setTextFormat(Qt::PlainText);
    m_kursFeld[i]->setAutoFillBackground(true);
    m_kursFeld[i]->setVisible(false);
    kurse->addWidget(m_kursFeld[i], 0, 2 * i + 1);
  }
  layout->addLayout(kurse);

  auto* teiler = new QSplitter(this);
  m_grid = new kib::KibGrid(teiler);
  m_summen = new kib::KibGrid(teiler);
  teiler->setStretchFactor(0, 3);
  teiler->setStretchFactor(1, 1);
  layout->addWidget(teiler, 1);
  m_status = new QStatusBar(this);
  layout->addWidget(m_status);

  const QStringList kopf = {"#",       "Name",    U("1. W."), U("2. W."), U("3. W."),
                            U("Zuw."), U("Fix."), U("No."),   "ID",       U("Jg.")};
  for (int c = 0; c < kKeys.size(); ++c) {
    kib::GridColumnOptions o;
    // Only the four course columns can be edited. Columns 7 and later (No, ID, JG) are hidden.
    o.readOnly = KursSpalte(kKeys[c]) < 0;
    o.hidden = c >= 7;
    o.sortable = false;
    m_grid->addColumn(kKeys[c], kopf[c], o);
  }
  m_grid->setEditable(true);
  auto* delegate = new ChooserCellDelegate(
      [this](const QModelIndex& index, const QString& text) {
        // The editor's index belongs to the proxy, so it is mapped to the source row to find that
        // pupil's year group.
        const int zeile = m_grid->proxyModel()->mapToSource(index).row();
        const QString jg = zeile >= 0 && zeile < m_modell.Zeilen.size() ? m_modell.Zeilen[zeile].Jahrgang : QString();
        if (KursWaehler) {
          const QString id = KursWaehler(text, jg);
          // A chosen ID is shown as its short name, and an empty ID keeps the typed text.
          return id.isEmpty() ? text : GetKursKurzBezBySID(id);
        }
        return WaehleKurs(text, jg);
      },
      QStringLiteral("KursWaehlenKnopf"), U("Kurs wählen"), this);
  // One delegate serves all four course columns, at grid columns 2 to 5.
  for (int i = 0; i < 4; ++i) m_grid->view()->setItemDelegateForColumn(kErsteKursSpalte + i, delegate);
  const QStringList summenKopf = {"Kurs", U("1. W."), U("2. W."), U("3. W."), U("Zuw.")};
  const QStringList summenKeys = {"Kurs", "W1", "W2", "W3", "ZW"};
  for (int c = 0; c < summenKeys.size(); ++c) {
    kib::GridColumnOptions o;
    o.readOnly = true;
    // The count columns sort as numbers and align right; the course column stays text.
    if (c > 0) {
      o.sortKind = kib::GridSortKind::Number;
      o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    m_summen->addColumn(summenKeys[c], summenKopf[c], o);
  }
  for (kib::KibGrid* g : {m_grid, m_summen}) {
    ApplyBildschirmFont(g);
    g->setZoom(KibDat.ZoomFaktor);
    // A stored colour of 0 means none was set, so the grid's own selection colour stays.
    if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
      g->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  }
  m_grid->setColorCallback([this](int zeile, const QString& key) {
    const int s = KursSpalte(key);
    if (s < 0 || zeile < 0 || zeile >= m_modell.Zeilen.size()) return QColor();
    // The colour comes from the model's course ID, not from the cell text, so it does not depend
    // on what the cell shows.
    return KursFarbe(m_modell.Zeilen[zeile].Kurs[s]);
  });
  m_summen->setColorCallback([this](int zeile, const QString& key) {
    if (key != u"Kurs") return QColor();
    // The sums grid holds only short names, so the colour is found through the ID looked up from
    // the name.
    return KursFarbe(GetKursIDByKurzBez(m_summen->cellText(zeile, key)));
  });
  InstallGridColourMenu(m_grid, this, [this](int m) { FarbModus(m); });

  connect(m_grid, &kib::KibGrid::currentCellChanged, this, &TFKursKlassenWuensche::ZelleGewechselt);
  connect(m_grid, &kib::KibGrid::cellDoubleClicked, this,
          [this](int zeile, const QString& key) { ZelleDoppelKlick(zeile, KursSpalte(key)); });
  // Edits are caught on the source model, where the cell texts are stored. Its column numbers
  // match the kKeys indexes because the columns were added in that order.
  QAbstractItemModel* quelle = m_grid->proxyModel()->sourceModel();
  connect(quelle, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
    // The dialog's own writes (Fuellen, ZeileFuellen) are not edits.
    if (m_fuellt) return;
    for (int r = a.row(); r <= b.row(); ++r)
      for (int c = a.column(); c <= b.column(); ++c) ZelleGeaendert(r, c);
  });

  // Del in an open cell editor empties the cell (unless the row is fixed);
  // the editors are made by the grid, so they are watched when they appear.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* neu) {
    auto* editor = qobject_cast<QLineEdit*>(neu);
    // Only line edits inside the grid's view are watched, so eventFilter sees the cell editors and
    // nothing else.
    if (editor && m_grid->view()->isAncestorOf(editor)) editor->installEventFilter(this);
  });

  PlaceWindow(this, KibDat.KlassenWuenscheFenster);
  // The model is loaded before the grid is filled; the labels and sums need the current cell set
  // just before them.
  m_modell.Laden(KibDat.dicKlassenWuensche);
  Fuellen();
  m_grid->setCurrentCell(0, "W1");
  KurseAnzeigen();
  SummenAnzeigen();
  // The magnifier shows the first pupil only when there are rows and no group process is running.
  if (!m_modell.Zeilen.isEmpty() && KibMain && !GruppenProzessAktiv())
    KibMain->AktSchuelerLupe(m_modell.Zeilen[0].SchuelerID, GetKursFachKrzByID(m_modell.Zeilen[0].Kurs[0]));
  m_status->showMessage(Klasse + U(": ") + QString::number(m_modell.Zeilen.size()) + U(" Kurswahlen"));
}

// Puts back the colour mode that was in force when the dialog opened.
TFKursKlassenWuensche::~TFKursKlassenWuensche() { KibDat.Parameter.KursWahlenFarbModus = m_farbModusBak; }

QAction* TFKursKlassenWuensche::Aktion(const QString& name) const { return findChild<QAction*>(name); }

QColor TFKursKlassenWuensche::KursFarbe(int kursID) const {
  // An ID of 0 or below has no colour. Mode 0 uses the fill state colour and mode 1 the course's
  // own colour, with -1 meaning none; any other mode colours nothing.
  if (kursID <= 0) return QColor();
  const QString sid = QString::number(kursID);
  switch (KibDat.Parameter.KursWahlenFarbModus) {
    case 0: {
      const int f = GetKursFuellFarbeBySID(sid, 2, -1);
      return f < 0 ? QColor() : kib::ColorFromBgr(f);
    }
    case 1: {
      const int f = GetKursFarbeBySID(sid, -1);
      return f < 0 ? QColor() : kib::ColorFromBgr(f);
    }
    default:
      return QColor();
  }
}

void TFKursKlassenWuensche::Fuellen() {
  // m_fuellt stays set for the whole fill, and beginUpdate/endUpdate batch the cell writes.
  m_fuellt = true;
  m_grid->beginUpdate();
  m_grid->setRowCount(m_modell.Zeilen.size());
  for (int r = 0; r < m_modell.Zeilen.size(); ++r) ZeileFuellen(r);
  m_grid->endUpdate();
  m_grid->autoSizeColumns();
  m_fuellt = false;
}

void TFKursKlassenWuensche::ZeileFuellen(int r) {
  // The previous flag is kept so that a call from inside Fuellen leaves it set until Fuellen ends.
  const bool vorher = m_fuellt;
  m_fuellt = true;
  const TKlassenWunschZeile& z = m_modell.Zeilen[r];
  // Row numbers are shown from 1.
  m_grid->setCell(r, "Nr", QString::number(r + 1));
  m_grid->setCell(r, "Name", z.Name);
  // The course cells show short names, while the model keeps the IDs.
  for (int i = 0; i < 4; ++i) m_grid->setCell(r, kKeys[kErsteKursSpalte + i], GetKursKurzBezByID(z.Kurs[i]));
  m_grid->setCell(r, "FX", z.Fixiert ? "+" : "-");
  m_grid->setCell(r, "No", z.Note);
  m_grid->setCell(r, "ID", QString::number(z.SchuelerID));
  m_grid->setCell(r, "JG", z.Jahrgang);
  m_fuellt = vorher;
}

void TFKursKlassenWuensche::ZelleGeaendert(int zeile, int spalte) {
  if (zeile < 0 || zeile >= m_modell.Zeilen.size()) return;
  // s is the course index; columns outside W1 to ZW are ignored.
  const int s = spalte - kErsteKursSpalte;
  if (s < 0 || s >= 4) return;
  const QString text = m_grid->cellText(zeile, kKeys[spalte]);
  // An unchanged short name is no entry (the editor was only left).
  if (text.trimmed() == GetKursKurzBezByID(m_modell.Zeilen[zeile].Kurs[s])) return;
  // Here the grid's model is still storing the text: a text that fits
  // several courses waits for the chooser until that is done.
  const bool zuweisungsNummer = s == 3 && (text.trimmed() == u"1" || text.trimmed() == u"2" || text.trimmed() == u"3");
  if (!zuweisungsNummer && !text.trimmed().isEmpty() &&
      KursMusterMehrdeutig(text.trimmed(), m_modell.Zeilen[zeile].Jahrgang)) {
    // While a chooser is pending, a further ambiguous entry is dropped.
    if (m_auswahlOffen) return;
    m_auswahlOffen = true;
    // The pupil ID is captured so that a choice is dropped if the row was deleted or now holds
    // another pupil when the timer fires.
    const int schueler = m_modell.Zeilen[zeile].SchuelerID;
    QTimer::singleShot(0, this, [this, zeile, s, schueler, text] {
      m_auswahlOffen = false;
      if (zeile >= m_modell.Zeilen.size() || m_modell.Zeilen[zeile].SchuelerID != schueler) return;
      const QString jg = m_modell.Zeilen[zeile].Jahrgang;
      QString gewaehlt;
      if (KursWaehler) {
        const QString id = KursWaehler(text.trimmed(), jg);
        gewaehlt = id.isEmpty() ? QString() : GetKursKurzBezBySID(id);
      } else {
        gewaehlt = WaehleKursOderKeinen(text.trimmed(), jg, true);
      }
      // An empty ID or an empty choice both count as cancelled.
      if (gewaehlt.isEmpty()) {
        ZeileFuellen(zeile);  // cancelled: the cell shows its value again
        return;
      }
      // The text is already a chosen short name, so no pattern resolver is passed.
      EingabeAnwenden(zeile, s, gewaehlt, nullptr);
    });
    return;
  }
  ZelleEingeben(zeile, s, text);
}

void TFKursKlassenWuensche::ZelleEingeben(int zeile, int spalte, const QString& text) {
  // Hands the model a resolver that turns a typed pattern into a course for the row's year group.
  EingabeAnwenden(zeile, spalte, text, [](const QString& t, const QString& jg) { return WaehleKursZuMuster(t, jg); });
}

void TFKursKlassenWuensche::EingabeAnwenden(int zeile, int spalte, const QString& text, const TKursZuMuster& zuMuster) {
  // `spalte` here is the course index 0 to 3, not a grid column.
  if (zeile < 0 || zeile >= m_modell.Zeilen.size() || spalte < 0 || spalte >= 4) return;
  m_modell.Eingabe(zeile, spalte, text, zuMuster);
  ZeileFuellen(zeile);
  // The entry can change the short name's width, the labels, the sums and the cell colours, so all
  // of them are redrawn.
  m_grid->autoSizeColumns();
  KurseAnzeigen();
  SummenAnzeigen();
  m_grid->refreshColors();
}

void TFKursKlassenWuensche::ZelleDoppelKlick(int zeile, int spalte) {
  if (!m_modell.IstEditierbar(zeile, spalte)) return;
  const TKlassenWunschZeile& z = m_modell.Zeilen[zeile];
  const QString name = GetKursKurzBezByID(z.Kurs[spalte]);
  // The chooser opens with the current short name as its pattern and returns an ID as text. A text
  // that is not a number, or an ID of 0 or below, counts as cancelled.
  const QString id = KursWaehler ? KursWaehler(name, z.Jahrgang) : WaehleKursID(name, z.Jahrgang);
  bool ok = false;
  const int kursID = id.toInt(&ok);
  if (!ok || kursID <= 0) return;
  // A course wished twice is refused like a typed one (SetzeKurs).
  m_modell.SetzeKurs(zeile, spalte, kursID);
  ZeileFuellen(zeile);
  KurseAnzeigen();
  SummenAnzeigen();
  m_grid->refreshColors();
}

void TFKursKlassenWuensche::ZelleGewechselt(int zeile, const QString& key) {
  KurseAnzeigen();
  if (zeile < 0 || zeile >= m_modell.Zeilen.size()) return;
  const int s = KursSpalte(key);
  // Outside a course column, kursID is 0 and no sum row is selected.
  const int kursID = s >= 0 ? m_modell.Zeilen[zeile].Kurs[s] : 0;
  if (KibMain && !GruppenProzessAktiv())
    KibMain->AktSchuelerLupe(m_modell.Zeilen[zeile].SchuelerID, GetKursFachKrzByID(kursID));
  const QString kurz = GetKursKurzBezByID(kursID);
  if (kurz.isEmpty()) return;
  // Selects the first sums row showing the current cell's course.
  for (int r = 0; r < m_summen->rowCount(); ++r)
    if (m_summen->cellText(r, "Kurs") == kurz) {
      m_summen->setCurrentCell(r, "Kurs");
      break;
    }
}

void TFKursKlassenWuensche::KurseAnzeigen() {
  const int zeile = m_grid->currentSourceRow();
  for (int i = 0; i < 4; ++i) {
    QLabel* feld = m_kursFeld[i];
    // Without a valid current row, every label gets ID 0: empty and hidden.
    const int kursID = zeile >= 0 && zeile < m_modell.Zeilen.size() ? m_modell.Zeilen[zeile].Kurs[i] : 0;
    const QString text = kursID > 0 ? GetKursHintBySID(QString::number(kursID)).trimmed() : QString();
    feld->setText(text);
    feld->setVisible(!text.isEmpty());
    QPalette p = feld->palette();
    // A course without a colour, and ID 0, give a white background.
    const int farbe = GetKursFarbeBySID(QString::number(kursID), -1);
    p.setColor(QPalette::Window, farbe < 0 ? QColor(Qt::white) : kib::ColorFromBgr(farbe));
    feld->setPalette(p);
  }
}

void TFKursKlassenWuensche::SummenAnzeigen() {
  // The model's sums per course ID come in ID order. They are added to the course totals in
  // KibDat.dicKursDaten before being shown, and a zero shows as an empty cell.
  const QMap<int, TKWSummen> summen = m_modell.Summen();
  m_summen->beginUpdate();
  m_summen->setRowCount(summen.size());
  int r = 0;
  auto zahl = [](int n) { return n == 0 ? QString() : QString::number(n); };
  for (auto it = summen.constBegin(); it != summen.constEnd(); ++it, ++r) {
    TKWSummen s = it.value();
    const auto k = KibDat.dicKursDaten.constFind(it.key());
    if (k != KibDat.dicKursDaten.constEnd()) {
      s.W1 += k->Summen.W1;
      s.W2 += k->Summen.W2;
      s.W3 += k->Summen.W3;
      s.ZW += k->Summen.ZW;
    }
    m_summen->setCell(r, "Kurs", GetKursKurzBezByID(it.key()));
    m_summen->setCell(r, "W1", zahl(s.W1));
    m_summen->setCell(r, "W2", zahl(s.W2));
    m_summen->setCell(r, "W3", zahl(s.W3));
    m_summen->setCell(r, "ZW", zahl(s.ZW));
  }
  m_summen->endUpdate();
  m_summen->autoSizeColumns();
}

void TFKursKlassenWuensche::Speichern() {
  // Only "Yes" saves; "No" and "Cancel" both leave the dialog open.
  if (ShowTaskMessage(U("Kurswünsche speichern?"), mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) return;
  KibDat.dicKlassenWuensche = m_modell.Ergebnis();
  m_ergebnis = mrYes;
  // The window bounds are stored before the dialog ends, as in closeEvent.
  FormBoundsToFormular(KibDat.KlassenWuenscheFenster, this);
  done(mrYes);
}

void TFKursKlassenWuensche::Abbrechen() {
  QWidget* fokus = focusWidget();
  // Focus inside the view but not on the view itself means a cell editor is open.
  if (fokus && fokus != m_grid->view() && m_grid->view()->isAncestorOf(fokus)) {
    // An open cell editor: Esc only ends the editing.
    m_grid->view()->setFocus();
    return;
  }
  // Closing goes through closeEvent, which asks before unsaved changes are dropped.
  close();
}

// Esc arrives here; routing it through Abbrechen means an open editor is only left and a close
// still asks about changes.
void TFKursKlassenWuensche::reject() { Abbrechen(); }

bool TFKursKlassenWuensche::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(watched);
  if (editor && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Only plain Del is handled. It is consumed even when the row cannot be edited, so it never
    // reaches the editor.
    if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
      const int zeile = m_grid->currentSourceRow();
      const int spalte = KursSpalte(m_grid->currentKey());
      if (m_modell.IstEditierbar(zeile, spalte)) {
        editor->clear();
        m_grid->view()->setFocus();  // the editor hands the empty text to the cell
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFKursKlassenWuensche::closeEvent(QCloseEvent* event) {
  // The question is asked only when the dialog was not saved or already aborted and the model has
  // changes. Refusing it keeps the dialog open.
  if (m_ergebnis != mrYes && m_ergebnis != mrAbort && m_modell.Geaendert) {
    if (!ConfirmDropChanges(true, U("Kurswünsche"))) {
      event->ignore();
      return;
    }
    m_ergebnis = mrAbort;
  } else if (m_ergebnis != mrYes) {
    m_ergebnis = mrAbort;
  }
  FormBoundsToFormular(KibDat.KlassenWuenscheFenster, this);
  event->accept();
  // Ends the dialog with mrYes after saving and with mrAbort in every other case.
  QDialog::done(m_ergebnis);
}

void TFKursKlassenWuensche::Verdoppeln() {
  const int zeile = m_grid->currentSourceRow();
  // A negative result means no copy was made. The whole grid is refilled because the rows after
  // the copy shift.
  const int neu = m_modell.Verdoppeln(zeile);
  if (neu < 0) return;
  Fuellen();
  m_grid->setCurrentCell(neu, "W1");
  SummenAnzeigen();
  // Opens the editor on the copy's first wish straight away.
  m_grid->view()->edit(m_grid->view()->currentIndex());
}

void TFKursKlassenWuensche::Loeschen() {
  const int zeile = m_grid->currentSourceRow();
  // Rows the model will not delete are left without asking.
  if (!m_modell.KannLoeschen(zeile)) return;
  if (ShowTaskMessage(U("Soll die Kurswahl von\r\r") + m_modell.Zeilen[zeile].Name + U("\r\rgelöscht werden?"),
                      mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  m_modell.Loeschen(zeile);
  Fuellen();
  // Keeps the same position or moves to the new last row; with no rows left the row is -1.
  m_grid->setCurrentCell(std::min(zeile, static_cast<int>(m_modell.Zeilen.size()) - 1), "W1");
  KurseAnzeigen();
  SummenAnzeigen();
}

void TFKursKlassenWuensche::Exportieren() { GridWindowExport(m_grid); }

void TFKursKlassenWuensche::Drucken() { GridWindowPrint(m_grid, windowTitle(), this); }

void TFKursKlassenWuensche::ExcelExport() {
  GridWindowExcel(m_grid, U("Klassen-Wünsche - ") + Klasse, U("Kursklassenwünsche"));
}

// Both grids always share one colour mode.
void TFKursKlassenWuensche::FarbModus(int modus) { SetGridColourMode(modus, {m_grid, m_summen}); }

void TFKursKlassenWuensche::Farbwahl() {
  NextGridColourMode({m_grid, m_summen}, Aktion("Action_KursWahlenFarbigDarstellen"));
}

void TFKursKlassenWuensche::HinweisZeigen(const QString& hinweis) { m_hinweisTitel->Show(hinweis); }

// Runs the dialog modally and reports true only when the wishes were saved.
bool ShowKlassenWuenscheDialog(const QString& klasse) {
  TFKursKlassenWuensche fenster(klasse);
  kib::RunModal(fenster);
  return fenster.Ergebnis() == mrYes;
}
