#include "teaching/LessonFileImport.h"

#include <QHash>
#include <QSet>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>

#include "core/base/TextUtils.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/RowReaders.h"
#include "teaching/LessonHelpers.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"

using namespace Qt::Literals::StringLiterals;

namespace {

int IntOr0(const QString& text) {
  bool ok = false;
  const int v = TrimText(text).toInt(&ok);
  return ok ? v : 0;
}

QString HoursText(int h) { return h == -1 ? QString() : QString::number(h); }

QString NumberOrEmpty(int v) { return v == 0 ? QString() : QString::number(v); }

QString LineError(qsizetype index, const QString& why) {
  return u"Zeile "_s + QString::number(index + 1) + u": "_s + why;
}

}  // namespace

bool IsShown(const QString& code, const QString& shownList) {
  if (shownList == u" " || shownList == u" ;") return true;
  if (code.isEmpty()) return false;
  return IsItemInList(code, shownList, false, u";"_s);
}

// --- Kurse.Dat -------------------------------------------------------------------

namespace {

// A line of the lesson variant has 14 fields, 15 with an additional
// teacher; a class-lesson line of another program may end after field 12,
// the last one the import needs besides the additional teacher's.
constexpr int kKurseDatFelderMin = 12;
constexpr int kKurseDatFelderMax = 15;

// The planning data's subjects, classes and teachers by their codes, built
// once per file: a file of 100,000 lines in a school of thousands of
// classes would otherwise walk the lists once per line and code. Each
// look-up answers as GetFachIDByKrz, FindKlasseByKrz and IsLehrerKrz do.
struct KnownCodes {
  DicTextIndex<tFach> faecher{KibDat.dicFaecher, [](const tFach& f) { return f.FachKrz; }};
  DicTextIndex<tKlasse> klassen{KibDat.dicKlassen, [](const tKlasse& k) { return k.Kuerzel; }};
  DicTextIndex<tLehrer> lehrer{KibDat.dicLehrer, [](const tLehrer& l) { return l.Kuerzel; }};

  int FachID(const QString& krz) const {
    const tFach* f = faecher.find(krz);
    return f ? f->ID : -1;
  }
};

// A shown list as IsShown reads it, split once: the window's list of
// thousands of classes is not searched again for every line.
class ShownCodes {
 public:
  explicit ShownCodes(const QString& shownList) : m_alle(shownList == u" " || shownList == u" ;") {
    if (m_alle) return;
    for (const QString& e : shownList.split(u';')) m_codes.insert(UpperStr(e));
  }
  bool contains(const QString& code) const {
    if (m_alle) return true;
    return !code.isEmpty() && m_codes.contains(UpperStr(code));
  }

 private:
  bool m_alle;
  QSet<QString> m_codes;
};

// What a line names that the planning data does not know: a class, a
// teacher, an additional teacher (empty fields are no fault).
void UnknownCodes(const KnownCodes& codes, const QString& klasse, const QString& lehrer, const QString& zusatzkraft,
                  QStringList& gruende) {
  if (!klasse.isEmpty() && !codes.klassen.find(klasse)) gruende << u"Klasse '"_s + klasse + u"' unbekannt"_s;
  if (!lehrer.isEmpty() && !codes.lehrer.find(lehrer)) gruende << u"Lehrkraft '"_s + lehrer + u"' unbekannt"_s;
  if (!zusatzkraft.isEmpty() && !codes.lehrer.find(zusatzkraft))
    gruende << u"Zusatzkraft '"_s + zusatzkraft + u"' unbekannt"_s;
}

}  // namespace

