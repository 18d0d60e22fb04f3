/*
 * Builds the main window: a ribbon of tabs above a horizontal splitter that holds the course
 * overview and the course choices grids. It wires named actions to their handlers and uses
 * status-bar panels as click targets. The constructor only creates widgets and actions and posts
 * WmAfterCreate through a queued call, so the start sequence runs once the event loop turns. While
 * that sequence runs, the actions in m_gebaut are disabled. The sequence calls StartVorbereiten
 * first and StartAbschliessen last, and StartAbschliessen sets m_gestartet and enables the actions
 * again. Most methods read or write the global KibDat and the data module DMKib, and m_gestartet
 * gates the Insert key, Esc and the saving of settings on close.
 */
#include "workspace/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/EditableTextFile.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/settings/WindowState.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/SchoolRecord.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "ui/GridDisplaySettings.h"
#include "ui/GridWindowActions.h"
#include "ui/HintCaption.h"
#include "ui/ParameterDialog.h"
#include "ui/ProgramHelpers.h"
#include "ui/ProgressWindow.h"
#include "ui/StatusBarPanels.h"
#include "ui/TextEditor.h"
#include "ui/WaitCursor.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/StatusBarInfo.h"
#include "workspace/actions/AboutActions.h"
#include "workspace/actions/ClosingActions.h"
#include "workspace/actions/CourseAdministrationActions.h"
#include "workspace/actions/CourseChoiceActions.h"
#include "workspace/actions/DisplayActions.h"
#include "workspace/actions/ExportActions.h"
#include "workspace/actions/FilterActions.h"
#include "workspace/actions/MagnifierActions.h"
#include "workspace/actions/MaintenanceActions.h"
#include "workspace/actions/OptimisationActions.h"
#include "workspace/actions/ProfileActions.h"
#include "workspace/actions/SignInActions.h"
#include "workspace/actions/TeachingAssignmentActions.h"
#include "workspace/actions/ZenrolAccessActions.h"
#include "workspace/actions/ZenrolReconciliationActions.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "workspace/grids/CourseChoiceGrid.h"
#include "workspace/grids/CourseOverview.h"
#include "workspace/start/StartDecisions.h"
#include "workspace/start/StartUp.h"
#include "zenrol/ZenrolDBUtils.h"

// The destructor clears this pointer only while it still points to that window.
TfKib* fKib = nullptr;

namespace {
// Caption set at construction and again by StartVorbereiten. It stays until ShowStatusInfo finds a
// non-empty school text.
const QString kStartTitel = QStringLiteral("Kibano - Zusatzmodul für Zenrol");
// Entries of the course choices' pop-up menu shown only in wish mode while
// their actions stay reachable.
const QStringList kWunschEintraege = {
    QStringLiteral("Action_KursWahlW1Zuweisen"), QStringLiteral("Action_KursWahlW2Zuweisen"),
    QStringLiteral("Action_KursWahlW3Zuweisen"), QStringLiteral("Action_KursOptimierung")};
// Status-bar panels that run an action when clicked.
const QList<std::pair<int, const char*>> kPanelAktionen = {{2, "Action_BenutzerAnmelden"},
                                                           {4, "Action_LernabschnittFestlegen"},
                                                           {6, "Action_KursprofilWaehlen"},
                                                           {7, "Action_ZenrolZugriff"}};
}  // namespace

// Delegates to the main constructor with the standard start services.
TfKib::TfKib(QWidget* parent) : TfKib(StandardStartDienste(), parent) {}

TfKib::TfKib(StartServices dienste, QWidget* parent) : QMainWindow(parent), m_dienste(std::move(dienste)) {
  setObjectName(QStringLiteral("fKib"));
  m_fensterTitel = kStartTitel;
  setWindowTitle(m_fensterTitel);
  // The caption takes the text after the last '|' of the hint: "Open|Opens a file" gives "<title>
  // - Opens a file", a hint without '|' is used whole, and an empty hint leaves the bare window
  // title.
  m_hinweisTitel = new HintCaption(this, [this](const QString& hint) {
    const QString lang = hint.section(QLatin1Char('|'), -1);
    return lang.isEmpty() ? m_fensterTitel : m_fensterTitel + QStringLiteral(" - ") + lang;
  });
  // Until the sign-in gives it its stored geometry or its whole screen, the
  // window opens at a share of its screen.
  PlaceWindow(this, tFormular());
  // Actions must exist before the frame is built, because ErzeugeRahmen looks every action up by
  // name and connects it.
  ErzeugeAktionen();
  ErzeugeRahmen();
  CreateStatusBarPanels(statusBar());
  // Each listed panel that exists gets its action name as the "kibAktion" property and this window
  // as its event filter; eventFilter turns a mouse press on it into a trigger of that action.
  // Missing panels are skipped.
  for (const auto& [panel, name] : kPanelAktionen)
    if (QLabel* l = StatusBarPanel(statusBar(), panel)) {
      l->setProperty("kibAktion", QString::fromLatin1(name));
      l->installEventFilter(this);
    }
  AktualisiereStatusBar();
  StartStatusBarClock(statusBar());
  // Reset first in the destructor, before the magnifier callback is cleared.
  m_registrierung = std::make_unique<TKibMainRegistration>(this);
  // "Schl." and Esc of the magnifier go through its action.
  SetSchuelerLupeSchliessen([this] { SchuelerLupeUmschalten(*this, LupenAktion(), [this] { return m_schliesst; }); });
  // Queued, so WmAfterCreate runs only after the constructor has returned and the event loop
  // handles the call; m_startupRan keeps it to one run.
  QMetaObject::invokeMethod(this, &TfKib::WmAfterCreate, Qt::QueuedConnection);
}

