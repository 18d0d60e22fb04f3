#pragma once
// The data module: owns the planning-database connection with its queries
// and the transfers to and from Zenrol. Created before the main window and
// alive for the whole run.
//
// Planning database: one SQLCipher file per school year and learning period
// (DB/Kibano_<year>_<period>.DB3), always encrypted with KibDat.DBPassword
// once Kibano has opened it. Every operation reports its own failure once,
// in German, and answers False (or an empty optional); nothing throws out of
// the data module.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/base/FileUtils.h"
#include "core/state/KibRecords.h"
#include "core/store/CourseCounters.h"
#include "platform/Dataset.h"
#include "platform/SqlDb.h"

struct tZenroldaten;
class IKibProgress;
struct tKibDat;

// What TDMKib::WriteBackKursWahlen did.
struct KursWahlenWriteBack {
  // A loaded row left as another program stored it; `deleted`: that
  // program deleted it.
  struct Conflict {
    TKursWahl row;
    bool deleted = false;
  };
  bool committed = false;
  QList<Conflict> conflicts;
  // Loaded rows whose ID other loaded rows hold too (a file of an older
  // version without the key): left as stored and named in a warning.
  QList<TKursWahl> ambiguous;
  // The new row IDs of working rows stored as new rows, by their index in
  // the working set.
  QMap<int, int> newIDs;
  // The rows the next write-back is to compare with: what this one stored
  // (new rows with their IDs), and the loaded rows of the conflicts.
  QList<TKursWahl> loaded;
};

// How a write-back reports, besides what it writes. By default as the
// optimisation saves: one protocol line for the save and its own messages.
struct KursWahlenWriteBackOptions {
  // A row the save would leave without any wish or assignment is deleted
  // instead, and a new row without any is not stored.
  bool dropRowsWithoutCourses = false;
  // Set: the protocol gets a line per removed, changed and new row as the
  // course-choice grid writes them, a failure is reported once as "<title>:
  // Der Vorgang wurde abgebrochen - es wurde nichts gespeichert.", and the
  // rows left unwritten are only handed back (a row deleted elsewhere only
  // when the save would have changed it).
  QString rowProtocolTitle;
};

class TDMKib {
 public:
  TDMKib();
  ~TDMKib();
  TDMKib(const TDMKib&) = delete;
  TDMKib& operator=(const TDMKib&) = delete;

  // Progress display of the structure adjustment and the import of an old
  // file; the window layer sets it, null shows nothing.
  IKibProgress* Fortschritt = nullptr;

  // --- opening and closing ------------------------------------------------
  // Opens `file` on conKib. Before anything in the file changes, the file
  // must be readable with the planning password (or plain) and belong to the
  // school of the open Zenrol database; a refused file is left byte for
  // byte as it was. Then a plain file is encrypted, the table list read, old
  // files brought up to the current columns, school year and learning period
  // written from the file name and the school record read into
  // KibDat.SchulDaten.
  // A file or its folder that we may not write is refused ("ist
  // schreibgeschützt") before anything is opened; a plain file in use by
  // another connection is refused with the in-use message, unchanged. The
  // file is opened read-write at once, so a hot journal left by a killed
  // writer is rolled back, and checked (PRAGMA quick_check) before anything
  // is written. Left-over copies of killed key changes and rebuilds of this
  // file are removed first.
  bool OpenDBKib(const QString& file);
  // OpenDBKib with the hourglass cursor; a missing file gives False silently.
  bool InitDBKib(const QString& file);
  void CloseDBKib();
  // A second planning file as the source of a rebuild. It is neither
  // encrypted nor otherwise changed (only a hot journal is rolled back).
  bool OpenDBKib_Temp(const QString& file);
  void CloseDBKib_Temp();

