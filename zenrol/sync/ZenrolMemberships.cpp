/*
 * Reads and writes the Zenrol performance rows (SchuelerLeistungsdaten) of the planning period in
 * KibDat.SchulDaten. GetDicZenrolLADaten fills dicZenrolLADaten with that period's section
 * records. The readers and EditZenrolLeistungsdaten go from a row's section to a student through
 * that map and dicSchueler, so it must be loaded before them. InsertZenrolLeistungsdaten,
 * EditZenrolLeistungsdaten and LeereZenrolKurs write at once and record successful writes in the
 * change protocol. In the central access mode GetLstZenrolKursWahlen and LeereZenrolKurs also
 * match the owner school number.
 */
#include "zenrol/sync/ZenrolMemberships.h"

#include <QSet>

#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/state/Comparers.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/RowReaders.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"
#include "zenrol/sync/ZenrolCourses.h"

namespace {

const QString& TabLD() {
  static const QString name = QStringLiteral("SchuelerLeistungsdaten");
  return name;
}

// Qualified names of the performance table and the section table, as GetZenrolTableName gives them
// for the active Zenrol access.
QString LD() { return GetZenrolTableName(TabLD()); }
QString LA() { return GetZenrolTableName(QStringLiteral("SchuelerLernabschnittsdaten")); }

QString FehlerLD() { return QStringLiteral("Fehler beim Zugriff auf die Tabelle SchuelerLeistungsdaten"); }

bool Zentral() { return ZenrolZugriffAktiv.ZugriffTyp == ztZentral; }

// The owner school number of the active access as a number; an empty or non-numeric text gives 0.
QVariant Eigner() { return ZenrolZugriffAktiv.SchulNrEigner.trimmed().toLongLong(); }

// False when the section ID is not in dicZenrolLADaten or its student is not in dicSchueler; only
// on True is `schueler` overwritten with a copy of the planning student.
bool FindeSchuelerUeberLA(const tKibDat& state, int laID, tSchueler& schueler) {
  const auto la = state.dicZenrolLADaten.constFind(laID);
  if (la == state.dicZenrolLADaten.cend()) return false;
  const auto s = state.dicSchueler.constFind(la->Schueler_ID);
  if (s == state.dicSchueler.cend()) return false;
  schueler = *s;
  return true;
}

int LAIDVonSchueler(const tKibDat& state, int schuelerID) {
  for (auto it = state.dicZenrolLADaten.cbegin(); it != state.dicZenrolLADaten.cend(); ++it)
    if (it->Schueler_ID == schuelerID) return it.key();  // keys ascend: the lowest record
  return -1;
}

// Protocol prefix naming the action and the course, e.g. "Zenrol-Schülerleistungsdaten - löschen
// [12, D-GK1]: ".
QString Prefix(const QString& was, const tZenrolKurs& kurs) {
  return QString::fromUtf8("Zenrol-Schülerleistungsdaten - ") + was + QStringLiteral(" [") + QString::number(kurs.ID) +
         QStringLiteral(", ") + kurs.KurzBez + QStringLiteral("]: ");
}

// A course order of 0 is written as 32000, so unordered courses sort after ordered ones; 5 stays
// 5.
int Sortierung(int s) { return s == 0 ? 32000 : s; }

QString Flag(bool b) { return b ? QStringLiteral("+") : QStringLiteral("-"); }

}  // namespace

// The map is emptied first, so a failed query leaves it empty; section IDs not in it are later
// skipped by every reader.
bool GetDicZenrolLADaten(tKibDat& state) {
  state.dicZenrolLADaten.clear();
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + LA(), QStringLiteral("WHERE Jahr = ? and Abschnitt = ?"),
                     QString(), q, true, {state.SchulDaten.Schuljahr, state.SchulDaten.Abschnitt}))
    return false;
  return FillDicZenrolLADaten(q.rows(), state.dicZenrolLADaten);
}

