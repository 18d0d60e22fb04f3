// Central mode: the sign-in through the interface library (the tests' own
// stand-in, driven by environment variables), what it fills in, every reason
// of a failed sign-in, and the refusal of a library that others may change.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolUA.h"

using namespace zenroltest;

namespace {

// Converts UTF-8 literals, so that texts with umlauts compare correctly against the messages.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// These are the environment variables that steer the library. SetUp and TearDown unset all of
// them, so no value leaks from one test into the next.
const char* const kVars[] = {"FAKE_ZENROLUA_INIT",       "FAKE_ZENROLUA_INIT_ERROR", "FAKE_ZENROLUA_SCHULNR",
                             "FAKE_ZENROLUA_USER",       "FAKE_ZENROLUA_PASSWORD",   "FAKE_ZENROLUA_CS",
                             "FAKE_ZENROLUA_CS_INTERN",  "FAKE_ZENROLUA_DIR",        "FAKE_ZENROLUA_GROUPDIR",
                             "FAKE_ZENROLUA_PRIVATEDIR", "FAKE_ZENROLUA_KEYTABSDIR", "FAKE_ZENROLUA_PRIVILEGES",
                             "FAKE_ZENROLUA_USERNAME",   "FAKE_ZENROLUA_OWNER",      "FAKE_ZENROLUA_LOG"};

class ZenrolUATest : public ::testing::Test {
 protected:
  // SetUp builds a Zenrol folder in a temporary directory and installs the library there with mode
  // 0755. It switches on central mode, writes two demo databases and sets every variable the
  // sign-in reads.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    // The trailing slash matters because the library path is built by plain concatenation with the
    // file name.
    zenrolDir = tmp.filePath("Zenrolzentral") + u'/';
    ASSERT_TRUE(QDir().mkpath(zenrolDir));
    library = zenrolDir + S("ZenrolUAzentral.dll");
    installLibrary(library);
    // The sign-in looks for the library in ZentralVerzeichnis; the last part of the
    // missing-library test shows what an empty value does.
    ZentralModus = true;
    ZentralVerzeichnis = zenrolDir;

    demo = tmp.filePath("zenrol.sqlite");
    intern = tmp.filePath("zenrolintern.sqlite");
    WriteDemoZenrol(demo);
    WriteDemoIntern(intern);

    // All variables are unset first, so one left over from outside the test cannot take effect.
    for (const char* v : kVars) qunsetenv(v);
    set("FAKE_ZENROLUA_SCHULNR", "123456");
    set("FAKE_ZENROLUA_USER", "lehrer");
    set("FAKE_ZENROLUA_PASSWORD", "Geheim-7}");
    set("FAKE_ZENROLUA_CS", "Data Source=" + demo);
    set("FAKE_ZENROLUA_CS_INTERN", "Data Source=" + intern);
    set("FAKE_ZENROLUA_DIR", "/srv/zenrol/");
    set("FAKE_ZENROLUA_GROUPDIR", "/srv/zenrol/Gruppe/");
    set("FAKE_ZENROLUA_PRIVATEDIR", "/home/lehrer/Zenrol/");
    set("FAKE_ZENROLUA_KEYTABSDIR", "/srv/zenrol/KeyTabs/");
    set("FAKE_ZENROLUA_PRIVILEGES", "1;5;21;");
    set("FAKE_ZENROLUA_USERNAME", "Müller, Jörg");
    set("FAKE_ZENROLUA_OWNER", "999101");
    // The library appends one line per call to this file, and calls() reads those lines back.
    logFile = tmp.filePath("calls.log");
    set("FAKE_ZENROLUA_LOG", logFile);

