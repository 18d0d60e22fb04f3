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

// A missing or empty password is the start password; clear text (never
// written by this program) is hashed and so written back as a hash.
class PasswordReader {
 public:
  QString Read(const KibIniFile& ini, const QString& section, const QString& key) {
    const QString v = ini.ReadString(section, key, QString());
    if (v.isEmpty()) {
      if (m_startHash.isEmpty()) m_startHash = HashPassword(KibConf().StartPasswort);
      return m_startHash;
    }
    return IsPasswordHash(v) ? v : HashPassword(v);
  }

 private:
  QString m_startHash;
};

QString StoredPassword(const QString& value) {
  if (value.isEmpty() || IsPasswordHash(value)) return value;
  return HashPassword(value);
}

QString Numbered(const char* key, int n) { return QLatin1String(key) + QString::number(n); }

QString AuswahlfelderText(const tKibDat& dat) {
  // Before the list was first built from the setting, the setting is current.
  if (dat.lstKursAuswahlFelder.isEmpty()) return dat.sKursAuswahlFelder;
  return KursAuswahlFelderToString(dat.lstKursAuswahlFelder);
}

// --- per-user file ---------------------------------------------------------

struct WindowSection {
  const char* section;
  tFormular tKibDat::*field;
};

// No default position or size: without a stored geometry a window opens on
// its screen at a share of it (a dialog at its size hint), centred on its
// parent, and the main window takes its screen.
const WindowSection kWindows[] = {
    {"Formularfenster", &tKibDat::Formularfenster},
    {"KursVWFenster", &tKibDat::KursVWFenster},
    {"ZenrolAbgleichFenster", &tKibDat::ZenrolAbgleichFenster},
    {"OptimierungsFenster", &tKibDat::OptimierungsFenster},
    {"StatFenster", &tKibDat::StatFenster},
    {"SchuelerKurseFenster", &tKibDat::SchuelerKurseFenster},
    {"SLupeFormularfenster", &tKibDat::SLupeFormularfenster},
    {"KlassenWuenscheFenster", &tKibDat::KlassenWuenscheFenster},
    {"AuswahlFenster", &tKibDat::AuswahlFenster},
    {"ExplorerdruckFenster", &tKibDat::ExplorerdruckFenster},
    {"ReportExplorerfenster", &tKibDat::ReportExplorerfenster},
    {"UVFenster", &tKibDat::UVFenster},
    {"UnterrichtsFenster", &tKibDat::UnterrichtsFenster},
    {"KWImportFenster", &tKibDat::KWImportFenster},
};

const QString kSchule = QStringLiteral("Schule");
const QString kLupe = QString::fromUtf8("Schülerlupe");
const QString kEinstellung = QStringLiteral("Einstellung");
const QString kOptimierung = QStringLiteral("Optimierung");
const QString kUV = QStringLiteral("UV");
const QString kDarstellung = QStringLiteral("Darstellung");
const QString kImport = QStringLiteral("Import");
const QString kReportExplorer = QStringLiteral("ReportExplorer");
const QString kAllgemein = QStringLiteral("Allgemein");

constexpr int kFarbeGefuellt = 65280;
constexpr int kFarbeUeberfuellt = 255;
constexpr int kFarbeZuwenig = 65535;
constexpr int kZeilenwechselFarbe = 16448250;
constexpr int kMarkierungsbalkenFarbe = 11271930;

