-- Structure of a Kibano planning database: one file per school year and
-- learning period (DB/Kibano_<year>_<period>.DB3). The build turns this script
-- into the empty template Vorlagen/Kibano_DB.Vorlage; every new or rebuilt
-- planning file starts as a copy of that template, and Kibano itself creates
-- no table (it only adds Kurse.AufZeugnis to files older than that column).
--
-- Engine: SQLCipher 3.4 on SQLite 3.15, so no TRUE/FALSE literals, no UPSERT,
-- no window or JSON functions. Texts are UTF-8. Flags are the texts '+' and
-- '-'; Kurse.AufZeugnis is the one true Boolean column (1/0). "Update" holds
-- the time of the last change as ISO-8601 text ('yyyy-MM-dd hh:mm:ss').
--
-- The master tables (Schueler, Klassen, Jahrgaenge, Faecher, Kursart, Lehrer,
-- LehrerLehramtLehrbef, Stundentafel, Stundentafel_Faecher, EigeneSchule) are
-- copies of Zenrol tables and keep the Zenrol column names; their IDs are the
-- Zenrol IDs. A column the copy fills but Kibano never reads is kept so that
-- the copy carries it over by name.
--
-- Column names are compared case-insensitively by SQLite and by Kibano; the
-- spelling here is the one Kibano writes.

PRAGMA encoding = 'UTF-8';

-- Planned courses.
CREATE TABLE Kurse (
  ID INTEGER PRIMARY KEY,
  KurzBez TEXT,
  KursArt TEXT,
  Fach_ID INTEGER,
  FachKrz TEXT,
  WochenStd INTEGER,
  LehrerKrz TEXT,
  Zusatzkraft TEXT,
  Fortschreibungsart TEXT,
  Zeugnisbez TEXT,
  AufZeugnis BOOLEAN DEFAULT 1,
  WochenstdKL REAL,
  WochenstdZK REAL,
  Min INTEGER,
  Max INTEGER,
  Tag TEXT,
  Ort TEXT,
  Jahrgang_ID INTEGER,
  ASDJahrgang TEXT,
  Jahrgaenge TEXT,
  Farbe INTEGER,
  RK_ID INTEGER,
  Sortierung INTEGER,
  Sichtbar TEXT,
  EpochU TEXT,
  Hinweise TEXT,
  "Update" TEXT
);

-- Course choices: three wishes and the assigned course per pupil row. A row
-- inserted without an ID gets the next one from the database.
CREATE TABLE KursWahlen (
  ID INTEGER PRIMARY KEY,
  Schueler_ID INTEGER,
  Klasse TEXT,
  Nachname TEXT,
  Vorname TEXT,
  Geschlecht TEXT,
  Geburtsdatum TEXT,
  ASDJahrgang TEXT,
  W1 INTEGER,
  W2 INTEGER,
  W3 INTEGER,
  ZW INTEGER,
  Note TEXT,
  KursArt TEXT,
  KursFach TEXT,
  Fixiert TEXT,
  Hinweise TEXT,
  "Update" TEXT
);
CREATE INDEX KursWahlen_Schueler_ID ON KursWahlen (Schueler_ID);
CREATE INDEX KursWahlen_ZW ON KursWahlen (ZW);
CREATE INDEX KursWahlen_Klasse ON KursWahlen (Klasse);

-- Placeholder table of two course-choice queries whose statement the program
-- replaces before it opens them; no row is ever read or written.
CREATE TABLE AGWahlen (
  ID INTEGER PRIMARY KEY,
  Schueler_ID INTEGER,
  W1 INTEGER,
  W2 INTEGER,
  W3 INTEGER,
  ZW INTEGER
);

-- Pupils (Zenrol Schueler, status 2, not deleted). Geschlecht: '3' male,
-- '4' female.
CREATE TABLE Schueler (
  ID INTEGER PRIMARY KEY,
  Klasse TEXT,
  Nachname TEXT,
  Vorname TEXT,
  Geschlecht TEXT,
  Geburtsdatum TEXT,
  ASDJahrgang TEXT,
  Jahrgang INTEGER,
  Status INTEGER,
  GSEmpfehlung TEXT,
  Geloescht TEXT,
  Gesperrt TEXT,
  FotoVorhanden TEXT,
  LA_Folgeklasse TEXT,
  LA_VersetzungKrz TEXT
);
CREATE INDEX Schueler_Klasse ON Schueler (Klasse, Nachname);

-- Classes (Zenrol Versetzung).
CREATE TABLE Klassen (
  ID INTEGER PRIMARY KEY,
  Klasse TEXT,
  ASDKlasse TEXT,
  Bezeichnung TEXT,
  Jahrgang_ID INTEGER,
  ASDJahrgang TEXT,
  KlassenlehrerKrz TEXT,
  StvKlassenlehrerKrz TEXT,
  FKlasse TEXT,
  VKlasse TEXT,
  OrgFormKrz TEXT,
  PruefOrdnung TEXT,
  Sortierung INTEGER,
  Klassenart TEXT,
  Restabschnitte INTEGER,
  Sichtbar TEXT
);

-- Year groups (Zenrol EigeneSchule_Jahrgaenge).
CREATE TABLE Jahrgaenge (
  ID INTEGER PRIMARY KEY,
  InternKrz TEXT,
  ASDJahrgang TEXT,
  ASDBezeichnung TEXT,
  Sortierung INTEGER,
  SekStufe TEXT,
  SGL TEXT,
  Restabschnitte INTEGER,
  Folgejahrgang_ID INTEGER,
  Sichtbar TEXT
);

