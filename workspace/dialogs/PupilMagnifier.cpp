/*
 * Shows one pupil's performance and course-choice data in one window that is reused for each
 * pupil. OpenSchuelerLupe creates the window once and calls Aktualisiere, which reloads the data
 * when the pupil changes and otherwise only refills the current-period grid. Five check boxes
 * write KibDat.SchuelerLupeParameter, and Layout shows the panels from it; without Zenrol access,
 * only the course choices are shown. The overview pages are built lazily the first time a
 * non-first tab is shown for a pupil. The grade chart is redrawn on each cell or tab change,
 * either as a cross-section (bars per grade) or a longitudinal view (line over sections).
 */
#include "workspace/dialogs/PupilMagnifier.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScatterSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QValueAxis>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/output/GridExportFormats.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/Colors.h"
#include "platform/ModalRun.h"
#include "ui/GridExport.h"
#include "ui/TextEditor.h"
#include "ui/WaitCursor.h"
#include "ui/WindowStateWidgets.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/sync/PupilPerformanceData.h"

namespace {

// The one open window; the destructor and closeEvent reset it so OpenSchuelerLupe builds a fresh
// window after a close.
TFSchuelerLupe* g_lupe = nullptr;
// A close handler the host can install; when it is set, Esc and the "Schl." action call it instead
// of close().
std::function<void()>& Schliessen() {
  static std::function<void()> f;
  return f;
}

// The row-stripe colour is stored as BGR; 0 or less falls back to light grey.
QColor WechselFarbe() {
  const int bgr = KibDat.Parameter.ZeilenwechselFarbe;
  return bgr > 0 ? kib::ColorFromBgr(bgr) : QColor(240, 240, 240);
}

// All grids are read-only, select one cell and have no row header.
QTableWidget* NeuesGrid(QWidget* parent) {
  auto* g = new QTableWidget(parent);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->setVisible(false);
  g->setContextMenuPolicy(Qt::CustomContextMenu);
  // A right click sizes columns and rows to their content.
  QObject::connect(g, &QWidget::customContextMenuRequested, g, [g](const QPoint&) {
    g->resizeColumnsToContents();
    g->resizeRowsToContents();
  });
  return g;
}

// Puts a table into a grid; the overview grids have no header row and show
// their grades in a larger font.
void FuelleGrid(QTableWidget* g, const kib::GridTable& t, bool notenGross = false) {
  // clear() drops both the items and the header labels of the previous table.
  g->clear();
  const int kopf = t.hasHeader ? 1 : 0;
  g->setColumnCount(t.columnCount());
  // With a header, table row 0 becomes the column labels, so table row r is shown at grid row r -
  // 1.
  g->setRowCount(std::max(0, t.rowCount() - kopf));
  g->horizontalHeader()->setVisible(t.hasHeader);
  if (t.hasHeader) {
    QStringList labels;
    // value(0) returns an empty row for a table without rows, so no labels are set.
    for (const kib::GridCell& c : t.rows.value(0)) labels << c.text;
    g->setHorizontalHeaderLabels(labels);
  }
  // Only column 1 of a table with a header is passed to LupeAnzeigeText as the subject column;
  // tables without a header never are.
  const int fachSpalte = t.hasHeader ? 1 : 0;
  for (int r = kopf; r < t.rowCount(); ++r)
    for (int c = 0; c < t.columnCount(); ++c) {
      const kib::GridCell& cell = t.rows[r][c];
      auto* item = new QTableWidgetItem(LupeAnzeigeText(cell.text, c == fachSpalte && t.hasHeader));
      // The raw cell text is kept apart from the shown text under Qt::UserRole.
      item->setData(Qt::UserRole, cell.text);
      item->setTextAlignment(cell.alignment);
      if (cell.background.isValid()) item->setBackground(cell.background);
      if (cell.foreground.isValid()) item->setForeground(cell.foreground);
      // In the overview grids, grades sit in the even columns from table row 4 on; for example, a
      // cell at row 5, column 4 is drawn 4 points larger.
      if (notenGross && r >= 4 && c > 0 && c % 2 == 0 && !cell.text.isEmpty()) {
        QFont f = g->font();
        f.setPointSizeF(f.pointSizeF() + 4);
        item->setFont(f);
      }
      g->setItem(r - kopf, c, item);
    }
  g->resizeColumnsToContents();
  g->resizeRowsToContents();
}

QLineEdit* NurLesen(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  return e;
}

}  // namespace

// --- creation --------------------------------------------------------------------

TFSchuelerLupe::TFSchuelerLupe(QWidget* parent) : QWidget(parent, Qt::Window) {
  // Each close destroys the window, so state such as m_sid never carries over to the next opening.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8("Schülerlupe"));
  Aufbauen();
  WendeSchalterAn();
  m_pages->setCurrentIndex(0);
}

TFSchuelerLupe::~TFSchuelerLupe() {
  if (g_lupe == this) g_lupe = nullptr;
}

