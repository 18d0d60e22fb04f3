/*
 * Builds the optimisation window: a vertical splitter holds the course overview grid above the
 * grid of every pupil's course choices, with a menu bar, tool bars and a status bar around them.
 * Both grids show the global KibDat.dicKursDaten and KibDat.lstKursWahlen, and edits work on those
 * directly. A cell edit arrives through the source model's dataChanged and is queued. It is then
 * checked against the global state and written there, after which the row is refilled from the
 * state and the totals are recounted. The flag m_fuellt marks the window's own refills so that
 * they are not taken for user edits. During a run the window is the display and progress target,
 * and LaufEnde refills both grids once the run ends.
 */
#include "optimisation/gui/OptimisationWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/DestructiveQuestion.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "optimisation/OptimisationBackup.h"
#include "optimisation/gui/OptimisationStart.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/ChooserCellDelegate.h"
#include "ui/ChooserWindow.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridExcelExport.h"
#include "ui/GridExport.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/ParameterDialog.h"
#include "ui/PickDialogs.h"
#include "ui/ProgramHelpers.h"
#include "ui/StatusBarPanels.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Serves as the window title, as the prefix of the hint caption and as the title of both
// printouts.
const QString kTitel = u"Kursoptimierung"_s;

// The course overview: key, header, numeric.
struct TSpalte {
  const char16_t* key;
  const char16_t* kopf;
  bool zahl;
};
// UebersichtFuellen builds its cell array in exactly this order and pairs it with these keys by
// position. A column added here needs its value at the same place there.
const TSpalte kUebersicht[] = {
    {u"#", u"#", true},      {u"KB", u"Kurs-Bez.", false},   {u"D", u"Dif.", true},       {u"ZW", u"Zuw.", true},
    {u"W1", u"1. W.", true}, {u"W2", u"2. W.", true},        {u"W3", u"3. W.", true},     {u"Su", u"Sum.", true},
    {u"min", u"min.", true}, {u"max", u"max.", true},        {u"St", u"Stat.", false},    {u"KL", u"Kurs-Leit.", false},
    {u"T", u"Tag", false},   {u"O", u"Ort", false},          {u"ZK", u"Kurs-ZK.", false}, {u"KF", u"Kurs-Fach", false},
    {u"JG", u"Jg.", false},  {u"ZB", u"Zeugnisbez.", false},
};
// ID holds the pupil's ID and is created hidden. Only ZW, W1, W2, W3, No and Fx are made editable
// in ErzeugeGrids.
const TSpalte kKursWahlen[] = {
    {u"#", u"#", true},      {u"N", u"Nachname", false}, {u"V", u"Vorname", false}, {u"K", u"Kl.", false},
    {u"ZW", u"Zuw.", false}, {u"W1", u"1. W.", false},   {u"W2", u"2. W.", false},  {u"W3", u"3. W.", false},
    {u"No", u"Note", false}, {u"Fx", u"Fix.", false},    {u"ID", u"ID", true},
};

// These are the four columns whose cells stand for a course ID rather than plain text.
bool IstKursSpalte(const QString& key) { return key == u"ZW" || key == u"W1" || key == u"W2" || key == u"W3"; }

// Any key other than W1, W2 or W3 lands on ZW. Callers that may pass other columns test
// IstKursSpalte first.
int& KursFeld(TKursWahl& w, const QString& key) {
  if (key == u"W1") return w.Wuensche.W1;
  if (key == u"W2") return w.Wuensche.W2;
  if (key == u"W3") return w.Wuensche.W3;
  return w.Wuensche.ZW;
}

// Read-only use of the same key mapping. The const_cast only lets KursFeld be shared, and the
// returned int is copied, not written.
int KursID(const TKursWahl& w, const QString& key) { return KursFeld(const_cast<TKursWahl&>(w), key); }

QString Zahl(int n) { return QString::number(n); }

// A negative value, which is the default the colour lookups below are given, yields an invalid
// QColor. That is the same value the colour callbacks return for cells without colour.
QColor Bgr(int farbe) { return farbe < 0 ? QColor() : kib::ColorFromBgr(farbe); }

}  // namespace

// ---------------------------------------------------------------- creation

TfOptimierung::TfOptimierung(std::function<void(QStatusBar*)> statusInfo, QWidget* parent)
    : QDialog(parent), m_statusInfo(std::move(statusInfo)) {
  setObjectName(u"fOptimierung"_s);
  setWindowTitle(kTitel);
  // The caption uses only the part of a hint after its last '|', passed through HintOnOneLine.
  // When that part is empty, the caption is just the title.
  m_hinweisTitel = new HintCaption(this, [](const QString& hinweis) {
    const QString lang = HintOnOneLine(hinweis.section(u'|', -1));
    return lang.isEmpty() ? kTitel : kTitel + u" - "_s + lang;
  });
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }
  // ErzeugeAktionen puts its menu bar and tool bar into the layout created by ErzeugeGrids and
  // fills the tool bars it named. SetupDaten needs the filter-clear actions from ErzeugeAktionen
  // for FilterLabelsZeigen, so this order must stay.
  ErzeugeGrids();
  ErzeugeAktionen();
  // This info panel stays hidden until InfoPanel or the save message gives it text.
  m_info = new QLabel(this);
  m_info->setAlignment(Qt::AlignCenter);
  m_info->setFrameStyle(QFrame::Box | QFrame::Raised);
  m_info->setAutoFillBackground(true);
  m_info->hide();
  SetupDaten();
}

// Stores the window bounds, the height of the splitter's first part and both grids' column states
// in KibDat.OptimierungsFenster. showEvent reads them back the next time the window opens.
TfOptimierung::~TfOptimierung() {
  tFormular& f = KibDat.OptimierungsFenster;
  FormBoundsToFormular(f, this);
  f.Aufteilung[0] = m_teiler->sizes().value(0);
  f.asgSettings[0] = m_uebersicht->columnStates();
  f.asgSettings[1] = m_wahlen->columnStates();
}

// Looks the action up among the window's children by object name and gives null when no child has
// that name.
QAction* TfOptimierung::Aktion(const QString& name) const { return findChild<QAction*>(name); }

