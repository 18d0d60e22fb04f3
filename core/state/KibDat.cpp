/*
 * Defines the single global state record and the current pupil, and empties the record's
 * containers on request.
 */
#include "core/state/KibDat.h"

QString DefaultDBPassword() { return QString::fromUtf8(kDefaultDBPassword); }

// Only containers are cleared; the comparers, sort keys and the sKursAuswahlFelder text stay, so a
// refilled list sorts in the last chosen order.
void tKibDat::ClearContainers() {
  dicKursDaten.clear();
  dicKursarten.clear();
  dicJahrgaenge.clear();
  dicKlassen.clear();
  dicFaecher.clear();
  dicSchueler.clear();
  dicLehrer.clear();
  dicLehrerUV.clear();
  lstLehrerLehramtLehrbef.clear();
  dicStundentafel.clear();
  dicStundentafelFaecher.clear();
  lstStundentafelUV.clear();
  dicKlassenWuensche.clear();
  dicZenrolKursLehrer.clear();
  dicZenrolKurse.clear();
  dicZenrolLADaten.clear();
  dicRKBelegung.clear();
  dicKursBelegung.clear();
  dicKursWahlen.clear();
  dicZenrolKursWahlen.clear();
  lstKursAuswahlFelder.clear();
  lstKursWahlen.clear();
  lstZenrolKursWahlen.clear();
  lstKlassenBelegung.clear();
  lstKursDaten.clear();
  lstFaecher.clear();
  lstUV.clear();
  lstSchuelerUV.clear();
}

tKibDat KibDat;
tSchueler AktSchueler;
