#pragma once
// The program start over the main window, and the planning file of the
// learning period: which file a start (or the
// learning-period action) works on, and creating it from an earlier
// period's file or from the template when it is missing.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/state/KibRecords.h"
#include "workspace/actions/ActionWindow.h"
#include "workspace/start/StartServices.h"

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
                              bool auswahlMsg, const StartServices& dienste,
                              const std::function<bool(const QString&)>& reInitKibDB);

// --- the start sequence --------------------------------------------------------

// What the start sequence asks of the main window beyond its actions'
// needs: its own state reset, the parts it shows step by step and the
// final layout.
class StartWindow : public ActionWindow {
 public:
  // Window state of a fresh start: ribbon page, caption, filter, row choice,
  // zoom and search captions; the two grid areas hidden until data load.
  virtual void StartVorbereiten() = 0;
  // The database tool bars of the pages "Zenrol" and "Einrichtung".
  virtual void DatenbankLeistenZeigen(bool sichtbar) = 0;
  // The grid areas and the actions that depend on installed files.
  virtual void DatenbereicheZeigen() = 0;
  // The stored column states of the course overview.
  virtual void KursUebersichtSpaltenAnwenden() = 0;
  // The course choices loaded, columns sized, stored geometry applied, the
  // actions enabled, and the magnifier reopened when it was open at the end.
  virtual void StartAbschliessen() = 0;
};

// The program start after the main window exists: start switches
// (`startArgumente`, else the program's own arguments), folders, settings
// files, sign-in, Zenrol, the planning file of the learning period and the
// course profile. A step that fails ends the program through the window.
void RunStartSequence(const StartServices& dienste, StartWindow& fenster,
                      const std::optional<QStringList>& startArgumente);
