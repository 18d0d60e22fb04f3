#include <gtest/gtest.h>

#include <QRect>
#include <QSet>
#include <QTemporaryDir>

#include "core/settings/WindowState.h"
#include "platform/KibIniFile.h"

namespace {

struct PlacementCase {
  const char* name;
  QRect desktop;
  int L, T, W, H;
  int expL, expT, expW, expH;
};

const QRect kHD(0, 0, 1920, 1080);
const QRect kLeftAndPrimary(-1920, 0, 3840, 1080);
const QRect kOffsetDesktop(1920, 0, 1920, 1080);

const PlacementCase kPlacement[] = {
    {"last fifth starts at 1536", kHD, 1536, 10, 800, 600, 0, 10, 800, 600},
    {"1535 stays", kHD, 1535, 10, 800, 600, 1535, 10, 800, 600},
    {"mostly left of the desktop", kHD, -900, 10, 1000, 600, 0, 10, 1000, 600},
    {"wide window left of the desktop stays", kHD, -900, 10, 2000, 600, -900, 10, 2000, 600},
    {"top in the last fifth", kHD, 10, 864, 800, 600, 10, 0, 800, 600},
    {"top 863 stays", kHD, 10, 863, 800, 600, 10, 863, 800, 600},
    {"mostly above", kHD, 10, -500, 800, 600, 10, 0, 800, 600},
    {"zero width and height take the defaults", kHD, 10, 10, 0, -5, 10, 10, 640, 480},
    {"window on a monitor left of the primary", kLeftAndPrimary, -1000, 10, 800, 600, -1000, 10, 800, 600},
    {"left edge of such a desktop", kLeftAndPrimary, -1920, 0, 800, 600, -1920, 0, 800, 600},
    {"right of such a desktop", kLeftAndPrimary, 1200, 10, 800, 600, -1920, 10, 800, 600},
    // The last fifth is measured from the desktop's left edge (3456), not
    // as a fifth of the right edge's coordinate (3072).
    {"offset desktop, not in its last fifth", kOffsetDesktop, 3200, 10, 800, 600, 3200, 10, 800, 600},
    {"offset desktop, in its last fifth", kOffsetDesktop, 3456, 10, 800, 600, 1920, 10, 800, 600},
    {"offset desktop, left of it", kOffsetDesktop, 100, 10, 800, 600, 1920, 10, 800, 600},
};

}  // namespace

TEST(CheckFormular, KeepsWindowsOnTheDesktop) {
  for (const PlacementCase& c : kPlacement) {
    SCOPED_TRACE(c.name);
    tFormular f;
    f.L = c.L;
    f.T = c.T;
    f.W = c.W;
    f.H = c.H;
    CheckFormular(f, 640, 480, c.desktop);
    EXPECT_EQ(f.L, c.expL);
    EXPECT_EQ(f.T, c.expT);
    EXPECT_EQ(f.W, c.expW);
    EXPECT_EQ(f.H, c.expH);
  }
}

TEST(ReadFormular, MissingSectionGivesDefaultsInTheArgumentOrder) {
  const kib::KibIniFile ini{QString(), QString()};
  tFormular f;
  ReadFormular(f, ini, QStringLiteral("Fehlt"), 370, 420, 30, 40);  // height, width, top, left
  EXPECT_EQ(f.H, 370);
  EXPECT_EQ(f.W, 420);
  EXPECT_EQ(f.T, 30);
  EXPECT_EQ(f.L, 40);
  EXPECT_EQ(f.ZoomFaktor, 0);
  EXPECT_TRUE(f.MenueAnzeige);
  EXPECT_EQ(f.MenueSeite, 0);
  EXPECT_EQ(f.SB1, -1);
  for (int a : f.Aufteilung) EXPECT_EQ(a, -1);
  for (const QString& s : f.asgSettings) EXPECT_TRUE(s.isEmpty());
  for (const QString& s : f.asgSortSettings) EXPECT_TRUE(s.isEmpty());
}

TEST(ReadFormular, WrittenKeysAndStoredZeroSize) {
  kib::KibIniFile ini{QString(), QString()};
  tFormular f;
  f.L = 5;
  f.T = 6;
  f.W = 0;  // never a usable size
  f.H = 300;
  f.ZoomFaktor = 120;
  f.MenueAnzeige = false;
  f.MenueSeite = 3;
  f.SB1 = 44;
  f.Aufteilung = {1, 2, 3, 4, 5};
  f.asgSettings = {QStringLiteral("3#10,20,30,#0,1,2,#1,1,0,"), QStringLiteral("b"), QStringLiteral("c")};
  f.asgSortSettings = {QStringLiteral("s1"), QString(), QStringLiteral("s3")};
  WriteFormular(f, ini, QStringLiteral("Fenster"));

  const QStringList keys = ini.ReadSection(QStringLiteral("Fenster"));
  const QStringList expected = {"links",        "oben",         "Breite",       "Höhe",         "Zoomfaktor",
                                "MenueAnzeige", "MenueSeite",   "SB1",          "Aufteilung_1", "Aufteilung_2",
                                "Aufteilung_3", "Aufteilung_4", "Aufteilung_5", "Spalten_1",    "Spalten_2",
                                "Spalten_3",    "Sortierung_1", "Sortierung_2", "Sortierung_3"};
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(expected.begin(), expected.end()));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Fenster"), QStringLiteral("MenueAnzeige"), {}), QStringLiteral("0"));

  tFormular r;
  ReadFormular(r, ini, QStringLiteral("Fenster"), 1, 777, 1, 1);
  EXPECT_EQ(r.L, 5);
  EXPECT_EQ(r.T, 6);
  EXPECT_EQ(r.W, 777);
  EXPECT_EQ(r.H, 300);
  EXPECT_EQ(r.ZoomFaktor, 120);
  EXPECT_FALSE(r.MenueAnzeige);
  EXPECT_EQ(r.MenueSeite, 3);
  EXPECT_EQ(r.SB1, 44);
  EXPECT_EQ(r.Aufteilung, f.Aufteilung);
  EXPECT_EQ(r.asgSettings, f.asgSettings);
  EXPECT_EQ(r.asgSortSettings, f.asgSortSettings);
}
