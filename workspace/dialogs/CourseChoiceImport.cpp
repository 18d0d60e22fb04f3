/*
 * The dialog reads a CSV file of course choices into an editable grid with a check-box column, a
 * hint column and a hidden ID column. The user can tick rows, edit cells, search and replace,
 * paste and clear before storing. Einlesen parses the file into rows with LeseKWImportZeilen.
 * Pruefen runs one CourseChoiceImportCheck over the rows from the top, writing each row's hint and
 * tick and keeping its course IDs in m_ids. Uebernehmen passes the rows to
 * SpeichereKWImportZeilen, and every row without IDs in m_ids is passed unticked. While m_fuellt
 * is set, the code is changing cells itself. Only edits made outside it are re-checked by the
 * model's dataChanged handler, which also drops the row's read errors from m_lesefehler.
 */
#include "workspace/dialogs/CourseChoiceImport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSlider>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/FileQuestion.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridExport.h"
#include "ui/HintCaption.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

using namespace Qt::StringLiterals;

namespace {

// These keys are the check-box, hint and ID columns. Replace and paste never write into them.
const QString kCB = u"CB"_s;
const QString kH = u"H"_s;
const QString kID = u"ID"_s;

struct TSpalte {
  const char* key;
  const char* header;
};
// The grid's columns after the check-box column, in their first order.
const TSpalte kSpalten[] = {{"K", "Klasse"}, {"N", "Nachname"}, {"V", "Vorname"}, {"1", "W1"},      {"2", "W2"},
                            {"3", "W3"},     {"Z", "ZW"},       {"No", "Note"},   {"H", "Hinweis"}, {"ID", "ID"}};

}  // namespace

namespace {

// Only the first four actions go on the toolbar. The rest are reached through the grid's context
// menu.
const ActionRow kActions[] = {
    {"Action_KWEinlesen", "Einlesen (F5)", "F5", true, "Einlesen der Kurswahlen aus Importdatei"},
    {"Action_KWCheck", "Prüfen (F6)", "F6", true, "Angezeigte Importdaten prüfen"},
    {"Action_KWUebernehmen", "Übernehmen (F7)", "F7", true, "Übernahme der angezeigten Kurswahlen in die Datenbank"},
    {"Action_Close", "Schließen", "", true, "Dialog schließen"},
    {"Action_KWReplace", "Suchen / ersetzen", "Ctrl+H", true, "Zellinhalte suchen und ersetzen"},
    {"Action_KWFilterAn", "Filter an", "", true, "Filteranzeige aktiv"},
    {"Action_KWFilterAus", "Filter aus", "", true, "Filteranzeige aus"},
    {"Action_KWClear", "Löschen", "", true, "Importdaten löschen"},
    {"Action_KkWExport", "Export", "", true, "Daten exportieren"},
};

}  // namespace

