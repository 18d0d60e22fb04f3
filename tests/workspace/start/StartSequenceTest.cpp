#include <gtest/gtest.h>
#include <QRadioButton>
#include <QToolButton>

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/PasswordPolicy.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "core/store/SchoolYearChange.h"
#include "optimisation/gui/ClassWishWindow.h"
#include "optimisation/gui/OptimisationWindow.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "platform/ListEditor.h"
#include "platform/Registry.h"
#include "teaching/gui/LessonDialog.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestEnv.h"
#include "tests/support/UrlRecorder.h"
#include "tests/workspace/DemoMainWindowFixture.h"
#include "tests/zenrol/gui/FormDriver.h"
#include "tools/demobase/DemoBase.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/ChooserWindow.h"
#include "ui/FileQuestion.h"
#include "ui/LearningPeriodDialog.h"
#include "ui/ProgramHelpers.h"
#include "ui/StatusBarPanels.h"
#include "workspace/MainWindow.h"
#include "workspace/actions/CourseChoiceActions.h"
#include "workspace/actions/SignInActions.h"
#include "workspace/dialogs/CourseChoiceFilterDialog.h"
#include "workspace/dialogs/CourseStatistics.h"
#include "workspace/dialogs/PupilCourseMatrix.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "workspace/grids/CourseChoiceGrid.h"
#include "workspace/grids/CourseOverview.h"
#include "workspace/start/StartUp.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/SignIn.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/LoginDialogs.h"
#include "zenrol/gui/ZenrolAccessDialog.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"

namespace {

namespace ds = kib::demoschool;

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Services that answer from the test and count what the start asked.
struct Fakes {
  QList<bool> loginNurAdmin;
  QList<bool> loginAntworten;  // further sign-ins: false
  bool deferred = false;       // the first sign-in is a deferred Zenrol one
  bool admin = false;
  QList<bool> zugriffMitBenutzern;
  bool zugriffOk = true;
  int opens = 0;
  bool openOk = true;
  int zenrolEigner = 0;  // owner number the opened Zenrol database names
  QList<int> codes;
  int adminLogins = 0;
  int lernDialoge = 0;
  tZenroldaten lernPeriode;
  bool lernOk = false;
  int profilDialoge = 0;
  int profilWahlen = 0;

  StartServices dienste() {
    StartServices d;
    d.LoginBenutzer = [this](bool nurAdmin) {
      loginNurAdmin.append(nurAdmin);
      const bool ok = loginAntworten.isEmpty() ? false : loginAntworten.takeFirst();
      if (ok) {
        KibDat.BenutzerDaten.B_LoginName = admin ? "KibAdmin" : "lehrer";
        KibDat.BenutzerDaten.B_InternAdmin = admin;
        KibDat.BenutzerDaten.B_InternUser = admin;
        KibDat.CheckZenrolUser = deferred && loginNurAdmin.size() == 1;
      }
      return ok;
    };
    d.LoginZentral = [] { return false; };
    d.LoginZenrolAdmin = [this] {
      ++adminLogins;
      return false;
    };
    d.ZugriffDialog = [this](bool mitBenutzern) {
      zugriffMitBenutzern.append(mitBenutzern);
      // Confirmed with the administrator's part, the dialog has replaced a
      // start password (it refuses to save without).
      if (zugriffOk && mitBenutzern) KibDat.AdminDaten.AdminPasswort = HashPassword("Kib#Admin2026");
      return zugriffOk;
    };
    d.OpenDBZenrol = [this](bool, bool) {
      ++opens;
      if (openOk && zenrolEigner > 0) KibDat.ZenrolDaten.SchulNrEigner = zenrolEigner;
      return openOk;
    };
    d.CheckZenrolUser = [this] { return codes.isEmpty() ? 0 : codes.takeFirst(); };
    d.SchuljahrWechseln = [](const QString&) { return true; };
    d.StammdatenUnvollstaendig = [] { return false; };
    d.Stammdatenabgleichen = [] { return false; };
    d.DatenInternAbgleichen = [](bool, QStringList&) { return false; };
    d.ZenrolLDIDIsAutoInc = [] { return false; };
    d.LernabschnittDialog = [this](tZenroldaten& p) {
      ++lernDialoge;
      if (lernOk) {
        p.Schuljahr = lernPeriode.Schuljahr;
        p.Abschnitt = lernPeriode.Abschnitt;
      }
      return lernOk;
    };
    d.KursProfilDialog = [this](TKursProfil&) {
      ++profilDialoge;
      return false;
    };
    d.ProfilWaehlen = [this](TKursProfil&) {
      ++profilWahlen;
      return false;
    };
    return d;
  }

  // Signed in at the first attempt, the demo school's period chosen in the
  // period dialog.
  void AngemeldetImDemoAbschnitt() {
    loginAntworten = {true};
    lernOk = true;
    zenrolEigner = static_cast<int>(ds::kSchulnrEigner);
    lernPeriode.Schuljahr = ds::kSchuljahr;
    lernPeriode.Abschnitt = ds::kAbschnitt;
  }
};

// The main window as the start sequence sees it, without a widget: it
// reads the user's settings as the window does and records what it shows.
struct FakeWindow : StartWindow {
  bool sichtbar = true;  // false once the program was ended
  bool vorbereitet = false;
  bool datenSichtbar = false;
  bool abgeschlossen = false;
  QStringList endeMeldungen;

  QWidget* Widget() override { return nullptr; }
  bool IsEditMode(bool) override { return false; }
  void HideShowData(bool s) override { datenSichtbar = s; }
  void ApplyBenutzer() override { ReadBenutzerIni(KibDat); }
  void ApplyParameter() override {}
  void ShowStatusInfo() override {}
  void InitListenUndAnsicht() override {
    if (DMKib && DMKib->conKib.isOpen()) DMKib->GetDicListen();
  }
  void KursWahlenNeuLaden() override {}
  bool ReInitKibDB(const QString& datei) override { return DMKib && DMKib->InitDBKib(datei); }
  void GetFormularParameter(tFormular&) const override {}
  void Beenden(const QString& meldung) override {
    endeMeldungen.append(meldung);
    TerminateProgram(meldung);
    sichtbar = false;
  }
  void StartVorbereiten() override {
    vorbereitet = true;
    datenSichtbar = false;
  }
  void DatenbankLeistenZeigen(bool) override {}
  void DatenbereicheZeigen() override { datenSichtbar = true; }
  void KursUebersichtSpaltenAnwenden() override {}
  void StartAbschliessen() override { abgeschlossen = true; }
};

class StartSequence : public kibtest::DemoMainWindow {
 protected:
  explicit StartSequence(kibtest::DemoStage stage = kibtest::DemoStage::Folder) : DemoMainWindow(stage) {}
  void SetUp() override {
    DemoMainWindow::SetUp();
    base = work + "sv/Kibano/";
  }

  // A base folder that has been set up before: global settings with a
  // Zenrol database file configured.
  void Eingerichtet() {
    QDir().mkpath(base);
    touch(base + "Vorlagen/Kibano_DB.Vorlage");
    touch(work + "zenrol.mdb");
    KibDat.SVPath = base;
    bool neu = false;
    ASSERT_TRUE(ReadKibanoIni(KibDat, neu));
    KibDat.AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
    KibDat.AdminDaten.ZenrolZugriff.DBDateiname = work + "zenrol.mdb";
    ASSERT_TRUE(WriteKibanoIni(KibDat));
  }

  // The start sequence on the window stand-in.
  void Start(const QStringList& args) {
    fenster = FakeWindow();
    RunStartSequence(fakes.dienste(), fenster, args);
    ASSERT_TRUE(fenster.vorbereitet);
  }

  QString base;
  Fakes fakes;
  FakeWindow fenster;
};

TEST_F(StartSequence, FirstLocalStartNeedsTheGuideTheAdministratorAndTheAccessDialog) {
  const struct {
    int guide;
    bool login, zugriff;
    QList<bool> nurAdmin;
    QList<bool> zugriffe;
    const char* letzteMeldung;
  } faelle[] = {
      {mrCancel, true, true, {}, {}, "Ersteinrichtung"},
      {mrOk, false, true, {true}, {}, "Programm wird gestoppt!"},
      {mrOk, true, false, {true}, {true}, "Ersteinrichtung"},
  };
  for (const auto& f : faelle) {
    QDir(work + "sv").removeRecursively();
    touch(base + "Vorlagen/Kibano_DB.Vorlage");
    fakes = Fakes();
    fakes.loginAntworten = {f.login};
    fakes.admin = true;
    fakes.zugriffOk = f.zugriff;
    kibtest::DialogScript script({f.guide, mrOk});
    Start({"SV=" + work + "sv"});
    EXPECT_TRUE(ProgrammEndet);
    EXPECT_FALSE(fenster.sichtbar);
    ASSERT_GE(script.shown().size(), 1);
    const kib::TaskDialogSpec& guide = script.shown()[0];
    EXPECT_EQ(guide.title, "Kibano für Zenrol");
    EXPECT_EQ(guide.instruction, "Ersteinrichtung");
    EXPECT_TRUE(guide.content.contains("lautet \"Quarze\")"));
    EXPECT_EQ(guide.details, "Erst wenn die Ersteinrichtung abgeschlossen ist, erfolgt der eigentliche Programmstart.");
    const kib::TaskDialogSpec& letzte = script.shown().constLast();
    EXPECT_EQ(letzte.instruction + (letzte.instruction.isEmpty() ? letzte.content : QString()),
              QString::fromUtf8(f.letzteMeldung));
    EXPECT_EQ(fakes.loginNurAdmin, f.nurAdmin);
    EXPECT_EQ(fakes.zugriffMitBenutzern, f.zugriffe);
    EXPECT_EQ(fakes.opens, 0);
    kibtest::AfterProgramEnd();
    ProgrammEndet = false;
  }
}

TEST_F(StartSequence, DeferredZenrolSignInIsCheckedAndEveryFailureAsksAgain) {
  const struct {
    int code;
    const char* text;
  } faelle[] = {
      {-9, "Benutzername nicht angegeben"},
      {-6, "Zenrol-Benutzergruppe \"Kibano\" nicht gefunden"},
      {-5, "Benutzer nicht in der Zenrol-Benutzergruppe \"Kibano\""},
      {-4, "Fehler bei Zugriff auf Zenrol-Datenbank"},
      {-3, "Zenrol-Datenbank nicht geöffnet"},
      {-2, "Passwort falsch"},
      {-1, "Benutzer nicht in Zenrol-Datenbank"},
      {0, nullptr},
      {7, nullptr},
      {8, nullptr},
      {5, "Unbekannter Fehlercode: 5"},
  };
  Eingerichtet();
  for (const auto& f : faelle) {
    fakes = Fakes();
    fakes.loginAntworten = {true};  // the new sign-in is cancelled
    fakes.deferred = true;
    fakes.codes = {f.code};
    kibtest::DialogScript script({mrOk, mrOk});
    Start({"SV=" + work + "sv"});
    QStringList texte;
    for (const auto& d : script.shown()) texte.append(d.instruction + "|" + d.content);
    EXPECT_TRUE(ProgrammEndet) << f.code;
    if (f.text) {
      ASSERT_EQ(script.shown().size(), 1) << f.code;
      EXPECT_EQ(script.shown()[0].title, "Anmeldung");
      EXPECT_EQ(script.shown()[0].instruction, "Fehler bei der Zenrol-Anmeldung");
      EXPECT_EQ(script.shown()[0].content, QString::fromUtf8(f.text));
      EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
    }
    if (f.code != 0) {
      // Asked for a new sign-in, which was cancelled: the program ends
      // before it gets any further.
      EXPECT_EQ(fakes.loginNurAdmin, QList<bool>({false, false})) << f.code;
      EXPECT_EQ(fakes.lernDialoge, 0) << f.code;
      if (!f.text) {
        EXPECT_TRUE(script.shown().isEmpty()) << texte.join("; ").toStdString();
      }
    } else {
      // Signed in: on to the learning period (here cancelled). The Zenrol
      // database is no Access file, so no administrator was asked.
      EXPECT_EQ(fakes.loginNurAdmin, QList<bool>({false}));
      EXPECT_EQ(fakes.lernDialoge, 1);
      EXPECT_EQ(fakes.adminLogins, 0);
      EXPECT_EQ(texte, QStringList({"Bitte legen Sie den Lernabschnitt fest.|"}));
    }
    kibtest::AfterProgramEnd();
    ProgrammEndet = false;
  }
}

// Every sign-in (the start's, a repeated one, "Benutzer anmelden") goes
// through LoginBenutzer: an administrator on the published start password
// gets no rights before the access dialog has replaced it.
TEST_F(StartSequence, AdministratorOnTheStartPasswordGetsNoRightsBeforeANewOne) {
  enum Dialog { Neu, Startkennwort, Abbruch };
  const struct {
    bool startkennwort, admin;
    Dialog dialog;
    bool gezeigt, angemeldet;
  } faelle[] = {
      {true, true, Neu, true, true},
      // Confirmed with the start password typed anew (a configured start
      // password may keep the policy): still no rights.
      {true, true, Startkennwort, true, false},
      {true, true, Abbruch, true, false},
      // Nobody else needs the dialog, nor the administrator with a password
      // of their own.
      {true, false, Abbruch, false, true},
      {false, true, Abbruch, false, true},
  };
  const QString start = KibConf().StartPasswort;
  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.startkennwort << f.admin << f.dialog);
    KibDat.AdminDaten.AdminPasswort = HashPassword(f.startkennwort ? start : "Kib#Admin2026");
    StartServices d = fakes.dienste();
    d.LoginBenutzer = [&f](bool) {
      KibDat.BenutzerDaten.B_LoginName = f.admin ? "KibAdmin" : "lehrer";
      KibDat.BenutzerDaten.B_InternAdmin = f.admin;
      KibDat.BenutzerDaten.B_InternUser = true;
      KibDat.BenutzerDaten.B_AppRechte = true;
      return true;
    };
    int dialoge = 0;
    d.ZugriffDialog = [&](bool mitBenutzern) {
      ++dialoge;
      EXPECT_TRUE(mitBenutzern);
      if (f.dialog != Abbruch)
        KibDat.AdminDaten.AdminPasswort = HashPassword(f.dialog == Neu ? "Kib#Admin2026" : start);
      return f.dialog != Abbruch;
    };
    FakeWindow w;
    bool gezeigt = !f.gezeigt;
    EXPECT_EQ(LoginBenutzer(d, w, false, false, &gezeigt), f.angemeldet);
    EXPECT_EQ(gezeigt, f.gezeigt);
    EXPECT_EQ(dialoge, f.gezeigt ? 1 : 0);
    EXPECT_EQ(KibDat.BenutzerDaten.B_AppRechte, f.angemeldet);
    EXPECT_EQ(KibDat.BenutzerDaten.B_InternAdmin, f.angemeldet && f.admin);

