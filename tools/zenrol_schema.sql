-- Zenrol database of the fictional demo school: every table and column that
-- Kibano reads or writes. Zenrol itself has many more; nothing else is needed.
--
-- Written for both engines Kibano reaches Zenrol with: an SQLite file opened
-- directly and PostgreSQL through ODBC. Identifiers stay unquoted (PostgreSQL
-- folds them to lower case, SQLite ignores case), so Kibano's statements work
-- on both. Types are the common subset: INTEGER, VARCHAR(n), TEXT,
-- DOUBLE PRECISION and BLOB (the PostgreSQL script writes BYTEA for BLOB).
-- Dates are ISO texts 'YYYY-MM-DD'. Flags are '+' / '-'; NULL in a flag
-- column is a legal Zenrol state and reads as "not set".
--
-- SchulnrEigner is the owner school number: a central Zenrol database holds
-- several schools in the same tables and Kibano sees only its own rows.
-- Every INTEGER PRIMARY KEY is numbered by the database when a row comes
-- without an ID: SQLite's row id here, an identity column in the
-- PostgreSQL script, so both engines behave alike. Kibano hands out most
-- IDs itself (column maximum + 1) and asks only whether
-- SchuelerLeistungsdaten.ID is numbered by the database; the generator can
-- declare that column as a plain key instead (INT, no row id), again alike
-- on both engines.

-- The school record with its settings memo: opening the database, the
-- school-number check, the master-data copy, the school logo.
CREATE TABLE EigeneSchule (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  SchulNr VARCHAR(6),
  SchulformNr VARCHAR(3),
  SchulformKrz VARCHAR(3),
  SchulformBez VARCHAR(50),
  Bezeichnung1 VARCHAR(50),
  Bezeichnung2 VARCHAR(50),
  Bezeichnung3 VARCHAR(50),
  Strasse VARCHAR(50),
  PLZ VARCHAR(10),
  Ort VARCHAR(50),
  Telefon VARCHAR(20),
  Fax VARCHAR(20),
  EMail VARCHAR(100),
  Schuljahr INTEGER,
  SchuljahrAbschnitt INTEGER,
  AnzahlAbschnitte INTEGER,
  AbschnittBez VARCHAR(20),
  BezAbschnitt1 VARCHAR(20),
  BezAbschnitt2 VARCHAR(20),
  BezAbschnitt3 VARCHAR(20),
  BezAbschnitt4 VARCHAR(20),
  NotenGesperrt VARCHAR(1),
  SchulleiterName VARCHAR(120),
  SchulleiterVorname VARCHAR(80),
  SchulleiterAmtsBez VARCHAR(80),
  SchulleiterGeschlecht INTEGER,
  StvSchulleiterName VARCHAR(120),
  StvSchulleiterVorname VARCHAR(80),
  StvSchulleiterAmtsBez VARCHAR(80),
  StvSchulleiterGeschlecht INTEGER,
  Einstellungen TEXT,
  LogoFormat VARCHAR(3),
  SchulLogo BLOB
);

