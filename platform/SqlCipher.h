#pragma once
// Encryption of whole database files: tell how a file is enciphered, and set,
// remove or change its key; and the bytes of a file as one committed state,
// for copies taken while other programs write.
//
// The files use SQLCipher 3's settings (AES-256-CBC, page size 1024,
// PBKDF2 with 64000 iterations, HMAC-SHA1), pinned by SqlDb whatever the
// library's defaults, so every file written is readable by any SQLCipher 3
// build with a key alone.
//
// A key change never works on the file in place: the database is exported
// into a new file beside it ("<name>.tmp-<8 hex digits>", with the
// original's permissions but never wider than 0660), that file is reopened
// and checked, and only then it replaces the original with one rename().
// Until that rename the original is untouched, so a failure at any step
// leaves it exactly as it was. From the export to the rename the original
// is held under SQLite's exclusive lock; when another connection is using
// it, the change is refused (SQLITE_BUSY after the busy timeout) instead of
// swapping the file underneath it.

#include <QString>
#include <functional>

namespace kib {

// The values are those the planning database reports to its callers.
enum class SqlCipherState : int {
  Aes256 = 1,            // encrypted, and the given key opens it
  Unencrypted = 0,       // a plain SQLite file
  OtherEncryption = -1,  // no plain SQLite file and the key does not open it:
                         // another key, another cipher, or no database at all
  Undetermined = -2,     // the file could not be examined (error text is given)
  Missing = -3,          // there is no such file
};

// Looks at `file` without changing its data. It is opened read-write, so a
// hot journal that a killed writer left behind is rolled back (a read-only
// connection cannot do that and would leave the state undetermined). An
// empty file counts as unencrypted, as SQLite reads it as an empty
// database. On Undetermined `error` gets the reason.
SqlCipherState cryptState(const QString& file, const QString& key, QString* error = nullptr);

// The texts in which database tools report these states ("AES-256",
// "<UNENCRYPTED>", "<ENCRYPTED>", empty for undetermined and missing).
QString cryptStateText(SqlCipherState state);

// Each throws kib::SqlError and leaves the file unchanged when it fails,
// including when the file is not in the state the operation expects
// (SQLITE_MISUSE, SQLITE_NOTADB), when it or its folder is write-protected
// (SQLITE_READONLY) and when another connection uses it (SQLITE_BUSY).
void setKey(const QString& file, const QString& newKey,
            int busyTimeoutMs = 5000);  // plain -> encrypted
void removeKey(const QString& file, const QString& key,
               int busyTimeoutMs = 5000);  // encrypted -> plain
void changeKey(const QString& file, const QString& oldKey, const QString& newKey, int busyTimeoutMs = 5000);

// Empty when this user may replace `file`; otherwise why not, in German
// ("... ist schreibgeschützt!"): the file or its folder is marked read-only
// (no write bit at all, which holds for root too) or not writable for us.
QString writeProtection(const QString& file);

// Gives `copy`, which is to take the place of `original`, the original's
// permission bits, never wider than 0660 (the owner keeps read and write),
// and the original's group where this user may.
bool setCopyPermissions(const QString& original, const QString& copy);

// Hands the bytes of the database `file`, exactly as they lie on disk
// (enciphered as they are), to `write` piece by piece, all read inside one
// read transaction: SQLite's shared lock keeps every other connection from
// committing meanwhile, so the pieces are one committed state of the file,
// never half of a transaction. A file under a key is opened with `key`, a
// plain one without. Throws SqlError (SQLITE_BUSY when a writer held the
// file past the busy timeout); false when `write` refused a piece.
bool readCommittedBytes(const QString& file, const QString& key,
                        const std::function<bool(const char* data, qint64 size)>& write, int busyTimeoutMs = 5000);

// Removes the copies that key changes of `file` left behind when they were
// killed, except those a running key change still holds. Returns how many.
int removeStaleCopies(const QString& file);

}  // namespace kib