TfKWImport::TfKWImport(const tKWImportPara& para, const tFormular& fenster, QWidget* parent)
    : QDialog(parent), m_para(para) {
  setObjectName(u"fKWImport"_s);
  setWindowTitle(u"Kurswahlenimport"_s);
  ResetGruppenProzess();

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const WindowActions actions(this, kActions);
  m_einlesen = actions.Action(u"Action_KWEinlesen"_s);
  m_pruefen = actions.Action(u"Action_KWCheck"_s);
  m_uebernehmen = actions.Action(u"Action_KWUebernehmen"_s);
  m_schliessen = actions.Action(u"Action_Close"_s);
  m_ersetzen = actions.Action(u"Action_KWReplace"_s);
  m_filterAn = actions.Action(u"Action_KWFilterAn"_s);
  m_filterAus = actions.Action(u"Action_KWFilterAus"_s);
  m_loeschen = actions.Action(u"Action_KWClear"_s);
  m_export = actions.Action(u"Action_KkWExport"_s);
  actions.FillToolBar(bar, {"Action_KWEinlesen", "Action_KWCheck", "Action_KWUebernehmen", "Action_Close"});
  connect(m_einlesen, &QAction::triggered, this, &TfKWImport::Einlesen);
  connect(m_pruefen, &QAction::triggered, this, &TfKWImport::Pruefen);
  connect(m_uebernehmen, &QAction::triggered, this, &TfKWImport::Uebernehmen);
  // ShowKWImport ignores the dialog's result, so mrClose only ends the run.
  connect(m_schliessen, &QAction::triggered, this, [this] { done(mrClose); });
  connect(m_ersetzen, &QAction::triggered, this, &TfKWImport::SuchenErsetzen);
  connect(m_filterAn, &QAction::triggered, this, &TfKWImport::FilterAn);
  connect(m_filterAus, &QAction::triggered, this, &TfKWImport::FilterAus);
  connect(m_loeschen, &QAction::triggered, this, &TfKWImport::Loeschen);
  connect(m_export, &QAction::triggered, this, &TfKWImport::Exportieren);

  auto* dateiZeile = new QHBoxLayout;
  auto* label = new QLabel(u"&Importdatei"_s, this);
  m_datei = new QLineEdit(this);
  m_datei->setObjectName(u"feImportDatei"_s);
  label->setBuddy(m_datei);
  auto* waehlen = new QToolButton(this);
  waehlen->setText(u"..."_s);
  connect(waehlen, &QToolButton::clicked, this, [this] {
    FileQuestion frage;
    frage.title = u"Importdatei"_s;
    // The chooser opens in the folder of the path already typed. An empty answer leaves the line
    // unchanged.
    frage.folder = QFileInfo(m_datei->text()).path();
    frage.filter = u"Kurswahlen (*.csv)"_s;
    const QString d = AskFileName(this, frage);
    if (!d.isEmpty()) m_datei->setText(d);
  });
  dateiZeile->addWidget(label);
  dateiZeile->addWidget(m_datei, 1);
  dateiZeile->addWidget(waehlen);

  m_zoom = new QSlider(Qt::Horizontal, this);
  m_zoom->setObjectName(u"ZoomBar"_s);
  m_zoom->setRange(-9, 20);
  m_zoom->setFixedWidth(120);
  m_zoom->setToolTip(u"Tabellendaten vergrößern / verkleinern (Strg + Numpad \"+\" /  \"- \")"_s);
  dateiZeile->addWidget(m_zoom);

  auto* gruppe = new QLabel(u"Eingelesene Kurswahlen"_s, this);
  m_grid = new kib::KibGrid(this);
  m_grid->setObjectName(u"asgKWImport"_s);
  m_grid->setEditable(true);
  m_grid->setMultiSelect(true);
  m_grid->view()->installEventFilter(this);
  // Only the hint column is coloured. Yellow means the row can be imported, green means it was
  // stored, and red with white text marks a hint starting with "Fehler:". Later tests win, so a
  // hint with both markers turns green.
  m_grid->setStyleCallback([this](int row, const QString& key, kib::GridCellStyle& s) {
    if (key != kH) return;
    const QString h = m_grid->cellText(row, kH);
    if (h.isEmpty()) return;
    if (h.contains(QLatin1String(kKannImportiertWerden))) s.background = Qt::yellow;
    if (h.contains(QLatin1String(kGespeichert))) s.background = Qt::green;
    if (h.startsWith(u"Fehler:")) {
      s.background = Qt::red;
      s.foreground = Qt::white;
    }
  });

  m_popup = new QMenu(this);
  m_popup->addAction(u"Alle markieren"_s, this, &TfKWImport::AlleMarkieren);
  m_popup->addAction(u"Keinen markieren"_s, this, &TfKWImport::KeineMarkieren);
  m_popup->addAction(u"Markierungen umkehren"_s, this, &TfKWImport::MarkierungenUmkehren);
  m_popup->addSeparator();
  for (QAction* a : {m_ersetzen, m_filterAn, m_filterAus, m_loeschen, m_export}) m_popup->addAction(a);
  connect(m_grid, &kib::KibGrid::cellRightClicked, this,
          [this](int, const QString&, const QPoint& pos) { m_popup->popup(pos); });

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(bar);
  layout->addLayout(dateiZeile);
  layout->addWidget(gruppe);
  layout->addWidget(m_grid, 1);

  auto* titel = new HintCaption(this, [](const QString& hint) {
    // The part after the last '|', or the whole hint when it has no '|', is appended to the title.
    const QString lang = hint.section(QLatin1Char('|'), -1);
    return lang.isEmpty() ? u"Kurswahlenimport"_s : u"Kurswahlenimport: "_s + lang;
  });
  titel->WatchItemView(m_grid->view());

  PlaceWindow(this, fenster);
  ApplyBildschirmFont(m_grid);
  m_grid->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  // The saved column states are read before GridEinrichten, so the first build already applies the
  // user's order.
  m_colStates = fenster.asgSettings[0];
  m_datei->setText(m_para.FN);
  GridEinrichten();
  m_zoom->setValue(fenster.ZoomFaktor);
  m_grid->setZoom(fenster.ZoomFaktor);
  // The zoom is connected only after its first value is set, so opening the dialog does not
  // autosize twice.
  connect(m_zoom, &QSlider::valueChanged, this, [this](int z) {
    m_grid->setZoom(z);
    m_grid->autoSizeColumns(10);
  });
}

