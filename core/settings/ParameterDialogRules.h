#pragma once
// Rules of the settings dialog that need no widget: which edited values make
// a cancel ask "save?", the text that stands for the state of the course-field
// grid, and the field list rebuilt from that grid.

#include <QList>
#include <QString>

#include "core/state/KibRecords.h"

// True when a value that a cancel must not drop silently differs between the
// record the dialog started with and the edited one: the four general
// switches, the design, the screen font, moving pupils out of over-full
// courses, the three course-overview colours, the colour mode, the two grid
// colours, or the grid state text. "Zenrol-Farben benutzen" and
// "Kurse mit zu wenigen Wünschen umverteilen" are left out on purpose:
// changing only those and cancelling keeps the old values without a question.
bool ParameterChanged(const tParameter& start, const tParameter& edited, const QString& gridStateStart,
                      const QString& gridStateNow);

// State text of the course-field grid: per field column in display order the
// field name, "~", "J" or "N", ";".
QString KursAuswahlGridState(const QList<tKursAuswahlFeld>& columns);

// The field list as the grid leaves it: the columns' order, names and check
// boxes; each header is the one the field of that name had before (the first
// entry of that name), so hiding or moving a column never loses a header.
QList<tKursAuswahlFeld> KursAuswahlFelderFromGrid(const QList<tKursAuswahlFeld>& columns,
                                                  const QList<tKursAuswahlFeld>& before);
