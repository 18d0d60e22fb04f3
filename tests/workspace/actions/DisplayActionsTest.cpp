/*
 * Checks two display actions: the documentation action picks the remarks page over the start page,
 * and opens nothing when the help folder has neither. The zoom step moves a slider by one step but
 * never past its range.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>

#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"
#include "tests/support/UrlRecorder.h"
#include "workspace/actions/DisplayActions.h"

namespace {

// Creates an empty file; a failed open aborts only this helper, not the calling test.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// "Dokumentation": the preliminary remarks when the help folder has them,
// else its start page, else nothing.
TEST(DisplayActions, DocumentationOpensTheRemarksElseTheStartPage) {
  QTemporaryDir dir;
  const QString hilfe = dir.path() + "/Hilfe/";
  ASSERT_TRUE(QDir().mkpath(hilfe));
  const QString vorher = KibDat.HelpPath;
  KibDat.HelpPath = hilfe;
  kibtest::UrlRecorder recorder;
  // The help folder is still empty here, so this call adds no URL; only the next two calls do.
  Bedienungsanleitung();
  touch(hilfe + "index.html");
  Bedienungsanleitung();
  touch(hilfe + "Vorbemerkungen.html");
  Bedienungsanleitung();
  // Restored before the check, so a mismatch does not leak the temporary folder into later tests.
  KibDat.HelpPath = vorher;
  EXPECT_EQ(recorder.urls, (QList<QUrl>{QUrl::fromLocalFile(hilfe + "index.html"),
                                        QUrl::fromLocalFile(hilfe + "Vorbemerkungen.html")}));
}

TEST(DisplayActions, ZoomStepStaysWithinTheBarsRange) {
  QSlider bar;
  bar.setRange(-9, 20);
  // The last two cases start at the bounds 20 and -9, where a step outward must leave the value
  // unchanged.
  const struct { int start, schritt, ende; } faelle[] = {{0, 1, 1}, {0, -1, -1}, {20, 1, 20}, {-9, -1, -9}};
  for (const auto& f : faelle) {
    bar.setValue(f.start);
    ZoomSchritt(&bar, f.schritt);
    EXPECT_EQ(bar.value(), f.ende) << f.start << " " << f.schritt;
  }
  ZoomSchritt(nullptr, 1);  // no bar: nothing
}

}  // namespace
