// The course and course-choice grids as a user drives them: cells typed one
// after another only fill the row; the storage rules see the row once, when
// the user leaves it, and Esc drops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include "core/base/Messages.h"
#include "platform/DatasetModel.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/WidgetDriver.h"

using namespace kurstest;

namespace {

void Verarbeite() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Taste(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  Verarbeite();
}

class GridZeilen : public KursPlan {
 protected:
  // A grid over `q` with the columns `spalten`, the way a window shows it.
  void Zeige(kib::Dataset& q, const QStringList& spalten) {
    model = std::make_unique<kib::DatasetModel>(&q);
    model->setColumns(spalten);
    grid = std::make_unique<kib::KibGrid>();
    grid->setSourceModel(model.get());
    grid->setEditable(true);
    grid->resize(900, 300);
    grid->show();
    Verarbeite();
    // Every post of the row is counted on its way through the rules.
    auto regel = q.beforePost;
    q.beforePost = [this, regel](kib::Dataset& d) {
      ++posts;
      regel(d);
    };
  }

  // Types `text` into a cell and ends the cell with `taste` (the key goes
  // to the cell's editor, as it does for a user).
  void Tippe(int row, const QString& spalte, const QString& text, int taste) {
    QTableView* v = grid->view();
    const QModelIndex i = v->model()->index(row, model->columnOf(spalte));
    v->setCurrentIndex(i);
    v->edit(i);
    auto* editor = qobject_cast<QLineEdit*>(grid->focusWidget());
    ASSERT_NE(editor, nullptr) << spalte.toStdString();
    editor->setText(text);
    Taste(editor, taste);
  }

  int Zeilen(const QString& table) { return Wert("SELECT COUNT(*) FROM " + table).toInt(); }

  std::unique_ptr<kib::DatasetModel> model;
  std::unique_ptr<kib::KibGrid> grid;
  int posts = 0;
};

}  // namespace

// A new row typed cell by cell (Enter inside the row only ends the cell)
// is posted once, when the user clicks into another row: no message about
// the cells still empty, one written row, and for a choice one protocol
// line and one booking.
TEST_F(GridZeilen, NewRowIsPostedOnceWhenTheUserLeavesIt) {
  struct Fall {
    const char* tabelle;
    kib::Dataset* q;
    QStringList spalten;
    QList<QPair<QString, QString>> zellen;
    int protokoll;
    const char* gespeichert;  // the new row (ID 6) as stored
  };
  const QList<Fall> faelle = {
      {"Kurse",
       &dm.qryKurse,
       {"KurzBez", "FachKrz", "KursArt", "ASDJahrgang", "Jahrgaenge"},
       {{"KurzBez", "Ph-1"}, {"FachKrz", "M"}, {"KursArt", "WP"}},
       0,
       "SELECT KurzBez || '/' || FachKrz || '/' || KursArt || '/' || Fach_ID FROM Kurse WHERE ID = 6"},
      {"KursWahlen",
       &dm.qryKursWahlen,
       {"Klasse", "Nachname", "Vorname", "W1", "W2", "W3", "ZW"},
       {{"Klasse", "7c"}, {"Nachname", "Berg"}, {"Vorname", "Ole"}, {"W1", "1"}},
       1,
       "SELECT Schueler_ID || '/' || W1 || '/' || KursArt || '/' || KursFach FROM KursWahlen WHERE ID = 6"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.tabelle);
    Erzeuge();
    posts = 0;
    main.buchungen.clear();
    ASSERT_TRUE(dm.OpenQryKib(QStringLiteral("SELECT * FROM ") + f.tabelle, {}, "ORDER BY ID", *f.q));
    Zeige(*f.q, f.spalten);
    const int vorher = Zeilen(f.tabelle);
    kibtest::DialogScript script;  // any message fails the test

    f.q->append();
    const int neu = f.q->currentRow();
    for (const auto& [spalte, text] : f.zellen) Tippe(neu, spalte, text, Qt::Key_Return);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(Zeilen(f.tabelle), vorher);

    kibtest::ClickCell(grid->view(), 0, 0);
    Verarbeite();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(script.shown().size(), 0);
    EXPECT_EQ(f.q->state(), kib::Dataset::dsBrowse);
    EXPECT_EQ(Zeilen(f.tabelle), vorher + 1);
    EXPECT_EQ(Protokoll().size(), f.protokoll);
    EXPECT_EQ(main.buchungen.size(), f.protokoll);
    EXPECT_EQ(Wert(f.gespeichert).toString(), f.protokoll ? "106/1/WP/BI" : "Ph-1/M/WP/11");
    if (f.protokoll) {
      EXPECT_EQ(Protokoll()[0].left(24), U("Kurswahlen: Neuaufnahme:"));
    }
    grid.reset();
    model.reset();
  }
}

// Esc drops the new row, whether the cell's editor is still open or the
// cell was already ended; nothing is written and no rule complains.
TEST_F(GridZeilen, EscLeavesNoRow) {
  ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM Kurse", {}, "ORDER BY ID", dm.qryKurse));
  Zeige(dm.qryKurse, {"KurzBez", "FachKrz", "KursArt"});
  kibtest::DialogScript script;
  const int zeilen = model->rowCount();

  dm.qryKurse.append();
  Tippe(dm.qryKurse.currentRow(), "KurzBez", "Ph-1", Qt::Key_Escape);
  EXPECT_EQ(model->rowCount(), zeilen);

  dm.qryKurse.append();
  Tippe(dm.qryKurse.currentRow(), "KurzBez", "Ph-1", Qt::Key_Return);
  EXPECT_EQ(model->rowCount(), zeilen + 1);
  Taste(grid->view(), Qt::Key_Escape);
  EXPECT_EQ(model->rowCount(), zeilen);

  EXPECT_EQ(dm.qryKurse.state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(posts, 0);
  EXPECT_EQ(Zeilen("Kurse"), 5);
  EXPECT_EQ(script.shown().size(), 0);
}

// A row the rules refuse keeps the cursor: the user is back on it after
// the message, with the values typed, and can correct it.
TEST_F(GridZeilen, RefusedRowKeepsTheCursor) {
  ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM Kurse", {}, "ORDER BY ID", dm.qryKurse));
  Zeige(dm.qryKurse, {"KurzBez", "FachKrz", "KursArt"});
  dm.qryKurse.append();
  const int neu = dm.qryKurse.currentRow();
  Tippe(neu, "KurzBez", "Ph-1", Qt::Key_Return);
  {
    kibtest::DialogScript script({mrOk});
    kibtest::ClickCell(grid->view(), 0, 0);
    Verarbeite();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Das Feld <Fach> darf nicht leer bleiben!"));
  }
  EXPECT_EQ(grid->view()->currentIndex().row(), neu);
  EXPECT_EQ(dm.qryKurse.state(), kib::Dataset::dsInsert);
  Tippe(neu, "FachKrz", "M", Qt::Key_Return);
  Tippe(neu, "KursArt", "WP", Qt::Key_Return);  // Enter at the row's end posts it
  EXPECT_EQ(dm.qryKurse.state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(Zeilen("Kurse"), 6);
  EXPECT_EQ(posts, 2);
}
