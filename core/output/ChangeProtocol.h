#pragma once
// The change protocol (an HTML table in ProtPath + ProtDatei that only
// grows) and the two switches with which bulk work silences it and the
// per-record storage rules.
//
// Both switches nest. A bulk operation that calls another one stays a bulk
// operation until its own end, and a suspended protocol comes back only
// when the outermost suspension ends. Use the guards TGruppenProzess and
// TProtokollPause: they also end their part when an exception leaves the
// block.

#include <QString>
#include <QStringView>

#include "core/state/KibRecords.h"

namespace kib {
class Dataset;
}

// --- bulk operations -----------------------------------------------------
// True while at least one bulk operation runs. Its protocol entries are
// collected and written together when the outermost level ends (at the
// latest every thousand entries), so a bulk operation over thousands of
// records does not open the protocol file for each.
bool GruppenProzessAktiv();
void BeginGruppenProzess();
// Ends one level; an unmatched call does nothing.
void EndGruppenProzess();
// Clears every level (window start-up); guards begun before do not end the
// levels of operations begun after.
void ResetGruppenProzess();

class TGruppenProzess {
 public:
  TGruppenProzess();
  ~TGruppenProzess();
  TGruppenProzess(const TGruppenProzess&) = delete;
  TGruppenProzess& operator=(const TGruppenProzess&) = delete;

 private:
  unsigned m_generation;
};

// --- entries of a database transaction -------------------------------------
// Holds the protocol entries made while it lives until the database work
// they describe is committed: Uebernehmen() (after the commit) writes them,
// leaving without it drops them, so the protocol never lists a change that
// a rollback took back. `abbruchZeile`, when given, is written instead of
// the dropped entries. Nests; entries made before it are not touched.
class ProtocolTransaction {
 public:
  explicit ProtocolTransaction(QString abbruchZeile = {});
  ~ProtocolTransaction();
  ProtocolTransaction(const ProtocolTransaction&) = delete;
  ProtocolTransaction& operator=(const ProtocolTransaction&) = delete;
  void Uebernehmen();

 private:
  QString m_abbruchZeile;
  qsizetype m_start;
  bool m_offen = true;
};

// --- protocol suspension ---------------------------------------------------
// Saves KibDat.Protokollieren and turns it off; RestoreProtokoll puts back
// the value saved by the matching SuspendProtokoll (an unmatched call does
// nothing).
void SuspendProtokoll();
void RestoreProtokoll();

class TProtokollPause {
 public:
  TProtokollPause() { SuspendProtokoll(); }
  ~TProtokollPause() { RestoreProtokoll(); }
  TProtokollPause(const TProtokollPause&) = delete;
  TProtokollPause& operator=(const TProtokollPause&) = delete;
};

// --- the protocol file -----------------------------------------------------
// ProtPath + ProtDatei ("Prot.html" while not set); empty without a
// protocol folder, and then nothing is written.
QString ProtokollDateiName();

// Creates the file with the page head (IniPath + "HeaderCSS.htm" when it
// exists), the title and the table head when it does not exist. False when
// it could not be created.
bool CreateProtokollDatei();

// Appends one raw line. False when the file is missing, held by another
// program or cannot be written.
bool AddProtokollZeile(const QString& line);

// Appends one entry (date / time, school year, section, action, user) while
// KibDat.Protokollieren is on, creating the file first. Action and user are
// data and are escaped. An entry that cannot be written is reported once;
// further failures stay quiet until an entry has been written again. True
// when written or when protocolling is off.
bool AddProtokollEintrag(const QString& text);
// False while AddProtokollEintrag would drop every entry (protocolling off):
// a bulk operation then spares itself building a line per row.
bool ProtocolTakesEntries();
// A cell of an entry: a line break becomes a space ("\r\n" one), then
// & < > " are escaped as HtmlEscape does.
void AppendProtocolCellText(QString& out, QStringView text);
QString ProtocolCellText(QStringView text);

// --- course-choice rows ----------------------------------------------------
// Mode 0: a deleted record, 1: a changed one, 2: a new one. Nothing when
// the old and new wishes are equal.
void ProtokollKursWahl(const tSchueler& schueler, const tKursWuensche& alt, const tKursWuensche& neu, int mode);
// One changed wish or assignment; nothing when both courses have the same
// short name.
void ProtokollKursWahlAenderung(int altKursID, int neuKursID, const QString& was, const tSchueler& schueler);
void ProtokollKursWahlLoeschung(const tSchueler& schueler, const tKursWuensche& wuensche);
void ProtokollKursWahlNeuaufnahme(const tSchueler& schueler, const tKursWuensche& wuensche);

// "Klasse, Nachname, Vorname"
QString GetSchuelerText(const tSchueler& schueler);
// The same from the columns Klasse, Nachname, Vorname of the current row.
QString GetSchuelerTextFromQuery(const kib::Dataset& query);
// " [W1, W2, W3, ZW]" with the courses' short names (empty for none).
QString GetKursWuenscheText(const tKursWuensche& wuensche);
QString GetKursWahlTextFromQuery(const kib::Dataset& query);

// Tests: forget that a write failure was reported.
void ResetProtokollFehlerMeldung();
