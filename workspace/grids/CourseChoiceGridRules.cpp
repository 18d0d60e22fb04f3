/*
 * Widget-free rules for the course-choice grid and the course overview: static column tables that
 * map fields, headers and keys, the building of filter conditions and sort clauses, and the
 * checking of typed entries. A filter condition comes from the filter dialog (BuildKWFilterSQL),
 * from a grid cell (KWFilterNachZelle) or from an overview cell (KUFilterNachZelle) as a
 * TKWBedingung, which KWBedingungSql turns into a WHERE text with numbered placeholders and a
 * parameter list. Entry checks start at PruefeKursWahlEingabe. A course name that does not resolve
 * to one visible course is answered with a chooser request, and the chooser's answer comes back
 * through PruefeGewaehltenKurs.
 */
#include "workspace/grids/CourseChoiceGridRules.h"

#include <QDateTime>

#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/store/RecordMapping.h"
#include "platform/DateText.h"

using namespace Qt::StringLiterals;

namespace {

// Double-quotes a field name as an SQL identifier. Callers pass only names checked against the
// column table or fixed literals.
QString Quote(const QString& feld) { return QLatin1Char('"') + feld + QLatin1Char('"'); }

}  // namespace

const QList<TKWSpalte>& KursWahlenSpalten() {
  // The list is built once, on the first call, and the same instance is returned afterwards.
  static const QList<TKWSpalte> spalten = {
      {"Nachname", "Nachname", "N", 0},
      {"Vorname", "Vorname", "V", 30},
      {"Klasse", "Kl.", "K", 15},
      {"Geschlecht", "G.", "G", 1},
      {"W1", "1. W.", "W1", 0},
      {"W2", "2. W.", "W2", 0},
      {"W3", "3. W.", "W3", 0},
      {"ZW", "Zuw.", "ZW", 0},
      {"Note", "Note", "No", 2},
      {"Fixiert", "Fix.", "Fx", 0},
      {"KursArt", "Kursart", "KA", 0},
      {"KursFach", "Kursfach", "KF", 0},
      {"Update", U("letzte Änderung"), U("lÄ"), 0},
      {"ID", "ID", "ID", 0},
  };
  return spalten;
}

QString KursWahlenHeader(const QString& key) {
  for (const TKWSpalte& s : KursWahlenSpalten())
    if (s.Key == key) return s.Header;
  return key;
}

// Matches the header text exactly. For example "Kl." gives "Klasse", but "Klasse" itself gives
// empty.
QString KursWahlenFeldByHeader(const QString& header) {
  for (const TKWSpalte& s : KursWahlenSpalten())
    if (s.Header == header) return s.Feld;
  return {};
}

// These four fields store course IDs, so filters and checks read their values as numbers rather
// than as text.
bool IstKursIDFeld(const QString& feld) {
  const QString f = feld.toUpper();
  return f == u"W1" || f == u"W2" || f == u"W3" || f == u"ZW";
}

const QList<TKUSpalte>& KursUebersichtSpalten() {
  // The header texts here must match those that KUZaehlFeld and KUFilterNachZelle compare with,
  // such as "Zuw." and "Kurs-Bez.".
  static const QList<TKUSpalte> spalten = {
      {"#", "#"},      {"Kurs-Bez.", "KB"},   {"Zuw.", "ZW"},     {"1. W.", "W1"},      {"2. W.", "W2"},
      {"3. W.", "W3"}, {"min.", "min"},       {"max.", "max"},    {"Kurs-Leit.", "KL"}, {"Tag", "T"},
      {"Ort", "O"},    {"Kurs-ZK.", "ZK"},    {"Kursfach", "KF"}, {"Kursart", "KA"},    {"Jg.", "JG"},
      {"Jge.", "JGe"}, {"Zeugnisbez.", "ZB"},
  };
  return spalten;
}

QString KursUebersichtHeader(const QString& key) {
  for (const TKUSpalte& s : KursUebersichtSpalten())
    if (s.Key == key) return s.Header;
  return key;
}

