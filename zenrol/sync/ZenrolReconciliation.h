#pragma once
// The reconciliation of the planned courses of the course profile with the
// Zenrol courses of the planning section: pairing both sides, the rows and
// colours the reconciliation window shows, the comparison statistic, and
// the copies and deletions it starts. Everything works on the containers of
// KibDat and writes through the data module and the Zenrol writers; the
// window only wires its grids to these functions.
//
// Each single write is one transaction on its database: a course with its
// course-teacher row, one pupil's row, one Zenrol course with its
// memberships. Deleting Zenrol courses also clears the planned courses'
// links to them, in the planning file's transaction that commits only after
// Zenrol's. A loop goes on after a failed row; the writers report their own
// errors.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/state/KibRecords.h"

class TDMKib;
class IKibProgress;

// --- colours (BGR integers, as the settings store colours) -------------------
inline constexpr int kAbgleichKeineFarbe = -1;
inline constexpr int kAbgleichGleich = 0x00FF00;       // lime: linked and equal
inline constexpr int kAbgleichVerschieden = 0x00FFFF;  // yellow: linked, key fields differ
inline constexpr int kBelegungVerschieden = 0xC0DCC0;  // a member of both sides whose row differs

// --- pairing -------------------------------------------------------------------
// In memory only. Zenrol side (modes 0 and 2): every Zenrol course gets as
// Kurs_ID the visible planned course linked to it (RK_ID), else the first
// visible planned course (by ID) that agrees in the key fields, else -1.
// Planned side (modes 1 and 2): every visible planned course gets as RK_ID
// its linked Zenrol course when that is loaded, else the first Zenrol course
// (by ID) that agrees in the key fields, else -1. Mode 2 pairs the Zenrol
// side first, with the links as stored. Each side is indexed once, so a
// redraw compares no course with every other one.
void SyncKursIDs(int mode);

// --- rows of the four grids ---------------------------------------------------------
struct ReconciledCourseRow {
  int ID = 0;
  QString Bez, Leitung, Fach, Std, ASDJahrgang, Jahrgaenge, Art;
  int Link = -1;                    // RK-ID of a planned course, Kurs-ID of a Zenrol course
  int Farbe = kAbgleichKeineFarbe;  // column 0
  int BezFarbe = kAbgleichKeineFarbe;
};
// The visible planned courses of dicKursDaten, by ID.
QList<ReconciledCourseRow> AbgleichKursZeilen();
// Every course of dicZenrolKurse, by ID.
QList<ReconciledCourseRow> AbgleichZenrolKursZeilen();
// Colour of column 0 of a pair: none without a link, lime when the two
// courses agree in the key fields, yellow when they differ.
int KursPaarFarbe(int kursID, int zenrolKursID);

struct ReconciledEnrolmentRow {
  int ID = 0;  // the choice's or the membership's row ID
  int SchuelerID = 0;
  QString Klasse, Nachname, Vorname, Art, Note;
};
// The choices of lstKursWahlen assigned to the course (Art: the choice's kind).
QList<ReconciledEnrolmentRow> KursBelegungZeilen(int kursID);
// The memberships of lstZenrolKursWahlen in the Zenrol course (Art: KursartAllg).
QList<ReconciledEnrolmentRow> ZenrolKursBelegungZeilen(int zenrolKursID);
// The first row of `zeilen` with that pupil, or null.
const ReconciledEnrolmentRow* FindeBelegung(const QList<ReconciledEnrolmentRow>& zeilen, int schuelerID);
// Class, names, kind and grade are equal text.
bool BelegungGleich(const ReconciledEnrolmentRow& a, const ReconciledEnrolmentRow& b);
// Colour of column 0 of a membership row: none when the pupil is not on the
// other side, lime when both rows are equal, $C0DCC0 when they differ.
int BelegungFarbe(const ReconciledEnrolmentRow& zeile, const QList<ReconciledEnrolmentRow>& andere);

// What a pupil copy does with one source row.
enum class RowCopyAction { Neu, Aendern, Gleich };
RowCopyAction ZeilenKopie(const ReconciledEnrolmentRow& quelle, const QList<ReconciledEnrolmentRow>& ziel);

// --- loading -----------------------------------------------------------------------
// The planned courses of the profile, the Zenrol courses of the planning
// section that fit the profile, pairing (mode 2), the Zenrol memberships and
// the assigned choices of the profile (sort key 'Z'). True when every part
// was read.
bool LadeAbgleichDaten(TDMKib& dm);

// --- statistics --------------------------------------------------------------------
inline constexpr char kKursStatistikKopf[] =
    "Kurs\rBez.;Kurs\rLeit.;Kurs\rmin.;Kurs\rAnz.;Kurs\rmax.;Zenrol\rKurs-ID;Zenrol\rAnz.;Anz.\rgem.;Vergleich";
// One row per visible planned course, cells joined by SpaltenTrenner:
// short name, teacher, min, planned members, max, link, then "" "" "i.O."
// or "nicht exp." without Zenrol members, else Zenrol members, planned
// members found among them and "i.O." or "Fehler".
QStringList KursStatistikZeilen(IKibProgress* fortschritt);

