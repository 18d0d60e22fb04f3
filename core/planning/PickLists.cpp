// Pick lists, pick dialogs and drop-down rows over the planning data.

#include <algorithm>

#include "core/BaseUtils2.h"
#include "core/KibLookups.h"
#include "core/KursAuswahlFelder.h"
#include "core/KursProfil.h"
#include "core/VeskDialogs.h"
#include "core/ctv.h"
#include "core/ctvbase2.h"

namespace {

// Ascending by the whole row, ignoring letter case; rows that differ only in
// case keep a fixed order.
void SortiereAuswahlliste(QStringList& liste) {
  std::stable_sort(liste.begin(), liste.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}

QString Zeile(const QStringList& spalten) { return spalten.join(SpaltenTrenner); }

// Items of a comma list, trimmed, empty items left out.
QStringList KommaItems(const QString& liste) {
  QStringList items;
  for (const QString& i : liste.split(QLatin1Char(','))) {
    const QString t = TrimText(i);
    if (!t.isEmpty()) items.append(t);
  }
  return items;
}

bool HatAlle(const QStringList& items) { return items.contains(QStringLiteral("alle"), Qt::CaseInsensitive); }

bool IstProfilJahrgang(const QString& asd) {
  const QStringList p = KommaItems(GetProfilASDJahrgaenge());
  return HatAlle(p) || p.contains(asd);
}

// The chosen values of a multiple-choice list dialog, joined; the caller's
// text stays as it was unless the user chose.
bool WaehleMehrere(const QStringList& liste, const QString& caption, const QString& kopf, QString& text,
                   const QString& trenner, const TSpalten& NT = {}, const TSpalten& RA = {}) {
  QString wahl = text;
  QStringList werte;
  if (!AuswahlDialogListe(liste, caption, wahl, QStringLiteral(";"), werte, 1, false, 0, 0, {}, NT, RA, {}, 1, true,
                          kopf))
    return false;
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

QList<tKursAuswahlFeld> KursFelder() {
  return KibDat.lstKursAuswahlFelder.isEmpty() ? DefaultKursAuswahlFelder() : KibDat.lstKursAuswahlFelder;
}

bool IstFeld(const tKursAuswahlFeld& f, const char* name) {
  return QString::compare(TrimText(f.Feld), QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Visible courses in ID order whose short name contains `suche` and that fit
// the year group.
QList<const tKursDaten*> GefundeneKurse(const QString& suche, const QString& jahrgang) {
  QList<const tKursDaten*> kurse;
  for (const tKursDaten& k : KibDat.dicKursDaten) {
    if (!k.SichtBar || !IsKursImJahrgang(k, jahrgang)) continue;
    if (!suche.isEmpty() && !k.KurzBez.contains(suche, Qt::CaseInsensitive)) continue;
    kurse.append(&k);
  }
  return kurse;
}

const QString kKursWaehlen = QString::fromUtf8("Kurs wählen");

}  // namespace

// --- subjects ----------------------------------------------------------------------

QStringList GetFaecherAuswahlliste() {
  QStringList liste;
  for (const tFach& f : KibDat.dicFaecher) {
    if (!f.Sichtbar) continue;
    liste.append(Zeile({f.FachKrz, f.StatistikKrz, f.Bezeichnung, QString::number(f.Sortierung),
                        QString::number(f.SortierungS2)}));
  }
  SortiereAuswahlliste(liste);
  return liste;
}

bool WaehleFaecher(const QString& vorwahl, QStringList& ergebnis) {
  const QStringList liste = GetFaecherAuswahlliste();
  if (liste.isEmpty()) return false;
  QString text = vorwahl;
  return AuswahlDialogListe(liste, QString::fromUtf8("Fach / Fächer wählen"), text, QStringLiteral(";"), ergebnis, 1,
                            false, 0, 0, {}, {4, 5}, {4, 5}, {}, 1, true,
                            QStringLiteral("Kürzel;Stat.;Bez.;Sort. (S1);Sort. (S2)"));
}

// --- classes -------------------------------------------------------------------------

QStringList GetKlassenAuswahlliste(const QString& jahrgaenge) {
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

namespace {
bool KlassenlisteLeer(const QStringList& liste, bool meldung, const QString& titel) {
  if (!liste.isEmpty()) return false;
  if (meldung)
    ShowTaskDialog(titel, QStringLiteral("Es konnte keine Klasse ermittelt werden!"),
                   QString::fromUtf8("Kursprofiljahrgänge: ") + GetProfilASDJahrgaenge(), mtInformation, mbOK);
  return true;
}
const QString kKlassenKopf = QString::fromUtf8("Kürzel;Bez.;KL;sKL");
}  // namespace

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

// --- year groups -------------------------------------------------------------------------

QStringList GetJahrgaengeAuswahlliste(bool nurProfil, bool mitAlle) {
  QStringList liste;
  for (const tJahrgang& j : KibDat.dicJahrgaenge) {
    if (!j.Sichtbar) continue;
    if (nurProfil && !IstProfilJahrgang(j.ASDJahrgang)) continue;
    liste.append(Zeile({j.ASDJahrgang, j.ASDBezeichnung}));
  }
  if (mitAlle && !nurProfil) liste.append(Zeile({QStringLiteral("alle"), QString::fromUtf8("alle Jahrgänge")}));
  return liste;
}

bool WaehleJahrgaenge(QString& jahrgaenge, bool nurProfil, bool mitAlle) {
  return WaehleMehrere(GetJahrgaengeAuswahlliste(nurProfil, mitAlle), QString::fromUtf8("Jahrgänge wählen"),
                       QStringLiteral("Jg.;Bezeichnung"), jahrgaenge, QStringLiteral(","));
}

// --- course kinds ---------------------------------------------------------------------------

QStringList GetKursartenAuswahlliste(bool mitAlle) {
  QStringList liste;
  for (const tKursArt& k : KibDat.dicKursarten)
    liste.append(Zeile({k.Kursart, k.Bezeichnung, QString::number(k.Sortierung)}));
  if (mitAlle) liste.append(Zeile({QStringLiteral("alle"), QStringLiteral("alle Kursarten"), QStringLiteral("0")}));
  SortiereAuswahlliste(liste);
  return liste;
}

bool WaehleKursarten(QString& kursarten, bool mitAlle, const QString& trenner) {
  return WaehleMehrere(GetKursartenAuswahlliste(mitAlle), QString::fromUtf8("Kursart(en) wählen"),
                       QString::fromUtf8("Kürzel;Bez.;Sort."), kursarten, trenner, {3}, {3});
}

// --- courses by name --------------------------------------------------------------------------

void GetKurseAuswahlliste(QStringList& liste, QString& kopf, TSpalten& numSpalten, const QString& suche,
                          const QString& jahrgang) {
  liste.clear();
  kopf.clear();
  numSpalten.clear();
  // The short name is the key and always the first column, whatever place
  // the settings give it; the other visible fields follow in their order.
  const QList<tKursAuswahlFeld> felder = KursFelder();
  QString kurzBezKopf = QStringLiteral("Kurs-Bez.");
  QList<tKursAuswahlFeld> weitere;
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
    if (IstFeld(weitere[i], "Min") || IstFeld(weitere[i], "Max")) numSpalten.insert(i + 2);
  }
  for (const tKursDaten* k : GefundeneKurse(suche, jahrgang)) {
    QString z = k->KurzBez + SpaltenTrenner;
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

QString WaehleKurs(const QString& name, const QString& jahrgang) {
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, QString(), jahrgang);
  const QString wahl = WaehleEinen(liste, kKursWaehlen, kopf, name, num, num);
  return wahl.isEmpty() ? name : wahl;
}

QString WaehleKursID(const QString& name, const QString& jahrgang) {
  return GetKursSIDByKurzBez(WaehleKurs(name, jahrgang));
}

QString WaehleKursZuMuster(const QString& text, const QString& jahrgang) {
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, text, jahrgang);
  if (liste.isEmpty()) return text;
  if (liste.size() == 1) return AuswahlZelle(liste.first(), 1);
  const QString wahl = WaehleEinen(liste, kKursWaehlen, kopf, text, num, num);
  return wahl.isEmpty() ? text : wahl;
}

bool FindKursEindeutig(QString& text, const QString& jahrgang, QString& fehler) {
  const QList<const tKursDaten*> kurse = GefundeneKurse(text, jahrgang);
  if (kurse.size() == 1) {
    text = kurse.first()->KurzBez;
    return true;
  }
  fehler = QStringLiteral("Fehler: ") + text +
           (kurse.isEmpty() ? QStringLiteral(": Kurs nicht gefunden") : QStringLiteral(": Kurs nicht eindeutig"));
  return false;
}

bool WaehleKurse(QString& kurse, const QString& jahrgang, bool neuLaden, const QString& trenner) {
  if (neuLaden && LookupLader().KursDatenNeuLaden) LookupLader().KursDatenNeuLaden();
  QStringList liste;
  QString kopf;
  TSpalten num;
  GetKurseAuswahlliste(liste, kopf, num, QString(), jahrgang);
  return WaehleMehrere(liste, QString::fromUtf8("Kurs(e) wählen"), kopf, kurse, trenner, num, num);
}

// --- other pickers -----------------------------------------------------------------------------

bool WaehleNote(QString& note) {
  QStringList liste;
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
  const QString wahl = WaehleEinen(liste, QString::fromUtf8("Kursart wählen"), QStringLiteral("Ken.;Beschreibung"), code);
  if (wahl.isEmpty()) return false;
  code = wahl;
  return true;
}

// --- drop-downs ---------------------------------------------------------------------------------

namespace {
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
  if (it == KibDat.dicJahrgaenge.cend() || !IstProfilJahrgang(it->ASDJahrgang)) return;
  liste.append(Zeile({it->ASDJahrgang, it->ASDBezeichnung}));
}

void FillDropDown(TDropDown& d, int spalten, const QStringList& zeilen) {
  d.Eintraege.clear();
  for (const QString& z : zeilen) {
    QStringList eintrag;
    for (int c = 1; c <= spalten; ++c) eintrag.append(AuswahlZelle(z, c));
    d.Eintraege.append(eintrag);
  }
}
