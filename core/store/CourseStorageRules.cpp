// The storage rules of the planning tables Kurse and KursWahlen as the
// grids edit them: defaults of new rows, required fields, unique short
// names, the fixed-choice guard, the validation and completion of a choice
// before it is written and, after it is written, the counter booking, the
// protocol row and the refresh of the windows that show the row.
#include "core/store/CourseStorageRules.h"

#include "core/base/DestructiveQuestion.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/CourseCounters.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"

IKibKurseFenster* KibKurseFenster = nullptr;

namespace {

const QString kKursIDSpalten[] = {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"),
                                  QStringLiteral("ZW")};

// An error message with OK, then the silent abort: the grid keeps the row in
// edit with the user's values and shows nothing more.
[[noreturn]] void Ablehnen(const QString& meldung) {
  ShowTaskMessage(meldung, mtError, mbOK);
  throw kib::DatasetAbort();
}

QString Leer(const QString& feld) {
  return QStringLiteral("Das Feld <") + feld + QStringLiteral("> darf nicht leer bleiben!");
}

QString Text(const kib::Dataset& q, const QString& feld) { return q.value(feld).toString(); }

void ZeigeKursBelegung() {
  if (KibKurseFenster) KibKurseFenster->ShowKursBelegung();
}

QString Jetzt() { return NowStampText(); }

// The current course-choice row as the counters see it.
TKursWahlZeile ZeileFuerZaehler(const kib::Dataset& q) {
  TKursWahlZeile z;
  z.vorhanden = true;
  z.id = q.value(QStringLiteral("ID")).toLongLong();
  z.schuelerID = q.value(QStringLiteral("Schueler_ID")).toLongLong();
  GetKursWuenscheFromQuery(z.wuensche, q);
  z.kursArt = Text(q, QStringLiteral("KursArt"));
  z.asdJahrgang = Text(q, QStringLiteral("ASDJahrgang"));
  return z;
}

// A full recount; the main window, when there is one, counts through the
// same routine and redraws its overview.
void Neuzaehlen() {
  if (KibMain)
    KibMain->GetKursSummen(false, QString());
  else
    ZaehleKursSummen(false, QString());
}

// Books the change of one row into the course counters: the change of its
// pupil's contribution, so the counters stay equal to a recount also when a
// pupil has two rows naming the same course in one slot. The counters are
// core data and are booked with or without a window; the window is only
// told which course rows to repaint.
void BucheZeile(const TKursWahlZeile& vorher, const TKursWahlZeile& nachher) {
  tKursWuensche alt, neu;
  try {
    KursWahlBuchung(vorher, nachher, alt, neu);
  } catch (const std::exception&) {
    // The pupil's other rows could not be read: a recount (which reports
    // the error) keeps the counters true.
    Neuzaehlen();
    return;
  }
  BucheKursWuenscheInDic(alt, neu);
  if (KibMain) KibMain->BucheKursWuensche(alt, neu);
}

}  // namespace

// ------------------------------------------------------------------ binding

TDMKib::KursRegelnBinder::KursRegelnBinder(TDMKib& dm) {
  using kib::Dataset;
  auto bind = [&dm](void (TDMKib::*handler)(Dataset&)) { return [&dm, handler](Dataset& ds) { (dm.*handler)(ds); }; };
  Dataset& k = dm.qryKurse;
  k.afterInsert = bind(&TDMKib::qryKurseAfterInsert);
  k.beforePost = bind(&TDMKib::qryKurseBeforePost);
  k.afterPost = bind(&TDMKib::qryKurseAfterPost);
  k.afterScroll = bind(&TDMKib::qryKurseAfterScroll);
  k.afterRefresh = bind(&TDMKib::qryKurseAfterRefresh);
  k.beforeDelete = bind(&TDMKib::qryKurseBeforeDelete);
  k.afterDelete = bind(&TDMKib::qryKurseAfterDelete);
  k.onDeleteError = bind(&TDMKib::qryKurseDeleteError);

  Dataset& w = dm.qryKursWahlen;
  w.beforeEdit = bind(&TDMKib::qryKursWahlenBeforeEdit);
  w.afterEdit = bind(&TDMKib::qryKursWahlenAfterEdit);
  w.beforeInsert = bind(&TDMKib::qryKursWahlenBeforeInsert);
  w.afterInsert = bind(&TDMKib::qryKursWahlenAfterInsert);
  w.beforePost = bind(&TDMKib::qryKursWahlenBeforePost);
  w.afterPost = bind(&TDMKib::qryKursWahlenAfterPost);
  w.beforeDelete = bind(&TDMKib::qryKursWahlenBeforeDelete);
  w.afterDelete = bind(&TDMKib::qryKursWahlenAfterDelete);
  w.afterScroll = bind(&TDMKib::qryKursWahlenAfterScroll);

  // qryKursWahlen2 and qryKursWahlenSchueler are only read: of the rules
  // only their record filter has anything to do.
  for (Dataset* q : {&dm.qryKurse, &dm.qryKursWahlen, &dm.qryKursWahlen2, &dm.qryKursWahlenSchueler})
    q->setFilter([&dm, q](const kib::DatasetRecord& r) { return dm.qryKursWahlenFilterRecord(*q, r); });
}

