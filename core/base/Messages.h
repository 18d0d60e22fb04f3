#pragma once
// Messages and questions of the whole program. Callers write them like
// classic message-box calls (type + button set) and get the pressed button
// back as a modal result.

#include <QString>

#include "platform/TaskDialog.h"

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
  mbClose = 1u << 11,
};
using TMsgDlgButtons = unsigned;

// Modal results.
enum : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrCustom = 100,  // first custom button; the next ones count up
};

int ShowTaskMessage(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
// The same with `details` (a database's or library's own reason) under the
// expandable "mehr …", taken as it stands (a "~" in it splits nothing).
int ShowTaskMessageDetails(const QString& message, const QString& details, TMsgDlgType type, TMsgDlgButtons buttons);

int ShowTaskDialog(const QString& title, const QString& instruction, const QString& content, TMsgDlgType type,
                   TMsgDlgButtons buttons, int helpContext = 0);

// One custom button per comma-separated caption (taken literally, blanks
// included); they return 100, 101, ... in that order.
int ShowTaskDialogButtons(const QString& title, const QString& instruction, const QString& content, TMsgDlgType type,
                          const QString& captions, kib::TaskDialogOptions options, int helpContext, int defaultButton);

// Common set-up: title, instruction, icon, and the content split at its
// first "~" into the visible part and the expandable details.
void SetupTaskDialog(kib::TaskDialogSpec& dialog, const QString& title, const QString& instruction, TMsgDlgType type,
                     const QString& content);

// The button set as task-dialog buttons (several that mean Cancel give one).
QList<kib::TaskButton> MapDialogButtons(TMsgDlgButtons buttons);
