/*
 * Lets logic without windows show a file: the installed hook opens a modal text window on it.
 */
#include "core/state/MainWindowHooks.h"
#include "platform/ModalRun.h"
#include "ui/TextEditor.h"

namespace {

void ZeigeTextDatei(const QString& file) {
  TFTextEditor editor;
  editor.LadeDatei(file);
  kib::RunModal(editor);
}

}  // namespace

void InstallTextFenster() { KibTextFenster = &ZeigeTextDatei; }
