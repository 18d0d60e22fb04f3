/*
 * Builds the modal course administration window: a grid of the Kurse table, a panel editing the
 * current course, and a grid of the pupils assigned to that course. The grid's model, the panel
 * controls and the navigator all act on the one query m_q; PanelLaden refills the panel whenever
 * the model or current row changes, and PanelSchreiben writes back field by field, putting the
 * query into edit mode on the first change. Each action first asks IsEditMode, so a pending edit
 * is posted or dropped before sorting, exports, imports or Zenrol work reopen or refresh the
 * query. Window geometry, splitter sizes and column states are restored on first show and saved on
 * close.
 */
#include "workspace/dialogs/CourseAdministration.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/base/CodeCompletion.h"
#include "core/base/DestructiveQuestion.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/ColorPicker.h"
#include "platform/Colors.h"
#include "platform/DatasetModel.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "platform/SqlDb.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridExcelExport.h"
#include "ui/GridExport.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/ImportFileDialog.h"
#include "ui/PickDialogs.h"
#include "ui/ProgramHelpers.h"
#include "ui/TableDropDown.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/dialogs/CourseAdministrationRules.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTitel = u"Verwaltung der Kurse"_s;
const QString kKurse = u"SELECT * FROM Kurse"_s;
const QString kNachID = u"ORDER by ID"_s;

// The standard chooser asks for a Zenrol "Kurse.dat" exchange file; an empty result means the user
// cancelled.
QString StandardDateiWaehler(QWidget* parent) {
  return ChooseImportFile(parent, u"Zenrol Kursdateien (\"Kurse.dat\")"_s, u"Kurse.dat"_s, u"dat"_s);
}

// A function-local static holds the current chooser; SetKurseDatDateiWaehler replaces it, and
// SchnittstelleImport calls whatever is stored.
CourseExchangeFileChooser& DateiWaehler() {
  static CourseExchangeFileChooser w = StandardDateiWaehler;
  return w;
}

// The course grid's columns: field, header, edit length (0 none).
struct CourseGridColumn {
  const char16_t* feld;
  const char16_t* kopf;
  int laenge;
};
// The order here is the grid's column order. Fields missing from table Kurse are dropped in
// ErzeugeKursGrid, and the delegate's Laenge reads the edit length from this table, with 0 meaning
// no limit.
const CourseGridColumn kSpalten[] = {
    {u"ID", u"#", 0},
    {u"KurzBez", u"Kurs-Bez.", kKurzBezLaenge},
    {u"LehrerKrz", u"Kurs-Leit.", 10},
    {u"Min", u"min.", 0},
    {u"Max", u"max.", 0},
    {u"FachKrz", u"Fach", 20},
    {u"Zeugnisbez", u"Zeugnisbez.", 130},
    {u"Zusatzkraft", u"Zusatzkraft", 0},
    {u"WochenStd", u"Std.", 0},
    {u"WochenstdKL", u"Std. KL", 0},
    {u"WochenstdZK", u"Std. Zk.", 0},
    {u"Tag", u"Tag", 2},
    {u"Zeit", u"Zeit", 0},
    {u"Ort", u"Ort", 50},
    {u"Fortschreibungsart", u"Fort.", 1},
    {u"KursArt", u"Kursart", 0},
    {u"ASDJahrgang", u"ASD-Jg.", 0},
    {u"Jahrgaenge", u"ASD-Jahrgänge", 0},
    {u"Update", u"geändert", 0},
    {u"Farbe", u"Farbe", 0},
    {u"Sichtbar", u"Sichtbar", 0},
    {u"Sortierung", u"Sortierung", 0},
    {u"AufZeugnis", u"Auf Zeugnis", 0},
};

// These columns are made read-only both in the model and in the grid's column options; Jahrgaenge
// is changed only through the chooser and Farbe only through the panel's colour button.
const QStringList& ReadOnlySpalten() {
  static const QStringList l = {u"ID"_s, u"Zeit"_s, u"Jahrgaenge"_s, u"Update"_s, u"Farbe"_s};
  return l;
}
// These grid columns get a whole-number spin box from 0 to 32000 instead of a text editor.
const QStringList& GanzzahlSpalten() {
  static const QStringList l = {u"Min"_s, u"Max"_s, u"WochenStd"_s, u"Sortierung"_s};
  return l;
}
// These columns get a drop-down filled from KursGridPickListe; the delegate loads each list once
// in its constructor.
const QStringList& PickSpalten() {
  static const QStringList l = {u"LehrerKrz"_s, u"FachKrz"_s, u"Fortschreibungsart"_s, u"KursArt"_s, u"ASDJahrgang"_s};
  return l;
}

// A drop-down whose list is a table (code first, its texts beside it); the
// box shows and keeps the code.
QComboBox* PickListenDropDown(QWidget* parent, const QStringList& pickListe) {
  // Each entry gives one row: its code from PickListenWert, then the texts after the first comma.
  // For the entry M,"Mathe","Hauptfach" the rest "Mathe","Hauptfach" is split at "," into "Mathe
  // and Hauptfach", and the one leading and one trailing quote are removed, giving Mathe and
  // Hauptfach.
  QList<QStringList> zeilen;
  for (const QString& z : pickListe) {
    QStringList teile;
    teile << PickListenWert(z);
    const QString rest = z.section(u',', 1);
    for (const QString& t : rest.split(u"\",\""_s)) {
      QString s = t;
      if (s.startsWith(u'"')) s.remove(0, 1);
      if (s.endsWith(u'"')) s.chop(1);
      // An entry without a comma has an empty rest, whose split yields one empty string; that
      // string is skipped, so the row holds the code alone.
      if (!rest.isEmpty()) teile << s;
    }
    zeilen << teile;
  }
  return TabellenDropDown(parent, TableDropDownSpec{.Zeilen = zeilen});
}

