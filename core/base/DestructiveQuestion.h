#pragma once
// A question before something that cannot be undone (deleting records or a
// file, changing the school number): the safe answer is the default
// button, so a hasty Enter keeps the data.

#include <QString>

#include "core/base/Messages.h"

// As ShowTaskDialog; the default button is "Nein" when the buttons hold it,
// else "Abbrechen".
int ShowDestructiveQuestion(const QString& title, const QString& instruction, const QString& content, TMsgDlgType type,
                            TMsgDlgButtons buttons);
// As ShowTaskMessage, with the same default.
int ShowDestructiveMessage(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons);
