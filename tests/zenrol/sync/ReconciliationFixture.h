/*
 * Builds a small reconciliation scene and takes it down again. Aufbauen saves the global data
 * module, school data, course profile and auto-increment flag, points DMKib at the scene's own
 * TDMKib and refills KibDat with teachers, one subject and the Zenrol pupils; Abbauen puts the
 * saved globals back. Aufbauen also creates the planning file from the schema and empties the
 * Zenrol courses, course teachers and course performance rows. Kurs, Wahl, ZenrolKurs and
 * Mitglieder then insert rows, with pupils named by their index in `schueler`. Planung and Zenrol
 * return query results as text that a test compares with a literal.
 */
#pragma once
// A small reconciliation scene on an open Zenrol database (the tiny demo
// school, as a file or on the test server): a planning file with the demo
// pupils that have a section record of the planning section, the course
// profile "WP" (course kind AG lies outside), Zenrol courses and
// memberships emptied, and helpers that put planned courses, choices,
// Zenrol courses and members in place.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tests/support/DialogScript.h"
#include "tools/demoschool/DemoSchool.h"
#include "zenrol/ZenrolConnection.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"
#include "zenrol/sync/ZenrolCourses.h"
#include "zenrol/sync/ZenrolMemberships.h"
#include "zenrol/sync/ZenrolReconciliation.h"

namespace zenroltest {

class AbgleichSzene {
 public:
  // `ordner` holds the planning file; Zenrol is open.
  void Aufbauen(const QString& ordner) {
    // The previous globals are kept here so that Abbauen can restore them. From the next line on,
    // code that reaches the data module through DMKib uses this scene's planning file.
    savedDm = DMKib;
    DMKib = &dm;
    savedSchul = KibDat.SchulDaten;
    savedProfil = KibDat.KursProfil;
    savedAutoInc = KibDat.ZenrolLDIDIsAutoInc;
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.SchulDaten.Schuljahr = kib::demoschool::kSchuljahr;
    KibDat.SchulDaten.Abschnitt = kib::demoschool::kAbschnitt;
    KibDat.SchulDaten.SchulNrEigner = -1;
    // The owner school number is filled in only when it is empty, so a value already set for the
    // open access stays.
    if (ZenrolZugriffAktiv.SchulNrEigner.isEmpty())
      ZenrolZugriffAktiv.SchulNrEigner = QString::number(kib::demoschool::kSchulnrEigner);
    // Only course kind WP is in the profile, with all year groups and users, so the cases' AG
    // courses lie outside it.
    KibDat.KursProfil = TKursProfil{};
    KibDat.KursProfil.KursArten = QStringLiteral("WP");
    KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
    KibDat.KursProfil.UserList = QStringLiteral("alle");
    // The flag is read from the open database's table rather than assumed, so it matches whichever
    // engine is in use.
    KibDat.ZenrolLDIDIsAutoInc =
        IsZenrolAutoIncField(GetZenrolTableName(QStringLiteral("SchuelerLeistungsdaten")), QStringLiteral("ID"));
    // A fixed clock makes the dates written into protocol entries the same on every run.
    SetNowForTests(QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12)));
    ResetGruppenProzess();
    // As the program's opening of Zenrol installs it.
    SetZenrolProfilFilter(
        [](const kib::SqlRows& rows, int row) { return !DMKib || DMKib->qryZenrol2FilterRecord(rows, row); });

    // These teacher short names are the ones that Kurs and ZenrolKurs write by default.
    for (auto [id, krz] : {std::pair{71, "MUE"}, {72, "SCH"}, {73, "KLA"}}) {
      tLehrer l;
      l.ID = id;
      l.Kuerzel = QString::fromLatin1(krz);
      KibDat.dicLehrer.insert(id, l);
    }
    // Subject 12 with short name IF matches the Fach_ID and FachKrz that Kurs and ZenrolKurs
    // write.
    tFach f;
    f.ID = 12;
    f.FachKrz = QStringLiteral("IF");
    KibDat.dicFaecher.insert(12, f);

