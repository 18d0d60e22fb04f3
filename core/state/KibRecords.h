#pragma once
// Plain records that carry the planning data between the databases, the
// in-memory dictionaries and lists of KibDat and the windows. They have value
// semantics: a record is copied whole into and out of a container.
//
// Every ID is an int; -1 means "none" where a database value was empty (the
// dataset readers turn NULL into -1). A freshly constructed record is all
// empty/zero/False unless a field says otherwise.

#include <QChar>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <array>

// ---------------------------------------------------------------------------
// Courses and course choices

// Counters and fill state of a course; computed, never stored.
struct tKursSummen {
  int ZW = 0;  // assignments
  int W1 = 0;
  int W2 = 0;
  int W3 = 0;
  int Sum = 0;        // sum of wishes
  int Differenz = 0;  // fill difference; the course list is sorted by it
  bool HatFreiePlaetze = false;
  bool IstGefuellt = false;
  bool IstNichtGefuellt = false;
  bool IstUeberfuellt = false;
  bool HatZuWenigWuensche = false;
  QString Status;
};

// A planned course (one row of table Kurse).
struct tKursDaten {
  bool SichtBar = false;
  int ID = 0;
  QString sID;
  QString KurzBez;
  QString KursArt;
  int Fach_ID = 0;
  QString FachKrz;
  QString LehrerKrz;
  QString Zusatzkraft;
  QString FortschreibungsArt;  // "N", "B", "D" or "K"
  QString ZeugnisBez;
  bool AufZeugnis = false;
  int WochenStd = 0;
  double WochenstdKL = 0.0;
  double WochenstdZK = 0.0;
  QString Tag;
  QString Ort;
  int Min = 0;
  int Max = 0;
  int Jahrgang_ID = 0;
  QString ASDJahrgang;
  QString Jahrgaenge;  // further year groups, separated statistics codes
  int Farbe = 0;       // BGR colour value; the storage rules give new courses white
  int RK_ID = 0;       // linked Zenrol course
  int Sortierung = 0;
  bool EpochU = false;
  tKursSummen Summen;
};

// Three wishes and the assignment of a choice, each a course ID; 0 or less
// means none.
struct tKursWuensche {
  int W1 = 0;
  int W2 = 0;
  int W3 = 0;
  int ZW = 0;
};

// A pupil of the planning database.
struct tSchueler {
  int ID = 0;  // the Zenrol pupil ID
  QString sID;
  QString VorNachName;  // "Nachname, Vorname"
  QString Nachname;
  QString Vorname;
  QString Geschlecht;  // "m"/"w" in the pupil dictionary, "3"/"4" in the table
  QString Geburtsdatum;
  QString Klasse;
  int Jahrgang = 0;
  QString ASDJahrgang;
  int Status = 0;
  bool Geloescht = false;
  bool Gesperrt = false;
  bool FotoVorhanden = false;
  QString GSEmpfehlung;
  QString LA_Folgeklasse;
  QString LA_VersetzungKrz;
};

// One course-choice record (a row of table KursWahlen).
struct TKursWahl {
  int ID = 0;
  tSchueler Schueler;
  tKursWuensche Wuensche;
  int Umwahlen = 0;  // moves by the optimisation
  int ZuwAlt = 0;    // previous assignment
  QString Note;
  QString KursArt;
  QString KursFach;
  bool Fixiert = false;
  QString Update;  // time of the last change
};

// ---------------------------------------------------------------------------
// Master data

struct tKlasse {
  int ID = 0;
  QString Kuerzel;
  QString ASDKuerzel;
  QString Bezeichnung;
  QString FKlasse;  // next-year class
  QString VKlasse;  // previous-year class
  QString KlassenlehrerKrz;
  QString StvKlassenlehrerKrz;
  int Jahrgang_ID = 0;
  QString ASDJahrgang;
  bool Sichtbar = false;
};

struct tJahrgang {
  int ID = 0;
  QString InternKrz;
  QString ASDJahrgang;
  QString ASDBezeichnung;
  QString SekStufe;  // "SI", or a text containing "SII"
  bool Sichtbar = false;
  int Folgejahrgang_ID = -1;  // the year group that follows; -1 none
};

