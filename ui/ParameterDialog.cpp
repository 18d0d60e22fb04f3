/*
 * Builds the settings dialog from a tParameter record and the course pick-list fields, then keeps
 * the start record and the grid state taken at construction so that closing can compare them with
 * EditedParameter and GridState. A design picked in the combo is applied to the whole program at
 * once, and reject puts the start design back when the user discards the edits. The grid keeps its
 * label column and first field column in place by moving any drag that shifts them straight back.
 * ShowParameterDialog runs the dialog modally, copies the edited record back, and replaces
 * KibDat.lstKursAuswahlFelder; ShowParameterDialogAndSave then writes the user settings file.
 */
#include "ui/ParameterDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "core/base/Messages.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/ParameterDialogRules.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "platform/ColorPicker.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/HintCaption.h"
#include "ui/WaitCursor.h"
#include "ui/WindowStateWidgets.h"

namespace {

// Used both as the window title and as the prefix of the caption built from a hint.
const QString kCaption = QStringLiteral("Einstellungen");

// Short hint as tool tip, long hint for the window caption.
template <typename W>
W* hinted(W* widget, const QString& shortHint, const QString& longHint) {
  // Returning the same pointer with its own type W lets callers wrap a new-expression and still
  // assign it to a typed member.
  widget->setToolTip(shortHint);
  widget->setStatusTip(longHint);
  return widget;
}

// The caption doubles as the short hint; all texts are UTF-8 literals, hence fromUtf8 for the
// umlauts.
QCheckBox* checkBox(const char* caption, bool checked, const char* longHint) {
  auto* box = new QCheckBox(QString::fromUtf8(caption));
  box->setChecked(checked);
  return hinted(box, QString::fromUtf8(caption), QString::fromUtf8(longHint));
}

}  // namespace

// The label column's key starts with '#', so it cannot collide with any field key of the form
// "F<n>".
QString TFParameter::LabelKey() { return QStringLiteral("#Feld"); }

// Keys follow the field's place in m_felder, e.g. field 3 gets "F3", whatever visual position its
// column is later dragged to.
QString TFParameter::FieldKey(int i) { return QStringLiteral("F%1").arg(i); }