void ReadBenutzerValues(tKibDat& dat, const KibIniFile& ini) {
  for (const WindowSection& w : kWindows) ReadFormular(dat.*(w.field), ini, QString::fromUtf8(w.section), 0, 0, 0, 0);

  dat.SchulDaten.Schuljahr = ini.ReadInteger(kSchule, QStringLiteral("Schuljahr"), -1);
  dat.SchulDaten.Abschnitt = ini.ReadInteger(kSchule, QStringLiteral("Abschnitt"), -1);

  tSchuelerLupeParameter& lupe = dat.SchuelerLupeParameter;
  lupe.ZeigegbSchuelerInfo = ini.ReadBool(kLupe, QStringLiteral("ZeigegbSchuelerInfo"), true);
  lupe.ZeigePCLeistungsdaten = ini.ReadBool(kLupe, QStringLiteral("ZeigePCLeistungsdaten"), true);
  lupe.ZeigegbZAInfo = ini.ReadBool(kLupe, QStringLiteral("ZeigegbZAInfo"), true);
  lupe.ZeigegbKurswahlen = ini.ReadBool(kLupe, QStringLiteral("ZeigegbKurswahlen"), true);
  lupe.ZeigeChartVerteilung = ini.ReadBool(kLupe, QStringLiteral("ZeigeChartVerteilung"), true);
  lupe.FensterSichtbar = ini.ReadBool(kLupe, QStringLiteral("FensterSichtbar"), false);

  tParameter& p = dat.Parameter;
  dat.KursProfil.KursArten = ini.ReadString(kEinstellung, QStringLiteral("KursprofilKursarten"), QString());
  dat.KursProfil.ASDJahrgaenge = ini.ReadString(kEinstellung, QStringLiteral("KursProfilASDJahrgaenge"), QString());
  dat.KursProfil.UserList = ini.ReadString(kEinstellung, QStringLiteral("KursProfilUserList"), QString());
  dat.KursProfil.WunschModus = ini.ReadBool(kEinstellung, QStringLiteral("KursProfilWunschModus"), true);
  p.LoeschenBestaetigen = ini.ReadBool(kEinstellung, QStringLiteral("LoeschenBestaetigen"), true);
  p.GruppenProzesseBestaetigen = ini.ReadBool(kEinstellung, QStringLiteral("GruppenProzesseBestaetigen"), true);
  p.KurswahlhinweiseAnzeigen = ini.ReadBool(kEinstellung, QStringLiteral("KurswahlhinweiseAnzeigen"), true);
  p.DoppelKlickFilter = ini.ReadBool(kEinstellung, QStringLiteral("DoppelKlickFilter"), false);
  p.ZenrolFarbenBenutzen = ini.ReadBool(kEinstellung, QStringLiteral("ZenrolFarbenBenutzen"), false);
  dat.sSichtbareKursWahlenSpalten =
      ini.ReadString(kEinstellung, QStringLiteral("SichtbareKursWahlenSpalten"), QString());
  dat.sSichtbareKursUebersichtSpalten =
      ini.ReadString(kEinstellung, QStringLiteral("SichtbareKursUebersichtSpalten"), QString());

  p.UeberfuellteKurseUmverteilen = ini.ReadBool(kOptimierung, QStringLiteral("UeberfuellteKurseUmverteilen"), true);
  p.KurseMitZuWenigWuenschenUmverteilen =
      ini.ReadBool(kOptimierung, QStringLiteral("KurseMitZuWenigWuenschenUmverteilen"), true);

  tUVParameter& uv = dat.UVParameter;
  uv.SichtbareFaecher = ini.ReadString(kUV, QStringLiteral("SichtbareFaecher"), QString());
  uv.SichtbareKlassen = ini.ReadString(kUV, QStringLiteral("SichtbareKlassen"), QString());
  uv.DoppelKlickModus = ini.ReadInteger(kUV, QStringLiteral("DoppelKlickModus"), 1);
  uv.ZeigeZenrolBelegung = ini.ReadBool(kUV, QStringLiteral("ZeigeZenrolBelegung"), true);
  uv.KurseEinblenden = ini.ReadBool(kUV, QStringLiteral("KurseEinblenden"), false);
  uv.UVZeigeArt = ini.ReadBool(kUV, QStringLiteral("UVZeigeArt"), true);
  uv.UVZeigeKursart = ini.ReadBool(kUV, QStringLiteral("UVZeigeKursart"), true);
  uv.UVZeigeFachlehrer = ini.ReadBool(kUV, QStringLiteral("UVZeigeFachlehrer"), true);
  uv.UVZeigeZusatzlehrkraft = ini.ReadBool(kUV, QStringLiteral("UVZeigeZusatzlehrkraft"), true);
  uv.UVZeigeWochenstunden = ini.ReadBool(kUV, QStringLiteral("UVZeigeWochenstunden"), true);
  uv.UVZeigeWochenstdZusatzlehrkraft = ini.ReadBool(kUV, QStringLiteral("UVZeigeWochenstdZusatzlehrkraft"), true);

  p.clKursIstGefuellt = ini.ReadInteger(kDarstellung, QStringLiteral("FarbeIstGefuellt"), kFarbeGefuellt);
  p.clKursIstUeberfuellt = ini.ReadInteger(kDarstellung, QStringLiteral("FarbeIstUeberfuellt"), kFarbeUeberfuellt);
  p.clKursHatZuwenigWuensche = ini.ReadInteger(kDarstellung, QStringLiteral("FarbeHatZuwenigWuensche"), kFarbeZuwenig);
  p.KursWahlenFarbModus = ini.ReadInteger(kDarstellung, QStringLiteral("KursWahlenFarbModus"), 1);
  p.ZeilenwechselFarbe = ini.ReadInteger(kDarstellung, QStringLiteral("ZeilenwechselFarbe"), kZeilenwechselFarbe);
  p.MarkierungsbalkenFarbe =
      ini.ReadInteger(kDarstellung, QStringLiteral("MarkierungsbalkenFarbe"), kMarkierungsbalkenFarbe);
  p.Design = ini.ReadInteger(kDarstellung, QStringLiteral("Design"), 6);
  dat.ZoomFaktor = ini.ReadInteger(kDarstellung, QStringLiteral("ZoomFaktor"), 0);
  p.BildschirmFont = ini.ReadString(kDarstellung, QStringLiteral("BildschirmFont"), QStringLiteral("Segoe UI"));

  p.KWImportPara.FN = ini.ReadString(kImport, QStringLiteral("KWImport-Para Dateiname"), p.KWImportPara.FN);

  dat.Klassenreportdatei = ini.ReadString(kReportExplorer, QStringLiteral("Klassenreportdatei"), QString());
  dat.Kursereportdatei = ini.ReadString(kReportExplorer, QStringLiteral("Kursreportdatei"), QString());
  dat.KursReportSortierung = ini.ReadInteger(kReportExplorer, QStringLiteral("KursReportSortierung"), 0);

  // Black rows would hide the text: a stored 0 means the colour was never set.
  if (p.ZeilenwechselFarbe == 0) p.ZeilenwechselFarbe = kZeilenwechselFarbe;
  if (p.MarkierungsbalkenFarbe == 0) p.MarkierungsbalkenFarbe = kMarkierungsbalkenFarbe;
}