void TFSchuelerLupe::Aufbauen() {
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  m_toolbar = new QToolBar(this);
  QAction* schl = m_toolbar->addAction(QStringLiteral("Schl."));
  schl->setToolTip(QString::fromUtf8("Dialog schließen (Taste: Esc)"));
  connect(schl, &QAction::triggered, this, [this] {
    // Uses the host's close handler when one is set, otherwise closes the window.
    if (Schliessen())
      Schliessen()();
    else
      close();
  });
  connect(m_toolbar->addAction(QStringLiteral("Exc.")), &QAction::triggered, this, [this] { ExcelExport(); });
  connect(m_toolbar->addAction(QStringLiteral("Exp.")), &QAction::triggered, this, [this] { StandardExport(); });
  connect(m_toolbar->addAction(QStringLiteral("Druck.")), &QAction::triggered, this, [this] { DruckVorschau(); });
  QAction* bem = m_toolbar->addAction(QStringLiteral("Bem."));
  bem->setToolTip(QStringLiteral("Anzeige aller Zeugnisbemerkungen"));
  connect(bem, &QAction::triggered, this, [this] { ZeigeBemerkungen(); });
  v->addWidget(m_toolbar);

  m_schalterZeile = new QWidget(this);
  auto* sh = new QHBoxLayout(m_schalterZeile);
  sh->setContentsMargins(0, 0, 0, 0);
  // The order of these five switches must match the field lists in the toggle lambda, in
  // WendeSchalterAn and in closeEvent.
  const char* const texte[5][2] = {{"Name", "Schülername und Schülerfoto ein- bzw. ausblenden"},
                                   {"Noten", "Leistungsdaten ein- bzw. ausblenden"},
                                   {"Zeug.", "Zeugnis- / Abschluss-Daten ein- bzw. ausblenden"},
                                   {"Wahl.", "Kurswahlen ein- bzw. ausblenden"},
                                   {"Vert.", "Diagramm Notenverteilung ein- bzw. ausblenden"}};
  for (int i = 0; i < 5; ++i) {
    m_schalter[i] = new QCheckBox(QString::fromUtf8(texte[i][0]), m_schalterZeile);
    m_schalter[i]->setToolTip(QString::fromUtf8(texte[i][1]));
    sh->addWidget(m_schalter[i]);
    // A toggle stores the setting at once and relayouts. The course choices are refilled when
    // switched on, because FuelleKurswahlen skips them while they are hidden and unwanted.
    connect(m_schalter[i], &QCheckBox::toggled, this, [this, i](bool on) {
      tSchuelerLupeParameter& p = KibDat.SchuelerLupeParameter;
      bool* felder[5] = {&p.ZeigegbSchuelerInfo, &p.ZeigePCLeistungsdaten, &p.ZeigegbZAInfo, &p.ZeigegbKurswahlen,
                         &p.ZeigeChartVerteilung};
      *felder[i] = on;
      Layout();
      if (i == 3 && on) FuelleKurswahlen();
    });
  }
  sh->addStretch();
  v->addWidget(m_schalterZeile);

  m_gbSchuelerInfo = new QGroupBox(this);
  auto* nh = new QHBoxLayout(m_gbSchuelerInfo);
  auto* namen = new QVBoxLayout;
  m_nachname = new QLabel(m_gbSchuelerInfo);
  m_vorname = new QLabel(m_gbSchuelerInfo);
  // Names are data, never markup.
  m_nachname->setTextFormat(Qt::PlainText);
  m_vorname->setTextFormat(Qt::PlainText);
  QFont f = m_nachname->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() + 2);
  m_nachname->setFont(f);
  namen->addWidget(m_nachname);
  namen->addWidget(m_vorname);
  nh->addLayout(namen, 1);
  m_foto = new QLabel(m_gbSchuelerInfo);
  // The photo is scaled into a fixed 75x100 box.
  m_foto->setFixedSize(75, 100);
  m_foto->setScaledContents(true);
  nh->addWidget(m_foto);
  v->addWidget(m_gbSchuelerInfo);

  // The splitter holds, from top to bottom, the grade tabs, the chart and the course choices,
  // sharing extra height 3:2:1.
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_pcLeistungsdaten = new QWidget(m_splitter);
  auto* pv = new QVBoxLayout(m_pcLeistungsdaten);
  pv->setContentsMargins(0, 0, 0, 0);
  m_pages = new QTabWidget(m_pcLeistungsdaten);
  auto* aktuell = new QWidget(m_pages);
  auto* av = new QVBoxLayout(aktuell);
  av->setContentsMargins(0, 0, 0, 0);
  m_gridAktuell = NeuesGrid(aktuell);
  // The smallest heights leave the whole window room on a laptop screen.
  m_gridAktuell->setMinimumHeight(100);
  av->addWidget(m_gridAktuell, 1);
  m_gbZAInfo = new QGroupBox(QStringLiteral("Zeugnis / Abschluss"), aktuell);
  auto* zh = new QHBoxLayout(m_gbZAInfo);
  auto* zf = new QFormLayout;
  m_vers = NurLesen(m_gbZAInfo);
  m_abschluss = NurLesen(m_gbZAInfo);
  m_fehl = NurLesen(m_gbZAInfo);
  m_unent = NurLesen(m_gbZAInfo);
  zf->addRow(QStringLiteral("Vers.-Vermerk"), m_vers);
  zf->addRow(QStringLiteral("Abschluss"), m_abschluss);
  zf->addRow(QStringLiteral("Fehlstd."), m_fehl);
  zf->addRow(QStringLiteral("unent."), m_unent);
  zh->addLayout(zf, 1);
  m_gbLernbereich = new QGroupBox(QStringLiteral("Lernbereichsnoten"), m_gbZAInfo);
  auto* lf = new QFormLayout(m_gbLernbereich);
  m_nw = NurLesen(m_gbLernbereich);
  m_al = NurLesen(m_gbLernbereich);
  lf->addRow(QStringLiteral("NW"), m_nw);
  lf->addRow(QStringLiteral("AL"), m_al);
  zh->addWidget(m_gbLernbereich);
  av->addWidget(m_gbZAInfo);
  m_pages->addTab(aktuell, QStringLiteral("Aktuell"));
  m_tabS1 = new QWidget(m_pages);
  (new QVBoxLayout(m_tabS1))->setContentsMargins(0, 0, 0, 0);
  m_gridS1 = NeuesGrid(m_tabS1);
  m_tabS1->layout()->addWidget(m_gridS1);
  m_pages->addTab(m_tabS1, QString::fromUtf8("Übersicht"));
  m_tabS2 = new QWidget(m_pages);
  (new QVBoxLayout(m_tabS2))->setContentsMargins(0, 0, 0, 0);
  m_gridS2 = NeuesGrid(m_tabS2);
  m_tabS2->layout()->addWidget(m_gridS2);
  m_pages->addTab(m_tabS2, QString::fromUtf8("S2 - Übersicht"));
  pv->addWidget(m_pages);
  // Tab indices are fixed: 0 for the current period, 1 for the S1 overview and 2 for the S2
  // overview; AktivesGrid and m_tabellen use the same order.
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int s) { SeiteGewechselt(s); });
  for (QTableWidget* g : {m_gridS1, m_gridS2}) {
    // In cross-section mode the chart follows the current column, and in longitudinal mode the
    // current row.
    connect(g, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
      if (m_querschnittModus)
        BerechneVerteilung(col, -1);
      else
        BerechneVerteilung(-1, row);
    });
    // Lets eventFilter catch Ins and Del on these grids.
    g->installEventFilter(this);
  }

  m_chart = new QChart;
  m_chart->legend()->hide();
  m_chartView = new QChartView(m_chart, m_splitter);
  m_chartView->setRenderHint(QPainter::Antialiasing);
  m_chartView->setMinimumHeight(140);
  m_chartView->setToolTip(QStringLiteral("Notenverteilung (Doppelklick: Wechsel Querschnitt / Längsschnitt)"));
  m_chartView->setContextMenuPolicy(Qt::CustomContextMenu);
  m_chartView->installEventFilter(this);
  // Double clicks arrive at the viewport, not at the view itself, so both are filtered.
  m_chartView->viewport()->installEventFilter(this);
  m_chartMenu = new QMenu(this);
  connect(m_chartMenu->addAction(QStringLiteral("Drucken")), &QAction::triggered, this, [this] { DruckeDiagramm(); });
  connect(m_chartMenu->addAction(QStringLiteral("Zwischenablage")), &QAction::triggered, this,
          [this] { KopiereDiagramm(); });
  m_chartMenu->addSeparator();
  m_actQuer = m_chartMenu->addAction(QStringLiteral("Querschnitt"));
  m_actLaengs = m_chartMenu->addAction(QString::fromUtf8("Längsschnitt"));
  m_actQuer->setCheckable(true);
  m_actLaengs->setCheckable(true);
  m_actQuer->setChecked(true);
  // Both mode actions stay disabled until an overview is built, since page 0 only has a
  // cross-section.
  m_actQuer->setEnabled(false);
  m_actLaengs->setEnabled(false);
  connect(m_actQuer, &QAction::triggered, this, [this] { SetzeQuerschnittModus(true); });
  connect(m_actLaengs, &QAction::triggered, this, [this] { SetzeQuerschnittModus(false); });
  connect(m_chartView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { m_chartMenu->popup(m_chartView->mapToGlobal(p)); });

  m_gbKurswahlen = new QGroupBox(QStringLiteral("Kurswahlen"), m_splitter);
  (new QVBoxLayout(m_gbKurswahlen))->setContentsMargins(2, 2, 2, 2);
  m_gridKW = NeuesGrid(m_gbKurswahlen);
  m_gbKurswahlen->setMinimumHeight(100);
  m_gbKurswahlen->layout()->addWidget(m_gridKW);
  m_splitter->addWidget(m_pcLeistungsdaten);
  m_splitter->addWidget(m_chartView);
  m_splitter->addWidget(m_gbKurswahlen);
  m_splitter->setStretchFactor(0, 3);
  m_splitter->setStretchFactor(1, 2);
  m_splitter->setStretchFactor(2, 1);
  v->addWidget(m_splitter, 1);
  resize(600, 900);
}