TFParameter::TFParameter(const tParameter& parameter, const QList<tKursAuswahlFeld>& felder, QWidget* parent)
    : QDialog(parent), m_start(parameter), m_designWork(parameter.Design), m_felder(felder) {
  setWindowTitle(kCaption);
  // The lambda turns a hint into the caption text, e.g. "Einstellungen - Kurse in ihrer eigenen
  // Kursfarbe".
  new HintCaption(this, [](const QString& hint) { return kCaption + QStringLiteral(" - ") + hint; });
  setModal(true);

  // --- general switches
  auto* allgemein = new QGroupBox(QStringLiteral("Allgemein"));
  auto* allgemeinLayout = new QVBoxLayout(allgemein);
  m_loeschen =
      checkBox("Löschen bestätigen", parameter.LoeschenBestaetigen, "Vor dem Löschen von Datensätzen wird nachgefragt");
  m_gruppen = checkBox("Gruppenprozesse bestätigen", parameter.GruppenProzesseBestaetigen,
                       "Vor Gruppenprozessen, die viele Datensätze auf einmal ändern, wird nachgefragt");
  m_hinweise = checkBox("Kurswahlhinweise", parameter.KurswahlhinweiseAnzeigen,
                        "Das Bemerkungsfeld der Kurswahlen wird angezeigt");
  m_doppelKlick = checkBox("Filtern bei Doppelklick", parameter.DoppelKlickFilter,
                           "Ein Doppelklick in eine Zelle filtert die Tabelle auf den Inhalt dieser Zelle");
  for (QCheckBox* b : {m_loeschen, m_gruppen, m_hinweise, m_doppelKlick}) allgemeinLayout->addWidget(b);
  allgemeinLayout->addStretch();

  // --- colour mode of the course-choice grid
  auto* kurswahlen = hinted(new QGroupBox(QStringLiteral("Kurswahlen")), QStringLiteral("Kurswahlen"),
                            QString::fromUtf8("Färbung der Kurse in der Kurswahltabelle"));
  auto* kurswahlenLayout = new QVBoxLayout(kurswahlen);
  m_farbModus = new QButtonGroup(this);
  const char* const modes[] = {"Belegung", "Kursfarbe", "keine"};
  const char* const modeHints[] = {"Kurse in der Farbe ihrer Belegung (gefüllt, überfüllt, zu wenig Wünsche)",
                                   "Kurse in ihrer eigenen Kursfarbe", "Kurse ohne farbliche Darstellung"};
  // Button ids 0 to 2 equal the index in modes, so a button id is the value stored in
  // KursWahlenFarbModus.
  for (int i = 0; i < 3; ++i) {
    auto* radio = hinted(new QRadioButton(QString::fromUtf8(modes[i])), QString::fromUtf8(modes[i]),
                         QString::fromUtf8(modeHints[i]));
    m_farbModus->addButton(radio, i);
    kurswahlenLayout->addWidget(radio);
  }
  // button() gives null for an id not in the group, e.g. a stored 5; then no radio is checked and
  // checkedId() stays -1.
  if (QAbstractButton* b = m_farbModus->button(parameter.KursWahlenFarbModus)) b->setChecked(true);
  m_zenrolFarben = checkBox("Zenrol-Farben benutzen", parameter.ZenrolFarbenBenutzen,
                            "Die Fächerfarben aus Zenrol werden für die Kurse verwendet");
  kurswahlenLayout->addWidget(m_zenrolFarben);
  kurswahlenLayout->addStretch();

  // --- optimisation
  auto* optimierung = new QGroupBox(QStringLiteral("Optimierung"));
  auto* optimierungLayout = new QVBoxLayout(optimierung);
  m_ueberfuelltUmverteilen = checkBox("überfüllte Kurse umverteilen", parameter.UeberfuellteKurseUmverteilen,
                                      "Die Optimierung verschiebt Schüler aus überfüllten Kursen");
  m_zuWenigUmverteilen =
      checkBox("Kurse mit zu wenigen Wünschen umverteilen", parameter.KurseMitZuWenigWuenschenUmverteilen,
               "Die Optimierung verteilt die Schüler von Kursen mit zu wenigen Wünschen auf andere Kurse");
  optimierungLayout->addWidget(m_ueberfuelltUmverteilen);
  optimierungLayout->addWidget(m_zuWenigUmverteilen);
  optimierungLayout->addStretch();

  // --- colours of the course overview and of the grids
  auto* farben = new QGroupBox(QString::fromUtf8("Farben"));
  auto* farbenLayout = new QFormLayout(farben);
  // The lambda adds each picker as a labelled form row; colours travel as bgr integers in both
  // directions.
  auto picker = [&](int bgr, const char* caption, const char* longHint) {
    auto* p = hinted(new kib::ColorPickerButton, QString::fromUtf8(caption), QString::fromUtf8(longHint));
    p->setBgr(bgr);
    p->setMinimumWidth(150);
    farbenLayout->addRow(QString::fromUtf8(caption), p);
    return p;
  };
  m_gefuellt = picker(parameter.clKursIstGefuellt, "Ist gefüllt", "Kursübersicht: Farbe gefüllter Kurse");
  m_ueberfuellt = picker(parameter.clKursIstUeberfuellt, "Ist überfüllt", "Kursübersicht: Farbe überfüllter Kurse");
  m_zuWenig = picker(parameter.clKursHatZuwenigWuensche, "Zu wenig Plätze",
                     "Kursübersicht: Farbe der Kurse mit zu wenigen Wünschen");
  // Unlike picker, this lambda adds nothing to the layout; the panels carry their own caption and
  // are added below as full-width rows.
  auto panel = [&](int bgr, const char* caption, const char* longHint) {
    auto* p = hinted(new kib::ColorPanel(QString::fromUtf8(caption)), QString::fromUtf8(caption),
                     QString::fromUtf8(longHint));
    p->setBgr(bgr);
    return p;
  };
  m_zeilenwechsel =
      panel(parameter.ZeilenwechselFarbe, "Zeilenwechsel", "Farbe jeder zweiten Tabellenzeile (Klick: Farbe wählen)");
  m_markierung = panel(parameter.MarkierungsbalkenFarbe, "Markierungsbalken",
                       "Farbe des Markierungsbalkens (Klick: Farbe wählen)");
  farbenLayout->addRow(m_zeilenwechsel);
  farbenLayout->addRow(m_markierung);

  // --- design and screen font
  auto* darstellung = new QGroupBox(QStringLiteral("Darstellung"));
  auto* darstellungLayout = new QFormLayout(darstellung);
  m_design = hinted(new QComboBox, QStringLiteral("Design"),
                    QString::fromUtf8("Farbschema des ganzen Programms, wird sofort angewendet"));
  QStringList designs;
  FillDesignList(designs);
  m_design->addItems(designs);
  m_design->setMaxVisibleItems(24);
  // A stored design outside the list selects no item (-1) instead of a wrong one.
  m_design->setCurrentIndex(parameter.Design >= 0 && parameter.Design < designs.size() ? parameter.Design : -1);
  darstellungLayout->addRow(QStringLiteral("Design"), m_design);
  m_font = hinted(new QFontComboBox, QStringLiteral("Font"), QStringLiteral("Schriftart der Datentabellen"));
  // Editable with NoInsert: the user may type a name, but typed names are never added to the list;
  // currentText() later returns the edit text.
  m_font->setEditable(true);
  m_font->setInsertPolicy(QComboBox::NoInsert);
  // The stored name as it stands, also when the font is not installed here:
  // the comparison on closing must not see a change nobody made.
  m_font->setEditText(parameter.BildschirmFont);
  darstellungLayout->addRow(QStringLiteral("Font"), m_font);

  // --- columns of the course pick list
  auto* kursauswahl = new QGroupBox(QStringLiteral("Kursauswahlliste"));
  auto* kursauswahlLayout = new QVBoxLayout(kursauswahl);
  // buildGrid creates m_grid, so it has to run before the grid is put into the layout.
  buildGrid();
  kursauswahlLayout->addWidget(m_grid);

  // --- buttons
  m_speichern = hinted(new QPushButton(QStringLiteral("Speichern")), QStringLiteral("Speichern (F11)"),
                       QString::fromUtf8("Einstellungen übernehmen und schließen (F11)"));
  m_abbrechen = hinted(new QPushButton(QStringLiteral("Abbrechen")), QStringLiteral("Abbrechen"),
                       QString::fromUtf8("Schließen, ohne die Einstellungen zu übernehmen"));
  // Without auto-default neither button becomes the default for Enter when focused; saving goes
  // through the button or F11.
  m_speichern->setAutoDefault(false);
  m_abbrechen->setAutoDefault(false);
  connect(m_speichern, &QPushButton::clicked, this, &TFParameter::Speichern);
  // Abbrechen takes the same path as Escape and the window's close box, which QDialog routes
  // through the overridden reject.
  connect(m_abbrechen, &QPushButton::clicked, this, &TFParameter::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_speichern);
  buttons->addWidget(m_abbrechen);

  // Row 0: general, course choices, and colours spanning rows 0 and 1; row 1: optimisation across
  // two columns; row 2: display across all three.
  auto* grid = new QGridLayout;
  grid->addWidget(allgemein, 0, 0);
  grid->addWidget(kurswahlen, 0, 1);
  grid->addWidget(farben, 0, 2, 2, 1);
  grid->addWidget(optimierung, 1, 0, 1, 2);
  grid->addWidget(darstellung, 2, 0, 1, 3);
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addWidget(kursauswahl);
  main->addLayout(buttons);

  // Connected only after the start index is set, so building the dialog neither applies a design
  // nor sets m_designWechsel.
  connect(m_design, &QComboBox::currentIndexChanged, this, &TFParameter::designChanged);
  // The baseline for reject's comparison; it has to be taken after buildGrid has filled the grid.
  m_gridStateStart = GridState();
}

