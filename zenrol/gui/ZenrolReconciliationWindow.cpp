/*
 * Shows the planned courses and the Zenrol courses side by side, with the members of the current
 * course on each side in two grids below them. The constructor builds the grids first, then the
 * actions, which bind to those grids, then the tool bars, which look the actions up by name.
 * ShowKurseUndBelegungen reloads all data and refills both course grids while m_laden is set. Each
 * course grid's row change then selects the linked row on the other side and refills both
 * membership grids. The colour callbacks compare against m_kursZeilen, m_zenrolKursZeilen, m_kb
 * and m_zkb, so each fill keeps these lists current. Every copy, edit and delete reloads or
 * redraws the grids once it is done.
 */
#include "zenrol/gui/ZenrolReconciliationWindow.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ModalRun.h"
#include "ui/ChooserWindow.h"
#include "ui/CourseDataDialog.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/ProgressWindow.h"
#include "ui/StatusBarPanels.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"
#include "ui/WrappingToolBar.h"
#include "zenrol/gui/ZenrolCourseDialog.h"
#include "zenrol/sync/ZenrolCourses.h"
#include "zenrol/sync/ZenrolMemberships.h"

using namespace Qt::StringLiterals;

namespace {

// Column keys. The check box has a column of its own beside "#".
const QString kChk = u"Chk"_s;
// kID is the course ID that FindKursKeyZeile and AktuelleID read. kLink holds the ID of the linked
// course on the other side and is empty when there is none. kSID is the hidden pupil ID of a
// membership row.
const QString kID = u"ID"_s;
const QString kLink = u"Link"_s;
const QString kSID = u"SID"_s;
const QString kArt = u"Art"_s;

// Both course grids get the same columns; only the header of the last column, the link, differs.
// Every column but the check box is read-only, and the ID and link columns sort as numbers.
void KursSpalten(kib::KibGrid* g, const QString& linkKopf) {
  g->clearColumns();
  kib::GridColumnOptions chk;
  chk.checkBox = true;
  chk.width = 22;
  chk.sortable = false;
  g->addColumn(kChk, QString(), chk);
  kib::GridColumnOptions zahl;
  zahl.sortKind = kib::GridSortKind::Number;
  zahl.readOnly = true;
  g->addColumn(kID, u"#"_s, zahl);
  kib::GridColumnOptions text;
  text.readOnly = true;
  g->addColumn(u"Bez"_s, u"Bez."_s, text);
  g->addColumn(u"Leitung"_s, u"Leitung"_s, text);
  g->addColumn(u"Fach"_s, u"Fach"_s, text);
  // Copied from zahl, so the hours stay read-only and sort as numbers; only the right alignment is
  // added.
  kib::GridColumnOptions stunden = zahl;
  stunden.alignment = Qt::AlignRight | Qt::AlignVCenter;
  g->addColumn(u"Std"_s, u"Std."_s, stunden);
  g->addColumn(u"ASD"_s, u"ASD-Jg."_s, text);
  g->addColumn(u"Jg"_s, u"Jahrgänge"_s, text);
  g->addColumn(kArt, u"Art"_s, text);
  g->addColumn(kLink, linkKopf, zahl);
}

// "Nr" is a running number in display order, not an ID. The pupil's ID sits in the hidden kSID
// column, which the copies, the deletes and the colour lookup read.
void BelegungSpalten(kib::KibGrid* g) {
  g->clearColumns();
  kib::GridColumnOptions chk;
  chk.checkBox = true;
  chk.width = 22;
  chk.sortable = false;
  g->addColumn(kChk, QString(), chk);
  kib::GridColumnOptions zahl;
  zahl.sortKind = kib::GridSortKind::Number;
  zahl.readOnly = true;
  g->addColumn(u"Nr"_s, u"#"_s, zahl);
  kib::GridColumnOptions text;
  text.readOnly = true;
  g->addColumn(u"Kl"_s, u"Kl."_s, text);
  g->addColumn(u"Nachname"_s, u"Nachname"_s, text);
  g->addColumn(u"Vorname"_s, u"Vorname"_s, text);
  g->addColumn(kArt, u"Art"_s, text);
  g->addColumn(u"Note"_s, u"Note"_s, text);
  kib::GridColumnOptions versteckt = zahl;
  versteckt.hidden = true;
  g->addColumn(kSID, u"ID"_s, versteckt);
}

// The key column's header shows the row count, for example "12" for twelve rows, and falls back to
// "#" for an empty grid.
void Anzahl(kib::KibGrid* g, const QString& key) {
  const int n = g->rowCount();
  g->setHeaderText(key, n > 0 ? QString::number(n) : u"#"_s);
}

// Sorted again by the current column; membership numbers follow the order.
void NachSortieren(kib::KibGrid* g, const QString& nrKey) {
  // With no sort column chosen yet, the grid sorts by the number column if one is given and by the
  // course ID otherwise.
  const QString key = g->sortKey().isEmpty() ? (nrKey.isEmpty() ? kID : nrKey) : g->sortKey();
  g->sortBy(key, Qt::AscendingOrder);
  // Course grids pass no number column and are never renumbered. A grid sorted by its own number
  // column keeps its numbers.
  if (nrKey.isEmpty() || key == nrKey) return;
  // Numbers follow display order: after sorting by "Nachname" the first visible row gets 1, the
  // second 2, and so on. The number is written into the source row behind each visible position.
  for (int v = 0; v < g->visibleRowCount(); ++v) g->setCell(g->sourceRowAt(v), nrKey, QString::number(v + 1));
}

// Zero and negative numbers give an empty cell, so an unlinked course shows a blank link. toInt
// reads such a blank back as 0, which the pupil copies reject.
QString Zahl(int n) { return n > 0 ? QString::number(n) : QString(); }

}  // namespace

// The order matters: ErzeugeAktionen binds to the grid pointers that ErzeugeGrids creates, and
// FuelleLeisten finds the actions only after ErzeugeAktionen made them.
TFZenrolAbgleich::TFZenrolAbgleich(TDMKib& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
  setObjectName(u"FZenrolAbgleich"_s);
  const QString titel = u"Abgleich Kurse / Zenrol-Kurse - "_s + GetLernabschnittText(u'S');
  setWindowTitle(titel);
  ErzeugeGrids();
  ErzeugeAktionen();
  FuelleLeisten();
  // While a hint is shown, the window title carries it on one line; an empty hint brings back the
  // plain title.
  m_hinweisTitel = new HintCaption(this, [titel](const QString& hinweis) {
    const QString text = HintOnOneLine(hinweis);
    if (text.isEmpty()) return titel;
    return u"Abgleich Kibano-Kurse / Zenrol-Kurse - "_s + GetLernabschnittText(u'K') + u" - "_s + text;
  });
  // Every grid gets hint tracking, the screen font, the zoom and the selection colour. Its view
  // also passes keys through eventFilter, which handles the arrow-key copies.
  for (kib::KibGrid* g : {m_kurse, m_zenrolKurse, m_belegung, m_zenrolBelegung}) {
    m_hinweisTitel->WatchItemView(g->view());
    ApplyBildschirmFont(g);
    g->setZoom(KibDat.ZoomFaktor);
    // A stored colour of 0 keeps the grid's own selection colour; any other value is read as BGR.
    if (KibDat.Parameter.MarkierungsbalkenFarbe != 0)
      g->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
    g->view()->installEventFilter(this);
  }
  // An empty font name leaves the dialog's font as it is.
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }
  GetDicZenrolLADaten(KibDat);
  ShowKurseUndBelegungen();
}

