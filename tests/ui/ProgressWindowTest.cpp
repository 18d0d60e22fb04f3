/*
 * Tests the single progress window that the free functions ProgressStart, ProgressStep,
 * ProgressSetPos and ProgressStop drive, seen through the fProgress handle and a count of live
 * TfProgress widgets. Each test that opens a window holds a StopAtEnd, so a failed ASSERT still
 * closes it before the next test runs. The checks cover calls made with no window, a restart over
 * an open window, bar value and detail text, window size and flags, the screen-font parameter,
 * plain-text labels and the thinned-out bar updates of long runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <cstdlib>

#include "core/state/KibDat.h"
#include "ui/ProgressWindow.h"

namespace {

// Counts every TfProgress still alive in the application, so a first window that lingered after a
// restart would count as a second one.
int openProgressWindows() {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets())
    if (qobject_cast<TfProgress*>(w)) ++n;
  return n;
}

// Its destructor runs ProgressStop even when an ASSERT leaves the test early.
struct StopAtEnd {
  ~StopAtEnd() { ProgressStop(); }
};

}  // namespace

// With no window started, steps and positions must do nothing and create no window; calling
// ProgressStop twice shows that stopping again is harmless.
TEST(Progress, StepsWithoutWindowDoNothing) {
  ProgressStop();
  ProgressStep("x");
  ProgressSetPos(3, "y");
  ProgressStop();
  EXPECT_TRUE(fProgress.isNull());
  EXPECT_EQ(openProgressWindows(), 0);
}

TEST(Progress, SecondStartReplacesTheWindow) {
  StopAtEnd stop;
  ProgressStart(10, "Erster");
  ProgressStart(20, "Zweiter");
  EXPECT_EQ(openProgressWindows(), 1);
  ASSERT_FALSE(fProgress.isNull());
  EXPECT_EQ(fProgress->LHinweis()->text(), "Zweiter");
  EXPECT_EQ(fProgress->ProgressBar()->maximum(), 20);
  ProgressStop();
  EXPECT_EQ(openProgressWindows(), 0);
  EXPECT_TRUE(fProgress.isNull());
}

TEST(Progress, StepsAdvanceTheBarAndShowTheDetail) {
  StopAtEnd stop;
  ProgressStart(5, "Datenbank wird geprüft");
  ASSERT_FALSE(fProgress.isNull());
  TfProgress* w = fProgress;
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->ProgressBar()->value(), 0);
  ProgressStep("Tabelle 1");
  ProgressStep("Tabelle 2");
  EXPECT_EQ(w->ProgressBar()->value(), 2);
  EXPECT_EQ(w->LDetail()->text(), "Tabelle 2");
  ProgressSetPos(4, "Tabelle 4");
  EXPECT_EQ(w->ProgressBar()->value(), 4);
  EXPECT_EQ(w->LDetail()->text(), "Tabelle 4");
}

// The sizes are fixed values: the window is 524 by 104 and the bar 465 by 18. It is a tool window
// that stays on top and has no close button.
TEST(Progress, WindowShape) {
  StopAtEnd stop;
  ProgressStart(1, "Hinweis");
  TfProgress* w = fProgress;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size(), QSize(524, 104));
  EXPECT_EQ(w->ProgressBar()->size(), QSize(465, 18));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(w->windowType(), Qt::Tool);
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_GT(w->LHinweis()->font().pointSizeF(), w->LDetail()->font().pointSizeF());
  EXPECT_EQ(w->LHinweis()->palette().color(QPalette::WindowText), QColor(Qt::blue));
  // The user cannot close it; only ProgressStop ends it.
  w->close();
  EXPECT_FALSE(fProgress.isNull());
  EXPECT_TRUE(w->isVisible());
}

TEST(Progress, UsesTheScreenFontSetting) {
  StopAtEnd stop;
  const QString saved = KibDat.Parameter.BildschirmFont;
  KibDat.Parameter.BildschirmFont = "DejaVu Serif";
  ProgressStart(1, "Hinweis");
  KibDat.Parameter.BildschirmFont = saved;
  ASSERT_FALSE(fProgress.isNull());
  EXPECT_EQ(fProgress->font().family(), "DejaVu Serif");
}

// Markup in the hint and the detail must show literally, so the detail reads back with its tags.
TEST(Progress, HintAndDetailShowDataAsPlainText) {
  ProgressStart(3, "Kurs <b>x");
  ASSERT_FALSE(fProgress.isNull());
  ProgressStep("<i>Bio</i>");
  EXPECT_EQ(fProgress->LHinweis()->textFormat(), Qt::PlainText);
  EXPECT_EQ(fProgress->LDetail()->textFormat(), Qt::PlainText);
  EXPECT_EQ(fProgress->LDetail()->text(), "<i>Bio</i>");
  ProgressStop();
}

// A long run tells the bar only when it moves a pixel (its width has 465):
// every step is counted, the bar ends at the count, and the detail line
// shows the last step's text.
TEST(Progress, LongRunsMoveTheBarInHundredthsOfTheWork) {
  StopAtEnd stop;
  const int schritte = 20000;
  ProgressStart(schritte, "Import");
  TfProgress* w = fProgress;
  ASSERT_NE(w, nullptr);
  int aenderungen = 0;
  // Counts the bar's own value changes, so the test measures how often the bar is told rather than
  // how often ProgressStep runs.
  QObject::connect(w->ProgressBar(), &QProgressBar::valueChanged, [&aenderungen] { ++aenderungen; });
  // Only steps 1, 101, 201 and so on carry new text, because i % 100 == 1; step 10000 gives
  // "gleich", so that is the last detail.
  for (int i = 1; i <= schritte / 2; ++i) ProgressStep(i % 100 == 1 ? QString::number(i) : QStringLiteral("gleich"));
  EXPECT_EQ(w->Position(), schritte / 2);
  // The shown value may trail the counted position by at most one hundredth of the work, here
  // 20000 / 100 = 200 steps.
  EXPECT_LE(std::abs(w->ProgressBar()->value() - schritte / 2), schritte / 100);
  EXPECT_EQ(w->LDetail()->text(), "gleich");
  for (int i = schritte / 2 + 1; i <= schritte + 5; ++i) ProgressStep("Schritt");  // past the end stays at the end
  EXPECT_EQ(w->Position(), schritte);
  EXPECT_EQ(w->ProgressBar()->value(), schritte);
  // About one change per hundredth, that is per 200 steps, gives roughly 100 changes; the bounds
  // of 90 and 101 allow for rounding at the start and the end.
  EXPECT_LE(aenderungen, 101);
  EXPECT_GE(aenderungen, 90);
  EXPECT_EQ(w->LDetail()->text(), "Schritt");
}