TfKib::~TfKib() {
  // The close callback is emptied before the magnifier is closed, so that closing no longer runs
  // the toggle bound to this window.
  m_registrierung.reset();
  SetSchuelerLupeSchliessen({});
  CloseSchuelerLupe();
  if (fKib == this) fKib = nullptr;
}

void TfKib::AktualisiereStatusBar() {
  FillStatusBarDateTime(statusBar());
  SetStatusBarInfo(statusBar());
}

// ---------------------------------------------------------------- frame

void TfKib::ErzeugeRahmen() {
  // Ribbon on top, then the splitter, which gets stretch 1 in the layout so it takes all remaining
  // height.
  auto* zentral = new QWidget(this);
  auto* lay = new QVBoxLayout(zentral);
  lay->setContentsMargins(0, 0, 0, 0);
  m_ribbon = new QTabWidget(zentral);
  m_ribbon->setObjectName(QStringLiteral("Ribbon"));
  // A vertical policy of Maximum keeps the ribbon no taller than its size hint.
  m_ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // m_zoom can stay null, which is why every use below checks it.
  ErzeugeRibbon();
  lay->addWidget(m_ribbon);

  m_splitter = new QSplitter(Qt::Horizontal, zentral);
  m_uebersichtBox = new QGroupBox(QStringLiteral("Kursübersicht"), m_splitter);
  m_uebersichtBox->setObjectName(QStringLiteral("gbKursUebersicht"));
  auto* ul = new QVBoxLayout(m_uebersichtBox);
  // Sets m_uebersicht, which must exist before it is added to the layout.
  ErzeugeKursUebersicht(m_uebersichtBox);
  ul->addWidget(m_uebersicht);
  m_kursWahlenBox = new QGroupBox(QStringLiteral("Kurswahlen"), m_splitter);
  m_kursWahlenBox->setObjectName(QStringLiteral("gbKursWahlen"));
  auto* kl = new QVBoxLayout(m_kursWahlenBox);
  // Also creates m_kwAktionen, whose bodies are bound further down in this method.
  ErzeugeKursWahlenGrid(m_kursWahlenBox);
  kl->addWidget(m_wahlen);
  m_uebersicht->SetKursWahlen(m_wahlen);
  // Index 1 is the course choices pane, so it takes the extra width when the window grows.
  m_splitter->setStretchFactor(1, 1);
  lay->addWidget(m_splitter, 1);
  setCentralWidget(zentral);

  if (m_zoom)
    connect(m_zoom, &QSlider::valueChanged, this, [this](int z) {
      KibDat.ZoomFaktor = z;
      for (kib::KibGrid* g : {KursUebersicht(), KursWahlenGrid()}) {
        g->setZoom(z);
        g->autoSizeColumns(4);
      }
    });

  // The actions whose behaviour this window has.
  // After an action (and any window it showed) the caption is the window's own again.
  auto bind = [this](const char* name, auto slot) {
    // Each bound action joins m_gebaut, so SetzeAktionenAktiv enables and disables it. Its handler
    // runs first, then DisplayHint() with an empty hint restores the plain window caption.
    QAction* a = Aktion(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, slot] {
      slot();
      DisplayHint();
    });
    m_gebaut.append(a);
  };
  bind("Action_BenutzerAnmelden", [this] { BenutzerAnmelden(m_dienste, *this); });
  bind("Action_KursprofilFestlegen", [this] { KursprofilFestlegen(m_dienste, *this); });
  bind("Action_KursprofilWaehlen", [this] { KursprofilWaehlen(m_dienste, *this); });
  bind("Action_ParameterIO", [this] { Einstellungen(*this); });
  bind("Action_KibVerwaltungBeenden", [this] { close(); });
  bind("Action_ZenrolZugriff", [this] { ZenrolZugriff(m_dienste, *this, true); });
  bind("Action_ZenrolAbgleich", [this] { ZenrolAbgleich(m_dienste, *this); });
  bind("Action_SchuelerLupe", [this] { SchuelerLupeUmschalten(*this, LupenAktion(), [this] { return m_schliesst; }); });
  bind("Action_KursOptimierung", [this] { KursOptimierung(*this); });
  // Checkable, so the action can show whether the magnifier is open.
  Aktion(QStringLiteral("Action_SchuelerLupe"))->setCheckable(true);
  // After the course administration closes, the choices grid is refreshed through the callback.
  bind("Action_KursVerwaltung", [this] { KursVerwaltung(*this, [this] { m_wahlen->adgKursWahlenRefresh(true); }); });
  // Filter, maintenance, backup and import of the planning database.
  bind("Action_KWFilterDialogAufrufen", [this] { KWFilterDialogAufrufen(*this, KWFilterZielFuer(*m_wahlen)); });
  bind("Action_AlleDatenloeschen", [this] { AlleDatenLoeschen(m_dienste, *this); });
  bind("Action_DB_Crypt", [this] { DBVerschluesseln(*this, 1); });
  bind("Action_DB_Decrypt", [this] { DBVerschluesseln(*this, 2); });
  bind("Action_DB_Alter", [this] { DBAnpassen(*this); });
  bind("Action_DB_Sweep", [this] { DBOptimieren(*this); });
  bind("Action_DB_Show", [this] { DBZeigen(*this); });
  bind("Action_AccessImport", [this] { AccessImport(*this); });
  bind("Action_LernabschnittFestlegen", [this] { LernabschnittFestlegen(m_dienste, *this); });
  bind("Action_StammdatenAbgleichZenrol", [this] { StammdatenAbgleichZenrol(m_dienste, *this); });
  bind("Action_StammdatenAbgleichIntern", [this] { InternerDatenabgleich(m_dienste, *this); });
  bind("Action_ProtokollAnzeigen", [] { ProtokollAnzeigen(); });
  bind("Action_ProtokollLoeschen", [] { ProtokollLoeschen(); });
  bind("Action_SicherungErstellen", [this] { SicherungErstellen(*this); });
  bind("Action_SicherungEinlesen", [this] { SicherungEinlesen(*this); });
  bind("Action_KurswahlenImport", [this] { KurswahlenImport(*this); });
  bind("Action_ModulInfo", [this] { ModulInfo(*this); });
  bind("Action_ModulUpdateCheck", [this] { ModulUpdateCheck(*this); });
  // Exports, printing, the statistics and the lists of all data.
  auto exportFenster = [this] {
    ExportWindowAccess f;
    f.Fenster = this;
    f.Uebersicht = KursUebersicht();
    f.KursWahlen = KursWahlenGrid();
    QWidget* fokus = QApplication::focusWidget();
    f.UebersichtHatFokus = fokus && m_uebersicht->isAncestorOf(fokus);
    f.KursWahlenHatFokus = fokus && m_wahlen->isAncestorOf(fokus);
    f.Info = [this](const QString& text) { ShowWindowInfoPanel(this, QStringLiteral("InfoPanel"), text); };
    return f;
  };
  // Table of export actions and the free functions that do the work; each entry is bound with a
  // lambda that passes the freshly built access data.
  for (const auto& [name, body] : std::initializer_list<std::pair<const char*, void (*)(const ExportWindowAccess&)>>{
           {"Action_ExcelExport", &ExcelExportGrid},
           {"Action_StandardExport", &StandardExportGrid},
           {"Action_HTMLExport", &HtmlKursstatistikExport},
           {"Action_SerienbriefKlassenlisteExport", &SerienbriefKlassenlisteExport},
           {"Action_SerienbriefKursListeExport", &SerienbriefKursListeExport},
           {"Action_ZenrolSchnittstelleExport", &ZenrolSchnittstelleExport},
           {"Action_Schnelldruck", &SchnelldruckGrid},
           {"Action_Formulardruck", &Formulardruck},
           {"Action_KursStatistikAnzeigen", &KursStatistikAnzeigen}})
    bind(name, [exportFenster, body] { body(exportFenster()); });
  bind("Action_ZeigeAlleKurse", [] { ZeigeAlleKurse(); });
  bind("Action_ZeigeAlleKursWahlen", [] { ZeigeAlleKursWahlen(); });
  bind("Action_ZeigeAlleZenrolKurse", [] { ZeigeAlleZenrolKurse(); });
  bind("Action_ZeigeAlleSchueler", [] { ZeigeAlleSchueler(); });
  bind("Action_UnterrichtsVerteilung", [this] { UnterrichtsVerteilung(*this); });
  // Colour mode, help, the zoom keys of the numeric pad and Insert.
  {
    QAction* farbe = Aktion(QStringLiteral("Action_KursWahlenFarbigDarstellen"));
    QAction* farbKnopf = RibbonEintrag(QStringLiteral("Zusätze"), QStringLiteral("Farbwahl"));
    auto grids = [this] { return QList<kib::KibGrid*>{KursUebersicht(), KursWahlenGrid()}; };
    // The colour action runs Farbwahl on both grids, then updates the hint on the ribbon's
    // "Farbwahl" entry.
    bind("Action_KursWahlenFarbigDarstellen", [grids, farbe, farbKnopf] {
      Farbwahl(grids(), farbe);
      ShowColourModeHint(farbKnopf);
    });
    QList<QAction*> farbEintraege;
    // The three colour-mode entries are found under the ribbon by their texts. Only when all three
    // are found and the first one's parent is a QMenu is that menu set up, with each entry also
    // refreshing the hint.
    for (int m = 0; m < 3; ++m)
      if (auto* e = m_ribbon->findChild<QAction*>(GetKursWahlenFarbModusText(m))) farbEintraege.append(e);
    if (farbEintraege.size() == 3)
      if (auto* menu = qobject_cast<QMenu*>(farbEintraege[0]->parent())) {
        FarbMenueEinrichten(menu, farbEintraege, grids(), farbe);
        for (QAction* e : farbEintraege)
          connect(e, &QAction::triggered, this, [farbKnopf] { ShowColourModeHint(farbKnopf); });
      }
    ShowColourModeHint(farbKnopf);
    bind("Action_Bedienungsanleitung", [] { Bedienungsanleitung(); });
    // Ctrl with keypad + or - steps the zoom slider by +1 or -1.
    for (const auto& [taste, schritt] : {std::pair{Qt::Key_Plus, 1}, std::pair{Qt::Key_Minus, -1}}) {
      auto* zoomTaste =
          new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, taste)), this);
      connect(zoomTaste, &QShortcut::activated, this, [this, schritt] { ZoomSchritt(m_zoom, schritt); });
    }
    auto* einfuegen = new QShortcut(QKeySequence(Qt::Key_Insert), this);
    connect(einfuegen, &QShortcut::activated, this, [this] {
      // Insert does nothing until the start has finished or while a row is being edited; otherwise
      // it adds a new course choice and moves the focus to the choices table.
      if (!m_gestartet || IsEditMode(false)) return;
      Aktion(QStringLiteral("Action_KursWahlNeuaufnahme"))->trigger();
      KursWahlenGrid()->view()->setFocus();
    });
  }

  // The grids' own actions run behind the table's, which hold the keys.
  auto weiter = [this](const char* name, QAction* teil) {
    QAction* a = Aktion(QString::fromLatin1(name));
    connect(a, &QAction::triggered, teil, &QAction::trigger);
    m_gebaut.append(a);
  };
  weiter("Action_KursUebersichtFiltern", m_uebersicht->actFilterKursUebersicht());
  weiter("Action_KursBearbeiten", m_uebersicht->actKursBearbeiten());
  weiter("Action_KursUebersichtSpaltenWaehlen", m_uebersicht->actSichtbareSpalten());
  weiter("Action_KursUebersichtSuchen", m_uebersicht->actSuchen());
  weiter("Action_KursWahlenFiltern", m_wahlen->actFilterKursWahlen());
  weiter("Action_FilterLoeschen", m_wahlen->actFilterLoeschen());
  weiter("Action_KursWahlenSpaltenWaehlen", m_wahlen->actSichtbareSpalten());
  weiter("Action_KursWahlenSuchen", m_wahlen->actSuchen());
  // The record and group actions: the table above holds them once, the
  // unit their bodies.
  for (const ActionBody& b : m_kwAktionen->Bodies())
    m_gebaut.append(m_aktionen->Bind(QString::fromLatin1(b.name), this, b.run));

  // The record actions as the course choices' pop-up menu.
  auto* popup = new QMenu(this);
  m_aktionen->FillMenu(popup,
                       {"Action_KursWahlNeuaufnahme",
                        "Action_KursWahlLoeschen",
                        "-",
                        "Action_KursWahlFixieren",
                        "-",
                        "Action_KursWahlW1Zuweisen",
                        "Action_KursWahlW2Zuweisen",
                        "Action_KursWahlW3Zuweisen",
                        "Action_KursWahlZuweisungLoeschen",
                        "-",
                        "Action_SchuelerLupe",
                        "-",
                        "Action_KlassenWuenscheEingeben",
                        "Action_SchuelerKurseEingeben",
                        "-",
                        "Action_KursWahlAlleFixieren",
                        "-",
                        "Action_ZuweisungAlleLoeschen",
                        "Action_KursWahlAlleWuenscheLoeschen",
                        "Action_NotenAlleLoeschen",
                        "Action_KursWahlAlleLoeschen",
                        "-",
                        "Action_KursOptimierung"},
                       [this, popup](const QString& name) {
                         // For most names the resolver returns the action itself, or null when
                         // there is none. For the four wish names it makes a proxy entry owned by
                         // the popup and records it in m_popupWunsch, so ApplyRibbonsAnProfil can
                         // hide only the menu entry.
                         QAction* a = Aktion(name);
                         if (!a || !kWunschEintraege.contains(name)) return a;
                         // Wish commands whose keys stay with the profile
                         // (Ctrl+O answers without wish mode): the menu hides
                         // its own entry.
                         QAction* eintrag = ProxyAction(a, a->text(), popup, false);
                         m_popupWunsch.append(eintrag);
                         return eintrag;
                       });
  // The finished menu becomes the choices grid's context menu.
  m_wahlen->SetPopupMenu(popup);
}