// The in-place editors of the course grid: pick lists whose typed text is
// completed to a code, whole and decimal numbers, and the edit lengths.
class CourseGridDelegate : public QStyledItemDelegate {
 public:
  CourseGridDelegate(const kib::DatasetModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {
    for (const QString& f : PickSpalten()) m_listen.insert(f, KursGridPickListe(f));
  }

  // Editors are chosen in order: pick-list columns first, then whole numbers, then the two
  // weekly-hour decimals, and any other column gets the standard editor limited to its edit
  // length; LehrerKrz, for example, is limited to 10 characters.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString feld = Feld(index);
    if (m_listen.contains(feld)) {
      QComboBox* box = PickListenDropDown(parent, m_listen.value(feld));
      // The length limit sits on the combo's line edit, because typed text goes there.
      if (const int l = Laenge(feld); l > 0) box->lineEdit()->setMaxLength(l);
      return box;
    }
    if (GanzzahlSpalten().contains(feld)) {
      auto* s = new QSpinBox(parent);
      s->setRange(0, 32000);
      return s;
    }
    if (feld == u"WochenstdKL" || feld == u"WochenstdZK") {
      auto* d = new QDoubleSpinBox(parent);
      d->setDecimals(2);
      d->setSingleStep(0.1);
      d->setRange(0.0, 99.99);
      return d;
    }
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && Laenge(feld) > 0) e->setMaxLength(Laenge(feld));
    return w;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QVariant v = index.data(Qt::EditRole);
    if (auto* box = qobject_cast<QComboBox*>(editor)) return SetzeDropDownText(box, v.toString());
    if (auto* s = qobject_cast<QSpinBox*>(editor)) return s->setValue(v.toInt());
    if (auto* d = qobject_cast<QDoubleSpinBox*>(editor)) return d->setValue(v.toDouble());
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // Typed text is completed to one of the drop-down's codes before it is stored, so a partial
      // entry becomes a full code; nothing is written when the code equals the stored value, and
      // an empty code is stored as NULL.
      const QString code = VervollstaendigeKrz(box->currentText(), DropDownCodes(box));
      if (code != index.data(Qt::EditRole).toString())
        model->setData(index, code.isEmpty() ? QVariant() : QVariant(code));
      return;
    }
    if (auto* s = qobject_cast<QSpinBox*>(editor)) {
      // interpretText takes typed digits that the spin box has not yet committed to its value.
      s->interpretText();
      // A NULL cell whose editor was left at 0 stays NULL, so opening and closing an editor does
      // not store a 0.
      if (index.data(Qt::EditRole).isNull() && s->value() == 0) return;
      if (s->value() != index.data(Qt::EditRole).toInt()) model->setData(index, s->value());
      return;
    }
    if (auto* d = qobject_cast<QDoubleSpinBox*>(editor)) {
      d->interpretText();
      if (index.data(Qt::EditRole).isNull() && d->value() == 0.0) return;
      if (d->value() != index.data(Qt::EditRole).toDouble()) model->setData(index, d->value());
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  QString Feld(const QModelIndex& index) const {
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model());
    // The view may sit on a proxy model, so the index is mapped to its source column before the
    // model is asked for the field name.
    const int spalte = proxy ? proxy->mapToSource(index).column() : index.column();
    return m_model->columnName(spalte);
  }
  // A linear search of kSpalten; a field not listed there has length 0, meaning no limit.
  static int Laenge(const QString& feld) {
    for (const CourseGridColumn& s : kSpalten)
      if (feld == QStringView(s.feld)) return s.laenge;
    return 0;
  }

  const kib::DatasetModel* m_model;
  QHash<QString, QStringList> m_listen;
};

}  // namespace

// ------------------------------------------------------------------ window

TFKurse::TFKurse(QWidget* parent) : QDialog(parent), m_q(DMKib->qryKurse) {
  // The splitter's children are added in the order grid, data panel, choice grid; showEvent and
  // FensterSpeichern rely on sizes 1 and 2 being the panel and the choice grid.
  setObjectName(u"FKurse"_s);
  setWindowTitle(kTitel);
  setStatusTip(kTitel);
  resize(1000, 800);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(2, 2, 2, 2);

  // ErzeugeAktionen runs first because it creates m_navigator, which ErzeugeKursGrid places under
  // the grid.
  ErzeugeAktionen();
  lay->addWidget(m_leiste);
  m_splitter = new QSplitter(Qt::Vertical, this);
  lay->addWidget(m_splitter, 1);
  ErzeugeKursGrid();
  ErzeugeKursDatenPanel();
  ErzeugeKursWahlenGrid();
  m_status = new QStatusBar(this);
  lay->addWidget(m_status);

  // The title shows the text after the last "|" of the hovered hint, on one line; a hint "Liste
  // aller Kurse" gives "Verwaltung der Kurse - Liste aller Kurse", while an empty hint or the
  // title itself leaves just the title.
  m_hinweisTitel = new HintCaption(this, [](const QString& hinweis) {
    const QString text = HintOnOneLine(hinweis.section(u'|', -1));
    return text.isEmpty() || text == kTitel ? kTitel : kTitel + u" - "_s + text;
  });
  m_hinweisTitel->WatchItemView(m_grid->view());

  // The choices shown under a course: the assigned ones of the profile in
  // the order assigned course, class, names.
  KibDat.KursWahlenCompareID = u'Z';
  DMKib->GetLstKursWahlen(1, true);
  // The course query is opened by ID, which also fills the pupil grid and the panel for the first
  // course.
  OeffneKurse(kNachID);
}

TFKurse::~TFKurse() {
  // m_model is a member and is destroyed before QDialog's destructor deletes the grid as a child
  // widget, so the grid is detached from the model first.
  m_grid->setSourceModel(nullptr);
  // A pending edit or insert is cancelled, not posted, when the window is destroyed.
  if (m_q.isActive() && m_q.state() != kib::Dataset::dsBrowse) m_q.cancel();
  m_q.close();
}

// Actions are found by object name, the names used in kAktionen.
QAction* TFKurse::Aktion(const QString& name) const { return findChild<QAction*>(name); }

namespace {

// Each row names an action that ErzeugeAktionen binds to a slot and places on the toolbar or in
// the import/export menu by that name, with its caption, shortcut and hint.
const ActionRow kAktionen[] = {
    {"Action_KurseVerwaltungBeenden", "Schließen", "", true, "Dialog schließen"},
    {"Action_Print", "Drucken", "Ctrl+P", true, "Ausgabe der Kursdaten an einen Drucker"},
    {"Action_StammdatenAbgleichIntern", "Intern", "F6", true, "Interner Abgleich mit Kursstammdaten"},
    {"Action_ImportExport", "Imp. / Exp.", "", true, "Import und Export von Kurdaten in verschiedenen Formaten"},
    {"Action_ZenrolAbgleich", "Zenrol", "Ctrl+A", true, "Abgleich der Kursdaten mit den Kursen in Zenrol"},
    {"Action_KursCopy", "Kopieren", "", true, "Kurs kopieren"},
    {"Action_StandardExport", "Standard Export", "Ctrl+X", true, "Export der Daten in verschiedene Dateiformate"},
    {"Action_ExcelExport", "MS- Excel Export", "", true, "Export der Daten in eine Microsoft Excel-Datei"},
    {"Action_ZenrolExport", "Export: Zenrol-Datenbank", "", true, "Direktexport von Kursdaten in die Zenrol-Datenbank"},
    {"Action_ZenrolSchnittstelleExport", "Export: Schnittstelle Zenrol", "", true,
     "Datenexport für die Schnittstelle von Zenrol (Kurse.dat)"},
    {"Action_ZenrolImport", "Import: Zenrol-Datenbank", "", true,
     "Direktimport von Kursdaten aus der Zenrol-Datenbank"},
    {"Action_ZenrolSchnittstelleImport", "Import: Schnittstelle Zenrol", "", true,
     "Datenimport für die Schnittstelle von Zenrol"},
    {"Action_AlleKurseloeschen", "Alle Kurse löschen", "", true, "Alle Kurse löschen"},
};

}  // namespace