void TfOptimierung::ErzeugeGrids() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  m_teiler = new QSplitter(Qt::Vertical, this);
  // Builds each half of the splitter: a tool bar carrying the title, a hidden plain-text label for
  // the filter description, and the layout that the grid is then added to.
  auto gruppe = [this](const QString& titel, QLabel*& label, QToolBar*& leiste) {
    auto* box = new QWidget(m_teiler);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    leiste = new QToolBar(box);
    leiste->addWidget(new QLabel(titel + u"  "_s, box));
    l->addWidget(leiste);
    label = new QLabel(box);
    label->setTextFormat(Qt::PlainText);
    label->hide();
    l->addWidget(label);
    return l;
  };
  QToolBar* uLeiste = nullptr;
  QToolBar* wLeiste = nullptr;
  QVBoxLayout* ul = gruppe(u"Kursübersicht"_s, m_uebersichtFilterLabel, uLeiste);
  m_uebersicht = new kib::KibGrid;
  ul->addWidget(m_uebersicht);
  QVBoxLayout* wl = gruppe(u"Kurswahlen"_s, m_wahlenFilterLabel, wLeiste);
  m_wahlen = new kib::KibGrid;
  wl->addWidget(m_wahlen);
  // The tool bars are named so that ErzeugeAktionen can find them with findChild and fill them
  // with their actions.
  uLeiste->setObjectName(u"UebersichtLeiste"_s);
  wLeiste->setObjectName(u"KursWahlenLeiste"_s);
  // Extra height goes to the second widget, the choices grid.
  m_teiler->setStretchFactor(1, 1);

  for (const TSpalte& s : kUebersicht) {
    kib::GridColumnOptions o;
    const QString key = QString::fromUtf16(s.key);
    // In the overview only the course limits min and max can be edited. Edits there reach
    // UebersichtZelleEingeben.
    o.readOnly = key != u"min" && key != u"max";
    if (s.zahl) {
      o.sortKind = kib::GridSortKind::Number;
      o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    m_uebersicht->addColumn(key, QString::fromUtf16(s.kopf), o);
  }
  for (const TSpalte& s : kKursWahlen) {
    kib::GridColumnOptions o;
    const QString key = QString::fromUtf16(s.key);
    // Course cells, the grade and the fixing flag are editable. Every other choices column only
    // shows data.
    o.readOnly = !(IstKursSpalte(key) || key == u"No" || key == u"Fx");
    o.hidden = key == u"ID";
    if (key == u"#") {
      o.sortKind = kib::GridSortKind::Number;
      o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    if (key == u"Fx") o.alignment = Qt::AlignCenter;
    m_wahlen->addColumn(key, QString::fromUtf16(s.kopf), o);
  }
  for (kib::KibGrid* g : {m_uebersicht, m_wahlen}) {
    g->setEditable(true);
    ApplyBildschirmFont(g);
    g->setZoom(KibDat.ZoomFaktor);
    // A value of 0 leaves the grid's own selection colour in place.
    if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
      g->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
    SetSearchFooterCaptions(g);
    g->setSearchFooterVisible(true);
    m_hinweisTitel->WatchItemView(g->view());
    // A right click on the top-left cell clears the grid's filter.
    for (auto* ecke : g->view()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
      ecke->installEventFilter(this);
  }

  // The overview colours follow KursWahlenFarbModus. Mode 0 colours the short name and max via
  // GetKursFuellFarbeBySID with 2, and min with 1. Mode 1 colours only the short name with the
  // course's colour. Any other mode colours nothing.
  m_uebersicht->setColorCallback([this](int zeile, const QString& key) {
    const QString sid = m_uebersicht->cellText(zeile, u"#"_s);
    switch (KibDat.Parameter.KursWahlenFarbModus) {
      case 0:
        if (key == u"KB" || key == u"max") return Bgr(GetKursFuellFarbeBySID(sid, 2, -1));
        if (key == u"min") return Bgr(GetKursFuellFarbeBySID(sid, 1, -1));
        return QColor();
      case 1:
        return key == u"KB" ? Bgr(GetKursFarbeBySID(sid, -1)) : QColor();
      default:
        return QColor();
    }
  });
  // The "..." button of the course and grade cells opens the chooser.
  auto* kursWahl = new ChooserCellDelegate(
      [this](const QModelIndex& index, const QString& text) {
        // The view hands over a proxy index because of sorting and filtering. The source row is
        // the index into lstKursWahlen, since KursWahlenFuellen fills source row r from list entry
        // r.
        const int zeile = m_wahlen->proxyModel()->mapToSource(index).row();
        const QString jg = zeile >= 0 && zeile < KibDat.lstKursWahlen.size()
                               ? KibDat.lstKursWahlen[zeile].Schueler.ASDJahrgang
                               : QString();
        const QString gewaehlt = KursWaehlen(text, jg);
        // A cancelled chooser gives an empty answer, and the cell then keeps the text it had.
        return gewaehlt.isEmpty() ? text : gewaehlt;
      },
      u"KursWaehlenKnopf"_s, u"Kurs wählen"_s, this);
  for (const QString& key : {u"ZW"_s, u"W1"_s, u"W2"_s, u"W3"_s})
    m_wahlen->view()->setItemDelegateForColumn(m_wahlen->columnIndex(key), kursWahl);
  auto* noteWahl = new ChooserCellDelegate(
      [](const QModelIndex&, const QString& text) {
        QString note = text;
        // WaehleNote edits the copy in place. When it answers false, the original text stays.
        return WaehleNote(note) ? note : text;
      },
      u"NoteWaehlenKnopf"_s, u"Note wählen"_s, this);
  m_wahlen->view()->setItemDelegateForColumn(m_wahlen->columnIndex(u"No"_s), noteWahl);

  // Only the four course columns are coloured, each by the course ID stored in that cell's field.
  // KursFarbe then picks the colour by mode.
  m_wahlen->setColorCallback([this](int zeile, const QString& key) {
    if (!IstKursSpalte(key) || zeile < 0 || zeile >= KibDat.lstKursWahlen.size()) return QColor();
    return KursFarbe(KursID(KibDat.lstKursWahlen[zeile], key));
  });
  m_uebersicht->setHintCallback([this](int zeile, const QString& key) {
    QString hinweis = u"Liste aller Kurse"_s;
    const bool zaehler = key == u"W1" || key == u"W2" || key == u"W3" || key == u"ZW" || key == u"Su";
    // The double-click note is added only for counter columns whose count is not zero. For
    // example, a W1 cell showing "0" gives just "Liste aller Kurse".
    if (zeile >= 0 && zaehler && OptZahl(m_uebersicht->cellText(zeile, key)) != 0)
      hinweis += u"\rDoppelklick filtert Schülerliste"_s;
    return hinweis;
  });
  m_wahlen->setHintCallback([this](int zeile, const QString& key) { return KursWahlHinweis(zeile, key); });

  QAbstractItemModel* uQuelle = m_uebersicht->proxyModel()->sourceModel();
  // Every cell of the changed range is passed on with its text taken now and handled later through
  // the event queue. While m_fuellt is set, refills end here, so only user edits reach
  // UebersichtZelleEingeben.
  connect(uQuelle, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
    if (m_fuellt) return;
    for (int r = a.row(); r <= b.row(); ++r)
      for (int c = a.column(); c <= b.column(); ++c) {
        const QString key = m_uebersicht->columnKey(c);
        const QString text = m_uebersicht->cellText(r, key);
        QMetaObject::invokeMethod(
            this, [this, r, key, text] { UebersichtZelleEingeben(r, key, text); }, Qt::QueuedConnection);
      }
  });
  QAbstractItemModel* wQuelle = m_wahlen->proxyModel()->sourceModel();
  // This is the same scheme as for the overview. KursWahlZelleEingeben may open dialogs and
  // rewrite the row, which is why it runs after the model has finished storing.
  connect(wQuelle, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
    if (m_fuellt) return;
    for (int r = a.row(); r <= b.row(); ++r)
      for (int c = a.column(); c <= b.column(); ++c) {
        const QString key = m_wahlen->columnKey(c);
        const QString text = m_wahlen->cellText(r, key);
        // The chooser a text may open must not run inside the model's store.
        QMetaObject::invokeMethod(
            this, [this, r, key, text] { KursWahlZelleEingeben(r, key, text); }, Qt::QueuedConnection);
      }
  });
  connect(m_wahlen, &kib::KibGrid::currentCellChanged, this, [this](int zeile, const QString&) {
    // This does nothing during a bulk operation, without a main window, or for a row outside the
    // list. Otherwise KibMain gets the pupil's ID and the subject short name of the assigned
    // course ZW.
    if (GruppenProzessAktiv() || !KibMain || zeile < 0 || zeile >= KibDat.lstKursWahlen.size()) return;
    const TKursWahl& w = KibDat.lstKursWahlen[zeile];
    KibMain->AktSchuelerLupe(w.Schueler.ID, GetKursFachKrzByID(w.Wuensche.ZW));
  });
  connect(m_wahlen, &kib::KibGrid::cellDoubleClicked, this, &TfOptimierung::KursWahlDoppelKlick);
  connect(m_uebersicht, &kib::KibGrid::cellDoubleClicked, this, &TfOptimierung::UebersichtDoppelKlick);
  // Each grid's filter row gets a handler per column. Typing "alle" empties that filter cell, and
  // any other text refreshes the filter labels.
  for (kib::KibGrid* g : {m_uebersicht, m_wahlen})
    for (const QString& key : g->columnKeys())
      if (QLineEdit* e = g->filterEdit(key))
        connect(e, &QLineEdit::textChanged, this, [this, g, key](const QString& text) {
          // "alle" stands for no condition.
          if (text.trimmed().compare(u"alle"_s, Qt::CaseInsensitive) == 0) {
            g->setFilterText(key, QString());
            return;
          }
          FilterLabelsZeigen();
        });

  layout->addWidget(m_teiler, 1);
  m_status = new QStatusBar(this);
  // The progress calls below look their bar up in these panels through StatusBarProgress. They
  // skip the update when no bar is found.
  CreateStatusBarPanels(m_status);
  layout->addWidget(m_status);
}

