/*
 * Gives ShowZenrolAbgleich a body that does nothing with its parent.
 */
#include "zenrol/gui/ZenrolReconciliation.h"

void ShowZenrolAbgleich(QWidget*) {}