void TFParameter::buildGrid() {
  // One row only: a read-only label column "Feld", then one check-box column per field titled with
  // the field's name, in the order of m_felder.
  m_grid = hinted(new kib::KibGrid(this), QStringLiteral("Kursauswahlliste"),
                  QString::fromUtf8("Spalten der Kursauswahlliste: Häkchen zeigt das Feld an; "
                                    "Spalten lassen sich mit der Maus verschieben"));
  kib::GridColumnOptions label;
  label.sortable = false;
  label.readOnly = true;
  m_grid->addColumn(LabelKey(), QStringLiteral("Feld"), label);
  kib::GridColumnOptions field;
  field.sortable = false;
  field.checkBox = true;
  field.alignment = Qt::AlignCenter;
  for (int i = 0; i < m_felder.size(); ++i) m_grid->addColumn(FieldKey(i), m_felder[i].Feld, field);
  m_grid->setRowCount(1);
  m_grid->setCell(0, LabelKey(), QStringLiteral("Anzeigen"));
  for (int i = 0; i < m_felder.size(); ++i) m_grid->setChecked(0, FieldKey(i), m_felder[i].Sichtbar);
  m_grid->setColumnsMovable(true);

  QTableView* view = m_grid->view();
  view->verticalHeader()->hide();
  view->setSelectionMode(QAbstractItemView::NoSelection);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_grid->autoSizeColumns(16);

  // The label column and the first field column look and act fixed.
  const QString first = FieldKey(0);
  m_grid->setColorCallback([first](int, const QString& key) {
    return key == LabelKey() || key == first ? QApplication::palette().color(QPalette::Button) : QColor();
  });
  connect(m_grid, &kib::KibGrid::checkToggled, this, [this, first](int row, const QString& key, bool) {
    // Any toggle in the first field column is undone by restoring the field's original Sichtbar,
    // so that field's visibility cannot be changed here; value(0) gives a default entry when the
    // list is empty.
    if (key == first) m_grid->setChecked(row, key, m_felder.value(0).Sichtbar);
  });
  connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, &TFParameter::keepFixedColumns);

  // Wide enough for the usual number of fields without scrolling.
  int width = 2 * view->frameWidth() + 4;
  for (int c = 0; c < m_grid->columnCount(); ++c) width += view->columnWidth(c);
  m_grid->setMinimumWidth(qMin(width, 1100));
  // Header, the one data row, a horizontal scroll bar and both frames: the height is fixed because
  // the row count never changes.
  const int height = view->horizontalHeader()->sizeHint().height() + view->verticalHeader()->defaultSectionSize() +
                     view->horizontalScrollBar()->sizeHint().height() + 2 * view->frameWidth() + 4;
  m_grid->setFixedHeight(height);
}

