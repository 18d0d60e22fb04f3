/*
 * Runs the program's pick window from list rows to the caller's result. An entry function builds a
 * TFAusWahl, whose TAuswahlTabelle splits the header and rows; fuelleGrid copies every cell into
 * the KibGrid so that a grid source row is the row's list position. The preselection is then
 * marked, the window runs modally and its geometry goes back into KibDat.AuswahlFenster. The
 * result is computed afterwards from Tabelle(), AktuelleZeile() and MarkierteZeilen() by
 * AuswahlErgebnis or AuswahlListeWerte. In a multiple choice the grid's check column holds the
 * ticks, and every change to it is followed by auswahlFolgtMarkierung and refreshColors so the
 * selection and colours match.
 */
#include "ui/ChooserWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/settings/WindowState.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridExport.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

namespace {

// std::unique only drops adjacent duplicates, so sorting must come first; {3, 1, 3} becomes {1,
// 3}.
QList<int> Sortiert(QList<int> zeilen) {
  std::sort(zeilen.begin(), zeilen.end());
  zeilen.erase(std::unique(zeilen.begin(), zeilen.end()), zeilen.end());
  return zeilen;
}

// Compares with ListenAnzahl, not ZeilenAnzahl, so the single empty row of an empty list (row 0 of
// a list of 0) is outside and yields no result.
bool ImListenBereich(const TAuswahlTabelle& t, int zeile) { return zeile >= 0 && zeile < t.ListenAnzahl(); }

// Colours of the style callback in a multiple choice: ticked rows take the grid's selection
// colour, the rest white, all text black.
const QColor kWeiss(Qt::white);
const QColor kSchwarz(Qt::black);
const QColor kGelb(Qt::yellow);

// The search row has its key only.
const ActionRow kAktionen[] = {{"Action_Suchen", "Suchen", "Ctrl+F", true}};

}  // namespace

// ---------------------------------------------------------------------------
// Rules

TAuswahlTabelle::TAuswahlTabelle(const QStringList& liste, const QString& kopf) : m_liste(liste) {
  // An empty header becomes ";", one empty item, so the grid still gets one data column. A missing
  // final ";" is added so the last item is closed like the others.
  QString k = kopf.isEmpty() ? QStringLiteral(";") : kopf;
  if (!k.endsWith(QLatin1Char(';'))) k += QLatin1Char(';');
  const int n = CountTokens(QStringLiteral(";"), k);
  for (int i = 1; i <= n; ++i) {
    QString item = TrimText(GetTokenNr(i, QStringLiteral(";"), k));
    // "\r\n" is replaced before a lone "\r"; in the other order "\r\n" would become "\n\n", two
    // line breaks.
    item.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_kopf.append(item);
  }
  // An empty list still gets one row of no cells, so the grid shows one empty row; IstLeer tests
  // m_liste, not this row.
  if (m_liste.isEmpty()) {
    m_zellen.append(QStringList());
    return;
  }
  m_zellen.reserve(m_liste.size());
  // One cell row per entry, in list order, so row index and list position are the same number
  // throughout.
  for (const QString& eintrag : m_liste) m_zellen.append(AuswahlZeileZerlegen(eintrag));
}

// Column 0 is derived from the row: row 0 shows "1". Column n reads cell n-1, and value() answers
// empty when a row has fewer cells than the header has items.
QString TAuswahlTabelle::Zelle(int zeile, int spalte) const {
  if (zeile < 0 || zeile >= m_zellen.size()) return QString();
  if (spalte == 0) return IstLeer() ? QString() : QString::number(zeile + 1);
  if (spalte < 1 || spalte > SpaltenAnzahl()) return QString();
  return m_zellen.at(zeile).value(spalte - 1);
}

