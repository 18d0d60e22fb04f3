/*
 * The teaching-assignment window: a matrix with one row per class and one column per subject,
 * built from m_modell, with LessonPanels beside it and a ribbon and menus made from the tables in
 * TeachingAssignmentRibbon. Cells are addressed by a column and a row that both start at 2: column
 * 2 is the first subject, and row 2 is the first class, which is matrix row 1 because row 0 holds
 * the subject sums. Data flows from KibDat.lstUV into m_modell and then into cell texts. A change
 * of the current cell, through AktuelleZelleGewechselt, refills the lesson, teacher and pupil
 * grids and then the lesson dialog. m_fuellt mutes grid signals while code fills the grids. Only
 * one window exists at a time, held in g_fuv and reached through ShowUV, CloseUV and FUV.
 */
#include "teaching/gui/TeachingAssignmentWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/planning/StatusBarTexts.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/SchoolRecord.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "teaching/LessonHelpers.h"
#include "teaching/gui/LessonDialog.h"
#include "teaching/gui/LessonPanels.h"
#include "teaching/gui/TeachingAssignmentRibbon.h"
#include "teaching/gui/actions/LessonEditActions.h"
#include "teaching/gui/actions/LessonFileActions.h"
#include "teaching/gui/actions/LessonZenrolActions.h"
#include "ui/GridDisplaySettings.h"
#include "ui/HintCaption.h"
#include "ui/ProgramHelpers.h"
#include "ui/StatusBarPanels.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A QPointer, so it reads null once the window has been deleted.
QPointer<TFUV> g_fuv;

const QString kTitel = u"Unterrichtsverteilung"_s;
const QString kKl = u"Kl."_s;
const QString kSum = u"Sum."_s;

}  // namespace

// Null while no window is open.
TFUV* FUV() { return g_fuv; }

// ------------------------------------------------------------------ building

TFUV::TFUV(TDMKib& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm) {
  setObjectName(u"FUV"_s);
  setWindowTitle(kTitel);
  // Closing deletes the window, and the destructor then clears g_fuv.
  setAttribute(Qt::WA_DeleteOnClose);
  InitUnterricht(UDCopy);
  // The actions come before the widgets, because ErzeugeMenues, called from ErzeugeFenster, fills
  // the menus from m_aktionen.
  ErzeugeAktionen();
  ErzeugeFenster();
  // The ribbon needs the tab widget that ErzeugeFenster created; index 1 is the "Bearbeiten" page.
  m_aktionen->BuildRibbon(m_ribbon, TeachingAssignmentRibbonPages());
  m_ribbon->setCurrentIndex(1);
  m_ribbon->setMaximumHeight(GetToolbarHeight());
  CreateStatusBarPanels(statusBar());
  FillStatusBarDateTime(statusBar());
  const QString nl = u"\n"_s;
  FillStatusBarPanels(statusBar(), GetStatusBarInfo(GetZenrolZugriffText(KibDat.AdminDaten.ZenrolZugriff, nl, false),
                                                    GetSchulInfoText(KibDat.ZenrolDaten, nl, false)));
  // The columns and rows must exist before the filters hide them.
  MatrixAufbauen();
  FaecherFiltern();
  KlassenFiltern();
  StartHint = true;
  // An empty hint puts the plain window title back.
  m_hinweis = new HintCaption(this, [](const QString& h) { return h.isEmpty() ? kTitel : HintOnOneLine(h); });
  m_hinweis->WatchItemView(m_matrix->view());
  m_hinweis->WatchItemView(LehrerGrid()->view());
  SchuelerUVLaden = SchuelerUVLeser();
  ZeigeZenrolBelegung();
}

TFUV::~TFUV() {
  // Clears the pointer right away, so FUV() reads null for the rest of the destruction.
  if (g_fuv == this) g_fuv = nullptr;
}

QAction* TFUV::Aktion(const QString& name) const { return m_aktionen->Action(name); }

