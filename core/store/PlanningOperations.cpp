// Operations of the data module on courses and course choices that the
// windows call besides the grid editing: writing a course back, the bulk
// deletions, changing or removing an assignment, inserting a batch of
// choices, writing the optimisation's working set back, the pupils of one
// course, replacing a course ID in all choices, and new IDs. Each works on a fresh query of its own, so the storage
// rules of the grids do not run; it checks, completes and protocols itself.
#include <QCoreApplication>
#include <QHash>
#include <QPair>
#include <QSet>
#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"

namespace {

const QString kFehlerKurse = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurse");
const QString kFehlerKurswahlen = QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurswahlen");
const QString kFixiert = QString::fromUtf8("Kurswahl ist fixiert - Änderungen nicht möglich!");
const QString kKursIDSpalten[] = {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"),
                                  QStringLiteral("ZW")};

// Fixed choices may be changed for the length of one operation.
class FixierteErlaubt {
 public:
  FixierteErlaubt() : m_vorher(KibDat.IgnoreFix) { KibDat.IgnoreFix = true; }
  ~FixierteErlaubt() { KibDat.IgnoreFix = m_vorher; }
  FixierteErlaubt(const FixierteErlaubt&) = delete;
  FixierteErlaubt& operator=(const FixierteErlaubt&) = delete;

