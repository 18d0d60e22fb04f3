/*
 * Tests the window-state helpers. CheckFormular pulls a stored window back onto a desktop
 * rectangle and fills in default sizes, while WriteFormular and ReadFormular round-trip a
 * tFormular through an ini section. PlacedWindowRect chooses a client rectangle whose frame fits
 * the available area, and ScreenOfRect picks the screen a rectangle overlaps most. Each test walks
 * a table of cases, with SCOPED_TRACE naming the row that fails.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <QSet>
#include <QTemporaryDir>

#include "core/settings/WindowState.h"
#include "platform/KibIniFile.h"

namespace {

// One CheckFormular row holds the stored left, top, width and height, then the values expected
// afterwards, with 640 x 480 as the default size.
struct PlacementCase {
  const char* name;
  QRect desktop;
  int L, T, W, H;
  int expL, expT, expW, expH;
};

const QRect kHD(0, 0, 1920, 1080);
// Spans a monitor at negative x as well as the primary, so left edges down to -1920 lie on the
// desktop.
const QRect kLeftAndPrimary(-1920, 0, 3840, 1080);
const QRect kOffsetDesktop(1920, 0, 1920, 1080);

// The last fifth starts at the desktop's left plus four fifths of its width: 1536 for kHD, 1920 +
// 1536 = 3456 for kOffsetDesktop, and -1920 + 3072 = 1152 for kLeftAndPrimary, so a left of 1200
// there goes back to -1920. Tops use the height the same way (1080 * 4 / 5 = 864). A window 900 px
// left of the desktop moves when it is 1000 wide, but stays when it is 2000 wide.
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
  // A missing section leaves every other field at the values checked below: zoom 0, menu shown,
  // page 0, SB1 and each split -1, and the grid strings empty.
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
  // Compared as sets, so only the names count and not their order: one key per scalar field, and
  // one numbered key per element of Aufteilung, asgSettings and asgSortSettings.
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), QSet<QString>(expected.begin(), expected.end()));
  // A false flag is stored as the text "0".
  EXPECT_EQ(ini.ReadString(QStringLiteral("Fenster"), QStringLiteral("MenueAnzeige"), {}), QStringLiteral("0"));

  tFormular r;
  // Stored values override the default arguments, except the stored zero width, which reads back
  // as the default 777.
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
  // The empty middle sort string comes back empty instead of being dropped.
  EXPECT_EQ(r.asgSortSettings, f.asgSortSettings);
}

namespace {

// A laptop screen with a panel at the bottom, a 4K screen, and a second
// screen right of a full-HD one; a frame with a title bar.
const QRect kLaptop(0, 0, 1366, 740);
const QRect k4K(0, 0, 3840, 2160);
const QRect kRightScreen(1920, 0, 1920, 1080);
const QMargins kFrame(3, 24, 3, 3);

// An empty stored rect means nothing was saved, and an empty parent means there is none to centre
// on; hint is the size the content asks for.
struct PlaceCase {
  const char* name;
  QRect stored;
  QRect available;
  QRect parent;
  bool dialog;
  QSize hint;
  QRect expected;  // client rect
};

// Worked numbers with kFrame on kLaptop: the client is at most 1366 - 6 = 1360 wide and 740 - 27 =
// 713 high. A stored frame for 1000, 500, 800 x 400 ends at 1803 and 903, so it moves to 1366 - 3
// - 800 = 563 and 740 - 3 - 400 = 337. On 4K with nothing stored, the 2880 x 1620 client's frame
// (2886 x 1647) is centred: (3840 - 2886) / 2 + 3 = 480 and (2160 - 1647) / 2 + 24 = 280.
const PlaceCase kPlace[] = {
    {"stored on 4K, opened on the laptop: shrunk to the screen", QRect(200, 150, 3000, 1800), kLaptop, QRect(), false,
     QSize(), QRect(3, 24, 1360, 713)},
    {"partly right of and below the screen: moved in", QRect(1000, 500, 800, 400), kLaptop, QRect(), false, QSize(),
     QRect(563, 337, 800, 400)},
    {"left of and above the screen: moved in", QRect(-300, -100, 800, 400), kLaptop, QRect(), false, QSize(),
     QRect(3, 24, 800, 400)},
    {"wider than the screen, height fits", QRect(50, 60, 2000, 400), kLaptop, QRect(), false, QSize(),
     QRect(3, 60, 1360, 400)},
    {"laptop rect on 4K stays as it is", QRect(100, 80, 1200, 700), k4K, QRect(), false, QSize(),
     QRect(100, 80, 1200, 700)},
    {"on a screen right of the primary", QRect(3500, 100, 800, 600), kRightScreen, QRect(), false, QSize(),
     QRect(3037, 100, 800, 600)},
    {"nothing stored on 4K: three quarters, centred on the parent", QRect(), k4K, QRect(0, 0, 3840, 2160), false,
     QSize(), QRect(480, 280, 2880, 1620)},
    {"nothing stored on the laptop: a working size, as the screen allows", QRect(), kLaptop, QRect(0, 0, 1366, 740),
     false, QSize(), QRect(43, 24, 1280, 713)},
    {"nothing stored: a wide tool bar widens the window", QRect(), k4K, QRect(), false, QSize(3200, 300),
     QRect(320, 280, 3200, 1620)},
    {"nothing stored, parent near the edge: centred, then kept inside", QRect(), k4K, QRect(3400, 1900, 400, 200),
     false, QSize(), QRect(957, 537, 2880, 1620)},
    {"dialog at its size hint, centred on its parent", QRect(), k4K, QRect(1000, 1000, 1000, 600), true,
     QSize(400, 300), QRect(1300, 1160, 400, 300)},
    {"dialog larger than the screen", QRect(), kLaptop, QRect(), true, QSize(1500, 900), QRect(3, 24, 1360, 713)},
    {"dialog on the right screen without a parent", QRect(), kRightScreen, QRect(), true, QSize(400, 300),
     QRect(2680, 400, 400, 300)},
};

}  // namespace

TEST(PlacedWindowRect, FrameStaysInsideTheAvailableArea) {
  for (const PlaceCase& c : kPlace) {
    SCOPED_TRACE(c.name);
    WindowPlacementInput p;
    p.stored = c.stored;
    p.available = c.available;
    p.frame = kFrame;
    p.parent = c.parent;
    p.dialog = c.dialog;
    p.sizeHint = c.hint;
    const QRect r = PlacedWindowRect(p);
    EXPECT_EQ(r, c.expected);
    // Whatever the row, the frame added around the result must lie inside the available area.
    EXPECT_TRUE(c.available.contains(r.marginsAdded(kFrame)))
        << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  }
}

TEST(ScreenOfRect, TheScreenItOverlapsMost) {
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), kRightScreen};
  const struct {
    QRect rect;
    int expected;
  } cases[] = {
      {QRect(100, 100, 800, 600), 0},  {QRect(1800, 100, 800, 600), 1},  // 120 px on the first, 680 on the second
      {QRect(1500, 100, 800, 600), 0}, {QRect(5000, 100, 800, 600), -1}, {QRect(), -1},
  };
  // A rect from 1500 to 2300 lies 420 px on the first screen and 380 on the second, so the first
  // wins. A rect touching no screen, or an empty one, gives -1.
  for (const auto& c : cases) EXPECT_EQ(ScreenOfRect(c.rect, screens), c.expected) << c.rect.x();
}
