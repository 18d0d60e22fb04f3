/*
 * Holds a class's course wishes as editable rows, one per choice. Laden builds the rows from
 * choice records, sorted by name. Eingabe and SetzeKurs change one of four course columns (three
 * wishes and ZW), while Verdoppeln and Loeschen add or remove rows. Summen counts each course per
 * column, and Ergebnis turns the rows back into records. Every change sets Geaendert. The file
 * also builds the message for a rejected entry and the list of pupils whose choices another
 * program changed.
 */
#include "optimisation/ClassWishWindowRules.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <utility>

#include "core/base/Messages.h"
#include "core/planning/Lookups.h"
#include "core/store/RecordMapping.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Zero and negative IDs become an empty string.
QString IDText(int id) { return id > 0 ? QString::number(id) : QString(); }

// Whether course `kursID` in wish column `spalte` doubles another wish of
// the row; the message names the course by its short name.
bool WunschDoppelt(const TKlassenWunschZeile& z, int spalte, int kursID) {
  QString w[3];
  for (int i = 0; i < 3; ++i) {
    // The edited column takes the new course; the other two keep their current one.
    const int id = i == spalte ? kursID : z.Kurs[i];
    w[i] = id > 0 ? GetKursKurzBezByID(id) : QString();
    // A course without a name is still a course.
    if (id > 0 && w[i].isEmpty()) w[i] = IDText(id);
  }
  // The edited cell first, so that the message names what was entered.
  const int a = (spalte + 1) % 3, b = (spalte + 2) % 3;
  // WunschDoppelt is true when CheckWuenscheDoppelt rejects the three names.
  return !CheckWuenscheDoppelt(w[spalte], w[a], w[b], true);
}

}  // namespace

// Single quotes are doubled, so "a'b" is shown as 'a''b'.
QString UngueltigeEingabeText(const QString& alterKurs) {
  QString name = alterKurs;
  name.replace(u'\'', QStringLiteral("''"));
  return u"Ungültiger Eingabe!\r\rEingabe wird zurückgesetzt auf '"_s + name + u'\'';
}

void TKlassenWuenscheModell::Laden(const QMap<int, TKursWahl>& dic) {
  Zeilen.clear();
  Geaendert = false;
  // The map is read in key order. The stable, locale-aware sort by name keeps that order for equal
  // names. Negative wish IDs become 0.
  for (const TKursWahl& kw : dic) {
    TKlassenWunschZeile z;
    z.KursWahlID = kw.ID;
    z.SchuelerID = kw.Schueler.ID;
    z.Name = kw.Schueler.Nachname.trimmed() + QStringLiteral(", ") + kw.Schueler.Vorname.trimmed();
    z.Kurs[0] = std::max(0, kw.Wuensche.W1);
    z.Kurs[1] = std::max(0, kw.Wuensche.W2);
    z.Kurs[2] = std::max(0, kw.Wuensche.W3);
    z.Kurs[3] = std::max(0, kw.Wuensche.ZW);
    z.Fixiert = kw.Fixiert;
    z.Note = kw.Note;
    z.Jahrgang = kw.Schueler.ASDJahrgang;
    Zeilen << z;
  }
  std::stable_sort(Zeilen.begin(), Zeilen.end(), [](const TKlassenWunschZeile& a, const TKlassenWunschZeile& b) {
    return QString::localeAwareCompare(a.Name, b.Name) < 0;
  });
}

bool TKlassenWuenscheModell::IstEditierbar(int zeile, int spalte) const {
  return zeile >= 0 && zeile < Zeilen.size() && spalte >= 0 && spalte < 4 && !Zeilen[zeile].Fixiert;
}

bool TKlassenWuenscheModell::Eingabe(int zeile, int spalte, const QString& text, const TKursZuMuster& zuMuster) {
  if (!IstEditierbar(zeile, spalte)) return false;
  TKlassenWunschZeile& z = Zeilen[zeile];
  const int alt = z.Kurs[spalte];
  const QString v = text.trimmed();
  int neu = 0;
  bool gueltig = true;
  if (!v.isEmpty()) {
    QString id;
    // In the ZW column, "1", "2" or "3" copies the course of W1, W2 or W3. An empty wish there
    // gives 0.
    if (spalte == 3 && (v == u"1" || v == u"2" || v == u"3")) {
      id = IDText(z.Kurs[v.toInt() - 1]);
    } else {
      // zuMuster maps the input to a short name within the pupil's year group; without it, the
      // text is taken as the short name.
      const QString kurs = zuMuster ? zuMuster(v, z.Jahrgang) : v;
      if (!kurs.trimmed().isEmpty()) id = GetKursSIDByKurzBez(kurs.trimmed());
    }
    // Only the three wish columns are checked for duplicates, so ZW may repeat a wish. Empty input
    // skips both checks and clears the cell.
    if (spalte < 3) gueltig = !WunschDoppelt(z, spalte, id.isEmpty() ? 0 : id.toInt());
    gueltig = gueltig && CheckKursNummer(id, false);
    if (gueltig) neu = id.isEmpty() ? 0 : id.toInt();
  }
  if (!gueltig) {
    // The message names the old course, and the cell keeps it.
    ShowTaskMessage(UngueltigeEingabeText(GetKursKurzBezByID(alt)), mtError, mbOK);
    return false;
  }
  if (neu != alt) {
    z.Kurs[spalte] = neu;
    Geaendert = true;
  }
  return true;
}

