#pragma once
// Backups of the planning database: their names, the rows the restore
// chooser shows, and the copy of a whole file.
//
// A backup is a byte copy of the planning file in the archive folder, taken
// under the database's read lock (other programs may have it open):
// "Sicherung" + P + "_D_yyyy_mm_dd-hh_mm_ss.KZS", P the part of the planning
// file's name between "Kibano" and its extension ("_2020_1" for
// "Kibano_2020_1.DB3"). Other backups of a period (the optimisation's
// working set, ".OPS") are named the same way with their own extension.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/base/FileAccess.h"
#include "platform/SqlDb.h"

// P of the planning file (its folder is ignored); the name between
// "Kibano" (any case) and `ext` (any case).
QString SicherungsPeriode(const QString& kibDBDatei, const QString& ext);
// The backup's file name (without folder) for the moment `zeitpunkt`.
QString SicherungsDateiname(const QString& periode, const QDateTime& zeitpunkt,
                            const QString& endung = QStringLiteral(".KZS"));

// What the restore chooser shows of a backup name: "2020 / 1", "26.05.2020"
// and "14:03:59". False for a name that is no backup name.
struct BackupNameInfo {
  QString Periode;
  QString Datum;
  QString Uhrzeit;
};
bool ParseSicherungsName(const QString& name, BackupNameInfo& info, const QString& endung = QStringLiteral(".KZS"));
// The chooser row: the three columns joined by the column separator.
QString SicherungsZeile(const BackupNameInfo& info);

// The names (without folder) of the backups of period `periode` in the
// folder, oldest first; names compared case-insensitively. Backups of
// other periods ("_2020_2" beside "_2020_1", also "_2020_10") are left out.
QStringList SicherungsDateien(const QString& archivPath, const QString& periode,
                              const QString& endung = QStringLiteral(".KZS"));

// Copies `source` over `target` whole or not at all: the bytes go into a
// temporary file beside the target, which takes the target's name with one
// rename; the copy gets `access`. False with a German reason; the target is
// then as it was.
bool CopyFileWhole(const QString& source, const QString& target, TFileAccess access, QString& fehler);
// The same for a database file that another program may be writing: the
// bytes are read inside one read transaction on `source` (opened with `key`
// when enciphered), so the copy holds every transaction another program
// committed before, and nothing of one committed later.
bool CopyDatabaseWhole(const QString& source, const QString& key, const QString& target, TFileAccess access,
                       QString& fehler, int busyTimeoutMs = kib::SqlDb::kDefaultBusyTimeoutMs);
