/*
 * Reads a delimited course-choice file into rows, checks each row against the loaded pupils,
 * courses and stored choices, and stores the rows that passed. LeseKWImportZeilen finds the
 * separator, maps header words to 1-based field columns through ErkenneKWImportSpalten, splits
 * every line and sorts the rows by class and names. CourseChoiceImportCheck builds its pupil
 * lookup once and caches course lookups, so one instance should serve a whole pass over the rows.
 * Pruefe marks a row only when every cell resolves and no earlier row named the same pupil;
 * SpeichereKWImportZeilen repeats that pupil test over all rows, inserts inside one transaction
 * and then reloads the stored choices.
 */
#include "workspace/dialogs/CourseChoiceImportRules.h"

#include <QLocale>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"

using namespace Qt::StringLiterals;

namespace {

// The ID of the visible course of that short name in the year group.
int KursIDImJahrgang(const QString& kurzBez, const QString& jahrgang) {
  // Among matching visible courses the smallest ID wins: IDs 12 and 7 give 7; none gives -1.
  int gefunden = -1;
  for (auto it = KibDat.dicKursDaten.cbegin(); it != KibDat.dicKursDaten.cend(); ++it) {
    const tKursDaten& k = it.value();
    if (k.SichtBar && k.KurzBez == kurzBez && IsKursImJahrgang(k, jahrgang) && (gefunden < 0 || k.ID < gefunden))
      gefunden = k.ID;
  }
  return gefunden;
}

// The fields of a line: separators inside double quotes do not split, and a
// field that begins with a quote is the text up to the next one. Not trimmed.
QStringList SplitQuoted(const QString& zeile, QChar trenner) {
  // Quote characters are kept in `feld` while it is collected and only stripped when the field
  // ends.
  QStringList felder;
  QString feld;
  bool drinnen = false;
  // `"b;c"` becomes `b;c`; in `"x"y` the text after the closing quote is dropped; with no closing
  // quote the field is everything after the opening one.
  auto ende = [&felder, &feld] {
    if (feld.startsWith(QLatin1Char('"'))) {
      const qsizetype zu = feld.indexOf(QLatin1Char('"'), 1);
      feld = zu < 0 ? feld.mid(1) : feld.mid(1, zu - 1);
    }
    felder << feld;
    feld.clear();
  };
  for (const QChar c : zeile) {
    if (c == QLatin1Char('"')) drinnen = !drinnen;
    if (c == trenner && !drinnen)
      ende();
    else
      feld += c;
  }
  // The last field is always appended, so an empty line gives one empty field and a trailing
  // separator gives an empty last field.
  ende();
  return felder;
}

// Course IDs of -1 or 0 (unresolved or empty cells) never count as a stored wish.
bool IstWunsch(const TKursWahl& kw, int id) {
  return id > 0 && (kw.Wuensche.W1 == id || kw.Wuensche.W2 == id || kw.Wuensche.W3 == id);
}

}  // namespace

// The rules run in order and a later one overrides an earlier one: "1. Wunsch" gives "W1",
// "Zweitwunsch" gives "W2", "Zuweisung" gives "ZW". Any other word comes back only uppercased.
QString KWImportKopfWort(const QString& feld) {
  QString w = QLocale().toUpper(feld);
  if (w == u"KL.") w = u"KLASSE"_s;
  if (w == u"ZUW.") w = u"ZW"_s;
  if (w.startsWith(u"1"))
    w = u"W1"_s;
  else if (w.startsWith(u"2"))
    w = u"W2"_s;
  else if (w.startsWith(u"3"))
    w = u"W3"_s;
  if (w.startsWith(u"ERST"))
    w = u"W1"_s;
  else if (w.startsWith(u"ZWEIT"))
    w = u"W2"_s;
  else if (w.startsWith(u"DRITT"))
    w = u"W3"_s;
  if (w.startsWith(u"ZUW")) w = u"ZW"_s;
  return w;
}

