#include "core/store/CourseCounters.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/planning/CourseFillState.h"
#include "core/planning/CourseProfiles.h"
#include "core/state/KibDat.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "platform/SqlDb.h"

namespace {

// The four course columns of a choice in their counting order.
constexpr int tKursSummen::*kSlotZaehler[4] = {&tKursSummen::W1, &tKursSummen::W2, &tKursSummen::W3, &tKursSummen::ZW};

// The visible courses of dicKursDaten by ID, every course's counters cleared.
// The map's nodes stay where they are while its values are counted, so a
// hash of pointers to them saves a tree search per wish.
class TSichtbareKurse {
 public:
  TSichtbareKurse() {
    QMap<int, tKursDaten>& kurse = KibDat.dicKursDaten;
    m_summen.reserve(static_cast<std::size_t>(kurse.size()));
    for (auto it = kurse.begin(); it != kurse.end(); ++it) {
      it->Summen = tKursSummen();
      if (it->SichtBar) m_summen.emplace(it.key(), &it->Summen);
    }
  }
  void Zaehle(int kursID, int slot) {
    if (kursID == 0) return;
    const auto it = m_summen.find(kursID);
    if (it != m_summen.end()) ++(it->second->*kSlotZaehler[slot]);
  }

 private:
  std::unordered_map<int, tKursSummen*> m_summen;
};

// Sum, difference, flags and status of every course, with the course
// statistics when asked.
void BestimmeAlleKursStatus(bool kursStatFuellen) {
  const bool wunschModus = KibDat.KursProfil.WunschModus;
  tStatistik& st = KibDat.Statistik;
  for (tKursDaten& k : KibDat.dicKursDaten) {
    BestimmeKursStatus(k, wunschModus);
    if (!kursStatFuellen) continue;
    const tKursSummen& s = k.Summen;
    st.Summe_Kurse.NichtSichtbar += !k.SichtBar;
    st.Summe_Kurse.FreiePlaetze += s.HatFreiePlaetze;
    st.Summe_Kurse.Gefuellt += s.IstGefuellt;
    st.Summe_Kurse.NichtGefuellt += s.IstNichtGefuellt;
    st.Summe_Kurse.Ueberfuellt += s.IstUeberfuellt;
    st.Summe_Kurse.ZuWenigWuensche += s.HatZuWenigWuensche;
    if (s.ZW < 1) continue;
    if (s.ZW < st.Belegung.min || st.Belegung.min == 0) st.Belegung.min = s.ZW;
    if (st.Belegung.max < s.ZW || st.Belegung.max == 0) st.Belegung.max = s.ZW;
    st.Belegung.Schnitt += s.ZW;
  }
  // Over all courses, hidden and empty ones included.
  if (kursStatFuellen && st.Summe_Kurse.Summe != 0) st.Belegung.Schnitt /= st.Summe_Kurse.Summe;
}

// One counted row of table KursWahlen.
struct TZeile {
  qint64 schuelerID;
  int kurs[4];
};

// Reads the rows of KursWahlen that the recount counts. Throws on a
// database error; the rows read before it are in `zeilen`.
void LeseKursWahlen(TDMKib& dm, const QString& exKlasse, std::vector<TZeile>& zeilen, int& ohneZW) {
  // A row without kind and year group passes only a profile that takes
  // every kind and year group; then no row needs its texts read.
  const bool alleZeilen = IsKursInProfil(KibDat.KursProfil, QString(), QString(), QString());
  QString sql = QStringLiteral("SELECT Schueler_ID, W1, W2, W3, ZW, KursArt, ASDJahrgang FROM ") +
                dm.GetKibTN(QStringLiteral("KursWahlen"));
  // Rows without a class are no row of the class left out.
  if (!exKlasse.isEmpty()) sql += QStringLiteral(" WHERE Klasse IS NULL OR Klasse <> ?1");
  kib::SqlStatement stmt = dm.conKib.prepare(sql);
  if (!exKlasse.isEmpty()) stmt.bindText(1, exKlasse);

  // Rows of a data set have few distinct kinds and year groups.
  QHash<QString, bool> imProfil;
  while (stmt.step()) {
    if (!alleZeilen) {
      const QString art = stmt.columnText(5);
      const QString asd = stmt.columnText(6);
      const QString schluessel = art + QChar(0x1F) + asd;
      auto it = imProfil.constFind(schluessel);
      if (it == imProfil.constEnd())
        it = imProfil.insert(schluessel, IsKursInProfil(KibDat.KursProfil, art, asd, QString()));
      if (!*it) continue;
    }
    // NULL reads as 0: no course, and a pupil ID of 0 is stored as NULL.
    TZeile z;
    z.schuelerID = stmt.columnInt64(0);
    for (int slot = 0; slot < 4; ++slot) z.kurs[slot] = stmt.columnInt(1 + slot);
    if (z.kurs[3] < 1) ++ohneZW;
    zeilen.push_back(z);
  }
}

// Counts the rows, each pupil once per course and slot.
void ZaehleJeSchueler(std::vector<TZeile>& zeilen, TSichtbareKurse& kurse) {
  std::sort(zeilen.begin(), zeilen.end(), [](const TZeile& a, const TZeile& b) { return a.schuelerID < b.schuelerID; });
  for (std::size_t anfang = 0; anfang < zeilen.size();) {
    std::size_t ende = anfang + 1;
    while (ende < zeilen.size() && zeilen[ende].schuelerID == zeilen[anfang].schuelerID) ++ende;
    for (std::size_t i = anfang; i < ende; ++i)
      for (int slot = 0; slot < 4; ++slot) {
        const int kurs = zeilen[i].kurs[slot];
        bool schonGezaehlt = false;
        for (std::size_t j = anfang; j < i && !schonGezaehlt; ++j) schonGezaehlt = zeilen[j].kurs[slot] == kurs;
        if (!schonGezaehlt) kurse.Zaehle(kurs, slot);
      }
    anfang = ende;
  }
}

}  // namespace