-- Teachers: master-data copy (planning table Lehrer), course teachers,
-- teaching assignment.
CREATE TABLE K_Lehrer (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  GU_ID VARCHAR(40),
  Kuerzel VARCHAR(10),
  LIDKrz VARCHAR(4),
  Nachname VARCHAR(120),
  Vorname VARCHAR(80),
  Anrede VARCHAR(10),
  Titel VARCHAR(20),
  Sortierung INTEGER,
  Geburtsdatum VARCHAR(10),
  Geschlecht VARCHAR(1),
  Rechtsverhaeltnis VARCHAR(1),
  Beschaeftigungsart VARCHAR(2),
  Einsatzstatus VARCHAR(1),
  PflichtstdSoll DOUBLE PRECISION,
  UnterrichtsStd DOUBLE PRECISION,
  MehrleistungStd DOUBLE PRECISION,
  EntlastungStd DOUBLE PRECISION,
  AnrechnungStd DOUBLE PRECISION,
  RestStd DOUBLE PRECISION,
  Strasse VARCHAR(50),
  PLZ VARCHAR(10),
  Ort VARCHAR(50),
  Tel VARCHAR(20),
  Handy VARCHAR(20),
  EMail VARCHAR(100),
  EMailDienstlich VARCHAR(100),
  Statistik VARCHAR(1),
  SchulFunktion VARCHAR(50),
  Amtsbezeichnung VARCHAR(30),
  Faecher VARCHAR(100),
  PersonTyp VARCHAR(20),
  PANr VARCHAR(20),
  LBVNr VARCHAR(20),
  VSchluessel VARCHAR(1),
  XNMPassword VARCHAR(255),
  XNMPassword2 VARCHAR(255),
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Teaching qualifications: master-data copy (planning LehrerLehramtLehrbef).
CREATE TABLE LehrerLehramtLehrbef (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Lehrer_ID INTEGER,
  LehramtKrz VARCHAR(10),
  LehrbefKrz VARCHAR(10),
  LehrbefAnerkennungKrz VARCHAR(10)
);

-- Subjects: master-data copy (planning table Faecher). The row with ID -1 is
-- Zenrol's placeholder and is never copied.
CREATE TABLE EigeneSchule_Faecher (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  FachKrz VARCHAR(20),
  StatistikKrz VARCHAR(2),
  Bezeichnung VARCHAR(80),
  Sortierung INTEGER,
  SortierungS2 INTEGER,
  AufZeugnis VARCHAR(1),
  BasisFach VARCHAR(1),
  Fachgruppe_ID INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Year groups: master-data copy (planning table Jahrgaenge).
CREATE TABLE EigeneSchule_Jahrgaenge (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  InternKrz VARCHAR(2),
  ASDJahrgang VARCHAR(2),
  ASDBezeichnung VARCHAR(100),
  Sortierung INTEGER,
  SekStufe VARCHAR(6),
  SGL VARCHAR(3),
  Restabschnitte INTEGER,
  Folgejahrgang_ID INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Course kinds: master-data copy (planning table Kursart); upper-level kinds
-- such as LK1 are skipped by the copy.
CREATE TABLE EigeneSchule_Kursart (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  InternBez VARCHAR(20),
  Bezeichnung VARCHAR(120),
  Kursart VARCHAR(5),
  KursartAllg VARCHAR(5),
  Sortierung INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Classes of the school year: master-data copy (planning table Klassen),
-- the school-year change.
CREATE TABLE Versetzung (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Klasse VARCHAR(15),
  ASDKlasse VARCHAR(6),
  Bezeichnung VARCHAR(150),
  Jahrgang_ID INTEGER,
  FKlasse VARCHAR(15),
  VKlasse VARCHAR(15),
  KlassenlehrerKrz VARCHAR(10),
  StvKlassenlehrerKrz VARCHAR(10),
  OrgFormKrz VARCHAR(1),
  PruefOrdnung VARCHAR(20),
  Klassenart VARCHAR(2),
  Restabschnitte INTEGER,
  Sortierung INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Pupils: master-data copy (planning table Schueler), new pupils at the
-- school-year change. Status 2 is an active pupil.
CREATE TABLE Schueler (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  GU_ID VARCHAR(40),
  Name VARCHAR(120),
  Vorname VARCHAR(80),
  Geschlecht INTEGER,
  Geburtsdatum VARCHAR(10),
  Geburtsort VARCHAR(100),
  Klasse VARCHAR(15),
  Jahrgang INTEGER,
  ASDJahrgang VARCHAR(2),
  Status INTEGER,
  Geloescht VARCHAR(1) DEFAULT '-',
  Gesperrt VARCHAR(1) DEFAULT '-',
  FotoVorhanden VARCHAR(1) DEFAULT '-',
  Uebergangsempfehlung_JG5 VARCHAR(10)
);

-- Pupils' photos (JPEG): the pupil magnifier.
CREATE TABLE SchuelerFotos (
  Schueler_ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Foto BLOB
);

-- Hour tables and their subjects: master-data copy (planning Stundentafel,
-- Stundentafel_Faecher), the teaching assignment.
CREATE TABLE Stundentafel (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Bezeichnung VARCHAR(50),
  Jahrgang_ID INTEGER,
  ASDJahrgang VARCHAR(2),
  Klasse VARCHAR(15),
  SGL VARCHAR(3),
  Fachklasse_ID INTEGER,
  Sortierung INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+'
);

CREATE TABLE Stundentafel_Faecher (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Stundentafel_ID INTEGER,
  Fach_ID INTEGER,
  KursartAllg VARCHAR(5),
  LehrerKrz VARCHAR(10),
  WochenStd INTEGER,
  EpochenUnterricht VARCHAR(1),
  Gewichtung INTEGER,
  Sortierung INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Zenrol sign-in: users with bcrypt password hashes, user groups ("Kibano",
-- "Kibano-UV"). US_Password is the legacy scrambled password, read only
-- where the table has no hash column; the demo leaves it empty unless it
-- is generated in the old form, which drops US_PasswordHash.
CREATE TABLE Users (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  US_LoginName VARCHAR(20),
  US_Name VARCHAR(50),
  US_UserGroups VARCHAR(255),
  US_Privileges VARCHAR(255),
  US_Password VARCHAR(255),
  US_PasswordHash VARCHAR(255)
);

CREATE TABLE Usergroups (
  UG_Nr INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  UG_Bezeichnung VARCHAR(50)
);

-- Departments and their classes: the classes a signed-in department head
-- may see.
CREATE TABLE EigeneSchule_Abteilungen (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Bezeichnung VARCHAR(50),
  AbteilungsLeiter VARCHAR(20),
  Sichtbar VARCHAR(1) DEFAULT '+'
);

CREATE TABLE EigeneSchule_Abt_Kl (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Abteilung_ID INTEGER,
  Klasse VARCHAR(15),
  Sichtbar VARCHAR(1) DEFAULT '+'
);

-- Zenrol courses and their additional teachers: course reconciliation,
-- course import and export, teaching assignment. Jahrgaenge holds year-group
-- IDs separated by ",".
CREATE TABLE Kurse (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Jahr INTEGER,
  Abschnitt INTEGER,
  KurzBez VARCHAR(20),
  Jahrgang_ID INTEGER,
  ASDJahrgang VARCHAR(2),
  Fach_ID INTEGER,
  KursartAllg VARCHAR(5),
  WochenStd INTEGER,
  LehrerKrz VARCHAR(10),
  Sortierung INTEGER,
  Sichtbar VARCHAR(1) DEFAULT '+',
  Fortschreibungsart VARCHAR(1),
  WochenstdKL DOUBLE PRECISION,
  Jahrgaenge VARCHAR(50),
  Zeugnisbez VARCHAR(130)
);

CREATE TABLE KursLehrer (
  Kurs_ID INTEGER NOT NULL,
  Lehrer_ID INTEGER NOT NULL,
  SchulnrEigner INTEGER,
  Anteil DOUBLE PRECISION,
  PRIMARY KEY (Kurs_ID, Lehrer_ID)
);

-- A pupil's learning-period records (one per school year and section):
-- promotion data for the master-data copy, the performance history of the
-- pupil magnifier, the anchor of course memberships and class lessons.
CREATE TABLE SchuelerLernabschnittsdaten (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Schueler_ID INTEGER,
  Jahr INTEGER,
  Abschnitt INTEGER,
  Klasse VARCHAR(15),
  Jahrgang INTEGER,
  ASDJahrgang VARCHAR(2),
  KlassenLehrer VARCHAR(10),
  SemesterWertung VARCHAR(1),
  SumFehlStd INTEGER,
  SumFehlStdU INTEGER,
  PruefOrdnung VARCHAR(20),
  Abschluss VARCHAR(50),
  ZeugnisBem TEXT,
  VersetzungKrz VARCHAR(2),
  FolgeKlasse VARCHAR(15),
  Zeugnisdatum VARCHAR(10),
  Gesamtnote_NW VARCHAR(4),
  Gesamtnote_GS VARCHAR(4)
);

-- Performance data, one row per pupil, section and subject: grades for the
-- pupil magnifier; a row with Kurs_ID is a course membership, a row without
-- one a class lesson (course reconciliation, teaching assignment).
CREATE TABLE SchuelerLeistungsdaten (
  ID INTEGER PRIMARY KEY,
  SchulnrEigner INTEGER,
  Abschnitt_ID INTEGER,
  Fach_ID INTEGER,
  Kurs_ID INTEGER,
  Kursart VARCHAR(5),
  KursartAllg VARCHAR(5),
  FachLehrer VARCHAR(10),
  Zusatzkraft VARCHAR(10),
  Wochenstunden INTEGER,
  WochenstdZusatzkraft INTEGER,
  NotenKrz VARCHAR(4),
  Hochrechnung INTEGER,
  Warnung VARCHAR(1) DEFAULT '-',
  Warndatum VARCHAR(10),
  Lernentw TEXT,
  Fehlstd INTEGER,
  uFehlstd INTEGER,
  AufZeugnis VARCHAR(1) DEFAULT '+',
  VorherAbgeschl VARCHAR(1) DEFAULT '-',
  Sortierung INTEGER
);

-- Report remarks of a section (rich text): the pupil magnifier.
CREATE TABLE SchuelerLD_PSFachBem (
  SchulnrEigner INTEGER,
  Abschnitt_ID INTEGER,
  ASV TEXT,
  LELS TEXT
);

-- Basic / extended level assignments of a section (schools with E/G
-- differentiation): the pupil magnifier, which reads them through the
-- course-profile filter (KursartAllg, ASDJahrgang).
CREATE TABLE SchuelerZuweisungen (
  SchulnrEigner INTEGER,
  Abschnitt_ID INTEGER,
  Fach_ID INTEGER,
  Kursart VARCHAR(5),
  KursartAllg VARCHAR(5),
  ASDJahrgang VARCHAR(2)
);

CREATE INDEX IX_Schueler_Klasse ON Schueler (Klasse);
CREATE INDEX IX_SLA_Periode ON SchuelerLernabschnittsdaten (Jahr, Abschnitt, Klasse);
CREATE INDEX IX_SLA_Schueler ON SchuelerLernabschnittsdaten (Schueler_ID);
CREATE INDEX IX_SLD_Abschnitt ON SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID);
CREATE INDEX IX_SLD_Kurs ON SchuelerLeistungsdaten (Kurs_ID);
CREATE INDEX IX_PSFachBem_Abschnitt ON SchuelerLD_PSFachBem (Abschnitt_ID);
CREATE INDEX IX_Zuweisungen_Abschnitt ON SchuelerZuweisungen (Abschnitt_ID);
