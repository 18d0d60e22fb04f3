#pragma once
// The data that the report explorer hands to a report template: the master
// rows (classes or courses the user marked), the course choices of one
// master row with their computed fields (pipeline "Kurswahlen"), and the
// school's master data (pipeline "Schuldaten"). Only the program's own
// statements run; every value from the data is bound.

#include <QByteArray>
#include <QList>
#include <functional>

#include "core/state/KibRecords.h"
#include "platform/ReportTemplate.h"

namespace kib {
class SqlDb;
}

enum tDruckModus { dmKlassen, dmKurse };

// The name of the master pipeline: "Klassen" or "Kurse".
QString ReportMasterName(tDruckModus modus);
// The detail pipeline of the choices.
inline constexpr const char16_t* kReportKurswahlen = u"Kurswahlen";

// Every column of the table Klassen (by Klasse) or Kurse (by ID) as text,
// the change time ("Update") as a German date text; only the rows that
// `markiert` lets pass.
QList<kib::ReportRow> ReportMasterZeilen(kib::SqlDb& db, tDruckModus modus,
                                         const std::function<bool(const kib::ReportRow&)>& markiert);

// The choices of the class (class mode, by class, surname, first name) or
// of the course (course mode, by class and names, or by names alone with
// sortierung 1) of the master row; a row whose pupil is not in the planning
// data is left out.
QList<kib::ReportRow> ReportKurswahlenZeilen(kib::SqlDb& db, tDruckModus modus, const kib::ReportRow& master,
                                             int sortierung);

// The 19 fields of one choice: SchuelerName, Nachname, Vorname, Klasse,
// GebDat, Geschlecht (of the planning pupil), W1Bez … ZWBez (short names),
// W1ZBez … ZWZBez (report names), KursArt, KursFach, Fixiert ("X" for a
// fixed row), Note, Geaendert. The birth date and the change time are
// German date texts, as everything printed.
kib::ReportRow ReportKurswahlFelder(const TKursWahl& wahl);

// The school record (table EigeneSchule) and its logo.
void ReportSchuldaten(kib::SqlDb& db, kib::ReportRow& schule, QByteArray& logo);