// Both accessors reach the KibGrid inside the wrapper widgets, so they need ErzeugeRahmen to have
// run.
kib::KibGrid* TfKib::KursUebersicht() const { return m_uebersicht->asgKursUebersicht(); }
kib::KibGrid* TfKib::KursWahlenGrid() const { return m_wahlen->adgKursWahlen(); }

void TfKib::ErzeugeKursUebersicht(QWidget* parent) {
  // Built on the global data module. The overview can ask for a full reload of the lists and the
  // view through this callback.
  m_uebersicht = new TKursUebersicht(*DMKib, parent);
  m_uebersicht->InitListenUndAnsicht = [this] { InitListenUndAnsicht(); };
}

void TfKib::ErzeugeKursWahlenGrid(QWidget* parent) {
  m_wahlen = new TKursWahlenGrid(*DMKib, parent);
  // After the choices open, the status bar is refreshed. On a row change the magnifier is fed the
  // current pupil and subject, but only when AktuellerSchueler reports one.
  m_wahlen->NachOeffnen = [this] { AktualisiereStatusBar(); };
  m_wahlen->NachZeilenwechsel = [this] {
    int id = -1;
    QString fach;
    if (AktuellerSchueler(id, fach)) AktSchuelerLupe(id, fach);
  };
  ErzeugeKursWahlAktionen();
}

