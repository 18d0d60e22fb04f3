/*
 * Runs the school-year change, handing it a new-pupil reader only while a Zenrol database is
 * connected; otherwise the reader stays default-constructed.
 */
#include "zenrol/sync/ZenrolSchoolYearChange.h"

#include "core/store/SchoolYearChange.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolReaders.h"

bool DBKibSchuljahrWechselnMitZenrol(TDMKib& dm, const QString& file, IKibProgress* fenster) {
  TNeuaufnahmenLeser leser;
  if (IsZenrolDBConnected())
    leser = [](QMap<int, tZenrolSchueler>& schueler) {
      return LoadDicZenrolSchueler(schueler, QStringLiteral("2"), QStringLiteral("05"), QString());
    };
  return DBKibSchuljahrWechseln(dm, file, leser, fenster);
}
