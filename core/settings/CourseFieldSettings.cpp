/*
 * Converts the list of selectable course fields to and from its setting text, and supplies the
 * default list. KursAuswahlFelderFromString reads what KursAuswahlFelderToString writes, allows
 * blanks around entries and falls back to the defaults when no entry has a field name. The two
 * KibDat functions link this to the stored text sKursAuswahlFelder and the list
 * lstKursAuswahlFelder.
 */
#include "core/settings/CourseFieldSettings.h"

#include <QStringList>

#include "core/state/KibDat.h"

QList<tKursAuswahlFeld> DefaultKursAuswahlFelder() {
  static const struct {
    const char* header;
    const char* feld;
  } kDefaults[] = {
      {"Kurs-Bez.", "KurzBez"},
      {"Fach-Ken.", "FachKrz"},
      {"Jahrgänge", "Jahrgaenge"},
      {"LK-Ken.", "LehrerKrz"},
      {"Zusatzkraft", "Zusatzkraft"},
      {"Zeugnisbez.", "Zeugnisbez"},
      {"Tag", "Tag"},
      {"Ort", "Ort"},
      {"min.", "Min"},
      {"max.", "Max"},
  };
  QList<tKursAuswahlFeld> out;
  for (const auto& d : kDefaults)
    out.append(tKursAuswahlFeld{QString::fromUtf8(d.feld), QString::fromUtf8(d.header), true});
  return out;
}

QString KursAuswahlFelderToString(const QList<tKursAuswahlFeld>& felder) {
  QString out;
  // Example: field "Tag", header "Tag", visible gives "F:Tag~H:Tag~S:J~;".
  for (const tKursAuswahlFeld& f : felder)
    out += QStringLiteral("F:") + f.Feld + QStringLiteral("~H:") + f.Header + QStringLiteral("~S:") +
           (f.Sichtbar ? QStringLiteral("J") : QStringLiteral("N")) + QStringLiteral("~;");
  return out;
}

QList<tKursAuswahlFeld> KursAuswahlFelderFromString(const QString& text) {
  QList<tKursAuswahlFeld> out;
  for (const QString& rawItem : text.split(QLatin1Char(';'))) {
    // A hand-edited list may put blanks or line breaks between its entries.
    const QString item = rawItem.trimmed();
    // Each value runs from its marker to the next "~"; a value without a
    // closing "~" counts as empty, so the part after the last "~" is dropped.
    QStringList parts = item.split(QLatin1Char('~'));
    // "F:Tag~H:Tag~S:J~" splits into "F:Tag", "H:Tag", "S:J" and an empty tail, which is removed
    // here. An empty item, such as the one after the final ";", splits into one empty part, so the
    // list is never empty at this point.
    parts.removeLast();
    tKursAuswahlFeld f;
    bool haveF = false, haveH = false, haveS = false;
    // Only the first part with each marker counts, and unknown parts are ignored. Any "S:" value
    // other than exactly "J" makes the field hidden.
    for (const QString& p : parts) {
      if (!haveF && p.startsWith(QLatin1String("F:"))) {
        f.Feld = p.mid(2);
        haveF = true;
      } else if (!haveH && p.startsWith(QLatin1String("H:"))) {
        f.Header = p.mid(2);
        haveH = true;
      } else if (!haveS && p.startsWith(QLatin1String("S:"))) {
        f.Sichtbar = p.mid(2) == QLatin1String("J");
        haveS = true;
      }
    }
    if (!f.Feld.isEmpty()) out.append(f);
  }
  if (out.isEmpty()) out = DefaultKursAuswahlFelder();
  return out;
}

QString LstKursAuswahlFelderToString() { return KursAuswahlFelderToString(KibDat.lstKursAuswahlFelder); }

void LoadLstKursAuswahlFelder() {
  KibDat.lstKursAuswahlFelder = KursAuswahlFelderFromString(KibDat.sKursAuswahlFelder);
}
