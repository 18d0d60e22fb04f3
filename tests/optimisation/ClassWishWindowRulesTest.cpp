// The message after a class-wish save that left rows another program
// changed meanwhile.
#include <gtest/gtest.h>

#include "optimisation/ClassWishWindowRules.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Pupils share class 6b and the name Klein, Tom unless the caller overwrites them; the choice ID
// and pupil ID stay separate.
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

}  // namespace

TEST(ClassWishSave, TheConflictMessageNamesEachPupilOnceByClassAndName) {
  TKursWahl ida = Wahl(3, 2, 0, 0, 2, 102);
  ida.Schueler.Nachname = u" Özdemir "_s;
  ida.Schueler.Vorname = u"Ida"_s;
  // ida2 is a second choice (ID 5) of the same pupil 102, so the text must still name her once;
  // the expected line also shows " Özdemir " without its spaces.
  TKursWahl ida2 = ida;
  ida2.ID = 5;
  const QString text = KlassenWunschKonfliktText({Wahl(4, 1, 0, 0, 0, 103), ida, ida2});
  EXPECT_TRUE(text.contains(u"\r\r6b: Klein, Tom\r6b: Özdemir, Ida\r\r"_s)) << text.toStdString();
  EXPECT_EQ(text.count(u"Özdemir"_s), 1);
  EXPECT_TRUE(text.startsWith(u"Die Kurswünsche folgender Schüler wurden nicht gespeichert"_s));
  EXPECT_TRUE(text.endsWith(u"Kurswünsche der Klasse neu laden?"_s));
}