// Unlike Eingabe, this shows no message and skips CheckKursNummer. Negative IDs become 0.
bool TKlassenWuenscheModell::SetzeKurs(int zeile, int spalte, int kursID) {
  if (!IstEditierbar(zeile, spalte)) return false;
  const int neu = std::max(0, kursID);
  if (spalte < 3 && WunschDoppelt(Zeilen[zeile], spalte, neu)) return false;
  if (Zeilen[zeile].Kurs[spalte] != neu) {
    Zeilen[zeile].Kurs[spalte] = neu;
    Geaendert = true;
  }
  return true;
}

// The new row has no choice ID, no courses and is not fixed. Its index is returned, or -1 for an
// invalid row.
int TKlassenWuenscheModell::Verdoppeln(int zeile) {
  if (zeile < 0 || zeile >= Zeilen.size()) return -1;
  TKlassenWunschZeile z;
  z.SchuelerID = Zeilen[zeile].SchuelerID;
  z.Name = Zeilen[zeile].Name;
  // The course look-up of the new row stays within the pupil's year group.
  z.Jahrgang = Zeilen[zeile].Jahrgang;
  Zeilen.insert(zeile + 1, z);
  Geaendert = true;
  return zeile + 1;
}

// The last remaining row cannot be deleted, nor can a fixed one.
bool TKlassenWuenscheModell::KannLoeschen(int zeile) const {
  return Zeilen.size() >= 2 && zeile >= 0 && zeile < Zeilen.size() && !Zeilen[zeile].Fixiert;
}

bool TKlassenWuenscheModell::Loeschen(int zeile) {
  if (!KannLoeschen(zeile)) return false;
  Zeilen.removeAt(zeile);
  Geaendert = true;
  return true;
}

QMap<int, TKWSummen> TKlassenWuenscheModell::Summen() const {
  QMap<int, TKWSummen> s;
  for (const TKlassenWunschZeile& z : Zeilen) {
    if (z.Kurs[0] > 0) ++s[z.Kurs[0]].W1;
    if (z.Kurs[1] > 0) ++s[z.Kurs[1]].W2;
    if (z.Kurs[2] > 0) ++s[z.Kurs[2]].W3;
    if (z.Kurs[3] > 0) ++s[z.Kurs[3]].ZW;
  }
  return s;
}

// A row whose pupil GetSchuelerByID does not find is dropped. Keys are row position + 1, so
// dropped rows leave gaps.
QMap<int, TKursWahl> TKlassenWuenscheModell::Ergebnis() const {
  QMap<int, TKursWahl> dic;
  for (int r = 0; r < Zeilen.size(); ++r) {
    const TKlassenWunschZeile& z = Zeilen[r];
    TKursWahl kw;
    if (!GetSchuelerByID(z.SchuelerID, kw.Schueler)) continue;
    kw.ID = z.KursWahlID;
    kw.Wuensche.W1 = z.Kurs[0];
    kw.Wuensche.W2 = z.Kurs[1];
    kw.Wuensche.W3 = z.Kurs[2];
    kw.Wuensche.ZW = z.Kurs[3];
    kw.Fixiert = z.Fixiert;
    kw.Note = z.Note;
    dic.insert(r + 1, kw);
  }
  return dic;
}

// --- saving the result ----------------------------------------------------------------

namespace {

QString SchuelerName(const tSchueler& s) {
  return s.Klasse.trimmed() + u": "_s + s.Nachname.trimmed() + u", "_s + s.Vorname.trimmed();
}

}  // namespace

// Each pupil appears once (by Schueler.ID), as "Klasse: Nachname, Vorname", sorted locale-aware.
QString KlassenWunschKonfliktText(const QList<TKursWahl>& konflikte) {
  QStringList namen;
  QSet<int> schueler;
  for (const TKursWahl& kw : konflikte) {
    if (schueler.contains(kw.Schueler.ID)) continue;
    schueler.insert(kw.Schueler.ID);
    namen << SchuelerName(kw.Schueler);
  }
  std::stable_sort(namen.begin(), namen.end(),
                   [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
  return u"Die Kurswünsche folgender Schüler wurden nicht gespeichert, weil ein anderes Programm sie inzwischen "
         u"geändert hat:\r\r"_s +
         namen.join(u'\r') + u"\r\rAlle übrigen Änderungen wurden gespeichert.\r\rKurswünsche der Klasse neu laden?"_s;
}
