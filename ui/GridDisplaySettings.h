#pragma once
// The settings of the display that every grid of the program follows: the
// alternate row colour (Parameter.ZeilenwechselFarbe) and the screen font of
// the data grids (Parameter.BildschirmFont).

namespace kib {
class KibGrid;
}

// Makes every grid without a colour of its own alternate its rows in
// Parameter.ZeilenwechselFarbe. The setting is read at each paint, so a
// changed colour shows once the grids repaint.
void InstallZeilenwechselFarbe();

// Sets the font name Parameter.BildschirmFont on the whole grid (an empty
// name keeps the font); the grid's zoom keeps working on top of it.
void ApplyBildschirmFont(kib::KibGrid* grid);