void TFParameter::keepFixedColumns(int, int oldVisual, int newVisual) {
  // moveSection below emits sectionMoved again; the flag stops that second call from moving the
  // section back a second time.
  if (m_movingBack) return;
  // A move is kept only while the label column sits at visual 0 and the first field at visual 1,
  // e.g. dragging F2 to visual 0 pushes the label to 1 and is undone, and so is dragging F0 from
  // visual 1 to 3.
  if (m_grid->visualIndex(LabelKey()) == 0 && (m_felder.isEmpty() || m_grid->visualIndex(FieldKey(0)) == 1)) return;
  m_movingBack = true;
  m_grid->view()->horizontalHeader()->moveSection(newVisual, oldVisual);
  m_movingBack = false;
}

QList<tKursAuswahlFeld> TFParameter::gridColumns() const {
  QList<tKursAuswahlFeld> out;
  const QHeaderView* header = m_grid->view()->horizontalHeader();
  // Walks visual positions, so the result follows the order the user dragged the columns into, not
  // the order of m_felder.
  for (int v = 0; v < header->count(); ++v) {
    const QString key = m_grid->columnKey(header->logicalIndex(v));
    if (key == LabelKey()) continue;
    // One entry per field column: header text, an empty second member, and the check state from
    // row 0.
    out.append(tKursAuswahlFeld{m_grid->headerText(key), QString(), m_grid->isChecked(0, key)});
  }
  return out;
}

QString TFParameter::GridState() const { return KursAuswahlGridState(gridColumns()); }

QList<tKursAuswahlFeld> TFParameter::EditedFelder() const { return KursAuswahlFelderFromGrid(gridColumns(), m_felder); }