QList<ImportedLesson> ReadKurseDatUV(const QStringList& lines, bool nurAbschnitt, int schuljahr, int abschnitt,
                                     const QString& sichtbareFaecher, const QString& sichtbareKlassen,
                                     QStringList* fehler) {
  const QString sep = u"|"_s;
  const KnownCodes codes;
  const ShownCodes faecherGezeigt(sichtbareFaecher), klassenGezeigt(sichtbareKlassen);
  QList<ImportedLesson> out;
  for (qsizetype nr = 0; nr < lines.size(); ++nr) {
    const QString& line = lines.at(nr);
    if (TrimText(line).isEmpty()) continue;
    const QStringList f = line.split(sep);
    auto field = [&f](int n) { return f.value(n - 1); };
    auto bad = [&](const QString& why) {
      if (fehler) *fehler << LineError(nr, why);
    };
    const QString art = field(11);
    // The header names its columns; field 11 is the column's name.
    if (art.compare(u"Klassenunterricht"_s, Qt::CaseInsensitive) == 0) continue;
    // A "|" inside a value shifts every field after it: such a line is
    // named, never read with its fields out of place.
    if (f.size() > kKurseDatFelderMax) {
      bad(u"zu viele Felder ("_s + QString::number(f.size()) + u" statt höchstens "_s +
          QString::number(kKurseDatFelderMax) + u")"_s);
      continue;
    }
    if (art == u"N") continue;  // a course lesson: derived from the courses
    if (f.size() < kKurseDatFelderMin) {
      bad(u"zu wenige Felder"_s);
      continue;
    }
    if (art != u"J") {
      bad(u"Feld 11 (Klassenunterricht) ist weder \"J\" noch \"N\""_s);
      continue;
    }
    if (field(2).isEmpty()) {
      bad(u"keine Klasse"_s);
      continue;
    }
    QStringList gruende;
    const int fachID = codes.FachID(field(6));
    if (fachID == -1) gruende << u"Fach '"_s + field(6) + u"' unbekannt"_s;
    UnknownCodes(codes, field(2), field(10), field(15), gruende);
    // An empty hours field is read as 0, as the lines of unset hours are
    // written empty.
    const std::optional<int> stunden = LessonHoursFromText(field(8), 0);
    if (!stunden) gruende << InvalidHoursReason(u"Wochenstunden"_s, field(8));
    std::optional<int> stundenZK = -1;
    if (!field(15).isEmpty()) {
      stundenZK = LessonHoursFromText(field(14), 0);
      if (!stundenZK) gruende << InvalidHoursReason(u"Wochenstunden der Zusatzkraft"_s, field(14));
    }
    if (!gruende.isEmpty()) {
      bad(gruende.join(u", "_s));
      continue;
    }
    ImportedLesson l;
    l.Schuljahr = IntOr0(field(3));
    l.Abschnitt = IntOr0(field(4));
    if (nurAbschnitt && (l.Schuljahr != schuljahr || l.Abschnitt != abschnitt)) continue;
    tUnterricht& ud = l.UD;
    ud.Art = u'K';
    ud.Fach_ID = fachID;
    ud.Klasse = field(2);
    ud.Kursart = field(7);
    ud.KursartAllg = GetKursartAllgByKrz(ud.Kursart);
    ud.VorherAbgeschl = field(12) == u"J";
    ud.Fachlehrer = field(10);
    ud.Wochenstunden = *stunden;
    ud.Zusatzkraft = field(15);
    ud.WochenstdZusatzkraft = *stundenZK;
    // The file has no report flag; a lesson off the report would drop the
    // subject from the report cards at the next synchronisation.
    ud.AufZeugnis = true;
    if (!faecherGezeigt.contains(GetFachKrzByID(ud.Fach_ID)) || !klassenGezeigt.contains(ud.Klasse)) continue;
    out << l;
  }
  return out;
}

QString UVImportAuswahlTitel() { return u"Unterrichtsdaten wählen"_s; }

QString KurseDatAuswahlKopf() { return u"Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;E.;Sj.;LA"_s; }

QString KurseDatAuswahlZeile(const ImportedLesson& l) {
  const tUnterricht& ud = l.UD;
  return QStringList{ud.Klasse,
                     GetFachKrzByID(ud.Fach_ID),
                     ud.Kursart,
                     ud.Fachlehrer,
                     HoursText(ud.Wochenstunden),
                     ud.Zusatzkraft,
                     HoursText(ud.WochenstdZusatzkraft),
                     ud.VorherAbgeschl ? u"+"_s : u"-"_s,
                     NumberOrEmpty(l.Schuljahr),
                     NumberOrEmpty(l.Abschnitt)}
      .join(SpaltenTrenner);
}

// --- GPU002.txt --------------------------------------------------------------------

int GpuStunden(const QString& field) { return RoundToIntSaturating(StrToFloatNorm(field)); }