 private:
  bool m_vorher;
};

// A fresh query; with `filtern` it shows only the rows that fit the active
// course profile.
std::unique_ptr<kib::Dataset> Query(TDMKib& dm, bool filtern) {
  std::unique_ptr<kib::Dataset> q = dm.CreateQryKib(filtern);
  if (filtern && !q->isFiltered()) {
    const kib::Dataset* p = q.get();
    q->setFilter([&dm, p](const kib::DatasetRecord& r) { return dm.qryKursWahlenFilterRecord(*p, r); });
  }
  return q;
}

void Oeffne(TDMKib& dm, kib::Dataset& q, const QString& tabelle, const QString& where = QString(),
            const QVariantList& params = {}) {
  q.open(dm.conKib, dm.GetKibTN(tabelle), QStringLiteral("ID"), where, QStringLiteral("ID"), params);
}

QString Text(const kib::Dataset& q, const QString& feld) { return q.value(feld).toString(); }

QVariant TextOderNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

QString Jetzt() { return NowStampText(); }

QString KursName(int id) { return id > 0 ? GetKursKurzBezByID(id) : QString(); }

QString Zahl(qint64 n) { return QString::number(n); }

// A stored number read leniently: NULL, an empty text or no number is 0.
qint64 GespeicherteZahl(const kib::Dataset& q, const QString& feld) {
  bool isZahl = false;
  const qint64 v = q.value(feld).toLongLong(&isZahl);
  return isZahl ? v : 0;
}

// A fixed choice is changed only while fixed ones are allowed (IgnoreFix).
bool Fixiert(const kib::Dataset& q) { return !KibDat.IgnoreFix && GetKibFeldFlag(q, QStringLiteral("Fixiert")); }

bool OhneWunsch(const kib::Dataset& q) {
  return GetKibFeldInt(q, QStringLiteral("W1"), 0) <= 0 && GetKibFeldInt(q, QStringLiteral("W2"), 0) <= 0 &&
         GetKibFeldInt(q, QStringLiteral("W3"), 0) <= 0;
}

// An ID column: 0 or less is none and stored as NULL.
void UpdateIDFeld(const QString& feld, int wert, bool& changed, kib::Dataset& q) {
  const qint64 alt = std::max<qint64>(GespeicherteZahl(q, feld), 0);
  const int neu = std::max(wert, 0);
  if (alt == neu) return;
  changed = true;
  SetKibFeldID(q, feld, neu);
}

// A new assignment given with a level: "E" always goes into KursArt, "G"
// only for a differentiation course; the derivation then keeps either only
// where the deciding course is one.
void SetzeKursArtStufe(kib::Dataset& q, const QString& kaNeu, int zwNeu) {
  if (kaNeu == QLatin1String("E") || (kaNeu == QLatin1String("G") && GetKursKursArtByID(zwNeu) == QLatin1String("DK")))
    q.setValue(QStringLiteral("KursArt"), kaNeu);
}

// The columns a choice record writes into its row and their values, in one
// order, for the dataset and the prepared INSERT alike. The record's level of
// a differentiation course (else the level `bisherKursArt` the row holds)
// survives the derivation of kind and subject; any other kind is derived
// anew. Course IDs of 0 or less and an empty note are NULL.
enum KursWahlSpalte {
  kwSchuelerID,
  kwKlasse,
  kwW1 = kwKlasse + kSchuelerSpaltenZahl,
  kwW2,
  kwW3,
  kwZW,
  kwNote,
  kwHinweise,
  kwFixiert,
  kwKursArt,
  kwKursFach,
  kwUpdate,
  kwSpaltenZahl
};
std::array<const char*, kwSpaltenZahl> KursWahlSpalten() {
  std::array<const char*, kwSpaltenZahl> s{};
  s[kwSchuelerID] = "Schueler_ID";
  for (int c = 0; c < kSchuelerSpaltenZahl; ++c) s[kwKlasse + c] = kSchuelerSpalten[c];
  s[kwW1] = "W1";
  s[kwW2] = "W2";
  s[kwW3] = "W3";
  s[kwZW] = "ZW";
  s[kwNote] = "Note";
  s[kwHinweise] = "Hinweise";
  s[kwFixiert] = "Fixiert";
  s[kwKursArt] = "KursArt";
  s[kwKursFach] = "KursFach";
  s[kwUpdate] = "Update";
  return s;
}

using KursWahlZeile = std::array<QVariant, kwSpaltenZahl>;

KursWahlZeile KursWahlWerte(const TKursWahl& kw, const tSchueler& schueler, const QVariant& bisherKursArt) {
  const auto id = [](int v) { return v > 0 ? QVariant(v) : QVariant(); };
  KursWahlZeile z;
  z[kwSchuelerID] = id(schueler.ID);
  const auto p = SchuelerWerte(schueler, 2);
  std::copy(p.begin(), p.end(), z.begin() + kwKlasse);
  z[kwW1] = id(kw.Wuensche.W1);
  z[kwW2] = id(kw.Wuensche.W2);
  z[kwW3] = id(kw.Wuensche.W3);
  z[kwZW] = id(kw.Wuensche.ZW);
  z[kwNote] = TextOderNull(kw.Note);
  z[kwHinweise] = QVariant();
  z[kwFixiert] = kw.Fixiert ? QStringLiteral("+") : QStringLiteral("-");
  const QString art = GetKursWuenscheKursArt(kw.Wuensche);
  if (art != QLatin1String("DK")) {
    z[kwKursArt] = art;
  } else {
    const QVariant stufe = kw.KursArt.isEmpty() ? bisherKursArt : QVariant(kw.KursArt);
    const QString s = stufe.toString();
    z[kwKursArt] = s == QLatin1String("E") || s == QLatin1String("G") ? stufe : QVariant(QStringLiteral("DK"));
  }
  z[kwKursFach] = GetKursWuenscheFachKrz(kw.Wuensche);
  z[kwUpdate] = NowStampText();
  return z;
}

// Writes a choice record into the current row of a course-choice query in
// edit or insert.
void KursWahl2Query(const TKursWahl& kw, const tSchueler& schueler, kib::Dataset& q) {
  static const auto spalten = KursWahlSpalten();
  const KursWahlZeile z = KursWahlWerte(kw, schueler, q.value(QStringLiteral("KursArt")));
  for (int c = 0; c < kwSpaltenZahl; ++c) q.setValue(QString::fromLatin1(spalten[c]), z[c]);
}

// One prepared INSERT of new choice rows, bound from the same values the
// dataset would write: a loop of rows builds no SQL and keeps no row.
class KursWahlEinfuegen {
 public:
  explicit KursWahlEinfuegen(TDMKib& dm) : m_db(dm.conKib) {
    static const auto spalten = KursWahlSpalten();
    QStringList cols, marks;
    for (const char* c : spalten) {
      cols << kib::SqlDb::quoteIdentifier(QString::fromLatin1(c));
      marks << QStringLiteral("?");
    }
    m_st = m_db.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(kib::SqlDb::quoteIdentifier(m_db.checkedTableName(dm.GetKibTN(QStringLiteral("KursWahlen")))),
                 cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
  }
  // Stores the row and returns its ID.
  int Schreibe(const KursWahlZeile& z) {
    m_st.reset();
    for (int c = 0; c < kwSpaltenZahl; ++c) m_st.bind(c + 1, z[c]);
    m_st.execute();
    m_st.reset();
    return static_cast<int>(m_db.lastInsertRowId());
  }

 private:
  kib::SqlDb& m_db;
  kib::SqlStatement m_st;
};

}  // namespace

// ---------------------------------------------------------------------- IDs

int TDMKib::GetNextKurseID() {
  return static_cast<int>(GetKibNewID(conKib, GetKibTN(QStringLiteral("Kurse")), QStringLiteral("ID")).value_or(-1));
}

int TDMKib::GetNextKursWahlenID() {
  return static_cast<int>(
      GetKibNewID(conKib, GetKibTN(QStringLiteral("Kurswahlen")), QStringLiteral("ID")).value_or(-1));
}

// ---------------------------------------------------------------- course data

void TDMKib::UpdateTextFeld(const QString& feld, const QString& wert, bool& changed, kib::Dataset& query) {
  if (TrimText(Text(query, feld)) == TrimText(wert)) return;
  changed = true;
  query.setValue(feld, TrimText(wert).isEmpty() ? QVariant() : QVariant(wert));
}

void TDMKib::UpdateIntFeld(const QString& feld, int wert, bool& changed, kib::Dataset& query) {
  // A record read from the table holds -1 for an empty cell; writing it back
  // unchanged must not put -1 there.
  bool isZahl = false;
  const qint64 alt = query.value(feld).toLongLong(&isZahl);
  if ((isZahl ? alt : -1) == wert) return;
  changed = true;
  SetKibFeldInt(query, feld, wert);
}

void TDMKib::UpdateBoolFeld(const QString& feld, bool wert, bool& changed, kib::Dataset& query) {
  if (GetKibFeldBool(query, feld) == wert) return;
  changed = true;
  query.setValue(feld, wert ? 1 : 0);
}

void TDMKib::UpdateFloatFeld(const QString& feld, double wert, bool& changed, kib::Dataset& query) {
  bool isZahl = false;
  double alt = query.value(feld).toDouble(&isZahl);
  if (!isZahl) alt = 0.0;
  if (alt == wert) return;
  changed = true;
  query.setValue(feld, wert);
}

bool TDMKib::EditKursDaten(const tKursDaten& kurs, QChar mode) {
  if (mode != u'e' && mode != u'E') return false;
  const QString prefix = QString::fromUtf8("Kursdaten - ändern: ") + Zahl(kurs.ID) + QStringLiteral(", ") +
                         kurs.KurzBez + QStringLiteral(": ");
  try {
    std::unique_ptr<kib::Dataset> q = Query(*this, false);
    Oeffne(*this, *q, QStringLiteral("Kurse"), QStringLiteral("ID = ?1"), {kurs.ID});
    if (q->isEmpty()) return false;
    // The course kind is required; a record without one keeps the stored.
    const QString kursArtNeu = TrimText(kurs.KursArt).isEmpty() ? Text(*q, QStringLiteral("KursArt")) : kurs.KursArt;
    // Choices resolved by short name would silently go to one of two alike
    // courses: the unique rule of the course grid holds here too, checked
    // before anything is written.
    if (ExistKurs(TrimText(kurs.KurzBez), TrimText(kursArtNeu), kurs.ID, TrimText(kurs.ASDJahrgang))) {
      ShowTaskMessage(
          QStringLiteral("Die Kursbezeichnung <") + kurs.KurzBez + QStringLiteral("> ist bereits vergeben!"), mtError,
          mbOK);
      AddProtokollEintrag(prefix + QStringLiteral("Fehler: Kursbezeichnung ist bereits vergeben."));
      return false;
    }
    const QString artVorher = Text(*q, QStringLiteral("KursArt"));
    const QString fachVorher = Text(*q, QStringLiteral("FachKrz"));
    q->edit();
    bool changed = false;
    UpdateTextFeld(QStringLiteral("KurzBez"), kurs.KurzBez, changed, *q);
    // Codes and IDs go together: an ID not given follows a changed code.
    const bool asdGeaendert = TrimText(Text(*q, QStringLiteral("ASDJahrgang"))) != TrimText(kurs.ASDJahrgang);
    if (kurs.Jahrgang_ID > 0)
      UpdateIDFeld(QStringLiteral("Jahrgang_ID"), kurs.Jahrgang_ID, changed, *q);
    else if (asdGeaendert)
      UpdateIDFeld(QStringLiteral("Jahrgang_ID"), GetJahrgangIDByASD(TrimText(kurs.ASDJahrgang)), changed, *q);
    UpdateTextFeld(QStringLiteral("ASDJahrgang"), kurs.ASDJahrgang, changed, *q);
    UpdateTextFeld(QStringLiteral("KursArt"), kursArtNeu, changed, *q);
    QString fachKrz = TrimText(kurs.FachKrz);
    int fachID = kurs.Fach_ID;
    if (fachKrz.isEmpty() && fachID > 0) fachKrz = GetFachKrzByID(fachID);
    if (fachID <= 0 && !fachKrz.isEmpty()) fachID = GetFachIDByKrz(fachKrz);
    UpdateIDFeld(QStringLiteral("Fach_ID"), fachID, changed, *q);
    // The subject code is required; a record without one keeps the stored.
    if (!fachKrz.isEmpty()) UpdateTextFeld(QStringLiteral("FachKrz"), fachKrz, changed, *q);
    UpdateIntFeld(QStringLiteral("WochenStd"), kurs.WochenStd, changed, *q);
    UpdateTextFeld(QStringLiteral("LehrerKrz"), kurs.LehrerKrz, changed, *q);
    UpdateTextFeld(QStringLiteral("Zusatzkraft"), kurs.Zusatzkraft, changed, *q);
    UpdateTextFeld(QStringLiteral("Fortschreibungsart"), kurs.FortschreibungsArt, changed, *q);
    UpdateFloatFeld(QStringLiteral("WochenstdKL"), kurs.WochenstdKL, changed, *q);
    UpdateFloatFeld(QStringLiteral("WochenstdZK"), kurs.WochenstdZK, changed, *q);
    UpdateTextFeld(QStringLiteral("Jahrgaenge"), kurs.Jahrgaenge, changed, *q);
    UpdateTextFeld(QStringLiteral("Zeugnisbez"), kurs.ZeugnisBez, changed, *q);
    UpdateBoolFeld(QStringLiteral("AufZeugnis"), kurs.AufZeugnis, changed, *q);
    UpdateIntFeld(QStringLiteral("Sortierung"), kurs.Sortierung, changed, *q);
    UpdateIntFeld(QStringLiteral("Min"), kurs.Min, changed, *q);
    UpdateIntFeld(QStringLiteral("Max"), kurs.Max, changed, *q);
    if (changed) {
      const QString artNeu = Text(*q, QStringLiteral("KursArt"));
      const QString fachNeu = Text(*q, QStringLiteral("FachKrz"));
      q->setValue(QStringLiteral("Update"), Jetzt());
      kib::SqlTransaction ta(conKib);
      q->post();
      // Choices decided by this course carry its kind and subject.
      if (artNeu != artVorher || fachNeu != fachVorher) LeiteKursArtUndFachAb(kurs.ID, artNeu, fachNeu);
      ta.commit();
      AddProtokollEintrag(prefix + QString::fromUtf8("Kursdaten wurden geändert."));
    } else {
      q->cancel();
      AddProtokollEintrag(prefix + QString::fromUtf8("keine Unterschiede: Kursdaten wurden nicht geändert."));
    }
    return true;
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerKurse + u'.', e);
    return false;
  }
}

