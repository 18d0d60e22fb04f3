/*
 * Shows a read-only modal window with two tab pages. "Summen" is filled from
 * KursStatSummenTabelle(KibDat.Statistik); "Kurse / Klassen" comes from KlassenKursVerteilung over
 * course data, classes and course choices. DatenSetup turns each GridTable, whose row 0 holds the
 * captions, into unsortable grid columns and rows. The sort box re-sorts KibDat.lstKursDaten and
 * rebuilds both pages. Excel export, print and standard export act on the grid of the page shown,
 * and the window's bounds are kept in KibDat.StatFenster.
 */
#include "workspace/dialogs/CourseStatistics.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/base/FileUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/CourseStatisticsTables.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridExcelExport.h"
#include "ui/GridExport.h"
#include "ui/HintCaption.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Both grids share this look. A selection colour of 0 in the parameters leaves the grid's default
// colour.
kib::KibGrid* NeuesGrid(QWidget* parent, const QString& name) {
  auto* g = new kib::KibGrid(parent);
  g->setObjectName(name);
  g->setStatusTip(u"Summenwerte"_s);
  g->setToolTip(g->statusTip());
  ApplyBildschirmFont(g);
  g->setZoom(KibDat.ZoomFaktor);
  if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
    g->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  SetSearchFooterCaptions(g);
  return g;
}

// One row per action; both pages' tool bars show them all.
const ActionRow kAktionen[] = {
    {"Action_SummenExcelExport", "Excel Export", "", true, "Export in eine Microsoft Excel-Datei"},
    {"Action_SummenPrint", "Drucken", "", true, "Ausgabe auf einen Drucler"},
    {"Action_SummenStandardExport", "Export", "Ctrl+X", true, "Export der Daten in verschiedene Dateiformate"},
    {"Action_Close", "Schließen", "", true, "Dialog schließen"},
};

}  // namespace

// The window opens on page index 1, "Kurse / Klassen", after DatenSetup has filled both pages.
TFKursStat::TFKursStat(QWidget* parent) : QDialog(parent) {
  setObjectName(u"FKursStat"_s);
  setStatusTip(u"Kursstatistik"_s);

  auto* layout = new QVBoxLayout(this);
  m_seiten = new QTabWidget(this);
  layout->addWidget(m_seiten);

  const WindowActions aktionen(this, kAktionen);
  aktionen.Bind(u"Action_SummenExcelExport"_s, this, [this] { SummenExcelExport(); });
  aktionen.Bind(u"Action_SummenPrint"_s, this, [this] { SummenPrint(); });
  aktionen.Bind(u"Action_SummenStandardExport"_s, this, [this] { SummenStandardExport(); });
  aktionen.Bind(u"Action_Close"_s, this, [this] { reject(); });

  // One WindowActions fills both tool bars, so both pages show the same actions bound above.
  auto seite = [&](const QString& titel) {
    auto* w = new QWidget(m_seiten);
    auto* l = new QVBoxLayout(w);
    auto* leiste = new QToolBar(w);
    aktionen.FillToolBar(
        leiste, {"Action_SummenExcelExport", "Action_SummenPrint", "Action_SummenStandardExport", "Action_Close"});
    l->addWidget(leiste);
    m_seiten->addTab(w, titel);
    return l;
  };
  QVBoxLayout* summen = seite(u"Summen"_s);
  m_summen = NeuesGrid(this, u"asgSummen"_s);
  summen->addWidget(m_summen, 1);
  QVBoxLayout* verteilung = seite(u"Kurse / Klassen"_s);
  m_sortierung = new QComboBox(this);
  m_sortierung->setObjectName(u"cbSortierung"_s);
  m_sortierung->addItems({u"Kursbezeichnung"_s, u"Kurssortierwert"_s});
  m_sortierung->setStatusTip(u"Reihenfolge der Kurse: Bezeichung oder Sortierwert"_s);
  m_sortierung->setToolTip(m_sortierung->statusTip());
  verteilung->addWidget(m_sortierung);
  m_verteilung = NeuesGrid(this, u"asgKlassenKursVerteilung"_s);
  verteilung->addWidget(m_verteilung, 1);
  connect(m_sortierung, &QComboBox::activated, this, &TFKursStat::SortierungGewaehlt);

  // Summen columns are keyed by their caption text, so "Wert" must stay a caption of
  // KursStatSummenTabelle.
  m_summen->setColorCallback([this](int zeile, const QString&) -> QColor {
    // The group rows in the border colour.
    return m_summen->cellText(zeile, u"Wert"_s).isEmpty() ? palette().color(QPalette::Mid) : QColor();
  });
  // A hint appears only on the header (row < 0). m_kursIDs holds one entry per grid column, with
  // columns 0 and 1 being class and sum. Only c >= 2 names a course, and the size check covers the
  // two-entry list used when there is no data.
  m_verteilung->setHintCallback([this](int zeile, const QString& key) -> QString {
    if (zeile >= 0) return QString();
    const int c = m_verteilung->columnIndex(key);
    return c >= 2 && c < m_kursIDs.size() ? GetKursHintBySID(QString::number(m_kursIDs[c])) : QString();
  });
  // The caption names the period; a hint takes its place while the mouse
  // rests on a control. The window's own hint is only its name and leaves
  // the period shown, as does the mouse over nothing with a hint.
  const QString titel = u"Kursstatistik - "_s + GetLernabschnittText(u'S');
  m_hinweisTitel = new HintCaption(this, [this, titel](const QString& hinweis) {
    const QString text = HintOnOneLine(hinweis);
    return text.isEmpty() || text == statusTip() ? titel : u"Kursstatistik - "_s + text;
  });
  m_hinweisTitel->WatchItemView(m_summen->view());
  setWindowTitle(titel);
  DatenSetup();
  m_seiten->setCurrentIndex(1);
}