// GridEinrichten empties the grid and rebuilds its columns. When columns already exist, all of
// them are shown before their states are read, so hidden columns keep their positions. ID is
// hidden again afterwards.
void TfKWImport::GridEinrichten() {
  m_fuellt = true;
  // The user's column order survives re-reading.
  if (m_grid->columnCount() > 0) {
    m_grid->showAllColumns();
    m_colStates = m_grid->columnStates();
  }
  m_grid->clearRows();
  m_grid->clearColumns();
  kib::GridColumnOptions cb;
  cb.checkBox = true;
  cb.alignment = Qt::AlignCenter;
  cb.sortable = false;
  m_grid->addColumn(kCB, QString(), cb);
  for (const TSpalte& s : kSpalten) {
    kib::GridColumnOptions o;
    o.alignment = (QLatin1String(s.key) == QLatin1String("K") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    o.readOnly = QLatin1String(s.key) == QLatin1String("H") || QLatin1String(s.key) == QLatin1String("ID");
    m_grid->addColumn(QString::fromLatin1(s.key), QString::fromLatin1(s.header), o);
  }
  if (!m_colStates.isEmpty()) m_grid->applyColumnStates(m_colStates);
  m_grid->setColumnHidden(kID, true);
  m_grid->autoSizeColumns(10);
  // The old connection is dropped before a new one is made, so one edit is never handled twice.
  disconnect(m_modell);
  if (QAbstractItemModel* m = m_grid->sourceModel())
    m_modell = connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
      if (m_fuellt) return;
      for (int c = a.column(); c <= b.column(); ++c) {
        const QString key = m_grid->columnKey(c);
        if (key == kCB || key == kH || key == kID) continue;
        QList<DoubledWish> doppelt;
        for (int r = a.row(); r <= b.row(); ++r) {
          // The user has looked at the row: its cells count as they are now.
          m_lesefehler.remove(r);
          PruefeEinzelneZeile(r, &doppelt);
        }
        MeldeDoppelteWuensche(doppelt);
        return;
      }
    });
  m_fuellt = false;
}