bool ZaehleKursSummen(bool kursStatFuellen, const QString& exKlasse) {
  if (kursStatFuellen) {
    KibDat.Statistik = tStatistik();
    KibDat.Statistik.Summe_Kurse.Summe = static_cast<int>(KibDat.dicKursDaten.size());
  }
  TSichtbareKurse kurse;
  bool ok = DMKib && DMKib->conKib.isOpen();
  std::vector<TZeile> zeilen;
  int ohneZW = 0;
  if (ok) {
    try {
      LeseKursWahlen(*DMKib, exKlasse, zeilen, ohneZW);
    } catch (const std::exception& e) {
      ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle KursWahlen"), e);
      ok = false;
    }
  }
  if (kursStatFuellen) {
    KibDat.Statistik.Summe_KursWahlen.Summe = static_cast<int>(zeilen.size());
    KibDat.Statistik.Summe_KursWahlen.ohne_ZW = ohneZW;
  }
  ZaehleJeSchueler(zeilen, kurse);
  BestimmeAlleKursStatus(kursStatFuellen);
  return ok;
}

void ZaehleKursSummen(const QList<TKursWahl>& wahlen) {
  TSichtbareKurse kurse;
  for (const TKursWahl& kw : wahlen) {
    kurse.Zaehle(kw.Wuensche.W1, 0);
    kurse.Zaehle(kw.Wuensche.W2, 1);
    kurse.Zaehle(kw.Wuensche.W3, 2);
    kurse.Zaehle(kw.Wuensche.ZW, 3);
  }
  BestimmeAlleKursStatus(false);
}

