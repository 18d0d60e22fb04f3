#include "zenrol/ZenrolUA.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "core/settings/ZenrolFolders.h"
#include "zenrol/TrustedFile.h"
#include "zenrol/ZenrolUAApi.h"

using namespace Qt::StringLiterals;

namespace {

QString g_path;
void* g_handle = nullptr;

// Texts returned by the library are cut at this size; a longer one is no
// connection string or folder but a broken library.
constexpr int32_t kMaxText = 1 << 20;

bool IsSchulNummer(int nr) { return nr >= 100000 && nr <= 999999; }

void* resolve(const char* name) { return g_handle ? dlsym(g_handle, name) : nullptr; }

QString schnittstelle(const QString& path) { return u"Zugriffs-Schnittstelle für Zenrolzentral \""_s + path + u'"'; }

// The password must not linger in memory longer than the call.
void wipe(QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  volatile char* p = bytes.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) p[i] = 0;
}

// The library's file in `dir`: the exact name first, else the same name in
// another case (the Windows installation does not care about case).
QString findLibrary(const QString& dir) {
  const QString exact = dir + QString::fromLatin1(kZenrolUADateiname);
  if (QFileInfo::exists(exact)) return exact;
  const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& f : files)
    if (f.compare(QString::fromLatin1(kZenrolUADateiname), Qt::CaseInsensitive) == 0) return dir + f;
  return exact;
}

}  // namespace

QString ZenrolUAPfad() { return g_path; }

void SetZenrolUAPfad(const QString& path) { g_path = path; }

bool IsZenrolUALoaded() { return g_handle != nullptr; }

QString CheckZenrolUAFile(const QString& path) {
  const kib::TrustedFile file(path, true);
  if (file.ok()) return QString();
  if (file.missing()) return schnittstelle(path) + u" nicht gefunden!"_s;
  return schnittstelle(path) + u" wird nicht geladen: "_s + file.reason();
}

void UnloadZenrolUA() {
  if (g_handle) dlclose(g_handle);
  g_handle = nullptr;
}

bool LoadZenrolUA(QString* reason) {
  UnloadZenrolUA();
  auto refuse = [reason](const QString& why) {
    if (reason) *reason = why;
    return false;
  };
  if (reason) reason->clear();
  // dlopen searches the library path for a bare or relative name; only the
  // one file in the Zenrol folder may ever be loaded.
  if (g_path.isEmpty() || !QDir::isAbsolutePath(g_path))
    return refuse(schnittstelle(g_path) + u" wird nicht geladen: Der Pfad ist nicht absolut."_s);
  // The checks are made on the opened file and dlopen maps that very file
  // through its descriptor: nobody can swap it in between.
  const kib::TrustedFile file(g_path, true);
  if (!file.ok())
    return refuse(file.missing() ? schnittstelle(g_path) + u" nicht gefunden!"_s
                                 : schnittstelle(g_path) + u" wird nicht geladen: "_s + file.reason());
  dlerror();
  g_handle = dlopen(QFile::encodeName(file.descriptorPath()).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!g_handle) {
    const char* err = dlerror();
    return refuse(schnittstelle(g_path) + u" konnte nicht geladen werden: "_s +
                  QString::fromLocal8Bit(err ? err : "unbekannter Fehler"));
  }
  auto init = reinterpret_cast<ZenrolUA_BoolFn>(resolve("ZenrolUA_Init"));
  if (!init) return false;
  return (init() & 0xff) != 0;
}

int CallZenrolUACheckLogin(const QString& schulNr, const QString& user, const QString& password) {
  auto fn = reinterpret_cast<ZenrolUA_CheckLoginFn>(resolve("ZenrolUA_CheckLoginParams"));
  if (!fn) return 0;
  const QByteArray s = schulNr.toUtf8();
  const QByteArray u = user.toUtf8();
  QByteArray p = password.toUtf8();
  const int result = fn(s.constData(), u.constData(), p.constData());
  wipe(p);
  return result;
}

int CallZenrolUAInt(const char* exportName) {
  auto fn = reinterpret_cast<ZenrolUA_IntFn>(resolve(exportName));
  if (!fn) return -1;
  return fn();
}

QString CallZenrolUAStr(const char* exportName) {
  auto fn = reinterpret_cast<ZenrolUA_StrFn>(resolve(exportName));
  if (!fn) return QString();
  QByteArray buffer(256, '\0');
  int32_t length = fn(buffer.data(), int32_t(buffer.size()));
  if (length < 0) return QString();
  if (length >= buffer.size()) {
    if (length >= kMaxText) length = kMaxText - 1;
    buffer = QByteArray(length + 1, '\0');
    if (fn(buffer.data(), int32_t(buffer.size())) < 0) return QString();
  }
  buffer[buffer.size() - 1] = '\0';  // whatever the library did
  return QString::fromUtf8(buffer.constData(), qsizetype(std::strlen(buffer.constData())));
}

