/*
 * Values live as QListWidget items with their look-up key in a custom data role, and the input's
 * completer reads texts from a string model that addLookup grows in step with m_lookup. Return in
 * the field hands its text to addFromInput, and the field is cleared only when a value was added.
 * appendItem adds without a signal, so the public changes emit valuesChanged once each.
 */
#include "platform/ListEditor.h"

#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

namespace kib {

namespace {
// Holds each item's look-up key; free values keep an empty key here.
constexpr int kKeyRole = Qt::UserRole + 1;
}

ListEditor::ListEditor(QWidget* parent) : QWidget(parent) {
  m_list = new QListWidget(this);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_input = new QLineEdit(this);
  m_completions = new QStringListModel(this);
  m_completer = new QCompleter(m_completions, this);
  // Suggestions match anywhere in a text, ignoring case: typing "rl" offers "Berlin".
  m_completer->setCaseSensitivity(Qt::CaseInsensitive);
  m_completer->setFilterMode(Qt::MatchContains);
  m_input->setCompleter(m_completer);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_input);

  connect(m_input, &QLineEdit::returnPressed, this, [this] {
    if (addFromInput(m_input->text())) m_input->clear();
  });
  auto* del = new QShortcut(QKeySequence::Delete, m_list);
  // Bound to the list alone, so Delete inside the input field still edits its text.
  del->setContext(Qt::WidgetShortcut);
  connect(del, &QShortcut::activated, this, &ListEditor::removeSelected);
}

void ListEditor::clearValues() {
  // An already empty list emits nothing.
  if (m_list->count() == 0) return;
  m_list->clear();
  emit valuesChanged();
}

void ListEditor::addValue(const QString& displayText, const QString& key) {
  appendItem(displayText, key);
  emit valuesChanged();
}

void ListEditor::appendItem(const QString& displayText, const QString& key) {
  auto* item = new QListWidgetItem(displayText, m_list);
  item->setData(kKeyRole, key);
}

void ListEditor::removeValue(int index) {
  if (index < 0 || index >= m_list->count()) return;
  delete m_list->takeItem(index);
  emit valuesChanged();
}

int ListEditor::valueCount() const { return m_list->count(); }

ListEditorValue ListEditor::value(int index) const {
  const QListWidgetItem* item = m_list->item(index);
  // An index out of range gives a value with both texts empty.
  if (!item) return {};
  return {item->text(), item->data(kKeyRole).toString()};
}

void ListEditor::clearLookup() {
  m_lookup.clear();
  m_completions->setStringList({});
}

void ListEditor::addLookup(const QString& key, const QString& text) {
  m_lookup.append({key, text});
  // The completer's list is copied and set anew on each call, duplicates kept.
  QStringList texts = m_completions->stringList();
  texts.append(text);
  m_completions->setStringList(texts);
}

bool ListEditor::addFromInput(const QString& text) {
  bool added = false;
  for (const QString& part : text.split(m_separator)) {
    const QString t = part.trimmed();
    if (t.isEmpty()) continue;
    added = true;
    // The first pair whose text or key matches wins: input "ber" with the pair ("BER", "Berlin")
    // adds "Berlin" with the key "BER".
    const auto match = std::find_if(m_lookup.cbegin(), m_lookup.cend(), [&t](const QPair<QString, QString>& p) {
      return p.second.compare(t, Qt::CaseInsensitive) == 0 || p.first.compare(t, Qt::CaseInsensitive) == 0;
    });
    if (match != m_lookup.cend())
      appendItem(match->second, match->first);
    else
      appendItem(t, QString());
  }
  if (added) emit valuesChanged();
  return added;
}

void ListEditor::removeSelected() {
  QList<int> rows;
  for (const QListWidgetItem* item : m_list->selectedItems()) rows.append(m_list->row(item));
  // Highest rows first, so taking one never shifts rows still to remove: rows 3 then 1.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows) delete m_list->takeItem(r);
  if (!rows.isEmpty()) emit valuesChanged();
}

}  // namespace kib
