#pragma once
// A class of the tiny demo school in Zenrol prepared for the transfers of
// class lessons: the lower-level section rows of the planning section are
// put into class 5a, the first `planning` of their pupils become planning
// pupils, and their rows of a subject are replaced by the rows a test
// needs. The statements run on SQLite and PostgreSQL alike.

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QVariant>
#include <limits>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "teaching/LessonFileImport.h"
#include "teaching/LessonZenrolSync.h"
#include "tests/support/DialogScript.h"
#include "tools/demoschool/DemoSchool.h"
#include "zenrol/ZenrolDBUtils.h"

namespace lessontest {

using kib::demoschool::kAbschnitt;
using kib::demoschool::kSchuljahr;
using kib::demoschool::kSchulnrEigner;

inline kib::ZenrolConnection& Con() { return *conZenrol(); }

struct SyncClass {
  int fachD = -1;
  int fachE = -1;
  QList<tSchueler> pupils;  // planning pupils, in section-row order
  QList<int> la;            // their section rows
  QList<int> others;        // section rows of 5a whose pupils are no planning pupils
};

inline int FachID(const QString& krz) {
  const kib::SqlRows r =
      Con().query(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz = ? AND SchulnrEigner = ?"),
                  {krz, kSchulnrEigner});
  return r.isEmpty() ? -1 : r.rows[0][0].toInt();
}

// Planning data of the test: year and section, the subjects D and E, the
// class 5a, and the first `planning` pupils of the class.
inline SyncClass PrepareClass(int planning) {
  SyncClass c;
  KibDat.ClearContainers();
  KibDat.SchulDaten.Schuljahr = kSchuljahr;
  KibDat.SchulDaten.Abschnitt = kAbschnitt;
  KibDat.SchulDaten.SchulNrEigner = -1;
  ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSchulnrEigner);
  Con().execute(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Klasse = '5a' WHERE Jahr = ? AND Abschnitt = ? "
                               "AND SchulnrEigner = ? AND ASDJahrgang IN ('05', '06')"),
                {kSchuljahr, kAbschnitt, kSchulnrEigner});
  const kib::SqlRows r = Con().query(
      QStringLiteral("SELECT LA.ID, S.ID, S.Name, S.Vorname FROM SchuelerLernabschnittsdaten LA INNER JOIN Schueler S "
                     "ON S.ID = LA.Schueler_ID WHERE LA.Jahr = ? AND LA.Abschnitt = ? AND LA.Klasse = '5a' AND "
                     "LA.SchulnrEigner = ? ORDER BY LA.ID"),
      {kSchuljahr, kAbschnitt, kSchulnrEigner});
  EXPECT_GT(r.size(), planning) << "the demo school has too few lower-level pupils";
  for (int i = 0; i < r.size(); ++i) {
    if (i >= planning) {
      c.others << r.rows[i][0].toInt();
      continue;
    }
    tSchueler s;
    s.ID = r.rows[i][1].toInt();
    s.Nachname = r.rows[i][2].toString();
    s.Vorname = r.rows[i][3].toString();
    s.Klasse = QStringLiteral("5a");
    KibDat.dicSchueler.insert(s.ID, s);
    c.pupils << s;
    c.la << r.rows[i][0].toInt();
  }
  c.fachD = FachID(QStringLiteral("D"));
  c.fachE = FachID(QStringLiteral("E"));
  for (const auto& [id, krz] : {std::pair{c.fachD, "D"}, std::pair{c.fachE, "E"}}) {
    tFach f;
    f.ID = id;
    f.FachKrz = QString::fromLatin1(krz);
    KibDat.dicFaecher.insert(id, f);
  }
  tKlasse k;
  k.ID = 1;
  k.Kuerzel = QStringLiteral("5a");
  k.ASDJahrgang = QStringLiteral("05");
  KibDat.dicKlassen.insert(k.ID, k);
  return c;
}

// The class lesson of the tests: 5a, teacher MEI, 4 hours, no additional
// teacher (unset hours), on the report.
inline tUnterricht Lesson(int fach, const QString& lehrer = QStringLiteral("MEI"), int stunden = 4) {
  tUnterricht ud;
  ud.ID = 1;
  ud.Art = u'K';
  ud.Fach_ID = fach;
  ud.Klasse = QStringLiteral("5a");
  ud.Kursart = QStringLiteral("PUK");
  ud.KursartAllg = QStringLiteral("PUK");
  ud.Fachlehrer = lehrer;
  ud.Wochenstunden = stunden;
  ud.AufZeugnis = true;
  return ud;
}

inline void DeleteRows(int la, int fach) {
  Con().execute(QStringLiteral("DELETE FROM SchuelerLeistungsdaten WHERE Abschnitt_ID = ? AND Fach_ID = ?"),
                {la, fach});
}

