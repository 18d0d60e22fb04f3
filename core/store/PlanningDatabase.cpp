// The planning database of the data module: opening with its checks,
// encryption, rebuild on the template, compaction, import of an old planning
// database, IDs, transactions and the query helpers.
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Rights.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "core/store/SchoolRecord.h"
#include "platform/SqlCipher.h"

namespace {

QString quoted(const QString& name) { return u'\'' + name + u'\''; }

bool HasPlainHeader(const QByteArray& head) { return head.isEmpty() || head == QByteArray("SQLite format 3\0", 16); }

QString vorlagenDatei() { return KibDat.VorlagenPath + QString::fromLatin1(kDBVorlage); }

void removeWithJournal(const QString& file) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) QFile::remove(file + QString::fromLatin1(suffix));
}

// A damaged file is kept for inspection, never deleted: "<name>.bad", or
// "<name>.bad2", ... when an older one is there. Empty when it could not be
// moved.
QString MoveAsideAsBad(const QString& file) {
  // Tries "<name>.bad", then "<name>.bad2" up to "<name>.bad999"; when all of these names are
  // taken, the result is empty and the file stays where it is.
  QString bad = file + QStringLiteral(".bad");
  for (int n = 2; QFileInfo::exists(bad) && n < 1000; ++n) bad = file + QStringLiteral(".bad%1").arg(n);
  if (QFileInfo::exists(bad)) return {};
  // A failed rename leaves the file under its own name and reports empty, so the caller's message
  // can say the file is unchanged.
  if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(bad).constData()) != 0) return {};
  // The journal next to the old name is removed only after a successful move. SQLite would
  // otherwise treat it as a hot journal of any later file created under that name.
  QFile::remove(file + QStringLiteral("-journal"));
  return bad;
}

// A check's report cut to its first lines; a damaged file can name
// thousands of pages.
QString CappedLines(const QString& text, int maxLines = 8) {
  // Example: a report of 20 lines with maxLines 8 becomes its first 8 lines plus "… und 12 weitere
  // Meldungen". A trailing newline counts as one more, empty, line.
  const QStringList lines = text.split(u'\n');
  if (lines.size() <= maxLines) return text;
  return QStringList(lines.mid(0, maxLines)).join(u'\n') +
         QString::fromUtf8("\n… und %1 weitere Meldungen").arg(lines.size() - maxLines);
}

// Accepts only ASCII letters, digits and underscores, not starting with a digit. It guards the
// field name and type that are pasted into the ALTER TABLE text in AddFeldWennFehlt.
bool IsIdentifier(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return re.match(name).hasMatch();
}

// The table of a statement "SELECT * FROM <table>" (a final ";" allowed);
// empty for any other statement.
QString SelectAllTable(const QString& sql) {
  // Examples: "select * from Kurse;" gives "Kurse". "SELECT * FROM Kurse WHERE ID=1" and a quoted
  // table name give empty, so such a statement cannot be opened as a dataset.
  static const QRegularExpression re(
      QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(sql);
  return m.hasMatch() ? m.captured(1) : QString();
}

// Lets filter and sort parts be appended to a statement without the caller adding a space: "WHERE
// ID=1" becomes " WHERE ID=1", and an empty part stays empty.
QString WithLeadingBlank(const QString& part) {
  if (part.isEmpty() || part.startsWith(u' ')) return part;
  return u' ' + part;
}

// The row key of a dataset: the ID column where the table has one.
QString KeyColumnOf(kib::SqlDb& db, const QString& table) {
  // The first column named ID in any case, returned as the table spells it (for example "Id").
  // Empty when the table has no such column, and the dataset is then opened without a key.
  for (const QString& c : db.columnNames(table))
    if (c.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) return c;
  return {};
}

// Returns the first case-insensitive match in the spelling of the list, or empty. Table and column
// names of different files are matched through this throughout the file.
QString FindName(const QStringList& names, const QString& name) {
  for (const QString& n : names)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
  return {};
}

// The access layer's texts for a required value that is missing in the
// school record of an old file, in the old driver's and in SQLite's words.
bool IsFremdsprachenFehler(const QString& message) {
  // Both texts are matched as substrings of the whole message; the driver's text is matched with
  // its case, SQLite's text in any case.
  return message.contains(QStringLiteral("Feld 'Fremdsprachen' muss einen Wert haben")) ||
         message.contains(QStringLiteral("NOT NULL constraint failed: EigeneSchule.Fremdsprachen"),
                          Qt::CaseInsensitive);
}

// Thrown where a step has reported its failure itself.
struct AlreadyReported {};

bool IsAccessFile(const QString& file) {
  // A file that cannot be opened, or whose bytes at offset 4 do not hold one of the two 15-byte
  // format names, is not counted as an Access file.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(32);
  return head.mid(4, 15) == QByteArrayLiteral("Standard Jet DB") ||
         head.mid(4, 15) == QByteArrayLiteral("Standard ACE DB");
}

}  // namespace

// ----------------------------------------------------------------- opening

void TDMKib::ReadPlanungsSchulDaten(kib::SqlDb& db, tZenroldaten& d) {
  // The school record is read with "SELECT *", so every column of the file's table reaches
  // ReadEigeneSchule.
  const QString table = db.checkedTableName(QStringLiteral("EigeneSchule"));
  const kib::SqlRows rows = db.query(QStringLiteral("SELECT * FROM ") + kib::SqlDb::quoteIdentifier(table));
  // The reader reports a column it cannot read itself; the open must stop
  // there without a second message.
  if (!ReadEigeneSchule(rows, d)) throw AlreadyReported();
}

