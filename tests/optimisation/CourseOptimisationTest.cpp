/*
 * Tests the course optimisation run, which works on the global KibDat state: step 1 turns first
 * wishes into assignments, a filling pass moves pupils into courses below their minimum, an
 * optional relieving pass moves pupils out of over-full courses, single wishes are then assigned,
 * and an HTML protocol page plus one change-protocol line are written. Each test builds a fresh
 * Umgebung, adds courses and choices, runs the optimisation through Lauf or directly with a
 * context, then checks the assignments, the result counters, the list of moves and the page. Page
 * checks parse tables with regular expressions or require text parts in order. Seeded random
 * schools check rules across many inputs: moves replay to the changes, fixed and hidden choices
 * stay as they were, and runs repeat exactly.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#include "core/output/ChangeProtocol.h"
#include "core/output/HtmlPages.h"
#include "core/planning/CourseFillState.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "optimisation/CourseOptimisation.h"
#include "tests/optimisation/OptTestUtil.h"

using opttest::LeseDatei;
using opttest::Umgebung;

namespace {

// Current assignment of the choice at list index k; 0 means no assignment.
int ZW(int k) { return KibDat.lstKursWahlen.at(k).Wuensche.ZW; }

// All assignments in list order, so a test can compare the whole school with one list literal.
QList<int> AlleZW() {
  QList<int> z;
  for (const TKursWahl& w : std::as_const(KibDat.lstKursWahlen)) z.append(w.Wuensche.ZW);
  return z;
}

// The protocol text of a program text: umlauts as entities.
QString H(const QString& text) { return HtmlEncodeUmlauts(text); }

// Each part must occur, in this order.
void ErwarteReihenfolge(const QString& text, const QStringList& teile) {
  // pos moves past the end of each found part, so the next part must start after it.
  qsizetype pos = 0;
  for (const QString& t : teile) {
    const qsizetype p = text.indexOf(t, pos);
    // An ASSERT in a void helper returns only from the helper; the calling test goes on but is
    // marked failed.
    ASSERT_GE(p, 0) << "missing or out of order: " << t.toStdString();
    pos = p + t.size();
  }
}

using Zeilen = QList<QStringList>;

// The cells of every table of the page, tables in page order.
QList<Zeilen> Tabellen(const QString& html) {
  QList<Zeilen> tabellen;
  // The regexes are compiled once; non-greedy matching with DotMatchesEverything spans lines and
  // stops at the first closing tag, so each match is one table that holds no nested table.
  static const QRegularExpression tab(QStringLiteral("<table[^>]*>(.*?)</table>"),
                                      QRegularExpression::DotMatchesEverythingOption);
  // Only bare <tr> tags are matched; a row tag carrying attributes is not seen.
  static const QRegularExpression tr(QStringLiteral("<tr>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
  // Header and data cells are both taken, so a table's header row comes back as its first row.
  static const QRegularExpression td(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                     QRegularExpression::DotMatchesEverythingOption);
  for (auto t = tab.globalMatch(html); t.hasNext();) {
    Zeilen zeilen;
    const QString inhalt = t.next().captured(1);
    for (auto r = tr.globalMatch(inhalt); r.hasNext();) {
      QStringList zellen;
      const QString zeile = r.next().captured(1);
      for (auto c = td.globalMatch(zeile); c.hasNext();) {
        QString z = c.next().captured(1);
        // Blank cells are written as &nbsp;; turning them into empty strings lets expected rows
        // write "" for zeros left empty.
        zellen.append(z == QStringLiteral("&nbsp;") ? QString() : z);
      }
      zeilen.append(zellen);
    }
    tabellen.append(zeilen);
  }
  return tabellen;
}

// The data rows of all move tables, in page order.
Zeilen UmwahlZeilen(const QString& html) {
  Zeilen rows;
  for (const Zeilen& t : Tabellen(html)) {
    // A move table is recognised by a 13-cell header starting with "Kurs"; mid(1) drops that
    // header.
    if (t.isEmpty() || t.first().size() != 13 || t.first().first() != QStringLiteral("Kurs")) continue;
    rows.append(t.mid(1));
  }
  return rows;
}

// Turns plain field values into the text the page shows (HTML-escaped, then umlauts as entities)
// so they can be compared with parsed cells.
QStringList Kodiert(const QStringList& felder) {
  QStringList out;
  for (const QString& f : felder) out.append(H(HtmlEscape(f)));
  return out;
}

// Records what the run tells its window.
class Beobachter : public IOptAnzeige, public IKibProgress {
 public:
  // Records whether the group-process busy flag is already set when the run announces its start.
  void LaufBeginn() override {
    ++beginn;
    busyWaehrendLauf = GruppenProzessAktiv();
  }
  void LaufEnde() override { ++ende; }
  // beiPanel lets a test take a snapshot of KibDat at the moment a given step title is shown.
  void InfoPanel(const QString& text) override {
    panel.append(text);
    if (beiPanel) beiPanel(text);
  }
  void Anzeigen() override { ++anzeigen; }
  // Each progress start appends its maximum, so a test can check how many progress bars began and
  // their sizes.
  void StartProgress__(int maximum, const QString&) override { starts.append(maximum); }
  void AdvanceProgress__(const QString&) override { ++schritte; }
  void StoppProgress__() override { ++stopps; }

  int beginn = 0, ende = 0, anzeigen = 0, schritte = 0, stopps = 0;
  bool busyWaehrendLauf = false;
  QStringList panel;
  QList<int> starts;
  // Optional; left empty, InfoPanel only records the text.
  std::function<void(const QString&)> beiPanel;
};

// Runs with a default context (no window or progress receivers) and an optional filter by pupil
// ID; an empty filter leaves every pupil visible.
TOptErgebnis Lauf(std::function<bool(int)> sichtbar = {}) {
  TOptKontext ctx;
  ctx.IstSichtbar = std::move(sichtbar);
  return KursOptimierungAusfuehren(ctx);
}

// --- step 1 -------------------------------------------------------------------------

// Courses without minimum and maximum are never below their minimum, never
// over-full and have no free places: only step 1 acts on them. Course 9
// (minimum 5, one wish) has too few wishes.
struct ErstwunschFall {
  // Value given to Parameter.KurseMitZuWenigWuenschenUmverteilen for this case.
  const char* name;
  bool zuWenigUmverteilen;
  // Adds the case's choices to the fresh environment.
  std::function<void(Umgebung&)> wahlen;
  bool filter;  // pupil 99 is hidden by the grid filter
  // Expected assignment of each choice, in list order.
  QList<int> erwartet;
  // Expected ErstwuenscheZugewiesen.
  int zugewiesen;
  // Expected Fixiert count.
  int fixiert;
};

const QList<ErstwunschFall>& ErstwunschFaelle() {
  // One table of step-1 cases; each runs in its own environment with courses 1–3 unlimited and
  // course 9 needing five pupils.
  static const QList<ErstwunschFall> faelle = {
      {"first wish becomes the assignment", true, [](Umgebung& u) { u.Wahl(1, 1, 2, 0); }, false, {1}, 1, 0},
      {"one wish alone gets nothing", true, [](Umgebung& u) { u.Wahl(1, 1, 0, 0); }, false, {0}, 0, 0},
      {"first wish with too few wishes gives the next wish",
       true,
       [](Umgebung& u) { u.Wahl(1, 9, 2, 0); },
       false,
       {2},
       1,
       0},
      {"setting off: the rare course is assigned", false, [](Umgebung& u) { u.Wahl(1, 9, 2, 0); }, false, {9}, 1, 0},
      {"assignment to a rare course is cleared", true, [](Umgebung& u) { u.Wahl(1, 1, 0, 0, 9); }, false, {0}, 0, 0},
      {"pupil's second record gets the second wish",
       true,
       [](Umgebung& u) {
         // Same pupil twice: the first record takes wish 1 before the second is looked at, so the
         // second sees 1 as held and takes 2.
         u.Wahl(1, 1, 2, 0);
         u.Wahl(1, 1, 2, 0);
       },
       false,
       {1, 2},
       2,
       0},
      {"pupil's third record gets the third wish",
       true,
       [](Umgebung& u) {
         // The third record finds courses 1 and 2 held by the first two records and takes wish 3.
         u.Wahl(1, 1, 2, 3);
         u.Wahl(1, 1, 2, 3);
         u.Wahl(1, 1, 2, 3);
       },
       false,
       {1, 2, 3},
       3,
       0},
      {"two wishes both held elsewhere: kept as it was",
       true,
       [](Umgebung& u) {
         // Records 0 and 1 are fixed in 1 and 2. Record 2 wishes 1 then 2, both held by the same
         // pupil; with only two wishes it gets nothing new and keeps 3, so 0 assigned and 2 fixed.
         u.Wahl(1, 1, 2, 0, 1, true);
         u.Wahl(1, 2, 3, 0, 2, true);
         u.Wahl(1, 1, 2, 0, 3);
       },
       false,
       {1, 2, 3},
       0,
       2},
      {"own kept assignment does not count as held",
       true,
       [](Umgebung& u) { u.Wahl(1, 1, 2, 0, 1); },
       false,
       {1},
       1,
       0},
      {"fixed choice is kept and counted", true, [](Umgebung& u) { u.Wahl(1, 1, 2, 0, 2, true); }, false, {2}, 0, 1},
      {"hidden pupils are neither treated nor counted",
       true,
       [](Umgebung& u) {
         // Pupil 99's records stay at 0 and 3, and its fixed record is not counted: only record 2
         // is assigned and Fixiert stays 0.
         u.Wahl(99, 1, 2, 0);
         u.Wahl(99, 1, 2, 0, 3, true);
         u.Wahl(1, 1, 2, 0);
       },
       true,
       {0, 3, 1},
       1,
       0},
      {"wish entered as -1 counts as none", true, [](Umgebung& u) { u.Wahl(1, -1, 1, 2); }, false, {1}, 1, 0},
  };
  return faelle;
}

TEST(KursOptimierung, Erstwuensche) {
  for (const ErstwunschFall& f : ErstwunschFaelle()) {
    SCOPED_TRACE(f.name);
    Umgebung u;
    // Set after the Umgebung is built, because its constructor turns this parameter on.
    KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen = f.zuWenigUmverteilen;
    // Courses without minimum or maximum never trigger the passes, so only step 1 can change
    // assignments here.
    u.Kurs(1, QStringLiteral("D1"), 0, 0);
    u.Kurs(2, QStringLiteral("D2"), 0, 0);
    u.Kurs(3, QStringLiteral("D3"), 0, 0);
    u.Kurs(9, QStringLiteral("Rar"), 5, 20);
    f.wahlen(u);
    const TOptErgebnis e =
        Lauf(f.filter ? std::function<bool(int)>([](int s) { return s != 99; }) : std::function<bool(int)>());
    EXPECT_EQ(AlleZW(), f.erwartet);
    EXPECT_EQ(e.ErstwuenscheZugewiesen, f.zugewiesen);
    EXPECT_EQ(e.Fixiert, f.fixiert);
    EXPECT_TRUE(e.Umwahlen.isEmpty());
    EXPECT_EQ(e.EinzelwuenscheZugewiesen, 0);
  }
}

// Step 1 resets the move count and previous assignment of each unfixed choice to 0.
TEST(KursOptimierung, ErstwunschSetztUmwahlenZurueck) {
  Umgebung u;
  u.Kurs(1, QStringLiteral("D1"), 0, 0);
  u.Kurs(2, QStringLiteral("D2"), 0, 0);
  u.Wahl(1, 1, 2, 0, 2);
  KibDat.lstKursWahlen[0].Umwahlen = 4;
  KibDat.lstKursWahlen[0].ZuwAlt = 1;
  u.Wahl(2, 1, 2, 0, 2, true);
  KibDat.lstKursWahlen[1].Umwahlen = 4;
  KibDat.lstKursWahlen[1].ZuwAlt = 1;
  Lauf();
  EXPECT_EQ(KibDat.lstKursWahlen.at(0).Umwahlen, 0);
  EXPECT_EQ(KibDat.lstKursWahlen.at(0).ZuwAlt, 0);
  // A fixed choice is left exactly as it was.
  EXPECT_EQ(KibDat.lstKursWahlen.at(1).Umwahlen, 4);
  EXPECT_EQ(KibDat.lstKursWahlen.at(1).ZuwAlt, 1);
}

// --- filling pass -------------------------------------------------------------------

// Course A (1) needs three pupils. Pupil 1 wishes only A and stays without
// an assignment after step 1; B (2) and C (3) get more first wishes than
// their minimum, and some of those pupils wish A second.
void FuellSchule(Umgebung& u) {
  // After step 1 A has 0 assigned (choice 0 has one wish), B has 4 (choices 3–6) and C has 2
  // (choices 1–2); with difference as assigned minus minimum, A is -3, B is 3 and C is 1.
  u.Kurs(1, QStringLiteral("A"), 3, 10);
  u.Kurs(2, QStringLiteral("B"), 1, 10);
  u.Kurs(3, QStringLiteral("C"), 1, 10);
  u.Wahl(1, 1, 0, 0);  // 0
  u.Wahl(2, 3, 1, 0);  // 1: in C, wishes A second; C is less far above its minimum
  u.Wahl(3, 3, 2, 0);  // 2
  u.Wahl(4, 2, 1, 0);  // 3
  u.Wahl(5, 2, 1, 0);  // 4
  u.Wahl(6, 2, 3, 0);  // 5
  u.Wahl(7, 2, 3, 0);  // 6
}

TEST(KursOptimierung, NichtGefuellteKurseWerdenGefuellt) {
  Umgebung u;
  FuellSchule(u);
  const TOptErgebnis e = Lauf();
  // Rank 1: the unassigned pupil first. Rank 2: from B, which stands
  // further above its minimum than C, although C's pupil comes first in
  // the list.
  ASSERT_EQ(e.Umwahlen.size(), 3);
  struct Erw {
    int rang, index, alt, kursZW, kursDif;
  };
  // Per move: rank, choice index, previous course, and A's assigned count and difference before
  // the move, 0/-3, 1/-2, 2/-1.
  const Erw erw[] = {{1, 0, 0, 0, -3}, {2, 3, 2, 1, -2}, {2, 4, 2, 2, -1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TOptUmwahl& m = e.Umwahlen.at(i);
    EXPECT_EQ(m.Modus, 1);
    EXPECT_EQ(m.Rang, erw[i].rang);
    EXPECT_EQ(m.Index, erw[i].index);
    EXPECT_EQ(m.Wahl.ZuwAlt, erw[i].alt);
    EXPECT_EQ(m.Wahl.Wuensche.ZW, 1);
    EXPECT_EQ(m.Kurs.ID, 1);
    EXPECT_EQ(m.Kurs.ZW, erw[i].kursZW);
    EXPECT_EQ(m.Kurs.Differenz, erw[i].kursDif);
  }
  EXPECT_EQ(AlleZW(), (QList<int>{1, 3, 3, 1, 1, 2, 2}));
  EXPECT_EQ(e.UmwahlenNichtGefuellt, 3);
  EXPECT_EQ(e.UmwahlenUeberfuellt, 0);
  // Choice 3 was moved once and came from B.
  EXPECT_EQ(KibDat.lstKursWahlen.at(3).Umwahlen, 1);
  EXPECT_EQ(KibDat.lstKursWahlen.at(3).ZuwAlt, 2);
  EXPECT_EQ(KibDat.dicKursDaten.value(1).Summen.ZW, 3);
  EXPECT_FALSE(KibDat.dicKursDaten.value(1).Summen.IstNichtGefuellt);
}

// A course whose rank-r wish counter is 0 is not filled at that rank even
// when pupils wishing a rare course could be moved into it.
TEST(KursOptimierung, FuellenBrauchtWuenscheDesRangs) {
  {
    // A has two first wishes (choices 0 and 3) but no second or third wish. After step 1 only
    // choice 0 is in A, so A is under its minimum; rank 1 finds no movable pupil, and ranks 2 and
    // 3 are skipped because A's counters there are 0.
    Umgebung u;
    u.Kurs(1, QStringLiteral("A"), 2, 10);
    u.Kurs(2, QStringLiteral("B"), 0, 10);
    u.Kurs(9, QStringLiteral("Rar"), 9, 10);
    u.Wahl(1, 1, 2, 0);
    u.Wahl(2, 2, 9, 0);  // wishes the rare course second
    u.Wahl(3, 2, 9, 0);
    // Fixed with no assignment, so step 1 leaves it at 0, but it still adds to A's first-wish
    // count.
    u.Wahl(4, 1, 0, 0, 0, true);  // enough wishes for A to take place
    const TOptErgebnis e = Lauf();
    EXPECT_TRUE(e.Umwahlen.isEmpty());
  }

  // With a second wish for A somewhere, the pupils wishing the rare course
  // second become candidates for A as well.
  Umgebung u2;
  u2.Kurs(1, QStringLiteral("A"), 3, 10);
  u2.Kurs(2, QStringLiteral("B"), 0, 10);
  u2.Kurs(9, QStringLiteral("Rar"), 9, 10);
  u2.Wahl(1, 1, 2, 0);
  u2.Wahl(2, 2, 9, 0);
  // Choice 2 wishes A second, so A's rank-2 counter is 1 and rank 2 is tried.
  u2.Wahl(3, 2, 1, 0);
  u2.Wahl(4, 2, 9, 0, 0, true);
  u2.Wahl(5, 1, 0, 0, 0, true);
  const TOptErgebnis e2 = Lauf();
  ASSERT_EQ(e2.Umwahlen.size(), 2);
  // Choice 1 qualifies because its second wish names a course with too few wishes; it comes first
  // in list order.
  EXPECT_EQ(e2.Umwahlen.at(0).Index, 1);  // list order: the rare-course pupil first
  EXPECT_EQ(e2.Umwahlen.at(1).Index, 2);
  // A ends at 3 pupils; the fixed choice 3 stays unassigned.
  EXPECT_EQ(AlleZW(), (QList<int>{1, 1, 1, 0, 0}));
}

// --- relieving pass -----------------------------------------------------------------

// A (1) takes two pupils and gets four first wishes; B (2) and C (3) have
// room and no minimum, so the filling pass has nothing to do.
void UeberfuellteSchule(Umgebung& u) {
  // After step 1 A holds 4 against a maximum of 2; B and C hold none.
  u.Kurs(1, QStringLiteral("A"), 0, 2);
  u.Kurs(2, QStringLiteral("B"), 0, 5);
  u.Kurs(3, QStringLiteral("C"), 0, 5);
  u.Wahl(1, 1, 2, 0);
  u.Wahl(2, 1, 2, 0);
  u.Wahl(3, 1, 3, 0);
  u.Wahl(4, 1, 3, 0);
}

TEST(KursOptimierung, UeberfuellteKurseWerdenEntlastet) {
  Umgebung u;
  UeberfuellteSchule(u);
  const TOptErgebnis e = Lauf();
  // Five steps: first wishes, filling, relieving, single wishes, statistics.
  EXPECT_EQ(e.Schritte, 5);
  // Targets are tried from the end of the descending list, so C (equal
  // difference, higher ID) before B.
  ASSERT_EQ(e.Umwahlen.size(), 2);
  EXPECT_EQ(e.Umwahlen.at(0).Modus, 2);
  EXPECT_EQ(e.Umwahlen.at(0).Rang, 2);
  EXPECT_EQ(e.Umwahlen.at(0).Index, 2);
  EXPECT_EQ(e.Umwahlen.at(0).Wahl.Wuensche.ZW, 3);
  EXPECT_EQ(e.Umwahlen.at(0).Kurs.ID, 1);
  EXPECT_EQ(e.Umwahlen.at(0).Kurs.ZW, 4);
  // After the first move C holds one pupil; the second move sends choice 0 to B while A stands at
  // 3.
  EXPECT_EQ(e.Umwahlen.at(1).Index, 0);
  EXPECT_EQ(e.Umwahlen.at(1).Wahl.Wuensche.ZW, 2);
  EXPECT_EQ(e.Umwahlen.at(1).Kurs.ZW, 3);
  EXPECT_EQ(AlleZW(), (QList<int>{2, 1, 3, 1}));
  EXPECT_EQ(e.UmwahlenUeberfuellt, 2);
  EXPECT_FALSE(KibDat.dicKursDaten.value(1).Summen.IstUeberfuellt);
}

TEST(KursOptimierung, OhneUeberfuelltSchrittBleibtKursUeberfuellt) {
  Umgebung u;
  KibDat.Parameter.UeberfuellteKurseUmverteilen = false;
  UeberfuellteSchule(u);
  const TOptErgebnis e = Lauf();
  // With relieving off there are four steps, and the single-wish step becomes step 3 of 4 on the
  // page.
  EXPECT_EQ(e.Schritte, 4);
  EXPECT_TRUE(e.Umwahlen.isEmpty());
  EXPECT_EQ(AlleZW(), (QList<int>{1, 1, 1, 1}));

  const QString html = LeseDatei(u.ProtDatei());
  // Neither the relieving step title nor its contents link may appear.
  EXPECT_FALSE(html.contains(H(QString::fromUtf16(kOptSchrittUeberfuellt))));
  EXPECT_FALSE(html.contains(H(QStringLiteral("Überfüllte Kurse umverteilen"))));
  ErwarteReihenfolge(html, {QStringLiteral("<a href=\"#S3\">Alle Kurswahlen mit nur einem Wunsch zuweisen</a>"),
                            QStringLiteral("<hr><a name=\"S3\"></a><h2>Alle Kurswahlen mit nur einem Wunsch "
                                           "zuweisen (Schritt 3 von 4)</h2>"),
                            H(QStringLiteral("<hr><a name=\"S4\"></a><h2>Statistiken für Kurse und Kurswahlen "
                                             "protokollieren (Schritt 4 von 4)</h2>"))});
}

// --- single wishes ------------------------------------------------------------------

TEST(KursOptimierung, EinzelwuenscheNurMitFreienPlaetzen) {
  // A has room for two pupils.
  Umgebung u;
  u.Kurs(1, QStringLiteral("A"), 0, 2);
  u.Kurs(2, QStringLiteral("B"), 0, 0);         // no maximum: no free places
  u.Kurs(3, QStringLiteral("H"), 0, 5, false);  // hidden
  // Step 1 gives single-wish choices nothing; the single-wish step then fills A with choices 0 and
  // 1 in list order, and choice 2 finds A full.
  u.Wahl(1, 1, 0, 0);
  u.Wahl(2, 0, 1, 0);  // the single wish need not be the first
  u.Wahl(3, 1, 0, 0);  // A is full by now
  // B has no maximum, choice 4 is fixed and course H is hidden, so choices 3–5 stay at 0.
  u.Wahl(4, 2, 0, 0);
  u.Wahl(5, 1, 0, 0, 0, true);
  u.Wahl(6, 3, 0, 0);
  const TOptErgebnis e = Lauf();
  EXPECT_EQ(AlleZW(), (QList<int>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(e.EinzelwuenscheZugewiesen, 2);
  EXPECT_TRUE(e.Umwahlen.isEmpty());
  // Single-wish assignments do not count as moves.
  EXPECT_EQ(KibDat.lstKursWahlen.at(0).Umwahlen, 0);
  EXPECT_TRUE(
      LeseDatei(u.ProtDatei()).contains(QStringLiteral("<li>2 Kurswahlen mit nur einem Wunsch zugewiesen.</li>")));
}

// --- protocol -----------------------------------------------------------------------

TEST(KursOptimierung, ProtokollTexteUndAbschnitte) {
  Umgebung u;
  // The fill school plus a fixed choice in course 9, which needs five pupils and has one.
  FuellSchule(u);
  u.Kurs(9, QStringLiteral("Rar"), 5, 10);
  u.Wahl(8, 9, 0, 0, 9, true);  // fixed in a course with too few wishes
  const TOptErgebnis e = Lauf();
  // The run reports the page path it wrote.
  ASSERT_EQ(e.ProtokollDatei, u.ProtDatei());
  const QString html = LeseDatei(u.ProtDatei());
  // Date, time and user name come from the fixed clock and user set by the Umgebung. Step 1
  // reports 6 first wishes (choices 1–6) and 1 fixed choice.
  ErwarteReihenfolge(html, {QStringLiteral("<html><head></head><body>"),
                            QStringLiteral("<a name=\"Top\"></a><h1>Kursoptimierung</h1>"),
                            QStringLiteral(">Datum</th>"),
                            QStringLiteral(">02.03.2026</th>"),
                            QStringLiteral(">Zeit</td>"),
                            QStringLiteral(">10:15:30</td>"),
                            QStringLiteral(">Benutzer</td>"),
                            QStringLiteral(">Frau Pr&uuml;fer</td>"),
                            QStringLiteral("[<a id = \"n_o\" href=\"#Top\">nach oben</a>]"),
                            QStringLiteral("<hr><h2>Parameter</h2>"),
                            H(QStringLiteral(">überfüllte Kurse umverteilen</th>")),
                            QStringLiteral(">ja</th>"),
                            H(QStringLiteral(">Kurse mit zuwenig Wünschen umverteilen</td>")),
                            QStringLiteral(">ja</td>"),
                            QStringLiteral("<hr><h2>Auswahl</h2>"),
                            H(QStringLiteral("<a href=\"#S1\">Erstwünsche in Zuweisungen umwandeln</a>")),
                            QStringLiteral("<a href=\"#S2\">Optimierung</a>"),
                            H(QStringLiteral("<a href=\"#S3\">Überfüllte Kurse umverteilen</a>")),
                            QStringLiteral("<a href=\"#S4\">Alle Kurswahlen mit nur einem Wunsch zuweisen</a>"),
                            QStringLiteral("<a href=\"#A\">Auswertung Kurse</a>"),
                            QStringLiteral("<a href=\"#B\">Auswertung Kurswahlen</a>"),
                            H(QStringLiteral("<hr><a name=\"S1\"></a><h2>Alle Erstwünsche in Zuweisungen umwandeln "
                                             "(Schritt 1 von 5)</h2>")),
                            QStringLiteral("<h3>Bedingungen:</h3>\n<ul>\n"),
                            H(QStringLiteral("<li>Kurs des Erstwunsches muss genügend Gesamtwünsche haben.</li>\n"
                                             "<li>Es muss ein weiterer Wunsch vorliegen.</li>\n</ul>\n")),
                            H(QStringLiteral("<h3>Ergebnis:</h3>\n<ul>\n<li>6 Erstwünsche zugewiesen.</li>\n"
                                             "<li>1 Kurswahlen sind fixiert.</li>\n</ul>\n")),
                            H(QStringLiteral("<hr><a name=\"S2\"></a><h2>Optimierungen - Nichtgefüllte Kurse "
                                             "(Schritt 2 von 5)</h2>")),
                            QStringLiteral("<hr />\n"),
                            H(QStringLiteral("<h3>Erstwünsche berücksichtigen</h3>")),
                            QStringLiteral("[<a id = \"n_o\""),
                            H(QStringLiteral("<h3>Zweitwünsche berücksichtigen</h3>")),
                            H(QStringLiteral("<h3>Drittwünsche berücksichtigen</h3>\nkeine </br>\n")),
                            QStringLiteral("<h3>Ergebnis:</h3>\n<ul>\n<li>3 Umwahlen vorgenommen.</li>\n</ul>\n"),
                            H(QStringLiteral("<hr><a name=\"S3\"></a><h2>Optimierungen - Überfüllte Kurse "
                                             "(Schritt 3 von 5)</h2>")),
                            H(QStringLiteral("<h3>Erstwünsche berücksichtigen</h3>\nkeine </br>\n")),
                            QStringLiteral("<li>Keine Umwahlen vorgenommen.</li>"),
                            QStringLiteral("<hr><a name=\"S4\"></a><h2>Alle Kurswahlen mit nur einem Wunsch zuweisen "
                                           "(Schritt 4 von 5)</h2>"),
                            QStringLiteral("<li>Keine Kurswahl mit nur einem Wunsch zugewiesen.</li>"),
                            H(QStringLiteral("<hr><a name=\"S5\"></a><h2>Statistiken für Kurse und Kurswahlen "
                                             "protokollieren (Schritt 5 von 5)</h2>")),
                            QStringLiteral("<hr><a name=\"A\"></a><h2>4. Auswertung Kurse</h2>"),
                            H(QStringLiteral("<h3>4.1 Nicht gefüllte Kurs</h3>\nkeine </br>\n")),
                            H(QStringLiteral("<h3>4.2 Überfüllte Kurs</h3>\nkeine </br>\n")),
                            QStringLiteral("<hr />\n<h3>4.3 Kurs mit zu wenigen W&uuml;nschen</h3>\n<table"),
                            QStringLiteral(">Rar</td>"),
                            QStringLiteral("<hr><a name=\"B\"></a><h2>5. Auswertung Kurswahlen</h2>"),
                            QStringLiteral("<h3>5.1 Kurswahlen ohne Zuweisung</h3>"),
                            QStringLiteral(">Nachname8</td>"),
                            QStringLiteral("<h3>5.2 Umwahlen</h3>"),
                            QStringLiteral("</body></html>")});
  // The footer template ends with a newline, and it is the page's last text.
  EXPECT_TRUE(html.endsWith(QStringLiteral("</body></html>\n")));

  // The course table of section 4.3: its columns, right-aligned numbers,
  // zeros left empty.
  const QList<Zeilen> tabellen = Tabellen(html);
  // The section 4.3 course table is the first table whose header has nine cells.
  const auto kursTabelle = std::find_if(tabellen.begin(), tabellen.end(),
                                        [](const Zeilen& t) { return !t.isEmpty() && t.first().size() == 9; });
  ASSERT_NE(kursTabelle, tabellen.end());
  EXPECT_EQ(kursTabelle->at(0), (QStringList{"#", "Bez.", "Zuw.", "Dif.", "1. W", "2. W", "3. W", "min.", "max."}));
  // Course 9 holds 1 against a minimum of 5, so the difference is -4; its zero second and third
  // wish counts show as empty cells.
  EXPECT_EQ(kursTabelle->at(1), (QStringList{"9", "Rar", "1", "-4", "1", "", "", "5", "10"}));
  EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\">-4</td>")));

  // Section 5.2: the moved choices with their counts and previous courses.
  const auto umwTabelle = std::find_if(tabellen.begin(), tabellen.end(), [](const Zeilen& t) {
    return !t.isEmpty() && t.first().size() == 10 && t.size() == 4;
  });
  ASSERT_NE(umwTabelle, tabellen.end());
  EXPECT_EQ(umwTabelle->at(0),
            (QStringList{"#", "Kl.", "Nachname", "Vorname", "Zuw.", "1. W", "2. W", "3. W", "Umw.", "Zuw. alt"}));
  // The second moved choice is pupil 4, class 06a (5 + 4 % 3 = 6), moved once from B to A.
  EXPECT_EQ(umwTabelle->at(2), (QStringList{"2", "06a", "Nachname4", "Vorname4", "A", "B", "A", "", "1", "B"}));

  // The move table's header and one row, field by field.
  const Zeilen zeilen = UmwahlZeilen(html);
  ASSERT_EQ(zeilen.size(), e.Umwahlen.size());
  // Course A as it was before the move (1 assigned, -2, min 3, max 10), then class, names, the
  // three wishes (third empty), the previous course B and the new course A.
  EXPECT_EQ(zeilen.at(1),
            (QStringList{"A", "1", "-2", "3", "10", "06a", "Nachname4", "Vorname4", "B", "A", "", "B", "A"}));

  // One line in the change protocol.
  const QString prot = LeseDatei(u.AenderungsProtokoll());
  // Exactly one change-protocol line per run, naming the page.
  EXPECT_EQ(prot.count(QStringLiteral("Kursoptimierung - siehe ")), 1);
  EXPECT_TRUE(prot.contains(QStringLiteral("Kursoptimierung - siehe ") + u.ProtDatei()));
}

TEST(KursOptimierung, UmwahlZeileEndetMitTrenner) {
  TOptUmwahl m;
  // A zero assigned count shows as an empty field.
  m.Kurs = TOptKurs{1, QStringLiteral("A"), 0, -3, 3, 10};
  m.Wahl.Schueler.Klasse = QStringLiteral("05a");
  m.Wahl.Schueler.Nachname = QStringLiteral("Öz");
  m.Wahl.Schueler.Vorname = QStringLiteral("Ada");
  const QString zeile = UmwahlZeile(m);
  // Fields are joined by " — ", a separator follows the last field too, and umlauts stay plain in
  // this line.
  EXPECT_EQ(zeile, QString::fromUtf8("A —  — -3 — 3 — 10 — 05a — Öz — Ada —  —  —  —  —  — "));
}

TEST(KursOptimierung, JederLaufBeginntNeuesProtokoll) {
  Umgebung u;
  FuellSchule(u);
  // Two runs: the page is rewritten each time, while the change protocol gains a line per run.
  Lauf();
  Lauf();
  const QString html = LeseDatei(u.ProtDatei());
  EXPECT_EQ(html.count(QStringLiteral("<h1>Kursoptimierung</h1>")), 1);
  EXPECT_EQ(LeseDatei(u.AenderungsProtokoll()).count(QStringLiteral("Kursoptimierung - siehe")), 2);
}

// --- moves against changes --------------------------------------------------------

// Between the start of the filling pass and the start of the single-wish
// step only the moves change assignments: replaying the listed moves on
// the first state must give the second, and the move tables of the page
// must list exactly these moves.
TEST(KursOptimierung, ProtokollierteUmwahlenSindGenauDieAenderungen) {
  // Counts seeds whose run made moves, so the replay check below is not met only by empty move
  // lists.
  int mitUmwahlen = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Umgebung u;
    opttest::ZufallsSchule(u, seed, 8 + int(seed % 5), 40 + int(seed) * 5);
    QList<int> vorher, nachher;
    Beobachter b;
    b.beiPanel = [&](const QString& text) {
      // The filling step shows several panel texts (one per rank), so only the first sets the
      // snapshot taken before any move.
      if (text.startsWith(QString::fromUtf16(kOptSchrittNichtGefuellt)) && vorher.isEmpty()) vorher = AlleZW();
      // The last panel text starting with the single-wish title sets the snapshot of the state
      // after both passes.
      if (text.startsWith(QString::fromUtf16(kOptSchrittEinzelwunsch))) nachher = AlleZW();
    };
    TOptKontext ctx;
    ctx.Anzeige = &b;
    const TOptErgebnis e = KursOptimierungAusfuehren(ctx);
    ASSERT_FALSE(vorher.isEmpty());
    ASSERT_FALSE(nachher.isEmpty());

    QList<int> z = vorher;
    for (const TOptUmwahl& m : e.Umwahlen) {
      // Each move must start from the assignment the choice has at that point of the replay and
      // must change it.
      ASSERT_EQ(z.at(m.Index), m.Wahl.ZuwAlt);
      ASSERT_NE(m.Wahl.ZuwAlt, m.Wahl.Wuensche.ZW);
      z[m.Index] = m.Wahl.Wuensche.ZW;
    }
    EXPECT_EQ(z, nachher);
    if (!e.Umwahlen.isEmpty()) ++mitUmwahlen;

    const Zeilen zeilen = UmwahlZeilen(LeseDatei(u.ProtDatei()));
    ASSERT_EQ(zeilen.size(), e.Umwahlen.size());
    for (int i = 0; i < zeilen.size(); ++i) {
      const TOptUmwahl& m = e.Umwahlen.at(i);
      const TKursWahl& w = KibDat.lstKursWahlen.at(m.Index);
      EXPECT_EQ(
          zeilen.at(i),
          Kodiert({m.Kurs.KurzBez, m.Kurs.ZW ? QString::number(m.Kurs.ZW) : QString(),
                   m.Kurs.Differenz ? QString::number(m.Kurs.Differenz) : QString(),
                   m.Kurs.Min ? QString::number(m.Kurs.Min) : QString(),
                   m.Kurs.Max ? QString::number(m.Kurs.Max) : QString(), w.Schueler.Klasse, w.Schueler.Nachname,
                   w.Schueler.Vorname, KibDat.dicKursDaten.value(w.Wuensche.W1).KurzBez,
                   KibDat.dicKursDaten.value(w.Wuensche.W2).KurzBez, KibDat.dicKursDaten.value(w.Wuensche.W3).KurzBez,
                   KibDat.dicKursDaten.value(m.Wahl.ZuwAlt).KurzBez,
                   KibDat.dicKursDaten.value(m.Wahl.Wuensche.ZW).KurzBez}));
    }
  }
  // More than 6 of the 12 seeds must produce moves.
  EXPECT_GT(mitUmwahlen, 6);
}

TEST(KursOptimierung, FixierteUndVerborgeneWahlenBleibenUnberuehrt) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Umgebung u;
    opttest::ZufallsSchule(u, seed, 10, 80);
    const QList<TKursWahl> vorher = KibDat.lstKursWahlen;
    // Pupils whose ID is a multiple of 5 are hidden.
    auto sichtbar = [](int s) { return s % 5 != 0; };
    Lauf(sichtbar);
    for (int k = 0; k < vorher.size(); ++k) {
      const TKursWahl& a = vorher.at(k);
      const TKursWahl& b = KibDat.lstKursWahlen.at(k);
      // Only fixed or hidden choices are checked; they must keep their assignment, move count and
      // previous course.
      if (!a.Fixiert && sichtbar(a.Schueler.ID)) continue;
      EXPECT_EQ(b.Wuensche.ZW, a.Wuensche.ZW) << k;
      EXPECT_EQ(b.Umwahlen, a.Umwahlen) << k;
      EXPECT_EQ(b.ZuwAlt, a.ZuwAlt) << k;
    }
  }
}

// --- repeatability and second runs ----------------------------------------------

TEST(KursOptimierung, LaufIstWiederholbar) {
  Umgebung u;
  opttest::ZufallsSchule(u, 77, 12, 150);
  // Both the choices and the courses are saved so the second run starts from exactly the same
  // state.
  const QList<TKursWahl> start = KibDat.lstKursWahlen;
  const QMap<int, tKursDaten> kurse = KibDat.dicKursDaten;
  const TOptErgebnis e1 = Lauf();
  const QList<TKursWahl> ende1 = KibDat.lstKursWahlen;
  const QString prot1 = LeseDatei(u.ProtDatei());

  KibDat.lstKursWahlen = start;
  KibDat.dicKursDaten = kurse;
  const TOptErgebnis e2 = Lauf();
  // With the clock fixed by the Umgebung, the second page must match the first exactly.
  EXPECT_EQ(LeseDatei(u.ProtDatei()), prot1);
  ASSERT_EQ(KibDat.lstKursWahlen.size(), ende1.size());
  for (int k = 0; k < ende1.size(); ++k) {
    EXPECT_EQ(KibDat.lstKursWahlen.at(k).Wuensche.ZW, ende1.at(k).Wuensche.ZW);
    EXPECT_EQ(KibDat.lstKursWahlen.at(k).Umwahlen, ende1.at(k).Umwahlen);
  }
  EXPECT_EQ(e2.Umwahlen.size(), e1.Umwahlen.size());
  // The first run must make moves, so equal move counts mean something.
  EXPECT_FALSE(e1.Umwahlen.isEmpty());
}

// A second run starts from the first one's result. A pupil who got the
// first wish keeps it: the choice's own assignment does not count as the
// pupil already holding that course.
TEST(KursOptimierung, ZweiterLaufNimmtKeinenErstwunschWeg) {
  Umgebung u;
  FuellSchule(u);
  // Two more records of pupil 9 (wishes 2, 3, 1); the second gets wish 3 because the first holds
  // 2.
  u.Wahl(9, 2, 3, 1);
  u.Wahl(9, 2, 3, 1);  // second record of pupil 9: gets the second wish
  Lauf();
  const QList<int> ende1 = AlleZW();
  QList<int> mitErstwunsch;
  for (int k = 0; k < KibDat.lstKursWahlen.size(); ++k)
    if (ZW(k) == KibDat.lstKursWahlen.at(k).Wuensche.W1) mitErstwunsch.append(k);
  // At least five choices end in their first wish.
  ASSERT_GE(mitErstwunsch.size(), 5);

  // The second run begins from the first run's result; step 1 must keep those first wishes, and
  // the whole state must come out unchanged.
  Lauf();
  for (int k : mitErstwunsch) EXPECT_EQ(ZW(k), KibDat.lstKursWahlen.at(k).Wuensche.W1) << k;
  EXPECT_EQ(AlleZW(), ende1);
}

// --- counters and course list after the run ---------------------------------------

TEST(KursOptimierung, ZaehlerUndKurslisteNachDemLauf) {
  for (unsigned seed = 3; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    Umgebung u;
    opttest::ZufallsSchule(u, seed, 9, 70);
    Lauf();
    // The sums the run leaves in KibDat are compared with a fresh recount.
    const QMap<int, tKursDaten> gebucht = KibDat.dicKursDaten;
    dicKursDatenSummenBilden();
    for (auto it = gebucht.cbegin(); it != gebucht.cend(); ++it) {
      const tKursSummen& a = it->Summen;
      const tKursSummen& b = KibDat.dicKursDaten.value(it.key()).Summen;
      EXPECT_EQ(a.ZW, b.ZW) << it.key();
      // Wish counts are compared as a total over the three ranks.
      EXPECT_EQ(a.W1 + a.W2 + a.W3, b.W1 + b.W2 + b.W3) << it.key();
      EXPECT_EQ(a.Status, b.Status) << it.key();
    }
    // The closing section leaves every visible course in the list, sorted
    // ascending by difference.
    int sichtbar = 0;
    // Counts visible courses; bool adds as 0 or 1.
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) sichtbar += k.SichtBar;
    ASSERT_EQ(KibDat.lstKursDaten.size(), sichtbar);
    for (int i = 1; i < KibDat.lstKursDaten.size(); ++i)
      EXPECT_LE(KibDat.lstKursDaten.at(i - 1).Summen.Differenz, KibDat.lstKursDaten.at(i).Summen.Differenz);
    // The run leaves the course compare key at 'A'.
    EXPECT_EQ(KibDat.KursDatenCompareID, QChar(u'A'));
  }
}

// --- start, busy flag, window calls ------------------------------------------------

TEST(KursOptimierung, WaehrendGruppenprozessKeinLauf) {
  Umgebung u;
  FuellSchule(u);
  // While a group process is active the run does not start: it reports not run, assigns nothing
  // and writes no page.
  BeginGruppenProzess();
  const TOptErgebnis e = Lauf();
  EndGruppenProzess();
  EXPECT_FALSE(e.Ausgefuehrt);
  EXPECT_EQ(AlleZW(), (QList<int>(7, 0)));
  EXPECT_FALSE(QFileInfo::exists(u.ProtDatei()));
}

TEST(KursOptimierung, FensterAufrufe) {
  Umgebung u;
  FuellSchule(u);
  Beobachter b;
  TOptKontext ctx;
  ctx.Anzeige = &b;
  ctx.Fortschritt = &b;
  KursOptimierungAusfuehren(ctx);
  EXPECT_EQ(b.beginn, 1);
  EXPECT_EQ(b.ende, 1);
  EXPECT_TRUE(b.busyWaehrendLauf);
  // The busy flag is set during the run and cleared afterwards.
  EXPECT_FALSE(GruppenProzessAktiv());
  EXPECT_TRUE(b.panel.contains(
      QStringLiteral("Optimierungen - Nichtgefüllte Kurse (Schritt 2 von 5) - Zweitwünsche berücksichtigen")));
  EXPECT_TRUE(b.panel.contains(QStringLiteral("Alle Erstwünsche in Zuweisungen umwandeln (Schritt 1 von 5)")));
  EXPECT_EQ(b.panel.last(), QString());  // hidden at the end
  // Steps 1 and 4 advance once per choice; the passes start once per rank
  // with the number of listed courses.
  EXPECT_EQ(b.schritte, 2 * 7);
  // 7 choices for step 1, then 3 listed courses for each of the three ranks in the filling and
  // relieving passes, then 7 for the single-wish step.
  EXPECT_EQ(b.starts, (QList<int>{7, 3, 3, 3, 3, 3, 3, 7}));
  EXPECT_GE(b.anzeigen, 3 + 4);  // every move and every step end
}

}  // namespace