// --- copies ------------------------------------------------------------------------
struct PupilCopyCounts {
  int geschrieben = 0;  // rows written (new or changed)
  int gleich = 0;       // rows that were equal already
  int fehler = 0;       // rows whose write failed or whose pupil is unknown
};
// Pupils of a planned course (rows of its membership grid) into its Zenrol
// course: a pupil not there yet gets a new performance row, a differing row
// is rewritten, an equal one left alone. lstZenrolKursWahlen follows.
PupilCopyCounts CopySchueler2ZenrolKurs(int kursID, int zenrolKursID, const QList<ReconciledEnrolmentRow>& quelle,
                                        const QList<ReconciledEnrolmentRow>& ziel, IKibProgress* fortschritt);
// Members of a Zenrol course into choices assigned to its planned course: a
// new choice (no wishes, not fixed), or in the pupil's choice assigned to
// the course only grade and course kind (wishes, remarks and the fixed flag
// stay). lstKursWahlen follows.
PupilCopyCounts CopySchueler2KursWahlen(TDMKib& dm, int zenrolKursID, int kursID,
                                        const QList<ReconciledEnrolmentRow>& quelle,
                                        const QList<ReconciledEnrolmentRow>& ziel, IKibProgress* fortschritt);
// One planned course into Zenrol (result code of ExportKursToZenrolKurse,
// its text in KibDat.DBErgebnis); zenrolID := the Zenrol course.
int CopyKurs2ZenrolKurs(TDMKib& dm, int kursID, int& zenrolID);
// One Zenrol course into the planned courses; a link other than -1 names the
// planned course to update. kursID := the planned course.
int CopyZenrolKurs2Kurs(TDMKib& dm, int zenrolKursID, int link, int& kursID);
// Every visible planned course into Zenrol / every Zenrol course into the
// planned courses, the change protocol off during the loop and one line at
// the end. True when no course failed.
bool CopyAlleKurse2ZenrolKurse(TDMKib& dm, IKibProgress* fortschritt, const QString& hinweis);
bool CopyAlleZenrolKurse2Kurse(TDMKib& dm, IKibProgress* fortschritt, const QString& hinweis);
// The full export after the user agreed: the Zenrol courses of the profile
// deleted with their members, every visible planned course exported,
// planned side paired (mode 1) and every assignment written as a
// membership. A pupil assigned twice to one course yields one membership
// and one protocol line naming the pupil.
bool ExportAlles2Zenrol(TDMKib& dm, IKibProgress* fortschritt);
// The full import after the user agreed: the profile's courses (taken out
// of every choice) and choices deleted, every Zenrol course imported,
// Zenrol side paired (mode 0) and every member of a linked course inserted
// as a choice. Stops when a deletion failed.
bool ImportAlles2Kibano(TDMKib& dm, IKibProgress* fortschritt);

// --- deletions -----------------------------------------------------------------------
// Each Zenrol course with its memberships and course teachers, and with
// the link of every planned course to it: both or, after an error
// (reported), neither. The number of Zenrol courses deleted.
int LoescheZenrolKurse(TDMKib& dm, const QList<int>& zenrolKursIDs, IKibProgress* fortschritt);
// The assignment of each known pupil to the course (the choice goes when it
// holds no wish); the number removed. lstKursWahlen follows.
int LoescheKursSchueler(TDMKib& dm, int kursID, const QList<int>& schuelerIDs);
// Each known pupil's membership of the Zenrol course; the number deleted.
// lstZenrolKursWahlen follows.
int LoescheZenrolKursSchueler(int zenrolKursID, const QList<int>& schuelerIDs);

// --- the Zenrol course dialog's values ------------------------------------------------
// The values of the dialog's 13 controls.
struct ZenrolCourseValues {
  QString KurzBez, KursartAllg, FachKrz, Zeugnisbez, LehrerKrz, Zusatzkraft;
  QString Fortschreibungsart;  // as its text ("keine", "Komplett", ...)
  QString ASDJahrgang, Jahrgaenge;
  int WochenStd = 0;
  double WochenstdKL = 0.0;
  double WochenstdZK = 0.0;
  int Sortierung = 0;
};
ZenrolCourseValues ZenrolKursWerte(const tZenrolKurs& kurs);
// True when a value differs from the course (decimal hours at one decimal).
// ldRelevant := course kind, subject, teacher, additional teacher, hours or
// sort order differ: the fields the members' performance rows carry.
bool ZenrolKursGeaendert(const ZenrolCourseValues& werte, const tZenrolKurs& kurs, bool& ldRelevant);
// "Zenrol-Kurs bearbeiten": the course's fields, its additional teacher
// and, with `aufLDUebertragen`, its members' performance rows in one Zenrol
// transaction: all of it, or after an error (reported) nothing. On success
// dicZenrolKurse holds the course as written.
bool SaveZenrolCourse(const tZenrolKurs& kurs, bool aufLDUebertragen);
// Writes every value into the course (the carry-forward text as its code)
// and derives Fach_ID and Jahrgang_ID from the codes (-1 when unknown).
void ZenrolKursUebernehmen(const ZenrolCourseValues& werte, tZenrolKurs& kurs);