void TFUV::ErzeugeAktionen() {
  m_aktionen = std::make_unique<WindowActions>(this, TeachingAssignmentActionRows());
  // Each action calls a free function with the window as its LessonWindow. "Action_ExportUVUntis"
  // is the one action in the table that gets no binding.
  const std::pair<const char16_t*, void (*)(LessonWindow&)> bindungen[] = {
      {u"Action_WaehleFaecher", &WaehleFaecher},
      {u"Action_WaehleFaecherMitUnterricht", &WaehleFaecherMitUnterricht},
      {u"Action_WaehleKlassen", &WaehleKlassen},
      {u"Action_Reload", &Neuladen},
      {u"Action_Print", &Drucken},
      {u"Action_AddUnterricht", &AddUnterricht},
      {u"Action_DeleteUnterricht", &DeleteUnterricht},
      {u"Action_AddUnterrichtFromSchueler", &AddUnterrichtFromSchueler},
      {u"Action_CopyUnterricht", &CopyUnterricht},
      {u"Action_PasteUnterricht", &PasteUnterricht},
      {u"Action_CopyUVKlasse", &CopyUVKlasse},
      {u"Action_DeleteUV", &DeleteUVAlle},
      {u"Action_DeleteUVKlasse", &DeleteUVKlasse},
      {u"Action_DeleteUVFach", &DeleteUVFach},
      {u"Action_WaehleStundentafel", &WaehleStundentafelUV},
      {u"Action_ParameterIO", &ParameterIO},
      {u"Action_SyncUnterrichtMitZenrol", &SyncUnterrichtMitZenrol},
      {u"Action_SyncUVMitZenrol", &SyncUVMitZenrol},
      {u"Action_Unterricht2ZenrolSchueler", &Unterricht2ZenrolSchueler},
      {u"Action_UVKlasse2ZenrolSchueler", &UVKlasse2ZenrolSchueler},
      {u"Action_ZeigeKlassenUVUnterschiede", &ZeigeKlassenUVUnterschiede},
      {u"Action_ExportUVExcel", &ExportUVExcel},
      {u"Action_ExportUVStandard", &ExportUVStandard},
      {u"Action_ExportUVSchnittstelleZenrol", &ExportUVSchnittstelleZenrol},
      {u"Action_ImportUVZenrol", &ImportUVZenrol},
      {u"Action_ImportUVSchnittstelleZenrol", &ImportUVSchnittstelleZenrol},
      {u"Action_ImportUVUntis", &ImportUVUntis},
  };
  for (const auto& [name, aktion] : bindungen)
    connect(Aktion(QString::fromUtf16(name)), &QAction::triggered, this, [this, aktion] { aktion(*this); });
  // Field 0 opens the dialog without moving the focus to a particular field.
  connect(Aktion(u"Action_EditUnterricht"_s), &QAction::triggered, this, [this] { EditUnterricht(*this, 0); });
  // Goes through closeEvent, which handles the lesson dialog and saves the layout.
  connect(Aktion(u"Action_Close"_s), &QAction::triggered, this, &QWidget::close);
  SetUpTeachingAssignmentActions(*m_aktionen);
}

