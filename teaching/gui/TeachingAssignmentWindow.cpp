#include "teaching/gui/TeachingAssignmentWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/planning/StatusBarTexts.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/SchoolRecord.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "teaching/LessonEditing.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/LessonDialog.h"
#include "teaching/gui/LessonDisplaySettings.h"
#include "ui/ChooserWindow.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/PickDialogs.h"
#include "ui/ProgramHelpers.h"
#include "ui/StatusBarPanels.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QPointer<TFUV> g_fuv;

const QString kTitel = u"Unterrichtsverteilung"_s;
const QString kKl = u"Kl."_s;
const QString kSum = u"Sum."_s;

// Enabled from the start where the behaviour is here; the others come with
// the exchange.
const ActionRow kAktionen[] = {
    {"Action_AddUnterricht", "Unterricht aufnehmen", "Ctrl+N|Ins", true},
    {"Action_EditUnterricht", "Unterricht bearbeiten", "Ctrl+B|F2", true},
    {"Action_DeleteUnterricht", "Unterricht löschen", "Ctrl+L|Del", true},
    {"Action_AddUnterrichtFromSchueler", "Unterricht übernehmen von Schüler", "Ctrl+Alt+N", true},
    {"Action_CopyUnterricht", "Unterricht kopieren", "Ctrl+Alt+C", true},
    {"Action_PasteUnterricht", "Unterrichtskopie einfügen", "Ctrl+Alt+V|F12", true},
    {"Action_CopyUVKlasse", "UV auf andere Klasse übertragen", "", true},
    {"Action_DeleteUV", "Unterrichtsverteilung löschen", "", true},
    {"Action_DeleteUVKlasse", "Unterrichtsverteilung der Klasse löschen", "", true},
    {"Action_DeleteUVFach", "Unterrichtsverteilung des Faches löschen", "", true},
    {"Action_WaehleFaecher", "Fächer wählen", "Ctrl+F", true},
    {"Action_WaehleFaecherMitUnterricht", "Fächer mit Klassenunterricht ", "Ctrl+Alt+F", true},
    {"Action_WaehleKlassen", "Klassen wählen", "Ctrl+K", true},
    {"Action_WaehleStundentafel", "Stundentafel wählen", "Ctrl+T", true},
    {"Action_Reload", "Aktualisieren", "F9", true},
    {"Action_ParameterIO", "Einstellungen", "Ctrl+E", true},
    {"Action_Print", "Drucken", "Ctrl+P", true},
    {"Action_Close", "Schließen", "", true},
    {"Action_SyncUnterrichtMitZenrol", "Unterricht mit Zenrol abgleichen", "Ctrl+A", true},
    {"Action_SyncUVMitZenrol", "Unterrichtsverteilung mit Zenrol abgleichen", "Ctrl+U", true},
    {"Action_Unterricht2ZenrolSchueler", "Unterricht auf markierte Schüler übertragen", "", true},
    {"Action_UVKlasse2ZenrolSchueler", "Unterrichtsverteilung der Klasse auf markierte Schüler übertragen", "", true},
    {"Action_ZeigeKlassenUVUnterschiede", "Unterschiede Klassen-UV <-> Zenrol", "Alt+U", true},
    {"Action_ImportUVZenrol", "Import: Zenrol", "", true},
    {"Action_ImportUVSchnittstelleZenrol", "Import: Schnittstelle Zenrol", "", true},
    {"Action_ImportUVUntis", "Import: Untis", "", true},
    {"Action_ExportUVExcel", "Excel", "", true},
    {"Action_ExportUVStandard", "Standard Export", "Ctrl+X", true},
    {"Action_ExportUVSchnittstelleZenrol", "Export: Schnittstelle Zenrol", "", true},
    {"Action_ExportUVUntis", "Export: Untis", "", false},
};

const QList<RibbonPage>& Seiten() {
  static const QList<RibbonPage> seiten = {
      {"Datei",
       {
           {"Export",
            {{"Export",
              nullptr,
              {"Action_ExportUVExcel", "Action_ExportUVStandard", "Action_ExportUVSchnittstelleZenrol",
               "Action_ExportUVUntis"}}}},
           {"Import",
            {{"Import",
              nullptr,
              {"Action_ImportUVZenrol", "Action_ImportUVSchnittstelleZenrol", "Action_ImportUVUntis"}}}},
           {"Druck", {{"Drucken", "Action_Print", {}}}},
           {"Sonst.", {{"Aktualisieren", "Action_Reload", {}}, {"Schließen", "Action_Close", {}}}},
       }},
      {"Bearbeiten",
       {
           {"Unterricht",
            {{"Löschen", "Action_DeleteUnterricht", {}},
             {"Bearbeiten", "Action_EditUnterricht", {}},
             {"Neu", "Action_AddUnterricht", {}},
             {"Übernehmen", "Action_AddUnterrichtFromSchueler", {}}}},
           {"UV - Löschen",
            {{"UV", "Action_DeleteUV", {}},
             {"Klasse", "Action_DeleteUVKlasse", {}},
             {"Fach", "Action_DeleteUVFach", {}}}},
           {"Kop./Einf.",
            {{"Kopieren", "Action_CopyUnterricht", {}},
             {"Einfügen", "Action_PasteUnterricht", {}},
             {"Klasse -> Klasse", "Action_CopyUVKlasse", {}}}},
       }},
      {"Anzeige",
       {
           {"Anzeige",
            {{"Fächer", "Action_WaehleFaecher", {"Action_WaehleFaecher", "Action_WaehleFaecherMitUnterricht"}},
             {"Klassen", "Action_WaehleKlassen", {}},
             {"Stundentafel", "Action_WaehleStundentafel", {}}}},
           {"Einstellungen", {{"Einstellungen", "Action_ParameterIO", {}}}},
       }},
      {"Zenrol",
       {
           {"Abgleich",
            {{"Unterricht", "Action_SyncUnterrichtMitZenrol", {}},
             {"UV", "Action_SyncUVMitZenrol", {}},
             {"Unterschiede", "Action_ZeigeKlassenUVUnterschiede", {}}}},
           {"Zuweisen",
            {{"Unterricht", "Action_Unterricht2ZenrolSchueler", {}},
             {"UV der Klasse", "Action_UVKlasse2ZenrolSchueler", {}}}},
           {"Import", {{"Zenrol", "Action_ImportUVZenrol", {}}}},
       }},
  };
  return seiten;
}