// Maps by header text, not by key: "1. W." gives "W1". Any other header, including "Kurs-Bez.",
// gives empty, which is the test IstKUZaehlSpalte uses.
QString KUZaehlFeld(const QString& header) {
  if (header == u"Zuw.") return QStringLiteral("ZW");
  if (header == u"1. W.") return QStringLiteral("W1");
  if (header == u"2. W.") return QStringLiteral("W2");
  if (header == u"3. W.") return QStringLiteral("W3");
  return {};
}

bool IstKUZaehlSpalte(const QString& header) { return !KUZaehlFeld(header).isEmpty(); }

// The wish columns are the counter columns without the assignment column "Zuw.".
bool IstKUWunschSpalte(const QString& header) { return IstKUZaehlSpalte(header) && header != u"Zuw."; }

// ---------------------------------------------------------------- filter

namespace {
bool BekanntesFeld(const QString& f) {
  // Only names of the column table (and the pupil's year group, which the
  // overview and the filter dialog filter by) reach the statement.
  bool bekannt = f == u"ASDJahrgang";
  for (const TKWSpalte& s : KursWahlenSpalten()) bekannt = bekannt || s.Feld == f;
  return bekannt;
}
}  // namespace

// Placeholders are numbered from the current size of params, so values can be appended to a list
// that already holds some: with two values already in params, the next one becomes ?3. Any
// criterion with an unknown field, or a list criterion without values, makes the whole result
// empty, so no partial condition is returned. Values appended before that point stay in params.
QString KWBedingungSql(const TKWBedingung& b, QVariantList& params) {
  if (b.leer()) return {};
  QStringList teile;
  if (b.art == TKWBedingung::Liste) {
    for (const CourseChoiceCriterion& k : b.kriterien) {
      if (!BekanntesFeld(k.feld) || k.werte.isEmpty()) return {};
      QStringList platz;
      for (const QVariant& w : k.werte) {
        params << w;
        // ?%1 takes the 1-based position the value just got in params.
        platz << QStringLiteral("?%1").arg(params.size());
      }
      // One value gives "field = ?n" and several give an IN list. For example, Klasse with 5a and
      // 5b, starting from empty params, yields "Klasse" IN (?1,?2).
      teile << (platz.size() == 1
                    ? Quote(k.feld) + QStringLiteral(" = ") + platz.constFirst()
                    : Quote(k.feld) + QStringLiteral(" IN (") + platz.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    return QStringLiteral(" WHERE ") + teile.join(b.oder ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
  }
  // The other kinds test each field against the same single value, binding one parameter per field
  // and joining the tests by OR. For example, felder {ZW, W1, W2, W3} with value 7 binds 7 four
  // times, as ?1 to ?4.
  for (const QString& f : b.felder) {
    if (!BekanntesFeld(f)) return {};
    switch (b.art) {
      // IstNull binds no value.
      case TKWBedingung::IstNull:
        teile << Quote(f) + QStringLiteral(" IS NULL");
        break;
      // The value is ISO time text, so >= in text order matches later-or-equal times.
      case TKWBedingung::AbZeitpunkt:
        params << b.wert;
        teile << Quote(f) + QStringLiteral(" >= ?%1").arg(params.size());
        break;
      default:
        params << b.wert;
        teile << Quote(f) + QStringLiteral(" = ?%1").arg(params.size());
        break;
    }
  }
  return QStringLiteral(" WHERE ") + teile.join(QStringLiteral(" OR "));
}

// Example: " 5a, ,5b " gives 5a and 5b, while "5a,Alle" gives an empty list, just like an empty
// input. So "alle" anywhere cancels the whole list.
QStringList KWFilterItems(const QString& werte) {
  QStringList items;
  for (const QString& item : werte.split(QLatin1Char(','))) {
    const QString t = item.trimmed();
    if (t.isEmpty()) continue;
    if (t.compare(u"alle", Qt::CaseInsensitive) == 0) return {};
    items << t;
  }
  return items;
}

namespace {
// Course names become their ID text, unquoted. Other items are single-quoted when quote is set,
// with embedded quotes doubled: a'b becomes 'a''b'.
QString FilterItem(const QString& item, bool quote, bool kursNamen) {
  if (kursNamen) return GetKursSIDByKurzBez(item);
  if (!quote) return item;
  QString t = item;
  t.replace(QLatin1Char('\''), u"''"_s);
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}
}  // namespace

// Example: feld Klasse, werte "5a,5b", quote set, anzeige unset gives Klasse IN ('5a','5b'). A
// single item always gives an equality, never a one-element list.
QString BuildKWFilterKlausel(const QString& feld, const QString& werte, bool quote, bool anzeige, bool kursNamen) {
  const QStringList items = KWFilterItems(werte);
  if (items.isEmpty()) return {};
  if (items.size() == 1) return feld + u" = "_s + FilterItem(items.constFirst(), quote, kursNamen);
  QStringList teile;
  for (const QString& item : items) teile << FilterItem(item, quote, kursNamen);
  return feld + (anzeige ? u" enthält ("_s : u" IN ("_s) + teile.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Builds three results in step from the eight value lists of the dialog: the where text with
// values written in, the German label text, and the list-form condition with values to bind. A
// list that is empty or holds "alle" is skipped for all three at once.
CourseChoiceFilterQuery BuildKWFilterSQL(const TKWFilter& f) {
  struct Teil {
    const char* feld;
    const char* label;
    const QString* werte;
    bool kurs;
  };
  // The four course columns take short names in the dialog. The where text gets their ID text
  // unquoted, the bound criterion gets course IDs, and the label keeps the names as typed, in
  // quotes.
  const Teil teile[] = {{"ASDJahrgang", "ASD-Jahrgang", &f.ASDJahrgaenge, false},
                        {"KursArt", "Kursart", &f.KursArten, false},
                        {"KursFach", "Fach", &f.KursFaecher, false},
                        {"Klasse", "Klasse", &f.Klassen, false},
                        {"ZW", "Zuweisung", &f.Zuweisungen, true},
                        {"W1", "Erstwunsch", &f.Wuensche1, true},
                        {"W2", "Zweitwunsch", &f.Wuensche2, true},
                        {"W3", "Drittwunsch", &f.Wuensche3, true}};
  // A Modus above 0 joins the criteria by OR ("oder" in the label); 0 or below joins them by AND.
  const bool oder = f.Modus > 0;
  CourseChoiceFilterQuery r;
  QStringList bedingungen, texte;
  TKWBedingung b;
  b.art = TKWBedingung::Liste;
  b.oder = oder;
  for (const Teil& t : teile) {
    const QStringList items = KWFilterItems(*t.werte);
    if (items.isEmpty()) continue;
    const QString feld = QString::fromLatin1(t.feld);
    bedingungen << BuildKWFilterKlausel(feld, *t.werte, !t.kurs, false, t.kurs);
    texte << BuildKWFilterKlausel(QString::fromUtf8(t.label), *t.werte, true, true, false);
    CourseChoiceCriterion k{feld, {}};
    for (const QString& item : items) {
      if (t.kurs)
        k.werte << GetKursIDByKurzBez(item);
      else
        k.werte << item;
    }
    b.kriterien << k;
  }
  if (bedingungen.isEmpty()) return r;
  r.where = u" WHERE "_s + bedingungen.join(oder ? u" OR "_s : u" AND "_s);
  r.text = u"Filter: "_s + texte.join(oder ? u" oder "_s : u" und "_s);
  b.label = r.text;
  b.klausel = r.where;
  r.bedingung = b;
  return r;
}

// Looks up the rule for the header; the first match returns, so each header uses one rule.
TKWBedingung KWFilterNachZelle(const QString& header, const QString& anzeige, const QVariant& wert) {
  struct Regel {
    const char* header;
    const char* feld;
    const char* label;
  };
  static const Regel regeln[] = {
      {"Kl.", "Klasse", "Klasse = "},      {"Nachname", "Nachname", "Nachname ="},
      {"Vorname", "Vorname", "Vorname ="}, {"G.", "Geschlecht", "Geschlecht = "},
      {"Note", "Note", "Note ="},          {"Fix.", "Fixiert", "fixiert ="},
      {"Kursart", "KursArt", "Kursart ="}, {"Kursfach", "KursFach", "Kursfach ="},
      {"Zuw.", "ZW", "Zuweisung ="},       {"1. W.", "W1", "1. Wunsch ="},
      {"2. W.", "W2", "2. Wunsch ="},      {"3. W.", "W3", "3. Wunsch ="},
  };
  TKWBedingung b;
  for (const Regel& r : regeln) {
    if (header != U(r.header)) continue;
    const QString feld = U(r.feld);
    b.felder = {feld};
    QString gezeigt = anzeige;
    // Course columns filter by the stored ID. A value such as " 12 " gives ID 12 and an equality.
    // "0", empty or NULL give no positive ID, so the filter selects rows without a course,
    // labelled "ohne".
    if (IstKursIDFeld(feld)) {
      const int id = wert.toString().trimmed().toInt();
      if (id > 0) {
        b.art = TKWBedingung::Gleich;
        b.wert = id;
      } else {
        b.art = TKWBedingung::IstNull;
        gezeigt = QStringLiteral("ohne");
      }
    } else {
      b.art = TKWBedingung::Gleich;
      // Other columns compare as text; a NULL stored value falls back to the text shown.
      b.wert = wert.isNull() ? QVariant(anzeige) : QVariant(wert.toString());
    }
    b.label = QStringLiteral("Filter: ") + U(r.label) + QLatin1Char(' ') + gezeigt;
    return b;
  }
  if (header == U("letzte Änderung")) {
    // The table keeps its change times as ISO text; the cell's time is
    // compared in the same form and named in the German one.
    kib::DateTextValue t = kib::ReadDateText(wert.toString());
    // The stored value is read first and the shown text is the fallback; if neither reads as a
    // date, no filter is made.
    if (!t.isValid()) t = kib::ReadDateText(anzeige);
    if (!t.isValid()) return {};
    // Seconds are kept and the comparison is >=, so rows changed in the same second as the cell
    // also match.
    const QString zeitpunkt = t.moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    b.art = TKWBedingung::AbZeitpunkt;
    b.felder = {QStringLiteral("Update")};
    b.wert = zeitpunkt;
    b.label = QStringLiteral("Filter: ") + U("letzte Änderung >= ") + QLatin1Char(' ') + kib::GermanDateText(zeitpunkt);
    return b;
  }
  return {};
}

QString KUFilterFehlerText() {
  return U(
      "Zum Filtern müssen Sie die Spalte\n\"Kurs-Bez.\", \"Zuw.\", \"1.W.\", \"2.W.\" oder \"3.W.\"\n"
      "\"Kursfach\", \"Kursart\", \"Zeugnisbez.\", \"Jg.\"\nmarkieren!");
}

// Only the four counter columns, the two course-name columns, Kursfach, Kursart and Jg. may
// filter. Any other column is refused so the caller can show KUFilterFehlerText. b is reset first,
// so a refused or empty result never carries a previous condition.
TKUFilter KUFilterNachZelle(const QString& header, const QString& zelle, int kursID, const tKursSummen& summen,
                            const QString& kursBeschreibung, TKWBedingung& b) {
  b = TKWBedingung();
  const bool erlaubt = IstKUZaehlSpalte(header) || header == u"Kurs-Bez." || header == u"Zeugnisbez." ||
                       header == u"Kursfach" || header == u"Kursart" || header == u"Jg.";
  if (!erlaubt) return TKUFilter::SpalteNichtErlaubt;
  QString label;
  QString gezeigt = kursBeschreibung;
  if (header == u"Kurs-Bez." || header == u"Zeugnisbez.") {
    // A course-name cell filters rows that hold the course as assignment or as any wish; with a
    // Sum of 0 or less, nothing is set.
    if (summen.Sum <= 0) return TKUFilter::KeinFilter;
    b.felder = QStringList{"ZW", "W1", "W2", "W3"};
    label = QStringLiteral("Zuweisung/Wunsch:");
  } else if (IstKUZaehlSpalte(header)) {
    const QString feld = KUZaehlFeld(header);
    // Reads the counter of the column, so "2. W." reads summen.W2. A count of 0 or less sets no
    // filter.
    const int n = feld == u"ZW" ? summen.ZW : feld == u"W1" ? summen.W1 : feld == u"W2" ? summen.W2 : summen.W3;
    if (n <= 0) return TKUFilter::KeinFilter;
    b.felder = {feld};
    label = feld == u"ZW"   ? QStringLiteral("Zuweisung =")
            : feld == u"W1" ? QStringLiteral("1. Wunsch =")
            : feld == u"W2" ? QStringLiteral("2. Wunsch =")
                            : QStringLiteral("3. Wunsch =");
  } else {
    // Kursfach, Kursart and Jg. filter by the cell text. Jg. maps to ASDJahrgang, which
    // BekanntesFeld admits besides the column table.
    if (zelle.isEmpty()) return TKUFilter::KeinFilter;
    b.felder = {header == u"Kursfach"  ? QStringLiteral("KursFach")
                : header == u"Kursart" ? QStringLiteral("KursArt")
                                       : QStringLiteral("ASDJahrgang")};
    label = header == u"Kursfach"  ? QStringLiteral("Kursfach =")
            : header == u"Kursart" ? QStringLiteral("Kursart =")
                                   : QStringLiteral("ASD-Jahrgang =");
    gezeigt = zelle;
    b.art = TKWBedingung::Gleich;
    b.wert = zelle;
    b.label = QStringLiteral("Filter: ") + label + QLatin1Char(' ') + gezeigt;
    return TKUFilter::Gesetzt;
  }
  // The counter and course-name columns need a positive course ID. Their label shows the course
  // description passed in, not the cell.
  if (kursID <= 0) return TKUFilter::KeinFilter;
  b.art = TKWBedingung::Gleich;
  b.wert = kursID;
  b.label = QStringLiteral("Filter: ") + label + QLatin1Char(' ') + gezeigt;
  return TKUFilter::Gesetzt;
}

// ---------------------------------------------------------------- sorting

QString KWSortierung(const QString& header, bool absteigend) {
  // Example: "Kl." descending gives ORDER BY "Klasse" DESC, "Nachname". Nachname as the second key
  // orders equal values by surname.
  const QString feld = KursWahlenFeldByHeader(header);
  if (feld.isEmpty()) return {};
  QString s = QStringLiteral(" ORDER BY ") + Quote(feld);
  if (absteigend) s += QStringLiteral(" DESC");
  if (feld != u"Nachname") s += QStringLiteral(", ") + Quote(QStringLiteral("Nachname"));
  return s;
}

QString KWSortierungStart() { return QStringLiteral(" ORDER BY \"Klasse\", \"Nachname\""); }

// ---------------------------------------------------------------- checks

QString NoteFuerKursArt(const QString& note, const QString& kursArt) {
  const QString n = note.trimmed().toUpper();
  const QString art = kursArt.trimmed().toUpper();
  // Both values are trimmed and uppercased before comparing, and the grade is returned in that
  // form even when unchanged: " 2 " for kind G gives "2".
  if (art != u"AGGT" && art != u"EGS1") return n;
  // For example, "2" under EGS1 gives "E2" and "n" gives "NT". Other grades such as "4" stay as
  // they are.
  if (n == u"1" || n == u"2" || n == u"3") return QStringLiteral("E") + n;
  if (n == u"N") return QStringLiteral("NT");
  return n;
}

namespace {

// The ID text of a visible course, or empty.
QString SichtbareKursSID(const QString& kurzBez) {
  const QString sid = GetKursSIDByKurzBez(kurzBez);
  return IsKursSID(sid, true) ? sid : QString();
}

// A refusal; editorText is what stays in the editor, and an empty text clears it.
TKWPruefung Ungueltig(const QString& editorText) {
  TKWPruefung p;
  p.editorText = editorText;
  return p;
}

// unveraendert compares the final value with alt, so typing a short name whose ID equals the
// stored ID counts as no change.
TKWPruefung Gueltig(const QString& wert, const QString& alt) {
  TKWPruefung p;
  p.gueltig = true;
  p.wert = wert;
  p.unveraendert = wert == alt;
  return p;
}

TKWPruefung Auswahl(const QString& text, bool passende) {
  TKWPruefung p = Ungueltig(text);
  p.auswahl = true;
  p.auswahlPassende = passende;
  return p;
}

// A wish doubled by `kurs` in the column `feld`; the assignment may repeat
// a wish.
bool WunschDoppelt(const QString& feld, const QString& kurs, const TKWZeile& z) {
  // The assignment column is never checked for doubles. For a wish column, the new course stands
  // in for that column's value, and the other two wishes are taken from the row.
  if (feld == u"ZW") return false;
  const QString w1 = feld == u"W1" ? kurs : z.W1;
  const QString w2 = feld == u"W2" ? kurs : z.W2;
  const QString w3 = feld == u"W3" ? kurs : z.W3;
  return !CheckWuenscheDoppelt(w1, w2, w3, true);
}

// Empty input clears the cell. In ZW, the digits 1, 2 and 3 copy the pupil's first, second or
// third wish; a digit that points at an empty wish clears the assignment.
TKWPruefung PruefeKurs(const QString& feld, const QString& eingabe, const TKWZeile& z, const QString& alt) {
  QString text = eingabe.trimmed();
  if (text.isEmpty()) return Gueltig(QString(), alt);
  if (feld == u"ZW") {
    if (text == u"1")
      text = z.W1.trimmed();
    else if (text == u"2")
      text = z.W2.trimmed();
    else if (text == u"3")
      text = z.W3.trimmed();
    if (text.isEmpty()) return Gueltig(QString(), alt);
  }
  // A text that fits one course of the year group names it; one that fits
  // several is for the chooser.
  {
    // The chooser list is narrowed by the text and the pupil's year group. With exactly one hit,
    // the text is taken from that list entry before the further checks.
    QStringList liste;
    QString kopf;
    TSpalten num;
    GetKurseAuswahlliste(liste, kopf, num, text, z.ASDJahrgang);
    if (liste.size() > 1) return Auswahl(text, true);
    if (liste.size() == 1) text = AuswahlZelle(liste.first(), 1).trimmed();
  }
  if (text.isEmpty()) return Gueltig(QString(), alt);
  // A doubled wish is refused with an empty editorText, so the editor is cleared. This is checked
  // before the name is resolved to an ID.
  if (WunschDoppelt(feld, text, z)) return Ungueltig(QString());
  const QString sid = SichtbareKursSID(text);
  // A text that names no visible course asks for the chooser over the whole year group.
  if (sid.isEmpty()) return Auswahl(text, false);
  return Gueltig(sid, alt);
}

}  // namespace

TKWPruefung PruefeKursWahlEingabe(const QString& header, const QString& text, const TKWZeile& zeile,
                                  const QString& alt) {
  // Dispatches by the field of the header. Columns other than the course, grade and course-kind
  // columns pass through unchecked and unchanged.
  const QString feld = KursWahlenFeldByHeader(header);
  if (IstKursIDFeld(feld)) {
    // Stored IDs compare as numbers: "0", NULL and "" are all no course.
    const int altID = alt.trimmed().toInt();
    return PruefeKurs(feld, text, zeile, altID > 0 ? QString::number(altID) : QString());
  }
  if (feld == u"Note") {
    // The grade is first normalised by the assigned course's kind and then judged by CheckNote; a
    // refused grade stays in the editor as typed.
    QString note = NoteFuerKursArt(text, zeile.ZWKursArt);
    if (!CheckNote(note)) return Ungueltig(text);
    return Gueltig(note, alt.trimmed());
  }
  if (feld == u"KursArt") {
    // Only E and G are accepted, in any case and trimmed, and they are stored uppercase.
    const QString art = text.trimmed().toUpper();
    if (art != u"E" && art != u"G") return Ungueltig(text);
    return Gueltig(art, alt.trimmed());
  }
  return Gueltig(text, alt);
}

TKWPruefung PruefeGewaehltenKurs(const QString& header, const QString& kurzBez, const TKWZeile& zeile,
                                 const QString& alt) {
  // The chooser's answer skips the name lookup and the ZW digit shortcut. An empty answer is
  // refused rather than clearing the cell.
  const QString feld = KursWahlenFeldByHeader(header);
  const int altID = alt.trimmed().toInt();
  const QString altSID = altID > 0 ? QString::number(altID) : QString();
  const QString text = kurzBez.trimmed();
  if (text.isEmpty()) return Ungueltig(text);
  if (WunschDoppelt(feld, text, zeile)) return Ungueltig(QString());
  const QString sid = SichtbareKursSID(text);
  if (sid.isEmpty()) return Ungueltig(text);
  return Gueltig(sid, altSID);
}
