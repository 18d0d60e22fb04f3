// The course statistics window: opened by its action after the recount on
// a small planning file, and on prepared lists for the class-by-course
// page, its order box and its Excel export.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QTabWidget>

#include "core/base/Messages.h"
#include "core/planning/UserYearPeriod.h"
#include "core/store/CourseCounters.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "workspace/actions/ExportActions.h"
#include "workspace/dialogs/CourseStatistics.h"

using namespace kurstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The main window's recount: the counters and the statistics.
class ZaehlendesHauptfenster : public RecordingMain {
 public:
  // Replaces the main window's recount with the real counting, so the statistics action finds
  // filled counters and statistics.
  void GetKursSummen(bool kursStatFuellen, const QString& exKlasse) override {
    ZaehleKursSummen(kursStatFuellen, exKlasse);
  }
};

// "Wert" of the row numbered `nr` on page "Summen".
QString SummenWert(TFKursStat& f, const QString& nr) {
  // Scans the Summen grid for the row whose "#" cell equals nr and returns "Beschreibung=Wert",
  // e.g. " - Summe=35" for "2.1". "<fehlt>" makes a missing row fail with a readable value.
  kib::KibGrid* g = f.asgSummen();
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->cellText(r, u"#"_s) == nr) return g->cellText(r, u"Beschreibung"_s) + u'=' + g->cellText(r, u"Wert"_s);
  return u"<fehlt>"_s;
}

// The shown cells of the class-by-course page: "Kl.|Sum.|…" per row, "/"-joined.
QString Verteilung(TFKursStat& f) {
  // The snapshot starts with the header row, and text() takes the column before the row. Empty
  // cells stay as empty fields between "|", e.g. "10a|1||1".
  kib::GridTable t = f.asgKlassenKursVerteilung()->snapshot();
  QStringList zeilen;
  for (int r = 0; r < t.rowCount(); ++r) {
    QStringList z;
    for (int c = 0; c < t.columnCount(); ++c) z << t.text(c, r);
    zeilen << z.join(u'|');
  }
  return zeilen.join(u'/');
}

class KursStatistik : public KursPlan {
 protected:
  // All choices and courses 2 and 4 are removed. Then 35 choices are inserted with IDs 1 to 35: ID
  // is reused to make Schueler_ID 1001 to 1035, and ZW and W1 both get the course. Course 1 gets
  // 10 choices, course 3 gets 20 and course 5 gets 5. The course data is reloaded afterwards so
  // the counters see only these three courses.
  void SetUp() override {
    KursPlan::SetUp();
    // Three visible courses with 10, 20 and 5 assignments.
    db().exec(u"DELETE FROM KursWahlen; DELETE FROM Kurse WHERE ID IN (2, 4);"_s);
    int id = 0;
    for (auto [kurs, anzahl] : {std::pair{1, 10}, std::pair{3, 20}, std::pair{5, 5}})
      for (int i = 0; i < anzahl; ++i)
        db().execute(
            u"INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, ZW, W1) "
            u"VALUES (?1, 1000 + ?1, '5a', 'Müller', 'Max', ?2, ?2)"_s,
            {++id, kurs});
    ASSERT_TRUE(dm.GetDicKursDaten(false));
  }
  ZaehlendesHauptfenster zaehlend;
};

}  // namespace

