#include "core/settings/StartSwitchesFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/settings/PasswordPolicy.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

namespace {

const QString kSep = QStringLiteral("/");

QString workingFolder() { return EnsureSuffix(kSep, QDir::currentPath()); }

// In single quotes, inner single quotes doubled.
QString quoted(const QString& text) {
  QString inner = text;
  inner.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }
bool isDir(const QString& path) { return QFileInfo(path).isDir(); }

// One level only: a folder whose parent is missing stays missing, and the
// first file operation in it reports the failure. A data folder is open to
// the group of staff accounts that share the base folder.
void makeFolder(const QString& folder) {
  if (isDir(folder)) return;
  if (!isDir(QFileInfo(QDir::cleanPath(folder)).absolutePath()) || !CreateDataFolder(folder))
    qWarning("Kibano: folder %s could not be created", qUtf8Printable(folder));
}

void reportMissing(const QString& title, const QString& instruction, const QString& file, const QString& folder) {
  ShowTaskDialog(title, instruction,
                 QStringLiteral("Kopieren Sie die Datei ") + quoted(file) + QStringLiteral(" nach ") + quoted(folder),
                 mtError, mbOK);
}

// Takes the rest of the argument after the first marker; the argument is
// used up then.
bool takeMarker(QString& arg, const QString& marker, QString& field) {
  const qsizetype at = arg.indexOf(marker);
  if (at < 0) return false;
  field = arg.mid(at + marker.size());
  arg.clear();
  return true;
}

bool takeWord(QString& arg, const char* word) {
  if (arg.toUpper() != QLatin1String(word)) return false;
  arg.clear();
  return true;
}

// The start password from the environment, taken once: the variable is
// removed, and its text is overwritten first, since the process's start
// environment (/proc/<pid>/environ) still shows the original bytes after an
// unsetenv. Null when the variable is not set.
std::optional<QString> takePasswordVariable() {
  char* value = std::getenv(kStartPasswordVariable);
  if (!value) return std::nullopt;
  const QString text = QString::fromLocal8Bit(value);
  std::memset(value, 0, std::strlen(value));
  ::unsetenv(kStartPasswordVariable);
  return text;
}

}  // namespace

void ReadStartParameter() {
  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  ReadStartParameter(args);
}

void ReadStartParameter(const QStringList& args) {
  KibDat.KibPath = workingFolder();
  KibDat.SVPath.clear();
  KibDat.IniPath.clear();
  KibDat.DBPath.clear();
  KibDat.TempPath.clear();
  KibDat.VorlagenPath.clear();
  KibDat.ProtPath.clear();
  KibDat.ArchivPath.clear();
  KibDat.HelpPath.clear();
  KibDat.OhneZenrolZugriff = false;
  WebUpdateAktiv = true;
  KibDat.StartBN.clear();
  KibDat.StartPW.clear();

  bool passwordSwitch = false;
  for (QString arg : args) {
    if (takeWord(arg, "OFFLINE")) KibDat.OhneZenrolZugriff = true;
    if (takeWord(arg, "OHNEZENROL")) KibDat.OhneZenrolZugriff = true;
    if (takeWord(arg, "KEINZENROL")) KibDat.OhneZenrolZugriff = true;
    if (takeWord(arg, "NOUPDATE")) WebUpdateAktiv = false;
    takeMarker(arg, QStringLiteral("BN="), KibDat.StartBN);
    if (takeMarker(arg, QStringLiteral("PW="), KibDat.StartPW)) passwordSwitch = true;
    takeMarker(arg, QStringLiteral("SV="), KibDat.SVPath);
    takeMarker(arg, QStringLiteral("ZZSN="), KibDat.ZZSN);
  }
  // The environment first, so that it never shows in the process list;
  // PW= (visible to every account) still works for old start scripts.
  if (const auto pw = takePasswordVariable(); pw && !passwordSwitch) KibDat.StartPW = *pw;
  // The sign-in form takes no more, so a longer switch could never sign in
  // as given.
  KibDat.StartPW.truncate(kPasswordMaxLength);
}