void TFUV::ErzeugeFenster() {
  auto* zentral = new QWidget(this);
  auto* lay = new QVBoxLayout(zentral);
  lay->setContentsMargins(0, 0, 0, 0);
  m_ribbon = new QTabWidget(zentral);
  m_ribbon->setObjectName(u"Ribbon"_s);
  m_ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  lay->addWidget(m_ribbon);

  m_haupt = new QSplitter(Qt::Horizontal, zentral);
  m_matrix = new kib::KibGrid(m_haupt);
  m_matrix->setObjectName(u"asgUV"_s);
  // The matrix stays in model order. Its columns below are also not sortable, and a click on the
  // "Kl." header resizes instead.
  m_matrix->setAutoSort(false);
  ApplyBildschirmFont(m_matrix);
  m_matrix->view()->setWordWrap(true);
  m_matrix->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  m_matrix->setZoom(KibDat.ZoomFaktor);

  // The panels read the current lesson through this lambda, so the green marks in the pupil grid
  // always follow the lesson grid's current row.
  m_rechts = new LessonPanels(m_haupt, [this] { return AktUnterrichtPosition(); });
  // Extra width goes to the matrix.
  m_haupt->setStretchFactor(0, 1);
  lay->addWidget(m_haupt, 1);
  setCentralWidget(zentral);

  ErzeugeMenues();
  connect(m_matrix, &kib::KibGrid::currentCellChanged, this, [this] { AktuelleZelleGewechselt(); });
  connect(m_matrix, &kib::KibGrid::cellDoubleClicked, this, [this](int zeile) {
    // Rows above 0 only: the sums row 0 and a missing row (-1) do nothing.
    if (zeile > 0) MatrixDoppelKlick(*this);
  });
  // Opens the dialog at the field that the column edits; for example, a double click in "WS."
  // focuses field 4.
  connect(UnterrichtGrid(), &kib::KibGrid::cellDoubleClicked, this,
          [this](int, const QString& key) { EditUnterricht(*this, LessonPanels::DialogFeld(key)); });
  connect(m_matrix, &kib::KibGrid::headerClicked, this, [this](const QString& key) {
    if (key == kKl) GroessenAnpassen();
  });
  connect(UnterrichtGrid(), &kib::KibGrid::currentCellChanged, this, [this] {
    // FillLessons sets a current row itself. While the window is filling, it refills the teacher
    // grid on its own afterwards.
    if (m_fuellt) return;
    LehrerGitterFuellen();
    SchuelerGrid()->refreshColors();
  });
  connect(SchuelerGrid(), &kib::KibGrid::currentCellChanged, this, [this](int zeile) {
    // Ignored while filling, during a group process, or without a main window. Otherwise the main
    // window's pupil lens is pointed at the pupil's ID.
    if (m_fuellt || GruppenProzessAktiv() || !KibMain) return;
    const int pos = SchuelerGrid()->cellText(zeile, u"ID"_s).toInt();
    if (pos >= 0 && pos < KibDat.lstSchuelerUV.size())
      KibMain->AktSchuelerLupe(KibDat.lstSchuelerUV[pos].SD.ID, QString());
  });

  m_matrix->setHintCallback([this](int zeile, const QString& key) -> QString {
    // Header hints (row -1) exist only for "Kl."; for data rows, zeile+1 turns a matrix row into
    // the cell row.
    if (zeile < 0) return key == kKl ? u"Klicken Sie hier, um die Spaltenbreiten anzupassen"_s : QString();
    TCellUnterricht z;
    if (!GetZelle(SpalteVonKey(key), zeile + 1, z)) return QString();
    return ZellenHint(z.Klasse, z.Fach);
  });
  m_matrix->setStyleCallback([this](int zeile, const QString& key, kib::GridCellStyle& s) {
    // Bold for the sums row and for the two fixed columns.
    if (zeile == 0 || key == kKl || key == kSum) s.bold = true;
    // The colour of the subject group marks the subject's column head.
    if (zeile == 0 && KibDat.Parameter.ZenrolFarbenBenutzen) {
      // The cell column minus 2 gives the model's subject index. "Kl." and "Sum." come out
      // negative and are skipped.
      const int spalte = SpalteVonKey(key) - 2;
      if (spalte >= 0 && spalte < m_modell.Faecher.size())
        s.background = kib::ColorFromBgr(GetFachGruppenFarbeByKrz(m_modell.Faecher[spalte]));
    }
  });
}

