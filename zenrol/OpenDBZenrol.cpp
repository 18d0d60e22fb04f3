/*
 * Opens the Zenrol database of the settings' access record and takes its school data over into
 * KibDat. A TZenrolStand snapshot of every global the open changes is taken first; when the
 * school-number comparison refuses the Zenrol school, the database is closed and the snapshot
 * restored field for field, so the state is as before the call. Grades come from Zenrol's internal
 * database when that opens; when it does not, the open still succeeds.
 */
#include "zenrol/OpenDBZenrol.h"

#include <QFileInfo>

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"

using namespace Qt::StringLiterals;

namespace {

// What an open may change, so a refused school can be undone field for field.
struct TZenrolStand {
  explicit TZenrolStand(const tKibDat& kd)
      : admin(kd.AdminDaten),
        zenrol(kd.ZenrolDaten),
        schule(kd.SchulDaten),
        benutzer(kd.BenutzerDaten),
        noten(kd.slNoten),
        ohneZenrol(kd.OhneZenrolZugriff),
        checkUser(kd.CheckZenrolUser),
        aktiv(ZenrolZugriffAktiv),
        tabellen(slZenrolTabellen) {}

  void restore(tKibDat& kd) const {
    kd.AdminDaten = admin;
    kd.ZenrolDaten = zenrol;
    kd.SchulDaten = schule;
    kd.BenutzerDaten = benutzer;
    kd.slNoten = noten;
    kd.OhneZenrolZugriff = ohneZenrol;
    kd.CheckZenrolUser = checkUser;
    ZenrolZugriffAktiv = aktiv;
    slZenrolTabellen = tabellen;
  }

  tAdmindaten admin;
  tZenroldaten zenrol;
  tZenroldaten schule;
  tBenutzerdaten benutzer;
  QStringList noten;
  bool ohneZenrol;
  bool checkUser;
  tZenrolZugriff aktiv;
  QStringList tabellen;
};

// Only the file-based access types need an existing database file; every other type passes.
bool DateiGeprueft(const tZenrolZugriff& zz, bool silent) {
  if (zz.ZugriffTyp != ztUDL && zz.ZugriffTyp != ztMDB) return true;
  if (zz.DBDateiname.isEmpty()) {
    if (!silent) ShowTaskMessage(u"Zenrol-Datenbank nicht festgelegt!"_s, mtError, mbOK);
    return false;
  }
  if (!QFileInfo(zz.DBDateiname).isFile()) {
    if (!silent) ShowTaskMessage(u"Zenrol-Datenbank\n"_s + zz.DBDateiname + u"\nnicht gefunden!"_s, mtError, mbOK);
    return false;
  }
  return true;
}

}  // namespace

bool OpenDBZenrol(tKibDat& kd, bool Silent, bool SchulNummerCheck) {
  // Taken before the first change to KibDat or the Zenrol globals.
  const TZenrolStand vorher(kd);
  tZenrolZugriff& zz = kd.AdminDaten.ZenrolZugriff;
  if (!DateiGeprueft(zz, Silent)) return false;

  TKibWarten warten;
  if (!OpenZenrolDB(zz, Silent)) return false;

  ZenrolZugriffAktiv = zz;
  // Zenrol course queries that follow the course profile test their rows as
  // the planning queries do; without this the deletion of "all" Zenrol
  // courses of the profile would reach courses of other kinds.
  SetZenrolProfilFilter(
      [](const kib::SqlRows& rows, int row) { return !DMKib || DMKib->qryZenrol2FilterRecord(rows, row); });
  const bool zentral = zz.ZugriffTyp == ztZentral;
  // In the central edition the active access owns the central user's school; otherwise its owner
  // number is the one read from Zenrol's school record below.
  if (zentral) ZenrolZugriffAktiv.SchulNrEigner = zz.ZentralUser.SchulNr;

  ReadZenrolEigeneSchule(kd.ZenrolDaten);
  // The access record keeps the owner number as text: 123456 becomes "123456".
  zz.SchulNrEigner = QString::number(kd.ZenrolDaten.SchulNrEigner);
  if (!zentral) ZenrolZugriffAktiv.SchulNrEigner = zz.SchulNrEigner;

  // A refused school closes the connection again and restores, among the rest, the owner number
  // just written into the access record and the active access.
  if (SchulNummerCheck && !CheckSchulNrGleich(kd.SchulDaten.SchulNrEigner, kd.ZenrolDaten.SchulNrEigner)) {
    CloseZenrolDB();
    vorher.restore(kd);
    return false;
  }

  // The internal database is optional: when it does not open, the grade list stays as it was and
  // the answer is still true.
  if (OpenZenrolInternDB(zz.Intern_DBDateiname, zz.Intern_CS, Silent)) {
    QStringList noten;
    // slNoten is replaced only when loading succeeds.
    if (LoadZenrolNoten(kd.SchulDaten.ErweiterteNoten, noten)) kd.slNoten = noten;
    CloseZenrolInternDB();
  }
  return true;
}