bool TDMKib::qryKursWahlenFilterRecord(const kib::Dataset& dataSet, const kib::DatasetRecord& record) const {
  return IsKursInProfilFromDataSet(dataSet, record, QStringLiteral("KursArt"), false);
}

// Zenrol course queries name the kind KursartAllg and the further year
// groups by their IDs.
bool TDMKib::qryZenrol2FilterRecord(const kib::SqlRows& rows, int row) const {
  return IsKursInProfilFromDataSet(rows, row, QStringLiteral("KursartAllg"), true);
}

// ------------------------------------------------------------------ courses

void TDMKib::qryKurseAfterInsert(kib::Dataset& dataSet) {
  // Without an ID the row could only be written with a made-up one; the
  // failure has been reported, the new row is dropped.
  const int id = GetNextKurseID();
  if (id < 1) throw kib::DatasetAbort();
  dataSet.setValue(QStringLiteral("ID"), id);
  dataSet.setValue(QStringLiteral("AufZeugnis"), 1);
  bool isZahl = false;
  const qint64 farbe = dataSet.value(QStringLiteral("Farbe")).toLongLong(&isZahl);
  if (!isZahl || farbe == 0) dataSet.setValue(QStringLiteral("Farbe"), kFarbeWeiss);
  if (Text(dataSet, QStringLiteral("Sichtbar")).isEmpty())
    dataSet.setValue(QStringLiteral("Sichtbar"), QStringLiteral("+"));
  if (Text(dataSet, QStringLiteral("Fortschreibungsart")).isEmpty())
    dataSet.setValue(QStringLiteral("Fortschreibungsart"), QStringLiteral("N"));

  QString kursArt = Text(dataSet, QStringLiteral("KursArt"));
  QString asd = Text(dataSet, QStringLiteral("ASDJahrgang"));
  QString jahrgaenge = Text(dataSet, QStringLiteral("Jahrgaenge"));
  const QString vorher[] = {kursArt, asd, jahrgaenge};
  SetzeProfilVorgabenNeuerKurs(kursArt, asd, jahrgaenge);
  if (kursArt != vorher[0]) dataSet.setValue(QStringLiteral("KursArt"), kursArt);
  if (asd != vorher[1]) dataSet.setValue(QStringLiteral("ASDJahrgang"), asd);
  if (jahrgaenge != vorher[2]) dataSet.setValue(QStringLiteral("Jahrgaenge"), jahrgaenge);
  ZeigeKursBelegung();
}

void TDMKib::qryKurseBeforePost(kib::Dataset& dataSet) {
  const QString kurzBez = Text(dataSet, QStringLiteral("KurzBez"));
  if (kurzBez.isEmpty()) Ablehnen(Leer(QStringLiteral("Kurs-Bez.")));
  const QString kursArt = Text(dataSet, QStringLiteral("KursArt"));
  const QString asd = Text(dataSet, QStringLiteral("ASDJahrgang"));
  if (ExistKurs(kurzBez, kursArt, GetKibFeldInt(dataSet, QStringLiteral("ID")), asd))
    Ablehnen(QStringLiteral("Die Kursbezeichnung <") + kurzBez + QStringLiteral("> ist bereits vergeben!"));
  const QString fachKrz = Text(dataSet, QStringLiteral("FachKrz"));
  if (fachKrz.isEmpty()) Ablehnen(Leer(QStringLiteral("Fach")));
  if (kursArt.isEmpty()) Ablehnen(Leer(QStringLiteral("Kursart")));
  SetKibFeldID(dataSet, QStringLiteral("Fach_ID"), GetFachIDByKrz(fachKrz));
  SetKibFeldID(dataSet, QStringLiteral("Jahrgang_ID"), GetJahrgangIDByASD(asd));
  dataSet.setValue(QStringLiteral("Update"), Jetzt());
}

