/*
 * Builds and parses the file names of planning backups, lists the backups of one period in time
 * order, and copies a file so that its target is either wholly replaced or left as it was.
 * SicherungsPeriode takes the period from the planning file's name and SicherungsDateiname builds
 * a name from it. ParseSicherungsName takes such a name apart for the restore chooser, and
 * SicherungsDateien uses both the period prefix and the parser to filter a folder. Both copy
 * functions write through WriteWhole, which fills a QSaveFile and commits it only when its fill
 * callback succeeds.
 */
#include "core/store/PlanningBackup.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <functional>

#include "core/base/NumberDateUtils.h"
#include "core/state/ProgramGlobals.h"
#include "platform/SqlCipher.h"

using namespace Qt::StringLiterals;

namespace {
const QString kPraefix = u"Sicherung"_s;
}  // namespace

QString SicherungsPeriode(const QString& kibDBDatei, const QString& ext) {
  QString name = QFileInfo(kibDBDatei).fileName();
  // Worked case: "Kibano_2020_1.DB3" with ext ".DB3" gives "Kibano_2020_1", and the line below
  // turns that into "_2020_1". A name not starting with "Kibano" keeps its whole stem.
  if (!ext.isEmpty() && name.endsWith(ext, Qt::CaseInsensitive)) name.chop(ext.size());
  if (name.startsWith(u"Kibano", Qt::CaseInsensitive)) name = name.mid(6);
  return name;
}

QString SicherungsDateiname(const QString& periode, const QDateTime& zeitpunkt, const QString& endung) {
  // For "_2020_1" at 26 May 2020, 14:03:59 this gives
  // "Sicherung_2020_1_D_2020_05_26-14_03_59.KZS". The parser below accepts the name only if the
  // period begins with "_".
  return kPraefix + periode + u"_D_"_s + zeitpunkt.toString(u"yyyy_MM_dd-hh_mm_ss"_s) + endung;
}

bool ParseSicherungsName(const QString& name, BackupNameInfo& info, const QString& endung) {
  const QString n = QFileInfo(name).fileName();
  if (!n.startsWith(kPraefix + QLatin1Char('_'), Qt::CaseInsensitive) || !n.endsWith(endung, Qt::CaseInsensitive))
    return false;
  // The first "_D_" after the prefix ends the period. The first "-" after it, searched past the
  // three characters of "_D_", splits the date from the time.
  const qsizetype d = n.indexOf(u"_D_"_s, kPraefix.size(), Qt::CaseInsensitive);
  if (d < 0) return false;
  const qsizetype strich = n.indexOf(QLatin1Char('-'), d + 3);
  if (strich < 0) return false;
  BackupNameInfo i;
  // The period lies between the "_" after the prefix and "_D_": "2020_1" becomes "2020 / 1".
  i.Periode = n.mid(kPraefix.size() + 1, d - kPraefix.size() - 1).replace(QLatin1Char('_'), u" / "_s);
  // "2020_05_26" becomes "2020.05.26" before it is reordered to day-month-year.
  i.Datum = DateYMDToDMY(n.mid(d + 3, strich - d - 3).replace(QLatin1Char('_'), QLatin1Char('.')));
  // The time runs from the "-" to the extension: "14_03_59" becomes "14:03:59".
  i.Uhrzeit = n.mid(strich + 1, n.size() - strich - 1 - endung.size()).replace(QLatin1Char('_'), QLatin1Char(':'));
  // `info` is written only on success, so a rejected name leaves it untouched.
  info = i;
  return true;
}

QString SicherungsZeile(const BackupNameInfo& info) {
  return info.Periode + SpaltenTrenner + info.Datum + SpaltenTrenner + info.Uhrzeit;
}

