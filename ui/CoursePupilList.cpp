/*
 * Loads the pupils who chose one course in one column into KibDat.dicKursBelegung, joins class,
 * name and year group with SpaltenTrenner into rows, sorts them case-insensitively and shows them
 * in the chooser.
 */
#include "ui/CoursePupilList.h"

#include <QStringList>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "ui/ChooserWindow.h"

using namespace Qt::Literals::StringLiterals;

bool ShowCoursePupilList(TDMKib& dm, int kursID, const QString& feld, const QString& titel) {
  if (!dm.GetDicKursBelegung(kursID, feld)) return false;
  QStringList liste;
  for (const tSchueler& s : std::as_const(KibDat.dicKursBelegung))
    liste << s.Klasse + SpaltenTrenner + s.VorNachName + SpaltenTrenner + s.ASDJahrgang;
  liste.sort(Qt::CaseInsensitive);
  // An empty list still returns true: the reading succeeded.
  if (liste.isEmpty()) {
    ShowTaskMessage(titel + u": Keine Schüler gefunden!"_s, mtInformation, mbOK);
    return true;
  }
  QString ergebnis;
  AuswahlDialog(liste, titel + u": Schülerliste"_s, QString(), ergebnis, true, 0, 0, {}, {}, {}, {}, -1, false,
                u"Kl.;Name;Jg."_s);
  return true;
}
