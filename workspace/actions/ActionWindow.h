#pragma once
// What the main window's actions ask of the window they run in. The actions
// are plain functions over the data module, the program state and this
// interface; the main window implements it and binds its actions to them,
// tests implement it with a recorder.

#include <QString>

#include "core/state/KibRecords.h"

class QWidget;

class ActionWindow {
 public:
  virtual ~ActionWindow() = default;

  // The parent of the windows an action opens (null: none).
  virtual QWidget* Widget() = 0;
  // True when the user keeps editing a course-choice row (actions stop then).
  virtual bool IsEditMode(bool msg) = 0;
  // Shows or hides the ribbon and both grid areas.
  virtual void HideShowData(bool sichtbar) = 0;
  // The signed-in user's settings into the window: geometry, ribbon, rights.
  virtual void ApplyBenutzer() = 0;
  // The settings (font, design) into the window.
  virtual void ApplyParameter() = 0;
  // Caption and status bar from the school record and the state.
  virtual void ShowStatusInfo() = 0;
  // Lists, course overview, visible wish columns and ribbon of the profile.
  virtual void InitListenUndAnsicht() = 0;
  // The course choices of the profile into the course-choice grid.
  virtual void KursWahlenNeuLaden() = 0;
  // The course-choice grid read again, staying on the current record.
  virtual void KursWahlenAktualisieren() { KursWahlenNeuLaden(); }
  // Opens the planning file `datei` and shows it; false when it did not open.
  virtual bool ReInitKibDB(const QString& datei) = 0;
  // The window's geometry, splitter, grid columns and ribbon page.
  virtual void GetFormularParameter(tFormular& sf) const = 0;
  // Ends the program (with `meldung` when not empty); the window stays inert.
  virtual void Beenden(const QString& meldung) = 0;
};