void TfKib::ErzeugeKursWahlAktionen() {
  // Works on the data module's course-choice query. Its callbacks capture m_uebersicht and
  // m_wahlen, so both must exist before they are called.
  m_kwAktionen = std::make_unique<TKursWahlAktionen>(*DMKib, DMKib->qryKursWahlen);
  TKursWahlAktionen& a = *m_kwAktionen;
  // Passes true to the grid's edit-mode test, unlike the Insert shortcut, which passes false.
  a.IsEditMode = [this] { return IsEditMode(true); };
  a.KursUebersichtFuellen = [this] { m_uebersicht->asgKursUebersichtFuellen(); };
  a.GridAktualisieren = [this] { m_wahlen->adgKursWahlenRefresh(true); };
  a.ListenUndAnsichtNeu = [this] {
    InitListenUndAnsicht();
    KursWahlenNeuLaden();
  };
  // Reads the current overview cell. It fails when there is no current row or column key. The
  // course id comes from the "#" column and the count from the current column: "#"=12 and a cell
  // "7" give kursID 12, anzahl 7 and true. A "#" of 0 or non-numeric text yields 0 and false.
  a.UebersichtMarkierung = [this](QString& kopf, int& kursID, int& anzahl) {
    kib::KibGrid* g = KursUebersicht();
    const int row = g->currentSourceRow();
    if (row < 0 || g->currentKey().isEmpty()) return false;
    kopf = KursUebersichtHeader(g->currentKey());
    kursID = g->cellText(row, QStringLiteral("#")).toInt();
    anzahl = g->cellText(row, g->currentKey()).toInt();
    return kursID > 0;
  };
  // A filter counts as active whenever the choices filter is not empty.
  a.FilterAktiv = [this] { return !m_wahlen->Filter().leer(); };
  a.FilterLoeschen = [this] { m_wahlen->FilterLoeschen(); };
}