void TDMKib::WriteLernabschnittAusDateiname(const QString& file) {
  QString jahr, abschnitt;
  // A file name from which no year and period can be taken leaves the school record as it is.
  if (!KibDBLernabschnittAusDateiname(file, jahr, abschnitt)) return;
  // GetKibTN supplies the table name as spelled in the loaded table list, so slKibanoTabellen must
  // already be filled.
  const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("EigeneSchule"))));
  // Only an existing school record is updated; a file without one keeps
  // its empty table.
  conKib.execute(QStringLiteral("UPDATE %1 SET Schuljahr = ?1, SchuljahrAbschnitt = ?2 "
                                "WHERE rowid = (SELECT min(rowid) FROM %1)")
                     .arg(t),
                 {jahr, abschnitt});
}

// Returns 0 when the file opened as a plain database, 1 when it opened with KibDat.DBPassword, and
// -1 after a message has been shown. Encryption is decided from the header alone, before any open.
int TDMKib::OpenKibFile(const QString& file, kib::SqlDb& con) {
  // Any earlier file on this connection is closed first, so each failure below leaves con closed.
  con.close();
  if (!QFileInfo::exists(file)) {
    ShowTaskMessage(QStringLiteral("Datenbank ") + quoted(file) + QStringLiteral(" NICHT gefunden!"), mtError, mbOK);
    return -1;
  }
  // Every path that cannot tell the encryption closes the connection, shows the reason and yields
  // -1.
  const auto undetermined = [&](const QString& why) {
    con.close();
    ShowDBError(QString::fromUtf8("Die Verschlüsselung der Kibano-Datenbank konnte nicht bestimmt werden"), why);
    return -1;
  };
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return undetermined(f.errorString());
  // The header never changes after the file was made, a journal or not:
  // a plain file begins with SQLite's magic text, an enciphered one with
  // its salt.
  const bool plain = HasPlainHeader(f.read(16));
  f.close();
  // The timeout is set before the open, so a file locked by another program is waited on for up to
  // BusyTimeoutMs.
  con.setBusyTimeout(BusyTimeoutMs);
  try {
    con.open(file, plain ? QString() : KibDat.DBPassword, kib::SqlDb::OpenMode::ReadWrite);
    return plain ? 0 : 1;
  } catch (const kib::SqlError& e) {
    // Only an enciphered header that SQLite rejects as not a database means a wrong key or a
    // foreign cipher. A plain file that fails, or any other error code, is reported as
    // undetermined with the library's own message.
    if (plain || e.code() != SQLITE_NOTADB) return undetermined(e.message());
    con.close();
    const QString text = quoted(file) + QString::fromUtf8(" ist KEINE Datenbank oder ist unbekannt verschlüsselt!");
    // When DBFehlerGesammelt does not take the text, it is shown at once as an error message.
    if (!DBFehlerGesammelt(text)) ShowTaskMessage(text, mtError, mbOK);
    return -1;
  }
}

// Returns true only when the file is open on conKib, checked, encrypted, locked and has its school
// record loaded. Every failure shows its message, closes the file and puts the previous school
// record back into KibDat.
bool TDMKib::OpenDBKib(const QString& file) {
  if (!QFileInfo::exists(file)) {
    ShowTaskMessage(QStringLiteral("Datenbank ") + quoted(file) + QStringLiteral(" NICHT gefunden!"), mtError, mbOK);
    return false;
  }
  CloseDBKib();
  // Stale copies go before the write check, so a leftover rebuild copy next to the file is gone
  // first.
  RemoveStaleCopies(file);
  // Every opening writes (year and period, new columns, and a plain file
  // is encrypted); a file or folder we may not write is refused before.
  const QString schutz = kib::writeProtection(file);
  if (!schutz.isEmpty()) {
    ShowTaskMessage(schutz, mtError, mbOK);
    return false;
  }
  // Kept so that every failure path can restore the school record the program had before this
  // open.
  const tZenroldaten vorher = KibDat.SchulDaten;
  const int state = OpenKibFile(file, conKib);
  // OpenKibFile has already shown its message; nothing is open.
  if (state < 0) return false;
  try {
    // Damage anywhere in the file shows now, before anything is written.
    const QString pruefung = conKib.quickCheck();
    if (pruefung != QLatin1String("ok"))
      throw kib::SqlError(SQLITE_CORRUPT,
                          QString::fromUtf8("Die Prüfung der Datenbank meldet Schäden:\n") + CappedLines(pruefung));
    // The owner check only reads the file, so a file of another school
    // stays exactly as it was.
    {
      tZenroldaten d = KibDat.SchulDaten;
      ReadPlanungsSchulDaten(conKib, d);
      KibDat.SchulDaten = d;
    }
    // On a different school number the file is closed exactly as it was read, and the previous
    // record returns.
    if (!CheckSchulNrGleich()) {
      CloseDBKib();
      KibDat.SchulDaten = vorher;
      return false;
    }
    // A plain file is closed first, because KibDBSetCryptState refuses a file that is in use. It
    // is then encrypted in place with KibDat.DBPassword and opened again with that key.
    if (state == 0) {
      conKib.close();
      if (!KibDBSetCryptState(file, 1, QString(), KibDat.DBPassword)) {
        KibDat.SchulDaten = vorher;
        return false;
      }
      conKib.open(file, KibDat.DBPassword, kib::SqlDb::OpenMode::ReadWrite);
    }
    // SQL functions belong to a connection. They are registered after the last open above, so the
    // reopened encrypted connection also has them.
    RegisterKibSqlFunctions(conKib);
    // Shared: a second program may work on the same file, and each one's
    // hold keeps the file from being replaced under the others.
    m_kibLock = TFileUseLock(file, TFileUseLock::Mode::Shared);
    // The table list is taken before the structure check: GetKibTN, the rebuild and the import all
    // look names up in it.
    slKibanoTabellen = conKib.tableNames();
    CheckDBKibTabellenStruktur();
    // The year and period are written first and the record is read a second time, so KibDat holds
    // the values now in the file.
    WriteLernabschnittAusDateiname(file);
    tZenroldaten d = KibDat.SchulDaten;
    ReadPlanungsSchulDaten(conKib, d);
    KibDat.SchulDaten = d;
    return true;
  } catch (const AlreadyReported&) {
  } catch (const std::exception& e) {
    QString message = DBErrorMessage(e);
    // A school record lacking its required Fremdsprachen value makes the file unusable. It is
    // moved aside as ".bad" and the user is told to restart with a current template.
    if (IsFremdsprachenFehler(message)) {
      CloseDBKib();
      KibDat.SchulDaten = vorher;
      const QString bad = MoveAsideAsBad(file);
      const QString wo = bad.isEmpty() ? QStringLiteral(" konnte nicht beiseitegelegt werden und ist unverändert.")
                                       : QStringLiteral(" wurde umbenannt in ") + quoted(bad) + u'.';
      ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Fehler in Datenbank"),
                     QStringLiteral("Die fehlerhafte Datenbank ") + quoted(file) + wo +
                         QString::fromUtf8(" Programm wird beendet. Stellen Sie sicher, dass sich im Vorlagenordner "
                                           "eine aktuelle Vorlagendatei ") +
                         quoted(vorlagenDatei()) + QString::fromUtf8(" befindet und starten Sie Kibano neu."),
                     mtWarning, mbOK);
      return false;
    }
    // The library's text for an unencrypted file is replaced by a message that names the file.
    if (message.contains(QStringLiteral("DB is not encrypted")))
      message = QStringLiteral("Datenbank ") + quoted(file) + QString::fromUtf8(" ist NICHT verschlüsselt!");
    ShowDBError(
        QStringLiteral("Die Kibano-Datenbank ") + quoted(file) + QStringLiteral(" konnte nicht geöffnet werden"),
        message);
  }
  // Common end of every failed path: datasets and connection closed, lock released, old school
  // record back.
  CloseDBKib();
  KibDat.SchulDaten = vorher;
  return false;
}