TFZenrolAbgleich::~TFZenrolAbgleich() = default;

// Looks the action up among the dialog's children by object name and gives nullptr when none has
// that name; FuelleLeisten skips such names.
QAction* TFZenrolAbgleich::Aktion(const QString& name) const { return findChild<QAction*>(name); }

void TFZenrolAbgleich::ErzeugeGrids() {
  auto* lay = new QVBoxLayout(this);
  auto* leiste = new QToolBar(this);
  leiste->setObjectName(u"tbAbgleich"_s);
  lay->addWidget(leiste);

  // A grid's bar wraps into a second row where half the window is narrower
  // than its buttons (a laptop screen), so no action hides behind an
  // extension button.
  auto gruppe = [this](const QString& titel, kib::KibGrid*& grid, WrappingToolBar*& tb) {
    auto* box = new QGroupBox(titel, this);
    auto* l = new QVBoxLayout(box);
    tb = new WrappingToolBar(box);
    l->addWidget(tb);
    grid = new kib::KibGrid(box);
    l->addWidget(grid, 1);
    return box;
  };
  // A fixed 28-pixel column between two groups. Its layout ends in a stretch, and knopf inserts
  // each button before that stretch, so the buttons stack from the top. The first panel made goes
  // above and the second below; ErzeugeAktionen relies on this order in m_panels.
  auto panel = [this](QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setFixedWidth(28);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    m_panels.append(p);
    return p;
  };

  // The top pane holds the courses and the bottom pane the memberships. showEvent restores the top
  // pane's stored height and done saves it.
  m_splitter = new QSplitter(Qt::Vertical, this);
  m_kursBereich = new QWidget(m_splitter);
  auto* oben = new QHBoxLayout(m_kursBereich);
  oben->setContentsMargins(0, 0, 0, 0);
  WrappingToolBar *tbK = nullptr, *tbZK = nullptr, *tbB = nullptr, *tbZB = nullptr;
  QWidget* kurse = gruppe(u"Kurse"_s, m_kurse, tbK);
  QWidget* zenrolKurse = gruppe(u"Zenrol-Kurse"_s, m_zenrolKurse, tbZK);
  oben->addWidget(kurse);
  oben->addWidget(panel(m_kursBereich));
  oben->addWidget(zenrolKurse);
  auto* unten = new QWidget(m_splitter);
  auto* ul = new QHBoxLayout(unten);
  ul->setContentsMargins(0, 0, 0, 0);
  QWidget* belegung = gruppe(u"Kursbelegung"_s, m_belegung, tbB);
  QWidget* zenrolBelegung = gruppe(u"Zenrol-Kurs: Belegung"_s, m_zenrolBelegung, tbZB);
  ul->addWidget(belegung);
  ul->addWidget(panel(unten));
  ul->addWidget(zenrolBelegung);
  // Only the left groups get a fixed width from HalbeBreite; the right groups take whatever is
  // left.
  m_links = {kurse, belegung};
  lay->addWidget(m_splitter, 1);
  m_status = new QStatusBar(this);
  CreateStatusBarPanels(m_status);
  lay->addWidget(m_status);

  m_kurse->setObjectName(u"asgKurse"_s);
  m_zenrolKurse->setObjectName(u"asgZenrolKurse"_s);
  m_belegung->setObjectName(u"asgKursBelegung"_s);
  m_zenrolBelegung->setObjectName(u"asgZenrolKursBelegung"_s);
  KursSpalten(m_kurse, u"RK-ID"_s);
  KursSpalten(m_zenrolKurse, u"Kurs-ID"_s);
  BelegungSpalten(m_belegung);
  BelegungSpalten(m_zenrolBelegung);
  for (kib::KibGrid* g : {m_kurse, m_zenrolKurse, m_belegung, m_zenrolBelegung}) g->setAutoSort(true);
  m_kurse->setEditable(true);

  // Colours: column 0 (the ID) of a pair or of a pupil on both sides, the
  // planned course's colour in "Bez.".
  m_kurse->setColorCallback([this](int zeile, const QString& key) -> QColor {
    // The ID in the row, not its index, picks the entry of m_kursZeilen. If two entries share an
    // ID, the last one wins. A row outside the list gets no colour.
    if (zeile < 0 || zeile >= m_kursZeilen.size()) return {};
    const ReconciledCourseRow* k = nullptr;
    const int id = m_kurse->cellText(zeile, kID).toInt();
    for (const ReconciledCourseRow& z : m_kursZeilen)
      if (z.ID == id) k = &z;
    if (!k) return {};
    if (key == kID && k->Farbe != kAbgleichKeineFarbe) return kib::ColorFromBgr(k->Farbe);
    if (key == u"Bez"_s && k->BezFarbe != kAbgleichKeineFarbe) return kib::ColorFromBgr(k->BezFarbe);
    return {};
  });
  m_zenrolKurse->setColorCallback([this](int zeile, const QString& key) -> QColor {
    // On the Zenrol side only the ID column is coloured.
    if (key != kID || zeile < 0) return {};
    const int id = m_zenrolKurse->cellText(zeile, kID).toInt();
    for (const ReconciledCourseRow& z : m_zenrolKursZeilen)
      if (z.ID == id && z.Farbe != kAbgleichKeineFarbe) return kib::ColorFromBgr(z.Farbe);
    return {};
  });
  // Rebuilds a membership entry from the row's cells and has BelegungFarbe match it against the
  // other side's list. Only the "Nr" cell is coloured. Each grid therefore depends on the other
  // side's list, which is why ZeigeKursBelegung and ZeigeZenrolKursBelegung refresh the opposite
  // grid's colours.
  auto belegungFarbe = [](const kib::KibGrid* g, const QList<ReconciledEnrolmentRow>& andere, int zeile,
                          const QString& key) -> QColor {
    if (key != u"Nr"_s || zeile < 0) return {};
    ReconciledEnrolmentRow b;
    b.SchuelerID = g->cellText(zeile, kSID).toInt();
    b.Klasse = g->cellText(zeile, u"Kl"_s);
    b.Nachname = g->cellText(zeile, u"Nachname"_s);
    b.Vorname = g->cellText(zeile, u"Vorname"_s);
    b.Art = g->cellText(zeile, kArt);
    b.Note = g->cellText(zeile, u"Note"_s);
    const int f = BelegungFarbe(b, andere);
    return f == kAbgleichKeineFarbe ? QColor() : kib::ColorFromBgr(f);
  };
  m_belegung->setColorCallback(
      [this, belegungFarbe](int z, const QString& k) { return belegungFarbe(m_belegung, m_zkb, z, k); });
  m_zenrolBelegung->setColorCallback(
      [this, belegungFarbe](int z, const QString& k) { return belegungFarbe(m_zenrolBelegung, m_kb, z, k); });
  for (kib::KibGrid* g : {m_kurse, m_zenrolKurse, m_belegung, m_zenrolBelegung})
    g->setHintCallback([this, g](int zeile, const QString& key) { return Hinweis(g, zeile, key); });

  // Row changes are ignored while m_laden is set; see KursZeilenwechsel and BelegungZeilenwechsel.
  connect(m_kurse, &kib::KibGrid::currentCellChanged, this, [this] { KursZeilenwechsel(false); });
  connect(m_zenrolKurse, &kib::KibGrid::currentCellChanged, this, [this] { KursZeilenwechsel(true); });
  connect(m_belegung, &kib::KibGrid::currentCellChanged, this, [this] { BelegungZeilenwechsel(m_belegung); });
  connect(m_zenrolBelegung, &kib::KibGrid::currentCellChanged, this,
          [this] { BelegungZeilenwechsel(m_zenrolBelegung); });

  // Tool bars: the window's, then each grid's.
  m_leisten = {
      {leiste,
       {u"Action_Schliessen"_s, u"Action_CopyAlles2Zenrol"_s, u"Action_KursStatistik"_s, u"Action_Reload"_s,
        u"Action_CopyAlles2Kibano"_s}},
      {tbK, {u"Action_EditKurs"_s, u"Action_ExportKurse"_s, u"Action_PrintKurse"_s, u"Action_FindKurs"_s}},
      {tbZK,
       {u"Action_EditZenrolKurs"_s, u"Action_ExportZenrolKurse"_s, u"Action_PrintZenrolKurse"_s,
        u"Action_DeleteZenrolKurs"_s, u"Action_FindZenrolKurs"_s}},
      {tbB,
       {u"Action_ExportKursBelegung"_s, u"Action_DeleteKursBelegung"_s, u"Action_PrintKursBelegung"_s,
        u"Action_FindKursBelegung"_s}},
      {tbZB,
       {u"Action_ExportZenrolKursBelegung"_s, u"Action_DeleteZenrolKursBelegung"_s, u"Action_PrintZenrolKursBelegung"_s,
        u"Action_FindZenrolKursBelegung"_s}},
  };
}

