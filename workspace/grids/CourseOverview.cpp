/*
 * Shows one read-only row per visible course, with its assignment and wish counters, its size
 * limits and descriptive data, and ties the overview to the course-choice grid. Rows are filled
 * from KibDat.dicKursDaten. The "#" column holds the course ID and is the key that row lookups,
 * styles and hints use. Counters are recounted by ZaehleKursSummen and redrawn in full, or redrawn
 * per course through BucheKursWuensche. Filtering, course editing and searching act on the
 * TKursWahlenGrid given to SetKursWahlen, and first ask it whether a row is being edited.
 */
#include "workspace/grids/CourseOverview.h"
#include <QAbstractButton>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPalette>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "ui/ChooserWindow.h"
#include "ui/CourseDataDialog.h"
#include "ui/CoursePupilList.h"
#include "ui/GridDisplaySettings.h"
#include "workspace/grids/CourseChoiceGrid.h"

namespace {

// Gives the teacher's surname, followed by the first name after a comma when there is one. An
// abbreviation not found in the dictionary gives empty, so the hint ends after the colon.
QString LehrerText(const QString& krz) {
  tLehrer l;
  if (!LehrerFromDic(krz, KibDat.dicLehrer, l)) return {};
  QString t = l.Nachname;
  if (!l.Vorname.isEmpty()) t += QStringLiteral(", ") + l.Vorname;
  return t;
}

}  // namespace

// Columns are created before the set-up, which then sizes and orders them.
TKursUebersicht::TKursUebersicht(TDMKib& dm, QWidget* parent) : QWidget(parent), m_dm(dm) {
  setObjectName(QStringLiteral("asgKursUebersichtPanel"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  m_grid = new kib::KibGrid(this);
  m_grid->setObjectName(QStringLiteral("asgKursUebersicht"));
  lay->addWidget(m_grid);
  Aufbauen();
  asgKursUebersichtSetUp();

  // EditKurs runs this after a course dialog is accepted, to reload the course dictionary and
  // refill the rows.
  InitListenUndAnsicht = [this] {
    m_dm.GetDicKursDaten(false);
    asgKursUebersichtFuellen();
  };

  // The main window runs these behind the actions of its table, which
  // alone hold the keys.
  auto action = [this](const QString& text, void (TKursUebersicht::*slot)()) {
    auto* a = new QAction(text, this);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    return a;
  };
  // The filter action and the column action share the text "Kursübersicht" and differ only in the
  // slot they run.
  m_actFilter = action(U("Kursübersicht"), &TKursUebersicht::KursWahlenFiltern);
  m_actKurs = action(QStringLiteral("Kurs"), &TKursUebersicht::KursBearbeiten);
  m_actSpalten = action(U("Kursübersicht"), &TKursUebersicht::SpaltenWaehlen);
  m_actSuchen = action(QStringLiteral("Suchen"), &TKursUebersicht::Suchen);
}

TKursUebersicht::~TKursUebersicht() = default;

// Every column is read-only. The ID, counter, min and max columns are right-aligned and sort as
// numbers, so 10 sorts after 9.
void TKursUebersicht::Aufbauen() {
  for (const TKUSpalte& s : KursUebersichtSpalten()) {
    kib::GridColumnOptions o;
    o.readOnly = true;
    const bool rechts = s.Key == u"#" || IstKUZaehlSpalte(s.Header) || s.Key == u"min" || s.Key == u"max";
    if (rechts) {
      o.alignment = Qt::AlignRight | Qt::AlignVCenter;
      o.sortKind = kib::GridSortKind::Number;
    }
    m_grid->addColumn(s.Key, s.Header, o);
  }
  // Style and hint are asked per cell with the row and column key, so they read everything they
  // need from the grid's cells.
  m_grid->setStyleCallback([this](int row, const QString& key, kib::GridCellStyle& s) { Stil(row, key, s); });
  m_grid->setHintCallback([this](int row, const QString& key) { return GridHint(row, key); });
  // A right click on any cell tries the pupil list; ZeigeSchuelerListe ignores cells outside the
  // counter columns.
  connect(m_grid, &kib::KibGrid::cellRightClicked, this,
          [this](int row, const QString& key, const QPoint&) { ZeigeSchuelerListe(row, Header(key)); });
  // A click on the top-left cell fits the columns to their contents.
  if (auto* ecke = m_grid->view()->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
    connect(ecke, &QAbstractButton::clicked, this, [this] { m_grid->autoSizeColumns(4); });
  connect(m_grid, &kib::KibGrid::headerRightClicked, this, [this](const QString&, const QPoint&) { SpaltenWaehlen(); });
  // A double click either filters the course choices or opens the course dialog, as the
  // DoppelKlickFilter parameter chooses.
  connect(m_grid, &kib::KibGrid::cellDoubleClicked, this, [this](int row, const QString& key) {
    if (KibDat.Parameter.DoppelKlickFilter)
      FilterKursWahlen(row, Header(key));
    else
      EditKurs(row);
  });
}

QString TKursUebersicht::Header(const QString& key) const { return m_grid->headerText(key); }

// Resolves a key or header through the overview table, then searches by header text, so the column
// is found wherever it was moved. toDisplay gives the visual position; otherwise the logical index
// is returned. The result is -1 when the column is absent.
int TKursUebersicht::CbH_2(const QString& h, bool toDisplay) const {
  const QString header = KursUebersichtHeader(h);
  for (const QString& key : m_grid->columnKeys())
    if (m_grid->headerText(key) == header) return toDisplay ? m_grid->visualIndex(key) : m_grid->columnIndex(key);
  return -1;
}

// Each entry is -1 when its column is missing.
QList<int> TKursUebersicht::GetKursUebersichtWSpalten() const { return {CbH_2("W1"), CbH_2("W2"), CbH_2("W3")}; }

QList<int> TKursUebersicht::GetKursUebersichtZWSpalten() const {
  return {CbH_2("ZW"), CbH_2("W1"), CbH_2("W2"), CbH_2("W3")};
}

// The rows are cleared here and come back with asgKursUebersichtFuellen. The marker colour is
// stored as a BGR value and converted.
void TKursUebersicht::asgKursUebersichtSetUp() {
  m_grid->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  m_grid->setZoom(KibDat.ZoomFaktor);
  m_grid->showAllColumns();
  m_grid->clearRows();
  ApplyBildschirmFont(m_grid);
  m_grid->autoSizeColumns(4);
  m_grid->resetColumnOrder();
}

void TKursUebersicht::asgKursUebersichtFuellen() {
  // Counts first, so the rows show the current counters.
  ZaehleKursSummen(false, QString());
  FuelleZeilen();
}

void TKursUebersicht::FuelleZeilen() {
  // Counts the visible courses first so the row count is set once. The rows then follow the
  // dictionary's order and skip hidden courses: with courses 1 and 3 visible and 2 hidden, course
  // 3 lands in row 1.
  m_grid->beginUpdate();
  int n = 0;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) n += k.SichtBar ? 1 : 0;
  m_grid->setRowCount(n);
  int z = 0;
  for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten))
    if (k.SichtBar) asgKursUebersichtZeileFuellen(z++, k, false);
  m_grid->endUpdate();
  m_grid->autoSizeColumns(4);
}

