/*
 * Turns message-box style calls (a type plus a button set, or a list of captions) into a
 * task-dialog spec and runs it through kib::ExecTaskDialog, returning its result. Each public call
 * first lets SetupTaskDialog reset the spec and fill in title, instruction, icon and content split
 * at "~". It then adds either the mapped standard buttons or numbered custom ones.
 * ShowTaskMessageDetails sets its details only after the set-up.
 */
#include "core/base/Messages.h"

using kib::TaskButton;
using kib::TaskDialogSpec;
using kib::TaskIcon;

void SetupTaskDialog(TaskDialogSpec& dialog, const QString& title, const QString& instruction, TMsgDlgType type,
                     const QString& content) {
  // Resetting first means a reused spec keeps no buttons, details or options from an earlier
  // dialog; size-to-content is the default that ShowTaskDialogButtons replaces with its own
  // options.
  dialog = TaskDialogSpec{};
  dialog.options = kib::doSizeToContent;
  dialog.title = title;
  dialog.instruction = instruction;
  // Only the first "~" splits: "Text~A~B" shows "Text" with the details "A~B".
  const qsizetype tilde = content.indexOf(QLatin1Char('~'));
  if (tilde >= 0) {
    dialog.content = content.left(tilde);
    dialog.details = content.mid(tilde + 1);
  } else {
    dialog.content = content;
  }
  switch (type) {
    case mtWarning:
      dialog.icon = TaskIcon::Warning;
      break;
    case mtError:
      dialog.icon = TaskIcon::Error;
      break;
    case mtInformation:
      dialog.icon = TaskIcon::Information;
      break;
    case mtConfirmation:
      dialog.icon = TaskIcon::Question;
      break;
    case mtCustom:
      dialog.icon = TaskIcon::Application;
      break;
  }
}

QList<TaskButton> MapDialogButtons(TMsgDlgButtons buttons) {
  // Buttons come in this fixed order whatever the flags; mbIgnore, mbAll, mbNoToAll, mbYesToAll
  // and mbHelp add none, and mbAbort returns mrCancel.
  QList<TaskButton> out;
  if (buttons & mbOK) out.append({QStringLiteral("OK"), mrOk});
  if (buttons & mbYes) out.append({QStringLiteral("Ja"), mrYes});
  if (buttons & mbNo) out.append({QStringLiteral("Nein"), mrNo});
  if (buttons & (mbCancel | mbAbort)) out.append({QStringLiteral("Abbrechen"), mrCancel});
  if (buttons & mbRetry) out.append({QStringLiteral("Wiederholen"), mrRetry});
  if (buttons & mbClose) out.append({QString::fromUtf8("Schließen"), mrClose});
  return out;
}

int ShowTaskMessage(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  return ShowTaskDialog(QString(), message, QString(), type, buttons, helpContext);
}

int ShowTaskMessageDetails(const QString& message, const QString& details, TMsgDlgType type, TMsgDlgButtons buttons) {
  TaskDialogSpec spec;
  // Content is passed empty so nothing is split at "~", and the details are set after the set-up,
  // which would otherwise clear them.
  SetupTaskDialog(spec, QString(), message, type, QString());
  spec.details = details;
  spec.buttons = MapDialogButtons(buttons);
  return kib::ExecTaskDialog(spec);
}

int ShowTaskDialog(const QString& title, const QString& instruction, const QString& content, TMsgDlgType type,
                   TMsgDlgButtons buttons, int /*helpContext*/) {
  TaskDialogSpec spec;
  SetupTaskDialog(spec, title, instruction, type, content);
  spec.buttons = MapDialogButtons(buttons);
  return kib::ExecTaskDialog(spec);
}

int ShowTaskDialogButtons(const QString& title, const QString& instruction, const QString& content, TMsgDlgType type,
                          const QString& captions, kib::TaskDialogOptions options, int /*helpContext*/,
                          int defaultButton) {
  TaskDialogSpec spec;
  SetupTaskDialog(spec, title, instruction, type, content);
  // KeepEmptyParts keeps the count literal: "Ja,,Nein" gives three buttons returning 100 to 102,
  // the middle one without caption; an empty string gives one such button.
  const QStringList items = captions.split(QLatin1Char(','), Qt::KeepEmptyParts);
  int result = mrCustom;
  for (const QString& caption : items) spec.buttons.append({caption, result++});
  spec.options = options;
  spec.defaultResult = defaultButton;
  return kib::ExecTaskDialog(spec);
}
