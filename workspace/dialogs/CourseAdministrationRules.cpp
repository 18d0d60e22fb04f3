/*
 * The rules behind the course administration window: the name of a course copy, the pupils
 * assigned to a course, the check of a course row against the subject, year and teacher
 * dictionaries with its corrections and protocol file, the pick lists and sort clause of the
 * course grid, and the exchange with Zenrol through its database or through the file Kurse.Dat.
 * The reading functions work on the global KibDat; the writing ones go through the data module and
 * the course query passed in. Both Zenrol import paths first fill KibDat.dicZenrolKurse, from the
 * database or from the file, and then share ImportZenrolKurse, which lets the user pick courses
 * and counts the outcomes. Each Zenrol database action holds a scoped connection object that
 * closes only a connection it opened itself.
 */
#include "workspace/dialogs/CourseAdministrationRules.h"

#include <QSet>
#include <algorithm>

#include "core/base/EditableTextFile.h"
#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/DictionaryLookups.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DBErrorReport.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/sync/CourseExchangeFile.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// IDs of zero or below stand for no choice and give an empty text: 0 gives "", 17 gives "17".
QString IDText(int id) { return id > 0 ? QString::number(id) : QString(); }

// The Zenrol database for one action: opened (with messages and the
// school-number check) only when it is not connected, and closed again
// only when this action opened it, so the program's own connection stays.
class ZenrolConnectionForAction {
 public:
  ZenrolConnectionForAction() {
    // An existing connection is used as it is; m_geoeffnet stays false, so the destructor leaves
    // that connection open.
    if (IsZenrolDBConnected()) {
      m_ok = true;
      return;
    }
    // Success needs both the opening call and a live connection afterwards, and only then does the
    // destructor close it again.
    m_ok = OpenDBZenrol(KibDat, false, true) && IsZenrolDBConnected();
    m_geoeffnet = m_ok;
  }
  ~ZenrolConnectionForAction() {
    if (m_geoeffnet) CloseZenrolDB();
  }
  // Copying is deleted so that no second object can close the connection this one opened.
  ZenrolConnectionForAction(const ZenrolConnectionForAction&) = delete;
  ZenrolConnectionForAction& operator=(const ZenrolConnectionForAction&) = delete;
  bool ok() const { return m_ok; }

 private:
  bool m_ok = false;
  bool m_geoeffnet = false;
};

// Yes: only the current section, No: all, Cancel: stop (false).
bool FrageAktuellerAbschnitt(bool& nurAktuell) {
  const int a =
      ShowTaskMessage(u"Nur Kurse des aktuellen Abschnitts einlesen?"_s, mtConfirmation, mbYes | mbNo | mbCancel);
  // Any answer other than Yes or No, such as Cancel, stops the action and leaves nurAktuell
  // unchanged.
  if (a != mrYes && a != mrNo) return false;
  nurAktuell = a == mrYes;
  return true;
}

// The first column is taken as it stands and every later one is quoted after a comma: {"M",
// "Mathe"} gives M,"Mathe". PickListenWert reads back only the part before the first comma, so a
// first column holding a comma would be cut there.
QString PickZeile(const QStringList& spalten) {
  QString z = spalten.first();
  for (qsizetype i = 1; i < spalten.size(); ++i) z += u",\""_s + spalten[i] + u'"';
  return z;
}

}  // namespace

// ------------------------------------------------------------------ copying

QString KursKopieName(const QString& kurzBez) {
  // An empty short name gives an empty copy name.
  if (kurzBez.isEmpty()) return QString();
  // The base keeps as much of the name as fits beside the ending, and never
  // half of a character written as two UTF-16 units.
  auto basis = [](QString text, qsizetype platz) {
    if (text.size() > platz) {
      text.truncate(platz);
      // Cutting may end on the first half of a surrogate pair, and that half is dropped as well,
      // so the base can come out one unit shorter.
      if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    }
    return text;
  };
  // A trailing digit from 1 to 8 is counted up in place, so "M-3" becomes "M-4". Anything else,
  // including a trailing 9 or 0, gets "-2" added, so "M9" becomes "M9-2". In both cases the base
  // is cut so that the result fits kKurzBezLaenge.
  const QChar letztes = kurzBez.back();
  if (letztes >= u'1' && letztes <= u'8')
    return basis(kurzBez.chopped(1), kKurzBezLaenge - 1) + QChar(letztes.unicode() + 1);
  return basis(kurzBez, kKurzBezLaenge - 2) + u"-2"_s;
}

