#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibGrid.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"

namespace {

QString Row(std::initializer_list<const char*> cells) {
  QStringList l;
  for (const char* c : cells) l << QString::fromUtf8(c);
  return l.join(SpaltenTrenner);
}

// Built on first use: the column separator is a global of another unit.
const QStringList& Klassen() {
  static const QStringList l = {Row({"5a", "Klasse 5a", "MEI"}), Row({"5b", "Klasse 5b", "SCH"}),
                                Row({"5ab", "Kurs 5ab", "KOL"})};
  return l;
}
const QString kKopf = QStringLiteral("Kürzel; Bez. ;KL");

// Drives the chooser instead of showing it; restores the previous driver.
class Driver {
 public:
  explicit Driver(std::function<void(TFAusWahl&)> f) {
    m_handler.emplace([this, f = std::move(f)](TFAusWahl& w) {
      ++calls;
      f(w);
    });
  }
  int calls = 0;

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

}  // namespace

// --- rules without a window --------------------------------------------------

TEST(AuswahlTabelle, HeaderItemsAreTrimmedAndRowsSplitIntoCells) {
  const TAuswahlTabelle t(Klassen(), kKopf);
  ASSERT_EQ(t.SpaltenAnzahl(), 3);
  EXPECT_EQ(t.Kopf(1), QString::fromUtf8("Kürzel"));
  EXPECT_EQ(t.Kopf(2), QStringLiteral("Bez."));
  ASSERT_EQ(t.ZeilenAnzahl(), 3);
  EXPECT_EQ(t.Zelle(1, 0), QStringLiteral("2"));  // running number from 1
  EXPECT_EQ(t.Zelle(1, 2), QStringLiteral("Klasse 5b"));
  EXPECT_EQ(t.Zelle(2, 3), QStringLiteral("KOL"));
  EXPECT_EQ(t.Zelle(2, 4), QString());  // beyond the header

  // An empty header is one column; a list without rows shows one empty row.
  const TAuswahlTabelle leer{QStringList(), QString()};
  EXPECT_EQ(leer.SpaltenAnzahl(), 1);
  EXPECT_EQ(leer.ZeilenAnzahl(), 1);
  EXPECT_TRUE(leer.IstLeer());
  EXPECT_EQ(leer.Zelle(0, 0), QString());
}

TEST(AuswahlTabelle, QuotesProtectTheSeparatorInsideACell) {
  const QString row = QStringLiteral("x") + SpaltenTrenner + QStringLiteral("\"a") + SpaltenTrenner +
                      QStringLiteral("b\"") + SpaltenTrenner + QStringLiteral("y");
  EXPECT_EQ(AuswahlZelle(row, 1), QStringLiteral("x"));
  EXPECT_EQ(AuswahlZelle(row, 2), QStringLiteral("a") + SpaltenTrenner + QStringLiteral("b"));
  EXPECT_EQ(AuswahlZelle(row, 3), QStringLiteral("y"));
  EXPECT_EQ(AuswahlZelle(row, 4), QString());
  // A row ending in the separator has no extra cell.
  EXPECT_EQ(AuswahlZelle(QStringLiteral("k") + SpaltenTrenner, 1), QStringLiteral("k"));
  EXPECT_EQ(AuswahlZelle(QStringLiteral("   "), 1), QString());
}

TEST(AuswahlRegeln, PreselectionMarksWholeKeysOnly) {
  const TAuswahlTabelle t(Klassen(), kKopf);
  struct Case {
    const char* text;
    bool mehrfach;
    QList<int> rows;
  } cases[] = {
      {"5a;5b", true, {0, 1}},    // never 5ab
      {"5ab, 5a", true, {0, 2}},  // detected separator, blanks around items
      {"5b — Klasse 5b", true, {1}},
      {"5A", true, {}},  // exact letter case
      {"  ", true, {}},
      {" 5b ", false, {1}},
      {"5", false, {}},
      {"5A", false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkiereAuswahlZeilen(t, 1, QString::fromUtf8(c.text), c.mehrfach), c.rows) << c.text;
  // The key column of the list dialog may be another column.
  EXPECT_EQ(MarkiereAuswahlZeilen(t, 3, QStringLiteral("KOL;MEI"), true), (QList<int>{0, 2}));
}

TEST(AuswahlRegeln, TypingLeadsToTheExactKeyElseTheFirstBeginningWithIt) {
  const TAuswahlTabelle t(Klassen(), kKopf);
  const struct {
    const char* text;
    QList<int> folge;
    int row;
  } cases[] = {
      {"5ab", {}, 2}, {"5a", {2, 1, 0}, 0},                       // the exact key wins over one shown earlier
      {"5", {}, 0},   {"5", {1, 2, 0}, 1},                        // the first in the shown order
      {" 5A", {}, 0}, {"5AB", {}, 2},                             // any letter case
      {"6", {}, -1},  {"  ", {}, -1},       {"5ab", {0, 1}, -1},  // not shown
  };
  for (const auto& c : cases) EXPECT_EQ(SucheAuswahlZeile(t, 1, QString::fromUtf8(c.text), c.folge), c.row) << c.text;
  EXPECT_EQ(SucheAuswahlZeile(t, 3, QStringLiteral("ko"), {}), 2);  // another key column
  EXPECT_EQ(SucheAuswahlZeile(TAuswahlTabelle({}, kKopf), 1, QStringLiteral("5"), {}), -1);
}

TEST(AuswahlRegeln, ResultOfTheDialogByMode) {
  const TAuswahlTabelle t(Klassen(), kKopf);
  const QString sep = SpaltenTrenner;
  struct Case {
    bool mehrfach;
    int modus;
    int zeile;
    QList<int> markiert;
    QString expected;
  } cases[] = {
      {false, -3, 1, {}, Klassen()[1]},
      {false, -2, 1, {}, QStringLiteral("1")},
      {false, -1, 2, {}, QStringLiteral("5ab")},
      {false, 0, 0, {}, "5a" + sep + "Klasse 5a" + sep + "MEI" + sep},
      {false, -1, -1, {}, QString()},  // no current row
      {false, -3, 7, {}, QString()},   // outside the list
      {true, 0, 0, {2, 0}, QStringLiteral("0;2;")},
      {true, 1, 0, {1}, QStringLiteral("5b;")},
      {true, 2, 0, {}, QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AuswahlErgebnis(t, c.mehrfach, c.modus, c.zeile, c.markiert), c.expected)
        << c.mehrfach << " " << c.modus << " " << c.zeile;

  const TAuswahlTabelle padded({QStringLiteral(" 7 ") + sep + QStringLiteral("x")}, QStringLiteral("a;b"));
  EXPECT_EQ(AuswahlErgebnis(padded, true, 1, -1, {0}), QStringLiteral(" 7 ;"));
  EXPECT_EQ(AuswahlErgebnis(padded, true, 2, -1, {0}), QStringLiteral("7;"));

  // The one row of an empty list stands for nothing.
  const TAuswahlTabelle leer(QStringList(), kKopf);
  for (int modus : {-3, -2, -1, 0}) EXPECT_EQ(AuswahlErgebnis(leer, false, modus, 0, {}), QString()) << modus;
}

TEST(AuswahlRegeln, ValuesOfTheListDialogSkipEmptyOnes) {
  const QString sep = SpaltenTrenner;
  const QStringList liste{"a" + sep + sep + "c", " b " + sep + "y" + sep + "z"};
  const TAuswahlTabelle t(liste, QStringLiteral("1;2;3"));
  struct Case {
    bool mehrfach;
    int modus;
    int key;
    QStringList expected;
  } cases[] = {
      {true, 0, 1, {"0", "1"}}, {true, 1, 1, {"a", " b "}},
      {true, 2, 1, {"a", "b"}}, {true, 3, 1, {"a" + sep + "c", " b " + sep + "y" + sep + "z"}},
      {true, 1, 2, {"y"}},  // key column 2: the empty cell of row 1 gives nothing
      {false, 0, 3, {"c"}},     {false, 5, 1, {"a", "c"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AuswahlListeWerte(t, c.key, c.mehrfach, c.modus, 0, {0, 1}), c.expected) << c.mehrfach << " " << c.modus;
}

// --- the window, driven through its slots --------------------------------------

TEST(AuswahlFenster, GridColumnsFollowTheColumnSets) {
  TFAusWahl w(Klassen(), QStringLiteral("Test"), kKopf, true, false, 1, {2}, {3}, {3}, {2});
  kib::KibGrid* g = w.Grid();
  EXPECT_EQ(g->columnKeys(), (QStringList{"CB", "Nr", "S1", "S2", "S3"}));
  EXPECT_EQ(g->headerText("Nr"), QStringLiteral("#"));
  EXPECT_EQ(g->headerText("S1"), QString::fromUtf8("Kürzel"));
  EXPECT_TRUE(g->columnOptions("CB").checkBox);
  EXPECT_EQ(g->columnOptions("Nr").sortKind, kib::GridSortKind::Number);
  EXPECT_TRUE(g->columnOptions("Nr").alignment & Qt::AlignRight);
  EXPECT_EQ(g->columnOptions("S2").sortKind, kib::GridSortKind::Date);
  EXPECT_EQ(g->columnOptions("S3").sortKind, kib::GridSortKind::Number);
  EXPECT_TRUE(g->columnOptions("S3").alignment & Qt::AlignRight);
  EXPECT_TRUE(g->columnOptions("S2").alignment & Qt::AlignHCenter);
  EXPECT_TRUE(w.PAuswahl()->isHidden());  // no preselection field with multiple choice
  EXPECT_EQ(w.Hinweis(-1, "S1"), QStringLiteral("Klicken: Auf Spaltentitel sortieren"));
  EXPECT_EQ(w.Hinweis(0, "S1"), QStringLiteral("Klicken: Markierung umkehren"));
  EXPECT_EQ(w.Hinweis(0, "Nr"), QStringLiteral("Verschieben"));
  EXPECT_GE(w.width(), 225);

  TFAusWahl single(Klassen(), QStringLiteral("Test"), kKopf, false, true, 1, {}, {}, {}, {});
  EXPECT_EQ(single.Grid()->columnKeys(), (QStringList{"Nr", "S1", "S2", "S3"}));
  EXPECT_TRUE(single.BAuswahl()->isHidden());  // display only
  EXPECT_TRUE(single.BAuswahl()->toolTip() == QString::fromUtf8("Dialog beenden - Auswahl  übernehmen"));
}

TEST(AuswahlFenster, SortingKeepsEachRowOnItsListItem) {
  TFAusWahl w(Klassen(), QStringLiteral("Test"), kKopf, false, false, 1, {}, {}, {}, {});
  ASSERT_TRUE(w.Grid()->sortBy("Nr", Qt::DescendingOrder));
  // The row with running number 1 is now shown last; make it current.
  const int last = w.Grid()->visibleRowCount() - 1;
  ASSERT_EQ(w.Grid()->sourceRowAt(last), 0);
  ASSERT_TRUE(w.SetAktuelleZeile(w.Grid()->sourceRowAt(last)));
  EXPECT_EQ(AuswahlErgebnis(w.Tabelle(), false, -2, w.AktuelleZeile(), {}), QStringLiteral("0"));
  EXPECT_EQ(AuswahlErgebnis(w.Tabelle(), false, -1, w.AktuelleZeile(), {}), QStringLiteral("5a"));
}

TEST(AuswahlFenster, ClicksTickRowsAndTheMenuActsOnAllRows) {
  TFAusWahl w(Klassen(), QStringLiteral("Test"), kKopf, true, false, 1, {}, {}, {}, {});
  w.ZelleGeklickt(1, "S2");
  EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{1}));
  EXPECT_EQ(w.Grid()->selectedSourceRows(), (QList<int>{1}));  // the selection follows the ticks
  w.ZelleGeklickt(1, "S1");
  EXPECT_TRUE(w.MarkierteZeilen().isEmpty());
  w.ZelleGeklickt(2, "Nr");  // the running number does not tick
  EXPECT_TRUE(w.MarkierteZeilen().isEmpty());

  // With several rows selected a click ticks them all.
  w.Grid()->selectSourceRows({0, 2});
  w.ZelleGeklickt(2, "S1");
  EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{0, 2}));

  w.MarkierungenUmkehren();
  EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{1}));
  w.AlleMarkieren();
  EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{0, 1, 2}));
  w.KeineMarkieren();
  EXPECT_TRUE(w.MarkierteZeilen().isEmpty());

  // Space ticks the current row.
  ASSERT_TRUE(w.SetAktuelleZeile(2));
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(w.Grid()->view(), &space);
  EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{2}));
  // Ticked rows are drawn in the selection colour, the others white.
  EXPECT_EQ(w.Grid()->cellStyle(2, "S1").background, w.Grid()->selectionColor());
  EXPECT_EQ(w.Grid()->cellStyle(0, "S1").background, QColor(Qt::white));
}