void TFKurse::ErzeugeAktionen() {
  m_leiste = new QToolBar(this);
  m_leiste->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // WidgetWithChildrenShortcut limits shortcuts such as F6 and Ctrl+A to this window and its child
  // widgets.
  const WindowActions aktionen(this, kAktionen, Qt::WidgetWithChildrenShortcut);
  auto aktion = [&](const char* name, std::function<void()> slot) {
    aktionen.Bind(QString::fromLatin1(name), this, std::move(slot));
  };
  aktion("Action_KurseVerwaltungBeenden", [this] { close(); });
  aktion("Action_Print", [this] { Drucken(); });
  aktion("Action_StammdatenAbgleichIntern", [this] { StammdatenAbgleichIntern(); });
  // The import/export entries live only in the menu, which opens at the mouse pointer.
  aktion("Action_ImportExport", [this] { m_menue->exec(QCursor::pos()); });
  aktion("Action_ZenrolAbgleich", [this] { ZenrolAbgleich(); });
  aktion("Action_KursCopy", [this] { KursKopieren(); });
  aktion("Action_StandardExport", [this] { StandardExport(); });
  aktion("Action_ExcelExport", [this] { ExcelExport(); });
  aktion("Action_ZenrolExport", [this] { ZenrolExport(); });
  aktion("Action_ZenrolSchnittstelleExport", [this] { SchnittstelleExport(); });
  aktion("Action_ZenrolImport", [this] { ZenrolImport(); });
  aktion("Action_ZenrolSchnittstelleImport", [this] { SchnittstelleImport(); });
  aktion("Action_AlleKurseloeschen", [this] { AlleKurseLoeschen(); });
  aktionen.FillToolBar(m_leiste, {"Action_KurseVerwaltungBeenden", "Action_Print", "Action_StammdatenAbgleichIntern",
                                  "Action_ImportExport", "Action_ZenrolAbgleich", "Action_KursCopy"});

  m_menue = new QMenu(this);
  m_menue->setObjectName(u"PopupImportExport"_s);
  aktionen.FillMenu(m_menue, {"Action_StandardExport", "Action_ExcelExport", "-", "Action_ZenrolExport",
                              "Action_ZenrolSchnittstelleExport", "-", "Action_ZenrolImport",
                              "Action_ZenrolSchnittstelleImport", "-", "Action_AlleKurseloeschen"});

  // The record navigator on the course query.
  m_navigator = new QToolBar(this);
  m_navigator->setObjectName(u"Navigator"_s);
  // Each step becomes a navigator action named "Navigator_" plus the step and calls Navigator with
  // that step; the check mark posts and the x cancels.
  const QList<QPair<QString, QString>> schritte = {
      {u"first"_s, u"|<"_s}, {u"prior"_s, u"<"_s},       {u"next"_s, u">"_s}, {u"last"_s, u">|"_s},
      {u"insert"_s, u"+"_s}, {u"delete"_s, u"-"_s},      {u"edit"_s, u"^"_s}, {u"post"_s, u"\u2713"_s},
      {u"cancel"_s, u"x"_s}, {u"refresh"_s, u"\u21bb"_s}};
  for (const auto& [was, text] : schritte) {
    QAction* a = m_navigator->addAction(text, this, [this, was] { Navigator(was); });
    a->setObjectName(u"Navigator_"_s + was);
  }
}

void TFKurse::ErzeugeKursGrid() {
  auto* oben = new QWidget(m_splitter);
  auto* ol = new QVBoxLayout(oben);
  ol->setContentsMargins(0, 0, 0, 0);
  m_grid = new kib::KibGrid(oben);
  m_grid->setObjectName(u"asgKurse"_s);
  ol->addWidget(m_grid, 1);
  ol->addWidget(m_navigator);

  // The model shows the shared course query m_q directly, so grid edits and panel edits change the
  // same record.
  m_model = std::make_unique<kib::DatasetModel>(&m_q);
  // Only the fields table Kurse holds: the model leaves a missing field out,
  // and every later column would then show its neighbour's field.
  QStringList tabelle;
  // When the table's column names cannot be read, the list stays empty and every column of
  // kSpalten is kept.
  try {
    tabelle = DMKib->conKib.columnNames(u"Kurse"_s);
  } catch (const kib::SqlError&) {
  }
  QStringList felder;
  for (const CourseGridColumn& s : kSpalten)
    if (tabelle.isEmpty() || tabelle.contains(QString::fromUtf16(s.feld), Qt::CaseInsensitive))
      felder << QString::fromUtf16(s.feld);
  m_model->setColumns(felder);
  for (const CourseGridColumn& s : kSpalten)
    m_model->setCaption(QString::fromUtf16(s.feld), QString::fromUtf16(s.kopf));
  for (const QString& f : ReadOnlySpalten()) m_model->setColumnReadOnly(f, true);
  m_grid->setSourceModel(m_model.get(), felder);
  m_grid->setEditable(true);
  m_grid->setAutoSort(false);
  // Sichtbar and AufZeugnis show as check boxes; their toggles are written through PanelSchreiben,
  // with "+" or "-" for Sichtbar and 1 or 0 for AufZeugnis.
  for (const QString& f : {u"Sichtbar"_s, u"AufZeugnis"_s}) {
    kib::GridColumnOptions o = m_grid->columnOptions(f);
    o.checkBox = true;
    m_grid->setColumnOptions(f, o);
  }
  for (const QString& f : ReadOnlySpalten()) {
    kib::GridColumnOptions o = m_grid->columnOptions(f);
    o.readOnly = true;
    m_grid->setColumnOptions(f, o);
  }
  // The columns exist once the query is open. The change time is stored as
  // ISO text and shown as a German one.
  auto spaltenArten = [this] {
    for (const auto& [feld, art] :
         {std::pair{u"Sortierung"_s, kib::GridSortKind::Number}, std::pair{u"Update"_s, kib::GridSortKind::Date}}) {
      kib::GridColumnOptions o = m_grid->columnOptions(feld);
      if (o.sortKind == art) continue;
      o.sortKind = art;
      m_grid->setColumnOptions(feld, o);
    }
  };
  // Reapplied after each model reset, because a reset rebuilds the columns.
  connect(m_model.get(), &QAbstractItemModel::modelReset, this, spaltenArten);
  spaltenArten();
  m_grid->view()->setItemDelegate(new CourseGridDelegate(m_model.get(), m_grid->view()));
  ApplyBildschirmFont(m_grid);
  m_grid->setZoom(KibDat.ZoomFaktor);
  // A stored bar colour of 0 keeps the grid's standard selection colour; other values are BGR
  // integers.
  if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
    m_grid->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));

  // Rows whose Sichtbar box is not checked show in grey; the KurzBez cell takes the course's Farbe
  // as its background when that cell holds a whole number, and keeps the default when Farbe is
  // empty.
  m_grid->setStyleCallback([this](int zeile, const QString& key, kib::GridCellStyle& s) {
    s.foreground = m_grid->isChecked(zeile, u"Sichtbar"_s) ? QColor(Qt::black) : QColor(128, 128, 128);
    if (key == u"KurzBez") {
      bool ok = false;
      const int farbe = m_grid->cellText(zeile, u"Farbe"_s).toInt(&ok);
      if (ok) s.background = kib::ColorFromBgr(farbe);
    }
  });
  m_grid->setHintCallback([](int, const QString&) { return u"Liste aller Kurse"_s; });
  // The first button child of the view is taken as its corner button; a right click on it sizes
  // the columns to their contents.
  if (auto* ecke = m_grid->view()->findChild<QAbstractButton*>()) {
    ecke->setToolTip(u"Klicken Sie hier, um die Spaltenbreiten anzupassen"_s);
    ecke->setStatusTip(ecke->toolTip());
    ecke->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ecke, &QWidget::customContextMenuRequested, this, [this] { m_grid->autoSizeColumns(4); });
  }
  connect(m_grid, &kib::KibGrid::sortRequested, this, [this](const QString& key) { SortiereNach(key); });
  // The query is moved to the toggled row first, setRecNo being one-based, so row 0 is record 1;
  // when the move does not happen, the toggle is dropped rather than written to another course.
  connect(m_grid, &kib::KibGrid::checkToggled, this, [this](int zeile, const QString& key, bool an) {
    if (zeile < 0 || zeile >= m_q.recordCount()) return;
    if (m_q.currentRow() != zeile) m_q.setRecNo(zeile + 1);
    if (m_q.currentRow() != zeile) return;
    PanelSchreiben(key, key == u"Sichtbar" ? QVariant(an ? u"+"_s : u"-"_s) : QVariant(an ? 1 : 0));
  });
  connect(m_grid, &kib::KibGrid::cellDoubleClicked, this, [this](int, const QString& key) {
    // Jahrgaenge is read-only in the grid, so a double click opens the chooser instead of an
    // editor.
    if (key == u"Jahrgaenge") JahrgaengeWaehlen();
  });
  connect(m_model.get(), &QAbstractItemModel::dataChanged, this, [this] { PanelLaden(); });
  connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] { PanelLaden(); });
  // The query follows the grid's row once the row the user left is posted,
  // and the grid follows the query (a copy, a new row).
  connect(m_grid, &kib::KibGrid::currentCellChanged, this, [this](int row, const QString&) {
    // Only in browse state, so a row with an unposted edit keeps the query; during a row removal
    // the query is not moved either.
    if (row >= 0 && row < m_q.recordCount() && m_q.state() == kib::Dataset::dsBrowse && m_q.currentRow() != row &&
        !m_q.removingRow())
      m_q.setRecNo(row + 1);
  });
  connect(m_model.get(), &kib::DatasetModel::currentRowChanged, this, [this](int row) {
    // The grid follows the query's row and keeps the column the user was in.
    if (row >= 0 && m_grid->currentSourceRow() != row) m_grid->setCurrentCell(row, m_grid->currentKey());
    PanelLaden();
  });
}

