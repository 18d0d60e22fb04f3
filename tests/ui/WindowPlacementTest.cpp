// The shared windows open on a laptop and on a 4K screen and on a laptop
// screen under a real window manager, with nothing stored and with a
// geometry left on the other screen: whole on the screen with their frames,
// every tool-bar action in sight.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTableView>
#include <functional>
#include <memory>

#include "core/base/TextUtils.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibGrid.h"
#include "tests/support/ScreenRun.h"
#include "ui/ChooserWindow.h"
#include "ui/TextEditor.h"
#include "ui/WindowStateWidgets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct Fenster {
  const char* name;
  tFormular* stored;
  std::function<std::unique_ptr<QWidget>(QWidget* parent)> open;
};

void PruefeFenster() {
  const QStringList zeilen = {u"5a"_s + SpaltenTrenner + u"Klasse 5a"_s, u"5b"_s + SpaltenTrenner + u"Klasse 5b"_s};
  // More classes than the window shows at once: the list needs its
  // vertical scroll bar.
  QStringList vieleZeilen;
  for (int i = 1; i <= 60; ++i)
    vieleZeilen.append(u"K"_s + QString::number(i) + SpaltenTrenner + u"Klasse "_s + QString::number(i) +
                       SpaltenTrenner + u"LEH"_s + SpaltenTrenner + u"VER"_s);
  const Fenster fenster[] = {
      {"chooser", &KibDat.AuswahlFenster,
       [&](QWidget* parent) {
         return std::make_unique<TFAusWahl>(zeilen, u"Klasse"_s, u"Kürzel;Bez."_s, false, false, 1, TSpalten{},
                                            TSpalten{}, TSpalten{}, TSpalten{}, parent);
       }},
      {"chooser, long list", &KibDat.AuswahlFenster,
       [&](QWidget* parent) {
         return std::make_unique<TFAusWahl>(vieleZeilen, u"Klasse wählen"_s, u"Kürzel;Bez.;KL;sKL"_s, false, false, 1,
                                            TSpalten{}, TSpalten{}, TSpalten{}, TSpalten{}, parent);
       }},
      {"text window", &TextFensterFormular, [](QWidget* parent) { return std::make_unique<TFTextEditor>(parent); }},
  };
  // The main window as the user has it: maximised.
  QMainWindow haupt;
  haupt.showMaximized();
  QCoreApplication::processEvents();
  for (const Fenster& f : fenster)
    for (const tFormular& stored : kibtest::StoredGeometries()) {
      *f.stored = stored;
      std::unique_ptr<QWidget> w = f.open(&haupt);
      w->show();
      QCoreApplication::processEvents();
      const QString was = QString::fromUtf8(f.name) + (stored.W > 0 ? u", stored"_s : u""_s);
      kibtest::ExpectFitsItsScreen(w.get(), was);
      // A chooser shows all its columns.
      if (const auto* chooser = qobject_cast<const TFAusWahl*>(w.get()))
        kibtest::ExpectNoSidewaysScrolling(chooser->Grid()->view(), was);
    }
}

}  // namespace

TEST(WindowPlacement, SharedWindowsFitTheirScreen) {
  if (!kibtest::ScreenOfThisRun()) {
    for (const QSize& s : kibtest::kTestScreens) kibtest::RunOnScreen(s);
    return;
  }
  PruefeFenster();
}

TEST(WindowPlacement, SharedWindowsFitTheirScreenWithFrames) {
  if (!kibtest::ScreenOfThisRun()) {
    kibtest::RunUnderWindowManager(kibtest::kTestScreens.first());
    return;
  }
  PruefeFenster();
}