void TFSchuelerLupe::WendeSchalterAn() {
  const tSchuelerLupeParameter& p = KibDat.SchuelerLupeParameter;
  const bool werte[5] = {p.ZeigegbSchuelerInfo, p.ZeigePCLeistungsdaten, p.ZeigegbZAInfo, p.ZeigegbKurswahlen,
                         p.ZeigeChartVerteilung};
  for (int i = 0; i < 5; ++i) {
    // Blocks the toggle lambdas so that setting the boxes neither writes the settings back nor
    // relayouts five times.
    const QSignalBlocker b(m_schalter[i]);
    m_schalter[i]->setChecked(werte[i]);
  }
  Layout();
}

void TFSchuelerLupe::Layout() {
  // Offline, the settings are ignored but kept; page 2 is hidden.
  if (m_offline) {
    // Without Zenrol only the course choices can be shown.
    m_schalterZeile->hide();
    m_gbSchuelerInfo->hide();
    m_pcLeistungsdaten->hide();
    m_chartView->hide();
    m_pages->setTabVisible(2, false);
    m_gbKurswahlen->show();
    return;
  }
  m_schalterZeile->show();
  const tSchuelerLupeParameter& p = KibDat.SchuelerLupeParameter;
  m_gbSchuelerInfo->setVisible(p.ZeigegbSchuelerInfo);
  m_pcLeistungsdaten->setVisible(p.ZeigePCLeistungsdaten);
  m_gbZAInfo->setVisible(p.ZeigegbZAInfo);
  m_gbKurswahlen->setVisible(p.ZeigegbKurswahlen);
  // The chart lives inside the performance area, so it is shown only when both switches are on.
  m_chartView->setVisible(p.ZeigePCLeistungsdaten && p.ZeigeChartVerteilung);
}