void TFKurse::ErzeugeKursDatenPanel() {
  m_datenBox = new QGroupBox(u"Kurs&daten"_s, m_splitter);
  m_datenBox->setObjectName(u"gbKursDaten"_s);
  auto* g = new QGridLayout(m_datenBox);
  int zeile = 0, spalte = 0;
  // Controls are laid out four per grid row, label in the even column and control in the odd one;
  // the fifth control goes to row 1, columns 0 and 1. Each control is named by its field and
  // registered in m_panelFelder, which PanelLaden walks.
  auto platz = [&](const QString& text, QWidget* w, const QString& feld) {
    auto* l = new QLabel(text, m_datenBox);
    l->setBuddy(w);
    g->addWidget(l, zeile, spalte * 2);
    g->addWidget(w, zeile, spalte * 2 + 1);
    w->setObjectName(feld);
    m_panelFelder.insert(feld, w);
    if (++spalte == 4) {
      spalte = 0;
      ++zeile;
    }
  };
  auto text = [&](const QString& titel, const QString& feld, int laenge) {
    auto* e = new QLineEdit(m_datenBox);
    if (laenge > 0) e->setMaxLength(laenge);
    platz(titel, e, feld);
    // textEdited fires only for user input, not for setText in PanelLaden, so loading a record
    // does not write it back.
    connect(e, &QLineEdit::textEdited, this, [this, feld](const QString& t) { PanelSchreiben(feld, t); });
    return e;
  };
  auto dropDown = [&](const QString& titel, const QString& feld) {
    // The codes of the dictionary, without the grid's "nicht gewählt".
    QStringList liste;
    // The additional teacher uses the teacher list of LehrerKrz.
    for (const QString& z : KursGridPickListe(feld == u"Zusatzkraft" ? u"LehrerKrz"_s : feld))
      if (!PickListenWert(z).isEmpty()) liste << z;
    QComboBox* box = PickListenDropDown(m_datenBox, liste);
    platz(titel, box, feld);
    m_dropDowns.insert(feld, box);
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, feld](const QString& t) { PanelSchreiben(feld, t); });
    // Picking an item writes its text at once; typing is written on each edit and completed to a
    // code when editing finishes.
    connect(box, &QComboBox::activated, this, [this, box, feld](int i) { PanelSchreiben(feld, box->itemText(i)); });
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box, feld] { Vervollstaendige(box, feld); });
    return box;
  };
  auto ganz = [&](const QString& titel, const QString& feld) {
    auto* s = new QSpinBox(m_datenBox);
    // -1 is the blank special value: it shows " " and writes NULL, and PanelLaden sets -1 for a
    // NULL or empty field.
    s->setRange(-1, 32000);
    s->setSpecialValueText(u" "_s);
    platz(titel, s, feld);
    // valueChanged also fires when PanelLaden sets the value; PanelSchreiben ignores it while
    // m_laden is set.
    connect(s, &QSpinBox::valueChanged, this, [this, feld](int v) { PanelSchreiben(feld, v < 0 ? QVariant() : v); });
    return s;
  };
  auto dezimal = [&](const QString& titel, const QString& feld) {
    // The decimal boxes have no blank state, so a NULL hours value loads as 0.00.
    auto* d = new QDoubleSpinBox(m_datenBox);
    d->setDecimals(2);
    d->setSingleStep(0.1);
    d->setRange(0.0, 99.99);
    platz(titel, d, feld);
    connect(d, &QDoubleSpinBox::valueChanged, this, [this, feld](double v) { PanelSchreiben(feld, v); });
    return d;
  };

  text(u"Kursbez."_s, u"KurzBez"_s, kKurzBezLaenge);
  text(u"Zeugnisbez."_s, u"Zeugnisbez"_s, 130);
  dropDown(u"Fach"_s, u"FachKrz"_s);
  dropDown(u"Kursleitung"_s, u"LehrerKrz"_s);
  dropDown(u"Zusatzkraft"_s, u"Zusatzkraft"_s);
  dropDown(u"Kursart"_s, u"KursArt"_s);
  dropDown(u"ASD-Jahrgang"_s, u"ASDJahrgang"_s);
  {
    auto* w = new QWidget(m_datenBox);
    auto* hl = new QHBoxLayout(w);
    hl->setContentsMargins(0, 0, 0, 0);
    // The field is read-only; the "..." button and a double click, caught in eventFilter, open the
    // chooser.
    m_jahrgaenge = new QLineEdit(w);
    m_jahrgaenge->setReadOnly(true);
    m_jahrgaenge->setMaxLength(20);
    m_jahrgaenge->installEventFilter(this);
    auto* knopf = new QToolButton(w);
    knopf->setText(u"..."_s);
    knopf->setObjectName(u"bJahrgaenge"_s);
    connect(knopf, &QToolButton::clicked, this, [this] { JahrgaengeWaehlen(); });
    hl->addWidget(m_jahrgaenge, 1);
    hl->addWidget(knopf);
    platz(u"ASD-Jahrgänge"_s, w, u"JahrgaengeFeld"_s);
    // platz registered the container widget; that entry is replaced by the line edit under
    // "Jahrgaenge" so PanelLaden fills the edit with the field's value.
    m_panelFelder.remove(u"JahrgaengeFeld"_s);
    m_jahrgaenge->setObjectName(u"Jahrgaenge"_s);
    m_panelFelder.insert(u"Jahrgaenge"_s, m_jahrgaenge);
  }
  {
    // The four item positions stand for the codes N, K, B and D, in that order; PanelLaden maps a
    // stored code back, showing "keine" for an unknown or empty code.
    auto* f = new QComboBox(m_datenBox);
    f->addItems(
        {u"keine"_s, u"Komplett"_s, u"Nur Definition, Jg. beibehalten"_s, u"Nur Definition, Jg. hochschreiben"_s});
    platz(u"Fortschreibung"_s, f, u"Fortschreibungsart"_s);
    connect(f, &QComboBox::activated, this, [this, f](int i) {
      static const QStringList codes = {u"N"_s, u"K"_s, u"B"_s, u"D"_s};
      if (i >= 0 && i < codes.size()) PanelSchreiben(u"Fortschreibungsart"_s, codes[i]);
      Q_UNUSED(f);
    });
  }
  ganz(u"Std."_s, u"WochenStd"_s);
  dezimal(u"Std. Leit."_s, u"WochenstdKL"_s);
  dezimal(u"Std. Zk."_s, u"WochenstdZK"_s);
  ganz(u"min."_s, u"Min"_s);
  ganz(u"max."_s, u"Max"_s);
  QSpinBox* sortierung = ganz(u"Sortierung"_s, u"Sortierung"_s);
  sortierung->setToolTip(u"Wert für die Sortierrheihenfolge (nur für Zenrol-Export)"_s);
  sortierung->setStatusTip(sortierung->toolTip());
  text(u"Tag"_s, u"Tag"_s, 2);
  // The time field is enabled only when the query reports a Zeit field at the time the panel is
  // built.
  text(u"Zeit"_s, u"Zeit"_s, 10)->setEnabled(m_q.fieldIndex(u"Zeit"_s) >= 0);
  text(u"Ort"_s, u"Ort"_s, 50);
  m_farbe = new kib::ColorPickerButton(m_datenBox);
  platz(u"Farbe"_s, m_farbe, u"Farbe"_s);
  // The picker reports the colour as a BGR integer, the same form the grid's style callback reads
  // from Farbe.
  connect(m_farbe, &kib::ColorPickerButton::bgrChanged, this, [this](int bgr) { PanelSchreiben(u"Farbe"_s, bgr); });
  // The check boxes take only the control column of a place, since their text serves as the label,
  // but count towards the four places of a row like the other controls.
  for (const auto& [titel, feld] : {std::pair{u"sichtbar"_s, u"Sichtbar"_s}, {u"Auf Zeugnis"_s, u"AufZeugnis"_s}}) {
    auto* c = new QCheckBox(titel, m_datenBox);
    g->addWidget(c, zeile, spalte * 2 + 1);
    c->setObjectName(feld);
    m_panelFelder.insert(feld, c);
    if (++spalte == 4) {
      spalte = 0;
      ++zeile;
    }
    const QString f = feld;
    // clicked fires only for user input, so loading a record does not write it back.
    connect(c, &QCheckBox::clicked, this, [this, f](bool an) {
      PanelSchreiben(f, f == u"Sichtbar" ? QVariant(an ? u"+"_s : u"-"_s) : QVariant(an ? 1 : 0));
    });
  }
  auto* hinweise = new QPlainTextEdit(m_datenBox);
  hinweise->setObjectName(u"Hinweise"_s);
  hinweise->setMaximumHeight(60);
  m_panelFelder.insert(u"Hinweise"_s, hinweise);
  g->addWidget(new QLabel(u"Hinweise"_s, m_datenBox), zeile + 1, 0);
  // The notes field takes the row below the last control and spans the seven columns after its
  // label.
  g->addWidget(hinweise, zeile + 1, 1, 1, 7);
  // textChanged also fires on setPlainText; while PanelLaden runs, PanelSchreiben ignores it.
  connect(hinweise, &QPlainTextEdit::textChanged, this,
          [this, hinweise] { PanelSchreiben(u"Hinweise"_s, hinweise->toPlainText()); });
  // The Enter key posts from every data control but min., max. and the memo.
  for (auto it = m_panelFelder.cbegin(); it != m_panelFelder.cend(); ++it)
    if (it.key() != u"Min" && it.key() != u"Max" && it.key() != u"Hinweise") {
      it.value()->setProperty("kursDaten", true);
      it.value()->installEventFilter(this);
      // A combo's key events reach its line edit, so the line edit is flagged and filtered as
      // well.
      if (auto* box = qobject_cast<QComboBox*>(it.value()); box && box->lineEdit()) {
        box->lineEdit()->setProperty("kursDaten", true);
        box->lineEdit()->installEventFilter(this);
      }
    }
}