// Zeile leaves the course IDs unset. They come only from m_ids.
CourseChoiceImportRow TfKWImport::Zeile(int row) const {
  CourseChoiceImportRow z;
  z.Klasse = m_grid->cellText(row, u"K"_s);
  z.Nachname = m_grid->cellText(row, u"N"_s);
  z.Vorname = m_grid->cellText(row, u"V"_s);
  z.W1 = m_grid->cellText(row, u"1"_s);
  z.W2 = m_grid->cellText(row, u"2"_s);
  z.W3 = m_grid->cellText(row, u"3"_s);
  z.ZW = m_grid->cellText(row, u"Z"_s);
  z.Note = m_grid->cellText(row, u"No"_s);
  z.Hinweis = m_grid->cellText(row, kH);
  z.ID = m_grid->cellText(row, kID);
  z.markiert = m_grid->isChecked(row, kCB);
  z.Lesefehler = m_lesefehler.value(row);
  return z;
}

void TfKWImport::SetzeZeile(int row, const CourseChoiceImportRow& z) {
  // The previous m_fuellt is restored rather than cleared, so calls made inside Einlesen's fill
  // loop do not end that fill early.
  const bool vorher = m_fuellt;
  m_fuellt = true;
  m_grid->setCell(row, u"K"_s, z.Klasse);
  m_grid->setCell(row, u"N"_s, z.Nachname);
  m_grid->setCell(row, u"V"_s, z.Vorname);
  m_grid->setCell(row, u"1"_s, z.W1);
  m_grid->setCell(row, u"2"_s, z.W2);
  m_grid->setCell(row, u"3"_s, z.W3);
  m_grid->setCell(row, u"Z"_s, z.ZW);
  m_grid->setCell(row, u"No"_s, z.Note);
  m_grid->setCell(row, kH, z.Hinweis);
  m_grid->setCell(row, kID, z.ID);
  m_grid->setChecked(row, kCB, z.markiert);
  m_fuellt = vorher;
}

// PruefeZeile checks a copy of the row and writes it back. It replaces the row's IDs in m_ids, and
// frueher carries the pupil IDs of earlier rows, so a pupil's second row can be recognised.
void TfKWImport::PruefeZeile(int row, const CourseChoiceImportCheck& pruefung, QSet<int>& frueher,
                             QList<DoubledWish>* doppelt) {
  CourseChoiceImportRow z = Zeile(row);
  pruefung.Pruefe(z, frueher, doppelt);
  SetzeZeile(row, z);
  m_ids.insert(row, z.KursIDs);
}

void TfKWImport::PruefeEinzelneZeile(int row, QList<DoubledWish>* doppelt) {
  const CourseChoiceImportCheck pruefung;
  QSet<int> frueher;
  // Only IDs above 0 count. Each edit looks up a pupil ID for every row above the edited one, so a
  // change in row 500 costs 500 lookups.
  for (int r = 0; r < row; ++r)
    if (const int id = pruefung.SchuelerID(Zeile(r)); id > 0) frueher.insert(id);
  PruefeZeile(row, pruefung, frueher, doppelt);
}

// A changed row loses its hint, its tick and its IDs, so it cannot be stored until it is checked
// again. Replace, paste and delete call this under m_fuellt and start no re-check.
void TfKWImport::ZeileZuruecksetzen(int row) {
  const bool vorher = m_fuellt;
  m_fuellt = true;
  m_grid->setCell(row, kH, QString());
  m_grid->setChecked(row, kCB, false);
  m_ids.remove(row);
  m_fuellt = vorher;
}

