#pragma once
// A small editor for a list of values: the values are shown one per line,
// new ones are typed into a field (completed from a look-up list of
// key/text pairs) and the Delete key removes the selected ones. The list is
// stored as one text with its own separator character.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QCompleter;
class QLineEdit;
class QListWidget;
class QStringListModel;

namespace kib {

struct ListEditorValue {
  QString displayText;
  QString key;  // the look-up key when the value came from the look-up list
};

class ListEditor : public QWidget {
  Q_OBJECT
 public:
  explicit ListEditor(QWidget* parent = nullptr);

  QChar separator() const { return m_separator; }
  void setSeparator(QChar separator) { m_separator = separator; }

  void clearValues();
  void addValue(const QString& displayText, const QString& key = QString());
  void removeValue(int index);
  int valueCount() const;
  ListEditorValue value(int index) const;

  void clearLookup();
  void addLookup(const QString& key, const QString& text);
  const QList<QPair<QString, QString>>& lookup() const { return m_lookup; }

  // Adds the text as values: it is split at the separator (a value never
  // holds it), and each non-empty part gives a value: a look-up text (or
  // key) that pair's value, any other text a free value. One valuesChanged
  // for all of them. Returns false when no part was left.
  bool addFromInput(const QString& text);

  QListWidget* listWidget() const { return m_list; }
  QLineEdit* inputEdit() const { return m_input; }

 signals:
  void valuesChanged();

 private:
  void removeSelected();
  void appendItem(const QString& displayText, const QString& key);

  QChar m_separator = QLatin1Char(';');
  QList<QPair<QString, QString>> m_lookup;  // (key, text)
  QListWidget* m_list;
  QLineEdit* m_input;
  QCompleter* m_completer;
  QStringListModel* m_completions;
};

}  // namespace kib