// Rows out of range are ignored. beUpdate wraps a single-row refresh in its own update bracket;
// callers that already opened one pass false.
void TKursUebersicht::asgKursUebersichtZeileFuellen(int z, const tKursDaten& kd, bool beUpdate) {
  if (z < 0 || z >= m_grid->rowCount()) return;
  if (beUpdate) m_grid->beginUpdate();
  auto setze = [&](const char* key, const QString& text) { m_grid->setCell(z, QString::fromUtf8(key), text); };
  // Row lookups by GetAsgKursUebersichtZeile compare against this ID text.
  setze("#", QString::number(kd.ID));
  setze("KB", kd.KurzBez);
  setze("ZW", QString::number(kd.Summen.ZW));
  setze("W1", QString::number(kd.Summen.W1));
  setze("W2", QString::number(kd.Summen.W2));
  setze("W3", QString::number(kd.Summen.W3));
  // An empty size limit (read as -1) stays empty.
  setze("min", kd.Min < 0 ? QString() : QString::number(kd.Min));
  setze("max", kd.Max < 0 ? QString() : QString::number(kd.Max));
  setze("KL", kd.LehrerKrz);
  setze("T", kd.Tag);
  setze("O", kd.Ort);
  setze("ZK", kd.Zusatzkraft);
  setze("KF", kd.FachKrz);
  setze("KA", kd.KursArt);
  setze("JG", kd.ASDJahrgang);
  setze("JGe", kd.Jahrgaenge);
  setze("ZB", kd.ZeugnisBez);
  if (beUpdate) m_grid->endUpdate();
}

