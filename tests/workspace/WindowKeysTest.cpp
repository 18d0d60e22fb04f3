// Every window of the program as it is built, opened through its real
// action on the demo school: no key reaches two actions or shortcuts of one
// window (Qt would run neither). The check reads the built window, so a key
// set by hand counts as much as a table's.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>

#include "optimisation/gui/ClassWishWindow.h"
#include "optimisation/gui/OptimisationWindow.h"
#include "teaching/gui/LessonDialog.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "tests/support/ModalScript.h"
#include "tests/workspace/DemoMainWindowFixture.h"
#include "ui/ChooserWindow.h"
#include "ui/TextEditor.h"
#include "ui/WindowActions.h"
#include "workspace/dialogs/CourseAdministration.h"
#include "workspace/dialogs/CourseChoiceFilterDialog.h"
#include "workspace/dialogs/CourseChoiceImport.h"
#include "workspace/dialogs/CourseProfileDialog.h"
#include "workspace/dialogs/CourseStatistics.h"
#include "workspace/dialogs/PupilCourseMatrix.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "workspace/reports/ReportExplorer.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::string Described(const QList<KeyCollision>& collisions) {
  QStringList lines;
  for (const KeyCollision& c : collisions) lines << c.key + u" reaches "_s + c.owner + u" and "_s + c.other;
  return lines.join(u'\n').toStdString();
}

void ExpectOneActionPerKey(const QWidget* w, const char* what) {
  const QList<KeyCollision> collisions = WindowKeyCollisions(w);
  EXPECT_TRUE(collisions.isEmpty()) << what << ":\n" << Described(collisions);
}

class WindowKeys : public kibtest::DemoMainWindow {
 protected:
  // Runs the main window's action and checks the window it shows.
  template <typename W>
  void Check(const char* action, const char* what) {
    bool checked = false;
    kibtest::ModalHandler<W> window([&](W& w) {
      ExpectOneActionPerKey(&w, what);
      checked = true;
      w.close();
    });
    fKib->Aktion(QString::fromLatin1(action))->trigger();
    QCoreApplication::processEvents();
    window.restore();
    EXPECT_TRUE(checked) << what << " did not open";
  }
};

}  // namespace

TEST_F(WindowKeys, NoKeyReachesTwoActionsOfAnyWindow) {
  // The optimisation opens only for a profile that weighs the wishes.
  KibDat.KursProfil.WunschModus = true;
  ExpectOneActionPerKey(fKib, "main window");
  Check<TFKurse>("Action_KursVerwaltung", "course administration");
  Check<TFKursStat>("Action_KursStatistikAnzeigen", "course statistics");
  Check<TfKibExplorerDruck>("Action_Formulardruck", "report explorer");
  Check<TfKWImport>("Action_KurswahlenImport", "course-choice import");
  Check<TFSchuelerKurse>("Action_SchuelerKurseEingeben", "pupil-course matrix");
  Check<TFZenrolAbgleich>("Action_ZenrolAbgleich", "course reconciliation");
  Check<TfOptimierung>("Action_KursOptimierung", "optimisation");
  Check<TfKWFilter>("Action_KWFilterDialogAufrufen", "course-choice filter");
  {
    // The class comes from the chooser, which is checked on the way.
    kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
      ExpectOneActionPerKey(&w, "chooser");
      w.SetAktuelleZeile(0);
      w.AuswahlUebernehmen();
    });
    Check<TFKursKlassenWuensche>("Action_KlassenWuenscheEingeben", "class wishes");
    chooser.restore();
  }
  fKib->Aktion(u"Action_SchuelerLupe"_s)->trigger();
  QCoreApplication::processEvents();
  ASSERT_NE(SchuelerLupe(), nullptr);
  ExpectOneActionPerKey(SchuelerLupe(), "pupil magnifier");
  CloseSchuelerLupe();
  QCoreApplication::processEvents();

  KibDat.UVParameter.SichtbareFaecher.clear();
  KibDat.UVParameter.SichtbareKlassen.clear();
  fKib->Aktion(u"Action_UnterrichtsVerteilung"_s)->trigger();
  QCoreApplication::processEvents();
  ASSERT_NE(FUV(), nullptr);
  ExpectOneActionPerKey(FUV(), "teaching assignment");
  CloseUV();
  QCoreApplication::processEvents();

  // The main window is the same after its windows came and went.
  ExpectOneActionPerKey(fKib, "main window, afterwards");

  // Windows opened from deeper inside: built as their openers build them.
  TfKursProfilDef profile(KibDat.KursProfil);
  ExpectOneActionPerKey(&profile, "course profile");
  TfUnterrichtsDaten lesson;
  ExpectOneActionPerKey(&lesson, "lesson dialog");
  TFTextEditor editor;
  ExpectOneActionPerKey(&editor, "text window");
}