void TDMKib::LeiteKursArtUndFachAb(int kursID, const QString& kursArt, const QString& fachKrz) {
  // One statement for every choice, fixed ones too (kind and subject are no
  // choice of the pupil's). The deciding course as GetKursWuenscheEntscheidendID
  // finds it; a differentiation course keeps the level a row names.
  const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("KursWahlen"))));
  conKib.execute(QStringLiteral("UPDATE %1 SET KursArt = CASE WHEN ?2 = 'DK' THEN (CASE WHEN KursArt IN ('E', 'G') "
                                "THEN KursArt ELSE 'DK' END) ELSE ?2 END, KursFach = ?3, \"Update\" = ?4 "
                                "WHERE (CASE WHEN IFNULL(ZW, 0) > 0 THEN ZW WHEN IFNULL(W1, 0) > 0 THEN W1 "
                                "WHEN IFNULL(W2, 0) > 0 THEN W2 WHEN IFNULL(W3, 0) > 0 THEN W3 ELSE 0 END) = ?1")
                     .arg(t),
                 {kursID, kursArt, fachKrz, Jetzt()});
}

bool TDMKib::ExistKurs(const QString& kurzBez, const QString& kursArt, int id, const QString& asd) {
  try {
    const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("Kurse"))));
    // Courses of several year groups have none in ASDJahrgang; two of them
    // with the same name and kind are as much alike as two of one year group.
    const QVariant n = conKib.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE KurzBez = ?1 AND "
                                                    "IFNULL(KursArt, '') = ?2 AND IFNULL(ASDJahrgang, '') = ?3 AND "
                                                    "ID <> ?4")
                                         .arg(t),
                                     {kurzBez, kursArt, asd, id});
    return n.toLongLong() > 0;
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurse, e);
    return false;
  }
}

// ---------------------------------------------------------- bulk deletions

bool TDMKib::LoescheAlleKurse(IKibProgress* fenster, const QString& text) {
  LoeschFehler = false;
  std::unique_ptr<kib::Dataset> q = Query(*this, true);
  try {
    Oeffne(*this, *q, QStringLiteral("Kurse"));
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurse, e);
    return false;
  }
  // The courses of the profile, then one statement for each and one pass
  // over the choices, all in one transaction: a failure anywhere leaves
  // courses and choices as they were, so no choice points at a course
  // that is gone.
  QList<QPair<int, QString>> kurse;
  for (q->first(); !q->eof(); q->next())
    kurse.append({GetKibFeldInt(*q, QStringLiteral("ID")), Text(*q, QStringLiteral("KurzBez"))});
  q->close();
  StartProgress(fenster, static_cast<int>(kurse.size()), text);
  try {
    kib::SqlTransaction ta(conKib);
    const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("Kurse"))));
    kib::SqlStatement loeschen = conKib.prepare(QStringLiteral("DELETE FROM %1 WHERE ID = ?1").arg(t));
    QMap<int, int> geloescht;
    for (const auto& [id, kurzBez] : std::as_const(kurse)) {
      try {
        loeschen.reset();
        loeschen.bindInt(1, id);
        loeschen.execute();
      } catch (const std::exception& e) {
        ShowDBError(QString::fromUtf8("Kurs löschen: ") + Zahl(id) + QStringLiteral(", ") + kurzBez +
                        QStringLiteral(": ") + kFehlerKurse,
                    e);
        LoeschFehler = true;
        break;
      }
      geloescht.insert(id, -1);
      AdvanceProgress(fenster);
    }
    QString fehler;
    if (!LoeschFehler && !geloescht.isEmpty() && !ErsetzeKursIDs(geloescht, fehler)) {
      ShowDBError(kFehlerKurswahlen + u'.', fehler);
      LoeschFehler = true;
    }
    if (!LoeschFehler) ta.commit();
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurse, e);
    LoeschFehler = true;
  }
  AddProtokollEintrag(LoeschFehler ? QString::fromUtf8("Fehler beim Löschen aller Kurse!")
                                   : QString::fromUtf8("Alle Kurse wurden gelöscht."));
  StoppProgress(fenster);
  return !LoeschFehler;
}

bool TDMKib::LoescheKursWahlen(IKibProgress* fenster, const QString& text, bool filtern) {
  LoeschFehler = false;
  TKibWarten warten;
  std::unique_ptr<kib::Dataset> q = Query(*this, filtern);
  try {
    Oeffne(*this, *q, QStringLiteral("KursWahlen"));
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurswahlen, e);
    return false;
  }
  StartProgress(fenster, q->recordCount(), text);
  {
    // The deletions before an error stay deleted; their lines are written
    // with the commit.
    ProtocolTransaction protokoll;
    std::optional<kib::SqlTransaction> ta;
    if (!TA_Start(ta)) LoeschFehler = true;
    while (!q->isEmpty() && !LoeschFehler) {
      try {
        q->first();
        q->remove();
      } catch (const std::exception& e) {
        // A failed deletion leaves its row the current one.
        const QString wer = Text(*q, QStringLiteral("Klasse")) + QStringLiteral(", ") +
                            Text(*q, QStringLiteral("Nachname")) + QStringLiteral(", ") +
                            Text(*q, QStringLiteral("Vorname")) + QStringLiteral(", Zuw.:") +
                            Zahl(GespeicherteZahl(*q, QStringLiteral("ZW")));
        ShowDBError(QString::fromUtf8("Kurswahl löschen: ") + wer + QStringLiteral(": ") + kFehlerKurswahlen, e);
        LoeschFehler = true;
      }
      AdvanceProgress(fenster);
    }
    if (TA_Commit(ta))
      protokoll.Uebernehmen();
    else
      LoeschFehler = true;
  }
  q->close();
  AddProtokollEintrag(LoeschFehler ? QString::fromUtf8("Fehler beim Löschen aller Kurswahlen!")
                                   : QString::fromUtf8("Alle Kurswahlen wurden gelöscht."));
  StoppProgress(fenster);
  return !LoeschFehler;
}

