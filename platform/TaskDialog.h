#pragma once
// Modal task dialog: a main instruction, a content text with optional
// expandable details, an icon and a row of buttons that each carry the
// modal result they return. Every message and question of the program ends
// up here, so tests can answer it through the answerer hook instead of a
// window that would block.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace kib {

enum class TaskIcon { Warning, Error, Information, Question, Application };

// Option flags of a task dialog (a subset of what callers set).
enum TaskDialogOption : unsigned {
  doNone = 0,
  doCommandLinks = 1u << 0,       // buttons stacked vertically as command links
  doExpandedDefault = 1u << 1,    // details shown from the start
  doAllowDialogCancel = 1u << 2,  // Escape closes the dialog with Cancel (2)
  doSizeToContent = 1u << 3,
};
using TaskDialogOptions = unsigned;

struct TaskButton {
  QString caption;
  int modalResult = 0;
};

struct TaskDialogSpec {
  QString title;
  QString instruction;
  QString content;  // visible content
  QString details;  // expandable part; empty = no toggle
  TaskIcon icon = TaskIcon::Information;
  QList<TaskButton> buttons;  // empty: the dialog offers a plain OK (1)
  int defaultResult = 0;      // modal result of the default button, 0 = first
  TaskDialogOptions options = doSizeToContent;
  // The window the dialog belongs to; none: the active window.
  QPointer<QWidget> parent;
};

// Caption of the details toggle in both states.
inline constexpr const char* kMehr = "mehr ...";
inline constexpr const char* kWeniger = "weniger ...";

// When an answerer is installed, ExecTaskDialog hands the dialog to it and
// returns its answer without showing a window. Returns the previous one.
using TaskDialogAnswerer = std::function<int(const TaskDialogSpec&)>;
TaskDialogAnswerer SetTaskDialogAnswerer(TaskDialogAnswerer answerer);

// Shows the dialog modally (or asks the answerer) and returns the modal result.
int ExecTaskDialog(const TaskDialogSpec& spec);

class TaskDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TaskDialog(const TaskDialogSpec& spec, QWidget* parent = nullptr);

  int modalResult() const { return m_result; }
  QPushButton* buttonFor(int modalResult) const;
  QPushButton* detailsToggle() const { return m_toggle; }
  bool detailsVisible() const;

  void reject() override;

 private:
  void finishWith(int modalResult);

  TaskDialogSpec m_spec;
  QList<QPair<int, QPushButton*>> m_buttons;
  QPushButton* m_toggle = nullptr;
  QLabel* m_details = nullptr;
  int m_result = 0;
};

}  // namespace kib
