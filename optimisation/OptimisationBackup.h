#pragma once
// Backups of the optimisation's working set (*.OPS in the archive folder):
// one line per choice in list order, ten fields each followed by the column
// separator, Windows-1252, CR LF, no header. They carry what the database
// does not keep (the moves of a run and the assignment before them), so a
// run can be taken up again later.
//
// A backup is written whole or not at all and only for the signed-in
// account (it names pupils by ID with their grades). One that does not hold
// ten sound fields on every line is refused as a whole.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

// The part of the planning file's name after "Kibano" without its
// extension: "_2021_1" for ".../Kibano_2021_1.DB3".
QString BackupPeriodPart(const QString& planningFile);
// "Sicherung" + period part + "_D_" + "yyyy_MM_dd-hh_mm_ss" + ".OPS".
QString BackupFileName(const QString& planningFile, const QDateTime& time);

// One line without its line end.
QString BackupLine(const TKursWahl& wahl);
// The whole file: every line encoded and ended by CR LF.
QByteArray BackupContent(const QList<TKursWahl>& wahlen);
// Writes `file` (0600) whole or not at all; false with the reason in
// `error` (an existing file is then left as it was).
bool WriteBackup(const QString& file, const QList<TKursWahl>& wahlen, QString* error = nullptr);

// The backup files of the period in `folder` (names only, oldest first;
// names matched ignoring letter case, other periods left out).
QStringList ListBackups(const QString& folder, const QString& planningFile);
// A row of the chooser "Sj. / Abschnitt;Datum;Uhrzeit" for a backup's name:
// "2021 / 1 — 2021.02.03 — 14:05:09".
QString BackupChooserRow(const QString& fileName);

struct BackupReadResult {
  QList<TKursWahl> Wahlen;      // the choices of known pupils, in file order
  QList<int> FehlendeSchueler;  // pupil IDs of left-out choices, in file order
  QString Fehler;               // why the file was refused; empty when read
};
// Reads a backup. A file that cannot be read, or any line that does not hold
// ten fields (eight whole numbers, the grade, "+" or "-") refuses the whole
// file (Fehler set, no choice). The pupil record of each choice comes from
// `schueler`; a choice of a pupil missing there is left out and its pupil
// ID listed. Course kind, subject and change time stay empty.
BackupReadResult ReadBackup(const QString& file, const QMap<int, tSchueler>& schueler);