QList<int> BucheKursWuenscheInDic(const tKursWuensche& alt, const tKursWuensche& neu) {
  QList<int> geaendert;
  if (alt.W1 == neu.W1 && alt.W2 == neu.W2 && alt.W3 == neu.W3 && alt.ZW == neu.ZW) return geaendert;
  const bool wunschModus = KibDat.KursProfil.WunschModus;
  QMap<int, tKursDaten>& kurse = KibDat.dicKursDaten;
  auto buche = [&](int kursID, int slot, int delta) {
    if (kursID == 0) return;
    const auto it = kurse.find(kursID);
    // A hidden course is not counted by the recount either.
    if (it == kurse.end() || !it->SichtBar) return;
    it->Summen.*kSlotZaehler[slot] += delta;
    BestimmeKursStatus(*it, wunschModus);
    if (!geaendert.contains(kursID)) geaendert.append(kursID);
  };
  const int alte[4] = {alt.W1, alt.W2, alt.W3, alt.ZW};
  const int neue[4] = {neu.W1, neu.W2, neu.W3, neu.ZW};
  for (int slot = 0; slot < 4; ++slot) buche(alte[slot], slot, -1);
  for (int slot = 0; slot < 4; ++slot) buche(neue[slot], slot, +1);
  return geaendert;
}

namespace {

bool ZaehltImProfil(const TKursWahlZeile& z) {
  return z.vorhanden && IsKursInProfil(KibDat.KursProfil, z.kursArt, z.asdJahrgang, QString());
}

// The courses that the pupil's other rows count for, per slot.
struct TAndereZeilen {
  QList<int> kurse[4];
};

TAndereZeilen AndereZeilen(TDMKib& dm, qint64 schuelerID, qint64 ohneZeile) {
  // Rows without a pupil are one pupil to the recount (ID 0); the others are
  // found through the index on Schueler_ID.
  const QString t = dm.GetKibTN(QStringLiteral("KursWahlen"));
  kib::SqlStatement st = dm.conKib.prepare(
      QStringLiteral("SELECT W1, W2, W3, ZW, KursArt, ASDJahrgang FROM ") + t +
      (schuelerID == 0 ? QStringLiteral(" WHERE (Schueler_ID IS NULL OR Schueler_ID = 0) AND ID <> ?2")
                       : QStringLiteral(" WHERE Schueler_ID = ?1 AND ID <> ?2")));
  if (schuelerID != 0) st.bindInt64(1, schuelerID);
  st.bindInt64(2, ohneZeile);
  TAndereZeilen andere;
  while (st.step()) {
    if (!IsKursInProfil(KibDat.KursProfil, st.columnText(4), st.columnText(5), QString())) continue;
    for (int slot = 0; slot < 4; ++slot) {
      const int kurs = st.columnInt(slot);
      if (kurs > 0) andere.kurse[slot].append(kurs);
    }
  }
  return andere;
}

// The courses of `z` that no other row of its pupil counts for already.
tKursWuensche EigenerBeitrag(TDMKib& dm, const TKursWahlZeile& z) {
  tKursWuensche w;
  if (!ZaehltImProfil(z)) return w;
  const int kurse[4] = {z.wuensche.W1, z.wuensche.W2, z.wuensche.W3, z.wuensche.ZW};
  if (kurse[0] <= 0 && kurse[1] <= 0 && kurse[2] <= 0 && kurse[3] <= 0) return w;
  const TAndereZeilen andere = AndereZeilen(dm, z.schuelerID, z.id);
  int* ziel[4] = {&w.W1, &w.W2, &w.W3, &w.ZW};
  for (int slot = 0; slot < 4; ++slot)
    if (kurse[slot] > 0 && !andere.kurse[slot].contains(kurse[slot])) *ziel[slot] = kurse[slot];
  return w;
}

}  // namespace

void KursWahlBuchung(const TKursWahlZeile& vorher, const TKursWahlZeile& nachher, tKursWuensche& alt,
                     tKursWuensche& neu) {
  alt = tKursWuensche();
  neu = tKursWuensche();
  if (!DMKib || !DMKib->conKib.isOpen()) return;
  // The pupil's other rows are the same before and after: only this row
  // changed.
  alt = EigenerBeitrag(*DMKib, vorher);
  neu = EigenerBeitrag(*DMKib, nachher);
}
