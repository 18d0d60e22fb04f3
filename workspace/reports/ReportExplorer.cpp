/*
 * Lets the user mark classes or courses in two tabbed grids, pick a report template file per tab,
 * and print, design or create templates. Printing loads the template, builds a data source from
 * the marked rows and the course-choice pipelines, renders it, and hands the result to a
 * replaceable output function that opens a print preview by default. Widget pointers are filled
 * while each page is built, so the constructor must build both pages before filling the grids or
 * restoring the sort option. Window placement and the chosen files and sort option are kept in
 * KibDat.
 */
#include "workspace/reports/ReportExplorer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/FileQuestion.h"
#include "ui/GridDisplaySettings.h"
#include "ui/HintCaption.h"
#include "ui/WaitCursor.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/reports/ReportDesigner.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Default report output. The preview window is placed from KibDat.ReportExplorerfenster before it
// opens, and its bounds are written back after it closes, so its position carries over to the next
// preview.
void Vorschau(kib::ReportResult& bericht, const kib::ReportTemplate& vorlage) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(kib::ReportPageLayout(vorlage, bericht));
  printer.setDocName(vorlage.title);
  QPrintPreviewDialog vorschau(&printer);
  vorschau.setWindowTitle(vorlage.title);
  PlaceWindow(&vorschau, KibDat.ReportExplorerfenster);
  // Laying out and printing the pages is long work of its own; between
  // them the preview waits for the user with the normal cursor.
  QObject::connect(&vorschau, &QPrintPreviewDialog::paintRequested, &vorschau, [&bericht](QPrinter* p) {
    HourGlass warten;
    // The preview emits paintRequested for each repaint, such as a zoom or page-setup change, so
    // the report is printed again onto the printer it passes in.
    kib::PrintReport(bericht, *p);
  });
  kib::RunModal(vorschau);
  FormBoundsToFormular(KibDat.ReportExplorerfenster, &vorschau);
}

// A function-local static, so the output is set up on first use and keeps any replacement set
// through SetReportAusgabe for the rest of the run.
ReportOutput& Ausgabe() {
  static ReportOutput a = &Vorschau;
  return a;
}

// Builds a grid from (name, caption) pairs. The first column is the editable mark checkbox, every
// later column is read-only, and the second column is right-aligned. A highlight colour of 0 in
// the settings keeps the grid's own selection colour.
kib::KibGrid* NeuesGrid(QWidget* parent, const QList<std::pair<QString, QString>>& spalten) {
  auto* g = new kib::KibGrid(parent);
  ApplyBildschirmFont(g);
  g->setZoom(KibDat.ZoomFaktor);
  if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
    g->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  for (int i = 0; i < spalten.size(); ++i) {
    kib::GridColumnOptions o;
    o.readOnly = i > 0;
    o.checkBox = i == 0;
    if (i == 1) o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    g->addColumn(spalten[i].first, spalten[i].second, o);
  }
  g->setEditable(true);
  return g;
}

// The filter of a file field: "Text (*.ext)|*.EXT" as a dialog filter that
// finds the extension in any case.
QString DialogFilter(const QString& text, const QString& ext) {
  // The extension is listed as given, in upper case and in lower case: for "rKL" the result is
  // "Klassen-Reportdatei (*.rKL *.RKL *.rkl)".
  return text + u" ("_s + u"*."_s + ext + u" *."_s + ext.toUpper() + u" *."_s + ext.toLower() + u")"_s;
}

}  // namespace

// Returns the output that was active so a caller can restore it later. An empty function falls
// back to the preview rather than leaving printing with no output.
ReportOutput SetReportAusgabe(ReportOutput ausgabe) {
  ReportOutput alt = Ausgabe();
  Ausgabe() = ausgabe ? std::move(ausgabe) : ReportOutput(&Vorschau);
  return alt;
}

QString ReportDateiDialog(bool speichern, const QString& titel, const QString& ordner, const QString& filter) {
  FileQuestion frage;
  frage.title = titel;
  frage.folder = ordner;
  frage.filter = filter;
  frage.save = speichern;
  return AskFileName(nullptr, frage);
}

// Slashes, backslashes and dots are removed from the login so it cannot point into another folder.
// For example, login "x.y" gives IniPath + "xy_RB.INI".
QString ReportDesignerIniDatei() {
  QString login = KibDat.BenutzerDaten.B_LoginName;
  login.remove(u'/').remove(u'\\').remove(u'.');
  return KibDat.IniPath + login + u"_RB.INI"_s;
}