namespace {

// Each row gives an action's object name, text and shortcut. ErzeugeAktionen binds them to slots
// by name. Both Excel rows go to ExcelExport, which picks the grid by keyboard focus.
const ActionRow kAktionen[] = {
    {"Action_Optimierung", "Optimieren", "Ctrl+O", true},
    {"Action_ParameterIO", "Parameter", "", true},
    {"Action_Speicherung", "Speichern", "Ctrl+S", true},
    {"Action_NeuEinlesen", "Neu einlesen", "", true},
    {"Action_Sicherung_erstellen", "erstellen", "Alt+S", true},
    {"Action_Sicherung_einlesen", "einlesen", "", true},
    {"Action_ÜbersichtSummenBilden", "Kursübersicht: Summen bilden", "", true},
    {"Action_KursUebersichtWahlenFiltern", "Kurswahlen: Schülerliste filtern", "", true},
    {"Action_KursUebersichtStandardExport", "Standard - Export", "Ctrl+X", true},
    {"Action_KursWahlenStandardExport", "Standard - Export", "Ctrl+Alt+X", true},
    {"Action_KursUebersichtExcelExport", "MS-Excel Export", "", true},
    {"Action_KursWahlenExcelExport", "MS-Excel Export", "", true},
    {"Action_KursUebersichtPrint", "Druck", "Ctrl+P", true},
    {"Action_KursWahlenPrint", "Kurswahlen", "Ctrl+Alt+P", true},
    {"Action_KursUebersichtFilterLoeschen", "Filter löschen", "", true},
    {"Action_KursWahlenFiltern", "Kurswahlen filtern", "", true},
    {"Action_KursWahlenFilterLoeschen", "Filter löschen", "", true},
    {"Action_KursWahlenFarbigDarstellen", "Farbwahl", "", true},
    {"Action_Close", "Schließen", "", true},
};

}  // namespace

void TfOptimierung::ErzeugeAktionen() {
  auto* menue = new QMenuBar(this);
  // The menu bar goes into the layout that ErzeugeGrids created on the window.
  layout()->setMenuBar(menue);
  auto* leiste = new QToolBar(this);
  leiste->setObjectName(u"Werkzeuge"_s);
  // The main tool bar is placed at index 0 of the window layout, above the splitter.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, leiste);
  const WindowActions aktionen(this, kAktionen);
  // Binds one table row by name to a member slot of this window and returns the action for menus
  // and tool bars.
  auto aktion = [&](const char* name, void (TfOptimierung::*slot)()) {
    return aktionen.Bind(QString::fromUtf8(name), this, [this, slot] { (this->*slot)(); });
  };
  using W = TfOptimierung;
  QAction* optimieren = aktion("Action_Optimierung", &W::Optimieren);
  aktion("Action_ParameterIO", &W::ParameterIO);
  QAction* speichern = aktion("Action_Speicherung", &W::Speicherung);
  QAction* neu = aktion("Action_NeuEinlesen", &W::NeuEinlesen);
  QAction* sichern = aktion("Action_Sicherung_erstellen", &W::SicherungErstellen);
  QAction* einlesen = aktion("Action_Sicherung_einlesen", &W::SicherungEinlesen);
  aktion("Action_ÜbersichtSummenBilden", &W::UebersichtSummenBilden);
  aktion("Action_KursUebersichtWahlenFiltern", &W::KursUebersichtWahlenFiltern);
  QAction* uExport = aktion("Action_KursUebersichtStandardExport", &W::KursUebersichtStandardExport);
  QAction* wExport = aktion("Action_KursWahlenStandardExport", &W::KursWahlenStandardExport);
  QAction* uExcel = aktion("Action_KursUebersichtExcelExport", &W::ExcelExport);
  QAction* wExcel = aktion("Action_KursWahlenExcelExport", &W::ExcelExport);
  aktion("Action_KursUebersichtPrint", &W::KursUebersichtPrint);
  QAction* wDruck = aktion("Action_KursWahlenPrint", &W::KursWahlenPrint);
  m_uebersichtFilterLoeschen = aktion("Action_KursUebersichtFilterLoeschen", &W::KursUebersichtFilterLoeschen);
  aktion("Action_KursWahlenFiltern", &W::KursWahlenFiltern);
  m_wahlenFilterLoeschen = aktion("Action_KursWahlenFilterLoeschen", &W::KursWahlenFilterLoeschen);
  QAction* farbe = aktion("Action_KursWahlenFarbigDarstellen", &W::KursWahlenFarbigDarstellen);
  farbe->setToolTip(u"Farbauswahl: "_s + GetKursWahlenFarbModusText());
  farbe->setStatusTip(farbe->toolTip());
  QAction* schliessen = aktion("Action_Close", &W::Schliessen);

  QMenu* datei = menue->addMenu(u"Datei"_s);
  datei->addAction(optimieren);
  datei->addAction(neu);
  datei->addAction(speichern);
  QMenu* sicherung = datei->addMenu(u"Sicherung"_s);
  sicherung->addAction(sichern);
  sicherung->addAction(einlesen);
  QMenu* exporte = datei->addMenu(u"Export"_s);
  QMenu* eu = exporte->addMenu(u"Kursübersicht"_s);
  eu->addAction(uExport);
  eu->addAction(uExcel);
  QMenu* ew = exporte->addMenu(u"Kurswahlen"_s);
  ew->addAction(wExport);
  ew->addAction(wExcel);
  QMenu* drucken = datei->addMenu(u"Drucken"_s);
  // The Drucken menu gets its own plain entry for the overview print. The table's overview print
  // action is placed only on the overview tool bar.
  drucken->addAction(u"Kursübersicht"_s, this, &W::KursUebersichtPrint);
  drucken->addAction(wDruck);
  datei->addSeparator();
  datei->addAction(schliessen);

  QMenu* zusaetze = menue->addMenu(u"Zusätze"_s);
  // Adds a checkable entry to Zusätze that starts in state an and passes each toggle to tun.
  auto umschalter = [&](const QString& text, bool an, std::function<void(bool)> tun) {
    QAction* a = zusaetze->addAction(text);
    a->setCheckable(true);
    a->setChecked(an);
    connect(a, &QAction::toggled, this, std::move(tun));
    return a;
  };
  m_uebersichtSuche = umschalter(u"Kursübersicht: Suchbereich zeigen / verbergen"_s, true,
                                 [this](bool an) { m_uebersicht->setSearchFooterVisible(an); });
  m_wahlenSuche = umschalter(u"Kurswahlen: Suchbereich zeigen / verbergen"_s, true,
                             [this](bool an) { m_wahlen->setSearchFooterVisible(an); });
  // When a search footer is closed from its grid, the menu entry is unchecked so it stays in step.
  connect(m_uebersicht, &kib::KibGrid::searchFooterClosed, m_uebersichtSuche,
          [this] { m_uebersichtSuche->setChecked(false); });
  connect(m_wahlen, &kib::KibGrid::searchFooterClosed, m_wahlenSuche, [this] { m_wahlenSuche->setChecked(false); });
  // Turning the filter row off also clears its filters, so no hidden condition remains on the
  // rows.
  umschalter(u"Kursübersicht: Filter ein / aus"_s, false, [this](bool an) {
    m_uebersicht->setFilterRowVisible(an);
    if (!an) KursUebersichtFilterLoeschen();
    m_uebersicht->autoSizeColumns();
  });
  umschalter(u"Kurswahlen: Filter ein / aus"_s, false, [this](bool an) {
    m_wahlen->setFilterRowVisible(an);
    if (!an) KursWahlenFilterLoeschen();
    m_wahlen->autoSizeColumns();
  });
  zusaetze->addSeparator();
  zusaetze->addAction(u"Protokoll anzeigen"_s, this, &W::ProtokollAnzeigen);
  zusaetze->addAction(u"Löschen der Protokolldatei"_s, this, &W::ProtokollLoeschen);

  aktionen.FillToolBar(leiste, {"Action_Close", "Action_Optimierung", "Action_ParameterIO", "Action_NeuEinlesen",
                                "Action_Speicherung", "Action_KursWahlenFarbigDarstellen"});
  aktionen.FillToolBar(
      findChild<QToolBar*>(u"UebersichtLeiste"_s),
      {"Action_KursUebersichtStandardExport", "Action_KursUebersichtExcelExport", "Action_KursUebersichtPrint",
       "Action_ÜbersichtSummenBilden", "Action_KursUebersichtFilterLoeschen"});
  aktionen.FillToolBar(findChild<QToolBar*>(u"KursWahlenLeiste"_s),
                       {"Action_KursWahlenStandardExport", "Action_KursWahlenExcelExport", "Action_KursWahlenPrint",
                        "Action_KursWahlenFiltern", "Action_KursWahlenFilterLoeschen"});
  // The filter-clear actions stay hidden until FilterLabelsZeigen finds a filter to describe.
  m_uebersichtFilterLoeschen->setVisible(false);
  m_wahlenFilterLoeschen->setVisible(false);
}

