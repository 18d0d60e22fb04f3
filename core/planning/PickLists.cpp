// Pick lists, pick dialogs and drop-down rows over the planning data.

#include <QRegularExpression>
#include <algorithm>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"

namespace {

// Ascending by the whole row, ignoring letter case; rows that differ only in
// case keep a fixed order.
void SortiereAuswahlliste(QStringList& liste) {
  // Rows are compared ignoring case; only when two rows are equal that way does the case-sensitive
  // `<` decide, so "Bio" comes before "bio" on every run, and rows with identical text stay in
  // input order.
  std::stable_sort(liste.begin(), liste.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}

// Empty columns still get their separator, so every column keeps its position, e.g. {"D", "",
// "Deutsch"} gives three cells with an empty middle one.
QString Zeile(const QStringList& spalten) { return spalten.join(SpaltenTrenner); }

// Items of a comma list, trimmed, empty items left out.
QStringList KommaItems(const QString& liste) {
  // For example, " 05, ,06 ," gives ["05", "06"], and an empty text gives an empty list.
  QStringList items;
  for (const QString& i : liste.split(QLatin1Char(','))) {
    const QString t = TrimText(i);
    if (!t.isEmpty()) items.append(t);
  }
  return items;
}

// "alle" only counts as a whole item, in any letter case.
bool HatAlle(const QStringList& items) { return items.contains(QStringLiteral("alle"), Qt::CaseInsensitive); }

bool IstProfilJahrgang(const QString& asd) {
  // Profile items are compared with `asd` exactly, including case, and an empty profile matches no
  // year group.
  const QStringList p = KommaItems(GetProfilASDJahrgaenge());
  return HatAlle(p) || p.contains(asd);
}

QList<tKursAuswahlFeld> KursFelder() {
  // When the settings hold no selectable course fields, the built-in defaults are used, so the
  // course chooser always has columns.
  return KibDat.lstKursAuswahlFelder.isEmpty() ? DefaultKursAuswahlFelder() : KibDat.lstKursAuswahlFelder;
}

// The stored field name may carry blanks and any letter case, e.g. " kurzbez" matches "KurzBez".
bool IstFeld(const tKursAuswahlFeld& f, const char* name) {
  return QString::compare(TrimText(f.Feld), QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Visible courses in ID order whose short name contains `suche` and that fit
// the year group.
QList<const tKursDaten*> GefundeneKurse(const QString& suche, const QString& jahrgang) {
  QList<const tKursDaten*> kurse;
  // The list holds pointers into KibDat.dicKursDaten rather than copies. An empty `suche` keeps
  // every visible course of the year group.
  for (const tKursDaten& k : KibDat.dicKursDaten) {
    if (!k.SichtBar || !IsKursImJahrgang(k, jahrgang)) continue;
    if (!suche.isEmpty() && !k.KurzBez.contains(suche, Qt::CaseInsensitive)) continue;
    kurse.append(&k);
  }
  return kurse;
}

}  // namespace

// --- subjects ----------------------------------------------------------------------

QStringList GetFaecherAuswahlliste() {
  // Hidden subjects are left out. Numbers are sorted as text inside the whole row, so the order
  // comes from FachKrz first.
  QStringList liste;
  for (const tFach& f : KibDat.dicFaecher) {
    if (!f.Sichtbar) continue;
    liste.append(Zeile(
        {f.FachKrz, f.StatistikKrz, f.Bezeichnung, QString::number(f.Sortierung), QString::number(f.SortierungS2)}));
  }
  SortiereAuswahlliste(liste);
  return liste;
}

// --- classes -------------------------------------------------------------------------

QStringList GetKlassenAuswahlliste(const QString& jahrgaenge) {
  // An empty or blank argument falls back to the profile's year groups. An "alle" item in either
  // list lifts the filter, and class year groups are matched ignoring case.
  QStringList jg = KommaItems(jahrgaenge);
  if (jg.isEmpty()) jg = KommaItems(GetProfilASDJahrgaenge());
  const bool alle = HatAlle(jg);
  QStringList liste;
  for (const tKlasse& k : KibDat.dicKlassen) {
    if (!k.Sichtbar) continue;
    if (!alle && !jg.contains(k.ASDJahrgang, Qt::CaseInsensitive)) continue;
    liste.append(Zeile({k.Kuerzel, k.Bezeichnung, k.KlassenlehrerKrz, k.StvKlassenlehrerKrz}));
  }
  SortiereAuswahlliste(liste);
  return liste;
}

// --- teachers ------------------------------------------------------------------------------

namespace {

// The items of a teacher's subject text, whatever separates them.
QStringList FaecherItems(const QString& faecher) {
  // Splits on runs of commas, semicolons, bars and white space, e.g. "D, E;EK" gives D, E and EK.
  static const QRegularExpression trenner(QStringLiteral("[,;|\\s]+"));
  return faecher.split(trenner, Qt::SkipEmptyParts);
}

bool UnterrichtetFach(const tLehrer& l, const QString& fach) {
  // The teacher's complete qualification list is checked first (kAlleLehrbef adds no empty
  // fields). Only when the subject is not there are the free-text Faecher items searched.
  if (IsItemInList(fach, GetLehrerLehrbefByID(l.ID, QStringLiteral(","), kAlleLehrbef, false), false,
                   QStringLiteral(",")))
    return true;
  // Whole items only: "E" is not a teacher of "EK".
  return FaecherItems(l.Faecher).contains(fach, Qt::CaseSensitive);
}

}  // namespace

QStringList GetLehrerAuswahlliste(const QString& fachFilter) {
  // A blank filter, or a comma list that contains "alle", lists every teacher. Otherwise the
  // trimmed filter is matched as one code.
  const QString filter = TrimText(fachFilter);
  const bool alle = filter.isEmpty() || HatAlle(KommaItems(filter));
  QStringList liste;
  for (const tLehrer& l : KibDat.dicLehrer) {
    if (!alle && !UnterrichtetFach(l, filter)) continue;
    // GetLehrerLehrbefByID pads or cuts to exactly four fields, each already followed by
    // SpaltenTrenner. Faecher therefore always lands in the eighth column, with no separator after
    // it.
    liste.append(Zeile({l.Kuerzel, l.Nachname, l.Vorname}) + SpaltenTrenner +
                 GetLehrerLehrbefByID(l.ID, SpaltenTrenner, 4, false) + l.Faecher);
  }
  SortiereAuswahlliste(liste);
  return liste;
}

// --- hour tables ----------------------------------------------------------------------------

QStringList GetStundentafelnAuswahlliste() {
  QStringList liste;
  // Hour tables are not filtered by visibility. The ID column is text, so it sorts as "10" before
  // "9".
  for (const tStundentafel& s : KibDat.dicStundentafel)
    liste.append(Zeile({s.ASDJahrgang, s.Bezeichnung, QString::number(s.ID)}));
  SortiereAuswahlliste(liste);
  return liste;
}

// --- year groups -------------------------------------------------------------------------

QStringList GetJahrgaengeAuswahlliste(bool nurProfil, bool mitAlle) {
  QStringList liste;
  // This list is not sorted and stays in dictionary (ID) order. The "alle" row is only offered
  // when the list is not limited to the profile.
  for (const tJahrgang& j : KibDat.dicJahrgaenge) {
    if (!j.Sichtbar) continue;
    if (nurProfil && !IstProfilJahrgang(j.ASDJahrgang)) continue;
    liste.append(Zeile({j.ASDJahrgang, j.ASDBezeichnung}));
  }
  if (mitAlle && !nurProfil) liste.append(Zeile({QStringLiteral("alle"), QString::fromUtf8("alle Jahrgänge")}));
  return liste;
}

// --- course kinds ---------------------------------------------------------------------------

QStringList GetKursartenAuswahlliste(bool mitAlle) {
  QStringList liste;
  // Every course kind is listed, including hidden-from-table entries such as the program-made DK
  // entry when it is in the dictionary. The "alle" row is sorted in among the others by its text.
  for (const tKursArt& k : KibDat.dicKursarten)
    liste.append(Zeile({k.Kursart, k.Bezeichnung, QString::number(k.Sortierung)}));
  if (mitAlle) liste.append(Zeile({QStringLiteral("alle"), QStringLiteral("alle Kursarten"), QStringLiteral("0")}));
  SortiereAuswahlliste(liste);
  return liste;
}

// --- courses by name --------------------------------------------------------------------------

void GetKurseAuswahlliste(QStringList& liste, QString& kopf, TSpalten& numSpalten, const QString& suche,
                          const QString& jahrgang) {
  // All three outputs are cleared first, so a call with no matches leaves an empty list but still
  // fills the header.
  liste.clear();
  kopf.clear();
  numSpalten.clear();
  // The short name is the key and always the first column, whatever place
  // the settings give it; the other visible fields follow in their order.
  const QList<tKursAuswahlFeld> felder = KursFelder();
  QString kurzBezKopf = QStringLiteral("Kurs-Bez.");
  QList<tKursAuswahlFeld> weitere;
  // The KurzBez entry's Sichtbar flag is ignored and only its header is taken, unless that header
  // is blank. Fields are matched by trimmed name in any case.
  for (const tKursAuswahlFeld& f : felder) {
    if (IstFeld(f, "KurzBez")) {
      if (!TrimText(f.Header).isEmpty()) kurzBezKopf = f.Header;
    } else if (f.Sichtbar) {
      weitere.append(f);
    }
  }
  kopf = kurzBezKopf + QLatin1Char(';');
  for (int i = 0; i < weitere.size(); ++i) {
    kopf += weitere[i].Header + QLatin1Char(';');
    // Column numbers count the short name as column 1, so the first further field is column 2. For
    // example, further fields [KursArt, Min, Max] give {3, 4}.
    if (IstFeld(weitere[i], "Min") || IstFeld(weitere[i], "Max")) numSpalten.insert(i + 2);
  }
  for (const tKursDaten* k : GefundeneKurse(suche, jahrgang)) {
    QString z = k->KurzBez + SpaltenTrenner;
    // Each row has the same column count as the header, and every value, including the last, is
    // followed by SpaltenTrenner.
    for (const tKursAuswahlFeld& f : weitere) z += GetKursFeldWert(*k, TrimText(f.Feld)) + SpaltenTrenner;
    liste.append(z);
  }
}

QStringList GetKurseAuswahllisteKompakt(const QString& jahrgang, const QString& suche) {
  QStringList liste;
  const QString komma = QStringLiteral(", ");
  for (const tKursDaten* k : GefundeneKurse(suche, jahrgang))
    liste.append(k->KurzBez + SpaltenTrenner + k->KursArt + komma + k->FachKrz + komma + k->LehrerKrz + komma +
                 k->ZeugnisBez);
  return liste;
}

bool FindKursEindeutig(QString& text, const QString& jahrgang, QString& fehler) {
  // The text is searched as part of a short name, so "Bio" finds both "Bio-1" and "Bio-2" and
  // fails as not unique. On success the text is replaced by the course's full short name and
  // `fehler` is left as it was.
  const QList<const tKursDaten*> kurse = GefundeneKurse(text, jahrgang);
  if (kurse.size() == 1) {
    text = kurse.first()->KurzBez;
    return true;
  }
  fehler = QStringLiteral("Fehler: ") + text +
           (kurse.isEmpty() ? QStringLiteral(": Kurs nicht gefunden") : QStringLiteral(": Kurs nicht eindeutig"));
  return false;
}

// --- other pickers -----------------------------------------------------------------------------

// --- drop-downs ---------------------------------------------------------------------------------

namespace {
// The whole structure is reset, so old entries and widths from an earlier setup are dropped. A
// non-empty first entry becomes the "nicht gewählt" row at the top.
void Setup(TDropDown& d, int breite, QList<TDropDownSpalte> spalten, const QStringList& ersterEintrag) {
  d = TDropDown();
  d.Breite = breite;
  d.EditorAktiv = true;
  d.Spalten = std::move(spalten);
  if (!ersterEintrag.isEmpty()) d.Eintraege.append(ersterEintrag);
}
const QString kNichtGewaehlt = QString::fromUtf8("nicht gewählt");
}  // namespace

void SetupKursartDropDown(TDropDown& d) {
  Setup(d, 500, {{QStringLiteral("Art"), 100}, {QStringLiteral("Bezeichnung"), 400}}, {});
}

void SetupFachDropDown(TDropDown& d) {
  Setup(d, 400, {{QStringLiteral("Int."), 120}, {QStringLiteral("Stat."), 80}, {QStringLiteral("Bezeichnung"), 200}},
        {QString(), QString(), kNichtGewaehlt});
}

void SetupLehrerDropDown(TDropDown& d) {
  Setup(d, 400,
        {{QStringLiteral("Ken."), 40},
         {QStringLiteral("Name"), 120},
         {QStringLiteral("Vorname"), 80},
         {QStringLiteral("Lehrbef."), 80},
         {QStringLiteral("unterr."), 80}},
        {QString(), kNichtGewaehlt, QString(), QString(), QString()});
}

void SetupJahrgangDropDown(TDropDown& d) {
  Setup(d, 300, {{QStringLiteral("Ken."), 60}, {QStringLiteral("Bezeichnung"), 240}},
        {QString(), kNichtGewaehlt, QString()});
}

void AddKursartDropDownZeile(int id, QStringList& liste, bool alleArten) {
  const auto it = KibDat.dicKursarten.constFind(id);
  if (it == KibDat.dicKursarten.cend()) return;
  if (!alleArten) {
    // Unless all kinds are wanted, only kinds whose KursartAllg is an exact item of the profile's
    // course kinds get a row. A profile with "alle" lets every kind through.
    const QStringList p = KommaItems(GetProfilKursarten());
    if (!HatAlle(p) && !p.contains(it->KursartAllg)) return;
  }
  liste.append(Zeile({it->KursartAllg, it->Bezeichnung}));
}

void AddFachDropDownZeile(int id, QStringList& liste) {
  const auto it = KibDat.dicFaecher.constFind(id);
  if (it == KibDat.dicFaecher.cend()) return;
  liste.append(Zeile({it->FachKrz, it->StatistikKrz, it->Bezeichnung}));
}

void AddJahrgangDropDownZeile(int id, QStringList& liste) {
  const auto it = KibDat.dicJahrgaenge.constFind(id);
  // This row is always limited to the profile's year groups; there is no flag to lift it.
  if (it == KibDat.dicJahrgaenge.cend() || !IstProfilJahrgang(it->ASDJahrgang)) return;
  liste.append(Zeile({it->ASDJahrgang, it->ASDBezeichnung}));
}

void FillDropDown(TDropDown& d, int spalten, const QStringList& zeilen) {
  // All entries are replaced, including any first row Setup added. Each row is cut into its first
  // `spalten` cells, counted from 1.
  d.Eintraege.clear();
  for (const QString& z : zeilen) {
    QStringList eintrag;
    for (int c = 1; c <= spalten; ++c) eintrag.append(AuswahlZelle(z, c));
    d.Eintraege.append(eintrag);
  }
}
