// Loading the planning data into the dictionaries and lists of KibDat, and
// the loaders the look-ups call back.
#include <QVariantList>
#include <memory>

#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/Comparers.h"
#include "core/state/KibDat.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/MasterDataReaders.h"
#include "core/store/RecordMapping.h"
#include "core/store/SchoolRecord.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"

namespace {

// A whole table of the planning database in the loader's order, for the
// readers shared with the Zenrol side. False without a message when no
// planning database is open; a failed query is reported with the loader's
// text.
bool LeseTabelle(TDMKib& dm, const QString& table, const QString& sort, const QString& fehlerText, kib::SqlRows& rows) {
  // Reset first, so a failed call never leaves the rows of an earlier call.
  rows = kib::SqlRows();
  if (!dm.conKib.isOpen()) return false;
  try {
    // The logical table name is mapped through GetKibTN and checked against the database before it
    // is quoted into the statement.
    const QString name = dm.conKib.checkedTableName(dm.GetKibTN(table));
    rows = dm.conKib.query(QStringLiteral("SELECT * FROM ") + kib::SqlDb::quoteIdentifier(name) +
                           QStringLiteral(" ORDER BY ") + sort);
    return true;
  } catch (const std::exception& e) {
    ShowDBError(fehlerText, e);
    return false;
  }
}

// Walks the rows of an open query; the first failed row is reported once
// and ends the walk. What was taken before stays where it was put.
template <class F>
bool LeseZeilen(kib::Dataset& q, const QString& fehlerText, F proZeile) {
  try {
    // An exception from `proZeile` is caught below as well, so a bad value in one row ends the
    // walk with one report.
    for (q.first(); !q.eof(); q.next()) proZeile(q);
    return true;
  } catch (const std::exception& e) {
    ShowDBError(fehlerText, e);
    return false;
  }
}

// The course-profile test of a row of Kurse or KursWahlen (kind in KursArt).
kib::Dataset::Filter ProfilFilter(const kib::Dataset& q) {
  // Captures `q` by reference, so the filter must not outlive the dataset it was made for.
  return
      [&q](const kib::DatasetRecord& r) { return IsKursInProfilFromDataSet(q, r, QStringLiteral("KursArt"), false); };
}

// qryStammdaten on a whole table; closed (and unfiltered) again on leaving.
class Stammdaten {
 public:
  Stammdaten(TDMKib& dm, const QString& table, const QString& sort, bool profilFilter = false) : m_q(dm.qryStammdaten) {
    // Closed before the filter is set, so the filter is in place when the table is opened.
    m_q.close();
    m_q.setFilter(profilFilter ? ProfilFilter(m_q) : kib::Dataset::Filter());
    m_offen = dm.OpenDBKibqryStammdaten(table, QString(), sort);
  }
  // The shared query is closed and its filter removed, so the next user of qryStammdaten does not
  // inherit the profile test.
  ~Stammdaten() {
    m_q.close();
    m_q.setFilter(kib::Dataset::Filter());
  }
  // A copy would close and unfilter the shared query a second time on leaving.
  Stammdaten(const Stammdaten&) = delete;
  Stammdaten& operator=(const Stammdaten&) = delete;
  bool offen() const { return m_offen; }
  kib::Dataset& query() { return m_q; }

