#include "core/output/HtmlPages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringConverter>
#include <QTemporaryFile>
#include <QTextStream>
#include <QVector>

#include "core/base/FileAccess.h"
#include "core/state/ProgramGlobals.h"

namespace {

// Marks a cell text as markup written by the program: a Unicode
// noncharacter followed by a key drawn once per run. A text read from data
// may hold the noncharacter, but never the key, so only cells the program
// builds with HtmlMarkupCell become markup.
const QString& MarkupMark() {
  static const QString mark = [] {
    QString m(1, QChar(u'\uFDD0'));
    for (int i = 0; i < 4; ++i)
      m += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    return m;
  }();
  return mark;
}

// An id that can be written unquoted into an attribute list.
bool isPlainId(const QString& id) {
  for (QChar ch : id) {
    const char16_t c = ch.unicode();
    const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                    c == u'-' || c == u'.' || c == u':';
    if (!ok) return false;
  }
  return !id.isEmpty();
}

// The opening tag; id and attributes come from markup cells only.
QString cellTag(bool headerCell, int col, const THtmlColumns& centred, const THtmlColumns& rightAligned,
                const QString& id, const QString& attr) {
  QString tag = headerCell ? QStringLiteral("<th ") : QStringLiteral("<td ");
  auto addPiece = [&tag](const QString& piece) {
    // Pieces that follow one another are kept apart so that an unquoted
    // id never swallows the attribute text behind it.
    if (!tag.endsWith(QLatin1Char(' '))) tag += QLatin1Char(' ');
    tag += piece;
  };
  if (rightAligned.contains(col)) addPiece(QStringLiteral("align=\"right\""));
  if (centred.contains(col)) addPiece(QStringLiteral("align=\"center\""));
  if (!id.isEmpty()) tag += QStringLiteral(" id=") + HtmlEncodeUmlauts(id);
  if (!attr.isEmpty()) addPiece(HtmlEncodeUmlauts(attr));
  tag += QLatin1Char('>');
  return tag;
}

bool isBlankText(const QString& text) { return text.trimmed().isEmpty(); }

void copyLines(QTextStream& out, const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream ts(&in);
  ts.setEncoding(QStringConverter::Utf8);
  QString line;
  while (ts.readLineInto(&line)) out << line << '\n';
}

}  // namespace

namespace {

void AppendHtmlEncodedUmlauts(QString& out, const QString& text) {
  // Nearly no text holds the separator: a plain look first, as the replace
  // would build a matcher for each text.
  const QString s = text.contains(SpaltenTrenner) ? QString(text).replace(SpaltenTrenner, QStringLiteral(" - ")) : text;
  // The text between two umlauts goes over in one piece: the change
  // protocol hands over thousands of entries at once.
  const QChar* const data = s.constData();
  const qsizetype n = s.size();
  qsizetype from = 0;
  for (qsizetype i = 0; i < n; ++i) {
    QLatin1StringView entity;
    switch (data[i].unicode()) {
      case u'ä':
        entity = QLatin1StringView("&auml;");
        break;
      case u'ö':
        entity = QLatin1StringView("&ouml;");
        break;
      case u'ü':
        entity = QLatin1StringView("&uuml;");
        break;
      case u'Ä':
        entity = QLatin1StringView("&Auml;");
        break;
      case u'Ö':
        entity = QLatin1StringView("&Ouml;");
        break;
      case u'Ü':
        entity = QLatin1StringView("&Uuml;");
        break;
      case u'ß':
        entity = QLatin1StringView("&szlig;");
        break;
      default:
        continue;
    }
    out.append(data + from, i - from);
    out.append(entity);
    from = i + 1;
  }
  out.append(data + from, n - from);
}

}  // namespace

QString HtmlEncodeUmlauts(const QString& text) {
  QString out;
  out.reserve(text.size() + 16);
  AppendHtmlEncodedUmlauts(out, text);
  return out;
}

QString HtmlEscape(const QString& text) { return text.toHtmlEscaped(); }

QString HtmlMarkupCell(const QString& html) { return MarkupMark() + html; }