void TDMKib::RemoveStaleCopies(const QString& file) {
  kib::removeStaleCopies(file);
  // The copy of a rebuild that was killed; a running rebuild holds it open
  // with Kibano's in-use mark.
  const QString rebuild = file + QStringLiteral("_tmp");
  // Only a regular file that IsFileLocked reports as free is removed, together with its journal,
  // WAL and shared-memory files.
  if (QFileInfo(rebuild).isFile() && !IsFileLocked(rebuild, QString(), false)) removeWithJournal(rebuild);
}

bool TDMKib::InitDBKib(const QString& file) {
  // A missing file yields false without a message here, unlike OpenDBKib. The TKibWarten object
  // lives for the whole open.
  if (!QFileInfo::exists(file)) return false;
  TKibWarten wait;
  return OpenDBKib(file);
}

void TDMKib::CloseKibQueries() {
  // All seven datasets are closed before the connection, so none is left on a closed connection.
  for (kib::Dataset* q :
       {&qryStammdaten, &qrySchueler, &qryKibano, &qryKurse, &qryKursWahlen, &qryKursWahlen2, &qryKursWahlenSchueler})
    q->close();
}

void TDMKib::CloseDBKib() {
  // Order: datasets, then the connection, then the lock. The shared hold lasts exactly as long as
  // the file is open.
  CloseKibQueries();
  conKib.close();
  m_kibLock.release();
}

// The second connection gets only the encryption detection and open: no quick check, no
// school-number check, no encryption of a plain file.
bool TDMKib::OpenDBKib_Temp(const QString& file) { return OpenKibFile(file, conKib_Temp) >= 0; }

void TDMKib::CloseDBKib_Temp() { conKib_Temp.close(); }

// -------------------------------------------------------------- encryption

int TDMKib::KibDBGetCryptState(const QString& file, const QString& password) {
  // The state is returned as an int. KibDBSetCryptState treats values below zero as unusable, 0 as
  // unencrypted and 1 as encrypted with the given password.
  if (!QFileInfo::exists(file)) {
    ShowTaskMessage(QStringLiteral("Datei ") + quoted(file) + QStringLiteral(" NICHT gefunden!"), mtError, mbOK);
    return static_cast<int>(kib::SqlCipherState::Missing);
  }
  QString why;
  const kib::SqlCipherState state = kib::cryptState(file, password, &why);
  if (state == kib::SqlCipherState::Undetermined)
    ShowDBError(QStringLiteral("Die Verschlüsselung der Kibano-Datenbank konnte nicht bestimmt werden"), why);
  return static_cast<int>(state);
}

