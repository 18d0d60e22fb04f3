// The course counters: the full recount from table KursWahlen (each pupil
// once per course and slot, hidden courses and rows outside the profile
// left out, a class left out on request, the course statistics), the
// booking of one changed record, and both together: after a random run of
// edits, inserts and deletions through the storage rules the booked
// counters equal a recount.
#include <gtest/gtest.h>

#include <random>

#include "core/base/Messages.h"
#include "core/planning/CourseFillState.h"
#include "core/store/CourseCounters.h"
#include "platform/Dataset.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"

using namespace kurstest;

namespace {

// "ZW/W1/W2/W3" of a course.
QString Zaehler(int id) {
  const tKursSummen& s = KibDat.dicKursDaten.value(id).Summen;
  return QStringLiteral("%1/%2/%3/%4").arg(s.ZW).arg(s.W1).arg(s.W2).arg(s.W3);
}

// Every course's counters, "id:ZW/W1/W2/W3 status" joined by "; ".
QString AlleZaehler() {
  QStringList out;
  for (auto it = KibDat.dicKursDaten.cbegin(); it != KibDat.dicKursDaten.cend(); ++it)
    out << QStringLiteral("%1:%2 %3").arg(it.key()).arg(Zaehler(it.key()), it->Summen.Status);
  return out.join(QStringLiteral("; "));
}

class KursZaehler : public KursPlan {
 protected:
  // A course-choice row of its own, straight into the table.
  void Zeile(int id, const QVariant& schueler, const QVariant& klasse, const QVariant& w1, const QVariant& w2,
             const QVariant& w3, const QVariant& zw, const QString& kursArt = "WP") {
    db().execute(
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, W1, W2, W3, ZW, KursArt) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
        {id, schueler, klasse, w1, w2, w3, zw, kursArt});
  }
};

}  // namespace

// The fixture's five rows: 1 (pupil 100) 1,3,-,ZW 1; 2 (101) 3; 3 (102) 2,ZW 2;
// 4 (103) 4,1; 5 (102 again) ZW 5.
TEST_F(KursZaehler, RecountFromTheTable) {
  for (auto& k : KibDat.dicKursDaten) k.Summen.W3 = 7;  // stale counters are cleared
  EXPECT_TRUE(ZaehleKursSummen(false, QString()));
  EXPECT_EQ(Zaehler(1), "1/1/1/0");
  EXPECT_EQ(Zaehler(2), "1/1/0/0");
  EXPECT_EQ(Zaehler(3), "0/1/1/0");
  EXPECT_EQ(Zaehler(4), "0/1/0/0");
  EXPECT_EQ(Zaehler(5), "1/0/0/0");
  EXPECT_EQ(KibDat.dicKursDaten.value(1).Summen.Sum, 2);
  EXPECT_EQ(KibDat.dicKursDaten.value(1).Summen.Status, U("unbestimmt"));
}

