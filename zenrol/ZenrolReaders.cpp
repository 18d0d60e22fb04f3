/*
 * Reads Zenrol tables into the shared records: each loader opens a query, or takes rows the caller
 * already fetched, and hands them to ReadRows with a lambda that maps one row to one record.
 * Pupil, course and learning-period records go into dictionaries keyed by their integer ID column,
 * and grades become one text line each in a list. The pupil loader binds the status list and the
 * optional filters as parameters, never splicing them into the SQL text.
 */
#include "zenrol/ZenrolReaders.h"

#include "core/base/TextUtils.h"
#include "core/state/ProgramGlobals.h"
#include "zenrol/ZenrolQueries.h"

namespace {

constexpr int kSqliteMisuse = 21;  // SQLITE_MISUSE

// "2", "2,3" or "(2, 3)" as a list of integers; anything else is refused.
QVariantList StatusListe(const QString& statuses) {
  QString t = TrimText(statuses);
  // Parentheses are removed only as a matched pair, so "(2,3" keeps its "(" and the first item
  // fails to parse.
  if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) t = t.mid(1, t.size() - 2);
  QVariantList out;
  // For example, "(2, 3)" gives the items "2" and " 3", trimmed to [2, 3]. An empty or blank text
  // gives one empty item, which fails toInt, so an empty status list is refused rather than
  // matching nothing.
  for (const QString& item : t.split(QLatin1Char(','))) {
    bool ok = false;
    const int v = TrimText(item).toInt(&ok);
    if (!ok) throw kib::SqlError(kSqliteMisuse, QString::fromUtf8("Ungültige Statusliste: %1").arg(statuses));
    out << v;
  }
  return out;
}

// Gives n comma-separated question marks, e.g. 3 gives "?,?,?"; the caller never passes 0 because
// StatusListe yields at least one value or throws.
QString Placeholders(int n) {
  QStringList q;
  for (int i = 0; i < n; ++i) q << QStringLiteral("?");
  return q.join(QLatin1Char(','));
}

}  // namespace

// --- school record -------------------------------------------------------------

bool ReadZenrolEigeneSchule(tZenroldaten& d) {
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + GetZenrolTableName(QStringLiteral("EigeneSchule")), QString(),
                     QString(), *q, true))
    return false;
  return ReadEigeneSchule(q->rows(), d);
}

// --- Zenrol tables ---------------------------------------------------------------

bool LoadDicZenrolSchueler(TDicZenrolSchueler& dic, const QString& statuses, const QString& asdJahrgang,
                           const QString& klasse) {
  const QString fehlerText = QStringLiteral("Fehler beim Zugriff auf die Tabelle Schueler");
  QVariantList params;
  try {
    // A bad status list is reported under the table's error text, and the function returns before
    // any query runs or the dictionary is touched.
    params = StatusListe(statuses);
  } catch (const std::exception& e) {
    ShowDBError(fehlerText, e);
    return false;
  }
  // The placeholders match the status values already in params. Each optional filter below appends
  // its "?" and its value together, so parameters stay in the same order as their placeholders.
  QString where =
      QStringLiteral("WHERE Status in (") + Placeholders(params.size()) + QStringLiteral(") AND Geloescht = '-'");
  if (!klasse.isEmpty()) {
    where += QStringLiteral(" AND Klasse = ?");
    params << klasse;
  }
  if (!asdJahrgang.isEmpty()) {
    where += QStringLiteral(" AND ASDJahrgang = ?");
    params << asdJahrgang;
  }
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + GetZenrolTableName(QStringLiteral("Schueler")), where,
                     QString(), *q, true, params))
    return false;
  // The dictionary is cleared only after the query has opened, so a failed query leaves the
  // previous contents in place.
  dic.clear();
  return ReadRows(q->rows(), fehlerText, [&dic](const TZenrolRow& r) {
    tZenrolSchueler s;
    // ID is read twice: as an integer for the dictionary key and as text for sID.
    s.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    s.sID = r.asString(QStringLiteral("ID"));
    s.GU_ID = r.asString(QStringLiteral("GU_ID"));
    s.NachName = r.asString(QStringLiteral("Name"));
    s.Vorname = r.asString(QStringLiteral("Vorname"));
    s.VorNachName = s.NachName + QStringLiteral(", ") + s.Vorname;
    s.Geschlecht = r.asIntOrMinus1(QStringLiteral("Geschlecht"));
    s.Geburtsdatum = r.asString(QStringLiteral("Geburtsdatum"));
    s.Geburtsort = r.asString(QStringLiteral("Geburtsort"));
    s.Klasse = r.asString(QStringLiteral("Klasse"));
    s.Status = r.asIntOrMinus1(QStringLiteral("Status"));
    s.Geloescht = r.isPlus(QStringLiteral("Geloescht"));
    s.Gesperrt = r.isPlus(QStringLiteral("Gesperrt"));
    s.FotoVorhanden = r.isPlus(QStringLiteral("FotoVorhanden"));
    s.GSEmpfehlung = r.asString(QStringLiteral("Uebergangsempfehlung_JG5"));
    s.Jahrgang = r.asIntOrMinus1(QStringLiteral("Jahrgang"));
    s.ASDJahrgang = r.asString(QStringLiteral("ASDJahrgang"));
    dic.insert(s.ID, s);
  });
}

