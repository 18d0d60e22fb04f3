/*
 * Copies the Zenrol master data into the planning database. Quellen names, per key, the Zenrol
 * table and its filter; Ziele names, per key, the planning table, its columns with Zenrol name,
 * planning name and value type, and its protocol line. Stammdatenabgleichen runs all targets in
 * one outer transaction: OpenQryZenrolStammdaten reads a source, and KopiereTabelle empties and
 * refills the planning table inside its own savepoint. Protocol entries and the reload of school
 * data and pupils follow only after the outer commit. StammdatenUnvollstaendig compares row counts
 * of both sides to tell whether a copy is due.
 */
#include "zenrol/sync/MasterDataCopy.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <optional>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/sync/ZenrolMemberships.h"

namespace {

// One Zenrol source per key; params are bound in order to the "?" marks of filter.
struct TQuelle {
  QString schluessel;
  QString zenrolTabelle;
  QString filter;  // with "?" placeholders
  QVariantList params;
};

// Built once; its order is the order of StammdatenSchluessel. The "Klassen" key reads the Zenrol
// table "Versetzung".
const QList<TQuelle>& Quellen() {
  static const QList<TQuelle> q{
      {QStringLiteral("EigeneSchule"), QStringLiteral("EigeneSchule"), QString(), {}},
      {QStringLiteral("Lehrer"),
       QStringLiteral("K_Lehrer"),
       QStringLiteral("WHERE Sichtbar = ?"),
       {QStringLiteral("+")}},
      {QStringLiteral("LehrerFaecher"), QStringLiteral("LehrerLehramtLehrbef"), QString(), {}},
      {QStringLiteral("Schueler"),
       QStringLiteral("Schueler"),
       QStringLiteral("WHERE Status = 2 AND Geloescht = ?"),
       {QStringLiteral("-")}},
      {QStringLiteral("Klassen"), QStringLiteral("Versetzung"), QString(), {}},
      {QStringLiteral("Faecher"),
       QStringLiteral("EigeneSchule_Faecher"),
       QStringLiteral("WHERE Sichtbar = ? AND  ID > -1"),
       {QStringLiteral("+")}},
      {QStringLiteral("Jahrgaenge"),
       QStringLiteral("EigeneSchule_Jahrgaenge"),
       QStringLiteral("WHERE Sichtbar = ?"),
       {QStringLiteral("+")}},
      {QStringLiteral("Kursart"),
       QStringLiteral("EigeneSchule_Kursart"),
       QStringLiteral("WHERE Sichtbar = ?"),
       {QStringLiteral("+")}},
      {QStringLiteral("Stundentafel"),
       QStringLiteral("Stundentafel"),
       QStringLiteral("WHERE Sichtbar = ?"),
       {QStringLiteral("+")}},
      {QStringLiteral("ST_Faecher"),
       QStringLiteral("Stundentafel_Faecher"),
       QStringLiteral("WHERE Sichtbar = ?"),
       {QStringLiteral("+")}},
  };
  return q;
}

// Tells Wert how to convert a read value before it is bound.
enum class Typ { Text, Int, Float, Date, Flag, Blob };

// zenrol is the column read, planung the column written; they differ only where the list builds
// the pair by hand, e.g. Schueler "Name" into "Nachname".
struct TSpalte {
  QString zenrol;
  QString planung;
  Typ typ;
};

// schluessel finds the matching source in Quellen; tabelle is resolved through GetKibTN; protokoll
// is logged only once the table is stored.
struct TZiel {
  QString schluessel;
  QString tabelle;
  QString protokoll;
  QList<TSpalte> spalten;
};

// Gives each name the same spelling on both sides, all with one type.
QList<TSpalte> Spalten(Typ typ, std::initializer_list<const char*> namen) {
  QList<TSpalte> out;
  for (const char* n : namen) out.append({QString::fromLatin1(n), QString::fromLatin1(n), typ});
  return out;
}

// Its order is the copy order in Stammdatenabgleichen; every key here also exists in Quellen.
const QList<TZiel>& Ziele() {
  // The ID column that most targets start with.
  static const QList<TSpalte> id = Spalten(Typ::Int, {"ID"});
  static const QList<TZiel> z{
      {QStringLiteral("EigeneSchule"), QStringLiteral("EigeneSchule"),
       QStringLiteral("Stammdatenabgleich: Daten aus EigeneSchule wurden aus Zenrol importiert."),
       Spalten(Typ::Text, {"SchulformNr", "SchulformKrz", "SchulformBez", "SchulNr", "Bezeichnung1", "Bezeichnung2",
                           "Bezeichnung3", "PLZ", "Ort", "Telefon", "Fax", "EMail"}) +
           Spalten(Typ::Int, {"AnzahlAbschnitte"}) +
           Spalten(Typ::Text, {"AbschnittBez", "BezAbschnitt1", "BezAbschnitt2", "BezAbschnitt3", "BezAbschnitt4",
                               "NotenGesperrt"}) +
           Spalten(Typ::Int, {"SchulnrEigner"}) +
           Spalten(Typ::Text, {"SchulleiterName", "SchulleiterVorname", "SchulleiterAmtsBez"}) +
           Spalten(Typ::Int, {"SchulleiterGeschlecht"}) +
           Spalten(Typ::Text, {"StvSchulleiterName", "StvSchulleiterVorname", "StvSchulleiterAmtsBez"}) +
           Spalten(Typ::Int, {"StvSchulleiterGeschlecht"}) + Spalten(Typ::Text, {"LogoFormat"}) +
           Spalten(Typ::Blob, {"SchulLogo"})},
      {QStringLiteral("Lehrer"), QStringLiteral("Lehrer"),
       QStringLiteral("Stammdatenabgleich: Lehrerdaten wurden aus Zenrol importiert."),
       id + Spalten(Typ::Text, {"Kuerzel", "LIDKrz", "Nachname", "Vorname", "Anrede", "Titel"}) +
           Spalten(Typ::Int, {"Sortierung"}) +
           Spalten(Typ::Text,
                   {"Geburtsdatum", "Geschlecht", "Rechtsverhaeltnis", "Beschaeftigungsart", "Einsatzstatus"}) +
           Spalten(Typ::Float, {"PflichtstdSoll", "UnterrichtsStd"}) +
           Spalten(Typ::Text, {"Strasse", "PLZ", "Tel", "Handy", "Email", "Statistik", "SchulFunktion"}) +
           Spalten(Typ::Float, {"MehrleistungStd", "EntlastungStd", "AnrechnungStd", "RestStd"}) +
           Spalten(Typ::Text, {"Amtsbezeichnung", "GU_ID", "Faecher", "PersonTyp", "EMailDienstlich", "PANr"})},
      {QStringLiteral("LehrerFaecher"), QStringLiteral("LehrerLehramtLehrbef"),
       QStringLiteral("Stammdatenabgleich: LehrerLehramtLehrbef wurden aus Zenrol importiert."),
       Spalten(Typ::Int, {"Lehrer_ID"}) + Spalten(Typ::Text, {"LehramtKrz", "LehrbefKrz", "LehrbefAnerkennungKrz"})},
      {QStringLiteral("Faecher"), QStringLiteral("Faecher"),
       QString::fromUtf8("Stammdatenabgleich: Fächerdaten wurden aus Zenrol importiert."),
       id + Spalten(Typ::Text, {"FachKrz", "StatistikKrz", "Bezeichnung"}) +
           Spalten(Typ::Int, {"Sortierung", "SortierungS2"}) + Spalten(Typ::Text, {"AufZeugnis", "BasisFach"}) +
           Spalten(Typ::Int, {"Fachgruppe_ID"}) + Spalten(Typ::Flag, {"Sichtbar"})},
      {QStringLiteral("Schueler"), QStringLiteral("Schueler"),
       QString::fromUtf8("Stammdatenabgleich: Schülerdaten wurden aus Zenrol importiert."),
       id + Spalten(Typ::Text, {"Klasse", "ASDJahrgang"}) + Spalten(Typ::Int, {"Jahrgang"}) +
           QList<TSpalte>{{QStringLiteral("Name"), QStringLiteral("Nachname"), Typ::Text}} +
           Spalten(Typ::Text, {"Vorname"}) + Spalten(Typ::Date, {"Geburtsdatum"}) + Spalten(Typ::Int, {"Geschlecht"}) +
           QList<TSpalte>{{QStringLiteral("Uebergangsempfehlung_JG5"), QStringLiteral("GSEmpfehlung"), Typ::Text}} +
           Spalten(Typ::Text, {"Status"}) + Spalten(Typ::Flag, {"Geloescht", "Gesperrt", "FotoVorhanden"})},
      {QStringLiteral("Klassen"), QStringLiteral("Klassen"),
       QStringLiteral("Stammdatenabgleich: Klassendaten wurden aus Zenrol importiert."),
       id +
           Spalten(Typ::Text, {"Klasse", "ASDKlasse", "FKlasse", "VKlasse", "Bezeichnung", "KlassenlehrerKrz",
                               "StvKlassenlehrerKrz", "Jahrgang_ID", "OrgFormKrz", "PruefOrdnung", "Sortierung",
                               "Klassenart", "Restabschnitte"}) +
           Spalten(Typ::Flag, {"Sichtbar"})},
      {QStringLiteral("Jahrgaenge"), QStringLiteral("Jahrgaenge"),
       QStringLiteral("Stammdatenabgleich: Jahrgangsdaten wurden aus Zenrol importiert."),
       id +
           Spalten(Typ::Text, {"InternKrz", "ASDJahrgang", "ASDBezeichnung", "Sortierung", "SekStufe", "SGL",
                               "Restabschnitte", "Folgejahrgang_ID"}) +
           Spalten(Typ::Flag, {"Sichtbar"})},
      {QStringLiteral("Kursart"), QStringLiteral("Kursart"),
       QStringLiteral("Stammdatenabgleich: Kursart-Daten wurden aus Zenrol importiert."),
       id + Spalten(Typ::Text, {"InternBez", "Bezeichnung", "KursartAllg", "Kursart"}) +
           Spalten(Typ::Int, {"Sortierung"})},
      {QStringLiteral("Stundentafel"), QStringLiteral("Stundentafel"),
       QStringLiteral("Stammdatenabgleich: Stundentafeln wurden aus Zenrol importiert."),
       id + Spalten(Typ::Text, {"Bezeichnung"}) + Spalten(Typ::Int, {"Jahrgang_ID"}) +
           Spalten(Typ::Text, {"ASDJahrgang", "Klasse", "SGL"}) +
           Spalten(Typ::Int, {"Fachklasse_ID", "SchulnrEigner", "Sortierung"})},
      {QStringLiteral("ST_Faecher"), QStringLiteral("Stundentafel_Faecher"),
       QString::fromUtf8("Stammdatenabgleich: Stundentafel-Fächer wurden aus Zenrol importiert."),
       id + Spalten(Typ::Int, {"Stundentafel_ID", "Fach_ID"}) + Spalten(Typ::Text, {"KursartAllg", "LehrerKrz"}) +
           Spalten(Typ::Int, {"WochenStd"}) + Spalten(Typ::Text, {"EpochenUnterricht"}) +
           Spalten(Typ::Int, {"Gewichtung", "SchulnrEigner", "Sortierung"})},
  };
  return z;
}

// Course kinds of the upper level and placeholders that planning never uses.
const QSet<QString>& UebersprungeneKursarten() {
  // Compared exactly, case included, against a Kursart row's InternBez.
  static const QSet<QString> s{QStringLiteral("*****"), QStringLiteral("AB3"), QStringLiteral("AB4"),
                               QStringLiteral("LK1"),   QStringLiteral("LK2"), QStringLiteral("GKM"),
                               QStringLiteral("GKS"),   QStringLiteral("ZK"),  QStringLiteral("AGK"),
                               QStringLiteral("PJK")};
  return s;
}

// Flags are handled before the null check, so a null or any value other than "+" becomes "-". For
// Int, blank text becomes null and other non-numeric text is kept as text; a failed Float becomes
// null; a QDate or QDateTime becomes "dd.MM.yyyy", e.g. 5 March 2010 gives "05.03.2010".
QVariant Wert(const QVariant& v, Typ typ) {
  if (typ == Typ::Flag) return v.toString() == QLatin1String("+") ? QStringLiteral("+") : QStringLiteral("-");
  if (v.isNull() || !v.isValid()) return QVariant();
  switch (typ) {
    case Typ::Text:
      return v.toString();
    case Typ::Int: {
      bool ok = false;
      const qint64 i = v.toLongLong(&ok);
      if (ok) return i;
      return v.toString().trimmed().isEmpty() ? QVariant() : QVariant(v.toString());
    }
    case Typ::Float: {
      bool ok = false;
      const double d = v.toDouble(&ok);
      return ok ? QVariant(d) : QVariant();
    }
    case Typ::Date:
      if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
      if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
      return v.toString();
    case Typ::Blob:
      return v.toByteArray();
    case Typ::Flag:
      break;
  }
  return QVariant();
}

// Table names are matched without regard to case.
bool InListe(const QString& name, const QStringList& liste) {
  for (const QString& n : liste)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Reads the Zenrol rows of one table into the planning table. The emptying
// and the filling share one savepoint inside the copy's transaction: a
// table that fails keeps its old rows.
bool KopiereTabelle(TDMKib& dm, tKibDat& state, const TZiel& ziel, const kib::SqlRows& rows,
                    const QHash<int, QString>& jahrgangASD) {
  // A table the planning file does not list is neither touched nor reported; the caller counts it
  // as a failure.
  if (!InListe(ziel.tabelle, dm.slKibanoTabellen)) return false;
  kib::SqlDb& db = dm.conKib;
  const QString tab = dm.GetKibTN(ziel.tabelle);

  // PANr is optional and dropped when Zenrol has no such column; any other missing column throws
  // below and rolls back this table.
  QList<TSpalte> spalten;
  for (const TSpalte& s : ziel.spalten)
    if (s.zenrol != QLatin1String("PANr") || rows.columnIndex(s.zenrol) >= 0) spalten.append(s);
  QStringList namen;
  for (const TSpalte& s : spalten) namen << s.planung;
  const bool schule = ziel.tabelle == QLatin1String("EigeneSchule");
  const bool schueler = ziel.tabelle == QLatin1String("Schueler");
  const bool klassen = ziel.tabelle == QLatin1String("Klassen");
  const bool kursart = ziel.tabelle == QLatin1String("Kursart");
  // The extra columns come after the mapped ones; the bind order in the row loop must match: two
  // for the school, two for pupils, one for classes.
  if (schule) namen << QStringLiteral("Schuljahr") << QStringLiteral("SchuljahrAbschnitt");
  if (schueler) namen << QStringLiteral("LA_Folgeklasse") << QStringLiteral("LA_VersetzungKrz");
  if (klassen) namen << QStringLiteral("ASDJahrgang");
  QStringList marks;
  for (int i = 0; i < namen.size(); ++i) marks << QStringLiteral("?");

  // The section record of each pupil (the lowest record of the section).
  QHash<int, const tZenrolLADaten*> la;
  if (schueler)
    for (auto it = state.dicZenrolLADaten.cbegin(); it != state.dicZenrolLADaten.cend(); ++it)
      if (!la.contains(it->Schueler_ID)) la.insert(it->Schueler_ID, &*it);

  // The planning file keeps its own school year and section: the period
  // it is open for, or what its school row held.
  QVariant schuljahr, abschnitt;
  // Without a valid period in memory, the school table's period is read from its old row just
  // before that row is deleted.
  if (IsLernabschnittGueltig(state.SchulDaten)) {
    schuljahr = state.SchulDaten.Schuljahr;
    abschnitt = state.SchulDaten.Abschnitt;
  }
  // Held in an optional so each catch can end the savepoint before the message is shown; the
  // DELETE lasts only through tx->commit.
  std::optional<kib::SqlTransaction> tx;
  try {
    tx.emplace(db);
    if (schule && schuljahr.isNull()) {
      const kib::SqlRows alt = db.query(QStringLiteral("SELECT Schuljahr, SchuljahrAbschnitt FROM ") + tab);
      if (!alt.isEmpty()) {
        schuljahr = alt.rows[0][0];
        abschnitt = alt.rows[0][1];
      }
    }
    db.execute(QStringLiteral("DELETE FROM ") + tab);
  } catch (const std::exception& e) {
    tx.reset();
    ShowDBError(QString::fromUtf8("Stammdatenabgleich: Fehler beim Löschen / Öffnen der Tabelle: ") + ziel.tabelle, e);
    return false;
  }
  try {
    // All column indexes are resolved before any insert, so a missing column fails the table as a
    // whole.
    QList<int> index;
    for (const TSpalte& s : spalten) {
      const int i = rows.columnIndex(s.zenrol);
      if (i < 0) throw kib::SqlError(1, QStringLiteral("Spalte fehlt in der Zenrol-Tabelle: ") + s.zenrol);
      index << i;
    }
    const int internBez = rows.columnIndex(QStringLiteral("InternBez"));
    const int idSpalte = rows.columnIndex(QStringLiteral("ID"));
    const int jgSpalte = rows.columnIndex(QStringLiteral("Jahrgang_ID"));
    // One prepared statement serves every row; reset clears it before each new row's binds.
    kib::SqlStatement ins =
        db.prepare(QStringLiteral("INSERT INTO ") + tab + QStringLiteral(" (") + namen.join(QStringLiteral(", ")) +
                   QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (const QVariantList& r : rows.rows) {
      // Skipped course kinds are not inserted at all.
      if (kursart && internBez >= 0 && UebersprungeneKursarten().contains(r[internBez].toString())) continue;
      ins.reset();
      // Parameters count from 1.
      int p = 1;
      for (int k = 0; k < spalten.size(); ++k) {
        QVariant v = Wert(r[index[k]], spalten[k].typ);
        // An empty LIDKrz is stored as NULL instead of an empty string.
        if (spalten[k].zenrol == QLatin1String("LIDKrz") && v.toString().isEmpty()) v = QVariant();
        ins.bind(p++, v);
      }
      if (schule) {
        ins.bind(p++, schuljahr);
        ins.bind(p++, abschnitt);
      }
      if (schueler) {
        // Without an ID column the lookup key is -1 and both section fields stay NULL.
        const tZenrolLADaten* d = la.value(idSpalte >= 0 ? r[idSpalte].toInt() : -1, nullptr);
        ins.bind(p++, d && !d->Folgeklasse.isEmpty() ? QVariant(d->Folgeklasse) : QVariant());
        ins.bind(p++, d && !d->VersetzungKrz.isEmpty() ? QVariant(d->VersetzungKrz) : QVariant());
      }
      if (klassen) {
        const QVariant jg = jgSpalte >= 0 ? r[jgSpalte] : QVariant();
        const auto it = jahrgangASD.constFind(jg.toInt());
        // A null Jahrgang_ID stays NULL; a known one becomes the ASD code from jahrgangASD; an
        // unknown one, say 7, is stored as the text "7".
        ins.bind(p++, jg.isNull() ? QVariant() : QVariant(it != jahrgangASD.cend() ? *it : jg.toString()));
      }
      ins.execute();
    }
    tx->commit();
  } catch (const std::exception& e) {
    tx.reset();
    ShowDBError(
        QStringLiteral("Stammdatenabgleich: Tabelle ") + ziel.tabelle + QStringLiteral(": Fehler beim Abgleich"), e);
    return false;
  }
  return true;
}

// Returns the row count, or -1 after a message when the table is not listed or the query fails.
int PlanungAnzahl(TDMKib& dm, const QString& tabelle) {
  try {
    if (!InListe(tabelle, dm.slKibanoTabellen))
      throw kib::SqlError(1, QStringLiteral("Tabelle nicht vorhanden: ") + tabelle);
    return dm.conKib.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + dm.GetKibTN(tabelle)).toInt();
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle: ") + tabelle, e);
    return -1;
  }
}

}  // namespace

// Keys in Quellen order, built once.
const QStringList& StammdatenSchluessel() {
  static const QStringList s = [] {
    QStringList out;
    for (const TQuelle& q : Quellen()) out << q.schluessel;
    return out;
  }();
  return s;
}

// fields goes straight into the SQL, so only "*" or a single identifier is accepted. Returns the
// row count; -1 for an unknown key, no Zenrol connection or a failed open.
int OpenQryZenrolStammdaten(const QString& schluessel, const QString& fields, TZenrolQuery& query) {
  if (fields != QLatin1String("*") && !IsSqlIdentifier(fields)) return -1;
  for (const TQuelle& q : Quellen()) {
    if (q.schluessel != schluessel) continue;
    if (!IsZenrolDBConnected()) return -1;
    if (!OpenQryZenrol(
            QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM ") + GetZenrolTableName(q.zenrolTabelle),
            q.filter, QString(), query, true, q.params))
      return -1;
    return query.recordCount();
  }
  return -1;
}

bool StammdatenUnvollstaendig(TDMKib& dm, const tKibDat& state) {
  // In planning mode the data are never reported incomplete.
  if (state.SchulDaten.PlanungsModus) return false;
  if (!IsZenrolDBConnected() || !dm.conKib.isOpen()) return false;
  static const struct {
    const char* schluessel;
    const char* spalte;
    const char* tabelle;
  } paare[] = {{"Schueler", "ID", "Schueler"},
               {"Lehrer", "ID", "Lehrer"},
               {"LehrerFaecher", "Lehrer_ID", "LehrerLehramtLehrbef"},
               {"Klassen", "ID", "Klassen"},
               {"Faecher", "ID", "Faecher"},
               {"Jahrgaenge", "ID", "Jahrgaenge"},
               {"Stundentafel", "ID", "Stundentafel"},
               {"ST_Faecher", "ID", "Stundentafel_Faecher"}};
  // The Zenrol count applies the source filter, e.g. only visible teachers; the first pair whose
  // counts differ answers true. School and course-kind tables are not compared.
  for (const auto& p : paare) {
    TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
    const int zenrol = OpenQryZenrolStammdaten(QString::fromLatin1(p.schluessel), QString::fromLatin1(p.spalte), q);
    const int planung = PlanungAnzahl(dm, QString::fromLatin1(p.tabelle));
    if (zenrol != planung) return true;
  }
  return false;
}

// True only when every target was read with rows, copied and committed; a partial copy that
// commits still returns false.
bool Stammdatenabgleichen(TDMKib& dm, tKibDat& state, IKibProgress* fenster) {
  // A planning-mode file holds next year's pupils and classes; this year's
  // master data would bring leavers back and pupils into their old classes.
  if (state.SchulDaten.PlanungsModus) {
    ShowTaskMessage(QString::fromUtf8("Im Planungsmodus ist der Stammdatenabgleich nicht verfügbar!"), mtInformation,
                    mbOK);
    return false;
  }
  if (!IsZenrolDBConnected() || !dm.conKib.isOpen()) return false;
  TKibWarten warten;
  // Ten steps, one per target.
  StartProgress(fenster, 10, QStringLiteral("Stammdatenabgleich - Bitte warten ..."));

  // ASD codes of every Zenrol year group, hidden ones included, for the
  // classes: the year groups in memory are empty in a new planning file.
  QHash<int, QString> jahrgangASD;
  {
    TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
    if (OpenQryZenrol(QStringLiteral("SELECT ID, ASDJahrgang FROM ") +
                          GetZenrolTableName(QStringLiteral("EigeneSchule_Jahrgaenge")),
                      QString(), QString(), q, true))
      for (const QVariantList& r : q.rows().rows) jahrgangASD.insert(r[0].toInt(), r[1].toString());
  }

  // One unit: a crash leaves all old or all new tables. The protocol
  // names only tables that were stored.
  kib::SqlDb& db = dm.conKib;
  // alle: every target copied; gespeichert: the outer transaction committed; gemeldet: an error
  // message has already been shown.
  bool alle = true;
  bool gespeichert = false;
  bool gemeldet = false;
  QStringList protokoll;
  try {
    kib::SqlTransaction gesamt(db);
    for (const TZiel& ziel : Ziele()) {
      // Loads the section records that KopiereTabelle reads for the pupils' follow-up class and
      // promotion code.
      if (ziel.tabelle == QLatin1String("Schueler")) GetDicZenrolLADaten(state);
      TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcKeyset, false);
      const int n = OpenQryZenrolStammdaten(ziel.schluessel, QStringLiteral("*"), q);
      // The school step advances the progress only when it has rows; every other target always
      // advances it.
      if (ziel.tabelle != QLatin1String("EigeneSchule") || n > 0) AdvanceProgress(fenster, ziel.tabelle);
      if (n <= 0) {
        // An empty read never wipes a table.
        alle = false;
        continue;
      }
      if (!KopiereTabelle(dm, state, ziel, q.rows(), jahrgangASD)) {
        alle = false;
        // The database ended the transaction itself (full disk, I/O):
        // everything before is gone, nothing more is written.
        if (!db.inTransaction()) break;
        continue;
      }
      protokoll << ziel.protokoll;
    }
    // Commits only when the transaction is still open, which it is not after the database ended it
    // during a copy.
    if (db.inTransaction()) {
      gesamt.commit();
      gespeichert = true;
    }
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Stammdatenabgleich: Fehler beim Abgleich"), e);
    gemeldet = true;
  }
  StoppProgress(fenster);
  if (!gespeichert) {
    // The plain message is shown only when the catch above has shown none.
    if (!gemeldet) ShowTaskMessage(QStringLiteral("Stammdatenabgleich: nichts gespeichert"), mtError, mbOK);
    return false;
  }
  // Entries are written only after the commit, one per stored table.
  for (const QString& zeile : protokoll) AddProtokollEintrag(zeile);
  // A partial copy returns false without reloading the school data and pupils.
  if (alle) {
    // The planning side as the file now holds it (its own period and
    // planning mode kept), and the pupils the checks that follow work on.
    dm.GetDBKibEigeneSchule(state);
    dm.GetDicSchueler();
  }
  return alle;
}
