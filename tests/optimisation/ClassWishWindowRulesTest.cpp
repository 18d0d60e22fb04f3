// What saving the class-wish entry writes over the stored rows: the window's
// result against the rows as loaded and the rows as another program may
// have left them meanwhile, without a database.
#include <gtest/gtest.h>

#include <optional>

#include "optimisation/ClassWishWindowRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TKursWahl Wahl(int id, int w1, int w2, int w3, int zw, int schueler = 100) {
  TKursWahl kw;
  kw.ID = id;
  kw.Schueler.ID = schueler;
  kw.Schueler.Klasse = u"6b"_s;
  kw.Schueler.Nachname = u"Klein"_s;
  kw.Schueler.Vorname = u"Tom"_s;
  kw.Wuensche.W1 = w1;
  kw.Wuensche.W2 = w2;
  kw.Wuensche.W3 = w3;
  kw.Wuensche.ZW = zw;
  return kw;
}

QString Kurse(const TKursWahl& kw) {
  return u"%1/%2/%3/%4"_s.arg(kw.Wuensche.W1).arg(kw.Wuensche.W2).arg(kw.Wuensche.W3).arg(kw.Wuensche.ZW);
}

QString Felder(unsigned f) {
  QStringList out;
  const struct {
    unsigned feld;
    const char* name;
  } namen[] = {{kwfW1, "W1"}, {kwfW2, "W2"}, {kwfW3, "W3"}, {kwfZW, "ZW"}, {kwfNote, "Note"}};
  for (const auto& n : namen)
    if (f & n.feld) out << QString::fromLatin1(n.name);
  return out.join(u',');
}

// The plan as one line: "aendern 7 [W3] 1/2/3/0", "loeschen 7",
// "konflikt 7", "einfuegen 1/0/0/0", joined by "; ".
QString Beschreibe(const TKlassenWunschPlan& plan) {
  QStringList out;
  for (const TKlassenWunschAenderung& a : plan.Aendern)
    out << u"aendern %1 [%2] %3"_s.arg(a.Gespeichert.ID).arg(Felder(a.Felder), Kurse(a.Neu));
  for (const TKursWahl& kw : plan.Loeschen) out << u"loeschen %1"_s.arg(kw.ID);
  for (const TKursWahl& kw : plan.Einfuegen) out << u"einfuegen "_s + Kurse(kw);
  for (const TKursWahl& kw : plan.Konflikte) out << u"konflikt %1"_s.arg(kw.ID);
  return out.join(u"; "_s);
}

}  // namespace

// One loaded row (ID 7: wishes 1, 2, no third wish, no assignment), what the
// user made of it, and what the file holds when saving.
TEST(ClassWishSave, WritesOnlyTheUsersFieldsAndNeverOverAnotherProgram) {
  const TKursWahl geladen = Wahl(7, 1, 2, 0, 0);
  TKursWahl fixiert = geladen;
  fixiert.Fixiert = true;
  TKursWahl mitNote = geladen;
  mitNote.Note = u"E2"_s;
  const struct {
    const char* fall;
    std::optional<TKursWahl> ergebnis;     // none: the user removed the row
    std::optional<TKursWahl> gespeichert;  // none: deleted elsewhere
    bool auchOhneWuensche;
    const char* plan;
  } faelle[] = {
      {"untouched, assignment set elsewhere", geladen, Wahl(7, 1, 2, 0, 5), false, ""},
      {"untouched, deleted elsewhere", geladen, std::nullopt, false, ""},
      {"third wish set", Wahl(7, 1, 2, 3, 0), geladen, false, "aendern 7 [W3] 1/2/3/0"},
      {"third wish set, assignment set elsewhere", Wahl(7, 1, 2, 3, 0), Wahl(7, 1, 2, 0, 5), false,
       "aendern 7 [W3] 1/2/3/5"},
      {"third wish set, set otherwise elsewhere", Wahl(7, 1, 2, 3, 0), Wahl(7, 1, 2, 4, 0), false, "konflikt 7"},
      {"third wish set, set alike elsewhere", Wahl(7, 1, 2, 3, 0), Wahl(7, 1, 2, 3, 0), false, ""},
      {"third wish set, deleted elsewhere", Wahl(7, 1, 2, 3, 0), std::nullopt, false, "konflikt 7"},
      {"third wish set, fixed elsewhere", Wahl(7, 1, 2, 3, 0), fixiert, false, "konflikt 7"},
      {"third wish set, grade set elsewhere", Wahl(7, 1, 2, 3, 0), mitNote, false, "aendern 7 [W3] 1/2/3/0"},
      {"removed", std::nullopt, geladen, false, "loeschen 7"},
      {"removed, assignment set elsewhere", std::nullopt, Wahl(7, 1, 2, 0, 5), false, "konflikt 7"},
      {"removed, grade set elsewhere", std::nullopt, mitNote, false, "konflikt 7"},
      {"removed, deleted elsewhere", std::nullopt, std::nullopt, false, ""},
      {"emptied", Wahl(7, 0, 0, 0, 0), geladen, false, "loeschen 7"},
      {"emptied, empty rows kept", Wahl(7, 0, 0, 0, 0), geladen, true, "aendern 7 [W1,W2] 0/0/0/0"},
      {"emptied, assignment set elsewhere", Wahl(7, 0, 0, 0, 0), Wahl(7, 1, 2, 0, 5), false,
       "aendern 7 [W1,W2] 0/0/0/5"},
  };
  for (const auto& f : faelle) {
    QMap<int, TKursWahl> vorher{{1, geladen}}, nachher;
    if (f.ergebnis) nachher.insert(1, *f.ergebnis);
    int gelesen = 0;
    const TKlassenWunschPlan plan =
        PlaneKlassenWuensche(vorher, nachher, f.auchOhneWuensche, [&](int id, TKursWahl& kw) {
          ++gelesen;
          EXPECT_EQ(id, 7) << f.fall;
          if (!f.gespeichert) return false;
          kw = *f.gespeichert;
          return true;
        });
    EXPECT_EQ(Beschreibe(plan), QString::fromLatin1(f.plan)) << f.fall;
    if (f.ergebnis && KlassenWunschFelder(geladen, *f.ergebnis) == 0) {
      EXPECT_EQ(gelesen, 0) << f.fall << ": an untouched row is not even read";
    }
  }
}

