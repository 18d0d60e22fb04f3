#pragma once
// Reconciliation cases that run on every Zenrol engine: the body of each
// takes the scene (tests/zenrol/sync/ReconciliationFixture.h) on an open
// Zenrol database.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "core/base/Messages.h"
#include "tests/zenrol/sync/ReconciliationFixture.h"

namespace zenroltest {

// A pupil in both membership lists with another grade, one equal in both,
// one only planned. To Zenrol: the grade is rewritten, the new pupil added,
// the equal row left alone. From Zenrol: the choice's grade follows while
// its wishes, remarks and fixed flag stay; the equal choice is not written.
inline void PupilCopiesWriteOnlyWhatDiffers(AbgleichSzene& s) {
  using namespace Qt::StringLiterals;
  s.Kurs(5, u"IF-7a"_s);
  s.ZenrolKurs(501, u"IF-7a"_s);
  s.Wahl(0, 5, u"2"_s, 5, true, u"bleibt"_s);
  s.Wahl(1, 5, u"1"_s);
  s.Wahl(2, 5, u"4"_s);
  s.Mitglieder(501, {{0, u"3"_s}, {1, u"1"_s}});
  kibtest::DialogScript keine;
  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  ASSERT_EQ(KibDat.dicKursDaten[5].RK_ID, 501);
  QList<ReconciledEnrolmentRow> kw = KursBelegungZeilen(5);
  QList<ReconciledEnrolmentRow> zw = ZenrolKursBelegungZeilen(501);
  ASSERT_EQ(kw.size(), 3);
  ASSERT_EQ(zw.size(), 2);
  EXPECT_EQ(BelegungFarbe(*FindeBelegung(kw, s.schueler[0].ID), zw), kBelegungVerschieden);
  EXPECT_EQ(BelegungFarbe(*FindeBelegung(kw, s.schueler[1].ID), zw), kAbgleichGleich);

  const QString ld = u"SELECT NotenKrz FROM SchuelerLeistungsdaten WHERE Kurs_ID = 501 AND Abschnitt_ID = ?"_s;
  const QString eins = s.Zenrol(ld, {AbgleichSzene::GetZenrolLAIDBySchuelerIDLocal(s.schueler[1].ID)});
  const QString einsID = s.Zenrol(u"SELECT ID FROM SchuelerLeistungsdaten WHERE Kurs_ID = 501 AND Abschnitt_ID = ?"_s,
                                  {AbgleichSzene::GetZenrolLAIDBySchuelerIDLocal(s.schueler[1].ID)});
  const PupilCopyCounts hin = CopySchueler2ZenrolKurs(5, 501, kw, zw, nullptr);
  EXPECT_EQ(hin.geschrieben, 2);
  EXPECT_EQ(hin.gleich, 1);
  EXPECT_EQ(hin.fehler, 0);
  EXPECT_EQ(s.Zenrol(ld, {AbgleichSzene::GetZenrolLAIDBySchuelerIDLocal(s.schueler[0].ID)}), "2");
  EXPECT_EQ(s.Zenrol(ld, {AbgleichSzene::GetZenrolLAIDBySchuelerIDLocal(s.schueler[2].ID)}), "4");
  EXPECT_EQ(s.Zenrol(u"SELECT ID FROM SchuelerLeistungsdaten WHERE Kurs_ID = 501 AND Abschnitt_ID = ?"_s,
                     {AbgleichSzene::GetZenrolLAIDBySchuelerIDLocal(s.schueler[1].ID)}),
            einsID)
      << "the equal row is not written again";
  EXPECT_EQ(eins, "1");
  // The list follows what was written.
  zw = ZenrolKursBelegungZeilen(501);
  ASSERT_EQ(zw.size(), 3);
  for (const ReconciledEnrolmentRow& z : kw)
    EXPECT_EQ(BelegungFarbe(z, zw), kAbgleichGleich) << z.Nachname.toStdString();

  // Back: Zenrol says 5 for pupil 0.
  conZenrol()->execute(u"UPDATE SchuelerLeistungsdaten SET NotenKrz = '5' WHERE Kurs_ID = 501 AND Abschnitt_ID = ?"_s,
                       {AbgleichSzene::GetZenrolLAIDBySchuelerIDLocal(s.schueler[0].ID)});
  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  kw = KursBelegungZeilen(5);
  zw = ZenrolKursBelegungZeilen(501);
  const QString vorher = s.Planung(u"SELECT \"Update\" FROM KursWahlen WHERE Schueler_ID = ?1"_s, {s.schueler[1].ID});
  const PupilCopyCounts her = CopySchueler2KursWahlen(s.dm, 501, 5, zw, kw, nullptr);
  EXPECT_EQ(her.geschrieben, 1);
  EXPECT_EQ(her.gleich, 2);
  EXPECT_EQ(
      s.Planung(u"SELECT ZW, W1, Note, Fixiert, Hinweise FROM KursWahlen WHERE Schueler_ID = ?1"_s, {s.schueler[0].ID}),
      "5|5|5|+|bleibt");
  EXPECT_EQ(s.Planung(u"SELECT \"Update\" FROM KursWahlen WHERE Schueler_ID = ?1"_s, {s.schueler[1].ID}), vorher);
  EXPECT_EQ(KibDat
                .lstKursWahlen[GetKursWahlIndexByID(
                    s.Planung(u"SELECT ID FROM KursWahlen WHERE Schueler_ID = ?1"_s, {s.schueler[0].ID}).toInt())]
                .Note,
            "5");
  EXPECT_EQ(keine.remaining(), 0);
}

// Two planned courses with 3 and 2 assigned pupils: after the full export
// Zenrol holds both courses and 5 performance rows with the choices'
// grades; a Zenrol course of the profile is gone, one outside it stays with
// its member, a hidden planned course loses its link to the deleted one;
// the protocol ends with the two closing lines.
inline void FullExportLeavesTheCoursesAndTheAssignedPupils(AbgleichSzene& s, const std::function<QString()>& prot) {
  using namespace Qt::StringLiterals;
  s.Kurs(5, u"IF-7a"_s);
  s.Kurs(6, u"IF-7b"_s, u"WP"_s, -1, u"KLA"_s);
  s.Wahl(0, 5, u"1"_s);
  s.Wahl(1, 5, u"2"_s);
  s.Wahl(2, 5, u"3"_s);
  s.Wahl(3, 6, u"4"_s);
  s.Wahl(4, 6, QString());
  s.Wahl(5, 0, QString(), 5);  // a wish only
  s.ZenrolKurs(601, u"ALT"_s, u"WP"_s, u"SCH"_s);
  s.ZenrolKurs(602, u"AG-Chor"_s, u"AG"_s);
  s.Mitglieder(601, {{5, u"1"_s}});
  s.Mitglieder(602, {{5, u"2"_s}}, u"AG"_s);
  // A hidden planned course still linked to a course the export deletes.
  s.Kurs(8, u"ALT"_s, u"WP"_s, 601, u"SCH"_s);
  s.dm.conKib.execute(u"UPDATE Kurse SET Sichtbar = '-' WHERE ID = 8"_s);
  kibtest::DialogScript keine;
  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  ASSERT_TRUE(ExportAlles2Zenrol(s.dm, nullptr));
  EXPECT_EQ(s.Zenrol(u"SELECT KurzBez, KursartAllg FROM Kurse ORDER BY KurzBez"_s), "AG-Chor|AG\nIF-7a|WP\nIF-7b|WP");
  EXPECT_EQ(s.Zenrol(u"SELECT K.KurzBez, COALESCE(LD.NotenKrz, '-') AS N FROM SchuelerLeistungsdaten LD INNER JOIN "
                     "Kurse K ON K.ID = LD.Kurs_ID ORDER BY K.KurzBez, N"_s),
            "AG-Chor|2\nIF-7a|1\nIF-7a|2\nIF-7a|3\nIF-7b|-\nIF-7b|4");
  EXPECT_EQ(s.Planung(u"SELECT COUNT(*) FROM Kurse WHERE Sichtbar = '+' AND (RK_ID IS NULL OR RK_ID <= 0)"_s), "0")
      << "both planned courses keep their link";
  EXPECT_EQ(s.Planung(u"SELECT RK_ID FROM Kurse WHERE ID = 8"_s), "NULL") << "the deleted course's ID is free";
  // After the deletion only the two closing lines: no line per course or pupil.
  const QStringList zeilen = prot().split(u'\n', Qt::SkipEmptyParts);
  qsizetype geloescht = -1;
  for (qsizetype i = 0; i < zeilen.size(); ++i)
    if (zeilen[i].endsWith(u"Alle Zenrol-Kurse wurden gelöscht."_s)) geloescht = i;
  ASSERT_GE(geloescht, 0);
  // Each entry starts with its date and time.
  const QRegularExpression zeit(u"^\\d\\d\\.\\d\\d\\.\\d{4} / "_s);
  QStringList danach;
  for (qsizetype i = geloescht + 1; i < zeilen.size(); ++i)
    if (zeit.match(zeilen[i]).hasMatch()) danach << zeilen[i];
  EXPECT_EQ(danach.size(), 2) << zeilen.mid(geloescht).join(u'\n').toStdString();
  EXPECT_TRUE(zeilen.last().endsWith(u"Alle Kurszuweisungen wurden nach Zenrol exportiert."_s));
  EXPECT_TRUE(prot().contains(u"Alle Kurse wurden nach Zenrol exportiert."_s));
  EXPECT_EQ(GruppenProzessAktiv(), false);
  EXPECT_EQ(keine.remaining(), 0);
}

// The full import deletes the courses and choices of the profile only and
// leaves no choice on a deleted course; the Zenrol members become choices
// of the imported course.
inline void FullImportDeletesOnlyTheProfilesCoursesAndChoices(AbgleichSzene& s) {
  using namespace Qt::StringLiterals;
  s.Kurs(5, u"IF-alt"_s);
  s.Kurs(7, u"AG-Chor"_s, u"AG"_s);
  s.Wahl(0, 5, u"1"_s);
  s.Wahl(1, 7, u"2"_s, 0, false, {}, u"AG"_s);
  s.Wahl(3, 7, QString(), 5, false, {}, u"AG"_s);  // outside the profile, wishes the deleted course
  s.ZenrolKurs(501, u"IF-7a"_s);
  s.Mitglieder(501, {{0, u"3"_s}, {2, u"4"_s}});
  kibtest::DialogScript keine;
  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  ASSERT_TRUE(ImportAlles2Kibano(s.dm, nullptr));
  EXPECT_EQ(s.Planung(u"SELECT KurzBez, KursArt FROM Kurse ORDER BY ID"_s), "AG-Chor|AG\nIF-7a|WP");
  EXPECT_EQ(s.Planung(u"SELECT COUNT(*) FROM KursWahlen WHERE 5 IN (IFNULL(W1, 0), IFNULL(W2, 0), IFNULL(W3, 0), "
                      "IFNULL(ZW, 0))"_s),
            "0");
  const QString neu = s.Planung(u"SELECT ID FROM Kurse WHERE KurzBez = 'IF-7a'"_s);
  EXPECT_EQ(s.Planung(u"SELECT Schueler_ID, ZW, Note FROM KursWahlen WHERE ZW = ?1 ORDER BY Schueler_ID"_s, {neu}),
            QStringLiteral("%1|%2|3\n%3|%2|4").arg(s.schueler[0].ID).arg(neu).arg(s.schueler[2].ID));
  EXPECT_EQ(s.Planung(u"SELECT Schueler_ID, W1, ZW FROM KursWahlen WHERE KursArt = 'AG' ORDER BY Schueler_ID"_s),
            QStringLiteral("%1|NULL|7\n%2|NULL|7").arg(s.schueler[1].ID).arg(s.schueler[3].ID));
  EXPECT_EQ(keine.remaining(), 0);
}

// Deleting a Zenrol course clears the link of every planned course to it,
// hidden ones included. The next new Zenrol course takes the freed ID;
// exporting the old planned course then leaves that new course alone and
// creates a Zenrol course of its own, linked anew.
inline void ADeletedCourseNeverLendsItsNumber(AbgleichSzene& s) {
  using namespace Qt::StringLiterals;
  s.Kurs(5, u"E-GK1"_s, u"WP"_s, 501);
  s.Kurs(6, u"E-GK1-alt"_s, u"WP"_s, 501);
  s.Kurs(7, u"IF-7x"_s, u"WP"_s, 500);
  s.dm.conKib.execute(u"UPDATE Kurse SET Sichtbar = '-' WHERE ID = 6"_s);
  s.ZenrolKurs(500, u"IF-7x"_s);
  s.ZenrolKurs(501, u"E-GK1"_s);
  s.Mitglieder(501, {{0, u"2"_s}});
  kibtest::DialogScript keine;
  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  ASSERT_EQ(KibDat.dicKursDaten[5].RK_ID, 501);

  EXPECT_EQ(LoescheZenrolKurse(s.dm, {501}, nullptr), 1);
  EXPECT_EQ(s.Zenrol(u"SELECT ID FROM Kurse ORDER BY ID"_s), "500");
  EXPECT_EQ(s.Planung(u"SELECT ID, RK_ID FROM Kurse ORDER BY ID"_s), "5|NULL\n6|NULL\n7|500");
  EXPECT_LE(KibDat.dicKursDaten[5].RK_ID, 0);
  EXPECT_LE(KibDat.dicKursDaten[6].RK_ID, 0);

  // The next new Zenrol course, of subject FR, gets the freed ID.
  ASSERT_EQ(GetNextZenrolKurseID(), 501);
  s.ZenrolKurs(501, u"FR-7"_s, u"WP"_s, u"SCH"_s, 13);
  const QString neu = u"SELECT KurzBez, Fach_ID, LehrerKrz FROM Kurse WHERE ID = 501"_s;
  ASSERT_EQ(s.Zenrol(neu), "FR-7|13|SCH");

  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  int zid = -1;
  EXPECT_EQ(CopyKurs2ZenrolKurs(s.dm, 5, zid), 1);
  EXPECT_EQ(s.Zenrol(neu), "FR-7|13|SCH") << "the new course is untouched";
  EXPECT_EQ(zid, 502);
  EXPECT_EQ(s.Zenrol(u"SELECT KurzBez, Fach_ID FROM Kurse WHERE ID = 502"_s), "E-GK1|12");
  EXPECT_EQ(s.Planung(u"SELECT RK_ID FROM Kurse WHERE ID = 5"_s), "502");
  EXPECT_EQ(keine.remaining(), 0);
}

// A link that still names a freed ID (stored before links were cleared, or
// left when the planning file could not commit, or the course deleted in
// Zenrol itself) is followed only to the same course: same short name, year
// group, subject and course kind. Another course behind the ID, a parallel
// one of the same kind included, stays as it is; the export creates a new
// one and relinks.
inline void AnExportFollowsALinkOnlyToTheSameCourse(AbgleichSzene& s) {
  using namespace Qt::StringLiterals;
  const struct {
    const char* fall;
    const char* name;
    int fach;
    const char* asd;
    const char* art;
    const char* lehrer;
    int ergebnis;  // of the export
    int ziel;      // the Zenrol course written and linked
    const char* kurs501;
  } faelle[] = {
      {"other subject", "FR-7", 13, "07", "WP", "MUE", 1, 502, "FR-7|13|07|WP|MUE"},
      {"other year group", "FR-7", 12, "08", "WP", "MUE", 1, 502, "FR-7|12|08|WP|MUE"},
      {"other course kind", "FR-7", 12, "07", "AG", "MUE", 1, 502, "FR-7|12|07|AG|MUE"},
      {"a parallel course of the same kind", "E-GK2", 12, "07", "WP", "SCH", 1, 502, "E-GK2|12|07|WP|SCH"},
      {"the same course, another teacher", "E-GK1", 12, "07", "WP", "SCH", 2, 501, "E-GK1|12|07|WP|MUE"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    s.dm.conKib.execute(u"DELETE FROM Kurse"_s);
    conZenrol()->execute(u"DELETE FROM "_s + GetZenrolTableName(u"Kurse"_s));
    s.Kurs(5, u"E-GK1"_s, u"WP"_s, 501);
    s.ZenrolKurs(500, u"IF-7x"_s);
    s.ZenrolKurs(501, QString::fromLatin1(f.name), QString::fromLatin1(f.art), QString::fromLatin1(f.lehrer), f.fach,
                 QString::fromLatin1(f.asd));
    kibtest::DialogScript keine;
    ASSERT_TRUE(s.dm.GetDicKursDaten(false));
    int zid = -1;
    EXPECT_EQ(CopyKurs2ZenrolKurs(s.dm, 5, zid), f.ergebnis);
    EXPECT_EQ(zid, f.ziel);
    EXPECT_EQ(s.Zenrol(u"SELECT KurzBez, Fach_ID, ASDJahrgang, KursartAllg, LehrerKrz FROM Kurse WHERE ID = 501"_s),
              f.kurs501);
    EXPECT_EQ(s.Zenrol(u"SELECT KurzBez, LehrerKrz FROM Kurse WHERE ID = ?"_s, {f.ziel}), "E-GK1|MUE");
    EXPECT_EQ(s.Planung(u"SELECT RK_ID FROM Kurse WHERE ID = 5"_s), QString::number(f.ziel));
    EXPECT_EQ(KibDat.dicKursDaten[5].RK_ID, f.ziel);
    EXPECT_EQ(keine.remaining(), 0);
  }
}

// A trigger that refuses every write to the performance data, in the
// engine's own dialect; dropped again when it leaves scope, so a failed
// check never leaves it behind for the next case.
class LeistungsdatenSperre {
 public:
  LeistungsdatenSperre() {
    using namespace Qt::StringLiterals;
    const QString ld = GetZenrolTableName(u"SchuelerLeistungsdaten"_s);
    if (conZenrol()->engine() == kib::ZenrolConnection::Engine::PostgreSQL) {
      conZenrol()->execute(
          u"CREATE FUNCTION kib_ld_gesperrt() RETURNS trigger LANGUAGE plpgsql AS $$ "
          "BEGIN RAISE EXCEPTION 'gesperrt'; END $$"_s);
      conZenrol()->execute(u"CREATE TRIGGER gesperrt BEFORE UPDATE OR INSERT ON "_s + ld +
                           u" FOR EACH ROW EXECUTE PROCEDURE kib_ld_gesperrt()"_s);
    } else {
      conZenrol()->execute(u"CREATE TRIGGER gesperrt BEFORE UPDATE ON "_s + ld +
                           u" BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s);
    }
    m_aktiv = true;
  }
  ~LeistungsdatenSperre() {
    try {
      Aufheben();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the trigger stays: " << e.what();
    }
  }
  LeistungsdatenSperre(const LeistungsdatenSperre&) = delete;
  LeistungsdatenSperre& operator=(const LeistungsdatenSperre&) = delete;
  void Aufheben() {
    using namespace Qt::StringLiterals;
    if (!m_aktiv) return;
    m_aktiv = false;
    if (conZenrol()->engine() == kib::ZenrolConnection::Engine::PostgreSQL) {
      conZenrol()->execute(u"DROP TRIGGER gesperrt ON "_s + GetZenrolTableName(u"SchuelerLeistungsdaten"_s));
      conZenrol()->execute(u"DROP FUNCTION kib_ld_gesperrt()"_s);
    } else {
      conZenrol()->execute(u"DROP TRIGGER gesperrt"_s);
    }
  }

 private:
  bool m_aktiv = false;
};

// "Zenrol-Kurs bearbeiten" with the transfer to the performance data is
// one Zenrol transaction: a refused transfer leaves the course, its
// performance rows and the loaded course as they were; once the database
// accepts again the same change lands in both.
inline void AFailedTransferLeavesTheZenrolCourseUnchanged(AbgleichSzene& s) {
  using namespace Qt::StringLiterals;
  s.ZenrolKurs(501, u"IF-7a"_s);
  s.Mitglieder(501, {{0, u"2"_s}, {1, u"3"_s}});
  ASSERT_TRUE(LadeAbgleichDaten(s.dm));
  const QString kurs = u"SELECT KurzBez, LehrerKrz, Sortierung FROM Kurse WHERE ID = 501"_s;
  const QString ld = u"SELECT DISTINCT FachLehrer, Sortierung FROM SchuelerLeistungsdaten WHERE Kurs_ID = 501"_s;
  const QString kursVorher = s.Zenrol(kurs);
  const QString ldVorher = s.Zenrol(ld);
  tZenrolKurs k = KibDat.dicZenrolKurse[501];
  k.KurzBez = u"IF-7z"_s;
  k.LehrerKrz = u"SCH"_s;
  k.Sortierung = 7;

  {
    LeistungsdatenSperre sperre;
    {
      kibtest::DialogScript fehler({mrOk});
      EXPECT_FALSE(SaveZenrolCourse(k, true));
      ASSERT_EQ(fehler.shown().size(), 1);
      EXPECT_TRUE(fehler.shown()[0].instruction.contains(u"SchuelerLeistungsdaten"_s));
    }
    EXPECT_EQ(s.Zenrol(kurs), kursVorher);
    EXPECT_EQ(s.Zenrol(ld), ldVorher);
    EXPECT_EQ(KibDat.dicZenrolKurse[501].KurzBez, "IF-7a");
  }

  kibtest::DialogScript keine;
  EXPECT_TRUE(SaveZenrolCourse(k, true));
  EXPECT_EQ(s.Zenrol(kurs), "IF-7z|SCH|7");
  EXPECT_EQ(s.Zenrol(ld), "SCH|7");
  EXPECT_EQ(KibDat.dicZenrolKurse[501].KurzBez, "IF-7z");
  EXPECT_EQ(keine.remaining(), 0);
}

}  // namespace zenroltest
