// The course variant of Kurse.Dat: the line Zenrol reads for a course, and
// what the reader makes of hostile lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/state/KibDat.h"
#include "tests/support/TestEnv.h"
#include "zenrol/sync/CourseExchangeFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// One teacher, one subject and a profile of "alle" for its three filters, so that no line is left
// out by the profile unless a test narrows it.
class KurseDat : public ::testing::Test {
 protected:
  void SetUp() override {
    tLehrer l;
    l.ID = 1;
    l.Kuerzel = u"MUE"_s;
    KibDat.dicLehrer.insert(1, l);
    tFach f;
    f.ID = 10;
    f.FachKrz = u"BI"_s;
    KibDat.dicFaecher.insert(10, f);
    // A fresh profile first, so no field set by an earlier test remains.
    KibDat.KursProfil = TKursProfil{};
    KibDat.KursProfil.KursArten = u"alle"_s;
    KibDat.KursProfil.ASDJahrgaenge = u"alle"_s;
    KibDat.KursProfil.UserList = u"alle"_s;
  }

  // The base course; each case of the line test changes one field of a copy.
  static tKursDaten Bio1() {
    tKursDaten k;
    k.ID = 12;
    k.KurzBez = u"Bio1"_s;
    k.ASDJahrgang = u"07"_s;
    k.FachKrz = u"BI"_s;
    k.KursArt = u"E"_s;
    k.WochenStd = 3;
    k.WochenstdKL = 1.5;
    k.LehrerKrz = u"MUE"_s;
    k.EpochU = true;
    return k;
  }

  static QStringList Zeilen(const QString& text) { return text.split(u'\n'); }
};

}  // namespace

TEST_F(KurseDat, CourseLineAsZenrolReadsIt) {
  const QLocale de(QLocale::German, QLocale::Germany);
  // The German locale writes the teacher hours 1.5 as "1,5"; lines end in CRLF, and the header has
  // 14 columns.
  const QByteArray inhalt = KurseDatInhalt({Bio1()}, 2024, 1, de);
  EXPECT_EQ(inhalt,
            "KursBez|Klasse|Jahr|Abschnitt|Jahrgang|Fach|Kursart|Wochenstd.|Wochenstd. KL|Kursleiter|"
            "Epochenunterricht|Schulnr|Wochenstd.ZK|Zusatzkraft\r\n"
            "Bio1||2024|1|07|BI|E|3|1,5|MUE|J|||\r\n");

  // The extra teacher "mue" matches MUE regardless of case, so its hours "0,5" and the name as
  // given are written, while the unknown "QQ" leaves both columns empty; in "Bio|1\r\nx" the
  // separator, the CR and the LF each become a space, giving "Bio 1  x".
  const struct {
    const char* fall;
    std::function<void(tKursDaten&)> aendern;
    const char* zeile;
  } faelle[] = {
      {"known additional teacher, any case", [](tKursDaten& k) { k.Zusatzkraft = u"mue"_s, k.WochenstdZK = 0.5; },
       "Bio1||2024|1|07|BI|E|3|1,5|MUE|J||0,5|mue"},
      {"unknown additional teacher", [](tKursDaten& k) { k.Zusatzkraft = u"QQ"_s, k.WochenstdZK = 2; },
       "Bio1||2024|1|07|BI|E|3|1,5|MUE|J|||"},
      {"not epochal", [](tKursDaten& k) { k.EpochU = false; }, "Bio1||2024|1|07|BI|E|3|1,5|MUE|N|||"},
      {"a separator or line break inside a value", [](tKursDaten& k) { k.KurzBez = u"Bio|1\r\nx"_s; },
       "Bio 1  x||2024|1|07|BI|E|3|1,5|MUE|J|||"},
      {"umlaut in Windows-1252", [](tKursDaten& k) { k.KurzBez = u"Bö"_s; }, "B\xf6||2024|1|07|BI|E|3|1,5|MUE|J|||"},
  };
  for (const auto& f : faelle) {
    tKursDaten k = Bio1();
    f.aendern(k);
    const QByteArray zeilen = KurseDatInhalt({k}, 2024, 1, de);
    // After the split at LF, element 1 is the course line, still ending in the CR of its CRLF.
    EXPECT_EQ(zeilen.split('\n').value(1), QByteArray(f.zeile) + "\r") << f.fall;
    // Every variant keeps 13 separators, so no value can shift the columns Zenrol reads.
    EXPECT_EQ(QString::fromLatin1(zeilen.split('\n').value(1)).count(u'|'), 13) << f.fall;
  }
  // Section 8 is the teacher hours column; with the C locale it holds a decimal point.
  EXPECT_EQ(KurseDatZeile(Bio1(), 2024, 1, QLocale::c()).section(u'|', 8, 8), u"1.5"_s);
}

TEST_F(KurseDat, UnwritableTargetIsAnErrorAndLeavesNoFile) {
  QTemporaryDir dir;
  // The good target below lies in this folder, which becomes the temporary path, so the privacy
  // check applies to it.
  KibDat.TempPath = dir.path() + u'/';
  // The subfolder "fehlt" does not exist, so the file cannot be created there.
  const QString datei = dir.filePath(u"fehlt/Kurse.Dat"_s);
  QString fehler;
  EXPECT_FALSE(SchreibeKurseDat(datei, {Bio1()}, 2024, 1, fehler));
  EXPECT_FALSE(fehler.isEmpty());
  EXPECT_FALSE(QFile::exists(datei));
  const QString gut = dir.filePath(u"Kurse.Dat"_s);
  ASSERT_TRUE(SchreibeKurseDat(gut, {Bio1()}, 2024, 1, fehler)) << fehler.toStdString();
  // Masking with 0077 keeps the group and other permission bits; none may be set.
  EXPECT_EQ(kibtest::FileMode(gut) & 0077, 0) << "a file of the temporary folder is private";
}

