/*
 * Rules of the parameter dialog: finding out whether anything editable differs from its start
 * state, and rebuilding the course-field list from the dialog's grid columns. ParameterChanged
 * compares the listed tParameter fields plus two grid-state strings, which KursAuswahlGridState
 * builds from the field names and visibility. KursAuswahlFelderFromGrid keeps the grid's order and
 * visibility and takes each header from the earlier list.
 */
#include "core/settings/ParameterDialogRules.h"

bool ParameterChanged(const tParameter& start, const tParameter& edited, const QString& gridStateStart,
                      const QString& gridStateNow) {
  // Only the fields listed here count; a change to any other tParameter member does not mark the
  // dialog as changed.
  return start.LoeschenBestaetigen != edited.LoeschenBestaetigen ||
         start.GruppenProzesseBestaetigen != edited.GruppenProzesseBestaetigen ||
         start.KurswahlhinweiseAnzeigen != edited.KurswahlhinweiseAnzeigen ||
         start.DoppelKlickFilter != edited.DoppelKlickFilter || start.Design != edited.Design ||
         start.BildschirmFont != edited.BildschirmFont ||
         start.UeberfuellteKurseUmverteilen != edited.UeberfuellteKurseUmverteilen ||
         start.clKursIstGefuellt != edited.clKursIstGefuellt ||
         start.clKursIstUeberfuellt != edited.clKursIstUeberfuellt ||
         start.clKursHatZuwenigWuensche != edited.clKursHatZuwenigWuensche ||
         start.KursWahlenFarbModus != edited.KursWahlenFarbModus ||
         start.ZeilenwechselFarbe != edited.ZeilenwechselFarbe ||
         start.MarkierungsbalkenFarbe != edited.MarkierungsbalkenFarbe || gridStateStart != gridStateNow;
}

QString KursAuswahlGridState(const QList<tKursAuswahlFeld>& columns) {
  QString out;
  // Headers are left out, so only the order and visibility of the columns change the string.
  // Example: "KurzBez~J;Tag~N;".
  for (const tKursAuswahlFeld& f : columns)
    out += f.Feld + QLatin1Char('~') + (f.Sichtbar ? QLatin1Char('J') : QLatin1Char('N')) + QLatin1Char(';');
  return out;
}

QList<tKursAuswahlFeld> KursAuswahlFelderFromGrid(const QList<tKursAuswahlFeld>& columns,
                                                  const QList<tKursAuswahlFeld>& before) {
  QList<tKursAuswahlFeld> out;
  out.reserve(columns.size());
  for (const tKursAuswahlFeld& c : columns) {
    // The header comes from the first entry of before with the same field name. A column missing
    // from before keeps an empty header.
    tKursAuswahlFeld f{c.Feld, QString(), c.Sichtbar};
    for (const tKursAuswahlFeld& b : before) {
      if (b.Feld == c.Feld) {
        f.Header = b.Header;
        break;
      }
    }
    out.append(f);
  }
  return out;
}