bool TfKib::IsEditMode(bool msg) { return m_wahlen->IsEditMode(msg); }

void TfKib::SetzeAktionenAktiv(bool aktiv) {
  // Only actions in m_gebaut are switched; actions without behaviour keep their state. The profile
  // right is applied afterwards, or enabling everything would also enable "Kursprofil" for users
  // without that right.
  m_aktionenAktiv = aktiv;
  for (QAction* a : m_gebaut) a->setEnabled(aktiv);
  KursprofilRechtAnwenden(BestimmeRibbonSichtbarkeit(IsOhneZenrolZugriff(false), ZentralModus));
}

void TfKib::KursprofilRechtAnwenden(const TRibbonSichtbarkeit& sicht) {
  // Shown but greyed: the user sees the profile dialog exists, and that it
  // is not his to open.
  Aktion(QStringLiteral("Action_KursprofilFestlegen"))->setEnabled(m_aktionenAktiv && sicht.Kursprofil);
}

// Hides the ribbon and both group boxes; the splitter itself stays shown.
void TfKib::HideShowData(bool sichtbar) {
  m_ribbon->setVisible(sichtbar);
  m_kursWahlenBox->setVisible(sichtbar);
  m_uebersichtBox->setVisible(sichtbar);
}

void TfKib::DisplayHint(const QString& hint) { m_hinweisTitel->Show(hint); }

// ---------------------------------------------------------------- views

void TfKib::KursWahlenNeuLaden() {
  // A no-op without a data module or an open connection. Setup, opening the query and the visible
  // columns run in that order.
  if (!DMKib || !DMKib->conKib.isOpen()) return;
  HourGlass warten;
  m_wahlen->adgKursWahlenSetUp();
  m_wahlen->OpenDBKursWahlen();
  m_wahlen->ShowSichtbareKursWahlenSpalten();
}

