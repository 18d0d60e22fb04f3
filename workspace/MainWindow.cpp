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
  QMetaObject::invokeMethod(this, &TfKib::WmAfterCreate, Qt::QueuedConnection);
}

TfKib::~TfKib() {
  m_registrierung.reset();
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
  m_kursUebersicht = ErzeugeKursUebersicht(m_uebersichtBox);
  ul->addWidget(m_kursUebersicht);
  m_kursWahlenBox = new QGroupBox(QStringLiteral("Kurswahlen"), m_splitter);
  m_kursWahlenBox->setObjectName(QStringLiteral("gbKursWahlen"));
  auto* kl = new QVBoxLayout(m_kursWahlenBox);
  m_kursWahlen = ErzeugeKursWahlenGrid(m_kursWahlenBox);
  kl->addWidget(m_kursWahlen);
  m_splitter->setStretchFactor(1, 1);
  lay->addWidget(m_splitter, 1);
  setCentralWidget(zentral);

  if (m_zoom)
    connect(m_zoom, &QSlider::valueChanged, this, [this](int z) {
      KibDat.ZoomFaktor = z;
      for (kib::KibGrid* g : {m_kursUebersicht, m_kursWahlen}) {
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
}

kib::KibGrid* TfKib::ErzeugeKursUebersicht(QWidget* parent) {
  auto* g = new kib::KibGrid(parent);
  g->setObjectName(QStringLiteral("asgKursUebersicht"));
  const struct {
    const char* key;
    const char* header;
  } spalten[] = {{"Kurs", "Kurs"}, {"KA", "KA"},   {"Fach", "Fach"},    {"Lehrer", "Lehrer"}, {"Jg", "Jg"},
                 {"Min", "Min"},   {"Max", "Max"}, {"ZW", "ZW"},        {"W1", "W1"},         {"W2", "W2"},
                 {"W3", "W3"},     {"Sum", "Sum"}, {"Status", "Status"}};
  for (const auto& s : spalten) g->addColumn(QString::fromLatin1(s.key), QString::fromUtf8(s.header));
  g->setEditable(false);
  return g;
}

kib::KibGrid* TfKib::ErzeugeKursWahlenGrid(QWidget* parent) {
  auto* g = new kib::KibGrid(parent);
  g->setObjectName(QStringLiteral("dbgKursWahlen"));
  const struct {
    const char* key;
    const char* header;
  } spalten[] = {{"Klasse", "Klasse"}, {"Name", "Name"},    {"Jg", "Jg"}, {"W1", "1. Wunsch"}, {"W2", "2. Wunsch"},
                 {"W3", "3. Wunsch"},  {"ZW", "Zuweisung"}, {"KA", "KA"}, {"Fach", "Fach"},    {"Fix", "Fix"}};
  for (const auto& s : spalten) g->addColumn(QString::fromLatin1(s.key), QString::fromUtf8(s.header));
  g->setEditable(false);
  return g;
}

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

void TfKib::FuelleKursUebersicht() {
  kib::KibGrid* g = m_kursUebersicht;
  g->beginUpdate();
  g->clearRows();
  FillLstKursDaten(true, false, true);
  g->setRowCount(static_cast<int>(KibDat.lstKursDaten.size()));
  int r = 0;
  for (const tKursDaten& k : KibDat.lstKursDaten) {
    g->setCell(r, QStringLiteral("Kurs"), k.KurzBez);
    g->setCell(r, QStringLiteral("KA"), k.KursArt);
    g->setCell(r, QStringLiteral("Fach"), k.FachKrz);
    g->setCell(r, QStringLiteral("Lehrer"), k.LehrerKrz);
    g->setCell(r, QStringLiteral("Jg"), k.ASDJahrgang);
    g->setCell(r, QStringLiteral("Min"), QString::number(k.Min));
    g->setCell(r, QStringLiteral("Max"), QString::number(k.Max));
    g->setCell(r, QStringLiteral("ZW"), QString::number(k.Summen.ZW));
    g->setCell(r, QStringLiteral("W1"), QString::number(k.Summen.W1));
    g->setCell(r, QStringLiteral("W2"), QString::number(k.Summen.W2));
    g->setCell(r, QStringLiteral("W3"), QString::number(k.Summen.W3));
    g->setCell(r, QStringLiteral("Sum"), QString::number(k.Summen.Sum));
    g->setCell(r, QStringLiteral("Status"), k.Summen.Status);
    ++r;
  }
  g->endUpdate();
}

void TfKib::KursWahlenNeuLaden() {
  if (!DMKib || !DMKib->conKib.isOpen()) return;
  DMKib->GetLstKursWahlen(0, true);
  kib::KibGrid* g = m_kursWahlen;
  g->beginUpdate();
  g->clearRows();
  g->setRowCount(static_cast<int>(KibDat.lstKursWahlen.size()));
  int r = 0;
  auto kurs = [](int id) { return id > 0 ? GetKursKurzBezByID(id) : QString(); };
  for (const TKursWahl& kw : KibDat.lstKursWahlen) {
    g->setCell(r, QStringLiteral("Klasse"), kw.Schueler.Klasse);
    g->setCell(r, QStringLiteral("Name"), kw.Schueler.VorNachName);
    g->setCell(r, QStringLiteral("Jg"), kw.Schueler.ASDJahrgang);
    g->setCell(r, QStringLiteral("W1"), kurs(kw.Wuensche.W1));
    g->setCell(r, QStringLiteral("W2"), kurs(kw.Wuensche.W2));
    g->setCell(r, QStringLiteral("W3"), kurs(kw.Wuensche.W3));
    g->setCell(r, QStringLiteral("ZW"), kurs(kw.Wuensche.ZW));
    g->setCell(r, QStringLiteral("KA"), kw.KursArt);
    g->setCell(r, QStringLiteral("Fach"), kw.KursFach);
    g->setCell(r, QStringLiteral("Fix"), kw.Fixiert ? QStringLiteral("+") : QString());
    ++r;
  }
  g->endUpdate();
}

void TfKib::InitListenUndAnsicht() {
  if (DMKib && DMKib->conKib.isOpen()) {
    DMKib->GetDicListen();
    ZaehleKursSummen(false, QString());
  }
  FuelleKursUebersicht();
  const bool wunsch = KibDat.KursProfil.WunschModus;
  for (const char* k : {"W1", "W2", "W3", "Sum"}) {
    m_kursUebersicht->setColumnHidden(QString::fromLatin1(k), !wunsch);
    if (QString::fromLatin1(k) != QLatin1String("Sum")) m_kursWahlen->setColumnHidden(QString::fromLatin1(k), !wunsch);
  }
  ApplyRibbonsAnProfil();
  ShowStatusInfo();
}

bool TfKib::ReInitKibDB(const QString& datei) {
  if (!DMKib || !DMKib->InitDBKib(datei)) return false;
  KursWahlenNeuLaden();
  m_kursWahlen->autoSizeColumns(m_asp);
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
  ApplyBildschirmFont(m_kursWahlen);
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
  sf.asgSettings[0] = m_kursUebersicht->columnStates();
  sf.asgSettings[1] = m_kursWahlen->columnStates();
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
  if (m_kpWaehlen || !IsKibOderZenrolAdmin(false)) return;
  TKursProfil p = KibDat.KursProfil;
  if (!m_dienste.KursProfilDialog(p)) return;
  KibDat.KursProfil = p;
  InitListenUndAnsicht();
  KursWahlenNeuLaden();
}

void TfKib::KursprofilWaehlen() {
  if (m_kpWaehlen) return;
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
  if (!IsKibAdmin(true)) return;
  if (!m_dienste.ZugriffDialog(false)) return;
  if (!m_dienste.OpenDBZenrol(true, vomBenutzer)) return;
  if (DMKib && DMKib->conKib.isOpen()) {
    if (m_dienste.Stammdatenabgleichen()) InternerDatenabgleich();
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
  if (!BucheKursWuenscheInDic(alt, neu).isEmpty()) FuelleKursUebersicht();
}

void TfKib::GetKursSummen(bool kursStatFuellen, const QString& exKlasse) {
  ZaehleKursSummen(kursStatFuellen, exKlasse);
  FuelleKursUebersicht();
}

void TfKib::AktSchuelerLupe(int, const QString&) {}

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
  m_sKurswahlenFilter.clear();
  m_sKurswahlenSortierung.clear();
  m_sKurswahlenAuswahl.clear();
  m_kpWaehlen = false;
  for (tZenroldaten* d : {&K.SchulDaten, &K.ZenrolDaten}) {
    *d = tZenroldaten();
    d->SchulNr = -1;
    d->SchulNrEigner = -1;
    d->Schuljahr = -1;
    d->Abschnitt = -1;
  }
  // 2. Layout: the data show once they are loaded.
  SetSearchFooterCaptions(m_kursUebersicht);
  SetSearchFooterCaptions(m_kursWahlen);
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
  SetGridColumnStates(m_kursUebersicht, K.Formularfenster.asgSettings[0]);
  m_sKurswahlenSortierung = QStringLiteral(" ORDER by Klasse, Nachname");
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
  SetGridColumnStates(m_kursWahlen, K.Formularfenster.asgSettings[1]);
  KursWahlenNeuLaden();
  m_kursWahlen->autoSizeColumns(m_asp);
  m_kursUebersicht->autoSizeColumns(m_asp);
  ShowStatusInfo();

  ApplyFormular(this, K.Formularfenster);
  const int uebersichtBreite = K.Formularfenster.SB1 > 0 ? K.Formularfenster.SB1 : width() * 2 / 5;
  m_splitter->setSizes({uebersichtBreite, width() - uebersichtBreite});
  if (K.Formularfenster.MenueSeite >= 0 && K.Formularfenster.MenueSeite < m_ribbon->count())
    m_ribbon->setCurrentIndex(K.Formularfenster.MenueSeite);
  QCoreApplication::processEvents();
  m_startLaeuft = false;
  SetzeAktionenAktiv(true);
  qInfo("Kibano: Start-up ran.");
}