 private:
  kib::Dataset& m_q;
  bool m_offen = false;
};

// A fresh query on KursWahlen, with the course-profile filter when asked.
std::unique_ptr<kib::Dataset> KursWahlenQuery(TDMKib& dm, bool filtern, const QString& where,
                                              const QVariantList& params = {}) {
  std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(filtern);
  // CreateQryKib may already have set a filter. ProfilFilter is added only when asked for and none
  // is set.
  if (filtern && !q->isFiltered()) q->setFilter(ProfilFilter(*q));
  if (!dm.OpenQryKib(QStringLiteral("SELECT * FROM ") + dm.GetKibTN(QStringLiteral("KursWahlen")), where, QString(), *q,
                     params))
    return nullptr;
  return q;
}

const QString kFehlerKursWahlen = QStringLiteral("Fehler beim Zugriff auf die Tabelle KursWahlen");

// The choices of the whole table (no profile filter) read straight from one
// statement: each value converted as the dataset readers convert it
// (GetKibFeldInt, GetKibFeldFlag, the text of a value, GetSchuelerFromQuery
// of a choice row), without keeping every row as values first.
bool LeseKursWahlen(TDMKib& dm, const QString& where, QList<TKursWahl>& list) {
  if (!dm.conKib.isOpen()) return false;
  // The order of these indices is the order of `spalten` and of the SELECT list, so
  // `columnValue(c)` and `v[c]` always refer to the same column. cZahl is their count, 17.
  enum {
    cID,
    cSchueler,
    cKlasse,
    cNachname,
    cVorname,
    cGeschlecht,
    cGeburtsdatum,
    cASDJahrgang,
    cW1,
    cW2,
    cW3,
    cZW,
    cKursArt,
    cKursFach,
    cNote,
    cFixiert,
    cUpdate,
    cZahl
  };
  static const char* const spalten[cZahl] = {
      "ID", "Schueler_ID", "Klasse", "Nachname", "Vorname",  "Geschlecht", "Geburtsdatum", "ASDJahrgang", "W1",
      "W2", "W3",          "ZW",     "KursArt",  "KursFach", "Note",       "Fixiert",      "Update"};
  kib::SqlStatement st;
  try {
    QStringList cols;
    for (const char* c : spalten) cols << kib::SqlDb::quoteIdentifier(QString::fromLatin1(c));
    const QString table = dm.conKib.checkedTableName(dm.GetKibTN(QStringLiteral("KursWahlen")));
    // `where` follows after a space. With mode 1, for example, the statement ends in " WHERE ZW IS
    // NOT NULL".
    st = dm.conKib.prepare(QStringLiteral("SELECT %1 FROM %2%3")
                               .arg(cols.join(QStringLiteral(", ")), kib::SqlDb::quoteIdentifier(table),
                                    where.isEmpty() ? QString() : QStringLiteral(" ") + where));
  } catch (const std::exception& e) {
    // A failure while preparing gets the general query text; failures while stepping get the
    // KursWahlen text below.
    ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage"), e);
    return false;
  }
  try {
    QVariant v[cZahl];
    const auto feld = [](int c) { return QString::fromLatin1(spalten[c]); };
    while (st.step()) {
      for (int c = 0; c < cZahl; ++c) v[c] = st.columnValue(c);
      TKursWahl kw;
      // The wishes below pass 0 as a third argument, while ID and pupil ID do not.
      kw.ID = KibFeldInt(v[cID], feld(cID));
      kw.KursArt = v[cKursArt].toString();
      kw.KursFach = v[cKursFach].toString();
      kw.Note = v[cNote].toString();
      // Only the exact text "+" marks a row as fixed.
      kw.Fixiert = v[cFixiert].toString() == QLatin1String("+");
      kw.Update = v[cUpdate].toString();
      tSchueler& s = kw.Schueler;
      s.ID = KibFeldInt(v[cSchueler], feld(cSchueler));
      s.sID = QString::number(s.ID);
      s.Klasse = v[cKlasse].toString();
      s.Nachname = v[cNachname].toString();
      s.Vorname = v[cVorname].toString();
      s.Geschlecht = v[cGeschlecht].toString();
      s.Geburtsdatum = v[cGeburtsdatum].toString();
      s.ASDJahrgang = v[cASDJahrgang].toString();
      // For example, Nachname "Meier" and Vorname "Anna" give "Meier, Anna".
      s.VorNachName = s.Nachname + QStringLiteral(", ") + s.Vorname;
      kw.Wuensche.W1 = KibFeldInt(v[cW1], feld(cW1), 0);
      kw.Wuensche.W2 = KibFeldInt(v[cW2], feld(cW2), 0);
      kw.Wuensche.W3 = KibFeldInt(v[cW3], feld(cW3), 0);
      kw.Wuensche.ZW = KibFeldInt(v[cZW], feld(cZW), 0);
      // Rows taken before a failure stay in `list`.
      list.append(std::move(kw));
    }
    return true;
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKursWahlen, e);
    return false;
  }
}

}  // namespace

// ------------------------------------------------------------ reference data

bool TDMKib::GetDicFaecher() {
  const QString fehler = QStringLiteral("Fehler beim Zugriff auf die Tabelle EigeneSchule_Faecher");
  // Cleared here because FillDicFaecher leaves clearing to its caller.
  KibDat.dicFaecher.clear();
  kib::SqlRows rows;
  if (!LeseTabelle(*this, QStringLiteral("Faecher"), QStringLiteral("Sortierung, FachKrz"), fehler, rows)) return false;
  return FillDicFaecher(rows, KibDat.dicFaecher, true);
}