void TFZenrolAbgleich::FuelleLeisten() {
  for (const auto& [leiste, namen] : std::as_const(m_leisten))
    for (const QString& n : namen)
      if (QAction* a = Aktion(n)) leiste->addAction(a);
}

namespace {

// Each row gives the name, the text, the shortcut and, for some, a status text. The copy rows have
// no shortcut: the key combinations named in their texts are caught by eventFilter on the grid
// views. The copies appear on the panel buttons rather than in the bars.
const ActionRow kAktionen[] = {
    {"Action_Schliessen", "Schließen", "", true, "Abgleichdialog schließen"},
    {"Action_CopyAlles2Zenrol", "Export", "", true, "Export aller Kurse nach Zenrol"},
    {"Action_CopyAlles2Kibano", "Zenrol - Import", "", true, "Import aller Kurse aus Zenrol"},
    {"Action_KursStatistik", "Kursstatistik", "F6", true,
     "Erzeugung und Anzeige von Statistikdaten zum Zenrol-Agleich"},
    {"Action_Reload", "Aktualisieren", "F5", true, "Alle Daten aus Datenbeständen neu einlesen"},
    {"Action_CopyKurs2ZenrolKurs", "Kurs(e) nach Zenrol exportieren", "", true},
    {"Action_CopyAlleKurse2ZenrolKurse", "alle Kurse nach Zenrol exportieren (Umsch +Alt + →)", "", true},
    {"Action_CopyZenrolKurs2Kurs", "Zenrol-Kurs(e) in die Kursverwaltung kopieren", "", true},
    {"Action_CopyAlleZenrolKurse2Kurse", "alle Zenrol-Kurse in die Kursverwaltung importieren (Umsch + Alt + ←)", "",
     true},
    {"Action_CopyKursUndBelegung2ZenrolKurs", "Kurs(e) und Belegung nach Zenrol exportieren", "", true},
    {"Action_CopyZenrolUndBelegungKurs2Kurs", "Zenrol-Kurs(e) und Belegung in die Kursverwaltung kopieren", "", true},
    {"Action_CopyEinSchueler2ZenrolKurs", "Schüler in den Zenrol-Kurs kopieren (Strg + →)", "", true},
    {"Action_CopyAlleSchueler2ZenrolKurs", "alle Schüler in den Zenrol-Kurs kopieren  (Umsch + Strg + →)", "", true},
    {"Action_CopyEinSchueler2KursWahlen", "Schüler aus dem Zenrol-Kurs dem Kurs zuweisen  (Strg + ←)", "", true},
    {"Action_CopyAlleSchueler2KursWahlen", "alle Schüler aus dem Zenrol-Kurs dem Kurs zuweisen  (Umsch + Strg + ←)", "",
     true},
    {"Action_EditKurs", "Kurs bearbeiten", "", true},
    {"Action_EditZenrolKurs", "Zenrol-Kurs bearbeiten", "", true},
    {"Action_DeleteZenrolKurs", "Zenrol-Kurs löschen", "Alt+Del", true},
    {"Action_DeleteKursBelegung", "Kursschüler löschen", "Ctrl+L", true},
    {"Action_DeleteZenrolKursBelegung", "Zenrol-Kurs - Schüler löschen", "Ctrl+Alt+L", true},
    {"Action_FindKurs", "Kurs suchen", "Ctrl+F", true},
    {"Action_FindZenrolKurs", "Zenrol-Kurs suchen", "Ctrl+Alt+F", true},
    {"Action_FindKursBelegung", "Kursschüler suchen", "Ctrl+B", true},
    {"Action_FindZenrolKursBelegung", "Zenrol-Schüler suchen", "Ctrl+Alt+B", true},
    {"Action_ExportKurse", "Export Kursdaten", "Ctrl+X", true},
    {"Action_ExportZenrolKurse", "Export Zenrol-Kurse", "Ctrl+Alt+X", true},
    {"Action_ExportKursBelegung", "Export Kursbelegung", "Ctrl+T", true},
    {"Action_ExportZenrolKursBelegung", "Export ZenrolKurs-Belegung", "Ctrl+Alt+T", true},
    {"Action_PrintKurse", "Kursdaten drucken", "Ctrl+P", true},
    {"Action_PrintZenrolKurse", "Zenrol-Kurse drucken", "Ctrl+Alt+P", true},
    {"Action_PrintKursBelegung", "Kursbelegung drucken", "Ctrl+D", true},
    {"Action_PrintZenrolKursBelegung", "ZenrolKurs-Belegung drucken", "Ctrl+Alt+D", true},
};

}  // namespace

