#include "core/settings/SettingsFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <memory>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/TextFileEncryption.h"
#include "core/settings/WindowState.h"
#include "core/settings/ZenrolFolders.h"
#include "platform/KibIniFile.h"

using kib::KibIniFile;
using namespace Qt::Literals::StringLiterals;

namespace {

// Settings files whose last read failed. Writing one of them would replace
// settings the program never saw, so it waits for a successful read.
QSet<QString>& UnreadFiles() {
  static QSet<QString> files;
  return files;
}

QString FileKey(const QString& fn) { return QFileInfo(fn).absoluteFilePath(); }

void Report(const QString& fn, const QString& reason) {
  ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Fehler beim Zugriff auf ") + fn, reason, mtError, mbOK);
}

// Why the file cannot be used now (in use, a folder, not to be opened);
// empty when it is missing or free.
QString UseProblem(const QString& fn) {
  QString reason;
  const TFileUse use = GetFileUse(fn, &reason);
  return use == TFileUse::Missing || use == TFileUse::Free ? QString() : reason;
}

// The global file is shared by the staff accounts of the base folder, the
// per-user file belongs to one account.
std::unique_ptr<KibIniFile> OpenIni(const QString& fn, TFileAccess access) {
  auto ini = std::make_unique<KibIniFile>(fn, GetCryptKey1());
  ini->setFilePermissions(FileAccessPermissions(access));
  return ini;
}

// Reading failed: report it and hold back writes of that file.
bool ReadFailed(const QString& fn, const QString& reason) {
  UnreadFiles().insert(FileKey(fn));
  Report(fn, reason + QString::fromUtf8("\n\nDie Einstellungen dieser Datei werden nicht übernommen "
                                        "und nicht gespeichert."));
  return false;
}

// Opens a settings file for reading. A damaged file is set aside and the
// returned object is empty, as for a missing file. Null when the file must
// not be read.
std::unique_ptr<KibIniFile> OpenForRead(const QString& fn, bool& setAside, TFileAccess access) {
  setAside = false;
  if (const QString problem = UseProblem(fn); !problem.isEmpty()) {
    ReadFailed(fn, problem);
    return nullptr;
  }
  auto ini = OpenIni(fn, access);
  if (ini->state() == KibIniFile::State::Unreadable) {
    ReadFailed(fn, QStringLiteral("Die Datei kann nicht gelesen werden: ") + ini->errorString());
    return nullptr;
  }
  if (ini->state() == KibIniFile::State::Damaged) {
    const QString why = ini->errorString();
    const QString bad = KibIniFile::KeepDamagedFile(fn);
    if (bad.isEmpty()) {
      ReadFailed(fn, why + QString::fromUtf8("\n\nDie beschädigte Datei konnte nicht beiseitegelegt werden "
                                             "und bleibt unverändert."));
      return nullptr;
    }
    Report(fn, why + QString::fromUtf8("\n\nDie beschädigte Datei wurde aufbewahrt als:\n") + bad +
                   QString::fromUtf8("\n\nEs gelten die Standardeinstellungen."));
    setAside = true;
    ini = OpenIni(fn, access);
  }
  UnreadFiles().remove(FileKey(fn));
  return ini;
}

// Opens a settings file for writing, keeping keys the program does not know.
// Null when it must not be written.
std::unique_ptr<KibIniFile> OpenForWrite(const QString& fn, TFileAccess access) {
  if (UnreadFiles().contains(FileKey(fn))) return nullptr;  // reported when reading
  if (const QString problem = UseProblem(fn); !problem.isEmpty()) {
    Report(fn, problem + QString::fromUtf8("\n\nDie Einstellungen wurden nicht gespeichert."));
    return nullptr;
  }
  auto ini = OpenIni(fn, access);
  if (ini->state() == KibIniFile::State::Unreadable) {
    Report(fn, QStringLiteral("Die Datei kann nicht gelesen werden: ") + ini->errorString() +
                   QString::fromUtf8("\n\nDie Einstellungen wurden nicht gespeichert."));
    return nullptr;
  }
  if (ini->state() == KibIniFile::State::Damaged) {
    const QString why = ini->errorString();
    const QString bad = KibIniFile::KeepDamagedFile(fn);
    if (bad.isEmpty()) {
      Report(fn, why + QString::fromUtf8("\n\nDie Einstellungen wurden nicht gespeichert."));
      return nullptr;
    }
    Report(fn, why + QString::fromUtf8("\n\nDie beschädigte Datei wurde aufbewahrt als:\n") + bad);
    ini = OpenIni(fn, access);
  }
  return ini;
}

bool Flush(KibIniFile& ini) {
  if (ini.UpdateFile()) return true;
  Report(ini.fileName(), QStringLiteral("Die Datei kann nicht geschrieben werden: ") + ini.errorString());
  return false;
}

// --- passwords -----------------------------------------------------------

// A password is kept as its hash: clear text (never written by this
// program) is hashed on reading and so written back as a hash.
QString StoredPassword(const QString& value) {
  if (value.isEmpty() || IsPasswordHash(value)) return value;
  return HashPassword(value);
}

// A missing or empty password is the start password (hashed once for all).
void StartPasswordsForEmpty(tAdmindaten& admin) {
  QString startHash;
  auto fill = [&startHash](QString& pw) {
    if (!pw.isEmpty()) return;
    if (startHash.isEmpty()) startHash = HashPassword(KibConf().StartPasswort);
    pw = startHash;
  };
  fill(admin.AdminPasswort);
  for (tIntBenutzer& b : admin.IntBenutzer) fill(b.PW);
}

template <class Field>
SettingRow<tKibDat> PasswordSetting(const QString& section, const QString& key, Field field) {
  return AccessorSetting<tKibDat>(
      section, key, QString(), [field](const tKibDat& d) { return StoredPassword(field(d)); },
      [field](tKibDat& d, const QString& v) { field(d) = StoredPassword(v); });
}

QString AuswahlfelderText(const tKibDat& dat) {
  // Before the list was first built from the setting, the setting is current.
  if (dat.lstKursAuswahlFelder.isEmpty()) return dat.sKursAuswahlFelder;
  return KursAuswahlFelderToString(dat.lstKursAuswahlFelder);
}

const QString kSchule = u"Schule"_s;
const QString kAllgemein = u"Allgemein"_s;

SettingRow<tKibDat> AuswahlfelderSetting(SettingFlow flow) {
  return AccessorSetting<tKibDat>(
      kAllgemein, u"Auswahlfelder"_s, QString(), AuswahlfelderText,
      [](tKibDat& d, const QString& v) { d.sKursAuswahlFelder = v; }, flow);
}

// --- per-user file ---------------------------------------------------------

struct WindowSection {
  const char16_t* section;
  tFormular tKibDat::*field;
};

// No default position or size: without a stored geometry a window opens on
// its screen at a share of it (a dialog at its size hint), centred on its
// parent, and the main window takes its screen.
const WindowSection kWindows[] = {
    {u"Formularfenster", &tKibDat::Formularfenster},
    {u"KursVWFenster", &tKibDat::KursVWFenster},
    {u"ZenrolAbgleichFenster", &tKibDat::ZenrolAbgleichFenster},
    {u"OptimierungsFenster", &tKibDat::OptimierungsFenster},
    {u"StatFenster", &tKibDat::StatFenster},
    {u"SchuelerKurseFenster", &tKibDat::SchuelerKurseFenster},
    {u"SLupeFormularfenster", &tKibDat::SLupeFormularfenster},
    {u"KlassenWuenscheFenster", &tKibDat::KlassenWuenscheFenster},
    {u"AuswahlFenster", &tKibDat::AuswahlFenster},
    {u"ExplorerdruckFenster", &tKibDat::ExplorerdruckFenster},
    {u"ReportExplorerfenster", &tKibDat::ReportExplorerfenster},
    {u"UVFenster", &tKibDat::UVFenster},
    {u"UnterrichtsFenster", &tKibDat::UnterrichtsFenster},
    {u"KWImportFenster", &tKibDat::KWImportFenster},
};

constexpr int kFarbeGefuellt = 65280;
constexpr int kFarbeUeberfuellt = 255;
constexpr int kFarbeZuwenig = 65535;
constexpr int kZeilenwechselFarbe = 16448250;
constexpr int kMarkierungsbalkenFarbe = 11271930;

void ReadBenutzerValues(tKibDat& dat, const KibIniFile& ini) {
  ReadSettings(BenutzerIniSettings(), dat, ini);
  for (const WindowSection& w : kWindows) CheckFormular(dat.*(w.field), 0, 0);
  tParameter& p = dat.Parameter;
  // Black rows would hide the text: a stored 0 means the colour was never set.
  if (p.ZeilenwechselFarbe == 0) p.ZeilenwechselFarbe = kZeilenwechselFarbe;
  if (p.MarkierungsbalkenFarbe == 0) p.MarkierungsbalkenFarbe = kMarkierungsbalkenFarbe;
}

// The per-user file may be read or written only inside an existing folder,
// under a valid name.
bool UsableFileName(const QString& fn) {
  return !fn.isEmpty() && QFileInfo(QFileInfo(fn).absolutePath()).isDir() && IsValidFilePath(fn);
}

}  // namespace