TEST(AuswahlFenster, FilterHidesRowsAndClearingShowsThemAgain) {
  TFAusWahl w(Klassen(), QStringLiteral("Test"), kKopf, false, false, 1, {}, {}, {}, {});
  w.FilternUmschalten();
  EXPECT_TRUE(w.Grid()->isFilterRowVisible());
  ASSERT_TRUE(w.Grid()->setFilterText("S3", QStringLiteral("sch")));
  EXPECT_EQ(w.Grid()->visibleRowCount(), 1);
  EXPECT_EQ(w.Grid()->sourceRowAt(0), 1);
  w.FilterLoeschen();
  EXPECT_FALSE(w.Grid()->isFilterRowVisible());
  EXPECT_EQ(w.Grid()->visibleRowCount(), 3);

  w.SuchenUmschalten();
  EXPECT_TRUE(w.Grid()->isSearchFooterVisible());
  w.SuchenUmschalten();
  EXPECT_FALSE(w.Grid()->isSearchFooterVisible());
}

TEST(AuswahlFenster, ClickingARowShowsItsKeyAndTypingMarks) {
  TFAusWahl w(Klassen(), QStringLiteral("Test"), kKopf, false, false, 1, {}, {}, {}, {});
  w.ZelleGeklickt(2, "S3");
  EXPECT_EQ(w.EAuswahl()->text(), QStringLiteral("5ab"));
  w.MarkiereAuswahl(QStringLiteral("5b"));
  EXPECT_EQ(w.AktuelleZeile(), 1);
}