// ---------------------------------------------------------------- data

void TfOptimierung::SetupDaten() {
  // Loads course data and choices afresh, sets the compare IDs before each load, builds the
  // totals, drops the special filter and refills both grids and the labels.
  HourGlass warten;
  KibDat.KursDatenCompareID = u'A';
  if (DMKib) DMKib->GetDicKursDaten(false);
  KibDat.KursWahlenCompareID = u'K';
  if (DMKib) DMKib->GetLstKursWahlen(0, true);
  // This copy is the baseline handed to WriteBackKursWahlen on saving. Only a reload or a
  // committed save replaces it.
  m_loaded = KibDat.lstKursWahlen;
  dicKursDatenSummenBilden();
  m_filter = {};
  UebersichtFuellen();
  KursWahlenFuellen();
  FilterLabelsZeigen();
}

// Recounts the totals in dicKursDaten and rewrites the whole overview.
void TfOptimierung::SummenBilden() {
  dicKursDatenSummenBilden();
  UebersichtFuellen();
}

void TfOptimierung::NeuZaehlenUndZeigen() {
  SummenBilden();
  // The choice texts do not depend on the totals, so the choices grid is only recoloured, not
  // refilled.
  m_wahlen->refreshColors();
}

// First counts the visible courses to size the grid, then writes one row per visible course in the
// dictionary's order. m_fuellt is set throughout so that the dataChanged signals from setCell
// queue no edits.
void TfOptimierung::UebersichtFuellen() {
  m_fuellt = true;
  const int aktZeile = m_uebersicht->currentSourceRow();
  const QString aktKey = m_uebersicht->currentKey();
  m_uebersicht->beginUpdate();
  int n = 0;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
    if (k.SichtBar) ++n;
  m_uebersicht->setRowCount(n);
  int r = 0;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
    if (!k.SichtBar) continue;
    const tKursSummen& s = k.Summen;
    const QString zellen[] = {Zahl(k.ID), k.KurzBez,   Zahl(s.Differenz), Zahl(s.ZW),  Zahl(s.W1),    Zahl(s.W2),
                              Zahl(s.W3), Zahl(s.Sum), Zahl(k.Min),       Zahl(k.Max), s.Status,      k.LehrerKrz,
                              k.Tag,      k.Ort,       k.Zusatzkraft,     k.FachKrz,   k.ASDJahrgang, k.ZeugnisBez};
    int c = 0;
    // Pairs the cell values with the keys of kUebersicht by position.
    for (const TSpalte& sp : kUebersicht) m_uebersicht->setCell(r, QString::fromUtf16(sp.key), zellen[c++]);
    ++r;
  }
  m_uebersicht->endUpdate();
  // The current cell is restored by source row and key only if that row still exists. For example,
  // with 10 rows before and 8 now, a current row 9 is not restored.
  if (aktZeile >= 0 && aktZeile < n) m_uebersicht->setCurrentCell(aktZeile, aktKey);
  m_fuellt = false;
}

// Resets only min and max of one row to the stored values, which undoes a refused edit. The course
// is found through the ID in the row's "#" cell.
void TfOptimierung::UebersichtZeileFuellen(int zeile) {
  const auto k = KibDat.dicKursDaten.constFind(m_uebersicht->cellText(zeile, u"#"_s).toInt());
  if (k == KibDat.dicKursDaten.constEnd()) return;
  // The earlier flag value is restored at the end, so this also works inside a full refill without
  // clearing m_fuellt early.
  const bool vorher = m_fuellt;
  m_fuellt = true;
  m_uebersicht->setCell(zeile, u"min"_s, Zahl(k->Min));
  m_uebersicht->setCell(zeile, u"max"_s, Zahl(k->Max));
  m_fuellt = vorher;
}

// Gives one source row per list entry, so source row and list index match. The special filter is
// applied again afterwards because the rows were rewritten.
void TfOptimierung::KursWahlenFuellen() {
  m_fuellt = true;
  const int aktZeile = m_wahlen->currentSourceRow();
  const QString aktKey = m_wahlen->currentKey();
  m_wahlen->beginUpdate();
  m_wahlen->setRowCount(KibDat.lstKursWahlen.size());
  for (int r = 0; r < KibDat.lstKursWahlen.size(); ++r) KursWahlZeileFuellen(r);
  m_wahlen->endUpdate();
  FilterAnwenden();
  if (aktZeile >= 0 && aktZeile < KibDat.lstKursWahlen.size()) m_wahlen->setCurrentCell(aktZeile, aktKey);
  m_fuellt = false;
}

