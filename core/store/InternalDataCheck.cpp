/*
 * Reconciles the course-choice table (KursWahlen) and the course table (Kurse) with the planning
 * pupils held in memory and with the subject and year tables, writes corrections back, and appends
 * one German report line per finding to the caller's list. DatenInternAbgleichen runs the
 * course-choice check first and the course check second, and both add to one shared finding
 * counter. Each check reads all its rows first, then applies its updates inside a single
 * transaction through prepared statements. On a database error a check shows the error and returns
 * false, but the second check still runs after a failed first one. Progress is advanced once per
 * row through the optional window.
 */
#include "core/store/InternalDataCheck.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "platform/DateText.h"

namespace {

// NULL becomes an empty string, so a NULL column compares equal to an empty pupil field.
QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Goes through the text form, so a string "12" parses too. NULL or non-numeric values such as
// "abc" give -1, the same value the hash lookups below return for a missing key.
int IntOrMinus1(const QVariant& v) {
  if (v.isNull()) return -1;
  bool ok = false;
  const int i = v.toString().toInt(&ok);
  return ok ? i : -1;
}

// The 0x1f separator keeps ("Ab","c") and ("A","bc") apart as distinct keys.
QString NameKey(const QString& nachname, const QString& vorname, const QString& geburtsdatum) {
  return nachname + QChar(0x1f) + vorname + QChar(0x1f) + geburtsdatum;
}

// The pupil in a line people read: the birth date as a German date.
QString PlanungsSchuelerText(const tSchueler& s) {
  return s.Klasse + QStringLiteral(": ") + s.Nachname + QStringLiteral(", ") + s.Vorname + QStringLiteral(" (") +
         kib::GermanDateText(s.Geburtsdatum, kib::DateTextForm::DateOnly) + QStringLiteral(", ") + s.Geschlecht +
         QStringLiteral(")");
}

// One KursWahlen row as it was read. The choice columns stay QVariant so that NULL is kept apart
// from 0, and "Update" stays raw so it can be written back unchanged.
struct Wahlzeile {
  qint64 id = 0;
  QVariant schuelerID;
  QString klasse, nachname, vorname, geburtsdatum, asdJahrgang, geschlecht;
  QVariant w1, w2, w3, zw;
  QString kursArt, kursFach, fixiert;
  QVariant update;