    // "Benutzer anmelden" in the running program: a sign-in refused so ends
    // the program with nobody signed in.
    if (!f.angemeldet) {
      KibDat.AdminDaten.AdminPasswort = HashPassword(start);
      kibtest::DialogScript script;
      BenutzerAnmelden(d, w);
      EXPECT_TRUE(ProgrammEndet);
      EXPECT_EQ(w.endeMeldungen.size(), 1);
      EXPECT_FALSE(KibDat.BenutzerDaten.B_InternAdmin);
      EXPECT_TRUE(KibDat.BenutzerDaten.B_LoginName.isEmpty());
      kibtest::AfterProgramEnd();
      ProgrammEndet = false;
    }
    ClearBenutzerdaten(KibDat.BenutzerDaten);
  }
}

TEST_F(StartSequence, ZenrolThatCannotBeOpenedEndsOnCancel) {
  Eingerichtet();
  fakes.loginAntworten = {true};
  fakes.openOk = false;
  kibtest::DialogScript script({mrCancel});
  Start({"SV=" + work + "sv"});
  EXPECT_TRUE(ProgrammEndet);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content, "Zenrol-Datenbank konnte nicht geöffnet werden");
  EXPECT_EQ(fakes.opens, 1);
}

// The warnings Qt writes to the program's log while it lives (a refused
// signal connection, for one); each is passed on as before.
class QtWarnungen {
 public:
  QtWarnungen() {
    s_aktiv = this;
    m_vorher = qInstallMessageHandler(&QtWarnungen::Nimm);
  }
  ~QtWarnungen() {
    qInstallMessageHandler(m_vorher);
    s_aktiv = nullptr;
  }
  QtWarnungen(const QtWarnungen&) = delete;
  QtWarnungen& operator=(const QtWarnungen&) = delete;
  // Those that contain `text`, in any letter case.
  QStringList Mit(const QString& text) const { return m_texte.filter(text, Qt::CaseInsensitive); }

 private:
  static void Nimm(QtMsgType typ, const QMessageLogContext& kontext, const QString& text) {
    if (s_aktiv) {
      if (typ != QtDebugMsg && typ != QtInfoMsg) s_aktiv->m_texte << text;
      if (s_aktiv->m_vorher) s_aktiv->m_vorher(typ, kontext, text);
    }
  }
  static inline QtWarnungen* s_aktiv = nullptr;
  QtMessageHandler m_vorher = nullptr;
  QStringList m_texte;
};

// The demo base prepared; each test starts the main window itself.
class DemoStart : public StartSequence {
 protected:
  explicit DemoStart(kibtest::DemoStage stage = kibtest::DemoStage::DemoBase) : StartSequence(stage) {}
};

TEST_F(DemoStart, RunCommandReachesTheLoadedMainWindow) {
  // The sign-in dialog comes up filled in from BN= and PW=; the user only
  // confirms it.
  QString vorbelegt;
  zenroltest::FormDriver<TfLogin> anmeldung({[&](TfLogin& f) {
    vorbelegt = f.aeBN()->text() + "/" + f.aePW()->text();
    f.agb_Speichern()->click();
  }});
  // The demo planning file holds the hidden master data of the demo school
  // too; the first start brings it to what the copy from Zenrol keeps.
  kibtest::DialogScript script({mrOk});
  QtWarnungen warnungen;
  StartMainWindow();
  ASSERT_TRUE(fKib->startupRan());
  ASSERT_FALSE(ProgrammEndet);
  EXPECT_EQ(warnungen.Mit("connect"), QStringList());
  for (const auto& d : script.shown()) EXPECT_EQ(d.instruction, "Stammdaten unvollständig!");
  EXPECT_TRUE(fKib->isVisible());
  EXPECT_EQ(vorbelegt, "kibano/kibano");
  EXPECT_EQ(anmeldung.remaining(), 0);
  EXPECT_EQ(KibDat.BenutzerDaten.B_LoginName.toLower(), "kibano");
  EXPECT_TRUE(fKib->windowTitle().contains("Musterstadt")) << fKib->windowTitle().toStdString();
  for (int p = 2; p <= 7; ++p) EXPECT_FALSE(StatusBarPanel(fKib->statusBar(), p)->text().isEmpty()) << "panel " << p;
  EXPECT_EQ(StatusBarPanel(fKib->statusBar(), 6)->text(), "Kursarten: WP / Jahrgänge: alle");
  EXPECT_GT(fKib->KursUebersicht()->rowCount(), 0);
  EXPECT_GT(fKib->KursWahlenGrid()->rowCount(), 0);
  EXPECT_FALSE(fKib->KursWahlenGrid()->cellText(0, "N").isEmpty());
  EXPECT_TRUE(fKib->Aktion("Action_BenutzerAnmelden")->isEnabled());
  EXPECT_TRUE(fKib->Aktion("Action_KursOptimierung")->isEnabled());
  EXPECT_TRUE(fKib->close());
  EXPECT_FALSE(ProgrammEndet);
}

TEST_F(DemoStart, NoCourseProfileEndsTheProgram) {
  const struct {
    bool admin;
    int dialoge, wahlen;
  } faelle[] = {{false, 0, 1}, {true, 1, 0}};
  for (const auto& f : faelle) {
    fakes = Fakes();
    fakes.admin = f.admin;
    fakes.AngemeldetImDemoAbschnitt();
    kibtest::DialogScript script({mrOk, mrOk});
    Start({"SV=" + work + "sv"});
    EXPECT_TRUE(ProgrammEndet);
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_EQ(script.shown().constLast().content + script.shown().constLast().instruction,
              "Kein Kursprofil festgelegt!");
    EXPECT_EQ(fakes.profilDialoge, f.dialoge);
    EXPECT_EQ(fakes.profilWahlen, f.wahlen);
    DMKib->CloseDBKib();
    kibtest::AfterProgramEnd();
    ProgrammEndet = false;
  }
}

// A start that ends after the sign-in (no course profile) tears the real
// window down without writing the user's settings: only a finished start
// has a state worth keeping.
TEST_F(DemoStart, EarlyEndAfterTheSignInWritesNoUserSettings) {
  fakes.AngemeldetImDemoAbschnitt();
  kibtest::DialogScript script({mrOk, mrOk});
  fKib = new TfKib(fakes.dienste(), nullptr);
  fKib->SetStartArgumente({"SV=" + work + "sv"});
  fKib->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(ProgrammEndet);
  ASSERT_EQ(KibDat.BenutzerDaten.B_LoginName, "lehrer");
  const QString ini = BenutzerIniFileName(KibDat);
  ASSERT_FALSE(ini.isEmpty());
  ASSERT_FALSE(QFileInfo::exists(ini));
  fKib->close();
  delete fKib;
  fKib = nullptr;
  DMKib->CloseDBKib();
  kibtest::AfterProgramEnd();
  ProgrammEndet = false;
  EXPECT_FALSE(QFileInfo::exists(ini));
}

// The real sign-in and access dialogs on three bases: a fresh one (first
// run), the demo base as the tool makes it (the administrator still on the
// start password) and one whose administrator has a password of their own.
// The start password never opens the planning data without a new password
// set first; the changed password and the demo user sign in straight away.
TEST_F(DemoStart, StartPasswordOpensNothingBeforeTheAdministratorSetsANewOne) {
  enum Basis { Frisch, Demo, Geaendert };
  enum Zugriff { Keiner, Abbrechen, Setzen };
  const struct {
    Basis basis;
    const char* bn;
    const char* pw;
    Zugriff zugriff;
    bool gestartet;            // the start ran to its end
    const char* ende;          // else the message it ended with
    bool startkennwortDanach;  // stored: still the start password
  } faelle[] = {
      {Frisch, "KibAdmin", "quarze", Abbrechen, false, "", true},
      {Frisch, "KibAdmin", "quarze", Setzen, true, nullptr, false},
      {Demo, "KibAdmin", "quarze", Abbrechen, false, "", true},
      {Demo, "KibAdmin", "QUARZE", Setzen, true, nullptr, false},
      {Demo, "kibano", "kibano", Keiner, true, nullptr, true},
      {Geaendert, "KibAdmin", "Kib#Admin2026", Keiner, true, nullptr, false},
      {Geaendert, "KibAdmin", "quarze", Keiner, false, "Programm wird gestoppt!", false},
  };
  const QString ini = work + "sv/Kibano/Kibano.INI";
  QFile demoIni(ini);
  ASSERT_TRUE(demoIni.open(QIODevice::ReadOnly));
  const QByteArray demoInhalt = demoIni.readAll();
  demoIni.close();
  const auto gespeichert = [&] {
    auto kd = std::make_unique<tKibDat>();
    kd->SVPath = work + "sv/Kibano/";
    bool neu = false;
    EXPECT_TRUE(ReadKibanoIni(*kd, neu));
    return kd;
  };

  for (const auto& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.basis << " " << f.bn << "/" << f.pw);
    QFile::remove(ini);
    if (f.basis != Frisch) {
      QFile neu(ini);
      ASSERT_TRUE(neu.open(QIODevice::WriteOnly));
      neu.write(demoInhalt);
    }
    if (f.basis == Geaendert) {
      auto kd = gespeichert();
      kd->AdminDaten.AdminPasswort = HashPassword("Kib#Admin2026");
      ASSERT_TRUE(WriteKibanoIni(*kd));
    }
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.AdminDaten = tAdmindaten();
    KibDat.KursProfil = TKursProfil();

    fakes = Fakes();
    fakes.AngemeldetImDemoAbschnitt();
    StartServices d = fakes.dienste();
    const StartServices echt = StandardStartDienste();
    d.LoginBenutzer = echt.LoginBenutzer;
    d.OpenDBZenrol = echt.OpenDBZenrol;
    d.CheckZenrolUser = echt.CheckZenrolUser;
    int zugriffe = 0;
    d.ZugriffDialog = [&](bool mitBenutzern) {
      ++zugriffe;
      return echt.ZugriffDialog(mitBenutzern);
    };
    // The first run's authorisation of the school number by a Zenrol
    // administrator.
    d.LoginZenrolAdmin = [] {
      KibDat.BenutzerDaten.B_LoginName = "zadmin";
      KibDat.BenutzerDaten.B_ZenrolAdmin = true;
      return true;
    };
    d.KursProfilDialog = [](TKursProfil& p) {
      p.KursArten = QString::fromLatin1(ds::kDemoKursarten);
      p.ASDJahrgaenge = "alle";
      p.UserList = "alle";
      return true;
    };

    zenroltest::FormDriver<TfLogin> anmeldung(
        {[](TfLogin& l) { l.agb_Speichern()->click(); }, [](TfLogin& l) { l.agb_Abbrechen()->click(); }});
    QList<zenroltest::FormDriver<TFZenrolZugriff>::Step> schritte;
    if (f.zugriff == Abbrechen) schritte = {[](TFZenrolZugriff& z) { z.agb_Abbrechen()->click(); }};
    if (f.zugriff == Setzen)
      schritte = {[this](TFZenrolZugriff& z) {
        // A fresh base also gets its Zenrol database here.
        if (z.afnDBDateiname()->text().isEmpty()) {
          z.acbZugriffTyp()->setCurrentIndex(1);
          z.afnDBDateiname()->setText(zenrol);
          z.afnDBDateiname()->setModified(true);
        }
        z.aeAdminPW()->setText("Kib#Admin2026");
        z.agb_Speichern()->click();
      }};
    zenroltest::FormDriver<TFZenrolZugriff> zugriff(schritte);
    // A refused password is reported, and leaving the sign-in is confirmed.
    const bool abgewiesen = QString::fromUtf8(f.ende ? f.ende : "") == "Programm wird gestoppt!";
    kibtest::DialogScript script(abgewiesen ? QList<int>{mrOk, mrYes, mrOk} : QList<int>(6, mrOk));
    fenster = FakeWindow();
    RunStartSequence(d, fenster, QStringList{"SV=" + work + "sv", QString("BN=") + f.bn, QString("PW=") + f.pw});

    QStringList texte;
    for (const auto& m : script.shown()) texte << m.instruction + "|" + m.content;
    SCOPED_TRACE(texte.join(" / ").toStdString());
    EXPECT_EQ(zugriff.remaining(), 0);
    EXPECT_EQ(zugriffe, f.zugriff == Keiner ? 0 : 1);
    EXPECT_EQ(texte.contains("Startkennwort \"Quarze\"|Ändern Sie das Startkennwort des Benutzers \"KibAdmin\""),
              f.zugriff != Keiner);
    EXPECT_EQ(script.shown().value(0).instruction == "Ersteinrichtung", f.basis == Frisch);
    EXPECT_EQ(fenster.abgeschlossen, f.gestartet);
    EXPECT_EQ(ProgrammEndet, !f.gestartet);
    if (f.gestartet) {
      EXPECT_EQ(KibDat.BenutzerDaten.B_LoginName.toLower(), QString(f.bn).toLower());
      EXPECT_EQ(KibDat.BenutzerDaten.B_InternAdmin, QString(f.bn) == "KibAdmin");
      EXPECT_TRUE(KibDat.BenutzerDaten.B_AppRechte);
      EXPECT_TRUE(DMKib->conKib.isOpen());
    } else {
      // Nobody is signed in and no planning data were opened.
      EXPECT_TRUE(KibDat.BenutzerDaten.B_LoginName.isEmpty());
      EXPECT_FALSE(KibDat.BenutzerDaten.B_AppRechte);
      EXPECT_FALSE(DMKib->conKib.isOpen());
      EXPECT_EQ(fenster.endeMeldungen, QStringList({QString::fromUtf8(f.ende)}));
    }
    // What the next start finds: a new password signs in, the start
    // password only while it is still stored.
    const auto kd = gespeichert();
    EXPECT_EQ(IsStartPasswortHash(kd->AdminDaten.AdminPasswort), f.startkennwortDanach);
    EXPECT_EQ(CheckAnmeldung(*kd, "KibAdmin", "Kib#Admin2026", false, false) == 0, !f.startkennwortDanach);
    EXPECT_EQ(CheckAnmeldung(*kd, "KibAdmin", "quarze", false, false) == 0, f.startkennwortDanach);

    DMKib->CloseDBKib();
    CloseZenrolDB();
    if (ProgrammEndet) kibtest::AfterProgramEnd();
    ProgrammEndet = false;
  }
}