QList<int> MarkiereAuswahlZeilen(const TAuswahlTabelle& tabelle, int keySpalte, const QString& text, bool mehrfach) {
  QList<int> zeilen;
  const QString t = TrimText(text);
  if (t.isEmpty() || tabelle.IstLeer()) return zeilen;
  // Single choice compares the untrimmed key cell with the trimmed text and stops at the first
  // match, so a cell with surrounding blanks never matches here.
  if (!mehrfach) {
    for (int r = 0; r < tabelle.ZeilenAnzahl(); ++r) {
      if (tabelle.Zelle(r, keySpalte) == t) {
        zeilen.append(r);
        break;
      }
    }
    return zeilen;
  }
  // Items are compared whole: "5a;5b" names 5a and 5b, never 5ab.
  const QString trenner = t.contains(SpaltenTrenner) ? SpaltenTrenner : DetectSeparator(t);
  // A set, so an item named twice marks its row once; only non-empty trimmed items count.
  QSet<QString> items;
  for (const QString& item : t.split(trenner)) {
    const QString i = TrimText(item);
    if (!i.isEmpty()) items.insert(i);
  }
  // Rows are scanned in list order, which keeps the result ascending; every row with a matching
  // trimmed key is taken, duplicates of a key included.
  for (int r = 0; r < tabelle.ZeilenAnzahl(); ++r) {
    const QString key = TrimText(tabelle.Zelle(r, keySpalte));
    if (!key.isEmpty() && items.contains(key)) zeilen.append(r);
  }
  return zeilen;
}

int SucheAuswahlZeile(const TAuswahlTabelle& tabelle, int keySpalte, const QString& text, const QList<int>& folge) {
  const QString t = TrimText(text);
  if (t.isEmpty() || tabelle.IstLeer()) return -1;
  // An empty `folge` means all rows in list order.
  QList<int> zeilen = folge;
  if (zeilen.isEmpty())
    for (int r = 0; r < tabelle.ZeilenAnzahl(); ++r) zeilen.append(r);
  // The exact pass runs over every row before any prefix test: with rows "Mathe2" then "Mat" and
  // the text "Mat", the answer is the "Mat" row although "Mathe2" comes first.
  for (int r : std::as_const(zeilen))
    if (tabelle.Zelle(r, keySpalte) == t) return r;
  for (int r : std::as_const(zeilen))
    if (tabelle.Zelle(r, keySpalte).startsWith(t, Qt::CaseInsensitive)) return r;
  return -1;
}

QString AuswahlErgebnis(const TAuswahlTabelle& tabelle, bool mehrfach, int modus, int zeile,
                        const QList<int>& markiert) {
  QString ergebnis;
  // Single choice: mode -2 gives the 0-based position, so the third row answers "2". The default
  // mode appends SpaltenTrenner after every data cell, the last one included.
  if (!mehrfach) {
    if (!ImListenBereich(tabelle, zeile)) return ergebnis;
    switch (modus) {
      case -3:
        return tabelle.Eintrag(zeile);
      case -2:
        return QString::number(zeile);
      case -1:
        return tabelle.Zelle(zeile, 1);
      default:
        for (int c = 1; c <= tabelle.SpaltenAnzahl(); ++c) ergebnis += tabelle.Zelle(zeile, c) + SpaltenTrenner;
        return ergebnis;
    }
  }
  // Sortiert puts the result in list order and counts a repeated position once: markiert {4, 1, 4}
  // in mode 0 gives "1;4;".
  for (int r : Sortiert(markiert)) {
    if (!ImListenBereich(tabelle, r)) continue;
    if (modus == 0)
      ergebnis += QString::number(r);
    else if (modus == 2)
      ergebnis += TrimText(tabelle.Zelle(r, 1));
    else
      ergebnis += tabelle.Zelle(r, 1);
    ergebnis += QLatin1Char(';');
  }
  return ergebnis;
}