// "#" shows the 1-based position in the list, the course cells show short names looked up by ID,
// and the hidden ID cell holds the pupil's ID.
void TfOptimierung::KursWahlZeileFuellen(int r) {
  const bool vorher = m_fuellt;
  m_fuellt = true;
  const TKursWahl& w = KibDat.lstKursWahlen[r];
  m_wahlen->setCell(r, u"#"_s, Zahl(r + 1));
  m_wahlen->setCell(r, u"N"_s, w.Schueler.Nachname);
  m_wahlen->setCell(r, u"V"_s, w.Schueler.Vorname);
  m_wahlen->setCell(r, u"K"_s, w.Schueler.Klasse);
  for (const QString& key : {u"ZW"_s, u"W1"_s, u"W2"_s, u"W3"_s})
    m_wahlen->setCell(r, key, GetKursKurzBezByID(KursID(w, key)));
  m_wahlen->setCell(r, u"No"_s, w.Note);
  // This "+" is the text that KursWahlZelleEingeben reads back for the fixing flag.
  m_wahlen->setCell(r, u"Fx"_s, w.Fixiert ? u"+"_s : u"-"_s);
  m_wahlen->setCell(r, u"ID"_s, Zahl(w.Schueler.ID));
  m_fuellt = vorher;
}

QColor TfOptimierung::KursFarbe(int kursID) const {
  // An ID of zero or below means no course and gives no colour. The modes match the overview's
  // short-name colours.
  if (kursID <= 0) return QColor();
  const QString sid = Zahl(kursID);
  switch (KibDat.Parameter.KursWahlenFarbModus) {
    case 0:
      return Bgr(GetKursFuellFarbeBySID(sid, 2, -1));
    case 1:
      return Bgr(GetKursFarbeBySID(sid, -1));
    default:
      return QColor();
  }
}

// The hint is built from the pupil's name and a line, then a heading plus the course hint for a
// course column, or the class hint for K. An empty cell, or a column without a heading, stops
// after the name part.
QString TfOptimierung::KursWahlHinweis(int zeile, const QString& key) const {
  if (zeile < 0 || zeile >= KibDat.lstKursWahlen.size())
    return u"Liste aller Schüler mit Kurswünschen bzw. einer Kurszuweisung"_s;
  const TKursWahl& w = KibDat.lstKursWahlen[zeile];
  QString hinweis = w.Schueler.Nachname + u", "_s + w.Schueler.Vorname + u"\rKurswünsche bzw. Kurszuweisung"_s;
  if (m_wahlen->cellText(zeile, key).isEmpty()) return hinweis;
  if (key == u"K") return hinweis + u"\rKlasse:\r"_s + GetKlasseHintByKrz(w.Schueler.Klasse);
  const QString titel = key == u"W1"   ? u"1. Wunsch:\r"_s
                        : key == u"W2" ? u"2. Wunsch:\r"_s
                        : key == u"W3" ? u"3. Wunsch:\r"_s
                        : key == u"ZW" ? u"Zuweisung:\r"_s
                                       : QString();
  if (titel.isEmpty()) return hinweis;
  return hinweis + u"\r"_s + titel + GetKursHintBySID(Zahl(KursID(w, key)));
}

// ---------------------------------------------------------------- editing

void TfOptimierung::UebersichtZelleEingeben(int zeile, const QString& key, const QString& text) {
  // Only min and max are handled here. Any other overview column is ignored, and so is a row
  // outside the grid or an invisible course.
  if (key != u"min" && key != u"max") return;
  if (zeile < 0 || zeile >= m_uebersicht->rowCount()) return;
  auto k = KibDat.dicKursDaten.find(m_uebersicht->cellText(zeile, u"#"_s).toInt());
  if (k == KibDat.dicKursDaten.end() || !k->SichtBar) return;
  const bool isMin = key == u"min";
  const int alt = isMin ? k->Min : k->Max;
  const int v = OptZahl(text);
  // The edit is refused during a bulk operation, when the text equals the stored value, or when
  // OptGrenzeErlaubt rejects the new bound against the current min and max. The row is then reset.
  // For example, typing "5" where min is already 5 only refills the row.
  if (GruppenProzessAktiv() || text.trimmed() == Zahl(alt) || !OptGrenzeErlaubt(isMin, v, k->Min, k->Max)) {
    UebersichtZeileFuellen(zeile);
    return;
  }
  (isMin ? k->Min : k->Max) = v;
  // A copy is taken before the recount, which works on dicKursDaten, so that the iterator k is not
  // used afterwards. EditKursDaten gets the changed course.
  const tKursDaten kurs = *k;
  NeuZaehlenUndZeigen();
  if (DMKib) DMKib->EditKursDaten(kurs, u'e');
}

QString TfOptimierung::KursWaehlen(const QString& text, const QString& jahrgang) {
  // A set KursWaehler replaces the interactive chooser, for example in tests.
  if (KursWaehler) return KursWaehler(text, jahrgang);
  return WaehleKursOderKeinen(text, jahrgang, false);
}

void TfOptimierung::KursWahlZelleEingeben(int zeile, const QString& key, const QString& text) {
  if (zeile < 0 || zeile >= KibDat.lstKursWahlen.size()) return;
  TKursWahl& w = KibDat.lstKursWahlen[zeile];
  // Each path ends by refilling the row from the list. This undoes refused input and shows
  // accepted input in its stored form.
  auto zurueck = [&] { KursWahlZeileFuellen(zeile); };
  // During a bulk operation nothing changes. A fixed row accepts only a change to Fx.
  if (GruppenProzessAktiv() || (w.Fixiert && key != u"Fx")) return zurueck();
  if (key == u"Fx") {
    // Any text other than "+" clears the fixing. For example, "x" leaves the row unfixed and the
    // cell shows "-".
    w.Fixiert = text.trimmed() == u"+";
    return zurueck();
  }
  if (key == u"No") {
    bool gueltig = false;
    // If OptNote does not accept the text, the grade chooser opens with it. Cancelling the chooser
    // leaves the stored grade unchanged.
    QString note = OptNote(text, gueltig);
    if (!gueltig && !WaehleNote(note)) return zurueck();
    w.Note = note;
    return zurueck();
  }
  if (!IstKursSpalte(key)) return zurueck();
  QString t = text;
  // A typed assignment is first resolved by OptZuweisungsText against the three wish cells of the
  // same row.
  if (key == u"ZW")
    t = OptZuweisungsText(text, m_wahlen->cellText(zeile, u"W1"_s), m_wahlen->cellText(zeile, u"W2"_s),
                          m_wahlen->cellText(zeile, u"W3"_s));
  t = t.trimmed();
  // An empty text leaves the ID at 0, which clears the course from that field.
  int kursID = 0;
  if (!t.isEmpty()) {
    const QString jg = w.Schueler.ASDJahrgang;
    // When a chooser hook is set and the pattern is ambiguous for the year group, the hook
    // decides. Otherwise WaehleKursZuMuster does. An empty answer reverts the row.
    const QString name = KursWaehler && KursMusterMehrdeutig(t, jg) ? KursWaehler(t, jg) : WaehleKursZuMuster(t, jg);
    if (name.trimmed().isEmpty()) return zurueck();
    kursID = GetKursSIDByKurzBez(name).toInt();
    if (kursID <= 0) {
      // No course of that name: the user picks one; none picked changes nothing.
      kursID = GetKursSIDByKurzBez(KursWaehlen(name, jg)).toInt();
      if (kursID <= 0) return zurueck();
    }
  }
  // KursWahlZeileFuellen below may have moved the list: take the row anew.
  TKursWahl& wahl = KibDat.lstKursWahlen[zeile];
  int& feld = KursFeld(wahl, key);
  // Totals are recounted only when the stored ID actually changed.
  const bool geaendert = feld != kursID;
  feld = kursID;
  zurueck();
  if (geaendert) NeuZaehlenUndZeigen();
}