void TDMKib::qryKurseAfterPost(kib::Dataset&) { ZeigeKursBelegung(); }

void TDMKib::qryKurseAfterScroll(kib::Dataset&) { ZeigeKursBelegung(); }

// The dataset follows a refresh with its after-scroll step, which refreshes
// the course window; that is not repeated here.
void TDMKib::qryKurseAfterRefresh(kib::Dataset&) {
  GetDicKursDaten(false);
  GetLstKursWahlen(1, true);
  Neuzaehlen();
}

void TDMKib::qryKurseBeforeDelete(kib::Dataset& dataSet) {
  const int id = GetKibFeldInt(dataSet, QStringLiteral("ID"));
  const std::optional<bool> benutzt = KursIDBenutzt(id);
  // Unknown whether choices use it: deleting could leave them pointing at
  // nothing.
  if (!benutzt) throw kib::DatasetAbort();
  if (!*benutzt) return;
  if (ShowDestructiveMessage(QString::fromUtf8("Kurs in Kurswahlen vorhanden!\n\nAus allen Kurswahlen löschen?"),
                             mtInformation, mbYes | mbNo | mbCancel) != mrYes)
    throw kib::DatasetAbort();
  // Left open until the row is deleted (after delete commits it) or the
  // deletion failed (the delete-error step rolls it back), so the choices
  // lose the course only together with the course row, whoever deletes it:
  // KursLoeschen or a grid.
  if (!TA_Start(m_kursLoeschen, kib::SqlTransaction::RollBackOnError) || !m_kursLoeschen) throw kib::DatasetAbort();
  QString fehler;
  if (!ErsetzeKursIDs({{id, -1}}, fehler)) {
    RollbackKursLoeschen();
    ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Kurswahlen."), fehler);
    throw kib::DatasetAbort();
  }
  m_kursLoeschenID = id;
}

void TDMKib::qryKurseDeleteError(kib::Dataset&) { RollbackKursLoeschen(); }

void TDMKib::RollbackKursLoeschen() { m_kursLoeschen.reset(); }

void TDMKib::qryKurseAfterDelete(kib::Dataset&) {
  if (!m_kursLoeschen || !TA_Commit(m_kursLoeschen)) return;
  AddProtokollEintrag(QStringLiteral("Kurs-ID ersetzen: ") + QString::number(m_kursLoeschenID) +
                      QStringLiteral(" -> -1"));
}

bool TDMKib::KursLoeschen() {
  if (!qryKurse.isActive() || qryKurse.isEmpty()) return false;
  QString was;
  try {
    if (qryKurse.state() != kib::Dataset::dsBrowse) qryKurse.cancel();
    if (qryKurse.isEmpty()) return false;
    was = QString::number(GetKibFeldInt(qryKurse, QStringLiteral("ID"))) + QStringLiteral(", ") +
          Text(qryKurse, QStringLiteral("KurzBez"));
  } catch (const std::exception& e) {
    ShowDBError(QString::fromUtf8("Kurs löschen: Fehler beim Zugriff auf die Tabelle Kurse"), e);
    return false;
  }
  try {
    qryKurse.remove();
    return true;
  } catch (const kib::DatasetAbort&) {
    // Refused by the rules (or the user); they took back what they began.
  } catch (const std::exception& e) {
    RollbackKursLoeschen();
    ShowDBError(
        QString::fromUtf8("Kurs löschen: ") + was + QStringLiteral(": Fehler beim Zugriff auf die Tabelle Kurse"), e);
  }
  RollbackKursLoeschen();
  return false;
}

// ------------------------------------------------------------ course choices

void TDMKib::qryKursWahlenBeforeEdit(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  // The grid has refused the cell already; no second message.
  if (!KibDat.IgnoreFix && IsKursWahlFixiert(qryKursWahlen, false)) throw kib::DatasetAbort();
  KibDat.DBKWState = 1;
}

void TDMKib::qryKursWahlenAfterEdit(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  GetKursWuenscheFromQuery(KW_alt, qryKursWahlen);
  m_kwVorher = ZeileFuerZaehler(qryKursWahlen);
}

void TDMKib::qryKursWahlenBeforeInsert(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  if (SchuelerdatenFehlen(true)) throw kib::DatasetAbort();
  KibDat.DBKWState = 2;
}

