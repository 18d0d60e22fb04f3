/*
 * Runs ZenrolAbgleich through five cases, each with StartServices callbacks and a RecordingWindow
 * that all append to one log, and compares that log with the case's expected steps. In planning
 * mode the action must only show its message, and in edit mode it must do nothing. An open
 * connection gets the reconciliation window and the refresh but no close. A connection the action
 * opens itself is closed after the window, and a failed open stops right after the attempt. The
 * global planning flag is saved before the loop and restored after it.
 */
#include "workspace/actions/ZenrolReconciliationActions.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"
#include "tests/workspace/actions/StubActionWindow.h"

using namespace Qt::StringLiterals;

namespace {

// The main window as the action sees it; it records what the action does.
struct RecordingWindow : kibtest::StubActionWindow {
  // Points at the test's log; it must be set before the action runs, since each override appends
  // through it.
  QStringList* log = nullptr;
  bool editMode = false;
  bool IsEditMode(bool) override { return editMode; }
  void InitListenUndAnsicht() override { log->append(u"listen"_s); }
  void KursWahlenNeuLaden() override { log->append(u"neu laden"_s); }
  void KursWahlenAktualisieren() override { log->append(u"aktualisieren"_s); }
  void Beenden(const QString&) override { ADD_FAILURE() << "the program must not end"; }
};

struct Fall {
  const char* name;
  bool planung;
  bool verbunden;  // Zenrol open before the action
  // Serves both as OpenDBZenrol's return and as whether the connection counts as open after that
  // call.
  bool oeffnetSich;
  bool editMode;
  QStringList erwartet;
  const char* meldung;  // empty: none
};

TEST(ZenrolAbgleichAktion, OpensAndClosesZenrolOnlyWhenItHasTo) {
  const Fall faelle[] = {
      {"planning mode", true, false, true, false, {}, "Im Planungsmodus ist der Zenrol-Abgleich nicht verfügbar!"},
      {"edit mode", false, false, true, true, {}, ""},
      {"connected", false, true, true, false, {"fenster", "aktualisieren", "listen"}, ""},
      {"opened here",
       false,
       false,
       true,
       false,
       {"open(false,true)", "fenster", "close", "aktualisieren", "listen"},
       ""},
      {"does not open", false, false, false, false, {"open(false,true)"}, ""},
  };
  const bool planungBak = KibDat.SchulDaten.PlanungsModus;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    QStringList log;
    bool verbunden = f.verbunden;
    StartServices d;
    d.IsZenrolDBConnected = [&] { return verbunden; };
    d.OpenDBZenrol = [&](bool silent, bool check) {
      log << QStringLiteral("open(%1,%2)").arg(silent ? "true" : "false", check ? "true" : "false");
      // Keeps IsZenrolDBConnected in step with the open, so the action then sees the result it
      // got.
      verbunden = f.oeffnetSich;
      return f.oeffnetSich;
    };
    d.CloseZenrolDB = [&] {
      log << u"close"_s;
      verbunden = false;
    };
    d.ZenrolAbgleich = [&](QWidget*) { log << u"fenster"_s; };
    RecordingWindow fenster;
    fenster.log = &log;
    fenster.editMode = f.editMode;
    KibDat.SchulDaten.PlanungsModus = f.planung;
    // Only a case with a message gets one scripted mrOk answer; any other case's script has no
    // answer at all.
    kibtest::DialogScript script(QString::fromUtf8(f.meldung).isEmpty() ? QList<int>{} : QList<int>{mrOk});
    ZenrolAbgleich(d, fenster);
    EXPECT_EQ(log, f.erwartet);
    if (QString::fromUtf8(f.meldung).isEmpty()) {
      EXPECT_TRUE(script.shown().isEmpty());
    } else {
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].content + script.shown()[0].instruction, QString::fromUtf8(f.meldung));
    }
  }
  KibDat.SchulDaten.PlanungsModus = planungBak;
}

}  // namespace