// Works only when the parameter DoppelKlickFilter is on. Name, class and grade cells filter by
// their text, and Fx toggles the fixing. A wish cell becomes the assignment unless it is empty, is
// already the assignment, or the row is fixed.
void TfOptimierung::KursWahlDoppelKlick(int zeile, const QString& key) {
  if (GruppenProzessAktiv() || !KibDat.Parameter.DoppelKlickFilter) return;
  if (zeile < 0 || zeile >= KibDat.lstKursWahlen.size()) return;
  TKursWahl& w = KibDat.lstKursWahlen[zeile];
  if (key == u"K" || key == u"N" || key == u"V" || key == u"No") {
    KursWahlenFiltern();
  } else if (key == u"Fx") {
    w.Fixiert = !w.Fixiert;
    KursWahlZeileFuellen(zeile);
  } else if (key == u"W1" || key == u"W2" || key == u"W3") {
    const int kursID = KursID(w, key);
    if (kursID <= 0 || kursID == w.Wuensche.ZW || w.Fixiert) return;
    w.Wuensche.ZW = kursID;
    KursWahlZeileFuellen(zeile);
    NeuZaehlenUndZeigen();
  }
}

void TfOptimierung::UebersichtDoppelKlick(int zeile, const QString&) {
  // KursUebersichtWahlenFiltern reads the grid's current cell rather than the clicked position.
  if (zeile >= 0) KursUebersichtWahlenFiltern();
}

// ---------------------------------------------------------------- filters

void TfOptimierung::asgKursWahlenSetFilter(const QString& key, const QString& wert) {
  // m_filter is built from the column key, its header and the value. The lookup lets OptFilterFuer
  // read the headers of other columns.
  m_filter =
      OptFilterFuer(key, m_wahlen->headerText(key), wert, [this](const QString& k) { return m_wahlen->headerText(k); });
  FilterAnwenden();
}

// Hides every row whose cell texts fail m_filter. The grid's own filter row applies on top of
// this.
void TfOptimierung::FilterAnwenden() {
  m_wahlen->beginUpdate();
  for (int r = 0; r < m_wahlen->rowCount(); ++r)
    m_wahlen->setRowHidden(r, !OptFilterPasst(m_filter, [&](const QString& k) { return m_wahlen->cellText(r, k); }));
  m_wahlen->endUpdate();
  FilterLabelsZeigen();
}

// The label shows the special filter's text followed by each non-empty filter-row cell as "header
// = text", joined with " und ". For example, no special filter and "5a" under Kl. give "Filter:
// Kl. = 5a".
void TfOptimierung::FilterLabelsZeigen() {
  auto zeilenFilter = [](kib::KibGrid* g) {
    QStringList teile;
    // A hidden filter row counts as no filter, even when it still holds text.
    if (!g->isFilterRowVisible()) return teile;
    for (const QString& key : g->columnKeys())
      if (!g->filterText(key).isEmpty()) teile << g->headerText(key) + u" = "_s + g->filterText(key);
    return teile;
  };
  auto zeigen = [](QLabel* label, QAction* loeschen, QString text, const QStringList& weitere) {
    if (!weitere.isEmpty()) text = (text.isEmpty() ? u"Filter: "_s : text + u" und "_s) + weitere.join(u" und "_s);
    label->setText(text);
    label->setVisible(!text.isEmpty());
    loeschen->setVisible(!text.isEmpty());
  };
  zeigen(m_uebersichtFilterLabel, m_uebersichtFilterLoeschen, QString(), zeilenFilter(m_uebersicht));
  zeigen(m_wahlenFilterLabel, m_wahlenFilterLoeschen, OptFilterText(m_filter), zeilenFilter(m_wahlen));
}

std::function<bool(int)> TfOptimierung::SichtbarFilter() const {
  // An empty function means no restriction, so the run takes every pupil. Otherwise the set holds
  // the pupil IDs of rows that are visible in the view.
  if (m_filter.leer() && m_wahlen->visibleRowCount() == m_wahlen->rowCount()) return {};
  QSet<int> sichtbar;
  for (int r = 0; r < m_wahlen->rowCount() && r < KibDat.lstKursWahlen.size(); ++r)
    if (m_wahlen->viewRowOf(r) >= 0) sichtbar.insert(KibDat.lstKursWahlen[r].Schueler.ID);
  return [sichtbar](int schuelerID) { return sichtbar.contains(schuelerID); };
}

void TfOptimierung::KursUebersichtWahlenFiltern() {
  if (GruppenProzessAktiv()) return;
  const int zeile = m_uebersicht->currentSourceRow();
  const QString key = m_uebersicht->currentKey();
  if (zeile < 0) return;
  // Only counter columns lead to a filter. The value is the course's short name from KB, with the
  // column key saying which field it is matched in.
  if (key != u"ZW" && key != u"W1" && key != u"W2" && key != u"W3" && key != u"Su") return;
  asgKursWahlenSetFilter(key, m_uebersicht->cellText(zeile, u"KB"_s));
}

void TfOptimierung::KursWahlenFiltern() {
  if (GruppenProzessAktiv()) return;
  const int zeile = m_wahlen->currentSourceRow();
  const QString key = m_wahlen->currentKey();
  static const QStringList kFilterbar = {u"ZW"_s, u"W1"_s, u"W2"_s, u"W3"_s, u"K"_s, u"N"_s, u"V"_s, u"No"_s, u"Fx"_s};
  // The filter needs a current row and one of these columns, and it uses that cell's text as the
  // value.
  if (zeile < 0 || !kFilterbar.contains(key)) return;
  asgKursWahlenSetFilter(key, m_wahlen->cellText(zeile, key));
}

void TfOptimierung::KursUebersichtFilterLoeschen() {
  m_uebersicht->clearFilters();
  FilterLabelsZeigen();
}

void TfOptimierung::KursWahlenFilterLoeschen() {
  if (GruppenProzessAktiv()) return;
  // Clears the special filter as well as the filter row, then shows every row again through
  // FilterAnwenden.
  m_filter = {};
  m_wahlen->clearFilters();
  FilterAnwenden();
}

// ---------------------------------------------------------------- the run

void TfOptimierung::Optimieren() {
  if (GruppenProzessAktiv()) return;
  TOptKontext kontext;
  // The window serves as display and progress target. IstSichtbar limits the run to the pupils
  // left visible by the filters.
  kontext.Anzeige = this;
  kontext.Fortschritt = this;
  kontext.IstSichtbar = SichtbarFilter();
  // A set Lauf hook replaces the question and the run in OptimierungStarten.
  if (Lauf)
    Lauf(kontext);
  else
    OptimierungStarten(kontext);
}

void TfOptimierung::LaufBeginn() {
  // The wait cursor lives in a member so that it lasts from this call until LaufEnde.
  m_laufWarten = std::make_unique<HourGlass>();
  // The footers' visibility is remembered before they are hidden, so that LaufEnde can restore it.
  m_sucheUebersichtVorher = m_uebersicht->isSearchFooterVisible();
  m_sucheWahlenVorher = m_wahlen->isSearchFooterVisible();
  m_uebersicht->setSearchFooterVisible(false);
  m_wahlen->setSearchFooterVisible(false);
}

void TfOptimierung::LaufEnde() {
  m_uebersicht->setSearchFooterVisible(m_sucheUebersichtVorher);
  m_wahlen->setSearchFooterVisible(m_sucheWahlenVorher);
  // The grids show the result once, at the end.
  UebersichtFuellen();
  KursWahlenFuellen();
  m_laufWarten.reset();
}