void TDMKib::qryKursWahlenAfterInsert(kib::Dataset& dataSet) {
  if (GruppenProzessAktiv()) return;
  const int id = GetNextKursWahlenID();
  if (id < 1) throw kib::DatasetAbort();
  dataSet.setValue(QStringLiteral("ID"), id);
  ClearKursWuensche(KW_alt);
  m_kwVorher = TKursWahlZeile();
}

void TDMKib::qryKursWahlenBeforePost(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  kib::Dataset& q = qryKursWahlen;
  tSchueler schueler;
  GetSchuelerFromQuery(schueler, q, 0, QStringLiteral("Schueler_ID"));
  if (!IsSchuelerUnveraendert(schueler)) {
    if (!FindSchuelerInDB(schueler)) Ablehnen(QString::fromUtf8("Schülerdaten nicht bestimmt!"));
    // The row stores the sex as the dictionary does ("m"/"w").
    Schueler2Query(schueler, q, 2, QStringLiteral("Schueler_ID"));
  }
  for (const QString& spalte : kKursIDSpalten)
    if (!CheckKursNummer(Text(q, spalte), true)) throw kib::DatasetAbort();
  // Whichever way a wish came in (typed, chosen, set by code), a course
  // wished twice is not stored. Rows stored so before are left as they are
  // unless their wishes are changed.
  auto wunsch = [](const QVariant& v) {
    bool isZahl = false;
    const int id = v.toString().trimmed().toInt(&isZahl);
    return isZahl && id <= 0 ? QString() : v.toString().trimmed();  // 0 is no course
  };
  QString w[3];
  bool wunschGeaendert = q.state() == kib::Dataset::dsInsert;
  for (int i = 0; i < 3; ++i) {
    w[i] = wunsch(q.value(kKursIDSpalten[i]));
    if (wunsch(q.oldValue(kKursIDSpalten[i])) != w[i]) wunschGeaendert = true;
  }
  if (wunschGeaendert && !CheckWuenscheDoppelt(w[0], w[1], w[2], false)) {
    // The message names the course as the user knows it.
    for (QString& kurs : w)
      if (const QString kurzBez = GetKursKurzBezBySID(kurs); !kurzBez.isEmpty()) kurs = kurzBez;
    CheckWuenscheDoppelt(w[0], w[1], w[2], true);
    throw kib::DatasetAbort();
  }
  for (const QString& spalte : kKursIDSpalten) {
    bool isZahl = false;
    const int id = Text(q, spalte).trimmed().toInt(&isZahl);
    SetKibFeldID(q, spalte, isZahl ? id : 0);
  }
  SetKursWahlKursArtUndFach(q, true);
}

void TDMKib::qryKursWahlenAfterPost(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  GetKursWuenscheFromQuery(KW_neu, qryKursWahlen);
  BucheZeile(m_kwVorher, ZeileFuerZaehler(qryKursWahlen));
  GetSchuelerFromQuery(AktSchueler, qryKursWahlen, 0, QStringLiteral("Schueler_ID"));
  ProtokollKursWahl(AktSchueler, KW_alt, KW_neu, KibDat.DBKWState);
}

void TDMKib::qryKursWahlenBeforeDelete(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  if (!KibDat.IgnoreFix && IsKursWahlFixiert(qryKursWahlen, true)) throw kib::DatasetAbort();
  GetKursWuenscheFromQuery(KW_alt, qryKursWahlen);
  m_kwVorher = ZeileFuerZaehler(qryKursWahlen);
  GetSchuelerFromQuery(m_geloeschterSchueler, qryKursWahlen, 0, QStringLiteral("Schueler_ID"));
}

void TDMKib::qryKursWahlenAfterDelete(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  ClearKursWuensche(KW_neu);
  BucheZeile(m_kwVorher, TKursWahlZeile());
  GetSchuelerFromQuery(AktSchueler, qryKursWahlen, 0, QStringLiteral("Schueler_ID"));
  // The protocol names whose choice was deleted, not the pupil of the row
  // that is current now.
  ProtokollKursWahl(m_geloeschterSchueler, KW_alt, KW_neu, 0);
}

void TDMKib::qryKursWahlenAfterScroll(kib::Dataset&) {
  if (GruppenProzessAktiv()) return;
  GetSchuelerFromQuery(AktSchueler, qryKursWahlen, 0, QStringLiteral("Schueler_ID"));
  if (KibMain) KibMain->AktSchuelerLupe(AktSchueler.ID, Text(qryKursWahlen, QStringLiteral("KursFach")));
}
