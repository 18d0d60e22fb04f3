#pragma once
// The main window as an action sees it, doing nothing: no parent widget, no
// row in edit, no file that opens. A test overrides what it records or
// answers differently.

#include "workspace/actions/ActionWindow.h"

namespace kibtest {

struct StubActionWindow : ActionWindow {
  QWidget* Widget() override { return nullptr; }
  bool IsEditMode(bool) override { return false; }
  void HideShowData(bool) override {}
  void ApplyBenutzer() override {}
  void ApplyParameter() override {}
  void ShowStatusInfo() override {}
  void InitListenUndAnsicht() override {}
  void KursWahlenNeuLaden() override {}
  bool ReInitKibDB(const QString&) override { return false; }
  void GetFormularParameter(tFormular&) const override {}
  void Beenden(const QString&) override {}
};

}  // namespace kibtest