// The context menu of the matrix and the lesson grid.
const MenuItems kKontextmenue = {
    "Action_AddUnterricht",
    "Action_EditUnterricht",
    "Action_DeleteUnterricht",
    "Action_AddUnterrichtFromSchueler",
    "-",
    "Action_CopyUnterricht",
    "Action_PasteUnterricht",
    "Action_CopyUVKlasse",
    "-",
    "Action_DeleteUV",
    "Action_DeleteUVKlasse",
    "Action_DeleteUVFach",
    "-",
    "Action_WaehleFaecher",
    "Action_WaehleFaecherMitUnterricht",
    "Action_WaehleKlassen",
    "Action_WaehleStundentafel",
    "-",
    ">Import / Export",
    "Action_ImportUVZenrol",
    "Action_ImportUVSchnittstelleZenrol",
    "Action_ImportUVUntis",
    "-",
    "Action_ExportUVExcel",
    "Action_ExportUVStandard",
    "Action_ExportUVSchnittstelleZenrol",
    "Action_ExportUVUntis",
    "<",
    ">Abgleich",
    "Action_SyncUnterrichtMitZenrol",
    "Action_SyncUVMitZenrol",
    "Action_Unterricht2ZenrolSchueler",
    "Action_UVKlasse2ZenrolSchueler",
    "Action_ZeigeKlassenUVUnterschiede",
    "<",
    "-",
    "Action_Reload",
    "Action_ParameterIO",
    "Action_Print",
    "Action_Close",
};

// The columns of the lesson values in the side grids, after their own
// leading columns.
const QStringList kUnterrichtSpalten = {u"Art"_s,  u"KursArt"_s, u"LK"_s, u"WS."_s, u"ZK"_s,
                                        u"ZWS."_s, u"Z."_s,      u"E."_s, u"A."_s};

kib::KibGrid* NeuesGrid(QWidget* parent, const QString& name, const QStringList& keys, const QStringList& headers) {
  auto* g = new kib::KibGrid(parent);
  g->setObjectName(name);
  for (int i = 0; i < keys.size(); ++i) g->addColumn(keys[i], headers[i]);
  g->setRowSelect(true);
  ApplyBildschirmFont(g);
  return g;
}

QString StundenText(int h) { return h == -1 ? QString() : QString::number(h); }
QString Flag(bool b) { return b ? u"+"_s : u"-"_s; }

}  // namespace

TFUV* FUV() { return g_fuv; }

// ------------------------------------------------------------------ building

TFUV::TFUV(TDMKib& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm) {
  setObjectName(u"FUV"_s);
  setWindowTitle(kTitel);
  setAttribute(Qt::WA_DeleteOnClose);
  InitUnterricht(UDCopy);
  ErzeugeAktionen();
  ErzeugeFenster();
  ErzeugeRibbon();
  m_ribbon->setCurrentIndex(1);
  m_ribbon->setMaximumHeight(GetToolbarHeight());
  CreateStatusBarPanels(statusBar());
  FillStatusBarDateTime(statusBar());
  const QString nl = u"\n"_s;
  FillStatusBarPanels(statusBar(), GetStatusBarInfo(GetZenrolZugriffText(KibDat.AdminDaten.ZenrolZugriff, nl, false),
                                                    GetSchulInfoText(KibDat.ZenrolDaten, nl, false)));
  MatrixAufbauen();
  FaecherFiltern();
  KlassenFiltern();
  StartHint = true;
  m_hinweis = new HintCaption(this, [](const QString& h) { return h.isEmpty() ? kTitel : HintOnOneLine(h); });
  m_hinweis->WatchItemView(m_matrix->view());
  m_hinweis->WatchItemView(m_lehrer->view());
  SchuelerPanelEinrichten();
  ZeigeZenrolBelegung();
}

TFUV::~TFUV() {
  if (g_fuv == this) g_fuv = nullptr;
}

QAction* TFUV::Aktion(const QString& name) const { return m_aktionen->Action(name); }

void TFUV::ErzeugeAktionen() {
  m_aktionen = std::make_unique<WindowActions>(this, kAktionen);
  connect(Aktion(u"Action_WaehleFaecher"_s), &QAction::triggered, this, &TFUV::WaehleFaecher);
  connect(Aktion(u"Action_WaehleFaecherMitUnterricht"_s), &QAction::triggered, this, &TFUV::WaehleFaecherMitUnterricht);
  connect(Aktion(u"Action_WaehleKlassen"_s), &QAction::triggered, this, &TFUV::WaehleKlassen);
  connect(Aktion(u"Action_Reload"_s), &QAction::triggered, this, &TFUV::Neuladen);
  connect(Aktion(u"Action_Print"_s), &QAction::triggered, this, &TFUV::Drucken);
  connect(Aktion(u"Action_Close"_s), &QAction::triggered, this, &QWidget::close);
  const std::pair<const char16_t*, void (TFUV::*)()> bearbeiten[] = {
      {u"Action_AddUnterricht", &TFUV::AddUnterricht},
      {u"Action_DeleteUnterricht", &TFUV::DeleteUnterricht},
      {u"Action_AddUnterrichtFromSchueler", &TFUV::AddUnterrichtFromSchueler},
      {u"Action_CopyUnterricht", &TFUV::CopyUnterricht},
      {u"Action_PasteUnterricht", &TFUV::PasteUnterricht},
      {u"Action_CopyUVKlasse", &TFUV::CopyUVKlasse},
      {u"Action_DeleteUV", &TFUV::DeleteUVAlle},
      {u"Action_DeleteUVKlasse", &TFUV::DeleteUVKlasse},
      {u"Action_DeleteUVFach", &TFUV::DeleteUVFach},
      {u"Action_WaehleStundentafel", &TFUV::WaehleStundentafelUV},
      {u"Action_ParameterIO", &TFUV::ParameterIO},
      {u"Action_SyncUnterrichtMitZenrol", &TFUV::SyncUnterrichtMitZenrol},
      {u"Action_SyncUVMitZenrol", &TFUV::SyncUVMitZenrol},
      {u"Action_Unterricht2ZenrolSchueler", &TFUV::Unterricht2ZenrolSchueler},
      {u"Action_UVKlasse2ZenrolSchueler", &TFUV::UVKlasse2ZenrolSchueler},
      {u"Action_ZeigeKlassenUVUnterschiede", &TFUV::ZeigeKlassenUVUnterschiede},
      {u"Action_ExportUVExcel", &TFUV::ExportUVExcel},
      {u"Action_ExportUVStandard", &TFUV::ExportUVStandard},
      {u"Action_ExportUVSchnittstelleZenrol", &TFUV::ExportUVSchnittstelleZenrol},
      {u"Action_ImportUVZenrol", &TFUV::ImportUVZenrol},
      {u"Action_ImportUVSchnittstelleZenrol", &TFUV::ImportUVSchnittstelleZenrol},
      {u"Action_ImportUVUntis", &TFUV::ImportUVUntis},
  };
  for (const auto& [name, slot] : bearbeiten)
    connect(Aktion(QString::fromUtf16(name)), &QAction::triggered, this, slot);
  connect(Aktion(u"Action_EditUnterricht"_s), &QAction::triggered, this, [this] { EditUnterricht(0); });
  DateiAktionenEinrichten();
}