// The demo started by the program's own services, with the sign-in, the
// learning period and the profile answered by the test: the internal
// administrator signs in first, then the users of `anmeldungen`.
// The run command on a data folder without a planning file: the first
// start makes it from the shipped template and copies the master data of
// its period, the second goes straight through, and a start that asks for
// the period and gets "next school year" converts the new file.
TEST_F(DemoStart, TemplateStartSecondStartAndNextSchoolYear) {
  const QString kibano = work + "sv/Kibano/";
  const QString jetzt = QString("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
  ASSERT_TRUE(QFile::remove(kibano + "DB/" + jetzt));
  QFile::remove(kibano + "Vorlagen/Kibano_DB.Vorlage");
  ASSERT_TRUE(QFile::copy(QString::fromUtf8(KIB_VORLAGE_DATEI), kibano + "Vorlagen/Kibano_DB.Vorlage"));
  const auto jahr = [](int j) { return QString("%1/%2").arg(j).arg((j + 1) % 100, 2, 10, QChar('0')); };
  const QString periode = "Schuljahr: " + jahr(ds::kSchuljahr) + ", Abschnitt: " + QString::number(ds::kAbschnitt);
  const QString panel = jahr(ds::kSchuljahr) + "-" + QString::number(ds::kAbschnitt);

  const auto starte = [&](QList<int> antworten, QStringList& anweisungen) {
    kibtest::DialogScript script(std::move(antworten));
    StartSignedIn();
    anweisungen.clear();
    for (const auto& d : script.shown()) anweisungen << d.instruction + d.content;
  };
  const auto beende = [&] {
    EXPECT_TRUE(fKib->close());
    delete fKib;
    fKib = nullptr;
    DMKib->CloseDBKib();
    kibtest::AfterProgramEnd();
  };
  QStringList anweisungen;

  // 1. From the template.
  starte({mrOk, mrOk}, anweisungen);
  EXPECT_EQ(anweisungen, QStringList({"Kibano-Datenbank für Lernabschnitt angelegt:" + periode,
                                      "Stammdaten unvollständig!Abgleichvorgang wird gestartet ..."}));
  EXPECT_EQ(StatusBarPanel(fKib->statusBar(), 4)->text(), panel);
  EXPECT_EQ(DMKib->conKib.scalar("SELECT Schuljahr || '/' || SchuljahrAbschnitt FROM EigeneSchule").toString(),
            QString("%1/%2").arg(ds::kSchuljahr).arg(ds::kAbschnitt));
  int folgeklassen = 0;
  {
    kib::SqlDb z;
    z.open(zenrol);
    folgeklassen = z.scalar(
                        "SELECT count(DISTINCT Schueler_ID) FROM SchuelerLernabschnittsdaten WHERE Jahr = ?1 "
                        "AND Abschnitt = ?2 AND FolgeKlasse <> '' AND Schueler_ID IN "
                        "(SELECT ID FROM Schueler WHERE Status = 2 AND Geloescht = '-')",
                        {ds::kSchuljahr, ds::kAbschnitt})
                       .toInt();
  }
  EXPECT_GT(folgeklassen, 0);
  EXPECT_EQ(DMKib->conKib.scalar("SELECT count(*) FROM Schueler WHERE LA_Folgeklasse IS NOT NULL").toInt(),
            folgeklassen);
  beende();

  // 2. Straight through.
  starte({}, anweisungen);
  EXPECT_TRUE(anweisungen.isEmpty()) << anweisungen.join(" | ").toStdString();
  EXPECT_EQ(StatusBarPanel(fKib->statusBar(), 4)->text(), panel);
  const QVariantList versetzt = DMKib->conKib
                                    .query(
                                        "SELECT ID, LA_Folgeklasse FROM Schueler WHERE LA_VersetzungKrz IS NULL "
                                        "AND LA_Folgeklasse IS NOT NULL ORDER BY ID LIMIT 1")
                                    .rows.value(0);
  ASSERT_EQ(versetzt.size(), 2);
  beende();

  // 3. The period undetermined in the user's settings: the start asks, and
  // the answer is the next school year.
  {
    tKibDat& K = KibDat;
    ClearBenutzerdaten(K.BenutzerDaten);
    K.BenutzerDaten.B_LoginName = "kibano";
    ReadBenutzerIniDefaults(K);
    K.SchulDaten.Schuljahr = 0;
    K.SchulDaten.Abschnitt = 0;
    ASSERT_TRUE(WriteBenutzerIni(K));
    ClearBenutzerdaten(K.BenutzerDaten);
  }
  zenroltest::FormDriver<TfLADef> lernabschnitt({[](TfLADef& f) {
    if (!f.cbNSJ()->isChecked()) f.cbNSJ()->click();
    f.LernabschnittButton(0)->click();
    f.BWaehlen()->click();
  }});
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
    for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r)
      if (w.Tabelle().Zelle(r, 2) == jetzt) w.SetAktuelleZeile(r);
    w.AuswahlUebernehmen();
  });
  QFile::remove(SchuljahrWechselProtokollDatei());
  starte({mrOk, mrOk, mrOk, mrOk, mrNo}, anweisungen);
  chooser.restore();
  EXPECT_EQ(lernabschnitt.remaining(), 0);
  const QString naechste = "Planung Schuljahr: " + jahr(ds::kSchuljahr + 1) + ", Abschnitt: 1";
  EXPECT_TRUE(anweisungen.contains("Planung nächstes Schuljahr" + QString("Für den Planungszeitraum \n\n") + naechste +
                                   "\n\nwerden die Schülerdaten, Kurswahlen und Kursdaten in das nächste "
                                   "Schuljahr versetzt ..."))
      << anweisungen.join(" | ").toStdString();
  EXPECT_EQ(StatusBarPanel(fKib->statusBar(), 4)->text(), jahr(ds::kSchuljahr + 1) + "-1");
  const QString neu = kibano + QString("DB/Kibano_%1_1.DB3").arg(ds::kSchuljahr + 1);
  EXPECT_EQ(KibDat.KibDBDateiname, neu);
  EXPECT_FALSE(QFileInfo::exists(neu + ".wechsel"));
  EXPECT_TRUE(QFileInfo::exists(SchuljahrWechselProtokollDatei()));
  // The intake (active, placed only in next year's first section) is in
  // the new file in its fifth class, and no step reported an error.
  QVariantList aufnahme;
  {
    kib::SqlDb z;
    z.open(zenrol);
    for (const QVariantList& r :
         z.query("SELECT ID FROM Schueler S WHERE Status = 2 AND Geloescht = '-' AND SchulnrEigner = ?1 AND "
                 "EXISTS (SELECT 1 FROM SchuelerLernabschnittsdaten L WHERE L.Schueler_ID = S.ID AND L.Jahr = ?2 "
                 "AND L.Abschnitt = 1) AND NOT EXISTS (SELECT 1 FROM SchuelerLernabschnittsdaten L WHERE "
                 "L.Schueler_ID = S.ID AND L.Jahr = ?3 AND L.Abschnitt = ?4)",
                 {ds::kSchulnrEigner, ds::kSchuljahr + 1, ds::kSchuljahr, ds::kAbschnitt})
             .rows)
      aufnahme << r[0];
  }
  EXPECT_GT(aufnahme.size(), 0);
  for (const QVariant& id : aufnahme)
    EXPECT_EQ(
        DMKib->conKib.scalar("SELECT ASDJahrgang || '/' || substr(Klasse, 1, 1) FROM Schueler WHERE ID = ?1", {id})
            .toString(),
        "05/5")
        << id.toLongLong();
  {
    QFile f(SchuljahrWechselProtokollDatei());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList fehler = QString::fromUtf8(f.readAll()).split('\n').filter("Fehler");
    fehler.removeAll(">>> keine Fehler gefunden");
    EXPECT_TRUE(fehler.isEmpty()) << fehler.join('\n').toStdString();
  }
  EXPECT_EQ(DMKib->conKib.scalar("SELECT Klasse FROM Schueler WHERE ID = ?1", {versetzt[0]}).toString(),
            versetzt[1].toString());
  EXPECT_EQ(DMKib->conKib.scalar("SELECT Schuljahr || '/' || SchuljahrAbschnitt FROM EigeneSchule").toString(),
            QString("%1/1").arg(ds::kSchuljahr + 1));
  beende();
}

class DemoAdminStart : public DemoStart {
 protected:
  void SetUp() override {
    DemoStart::SetUp();
    StartServices d = StandardStartDienste();
    d.LoginBenutzer = [this](bool) {
      if (anmeldungen.isEmpty()) return false;
      KibDat.BenutzerDaten = anmeldungen.takeFirst();
      return true;
    };
    d.LernabschnittDialog = [](tZenroldaten& p) {
      p.Schuljahr = ds::kSchuljahr;
      p.Abschnitt = ds::kAbschnitt;
      return true;
    };
    auto profil = [this](TKursProfil& p) {
      ++profilFragen;
      p.KursArten = QString::fromLatin1(ds::kDemoKursarten);
      p.ASDJahrgaenge = "alle";
      p.UserList = "alle";
      return true;
    };
    d.KursProfilDialog = profil;
    d.ProfilWaehlen = profil;
    // Zenrol opens at the start; later the actions stop there.
    d.OpenDBZenrol = [this](bool silent, bool vergleich) {
      return ++zenrolOeffnungen == 1 && OpenDBZenrol(KibDat, silent, vergleich);
    };
    tBenutzerdaten admin;
    admin.B_LoginName = "KibAdmin";
    admin.B_InternAdmin = true;
    anmeldungen = {admin};
    // The demo base keeps the start password: the administrator's sign-in
    // leads into the access dialog (with its hint), where a new one is set.
    // KibAdmin has no period of their own; the demo's master data are
    // completed at the first start.
    zenroltest::FormDriver<TFZenrolZugriff> neuesKennwort({[](TFZenrolZugriff& f) {
      f.aeAdminPW()->setText(kAdminKennwort);
      f.agb_Speichern()->click();
    }});
    kibtest::DialogScript script({mrOk, mrOk, mrOk});
    fKib = new TfKib(d, nullptr);
    fKib->SetStartArgumente({"SV=" + work + "sv"});
    fKib->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fKib->startupRan());
    ASSERT_FALSE(ProgrammEndet);
    EXPECT_EQ(neuesKennwort.remaining(), 0);
    for (const auto& m : script.shown())
      EXPECT_TRUE(m.instruction == "Stammdaten unvollständig!" ||
                  m.instruction == "Bitte legen Sie den Lernabschnitt fest." ||
                  m.instruction == "Startkennwort \"Quarze\"")
          << m.instruction.toStdString();
    profilFragen = 0;
  }

  static constexpr const char* kAdminKennwort = "Kib#Admin2026";

  QList<tBenutzerdaten> anmeldungen;
  int profilFragen = 0;
  int zenrolOeffnungen = 0;
};