void TfKWImport::Einlesen() {
  // The confirmation only comes when the grid has at least two rows.
  if (m_grid->rowCount() >= 2 &&
      ShowTaskMessage(u"Angezeigte Daten werden gelöscht!"_s, mtConfirmation, mbOK | mbCancel) != mrOk)
    return;
  const QString datei = m_datei->text().trimmed();
  if (datei.isEmpty()) {
    ShowTaskMessage(u"Importdatei nicht festgelegt"_s, mtError, mbOK);
    return;
  }
  if (!QFileInfo(datei).isFile()) {
    ShowTaskMessage(u"Importdatei nicht gefunden"_s, mtError, mbOK);
    return;
  }
  QStringList zeilen;
  if (!LoadStrListFromFile(datei, zeilen, 3)) {
    ShowTaskMessage(u"Die Importdatei konnte nicht gelesen werden."_s, mtError, mbOK);
    return;
  }
  // A file of nothing but line breaks leaves the grid as it is.
  if (std::all_of(zeilen.cbegin(), zeilen.cend(), [](const QString& z) { return z.isEmpty(); })) {
    ShowTaskMessage(u"Die Importdatei ist leer."_s, mtError, mbOK);
    return;
  }
  QList<CourseChoiceImportRow> daten;
  const ImportHeaderResult gelesen = LeseKWImportZeilen(zeilen, daten);
  // A header without a single data line would leave an empty grid without
  // a word; like an empty file it leaves the grid as it is.
  if (gelesen == ImportHeaderResult::Ok && daten.isEmpty()) {
    ShowTaskMessage(u"Die Importdatei enthält keine Datenzeilen."_s, mtError, mbOK);
    return;
  }
  // Every failure above leaves the grid as it was. From here on the grid is emptied, so an unknown
  // header ends with an empty grid and its message.
  GridEinrichten();
  m_ids.clear();
  m_lesefehler.clear();
  m_para.Art = 0;
  m_para.FN = datei;
  if (gelesen == ImportHeaderResult::KopfUnbekannt) {
    ShowTaskMessage(
        u"Die notwendigen Felder \"Klasse\" und \"Name (Nachname, Vorname)\" konnten nicht ermittelt "
        u"werden!"_s,
        mtError, mbOK);
    return;
  }
  m_fuellt = true;
  m_grid->beginUpdate();
  m_grid->setRowCount(static_cast<int>(daten.size()));
  for (int r = 0; r < daten.size(); ++r) {
    // Read errors are stored by row index and go into the row's check through Zeile.
    if (!daten[r].Lesefehler.isEmpty()) m_lesefehler.insert(r, daten[r].Lesefehler);
    SetzeZeile(r, daten[r]);
  }
  m_grid->endUpdate();
  m_grid->autoSizeColumns(10);
  m_fuellt = false;
  // Yes runs the check. No and Cancel leave the rows unchecked.
  if (!daten.isEmpty() && ShowTaskMessage(u"Einlesen der Daten abgeschlossen - Daten überprüfen?"_s, mtConfirmation,
                                          mbYes | mbNo | mbCancel) == mrYes)
    Pruefen();
}

void TfKWImport::Pruefen() {
  // Doubled wishes are told once for the whole check, after the grid shows
  // every row's status.
  QList<DoubledWish> doppelt;
  {
    HourGlass warten;
    // One check object and one frueher set run down the grid from the top, so every later row of a
    // pupil sees the earlier ones. The wait cursor ends before the report.
    const CourseChoiceImportCheck pruefung;
    QSet<int> frueher;
    m_grid->beginUpdate();
    for (int r = 0; r < m_grid->rowCount(); ++r) PruefeZeile(r, pruefung, frueher, &doppelt);
    m_grid->endUpdate();
    m_grid->autoSizeColumns(10);
  }
  MeldeDoppelteWuensche(doppelt);
}

