/*
 * Builds a demo data tree under svFolder/Kibano/ and points the global KibDat folder paths into
 * it. It then creates, only where the file is not there yet, the planning-file template, a
 * planning file for the school's year and section filled from the demo school's tables, and a
 * course profile. When reading Kibano.INI reports it as new, the Zenrol access is set to the given
 * Zenrol file and the school's owner number, and one demo user's settings are written. The first
 * failing step returns false and leaves its message in *error when error is not null.
 */
#include "tools/demobase/DemoBase.h"

#include <QDir>
#include <QFileInfo>

#include "core/base/FileAccess.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Rights.h"
#include "core/settings/SettingsFiles.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "core/store/Schema.h"
#include "platform/SqlDb.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"

namespace kib::demoschool {

namespace {
// Lets each failure path report and return in one statement; a null error pointer just drops the
// message.
bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}
}  // namespace

bool PrepareDemoBase(const QString& svFolder, const QString& zenrolFile, const School& school, QString* error) {
  tKibDat& K = KibDat;
  const QString sv = QDir(svFolder).absolutePath() + QStringLiteral("/Kibano/");
  // The empty entry creates the Kibano folder itself before its subfolders; a folder that cannot
  // be made stops the setup and names its full path.
  for (const char* sub :
       {"", "DB/", "Ini/", "Temp/", "Prot/", "Archiv/", "Reports/", "Profile/", "Vorlagen/", "Hilfe/"})
    if (!CreateDataFolder(sv + QLatin1String(sub))) return fail(error, QStringLiteral("Ordner ") + sv + sub);
  K.SVPath = sv;
  K.DBPath = sv + QStringLiteral("DB/");
  K.IniPath = sv + QStringLiteral("Ini/");
  K.ProfilPath = sv + QStringLiteral("Profile/");
  K.VorlagenPath = sv + QStringLiteral("Vorlagen/");

  const QString vorlage = K.VorlagenPath + QLatin1String(kDBVorlage);
  try {
    // An existing template is kept; only a missing one is built, and a database error while
    // building it becomes the returned message.
    if (!QFileInfo::exists(vorlage)) CreateKibDBVorlage(vorlage);
  } catch (const kib::SqlError& e) {
    return fail(error, e.message());
  }

  const QString plan = K.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(school.schuljahr).arg(school.abschnitt);
  // An existing planning file, for example from an earlier run, is left as it is, and its access
  // rights are set only on the file made here.
  if (!QFileInfo::exists(plan)) {
    if (!WriteSqliteFile(plan, KibDBSchemaSql(), PlanningTables(school), error)) return false;
    if (!ApplyFileAccess(plan, TFileAccess::Shared)) return fail(error, QStringLiteral("Rechte von ") + plan);
  }

  TKursProfil profil;
  profil.KursArten = QString::fromLatin1(kDemoKursarten);
  profil.ASDJahrgaenge = QStringLiteral("alle");
  profil.UserList = QStringLiteral("alle");
  profil.WunschModus = true;
  const QString profilDatei = K.ProfilPath + QStringLiteral("Wahlpflicht.kpp");
  if (!QFileInfo::exists(profilDatei) && !WriteProfilDatei(profilDatei, profil))
    return fail(error, QStringLiteral("Profildatei ") + profilDatei);

  bool neu = false;
  if (!ReadKibanoIni(K, neu)) return fail(error, QStringLiteral("Kibano.INI nicht lesbar"));
  // Only a newly created INI gets the demo access and user settings, so a second run keeps
  // settings changed in between.
  if (!neu) return true;
  K.AdminDaten.ZenrolZugriff.ZugriffTyp = ztMDB;
  K.AdminDaten.ZenrolZugriff.DBDateiname = QFileInfo(zenrolFile).absoluteFilePath();
  K.AdminDaten.SchulNummerChecked = QString::number(school.schulnrEigner);
  if (!WriteKibanoIni(K)) return fail(error, QStringLiteral("Kibano.INI nicht geschrieben"));

  // The user record is cleared before and after writing, so only the demo login and the values
  // read from the INI defaults go into the user file, and nothing of it stays in KibDat.
  ClearBenutzerdaten(K.BenutzerDaten);
  K.BenutzerDaten.B_LoginName = QString::fromLatin1(kDemoLogin);
  ReadBenutzerIniDefaults(K);
  K.SchulDaten.Schuljahr = school.schuljahr;
  K.SchulDaten.Abschnitt = school.abschnitt;
  K.KursProfil = profil;
  const bool ok = WriteBenutzerIni(K);
  ClearBenutzerdaten(K.BenutzerDaten);
  // A failed write still reaches the clearing above and only then turns into false with a message.
  return ok || fail(error, QStringLiteral("Benutzereinstellungen nicht geschrieben"));
}

}  // namespace kib::demoschool