const SettingTable<tKibDat>& KibanoIniSettings() {
  static const SettingTable<tKibDat> rows = [] {
    const QString admin = u"Admin"_s;
    const QString benutzer = u"Benutzerdaten"_s;
    const QString zenrol = u"Zenrol"_s;
    SettingTable<tKibDat> t = {
        PasswordSetting(
            admin, u"Admin-Passwort"_s, [](auto& d) -> auto& { return d.AdminDaten.AdminPasswort; }),
        Setting(admin, u"SchulNummerChecked"_s, At<&tKibDat::AdminDaten, &tAdmindaten::SchulNummerChecked>, QString()),
    };
    for (int i = 0; i < static_cast<int>(tAdmindaten().IntBenutzer.size()); ++i) {
      const QString n = QString::number(i + 1);
      // A user never named is called by the key itself.
      t.append(AccessorSetting<tKibDat>(
          benutzer, u"BN"_s + n, u"BN"_s + n, [i](const tKibDat& d) { return d.AdminDaten.IntBenutzer[i].BN; },
          [i](tKibDat& d, const QString& v) { d.AdminDaten.IntBenutzer[i].BN = v; }));
      t.append(PasswordSetting(
          benutzer, u"PW"_s + n, [i](auto& d) -> auto& { return d.AdminDaten.IntBenutzer[i].PW; }));
      t.append(AccessorSetting<tKibDat>(
          benutzer, u"UV"_s + n, false, [i](const tKibDat& d) { return d.AdminDaten.IntBenutzer[i].UV; },
          [i](tKibDat& d, bool v) { d.AdminDaten.IntBenutzer[i].UV = v; }));
    }
    t += SettingTable<tKibDat>{
        // A number of no access kind is the data-link file.
        AccessorSetting<tKibDat>(
            zenrol, u"ZenrolZugriffTyp"_s, int(ztUDL),
            [](const tKibDat& d) { return int(d.AdminDaten.ZenrolZugriff.ZugriffTyp); },
            [](tKibDat& d, int typ) {
              d.AdminDaten.ZenrolZugriff.ZugriffTyp =
                  (typ == ztMDB || typ == ztZentral) ? static_cast<tZenrolZugriffTyp>(typ) : ztUDL;
            }),
        // A file that is missing now (a network drive not mounted yet) keeps
        // its name: the start names it, the access dialog shows it, and
        // saving the dialog does not lose it.
        Setting(zenrol, u"Zenrol-Datei"_s,
                At<&tKibDat::AdminDaten, &tAdmindaten::ZenrolZugriff, &tZenrolZugriff::DBDateiname>, QString()),
        Setting(zenrol, u"DB-Benutzer"_s,
                At<&tKibDat::AdminDaten, &tAdmindaten::ZenrolZugriff, &tZenrolZugriff::DBUser, &tDBUser::B_LoginName>,
                QString()),
        Setting(zenrol, u"DB-Passwort"_s,
                At<&tKibDat::AdminDaten, &tAdmindaten::ZenrolZugriff, &tZenrolZugriff::DBUser, &tDBUser::B_PW>,
                QString()),
        Setting(kSchule, u"SchulNr"_s, At<&tKibDat::SchulDaten, &tZenroldaten::SchulNr>, -1),
        Setting(kSchule, u"SchulNrEigner"_s, At<&tKibDat::SchulDaten, &tZenroldaten::SchulNrEigner>, -1),
        Setting(kSchule, u"PlanungsModus"_s, At<&tKibDat::SchulDaten, &tZenroldaten::PlanungsModus>, false),
        AuswahlfelderSetting(SettingFlow::ReadWrite),
    };
    return t;
  }();
  return rows;
}