void TFUV::ErzeugeMenues() {
  // The context menu of the matrix and the lesson grid.
  auto* kontext = new QMenu(this);
  kontext->setObjectName(u"KontextMenue"_s);
  m_aktionen->FillMenu(kontext, TeachingAssignmentContextMenu());
  for (kib::KibGrid* g : {m_matrix, UnterrichtGrid()})
    connect(g, &kib::KibGrid::cellRightClicked, kontext,
            [kontext](int, const QString&, const QPoint& pos) { kontext->popup(pos); });
  // Marked pupils get the menu of the transfers, otherwise the window's.
  auto* menue = new QMenu(this);
  menue->setObjectName(u"SchuelerKontextMenue"_s);
  m_aktionen->FillMenu(menue, TeachingAssignmentPupilMenu());
  // With no pupil marked, the window's context menu appears; with marked pupils, the transfer menu
  // appears.
  connect(SchuelerGrid(), &kib::KibGrid::cellRightClicked, this,
          [this, menue, kontext](int, const QString&, const QPoint& pos) {
            (SchuelerGrid()->selectedSourceRows().isEmpty() ? kontext : menue)->popup(pos);
          });
}

QString TFUV::SpaltenKey(int col) const { return UVSpaltenKey(m_modell, col); }

int TFUV::SpalteVonKey(const QString& key) const { return UVSpalteVonKey(m_modell, key); }

// Rebuilds the columns ("Kl.", "Sum.", then one column per subject keyed "F" plus the subject's
// ID) and rows (the sums row plus one row per class). The cell texts come later from
// MatrixZeichnen and SummenZeichnen.
void TFUV::MatrixAufbauen() {
  m_modell.Aufbauen();
  m_matrix->beginUpdate();
  m_matrix->clearColumns();
  m_matrix->clearRows();
  kib::GridColumnOptions fest;
  fest.sortable = false;
  fest.alignment = Qt::AlignCenter;
  m_matrix->addColumn(kKl, kKl, fest);
  m_matrix->addColumn(kSum, kSum, fest);
  kib::GridColumnOptions fach;
  fach.sortable = false;
  fach.alignment = Qt::AlignLeft | Qt::AlignTop;
  for (int s = 0; s < m_modell.Faecher.size(); ++s)
    m_matrix->addColumn(u"F"_s + QString::number(m_modell.FachIDs[s]), m_modell.Faecher[s], fach);
  m_matrix->setRowCount(static_cast<int>(m_modell.Klassen.size()) + 1);
  m_matrix->setCell(0, kKl, kSum);
  for (int z = 0; z < m_modell.Klassen.size(); ++z) m_matrix->setCell(z + 1, kKl, m_modell.Klassen[z]);
  m_matrix->endUpdate();
}

// `zeile` and `spalte` are model indices; the class is drawn in matrix row zeile+1.
void TFUV::ZelleZeichnen(int zeile, int spalte) {
  m_matrix->setCell(zeile + 1, u"F"_s + QString::number(m_modell.FachIDs[spalte]),
                    UVZellenText(m_modell.Zellen[zeile][spalte], KibDat.lstUV, KibDat.UVParameter));
}

void TFUV::MatrixZeichnen() {
  m_matrix->beginUpdate();
  for (int z = 0; z < m_modell.Klassen.size(); ++z)
    for (int s = 0; s < m_modell.Faecher.size(); ++s) ZelleZeichnen(z, s);
  m_matrix->endUpdate();
}

void TFUV::SummenZeichnen() {
  m_matrix->beginUpdate();
  // The subject sums are indexed by model column; the class sums below are indexed by model row.
  const QStringList fachSummen = m_modell.FachSummen(KibDat.lstUV);
  for (int s = 0; s < m_modell.Faecher.size(); ++s)
    m_matrix->setCell(0, u"F"_s + QString::number(m_modell.FachIDs[s]), fachSummen.at(s));
  const QStringList klassenSummen = m_modell.KlassenSummen(KibDat.lstUV);
  for (int z = 0; z < m_modell.Klassen.size(); ++z) m_matrix->setCell(z + 1, kSum, klassenSummen.at(z));
  m_matrix->endUpdate();
}

void TFUV::AlleSummenAktualisieren() { SummenZeichnen(); }

