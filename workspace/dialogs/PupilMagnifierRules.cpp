/*
 * Turns a pupil's performance records into what the magnifier shows: grade statistics (digit,
 * word, colour, distribution, average), the table of the current period, the lower- and
 * upper-level overview tables, the course-choice table, the remark lines and the export file name.
 * The overview grids have labels in column 0, then an info column (odd) and a grade column (even)
 * per period, with rows 0 to 3 as headings and one row per subject from row 4.
 * NotenQuerschnittUebersicht and NotenLaengsschnittUebersicht read that layout back, after
 * LupeAnzeigeText has removed the display markers. Only KurswahlTabelle queries the database;
 * several others read KibDat.
 */
#include "workspace/dialogs/PupilMagnifierRules.h"

#include <QRegularExpression>

#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/Dataset.h"
#include "platform/DateText.h"

namespace {

// Green marks grades 1 and 2, blue 3 and 4, red 5 and 6. The same colours also serve as heading
// colours in the remark lines.
const QColor kGruen(0, 128, 0);
const QColor kBlau(0, 0, 255);
const QColor kRot(255, 0, 0);
const QColor kGelb(255, 255, 0);
const QColor kTooltip(255, 255, 225);

kib::GridCell Zelle(const QString& text, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter) {
  kib::GridCell c;
  c.text = text;
  c.alignment = a;
  return c;
}

// Periods 1 to 4 take their name from ZenrolDaten.AbschnittsBez. Any other number, or an empty
// name, gives the number itself, so 5 becomes "5".
QString AbschnittName(int abschnitt) {
  if (abschnitt >= 1 && abschnitt <= 4) {
    const QString n = KibDat.ZenrolDaten.AbschnittsBez[size_t(abschnitt - 1)];
    if (!n.isEmpty()) return n;
  }
  return QString::number(abschnitt);
}

bool IstS2(const taSLeistungsDaten& la) { return IsJahrgangSII(la.ASDJahrgang); }

// The grade as the pages show it: "*3*" for a grade of a year group finished
// elsewhere ("*?*" without grade), "!" before it for a warning with a date.
QString NotenText(const taNote& n) {
  // "-" means no grade and shows as empty. For example, Note "3" with a nonzero Hochrechnung and a
  // dated warning becomes "!*3*".
  QString g = n.Note == QLatin1String("-") ? QString() : n.Note;
  if (n.Hochrechnung != 0) g = g.isEmpty() ? QStringLiteral("*?*") : u'*' + g + u'*';
  if (n.Warnung && !n.WarnDatum.isEmpty()) g = u'!' + g;
  return g;
}

// The subject code of each entry of a period, numbered "/1", "/2" ... when
// the period has the code more than once.
QStringList NummerierteFaecher(const taSLeistungsDaten& la) {
  // For example, codes D, M, D give "D/1", "M", "D/2", numbered by order of appearance. Empty
  // codes stay empty, and codes that occur once stay unnumbered.
  QStringList codes;
  for (const taNote& n : la.Noten) codes << n.Fach;
  QStringList out = codes;
  for (int i = 0; i < codes.size(); ++i) {
    if (codes[i].isEmpty()) continue;
    if (codes.count(codes[i]) < 2) continue;
    int nr = 0;
    for (int j = 0; j <= i; ++j)
      if (codes[j] == codes[i]) ++nr;
    out[i] = codes[i] + u'/' + QString::number(nr);
  }
  return out;
}

}  // namespace

// --- statistics ----------------------------------------------------------------------

int NotenZiffer(const QString& note) {
  // A leading 'E' is skipped when something follows it, so "E3" gives 3. "2+" gives 2, while "E",
  // "AT" or "*3*" give 0, as does any digit outside 1 to 6.
  if (note.isEmpty()) return 0;
  QChar c = note.at(0);
  if (c == u'E' && note.size() > 1) c = note.at(1);
  const int d = c.digitValue();
  return d >= 1 && d <= 6 ? d : 0;
}