// Compares the "#" cell as text, so "7" matches but "07" does not. The result is -1 when the
// course has no row, for example a hidden course.
int TKursUebersicht::GetAsgKursUebersichtZeile(const QString& kursNr) const {
  for (int r = 0; r < m_grid->rowCount(); ++r)
    if (m_grid->cellText(r, QStringLiteral("#")) == kursNr) return r;
  return -1;
}

void TKursUebersicht::asgKursUebersichtMovetoID(int id) {
  const int r = GetAsgKursUebersichtZeile(QString::number(id));
  if (r >= 0) m_grid->setCurrentCell(r, QStringLiteral("KB"));
}

void TKursUebersicht::asgKursUebersichtZeigeSichtbareWunschSpalten() {
  // W1 to W3 are hidden unless WunschModus is set; the other columns are not touched here.
  m_grid->resetColumnOrder();
  for (const char* k : {"W1", "W2", "W3"})
    m_grid->setColumnHidden(QString::fromLatin1(k), !KibDat.KursProfil.WunschModus);
}

// Starts with all columns shown, so an empty stored list leaves every column visible. The list
// holds header texts separated by ';', and "#" is never hidden.
void TKursUebersicht::ShowSichtbareKursUebersichtSpalten() {
  m_grid->resetColumnOrder();
  m_grid->showAllColumns();
  const QString liste = KibDat.sSichtbareKursUebersichtSpalten;
  if (liste.isEmpty()) return;
  const QStringList sichtbar = liste.split(u';', Qt::SkipEmptyParts);
  for (const QString& key : m_grid->columnKeys()) {
    if (key == u"#") continue;
    m_grid->setColumnHidden(key, !sichtbar.contains(m_grid->headerText(key)));
  }
}

// ---------------------------------------------------------------- counters

void TKursUebersicht::GetKursSummen(bool kursStatFuellen, const QString& exKlasse) {
  // Rows whose course is no longer in the dictionary keep their old text.
  ZaehleKursSummen(kursStatFuellen, exKlasse);
  // The rows show the counters as they are now; a recount for one class
  // left out is the class-wish entry's, whose window follows it.
  m_grid->beginUpdate();
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    const int id = m_grid->cellText(r, QStringLiteral("#")).toInt();
    const auto it = KibDat.dicKursDaten.constFind(id);
    if (it != KibDat.dicKursDaten.constEnd()) asgKursUebersichtZeileFuellen(r, *it, false);
  }
  m_grid->endUpdate();
}

// The storage rules have booked the counters already; only the rows of the
// courses named are drawn anew.
void TKursUebersicht::BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu) {
  // Collects the distinct positive course IDs of the old and new wishes and assignment. For
  // example, old W1 5, new W1 8 and ZW 5 both times redraws courses 5 and 8 once each. An ID of 0
  // or less means no course.
  QList<int> ids;
  for (int id : {alt.W1, alt.W2, alt.W3, alt.ZW, neu.W1, neu.W2, neu.W3, neu.ZW})
    if (id > 0 && !ids.contains(id)) ids << id;
  for (int id : ids) ZeileNeu(id);
}

void TKursUebersicht::ZeileNeu(int kursID) {
  const int r = GetAsgKursUebersichtZeile(QString::number(kursID));
  const auto it = KibDat.dicKursDaten.constFind(kursID);
  // Nothing happens when the course has no row or is no longer in the dictionary.
  if (r < 0 || it == KibDat.dicKursDaten.constEnd()) return;
  asgKursUebersichtZeileFuellen(r, *it, true);
}

// ---------------------------------------------------------------- look

QString TKursUebersicht::ZellText(int row, const QString& header) const {
  const int c = CbH_2(header);
  return c < 0 ? QString() : m_grid->cellText(row, m_grid->columnKey(c));
}

