#pragma once
// The actions on the planning database as a whole: "Alle Daten löschen",
// encrypting and decrypting a copy, "Anpassen", "Optimieren", "Zeigen",
// "Access-Import", the learning period, the master-data copy from Zenrol,
// the change protocol, and the backup and restore of the planning file.
//
// Every action that closes the planning file opens it again before it ends;
// when that fails the program ends with a message (never a window without
// a database). The administrator actions check the right themselves, not
// only through the tool bar that hides them. The actions that replace the
// planning file (restore, "Alle Daten löschen") refuse a file that another
// program holds; copies of it are read under the database's read lock.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "workspace/actions/ActionWindow.h"
#include "workspace/start/StartServices.h"

// ---- decisions ------------------------------------------------------------
// The planning files "Kibano*" + ext of a folder (names compared
// case-insensitively), with folder when mitPfad; sorted by name.
QStringList KibanoDBDateien(const QString& ordner, const QString& ext, bool mitPfad);
// "Alle" (every planning file of the planning folder) or "Nur Aktuelle" (the
// open one).
enum class DatabaseScope { Alle, NurAktuelle, Abbrechen };
QStringList WartungsDateien(DatabaseScope umfang, const QString& dbPath, const QString& ext, const QString& aktuelle);
// The closing texts of "Anpassen" and "Optimieren" with "(k von n)".
QString AnpassenErgebnisText(int erfolge, int dateien);
QString OptimierenErgebnisText(int erfolge, int dateien);
// The copy "Zeigen" hands to the database viewer (in the temporary folder).
QString DBAnsichtDatei();
// Removes a copy of "Zeigen" (at the end of Kibano and at the next start).
void EntferneDBAnsicht();

// ---- actions ----------------------------------------------------------------
void AlleDatenLoeschen(const StartServices& dienste, ActionWindow& fenster);
// modus 1 "Verschlüsseln", 2 "Entschlüsseln" of a planning file in Temp/.
void DBVerschluesseln(ActionWindow& fenster, int modus);
void DBAnpassen(ActionWindow& fenster);
void DBOptimieren(ActionWindow& fenster);
// Only with a configured viewer (KibConf().DBViewer) that exists.
void DBZeigen(ActionWindow& fenster);
void AccessImport(ActionWindow& fenster);
void LernabschnittFestlegen(const StartServices& dienste, ActionWindow& fenster);
void StammdatenAbgleichZenrol(const StartServices& dienste, ActionWindow& fenster);
void ProtokollAnzeigen();
void ProtokollLoeschen();
// "Import": the course-choice import window over all stored choices (sort
// key '?'); when it stored something, the grid and the lists are reloaded.
void KurswahlenImport(ActionWindow& fenster);

// ---- backup and restore ------------------------------------------------------
// `jetzt` names the backup (the current time when invalid).
void SicherungErstellen(ActionWindow& fenster, const QDateTime& jetzt = {});
void SicherungEinlesen(ActionWindow& fenster);