bool TDMKib::LoescheKursWahlenKlasse(kib::Dataset& query, const QString& klasse, bool auchFixierte) {
  if (klasse.isEmpty()) return false;
  try {
    query.first();
    while (!query.isEmpty() && !query.eof()) {
      const bool passt = Text(query, QStringLiteral("Klasse")) == klasse &&
                         (auchFixierte || !GetKibFeldFlag(query, QStringLiteral("Fixiert")));
      if (!passt) {
        query.next();
        continue;
      }
      const bool letzte = query.recNo() == query.recordCount();
      try {
        query.remove();
      } catch (const kib::DatasetAbort&) {
        // The query's own rules refused this row (and said why).
        query.next();
        continue;
      }
      // The row after the deleted one is current now; after the last one
      // there is none left to look at.
      if (letzte) break;
    }
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Kurswahlen löschen: ") + klasse + QStringLiteral(": ") + kFehlerKurswahlen, e);
    return false;
  }
}

// ------------------------------------------------------------ single choices

bool TDMKib::EditKursWahlen(const TKursWahl& kursWahl, QChar mode, int& id) {
  id = -1;
  if (mode != u'-' && mode != u'e' && mode != u'z') return false;
  const int zw = kursWahl.Wuensche.ZW;
  const QString prefix =
      (mode == u'-' ? QString::fromUtf8("Kurswahlen - löschen [") : QString::fromUtf8("Kurswahlen - ändern [")) +
      Zahl(zw) + QStringLiteral(", ") + KursName(zw) + QStringLiteral("]: ") + GetSchuelerText(kursWahl.Schueler);
  try {
    std::unique_ptr<kib::Dataset> q = Query(*this, false);
    // A choice without an assignment has NULL there, which "=" never finds.
    if (zw > 0)
      Oeffne(*this, *q, QStringLiteral("KursWahlen"), QStringLiteral("Schueler_ID = ?1 AND ZW = ?2"),
             {kursWahl.Schueler.ID, zw});
    else
      Oeffne(*this, *q, QStringLiteral("KursWahlen"), QStringLiteral("Schueler_ID = ?1 AND (ZW IS NULL OR ZW <= 0)"),
             {kursWahl.Schueler.ID});
    if (q->isEmpty()) return false;
    id = GetKibFeldInt(*q, QStringLiteral("ID"));
    if (mode == u'-') {
      if (OhneWunsch(*q)) {
        q->remove();
      } else {
        q->edit();
        q->setValue(QStringLiteral("ZW"), QVariant());
        SetKursWahlKursArtUndFach(*q, true);
        q->post();
      }
    } else if (mode == u'z') {
      // Only what a course membership carries; wishes, remarks and the
      // fixed flag of the choice stay.
      q->edit();
      q->setValue(QStringLiteral("Note"), TextOderNull(kursWahl.Note));
      if (!kursWahl.KursArt.isEmpty()) q->setValue(QStringLiteral("KursArt"), kursWahl.KursArt);
      SetKursWahlKursArtUndFach(*q, true);
      q->post();
    } else {
      q->edit();
      KursWahl2Query(kursWahl, kursWahl.Schueler, *q);
      q->post();
    }
    AddProtokollEintrag(prefix);
    return true;
  } catch (const std::exception& e) {
    ShowDBError(prefix + QStringLiteral(": ") + kFehlerKurswahlen, e);
    return false;
  }
}

bool TDMKib::ZuweisungVorhanden(int schuelerID, int kursID, int ohneZeile) {
  const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("KursWahlen"))));
  return conKib
             .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Schueler_ID = ?1 AND ZW = ?2 AND ID <> ?3").arg(t),
                     {schuelerID, kursID, ohneZeile})
             .toLongLong() > 0;
}

bool TDMKib::EditKursWahlenZW(QChar mode, int id, int schuelerID, const QString& kaNeu, int zwNeu) {
  TGruppenProzess busy;
  const QString stufe = kaNeu.isEmpty() ? QString() : QStringLiteral(", ") + kaNeu;
  QString prefix;
  try {
    std::unique_ptr<kib::Dataset> q = Query(*this, false);
    if (mode == u'-') {
      prefix = QString::fromUtf8("Kurswahlen - Zuweisung löschen [");
      Oeffne(*this, *q, QStringLiteral("KursWahlen"), QStringLiteral("ID = ?1"), {id});
      if (q->isEmpty()) return false;
      GetSchuelerFromQuery(AktSchueler, *q, 0, QStringLiteral("Schueler_ID"));
      const int zwAlt = GetKibFeldInt(*q, QStringLiteral("ZW"), 0);
      if (Fixiert(*q)) {
        AddProtokollEintrag(prefix + KursName(zwAlt) + QStringLiteral("]: ") + GetSchuelerText(AktSchueler) +
                            QStringLiteral(": Fehler: ") + kFixiert);
        return false;
      }
      if (OhneWunsch(*q)) {
        prefix = QString::fromUtf8("Kurswahlen - Datensatz löschen [");
        q->remove();
      } else {
        q->edit();
        q->setValue(QStringLiteral("ZW"), QVariant());
        SetKursWahlKursArtUndFach(*q, true);
        q->post();
      }
      AddProtokollEintrag(prefix + KursName(zwAlt) + QStringLiteral("]: ") + GetSchuelerText(AktSchueler));
      return true;
    }
    if (mode == u'e') {
      prefix = QString::fromUtf8("Kurswahlen - Zuweisung ändern [") + KursName(zwNeu) + stufe + QStringLiteral("]: ");
      Oeffne(*this, *q, QStringLiteral("KursWahlen"), QStringLiteral("ID = ?1"), {id});
      if (q->isEmpty()) return false;
      tSchueler schueler;
      GetSchuelerFromQuery(schueler, *q, 0, QStringLiteral("Schueler_ID"));
      if (Fixiert(*q)) {
        AddProtokollEintrag(prefix + GetSchuelerText(schueler) + QStringLiteral(": Fehler: ") + kFixiert);
        return false;
      }
      if (zwNeu > 0 && GetKibFeldInt(*q, QStringLiteral("ZW"), 0) != zwNeu &&
          ZuweisungVorhanden(schueler.ID, zwNeu, id)) {
        AddProtokollEintrag(prefix + GetSchuelerText(schueler) +
                            QString::fromUtf8(": Fehler: Zuweisung ist bereits vorhanden"));
        return false;
      }
      q->edit();
      SetKibFeldID(*q, QStringLiteral("ZW"), zwNeu);
      SetzeKursArtStufe(*q, kaNeu, zwNeu);
      SetKursWahlKursArtUndFach(*q, true);
      q->post();
      GetSchuelerFromQuery(AktSchueler, *q, 0, QStringLiteral("Schueler_ID"));
      AddProtokollEintrag(prefix + GetSchuelerText(AktSchueler));
      return true;
    }
    if (mode == u'+') {
      prefix =
          QString::fromUtf8("Kurswahlen - Zuweisung hinzufügen [") + KursName(zwNeu) + stufe + QStringLiteral("]: ");
      tSchueler schueler;
      if (!GetSchuelerByID(schuelerID, schueler)) {
        AddProtokollEintrag(prefix + QString::fromUtf8("Fehler: Schülerdaten nicht gefunden: ") + Zahl(schuelerID));
        return false;
      }
      // One pupil is assigned to one course once; a second row would count
      // the pupil twice.
      if (zwNeu > 0 && ZuweisungVorhanden(schuelerID, zwNeu, -1)) {
        AddProtokollEintrag(prefix + GetSchuelerText(schueler) +
                            QString::fromUtf8(": Fehler: Zuweisung ist bereits vorhanden"));
        return false;
      }
      Oeffne(*this, *q, QStringLiteral("KursWahlen"), QStringLiteral("0 = 1"));
      q->append();
      Schueler2Query(schueler, *q, 2, QStringLiteral("Schueler_ID"));
      SetKibFeldID(*q, QStringLiteral("ZW"), zwNeu);
      SetKibFeldFlag(*q, QStringLiteral("Fixiert"), false);
      SetzeKursArtStufe(*q, kaNeu, zwNeu);
      SetKursWahlKursArtUndFach(*q, true);
      q->post();
      AddProtokollEintrag(prefix + GetSchuelerText(schueler));
      return true;
    }
    return false;
  } catch (const std::exception& e) {
    ShowDBError(prefix + kFehlerKurswahlen, e);
    return false;
  }
}