std::optional<int> TimetableHoursField(const QString& field) {
  QString t = field;
  t.remove(u'$');
  qsizetype i = 0;
  while (i < t.size() && (t.at(i) == u' ' || t.at(i) == u'+')) ++i;
  t.remove(0, i);
  const qsizetype blank = t.indexOf(u' ');
  if (blank >= 0) t.truncate(blank);
  if (t.isEmpty()) return 0;
  if (t == u"-1") return -1;
  static const QRegularExpression number(u"^([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"_s);
  if (!number.match(t).hasMatch()) return std::nullopt;
  const int h = GpuStunden(t);
  if (!IsValidLessonHours(h)) return std::nullopt;
  return h;
}

namespace {

struct GpuLine {
  int nummer = 0;
  QString klasse;
  bool empty = true;
};

// The fields of a timetable line the reader takes, each cut out once: the
// plain fields (number, hours flag, hours) as GetTokenNr reads them and the
// quoted ones (class, teacher, subject, group) as GetTokenNrQuoted does.
class GpuFields {
 public:
  GpuFields(const QString& line, const QString& sep) {
    for (const int n : {1, 4, 11}) m_plain[n] = GetTokenNr(n, sep, line);
    for (const int n : {5, 6, 7, 12}) m_quoted[n] = GetTokenNrQuoted(n, sep.at(0), u'"', line);
  }
  const QString& plain(int n) const { return m_plain[n]; }
  const QString& quoted(int n) const { return m_quoted[n]; }

 private:
  std::array<QString, 13> m_plain;
  std::array<QString, 13> m_quoted;
};

tUnterricht ParseGpuLine(const GpuFields& f, const KnownCodes& codes) {
  tUnterricht ud;
  ud.Art = u'K';
  ud.Klasse = f.quoted(5);
  ud.Fachlehrer = f.quoted(6);
  ud.Fach_ID = codes.FachID(f.quoted(7));
  ud.Kursart = u"PUK"_s;
  ud.KursartAllg = u"PUK"_s;
  ud.VorherAbgeschl = false;
  ud.AufZeugnis = true;
  ud.Gruppe = f.quoted(12);
  ud.Memo = QString::number(IntOr0(f.plain(1)));
  // Only lines whose hours field was found readable get here.
  ud.Wochenstunden = IntOr0(f.plain(4)) != 0 ? TimetableHoursField(f.plain(11)).value_or(-1) : -1;
  return ud;
}

// Why a line cannot be taken; empty when it can.
QString GpuLineFault(const QString& line, const QString& sep, const GpuFields& f, const KnownCodes& codes) {
  if (CountTokens(sep, line) < 7) return u"zu wenige Felder"_s;
  QStringList gruende;
  const QString fach = f.quoted(7);
  if (!fach.isEmpty() && codes.FachID(fach) == -1) gruende << u"Fach '"_s + fach + u"' unbekannt"_s;
  UnknownCodes(codes, f.quoted(5), f.quoted(6), QString(), gruende);
  if (IntOr0(f.plain(4)) != 0) {
    const QString stunden = f.plain(11);
    if (!TimetableHoursField(stunden)) gruende << InvalidHoursReason(u"Wochenstunden"_s, stunden);
  }
  return gruende.join(u", "_s);
}

// "Zeilen 3, 7" for the lines of a lesson (indexes from 0, ascending).
QString LinesText(const QList<qsizetype>& zeilen) {
  QStringList nummern;
  for (const qsizetype z : zeilen) nummern << QString::number(z + 1);
  return (zeilen.size() == 1 ? u"Zeile "_s : u"Zeilen "_s) + nummern.join(u", "_s);
}

// Teachers of two lessons of one class and subject that may be one lesson:
// the same teachers, or one side without an additional teacher and the same
// teacher, or one side without a teacher and the same additional teacher.
// Two different teachers are never joined, so nobody's hours vanish.
bool TeachersCompatible(const tUnterricht& a, const tUnterricht& b) {
  const bool sameT = a.Fachlehrer == b.Fachlehrer;
  const bool sameZ = a.Zusatzkraft == b.Zusatzkraft;
  if (sameT && sameZ) return true;
  if ((a.Zusatzkraft.isEmpty() || b.Zusatzkraft.isEmpty()) && sameT) return true;
  if ((a.Fachlehrer.isEmpty() || b.Fachlehrer.isEmpty()) && sameZ) return true;
  return false;
}

void AddHours(int& to, int add) {
  if (add <= 0) return;
  if (to == -1) to = 0;
  to += add;
}

// The lesson numbers of a lesson that takes in others: each number once, in
// the order first met. A set beside the list keeps a lesson that takes in
// thousands of others linear.
class LessonNumbers {
 public:
  void add(const QString& numbers) {
    for (const QString& part : numbers.split(u',')) {
      const QString t = TrimText(part);
      if (t.isEmpty() || m_seen.contains(t)) continue;
      m_seen.insert(t);
      m_list << t;
    }
  }
  QString text() const { return m_list.join(u','); }

