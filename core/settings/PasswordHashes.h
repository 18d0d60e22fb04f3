#pragma once
// Passwords that Kibano keeps itself (administrator, internal users) are
// stored only as bcrypt hashes of the form "$2a$NN$<salt><hash>"
// (libxcrypt) and compared in constant time. An empty password is never
// accepted, and an empty or malformed hash never accepts anything.

#include <QString>

// A new hash with a fresh random salt; empty for an empty password (which
// then can never be used to sign in) or when hashing failed.
QString HashPassword(const QString& password);

// True only when password is not empty, hash is a well-formed bcrypt hash
// and the password matches it.
bool CheckPasswordHash(const QString& password, const QString& hash);

// A well-formed hash at the work factor of new hashes that no password a
// caller knows matches: a sign-in for a name without a stored password is
// checked against it, so it takes as long as one with a stored password.
QString DummyPasswordHash();

// Whether the text has the form of a bcrypt hash ("$2a$", "$2b$", "$2x$" or
// "$2y$", two-digit cost, 53 characters of salt and hash).
bool IsPasswordHash(const QString& text);

// Work factor of new hashes (log2 of the rounds), 10 unless changed. Tests
// lower it to 4 to stay fast; values outside 4..31 are clamped.
int PasswordHashCost();
void SetPasswordHashCost(int cost);