QString NotenWort(int note) {
  static const char* const w[] = {"sehr gut", "gut", "befr.", "ausr.", "mang.", "ungen."};
  return note >= 1 && note <= 6 ? QString::fromLatin1(w[note - 1]) : QString();
}

// Any value outside 1 to 6 gives an invalid QColor, so callers can test isValid.
QColor NotenFarbe(int note) {
  if (note == 1 || note == 2) return kGruen;
  if (note == 3 || note == 4) return kBlau;
  if (note == 5 || note == 6) return kRot;
  return QColor();
}

// NAnzahl counts every non-blank entry, even one without a grade digit such as "AT" or "*3*". Only
// digits 1 to 6 enter Verteilung, so NAnzahl can exceed the sum of the distribution.
void ZaehleNote(const QString& note, tNotenQuerschnitt& q) {
  if (TrimText(note).isEmpty()) return;
  ++q.NAnzahl;
  const int d = NotenZiffer(TrimText(note));
  if (d > 0) ++q.Verteilung[size_t(d - 1)];
}

// The average uses only the distribution. For example, one 1, two 2s and one 4 give (1+4+4)/4 =
// 2.25. With no grades the average is 0.0.
void BerechneSchnitt(tNotenQuerschnitt& q) {
  int summe = 0, anzahl = 0;
  for (int g = 1; g <= 6; ++g) {
    summe += g * q.Verteilung[size_t(g - 1)];
    anzahl += q.Verteilung[size_t(g - 1)];
  }
  q.Schnitt = anzahl > 0 ? double(summe) / anzahl : 0.0;
}

// Two decimals with a decimal comma, so 2.25 becomes "2,25".
QString SchnittText(double schnitt) { return QString::number(schnitt, 'f', 2).replace(u'.', u','); }

tNotenQuerschnitt NotenQuerschnittAktuell(const taSLeistungsDaten& ld) {
  tNotenQuerschnitt q;
  for (const taNote& n : ld.Noten)
    if (!n.Fach.isEmpty()) ZaehleNote(n.Note, q);
  BerechneSchnitt(q);
  q.Titel = QStringLiteral("Notenquerschnitt aktuell (Schnitt: ") + SchnittText(q.Schnitt) + u')';
  return q;
}

// An odd column (an info column) moves to the grade column beside it, so column 3 is read as 4.
// Column 0, or a column past the grid, yields an empty statistic with average 0,00.
tNotenQuerschnitt NotenQuerschnittUebersicht(const kib::GridTable& grid, int spalte, int ersteZeile) {
  tNotenQuerschnitt q;
  if (spalte % 2 == 1) ++spalte;
  if (spalte >= 2 && spalte < grid.columnCount())
    for (int r = ersteZeile; r < grid.rowCount(); ++r) ZaehleNote(LupeAnzeigeText(grid.text(spalte, r)), q);
  BerechneSchnitt(q);
  q.Titel = QString::fromUtf8("Notenquerschnitt Übersicht (Schnitt: ") + SchnittText(q.Schnitt) + u')';
  return q;
}

tNotenLaengsschnitt NotenLaengsschnittUebersicht(const kib::GridTable& grid, int zeile) {
  tNotenLaengsschnitt l;
  // A grid wider than MaxWerte columns returns only the error title, with no points.
  if (grid.columnCount() > tNotenLaengsschnitt::MaxWerte) {
    l.Titel = QStringLiteral("Fehler: Zu viele Datenpunkte");
    return l;
  }
  l.FA = grid.text(0, zeile);
  for (int c = 2; c < grid.columnCount(); c += 2) {
    const int d = NotenZiffer(LupeAnzeigeText(grid.text(c, zeile)));
    if (d == 0) continue;
    tNotenPunkt p;
    // X is the period's position in the grid, so column 4 gives X = 2. Cells without a grade digit
    // are skipped, which can leave gaps in X.
    p.X = c / 2;
    p.Note = d;
    // The label is the class or year group from row 1, two characters from position 2 of the
    // school-year heading, a line break, and then the period name.
    p.Label = grid.text(c - 1, 1) + QStringLiteral(" / ") + grid.text(c - 1, 0).mid(2, 2) + u'\r' + grid.text(c, 0);
    l.Werte << p;
  }
  l.NAnzahl = int(l.Werte.size());
  l.Titel = QString::fromUtf8("Notenlängsschnitt Übersicht (Fach: ") + l.FA + u')';
  return l;
}