// Each row joins a section record of the period to one of its performance rows.
bool GetLstZenrolKursWahlen(tKibDat& state) {
  state.lstZenrolKursWahlen.clear();
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
  QString where = QStringLiteral("WHERE AD.Jahr = ? AND AD.Abschnitt = ?");
  QVariantList params{state.SchulDaten.Schuljahr, state.SchulDaten.Abschnitt};
  if (Zentral()) {
    // Both tables carry the owner; the owner option would name neither.
    where += QStringLiteral(" AND AD.SchulnrEigner = ? AND LD.SchulnrEigner = ?");
    params << Eigner() << Eigner();
  }
  if (!OpenQryZenrol(QStringLiteral("SELECT AD.ID AS AD_ID, AD.Jahr, AD.Abschnitt, LD.* FROM ") + LA() +
                         QStringLiteral(" AD INNER JOIN ") + LD() + QStringLiteral(" LD ON AD.ID = LD.Abschnitt_ID"),
                     where, QString(), q, false, params))
    return false;
  // A row is dropped when its section has no known student or its general course kind is outside
  // the course profile of that student's ASD year group.
  const bool ok = ReadRows(q.rows(), FehlerLD(), [&state](const TZenrolRow& r) {
    tSchueler s;
    if (!FindeSchuelerUeberLA(state, r.asIntOrMinus1(QStringLiteral("AD_ID")), s)) return;
    const QString art = r.asString(QStringLiteral("KursartAllg"));
    if (!IsKursInProfil(art, s.ASDJahrgang, QString())) return;
    TZenrolKursWahl w;
    w.ID = r.asIntOrMinus1(QStringLiteral("ID"));
    w.Schueler = s;
    w.Kurs_ID = r.asIntOrMinus1(QStringLiteral("Kurs_ID"));
    w.Abschnitt_ID = r.asIntOrMinus1(QStringLiteral("Abschnitt_ID"));
    w.Note = r.asString(QStringLiteral("NotenKrz"));
    w.KursartAllg = art;
    // The report-card flag is not taken from the row; every choice read here starts with False.
    w.AufZeugnis = false;
    state.lstZenrolKursWahlen.append(w);
  });
  // Sorted even after a failed read, so the list stays ordered with the rows read so far.
  SortList(state.lstZenrolKursWahlen, state.cmpZenrolKursWahl);
  return ok;
}

// dicRKBelegung := section ID -> student for every row of the Zenrol course whose section and
// student are known.
bool GetDicZenrolKursBelegung(tKibDat& state, int zenrolKursID) {
  state.dicRKBelegung.clear();
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + LD(), QStringLiteral("WHERE Kurs_ID = ?"), QString(), q, true,
                     {zenrolKursID}))
    return false;
  return ReadRows(q.rows(), FehlerLD(), [&state](const TZenrolRow& r) {
    const int la = r.asIntOrMinus1(QStringLiteral("Abschnitt_ID"));
    tSchueler s;
    if (!FindeSchuelerUeberLA(state, la, s)) return;
    // A section may belong to the course only once; a second row of it throws kib::SqlError
    // instead of overwriting the first.
    if (state.dicRKBelegung.contains(la))
      throw kib::SqlError(19, QString::fromUtf8("Zwei Leistungsdaten desselben Lernabschnitts im Kurs (Abschnitt_ID ") +
                                  QString::number(la) + QStringLiteral(")"));
    state.dicRKBelegung.insert(la, s);
  });
}

bool LeereZenrolKurs(const tZenrolKurs& kurs, bool prot) {
  kib::ZenrolConnection* con = conZenrol();
  // Without an open connection the result is False and nothing is reported.
  if (!con || !con->isOpen()) return false;
  const QString prefix = QString::fromUtf8("Zenrol-Schülerleistungsdaten - Kursbelegung löschen: ") +
                         QString::number(kurs.ID) + QStringLiteral(", ") + kurs.KurzBez + QStringLiteral(": ");
  try {
    QString sql = QStringLiteral("DELETE FROM ") + LD() + QStringLiteral(" WHERE Kurs_ID = ?");
    QVariantList params{kurs.ID};
    if (Zentral()) {
      sql += QStringLiteral(" AND SchulnrEigner = ?");
      params << Eigner();
    }
    con->execute(sql, params);
  } catch (const std::exception& e) {
    ShowDBError(prefix + QStringLiteral("Fehler beim Zugriff auf die Tabelle SchuelerLeistungsdaten."), e);
    return false;
  }
  // Only after the DELETE succeeded, and only when `prot` asks for it.
  if (prot) AddProtokollEintrag(prefix + QString::fromUtf8("Alle Kursbelegungen wurden gelöscht."));
  return true;
}