bool InitPfade(bool central, QString* refusal) {
  tKibDat& K = KibDat;
  K.KibPath = workingFolder();
  K.SVPath = BasisVerzeichnis();

  makeFolder(K.SVPath);
  const struct {
    QString tKibDat::*field;
    const char* name;
  } kFolders[] = {
      {&tKibDat::DBPath, "DB/"},          {&tKibDat::IniPath, "Ini/"},       {&tKibDat::TempPath, "Temp/"},
      {&tKibDat::ProtPath, "Prot/"},      {&tKibDat::ArchivPath, "Archiv/"}, {&tKibDat::ReportPath, "Reports/"},
      {&tKibDat::ProfilPath, "Profile/"},
  };
  for (const auto& f : kFolders) {
    K.*(f.field) = K.SVPath + QLatin1String(f.name);
    makeFolder(K.*(f.field));
    if (f.field != &tKibDat::TempPath) continue;
    // Sticky, so that no other account of the group can move an account's
    // own folder below aside and put a link in its place. A shared Temp/ of
    // another account is left as it is; its owner's start makes it sticky.
    MakeFolderSticky(K.*(f.field));
    // Another account of the group could put a link at a fixed export name
    // in the shared folder, or rename the shared folders above it; the
    // exports go to a folder of this account that no other can reach.
    K.TempPath = PreparePrivateTempFolder(K.TempPath, refusal);
    if (K.TempPath.isEmpty()) return false;
  }

  const QString zentralTitel = QStringLiteral("Kibano - Zenrolzentral");
  const QString kibanoTitel = QStringLiteral("Kibano");
  const QString dbVorlageFehlt = QStringLiteral("Datenbankvorlage nicht gefunden");
  if (central) {
    K.VorlagenPath = GetZenrolDir() + QStringLiteral("Vorlagen/");
    if (isDir(K.VorlagenPath)) {
      const struct {
        const char* file;
        QString instruction;
      } kTemplates[] = {
          {kDBVorlage, dbVorlageFehlt},
          {kKlassenReportVorlage, QStringLiteral("Report-Vorlage nicht gefunden")},
          {kKursReportVorlage, QStringLiteral("Report-Vorlage nicht gefunden")},
      };
      for (const auto& t : kTemplates) {
        const QString file = QString::fromLatin1(t.file);
        if (!isFile(K.VorlagenPath + file)) reportMissing(zentralTitel, t.instruction, file, K.VorlagenPath);
      }
      const QString reports = K.VorlagenPath + QStringLiteral("Reports/Kibano/");
      if (isDir(reports)) CopyFilesByMask(reports, K.ReportPath, QStringLiteral("*.*"), false, false);
    } else {
      ShowTaskDialog(kibanoTitel, QStringLiteral("Zenrolzentral - Vorlagenordner nicht vorhanden"),
                     QStringLiteral("Der Zenrolzentral - Vorlagenordner ") + quoted(K.VorlagenPath) +
                         QStringLiteral(" wurde nicht gefunden!"),
                     mtError, mbOK);
    }
  } else {
    K.VorlagenPath = K.SVPath + QStringLiteral("Vorlagen/");
    makeFolder(K.VorlagenPath);
    const QString file = QString::fromLatin1(kDBVorlage);
    if (!isFile(K.VorlagenPath + file)) reportMissing(kibanoTitel, dbVorlageFehlt, file, K.VorlagenPath);
  }

  const QString zenrolDir = GetZenrolDir();
  const QString internDB = QString::fromLatin1(kZenrolInternDB);
  K.AdminDaten.ZenrolZugriff.Intern_DBDateiname =
      (!zenrolDir.isEmpty() && isFile(zenrolDir + internDB)) ? zenrolDir + internDB : K.SVPath + internDB;

  if (central) {
    K.HelpPath = GetZenrolDir() + QStringLiteral("Hilfe/Module/");
    const QString start = QString::fromLatin1(kHilfeStartseite);
    if (!isFile(K.HelpPath + start))
      reportMissing(zentralTitel, QStringLiteral("Hilfedatei nicht gefunden"), start, K.HelpPath);
  } else {
    K.HelpPath = K.SVPath + QStringLiteral("Hilfe/");
    makeFolder(K.HelpPath);
  }
  return true;
}

QString BasisVerzeichnis() {
  const QString kibPath = workingFolder();
  if (KibDat.SVPath.isEmpty()) return kibPath;
  // Anchored at the start folder, so a later change of the working folder
  // cannot move the data tree.
  QString sv = KibDat.SVPath;
  if (QDir::isRelativePath(sv)) sv = kibPath + sv;
  return EnsureSuffix(kSep, sv) + QStringLiteral("Kibano/");
}
