#pragma once
// The optimisation window's start action: the question before the run and
// the offer to open the protocol afterwards. The run itself is plain logic
// (KursOptimierungAusfuehren).

#include "optimisation/CourseOptimisation.h"

// Nothing while a bulk operation runs; asks "Optimierung der Kurswahlen?",
// runs, and offers to open the protocol in the browser.
TOptErgebnis OptimierungStarten(const TOptKontext& kontext = {});
