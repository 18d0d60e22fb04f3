#pragma once
// Look-ups over the planning data in KibDat, pick lists and pick dialogs.
//
// Naming: Get<Entity><Field>By<Key> returns one field; the key is ID (the
// dictionary key), SID (the ID as decimal text; an empty text or one that is
// no number finds nothing), Krz (a code) or ASD (a year-group statistics
// code). Is<Entity><Key> tests existence. Get<Plural>Auswahlliste builds a
// pick list (rows join their columns with SpaltenTrenner); Waehle<Entity>
// shows it in the chooser.
//
// Not found gives an empty text, -1 for an ID, False, or the value a
// routine names. Codes compare ignoring letter case unless a routine says
// "exact". Pick lists are sorted by the whole row ignoring letter case
// unless a routine says otherwise.
//
// A look-up by ID is one map access. Where several entries match a code or
// a name, the one with the lowest ID wins (the dictionaries are ordered by
// ID), so the answer is the same on every run.
//
// Subjects, classes and year groups: these are the dictionary look-ups of
// DictionaryLookups.h (FachKrzFromDic ...) applied to KibDat's dictionaries.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/state/KibRecords.h"

// --- the differentiation course kind ----------------------------------------
// Schools with E/G differentiation offer the course kind DK. Its entry in
// dicKursarten is made by the program, not read from a table, so it gets an
// ID of its own that no table row has and that no look-up returns for
// "none" (-1).
inline constexpr int kKursArtDK_ID = -290;
// The entry: InternBez, Kursart and KursartAllg "DK", Bezeichnung
// "Differenzierungskurs (G- und E-Kursteilnahme)", Sortierung 290.
tKursArt KursArtDKEintrag();

// --- loaders some pick dialogs need --------------------------------------------
// The data module registers them; without them nothing is reloaded.
struct TLookupLader {
  std::function<bool()> KursDatenNeuLaden;                          // all courses into dicKursDaten
  std::function<bool(const QString& klasse)> KlassenBelegungLaden;  // choices of a class into lstKlassenBelegung
};
void SetLookupLader(const TLookupLader& lader);
const TLookupLader& LookupLader();

// --- subjects (dicFaecher) -----------------------------------------------------
QString GetFachKrzByID(int id);
QString GetFachBezByID(int id);
QString GetFachKrzByKrz(const QString& krz);  // the code as stored
QString GetFachBezByKrz(const QString& krz);
int GetFachIDByKrz(const QString& krz);
int GetFachGruppeIDByID(int id);
// Colour (BGR integer) of the subject's group in ZenrolDaten.FachGruppenFarben
// ("<group ID>=<colour>;..."); white (16777215) when there is none.
int GetFachGruppenFarbeByKrz(const QString& krz);
inline constexpr int kFarbeWeiss = 16777215;
// Rows FachKrz — StatistikKrz — Bezeichnung — Sortierung — SortierungS2.
QStringList GetFaecherAuswahlliste();
// lstFaecher := the subjects of dicFaecher in the current subject order.
void FillLstFaecher();
// Sorts lstFaecher by `key` (blank: the current key) and keeps the current key.
void SortLstFaecher(QChar key);
// Reorders codes separated by "|" into subject order under `key`: first the
// codes that are (exactly) a subject's code, in subject order, then the
// other codes in input order; each code followed by "|". An empty lstFaecher
// returns the input unchanged.
QString SortFachKrzListe(const QString& liste, QChar key);

// --- pupils (dicSchueler) and Zenrol learning-period records ----------------------
bool IsSchuelerID(int id);
bool GetSchuelerFotoVorhandenByID(int id);
bool GetSchuelerByID(int id, tSchueler& schueler);  // cleared first
// Exact names (and birth date / class); the pupil with the lowest ID wins.
bool GetSchuelerIDByNameGebDatum(const QString& nachname, const QString& vorname, const QString& geburtsdatum, int& id);
bool GetSchuelerIDByNameKlasse(const QString& klasse, const QString& nachname, const QString& vorname, int& id);
bool GetSchuelerByZenrolLAID(int laID, tSchueler& schueler);
int GetZenrolLAIDBySchuelerID(int schuelerID);  // lowest record ID, -1
bool GetZenrolLADatenBySchuelerID(int schuelerID, tZenrolLADaten& daten);
// True when no pupil is loaded; with `meldung` the user is told so.
bool SchuelerdatenFehlen(bool meldung);
// Adds the pupil's choices of lstKlassenBelegung to dicKlassenWuensche under
// the keys zaehler + 1, zaehler + 2, ...; a pupil without a choice gets one
// empty choice holding only the pupil.
void AddKlassenWuenscheSchueler(const tSchueler& schueler, int& zaehler);
// dicKlassenWuensche := every pupil of the class with its choices (pupils
// in ID order). False for an empty class code or a class without pupils.
bool GetDicKlassenWuensche(const QString& klasse);