// Typing into "Auswahl" moves the current row as the user types, before
// Return takes it, and follows the order the grid shows.
TEST(AuswahlFenster, TypingMovesTheCurrentRowBeforeReturn) {
  TFAusWahl w(Klassen(), QStringLiteral("Test"), kKopf, false, false, 1, {}, {}, {}, {});
  w.show();
  QCoreApplication::processEvents();
  const struct {
    const char* typed;
    bool descending;  // the grid sorted by the key, last first
    int row;
  } cases[] = {
      {"5ab", false, 2}, {"5", false, 0}, {"5A", false, 0}, {"x", false, 1},  // no row: stays
      {"5", true, 1},    {"5a", true, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(w.Grid()->sortBy("S1", c.descending ? Qt::DescendingOrder : Qt::AscendingOrder));
    ASSERT_TRUE(w.SetAktuelleZeile(1));
    w.EAuswahl()->clear();
    w.EAuswahl()->setFocus();
    QTest::keyClicks(w.EAuswahl(), QString::fromUtf8(c.typed));
    EXPECT_EQ(w.AktuelleZeile(), c.row) << c.typed << (c.descending ? " descending" : "");
    EXPECT_EQ(w.EAuswahl()->text(), QString::fromUtf8(c.typed));
  }
}

// A line break in a header item shows the header on two lines.
TEST(AuswahlFenster, HeaderItemsWithALineBreakTakeTwoLines) {
  const QStringList zeilen = {Row({"Bio-1", "MEI"}), Row({"Ch-2", "KOL"})};
  TFAusWahl zweizeilig(zeilen, QStringLiteral("Test"), QStringLiteral("Kurs\rBez.;Kurs\r\nLeit."), false, true, 1, {},
                       {}, {}, {});
  TFAusWahl einzeilig(zeilen, QStringLiteral("Test"), QStringLiteral("Kurs Bez.;Kurs Leit."), false, true, 1, {}, {},
                      {}, {});
  EXPECT_EQ(zweizeilig.Grid()->headerText("S1"), QStringLiteral("Kurs\nBez."));
  EXPECT_EQ(zweizeilig.Grid()->headerText("S2"), QStringLiteral("Kurs\nLeit."));
  const int hoch = zweizeilig.Grid()->view()->horizontalHeader()->sizeHint().height();
  const int flach = einzeilig.Grid()->view()->horizontalHeader()->sizeHint().height();
  EXPECT_GT(hoch, flach + einzeilig.fontMetrics().height() / 2);
}

// Each row is as high as its text: a cell with a line break makes its row
// taller, and rows of one line take the height of their text and check box.
TEST(AuswahlFenster, RowsAreAsHighAsTheirText) {
  for (const bool mehrfach : {false, true}) {
    TFAusWahl einzeilig(Klassen(), QStringLiteral("Test"), kKopf, mehrfach, false, 1, {}, {}, {}, {});
    QTableView* v = einzeilig.Grid()->view();
    for (int r = 0; r < Klassen().size(); ++r) {
      EXPECT_GE(v->rowHeight(r), static_cast<const QAbstractItemView*>(v)->sizeHintForRow(r))
          << mehrfach << " row " << r;
      EXPECT_EQ(v->rowHeight(r), v->rowHeight(0)) << mehrfach << " row " << r;
    }
    const QStringList zeilen = {Row({"5a", "Klasse 5a"}), Row({"5b", "Klasse\n5b"})};
    TFAusWahl mehrzeilig(zeilen, QStringLiteral("Test"), QStringLiteral("K;Bez."), mehrfach, false, 1, {}, {}, {}, {});
    QTableView* m = mehrzeilig.Grid()->view();
    EXPECT_GT(m->rowHeight(1), m->rowHeight(0) + mehrzeilig.fontMetrics().height() / 2) << mehrfach;
  }
}

// Whatever scrolled the grid to the right before (a marked row's key cell
// far right, an earlier showing), the window opens on its first column.
TEST(AuswahlFenster, OpensOnItsFirstColumn) {
  const QString lang(60, u'x');
  QStringList zeilen;
  for (const char* k : {"5a", "5b", "6a"})
    zeilen << QStringList{QString::fromLatin1(k), lang, lang, lang, lang}.join(SpaltenTrenner);
  TFAusWahl w(zeilen, QStringLiteral("Test"), QStringLiteral("K;A;B;C;D"), true, false, 1, {}, {}, {}, {});
  w.resize(260, 240);
  QScrollBar* quer = w.Grid()->view()->horizontalScrollBar();
  for (int runde = 0; runde < 2; ++runde) {
    w.SetMarkiert(2, true);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_GT(quer->maximum(), 0) << "the columns fit: nothing to scroll";
    EXPECT_EQ(quer->value(), quer->minimum()) << "showing " << runde;
    quer->setValue(quer->maximum());
    w.hide();
  }
}

// --- the entries ------------------------------------------------------------------

TEST(AuswahlDialogTest, SingleChoiceReturnsTheCurrentRowAndStoresTheGeometry) {
  const tFormular saved = KibDat.AuswahlFenster;
  KibDat.AuswahlFenster = tFormular{};
  KibDat.AuswahlFenster.L = 30;
  KibDat.AuswahlFenster.T = 40;
  KibDat.AuswahlFenster.W = 500;
  KibDat.AuswahlFenster.H = 321;
  int height = 0;
  Driver d([&height](TFAusWahl& w) {
    height = w.height();
    EXPECT_EQ(w.AktuelleZeile(), 1);  // the preselection
    EXPECT_EQ(w.EAuswahl()->text(), QStringLiteral("5b"));
    w.AuswahlUebernehmen();
  });
  QString ergebnis = QStringLiteral("alt");
  EXPECT_TRUE(AuswahlDialog(Klassen(), QStringLiteral("Klasse"), QStringLiteral(" 5b "), ergebnis, false, 0, 0, {}, {},
                            {}, {}, -3, false, kKopf));
  EXPECT_EQ(ergebnis, Klassen()[1]);
  EXPECT_EQ(height, 321);
  EXPECT_EQ(KibDat.AuswahlFenster.H, 321);
  KibDat.AuswahlFenster = saved;
}

TEST(AuswahlDialogTest, CancelAndDisplayOnlyGiveNothing) {
  {
    Driver d([](TFAusWahl& w) { w.Abbrechen(); });
    QString ergebnis = QStringLiteral("alt");
    EXPECT_FALSE(AuswahlDialog(Klassen(), "K", "5a", ergebnis, false, 0, 0, {}, {}, {}, {}, -1, false, kKopf));
    EXPECT_EQ(ergebnis, QString());
  }
  {
    Driver d([](TFAusWahl& w) { w.AuswahlUebernehmen(); });
    QString ergebnis = QStringLiteral("alt");
    EXPECT_FALSE(AuswahlDialog(Klassen(), "K", "5a", ergebnis, true, 0, 0, {}, {}, {}, {}, -1, false, kKopf));
    EXPECT_EQ(ergebnis, QString());
  }
  {
    // An empty list shows one empty row; choosing it gives an empty result.
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.Grid()->rowCount(), 1);
      w.AuswahlUebernehmen();
    });
    QString ergebnis = QStringLiteral("alt");
    EXPECT_TRUE(AuswahlDialog({}, "K", "", ergebnis, false, 0, 0, {}, {}, {}, {}, -2, false, kKopf));
    EXPECT_EQ(ergebnis, QString());
  }
}