    // The stored school number 123456 differs from the owner number 999101 that the library
    // reports. This lets the tests tell which of the two ended up in a field.
    access.ZugriffTyp = ztZentral;
    access.ZentralUser.SchulNr = S("123456");
    access.ZentralUser.B_LoginName = S("lehrer");
    access.ZentralUser.B_PW = S("Geheim-7}");
  }
  // TearDown resets the global mode, folder and active access that other tests share.
  void TearDown() override {
    DoneZenrolDBUtils();
    for (const char* v : kVars) qunsetenv(v);
    ZentralModus = false;
    ZentralVerzeichnis.clear();
    ZenrolZugriffAktiv = tZenrolZugriff{};
  }

  static void set(const char* var, const QString& value) { qputenv(var, value.toUtf8()); }

  // The target is removed first because QFile::copy does not overwrite an existing file. Mode 0755
  // is needed because group- or other-writable files are refused.
  static void installLibrary(const QString& target) {
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(FakeZenrolUA(), target)) << FakeZenrolUA().toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
  }

  QStringList calls() const {
    QFile f(logFile);
    // A missing log gives an empty list, which the tests read as "nothing of the library ran".
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Whether the library is still mapped into the process.
  bool stillLoaded(const QString& path) const {
    // RTLD_NOLOAD returns a handle only if the file is already mapped and never loads it. The
    // dlclose releases the reference this dlopen added.
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  }

  QTemporaryDir tmp;
  QString zenrolDir, library, demo, intern, logFile;
  tZenrolZugriff access;
};

TEST_F(ZenrolUATest, SignInFillsTheAccessAndOpensTheDatabase) {
  // The old value "alt" shows that the sign-in overwrites CS.
  access.CS = S("alt");
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolDB(access, false));

  EXPECT_TRUE(access.Fehler.isEmpty());
  EXPECT_EQ(access.CS, S("Data Source=") + demo);
  EXPECT_EQ(access.Intern_CS, S("Data Source=") + intern);
  EXPECT_FALSE(access.IstMDBDatei);
  EXPECT_EQ(access.ZenrolDir, S("/srv/zenrol/"));
  EXPECT_EQ(access.GroupDir, S("/srv/zenrol/Gruppe/"));
  EXPECT_EQ(access.PrivateDir, S("/home/lehrer/Zenrol/"));
  EXPECT_EQ(access.KeytabsDir, S("/srv/zenrol/KeyTabs/"));
  EXPECT_EQ(access.SchulNrEigner, S("999101"));
  // After the sign-in, ZentralUser.SchulNr holds the owner number from the library, not the 123456
  // that was typed in.
  EXPECT_EQ(access.ZentralUser.SchulNr, S("999101"));
  EXPECT_EQ(access.ZentralUser.B_Name, S("Müller, Jörg"));
  EXPECT_EQ(access.ZentralUser.B_Privileges, S("1;5;21;"));

  ASSERT_TRUE(IsZenrolDBConnected());
  EXPECT_TRUE(slZenrolTabellen.contains(S("Schueler")));
  EXPECT_EQ(ZenrolZugriffAktiv.ZugriffTyp, ztZentral);
  EXPECT_EQ(ZenrolZugriffAktiv.SchulNrEigner, S("999101"));

  // Schulnr is read twice: once after the connection strings and once at the end.
  EXPECT_EQ(calls(), (QStringList{S("Init"), S("CheckLoginParams 123456 lehrer"), S("ZenrolVerzeichnis"),
                                  S("ConnectionString"), S("ConnectionStringIntern"), S("Schulnr"), S("GroupDir"),
                                  S("PrivateDir"), S("KeytabsDir"), S("UserPrivileges"), S("UserName"), S("Schulnr")}));
  EXPECT_FALSE(IsZenrolUALoaded());
  EXPECT_FALSE(stillLoaded(library)) << "the library is unloaded after the sign-in";
  // The library is unloaded, but its path is remembered.
  EXPECT_EQ(ZenrolUAPfad(), library);

  // The intern database comes from the library's second string.
  ASSERT_TRUE(OpenZenrolInternDB(QString(), access.Intern_CS));
  EXPECT_TRUE(slZenrolInternTabellen.contains(S("K_SchulNote")));
}