void TFUV::ErzeugeRibbon() { m_aktionen->BuildRibbon(m_ribbon, Seiten()); }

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
  m_matrix->setAutoSort(false);
  ApplyBildschirmFont(m_matrix);
  m_matrix->view()->setWordWrap(true);
  m_matrix->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  m_matrix->setZoom(KibDat.ZoomFaktor);

  m_rechts = new QSplitter(Qt::Vertical, m_haupt);
  m_gbUnterricht = new QGroupBox(u"Unterricht"_s, m_rechts);
  m_gbLehrer = new QGroupBox(u"Lehrkraft"_s, m_rechts);
  m_gbSchueler = new QGroupBox(u"Schüler"_s, m_rechts);
  m_unterricht =
      NeuesGrid(m_gbUnterricht, u"asgUnterricht"_s, QStringList{u"ID"_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s},
                QStringList{u"ID"_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s});
  m_unterricht->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  m_unterricht->setZoom(KibDat.ZoomFaktor);
  // The teacher grid has two teacher columns: the account's ("Konto") and the lesson's.
  m_lehrer = NeuesGrid(
      m_gbLehrer, u"asgLehrer"_s,
      QStringList{u"#"_s, u"Konto"_s, u"Kl."_s, u"Fa."_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s, u"ID"_s},
      QStringList{u"#"_s, u"LK"_s, u"Kl."_s, u"Fa."_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s, u"ID"_s});
  QStringList schuelerSpalten = kUnterrichtSpalten;
  schuelerSpalten.removeAll(u"A."_s);
  m_schueler = NeuesGrid(m_gbSchueler, u"asgSchueler"_s,
                         QStringList{u"#"_s, u"Name"_s} + schuelerSpalten + QStringList{u"Kurs"_s, u"ID"_s},
                         QStringList{u"#"_s, u"Name"_s} + schuelerSpalten + QStringList{u"Kurs"_s, u"ID"_s});
  m_schueler->setMultiSelect(true);
  m_schueler->setZoom(KibDat.ZoomFaktor);
  for (auto [box, grid] :
       {std::pair{m_gbUnterricht, m_unterricht}, {m_gbLehrer, m_lehrer}, {m_gbSchueler, m_schueler}}) {
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(grid);
  }
  m_haupt->setStretchFactor(0, 1);
  lay->addWidget(m_haupt, 1);
  setCentralWidget(zentral);

  // The context menu of the matrix and the lesson grid.
  auto* kontext = new QMenu(this);
  kontext->setObjectName(u"KontextMenue"_s);
  m_aktionen->FillMenu(kontext, kKontextmenue);
  for (kib::KibGrid* g : {m_matrix, m_unterricht})
    connect(g, &kib::KibGrid::cellRightClicked, kontext,
            [kontext](int, const QString&, const QPoint& pos) { kontext->popup(pos); });

  connect(m_matrix, &kib::KibGrid::currentCellChanged, this, [this] { AktuelleZelleGewechselt(); });
  connect(m_matrix, &kib::KibGrid::cellDoubleClicked, this, [this](int zeile) {
    if (zeile > 0) MatrixDoppelKlick();
  });
  connect(m_unterricht, &kib::KibGrid::cellDoubleClicked, this, [this](int, const QString& key) {
    // The columns "KursArt" to "E." match the dialog's fields 2 to 8.
    const int spalte = kUnterrichtSpalten.indexOf(key);
    EditUnterricht(spalte >= 1 && spalte <= 7 ? spalte + 1 : 0);
  });
  connect(m_matrix, &kib::KibGrid::headerClicked, this, [this](const QString& key) {
    if (key == kKl) GroessenAnpassen();
  });
  connect(m_unterricht, &kib::KibGrid::currentCellChanged, this, [this] {
    if (m_fuellt) return;
    LehrerGitterFuellen();
    m_schueler->refreshColors();
  });
  connect(m_lehrer, &kib::KibGrid::currentCellChanged, this, [this](int zeile) {
    if (!m_fuellt) LehrerTitelSetzen(zeile);
  });
  connect(m_schueler, &kib::KibGrid::currentCellChanged, this, [this](int zeile) {
    if (m_fuellt || GruppenProzessAktiv() || !KibMain) return;
    const int pos = m_schueler->cellText(zeile, u"ID"_s).toInt();
    if (pos >= 0 && pos < KibDat.lstSchuelerUV.size())
      KibMain->AktSchuelerLupe(KibDat.lstSchuelerUV[pos].SD.ID, QString());
  });

  m_matrix->setHintCallback([this](int zeile, const QString& key) -> QString {
    if (zeile < 0) return key == kKl ? u"Klicken Sie hier, um die Spaltenbreiten anzupassen"_s : QString();
    TCellUnterricht z;
    if (!GetZelle(SpalteVonKey(key), zeile + 1, z)) return QString();
    return ZellenHint(z.Klasse, z.Fach);
  });
  m_matrix->setStyleCallback([this](int zeile, const QString& key, kib::GridCellStyle& s) {
    if (zeile == 0 || key == kKl || key == kSum) s.bold = true;
    // The colour of the subject group marks the subject's column head.
    if (zeile == 0 && KibDat.Parameter.ZenrolFarbenBenutzen) {
      const int spalte = SpalteVonKey(key) - 2;
      if (spalte >= 0 && spalte < m_modell.Faecher.size())
        s.background = kib::ColorFromBgr(GetFachGruppenFarbeByKrz(m_modell.Faecher[spalte]));
    }
  });
  m_lehrer->setHintCallback([this](int zeile, const QString&) -> QString {
    if (zeile < 0) return QString();
    const tLehrerUV* k = FindLehrerUV(m_lehrer->cellText(zeile, u"Konto"_s));
    return k ? LehrerUVHint(*k) : QString();
  });
}