bool ErkenneKWImportSpalten(const QString& kopfzeile, QChar trenner, ImportFieldColumns& ids) {
  ids.fill(-1);
  // This count also includes separators inside quotes, so it can exceed the split fields; the
  // missing ones read as empty and are skipped.
  const int felder = static_cast<int>(kopfzeile.count(trenner)) + 1;
  static const QHash<QString, int> namen = {{u"NAME"_s, fidName},       {u"NACHNAME"_s, fidNachname},
                                            {u"VORNAME"_s, fidVorname}, {u"KLASSE"_s, fidKlasse},
                                            {u"W1"_s, fidW1},           {u"W2"_s, fidW2},
                                            {u"W3"_s, fidW3},           {u"ZW"_s, fidZW},
                                            {u"NOTE"_s, fidNote},       {u"HINWEIS"_s, fidHinweis}};
  const QStringList texte = SplitQuoted(kopfzeile, trenner);
  for (int i = 1; i <= felder; ++i) {
    const QString text = texte.value(i - 1);
    if (text.isEmpty()) continue;
    const auto it = namen.constFind(KWImportKopfWort(text));
    // When a header word appears twice, the later column wins.
    if (it != namen.cend()) ids[it.value()] = i;
  }
  // The header needs "Klasse" and either "Name" or both "Nachname" and "Vorname".
  return ids[fidKlasse] > 0 && (ids[fidName] > 0 || (ids[fidNachname] > 0 && ids[fidVorname] > 0));
}

ImportHeaderResult LeseKWImportZeilen(const QStringList& zeilen, QList<CourseChoiceImportRow>& daten) {
  daten.clear();
  // No lines means no rows, and no header check either.
  if (zeilen.isEmpty()) return ImportHeaderResult::Ok;
  const QString sep = DetectSeparator(zeilen.constFirst());
  // Falls back to ';' when no separator is detected.
  const QChar trenner = sep.isEmpty() ? QLatin1Char(';') : sep.at(0);
  ImportFieldColumns ids;
  if (!ErkenneKWImportSpalten(zeilen.constFirst(), trenner, ids)) return ImportHeaderResult::KopfUnbekannt;
  // The field count a data line must match, taken from the quote-aware split.
  const qsizetype kopfFelder = SplitQuoted(zeilen.constFirst(), trenner).size();
  daten.reserve(zeilen.size() - 1);
  for (qsizetype n = 1; n < zeilen.size(); ++n) {
    if (zeilen[n].isEmpty()) continue;
    // One split per line: the fields are looked up by number afterwards.
    const QStringList felder = SplitQuoted(zeilen[n], trenner);
    auto feld = [&felder, &ids](tFIDs f) { return ids[f] > 0 ? felder.value(ids[f] - 1) : QString(); };
    CourseChoiceImportRow z;
    // A missing or extra field shifts what the line means: the row is shown
    // but must be looked at before it can be stored.
    if (felder.size() != kopfFelder)
      z.Lesefehler = u"Fehler: Zeile %1 hat %2 statt %3 Felder"_s.arg(n + 1).arg(felder.size()).arg(kopfFelder);
    z.Klasse = feld(fidKlasse);
    z.W1 = feld(fidW1);
    z.W2 = feld(fidW2);
    z.W3 = feld(fidW3);
    z.ZW = feld(fidZW);
    z.Note = feld(fidNote);
    if (ids[fidName] > 0) {
      const QString name = feld(fidName);
      // "Müller, Anna" gives Nachname "Müller" and Vorname "Anna"; without ", " both stay empty
      // and the pupil will not be found.
      const qsizetype k = name.indexOf(u", "_s);
      if (k >= 0) {
        z.Nachname = name.left(k);
        z.Vorname = name.mid(k + 2);
      }
    } else {
      z.Nachname = feld(fidNachname);
      z.Vorname = feld(fidVorname);
    }
    // The note starts as the read fault, or empty when the line was read without one.
    z.Hinweis = z.Lesefehler;
    daten.append(z);
  }
  // The stable sort keeps file order among rows of the same pupil, so the check treats the earlier
  // line as the first naming.
  std::stable_sort(daten.begin(), daten.end(), [](const CourseChoiceImportRow& a, const CourseChoiceImportRow& b) {
    int c = a.Klasse.compare(b.Klasse, Qt::CaseInsensitive);
    if (c == 0) c = a.Nachname.compare(b.Nachname, Qt::CaseInsensitive);
    if (c == 0) c = a.Vorname.compare(b.Vorname, Qt::CaseInsensitive);
    return c < 0;
  });
  return ImportHeaderResult::Ok;
}

