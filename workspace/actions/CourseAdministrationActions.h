#pragma once
// "Kurse verwalten": the course administration window, opened outside the
// edit mode of the course-choice grid; afterwards the lists and view are
// rebuilt, and the course choices reloaded when the window replaced them
// (refreshed otherwise).

#include <functional>

#include "workspace/actions/ActionWindow.h"

// `gridAktualisieren` refreshes the course-choice grid; `verwaltung` opens
// the window and answers whether the choices must be reloaded (default:
// ShowKursVerwaltung).
void KursVerwaltung(ActionWindow& fenster, const std::function<void()>& gridAktualisieren,
                    const std::function<bool()>& verwaltung = {});