TEST_F(ZenrolUATest, EverySignInLoadsTheLibraryAfresh) {
  // The stand-in forgets its sign-in only when it is unloaded: a second
  // sign-in with a wrong password must not profit from the first one.
  ASSERT_TRUE(LoginZenrolZentral(access));
  // A copy made after a successful sign-in already carries the owner number. It is reset to
  // 123456, so only the password differs from the first sign-in.
  tZenrolZugriff second = access;
  second.ZentralUser.SchulNr = S("123456");
  second.ZentralUser.B_PW = S("falsch");
  EXPECT_FALSE(LoginZenrolZentral(second));
  EXPECT_TRUE(second.CS.isEmpty());
  // Two Init lines prove that the library was loaded again for the second sign-in.
  EXPECT_EQ(calls().count(S("Init")), 2);
}

TEST_F(ZenrolUATest, RefusedSignInLeavesNoConnectionStrings) {
  access.ZentralUser.B_PW = S("falsch");
  // These fields are filled beforehand to show that a refused sign-in empties them.
  access.CS = S("Data Source=") + demo;
  access.Intern_CS = S("Data Source=") + intern;
  access.ZenrolDir = S("/alt/");
  {
    // The script answers the one expected dialog with Ok and records what was shown.
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolDB(access, false));
    ASSERT_EQ(script.shown().size(), 1);
    const auto& d = script.shown().first();
    EXPECT_EQ(d.title, S("Zenrolzentral"));
    EXPECT_EQ(d.instruction, S("Fehler beim Zugriff auf Datenbank:"));
    EXPECT_EQ(d.content, S("123456: Zenrolzentral-Zugriff: Benutzername oder Passwort falsch!"));
    EXPECT_EQ(d.icon, kib::TaskIcon::Warning);
  }
  EXPECT_EQ(access.Fehler, S("123456: Zenrolzentral-Zugriff: Benutzername oder Passwort falsch!"));
  EXPECT_TRUE(access.CS.isEmpty());
  EXPECT_TRUE(access.Intern_CS.isEmpty());
  EXPECT_TRUE(access.ZenrolDir.isEmpty());
  EXPECT_FALSE(IsZenrolDBConnected());
  EXPECT_FALSE(stillLoaded(library));
  {
    kibtest::DialogScript none;
    // With the silent flag a refused sign-in shows no dialog. A failed database open is still
    // reported, as the last test shows.
    EXPECT_FALSE(OpenZenrolDB(access, true)) << "silent: no message";
  }
}

TEST_F(ZenrolUATest, FailedInitialisationReportsTheLibrarysReason) {
  set("FAKE_ZENROLUA_INIT", "fail");
  set("FAKE_ZENROLUA_INIT_ERROR", "Zenrolzentral: Lizenz abgelaufen");
  EXPECT_FALSE(LoginZenrolZentral(access));
  EXPECT_EQ(access.Fehler, S("Zenrolzentral: Lizenz abgelaufen"));
  EXPECT_EQ(calls(), (QStringList{S("Init"), S("ErrorMessage")})) << "no sign-in after a failed start";
  EXPECT_FALSE(stillLoaded(library));

  qunsetenv("FAKE_ZENROLUA_INIT_ERROR");
  EXPECT_FALSE(LoginZenrolZentral(access));
  EXPECT_EQ(access.Fehler, S("Zenrolzentral-Zugriff: Die Zugriffs-Schnittstelle konnte nicht initialisiert werden!"));
}