// Updates only the sums of the current cell's subject and class. For example, Col 4 and Row 3 give
// subject 2 and class 1, so matrix row 0 of that subject's column and matrix row 2 of "Sum." are
// rewritten. Without a current cell, nothing changes.
void TFUV::SummenAktualisieren() {
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  const int s = z.Col - 2;
  const int r = z.Row - 2;
  m_matrix->setCell(0, SpaltenKey(z.Col), m_modell.FachSumme(s, KibDat.lstUV));
  m_matrix->setCell(r + 1, kSum, m_modell.KlassenSumme(r, KibDat.lstUV));
}

void TFUV::GroessenAnpassen() {
  m_matrix->autoSizeColumns(4);
  m_matrix->view()->resizeRowsToContents();
}

void TFUV::MatrixAktualisieren() {
  // Signals from the redraw are muted, and the panels are refilled exactly once at the end.
  m_fuellt = true;
  m_modell.Fuellen(KibDat.lstUV, KibDat.UVParameter.KurseEinblenden);
  MatrixZeichnen();
  GroessenAnpassen();
  SummenZeichnen();
  m_fuellt = false;
  AktuelleZelleGewechselt();
}

void TFUV::ZelleAktualisieren(int fachID, const QString& klasse, bool mitSchuelern) {
  // If the model does not fill the cell, nothing is redrawn.
  if (!m_modell.ZelleFuellen(fachID, klasse, KibDat.lstUV, KibDat.UVParameter.KurseEinblenden)) return;
  const int s = m_modell.Spalte(fachID);
  const int z = m_modell.Zeile(klasse);
  ZelleZeichnen(z, s);
  // Only the changed cell's row and column are resized, instead of the whole matrix as in
  // GroessenAnpassen.
  m_matrix->view()->resizeRowToContents(m_matrix->viewRowOf(z + 1));
  m_matrix->view()->resizeColumnToContents(m_matrix->columnIndex(SpaltenKey(s + 2)));
  UnterrichtGitterFuellen(s + 2, z + 2);
  LehrerGitterFuellen();
  // Without `mitSchuelern`, lstSchuelerUV is not reloaded; only the green marks are recomputed
  // against the lesson as it now stands.
  if (mitSchuelern)
    SchuelerGitterFuellen(s + 2, z + 2);
  else
    SchuelerGrid()->refreshColors();
}

void TFUV::FaecherFiltern() {
  m_modell.FaecherFiltern(KibDat.UVParameter.SichtbareFaecher);
  // The model decides which subjects are hidden; the sums and column sizes are redrawn to match.
  for (int s = 0; s < m_modell.Faecher.size(); ++s)
    m_matrix->setColumnHidden(SpaltenKey(s + 2), m_modell.FachVerborgen[s]);
  SummenZeichnen();
  GroessenAnpassen();
}

void TFUV::KlassenFiltern() {
  m_modell.KlassenFiltern(KibDat.UVParameter.SichtbareKlassen);
  for (int z = 0; z < m_modell.Klassen.size(); ++z) m_matrix->setRowHidden(z + 1, m_modell.KlasseVerborgen[z]);
  SummenZeichnen();
  GroessenAnpassen();
}

QString TFUV::GetSichtbareFaecher() const { return m_modell.SichtbareFaecher(); }
QString TFUV::GetSichtbareKlassen() const { return m_modell.SichtbareKlassen(); }

// ------------------------------------------------------------------ cells

bool TFUV::GetZelle(int col, int row, TCellUnterricht& zelle, bool) const {
  // (-1, -1) means the current cell; its source row r becomes cell row r+1, or -1 when no row is
  // current.
  if (col < 0 && row < 0) {
    col = SpalteVonKey(m_matrix->currentKey());
    const int r = m_matrix->currentSourceRow();
    row = r < 0 ? -1 : r + 1;
  }
  return UVZelle(m_modell, col, row, zelle);
}