// --- display ---------------------------------------------------------------------------

QString LupeAnzeigeText(const QString& text, bool fachSpalte) {
  // Removes one leading '!' (a warning). A leading '#' is removed only when more text follows, so
  // a lone "#" stays. In the subject column only the first line is kept.
  QString t = text;
  if (t.startsWith(u'!'))
    t.remove(0, 1);
  else if (t.startsWith(u'#') && t.size() > 1)
    t.remove(0, 1);
  if (fachSpalte) t = t.section(u'\n', 0, 0);
  return t;
}

kib::GridTable LupeAnzeigeTabelle(const kib::GridTable& table) {
  // The marker text is stripped on a copy, so the source table keeps "!" for colouring.
  kib::GridTable shown = table;
  // The header row stays as it is. Column 1 is treated as the subject column only in tables with a
  // header.
  const int kopf = table.hasHeader ? 1 : 0;
  for (int r = kopf; r < shown.rowCount(); ++r)
    for (int c = 0; c < shown.rows[r].size(); ++c) {
      kib::GridCell& cell = shown.rows[r][c];
      cell.text = LupeAnzeigeText(cell.text, table.hasHeader && c == 1);
    }
  return shown;
}

// Empty text leaves both colours invalid. Otherwise the background is the tooltip colour. The
// foreground is green for grades starting 1 or 2, and red for 5, 6 or exactly "4-". A leading "!"
// turns the background yellow, so "!4-" is red on yellow.
void NotenZellFarben(const QString& text, QColor& vorne, QColor& hinten) {
  vorne = QColor();
  hinten = QColor();
  if (text.isEmpty()) return;
  hinten = kTooltip;
  const QString t = text.startsWith(u'!') ? text.mid(1) : text;
  if (t.startsWith(u'1') || t.startsWith(u'2'))
    vorne = kGruen;
  else if (t.startsWith(u'5') || t.startsWith(u'6') || t == QLatin1String("4-"))
    vorne = kRot;
  if (text.startsWith(u'!')) hinten = kGelb;
}

// --- current period ----------------------------------------------------------------------

int AnzahlFaecher(const taSLeistungsDaten& ld) {
  // Counts entries that have a code, whether or not they have a grade. It can therefore exceed the
  // number of rows in AktuellTabelle, which drops entries with nothing beyond the subject.
  int n = 0;
  for (const taNote& note : ld.Noten)
    if (!note.Fach.isEmpty()) ++n;
  return n;
}