TEST(AuswahlDialogTest, ListDialogOutcomes) {
  QStringList liste;
  {
    Driver d([](TFAusWahl&) { ADD_FAILURE() << "no window for an empty header"; });
    QString text = QStringLiteral("x");
    EXPECT_FALSE(AuswahlDialogListe(Klassen(), "K", text, ";", liste, 1, false, 0, 0, {}, {}, {}, {}, 1, true, ""));
    EXPECT_FALSE(AuswahlDialogListe({}, "K", text, ";", liste, 1, false, 0, 0, {}, {}, {}, {}, 1, true, kKopf));
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(text, QStringLiteral("x"));
  }
  {
    // Preselection ticks 5a and 5b; the user adds 5ab.
    Driver d([](TFAusWahl& w) {
      EXPECT_EQ(w.MarkierteZeilen(), (QList<int>{0, 1}));
      w.SetMarkiert(2, true);
      w.AuswahlUebernehmen();
    });
    QString text = QStringLiteral("5a;5b");
    ASSERT_TRUE(AuswahlDialogListe(Klassen(), "K", text, ",", liste, 1, false, 0, 0, {}, {}, {}, {}, 1, true, kKopf));
    EXPECT_EQ(text, QStringLiteral("5a,5b,5ab,"));
    EXPECT_EQ(liste, (QStringList{"5a", "5b", "5ab"}));
  }
  {
    // Nothing ticked is a choice too: True, empty result.
    Driver d([](TFAusWahl& w) {
      w.KeineMarkieren();
      w.AuswahlUebernehmen();
    });
    QString text = QStringLiteral("5a");
    EXPECT_TRUE(AuswahlDialogListe(Klassen(), "K", text, ";", liste, 1, false, 0, 0, {}, {}, {}, {}, 1, true, kKopf));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(liste.isEmpty());
  }
  {
    Driver d([](TFAusWahl& w) { w.Abbrechen(); });
    QString text = QStringLiteral("5a");
    EXPECT_FALSE(AuswahlDialogListe(Klassen(), "K", text, ";", liste, 1, false, 0, 0, {}, {}, {}, {}, 1, true, kKopf));
    EXPECT_EQ(text, QString());  // cancelling clears
  }
  {
    Driver d([](TFAusWahl& w) { w.close(); });
    QString text = QStringLiteral("5a");
    EXPECT_FALSE(AuswahlDialogListe(Klassen(), "K", text, ";", liste, 1, false, 0, 0, {}, {}, {}, {}, 1, true, kKopf));
    EXPECT_EQ(text, QStringLiteral("5a"));  // closing otherwise keeps it
  }
}