// --- opening ---------------------------------------------------------------------

void TFSchuelerLupe::WendeGridStilAn() {
  // The user's screen font and the marker-bar colour for the row being
  // worked on; a window without the focus shows its current row white.
  const QColor balken = KibDat.Parameter.MarkierungsbalkenFarbe > 0
                            ? kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe)
                            : QColor(255, 255, 0);
  // Runs on every Aktualisiere, so changed display settings reach an already open window.
  for (QTableWidget* g : {m_gridAktuell, m_gridS1, m_gridS2, m_gridKW}) {
    if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
      QFont f = g->font();
      f.setFamily(KibDat.Parameter.BildschirmFont);
      g->setFont(f);
    }
    QPalette p = g->palette();
    p.setColor(QPalette::Active, QPalette::Highlight, balken);
    p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    g->setPalette(p);
  }
  m_gridAktuell->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Without Zenrol access the pupil's grades are not loaded, and only the title and course choices
// are updated.
void TFSchuelerLupe::Aktualisiere(int schuelerID, const QString& fach) {
  WendeGridStilAn();
  m_fachMarkierung = fach;
  m_offline = KibDat.OhneZenrolZugriff;
  // Online but without a Zenrol connection, the window closes, which also destroys it.
  if (!m_offline && !IsZenrolDBConnected()) {
    close();
    return;
  }
  Layout();
  // The same pupil only refreshes the current-period grid, for example to mark a different
  // subject.
  if (schuelerID != m_sid) {
    m_sid = schuelerID;
    tSchueler s;
    const QString titel = QString::fromUtf8("Schülerdaten: ");
    const bool bekannt = GetSchuelerByID(schuelerID, s);
    setWindowTitle(titel + (bekannt ? GetSchuelerText(s) : QStringLiteral("???")));
    if (!m_offline) {
      // Filling the grids must never end a bulk operation of the caller.
      TGruppenProzess gruppe;
      GetSchuelerLeistungsdaten(schuelerID, true);
      const tSchuelerLeistungsdaten& ld = KibDat.SchuelerLeistungsdaten;
      // A pupil without a current period shows none of the previous pupil's grades.
      m_ldAktuell = ld.LAAktuell > 0 ? ld.LD[ld.LAAktuell - 1] : taSLeistungsDaten();
      // LAAktuell is 1-based: 0 means no current period, and for example 2 selects LD[1].
      m_ldAktuellAnzahl = AnzahlFaecher(m_ldAktuell);
      // Resetting this makes the next overview page or remarks request reload the full data for
      // the new pupil.
      m_uebersichtBestimmt = false;
      // The planning pupil's text names the class too; Zenrol's name stands
      // in only for a pupil the planning data does not hold.
      if (!bekannt && !ld.Name.isEmpty()) setWindowTitle(titel + ld.Name);
      m_nachname->setText(ld.NachName);
      m_vorname->setText(ld.Vorname);
      QImage foto;
      if (GetSchuelerFoto(schuelerID, foto)) {
        m_foto->setPixmap(QPixmap::fromImage(foto));
        m_foto->show();
      } else {
        m_foto->clear();
        m_foto->hide();
      }
      m_actQuer->setEnabled(false);
      m_actLaengs->setEnabled(false);
      FuelleAktuell();
      FuelleZeugnisPanel();
      m_gridS1->clear();
      m_gridS2->clear();
      m_tabellen[1] = m_tabellen[2] = kib::GridTable();
      // If an overview page is already showing, it is rebuilt at once instead of waiting for a tab
      // change.
      if (m_pages->currentIndex() != 0) BaueUebersicht();
    }
    if (!m_offline) BerechneVerteilung();
    FuelleKurswahlen();
  } else if (!m_offline) {
    FuelleAktuell();
  }
  show();
  Fokus();
}

