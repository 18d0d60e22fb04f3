/*
 * Wraps the generic choosers AuswahlDialog and AuswahlDialogListe for subjects, classes, year
 * groups, course types, courses, grades, course profiles, teachers and timetables. Each function
 * gets its rows from a lookup or builds them itself as column values joined with SpaltenTrenner,
 * and passes a header whose ';'-separated titles name the columns. A single choice comes back as
 * data column 1, or as a numeric ID for the profile and timetable choosers; multiple choices come
 * back as one string joined with a separator. An empty lookup ends the call early with false, an
 * empty string or -1, and the class, teacher and profile choosers also explain why in a message.
 */
#include "ui/PickDialogs.h"

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "ui/ChooserWindow.h"

namespace {

// Builds one chooser row, e.g. {"E1", "mit Erfolg teilgenommen"} becomes the two cells joined by
// SpaltenTrenner.
QString Zeile(const QStringList& spalten) { return spalten.join(SpaltenTrenner); }

// The chosen values of a multiple-choice list dialog, joined; the caller's
// text stays as it was unless the user chose.
bool WaehleMehrere(const QStringList& liste, const QString& caption, const QString& kopf, QString& text,
                   const QString& trenner, const TSpalten& NT = {}, const TSpalten& RA = {}) {
  QString wahl = text;
  QStringList werte;
  if (!AuswahlDialogListe(liste, caption, wahl, QStringLiteral(";"), werte, 1, false, 0, 0, {}, NT, RA, {}, 1, true,
                          kopf))
    return false;
  // E.g. chosen values 5a and 5b with trenner "," give text "5a,5b".
  text = werte.join(trenner);
  return true;
}

// Single choice of the key in data column 1; empty when nothing was chosen.
QString WaehleEinen(const QStringList& liste, const QString& caption, const QString& kopf, const QString& vorwahl,
                    const TSpalten& NT = {}, const TSpalten& RA = {}) {
  QString ergebnis;
  if (!AuswahlDialog(liste, caption, vorwahl, ergebnis, false, 0, 0, {}, NT, RA, {}, -1, false, kopf)) return QString();
  return ergebnis;
}

const QString kKursWaehlen = QString::fromUtf8("Kurs wählen");

// True means the caller must stop; the message, shown only when meldung is set, names the profile
// year groups the class list was built for.
bool KlassenlisteLeer(const QStringList& liste, bool meldung, const QString& titel) {
  if (!liste.isEmpty()) return false;
  if (meldung)
    ShowTaskDialog(titel, QStringLiteral("Es konnte keine Klasse ermittelt werden!"),
                   QString::fromUtf8("Kursprofiljahrgänge: ") + GetProfilASDJahrgaenge(), mtInformation, mbOK);
  return true;
}
const QString kKlassenKopf = QString::fromUtf8("Kürzel;Bez.;KL;sKL");

}  // namespace

// Unlike the class and teacher choosers, an empty subject list returns false without a message;
// columns 4 and 5 are the two sort columns of the header.
bool WaehleFaecher(const QString& vorwahl, QStringList& ergebnis) {
  const QStringList liste = GetFaecherAuswahlliste();
  if (liste.isEmpty()) return false;
  QString text = vorwahl;
  return AuswahlDialogListe(liste, QString::fromUtf8("Fach / Fächer wählen"), text, QStringLiteral(";"), ergebnis, 1,
                            false, 0, 0, {}, {4, 5}, {4, 5}, {}, 1, true,
                            QStringLiteral("Kürzel;Stat.;Bez.;Sort. (S1);Sort. (S2)"));
}

// Empty for an empty class list as well as for a cancelled choice.
QString WaehleKlasse(const QString& vorwahl, bool meldung, const QString& jahrgaenge) {
  const QString titel = QString::fromUtf8("Klasse wählen");
  const QStringList liste = GetKlassenAuswahlliste(jahrgaenge);
  if (KlassenlisteLeer(liste, meldung, titel)) return QString();
  return WaehleEinen(liste, titel, kKlassenKopf, vorwahl);
}