// Order matters. Seite fills m_klassen, m_kurse, both file edits and m_sortierung, so the grid
// fills, setText calls and SetSortierung below must come after both pages exist.
TfKibExplorerDruck::TfKibExplorerDruck(QWidget* parent) : QDialog(parent) {
  setObjectName(u"fKibExplorerDruck"_s);
  setWindowTitle(u"Report-Explorer"_s);
  auto* layout = new QVBoxLayout(this);
  m_seiten = new QTabWidget(this);
  layout->addWidget(m_seiten);
  m_seiten->addTab(Seite(dmKlassen), u"Klassen"_s);
  m_seiten->addTab(Seite(dmKurse), u"Kurse"_s);
  FuelleKlassen();
  FuelleKurse();
  m_seiten->setCurrentIndex(0);
  m_designerIni = ReportDesignerIniDatei();
  m_dateiKlassen->setText(KibDat.Klassenreportdatei);
  m_dateiKurse->setText(KibDat.Kursereportdatei);
  SetSortierung(KibDat.KursReportSortierung);
  // The title shows the current hint on one line after "Report-Explorer - ", and falls back to the
  // bare title when there is no hint.
  m_hinweisTitel = new HintCaption(this, [](const QString& hinweis) {
    const QString text = HintOnOneLine(hinweis);
    return text.isEmpty() ? u"Report-Explorer"_s : u"Report-Explorer - "_s + text;
  });
}

TfKibExplorerDruck::~TfKibExplorerDruck() = default;

// Builds one tab and stores its grid, "alle" checkbox and file edit in the members for that mode.
// Only the course page gets the sort group.
QWidget* TfKibExplorerDruck::Seite(tDruckModus modus) {
  auto* seite = new QWidget(this);
  auto* l = new QVBoxLayout(seite);
  auto* alle = new QCheckBox(u"alle"_s, seite);
  alle->setStatusTip(u"Alle Zeilen markieren oder die Markierung aufheben"_s);
  l->addWidget(alle);
  kib::KibGrid* grid;
  if (modus == dmKlassen) {
    grid = m_klassen = NeuesGrid(seite, {{u"M"_s, QString()},
                                         {u"#"_s, u"#"_s},
                                         {u"Ken"_s, u"Ken."_s},
                                         {u"Bez"_s, u"Bezeichnung"_s},
                                         {u"KL"_s, u"KL."_s},
                                         {u"StvKL"_s, u"Stv. KL."_s},
                                         {u"Jg"_s, u"Jg."_s}});
    m_alleKlassen = alle;
  } else {
    grid = m_kurse = NeuesGrid(seite, {{u"M"_s, QString()},
                                       {u"ID"_s, u"ID"_s},
                                       {u"Bez"_s, u"Bez."_s},
                                       {u"Art"_s, u"Art"_s},
                                       {u"Fach"_s, u"Fach"_s},
                                       {u"Lk"_s, u"Lk."_s},
                                       {u"Zk"_s, u"Zk."_s},
                                       {u"ZB"_s, u"Zeugnisbez."_s},
                                       {u"Zuw"_s, u"Zuw."_s}});
    m_alleKurse = alle;
  }
  grid->setObjectName(modus == dmKlassen ? u"asgKlassen"_s : u"asgKurse"_s);
  // Toggling "alle" sets or clears the mark on every row that exists at that moment. It does not
  // watch single-row changes, so it can disagree with the grid afterwards.
  connect(alle, &QCheckBox::toggled, grid, [grid](bool an) {
    for (int r = 0; r < grid->rowCount(); ++r) grid->setChecked(r, u"M"_s, an);
  });
  l->addWidget(grid, 1);

  auto* dateiZeile = new QHBoxLayout;
  auto* label = new QLabel(u"&Reportdatei"_s, seite);
  auto* datei = new QLineEdit(seite);
  datei->setObjectName(modus == dmKlassen ? u"edKlassenReportdatei"_s : u"edKurseReportdatei"_s);
  datei->setStatusTip(u"Reportdatei wählen"_s);
  label->setBuddy(datei);
  auto* waehlen = new QToolButton(seite);
  waehlen->setText(u"..."_s);
  waehlen->setStatusTip(datei->statusTip());
  connect(waehlen, &QToolButton::clicked, this, [this, modus] { DateiWaehlen(modus); });
  dateiZeile->addWidget(label);
  dateiZeile->addWidget(datei, 1);
  dateiZeile->addWidget(waehlen);
  l->addLayout(dateiZeile);
  (modus == dmKlassen ? m_dateiKlassen : m_dateiKurse) = datei;

  if (modus == dmKurse) {
    auto* box = new QGroupBox(u"Sortierung"_s, seite);
    box->setStatusTip(u"Sortierreihenfolge wählen (\"Klasse, Nachname, Vorname\" oder \"Nachname, Vorname\")"_s);
    auto* bl = new QHBoxLayout(box);
    // Button ids 0 and 1 are the values that Sortierung returns and ReportKurswahlenZeilen
    // interprets, where 1 means names only.
    m_sortierung = new QButtonGroup(this);
    int i = 0;
    for (const QString& t : {u"Kl., Name, Vorn."_s, u"Name, Vorn."_s}) {
      auto* rb = new QRadioButton(t, box);
      rb->setStatusTip(box->statusTip());
      m_sortierung->addButton(rb, i++);
      bl->addWidget(rb);
    }
    l->addWidget(box);
  }

  auto* knoepfe = new QHBoxLayout;
  auto knopf = [&](const QString& text, const QString& hinweis, auto slot) {
    auto* b = new QPushButton(text, seite);
    // The caption doubles as the object name so that Knopf can find the button with findChild.
    b->setObjectName(text);
    b->setStatusTip(hinweis);
    b->setToolTip(hinweis);
    connect(b, &QPushButton::clicked, this, slot);
    knoepfe->addWidget(b);
  };
  knopf(u"Drucken"_s, u"Ausgabe auf einen Drucker"_s, &TfKibExplorerDruck::Drucken);
  knopf(u"Designer"_s, u"Report-Designer aufrufen"_s, &TfKibExplorerDruck::Designer);
  knopf(u"Neu"_s, u"Neue Reportdatei anlegen"_s, &TfKibExplorerDruck::Neu);
  knoepfe->addStretch(1);
  // Closing goes through reject and therefore through done, which saves the window bounds.
  knopf(u"Schließen"_s, u"Dialog schließen"_s, &QDialog::reject);
  l->addLayout(knoepfe);
  return seite;
}

