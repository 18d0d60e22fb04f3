#include "core/store/DataModule.h"

#include "core/planning/Lookups.h"

TDMKib* DMKib = nullptr;

TDMKib::TDMKib() {
  // The pick dialogs reload through the data module of the run (DMKib),
  // whichever instance registered them; without one they reload nothing.
  TLookupLader lader;
  lader.KursDatenNeuLaden = [] { return DMKib && DMKib->GetDicKursDaten(true); };
  lader.KlassenBelegungLaden = [](const QString& klasse) { return DMKib && DMKib->GetlstKlassenBelegung(klasse); };
  SetLookupLader(lader);
}

TDMKib::~TDMKib() = default;