// Returns the text shown in the matrix, not a recomputed one; an empty string for an unknown class
// or subject.
QString TFUV::ZellenText(const QString& klasse, const QString& fachKrz) const {
  const int z = m_modell.Zeile(klasse);
  const int s = m_modell.Spalte(GetFachIDByKrz(fachKrz));
  if (z < 0 || s < 0) return QString();
  return m_matrix->cellText(z + 1, SpaltenKey(s + 2));
}

QString TFUV::KlassenSumme(const QString& klasse) const {
  const int z = m_modell.Zeile(klasse);
  return z < 0 ? QString() : m_matrix->cellText(z + 1, kSum);
}

QString TFUV::FachSumme(const QString& fachKrz) const {
  const int s = m_modell.Spalte(GetFachIDByKrz(fachKrz));
  return s < 0 ? QString() : m_matrix->cellText(0, SpaltenKey(s + 2));
}

bool TFUV::GeheZuZelle(const QString& klasse, const QString& fachKrz) {
  const int z = m_modell.Zeile(klasse);
  const int s = m_modell.Spalte(GetFachIDByKrz(fachKrz));
  if (z < 0 || s < 0) return false;
  // On success the current-cell signal refills the panels.
  return m_matrix->setCurrentCell(z + 1, SpaltenKey(s + 2));
}

QString TFUV::ZellenHint(const QString& klasse, const QString& fachKrz) const {
  const int z = m_modell.Zeile(klasse);
  const int s = m_modell.Spalte(GetFachIDByKrz(fachKrz));
  if (z < 0 || s < 0) return QString();
  return UVZellenHint(klasse, fachKrz, m_modell.Zellen[z][s], KibDat.lstUV);
}

void TFUV::HinweisZeigen(const QString& hinweis) { m_hinweis->Show(hinweis); }

void TFUV::AktuelleZelleGewechselt() {
  // Lessons are filled first, because the teacher grid and the pupil marks depend on the current
  // lesson row; the lesson dialog follows last.
  if (m_fuellt || GruppenProzessAktiv()) return;
  TCellUnterricht z;
  GetZelle(-1, -1, z);
  UnterrichtGitterFuellen(z.Col, z.Row);
  LehrerGitterFuellen();
  SchuelerGitterFuellen(z.Col, z.Row);
  AktUnterrichtsFenster(*this);
}

// ------------------------------------------------------------------ side grids

void TFUV::UnterrichtGitterFuellen(int col, int row) {
  // The previous flag value is restored afterwards, so a fill nested inside MatrixAktualisieren
  // leaves that call's muting in place.
  const bool alt = std::exchange(m_fuellt, true);
  TCellUnterricht z;
  m_rechts->FillLessons(GetZelle(col, row, z) ? &z : nullptr);
  m_fuellt = alt;
}

int TFUV::AktUnterrichtPosition() const {
  const int zeile = UnterrichtGrid()->currentSourceRow();
  if (zeile < 0) return -1;
  bool ok = false;
  const int pos = UnterrichtGrid()->cellText(zeile, u"ID"_s).toInt(&ok);
  // The blank row has an empty "ID", so toInt fails and the result is -1, as it is for an
  // out-of-range position.
  return ok && pos >= 0 && pos < KibDat.lstUV.size() ? pos : -1;
}

std::optional<qint64> TFUV::GetAktUnterrichtID(bool nurKlassenunterricht, const QString& aktionText) {
  const int zeile = UnterrichtGrid()->currentSourceRow();
  if (zeile < 0) return std::nullopt;
  // Only lessons of kind "K" pass. Any other kind shows an error naming the action and returns no
  // ID.
  if (nurKlassenunterricht && UnterrichtGrid()->cellText(zeile, u"Art"_s) != u"K"_s) {
    ShowTaskMessage(u"Kein Klassenunterricht - "_s + aktionText, mtError, mbOK);
    return std::nullopt;
  }
  const int pos = AktUnterrichtPosition();
  if (pos < 0) return std::nullopt;
  // Returns the lesson's ID field, not its position in lstUV.
  return KibDat.lstUV[pos].ID;
}

