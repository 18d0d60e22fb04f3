#pragma once
// A tool bar whose buttons wrap into further rows when its width does not
// hold them all, so a narrow window hides no action behind an extension
// button. Actions are added as to a QToolBar (`addAction`); each gets a
// flat tool button. The bar asks its layout for the height its width needs.

#include <QWidget>

class QToolButton;

class WrappingToolBar : public QWidget {
 public:
  explicit WrappingToolBar(QWidget* parent = nullptr);

  // The button that shows `action`, or nullptr.
  QToolButton* ButtonOf(const QAction* action) const;

 protected:
  void actionEvent(QActionEvent* event) override;
};