void TFSchuelerLupe::Fokus() {
  if (!m_offline && m_pcLeistungsdaten->isVisible()) {
    if (QTableWidget* g = AktivesGrid()) {
      // The repaint makes the current row show the active marker colour once the grid gets the
      // focus.
      if (g == m_gridAktuell) g->viewport()->update();
      g->setFocus();
    }
  } else if (m_gbKurswahlen->isVisible()) {
    m_gridKW->setFocus();
  }
}

QTableWidget* TFSchuelerLupe::AktivesGrid() const {
  switch (m_pages->currentIndex()) {
    case 1:
      return m_gridS1;
    case 2:
      return m_gridS2;
    default:
      return m_gridAktuell;
  }
}

// Out-of-range pages are clamped, so for example -1 gives page 0.
const kib::GridTable& TFSchuelerLupe::SeitenTabelle(int seite) const { return m_tabellen[std::clamp(seite, 0, 2)]; }

// --- pages -----------------------------------------------------------------------

void TFSchuelerLupe::FuelleAktuell() {
  // The table is also kept for export and for the chart, which reads m_tabellen rather than the
  // grid.
  m_tabellen[0] = AktuellTabelle(m_ldAktuell, m_fachMarkierung, WechselFarbe());
  FuelleGrid(m_gridAktuell, m_tabellen[0]);
  for (int c = 0; c < m_gridAktuell->columnCount(); ++c) {
    // Tooltips are looked up by the header text, so a header not in the map gets an empty tooltip.
    static const QMap<QString, QString> hints{
        {"#", "laufende Nummer"},
        {"Fach", "Fach"},
        {"EFach", "Ersatzfach"},
        {"Note", "Note"},
        {"Kurs", "Kurs"},
        {"Art", "Kursart"},
        {"FL.", "Lehrkraft"},
        {"FZ-G", "Fehlzeiten im Fach gesamt"},
        {"FZ-U", "Fehlzeiten im Fach gesamt - davon unentschuldigt"},
        {QString::fromUtf8("Zuw."), "Zuweisung"},
        {"W.", "Warnung"},
        {QString::fromUtf8("abg."), "Fach wurde in einem anderen Lernabschnitt abgeschlossen"},
        {QString::fromUtf8("Bem."), "Bemerkung"}};
    if (QTableWidgetItem* h = m_gridAktuell->horizontalHeaderItem(c)) h->setToolTip(hints.value(h->text()));
  }
}

void TFSchuelerLupe::FuelleZeugnisPanel() {
  m_vers->setText(m_ldAktuell.VersetzungKrz);
  m_abschluss->setText(m_ldAktuell.Abschluss);
  m_fehl->setText(m_ldAktuell.FS_G);
  m_unent->setText(m_ldAktuell.FS_U);
  m_nw->setText(m_ldAktuell.LBNWNote);
  m_al->setText(m_ldAktuell.LBALNote);
  // Learning-area grades are hidden for upper-school (SII) year groups.
  m_gbLernbereich->setVisible(!IsJahrgangSII(m_ldAktuell.ASDJahrgang));
}

void TFSchuelerLupe::BaueUebersicht() {
  // Runs at most once per pupil; Aktualisiere resets the flag.
  if (m_uebersichtBestimmt || m_offline) return;
  HourGlass warten;
  // This second load replaces KibDat.SchuelerLeistungsdaten with the data the overview tables are
  // built from.
  GetSchuelerLeistungsdaten(m_sid, false);
  m_uebersichtBestimmt = true;
  const tSchuelerLeistungsdaten& ld = KibDat.SchuelerLeistungsdaten;
  const TUebersicht s1 = UebersichtTabelle(ld, u'1', WechselFarbe());
  const TUebersicht s2 = UebersichtTabelle(ld, u'2', WechselFarbe());
  m_tabellen[1] = s1.Grid;
  m_tabellen[2] = s2.Grid;
  {
    // Blocks currentChanged so that hiding tabs or switching pages here does not re-enter
    // SeiteGewechselt and redraw from half-filled tables.
    const QSignalBlocker b(m_pages);
    // An overview without subjects is hidden.
    m_pages->setTabVisible(1, !s1.Faecher.isEmpty());
    m_pages->setTabVisible(2, !s2.Faecher.isEmpty());
    if (m_pages->currentIndex() == 0 && !s2.Faecher.isEmpty()) m_pages->setCurrentIndex(2);
  }
  FuelleGrid(m_gridS1, s1.Grid, true);
  FuelleGrid(m_gridS2, s2.Grid, true);
  m_actQuer->setEnabled(true);
  m_actLaengs->setEnabled(true);
}

