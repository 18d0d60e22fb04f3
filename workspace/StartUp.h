#pragma once
// The planning file of the learning period: which file a start (or the
// learning-period action) works on, and creating it from an earlier
// period's file or from the template when it is missing.

#include <QString>
#include <functional>

#include "core/state/KibRecords.h"
#include "workspace/StartServices.h"

// Source of a new planning file: a file name (empty when none) and whether
// it is the template.
struct TVorlagenWahl {
  QString Datei;
  bool Vorlage = false;
};

// Chooses the source of the planning file of `periode`: an earlier file of
// the Zenrol school year `zenrolSchuljahr` in the planning folder (chooser
// "Vorlage wählen", with the template as a further row), or without any the
// template itself. A missing template is reported; cancelling the chooser
// gives an empty name.
TVorlagenWahl WaehleDBVorlage(const tZenroldaten& periode, int zenrolSchuljahr);

// Chooses, and when needed creates, the planning file of the learning
// period (BestimmeLernabschnitt) into `dateiname`. `schulDaten` gets the
// period (and owner number -1 for a file made from the template). A new
// file in planning mode goes through the school-year change; when that
// fails the file is moved aside as "<name>.bad" (reported) and the answer
// is False. When the planning database was open, the chosen file is opened
// again through `reInitKibDB`. With auswahlMsg the outcome is reported.
bool CheckLernAbschnittsdaten(QString& dateiname, tZenroldaten& schulDaten, const tZenroldaten& zenrolDaten,
                              bool auswahlMsg, const TStartDienste& dienste,
                              const std::function<bool(const QString&)>& reInitKibDB);