// Each case changes the fixture's data, recounts and expects the counters
// of all five courses ("ZW/W1/W2/W3" of courses 1..5).
TEST_F(KursZaehler, RecountCases) {
  struct Case {
    const char* name;
    std::function<void()> aendern;
    QString exKlasse;
    QStringList zaehler;
  };
  const Case cases[] = {
      {"a second row of a pupil with the same first wish counts once",
       [this] { Zeile(6, 102, "6b", 2, 1, QVariant(), QVariant()); },
       {},
       {"1/1/2/0", "1/1/0/0", "0/1/1/0", "0/1/0/0", "1/0/0/0"}},
      {"the same course in another slot of a second row counts there",
       [this] { Zeile(6, 102, "6b", QVariant(), 2, QVariant(), 2); },
       {},
       {"1/1/1/0", "1/1/1/0", "0/1/1/0", "0/1/0/0", "1/0/0/0"}},
      {"rows of two pupils count twice",
       [this] { Zeile(6, 104, "7c", 2, QVariant(), QVariant(), 2); },
       {},
       {"1/1/1/0", "2/2/0/0", "0/1/1/0", "0/1/0/0", "1/0/0/0"}},
      {"rows without a pupil are one pupil",
       [this] {
         Zeile(6, QVariant(), "7c", 5, QVariant(), QVariant(), QVariant());
         Zeile(7, QVariant(), "7c", 5, QVariant(), QVariant(), QVariant());
       },
       {},
       {"1/1/1/0", "1/1/0/0", "0/1/1/0", "0/1/0/0", "1/1/0/0"}},
      {"a hidden course is not counted",
       [this] {
         db().execute("UPDATE Kurse SET Sichtbar = '-' WHERE ID = 4");
         ASSERT_TRUE(dm.GetDicKursDaten(false));
       },
       {},
       {"1/1/1/0", "1/1/0/0", "0/1/1/0", "0/0/0/0", "1/0/0/0"}},
      {"unknown course numbers and zero count nowhere",
       [this] { Zeile(6, 104, "7c", 99, 0, -1, 0); },
       {},
       {"1/1/1/0", "1/1/0/0", "0/1/1/0", "0/1/0/0", "1/0/0/0"}},
      {"a class left out", nullptr, "6b", {"1/1/0/0", "0/0/0/0", "0/1/1/0", "0/0/0/0", "0/0/0/0"}},
      {"a class that no row has", nullptr, "9z", {"1/1/1/0", "1/1/0/0", "0/1/1/0", "0/1/0/0", "1/0/0/0"}},
      {"a class name with an apostrophe is a value",
       [this] { Zeile(6, 104, "6'b", 5, QVariant(), QVariant(), QVariant()); },
       "6'b",
       {"1/1/1/0", "1/1/0/0", "0/1/1/0", "0/1/0/0", "1/0/0/0"}},
      {"rows without a class stay when a class is left out",
       [this] { Zeile(6, 104, QVariant(), 5, QVariant(), QVariant(), QVariant()); },
       "6b",
       {"1/1/0/0", "0/0/0/0", "0/1/1/0", "0/0/0/0", "0/1/0/0"}},
      {"rows outside the profile are left out",
       [] { SetProfil("WP", "05,06"); },
       {},
       {"1/1/0/0", "0/0/0/0", "0/1/1/0", "0/0/0/0", "1/0/0/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProfil("alle", "alle");
    Erzeuge();
    if (c.aendern) c.aendern();
    EXPECT_TRUE(ZaehleKursSummen(false, c.exKlasse));
    QStringList ist;
    for (int id = 1; id <= 5; ++id) ist << Zaehler(id);
    EXPECT_EQ(ist, c.zaehler);
  }
}

// Three courses, one with twelve assignments: the smallest and largest
// assignment count are 12, the average over all three courses is 4.
TEST_F(KursZaehler, RecountFillsTheStatisticsWhenAsked) {
  db().execute("DELETE FROM KursWahlen");
  db().execute("DELETE FROM Kurse WHERE ID IN (4, 5)");
  db().execute("UPDATE Kurse SET Min = 10, Max = 15");
  db().execute("UPDATE Kurse SET Sichtbar = '-' WHERE ID = 3");
  ASSERT_TRUE(dm.GetDicKursDaten(false));
  KibDat.KursProfil.WunschModus = false;
  for (int i = 0; i < 12; ++i) Zeile(i + 1, 200 + i, "5a", QVariant(), QVariant(), QVariant(), 1);
  Zeile(13, 300, "5a", 2, QVariant(), QVariant(), QVariant());
  Zeile(14, 301, "5a", 2, QVariant(), QVariant(), 0);

  KibDat.Statistik.Summe_Kurse.Ueberfuellt = 9;  // cleared first
  ASSERT_TRUE(ZaehleKursSummen(true, QString()));
  const tStatistik& s = KibDat.Statistik;
  EXPECT_EQ(s.Summe_Kurse.Summe, 3);
  EXPECT_EQ(s.Summe_Kurse.NichtSichtbar, 1);
  EXPECT_EQ(s.Summe_Kurse.Gefuellt, 1);
  EXPECT_EQ(s.Summe_Kurse.FreiePlaetze, 3);
  EXPECT_EQ(s.Summe_Kurse.NichtGefuellt, 2);
  EXPECT_EQ(s.Summe_Kurse.Ueberfuellt, 0);
  EXPECT_EQ(s.Summe_Kurse.ZuWenigWuensche, 0);
  EXPECT_EQ(s.Summe_KursWahlen.Summe, 14);
  EXPECT_EQ(s.Summe_KursWahlen.ohne_ZW, 2);
  EXPECT_EQ(s.Belegung.min, 12);
  EXPECT_EQ(s.Belegung.max, 12);
  EXPECT_EQ(s.Belegung.Schnitt, 4);

  // Without the switch the statistics stay as they were.
  db().execute("DELETE FROM KursWahlen WHERE ID > 6");
  ASSERT_TRUE(ZaehleKursSummen(false, QString()));
  EXPECT_EQ(KibDat.Statistik.Belegung.max, 12);
  EXPECT_EQ(Zaehler(1), "6/0/0/0");
}

TEST_F(KursZaehler, RecountWithoutTheTableClearsAndReports) {
  ASSERT_TRUE(ZaehleKursSummen(false, QString()));
  db().execute("DROP TABLE KursWahlen");
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(ZaehleKursSummen(false, QString()));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Fehler beim Zugriff auf die Tabelle KursWahlen");
  }
  EXPECT_EQ(Zaehler(1), "0/0/0/0");

  // No open planning database: nothing to count, nothing to report.
  dm.CloseDBKib();
  KibDat.dicKursDaten[1].Summen.ZW = 3;
  kibtest::DialogScript none;
  EXPECT_FALSE(ZaehleKursSummen(false, QString()));
  EXPECT_EQ(Zaehler(1), "0/0/0/0");
  EXPECT_EQ(KibDat.dicKursDaten.value(1).Summen.Status, U("unbestimmt"));
}

TEST_F(KursZaehler, BookingMovesOneRecord) {
  ASSERT_TRUE(ZaehleKursSummen(false, QString()));
  KibDat.dicKursDaten[3].Min = 2;
  KibDat.dicKursDaten[3].Max = 5;

  // First wish 1 -> 3, assignment none -> 3: course 1 down, course 3 up.
  EXPECT_EQ(BucheKursWuenscheInDic(W(1, 3, 0, 0), W(3, 3, 0, 3)), (QList<int>{1, 3}));
  EXPECT_EQ(Zaehler(1), "1/0/1/0");
  EXPECT_EQ(Zaehler(3), "1/2/1/0");
  EXPECT_EQ(KibDat.dicKursDaten.value(3).Summen.Status, U("freie Plätze"));
  EXPECT_TRUE(KibDat.dicKursDaten.value(3).Summen.IstNichtGefuellt);

  // The same values again change nothing; unknown, zero and negative IDs
  // are skipped.
  const QString vorher = AlleZaehler();
  EXPECT_TRUE(BucheKursWuenscheInDic(W(1, 2, 0, 4), W(1, 2, 0, 4)).isEmpty());
  EXPECT_TRUE(BucheKursWuenscheInDic(W(99, 0, -1, 0), W(0, 98, 0, -5)).isEmpty());
  EXPECT_EQ(AlleZaehler(), vorher);

  // A hidden course keeps the zero counters of the recount.
  KibDat.dicKursDaten[4].SichtBar = false;
  KibDat.dicKursDaten[4].Summen = tKursSummen();
  EXPECT_EQ(BucheKursWuenscheInDic(W(0, 0, 0, 0), W(4, 4, 4, 5)), QList<int>{5});
  EXPECT_EQ(Zaehler(4), "0/0/0/0");
  EXPECT_EQ(Zaehler(5), "2/0/0/0");

  // A deletion takes all four down.
  EXPECT_EQ(BucheKursWuenscheInDic(W(3, 3, 0, 3), W(0, 0, 0, 0)), (QList<int>{3}));
  EXPECT_EQ(Zaehler(3), "0/1/0/0");
}

TEST_F(KursZaehler, MainWindowWithoutWindowBooksAndRecounts) {
  TKibMainOhneFenster ohne;
  TKibMainRegistration reg(&ohne);
  ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", dm.qryKursWahlen));
  KibMain->GetKursSummen(false, "6b");
  EXPECT_EQ(Zaehler(2), "0/0/0/0");
  KibMain->GetKursSummen(false, QString());
  EXPECT_EQ(Zaehler(2), "1/1/0/0");
  ASSERT_TRUE(dm.qryKursWahlen.locate("ID", 3));
  dm.qryKursWahlen.edit();
  dm.qryKursWahlen.setValue("ZW", 3);
  dm.qryKursWahlen.post();
  EXPECT_EQ(Zaehler(2), "0/1/0/0");
  EXPECT_EQ(Zaehler(3), "1/1/1/0");
}

// Edits, inserts and deletions at random through the storage rules, with
// values the rules refuse, fixed rows and a hidden course among them: after
// every step the booked counters equal a full recount. Pupils get second
// and third rows, often naming the course another of their rows names in
// the same slot (legal data, counted once per pupil), and rows move from
// one pupil to another. The counters are core data: a batch run without
// any registered main window keeps them as true as one with a window.
class KursZaehlerMitUndOhneFenster : public KursZaehler, public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Fenster, KursZaehlerMitUndOhneFenster, ::testing::Bool());