void WriteBenutzerValues(const tKibDat& dat, KibIniFile& ini) {
  for (const WindowSection& w : kWindows) WriteFormular(dat.*(w.field), ini, QString::fromUtf8(w.section));

  ini.WriteInteger(kSchule, QStringLiteral("Schuljahr"), dat.SchulDaten.Schuljahr);
  ini.WriteInteger(kSchule, QStringLiteral("Abschnitt"), dat.SchulDaten.Abschnitt);

  const tSchuelerLupeParameter& lupe = dat.SchuelerLupeParameter;
  ini.WriteBool(kLupe, QStringLiteral("ZeigegbSchuelerInfo"), lupe.ZeigegbSchuelerInfo);
  ini.WriteBool(kLupe, QStringLiteral("ZeigePCLeistungsdaten"), lupe.ZeigePCLeistungsdaten);
  ini.WriteBool(kLupe, QStringLiteral("ZeigegbZAInfo"), lupe.ZeigegbZAInfo);
  ini.WriteBool(kLupe, QStringLiteral("ZeigegbKurswahlen"), lupe.ZeigegbKurswahlen);
  ini.WriteBool(kLupe, QStringLiteral("ZeigeChartVerteilung"), lupe.ZeigeChartVerteilung);
  ini.WriteBool(kLupe, QStringLiteral("FensterSichtbar"), lupe.FensterSichtbar);

  const tParameter& p = dat.Parameter;
  ini.WriteString(kEinstellung, QStringLiteral("KursprofilKursarten"), dat.KursProfil.KursArten);
  ini.WriteString(kEinstellung, QStringLiteral("KursProfilASDJahrgaenge"), dat.KursProfil.ASDJahrgaenge);
  ini.WriteString(kEinstellung, QStringLiteral("KursProfilUserList"), dat.KursProfil.UserList);
  ini.WriteBool(kEinstellung, QStringLiteral("KursProfilWunschModus"), dat.KursProfil.WunschModus);
  ini.WriteBool(kEinstellung, QStringLiteral("LoeschenBestaetigen"), p.LoeschenBestaetigen);
  ini.WriteBool(kEinstellung, QStringLiteral("GruppenProzesseBestaetigen"), p.GruppenProzesseBestaetigen);
  ini.WriteBool(kEinstellung, QStringLiteral("KurswahlhinweiseAnzeigen"), p.KurswahlhinweiseAnzeigen);
  ini.WriteBool(kEinstellung, QStringLiteral("DoppelKlickFilter"), p.DoppelKlickFilter);
  ini.WriteBool(kEinstellung, QStringLiteral("ZenrolFarbenBenutzen"), p.ZenrolFarbenBenutzen);

  ini.WriteBool(kOptimierung, QStringLiteral("UeberfuellteKurseUmverteilen"), p.UeberfuellteKurseUmverteilen);
  ini.WriteBool(kOptimierung, QStringLiteral("KurseMitZuWenigWuenschenUmverteilen"),
                p.KurseMitZuWenigWuenschenUmverteilen);

  const tUVParameter& uv = dat.UVParameter;
  ini.WriteString(kUV, QStringLiteral("SichtbareFaecher"), uv.SichtbareFaecher);
  ini.WriteString(kUV, QStringLiteral("SichtbareKlassen"), uv.SichtbareKlassen);
  ini.WriteInteger(kUV, QStringLiteral("DoppelKlickModus"), uv.DoppelKlickModus);
  ini.WriteBool(kUV, QStringLiteral("ZeigeZenrolBelegung"), uv.ZeigeZenrolBelegung);
  ini.WriteBool(kUV, QStringLiteral("KurseEinblenden"), uv.KurseEinblenden);
  ini.WriteBool(kUV, QStringLiteral("UVZeigeArt"), uv.UVZeigeArt);
  ini.WriteBool(kUV, QStringLiteral("UVZeigeKursart"), uv.UVZeigeKursart);
  ini.WriteBool(kUV, QStringLiteral("UVZeigeFachlehrer"), uv.UVZeigeFachlehrer);
  ini.WriteBool(kUV, QStringLiteral("UVZeigeZusatzlehrkraft"), uv.UVZeigeZusatzlehrkraft);
  ini.WriteBool(kUV, QStringLiteral("UVZeigeWochenstunden"), uv.UVZeigeWochenstunden);
  ini.WriteBool(kUV, QStringLiteral("UVZeigeWochenstdZusatzlehrkraft"), uv.UVZeigeWochenstdZusatzlehrkraft);

  ini.WriteInteger(kDarstellung, QStringLiteral("FarbeIstGefuellt"), p.clKursIstGefuellt);
  ini.WriteInteger(kDarstellung, QStringLiteral("FarbeIstUeberfuellt"), p.clKursIstUeberfuellt);
  ini.WriteInteger(kDarstellung, QStringLiteral("FarbeHatZuwenigWuensche"), p.clKursHatZuwenigWuensche);
  ini.WriteInteger(kDarstellung, QStringLiteral("KursWahlenFarbModus"), p.KursWahlenFarbModus);
  ini.WriteInteger(kDarstellung, QStringLiteral("ZeilenwechselFarbe"), p.ZeilenwechselFarbe);
  ini.WriteInteger(kDarstellung, QStringLiteral("MarkierungsbalkenFarbe"), p.MarkierungsbalkenFarbe);
  ini.WriteInteger(kDarstellung, QStringLiteral("Design"), p.Design);
  ini.WriteInteger(kDarstellung, QStringLiteral("ZoomFaktor"), dat.ZoomFaktor);
  ini.WriteString(kDarstellung, QStringLiteral("BildschirmFont"), p.BildschirmFont);

  ini.WriteString(kImport, QStringLiteral("KWImport-Para Dateiname"), p.KWImportPara.FN);

  ini.WriteString(kEinstellung, QStringLiteral("SichtbareKursWahlenSpalten"), dat.sSichtbareKursWahlenSpalten);
  ini.WriteString(kEinstellung, QStringLiteral("SichtbareKursUebersichtSpalten"), dat.sSichtbareKursUebersichtSpalten);

  ini.WriteString(kReportExplorer, QStringLiteral("Klassenreportdatei"), dat.Klassenreportdatei);
  ini.WriteString(kReportExplorer, QStringLiteral("Kursreportdatei"), dat.Kursereportdatei);
  ini.WriteInteger(kReportExplorer, QStringLiteral("KursReportSortierung"), dat.KursReportSortierung);

  ini.WriteString(kAllgemein, QStringLiteral("Auswahlfelder"), AuswahlfelderText(dat));
}