// ---------------------------------------------------- pupils of the course

QList<CoursePupilRow> KursBelegung(int kursID) {
  QList<CoursePupilRow> zeilen;
  // IDs of zero or below give an empty list without scanning the choices.
  if (kursID <= 0) return zeilen;
  for (const TKursWahl& kw : std::as_const(KibDat.lstKursWahlen)) {
    // Only the assigned course ZW decides; a pupil who merely wished for the course (W1 to W3) is
    // not listed.
    if (kw.Wuensche.ZW != kursID) continue;
    CoursePupilRow z;
    // Rows are numbered from 1 in the order of KibDat.lstKursWahlen.
    z.Nr = static_cast<int>(zeilen.size()) + 1;
    z.Klasse = kw.Schueler.Klasse;
    z.Nachname = kw.Schueler.Nachname;
    z.Vorname = kw.Schueler.Vorname;
    z.SchuelerID = kw.Schueler.ID;
    z.W1 = IDText(kw.Wuensche.W1);
    z.W2 = IDText(kw.Wuensche.W2);
    z.W3 = IDText(kw.Wuensche.W3);
    z.ZW = IDText(kw.Wuensche.ZW);
    z.Fix = kw.Fixiert ? u"+"_s : u"-"_s;
    zeilen << z;
  }
  return zeilen;
}

// ------------------------------------------------------------ course check

CourseMasterDataCheck PruefeKursStammdaten(const tKursDaten& k) {
  CourseMasterDataCheck a;
  // The prefix names the row in every protocol line, for example "12: M-1:".
  const QString prefix = QString::number(k.ID) + u": "_s + TrimText(k.KurzBez) + u":"_s;
  auto oderX = [](const QString& s) { return s.isEmpty() ? u"X"_s : s; };

  // When the subject ID is known, the dictionary's short name wins over the row's.
  if (KibDat.dicFaecher.contains(k.Fach_ID)) {
    const tFach& f = KibDat.dicFaecher[k.Fach_ID];
    if (f.FachKrz != k.FachKrz) {
      a.Zeilen << prefix + u"Fehler - Fachkürzel: "_s + oderX(k.FachKrz) + u" -> "_s + f.FachKrz;
      a.Fach = true;
      a.FachKrz = f.FachKrz;
      a.Fach_ID = k.Fach_ID;
    }
  } else if (const int id = k.FachKrz.isEmpty() ? -1 : GetFachIDByKrz(k.FachKrz); id > 0) {
    a.Zeilen << prefix + u"Fehler - Fachindex: "_s + QString::number(k.Fach_ID) + u" -> "_s + QString::number(id);
    a.Fach = true;
    a.FachKrz = k.FachKrz;
    a.Fach_ID = id;
  }

  // Years follow the same two cases: a known ID corrects the ASD year, and otherwise an ASD year
  // that resolves corrects the ID.
  if (KibDat.dicJahrgaenge.contains(k.Jahrgang_ID)) {
    const tJahrgang& j = KibDat.dicJahrgaenge[k.Jahrgang_ID];
    if (j.ASDJahrgang != k.ASDJahrgang) {
      a.Zeilen << prefix + u"Fehler - ASD-Jahrgang: "_s + oderX(k.ASDJahrgang) + u" -> "_s + j.ASDJahrgang;
      a.Jahrgang = true;
      a.ASDJahrgang = j.ASDJahrgang;
      a.Jahrgang_ID = k.Jahrgang_ID;
    }
  } else if (const int id = k.ASDJahrgang.isEmpty() ? -1 : GetJahrgangIDByASD(k.ASDJahrgang); id > 0) {
    a.Zeilen << prefix + u"Fehler - Jahrgangindex: "_s + QString::number(k.Jahrgang_ID) + u" -> "_s +
                    QString::number(id);
    a.Jahrgang = true;
    a.ASDJahrgang = k.ASDJahrgang;
    a.Jahrgang_ID = id;
  }

  // An unknown teacher short name has no replacement; it is only flagged, and SyncKurse then
  // empties the field.
  if (!k.LehrerKrz.isEmpty() && !FindLehrerByKrz(k.LehrerKrz, KibDat.dicLehrer)) {
    a.Zeilen << prefix + u"Fehler - Lehrerkürzel: "_s + k.LehrerKrz + u" -> X"_s;
    a.Lehrer = true;
  }
  return a;
}