TEST_F(KurseDat, HostileLinesReadAsFarAsTheyGo) {
  const QString kopf = KurseDatKopf();
  // Keys are indexes into the line list with the header at 0, so in "blank lines" A is key 2 and B
  // key 4 although the lines between give no course. Text that does not parse as a number becomes
  // 0 and an unknown subject gives Fach_ID -1, as in "decimal point", where "2.5" is still read as
  // 2.5.
  const struct {
    const char* fall;
    QStringList zeilen;
    CourseExchangeFilter filter;
    const char* erwartet;  // key: KurzBez/Jahr/Abschnitt/ASD/Fach/Fach_ID/Art/Std/KL/Lehrer; ...
  } faelle[] = {
      {"header only", {kopf}, {}, ""},
      {"nothing at all", {}, {}, ""},
      {"a full line", {kopf, u"Bio1||2024|1|07|BI|E|3|1,5|MUE|J|||"_s}, {}, "1:Bio1/2024/1/07/BI/10/E/3/1.5/MUE"},
      {"short line", {kopf, u"Bio1||2024"_s}, {}, "1:Bio1/2024/0///-1//0/0/"},
      {"decimal point", {kopf, u"A||x|y|07|M|E|z|2.5|Q"_s}, {}, "1:A/0/0/07/M/-1/E/0/2.5/Q"},
      {"too many columns",
       {kopf, u"A||2024|1|07|BI|E|3|2,5|MUE|J|||ZK|mehr|noch"_s},
       {},
       "1:A/2024/1/07/BI/10/E/3/2.5/MUE"},
      {"quotes are part of the value", {kopf, u"\"A|B\"||2024|1"_s}, {}, "1:\"A/0/2024/1//-1//0/0/"},
      {"blank lines keep the line numbers",
       {kopf, QString(), u"A"_s, u"  "_s, u"B"_s},
       {},
       "2:A/0/0///-1//0/0/;4:B/0/0///-1//0/0/"},
      {"current section only",
       {kopf, u"A||2024|1"_s, u"B||2023|1"_s, u"C||2024|2"_s, u"D||x|1"_s},
       {true, 2024, 1},
       "1:A/2024/1///-1//0/0/"},
  };
  // Quotes protect nothing: in "quotes" the separator between them still splits, so the name is
  // "A, the empty third column gives year 0 and 2024 lands in the section. With the filter for
  // 2024/1 only A is kept: B has another year, C another section, and D's year "x" reads as 0.
  for (const auto& f : faelle) {
    QStringList out;
    const QMap<int, tZenrolKurs> kurse = LeseKurseDatZeilen(f.zeilen, f.filter);
    for (auto it = kurse.cbegin(); it != kurse.cend(); ++it) {
      const tZenrolKurs& k = it.value();
      EXPECT_EQ(k.ID, it.key()) << f.fall;
      EXPECT_EQ(k.Kurs_ID, 0) << f.fall << ": no Zenrol course";
      out << QString::number(it.key()) + u':' +
                 QStringList{k.KurzBez,
                             QString::number(k.Jahr),
                             QString::number(k.Abschnitt),
                             k.ASDJahrgang,
                             k.FachKrz,
                             QString::number(k.Fach_ID),
                             k.KursartAllg,
                             QString::number(k.WochenStd),
                             QString::number(k.WochenstdKL),
                             k.LehrerKrz}
                     .join(u'/');
    }
    EXPECT_EQ(out.join(u';'), QString::fromUtf8(f.erwartet)) << f.fall;
  }
}

TEST_F(KurseDat, ProfileLeavesOutOtherKindsAndYearGroups) {
  KibDat.KursProfil.KursArten = u"WP"_s;
  KibDat.KursProfil.ASDJahrgaenge = u"07"_s;
  const QMap<int, tZenrolKurs> kurse =
      LeseKurseDatZeilen({KurseDatKopf(), u"A||2024|1|07||WP"_s, u"B||2024|1|08||WP"_s, u"C||2024|1|07||E"_s}, {});
  // Only A is in kind WP and year group 07; B has year group 08 and C kind E, so the only key is
  // A's index 1.
  EXPECT_EQ(kurse.keys(), QList<int>({1}));
}

TEST_F(KurseDat, FileInEitherEncodingAndAnyNameCase) {
  QTemporaryDir dir;
  // The upper-case name is used again below for the name test.
  const QString datei = dir.filePath(u"KURSE.DAT"_s);
  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A line in Windows-1252 and one that another program wrote as UTF-8.
  f.write(KurseDatKopf().toLatin1() + "\r\nB\xf6||2024|1\r\n" + u"Bä||2024|1"_s.toUtf8() + "\r\n");
  f.close();
  QMap<int, tZenrolKurs> kurse;
  // One file holds a Windows-1252 line and a UTF-8 line, and both names come out with their
  // umlauts.
  ASSERT_TRUE(LeseKurseDat(datei, {}, kurse));
  ASSERT_EQ(kurse.size(), 2);
  EXPECT_EQ(kurse[1].KurzBez, u"Bö"_s);
  EXPECT_EQ(kurse[2].KurzBez, u"Bä"_s);
  // A missing file makes the reader return false.
  EXPECT_FALSE(LeseKurseDat(dir.filePath(u"fehlt.dat"_s), {}, kurse));
  EXPECT_TRUE(IstKurseDatDateiname(datei));
  EXPECT_TRUE(IstKurseDatDateiname(u"/a/Kurse.dat"_s));
  // A further suffix such as .bak makes the name not count, while the case of the name does not
  // matter.
  EXPECT_FALSE(IstKurseDatDateiname(u"/a/Kurse.dat.bak"_s));
}