// Positions are ticked in one go: exactly the rows in the list's range, the
// selection on the same rows, and a row the user ticks then joins them.
TEST(AuswahlDialogTest, PositionsArePreselectedAndSelected) {
  const QList<QList<int>> faelle = {{0, 1, 2}, {2, 0}, {1, 1, 7, -1}, {}};
  for (const QList<int>& vorwahl : faelle) {
    QList<int> erwartet;
    for (int p : vorwahl)
      if (p >= 0 && p < Klassen().size() && !erwartet.contains(p)) erwartet << p;
    std::sort(erwartet.begin(), erwartet.end());
    Driver d([&](TFAusWahl& w) {
      EXPECT_EQ(w.MarkierteZeilen(), erwartet);
      EXPECT_EQ(w.Grid()->selectedSourceRows(), erwartet);
      w.AuswahlUebernehmen();
    });
    QList<int> positionen = vorwahl;
    ASSERT_TRUE(AuswahlDialogPositionen(Klassen(), "K", kKopf, positionen));
    EXPECT_EQ(positionen, erwartet);
  }
  Driver d([](TFAusWahl& w) {
    w.SetMarkiert(1, true);
    EXPECT_EQ(w.Grid()->selectedSourceRows(), (QList<int>{0, 1, 2}));
    w.AuswahlUebernehmen();
  });
  QList<int> positionen{0, 2};
  ASSERT_TRUE(AuswahlDialogPositionen(Klassen(), "K", kKopf, positionen));
  EXPECT_EQ(positionen, (QList<int>{0, 1, 2}));
}