void TFSchuelerLupe::SeiteGewechselt(int seite) {
  if (seite != 0) {
    BaueUebersicht();
  }
  // The mode actions only apply to the overview pages.
  m_actQuer->setEnabled(seite != 0);
  m_actLaengs->setEnabled(seite != 0);
  BerechneVerteilung();
}

void TFSchuelerLupe::FuelleKurswahlen() {
  // Skips the fill while the panel is hidden and switched off; offline it always fills, since it
  // is the only panel.
  if (!m_gbKurswahlen->isVisible() && !m_offline && !KibDat.SchuelerLupeParameter.ZeigegbKurswahlen) return;
  // Without the data module there is nothing to read the choices from.
  if (!DMKib) return;
  FuelleGrid(m_gridKW, KurswahlTabelle(*DMKib, m_sid));
}

// --- chart -----------------------------------------------------------------------

void TFSchuelerLupe::BerechneVerteilung(int spalte, int zeile) {
  const int seite = m_pages->currentIndex();
  // Page 0 always shows the cross-section of the current period, whatever mode is set.
  if (seite == 0) {
    m_querschnitt = NotenQuerschnittAktuell(m_ldAktuell);
    ZeichneQuerschnitt(m_querschnitt);
    return;
  }
  QTableWidget* g = AktivesGrid();
  const kib::GridTable& t = m_tabellen[seite];
  if (m_querschnittModus) {
    // With no column given, the grid's current column is used, but at least 2; for example, no
    // current cell (-1) gives 2.
    if (spalte < 0) spalte = std::max(2, g->currentColumn());
    m_querschnitt = NotenQuerschnittUebersicht(t, spalte, 4);
    ZeichneQuerschnitt(m_querschnitt);
  } else {
    // With no row given, the current row is used, but at least 4, where the overview's grade rows
    // begin.
    if (zeile < 0) zeile = std::max(4, g->currentRow());
    m_laengsschnitt = NotenLaengsschnittUebersicht(t, zeile);
    ZeichneLaengsschnitt(m_laengsschnitt);
  }
}

void TFSchuelerLupe::NeuesChart() {
  // A fresh chart for every drawing: no axis or label of the previous kind
  // can stay behind.
  QChart* alt = m_chart;
  m_chart = new QChart;
  m_chart->legend()->hide();
  // Narrow margins: in the little height the window gives it, the value
  // axis keeps its numbers instead of eliding them.
  m_chart->layout()->setContentsMargins(0, 0, 0, 0);
  m_chart->setMargins(QMargins(4, 2, 4, 2));
  // setChart releases the old chart without deleting it, so it is deleted here after the view has
  // switched.
  m_chartView->setChart(m_chart);
  delete alt;
}

void TFSchuelerLupe::ZeichneQuerschnitt(const tNotenQuerschnitt& q) {
  NeuesChart();
  // One stacked series with a set per colour gives one bar per grade in its
  // own colour.
  auto* series = new QStackedBarSeries;
  // Grades 6/5, 4/3 and 2/1 share their group's colour.
  const std::pair<QColor, QList<int>> gruppen[] = {
      {NotenFarbe(6), {6, 5}}, {NotenFarbe(4), {4, 3}}, {NotenFarbe(2), {2, 1}}};
  QStringList kategorien;
  for (int g = 6; g >= 1; --g) kategorien << NotenWort(g);
  for (const auto& [farbe, noten] : gruppen) {
    auto* set = new QBarSet(QString());
    set->setColor(farbe);
    // Each set holds a value only for its own grades and 0 elsewhere, so every category shows one
    // coloured bar. Verteilung is indexed by grade - 1.
    for (int g = 6; g >= 1; --g) *set << (noten.contains(g) ? q.Verteilung[size_t(g - 1)] : 0);
    series->append(set);
  }
  m_chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(kategorien);
  auto* y = new QValueAxis;
  y->setLabelFormat(QStringLiteral("%d"));
  // Starting at 1 keeps the axis range non-empty when all counts are 0.
  int max = 1;
  for (int v : q.Verteilung) max = std::max(max, v);
  y->setRange(0, max);
  // At most 11 ticks; for example, a maximum of 3 gives 4 ticks (0 to 3) and a maximum of 25 gives
  // 11.
  y->setTickCount(std::min(max, 10) + 1);
  m_chart->addAxis(x, Qt::AlignBottom);
  m_chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  // A chart title is rich text; the subject in it is data.
  m_chart->setTitle(q.Titel.toHtmlEscaped());
}

