// "Unterrichtsverteilung": refused offline and without the right, before
// anything is loaded or shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "tests/support/DialogScript.h"
#include "tests/workspace/DemoMainWindowFixture.h"
#include "tests/workspace/actions/StubActionWindow.h"
#include "workspace/actions/TeachingAssignmentActions.h"

// Each case must be refused with exactly one message, and no teaching-assignment window may be
// created.
TEST(TeachingAssignmentActions, RefusedOfflineAndWithoutTheRight) {
  const struct {
    bool offline;
    bool recht;
    const char* meldung;
  } cases[] = {
      {true, true, "Keine Verbindung zur Zenrol-Datenbank!"},
      {false, false, "Nur für Mitglieder der Zenrol-Gruppe \"Kibano-UV\"!"},
  };
  for (const auto& c : cases) {
    KibDat.OhneZenrolZugriff = c.offline;
    // The second case is online but without the right, which is checked after the connection.
    KibDat.BenutzerDaten.B_AppRechte2 = c.recht;
    // A stub stands in for the main window, so the action runs without the real one.
    kibtest::StubActionWindow fenster;
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(UnterrichtsVerteilung(fenster));
    ASSERT_EQ(script.shown().size(), 1) << c.meldung;
    EXPECT_TRUE((script.shown()[0].instruction + script.shown()[0].content).contains(QString::fromUtf8(c.meldung)))
        << (script.shown()[0].instruction + "|" + script.shown()[0].content).toStdString();
    EXPECT_EQ(FUV(), nullptr);
  }
}

namespace {
// The demo main window fixture supplies fKib, on which the shortcut is pressed.
class UVOnTheDemo : public kibtest::DemoMainWindow {};
}  // namespace

// Ctrl+U on the main window brings the window up in front; the start hint
// comes only for a matrix left empty, and then belongs to the window.
TEST_F(UVOnTheDemo, CtrlUOpensTheWindowInFront) {
  const struct {
    const char* klassen;
    bool hinweis;
  } faelle[] = {{"", false}, {"9z;", true}};
  // With no classes chosen no hint is expected; with "9z;" and the subjects cleared, the hint
  // comes and its parent must be the new window.
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.klassen);
    KibDat.UVParameter.SichtbareFaecher.clear();
    KibDat.UVParameter.SichtbareKlassen = QString::fromUtf8(f.klassen);
    // Without a hint the script has no answers, and script.shown() must stay empty.
    kibtest::DialogScript script(f.hinweis ? QList<int>{mrOk} : QList<int>{});
    // The main window is made active first, so the Ctrl+U key click reaches its shortcut.
    QApplication::setActiveWindow(fKib);
    fKib->activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(fKib, Qt::Key_U, Qt::ControlModifier);
    QCoreApplication::processEvents();
    TFUV* w = FUV();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    if (f.hinweis) {
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Es wurden noch keine Fächer / Klassen ausgewählt."));
      EXPECT_EQ(script.shown()[0].parent, w);
    } else {
      EXPECT_TRUE(script.shown().isEmpty());
    }
    // The new window must become the active window, not just be visible.
    EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    // Closed, with the events processed, so the next case opens a fresh window.
    CloseUV();
    QCoreApplication::processEvents();
  }
}