const SettingTable<tKibDat>& BenutzerIniSettings() {
  static const SettingTable<tKibDat> rows = [] {
    SettingTable<tKibDat> t;
    for (const WindowSection& w : kWindows) {
      AppendSection(t, FormularSettings(), w.field, QString::fromUtf16(w.section), tFormular());
      // The main window comes back maximised over its stored normal
      // geometry; a file without the key opens it at that geometry.
      if (w.field == &tKibDat::Formularfenster)
        t.append(AccessorSetting<tKibDat>(
            QString::fromUtf16(w.section), u"Maximiert"_s, false, [](const tKibDat&) { return MainWindowMaximised; },
            [](tKibDat&, bool v) { MainWindowMaximised = v; }));
    }
    const QString lupe = u"Schülerlupe"_s;
    const QString einstellung = u"Einstellung"_s;
    const QString optimierung = u"Optimierung"_s;
    const QString uv = u"UV"_s;
    const QString darstellung = u"Darstellung"_s;
    const QString reportExplorer = u"ReportExplorer"_s;
    using L = tSchuelerLupeParameter;
    using P = tParameter;
    using U = tUVParameter;
    constexpr auto kLupe = &tKibDat::SchuelerLupeParameter;
    constexpr auto kParameter = &tKibDat::Parameter;
    constexpr auto kUVParameter = &tKibDat::UVParameter;
    t += SettingTable<tKibDat>{
        Setting(kSchule, u"Schuljahr"_s, At<&tKibDat::SchulDaten, &tZenroldaten::Schuljahr>, -1),
        Setting(kSchule, u"Abschnitt"_s, At<&tKibDat::SchulDaten, &tZenroldaten::Abschnitt>, -1),
        Setting(lupe, u"ZeigegbSchuelerInfo"_s, At<kLupe, &L::ZeigegbSchuelerInfo>, true),
        Setting(lupe, u"ZeigePCLeistungsdaten"_s, At<kLupe, &L::ZeigePCLeistungsdaten>, true),
        Setting(lupe, u"ZeigegbZAInfo"_s, At<kLupe, &L::ZeigegbZAInfo>, true),
        Setting(lupe, u"ZeigegbKurswahlen"_s, At<kLupe, &L::ZeigegbKurswahlen>, true),
        Setting(lupe, u"ZeigeChartVerteilung"_s, At<kLupe, &L::ZeigeChartVerteilung>, true),
        Setting(lupe, u"FensterSichtbar"_s, At<kLupe, &L::FensterSichtbar>, false),
        Setting(einstellung, u"KursprofilKursarten"_s, At<&tKibDat::KursProfil, &TKursProfil::KursArten>, QString()),
        Setting(einstellung, u"KursProfilASDJahrgaenge"_s, At<&tKibDat::KursProfil, &TKursProfil::ASDJahrgaenge>,
                QString()),
        Setting(einstellung, u"KursProfilUserList"_s, At<&tKibDat::KursProfil, &TKursProfil::UserList>, QString()),
        Setting(einstellung, u"KursProfilWunschModus"_s, At<&tKibDat::KursProfil, &TKursProfil::WunschModus>, true),
        Setting(einstellung, u"LoeschenBestaetigen"_s, At<kParameter, &P::LoeschenBestaetigen>, true),
        Setting(einstellung, u"GruppenProzesseBestaetigen"_s, At<kParameter, &P::GruppenProzesseBestaetigen>, true),
        Setting(einstellung, u"KurswahlhinweiseAnzeigen"_s, At<kParameter, &P::KurswahlhinweiseAnzeigen>, true),
        Setting(einstellung, u"DoppelKlickFilter"_s, At<kParameter, &P::DoppelKlickFilter>, false),
        Setting(einstellung, u"ZenrolFarbenBenutzen"_s, At<kParameter, &P::ZenrolFarbenBenutzen>, false),
        Setting(einstellung, u"SichtbareKursWahlenSpalten"_s, At<&tKibDat::sSichtbareKursWahlenSpalten>, QString()),
        Setting(einstellung, u"SichtbareKursUebersichtSpalten"_s, At<&tKibDat::sSichtbareKursUebersichtSpalten>,
                QString()),
        Setting(optimierung, u"UeberfuellteKurseUmverteilen"_s, At<kParameter, &P::UeberfuellteKurseUmverteilen>, true),
        Setting(optimierung, u"KurseMitZuWenigWuenschenUmverteilen"_s,
                At<kParameter, &P::KurseMitZuWenigWuenschenUmverteilen>, true),
        Setting(uv, u"SichtbareFaecher"_s, At<kUVParameter, &U::SichtbareFaecher>, QString()),
        Setting(uv, u"SichtbareKlassen"_s, At<kUVParameter, &U::SichtbareKlassen>, QString()),
        Setting(uv, u"DoppelKlickModus"_s, At<kUVParameter, &U::DoppelKlickModus>, 1),
        Setting(uv, u"ZeigeZenrolBelegung"_s, At<kUVParameter, &U::ZeigeZenrolBelegung>, true),
        Setting(uv, u"KurseEinblenden"_s, At<kUVParameter, &U::KurseEinblenden>, false),
        Setting(uv, u"UVZeigeArt"_s, At<kUVParameter, &U::UVZeigeArt>, true),
        Setting(uv, u"UVZeigeKursart"_s, At<kUVParameter, &U::UVZeigeKursart>, true),
        Setting(uv, u"UVZeigeFachlehrer"_s, At<kUVParameter, &U::UVZeigeFachlehrer>, true),
        Setting(uv, u"UVZeigeZusatzlehrkraft"_s, At<kUVParameter, &U::UVZeigeZusatzlehrkraft>, true),
        Setting(uv, u"UVZeigeWochenstunden"_s, At<kUVParameter, &U::UVZeigeWochenstunden>, true),
        Setting(uv, u"UVZeigeWochenstdZusatzlehrkraft"_s, At<kUVParameter, &U::UVZeigeWochenstdZusatzlehrkraft>, true),
        Setting(darstellung, u"FarbeIstGefuellt"_s, At<kParameter, &P::clKursIstGefuellt>, kFarbeGefuellt),
        Setting(darstellung, u"FarbeIstUeberfuellt"_s, At<kParameter, &P::clKursIstUeberfuellt>, kFarbeUeberfuellt),
        Setting(darstellung, u"FarbeHatZuwenigWuensche"_s, At<kParameter, &P::clKursHatZuwenigWuensche>, kFarbeZuwenig),
        Setting(darstellung, u"KursWahlenFarbModus"_s, At<kParameter, &P::KursWahlenFarbModus>, 1),
        Setting(darstellung, u"ZeilenwechselFarbe"_s, At<kParameter, &P::ZeilenwechselFarbe>, kZeilenwechselFarbe),
        Setting(darstellung, u"MarkierungsbalkenFarbe"_s, At<kParameter, &P::MarkierungsbalkenFarbe>,
                kMarkierungsbalkenFarbe),
        Setting(darstellung, u"Design"_s, At<kParameter, &P::Design>, 6),
        Setting(darstellung, u"ZoomFaktor"_s, At<&tKibDat::ZoomFaktor>, 0),
        Setting(darstellung, u"BildschirmFont"_s, At<kParameter, &P::BildschirmFont>, u"Segoe UI"_s),
        // The last import file stays what it is until one is stored.
        Setting(u"Import"_s, u"KWImport-Para Dateiname"_s, At<kParameter, &P::KWImportPara, &tKWImportPara::FN>,
                kKeepValue),
        Setting(reportExplorer, u"Klassenreportdatei"_s, At<&tKibDat::Klassenreportdatei>, QString()),
        Setting(reportExplorer, u"Kursreportdatei"_s, At<&tKibDat::Kursereportdatei>, QString()),
        Setting(reportExplorer, u"KursReportSortierung"_s, At<&tKibDat::KursReportSortierung>, 0),
        // The selectable course fields belong to the shared file; the
        // per-user file keeps a copy for the user's own files and never
        // takes it back.
        AuswahlfelderSetting(SettingFlow::WriteOnly),
    };
    return t;
  }();
  return rows;
}

