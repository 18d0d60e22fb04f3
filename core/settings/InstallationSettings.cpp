#include "core/settings/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

tKibConf& slot() {
  static tKibConf conf;
  return conf;
}
bool& loaded() {
  static bool b = false;
  return b;
}

struct Entry {
  const char* key;  // key in [Kibano] of kibano.conf
  const char* env;  // environment override
  QString tKibConf::*field;
  const char* def;
};

// The defaults are the values the program has always used; changing them
// makes existing planning databases and settings files unreadable.
const Entry kEntries[] = {
    {"DBPassword", "KIBANO_DB_PASSWORD", &tKibConf::DBPassword, kDefaultDBPassword},
    {"IniKey", "KIBANO_INI_KEY", &tKibConf::IniKey, "Kib-Ini-7f3a91c2d64e"},
    {"TextKey", "KIBANO_TEXT_KEY", &tKibConf::TextKey, "Kib-Txt-0b5e28a4"},
    {"UpdateKey", "KIBANO_UPDATE_KEY", &tKibConf::UpdateKey, "Kib-Upd-c41d9e07b2"},
    {"AccessPassword", "KIBANO_ACCESS_PASSWORD", &tKibConf::AccessPassword, "tremol"},
    {"StartPasswort", "KIBANO_START_PASSWORD", &tKibConf::StartPasswort, "quarze"},
    {"ZenrolDir", "KIBANO_ZENROL_DIR", &tKibConf::ZenrolDir, ""},
    {"UpdateURL", "KIBANO_UPDATE_URL", &tKibConf::UpdateURL, ""},
    {"UpdatePublicKey", "KIBANO_UPDATE_PUBLIC_KEY", &tKibConf::UpdatePublicKey, ""},
    // Debian's FreeTDS driver (package tdsodbc) registers itself under this name.
    {"SqlServerOdbcDriver", "KIBANO_SQLSERVER_ODBC_DRIVER", &tKibConf::SqlServerOdbcDriver, "FreeTDS"},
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
  const QString fn = fileName.isEmpty() ? DefaultKibConfFile() : fileName;
  const bool haveFile = QFileInfo::exists(fn);
  QSettings ini(fn, QSettings::IniFormat);
  if (haveFile) conf.SourceFile = fn;
  for (const Entry& e : kEntries) {
    QString v = QString::fromUtf8(e.def);
    if (haveFile) v = ini.value(QStringLiteral("Kibano/") + QLatin1String(e.key), v).toString();
    const QByteArray env = qgetenv(e.env);
    if (!env.isEmpty()) v = QString::fromLocal8Bit(env);
    conf.*(e.field) = v;
  }
  slot() = conf;
  loaded() = true;
}

const tKibConf& KibConf() {
  if (!loaded()) LoadKibConf();
  return slot();
}