// --- the real window, shown modally --------------------------------------------

TEST(AuswahlDialogTest, UserPicksARowInTheShownWindow) {
  QString seen;
  bool ok = false;
  // Acts once the modal window is up: clicks the third row, then the button.
  kibtest::ModalHandler<TFAusWahl> chooser(kibtest::WhenShown<TFAusWahl>([&](TFAusWahl& w) {
    ASSERT_EQ(QApplication::activeModalWidget(), &w);
    QTableView* view = w.Grid()->view();
    kibtest::ClickCell(view, w.Grid()->viewRowOf(2), 1);
    seen = w.EAuswahl()->text();
    ok = true;
    w.BAuswahl()->click();
  }));
  // Should the window never show up, it must not hang the run.
  kibtest::ModalWatchdog guard;

  QString ergebnis;
  const bool chosen = AuswahlDialog(Klassen(), QStringLiteral("Klasse wählen"), QStringLiteral("5a"), ergebnis, false,
                                    0, 0, {}, {}, {}, {}, -1, false, kKopf);
  ASSERT_TRUE(ok) << "the chooser window did not come up";
  EXPECT_TRUE(chosen);
  EXPECT_EQ(seen, QStringLiteral("5ab"));  // the click showed the row's key
  EXPECT_EQ(ergebnis, QStringLiteral("5ab"));
}

