#pragma once
// The caption that shows the hint under the mouse. A window hands its hints
// (status tips of its controls and actions) to its caption through one
// rule: the rule gets the hint (empty when the mouse is over nothing with a
// hint) and answers the caption. Installed on the window, the filter takes
// the window's status-tip events; item views it watches also report the
// hint (tool-tip role) of the cell or header under the mouse.

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QAbstractItemView;
class QWidget;

class HintCaption : public QObject {
 public:
  using Rule = std::function<QString(const QString& hint)>;

  // Owned by `window`.
  HintCaption(QWidget* window, Rule rule);

  // The cells and column headers of `view` show their hints too.
  void WatchItemView(QAbstractItemView* view);
  // Sets the caption for `hint` by the rule.
  void Show(const QString& hint);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* m_window;
  Rule m_rule;
  QList<QAbstractItemView*> m_views;
};

// A hint on one line: line breaks become spaces, runs of blanks one.
QString HintOnOneLine(const QString& hint);
