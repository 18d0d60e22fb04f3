#pragma once
// The cell texts of the first sheet of a workbook the program wrote, and
// its cells with their type and number format, for tests of what an Excel
// export holds. The zip container is read through
// its central directory with zlib (stored or deflated entries).

#include <zlib.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace kibtest {

// The unpacked entry `name` of the zip archive; empty when it is missing.
inline QByteArray ZipEntry(const QByteArray& zip, const QString& name) {
  auto u16 = [&zip](qsizetype p) -> quint32 {
    return p + 2 <= zip.size() ? quint32(uchar(zip[p])) | quint32(uchar(zip[p + 1])) << 8 : 0;
  };
  auto u32 = [&u16](qsizetype p) -> quint32 { return u16(p) | u16(p + 2) << 16; };
  const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
  if (eocd < 0) return {};
  const quint32 count = u16(eocd + 10);
  qsizetype p = u32(eocd + 16);
  for (quint32 i = 0; i < count && p + 46 <= zip.size() && u32(p) == 0x02014b50; ++i) {
    const quint32 method = u16(p + 10);
    const quint32 packed = u32(p + 20);
    const quint32 size = u32(p + 24);
    const quint32 nameLength = u16(p + 28);
    const QString entry = QString::fromUtf8(zip.mid(p + 46, nameLength));
    const qsizetype local = u32(p + 42);
    p += 46 + nameLength + u16(p + 30) + u16(p + 32);
    if (entry != name) continue;
    const QByteArray raw = zip.mid(local + 30 + u16(local + 26) + u16(local + 28), packed);
    if (method == 0) return raw;
    QByteArray out(qsizetype(size), '\0');
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return {};
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return rc == Z_STREAM_END ? out : QByteArray();
  }
  return {};
}

// Rows of cell texts of the first sheet; cells not written are empty.
inline QList<QStringList> XlsxSheetTexts(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray zip = f.readAll();
  QStringList shared;
  {
    QXmlStreamReader x(ZipEntry(zip, QStringLiteral("xl/sharedStrings.xml")));
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("si")) shared << QString();
      if (x.isStartElement() && x.name() == QLatin1String("t") && !shared.isEmpty())
        shared.last() += x.readElementText();
    }
  }
  QList<QStringList> rows;
  QXmlStreamReader x(ZipEntry(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
  int row = -1;
  int col = -1;
  QString type;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) continue;
    if (x.name() == QLatin1String("row")) {
      row = x.attributes().value(QLatin1String("r")).toInt() - 1;
      while (rows.size() <= row) rows.append(QStringList());
    } else if (x.name() == QLatin1String("c") && row >= 0) {
      col = 0;
      for (const QChar c : x.attributes().value(QLatin1String("r")))
        if (c.isLetter()) col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
      --col;
      type = x.attributes().value(QLatin1String("t")).toString();
    } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && row >= 0 && col >= 0) {
      const QString v = x.readElementText();
      QStringList& r = rows[row];
      while (r.size() <= col) r << QString();
      r[col] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
    }
  }
  return rows;
}

// One written cell of the first sheet: its type attribute ("s" a shared
// text, empty a number), its stored value (the text of a text cell) and
// the format code of its style's number format (empty for the general one).
struct XlsxCell {
  QString type;
  QString value;
  QString numberFormat;
};

// Rows of cells of the first sheet; cells not written are empty.
inline QList<QList<XlsxCell>> XlsxSheetCells(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray zip = f.readAll();
  QHash<QString, QString> codes;  // numFmtId -> formatCode
  QStringList styleFormats;       // per cellXfs entry: its numFmtId
  {
    QXmlStreamReader x(ZipEntry(zip, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) inCellXfs = false;
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1String("numFmt"))
        codes.insert(x.attributes().value(QLatin1String("numFmtId")).toString(),
                     x.attributes().value(QLatin1String("formatCode")).toString());
      else if (x.name() == QLatin1String("cellXfs"))
        inCellXfs = true;
      else if (inCellXfs && x.name() == QLatin1String("xf"))
        styleFormats << x.attributes().value(QLatin1String("numFmtId")).toString();
    }
  }
  const QList<QStringList> texts = XlsxSheetTexts(file);
  QList<QList<XlsxCell>> rows;
  QXmlStreamReader x(ZipEntry(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement() || x.name() != QLatin1String("c")) continue;
    int row = 0, col = 0;
    for (const QChar c : x.attributes().value(QLatin1String("r"))) {
      if (c.isLetter())
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
      else
        row = row * 10 + c.digitValue();
    }
    --row;
    --col;
    while (rows.size() <= row) rows.append(QList<XlsxCell>());
    while (rows[row].size() <= col) rows[row].append(XlsxCell());
    XlsxCell& cell = rows[row][col];
    cell.type = x.attributes().value(QLatin1String("t")).toString();
    cell.value = texts.value(row).value(col);
    const int style = x.attributes().value(QLatin1String("s")).toInt();
    cell.numberFormat = codes.value(styleFormats.value(style));
  }
  return rows;
}

}  // namespace kibtest