// Rows are sorted by class code. stable_sort keeps the dictionary's order among equal codes. Only
// the first row starts marked, and "#" is the 1-based row position. An empty dictionary leaves an
// empty grid.
void TfKibExplorerDruck::FuelleKlassen() {
  QList<tKlasse> klassen = KibDat.dicKlassen.values();
  std::stable_sort(klassen.begin(), klassen.end(),
                   [](const tKlasse& a, const tKlasse& b) { return a.Kuerzel < b.Kuerzel; });
  m_klassen->beginUpdate();
  m_klassen->setRowCount(static_cast<int>(klassen.size()));
  for (int r = 0; r < klassen.size(); ++r) {
    const tKlasse& k = klassen[r];
    m_klassen->setChecked(r, u"M"_s, r == 0);
    m_klassen->setCell(r, u"#"_s, QString::number(r + 1));
    m_klassen->setCell(r, u"Ken"_s, k.Kuerzel);
    m_klassen->setCell(r, u"Bez"_s, k.Bezeichnung);
    m_klassen->setCell(r, u"KL"_s, k.KlassenlehrerKrz);
    m_klassen->setCell(r, u"StvKL"_s, k.StvKlassenlehrerKrz);
    m_klassen->setCell(r, u"Jg"_s, k.ASDJahrgang);
  }
  m_klassen->endUpdate();
  m_klassen->autoSizeColumns(4);
}

