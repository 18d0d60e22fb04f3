/*
 * Writes and reads backups of a list of course choices, one text line per choice with ten fields,
 * each field followed by the column separator. It also builds and lists backup file names from the
 * planning file's period part and a time, and turns such a name back into a row for the chooser.
 * Writing runs from BackupLine, to BackupContent (each line is encoded and ends with CR LF), to
 * WriteBackup. ReadBackup goes the other way: it decodes the text, splits lines and fields, checks
 * each line and looks up each pupil in the given map. The field order in BackupLine and the
 * indexes read in ReadBackup must stay in step.
 */
#include "optimisation/OptimisationBackup.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/PlanningBackup.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Ten fields per line. Because each field, the last one too, is followed by the separator, a split
// line yields kFelder + 1 items.
constexpr int kFelder = 10;
// Used both as the file extension in names and as the end marker when BackupChooserRow cuts out
// the time.
const QString kEndung = u".OPS"_s;

QString Zahl(int n) { return QString::number(n); }

// The text between `von` and `bis` (both searched from the left, `bis`
// after `von`); empty when either is missing.
QString Zwischen(const QString& text, const QString& von, const QString& bis, qsizetype ab = 0) {
  const qsizetype a = text.indexOf(von, ab);
  if (a < 0) return {};
  const qsizetype start = a + von.size();
  // `bis` is searched only from just after `von`. For "x-y-z" with both set to "-", `von` is found
  // at index 1, the search starts at 2, `bis` is found at 3, and the result is mid(2, 1) = "y".
  const qsizetype e = text.indexOf(bis, start);
  if (e < 0) return {};
  return text.mid(start, e - start);
}

}  // namespace

QString BackupPeriodPart(const QString& planningFile) {
  // The extension is passed with its dot (".DB3" for ".../Kibano_2021_1.DB3"), so
  // SicherungsPeriode gets the name and the ending to strip.
  return SicherungsPeriode(planningFile, u"."_s + QFileInfo(planningFile).suffix());
}

QString BackupFileName(const QString& planningFile, const QDateTime& time) {
  return SicherungsDateiname(BackupPeriodPart(planningFile), time, kEndung);
}

// Positions 0 to 7 hold the eight numbers, 8 the grade and 9 the fix flag. ReadBackup reads them
// back by these positions, so a change here must be made there too.
QString BackupLine(const TKursWahl& w) {
  const QStringList felder = {Zahl(w.ID),
                              Zahl(w.Schueler.ID),
                              Zahl(w.Wuensche.W1),
                              Zahl(w.Wuensche.W2),
                              Zahl(w.Wuensche.W3),
                              Zahl(w.Wuensche.ZW),
                              Zahl(w.Umwahlen),
                              Zahl(w.ZuwAlt),
                              w.Note,
                              w.Fixiert ? u"+"_s : u"-"_s};
  QString zeile;
  // The separator also follows the last field. ReadBackup relies on this and checks that the item
  // after the tenth is empty.
  for (const QString& f : felder) zeile += f + SpaltenTrenner;
  return zeile;
}

QByteArray BackupContent(const QList<TKursWahl>& wahlen) {
  QByteArray inhalt;
  // CR LF also ends the last line, so an empty list gives empty content.
  for (const TKursWahl& w : wahlen) inhalt += EncodeAnsi(BackupLine(w)) + "\r\n";
  return inhalt;
}

bool WriteBackup(const QString& file, const QList<TKursWahl>& wahlen, QString* error) {
  const QByteArray inhalt = BackupContent(wahlen);
  // The file is created with private access rights. Success and the error text are whatever
  // WriteFileWhole reports.
  return WriteFileWhole(file, inhalt, FileAccessPermissions(TFileAccess::Private), error);
}

QStringList ListBackups(const QString& folder, const QString& planningFile) {
  // Only names with this period part and the .OPS ending are returned.
  return SicherungsDateien(folder, BackupPeriodPart(planningFile), kEndung);
}

