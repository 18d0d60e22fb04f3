#include "platform/KibIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <exception>

#include "platform/KibCrypto.h"

namespace kib {

namespace {

// First line of every file written here; it says that values are escaped.
const QString& FormatLine() {
  static const QString line = QStringLiteral("; Kibano-INI 2");
  return line;
}

QString EscapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (QChar c : value) {
    switch (c.unicode()) {
      case u'\\':
        out += QStringLiteral("\\\\");
        break;
      case u'\r':
        out += QStringLiteral("\\r");
        break;
      case u'\n':
        out += QStringLiteral("\\n");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QString UnescapeValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c == QLatin1Char('\\') && i + 1 < value.size()) {
      const QChar n = value.at(i + 1);
      if (n == QLatin1Char('\\') || n == QLatin1Char('r') || n == QLatin1Char('n')) {
        out += n == QLatin1Char('r') ? QLatin1Char('\r') : n == QLatin1Char('n') ? QLatin1Char('\n') : n;
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace

KibIniFile::KibIniFile(const QString& fileName, const QString& keyText) : m_fileName(fileName), m_keyText(keyText) {
  QFile f(fileName);
  // A link at the name is no file of ours: what it points to may be any file
  // of the signed-in account, which must not pass into a shared settings
  // file. It is read as missing and replaced on saving.
  if (!f.exists() || QFileInfo(fileName).isSymLink()) {
    m_state = State::Missing;
    return;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    m_state = State::Unreadable;
    m_error = f.errorString();
    return;
  }
  const QByteArray raw = f.readAll();
  if (m_keyText.isEmpty()) {
    FromText(QString::fromUtf8(raw));
    m_state = State::Ok;
    return;
  }
  if (f.error() != QFileDevice::NoError) {
    m_state = State::Unreadable;
    m_error = f.errorString();
    return;
  }
  // Whatever is not a sealed file (an empty one included) is damaged: taking
  // it as empty would hand out default settings and overwrite it on saving.
  if (!crypto::LooksSealed(raw)) {
    m_state = State::Damaged;
    m_error = raw.isEmpty() ? QString::fromUtf8("Die Datei ist leer.")
                            : QString::fromUtf8("Die Datei ist keine verschlüsselte Kibano-Datei.");
    return;
  }
  const auto plain = crypto::Unseal(raw, m_keyText, &m_sealKey);
  if (!plain) {
    m_state = State::Damaged;
    m_error = QString::fromUtf8("Die Datei ist beschädigt oder mit einem anderen Schlüssel verschlüsselt.");
    return;
  }
  FromText(QString::fromUtf8(*plain));
  m_state = State::Ok;
}

const KibIniFile::Section* KibIniFile::find(const QString& section) const {
  for (const Section& s : m_sections)
    if (s.name.compare(section, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

KibIniFile::Section& KibIniFile::findOrAdd(const QString& section) {
  for (Section& s : m_sections)
    if (s.name.compare(section, Qt::CaseInsensitive) == 0) return s;
  m_sections.append(Section{section, {}});
  return m_sections.last();
}

QString KibIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  if (const Section* s = find(section))
    for (const auto& kv : s->values)
      if (kv.first.compare(key, Qt::CaseInsensitive) == 0) return kv.second;
  return def;
}

int KibIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  bool ok = false;
  const int v = ReadString(section, key, QString()).trimmed().toInt(&ok);
  return ok ? v : def;
}

bool KibIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  const QString v = ReadString(section, key, QString()).trimmed();
  if (v.isEmpty()) return def;
  if (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (v == QLatin1String("0") || v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n != 0 : def;
}

void KibIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  Section& s = findOrAdd(section);
  for (auto& kv : s.values)
    if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
      kv.second = value;
      return;
    }
  s.values.append({key, value});
}

void KibIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void KibIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool KibIniFile::SectionExists(const QString& section) const { return find(section) != nullptr; }

bool KibIniFile::ValueExists(const QString& section, const QString& key) const {
  if (const Section* s = find(section))
    for (const auto& kv : s->values)
      if (kv.first.compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QStringList KibIniFile::ReadSections() const {
  QStringList out;
  for (const Section& s : m_sections) out << s.name;
  return out;
}

QStringList KibIniFile::ReadSection(const QString& section) const {
  QStringList out;
  if (const Section* s = find(section))
    for (const auto& kv : s->values) out << kv.first;
  return out;
}

void KibIniFile::EraseSection(const QString& section) {
  for (qsizetype i = 0; i < m_sections.size(); ++i)
    if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
      m_sections.removeAt(i);
      return;
    }
}

void KibIniFile::DeleteKey(const QString& section, const QString& key) {
  for (Section& s : m_sections)
    if (s.name.compare(section, Qt::CaseInsensitive) == 0)
      for (qsizetype i = 0; i < s.values.size(); ++i)
        if (s.values[i].first.compare(key, Qt::CaseInsensitive) == 0) {
          s.values.removeAt(i);
          return;
        }
}

QString KibIniFile::ToText() const {
  QString out = FormatLine() + QLatin1Char('\n');
  for (const Section& s : m_sections) {
    out += QLatin1Char('[') + s.name + QLatin1String("]\n");
    for (const auto& kv : s.values) out += kv.first + QLatin1Char('=') + EscapeValue(kv.second) + QLatin1Char('\n');
    out += QLatin1Char('\n');
  }
  return out;
}

void KibIniFile::FromText(const QString& text) {
  m_sections.clear();
  Section* current = nullptr;
  const QStringList lines = text.split(QLatin1Char('\n'));
  const bool escaped = !lines.isEmpty() && lines.first().trimmed() == FormatLine();
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
      current = &findOrAdd(t.mid(1, t.size() - 2));
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || !current) continue;
    const QString key = line.left(eq).trimmed();
    const QString value = escaped ? UnescapeValue(line.mid(eq + 1)) : line.mid(eq + 1);
    bool replaced = false;
    for (auto& kv : current->values)
      if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
        kv.second = value;
        replaced = true;
      }
    if (!replaced) current->values.append({key, value});
  }
}

bool KibIniFile::UpdateFile() {
  if (m_state == State::Damaged || m_state == State::Unreadable) {
    if (m_error.isEmpty()) m_error = QStringLiteral("Datei nicht lesbar");
    return false;
  }
  QByteArray data = ToText().toUtf8();
  try {
    if (!m_keyText.isEmpty()) {
      // A file of the first form, or a new one, gets a salt of its own now.
      if (!m_sealKey.isValid()) m_sealKey = crypto::NewSealKey(m_keyText);
      data = crypto::Seal(data, m_sealKey);
    }
  } catch (const std::exception& e) {
    m_error = QString::fromUtf8(e.what());
    return false;
  }
  // A QSaveFile writes to what a link at its name points to: in a folder
  // that other accounts may write to, a link there would aim the write at a
  // file of this account. The link is removed (never its target) and the
  // file takes its place.
  if (QFileInfo(m_fileName).isSymLink() && !QFile::remove(m_fileName)) {
    m_error = QStringLiteral("Eine Verknüpfung steht im Weg: ") + m_fileName;
    return false;
  }
  QSaveFile f(m_fileName);
  if (!f.open(QIODevice::WriteOnly)) {
    m_error = f.errorString();
    return false;
  }
  // A link put at the name while the file was opened drops the write.
  if (QFileInfo(m_fileName).isSymLink()) {
    f.cancelWriting();
    m_error = QStringLiteral("Eine Verknüpfung steht im Weg: ") + m_fileName;
    return false;
  }
  // Set on the new file before anything is in it, so no other account can
  // open it in between.
  if (m_permissions && !f.setPermissions(*m_permissions)) {
    m_error = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (f.write(data) != data.size() || !f.commit()) {
    m_error = f.errorString();
    return false;
  }
  m_state = State::Ok;
  return true;
}

QString KibIniFile::KeepDamagedFile(const QString& fileName) {
  const QString bad = fileName + QStringLiteral(".bad");
  QFile::remove(bad);
  return QFile::rename(fileName, bad) ? bad : QString();
}

}  // namespace kib
