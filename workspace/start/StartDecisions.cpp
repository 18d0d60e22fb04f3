/*
 * Helpers for the program start: texts for the learning period, how that period is derived from
 * school and Zenrol data, database and template file names per period, Zenrol login error texts,
 * the school-number check, setup instructions, names for damaged or transition copies of files,
 * profile value normalisation and ribbon visibility. Most are pure functions of their arguments.
 * CheckSchulNummer writes to the admin record, and some read KibDat or the user's rights.
 */
#include "workspace/start/StartDecisions.h"

#include <QFile>
#include <QFileInfo>

#include "core/base/NumberDateUtils.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

QString GetLernabschnittInfoText(const tZenroldaten& periode) {
  QString text;
  // Both year and period must be nonzero; otherwise the text is "<unbestimmt>". The "Planung "
  // prefix is added in either case.
  if (periode.Schuljahr != 0 && periode.Abschnitt != 0)
    text = QStringLiteral("Schuljahr: ") + GetSchuljahrText(periode.Schuljahr) + QStringLiteral(", Abschnitt: ") +
           QString::number(periode.Abschnitt);
  else
    text = QStringLiteral("<unbestimmt>");
  if (periode.PlanungsModus) text.prepend(QStringLiteral("Planung "));
  return text;
}

tZenroldaten BestimmeLernabschnitt(const tZenroldaten& schul, const tZenroldaten& zenrol) {
  tZenroldaten s = schul;
  const int jahr = schul.Schuljahr;
  const int abschnitt = schul.Abschnitt;
  // When Zenrol data is present (SchulNr > 0), it replaces the school data but keeps the school's
  // period. A Zenrol year below the school's year switches to planning for the next year, period
  // 1. For example, with a school year of 5 in period 2 and a Zenrol year of 4, the result is year
  // 5, period 1, in planning mode.
  if (zenrol.SchulNr > 0) {
    s = zenrol;
    s.Abschnitt = abschnitt;
    s.PlanungsModus = zenrol.Schuljahr < jahr;
    if (s.PlanungsModus) {
      s.Schuljahr = zenrol.Schuljahr + 1;
      s.Abschnitt = 1;
    }
  }
  return s;
}

QString LernabschnittDateiname(const QString& dbPath, int schuljahr, int abschnitt, const QString& ext) {
  // For example, year 7, period 2 and ext ".x" give dbPath + "Kibano_7_2.x".
  return dbPath + QStringLiteral("Kibano_") + QString::number(schuljahr) + QLatin1Char('_') +
         QString::number(abschnitt) + ext;
}

QString LernabschnittMaske(int schuljahr, const QString& ext) {
  // The "?" wildcard stands for exactly one character, so the mask matches single-digit periods
  // only.
  return QStringLiteral("Kibano_") + QString::number(schuljahr) + QStringLiteral("_?") + ext;
}

// Adds a readable label in front of a file line. With ext ".x", "...Kibano_12_2.x" becomes
// GetSchuljahrText(12) + " 2. Abschnitt" + SpaltenTrenner + the original line. Returns the line
// unchanged if there is no prefix, no underscore after it, or no number between them. Without ext,
// the period runs to the end of the line.
QString VorlagenZeile(const QString& dateiZeile, const QString& ext) {
  const QString praefix = QStringLiteral("Kibano_");
  const int start = static_cast<int>(dateiZeile.indexOf(praefix, 0, Qt::CaseInsensitive));
  if (start < 0) return dateiZeile;
  const int nachPraefix = start + static_cast<int>(praefix.size());
  const int trenner = static_cast<int>(dateiZeile.indexOf(QLatin1Char('_'), nachPraefix));
  if (trenner < 0) return dateiZeile;
  const QString jahrText = dateiZeile.mid(nachPraefix, trenner - nachPraefix);
  bool ok = false;
  const int jahr = jahrText.toInt(&ok);
  if (jahrText.isEmpty() || !ok) return dateiZeile;
  const int ende = static_cast<int>(dateiZeile.indexOf(ext, trenner + 1, Qt::CaseInsensitive));
  const QString abschnitt = dateiZeile.mid(trenner + 1, ende < 0 ? -1 : ende - trenner - 1);
  return GetSchuljahrText(jahr) + QLatin1Char(' ') + abschnitt + QStringLiteral(". Abschnitt") + SpaltenTrenner +
         dateiZeile;
}

QString ZenrolAnmeldungFehlerText(int code) {
  switch (code) {
    case -9:
      return QStringLiteral("Benutzername nicht angegeben");
    case -6:
      return QStringLiteral("Zenrol-Benutzergruppe \"Kibano\" nicht gefunden");
    case -5:
      return QStringLiteral("Benutzer nicht in der Zenrol-Benutzergruppe \"Kibano\"");
    case -4:
      return QStringLiteral("Fehler bei Zugriff auf Zenrol-Datenbank");
    case -3:
      return QStringLiteral("Zenrol-Datenbank nicht geöffnet");
    case -2:
      return QStringLiteral("Passwort falsch");
    case -1:
      return QStringLiteral("Benutzer nicht in Zenrol-Datenbank");
    // Codes 0, 7 and 8 give an empty text, which means there is no error to report.
    case 0:
    case 7:
    case 8:
      return QString();
    default:
      return QStringLiteral("Unbekannter Fehlercode: ") + QString::number(code);
  }
}

