/*
 * Fills the school part of tZenroldaten from the rows of table EigeneSchule and builds an info
 * text from it. ReadEigeneSchule resets the record except PlanungsModus and reads the columns of
 * the first row. It passes the Einstellungen memo to ReadZenrolEinstellungen, which sets defaults
 * and then parses "[section]" headers and "key=value" lines. Afterwards a year or period missing
 * from the row is taken from the record's previous content. GetSchulInfoText uses only fields set
 * here and gives an empty text until a year and period are known.
 */
#include "core/store/SchoolRecord.h"

#include <QRegularExpression>

#include "core/base/TextUtils.h"
#include "core/store/DBErrorReport.h"
#include "core/store/RowReaders.h"

// The defaults come first, so a key missing from the memo, or an empty memo, leaves them in place.
void ReadZenrolEinstellungen(const QString& memo, tZenroldaten& d) {
  d.ErweiterteNoten = true;
  d.FehlstdSumAuto = false;
  d.FehlzeitenBerechnungsmodus = -1;
  d.FehlzeitenBerechnungsmodusS2 = -2;
  d.FehlzeitenQuartalsmodus = 0;
  d.FachGruppenFarben.clear();
  d.MaxZeichenASV = 0;
  d.MaxZeichenAUE = 0;
  d.MaxZeichenZB = 0;
  d.MaxZeichenFB = 0;

  enum class Abschnitt { Keiner, Farben, Einstellungen, MaxZeichen };
  Abschnitt section = Abschnitt::Keiner;
  // CRLF is matched before the single characters, so a Windows line end counts as one break.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  for (const QString& raw : memo.split(lineBreak)) {
    const QString line = TrimText(raw);
    if (line.startsWith(QLatin1Char('['))) {
      // Any header ends the section before it; only three are read.
      if (line.startsWith(QLatin1String("[Farben]")))
        section = Abschnitt::Farben;
      else if (line.startsWith(QLatin1String("[Einstellungen]")))
        section = Abschnitt::Einstellungen;
      else if (line.startsWith(QLatin1String("[MaxZeichen]")))
        section = Abschnitt::MaxZeichen;
      else
        section = Abschnitt::Keiner;
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Lines before the first header and lines without "=" are ignored. The key is compared as it
    // stands, so "ZB = 5" has the key "ZB " and matches nothing.
    if (eq < 0) continue;
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1);
    switch (section) {
      case Abschnitt::Farben:
        // A colour line is kept whole only when key and value both read as non-zero numbers:
        // "3=255" adds "3=255;", while "0=255" and "3=rot" are dropped.
        if (StrToInt64Default(key, 0) != 0 && StrToInt64Default(value, 0) != 0)
          d.FachGruppenFarben += line + QLatin1Char(';');
        break;
      case Abschnitt::Einstellungen:
        if (key == QLatin1String("ErweiterteNoten"))
          d.ErweiterteNoten = TrimText(value).contains(QLatin1Char('1'));
        else if (key == QLatin1String("FehlstdSumAuto"))
          d.FehlstdSumAuto = TrimText(value).contains(QLatin1Char('1'));
        else if (key == QLatin1String("FehlzeitenBerechnungsmodus"))
          d.FehlzeitenBerechnungsmodus = SettingInt(value);
        else if (key == QLatin1String("FehlzeitenBerechnungsmodusS2"))
          d.FehlzeitenBerechnungsmodusS2 = SettingInt(value);
        else if (key == QLatin1String("Fehlzeiten2Quartale"))
          d.FehlzeitenQuartalsmodus = SettingInt(value);
        break;
      case Abschnitt::MaxZeichen:
        if (key == QLatin1String("ZB"))
          d.MaxZeichenZB = SettingInt(value);
        else if (key == QLatin1String("ASV"))
          d.MaxZeichenASV = SettingInt(value);
        else if (key == QLatin1String("LELS_AUE"))
          d.MaxZeichenAUE = SettingInt(value);
        break;
      case Abschnitt::Keiner:
        break;
    }
  }
}