void TfKib::KursWahlenAktualisieren() {
  if (!DMKib || !DMKib->conKib.isOpen()) return;
  m_wahlen->adgKursWahlenRefresh(true);
}

// The lists are reloaded and the overview refilled only with an open connection. Wish columns,
// ribbon visibility and the status info are applied either way.
void TfKib::InitListenUndAnsicht() {
  HourGlass warten;
  if (DMKib && DMKib->conKib.isOpen()) {
    DMKib->GetDicListen();
    m_uebersicht->asgKursUebersichtFuellen();
  }
  m_uebersicht->asgKursUebersichtZeigeSichtbareWunschSpalten();
  m_wahlen->adgKursWahlenZeigeSichtbareWunschSpalten();
  ApplyRibbonsAnProfil();
  ShowStatusInfo();
}

// Returns false, leaving the grids as they were, when there is no data module or InitDBKib fails.
// On success the choices are reloaded and sized with m_asp before the lists are rebuilt.
bool TfKib::ReInitKibDB(const QString& datei) {
  HourGlass warten;
  if (!DMKib || !DMKib->InitDBKib(datei)) return false;
  KursWahlenNeuLaden();
  KursWahlenGrid()->autoSizeColumns(m_asp);
  InitListenUndAnsicht();
  return true;
}

// ---------------------------------------------------------------- settings

void TfKib::ShowStatusInfo() {
  // The school text replaces the stored title only when it is not empty. Otherwise the previous
  // title, possibly the start title, stays.
  QCoreApplication::processEvents();
  const QString schule = GetSchulInfoText(KibDat.ZenrolDaten, QStringLiteral(" "), false).trimmed();
  if (!schule.isEmpty()) m_fensterTitel = schule;
  setWindowTitle(m_fensterTitel);
  AktualisiereStatusBar();
}

void TfKib::ApplyBenutzer() {
  // The ribbon stays hidden, with updates off, until the user's settings and parameters are all
  // applied.
  m_ribbon->setVisible(false);
  m_ribbon->setUpdatesEnabled(false);
  // Reads the user's settings into KibDat before ApplyGeometrie, which uses
  // KibDat.Formularfenster.
  ReadBenutzerIni(KibDat);
  ApplyGeometrie();
  QCoreApplication::processEvents();
  // A stored width is applied only when positive. A stored page is used only when it is a valid
  // tab index: page 5 with four tabs is ignored.
  if (KibDat.Formularfenster.SB1 > 0) m_uebersichtBox->resize(KibDat.Formularfenster.SB1, m_uebersichtBox->height());
  if (KibDat.Formularfenster.MenueSeite >= 0 && KibDat.Formularfenster.MenueSeite < m_ribbon->count())
    m_ribbon->setCurrentIndex(KibDat.Formularfenster.MenueSeite);

  // Tab 2 and the database and admin tool bars follow the visibility the rights give.
  const TRibbonSichtbarkeit sicht = BestimmeRibbonSichtbarkeit(IsOhneZenrolZugriff(false), ZentralModus);
  m_ribbon->setTabVisible(2, sicht.ZenrolSeite);
  RibbonToolBar(QStringLiteral("Zenrol"), QStringLiteral("Datenbank"))->setVisible(sicht.Datenbank);
  RibbonToolBar(QStringLiteral("Einrichtung"), QStringLiteral("Datenbank"))->setVisible(sicht.Datenbank);
  RibbonToolBar(QStringLiteral("Datei"), QStringLiteral("Admin."))->setVisible(sicht.Admin);
  // A hidden action is disabled with it: no key and no menu reaches it (its
  // handler checks the right all the same).
  AdminAktionenZeigen(sicht.Admin);
  // This action is hidden or shown separately from the admin actions.
  Aktion(QStringLiteral("Action_NotenAlleLoeschen"))->setVisible(sicht.NotenAlleLoeschen);
  KursprofilRechtAnwenden(sicht);

  // ApplyParameter also ends with ShowStatusInfo.
  ApplyParameter();
  QCoreApplication::processEvents();
  m_ribbon->setUpdatesEnabled(true);
  m_ribbon->setVisible(true);
}

void TfKib::AdminAktionenZeigen(bool admin) {
  // The four database actions follow the admin flag. "Zeigen" also needs a configured viewer path
  // that names an existing file.
  for (const char* name : {"Action_DB_Decrypt", "Action_DB_Crypt", "Action_DB_Alter", "Action_DB_Sweep"})
    Aktion(QString::fromLatin1(name))->setVisible(admin);
  // "Zeigen" needs the database viewer besides.
  const QString viewer = KibConf().DBViewer;
  Aktion(QStringLiteral("Action_DB_Show"))->setVisible(admin && !viewer.isEmpty() && QFileInfo(viewer).isFile());
}