bool TDMKib::InsertKursWahlen(IKibProgress* fenster, const QMap<int, TKursWahl>& dic, const QString& text, int& id) {
  if (dic.isEmpty()) return false;
  std::optional<KursWahlEinfuegen> einfuegen;
  try {
    einfuegen.emplace(*this);
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurswahlen, e);
    return false;
  }
  const bool fortschritt = dic.size() > 1 && fenster;
  if (fortschritt) StartProgress(fenster, static_cast<int>(dic.size()), text);
  bool ok = true;
  ProtocolTransaction protokoll;
  std::optional<kib::SqlTransaction> ta;
  if (!TA_Start(ta)) {
    if (fortschritt) StoppProgress(fenster);
    return false;
  }
  for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
    // Rows inserted past the moment the database ended the transaction
    // would be stored outside it.
    if (ta && ta->isLost()) break;
    const TKursWahl& kw = it.value();
    if (fortschritt) AdvanceProgress(fenster);
    // Found in place: a copy of every pupil record costs more than its row.
    const tSchueler* found = DicFindByID(KibDat.dicSchueler, kw.Schueler.ID);
    if (!found) {
      AddProtokollEintrag(QStringLiteral("Kurswahlen - aufnehmen [") + kw.Schueler.Klasse + QStringLiteral(": ") +
                          kw.Schueler.Nachname + QStringLiteral(", ") + kw.Schueler.Vorname + QStringLiteral("]: ") +
                          QString::fromUtf8("Fehler: Schülerdaten nicht gefunden: ") + Zahl(kw.Schueler.ID));
      ok = false;
      continue;
    }
    const tSchueler& s = *found;
    const auto prefix = [&s] {
      return QStringLiteral("Kurswahlen - aufnehmen [") + s.Klasse + QStringLiteral(": ") + s.Nachname +
             QStringLiteral(", ") + s.Vorname + QStringLiteral("]: ");
    };
    try {
      const KursWahlZeile z = KursWahlWerte(kw, s, QVariant());
      id = einfuegen->Schreibe(z);
      if (ProtocolTakesEntries())
        AddProtokollEintrag(prefix() + QStringLiteral("ZW: ") + Zahl(z[kwZW].toInt()) + QStringLiteral("/W1: ") +
                            Zahl(z[kwW1].toInt()) + QStringLiteral("/W2: ") + Zahl(z[kwW2].toInt()) +
                            QStringLiteral("/W3: ") + Zahl(z[kwW3].toInt()) + QStringLiteral("/Kursart: ") +
                            z[kwKursArt].toString() + QStringLiteral("/Kursfach: ") + z[kwKursFach].toString() +
                            QStringLiteral("/Note: ") + z[kwNote].toString() + QStringLiteral("/Fix: ") +
                            (kw.Fixiert ? QStringLiteral("+") : QStringLiteral("-")));
    } catch (const std::exception& e) {
      ShowDBError(prefix() + kFehlerKurswahlen, e);
      ok = false;
    }
  }
  if (TA_Commit(ta))
    protokoll.Uebernehmen();
  else
    ok = false;
  if (fortschritt) StoppProgress(fenster);
  return ok;
}