bool LoginZenrolZentral(tZenrolZugriff& access) {
  const QString dir = GetZenrolDir();
  // A relative folder would depend on the working folder of the moment.
  if (!dir.isEmpty() && !QDir::isAbsolutePath(dir)) {
    access.Fehler = schnittstelle(dir + QString::fromLatin1(kZenrolUADateiname)) +
                    u" wird nicht geladen: Der Zenrol-Ordner ist kein absoluter Pfad."_s;
    return false;
  }
  const QString path = dir.isEmpty() ? QString::fromLatin1(kZenrolUADateiname) : findLibrary(dir);
  if (dir.isEmpty() || !QFileInfo::exists(path)) {
    access.Fehler = schnittstelle(path) + u" nicht gefunden!"_s;
    return false;
  }
  // A central access is configured only with a six-character school number.
  if (access.ZentralUser.SchulNr.isEmpty() || access.ZentralUser.SchulNr.size() != 6) {
    access.Fehler = u"Zenrolzentral-Zugriff: Schulnummer nicht festgelegt!"_s;
    return false;
  }
  if (access.ZentralUser.B_LoginName.isEmpty()) {
    access.Fehler = u"Zenrolzentral-Zugriff: Benutzername nicht festgelegt!"_s;
    return false;
  }

  access.Fehler.clear();
  access.ZenrolDir.clear();
  access.CS.clear();
  access.Intern_CS.clear();
  UnloadZenrolUA();
  SetZenrolUAPfad(path);

  QString reason;
  if (!LoadZenrolUA(&reason)) {
    access.Fehler = IsZenrolUALoaded() ? CallZenrolUAStr("ZenrolUA_ErrorMessage") : QString();
    // An empty reason would leave the user with a bare "Fehler beim Zugriff".
    if (access.Fehler.isEmpty())
      access.Fehler = !reason.isEmpty()
                          ? reason
                          : u"Zenrolzentral-Zugriff: Die Zugriffs-Schnittstelle konnte nicht initialisiert werden!"_s;
    UnloadZenrolUA();
    return false;
  }

  const QString configuredSchulNr = access.ZentralUser.SchulNr;
  const QString previousEigner = access.SchulNrEigner;
  bool ok =
      (CallZenrolUACheckLogin(access.ZentralUser.SchulNr, access.ZentralUser.B_LoginName, access.ZentralUser.B_PW) &
       0xff) != 0;
  if (ok) {
    access.ZenrolDir = CallZenrolUAStr("ZenrolUA_ZenrolVerzeichnis");
    access.CS = CallZenrolUAStr("ZenrolUA_ConnectionString");
    access.Intern_CS = CallZenrolUAStr("ZenrolUA_ConnectionStringIntern");
    const int eigner = CallZenrolUAInt("ZenrolUA_Schulnr");
    access.SchulNrEigner = QString::number(eigner);
    access.GroupDir = CallZenrolUAStr("ZenrolUA_GroupDir");
    access.PrivateDir = CallZenrolUAStr("ZenrolUA_PrivateDir");
    access.KeytabsDir = CallZenrolUAStr("ZenrolUA_KeytabsDir");
    access.ZentralUser.B_Privileges = CallZenrolUAStr("ZenrolUA_UserPrivileges");
    access.ZentralUser.B_Name = CallZenrolUAStr("ZenrolUA_UserName");
    const int schulNr = CallZenrolUAInt("ZenrolUA_Schulnr");
    access.ZentralUser.SchulNr = QString::number(schulNr);
    // Every owner condition and school-number check relies on six digits:
    // anything else is no usable sign-in.
    if (!IsSchulNummer(eigner) || !IsSchulNummer(schulNr)) {
      access.Fehler =
          u"Zenrolzentral-Zugriff: Die Zugriffs-Schnittstelle meldet die Schulnummer %1; erwartet wird "
          u"eine sechsstellige Zahl."_s.arg(IsSchulNummer(eigner) ? schulNr : eigner);
      access.CS.clear();
      access.Intern_CS.clear();
      access.ZentralUser.SchulNr = configuredSchulNr;  // the stored access keeps its number
      access.SchulNrEigner = previousEigner;
      ok = false;
    }
  } else {
    access.Fehler = access.ZentralUser.SchulNr + u": Zenrolzentral-Zugriff: Benutzername oder Passwort falsch!"_s;
  }
  UnloadZenrolUA();
  return ok;
}