struct tFach {
  int ID = 0;
  QString FachKrz;
  QString StatistikKrz;
  QString Bezeichnung;
  int Sortierung = 0;    // lower-level order
  int SortierungS2 = 0;  // upper-level order
  QString AufZeugnis;
  int Fachgruppe_ID = 0;
  bool IstS2Fach = false;
  bool IstFremdSprache = false;
  bool Sichtbar = false;
};

struct tKursArt {
  int ID = 0;
  QString InternBez;
  QString Bezeichnung;
  QString Kursart;  // the kind code used in tKursDaten::KursArt
  QString KursartAllg;
  int Sortierung = 0;
};

// A teacher with the personnel data that Zenrol holds. The password and
// passphrase fields are Zenrol's own data, carried through and never shown.
struct tLehrer {
  int ID = 0;
  QString Kuerzel;
  QString LIDKrz;
  QString Nachname;
  QString Vorname;
  QString Name;
  QString Anrede;
  QString Titel;
  int Sortierung = 0;
  QString Geburtsdatum;
  QString Geschlecht;
  QString Rechtsverhaeltnis;
  QString Beschaeftigungsart;
  QString Einsatzstatus;
  double PflichtstdSoll = 0.0;
  double UnterrichtsStd = 0.0;
  QString Strasse;
  QString PLZ;
  QString Ort;
  QString Tel;
  QString Handy;
  QString Email;
  QString Statistik;
  QString SchulFunktion;
  double MehrleistungStd = 0.0;
  double EntlastungStd = 0.0;
  double AnrechnungStd = 0.0;
  double RestStd = 0.0;
  QString Amtsbezeichnung;
  QString GU_ID;
  QString Faecher;
  QString PersonTyp;
  QString XNMPassword;
  QString ALTPassword;
  QString LKPassword;
  QString PGPPassphrase;
  QString SYMPassphrase;
  QString EMailDienstlich;
  QString LBVNummer;
  QString VSchluessel;
  QString PANr;
  bool Sichtbar = false;
};

// A teaching qualification.
struct tLehrerLehramtLehrbef {
  int Lehrer_ID = 0;
  QString LehramtKrz;
  QString LehrbefKrz;
  QString LehrbefAnerkennungKrz;
};

// An hour table.
struct tStundentafel {
  int ID = 0;
  QString Bezeichnung;
  int Jahrgang_ID = 0;
  QString ASDJahrgang;
  QString Klasse;
  QString SGL;
  int Fachklasse_ID = 0;
  int Sortierung = 0;
};

// A subject of an hour table.
struct tStundentafelFach {
  int ID = 0;
  int Stundentafel_ID = 0;
  int Fach_ID = 0;
  QString KursartAllg;
  QString LehrerKrz;
  int WochenStd = 0;
  int Gewichtung = 0;
  bool VorherAbgeschl = false;  // read from the column EpochenUnterricht
  int Sortierung = 0;
};

// ---------------------------------------------------------------------------
// Zenrol records

// A course as Zenrol stores it.
struct tZenrolKurs {
  int ID = 0;
  QString KurzBez;
  int Jahrgang_ID = 0;
  QString ASDJahrgang;
  int Fach_ID = 0;
  QString FachKrz;
  int WochenStd = 0;
  QString LehrerKrz;
  QString Zusatzkraft;
  QString Fortschreibungsart;
  double WochenstdKL = 0.0;
  QString Jahrgaenge;     // year-group IDs
  QString ASDJahrgaenge;  // their statistics codes
  QString Zeugnisbez;
  int Sortierung = 0;
  QString KursartAllg;
  double WochenstdZK = 0.0;
  int Kurs_ID = 0;
  int Jahr = 0;
  int Abschnitt = 0;
};

// A pupil's membership in a Zenrol course.
struct TZenrolKursWahl {
  int ID = 0;
  tSchueler Schueler;
  int Kurs_ID = 0;
  int Abschnitt_ID = 0;
  QString KursartAllg;
  QString Note;
  bool AufZeugnis = false;
};