// Mode 1 encrypts a plain file with password, mode 2 removes the key password, and mode 3 changes
// the key from password to newPassword. Any other mode yields false without a message. OpenDBKib
// uses mode 1 with an empty newPassword and KibDat.DBPassword as password.
bool TDMKib::KibDBSetCryptState(const QString& file, int mode, const QString& newPassword, const QString& password) {
  if (!QFileInfo::exists(file)) {
    ShowTaskMessage(QStringLiteral("Datei ") + quoted(file) + QStringLiteral(" NICHT gefunden!"), mtError, mbOK);
    return false;
  }
  // The file is replaced by a new one; another Kibano (or this one) that
  // has it open would go on writing into the old file.
  if (IsFileLocked(file, QString(), true)) return false;
  // A missing or undetermined file has already been reported by KibDBGetCryptState; this adds that
  // it cannot be opened.
  const int state = KibDBGetCryptState(file, password);
  if (state < 0) {
    ShowTaskMessage(QStringLiteral("Datenbank ") + quoted(file) + QStringLiteral(" kann NICHT geöffnet werden!"),
                    mtError, mbOK);
    return false;
  }
  const QString nichtVerschluesselt =
      QStringLiteral("Datenbank ") + quoted(file) + QString::fromUtf8(" ist NICHT verschlüsselt!");
  // Keying and rekeying rewrite every page of the file.
  TKibWarten wait;
  try {
    switch (mode) {
      case 1:
        // Mode 1 on a file that already has a key, or modes 2 and 3 on a file that has none, are
        // refused with an information message and leave the file as it is.
        if (state != 0) {
          ShowTaskMessage(
              QStringLiteral("Datenbank ") + quoted(file) + QString::fromUtf8(" ist KEINE unverschlüsselte Datenbank!"),
              mtInformation, mbOK);
          return false;
        }
        kib::setKey(file, password, BusyTimeoutMs);
        return true;
      case 2:
        if (state != 1) {
          ShowTaskMessage(nichtVerschluesselt, mtInformation, mbOK);
          return false;
        }
        kib::removeKey(file, password, BusyTimeoutMs);
        return true;
      case 3:
        if (state != 1) {
          ShowTaskMessage(nichtVerschluesselt, mtInformation, mbOK);
          return false;
        }
        kib::changeKey(file, password, newPassword, BusyTimeoutMs);
        return true;
      default:
        return false;
    }
  } catch (const kib::SqlError& e) {
    // SQLITE_BUSY means another connection holds the file; it is reported as a file in use, not as
    // a database error.
    if (e.code() == SQLITE_BUSY) {
      ShowFileInUse(file);
      return false;
    }
    // A read-only file or folder is reported with the library's message alone.
    if (e.code() == SQLITE_READONLY) {
      ShowTaskMessage(e.message(), mtError, mbOK);
      return false;
    }
    ShowDBError(QString::fromUtf8("Die Verschlüsselung der Kibano-Datenbank ") + quoted(file) +
                    QString::fromUtf8(" konnte nicht geändert werden"),
                e);
    return false;
  } catch (const std::exception& e) {
    ShowDBError(QString::fromUtf8("Die Verschlüsselung der Kibano-Datenbank ") + quoted(file) +
                    QString::fromUtf8(" konnte nicht geändert werden"),
                e);
    return false;
  }
}

// --------------------------------------------------- structure, maintenance

