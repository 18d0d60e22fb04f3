/*
 * Writes the optimisation protocol of one run as an HTML page. Kopf replaces the file: it writes
 * the page head and the first table through a QSaveFile. Parameter, Inhalt and the move, course
 * and choice tables append further tables, Zeile appends single lines, and Fuss appends the footer
 * frame last. All of them share the file name and m_aktiv. m_aktiv starts true only for a
 * non-empty name, Kopf resets it to the outcome of writing the head, and while it is false the
 * tables, lines and footer write nothing. Kopf must therefore run first; a call before it would be
 * lost when the file is replaced.
 */
#include "optimisation/OptimisationProtocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include "core/base/FileAccess.h"
#include "core/base/NumberDateUtils.h"
#include "core/output/HtmlPages.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"

namespace {

// The back-to-top link points at the "Top" anchor that Kopf writes into the title. It is appended
// after each table written with nachOben.
const QString kNachOben = QStringLiteral("[<a id = \"n_o\" href=\"#Top\">nach oben</a>]");

QString Zahl(int wert) { return Int64ToStrEmpty0(wert); }

// IDs of 0 or below give an empty cell without a lookup.
QString KurzBez(int kursID) { return kursID > 0 ? GetKursKurzBezByID(kursID) : QString(); }

// A cell holding a link to an in-page anchor (S1, S2, ..., A, B in Inhalt). It is passed through
// HtmlMarkupCell rather than as plain cell text.
QString Link(const QString& anker, const QString& text) {
  return HtmlMarkupCell(QStringLiteral("<a href=\"#") + anker + QStringLiteral("\">") + text + QStringLiteral("</a>"));
}

}  // namespace

TOptProtokoll::TOptProtokoll(const QString& datei, const QString& iniPath)
    : m_datei(datei), m_iniPath(iniPath), m_aktiv(!datei.isEmpty()) {}

void TOptProtokoll::Tabelle(const QList<QStringList>& zeilen, bool kopfZeile, const QList<int>& rechts,
                            const QString& zeile1, const QString& zeile2, bool nachOben, bool neu) {
  if (!m_aktiv) return;
  THtmlColumns rechtsbuendig;
  // Column indexes that HtmlTableCell aligns to the right.
  for (int c : rechts) rechtsbuendig.insert(c);
  // Shared by the new-page path and the append path. It reports whether the stream was still in
  // order after the flush, and only the new-page path uses that result.
  auto schreibe = [&](QIODevice& f) {
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    // The lines above the table go through the umlaut encoding only, so they may carry markup such
    // as "<h2>". The cells below go through HtmlTableCell.
    WriteHtmlLine(out, HtmlEncodeUmlauts(zeile1));
    WriteHtmlLine(out, HtmlEncodeUmlauts(zeile2));
    out << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\">\n";
    for (int r = 0; r < zeilen.size(); ++r) {
      out << "<tr>\n";
      const QStringList& zeile = zeilen.at(r);
      for (int c = 0; c < zeile.size(); ++c)
        out << HtmlTableCell(zeile.at(c), c, kopfZeile && r == 0, {}, rechtsbuendig) << '\n';
      out << "</tr>\n";
    }
    out << "</table>\n";
    if (nachOben) WriteHtmlLine(out, HtmlEncodeUmlauts(kNachOben));
    out.flush();
    return out.status() == QTextStream::Ok;
  };

  if (neu) {
    // The page is replaced as a whole. A page whose head could not be
    // written is not continued: the lines would land in the last run's page.
    const QByteArray kopf = HtmlFrameText(m_iniPath, QStringLiteral("HeaderCSS.Htm"));
    QSaveFile f(m_datei);
    // The steps run in order and stop at the first failure: open, write all of the head, write the
    // table, commit. Without a commit the QSaveFile leaves the earlier file untouched, and m_aktiv
    // ends false.
    m_aktiv = OpenWholeFile(f, FileAccessPermissions(FileAccessFor(m_datei))) && f.write(kopf) == kopf.size() &&
              schreibe(f) && f.commit();
    return;
  }
  // Tables are appended in place, so a large run does not copy the growing
  // page once per table.
  QFile f(m_datei);
  // If the file cannot be opened for appending, the table is skipped silently and m_aktiv stays as
  // it was.
  if (OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append, FileAccessFor(m_datei))) schreibe(f);
}

