/*
 * Reads and writes course-profile files, which are INI files opened with GetCryptKey1, and plain
 * course-choice filter files. It also tests whether a course fits a profile, builds the profile
 * texts, and turns a filter into a TKWFilterMatcher. IsKursInProfil splits the profile's lists
 * through a single static cache, which is rebuilt only when the kind or year-group strings differ
 * from the last call. A matcher looks up course short names once in its constructor; matches then
 * only compares stored texts and IDs for each choice record.
 */
#include "core/planning/CourseProfiles.h"

#include <QFileInfo>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/settings/TextFileEncryption.h"
#include "core/state/KibDat.h"
#include "platform/Dataset.h"
#include "platform/KibIniFile.h"
#include "platform/SqlDb.h"

using kib::KibIniFile;

namespace {

const QString kProfilSektion = QStringLiteral("Kursprofil");
const QString kFilterSektion = QStringLiteral("KWFilter");

// The items of a comma list, trimmed, empty ones left out.
QStringList Items(const QString& list, const QString& sep = QStringLiteral(",")) {
  QStringList out;
  for (const QString& item : list.split(sep)) {
    const QString t = item.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

// Case does not count here: "Alle" and "ALLE" both stand for all.
bool IsAlle(const QString& item) { return item.compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0; }

bool HatAlle(const QStringList& items) { return std::any_of(items.begin(), items.end(), IsAlle); }

// Example: " E,G,, " gives "E,G".
QString OhneEndKomma(const QString& list) {
  QString t = list.trimmed();
  while (t.endsWith(QLatin1Char(','))) t.chop(1);
  return t.trimmed();
}

// The profile's lists, split once: the record filters ask for every row.
struct ProfilListen {
  QString kursArten;
  QString jahrgaenge;
  QStringList kinds;
  QStringList years;
  bool alleKinds = false;
  bool dk = false;
  bool alleYears = false;
};

const ProfilListen& Listen(const TKursProfil& profil) {
  static ProfilListen cache;
  static bool valid = false;
  // valid forces a build on the first call even when both profile strings are empty.
  if (!valid || cache.kursArten != profil.KursArten || cache.jahrgaenge != profil.ASDJahrgaenge) {
    cache.kursArten = profil.KursArten;
    cache.jahrgaenge = profil.ASDJahrgaenge;
    cache.kinds = Items(profil.KursArten);
    cache.years = Items(profil.ASDJahrgaenge);
    cache.alleKinds = HatAlle(cache.kinds);
    // Only the exact upper-case item "DK" turns on the E/G rule.
    cache.dk = cache.kinds.contains(QStringLiteral("DK"));
    cache.alleYears = HatAlle(cache.years);
    valid = true;
  }
  return cache;
}

QString JahrgaengeAusIDs(const QString& ids, bool idsToCodes) {
  // Without conversion, or for a blank value, the text goes through unchanged.
  if (!idsToCodes || ids.trimmed().isEmpty()) return ids;
  return GetJahrgaengeASDByIDs(ids, QStringLiteral("?"));
}

// The access error as headline, its reason (when known) below it.
bool DateiFehler(const QString& text, const QString& grund = QString()) {
  // Always false, so callers can report and return in one statement.
  ShowTaskDialog(QStringLiteral("Kibano"), text, grund, mtError, mbOK);
  return false;
}

QString Quoted(const QString& fileName) { return QStringLiteral("'") + fileName + QStringLiteral("'"); }

}  // namespace

// --- profile files ---------------------------------------------------------------

bool ReadProfilDatei(const QString& fileName, TKursProfil& profil) {
  const QString fehler = QStringLiteral("Fehler beim Zugriff auf die Intialisierungsdatei ") + Quoted(fileName);
  // A file that is not there is no profile, not an empty one.
  if (!QFileInfo(fileName).isFile()) return DateiFehler(fehler);
  const KibIniFile ini(fileName, GetCryptKey1());
  if (ini.state() == KibIniFile::State::Damaged) {
    // Kept aside rather than read as an empty profile or written over later.
    const QString bad = KibIniFile::KeepDamagedFile(fileName);
    QString grund = ini.errorString();
    if (!bad.isEmpty()) grund += QString::fromUtf8("\n\nDie beschädigte Datei wurde aufbewahrt als:\n") + bad;
    return DateiFehler(fehler, grund);
  }
  // Any other state that is not Ok is reported with the reader's own error text.
  if (ini.state() != KibIniFile::State::Ok) return DateiFehler(fehler, ini.errorString());
  TKursProfil p;
  // The name is the text before the first dot: "Sek1.alt.kpp" gives "Sek1".
  p.Bezeichnung = QFileInfo(fileName).fileName().section(QLatin1Char('.'), 0, 0);
  p.KursArten = ini.ReadString(kProfilSektion, QStringLiteral("Kursarten"), QString());
  p.ASDJahrgaenge = ini.ReadString(kProfilSektion, QStringLiteral("ASDJahrgaenge"), QString());
  p.UserList = ini.ReadString(kProfilSektion, QStringLiteral("Userlist"), QString());
  if (p.UserList.isEmpty()) p.UserList = QStringLiteral("alle");
  p.WunschModus = ini.ReadBool(kProfilSektion, QStringLiteral("Wunschspalten"), true);
  // Assigned only after all reads, so every failure path above leaves the caller's profile as it
  // was.
  profil = p;
  return true;
}

bool WriteProfilDatei(const QString& fileName, const TKursProfil& profil) {
  const QString fehler = QStringLiteral("Fehler beim Zugriff ") + Quoted(fileName);
  {
    // The probe is scoped so that it is destroyed before the writing instance is built. A damaged
    // file that was kept aside lets the write go on into a fresh file.
    const KibIniFile probe(fileName, GetCryptKey1());
    // The file is written anew as a whole; a damaged one is kept aside first
    // rather than lost.
    if (probe.state() == KibIniFile::State::Damaged && KibIniFile::KeepDamagedFile(fileName).isEmpty())
      return DateiFehler(fehler);
    if (probe.state() == KibIniFile::State::Unreadable) return DateiFehler(fehler);
  }
  KibIniFile ini(fileName, GetCryptKey1());
  ini.setFilePermissions(FileAccessPermissions(TFileAccess::Shared));
  // Erasing first drops keys that a hand-edited file may hold in this section; other sections are
  // not touched.
  ini.EraseSection(kProfilSektion);
  ini.WriteString(kProfilSektion, QStringLiteral("Kursarten"), profil.KursArten);
  ini.WriteString(kProfilSektion, QStringLiteral("ASDJahrgaenge"), profil.ASDJahrgaenge);
  ini.WriteString(kProfilSektion, QStringLiteral("Userlist"), profil.UserList);
  ini.WriteBool(kProfilSektion, QStringLiteral("Wunschspalten"), profil.WunschModus);
  if (!ini.UpdateFile()) return DateiFehler(fehler, ini.errorString());
  return true;
}

bool IsProfilFuerBenutzer(const TKursProfil& profil) {
  const QStringList users = Items(profil.UserList);
  // Unlike IsAlle, this test matches only the lower-case "alle". A blank or comma-only list is
  // open to everyone.
  if (users.isEmpty() || users.contains(QStringLiteral("alle"))) return true;
  const QString login = GetLoginName();
  if (!login.isEmpty() && users.contains(login)) return true;
  // Users not named in the list still pass when IsZenrolAdmin reports true.
  return IsZenrolAdmin(false);
}

// --- does a course fit -------------------------------------------------------------

bool IsKursInProfil(const QString& kursArt, const QString& asdJahrgang, const QString& jahrgaenge) {
  return IsKursInProfil(KibDat.KursProfil, kursArt, asdJahrgang, jahrgaenge);
}

bool IsKursInProfil(const TKursProfil& profil, const QString& kursArt, const QString& asdJahrgang,
                    const QString& jahrgaenge) {
  const ProfilListen& p = Listen(profil);
  const QString art = kursArt.trimmed();
  // The kind test comes first: an empty kind fails unless the profile has "alle" kinds, and kind
  // items compare with case.
  const bool artPasst = p.alleKinds || art == QLatin1String("#") || (!art.isEmpty() && p.kinds.contains(art)) ||
                        (p.dk && (art == QLatin1String("E") || art == QLatin1String("G")));
  if (!artPasst) return false;
  if (p.alleYears) return true;
  const QString asd = asdJahrgang.trimmed();
  // The course's own ASD year group must match a profile item exactly, with case.
  if (!asd.isEmpty() && p.years.contains(asd)) return true;
  if (jahrgaenge.trimmed().isEmpty()) return false;
  // Further year groups are split on the separator that DetectSeparator finds and mapped to ASD
  // codes one by one. Unlike the line above, this comparison ignores case, and the first match
  // wins.
  for (const QString& item : Items(jahrgaenge, DetectSeparator(jahrgaenge))) {
    const QString code = GetJahrgangASDByInternKrz(item);
    if (p.years.contains(code, Qt::CaseInsensitive)) return true;
  }
  return false;
}

bool IsKursInProfilFromDataSet(const kib::Dataset& dataSet, const QString& kindFieldName, bool idsToCodes) {
  auto text = [&dataSet](const QString& name) {
    // A column the data set does not have reads as empty, so a missing kind column fails unless
    // the profile allows all kinds.
    return dataSet.fieldIndex(name) < 0 ? QString() : dataSet.value(name).toString();
  };
  return IsKursInProfil(text(kindFieldName), text(QStringLiteral("ASDJahrgang")),
                        JahrgaengeAusIDs(text(QStringLiteral("Jahrgaenge")), idsToCodes));
}

bool IsKursInProfilFromDataSet(const kib::Dataset& dataSet, const kib::DatasetRecord& record,
                               const QString& kindFieldName, bool idsToCodes) {
  auto text = [&](const QString& name) {
    // The index comes from the data set's field layout and is read from the given record, so it is
    // not the data set's current row.
    const int i = dataSet.fieldIndex(name);
    return i < 0 ? QString() : record.value(i).toString();
  };
  return IsKursInProfil(text(kindFieldName), text(QStringLiteral("ASDJahrgang")),
                        JahrgaengeAusIDs(text(QStringLiteral("Jahrgaenge")), idsToCodes));
}

bool IsKursInProfilFromDataSet(const kib::SqlRows& rows, int row, const QString& kindFieldName, bool idsToCodes) {
  auto text = [&](const QString& name) {
    // A column that is not in the result reads as empty, as for the data-set forms.
    return rows.columnIndex(name) < 0 ? QString() : rows.value(row, name).toString();
  };
  return IsKursInProfil(text(kindFieldName), text(QStringLiteral("ASDJahrgang")),
                        JahrgaengeAusIDs(text(QStringLiteral("Jahrgaenge")), idsToCodes));
}

// --- texts ---------------------------------------------------------------------------

QString GetProfilKursarten() { return OhneEndKomma(KibDat.KursProfil.KursArten); }

QString GetProfilASDJahrgaenge() { return OhneEndKomma(KibDat.KursProfil.ASDJahrgaenge); }

QString GetProfilText() {
  return QStringLiteral("Kursarten: ") + GetProfilKursarten() + QString::fromUtf8(" / Jahrgänge: ") +
         GetProfilASDJahrgaenge();
}

QString GetProfilStatusText() { return QStringLiteral("Kursprofil: ") + GetProfilText(); }

QString GetKursartBezMitAlle(const QString& code) {
  // Only the exact lower-case "alle" gets the collective name. For any other code the name is
  // whatever GetKursartByKrz leaves in art, as its result is not checked.
  if (code == QLatin1String("alle")) return QStringLiteral("alle Kursarten");
  tKursArt art;
  GetKursartByKrz(code, art);
  return art.Bezeichnung;
}

void SetzeProfilVorgabenNeuerKurs(QString& kursArt, QString& asdJahrgang, QString& jahrgaenge) {
  const QString arten = GetProfilKursarten();
  const QString jge = GetProfilASDJahrgaenge();
  if (kursArt.isEmpty()) {
    const QString erste = arten.section(QLatin1Char(','), 0, 0).trimmed();
    // Example: profile kinds "alle,E" leave the kind empty, while "E,G" gives "E".
    if (!IsAlle(erste)) kursArt = erste;
  }
  if (HatAlle(Items(jge))) return;
  const bool mehrere = jge.contains(QLatin1Char(','));
  // Example: years "05" fill asdJahrgang with "05"; years "05,06" leave it empty and put "05,06"
  // into jahrgaenge. An empty year list writes empty values.
  if (asdJahrgang.isEmpty()) asdJahrgang = mehrere ? QString() : jge;
  if (jahrgaenge.isEmpty()) jahrgaenge = mehrere ? jge : QString();
}

// --- course-choice filters ---------------------------------------------------------

bool ReadKWFilterDatei(const QString& fileName, TKWFilter& filter) {
  const QFileInfo info(fileName);
  // No message here, unlike the profile reader.
  if (!info.isFile() || !info.isReadable()) return false;
  // Filter files come from other installations too, written as Windows-1252
  // or UTF-8 with or without a signature: the text is read through the
  // encoding detection, so umlauts in class or course names survive.
  QStringList zeilen;
  LoadStrListFromFile(fileName, zeilen, 3);
  // The INI object is bound to no file and no key; it only parses the text handed to FromText.
  KibIniFile ini{QString(), QString()};
  ini.FromText(zeilen.join(QLatin1Char('\n')));
  const QString& s = kFilterSektion;
  TKWFilter f;
  // Any other number in a file written by hand means "oder" when above 0.
  f.Modus = ini.ReadInteger(s, QStringLiteral("Modus"), 0) > 0 ? 1 : 0;
  f.ASDJahrgaenge = ini.ReadString(s, QStringLiteral("ASDJahrgaenge"), QString());
  f.KursArten = ini.ReadString(s, QStringLiteral("Kursarten"), QString());
  f.Klassen = ini.ReadString(s, QStringLiteral("Klassen"), QString());
  f.KursFaecher = ini.ReadString(s, QStringLiteral("Faecher"), QString());
  f.Zuweisungen = ini.ReadString(s, QStringLiteral("Zuweisungen"), QString());
  f.Wuensche1 = ini.ReadString(s, QStringLiteral("Wuensche1"), QString());
  f.Wuensche2 = ini.ReadString(s, QStringLiteral("Wuensche2"), QString());
  f.Wuensche3 = ini.ReadString(s, QStringLiteral("Wuensche3"), QString());
  filter = f;
  return true;
}

bool WriteKWFilterDatei(const QString& fileName, const TKWFilter& filter) {
  if (IsFileLocked(fileName, QString(), false)) return false;
  // An empty key means the filter file is written unsealed.
  KibIniFile ini(fileName, QString());
  if (!ini.isOk()) return false;
  const QString& s = kFilterSektion;
  // The section is cleared first, so the nine keys are written in the order below.
  ini.EraseSection(s);
  ini.WriteInteger(s, QStringLiteral("Modus"), filter.Modus);
  ini.WriteString(s, QStringLiteral("ASDJahrgaenge"), filter.ASDJahrgaenge);
  ini.WriteString(s, QStringLiteral("Kursarten"), filter.KursArten);
  ini.WriteString(s, QStringLiteral("Klassen"), filter.Klassen);
  ini.WriteString(s, QStringLiteral("Faecher"), filter.KursFaecher);
  ini.WriteString(s, QStringLiteral("Zuweisungen"), filter.Zuweisungen);
  ini.WriteString(s, QStringLiteral("Wuensche1"), filter.Wuensche1);
  ini.WriteString(s, QStringLiteral("Wuensche2"), filter.Wuensche2);
  ini.WriteString(s, QStringLiteral("Wuensche3"), filter.Wuensche3);
  return ini.UpdateFile();
}

bool IsKWFilterLeer(const TKWFilter& f) {
  // Items is used so that a list of only commas and blanks counts as empty.
  for (const QString* list : {&f.ASDJahrgaenge, &f.KursArten, &f.KursFaecher, &f.Klassen, &f.Zuweisungen, &f.Wuensche1,
                              &f.Wuensche2, &f.Wuensche3})
    if (!Items(*list).isEmpty()) return false;
  return true;
}

// Only Modus 0 means all criteria must hold; any other value means any one is enough.
TKWFilterMatcher::TKWFilterMatcher(const TKWFilter& f) : m_und(f.Modus == 0) {
  // The order of the filter dialog's condition; it does not change the result.
  const QPair<Field, const QString*> listen[] = {{fASDJahrgang, &f.ASDJahrgaenge},
                                                 {fKursArt, &f.KursArten},
                                                 {fKursFach, &f.KursFaecher},
                                                 {fKlasse, &f.Klassen},
                                                 {fZW, &f.Zuweisungen},
                                                 {fW1, &f.Wuensche1},
                                                 {fW2, &f.Wuensche2},
                                                 {fW3, &f.Wuensche3}};
  for (const auto& [field, list] : listen) {
    // Empty lists add no criterion, so they neither pass nor block a record.
    const QStringList items = Items(*list);
    if (items.isEmpty()) continue;
    Criterion c{field, {}, {}};
    // This relies on the enum order: ZW and W1 to W3 come last and compare course IDs, while the
    // others compare texts.
    if (field >= fZW) {
      for (const QString& name : items) c.ids << GetKursIDByKurzBez(name);
    } else {
      c.texts = items;
    }
    m_criteria << c;
  }
}

bool TKWFilterMatcher::holds(const Criterion& c, const TKursWahl& kw) const {
  auto kurs = [&c](int id) { return id > 0 && c.ids.contains(id); };  // no course matches no name
  switch (c.field) {
    case fASDJahrgang:
      // Texts compare exactly, with case: a filter item "5a" does not match class "5A".
      return c.texts.contains(kw.Schueler.ASDJahrgang);
    case fKursArt:
      return c.texts.contains(kw.KursArt);
    case fKursFach:
      return c.texts.contains(kw.KursFach);
    case fKlasse:
      return c.texts.contains(kw.Schueler.Klasse);
    case fZW:
      return kurs(kw.Wuensche.ZW);
    case fW1:
      return kurs(kw.Wuensche.W1);
    case fW2:
      return kurs(kw.Wuensche.W2);
    case fW3:
      return kurs(kw.Wuensche.W3);
  }
  // Reached only for a field value outside the enum.
  return false;
}

bool TKWFilterMatcher::matches(const TKursWahl& kw) const {
  // Example in "oder" mode with classes "5a" and kinds "E": a choice in class 5a returns true at
  // the first criterion. In "und" mode the first failing criterion returns false; getting through
  // the loop returns m_und.
  if (m_criteria.isEmpty()) return true;
  for (const Criterion& c : m_criteria) {
    const bool h = holds(c, kw);
    if (m_und && !h) return false;
    if (!m_und && h) return true;
  }
  return m_und;
}

bool IsKursWahlImKWFilter(const TKWFilter& filter, const TKursWahl& kursWahl) {
  // Builds a matcher on each call, so the course names are looked up again each time; for many
  // records, build one TKWFilterMatcher and reuse it.
  return TKWFilterMatcher(filter).matches(kursWahl);
}