void TFZenrolAbgleich::ErzeugeAktionen() {
  // Bind connects a named action from kAktionen to a slot and returns the QAction.
  const WindowActions aktionen(this, kAktionen);
  auto aktion = [&](const char* name, std::function<void()> slot) {
    return aktionen.Bind(QString::fromLatin1(name), this, std::move(slot));
  };
  aktion("Action_Schliessen", [this] { reject(); });
  aktion("Action_CopyAlles2Zenrol", [this] { CopyAlles2Zenrol(); });
  aktion("Action_CopyAlles2Kibano", [this] { CopyAlles2Kibano(); });
  aktion("Action_KursStatistik", [this] { KursStatistik(); });
  aktion("Action_Reload", [this] { ShowKurseUndBelegungen(); });
  // BelegungKopieren is cleared first, so a copy made from the menu never takes members along,
  // whatever an earlier call left set.
  aktion("Action_CopyKurs2ZenrolKurs", [this] {
    BelegungKopieren = false;
    CopyKurs2ZenrolKurs(false);
  });
  aktion("Action_CopyAlleKurse2ZenrolKurse", [this] {
    BelegungKopieren = false;
    CopyKurs2ZenrolKurs(true);
  });
  aktion("Action_CopyZenrolKurs2Kurs", [this] {
    BelegungKopieren = false;
    CopyZenrolKurs2Kurs(false);
  });
  aktion("Action_CopyAlleZenrolKurse2Kurse", [this] {
    BelegungKopieren = false;
    CopyZenrolKurs2Kurs(true);
  });
  // The flag is set only for this one call and cleared again right after it, so later copies don't
  // take members along.
  aktion("Action_CopyKursUndBelegung2ZenrolKurs", [this] {
    BelegungKopieren = true;
    CopyKurs2ZenrolKurs(false);
    BelegungKopieren = false;
  });
  aktion("Action_CopyZenrolUndBelegungKurs2Kurs", [this] {
    BelegungKopieren = true;
    CopyZenrolKurs2Kurs(false);
    BelegungKopieren = false;
  });
  // The four pupil-copy actions are kept here because their panel buttons get tooltips of their
  // own, not the action texts.
  QAction* einZ = aktion("Action_CopyEinSchueler2ZenrolKurs", [this] { CopyAlleSchueler2ZenrolKurs(false); });
  QAction* alleZ = aktion("Action_CopyAlleSchueler2ZenrolKurs", [this] { CopyAlleSchueler2ZenrolKurs(true); });
  QAction* einK = aktion("Action_CopyEinSchueler2KursWahlen", [this] { CopyAlleSchueler2KursWahlen(false); });
  QAction* alleK = aktion("Action_CopyAlleSchueler2KursWahlen", [this] { CopyAlleSchueler2KursWahlen(true); });
  aktion("Action_EditKurs", [this] { EditKurs(); });
  aktion("Action_EditZenrolKurs", [this] { EditZenrolKurs(); });
  aktion("Action_DeleteZenrolKurs", [this] { DeleteZenrolKurs(); });
  aktion("Action_DeleteKursBelegung", [this] { DeleteKursBelegung(); });
  aktion("Action_DeleteZenrolKursBelegung", [this] { DeleteZenrolKursBelegung(); });
  // Search, export and print of each of the four grids.
  const struct {
    const char* suchen;
    const char* exportieren;
    const char* drucken;
    kib::KibGrid* grid;
  } grids[] = {
      {"Action_FindKurs", "Action_ExportKurse", "Action_PrintKurse", m_kurse},
      {"Action_FindZenrolKurs", "Action_ExportZenrolKurse", "Action_PrintZenrolKurse", m_zenrolKurse},
      {"Action_FindKursBelegung", "Action_ExportKursBelegung", "Action_PrintKursBelegung", m_belegung},
      {"Action_FindZenrolKursBelegung", "Action_ExportZenrolKursBelegung", "Action_PrintZenrolKursBelegung",
       m_zenrolBelegung},
  };
  for (const auto& g : grids) {
    kib::KibGrid* grid = g.grid;
    aktion(g.suchen, [grid] { grid->showSearchFooter(); });
    aktion(g.exportieren, [grid] { GridWindowExport(grid); });
    // The print title is the action's own text, for example "Kursdaten drucken".
    const QString titel = aktionen.Action(QString::fromLatin1(g.drucken))->text();
    aktion(g.drucken, [this, grid, titel] { Drucken(grid, titel); });
  }

  // The panels between the grids: the course copies above, the pupil
  // copies below.
  auto knopf = [](QWidget* panel, QAction* a, const QString& text, Qt::ArrowType pfeil) {
    auto* b = new QToolButton(panel);
    b->setArrowType(pfeil);
    b->setToolTip(text);
    b->setStatusTip(text);
    QObject::connect(b, &QToolButton::clicked, a, &QAction::trigger);
    // Inserted before the trailing stretch, so each new button comes below the earlier ones.
    static_cast<QVBoxLayout*>(panel->layout())->insertWidget(panel->layout()->count() - 1, b);
  };
  knopf(m_panels[0], Aktion(u"Action_CopyKurs2ZenrolKurs"_s), Aktion(u"Action_CopyKurs2ZenrolKurs"_s)->text(),
        Qt::RightArrow);
  knopf(m_panels[0], Aktion(u"Action_CopyZenrolKurs2Kurs"_s), Aktion(u"Action_CopyZenrolKurs2Kurs"_s)->text(),
        Qt::LeftArrow);
  // These tooltips name Alt combinations, while the action texts name Strg ones. eventFilter
  // accepts either modifier on the membership grids.
  knopf(m_panels[1], einZ, u"markierte Schüler in den Zenrol-Kurs kopieren (Alt + →)"_s, Qt::RightArrow);
  knopf(m_panels[1], alleZ, u"alle Schüler in den Zenrol-Kurs kopieren  (Umsch + Alt + →)"_s, Qt::RightArrow);
  knopf(m_panels[1], einK, u"markierte Schüler aus dem Zenrol-Kurs dem Kurs zuweisen  (Alt + ←)"_s, Qt::LeftArrow);
  knopf(m_panels[1], alleK, u"alle Schüler aus dem Zenrol-Kurs dem Kurs zuweisen  (Umsch + Alt + ←)"_s, Qt::LeftArrow);
}

// ------------------------------------------------------------------ drawing

void TFZenrolAbgleich::ShowKurseUndBelegungen() {
  // m_laden keeps the currentCellChanged handlers quiet while both course grids refill. Linking
  // and the membership grids are then done once by the KursZeilenwechsel call that follows.
  m_laden = true;
  {
    HourGlass sanduhr;
    LadeAbgleichDaten(m_dm);
    FuelleKurse();
    FuelleZenrolKurse();
  }
  m_laden = false;
  KursZeilenwechsel(false);
  // Columns as wide as their texts, the room of the sort arrow only in the
  // sorted column: half a laptop screen then shows every column of a course
  // grid.
  for (kib::KibGrid* g : {m_kurse, m_zenrolKurse, m_belegung, m_zenrolBelegung})
    g->autoSizeColumns(4, kib::KibGrid::SortArrowRoom::SortedColumn);
  FillStatusBarDateTime(m_status);
}

