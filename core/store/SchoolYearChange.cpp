/*
 * Runs the school-year change on one planning file as five steps in a fixed order, each writing a
 * titled section into one text protocol: pupils are moved or deleted by their promotion code,
 * course choices are reconciled, courses are deleted or moved up and taken out of choices, new
 * pupils are inserted, and class teachers are copied from the previous-year class.
 * DBKibSchuljahrWechseln opens the protocol and then the file, loads year groups, classes and
 * course data, and records the current class teachers before step 1 changes anything. Step 1 fills
 * the map of removed pupils that step 4 consults. Steps 1, 3 and 5 each report their own database
 * failure and return false, and the later steps still run. The decision tables
 * SchuelerFortschreibung and KursFortschreibung and the line builders below them touch no
 * database.
 */
#include "core/store/SchoolYearChange.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>

#include "core/base/FileAccess.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/InternalDataCheck.h"
#include "core/store/RecordMapping.h"
#include "platform/DateText.h"

namespace {

// NULL becomes an empty string, so column values can be tested with isEmpty without a separate
// null check.
QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// -1 stands for both NULL and text that is not an integer: "7" gives 7, while "" or "x" gives -1.
// Step 3 binds -1 back as NULL.
int IntOrMinus1(const QVariant& v) {
  if (v.isNull()) return -1;
  bool ok = false;
  const int i = v.toString().toInt(&ok);
  return ok ? i : -1;
}

// The action column of the course lines.
QString Spalte(const QString& aktion) { return aktion.leftJustified(18, QLatin1Char(' ')); }

// Writes UTF-8 lines ended by "\n". Every write is silently skipped while the file is not open, so
// the steps can log without checking.
class TProtokoll {
 public:
  bool Oeffne(const QString& file) { return OpenTextFile(file, m_file, 2); }
  void Zeile(const QString& line) {
    if (!m_file.isOpen()) return;
    m_file.write(line.toUtf8());
    m_file.write("\n");
  }
  void Zeilen(const QStringList& lines) {
    for (const QString& l : lines) Zeile(l);
  }
  void Schritt(const QString& titel) {
    Zeile(titel);
    // The underline has as many '=' as the title has UTF-16 units.
    Zeile(QString(titel.size(), QLatin1Char('=')));
    Zeile(QString());
  }
  void Schliesse() { m_file.close(); }