CourseChoiceImportCheck::CourseChoiceImportCheck() {
  m_schueler.reserve(KibDat.dicSchueler.size());
  for (auto it = KibDat.dicSchueler.cbegin(); it != KibDat.dicSchueler.cend(); ++it) {
    const tSchueler& s = it.value();
    PupilKey key{s.Klasse, s.Nachname, s.Vorname};
    const auto vorhanden = m_schueler.find(key);
    // When several pupils share class and both names, the smallest ID is kept.
    if (vorhanden == m_schueler.end())
      m_schueler.emplace(std::move(key), s.ID);
    else if (s.ID < vorhanden.value())
      vorhanden.value() = s.ID;
  }
}

const CourseChoiceImportCheck::CourseMatch& CourseChoiceImportCheck::Kurs(const QString& eintrag,
                                                                          const QString& jahrgang) const {
  // The 0x1f separator keeps different year group and entry pairs from forming the same key.
  // Failed lookups are cached as well.
  const QString key = jahrgang + QChar(0x1f) + eintrag;
  auto it = m_kurse.find(key);
  if (it != m_kurse.end()) return *it;
  CourseMatch t;
  QString text = eintrag;
  QString fehler;
  t.eindeutig = FindKursEindeutig(text, jahrgang, fehler);
  if (t.eindeutig) {
    t.text = text;
    t.id = KursIDImJahrgang(text, jahrgang);
  } else {
    t.text = fehler;
  }
  // Pruefe uses each returned reference before it makes the next lookup, because a later insert
  // can rehash m_kurse.
  return *m_kurse.insert(key, t);
}

int CourseChoiceImportCheck::WunschKurs(const QString& text) const {
  auto it = m_wunschIDs.constFind(text);
  // Caches WunschKursID per text, so a course named in many rows is resolved once.
  if (it == m_wunschIDs.cend()) it = m_wunschIDs.insert(text, WunschKursID(text));
  return *it;
}

int CourseChoiceImportCheck::SchuelerID(const CourseChoiceImportRow& z) const {
  // Exact match on class, surname and first name; -1 when no pupil matches.
  return m_schueler.value(PupilKey{z.Klasse, z.Nachname, z.Vorname}, -1);
}

bool CourseChoiceImportCheck::Pruefe(CourseChoiceImportRow& z, QList<DoubledWish>* doppelt) const {
  QSet<int> keine;
  return Pruefe(z, keine, doppelt);
}