// The per-user file may be read or written only inside an existing folder,
// under a valid name.
bool UsableFileName(const QString& fn) {
  return !fn.isEmpty() && QFileInfo(QFileInfo(fn).absolutePath()).isDir() && IsValidFilePath(fn);
}

}  // namespace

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

  tAdmindaten& admin = dat.AdminDaten;
  PasswordReader passwords;
  const QString sAdmin = QStringLiteral("Admin");
  admin.AdminPasswort = passwords.Read(*ini, sAdmin, QStringLiteral("Admin-Passwort"));
  admin.SchulNummerChecked = ini->ReadString(sAdmin, QStringLiteral("SchulNummerChecked"), QString());

  const QString sBenutzer = QStringLiteral("Benutzerdaten");
  for (int i = 0; i < static_cast<int>(admin.IntBenutzer.size()); ++i) {
    tIntBenutzer& b = admin.IntBenutzer[i];
    const QString bn = Numbered("BN", i + 1);
    b.BN = ini->ReadString(sBenutzer, bn, bn);
    b.PW = passwords.Read(*ini, sBenutzer, Numbered("PW", i + 1));
    b.UV = ini->ReadBool(sBenutzer, Numbered("UV", i + 1), false);
  }

  tZenrolZugriff& z = admin.ZenrolZugriff;
  const QString sZenrol = QStringLiteral("Zenrol");
  const int typ = ini->ReadInteger(sZenrol, QStringLiteral("ZenrolZugriffTyp"), ztUDL);
  z.ZugriffTyp = (typ == ztMDB || typ == ztZentral) ? static_cast<tZenrolZugriffTyp>(typ) : ztUDL;
  // A file that is missing now (a network drive not mounted yet) keeps its
  // name: the start names it, the access dialog shows it, and saving the
  // dialog does not lose it.
  z.DBDateiname = ini->ReadString(sZenrol, QStringLiteral("Zenrol-Datei"), QString());
  z.DBUser.B_LoginName = ini->ReadString(sZenrol, QStringLiteral("DB-Benutzer"), QString());
  z.DBUser.B_PW = ini->ReadString(sZenrol, QStringLiteral("DB-Passwort"), QString());

  dat.SchulDaten.SchulNr = ini->ReadInteger(kSchule, QStringLiteral("SchulNr"), -1);
  dat.SchulDaten.SchulNrEigner = ini->ReadInteger(kSchule, QStringLiteral("SchulNrEigner"), -1);
  dat.SchulDaten.PlanungsModus = ini->ReadBool(kSchule, QStringLiteral("PlanungsModus"), false);

  dat.sKursAuswahlFelder = ini->ReadString(kAllgemein, QStringLiteral("Auswahlfelder"), QString());

  if (isNew && IsZenrolzentralDir(dat.KibPath)) z.ZugriffTyp = ztZentral;
  return true;
}