// Three courses and 35 assignments give min 5 and max 20. The average is shown as an integer: 35 /
// 3 = 11. The columns follow the short names: Bio-1 is course 1 (10), Bio-2 is course 5 (5) and
// F-1 is course 3 (20).
TEST_F(KursStatistik, OpenedByItsActionAfterTheRecount) {
  TKibMainRegistration registrierung(&zaehlend);
  int geoeffnet = 0;
  kibtest::ModalHandler<TFKursStat> statistics([&geoeffnet](TFKursStat& f) {
    ++geoeffnet;
    EXPECT_TRUE(f.windowTitle().startsWith(u"Kursstatistik - "_s));
    EXPECT_EQ(f.Seiten()->tabText(f.Seiten()->currentIndex()), u"Kurse / Klassen"_s);
    EXPECT_EQ(SummenWert(f, u"1.1"_s), u" - Summe=3"_s);
    EXPECT_EQ(SummenWert(f, u"2.1"_s), u" - Summe=35"_s);
    // The smallest count among the courses with assignments.
    EXPECT_EQ(SummenWert(f, u"3.1"_s), u" - min.=5"_s);
    EXPECT_EQ(SummenWert(f, u"3.2"_s), u" - max.=20"_s);
    EXPECT_EQ(SummenWert(f, u"3.3"_s), u" - Schnitt=11"_s);
    EXPECT_EQ(SummenWert(f, u"3"_s), u"Belegung="_s);
    // Class 5a holds every choice; the courses by short name.
    EXPECT_EQ(Verteilung(f), u"Kl.|Sum.|Bio-1|Bio-2|F-1/5a|35|10|5|20/Summen|35|10|5|20"_s);
  });
  // Class 6b gets no choice and is expected to be absent from the class-by-course page.
  db().exec(
      u"INSERT INTO Klassen (ID, Klasse, Bezeichnung, Sichtbar) VALUES (1, '5a', 'Klasse 5a', '+'), (2, '6b', '', '+')"_s);
  ASSERT_TRUE(dm.GetDicKlassen());
  // Opens the window through the action; the handler checks its contents and counts the single
  // showing.
  KursStatistikAnzeigen(ExportWindowAccess{});
  EXPECT_EQ(geoeffnet, 1);

  // 10, 20 and 0: the empty course counts only in the divisor.
  db().exec(u"UPDATE KursWahlen SET ZW = NULL WHERE ZW = 5"_s);
  kibtest::ModalHandler<TFKursStat> withoutFive([](TFKursStat& f) {
    EXPECT_EQ(SummenWert(f, u"3.1"_s), u" - min.=10"_s);
    EXPECT_EQ(SummenWert(f, u"3.2"_s), u" - max.=20"_s);
    EXPECT_EQ(SummenWert(f, u"3.3"_s), u" - Schnitt=10"_s);
    EXPECT_EQ(SummenWert(f, u"2.2"_s), u" - ohne Zuweisung=5"_s);
  });
  KursStatistikAnzeigen(ExportWindowAccess{});

  // No assignment at all: min. and max. 0.
  db().exec(u"UPDATE KursWahlen SET ZW = NULL"_s);
  kibtest::ModalHandler<TFKursStat> withoutAny([](TFKursStat& f) {
    EXPECT_EQ(SummenWert(f, u"3.1"_s), u" - min.=0"_s);
    EXPECT_EQ(SummenWert(f, u"3.2"_s), u" - max.=0"_s);
    EXPECT_EQ(Verteilung(f), u"Kl."_s);
  });
  KursStatistikAnzeigen(ExportWindowAccess{});
}

namespace {

// A visible course whose sID is its ID as text. Sortierung is the value used when the order box is
// set to the sort value.
tKursDaten Kurs(int id, const QString& bez, int sortierung) {
  tKursDaten k;
  k.ID = id;
  k.sID = QString::number(id);
  k.KurzBez = bez;
  k.SichtBar = true;
  k.Sortierung = sortierung;
  return k;
}

// A choice carrying only the class and the assigned course ZW, enough for the class-by-course
// count.
TKursWahl Wahl(const QString& klasse, int zw) {
  TKursWahl w;
  w.Schueler.Klasse = klasse;
  w.Wuensche.ZW = zw;
  return w;
}

}  // namespace