QString KibanoIniFileName(const tKibDat& dat) { return dat.SVPath + QStringLiteral("Kibano.INI"); }

bool IsSafeLoginFileName(const QString& login) {
  return !login.contains(QLatin1Char('/')) && !login.contains(QLatin1Char('\\')) && !login.contains(QChar(0)) &&
         !login.startsWith(QLatin1Char('.'));
}

QString BenutzerIniFileName(const tKibDat& dat) {
  const QString login = dat.BenutzerDaten.B_LoginName;
  if (!IsSafeLoginFileName(login)) return QString();
  return dat.IniPath + login + QStringLiteral("_Kib.INI");
}

bool ReadKibanoIni(tKibDat& dat, bool& isNew) {
  const QString fn = KibanoIniFileName(dat);
  isNew = false;
  bool setAside = false;
  const auto ini = OpenForRead(fn, setAside, TFileAccess::Shared);
  if (!ini) return false;
  isNew = setAside || ini->state() == KibIniFile::State::Missing;

  ReadSettings(KibanoIniSettings(), dat, *ini);
  StartPasswordsForEmpty(dat.AdminDaten);
  if (isNew && IsZenrolzentralDir(dat.KibPath)) dat.AdminDaten.ZenrolZugriff.ZugriffTyp = ztZentral;
  return true;
}

