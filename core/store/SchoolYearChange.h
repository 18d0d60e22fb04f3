#pragma once
// The school-year change: prepares the planning file of the first learning
// period of the next school year (a copy of the last period's file or of
// the template) in five logged steps — pupils into their next class, course
// choices reconciled, courses carried forward, the new pupils of year group
// "05" taken over from Zenrol, class teachers inherited from the
// previous-year class. Every action goes into the text protocol
// ProtPath + "Prognose_Lernabschnitt_Einrichten.Txt".

#include <QHash>
#include <QMap>
#include <QString>
#include <functional>

#include "core/state/KibRecords.h"

class TDMKib;
class IKibProgress;

// --- the two decision tables ----------------------------------------------

// What becomes of one pupil.
struct TSchuelerFortschreibung {
  QString Aktion;         // "Nicht versetzt", "Löschen", "Wechsel", ...
  QString Grund;          // empty for a move
  QString KlasseNach;     // the class shown after the arrow
  bool Loeschen = false;  // the pupil's row is deleted
  bool Wechsel = false;   // the pupil moves into KlasseNach
  int Jahrgang_ID = -1;   // year group of the next class (Wechsel)
  QString ASDJahrgang;    // its statistics code (Wechsel)
};

// By the promotion code and the next class: klassen maps class codes to
// classes, jahrgaenge statistics year-group codes to year groups.
TSchuelerFortschreibung SchuelerFortschreibung(const QString& versetzungKrz, const QString& klasse,
                                               const QString& folgeklasse, const QHash<QString, tKlasse>& klassen,
                                               const QHash<QString, tJahrgang>& jahrgaenge);

// What becomes of one course, by its carry-forward kind.
struct TKursFortschreibung {
  QString Aktion;  // padded to the 18-character column; empty: no line
  QString Grund;
  bool AusKurswahlen = false;  // the course is taken out of every choice
  bool Loeschen = false;       // the course row is deleted
  bool Hochschreiben = false;  // year groups move on to the following ones
};
TKursFortschreibung KursFortschreibung(const QString& fortschreibungsart);

// "Löschen Kurswahlen" and its reason, for a course taken out of choices.
QString KurswahlenLoeschenZeile(const tKursDaten& kurs);
// One protocol line of a pupil and of a course; the pupil's sex is shown as
// "m"/"w", whichever code the row stores, the birth date as a German date.
QString SchuelerFortschreibungZeile(const TSchuelerFortschreibung& f, const QString& klasseVor, const QString& nachname,
                                    const QString& vorname, const QString& geburtsdatum, const QString& geschlecht);
QString KursFortschreibungZeile(const QString& aktion, const QString& grund, const tKursDaten& kurs);
// Step 4's line for a new pupil that step 1 removed: the reason step 1
// gave and "Nachname, Vorname (Klasse, Geburtsdatum)".
QString NeuaufnahmeEntferntZeile(const QString& grund, const QString& schueler);

// --- the change ---------------------------------------------------------

// Reads the new pupils of year group "05" (status 2, not deleted) from
// Zenrol into the dictionary; False when they could not be read (reported
// by the reader). An empty function stands for "no Zenrol": step 4 then
// finds no pupils.
using TNeuaufnahmenLeser = std::function<bool(QMap<int, tZenrolSchueler>& schueler)>;

// Runs the five steps on `file` (opened on dm.conKib and closed again at
// the end; the caller opens it anew and loads the data). False when the
// file is missing or cannot be opened, the protocol file is in use, or step
// 1, 3 or 5 failed. A failed step is reported once; the following steps
// still run. At the end the user may open the protocol in the text window
// (KibTextFenster).
bool DBKibSchuljahrWechseln(TDMKib& dm, const QString& file, const TNeuaufnahmenLeser& neuaufnahmen,
                            IKibProgress* fenster);

// The protocol file of the change.
QString SchuljahrWechselProtokollDatei();
