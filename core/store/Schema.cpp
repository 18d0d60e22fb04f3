/*
 * Builds and describes the planning schema from the compiled-in script. CreateKibDBVorlage writes
 * a new template into a hidden temporary file beside the target, checks it and only then renames
 * it over the target. The table list comes from running the same script once in an in-memory
 * database and is kept for the rest of the process. The file also registers the UCase SQL
 * function, reads year and period from a file name and escapes LIKE prefixes.
 */
#include "core/store/Schema.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/base/FileAccess.h"
#include "core/base/TextUtils.h"
#include "platform/SqlDb.h"

extern const char* const kKibDBSchemaSql;  // generated from core/store/schema.sql

QString KibDBSchemaSql() { return QString::fromUtf8(kKibDBSchemaSql); }

namespace {

// The rollback journal SQLite may leave beside the file goes too, so the next attempt starts from
// nothing.
void removeWithJournal(const QString& file) {
  QFile::remove(file);
  QFile::remove(file + QStringLiteral("-journal"));
}

bool allDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

void CreateKibDBVorlage(const QString& file) {
  const QFileInfo target(file);
  // Example: "/data/vorlage.db" gives "/data/.vorlage.db.new", in the same folder as the target.
  const QString tmp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".new");
  removeWithJournal(tmp);
  try {
    // Made empty with the rule's rights first: SQLite would create it open
    // to every account.
    if (!CreateFileWithAccess(tmp, TFileAccess::Shared))
      throw kib::SqlError(SQLITE_CANTOPEN, QStringLiteral("Vorlagendatei '%1' kann nicht geschrieben werden: %2")
                                               .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    kib::SqlDb db;
    db.open(tmp, {}, kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(KibDBSchemaSql());
    // A template that fails the integrity check is thrown away before it can replace the existing
    // one.
    const QString check = db.integrityCheck();
    if (check != QLatin1String("ok"))
      throw kib::SqlError(SQLITE_CORRUPT, QStringLiteral("Die neue Vorlage ist fehlerhaft: %1").arg(check));
    db.close();
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
      throw kib::SqlError(SQLITE_IOERR, QStringLiteral("Vorlagendatei '%1' kann nicht geschrieben werden: %2")
                                            .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
  } catch (...) {
    // Every failure, the rename included, removes the temporary file and rethrows the same
    // exception.
    removeWithJournal(tmp);
    throw;
  }
}

const QStringList& KibDBSchemaTabellen() {
  // The lambda runs only on the first call; later calls return the cached list.
  static const QStringList names = [] {
    kib::SqlDb db;
    db.open(QStringLiteral(":memory:"), {}, kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(KibDBSchemaSql());
    return db.tableNames();
  }();
  return names;
}

QString KibDBSchemaTabelle(const QString& name) {
  for (const QString& t : KibDBSchemaTabellen())
    if (t.compare(name, Qt::CaseInsensitive) == 0) return t;
  return {};
}

void RegisterKibSqlFunctions(kib::SqlDb& db) {
  db.registerFunction(QStringLiteral("UCase"), 1, [](const QVariantList& args) -> QVariant {
    const QVariant& v = args.value(0);
    // A missing or NULL argument gives NULL.
    if (!v.isValid() || v.isNull()) return {};
    return UpperStr(v.toString());
  });
}

bool KibDBLernabschnittAusDateiname(const QString& file, QString& jahr, QString& abschnitt) {
  const QString name = QFileInfo(file).fileName();
  const qsizetype first = name.indexOf(u'_');
  if (first < 0) return false;
  const qsizetype second = name.indexOf(u'_', first + 1);
  if (second < 0) return false;
  const QString year = name.mid(first + 1, second - first - 1);
  // Example: "Plan_2023_2.db" has "_" at positions 4 and 9, so year is "2023" and period is the
  // text between "2023_" and ".", that is "2".
  const QString period = TextBetween(year + u'_', QStringLiteral("."), name, true);
  // An empty text fails allDigits, so "Plan__2.db" or a name without a period is refused.
  if (!allDigits(year) || !allDigits(period)) return false;
  const int y = year.toInt();
  const int p = period.toInt();
  if (p < 1 || p > 4 || y < 2001 || y > 2099) return false;
  jahr = year;
  abschnitt = period;
  return true;
}

QString LikePrefixPattern(const QString& text) {
  QString out;
  out.reserve(text.size() + 1);
  for (const QChar c : text) {
    // Example: "a_b%" becomes "a\_b\%%".
    if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
    out += c;
  }
  return out + u'%';
}
