/*
 * Builds and parses the "|"-separated lines of Kurse.Dat. The writer turns each planned course
 * into 14 fields, puts the fixed header in front, ends every line with CR LF and encodes the text
 * before the file is written whole. The reader skips the header line, pads short lines, drops
 * courses outside the active course profile and, with the filter, those of another year or
 * section, and keys each remaining course by its data-line number. The anonymous helpers escape
 * field values and read numbers leniently.
 */
#include "zenrol/sync/CourseExchangeFile.h"

#include <QFileInfo>

#include "core/base/EditableTextFile.h"
#include "core/base/FileUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Every data line is padded to this many fields, so each index the reader uses exists even on a
// short line.
constexpr int kFelder = 14;

// A value never splits its line or adds a column.
QString Feld(const QString& wert) { return SeparatedFieldText(wert, u'|'); }

// The locale is copied without group separators and uses the shortest form that reads back
// exactly, so 1234.5 in a German locale becomes "1234,5" and never "1.234,5".
QString Dezimal(double wert, const QLocale& locale) {
  QLocale l = locale;
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l.toString(wert, 'g', QLocale::FloatingPointShortest);
}

// Empty or non-numeric text yields 0, so a missing field never stops the read.
int Ganzzahl(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? n : 0;
}

// The comma becomes a dot before parsing with the C locale, so "2,5" and "2.5" both give 2.5;
// unparseable text gives 0.0.
double Dezimalzahl(const QString& text) {
  QString t = text.trimmed();
  t.replace(u',', u'.');
  bool ok = false;
  const double d = QLocale::c().toDouble(t, &ok);
  return ok ? d : 0.0;
}

}  // namespace

QString KurseDatKopf() {
  return u"KursBez|Klasse|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Wochenstd.|Wochenstd. KL|Kursleiter|"
         u"Epochenunterricht|Schulnr|Wochenstd.ZK|Zusatzkraft"_s;
}

QString KurseDatZeile(const tKursDaten& k, int jahr, int abschnitt, const QLocale& locale) {
  // The additional teacher's code must be non-empty and found in the teacher dictionary, otherwise
  // fields 13 and 14 stay empty.
  const bool zusatz = !k.Zusatzkraft.isEmpty() && FindLehrerByKrz(k.Zusatzkraft, KibDat.dicLehrer) != nullptr;
  // Klasse (field 2) and Schulnr (field 12) are always empty; a negative weekly hour count is
  // written as an empty field, and the epoch flag as "J" or "N".
  const QStringList felder = {Feld(k.KurzBez),
                              QString(),
                              QString::number(jahr),
                              QString::number(abschnitt),
                              Feld(k.ASDJahrgang),
                              Feld(k.FachKrz),
                              Feld(k.KursArt),
                              k.WochenStd < 0 ? QString() : QString::number(k.WochenStd),
                              Dezimal(k.WochenstdKL, locale),
                              Feld(k.LehrerKrz),
                              k.EpochU ? u"J"_s : u"N"_s,
                              QString(),
                              zusatz ? Dezimal(k.WochenstdZK, locale) : QString(),
                              zusatz ? Feld(k.Zusatzkraft) : QString()};
  return felder.join(u'|');
}

QByteArray KurseDatInhalt(const QList<tKursDaten>& kurse, int jahr, int abschnitt, const QLocale& locale) {
  QString text = KurseDatKopf() + u"\r\n"_s;
  for (const tKursDaten& k : kurse) text += KurseDatZeile(k, jahr, abschnitt, locale) + u"\r\n"_s;
  return EncodeAnsi(text);
}

bool SchreibeKurseDat(const QString& datei, const QList<tKursDaten>& kurse, int jahr, int abschnitt, QString& fehler,
                      const QLocale& locale) {
  return WriteTextFileWhole(datei, KurseDatInhalt(kurse, jahr, abschnitt, locale), fehler);
}

QMap<int, tZenrolKurs> LeseKurseDatZeilen(const QStringList& zeilen, const CourseExchangeFilter& filter) {
  QMap<int, tZenrolKurs> kurse;
  // Starts at 1 to skip the header; nr also becomes the course's key and ID.
  for (int nr = 1; nr < zeilen.size(); ++nr) {
    const QString& zeile = zeilen[nr];
    if (zeile.trimmed().isEmpty()) continue;
    QStringList t = zeile.split(u'|');
    while (t.size() < kFelder) t << QString();
    const QString asd = t[4];
    const QString art = t[6];
    // The profile check uses only kind and ASD year group, with an empty third argument.
    if (!IsKursInProfil(art, asd, QString())) continue;
    const int jahr = Ganzzahl(t[2]);
    const int abschnitt = Ganzzahl(t[3]);
    if (filter.NurAktuellerAbschnitt && (jahr != filter.Jahr || abschnitt != filter.Abschnitt)) continue;
    tZenrolKurs k;
    k.ID = nr;
    k.KurzBez = t[0];
    k.Jahr = jahr;
    k.Abschnitt = abschnitt;
    k.ASDJahrgang = asd;
    k.FachKrz = t[5];
    // -1 marks a line without a subject code, so no lookup runs on an empty code.
    k.Fach_ID = k.FachKrz.isEmpty() ? -1 : GetFachIDByKrz(k.FachKrz);
    k.KursartAllg = art;
    k.WochenStd = Ganzzahl(t[7]);
    k.WochenstdKL = Dezimalzahl(t[8]);
    k.LehrerKrz = t[9];
    kurse.insert(nr, k);
  }
  return kurse;
}

bool LeseKurseDat(const QString& datei, const CourseExchangeFilter& filter, QMap<int, tZenrolKurs>& kurse) {
  QStringList zeilen;
  if (!LoadStrListFromFile(datei, zeilen, 3)) return false;
  kurse = LeseKurseDatZeilen(zeilen, filter);
  return true;
}

bool IstKurseDatDateiname(const QString& datei) {
  // "KURSE.DAT" and "kurse.dat" both match.
  return QFileInfo(datei).fileName().compare(u"Kurse.dat"_s, Qt::CaseInsensitive) == 0;
}
