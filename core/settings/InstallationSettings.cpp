#include "core/settings/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/KibIniFile.h"

namespace {

tKibConf& slot() {
  static tKibConf conf;
  return conf;
}
bool& loaded() {
  static bool b = false;
  return b;
}
QString& problem() {
  static QString text;
  return text;
}

struct Entry {
  const char* key;  // key in [Kibano] of kibano.conf
  const char* env;  // environment override
  QString tKibConf::*field;
  const char* def;
  bool required;  // a key or password: empty is refused
};

// The defaults are the values the program has always used; changing them
// makes existing planning databases and settings files unreadable.
const Entry kEntries[] = {
    {"DBPassword", "KIBANO_DB_PASSWORD", &tKibConf::DBPassword, kDefaultDBPassword, true},
    {"IniKey", "KIBANO_INI_KEY", &tKibConf::IniKey, "Kib-Ini-7f3a91c2d64e", true},
    {"TextKey", "KIBANO_TEXT_KEY", &tKibConf::TextKey, "Kib-Txt-0b5e28a4", true},
    {"UpdateKey", "KIBANO_UPDATE_KEY", &tKibConf::UpdateKey, "Kib-Upd-c41d9e07b2", true},
    {"AccessPassword", "KIBANO_ACCESS_PASSWORD", &tKibConf::AccessPassword, "tremol", true},
    {"StartPasswort", "KIBANO_START_PASSWORD", &tKibConf::StartPasswort, "quarze", true},
    {"ZenrolDir", "KIBANO_ZENROL_DIR", &tKibConf::ZenrolDir, "", false},
    {"UpdateURL", "KIBANO_UPDATE_URL", &tKibConf::UpdateURL, "", false},
    {"UpdatePublicKey", "KIBANO_UPDATE_PUBLIC_KEY", &tKibConf::UpdatePublicKey, "", false},
    {"UpdateAllowHttp", "KIBANO_UPDATE_ALLOW_HTTP", &tKibConf::UpdateAllowHttp, "", false},
    {"ModulePageURL", "KIBANO_MODULE_PAGE_URL", &tKibConf::ModulePageURL, "", false},
    // Debian's FreeTDS driver (package tdsodbc) registers itself under this name.
    {"SqlServerOdbcDriver", "KIBANO_SQLSERVER_ODBC_DRIVER", &tKibConf::SqlServerOdbcDriver, "FreeTDS", true},
    {"DBViewer", "KIBANO_DB_VIEWER", &tKibConf::DBViewer, "", false},
};

}  // namespace

QString DefaultKibConfFile() {
  const QByteArray env = qgetenv("KIBANO_CONF");
  if (!env.isEmpty()) return QString::fromLocal8Bit(env);
  const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
  return QDir(dir).filePath(QStringLiteral("kibano.conf"));
}

void LoadKibConf(const QString& fileName) {
  tKibConf conf;
  QStringList problems;
  const QString fn = fileName.isEmpty() ? DefaultKibConfFile() : fileName;
  const bool haveFile = QFileInfo::exists(fn);
  // Plain INI read by the program's own reader: a value is the whole rest of
  // its line after the first "=", so keys may hold "," and ";".
  const kib::KibIniFile ini(haveFile ? fn : QString(), QString());
  if (haveFile) {
    conf.SourceFile = fn;
    if (ini.state() != kib::KibIniFile::State::Ok)
      problems << QStringLiteral("Die Datei kann nicht gelesen werden: ") + ini.errorString();
  }
  const QString section = QStringLiteral("Kibano");
  for (const Entry& e : kEntries) {
    const QString key = QString::fromLatin1(e.key);
    QString v = QString::fromUtf8(e.def);
    if (ini.ValueExists(section, key)) v = ini.ReadString(section, key, v).trimmed();
    const QByteArray env = qgetenv(e.env);
    if (!env.isEmpty()) v = QString::fromLocal8Bit(env);
    conf.*(e.field) = v;
    if (e.required && v.isEmpty())
      problems
          << QString::fromUtf8("Der Wert „%1“ ist leer; ein Schlüssel oder Kennwort darf nicht leer sein.").arg(key);
  }
  slot() = conf;
  problem() = problems.join(QLatin1Char('\n'));
  loaded() = true;
}

QString KibConfProblem() {
  if (!loaded()) LoadKibConf();
  return problem();
}

const tKibConf& KibConf() {
  if (!loaded()) LoadKibConf();
  return slot();
}
