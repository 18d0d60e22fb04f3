/*
 * Reads a pupil's performance history from Zenrol into a tSchuelerLeistungsdaten record, and loads
 * the pupil's photo and the school logo. GetSchuelerLeistungsdaten reads the pupil's section rows
 * oldest first and, for each section, reads its report grades (with their assignments at schools
 * with differentiation) and its two remarks. It then builds the lower- and upper-level subject
 * lists and finds the section of the planning period. A failed read of a section's grades or
 * remarks ends the loop, and the sections counted up to then stay in the record. Photo and logo
 * are stored as JPEG bytes in their tables and are decoded with QImage.
 */
#include "zenrol/sync/PupilPerformanceData.h"

#include <QSaveFile>

#include "core/base/FileAccess.h"
#include "core/base/TextUtils.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/RowReaders.h"
#include "zenrol/ZenrolQueries.h"

namespace {

// Turns a plain table name into the name GetZenrolTableName gives for the current Zenrol access,
// so every query here goes through the same mapping.
QString TN(const char* name) { return GetZenrolTableName(QString::fromLatin1(name)); }

// A blank RTF value skips the conversion and gives an empty string; otherwise the RTF is turned
// into plain text and trimmed, so a text that is only RTF markup also comes out empty.
QString PlainText(const QString& rtf) {
  if (TrimText(rtf).isEmpty()) return QString();
  return TrimText(RtfToText(rtf));
}

}  // namespace

// The list holds items that each end in "|", such as "D|E|". A match must be a whole item, so for
// the list "GD|" and the code "D", the item "D|" neither starts the list nor appears as "|D|", and
// "D|" is appended. Empty codes, such as those of unused grade entries, are never added.
void AddFachZuListe(QString& liste, const QString& code) {
  if (code.isEmpty()) return;
  const QString item = code + u'|';
  if (liste.startsWith(item) || liste.contains(u'|' + item)) return;
  liste += item;
}

// Each entry is "Fach_ID" + SpaltenTrenner + "Kursart". The part before the first separator must
// equal the whole ID, so fachID 1 does not match an entry "12". The first matching entry wins, and
// entries without a separator are skipped.
QString ZuweisungFuerFach(const QStringList& slZuweisungen, int fachID) {
  const QString id = QString::number(fachID);
  for (const QString& z : slZuweisungen) {
    const int pos = z.indexOf(SpaltenTrenner);
    if (pos < 0) continue;
    if (TrimText(z.left(pos)) == id) return TrimText(z.mid(pos + SpaltenTrenner.size()));
  }
  return QString();
}

bool GetLernAbschnittZuweisungen(int laID, QStringList& slZuweisungen) {
  // The list is cleared before the query, so a failed read leaves it empty rather than holding the
  // entries of an earlier section.
  slZuweisungen.clear();
  auto q = CreateZenrolQuery(zcForwardOnly, true);
  // The table has no ID of its own: read in the order Zenrol gives.
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("SchuelerZuweisungen"),
                     QStringLiteral("WHERE Abschnitt_ID = ?"), QString(), *q, true, {laID}))
    return false;
  // A NULL Fach_ID becomes the entry "-1", and no real subject ID matches it in ZuweisungFuerFach.
  for (int i = 0; i < q->recordCount(); ++i) {
    const TZenrolRow r(q->rows(), i);
    slZuweisungen << QString::number(r.asIntOrMinus1(QStringLiteral("Fach_ID"))) + SpaltenTrenner +
                         r.asString(QStringLiteral("Kursart"));
  }
  return true;
}