TEST_P(KursZaehlerMitUndOhneFenster, BookedCountersEqualARecountAfterRandomPosts) {
  TKibMainOhneFenster ohne;
  TKibMainRegistration reg(GetParam() ? &ohne : nullptr);  // also the fixture's stand-in goes
  db().execute("UPDATE Kurse SET Sichtbar = '-' WHERE ID = 4");
  db().execute("UPDATE Kurse SET Min = 1, Max = 2");
  ASSERT_TRUE(dm.GetDicKursDaten(false));
  KibDat.KursProfil.WunschModus = true;
  kib::Dataset& q = dm.qryKursWahlen;
  ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", q));
  ASSERT_TRUE(ZaehleKursSummen(false, QString()));

  const QVariant werte[] = {QVariant(), 0, 1, 2, 3, 4, 5, "5", " 2 ", 99, -2};
  auto gueltig = [](const QVariant& v) {
    const int n = v.toString().trimmed().toInt();
    return v.isNull() || (n >= 0 && n <= 5);
  };
  std::mt19937 zufall(20260302);
  auto wuerfel = [&zufall](int n) { return static_cast<int>(zufall() % static_cast<unsigned>(n)); };
  const QString felder[] = {"W1", "W2", "W3", "ZW"};
  int gebucht = 0, abgelehnt = 0, meisteGezaehlt = 0, doppelt = 0;

  for (int schritt = 0; schritt < 300; ++schritt) {
    SCOPED_TRACE(schritt);
    QList<int> zeilen;
    for (const QVariantList& r : db().query("SELECT ID, Schueler_ID FROM KursWahlen ORDER BY ID").rows)
      zeilen << r[0].toInt();
    const QList<int> schueler = KibDat.dicSchueler.keys();
    auto setzeSchueler = [&](const tSchueler& s) {
      q.setValue("Schueler_ID", s.ID);
      q.setValue("Klasse", s.Klasse);
      q.setValue("Nachname", s.Nachname);
      q.setValue("Vorname", s.Vorname);
    };
    // A value for a slot: often what another row of the pupil holds there.
    auto wert = [&](int schuelerID, int slot) {
      const kib::SqlRows andere = db().query(
          "SELECT W1, W2, W3, ZW FROM KursWahlen WHERE Schueler_ID = ?1 AND ID <> ?2", {schuelerID, q.value("ID")});
      if (!andere.isEmpty() && wuerfel(2) == 0) return andere.rows[wuerfel(andere.size())][slot];
      return werte[wuerfel(int(std::size(werte)))];
    };
    KibDat.IgnoreFix = wuerfel(4) == 0;
    // More inserts than deletions: pupils gather rows as the run goes on.
    const int w = wuerfel(5);
    const int art = zeilen.isEmpty() || w < 2 ? 1 : w < 4 ? 0 : 2;
    kibtest::DialogScript script({mrOk});
    int meldungen = 0;
    if (art == 2) {  // delete
      ASSERT_TRUE(q.locate("ID", zeilen[wuerfel(int(zeilen.size()))]));
      const bool fix = q.value("Fixiert").toString() == "+" && !KibDat.IgnoreFix;
      if (fix) {
        EXPECT_THROW(q.remove(), kib::DatasetAbort);
        meldungen = 1;
      } else {
        q.remove();
        ++gebucht;
      }
    } else {
      bool ok = true;
      if (art == 1) {  // insert, also for a pupil with rows
        q.append();
        setzeSchueler(KibDat.dicSchueler.value(schueler[wuerfel(int(schueler.size()))]));
      } else {  // edit
        ASSERT_TRUE(q.locate("ID", zeilen[wuerfel(int(zeilen.size()))]));
        if (q.value("Fixiert").toString() == "+" && !KibDat.IgnoreFix) {
          EXPECT_THROW(q.edit(), kib::DatasetAbort);  // refused silently
          ok = false;
        } else {
          q.edit();
          // Now and then the row goes to another pupil.
          if (wuerfel(6) == 0) setzeSchueler(KibDat.dicSchueler.value(schueler[wuerfel(int(schueler.size()))]));
        }
      }
      if (ok) {
        bool alleGueltig = true;
        for (int slot = 0; slot < 4; ++slot)
          if (art == 1 || wuerfel(2) == 0) {
            const QVariant v = wert(q.value("Schueler_ID").toInt(), slot);
            q.setValue(felder[slot], v);
            alleGueltig = alleGueltig && gueltig(v);
          }
        for (const QString& f : felder) alleGueltig = alleGueltig && gueltig(q.value(f));
        // A course wished twice in one row is refused as well.
        QList<int> gewuenscht;
        for (const QString& f : {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")}) {
          const int n = q.value(f).toString().trimmed().toInt();
          if (n > 0 && gewuenscht.contains(n)) alleGueltig = false;
          if (n > 0) gewuenscht << n;
        }
        if (alleGueltig) {
          q.post();
          ++gebucht;
        } else {
          EXPECT_THROW(q.post(), kib::DatasetAbort);
          q.cancel();
          meldungen = 1;
          ++abgelehnt;
        }
      }
    }
    EXPECT_EQ(script.shown().size(), meldungen);
    ASSERT_EQ(q.state(), kib::Dataset::dsBrowse);

    const QString booked = AlleZaehler();
    ASSERT_TRUE(ZaehleKursSummen(false, QString()));
    ASSERT_EQ(booked, AlleZaehler());
    doppelt += Wert(
                   "SELECT EXISTS (SELECT 1 FROM KursWahlen a JOIN KursWahlen b ON a.Schueler_ID = b.Schueler_ID "
                   "AND a.ID < b.ID AND (a.W1 = b.W1 OR a.W2 = b.W2 OR a.W3 = b.W3 OR a.ZW = b.ZW))")
                   .toInt();
    int gezaehlt = 0;
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) gezaehlt += k.Summen.Sum + k.Summen.ZW;
    meisteGezaehlt = std::max(meisteGezaehlt, gezaehlt);
  }
  // The run went through every kind of step.
  EXPECT_GT(gebucht, 100);
  EXPECT_GT(abgelehnt, 10);
  EXPECT_GT(meisteGezaehlt, 12);
  // Many steps had a pupil naming a course twice in a slot (fewer since a
  // row wishing one course twice is refused).
  EXPECT_GT(doppelt, 30);
  EXPECT_EQ(Zaehler(4), "0/0/0/0");
}