bool WaehleKlassen(QString& klassen, bool meldung, const QString& jahrgaenge) {
  const QString titel = QString::fromUtf8("Klasse(n) wählen");
  const QStringList liste = GetKlassenAuswahlliste(jahrgaenge);
  if (KlassenlisteLeer(liste, meldung, titel)) return false;
  return WaehleMehrere(liste, titel, kKlassenKopf, klassen, QStringLiteral(","));
}

bool WaehleJahrgaenge(QString& jahrgaenge, bool nurProfil, bool mitAlle) {
  return WaehleMehrere(GetJahrgaengeAuswahlliste(nurProfil, mitAlle), QString::fromUtf8("Jahrgänge wählen"),
                       QStringLiteral("Jg.;Bezeichnung"), jahrgaenge, QStringLiteral(","));
}

// Column 3 is the sort column, given as both NT and RA as in WaehleFaecher.
bool WaehleKursarten(QString& kursarten, bool mitAlle, const QString& trenner) {
  return WaehleMehrere(GetKursartenAuswahlliste(mitAlle), QString::fromUtf8("Kursart(en) wählen"),
                       QString::fromUtf8("Kürzel;Bez.;Sort."), kursarten, trenner, {3}, {3});
}

// Falls back to the given name, so cancelling keeps the current course.
QString WaehleKurs(const QString& name, const QString& jahrgang) {
  const QString wahl = WaehleKursOderKeinen(name, jahrgang, false);
  return wahl.isEmpty() ? name : wahl;
}

// With nurPassende the list holds only the courses matching text; otherwise all courses of the
// year group. Either way text is also the preselection.
QString WaehleKursOderKeinen(const QString& text, const QString& jahrgang, bool nurPassende) {
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, nurPassende ? text : QString(), jahrgang);
  return WaehleEinen(liste, kKursWaehlen, kopf, text, num, num);
}

// Runs the same filtered lookup as WaehleKursZuMuster; zero or one match counts as not ambiguous.
bool KursMusterMehrdeutig(const QString& text, const QString& jahrgang) {
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, text, jahrgang);
  return liste.size() > 1;
}

// The chosen short name, or the unchanged name on cancel, is turned into the course's SID.
QString WaehleKursID(const QString& name, const QString& jahrgang) {
  return GetKursSIDByKurzBez(WaehleKurs(name, jahrgang));
}

QString WaehleKursZuMuster(const QString& text, const QString& jahrgang) {
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, text, jahrgang);
  // No match keeps text; exactly one match is taken without a dialog; several open the chooser,
  // and cancelling keeps text.
  if (liste.isEmpty()) return text;
  if (liste.size() == 1) return AuswahlZelle(liste.first(), 1);
  const QString wahl = WaehleEinen(liste, kKursWaehlen, kopf, text, num, num);
  return wahl.isEmpty() ? text : wahl;
}

bool WaehleKurse(QString& kurse, const QString& jahrgang, bool neuLaden, const QString& trenner) {
  // Reloads the course data only when asked to and when a loader callback is set.
  if (neuLaden && LookupLader().KursDatenNeuLaden) LookupLader().KursDatenNeuLaden();
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, QString(), jahrgang);
  return WaehleMehrere(liste, QString::fromUtf8("Kurs(e) wählen"), kopf, kurse, trenner, num, num);
}

bool WaehleNote(QString& note) {
  QStringList liste;
  // When GetProfilKursarten() is exactly AGGT, the four participation grades replace the general
  // grade list from KibDat.slNoten.
  if (GetProfilKursarten() == QLatin1String("AGGT")) {
    liste = {Zeile({QStringLiteral("E1"), QStringLiteral("mit besonderem Erfolg teilgenommen")}),
             Zeile({QStringLiteral("E2"), QStringLiteral("mit Erfolg teilgenommen")}),
             Zeile({QStringLiteral("E3"), QStringLiteral("teilgenommen")}),
             Zeile({QStringLiteral("NT"), QStringLiteral("nicht teilgenommen")})};
  } else {
    liste = KibDat.slNoten;
  }
  const QString wahl = WaehleEinen(liste, QString::fromUtf8("Note wählen"), QStringLiteral("Note;Beschreibung"), note);
  if (wahl.isEmpty()) return false;
  note = wahl;
  return true;
}