bool CourseChoiceImportCheck::Pruefe(CourseChoiceImportRow& z, QSet<int>& frueher, QList<DoubledWish>* doppelt) const {
  // The row is reset first, so a failed row is never left marked or holding course IDs from an
  // earlier check.
  z.markiert = false;
  z.KursIDs = {-1, -1, -1, -1};
  const int schuelerID = SchuelerID(z);
  // The pupil of a faulty line still counts as named, so that a second line
  // of the pupil cannot pass while the first waits to be mended.
  const bool schonGenannt = schuelerID > 0 && frueher.contains(schuelerID);
  if (schuelerID > 0) frueher.insert(schuelerID);
  if (!z.Lesefehler.isEmpty()) {
    z.ID = schuelerID > 0 ? QString::number(schuelerID) : QString();
    z.Hinweis = z.Lesefehler;
    return false;
  }
  if (schuelerID <= 0) {
    z.ID.clear();
    z.Hinweis = u"Fehler: Schüler nicht gefunden"_s;
    return false;
  }
  z.ID = QString::number(schuelerID);
  if (schonGenannt) {
    z.Hinweis = QString::fromUtf8(kSchuelerMehrfach);
    return false;
  }
  tSchueler s;
  GetSchuelerByID(schuelerID, s);
  // A row with no wish and no assignment cannot be stored.
  if (z.W1.isEmpty() && z.W2.isEmpty() && z.W3.isEmpty() && z.ZW.isEmpty()) {
    z.Hinweis = u"Fehler: Keine Wünsche / Keine Zuweisung"_s;
    return false;
  }
  QString* zellen[4] = {&z.W1, &z.W2, &z.W3, &z.ZW};
  for (int i = 0; i < 4; ++i) {
    QString& zelle = *zellen[i];
    if (zelle.isEmpty()) continue;
    const CourseMatch& kurs = Kurs(zelle, s.ASDJahrgang);
    if (!kurs.eindeutig) {
      // The cell that could not be resolved is emptied, and the note carries the message from
      // FindKursEindeutig.
      zelle.clear();
      z.Hinweis = kurs.text;
      return false;
    }
    // A cell that resolves is rewritten to the course's exact short name.
    zelle = kurs.text;
    z.KursIDs[i] = kurs.id;
  }
  // Only the three wishes are compared for doubles; the assignment is not.
  const QString meldung =
      DoppelterWunschText(z.W1, z.W2, z.W3, [this](const QString& text) { return WunschKurs(text); });
  if (!meldung.isEmpty()) {
    z.Hinweis = u"Fehler: Kurse sind nicht eindeutig!"_s;
    // With a list the doubles are collected for one report from MeldeDoppelteWuensche; without
    // one, the message is shown at once.
    if (doppelt)
      *doppelt << DoubledWish{z.Klasse + u", "_s + z.Nachname + u", "_s + z.Vorname, meldung};
    else
      ShowTaskMessage(meldung, mtError, mbOK);
    return false;
  }
  const QList<TKursWahl>& liste = KibDat.lstKursWahlen;
  if (!liste.isEmpty()) {
    TKursWahl schluessel;
    // The key needs only class and names, and its ID is the smallest int possible. lower_bound
    // relies on lstKursWahlen being sorted by cmpKursWahl.
    schluessel.ID = std::numeric_limits<int>::min();
    schluessel.Schueler.Klasse = z.Klasse;
    schluessel.Schueler.Nachname = z.Nachname;
    schluessel.Schueler.Vorname = z.Vorname;
    const TKursWahlComparer& cmp = KibDat.cmpKursWahl;
    auto it = std::lower_bound(liste.cbegin(), liste.cend(), schluessel,
                               [&cmp](const TKursWahl& a, const TKursWahl& b) { return cmp.Compare(a, b) < 0; });
    const bool alleWuensche = !z.W1.isEmpty() && !z.W2.isEmpty() && !z.W3.isEmpty();
    // Walks the stored choices that follow as long as class and both names still match the row.
    for (; it != liste.cend(); ++it) {
      const tSchueler& g = it->Schueler;
      if (g.Klasse != z.Klasse || g.Nachname != z.Nachname || g.Vorname != z.Vorname) break;
      if (!z.ZW.isEmpty() && it->Wuensche.ZW == z.KursIDs[3]) {
        z.Hinweis = u"Fehler: Zuweisung bereits gespeichert"_s;
        return false;
      }
      // Wishes already stored in any order block the row: stored 5, 8, 9 and a row with 9, 5, 8 is
      // rejected. This applies only when all three wish cells are filled.
      if (alleWuensche && IstWunsch(*it, z.KursIDs[0]) && IstWunsch(*it, z.KursIDs[1]) &&
          IstWunsch(*it, z.KursIDs[2])) {
        z.Hinweis = u"Fehler: Wünsche bereits gespeichert"_s;
        return false;
      }
    }
  }
  z.Hinweis = QString::fromUtf8(kKannImportiertWerden);
  z.markiert = true;
  return true;
}