 private:
  QSet<QString> m_seen;
  QStringList m_list;
};

}  // namespace

QList<tUnterricht> ReadGPU002UV(const QStringList& lines, const QString& sichtbareFaecher,
                                const QString& sichtbareKlassen, QStringList* fehler) {
  if (lines.isEmpty()) return {};
  const QString sep = DetectSeparator(lines.first());
  const qsizetype n = lines.size();
  const KnownCodes codes;
  const ShownCodes faecherGezeigt(sichtbareFaecher), klassenGezeigt(sichtbareKlassen);
  // The lesson number and class of each line, read once.
  QList<GpuLine> info(n);
  QList<bool> bad(n, false);
  for (qsizetype i = 0; i < n; ++i) {
    if (lines.at(i).isEmpty()) continue;
    const GpuFields felder(lines.at(i), sep);
    const QString fault = GpuLineFault(lines.at(i), sep, felder, codes);
    if (!fault.isEmpty()) {
      bad[i] = true;
      if (fehler) *fehler << LineError(i, fault);
    }
    info[i].empty = false;
    info[i].nummer = IntOr0(felder.plain(1));
    info[i].klasse = felder.quoted(5);
  }
  // A bad line keeps its whole lesson out (the lines of its number around
  // it): the others alone would be another lesson than the file's.
  for (qsizetype i = 0; i < n; ++i) {
    if (!bad.at(i)) continue;
    qsizetype a = i;
    while (a > 0 && !info.at(a - 1).empty && info.at(a - 1).nummer == info.at(i).nummer) --a;
    qsizetype e = i;
    while (e + 1 < n && !info.at(e + 1).empty && info.at(e + 1).nummer == info.at(i).nummer) ++e;
    for (qsizetype k = a; k <= e; ++k) info[k].empty = true;
    i = e;
  }
  QList<std::optional<tUnterricht>> lessons(n);
  // The lines each lesson was read from, for naming a lesson that cannot be
  // taken after the merge.
  QList<QList<qsizetype>> zeilenVon(n);

  // First pass: runs of one lesson number.
  for (qsizetype a = 0; a < n; ++a) {
    if (info.at(a).empty) continue;
    qsizetype end = a;
    while (end + 1 < n && !info.at(end + 1).empty && info.at(end + 1).nummer == info.at(a).nummer) ++end;
    const qsizetype runLength = end - a + 1;
    QStringList klassen;
    for (qsizetype i = a; i <= end; ++i)
      if (!info.at(i).klasse.isEmpty() && !klassen.contains(info.at(i).klasse)) klassen << info.at(i).klasse;
    if (runLength > 1 && klassen.size() != 1) {
      // Taught to several classes at once, or to none: not imported.
      for (qsizetype i = a; i <= end; ++i) info[i].empty = true;
      a = end;
      continue;
    }
    tUnterricht ud = ParseGpuLine(GpuFields(lines.at(a), sep), codes);
    info[a].empty = true;
    if (ud.Klasse.isEmpty() || ud.Fach_ID == -1 || !faecherGezeigt.contains(GetFachKrzByID(ud.Fach_ID)) ||
        !klassenGezeigt.contains(ud.Klasse))
      continue;
    zeilenVon[a] << a;
    if (runLength == 2) {
      const tUnterricht second = ParseGpuLine(GpuFields(lines.at(a + 1), sep), codes);
      if (second.Fach_ID == ud.Fach_ID && second.Klasse == ud.Klasse) {
        ud.Zusatzkraft = second.Fachlehrer;
        ud.WochenstdZusatzkraft = second.Wochenstunden;
        zeilenVon[a] << a + 1;
      }
      info[a + 1].empty = true;
    }
    lessons[a] = ud;
  }

  // Second pass: lessons of one class and subject, in file order; only
  // lessons of the same group are ever compared.
  QHash<QPair<int, QString>, QList<qsizetype>> groups;
  QList<QPair<int, QString>> order;
  for (qsizetype i = 0; i < n; ++i) {
    if (!lessons.at(i)) continue;
    const auto key = qMakePair(lessons.at(i)->Fach_ID, lessons.at(i)->Klasse);
    auto it = groups.find(key);
    if (it == groups.end()) {
      order << key;
      it = groups.insert(key, {});
    }
    it->append(i);
  }
  for (const auto& key : order) {
    const QList<qsizetype>& idx = groups.value(key);
    for (qsizetype x = 0; x < idx.size(); ++x) {
      std::optional<tUnterricht>& A = lessons[idx.at(x)];
      if (!A) continue;
      std::optional<LessonNumbers> numbers;
      for (qsizetype y = x + 1; y < idx.size(); ++y) {
        std::optional<tUnterricht>& B = lessons[idx.at(y)];
        if (!B || !TeachersCompatible(*A, *B)) continue;
        if (A->Fachlehrer.isEmpty()) A->Fachlehrer = B->Fachlehrer;
        if (A->Zusatzkraft.isEmpty()) A->Zusatzkraft = B->Zusatzkraft;
        AddHours(A->Wochenstunden, B->Wochenstunden);
        AddHours(A->WochenstdZusatzkraft, B->WochenstdZusatzkraft);
        if (!numbers) {
          numbers.emplace();
          numbers->add(A->Memo);
        }
        numbers->add(B->Memo);
        zeilenVon[idx.at(x)] += zeilenVon.at(idx.at(y));
        B.reset();
      }
      if (numbers) A->Memo = numbers->text();
    }
  }

  QList<tUnterricht> out;
  out.reserve(n);
  const QString allg = GetKursartAllgByKrz(u"PUK"_s);
  for (qsizetype i = 0; i < n; ++i) {
    if (!lessons.at(i)) continue;
    tUnterricht ud = *lessons.at(i);
    // Every line keeps to the hours a week can hold, but the hours of merged
    // lines add up: such a lesson is named with its lines, never offered.
    const QString falsch = InvalidLessonHoursText(ud);
    if (!falsch.isEmpty()) {
      if (fehler) {
        QList<qsizetype> zeilen = zeilenVon.at(i);
        std::sort(zeilen.begin(), zeilen.end());
        *fehler << LinesText(zeilen) + u" (zusammengefasst): "_s + falsch;
      }
      continue;
    }
    ud.KursartAllg = allg;
    out << ud;
  }
  return out;
}