void TfKib::ApplyGeometrie() {
  const tFormular& f = KibDat.Formularfenster;
  // A stored geometry is used only when both width and height are positive.
  if (f.W > 0 && f.H > 0) {
    // Back to a normal window first, or its old normal geometry would come
    // back after the stored one; then kept inside the screen it was on.
    if (isMaximized()) {
      showNormal();
      QCoreApplication::processEvents();
    }
    ApplyFormular(this, f);
    // Closed maximised, it comes back so, over its normal geometry: on a
    // larger screen it fills that screen, not the old size in a corner.
    if (MainWindowMaximised) setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  // Without a stored geometry the window takes its screen, so every status
  // panel shows its text; restored, it lies inside that screen as well.
  if (!isMaximized()) PlaceWindow(this, tFormular());
  setWindowState(windowState() | Qt::WindowMaximized);
}

// The font family changes only when a screen font is set. The selection colour is converted by
// ColorFromBgr, and each grid's colours are refreshed after it is set.
void TfKib::ApplyParameter() {
  const tParameter& p = KibDat.Parameter;
  if (!p.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(p.BildschirmFont);
    setFont(f);
  }
  ApplyBildschirmFont(KursWahlenGrid());
  for (kib::KibGrid* g : {KursUebersicht(), KursWahlenGrid()}) {
    g->setSelectionColor(kib::ColorFromBgr(p.MarkierungsbalkenFarbe));
    g->refreshColors();
  }
  m_wahlen->ShowKurswahlHinweise();
  // The design is applied only when a data module exists.
  if (DMKib) DMKib->InitDesign(p.Design);
  ShowStatusInfo();
}

void TfKib::ApplyRibbonsAnProfil() {
  // Wish mode shows or hides three ribbon tool bars (skipping any that are missing), three actions
  // and the popup's wish entries.
  const bool wunsch = KibDat.KursProfil.WunschModus;
  for (const auto& [seite, leiste] : {std::pair{"Gruppenprozesse", "Optimierung"}, std::pair{"Bearbeiten", "Zuweisen"},
                                      std::pair{"Gruppenprozesse", "Zuweisen"}})
    if (QToolBar* b = RibbonToolBar(QString::fromUtf8(seite), QString::fromUtf8(leiste))) b->setVisible(wunsch);
  for (const char* name : {"Action_KursUebersichtWuenscheZuweisen", "Action_KlassenWuenscheEingeben",
                           "Action_KursWahlAlleWuenscheLoeschen"})
    Aktion(QString::fromLatin1(name))->setVisible(wunsch);
  for (QAction* eintrag : m_popupWunsch) eintrag->setVisible(wunsch);
}

void TfKib::GetFormularParameter(tFormular& sf) const {
  // Besides filling sf, this sets the global MainWindowMaximised, which ApplyGeometrie reads back
  // at the next start.
  FormBoundsToFormular(sf, this);
  MainWindowMaximised = isMaximized();
  sf.SB1 = m_uebersichtBox->width();
  // Slot 0 holds the overview's column states and slot 1 the choices'.
  // KursUebersichtSpaltenAnwenden and StartAbschliessen apply them in the same order.
  sf.asgSettings[0] = KursUebersicht()->columnStates();
  sf.asgSettings[1] = KursWahlenGrid()->columnStates();
  sf.MenueAnzeige = m_ribbon->isVisible();
  // Read back by ApplyBenutzer and StartAbschliessen, which both check the index against the tab
  // count.
  sf.MenueSeite = m_ribbon->currentIndex();
}

// ---------------------------------------------------------------- hooks

void TfKib::StartProgress__(int maximum, const QString& hinweis) { ProgressStart(maximum, hinweis); }
// The progress hooks pass straight on to the progress window.
void TfKib::AdvanceProgress__(const QString& detail) { ProgressStep(detail); }
void TfKib::StoppProgress__() { ProgressStop(); }

// Wish bookings and course sums are handled by the overview.
void TfKib::BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu) {
  m_uebersicht->BucheKursWuensche(alt, neu);
}

void TfKib::GetKursSummen(bool kursStatFuellen, const QString& exKlasse) {
  m_uebersicht->GetKursSummen(kursStatFuellen, exKlasse);
}

// The magnifier only follows while it is open; it never opens by itself.
void TfKib::AktSchuelerLupe(int schuelerID, const QString& fach) {
  if (SchuelerLupe()) OpenSchuelerLupe(schuelerID, fach);
}

// Dereferences the lookup, so Action_SchuelerLupe must exist.
QAction& TfKib::LupenAktion() const { return *Aktion(QStringLiteral("Action_SchuelerLupe")); }

void TfKib::closeEvent(QCloseEvent* e) {
  // An edit the user keeps stops the closing.
  if (m_gestartet && IsEditMode(true)) {
    // Ignoring the event keeps the window open.
    e->ignore();
    return;
  }
  // The settings are written only after a completed start and while ProgrammEndet is not set.
  if (m_gestartet && !ProgrammEndet) {
    // The magnifier reopens at the next start when it is open now.
    m_schliesst = true;
    // The magnifier's open state is stored before it is closed. m_schliesst is true only for that
    // close, so the magnifier code sees that the window is closing.
    KibDat.SchuelerLupeParameter.FensterSichtbar = SchuelerLupe() != nullptr;
    CloseSchuelerLupe();
    m_schliesst = false;
    HauptfensterBeenden(*this);
  }
  QMainWindow::closeEvent(e);
}