 private:
  QFile m_file;
};

// Step 1 decides for every pupil row, in ID order, whether it is deleted, moved into its next
// class or left alone, and logs one line per pupil. Leavers are recorded in entfernt as ID to
// reason. It returns false after a reported database error.
bool Schritt1(TDMKib& dm, TProtokoll& prot, IKibProgress* fenster, QHash<int, QString>& entfernt) {
  prot.Schritt(QString::fromUtf8("1. Schritt: Schüler in Folgeklasse übertragen"));
  QHash<QString, tKlasse> klassen;
  // The lookups are keyed the way SchuelerFortschreibung looks them up: classes by class code,
  // year groups by statistics code.
  for (const tKlasse& k : KibDat.dicKlassen) klassen.insert(k.Kuerzel, k);
  QHash<QString, tJahrgang> jahrgaenge;
  for (const tJahrgang& j : KibDat.dicJahrgaenge) jahrgaenge.insert(j.ASDJahrgang, j);
  kib::SqlDb& db = dm.conKib;
  const QString tab = dm.GetKibTN(QStringLiteral("Schueler"));
  bool ok = true;
  // This records whether StartProgress ran, so StoppProgress is only called for a progress that
  // was started, even when the query throws first.
  bool gestartet = false;
  try {
    // All rows are read before the transaction starts. The indexes follow the SELECT: r[6] is
    // LA_VersetzungKrz and r[7] is LA_Folgeklasse.
    const kib::SqlRows rows =
        db.query(QStringLiteral("SELECT ID, Klasse, Nachname, Vorname, Geburtsdatum, Geschlecht, LA_VersetzungKrz, "
                                "LA_Folgeklasse FROM ") +
                 tab + QStringLiteral(" ORDER BY ID"));
    StartProgress(fenster, rows.size(), QString::fromUtf8("Schuljahreswechsel: Schüler in Folgeklasse übertragen ..."));
    gestartet = true;
    // Each step keeps what it did before a failure.
    kib::SqlTransaction tx(db, kib::SqlTransaction::KeepDone);
    // Both statements are prepared once and reset before each new binding.
    kib::SqlStatement loesche = db.prepare(QStringLiteral("DELETE FROM ") + tab + QStringLiteral(" WHERE ID = ?1"));
    kib::SqlStatement wechsel = db.prepare(QStringLiteral("UPDATE ") + tab +
                                           QStringLiteral(" SET Klasse = ?1, ASDJahrgang = ?2, Jahrgang = ?3 "
                                                          "WHERE ID = ?4"));
    for (const QVariantList& r : rows.rows) {
      const QString nachname = Text(r[2]);
      const QString vorname = Text(r[3]);
      AdvanceProgress(fenster, nachname + QStringLiteral(", ") + vorname);
      // The arguments are the promotion code, the current class and the next class.
      const TSchuelerFortschreibung f = SchuelerFortschreibung(Text(r[6]), Text(r[1]), Text(r[7]), klassen, jahrgaenge);
      if (f.Loeschen) {
        loesche.reset();
        loesche.bind(1, r[0]);
        loesche.execute();
        // A pupil without any section data of the period (neither code nor
        // next class) is next year's intake entered early: the new pupils
        // take it again. Only leavers stay out.
        if (!Text(r[6]).isEmpty() || !Text(r[7]).isEmpty()) entfernt.insert(r[0].toInt(), f.Grund);
      } else if (f.Wechsel) {
        wechsel.reset();
        wechsel.bindText(1, f.KlasseNach);
        // An empty statistics code and a year group of -1 are stored as NULL.
        wechsel.bind(2, f.ASDJahrgang.isEmpty() ? QVariant() : QVariant(f.ASDJahrgang));
        wechsel.bind(3, f.Jahrgang_ID == -1 ? QVariant() : QVariant(f.Jahrgang_ID));
        wechsel.bind(4, r[0]);
        wechsel.execute();
      }
      // Every pupil gets a line, including those who stay, whose KlasseNach is their current
      // class.
      prot.Zeile(SchuelerFortschreibungZeile(f, Text(r[1]), nachname, vorname, Text(r[4]), Text(r[5])));
    }
    tx.commit();
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Schueler."), e);
    ok = false;
  }
  // The progress is closed after success and after failure alike.
  if (gestartet) StoppProgress(fenster);
  prot.Zeile(QString());
  return ok;
}

// Reloads the pupil dictionary first, because step 1 has deleted and moved rows, then logs the
// messages DatenInternAbgleichen collects. This step has no result, so it never makes the change
// fail.
void Schritt2(TDMKib& dm, TProtokoll& prot, IKibProgress* fenster) {
  prot.Schritt(QStringLiteral("2. Schritt: Kurswahlen abgleichen"));
  dm.GetDicSchueler();
  QStringList list;
  DatenInternAbgleichen(dm, KibDat, list, false, true, fenster);
  prot.Zeilen(list);
  prot.Zeile(QString());
}

// Kind and subject a choice takes from its deciding course.
void LeiteAb(const QVariantList& w, const QHash<int, QPair<QString, QString>>& kurse, QString& kursArt,
             QString& kursFach) {
  // The deciding course is the first positive ID in the order ZW (index 3), W1, W2, W3. For
  // example, ZW NULL and W1 = 12 gives course 12.
  int entscheidend = 0;
  for (int i : {3, 0, 1, 2}) {
    const int id = w[i].isNull() ? 0 : w[i].toInt();
    if (id > 0) {
      entscheidend = id;
      break;
    }
  }
  // With no course left, kind and subject both become "#". An ID not in kurse gives two empty
  // strings.
  const QPair<QString, QString> k =
      entscheidend > 0 ? kurse.value(entscheidend) : QPair<QString, QString>(QStringLiteral("#"), QStringLiteral("#"));
  // A current kind "E" or "G" survives a deciding course of kind "DK". Any other combination takes
  // the course's kind: for example, "" with a DK course becomes "DK".
  if (k.first != QLatin1String("DK") || (kursArt != QLatin1String("E") && kursArt != QLatin1String("G")))
    kursArt = k.first;
  kursFach = k.second;
}

// Step 3 applies each course's carry-forward kind: it deletes the row or moves its year groups on,
// and logs the action. Used courses that are not carried on completely are then cleared from every
// choice that names them. It returns false after a reported database error.
bool Schritt3(TDMKib& dm, TProtokoll& prot, IKibProgress* fenster) {
  prot.Schritt(QStringLiteral("3. Schritt: Kurse fortschreiben"));
  kib::SqlDb& db = dm.conKib;
  const QString tKurse = dm.GetKibTN(QStringLiteral("Kurse"));
  const QString tKW = dm.GetKibTN(QStringLiteral("KursWahlen"));
  bool ok = true;
  bool gestartet = false;
  try {
    const kib::SqlRows kurse =
        db.query(QStringLiteral("SELECT ID, KurzBez, KursArt, FachKrz, LehrerKrz, Fortschreibungsart, Jahrgang_ID, "
                                "ASDJahrgang, Jahrgaenge FROM ") +
                 tKurse + QStringLiteral(" ORDER BY ID"));
    const kib::SqlRows wahlen =
        db.query(QStringLiteral("SELECT W1, W2, W3, ZW, KursArt, ID FROM ") + tKW + QStringLiteral(" ORDER BY ID"));
    // Holds every course ID that appears in any of the four columns of any choice.
    QSet<int> benutzt;
    for (const QVariantList& w : wahlen.rows)
      for (int i = 0; i < 4; ++i)
        if (!w[i].isNull() && w[i].toInt() > 0) benutzt.insert(w[i].toInt());
    // Kind and subject per course come from the rows as read before this step changes anything.
    QHash<int, QPair<QString, QString>> artFach;
    for (const QVariantList& r : kurse.rows) artFach.insert(r[0].toInt(), {Text(r[2]), Text(r[3])});

    StartProgress(fenster, kurse.size(), QStringLiteral("Schuljahreswechsel: Kurse fortschreiben ..."));
    gestartet = true;
    kib::SqlTransaction tx(db, kib::SqlTransaction::KeepDone);
    kib::SqlStatement loesche = db.prepare(QStringLiteral("DELETE FROM ") + tKurse + QStringLiteral(" WHERE ID = ?1"));
    kib::SqlStatement hoch =
        db.prepare(QStringLiteral("UPDATE ") + tKurse +
                   QStringLiteral(" SET Jahrgang_ID = ?1, ASDJahrgang = ?2, Jahrgaenge = ?3 WHERE ID = ?4"));
    QSet<int> entfernen;
    for (const QVariantList& r : kurse.rows) {
      // The full record is built for KursJahrgaengeHochschreiben and for the protocol lines.
      tKursDaten k;
      k.ID = r[0].toInt();
      k.KurzBez = Text(r[1]);
      k.KursArt = Text(r[2]);
      k.FachKrz = Text(r[3]);
      k.LehrerKrz = Text(r[4]);
      k.FortschreibungsArt = Text(r[5]);
      k.Jahrgang_ID = IntOrMinus1(r[6]);
      k.ASDJahrgang = Text(r[7]);
      k.Jahrgaenge = Text(r[8]);
      AdvanceProgress(fenster, k.KurzBez);
      const TKursFortschreibung f = KursFortschreibung(k.FortschreibungsArt);
      // Only courses that some choice uses are logged here and cleared from the choices.
      if (f.AusKurswahlen && benutzt.contains(k.ID)) {
        prot.Zeile(KurswahlenLoeschenZeile(k));
        entfernen.insert(k.ID);
      }
      if (f.Loeschen) {
        loesche.reset();
        loesche.bindInt(1, k.ID);
        loesche.execute();
      } else if (f.Hochschreiben) {
        // KursJahrgaengeHochschreiben changes k in place. Its new values are written back, with
        // empty ones stored as NULL.
        KursJahrgaengeHochschreiben(k);
        hoch.reset();
        hoch.bind(1, k.Jahrgang_ID == -1 ? QVariant() : QVariant(k.Jahrgang_ID));
        hoch.bind(2, k.ASDJahrgang.isEmpty() ? QVariant() : QVariant(k.ASDJahrgang));
        hoch.bind(3, k.Jahrgaenge.isEmpty() ? QVariant() : QVariant(k.Jahrgaenge));
        hoch.bindInt(4, k.ID);
        hoch.execute();
      }
      // An unknown carry-forward kind gives an empty action and no flags: the row stays as it is
      // and gets no line. Because AusKurswahlen is true for every kind but "K", such a course is
      // still cleared from the choices.
      if (!f.Aktion.isEmpty()) prot.Zeile(KursFortschreibungZeile(f.Aktion, f.Grund, k));
    }

    if (!entfernen.isEmpty()) {
      // Every choice, fixed ones too, loses the courses that are not
      // carried forward with their members; kind and subject follow.
      kib::SqlStatement schreibe =
          db.prepare(QStringLiteral("UPDATE ") + tKW +
                     QStringLiteral(" SET W1 = ?1, W2 = ?2, W3 = ?3, ZW = ?4, KursArt = ?5, KursFach = ?6, "
                                    "\"Update\" = ?7 WHERE ID = ?8"));
      // All updated choices get the same timestamp.
      const QString jetzt = NowStampText();
      // The row is copied, so clearing columns leaves wahlen unchanged.
      for (QVariantList w : wahlen.rows) {
        bool betroffen = false;
        for (int i = 0; i < 4; ++i)
          if (!w[i].isNull() && entfernen.contains(w[i].toInt())) {
            w[i] = QVariant();
            betroffen = true;
          }
        if (!betroffen) continue;
        // The stored kind is passed in so that LeiteAb can keep "E" or "G".
        QString kursArt = Text(w[4]);
        QString kursFach;
        LeiteAb(w, artFach, kursArt, kursFach);
        schreibe.reset();
        for (int i = 0; i < 4; ++i) schreibe.bind(i + 1, w[i]);
        schreibe.bindText(5, kursArt);
        schreibe.bindText(6, kursFach);
        schreibe.bindText(7, jetzt);
        // w[5] is the choice's ID.
        schreibe.bind(8, w[5]);
        schreibe.execute();
      }
    }
    tx.commit();
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse."), e);
    ok = false;
  }
  if (gestartet) StoppProgress(fenster);
  prot.Zeile(QString());
  return ok;
}

// Step 4 inserts the new pupils the reader delivers, skipping those step 1 removed and those the
// file already holds. It has no result, so a failure here never makes the change fail.
void Schritt4(TDMKib& dm, TProtokoll& prot, const TNeuaufnahmenLeser& neuaufnahmen,
              const QHash<int, QString>& entfernt) {
  prot.Schritt(QStringLiteral("4. Schritt: Neuaufnahmen importieren"));
  QMap<int, tZenrolSchueler> neu;
  // With no reader, neu stays empty and only the empty line is written. Whatever the reader
  // returns, the step goes on with the pupils it put into neu.
  if (neuaufnahmen) neuaufnahmen(neu);
  if (!neu.isEmpty()) {
    kib::SqlDb& db = dm.conKib;
    const QString tab = dm.GetKibTN(QStringLiteral("Schueler"));
    // Flags are stored as "+" or "-".
    auto flag = [](bool b) { return b ? QStringLiteral("+") : QStringLiteral("-"); };
    const QString fehler = QString::fromUtf8("Neuaufnahme von Schülerdaten: Fehler beim Einfügen");
    QStringList zeilen;
    try {
      // Pupils the file holds, or that step 1 took out as leavers, are no
      // new pupils; a leaver's line gives the reason step 1 gave.
      QSet<int> bekannt;
      // Each inserted ID is added to this set too, so a later entry with the same ID is skipped as
      // already taken over.
      for (const QVariantList& r : db.query(QStringLiteral("SELECT ID FROM ") + tab).rows) bekannt.insert(r[0].toInt());
      // This transaction has no KeepDone, unlike those of steps 1, 3 and 5.
      kib::SqlTransaction tx(db);
      kib::SqlStatement ins =
          db.prepare(QStringLiteral("INSERT INTO ") + tab +
                     QStringLiteral(" (ID, Klasse, ASDJahrgang, Jahrgang, Nachname, Vorname, Geburtsdatum, Geschlecht, "
                                    "GSEmpfehlung, Status, Geloescht, Gesperrt, FotoVorhanden) "
                                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"));
      for (const tZenrolSchueler& s : neu) {
        const QString text = s.NachName + QStringLiteral(", ") + s.Vorname + QStringLiteral(" (") + s.Klasse +
                             QStringLiteral(", ") + kib::GermanDateText(s.Geburtsdatum, kib::DateTextForm::DateOnly) +
                             QStringLiteral(")");
        // The leaver test comes first, so a leaver is logged with step 1's reason.
        if (const auto weg = entfernt.constFind(s.ID); weg != entfernt.cend()) {
          zeilen << NeuaufnahmeEntferntZeile(weg.value(), text);
          continue;
        }
        if (bekannt.contains(s.ID)) {
          zeilen << QString::fromUtf8("Neuaufnahme übersprungen, Schüler bereits übernommen: ") + text;
          continue;
        }
        ins.reset();
        ins.bindInt(1, s.ID);
        ins.bindText(2, s.Klasse);
        ins.bindText(3, s.ASDJahrgang);
        // A negative year group or status is stored as NULL.
        ins.bind(4, s.Jahrgang < 0 ? QVariant() : QVariant(s.Jahrgang));
        ins.bindText(5, s.NachName);
        ins.bindText(6, s.Vorname);
        ins.bindText(7, s.Geburtsdatum);
        // The sex as the master-data copy stores it: Zenrol's number,
        // NULL when Zenrol has none.
        ins.bind(8, s.Geschlecht < 0 ? QVariant() : QVariant(s.Geschlecht));
        ins.bindText(9, s.GSEmpfehlung);
        ins.bind(10, s.Status < 0 ? QVariant() : QVariant(s.Status));
        ins.bindText(11, flag(s.Geloescht));
        ins.bindText(12, flag(s.Gesperrt));
        ins.bindText(13, flag(s.FotoVorhanden));
        ins.execute();
        bekannt.insert(s.ID);
        zeilen << QString::fromUtf8("Neuaufnahme Schülerdaten: ") + text;
      }
      tx.commit();
      // Lines are written only after the commit.
      prot.Zeilen(zeilen);
    } catch (const std::exception& e) {
      // All or none: the protocol names no pupil that was not stored.
      prot.Zeile(QStringLiteral("Fehler: ") + fehler + QStringLiteral(": nichts gespeichert"));
      ShowDBError(fehler, e);
    }
  }
  prot.Zeile(QString());
}

// Class teacher and deputy codes of one class, empty when the column is NULL.
struct TKlassenleitung {
  QString kl, stv;
};

// Step 5 gives each visible class the teachers that its previous-year class had before step 1,
// looked up in vorher by class code. It returns false after a reported database error.
bool Schritt5(TDMKib& dm, TProtokoll& prot, IKibProgress* fenster, const QHash<QString, TKlassenleitung>& vorher) {
  prot.Schritt(QStringLiteral("5. Schritt: Tabelle Klassen fortschreiben"));
  kib::SqlDb& db = dm.conKib;
  const QString tab = dm.GetKibTN(QStringLiteral("Klassen"));
  bool ok = true;
  bool gestartet = false;
  try {
    const kib::SqlRows rows =
        db.query(QStringLiteral("SELECT ID, Klasse, VKlasse, Sichtbar FROM ") + tab + QStringLiteral(" ORDER BY ID"));
    StartProgress(fenster, rows.size(), QStringLiteral("Schuljahreswechsel: Klassentabelle fortschreiben ..."));
    gestartet = true;
    kib::SqlTransaction tx(db, kib::SqlTransaction::KeepDone);
    kib::SqlStatement upd = db.prepare(QStringLiteral("UPDATE ") + tab +
                                       QStringLiteral(" SET KlassenlehrerKrz = ?1, StvKlassenlehrerKrz = ?2 "
                                                      "WHERE ID = ?3"));
    for (const QVariantList& r : rows.rows) {
      AdvanceProgress(fenster, Text(r[1]));
      // Only classes marked visible ("+") that name a previous-year class are considered.
      if (Text(r[3]) != QLatin1String("+")) continue;
      const QString vKlasse = Text(r[2]);
      if (vKlasse.isEmpty()) continue;
      const auto it = vorher.constFind(vKlasse);
      // A previous-year class that does not exist leaves the teachers.
      if (it == vorher.cend()) continue;
      upd.reset();
      // Empty codes are written as NULL, so a previous class with no teacher clears the current
      // one.
      upd.bind(1, it->kl.isEmpty() ? QVariant() : QVariant(it->kl));
      upd.bind(2, it->stv.isEmpty() ? QVariant() : QVariant(it->stv));
      upd.bind(3, r[0]);
      upd.execute();
      prot.Zeile(QStringLiteral("Klasse: ") + Text(r[1]) + QStringLiteral(": Klassenleitung -> ") + it->kl +
                 QStringLiteral(", ") + it->stv);
    }
    tx.commit();
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Klassen."), e);
    ok = false;
  }
  if (gestartet) StoppProgress(fenster);
  prot.Zeile(QString());
  return ok;
}

}  // namespace

// Decides in this order. The codes "N", "FR" and "NP" keep the current class, and "A" deletes the
// pupil; the codes are compared case-sensitively. Any other code uses the next class: it is
// deleted when that class is empty, unknown, or not in a year group whose trimmed, upper-cased
// SekStufe is "SI". For example, code "" with next class "6a", whose year group has SekStufe " si
// ", moves the pupil into "6a" with that class's Jahrgang_ID.
TSchuelerFortschreibung SchuelerFortschreibung(const QString& versetzungKrz, const QString& klasse,
                                               const QString& folgeklasse, const QHash<QString, tKlasse>& klassen,
                                               const QHash<QString, tJahrgang>& jahrgaenge) {
  TSchuelerFortschreibung f;
  // KlasseNach starts as the current class, so the staying cases show the same class after the
  // arrow.
  f.KlasseNach = klasse;
  if (versetzungKrz == QLatin1String("N")) {
    f.Aktion = QStringLiteral("Nicht versetzt");
    f.Grund = QStringLiteral("Verbleib in Klasse");
    return f;
  }
  if (versetzungKrz == QLatin1String("FR")) {
    f.Aktion = QString::fromUtf8("Freiwillig zurück");
    f.Grund = QStringLiteral("Verbleib in Klasse");
    return f;
  }
  if (versetzungKrz == QLatin1String("NP")) {
    f.Aktion = QString::fromUtf8("N.v., Nachprüfung mögl.");
    f.Grund = QStringLiteral("Verbleib in Klasse");
    return f;
  }
  if (versetzungKrz == QLatin1String("A")) {
    f.Aktion = QStringLiteral("Abschluss");
    f.Grund = QString::fromUtf8("Aus Schülerliste gelöscht");
    f.Loeschen = true;
    return f;
  }
  f.KlasseNach = folgeklasse;
  if (folgeklasse.isEmpty()) {
    f.Aktion = QString::fromUtf8("Löschen");
    f.Grund = QStringLiteral("Folgeklasse nicht angegeben");
    f.KlasseNach = QStringLiteral("??");
    f.Loeschen = true;
    return f;
  }
  const auto kit = klassen.constFind(folgeklasse);
  if (kit == klassen.cend()) {
    f.Aktion = QString::fromUtf8("Löschen");
    f.Grund = QStringLiteral("Unbekannte Klasse");
    f.Loeschen = true;
    return f;
  }
  const auto jit = jahrgaenge.constFind(kit->ASDJahrgang);
  if (jit == jahrgaenge.cend() || jit->SekStufe.trimmed().toUpper() != QLatin1String("SI")) {
    f.Aktion = QString::fromUtf8("Löschen");
    f.Grund = QStringLiteral("Nicht in S1");
    f.Loeschen = true;
    return f;
  }
  f.Aktion = QStringLiteral("Wechsel");
  f.Wechsel = true;
  f.Jahrgang_ID = kit->Jahrgang_ID;
  f.ASDJahrgang = kit->ASDJahrgang;
  return f;
}

// Only "N", "B", "D" and "K" set an action. "N" deletes the course, "B" keeps its year groups, and
// "D" and "K" move them on.
TKursFortschreibung KursFortschreibung(const QString& art) {
  TKursFortschreibung f;
  // Only a complete carry-forward keeps the members; every other course
  // leaves the choices, "N" before its row goes, so no choice keeps the
  // number of a deleted course.
  f.AusKurswahlen = art != QLatin1String("K");
  if (art == QLatin1String("N")) {
    f.Aktion = Spalte(QString::fromUtf8("Löschen"));
    f.Grund = QStringLiteral("Keine Fortschreibung");
    f.Loeschen = true;
  } else if (art == QLatin1String("B")) {
    f.Aktion = Spalte(QStringLiteral("Definition bleibt"));
    f.Grund = QStringLiteral("Jg. beibehalten");
  } else if (art == QLatin1String("D")) {
    f.Aktion = Spalte(QStringLiteral("Definition bleibt"));
    f.Grund = QStringLiteral("Jg. hochschreiben");
    f.Hochschreiben = true;
  } else if (art == QLatin1String("K")) {
    f.Aktion = Spalte(QStringLiteral("Fortschreibung"));
    f.Grund = QStringLiteral("Komplett");
    f.Hochschreiben = true;
  }
  return f;
}

// With an 18-character action column this gives, for example, "Fortschreibung    : Komplett: "
// followed by the short name and, in brackets, kind code, course kind, subject and teacher.
QString KursFortschreibungZeile(const QString& aktion, const QString& grund, const tKursDaten& kurs) {
  return aktion + QStringLiteral(": ") + grund + QStringLiteral(": ") + kurs.KurzBez + QStringLiteral(" (") +
         kurs.FortschreibungsArt + QStringLiteral(", ") + kurs.KursArt + QStringLiteral(", ") + kurs.FachKrz +
         QStringLiteral(", ") + kurs.LehrerKrz + QStringLiteral(")");
}

QString KurswahlenLoeschenZeile(const tKursDaten& kurs) {
  return KursFortschreibungZeile(Spalte(QString::fromUtf8("Löschen Kurswahlen")),
                                 QStringLiteral("Keine Fortschreibung der Kursbelegung"), kurs);
}

// An empty reason is left out together with its separator, as in "Wechsel: 5a -> 6a: " followed by
// the name, date and sex.
QString SchuelerFortschreibungZeile(const TSchuelerFortschreibung& f, const QString& klasseVor, const QString& nachname,
                                    const QString& vorname, const QString& geburtsdatum, const QString& geschlecht) {
  return f.Aktion + QStringLiteral(": ") + klasseVor + QStringLiteral(" -> ") + f.KlasseNach + QStringLiteral(": ") +
         (f.Grund.isEmpty() ? QString() : f.Grund + QStringLiteral(": ")) + nachname + QStringLiteral(", ") + vorname +
         QStringLiteral(" (") + kib::GermanDateText(geburtsdatum, kib::DateTextForm::DateOnly) + QStringLiteral(", ") +
         Geschlecht2MW(geschlecht) + QStringLiteral(")");
}

QString NeuaufnahmeEntferntZeile(const QString& grund, const QString& schueler) {
  return QString::fromUtf8("Neuaufnahme übersprungen, in Schritt 1 entfernt (") + grund + QStringLiteral("): ") +
         schueler;
}

// ProtPath is joined without a separator, so it has to end with one.
QString SchuljahrWechselProtokollDatei() {
  return KibDat.ProtPath + QStringLiteral("Prognose_Lernabschnitt_Einrichten.Txt");
}

bool DBKibSchuljahrWechseln(TDMKib& dm, const QString& file, const TNeuaufnahmenLeser& neuaufnahmen,
                            IKibProgress* fenster) {
  // A missing file returns false before the protocol is touched.
  if (!QFileInfo::exists(file)) return false;
  const QString protDatei = SchuljahrWechselProtokollDatei();
  TProtokoll prot;
  // When the protocol cannot be opened, false is returned before the database is opened.
  if (!prot.Oeffne(protDatei)) return false;
  ApplyFileAccess(protDatei, TFileAccess::Shared);
  prot.Zeilen({QStringLiteral("Prognose Lernabschnitt einrichten"), QString(35, QLatin1Char('=')),
               QStringLiteral("Datum   : ") + GetDateStr(), QStringLiteral("Zeit    : ") + GetTimeStr(false),
               QStringLiteral("Benutzer: ") + GetBenutzerName(), QString()});
  // Every pupil, course and class is carried over: long work on a large
  // school, with the progress window for the steps that have one.
  std::optional<TKibWarten> warten(std::in_place);
  // If the file cannot be opened, the protocol is closed and false is returned; warten ends when
  // the function returns.
  if (!dm.InitDBKib(file)) {
    prot.Schliesse();
    return false;
  }
  // The dictionaries are loaded from the opened file before step 1, which builds its lookups from
  // KibDat's classes and year groups.
  dm.GetDicJahrgaenge();
  dm.GetDicKlassen();
  dm.GetDicKursDaten(true);

  // Class teachers of every class as they stand now, hidden ones included.
  QHash<QString, TKlassenleitung> klassenleitung;
  // A failure here is reported and leaves the map empty or partial. Step 5 then leaves unmatched
  // classes unchanged.
  try {
    for (const QVariantList& r :
         dm.conKib
             .query(QStringLiteral("SELECT Klasse, KlassenlehrerKrz, StvKlassenlehrerKrz FROM ") +
                    dm.GetKibTN(QStringLiteral("Klassen")))
             .rows)
      klassenleitung.insert(Text(r[0]), {Text(r[1]), Text(r[2])});
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Klassen."), e);
  }

  QHash<int, QString> entfernt;
  // Each step is called to the left of && so it runs even when ok is already false.
  bool ok = Schritt1(dm, prot, fenster, entfernt);
  Schritt2(dm, prot, fenster);
  ok = Schritt3(dm, prot, fenster) && ok;
  Schritt4(dm, prot, neuaufnahmen, entfernt);
  ok = Schritt5(dm, prot, fenster, klassenleitung) && ok;

  // The file is closed before the dialog appears; the caller reopens it.
  dm.CloseDBKib();
  prot.Schliesse();
  warten.reset();
  // Only "Yes" opens the protocol, and only when a text window function is set.
  if (QFileInfo::exists(protDatei)) {
    const int antwort = ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Prognose Lernabschnitt einrichten"),
                                       QStringLiteral("Einrichtung wurde in der Datei\n") + protDatei +
                                           QStringLiteral("\nprotokolliert.\n\nProtokolldatei einsehen?"),
                                       mtConfirmation, mbYes | mbNo | mbCancel);
    if (antwort == mrYes && KibTextFenster) KibTextFenster(protDatei);
  }
  return ok;
}
