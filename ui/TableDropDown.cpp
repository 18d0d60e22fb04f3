/*
 * Builds combo boxes whose popup is a table. TabellenDropDownAus turns a lookup TDropDown into a
 * TableDropDownSpec, TabellenDropDown makes the box with a QTableView popup and fills it through
 * FuelleTabellenDropDown, which may be called again to refill. The box shows and matches column 0
 * of a row; DropDownCodes and SetzeDropDownText read and set that column, and
 * IsFocusLeavingDropDown tells an event filter when focus really leaves the box.
 */
#include "ui/TableDropDown.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include "core/planning/Lookups.h"

QComboBox* TabellenDropDown(QWidget* parent, const TableDropDownSpec& d) {
  auto* box = new QComboBox(parent);
  box->setEditable(d.Editierbar);
  // Typed text is never added as a new row.
  box->setInsertPolicy(QComboBox::NoInsert);
  auto* view = new QTableView(box);
  view->verticalHeader()->hide();
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  box->setView(view);
  FuelleTabellenDropDown(box, d);
  box->setCompleter(nullptr);
  return box;
}

void FuelleTabellenDropDown(QComboBox* box, const TableDropDownSpec& d) {
  // Columns are the larger of header and longest row, at least 1: a header of 2 and a row of 3
  // give 3.
  int spalten = static_cast<int>(d.Kopf.size());
  for (const QStringList& z : d.Zeilen) spalten = std::max(spalten, static_cast<int>(z.size()));
  auto* model = new QStandardItemModel(0, std::max(spalten, 1), box);
  if (!d.Kopf.isEmpty()) model->setHorizontalHeaderLabels(d.Kopf);
  for (const QStringList& z : d.Zeilen) {
    QList<QStandardItem*> items;
    // Shorter rows leave their trailing cells empty.
    for (const QString& t : z) items << new QStandardItem(t);
    model->appendRow(items);
  }
  box->setModel(model);  // the box deletes its previous model of its own
  // Column 0 is the text the box shows and findText searches.
  box->setModelColumn(0);
  auto* view = qobject_cast<QTableView*>(box->view());
  if (!view) return;
  view->horizontalHeader()->setVisible(!d.Kopf.isEmpty());
  if (d.Breiten.isEmpty())
    view->resizeColumnsToContents();
  else
    for (int c = 0; c < d.Breiten.size(); ++c) view->setColumnWidth(c, d.Breiten[c]);
  view->setMinimumWidth(d.MinBreite);
}

TableDropDownSpec TabellenDropDownAus(const TDropDown& d, bool ohneLeerenCode) {
  TableDropDownSpec t;
  t.MinBreite = d.Breite;
  for (const TDropDownSpalte& s : d.Spalten) {
    t.Kopf << s.Titel;
    t.Breiten << s.Breite;
  }
  for (const QStringList& z : d.Eintraege)
    if (!ohneLeerenCode || !z.value(0).isEmpty()) t.Zeilen << z;
  return t;
}

QStringList DropDownCodes(const QComboBox* box) {
  QStringList c;
  for (int i = 0; i < box->count(); ++i) c << box->itemText(i);
  return c;
}

void SetzeDropDownText(QComboBox* box, const QString& text) {
  const int i = box->findText(text);
  // An unknown text leaves the index as it was; an editable box still shows the text.
  if (i >= 0) box->setCurrentIndex(i);
  if (box->isEditable()) box->setEditText(text);
}

bool IsFocusLeavingDropDown(const QObject* watched, const QEvent* event) {
  const auto* box = qobject_cast<const QComboBox*>(watched);
  if (!box || event->type() != QEvent::FocusOut) return false;
  // Focus moving into the box's own popup is not leaving.
  if (static_cast<const QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
  // While the popup is open the user is still choosing.
  return !(box->view() && box->view()->isVisible());
}
