/*
 * Builds the lines of the mail-merge files and of the '|'-separated interface file from class,
 * course and choice records, and writes finished lines as Windows-1252 bytes. Kopf and Zeile share
 * one slot layout: the header repeats a slot's field names for slots 1 to kSerienbriefPlaetze, and
 * a line fills one slot per choice and pads the rest with empty fields. Each line therefore has as
 * many fields as its header. The public builders only supply the fixed fields, the slot name list
 * and a callback that gives a choice's slot fields.
 */
#include "core/output/MailMergeExport.h"

#include <QFile>
#include <algorithm>
#include <functional>
#include <span>

#include "core/base/FileUtils.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A course ID as the files write it: empty for none.
QString KursNr(int id) { return id > 0 ? QString::number(id) : QString(); }

// The per-pupil fields of a mail-merge line, in their order; each slot's
// header names carry the slot number.
constexpr const char16_t* kKlassenPlatz[] = {u"Nr_", u"SName_", u"SVName_", u"W1_",
                                             u"W2_", u"W3_",    u"ZW_",     u"Zuweisung_"};
// A course slot has four fields: the running number that Zeile writes, then the three fields the
// course callback returns. A class slot's eight fields split the same way, as one plus seven.
constexpr const char16_t* kKursPlatz[] = {u"Nr_", u"SName_", u"SVName_", u"SKl_"};
using Platz = std::span<const char16_t* const>;

// The header: the fixed fields, then the slot fields for every slot.
QString Kopf(QString kopf, Platz platz) {
  // Slot numbers start at 1, so the first slot's fields read "Nr_1;SName_1;…".
  for (int i = 1; i <= kSerienbriefPlaetze; ++i)
    for (const char16_t* f : platz) kopf += QString::fromUtf16(f) + QString::number(i) + u';';
  return kopf;
}

// A line: the fixed fields, then per choice (at most one line's slots) its
// running number and `felder`, the free slots as empty fields. Empty
// without choices.
QString Zeile(const QStringList& feste, const QList<TKursWahl>& wahlen, Platz platz,
              const std::function<QStringList(const TKursWahl&)>& felder) {
  if (wahlen.isEmpty()) return {};
  QString z;
  auto feld = [&z](const QString& f) { z += SerienbriefFeld(f) + u';'; };
  for (const QString& f : feste) feld(f);
  // Choices past the last slot are dropped. A course with 45 choices fills all 40 slots and leaves
  // out the last five.
  const int n = std::min<int>(static_cast<int>(wahlen.size()), kSerienbriefPlaetze);
  for (int i = 0; i < n; ++i) {
    feld(QString::number(i + 1));
    // Each field goes through SerienbriefFeld, so a ';' in the data cannot shift the columns
    // behind it.
    for (const QString& f : felder(wahlen[i])) feld(f);
  }
  // Each free slot adds one ';' per field, which means one empty field each. Three choices on a
  // course line leave 37 slots of 4 fields, so 148 ';' are added.
  return z + QString((kSerienbriefPlaetze - n) * static_cast<int>(platz.size()), u';');
}

}  // namespace

QString SerienbriefFeld(const QString& text) { return SeparatedFieldText(text, u';'); }

QString KlassenbelegungKopf() { return Kopf(u"Kennung;Name;KL;"_s, kKlassenPlatz); }

QString KlassenbelegungZeile(const tKlasse& klasse, const QList<TKursWahl>& wahlen) {
  return Zeile({klasse.Kuerzel, klasse.Bezeichnung, klasse.KlassenlehrerKrz}, wahlen, kKlassenPlatz,
               [](const TKursWahl& w) -> QStringList {
                 return {w.Schueler.Nachname,
                         w.Schueler.Vorname,
                         KursNr(w.Wuensche.W1),
                         KursNr(w.Wuensche.W2),
                         KursNr(w.Wuensche.W3),
                         KursNr(w.Wuensche.ZW),
                         GetKursKurzBezByID(w.Wuensche.ZW)};
               });
}

QString KursbelegungKopf() { return Kopf(u"Nr;KurzBez;FachKrz;Lehrer;Zusatzkraft;Tag;Ort;"_s, kKursPlatz); }

QString KursbelegungZeile(const tKursDaten& kurs, const QList<TKursWahl>& wahlen) {
  return Zeile(
      {QString::number(kurs.ID), kurs.KurzBez, kurs.FachKrz, kurs.LehrerKrz, kurs.Zusatzkraft, kurs.Tag, kurs.Ort},
      wahlen, kKursPlatz, [](const TKursWahl& w) -> QStringList {
        return {w.Schueler.Nachname, w.Schueler.Vorname, w.Schueler.Klasse};
      });
}

QString SchuelerLeistungsdatenKopf() {
  return u"Nachname|Vorname|Geburtsdatum|Jahr|Abschnitt|Fach|Fachlehrer|Kursart|Kurs|Note|Abiturfach|Wochenstd.|"
         u"Externe Schulnr|Zusatzkraft|Wochenstd. ZK"_s;
}

QString SchuelerLeistungsdatenZeile(const TKursWahl& wahl, const tZenroldaten& schule) {
  const auto it = KibDat.dicKursDaten.constFind(wahl.Wuensche.ZW);
  // Rows with no assignment, an unknown course ID or a course that is not visible give an empty
  // string.
  if (wahl.Wuensche.ZW <= 0 || it == KibDat.dicKursDaten.cend() || !it->SichtBar) return {};
  const tKursDaten& k = *it;
  const QString zusatzkraft = !k.Zusatzkraft.trimmed().isEmpty() && FindLehrerByKrz(k.Zusatzkraft, KibDat.dicLehrer)
                                  ? k.Zusatzkraft
                                  : QString();
  // The two empty strings stand under "Abiturfach" and "Externe Schulnr". The 15 entries follow
  // the header's 15 names in order.
  const QStringList felder = {wahl.Schueler.Nachname,
                              wahl.Schueler.Vorname,
                              wahl.Schueler.Geburtsdatum,
                              QString::number(schule.Schuljahr),
                              QString::number(schule.Abschnitt),
                              k.FachKrz,
                              k.LehrerKrz,
                              k.KursArt,
                              k.KurzBez,
                              wahl.Note,
                              QString(),
                              QString::number(k.WochenStd),
                              QString(),
                              zusatzkraft,
                              FloatToFixedStr(15, 1, k.WochenStd - k.WochenstdKL)};
  QString z;
  // Unlike the header, every field here, the last one included, is followed by '|'.
  for (const QString& f : felder) z += SeparatedFieldText(f, u'|') + u'|';
  return z;
}

bool WriteAnsiLines(QFile& file, const QStringList& lines) {
  // The whole block is encoded first and then written with a single call. A short write or a
  // failed flush returns false.
  QByteArray bytes;
  for (const QString& l : lines) {
    bytes += EncodeAnsi(l);
    bytes += "\r\n";
  }
  return file.write(bytes) == bytes.size() && file.flush();
}