namespace {

// The fields of a choice that the optimisation writes back: the column and
// the value a record holds, read the same way from a stored row.
struct ChoiceField {
  const char* column;
  QVariant (*value)(const TKursWahl&);
};
QVariant CourseIdValue(int id) { return std::max(id, 0); }
const ChoiceField kChoiceFields[] = {
    {"W1", [](const TKursWahl& w) { return CourseIdValue(w.Wuensche.W1); }},
    {"W2", [](const TKursWahl& w) { return CourseIdValue(w.Wuensche.W2); }},
    {"W3", [](const TKursWahl& w) { return CourseIdValue(w.Wuensche.W3); }},
    {"ZW", [](const TKursWahl& w) { return CourseIdValue(w.Wuensche.ZW); }},
    {"Note", [](const TKursWahl& w) { return QVariant(w.Note.trimmed()); }},
    {"Fixiert", [](const TKursWahl& w) { return QVariant(w.Fixiert); }},
};
constexpr int kCourseFieldCount = 4;  // the course IDs come first
constexpr int kNoteField = 4;
constexpr int kFixedField = 5;
constexpr int kChoiceFieldCount = static_cast<int>(std::size(kChoiceFields));

bool SameField(int field, const TKursWahl& a, const TKursWahl& b) {
  return kChoiceFields[field].value(a) == kChoiceFields[field].value(b);
}

bool SameFields(const TKursWahl& a, const TKursWahl& b) {
  for (int f = 0; f < kChoiceFieldCount; ++f)
    if (!SameField(f, a, b)) return false;
  return true;
}

// The written fields of the current row and its pupil's ID, read as the
// loader reads them.
TKursWahl StoredChoice(const kib::Dataset& q) {
  TKursWahl w;
  w.ID = GetKibFeldInt(q, QStringLiteral("ID"));
  w.Schueler.ID = GetKibFeldInt(q, QStringLiteral("Schueler_ID"));
  GetKursWuenscheFromQuery(w.Wuensche, q);
  w.Note = Text(q, QStringLiteral("Note"));
  w.Fixiert = GetKibFeldFlag(q, QStringLiteral("Fixiert"));
  return w;
}

// Whether a row now stored as `stored` may take the window's change from
// `loaded` to `wanted`: every field to change is still as loaded or already
// as wanted, and the row was not fixed meanwhile (a fixed row keeps its
// choice unless the change fixes it too).
bool MayTakeChange(const TKursWahl& loaded, const TKursWahl& wanted, const TKursWahl& stored) {
  bool changes = false;
  for (int f = 0; f < kChoiceFieldCount; ++f) {
    if (SameField(f, loaded, wanted)) continue;
    changes = true;
    if (!SameField(f, stored, loaded) && !SameField(f, stored, wanted)) return false;
  }
  return !changes || loaded.Fixiert || !stored.Fixiert || wanted.Fixiert;
}

// The fields that the window changed from `loaded` to `wanted` and that the
// row, stored as `stored`, does not hold yet.
struct ChoiceWrite {
  bool field[kChoiceFieldCount] = {};
  bool any = false;
  bool courses = false;
};
ChoiceWrite FieldsToWrite(const TKursWahl& loaded, const TKursWahl& wanted, const TKursWahl& stored) {
  ChoiceWrite w;
  for (int f = 0; f < kChoiceFieldCount; ++f) {
    w.field[f] = !SameField(f, loaded, wanted) && !SameField(f, stored, wanted);
    w.any = w.any || w.field[f];
    w.courses = w.courses || (w.field[f] && f < kCourseFieldCount);
  }
  return w;
}

// The courses of the row once the fields to write hold what the window wants.
tKursWuensche CoursesAfter(const ChoiceWrite& w, const TKursWahl& wanted, const TKursWahl& stored) {
  tKursWuensche after = stored.Wuensche;
  int* courses[kCourseFieldCount] = {&after.W1, &after.W2, &after.W3, &after.ZW};
  for (int f = 0; f < kCourseFieldCount; ++f)
    if (w.field[f]) *courses[f] = kChoiceFields[f].value(wanted).toInt();
  return after;
}

bool WithoutCourse(const tKursWuensche& w) { return w.W1 <= 0 && w.W2 <= 0 && w.W3 <= 0 && w.ZW <= 0; }

// Writes the fields to write into the current row; kind, subject and time
// follow a change. Every other field keeps what is stored, whoever stored it.
void WriteFields(const ChoiceWrite& w, const TKursWahl& wanted, kib::Dataset& q) {
  q.edit();
  for (int f = 0; f < kCourseFieldCount; ++f)
    if (w.field[f])
      SetKibFeldID(q, QString::fromLatin1(kChoiceFields[f].column), kChoiceFields[f].value(wanted).toInt());
  if (w.field[kNoteField]) q.setValue(QStringLiteral("Note"), TextOderNull(wanted.Note.trimmed()));
  if (w.field[kFixedField]) SetKibFeldFlag(q, QStringLiteral("Fixiert"), wanted.Fixiert);
  if (w.courses)
    SetKursWahlKursArtUndFach(q, true);
  else
    q.setValue(QStringLiteral("Update"), Jetzt());
  q.post();
}

// A protocol line of one row as the course-choice grid writes it (mode of
// ProtokollKursWahl), kept until the save is known to be stored and written
// in the order of the rows: deleted rows (removed ones by their loaded
// place, then the ones left without a course), changed rows, new rows (by
// their working place).
struct RowProtocol {
  int phase = 0;
  int index = 0;
  tSchueler pupil;
  tKursWuensche before;
  tKursWuensche after;
  int mode = 0;
};

tSchueler StoredPupil(const kib::Dataset& q) {
  tSchueler s;
  GetSchuelerFromQuery(s, q, 0, QStringLiteral("Schueler_ID"));
  return s;
}

QString PupilName(const tSchueler& s) {
  return s.Klasse + QStringLiteral(": ") + s.Nachname + QStringLiteral(", ") + s.Vorname;
}

}  // namespace