void TFKurse::ErzeugeKursWahlenGrid() {
  // The title's count is replaced by ShowKursBelegung with the number of assigned pupils.
  m_wahlenBox = new QGroupBox(u"Kurswahlen: Zuweisungen: 0"_s, m_splitter);
  m_wahlenBox->setObjectName(u"gbKursWahlen"_s);
  auto* l = new QVBoxLayout(m_wahlenBox);
  m_wahlen = new kib::KibGrid(m_wahlenBox);
  m_wahlen->setObjectName(u"asgKursWahlen"_s);
  l->addWidget(m_wahlen);
  const QList<QPair<QString, QString>> spalten = {
      {u"#"_s, u"#"_s},     {u"K"_s, u"Kl."_s},    {u"N"_s, u"Nachname"_s}, {u"V"_s, u"Vorname"_s},
      {u"ZW"_s, u"Zuw."_s}, {u"W1"_s, u"1. W."_s}, {u"W2"_s, u"2. W."_s},   {u"W3"_s, u"3. W."_s},
      {u"No"_s, u"Note"_s}, {u"Fx"_s, u"Fix."_s},  {u"ID"_s, u"ID"_s}};
  for (const auto& [key, kopf] : spalten) {
    kib::GridColumnOptions o;
    if (key == u"#") o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    if (key == u"Fx") o.alignment = Qt::AlignCenter;
    // The hidden ID column holds the pupil's ID, which the magnifier uses.
    o.hidden = key == u"ID";
    m_wahlen->addColumn(key, kopf, o);
  }
  // One empty row is kept even when no pupils are assigned.
  m_wahlen->setRowCount(1);
  ApplyBildschirmFont(m_wahlen);
  m_wahlen->setZoom(KibDat.ZoomFaktor);
  if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
    m_wahlen->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  static const QStringList kursSpalten = {u"ZW"_s, u"W1"_s, u"W2"_s, u"W3"_s};
  // Only the four course columns are coloured, by the course ID kept in m_wahlenIDs for that row
  // and column. Colour mode 0 uses the course's fill colour, mode 1 its own colour, and any other
  // mode none; white leaves the grid's default.
  m_wahlen->setColorCallback([this](int zeile, const QString& key) -> QColor {
    if (!kursSpalten.contains(key)) return {};
    const QString id = m_wahlenIDs.value(zeile).value(key);
    if (id.isEmpty()) return {};
    int farbe = kFarbeWeiss;
    if (KibDat.Parameter.KursWahlenFarbModus == 0)
      farbe = GetKursFuellFarbeBySID(id, 2, kFarbeWeiss);
    else if (KibDat.Parameter.KursWahlenFarbModus == 1)
      farbe = GetKursFarbeBySID(id, kFarbeWeiss);
    return farbe == kFarbeWeiss ? QColor() : kib::ColorFromBgr(farbe);
  });
  connect(m_wahlen, &kib::KibGrid::currentCellChanged, this, [this](int zeile) {
    const int id = m_wahlen->cellText(zeile, u"ID"_s).toInt();
    // An empty row has no ID and does not move the magnifier.
    if (id > 0 && KibMain) KibMain->AktSchuelerLupe(id, QString());
  });
}