QStringList AuswahlListeWerte(const TAuswahlTabelle& tabelle, int keySpalte, bool mehrfach, int modus, int zeile,
                              const QList<int>& markiert) {
  QStringList werte;
  // Empty values are dropped here, so a row whose key cell is empty gives no value at all.
  auto add = [&werte](const QString& v) {
    if (!v.isEmpty()) werte.append(v);
  };
  if (!mehrfach) {
    if (!ImListenBereich(tabelle, zeile)) return werte;
    // Unlike AuswahlErgebnis, the single-choice key here comes from `keySpalte`, not from data
    // column 1.
    if (modus == 0) {
      add(tabelle.Zelle(zeile, keySpalte));
    } else {
      for (int c = 1; c <= tabelle.SpaltenAnzahl(); ++c) add(tabelle.Zelle(zeile, c));
    }
    return werte;
  }
  for (int r : Sortiert(markiert)) {
    if (!ImListenBereich(tabelle, r)) continue;
    switch (modus) {
      case 0:
        add(QString::number(r));
        break;
      case 2:
        add(TrimText(tabelle.Zelle(r, keySpalte)));
        break;
      // Only non-empty cells are joined; a row whose cells are all empty adds nothing.
      case 3: {
        QStringList zellen;
        for (int c = 1; c <= tabelle.SpaltenAnzahl(); ++c) {
          const QString z = tabelle.Zelle(r, c);
          if (!z.isEmpty()) zellen.append(z);
        }
        add(zellen.join(SpaltenTrenner));
        break;
      }
      default:
        add(tabelle.Zelle(r, keySpalte));
        break;
    }
  }
  return werte;
}

// ZelleGeklickt tells data columns by their leading "S", so these keys and that test must change
// together.
QString AuswahlSpaltenKey(int spalte) {
  return spalte == 0 ? QStringLiteral("Nr") : QStringLiteral("S") + QString::number(spalte);
}

// ---------------------------------------------------------------------------
// Window

TFAusWahl::TFAusWahl(const QStringList& liste, const QString& caption, const QString& kopf, bool mehrfach,
                     bool nurAnzeige, int keySpalte, const TSpalten& dt, const TSpalten& nt, const TSpalten& ra,
                     const TSpalten& ca, QWidget* parent)
    : QDialog(parent),
      SpaltenTitel(kopf),
      MehrfachAuswahl(mehrfach),
      NurAnzeige(nurAnzeige),
      AuswahlSpalte(keySpalte),
      DT(dt),
      NT(nt),
      RA(ra),
      CA(ca),
      m_tabelle(liste, kopf) {
  // aufbauen reads MehrfachAuswahl, NurAnzeige and the column sets, all set by the initializer
  // list before the body runs.
  aufbauen(caption);
}

TFAusWahl::~TFAusWahl() = default;

