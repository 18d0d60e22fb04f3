#pragma once
// The code drop-down of the course windows: its list is a table (the code in
// the first column, the describing texts beside it); the box shows and keeps
// the code, and a typed code is completed by the caller.

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

struct TTabellenDropDown {
  QStringList Kopf;  // column titles; none: the list has no header
  QList<QStringList> Zeilen;
  QList<int> Breiten;   // column widths; none: fitted to the contents
  int MinBreite = 300;  // of the opened list
  bool Editierbar = true;
};

QComboBox* TabellenDropDown(QWidget* parent, const TTabellenDropDown& d);
// The codes of the list, in list order (the completion's candidates).
QStringList DropDownCodes(const QComboBox* box);
// Shows `text`; a code of the list also becomes the current entry.
void SetzeDropDownText(QComboBox* box, const QString& text);
