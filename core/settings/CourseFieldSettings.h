#pragma once
// The selectable course fields (columns of course pick lists) and their
// setting text: per entry "F:" + field + "~H:" + header + "~S:" + "J"/"N" +
// "~;". Both settings files keep that text under [Allgemein] Auswahlfelder.

#include <QList>
#include <QString>

#include "core/state/KibRecords.h"

// The ten entries used when the setting yields none, all visible.
QList<tKursAuswahlFeld> DefaultKursAuswahlFelder();

QString KursAuswahlFelderToString(const QList<tKursAuswahlFeld>& felder);
// Entries with an empty field name are skipped; when none remains, the
// default entries are returned.
QList<tKursAuswahlFeld> KursAuswahlFelderFromString(const QString& text);

// The same on KibDat: lstKursAuswahlFelder serialised, and rebuilt from
// sKursAuswahlFelder.
QString LstKursAuswahlFelderToString();
void LoadLstKursAuswahlFelder();
