#include "tools/demoschool/DemoPlanning.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace kib::demoschool {

namespace {

using Row = std::vector<Value>;

qint64 Int(const Value& v) { return std::holds_alternative<qint64>(v) ? std::get<qint64>(v) : 0; }
QString Str(const Value& v) { return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString(); }

class Source {
 public:
  Source(const School& s, QStringView name) : m_t(s.table(name)) { Q_ASSERT(m_t); }
  size_t size() const { return m_t->rows.size(); }
  const Value& at(size_t row, QStringView col) const { return m_t->at(row, col); }
  bool has(QStringView col) const { return m_t->column(col) >= 0; }

 private:
  const Table* m_t;
};

// Rows of a Zenrol table in a planning table: each planning column takes
// the override when it gives one, else the Zenrol column of the same name
// (any case), else NULL.
using Override = std::function<std::optional<Value>(size_t row, const QString& column)>;

Table Copy(const School& school, QStringView from, const QString& to, const QStringList& columns,
           const std::function<bool(size_t)>& take, const Override& override = {}) {
  const Source src(school, from);
  Table t;
  t.name = to;
  t.columns = columns;
  for (size_t r = 0; r < src.size(); ++r) {
    if (Int(src.at(r, u"SchulnrEigner")) != school.schulnrEigner || (take && !take(r))) continue;
    Row row;
    for (const QString& c : columns) {
      std::optional<Value> v = override ? override(r, c) : std::nullopt;
      if (!v) v = src.has(c) ? src.at(r, c) : Value();
      row.push_back(*v);
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

QStringList Cols(std::initializer_list<const char*> names) {
  QStringList l;
  for (const char* n : names) l << QString::fromLatin1(n);
  return l;
}

struct Kurs {
  QString art, fach;
};

}  // namespace

std::vector<Table> PlanningTables(const School& school, int choiceRounds) {
  std::vector<Table> out;
  const auto all = [](size_t) { return true; };

  out.push_back(Copy(school, u"EigeneSchule", QStringLiteral("EigeneSchule"),
                     Cols({"ID",
                           "SchulformNr",
                           "SchulformKrz",
                           "SchulformBez",
                           "SchulNr",
                           "SchulNrEigner",
                           "Bezeichnung1",
                           "Bezeichnung2",
                           "Bezeichnung3",
                           "Strasse",
                           "PLZ",
                           "Ort",
                           "Telefon",
                           "Fax",
                           "EMail",
                           "Schuljahr",
                           "SchuljahrAbschnitt",
                           "AnzahlAbschnitte",
                           "AbschnittBez",
                           "BezAbschnitt1",
                           "BezAbschnitt2",
                           "BezAbschnitt3",
                           "BezAbschnitt4",
                           "Einstellungen"}),
                     all));

  // Year groups: the classes and courses carry their statistics codes.
  std::map<qint64, QString> asdById;
  {
    const Source j(school, u"EigeneSchule_Jahrgaenge");
    for (size_t r = 0; r < j.size(); ++r) asdById[Int(j.at(r, u"ID"))] = Str(j.at(r, u"ASDJahrgang"));
  }
  out.push_back(Copy(school, u"EigeneSchule_Jahrgaenge", QStringLiteral("Jahrgaenge"),
                     Cols({"ID", "InternKrz", "ASDJahrgang", "ASDBezeichnung", "Sortierung", "SekStufe", "SGL",
                           "Restabschnitte", "Folgejahrgang_ID", "Sichtbar"}),
                     all));

  std::map<qint64, QString> fachKrzById;
  {
    const Source f(school, u"EigeneSchule_Faecher");
    for (size_t r = 0; r < f.size(); ++r) fachKrzById[Int(f.at(r, u"ID"))] = Str(f.at(r, u"FachKrz"));
  }
  {
    const Source f(school, u"EigeneSchule_Faecher");
    out.push_back(Copy(school, u"EigeneSchule_Faecher", QStringLiteral("Faecher"),
                       Cols({"ID", "FachKrz", "StatistikKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis",
                             "BasisFach", "Fachgruppe_ID", "Sichtbar"}),
                       [&f](size_t r) { return Int(f.at(r, u"ID")) > -1; }));
  }

  out.push_back(Copy(school, u"EigeneSchule_Kursart", QStringLiteral("Kursart"),
                     Cols({"ID", "InternBez", "Bezeichnung", "Kursart", "KursartAllg", "Sortierung"}), all));

  {
    const Source v(school, u"Versetzung");
    out.push_back(Copy(school, u"Versetzung", QStringLiteral("Klassen"),
                       Cols({"ID", "Klasse", "ASDKlasse", "Bezeichnung", "Jahrgang_ID", "ASDJahrgang",
                             "KlassenlehrerKrz", "StvKlassenlehrerKrz", "FKlasse", "VKlasse", "OrgFormKrz",
                             "PruefOrdnung", "Sortierung", "Klassenart", "Restabschnitte", "Sichtbar"}),
                       all, [&](size_t r, const QString& c) -> std::optional<Value> {
                         if (c == u"ASDJahrgang") return Value(asdById[Int(v.at(r, u"Jahrgang_ID"))]);
                         return std::nullopt;
                       }));
  }

  out.push_back(Copy(school, u"K_Lehrer", QStringLiteral("Lehrer"),
                     Cols({"ID",
                           "Sortierung",
                           "Kuerzel",
                           "LIDKrz",
                           "Nachname",
                           "Vorname",
                           "Anrede",
                           "Titel",
                           "Geburtsdatum",
                           "Geschlecht",
                           "Rechtsverhaeltnis",
                           "Beschaeftigungsart",
                           "Einsatzstatus",
                           "PflichtstdSoll",
                           "UnterrichtsStd",
                           "Strasse",
                           "PLZ",
                           "Ort",
                           "Tel",
                           "Handy",
                           "Statistik",
                           "SchulFunktion",
                           "MehrleistungStd",
                           "EntlastungStd",
                           "AnrechnungStd",
                           "RestStd",
                           "Amtsbezeichnung",
                           "GU_ID",
                           "Faecher",
                           "PersonTyp",
                           "EMailDienstlich",
                           "EMail",
                           "PANr",
                           "LBVNr",
                           "VSchluessel",
                           "Sichtbar"}),
                     all));
  out.push_back(Copy(school, u"LehrerLehramtLehrbef", QStringLiteral("LehrerLehramtLehrbef"),
                     Cols({"Lehrer_ID", "LehramtKrz", "LehrbefKrz", "LehrbefAnerkennungKrz"}), all));
  out.push_back(Copy(
      school, u"Stundentafel", QStringLiteral("Stundentafel"),
      Cols({"ID", "Bezeichnung", "Jahrgang_ID", "ASDJahrgang", "Klasse", "SGL", "Fachklasse_ID", "Sortierung"}), all));
  out.push_back(Copy(school, u"Stundentafel_Faecher", QStringLiteral("Stundentafel_Faecher"),
                     Cols({"ID", "Stundentafel_ID", "Fach_ID", "KursartAllg", "LehrerKrz", "WochenStd",
                           "EpochenUnterricht", "Gewichtung", "Sortierung"}),
                     all));

  // Active pupils only, as the copy takes them.
  std::map<qint64, size_t> pupilRow;
  {
    const Source s(school, u"Schueler");
    Table t = Copy(
        school, u"Schueler", QStringLiteral("Schueler"),
        Cols({"ID", "Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum", "ASDJahrgang", "Jahrgang", "Status",
              "GSEmpfehlung", "Geloescht", "Gesperrt", "FotoVorhanden"}),
        [&s](size_t r) { return Int(s.at(r, u"Status")) == 2 && Str(s.at(r, u"Geloescht")) != u"+"; },
        [&s](size_t r, const QString& c) -> std::optional<Value> {
          if (c == u"Nachname") return s.at(r, u"Name");
          if (c == u"Geschlecht") return Value(QString::number(Int(s.at(r, u"Geschlecht"))));
          if (c == u"GSEmpfehlung") return s.at(r, u"Uebergangsempfehlung_JG5");
          return std::nullopt;
        });
    std::map<qint64, size_t> ownRow;
    for (size_t r = 0; r < s.size(); ++r)
      if (Int(s.at(r, u"SchulnrEigner")) == school.schulnrEigner) ownRow[Int(s.at(r, u"ID"))] = r;
    for (const Row& row : t.rows) pupilRow[Int(row[0])] = ownRow.at(Int(row[0]));
    out.push_back(std::move(t));
  }

  // The courses of the current section; the Zenrol ID is kept as the
  // planning ID and as the link RK_ID.
  std::map<qint64, Kurs> kurse;
  {
    const Source k(school, u"Kurse");
    const auto current = [&](size_t r) {
      return Int(k.at(r, u"Jahr")) == school.schuljahr && Int(k.at(r, u"Abschnitt")) == school.abschnitt;
    };
    Table t = Copy(school, u"Kurse", QStringLiteral("Kurse"),
                   Cols({"ID",         "KurzBez",     "KursArt",     "Fach_ID",
                         "FachKrz",    "WochenStd",   "LehrerKrz",   "Fortschreibungsart",
                         "Zeugnisbez", "AufZeugnis",  "WochenstdKL", "Min",
                         "Max",        "Jahrgang_ID", "ASDJahrgang", "Jahrgaenge",
                         "Farbe",      "RK_ID",       "Sortierung",  "Sichtbar",
                         "EpochU",     "Update"}),
                   current, [&](size_t r, const QString& c) -> std::optional<Value> {
                     const QString art = Str(k.at(r, u"KursartAllg"));
                     if (c == u"KursArt") return Value(art);
                     if (c == u"FachKrz") return Value(fachKrzById[Int(k.at(r, u"Fach_ID"))]);
                     if (c == u"AufZeugnis") return Value(qint64(1));
                     if (c == u"Min") return Value(qint64(art == u"AG" ? 8 : art == u"WP" ? 12 : 15));
                     if (c == u"Max") return Value(qint64(art == u"AG" ? 20 : art == u"WP" ? 28 : 30));
                     if (c == u"Farbe") return Value(qint64(16777215));
                     if (c == u"RK_ID") return k.at(r, u"ID");
                     if (c == u"EpochU") return Value(QStringLiteral("-"));
                     if (c == u"Update") return Value(QStringLiteral("2025-01-20 08:00:00"));
                     if (c == u"Jahrgaenge") {
                       QStringList codes;
                       for (const QString& id : Str(k.at(r, u"Jahrgaenge")).split(u',', Qt::SkipEmptyParts)) {
                         const auto it = asdById.find(id.trimmed().toLongLong());
                         if (it != asdById.end()) codes << it->second;
                       }
                       return codes.isEmpty() ? Value() : Value(codes.join(u','));
                     }
                     return std::nullopt;
                   });
    for (const Row& row : t.rows) kurse[Int(row[0])] = Kurs{Str(row[2]), Str(row[4])};
    out.push_back(std::move(t));
  }

  // One row per pupil with wishes; the course kind and subject are those of
  // the deciding course (assignment first, then the wishes in order).
  {
    const Source s(school, u"Schueler");
    Table t;
    t.name = QStringLiteral("KursWahlen");
    t.columns = Cols({"ID", "Schueler_ID", "Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum", "ASDJahrgang",
                      "W1", "W2", "W3", "ZW", "KursArt", "KursFach", "Fixiert", "Update"});
    qint64 id = 0;
    const auto idValue = [](qint64 v) { return v > 0 ? Value(v) : Value(); };
    for (int round = 0; round < std::max(1, choiceRounds); ++round) {
      for (const Wish& w : school.wishes) {
        const auto p = pupilRow.find(w.pupilId);
        if (p == pupilRow.end()) continue;
        qint64 wish[3] = {w.w1, w.w2, w.w3};
        std::rotate(wish, wish + (round % 3), wish + 3);
        const qint64 zw = round == 0 ? w.assigned : 0;
        qint64 decides = 0;
        for (qint64 c : {zw, wish[0], wish[1], wish[2]})
          if (c > 0 && !decides) decides = c;
        const auto k = kurse.find(decides);
        const size_t r = p->second;
        ++id;
        t.rows.push_back({Value(id), Value(w.pupilId), s.at(r, u"Klasse"), s.at(r, u"Name"), s.at(r, u"Vorname"),
                          Value(QString::number(Int(s.at(r, u"Geschlecht")))), s.at(r, u"Geburtsdatum"),
                          s.at(r, u"ASDJahrgang"), idValue(wish[0]), idValue(wish[1]), idValue(wish[2]), idValue(zw),
                          Value(k == kurse.end() ? QStringLiteral("#") : k->second.art),
                          Value(k == kurse.end() ? QStringLiteral("#") : k->second.fach),
                          Value(id % 40 == 0 ? QStringLiteral("+") : QStringLiteral("-")),
                          Value(QStringLiteral("2025-01-20 08:00:00"))});
      }
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace kib::demoschool