QString HtmlAttributedCell(const QString& text, const QString& id, const QString& attributes) {
  // A "~" of the text must not read as the end of an id.
  const QString body = HtmlEscape(text).replace(QLatin1Char('~'), QStringLiteral("&#126;"));
  QString cell;
  if (!id.isEmpty()) {
    const QString idText = isPlainId(id) ? id : QLatin1Char('"') + HtmlEscape(id) + QLatin1Char('"');
    cell += QLatin1Char('~') + QString(idText).replace(QLatin1Char('~'), QStringLiteral("&#126;")) + QLatin1Char('~');
  }
  // Always given, so that a "td:" of the text is never taken for it.
  cell += QStringLiteral("td:") + attributes + QLatin1Char(';');
  return HtmlMarkupCell(cell + body);
}

void WriteHtmlLine(QTextStream& out, const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return;
  if (t == QStringLiteral("<hr>")) {
    out << "<hr />\n";
    return;
  }
  if (t.startsWith(QLatin1Char('~'))) {
    bool ok = false;
    const int n = t.mid(1).toInt(&ok);
    if (ok) {
      for (int i = 0; i < n; ++i) out << "<br>\n";
      return;
    }
  }
  const qsizetype tilde = t.indexOf(QLatin1Char('~'));
  if (tilde >= 1) {
    out << t.left(tilde) << "<br>" << t.mid(tilde + 1) << '\n';
    return;
  }
  out << text << '\n';
}

QString HtmlTableCell(const QString& cellText, int col, bool headerCell, const THtmlColumns& centred,
                      const THtmlColumns& rightAligned) {
  QString raw = cellText;
  const bool markup = raw.startsWith(MarkupMark());
  if (markup) raw.remove(0, MarkupMark().size());
  // The separator is replaced before trimming so that a trailing one
  // shrinks the way the encoded text would.
  QString t = raw.replace(SpaltenTrenner, QStringLiteral(" - ")).trimmed();

  QString attr;
  QString body;
  QString id;
  // Data is escaped whole: "~id~" and "td:...;" in a course name are text.
  if (!markup) {
    body = t.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEncodeUmlauts(HtmlEscape(t));
    return cellTag(headerCell, col, centred, rightAligned, id, attr) + body +
           (headerCell ? QStringLiteral("</th>") : QStringLiteral("</td>"));
  }

  // The markers are taken from the raw text: encoding first would put the
  // ";" of an entity in the way of the "td:" marker.
  const qsizetype p = t.indexOf(QLatin1Char('~'));
  if (p >= 0) {
    const qsizetype q = t.indexOf(QLatin1Char('~'), p + 1);
    if (q > p) {
      id = t.mid(p + 1, q - p - 1);
      t.remove(QLatin1Char('~') + id + QLatin1Char('~'));
    }
  }

  bool haveBody = true;
  if (t.isEmpty()) {
    body = QStringLiteral("&nbsp;");
    haveBody = false;
  } else {
    const qsizetype td = t.indexOf(QStringLiteral("td:"));
    if (td >= 0) {
      const qsizetype semi = t.indexOf(QLatin1Char(';'), td + 3);
      if (semi >= 0) {
        attr = t.mid(td + 3, semi - td - 3);
        t = t.mid(semi + 1);
      } else {
        attr = t.mid(td + 3);
        t.clear();
      }
    }
  }
  if (haveBody) {
    body = HtmlEncodeUmlauts(t);
    if (body.isEmpty()) body = QStringLiteral("&nbsp;");
  }
  return cellTag(headerCell, col, centred, rightAligned, id, attr) + body +
         (headerCell ? QStringLiteral("</th>") : QStringLiteral("</td>"));
}