// Without a stored geometry the first window takes its screen; at the width
// of a common screen every status panel shows its whole text.
TEST_F(DemoAdminStart, FirstWindowFitsItsScreen) {
  EXPECT_TRUE(fKib->isMaximized());
  const QRect bildschirm = fKib->screen()->availableGeometry();
  EXPECT_TRUE(bildschirm.contains(fKib->frameGeometry())) << fKib->width() << "x" << fKib->height();
  fKib->showNormal();
  fKib->resize(1920, 1040);
  QCoreApplication::processEvents();
  for (int p = 0; p < kStatusPanelAnzahl; ++p) {
    QLabel* panel = StatusBarPanel(fKib->statusBar(), p);
    ASSERT_NE(panel, nullptr);
    if (panel->text().isEmpty()) continue;
    EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
        << "panel " << p << ": " << panel->text().toStdString();
  }
}

// "Zenrol-Zugriff" of the internal administrator opens the dialog with the
// administrator and internal-user parts; an internal user set there signs in.
TEST_F(DemoAdminStart, AccessActionLetsTheAdministratorSetAnInternalUser) {
  int hoehe = 0;
  bool benutzerTeil = false, adminTeil = false;
  zenroltest::FormDriver<TFZenrolZugriff> dialog({[&](TFZenrolZugriff& f) {
    hoehe = f.height();
    benutzerTeil = f.gbBenutzer(1)->isVisible();
    adminTeil = f.gbAdminPW()->isVisible();
    f.aeAdminPW()->setText("Kib#Admin2026");
    f.aeBN(1)->setText("lehrer1");
    f.aePW(1)->setText("Lehrer#2026");
    f.agb_Speichern()->click();
  }});
  // KibAdmin has set a password of their own at the sign-in: no hint now.
  kibtest::DialogScript script;
  fKib->Aktion("Action_ZenrolZugriff")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.remaining(), 0);
  EXPECT_EQ(hoehe, 700);
  EXPECT_TRUE(benutzerTeil);
  EXPECT_TRUE(adminTeil);
  EXPECT_EQ(KibDat.AdminDaten.IntBenutzer[0].BN, "lehrer1");
  // As stored: the next start reads it from the settings file.
  auto kd = std::make_unique<tKibDat>();
  kd->SVPath = KibDat.SVPath;
  bool neu = true;
  ASSERT_TRUE(ReadKibanoIni(*kd, neu));
  EXPECT_FALSE(neu);
  EXPECT_EQ(CheckAnmeldung(*kd, "lehrer1", "Lehrer#2026", false, false), 0);
  EXPECT_EQ(kd->BenutzerDaten.B_LoginName, "lehrer1");
}

// A second sign-in applies the new user: the open file keeps its period, a
// profile meant for the new user is required, and a user without the grade
// right does not see the grade column.
TEST_F(DemoAdminStart, SecondSignInAppliesTheNewUser) {
  kib::KibGrid* kw = fKib->KursWahlenGrid();
  ASSERT_FALSE(kw->isColumnHidden("No"));
  const int schuljahr = KibDat.SchulDaten.Schuljahr, abschnitt = KibDat.SchulDaten.Abschnitt;
  ASSERT_EQ(schuljahr, ds::kSchuljahr);
  // The new user's settings name another period and a profile of someone else.
  auto lehrer = std::make_unique<tKibDat>();
  lehrer->IniPath = KibDat.IniPath;
  lehrer->BenutzerDaten.B_LoginName = "lehrer";
  ReadBenutzerIniDefaults(*lehrer);
  lehrer->SchulDaten.Schuljahr = 2001;
  lehrer->SchulDaten.Abschnitt = 1;
  lehrer->KursProfil.KursArten = "WP";
  lehrer->KursProfil.UserList = "jemand";
  ASSERT_TRUE(WriteBenutzerIni(*lehrer));
  tBenutzerdaten neu;
  neu.B_LoginName = "lehrer";
  neu.B_InternUser = true;
  anmeldungen = {neu};

  kibtest::DialogScript script;
  fKib->Aktion("Action_BenutzerAnmelden")->trigger();
  QCoreApplication::processEvents();

  ASSERT_FALSE(ProgrammEndet);
  EXPECT_EQ(KibDat.BenutzerDaten.B_LoginName, "lehrer");
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, schuljahr);
  EXPECT_EQ(KibDat.SchulDaten.Abschnitt, abschnitt);
  EXPECT_EQ(profilFragen, 1);
  EXPECT_EQ(KibDat.KursProfil.UserList, "alle");
  EXPECT_TRUE(kw->isColumnHidden("No"));
  EXPECT_TRUE(fKib->Wahlen()->isVisible());
  EXPECT_GT(kw->rowCount(), 0);
}

// The demo started up to the loaded main window, the window active so that
// its keys reach their actions.
class DemoMainWindow : public DemoStart {
 protected:
  DemoMainWindow() : DemoStart(kibtest::DemoStage::MainWindow) {}
  void SetUp() override {
    DemoStart::SetUp();
    Aktivieren();
  }
  static void Aktivieren() {
    QApplication::setActiveWindow(fKib);
    fKib->activateWindow();
    QCoreApplication::processEvents();
  }
  // Ctrl+U as a user with the teaching-assignment right, every subject shown;
  // the start hint answered.
  static TFUV* OeffneUnterrichtsverteilung() {
    KibDat.BenutzerDaten.B_AppRechte2 = true;
    KibDat.UVParameter.SichtbareFaecher.clear();
    kibtest::DialogScript script({mrOk});
    QTest::keyClick(fKib, Qt::Key_U, Qt::ControlModifier);
    QCoreApplication::processEvents();
    return FUV();
  }
  static kib::KibGrid* kw() { return fKib->KursWahlenGrid(); }
  static kib::KibGrid* ku() { return fKib->KursUebersicht(); }
  static kib::Dataset& q() { return DMKib->qryKursWahlen; }
  // Makes a grid row current as a user's click does.
  static void GeheZu(int row) {
    QTableView* v = kw()->view();
    v->setCurrentIndex(v->model()->index(kw()->viewRowOf(row), kw()->columnIndex("N")));
    QCoreApplication::processEvents();
  }
  // A row whose assignment is not yet its wish `nr`: "1"/"2"/"3" in "Zuw."
  // take that wish. -1 when there is none.
  static int NeueZuweisung(int& nr) {
    for (int r = 0; r < kw()->rowCount(); ++r)
      for (int k = 1; k <= 3; ++k) {
        const QString w = kw()->cellText(r, "W" + QString::number(k));
        if (!w.isEmpty() && w != kw()->cellText(r, "ZW") && kw()->cellText(r, "Fx") != "+") {
          nr = k;
          return r;
        }
      }
    return -1;
  }
  // Opens the cell's editor as a user does, types and ends it with Enter.
  static bool Tippe(int row, const QString& key, const QString& text) {
    QTableView* v = kw()->view();
    const QModelIndex i = v->model()->index(kw()->viewRowOf(row), kw()->columnIndex(key));
    v->setCurrentIndex(i);
    v->setFocus();
    v->edit(i);
    QCoreApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor) return false;
    editor->setText(text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QCoreApplication::processEvents();
    return true;
  }
  static int Zaehler(const QString& kurzBez, const QString& key) {
    for (int r = 0; r < ku()->rowCount(); ++r)
      if (ku()->cellText(r, "KB") == kurzBez) return ku()->cellText(r, key).toInt();
    return -1;
  }
  static QString Protokolldatei() {
    QFile f(KibDat.ProtPath + "Prot.html");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  static QVariant Wert(const QString& sql, const QVariantList& params) { return DMKib->conKib.scalar(sql, params); }
};

TEST_F(DemoMainWindow, AssignmentTypedIntoTheGridIsStoredCountedAndProtocolled) {
  int nr = 0;
  const int row = NeueZuweisung(nr);
  ASSERT_GE(row, 0) << "the demo school has no row to assign";
  const QString kurs = kw()->cellText(row, "W" + QString::number(nr));
  const QString alt = kw()->cellText(row, "ZW");
  const int id = kw()->cellText(row, "ID").toInt();
  const QString nachname = kw()->cellText(row, "N");
  const int vorher = Zaehler(kurs, "ZW");
  const int altVorher = alt.isEmpty() ? 0 : Zaehler(alt, "ZW");
  const qsizetype protokollVorher = Protokolldatei().size();

  kibtest::DialogScript keine;  // no message expected
  ASSERT_TRUE(Tippe(row, "ZW", QString::number(nr)));
  // Leaving the row posts it.
  GeheZu(row == 0 ? 1 : 0);

  const int kursID = Wert("SELECT W" + QString::number(nr) + " FROM KursWahlen WHERE ID = ?1", {id}).toInt();
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = ?1", {id}).toInt(), kursID);
  EXPECT_EQ(Zaehler(kurs, "ZW"), vorher + 1);
  if (!alt.isEmpty()) {
    EXPECT_EQ(Zaehler(alt, "ZW"), altVorher - 1);
  }
  // What the overview shows live is what a full recount gives.
  fKib->Uebersicht()->asgKursUebersichtFuellen();
  EXPECT_EQ(Zaehler(kurs, "ZW"), vorher + 1);
  const QString protokoll = Protokolldatei();
  EXPECT_GT(protokoll.size(), protokollVorher);
  EXPECT_TRUE(protokoll.mid(protokollVorher).contains(nachname)) << nachname.toStdString();
}

TEST_F(DemoMainWindow, F9OpensTheMagnifierThatFollowsTheRowAndClosesIt) {
  ASSERT_GT(kw()->rowCount(), 1);
  GeheZu(0);
  const int erster = GetKibFeldInt(q(), "Schueler_ID", -1);
  int andere = -1;
  for (int r = 1; r < kw()->rowCount() && andere < 0; ++r) {
    GeheZu(r);
    if (GetKibFeldInt(q(), "Schueler_ID", -1) != erster) andere = r;
  }
  ASSERT_GT(andere, 0);
  GeheZu(0);
  EXPECT_EQ(SchuelerLupe(), nullptr);  // closed, it does not follow

  QTest::keyClick(fKib, Qt::Key_F9);
  QCoreApplication::processEvents();
  ASSERT_NE(SchuelerLupe(), nullptr);
  EXPECT_EQ(SchuelerLupe()->SchuelerID(), erster);
  EXPECT_TRUE(KibDat.SchuelerLupeParameter.FensterSichtbar);
  EXPECT_TRUE(fKib->Aktion("Action_SchuelerLupe")->isChecked());

  GeheZu(andere);
  ASSERT_NE(SchuelerLupe(), nullptr);
  EXPECT_EQ(SchuelerLupe()->SchuelerID(), GetKibFeldInt(q(), "Schueler_ID", -1));
  EXPECT_NE(SchuelerLupe()->SchuelerID(), erster);

  Aktivieren();
  QTest::keyClick(fKib, Qt::Key_F9);
  QCoreApplication::processEvents();
  EXPECT_EQ(SchuelerLupe(), nullptr);
  EXPECT_FALSE(KibDat.SchuelerLupeParameter.FensterSichtbar);
  EXPECT_FALSE(fKib->Aktion("Action_SchuelerLupe")->isChecked());
}

TEST_F(DemoMainWindow, MagnifierOpenAtTheEndOpensAtTheNextStart) {
  fKib->Aktion("Action_SchuelerLupe")->trigger();
  ASSERT_NE(SchuelerLupe(), nullptr);
  EXPECT_TRUE(fKib->close());
  QCoreApplication::processEvents();
  EXPECT_EQ(SchuelerLupe(), nullptr);
  delete fKib;
  fKib = nullptr;
  DMKib->CloseDBKib();
  KibDat.SchuelerLupeParameter = tSchuelerLupeParameter();

  QtWarnungen warnungen;
  StartSignedIn();
  EXPECT_TRUE(KibDat.SchuelerLupeParameter.FensterSichtbar);
  ASSERT_NE(SchuelerLupe(), nullptr);
  EXPECT_EQ(SchuelerLupe()->SchuelerID(), GetKibFeldInt(q(), "Schueler_ID", -1));
  EXPECT_TRUE(fKib->Aktion("Action_SchuelerLupe")->isChecked());
  // Opening the magnifier at the start connected its end to the action.
  EXPECT_EQ(warnungen.Mit("connect"), QStringList());
}

// Closed by its window frame, the magnifier unticks "Schülerlupe" and is no
// longer stored as open; showing another pupil meanwhile changes nothing.
TEST_F(DemoMainWindow, MagnifierClosedByItsFrameUnticksItsAction) {
  QtWarnungen warnungen;
  QAction* aktion = fKib->Aktion("Action_SchuelerLupe");
  aktion->trigger();
  QPointer<TFSchuelerLupe> lupe = SchuelerLupe();
  ASSERT_NE(lupe, nullptr);
  ASSERT_TRUE(aktion->isChecked());
  ASSERT_GT(kw()->rowCount(), 1);
  GeheZu(1);
  GeheZu(0);
  ASSERT_EQ(SchuelerLupe(), lupe.data());

  EXPECT_TRUE(lupe->close());
  // The window is freed once the loop turns.
  for (int runde = 0; lupe && runde < 100; ++runde) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(lupe, nullptr);
  EXPECT_EQ(SchuelerLupe(), nullptr);
  EXPECT_FALSE(aktion->isChecked());
  EXPECT_FALSE(KibDat.SchuelerLupeParameter.FensterSichtbar);
  EXPECT_EQ(warnungen.Mit("connect"), QStringList());

  // F9 opens it again.
  aktion->trigger();
  EXPECT_NE(SchuelerLupe(), nullptr);
  EXPECT_TRUE(aktion->isChecked());
}

// "Zenrol" opens the reconciliation window on the demo school; Zenrol was
// open before and stays open.
TEST_F(DemoMainWindow, ZenrolActionOpensTheReconciliationWindow) {
  int gezeigt = 0;
  int kurse = -1;
  int zenrolKurse = -1;
  kibtest::ModalHandler<TFZenrolAbgleich> reconciliation([&](TFZenrolAbgleich& f) {
    ++gezeigt;
    kurse = f.asgKurse()->rowCount();
    zenrolKurse = f.asgZenrolKurse()->rowCount();
  });
  ASSERT_TRUE(IsZenrolDBConnected());
  kibtest::DialogScript keine;
  fKib->Aktion("Action_ZenrolAbgleich")->trigger();
  reconciliation.restore();
  EXPECT_EQ(gezeigt, 1);
  EXPECT_GT(kurse, 0);
  EXPECT_GT(zenrolKurse, 0);
  EXPECT_TRUE(IsZenrolDBConnected());
  EXPECT_GT(kw()->rowCount(), 0);
}

TEST_F(DemoMainWindow, GroupActionRunsFromItsRibbonButton) {
  // Rows of the grid that hold an assignment, split by fixing.
  auto zugewiesen = [](bool fixiert) {
    int n = 0;
    for (int r = 0; r < kw()->rowCount(); ++r) {
      const kib::SqlRows z =
          DMKib->conKib.query("SELECT IFNULL(ZW, 0), IFNULL(Fixiert, '-') FROM KursWahlen WHERE ID = ?1",
                              {kw()->cellText(r, "ID").toInt()});
      if (!z.isEmpty() && z.rows[0][0].toInt() > 0 && (z.rows[0][1].toString() == "+") == fixiert) ++n;
    }
    return n;
  };
  ASSERT_GT(zugewiesen(false), 0);
  const int fixiertVorher = zugewiesen(true);
  // Every row is chosen, the question confirmed; fixed rows report themselves.
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl& w) {
    for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r) w.SetMarkiert(r, true);
    w.AuswahlUebernehmen();
  });
  QList<int> antworten{mrYes};
  for (int n = 0; n < 500; ++n) antworten << mrOk;
  kibtest::DialogScript script(antworten);
  QAction* knopf = fKib->RibbonEintrag("Gruppenprozesse", "Zuweisungen");
  ASSERT_NE(knopf, nullptr);
  ASSERT_TRUE(knopf->isEnabled());
  knopf->trigger();
  QCoreApplication::processEvents();
  chooser.restore();
  ASSERT_FALSE(script.shown().isEmpty());
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content, "Alle Zuweisungen löschen?");
  EXPECT_EQ(zugewiesen(false), 0);
  EXPECT_EQ(zugewiesen(true), fixiertVorher);
  // The overview was recounted: only fixed rows keep an assignment.
  int zuw = 0;
  for (int r = 0; r < ku()->rowCount(); ++r) zuw += ku()->cellText(r, "ZW").toInt();
  EXPECT_EQ(zuw, fixiertVorher);
}

