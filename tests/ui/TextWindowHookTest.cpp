// Logic without windows opens the text window on a protocol file through
// the hook that the window layer installs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "ui/TextEditor.h"

namespace {

TEST(TextFensterHook, OpensTheTextWindowOnTheFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Prognose_Lernabschnitt_Einrichten.Txt");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString::fromUtf8("Prognose Lernabschnitt einrichten\n1. Schritt: Schüler in Folgeklasse übertragen\n")
                .toUtf8());
  }
  const tFormular saved = TextFensterFormular;
  // Keeps the current hook and geometry so that the end of the test can put back what it found.
  void (*vorher)(const QString&) = KibTextFenster;
  InstallTextFenster();
  ASSERT_NE(KibTextFenster, nullptr);
  QString gezeigt;
  kibtest::ModalWatchdog guard;
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  // Runs once the text window's modal loop is going; it reads the shown text and ends the window
  // with done(0), which lets KibTextFenster return. With no modal widget it does nothing, gezeigt
  // stays empty and the check below fails.
  QTimer::singleShot(0, [&gezeigt] {
    auto* w = qobject_cast<TFTextEditor*>(QApplication::activeModalWidget());
    if (!w) return;
    gezeigt = w->Editor()->toPlainText();
    w->done(0);
  });
  // Blocks until the queued callback closes the window.
  KibTextFenster(file);
  EXPECT_TRUE(gezeigt.contains(QString::fromUtf8("1. Schritt: Schüler in Folgeklasse übertragen")));
  KibTextFenster = vorher;
  TextFensterFormular = saved;
}

}  // namespace