// Only access through an MDB file is checked. The check passes again once the stored checked
// number equals the owner's number. A non-internal Zenrol admin passes and records the owner's
// number in admin, so later users pass as well.
bool CheckSchulNummer(tAdmindaten& admin, const tBenutzerdaten& benutzer) {
  const QString eigner = admin.ZenrolZugriff.SchulNrEigner;
  if (!admin.ZenrolZugriff.IstMDBDatei) return true;
  if (!admin.SchulNummerChecked.isEmpty() && admin.SchulNummerChecked == eigner) return true;
  if (!IsInternerBenutzer(benutzer.B_LoginName) && benutzer.B_ZenrolAdmin) {
    admin.SchulNummerChecked = eigner;
    return true;
  }
  return false;
}

QString ErsteinrichtungZentralText() {
  return QStringLiteral(
      "1. Legen Sie den Lernabschnitt fest\n"
      "    (Schuljahr / Abschnitt)\n"
      "\n"
      "2. Führen Sie einen Stammdatenabgleich aus\n"
      "    (Lehrkräfte / Schüler / Fächer etc.)\n"
      "\n"
      "3. Legen Sie das Kursprofil fest\n"
      "    (Kursart(en) / Jahrgang bzw. Jahrgänge)\n"
      "\n"
      "4. Importieren Sie bereits gespeicherte Daten\n"
      "     aus Zenrol (optional)");
}

QString ErsteinrichtungLokalText(const QString& startPasswort) {
  QString passwort = startPasswort;
  // Only the first letter is capitalised; an empty password stays empty and yields empty quotes in
  // the text.
  if (!passwort.isEmpty()) passwort[0] = passwort.at(0).toUpper();
  return QStringLiteral(
             "1. Melden Sie sich als Benutzer \"KibAdmin\" an\n"
             "    (Das Startkennwort für diesen Benutzer\n"
             "    lautet \"") +
         passwort +
         QStringLiteral(
             "\")\n"
             "\n"
             "2. Konfigurieren Sie den Zenrol-Zugriff\n"
             "    und testen Sie die Verbindung\n"
             "\n"
             "3. Melden Sie sich als Zenrol-Benutzer\n"
             "    mit Administrationsrechten an, \n"
             "    um Kibano für den Zugriff auf Zenrol zu autorisieren\n"
             "\n"
             "4. Legen Sie den Lernabschnitt fest\n"
             "    (Schuljahr / Abschnitt)\n"
             "\n"
             "5. Führen Sie einen Stammdatenabgleich aus\n"
             "    (Lehrkräfte / Schüler / Fächer etc.)\n"
             "\n"
             "6. Legen Sie das Kursprofil fest\n"
             "    (Kursart(en) / Jahrgang bzw. Jahrgänge)\n"
             "\n"
             "7. Importieren Sie bereits gespeicherte Daten\n"
             "     aus Zenrol (optional)");
}

QString BadDateiname(const QString& file) {
  QString name = file + QStringLiteral(".bad");
  // Tries "file.bad", then "file.bad2", "file.bad3" and so on, and returns the first name that
  // does not exist.
  for (int n = 2; QFileInfo::exists(name); ++n) name = file + QStringLiteral(".bad") + QString::number(n);
  return name;
}

QString SchuljahrWechselKopie(const QString& file) { return file + QStringLiteral(".wechsel"); }

void EntferneSchuljahrWechselKopie(const QString& file) {
  const QString kopie = SchuljahrWechselKopie(file);
  // Removes the copy itself and the "-journal", "-wal" and "-shm" files next to it; files that do
  // not exist are simply skipped.
  for (const char* endung : {"", "-journal", "-wal", "-shm"}) QFile::remove(kopie + QLatin1String(endung));
}

namespace {
bool istAlle(const QString& text) { return text.trimmed().compare(QLatin1String("alle"), Qt::CaseInsensitive) == 0; }
}  // namespace

// "alle" in any case and with spaces is returned as "alle". A known course type, matched without
// regard to case, gives its general type. Unknown or empty input gives an empty string, which
// NormalisiereProfilListe drops.
QString NormalisiereProfilKursart(const QString& text) {
  const QString t = text.trimmed();
  if (istAlle(t)) return QStringLiteral("alle");
  if (t.isEmpty()) return QString();
  for (const tKursArt& k : KibDat.dicKursarten)
    if (k.Kursart.compare(t, Qt::CaseInsensitive) == 0) return k.KursartAllg;
  return QString();
}

QString NormalisiereProfilJahrgang(const QString& text) {
  const QString t = text.trimmed();
  if (istAlle(t)) return QStringLiteral("alle");
  if (t.isEmpty()) return QString();
  return GetJahrgangASDByASD(t);
}

// Items are normalised one by one. Empty results and duplicates are dropped and the first order is
// kept. For example, "alle, ALLE," gives "alle".
QString NormalisiereProfilListe(const QString& liste, bool kursarten) {
  QStringList werte;
  for (const QString& item : liste.split(QLatin1Char(','))) {
    const QString w = kursarten ? NormalisiereProfilKursart(item) : NormalisiereProfilJahrgang(item);
    if (!w.isEmpty() && !werte.contains(w)) werte.append(w);
  }
  return werte.join(QLatin1Char(','));
}

TRibbonSichtbarkeit BestimmeRibbonSichtbarkeit(bool ohneZenrol, bool zentral) {
  TRibbonSichtbarkeit s;
  s.ZenrolSeite = !ohneZenrol;
  // The database page shows only when Zenrol is used and the setup is not central.
  s.Datenbank = !ohneZenrol && !zentral;
  s.Admin = IsKibOderZenrolAdmin();
  s.NotenAlleLoeschen = HatLDAlleAendernRechtOderAdmin();
  s.Kursprofil = IsKibOderZenrolAdmin();
  return s;
}
