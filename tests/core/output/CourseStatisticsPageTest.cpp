// The HTML course statistics on a small fixture: anchors and links of the
// program, data escaped, a class without pupils as plain text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/FileAccess.h"
#include "core/base/TextUtils.h"
#include "core/output/CourseStatisticsPage.h"
#include "core/state/KibDat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one course choice whose first wish and assignment both name course zw, with wishes 2 and
// 3 empty and the first name fixed to V.
TKursWahl Wahl(const QString& klasse, const QString& name, int zw) {
  TKursWahl w;
  w.Schueler.Klasse = klasse;
  w.Schueler.Nachname = name;
  w.Schueler.Vorname = u"V"_s;
  w.Wuensche = {zw, 0, 0, zw};
  return w;
}

}  // namespace

TEST(KursstatistikSeite, AnchorsLinksAndEscapedData) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(u"Ini"_s);
  {
    QFile h(dir.filePath(u"Ini/HeaderCSS.Htm"_s));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("<html><body>\n");
    QFile f(dir.filePath(u"Ini/Footer.Htm"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("</body></html>\n");
  }
  // Course 14's short name holds markup characters to check escaping, and course 15 gets no pupil
  // and so no table.
  for (auto [id, bez] : {std::pair{12, u"E-GK1"_s}, std::pair{14, u"A&B<i>"_s}, std::pair{15, u"Leer"_s}}) {
    tKursDaten k;
    k.ID = id;
    k.KurzBez = bez;
    k.ZeugnisBez = u"Englisch"_s;
    KibDat.dicKursDaten.insert(id, k);
  }
  CourseStatisticsData d;
  d.Datum = u"01.03.2026"_s;
  d.Zeit = u"10:00"_s;
  d.Benutzer = u"Frau <Admin>"_s;
  d.Uebersicht = kib::GridTable::FromTexts({{u"#"_s, u"Kurs-Bez."_s, u"Zuw."_s},
                                            {u"12"_s, u"E-GK1"_s, u"2"_s},
                                            {u"14"_s, u"A&B<i>"_s, u"1"_s},
                                            {u"15"_s, u"Leer"_s, u"0"_s}});
  d.Wahlen = {Wahl(u"5b"_s, u"Zorn"_s, 12), Wahl(u"5a"_s, u"Abel"_s, 14), Wahl(u"5a"_s, u"Berg"_s, 12)};
  // Each class entry joins the class name and its long text with SpaltenTrenner; 6c has no pupil
  // in Wahlen.
  d.Klassen = {u"5a"_s + SpaltenTrenner + u"Klasse 5a"_s, u"5b"_s + SpaltenTrenner + u"Klasse 5b"_s,
               u"6c"_s + SpaltenTrenner + u"Klasse 6c"_s};
  const QString file = dir.filePath(u"kursstat.htm"_s);
  int schritte = 0;
  ASSERT_TRUE(WriteKursstatistikSeite(file, dir.filePath(u"Ini"_s) + u'/', d, [&] { ++schritte; }));
  EXPECT_EQ(schritte, 2 + 3);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(html.startsWith(u"<html><body>\n"_s));
  EXPECT_TRUE(html.endsWith(u"</body></html>\n"_s));
  // Class anchors are numbered from 1000 in the order of Klassen, so 5a is 1000, 5b is 1001, and
  // 6c would have been 1002.
  for (const QString& teil :
       {u"<h1>Kursstatistik</h1>"_s, u"<h3><a name=\"12\"></a>12 - E-GK1</h3>"_s, u"Kurs&uuml;bersicht"_s,
        u"<a href=\"#12\">E-GK1</a>"_s, u"<h3><a name=\"14\"></a>14 - A&amp;B&lt;i&gt;</h3>"_s,
        u"<a href=\"#14\">A&amp;B&lt;i&gt;</a>"_s, u"Frau &lt;Admin&gt;"_s, u"<a href=\"#1000\"> <b> 5a </b> </a>"_s,
        u"<a href=\"#1001\"> <b> 5b </b> </a>"_s, u"<h3><a name=\"1000\"></a>5a - Klasse 5a</h3>"_s, u">6c</td>"_s})
    EXPECT_TRUE(html.contains(teil)) << teil.toStdString();
  // The raw short name must not appear anywhere, only its escaped form.
  EXPECT_FALSE(html.contains(u"A&B<i>"_s));
  EXPECT_FALSE(html.contains(u"name=\"15\""_s)) << "a course without assignments has no table";
  EXPECT_FALSE(html.contains(u"#1002"_s)) << "a class without pupils is no link";
  EXPECT_FALSE(html.contains(u"name=\"1002\""_s));
  // The pupils of course 12 in class, name order: Berg (5a) before Zorn (5b).
  const qsizetype kurs12 = html.indexOf(u"<a name=\"12\">"_s);
  // Searched from the course-12 anchor, the pupils come ordered by class and then name, so Berg of
  // 5a comes before Zorn of 5b even though Zorn is first in Wahlen.
  EXPECT_LT(html.indexOf(u"Berg"_s, kurs12), html.indexOf(u"Zorn"_s, kurs12));
  // Only the group and other read bits are compared: the written file must grant exactly what
  // FileAccessPermissions gives for this path.
  EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            FileAccessPermissions(FileAccessFor(file)) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
}