// Empty text hides the panel, and any other text shows it.
void TfOptimierung::InfoPanel(const QString& text) {
  if (text.isEmpty())
    HideInfoPanel(m_info);
  else
    ShowInfoPanel(this, m_info, text);
}

// A hidden panel reports empty text even if its label still holds the last text.
QString TfOptimierung::InfoPanelText() const { return m_info->isHidden() ? QString() : m_info->text(); }

void TfOptimierung::ProgressPosition(int position) {
  if (QProgressBar* bar = StatusBarProgress(m_status)) bar->setValue(position);
}

// Processes pending events so the window repaints and reacts during a run.
void TfOptimierung::Anzeigen() { QCoreApplication::processEvents(); }

void TfOptimierung::StartProgress__(int maximum, const QString& hinweis) {
  if (QProgressBar* bar = StatusBarProgress(m_status)) {
    // The maximum is at least 1, because QProgressBar with a range of 0 to 0 shows a busy
    // indicator. For example, maximum 0 gives the range 0 to 1.
    bar->setRange(0, std::max(maximum, 1));
    bar->setValue(0);
  }
  InfoPanel(hinweis);
}

void TfOptimierung::AdvanceProgress__(const QString&) {
  // Each step adds one. The text passed in is ignored.
  if (QProgressBar* bar = StatusBarProgress(m_status)) bar->setValue(bar->value() + 1);
}

void TfOptimierung::StoppProgress__() {
  if (QProgressBar* bar = StatusBarProgress(m_status)) bar->setValue(0);
  InfoPanel(QString());
}

// ---------------------------------------------------------------- actions

void TfOptimierung::ParameterIO() {
  if (GruppenProzessAktiv()) return;
  if (!ShowParameterDialogAndSave()) return;
  // The colour callbacks read the parameters each time they draw, so recolouring both grids is
  // enough after a saved change.
  m_uebersicht->refreshColors();
  m_wahlen->refreshColors();
}