void TKursUebersicht::Stil(int row, const QString& key, kib::GridCellStyle& s) const {
  // The header row (row < 0) gets no style.
  if (row < 0) return;
  const QString sid = m_grid->cellText(row, QStringLiteral("#"));
  const int modus = KibDat.Parameter.KursWahlenFarbModus;
  // White counts as no colour, so the default background stays; colours that do not convert are
  // also ignored.
  auto farbe = [&s](int bgr) {
    if (bgr != kFarbeWeiss) {
      const QColor c = kib::ColorFromBgr(bgr);
      if (c.isValid()) s.background = c;
    }
  };
  const int kein = kFarbeWeiss;
  // Subject cells take their subject group colour only when ZenrolFarbenBenutzen is set.
  if (key == u"KF" && KibDat.Parameter.ZenrolFarbenBenutzen)
    farbe(GetFachGruppenFarbeByKrz(m_grid->cellText(row, key)));
  // Course names are always bold. In mode 0 they take a fill colour, in mode 1 the course's own
  // colour, and other modes leave the background as it is.
  if (key == u"KB") {
    if (modus == 0) farbe(GetKursFuellFarbeBySID(sid, 2, kein));
    if (modus == 1) farbe(GetKursFarbeBySID(sid, kein));
    s.bold = true;
  }
  if (modus == 0 && key == u"min") farbe(GetKursFuellFarbeBySID(sid, 1, kein));
  if (modus == 0 && key == u"max") farbe(GetKursFuellFarbeBySID(sid, 2, kein));
  if (IstKUZaehlSpalte(m_grid->headerText(key))) {
    if (m_grid->cellText(row, key).trimmed() == u"0") {
      // A zero is drawn in the cell's own colour: only counts stand out.
      // Only the current cell wears the marker colour; the other cells of
      // its row keep their own.
      const bool aktuell = m_grid->currentSourceRow() == row && m_grid->currentKey() == key;
      const QColor markiert = m_grid->selectionColor();
      // Falls back to the palette's highlight or base colour when no marker or background colour
      // is set.
      s.foreground = aktuell ? (markiert.isValid() ? markiert : palette().color(QPalette::Highlight))
                             : (s.background.isValid() ? s.background : palette().color(QPalette::Base));
      s.bold = false;
      s.pointSize = 8;
    } else if (key == u"ZW") {
      s.bold = true;
    }
  }
}

QString TKursUebersicht::GridHint(int row, const QString& key) const {
  // The header row explains the click that fits the column widths. An empty cell, or a column
  // without its own text, gives the generic text.
  if (row < 0) return U("Klicken Sie hier, um die Spaltenbreiten anzupassen");
  const QString zelle = m_grid->cellText(row, key);
  if (zelle.isEmpty()) return QStringLiteral("Liste aller Kurse");
  const QString header = m_grid->headerText(key);
  if (key == u"KB")
    return QStringLiteral("Kurs: ") + zelle + QStringLiteral(": ") +
           GetKursInfoBySID(m_grid->cellText(row, QStringLiteral("#")));
  if (key == u"KL") return QStringLiteral("Kursleitung: ") + zelle + QStringLiteral(": ") + LehrerText(zelle);
  if (key == u"ZK") return QStringLiteral("Zusatzkraft: ") + zelle + QStringLiteral(": ") + LehrerText(zelle);
  if (key == u"KA")
    return QStringLiteral("Kursart: ") + zelle + QStringLiteral(": ") +
           (zelle == u"alle" ? QStringLiteral("alle Kursarten") : GetKursartBezByKrz(zelle));
  if (key == u"KF") return QStringLiteral("Kursfach: ") + zelle + QStringLiteral(": ") + GetFachBezByKrz(zelle);
  if (key == u"JG")
    return QStringLiteral("Jahrgang: ") + zelle + QStringLiteral(": ") + GetJahrgangInternKrzByASD(zelle);
  if (key == u"JGe") return U("Jahrgänge: ") + zelle + QStringLiteral(": ") + GetJahrgaengeIDsByASD(zelle);
  if (IstKUZaehlSpalte(header)) return QStringLiteral("Rechtsklick zeigt SchülerListe");
  return QStringLiteral("Liste aller Kurse");
}

// ---------------------------------------------------------------- actions

bool TKursUebersicht::InEditMode() const { return m_kursWahlen && m_kursWahlen->IsEditMode(true); }

bool TKursUebersicht::ZeigeSchuelerListe(int row, const QString& header) {
  // Only counter cells with text open the list. The counter field (ZW, W1, W2 or W3) selects which
  // pupils are listed.
  if (row < 0 || !IstKUZaehlSpalte(header)) return false;
  const QString zelle = ZellText(row, header);
  if (zelle.trimmed().isEmpty()) return false;
  const int kursID = m_grid->cellText(row, QStringLiteral("#")).toInt();
  const QString kb = m_grid->cellText(row, QStringLiteral("KB"));
  return ShowCoursePupilList(m_dm, kursID, KUZaehlFeld(header), kb);
}

