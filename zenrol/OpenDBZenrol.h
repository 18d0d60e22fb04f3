#pragma once
// The one way the program opens the Zenrol database: open in the configured
// access mode, make the access global, read the Zenrol school record, check
// on request that the planning data belong to the same school, and load the
// grade list from the Zenrol-intern database.

#include "core/state/KibDat.h"

// kd is the program state (the global KibDat in the program). Silent: no
// message for an unset or missing database file, and none from the
// Zenrol-intern database. SchulNummerCheck: planning data of another school
// (owner number above 0 and different) are refused with the two numbers;
// the program state is then as before the call and Zenrol closed. A missing
// or failing Zenrol-intern database keeps the grade list and does not
// change the answer.
bool OpenDBZenrol(tKibDat& kd, bool Silent, bool SchulNummerCheck);
