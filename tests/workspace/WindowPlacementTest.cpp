// The main window and the windows it opens, on a laptop and on a 4K screen
// and on a laptop screen under a real window manager, with nothing stored
// and with a geometry left on the other screen: whole on the screen with
// their frames, every tool-bar action in sight.
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTableView>
#include <functional>

#include "core/settings/SettingsFiles.h"
#include "core/settings/TextFileEncryption.h"
#include "core/settings/WindowState.h"
#include "optimisation/gui/ClassWishWindow.h"
#include "optimisation/gui/OptimisationWindow.h"
#include "platform/KibGrid.h"
#include "platform/KibIniFile.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ScreenRun.h"
#include "tests/workspace/DemoMainWindowFixture.h"
#include "ui/ChooserWindow.h"
#include "workspace/dialogs/CourseAdministration.h"
#include "workspace/dialogs/CourseChoiceImport.h"
#include "workspace/dialogs/CourseStatistics.h"
#include "workspace/dialogs/PupilCourseMatrix.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "workspace/reports/ReportExplorer.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class WindowPlacement : public kibtest::DemoMainWindow {
 protected:
  // Runs the main window's action; its window, shown in place of the user,
  // is checked (with `auch`, if given) and closed.
  template <typename W>
  void Pruefe(const char* aktion, const QString& was, const std::function<void(W&)>& auch = {}) {
    bool geprueft = false;
    kibtest::ModalHandler<W> window([&](W& w) {
      w.show();
      QCoreApplication::processEvents();
      kibtest::ExpectFitsItsScreen(&w, was);
      if (auch) auch(w);
      geprueft = true;
      w.close();
    });
    fKib->Aktion(QString::fromLatin1(aktion))->trigger();
    QCoreApplication::processEvents();
    window.restore();
    EXPECT_TRUE(geprueft) << was.toStdString();
  }

  void PruefeAlle();
};

}  // namespace

TEST_F(WindowPlacement, MainWindowAndItsWindowsFitTheirScreen) {
  if (!kibtest::ScreenOfThisRun()) {
    for (const QSize& s : kibtest::kTestScreens) kibtest::RunOnScreen(s);
    return;
  }
  PruefeAlle();
}

TEST_F(WindowPlacement, MainWindowAndItsWindowsFitTheirScreenWithFrames) {
  if (!kibtest::ScreenOfThisRun()) {
    kibtest::RunUnderWindowManager(kibtest::kTestScreens.first());
    return;
  }
  PruefeAlle();
}

void WindowPlacement::PruefeAlle() {
  // The optimisation opens only for a profile that weighs the wishes.
  KibDat.KursProfil.WunschModus = true;
  // Without a stored geometry the main window takes its screen.
  QCoreApplication::processEvents();
  EXPECT_TRUE(fKib->isMaximized());
  kibtest::ExpectFitsItsScreen(fKib, u"main window"_s);
  // Restored, it lies on its screen as well.
  fKib->showNormal();
  QCoreApplication::processEvents();
  kibtest::ExpectFitsItsScreen(fKib, u"main window, restored"_s);
  fKib->showMaximized();
  QCoreApplication::processEvents();

  for (const tFormular& stored : kibtest::StoredGeometries()) {
    const QString wie = stored.W > 0 ? u", stored"_s : QString();
    for (tFormular* f :
         {&KibDat.KursVWFenster, &KibDat.StatFenster, &KibDat.SchuelerKurseFenster, &KibDat.SLupeFormularfenster,
          &KibDat.KlassenWuenscheFenster, &KibDat.ExplorerdruckFenster, &KibDat.KWImportFenster,
          &KibDat.ZenrolAbgleichFenster, &KibDat.AuswahlFenster, &KibDat.OptimierungsFenster})
      *f = stored;
    Pruefe<TFKurse>("Action_KursVerwaltung", u"course administration"_s + wie);
    Pruefe<TFKursStat>("Action_KursStatistikAnzeigen", u"course statistics"_s + wie);
    Pruefe<TfKibExplorerDruck>("Action_Formulardruck", u"report explorer"_s + wie);
    Pruefe<TfKWImport>("Action_KurswahlenImport", u"course-choice import"_s + wie);
    Pruefe<TFSchuelerKurse>("Action_SchuelerKurseEingeben", u"pupil-course matrix"_s + wie);
    Pruefe<TFZenrolAbgleich>("Action_ZenrolAbgleich", u"course reconciliation"_s + wie, [&](TFZenrolAbgleich& w) {
      for (const char* name : {"asgKurse", "asgZenrolKurse", "asgKursBelegung", "asgZenrolKursBelegung"}) {
        const auto* grid = w.findChild<kib::KibGrid*>(QString::fromLatin1(name));
        ASSERT_NE(grid, nullptr) << name;
        kibtest::ExpectNoSidewaysScrolling(grid->view(),
                                           u"course reconciliation, "_s + QString::fromLatin1(name) + wie);
      }
    });
    Pruefe<TfOptimierung>("Action_KursOptimierung", u"optimisation"_s + wie);
    {
      // The class comes from the chooser, which is checked on the way.
      kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
        w.show();
        QCoreApplication::processEvents();
        kibtest::ExpectFitsItsScreen(&w, u"chooser"_s + wie);
        kibtest::ExpectNoSidewaysScrolling(w.Grid()->view(), u"chooser"_s + wie);
        w.SetAktuelleZeile(0);
        w.AuswahlUebernehmen();
      });
      Pruefe<TFKursKlassenWuensche>("Action_KlassenWuenscheEingeben", u"class wishes"_s + wie);
      chooser.restore();
    }
    fKib->Aktion(u"Action_SchuelerLupe"_s)->trigger();
    QCoreApplication::processEvents();
    ASSERT_NE(SchuelerLupe(), nullptr);
    kibtest::ExpectFitsItsScreen(SchuelerLupe(), u"pupil magnifier"_s + wie);
    CloseSchuelerLupe();
    QCoreApplication::processEvents();
  }

  // A main window stored on the other screen, read back as at the sign-in.
  KibDat.Formularfenster = kibtest::StoredGeometries().last();
  WriteBenutzerIni(KibDat);
  fKib->ApplyBenutzer();
  QCoreApplication::processEvents();
  EXPECT_FALSE(fKib->isMaximized());
  kibtest::ExpectFitsItsScreen(fKib, u"main window, stored"_s);
}