// ------------------------------------------------------------------ loading

void TFUV::Laden() {
  HourGlass warten;
  if (!IsOhneZenrolZugriff(false)) GetDicZenrolKurse(false, true);
  UVNeuLaden();
}

void TFUV::Neuladen() { Laden(); }

QString TFUV::SpaltenKey(int col) const {
  if (col == 0) return kKl;
  if (col == 1) return kSum;
  const int s = col - 2;
  return s >= 0 && s < m_modell.FachIDs.size() ? u"F"_s + QString::number(m_modell.FachIDs[s]) : QString();
}

int TFUV::SpalteVonKey(const QString& key) const {
  if (key == kKl) return 0;
  if (key == kSum) return 1;
  if (!key.startsWith(u'F')) return -1;
  bool ok = false;
  const int id = key.mid(1).toInt(&ok);
  const int s = ok ? m_modell.Spalte(id) : -1;
  return s < 0 ? -1 : s + 2;
}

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
  const QStringList fachSummen = m_modell.FachSummen(KibDat.lstUV);
  for (int s = 0; s < m_modell.Faecher.size(); ++s)
    m_matrix->setCell(0, u"F"_s + QString::number(m_modell.FachIDs[s]), fachSummen.at(s));
  const QStringList klassenSummen = m_modell.KlassenSummen(KibDat.lstUV);
  for (int z = 0; z < m_modell.Klassen.size(); ++z) m_matrix->setCell(z + 1, kSum, klassenSummen.at(z));
  m_matrix->endUpdate();
}

void TFUV::AlleSummenAktualisieren() { SummenZeichnen(); }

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
  m_fuellt = true;
  m_modell.Fuellen(KibDat.lstUV, KibDat.UVParameter.KurseEinblenden);
  MatrixZeichnen();
  GroessenAnpassen();
  SummenZeichnen();
  m_fuellt = false;
  AktuelleZelleGewechselt();
}

void TFUV::ZelleAktualisieren(int fachID, const QString& klasse, bool mitSchuelern) {
  if (!m_modell.ZelleFuellen(fachID, klasse, KibDat.lstUV, KibDat.UVParameter.KurseEinblenden)) return;
  const int s = m_modell.Spalte(fachID);
  const int z = m_modell.Zeile(klasse);
  ZelleZeichnen(z, s);
  m_matrix->view()->resizeRowToContents(m_matrix->viewRowOf(z + 1));
  m_matrix->view()->resizeColumnToContents(m_matrix->columnIndex(SpaltenKey(s + 2)));
  UnterrichtGitterFuellen(s + 2, z + 2);
  LehrerGitterFuellen();
  if (mitSchuelern)
    SchuelerGitterFuellen(s + 2, z + 2);
  else
    m_schueler->refreshColors();
}

void TFUV::FaecherFiltern() {
  m_modell.FaecherFiltern(KibDat.UVParameter.SichtbareFaecher);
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
  zelle = TCellUnterricht{};
  if (col < 0 && row < 0) {
    col = SpalteVonKey(m_matrix->currentKey());
    const int r = m_matrix->currentSourceRow();
    row = r < 0 ? -1 : r + 1;
  }
  zelle.Col = col;
  zelle.Row = row;
  const int s = col - 2;
  const int z = row - 2;
  if (s < 0 || z < 0 || s >= m_modell.Faecher.size() || z >= m_modell.Klassen.size()) return false;
  zelle.Klasse = m_modell.Klassen[z];
  zelle.Fach = m_modell.Faecher[s];
  zelle.Fach_ID = m_modell.FachIDs[s];
  const QList<int>& pos = m_modell.Zellen[z][s];
  zelle.Anzahl = static_cast<int>(pos.size());
  zelle.lstIDs = QVector<int>(zelle.Anzahl + 1, -1);
  QStringList tokens;
  for (int i = 0; i < pos.size(); ++i) {
    zelle.lstIDs[i + 1] = pos[i];
    tokens << u"#="_s + QString::number(pos[i]) + u","_s;
  }
  zelle.Value = tokens.join(u'~');
  return true;
}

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
  if (m_fuellt || GruppenProzessAktiv()) return;
  TCellUnterricht z;
  GetZelle(-1, -1, z);
  UnterrichtGitterFuellen(z.Col, z.Row);
  LehrerGitterFuellen();
  SchuelerGitterFuellen(z.Col, z.Row);
  AktUnterrichtsFenster();
}

// ------------------------------------------------------------------ side grids

void TFUV::ZeileUnterricht(kib::KibGrid* g, int zeile, const tUnterricht& ud) {
  g->setCell(zeile, u"Art"_s, ud.Art.isNull() ? QString() : QString(ud.Art));
  g->setCell(zeile, u"KursArt"_s, ud.Kursart);
  g->setCell(zeile, u"LK"_s, ud.Fachlehrer);
  g->setCell(zeile, u"WS."_s, StundenText(ud.Wochenstunden));
  g->setCell(zeile, u"ZK"_s, ud.Zusatzkraft);
  g->setCell(zeile, u"ZWS."_s, StundenText(ud.WochenstdZusatzkraft));
  g->setCell(zeile, u"Z."_s, Flag(ud.AufZeugnis));
  g->setCell(zeile, u"E."_s, Flag(ud.VorherAbgeschl));
  if (g->columnIndex(u"A."_s) >= 0) g->setCell(zeile, u"A."_s, StundenText(ud.AnzahlSchueler));
  g->setCell(zeile, u"Kurs"_s, ud.Kurs_ID > 0 ? ud.Kurs_Bez : QString());
}

