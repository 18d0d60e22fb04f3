#pragma once
// The services the program start calls in other parts of the program: the
// sign-in dialogs, the Zenrol access dialog, opening the Zenrol database,
// the deferred Zenrol-user check, the school-year change of a new planning
// file, the master-data copy and the internal check, and the dialogs of
// the learning period and the course profile.
//
// The start-up reaches them only through this record, so tests put fakes
// in place and the production filling lives in one function
// (StandardStartDienste). Every member is set; none may be empty.

#include <QString>
#include <QStringList>
#include <functional>

#include "core/state/KibRecords.h"

class QWidget;

struct StartServices {
  // The program's sign-in dialog; fills KibDat.BenutzerDaten (a Zenrol user
  // may be signed in deferred: KibDat.CheckZenrolUser set). With
  // kibAdminOnly only the internal administrator may sign in.
  std::function<bool(bool kibAdminOnly)> LoginBenutzer;
  // The central edition's sign-in: fills BenutzerDaten and AdminDaten and
  // opens the Zenrol database.
  std::function<bool()> LoginZentral;
  // The sign-in asking for a Zenrol administrator (authorisation of the
  // school number); fills BenutzerDaten.
  std::function<bool()> LoginZenrolAdmin;
  // The Zenrol access dialog; mitBenutzern also edits the internal users.
  // True when confirmed.
  std::function<bool(bool mitBenutzern)> ZugriffDialog;
  // Opens the Zenrol database of KibDat.AdminDaten and reads its school
  // record into KibDat.ZenrolDaten.
  std::function<bool(bool silent, bool schulNrVergleich)> OpenDBZenrol;
  // The deferred check of the signed-in Zenrol user; a result code of the
  // Zenrol sign-in (0 signed in).
  std::function<int()> CheckZenrolUser;
  // Moves a new planning file (not open) into the next school year.
  std::function<bool(const QString& datei)> SchuljahrWechseln;
  // The master data of the open planning database are incomplete.
  std::function<bool()> StammdatenUnvollstaendig;
  // Copies the master data from Zenrol into the open planning database.
  std::function<bool()> Stammdatenabgleichen;
  // The internal check of the planning data; loeschen also deletes what it
  // finds. The report lines go to `protokoll`.
  std::function<bool(bool loeschen, QStringList& protokoll)> DatenInternAbgleichen;
  // Whether the Zenrol performance data number their IDs themselves.
  std::function<bool()> ZenrolLDIDIsAutoInc;
  // The learning-period dialog on a period record; True when confirmed.
  std::function<bool(tZenroldaten& periode)> LernabschnittDialog;
  // The course profile dialog; True when confirmed with a change.
  std::function<bool(TKursProfil& profil)> KursProfilDialog;
  // The profile chooser; True when a profile was chosen.
  std::function<bool(TKursProfil& profil)> ProfilWaehlen;
  // Whether the Zenrol database is open, and closing it.
  std::function<bool()> IsZenrolDBConnected;
  std::function<void()> CloseZenrolDB;
  // The course reconciliation window, modal over `parent`.
  std::function<void(QWidget* parent)> ZenrolAbgleich;
};

// The services as the program uses them.
StartServices StandardStartDienste();