// ---------------------------------------------------------------- the query

void TFKurse::OeffneKurse(const QString& sortierung) {
  // The query is reopened with the given order, then the pupil grid and the panel are rebuilt for
  // its current course.
  DMKib->OpenQryKib(kKurse, QString(), sortierung, m_q);
  ShowKursBelegung();
  PanelLaden();
}

void TFKurse::SortiereNach(const QString& key) {
  const QString feld = key;
  // Only fields for which KursSortierung gives an order can be sorted; a pending edit must be
  // resolved first.
  if (KursSortierung(feld, false).isEmpty()) return;
  if (IsEditMode(true)) return;
  // The direction toggles on each accepted click whatever the field, so a click on another column
  // takes the opposite of the last direction.
  m_sortAbsteigend = !m_sortAbsteigend;
  m_sortFeld = feld;
  OeffneKurse(u"ORDER BY "_s + KursSortierung(feld, m_sortAbsteigend));
  m_grid->showSortIndicator(key, m_sortAbsteigend ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFKurse::Navigator(const QString& was) {
  if (!m_q.isActive()) return;
  try {
    if (was == u"first")
      m_q.first();
    else if (was == u"prior")
      m_q.prior();
    else if (was == u"next")
      m_q.next();
    else if (was == u"last")
      m_q.last();
    else if (was == u"insert")
      m_q.insert();
    else if (was == u"delete") {
      // Deleting is skipped on an empty table; with confirmation enabled, any answer but OK keeps
      // the record, and the deletion itself goes through DMKib->KursLoeschen rather than the
      // query.
      if (m_q.isEmpty()) return;
      if (KibDat.Parameter.LoeschenBestaetigen &&
          ShowDestructiveMessage(u"Datensatz löschen?"_s, mtConfirmation, mbOK | mbCancel) != mrOk)
        return;
      DMKib->KursLoeschen();
    } else if (was == u"edit") {
      if (!m_q.isEmpty() && m_q.state() == kib::Dataset::dsBrowse) m_q.edit();
    } else if (was == u"post")
      SaveEdit();
    else if (was == u"cancel")
      CancelEdit();
    else if (was == u"refresh") {
      // A refresh waits until a pending edit is posted or dropped.
      if (IsEditMode(true)) return;
      m_q.refresh();
    }
  } catch (const kib::DatasetAbort&) {
  } catch (const std::exception& e) {
    ShowTaskMessage(u"Fehler beim Zugriff auf die Tabelle Kurse.\r\rFehlermeldung: "_s + QString::fromUtf8(e.what()),
                    mtError, mbOK);
  }
  PanelLaden();
}

// ---------------------------------------------------------------- edit state

bool TFKurse::IsEditMode(bool msg) {
  // Returns true when a pending row edit stops the caller; the edit is resolved through CancelEdit
  // or SaveEdit, and with msg set the user may be asked. Every action checks this before it
  // touches the query.
  return RowEditStopsAction(
      m_grid, m_q, msg, [this] { CancelEdit(); }, [this] { return SaveEdit(); });
}

void TFKurse::CancelEdit() {
  // The cell editor is closed first so its text is not committed after the revert.
  CloseCellEditor(m_grid);
  if (m_q.state() == kib::Dataset::dsEdit || m_q.state() == kib::Dataset::dsInsert) m_model->revert();
  PanelLaden();
}

bool TFKurse::SaveEdit() {
  // With nothing pending there is nothing to save and the caller may go on.
  if (m_q.state() != kib::Dataset::dsEdit && m_q.state() != kib::Dataset::dsInsert) return true;
  const bool ok = m_model->submit();
  PanelLaden();
  // Success requires both that submit succeeded and that the query is back in browse state.
  return ok && m_q.state() == kib::Dataset::dsBrowse;
}

// ---------------------------------------------------------------- the panel

void TFKurse::PanelLaden() {
  // PanelLaden is connected to model signals before the panel exists; until then there are no
  // controls to fill.
  if (m_panelFelder.isEmpty()) return;
  // m_laden makes PanelSchreiben ignore the signals that filling the controls triggers.
  m_laden = true;
  const bool zeile = m_q.isActive() && !m_q.isEmpty();
  // Without a current course the whole panel is disabled and every control gets a NULL value.
  m_datenBox->setEnabled(zeile);
  auto wert = [this, zeile](const QString& feld) {
    return zeile && m_q.fieldIndex(feld) >= 0 ? m_q.value(feld) : QVariant();
  };
  for (auto it = m_panelFelder.cbegin(); it != m_panelFelder.cend(); ++it) {
    const QVariant v = wert(it.key());
    QWidget* w = it.value();
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      if (it.key() == u"Fortschreibungsart") {
        static const QStringList codes = {u"N"_s, u"K"_s, u"B"_s, u"D"_s};
        box->setCurrentIndex(std::max<int>(0, codes.indexOf(v.toString())));
      } else {
        SetzeDropDownText(box, v.toString());
      }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // Text is set only when it differs, because setText moves the cursor to the end while the
      // user is typing.
      if (e->text() != v.toString()) e->setText(v.toString());
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
      s->setValue(v.isNull() || v.toString().isEmpty() ? -1 : v.toInt());
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
      d->setValue(v.toDouble());
    } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
      // Sichtbar is checked for the stored "+", any other value leaves it unchecked; AufZeugnis is
      // read with GetKibFeldBool.
      c->setChecked(it.key() == u"Sichtbar" ? v.toString() == u"+" : GetKibFeldBool(m_q, it.key()));
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
      if (t->toPlainText() != v.toString()) t->setPlainText(v.toString());
    } else if (w == m_farbe) {
      // A NULL colour shows as white.
      m_farbe->setBgr(v.isNull() ? kFarbeWeiss : v.toInt());
    }
  }
  m_laden = false;
}

void TFKurse::PanelSchreiben(const QString& feld, const QVariant& wert) {
  // Nothing is written while loading, without an open course or for a field the query lacks.
  if (m_laden || !m_q.isActive() || m_q.isEmpty() || m_q.fieldIndex(feld) < 0) return;
  const QVariant alt = m_q.value(feld);
  // An unchanged value is skipped, counting an empty string as NULL: a NULL field and the "" of a
  // cleared edit give equal text and equal nullness, so nothing is written.
  if (alt.toString() == wert.toString() && alt.isNull() == (wert.isNull() || wert.toString().isEmpty())) return;
  try {
    // The first change of a record puts the query into edit mode.
    if (m_q.state() == kib::Dataset::dsBrowse) m_q.edit();
    // An empty string is stored as NULL; numbers and other non-string values are stored as they
    // are.
    m_q.setValue(feld, wert.toString().isEmpty() && wert.typeId() == QMetaType::QString ? QVariant() : wert);
  } catch (const kib::DatasetAbort&) {
  } catch (const std::exception& e) {
    ShowTaskMessage(u"Fehler beim Zugriff auf die Tabelle Kurse.\r\rFehlermeldung: "_s + QString::fromUtf8(e.what()),
                    mtError, mbOK);
  }
  // Colours are redrawn at once, so a changed Sichtbar or Farbe shows in the grid before posting.
  m_grid->refreshColors();
}