kib::GridTable AktuellTabelle(const taSLeistungsDaten& ld, const QString& fachMarkierung, const QColor& wechselFarbe) {
  static const char* const kopf[] = {"#",    "Fach", "EFach", "Note", "Kurs", "Art", "FL.",
                                     "FZ-G", "FZ-U", "Zuw.",  "W.",   "abg.", "Bem."};
  QList<QStringList> rows;
  for (const taNote& n : ld.Noten) {
    if (n.Fach.isEmpty()) continue;
    QStringList r(13);
    r[1] = n.Fach;
    r[3] = NotenText(n);
    r[4] = n.Kurs;
    r[5] = n.KursArt;
    r[6] = n.FL;
    // The FZ columns are filled only when FFS_G is positive, and FZ-U is clamped at 0.
    if (n.FFS_G > 0) {
      r[7] = QString::number(n.FFS_G);
      r[8] = QString::number(std::max(0, n.FFS_U));
    }
    r[9] = n.Zuweisung;
    if (n.Warnung)
      r[10] = n.WarnDatum.isEmpty() ? QStringLiteral("noch nicht")
                                    : kib::GermanDateText(n.WarnDatum, kib::DateTextForm::DateOnly);
    // The year is shown negated, so a Hochrechnung of -9 reads "Jg. 9".
    if (n.Hochrechnung != 0) r[11] = QStringLiteral("Jg. ") + QString::number(-n.Hochrechnung);
    if (!n.FABemerkung.trimmed().isEmpty()) r[12] = QStringLiteral("(B)");
    bool leer = true;
    for (int c = 2; c < 13; ++c) leer = leer && r[c].isEmpty();
    if (!leer) rows << r;
  }
  // Row numbers are assigned after filtering, so they run 1, 2, 3 without gaps.
  for (int i = 0; i < rows.size(); ++i) rows[i][0] = QString::number(i + 1);
  QList<int> spalten{0, 1};
  for (int c = 2; c < 13; ++c) {
    // "#", "Fach" and "Note" always appear. Every other column appears only when at least one row
    // fills it.
    bool leer = c != 3;
    for (const QStringList& r : rows) leer = leer && r[c].isEmpty();
    if (!leer) spalten << c;
  }
  kib::GridTable t;
  t.hasHeader = true;
  QList<kib::GridCell> k;
  for (int c : spalten) {
    k << Zelle(QString::fromUtf8(kopf[c]));
    // Only the "W." column, which may hold a date, is flagged as a date column.
    t.dateColumns << (c == 10);
  }
  t.rows << k;
  for (int i = 0; i < rows.size(); ++i) {
    QList<kib::GridCell> z;
    const bool markiert = !fachMarkierung.isEmpty() && rows[i][1] == fachMarkierung;
    for (int c : spalten) {
      Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter;
      if (c == 0 || c == 7 || c == 8) a = Qt::AlignRight | Qt::AlignVCenter;
      if (c == 3) a = Qt::AlignCenter;
      kib::GridCell cell = Zelle(rows[i][c], a);
      // Odd-indexed data rows (the 2nd, 4th and so on) get the alternating colour. Later steps
      // overwrite it: first the grade colours, then yellow for the marked subject.
      if (i % 2 == 1 && wechselFarbe.isValid()) cell.background = wechselFarbe;
      if (c == 1 && rows[i][c].startsWith(u'#')) cell.foreground = kBlau;
      if (c == 3) {
        QColor v, h;
        NotenZellFarben(rows[i][c], v, h);
        if (v.isValid()) cell.foreground = v;
        if (h.isValid()) cell.background = h;
      }
      // The marked subject wins over every other background.
      if (markiert) cell.background = kGelb;
      z << cell;
    }
    t.rows << z;
  }
  return t;
}

// --- overviews ------------------------------------------------------------------------

QString UebersichtFaecher(const tSchuelerLeistungsdaten& ld, QChar stufe) {
  QStringList liste;
  for (int i = 0; i < ld.AnzahlLA; ++i) {
    const taSLeistungsDaten& la = ld.LD[i];
    if (IstS2(la) != (stufe == u'2')) continue;
    for (const QString& code : NummerierteFaecher(la))
      if (!code.isEmpty() && !liste.contains(code)) liste << code;
  }
  if (liste.isEmpty()) return QString();
  return SortFachKrzListe(liste.join(u'|') + u'|', stufe);
}