void TfKibExplorerDruck::FuelleKurse() {
  QList<tKursDaten> kurse = KibDat.dicKursDaten.values();
  std::stable_sort(kurse.begin(), kurse.end(),
                   [](const tKursDaten& a, const tKursDaten& b) { return a.KurzBez < b.KurzBez; });
  m_kurse->beginUpdate();
  m_kurse->setRowCount(static_cast<int>(kurse.size()));
  for (int r = 0; r < kurse.size(); ++r) {
    const tKursDaten& k = kurse[r];
    // As with the classes, only the first course starts marked.
    m_kurse->setChecked(r, u"M"_s, r == 0);
    m_kurse->setCell(r, u"ID"_s, QString::number(k.ID));
    m_kurse->setCell(r, u"Bez"_s, k.KurzBez);
    m_kurse->setCell(r, u"Art"_s, k.KursArt);
    m_kurse->setCell(r, u"Fach"_s, k.FachKrz);
    m_kurse->setCell(r, u"Lk"_s, k.LehrerKrz);
    m_kurse->setCell(r, u"Zk"_s, k.Zusatzkraft);
    m_kurse->setCell(r, u"ZB"_s, k.ZeugnisBez);
    // A choice count of zero or less shows as an empty cell rather than "0".
    m_kurse->setCell(r, u"Zuw"_s, k.Summen.ZW > 0 ? QString::number(k.Summen.ZW) : QString());
  }
  m_kurse->endUpdate();
  m_kurse->autoSizeColumns(4);
}

// Tab 1 is the course page. Any other index, including -1 with no tab, counts as class mode.
tDruckModus TfKibExplorerDruck::DruckModus() const { return m_seiten->currentIndex() == 1 ? dmKurse : dmKlassen; }

// checkedId is -1 when no button is checked, and that maps to option 0.
int TfKibExplorerDruck::Sortierung() const { return std::max(0, m_sortierung->checkedId()); }

void TfKibExplorerDruck::SetSortierung(int index) {
  // Any index other than 1 selects option 0, so stored values outside 0 and 1 still check a
  // button.
  if (QAbstractButton* b = m_sortierung->button(index == 1 ? 1 : 0)) b->setChecked(true);
}

QPushButton* TfKibExplorerDruck::Knopf(tDruckModus modus, const QString& caption) const {
  return m_seiten->widget(modus == dmKlassen ? 0 : 1)->findChild<QPushButton*>(caption);
}

// Called once for each database master row while Quelle builds the source. The row is matched to
// the grid by class code or course ID as text. A master with no grid row is left out.
bool TfKibExplorerDruck::Markiert(const kib::ReportRow& master) const {
  if (DruckModus() == dmKlassen) {
    // The first grid row with the class's code decides.
    const QString klasse = master.value(u"Klasse"_s);
    for (int r = 0; r < m_klassen->rowCount(); ++r)
      if (m_klassen->cellText(r, u"Ken"_s) == klasse) return m_klassen->isChecked(r, u"M"_s);
    return false;
  }
  const QString id = master.value(u"ID"_s);
  for (int r = 0; r < m_kurse->rowCount(); ++r)
    if (m_kurse->cellText(r, u"ID"_s) == id && m_kurse->isChecked(r, u"M"_s)) return true;
  return false;
}

kib::ReportSource TfKibExplorerDruck::Quelle() const {
  kib::ReportSource q;
  // Without a data module the source stays empty and the report renders with no rows.
  if (!DMKib) return q;
  const tDruckModus modus = DruckModus();
  q.master = ReportMasterZeilen(DMKib->conKib, modus, [this](const kib::ReportRow& z) { return Markiert(z); });
  const int sortierung = Sortierung();
  // The mode and sort option are captured by value when Quelle runs, so later changes in the
  // dialog do not affect a render already set up. The data module is checked again at each call.
  q.detail = [modus, sortierung](const kib::ReportRow& m) {
    return DMKib ? ReportKurswahlenZeilen(DMKib->conKib, modus, m, sortierung) : QList<kib::ReportRow>();
  };
  ReportSchuldaten(DMKib->conKib, q.school, q.schoolLogo);
  return q;
}

// Each check stops with its own message before any work starts: no file name, no such file, then a
// template that fails to load, whose message is shown above the file path.
void TfKibExplorerDruck::Drucken() {
  const QString datei = Reportdatei(DruckModus())->text().trimmed();
  if (datei.isEmpty()) {
    ShowTaskMessage(u"Reportdatei nicht festgelegt!"_s, mtError, mbOK);
    return;
  }
  if (!QFileInfo(datei).isFile()) {
    ShowTaskMessage(u"Reportdatei nicht gefunden!"_s, mtError, mbOK);
    return;
  }
  kib::ReportTemplate vorlage;
  QString fehler;
  if (!kib::LoadReportTemplate(datei, vorlage, &fehler)) {
    ShowTaskMessage(fehler + u"\r\r"_s + datei, mtError, mbOK);
    return;
  }
  // Only the choices are a detail pipeline; any other template lists the
  // master rows.
  if (vorlage.detail.compare(QString::fromUtf16(kReportKurswahlen), Qt::CaseInsensitive) != 0) vorlage.detail.clear();
  // Reading every marked class's or course's choices and laying out the
  // pages takes seconds on a large school.
  HourGlass warten;
  kib::ReportResult bericht = kib::RenderReport(vorlage, Quelle());
  // The rendered result goes to whatever output is installed, which is the preview unless
  // SetReportAusgabe replaced it.
  Ausgabe()(bericht, vorlage);
}