-- Subjects (Zenrol EigeneSchule_Faecher). AufZeugnis is a text here.
CREATE TABLE Faecher (
  ID INTEGER PRIMARY KEY,
  FachKrz TEXT,
  StatistikKrz TEXT,
  Bezeichnung TEXT,
  Sortierung INTEGER,
  SortierungS2 INTEGER,
  AufZeugnis TEXT,
  BasisFach TEXT,
  Fachgruppe_ID INTEGER,
  Sichtbar TEXT
);

-- Course kinds (Zenrol EigeneSchule_Kursart).
CREATE TABLE Kursart (
  ID INTEGER PRIMARY KEY,
  InternBez TEXT,
  Bezeichnung TEXT,
  Kursart TEXT,
  KursartAllg TEXT,
  Sortierung INTEGER
);

-- Teachers (Zenrol K_Lehrer, visible rows). The credential columns are kept
-- as Zenrol stores them.
CREATE TABLE Lehrer (
  ID INTEGER PRIMARY KEY,
  Sortierung INTEGER,
  Kuerzel TEXT,
  LIDKrz TEXT,
  Nachname TEXT,
  Vorname TEXT,
  Anrede TEXT,
  Titel TEXT,
  Geburtsdatum TEXT,
  Geschlecht TEXT,
  Rechtsverhaeltnis TEXT,
  Beschaeftigungsart TEXT,
  Einsatzstatus TEXT,
  PflichtstdSoll REAL,
  UnterrichtsStd REAL,
  Strasse TEXT,
  PLZ TEXT,
  Ort TEXT,
  Tel TEXT,
  Handy TEXT,
  Statistik TEXT,
  SchulFunktion TEXT,
  MehrleistungStd REAL,
  EntlastungStd REAL,
  AnrechnungStd REAL,
  RestStd REAL,
  Amtsbezeichnung TEXT,
  GU_ID TEXT,
  Faecher TEXT,
  PersonTyp TEXT,
  EMailDienstlich TEXT,
  EMail TEXT,
  XNMPassword TEXT,
  XNMPassword2 TEXT,
  PANr TEXT,
  LBVNr TEXT,
  VSchluessel TEXT,
  Sichtbar TEXT
);

-- Teaching qualifications of the teachers (no ID of their own).
CREATE TABLE LehrerLehramtLehrbef (
  Lehrer_ID INTEGER,
  LehramtKrz TEXT,
  LehrbefKrz TEXT,
  LehrbefAnerkennungKrz TEXT
);
CREATE INDEX LehrerLehramtLehrbef_Lehrer_ID ON LehrerLehramtLehrbef (Lehrer_ID);

-- Subjects of the teachers.
CREATE TABLE LehrerFaecher (
  ID INTEGER PRIMARY KEY,
  Lehrer_ID INTEGER,
  Fach_ID INTEGER,
  Sortierung INTEGER
);

-- Hour tables and their subjects.
CREATE TABLE Stundentafel (
  ID INTEGER PRIMARY KEY,
  Bezeichnung TEXT,
  Jahrgang_ID INTEGER,
  ASDJahrgang TEXT,
  Klasse TEXT,
  SGL TEXT,
  Fachklasse_ID INTEGER,
  SchulnrEigner INTEGER,
  Sortierung INTEGER
);

CREATE TABLE Stundentafel_Faecher (
  ID INTEGER PRIMARY KEY,
  Stundentafel_ID INTEGER,
  Fach_ID INTEGER,
  KursartAllg TEXT,
  LehrerKrz TEXT,
  WochenStd INTEGER,
  EpochenUnterricht TEXT,
  Gewichtung INTEGER,
  SchulnrEigner INTEGER,
  Sortierung INTEGER
);

-- The school record, one row. Schuljahr and SchuljahrAbschnitt are written
-- from the file name whenever the file is opened; SchulNrEigner is the owner
-- school number that must match the open Zenrol database.
CREATE TABLE EigeneSchule (
  ID INTEGER PRIMARY KEY,
  SchulformNr TEXT,
  SchulformKrz TEXT,
  SchulformBez TEXT,
  SchulNr TEXT,
  SchulNrEigner INTEGER,
  Bezeichnung1 TEXT,
  Bezeichnung2 TEXT,
  Bezeichnung3 TEXT,
  Strasse TEXT,
  PLZ TEXT,
  Ort TEXT,
  Telefon TEXT,
  Fax TEXT,
  EMail TEXT,
  Schuljahr INTEGER,
  SchuljahrAbschnitt INTEGER,
  AnzahlAbschnitte INTEGER,
  AbschnittBez TEXT,
  BezAbschnitt1 TEXT,
  BezAbschnitt2 TEXT,
  BezAbschnitt3 TEXT,
  BezAbschnitt4 TEXT,
  NotenGesperrt TEXT,
  SchulleiterName TEXT,
  SchulleiterVorname TEXT,
  SchulleiterAmtsBez TEXT,
  SchulleiterGeschlecht INTEGER,
  StvSchulleiterName TEXT,
  StvSchulleiterVorname TEXT,
  StvSchulleiterAmtsBez TEXT,
  StvSchulleiterGeschlecht INTEGER,
  Einstellungen TEXT,
  LogoFormat TEXT,
  SchulLogo BLOB
);

-- The teaching assignment: one row per class lesson. AufZeugnis and
-- VorherAbgeschl are '+'/'-'; -1 of the program is stored as NULL.
CREATE TABLE UV (
  ID INTEGER PRIMARY KEY,
  Art TEXT,
  Klasse TEXT,
  FachLehrer TEXT,
  Zusatzkraft TEXT,
  Kursart TEXT,
  KursartAllg TEXT,
  AufZeugnis TEXT,
  VorherAbgeschl TEXT,
  Fach_ID INTEGER,
  Kurs_ID INTEGER,
  Wochenstunden INTEGER,
  WochenstdZusatzkraft INTEGER,
  AnzahlSchueler INTEGER
);