// A record action works on the row the user made current in the grid.
TEST_F(DemoMainWindow, RecordActionWorksOnTheClickedRow) {
  int row = -1;
  for (int r = kw()->rowCount() - 1; r > 0 && row < 0; --r)
    if (!kw()->cellText(r, "W1").isEmpty() && kw()->cellText(r, "W1") != kw()->cellText(r, "ZW")) row = r;
  ASSERT_GT(row, 0);
  GeheZu(0);
  GeheZu(row);
  const int id = kw()->cellText(row, "ID").toInt();
  kibtest::DialogScript script({mrOk, mrOk});
  QTest::keyClick(fKib, Qt::Key_1, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(DMKib->conKib.scalar("SELECT ZW = W1 FROM KursWahlen WHERE ID = ?1", {id}).toInt(), 1);
  EXPECT_EQ(kw()->cellText(row, "ZW"), kw()->cellText(row, "W1"));
}

// Closing the window while a row is in edit asks: "Aktion abbrechen" keeps
// the window and the edit, "Bearbeiten abbrechen" drops the edit and closes.
TEST_F(DemoMainWindow, ClosingDuringAnEditAsksFirst) {
  int nr = 0;
  const int row = NeueZuweisung(nr);
  ASSERT_GE(row, 0);
  const int id = kw()->cellText(row, "ID").toInt();
  const QVariant vorher = DMKib->conKib.scalar("SELECT ZW FROM KursWahlen WHERE ID = ?1", {id});
  ASSERT_TRUE(Tippe(row, "ZW", QString::number(nr)));
  ASSERT_EQ(q().state(), kib::Dataset::dsEdit);
  {
    kibtest::DialogScript script({102});
    EXPECT_FALSE(fKib->close());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Der Datensatz wird zurzeit bearbeitet");
  }
  EXPECT_TRUE(fKib->isVisible());
  EXPECT_EQ(q().state(), kib::Dataset::dsEdit);
  {
    kibtest::DialogScript script({100});
    EXPECT_TRUE(fKib->close());
  }
  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(DMKib->conKib.scalar("SELECT ZW FROM KursWahlen WHERE ID = ?1", {id}), vorher);
}

TEST_F(DemoMainWindow, ClassWishesAndCourseMatrixOpenFromTheirKeys) {
  QString klassenTitel, matrixTitel;
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl& w) {
    w.SetAktuelleZeile(0);
    w.AuswahlUebernehmen();
  });
  kibtest::ModalHandler<TFKursKlassenWuensche> classWishes(
      [&](TFKursKlassenWuensche& w) { klassenTitel = w.windowTitle(); });
  kibtest::ModalHandler<TFSchuelerKurse> matrix([&](TFSchuelerKurse& w) { matrixTitel = w.windowTitle(); });
  kibtest::DialogScript script;
  QTest::keyClick(fKib, Qt::Key_K, Qt::AltModifier);
  QCoreApplication::processEvents();
  Aktivieren();
  QTest::keyClick(fKib, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
  QCoreApplication::processEvents();
  chooser.restore();
  classWishes.restore();
  matrix.restore();
  EXPECT_TRUE(klassenTitel.endsWith(": Eingabe der Kurswünsche")) << klassenTitel.toStdString();
  EXPECT_EQ(matrixTitel, "Kurszuweisungen");
}

// The marker colour is a user setting: it reaches the overview's current
// cell only when the settings read at sign-in are applied.
TEST_F(DemoMainWindow, OverviewCurrentCellTakesTheUsersMarkerColour) {
  const int orange = 0x0080FF;  // stored as BGR
  ASSERT_NE(ku()->selectionColor(), kib::ColorFromBgr(orange));
  KibDat.Parameter.MarkierungsbalkenFarbe = orange;
  ASSERT_TRUE(WriteBenutzerIni(KibDat));
  KibDat.Parameter.MarkierungsbalkenFarbe = 0;

  fKib->ApplyBenutzer();

  EXPECT_EQ(KibDat.Parameter.MarkierungsbalkenFarbe, orange);
  EXPECT_EQ(ku()->selectionColor(), kib::ColorFromBgr(orange));
  EXPECT_EQ(kw()->selectionColor(), kib::ColorFromBgr(orange));
}

// Changed settings reach the window at once: the remarks box comes and goes
// with its setting, not only at the next set-up of the grid.
TEST_F(DemoMainWindow, RemarksBoxFollowsItsSettingAtOnce) {
  auto* hinweise = fKib->Wahlen()->findChild<QPlainTextEdit*>("Hinweise");
  ASSERT_NE(hinweise, nullptr);
  for (bool zeigen : {false, true, false}) {
    KibDat.Parameter.KurswahlhinweiseAnzeigen = zeigen;
    fKib->ApplyParameter();
    EXPECT_EQ(hinweise->isHidden(), !zeigen) << zeigen;
  }
}

// The action is hidden for a user without the right, and with it disabled:
// its key reaches nothing. Its handler refuses all the same.
TEST_F(DemoMainWindow, DeleteAllGradesKeyRefusesAUserWithoutTheRight) {
  const tBenutzerdaten angemeldet = KibDat.BenutzerDaten;
  KibDat.BenutzerDaten.B_InternAdmin = false;
  KibDat.BenutzerDaten.B_ZenrolAdmin = false;
  KibDat.BenutzerDaten.B_UserPrivileges = "21;22;";  // sees and changes grades, not all
  ASSERT_FALSE(HatLDAlleAendernRechtOderAdmin());
  fKib->ApplyBenutzer();
  ASSERT_FALSE(fKib->Aktion("Action_NotenAlleLoeschen")->isVisible());
  EXPECT_FALSE(fKib->Aktion("Action_NotenAlleLoeschen")->isEnabled());
  Aktivieren();
  const QVariant noten = Wert("SELECT COUNT(*) FROM KursWahlen WHERE Note IS NOT NULL", {});
  {
    kibtest::DialogScript keine;
    QTest::keyClick(fKib, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(keine.shown().isEmpty());
  }
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(fKib->KursWahlAktionen()->AlleNotenLoeschen());

  KibDat.BenutzerDaten = angemeldet;
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Unzureichende Rechte!");
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Note IS NOT NULL", {}), noten);
}

TEST_F(DemoMainWindow, RightClickOnARowOpensTheRecordMenuInItsOrder) {
  QTableView* v = kw()->view();
  const QRect zelle = v->visualRect(v->model()->index(kw()->viewRowOf(0), kw()->columnIndex("N")));
  ASSERT_TRUE(zelle.isValid());
  emit v->customContextMenuRequested(zelle.center());
  QCoreApplication::processEvents();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QStringList eintraege;
  for (QAction* a : menu->actions()) eintraege << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(u'&'));
  menu->close();
  EXPECT_EQ(eintraege.join(" | "),
            "Neuaufnahme | Löschen | - | Kurswahl fixieren | - | 1. Wunsch zuweisen | 2. Wunsch zuweisen | "
            "3. Wunsch zuweisen | Zuweisung löschen | - | Schülerlupe | - | Kurswünsche einer Klasse eingeben | "
            "Kurse zuweisen | - | Alle Kurswahlen fixieren | - | Alle Zuweisungen löschen | Alle Wünsche löschen | "
            "Alle Noten löschen | Alle Datensätze löschen | - | Optimierung");
}