bool TDMKib::AddFeldWennFehlt(const QString& table, const QString& field, const QString& type,
                              const QString& defaultValue) {
  try {
    // A name or type that fails the check stops before any SQL is built. The result is true only
    // when a column was added, and false when it exists already or anything failed.
    if (!IsIdentifier(field) || !IsIdentifier(type))
      throw kib::SqlError(SQLITE_MISUSE, QStringLiteral("Ungültiger Feldname oder Feldtyp: %1 %2").arg(field, type));
    const QString t = conKib.checkedTableName(GetKibTN(table));
    // The column is looked for case-insensitively, so an existing "aufzeugnis" counts as present.
    if (!FindName(conKib.columnNames(t), field).isEmpty()) return false;
    QString sql = QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD COLUMN ") + field + u' ' + type + u';';
    if (!defaultValue.isEmpty()) {
      // SQLite knows no TRUE or FALSE: a Boolean column holds 1 and 0.
      QString value = defaultValue;
      // Examples: in a String column the default O'Neil becomes 'O''Neil'; "True" becomes 1 and
      // "False" becomes 0 in any other type; "2.5" and "-3" pass as they are; "1e3" is refused.
      if (type.compare(QStringLiteral("String"), Qt::CaseInsensitive) == 0)
        value = u'\'' + QString(defaultValue).replace(u'\'', QStringLiteral("''")) + u'\'';
      else if (defaultValue.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        value = QStringLiteral("1");
      else if (defaultValue.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        value = QStringLiteral("0");
      else if (!QRegularExpression(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$")).match(defaultValue).hasMatch())
        throw kib::SqlError(SQLITE_MISUSE, QStringLiteral("Ungültiger Vorgabewert: %1").arg(defaultValue));
      // ADD COLUMN leaves the existing rows NULL. The UPDATE fills them with the default, and both
      // statements run in one transaction, so the column never appears without its values.
      sql += QStringLiteral("\n UPDATE ") + t + QStringLiteral(" SET ") + field + u'=' + value + u';';
    }
    kib::SqlTransaction tx(conKib);
    conKib.exec(sql);
    tx.commit();
    // The change protocol records the exact SQL that was run, default update included.
    AddProtokollEintrag(QStringLiteral("Feld anlegen: ") + sql);
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage."), e);
    return false;
  }
}

bool TDMKib::CheckDBKibTabellenStruktur() {
  // The result of AddFeldWennFehlt is not used; it shows its own failures, and the structure check
  // always answers true.
  AddFeldWennFehlt(QStringLiteral("Kurse"), QStringLiteral("AufZeugnis"), QStringLiteral("Boolean"),
                   QStringLiteral("True"));
  return true;
}

bool TDMKib::CopyKibTabelle(kib::SqlDb& source, const QString& table, const QString& openErrorText,
                            const QString& failureNote) {
  // Copies one table of source into the table of the same name on conKib, matching table and
  // column names case-insensitively. All existing rows of the target are replaced. failureNote is
  // appended to every error message.
  QString target, sourceName;
  QStringList targetColumns, sourceColumns;
  try {
    target = conKib.checkedTableName(GetKibTN(table));
    sourceName = FindName(source.tableNames(), table);
    // A table that is new in the structure stays empty.
    if (sourceName.isEmpty()) return true;
    targetColumns = conKib.columnNames(target);
    sourceColumns = source.columnNames(sourceName);
  } catch (const std::exception& e) {
    ShowDBError(openErrorText, DBErrorMessage(e) + failureNote);
    return false;
  }
  // Set while one row is being copied. An error inside a row then names a record, and an error
  // before the loop or at commit names the table.
  bool rowFailed = false;
  try {
    QStringList mapped, missing, selected;
    std::vector<int> bound;  // source columns written, in parameter order
    // Example: source columns (ID, Name, Alt) and target columns (id, name) give mapped "id",
    // "name", bound 0, 1, and missing "Alt". Every source column is selected, so the indexes in
    // bound are positions in the SELECT.
    for (int c = 0; c < sourceColumns.size(); ++c) {
      selected << kib::SqlDb::quoteIdentifier(sourceColumns[c]);
      const QString t = FindName(targetColumns, sourceColumns[c]);
      if (t.isEmpty()) {
        missing << sourceColumns[c];
      } else {
        mapped << kib::SqlDb::quoteIdentifier(t);
        bound.push_back(c);
      }
    }
    kib::SqlStatement read =
        source.prepare(QStringLiteral("SELECT %1 FROM %2")
                           .arg(selected.join(QStringLiteral(", ")), kib::SqlDb::quoteIdentifier(sourceName)));
    QStringList marks;
    // One numbered mark per mapped column: ?1, ?2, … in the order of mapped.
    for (int i = 1; i <= mapped.size(); ++i) marks << QStringLiteral("?%1").arg(i);
    kib::SqlTransaction tx(conKib);
    // The delete and all inserts share tx, which is committed only after the last row.
    conKib.execute(QStringLiteral("DELETE FROM ") + kib::SqlDb::quoteIdentifier(target));
    kib::SqlStatement write;
    // With no mapped column, write stays unprepared. Any row then has all its columns missing and
    // throws before write is used.
    if (!mapped.isEmpty())
      write = conKib.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(kib::SqlDb::quoteIdentifier(target), mapped.join(QStringLiteral(", ")),
                                      marks.join(QStringLiteral(", "))));
    // An empty source table is copied even when columns are missing: the target is only emptied.
    while (read.step()) {
      rowFailed = true;
      // A column the new structure lacks would lose its values: the copy
      // stops instead.
      if (!missing.isEmpty())
        throw kib::SqlError(
            SQLITE_ERROR, QStringLiteral("Feld '%1' gibt es in der Tabelle '%2' nicht.").arg(missing.first(), target));
      // Parameter i+1 takes the value of source column bound[i].
      for (size_t i = 0; i < bound.size(); ++i) write.bind(static_cast<int>(i) + 1, read.columnValue(bound[i]));
      write.execute();
      // Reset after each row so the same prepared insert runs again for the next one.
      write.reset();
      rowFailed = false;
    }
    tx.commit();
    return true;
  } catch (const std::exception& e) {
    ShowDBError(rowFailed ? QStringLiteral("Fehler beim Importieren eines Datensatzes")
                          : QStringLiteral("Fehler beim Zugriff auf die Tabelle ") + table,
                DBErrorMessage(e) + failureNote);
    return false;
  }
}

bool TDMKib::AlterDBKibFromVorlage(const QString& file, bool silent) {
  const QString vorlage = vorlagenDatei();
  if (IsFileLocked(file, QString(), !silent)) return false;
  // The rebuilt file takes the place of this one.
  const QString schutz = kib::writeProtection(file);
  if (!schutz.isEmpty()) {
    if (!silent) ShowTaskMessage(schutz, mtError, mbOK);
    return false;
  }
  if (!QFileInfo::exists(vorlage)) {
    if (!silent)
      ShowTaskMessage(QStringLiteral("Vorlagendatei ") + quoted(vorlage) + QStringLiteral(" nicht gefunden!"), mtError,
                      mbOK);
    return false;
  }
  const QString tmp = file + QStringLiteral("_tmp");
  // A copy left by an earlier rebuild is removed before the template is copied.
  removeWithJournal(tmp);
  if (!CopyFileChecked(vorlage, tmp, false)) {
    if (!silent)
      ShowTaskMessage(
          QString::fromUtf8("Temporäre Datei ") + quoted(tmp) + QStringLiteral(" kann nicht erstellt werden!"), mtError,
          mbOK);
    return false;
  }
  // The copy will hold all the planning data: no wider access than the file.
  kib::setCopyPermissions(file, tmp);
  // Opening the copy reads its (empty) school record; the record of the
  // planning data in memory must survive the rebuild.
  const tZenroldaten schulDaten = KibDat.SchulDaten;
  // Every failure after the copy closes both connections, restores the school record and deletes
  // the copy. The original file is never touched on these paths.
  const auto fail = [&] {
    CloseDBKib();
    CloseDBKib_Temp();
    KibDat.SchulDaten = schulDaten;
    removeWithJournal(tmp);
    return false;
  };
  // The copy gets every step of OpenDBKib, encryption and new columns included. slKibanoTabellen
  // then lists the template's tables, which the check and the copy loop below rely on.
  if (!OpenDBKib(tmp)) {
    if (!silent)
      ShowTaskMessage(QStringLiteral("Datenbank ") + quoted(tmp) + QStringLiteral(" kann nicht geöffnet werden!"),
                      mtError, mbOK);
    return fail();
  }
  if (!OpenDBKib_Temp(file)) {
    if (!silent)
      ShowTaskMessage(QStringLiteral("Datenbank ") + quoted(file) + QStringLiteral(" kann nicht geöffnet werden!"),
                      mtError, mbOK);
    return fail();
  }
  const QString note = QStringLiteral("\n\nDie Datenbank ") + quoted(file) + QString::fromUtf8(" bleibt unverändert.");
  // A table the template does not have would lose its rows: refused, as a
  // column the template does not have is.
  try {
    // Each table of the old file must exist in the template's list, or the rebuild stops before
    // any row is copied.
    for (const QString& t : conKib_Temp.tableNames())
      if (FindName(slKibanoTabellen, t).isEmpty()) {
        ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle ") + t,
                    QStringLiteral("Tabelle '%1' gibt es in der Vorlage %2 nicht.").arg(t, quoted(vorlage)) + note);
        return fail();
      }
  } catch (const std::exception& e) {
    ShowDBError(
        QStringLiteral("Die Kibano-Datenbank ") + quoted(file) + QStringLiteral(" konnte nicht geöffnet werden"),
        DBErrorMessage(e) + note);
    return fail();
  }
  if (!silent)
    StartProgress(Fortschritt, static_cast<int>(slKibanoTabellen.size()), QStringLiteral("Strukturanpassung ") + file);
  bool ok = true;
  // Copies table by table into the template's structure; the first failing table stops the
  // rebuild.
  for (const QString& t : QStringList(slKibanoTabellen)) {
    if (!silent) AdvanceProgress(Fortschritt, t);
    if (!CopyKibTabelle(conKib_Temp, t, QStringLiteral("Fehler beim Zugriff auf die Tabelle ") + t, note)) {
      ok = false;
      break;
    }
  }
  if (!silent) StoppProgress(Fortschritt);
  // The file is checked for other users once more before it is replaced.
  if (!ok || IsFileLocked(file, QString(), !silent)) return fail();
  // Both connections are closed before the rename, so neither file is held open during the
  // replacement.
  CloseDBKib();
  CloseDBKib_Temp();
  KibDat.SchulDaten = schulDaten;
  // One rename replaces the old file by the complete new one; there is no
  // moment without a planning file of this name.
  kib::setCopyPermissions(file, tmp);
  if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(file).constData()) != 0) {
    // errno is read right after the failed rename, before other calls can change it.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    removeWithJournal(tmp);
    ShowDBError(QStringLiteral("Die Kibano-Datenbank ") + quoted(file) + QStringLiteral(" konnte nicht ersetzt werden"),
                why + note);
    return false;
  }
  // On success only a journal left under the copy's name remains to be removed.
  QFile::remove(tmp + QStringLiteral("-journal"));
  return true;
}