  // --- encryption ---------------------------------------------------------
  // 1 AES-256 with `password`, 0 plain, -1 other key or no database,
  // -2 undetermined (reported), -3 missing (reported).
  int KibDBGetCryptState(const QString& file, const QString& password);
  // Mode 1 encrypts a plain file with `password`, mode 2 removes `password`
  // from an encrypted file, mode 3 changes it to `newPassword`. The file is
  // rewritten beside itself and swapped in; on any failure it is unchanged.
  // A file in use (Kibano's mark, or another connection's lock within the
  // busy timeout) and a file we may not write are refused.
  bool KibDBSetCryptState(const QString& file, int mode, const QString& newPassword, const QString& password);

  // --- structure, maintenance ---------------------------------------------
  // Rebuilds `file` on the template's structure: the template is copied to
  // file + "_tmp", every table of the template is filled from `file` with
  // the columns matched by name, and the copy replaces `file` with one
  // rename. Until that rename `file` is only read; a failure leaves it
  // byte for byte as it was. With `silent` the routine's own messages are
  // left out (database errors are still reported). conKib is closed
  // afterwards.
  bool AlterDBKibFromVorlage(const QString& file, bool silent);
  // Integrity check, then VACUUM, with the planning password. A damaged
  // file is reported and not compacted.
  bool SweepSQLiteDB(const QString& file);
  // Adds Kurse.AufZeugnis (set in every row) to files older than that
  // column. Always True; a failure is reported.
  bool CheckDBKibTabellenStruktur();
  // False when the table already has the field; otherwise adds it, sets it
  // to `defaultValue` in every row (empty: no value), protocols "Feld
  // anlegen: " with the statement and returns True. `type` "Boolean" takes
  // "True"/"False", "String" any text. Names and values are program text.
  bool AddFeldWennFehlt(const QString& table, const QString& field, const QString& type, const QString& defaultValue);

  // --- old planning databases ---------------------------------------------
  // Import of an old planning database into the open one. Access-format
  // files (.mdb/.accdb) cannot be read on Linux and are answered with a
  // message saying so; an old planning file in SQLite format (plain or
  // under the planning password) is imported table by table, all tables in
  // one transaction: a failure leaves the planning data as they were. After
  // the import, year and period are written from the open file's name again
  // and the school record is read into KibDat.SchulDaten.
  bool OpenDBKibalt(const QString& file);
  void CloseDBKibalt();
  bool ImportFromAccessDB(const QString& file);

  // --- names and IDs ------------------------------------------------------
  // The table name as the open file spells it; `name` unchanged when the
  // file does not list it.
  QString GetKibTN(const QString& name) const;
  // Column maximum + 1 (1 for an empty table). After a database error
  // (reported) there is no value, so no caller can take an error code for
  // an ID.
  std::optional<qint64> GetKibNewID(kib::SqlDb& connection, const QString& table, const QString& field);

  // --- queries --------------------------------------------------------------
  // A new dataset for conKib; with `filtern` it carries the course-profile
  // record filter (KursProfilFilter).
  std::unique_ptr<kib::Dataset> CreateQryKib(bool filtern);
  std::unique_ptr<kib::Dataset> CreateTblKib();
  // Mode 0 opens `query` on "SELECT * FROM <table>" (or one of the bare
  // names KursWahlen, Kurse, Schueler, Faecher), mode 1 executes the
  // statement; `filter` and `sort` follow the statement. Values go into
  // `params` for the "?" placeholders of the statement and the filter; the
  // table must be one of the schema's tables. False without a message when
  // the connection is closed; a database error is reported ("Fehler bei
  // Datenbankabfrage") and gives False.
  bool OpenOrExecQryKib(kib::SqlDb& connection, const QString& sql, int mode, kib::Dataset* query, const QString& sort,
                        const QString& filter, const QVariantList& params = {});
  bool OpenQryKib(const QString& sql, const QString& filter, const QString& sort, kib::Dataset& query,
                  const QVariantList& params = {});
  bool ExecQryKib(const QString& sql, const QString& filter, const QString& sort, const QVariantList& params = {});
  // qryStammdaten on a whole table of the schema, ordered by `sortField`.
  bool OpenDBKibqryStammdaten(const QString& table, const QString& filter, const QString& sortField,
                              const QVariantList& params = {});
  // qrySchueler: the pupils of a class and/or whose names begin with the
  // typed texts (case-insensitive, umlauts included; "%" and "_" match
  // themselves), ordered by class and surname. Empty arguments do not
  // restrict.
  bool OpenDBKibqrySchueler(const QString& klasse, const QString& nachname, const QString& vorname);