void TFUV::UnterrichtGitterFuellen(int col, int row) {
  const bool alt = m_fuellt;
  m_fuellt = true;
  const QString sort = m_unterricht->sortState();
  m_unterricht->beginUpdate();
  m_unterricht->clearRows();
  m_gbUnterricht->setTitle(u"Unterricht"_s);
  TCellUnterricht z;
  if (GetZelle(col, row, z) && z.Anzahl > 0) {
    m_gbUnterricht->setTitle(u"Unterricht: Klasse: "_s + z.Klasse + u" / Fach: "_s + z.Fach);
    m_unterricht->setRowCount(z.Anzahl);
    for (int i = 1; i <= z.Anzahl; ++i) {
      const int pos = z.lstIDs[i];
      m_unterricht->setCell(i - 1, u"ID"_s, QString::number(pos));
      ZeileUnterricht(m_unterricht, i - 1, KibDat.lstUV[pos]);
    }
  } else {
    m_unterricht->setRowCount(1);
  }
  m_unterricht->endUpdate();
  m_unterricht->applySortState(sort);
  m_unterricht->autoSizeColumns(4);
  if (m_unterricht->rowCount() > 0) m_unterricht->setCurrentCell(m_unterricht->sourceRowAt(0));
  m_fuellt = alt;
}

int TFUV::GetAktUnterrichtIndex(bool nurKlassenunterricht, const QString& aktionText) {
  const int zeile = m_unterricht->currentSourceRow();
  if (zeile < 0) return -1;
  if (nurKlassenunterricht && m_unterricht->cellText(zeile, u"Art"_s) != u"K"_s) {
    ShowTaskMessage(u"Kein Klassenunterricht - "_s + aktionText, mtError, mbOK);
    return -1;
  }
  const QString id = m_unterricht->cellText(zeile, u"ID"_s);
  bool ok = false;
  const int pos = id.toInt(&ok);
  return ok && pos >= 0 && pos < KibDat.lstUV.size() ? pos : -1;
}

void TFUV::LehrerGitterFuellen() {
  const bool alt = m_fuellt;
  m_fuellt = true;
  const QString sort = m_lehrer->sortState();
  m_lehrer->beginUpdate();
  m_lehrer->clearRows();
  m_gbLehrer->setTitle(u"Lehrkraft"_s);
  const int akt = GetAktUnterrichtIndex(false, QString());
  QList<std::pair<QString, int>> zeilen;
  if (akt >= 0) {
    const tUnterricht ud = KibDat.lstUV[akt];
    for (const QString& code : {ud.Fachlehrer, ud.Zusatzkraft}) {
      const tLehrerUV* konto = FindLehrerUV(code);
      if (!konto) continue;
      for (int pos : LehrerUVPositionen(konto->UV.IDs))
        if (pos >= 0 && pos < KibDat.lstUV.size()) zeilen.append({konto->LD.Kuerzel, pos});
    }
  }
  m_lehrer->setRowCount(zeilen.isEmpty() ? 1 : static_cast<int>(zeilen.size()));
  for (int r = 0; r < zeilen.size(); ++r) {
    const tUnterricht& ud = KibDat.lstUV[zeilen[r].second];
    m_lehrer->setCell(r, u"Konto"_s, zeilen[r].first);
    m_lehrer->setCell(r, u"Kl."_s, ud.Klasse);
    m_lehrer->setCell(r, u"Fa."_s, GetFachKrzByID(ud.Fach_ID));
    ZeileUnterricht(m_lehrer, r, ud);
    m_lehrer->setCell(r, u"ID"_s, QString::number(zeilen[r].second));
  }
  m_lehrer->endUpdate();
  m_lehrer->applySortState(sort);
  for (int v = 0; v < m_lehrer->visibleRowCount(); ++v)
    if (!zeilen.isEmpty()) m_lehrer->setCell(m_lehrer->sourceRowAt(v), u"#"_s, QString::number(v + 1));
  LehrerTitelSetzen(zeilen.isEmpty() ? -1 : m_lehrer->sourceRowAt(0));
  m_lehrer->autoSizeColumns(4);
  m_fuellt = alt;
}

void TFUV::LehrerTitelSetzen(int zeile) {
  const tLehrerUV* k = zeile < 0 ? nullptr : FindLehrerUV(m_lehrer->cellText(zeile, u"Konto"_s));
  m_gbLehrer->setTitle(k ? LehrerUVTitel(*k) : u"Lehrkraft"_s);
}

void TFUV::SchuelerGitterFuellen(int col, int row) {
  if (!KibDat.UVParameter.ZeigeZenrolBelegung) return;
  TCellUnterricht z;
  if (!GetZelle(col, row, z)) return;
  const bool alt = m_fuellt;
  m_fuellt = true;
  const QString sort = m_schueler->sortState();
  m_schueler->beginUpdate();
  m_schueler->clearRows();
  m_gbSchueler->setTitle(u"Aktuelle Zenrol-Belegung: Klasse: "_s + z.Klasse + u" / Fach: "_s + z.Fach);
  KibDat.lstSchuelerUV.clear();
  if (SchuelerUVLaden) SchuelerUVLaden(z.Fach_ID, z.Klasse);
  const QList<tSchuelerUV>& lst = KibDat.lstSchuelerUV;
  m_schueler->setRowCount(static_cast<int>(lst.size()));
  for (int r = 0; r < lst.size(); ++r) {
    m_schueler->setCell(r, u"Name"_s, lst[r].SD.Vorname + u" "_s + lst[r].SD.Nachname);
    // A pupil without a row of the subject keeps the lesson columns empty:
    // "0" hours and "-" flags would read as a row that Zenrol holds.
    if (lst[r].UD.Fach_ID > 0) ZeileUnterricht(m_schueler, r, lst[r].UD);
    m_schueler->setCell(r, u"ID"_s, QString::number(r));
  }
  m_schueler->endUpdate();
  m_schueler->applySortState(sort);
  for (int v = 0; v < m_schueler->visibleRowCount(); ++v)
    m_schueler->setCell(m_schueler->sourceRowAt(v), u"#"_s, QString::number(v + 1));
  SAktKlasse = z.Klasse;
  SAktFach_ID = z.Fach_ID;
  m_schueler->autoSizeColumns(4);
  m_fuellt = alt;
}

void TFUV::ZeigeZenrolBelegung() { m_gbSchueler->setVisible(KibDat.UVParameter.ZeigeZenrolBelegung); }

// ------------------------------------------------------------------ actions