// Closed maximised, the main window comes back maximised on whatever
// screen it starts, over its normal geometry kept inside that screen.
TEST_F(WindowPlacement, MainWindowClosedMaximisedComesBackMaximised) {
  if (!kibtest::ScreenOfThisRun()) {
    for (const QSize& s : kibtest::kTestScreens) kibtest::RunOnScreen(s);
    return;
  }
  const QRect area = fKib->screen()->availableGeometry();
  for (const tFormular& stored : kibtest::StoredGeometries()) {
    if (stored.W <= 0) continue;
    // Left maximised over a normal geometry from the other screen, as the
    // program's end writes it.
    fKib->showNormal();
    QCoreApplication::processEvents();
    fKib->setGeometry(stored.L, stored.T, stored.W, stored.H);
    QCoreApplication::processEvents();
    // As far as the window's least size lets it.
    const QRect normal = fKib->geometry();
    fKib->showMaximized();
    QCoreApplication::processEvents();
    fKib->GetFormularParameter(KibDat.Formularfenster);
    EXPECT_TRUE(MainWindowMaximised);
    const tFormular& f = KibDat.Formularfenster;
    EXPECT_EQ(QRect(f.L, f.T, f.W, f.H), normal);
    WriteBenutzerIni(KibDat);

    // The next start opens a normal window, then reads the user's settings.
    KibDat.Formularfenster = tFormular();
    MainWindowMaximised = false;
    fKib->showNormal();
    QCoreApplication::processEvents();
    fKib->ApplyBenutzer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fKib->isMaximized());
    kibtest::ExpectFitsItsScreen(fKib, u"main window, maximised"_s);
    fKib->showNormal();
    QCoreApplication::processEvents();
    kibtest::ExpectFitsItsScreen(fKib, u"main window, restored"_s);
    // Where it fitted, the normal geometry is the stored one.
    if (area.contains(normal)) {
      EXPECT_EQ(fKib->geometry(), normal);
    }
  }

  // A file written before the flag was kept opens the window at its stored
  // geometry, as before.
  KibDat.Formularfenster = kibtest::StoredGeometries().last();
  MainWindowMaximised = true;
  WriteBenutzerIni(KibDat);
  {
    kib::KibIniFile ini(BenutzerIniFileName(KibDat), GetCryptKey1());
    ASSERT_TRUE(ini.ValueExists(u"Formularfenster"_s, u"Maximiert"_s));
    ini.DeleteKey(u"Formularfenster"_s, u"Maximiert"_s);
    ASSERT_TRUE(ini.UpdateFile());
  }
  fKib->ApplyBenutzer();
  QCoreApplication::processEvents();
  EXPECT_FALSE(fKib->isMaximized());
  kibtest::ExpectFitsItsScreen(fKib, u"main window, stored before the flag"_s);
}