TEST_F(ZenrolUATest, MissingLibraryOrMissingSignInDataStopBeforeLoading) {
  struct Case {
    const char* name;
    bool removeLibrary;
    const char* schulNr;
    const char* login;
    QString fehler;
  } cases[] = {
      {"library missing", true, "123456", "lehrer",
       S("Zugriffs-Schnittstelle für Zenrolzentral \"") + library + S("\" nicht gefunden!")},
      {"no school number", false, "", "lehrer", S("Zenrolzentral-Zugriff: Schulnummer nicht festgelegt!")},
      {"school number too short", false, "12345", "lehrer", S("Zenrolzentral-Zugriff: Schulnummer nicht festgelegt!")},
      {"no user name", false, "123456", "", S("Zenrolzentral-Zugriff: Benutzername nicht festgelegt!")},
  };
  // Each case reinstalls the library, because a previous case may have removed it. The log is also
  // deleted, so an empty calls() proves nothing was loaded. A five-digit school number counts as
  // not set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installLibrary(library);
    if (c.removeLibrary) {
      ASSERT_TRUE(QFile::remove(library));
    }
    QFile::remove(logFile);
    tZenrolZugriff a = access;
    a.ZentralUser.SchulNr = S(c.schulNr);
    a.ZentralUser.B_LoginName = S(c.login);
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolDB(a, false));
    EXPECT_EQ(a.Fehler, c.fehler);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().content, c.fehler);
    EXPECT_TRUE(calls().isEmpty()) << "nothing was loaded";
  }

  // Without a Zenrol folder nothing is looked for in the working folder.
  ZentralVerzeichnis.clear();
  // With an empty folder the message names only the bare file name, and the working folder is not
  // searched.
  EXPECT_FALSE(LoginZenrolZentral(access));
  EXPECT_EQ(access.Fehler, S("Zugriffs-Schnittstelle für Zenrolzentral \"ZenrolUAzentral.dll\" nicht gefunden!"));
}

TEST_F(ZenrolUATest, LibraryNameIsFoundInAnyCase) {
  // The upper-case name must still be found, and ZenrolUAPfad reports the name as it is on disk.
  ASSERT_TRUE(QFile::rename(library, zenrolDir + S("ZENROLUAzentral.dll")));
  EXPECT_TRUE(LoginZenrolZentral(access)) << access.Fehler.toStdString();
  EXPECT_EQ(ZenrolUAPfad(), zenrolDir + S("ZENROLUAzentral.dll"));
}

TEST_F(ZenrolUATest, LibraryThatOthersMayChangeIsNotLoaded) {
  // 0666 and 0757 let others write the file, and 0775 lets the group write it. Each is refused
  // before anything is loaded.
  for (const mode_t mode : {mode_t(0666), mode_t(0775), mode_t(0757)}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), mode), 0);
    QFile::remove(logFile);
    EXPECT_FALSE(LoginZenrolZentral(access));
    EXPECT_EQ(access.Fehler, S("Zugriffs-Schnittstelle für Zenrolzentral \"") + library +
                                 S("\" wird nicht geladen: Andere Benutzer dürfen die Datei ändern."));
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(stillLoaded(library));
  }
  ASSERT_EQ(::chmod(QFile::encodeName(library).constData(), 0755), 0);
  // Only root can give the file away, so this part runs only as root.
  if (::geteuid() == 0) {
    // Root may hand the file to somebody else: then it is refused too.
    ASSERT_EQ(::chown(QFile::encodeName(library).constData(), 65534, 65534), 0);
    EXPECT_FALSE(LoginZenrolZentral(access));
    EXPECT_EQ(access.Fehler,
              S("Zugriffs-Schnittstelle für Zenrolzentral \"") + library +
                  S("\" wird nicht geladen: Die Datei gehört weder root noch dem angemeldeten Benutzer."));
    EXPECT_TRUE(calls().isEmpty());
  }
}

