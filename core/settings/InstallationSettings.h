#pragma once
// Installation settings: the values that used to be built into the program
// (keys and passwords) live in a plain INI file "kibano.conf" next to the
// program, or in the file named by KIBANO_CONF. Environment variables
// override single values. Every value has the default the program always
// had, so an installation without the file behaves as before.

#include <QString>

#include "core/state/KibDat.h"

struct tKibConf {
  QString DBPassword;           // password of every planning database
  QString IniKey;               // key of the settings files and course profiles
  QString TextKey;              // key of enciphered texts (teachers' credential columns)
  QString UpdateKey;            // key of the update package
  QString AccessPassword;       // password of Zenrol Access files
  QString StartPasswort;        // first password of the administrator and internal users
  QString ZenrolDir;            // Zenrol program folder (the registry stand-in may also hold it)
  QString UpdateURL;            // address of the update information; empty = no update
  QString UpdatePublicKey;      // Ed25519 public key (PEM) that the update information must be signed with
  QString UpdateAllowHttp;      // "1": the update may also be fetched over plain http (a test server); else https only
  QString ModulePageURL;        // web page of the module that the about box links to; empty = no link
  QString SqlServerOdbcDriver;  // unixODBC driver name for the SQL Server providers of data-link files
  QString SourceFile;           // the file the values were read from, empty when none
  // --- main window ---
  QString DBViewer;  // external database viewer offered by "Zeigen"; empty = none
};

// The settings of this run; read on first use.
const tKibConf& KibConf();

// Reads the settings again from the given file (empty: default location);
// tests use it to point at a fixture. The file is plain INI: a value is
// everything after the first "=" of its line, blanks around it removed.
void LoadKibConf(const QString& fileName = QString());

// Why the program must not start with these settings (an unreadable file,
// an empty key or password, each named), one line each; empty when all is
// well. The empty values are kept as read, so nothing seals with them
// unnoticed: the start-up refuses them.
QString KibConfProblem();

// Default location: $KIBANO_CONF, else "kibano.conf" in the program's folder.
QString DefaultKibConfFile();