void TFZenrolAbgleich::FuelleKurse() {
  // The current course ID is remembered and its row is selected again after the refill. If that
  // course is gone, the first displayed row is selected instead.
  const int alt = AktuelleID(m_kurse);
  m_kursZeilen = AbgleichKursZeilen();
  m_kurse->beginUpdate();
  m_kurse->clearRows();
  m_kurse->setRowCount(static_cast<int>(m_kursZeilen.size()));
  for (int r = 0; r < m_kursZeilen.size(); ++r) {
    const ReconciledCourseRow& k = m_kursZeilen[r];
    m_kurse->setCell(r, kID, QString::number(k.ID));
    m_kurse->setCell(r, u"Bez"_s, k.Bez);
    m_kurse->setCell(r, u"Leitung"_s, k.Leitung);
    m_kurse->setCell(r, u"Fach"_s, k.Fach);
    m_kurse->setCell(r, u"Std"_s, k.Std);
    m_kurse->setCell(r, u"ASD"_s, k.ASDJahrgang);
    m_kurse->setCell(r, u"Jg"_s, k.Jahrgaenge);
    m_kurse->setCell(r, kArt, k.Art);
    m_kurse->setCell(r, kLink, Zahl(k.Link));
  }
  m_kurse->endUpdate();
  Anzahl(m_kurse, kID);
  // Re-applies the grid's current sort column, or the ID, to the new rows.
  NachSortieren(m_kurse, QString());
  // The returned row is a source row, which setCurrentCell takes.
  const int z = FindKursKeyZeile(m_kurse, QString::number(alt));
  if (z >= 0)
    m_kurse->setCurrentCell(z, kID);
  else if (m_kurse->visibleRowCount() > 0)
    m_kurse->setCurrentCell(m_kurse->sourceRowAt(0), kID);
}

void TFZenrolAbgleich::FuelleZenrolKurse() {
  // Same steps as FuelleKurse, applied to the Zenrol courses and m_zenrolKursZeilen.
  const int alt = AktuelleID(m_zenrolKurse);
  m_zenrolKursZeilen = AbgleichZenrolKursZeilen();
  m_zenrolKurse->beginUpdate();
  m_zenrolKurse->clearRows();
  m_zenrolKurse->setRowCount(static_cast<int>(m_zenrolKursZeilen.size()));
  for (int r = 0; r < m_zenrolKursZeilen.size(); ++r) {
    const ReconciledCourseRow& k = m_zenrolKursZeilen[r];
    m_zenrolKurse->setCell(r, kID, QString::number(k.ID));
    m_zenrolKurse->setCell(r, u"Bez"_s, k.Bez);
    m_zenrolKurse->setCell(r, u"Leitung"_s, k.Leitung);
    m_zenrolKurse->setCell(r, u"Fach"_s, k.Fach);
    m_zenrolKurse->setCell(r, u"Std"_s, k.Std);
    m_zenrolKurse->setCell(r, u"ASD"_s, k.ASDJahrgang);
    m_zenrolKurse->setCell(r, u"Jg"_s, k.Jahrgaenge);
    m_zenrolKurse->setCell(r, kArt, k.Art);
    m_zenrolKurse->setCell(r, kLink, Zahl(k.Link));
  }
  m_zenrolKurse->endUpdate();
  Anzahl(m_zenrolKurse, kID);
  NachSortieren(m_zenrolKurse, QString());
  const int z = FindKursKeyZeile(m_zenrolKurse, QString::number(alt));
  if (z >= 0)
    m_zenrolKurse->setCurrentCell(z, kID);
  else if (m_zenrolKurse->visibleRowCount() > 0)
    m_zenrolKurse->setCurrentCell(m_zenrolKurse->sourceRowAt(0), kID);
}

namespace {
// Rows get 1..n in list order, and NachSortieren then renumbers them in display order. The first
// displayed row becomes current.
void FuelleBelegung(kib::KibGrid* g, const QList<ReconciledEnrolmentRow>& zeilen) {
  g->beginUpdate();
  g->clearRows();
  g->setRowCount(static_cast<int>(zeilen.size()));
  for (int r = 0; r < zeilen.size(); ++r) {
    const ReconciledEnrolmentRow& b = zeilen[r];
    g->setCell(r, u"Nr"_s, QString::number(r + 1));
    g->setCell(r, u"Kl"_s, b.Klasse);
    g->setCell(r, u"Nachname"_s, b.Nachname);
    g->setCell(r, u"Vorname"_s, b.Vorname);
    g->setCell(r, kArt, b.Art);
    g->setCell(r, u"Note"_s, b.Note);
    g->setCell(r, kSID, QString::number(b.SchuelerID));
  }
  g->endUpdate();
  Anzahl(g, u"Nr"_s);
  NachSortieren(g, u"Nr"_s);
  if (g->visibleRowCount() > 0) g->setCurrentCell(g->sourceRowAt(0), u"Nr"_s);
}
}  // namespace

void TFZenrolAbgleich::ZeigeKursBelegung() {
  // m_kb is what the Zenrol membership grid colours compare against, so its colours are refreshed
  // after the refill. BelegungZeilenwechsel then updates the pupil view unless m_laden is set.
  m_kb = KursBelegungZeilen(AktuelleID(m_kurse));
  FuelleBelegung(m_belegung, m_kb);
  m_zenrolBelegung->refreshColors();
  BelegungZeilenwechsel(m_belegung);
}

// m_zkb feeds the planned membership grid's colours, hence the refresh. Unlike ZeigeKursBelegung,
// this does not update the pupil view.
void TFZenrolAbgleich::ZeigeZenrolKursBelegung() {
  m_zkb = ZenrolKursBelegungZeilen(AktuelleID(m_zenrolKurse));
  FuelleBelegung(m_zenrolBelegung, m_zkb);
  m_belegung->refreshColors();
}

void TFZenrolAbgleich::KursZeilenwechsel(bool zenrolSeite) {
  // Selecting the row on the other side below fires that grid's currentCellChanged. This guard,
  // together with m_laden being set until the membership grids are filled, keeps that from
  // starting a second, mirrored row change.
  if (m_laden) return;
  kib::KibGrid* hier = zenrolSeite ? m_zenrolKurse : m_kurse;
  kib::KibGrid* dort = zenrolSeite ? m_kurse : m_zenrolKurse;
  m_laden = true;
  const int zeile = hier->currentSourceRow();
  const QString link = zeile >= 0 ? hier->cellText(zeile, kLink) : QString();
  // For example, a planned course whose link is 17 selects the Zenrol row with ID 17. An empty
  // link gives -1, and the other side keeps its current row.
  const int z = FindKursKeyZeile(dort, link);
  if (z >= 0) dort->setCurrentCell(z, kID);
  // The other side's members are filled inside the guard. This side's members come last, with
  // m_laden cleared, so only this side's BelegungZeilenwechsel can update the pupil view.
  if (zenrolSeite)
    ZeigeKursBelegung();
  else
    ZeigeZenrolKursBelegung();
  m_laden = false;
  if (zenrolSeite)
    ZeigeZenrolKursBelegung();
  else
    ZeigeKursBelegung();
}

void TFZenrolAbgleich::BelegungZeilenwechsel(kib::KibGrid* grid) {
  // Without a main window or a current row, nothing happens. The focused widget is saved and
  // restored around AktSchuelerLupe, so focus stays where it was.
  if (m_laden || !KibMain) return;
  const int z = grid->currentSourceRow();
  if (z < 0) return;
  QWidget* fokus = QApplication::focusWidget();
  KibMain->AktSchuelerLupe(grid->cellText(z, kSID).toInt(), QString());
  if (fokus) fokus->setFocus();
}

// Compares the ID column's text exactly over all source rows and returns the first match. An empty
// key, such as a blank link, always gives -1.
int TFZenrolAbgleich::FindKursKeyZeile(const kib::KibGrid* grid, const QString& key) {
  if (key.isEmpty()) return -1;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->cellText(r, kID) == key) return r;
  return -1;
}