KursWahlenWriteBack TDMKib::WriteBackKursWahlen(IKibProgress* progress, const QList<TKursWahl>& loaded,
                                                const QList<TKursWahl>& working, const QString& text,
                                                const KursWahlenWriteBackOptions& options) {
  const bool rowProtocol = !options.rowProtocolTitle.isEmpty();
  const QString notSaved =
      rowProtocol
          ? options.rowProtocolTitle +
                QString::fromUtf8(": Der Vorgang wurde abgebrochen - es wurde nichts gespeichert.")
          : QString::fromUtf8(
                "Die Optimierungsdaten wurden nicht gespeichert; die gespeicherten Kurswahlen sind unverändert.");
  // Which working row goes to which loaded row: the same ID and the same
  // pupil, each loaded row once. New choices take the highest ID + 1, so a
  // row read from a backup may carry the ID that another pupil's row holds
  // by now: it is a new row, and that pupil's row one the working set lacks.
  // The other working rows are new, and loaded rows that no working row
  // names any more are deleted.
  QHash<int, int> loadedAt;  // ID -> index in loaded
  // An ID that loaded rows share (a file of an older version without the
  // key) names no one row: those rows and the working rows of their pupils
  // under that ID are left as they are and named.
  QHash<int, QSet<int>> sharedPupils;  // ID -> pupils of its loaded rows
  for (int i = 0; i < loaded.size(); ++i) {
    const int id = loaded[i].ID;
    if (id <= 0) continue;
    if (loadedAt.contains(id)) sharedPupils[id] << loaded[loadedAt.value(id)].Schueler.ID << loaded[i].Schueler.ID;
    loadedAt.insert(id, i);
  }
  for (auto it = sharedPupils.cbegin(); it != sharedPupils.cend(); ++it) loadedAt.remove(it.key());
  QHash<int, int> toUpdate;  // ID -> index in working
  QList<int> toInsert;       // indexes in working
  for (int i = 0; i < working.size(); ++i) {
    const int id = working[i].ID;
    const int pupil = working[i].Schueler.ID;
    if (sharedPupils.value(id).contains(pupil)) continue;
    if (loadedAt.contains(id) && loaded[loadedAt.value(id)].Schueler.ID == pupil && !toUpdate.contains(id))
      toUpdate.insert(id, i);
    else if (!options.dropRowsWithoutCourses || !WithoutCourse(working[i].Wuensche))
      toInsert << i;
  }
  QList<int> toDelete;  // indexes in loaded
  for (auto it = loadedAt.cbegin(); it != loadedAt.cend(); ++it)
    if (!toUpdate.contains(it.key())) toDelete << it.value();
  std::sort(toDelete.begin(), toDelete.end());

  // A pupil a new row would lack is found before anything is written.
  QStringList missing;
  for (int i : std::as_const(toInsert)) {
    tSchueler s;
    if (!GetSchuelerByID(working[i].Schueler.ID, s))
      missing << Zahl(working[i].Schueler.ID) + QStringLiteral(" (") + PupilName(working[i].Schueler) +
                     QStringLiteral(")");
  }
  if (!missing.isEmpty()) {
    ShowTaskMessage(QString::fromUtf8("Schülerdaten nicht gefunden: ") + missing.join(QStringLiteral(", ")) +
                        QStringLiteral("\r\r") + notSaved,
                    mtError, mbOK);
    return {};
  }

  KursWahlenWriteBack result;
  for (const TKursWahl& row : loaded)
    if (sharedPupils.contains(row.ID)) result.ambiguous << row;
  QSet<int> conflictIDs;
  auto addConflict = [&](const TKursWahl& row, bool deleted) {
    result.conflicts.append({row, deleted});
    conflictIDs.insert(row.ID);
  };
  QList<int> emptied;  // loaded rows the save would leave without a course: deleted instead
  QList<RowProtocol> rowLines;
  bool ok = false;
  const int steps = static_cast<int>(toUpdate.size() + toInsert.size() + toDelete.size());
  const bool withProgress = progress && steps > 1;
  {
    TKibWarten wait;
    ProtocolTransaction protocol(
        rowProtocol ? notSaved : QString::fromUtf8("Fehler beim Speichern der Optimierungsdaten - ") + notSaved);
    std::optional<kib::SqlTransaction> ta;
    if (TA_Start(ta, kib::SqlTransaction::RollBackOnError)) {
      if (withProgress) StartProgress(progress, steps, text);
      ok = true;
      // Statements run after the database ended the transaction by itself
      // would be stored outside it.
      auto lost = [&ta] { return ta && ta->isLost(); };
      try {
        // Read inside the write lock: the comparison sees what another
        // program stored since the window loaded its rows.
        std::unique_ptr<kib::Dataset> q = Query(*this, false);
        Oeffne(*this, *q, QStringLiteral("KursWahlen"));
        QSet<int> found;
        for (q->first(); ok && !q->eof(); q->next()) {
          const auto it = toUpdate.constFind(GetKibFeldInt(*q, QStringLiteral("ID")));
          if (it == toUpdate.constEnd()) continue;
          if (withProgress) AdvanceProgress(progress);
          const TKursWahl& before = loaded[loadedAt.value(it.key())];
          const TKursWahl stored = StoredChoice(*q);
          // Another pupil's row under the ID: the loaded row is gone.
          if (stored.Schueler.ID != before.Schueler.ID) continue;
          found.insert(it.key());
          const TKursWahl& wanted = working[it.value()];
          if (!MayTakeChange(before, wanted, stored)) {
            addConflict(before, false);
          } else if (const ChoiceWrite w = FieldsToWrite(before, wanted, stored); w.any) {
            const tKursWuensche after = CoursesAfter(w, wanted, stored);
            const bool drop = options.dropRowsWithoutCourses && WithoutCourse(after);
            if (drop)
              emptied << it.key();
            else
              WriteFields(w, wanted, *q);
            // A row deleted this way is protocolled with the removed rows.
            const int removedRows = static_cast<int>(loaded.size());
            if (rowProtocol && drop)
              rowLines << RowProtocol{0, removedRows + it.value(), StoredPupil(*q), stored.Wuensche, {}, 0};
            else if (rowProtocol)
              rowLines << RowProtocol{1, it.value(), StoredPupil(*q), stored.Wuensche, after, 1};
          }
          if (lost()) ok = false;
        }
        for (auto it = toUpdate.cbegin(); ok && it != toUpdate.cend(); ++it) {
          if (found.contains(it.key())) continue;
          const TKursWahl& before = loaded[loadedAt.value(it.key())];
          // The class-wish entry names only a row it would have changed.
          if (rowProtocol && SameFields(before, working[it.value()])) continue;
          addConflict(before, true);
        }

        std::unique_ptr<kib::Dataset> d = Query(*this, false);
        for (int i : std::as_const(toDelete)) {
          if (!ok) break;
          if (withProgress) AdvanceProgress(progress);
          Oeffne(*this, *d, QStringLiteral("KursWahlen"), QStringLiteral("ID = ?1"), {loaded[i].ID});
          if (d->isEmpty()) continue;  // gone already
          const TKursWahl stored = StoredChoice(*d);
          if (stored.Schueler.ID != loaded[i].Schueler.ID) continue;  // gone, its ID taken by another pupil
          if (SameFields(stored, loaded[i])) {
            if (rowProtocol) rowLines << RowProtocol{0, i, StoredPupil(*d), stored.Wuensche, {}, 0};
            d->remove();
          } else {
            addConflict(loaded[i], false);
          }
          if (lost()) ok = false;
        }
        for (int id : std::as_const(emptied)) {
          if (!ok) break;
          Oeffne(*this, *d, QStringLiteral("KursWahlen"), QStringLiteral("ID = ?1"), {id});
          if (!d->isEmpty()) d->remove();
          if (lost()) ok = false;
        }

        std::unique_ptr<kib::Dataset> n = Query(*this, false);
        Oeffne(*this, *n, QStringLiteral("KursWahlen"), QStringLiteral("0 = 1"));
        for (int i : std::as_const(toInsert)) {
          if (!ok) break;
          if (withProgress) AdvanceProgress(progress);
          tSchueler s;
          GetSchuelerByID(working[i].Schueler.ID, s);
          n->append();
          KursWahl2Query(working[i], s, *n);
          n->post();
          result.newIDs.insert(i, GetKibFeldInt(*n, QStringLiteral("ID")));
          if (rowProtocol) rowLines << RowProtocol{2, i, working[i].Schueler, {}, working[i].Wuensche, 2};
          if (lost()) ok = false;
        }
      } catch (const std::exception& e) {
        if (!rowProtocol)
          ShowDBError(kFehlerKurswahlen, e);
        else if (dynamic_cast<const kib::DatasetAbort*>(&e))
          ShowDBError(notSaved, std::runtime_error("Ein Datensatz wurde abgelehnt."));
        else
          ShowDBError(notSaved, e);
        ok = false;
      }
      // Held by the protocol transaction: written only once the save is stored.
      std::stable_sort(rowLines.begin(), rowLines.end(), [](const RowProtocol& a, const RowProtocol& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.index < b.index;
      });
      if (ok)
        for (const RowProtocol& r : std::as_const(rowLines)) ProtokollKursWahl(r.pupil, r.before, r.after, r.mode);
      if (!TA_Commit(ta, ok)) ok = false;
      if (withProgress) StoppProgress(progress);
    }
    if (ok) protocol.Uebernehmen();
  }
  if (!ok) {
    if (!rowProtocol) ShowTaskMessage(notSaved, mtError, mbOK);
    return {};
  }
  result.committed = true;

  for (int i = 0; i < working.size(); ++i) {
    const int id = working[i].ID;
    const bool matched = toUpdate.value(id, -1) == i;
    if (matched && conflictIDs.contains(id)) {
      result.loaded << loaded[loadedAt.value(id)];
      continue;
    }
    if (matched ? emptied.contains(id) : !result.newIDs.contains(i)) continue;  // not stored
    TKursWahl saved = working[i];
    if (result.newIDs.contains(i)) saved.ID = result.newIDs.value(i);
    result.loaded << saved;
  }
  for (int i : std::as_const(toDelete))
    if (conflictIDs.contains(loaded[i].ID)) result.loaded << loaded[i];
  // Left as they are, and so named again by the next save.
  result.loaded += result.ambiguous;

  if (!result.ambiguous.isEmpty()) {
    QStringList names;
    QStringList lines;
    for (const TKursWahl& row : std::as_const(result.ambiguous)) {
      names << PupilName(row.Schueler);
      lines << PupilName(row.Schueler) + QStringLiteral(" (ID ") + Zahl(row.ID) + QStringLiteral(")");
    }
    if (!rowProtocol)
      AddProtokollEintrag(
          QString::fromUtf8("Optimierungsdaten wurden gespeichert; Kurswahlen mit nicht eindeutiger ID blieben "
                            "unverändert: ") +
          names.join(QStringLiteral("; ")));
    ShowTaskMessage(QString::fromUtf8("Die ID dieser Kurswahlen ist in der Tabelle %1 nicht eindeutig; sie bleiben, "
                                      "wie sie gespeichert sind:\r\r")
                            .arg(GetKibTN(QStringLiteral("KursWahlen"))) +
                        lines.join(u'\r') +
                        (rowProtocol ? QString::fromUtf8("\r\rAlle übrigen Änderungen wurden gespeichert.")
                                     : QString::fromUtf8("\r\rAlle übrigen Optimierungsdaten wurden gespeichert.")),
                    mtWarning, mbOK);
  }
  if (rowProtocol) return result;  // the caller names what was left
  if (result.conflicts.isEmpty()) {
    if (result.ambiguous.isEmpty()) AddProtokollEintrag(QStringLiteral("Alle Optimierungsdaten wurden gespeichert."));
    return result;
  }
  QStringList names;
  QStringList lines;
  for (const KursWahlenWriteBack::Conflict& c : std::as_const(result.conflicts)) {
    names << PupilName(c.row.Schueler);
    lines << PupilName(c.row.Schueler) + (c.deleted ? QString::fromUtf8(" (gelöscht)") : QString());
  }
  AddProtokollEintrag(QString::fromUtf8("Optimierungsdaten wurden gespeichert; inzwischen anderweitig geänderte "
                                        "Kurswahlen blieben unverändert: ") +
                      names.join(QStringLiteral("; ")));
  ShowTaskMessage(QString::fromUtf8("Diese Kurswahlen wurden seit dem Einlesen anderweitig geändert oder gelöscht "
                                    "und deshalb nicht überschrieben:\r\r") +
                      lines.join(u'\r') +
                      QString::fromUtf8("\r\rAlle übrigen Optimierungsdaten wurden gespeichert. \"Neu einlesen\" "
                                        "zeigt die gespeicherten Kurswahlen."),
                  mtWarning, mbOK);
  return result;
}

