#pragma once
// The editor of a grid cell whose value is picked from a list (a course, a
// grade): a line edit with the button "..." that opens the caller's
// chooser. The chosen text goes into the editor and is checked like a typed
// one when the editing ends.

#include <QStyledItemDelegate>
#include <functional>

class ChooserCellDelegate : public QStyledItemDelegate {
 public:
  // Gets the cell and the editor's text; answers the text to put into the
  // editor (the same text when nothing was chosen).
  using Chooser = std::function<QString(const QModelIndex& index, const QString& text)>;
  // The button carries `buttonName` (object name) and `buttonHint`.
  ChooserCellDelegate(Chooser chooser, const QString& buttonName, const QString& buttonHint, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

 private:
  Chooser m_chooser;
  QString m_name;
  QString m_hint;
  mutable bool m_running = false;
};