void TFUV::WaehleFaecher() {
  KibDat.UVParameter.SichtbareFaecher = GetSichtbareFaecher();
  QStringList wahl;
  if (!::WaehleFaecher(KibDat.UVParameter.SichtbareFaecher, wahl)) return;
  QString neu;
  for (const QString& f : wahl) neu += TrimText(f) + u";"_s;
  KibDat.UVParameter.SichtbareFaecher = neu;
  FaecherFiltern();
}

void TFUV::WaehleFaecherMitUnterricht() {
  QString faecher;
  for (const tUnterricht& ud : KibDat.lstUV) {
    const int z = m_modell.Zeile(ud.Klasse);
    if (z < 0 || m_modell.KlasseVerborgen[z]) continue;
    const QString krz = GetFachKrzByID(ud.Fach_ID);
    if (krz.isEmpty() || UVFilterZeigt(krz, faecher.isEmpty() ? u";"_s : faecher)) continue;
    faecher += krz + u";"_s;
  }
  if (faecher.isEmpty()) {
    ShowTaskMessage(u"Keine Fächer mit Klassenunterricht in den angezeigten Klassen gefunden!"_s, mtInformation, mbOK);
    return;
  }
  KibDat.UVParameter.SichtbareFaecher = faecher;
  FaecherFiltern();
}

void TFUV::WaehleKlassen() {
  KibDat.UVParameter.SichtbareKlassen = GetSichtbareKlassen();
  QString klassen = KibDat.UVParameter.SichtbareKlassen;
  klassen.replace(u';', u',');
  if (!::WaehleKlassen(klassen, true, u"alle"_s)) return;
  QString neu;
  for (const QString& k : klassen.split(u',', Qt::SkipEmptyParts)) neu += TrimText(k) + u";"_s;
  KibDat.UVParameter.SichtbareKlassen = neu;
  KlassenFiltern();
}

void TFUV::Drucken() { GridWindowPrint(m_matrix, kTitel, this); }

// ------------------------------------------------------------------ lesson editing

void TFUV::BucheUnterricht2LehrerUV(QChar mode, const tUnterricht& ud, int lstID) {
  ::BucheUnterricht2LehrerUV(mode, ud, lstID);
}

bool TFUV::SaveUnterricht2DB(QChar mode, tUnterricht ud, bool refresh, int lstID) {
  const bool valid = lstID >= 0 && lstID < KibDat.lstUV.size();
  const int oldSubject = valid ? KibDat.lstUV[lstID].Fach_ID : ud.Fach_ID;
  const QString oldClass = valid ? KibDat.lstUV[lstID].Klasse : ud.Klasse;
  const LessonChange r = SchreibeUnterricht(m_dm, mode, ud, lstID);
  if (r == LessonChange::Failed) return false;
  // A lesson another program deleted or moved to another cell, or a field
  // it changed as well: the list now holds the lessons as stored, so the
  // whole matrix is drawn from it.
  const bool redrawAll = r == LessonChange::Gone || r == LessonChange::Conflict ||
                         (mode == u'e' && (ud.Fach_ID != oldSubject || ud.Klasse != oldClass));
  if (refresh) {
    if (mode == u'-' || redrawAll) {
      MatrixAktualisieren();
    } else {
      SummenAktualisieren();
      ZelleAktualisieren(ud.Fach_ID, ud.Klasse, false);
      // A lesson of another cell than the current one (saved from the dialog
      // on a cell change): its sums, and the side grids back to the current cell.
      TCellUnterricht z;
      if (GetZelle(-1, -1, z) && (z.Fach_ID != ud.Fach_ID || z.Klasse != ud.Klasse)) {
        AlleSummenAktualisieren();
        UnterrichtGitterFuellen(z.Col, z.Row);
        LehrerGitterFuellen();
      }
      AktUnterrichtsFenster();
    }
  }
  return r == LessonChange::Written || r == LessonChange::Unchanged || (mode == u'-' && r == LessonChange::Gone);
}

bool TFUV::DeleteUV(const QString& klassen, const QString& faecher) {
  return LoescheUnterrichte(m_dm, klassen, faecher, this);
}

void TFUV::AktUnterrichtsFenster() {
  TfUnterrichtsDaten* f = FUnterrichtsDaten();
  if (!f || f->Speichert() || m_fuellt) return;
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  const int pos = z.Anzahl > 0 ? GetAktUnterrichtIndex(false, QString()) : -1;
  if (pos >= 0) {
    ShowUnterrichtsDialog(u'e', KibDat.lstUV[pos], pos, 0);
  } else {
    tUnterricht ud;
    InitUnterrichtKlasse(z.Klasse, z.Fach_ID, ud);
    ShowUnterrichtsDialog(u'+', ud, -1, 0);
  }
}

void TFUV::AddUnterricht() {
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  tUnterricht ud;
  InitUnterrichtKlasse(z.Klasse, z.Fach_ID, ud);
  ShowUnterrichtsDialog(u'+', ud, -1, 3);
}

void TFUV::EditUnterricht(int at) {
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  if (z.Anzahl == 0) {
    AddUnterricht();
    return;
  }
  const int pos = GetAktUnterrichtIndex(true, u"Bearbeitung nicht möglich"_s);
  if (pos < 0) return;
  ShowUnterrichtsDialog(u'e', KibDat.lstUV[pos], pos, at);
}

void TFUV::MatrixDoppelKlick() {
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  // An empty cell has no lesson to give a teacher: both modes add one.
  if (KibDat.UVParameter.DoppelKlickModus == 1 || z.Anzahl == 0) {
    EditUnterricht(0);
    return;
  }
  const int pos = GetAktUnterrichtIndex(true, u"Bearbeitung nicht möglich"_s);
  if (pos < 0) return;
  tUnterricht ud = KibDat.lstUV[pos];
  QString lehrer = ud.Fachlehrer;
  if (!WaehleLehrer(lehrer, true, GetFachKrzByID(ud.Fach_ID))) return;
  ud.Fachlehrer = lehrer;
  SaveUnterricht2DB(u'e', ud, true, pos);
}

void TFUV::DeleteUnterricht() {
  const int pos = GetAktUnterrichtIndex(true, u"Unterricht wird nicht gelöscht"_s);
  if (pos < 0) return;
  SaveUnterricht2DB(u'-', KibDat.lstUV[pos], true, pos);
}