void TFUV::LehrerGitterFuellen() {
  const bool alt = std::exchange(m_fuellt, true);
  m_rechts->FillTeachers(AktUnterrichtPosition());
  m_fuellt = alt;
}

void TFUV::SchuelerGitterFuellen(int col, int row) {
  // While the pupil panel is hidden, lstSchuelerUV is not reloaded, and SAktKlasse and SAktFach_ID
  // keep their earlier values.
  if (!KibDat.UVParameter.ZeigeZenrolBelegung) return;
  TCellUnterricht z;
  if (!GetZelle(col, row, z)) return;
  const bool alt = std::exchange(m_fuellt, true);
  m_rechts->FillPupils(z, SchuelerUVLaden);
  // These record the cell whose pupils lstSchuelerUV now holds.
  SAktKlasse = z.Klasse;
  SAktFach_ID = z.Fach_ID;
  m_fuellt = alt;
}

void TFUV::ZeigeZenrolBelegung() { SchuelerPanel()->setVisible(KibDat.UVParameter.ZeigeZenrolBelegung); }

// ------------------------------------------------------------------ progress

void TFUV::StartProgress__(int maximum, const QString&) {
  if (QProgressBar* p = StatusBarProgress(statusBar())) {
    p->setMinimum(0);
    p->setMaximum(std::max(maximum, 0));
    p->setValue(0);
  }
  // Paints the bar without taking user input while the job runs.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFUV::AdvanceProgress__(const QString&) {
  // Capped at the maximum, so extra steps do not overrun the bar.
  if (QProgressBar* p = StatusBarProgress(statusBar())) p->setValue(std::min(p->value() + 1, p->maximum()));
}