// Rows without a loaded ID are new; fixed rows are never written; a second
// entry with the ID of a loaded row (as a hand-made result could hold) is
// new as well, so the loaded row is changed once.
TEST(ClassWishSave, NewAndFixedEntries) {
  TKursWahl fix = Wahl(8, 1, 0, 0, 1, 101);
  fix.Fixiert = true;
  const QMap<int, TKursWahl> geladen{{1, Wahl(7, 1, 2, 0, 0)}, {2, fix}, {3, Wahl(0, 0, 0, 0, 0, 102)}};
  TKursWahl fixGeaendert = fix;
  fixGeaendert.Wuensche.W2 = 4;
  QMap<int, TKursWahl> ergebnis{
      {1, Wahl(7, 1, 2, 0, 0)}, {2, Wahl(7, 3, 0, 0, 0)}, {3, fixGeaendert}, {4, Wahl(0, 0, 0, 0, 0, 102)}};
  auto lies = [&](int id, TKursWahl& kw) {
    kw = id == 8 ? fix : Wahl(7, 1, 2, 0, 0);
    return true;
  };
  EXPECT_EQ(Beschreibe(PlaneKlassenWuensche(geladen, ergebnis, false, lies)), "einfuegen 3/0/0/0");
  EXPECT_EQ(Beschreibe(PlaneKlassenWuensche(geladen, ergebnis, true, lies)), "einfuegen 3/0/0/0; einfuegen 0/0/0/0");
  const TKlassenWunschPlan plan = PlaneKlassenWuensche(geladen, ergebnis, false, lies);
  ASSERT_EQ(plan.Einfuegen.size(), 1);
  EXPECT_EQ(plan.Einfuegen[0].ID, 0) << "inserted rows get a new ID";
}

TEST(ClassWishSave, TheConflictMessageNamesEachPupilOnceByClassAndName) {
  TKursWahl ida = Wahl(3, 2, 0, 0, 2, 102);
  ida.Schueler.Nachname = u" Özdemir "_s;
  ida.Schueler.Vorname = u"Ida"_s;
  TKursWahl ida2 = ida;
  ida2.ID = 5;
  const QString text = KlassenWunschKonfliktText({Wahl(4, 1, 0, 0, 0, 103), ida, ida2});
  EXPECT_TRUE(text.contains(u"\r\r6b: Klein, Tom\r6b: Özdemir, Ida\r\r"_s)) << text.toStdString();
  EXPECT_EQ(text.count(u"Özdemir"_s), 1);
  EXPECT_TRUE(text.startsWith(u"Die Kurswünsche folgender Schüler wurden nicht gespeichert"_s));
  EXPECT_TRUE(text.endsWith(u"Kurswünsche der Klasse neu laden?"_s));
}