void WriteHtmlTable(QTextStream& out, const kib::GridTable& grid, bool headerRow, const THtmlColumns& centred,
                    const THtmlColumns& rightAligned) {
  const int rowCount = grid.rowCount();
  const int colCount = grid.columnCount();
  QVector<bool> rowEmpty(rowCount, true);
  QVector<bool> colEmpty(colCount, true);
  for (int r = 0; r < rowCount; ++r) {
    for (int c = 0; c < colCount; ++c) {
      if (!isBlankText(grid.text(c, r))) {
        rowEmpty[r] = false;
        colEmpty[c] = false;
      }
    }
  }
  out << "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\">\n";
  for (int r = 0; r < rowCount; ++r) {
    if (rowEmpty[r]) continue;
    out << "<tr>\n";
    const bool headerCell = headerRow && r == 0;
    for (int c = 0; c < colCount; ++c) {
      if (colEmpty[c]) continue;
      out << HtmlTableCell(grid.text(c, r), c, headerCell, centred, rightAligned) << '\n';
    }
    out << "</tr>\n";
  }
  out << "</table>\n";
}

bool GridToHtmlFile(const kib::GridTable& grid, const QString& file, const QString& headerFile, bool headerRow,
                    const THtmlColumns& centred, const THtmlColumns& rightAligned, bool keepOldContent,
                    const QString& line1, const QString& line2, const QString& line3, const QString& footerFile) {
  const QString l1 = HtmlEncodeUmlauts(line1);
  const QString l2 = HtmlEncodeUmlauts(line2);
  const QString l3 = HtmlEncodeUmlauts(line3);

  // A link at the name is replaced, never written through, and what it
  // points to is not the page's old content.
  if (!RemoveLinkInTheWay(file)) return false;
  QTemporaryFile oldCopy;
  bool haveOld = false;
  if (keepOldContent && QFileInfo::exists(file)) {
    QFile old(file);
    if (!old.open(QIODevice::ReadOnly) || !oldCopy.open()) return false;
    if (oldCopy.write(old.readAll()) < 0 || !oldCopy.flush()) return false;
    oldCopy.close();
    haveOld = true;
  }

  // Written as a whole: a failed write leaves the old page in place.
  QSaveFile target(file);
  if (!OpenWholeFile(target, FileAccessPermissions(FileAccessFor(file)), nullptr, QIODevice::Text)) return false;
  QTextStream out(&target);
  out.setEncoding(QStringConverter::Utf8);

  copyLines(out, headerFile);
  if (haveOld) copyLines(out, oldCopy.fileName());

  WriteHtmlLine(out, l1);
  WriteHtmlLine(out, l2);
  WriteHtmlTable(out, grid, headerRow, centred, rightAligned);
  WriteHtmlLine(out, l3);
  copyLines(out, footerFile);

  out.flush();
  if (out.status() != QTextStream::Ok) {
    target.cancelWriting();
    return false;
  }
  return target.commit();
}

QString FindHtmlFrameFile(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return QString();
  const QDir dir(folder);
  const QString exact = dir.filePath(name);
  if (QFileInfo(exact).isFile()) return exact;
  for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden))
    if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
  return QString();
}

QByteArray HtmlFrameText(const QString& folder, const QString& name) {
  const QString file = FindHtmlFrameFile(folder, name);
  if (file.isEmpty()) return {};
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QByteArray text = in.readAll();
  text.replace("\r\n", "\n");
  if (!text.isEmpty() && !text.endsWith('\n')) text.append('\n');
  return text;
}

bool AppendHtmlLine(const QString& text, const QString& file) { return AppendHtmlLines(QStringList{text}, file); }

bool AppendHtmlLines(const QStringList& lines, const QString& file) {
  QFile f(file);
  if (!OpenNoFollow(f, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, FileAccessFor(file))) return false;
  const qint64 before = f.size();
  // The change protocol hands over thousands of entries at once: encoded
  // into one block and written with one call.
  qsizetype laenge = 0;
  for (const QString& text : lines) laenge += text.size() + 1;
  QString alle;
  alle.reserve(laenge + laenge / 16);
  for (const QString& text : lines) {
    AppendHtmlEncodedUmlauts(alle, text);
    alle += QLatin1Char('\n');
  }
  const QByteArray block = alle.toUtf8();
  if (f.write(block) != block.size() || !f.flush()) {
    // Take back a partly written block.
    f.resize(before);
    return false;
  }
  return true;
}