void TKursUebersicht::KursWahlenFiltern() {
  const int row = m_grid->currentSourceRow();
  const QString key = m_grid->currentKey();
  if (row < 0) return;
  FilterKursWahlen(row, Header(key));
}

bool TKursUebersicht::FilterKursWahlen(int row, const QString& header) {
  // A row being edited in the course-choice grid must be resolved first; IsEditMode(true) may ask
  // the user to post or drop it.
  if (InEditMode()) return false;
  const int kursID = m_grid->cellText(row, QStringLiteral("#")).toInt();
  tKursSummen summen;
  // The course's counters are passed so that a count of zero or less sets no filter.
  GetKursSummenByID(kursID, summen);
  TKWBedingung b;
  const TKUFilter r =
      KUFilterNachZelle(header, ZellText(row, header), kursID, summen, GetKursInfoBySID(QString::number(kursID)), b);
  if (r == TKUFilter::SpalteNichtErlaubt) {
    ShowTaskMessage(KUFilterFehlerText(), mtError, mbOK);
    return false;
  }
  // Without a linked grid, the condition is built but not applied.
  if (r != TKUFilter::Gesetzt || !m_kursWahlen) return false;
  m_kursWahlen->SetFilter(b);
  return true;
}

void TKursUebersicht::KursBearbeiten() {
  const int row = m_grid->currentSourceRow();
  if (row >= 0) EditKurs(row);
}

bool TKursUebersicht::EditKurs(int row) {
  // Edits a copy; the dictionary takes it only after the dialog is accepted, and storage then
  // writes it with 'e'.
  if (row < 0 || InEditMode()) return false;
  const int id = m_grid->cellText(row, QStringLiteral("#")).toInt();
  const auto it = KibDat.dicKursDaten.constFind(id);
  if (it == KibDat.dicKursDaten.constEnd()) return false;
  tKursDaten kurs = *it;
  if (!ShowKursDatenDialog(kurs)) return false;
  KibDat.dicKursDaten.insert(id, kurs);
  const bool ok = m_dm.EditKursDaten(kurs, u'e');
  // Reloads the course data and rows, then the course-choice grid back to its row, and finally
  // moves to the edited course. This happens whatever EditKursDaten returned.
  if (InitListenUndAnsicht) InitListenUndAnsicht();
  if (m_kursWahlen) m_kursWahlen->adgKursWahlenRefresh(true);
  asgKursUebersichtMovetoID(id);
  return ok;
}

void TKursUebersicht::SpaltenWaehlen() {
  // Offers every header except "#", with the currently visible ones preselected as a ';' list. The
  // answer is stored as the same list before the columns are redrawn. Cancelling changes nothing.
  QStringList alle;
  QString sichtbar;
  for (const QString& key : m_grid->columnKeys()) {
    if (key == u"#") continue;
    alle << m_grid->headerText(key);
    if (!m_grid->isColumnHidden(key)) sichtbar += m_grid->headerText(key) + QLatin1Char(';');
  }
  QString ergebnis = sichtbar;
  QStringList gewaehlt;
  if (!AuswahlDialogListe(alle, U("Spalte(n) wählen"), ergebnis, QStringLiteral(";"), gewaehlt, 1, false, 0, 0, {}, {},
                          {}, {}, 1, true, QStringLiteral("Spalte")))
    return;
  KibDat.sSichtbareKursUebersichtSpalten = ergebnis;
  ShowSichtbareKursUebersichtSpalten();
}

void TKursUebersicht::SetKursWahlen(TKursWahlenGrid* kursWahlen) {
  m_kursWahlen = kursWahlen;
  if (!m_kursWahlen) return;
  // The course-choice grid's search asks here first: when the focus is inside this grid, the
  // overview's search opens instead.
  m_kursWahlen->SuchenAnderswo = [this] {
    QWidget* fokus = QApplication::focusWidget();
    if (!fokus || !m_grid->isAncestorOf(fokus)) return false;
    Suchen();
    return true;
  };
}

void TKursUebersicht::Suchen() {
  // When IsEditMode(true) answers true, the search footer does not open.
  if (m_kursWahlen && m_kursWahlen->IsEditMode(true)) return;
  m_grid->showSearchFooter();
  // If a line edit has the focus once the footer is shown, it gets the placeholder text.
  if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
    e->setPlaceholderText(U("Suchen in der Kursübersicht"));
}