// Next free ID of the performance table; -1 without an open connection or after a reported error.
qint64 GetNextSchuelerLeistungsID() {
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return -1;
  try {
    return GetNextZenrolID(*con, LD(), QStringLiteral("ID"));
  } catch (const std::exception& e) {
    ShowDBError(FehlerLD(), e);
    return -1;
  }
}

bool InsertZenrolLeistungsdaten(tKibDat& state, const QMap<int, TZenrolKursWahl>& dic, qint64& id) {
  // An empty map returns False and leaves `id` unchanged.
  if (dic.isEmpty()) return false;
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return false;
  // The owner of the rows is the active access's, as the course writers
  // take it; the planning file's school record may belong to no owner yet.
  qint64 eigner = 0;
  if (!ZenrolSchulnrEignerFuerSchreiben(eigner)) return false;
  // An owner number that is not positive is written as NULL.
  const QVariant eignerWert = eigner > 0 ? QVariant(eigner) : QVariant();
  const bool autoInc = state.ZenrolLDIDIsAutoInc;
  qint64 zaehler = -1;
  if (!autoInc) {
    const qint64 next = GetNextSchuelerLeistungsID();
    if (next < 0) return false;
    // The counter is raised before each insert: with a next ID of 41 it starts at 40, so the first
    // row gets 41 and the second 42.
    zaehler = next - 1;
  }
  {
    // The table must be readable before anything is appended.
    TZenrolQuery probe(TZenrolQuery::Target::Zenrol, zcKeyset, false);
    // With an auto-increment ID the counter is -1 here, so the probe matches no row; it only
    // proves the table can be opened.
    if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + LD(), QStringLiteral("WHERE ID = ?"), QString(), probe, true,
                       {zaehler}))
      return false;
  }
  const QString spalten = QStringLiteral(
      "Abschnitt_ID, Fach_ID, FachLehrer, Wochenstunden, Kurs_ID, Kursart, KursartAllg, Sortierung, Hochrechnung, "
      "SchulnrEigner, AufZeugnis");
  bool ok = true;
  qint64 letzte = -1;
  for (const TZenrolKursWahl& w : dic) {
    const auto kit = state.dicZenrolKurse.constFind(w.Kurs_ID);
    // A choice whose course is not in dicZenrolKurse is skipped without a protocol entry and does
    // not turn the result False.
    if (kit == state.dicZenrolKurse.cend()) continue;
    const tZenrolKurs& kurs = *kit;
    const QString prefix = Prefix(QStringLiteral("aufnehmen"), kurs);
    const auto sit = state.dicSchueler.constFind(w.Schueler.ID);
    if (sit == state.dicSchueler.cend()) {
      AddProtokollEintrag(prefix + QString::fromUtf8("Schülerdaten nicht gefunden: ") + QString::number(w.Schueler.ID));
      ok = false;
      continue;
    }
    const QString text = GetSchuelerText(*sit);
    if (w.Abschnitt_ID == -1) {
      AddProtokollEintrag(prefix + QStringLiteral("Lernabschnittsdaten nicht gefunden: ") + text);
      ok = false;
      continue;
    }
    QString cols = spalten;
    // The values follow the order of `spalten`; Kursart and KursartAllg both get the choice's
    // general course kind, and Hochrechnung is 0.
    QVariantList params{w.Abschnitt_ID,
                        kurs.Fach_ID,
                        kurs.LehrerKrz,
                        kurs.WochenStd,
                        kurs.ID,
                        w.KursartAllg,
                        w.KursartAllg,
                        Sortierung(kurs.Sortierung),
                        0,
                        eignerWert,
                        Flag(w.AufZeugnis)};
    // An empty grade adds no NotenKrz column, so the row gets the column's default.
    if (!w.Note.isEmpty()) {
      cols += QStringLiteral(", NotenKrz");
      params << w.Note;
    }
    try {
      ++zaehler;
      if (!autoInc) {
        // Column and value are both put in front, keeping names and values aligned; the
        // placeholders are counted only afterwards.
        cols = QStringLiteral("ID, ") + cols;
        params.prepend(zaehler);
      }
      QStringList marks;
      for (int i = 0; i < params.size(); ++i) marks << QStringLiteral("?");
      con->execute(QStringLiteral("INSERT INTO ") + LD() + QStringLiteral(" (") + cols + QStringLiteral(") VALUES (") +
                       marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                   params);
      if (autoInc) {
        // The newest row of this section in this course is the one just
        // written; the statement is the same on every engine.
        const kib::SqlRows r = con->query(
            QStringLiteral("SELECT MAX(ID) FROM ") + LD() + QStringLiteral(" WHERE Abschnitt_ID = ? AND Kurs_ID = ?"),
            {w.Abschnitt_ID, kurs.ID});
        if (!r.isEmpty() && !r.rows[0][0].isNull()) letzte = r.rows[0][0].toLongLong();
      }
      AddProtokollEintrag(prefix + text);
    } catch (const std::exception& e) {
      ShowDBError(prefix + QStringLiteral("Fehler beim Zugriff auf die Tabelle SchuelerLeistungsdaten: ") + text, e);
      // After a failed insert the counter is read again from the table, so the next row continues
      // from the actual maximum; a non-positive result keeps the counter as it is.
      if (!autoInc) {
        const qint64 next = GetNextSchuelerLeistungsID();
        if (next > 0) zaehler = next - 1;
      }
      ok = false;
    }
  }
  // With auto-increment: the last ID read back (-1 if none); otherwise the counter's last value.
  id = autoInc ? letzte : zaehler;
  return ok;
}

