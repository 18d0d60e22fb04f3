/*
 * Answers questions about the signed-in user and about the learning periods held in
 * KibDat.SchulDaten (letter 'K') and KibDat.ZenrolDaten (letter 'S'). It also tests the Zenrol
 * school form and finds the following year group from KibDat.dicJahrgaenge. Daten maps the letter
 * to its record, and the text functions share AbschnittGesetzt. KursJahrgaengeHochschreiben moves
 * a course's main year group and its further year groups on through GetFolgeJahrgangID, converting
 * ASD codes to ids and back.
 */
#include "core/planning/UserYearPeriod.h"

#include <QStringList>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"

namespace {

const QString kUnbestimmt = QStringLiteral("<unbestimmt>");

// "Set" allows any positive school year, while IsLernabschnittGueltig allows only 2000..2100. So
// year 1999, section 1 is set for the texts but not valid.
bool AbschnittGesetzt(const tZenroldaten& d) { return d.Schuljahr > 0 && d.Abschnitt >= 1 && d.Abschnitt <= 4; }

// Any letter other than 'K' and 'S' gives null, which the text functions turn into an empty
// string.
const tZenroldaten* Daten(QChar which) {
  if (which == u'K') return &KibDat.SchulDaten;
  if (which == u'S') return &KibDat.ZenrolDaten;
  return nullptr;
}

}  // namespace

QString GetBenutzerName() { return KibDat.BenutzerDaten.B_Name; }

// The raw numbers are compared, so two unset periods holding the same values also count as equal.
bool IsLernabschnittGleich() {
  return KibDat.SchulDaten.Schuljahr == KibDat.ZenrolDaten.Schuljahr &&
         KibDat.SchulDaten.Abschnitt == KibDat.ZenrolDaten.Abschnitt;
}

bool IsLernabschnittGueltig(const tZenroldaten& daten) {
  return daten.Schuljahr >= 2000 && daten.Schuljahr <= 2100 && daten.Abschnitt >= 1 && daten.Abschnitt <= 4;
}

int GetZenrolFolgeSchuljahr() {
  const tZenroldaten& z = KibDat.ZenrolDaten;
  // Zenrol 2019, section 2 gives 2020; section 0 or year 0 gives -1.
  return AbschnittGesetzt(z) ? z.Schuljahr + 1 : -1;
}

QString GetLernabschnittKurzText(QChar which) {
  const tZenroldaten* d = Daten(which);
  if (!d) return QString();
  if (!AbschnittGesetzt(*d)) return kUnbestimmt;
  return GetSchuljahrText(d->Schuljahr) + QLatin1Char('-') + QString::number(d->Abschnitt);
}

QString GetLernabschnittText(QChar which) {
  const tZenroldaten* d = Daten(which);
  if (!d) return QString();
  if (!AbschnittGesetzt(*d)) return kUnbestimmt;
  const QString sj = GetSchuljahrText(d->Schuljahr);
  if (which == u'K') {
    // In planning mode section 1 is always reported, whatever Abschnitt holds.
    if (d->PlanungsModus) return QStringLiteral("Planung Schuljahr: ") + sj + QStringLiteral(", Abschnitt: 1");
    return QStringLiteral("Schuljahr: ") + sj + QStringLiteral(", Abschnitt: ") + QString::number(d->Abschnitt);
  }
  // AbschnittsBez is read from index 0, so section 2 reads element 1. AbschnittGesetzt has already
  // kept the index in 0..3.
  return QStringLiteral("Schuljahr: ") + sj + QStringLiteral(", Abschnitt: ") +
         d->AbschnittsBez[static_cast<std::size_t>(d->Abschnitt - 1)];
}

QString GetLernabschnittDateiname(int schuljahr, int abschnitt) {
  // No separator is inserted after DBPath. For example, 2019 and 2 give DBPath + "Kibano_2019_2" +
  // KibanoDBExt.
  return KibDat.DBPath + QStringLiteral("Kibano_") + QString::number(schuljahr) + QLatin1Char('_') +
         QString::number(abschnitt) + KibDat.KibanoDBExt;
}

bool CheckLernabschnittGleich(const QString& frage) {
  // When the periods agree no dialog is shown. Otherwise only Yes gives true; No and Cancel both
  // give false.
  if (IsLernabschnittGleich()) return true;
  const QString inhalt = QStringLiteral("Kibano-Verwaltung: ") + GetLernabschnittText(u'K') +
                         QStringLiteral("\n\nZenrol: ") + GetLernabschnittText(u'S') + QStringLiteral("\n\n") + frage;
  return ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Unterschiedliche Lernabschnitte:"), inhalt,
                        mtConfirmation, mbYes | mbNo | mbCancel) == mrYes;
}

bool IsSchulformMitDifferenzierung() {
  const QString s = KibDat.ZenrolDaten.SchulformKrz;
  return s == QLatin1String("GE") || s == QLatin1String("GM") || s == QLatin1String("SK");
}

bool IsJahrgangSII(const QString& asd) {
  const QString a = UpperStr(asd);
  // The ASD codes are compared case-insensitively and the first matching year group decides; an
  // unknown code gives false.
  for (const tJahrgang& j : KibDat.dicJahrgaenge)
    if (UpperStr(j.ASDJahrgang) == a) return j.SekStufe.contains(QLatin1String("SII"));
  return false;
}

int GetFolgeJahrgangID(int id) {
  const auto it = KibDat.dicJahrgaenge.constFind(id);
  // Both -1 and an id missing from the dictionary give -1.
  if (id == -1 || it == KibDat.dicJahrgaenge.cend()) return -1;
  const int folge = it->Folgejahrgang_ID;
  // A year group that names itself would keep a course in place forever.
  if (folge == id || !KibDat.dicJahrgaenge.contains(folge)) return -1;
  return folge;
}

void KursJahrgaengeHochschreiben(tKursDaten& kurs) {
  kurs.Jahrgang_ID = GetFolgeJahrgangID(kurs.Jahrgang_ID);
  kurs.ASDJahrgang = kurs.Jahrgang_ID == -1 ? QString() : GetJahrgangASDByID(kurs.Jahrgang_ID);
  if (kurs.Jahrgaenge.isEmpty()) return;
  // The separator found in the list is used for splitting the ids and again for joining, so the
  // result keeps the separator of the input.
  const QString sep = DetectSeparator(kurs.Jahrgaenge);
  const QString ids = GetJahrgaengeIDsByASD(kurs.Jahrgaenge, sep);
  QStringList folge;
  // Non-numeric ids are skipped and year groups without a successor are dropped. When two year
  // groups share a successor, it is kept once. Example: ids "3;4" with successors 4 and 5 become
  // "4;5", then their ASD codes.
  for (const QString& item : ids.split(sep, Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = TrimText(item).toInt(&ok);
    if (!ok) continue;
    const int f = GetFolgeJahrgangID(id);
    const QString s = QString::number(f);
    if (f != -1 && !folge.contains(s)) folge.append(s);
  }
  kurs.Jahrgaenge = GetJahrgaengeASDByIDs(folge.join(sep), sep);
}