void TFKurse::Vervollstaendige(QComboBox* box, const QString& feld) {
  // Only while a record is being edited; m_laden around SetzeDropDownText keeps the box's own
  // signals from writing the partial text, and the completed code is written once.
  if (m_laden || (m_q.state() != kib::Dataset::dsEdit && m_q.state() != kib::Dataset::dsInsert)) return;
  const QString code = VervollstaendigeKrz(box->currentText(), DropDownCodes(box));
  m_laden = true;
  SetzeDropDownText(box, code);
  m_laden = false;
  PanelSchreiben(feld, code);
}

void TFKurse::JahrgaengeWaehlen() {
  if (!m_q.isActive() || m_q.isEmpty()) return;
  QString liste = m_q.value(u"Jahrgaenge"_s).toString();
  // WaehleJahrgaenge edits the list in place and returns false when the user cancels, which keeps
  // the stored list.
  if (!WaehleJahrgaenge(liste)) return;
  PanelSchreiben(u"Jahrgaenge"_s, liste);
  // The panel is reloaded so the read-only year field shows the new list.
  PanelLaden();
}

// ---------------------------------------------------------------- pupils

void TFKurse::ShowKursBelegung() {
  if (!m_wahlen) return;
  // Without a current course the ID is 0.
  const int kursID = m_q.isActive() && !m_q.isEmpty() ? GetKibFeldInt(m_q, u"ID"_s) : 0;
  const QList<CoursePupilRow> zeilen = KursBelegung(kursID);
  m_wahlen->beginUpdate();
  m_wahlen->clearRows();
  // At least one row, so the grid keeps its empty row when no pupil is assigned.
  m_wahlen->setRowCount(std::max<int>(1, static_cast<int>(zeilen.size())));
  // m_wahlenIDs is rebuilt in step with the rows, so the colour callback finds each row's course
  // IDs by row number.
  m_wahlenIDs.clear();
  for (int r = 0; r < zeilen.size(); ++r) {
    const CoursePupilRow& z = zeilen[r];
    m_wahlen->setCell(r, u"#"_s, QString::number(z.Nr));
    m_wahlen->setCell(r, u"K"_s, z.Klasse);
    m_wahlen->setCell(r, u"N"_s, z.Nachname);
    m_wahlen->setCell(r, u"V"_s, z.Vorname);
    m_wahlen->setCell(r, u"ID"_s, QString::number(z.SchuelerID));
    QHash<QString, QString> ids{{u"W1"_s, z.W1}, {u"W2"_s, z.W2}, {u"W3"_s, z.W3}, {u"ZW"_s, z.ZW}};
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
      m_wahlen->setCell(r, it.key(), it.value().isEmpty() ? QString() : GetKursKurzBezBySID(it.value()));
    m_wahlen->setCell(r, u"Fx"_s, z.Fix);
    m_wahlenIDs << ids;
  }
  m_wahlen->endUpdate();
  m_wahlen->autoSizeColumns(4);
  m_wahlenBox->setTitle(u"Kurswahlen: Zuweisungen: "_s + QString::number(zeilen.size()));
  // The magnifier follows, unless a chooser is being activated.
  if (!zeilen.isEmpty() && KibMain) {
    // The magnifier shows the pupil of the current row, or the first row when none is current.
    const int r = std::max(0, m_wahlen->currentSourceRow());
    KibMain->AktSchuelerLupe(m_wahlen->cellText(r, u"ID"_s).toInt(), QString());
  }
}

// ---------------------------------------------------------------- actions

void TFKurse::KursKopieren() {
  if (!m_q.isActive() || m_q.isEmpty()) return;
  // A pending edit must be saved first; if that fails, no copy is made.
  if (m_q.state() != kib::Dataset::dsBrowse && !SaveEdit()) return;
  const QString name = KursKopieName(m_q.value(u"KurzBez"_s).toString());
  // An empty name from KursKopieName means the copy was cancelled.
  if (name.isEmpty()) return;
  // Every stored field as it is, NULL included; a copy is a course of its
  // own, so it takes no Zenrol course's link, and the rules give it its ID
  // and change time.
  static const QStringList eigene = {u"ID"_s, u"KurzBez"_s, u"RK_ID"_s, u"Update"_s};
  QList<QPair<QString, QVariant>> werte;
  // The values are collected before append, because append moves the query to the new record.
  for (const QString& feld : m_q.fieldNames())
    if (!eigene.contains(feld, Qt::CaseInsensitive)) werte.append({feld, m_q.value(feld)});
  try {
    m_q.append();
    for (const auto& [feld, wert] : std::as_const(werte)) m_q.setValue(feld, wert);
    m_q.setValue(u"KurzBez"_s, name);
    m_q.post();
  } catch (const kib::DatasetAbort&) {
    // Refused by the storage rules with their message: no half copy stays.
    if (m_q.state() != kib::Dataset::dsBrowse) m_q.cancel();
  } catch (const std::exception& e) {
    if (m_q.state() != kib::Dataset::dsBrowse) m_q.cancel();
    ShowTaskMessage(u"Fehler beim Zugriff auf die Tabelle Kurse.\r\rFehlermeldung: "_s + QString::fromUtf8(e.what()),
                    mtError, mbOK);
  }
  PanelLaden();
}

void TFKurse::AlleKurseLoeschen() {
  // Only an administrator may do this; of the three answers only Yes deletes.
  if (!IsKibOderZenrolAdmin(true)) return;
  if (ShowDestructiveMessage(u"Sollen alle Kurse und alle Kurswahlen dieses Profils gelöscht werden?"_s, mtConfirmation,
                             mbYes | mbNo | mbCancel) != mrYes)
    return;
  if (m_q.state() != kib::Dataset::dsBrowse) CancelEdit();
  // The query is closed before the deletes and reopened afterwards, showing the emptied table.
  m_q.close();
  DMKib->LoescheAlleKurse(this, u"Kurse werden gelöscht (1 von 2)"_s);
  DMKib->LoescheKursWahlen(this, u"Kurswahlen werden gelöscht (2 von 2)"_s, true);
  // ReOpenDB is what ShowKursVerwaltung returns to its caller.
  ReOpenDB = true;
  DMKib->GetLstKursWahlen(1, true);
  OeffneKurse(kNachID);
}

void TFKurse::ExcelExport() {
  if (IsEditMode(true)) return;
  // The grid's current rows and columns go to Kurse.xls in the program's temp folder.
  GridExcelExport(m_grid->snapshot(), GetProgramTempDir() + u"Kurse.xls"_s,
                  ExcelExportMessage{.Anweisung = u"Daten wurden nach <%1> exportiert!\rMS-Excel - Format"_s});
}

void TFKurse::StandardExport() {
  if (IsEditMode(true)) return;
  GridStandardExport(m_grid, QLatin1Char(' '), QString());
}

void TFKurse::Drucken() {
  if (IsEditMode(true)) return;
  TGruppenProzess gruppe;
  GridDrucken(m_grid->snapshot(), kTitel, this);
}

void TFKurse::ZenrolAbgleich() {
  if (KibDat.SchulDaten.PlanungsModus) {
    ShowTaskMessage(u"Im Planungsmodus ist der Zenrol-Abgleich nicht verfügbar!"_s, mtInformation, mbOK);
    return;
  }
  if (IsEditMode(true)) return;
  bool geoeffnet = false;
  // Zenrol is disconnected afterwards only when it was connected here; an existing connection
  // stays.
  if (!IsZenrolDBConnected()) {
    if (!OpenDBZenrol(KibDat, false, true) || !IsZenrolDBConnected()) return;
    geoeffnet = true;
  }
  ShowZenrolAbgleich(this);
  if (geoeffnet) CloseZenrolDB();
  // The query is refreshed because the reconciliation may have changed courses.
  Navigator(u"refresh"_s);
}

