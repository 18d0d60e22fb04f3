/*
 * Exercises Dataset, a cursor over one SQLite table opened through SqlDb, against a database file
 * in a temporary directory. Most tests share a fixture that creates a three-row Kurse table, opens
 * a dataset on it ordered by ID and installs hooks that append their names to a log. Each test can
 * therefore check the stored rows, the loaded rows and the exact order of hook calls together. The
 * expected order of calls is open, then navigation, edit, insert or append, then post or cancel;
 * moving away from a changed row posts it first. Free-standing tests build their own tables to
 * check many removals and that posted rows read back as a fresh load shows them.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <limits>

#include "platform/Dataset.h"
#include "platform/SqlDb.h"
#include "tests/support/OtherProgram.h"

using kib::Dataset;
using kib::DatasetAbort;
using kib::SqlDb;
using kib::SqlError;

namespace {

// A small course table and a dataset over it whose hooks write their names
// into `log`.
class DatasetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The file sits in a temporary directory that is removed with the fixture, so every test
    // starts from the same three rows: D1, E1 and M1 with IDs 1 to 3.
    db.open(dir.filePath("k.db3"), {}, SqlDb::OpenMode::ReadWriteCreate);
    db.exec(
        "CREATE TABLE Kurse (ID INTEGER PRIMARY KEY, KurzBez TEXT NOT NULL, KursArt TEXT, Sichtbar TEXT DEFAULT '+');"
        "INSERT INTO Kurse VALUES (1, 'D1', 'GK', '+');"
        "INSERT INTO Kurse VALUES (2, 'E1', 'LK', '-');"
        "INSERT INTO Kurse VALUES (3, 'M1', 'GK', '+');");
    // The outer lambda turns one name into a hook of the Dataset& signature, so each hook below is
    // a closure that logs only its own name.
    auto logger = [this](const char* name) { return [this, name](Dataset&) { log << name; }; };
    ds.beforeInsert = logger("BeforeInsert");
    ds.onNewRecord = logger("OnNewRecord");
    ds.afterInsert = logger("AfterInsert");
    ds.beforeEdit = logger("BeforeEdit");
    ds.afterEdit = logger("AfterEdit");
    ds.beforePost = logger("BeforePost");
    ds.afterPost = logger("AfterPost");
    ds.beforeCancel = logger("BeforeCancel");
    ds.afterCancel = logger("AfterCancel");
    ds.beforeDelete = logger("BeforeDelete");
    ds.afterDelete = logger("AfterDelete");
    ds.beforeScroll = logger("BeforeScroll");
    ds.afterScroll = logger("AfterScroll");
    ds.afterRefresh = logger("AfterRefresh");
    // Table and key are given in lower case; the first test expects tableName and keyColumn to
    // come back as the table stores them. With the order "ID", record 1 is D1, record 2 is E1 and
    // record 3 is M1.
    ds.open(db, "kurse", "id", {}, "ID");
    // Whatever the open logged is dropped, so each test's log holds only the calls that test
    // caused.
    log.clear();
  }

  // Reads one column of one row straight from the table, past the dataset. A missing row yields an
  // invalid variant, which converts to an empty string, so tests use isEmpty to check that a row
  // is gone.
  QString stored(int id, const QString& column = "KurzBez") {
    return db.scalar("SELECT " + column + " FROM Kurse WHERE ID = ?", {id}).toString();
  }
  int count() { return db.scalar("SELECT count(*) FROM Kurse").toInt(); }
  // Returns the log so far and leaves it empty, so each check sees only the calls since the
  // previous take.
  QStringList takeLog() { return std::exchange(log, {}); }

  QTemporaryDir dir;
  SqlDb db;
  Dataset ds;
  QStringList log;
};

}  // namespace

TEST_F(DatasetTest, OpenChecksNamesAndBindsTheFilterValues) {
  EXPECT_EQ(ds.tableName(), "Kurse");
  EXPECT_EQ(ds.keyColumn(), "ID");
  EXPECT_EQ(ds.fieldNames(), QStringList({"ID", "KurzBez", "KursArt", "Sichtbar"}));

  Dataset other;
  // A table name that is not exactly an existing table is refused with SqlError instead of being
  // pasted into the SELECT.
  EXPECT_THROW(other.open(db, "Kurse; DROP TABLE Kurse"), SqlError);
  // An unknown key column is refused as well, and after both failures the dataset is still closed.
  EXPECT_THROW(other.open(db, "Kurse", "Gibtsnicht"), SqlError);
  EXPECT_FALSE(other.isActive());

  // The second bound value is passed as data, so it can only match a KurzBez equal to that whole
  // text. Only the GK rows D1 and M1 match, giving 2 records, and the descending order makes M1
  // current.
  other.open(db, "Kurse", "ID", "WHERE KursArt = ? OR KurzBez = ?", "ORDER BY KurzBez DESC", {"GK", "x' OR '1'='1"});
  EXPECT_EQ(other.recordCount(), 2);
  EXPECT_EQ(other.value("kurzbez").toString(), "M1");
  // The table still holds all three rows after the open.
  EXPECT_EQ(count(), 3);
}

TEST_F(DatasetTest, NavigationFollowsTheOrderAndStopsAtTheEnds) {
  QStringList seen;
  // next on the last row sets eof but keeps that row current, so recNo is 3 after the loop, not 4.
  for (ds.first(); !ds.eof(); ds.next()) seen << ds.fieldByName("KurzBez").asString();
  EXPECT_EQ(seen, QStringList({"D1", "E1", "M1"}));
  EXPECT_EQ(ds.recNo(), 3);
  ds.prior();
  EXPECT_EQ(ds.recNo(), 2);
  EXPECT_FALSE(ds.bof());
  ds.first();
  EXPECT_TRUE(ds.bof());
  // prior on the first row stays there: bof is set and recNo remains 1 instead of dropping to 0.
  ds.prior();
  EXPECT_EQ(ds.recNo(), 1);

  takeLog();
  // The field name matches regardless of case; the value does so only with Qt::CaseInsensitive.
  // The failed case-sensitive search that follows leaves the cursor on record 3.
  EXPECT_TRUE(ds.locate("kurzbez", "m1", Qt::CaseInsensitive));
  EXPECT_EQ(ds.fieldByName("ID").asInteger(), 3);
  EXPECT_FALSE(ds.locate("KurzBez", "m1"));
  EXPECT_EQ(ds.recNo(), 3);
  EXPECT_TRUE(ds.locate("ID", 2));
  // Only the two successful locates moved the cursor, each with one BeforeScroll and AfterScroll
  // pair; the failed search fired no hook.
  EXPECT_EQ(takeLog(), QStringList({"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll"}));
  EXPECT_THROW(ds.locate("Gibtsnicht", 1), SqlError);
}

TEST_F(DatasetTest, InsertPostRunsTheHooksInOrderAndReadsTheRowBack) {
  // OnNewRecord may fill fields of the new row; KursArt set here must reach the table with the
  // post.
  ds.onNewRecord = [this](Dataset& d) {
    log << "OnNewRecord";
    d.fieldByName("KursArt") = "GK";
  };
  ds.last();
  takeLog();
  // insert puts the new row before the current one: from the last row, record 3, the new row
  // becomes record 3 and M1 moves to 4. The new row is scrolled to between BeforeScroll and
  // AfterScroll, and OnNewRecord runs before AfterInsert.
  ds.insert();
  EXPECT_EQ(ds.state(), Dataset::dsInsert);
  EXPECT_EQ(ds.recNo(), 3);  // before the row that was current
  EXPECT_EQ(ds.recordCount(), 4);
  EXPECT_EQ(takeLog(), QStringList({"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}));
  // A row that was never stored has no old values.
  EXPECT_FALSE(ds.oldValue("KurzBez").isValid());

  // The quote, parenthesis and semicolon must reach the table verbatim, which shows the value is
  // bound and not spliced into the INSERT; the count of 4 shows no other statement ran.
  const QString hostile = "x'); DROP TABLE Kurse;--";
  ds.fieldByName("KurzBez") = hostile;
  ds.post();
  EXPECT_EQ(takeLog(), QStringList({"BeforePost", "AfterPost"}));
  EXPECT_EQ(ds.state(), Dataset::dsBrowse);
  // The key came from the database and the column default was applied.
  EXPECT_EQ(ds.value("ID").toInt(), 4);
  // The dataset never set Sichtbar; the '+' comes from the column DEFAULT, so the row must have
  // been read back after the insert.
  EXPECT_EQ(ds.value("Sichtbar").toString(), "+");
  EXPECT_EQ(stored(4), hostile);
  EXPECT_EQ(stored(4, "KursArt"), "GK");
  EXPECT_EQ(count(), 4);

  // append adds at the end regardless of the current row: after four rows the new one is record 5,
  // and SQLite gives it ID 5 as the next integer key.
  ds.append();
  ds.setValue("KurzBez", "Z9");
  ds.post();
  EXPECT_EQ(ds.recNo(), 5);
  EXPECT_EQ(stored(5), "Z9");
}

TEST_F(DatasetTest, EditKeepsTheOldValuesUntilThePost) {
  ds.locate("ID", 2);
  takeLog();
  QVariant oldSeenByHook;
  ds.beforePost = [&](Dataset& d) {
    log << "BeforePost";
    oldSeenByHook = d.oldValue("KurzBez");
  };
  // edit only fires BeforeEdit and AfterEdit; the buffer reaches the table on post, so stored(2)
  // is still E1 while value and oldValue differ.
  ds.edit();
  ds.fieldByName("KurzBez") = "E2";
  EXPECT_EQ(ds.value("KurzBez").toString(), "E2");
  EXPECT_EQ(ds.oldValue("kurzbez").toString(), "E1");
  EXPECT_EQ(ds.fieldByName("KurzBez").oldValue().toString(), "E1");
  EXPECT_EQ(stored(2), "E1");
  ds.post();
  EXPECT_EQ(takeLog(), QStringList({"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
  // BeforePost still sees the old value E1; after the post the posted value E2 becomes the old
  // value for the next edit.
  EXPECT_EQ(oldSeenByHook.toString(), "E1");
  EXPECT_EQ(stored(2), "E2");
  EXPECT_EQ(ds.oldValue("KurzBez").toString(), "E2");
}

TEST_F(DatasetTest, CancelDropsTheBufferAndANewRowReturnsToThePreviousRow) {
  ds.locate("ID", 2);
  ds.edit();
  ds.setValue("KurzBez", "weg");
  takeLog();
  // Cancelling an edit of a stored row needs no scroll, so only the cancel hooks fire and the
  // buffer returns to E1.
  ds.cancel();
  EXPECT_EQ(takeLog(), QStringList({"BeforeCancel", "AfterCancel"}));
  EXPECT_EQ(ds.value("KurzBez").toString(), "E1");
  EXPECT_EQ(stored(2), "E1");

  // The inserted row is placed at record 2; cancelling it removes the row and scrolls back to ID
  // 2, so the scroll hooks wrap AfterCancel and the record count falls back to 3.
  ds.insert();
  ds.setValue("KurzBez", "neu");
  takeLog();
  ds.cancel();
  EXPECT_EQ(takeLog(), QStringList({"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(ds.value("ID").toInt(), 2);
  EXPECT_EQ(count(), 3);
}

TEST_F(DatasetTest, BeforePostAbortKeepsTheEditAndWritesNothing) {
  ds.beforePost = [this](Dataset& d) {
    log << "BeforePost";
    // Throwing DatasetAbort is how a hook vetoes the post; here an empty KursArt vetoes it.
    if (d.fieldByName("KursArt").asString().isEmpty()) throw DatasetAbort();
  };
  ds.locate("ID", 1);
  ds.edit();
  ds.setValue("KurzBez", "D2");
  ds.setValue("KursArt", QVariant());
  takeLog();
  // The abort stops the post before the write: no AfterPost, the state stays dsEdit and the buffer
  // keeps D2 and the empty KursArt, while the table still holds D1 and GK.
  EXPECT_THROW(ds.post(), DatasetAbort);
  EXPECT_EQ(takeLog(), QStringList({"BeforePost"}));
  EXPECT_EQ(ds.state(), Dataset::dsEdit);
  EXPECT_EQ(ds.value("KurzBez").toString(), "D2");
  EXPECT_EQ(stored(1), "D1");
  EXPECT_EQ(stored(1, "KursArt"), "GK");
  // Moving away posts first, so the abort also stops the move.
  EXPECT_THROW(ds.next(), DatasetAbort);
  // The failed implicit post leaves the cursor on record 1.
  EXPECT_EQ(ds.recNo(), 1);

  // With KursArt filled the hook lets the post through, and the buffered D2 is written together
  // with LK.
  ds.setValue("KursArt", "LK");
  ds.post();
  EXPECT_EQ(stored(1), "D2");

  // The appended row has no KursArt, so the abort also holds an insert in dsInsert, and the table
  // keeps its three rows.
  ds.append();
  ds.setValue("KurzBez", "X");
  EXPECT_THROW(ds.post(), DatasetAbort);
  EXPECT_EQ(ds.state(), Dataset::dsInsert);
  EXPECT_EQ(count(), 3);
}

TEST_F(DatasetTest, ADatabaseErrorWhilePostingKeepsTheEdit) {
  ds.locate("ID", 3);
  ds.edit();
  ds.setValue("KurzBez", QVariant());  // NOT NULL
  // The NOT NULL violation surfaces as SqlError; the edit stays in dsEdit with its buffer, and
  // transactionDepth 0 shows that no transaction is left open.
  EXPECT_THROW(ds.post(), SqlError);
  EXPECT_EQ(ds.state(), Dataset::dsEdit);
  EXPECT_EQ(db.transactionDepth(), 0);

  // A row deleted behind the dataset's back is not silently lost.
  ds.setValue("KurzBez", "M2");
  // The row is deleted through the database directly, so the UPDATE for ID 3 matches no row; the
  // post must throw instead of reporting success, and the edit stays.
  db.execute("DELETE FROM Kurse WHERE ID = 3");
  EXPECT_THROW(ds.post(), SqlError);
  EXPECT_EQ(ds.state(), Dataset::dsEdit);
  EXPECT_EQ(count(), 2);
}

TEST_F(DatasetTest, RemoveDeletesByKeyAndMovesToTheNextRow) {
  ds.locate("ID", 2);
  takeLog();
  // Removing record 2 deletes ID 2 and makes the next row, ID 3, current; the scroll pair runs
  // between BeforeDelete and AfterDelete.
  ds.remove();
  EXPECT_EQ(takeLog(), QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(stored(2).isEmpty());
  EXPECT_EQ(ds.value("ID").toInt(), 3);
  EXPECT_EQ(ds.recordCount(), 2);

  // An abort from BeforeDelete leaves both the table and the loaded rows at two.
  ds.beforeDelete = [](Dataset&) { throw DatasetAbort(); };
  EXPECT_THROW(ds.remove(), DatasetAbort);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(ds.recordCount(), 2);
}

TEST_F(DatasetTest, ChangingTheKeyUpdatesTheRowFoundByItsOldKey) {
  ds.locate("ID", 3);
  ds.edit();
  // The UPDATE has to find the row by its old key 3 while writing 30, so afterwards no row with ID
  // 3 remains.
  ds.setValue("ID", 30);
  ds.setValue("KurzBez", "M3");
  ds.post();
  EXPECT_EQ(stored(30), "M3");
  EXPECT_TRUE(stored(3).isEmpty());
  EXPECT_EQ(ds.value("ID").toInt(), 30);
  // A second edit must find the row by its new key 30, so the dataset keeps the posted key as the
  // row's key.
  ds.edit();
  ds.setValue("KurzBez", "M4");
  ds.post();
  EXPECT_EQ(stored(30), "M4");
}

TEST_F(DatasetTest, FilterHidesRowsFromNavigationAndAfterPost) {
  // The filter runs on loaded records: only the GK rows D1 and M1 count, and locate cannot reach
  // E1 with ID 2 while it is hidden.
  ds.setFilter([](const kib::DatasetRecord& r) { return r.value("KursArt").toString() == "GK"; });
  EXPECT_EQ(ds.recordCount(), 2);
  QStringList seen;
  for (ds.first(); !ds.eof(); ds.next()) seen << ds.value("KurzBez").toString();
  EXPECT_EQ(seen, QStringList({"D1", "M1"}));
  EXPECT_FALSE(ds.locate("ID", 2));

  // A row changed so that the filter refuses it leaves the view after its
  // AfterPost has seen it as the current row.
  ds.first();
  QVariant postedId;
  ds.afterPost = [&](Dataset& d) { postedId = d.value("ID"); };
  ds.edit();
  ds.setValue("KursArt", "LK");
  // After the post D1 is LK: AfterPost still sees ID 1 as current, then the row leaves the view
  // and the next visible row, ID 3, becomes current.
  ds.post();
  EXPECT_EQ(postedId.toInt(), 1);
  EXPECT_EQ(ds.recordCount(), 1);
  EXPECT_EQ(ds.value("ID").toInt(), 3);

  // Removing the filter brings back all three rows; the cursor stays on ID 3.
  ds.setFilter(nullptr);
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(ds.value("ID").toInt(), 3);  // stays on its row
}

TEST_F(DatasetTest, MovingAwayPostsChangesAndDropsAnUntouchedNewRow) {
  ds.edit();
  ds.setValue("KurzBez", "D9");
  // next first posts the buffered D9 of record 1 and returns to browse state.
  ds.next();
  EXPECT_EQ(stored(1), "D9");
  EXPECT_EQ(ds.state(), Dataset::dsBrowse);

  // An appended row with no value set is dropped on moving away: neither the dataset nor the table
  // gains a row.
  ds.append();
  ds.first();
  EXPECT_EQ(ds.recordCount(), 3);
  EXPECT_EQ(count(), 3);
}

TEST_F(DatasetTest, RefreshRereadsAndKeepsTheCurrentRow) {
  ds.locate("ID", 3);
  // Both changes bypass the dataset, so it does not see them until refresh.
  db.execute("UPDATE Kurse SET KurzBez = 'M7' WHERE ID = 3");
  db.execute("INSERT INTO Kurse (KurzBez) VALUES ('A0')");
  takeLog();
  // refresh re-reads all rows, now 4 with the new A0 that got ID 4, and returns to ID 3, which now
  // reads M7; AfterRefresh comes before AfterScroll.
  ds.refresh();
  EXPECT_EQ(takeLog(), QStringList({"AfterRefresh", "AfterScroll"}));
  EXPECT_EQ(ds.recordCount(), 4);
  EXPECT_EQ(ds.value("KurzBez").toString(), "M7");
}

TEST_F(DatasetTest, EventsOffSkipsTheHooksButNotTheFilter) {
  ds.setFilter([](const kib::DatasetRecord& r) { return r.value("Sichtbar").toString() == "+"; });
  // With events disabled no hook fires, yet the filter still hides E1, whose Sichtbar is '-',
  // leaving 2 rows; the edit of record 1 is still written.
  ds.disableEvents();
  ds.first();
  ds.edit();
  ds.setValue("KurzBez", "D5");
  ds.post();
  ds.next();
  ds.enableEvents();
  EXPECT_TRUE(log.isEmpty()) << log.join(",").toStdString();
  EXPECT_EQ(ds.recordCount(), 2);
  EXPECT_EQ(stored(1), "D5");
}

TEST_F(DatasetTest, WritesOutsideEditAreRefused) {
  // setValue in browse state throws instead of starting an edit, and an unknown field name throws
  // too.
  EXPECT_THROW(ds.setValue("KurzBez", "x"), SqlError);
  EXPECT_THROW(ds.fieldByName("Gibtsnicht"), SqlError);
  // A dataset that was never opened refuses both edit and navigation.
  Dataset closed;
  EXPECT_THROW(closed.edit(), SqlError);
  EXPECT_THROW(closed.first(), SqlError);
}

TEST_F(DatasetTest, TableWithoutKeyColumnUsesTheRowid) {
  // Two identical rows and no key column: only the rowid tells them apart.
  db.exec("CREATE TABLE Notizen (Text TEXT); INSERT INTO Notizen VALUES ('a'); INSERT INTO Notizen VALUES ('a')");
  Dataset notes;
  // No key column is given, so the dataset has to address rows by rowid.
  notes.open(db, "Notizen", {});
  notes.last();
  notes.edit();
  notes.setValue("Text", "b");
  notes.post();
  // Only the second row by rowid changed, so rowid order reads "a" then "b".
  EXPECT_EQ(db.scalar("SELECT group_concat(Text, '') FROM (SELECT Text FROM Notizen ORDER BY rowid)").toString(), "ab");
  notes.first();
  // remove on the first row deletes just that row, although both held "a" when loaded.
  notes.remove();
  EXPECT_EQ(db.scalar("SELECT group_concat(Text, '') FROM Notizen").toString(), "b");
}

// Many removals leave gaps that are closed now and then; rows hidden by a
// filter meanwhile, and rows inserted between gaps, must keep their order.
// A plain list of IDs does what the dataset must show after each step.
TEST(DatasetRemovals, ManyRemovalsAtTheEndsAndInTheMiddleKeepTheOrder) {
  QTemporaryDir dir;
  SqlDb db;
  db.open(dir.filePath("z.db3"), {}, SqlDb::OpenMode::ReadWriteCreate);
  db.exec("CREATE TABLE Zeilen (ID INTEGER PRIMARY KEY, N INTEGER)");
  QList<int> erwartet;
  {
    // All 120 inserts run in one transaction, committed before the dataset opens.
    kib::SqlTransaction ta(db);
    for (int i = 1; i <= 120; ++i) {
      // ?1 binds the single value to both ID and N, so N equals ID in every row.
      db.execute("INSERT INTO Zeilen VALUES (?1, ?1)", {i});
      erwartet << i;
    }
    ta.commit();
  }
  Dataset ds;
  ds.open(db, "Zeilen", "ID", {}, "ID");
  // Walks the visible rows from the front, then locates the previous current row again, so
  // checking the view does not move the cursor for the next steps.
  auto gezeigt = [&ds] {
    const QVariant aktuell = ds.value("ID");
    QList<int> ids;
    for (ds.first(); !ds.eof(); ds.next()) ids << ds.value("ID").toInt();
    if (aktuell.isValid()) ds.locate("ID", aktuell);
    return ids;
  };
  // Reads the IDs straight from the table in key order, past the dataset.
  auto gespeichert = [&db] {
    QList<int> ids;
    for (const QVariantList& r : db.query("SELECT ID FROM Zeilen ORDER BY ID").rows) ids << r[0].toInt();
    return ids;
  };
  enum Wo { vorn, hinten, mitte };
  struct Schritt {
    Wo wo;
    int anzahl;
  };
  // Enough removals that the gaps are closed at least once on the way.
  for (const Schritt s : {Schritt{vorn, 45}, Schritt{hinten, 20}, Schritt{mitte, 15}}) {
    for (int k = 0; k < s.anzahl; ++k) {
      int stelle = 0;
      if (s.wo == hinten) {
        ds.last();
        stelle = static_cast<int>(erwartet.size()) - 1;
      } else if (s.wo == mitte) {
        // For the middle the index is size / 2: with 55 rows left it is 27, which is recNo 28
        // because recNo counts from 1.
        stelle = static_cast<int>(erwartet.size()) / 2;
        ds.setRecNo(stelle + 1);
      } else {
        ds.first();
      }
      ASSERT_EQ(ds.value("ID").toInt(), erwartet[stelle]) << s.wo << k;
      ds.remove();
      erwartet.removeAt(stelle);
      // The next row is current, or the new last one after the last.
      if (!erwartet.isEmpty()) {
        // After a removal the following row is current; after removing the last row the new last
        // row is, which min(stelle, size - 1) expresses.
        EXPECT_EQ(ds.value("ID").toInt(), erwartet[std::min<int>(stelle, erwartet.size() - 1)]) << s.wo << k;
      }
    }
    EXPECT_EQ(gezeigt(), erwartet) << s.wo;
  }
  EXPECT_EQ(gespeichert(), erwartet);

  // Hidden rows come back in their place; removed ones never do.
  ds.setFilter([](const kib::DatasetRecord& r) { return r.value("N").toInt() % 2 == 0; });
  QList<int> gerade;
  for (const int id : erwartet)
    if (id % 2 == 0) gerade << id;
  EXPECT_EQ(gezeigt(), gerade);
  ds.first();
  // first is the smallest visible even ID; removing it must also take it out of the unfiltered
  // list.
  ds.remove();
  erwartet.removeOne(gerade.takeFirst());
  EXPECT_EQ(gezeigt(), gerade);
  ds.setFilter(nullptr);
  EXPECT_EQ(gezeigt(), erwartet);

  // A new row goes before the current one, between the remaining rows.
  ds.setRecNo(3);
  ds.insert();
  ds.setValue("ID", 1000);
  ds.setValue("N", 1000);
  ds.post();
  erwartet.insert(2, 1000);
  EXPECT_EQ(gezeigt(), erwartet);
  EXPECT_EQ(ds.recNo(), 3);
  ds.next();
  EXPECT_EQ(ds.value("ID").toInt(), erwartet[3]);

  // Everything left, row by row from the front.
  while (!ds.isEmpty()) {
    ds.first();
    ds.remove();
  }
  EXPECT_TRUE(gespeichert().isEmpty());
  EXPECT_EQ(ds.recNo(), 0);
}

// A row read back after a post shows what the table stored, also where the
// stored text differs from the held one only a little or in its type.
TEST_F(DatasetTest, ReadBackAfterPostShowsTheStoredTextsNotTheHeldOnes) {
  // After an update that names KursArt, the trigger upper-cases KurzBez and copies KursArt into
  // Sichtbar as text through || '', so the stored row differs from what the dataset held.
  db.exec(
      "CREATE TRIGGER gross AFTER UPDATE OF KursArt ON Kurse BEGIN "
      "UPDATE Kurse SET KurzBez = upper(KurzBez), Sichtbar = NEW.KursArt || '' WHERE ID = NEW.ID; END");
  const struct {
    const char* kursArt;
    const char* kurzBez;
    QVariant sichtbar;
  } cases[] = {
      {"LK", "D1", QVariant(QString("LK"))},
      {"gk", "D1", QVariant(QString("gk"))},
      {"", "D1", QVariant(QString(""))},
  };
  ds.locate("ID", 1);
  ds.edit();
  ds.setValue("KurzBez", "d1");
  ds.post();
  // The test expects d1 here, so this post must not fire the trigger, which runs only when KursArt
  // is among the updated columns.
  EXPECT_EQ(ds.value("KurzBez").toString(), "d1");
  // Each case changes KursArt, the trigger fires, and the read-back must show D1 and Sichtbar
  // equal to KursArt as a non-null string, the empty one included.
  for (const auto& c : cases) {
    ds.edit();
    ds.setValue("KursArt", c.kursArt);
    ds.post();
    EXPECT_EQ(ds.value("KurzBez").toString(), c.kurzBez) << c.kursArt;
    EXPECT_EQ(ds.value("Sichtbar"), c.sichtbar) << c.kursArt;
    EXPECT_FALSE(ds.value("Sichtbar").toString().isNull()) << c.kursArt;
  }
}

namespace {

// Every row of `ds` as a fresh dataset over the same table reads it: the
// same values of the same types, an empty text not a null one.
void ExpectAsStored(const Dataset& ds, SqlDb& db, const QString& what) {
  Dataset fresh;
  // Ordered by rowid, so callers open ds in rowid order too and row r of both datasets is the same
  // table row.
  fresh.open(db, ds.tableName(), ds.keyColumn(), {}, "rowid");
  ASSERT_EQ(ds.recordCount(), fresh.recordCount()) << qPrintable(what);
  for (int r = 0; r < fresh.recordCount(); ++r)
    for (int c = 0; c < fresh.fieldCount(); ++c) {
      const QVariant shown = ds.displayValue(r, c), stored = fresh.displayValue(r, c);
      const QString where = what + " " + fresh.fieldNames()[c] + " row " + QString::number(r);
      // QString treats a null and an empty string as equal, so after type and value the nullness
      // of text values is compared separately.
      EXPECT_EQ(shown.typeId(), stored.typeId()) << qPrintable(where);
      EXPECT_EQ(shown, stored) << qPrintable(where);
      if (stored.typeId() == QMetaType::QString) {
        EXPECT_EQ(shown.toString().isNull(), stored.toString().isNull()) << qPrintable(where);
      }
    }
}

}  // namespace

// A posted row shows what the table stored — defaults, the assigned rowid,
// the columns' type affinity, what a trigger changed — whether the dataset
// knows it from what it bound or has to read it back.
TEST(DatasetWrittenRows, ShowWhatAFreshReadOfTheTableShows) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  SqlDb db;
  db.open(dir.filePath("w.db3"), {}, SqlDb::OpenMode::ReadWriteCreate);
  // W covers each type affinity, a column without type, text defaults, CURRENT_DATE and a NOT NULL
  // column whose ON CONFLICT REPLACE stores the default instead of null. U has a unique column, D
  // a descending integer key, L no key column and P a trigger that rewrites Txt after an insert.
  db.exec(
      "CREATE TABLE W (ID INTEGER PRIMARY KEY, Txt TEXT, Num NUMERIC, Ganz INTEGER, Gleit REAL, Roh BLOB, Ohne, "
      "Vorgabe TEXT DEFAULT 'v', Pflicht TEXT NOT NULL ON CONFLICT REPLACE DEFAULT 'p', Zeit TEXT DEFAULT "
      "CURRENT_DATE);"
      "CREATE TABLE U (ID INTEGER PRIMARY KEY, Code TEXT UNIQUE, Txt TEXT);"
      "CREATE TABLE D (ID INTEGER PRIMARY KEY DESC, Txt TEXT);"
      "CREATE TABLE L (Name TEXT, Txt TEXT);"
      "CREATE TABLE P (ID INTEGER PRIMARY KEY, Txt TEXT);"
      "CREATE TRIGGER PGross AFTER INSERT ON P BEGIN UPDATE P SET Txt = upper(NEW.Txt) WHERE ID = NEW.ID; END;");
  using Values = QList<std::pair<QString, QVariant>>;
  // Each case sets these values on one appended row; they mix types that do and do not match the
  // column affinities, nulls against defaults, and edge numbers and characters.
  const struct {
    const char* table;
    const char* key;
    Values values;
  } cases[] = {
      {"W", "ID", {{"Txt", "O'Brien sagt \"ja\"; --"}}},
      {"W",
       "ID",
       {{"Txt", ""},
        {"Num", "12"},
        {"Ganz", "7"},
        {"Gleit", 3},
        {"Roh", QByteArray("a\0b", 3)},
        {"Ohne", "5"},
        {"Vorgabe", QVariant()},
        {"Pflicht", QVariant()},
        {"Zeit", "heute"}}},
      {"W",
       "ID",
       {{"Txt", 42},
        {"Num", 1.0},
        {"Ganz", 2.0},
        {"Gleit", -0.0},
        {"Roh", QByteArray()},
        {"Ohne", -0.0},
        {"Vorgabe", "a"},
        {"Pflicht", "b"},
        {"Zeit", "c"}}},
      {"W",
       "ID",
       {{"Txt", QString()},
        {"Num", 1.5},
        {"Ganz", true},
        {"Gleit", 2.5},
        {"Roh", "Text"},
        {"Ohne", 5},
        {"Vorgabe", QString::fromUtf8("Müller")},
        {"Pflicht", "p2"},
        {"Zeit", QDate(2024, 8, 1)}}},
      {"W",
       "ID",
       {{"ID", 100},
        {"Txt", QString(QChar(0xD800))},
        {"Num", QVariant()},
        {"Ganz", std::numeric_limits<qulonglong>::max()},
        {"Gleit", std::numeric_limits<double>::quiet_NaN()},
        {"Ohne", QString::fromUtf8("a\0b", 3)},
        {"Vorgabe", 1.5},
        {"Pflicht", 7},
        {"Zeit", QVariant()}}},
      // SQLite reads either of these two characters back as U+FFFD.
      {"W", "ID", {{"Txt", QString::fromUtf16(u"a\uFFFEb")}, {"Ohne", QString(QChar(0xFFFF))}}},
      {"U", "ID", {{"Txt", "t"}}},
      {"D", "", {{"Txt", "d"}}},
      {"L", "", {{"Name", "n"}, {"Txt", "t"}}},
      {"P", "ID", {{"Txt", "klein"}}},
  };
  for (const auto& c : cases) {
    // The label is the table name and the case's index in the array.
    const QString what = QString(c.table) + " " + QString::number(&c - cases);
    Dataset ds;
    // D and L are opened with an empty key, so rows are addressed by rowid.
    ds.open(db, c.table, c.key, {}, "rowid");
    ds.append();
    for (const auto& [column, value] : c.values) ds.setValue(column, value);
    ds.post();
    ExpectAsStored(ds, db, what + " inserted");

    // The same values written over a row of the table's defaults.
    db.execute("INSERT INTO " + QString(c.table) + " DEFAULT VALUES");
    ds.refresh();
    ds.last();
    ds.edit();
    for (const auto& [column, value] : c.values)
      if (column != "ID") ds.setValue(column, value);
    ds.post();
    ExpectAsStored(ds, db, what + " updated");

    // The row is found again by the rowid the dataset keeps for it.
    ds.refresh();
    // After refresh the cursor is still on the last row, which the dataset found again by the
    // rowid it keeps for it.
    EXPECT_EQ(ds.recNo(), ds.recordCount()) << qPrintable(what);
    ds.remove();
    ExpectAsStored(ds, db, what + " removed");
  }

  // A new key moves the row to another rowid, which a refresh finds.
  Dataset ds;
  // In W the INTEGER PRIMARY KEY column is the rowid itself, so a new ID moves the row to rowid
  // 5000, still the largest and so still the last in rowid order.
  ds.open(db, "W", "ID", {}, "rowid");
  ds.last();
  const int recNo = ds.recNo();
  ds.edit();
  ds.setValue("ID", 5000);
  ds.post();
  ExpectAsStored(ds, db, "new key");
  ds.refresh();
  EXPECT_EQ(ds.recNo(), recNo);
  EXPECT_EQ(ds.value("ID").toInt(), 5000);
}

// A commit of another connection between loading and posting: the posted
// row shows what that connection stored in the columns the post did not
// write, also for a row posted after another one. Written by its rowid
// alone and in a transaction by a key that may name several rows; the
// other writer a connection of this program or another program.
TEST(DatasetWrittenRows, ShowWhatAnotherConnectionCommittedSinceTheLoad) {
  const struct {
    const char* what;
    const char* key;
    bool otherProgram;
  } cases[] = {
      {"by rowid, second connection", "ID", false},
      {"by rowid, other program", "ID", true},
      {"by a text key, second connection", "Code", false},
      {"by a text key, other program", "Code", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("k.db3");
    SqlDb db;
    db.open(file, {}, SqlDb::OpenMode::ReadWriteCreate);
    db.exec(
        "CREATE TABLE K (ID INTEGER PRIMARY KEY, Code TEXT, KurzBez TEXT, LehrerKrz TEXT);"
        "INSERT INTO K VALUES (1, 'a', 'D1', 'MUE');"
        "INSERT INTO K VALUES (2, 'b', 'E1', 'SCH');");
    Dataset ds;
    // The dataset loads before the other writer commits, so it holds the old LehrerKrz values.
    ds.open(db, "K", c.key, {}, "ID");
    // Changes only LehrerKrz, a column the posts below never write.
    const QString sql = "UPDATE K SET LehrerKrz = 'NEU' || ID";
    if (c.otherProgram) {
      kibtest::OtherProgramWrites(file, sql);
    } else {
      SqlDb other;
      other.open(file);
      other.exec(sql);
    }
    for (int id : {1, 2}) {
      ASSERT_TRUE(ds.locate("ID", id));
      ds.edit();
      ds.setValue("KurzBez", "neu");
      // The post writes KurzBez alone; the read-back must bring in the committed LehrerKrz, NEU1
      // and then NEU2, for the second row as well as the first.
      ds.post();
      EXPECT_EQ(ds.value("LehrerKrz").toString(), "NEU" + QString::number(id));
      EXPECT_EQ(ds.value("KurzBez").toString(), "neu");
    }
    ExpectAsStored(ds, db, c.what);
  }
}