// --- Zenrol courses and planning courses ----------------------------------------
bool GetZenrolKursByID(int id, tZenrolKurs& kurs);  // cleared first
QString GetZenrolKursKurzBezByID(int id);
bool IsKursID(int id);
bool IsKursSID(const QString& sid, bool nurSichtbar);
bool GetSichtbarenKursByID(int id, tKursDaten& kurs);  // True only for a visible course
QString GetKursKurzBezBySID(const QString& sid);
QString GetKursKurzBezByID(int id);
QString GetKursKursArtBySID(const QString& sid);
QString GetKursKursArtByID(int id);
QString GetKursFachKrzBySID(const QString& sid);
QString GetKursFachKrzByID(int id);
QString GetKursZeugnisBezBySID(const QString& sid);
QString GetKursZeugnisBezByID(int id);
bool GetKursAufZeugnisByID(int id);  // True when not found
// The course with that short name (any case) that fits the active profile.
QString GetKursSIDByKurzBez(const QString& kurzBez);  // "-1" when none
int GetKursIDByKurzBez(const QString& kurzBez);
QString GetKursKurzBezByKurzBez(const QString& kurzBez);
// "Bio-1, L: MEI, KA: GK, Fa: BI Biologie, ZB: ..., T: ..., O: ..."
QString GetKursInfoBySID(const QString& sid);
// One line per field ("Bez.  : ..."), for hints.
QString GetKursHintBySID(const QString& sid);
bool KursDatenGleichZenrolKurs(const tZenrolKurs& zenrolKurs, const tKursDaten& kurs);
bool IsKursGleichZenrolKurs(int zenrolKursID, int kursID);
int GetKursIDByZenrolKurs(const tZenrolKurs& zenrolKurs);
int GetZenrolKursIDByKurs(const tKursDaten& kurs);
// lstKursDaten := the courses of dicKursDaten, without hidden ones when
// `ohneVerborgene`, without those with too few wishes unless `mitZuWenigen`;
// sorted by the current course order when `sortieren`.
void FillLstKursDaten(bool sortieren, bool ohneVerborgene, bool mitZuWenigen);

// --- lists of choices, searched from the start: list position or -1 --------------
int GetKursWahlIndexByID(int id);
int GetKursWahlIndexByZW(int kursID);
int GetKursWahlIndexByKlasse(const QString& klasse);  // exact
int GetZenrolKursWahlIndexByID(int id);
int GetZenrolKursWahlIndexByKursID(int kursID);

// --- classes (dicKlassen) ------------------------------------------------------
QString GetKlasseASDByKrz(const QString& krz);
QString GetKlasseKrzByKrz(const QString& krz);
QString GetKlasseKLByKrz(const QString& krz);
QString GetKlasseStvKLByKrz(const QString& krz);
QString GetKlasseHintByKrz(const QString& krz);
QString GetKlasseInfoByKrz(const QString& krz);
// Rows Kuerzel — Bezeichnung — KlassenlehrerKrz — StvKlassenlehrerKrz of
// the visible classes of the year groups (comma list; empty: the profile's
// year groups; "alle", or a profile with "alle": all year groups).
QStringList GetKlassenAuswahlliste(const QString& jahrgaenge);

// --- year groups (dicJahrgaenge) -------------------------------------------------
int GetJahrgangIDByInternKrz(const QString& krz);
int GetJahrgangIDByASD(const QString& asd);
QString GetJahrgangASDByID(int id);
// A single digit 5 .. 9 is read as 05 .. 09.
QString GetJahrgangASDByASD(const QString& asd);
// Not found: the input itself.
QString GetJahrgangASDByInternKrz(const QString& krz);
QString GetJahrgangInternKrzByASD(const QString& asd);
// sep "?": the separator is detected from the list. IDs not found are
// dropped, repeated codes kept once; joined by the separator.
QString GetJahrgaengeASDByIDs(const QString& ids, const QString& sep = QStringLiteral("?"));
// A code not found gives -1.
QString GetJahrgaengeIDsByASD(const QString& asds, const QString& sep = QStringLiteral("?"));
// Rows ASDJahrgang — ASDBezeichnung in ID order.
QStringList GetJahrgaengeAuswahlliste(bool nurProfil, bool mitAlle);