bool GetLernAbschnittSchuelerLeistungsdaten(int laID, QList<taNote>& noten) {
  // The list always holds MaxNoten entries. Grades fill it from index 0, and any entries after the
  // last grade keep their default values, which the subject lists skip.
  noten = QList<taNote>(taSLeistungsDaten::MaxNoten);
  QStringList zuweisungen;
  // The return value is not used. When this read fails, the list stays empty and no grade gets an
  // assignment.
  if (IsSchulformMitDifferenzierung()) GetLernAbschnittZuweisungen(laID, zuweisungen);
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT ID, Abschnitt_ID, Fach_ID, AufZeugnis, FachLehrer, Kurs_ID, Kursart, "
                                    "NotenKrz, Lernentw, Fehlstd, uFehlstd, Warnung, Warndatum, Hochrechnung FROM ") +
                         TN("SchuelerLeistungsdaten"),
                     QStringLiteral("WHERE Abschnitt_ID = ?"), QStringLiteral("ORDER BY FachLehrer, ID"), *q, true,
                     {laID}))
    return false;
  int n = 0;
  // Only rows marked AufZeugnis "+" take a slot. Reading stops once MaxNoten slots are filled,
  // even if more report rows follow.
  for (int i = 0; i < q->recordCount() && n < taSLeistungsDaten::MaxNoten; ++i) {
    const TZenrolRow r(q->rows(), i);
    if (!r.isPlus(QStringLiteral("AufZeugnis"))) continue;
    taNote& note = noten[n++];
    note.FL = r.asString(QStringLiteral("FachLehrer"));
    note.FachID = r.asIntOrMinus1(QStringLiteral("Fach_ID"));
    note.Fach = FachKrzFromDic(note.FachID, KibDat.dicFaecher);
    note.FachBez = GetFachBezByID(note.FachID);
    note.Note = r.asString(QStringLiteral("NotenKrz"));
    const int kursID = r.asIntOrMinus1(QStringLiteral("Kurs_ID"));
    // Only a positive course ID is looked up. A row without a course (NULL read as -1) keeps an
    // empty course label.
    note.Kurs = kursID > 0 ? GetZenrolKursKurzBezByID(kursID) : QString();
    note.KursArt = r.asString(QStringLiteral("Kursart"));
    note.LDID = r.asIntOrMinus1(QStringLiteral("ID"));
    note.FABemerkung = r.asString(QStringLiteral("Lernentw"));
    note.FFS_G = r.asIntOrMinus1(QStringLiteral("Fehlstd"));
    note.FFS_U = r.asIntOrMinus1(QStringLiteral("uFehlstd"));
    note.Warnung = r.isPlus(QStringLiteral("Warnung"));
    note.WarnDatum = r.asString(QStringLiteral("Warndatum"));
    // Unlike the other integer columns, a NULL projection is stored as 0, not -1.
    note.Hochrechnung = r.isNull(QStringLiteral("Hochrechnung")) ? 0 : r.asIntOrMinus1(QStringLiteral("Hochrechnung"));
    if (!zuweisungen.isEmpty()) note.Zuweisung = ZuweisungFuerFach(zuweisungen, note.FachID);
  }
  return true;
}

bool GetLernAbschnittASVAUEBem(int laID, QString& ASVBem, QString& AUEBem) {
  ASVBem.clear();
  AUEBem.clear();
  auto q = CreateZenrolQuery(zcForwardOnly);
  // No ID column here either; the first row of the section counts.
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("SchuelerLD_PSFachBem"),
                     QStringLiteral("WHERE Abschnitt_ID = ?"), QString(), *q, true, {laID}))
    return false;
  // A section without a remarks row is no error: both remarks stay empty and the result is true.
  if (q->isEmpty()) return true;
  const TZenrolRow r(q->rows(), 0);
  ASVBem = PlainText(r.asString(QStringLiteral("ASV")));
  AUEBem = PlainText(r.asString(QStringLiteral("LELS")));
  return true;
}

void GetSchuelerLeistungsdaten(int SchuelerID, bool NurAktuellenLA) {
  // Writes into the global record KibDat.SchuelerLeistungsdaten, which is reset like any other
  // target.
  GetSchuelerLeistungsdaten(SchuelerID, NurAktuellenLA, KibDat.SchuelerLeistungsdaten);
}

