#pragma once
// Start switches from the command line and the program's folder tree. Both
// run once at the very beginning of the start-up, before any settings file
// or database is touched; every later file access uses the folders set here.

#include <QString>
#include <QStringList>

// Templates that Kibano expects in its templates folder (VorlagenPath).
inline constexpr const char* kDBVorlage = "Kibano_DB.Vorlage";
inline constexpr const char* kKlassenReportVorlage = "KlassenWahlen_Rpt.Vorlage";
inline constexpr const char* kKursReportVorlage = "KursWahlen_Rpt.Vorlage";
// Start page of the help pages in HelpPath.
inline constexpr const char* kHilfeStartseite = "index.html";
// Zenrol-intern key tables, below the Zenrol program folder or SVPath.
inline constexpr const char* kZenrolInternDB = "KeyTabs/zenrolintern.mdb";

// Reads the start switches into KibDat (and WebUpdateAktiv) from the
// program's arguments, the program name left out.
void ReadStartParameter();
// The same for the given arguments. Words (OFFLINE, OHNEZENROL, KEINZENROL,
// NOUPDATE) are matched against the whole argument in any letter case; the
// markers BN=, PW=, SV=, ZZSN= are found anywhere in the argument, in upper
// case only, and take the rest of it. The first test that matches uses up
// the argument; a later argument overrides an earlier one. ZZSN survives
// from an earlier call.
// The start password may also come from the environment variable
// KIBANO_PW (kStartPasswordVariable), which, unlike PW=, other accounts
// cannot see; it is read on the first call and removed from the
// environment. A PW= argument wins over it. The start password is cut to
// the length the sign-in form takes (kPasswordMaxLength).
void ReadStartParameter(const QStringList& args);
inline constexpr const char* kStartPasswordVariable = "KIBANO_PW";

// Fills every folder of KibDat from SVPath (the SV= folder + "Kibano/", or
// the working folder), creates the missing ones and reports missing
// templates and help. central: the program runs from a Zenrolzentral
// installation, whose templates, report masters and help are used.
// "Temp/" is shared by the accounts of the base folder; TempPath is the
// signed-in account's own folder "Temp/<account>/" (0700) where no other
// account can rename or replace a folder on its way, else the account's own
// folder outside the shared tree (PreparePrivateTempFolder). When no such
// folder can be had, TempPath stays empty, `refusal` gets the reason and
// the answer is false: the start must not go on.
bool InitPfade(bool central, QString* refusal = nullptr);

// --- program start ----------------------------------------------------------
// The base folder that InitPfade will use, from the start switches and the
// working folder, without creating or touching anything (so a start that
// must be refused can be refused before any folder exists).
QString BasisVerzeichnis();