// A performance row as Zenrol holds it (Kurs_ID NULL for -1).
inline void InsertRow(int la, const tUnterricht& ud, int kursID = -1) {
  auto intOrNull = [](int v) { return v == -1 ? QVariant() : QVariant(v); };
  Con().execute(QStringLiteral("INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, SchulnrEigner, Fach_ID, Kurs_ID, "
                               "Kursart, KursartAllg, FachLehrer, Zusatzkraft, Wochenstunden, WochenstdZusatzkraft, "
                               "AufZeugnis, VorherAbgeschl) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {la, kSchulnrEigner, ud.Fach_ID, intOrNull(kursID), ud.Kursart, ud.KursartAllg, ud.Fachlehrer,
                 ud.Zusatzkraft, intOrNull(ud.Wochenstunden), intOrNull(ud.WochenstdZusatzkraft),
                 ud.AufZeugnis ? QStringLiteral("+") : QStringLiteral("-"),
                 ud.VorherAbgeschl ? QStringLiteral("+") : QStringLiteral("-")});
}

// The rows of a section and subject: "teacher|hours|ZK hours|report|course"
// per row (NULL as "NULL"), in ID order.
inline QStringList Rows(int la, int fach) {
  const kib::SqlRows r = Con().query(QStringLiteral("SELECT FachLehrer, Wochenstunden, WochenstdZusatzkraft, "
                                                    "AufZeugnis, Kurs_ID FROM SchuelerLeistungsdaten WHERE "
                                                    "Abschnitt_ID = ? AND Fach_ID = ? ORDER BY ID"),
                                     {la, fach});
  QStringList out;
  for (const QVariantList& row : r.rows) {
    QStringList cells;
    for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    out << cells.join(u'|');
  }
  return out;
}

// Rows of a subject on the section rows: 5 equal to `ud`, 3 different
// without course (other teacher, off the report), the rest none.
inline void EqualDifferentNone(const SyncClass& c, const tUnterricht& ud, int equal, int different) {
  tUnterricht anders = ud;
  anders.Fachlehrer = QStringLiteral("SCH");
  anders.AufZeugnis = false;
  for (int i = 0; i < c.la.size(); ++i) {
    DeleteRows(c.la[i], ud.Fach_ID);
    if (i < equal)
      InsertRow(c.la[i], ud);
    else if (i < equal + different)
      InsertRow(c.la[i], anders);
  }
}

// What a dialog said, instruction and content.
inline QString DialogText(const kib::TaskDialogSpec& d) { return d.instruction + u'\n' + d.content; }

// A timetable file from reading to Zenrol: the line of impossible hours is
// named and not taken, the other lesson reaches all 20 pupils; and a lesson
// holding what the file's number would once have become is refused by the
// writer, naming it, with no row written. The class has no rows of D or E
// before.
inline void TimetableFileToZenrol(const SyncClass& c) {
  for (const char* krz : {"MEI", "SCH"}) {
    tLehrer l;
    l.ID = int(KibDat.dicLehrer.size()) + 1;
    l.Kuerzel = QString::fromLatin1(krz);
    KibDat.dicLehrer.insert(l.ID, l);
  }
  KibDat.dicFaecher[c.fachD].Bezeichnung = QStringLiteral("Deutsch");
  for (int la : c.la) {
    DeleteRows(la, c.fachD);
    DeleteRows(la, c.fachE);
  }
  const QStringList datei{QStringLiteral("17;;;1;5a;MEI;D;;;;99999999999;"), QStringLiteral("18;;;1;5a;SCH;E;;;;3;")};
  QStringList fehler;
  const QList<tUnterricht> gelesen = ReadGPU002UV(datei, QStringLiteral(" "), QStringLiteral(" "), &fehler);
  EXPECT_EQ(fehler,
            QStringList{QStringLiteral("Zeile 1: Wochenstunden '99999999999' ist keine Stundenzahl von 0 bis 99")});
  ASSERT_EQ(gelesen.size(), 1);
  KibDat.lstUV.clear();
  KibDat.lstUV << UVImportZumSpeichern(gelesen[0]);
  TransferCounts z;
  {
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(Unterricht2ZenrolLA(KibDat, KibDat.lstUV[0].ID, kSchuljahr, kAbschnitt, true, z));
  }
  EXPECT_EQ(z.Aufnahmen, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Rows(c.la[i], c.fachE), QStringList{QStringLiteral("SCH|3|NULL|+|NULL")}) << i;

  tUnterricht alt = Lesson(c.fachD);
  alt.Wochenstunden = std::numeric_limits<int>::min();
  KibDat.lstUV << alt;
  kibtest::DialogScript dialogs({mrOk});
  EXPECT_FALSE(Unterricht2ZenrolLA(KibDat, KibDat.lstUV[1].ID, kSchuljahr, kAbschnitt, true, z));
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_TRUE(DialogText(dialogs.shown()[0])
                  .contains(QStringLiteral("Klasse: 5a, Fach: Deutsch, LK: MEI: Wochenstunden -2147483648 ungültig "
                                           "(erlaubt: 0 bis 99)")))
      << DialogText(dialogs.shown()[0]).toStdString();
  for (int la : c.la) EXPECT_TRUE(Rows(la, c.fachD).isEmpty()) << la;
  EXPECT_EQ(KibDat.lstUV[1].AnzahlSchueler, -1);
}

}  // namespace lessontest