void TfKWImport::Uebernehmen() {
  // Without a data module the method returns without a message.
  if (!DMKib) return;
  QList<CourseChoiceImportRow> zeilen;
  bool etwasMarkiert = false;
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    CourseChoiceImportRow z = Zeile(r);
    // Only the course IDs the check found are stored.
    const auto ids = m_ids.constFind(r);
    if (ids == m_ids.cend())
      z.markiert = false;
    else
      z.KursIDs = ids.value();
    // Storing only goes ahead if at least one row is ticked and its hint is exactly
    // kKannImportiertWerden.
    etwasMarkiert = etwasMarkiert || (z.markiert && z.Hinweis == QLatin1String(kKannImportiertWerden));
    zeilen << z;
  }
  if (!etwasMarkiert) {
    ShowTaskMessage(u"Keine markierten Importdaten zum Übernehmen vorhanden."_s, mtInformation, mbOK);
    return;
  }
  if (ShowTaskMessage(u"Markierte Importdaten in die Datenbank übernehmen?"_s, mtConfirmation,
                      mbYes | mbNo | mbCancel) != mrYes)
    return;
  const QList<CourseChoiceImportRow> vorher = zeilen;
  const int n = SpeichereKWImportZeilen(*DMKib, zeilen, KibMain);
  // The count returned decides EsWurdeGespeichert, which ShowKWImport hands back.
  if (n > 0) m_gespeichert = true;
  // Stored rows, and rows refused as a pupil's second row, show what
  // happened to them.
  for (int r = 0; r < zeilen.size(); ++r)
    if (zeilen[r].Hinweis != vorher[r].Hinweis) SetzeZeile(r, zeilen[r]);
  m_grid->autoSizeColumns(10);
}

void TfKWImport::FilterAn() { m_grid->setFilterRowVisible(true); }

void TfKWImport::FilterAus() {
  // The filters are cleared before the filter row is hidden, so no rows stay hidden without a
  // visible filter.
  m_grid->clearFilters();
  m_grid->setFilterRowVisible(false);
}

void TfKWImport::Loeschen() {
  FilterAus();
  // GridEinrichten empties the rows but keeps the user's column order and widths.
  GridEinrichten();
  m_ids.clear();
  m_lesefehler.clear();
}

void TfKWImport::Exportieren() { GridStandardExport(m_grid, QLatin1Char(' '), QString()); }

void TfKWImport::AlleMarkieren() {
  // Ticking goes through dataChanged, but the handler skips the CB column, so nothing is
  // re-checked.
  for (int r = 0; r < m_grid->rowCount(); ++r) m_grid->setChecked(r, kCB, true);
}

void TfKWImport::KeineMarkieren() {
  for (int r = 0; r < m_grid->rowCount(); ++r) m_grid->setChecked(r, kCB, false);
}

void TfKWImport::MarkierungenUmkehren() {
  for (int r = 0; r < m_grid->rowCount(); ++r) m_grid->setChecked(r, kCB, !m_grid->isChecked(r, kCB));
}

int TfKWImport::Ersetze(const QString& suchen, const QString& ersetzen) {
  // An empty search changes nothing and counts 0.
  if (suchen.isEmpty()) return 0;
  int anzahl = 0;
  m_fuellt = true;
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    bool geaendert = false;
    for (const TSpalte& s : kSpalten) {
      const QString key = QString::fromLatin1(s.key);
      if (key == kH || key == kID) continue;
      const QString alt = m_grid->cellText(r, key);
      // The match is case-sensitive, and every occurrence in each data column is replaced, across
      // all rows, including those a filter hides. The return value counts changed rows, not
      // replacements.
      if (!alt.contains(suchen)) continue;
      m_grid->setCell(r, key, QString(alt).replace(suchen, ersetzen));
      geaendert = true;
    }
    if (geaendert) {
      ZeileZuruecksetzen(r);
      ++anzahl;
    }
  }
  m_fuellt = false;
  return anzahl;
}