QStringList SicherungsDateien(const QString& archivPath, const QString& periode, const QString& endung) {
  // Because "_D_" must follow the period at once, "_2020_1" does not match
  // "Sicherung_2020_10_D_…": a "0" stands where the "_D_" should begin.
  const QString anfang = kPraefix + periode + u"_D_"_s;
  QStringList namen;
  const QFileInfoList eintraege = QDir(archivPath).entryInfoList(QDir::Files, QDir::Name);
  for (const QFileInfo& e : eintraege) {
    const QString n = e.fileName();
    BackupNameInfo info;
    // The parse also requires `endung`, so backups of the period with another extension are left
    // out.
    if (n.startsWith(anfang, Qt::CaseInsensitive) && ParseSicherungsName(n, info, endung)) namen << n;
  }
  // The moment in the name orders them ("yyyy_mm_dd-hh_mm_ss" sorts as text).
  std::sort(namen.begin(), namen.end(), [&anfang](const QString& a, const QString& b) {
    // Only the text after the common start is compared, which is the timestamp plus the extension.
    return a.mid(anfang.size()).compare(b.mid(anfang.size()), Qt::CaseInsensitive) < 0;
  });
  return namen;
}

namespace {

// Writes what `fill` hands over into a temporary file beside `target` that
// takes the target's name only when everything was written.
bool WriteWhole(const QString& target, TFileAccess access, QString& fehler,
                const std::function<bool(QSaveFile& out)>& fill) {
  QSaveFile out(target);
  // Never a half-written target: without the temporary file nothing is written.
  out.setDirectWriteFallback(false);
  if (!OpenWholeFile(out, FileAccessPermissions(access), &fehler)) return false;
  if (!fill(out)) {
    // Discards the temporary file. The target stays as it was, and `fehler` holds what `fill`
    // wrote.
    out.cancelWriting();
    return false;
  }
  // The commit is the single step that replaces the target. A failure here still leaves the target
  // unchanged.
  if (!out.commit()) {
    fehler = u"Die Datei '%1' konnte nicht gespeichert werden: %2"_s.arg(target, out.errorString());
    return false;
  }
  return true;
}

}  // namespace

bool CopyFileWhole(const QString& source, const QString& target, TFileAccess access, QString& fehler) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    fehler = u"Die Datei '%1' kann nicht gelesen werden: %2"_s.arg(source, in.errorString());
    return false;
  }
  return WriteWhole(target, access, fehler, [&](QSaveFile& out) {
    // A 1 MiB buffer, left uninitialised because each read overwrites the part that is then
    // written.
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (;;) {
      const qint64 n = in.read(puffer.data(), puffer.size());
      if (n < 0) {
        fehler = u"Die Datei '%1' kann nicht gelesen werden: %2"_s.arg(source, in.errorString());
        return false;
      }
      // End of the source: returning true lets WriteWhole commit.
      if (n == 0) return true;
      // A short write counts as a failure, so a partly written temporary file is discarded.
      if (out.write(puffer.constData(), n) != n) {
        fehler = u"Die Datei '%1' konnte nicht gespeichert werden: %2"_s.arg(target, out.errorString());
        return false;
      }
    }
  });
}

bool CopyDatabaseWhole(const QString& source, const QString& key, const QString& target, TFileAccess access,
                       QString& fehler, int busyTimeoutMs) {
  // Checked first, so a missing source gives its own message before any temporary file is opened.
  if (!QFileInfo(source).isFile()) {
    fehler = u"Die Datei '%1' kann nicht gelesen werden: Die Datei ist nicht vorhanden."_s.arg(source);
    return false;
  }
  return WriteWhole(target, access, fehler, [&](QSaveFile& out) {
    try {
      const bool gelesen = kib::readCommittedBytes(
          source, key,
          [&](const char* daten, qint64 n) {
            // The callback gets the bytes in pieces. Returning false on a short write sets
            // `fehler` and makes the read report failure.
            if (out.write(daten, n) == n) return true;
            fehler = u"Die Datei '%1' konnte nicht gespeichert werden: %2"_s.arg(target, out.errorString());
            return false;
          },
          busyTimeoutMs);
      return gelesen;
    } catch (const kib::SqlError& e) {
      // A busy database gets a try-again message; any other database error passes on its own
      // message. Exceptions of other types are not caught here.
      fehler =
          e.code() == SQLITE_BUSY
              ? u"Die Datei '%1' wird von einem anderen Programm gerade geschrieben; bitte später erneut versuchen."_s
                    .arg(source)
              : u"Die Datei '%1' kann nicht gelesen werden: %2"_s.arg(source, e.message());
      return false;
    }
  });
}