void TFAusWahl::aufbauen(const QString& caption) {
  setWindowTitle(caption);
  setModal(true);

  auto* werkzeuge = new QHBoxLayout;
  // Each tool button is added to the top row in the order the lambda is called.
  auto werkzeug = [this, werkzeuge](const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    werkzeuge->addWidget(b);
    return b;
  };
  m_bSuchen = werkzeug(QStringLiteral("Suchen"), QString::fromUtf8("Suchdialog anzeigen / schließen"));
  m_bFiltern = werkzeug(QStringLiteral("Filtern"), QStringLiteral("Daten filtern"));
  m_bFilterLoeschen = werkzeug(QString::fromUtf8("Filter löschen"), QString::fromUtf8("Datenfilter löschen"));
  m_bExport = werkzeug(QStringLiteral("Exportieren"), QStringLiteral("Exportieren der Daten in verschiedene Formate"));
  werkzeuge->addStretch(1);
  connect(m_bSuchen, &QToolButton::clicked, this, &TFAusWahl::SuchenUmschalten);
  connect(m_bFiltern, &QToolButton::clicked, this, &TFAusWahl::FilternUmschalten);
  connect(m_bFilterLoeschen, &QToolButton::clicked, this, &TFAusWahl::FilterLoeschen);
  connect(m_bExport, &QToolButton::clicked, this, &TFAusWahl::Exportieren);

  m_grid = new kib::KibGrid(this);
  ApplyBildschirmFont(m_grid);
  // The grid is filled before the width is computed below, which needs its columns.
  fuelleGrid();

  m_pAuswahl = new QWidget(this);
  auto* pl = new QHBoxLayout(m_pAuswahl);
  pl->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("Auswahl"), m_pAuswahl);
  m_eAuswahl = new QLineEdit(m_pAuswahl);
  label->setBuddy(m_eAuswahl);
  pl->addWidget(label);
  pl->addWidget(m_eAuswahl, 1);
  connect(m_eAuswahl, &QLineEdit::textEdited, this, &TFAusWahl::AuswahlGetippt);

  m_bAuswahl = new QPushButton(QString::fromUtf8("Übernehmen"), this);
  m_bAuswahl->setToolTip(QString::fromUtf8("Dialog beenden - Auswahl  übernehmen"));
  m_bAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  m_bAbbrechen->setToolTip(QString::fromUtf8("Dialog beenden - Auswahl NICHT übernehmen"));
  m_bAbbrechen->setAutoDefault(false);
  connect(m_bAuswahl, &QPushButton::clicked, this, &TFAusWahl::AuswahlUebernehmen);
  connect(m_bAbbrechen, &QPushButton::clicked, this, &TFAusWahl::Abbrechen);
  // A display-only window can still end with mrOk through a double click or Return in the grid;
  // the entry functions then return false because of nurAnzeige.
  if (NurAnzeige) {
    m_bAuswahl->hide();
    m_bAuswahl->setAutoDefault(false);
  } else {
    // As the default button, Return in the "Auswahl" edit takes the choice.
    m_bAuswahl->setDefault(true);
  }
  // In a multiple choice the ticks are the choice, so the typing row is hidden.
  if (MehrfachAuswahl) m_pAuswahl->hide();

  auto* unten = new QHBoxLayout;
  unten->addWidget(m_pAuswahl, 1);
  unten->addStretch(0);
  unten->addWidget(m_bAuswahl);
  unten->addWidget(m_bAbbrechen);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(werkzeuge);
  layout->addWidget(m_grid, 1);
  layout->addLayout(unten);

  WindowActions(this, kAktionen).Bind(QStringLiteral("Action_Suchen"), this, [this] { SuchenUmschalten(); });

  // Position and height as last stored; the width fits the columns with the
  // grid's frame, the room of its vertical scroll bar (a long list needs
  // it) and the window's margins, so no column scrolls out of sight. The
  // placement keeps the window on its screen.
  const QMargins rand = layout->contentsMargins();
  // At least 225 pixels: columns of 400 with margins of 9 each give 418.
  const int breite = std::max(225, m_grid->widthForColumns() + rand.left() + rand.right());
  tFormular f = KibDat.AuswahlFenster;
  // A stored width is replaced by the fitted one; with no stored height the window opens 300 high.
  if (f.H > 0) f.W = breite;
  resize(breite, f.H > 0 ? f.H : 300);
  PlaceWindow(this, f, WindowKind::Dialog);
}