void TFSchuelerLupe::ZeichneLaengsschnitt(const tNotenLaengsschnitt& l) {
  NeuesChart();
  auto* line = new QLineSeries;
  line->setColor(Qt::darkGray);
  auto* punkte = new QScatterSeries;
  punkte->setMarkerSize(10);
  // From the last point to the first, each point in its grade's colour.
  for (qsizetype i = l.Werte.size() - 1; i >= 0; --i) {
    // Points are appended in reverse, so point i of the scatter series is Werte[size - 1 - i]; the
    // colour below is set on the point just added.
    line->append(l.Werte[i].X, l.Werte[i].Note);
    punkte->append(l.Werte[i].X, l.Werte[i].Note);
    QHash<QXYSeries::PointConfiguration, QVariant> conf;
    conf[QXYSeries::PointConfiguration::Color] = NotenFarbe(l.Werte[i].Note);
    punkte->setPointConfiguration(int(punkte->count() - 1), conf);
  }
  m_chart->addSeries(line);
  m_chart->addSeries(punkte);
  // Each point is labelled on the x axis with class, year and section.
  auto* x = new QCategoryAxis;
  x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Labels use '\r' as a line break, which the axis shows as a new line.
  for (const tNotenPunkt& p : l.Werte) x->append(QString(p.Label).replace(u'\r', u'\n'), p.X);
  // The range reads the last value's X; with no values, it is 0 to 1.
  x->setRange(0, l.Werte.isEmpty() ? 1 : l.Werte.last().X + 1);
  auto* y = new QValueAxis;
  y->setRange(1, 6);
  y->setTickCount(6);
  y->setLabelFormat(QStringLiteral("%d"));
  // A reversed axis puts grade 1 at the top.
  y->setReverse(true);
  m_chart->addAxis(x, Qt::AlignBottom);
  m_chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(punkte)}) {
    s->attachAxis(x);
    s->attachAxis(y);
  }
  m_chart->setTitle(l.Titel.toHtmlEscaped());
}

// Adds up the sets of the bar series per category into six values, so each value is one grade's
// count. In longitudinal mode there are no bars and the list is empty.
QList<double> TFSchuelerLupe::Balkenwerte() const {
  QList<double> werte;
  for (QAbstractSeries* s : m_chart->series()) {
    auto* bars = qobject_cast<QStackedBarSeries*>(s);
    if (!bars) continue;
    // Reset for each bar series, so only the last one counts.
    werte = QList<double>(6, 0.0);
    for (QBarSet* set : bars->barSets())
      for (int i = 0; i < 6 && i < set->count(); ++i) werte[i] += set->at(i);
  }
  return werte;
}

// The two actions act as a radio pair, and the chart is redrawn in the new mode.
void TFSchuelerLupe::SetzeQuerschnittModus(bool querschnitt) {
  m_querschnittModus = querschnitt;
  m_actQuer->setChecked(querschnitt);
  m_actLaengs->setChecked(!querschnitt);
  BerechneVerteilung();
}

void TFSchuelerLupe::KopiereDiagramm() { QApplication::clipboard()->setImage(m_chartView->grab().toImage()); }

void TFSchuelerLupe::DruckeDiagramm() {
  QPrinter printer;
  printer.setPageOrientation(QPageLayout::Portrait);
  QPrintDialog dlg(&printer, this);
  if (kib::RunModal(dlg) != QDialog::Accepted) return;
  QPainter p(&printer);
  const QPixmap bild = m_chartView->grab();
  const QRect ziel = p.viewport();
  // The chart image is scaled to the page while keeping its aspect ratio, and placed at the top
  // left.
  p.drawPixmap(QRect(ziel.topLeft(), bild.size().scaled(ziel.size(), Qt::KeepAspectRatio)), bild);
}

// --- toolbar ---------------------------------------------------------------------

kib::GridTable TFSchuelerLupe::ExportTabelle() const { return LupeAnzeigeTabelle(m_tabellen[m_pages->currentIndex()]); }

// Returns the written file's path, or an empty string when the user declines to overwrite or the
// export fails.
QString TFSchuelerLupe::ExcelExport() {
  const int seite = m_pages->currentIndex();
  // Without a Zenrol name, the text after the first ':' of the window title is used.
  const QString name = KibDat.SchuelerLeistungsdaten.Name.isEmpty() ? windowTitle().section(u':', 1).trimmed()
                                                                    : KibDat.SchuelerLeistungsdaten.Name;
  const QString datei = LeistungsdatenExportDatei(GetProgramTempDir(), name, seite);
  if (QFile::exists(datei) &&
      ShowTaskMessage(QString::fromUtf8("Datei <%1> existiert bereits - Überschreiben ?").arg(datei), mtConfirmation,
                      mbYes | mbNo) != mrYes)
    return QString();
  QString fehler;
  if (!GridToXlsxFile(ExportTabelle(), datei, &fehler)) {
    ShowTaskMessage(QStringLiteral("Fehler beim Export nach ") + datei + QStringLiteral(": ") + fehler, mtError, mbOK);
    return QString();
  }
  ShowTaskDialog(QStringLiteral("Export"),
                 QStringLiteral("Leistungsdaten wurden nach ") + datei + QStringLiteral(" exportiert!"),
                 QStringLiteral("MS-Excel - Format"), mtInformation, mbOK);
  return datei;
}