TEST_F(DemoMainWindow, StatisticsOpenNotWhileARowIsInEdit) {
  int geoeffnet = 0;
  kibtest::ModalHandler<TFKursStat> statistics([&geoeffnet](TFKursStat& f) {
    ++geoeffnet;
    EXPECT_NE(f.asgKlassenKursVerteilung()->rowCount(), 0);
  });
  GeheZu(0);
  q().edit();
  {
    kibtest::DialogScript script({102});  // "Aktion abbrechen"
    QTest::keyClick(fKib, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(geoeffnet, 0);
  q().cancel();
  QTest::keyClick(fKib, Qt::Key_S, Qt::ControlModifier);
  QCoreApplication::processEvents();
  statistics.restore();
  EXPECT_EQ(geoeffnet, 1);
}

TEST_F(DemoMainWindow, ExportFilesOfTheDemoSchool) {
  auto lies = [](const QString& name) {
    QFile f(KibDat.TempPath + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const struct {
    const char* aktion;
    const char* datei;
    int semikolons;  // per line, -1: '|'-separated
  } faelle[] = {{"Action_SerienbriefKlassenlisteExport", "Klassenbelegung.Doc", 323},
                {"Action_SerienbriefKursListeExport", "Kursbelegung.Doc", 167},
                {"Action_ZenrolSchnittstelleExport", "SchuelerLeistungsdaten.Dat", -1}};
  for (const auto& fall : faelle) {
    kibtest::DialogScript script({mrOk});
    fKib->Aktion(fall.aktion)->trigger();
    ASSERT_EQ(script.shown().size(), 1) << fall.aktion;
    EXPECT_TRUE(script.shown()[0].instruction.contains(KibDat.TempPath + fall.datei));
    const QByteArray inhalt = lies(fall.datei);
    ASSERT_TRUE(inhalt.endsWith("\r\n")) << fall.datei;
    EXPECT_EQ(inhalt.count("\r\n"), inhalt.count('\n')) << fall.datei;
    const QList<QByteArray> zeilen = inhalt.chopped(2).split('\n');
    EXPECT_GT(zeilen.size(), 1) << fall.datei;
    for (const QByteArray& z : zeilen) {
      if (fall.semikolons >= 0)
        EXPECT_EQ(z.count(';'), fall.semikolons) << fall.datei;
      else
        EXPECT_EQ(z.count('|'), 15 - (&z == &zeilen.first() ? 1 : 0)) << z.toStdString();
    }
    EXPECT_EQ(kibtest::FileMode(KibDat.TempPath + fall.datei), 0600) << fall.datei;
  }
  EXPECT_FALSE(GruppenProzessAktiv());

  // Excel: the course choices (no grid has the focus), the Part's dialog and
  // protocol line; a second export asks before overwriting.
  {
    const QString xlsx = KibDat.TempPath + "Kurswahlen.xlsx";
    const qsizetype vorher = Protokolldatei().size();
    kibtest::DialogScript script({mrOk, mrNo});
    fKib->Aktion("Action_ExcelExport")->trigger();
    fKib->Aktion("Action_ExcelExport")->trigger();
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].title, "Daten-Export");
    EXPECT_EQ(script.shown()[0].instruction, "Die Daten wurden nach\r" + xlsx + "\rexportiert.");
    EXPECT_EQ(script.shown()[0].content, "MS-Excel - Format");
    EXPECT_TRUE(script.shown()[1].instruction.contains("existiert bereits"));
    EXPECT_TRUE(QFileInfo::exists(xlsx));
    EXPECT_TRUE(Protokolldatei().mid(vorher).contains("exportiert (MS-Excel - Format)"));
  }

  kibtest::DialogScript html({mrNo});
  fKib->Aktion("Action_HTMLExport")->trigger();
  ASSERT_EQ(html.shown().size(), 1);
  EXPECT_EQ(html.shown()[0].content, "Datei im Browser öffnen?");
  EXPECT_TRUE(lies("kursstat.htm").contains("<h1>Kursstatistik</h1>"));
}

TEST_F(DemoMainWindow, AfterAFailedHtmlExportAPostedChoiceIsProtocolled) {
  const QString temp = KibDat.TempPath;
  KibDat.TempPath = work + "fehlt/nirgends/";
  {
    kibtest::DialogScript script({mrOk});
    fKib->Aktion("Action_HTMLExport")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown()[0].instruction.contains("kann nicht geöffnet werden!"));
  }
  KibDat.TempPath = temp;
  EXPECT_FALSE(GruppenProzessAktiv());
  Aktivieren();
  int nr = 0;
  const int row = NeueZuweisung(nr);
  ASSERT_GE(row, 0);
  const QString nachname = kw()->cellText(row, "N");
  const qsizetype vorher = Protokolldatei().size();
  kibtest::DialogScript keine;
  ASSERT_TRUE(Tippe(row, "ZW", QString::number(nr)));
  GeheZu(row == 0 ? 1 : 0);
  EXPECT_TRUE(Protokolldatei().mid(vorher).contains(nachname)) << nachname.toStdString();
}

TEST_F(DemoMainWindow, CtrlUOpensTheTeachingAssignmentBesideTheMainWindow) {
  KibDat.BenutzerDaten.B_AppRechte2 = true;
  KibDat.UVParameter.SichtbareFaecher.clear();
  kibtest::DialogScript script;  // every class and subject shows: no start hint
  QTest::keyClick(fKib, Qt::Key_U, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ASSERT_TRUE(FUV());
  EXPECT_FALSE(FUV()->isModal());
  EXPECT_TRUE(FUV()->isVisible());
  EXPECT_TRUE(fKib->isVisible());
  EXPECT_TRUE(script.shown().isEmpty());
  EXPECT_GT(FUV()->Matrix()->rowCount(), 1);
  CloseUV();
  EXPECT_FALSE(FUV());
}

// --- the optimisation window ---------------------------------------------------------

class DemoOptimierung : public DemoMainWindow {
 protected:
  void SetUp() override {
    DemoMainWindow::SetUp();
    KibDat.KursProfil.WunschModus = true;
    // A choice that the profile hides ("WP" only): saving leaves it alone.
    DMKib->conKib.exec(
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, ASDJahrgang, KursArt, Fixiert, "
        "Hinweise) SELECT (SELECT MAX(ID) + 1 FROM KursWahlen), Schueler_ID, Klasse, Nachname, Vorname, "
        "ASDJahrgang, 'ZZ', '-', 'außerhalb' FROM KursWahlen LIMIT 1");
    versteckt = Wert("SELECT MAX(ID) FROM KursWahlen", {}).toInt();
  }
  void TearDown() override { DemoMainWindow::TearDown(); }
  // Every row of table KursWahlen by ID.
  static QMap<int, QString> Zeilen() {
    QMap<int, QString> out;
    for (const QVariantList& row : DMKib->conKib.query("SELECT * FROM KursWahlen ORDER BY ID").rows) {
      QStringList cells;
      for (const QVariant& v : row) cells << (v.isNull() ? "NULL" : v.toString());
      out.insert(row.value(0).toInt(), cells.join('|'));
    }
    return out;
  }
  static QString Tabelle() { return QStringList(Zeilen().values()).join('\n'); }
  static void CtrlO() {
    Aktivieren();
    QTest::keyClick(fKib, Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
  }
  int versteckt = 0;
};

TEST_F(DemoOptimierung, CtrlORunsSavesAndLeavesTheHiddenRowAndTheColourMode) {
  const QMap<int, QString> vorher = Zeilen();
  const int maxVorher = vorher.lastKey();
  QSet<int> imFenster;
  KibDat.Parameter.KursWahlenFarbModus = 0;
  int zeilen = -1, sichtbar = -1;
  QString frage;
  bool ergebnisGezeigt = true;
  kibtest::ModalHandler<TfOptimierung> optimisation([&](TfOptimierung& w) {
    zeilen = w.asgKursWahlen()->rowCount();
    sichtbar = KibDat.lstKursWahlen.size();
    for (const TKursWahl& kw : KibDat.lstKursWahlen) imFenster.insert(kw.ID);
    {
      kibtest::DialogScript script({mrYes, mrNo});
      w.Aktion("Action_Optimierung")->trigger();
      if (script.shown().size() == 2) frage = script.shown()[1].instruction;
    }
    for (int r = 0; r < w.asgKursWahlen()->rowCount(); ++r)
      if (w.asgKursWahlen()->cellText(r, "ZW") != GetKursKurzBezByID(KibDat.lstKursWahlen[r].Wuensche.ZW))
        ergebnisGezeigt = false;
    {
      kibtest::DialogScript script({mrOk});
      w.Aktion("Action_KursWahlenFarbigDarstellen")->trigger();
    }
    kibtest::DialogScript script({mrYes});
    w.Aktion("Action_Speicherung")->trigger();
  });
  CtrlO();
  ASSERT_GT(zeilen, 0) << "the window did not open";
  EXPECT_EQ(zeilen, sichtbar);
  EXPECT_TRUE(frage.contains("Kursoptimierung.html")) << frage.toStdString();
  EXPECT_TRUE(ergebnisGezeigt);
  // The run's result went into the same rows: no row was added or removed,
  // and the rows the profile hides are as they were.
  ASSERT_FALSE(imFenster.contains(versteckt));
  const QMap<int, QString> nachher = Zeilen();
  EXPECT_EQ(nachher.keys(), vorher.keys());
  EXPECT_EQ(nachher.lastKey(), maxVorher);
  for (auto it = nachher.cbegin(); it != nachher.cend(); ++it) {
    if (!imFenster.contains(it.key())) {
      EXPECT_EQ(it.value(), vorher.value(it.key())) << it.key();
    }
  }
  for (const TKursWahl& kw : KibDat.lstKursWahlen)
    EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = ?", {kw.ID}).toInt(), kw.Wuensche.ZW) << kw.ID;
  const QString protokoll = Protokolldatei();
  const qsizetype p = protokoll.lastIndexOf("Alle Optimierungsdaten wurden gespeichert.");
  ASSERT_GE(p, 0);
  EXPECT_FALSE(protokoll.mid(p).contains("<tr>"));
  EXPECT_EQ(KibDat.Parameter.KursWahlenFarbModus, 0);
  // The main window shows the stored choices again.
  EXPECT_EQ(kw()->rowCount(), sichtbar);
}

TEST_F(DemoOptimierung, ASaveThatFailsOnItsLastWriteLeavesTheTableAsItWas) {
  const QString vorher = Tabelle();
  bool gescheitert = false;
  kibtest::ModalHandler<TfOptimierung> optimisation([&](TfOptimierung& w) {
    {
      kibtest::DialogScript script({mrYes, mrNo});
      w.Aktion("Action_Optimierung")->trigger();
    }
    // The last row the run changed refuses its write.
    int letzte = 0;
    for (const TKursWahl& kw : KibDat.lstKursWahlen)
      if (Wert("SELECT ZW FROM KursWahlen WHERE ID = ?", {kw.ID}).toInt() != kw.Wuensche.ZW)
        letzte = std::max(letzte, kw.ID);
    ASSERT_GT(letzte, 0) << "the run changed no assignment";
    DMKib->conKib.exec(QString("CREATE TEMP TRIGGER i BEFORE UPDATE ON KursWahlen WHEN new.ID = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;")
                           .arg(letzte));
    kibtest::DialogScript script({mrYes, mrOk, mrOk, mrOk});
    w.Aktion("Action_Speicherung")->trigger();
    for (const auto& d : script.shown())
      if ((d.instruction + d.content).contains("nicht gespeichert")) gescheitert = true;
    DMKib->conKib.exec("DROP TRIGGER i");
  });
  CtrlO();
  EXPECT_TRUE(gescheitert);
  EXPECT_EQ(Tabelle(), vorher);
}

TEST_F(DemoOptimierung, WithoutWishModeCtrlOShowsTheMessageBox) {
  KibDat.KursProfil.WunschModus = false;
  bool geoeffnet = false;
  kibtest::ModalHandler<TfOptimierung> optimisation([&](TfOptimierung&) { geoeffnet = true; });
  kibtest::DialogScript script({mrOk});
  CtrlO();
  EXPECT_FALSE(geoeffnet);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, "Klassenwünsche eingeben");
  EXPECT_EQ(script.shown()[0].content,
            "Für dieses Kursprofil wurde die Berücksichtigung von Schülerwünschen deaktiviert.");
}

}  // namespace

// ---- filter dialog, maintenance, backup and import on the main window ----

// Each action of the planning database has its body once the start is done
// ("Zeigen" is offered only with a database viewer).
TEST_F(DemoMainWindow, DatabaseActionsAreBound) {
  // The "Admin." actions are the administrators'.
  KibDat.BenutzerDaten.B_InternAdmin = true;
  fKib->ApplyBenutzer();
  for (const char* name :
       {"Action_KWFilterDialogAufrufen", "Action_AlleDatenloeschen", "Action_DB_Crypt", "Action_DB_Decrypt",
        "Action_DB_Alter", "Action_DB_Sweep", "Action_AccessImport", "Action_LernabschnittFestlegen",
        "Action_StammdatenAbgleichZenrol", "Action_StammdatenAbgleichIntern", "Action_ProtokollAnzeigen",
        "Action_ProtokollLoeschen", "Action_SicherungErstellen", "Action_SicherungEinlesen", "Action_KurswahlenImport"})
    EXPECT_TRUE(fKib->Aktion(QString::fromLatin1(name))->isEnabled()) << name;
  // The learning-period button has no key of its own: Ctrl+Alt+L deletes all records.
  EXPECT_TRUE(fKib->Aktion("Action_LernabschnittFestlegen")->shortcuts().isEmpty());
  EXPECT_EQ(fKib->Aktion("Action_KursWahlAlleLoeschen")->shortcut(), QKeySequence("Ctrl+Alt+L"));
}

// The filter dialog: typed values normalised, "Filtern" narrows the grid and
// shows the text, "Speichern" writes the file in its key order, "Löschen"
// clears grid and filter together, "Einlesen" applies the file at once.
TEST_F(DemoMainWindow, FilterDialogFiltersSavesAndReads) {
  const QString datei = work + "f.kwf";
  const FileQuestionAnswerer vorherFrager =
      SetFileQuestionAnswerer([&](QWidget*, const FileQuestion&) { return datei; });
  const QString text = "Filter: ASD-Jahrgang enthält ('05','06') und Kursart = 'E'";
  QStringList kinds;
  int zeilenWP = -1;
  kibtest::ModalHandler<TfKWFilter> filterDialog([&](TfKWFilter& d) {
    EXPECT_EQ(d.windowTitle(), "Filter für Kurswahlen festlegen");
    EXPECT_EQ(d.mFilter()->toPlainText(), " - kein Filter - ");
    d.aleASDJahrgaenge()->addFromInput("5");
    d.aleASDJahrgaenge()->addFromInput("06");
    {
      // No year group: dropped, and the user is told which value.
      kibtest::DialogScript script({mrOk});
      d.aleASDJahrgaenge()->addFromInput("77");
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_TRUE(script.shown()[0].instruction.endsWith(": 77")) << script.shown()[0].instruction.toStdString();
    }
    EXPECT_EQ(d.aleASDJahrgaenge()->valueCount(), 2);
    d.aleKursArten()->addFromInput("E");
    d.rbUnd()->setChecked(true);
    EXPECT_EQ(d.mFilter()->toPlainText(), text);
    d.ActionFiltern()->trigger();
    EXPECT_EQ(fKib->Wahlen()->LFilter()->text(), text);
    EXPECT_TRUE(fKib->Wahlen()->LFilter()->isVisible());
    for (int r = 0; r < kw()->rowCount(); ++r) kinds << kw()->cellText(r, "KA");
    d.ActionSpeichern()->trigger();
    d.ActionLoeschen()->trigger();
    EXPECT_FALSE(fKib->Wahlen()->LFilter()->isVisible());
    EXPECT_EQ(KibDat.KWFilter.ASDJahrgaenge, "");
    d.ActionEinlesen()->trigger();
    EXPECT_EQ(fKib->Wahlen()->LFilter()->text(), text);
    // The demo's profile holds the kind WP: the same year groups with it.
    d.aleKursArten()->clearValues();
    d.aleKursArten()->addFromInput("WP");
    d.ActionFiltern()->trigger();
    zeilenWP = kw()->rowCount();
    for (int r = 0; r < kw()->rowCount(); ++r) EXPECT_EQ(kw()->cellText(r, "KA"), "WP");
    d.ActionSchliessen()->trigger();
  });
  fKib->Aktion("Action_KWFilterDialogAufrufen")->trigger();
  EXPECT_EQ(KibDat.KWFilter.KursArten, "WP,");
  const int alle = kw()->rowCount();
  // "Filtern" with every editor emptied shows every row again, and the
  // filter of the state is empty with it.
  kibtest::ModalHandler<TfKWFilter> emptied([&](TfKWFilter& d) {
    d.aleASDJahrgaenge()->clearValues();
    d.aleKursArten()->clearValues();
    d.ActionFiltern()->trigger();
    EXPECT_FALSE(fKib->Wahlen()->LFilter()->isVisible());
    EXPECT_GT(kw()->rowCount(), alle);
    EXPECT_TRUE(IsKWFilterLeer(KibDat.KWFilter));
  });
  fKib->Aktion("Action_KWFilterDialogAufrufen")->trigger();
  emptied.restore();
  filterDialog.restore();
  SetFileQuestionAnswerer(vorherFrager);
  for (const QString& k : kinds) EXPECT_EQ(k, "E");
  EXPECT_EQ(zeilenWP,
            Wert("SELECT COUNT(*) FROM KursWahlen WHERE ASDJahrgang IN ('05','06') AND KursArt = 'WP'", {}).toInt());
  EXPECT_GT(zeilenWP, 0);
  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList zeilen;
  for (const QByteArray& z : f.readAll().split('\n'))
    if (!z.trimmed().isEmpty() && !z.startsWith(';')) zeilen << QString::fromUtf8(z).trimmed();
  EXPECT_EQ(zeilen, QStringList({"[KWFilter]", "Modus=0", "ASDJahrgaenge=05,06,", "Kursarten=E,",
                                 "Klassen=", "Faecher=", "Zuweisungen=", "Wuensche1=", "Wuensche2=", "Wuensche3="}));
}

// ---- ribbon, keys, rights and closing of the main window ----

namespace {

// Notes the modal windows that come up while it lives and closes each.
struct ModalWaechter {
  QStringList titel;
  kibtest::ModalHandler<QDialog> fenster{[this](QDialog& w) {
    titel << w.windowTitle();
    w.reject();
  }};
};

// The file a signed-in user's settings went to, read back as the next start does.
std::unique_ptr<tKibDat> GespeicherteBenutzerIni() {
  auto kd = std::make_unique<tKibDat>();
  kd->IniPath = KibDat.IniPath;
  kd->BenutzerDaten.B_LoginName = KibDat.BenutzerDaten.B_LoginName;
  EXPECT_TRUE(ReadBenutzerIni(*kd));
  return kd;
}

QStringList PopupEintraege() {
  QTableView* v = fKib->KursWahlenGrid()->view();
  const QRect zelle =
      v->visualRect(v->model()->index(fKib->KursWahlenGrid()->viewRowOf(0), fKib->KursWahlenGrid()->columnIndex("N")));
  emit v->customContextMenuRequested(zelle.center());
  QCoreApplication::processEvents();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return {"kein Menü"};
  QStringList eintraege;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && a->isVisible()) eintraege << a->text().remove(u'&');
  menu->close();
  return eintraege;
}

}  // namespace