// The caption names the period; the window's own hint (the mouse entering
// the window) leaves it, a control's hint takes its place for a while.
TEST(KursStatistikFenster, CaptionKeepsThePeriodOverTheWindowsOwnHint) {
  // The expected caption is "Kursstatistik - " followed by this period text, so an empty text
  // would make the test meaningless.
  const QString periode = GetLernabschnittText(u'S');
  ASSERT_FALSE(periode.isEmpty());
  TFKursStat f;
  f.show();
  // Lets the events queued by show() run before the caption is read.
  QCoreApplication::processEvents();
  const QString titel = u"Kursstatistik - "_s + periode;
  EXPECT_EQ(f.windowTitle(), titel);
  const struct {
    QWidget* unter;  // the widget the mouse enters or leaves
    QEvent::Type was;
    QString danach;
  } schritte[] = {
      {&f, QEvent::Enter, titel},
      {f.asgSummen(), QEvent::Enter, u"Kursstatistik - Summenwerte"_s},
      {f.asgSummen(), QEvent::Leave, titel},
      {f.cbSortierung(), QEvent::Enter, u"Kursstatistik - Reihenfolge der Kurse: Bezeichung oder Sortierwert"_s},
      {&f, QEvent::Leave, titel},
  };
  // Each step sends an enter event at (1, 1) or a plain leave event, then compares the caption.
  // Leaving the window while the order box's hint is shown must bring back the period caption.
  for (const auto& s : schritte) {
    if (s.was == QEvent::Enter) {
      QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
      QCoreApplication::sendEvent(s.unter, &e);
    } else {
      QEvent e(QEvent::Leave);
      QCoreApplication::sendEvent(s.unter, &e);
    }
    EXPECT_EQ(f.windowTitle(), s.danach) << s.unter->objectName().toStdString() << " " << s.was;
  }
}

TEST(KursStatistikFenster, ClassesByCourseOrderBoxAndExcelExport) {
  QTemporaryDir dir;
  // The export file name is built by appending to TempPath, hence the trailing "/".
  KibDat.TempPath = dir.path() + u'/';
  // The containers are filled directly, without a database, after clearing whatever earlier tests
  // left there.
  KibDat.ClearContainers();
  for (const tKursDaten& k : {Kurs(1, u"Bio"_s, 2), Kurs(2, u"Ku"_s, 1)}) {
    KibDat.dicKursDaten.insert(k.ID, k);
    KibDat.lstKursDaten.append(k);
  }
  int id = 0;
  for (const char* c : {"5b", "10a", "5a"}) {
    tKlasse k;
    k.ID = ++id;
    k.Kuerzel = QString::fromLatin1(c);
    KibDat.dicKlassen.insert(k.ID, k);
  }
  // Bio gets 5a, 5a and 5b; Ku gets 5b and 10a. The totals are 5, with Bio 3 and Ku 2. The classes
  // were inserted as 5b, 10a, 5a, but the rows are expected in the order 5a, 5b, 10a.
  KibDat.lstKursWahlen = {Wahl(u"5a"_s, 1), Wahl(u"5a"_s, 1), Wahl(u"5b"_s, 1), Wahl(u"5b"_s, 2), Wahl(u"10a"_s, 2)};
  TFKursStat f;
  EXPECT_EQ(Verteilung(f), u"Kl.|Sum.|Bio|Ku/5a|2|2|/5b|2|1|1/10a|1||1/Summen|5|3|2"_s);
  EXPECT_EQ(f.cbSortierung()->currentText(), u"Kursbezeichnung"_s);
  // setCurrentIndex alone does not emit activated, which Qt only sends on user interaction, so the
  // signal is emitted by hand. Index 1 orders courses by Sortierung: Ku (1) before Bio (2). It is
  // also expected to set the global compare key to 'S'.
  f.cbSortierung()->setCurrentIndex(1);
  emit f.cbSortierung()->activated(1);
  EXPECT_EQ(Verteilung(f), u"Kl.|Sum.|Ku|Bio/5a|2||2/5b|2|1|1/10a|1|1|/Summen|5|2|3"_s);
  EXPECT_EQ(KibDat.KursDatenCompareID, u'S');

  kibtest::DialogScript script({mrOk});
  // The export action is found by its object name. Its one confirmation message is answered with
  // mrOk.
  f.Aktion(u"Action_SummenExcelExport"_s)->trigger();
  const QString datei = KibDat.TempPath + u"Kursstatistik_Klassen-Kursverteilung.xlsx"_s;
  EXPECT_TRUE(QFileInfo::exists(datei));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, u"Kursstatistik - Summen"_s);
  EXPECT_EQ(script.shown()[0].instruction, u"Daten wurden nach "_s + datei + u" exportiert!"_s);
  EXPECT_EQ(script.shown()[0].content, u"MS-Excel - Format"_s);
}