bool TDMKib::GetDicJahrgaenge() {
  KibDat.dicJahrgaenge.clear();
  kib::SqlRows rows;
  if (!LeseTabelle(*this, QStringLiteral("Jahrgaenge"), QStringLiteral("Sortierung"),
                   QStringLiteral("Fehler beim Zugriff auf die Tabelle Jahrgaenge"), rows))
    return false;
  return FillDicJahrgaenge(rows, KibDat.dicJahrgaenge);
}

bool TDMKib::GetDicKlassen() {
  KibDat.dicKlassen.clear();
  kib::SqlRows rows;
  if (!LeseTabelle(*this, QStringLiteral("Klassen"), QStringLiteral("Klasse"),
                   QStringLiteral("Fehler beim Zugriff auf die Tabelle Versetzung"), rows))
    return false;
  // Classes take their ASD year group from dicJahrgaenge, so this must run after GetDicJahrgaenge,
  // as GetDicListen orders it.
  return FillDicKlassen(rows, KibDat.dicKlassen, &KibDat.dicJahrgaenge);
}

bool TDMKib::GetDicSchueler() {
  KibDat.dicSchueler.clear();
  Stammdaten sd(*this, QStringLiteral("Schueler"), QStringLiteral("ID"));
  if (!sd.offen()) return false;
  return LeseZeilen(sd.query(), QStringLiteral("Fehler beim Zugriff auf die Tabelle Schueler."), [](kib::Dataset& q) {
    tSchueler s;
    GetSchuelerFromQuery(s, q, 2, QStringLiteral("ID"));
    KibDat.dicSchueler.insert(s.ID, s);
  });
}

bool TDMKib::GetDicLehrer() {
  KibDat.dicLehrer.clear();
  kib::SqlRows rows;
  if (!LeseTabelle(*this, QStringLiteral("Lehrer"), QStringLiteral("Kuerzel"),
                   QStringLiteral("Fehler beim Zugriff auf die Tabelle Lehrer"), rows))
    return false;
  return FillDicLehrer(rows, KibDat.dicLehrer);
}

bool TDMKib::GetLstLehrerLehramtLehrbef() {
  QList<tLehrerLehramtLehrbef>& list = KibDat.lstLehrerLehramtLehrbef;
  list.clear();
  bool ok = false;
  {
    Stammdaten sd(*this, QStringLiteral("LehrerLehramtLehrbef"), QStringLiteral("Lehrer_ID"));
    if (!sd.offen()) return false;
    ok = LeseZeilen(sd.query(), QStringLiteral("Fehler beim Zugriff auf die Tabelle LehramtLehrbef"),
                    [&list](kib::Dataset& q) {
                      tLehrerLehramtLehrbef l;
                      l.Lehrer_ID = GetKibFeldInt(q, QStringLiteral("Lehrer_ID"));
                      l.LehramtKrz = q.value(QStringLiteral("LehramtKrz")).toString();
                      l.LehrbefKrz = q.value(QStringLiteral("LehrbefKrz")).toString();
                      l.LehrbefAnerkennungKrz = q.value(QStringLiteral("LehrbefAnerkennungKrz")).toString();
                      list.append(l);
                    });
  }
  // Sorted even after a failed read, so the rows that were read keep the list's order.
  SortList(list, KibDat.cmpLLL);
  return ok;
}

bool TDMKib::GetDicKursDaten(bool alle) {
  KibDat.dicKursDaten.clear();
  // With `alle` false only courses passing the profile test are loaded. GetDicListen loads them
  // that way.
  Stammdaten sd(*this, QStringLiteral("Kurse"), QStringLiteral("KurzBez"), !alle);
  if (!sd.offen()) return false;
  return LeseZeilen(sd.query(), QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse"), [](kib::Dataset& q) {
    tKursDaten k;
    GetKursDatenFromQuery(k, q);
    KibDat.dicKursDaten.insert(k.ID, k);
  });
}