void GetSchuelerLeistungsdaten(int SchuelerID, bool NurAktuellenLA, tSchuelerLeistungsdaten& ld) {
  // The record is reset first. LAAktuell -1 means no section of the planning period has been found
  // yet, and it stays -1 if the query fails.
  ld = tSchuelerLeistungsdaten();
  ld.LAAktuell = -1;
  ld.SID = SchuelerID;
  tSchueler s;
  // The header fields come from the planning pupil. For a pupil unknown to planning they stay
  // empty, and the sections are still read.
  if (GetSchuelerByID(SchuelerID, s)) {
    ld.Name = s.VorNachName;
    ld.Vorname = s.Vorname;
    ld.NachName = s.Nachname;
    ld.Klasse = s.Klasse;
    ld.GSEmpfehlung = s.GSEmpfehlung;
    ld.Jahrgang = s.Jahrgang;
    ld.ASDJahrgang = s.ASDJahrgang;
  }
  const int jahr = KibDat.SchulDaten.Schuljahr;
  const int abschnitt = KibDat.SchulDaten.Abschnitt;
  QString where = QStringLiteral("WHERE Schueler_ID = ?");
  QVariantList p{SchuelerID};
  // Limits the read to the planning year and section of KibDat.SchulDaten, so at most the sections
  // of that period are read.
  if (NurAktuellenLA) {
    where += QStringLiteral(" AND Jahr = ? AND Abschnitt = ?");
    p << jahr << abschnitt;
  }
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("SchuelerLernabschnittsdaten"), where,
                     QStringLiteral("ORDER BY Jahr, Abschnitt, ID"), *q, true, p))
    return;
  // At most MaxLA sections are taken. A section is counted before its grades are read, so after a
  // failure (the break below) the last counted section keeps its header fields, while its grades
  // may stay as empty entries.
  for (int i = 0; i < q->recordCount() && ld.AnzahlLA < tSchuelerLeistungsdaten::MaxLA; ++i) {
    const TZenrolRow r(q->rows(), i);
    taSLeistungsDaten& la = ld.LD[ld.AnzahlLA];
    la.Jahr = r.asIntOrMinus1(QStringLiteral("Jahr"));
    la.Abschnitt = r.asIntOrMinus1(QStringLiteral("Abschnitt"));
    la.LAID = r.asIntOrMinus1(QStringLiteral("ID"));
    la.SemesterGewertet = r.isPlus(QStringLiteral("SemesterWertung"));
    la.Klasse = r.asString(QStringLiteral("Klasse"));
    la.Jahrgang = r.asIntOrMinus1(QStringLiteral("Jahrgang"));
    la.ASDJahrgang = r.asString(QStringLiteral("ASDJahrgang"));
    la.KLehrer = r.asString(QStringLiteral("KlassenLehrer"));
    la.FS_G = r.asString(QStringLiteral("SumFehlStd"));
    la.FS_U = r.asString(QStringLiteral("SumFehlStdU"));
    la.PruefOrdnung = r.asString(QStringLiteral("PruefOrdnung"));
    la.Abschluss = r.asString(QStringLiteral("Abschluss"));
    la.ZeugnisBem = PlainText(r.asString(QStringLiteral("ZeugnisBem")));
    la.VersetzungKrz = r.asString(QStringLiteral("VersetzungKrz"));
    la.LBNWNote = r.asString(QStringLiteral("Gesamtnote_NW"));
    la.LBALNote = r.asString(QStringLiteral("Gesamtnote_GS"));
    ++ld.AnzahlLA;
    // Every counted section adds to exactly one of the two counters, chosen by its ASD year group,
    // so AnzahlS1LA + AnzahlS2LA equals AnzahlLA.
    if (IsJahrgangSII(la.ASDJahrgang))
      ++ld.AnzahlS2LA;
    else
      ++ld.AnzahlS1LA;
    if (!GetLernAbschnittSchuelerLeistungsdaten(la.LAID, la.Noten)) break;
    if (!GetLernAbschnittASVAUEBem(la.LAID, la.AuSBem, la.AUEBem)) break;
  }
  for (int i = 0; i < ld.AnzahlLA; ++i) {
    const taSLeistungsDaten& la = ld.LD[i];
    // The subjects of each section go into the upper-level list or the lower-level list according
    // to that section's year group, each code only once per list.
    QString& liste = IsJahrgangSII(la.ASDJahrgang) ? ld.S2Faecher : ld.S1Faecher;
    for (const taNote& n : la.Noten) AddFachZuListe(liste, n.Fach);
  }
  // LAAktuell is 1-based: with LD[0] = 2022/2 and LD[1] = 2023/1, and planning period 2023/1, it
  // becomes 2. Only the first matching section counts.
  for (int i = 0; i < ld.AnzahlLA; ++i)
    if (ld.LD[i].Jahr == jahr && ld.LD[i].Abschnitt == abschnitt) {
      ld.LAAktuell = i + 1;
      break;
    }
}

bool GetSchuelerFoto(int SchuelerID, QImage& foto) {
  foto = QImage();
  // Zenrol is only queried when the planning pupil's photo flag is set; otherwise the result is
  // false with a null image.
  if (!GetSchuelerFotoVorhandenByID(SchuelerID)) return false;
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("SchuelerFotos"), QStringLiteral("WHERE Schueler_ID = ?"),
                     QString(), *q, true, {SchuelerID}))
    return false;
  if (q->isEmpty()) return false;
  const QByteArray bytes = TZenrolRow(q->rows(), 0).value(QStringLiteral("Foto")).toByteArray();
  // Empty bytes or data that does not decode as JPEG give false, and the image stays null.
  return !bytes.isEmpty() && foto.loadFromData(bytes, "JPEG");
}

namespace {
// Takes the logo of the EigeneSchule row with the lowest ID; a failed query or an empty table
// gives empty bytes.
QByteArray SchulLogoBytes() {
  auto q = CreateZenrolQuery(zcForwardOnly);
  if (!OpenQryZenrol(QStringLiteral("SELECT * FROM ") + TN("EigeneSchule"), QString(), QStringLiteral("ORDER BY ID"),
                     *q, true))
    return {};
  if (q->isEmpty()) return {};
  return TZenrolRow(q->rows(), 0).value(QStringLiteral("SchulLogo")).toByteArray();
}
}  // namespace

bool SaveSchulLogo(const QString& file) {
  QImage logo;
  if (!GetSchulLogo(logo)) return false;
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed save
  // leaves an existing file as it was.
  QSaveFile out(file);
  if (!OpenWholeFile(out, FileAccessPermissions(FileAccessFor(file)))) return false;
  // The logo is encoded again as JPEG from the decoded image, not written as the stored bytes.
  if (!logo.save(&out, "JPEG")) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}

bool GetSchulLogo(QImage& logo) {
  logo = QImage();
  const QByteArray bytes = SchulLogoBytes();
  return !bytes.isEmpty() && logo.loadFromData(bytes, "JPEG");
}