TEST_F(ZenrolUATest, LibraryOrFolderThatOthersCouldSwapIsNotLoaded) {
  const QString elsewhere = tmp.filePath("anderswo") + u'/';
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  installLibrary(elsewhere + S("echt.so"));
  const QByteArray dir = QFile::encodeName(zenrolDir);
  const QString prefix = S("Zugriffs-Schnittstelle für Zenrolzentral \"") + library + S("\" wird nicht geladen: ");
  const uid_t self = ::geteuid();
  const gid_t selfGroup = ::getegid();
  constexpr uid_t kOther = 65534;  // nobody
  struct Case {
    const char* name;
    bool symlink;
    mode_t folderMode;
    bool otherOwner;     // the folder belongs to another account (needs root to arrange)
    const char* reason;  // null: accepted
  } cases[] = {
      {"symbolic link to a sound file", true, 0755, false, "Die Datei ist eine symbolische Verknüpfung."},
      {"folder writable by the group", false, 0775, false,
       "Andere Benutzer dürfen im Ordner der Datei Dateien anlegen oder ersetzen."},
      {"folder writable by others", false, 0757, false,
       "Andere Benutzer dürfen im Ordner der Datei Dateien anlegen oder ersetzen."},
      {"shared folder with the sticky bit", false, 01777, false, nullptr},
      {"own folder", false, 0755, false, nullptr},
      {"folder of another account", false, 0755, true,
       "Der Ordner der Datei gehört weder root noch dem angemeldeten Benutzer."},
      {"sticky folder of another account", false, 01777, true,
       "Der Ordner der Datei gehört weder root noch dem angemeldeten Benutzer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases that need a folder owned by another account are skipped unless the test runs as root.
    if (c.otherOwner && self != 0) continue;  // only root can hand a folder to somebody else
    QFile::remove(library);
    if (c.symlink) {
      ASSERT_TRUE(QFile::link(elsewhere + S("echt.so"), library));
    } else {
      installLibrary(library);
    }
    // Mode and owner are set back right after the sign-in and before any check. A failed assertion
    // therefore cannot leave the folder altered for later cases or for deleting the temporary
    // directory.
    ASSERT_EQ(::chmod(dir.constData(), c.folderMode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(dir.constData(), kOther, kOther), 0);
    }
    QFile::remove(logFile);
    tZenrolZugriff a = access;
    const bool ok = LoginZenrolZentral(a);
    if (c.otherOwner) {
      ASSERT_EQ(::chown(dir.constData(), self, selfGroup), 0);
    }
    ASSERT_EQ(::chmod(dir.constData(), 0755), 0);
    // A null reason means accepted. The sticky bit makes a world-writable folder acceptable, but
    // it does not help a folder owned by another account.
    if (c.reason) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(a.Fehler, prefix + S(c.reason));
      EXPECT_TRUE(calls().isEmpty()) << "nothing of the library ran";
      EXPECT_TRUE(a.CS.isEmpty());
    } else {
      EXPECT_TRUE(ok) << a.Fehler.toStdString();
    }
    // Whether accepted or refused, the file behind the link never stays mapped.
    EXPECT_FALSE(stillLoaded(elsewhere + S("echt.so")));
  }
}

TEST_F(ZenrolUATest, RelativeZenrolFolderIsRefusedNotResolved) {
  // Even when the working folder happens to hold the library.
  const QString before = QDir::currentPath();
  // The temporary directory holds Zenrolzentral/ZenrolUAzentral.dll, so a relative path would
  // resolve. The working folder is restored before the checks.
  ASSERT_TRUE(QDir::setCurrent(tmp.path()));
  ZentralVerzeichnis = S("Zenrolzentral/");
  const bool ok = LoginZenrolZentral(access);
  QDir::setCurrent(before);
  EXPECT_FALSE(ok);
  EXPECT_EQ(access.Fehler, S("Zugriffs-Schnittstelle für Zenrolzentral \"Zenrolzentral/ZenrolUAzentral.dll\" wird "
                             "nicht geladen: Der Zenrol-Ordner ist kein absoluter Pfad."));
  EXPECT_TRUE(calls().isEmpty());
}