// A pupil as read from the Zenrol pupil table.
struct tZenrolSchueler {
  int ID = 0;
  QString sID;
  QString GU_ID;
  QString NachName;
  QString Vorname;
  QString VorNachName;
  int Geschlecht = 0;  // Zenrol code 3 or 4
  QString Geburtsdatum;
  QString Geburtsort;
  QString Klasse;
  int Status = 0;
  bool Geloescht = false;
  bool Gesperrt = false;
  bool FotoVorhanden = false;
  QString GSEmpfehlung;
  int Jahrgang = 0;
  QString ASDJahrgang;
};

// A pupil's learning-period record in Zenrol.
struct tZenrolLADaten {
  int ID = 0;
  int Schueler_ID = 0;
  QString ASDJahrgang;
  QString Klasse;
  QString Folgeklasse;
  QString VersetzungKrz;
  QString Zeugnisdatum;
};

// A teacher of a Zenrol course.
struct tZenrolKursLehrer {
  int Kurs_ID = 0;
  int Lehrer_ID = 0;
  QString Lehrer_Krz;
  double Anteil = 0.0;
};

// The school data of one database (table EigeneSchule and its settings memo).
// The reader's defaults (e.g. ErweiterteNoten True) are applied by the reader,
// not here.
struct tZenroldaten {
  QString Schulbezeichnung1;
  QString Schulbezeichnung2;
  QString Schulbezeichnung3;
  QString SchulPLZ;
  QString SchulStrasse;
  QString SchulOrt;
  QString SchulformNr;
  QString SchulformKrz;
  int Schuljahr = 0;  // first calendar year of the school year
  int Abschnitt = 0;  // learning period 1-4
  bool PlanungsModus = false;
  int AnzahlAbschnitte = 0;
  std::array<QString, 4> AbschnittsBez;  // period n at index n-1
  bool ErweiterteNoten = false;
  bool FehlstdSumAuto = false;
  int FehlzeitenBerechnungsmodus = 0;
  int FehlzeitenBerechnungsmodusS2 = 0;
  int FehlzeitenQuartalsmodus = 0;
  QString FachGruppenFarben;
  int SchulNr = 0;
  int SchulNrEigner = 0;
  int MaxZeichenASV = 0;
  int MaxZeichenAUE = 0;
  int MaxZeichenZB = 0;
  int MaxZeichenFB = 0;
};

// ---------------------------------------------------------------------------
// Statistics and course pick-list columns

struct tSummeKurse {
  int Summe = 0;
  int NichtSichtbar = 0;
  int FreiePlaetze = 0;
  int Gefuellt = 0;
  int NichtGefuellt = 0;
  int Ueberfuellt = 0;
  int ZuWenigWuensche = 0;
};

struct tSummeKursWahlen {
  int Summe = 0;
  int ohne_ZW = 0;
};

struct tBelegung {
  int min = 0;
  int max = 0;
  int Schnitt = 0;
};

// Course statistics of the last recount.
struct tStatistik {
  tSummeKurse Summe_Kurse;
  tSummeKursWahlen Summe_KursWahlen;
  tBelegung Belegung;
};

// One selectable column of the course pick list.
struct tKursAuswahlFeld {
  QString Feld;  // field name of tKursDaten / column of table Kurse
  QString Header;
  bool Sichtbar = false;
};

// ---------------------------------------------------------------------------
// Course profile and course-choice filter

struct TKursProfil {
  QString Bezeichnung;    // file name without folder, up to the first "."
  QString KursArten;      // comma list or "alle"
  QString ASDJahrgaenge;  // comma list or "alle"
  bool WunschModus = false;
  QString UserList;  // comma list of login names or "alle"
};

struct TKWFilter {
  qint32 Modus = 0;  // 0: all criteria must hold; > 0: any of them
  QString ASDJahrgaenge;
  QString KursArten;
  QString KursFaecher;
  QString Klassen;
  QString Zuweisungen;
  QString Wuensche1;
  QString Wuensche2;
  QString Wuensche3;
};

// ---------------------------------------------------------------------------
// User settings, export format, window state

struct tKWImportPara {
  int Art = 0;  // 0: delimited text file
  QString FN;   // last import file
};