bool WriteKibanoIni(const tKibDat& dat) {
  const QString fn = KibanoIniFileName(dat);
  const auto ini = OpenForWrite(fn, TFileAccess::Shared);
  if (!ini) return false;

  const tAdmindaten& admin = dat.AdminDaten;
  const QString sAdmin = QStringLiteral("Admin");
  ini->WriteString(sAdmin, QStringLiteral("Admin-Passwort"), StoredPassword(admin.AdminPasswort));
  ini->WriteString(sAdmin, QStringLiteral("SchulNummerChecked"), admin.SchulNummerChecked);

  const QString sBenutzer = QStringLiteral("Benutzerdaten");
  for (int i = 0; i < static_cast<int>(admin.IntBenutzer.size()); ++i) {
    const tIntBenutzer& b = admin.IntBenutzer[i];
    ini->WriteString(sBenutzer, Numbered("BN", i + 1), b.BN);
    ini->WriteString(sBenutzer, Numbered("PW", i + 1), StoredPassword(b.PW));
    ini->WriteBool(sBenutzer, Numbered("UV", i + 1), b.UV);
  }

  const tZenrolZugriff& z = admin.ZenrolZugriff;
  const QString sZenrol = QStringLiteral("Zenrol");
  ini->WriteInteger(sZenrol, QStringLiteral("ZenrolZugriffTyp"), z.ZugriffTyp);
  ini->WriteString(sZenrol, QStringLiteral("Zenrol-Datei"), z.DBDateiname);
  ini->WriteString(sZenrol, QStringLiteral("DB-Benutzer"), z.DBUser.B_LoginName);
  ini->WriteString(sZenrol, QStringLiteral("DB-Passwort"), z.DBUser.B_PW);

  ini->WriteInteger(kSchule, QStringLiteral("SchulNr"), dat.SchulDaten.SchulNr);
  ini->WriteInteger(kSchule, QStringLiteral("SchulNrEigner"), dat.SchulDaten.SchulNrEigner);
  ini->WriteBool(kSchule, QStringLiteral("PlanungsModus"), dat.SchulDaten.PlanungsModus);

  ini->WriteString(kAllgemein, QStringLiteral("Auswahlfelder"), AuswahlfelderText(dat));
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
  WriteBenutzerValues(dat, *ini);
  return Flush(*ini);
}

void ReadBenutzerIniDefaults(tKibDat& dat) {
  // An empty settings object, so no file is involved at all.
  const KibIniFile none{QString(), QString()};
  ReadBenutzerValues(dat, none);
}
