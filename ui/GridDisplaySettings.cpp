/*
 * Ties the grids' alternate row colour and font family to KibDat's parameters; the colour is read
 * each time the installed source is called.
 */
#include "ui/GridDisplaySettings.h"

#include "core/state/KibDat.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"

void InstallZeilenwechselFarbe() {
  kib::SetDefaultAlternateRowColorSource([] { return kib::ColorFromBgr(KibDat.Parameter.ZeilenwechselFarbe); });
}

void ApplyBildschirmFont(kib::KibGrid* grid) {
  if (!grid || KibDat.Parameter.BildschirmFont.isEmpty()) return;
  QFont f = grid->font();
  f.setFamily(KibDat.Parameter.BildschirmFont);
  grid->setFont(f);
}