bool SyncKurse(TDMKib& dm, kib::Dataset& kurse, IKibProgress* fortschritt) {
  // Declining the question returns false before any file or row is touched.
  if (ShowTaskMessage(u"Kursdaten mit Stammdaten abgleichen?"_s, mtConfirmation, mbYes | mbNo) != mrYes) return false;
  const QString datei = KibDat.ProtPath + u"Kursabgleich.Txt"_s;
  QStringList log{u"Interner Kursdatenabgleich"_s,     u"=========================="_s,
                  u"Datum   : "_s + GetDateStr(),      u"Zeit    : "_s + GetTimeStr(false),
                  u"Benutzer: "_s + GetBenutzerName(), QString()};
  // Each call writes the whole log again, joined with CRLF, so the last write holds the complete
  // protocol.
  auto schreibe = [&datei, &log] {
    QString fehler;
    return WriteTextFileWhole(datei, (log.join(u"\r\n"_s) + u"\r\n"_s).toUtf8(), fehler);
  };
  // This first write checks that the protocol file can be written before any row changes.
  if (!schreibe()) {
    ShowTaskMessage(u"Protokolldatei <"_s + datei + u"> kann nicht geöffnet werden!"_s, mtError, mbOK);
    return false;
  }

  bool protokolliert = false;
  if (kurse.isActive()) {
    TGruppenProzess gruppe;
    TKibWarten warten;
    kib::DatasetControlsOff aus(kurse);
    // Progress runs over the row count of the query, one step per row.
    if (fortschritt) fortschritt->StartProgress__(kurse.recordCount(), QString());
    // Every row is complete in itself: what was posted before a failure stays.
    std::optional<kib::SqlTransaction> ta;
    dm.TA_Start(ta, kib::SqlTransaction::KeepDone);
    try {
      // A pending edit of the query is dropped before the walk, so that walk does not post it.
      if (kurse.state() != kib::Dataset::dsBrowse) kurse.cancel();
      for (kurse.first(); !kurse.eof(); kurse.next()) {
        if (fortschritt) fortschritt->AdvanceProgress__(QString());
        tKursDaten k;
        GetKursDatenFromQuery(k, kurse);
        const CourseMasterDataCheck a = PruefeKursStammdaten(k);
        log << a.Zeilen;
        if (!a.Zeilen.isEmpty()) protokolliert = true;
        // Rows without anything to correct are skipped; their error lines, if any, are already in
        // the log.
        if (!a.geaendert()) continue;
        kurse.edit();
        if (a.Fach) {
          kurse.setValue(u"FachKrz"_s, a.FachKrz.isEmpty() ? QVariant() : QVariant(a.FachKrz));
          SetKibFeldID(kurse, u"Fach_ID"_s, a.Fach_ID);
        }
        if (a.Jahrgang) {
          kurse.setValue(u"ASDJahrgang"_s, a.ASDJahrgang.isEmpty() ? QVariant() : QVariant(a.ASDJahrgang));
          SetKibFeldID(kurse, u"Jahrgang_ID"_s, a.Jahrgang_ID);
        }
        if (a.Lehrer) kurse.setValue(u"LehrerKrz"_s, QVariant());
        // Every corrected row gets a fresh update stamp.
        kurse.setValue(u"Update"_s, NowStampText());
        try {
          kurse.post();
        } catch (const kib::DatasetAbort&) {
          // The storage rules refused the row with their own message.
          kurse.cancel();
        }
        // A row counts as protocolled whether its post went through or was refused.
        protokolliert = true;
      }
    } catch (const std::exception& e) {
      if (kurse.state() != kib::Dataset::dsBrowse) kurse.cancel();
      ShowDBError(u"Fehler beim Zugriff auf die Tabelle Kurse"_s, e);
    }
    dm.TA_Commit(ta);
    // After the walk the query stands on its first row, not on the row that was current before.
    kurse.first();
    if (fortschritt) fortschritt->StoppProgress__();
  }
  if (!protokolliert) log << u">>> keine Fehler gefunden"_s;
  if (!schreibe()) {
    ShowTaskMessage(u"Protokolldatei <"_s + datei + u"> kann nicht geöffnet werden!"_s, mtError, mbOK);
    return false;
  }
  // The viewer opens only on Yes and only when the text-window hook is set.
  if (ShowTaskMessage(
          u"Abgleichvorgang wurde in der Datei\r\r"_s + datei + u"\r\rprotokolliert!\r\rProtokolldatei einsehen?"_s,
          mtConfirmation, mbYes | mbNo | mbCancel) == mrYes &&
      KibTextFenster)
    KibTextFenster(datei);
  // True means the run finished, even when errors were found and logged.
  AddProtokollEintrag(u"Datenabgleich intern - siehe "_s + datei);
  return true;
}

