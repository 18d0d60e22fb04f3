#include "core/base/EditableTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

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
  const qsizetype firstBreak = text.indexOf(QLatin1Char('\n'));
  format.crlf = firstBreak > 0 && text.at(firstBreak - 1) == QLatin1Char('\r');
  if (format.crlf) text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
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
  QString lines = text;
  if (format.crlf) lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  switch (format.encoding) {
    case feUTF16LE:
      return (format.bom ? QByteArray("\xFF\xFE", 2) : QByteArray()) + Utf16Bytes(lines, true);
    case feUTF16BE:
      return (format.bom ? QByteArray("\xFE\xFF", 2) : QByteArray()) + Utf16Bytes(lines, false);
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