TUebersicht UebersichtTabelle(const tSchuelerLeistungsdaten& ld, QChar stufe, const QColor& wechselFarbe) {
  TUebersicht u;
  u.Grid.hasHeader = false;
  u.Faecher = UebersichtFaecher(ld, stufe);
  const QStringList faecher = u.Faecher.split(u'|', Qt::SkipEmptyParts);
  QList<int> perioden;
  for (int i = 0; i < ld.AnzahlLA; ++i)
    if (IstS2(ld.LD[i]) == (stufe == u'2')) perioden << i;
  // With no subjects or no periods for the level, the grid is the single cell "#".
  if (faecher.isEmpty() || perioden.isEmpty()) {
    u.Grid.rows = {{Zelle(QStringLiteral("#"))}};
    return u;
  }
  const bool s2 = stufe == u'2';
  QList<int> spalten;  // the periods that get columns
  for (int k = 0; k < perioden.size(); ++k) {
    const taSLeistungsDaten& la = ld.LD[perioden[k]];
    // Only periods 1 to 4 get columns, but the last period of the level always gets one.
    if ((la.Abschnitt >= 1 && la.Abschnitt <= 4) || k == perioden.size() - 1) spalten << perioden[k];
  }
  // For example, 3 periods and 5 subjects give 7 columns and 9 rows.
  const int nSpalten = 1 + 2 * int(spalten.size());
  const int nZeilen = 4 + int(faecher.size());
  u.Perioden = int(spalten.size());
  u.Grid.rows = QList<QList<kib::GridCell>>(nZeilen, QList<kib::GridCell>(nSpalten));
  auto set = [&u](int c, int r, const QString& text) { u.Grid.rows[r][c].text = text; };
  // An upper-level year group ("EF", "Q1" ...) reads as no number, yet lies
  // above year 8.
  const bool ueber8 = IsJahrgangSII(ld.ASDJahrgang) || ld.ASDJahrgang.toInt() > 8;
  QString fehl = QStringLiteral("Fehl.");
  // The " / Prog." suffix applies only to the lower level, above year 8, in a school form with
  // differentiation.
  if (!s2 && ueber8 && IsSchulformMitDifferenzierung()) fehl += QStringLiteral(" / Prog.");
  set(0, 0, QStringLiteral("Sj./Abschnitt"));
  set(0, 1, s2 ? QStringLiteral("Jg./KL.") : QStringLiteral("Klasse/KL."));
  set(0, 2, fehl);
  set(0, 3, QStringLiteral("sonst."));
  for (int f = 0; f < faecher.size(); ++f) set(0, 4 + f, faecher[f]);
  // Row 2 of a grade column shows the Abschluss only outside the GE school form, for lower-level
  // periods above year 8.
  const bool ohneGE = KibDat.ZenrolDaten.SchulformKrz != QLatin1String("GE");
  for (int k = 0; k < spalten.size(); ++k) {
    const taSLeistungsDaten& la = ld.LD[spalten[k]];
    // Period k=0 uses columns 1 and 2, and k=2 uses columns 5 and 6.
    const int ci = 1 + 2 * k, cg = ci + 1;
    set(ci, 0, GetSchuljahrText(la.Jahr));
    set(cg, 0, AbschnittName(la.Abschnitt));
    set(ci, 1, s2 ? la.ASDJahrgang : la.Klasse);
    set(cg, 1, la.KLehrer);
    // Absences show as "12 (3)" when the unexcused count is nonzero. A total of 0 or an empty
    // total leaves the cell empty.
    const QString fs = TrimText(la.FS_G);
    if (!fs.isEmpty() && fs != QLatin1String("0")) {
      const QString fu = TrimText(la.FS_U);
      set(ci, 2, fs + (fu.isEmpty() || fu == QLatin1String("0") ? QString() : QStringLiteral(" (") + fu + u')'));
    }
    if (!s2 && la.ASDJahrgang.toInt() > 8 && ohneGE) set(cg, 2, la.Abschluss);
    QStringList marks;
    if (!la.ZeugnisBem.isEmpty()) marks << QStringLiteral("[Z]");
    if (!la.AuSBem.isEmpty()) marks << QStringLiteral("[A]");
    if (!la.AUEBem.isEmpty()) marks << QStringLiteral("[E]");
    set(ci, 3, marks.join(u' '));
    set(cg, 3,
        (la.VersetzungKrz.isEmpty() ? QString() : la.VersetzungKrz + u' ') +
            (la.SemesterGewertet ? QStringLiteral("[+]") : QStringLiteral("[-]")));
    // The lookup uses numbered codes, so "D/2" finds the second D entry of that same period. A
    // subject missing from a period leaves both cells empty.
    const QStringList codes = NummerierteFaecher(la);
    for (int f = 0; f < faecher.size(); ++f) {
      const int i = int(codes.indexOf(faecher[f]));
      if (i < 0) continue;
      const taNote& n = la.Noten[i];
      QStringList info;
      if (!n.Kurs.isEmpty()) info << n.Kurs;
      if (!n.FL.isEmpty()) info << n.FL;
      if (n.FFS_G > 0) info << QString::number(n.FFS_G) + u'/' + QString::number(std::max(0, n.FFS_U));
      if (n.Warnung) info << (n.WarnDatum.isEmpty() ? QStringLiteral("(w)") : QStringLiteral("[W]"));
      if (!n.FABemerkung.trimmed().isEmpty()) info << QStringLiteral("(B)");
      if (n.Hochrechnung != 0) info << QStringLiteral("Jg. ") + QString::number(-n.Hochrechnung);
      set(ci, 4 + f, info.join(u'\n'));
      set(cg, 4 + f, NotenText(n));
    }
  }
  // Display: headers centred, grade cells coloured, periods shaded in pairs,
  // a period that does not count grey.
  for (int r = 0; r < nZeilen; ++r)
    for (int c = 0; c < nSpalten; ++c) {
      kib::GridCell& cell = u.Grid.rows[r][c];
      if (r < 4 && c > 0) cell.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
      if (r >= 4 && c > 0 && c % 2 == 0) cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
      if (r >= 4 && c > 0) {
        // Periods are shaded in pairs: the second, fourth and later periods (columns 3/4, 7/8 and
        // so on) get the alternating colour.
        const bool schattiert = c % 4 == 0 || c % 4 == 3;
        cell.background = schattiert && wechselFarbe.isValid() ? wechselFarbe : QColor(Qt::white);
      }
      if (r >= 4 && c > 0 && c % 2 == 0 && !cell.text.isEmpty()) {
        QColor v, h;
        NotenZellFarben(cell.text, v, h);
        if (v.isValid()) cell.foreground = v;
        if (cell.text.startsWith(u'!')) cell.background = kGelb;
      }
      // A period marked "[-]" in row 3 greys its grade cells. This comes last, so it overrides the
      // yellow of a warning.
      if (c > 0 && c % 2 == 0 && r >= 4 && u.Grid.rows[3][c].text.contains(QLatin1String("[-]")))
        cell.background = kLupeGrau;
    }
  return u;
}