void TOptProtokoll::Kopf() {
  // Without a file name nothing happens, and m_aktiv keeps the false value set in the constructor.
  if (m_datei.isEmpty()) return;
  // Makes sure the page's folder exists before the head is saved.
  CreateDataFolder(QFileInfo(m_datei).absolutePath());
  // Set true so that Tabelle does not return early after an earlier failure. Tabelle then sets it
  // to the outcome of this write.
  m_aktiv = true;
  Tabelle({{QStringLiteral("Datum"), GetDateStr()},
           {QStringLiteral("Zeit"), GetTimeStr(false)},
           {QStringLiteral("Benutzer"), GetBenutzerName()}},
          true, {}, QStringLiteral("<a name=\"Top\"></a><h1>Kursoptimierung</h1>"), QString(), true, true);
}

void TOptProtokoll::Parameter(bool ueberfuellteUmverteilen, bool zuWenigUmverteilen) {
  auto jaNein = [](bool b) { return b ? QStringLiteral("ja") : QStringLiteral("nein"); };
  Tabelle({{QString::fromUtf8("überfüllte Kurse umverteilen"), jaNein(ueberfuellteUmverteilen)},
           {QString::fromUtf8("Kurse mit zuwenig Wünschen umverteilen"), jaNein(zuWenigUmverteilen)}},
          true, {}, QStringLiteral("<hr><h2>Parameter</h2>"), QString(), true, false);
}

void TOptProtokoll::Inhalt(bool ueberfuellteUmverteilen) {
  QList<QStringList> zeilen;
  // Steps are numbered from 1 in the order added, so the optional step moves the later ones. When
  // ueberfuellteUmverteilen is false, "Alle Kurswahlen mit nur einem Wunsch zuweisen" links to S3
  // instead of S4, and the step sections must be numbered the same way.
  int n = 1;
  auto schritt = [&](const QString& text) {
    zeilen.append({Link(QStringLiteral("S") + QString::number(n), text)});
    ++n;
  };
  schritt(QStringLiteral("Erstwünsche in Zuweisungen umwandeln"));
  schritt(QStringLiteral("Optimierung"));
  if (ueberfuellteUmverteilen) schritt(QStringLiteral("Überfüllte Kurse umverteilen"));
  schritt(QStringLiteral("Alle Kurswahlen mit nur einem Wunsch zuweisen"));
  // The two closing sections use fixed anchors, whatever the number of steps.
  zeilen.append({Link(QStringLiteral("A"), QStringLiteral("Auswertung Kurse"))});
  zeilen.append({Link(QStringLiteral("B"), QStringLiteral("Auswertung Kurswahlen"))});
  // One column, no header row and no back-to-top link.
  Tabelle(zeilen, false, {}, QStringLiteral("<hr><h2>Auswahl</h2>"), QString(), false, false);
}

void TOptProtokoll::Zeile(const QString& text) {
  if (!m_aktiv) return;
  QString zeile = text;
  // An empty text becomes a line break. Any text starting with "-" is replaced entirely by a rule,
  // so "---" and "- Schritt" both give "<hr>".
  if (zeile.isEmpty())
    zeile = QStringLiteral("</br>");
  else if (zeile.startsWith(QLatin1Char('-')))
    zeile = QStringLiteral("<hr>");
  AppendHtmlLine(zeile, m_datei);
}