bool TDMKib::SweepSQLiteDB(const QString& file) {
  try {
    kib::SqlDb db;
    // Opens its own connection with KibDat.DBPassword, independent of conKib.
    db.open(file, KibDat.DBPassword, kib::SqlDb::OpenMode::ReadWrite);
    // integrityCheck is the full check. VACUUM runs only on a file that reports "ok", and any
    // other report is shown cut to eight lines.
    const QString check = db.integrityCheck();
    if (check != QLatin1String("ok")) {
      ShowDBError(QStringLiteral("Die Kibano-Datenbank ") + quoted(file) +
                      QString::fromUtf8(" ist beschädigt und wurde nicht optimiert"),
                  CappedLines(check));
      return false;
    }
    db.vacuum();
    return true;
  } catch (const std::exception& e) {
    ShowDBError(
        QStringLiteral("Die Kibano-Datenbank ") + quoted(file) + QStringLiteral(" konnte nicht optimiert werden"), e);
    return false;
  }
}

// ------------------------------------------------ old planning databases

bool TDMKib::OpenDBKibalt(const QString& file) {
  // The previous old file is closed first.
  CloseDBKibalt();
  // An Access file is recognised from its header and refused before SQLite sees it.
  if (IsAccessFile(file)) {
    ShowTaskDialog(
        QStringLiteral("Kibano"), QStringLiteral("Import aus alter Kibano-Datenbank (MS-Access-Format)"),
        QStringLiteral("Die Datei ") + quoted(file) +
            QString::fromUtf8(" ist eine MS-Access-Datenbank. Dateien im MS-Access-Format können unter Linux "
                              "nicht gelesen werden; Daten werden NICHT importiert!"),
        mtWarning, mbOK);
    return false;
  }
  // Only an AES-256 file opened with KibDat.DBPassword, or an unencrypted file, is opened; every
  // other state is reported as not a database.
  const kib::SqlCipherState state = kib::cryptState(file, KibDat.DBPassword);
  try {
    if (state != kib::SqlCipherState::Aes256 && state != kib::SqlCipherState::Unencrypted)
      throw kib::SqlError(SQLITE_NOTADB,
                          quoted(file) + QString::fromUtf8(" ist KEINE Datenbank oder ist unbekannt verschlüsselt!"));
    // Opened read-only: the import only reads from the old file.
    conKib_Alt.open(file, state == kib::SqlCipherState::Aes256 ? KibDat.DBPassword : QString(),
                    kib::SqlDb::OpenMode::ReadOnly);
    const kib::SqlRows rows =
        conKib_Alt.query(QStringLiteral("SELECT * FROM ") +
                         kib::SqlDb::quoteIdentifier(conKib_Alt.checkedTableName(QStringLiteral("EigeneSchule"))));
    int nr = -1;
    // A missing column, an empty table or a value that is not an integer leaves nr at -1. Example:
    // "123456" gives 123456, "abc" gives -1. The file is then refused unless the owner number is
    // -1.
    if (rows.columnIndex(QStringLiteral("SchulNrEigner")) >= 0 && !rows.isEmpty()) {
      bool ok = false;
      const int v = rows.value(0, QStringLiteral("SchulNrEigner")).toString().toInt(&ok);
      if (ok) nr = v;
    }
    if (nr != KibDat.ZenrolDaten.SchulNrEigner) {
      // The message names the number the file was compared with.
      ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Unterschiedliche Schulnummern:"),
                     QStringLiteral(" - Kibano-Verwaltung: ") + QString::number(KibDat.ZenrolDaten.SchulNrEigner) +
                         QStringLiteral("\n - Access-Datenbank: ") + QString::number(nr) +
                         QStringLiteral("\n\nDaten werden NICHT importiert!"),
                     mtWarning, mbOK);
      CloseDBKibalt();
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    CloseDBKibalt();
    ShowDBError(
        QStringLiteral("Die Kibano-Datenbank ") + quoted(file) + QStringLiteral(" konnte nicht geöffnet werden"), e);
    return false;
  }
}

