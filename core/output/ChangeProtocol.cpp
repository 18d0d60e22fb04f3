#include "core/output/ChangeProtocol.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QSaveFile>
#include <utility>

#include "core/base/FileAccess.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/HtmlPages.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "platform/Dataset.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// --- switches ----------------------------------------------------------------

int gGruppenTiefe = 0;
// Counts the resets, so that a guard begun before a reset leaves the levels
// begun after it alone.
unsigned gGruppenGeneration = 0;

QList<bool>& GespeicherteProtokollSchalter() {
  static QList<bool> stack;
  return stack;
}

// --- file ----------------------------------------------------------------------

bool gFehlerGemeldet = false;

QByteArray KopfDerSeite() { return HtmlFrameText(KibDat.IniPath, QStringLiteral("HeaderCSS.htm")); }

void MeldeSchreibfehler(const QString& file) {
  if (gFehlerGemeldet) return;
  gFehlerGemeldet = true;
  ShowTaskDialog(QStringLiteral("Kibano"), QString::fromUtf8("Änderungsprotokoll kann nicht geschrieben werden"),
                 QString::fromUtf8("Der Eintrag konnte nicht in die Datei '") + file +
                     QString::fromUtf8("' geschrieben werden. Die Datei ist von einem anderen Programm "
                                       "geöffnet oder nicht beschreibbar.\n\nWeitere Fehler beim Schreiben "
                                       "des Protokolls werden nicht gemeldet, bis wieder ein Eintrag "
                                       "geschrieben werden konnte."),
                 mtWarning, mbOK);
}

// The date and time of an entry. A bulk operation writes thousands of
// entries within a few seconds, so the text is made once per second (the
// formats come from the locale and are costly to build each time).
const QString& Zeitpunkt() {
  static QDate tag;
  static QTime sekunde;
  static QLocale sprache;
  static QString text;
  const QDateTime jetzt = NowDateTime();
  const QTime zeit = jetzt.time();
  const QTime s(zeit.hour(), zeit.minute(), zeit.second());
  const QDate d = jetzt.date();
  const QLocale locale = UtilsLocale();
  if (text.isEmpty() || d != tag || s != sekunde || locale != sprache) {
    tag = d;
    sekunde = s;
    sprache = locale;
    text = locale.toString(d, ShortDateFormat()) + QStringLiteral(" / ") + locale.toString(s, LongTimeFormat());
  }
  return text;
}

int Kurs(int id) { return id > 0 ? id : 0; }

bool GleicheWuensche(const tKursWuensche& a, const tKursWuensche& b) {
  return Kurs(a.W1) == Kurs(b.W1) && Kurs(a.W2) == Kurs(b.W2) && Kurs(a.W3) == Kurs(b.W3) && Kurs(a.ZW) == Kurs(b.ZW);
}

QString KursName(int id) { return id > 0 ? GetKursKurzBezByID(id) : QString(); }

QString Feld(const kib::Dataset& query, const QString& name) {
  const int c = query.fieldIndex(name);
  return c < 0 ? QString() : query.valueAt(c).toString();
}

