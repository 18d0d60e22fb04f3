#pragma once
// The optimisation run: turns the pupils' first wishes into assignments,
// fills courses below their minimum, relieves over-full courses (when the
// user asks for it) and assigns the pupils with a single wish. It works on
// the working set of the optimisation window only (KibDat.lstKursWahlen,
// KibDat.dicKursDaten with its counters, KibDat.lstKursDaten) and never
// touches the database; the window stores the result when the user saves.
//
// Every step writes its lines to the optimisation protocol
// (KibDat.ProtPath + KibDat.OptProtDatei); the finished run appends one line
// to the change protocol.
//
// The run keeps the counters current by booking each changed assignment
// (the wishes never change during a run, so a booked difference equals a
// full recount) and finds the pupil to move through an index of the
// choices by wish and assignment, so a move costs about as much as a walk
// over the course list, not a walk over all choices.

#include <QList>
#include <QString>

#include <functional>

#include "core/state/KibRecords.h"

class IKibProgress;

// The texts of the steps (panel and protocol headings).
inline constexpr const char16_t* kOptSchrittErstwuensche = u"Alle Erstwünsche in Zuweisungen umwandeln";
inline constexpr const char16_t* kOptSchrittNichtGefuellt = u"Optimierungen - Nichtgefüllte Kurse";
inline constexpr const char16_t* kOptSchrittUeberfuellt = u"Optimierungen - Überfüllte Kurse";
inline constexpr const char16_t* kOptSchrittEinzelwunsch = u"Alle Kurswahlen mit nur einem Wunsch zuweisen";
inline constexpr const char16_t* kOptSchrittStatistik = u"Statistiken für Kurse und Kurswahlen protokollieren";

// The course a pass treated when it moved a pupil (the target while
// filling, the source while relieving), as it stood before the move.
struct TOptKurs {
  int ID = 0;
  QString KurzBez;
  int ZW = 0;
  int Differenz = 0;
  int Min = 0;
  int Max = 0;
};

// One move of a filling (mode 1) or relieving (mode 2) pass.
struct TOptUmwahl {
  int Modus = 0;
  int Rang = 0;    // wish rank 1..3
  int Index = -1;  // position of the choice in lstKursWahlen
  TOptKurs Kurs;
  TKursWahl Wahl;  // the choice after the move; Wahl.ZuwAlt is the assignment before it
};

// The fields of a move as the move log holds them: course, its counters,
// the pupil, the wishes and the old and new assignment (13 texts; numbers
// in decimal, 0 and unknown courses as empty texts).
QStringList UmwahlFelder(const TOptUmwahl& umwahl);
// The same as one line, every field followed by the column separator.
QString UmwahlZeile(const TOptUmwahl& umwahl);

struct TOptErgebnis {
  bool Ausgefuehrt = false;  // false: refused, a bulk operation was running
  int Schritte = 0;          // 4, or 5 with the over-full pass
  int ErstwuenscheZugewiesen = 0;
  int Fixiert = 0;  // fixed choices met in step 1 (visible ones only)
  int UmwahlenNichtGefuellt = 0;
  int UmwahlenUeberfuellt = 0;
  int EinzelwuenscheZugewiesen = 0;
  QList<TOptUmwahl> Umwahlen;  // every move of both passes, in the order made
  QString ProtokollDatei;      // empty when no protocol could be written
};

// What the window does while the run works. Every call is optional in the
// sense that the window may do nothing; Anzeigen comes after every change of
// the working set, so a window repaints from it only now and then.
class IOptAnzeige {
 public:
  virtual ~IOptAnzeige() = default;
  // Run begins / ends: hourglass cursor, search bars hidden and restored.
  // LaufEnde also comes when an exception ends the run.
  virtual void LaufBeginn() {}
  virtual void LaufEnde() {}
  // Text of the window's message panel; empty hides the panel.
  virtual void InfoPanel(const QString& text) { (void)text; }
  virtual void ProgressPosition(int position) { (void)position; }
  // Counters, lstKursWahlen and dicKursDaten are current.
  virtual void Anzeigen() {}
};

struct TOptKontext {
  // The choice grid's filter, asked once per choice when the run starts:
  // true when the pupil stands in a visible row. Empty: no filter.
  std::function<bool(int schuelerID)> IstSichtbar;
  IKibProgress* Fortschritt = nullptr;
  IOptAnzeige* Anzeige = nullptr;
};

// The run itself, without questions. Refused (Ausgefuehrt false) while a
// bulk operation runs; otherwise it marks itself as one until it ends.
TOptErgebnis KursOptimierungAusfuehren(const TOptKontext& kontext = {});

// The window's sum routine: clears every course's counters, counts W1, W2,
// W3 and ZW of every choice of lstKursWahlen that names an existing,
// visible course, then sets every course's fill state.
void dicKursDatenSummenBilden();