// A missing or unset file returns without a message, unlike Drucken. When the database is closed,
// the field lists are passed empty.
void TfKibExplorerDruck::Designer() {
  const QString datei = Reportdatei(DruckModus())->text().trimmed();
  if (datei.isEmpty() || !QFileInfo(datei).isFile()) return;
  QStringList masterFelder;
  if (DMKib && DMKib->conKib.isOpen())
    masterFelder = DMKib->conKib.columnNames(DruckModus() == dmKlassen ? u"Klassen"_s : u"Kurse"_s);
  QStringList schulFelder;
  if (DMKib && DMKib->conKib.isOpen()) schulFelder = DMKib->conKib.columnNames(u"EigeneSchule"_s);
  TfReportDesigner designer(datei, DruckModus(), masterFelder, schulFelder, m_designerIni, this);
  if (designer.Geladen()) ShowReportDesigner(designer);
}

// The chosen file gets the matching extension if it has none. The shipped master is copied only
// when the target does not exist yet, so choosing an existing file just selects it and leaves it
// unchanged.
void TfKibExplorerDruck::Neu() {
  const bool klassen = DruckModus() == dmKlassen;
  const QString master =
      KibDat.VorlagenPath + QString::fromLatin1(klassen ? kKlassenReportVorlage : kKursReportVorlage);
  QString datei =
      ReportDateiDialog(true, u"Neue Reportdatei anlegen"_s, KibDat.ReportPath,
                        klassen ? u"Klassenwahlen (*.rkl *.rKL *.RKL)"_s : u"Kurswahlen (*.rku *.rKU *.RKU)"_s);
  if (datei.isEmpty()) return;
  if (QFileInfo(datei).suffix().isEmpty()) datei += klassen ? u".rKL"_s : u".rKU"_s;
  if (!QFileInfo::exists(datei) && QFileInfo::exists(master)) {
    // File access is adjusted only after a copy that succeeded.
    if (CopyFileChecked(master, datei, false)) ApplyFileAccess(datei, FileAccessFor(datei));
  }
  // The edit changes only if a file now exists, so a failed copy leaves the previous choice in
  // place.
  if (QFileInfo::exists(datei)) Reportdatei(DruckModus())->setText(datei);
}

void TfKibExplorerDruck::DateiWaehlen(tDruckModus modus) {
  const QString filter = modus == dmKlassen ? DialogFilter(u"Klassen-Reportdatei"_s, u"rKL"_s)
                                            : DialogFilter(u"Kurse-Reportdatei"_s, u"rKu"_s);
  const QString datei = ReportDateiDialog(false, u"Reportdatei"_s, KibDat.ReportPath, filter);
  // A cancelled dialog returns an empty name and leaves the field unchanged.
  if (!datei.isEmpty()) Reportdatei(modus)->setText(datei);
}

void TfKibExplorerDruck::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placement runs only on the first show, so hiding and showing the dialog again keeps the user's
  // position.
  if (m_ausgerichtet) return;
  PlaceWindow(this, KibDat.ExplorerdruckFenster);
  m_ausgerichtet = true;
}

void TfKibExplorerDruck::done(int result) {
  // Every way of closing, whether accept, reject or Schließen, passes through done, so the bounds
  // are saved in each case.
  FormBoundsToFormular(KibDat.ExplorerdruckFenster, this);
  QDialog::done(result);
}

void ShowReportExplorer() {
  TfKibExplorerDruck fenster;
  kib::RunModal(fenster);
  // The dialog still lives on the stack after RunModal returns, so its widgets can be read here.
  KibDat.Klassenreportdatei = fenster.Reportdatei(dmKlassen)->text();
  KibDat.Kursereportdatei = fenster.Reportdatei(dmKurse)->text();
  KibDat.KursReportSortierung = fenster.Sortierung();
}