int IntFeld(const kib::Dataset& query, const QString& name) {
  const int c = query.fieldIndex(name);
  if (c < 0) return 0;
  bool ok = false;
  const int v = query.valueAt(c).toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

// Entries of the bulk operation running, not yet written.
constexpr int kGruppenPuffer = 1000;
static QStringList gPuffer;
// Open ProtocolTransaction levels: their entries wait for the commit.
static int gHalteTiefe = 0;

static bool ZeilenAnhaengen(const QStringList& lines) {
  const QString file = ProtokollDateiName();
  if (file.isEmpty() || !QFileInfo::exists(file)) return false;
  if (IsFileLocked(file, QString(), false)) return false;
  return AppendHtmlLines(lines, file);
}

// The entries (seven lines each) go in with one opening of the file, all or
// none, so a failure leaves no half entry.
static bool SchreibeEintraege(const QString& file, const QStringList& eintraege) {
  if (!CreateProtokollDatei() || !ZeilenAnhaengen(eintraege)) {
    MeldeSchreibfehler(file);
    return false;
  }
  gFehlerGemeldet = false;
  return true;
}

static bool SchreibePuffer() {
  if (gPuffer.isEmpty()) return true;
  const QStringList eintraege = std::exchange(gPuffer, {});
  const QString file = ProtokollDateiName();
  if (file.isEmpty()) return true;
  return SchreibeEintraege(file, eintraege);
}

// --- bulk operations -----------------------------------------------------------

bool GruppenProzessAktiv() { return gGruppenTiefe > 0; }

void BeginGruppenProzess() { ++gGruppenTiefe; }

void EndGruppenProzess() {
  if (gGruppenTiefe > 0) --gGruppenTiefe;
  if (gGruppenTiefe == 0 && gHalteTiefe == 0) SchreibePuffer();
}

void ResetGruppenProzess() {
  gGruppenTiefe = 0;
  ++gGruppenGeneration;
  SchreibePuffer();
}

TGruppenProzess::TGruppenProzess() : m_generation(gGruppenGeneration) { BeginGruppenProzess(); }

TGruppenProzess::~TGruppenProzess() {
  if (m_generation == gGruppenGeneration) EndGruppenProzess();
}

// --- entries of a database transaction ------------------------------------------

ProtocolTransaction::ProtocolTransaction(QString abbruchZeile)
    : m_abbruchZeile(std::move(abbruchZeile)), m_start(gPuffer.size()) {
  ++gHalteTiefe;
}

void ProtocolTransaction::Uebernehmen() {
  if (!m_offen) return;
  m_offen = false;
  --gHalteTiefe;
  if (gHalteTiefe == 0 && !GruppenProzessAktiv()) SchreibePuffer();
}

ProtocolTransaction::~ProtocolTransaction() {
  if (!m_offen) return;
  m_offen = false;
  --gHalteTiefe;
  // A ResetGruppenProzess in between may have written the buffer already.
  if (gPuffer.size() > m_start) gPuffer.resize(m_start);
  if (!m_abbruchZeile.isEmpty()) AddProtokollEintrag(m_abbruchZeile);
  if (gHalteTiefe == 0 && !GruppenProzessAktiv()) SchreibePuffer();
}

// --- suspension ----------------------------------------------------------------

void SuspendProtokoll() {
  GespeicherteProtokollSchalter().append(KibDat.Protokollieren);
  KibDat.Protokollieren = false;
}

void RestoreProtokoll() {
  auto& stack = GespeicherteProtokollSchalter();
  if (stack.isEmpty()) return;
  KibDat.Protokollieren = stack.takeLast();
}

// --- file ------------------------------------------------------------------------

QString ProtokollDateiName() {
  if (KibDat.ProtPath.isEmpty()) return QString();
  const QString name = KibDat.ProtDatei.isEmpty() ? QStringLiteral("Prot.html") : KibDat.ProtDatei;
  return QDir(KibDat.ProtPath).filePath(name);
}

bool CreateProtokollDatei() {
  const QString file = ProtokollDateiName();
  if (file.isEmpty()) return false;
  // A link at the name is no protocol: it is replaced by a new one.
  if (QFileInfo::exists(file) && !QFileInfo(file).isSymLink()) return true;
  // The folder tree is made at start-up; a folder removed since then is made
  // again rather than losing the protocol.
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
  QByteArray text = KopfDerSeite();
  const char* const kopf[] = {"<H2>Kibano</H2>",
                              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\">",
                              "<tr>",
                              "<th>Datum / Zeit</th>",
                              "<th>Sj.</th>",
                              "<th>A.</th>",
                              "<th>Aktion</th>",
                              "<th>Benutzer</th>",
                              "</tr>"};
  for (const char* line : kopf) text.append(line).append('\n');
  // Written whole or not at all: a half-made head would stay for good.
  return WriteFileWhole(file, text, FileAccessPermissions(TFileAccess::Shared));
}

bool AddProtokollZeile(const QString& line) { return ZeilenAnhaengen(QStringList{line}); }

bool ProtocolTakesEntries() { return KibDat.Protokollieren; }

bool AddProtokollEintrag(const QString& text) {
  if (!ProtocolTakesEntries()) return true;
  // No folder tree (tools, tests): ProtokollDateiName is empty exactly then.
  if (KibDat.ProtPath.isEmpty()) return true;
  // The user is the same for thousands of entries: escaped once.
  static QString benutzer, benutzerZelle;
  const QString name = GetBenutzerName();
  if (benutzerZelle.isEmpty() || name != benutzer) {
    benutzer = name;
    benutzerZelle = ProtocolCellText(name);
  }
  // Seven lines, one per cell; made in one piece, as a bulk operation makes
  // thousands of them.
  const QString& time = Zeitpunkt();
  QString eintrag;
  eintrag.reserve(96 + time.size() + text.size() + text.size() / 8 + benutzerZelle.size());
  eintrag += u"<tr>\n<td>"_s;
  eintrag += time;
  eintrag += u"</td>\n<td>"_s;
  eintrag += QString::number(KibDat.SchulDaten.Schuljahr);
  eintrag += u"</td>\n<td>"_s;
  eintrag += QString::number(KibDat.SchulDaten.Abschnitt);
  eintrag += u"</td>\n<td>"_s;
  AppendProtocolCellText(eintrag, text);
  eintrag += u"</td>\n<td>"_s;
  eintrag += benutzerZelle;
  eintrag += u"</td>\n</tr>"_s;
  // A bulk operation protocols thousands of records: their entries are
  // written together when it ends (or every kGruppenPuffer entries), not
  // each with its own opening of the file.
  // Entries of an open transaction wait for its end however many they are.
  if (GruppenProzessAktiv() || gHalteTiefe > 0) {
    gPuffer.append(eintrag);
    if (gHalteTiefe == 0 && gPuffer.size() >= kGruppenPuffer) return SchreibePuffer();
    return true;
  }
  return SchreibeEintraege(ProtokollDateiName(), QStringList{eintrag});
}

// One pass over the text, the runs between two special characters copied
// whole: a bulk operation writes thousands of entries.
void AppendProtocolCellText(QString& out, QStringView text) {
  const QChar* const data = text.data();
  const qsizetype n = text.size();
  qsizetype from = 0;
  for (qsizetype i = 0; i < n; ++i) {
    QLatin1StringView ersatz;
    qsizetype weiter = i + 1;
    switch (data[i].unicode()) {
      case u'<':
        ersatz = QLatin1StringView("&lt;");
        break;
      case u'>':
        ersatz = QLatin1StringView("&gt;");
        break;
      case u'&':
        ersatz = QLatin1StringView("&amp;");
        break;
      case u'"':
        ersatz = QLatin1StringView("&quot;");
        break;
      // An entry is seven lines, one per cell: a line break inside data (a
      // name, a note pasted from elsewhere) would split the entry, so it
      // becomes a space; "\r\n" is one break.
      case u'\r':
        if (weiter < n && data[weiter] == u'\n') ++weiter;
        ersatz = QLatin1StringView(" ");
        break;
      case u'\n':
      case 0x0B:
      case 0x0C:
      case 0x85:
      case 0x2028:
      case 0x2029:
        ersatz = QLatin1StringView(" ");
        break;
      default:
        continue;
    }
    out.append(data + from, i - from);
    out.append(ersatz);
    from = weiter;
    i = weiter - 1;
  }
  out.append(data + from, n - from);
}

QString ProtocolCellText(QStringView text) {
  QString out;
  out.reserve(text.size() + 16);
  AppendProtocolCellText(out, text);
  return out;
}

void ResetProtokollFehlerMeldung() { gFehlerGemeldet = false; }

// --- course-choice rows ------------------------------------------------------------

QString GetSchuelerText(const tSchueler& schueler) {
  return schueler.Klasse + QStringLiteral(", ") + schueler.Nachname + QStringLiteral(", ") + schueler.Vorname;
}

QString GetSchuelerTextFromQuery(const kib::Dataset& query) {
  return Feld(query, QStringLiteral("Klasse")) + QStringLiteral(", ") + Feld(query, QStringLiteral("Nachname")) +
         QStringLiteral(", ") + Feld(query, QStringLiteral("Vorname"));
}

QString GetKursWuenscheText(const tKursWuensche& w) {
  // Written for every changed row of a bulk process: one string, no list.
  QString text;
  text.reserve(48);
  text += u" ["_s;
  const int ids[] = {w.W1, w.W2, w.W3, w.ZW};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += u", "_s;
    if (ids[i] > 0) text += GetKursKurzBezByID(ids[i]);
  }
  text += u']';
  return text;
}