  // --- transactions -------------------------------------------------------
  // A start inside an open transaction opens a nested level that the
  // matching commit releases. There is no rollback: work done before a
  // failure stays and is committed with the next commit. A failure is
  // reported and answered False.
  bool TA_Start();
  bool TA_Commit();
  // The same as one guarded level in `ta` with an explicit policy: KeepDone
  // for a walk whose steps are complete in themselves, RollBackOnError for
  // work that is only sound as a whole. Without an open planning file `ta`
  // stays empty and the answer is True (the work runs unguarded).
  bool TA_Start(std::optional<kib::SqlTransaction>& ta,
                kib::SqlTransaction::Policy policy = kib::SqlTransaction::KeepDone);
  // Ends `ta` by its policy: commits (RollBackOnError: only when `ok`), or
  // rolls back. A failed commit and a transaction the database had already
  // ended (full disk, I/O error) are reported: nothing of it is stored.
  // True when the work is stored.
  bool TA_Commit(std::optional<kib::SqlTransaction>& ta, bool ok = true);

  // Gives the whole program the visual style of entry `number` of the
  // design list (through the window layer's hook; nothing without one).
  void InitDesign(int number);

  // How long an opening or a key change waits for a lock that another
  // connection holds.
  int BusyTimeoutMs = kib::SqlDb::kDefaultBusyTimeoutMs;

  // The open planning database, its tables and its queries.
  kib::SqlDb conKib;
  kib::SqlDb conKib_Temp;
  kib::SqlDb conKib_Alt;
  kib::Dataset qryStammdaten;
  kib::Dataset qrySchueler;
  kib::Dataset qryKibano;
  kib::Dataset qryKurse;
  kib::Dataset qryKursWahlen;
  kib::Dataset qryKursWahlen2;
  kib::Dataset qryKursWahlenSchueler;

  // Names of the planning-database tables, sorted case-insensitively;
  // filled when a planning database is opened on conKib.
  QStringList slKibanoTabellen;

  // Record filter of CreateQryKib(true); the course profiles install it.
  kib::Dataset::Filter KursProfilFilter;

 private:
  // Opens a planning file on `con` read-write: a plain one (told by its
  // header) without a key, any other under the planning password, deriving
  // the key once. 1 encrypted, 0 plain, or -1 after the one message (missing,
  // not readable with the password, or the cause why it could not be
  // examined).
  int OpenKibFile(const QString& file, kib::SqlDb& con);
  // Copies that killed key changes and rebuilds of `file` left behind.
  void RemoveStaleCopies(const QString& file);
  // Reads the school record of an open planning file.
  void ReadPlanungsSchulDaten(kib::SqlDb& db, tZenroldaten& d);
  void WriteLernabschnittAusDateiname(const QString& file);
  // Fills `table` of conKib from the same table of `source` (columns by
  // name) in one transaction that is rolled back on failure.
  bool CopyKibTabelle(kib::SqlDb& source, const QString& table, const QString& openErrorText,
                      const QString& failureNote);
  void CloseKibQueries();

  // Kibano's in-use mark on the file open on conKib.
  TFileUseLock m_kibLock;