bool WaehleKursartEG(QString& code) {
  const QStringList liste{Zeile({QStringLiteral("E"), QStringLiteral("Erweiterungskurs")}),
                          Zeile({QStringLiteral("G"), QStringLiteral("Grundkurs")})};
  const QString wahl =
      WaehleEinen(liste, QString::fromUtf8("Kursart wählen"), QStringLiteral("Ken.;Beschreibung"), code);
  if (wahl.isEmpty()) return false;
  code = wahl;
  return true;
}

bool WaehleProfil(TKursProfil& profil) {
  QStringList dateien;
  ListFiles(KibDat.ProfilPath, QStringLiteral("*.kpp"), dateien, true);
  QStringList zeilen;
  for (int i = 0; i < dateien.size(); ++i) {
    TKursProfil p;
    if (!ReadProfilDatei(dateien[i], p) || !IsProfilFuerBenutzer(p)) continue;
    // The last column holds the index into dateien, not the row number, because skipped files
    // leave gaps: with files a, b, c and b skipped, the rows carry 0 and 2.
    zeilen << QStringList{p.Bezeichnung,
                          p.KursArten,
                          p.ASDJahrgaenge,
                          p.UserList,
                          p.WunschModus ? QStringLiteral("X") : QString(),
                          QString::number(i)}
                  .join(SpaltenTrenner);
  }
  if (zeilen.isEmpty()) {
    ShowTaskDialog(QString::fromUtf8("Kursprofil wählen"), QStringLiteral("Keine Profildaten bisher angelegt!"),
                   QString::fromUtf8("Dateien mit Kursprofilangaben können im Dialog \"Kursprofile bearbeiten\" "
                                     "von einem Benutzer mit Admin-Rechten angelegt werden."),
                   mtInformation, mbOK);
    return false;
  }
  QString wahl;
  if (!AuswahlDialog(zeilen, QString::fromUtf8("Profil wählen"), QString(), wahl, false, 0, 0, {}, {}, {}, {}, -3,
                     false, QStringLiteral("Profil;Kursart(en);Jg(e);Benutzer;W.;ID")) ||
      wahl.isEmpty())
    return false;
  // Column 6 is that index; a non-numeric cell yields -1 and fails the range check, e.g. choosing
  // the second row above gives 2 and so file c.
  const qint64 pos = StrToInt64Default(AuswahlZelle(wahl, 6).trimmed(), -1);
  if (pos < 0 || pos >= dateien.size()) return false;
  TKursProfil p;
  // The profile is read from its file again, because the loop kept no copies of the profiles it
  // read.
  if (!ReadProfilDatei(dateien[static_cast<int>(pos)], p)) return false;
  profil = p;
  return true;
}

bool WaehleLehrer(QString& kuerzel, bool meldung, const QString& fachFilter) {
  const QString titel = QString::fromUtf8("Lehrkraft wählen");
  const QStringList liste = GetLehrerAuswahlliste(fachFilter);
  if (liste.isEmpty()) {
    if (meldung)
      ShowTaskDialog(titel, QStringLiteral("Es konnte keine Lehrkraft ermittelt werden!"),
                     QStringLiteral("Fachfilter: ") + fachFilter, mtInformation, mbOK);
    return false;
  }
  // The list is filtered by fachFilter in the lookup; an empty result shows the filter in the
  // message when meldung is set.
  const QString wahl = WaehleEinen(liste, titel, QStringLiteral("Ken.;Name;Vorname;F1;F2;F3;F4;unterr.;"), kuerzel);
  if (wahl.isEmpty()) return false;
  kuerzel = wahl;
  return true;
}

int WaehleStundentafel() {
  const QStringList liste = GetStundentafelnAuswahlliste();
  if (liste.isEmpty()) return -1;
  QString zeile;
  if (!AuswahlDialog(liste, QString::fromUtf8("Stundentafel wählen"), QString(), zeile, false, 0, 0, {}, {}, {}, {}, -3,
                     false, QStringLiteral("ASD-Jg.;Bez.;ID;")))
    return -1;
  bool ok = false;
  // Section 2 counts from 0, so it is the third column, titled ID in the header; -1 also covers an
  // ID that is not a number.
  const int id = TrimText(zeile.section(SpaltenTrenner, 2, 2)).toInt(&ok);
  return ok ? id : -1;
}
