#pragma once
// The teaching-assignment window's furniture as tables for WindowActions:
// one row per action (name, caption, keys), the four ribbon pages "Datei",
// "Bearbeiten", "Anzeige" and "Zenrol", the context menu of the matrix and
// the lesson grid, and the menu of the marked pupils.

#include <QList>
#include <span>

#include "ui/WindowActions.h"

std::span<const ActionRow> TeachingAssignmentActionRows();
const QList<RibbonPage>& TeachingAssignmentRibbonPages();
const MenuItems& TeachingAssignmentContextMenu();
const MenuItems& TeachingAssignmentPupilMenu();
// The imports' hints; "Export: Untis" stays hidden and without function.
void SetUpTeachingAssignmentActions(const WindowActions& aktionen);