void TfKWImport::SuchenErsetzen() {
  QDialog dlg(this);
  dlg.setWindowTitle(u"Suchen / ersetzen"_s);
  auto* form = new QFormLayout(&dlg);
  auto* suchen = new QLineEdit(&dlg);
  auto* ersetzen = new QLineEdit(&dlg);
  form->addRow(u"&Suchen"_s, suchen);
  form->addRow(u"&Ersetzen durch"_s, ersetzen);
  auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  form->addRow(knoepfe);
  connect(knoepfe, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(knoepfe, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // The replacement runs only on OK, and its count is not shown.
  if (kib::RunModal(dlg) == QDialog::Accepted) Ersetze(suchen->text(), ersetzen->text());
}

void TfKWImport::ZellenLeeren() {
  const QModelIndexList auswahl = m_grid->view()->selectionModel()->selectedIndexes();
  QSet<int> zeilen;
  m_fuellt = true;
  for (const QModelIndex& i : auswahl) {
    // Selected indexes are view rows. sourceRowAt maps them, so a sorted or filtered view clears
    // the right cells. Hint cells can be cleared too.
    const int row = m_grid->sourceRowAt(i.row());
    const QString key = m_grid->columnKey(i.column());
    if (row < 0 || key == kCB || key == kID) continue;
    m_grid->setCell(row, key, QString());
    zeilen.insert(row);
  }
  // Each touched row is reset once, however many of its cells were cleared.
  for (int r : zeilen) ZeileZuruecksetzen(r);
  m_fuellt = false;
}

void TfKWImport::Einfuegen() {
  const int start = m_grid->currentSourceRow();
  const QString startKey = m_grid->currentKey();
  if (start < 0 || startKey.isEmpty()) return;
  const QStringList keys = m_grid->columnKeys();
  const qsizetype startSpalte = keys.indexOf(startKey);
  QString text = QApplication::clipboard()->text();
  // One trailing line break is dropped so no empty extra row is pasted. Lines are rows and tabs
  // are columns, starting at the current cell.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  const QStringList zeilen = text.split(QLatin1Char('\n'));
  m_fuellt = true;
  // No rows are added. Pasting three lines at source row 8 of a 10-row grid fills only rows 8 and
  // 9, which are source rows and not visible ones.
  for (int i = 0; i < zeilen.size() && start + i < m_grid->rowCount(); ++i) {
    const QStringList felder = zeilen[i].split(QLatin1Char('\t'));
    bool geaendert = false;
    for (int j = 0; j < felder.size() && startSpalte + j < keys.size(); ++j) {
      const QString key = keys[startSpalte + j];
      // A protected column still uses up its clipboard field, so the fields to its right stay in
      // line with their columns.
      if (key == kCB || key == kH || key == kID) continue;
      QString wert = felder[j];
      if (wert.endsWith(QLatin1Char('\r'))) wert.chop(1);
      m_grid->setCell(start + i, key, wert);
      geaendert = true;
    }
    if (geaendert) ZeileZuruecksetzen(start + i);
  }
  m_fuellt = false;
}

bool TfKWImport::eventFilter(QObject* watched, QEvent* event) {
  // Delete and the paste keys on the grid view are consumed here. Every other key goes on to the
  // grid.
  if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Delete) {
      ZellenLeeren();
      return true;
    }
    if (k->matches(QKeySequence::Paste)) {
      Einfuegen();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfKWImport::FensterZustand(tFormular& f) const {
  FormBoundsToFormular(f, this);
  f.ZoomFaktor = m_zoom->value();
  kib::KibGrid* g = m_grid;
  const QStringList versteckt = [g] {
    QStringList l;
    for (const QString& k : g->columnKeys())
      if (g->isColumnHidden(k)) l << k;
    return l;
  }();
  // Hidden columns are shown only long enough for columnStates to record every column, then hidden
  // again.
  for (const QString& k : versteckt) g->setColumnHidden(k, false);
  f.asgSettings[0] = g->columnStates();
  for (const QString& k : versteckt) g->setColumnHidden(k, true);
}

bool ShowKWImport(tKWImportPara& para, tFormular& fenster, QWidget* parent) {
  TfKWImport dlg(para, fenster, parent);
  kib::RunModal(dlg);
  // The window state and parameters are written back however the dialog ended. The result says
  // whether any row was stored.
  dlg.FensterZustand(fenster);
  para = dlg.KWImportPara();
  return dlg.EsWurdeGespeichert();
}