// --------------------------------------------------------------- grid lists

QStringList KursGridPickListe(const QString& feld) {
  // Five fields have lists and any other field gets an empty list. For LehrerKrz and ASDJahrgang
  // the first entry has an empty value ("nicht gewählt"), so picking it clears the field. The
  // other entries follow the order of their dictionaries.
  QStringList l;
  if (feld == u"LehrerKrz") {
    l << PickZeile({QString(), u"nicht gewählt"_s});
    for (const tLehrer& t : std::as_const(KibDat.dicLehrer))
      l << PickZeile({t.Kuerzel, t.Nachname + u", "_s + t.Vorname});
  } else if (feld == u"FachKrz") {
    for (const tFach& f : std::as_const(KibDat.dicFaecher)) l << PickZeile({f.FachKrz, f.StatistikKrz, f.Bezeichnung});
  } else if (feld == u"Fortschreibungsart") {
    l << PickZeile({u"N"_s, u"keine"_s}) << PickZeile({u"K"_s, u"Komplett"_s})
      << PickZeile({u"B"_s, u"Nur Definition, Jg. beibehalten"_s})
      << PickZeile({u"D"_s, u"Nur Definition, Jg. hochschreiben"_s});
  } else if (feld == u"KursArt") {
    for (const tKursArt& a : std::as_const(KibDat.dicKursarten)) l << PickZeile({a.KursartAllg, a.Bezeichnung});
  } else if (feld == u"ASDJahrgang") {
    l << PickZeile({QString(), u"nicht gewählt"_s});
    for (const tJahrgang& j : std::as_const(KibDat.dicJahrgaenge)) l << PickZeile({j.ASDJahrgang, j.ASDBezeichnung});
  }
  return l;
}

// The value of a pick row is its text up to the first comma.
QString PickListenWert(const QString& zeile) { return zeile.section(u',', 0, 0); }

QString KursSortierung(const QString& feld, bool absteigend) {
  static const QStringList felder = {
      u"ID"_s,         u"KurzBez"_s,     u"LehrerKrz"_s,          u"Min"_s,         u"Max"_s,         u"FachKrz"_s,
      u"Zeugnisbez"_s, u"Zusatzkraft"_s, u"WochenStd"_s,          u"WochenstdKL"_s, u"WochenstdZK"_s, u"Tag"_s,
      u"Zeit"_s,       u"Ort"_s,         u"Fortschreibungsart"_s, u"KursArt"_s,     u"ASDJahrgang"_s, u"Jahrgaenge"_s,
      u"Update"_s,     u"Farbe"_s,       u"Sichtbar"_s,           u"Sortierung"_s,  u"AufZeugnis"_s};
  // Names outside the list give an empty text, so only these column names, quoted, make up the
  // clause: ("Min", true) gives the quoted Min plus " DESC".
  if (!felder.contains(feld)) return QString();
  return kib::SqlDb::quoteIdentifier(feld) + (absteigend ? u" DESC"_s : QString());
}

// ------------------------------------------------------------ Zenrol export

void ZenrolExportZaehlen(ZenrolExportLists& listen, int ergebnis, const QString& kurzBez) {
  // Results 0, 1 and 2 go to the three lists and any other result is dropped. A short name enters
  // a list only once, even when several courses share it.
  QStringList* l = ergebnis == 0   ? &listen.OhneAenderungen
                   : ergebnis == 1 ? &listen.Exporte
                   : ergebnis == 2 ? &listen.Aenderungen
                                   : nullptr;
  if (l && !l->contains(kurzBez)) l->append(kurzBez);
}