// The user's program settings; defaults come from the per-user settings file.
struct tParameter {
  bool LoeschenBestaetigen = false;
  bool GruppenProzesseBestaetigen = false;
  bool KurswahlhinweiseAnzeigen = false;
  bool DoppelKlickFilter = false;
  int KursWahlenFarbModus = 0;  // 0 by occupation, 1 course colour, 2 none
  int clKursIstGefuellt = 0;
  int clKursIstUeberfuellt = 0;
  int clKursHatZuwenigWuensche = 0;
  int ZeilenwechselFarbe = 0;
  int MarkierungsbalkenFarbe = 0;
  bool ZenrolFarbenBenutzen = false;
  bool UeberfuellteKurseUmverteilen = false;
  bool KurseMitZuWenigWuenschenUmverteilen = false;
  int Design = 0;
  QString BildschirmFont;
  tKWImportPara KWImportPara;
};

struct tExportFormat {
  QChar Format;  // format letter
  QString FileName;
};

// Stored state of one window. Settings-file keys numbered 1..n map to
// indexes 0..n-1 of the arrays.
struct tFormular {
  int L = 0;
  int T = 0;
  int W = 0;
  int H = 0;
  bool MenueAnzeige = false;
  int MenueSeite = 0;
  int ZoomFaktor = 0;
  std::array<int, 5> Aufteilung{};
  int SB1 = 0;
  std::array<QString, 3> asgSettings;
  std::array<QString, 3> asgSortSettings;
};

// ---------------------------------------------------------------------------
// Zenrol access and signed-in user

enum tZenrolZugriffTyp : quint8 { ztUDL = 0, ztMDB = 1, ztZentral = 2 };

struct tDBUser {
  QString B_LoginName;
  QString B_PW;  // database password; never logged or shown
};

struct tZenrolzentralUser {
  QString SchulNr;  // exactly 6 characters for a configured central access
  QString B_LoginName;
  QString B_Name;
  QString B_PW;  // never logged or shown
  QString B_Privileges;
};

struct tZenrolZugriff {
  tZenrolZugriffTyp ZugriffTyp = ztUDL;
  bool IstMDBDatei = false;
  bool MobilModus = false;
  QString DBDateiname;
  QString Intern_DBDateiname;
  tDBUser DBUser;
  tZenrolzentralUser ZentralUser;
  QString SchulNrEigner;
  QString ZenrolDir;
  QString CS;  // may carry credentials: never shown as is
  QString Intern_CS;
  QString GroupDir;
  QString PrivateDir;
  QString KeytabsDir;
  QString Fehler;
};

// The signed-in user.
struct tBenutzerdaten {
  QString B_LoginName;
  QString B_Name;
  QString B_PW;  // typed at sign-in; kept in memory only, never logged
  QString B_UserPrivileges;
  QString B_AbtKlassen;  // department classes or "alle"
  bool B_InternUser = false;
  bool B_InternAdmin = false;
  bool B_ZenrolAdmin = false;
  bool B_AppRechte = false;
  bool B_AppRechte2 = false;
};

// One of the program's own users.
struct tIntBenutzer {
  QString BN;
  QString PW;  // a "$2a$" hash, never clear text
  bool UV = false;
};

// Administration part of the global settings file.
struct tAdmindaten {
  QString AdminPasswort;  // a "$2a$" hash, never clear text
  QString SchulNummerChecked;
  std::array<tIntBenutzer, 3> IntBenutzer;  // user n at index n-1
  tZenrolZugriff ZenrolZugriff;
};

// ---------------------------------------------------------------------------
// Teaching assignment

// A lesson: 'K' class lesson (stored) or 'D' course lesson (derived).
struct tUnterricht {
  qint64 ID = -1;  // negative running number for derived course lessons
  QChar Art;       // null character when not set
  int Fach_ID = -1;
  QString Klasse;
  QString Kursart;
  QString KursartAllg;
  int Kurs_ID = -1;
  QString Kurs_Bez;  // shown only, never stored
  QString Fachlehrer;
  QString Zusatzkraft;
  int Wochenstunden = -1;
  int WochenstdZusatzkraft = -1;
  int AnzahlSchueler = -1;
  bool AufZeugnis = false;
  bool VorherAbgeschl = false;  // epochal teaching
  QString Gruppe;               // timetable import only, never stored
  QString Memo;                 // timetable import only, never stored
};