TFKursStat::~TFKursStat() = default;

QAction* TFKursStat::Aktion(const QString& name) const { return findChild<QAction*>(name); }

// In both tables row 0 supplies keys and captions, so table row r becomes grid row r-1. For
// example, a table of 5 rows gives a grid of 4.
void TFKursStat::DatenSetup() {
  // Page "Summen".
  const kib::GridTable summen = KursStatSummenTabelle(KibDat.Statistik);
  m_summen->beginUpdate();
  m_summen->clearColumns();
  for (int c = 0; c < summen.columnCount(); ++c) {
    kib::GridColumnOptions o;
    o.readOnly = true;
    o.sortable = false;
    o.alignment = summen.rows[0][c].alignment;
    m_summen->addColumn(summen.text(c, 0), summen.text(c, 0), o);
  }
  m_summen->setRowCount(summen.rowCount() - 1);
  for (int r = 1; r < summen.rowCount(); ++r)
    for (int c = 0; c < summen.columnCount(); ++c) m_summen->setCell(r - 1, summen.text(c, 0), summen.text(c, r));
  m_summen->endUpdate();
  m_summen->autoSizeColumns(4);

  // Page "Kurse / Klassen".
  const ClassCourseDistribution v = KlassenKursVerteilung(KibDat.lstKursDaten, KibDat.dicKlassen, KibDat.lstKursWahlen);
  // With no course data or no classes, the table built from empty inputs is shown and m_kursIDs
  // holds just the two fixed columns. The row and column hiding below is then skipped.
  const bool leer = KibDat.dicKursDaten.isEmpty() || KibDat.dicKlassen.isEmpty();
  const kib::GridTable& t = leer ? KlassenKursVerteilung({}, {}, {}).Tabelle : v.Tabelle;
  m_kursIDs = leer ? QList<int>{-1, -1} : v.KursIDs;
  m_verteilung->beginUpdate();
  m_verteilung->clearColumns();
  for (int c = 0; c < t.columnCount(); ++c) {
    kib::GridColumnOptions o;
    o.readOnly = true;
    o.sortable = false;
    o.alignment = c == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter);
    // Course columns are keyed "K" plus the table column index, so the first course column is
    // "K2". Keys therefore do not depend on course names.
    const QString key = c == 0 ? u"Kl."_s : c == 1 ? u"Sum."_s : u"K%1"_s.arg(c);
    if (c >= 1)
      if (const int farbe = KursStatKopfFarbe(t.text(c, 0), KibDat.Parameter.KursWahlenFarbModus); farbe >= 0)
        o.headerBackground = kib::ColorFromBgr(farbe);
    m_verteilung->addColumn(key, t.text(c, 0), o);
  }
  m_verteilung->setRowCount(t.rowCount() - 1);
  for (int r = 1; r < t.rowCount(); ++r) {
    for (int c = 0; c < t.columnCount(); ++c) m_verteilung->setCell(r - 1, m_verteilung->columnKey(c), t.text(c, r));
    // ZeileVerborgen is indexed by table row, header included, and value() gives false past its
    // end. SpalteVerborgen is indexed by table column.
    if (!leer) m_verteilung->setRowHidden(r - 1, v.ZeileVerborgen.value(r));
  }
  if (!leer)
    for (int c = 1; c < t.columnCount(); ++c)
      m_verteilung->setColumnHidden(m_verteilung->columnKey(c), v.SpalteVerborgen[c]);
  m_verteilung->endUpdate();
  m_verteilung->autoSizeColumns(4);
}