bool TDMKib::GetDicKursarten() {
  KibDat.dicKursarten.clear();
  kib::SqlRows rows;
  bool ok = LeseTabelle(*this, QStringLiteral("Kursart"), QStringLiteral("Sortierung"),
                        QStringLiteral("Fehler beim Zugriff auf die Tabelle Kursart"), rows);
  // The table's rows are stored only when reading it succeeded. The entry below is added either
  // way.
  if (ok) ok = FillDicKursarten(rows, KibDat.dicKursarten);
  // The differentiation entry is the program's own, not a table row: its
  // ID is one no row has, and it replaces whatever the table put there.
  if (IsSchulformMitDifferenzierung()) KibDat.dicKursarten.insert(kKursArtDK_ID, KursArtDKEintrag());
  return ok;
}

bool TDMKib::GetDicStundentafel() {
  KibDat.dicStundentafel.clear();
  Stammdaten sd(*this, QStringLiteral("Stundentafel"), QStringLiteral("Sortierung"));
  if (!sd.offen()) return false;
  return LeseZeilen(sd.query(), QStringLiteral("Fehler beim Zugriff auf die Tabelle Stundentafel"),
                    [](kib::Dataset& q) {
                      tStundentafel s;
                      s.ID = GetKibFeldInt(q, QStringLiteral("ID"));
                      s.Bezeichnung = q.value(QStringLiteral("Bezeichnung")).toString();
                      s.Jahrgang_ID = GetKibFeldInt(q, QStringLiteral("Jahrgang_ID"));
                      s.ASDJahrgang = q.value(QStringLiteral("ASDJahrgang")).toString();
                      s.Klasse = q.value(QStringLiteral("Klasse")).toString();
                      s.SGL = q.value(QStringLiteral("SGL")).toString();
                      s.Fachklasse_ID = GetKibFeldInt(q, QStringLiteral("Fachklasse_ID"));
                      s.Sortierung = GetKibFeldInt(q, QStringLiteral("Sortierung"));
                      KibDat.dicStundentafel.insert(s.ID, s);
                    });
}

bool TDMKib::GetDicStundentafelFaecher() {
  KibDat.dicStundentafelFaecher.clear();
  Stammdaten sd(*this, QStringLiteral("Stundentafel_Faecher"), QStringLiteral("Sortierung"));
  if (!sd.offen()) return false;
  return LeseZeilen(sd.query(), QStringLiteral("Fehler beim Zugriff auf die Tabelle Stundentafel_Faecher"),
                    [](kib::Dataset& q) {
                      tStundentafelFach f;
                      f.ID = GetKibFeldInt(q, QStringLiteral("ID"));
                      f.Stundentafel_ID = GetKibFeldInt(q, QStringLiteral("Stundentafel_ID"));
                      f.Fach_ID = GetKibFeldInt(q, QStringLiteral("Fach_ID"));
                      f.KursartAllg = q.value(QStringLiteral("KursartAllg")).toString();
                      f.LehrerKrz = q.value(QStringLiteral("LehrerKrz")).toString();
                      f.WochenStd = GetKibFeldInt(q, QStringLiteral("WochenStd"));
                      f.Gewichtung = GetKibFeldInt(q, QStringLiteral("Gewichtung"));
                      // VorherAbgeschl is taken from the EpochenUnterricht flag.
                      f.VorherAbgeschl = GetKibFeldFlag(q, QStringLiteral("EpochenUnterricht"));
                      f.Sortierung = GetKibFeldInt(q, QStringLiteral("Sortierung"));
                      KibDat.dicStundentafelFaecher.insert(f.ID, f);
                    });
}

bool TDMKib::GetDicListen() {
  // Every loader runs, whatever the one before it did: a table that cannot
  // be read must not leave the others empty.
  bool ok = GetDicFaecher();
  // The loader is called before `&& ok`, so short-circuiting never skips it. Written as `ok &&
  // Get…()`, one failure would leave every later dictionary empty.
  ok = GetDicJahrgaenge() && ok;
  ok = GetDicKlassen() && ok;
  ok = GetDicSchueler() && ok;
  ok = GetDicLehrer() && ok;
  ok = GetLstLehrerLehramtLehrbef() && ok;
  ok = GetDicKursDaten(false) && ok;
  ok = GetDicKursarten() && ok;
  ok = GetDicStundentafel() && ok;
  ok = GetDicStundentafelFaecher() && ok;
  return ok;
}

// ------------------------------------------------------------- course choices