    TDicZenrolSchueler zs;
    // ASSERT_TRUE in a void function only returns from it. A failed load therefore also skips
    // opening the planning file and emptying Zenrol.
    ASSERT_TRUE(LoadDicZenrolSchueler(zs, QStringLiteral("2"), QString(), QString()));
    ASSERT_TRUE(GetDicZenrolLADaten(KibDat));
    QSet<int> mitLA;
    // Every loaded pupil goes into dicSchueler. Only pupils with a section record go into
    // `schueler`, in the loader's order.
    for (const tZenrolLADaten& la : std::as_const(KibDat.dicZenrolLADaten)) mitLA.insert(la.Schueler_ID);
    for (const tZenrolSchueler& z : zs) {
      tSchueler s;
      s.ID = z.ID;
      s.sID = QString::number(z.ID);
      s.Klasse = z.Klasse;
      s.Nachname = z.NachName;
      s.Vorname = z.Vorname;
      s.ASDJahrgang = z.ASDJahrgang;
      s.Geschlecht = QStringLiteral("m");
      KibDat.dicSchueler.insert(s.ID, s);
      if (mitLA.contains(s.ID)) schueler.append(s);
    }
    // The cases address pupils by index 0 to 5, so at least six are needed.
    ASSERT_GE(schueler.size(), 6) << "the tiny school has six pupils with a section record";

    // ReadWriteCreate creates plan.DB3 in the folder. The schema, the SQL functions and the cached
    // table names follow in this order.
    dm.conKib.open(ordner + QStringLiteral("/plan.DB3"), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    dm.conKib.exec(KibDBSchemaSql());
    RegisterKibSqlFunctions(dm.conKib);
    dm.slKibanoTabellen = dm.conKib.tableNames();

    kib::ZenrolConnection& z = *conZenrol();
    // Only performance rows that belong to a course are deleted, so rows without Kurs_ID stay.
    // Course teachers are removed before the courses themselves.
    z.execute(QStringLiteral("DELETE FROM ") + GetZenrolTableName(QStringLiteral("SchuelerLeistungsdaten")) +
              QStringLiteral(" WHERE Kurs_ID IS NOT NULL"));
    z.execute(QStringLiteral("DELETE FROM ") + GetZenrolTableName(QStringLiteral("KursLehrer")));
    z.execute(QStringLiteral("DELETE FROM ") + GetZenrolTableName(QStringLiteral("Kurse")));
  }

  void Abbauen() {
    // The profile filter is cleared first because it calls through DMKib, which is about to point
    // elsewhere.
    SetZenrolProfilFilter({});
    dm.CloseDBKib();
    DMKib = savedDm;
    KibDat.ClearContainers();
    KibDat.SchulDaten = savedSchul;
    KibDat.KursProfil = savedProfil;
    KibDat.ZenrolLDIDIsAutoInc = savedAutoInc;
    SetNowForTests(QDateTime());
  }

