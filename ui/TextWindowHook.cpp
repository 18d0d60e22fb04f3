#include "core/state/MainWindowHooks.h"
#include "ui/TextEditor.h"

namespace {

void ZeigeTextDatei(const QString& file) {
  TFTextEditor editor;
  editor.LadeDatei(file);
  editor.exec();
}

}  // namespace

void InstallTextFenster() { KibTextFenster = &ZeigeTextDatei; }
