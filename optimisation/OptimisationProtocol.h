#pragma once
// The optimisation protocol: one HTML page per run, built line by line and
// table by table in the shared page frame (Ini/HeaderCSS.Htm and
// Ini/Footer.Htm). Text lines may carry markup and go through the umlaut
// encoding; table cells are data and are escaped.

#include <QList>
#include <QString>

#include "core/state/KibRecords.h"
#include "optimisation/CourseOptimisation.h"

class TOptProtokoll {
 public:
  // An empty file name gives a writer that writes nothing.
  TOptProtokoll(const QString& datei, const QString& iniPath);

  const QString& Datei() const { return m_datei; }
  // False once the head could not be written; nothing is written then.
  bool Aktiv() const { return m_aktiv; }

  // Re-creates the file: page head, title, date, time and user.
  void Kopf();
  void Parameter(bool ueberfuellteUmverteilen, bool zuWenigUmverteilen);
  // Links to the steps (S1, S2, ...) and to the two closing sections.
  void Inhalt(bool ueberfuellteUmverteilen);
  // One free line: an empty text becomes "</br>", one that begins with "-"
  // a rule.
  void Zeile(const QString& text);
  // The move table of one wish rank, or "keine" for no move.
  void UmwahlTabelle(const QString& rangText, const QList<TOptUmwahl>& umwahlen);
  // A table of courses (section 4) and of the choices at the positions
  // `auswahl` of `wahlen` (section 5) under a title.
  void KursTabelle(const QString& titel, const QList<tKursDaten>& kurse);
  void WahlTabelle(const QString& titel, const QList<TKursWahl>& wahlen, const QList<int>& auswahl);
  void Fuss();

 private:
  void Tabelle(const QList<QStringList>& zeilen, bool kopfZeile, const QList<int>& rechts, const QString& zeile1,
               const QString& zeile2, bool nachOben, bool neu);

  QString m_datei;
  QString m_iniPath;
  bool m_aktiv = true;
};