struct tLehrerUVStunden {
  double Soll = 0.0;  // target hours, from the teacher's RestStd
  double Ist = 0.0;   // hours booked so far
  QString IDs;        // positions in lstUV, each as "~" + position + ";"
};

// A teacher's teaching load.
struct tLehrerUV {
  tLehrer LD;
  tLehrerUVStunden UV;
};

// A pupil with one lesson as Zenrol holds it.
struct tSchuelerUV {
  tSchueler SD;
  tUnterricht UD;
};

// Display settings of the teaching-assignment window.
struct tUVParameter {
  QString SichtbareFaecher;  // each code followed by ";"
  QString SichtbareKlassen;  // each code followed by ";"
  int DoppelKlickModus = 0;  // 0 choose teacher, 1 lesson dialog
  bool KurseEinblenden = false;
  bool ZeigeZenrolBelegung = false;
  bool UVZeigeArt = false;
  bool UVZeigeKursart = false;
  bool UVZeigeFachlehrer = false;
  bool UVZeigeZusatzlehrkraft = false;
  bool UVZeigeWochenstunden = false;
  bool UVZeigeWochenstdZusatzlehrkraft = false;
};

// ---------------------------------------------------------------------------
// Pupil magnifier

struct tSchuelerLupeParameter {
  bool ZeigegbSchuelerInfo = false;
  bool ZeigePCLeistungsdaten = false;
  bool ZeigegbZAInfo = false;
  bool ZeigegbKurswahlen = false;
  bool ZeigeChartVerteilung = false;
  bool FensterSichtbar = false;
};

// One subject grade of a section.
struct taNote {
  QString FL;
  QString Fach;
  int FachID = 0;
  QString FachBez;
  QString Note;
  QString Kurs;
  QString KursArt;
  int LDID = 0;
  QString FABemerkung;
  int FFS_G = 0;
  int FFS_U = 0;
  QString Zuweisung;
  int ZuwFID = 0;
  bool Warnung = false;
  QString WarnDatum;

  // Pupil data from Zenrol: the grade counts for a year group finished in
  // another section when not 0 (shown as "Jg. " + the negated value).
  int Hochrechnung = 0;
};

// One learning section of a pupil.
struct taSLeistungsDaten {
  static constexpr int MaxNoten = 50;

  int Jahr = 0;
  int Abschnitt = 0;
  int LAID = 0;
  bool SemesterGewertet = false;
  QString Klasse;
  int Jahrgang = 0;
  QString ASDJahrgang;
  QString KLehrer;
  QString FS_G;
  QString FS_U;
  QString PruefOrdnung;
  QString Abschluss;
  QString ZeugnisBem;
  QString AuSBem;
  QString AUEBem;
  QString VersetzungKrz;
  QString LBNWNote;
  QString LBALNote;
  // Always MaxNoten entries. Held in a shared list so that copying a whole
  // performance history stays cheap and off the stack.
  QList<taNote> Noten = QList<taNote>(MaxNoten);
};

// A pupil's performance history, oldest section first.
struct tSchuelerLeistungsdaten {
  static constexpr int MaxLA = 40;

  int AnzahlLA = 0;
  int AnzahlS1LA = 0;
  int AnzahlS2LA = 0;
  int LAAktuell = 0;  // 1-based position of the planning section, -1 absent
  QString Name;
  QString Vorname;
  QString NachName;
  int SID = 0;
  QString Klasse;
  QString GSEmpfehlung;
  int Jahrgang = 0;
  QString ASDJahrgang;
  QString S1Faecher;  // each code followed by "|"
  QString S2Faecher;
  QList<taSLeistungsDaten> LD = QList<taSLeistungsDaten>(MaxLA);  // always MaxLA entries
};

// ---------------------------------------------------------------------------
// Optimisation

// A candidate of the optimisation: a choice and its position in lstKursWahlen.
struct TOptTausch {
  int LK = 0;
  TKursWahl KB;
};

// ---------------------------------------------------------------------------
// Pick lists

// A set of chooser column numbers (0 .. 255).
using TSpalten = QSet<int>;
