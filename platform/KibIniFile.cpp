#include "platform/KibIniFile.h"

#include <QFile>
#include <QSaveFile>

#include "platform/KibCrypto.h"

namespace kib {

KibIniFile::KibIniFile(const QString& fileName, const QString& keyText) : m_fileName(fileName), m_keyText(keyText) {
  QFile f(fileName);
  if (!f.exists()) {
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
  if (raw.isEmpty()) {  // an empty file holds no settings, but is not damaged
    m_state = State::Ok;
    return;
  }
  const auto plain = crypto::Decrypt(raw, crypto::DeriveKey(m_keyText));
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
  // A line break in a value would split it into a second key on reading.
  QString clean = value;
  clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  Section& s = findOrAdd(section);
  for (auto& kv : s.values)
    if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
      kv.second = clean;
      return;
    }
  s.values.append({key, clean});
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
  QString out;
  for (const Section& s : m_sections) {
    out += QLatin1Char('[') + s.name + QLatin1String("]\n");
    for (const auto& kv : s.values) out += kv.first + QLatin1Char('=') + kv.second + QLatin1Char('\n');
    out += QLatin1Char('\n');
  }
  return out;
}

void KibIniFile::FromText(const QString& text) {
  m_sections.clear();
  Section* current = nullptr;
  for (QString line : text.split(QLatin1Char('\n'))) {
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
    const QString value = line.mid(eq + 1);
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
  if (!m_keyText.isEmpty()) data = crypto::Encrypt(data, crypto::DeriveKey(m_keyText));
  QSaveFile f(m_fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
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
