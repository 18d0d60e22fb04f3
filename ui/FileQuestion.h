#pragma once
// The question for the name of one of the program's own files (a course
// profile, a course-choice filter, a report template): the file dialog opens
// in the folder where the program keeps such files, with their filter, and
// runs through the modal door. Tests answer it through the hook, without a
// window.

#include <QString>
#include <functional>

class QWidget;

struct FileQuestion {
  QString title;      // empty: the dialog's own caption
  QString folder;     // where the dialog opens
  QString filter;     // "Profildaten (*.kpp)"; several joined by ";;"
  QString suffix;     // added to a name typed without one; no dot; empty: none
  bool save = false;  // "Speichern": any name; otherwise an existing file
  // Qt's own dialog instead of the desktop's, which may open "Einlesen"
  // wherever it last was (a portal takes a start folder only for saving).
  bool ownDialog = false;
};

// The chosen file; empty when the user cancelled.
QString AskFileName(QWidget* parent, const FileQuestion& question);

// Answers every file question in place of the dialog (null: the dialog
// again); returns the previous answerer.
using FileQuestionAnswerer = std::function<QString(QWidget* parent, const FileQuestion& question)>;
FileQuestionAnswerer SetFileQuestionAnswerer(FileQuestionAnswerer answerer);