// "Farbwahl" cycles 0 → 1 → 2 → 0 with its message and hint; its menu sets
// a mode and, when it opens, ticks only the current one.
TEST_F(DemoMainWindow, ColourChoiceCyclesAndItsMenuTicksTheCurrentMode) {
  KibDat.Parameter.KursWahlenFarbModus = 0;
  QAction* farbwahl = fKib->Aktion("Action_KursWahlenFarbigDarstellen");
  ASSERT_TRUE(farbwahl->isEnabled());
  // A hint in the caption from before the dialog goes once the action is done.
  fKib->DisplayHint("Farbwahl|Farbauswahl");
  ASSERT_NE(fKib->windowTitle(), fKib->FensterTitel());
  {
    kibtest::DialogScript script({mrOk, mrOk, mrOk});
    for (int i = 0; i < 3; ++i) fKib->RibbonEintrag("Zusätze", "Farbwahl")->trigger();
    ASSERT_EQ(script.shown().size(), 3);
    EXPECT_EQ(script.shown()[0].title, "Farbwahl");
    EXPECT_EQ(script.shown()[0].instruction, "Aktuelle Einstellung für die Farbauswahl: ");
    EXPECT_EQ(script.shown()[0].content, "Farbe des Kurses");
    EXPECT_EQ(script.shown()[1].content, "keine farbliche Darstellung");
    EXPECT_EQ(script.shown()[2].content, "Farbe der Kursbelegung");
  }
  EXPECT_EQ(KibDat.Parameter.KursWahlenFarbModus, 0);
  EXPECT_EQ(fKib->windowTitle(), fKib->FensterTitel());
  EXPECT_EQ(farbwahl->toolTip(), "Farbauswahl: Farbe der Kursbelegung");

  QAction* keine = fKib->RibbonEintrag("Zusätze", "keine farbliche Darstellung");
  ASSERT_NE(keine, nullptr);
  ASSERT_TRUE(keine->isEnabled());
  kibtest::DialogScript stumm;
  keine->trigger();
  EXPECT_EQ(KibDat.Parameter.KursWahlenFarbModus, 2);
  EXPECT_EQ(farbwahl->toolTip(), "Farbauswahl: keine farbliche Darstellung");
  auto* menu = qobject_cast<QMenu*>(keine->parent());
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  QStringList markiert;
  for (QAction* a : menu->actions())
    if (a->isChecked()) markiert << a->text();
  EXPECT_EQ(markiert, QStringList({"keine farbliche Darstellung"}));
  EXPECT_TRUE(stumm.shown().isEmpty());
}

// A user without administrator rights: no "Admin." tool bar and its actions
// unreachable, Ctrl+Alt+P opens nothing, "Kursprofil wählen" (status panel
// 6) still opens the profile choice. An administrator gets the dialog.
TEST_F(DemoMainWindow, NonAdministratorHasNoAdminActionsAndStillChoosesAProfile) {
  const struct {
    bool admin;
    int profilDialoge;
  } faelle[] = {{false, 0}, {true, 1}};
  for (const auto& f : faelle) {
    KibDat.BenutzerDaten.B_InternAdmin = f.admin;
    KibDat.BenutzerDaten.B_ZenrolAdmin = false;
    ASSERT_EQ(IsKibOderZenrolAdmin(false), f.admin);
    fKib->ApplyBenutzer();
    EXPECT_EQ(fKib->RibbonToolBar("Datei", "Admin.")->isHidden(), !f.admin) << f.admin;
    for (const char* name : {"Action_DB_Decrypt", "Action_DB_Crypt", "Action_DB_Alter", "Action_DB_Sweep"})
      EXPECT_EQ(fKib->Aktion(name)->isEnabled(), f.admin) << name;
    // The button "Kursprofil" is greyed for a user without the right, the
    // profile choice stays.
    EXPECT_EQ(fKib->Aktion("Action_KursprofilFestlegen")->isEnabled(), f.admin);
    QAction* knopf = fKib->RibbonEintrag("Einrichtung", "Kursprofil");
    ASSERT_NE(knopf, nullptr);
    EXPECT_EQ(knopf->isEnabled(), f.admin);
    EXPECT_TRUE(knopf->isVisible());
    EXPECT_TRUE(fKib->Aktion("Action_KursprofilWaehlen")->isEnabled());
    Aktivieren();
    ModalWaechter waechter;
    QTest::keyClick(fKib, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(waechter.titel.size(), f.profilDialoge) << waechter.titel.join(", ").toStdString();
  }
  KibDat.BenutzerDaten.B_InternAdmin = false;
  fKib->ApplyBenutzer();
  // Panel 6: the profile choice (the chooser, or its message without profile files).
  int auswahl = 0;
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
    ++auswahl;
    EXPECT_EQ(w.windowTitle(), "Profil wählen");
  });
  kibtest::DialogScript script({mrOk});
  QTest::mouseClick(StatusBarPanel(fKib->statusBar(), 6), Qt::LeftButton);
  QCoreApplication::processEvents();
  chooser.restore();
  int meldungen = 0;
  for (const auto& d : script.shown()) meldungen += d.title == "Kursprofil wählen";
  EXPECT_EQ(auswahl + meldungen, 1);
  // Other panels run nothing.
  kibtest::DialogScript keine;
  QTest::mouseClick(StatusBarPanel(fKib->statusBar(), 3), Qt::LeftButton);
  EXPECT_TRUE(keine.shown().isEmpty());
}

// The button "Kursprofil" is greyed without the right to set the profile;
// the arrow of its menu is not, and "Kursprofil wählen" runs from there.
TEST_F(DemoMainWindow, TheProfileChoiceRunsFromTheMenuOfTheGreyedProfileButton) {
  ASSERT_EQ(fKib->Ribbon()->tabText(1), "Einrichtung");
  QToolBar* profil = fKib->RibbonToolBar("Einrichtung", "Profil");
  ASSERT_NE(profil, nullptr);
  auto* knopf = profil->findChild<QToolButton*>("Kursprofil");
  auto* pfeil = profil->findChild<QToolButton*>("Kursprofil/menu");
  ASSERT_TRUE(knopf && pfeil);
  for (bool admin : {true, false}) {
    KibDat.BenutzerDaten.B_InternAdmin = admin;
    KibDat.BenutzerDaten.B_ZenrolAdmin = false;
    fKib->ApplyBenutzer();
    fKib->Ribbon()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(knopf->isEnabled(), admin);
    EXPECT_TRUE(pfeil->isEnabled()) << admin;
    EXPECT_TRUE(pfeil->isVisible()) << admin;
  }
  // A click on the arrow opens the menu; its enabled entry opens the profile
  // choice (the chooser, or its message without profile files).
  int auswahl = 0;
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
    ++auswahl;
    EXPECT_EQ(w.windowTitle(), "Profil wählen");
  });
  kibtest::DialogScript script({mrOk});
  QStringList eintraege;
  QTimer::singleShot(0, fKib, [&eintraege] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) eintraege << a->text() + (a->isEnabled() ? "" : " (aus)");
    menu->close();
    for (QAction* a : menu->actions())
      if (a->isEnabled()) a->trigger();
  });
  QTest::mouseClick(pfeil, Qt::LeftButton);
  QCoreApplication::processEvents();
  chooser.restore();
  EXPECT_EQ(eintraege, QStringList({"Kursprofil wählen"}));
  int meldungen = 0;
  for (const auto& d : script.shown()) meldungen += d.title == "Kursprofil wählen";
  EXPECT_EQ(auswahl + meldungen, 1);
}

// Which status-bar panel runs which action when clicked (the actions'
// behaviour is taken off: only the mapping counts here).
TEST_F(DemoMainWindow, StatusPanelClicksRunTheirActions) {
  const QMap<int, QString> erwartet = {{2, "Action_BenutzerAnmelden"},
                                       {4, "Action_LernabschnittFestlegen"},
                                       {6, "Action_KursprofilWaehlen"},
                                       {7, "Action_ZenrolZugriff"}};
  QMap<int, QString> ausgeloest;
  int panel = -1;
  for (QAction* a : fKib->findChildren<QAction*>(QRegularExpression("^Action_"))) {
    QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    QObject::connect(a, &QAction::triggered, [&ausgeloest, &panel, a] { ausgeloest.insert(panel, a->objectName()); });
  }
  kibtest::DialogScript keine;
  for (panel = 0; panel < kStatusPanelAnzahl; ++panel)
    QTest::mouseClick(StatusBarPanel(fKib->statusBar(), panel), Qt::LeftButton);
  EXPECT_EQ(ausgeloest, erwartet);
  EXPECT_TRUE(keine.shown().isEmpty());
}