void MeldeDoppelteWuensche(const QList<DoubledWish>& doppelt) {
  if (doppelt.isEmpty()) return;
  // One doubled row gives a plain message; several give one dialog with the count and one detail
  // line per row.
  if (doppelt.size() == 1) {
    ShowTaskMessage(doppelt.first().Meldung, mtError, mbOK);
    return;
  }
  QStringList zeilen;
  for (const DoubledWish& d : doppelt) zeilen << d.Schueler + u": "_s + d.Meldung;
  // The rows as they stand, a "~" in a name included.
  kib::TaskDialogSpec spec;
  SetupTaskDialog(spec, u"Kibano"_s,
                  u"In "_s + QString::number(doppelt.size()) + u" Zeilen wurde ein Kurs doppelt gewünscht!"_s, mtError,
                  QString());
  spec.content = u"Diese Zeilen sind mit \"Fehler: Kurse sind nicht eindeutig!\" markiert."_s;
  spec.details = zeilen.join(u'\n');
  spec.buttons = MapDialogButtons(mbOK);
  kib::ExecTaskDialog(spec);
}

int SpeichereKWImportZeilen(TDMKib& dm, QList<CourseChoiceImportRow>& zeilen, IKibProgress* fortschritt) {
  QMap<int, TKursWahl> dic;
  QList<int> zuSpeichern;
  // A fresh check builds its pupil lookup from the data as it stands now.
  const CourseChoiceImportCheck schueler;
  QSet<int> genannt;
  if (fortschritt) fortschritt->StartProgress__(static_cast<int>(zeilen.size()), u"Kurswahlenimport ..."_s);
  for (int i = 0; i < zeilen.size(); ++i) {
    if (fortschritt) fortschritt->AdvanceProgress__(QString());
    CourseChoiceImportRow& z = zeilen[i];
    const int schuelerID = schueler.SchuelerID(z);
    const bool schonGenannt = schuelerID > 0 && genannt.contains(schuelerID);
    // Every row, marked or not, names its pupil, so an earlier unmarked row of a pupil still
    // blocks a later marked one.
    if (schuelerID > 0) genannt.insert(schuelerID);
    // Only rows that are marked and still hold the pass text are stored; a row edited after its
    // check no longer has that text.
    if (!z.markiert || z.Hinweis != QLatin1String(kKannImportiertWerden)) continue;
    if (schonGenannt) {
      z.Hinweis = QString::fromUtf8(kSchuelerMehrfach);
      z.markiert = false;
      continue;
    }
    // The insert finds the pupil's record in the dictionary itself; the
    // choice carries only its ID.
    TKursWahl kw;
    kw.Schueler.ID = z.ID.toInt();
    kw.Wuensche.W1 = z.KursIDs[0];
    kw.Wuensche.W2 = z.KursIDs[1];
    kw.Wuensche.W3 = z.KursIDs[2];
    kw.Wuensche.ZW = z.KursIDs[3];
    kw.Note = z.Note;
    // The keys are 0, 1, 2… in row order.
    dic.insert(static_cast<int>(dic.size()), std::move(kw));
    zuSpeichern << i;
  }
  if (fortschritt) fortschritt->StoppProgress__();
  if (dic.isEmpty()) return 0;
  bool ok = false;
  {
    // Every row stored carries the one moment of the import.
    OperationTime zeit;
    TProtokollPause pause;
    // All rows or none: the insert keeps what it did row by row, the level
    // around it takes all of it back on any failure.
    std::optional<kib::SqlTransaction> ta;
    if (dm.TA_Start(ta, kib::SqlTransaction::RollBackOnError)) {
      int id = -1;
      ok = dm.InsertKursWahlen(nullptr, dic, u"Kurswahlenimport ..."_s, id);
      // The commit is passed the insert's result, and ok is false if either step failed.
      ok = dm.TA_Commit(ta, ok) && ok;
    }
  }
  // On failure no row changes, so the rows keep their marks and notes and can be stored again.
  if (!ok) return -1;
  for (int i : zuSpeichern) {
    zeilen[i].Hinweis = QString::fromUtf8(kGespeichert);
    zeilen[i].markiert = false;
  }
  // Reloads the stored choices so the next check finds the ones just saved.
  dm.GetLstKursWahlen(0, false);
  AddProtokollEintrag(u"Daten wurden importiert."_s);
  // The number of rows stored; 0 means nothing was eligible and -1 means the save failed.
  return static_cast<int>(zuSpeichern.size());
}