QString GPU002AuswahlKopf() { return u"Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;UUNr"_s; }

QString GPU002AuswahlZeile(const tUnterricht& ud) {
  return QStringList{
      ud.Klasse,      GetFachKrzByID(ud.Fach_ID),         ud.Kursart, ud.Fachlehrer, HoursText(ud.Wochenstunden),
      ud.Zusatzkraft, HoursText(ud.WochenstdZusatzkraft), ud.Memo}
      .join(SpaltenTrenner);
}

tUnterricht UVImportZumSpeichern(const tUnterricht& ud) {
  tUnterricht out = ud;
  if (out.Wochenstunden == -1) out.Wochenstunden = 0;
  if (out.Zusatzkraft.isEmpty())
    out.WochenstdZusatzkraft = -1;
  else if (out.WochenstdZusatzkraft == -1)
    out.WochenstdZusatzkraft = 0;
  return out;
}

// --- Zenrol ---------------------------------------------------------------------------

bool GetLstUVFromZenrol(const tKibDat& state, IKibProgress* progress, int SchulJahr, int Abschnitt,
                        const QString& KlassenFilter, const QString& FaecherFilter, QList<tUnterricht>& liste,
                        qint64 ersteID) {
  liste.clear();
  kib::ZenrolConnection* con = conZenrol();
  if (!con || !con->isOpen()) return false;
  TKibWarten wait;
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
  if (!OpenQryZenrol(u"SELECT * FROM "_s + GetZenrolTableName(u"SchuelerLernabschnittsdaten"_s),
                     u"WHERE Jahr = ? and Abschnitt = ?"_s, u"ORDER BY ID"_s, q, true, {SchulJahr, Abschnitt}))
    return false;
  const QString ld = GetZenrolTableName(u"SchuelerLeistungsdaten"_s);
  const bool zentral = ZenrolZugriffAktiv.ZugriffTyp == ztZentral;
  const qint64 eigner = TrimText(ZenrolZugriffAktiv.SchulNrEigner).toLongLong();
  StartProgress(progress, q.recordCount(), QString());
  QHash<QString, qsizetype> index;
  QHash<int, bool> fachGezeigt;
  const ShownCodes klassenGezeigt(KlassenFilter);
  try {
    for (int i = 0; i < q.recordCount(); ++i) {
      AdvanceProgress(progress);
      const TZenrolRow la(q.rows(), i);
      if (!state.dicSchueler.contains(la.asIntOrMinus1(u"Schueler_ID"_s))) continue;
      const QString klasse = la.asString(u"Klasse"_s);
      if (!klassenGezeigt.contains(klasse) || IsJahrgangSII(la.asString(u"ASDJahrgang"_s))) continue;
      QString sql = u"SELECT * FROM "_s + ld + u" WHERE Abschnitt_ID = ?"_s;
      QVariantList params{la.asIntOrMinus1(u"ID"_s)};
      if (zentral) {
        sql += u" AND SchulnrEigner = ?"_s;
        params << eigner;
      }
      sql += u" ORDER BY ID"_s;
      const kib::SqlRows rows = con->query(sql, params);
      for (int r = 0; r < rows.size(); ++r) {
        const TZenrolRow row(rows, r);
        if (row.asIntOrMinus1(u"Kurs_ID"_s) != -1) continue;  // a course lesson
        tUnterricht ud;
        ud.Art = u'K';
        ud.Klasse = klasse;
        ud.Fachlehrer = row.asString(u"FachLehrer"_s);
        ud.Zusatzkraft = row.asString(u"Zusatzkraft"_s);
        ud.Kursart = row.asString(u"Kursart"_s);
        ud.KursartAllg = row.asString(u"KursartAllg"_s);
        ud.AufZeugnis = row.isPlus(u"AufZeugnis"_s);
        ud.VorherAbgeschl = row.isPlus(u"VorherAbgeschl"_s);
        ud.Fach_ID = row.asIntOrMinus1(u"Fach_ID"_s);
        ud.Wochenstunden = row.asIntOrMinus1(u"Wochenstunden"_s);
        ud.WochenstdZusatzkraft = row.asIntOrMinus1(u"WochenstdZusatzkraft"_s);
        if (!FaecherFilter.isEmpty()) {
          auto g = fachGezeigt.find(ud.Fach_ID);
          if (g == fachGezeigt.end())
            g = fachGezeigt.insert(ud.Fach_ID, IsShown(GetFachKrzByID(ud.Fach_ID), FaecherFilter));
          if (!*g) continue;
        }
        const QChar us(0x1f);
        const QString key =
            QString::number(ud.Fach_ID) + us + ud.Klasse + us + ud.Kursart + us + ud.Fachlehrer + us + ud.Zusatzkraft;
        const auto it = index.constFind(key);
        if (it != index.cend()) {
          ++liste[*it].AnzahlSchueler;
        } else {
          ud.AnzahlSchueler = 1;
          index.insert(key, liste.size());
          liste << ud;
        }
      }
    }
  } catch (const std::exception& e) {
    StoppProgress(progress);
    liste.clear();
    ShowDBError(u"Fehler beim Zugriff auf die Tabelle SchuelerLernabschnittsdaten"_s, e);
    return false;
  }
  StoppProgress(progress);
  for (qsizetype i = 0; i < liste.size(); ++i) liste[i].ID = ersteID + i;
  return true;
}
