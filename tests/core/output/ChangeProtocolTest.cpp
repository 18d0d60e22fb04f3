/*
 * Tests the HTML change protocol. Each AddProtokollEintrag call appends a seven-line table row to
 * Prot.html under ProtPath: date/time, Schuljahr, Abschnitt, action and user. When the file is
 * first made, the optional page head from HeaderCSS.Htm and the column header go in front. The
 * Protokoll fixture points the global KibDat at a temporary folder, freezes clock and locale, and
 * puts back every KibDat field it touched, since all tests share that global. Further tests cover
 * the course-choice rows built from old and new wishes, the nesting counters of bulk operations
 * and suspensions with their guard objects, and a one-pass cell-text encoder checked against a
 * reference.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"

namespace {

// A protocol folder and an Ini folder of their own, a frozen clock, a known
// user and school year; everything the tests touch in KibDat is put back.
class Protokoll : public ::testing::Test {
 protected:
  // Every KibDat field the tests change is copied into saved before it is overwritten, so TearDown
  // can put the global back; ProtPath and IniPath end in a slash because file names are joined
  // straight onto them.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("Prot");
    QDir(dir.path()).mkpath("Ini");
    saved.ProtPath = KibDat.ProtPath;
    saved.ProtDatei = KibDat.ProtDatei;
    saved.IniPath = KibDat.IniPath;
    saved.Protokollieren = KibDat.Protokollieren;
    saved.SchulDaten = KibDat.SchulDaten;
    saved.BenutzerDaten = KibDat.BenutzerDaten;
    KibDat.ProtPath = dir.path() + "/Prot/";
    KibDat.ProtDatei = "Prot.html";
    KibDat.IniPath = dir.path() + "/Ini/";
    KibDat.Protokollieren = true;
    KibDat.SchulDaten.Schuljahr = 2026;
    KibDat.SchulDaten.Abschnitt = 1;
    KibDat.BenutzerDaten.B_Name = U("Jörg <Admin>");
    SetUtilsLocale(QLocale(QLocale::German, QLocale::Germany));
    // With the clock frozen and the German locale, every entry's first cell reads 11.12.2026 /
    // 08:15:03, which lets the tests compare whole files.
    SetNowForTests(QDateTime(QDate(2026, 12, 11), QTime(8, 15, 3)));
    // Both resets clear state kept between calls, the once-per-streak failure report and the
    // bulk-operation depth, which an earlier test may have left set.
    ResetProtokollFehlerMeldung();
    ResetGruppenProzess();
    // ClearContainers runs before addKurs, so the course table holds exactly courses 1 to 3.
    KibDat.ClearContainers();
    addKurs(1, "Bio");
    addKurs(2, "Mat");
    addKurs(3, "Bio");  // same short name as course 1 (another year group)
    schueler.Klasse = "5a";
    schueler.Nachname = U("Müller");
    schueler.Vorname = "Max";
  }
  // Restores exactly the fields SetUp saved, then hands SetNowForTests an invalid QDateTime and
  // drops the locale override.
  void TearDown() override {
    KibDat.ProtPath = saved.ProtPath;
    KibDat.ProtDatei = saved.ProtDatei;
    KibDat.IniPath = saved.IniPath;
    KibDat.Protokollieren = saved.Protokollieren;
    KibDat.SchulDaten = saved.SchulDaten;
    KibDat.BenutzerDaten = saved.BenutzerDaten;
    KibDat.ClearContainers();
    SetNowForTests(QDateTime());
    ResetUtilsLocale();
    ResetGruppenProzess();
    ResetProtokollFehlerMeldung();
  }
  // Registers a course under its ID in dicKursDaten with only ID and KurzBez filled in.
  static void addKurs(int id, const char* name) {
    tKursDaten k;
    k.ID = id;
    k.KurzBez = name;
    KibDat.dicKursDaten.insert(id, k);
  }
  QString file() const { return KibDat.ProtPath + "Prot.html"; }
  // An unopenable or missing file reads as an empty string, so actions() then reports no entries.
  QString text() const {
    QFile f(file());
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
  }
  // The action cells of all entries, in file order.
  QStringList actions() const {
    QStringList out;
    const QStringList lines = text().split('\n');
    // An entry is a "<tr>" line followed by a "<td>" line; the header row follows "<tr>" with
    // "<th>" and is skipped. An entry runs "<tr>", date, Sj., A., action, user, "</tr>", so the
    // action is lines[i + 4], and i + 6 < size makes sure the whole entry is there.
    for (int i = 0; i + 6 < lines.size(); ++i)
      if (lines[i] == "<tr>" && lines[i + 1].startsWith("<td>")) out << lines[i + 4];
    return out;
  }

  QTemporaryDir dir;
  // Copy of the KibDat fields SetUp overwrites, restored in TearDown.
  struct {
    QString ProtPath, ProtDatei, IniPath;
    bool Protokollieren;
    tZenroldaten SchulDaten;
    tBenutzerdaten BenutzerDaten;
  } saved;
  tSchueler schueler;
};

// Heading and column header written once, when the protocol file is created; every expected file
// text has it, after any page head.
const char* const kKopf =
    "<H2>Kibano</H2>\n"
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\">\n"
    "<tr>\n<th>Datum / Zeit</th>\n<th>Sj.</th>\n<th>A.</th>\n<th>Aktion</th>\n<th>Benutzer</th>\n</tr>\n";

TEST_F(Protokoll, FirstEntryCreatesHeadTableAndSevenLines) {
  QFile head(KibDat.IniPath + "HeaderCSS.Htm");  // the shipped letter case
  ASSERT_TRUE(head.open(QIODevice::WriteOnly));
  // Written with a CRLF and no final line break; the expected text shows the head read back as
  // "<html>\n<body>\n".
  head.write("<html>\r\n<body>");
  head.close();

  // Markup characters, quotes and umlauts, in the action and in the user name, come out as HTML
  // entities.
  ASSERT_TRUE(AddProtokollEintrag(U("Kurs <Bio> & \"Chemie\" geändert")));
  ASSERT_TRUE(AddProtokollEintrag("zweiter"));
  const QString entry1 =
      "<tr>\n<td>11.12.2026 / 08:15:03</td>\n<td>2026</td>\n<td>1</td>\n"
      "<td>Kurs &lt;Bio&gt; &amp; &quot;Chemie&quot; ge&auml;ndert</td>\n"
      "<td>J&ouml;rg &lt;Admin&gt;</td>\n</tr>\n";
  const QString entry2 =
      "<tr>\n<td>11.12.2026 / 08:15:03</td>\n<td>2026</td>\n<td>1</td>\n<td>zweiter</td>\n"
      "<td>J&ouml;rg &lt;Admin&gt;</td>\n</tr>\n";
  // Page head and header appear once; the second call only appends its seven lines.
  EXPECT_EQ(text(), "<html>\n<body>\n" + QString::fromLatin1(kKopf) + entry1 + entry2);
}

TEST_F(Protokoll, WithoutPageHeadAndWithoutUser) {
  // An empty user gives an empty last cell, and with no HeaderCSS.Htm in the Ini folder the file
  // starts straight with kKopf.
  KibDat.BenutzerDaten = tBenutzerdaten();
  ASSERT_TRUE(AddProtokollEintrag("x"));
  EXPECT_EQ(text(),
            QString::fromLatin1(kKopf) +
                "<tr>\n<td>11.12.2026 / 08:15:03</td>\n<td>2026</td>\n<td>1</td>\n<td>x</td>\n<td></td>\n</tr>\n");
}

// Data with line breaks (a pasted note, a name from another program) keeps
// each entry at its seven lines.
TEST_F(Protokoll, LineBreaksInDataBecomeSpaces) {
  KibDat.BenutzerDaten.B_Name = "Frau\nMeier";
  // Traced: in "Müller,\r\nMax" the CRLF pair turns into one blank, giving "Müller, Max"; the lone
  // \r, the lone \n and U+2028 each become one blank as well.
  ASSERT_TRUE(AddProtokollEintrag(U("Kurswahlen: Müller,\r\nMax\rzweite\nZeile\u2028Ende")));
  EXPECT_EQ(text(), QString::fromLatin1(kKopf) +
                        "<tr>\n<td>11.12.2026 / 08:15:03</td>\n<td>2026</td>\n<td>1</td>\n"
                        "<td>Kurswahlen: M&uuml;ller, Max zweite Zeile Ende</td>\n<td>Frau Meier</td>\n</tr>\n");
}

// A bulk operation's entries reach the file together when its outermost
// level ends, each still seven lines, in their order.
TEST_F(Protokoll, BulkEntriesAreWrittenWhenTheBulkOperationEnds) {
  {
    // Two nested guards: entries made at either depth wait until the outer guard ends.
    TGruppenProzess aussen;
    {
      TGruppenProzess innen;
      ASSERT_TRUE(AddProtokollEintrag("eins"));
    }
    ASSERT_TRUE(AddProtokollEintrag("zwei"));
    // Nothing has reached the disk yet: text() finds no file, so actions() is empty.
    EXPECT_TRUE(actions().isEmpty());
  }
  // Made after the bulk operation, "drei" goes straight to the file and lands after the held
  // entries.
  ASSERT_TRUE(AddProtokollEintrag("drei"));
  EXPECT_EQ(actions(), (QStringList{"<td>eins</td>", "<td>zwei</td>", "<td>drei</td>"}));
  // Exactly three entry starts show that flushing the held entries wrote none of them twice.
  EXPECT_EQ(text().count("<tr>\n<td>"), 3);
}

TEST_F(Protokoll, SwitchedOffWritesNothingAndCreatesNoFile) {
  KibDat.Protokollieren = false;
  // Switched off still counts as success: the call returns true and no file is made.
  EXPECT_TRUE(AddProtokollEintrag("x"));
  EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Protokoll, MissingProtocolFolderIsMadeAgain) {
  // The whole folder is removed, not just the file, so the next entry has to create ProtPath
  // again.
  QDir(KibDat.ProtPath).removeRecursively();
  ASSERT_TRUE(AddProtokollEintrag("x"));
  EXPECT_EQ(actions(), QStringList{"<td>x</td>"});
}

TEST_F(Protokoll, FailedAppendIsReportedOncePerFailureStreak) {
  ASSERT_TRUE(AddProtokollEintrag("eins"));
  {
    TFileUseLock lock(file());  // another program holds the file
    ASSERT_TRUE(lock.isLocked());
    // The script answers the one warning dialog expected with mrOk; shown() records each dialog
    // displayed.
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(AddProtokollEintrag("zwei"));
    EXPECT_FALSE(AddProtokollEintrag("drei"));
    EXPECT_FALSE(AddProtokollEintrag("vier"));
    // Three failed calls in a row show a single warning, and it names the file in single quotes.
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Warning);
    EXPECT_TRUE(script.shown()[0].content.contains("'" + file() + "'"));
  }
  // The first successful entry ends the failure streak.
  ASSERT_TRUE(AddProtokollEintrag(U("fünf")));
  EXPECT_EQ(actions(), (QStringList{"<td>eins</td>", "<td>f&uuml;nf</td>"}));  // no half entries
  {
    TFileUseLock lock(file());
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(AddProtokollEintrag("sechs"));
    EXPECT_FALSE(AddProtokollEintrag("sieben"));
    EXPECT_EQ(script.shown().size(), 1);  // a new streak is reported again
  }
}

// --- course-choice rows ----------------------------------------------------

tKursWuensche W(int w1, int w2, int w3, int zw) { return tKursWuensche{w1, w2, w3, zw}; }

TEST_F(Protokoll, ChangeWritesOneRowPerChangedWishInOrder) {
  // Mode 1 compares slot by slot. W1 1 -> 2 reads Bio -> Mat, W2 2 -> 0 reads Mat -> X, and W3
  // stays 0 and gives no row. ZW 0 -> 2 reads X -> Mat under the name Zuweisung.
  ProtokollKursWahl(schueler, W(1, 2, 0, 0), W(2, 0, 0, 2), 1);
  EXPECT_EQ(actions(),
            (QStringList{"<td>Kurswahlen: &Auml;nderung: 1. Wunsch: 5a, M&uuml;ller, Max: Bio -&gt; Mat</td>",
                         "<td>Kurswahlen: &Auml;nderung: 2. Wunsch: 5a, M&uuml;ller, Max: Mat -&gt; X</td>",
                         "<td>Kurswahlen: &Auml;nderung: Zuweisung: 5a, M&uuml;ller, Max: X -&gt; Mat</td>"}));
}

TEST_F(Protokoll, SameShortNameAndUnchangedWishesWriteNothing) {
  ProtokollKursWahl(schueler, W(1, 0, 0, 0), W(3, 0, 0, 0), 1);  // Bio -> Bio
  ProtokollKursWahlAenderung(0, 99, "Zuweisung", schueler);      // none -> unknown course: both empty
  // A -1 in W3 and ZW where the other side has 0 gives no entry in any of modes 0, 1 and 2.
  for (int mode : {0, 1, 2}) ProtokollKursWahl(schueler, W(1, 2, -1, 0), W(1, 2, 0, -1), mode);
  // No file at all shows that none of the calls above wrote anything, not even the head.
  EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(Protokoll, DeletionAndNewRecordNameThePupil) {
  // Mode 0 logs a deletion that lists the old wishes in the order W1, W2, W3, ZW, with an empty
  // slot for 0. Mode 2 logs a new record with the new wishes, so W(2, 1, 0, 0) gives [Mat, Bio, ,
  // ].
  ProtokollKursWahl(schueler, W(1, 0, 2, 1), W(0, 0, 0, 0), 0);
  ProtokollKursWahl(schueler, W(0, 0, 0, 0), W(2, 1, 0, 0), 2);
  EXPECT_EQ(actions(), (QStringList{"<td>Kurswahlen: L&ouml;schung: 5a, M&uuml;ller, Max [Bio, , Mat, Bio]</td>",
                                    "<td>Kurswahlen: Neuaufnahme: 5a, M&uuml;ller, Max [Mat, Bio, , ]</td>"}));
}

TEST_F(Protokoll, TextsOfTheCurrentRow) {
  QTemporaryDir db;
  kib::SqlDb con;
  // A one-row KursWahlen table in a temporary database gives the dataset a current row to read.
  con.open(db.filePath("t.db3"), {}, kib::SqlDb::OpenMode::ReadWriteCreate);
  con.exec(
      "CREATE TABLE KursWahlen (ID INTEGER PRIMARY KEY, Klasse TEXT, Nachname TEXT, Vorname TEXT, "
      "W1 INTEGER, W2 INTEGER, W3 INTEGER, ZW INTEGER);"
      "INSERT INTO KursWahlen VALUES (1, '5a', 'Meier', 'Eva', 2, NULL, 7, 1);");
  kib::Dataset ds;
  ds.open(con, "KursWahlen");
  // W2 is NULL and shows as an empty slot, just like the unknown course 7 in W3.
  EXPECT_EQ(GetSchuelerTextFromQuery(ds), "5a, Meier, Eva");
  EXPECT_EQ(GetKursWahlTextFromQuery(ds), "5a, Meier, Eva [Mat, , , Bio]");  // 7 is no course
  EXPECT_EQ(GetSchuelerText(schueler), U("5a, Müller, Max"));
}

// --- switches ------------------------------------------------------------------

TEST_F(Protokoll, BulkOperationsNest) {
  // Begin raises the depth and End lowers it; a bulk operation counts as active whenever the depth
  // is above zero.
  EXPECT_FALSE(GruppenProzessAktiv());
  BeginGruppenProzess();
  BeginGruppenProzess();
  EndGruppenProzess();
  EXPECT_TRUE(GruppenProzessAktiv());  // the outer operation still runs
  EndGruppenProzess();
  EXPECT_FALSE(GruppenProzessAktiv());
  EndGruppenProzess();  // unmatched
  // The unmatched End did not take the depth below zero, since a single Begin makes it active
  // again.
  BeginGruppenProzess();
  EXPECT_TRUE(GruppenProzessAktiv());
  // ResetGruppenProzess goes back to inactive, whatever the depth was.
  ResetGruppenProzess();
  EXPECT_FALSE(GruppenProzessAktiv());
}

TEST_F(Protokoll, GuardsEndTheirLevelAlsoOnExceptions) {
  {
    // The exception unwinds inner and pause, so their destructors end one bulk level and lift the
    // suspension; outer stays active until its own scope closes.
    TGruppenProzess outer;
    try {
      TGruppenProzess inner;
      TProtokollPause pause;
      EXPECT_FALSE(KibDat.Protokollieren);
      throw std::runtime_error("Abbruch");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(GruppenProzessAktiv());
    EXPECT_TRUE(KibDat.Protokollieren);
  }
  EXPECT_FALSE(GruppenProzessAktiv());
}

TEST_F(Protokoll, GuardBegunBeforeAResetLeavesLaterOperationsAlone) {
  auto before = std::make_unique<TGruppenProzess>();
  ResetGruppenProzess();  // a window starts up
  TGruppenProzess later;
  // Ending before's level after the reset must leave the level that later opened standing.
  before.reset();
  EXPECT_TRUE(GruppenProzessAktiv());
}

TEST_F(Protokoll, SuspensionsNest) {
  // Suspensions count like bulk operations: logging comes back only when every Suspend has had its
  // Restore.
  SuspendProtokoll();
  SuspendProtokoll();
  RestoreProtokoll();
  EXPECT_FALSE(KibDat.Protokollieren);  // the outer suspension still holds
  // While suspended, an entry reports success and writes nothing.
  EXPECT_TRUE(AddProtokollEintrag("x"));
  EXPECT_FALSE(QFile::exists(file()));
  RestoreProtokoll();
  EXPECT_TRUE(KibDat.Protokollieren);
  RestoreProtokoll();  // unmatched
  EXPECT_TRUE(KibDat.Protokollieren);
  KibDat.Protokollieren = false;  // switched off by the user: stays off
  SuspendProtokoll();
  RestoreProtokoll();
  EXPECT_FALSE(KibDat.Protokollieren);
}

// The cell text of an entry as it was made before the one-pass version:
// line breaks replaced kind by kind, then Qt's escaping. Kept as the
// reference the one pass must match byte for byte.
QString ReferenceCellText(QString text) {
  // CRLF is replaced first so the pair gives one blank, not two. Traced: "a\r\nb\rc\nd\r\r\ne\n\r"
  // becomes "a b c d  e  ", since in "\r\r\n" only the last two form a pair and "\n\r" is two
  // separate breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  for (const QChar c :
       {QChar(u'\r'), QChar(u'\n'), QChar(0x0B), QChar(0x0C), QChar(0x85), QChar(0x2028), QChar(0x2029)})
    text.replace(c, QLatin1Char(' '));
  // Only the listed breaks are replaced; tabs and other control characters such as U+0001 pass
  // unchanged into the escaping.
  return text.toHtmlEscaped();
}

TEST(ProtocolCellText, MatchesLineJoinThenEscapeOnTrickyText) {
  // Characters outside the BMP are surrogate pairs in a QString; putting them next to < and >
  // checks that escaping around them leaves each pair intact.
  const QString surrogates = QString::fromUcs4(U"\U0001F600<\U0001D11E>");
  const QString cases[] = {
      QString(),
      U("Müller, Jörg-Äöü ß"),
      U("<b>&amp;\"'</b>"),
      U("a\r\nb\rc\nd\r\r\ne\n\r"),
      QStringView(u"\x0b\x0c|\u0085|\u2028\u2029|\t\x01\x1f").toString(),
      surrogates,
      U("Kurs 7a \u2014 Bio & Chemie <\"D\"> \r\n\r\n"),
      U("&&<<>>\"\""),
      U("\r"),
      U("ende\r"),
  };
  for (const QString& text : cases) {
    // The streamed text names the failing case.
    EXPECT_EQ(ProtocolCellText(text), ReferenceCellText(text)) << text.toStdString();
    QString appended = U("x");
    // AppendProtocolCellText must add the same text after whatever the string already holds.
    AppendProtocolCellText(appended, text);
    EXPECT_EQ(appended, U("x") + ReferenceCellText(text));
  }
}

}  // namespace