void TFAusWahl::fuelleGrid() {
  kib::KibGrid* g = m_grid;
  g->beginUpdate();
  g->setRowSelect(true);
  // The check column comes first under kAuswahlCheckKey and is not counted in the column numbers
  // of DT, NT, RA and CA.
  if (MehrfachAuswahl) {
    kib::GridColumnOptions cb;
    cb.checkBox = true;
    cb.sortable = false;
    cb.alignment = Qt::AlignCenter;
    g->addColumn(QString::fromLatin1(kAuswahlCheckKey), QString(), cb);
  }
  kib::GridColumnOptions nr;
  nr.alignment = Qt::AlignRight | Qt::AlignVCenter;
  nr.sortKind = kib::GridSortKind::Number;
  nr.readOnly = true;
  g->addColumn(AuswahlSpaltenKey(0), QStringLiteral("#"), nr);
  for (int c = 1; c <= m_tabelle.SpaltenAnzahl(); ++c) {
    kib::GridColumnOptions o;
    o.readOnly = true;
    // A column in both RA and CA is right-aligned; one in both DT and NT sorts as a date.
    if (RA.contains(c))
      o.alignment = Qt::AlignRight | Qt::AlignVCenter;
    else if (CA.contains(c))
      o.alignment = Qt::AlignCenter;
    if (DT.contains(c))
      o.sortKind = kib::GridSortKind::Date;
    else if (NT.contains(c))
      o.sortKind = kib::GridSortKind::Number;
    g->addColumn(AuswahlSpaltenKey(c), m_tabelle.Kopf(c), o);
  }
  // All cells in one go: a list of 100,000 rows would otherwise send a
  // change through the grid's models for each of a million cells.
  QStringList keys;
  // Keys run from "Nr" to the last "Sn", matching the cells of each row built below.
  for (int c = 0; c <= m_tabelle.SpaltenAnzahl(); ++c) keys << AuswahlSpaltenKey(c);
  QList<QStringList> zeilen;
  zeilen.reserve(m_tabelle.ZeilenAnzahl());
  bool mehrzeilig = false;
  for (int r = 0; r < m_tabelle.ZeilenAnzahl(); ++r) {
    QStringList zellen;
    zellen.reserve(keys.size());
    for (int c = 0; c <= m_tabelle.SpaltenAnzahl(); ++c) {
      zellen << m_tabelle.Zelle(r, c);
      // Any "\n" or "\r" in any cell switches to measuring every row below.
      mehrzeilig = mehrzeilig || zellen.constLast().contains(QLatin1Char('\n')) ||
                   zellen.constLast().contains(QLatin1Char('\r'));
    }
    zeilen << zellen;
  }
  g->setRowTexts(zeilen, keys);
  g->endUpdate();

  g->setSearchFromStart(true);
  g->setHintCallback([this](int zeile, const QString& key) { return Hinweis(zeile, key); });
  if (MehrfachAuswahl) {
    g->setMultiSelect(true);
    g->setSelectionColor(kGelb);
    g->setStyleCallback([this](int zeile, const QString&, kib::GridCellStyle& s) {
      const bool an = IsMarkiert(zeile);
      s.background = an ? m_grid->selectionColor() : kWeiss;
      s.foreground = kSchwarz;
    });
  }
  g->autoSizeColumns(10);
  // Rows of one line are all as high as the first: measuring every row of a
  // long list would hold up its opening for seconds.
  if (mehrzeilig || m_tabelle.ZeilenAnzahl() == 0) {
    // The source rows are measured one by one.
    g->view()->resizeRowsToContents();
  } else {
    QHeaderView* zeilenKopf = g->view()->verticalHeader();
    // Row 0's own hint and the header's hint are compared so the larger one sets the height of all
    // rows.
    zeilenKopf->setDefaultSectionSize(
        std::max(static_cast<const QAbstractItemView*>(g->view())->sizeHintForRow(0), zeilenKopf->sectionSizeHint(0)));
  }

  connect(g, &kib::KibGrid::cellClicked, this, &TFAusWahl::ZelleGeklickt);
  // A double click chooses in both kinds of choice.
  connect(g, &kib::KibGrid::cellDoubleClicked, this, [this](int, const QString&) { AuswahlUebernehmen(); });
  // The grid sets the tick itself; the selection and colours follow it here.
  connect(g, &kib::KibGrid::checkToggled, this, [this](int, const QString&, bool) {
    auswahlFolgtMarkierung();
    m_grid->refreshColors();
  });
  connect(g, &kib::KibGrid::headerClicked, this, [this](const QString& key) {
    if (MehrfachAuswahl && key == QLatin1String(kAuswahlCheckKey)) zeigeMarkierungsMenue();
  });
  g->view()->installEventFilter(this);
  // The current row is the first shown row, which after sorting need not be list position 0.
  SetAktuelleZeile(g->sourceRowAt(0));
}

QString TFAusWahl::Hinweis(int zeile, const QString& key) const {
  // Row -1 is the header.
  if (zeile < 0) return QStringLiteral("Klicken: Auf Spaltentitel sortieren");
  if (!MehrfachAuswahl) return QString();
  if (key == AuswahlSpaltenKey(0)) return QStringLiteral("Verschieben");
  return QStringLiteral("Klicken: Markierung umkehren");
}