bool WriteKibanoIni(const tKibDat& dat) {
  const QString fn = KibanoIniFileName(dat);
  const auto ini = OpenForWrite(fn, TFileAccess::Shared);
  if (!ini) return false;

  WriteSettings(KibanoIniSettings(), dat, *ini);
  return Flush(*ini);
}

bool ReadBenutzerIni(tKibDat& dat, const QString& fileName) {
  const QString fn = fileName.isEmpty() ? BenutzerIniFileName(dat) : fileName;
  if (!UsableFileName(fn)) return false;
  bool setAside = false;
  const auto ini = OpenForRead(fn, setAside, TFileAccess::Private);
  if (!ini) return false;
  ReadBenutzerValues(dat, *ini);
  return true;
}

bool WriteBenutzerIni(const tKibDat& dat) {
  if (dat.BenutzerDaten.B_LoginName.isEmpty() || !QFileInfo(dat.IniPath).isDir()) return false;
  // The internal administrator and Zenrol administrators keep the shared file.
  if (dat.BenutzerDaten.B_InternAdmin || dat.BenutzerDaten.B_ZenrolAdmin) WriteKibanoIni(dat);
  const QString fn = BenutzerIniFileName(dat);
  if (!UsableFileName(fn)) return false;
  const auto ini = OpenForWrite(fn, TFileAccess::Private);
  if (!ini) return false;
  WriteSettings(BenutzerIniSettings(), dat, *ini);
  return Flush(*ini);
}

void ReadBenutzerIniDefaults(tKibDat& dat) {
  // An empty settings object, so no file is involved at all.
  const KibIniFile none{QString(), QString()};
  ReadBenutzerValues(dat, none);
}
