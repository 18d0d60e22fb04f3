/*
 * Turns database rows into report rows, which map column names to printable text. Master rows come
 * from the Klassen or Kurse table, filtered by a caller's predicate. Detail rows come from
 * KursWahlen for one master, where each choice is resolved against the planning pupils and courses
 * into fixed fields. The school row and its logo bytes are read separately. Each function returns
 * empty results when the database is closed.
 */
#include "workspace/reports/ReportPipelines.h"

#include "core/base/NumberDateUtils.h"
#include "core/planning/Lookups.h"
#include "platform/DateText.h"
#include "platform/SqlDb.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A value as the report prints it; decimals in the locale's form.
QString Text(const QVariant& v) {
  // Invalid and SQL NULL values both print as empty text.
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::Double) return UtilsLocale().toString(v.toDouble());
  // Byte arrays such as a logo column print as nothing; ReportSchuldaten reads the logo bytes
  // directly.
  if (v.typeId() == QMetaType::QByteArray) return {};
  return v.toString();
}

// A row of a table as the report prints it: the change time in German
// form like every date on paper.
kib::ReportRow Zeile(const kib::SqlRows& rows, int r) {
  kib::ReportRow z;
  for (int c = 0; c < rows.columns.size(); ++c) {
    const QString& spalte = rows.columns[c];
    const QString text = Text(rows.rows[r][c]);
    // The column name is matched case-insensitively, so "UPDATE" is also converted to a German
    // date text.
    z.insert(spalte, spalte.compare(u"Update"_s, Qt::CaseInsensitive) == 0 ? kib::GermanDateText(text) : text);
  }
  return z;
}

// NULL counts as 0. A missing column also gives 0, because the invalid QVariant from the lookup
// below is null.
int Nr(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

}  // namespace

QString ReportMasterName(tDruckModus modus) { return modus == dmKlassen ? u"Klassen"_s : u"Kurse"_s; }

QList<kib::ReportRow> ReportMasterZeilen(kib::SqlDb& db, tDruckModus modus,
                                         const std::function<bool(const kib::ReportRow&)>& markiert) {
  QList<kib::ReportRow> zeilen;
  if (!db.isOpen()) return zeilen;
  const kib::SqlRows rows =
      db.query(modus == dmKlassen ? u"SELECT * FROM Klassen ORDER BY Klasse"_s : u"SELECT * FROM Kurse ORDER BY ID"_s);
  for (int r = 0; r < rows.size(); ++r) {
    kib::ReportRow z = Zeile(rows, r);
    // A null predicate passes every row.
    if (!markiert || markiert(z)) zeilen.append(z);
  }
  return zeilen;
}

kib::ReportRow ReportKurswahlFelder(const TKursWahl& w) {
  const tSchueler& s = w.Schueler;
  return {{u"SchuelerName"_s, s.VorNachName},
          {u"Nachname"_s, s.Nachname},
          {u"Vorname"_s, s.Vorname},
          {u"Klasse"_s, s.Klasse},
          {u"GebDat"_s, kib::GermanDateText(s.Geburtsdatum, kib::DateTextForm::DateOnly)},
          {u"Geschlecht"_s, s.Geschlecht},
          {u"ZWBez"_s, GetKursKurzBezByID(w.Wuensche.ZW)},
          {u"W1Bez"_s, GetKursKurzBezByID(w.Wuensche.W1)},
          {u"W2Bez"_s, GetKursKurzBezByID(w.Wuensche.W2)},
          {u"W3Bez"_s, GetKursKurzBezByID(w.Wuensche.W3)},
          {u"ZWZBez"_s, GetKursZeugnisBezByID(w.Wuensche.ZW)},
          {u"W1ZBez"_s, GetKursZeugnisBezByID(w.Wuensche.W1)},
          {u"W2ZBez"_s, GetKursZeugnisBezByID(w.Wuensche.W2)},
          {u"W3ZBez"_s, GetKursZeugnisBezByID(w.Wuensche.W3)},
          {u"KursArt"_s, w.KursArt},
          {u"KursFach"_s, w.KursFach},
          {u"Fixiert"_s, w.Fixiert ? u"X"_s : QString()},
          {u"Note"_s, w.Note},
          {u"Geaendert"_s, kib::GermanDateText(w.Update)}};
}

QList<kib::ReportRow> ReportKurswahlenZeilen(kib::SqlDb& db, tDruckModus modus, const kib::ReportRow& master,
                                             int sortierung) {
  QList<kib::ReportRow> zeilen;
  if (!db.isOpen()) return zeilen;
  kib::SqlRows rows;
  // The class code or course ID is bound as a parameter. The course ID is read from the master
  // row's text as a 64-bit number, so text that is not a number binds 0.
  if (modus == dmKlassen)
    rows = db.query(u"SELECT * FROM KursWahlen WHERE Klasse = ?1 ORDER BY Klasse, Nachname, Vorname"_s,
                    {master.value(u"Klasse"_s)});
  else
    rows = db.query(u"SELECT * FROM KursWahlen WHERE ZW = ?1 ORDER BY "_s +
                        (sortierung == 1 ? u"ZW, Nachname, Vorname"_s : u"ZW, Klasse, Nachname, Vorname"_s),
                    {master.value(u"ID"_s).toLongLong()});
  // A column missing from the result gives an invalid value, which Nr turns into 0 and Text turns
  // into an empty string.
  auto wert = [&rows](int r, const QString& feld) {
    const int c = rows.columnIndex(feld);
    return c < 0 ? QVariant() : rows.rows[r][c];
  };
  for (int r = 0; r < rows.size(); ++r) {
    TKursWahl w;
    // A pupil not found in the planning data drops the whole choice row.
    if (!GetSchuelerByID(wert(r, u"Schueler_ID"_s).toInt(), w.Schueler)) continue;
    w.Wuensche.W1 = Nr(wert(r, u"W1"_s));
    w.Wuensche.W2 = Nr(wert(r, u"W2"_s));
    w.Wuensche.W3 = Nr(wert(r, u"W3"_s));
    w.Wuensche.ZW = Nr(wert(r, u"ZW"_s));
    w.Note = Text(wert(r, u"Note"_s));
    w.KursArt = Text(wert(r, u"KursArt"_s));
    w.KursFach = Text(wert(r, u"KursFach"_s));
    // Only the exact text "+" counts as fixed.
    w.Fixiert = wert(r, u"Fixiert"_s).toString() == u"+";
    w.Update = Text(wert(r, u"Update"_s));
    zeilen.append(ReportKurswahlFelder(w));
  }
  return zeilen;
}

// Both outputs are cleared first, so a closed database or an empty table leaves them empty rather
// than holding older values. Only the row with the lowest ID is used.
void ReportSchuldaten(kib::SqlDb& db, kib::ReportRow& schule, QByteArray& logo) {
  schule.clear();
  logo.clear();
  if (!db.isOpen()) return;
  const kib::SqlRows rows = db.query(u"SELECT * FROM EigeneSchule ORDER BY ID LIMIT 1"_s);
  if (rows.isEmpty()) return;
  schule = Zeile(rows, 0);
  const int c = rows.columnIndex(u"SchulLogo"_s);
  if (c >= 0) logo = rows.rows[0][c].toByteArray();
}