void TFAusWahl::MarkiereAuswahl(const QString& text) {
  const QList<int> zeilen = MarkiereAuswahlZeilen(m_tabelle, AuswahlSpalte, text, MehrfachAuswahl);
  if (zeilen.isEmpty()) return;
  // Single choice makes the first match current; multiple choice only adds ticks and never clears
  // existing ones.
  if (!MehrfachAuswahl) {
    SetAktuelleZeile(zeilen.first());
    return;
  }
  for (int r : zeilen) m_grid->setChecked(r, QString::fromLatin1(kAuswahlCheckKey), true);
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::AuswahlGetippt(const QString& text) {
  if (MehrfachAuswahl) {
    MarkiereAuswahl(text);
    return;
  }
  QList<int> folge;
  // The rows in the grid's shown order, so sorting and filtering change which row a prefix reaches
  // and hidden rows are never searched.
  for (int v = 0; v < m_grid->visibleRowCount(); ++v) folge.append(m_grid->sourceRowAt(v));
  if (folge.isEmpty()) return;
  // No match gives -1, which SetAktuelleZeile ignores, so the current row stays.
  SetAktuelleZeile(SucheAuswahlZeile(m_tabelle, AuswahlSpalte, text, folge));
}

int TFAusWahl::AktuelleZeile() const { return m_grid->currentSourceRow(); }

bool TFAusWahl::SetAktuelleZeile(int zeile) {
  if (zeile < 0) return false;
  // The cursor goes to data column 1, or to the running number when there are no data columns.
  const QString key = AuswahlSpaltenKey(m_tabelle.SpaltenAnzahl() > 0 ? 1 : 0);
  if (!m_grid->setCurrentCell(zeile, key)) return false;
  // A single choice also selects the row; a multiple choice keeps its selection equal to the
  // ticks.
  if (!MehrfachAuswahl) m_grid->selectSourceRows({zeile});
  return true;
}

QList<int> TFAusWahl::MarkierteZeilen() const {
  QList<int> zeilen;
  if (!MehrfachAuswahl) return zeilen;
  // Scans every grid row, so the result is ascending.
  for (int r = 0; r < m_grid->rowCount(); ++r)
    if (IsMarkiert(r)) zeilen.append(r);
  return zeilen;
}

bool TFAusWahl::IsMarkiert(int zeile) const {
  return MehrfachAuswahl && m_grid->isChecked(zeile, QString::fromLatin1(kAuswahlCheckKey));
}

void TFAusWahl::SetMarkiert(int zeile, bool markiert) {
  if (!MehrfachAuswahl) return;
  m_grid->setChecked(zeile, QString::fromLatin1(kAuswahlCheckKey), markiert);
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::MarkiereZeilen(const QList<int>& zeilen) {
  if (!MehrfachAuswahl) return;
  m_grid->setCheckedRows(zeilen, QString::fromLatin1(kAuswahlCheckKey), true);
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The grid comes first in the window, so it would take the focus: typing
  // a key and Return would then take the grid's row instead of the one
  // typed. "Auswahl" starts with the focus, its text selected so that
  // typing replaces a preselection.
  if (!m_pAuswahl->isHidden()) {
    m_eAuswahl->setFocus(Qt::OtherFocusReason);
    m_eAuswahl->selectAll();
  }
  // Marking a row scrolls to its key cell, which may be far right: the
  // window opens on its first column whatever was marked.
  QScrollBar* quer = m_grid->view()->horizontalScrollBar();
  quer->setValue(quer->minimum());
  // Set again once the events pending at showing are handled, so a scroll that happens after this
  // point is undone as well.
  QTimer::singleShot(0, this, [this] {
    QScrollBar* q = m_grid->view()->horizontalScrollBar();
    q->setValue(q->minimum());
  });
}

void TFAusWahl::auswahlFolgtMarkierung() {
  if (!MehrfachAuswahl) return;
  // The current row and column are read before the selection changes, because selecting may move
  // the cursor.
  const int aktuell = AktuelleZeile();
  const QString key = m_grid->currentKey();
  m_grid->selectSourceRows(MarkierteZeilen());
  // Selecting must not move the cursor off its row.
  if (aktuell >= 0) {
    // Mapped through the proxy to the shown position; NoUpdate moves only the cursor and leaves
    // the new selection intact. A key the grid does not know falls back to column 0.
    m_grid->view()->selectionModel()->setCurrentIndex(
        m_grid->proxyModel()->mapFromSource(
            m_grid->proxyModel()->sourceModel()->index(aktuell, std::max(0, m_grid->columnIndex(key)))),
        QItemSelectionModel::NoUpdate);
  }
}

void TFAusWahl::ZelleGeklickt(int zeile, const QString& key) {
  if (zeile < 0) return;
  if (!MehrfachAuswahl) {
    // Shows the row's key without marking again.
    const QString text = TrimText(m_tabelle.Zelle(zeile, 1)).left(m_eAuswahl->maxLength());
    m_eAuswahl->setText(text);
    return;
  }
  if (!key.startsWith(QLatin1Char('S'))) return;  // check box and running number handle themselves
  const QList<int> gewaehlt = m_grid->selectedSourceRows();
  const bool neu = !IsMarkiert(zeile);
  const QString cb = QString::fromLatin1(kAuswahlCheckKey);
  // A click inside a selection of several rows gives all of them the clicked row's new state: with
  // rows 2, 5 and 7 selected and 5 unticked, a click on 5 ticks all three.
  if (gewaehlt.size() > 1 && gewaehlt.contains(zeile)) {
    for (int r : gewaehlt) m_grid->setChecked(r, cb, neu);
  } else {
    m_grid->setChecked(zeile, cb, neu);
  }
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::AuswahlUebernehmen() {
  m_modalResult = mrOk;
  accept();
}

void TFAusWahl::Abbrechen() {
  // Calls QDialog::reject directly, so the override below does not run; the result stays mrCancel.
  m_modalResult = mrCancel;
  QDialog::reject();
}

void TFAusWahl::reject() {
  // Esc and the cancel button cancel; closing the window's frame does not.
  if (!m_schliessen) m_modalResult = mrCancel;
  QDialog::reject();
}

void TFAusWahl::closeEvent(QCloseEvent* event) {
  // The flag is up only during the base call, so a later Esc still cancels.
  m_schliessen = true;
  QDialog::closeEvent(event);
  m_schliessen = false;
}

bool TFAusWahl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return, Enter and F11 in the grid choose; they are consumed so the grid does not handle them
    // as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F11) {
      AuswahlUebernehmen();
      return true;
    }
    // Space toggles the current row's tick and is consumed; in a single choice it passes on to the
    // grid.
    if (key == Qt::Key_Space && MehrfachAuswahl) {
      const int r = AktuelleZeile();
      if (r >= 0) SetMarkiert(r, !IsMarkiert(r));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFAusWahl::AlleMarkieren() {
  // The selection and colours are updated once after the loop, not once per row.
  for (int r = 0; r < m_grid->rowCount(); ++r) m_grid->setChecked(r, QString::fromLatin1(kAuswahlCheckKey), true);
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::KeineMarkieren() {
  for (int r = 0; r < m_grid->rowCount(); ++r) m_grid->setChecked(r, QString::fromLatin1(kAuswahlCheckKey), false);
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::MarkierungenUmkehren() {
  for (int r = 0; r < m_grid->rowCount(); ++r)
    m_grid->setChecked(r, QString::fromLatin1(kAuswahlCheckKey), !IsMarkiert(r));
  auswahlFolgtMarkierung();
  m_grid->refreshColors();
}

void TFAusWahl::zeigeMarkierungsMenue() {
  QMenu menue(this);
  menue.addAction(QStringLiteral("Alle markieren"), this, &TFAusWahl::AlleMarkieren);
  menue.addAction(QStringLiteral("Keinen markieren"), this, &TFAusWahl::KeineMarkieren);
  menue.addAction(QStringLiteral("Markierungen umkehren"), this, &TFAusWahl::MarkierungenUmkehren);
  // exec blocks until an entry is taken or the menu is dismissed; the menu lives on the stack and
  // goes with this call.
  menue.exec(QCursor::pos());
}

void TFAusWahl::SuchenUmschalten() {
  if (m_grid->isSearchFooterVisible()) {
    m_grid->setSearchFooterVisible(false);
    // Hiding the footer returns the focus to the grid so keys keep reaching the event filter.
    m_grid->view()->setFocus();
  } else {
    m_grid->showSearchFooter();
  }
}

void TFAusWahl::FilternUmschalten() { m_grid->setFilterRowVisible(!m_grid->isFilterRowVisible()); }

void TFAusWahl::FilterLoeschen() {
  // Clears the filters first, then hides their row.
  m_grid->clearFilters();
  m_grid->setFilterRowVisible(false);
}

void TFAusWahl::Exportieren() { GridStandardExport(m_grid, QLatin1Char(' '), QString()); }

// ---------------------------------------------------------------------------
// Entries

namespace {

// Shows the built window with the preselection marked and stores its
// geometry afterwards.
void ZeigeAuswahl(TFAusWahl& fenster, const QString& vorwahl) {
  // The edit gets the trimmed preselection, which showEvent then selects so typing replaces it.
  const QString v = TrimText(vorwahl);
  fenster.EAuswahl()->setText(v);
  fenster.MarkiereAuswahl(v);
  kib::RunModal(fenster);
  // The geometry is stored however the window was closed.
  FormBoundsToFormular(KibDat.AuswahlFenster, &fenster);
}

}  // namespace

bool AuswahlDialog(const QStringList& liste, const QString& caption, const QString& vorwahl, QString& ergebnis,
                   bool nurAnzeige, int /*sortSpalte*/, int /*cbModus*/, const TSpalten& DT, const TSpalten& NT,
                   const TSpalten& RA, const TSpalten& CA, int ergebnisModus, bool mehrfach, const QString& kopf) {
  // Cleared first, so every false answer leaves it empty.
  ergebnis.clear();
  // The key is data column 1; unlike the other entries this one opens a window for an empty list
  // or header.
  TFAusWahl fenster(liste, caption, kopf, mehrfach, nurAnzeige, 1, DT, NT, RA, CA, QApplication::activeWindow());
  ZeigeAuswahl(fenster, vorwahl);
  if (fenster.ModalResult() != mrOk || nurAnzeige) return false;
  ergebnis =
      AuswahlErgebnis(fenster.Tabelle(), mehrfach, ergebnisModus, fenster.AktuelleZeile(), fenster.MarkierteZeilen());
  return true;
}

bool AuswahlDialogListe(const QStringList& liste, const QString& caption, QString& ergebnisText, const QString& trenner,
                        QStringList& ergebnisListe, int keySpalte, bool nurAnzeige, int /*reserve*/, int /*cbModus*/,
                        const TSpalten& DT, const TSpalten& NT, const TSpalten& RA, const TSpalten& CA,
                        int ergebnisModus, bool mehrfach, const QString& kopf) {
  // No window is opened, and neither output is touched.
  if (liste.isEmpty() || kopf.isEmpty()) return false;
  TFAusWahl fenster(liste, caption, kopf, mehrfach, nurAnzeige, keySpalte, DT, NT, RA, CA,
                    QApplication::activeWindow());
  ZeigeAuswahl(fenster, ergebnisText);
  // Cancelling clears the text but leaves ergebnisListe unchanged.
  if (fenster.ModalResult() == mrCancel) {
    ergebnisText.clear();
    return false;
  }
  if (fenster.ModalResult() != mrOk || nurAnzeige) return false;
  // Both outputs are replaced only on a real choice.
  ergebnisText.clear();
  ergebnisListe.clear();
  const QStringList werte = AuswahlListeWerte(fenster.Tabelle(), keySpalte, mehrfach, ergebnisModus,
                                              fenster.AktuelleZeile(), fenster.MarkierteZeilen());
  for (const QString& w : werte) {
    // Every value is followed by `trenner`: "5a" and "5b" with "," give "5a,5b,".
    ergebnisText += w + trenner;
    ergebnisListe.append(w);
  }
  return true;
}

bool AuswahlDialogPositionen(const QStringList& liste, const QString& caption, const QString& kopf,
                             QList<int>& positionen, const TSpalten& NT, const TSpalten& RA) {
  if (liste.isEmpty() || kopf.isEmpty()) return false;
  // Always a multiple choice that is not display only, with the key in column 1 and no date or
  // centred columns.
  TFAusWahl fenster(liste, caption, kopf, true, false, 1, {}, NT, RA, {}, QApplication::activeWindow());
  // The rows are ticked before the window shows; no text preselection is used because the typing
  // row is hidden.
  fenster.MarkiereZeilen(positionen);
  kib::RunModal(fenster);
  FormBoundsToFormular(KibDat.AuswahlFenster, &fenster);
  if (fenster.ModalResult() != mrOk) return false;
  // `positionen` is replaced only when the user chose.
  positionen = fenster.MarkierteZeilen();
  return true;
}
