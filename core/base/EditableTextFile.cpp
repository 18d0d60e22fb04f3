#include "core/base/EditableTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include "core/base/FileAccess.h"

namespace {

const char* const kUtf8Bom = "\xEF\xBB\xBF";

QString Utf16Units(const QByteArray& bytes, bool littleEndian) {
  // Code unit by code unit, so even a lone surrogate comes back as it was.
  QString out(bytes.size() / 2, Qt::Uninitialized);
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  for (qsizetype i = 0; i < out.size(); ++i)
    out[i] = QChar(littleEndian ? qFromLittleEndian<quint16>(p + 2 * i) : qFromBigEndian<quint16>(p + 2 * i));
  return out;
}

QByteArray Utf16Bytes(const QString& text, bool littleEndian) {
  QByteArray out(text.size() * 2, Qt::Uninitialized);
  auto* p = reinterpret_cast<uchar*>(out.data());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (littleEndian)
      qToLittleEndian<quint16>(text.at(i).unicode(), p + 2 * i);
    else
      qToBigEndian<quint16>(text.at(i).unicode(), p + 2 * i);
  }
  return out;
}

bool IsPlainAscii(const QByteArray& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Takes the line ends out of text ("\n" stays as the only one) and notes
// each line with its end in the format.
void SplitLineEnds(QString& text, TTextFileFormat& format) {
  format.lines.clear();
  format.lineEnds.clear();
  QString plain;
  plain.reserve(text.size());
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    const bool crlf = c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n');
    format.lines.append(text.mid(start, i - start));
    format.lineEnds.append(crlf ? QStringLiteral("\r\n") : QString(c));
    plain += format.lines.constLast() + QLatin1Char('\n');
    if (crlf) ++i;
    start = i + 1;
  }
  format.lines.append(text.mid(start));
  plain += format.lines.constLast();
  text = plain;
}

// The text with each "\n" replaced by the line end it had when read.
QString WithLineEnds(const QString& text, const TTextFileFormat& format) {
  const QStringList lines = text.split(QLatin1Char('\n'));
  const QStringList& old = format.lines;
  const QStringList& ends = format.lineEnds;  // ends.size() is old.size() - 1 (or both 0)
  const QString fallback =
      !ends.isEmpty() ? ends.constFirst() : (format.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  // Lines kept at the start, and kept at the end behind them.
  qsizetype head = 0;
  while (head < lines.size() && head < old.size() && lines.at(head) == old.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < lines.size() - head && tail < old.size() - head &&
         lines.at(lines.size() - 1 - tail) == old.at(old.size() - 1 - tail))
    ++tail;
  QString out;
  out.reserve(text.size() + lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    out += lines.at(i);
    if (i + 1 == lines.size()) break;
    // The end between line i and i + 1.
    qsizetype from = -1;
    if (i < head)
      from = i;
    else if (i + 1 >= lines.size() - tail)
      from = i + (old.size() - lines.size());
    else if (i < ends.size())
      from = i;
    out += from >= 0 && from < ends.size() ? ends.at(from) : fallback;
  }
  return out;
}

}  // namespace

void DecodeTextFile(const QByteArray& bytes, TFileEncoding detected, QString& text, TTextFileFormat& format) {
  format = TTextFileFormat{};
  switch (detected) {
    case feUTF8:
      format.bom = true;
      text = QString::fromUtf8(bytes.mid(3));
      break;
    case feUTF16LE:
    case feUTF16BE:
      format.encoding = detected;
      format.bom = true;
      text = Utf16Units(bytes.mid(2), detected == feUTF16LE);
      if (bytes.size() % 2 == 1) format.oddByte = bytes.right(1);
      break;
    case feUTF7:
      format.bom = true;
      text = DecodeUtf7(bytes);
      if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
      break;
    case feANSI:
      if (IsPlainAscii(bytes) || IsUtf8WithMultibyte(bytes)) {
        text = QString::fromUtf8(bytes);
      } else {
        format.encoding = feANSI;
        text = DecodeAnsi(bytes);
      }
      break;
  }
  SplitLineEnds(text, format);
  format.crlf = !format.lineEnds.isEmpty() && format.lineEnds.constFirst() == QLatin1String("\r\n");
  format.clean = EncodeTextFile(text, format) == bytes;
}

bool ReadTextFileForEditing(const QString& file, QString& text, TTextFileFormat& format, QString& error) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Die Datei '%1' kann nicht gelesen werden: %2").arg(file, in.errorString());
    return false;
  }
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    error = QStringLiteral("Die Datei '%1' kann nicht gelesen werden: %2").arg(file, in.errorString());
    return false;
  }
  DecodeTextFile(bytes, DetectFileEncoding(file), text, format);
  return true;
}

QByteArray EncodeTextFile(const QString& text, const TTextFileFormat& format) {
  const QString lines = WithLineEnds(text, format);
  switch (format.encoding) {
    case feUTF16LE:
      return (format.bom ? QByteArray("\xFF\xFE", 2) : QByteArray()) + Utf16Bytes(lines, true) + format.oddByte;
    case feUTF16BE:
      return (format.bom ? QByteArray("\xFE\xFF", 2) : QByteArray()) + Utf16Bytes(lines, false) + format.oddByte;
    case feANSI:
      return EncodeAnsi(lines);
    case feUTF7:  // never written; see DecodeTextFile
    case feUTF8:
      break;
  }
  return (format.bom ? QByteArray(kUtf8Bom) : QByteArray()) + lines.toUtf8();
}

bool TextFitsFormat(const QString& text, const TTextFileFormat& format) {
  return format.encoding != feANSI || IsAnsiEncodable(text);
}

bool WriteTextFileWhole(const QString& file, const QByteArray& bytes, QString& error) {
  // QSaveFile writes to what a link names; the file takes the link's place.
  if (!RemoveLinkInTheWay(file)) {
    error = QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: eine Verknüpfung steht im Weg.").arg(file);
    return false;
  }
  const QFileInfo info(file);
  // Also for an account that may write anything: a file its owner made
  // read-only is meant to stay as it is.
  if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner))) {
    error = QStringLiteral("Die Datei '%1' ist schreibgeschützt.").arg(file);
    return false;
  }
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) {
    error = QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2").arg(file, out.errorString());
    return false;
  }
  // An existing file keeps its rights (QSaveFile carries them over); a new
  // one gets the rule's.
  if (!info.exists() && !out.setPermissions(FileAccessPermissions(FileAccessFor(file)))) {
    error = QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2").arg(file, out.errorString());
    out.cancelWriting();
    return false;
  }
  if (out.write(bytes) != bytes.size()) {
    error = QStringLiteral("Die Datei '%1' konnte nicht gespeichert werden: %2").arg(file, out.errorString());
    out.cancelWriting();
    return false;
  }
  if (!out.commit()) {
    error = QStringLiteral("Die Datei '%1' konnte nicht gespeichert werden: %2").arg(file, out.errorString());
    return false;
  }
  return true;
}