TEST_F(ZenrolUATest, OwnerSchoolNumberThatIsNotSixDigitsIsRefused) {
  // Zero, a negative number, five digits and seven digits are all refused after the sign-in.
  for (const char* owner : {"0", "-1", "12345", "1234567"}) {
    SCOPED_TRACE(owner);
    set("FAKE_ZENROLUA_OWNER", S(owner));
    tZenrolZugriff a = access;
    a.SchulNrEigner = S("vorher");
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(OpenZenrolDB(a, false));
    EXPECT_EQ(a.Fehler, S("Zenrolzentral-Zugriff: Die Zugriffs-Schnittstelle meldet die Schulnummer %1; erwartet "
                          "wird eine sechsstellige Zahl.")
                            .arg(S(owner)));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().content, a.Fehler);
    EXPECT_TRUE(a.CS.isEmpty());
    EXPECT_TRUE(a.Intern_CS.isEmpty());
    // A refusal leaves the access untouched: SchulNr keeps 123456 and SchulNrEigner keeps
    // "vorher".
    EXPECT_EQ(a.ZentralUser.SchulNr, S("123456")) << "the stored access keeps its school number";
    EXPECT_EQ(a.SchulNrEigner, S("vorher"));
    EXPECT_FALSE(IsZenrolDBConnected());
    EXPECT_FALSE(stillLoaded(library));
  }
}

TEST_F(ZenrolUATest, BrokenLibraryFileSaysWhyItCouldNotBeLoaded) {
  // A file that is not a loadable object makes the load fail. The message ends with the loader's
  // own reason, so only its start is compared.
  WriteBytes(library, "kein ELF\n");
  EXPECT_FALSE(LoginZenrolZentral(access));
  EXPECT_TRUE(access.Fehler.startsWith(S("Zugriffs-Schnittstelle für Zenrolzentral \"") + library +
                                       S("\" konnte nicht geladen werden: ")))
      << access.Fehler.toStdString();
  EXPECT_FALSE(IsZenrolUALoaded());
}

// Without a loaded library the calls answer 0, -1 or an empty string.
TEST_F(ZenrolUATest, CallsWithoutALoadedLibraryGiveTheNeutralAnswers) {
  UnloadZenrolUA();
  EXPECT_EQ(CallZenrolUACheckLogin(S("123456"), S("lehrer"), S("x")), 0);
  EXPECT_EQ(CallZenrolUAInt("ZenrolUA_Schulnr"), -1);
  EXPECT_EQ(CallZenrolUAStr("ZenrolUA_ConnectionString"), QString());

  // A relative path is never handed to dlopen.
  SetZenrolUAPfad(S("ZenrolUAzentral.dll"));
  QString reason;
  EXPECT_FALSE(LoadZenrolUA(&reason));
  EXPECT_FALSE(IsZenrolUALoaded());
  EXPECT_TRUE(reason.contains(S("Der Pfad ist nicht absolut."))) << reason.toStdString();

  // Loaded, a missing export still answers neutrally.
  SetZenrolUAPfad(library);
  // With the library loaded, asking for a name it does not export gives the same neutral answers.
  ASSERT_TRUE(LoadZenrolUA());
  EXPECT_EQ(CallZenrolUAInt("ZenrolUA_GibtEsNicht"), -1);
  EXPECT_EQ(CallZenrolUAStr("ZenrolUA_GibtEsNicht"), QString());
  UnloadZenrolUA();
}

TEST_F(ZenrolUATest, PasswordOfTheLibrarysConnectionStringNeverShows) {
  // A server that is not there: the error text must not carry the password.
  set("FAKE_ZENROLUA_CS",
      "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=z;CommLog=0;UID=kib;PWD={Sehr-Geheim-99}");
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(OpenZenrolDB(access, true)) << "a failed open is reported even when silent";
  ASSERT_EQ(script.shown().size(), 1);
  const auto& d = script.shown().first();
  EXPECT_EQ(d.instruction, S("Zenrol-Datenbank konnte nicht geöffnet werden"));
  // Title, instruction, content and details are searched together, so the password must appear in
  // none of them.
  EXPECT_FALSE((d.title + d.instruction + d.content + d.details).contains(S("Sehr-Geheim-99")));
  EXPECT_FALSE(IsZenrolDBConnected());
}

}  // namespace