QString GetKursWahlTextFromQuery(const kib::Dataset& query) {
  tKursWuensche w;
  w.W1 = IntFeld(query, QStringLiteral("W1"));
  w.W2 = IntFeld(query, QStringLiteral("W2"));
  w.W3 = IntFeld(query, QStringLiteral("W3"));
  w.ZW = IntFeld(query, QStringLiteral("ZW"));
  return GetSchuelerTextFromQuery(query) + GetKursWuenscheText(w);
}

void ProtokollKursWahlAenderung(int altKursID, int neuKursID, const QString& was, const tSchueler& schueler) {
  QString alt = KursName(altKursID);
  QString neu = KursName(neuKursID);
  if (alt == neu) return;
  if (alt.isEmpty()) alt = QStringLiteral("X");
  if (neu.isEmpty()) neu = QStringLiteral("X");
  AddProtokollEintrag(QString::fromUtf8("Kurswahlen: Änderung: ") + was + QStringLiteral(": ") +
                      GetSchuelerText(schueler) + QStringLiteral(": ") + alt + QStringLiteral(" -> ") + neu);
}

// Deletions and new records name the pupil too: without it the row does not
// say whose choice it was.
void ProtokollKursWahlLoeschung(const tSchueler& schueler, const tKursWuensche& wuensche) {
  AddProtokollEintrag(QString::fromUtf8("Kurswahlen: Löschung: ") + GetSchuelerText(schueler) +
                      GetKursWuenscheText(wuensche));
}

void ProtokollKursWahlNeuaufnahme(const tSchueler& schueler, const tKursWuensche& wuensche) {
  AddProtokollEintrag(QStringLiteral("Kurswahlen: Neuaufnahme: ") + GetSchuelerText(schueler) +
                      GetKursWuenscheText(wuensche));
}

void ProtokollKursWahl(const tSchueler& schueler, const tKursWuensche& alt, const tKursWuensche& neu, int mode) {
  if (GleicheWuensche(alt, neu)) return;
  switch (mode) {
    case 0:
      ProtokollKursWahlLoeschung(schueler, alt);
      break;
    case 1:
      ProtokollKursWahlAenderung(alt.W1, neu.W1, QStringLiteral("1. Wunsch"), schueler);
      ProtokollKursWahlAenderung(alt.W2, neu.W2, QStringLiteral("2. Wunsch"), schueler);
      ProtokollKursWahlAenderung(alt.W3, neu.W3, QStringLiteral("3. Wunsch"), schueler);
      ProtokollKursWahlAenderung(alt.ZW, neu.ZW, QStringLiteral("Zuweisung"), schueler);
      break;
    case 2:
      ProtokollKursWahlNeuaufnahme(schueler, neu);
      break;
    default:
      break;
  }
}