void TFUV::StoppProgress__() {
  if (QProgressBar* p = StatusBarProgress(statusBar())) p->setValue(0);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ------------------------------------------------------------------ life

void TFUV::StartHinweis() {
  // Runs only once; StartHint is cleared at the end.
  if (!StartHint) return;
  // Only a matrix the filters leave without a class or a subject needs the
  // hint; it belongs to this window, so it comes up in front of it.
  if (GetSichtbareKlassen().isEmpty() || GetSichtbareFaecher().isEmpty()) {
    // Page 2 is "Anzeige", where the actions that choose subjects and classes are.
    m_ribbon->setCurrentIndex(2);
    kib::TaskDialogSpec hinweis;
    SetupTaskDialog(hinweis, kTitel, u"Es wurden noch keine Fächer / Klassen ausgewählt."_s, mtInformation,
                    u"Wählen Sie die Fächer / Klassen bzw. die Stundentafel die angezeigt werden sollen (siehe "
                    u"Registerseite \"Anzeige\")."_s);
    hinweis.buttons = MapDialogButtons(mbOK);
    hinweis.parent = this;
    kib::ExecTaskDialog(hinweis);
  }
  // Empty stored filters take what the model shows now.
  if (KibDat.UVParameter.SichtbareFaecher.isEmpty()) KibDat.UVParameter.SichtbareFaecher = GetSichtbareFaecher();
  if (KibDat.UVParameter.SichtbareKlassen.isEmpty()) KibDat.UVParameter.SichtbareKlassen = GetSichtbareKlassen();
  StartHint = false;
}

void TFUV::FensterAusrichten() {
  const tFormular& f = KibDat.UVFenster;
  PlaceWindow(this, f);
  // The full toolbar height is used when the menu was saved as open or no bounds were saved yet (W
  // <= 0); otherwise only the tab bar shows.
  m_ribbon->setMaximumHeight(f.MenueAnzeige || f.W <= 0 ? GetToolbarHeight() : m_ribbon->tabBar()->sizeHint().height());
  if (f.MenueSeite >= 0 && f.MenueSeite < m_ribbon->count()) m_ribbon->setCurrentIndex(f.MenueSeite);
  QList<int> h = m_haupt->sizes();
  if (f.Aufteilung[0] > 0 && h.size() == 2) {
    const int gesamt = h[0] + h[1];
    // Aufteilung[0] is the width of the right-hand panels, and the matrix gets the rest. For
    // example, sizes 800 and 400 with a stored 300 become 900 and 300.
    m_haupt->setSizes({std::max(gesamt - f.Aufteilung[0], 0), f.Aufteilung[0]});
  }
  QList<int> v = m_rechts->sizes();
  if (v.size() == 3) {
    const int gesamt = v[0] + v[1] + v[2];
    if (f.Aufteilung[1] > 0) v[0] = f.Aufteilung[1];
    if (f.Aufteilung[2] > 0) v[2] = f.Aufteilung[2];
    // The top and bottom boxes take their stored heights, and the middle box gets the remainder.
    // For example, a total of 900 with stored heights 200 and 250 leaves 450 for the teachers.
    v[1] = std::max(gesamt - v[0] - v[2], 0);
    m_rechts->setSizes(v);
  }
  const kib::KibGrid* grids[] = {UnterrichtGrid(), LehrerGrid(), SchuelerGrid()};
  for (int i = 0; i < 3; ++i)
    if (!f.asgSortSettings[i].isEmpty()) const_cast<kib::KibGrid*>(grids[i])->applySortState(f.asgSortSettings[i]);
  ZeigeZenrolBelegung();
  // Set so that showEvent restores the layout only on the first show.
  FensterIstAusgerichtet = true;
}

void TFUV::FensterSpeichern() {
  tFormular& f = KibDat.UVFenster;
  FormBoundsToFormular(f, this);
  // The menu counts as open when the ribbon may grow taller than its tab bar, which mirrors the
  // height rule in FensterAusrichten.
  f.MenueAnzeige = m_ribbon->maximumHeight() > m_ribbon->tabBar()->sizeHint().height();
  f.MenueSeite = m_ribbon->currentIndex();
  // value() returns 0 when a pane is missing, and a stored 0 is skipped on restore.
  f.Aufteilung[0] = m_haupt->sizes().value(1);
  f.Aufteilung[1] = m_rechts->sizes().value(0);
  f.Aufteilung[2] = m_rechts->sizes().value(2);
  f.asgSortSettings[0] = UnterrichtGrid()->sortState();
  f.asgSortSettings[1] = LehrerGrid()->sortState();
  f.asgSortSettings[2] = SchuelerGrid()->sortState();
}

void TFUV::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FensterIstAusgerichtet) FensterAusrichten();
}

void TFUV::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Activation clears the hint, so the caption returns to the plain title.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) HinweisZeigen(QString());
}

void TFUV::keyPressEvent(QKeyEvent* event) {
  // F11 without modifier keys closes; with one it stays free for the grids.
  if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TFUV::closeEvent(QCloseEvent* event) {
  // The lesson dialog is asked as when closed by itself and then goes in
  // any case: after Cancel its unsaved changes are dropped.
  CloseUnterrichtsDialog();
  // A window that was never laid out does not overwrite the stored layout.
  if (FensterIstAusgerichtet) FensterSpeichern();
  event->accept();
}

void ShowUV(TDMKib& dm) {
  // A window that is already open is only brought to the front.
  if (TFUV* w = g_fuv) {
    w->show();
    w->raise();
    w->activateWindow();
    return;
  }
  auto* w = new TFUV(dm);
  g_fuv = w;
  Neuladen(*w);
  QCoreApplication::processEvents();
  // In front of the main window, which has just sent itself to the back.
  w->show();
  w->raise();
  w->activateWindow();
  // StartHinweis may fill the stored filters from the model, and the two filters after it then
  // apply them.
  w->StartHinweis();
  w->FaecherFiltern();
  w->KlassenFiltern();
}

void CloseUV() {
  if (TFUV* w = g_fuv) {
    // close runs closeEvent; the window is then deleted at once instead of later, and its
    // destructor clears g_fuv.
    w->close();
    delete w;
  }
}
