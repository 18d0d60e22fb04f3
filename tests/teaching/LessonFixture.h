#pragma once
// The small planning file of the course tests with what the teaching
// assignment needs besides: classes 5a, 6b, 7c, subjects D, EK and ER, four
// teachers (MEI with the qualifications D and M, SCH with six, EKL with EK
// and ER, OHN with none), three class lessons (5a D MEI 4 h with SCH 2 h,
// 5a E SCH 3 h not on the report, 6b M MEI without hours), an hour table,
// and course assignments so that F-1 has pupils of three classes and the
// hidden course E-LK has one.
#include "core/planning/Lookups.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "tests/core/store/CoursePlanFixture.h"

namespace lessontest {

class LessonPlan : public kurstest::KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    ASSERT_NO_FATAL_FAILURE(Ergaenze());
  }
  void TearDown() override {
    KibDat.lstUV.clear();
    KibDat.dicLehrerUV.clear();
    KursPlan::TearDown();
  }

  void Ergaenze() {
    db().exec(QString::fromUtf8(
        "INSERT INTO Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, Sortierung, Sichtbar) VALUES "
        " (14, 'D', 'D', 'Deutsch', 5, '+'), (15, 'EK', 'EK', 'Erdkunde', 6, '+'),"
        " (16, 'ER', 'ER', 'Ev. Religion', 7, '+');"
        "INSERT INTO Klassen (ID, Klasse, Bezeichnung, Jahrgang_ID, ASDJahrgang, Sichtbar) VALUES "
        " (1, '5a', 'Klasse 5a', 1, '05', '+'), (2, '6b', 'Klasse 6b', 2, '06', '+'),"
        " (3, '7c', 'Klasse 7c', 3, '07', '+');"
        "INSERT INTO Lehrer (ID, Kuerzel, Nachname, Vorname, RestStd, Faecher, Sichtbar) VALUES "
        " (1, 'MEI', 'Meier', 'Anna', 25.5, 'D,M', '+'), (2, 'SCH', 'Schulz', 'Ben', 12.75, 'E', '+'),"
        " (3, 'EKL', 'Ekner', 'Eva', 20, 'EK,ER', '+'), (4, 'OHN', 'Ohne', 'Otto', 10, NULL, '+');"
        "INSERT INTO LehrerLehramtLehrbef (Lehrer_ID, LehramtKrz, LehrbefKrz) VALUES "
        " (2, 'GY', 'MU'), (1, 'SI', 'M'), (2, 'GY', 'BI'), (2, 'GY', 'D'), (1, 'SI', 'D'), (2, 'GY', 'E'),"
        " (2, 'GY', 'F'), (2, 'GY', 'M'), (3, 'SI', 'EK'), (3, 'SI', 'ER');"
        "INSERT INTO Stundentafel (ID, Bezeichnung, Jahrgang_ID, ASDJahrgang, Sortierung) VALUES "
        " (7, 'Stundentafel 5', 1, '05', 1), (8, 'Stundentafel 6', 2, '06', 2);"
        "INSERT INTO Stundentafel_Faecher (ID, Stundentafel_ID, Fach_ID, KursartAllg, LehrerKrz, WochenStd, "
        " EpochenUnterricht, Sortierung) VALUES "
        " (1, 7, 14, 'PUK', 'MEI', 4, '-', 1), (2, 7, 15, 'PUK', NULL, 2, '+', 2), (3, 8, 11, 'PUK', NULL, 4, '-', 1);"
        "INSERT INTO UV (ID, Art, Klasse, FachLehrer, Zusatzkraft, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, "
        " Fach_ID, Kurs_ID, Wochenstunden, WochenstdZusatzkraft, AnzahlSchueler) VALUES "
        " (1, 'K', '5a', 'MEI', 'SCH', 'PUK', 'PUK', '+', '-', 14, NULL, 4, 2, NULL),"
        " (2, 'K', '5a', 'SCH', NULL, 'PUK', 'PUK', 'x', '-', 13, NULL, 3, NULL, 12),"
        " (3, 'K', '6b', 'MEI', NULL, 'PUK', 'PUK', '+', '+', 11, NULL, NULL, NULL, NULL);"
        "UPDATE Kurse SET LehrerKrz = 'mei', WochenStd = 2 WHERE ID = 1;"
        "UPDATE Kurse SET LehrerKrz = 'SCH', WochenStd = 3, Zusatzkraft = 'MEI', WochenstdZK = 2.5, EpochU = '+' "
        " WHERE ID = 3;"
        "UPDATE Kurse SET Sichtbar = '-' WHERE ID = 4;"
        "UPDATE Kurse SET LehrerKrz = 'SCH', WochenStd = 2 WHERE ID = 5;"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, ZW) VALUES "
        " (6, 101, '5a', 'Schmidt', 'Lea', 3), (7, 103, '6b', 'Klein', 'Tom', 3), (8, 106, '7c', 'Berg', 'Ole', 3),"
        " (9, 104, '7c', 'Neu', 'Nina', 3), (10, 105, '7c', 'Neu', 'Nina', 4);"));
    dm.slKibanoTabellen = db().tableNames();
    ASSERT_TRUE(dm.GetDicFaecher());
    ASSERT_TRUE(dm.GetDicKlassen());
    ASSERT_TRUE(dm.GetDicLehrer());
    ASSERT_TRUE(dm.GetLstLehrerLehramtLehrbef());
    ASSERT_TRUE(dm.GetDicStundentafel());
    ASSERT_TRUE(dm.GetDicStundentafelFaecher());
    FillLstFaecher();
  }

  // lstUV as the window loads it, with the teachers' accounts.
  void LadeUV() {
    ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
    ASSERT_TRUE(GetLstUVKurse(dm, nullptr));
    DicLehrerUVBilden();
  }
};

}  // namespace lessontest
