#pragma once
// The open dialog of the file imports: a single file type whose mask finds
// the file in any letter case ("Kurse.dat" also finds "KURSE.DAT", "*.txt"
// also "GPU002.TXT"). Tests answer it through the hook.

#include <QString>
#include <functional>

class QWidget;

// The mask with every letter as a bracket of both cases; wildcards and
// other characters stay.
QString CaseInsensitiveMask(const QString& mask);

// The chosen file; empty when none was chosen or it does not exist.
// `typeName` is the file type as the user reads it, `defaultSuffix` without
// the dot.
QString ChooseImportFile(QWidget* parent, const QString& typeName, const QString& mask, const QString& defaultSuffix);

// Replaces the dialog (null: the dialog again); returns the previous one.
using ImportFileChooser = std::function<QString(QWidget* parent, const QString& typeName, const QString& mask)>;
ImportFileChooser SetImportFileChooser(ImportFileChooser chooser);