// --- course kinds (dicKursarten) -------------------------------------------------
QString GetKursartBezByKrz(const QString& krz);
QString GetKursartAllgByKrz(const QString& krz);
// Exact code; the record is cleared first, nothing found for an empty code.
bool GetKursartByKrz(const QString& krz, tKursArt& kursart);
// Rows Kursart — Bezeichnung — Sortierung (+ "alle" — "alle Kursarten" — "0").
QStringList GetKursartenAuswahlliste(bool mitAlle);

// --- courses by name ---------------------------------------------------------------
// A course fits `jahrgang` when it is empty, equals the course's ASDJahrgang,
// is an item of its Jahrgaenge (any case), or the course has neither.
bool IsKursImJahrgang(const tKursDaten& kurs, const QString& jahrgang);
// The value of a field of tKursDaten by its name (any case); empty for a
// name it does not have.
QString GetKursFeldWert(const tKursDaten& kurs, const QString& feld);
// Visible courses in ID order whose short name contains `suche` (any case)
// and that fit `jahrgang`. Columns: the short name, then the other visible
// selectable course fields (lstKursAuswahlFelder); every value followed by
// SpaltenTrenner, every header by ";". numSpalten: the chooser columns of
// Min and Max.
void GetKurseAuswahlliste(QStringList& liste, QString& kopf, TSpalten& numSpalten, const QString& suche,
                          const QString& jahrgang);
// Rows KurzBez — KursArt, FachKrz, LehrerKrz, ZeugnisBez.
QStringList GetKurseAuswahllisteKompakt(const QString& jahrgang, const QString& suche);
bool FindKursEindeutig(QString& text, const QString& jahrgang, QString& fehler);

// --- teachers (dicLehrer, lstLehrerLehramtLehrbef) ------------------------------
bool IsLehrerKrz(const QString& krz);
int GetLehrerIDByKrz(const QString& krz);
QString GetLehrerKrzByID(int id);
// "Nachname, Vorname: " + the teacher's qualification codes joined by ",";
// empty for an unknown code.
QString GetLehrerInfoByKrz(const QString& krz);
// Index of the teacher's first entry in the sorted qualification list
// (teacher, then qualification code), -1 when the teacher has none.
int SearchLehrerLehrbef(int id);
// The teacher's qualification codes (with the teaching post in parentheses
// when `mitLehramt`), each followed by `trenner`. Exactly `maxAnzahl`
// fields: missing ones are empty, further ones left out; 99 means every
// qualification and no empty fields.
inline constexpr int kAlleLehrbef = 99;
QString GetLehrerLehrbefByID(int id, const QString& trenner, int maxAnzahl, bool mitLehramt);
// Rows Kuerzel — Nachname — Vorname — four qualification fields — Faecher of
// every teacher; with a subject filter (not empty, not "alle") only those
// with that code as a whole qualification or as a whole item of Faecher.
QStringList GetLehrerAuswahlliste(const QString& fachFilter);

// --- hour tables (dicStundentafel) ------------------------------------------------
// Rows ASDJahrgang — Bezeichnung — ID.
QStringList GetStundentafelnAuswahlliste();

// --- other pickers ---------------------------------------------------------------
bool IsOhneZenrolZugriff(bool meldung);
// The grade trimmed, upper-cased and replaced by the stored grade of slNoten.
// True when found or empty.
bool CheckNote(QString& note);
QString GetFortschreibungsartBezByKrz(const QString& krz);
QString GetFortschreibungsartKrzByBez(const QString& bez);

// --- multi-column drop-downs of edit forms -----------------------------------------
// What a drop-down shows; a window wires it to its widget.
struct TDropDownSpalte {
  QString Titel;
  int Breite = 0;  // pixels
};
struct TDropDown {
  int Breite = 0;  // of the opened list, pixels
  bool EditorAktiv = false;
  QList<TDropDownSpalte> Spalten;
  QList<QStringList> Eintraege;  // one text per column
};
void SetupKursartDropDown(TDropDown& dropDown);
void SetupFachDropDown(TDropDown& dropDown);
void SetupLehrerDropDown(TDropDown& dropDown);
void SetupJahrgangDropDown(TDropDown& dropDown);
// One row each (columns joined by SpaltenTrenner); an unknown ID adds nothing.
void AddKursartDropDownZeile(int id, QStringList& liste, bool alleArten);
void AddFachDropDownZeile(int id, QStringList& liste);
void AddJahrgangDropDownZeile(int id, QStringList& liste);
// Items := one per row with the first `spalten` columns.
void FillDropDown(TDropDown& dropDown, int spalten, const QStringList& zeilen);
