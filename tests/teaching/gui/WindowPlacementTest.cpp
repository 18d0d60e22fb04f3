// The teaching-assignment window and its lesson dialog open on a laptop and
// on a 4K screen, with nothing stored and with a geometry left on the other
// screen: whole on the screen, every tool-bar action in sight.
#include "teaching/gui/LessonDialog.h"
#include "tests/support/ScreenRun.h"
#include "tests/teaching/gui/DemoUVFixture.h"

using namespace uvtest;

TEST_F(DemoUV, WindowsFitTheirScreen) {
  if (!kibtest::ScreenOfThisRun()) {
    for (const QSize& s : kibtest::kTestScreens) kibtest::RunOnScreen(s);
    return;
  }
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