bool EditZenrolLeistungsdaten(tKibDat& state, const tZenrolKurs& kurs, const TZenrolKursWahl& wahl, qint64& id,
                              QChar mode) {
  // Only '-' (delete) and 'e' (update) are accepted; any other mode returns False with nothing
  // logged.
  if (mode != QLatin1Char('-') && mode != QLatin1Char('e')) return false;
  const QString prefix =
      Prefix(mode == QLatin1Char('-') ? QString::fromUtf8("löschen") : QString::fromUtf8("ändern"), kurs);
  const auto sit = state.dicSchueler.constFind(wahl.Schueler.ID);
  // The current planning student names the row in the protocol when known, else the copy carried
  // by the choice.
  const QString text = GetSchuelerText(sit != state.dicSchueler.cend() ? *sit : wahl.Schueler);
  // The section is looked up from the student's ID (its lowest section record of the period), not
  // taken from the choice's Abschnitt_ID.
  const int la = LAIDVonSchueler(state, wahl.Schueler.ID);
  if (la == -1) {
    AddProtokollEintrag(prefix + QStringLiteral("Lernabschnittsdaten nicht gefunden: ") + text);
    return false;
  }
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return false;
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcKeyset, false);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + LD(), QStringLiteral("WHERE Abschnitt_ID = ? AND Kurs_ID = ?"),
                     QString(), q, true, {la, kurs.ID}))
    return false;
  // No performance row of that section in the course: False, `id` unchanged and no protocol entry.
  if (q.isEmpty()) return false;
  // Only the first matching row is deleted or updated.
  id = q.rows().value(0, QStringLiteral("ID")).toLongLong();
  try {
    if (mode == QLatin1Char('-')) {
      con->execute(QStringLiteral("DELETE FROM ") + LD() + QStringLiteral(" WHERE ID = ?"), {id});
    } else {
      QString sql = QStringLiteral("UPDATE ") + LD() +
                    QStringLiteral(
                        " SET Fach_ID = ?, FachLehrer = ?, Wochenstunden = ?, Sortierung = ?, Kursart = ?, "
                        "KursartAllg = ?, AufZeugnis = ?");
      QVariantList params{kurs.Fach_ID,     kurs.LehrerKrz,   kurs.WochenStd,       Sortierung(kurs.Sortierung),
                          wahl.KursartAllg, wahl.KursartAllg, Flag(wahl.AufZeugnis)};
      // An empty grade leaves the stored NotenKrz as it is instead of clearing it.
      if (!wahl.Note.isEmpty()) {
        sql += QStringLiteral(", NotenKrz = ?");
        params << wahl.Note;
      }
      sql += QStringLiteral(" WHERE ID = ?");
      params << id;
      con->execute(sql, params);
    }
  } catch (const std::exception& e) {
    ShowDBError(prefix + QStringLiteral("Fehler beim Zugriff auf die Tabelle SchuelerLeistungsdaten: ") + text, e);
    return false;
  }
  // Written only once the row is: the protocol never names a change that
  // did not happen.
  AddProtokollEintrag(prefix + text);
  return true;
}
