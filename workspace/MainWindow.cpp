#include "workspace/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMetaObject>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/EditableTextFile.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/CourseCounters.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/SchoolRecord.h"
#include "platform/KibGrid.h"
#include "ui/GridDisplaySettings.h"
#include "ui/ParameterDialog.h"
#include "ui/ProgramHelpers.h"
#include "ui/ProgressWindow.h"
#include "ui/StatusBarPanels.h"
#include "ui/TextEditor.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/StartDecisions.h"
#include "workspace/StartUp.h"
#include "workspace/StatusBarInfo.h"
#include "workspace/actions/KursWahlAktionen.h"
#include "workspace/dialogs/SchuelerLupe.h"
#include "workspace/grids/KursUebersicht.h"
#include "workspace/grids/KursWahlenGrid.h"
#include "zenrol/ZenrolDBUtils.h"

TfKib* fKib = nullptr;

namespace {
const QString kStartTitel = QStringLiteral("Kibano - Zusatzmodul für Zenrol");
}

TfKib::TfKib(QWidget* parent) : TfKib(StandardStartDienste(), parent) {}

TfKib::TfKib(TStartDienste dienste, QWidget* parent) : QMainWindow(parent), m_dienste(std::move(dienste)) {
  setObjectName(QStringLiteral("fKib"));
  m_fensterTitel = kStartTitel;
  setWindowTitle(m_fensterTitel);
  resize(1200, 800);
  ErzeugeAktionen();
  ErzeugeRahmen();
  CreateStatusBarPanels(statusBar());
  AktualisiereStatusBar();
  // The clock panel follows the time.
  m_uhr = new QTimer(this);
  m_uhr->setInterval(15000);
  connect(m_uhr, &QTimer::timeout, this, [this] { FillStatusBarDateTime(statusBar()); });
  m_uhr->start();
  m_registrierung = std::make_unique<TKibMainRegistration>(this);
  // "Schl." and Esc of the magnifier go through its action.
  SetSchuelerLupeSchliessen([this] { SchuelerLupeUmschalten(); });
  QMetaObject::invokeMethod(this, &TfKib::WmAfterCreate, Qt::QueuedConnection);
}

