/*
 * Opens the teaching-assignment window over the data module after the Zenrol and right checks.
 * Only when this call created the window is its closing tied to the main window's destruction.
 */
#include "workspace/actions/TeachingAssignmentActions.h"

#include <QObject>
#include <QWidget>

#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/store/DataModule.h"
#include "teaching/gui/TeachingAssignmentWindow.h"

bool UnterrichtsVerteilung(ActionWindow& fenster) {
  if (IsOhneZenrolZugriff(true) || !IsUVBerechtigt(true) || !DMKib) return false;
  QWidget* haupt = fenster.Widget();
  if (haupt) haupt->lower();
  const bool neu = !FUV();
  ShowUV(*DMKib);
  // The window has no owner; it goes when the main window goes.
  if (neu && haupt && FUV()) QObject::connect(haupt, &QObject::destroyed, FUV(), [] { CloseUV(); });
  return FUV() != nullptr;
}