void TDMKib::CloseDBKibalt() { conKib_Alt.close(); }

bool TDMKib::ImportFromAccessDB(const QString& file) {
  // Imports into the open planning file only, and needs the old file to pass OpenDBKibalt.
  if (!conKib.isOpen()) return false;
  if (!OpenDBKibalt(file)) return false;
  // Every table in one transaction: a failing table leaves the planning
  // data as they were, not half old and half imported.
  std::optional<kib::SqlTransaction> ta;
  // RollBackOnError makes TA_Commit discard the whole import when ok is false.
  if (!TA_Start(ta, kib::SqlTransaction::RollBackOnError)) {
    CloseDBKibalt();
    return false;
  }
  StartProgress(Fortschritt, static_cast<int>(slKibanoTabellen.size()), QStringLiteral("Import aus ") + file);
  bool ok = true;
  // Each table of the current structure is filled from the old file. Tables the old file lacks
  // keep their rows; a column the new structure lacks stops the import once its table has rows.
  for (const QString& t : QStringList(slKibanoTabellen)) {
    AdvanceProgress(Fortschritt, t);
    if (!CopyKibTabelle(conKib_Alt, t, QStringLiteral("Datenimport: Fehler beim Importieren aus Tabelle: ") + t,
                        QString())) {
      ok = false;
      break;
    }
  }
  StoppProgress(Fortschritt);
  CloseDBKibalt();
  if (ok) {
    try {
      // The imported school record carries the old file's year and period.
      WriteLernabschnittAusDateiname(conKib.fileName());
    } catch (const std::exception& e) {
      ShowDBError(QStringLiteral("Datenimport: Fehler beim Abschließen einer Transaktion"), e);
      ok = false;
    }
  }
  // A failed commit or a failed step ends with false. Only after a commit is the school record
  // read again into KibDat.
  if (!TA_Commit(ta, ok) || !ok) return false;
  return GetDBKibEigeneSchule(KibDat);
}

// ------------------------------------------------------------ names and IDs

QString TDMKib::GetKibTN(const QString& name) const {
  // Example: "schueler" gives "Schueler" when the loaded list spells it so; a name not in the list
  // comes back unchanged.
  const QString found = FindName(slKibanoTabellen, name);
  return found.isEmpty() ? name : found;
}

std::optional<qint64> TDMKib::GetKibNewID(kib::SqlDb& connection, const QString& table, const QString& field) {
  // The next ID is the column's maximum plus one. Example: a maximum of 41 gives 42; an empty
  // table or a NULL maximum gives 1. A maximum that is not a number counts as 0, giving 1.
  try {
    const QString t = connection.checkedTableName(table);
    const QString f = FindName(connection.columnNames(t), field);
    if (f.isEmpty())
      throw kib::SqlError(SQLITE_ERROR, QStringLiteral("Feld '%1' gibt es in Tabelle '%2' nicht.").arg(field, t));
    const QVariant max = connection.scalar(QStringLiteral("SELECT Max(%1) AS MaxID FROM %2")
                                               .arg(kib::SqlDb::quoteIdentifier(f), kib::SqlDb::quoteIdentifier(t)));
    if (!max.isValid() || max.isNull()) return 1;
    bool ok = false;
    const qint64 n = max.toLongLong(&ok);
    return (ok ? n : 0) + 1;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage."), e);
    // An unknown table or field, or a failed query, is reported and yields no value.
    return std::nullopt;
  }
}

// ------------------------------------------------------------------ queries

std::unique_ptr<kib::Dataset> TDMKib::CreateQryKib(bool filtern) {
  auto q = std::make_unique<kib::Dataset>();
  // The course profile filter is set only when filtern is asked for and a filter function is
  // present.
  if (filtern && KursProfilFilter) q->setFilter(KursProfilFilter);
  return q;
}

std::unique_ptr<kib::Dataset> TDMKib::CreateTblKib() { return std::make_unique<kib::Dataset>(); }