tParameter TFParameter::EditedParameter() const {
  tParameter p = m_start;
  p.LoeschenBestaetigen = m_loeschen->isChecked();
  p.GruppenProzesseBestaetigen = m_gruppen->isChecked();
  p.KurswahlhinweiseAnzeigen = m_hinweise->isChecked();
  p.DoppelKlickFilter = m_doppelKlick->isChecked();
  // A stored mode outside the three items stays until one is chosen.
  if (m_farbModus->checkedId() >= 0) p.KursWahlenFarbModus = m_farbModus->checkedId();
  p.clKursIstGefuellt = m_gefuellt->bgr();
  p.clKursIstUeberfuellt = m_ueberfuellt->bgr();
  p.clKursHatZuwenigWuensche = m_zuWenig->bgr();
  p.ZeilenwechselFarbe = m_zeilenwechsel->bgr();
  p.MarkierungsbalkenFarbe = m_markierung->bgr();
  p.ZenrolFarbenBenutzen = m_zenrolFarben->isChecked();
  p.UeberfuellteKurseUmverteilen = m_ueberfuelltUmverteilen->isChecked();
  p.KurseMitZuWenigWuenschenUmverteilen = m_zuWenigUmverteilen->isChecked();
  // Taken from m_designWork rather than the combo, which shows no item for a stored design outside
  // the list.
  p.Design = m_designWork;
  p.BildschirmFont = m_font->currentText();
  return p;
}

void TFParameter::designChanged(int index) {
  // Ignores -1, which the combo reports when it has no current item.
  if (index < 0) return;
  SetAppDesign(index);
  m_designWork = index;
  // Records that SetAppDesign ran, so reject knows the live design may need undoing.
  m_designWechsel = true;
}

// Only closes with Accepted; the values are read back afterwards by ShowParameterDialog through
// EditedParameter and EditedFelder.
void TFParameter::Speichern() { accept(); }

void TFParameter::reject() {
  // With nothing changed the dialog closes at once without asking.
  if (ParameterChanged(m_start, EditedParameter(), m_gridStateStart, GridState())) {
    const int answer = ShowTaskMessage(QString::fromUtf8("Parameter wurden geändert - Daten speichern?"),
                                       mtConfirmation, mbYes | mbNo);
    // "Yes" on a cancel still saves, since accept makes ShowParameterDialog write the edits back.
    if (answer == mrYes) {
      accept();
      return;
    }
    // A question closed without an answer leaves the dialog open with the edits.
    if (answer != mrNo) return;
    // Choosing another design and then going back to the start one needs no reset; all other edits
    // live only in the controls and are dropped with the dialog.
    if (m_designWechsel && m_designWork != m_start.Design) SetAppDesign(m_start.Design);
  }
  QDialog::reject();
}

void TFParameter::keyPressEvent(QKeyEvent* event) {
  // F11 saves only without modifiers; every other key, Escape included, goes to QDialog.
  if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
    Speichern();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowParameterDialog(tParameter& parameter) {
  std::unique_ptr<TFParameter> dlg;
  {
    // The wait cursor covers only construction, where the grid is built, and is gone before the
    // modal run starts.
    HourGlass wait;
    // The unique_ptr deletes the dialog on every return path, including cancel.
    dlg = std::make_unique<TFParameter>(parameter, KibDat.lstKursAuswahlFelder, QApplication::activeWindow());
  }
  if (kib::RunModal(*dlg) != QDialog::Accepted) return false;
  tParameter edited = dlg->EditedParameter();
  // The import parameters come from the caller's record as it stands after the modal run, not from
  // the copy taken at construction.
  edited.KWImportPara = parameter.KWImportPara;
  parameter = edited;
  KibDat.lstKursAuswahlFelder = dlg->EditedFelder();
  // The setting text follows, so a later rebuild from it keeps the choice.
  if (!KibDat.lstKursAuswahlFelder.isEmpty()) KibDat.sKursAuswahlFelder = LstKursAuswahlFelderToString();
  return true;
}

bool ShowParameterDialogAndSave() {
  if (!ShowParameterDialog(KibDat.Parameter)) return false;
  // Reached only after saving; a cancel writes no file.
  WriteBenutzerIni(KibDat);
  return true;
}
