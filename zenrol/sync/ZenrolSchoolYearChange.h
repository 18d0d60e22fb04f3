#pragma once
// The school-year change with the new pupils of year group "05" read from
// the open Zenrol database (status 2, not deleted). Without an open Zenrol
// database the change runs without new pupils.

#include <QString>

class TDMKib;
class IKibProgress;

bool DBKibSchuljahrWechselnMitZenrol(TDMKib& dm, const QString& file, IKibProgress* fenster);