void TfOptimierung::Speicherung() {
  if (GruppenProzessAktiv()) return;
  if (ShowTaskMessage(u"Daten der Optimierung in Datenbank speichern\r\rund bestehende Kurswahlen überschreiben?"_s,
                      mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  if (!DMKib) return;
  // WriteBackKursWahlen gets the baseline m_loaded and the current list.
  KursWahlenWriteBack saved;
  {
    HourGlass warten;
    saved = DMKib->WriteBackKursWahlen(this, m_loaded, KibDat.lstKursWahlen,
                                       u"Übertragen aller Optimierungsdaten nach Kurswahlen - bitte warten ..."_s);
  }
  // Without a commit the panel, which the write may have used, is hidden, and m_loaded stays as it
  // was.
  if (!saved.committed) {
    HideInfoPanel(m_info);
    return;
  }
  // Rows stored anew keep their IDs, so a second save changes them
  // instead of storing them twice.
  for (auto it = saved.newIDs.cbegin(); it != saved.newIDs.cend(); ++it) KibDat.lstKursWahlen[it.key()].ID = it.value();
  // The stored state becomes the new baseline for the next save.
  m_loaded = saved.loaded;
  // The protocol line is out of sight: the window says itself that it saved,
  // for a few seconds unless another text took the panel meanwhile.
  const QString gespeichert = saved.conflicts.isEmpty() && saved.ambiguous.isEmpty()
                                  ? u"Alle Optimierungsdaten wurden gespeichert."_s
                                  : u"Die übrigen Optimierungsdaten wurden gespeichert."_s;
  InfoPanel(gespeichert);
  // The timer is tied to m_info and hides the panel only if it still shows this message.
  QTimer::singleShot(5000, m_info, [this, gespeichert] {
    if (m_info->text() == gespeichert) HideInfoPanel(m_info);
  });
}

void TfOptimierung::NeuEinlesen() {
  if (GruppenProzessAktiv()) return;
  if (ShowTaskMessage(u"Daten aus Datenbank erneut einlesen\r\rund bestehende Optimierungsdaten überschreiben?"_s,
                      mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  // A reload drops all unsaved edits together with the special filter.
  SetupDaten();
}

void TfOptimierung::SicherungErstellen() {
  // Nothing is written for an empty list. The file name comes from the database file name and the
  // current time and is placed in ArchivPath.
  if (GruppenProzessAktiv() || KibDat.lstKursWahlen.isEmpty()) return;
  const QString name = BackupFileName(KibDat.KibDBDateiname, NowDateTime());
  const QString datei = KibDat.ArchivPath + name;
  QString fehler;
  bool geschrieben = false;
  {
    HourGlass warten;
    geschrieben = WriteBackup(datei, KibDat.lstKursWahlen, &fehler);
  }
  if (!geschrieben) {
    ShowTaskMessage(u"Die Sicherungsdatei '"_s + datei + u"' konnte nicht geschrieben werden."_s +
                        (fehler.isEmpty() ? QString() : u"\r\r"_s + fehler),
                    mtError, mbOK);
    return;
  }
  ShowTaskMessage(u"Der Optimierungsstand wurde gesichert!"_s, mtInformation, mbOK);
  AddProtokollEintrag(u"Sicherung erstellen: Die Optimierung: wurde gesichert nach: "_s + name);
}

void TfOptimierung::SicherungEinlesen() {
  if (GruppenProzessAktiv()) return;
  const QStringList dateien = ListBackups(KibDat.ArchivPath, KibDat.KibDBDateiname);
  QStringList zeilen;
  for (const QString& d : dateien) zeilen << BackupChooserRow(d);
  QString wahl;
  // The chooser answers the index of the chosen row as text. A failed conversion or an index out
  // of range does nothing.
  if (!AuswahlDialog(zeilen, u"Sicherungsdatei wählen"_s, QString(), wahl, false, 0, 0, {}, {}, {}, {}, -2, false,
                     u"Sj. / Abschnitt;Datum;Uhrzeit"_s))
    return;
  bool ok = false;
  const int i = wahl.toInt(&ok);
  if (!ok || i < 0 || i >= dateien.size()) return;
  const QString datei = KibDat.ArchivPath + dateien[i];
  if (ShowTaskMessage(u"Sollen die Optimierungsdaten durch die Sicherungsdatei:\r"_s + datei + u"\rersetzt werden?"_s,
                      mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  BackupReadResult gelesen;
  {
    HourGlass warten;
    gelesen = ReadBackup(datei, KibDat.dicSchueler);
  }
  if (!gelesen.Fehler.isEmpty()) {
    ShowTaskMessage(gelesen.Fehler, mtError, mbOK);
    return;
  }
  // A backup without choices and without missing pupils leaves the current data in place.
  if (gelesen.Wahlen.isEmpty() && gelesen.FehlendeSchueler.isEmpty()) return;
  // The list is replaced by the choices read. Pupils missing from the planning data are left out
  // and reported by ID.
  KibDat.lstKursWahlen = gelesen.Wahlen;
  if (!gelesen.FehlendeSchueler.isEmpty()) {
    QStringList ids;
    for (int id : gelesen.FehlendeSchueler) ids << Zahl(id);
    ShowTaskMessage(
        u"Die Kurswahlen folgender Schüler wurden nicht übernommen, da die Schüler in den "
        u"Planungsdaten fehlen (Schüler-ID):\r\r"_s +
            ids.join(u", "_s),
        mtWarning, mbOK);
  }
  HourGlass warten;
  // Course data is reloaded and totals rebuilt for the new choices. m_loaded stays as last loaded
  // or saved.
  if (DMKib) DMKib->GetDicKursDaten(false);
  dicKursDatenSummenBilden();
  m_filter = {};
  UebersichtFuellen();
  KursWahlenFuellen();
}

void TfOptimierung::UebersichtSummenBilden() {
  if (GruppenProzessAktiv()) return;
  SummenBilden();
}

void TfOptimierung::KursUebersichtStandardExport() {
  if (GruppenProzessAktiv()) return;
  if (GridStandardExport(m_uebersicht, QLatin1Char(' '), QString()))
    AddProtokollEintrag(u"Kursoptimierung: Datenexport: Daten wurden exportiert (Standard - Format)"_s);
}

void TfOptimierung::KursWahlenStandardExport() {
  if (GruppenProzessAktiv()) return;
  if (GridStandardExport(m_wahlen, QLatin1Char(' '), QString()))
    AddProtokollEintrag(u"Kursoptimierung: Datenexport: Daten wurden exportiert (Standard - Format)"_s);
}

kib::KibGrid* TfOptimierung::FokusGrid() const {
  QWidget* fokus = QApplication::focusWidget();
  // Gives the overview when the focused widget lies inside it. Otherwise, and also when nothing
  // has focus, it gives the choices grid.
  return fokus && m_uebersicht->isAncestorOf(fokus) ? m_uebersicht : m_wahlen;
}

void TfOptimierung::ExcelExport() {
  if (GruppenProzessAktiv()) return;
  kib::KibGrid* grid = FokusGrid();
  const QString datei = GetProgramTempDir() +
                        (grid == m_uebersicht ? u"Optimierung-KursUebersicht.xls"_s : u"Optimierung-KursWahlen.xls"_s);
  // A TGruppenProzess is held for the duration of the export.
  TGruppenProzess busy;
  GridExcelExport(
      grid->snapshot(), datei,
      ExcelExportMessage{u"Kursoptimierung: Daten-Export"_s, u"Daten wurden nach\r%1\rexportiert."_s,
                         u"MS-Excel - Format"_s,
                         u"Kursoptimierung: Datenexport: Daten wurden nach %1 exportiert (MS-Excel - Format)"_s});
}

void TfOptimierung::KursUebersichtPrint() {
  if (GruppenProzessAktiv()) return;
  TGruppenProzess busy;
  if (GridDrucken(m_uebersicht->snapshot(), kTitel, this))
    AddProtokollEintrag(u"Kursoptimierungsdaten wurden gedruckt"_s);
}

void TfOptimierung::KursWahlenPrint() {
  if (GruppenProzessAktiv()) return;
  TGruppenProzess busy;
  if (GridDrucken(m_wahlen->snapshot(), kTitel, this)) AddProtokollEintrag(u"Kursoptimierungsdaten wurden gedruckt"_s);
}

void TfOptimierung::KursWahlenFarbigDarstellen() {
  if (GruppenProzessAktiv()) return;
  // The colour mode is stepped through NextGridColourMode for both grids and the colour action.
  NextGridColourMode({m_uebersicht, m_wahlen}, Aktion(u"Action_KursWahlenFarbigDarstellen"_s));
}

void TfOptimierung::ProtokollAnzeigen() {
  if (GruppenProzessAktiv()) return;
  // The protocol file is ProtPath followed by OptProtDatei.
  const QString datei = KibDat.ProtPath + KibDat.OptProtDatei;
  if (QFileInfo::exists(datei))
    ShellOpenFiles(datei);
  else
    ShowTaskMessage(u"Protokolldatei <"_s + datei + u"> nicht gefunden"_s, mtInformation, mbOK);
}

void TfOptimierung::ProtokollLoeschen() {
  if (GruppenProzessAktiv()) return;
  const QString datei = KibDat.ProtPath + KibDat.OptProtDatei;
  if (!QFileInfo::exists(datei)) {
    ShowTaskMessage(u"Protokolldatei "_s + datei + u" nicht gefunden!"_s, mtError, mbOK);
    return;
  }
  if (ShowDestructiveMessage(u"Protokolldatei löschen?"_s, mtConfirmation, mbYes | mbNo) != mrYes) return;
  // The protocol entry is written only when the removal succeeded.
  if (QFile::remove(datei)) AddProtokollEintrag(u"Protokolldatei "_s + datei + u" wurde gelöscht."_s);
}

void TfOptimierung::Schliessen() {
  if (GruppenProzessAktiv()) return;
  done(QDialog::Accepted);
}

void TfOptimierung::HinweisZeigen(const QString& hinweis) { m_hinweisTitel->Show(hinweis); }

// ---------------------------------------------------------------- window

void TfOptimierung::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placement, splitter sizes and column states are applied only on the first show of this window.
  if (FensterIstAusgerichtet) return;
  FensterIstAusgerichtet = true;
  const tFormular& f = KibDat.OptimierungsFenster;
  PlaceWindow(this, f);
  if (f.Aufteilung[0] > 0) {
    // The total is at least the stored height plus one, so the lower part keeps at least 1. For
    // example, a stored 300 with a splitter height of 200 gives the sizes 300 and 1.
    const int gesamt = std::max(m_teiler->height(), f.Aufteilung[0] + 1);
    m_teiler->setSizes({f.Aufteilung[0], gesamt - f.Aufteilung[0]});
  }
  SetGridColumnStates(m_uebersicht, f.asgSettings[0]);
  SetGridColumnStates(m_wahlen, f.asgSettings[1]);
  StartStatusBarClock(m_status);
  // The caller's callback can fill the status bar once the panels exist.
  if (m_statusInfo) m_statusInfo(m_status);
}

void TfOptimierung::closeEvent(QCloseEvent* event) {
  // The window cannot be closed while a bulk operation runs.
  if (GruppenProzessAktiv()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfOptimierung::reject() {
  QWidget* fokus = focusWidget();
  if (fokus && fokus != m_wahlen->view() && m_wahlen->view()->isAncestorOf(fokus)) {
    // An open cell editor: Esc only ends the editing.
    m_wahlen->view()->setFocus();
    return;
  }
  if (GruppenProzessAktiv()) return;
  QDialog::reject();
}

bool TfOptimierung::eventFilter(QObject* watched, QEvent* event) {
  // A right click on a corner button of either grid clears that grid's filters. For the choices
  // grid it also clears the special filter and hides the filter row.
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    if (m_uebersicht->view()->isAncestorOf(qobject_cast<QWidget*>(watched))) {
      KursUebersichtFilterLoeschen();
      return true;
    }
    if (m_wahlen->view()->isAncestorOf(qobject_cast<QWidget*>(watched))) {
      KursWahlenFilterLoeschen();
      m_wahlen->setFilterRowVisible(false);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShowOptimierung(std::function<void(QStatusBar*)> statusInfo) {
  // The colour mode is saved before the window opens and restored after it closes, so mode changes
  // made in the window last only while it is open.
  const int farbModus = KibDat.Parameter.KursWahlenFarbModus;
  {
    // Loading the working set and filling the grids is the long part of
    // opening; the window waits for the user without the wait cursor.
    auto warten = std::make_unique<HourGlass>();
    TfOptimierung fenster(std::move(statusInfo));
    // The wait cursor covers loading and filling in the constructor and ends before the modal
    // loop.
    warten.reset();
    kib::RunModal(fenster);
  }
  KibDat.Parameter.KursWahlenFarbModus = farbModus;
}
