#pragma once
// Completion of a typed code in the code drop-downs of edit forms (subject,
// course kind, teacher): every such drop-down completes the same way.

#include <QString>
#include <QStringList>

// The code the typed text stands for among `codes` (in list order): an
// empty text stays empty; a code equal to the text (ignoring case) wins;
// otherwise the first code that begins with the upper-cased text; empty
// when none does.
QString VervollstaendigeKrz(const QString& text, const QStringList& codes);