  // Unlike PlanungsSchuelerText, this includes the row's ASD year. In the "->" report line it
  // shows the old row data next to the planning data.
  QString SchuelerText() const {
    return klasse + QStringLiteral(": ") + nachname + QStringLiteral(", ") + vorname + QStringLiteral(" (") +
           kib::GermanDateText(geburtsdatum, kib::DateTextForm::DateOnly) + QStringLiteral(", ") + asdJahrgang +
           QStringLiteral(", ") + geschlecht + QStringLiteral(")");
  }
};

// NULL or non-numeric gives 0, and callers count only numbers above 0 as a chosen course.
int Kursnummer(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// For each choice row, a pupil ID that is unknown to planning is either relinked by name and birth
// date or reported as not found. A known pupil gets its copied data, its fixed flag and its course
// kind and subject synced, and a repeated ZW course is reported. Each report line increments
// befunde.
bool PruefeKursWahlen(TDMKib& dm, tKibDat& state, QStringList& list, bool loeschen, IKibProgress* fenster,
                      int& befunde) {
  kib::SqlDb& db = dm.conKib;
  const QString tKW = dm.GetKibTN(QStringLiteral("KursWahlen"));
  const QString tKurse = dm.GetKibTN(QStringLiteral("Kurse"));

  // Kind and subject of every course, hidden ones included.
  QHash<int, QPair<QString, QString>> kurse;
  // Planning pupils by names and birth date; -2 marks a name shared by two.
  QHash<QString, int> namen;
  for (auto it = state.dicSchueler.cbegin(); it != state.dicSchueler.cend(); ++it) {
    const QString key = NameKey(it->Nachname, it->Vorname, it->Geburtsdatum);
    // A third or later occurrence also stays -2, since the key is already present. -2 fails the
    // "neu >= 0" test below, so ambiguous names are never relinked.
    namen.insert(key, namen.contains(key) ? -2 : it.key());
  }

  QList<Wahlzeile> zeilen;
  try {
    for (const QVariantList& r : db.query(QStringLiteral("SELECT ID, KursArt, FachKrz FROM ") + tKurse).rows)
      kurse.insert(r[0].toInt(), {Text(r[1]), Text(r[2])});
    const kib::SqlRows rows = db.query(
        QStringLiteral("SELECT ID, Schueler_ID, Klasse, Nachname, Vorname, Geburtsdatum, "
                       "ASDJahrgang, Geschlecht, W1, W2, W3, ZW, KursArt, KursFach, Fixiert, \"Update\" FROM ") +
        tKW + QStringLiteral(" ORDER BY ID"));
    // All rows are loaded before any write, so the updates below never touch a result set that is
    // still being read.
    zeilen.reserve(rows.size());
    for (const QVariantList& r : rows.rows) {
      Wahlzeile z;
      z.id = r[0].toLongLong();
      z.schuelerID = r[1];
      z.klasse = Text(r[2]);
      z.nachname = Text(r[3]);
      z.vorname = Text(r[4]);
      z.geburtsdatum = Text(r[5]);
      z.asdJahrgang = Text(r[6]);
      z.geschlecht = Text(r[7]);
      z.w1 = r[8];
      z.w2 = r[9];
      z.w3 = r[10];
      z.zw = r[11];
      z.kursArt = Text(r[12]);
      z.kursFach = Text(r[13]);
      z.fixiert = Text(r[14]);
      z.update = r[15];
      zeilen.append(z);
    }
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle KursWahlen"), e);
    return false;
  }

  StartProgress(fenster, int(zeilen.size()), QStringLiteral("Kurswahlen: Datenabgleich intern ..."));
  TKibWarten warten;
  // Holds (pupil ID, normalized ZW) pairs already met. Rows run in ID order, so the lowest ID
  // keeps a course and each later row with it counts as a duplicate.
  QSet<QPair<int, QString>> gesehen;
  // One stamp for every row changed in this run.
  const QString jetzt = NowStampText();
  bool ok = true;
  try {
    // A failure leaves the table as it was.
    kib::SqlTransaction ta(db);
    // Each statement is prepared once and reset before every reuse.
    kib::SqlStatement setzeID =
        db.prepare(QStringLiteral("UPDATE ") + tKW + QStringLiteral(" SET Schueler_ID = ?1 WHERE ID = ?2"));
    kib::SqlStatement schreibe = db.prepare(
        QStringLiteral("UPDATE ") + tKW +
        QStringLiteral(" SET Klasse = ?1, ASDJahrgang = ?2, Nachname = ?3, Vorname = ?4, Geburtsdatum = ?5, "
                       "Geschlecht = ?6, Fixiert = ?7, KursArt = ?8, KursFach = ?9, \"Update\" = ?10 WHERE ID = ?11"));
    kib::SqlStatement loesche = db.prepare(QStringLiteral("DELETE FROM ") + tKW + QStringLiteral(" WHERE ID = ?1"));

    for (Wahlzeile& z : zeilen) {
      AdvanceProgress(fenster);
      const int pid = IntOrMinus1(z.schuelerID);
      bool fehler = false;
      const auto sit = state.dicSchueler.constFind(pid);
      if (sit == state.dicSchueler.cend()) {
        // Example: Schueler_ID 17 is not in planning, but the name key maps to 42, so the row gets
        // ID 42. Such a row skips all other checks and the duplicate tracking, and it is never
        // deleted.
        const int neu = namen.value(NameKey(z.nachname, z.vorname, z.geburtsdatum), -1);
        if (neu >= 0) {
          setzeID.reset();
          setzeID.bindInt(1, neu);
          setzeID.bindInt64(2, z.id);
          setzeID.execute();
          list << QString::fromUtf8("Geändert: ") + QString::number(pid) + QStringLiteral(": ") + z.SchuelerText() +
                      QStringLiteral(": Schueler_ID: ") + QString::number(neu);
          ++befunde;
          continue;
        }
        // The actual deletion happens at the end of the loop, and only if loeschen is set.
        list << (loeschen ? QStringLiteral("Fehler: Nicht gefunden (Kurswahl gelöscht): ")
                          : QStringLiteral("Fehler: Nicht gefunden: ")) +
                    QString::number(pid) + QStringLiteral(": ") + z.SchuelerText();
        ++befunde;
        fehler = true;
      } else {
        const tSchueler& s = *sit;
        bool geaendert = false;
        bool zeitstempel = false;
        // A fixed row ("+") keeps its pupil data, flag and course fields as they are. Only the
        // duplicate check applies to it.
        const bool fixiert = z.fixiert == QLatin1String("+");
        if (!fixiert && (z.klasse != s.Klasse || z.asdJahrgang != s.ASDJahrgang || z.nachname != s.Nachname ||
                         z.vorname != s.Vorname || z.geburtsdatum != s.Geburtsdatum || z.geschlecht != s.Geschlecht)) {
          list << QString::fromUtf8("Geändert: ") + QString::number(pid) + QStringLiteral(": ") + z.SchuelerText() +
                      QStringLiteral(" -> ") + PlanungsSchuelerText(s);
          ++befunde;
          z.klasse = s.Klasse;
          z.asdJahrgang = s.ASDJahrgang;
          z.nachname = s.Nachname;
          z.vorname = s.Vorname;
          z.geburtsdatum = s.Geburtsdatum;
          z.geschlecht = s.Geschlecht;
          geaendert = zeitstempel = true;
        }
        // Any value other than "+" or "-", empty included, is normalized to "-".
        if (!fixiert && z.fixiert != QLatin1String("-")) {
          z.fixiert = QStringLiteral("-");
          list << QString::fromUtf8("Geändert: ") + QString::number(pid) + QStringLiteral(": ") + z.SchuelerText() +
                      QStringLiteral(": Nicht fixiert!");
          ++befunde;
          geaendert = true;
        }
        if (!fixiert) {
          // ZW takes precedence, then W1, W2, W3. Example: ZW NULL, W1 0, W2 305 gives 305.
          int entscheidend = 0;
          for (const QVariant* v : {&z.zw, &z.w1, &z.w2, &z.w3})
            if (Kursnummer(*v) > 0) {
              entscheidend = Kursnummer(*v);
              break;
            }
          // With no chosen course, "#" is written as both kind and subject.
          QPair<QString, QString> kurs(QStringLiteral("#"), QStringLiteral("#"));
          bool bekannt = true;
          if (entscheidend > 0) {
            const auto kit = kurse.constFind(entscheidend);
            bekannt = kit != kurse.cend();
            if (bekannt) kurs = *kit;
          }
          // A row naming a course that no longer exists keeps what it has;
          // the course checks report such rows.
          if (bekannt) {
            // A DK course lets a row kind of E or G stand. Row "E" stays, while row "GK" becomes
            // "DK".
            const bool stufe = kurs.first == QLatin1String("DK") &&
                               (z.kursArt == QLatin1String("E") || z.kursArt == QLatin1String("G"));
            if (z.kursArt != kurs.first && !stufe) {
              z.kursArt = kurs.first;
              list << QString::fromUtf8("Geändert: ") + QString::number(pid) + QStringLiteral(": ") + z.SchuelerText() +
                          QStringLiteral(": Kursart: ") + z.kursArt;
              ++befunde;
              geaendert = true;
            }
            if (z.kursFach != kurs.second) {
              z.kursFach = kurs.second;
              list << QString::fromUtf8("Geändert: ") + QString::number(pid) + QStringLiteral(": ") + z.SchuelerText() +
                          QStringLiteral(": Kursfach: ") + z.kursFach;
              ++befunde;
              geaendert = true;
            }
          }
        }
        if (geaendert) {
          schreibe.reset();
          schreibe.bindText(1, z.klasse);
          schreibe.bindText(2, z.asdJahrgang);
          schreibe.bindText(3, z.nachname);
          schreibe.bindText(4, z.vorname);
          schreibe.bindText(5, z.geburtsdatum);
          schreibe.bindText(6, z.geschlecht);
          schreibe.bindText(7, z.fixiert);
          schreibe.bindText(8, z.kursArt);
          schreibe.bindText(9, z.kursFach);
          // The stamp marks changed pupil data only.
          schreibe.bind(10, zeitstempel ? QVariant(jetzt) : z.update);
          schreibe.bindInt64(11, z.id);
          schreibe.execute();
        }
        // Only ZW is checked for duplicates, compared trimmed and lowercased, so " 12" and "12"
        // collide. The check also runs for fixed rows.
        if (!z.zw.isNull()) {
          const QPair<int, QString> key(pid, z.zw.toString().trimmed().toLower());
          if (gesehen.contains(key)) {
            list << (loeschen ? QStringLiteral("Fehler: Doppelbelegung (Kurswahl gelöscht): ")
                              : QStringLiteral("Fehler: Doppelbelegung: ")) +
                        QString::number(pid) + QStringLiteral(": ") + z.SchuelerText() + QStringLiteral(" Kurs-Nr: ") +
                        z.zw.toString();
            ++befunde;
            fehler = true;
          } else {
            gesehen.insert(key);
          }
        }
      }
      // Without loeschen, unmatched and duplicate rows are only reported and stay in the table.
      if (fehler && loeschen) {
        loesche.reset();
        loesche.bindInt64(1, z.id);
        loesche.execute();
      }
    }
    ta.commit();
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle KursWahlen"), e);
    ok = false;
  }
  // Reached on both the success and the failure path, so the progress display is always stopped.
  StoppProgress(fenster);
  return ok;
}

// Recomputes Fach_ID and Jahrgang_ID of each course from its FachKrz and ASDJahrgang codes, clears
// codes that exist nowhere, and reports each changed ID.
bool PruefeKurse(TDMKib& dm, QStringList& list, IKibProgress* fenster, int& befunde) {
  kib::SqlDb& db = dm.conKib;
  const QString tKurse = dm.GetKibTN(QStringLiteral("Kurse"));
  QHash<QString, int> faecher;
  QHash<QString, int> jahrgaenge;
  kib::SqlRows rows;
  try {
    // Every row of both tables, hidden ones included: only a code that
    // exists nowhere counts as unknown.
    for (const QVariantList& r : db.query(QStringLiteral("SELECT ID, FachKrz FROM ") +
                                          dm.GetKibTN(QStringLiteral("Faecher")) + QStringLiteral(" ORDER BY ID DESC"))
                                     .rows)
      faecher.insert(Text(r[1]), r[0].toInt());
    // Rows come in descending ID order and insert overwrites, so where a code appears twice the
    // lowest ID wins. This holds for subjects above as for years here.
    for (const QVariantList& r :
         db.query(QStringLiteral("SELECT ID, ASDJahrgang FROM ") + dm.GetKibTN(QStringLiteral("Jahrgaenge")) +
                  QStringLiteral(" ORDER BY ID DESC"))
             .rows)
      jahrgaenge.insert(Text(r[1]), r[0].toInt());
    rows = db.query(QStringLiteral("SELECT ID, KurzBez, KursArt, Fach_ID, FachKrz, Jahrgang_ID, ASDJahrgang FROM ") +
                    tKurse + QStringLiteral(" ORDER BY ID"));
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse"), e);
    return false;
  }

  StartProgress(fenster, rows.size(), QStringLiteral("Kurse: Datenabgleich intern ..."));
  TKibWarten warten;
  bool ok = true;
  try {
    // A failure leaves the table as it was.
    kib::SqlTransaction ta(db);
    kib::SqlStatement schreibe =
        db.prepare(QStringLiteral("UPDATE ") + tKurse +
                   QStringLiteral(" SET Fach_ID = ?1, FachKrz = ?2, Jahrgang_ID = ?3, ASDJahrgang = ?4 WHERE ID = ?5"));
    for (const QVariantList& r : rows.rows) {
      AdvanceProgress(fenster);
      const qint64 id = r[0].toLongLong();
      const QString kurzBez = Text(r[1]);
      const QString kursArt = Text(r[2]);
      const int fachAlt = IntOrMinus1(r[3]);
      QString fachKrz = Text(r[4]);
      const int jgAlt = IntOrMinus1(r[5]);
      QString asd = Text(r[6]);
      // A missing code, including an empty one, gives -1, which equals IntOrMinus1 of a NULL ID. A
      // NULL ID with an unknown code therefore counts as consistent.
      const int fachNeu = faecher.value(fachKrz, -1);
      const int jgNeu = jahrgaenge.value(asd, -1);
      // Rows that are already consistent are not written.
      if (fachAlt == fachNeu && jgAlt == jgNeu) continue;
      const QString kopf = QString::fromUtf8("Geändert: ") + QString::number(id) + QStringLiteral(": ") + kurzBez +
                           QStringLiteral(": ") + kursArt + QStringLiteral(": ");
      if (fachAlt != fachNeu) {
        list << kopf + fachKrz + QStringLiteral(": Fach_ID: ") + QString::number(fachAlt) + QStringLiteral(" -> ") +
                    QString::number(fachNeu);
        ++befunde;
        // Example: FachKrz "XY" is not in Faecher and Fach_ID is 5, so both Fach_ID and FachKrz
        // are written as NULL.
        if (fachNeu == -1) fachKrz.clear();
      }
      if (jgAlt != jgNeu) {
        list << kopf + asd + QStringLiteral(": Jahrgang_ID: ") + QString::number(jgAlt) + QStringLiteral(" -> ") +
                    QString::number(jgNeu);
        ++befunde;
        if (jgNeu == -1) asd.clear();
      }
      schreibe.reset();
      // -1 and empty text are stored as NULL. A field that did not differ is written back with the
      // value that was read.
      schreibe.bind(1, fachNeu == -1 ? QVariant() : QVariant(fachNeu));
      schreibe.bind(2, fachKrz.isEmpty() ? QVariant() : QVariant(fachKrz));
      schreibe.bind(3, jgNeu == -1 ? QVariant() : QVariant(jgNeu));
      schreibe.bind(4, asd.isEmpty() ? QVariant() : QVariant(asd));
      schreibe.bindInt64(5, id);
      schreibe.execute();
    }
    ta.commit();
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse"), e);
    ok = false;
  }
  StoppProgress(fenster);
  return ok;
}

}  // namespace

// The report header: title, a line of 22 '=', date, time, user and a blank line.
QStringList InternerDatenabgleichKopf() {
  return {QStringLiteral("Interner Datenabgleich"),         QString(22, QLatin1Char('=')),
          QStringLiteral("Datum   : ") + GetDateStr(),      QStringLiteral("Zeit    : ") + GetTimeStr(false),
          QStringLiteral("Benutzer: ") + GetBenutzerName(), QString()};
}

// loeschen only affects the course-choice check. The return value is false if either check hit a
// database error.
bool DatenInternAbgleichen(TDMKib& dm, tKibDat& state, QStringList& list, bool mitHeader, bool loeschen,
                           IKibProgress* fenster) {
  if (mitHeader) list << InternerDatenabgleichKopf();
  int befunde = 0;
  bool ok = true;
  {
    // The block ties gruppe's lifetime to the two checks.
    TGruppenProzess gruppe;
    ok = PruefeKursWahlen(dm, state, list, loeschen, fenster, befunde) && ok;
    ok = PruefeKurse(dm, list, fenster, befunde) && ok;
  }
  // befunde counts report lines. A check that fails before finding anything leaves it at 0, so
  // this line also appears when false is returned.
  if (befunde == 0) list << QStringLiteral(">>> keine Fehler gefunden");
  return ok;
}
