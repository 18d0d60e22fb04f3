// The teaching-assignment window and its lesson dialog open on a laptop and
// on a 4K screen and on a laptop screen under a real window manager, with
// nothing stored and with a geometry left on the other screen: whole on the
// screen with their frames, every tool-bar action in sight.
#include "teaching/gui/LessonDialog.h"
#include "tests/support/ScreenRun.h"
#include "tests/teaching/gui/DemoUVFixture.h"

using namespace uvtest;

namespace {

class DemoUVPlacement : public DemoUV {
 protected:
  void PruefeFenster();
};

}  // namespace

void DemoUVPlacement::PruefeFenster() {
  for (const tFormular& stored : kibtest::StoredGeometries()) {
    const QString wie = stored.W > 0 ? ", stored" : "";
    KibDat.UVFenster = stored;
    KibDat.UnterrichtsFenster = stored;
    TFUV* w = Oeffne();
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    kibtest::ExpectFitsItsScreen(w, "teaching assignment" + wie);
    ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
    w->Aktion("Action_EditUnterricht")->trigger();
    ASSERT_TRUE(FUnterrichtsDaten());
    QCoreApplication::processEvents();
    kibtest::ExpectFitsItsScreen(FUnterrichtsDaten(), "lesson dialog" + wie);
    CloseUnterrichtsDialog();
    CloseUV();
    QCoreApplication::processEvents();
  }
}

TEST_F(DemoUVPlacement, WindowsFitTheirScreen) {
  if (!kibtest::ScreenOfThisRun()) {
    for (const QSize& s : kibtest::kTestScreens) kibtest::RunOnScreen(s);
    return;
  }
  PruefeFenster();
}

TEST_F(DemoUVPlacement, WindowsFitTheirScreenWithFrames) {
  if (!kibtest::ScreenOfThisRun()) {
    kibtest::RunUnderWindowManager(kibtest::kTestScreens.first());
    return;
  }
  PruefeFenster();
}