  // --- loading the planning data into KibDat --------------------------------
  // Each loader empties its container and fills it from one table of the
  // open planning database. A failed row is reported with the loader's text
  // and ends that loader with False; the rows read before it stay.
 public:
  // All reference data, always every loader in this order (year groups
  // before classes); True only when every one succeeded.
  bool GetDicListen();
  bool GetDicFaecher();
  bool GetDicJahrgaenge();
  bool GetDicKlassen();
  bool GetDicSchueler();
  bool GetDicLehrer();
  bool GetLstLehrerLehramtLehrbef();
  // All courses, or (alle False) those whose kind and year groups fit the
  // active course profile.
  bool GetDicKursDaten(bool alle);
  // Course kinds; schools with E/G differentiation also get the entry of
  // the differentiation course kind DK (kKursArtDK_ID).
  bool GetDicKursarten();
  bool GetDicStundentafel();
  bool GetDicStundentafelFaecher();
  // lstKursWahlen from table KursWahlen: mode 1 the rows with an assignment,
  // mode 2 those with an assignment or any wish, any other mode all rows;
  // with `filtern` only those that fit the course profile. Sorted by
  // cmpKursWahl under the current KursWahlenCompareID.
  bool GetLstKursWahlen(int mode, bool filtern);
  // lstKlassenBelegung := the choices of one class (exact code) that fit the
  // course profile, unsorted; course kind, subject and time are not read.
  bool GetlstKlassenBelegung(const QString& klasse);
  // state.SchulDaten := the school record of the planning database. A
  // failure is reported and answered False; state.SchulDaten is then left
  // as it was.
  bool GetDBKibEigeneSchule(tKibDat& state);

  // --- storage rules of the course and course-choice queries ----------------
  // (CourseStorageRules.cpp) The rules are bound to qryKurse and qryKursWahlen when
  // the data module is made; qryKursWahlen2 and qryKursWahlenSchueler are
  // only read and carry the course-profile record filter alone. While a
  // bulk operation runs (GruppenProzessAktiv) every course-choice rule but
  // the record filter returns at once. A refused step throws the silent
  // kib::DatasetAbort after its own message, so the grid keeps the row in
  // edit.
 public:
  void qryKurseAfterInsert(kib::Dataset& dataSet);
  void qryKurseBeforePost(kib::Dataset& dataSet);
  void qryKurseAfterPost(kib::Dataset& dataSet);
  void qryKurseAfterScroll(kib::Dataset& dataSet);
  void qryKurseAfterRefresh(kib::Dataset& dataSet);
  void qryKurseBeforeDelete(kib::Dataset& dataSet);
  void qryKurseAfterDelete(kib::Dataset& dataSet);
  // The course row could not be deleted: the choices get the course back.
  void qryKurseDeleteError(kib::Dataset& dataSet);
  void qryKursWahlenBeforeEdit(kib::Dataset& dataSet);
  void qryKursWahlenAfterEdit(kib::Dataset& dataSet);
  void qryKursWahlenBeforeInsert(kib::Dataset& dataSet);
  void qryKursWahlenAfterInsert(kib::Dataset& dataSet);
  void qryKursWahlenBeforePost(kib::Dataset& dataSet);
  void qryKursWahlenAfterPost(kib::Dataset& dataSet);
  void qryKursWahlenBeforeDelete(kib::Dataset& dataSet);
  void qryKursWahlenAfterDelete(kib::Dataset& dataSet);
  void qryKursWahlenAfterScroll(kib::Dataset& dataSet);
  // The course-profile test of a row (kind in KursArt, year groups in
  // ASDJahrgang and, where the table has it, Jahrgaenge).
  bool qryKursWahlenFilterRecord(const kib::Dataset& dataSet, const kib::DatasetRecord& record) const;
  // The same test for a row of a Zenrol course query (kind in KursartAllg,
  // further year groups as IDs). The Zenrol layer builds on this one, so
  // whoever opens the Zenrol database installs it there
  // (SetZenrolProfilFilter).
  bool qryZenrol2FilterRecord(const kib::SqlRows& rows, int row) const;

  // Deletes the current row of qryKurse with its rules. A course that
  // choices use leaves those choices (after the user agreed) in the same
  // transaction as the course row: when the row cannot be deleted, the
  // choices keep the course. The rules guard a grid's own qryKurse.remove()
  // the same way; this adds the report of a failure. False when refused or
  // failed (reported).
  bool KursLoeschen();