void TFKurse::StammdatenAbgleichIntern() {
  if (IsEditMode(true)) return;
  // After the internal sync the grid's colours and the panel are redrawn for the changed records.
  SyncKurse(*DMKib, m_q, this);
  m_grid->refreshColors();
  PanelLaden();
}

void TFKurse::ZenrolExport() {
  if (IsEditMode(true)) return;
  KurseNachZenrolExportieren(*DMKib);
}

void TFKurse::ZenrolImport() {
  if (IsEditMode(true)) return;
  // The query is refreshed only when the import reports success.
  if (KurseAusZenrolImportieren(*DMKib)) m_q.refresh();
}

void TFKurse::SchnittstelleExport() {
  if (IsEditMode(true)) return;
  // The info label lives on the stack until the export returns, and the callback hides it.
  QLabel info(this);
  ShowInfoPanel(this, &info, u"Daten werden exportiert (Zenrol - Kurse.Dat - bitte warten ..."_s);
  KurseDatExportieren(m_q, [&info] { HideInfoPanel(&info); });
}

void TFKurse::SchnittstelleImport() {
  if (IsEditMode(true)) return;
  const QString datei = DateiWaehler()(this);
  if (datei.isEmpty()) return;
  if (KurseDatImportieren(*DMKib, datei)) m_q.refresh();
}

// ---------------------------------------------------------------- progress

void TFKurse::StartProgress__(int maximum, const QString& hinweis) {
  // Progress is shown in the window's status bar; an empty hint leaves the status text as it is.
  StatusProgressStart(m_status, maximum);
  if (!hinweis.isEmpty()) m_status->showMessage(hinweis);
}
void TFKurse::AdvanceProgress__(const QString&) { StatusProgressStep(m_status); }
void TFKurse::StoppProgress__() {
  StatusProgressReset(m_status);
  m_status->clearMessage();
}

// ---------------------------------------------------------------- window

void TFKurse::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window is arranged once per window, not on every show.
  if (m_fensterAusgerichtet) return;
  m_fensterAusgerichtet = true;
  // Without Zenrol access the four Zenrol actions are hidden.
  if (IsOhneZenrolZugriff(false)) {
    for (const char* name :
         {"Action_ZenrolAbgleich", "Action_StammdatenAbgleichIntern", "Action_ZenrolExport", "Action_ZenrolImport"})
      Aktion(QString::fromLatin1(name))->setVisible(false);
  }
  const tFormular& f = KibDat.KursVWFenster;
  PlaceWindow(this, f);
  QList<int> groessen = m_splitter->sizes();
  // Aufteilung holds the sizes of the panel and the choice grid; 0 keeps the layout's size for
  // that part.
  if (groessen.size() == 3) {
    if (f.Aufteilung[0] > 0) groessen[1] = f.Aufteilung[0];
    if (f.Aufteilung[1] > 0) groessen[2] = f.Aufteilung[1];
    m_splitter->setSizes(groessen);
  }
  // Without stored column states the course grid's columns are sized to their contents.
  if (!f.asgSettings[0].isEmpty())
    SetDBGridColumnStates(m_grid, f.asgSettings[0]);
  else
    m_grid->autoSizeColumns(4);
  if (!f.asgSettings[1].isEmpty()) SetGridColumnStates(m_wahlen, f.asgSettings[1]);
  // The pupil grid is rebuilt after its column states are restored.
  ShowKursBelegung();
  for (QComboBox* box : std::as_const(m_dropDowns)) box->setContentsMargins(4, 0, 4, 0);
}

void TFKurse::FensterSpeichern() {
  tFormular& f = KibDat.KursVWFenster;
  FormBoundsToFormular(f, this);
  const QList<int> groessen = m_splitter->sizes();
  if (groessen.size() == 3) {
    // The course grid's share is not stored; it takes what the other two leave.
    f.Aufteilung[0] = groessen[1];
    f.Aufteilung[1] = groessen[2];
  }
  f.asgSettings[0] = m_grid->columnStates();
  f.asgSettings[1] = m_wahlen->columnStates();
}

void TFKurse::closeEvent(QCloseEvent* event) {
  // A pending course edit is posted, dropped or kept with the window open.
  if (IsEditMode(true)) {
    event->ignore();
    return;
  }
  FensterSpeichern();
  event->accept();
  // done ends the modal run started by ShowKursVerwaltung.
  QDialog::done(QDialog::Accepted);
}

// Every reject path goes through closeEvent, so the edit check and the state saving run.
void TFKurse::reject() { close(); }

void TFKurse::keyPressEvent(QKeyEvent* event) {
  // With no modifier or only the keypad one, Escape cancels the edit instead of closing, F11 goes
  // to the next course, and Insert starts a new course only in browse state.
  if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
    switch (event->key()) {
      case Qt::Key_Escape:
        Navigator(u"cancel"_s);
        return;
      case Qt::Key_F11:
        Navigator(u"next"_s);
        return;
      case Qt::Key_Insert:
        if (m_q.state() == kib::Dataset::dsBrowse) {
          Navigator(u"insert"_s);
          // Focus moves to the navigator, away from any editing control.
          m_navigator->setFocus();
        }
        return;
      default:
        break;
    }
  }
  QDialog::keyPressEvent(event);
}

bool TFKurse::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_jahrgaenge && event->type() == QEvent::MouseButtonDblClick) {
    JahrgaengeWaehlen();
    return true;
  }
  // Enter in a flagged control while a record is being edited completes a combo's text to a code,
  // posts the record and moves focus to the navigator; a combo's line edit has the combo as its
  // parent, and the combo is looked up in m_dropDowns to find its field.
  if (event->type() == QEvent::KeyPress && watched->property("kursDaten").toBool()) {
    auto* k = static_cast<QKeyEvent*>(event);
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
        (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) &&
        (m_q.state() == kib::Dataset::dsEdit || m_q.state() == kib::Dataset::dsInsert)) {
      if (auto* box = qobject_cast<QComboBox*>(watched->parent()))
        Vervollstaendige(box, m_dropDowns.key(box));
      else if (auto* box2 = qobject_cast<QComboBox*>(watched))
        Vervollstaendige(box2, m_dropDowns.key(box2));
      Navigator(u"post"_s);
      m_navigator->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

CourseExchangeFileChooser SetKurseDatDateiWaehler(CourseExchangeFileChooser waehler) {
  // The previous chooser is returned, so a caller can put it back; an empty chooser restores the
  // standard one.
  CourseExchangeFileChooser alt = DateiWaehler();
  DateiWaehler() = waehler ? std::move(waehler) : StandardDateiWaehler;
  return alt;
}

bool ShowKursVerwaltung(QWidget* parent) {
  // Without an open connection the window is not shown and false is returned.
  if (!DMKib || !DMKib->conKib.isOpen()) return false;
  TFKurse fenster(parent);
  kib::RunModal(fenster);
  // The result is ReOpenDB, which AlleKurseLoeschen sets.
  return fenster.ReOpenDB;
}