// --- course choices ----------------------------------------------------------------------

kib::GridTable KurswahlTabelle(TDMKib& dm, int schuelerID) {
  QList<QStringList> rows{{QStringLiteral("#"), QStringLiteral("1. W."), QStringLiteral("2. W."),
                           QStringLiteral("3. W."), QStringLiteral("Zuw."), QStringLiteral("Fix."),
                           QStringLiteral("Art"), QStringLiteral("Fach")}};
  kib::Dataset q;
  // With no open connection, or a failed query, only the header row is returned.
  if (dm.conKib.isOpen() && dm.OpenQryKib(QStringLiteral("KursWahlen"), QStringLiteral("Schueler_ID = ?1"),
                                          QStringLiteral("KursFach"), q, {schuelerID})) {
    int nr = 0;
    for (q.first(); !q.eof(); q.next()) {
      // Course IDs of 0 or below give empty cells. Other IDs are resolved to the course short
      // name.
      auto kurs = [&q](const char* feld) {
        const int id = q.value(QString::fromLatin1(feld)).toInt();
        return id > 0 ? GetKursKurzBezByID(id) : QString();
      };
      rows << QStringList{QString::number(++nr),
                          kurs("W1"),
                          kurs("W2"),
                          kurs("W3"),
                          kurs("ZW"),
                          q.value(QStringLiteral("Fixiert")).toString(),
                          q.value(QStringLiteral("KursArt")).toString(),
                          q.value(QStringLiteral("KursFach")).toString()};
    }
  }
  return kib::GridTable::FromTexts(rows, true);
}