QString BackupChooserRow(const QString& fileName) {
  // For "Sicherung_2021_1_D_2021_02_03-14_05_09.OPS", abschnitt becomes "2021_1", datum
  // "2021_02_03" and zeit "14_05_09". The replacements below turn them into "2021 / 1",
  // "2021.02.03" and "14:05:09". Without "_D_", both date and time stay empty.
  const qsizetype d = fileName.indexOf(u"_D_"_s);
  QString abschnitt = Zwischen(fileName, u"Sicherung_"_s, u"_D_"_s);
  QString datum = d < 0 ? QString() : Zwischen(fileName, u"_D_"_s, u"-"_s, d);
  // The dash is searched from "_D_" on, so the time begins after the first dash that follows the
  // date marker.
  const qsizetype strich = d < 0 ? -1 : fileName.indexOf(u'-', d);
  QString zeit = strich < 0 ? QString() : Zwischen(fileName, u"-"_s, kEndung, strich);
  abschnitt.replace(u'_', u" / "_s);
  datum.replace(u'_', u'.');
  zeit.replace(u'_', u':');
  return abschnitt + SpaltenTrenner + datum + SpaltenTrenner + zeit;
}

BackupReadResult ReadBackup(const QString& file, const QMap<int, tSchueler>& schueler) {
  BackupReadResult ergebnis;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    ergebnis.Fehler = u"Die Datei '"_s + file + u"' kann nicht gelesen werden."_s;
    return ergebnis;
  }
  // The decoding mirrors the EncodeAnsi used when the lines were written.
  const QString text = DecodeAnsi(f.readAll());
  // Lines and fields are views into the text: only the grade becomes a
  // string of its own, so a backup of many choices reads in one pass.
  QList<QStringView> zeilen = QStringView(text).split(u"\r\n"_s);
  // The last line end leaves one empty item; a file may also lack it.
  while (!zeilen.isEmpty() && zeilen.last().isEmpty()) zeilen.removeLast();
  // This is an upper bound: choices of unknown pupils are not added.
  ergebnis.Wahlen.reserve(zeilen.size());
  QList<QStringView> felder;
  for (int n = 0; n < zeilen.size(); ++n) {
    felder = zeilen[n].split(SpaltenTrenner);
    // Every field is followed by the separator: one empty item after the last.
    bool ok = felder.size() == kFelder + 1 && felder.last().isEmpty();
    int zahlen[8] = {};
    // Numbers may have spaces around them. The loop stops at the first field that is not a whole
    // number, and `ok` then refuses the line.
    for (int i = 0; ok && i < 8; ++i) zahlen[i] = felder[i].trimmed().toInt(&ok);
    // The fix flag must be exactly "+" or "-", with no trimming.
    ok = ok && (felder[9] == u"+" || felder[9] == u"-");
    if (!ok) {
      // A faulty line refuses the whole file, the lines before it included.
      ergebnis = BackupReadResult();
      // n + 1 is the one-based line number in the file, because only empty lines at the end were
      // removed.
      ergebnis.Fehler = u"Die Sicherungsdatei '"_s + QFileInfo(file).fileName() + u"' ist in Zeile "_s + Zahl(n + 1) +
                        u" fehlerhaft; sie wird nicht eingelesen."_s;
      return ergebnis;
    }
    const auto s = schueler.constFind(zahlen[1]);
    if (s == schueler.constEnd()) {
      // A choice of an unknown pupil is not an error: its ID is recorded and reading goes on with
      // the next line.
      ergebnis.FehlendeSchueler.append(zahlen[1]);
      continue;
    }
    TKursWahl& w = ergebnis.Wahlen.emplace_back();
    w.ID = zahlen[0];
    w.Schueler = *s;
    w.Wuensche.W1 = zahlen[2];
    w.Wuensche.W2 = zahlen[3];
    w.Wuensche.W3 = zahlen[4];
    w.Wuensche.ZW = zahlen[5];
    w.Umwahlen = zahlen[6];
    w.ZuwAlt = zahlen[7];
    // The grade must become a string of its own because `felder` views into `text`, which ends
    // when this function returns.
    w.Note = felder[8].toString();
    w.Fixiert = felder[9] == u"+";
  }
  return ergebnis;
}
