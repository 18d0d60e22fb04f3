/*
 * Tests the start values, assignment and clearing of the run-time record tKibDat and the
 * program-wide globals beside it. Start values are read through a table of field readers that turn
 * each field into text, so one loop covers booleans, numbers, characters and strings alike.
 * Assignment is checked to copy values while the target's containers and comparers stay its own,
 * and ClearContainers is checked through a table of fill and emptiness probes. One test changes
 * the shared globals inside the test support's scope and relies on it to put them back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/KibDatScope.h"

namespace {

// These overloads render each field type as the text the table expects, with bool giving "True" or
// "False", so a single QString comparison serves every field.
QString Text(bool b) { return b ? "True" : "False"; }
QString Text(int i) { return QString::number(i); }
QString Text(QChar c) { return QString(c); }
QString Text(const QString& s) { return s; }

// One row of the start-value table: the field name only labels a failure, and the reader turns the
// record's field into text.
struct StartValue {
  const char* field;
  std::function<QString(const tKibDat&)> get;
  QString expected;
};

const StartValue kStartValues[] = {
    {"IgnoreFix", [](const tKibDat& k) { return Text(k.IgnoreFix); }, "False"},
    {"Protokollieren", [](const tKibDat& k) { return Text(k.Protokollieren); }, "True"},
    {"KursWahlenCompareID", [](const tKibDat& k) { return Text(k.KursWahlenCompareID); }, "Z"},
    {"KursDatenCompareID", [](const tKibDat& k) { return Text(k.KursDatenCompareID); }, "A"},
    {"FachCompareID", [](const tKibDat& k) { return Text(k.FachCompareID); }, "S"},
    {"UVCompareID", [](const tKibDat& k) { return Text(k.UVCompareID); }, "K"},
    {"DBKWState", [](const tKibDat& k) { return Text(k.DBKWState); }, "-1"},
    {"OhneZenrolZugriff", [](const tKibDat& k) { return Text(k.OhneZenrolZugriff); }, "False"},
    {"KibanoDBExt", [](const tKibDat& k) { return Text(k.KibanoDBExt); }, ".DB3"},
    {"ZenrolLDIDIsAutoInc", [](const tKibDat& k) { return Text(k.ZenrolLDIDIsAutoInc); }, "False"},
    // Set by the start-up, not before.
    {"ProtDatei", [](const tKibDat& k) { return Text(k.ProtDatei); }, ""},
    {"OptProtDatei", [](const tKibDat& k) { return Text(k.OptProtDatei); }, ""},
    {"CheckZenrolUser", [](const tKibDat& k) { return Text(k.CheckZenrolUser); }, "False"},
    {"KibPath", [](const tKibDat& k) { return Text(k.KibPath); }, ""},
    {"ZoomFaktor", [](const tKibDat& k) { return Text(k.ZoomFaktor); }, "0"},
};

// The which text prefixes each failure message, so a failing field is reported as record.field.
void ExpectStartValues(const tKibDat& k, const char* which) {
  for (const auto& v : kStartValues) EXPECT_EQ(v.get(k), v.expected) << which << "." << v.field;
  // Compared without printing: the password must not end up in a test log.
  EXPECT_FALSE(k.DBPassword.isEmpty()) << which;
  EXPECT_TRUE(k.DBPassword == DefaultDBPassword()) << which << ".DBPassword differs from its default";
}

}  // namespace

// The global instance is built the same way before anything runs; checked on
// a fresh record, since other tests of the program change the global one.
TEST(KibDat, StartValues) {
  const auto fresh = std::make_unique<tKibDat>();
  ExpectStartValues(*fresh, "tKibDat");
  // The default password is checked only by its length, so its value never appears in test output.
  EXPECT_EQ(DefaultDBPassword().size(), 12);
}

// Assigning takes the values, keeps the containers as the same objects and
// leaves every comparer following its own record's key.
TEST(KibDat, AssigningKeepsContainersAndComparersOfTheInstance) {
  auto a = std::make_unique<tKibDat>();
  auto b = std::make_unique<tKibDat>();
  b->KibPath = QStringLiteral("/b/");
  b->dicKursDaten[3].ID = 3;
  b->KursDatenCompareID = u'K';
  // The address is taken before the assignment; if operator= replaced the map object instead of
  // filling it, the later pointer comparison would fail.
  const QMap<int, tKursDaten>* kurse = &a->dicKursDaten;

  *a = *b;

  EXPECT_EQ(a->KibPath, QStringLiteral("/b/"));
  EXPECT_EQ(&a->dicKursDaten, kurse);
  EXPECT_EQ(a->dicKursDaten.keys(), QList<int>({3}));
  // x and y order oppositely by short name (B after A) and by Differenz (1 before 2), so the sign
  // of Compare shows which key a comparer follows: above zero under 'K', below zero under 'A'.
  tKursDaten x, y;
  x.KurzBez = QStringLiteral("B");
  y.KurzBez = QStringLiteral("A");
  x.Summen.Differenz = 1;
  y.Summen.Differenz = 2;
  // a now sorts by short name ('K'), b's comparer too; after b changes its
  // key, a's comparer must not follow b.
  EXPECT_GT(a->cmpKursDaten.Compare(x, y), 0);
  b->KursDatenCompareID = u'A';
  // a's own key stays 'K' after the copy, so its comparer still puts x after y while b's comparer,
  // now keyed on 'A', puts x first.
  EXPECT_GT(a->cmpKursDaten.Compare(x, y), 0);
  EXPECT_LT(b->cmpKursDaten.Compare(x, y), 0);
}

// The test support's scope puts the run-time state back as it found it.
TEST(KibDat, ScopeRestoresTheState) {
  KibDat.KibPath = QStringLiteral("/vorher/");
  {
    // Everything set inside this block, in the record and in the other globals, must be gone once
    // the scope ends.
    kibtest::KibDatScope scope;
    KibDat.KibPath = QStringLiteral("/im-test/");
    KibDat.dicKursDaten[1].ID = 1;
    KibDat.KursWahlenCompareID = u'K';
    AktSchueler.ID = 42;
    ProgrammEndet = true;
    ZentralVerzeichnis = QStringLiteral("/zentral");
  }
  EXPECT_EQ(KibDat.KibPath, QStringLiteral("/vorher/"));
  EXPECT_TRUE(KibDat.dicKursDaten.isEmpty());
  EXPECT_EQ(KibDat.KursWahlenCompareID, QChar(u'Z'));
  EXPECT_EQ(AktSchueler.ID, 0);
  EXPECT_FALSE(ProgrammEndet);
  EXPECT_TRUE(ZentralVerzeichnis.isEmpty());
}

// The globals are read as they stand, so this holds only while every other test that changes them
// puts them back.
TEST(KibDat, ProgramWideValuesStartAsTheRunExpects) {
  EXPECT_FALSE(ProgrammEndet);
  EXPECT_FALSE(LoeschFehler);
  EXPECT_TRUE(WebUpdateAktiv);
  EXPECT_FALSE(ZentralModus);
  EXPECT_TRUE(ZentralVerzeichnis.isEmpty());
  EXPECT_EQ(TextFensterFormular.L, 0);
  EXPECT_EQ(TextFensterFormular.T, 0);
  EXPECT_EQ(TextFensterFormular.W, 640);
  EXPECT_EQ(TextFensterFormular.H, 480);
  EXPECT_EQ(ZenrolZugriffAktiv.ZugriffTyp, ztUDL);
}

TEST(KibDat, SpaltenTrennerIsBlankEmDashBlank) {
  // ASSERT stops the test here, so at() below never indexes past a shorter string.
  ASSERT_EQ(SpaltenTrenner.size(), 3);
  EXPECT_EQ(SpaltenTrenner.at(0).unicode(), 0x20);
  EXPECT_EQ(SpaltenTrenner.at(1).unicode(), 0x2014);
  EXPECT_EQ(SpaltenTrenner.at(2).unicode(), 0x20);
  // The UTF-8 form is checked as well, so the separator also keeps its characters when converted
  // to bytes.
  EXPECT_EQ(SpaltenTrenner.toUtf8(), QByteArray(" \xE2\x80\x94 "));
}

// Every container must be emptied at close; one forgotten would carry data
// of one planning period into the next use of the instance.
TEST(KibDat, ClearContainersEmptiesEveryContainerAndKeepsTheRest) {
  auto k = std::make_unique<tKibDat>();
  struct Container {
    const char* name;
    std::function<void(tKibDat&)> fill;
    std::function<bool(const tKibDat&)> empty;
  };
// Each macro builds a probe: fill puts one element in (operator[] inserts a default value under
// the key for maps, resize(1) for lists), empty reports isEmpty, and #field names the container in
// a failure message.
#define KIB_CONTAINER(field, key)                                                                 \
  Container {                                                                                     \
#field, [](tKibDat & d) { d.field[key]; }, [](const tKibDat& d) { return d.field.isEmpty(); } \
  }
#define KIB_LIST(field)                                                                                \
  Container {                                                                                          \
#field, [](tKibDat & d) { d.field.resize(1); }, [](const tKibDat& d) { return d.field.isEmpty(); } \
  }
  const Container containers[] = {
      KIB_CONTAINER(dicKursDaten, 1),
      KIB_CONTAINER(dicKursarten, 1),
      KIB_CONTAINER(dicJahrgaenge, 1),
      KIB_CONTAINER(dicKlassen, 1),
      KIB_CONTAINER(dicFaecher, 1),
      KIB_CONTAINER(dicSchueler, 1),
      KIB_CONTAINER(dicLehrer, 1),
      KIB_CONTAINER(dicLehrerUV, QStringLiteral("MEI")),
      KIB_LIST(lstLehrerLehramtLehrbef),
      KIB_CONTAINER(dicStundentafel, 1),
      KIB_CONTAINER(dicStundentafelFaecher, 1),
      KIB_LIST(lstStundentafelUV),
      KIB_CONTAINER(dicKlassenWuensche, 1),
      KIB_CONTAINER(dicZenrolKursLehrer, 1),
      KIB_CONTAINER(dicZenrolKurse, 1),
      KIB_CONTAINER(dicZenrolLADaten, 1),
      KIB_CONTAINER(dicRKBelegung, 1),
      KIB_CONTAINER(dicKursBelegung, 1),
      KIB_CONTAINER(dicKursWahlen, 1),
      KIB_CONTAINER(dicZenrolKursWahlen, 1),
      KIB_LIST(lstKursAuswahlFelder),
      KIB_LIST(lstKursWahlen),
      KIB_LIST(lstZenrolKursWahlen),
      KIB_LIST(lstKlassenBelegung),
      KIB_LIST(lstKursDaten),
      KIB_LIST(lstFaecher),
      KIB_LIST(lstUV),
      KIB_LIST(lstSchuelerUV),
  };
#undef KIB_CONTAINER
#undef KIB_LIST
  for (const auto& c : containers) {
    c.fill(*k);
    // ASSERT here: a probe that failed to fill its container would let the emptiness check after
    // ClearContainers pass without testing anything.
    ASSERT_FALSE(c.empty(*k)) << c.name;
  }
  // These two fields are not containers and must survive ClearContainers unchanged; the checks
  // after the call expect exactly the values set here.
  k->KursDatenCompareID = u'Z';
  k->sKursAuswahlFelder = QStringLiteral("F:KurzBez~H:Kurs~S:J~;");

  k->ClearContainers();

  for (const auto& c : containers) EXPECT_TRUE(c.empty(*k)) << c.name;
  EXPECT_EQ(k->KursDatenCompareID, QChar(u'Z'));
  EXPECT_EQ(k->sKursAuswahlFelder, QStringLiteral("F:KurzBez~H:Kurs~S:J~;"));
}

// Dictionaries are walked in key order, so "the first match" is the same on
// every run.
TEST(KibDat, DictionariesWalkInKeyOrder) {
  auto k = std::make_unique<tKibDat>();
  // The keys go in out of order; QMap iterates in ascending key order whatever the insertion
  // order.
  for (int id : {42, 7, 19, 3}) k->dicKursDaten[id].ID = id;
  QList<int> seen;
  // std::as_const keeps the loop on the const iterators, so the map is not detached for the walk.
  for (const auto& kurs : std::as_const(k->dicKursDaten)) seen << kurs.ID;
  EXPECT_EQ(seen, QList<int>({3, 7, 19, 42}));
}