void TOptProtokoll::UmwahlTabelle(const QString& rangText, const QList<TOptUmwahl>& umwahlen) {
  const QString titel = QStringLiteral("<h3>") + rangText + QStringLiteral("</h3>");
  // With no move, only the title and "keine" are written, through Zeile, which itself returns when
  // the writer is inactive.
  if (umwahlen.isEmpty()) {
    Zeile(titel);
    Zeile(QStringLiteral("keine </br>"));
    return;
  }
  QList<QStringList> zeilen;
  // One header row plus one row per move.
  zeilen.reserve(umwahlen.size() + 1);
  zeilen.append({QStringLiteral("Kurs"), QStringLiteral("Zuw."), QStringLiteral("Dif."), QStringLiteral("min."),
                 QStringLiteral("max."), QStringLiteral("Kl."), QStringLiteral("Nachname"), QStringLiteral("Vorname"),
                 QStringLiteral("1. W"), QStringLiteral("2. W"), QStringLiteral("3. W"), QStringLiteral("alt"),
                 QStringLiteral("Zuw.")});
  for (const TOptUmwahl& u : umwahlen) zeilen.append(UmwahlFelder(u));
  // Columns 1 to 4 (Zuw., Dif., min., max.) are aligned right.
  Tabelle(zeilen, true, {1, 2, 3, 4}, QStringLiteral("<hr>"), titel, true, false);
}

void TOptProtokoll::KursTabelle(const QString& titel, const QList<tKursDaten>& kurse) {
  if (kurse.isEmpty()) {
    Zeile(titel);
    Zeile(QStringLiteral("keine </br>"));
    return;
  }
  QList<QStringList> zeilen;
  zeilen.reserve(kurse.size() + 1);
  zeilen.append({QStringLiteral("#"), QStringLiteral("Bez."), QStringLiteral("Zuw."), QStringLiteral("Dif."),
                 QStringLiteral("1. W"), QStringLiteral("2. W"), QStringLiteral("3. W"), QStringLiteral("min."),
                 QStringLiteral("max.")});
  for (const tKursDaten& k : kurse) {
    zeilen.append({Zahl(k.ID), k.KurzBez, Zahl(k.Summen.ZW), Zahl(k.Summen.Differenz), Zahl(k.Summen.W1),
                   Zahl(k.Summen.W2), Zahl(k.Summen.W3), Zahl(k.Min), Zahl(k.Max)});
  }
  // Every column except the short name (Bez.) is aligned right.
  Tabelle(zeilen, true, {0, 2, 3, 4, 5, 6, 7, 8}, QStringLiteral("<hr>"), titel, true, false);
}

void TOptProtokoll::WahlTabelle(const QString& titel, const QList<TKursWahl>& wahlen, const QList<int>& auswahl) {
  // Checked early so that no course short names are looked up for the choices when nothing would
  // be written.
  if (!m_aktiv) return;
  if (auswahl.isEmpty()) {
    Zeile(titel);
    Zeile(QStringLiteral("keine </br>"));
    return;
  }
  QList<QStringList> zeilen;
  zeilen.reserve(auswahl.size() + 1);
  zeilen.append({QStringLiteral("#"), QStringLiteral("Kl."), QStringLiteral("Nachname"), QStringLiteral("Vorname"),
                 QStringLiteral("Zuw."), QStringLiteral("1. W"), QStringLiteral("2. W"), QStringLiteral("3. W"),
                 QStringLiteral("Umw."), QStringLiteral("Zuw. alt")});
  int nr = 0;
  for (int k : auswahl) {
    // `auswahl` holds positions into `wahlen`, and `nr` numbers the rows from 1 whatever those
    // positions are.
    const TKursWahl& w = wahlen.at(k);
    ++nr;
    zeilen.append({QString::number(nr), w.Schueler.Klasse, w.Schueler.Nachname, w.Schueler.Vorname,
                   KurzBez(w.Wuensche.ZW), KurzBez(w.Wuensche.W1), KurzBez(w.Wuensche.W2), KurzBez(w.Wuensche.W3),
                   Zahl(w.Umwahlen), KurzBez(w.ZuwAlt)});
  }
  // The number column and the course and count columns are aligned right, while class and names
  // stay left.
  Tabelle(zeilen, true, {0, 4, 5, 6, 7, 8, 9}, QStringLiteral("<hr>"), titel, true, false);
}

void TOptProtokoll::Fuss() {
  if (!m_aktiv) return;
  const QByteArray text = HtmlFrameText(m_iniPath, QStringLiteral("Footer.Htm"));
  // An empty footer frame opens no file at all.
  if (text.isEmpty()) return;
  QFile out(m_datei);
  if (OpenNoFollow(out, QIODevice::WriteOnly | QIODevice::Append, FileAccessFor(m_datei))) out.write(text);
}