bool TDMKib::OpenOrExecQryKib(kib::SqlDb& connection, const QString& sql, int mode, kib::Dataset* query,
                              const QString& sort, const QString& filter, const QVariantList& params) {
  // A closed connection yields false without a message.
  if (!connection.isOpen()) return false;
  // The given dataset is closed before anything else, so it stays closed whenever this call fails.
  if (query) query->close();
  QString statement = sql;
  // Only these four names, with exactly this case, are expanded: "Kurse" becomes "SELECT * FROM
  // Kurse".
  for (const char* bare : {"KursWahlen", "Kurse", "Schueler", "Faecher"})
    if (sql == QLatin1String(bare)) statement = QStringLiteral("SELECT * FROM ") + sql;
  try {
    switch (mode) {
      case 0: {
        if (!query) return false;
        // Mode 0 opens a dataset on one whole table of the Kibano schema, keyed on its ID column
        // when it has one. Filter, sort and parameters go to the dataset rather than into the SQL
        // text.
        const QString table = SelectAllTable(statement);
        if (table.isEmpty())
          throw kib::SqlError(SQLITE_ERROR, QStringLiteral("Die Abfrage kann nicht geöffnet werden: ") + statement);
        // A table that exists in the file but not in the schema is refused.
        if (KibDBSchemaTabelle(table).isEmpty())
          throw kib::SqlError(SQLITE_ERROR,
                              QString::fromUtf8("Tabelle '%1' gehört nicht zur Kibano-Datenbank.").arg(table));
        const QString name = connection.checkedTableName(table);
        query->open(connection, name, KeyColumnOf(connection, name), filter, sort, params);
        return true;
      }
      case 1:
        // Mode 1 runs the statement with filter and sort appended. Example: "DELETE FROM Kurse"
        // with filter "WHERE ID=?1" runs "DELETE FROM Kurse WHERE ID=?1" with params.
        connection.execute(statement + WithLeadingBlank(filter) + WithLeadingBlank(sort), params);
        return true;
      default:
        return false;
    }
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage"), e);
    return false;
  }
}

bool TDMKib::OpenQryKib(const QString& sql, const QString& filter, const QString& sort, kib::Dataset& query,
                        const QVariantList& params) {
  // This wrapper takes filter before sort, while OpenOrExecQryKib takes sort before filter; the
  // order is swapped here.
  return OpenOrExecQryKib(conKib, sql, 0, &query, sort, filter, params);
}

bool TDMKib::ExecQryKib(const QString& sql, const QString& filter, const QString& sort, const QVariantList& params) {
  return OpenOrExecQryKib(conKib, sql, 1, nullptr, sort, filter, params);
}

bool TDMKib::OpenDBKibqryStammdaten(const QString& table, const QString& filter, const QString& sortField,
                                    const QVariantList& params) {
  // The sort field is pasted in as given, after "ORDER BY ".
  const QString order = sortField.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + sortField;
  return OpenQryKib(QStringLiteral("SELECT * FROM ") + GetKibTN(table), filter, order, qryStammdaten, params);
}

bool TDMKib::OpenDBKibqrySchueler(const QString& klasse, const QString& nachname, const QString& vorname) {
  QStringList conditions;
  QVariantList params;
  // Each condition's parameter number is the list size after its push. Example: a class and a
  // first name only give "Klasse = ?1" and "UCase(Vorname) LIKE ?2".
  if (!klasse.isEmpty()) {
    params << klasse;
    conditions << QStringLiteral("Klasse = ?%1").arg(params.size());
  }
  if (!nachname.isEmpty()) {
    // The pattern is upper-cased and compared with the upper-cased column, so names match in any
    // case. In SQL the ESCAPE character is a single backslash.
    params << UpperStr(LikePrefixPattern(nachname));
    conditions << QStringLiteral("UCase(Nachname) LIKE ?%1 ESCAPE '\\'").arg(params.size());
  }
  if (!vorname.isEmpty()) {
    params << UpperStr(LikePrefixPattern(vorname));
    conditions << QStringLiteral("UCase(Vorname) LIKE ?%1 ESCAPE '\\'").arg(params.size());
  }
  const QString filter =
      conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
  return OpenQryKib(QStringLiteral("SELECT * FROM ") + GetKibTN(QStringLiteral("Schueler")), filter,
                    QStringLiteral("ORDER BY Klasse, Nachname"), qrySchueler, params);
}

// ------------------------------------------------------------- transactions

bool TDMKib::TA_Start() {
  // Opens a plain transaction on conKib that pairs with the TA_Commit without arguments.
  try {
    conKib.begin();
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Starten einer Transaktion"), e);
    return false;
  }
}

bool TDMKib::TA_Start(std::optional<kib::SqlTransaction>& ta, kib::SqlTransaction::Policy policy) {
  // Emptied first. With conKib closed, the result is true and no transaction exists; TA_Commit
  // then also answers true.
  ta.reset();
  if (!conKib.isOpen()) return true;
  try {
    ta.emplace(conKib, policy);
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Starten einer Transaktion"), e);
    return false;
  }
}

bool TDMKib::TA_Commit(std::optional<kib::SqlTransaction>& ta, bool ok) {
  if (!ta) return true;
  // A transaction the database has already rolled back is dropped with a message: nothing was
  // saved.
  if (ta->isLost()) {
    ta.reset();
    ShowDBError(QString::fromUtf8("Fehler beim Abschließen einer Transaktion"),
                QString::fromUtf8("Die Datenbank hat die Transaktion nach einem Fehler zurückgesetzt; es wurde "
                                  "nichts gespeichert."));
    return false;
  }
  // With RollBackOnError and ok false, the transaction is dropped without commit and without a
  // message. Under any other policy it is committed despite ok being false.
  if (!ok && ta->policy() == kib::SqlTransaction::RollBackOnError) {
    ta.reset();
    return false;
  }
  try {
    ta->commit();
  } catch (const std::exception& e) {
    ta.reset();
    ShowDBError(QString::fromUtf8("Fehler beim Abschließen einer Transaktion"), e);
    return false;
  }
  // The transaction is emptied on every path, so the same optional can start a new one.
  ta.reset();
  return true;
}

bool TDMKib::TA_Commit() {
  try {
    // Commits the transaction begun by TA_Start without arguments.
    conKib.commit();
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Abschließen einer Transaktion"), e);
    return false;
  }
}

// ------------------------------------------------------------------ design

void TDMKib::InitDesign(int number) {
  // The design hook is called only when one is set; otherwise the call does nothing.
  if (KibAppDesign) KibAppDesign(number);
}