// Gives -1 when the grid has no current row.
int TFZenrolAbgleich::AktuelleID(const kib::KibGrid* grid) const {
  const int z = grid->currentSourceRow();
  return z >= 0 ? grid->cellText(z, kID).toInt() : -1;
}

// Walks the visible rows in display order. With alle set every visible row counts; otherwise only
// rows whose check box is set count. Rows that are not visible are never included.
QList<int> TFZenrolAbgleich::GewaehlteIDs(const kib::KibGrid* grid, const QString& key, bool alle) const {
  QList<int> ids;
  for (int v = 0; v < grid->visibleRowCount(); ++v) {
    const int r = grid->sourceRowAt(v);
    if (alle || grid->isChecked(r, kChk)) ids.append(grid->cellText(r, key).toInt());
  }
  return ids;
}

// ------------------------------------------------------------------ hints

QString TFZenrolAbgleich::Hinweis(const kib::KibGrid* g, int zeile, const QString& key) const {
  // Course grids and membership grids get different texts. A negative row gives the heading plus
  // the row count.
  const bool kurse = g == m_kurse;
  const bool zenrol = g == m_zenrolKurse;
  if (kurse || zenrol) {
    QString h =
        kurse ? u"Kursdaten<BR>In Kibano gebildete Kurse<BR>"_s : u"Zenrol-Kurse<BR>In Zenrol gebildete Kurse<BR>"_s;
    if (zeile < 0) return h + u"  - Anzahl der Kurse: <b>"_s + QString::number(g->rowCount()) + u"</b>"_s;
    // Explains the three colours of the ID column that the colour callbacks set.
    if (key == kID)
      return h + u"  - ID des markierten Kurses<BR>"_s +
             u"  - <FONT bgcolor=\"clLime\">Grün</FONT>: Kursdaten / Zenrolkurs: abgeglichen<BR>"_s +
             u"  - <FONT bgcolor=\"clYellow\">Gelb</FONT>: Kursdaten / Zenrolkurs: unterschiedlich<BR>"_s +
             u"  - <FONT bgcolor=\"clSilver\">Grau</FONT>: Kursdaten / Zenrolkurs: NICHT abgeglichen"_s;
    if (key == kArt) {
      const QString art = g->cellText(zeile, kArt);
      return h + u"  - Kursart: "_s + art + u": "_s + GetKursartBezByKrz(art);
    }
    // The link text is shown as it stands; an empty one gives the "KEIN" text.
    if (key == kLink) {
      const QString bez = g->cellText(zeile, u"Bez"_s);
      const QString link = g->cellText(zeile, kLink);
      const QString seite = kurse ? u"Zenrol-Kurs"_s : u"Kibano-Kurs"_s;
      if (link.isEmpty()) return h + u"  - Dem Kurs ("_s + bez + u") ist <b>KEIN</b> "_s + seite + u" zugeordnet"_s;
      return h + u"  - Dem Kurs ("_s + bez + u") ist der "_s + seite + u" zugeordnet mit der <b>ID="_s + link +
             u"</b> zugeordnet"_s;
    }
    return h;
  }
  // Both membership grids share this text.
  const QString h = u"Kursbelegung<BR>Schüler die den markierten Kurs belegen<BR>"_s;
  if (zeile < 0)
    return h + u"  - Anzahl der Schülerinnen und Schüler: <b>"_s + QString::number(g->rowCount()) + u"</b>"_s;
  if (key == kArt) {
    const QString art = g->cellText(zeile, kArt);
    return h + u"  - Kursart: "_s + art + u": "_s + GetKursartBezByKrz(art);
  }
  return h;
}

// ------------------------------------------------------------------ geometry and keys

void TFZenrolAbgleich::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Placement, the splitter height and the import offer happen only on the first show.
  if (m_fensterIstAusgerichtet) return;
  m_fensterIstAusgerichtet = true;
  PlaceWindow(this, KibDat.ZenrolAbgleichFenster);
  // A stored height of 0 or less keeps the splitter's own sizes. For example, a window height of
  // 800 and a stored 500 give panes of 500 and 300, with the lower pane never under 1.
  if (KibDat.ZenrolAbgleichFenster.Aufteilung[0] > 0)
    m_splitter->setSizes({KibDat.ZenrolAbgleichFenster.Aufteilung[0],
                          std::max(1, height() - KibDat.ZenrolAbgleichFenster.Aufteilung[0])});
  HalbeBreite();
  // Nothing planned yet but Zenrol has courses: offer to take them all.
  QTimer::singleShot(0, this, [this] {
    if (m_kurse->rowCount() != 0 || m_zenrolKurse->rowCount() == 0) return;
    if (ShowTaskDialog(u"Kibano: Datenimport"_s, u"Zenrol-Import"_s,
                       u"Profil: "_s + GetProfilText() + u"\n\nSollen alle Zenrol-Kurse importiert werden?"_s,
                       mtConfirmation, mbYes | mbNo | mbCancel) == mrYes) {
      TGruppenProzess gruppe;
      HourGlass sanduhr;
      ImportAlles2Kibano(m_dm, this);
      ShowKurseUndBelegungen();
    }
  });
}

void TFZenrolAbgleich::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  HalbeBreite();
}

// Example: width 1200, margins of 9 on each side and a spacing of 6 give 1200 - 18 - 28 - 12 =
// 1142, so each left group is 571 wide. The width never goes below 50.
void TFZenrolAbgleich::HalbeBreite() {
  // Half of what the groups share: the area's width without its margins,
  // the panel and the spacing on both sides of it.
  const auto* reihe = static_cast<const QBoxLayout*>(m_kursBereich->layout());
  const QMargins rand = layout()->contentsMargins();
  const int platz = width() - rand.left() - rand.right() - 28 - 2 * reihe->spacing();
  const int halb = std::max(50, platz / 2);
  for (QWidget* w : std::as_const(m_links)) w->setFixedWidth(halb);
}

// Stores the window bounds and the top pane's height for the next showEvent. This runs for every
// close, including reject from Action_Schliessen.
void TFZenrolAbgleich::done(int result) {
  FormBoundsToFormular(KibDat.ZenrolAbgleichFenster, this);
  KibDat.ZenrolAbgleichFenster.Aufteilung[0] = m_kursBereich->height();
  QDialog::done(result);
}