// --- remarks ----------------------------------------------------------------------------

QList<TBemerkungsZeile> BemerkungsZeilen(const tSchuelerLeistungsdaten& ld, const QString& titel,
                                         const QString& benutzer, const QString& zeit) {
  const QString arial = QStringLiteral("Arial"), courier = QStringLiteral("Courier");
  QList<TBemerkungsZeile> perioden;
  for (int i = 0; i < ld.AnzahlLA; ++i) {
    const taSLeistungsDaten& la = ld.LD[i];
    // A period with no remarks at all contributes no lines.
    if (la.ZeugnisBem.isEmpty() && la.AuSBem.isEmpty() && la.AUEBem.isEmpty()) continue;
    perioden << TBemerkungsZeile{QString(), arial, Qt::black, 10};
    // Each period opens with a blank line and a blue heading "school year / period / class / class
    // teacher". After that, each non-empty remark follows as a green heading and black text.
    perioden << TBemerkungsZeile{
        QStringList{GetSchuljahrText(la.Jahr), AbschnittName(la.Abschnitt), la.Klasse, la.KLehrer}.join(
            QStringLiteral(" / ")),
        arial, kBlau, 12};
    const std::pair<const char*, QString> teile[] = {
        {"Zeugnisbemerkung", la.ZeugnisBem},
        {"Bemerkung zum Arbeits- und Sozialverhalten", la.AuSBem},
        {"Bemerkung zum ausserunterrichtlichen Engagement in der Schule", la.AUEBem}};
    for (const auto& [kopf, text] : teile) {
      if (text.isEmpty()) continue;
      perioden << TBemerkungsZeile{QString::fromUtf8(kopf), arial, kGruen, 12};
      perioden << TBemerkungsZeile{text, arial, Qt::black, 10};
    }
  }
  // Without any remark the result is empty, with no title block either.
  if (perioden.isEmpty()) return {};
  QList<TBemerkungsZeile> out;
  out << TBemerkungsZeile{QString(), arial, Qt::black, 10};
  out << TBemerkungsZeile{titel, arial, kGruen, 14};
  // Courier keeps "Datum / Zeit: " and "Benutzer    : " aligned, since both labels have the same
  // width.
  out << TBemerkungsZeile{QStringLiteral("Datum / Zeit: ") + zeit, courier, kBlau, 12};
  out << TBemerkungsZeile{QStringLiteral("Benutzer    : ") + benutzer, courier, kBlau, 12};
  out << TBemerkungsZeile{QString(), arial, Qt::black, 10};
  out << TBemerkungsZeile{QStringLiteral("Bemerkungen:"), arial, kBlau, 12};
  return out + perioden;
}

QString LeistungsdatenExportDatei(const QString& tempPfad, const QString& name, int seite) {
  QString n = name;
  n.replace(u'.', u'_');
  // Whatever the name holds, the file stays in the temporary folder.
  static const QRegularExpression verboten(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
  // Path separators, drive colons, wildcard characters, quotes and control characters all become
  // '_'. An empty name becomes "_".
  n.replace(verboten, QStringLiteral("_"));
  if (n.isEmpty()) n = QStringLiteral("_");
  QString pfad = tempPfad;
  if (!pfad.isEmpty() && !pfad.endsWith(u'/')) pfad += u'/';
  // For example, tempPfad "/tmp", name "a.b" and page 1 give "/tmp/a_b_1_Leistungsdaten.xlsx". An
  // empty tempPfad gives a bare file name.
  return pfad + n + u'_' + QString::number(seite) + QStringLiteral("_Leistungsdaten.xlsx");
}