QString ZenrolExportBericht(const ZenrolExportLists& l) {
  // The "nothing exported" message appears only when all three lists are empty; otherwise only the
  // non-empty sections are listed.
  if (l.OhneAenderungen.isEmpty() && l.Exporte.isEmpty() && l.Aenderungen.isEmpty())
    return u"Es wurden keine Kursdaten nach Zenrol exportiert!"_s;
  QString s = u"Datenexport nach Zenrol:"_s;
  auto teil = [&s](const QStringList& liste, const QString& kopf) {
    if (!liste.isEmpty()) s += u"\r\r"_s + kopf + u"\r"_s + liste.join(u", "_s);
  };
  teil(l.OhneAenderungen, u"Ohne Änderungen:"_s);
  teil(l.Exporte, u"Exporte:"_s);
  teil(l.Aenderungen, u"Änderungen"_s);
  return s;
}

void KurseNachZenrolExportieren(TDMKib& dm) {
  // The admin check comes before the connection is opened, and the section check and the course
  // choice need that connection.
  if (!IsKibOderZenrolAdmin(true)) return;
  ZenrolConnectionForAction zenrol;
  if (!zenrol.ok()) return;
  if (!CheckLernabschnittGleich(u"Bitte Export bestätigen!"_s)) return;
  QString namen;
  if (!WaehleKurse(namen, QString(), true)) return;
  // The chooser answers short names; every course of a chosen name goes.
  QSet<QString> gewaehlt;
  // Empty parts are skipped, so a trailing comma adds no empty name.
  for (const QString& n : namen.split(u',', Qt::SkipEmptyParts)) gewaehlt.insert(n);
  ZenrolExportLists listen;
  {
    TGruppenProzess gruppe;
    TKibWarten warten;
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
      if (!gewaehlt.contains(k.KurzBez)) continue;
      int zenrolID = -1;
      QString text;
      // The Zenrol ID and text that the export returns are not used here; only its result code is
      // counted.
      ZenrolExportZaehlen(listen, ExportKursToZenrolKurse(dm, k, zenrolID, text), k.KurzBez);
    }
  }
  // The report is shown after the group and waiting scope has ended.
  ShowTaskMessage(ZenrolExportBericht(listen), mtInformation, mbOK);
}

// ------------------------------------------------------------ Zenrol import

QString ZenrolImportInhalt(const ZenrolImportCounts& z) {
  // Zero counts are left out and the parts are joined with carriage returns; with all counts zero
  // the text is empty.
  QStringList l;
  if (z.OhneAenderungen > 0) l << u" - Ohne Änderungen: "_s + QString::number(z.OhneAenderungen);
  if (z.Importe > 0) l << u" - Importe: "_s + QString::number(z.Importe);
  if (z.Aenderungen > 0) l << u" - Änderungen: "_s + QString::number(z.Aenderungen);
  return l.join(u'\r');
}

// Each course becomes one row of eleven columns joined by SpaltenTrenner, with its ID last.
// Sorting as text makes the ASD year the first key.
QStringList ZenrolKurseWahlZeilen() {
  QStringList zeilen;
  for (const tZenrolKurs& k : std::as_const(KibDat.dicZenrolKurse))
    zeilen << QStringList{k.ASDJahrgang,
                          k.KurzBez,
                          k.LehrerKrz,
                          QString::number(k.WochenStd),
                          k.FachKrz,
                          k.KursartAllg,
                          k.Zeugnisbez,
                          k.Jahrgaenge,
                          QString::number(k.Jahr),
                          QString::number(k.Abschnitt),
                          QString::number(k.ID)}
                  .join(SpaltenTrenner);
  zeilen.sort();
  return zeilen;
}

