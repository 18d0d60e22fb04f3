#pragma once
// Window helpers around the stored window state: grid column states, the
// German texts of the grids' search footer, list editors, the colour
// designs of the program and the selection colour of rich-text fields.

#include <QChar>
#include <QPalette>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

class QTextEdit;
class QWidget;

namespace kib {
class KibGrid;
class ListEditor;
}  // namespace kib

// The same column-state text with every column visible; an empty text stays
// empty, a text whose column count is not a number stays as it is.
QString ColumnStatesAllVisible(const QString& s);

// Applies a column-state text when its counts fit the grid; otherwise
// returns false and changes nothing.
bool SetGridColumnStates(kib::KibGrid* grid, const QString& s);

// For grids over a data model: applied only when the column count fits; a
// text that fits but cannot be applied is reported to the user.
bool SetDBGridColumnStates(kib::KibGrid* grid, const QString& s);

void SetSearchFooterCaptions(kib::KibGrid* grid);

// List editors: values from and to a text in which every value is followed
// by the editor's separator; the look-up list from pick-list rows
// ("key — text").
void ListEditorFromStr(const QString& text, kib::ListEditor* editor);
void ListEditorLookupFromList(const QStringList& list, kib::ListEditor* editor);
QString ListEditorToStr(const kib::ListEditor* editor);
// The editors of codes (course kinds, year groups …): the look-up list holds
// the code of each pick-list row (its first column) as key and text, rows
// without a code left out; the values come from a comma list, each item
// trimmed, empty ones left out (a list without its final comma keeps its
// last item).
void ListEditorCodesFromList(const QStringList& list, kib::ListEditor* editor);
void ListEditorFromCommaList(const QString& text, kib::ListEditor* editor);

// The 24 colour designs the user can choose, in the order of their stored index.
void FillDesignList(QStringList& list);
// The style a design index stands for (every unknown index: "Office 2010 silver").
QString AppDesignStyleName(int index);
QPalette AppDesignPalette(int index);
// Gives the whole program the style and palette of the design.
void SetAppDesign(int index);
// Lets the data module's InitDesign set the design (KibAppDesign).
void InstallAppDesign();

// Colour of the selected text by letter (B blue, G green, R red, S black,
// Y yellow, any case; other letters keep the colour) and, for a size above
// 0, its font size in points.
void SetRichEditSelColor(QTextEdit* edit, QChar letter, int size);

// Position and size of the window (its normal geometry while maximised).
void FormBoundsToFormular(tFormular& f, const QWidget* window);
// Gives the window the stored position and size, moved and shrunk into the
// available area of the screen it lies on (nothing for an empty size).
void ApplyFormular(QWidget* window, const tFormular& f);

// How a window opens when nothing is stored: a window at a share of its
// screen, a dialog at the size its code gave it, else at its size hint.
enum class WindowKind { Window, Dialog };

// Puts a secondary window on its screen: the stored geometry as
// ApplyFormular does, or without one as `kind` says, centred on `parent`
// (by default the window's own parent, else the active window), its frame
// inside the available area. A window not yet created is placed when it is
// first shown. Until the window manager has framed a window, the frame of a
// framed window of the program stands in for its own; once framed (at its
// first expose) a window whose frame differs is kept inside with the real
// one. A maximised or full-screen window stays as it is.
void PlaceWindow(QWidget* window, const tFormular& stored, WindowKind kind = WindowKind::Window,
                 const QWidget* parent = nullptr);