// Applies to every object this window filters. A mouse press on one with a "kibAktion" property
// naming an existing action triggers it and is consumed; all other events go to the base class.
bool TfKib::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const QString name = watched->property("kibAktion").toString();
    if (QAction* a = name.isEmpty() ? nullptr : Aktion(name)) {
      a->trigger();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfKib::keyPressEvent(QKeyEvent* e) {
  // Esc that no editor took ends the edit of the row.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    // Esc without modifiers is always consumed, even before the start ends, when it does nothing;
    // Esc with modifiers goes to the base class.
    if (m_gestartet) m_wahlen->CancelEdit();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void TfKib::Beenden(const QString& meldung) {
  // Actions are disabled before the program is terminated, so nothing can be triggered while it
  // ends. The window is then hidden.
  SetzeAktionenAktiv(false);
  TerminateProgram(meldung);
  hide();
}

// ---------------------------------------------------------------- start-up

void TfKib::WmAfterCreate() {
  // A second call returns at once; startupRan() exposes the flag.
  if (m_startupRan) return;
  m_startupRan = true;
  // While the start runs, the events it lets through must not re-enter it.
  SetzeAktionenAktiv(false);
  RunStartSequence(m_dienste, *this, m_startArgumente);
}

void TfKib::StartVorbereiten() {
  // Resets the state for a new start: ribbon page 1, autosize limit 15, start title, empty filter,
  // no selection, zoom from KibDat. The grid boxes stay hidden until DatenbereicheZeigen.
  m_ribbon->setCurrentIndex(1);
  m_asp = 15;
  m_fensterTitel = kStartTitel;
  m_wahlen->SetFilter(TKWBedingung());
  m_kwAktionen->sKurswahlenAuswahl.clear();
  SetSearchFooterCaptions(KursUebersicht());
  SetSearchFooterCaptions(KursWahlenGrid());
  if (m_zoom) m_zoom->setValue(KibDat.ZoomFaktor);
  m_kursWahlenBox->setVisible(false);
  m_uebersichtBox->setVisible(false);
}

void TfKib::DatenbankLeistenZeigen(bool sichtbar) {
  // The same two tool bars that ApplyBenutzer sets from the rights.
  RibbonToolBar(QStringLiteral("Zenrol"), QStringLiteral("Datenbank"))->setVisible(sichtbar);
  RibbonToolBar(QStringLiteral("Einrichtung"), QStringLiteral("Datenbank"))->setVisible(sichtbar);
}

void TfKib::DatenbereicheZeigen() {
  m_uebersichtBox->setVisible(true);
  m_kursWahlenBox->setVisible(true);
  // The admin actions follow the admin right of either kind.
  AdminAktionenZeigen(IsKibOderZenrolAdmin(false));
  // Shown exactly when F1 has a page to open.
  Aktion(QStringLiteral("Action_Bedienungsanleitung"))->setVisible(!DokumentationsSeite(KibDat.HelpPath).isEmpty());
}

void TfKib::KursUebersichtSpaltenAnwenden() {
  // Applies the overview's column states from slot 0.
  SetGridColumnStates(KursUebersicht(), KibDat.Formularfenster.asgSettings[0]);
}

void TfKib::StartAbschliessen() {
  tKibDat& K = KibDat;
  // The choices' stored columns are applied before the reload and the autosizing.
  SetGridColumnStates(KursWahlenGrid(), K.Formularfenster.asgSettings[1]);
  KursWahlenNeuLaden();
  KursWahlenGrid()->autoSizeColumns(m_asp);
  KursUebersicht()->autoSizeColumns(m_asp);
  ShowStatusInfo();

  ApplyGeometrie();
  // Without a stored width the overview gets two fifths: a window 1000 wide splits into 400 and
  // 600.
  const int uebersichtBreite = K.Formularfenster.SB1 > 0 ? K.Formularfenster.SB1 : width() * 2 / 5;
  m_splitter->setSizes({uebersichtBreite, width() - uebersichtBreite});
  if (K.Formularfenster.MenueSeite >= 0 && K.Formularfenster.MenueSeite < m_ribbon->count())
    m_ribbon->setCurrentIndex(K.Formularfenster.MenueSeite);
  QCoreApplication::processEvents();
  // Set only after the pending events have run, so the Insert key, Esc and close still treat those
  // events as before the start.
  m_gestartet = true;
  // A decrypted copy for the viewer that the last run left behind.
  EntferneDBAnsicht();
  SetzeAktionenAktiv(true);
  // The magnifier that was open at the last end opens again.
  if (K.SchuelerLupeParameter.FensterSichtbar) OeffneSchuelerLupe(LupenAktion(), [this] { return m_schliesst; });
}
