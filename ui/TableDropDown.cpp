#include "ui/TableDropDown.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

QComboBox* TabellenDropDown(QWidget* parent, const TTabellenDropDown& d) {
  auto* box = new QComboBox(parent);
  box->setEditable(d.Editierbar);
  box->setInsertPolicy(QComboBox::NoInsert);
  int spalten = static_cast<int>(d.Kopf.size());
  for (const QStringList& z : d.Zeilen) spalten = std::max(spalten, static_cast<int>(z.size()));
  auto* model = new QStandardItemModel(0, std::max(spalten, 1), box);
  if (!d.Kopf.isEmpty()) model->setHorizontalHeaderLabels(d.Kopf);
  for (const QStringList& z : d.Zeilen) {
    QList<QStandardItem*> items;
    for (const QString& t : z) items << new QStandardItem(t);
    model->appendRow(items);
  }
  auto* view = new QTableView(box);
  view->verticalHeader()->hide();
  if (d.Kopf.isEmpty()) view->horizontalHeader()->hide();
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  box->setModel(model);
  box->setView(view);
  box->setModelColumn(0);
  if (d.Breiten.isEmpty())
    view->resizeColumnsToContents();
  else
    for (int c = 0; c < d.Breiten.size(); ++c) view->setColumnWidth(c, d.Breiten[c]);
  view->setMinimumWidth(d.MinBreite);
  box->setCompleter(nullptr);
  return box;
}

QStringList DropDownCodes(const QComboBox* box) {
  QStringList c;
  for (int i = 0; i < box->count(); ++i) c << box->itemText(i);
  return c;
}

void SetzeDropDownText(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  if (i >= 0) box->setCurrentIndex(i);
  if (box->isEditable()) box->setEditText(text);
}
