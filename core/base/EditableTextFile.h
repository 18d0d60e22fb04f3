#pragma once
// A whole text file read for editing and written back the way it came: the
// same encoding, byte-order mark and line ends, so that saving an edited
// protocol changes only what the user changed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/base/FileUtils.h"

struct TTextFileFormat {
  TFileEncoding encoding = feUTF8;
  bool bom = false;   // written with its byte-order mark
  bool crlf = false;  // new lines end in CR LF (the file's first line end)
  // As read: every line (without its end) and its end ("\r\n", "\n" or
  // "\r"; the last line may have none), so that the lines the user left
  // keep theirs.
  QStringList lines;
  QStringList lineEnds;
  // An odd last byte of a UTF-16 file, written back after the text.
  QByteArray oddByte;
  // The text writes back to the very bytes that were read. False when
  // bytes could not be decoded (they would be saved as U+FFFD) or the
  // encoding is not written any more (UTF-7).
  bool clean = true;
};

// A new text: UTF-8 without byte-order mark, LF line ends.
inline TTextFileFormat NewTextFileFormat() { return TTextFileFormat{}; }

// The text with "\n" line ends and the format it was stored in. The
// encoding comes from the byte-order mark; without one, valid UTF-8 (plain
// ASCII included) is UTF-8 and anything else Windows-1252. A UTF-7 text is
// written back as UTF-8 with byte-order mark, since nothing should write
// UTF-7 any more.
void DecodeTextFile(const QByteArray& bytes, TFileEncoding detected, QString& text, TTextFileFormat& format);

// False with a German reason when the file cannot be read.
bool ReadTextFileForEditing(const QString& file, QString& text, TTextFileFormat& format, QString& error);

// The bytes of text (with "\n" line ends) in the format. A line that is
// as it was read keeps its line end, counted from the start of the text or,
// after the lines the user changed, from its end; a line the user added
// takes the end of the line at its place, else the file's first one.
QByteArray EncodeTextFile(const QString& text, const TTextFileFormat& format);

// Whether the format's encoding can hold every character of the text.
bool TextFitsFormat(const QString& text, const TTextFileFormat& format);

// Replaces the file as a whole (temporary file + rename), so a failed or
// interrupted write leaves the old file. A read-only file is refused.
// False with a German reason on failure.
bool WriteTextFileWhole(const QString& file, const QByteArray& bytes, QString& error);