void TFUV::CopyUnterricht() {
  const int pos = GetAktUnterrichtIndex(true, u"Kopie wird nicht erstellt"_s);
  if (pos >= 0) UDCopy = KibDat.lstUV[pos];
}

void TFUV::PasteUnterricht() {
  if (UDCopy.Art != u'K') {
    ShowTaskMessage(u"Es liegt keine Kopie vor"_s, mtError, mbOK);
    return;
  }
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  tUnterricht ud = UDCopy;
  ud.Klasse = z.Klasse;
  ud.Fach_ID = z.Fach_ID;
  SaveUnterricht2DB(u'+', ud, true, -1);
}

void TFUV::AddUnterrichtFromSchueler() {
  const QList<int> markiert = m_schueler->selectedSourceRows();
  if (markiert.size() != 1 || m_schueler->cellText(markiert[0], u"Art"_s) != u"K"_s) return;
  const int zeile = markiert[0];
  TCellUnterricht z;
  if (!GetZelle(-1, -1, z)) return;
  if (z.Anzahl > 0) {
    if (ShowTaskMessage(u"Vorhandenen Unterricht löschen?"_s, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) return;
    DeleteUnterricht();
  }
  if (ShowTaskMessage(u"Unterricht beim Schüler als Klassenunterricht der Klasse '"_s + z.Klasse + u"' übernehmen?"_s,
                      mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  tUnterricht ud;
  InitUnterrichtKlasse(z.Klasse, z.Fach_ID, ud);
  ud.Kursart = m_schueler->cellText(zeile, u"KursArt"_s);
  ud.Fachlehrer = m_schueler->cellText(zeile, u"LK"_s);
  ud.Zusatzkraft = m_schueler->cellText(zeile, u"ZK"_s);
  ud.AufZeugnis = m_schueler->cellText(zeile, u"Z."_s) == u"+"_s;
  ud.VorherAbgeschl = m_schueler->cellText(zeile, u"E."_s) == u"+"_s;
  ud.KursartAllg = GetKursartAllgByKrz(ud.Kursart);
  const QString ws = m_schueler->cellText(zeile, u"WS."_s);
  const QString zws = m_schueler->cellText(zeile, u"ZWS."_s);
  if (!ws.isEmpty()) ud.Wochenstunden = ws.toInt();
  if (!zws.isEmpty()) ud.WochenstdZusatzkraft = zws.toInt();
  SaveUnterricht2DB(u'+', ud, true, -1);
}

void TFUV::CopyUVKlasse() {
  TCellUnterricht quelle;
  if (!GetZelle(-1, -1, quelle)) return;
  QStringList liste;
  for (const tKlasse& k : KibDat.dicKlassen) {
    const int z = m_modell.Zeile(k.Kuerzel);
    if (k.Kuerzel == quelle.Klasse || z < 0 || m_modell.KlasseVerborgen[z]) continue;
    liste.append(QStringList{k.Kuerzel, k.Bezeichnung, k.KlassenlehrerKrz, k.StvKlassenlehrerKrz}.join(SpaltenTrenner));
  }
  liste.sort(Qt::CaseInsensitive);
  QString text;
  QStringList ziele;
  if (!AuswahlDialogListe(liste, u"Unterricht von "_s + quelle.Klasse + u" kopieren: Kl. wählen"_s, text, u";"_s, ziele,
                          1, false, 0, 0, {}, {}, {}, {}, 1, true, u"Kürzel;Bez.;KL;sKL"_s) ||
      ziele.isEmpty())
    return;
  {
    HourGlass warten;
    const int qz = quelle.Row - 2;
    StartProgress__(static_cast<int>(m_modell.Klassen.size()), QString());
    for (int z = 0; z < m_modell.Klassen.size(); ++z) {
      AdvanceProgress__(QString());
      if (z == qz || m_modell.KlasseVerborgen[z] || !ziele.contains(m_modell.Klassen[z])) continue;
      for (int s = 0; s < m_modell.Faecher.size(); ++s) {
        if (m_modell.FachVerborgen[s]) continue;
        const QList<int>& von = m_modell.Zellen[qz][s];
        if (von.size() != 1 || !m_modell.Zellen[z][s].isEmpty()) continue;
        tUnterricht ud = KibDat.lstUV[von[0]];
        if (ud.Art != u'K') continue;
        ud.Klasse = m_modell.Klassen[z];
        SaveUnterricht2DB(u'+', ud, false, -1);
      }
    }
    StoppProgress__();
  }
  MatrixAktualisieren();
}

namespace {

bool LoeschenBestaetigt(const QString& titel, const QString& frage) {
  return ShowTaskDialog(titel, frage, u"Hinweis: Unterricht wird nicht in Zenrol gelöscht."_s, mtConfirmation,
                        mbYes | mbNo | mbCancel) == mrYes;
}

}  // namespace

void TFUV::DeleteUVAlle() {
  if (m_beschaeftigt ||
      !LoeschenBestaetigt(u"Unterricht löschen"_s, u"Den gesamten angezeigten Unterricht im Klassenverband löschen?"_s))
    return;
  m_beschaeftigt = true;
  DeleteUV(GetSichtbareKlassen(), GetSichtbareFaecher());
  MatrixAktualisieren();
  m_beschaeftigt = false;
}

void TFUV::DeleteUVKlasse() {
  TCellUnterricht z;
  if (m_beschaeftigt || !GetZelle(-1, -1, z)) return;
  if (!LoeschenBestaetigt(u"Klasse: "_s + z.Klasse + u" - "_s + GetKlasseInfoByKrz(z.Klasse),
                          u"Den gesamten angezeigten Unterricht dieser Klasse im Klassenverband löschen?"_s))
    return;
  m_beschaeftigt = true;
  DeleteUV(z.Klasse + u";"_s, GetSichtbareFaecher());
  MatrixAktualisieren();
  m_beschaeftigt = false;
}

void TFUV::DeleteUVFach() {
  TCellUnterricht z;
  if (m_beschaeftigt || !GetZelle(-1, -1, z)) return;
  if (!LoeschenBestaetigt(u"Fach: "_s + z.Fach + u" - "_s + GetFachBezByID(z.Fach_ID),
                          u"Den gesamten angezeigten Unterricht dieses Faches im Klassenverband löschen?"_s))
    return;
  m_beschaeftigt = true;
  DeleteUV(GetSichtbareKlassen(), z.Fach + u";"_s);
  MatrixAktualisieren();
  m_beschaeftigt = false;
}

void TFUV::WaehleStundentafelUV() {
  if (m_beschaeftigt) return;
  const int id = WaehleStundentafel();
  if (id < 0) return;
  const tUVParameter vorher = KibDat.UVParameter;
  QString klassen, faecher;
  StundentafelFilter(id, klassen, faecher);
  if (klassen.isEmpty() || faecher.isEmpty()) {
    KibDat.UVParameter = vorher;
    return;
  }
  KibDat.UVParameter.SichtbareKlassen = klassen;
  KibDat.UVParameter.SichtbareFaecher = faecher;
  FaecherFiltern();
  KlassenFiltern();
  if (ShowTaskMessage(u"Fächer der Stundentafel als Klassenunterricht anlegen, sofern noch nicht vorhanden?"_s,
                      mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  m_beschaeftigt = true;
  {
    HourGlass warten;
    SchreibeStundentafelUnterrichte(m_dm, id, this);
  }
  MatrixAktualisieren();
  m_beschaeftigt = false;
}

void TFUV::ParameterIO() {
  if (m_beschaeftigt || GruppenProzessAktiv()) return;
  if (!ShowUVParameterDialog(KibDat.UVParameter)) return;
  ZeigeZenrolBelegung();
  MatrixAktualisieren();
}

// ------------------------------------------------------------------ progress

void TFUV::StartProgress__(int maximum, const QString&) {
  if (QProgressBar* p = StatusBarProgress(statusBar())) {
    p->setMinimum(0);
    p->setMaximum(std::max(maximum, 0));
    p->setValue(0);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFUV::AdvanceProgress__(const QString&) {
  if (QProgressBar* p = StatusBarProgress(statusBar())) p->setValue(std::min(p->value() + 1, p->maximum()));
}

void TFUV::StoppProgress__() {
  if (QProgressBar* p = StatusBarProgress(statusBar())) p->setValue(0);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ------------------------------------------------------------------ life

void TFUV::StartHinweis() {
  if (!StartHint) return;
  // Only a matrix the filters leave without a class or a subject needs the
  // hint; it belongs to this window, so it comes up in front of it.
  if (GetSichtbareKlassen().isEmpty() || GetSichtbareFaecher().isEmpty()) {
    m_ribbon->setCurrentIndex(2);
    kib::TaskDialogSpec hinweis;
    SetupTaskDialog(hinweis, kTitel, u"Es wurden noch keine Fächer / Klassen ausgewählt."_s, mtInformation,
                    u"Wählen Sie die Fächer / Klassen bzw. die Stundentafel die angezeigt werden sollen (siehe "
                    u"Registerseite \"Anzeige\")."_s);
    hinweis.buttons = MapDialogButtons(mbOK);
    hinweis.parent = this;
    kib::ExecTaskDialog(hinweis);
  }
  if (KibDat.UVParameter.SichtbareFaecher.isEmpty()) KibDat.UVParameter.SichtbareFaecher = GetSichtbareFaecher();
  if (KibDat.UVParameter.SichtbareKlassen.isEmpty()) KibDat.UVParameter.SichtbareKlassen = GetSichtbareKlassen();
  StartHint = false;
}

void TFUV::FensterAusrichten() {
  const tFormular& f = KibDat.UVFenster;
  PlaceWindow(this, f);
  m_ribbon->setMaximumHeight(f.MenueAnzeige || f.W <= 0 ? GetToolbarHeight() : m_ribbon->tabBar()->sizeHint().height());
  if (f.MenueSeite >= 0 && f.MenueSeite < m_ribbon->count()) m_ribbon->setCurrentIndex(f.MenueSeite);
  QList<int> h = m_haupt->sizes();
  if (f.Aufteilung[0] > 0 && h.size() == 2) {
    const int gesamt = h[0] + h[1];
    m_haupt->setSizes({std::max(gesamt - f.Aufteilung[0], 0), f.Aufteilung[0]});
  }
  QList<int> v = m_rechts->sizes();
  if (v.size() == 3) {
    const int gesamt = v[0] + v[1] + v[2];
    if (f.Aufteilung[1] > 0) v[0] = f.Aufteilung[1];
    if (f.Aufteilung[2] > 0) v[2] = f.Aufteilung[2];
    v[1] = std::max(gesamt - v[0] - v[2], 0);
    m_rechts->setSizes(v);
  }
  const kib::KibGrid* grids[] = {m_unterricht, m_lehrer, m_schueler};
  for (int i = 0; i < 3; ++i)
    if (!f.asgSortSettings[i].isEmpty()) const_cast<kib::KibGrid*>(grids[i])->applySortState(f.asgSortSettings[i]);
  ZeigeZenrolBelegung();
  FensterIstAusgerichtet = true;
}

void TFUV::FensterSpeichern() {
  tFormular& f = KibDat.UVFenster;
  FormBoundsToFormular(f, this);
  f.MenueAnzeige = m_ribbon->maximumHeight() > m_ribbon->tabBar()->sizeHint().height();
  f.MenueSeite = m_ribbon->currentIndex();
  f.Aufteilung[0] = m_haupt->sizes().value(1);
  f.Aufteilung[1] = m_rechts->sizes().value(0);
  f.Aufteilung[2] = m_rechts->sizes().value(2);
  f.asgSortSettings[0] = m_unterricht->sortState();
  f.asgSortSettings[1] = m_lehrer->sortState();
  f.asgSortSettings[2] = m_schueler->sortState();
}

void TFUV::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!FensterIstAusgerichtet) FensterAusrichten();
}

void TFUV::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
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
  if (FensterIstAusgerichtet) FensterSpeichern();
  event->accept();
}

void ShowUV(TDMKib& dm) {
  if (TFUV* w = g_fuv) {
    w->show();
    w->raise();
    w->activateWindow();
    return;
  }
  auto* w = new TFUV(dm);
  g_fuv = w;
  w->Laden();
  QCoreApplication::processEvents();
  // In front of the main window, which has just sent itself to the back.
  w->show();
  w->raise();
  w->activateWindow();
  w->StartHinweis();
  w->FaecherFiltern();
  w->KlassenFiltern();
}

void CloseUV() {
  if (TFUV* w = g_fuv) {
    w->close();
    delete w;
  }
}