  // Wishes and assignment of the course-choice row before and after the
  // change that the rules are handling (NULL read as 0).
  tKursWuensche KW_alt;
  tKursWuensche KW_neu;

  // --- course and course-choice operations (PlanningOperations.cpp) -------------------
  // Each works on a fresh query of its own, so the rules above do not run:
  // it checks, completes and protocols itself. None updates the course
  // counters; the caller recounts. A database error is reported once and
  // answers False; work committed before it stays, unless an operation says
  // otherwise. A progress owner of null shows no progress.

  // Writes a course record back (modes 'e' and 'E' only). A short name,
  // kind and year group that another course has already is refused with a
  // message before anything is written. Subject code and ID, and year-group
  // code and ID, are kept consistent; Update is set when anything changed.
  // A changed kind or subject is derived again, in the same transaction, in
  // every choice whose deciding course this is.
  bool EditKursDaten(const tKursDaten& kurs, QChar mode);
  // Deletes the courses that fit the active profile and takes them out of
  // every choice, in one transaction: the first row that cannot be deleted
  // (LoeschFehler), or a failure with the choices, rolls all of it back.
  bool LoescheAlleKurse(IKibProgress* fenster, const QString& text);
  // Deletes all choices, or with `filtern` those that fit the profile;
  // stops at the first row that cannot be deleted (LoeschFehler).
  bool LoescheKursWahlen(IKibProgress* fenster, const QString& text, bool filtern);
  // Deletes through `query` (open, its rules run unless the caller set the
  // busy flag) every row of the class; fixed rows only with auchFixierte.
  bool LoescheKursWahlenKlasse(kib::Dataset& query, const QString& klasse, bool auchFixierte);
  // Mode '-' removes the assignment (and the row when it has no wish),
  // mode 'e' rewrites the row, mode 'z' writes only grade and course kind
  // (wishes, remarks and fixed flag stay), each for the row of the pupil
  // with the record's assignment (no assignment: a row without one). id :=
  // the row's ID, -1 when none was found.
  bool EditKursWahlen(const TKursWahl& kursWahl, QChar mode, int& id);
  // The assignment of one choice: '-' removes it from row `id`, 'e' sets
  // `zwNeu` in row `id`, '+' adds a row for the pupil with that assignment.
  // Refused (protocolled, False) for a fixed row unless IgnoreFix is set,
  // and for 'e' and '+' when another row assigns the pupil to that course
  // already. Runs as a bulk operation.
  bool EditKursWahlenZW(QChar mode, int id, int schuelerID, const QString& kaNeu, int zwNeu);
  // Inserts every choice of `dic` as a new row (IDs from the database); a
  // pupil missing from dicSchueler is protocolled and skipped. id := the
  // last new row's ID. True when every entry was written.
  bool InsertKursWahlen(IKibProgress* fenster, const QMap<int, TKursWahl>& dic, const QString& text, int& id);
  // The optimisation's save: writes the working set `working` back over
  // `loaded`, the choices as the window loaded them, matched by ID and
  // pupil, in one transaction that reads the stored rows again under the
  // write lock. A row gets only the wishes, assignment, grade and fixed flag
  // that the window changed from its loaded values (course kind, subject and
  // time follow); its remarks and every other field stay. A working row
  // without a loaded one (read from a backup, or whose ID a loaded row of
  // another pupil holds) becomes a new row; a loaded row that no working row
  // names any more is deleted. A row another program has since changed in a
  // field this would write (or fixed), or deleted, and a row to delete that
  // was changed, are left as stored and named in a warning; the rest is
  // saved. Loaded rows that share an ID, and the working rows of their
  // pupils under it, are left as stored and named in a warning of their
  // own ("nicht eindeutig"); a write that still meets more than one row
  // fails the save. Every pupil of a new row must be in dicSchueler, else
  // nothing is touched; any failure rolls all of it back and says that
  // nothing was saved. The change protocol gets one line, after the commit.
  // `options` changes the reports and drops rows without courses (the
  // class-wish entry).
  KursWahlenWriteBack WriteBackKursWahlen(IKibProgress* progress, const QList<TKursWahl>& loaded,
                                          const QList<TKursWahl>& working, const QString& text,
                                          const KursWahlenWriteBackOptions& options = {});
  // dicKursBelegung := the pupils whose choices hold the course in `feld`
  // (W1, W2, W3 or ZW).
  bool GetDicKursBelegung(int kursID, const QString& feld);
  // Whether any choice holds the course in W1, W2, W3 or ZW.
  bool ExistKursIDInKursWahlen(int kursID);
  // Every alt in W1, W2, W3, ZW of all choices (fixed ones too) becomes neu
  // (a course ID, or -1 for none); course kind and subject of the changed
  // rows follow. Any other neu: False, nothing changed.
  bool ReplaceKursIDInKursWahlen(int alt, int neu);
  // Whether another course (ID different from `id`) has the same short
  // name, kind and year group; an empty year group equals an empty one.
  bool ExistKurs(const QString& kurzBez, const QString& kursArt, int id, const QString& asd);
  // Column maximum + 1 (1 for an empty table), -1 after an error.
  int GetNextKurseID();
  int GetNextKursWahlenID();
  // Field updaters of EditKursDaten: write `wert` into the current row of
  // `query` (in edit) when it differs from the stored value and then set
  // `changed`; never clear it. Texts compare without surrounding blanks and
  // control characters and are written as NULL when empty. An empty integer
  // cell compares as -1 (what the record readers make of it) and -1 is
  // written as NULL; an empty number or flag otherwise compares as 0 or
  // False.
  void UpdateTextFeld(const QString& feld, const QString& wert, bool& changed, kib::Dataset& query);
  void UpdateIntFeld(const QString& feld, int wert, bool& changed, kib::Dataset& query);
  void UpdateBoolFeld(const QString& feld, bool wert, bool& changed, kib::Dataset& query);
  void UpdateFloatFeld(const QString& feld, double wert, bool& changed, kib::Dataset& query);