// --------------------------------------------------------- courses in choices

bool TDMKib::GetDicKursBelegung(int kursID, const QString& feld) {
  QString spalte;
  for (const QString& s : kKursIDSpalten)
    if (s.compare(feld, Qt::CaseInsensitive) == 0) spalte = s;
  KibDat.dicKursBelegung.clear();
  if (spalte.isEmpty()) return false;
  try {
    const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("KursWahlen"))));
    const kib::SqlRows rows =
        conKib.query(QStringLiteral("SELECT Schueler_ID FROM %1 WHERE %2 = ?1 ORDER BY ID").arg(t, spalte), {kursID});
    // A pupil may hold the course in two rows (e.g. two levels): legal data,
    // listed once.
    for (const QVariantList& r : rows.rows) {
      bool isZahl = false;
      const int sid = r.value(0).toInt(&isZahl);
      if (!isZahl) continue;
      const auto it = KibDat.dicSchueler.constFind(sid);
      if (it != KibDat.dicSchueler.constEnd()) KibDat.dicKursBelegung.insert(sid, it.value());
    }
    return true;
  } catch (const std::exception& e) {
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle KursWahlen"), e);
    return false;
  }
}

std::optional<bool> TDMKib::KursIDBenutzt(int kursID) {
  if (kursID <= 0) return false;
  try {
    const QString t = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("KursWahlen"))));
    return conKib
               .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE W1 = ?1 OR W2 = ?1 OR W3 = ?1 OR ZW = ?1)")
                           .arg(t),
                       {kursID})
               .toLongLong() != 0;
  } catch (const std::exception& e) {
    ShowDBError(kFehlerKurswahlen + u'.', e);
    return std::nullopt;
  }
}

bool TDMKib::ExistKursIDInKursWahlen(int kursID) { return KursIDBenutzt(kursID).value_or(false); }

bool TDMKib::ErsetzeKursIDs(const QMap<int, int>& ersatz, QString& fehler) {
  TGruppenProzess busy;
  TKibWarten warten;
  FixierteErlaubt fixierte;
  try {
    // Kind and subject come from the table: the course dictionary holds
    // only the courses of the active profile, and a choice may name others.
    QHash<int, QPair<QString, QString>> kurse;
    const QString tk = kib::SqlDb::quoteIdentifier(conKib.checkedTableName(GetKibTN(QStringLiteral("Kurse"))));
    for (const QVariantList& r : conKib.query(QStringLiteral("SELECT ID, KursArt, FachKrz FROM %1").arg(tk)).rows)
      kurse.insert(r.value(0).toInt(), {r.value(1).toString(), r.value(2).toString()});

    QMap<int, int> ids;
    for (auto it = ersatz.cbegin(); it != ersatz.cend(); ++it)
      if (it.key() > 0) ids.insert(it.key(), it.value());
    if (ids.isEmpty()) return true;
    QString where;
    QVariantList params;
    if (ids.size() <= 900) {
      QStringList marken;
      for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        params << it.key();
        marken << QStringLiteral("?%1").arg(params.size());
      }
      const QString liste = QStringLiteral(" IN (") + marken.join(QStringLiteral(", ")) + u')';
      QStringList oder;
      for (const QString& s : kKursIDSpalten) oder << s + liste;
      where = oder.join(QStringLiteral(" OR "));
    }
    std::unique_ptr<kib::Dataset> q = Query(*this, false);
    Oeffne(*this, *q, QStringLiteral("KursWahlen"), where, params);
    for (q->first(); !q->eof(); q->next()) {
      bool betroffen = false;
      for (const QString& s : kKursIDSpalten) betroffen = betroffen || ids.contains(GetKibFeldInt(*q, s, 0));
      if (!betroffen) continue;
      q->edit();
      for (const QString& s : kKursIDSpalten) {
        const auto it = ids.constFind(GetKibFeldInt(*q, s, 0));
        if (it != ids.constEnd()) SetKibFeldID(*q, s, it.value());
      }
      tKursWuensche w;
      GetKursWuenscheFromQuery(w, *q);
      const int entscheidend = GetKursWuenscheEntscheidendID(w);
      const QPair<QString, QString> kurs = entscheidend > 0
                                               ? kurse.value(entscheidend)
                                               : QPair<QString, QString>(QStringLiteral("#"), QStringLiteral("#"));
      const QString bisher = Text(*q, QStringLiteral("KursArt"));
      if (kurs.first != QLatin1String("DK"))
        q->setValue(QStringLiteral("KursArt"), kurs.first);
      else if (bisher != QLatin1String("E") && bisher != QLatin1String("G"))
        q->setValue(QStringLiteral("KursArt"), QStringLiteral("DK"));
      q->setValue(QStringLiteral("KursFach"), kurs.second);
      q->setValue(QStringLiteral("Update"), Jetzt());
      q->post();
    }
    return true;
  } catch (const std::exception& e) {
    fehler = DBErrorMessage(e);
    return false;
  }
}

bool TDMKib::ReplaceKursIDInKursWahlen(int alt, int neu) {
  // No course has an ID of 0 or less, and no choice holds one: an empty
  // cell must not count as such a course.
  if ((neu < 1 && neu != -1) || alt < 1) return false;
  std::optional<kib::SqlTransaction> ta;
  if (!TA_Start(ta)) return false;
  QString fehler;
  bool ok = ErsetzeKursIDs({{alt, neu}}, fehler);
  if (!TA_Commit(ta)) ok = false;
  if (!ok) {
    ShowDBError(kFehlerKurswahlen + u'.', fehler);
    return false;
  }
  AddProtokollEintrag(QStringLiteral("Kurs-ID ersetzen: ") + Zahl(alt) + QStringLiteral(" -> ") + Zahl(neu));
  return true;
}