void TFSchuelerLupe::StandardExport() { GridStandardExport(ExportTabelle(), u' ', QString()); }

void TFSchuelerLupe::DruckVorschau() {
  const kib::GridTable tabelle = ExportTabelle();
  const QString titel = windowTitle();
  // The lambda holds references to locals; this works because the preview runs modally before the
  // function returns.
  QPrintPreviewDialog dlg(this);
  connect(&dlg, &QPrintPreviewDialog::paintRequested, this,
          [&tabelle, &titel](QPrinter* printer) { PrintGridTable(tabelle, titel, *printer); });
  kib::RunModal(dlg);
}

void TFSchuelerLupe::ZeigeBemerkungen() {
  // Remarks need the full data load, which BaueUebersicht already did if the flag is set.
  if (!m_uebersichtBestimmt) GetSchuelerLeistungsdaten(m_sid, false);
  const tSchuelerLeistungsdaten& ld = KibDat.SchuelerLeistungsdaten;
  const QString titel = ld.Name + QStringLiteral(": ") + QStringLiteral("Bemerkungen");
  const QList<TBemerkungsZeile> zeilen =
      BemerkungsZeilen(ld, titel, GetBenutzerName(), NowDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
  if (zeilen.isEmpty()) {
    ShowTaskMessage(QStringLiteral("Keine Bemerkungen gefunden!"), mtInformation, mbOK);
    return;
  }
  TFTextEditor editor(this);
  editor.setWindowTitle(titel);
  QTextCursor cursor(editor.Editor()->document());
  for (const TBemerkungsZeile& z : zeilen) {
    QTextCharFormat f;
    f.setFontFamilies({z.Schrift});
    f.setFontPointSize(z.Groesse);
    f.setForeground(z.Farbe);
    cursor.insertText(z.Text, f);
    cursor.insertBlock();
  }
  // Marked unmodified, so the generated text does not count as a user edit.
  editor.Editor()->document()->setModified(false);
  kib::RunModal(editor);
}

// --- events ------------------------------------------------------------------------

void TFSchuelerLupe::closeEvent(QCloseEvent* event) {
  // Stores the window bounds and switch states for the next opening.
  FormBoundsToFormular(KibDat.SLupeFormularfenster, this);
  tSchuelerLupeParameter& p = KibDat.SchuelerLupeParameter;
  p.ZeigegbSchuelerInfo = m_schalter[0]->isChecked();
  p.ZeigePCLeistungsdaten = m_schalter[1]->isChecked();
  p.ZeigegbZAInfo = m_schalter[2]->isChecked();
  p.ZeigegbKurswahlen = m_schalter[3]->isChecked();
  p.ZeigeChartVerteilung = m_schalter[4]->isChecked();
  if (g_lupe == this) g_lupe = nullptr;
  QWidget::closeEvent(event);
}

void TFSchuelerLupe::showEvent(QShowEvent* event) {
  // The stored position is applied only on the first show, so later Aktualisiere calls do not move
  // a window the user has placed.
  if (!m_formularAngewandt) {
    m_formularAngewandt = true;
    PlaceWindow(this, KibDat.SLupeFormularfenster, WindowKind::Dialog);
  }
  QWidget::showEvent(event);
}

void TFSchuelerLupe::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (Schliessen())
      Schliessen()();
    else
      close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TFSchuelerLupe::eventFilter(QObject* watched, QEvent* event) {
  if (m_chartView && (watched == m_chartView || watched == m_chartView->viewport()) &&
      event->type() == QEvent::MouseButtonDblClick) {
    // The double click is consumed on every page but switches mode only on the overview pages.
    if (m_pages->currentIndex() != 0) SetzeQuerschnittModus(!m_querschnittModus);
    return true;
  }
  // Ins switches to longitudinal and Del to cross-section, but only on the S1 overview grid.
  if (watched == m_gridS1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Insert) {
      SetzeQuerschnittModus(false);
      return true;
    }
    if (key == Qt::Key_Delete) {
      SetzeQuerschnittModus(true);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- the single instance ---------------------------------------------------------------

void OpenSchuelerLupe(int schuelerID, const QString& fach) {
  // No pupil (-1) or planning mode opens nothing.
  if (schuelerID == -1 || KibDat.SchulDaten.PlanungsModus) return;
  // Reuses the open window, and creates a new one only after the last was closed.
  if (!g_lupe) g_lupe = new TFSchuelerLupe(nullptr);
  QPointer<TFSchuelerLupe> lupe = g_lupe;
  lupe->Aktualisiere(schuelerID, fach);
}

TFSchuelerLupe* SchuelerLupe() { return g_lupe; }

void CloseSchuelerLupe() {
  if (g_lupe) g_lupe->close();
}

// Passing an empty function restores the plain close() behaviour.
void SetSchuelerLupeSchliessen(std::function<void()> schliessen) { Schliessen() = std::move(schliessen); }