bool TDMKib::GetLstKursWahlen(int mode, bool filtern) {
  QList<TKursWahl>& list = KibDat.lstKursWahlen;
  list.clear();
  QString where;
  // Mode 1 keeps rows with a ZW wish, and mode 2 rows with any wish. Any other mode reads the
  // whole table.
  if (mode == 1)
    where = QStringLiteral("WHERE ZW IS NOT NULL");
  else if (mode == 2)
    where = QStringLiteral("WHERE (ZW IS NOT NULL) OR (W1 IS NOT NULL) OR (W2 IS NOT NULL) OR (W3 IS NOT NULL)");
  // Without the profile test the rows come straight from one statement, without the dataset.
  if (!filtern) {
    const bool ok = LeseKursWahlen(*this, where, list);
    // Sorted even on failure, like the filtered path below.
    SortList(list, KibDat.cmpKursWahl);
    return ok;
  }
  std::unique_ptr<kib::Dataset> q = KursWahlenQuery(*this, filtern, where);
  if (!q) return false;
  list.reserve(q->recordCount());
  const bool ok = LeseZeilen(*q, kFehlerKursWahlen, [&list](kib::Dataset& r) {
    TKursWahl kw;
    kw.ID = GetKibFeldInt(r, QStringLiteral("ID"));
    kw.KursArt = r.value(QStringLiteral("KursArt")).toString();
    kw.KursFach = r.value(QStringLiteral("KursFach")).toString();
    kw.Note = r.value(QStringLiteral("Note")).toString();
    kw.Fixiert = GetKibFeldFlag(r, QStringLiteral("Fixiert"));
    kw.Update = r.value(QStringLiteral("Update")).toString();
    GetSchuelerFromQuery(kw.Schueler, r, 0, QStringLiteral("Schueler_ID"));
    GetKursWuenscheFromQuery(kw.Wuensche, r);
    list.append(std::move(kw));
  });
  q->close();
  SortList(list, KibDat.cmpKursWahl);
  return ok;
}

bool TDMKib::GetlstKlassenBelegung(const QString& klasse) {
  QList<TKursWahl>& list = KibDat.lstKlassenBelegung;
  list.clear();
  // The class is bound as a parameter and the profile test always applies. This list is not
  // sorted, and KursArt, KursFach and Update are not read into it.
  std::unique_ptr<kib::Dataset> q = KursWahlenQuery(*this, true, QStringLiteral("WHERE Klasse = ?1"), {klasse});
  if (!q) return false;
  const bool ok = LeseZeilen(*q, kFehlerKursWahlen, [&list](kib::Dataset& r) {
    TKursWahl kw;
    kw.ID = GetKibFeldInt(r, QStringLiteral("ID"));
    kw.Note = r.value(QStringLiteral("Note")).toString();
    kw.Fixiert = GetKibFeldFlag(r, QStringLiteral("Fixiert"));
    GetSchuelerFromQuery(kw.Schueler, r, 0, QStringLiteral("Schueler_ID"));
    GetKursWuenscheFromQuery(kw.Wuensche, r);
    list.append(std::move(kw));
  });
  q->close();
  return ok;
}

// -------------------------------------------------------------- school record

bool TDMKib::GetDBKibEigeneSchule(tKibDat& state) {
  const QString fehler = QStringLiteral("Fehler beim Zugriff auf die Tabelle EigeneSchule");
  // Unlike the table loaders, a missing database is reported here, with its own message.
  if (!conKib.isOpen()) {
    ShowDBError(fehler, QStringLiteral("Es ist keine Kibano-Datenbank geöffnet."));
    return false;
  }
  kib::SqlRows rows;
  try {
    const QString name = conKib.checkedTableName(GetKibTN(QStringLiteral("EigeneSchule")));
    // The whole table is read, with no order, and every row is handed to the reader.
    rows = conKib.query(QStringLiteral("SELECT * FROM ") + kib::SqlDb::quoteIdentifier(name));
  } catch (const std::exception& e) {
    ShowDBError(fehler, e);
    return false;
  }
  // Read into a copy: a row the reader refuses (it reports it) must not
  // leave half a record behind.
  tZenroldaten d = state.SchulDaten;
  if (!ReadEigeneSchule(rows, d)) return false;
  // Written back only after the reader accepted every row.
  state.SchulDaten = d;
  return true;
}