bool ImportZenrolKurse(TDMKib& dm, bool verknuepfen) {
  if (KibDat.dicZenrolKurse.isEmpty()) {
    ShowTaskMessage(u"Keine Zenrol - Kurse gefunden!"_s, mtInformation, mbOK);
    return false;
  }
  QString text;
  QStringList werte;
  // Eleven columns match the eleven headings; cancelling the dialog imports nothing.
  if (!AuswahlDialogListe(ZenrolKurseWahlZeilen(), u"Zenrol - Kurs(e) wählen"_s, text, u";"_s, werte, 11, false, 0, 0,
                          {}, {}, {}, {}, 1, true,
                          u"JG.;Kurzbez.;Leit.;WS;Fach;Art;Zeugnisbez.;Jahrgänge;Jahr;Abschnitt;#"_s))
    return false;
  ZenrolImportCounts z;
  {
    TGruppenProzess gruppe;
    TKibWarten warten;
    for (const QString& w : std::as_const(werte)) {
      bool ok = false;
      // Each chosen value is read as a Zenrol course ID; values that are not numbers or are not in
      // the dictionary are skipped.
      const int id = w.trimmed().toInt(&ok);
      if (!ok || !KibDat.dicZenrolKurse.contains(id)) continue;
      int neu = -1;
      QString ergebnis;
      // Result codes other than 0, 1 and 2 are not counted, so a run made only of those ends with
      // the "nothing imported" message.
      switch (ImportKursFromZenrolKurs(dm, KibDat.dicZenrolKurse[id], neu, ergebnis, verknuepfen)) {
        case 0:
          ++z.OhneAenderungen;
          break;
        case 1:
          ++z.Importe;
          break;
        case 2:
          ++z.Aenderungen;
          break;
        default:
          break;
      }
    }
  }
  if (z.leer()) {
    ShowTaskMessage(u"Es wurden keine Kursdaten aus Zenrol importiert!"_s, mtInformation, mbOK);
    return false;
  }
  ShowTaskDialog(u"Kursdatenimport"_s, u"Kursdatenimport aus Zenrol:"_s, ZenrolImportInhalt(z), mtInformation, mbOK);
  return true;
}

bool KurseAusZenrolImportieren(TDMKib& dm) {
  ZenrolConnectionForAction zenrol;
  if (!zenrol.ok()) return false;
  bool nurAktuell = false;
  if (!FrageAktuellerAbschnitt(nurAktuell)) return false;
  if (!GetDicZenrolKurse(true, nurAktuell)) return false;
  // The database path imports with linking on, while the Kurse.Dat path imports with it off.
  return ImportZenrolKurse(dm, true);
}

// ---------------------------------------------------------------- Kurse.Dat

bool KurseDatExportieren(kib::Dataset& kurse, const std::function<void()>& nachSchreiben) {
  QList<tKursDaten> liste;
  if (kurse.isActive()) {
    // The current row is remembered and restored after the walk, but only when the query reported
    // a positive record number.
    const int zeile = kurse.recNo();
    kib::DatasetControlsOff aus(kurse);
    for (kurse.first(); !kurse.eof(); kurse.next()) {
      tKursDaten k;
      GetKursDatenFromQuery(k, kurse);
      liste << k;
    }
    if (zeile > 0) kurse.setRecNo(zeile);
  }
  // The file always goes to the program's temp folder under the fixed name Kurse.Dat.
  const QString datei = GetProgramTempDir() + u"Kurse.Dat"_s;
  QString fehler;
  const bool ok =
      SchreibeKurseDat(datei, liste, KibDat.SchulDaten.Schuljahr, KibDat.SchulDaten.Abschnitt, fehler, UtilsLocale());
  // The callback runs after the writing attempt whether or not it worked, and before any message.
  if (nachSchreiben) nachSchreiben();
  if (!ok) {
    ShowTaskMessage(u"Die Datei '"_s + datei + u"' konnte nicht geschrieben werden!"_s +
                        (fehler.isEmpty() ? QString() : u"\r\r"_s + fehler),
                    mtError, mbOK);
    return false;
  }
  ShowTaskMessage(u"Daten wurden nach <"_s + datei + u"> exportiert"_s, mtInformation, mbOK);
  return true;
}

bool KurseDatImportieren(TDMKib& dm, const QString& datei) {
  bool nurAktuell = false;
  // Cancelling the section question ends the action before the file is read.
  if (!FrageAktuellerAbschnitt(nurAktuell)) return false;
  CourseExchangeFilter filter;
  filter.NurAktuellerAbschnitt = nurAktuell;
  filter.Jahr = KibDat.SchulDaten.Schuljahr;
  filter.Abschnitt = KibDat.SchulDaten.Abschnitt;
  QMap<int, tZenrolKurs> kurse;
  if (!LeseKurseDat(datei, filter, kurse)) {
    ShowTaskMessage(u"Die Datei '"_s + datei + u"' kann nicht gelesen werden!"_s, mtError, mbOK);
    return false;
  }
  // The courses from the file replace the whole Zenrol course dictionary, including any courses
  // read from the database before.
  KibDat.dicZenrolKurse = kurse;
  return ImportZenrolKurse(dm, false);
}