// A profile without wish mode hides the wish columns, the wish commands of
// ribbon and pop-up menu and the optimisation; wish mode shows them again.
TEST_F(DemoMainWindow, WishModeShowsTheWishCommands) {
  KibDat.BenutzerDaten.B_InternAdmin = true;  // "Alle Noten löschen" too
  fKib->ApplyBenutzer();
  for (bool wunsch : {false, true}) {
    KibDat.KursProfil.WunschModus = wunsch;
    fKib->InitListenUndAnsicht();
    EXPECT_EQ(kw()->isColumnHidden("W1"), !wunsch);
    for (const auto& [seite, leiste] : {std::pair{"Gruppenprozesse", "Optimierung"},
                                        std::pair{"Bearbeiten", "Zuweisen"}, std::pair{"Gruppenprozesse", "Zuweisen"}})
      EXPECT_EQ(fKib->RibbonToolBar(QString::fromUtf8(seite), QString::fromUtf8(leiste))->isHidden(), !wunsch)
          << seite << "/" << leiste;
    EXPECT_EQ(fKib->Aktion("Action_KlassenWuenscheEingeben")->isEnabled(), wunsch);
    // Ctrl+O keeps answering (with its message without wish mode).
    EXPECT_TRUE(fKib->Aktion("Action_KursOptimierung")->isEnabled());
    const QStringList mitWunsch = {"Neuaufnahme",
                                   "Löschen",
                                   "Kurswahl fixieren",
                                   "1. Wunsch zuweisen",
                                   "2. Wunsch zuweisen",
                                   "3. Wunsch zuweisen",
                                   "Zuweisung löschen",
                                   "Schülerlupe",
                                   "Kurswünsche einer Klasse eingeben",
                                   "Kurse zuweisen",
                                   "Alle Kurswahlen fixieren",
                                   "Alle Zuweisungen löschen",
                                   "Alle Wünsche löschen",
                                   "Alle Noten löschen",
                                   "Alle Datensätze löschen",
                                   "Optimierung"};
    QStringList erwartet = mitWunsch;
    if (!wunsch)
      for (const char* w : {"1. Wunsch zuweisen", "2. Wunsch zuweisen", "3. Wunsch zuweisen",
                            "Kurswünsche einer Klasse eingeben", "Alle Wünsche löschen", "Optimierung"})
        erwartet.removeAll(QString::fromUtf8(w));
    EXPECT_EQ(PopupEintraege(), erwartet) << wunsch;
  }
}

// Ctrl + numeric-pad "+"/"−" move the zoom bar within its range, and the
// bar zooms both grids.
TEST_F(DemoMainWindow, NumericPadZoomsBothGridsWithinTheBarsRange) {
  auto* zoom = fKib->findChild<QSlider*>("ZoomBar");
  ASSERT_NE(zoom, nullptr);
  zoom->setValue(0);
  QTest::keyClick(fKib, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(zoom->value(), 1);
  EXPECT_EQ(kw()->zoom(), 1);
  EXPECT_EQ(ku()->zoom(), 1);
  EXPECT_EQ(KibDat.ZoomFaktor, 1);
  QTest::keyClick(fKib, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  QTest::keyClick(fKib, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(kw()->zoom(), -1);
  zoom->setValue(zoom->maximum());
  QTest::keyClick(fKib, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_EQ(zoom->value(), zoom->maximum());
  // The plain "+" of the main keys is no zoom key.
  QTest::keyClick(fKib, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(zoom->value(), zoom->maximum());
}

// Esc that reaches the window drops the edit of the row; Insert starts a
// new record outside edit mode.
TEST_F(DemoMainWindow, EscDropsTheEditAndInsertStartsANewRecord) {
  GeheZu(0);
  const QString name = kw()->cellText(0, "N");
  q().edit();
  q().setValue("Nachname", "Geändert");
  QTest::keyClick(fKib, Qt::Key_Escape);
  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(kw()->cellText(0, "N"), name);

  int auswahl = 0;
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl&) { ++auswahl; });
  kibtest::DialogScript script;
  Aktivieren();
  QTest::keyClick(fKib, Qt::Key_Insert);
  QCoreApplication::processEvents();
  chooser.restore();
  EXPECT_EQ(auswahl, 1) << "the new record asks for its pupil";
  EXPECT_EQ(q().state(), kib::Dataset::dsBrowse) << "no pupil chosen: nothing stays";
}

// Every action of the table has its behaviour once the start is done: for
// an administrator in wish mode each is enabled, "Zeigen" and
// "Dokumentation" aside when their file is missing.
TEST_F(DemoMainWindow, EveryActionHasItsBehaviourAfterTheStart) {
  KibDat.BenutzerDaten.B_InternAdmin = true;
  KibDat.KursProfil.WunschModus = true;
  fKib->ApplyBenutzer();
  fKib->InitListenUndAnsicht();
  touch(KibDat.HelpPath + "index.html");
  fKib->DatenbereicheZeigen();
  EXPECT_TRUE(fKib->Aktion("Action_Bedienungsanleitung")->isEnabled());
  QFile::remove(KibDat.HelpPath + "index.html");
  fKib->DatenbereicheZeigen();
  QStringList aus, ohneVerhalten;
  int anzahl = 0;
  for (QAction* a : fKib->findChildren<QAction*>()) {
    if (!a->objectName().startsWith("Action_") || a->parent() != fKib) continue;
    ++anzahl;
    if (!a->isEnabled()) aus << a->objectName();
    // What stays connected once no menu or bar shows the action is its
    // behaviour (disconnect answers whether anything was).
    for (QObject* o : a->associatedObjects())
      if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(a);
    if (!QObject::disconnect(a, &QAction::triggered, nullptr, nullptr)) ohneVerhalten << a->objectName();
  }
  EXPECT_EQ(anzahl, 76);
  EXPECT_EQ(aus, QStringList({"Action_DB_Show", "Action_Bedienungsanleitung"}));
  EXPECT_EQ(ohneVerhalten, QStringList());
}

// The help pages as the installation puts them into the base folder's
// "Hilfe/": "Dokumentation" is shown, and F1 hands the preliminary remarks
// to the desktop.
TEST_F(DemoMainWindow, F1OpensTheShippedHelpPages) {
  const QString geliefert = kibtest::SourceDir() + "/resources/Hilfe/";
  const QStringList seiten = QDir(geliefert).entryList(QDir::Files);
  ASSERT_TRUE(seiten.contains("Vorbemerkungen.html") && seiten.contains("index.html"))
      << seiten.join(", ").toStdString();
  for (const QString& seite : seiten)
    ASSERT_TRUE(QFile::copy(geliefert + seite, KibDat.HelpPath + seite)) << seite.toStdString();
  fKib->DatenbereicheZeigen();
  EXPECT_TRUE(fKib->Aktion("Action_Bedienungsanleitung")->isVisible());
  kibtest::UrlRecorder desktop;
  Aktivieren();
  QTest::keyClick(fKib, Qt::Key_F1);
  EXPECT_EQ(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(KibDat.HelpPath + "Vorbemerkungen.html")});
}

// "Kibano beenden" with the teaching-assignment window open: that window
// closes through its own close once, its state and the main window's reach
// the user's settings, and the containers are empty afterwards.
TEST_F(DemoMainWindow, EndingClosesTheTeachingAssignmentFirstAndEmptiesTheContainers) {
  OeffneUnterrichtsverteilung();
  ASSERT_TRUE(FUV());
  struct Zaehler : QObject {
    int schliessen = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) ++schliessen;
      return false;
    }
  } zaehler;
  FUV()->installEventFilter(&zaehler);
  FUV()->setGeometry(40, 50, 777, 555);
  fKib->showNormal();
  fKib->setGeometry(30, 40, 1111, 777);
  QCoreApplication::processEvents();
  ASSERT_FALSE(KibDat.dicKursDaten.isEmpty());

  kibtest::DialogScript keine;
  fKib->Aktion("Action_KibVerwaltungBeenden")->trigger();
  QCoreApplication::processEvents();

  EXPECT_FALSE(fKib->isVisible());
  EXPECT_FALSE(FUV());
  EXPECT_EQ(zaehler.schliessen, 1);
  EXPECT_TRUE(KibDat.dicKursDaten.isEmpty());
  EXPECT_TRUE(KibDat.dicSchueler.isEmpty());
  const auto gespeichert = GespeicherteBenutzerIni();
  EXPECT_EQ(gespeichert->UVFenster.W, 777);
  EXPECT_EQ(gespeichert->UVFenster.H, 555);
  EXPECT_EQ(gespeichert->Formularfenster.W, 1111);
  EXPECT_EQ(gespeichert->Formularfenster.H, 777);
}

// Closing the main window with a changed lesson in the teaching
// assignment's lesson dialog: its question comes once, and "Ja" stores the
// change before the containers are emptied.
TEST_F(DemoMainWindow, ClosingWithAChangedLessonAsksItsQuestionOnce) {
  TFUV* uv = OeffneUnterrichtsverteilung();
  ASSERT_TRUE(uv);
  const auto klassenUnterricht = std::find_if(KibDat.lstUV.cbegin(), KibDat.lstUV.cend(), [](const tUnterricht& u) {
    return u.Art == u'K' && !u.Klasse.isEmpty() && u.Wochenstunden > 0;
  });
  ASSERT_NE(klassenUnterricht, KibDat.lstUV.cend());
  const qint64 id = klassenUnterricht->ID;
  const int stunden = klassenUnterricht->Wochenstunden + 1;
  ASSERT_TRUE(uv->GeheZuZelle(klassenUnterricht->Klasse, GetFachKrzByID(klassenUnterricht->Fach_ID)));
  uv->Aktion("Action_EditUnterricht")->trigger();
  TfUnterrichtsDaten* dialog = FUnterrichtsDaten();
  ASSERT_TRUE(dialog);
  dialog->StundenFeld()->setValue(stunden);
  ASSERT_TRUE(dialog->IsUnterrichtModified());

  kibtest::DialogScript script({mrYes, mrOk, mrOk});
  EXPECT_TRUE(fKib->close());
  QCoreApplication::processEvents();

  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
            QString::fromUtf8("Unterrichtsdaten wurden geändert - Speichern?"));
  EXPECT_FALSE(FUV());
  EXPECT_FALSE(FUnterrichtsDaten());
  EXPECT_TRUE(KibDat.lstUV.isEmpty());
  EXPECT_EQ(Wert("SELECT Wochenstunden FROM UV WHERE ID = ?1", {id}).toInt(), stunden);
}

// "Daten speichern und fortfahren" with a post the database refuses keeps
// the window open and the edit with it.
TEST_F(DemoMainWindow, ARefusedPostKeepsTheWindowOpen) {
  GeheZu(0);
  q().edit();
  q().setValue("Hinweise", "neu");
  DMKib->conKib.exec("CREATE TEMP TRIGGER u BEFORE UPDATE ON KursWahlen BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
  {
    QList<int> antworten{101};
    for (int i = 0; i < 5; ++i) antworten << mrOk;
    kibtest::DialogScript script(antworten);
    EXPECT_FALSE(fKib->close());
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_EQ(script.shown()[0].instruction, "Der Datensatz wird zurzeit bearbeitet");
  }
  DMKib->conKib.exec("DROP TRIGGER u");
  EXPECT_TRUE(fKib->isVisible());
  EXPECT_FALSE(KibDat.dicKursDaten.isEmpty());
  EXPECT_NE(q().state(), kib::Dataset::dsBrowse);
  q().cancel();
}

// A hidden column and the window's geometry survive a restart.
TEST_F(DemoMainWindow, HiddenColumnAndGeometrySurviveARestart) {
  // The column choice ("Sichtbare Spalten") without the sex column.
  ASSERT_FALSE(kw()->isColumnHidden("G"));
  QString sichtbar;
  for (const QString& k : kw()->columnKeys())
    if (!kw()->isColumnHidden(k) && k != "G") sichtbar += kw()->headerText(k) + ";";
  KibDat.sSichtbareKursWahlenSpalten = sichtbar;
  fKib->Wahlen()->ShowSichtbareKursWahlenSpalten();
  ASSERT_TRUE(kw()->isColumnHidden("G"));
  fKib->showNormal();
  fKib->setGeometry(20, 30, 760, 580);  // inside the test screen, so it comes back as it was
  QCoreApplication::processEvents();
  EXPECT_TRUE(fKib->close());
  delete fKib;
  fKib = nullptr;
  DMKib->CloseDBKib();

  zenroltest::FormDriver<TfLogin> anmeldung({[](TfLogin& f) { f.agb_Speichern()->click(); }});
  kibtest::DialogScript script({mrOk});
  StartMainWindow();
  ASSERT_FALSE(ProgrammEndet);
  EXPECT_TRUE(kw()->isColumnHidden("G"));
  EXPECT_FALSE(kw()->isColumnHidden("N"));
  EXPECT_EQ(fKib->width(), 760);
  EXPECT_EQ(fKib->height(), 580);
}