TfKib::~TfKib() {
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
  auto* zentral = new QWidget(this);
  auto* lay = new QVBoxLayout(zentral);
  lay->setContentsMargins(0, 0, 0, 0);
  m_ribbon = new QTabWidget(zentral);
  m_ribbon->setObjectName(QStringLiteral("Ribbon"));
  m_ribbon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  ErzeugeRibbon();
  lay->addWidget(m_ribbon);

  m_splitter = new QSplitter(Qt::Horizontal, zentral);
  m_uebersichtBox = new QGroupBox(QStringLiteral("Kursübersicht"), m_splitter);
  m_uebersichtBox->setObjectName(QStringLiteral("gbKursUebersicht"));
  auto* ul = new QVBoxLayout(m_uebersichtBox);
  ErzeugeKursUebersicht(m_uebersichtBox);
  ul->addWidget(m_uebersicht);
  m_kursWahlenBox = new QGroupBox(QStringLiteral("Kurswahlen"), m_splitter);
  m_kursWahlenBox->setObjectName(QStringLiteral("gbKursWahlen"));
  auto* kl = new QVBoxLayout(m_kursWahlenBox);
  ErzeugeKursWahlenGrid(m_kursWahlenBox);
  kl->addWidget(m_wahlen);
  m_uebersicht->SetKursWahlen(m_wahlen);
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
  auto bind = [this](const char* name, auto slot) {
    QAction* a = Aktion(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    m_gebaut.append(a);
  };
  bind("Action_BenutzerAnmelden", [this] { BenutzerAnmelden(); });
  bind("Action_KursprofilFestlegen", [this] { KursprofilFestlegen(); });
  bind("Action_KursprofilWaehlen", [this] { KursprofilWaehlen(); });
  bind("Action_ParameterIO", [this] { Einstellungen(); });
  bind("Action_KibVerwaltungBeenden", [this] { close(); });
  bind("Action_ZenrolZugriff", [this] { ZenrolZugriff(true); });
  bind("Action_SchuelerLupe", [this] { SchuelerLupeUmschalten(); });
  Aktion(QStringLiteral("Action_SchuelerLupe"))->setCheckable(true);

  // The parts' own actions run behind the ribbon's: the ribbon action holds
  // the key, the part's action loses it (one key, one receiver).
  auto weiter = [this](const char* name, QAction* teil) {
    QAction* a = Aktion(QString::fromLatin1(name));
    teil->setShortcuts({});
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
  for (QAction* teil : m_kwAktionen->ErzeugeAktionen(this)) {
    weiter(teil->objectName().toLatin1().constData(), teil);
    // One action per name in the window: the ribbon's.
    teil->setObjectName(QString());
  }

  // The record actions as the course choices' pop-up menu.
  auto* popup = new QMenu(this);
  for (const char* name :
       {"Action_KursWahlNeuaufnahme", "Action_KursWahlBearbeiten", "Action_KursWahlLoeschen", "-",
        "Action_KursWahlFixieren", "Action_KursWahlEintragVerdoppeln", "-", "Action_KursWahlW1Zuweisen",
        "Action_KursWahlW2Zuweisen", "Action_KursWahlW3Zuweisen", "Action_KursWahlZuweisungLoeschen",
        "Action_KursWahlWuenscheLoeschen", "-", "Action_SchuelerLupe"}) {
    if (QLatin1String(name) == QLatin1String("-"))
      popup->addSeparator();
    else
      popup->addAction(Aktion(QString::fromLatin1(name)));
  }
  m_wahlen->SetPopupMenu(popup);
}

kib::KibGrid* TfKib::KursUebersicht() const { return m_uebersicht->asgKursUebersicht(); }
kib::KibGrid* TfKib::KursWahlenGrid() const { return m_wahlen->adgKursWahlen(); }

void TfKib::ErzeugeKursUebersicht(QWidget* parent) {
  m_uebersicht = new TKursUebersicht(*DMKib, parent);
  m_uebersicht->InitListenUndAnsicht = [this] { InitListenUndAnsicht(); };
}

void TfKib::ErzeugeKursWahlenGrid(QWidget* parent) {
  m_wahlen = new TKursWahlenGrid(*DMKib, parent);
  m_wahlen->NachOeffnen = [this] { AktualisiereStatusBar(); };
  m_wahlen->NachZeilenwechsel = [this] {
    int id = -1;
    QString fach;
    if (AktuellerSchueler(id, fach)) AktSchuelerLupe(id, fach);
  };
  ErzeugeKursWahlAktionen();
}

void TfKib::ErzeugeKursWahlAktionen() {
  m_kwAktionen = std::make_unique<TKursWahlAktionen>(*DMKib, DMKib->qryKursWahlen);
  TKursWahlAktionen& a = *m_kwAktionen;
  a.IsEditMode = [this] { return IsEditMode(true); };
  a.KursUebersichtFuellen = [this] { m_uebersicht->asgKursUebersichtFuellen(); };
  a.GridAktualisieren = [this] { m_wahlen->adgKursWahlenRefresh(true); };
  a.ListenUndAnsichtNeu = [this] {
    InitListenUndAnsicht();
    KursWahlenNeuLaden();
  };
  a.UebersichtMarkierung = [this](QString& kopf, int& kursID, int& anzahl) {
    kib::KibGrid* g = KursUebersicht();
    const int row = g->currentSourceRow();
    if (row < 0 || g->currentKey().isEmpty()) return false;
    kopf = KursUebersichtHeader(g->currentKey());
    kursID = g->cellText(row, QStringLiteral("#")).toInt();
    anzahl = g->cellText(row, g->currentKey()).toInt();
    return kursID > 0;
  };
  a.FilterAktiv = [this] { return !m_wahlen->Filter().leer(); };
  a.FilterLoeschen = [this] { m_wahlen->FilterLoeschen(); };
}

bool TfKib::IsEditMode(bool msg) { return m_wahlen->IsEditMode(msg); }

void TfKib::SetzeAktionenAktiv(bool aktiv) {
  for (QAction* a : m_gebaut) a->setEnabled(aktiv);
}

void TfKib::HideShowData(bool sichtbar) {
  m_ribbon->setVisible(sichtbar);
  m_kursWahlenBox->setVisible(sichtbar);
  m_uebersichtBox->setVisible(sichtbar);
}

bool TfKib::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    DisplayHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

void TfKib::DisplayHint(const QString& hint) {
  const QString lang = hint.section(QLatin1Char('|'), -1);
  setWindowTitle(lang.isEmpty() ? m_fensterTitel : m_fensterTitel + QStringLiteral(" - ") + lang);
}

// ---------------------------------------------------------------- views

void TfKib::KursWahlenNeuLaden() {
  if (!DMKib || !DMKib->conKib.isOpen()) return;
  m_wahlen->adgKursWahlenSetUp();
  m_wahlen->OpenDBKursWahlen();
  m_wahlen->ShowSichtbareKursWahlenSpalten();
}

void TfKib::InitListenUndAnsicht() {
  if (DMKib && DMKib->conKib.isOpen()) {
    DMKib->GetDicListen();
    m_uebersicht->asgKursUebersichtFuellen();
  }
  m_uebersicht->asgKursUebersichtZeigeSichtbareWunschSpalten();
  m_wahlen->adgKursWahlenZeigeSichtbareWunschSpalten();
  ApplyRibbonsAnProfil();
  ShowStatusInfo();
}

bool TfKib::ReInitKibDB(const QString& datei) {
  if (!DMKib || !DMKib->InitDBKib(datei)) return false;
  KursWahlenNeuLaden();
  KursWahlenGrid()->autoSizeColumns(m_asp);
  InitListenUndAnsicht();
  return true;
}

// ---------------------------------------------------------------- settings

void TfKib::ShowStatusInfo() {
  QCoreApplication::processEvents();
  const QString schule = GetSchulInfoText(KibDat.ZenrolDaten, QStringLiteral(" "), false).trimmed();
  if (!schule.isEmpty()) m_fensterTitel = schule;
  setWindowTitle(m_fensterTitel);
  AktualisiereStatusBar();
}

void TfKib::ApplyBenutzer() {
  m_ribbon->setVisible(false);
  m_ribbon->setUpdatesEnabled(false);
  ReadBenutzerIni(KibDat);
  ApplyFormular(this, KibDat.Formularfenster);
  QCoreApplication::processEvents();
  if (KibDat.Formularfenster.SB1 > 0) m_uebersichtBox->resize(KibDat.Formularfenster.SB1, m_uebersichtBox->height());
  if (KibDat.Formularfenster.MenueSeite >= 0 && KibDat.Formularfenster.MenueSeite < m_ribbon->count())
    m_ribbon->setCurrentIndex(KibDat.Formularfenster.MenueSeite);

  const TRibbonSichtbarkeit sicht = BestimmeRibbonSichtbarkeit(IsOhneZenrolZugriff(false), ZentralModus);
  m_ribbon->setTabVisible(2, sicht.ZenrolSeite);
  RibbonToolBar(QStringLiteral("Zenrol"), QStringLiteral("Datenbank"))->setVisible(sicht.Datenbank);
  RibbonToolBar(QStringLiteral("Einrichtung"), QStringLiteral("Datenbank"))->setVisible(sicht.Datenbank);
  RibbonToolBar(QStringLiteral("Datei"), QStringLiteral("Admin."))->setVisible(sicht.Admin);
  Aktion(QStringLiteral("Action_NotenAlleLoeschen"))->setVisible(sicht.NotenAlleLoeschen);

  ApplyParameter();
  QCoreApplication::processEvents();
  m_ribbon->setUpdatesEnabled(true);
  m_ribbon->setVisible(true);
}

void TfKib::ApplyParameter() {
  const tParameter& p = KibDat.Parameter;
  if (!p.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(p.BildschirmFont);
    setFont(f);
  }
  ApplyBildschirmFont(KursWahlenGrid());
  if (DMKib) DMKib->InitDesign(p.Design);
  ShowStatusInfo();
}

void TfKib::ApplyRibbonsAnProfil() {
  const bool wunsch = KibDat.KursProfil.WunschModus;
  for (const auto& [seite, leiste] : {std::pair{"Gruppenprozesse", "Optimierung"}, std::pair{"Bearbeiten", "Zuweisen"},
                                      std::pair{"Gruppenprozesse", "Zuweisen"}})
    if (QToolBar* b = RibbonToolBar(QString::fromUtf8(seite), QString::fromUtf8(leiste))) b->setVisible(wunsch);
  for (const char* name : {"Action_KursUebersichtWuenscheZuweisen", "Action_KlassenWuenscheEingeben",
                           "Action_KursWahlAlleWuenscheLoeschen"})
    Aktion(QString::fromLatin1(name))->setVisible(wunsch);
}

void TfKib::GetFormularParameter(tFormular& sf) const {
  FormBoundsToFormular(sf, this);
  sf.SB1 = m_uebersichtBox->width();
  sf.asgSettings[0] = KursUebersicht()->columnStates();
  sf.asgSettings[1] = KursWahlenGrid()->columnStates();
  sf.MenueAnzeige = m_ribbon->isVisible();
  sf.MenueSeite = m_ribbon->currentIndex();
}

// ---------------------------------------------------------------- sign-in

bool TfKib::LoginBenutzer(bool kibAdminOnly, bool anBenutzerAnpassen) {
  ClearBenutzerdaten(KibDat.BenutzerDaten);
  if (!m_dienste.LoginBenutzer(kibAdminOnly)) return false;
  if (anBenutzerAnpassen) ApplyBenutzer();
  return true;
}

bool TfKib::PruefeZenrolBenutzer() {
  // Every new sign-in that is again deferred is checked again: a deferred
  // sign-in never works unchecked.
  while (KibDat.CheckZenrolUser && !ProgrammEndet) {
    HideShowData(false);
    const int code = m_dienste.CheckZenrolUser();
    KibDat.CheckZenrolUser = false;
    const QString text = ZenrolAnmeldungFehlerText(code);
    if (!text.isEmpty())
      ShowTaskDialog(QStringLiteral("Anmeldung"), QStringLiteral("Fehler bei der Zenrol-Anmeldung"), text, mtError,
                     mbOK);
    if (ZenrolAnmeldungWiederholen(code) && !LoginBenutzer(false, true)) {
      Beenden(QString());
      return false;
    }
    HideShowData(true);
  }
  return !ProgrammEndet;
}

void TfKib::BenutzerAnmelden() {
  if (IsEditMode(true)) return;
  GetFormularParameter(KibDat.Formularfenster);
  WriteBenutzerIni(KibDat);
  HideShowData(false);
  if (!LoginBenutzer(false, true)) {
    Beenden(QString());
    return;
  }
  if (!PruefeZenrolBenutzer()) return;
  HideShowData(true);
  if (DMKib) DMKib->InitDesign(KibDat.Parameter.Design);
  ShowStatusInfo();
}

// ---------------------------------------------------------------- profile

void TfKib::KursprofilFestlegen() {
  if (m_kpWaehlen || !IsKibOderZenrolAdmin(false) || IsEditMode(true)) return;
  TKursProfil p = KibDat.KursProfil;
  if (!m_dienste.KursProfilDialog(p)) return;
  KibDat.KursProfil = p;
  InitListenUndAnsicht();
  KursWahlenNeuLaden();
}

void TfKib::KursprofilWaehlen() {
  if (m_kpWaehlen || IsEditMode(true)) return;
  m_kpWaehlen = true;
  TKursProfil p = KibDat.KursProfil;
  if (m_dienste.ProfilWaehlen(p)) {
    KibDat.KursProfil = p;
    InitListenUndAnsicht();
    KursWahlenNeuLaden();
  }
  m_kpWaehlen = false;
}

void TfKib::Einstellungen() {
  if (GruppenProzessAktiv()) return;
  if (ShowParameterDialogAndSave()) ApplyParameter();
}

// ---------------------------------------------------------------- Zenrol

void TfKib::ZenrolZugriff(bool vomBenutzer) {
  if (vomBenutzer && IsEditMode(true)) return;
  if (!IsKibAdmin(true)) return;
  if (!m_dienste.ZugriffDialog(false)) return;
  if (!m_dienste.OpenDBZenrol(true, vomBenutzer)) return;
  if (DMKib && DMKib->conKib.isOpen()) {
    if (m_dienste.Stammdatenabgleichen()) InternerDatenabgleich();
    else if (!KibDat.SchulDaten.PlanungsModus)
      ShowTaskMessage(QStringLiteral("Fehler beim Datenabgleich!"), mtError, mbOK);
    InitListenUndAnsicht();
  }
  KibDat.ZenrolLDIDIsAutoInc = m_dienste.ZenrolLDIDIsAutoInc();
}

void TfKib::InternerDatenabgleich() {
  const QString titel = QStringLiteral("Datenabgleich");
  if (KibDat.dicSchueler.isEmpty()) {
    ShowTaskDialog(QStringLiteral("Stammdatenabgleich"), QStringLiteral("Keine Schülerdaten gefunden!"),
                   QStringLiteral("Führen Sie zunächst einen Zenrol-Stammdatenabgleich aus."), mtError, mbOK);
    return;
  }
  const int antwort =
      ShowTaskDialog(titel, QStringLiteral("Interner Datenabgleich"),
                     QStringLiteral("Doppelbelegungen und Kurswahlen mit unbekannten Schülerdaten löschen?"),
                     mtConfirmation, mbYes | mbNo | mbCancel);
  if (antwort != mrYes && antwort != mrNo) return;
  QStringList protokoll;
  m_dienste.DatenInternAbgleichen(antwort == mrYes, protokoll);
  const QString datei = KibDat.ProtPath + QStringLiteral("KursWahlenAbgleich.Txt");
  QString fehler;
  if (!WriteTextFileWhole(datei, (protokoll.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), fehler))
    ShowTaskMessage(fehler, mtError, mbOK);
  if (QFileInfo::exists(datei) &&
      ShowTaskDialog(titel, QStringLiteral("Interner Datenabgleich wurde erfolgreich durchgeführt!"),
                     QStringLiteral("Abgleichvorgang wurde in der Datei '") + datei +
                         QStringLiteral("' protokolliert. Protokolldatei einsehen?"),
                     mtInformation, mbYes | mbNo | mbCancel) == mrYes) {
    TFTextEditor editor(this);
    editor.LadeDatei(datei);
    editor.exec();
  }
  AddProtokollEintrag(QStringLiteral("Datenabgleich intern - siehe ") + datei);
  InitListenUndAnsicht();
  KursWahlenNeuLaden();
}

// ---------------------------------------------------------------- hooks

void TfKib::StartProgress__(int maximum, const QString& hinweis) { ProgressStart(maximum, hinweis); }
void TfKib::AdvanceProgress__(const QString& detail) { ProgressStep(detail); }
void TfKib::StoppProgress__() { ProgressStop(); }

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

bool TfKib::AktuellerSchueler(int& schuelerID, QString& fach) const {
  if (!DMKib || !DMKib->qryKursWahlen.isActive() || DMKib->qryKursWahlen.recordCount() == 0) return false;
  schuelerID = GetKibFeldInt(DMKib->qryKursWahlen, QStringLiteral("Schueler_ID"), -1);
  fach = DMKib->qryKursWahlen.value(QStringLiteral("KursFach")).toString();
  return schuelerID > 0;
}

void TfKib::OeffneSchuelerLupe() {
  int id = -1;
  QString fach;
  if (!AktuellerSchueler(id, fach)) return;
  OpenSchuelerLupe(id, fach);
  QAction* a = Aktion(QStringLiteral("Action_SchuelerLupe"));
  if (TFSchuelerLupe* lupe = SchuelerLupe()) {
    a->setChecked(true);
    // Closed by its own frame too: the action and the stored state follow.
    connect(
        lupe, &QObject::destroyed, this,
        [this, a] {
          a->setChecked(false);
          if (!m_schliesst) KibDat.SchuelerLupeParameter.FensterSichtbar = false;
        },
        Qt::UniqueConnection);
  }
}

void TfKib::SchuelerLupeUmschalten() {
  if (SchuelerLupe()) {
    KibDat.SchuelerLupeParameter.FensterSichtbar = false;
    CloseSchuelerLupe();
    Aktion(QStringLiteral("Action_SchuelerLupe"))->setChecked(false);
    return;
  }
  if (IsEditMode(true)) {
    Aktion(QStringLiteral("Action_SchuelerLupe"))->setChecked(false);
    return;
  }
  KibDat.SchuelerLupeParameter.FensterSichtbar = true;
  OeffneSchuelerLupe();
  if (!SchuelerLupe()) {
    KibDat.SchuelerLupeParameter.FensterSichtbar = false;
    Aktion(QStringLiteral("Action_SchuelerLupe"))->setChecked(false);
  }
}

void TfKib::closeEvent(QCloseEvent* e) {
  // An edit the user keeps stops the closing.
  if (m_gestartet && IsEditMode(true)) {
    e->ignore();
    return;
  }
  if (m_gestartet && !ProgrammEndet) {
    // The magnifier reopens at the next start when it is open now.
    m_schliesst = true;
    KibDat.SchuelerLupeParameter.FensterSichtbar = SchuelerLupe() != nullptr;
    CloseSchuelerLupe();
    m_schliesst = false;
    GetFormularParameter(KibDat.Formularfenster);
    WriteBenutzerIni(KibDat);
  }
  QMainWindow::closeEvent(e);
}

void TfKib::Beenden(const QString& meldung) {
  SetzeAktionenAktiv(false);
  TerminateProgram(meldung);
  hide();
}

// ---------------------------------------------------------------- start-up

void TfKib::WmAfterCreate() {
  if (m_startupRan) return;
  m_startupRan = true;
  m_startLaeuft = true;
  // While the start runs, the events it lets through must not re-enter it.
  SetzeAktionenAktiv(false);
  tKibDat& K = KibDat;

  // 1. Window state and both school records.
  ResetGruppenProzess();
  m_ribbon->setCurrentIndex(1);
  m_asp = 15;
  m_fensterTitel = kStartTitel;
  m_wahlen->SetFilter(TKWBedingung());
  m_kwAktionen->sKurswahlenAuswahl.clear();
  m_kpWaehlen = false;
  for (tZenroldaten* d : {&K.SchulDaten, &K.ZenrolDaten}) {
    *d = tZenroldaten();
    d->SchulNr = -1;
    d->SchulNrEigner = -1;
    d->Schuljahr = -1;
    d->Abschnitt = -1;
  }
  // 2. Layout: the data show once they are loaded.
  SetSearchFooterCaptions(KursUebersicht());
  SetSearchFooterCaptions(KursWahlenGrid());
  if (m_zoom) m_zoom->setValue(K.ZoomFaktor);
  m_kursWahlenBox->setVisible(false);
  m_uebersichtBox->setVisible(false);

  // 3./4. Start switches; a base folder that is a central installation is
  // refused before anything is written there.
  K.DBPassword = KibConf().DBPassword;
  if (m_startArgumente)
    ReadStartParameter(*m_startArgumente);
  else
    ReadStartParameter();
  ZentralModus = IsZenrolzentralDir(K.KibPath);
  if (IsZenrolzentralDir(BasisVerzeichnis())) {
    Beenden(QStringLiteral("Das Programm kann aus einer Zenrolzentral-Umgebung nicht direkt gestartet werden!"));
    return;
  }
  InitPfade(ZentralModus);
  QCoreApplication::processEvents();

  // 5. Files and containers.
  K.ProtDatei = QStringLiteral("Prot.html");
  K.OptProtDatei = QStringLiteral("Kursoptimierung.html");
  K.ClearContainers();

  // 6.
  const bool datenbankLeisten = !ZentralModus;
  RibbonToolBar(QStringLiteral("Zenrol"), QStringLiteral("Datenbank"))->setVisible(datenbankLeisten);
  RibbonToolBar(QStringLiteral("Einrichtung"), QStringLiteral("Datenbank"))->setVisible(datenbankLeisten);

  bool neu = false;
  if (ZentralModus) {
    // 7.
    if (!m_dienste.LoginZentral()) return Beenden(QString());
    ReadKibanoIni(K, neu);
    LoadLstKursAuswahlFelder();
    if (neu)
      ShowTaskDialog(QStringLiteral("Kibano für Zenrolzentral"), QStringLiteral("Ersteinrichtung"),
                     ErsteinrichtungZentralText(), mtInformation, mbOK);
  } else {
    // 8.
    ReadKibanoIni(K, neu);
    LoadLstKursAuswahlFelder();
    ReadBenutzerIniDefaults(K);
    ApplyBenutzer();
    if (neu && ShowTaskDialog(QStringLiteral("Kibano für Zenrol"), QStringLiteral("Ersteinrichtung"),
                              ErsteinrichtungLokalText(KibConf().StartPasswort) + QLatin1Char('~') +
                                  QLatin1String(kErsteinrichtungHinweis),
                              mtInformation, mbOK | mbCancel) != mrOk)
      return Beenden(QString());
    const bool nurAdmin = neu || !IsZenrolZugriffConfigured(K.AdminDaten.ZenrolZugriff);
    if (!LoginBenutzer(nurAdmin, false)) return Beenden(QStringLiteral("Programm wird gestoppt!"));
    if (neu && !m_dienste.ZugriffDialog(true)) return Beenden(QString());
    if (!K.OhneZenrolZugriff) {
      const tZenrolZugriffTyp typ = K.AdminDaten.ZenrolZugriff.ZugriffTyp;
      if ((typ == ztUDL || typ == ztMDB) && !CheckZenrolDBFile(K.AdminDaten.ZenrolZugriff, true)) ZenrolZugriff(false);
      if (ProgrammEndet) return;
      if (!m_dienste.OpenDBZenrol(true, false)) {
        if (ShowTaskMessage(QStringLiteral("Zenrol-Datenbank konnte nicht geöffnet werden"), mtError,
                            mbOK | mbCancel) != mrOk)
          return Beenden(QString());
        ZenrolZugriff(false);
        if (ProgrammEndet) return;
        if (!IsZenrolDBConnected() && !m_dienste.OpenDBZenrol(false, false)) return Beenden(QString());
      }
    }
  }

  // 9.
  if (!IsOhneZenrolZugriff(false)) {
    if (!CheckSchulNrGleichOderWechseln()) return Beenden(QString());
    if (!PruefeZenrolBenutzer()) return;
    if (!CheckSchulNummer(K.AdminDaten, K.BenutzerDaten)) {
      ShowTaskMessage(QStringLiteral("Sie müssen sich einmal als Zenrol-Benutzer mit Administrationsrechten "
                                     "anmelden, um Kibano für den Zugriff auf Zenrol zu autorisieren!"),
                      mtInformation, mbOK);
      const tBenutzerdaten benutzer = K.BenutzerDaten;
      const bool ok = m_dienste.LoginZenrolAdmin() && CheckSchulNummer(K.AdminDaten, K.BenutzerDaten);
      K.BenutzerDaten = benutzer;
      if (!ok) return Beenden(QString());
    }
    WriteKibanoIni(K);
    K.ZenrolLDIDIsAutoInc = m_dienste.ZenrolLDIDIsAutoInc();
  }

  // 10.
  m_uebersichtBox->setVisible(true);
  m_kursWahlenBox->setVisible(true);
  const QString viewer = KibConf().DBViewer;
  Aktion(QStringLiteral("Action_DB_Show"))->setVisible(!viewer.isEmpty() && QFileInfo(viewer).isFile());
  ApplyBenutzer();
  Aktion(QStringLiteral("Action_Bedienungsanleitung"))
      ->setVisible(QFileInfo(K.HelpPath + QLatin1String(kHilfeStartseite)).isFile());

  // 11.
  if (!CheckLernAbschnittsdaten(K.KibDBDateiname, K.SchulDaten, K.ZenrolDaten, false, m_dienste,
                                [this](const QString& f) { return ReInitKibDB(f); }))
    return Beenden(QString());
  if (!DMKib || !DMKib->InitDBKib(K.KibDBDateiname)) return Beenden(QString());

  // 12.
  if (ProgrammEndet) return;
  if (IsKibOderZenrolAdmin()) WriteKibanoIni(K);
  if (m_dienste.StammdatenUnvollstaendig()) {
    ShowTaskDialog(QStringLiteral("Datenabgleich"), QStringLiteral("Stammdaten unvollständig!"),
                   QStringLiteral("Abgleichvorgang wird gestartet ..."), mtInformation, mbOK);
    m_dienste.Stammdatenabgleichen();
  }
  SetGridColumnStates(KursUebersicht(), K.Formularfenster.asgSettings[0]);
  // A profile from the user's settings counts only when it is meant for the
  // user; the user list names who may work with the profile's choices.
  if (!K.KursProfil.KursArten.isEmpty() && !IsProfilFuerBenutzer(K.KursProfil)) K.KursProfil = TKursProfil();
  InitListenUndAnsicht();
  if (TrimText(K.KursProfil.KursArten).isEmpty()) {
    TKursProfil p = K.KursProfil;
    m_kpWaehlen = true;
    const bool ok = IsKibOderZenrolAdmin() ? m_dienste.KursProfilDialog(p) : m_dienste.ProfilWaehlen(p);
    m_kpWaehlen = false;
    if (ok) K.KursProfil = p;
    if (TrimText(K.KursProfil.KursArten).isEmpty()) return Beenden(QStringLiteral("Kein Kursprofil festgelegt!"));
    InitListenUndAnsicht();
  }
  FillLstFaecher();
  SetGridColumnStates(KursWahlenGrid(), K.Formularfenster.asgSettings[1]);
  KursWahlenNeuLaden();
  KursWahlenGrid()->autoSizeColumns(m_asp);
  KursUebersicht()->autoSizeColumns(m_asp);
  ShowStatusInfo();

  ApplyFormular(this, K.Formularfenster);
  const int uebersichtBreite = K.Formularfenster.SB1 > 0 ? K.Formularfenster.SB1 : width() * 2 / 5;
  m_splitter->setSizes({uebersichtBreite, width() - uebersichtBreite});
  if (K.Formularfenster.MenueSeite >= 0 && K.Formularfenster.MenueSeite < m_ribbon->count())
    m_ribbon->setCurrentIndex(K.Formularfenster.MenueSeite);
  QCoreApplication::processEvents();
  m_startLaeuft = false;
  m_gestartet = true;
  SetzeAktionenAktiv(true);
  // The magnifier that was open at the last end opens again.
  if (K.SchuelerLupeParameter.FensterSichtbar) OeffneSchuelerLupe();
  qInfo("Kibano: Start-up ran.");
}