bool FillDicZenrolKurse(const kib::SqlRows& rows, TDicZenrolKurse& dic, const TDicFaecher* faecher,
                        const TDicJahrgaenge* jahrgaenge) {
  // Unlike the pupil loader, this clears the dictionary before any row is read.
  dic.clear();
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse"), [&](const TZenrolRow& r) {
    tZenrolKurs k;
    k.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    k.Jahr = r.asIntOrMinus1(QStringLiteral("Jahr"));
    k.Abschnitt = r.asIntOrMinus1(QStringLiteral("Abschnitt"));
    k.Jahrgang_ID = r.asIntOrMinus1(QStringLiteral("Jahrgang_ID"));
    k.Fach_ID = r.asIntOrMinus1(QStringLiteral("Fach_ID"));
    k.WochenStd = r.asIntOrMinus1(QStringLiteral("WochenStd"));
    k.Sortierung = r.asIntOrMinus1(QStringLiteral("Sortierung"));
    k.KurzBez = r.asString(QStringLiteral("KurzBez"));
    k.KursartAllg = r.asString(QStringLiteral("KursartAllg"));
    k.ASDJahrgang = r.asString(QStringLiteral("ASDJahrgang"));
    k.LehrerKrz = r.asString(QStringLiteral("LehrerKrz"));
    k.Fortschreibungsart = r.asString(QStringLiteral("Fortschreibungsart"));
    k.Zeugnisbez = r.asString(QStringLiteral("Zeugnisbez"));
    k.WochenstdKL = r.asFloat(QStringLiteral("WochenstdKL"));
    // Without a subject dictionary, FachKrz stays empty.
    k.FachKrz = faecher ? FachKrzFromDic(k.Fach_ID, *faecher) : QString();
    QStringList codes;
    // Jahrgaenge holds a comma list of year-group IDs. Blank items are skipped and IDs without a
    // statistics code are dropped; for example "3, ,5" keeps only the codes found for 3 and 5.
    for (const QString& item : r.asString(QStringLiteral("Jahrgaenge")).split(QLatin1Char(','))) {
      const QString t = TrimText(item);
      if (t.isEmpty()) continue;
      const QString asd = ASDJahrgangFromDic(SettingInt(t), jahrgaenge);
      if (!asd.isEmpty()) codes << asd;
    }
    k.Jahrgaenge = codes.join(QLatin1Char(','));
    dic.insert(k.ID, k);
  });
}

bool LoadZenrolNoten(bool alleNoten, QStringList& list) {
  auto q = CreateZenrolInternQuery(zcStatic);
  // Only visible grades are read; without alleNoten, only those with Art 'N' are kept.
  QString where = QStringLiteral("Where (Sichtbar = '+')");
  if (!alleNoten) where += QStringLiteral(" and (Art = 'N')");
  if (!OpenQryZenrolIntern(QStringLiteral("SELECT * FROM ") + GetZenrolInternTableName(QStringLiteral("K_SchulNote")),
                           where, QStringLiteral("ORDER BY Sortierung"), *q))
    return false;
  list.clear();
  return ReadRows(
      q->rows(), QStringLiteral("Fehler beim Zugriff auf die Tabelle Schulnoten"), [&list](const TZenrolRow& r) {
        // Each line holds four fields in a fixed order (Krz, Bezeichnung, Zeugnisnotenbez,
        // Punkte), joined by SpaltenTrenner; readers of the list depend on that order.
        list << QStringList{r.asString(QStringLiteral("Krz")), r.asString(QStringLiteral("Bezeichnung")),
                            r.asString(QStringLiteral("Zeugnisnotenbez")), r.asString(QStringLiteral("Punkte"))}
                    .join(SpaltenTrenner);
      });
}

// --- learning-period records ------------------------------------------------------

bool FillDicZenrolLADaten(const kib::SqlRows& rows, TDicZenrolLADaten& dic) {
  dic.clear();
  return ReadRows(rows, QStringLiteral("Fehler beim Zugriff auf die Tabelle SchuelerLernabschnittsdaten"),
                  [&dic](const TZenrolRow& r) {
                    tZenrolLADaten la;
                    la.ID = r.asIntOrMinus1(QStringLiteral("ID"));
                    la.Schueler_ID = r.asIntOrMinus1(QStringLiteral("Schueler_ID"));
                    la.ASDJahrgang = r.asString(QStringLiteral("ASDJahrgang"));
                    la.Klasse = r.asString(QStringLiteral("Klasse"));
                    la.Folgeklasse = r.asString(QStringLiteral("FolgeKlasse"));
                    la.VersetzungKrz = r.asString(QStringLiteral("VersetzungKrz"));
                    // Zeugnisdatum is read only when the column exists, so tables without it still
                    // load and leave the field at its default instead of failing as a missing
                    // column.
                    if (r.hasField(QStringLiteral("Zeugnisdatum")))
                      la.Zeugnisdatum = r.asString(QStringLiteral("Zeugnisdatum"));
                    dic.insert(la.ID, la);
                  });
}
