#pragma once
// The code drop-down of the course windows: its list is a table (the code in
// the first column, the describing texts beside it); the box shows and keeps
// the code, and a typed code is completed by the caller.

#include <QList>
#include <QString>
#include <QStringList>

struct TDropDown;
class QComboBox;
class QEvent;
class QObject;
class QWidget;

// Callers name only the fields they need ({.Kopf = ..., .Zeilen = ...}).
struct TableDropDownSpec {
  QStringList Kopf{};  // column titles; none: the list has no header
  QList<QStringList> Zeilen{};
  QList<int> Breiten{};  // column widths; none: fitted to the contents
  int MinBreite = 300;   // of the opened list
  bool Editierbar = true;
};

QComboBox* TabellenDropDown(QWidget* parent, const TableDropDownSpec& d);
// Puts a new list into a box made by TabellenDropDown.
void FuelleTabellenDropDown(QComboBox* box, const TableDropDownSpec& d);
// The list of a pick-list drop-down: its column titles and widths; rows
// with an empty code are left out when `ohneLeerenCode`.
TableDropDownSpec TabellenDropDownAus(const TDropDown& d, bool ohneLeerenCode = false);
// The codes of the list, in list order (the completion's candidates).
QStringList DropDownCodes(const QComboBox* box);
// Shows `text`; a code of the list also becomes the current entry.
void SetzeDropDownText(QComboBox* box, const QString& text);
// True when `event`, seen by a filter on `watched`, is the focus leaving a
// drop-down box for good. The box holds the focus for its line edit, so a
// real focus change reaches the box and not the line edit; opening the
// box's own list moves the focus into the list without leaving the field.
bool IsFocusLeavingDropDown(const QObject* watched, const QEvent* event);
