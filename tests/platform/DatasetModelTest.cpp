/*
 * Tests DatasetModel, the Qt item model over a Dataset opened on a small SQLite table of three
 * rows, by recording its signals as a trace. With post per cell, each setData runs the dataset's
 * edit and post hooks on its own; without it, cells fill the edit buffer until submit posts the
 * row once. Aborts, database errors and failing hooks leave the row in edit showing the buffer,
 * and they are reported rather than thrown. Inserts, deletes, filters and refreshes reach the view
 * as signals, DatasetControlsOff holds every signal back until a single reset, and a model whose
 * dataset is gone appears empty. Tests set hooks on ds before calling set or submit.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <stdexcept>

#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"

using kib::Dataset;
using kib::DatasetModel;
using kib::SqlDb;

namespace {

// Model signals as a readable trace: "reset", "insert 2", "remove 0",
// "changed 1".
class DatasetModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    db.open(dir.filePath("k.db3"), {}, SqlDb::OpenMode::ReadWriteCreate);
    db.exec(
        "CREATE TABLE KursWahlen (ID INTEGER PRIMARY KEY, Klasse TEXT, W1 INTEGER, Fixiert TEXT);"
        "INSERT INTO KursWahlen VALUES (1, '7a', 10, '-');"
        "INSERT INTO KursWahlen VALUES (2, '7b', NULL, '+');"
        "INSERT INTO KursWahlen VALUES (3, '8a', 12, '-');");
    ds.open(db, "KursWahlen", "ID", {}, "ID");
    model = std::make_unique<DatasetModel>(&ds);
    // The connections are made after the model exists, so the trace starts empty and holds only
    // what the test itself causes.
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, [this] { trace << "reset"; });
    QObject::connect(model.get(), &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int) { trace << QStringLiteral("insert %1").arg(first); });
    QObject::connect(model.get(), &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int first, int) { trace << QStringLiteral("remove %1").arg(first); });
    QObject::connect(model.get(), &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex&) {
      trace << QStringLiteral("changed %1").arg(a.row());
    });
  }

  QVariant cell(int row, const QString& column) { return model->data(model->index(row, model->columnOf(column))); }
  bool set(int row, const QString& column, const QVariant& v) {
    return model->setData(model->index(row, model->columnOf(column)), v, Qt::EditRole);
  }
  // Returns the trace and clears it, so each check sees only the signals since the previous take.
  QStringList takeTrace() { return std::exchange(trace, {}); }

  QTemporaryDir dir;
  SqlDb db;
  Dataset ds;
  std::unique_ptr<DatasetModel> model;
  QStringList trace;
};

}  // namespace

// The W1 cell of row 1 is NULL and reads as an invalid value. setCaption given "w1" relabels the
// W1 header, so the column name matches regardless of case. setColumns skips the unknown name and
// keeps the given order, leaving 2 columns; ID is no longer shown and gives -1.
TEST_F(DatasetModelTest, ShowsTheRowsWithCaptionsAndChosenColumns) {
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(model->columnCount(), 4);
  EXPECT_EQ(cell(0, "Klasse").toString(), "7a");
  EXPECT_FALSE(cell(1, "W1").isValid());
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "W1");
  model->setCaption("w1", "1. Wunsch");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "1. Wunsch");

  model->setColumns({"W1", "Gibtsnicht", "Klasse"});
  EXPECT_EQ(model->columnCount(), 2);
  EXPECT_EQ(model->columnName(1), "Klasse");
  EXPECT_EQ(model->columnOf("ID"), -1);
  EXPECT_EQ(cell(2, "W1").toLongLong(), 12);
}

// In AfterPost, oldValue already returns the posted 14. recNo is 1-based, so 3 means the current
// record moved to row 2.
TEST_F(DatasetModelTest, SetDataGoesThroughEditAndPost) {
  model->setPostPerCell(true);
  QStringList hooks;
  ds.beforeEdit = [&](Dataset&) { hooks << "BeforeEdit"; };
  ds.beforePost = [&](Dataset&) { hooks << "BeforePost"; };
  ds.afterPost = [&](Dataset& d) { hooks << "AfterPost " + d.oldValue("W1").toString(); };

  EXPECT_TRUE(set(2, "W1", 14));
  EXPECT_EQ(hooks, QStringList({"BeforeEdit", "BeforePost", "AfterPost 14"}));
  EXPECT_EQ(db.scalar("SELECT W1 FROM KursWahlen WHERE ID = 3").toInt(), 14);
  EXPECT_EQ(cell(2, "W1").toInt(), 14);
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_TRUE(takeTrace().contains("changed 2"));

  // The same value again, or an empty text over NULL, is no edit.
  hooks.clear();
  // Both calls return true but run no hook.
  EXPECT_TRUE(set(2, "W1", 14));
  EXPECT_TRUE(set(1, "W1", QString()));
  EXPECT_EQ(hooks, QStringList());
}

// An abort in beforeEdit refuses the change before any edit begins, so the dataset stays in
// browse. An abort in beforePost leaves the row in edit: the view shows the buffer (100) while the
// database still holds 10, and lastError stays empty.
TEST_F(DatasetModelTest, RejectedPostLeavesTheRowInEditShowingTheBuffer) {
  model->setPostPerCell(true);
  ds.beforeEdit = [](Dataset& d) {
    if (d.value("Fixiert").toString() == "+") throw kib::DatasetAbort();
  };
  ds.beforePost = [](Dataset& d) {
    if (d.value("W1").toInt() > 99) throw kib::DatasetAbort();
  };
  EXPECT_FALSE(set(1, "W1", 11));  // fixed row refused before the edit
  EXPECT_EQ(ds.state(), Dataset::dsBrowse);

  EXPECT_FALSE(set(0, "W1", 100));
  EXPECT_EQ(ds.state(), Dataset::dsEdit);
  EXPECT_EQ(cell(0, "W1").toInt(), 100);
  EXPECT_EQ(db.scalar("SELECT W1 FROM KursWahlen WHERE ID = 1").toInt(), 10);
  EXPECT_TRUE(model->lastError().isEmpty());  // the abort is silent

  // Another row cannot be edited while this one is refused.
  EXPECT_FALSE(set(2, "W1", 13));
  // The refused edit keeps the current record on row 0, so the change to row 2 fails.
  EXPECT_EQ(ds.recNo(), 1);

  EXPECT_TRUE(set(0, "W1", 15));
  EXPECT_EQ(db.scalar("SELECT W1 FROM KursWahlen WHERE ID = 1").toInt(), 15);

  ds.edit();
  ds.setValue("W1", 200);
  takeTrace();
  // Cancel emits a change for row 0, so the view drops the buffered 200 and shows 15 again.
  ds.cancel();
  EXPECT_EQ(takeTrace(), QStringList({"changed 0"}));
  EXPECT_EQ(cell(0, "W1").toInt(), 15);
}

// The trigger's RAISE message goes both to errorOccurred and to lastError, and the row stays in
// edit showing -1.
TEST_F(DatasetModelTest, DatabaseErrorIsReportedAndKeepsTheEdit) {
  db.exec(
      "CREATE TRIGGER nein BEFORE UPDATE ON KursWahlen WHEN NEW.W1 < 0 BEGIN SELECT RAISE(ABORT, 'W1 negativ'); END");
  model->setPostPerCell(true);
  QString reported;
  QObject::connect(model.get(), &DatasetModel::errorOccurred, [&](const QString& m) { reported = m; });
  EXPECT_FALSE(set(0, "W1", -1));
  EXPECT_EQ(reported, "W1 negativ");
  EXPECT_EQ(model->lastError(), "W1 negativ");
  EXPECT_EQ(ds.state(), Dataset::dsEdit);
  EXPECT_EQ(cell(0, "W1").toInt(), -1);
}

TEST_F(DatasetModelTest, InsertDeleteFilterAndRefreshReachTheView) {
  ds.last();
  takeTrace();
  ds.append();
  EXPECT_EQ(model->rowCount(), 4);
  ds.setValue("Klasse", "9c");
  ds.post();
  // The append emits an insert at row 3; the trace then holds two changes of row 3 before the post
  // is done, and the new row gets ID 4.
  EXPECT_EQ(takeTrace(), QStringList({"insert 3", "changed 3", "changed 3"}));
  EXPECT_EQ(cell(3, "ID").toInt(), 4);

  ds.insert();
  ds.cancel();
  // Inserting and then cancelling shows up as an insert followed by a removal of the same row.
  EXPECT_EQ(takeTrace(), QStringList({"insert 3", "remove 3"}));

  ds.first();
  ds.remove();
  EXPECT_EQ(takeTrace(), QStringList({"remove 0"}));
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(cell(0, "Klasse").toString(), "7b");

  // Filtering and refreshing each rebuild the model with a reset instead of row signals.
  ds.setFilter([](const kib::DatasetRecord& r) { return r.value("Klasse").toString().startsWith("7"); });
  EXPECT_EQ(takeTrace(), QStringList({"reset"}));
  EXPECT_EQ(model->rowCount(), 1);

  ds.refresh();
  EXPECT_EQ(takeTrace(), QStringList({"reset"}));
}

// Inside the DatasetControlsOff scope the edits and the append emit nothing: the model still
// reports 3 rows and offers no editable cell. Leaving the scope emits a single reset, after which
// 4 rows and the new W1 values show.
TEST_F(DatasetModelTest, ControlsOffFreezeTheViewUntilOneResetAtTheEnd) {
  {
    kib::DatasetControlsOff off(ds);
    for (ds.first(); !ds.eof(); ds.next()) {
      ds.edit();
      ds.setValue("W1", 20);
      ds.post();
    }
    ds.append();
    ds.setValue("Klasse", "5a");
    ds.post();
    EXPECT_EQ(model->rowCount(), 3);  // frozen
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
  }
  EXPECT_EQ(takeTrace(), QStringList({"reset"}));
  EXPECT_EQ(model->rowCount(), 4);
  EXPECT_EQ(cell(0, "W1").toInt(), 20);
}

// After the dataset is destroyed, the model reports no rows or columns and returns an invalid
// value even for an index made earlier.
TEST_F(DatasetModelTest, ModelOutlivingItsDatasetIsEmpty) {
  auto shortLived = std::make_unique<Dataset>();
  shortLived->open(db, "KursWahlen");
  DatasetModel m(shortLived.get());
  EXPECT_EQ(m.rowCount(), 3);
  shortLived.reset();
  EXPECT_EQ(m.rowCount(), 0);
  EXPECT_EQ(m.columnCount(), 0);
  EXPECT_FALSE(m.data(m.index(0, 0)).isValid());
}

// Without opting into posting per cell, cells only fill the edit buffer:
// the row rules see the whole row once, when the grid submits it.
TEST_F(DatasetModelTest, CellsFillTheRowWhichIsPostedOnceOnSubmit) {
  // Three cells of row 0 run BeforeEdit once and leave the database unchanged. submit posts the
  // whole row once; a second submit with nothing in edit returns true and runs no hook.
  QStringList hooks;
  ds.beforeEdit = [&](Dataset&) { hooks << "BeforeEdit"; };
  ds.beforePost = [&](Dataset& d) {
    hooks << "BeforePost";
    if (d.value("Klasse").toString().isEmpty()) throw kib::DatasetAbort();
  };
  ds.afterPost = [&](Dataset&) { hooks << "AfterPost"; };
  const QString vorher = db.scalar("SELECT group_concat(Klasse || '/' || IFNULL(W1, '-')) FROM KursWahlen").toString();

  EXPECT_TRUE(set(0, "Klasse", "9z"));
  EXPECT_TRUE(set(0, "W1", 20));
  EXPECT_TRUE(set(0, "Fixiert", "+"));
  EXPECT_EQ(hooks, QStringList({"BeforeEdit"}));
  EXPECT_EQ(ds.state(), Dataset::dsEdit);
  EXPECT_EQ(cell(0, "W1").toInt(), 20);  // the view shows the buffer
  EXPECT_EQ(db.scalar("SELECT group_concat(Klasse || '/' || IFNULL(W1, '-')) FROM KursWahlen").toString(), vorher);

  EXPECT_TRUE(model->submit());
  EXPECT_EQ(hooks, QStringList({"BeforeEdit", "BeforePost", "AfterPost"}));
  EXPECT_EQ(db.query("SELECT Klasse, W1, Fixiert FROM KursWahlen WHERE ID = 1").rows[0], QVariantList({"9z", 20, "+"}));
  EXPECT_TRUE(model->submit());  // nothing in edit: nothing to do
  EXPECT_EQ(hooks.size(), 3);

  // A new row refused by the row rules stays in edit; revert drops it.
  ds.append();
  EXPECT_TRUE(set(3, "W1", 30));
  EXPECT_FALSE(model->submit());
  EXPECT_EQ(ds.state(), Dataset::dsInsert);
  model->revert();
  EXPECT_EQ(ds.state(), Dataset::dsBrowse);
  EXPECT_EQ(model->rowCount(), 3);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM KursWahlen").toInt(), 3);

  // An edited row gets its stored values back.
  EXPECT_TRUE(set(1, "Klasse", "7x"));
  model->revert();
  EXPECT_EQ(cell(1, "Klasse").toString(), "7b");
}

// A hook failing with anything but the dataset's own abort never reaches
// the caller (the view, Qt's event loop): it is reported and the step fails.
TEST_F(DatasetModelTest, FailingHooksAreReportedNotThrown) {
  // Three kinds of failure: a standard exception and an SqlError each pass on their own text, and
  // any other thrown value gives a fixed message. With nobody connected, the message appears in a
  // dialog; with a listener, it arrives through errorOccurred. Each case ends by clearing the hook
  // and reverting, so the next case starts in browse.
  struct Fall {
    const char* name;
    std::function<void()> wirf;
    QString meldung;
  };
  const Fall faelle[] = {
      {"std", [] { throw std::runtime_error("Regel kaputt"); }, "Regel kaputt"},
      {"sql", [] { throw kib::SqlError(1, "no such column: X"); }, "no such column: X"},
      {"other", [] { throw 42; }, QString::fromUtf8("Unbekannter Fehler beim Bearbeiten des Datensatzes.")},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The lambda holds f by reference, which stays valid because the hook is cleared before the
    // iteration ends.
    ds.beforePost = [&](Dataset&) { f.wirf(); };
    ASSERT_TRUE(set(0, "W1", 11));
    {
      // Nobody listens: the user gets the message.
      kibtest::DialogScript script({1});
      EXPECT_FALSE(model->submit());
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, f.meldung);
    }
    EXPECT_EQ(model->lastError(), f.meldung);
    EXPECT_EQ(ds.state(), Dataset::dsEdit);
    QString reported;
    auto c = QObject::connect(model.get(), &DatasetModel::errorOccurred, [&](const QString& m) { reported = m; });
    EXPECT_FALSE(model->submit());
    EXPECT_EQ(reported, f.meldung);
    QObject::disconnect(c);
    ds.beforePost = nullptr;
    model->revert();
  }
  // The same for a hook of an edit started from a cell.
  ds.beforeEdit = [](Dataset&) { throw std::logic_error("kaputt"); };
  kibtest::DialogScript script({1});
  EXPECT_FALSE(set(2, "W1", 1));
  EXPECT_EQ(script.shown().size(), 1);
  EXPECT_EQ(ds.state(), Dataset::dsBrowse);
}
