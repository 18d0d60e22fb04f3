/*
 * Builds a task dialog spec from the title, texts, type and buttons, picks its default result, and
 * returns what the dialog yields; the message form reuses this with only an instruction.
 */
#include "core/base/DestructiveQuestion.h"

#include "platform/TaskDialog.h"

int ShowDestructiveQuestion(const QString& title, const QString& instruction, const QString& content, TMsgDlgType type,
                            TMsgDlgButtons buttons) {
  kib::TaskDialogSpec spec;
  SetupTaskDialog(spec, title, instruction, type, content);
  spec.buttons = MapDialogButtons(buttons);
  // With Yes/No buttons, Enter answers No; with any other set, the default is Cancel.
  spec.defaultResult = (buttons & mbNo) ? mrNo : mrCancel;
  return kib::ExecTaskDialog(spec);
}

int ShowDestructiveMessage(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons) {
  // The message becomes the instruction, with empty title and content.
  return ShowDestructiveQuestion(QString(), message, QString(), type, buttons);
}