bool ReadEigeneSchule(const kib::SqlRows& rows, tZenroldaten& d) {
  // The copy keeps PlanungsModus and the previous period for periodeBehalten.
  const tZenroldaten vorher = d;
  d = tZenroldaten{};
  d.PlanungsModus = vorher.PlanungsModus;
  d.SchulNr = -1;
  d.SchulNrEigner = -1;
  // A file without its period (no school row yet, as made from the
  // template) is still the file of the period it was opened for.
  const auto periodeBehalten = [&d, &vorher] {
    // Example: opened for 2023 period 2, a row with an empty Schuljahr reads -1, so 2023/2 is
    // restored. The previous period is used only when both of its parts are above 0.
    if ((d.Schuljahr <= 0 || d.Abschnitt <= 0) && vorher.Schuljahr > 0 && vorher.Abschnitt > 0) {
      d.Schuljahr = vorher.Schuljahr;
      d.Abschnitt = vorher.Abschnitt;
    }
  };
  if (rows.isEmpty()) {
    periodeBehalten();
    return true;
  }
  try {
    // Only the first row is read. A missing column throws; the record then keeps the fields read
    // up to that column, and the previous period is not restored.
    const TZenrolRow r(rows, 0);
    d.Schulbezeichnung1 = r.asString(QStringLiteral("Bezeichnung1"));
    d.Schulbezeichnung2 = r.asString(QStringLiteral("Bezeichnung2"));
    d.Schulbezeichnung3 = r.asString(QStringLiteral("Bezeichnung3"));
    d.SchulPLZ = r.asString(QStringLiteral("PLZ"));
    d.SchulStrasse = r.asString(QStringLiteral("Strasse"));
    d.SchulOrt = r.asString(QStringLiteral("Ort"));
    d.SchulformNr = r.asString(QStringLiteral("SchulformNr"));
    d.SchulformKrz = r.asString(QStringLiteral("SchulformKrz"));
    d.Schuljahr = r.asIntFromText(QStringLiteral("Schuljahr"), -1);
    d.Abschnitt = r.asIntFromText(QStringLiteral("SchuljahrAbschnitt"), -1);
    d.AnzahlAbschnitte = r.asIntFromText(QStringLiteral("AnzahlAbschnitte"), -1);
    // The columns read are BezAbschnitt1 to BezAbschnitt4.
    for (int i = 0; i < 4; ++i) d.AbschnittsBez[i] = r.asString(QStringLiteral("BezAbschnitt%1").arg(i + 1));
    d.SchulNr = r.asIntFromText(QStringLiteral("SchulNr"), -1);
    d.SchulNrEigner = r.asIntFromText(QStringLiteral("SchulNrEigner"), -1);
    ReadZenrolEinstellungen(r.asString(QStringLiteral("Einstellungen")), d);
    periodeBehalten();
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle EigeneSchule"), e);
    return false;
  }
}

QString GetSchulInfoText(const tZenroldaten& d, const QString& separator, bool bold) {
  if (d.Schuljahr <= 0 || d.Abschnitt <= 0) return QString();
  const auto label = [bold](const QString& text) {
    // Without bold the labels are empty, so only the values are joined.
    return bold ? QStringLiteral("<B>") + text + QStringLiteral("</B>") : QString();
  };
  const QString abschnittBez =
      d.Abschnitt <= static_cast<int>(d.AbschnittsBez.size()) ? d.AbschnittsBez[d.Abschnitt - 1] : QString();
  QString s;
  s = JoinWithSep(s, label(QStringLiteral("Schulnr.:  ")) + QString::number(d.SchulNrEigner), separator);
  s = JoinWithSep(s,
                  label(QStringLiteral("Schuljahr: ")) + QString::number(d.Schuljahr) + QLatin1Char(' ') + abschnittBez,
                  separator);
  s = JoinWithSep(s, label(QStringLiteral("Schule: ")), separator);
  for (const QString& bez : {d.Schulbezeichnung1, d.Schulbezeichnung2, d.Schulbezeichnung3})
    if (!bez.isEmpty()) s = JoinWithSep(s, bez, separator);
  return s;
}