// Alt or Ctrl must be held with the left or right arrow. On the course grids Alt is required: Ctrl
// adds the members and Shift takes all rows. For example, Shift+Ctrl+Alt+Right on the planned
// courses copies all courses with their members. On the membership grids either modifier copies
// the pupils, and Shift takes all of them. Any other combination goes on to QDialog, and the flag
// is always cleared afterwards.
bool TFZenrolAbgleich::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers m = k->modifiers();
    const bool rechts = k->key() == Qt::Key_Right;
    const bool links = k->key() == Qt::Key_Left;
    if ((rechts || links) && (m & (Qt::AltModifier | Qt::ControlModifier))) {
      const bool alt = m & Qt::AltModifier;
      const bool umsch = m & Qt::ShiftModifier;
      const bool strg = m & Qt::ControlModifier;
      BelegungKopieren = false;
      bool erledigt = true;
      if (watched == m_kurse->view() && rechts && alt) {
        BelegungKopieren = strg;
        CopyKurs2ZenrolKurs(umsch);
      } else if (watched == m_zenrolKurse->view() && links && alt) {
        BelegungKopieren = strg;
        CopyZenrolKurs2Kurs(umsch);
      } else if (watched == m_belegung->view() && rechts) {
        CopyAlleSchueler2ZenrolKurs(umsch);
      } else if (watched == m_zenrolBelegung->view() && links) {
        CopyAlleSchueler2KursWahlen(umsch);
      } else {
        erledigt = false;
      }
      BelegungKopieren = false;
      if (erledigt) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ progress

void TFZenrolAbgleich::StartProgress__(int maximum, const QString& hinweis) { ProgressStart(maximum, hinweis); }
// These forward, like StartProgress__, to the global progress functions.
void TFZenrolAbgleich::AdvanceProgress__(const QString& detail) { ProgressStep(detail); }
void TFZenrolAbgleich::StoppProgress__() { ProgressStop(); }

// ------------------------------------------------------------------ copies

void TFZenrolAbgleich::CopyKurs2ZenrolKurs(bool alle) {
  const int alt = AktuelleID(m_kurse);
  // Only "all without members" uses the single bulk export. Copying with members, or copying
  // chosen rows, goes course by course through the check boxes or through every visible row.
  if (alle && !BelegungKopieren) {
    HourGlass sanduhr;
    CopyAlleKurse2ZenrolKurse(m_dm, this, u"Export aller Kurse nach Zenrol"_s);
  } else {
    for (int id : GewaehlteIDs(m_kurse, kID, alle)) {
      int zid = -1;
      ::CopyKurs2ZenrolKurs(m_dm, id, zid);
      // zid comes back with the Zenrol course's ID. If it is 0 or less, or members were not asked
      // for, the course is copied alone. Otherwise the Zenrol courses are reloaded first so the
      // new course is known before its members are copied.
      if (!BelegungKopieren || zid <= 0) continue;
      // The Zenrol course now exists: its members follow.
      GetDicZenrolKurse(true, true);
      ::CopySchueler2ZenrolKurs(id, zid, KursBelegungZeilen(id), ZenrolKursBelegungZeilen(zid), nullptr);
    }
  }
  ShowKurseUndBelegungen();
  const int z = FindKursKeyZeile(m_kurse, QString::number(alt));
  if (z >= 0) m_kurse->setCurrentCell(z, kID);
}

void TFZenrolAbgleich::CopyZenrolKurs2Kurs(bool alle) {
  // Mirrors CopyKurs2ZenrolKurs. An empty link is passed as -1, and kid comes back with the
  // planned course's ID.
  const int alt = AktuelleID(m_zenrolKurse);
  if (alle && !BelegungKopieren) {
    HourGlass sanduhr;
    CopyAlleZenrolKurse2Kurse(m_dm, this, u"Import aller Zenrol-Kurse"_s);
  } else {
    for (int v = 0; v < m_zenrolKurse->visibleRowCount(); ++v) {
      const int r = m_zenrolKurse->sourceRowAt(v);
      if (!alle && !m_zenrolKurse->isChecked(r, kChk)) continue;
      const int zid = m_zenrolKurse->cellText(r, kID).toInt();
      const QString linkText = m_zenrolKurse->cellText(r, kLink);
      const int link = linkText.isEmpty() ? -1 : linkText.toInt();
      int kid = -1;
      ::CopyZenrolKurs2Kurs(m_dm, zid, link, kid);
      if (!BelegungKopieren || kid <= 0) continue;
      // The planned course data is reloaded before the members are copied, so the course just
      // created is included.
      m_dm.GetDicKursDaten(false);
      ::CopySchueler2KursWahlen(m_dm, zid, kid, ZenrolKursBelegungZeilen(zid), KursBelegungZeilen(kid), nullptr);
    }
  }
  ShowKurseUndBelegungen();
  const int z = FindKursKeyZeile(m_zenrolKurse, QString::number(alt));
  if (z >= 0) m_zenrolKurse->setCurrentCell(z, kID);
}

void TFZenrolAbgleich::CopyAlleSchueler2ZenrolKurs(bool alle) {
  const int zeile = m_kurse->currentSourceRow();
  if (zeile < 0) return;
  const int kursID = m_kurse->cellText(zeile, kID).toInt();
  // A blank link reads as 0, which stops the copy with a message; the message is left out while
  // BelegungKopieren is set.
  const int ziel = m_kurse->cellText(zeile, kLink).toInt();
  if (ziel <= 0) {
    if (!BelegungKopieren)
      ShowTaskMessage(u"Dem Kurs ("_s + m_kurse->cellText(zeile, u"Bez"_s) +
                          u") ist kein Zenrol-Kurs zugeordnet - Kopieren nicht möglich"_s,
                      mtError, mbOK);
    return;
  }
  QList<ReconciledEnrolmentRow> quelle;
  // The entries are taken from m_kb by pupil ID, in display order. A pupil ID not found in m_kb is
  // skipped.
  for (int sid : GewaehlteIDs(m_belegung, kSID, alle))
    if (const ReconciledEnrolmentRow* b = FindeBelegung(m_kb, sid)) quelle.append(*b);
  {
    HourGlass sanduhr;
    ::CopySchueler2ZenrolKurs(kursID, ziel, quelle, ZenrolKursBelegungZeilen(ziel), BelegungKopieren ? nullptr : this);
  }
  // Both sides are redrawn because each grid's colours depend on the other side's list.
  ZeigeZenrolKursBelegung();
  ZeigeKursBelegung();
}

void TFZenrolAbgleich::CopyAlleSchueler2KursWahlen(bool alle) {
  const int zeile = m_zenrolKurse->currentSourceRow();
  if (zeile < 0) return;
  const int zid = m_zenrolKurse->cellText(zeile, kID).toInt();
  // Unlike the opposite direction, a missing link always shows the message.
  const int ziel = m_zenrolKurse->cellText(zeile, kLink).toInt();
  if (ziel <= 0) {
    ShowTaskMessage(u"Dem Zenrol-Kurs ("_s + m_zenrolKurse->cellText(zeile, u"Bez"_s) +
                        u") ist kein Kurs zugeordnet - Kopieren nicht möglich"_s,
                    mtError, mbOK);
    return;
  }
  QList<ReconciledEnrolmentRow> quelle;
  for (int sid : GewaehlteIDs(m_zenrolBelegung, kSID, alle))
    if (const ReconciledEnrolmentRow* b = FindeBelegung(m_zkb, sid)) quelle.append(*b);
  {
    HourGlass sanduhr;
    ::CopySchueler2KursWahlen(m_dm, zid, ziel, quelle, KursBelegungZeilen(ziel), this);
  }
  ZeigeKursBelegung();
  ZeigeZenrolKursBelegung();
}

void TFZenrolAbgleich::CopyAlles2Zenrol() {
  const QString inhalt = u"Profil: "_s + GetProfilText() +
                         u"\nVollständiger Export aller Kurse\neinschließlich aller Kursteilnehmer nach Zenrol~"_s +
                         QStringList{u"Aktionen:"_s,
                                     u"1. Löschen in der Zenrol-Datenbank"_s,
                                     u"1.1   - alle Zenrol-Kurse"_s,
                                     u"1.1   - alle Kursbelegungen"_s,
                                     u"2. Export nach Zenrol "_s,
                                     u"2.1   - alle Kurse nach Zenrol"_s,
                                     u"2.2   - alle Kurszuweisungen nach Zenrol"_s,
                                     QString(),
                                     u"Aktionen durchführen?"_s}
                             .join(u'\n');
  // Only Yes runs the export; No and Cancel leave everything as it was.
  if (ShowTaskDialog(u"Kibano: Datenexport"_s, u"Zenrol-Export"_s, inhalt, mtWarning, mbYes | mbNo | mbCancel) != mrYes)
    return;
  {
    TGruppenProzess gruppe;
    HourGlass sanduhr;
    ExportAlles2Zenrol(m_dm, this);
  }
  ShowKurseUndBelegungen();
}

void TFZenrolAbgleich::CopyAlles2Kibano() {
  const QString inhalt = u"Profil: "_s + GetProfilText() +
                         u"\nVollständiger Import aller Zenrol-Kurse\neinschließlich aller Kursteilnehmer in die "
                         u"Kursverwaltung.~"_s +
                         QStringList{u"Aktionen:"_s,
                                     u"1. Löschen in der Kursverwaltung"_s,
                                     u"1.1   - alle Kurse"_s,
                                     u"1.2   - alle Kurswahlen"_s,
                                     u"2. Import aus Zenrol"_s,
                                     u"2.1   - alle Zenrol-Kurse"_s,
                                     u"2.2   - alle Kursteilnehmer in die Kurswahlen"_s,
                                     QString(),
                                     u"Aktionen durchführen?"_s}
                             .join(u'\n');
  // Only Yes runs the import; No and Cancel leave everything as it was.
  if (ShowTaskDialog(u"Kibano: Datenimport"_s, u"Zenrol-Import"_s, inhalt, mtWarning, mbYes | mbNo | mbCancel) != mrYes)
    return;
  {
    TGruppenProzess gruppe;
    HourGlass sanduhr;
    ImportAlles2Kibano(m_dm, this);
  }
  ShowKurseUndBelegungen();
}

void TFZenrolAbgleich::KursStatistik() {
  const QStringList zeilen = KursStatistikZeilen(this);
  // An empty statistic gets a message instead of the list.
  if (zeilen.isEmpty()) {
    ShowTaskMessage(u"Keine Ergebnisse!"_s, mtInformation, mbOK);
    return;
  }
  QString ergebnis;
  AuswahlDialog(zeilen, u"Vergleich Kurse / Zenrol-Kurse"_s, QString(), ergebnis, true, 0, 0, {}, {2, 3, 4, 5, 6, 7, 8},
                {}, {}, 0, false, QString::fromLatin1(kKursStatistikKopf));
}

// ------------------------------------------------------------------ editing and deleting

void TFZenrolAbgleich::EditKurs() {
  // Without a current row the ID is -1 and nothing is found. The dialog edits a copy, which is
  // written back into dicKursDaten and saved only when the dialog returns true.
  const int id = AktuelleID(m_kurse);
  const auto it = KibDat.dicKursDaten.find(id);
  if (it == KibDat.dicKursDaten.end()) return;
  tKursDaten kurs = *it;
  if (!ShowKursDatenDialog(kurs)) return;
  *it = kurs;
  m_dm.EditKursDaten(kurs, u'e');
  ShowKurseUndBelegungen();
}

void TFZenrolAbgleich::EditZenrolKurs() {
  const int id = AktuelleID(m_zenrolKurse);
  const auto it = KibDat.dicZenrolKurse.find(id);
  if (it == KibDat.dicZenrolKurse.end()) return;
  // The dialog edits a copy, and dicZenrolKurse is not touched here. Cancelling the question
  // redraws the grids and drops the edit.
  tZenrolKurs kurs = *it;
  bool ldRelevant = false;
  if (!ShowZenrolKursDialog(kurs, ldRelevant, this)) return;
  bool uebertragen = false;
  if (ldRelevant) {
    const int antwort =
        ShowTaskMessage(u"Änderungen auf Leistungsdaten übertragen?"_s, mtConfirmation, mbYes | mbNo | mbCancel);
    if (antwort == mrCancel) {
      ShowKurseUndBelegungen();
      return;
    }
    uebertragen = antwort == mrYes;
  }
  // One box for a refused save: the database's reason goes under its
  // details instead of a box of its own before it.
  bool gespeichert = false;
  QString grund;
  {
    // The collector holds back database errors raised during the save. A refused save gets their
    // text as grund, which is logged only when it is not empty. The warning box appears on every
    // refused save.
    DbErrorCollector sammler;
    gespeichert = SaveZenrolCourse(kurs, uebertragen);
    if (!gespeichert) grund = sammler.Abholen();
  }
  if (!gespeichert) {
    if (!grund.isEmpty()) ProtokolliereDBFehler(u"Der Zenrol-Kurs wurde nicht geändert. - Fehlermeldung: "_s + grund);
    ShowTaskMessageDetails(u"Der Zenrol-Kurs wurde nicht geändert."_s, grund, mtWarning, mbOK);
  }
  ShowKurseUndBelegungen();
}

void TFZenrolAbgleich::DeleteZenrolKurs() {
  if (ShowTaskMessage(u"Markierte(n) Kurs(e) aus der Zenrol-Datenbank löschen?"_s, mtConfirmation,
                      mbYes | mbNo | mbCancel) != mrYes)
    return;
  // Only checked rows are deleted, never all rows as a fallback.
  LoescheZenrolKurse(m_dm, GewaehlteIDs(m_zenrolKurse, kID, false), this);
  ShowKurseUndBelegungen();
}

void TFZenrolAbgleich::DeleteKursBelegung() {
  if (ShowTaskMessage(u"Markierte(n) Schüler aus dem Kurs löschen?"_s, mtConfirmation, mbYes | mbNo | mbCancel) !=
      mrYes)
    return;
  // Removes the checked pupils from the current planned course, then redraws both sides, since
  // each side's colours depend on the other.
  LoescheKursSchueler(m_dm, AktuelleID(m_kurse), GewaehlteIDs(m_belegung, kSID, false));
  ZeigeKursBelegung();
  ZeigeZenrolKursBelegung();
}

void TFZenrolAbgleich::DeleteZenrolKursBelegung() {
  if (ShowTaskMessage(u"Markierten Schüler(e) aus dem Zenrol-Kurs löschen?"_s, mtConfirmation,
                      mbYes | mbNo | mbCancel) != mrYes)
    return;
  // Removes the checked pupils from the current Zenrol course and redraws both sides.
  LoescheZenrolKursSchueler(AktuelleID(m_zenrolKurse), GewaehlteIDs(m_zenrolBelegung, kSID, false));
  ZeigeZenrolKursBelegung();
  ZeigeKursBelegung();
}

void TFZenrolAbgleich::Drucken(kib::KibGrid* grid, const QString& titel) {
  TGruppenProzess gruppe;
  GridWindowPrint(grid, titel, this);
}

// ------------------------------------------------------------------ entry

void ShowZenrolAbgleich(QWidget* parent) {
  // Without a data module no window is opened.
  if (!DMKib) return;
  TFZenrolAbgleich fenster(*DMKib, parent);
  QApplication::processEvents();
  kib::RunModal(fenster);
}