// "Klasse wählen" opens with the focus in "Auswahl": what the user types there
// and Return choose the class typed, whatever row the grid had (the first,
// or the preselected one, whose text the typing replaces).
TEST(AuswahlDialogTest, TypingAClassAndReturnTakeTheClassTyped) {
  struct KeepClasses {
    const QMap<int, tKlasse> saved = KibDat.dicKlassen;
    ~KeepClasses() { KibDat.dicKlassen = saved; }
  } keep;
  KibDat.dicKlassen.clear();
  int id = 0;
  for (const char* krz : {"5a", "5b", "6b", "7a", "7b"}) {
    tKlasse k;
    k.ID = ++id;
    k.Kuerzel = QString::fromLatin1(krz);
    k.Bezeichnung = QStringLiteral("Klasse ") + k.Kuerzel;
    k.ASDJahrgang = QStringLiteral("0") + k.Kuerzel.left(1);
    k.Sichtbar = true;
    KibDat.dicKlassen.insert(k.ID, k);
  }
  const struct {
    const char* vorwahl;
    const char* typed;
    const char* chosen;
  } cases[] = {{"", "7a", "7a"}, {"5b", "7b", "7b"}, {"", "6B", "6b"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    bool inAuswahl = false;
    QString edited;
    kibtest::ModalHandler<TFAusWahl> chooser(kibtest::WhenShown<TFAusWahl>([&](TFAusWahl& w) {
      if (QTest::qWaitForWindowActive(&w)) {
        // Typed as the user types: into whatever has the focus.
        QWidget* fokus = QApplication::focusWidget();
        inAuswahl = fokus == w.EAuswahl();
        if (fokus) {
          QTest::keyClicks(fokus, QString::fromLatin1(c.typed));
          edited = w.EAuswahl()->text();
          QTest::keyClick(fokus, Qt::Key_Return);
        }
      }
      if (w.isVisible()) w.Abbrechen();
    }));
    kibtest::ModalWatchdog guard;
    const QString gewaehlt = WaehleKlasse(QString::fromLatin1(c.vorwahl), false, QStringLiteral("alle"));
    ASSERT_EQ(chooser.handled(), 1);
    EXPECT_TRUE(inAuswahl) << "the focus was not in \"Auswahl\"";
    EXPECT_EQ(edited, QString::fromLatin1(c.typed));
    EXPECT_EQ(gewaehlt, QString::fromLatin1(c.chosen));
  }
}
