#pragma once
// Encryption of whole database files: tell how a file is enciphered, and set,
// remove or change its key.
//
// The files use SQLCipher 3's own defaults (AES-256-CBC, page size 1024,
// PBKDF2 with 64000 iterations, HMAC-SHA1); nothing here overrides them, so
// every file written is readable by any SQLCipher 3 build with a key alone.
//
// A key change never works on the file in place: the database is exported
// into a new file beside it, that file is reopened and checked, and only then
// it replaces the original with one rename(). Until that rename the original
// is untouched, so a failure at any step leaves it exactly as it was. The
// file must not be open on another connection while its key changes.

#include <QString>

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

// Looks at `file` without changing it. An empty file counts as unencrypted,
// as SQLite reads it as an empty database. On Undetermined `error` gets the
// reason.
SqlCipherState cryptState(const QString& file, const QString& key, QString* error = nullptr);

// The texts in which database tools report these states ("AES-256",
// "<UNENCRYPTED>", "<ENCRYPTED>", empty for undetermined and missing).
QString cryptStateText(SqlCipherState state);

// Each throws kib::SqlError and leaves the file unchanged when it fails,
// including when the file is not in the state the operation expects.
void setKey(const QString& file, const QString& newKey);  // plain -> encrypted
void removeKey(const QString& file, const QString& key);  // encrypted -> plain
void changeKey(const QString& file, const QString& oldKey, const QString& newKey);

}  // namespace kib
