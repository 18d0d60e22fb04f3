/*
 * Defines the program-wide values and their start values: every run flag starts cleared except the
 * web update, which starts on.
 */
#include "core/state/ProgramGlobals.h"

const QString SpaltenTrenner = QStringLiteral(u" \u2014 ");

bool ProgrammEndet = false;
bool LoeschFehler = false;
bool WebUpdateAktiv = true;

namespace {
tFormular StartTextFenster() {
  tFormular f;
  f.L = 0;
  f.T = 0;
  f.W = 640;
  f.H = 480;
  return f;
}
}  // namespace

// Set during static initialization from the fixed values above.
tFormular TextFensterFormular = StartTextFenster();
tExportFormat ExportFormat;
tZenrolZugriff ZenrolZugriffAktiv;

bool ZentralModus = false;
QString ZentralVerzeichnis;