 private:
  // Binds the storage rules once every query member exists (declared last
  // on purpose, so it is initialised after them).
  struct KursRegelnBinder {
    explicit KursRegelnBinder(TDMKib& dm);
  };
  // Every course ID of `ersatz` (old -> new, -1 for none) in W1, W2, W3, ZW
  // of all choices, fixed ones too, with course kind and subject of the
  // changed rows derived again from table Kurse. Within the caller's
  // transaction; false with the error text when a row failed.
  bool ErsetzeKursIDs(const QMap<int, int>& ersatz, QString& fehler);
  // Whether choices use the course; no value after a (reported) error.
  std::optional<bool> KursIDBenutzt(int kursID);
  // Kind and subject of every choice whose deciding course is `kursID`
  // (fixed ones too), in one statement. Throws on a database error.
  void LeiteKursArtUndFachAb(int kursID, const QString& kursArt, const QString& fachKrz);
  // Whether another row (ID other than ohneZeile) assigns the pupil to the
  // course. Throws on a database error.
  bool ZuweisungVorhanden(int schuelerID, int kursID, int ohneZeile);

  // Rolls back the transaction of a course deletion still open.
  void RollbackKursLoeschen();

  // The pupil of the course-choice row being deleted, for its protocol row.
  tSchueler m_geloeschterSchueler;
  // The course-choice row being changed as it was before, for the counters.
  TKursWahlZeile m_kwVorher;
  // A course deletion whose choices were emptied in an open transaction.
  // Open from before a course row is deleted until after: the choices lose
  // the course only together with the row.
  std::optional<kib::SqlTransaction> m_kursLoeschen;
  int m_kursLoeschenID = -1;
  KursRegelnBinder m_kursRegeln{*this};
};

extern TDMKib* DMKib;