// Index 0 sorts by name ('K') and index 1 by sort value ('S'), matching the box's items. The
// compare ID stays set in KibDat after the window closes. The rebuild is needed because the
// distribution's columns follow the order of lstKursDaten.
void TFKursStat::SortierungGewaehlt(int index) {
  if (index == 0)
    KibDat.KursDatenCompareID = u'K';
  else if (index == 1)
    KibDat.KursDatenCompareID = u'S';
  else
    return;
  std::stable_sort(KibDat.lstKursDaten.begin(), KibDat.lstKursDaten.end(),
                   [](const tKursDaten& a, const tKursDaten& b) { return KibDat.cmpKursDaten.Compare(a, b) < 0; });
  DatenSetup();
}

kib::KibGrid* TFKursStat::SeitenGrid() const { return m_seiten->currentIndex() == 0 ? m_summen : m_verteilung; }

// The file name in the program's temp folder depends on the page, so the two exports do not
// overwrite each other.
void TFKursStat::SummenExcelExport() {
  const QString datei =
      GetProgramTempDir() +
      (m_seiten->currentIndex() == 0 ? u"Kursstatistik_Summen.xls"_s : u"Kursstatistik_Klassen-Kursverteilung.xls"_s);
  kib::GridTable t = SeitenGrid()->snapshot();
  t.hasHeader = false;  // written whole, the header row as a row of data
  GridExcelExport(t, datei,
                  ExcelExportMessage{u"Kursstatistik - Summen"_s, u"Daten wurden nach %1 exportiert!"_s,
                                     u"MS-Excel - Format"_s, QString()});
}

// The TGruppenProzess held during printing makes the busy check above stop a second start. The
// protocol line is written only when GridDrucken reports success.
void TFKursStat::SummenPrint() {
  if (GruppenProzessAktiv()) return;
  TGruppenProzess busy;
  if (GridDrucken(SeitenGrid()->snapshot(), windowTitle(), this))
    AddProtokollEintrag(u"Kursstatistikdaten wurden gedruckt"_s);
}

// The protocol line is written only when the export reports success.
void TFKursStat::SummenStandardExport() {
  if (GruppenProzessAktiv()) return;
  if (GridStandardExport(SeitenGrid(), u' ', QString()))
    AddProtokollEintrag(u"Kursstatistik: Datenexport: Daten wurden exportiert (Standard - Format)"_s);
}

// The stored bounds are applied only on the first show. done() stores them back on every way of
// closing, since the Close action also ends in done through reject.
void TFKursStat::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FensterIstAusgerichtet) return;
  PlaceWindow(this, KibDat.StatFenster);
  FensterIstAusgerichtet = true;
}

void TFKursStat::done(int result) {
  FormBoundsToFormular(KibDat.StatFenster, this);
  QDialog::done(result);
}

void ShowKursStat() {
  // The tables are counted while the window is built; it waits for the
  // user without the wait cursor.
  auto warten = std::make_unique<HourGlass>();
  TFKursStat fenster;
  warten.reset();
  kib::RunModal(fenster);
}