  // A planned course of subject IF, teacher MUE, 3 hours, year group 07.
  void Kurs(int id, const QString& bez, const QString& art = QStringLiteral("WP"), int rk = -1,
            const QString& lehrer = QStringLiteral("MUE")) {
    // RK_ID is stored only for a positive rk. For example, the default -1 gives NULL, while 501
    // gives 501.
    dm.conKib.execute(
        "INSERT INTO Kurse (ID, KurzBez, KursArt, Fach_ID, FachKrz, WochenStd, LehrerKrz, ASDJahrgang, Min, Max, "
        "Farbe, RK_ID, AufZeugnis, Sichtbar) VALUES (?1, ?2, ?3, 12, 'IF', 3, ?4, '07', 2, 20, 16777215, ?5, 1, '+')",
        {id, bez, art, lehrer, rk > 0 ? QVariant(rk) : QVariant()});
  }
  // A choice of pupil `i` of `schueler`.
  void Wahl(int i, int zw, const QString& note, int w1 = 0, bool fix = false, const QString& hinweis = {},
            const QString& art = QStringLiteral("WP")) {
    const tSchueler& s = schueler[i];
    // Zero or empty arguments become NULL: zw 0 leaves ZW empty, and an empty note leaves Note
    // empty. Fixiert is written as '+' or '-'.
    dm.conKib.execute(
        "INSERT INTO KursWahlen (Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, ASDJahrgang, W1, ZW, Note, "
        "KursArt, KursFach, Fixiert, Hinweise) VALUES (?1, ?2, ?3, ?4, '3', ?5, ?6, ?7, ?8, ?9, 'IF', ?10, ?11)",
        {s.ID, s.Klasse, s.Nachname, s.Vorname, s.ASDJahrgang, w1 > 0 ? QVariant(w1) : QVariant(),
         zw > 0 ? QVariant(zw) : QVariant(), note.isEmpty() ? QVariant() : QVariant(note), art,
         fix ? QStringLiteral("+") : QStringLiteral("-"), hinweis.isEmpty() ? QVariant() : QVariant(hinweis)});
  }
  // A Zenrol course of the planning section, key fields as Kurs() writes them
  // unless subject or year group are given.
  void ZenrolKurs(int id, const QString& bez, const QString& art = QStringLiteral("WP"),
                  const QString& lehrer = QStringLiteral("MUE"), int fach = 12,
                  const QString& asd = QStringLiteral("07")) {
    // Jahr and Abschnitt come from the school data set in Aufbauen, so the course lies in the
    // planning section. The ID is given explicitly, never generated.
    conZenrol()->execute(QStringLiteral("INSERT INTO ") + GetZenrolTableName(QStringLiteral("Kurse")) +
                             QStringLiteral(" (ID, Jahr, Abschnitt, KurzBez, Fach_ID, WochenStd, LehrerKrz, "
                                            "ASDJahrgang, KursartAllg, WochenstdKL, Sichtbar, SchulnrEigner) "
                                            "VALUES (?, ?, ?, ?, ?, 3, ?, ?, ?, 0, '+', ?)"),
                         {id, KibDat.SchulDaten.Schuljahr, KibDat.SchulDaten.Abschnitt, bez, fach, lehrer, asd, art,
                          kib::demoschool::kSchulnrEigner});
  }
  // Members (pupil index, grade) of a Zenrol course through the writer.
  void Mitglieder(int zenrolKursID, const QList<std::pair<int, QString>>& mitglieder,
                  const QString& art = QStringLiteral("WP")) {
    // The Zenrol courses are reloaded first so that the writer sees the course just inserted.
    // Because entries are keyed by pupil ID, a pupil index given twice keeps only its last grade.
    ASSERT_TRUE(GetDicZenrolKurse(false, true));
    QMap<int, TZenrolKursWahl> dic;
    for (const auto& [i, note] : mitglieder) {
      TZenrolKursWahl w;
      w.Schueler = schueler[i];
      w.Kurs_ID = zenrolKursID;
      w.KursartAllg = art;
      w.Note = note;
      w.AufZeugnis = true;
      // This yields -1 when the pupil has no section record.
      w.Abschnitt_ID = GetZenrolLAIDBySchuelerIDLocal(schueler[i].ID);
      dic.insert(w.Schueler.ID, w);
    }
    qint64 id = 0;
    ASSERT_TRUE(InsertZenrolLeistungsdaten(KibDat, dic, id));
  }
  // Runs a linear search over the loaded section records. It returns the key of the first record
  // found for the pupil, or -1 if there is none.
  static int GetZenrolLAIDBySchuelerIDLocal(int sid) {
    for (auto it = KibDat.dicZenrolLADaten.cbegin(); it != KibDat.dicZenrolLADaten.cend(); ++it)
      if (it->Schueler_ID == sid) return it.key();
    return -1;
  }

  QString Planung(const QString& sql, const QVariantList& p = {}) { return Zeilen(dm.conKib.query(sql, p)); }
  QString Zenrol(const QString& sql, const QVariantList& p = {}) { return Zeilen(conZenrol()->query(sql, p)); }
  // Cells are joined with '|' and rows with '\n', and null values print as "NULL". For example,
  // rows (5, null) and (6, null) give "5|NULL\n6|NULL"; no rows give an empty string.
  static QString Zeilen(const kib::SqlRows& r) {
    QStringList out;
    for (const QVariantList& row : r.rows) {
      QStringList cells;
      for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
      out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
  }

  TDMKib dm;
  QList<tSchueler> schueler;  // with a section record, by ID

 private:
  TDMKib* savedDm = nullptr;
  tZenroldaten savedSchul;
  TKursProfil savedProfil;
  bool savedAutoInc = false;
};

}  // namespace zenroltest
