#include "core/settings/InstallationSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "core/settings/SettingsTable.h"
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

using namespace Qt::Literals::StringLiterals;

// The program reads kibano.conf and never writes it: every row is read only.
struct Entry {
  SettingRow<tKibConf> row;  // key in [Kibano]
  const char* env;           // environment override
  bool required;             // a key or password: empty is refused
};

// The defaults are the values the program has always used; changing them
// makes existing planning databases and settings files unreadable.
const QList<Entry>& Entries() {
  static const QList<Entry> entries = [] {
    const QString kibano = u"Kibano"_s;
    constexpr SettingFlow kRead = SettingFlow::ReadOnly;
    return QList<Entry>{
        {Setting(kibano, u"DBPassword"_s, At<&tKibConf::DBPassword>, QString::fromUtf8(kDefaultDBPassword), kRead),
         "KIBANO_DB_PASSWORD", true},
        {Setting(kibano, u"IniKey"_s, At<&tKibConf::IniKey>, u"Kib-Ini-7f3a91c2d64e"_s, kRead), "KIBANO_INI_KEY", true},
        {Setting(kibano, u"TextKey"_s, At<&tKibConf::TextKey>, u"Kib-Txt-0b5e28a4"_s, kRead), "KIBANO_TEXT_KEY", true},
        {Setting(kibano, u"UpdateKey"_s, At<&tKibConf::UpdateKey>, u"Kib-Upd-c41d9e07b2"_s, kRead), "KIBANO_UPDATE_KEY",
         true},
        {Setting(kibano, u"AccessPassword"_s, At<&tKibConf::AccessPassword>, u"tremol"_s, kRead),
         "KIBANO_ACCESS_PASSWORD", true},
        {Setting(kibano, u"StartPasswort"_s, At<&tKibConf::StartPasswort>, u"quarze"_s, kRead), "KIBANO_START_PASSWORD",
         true},
        {Setting(kibano, u"ZenrolDir"_s, At<&tKibConf::ZenrolDir>, QString(), kRead), "KIBANO_ZENROL_DIR", false},
        {Setting(kibano, u"UpdateURL"_s, At<&tKibConf::UpdateURL>, QString(), kRead), "KIBANO_UPDATE_URL", false},
        {Setting(kibano, u"UpdatePublicKey"_s, At<&tKibConf::UpdatePublicKey>, QString(), kRead),
         "KIBANO_UPDATE_PUBLIC_KEY", false},
        {Setting(kibano, u"UpdateAllowHttp"_s, At<&tKibConf::UpdateAllowHttp>, QString(), kRead),
         "KIBANO_UPDATE_ALLOW_HTTP", false},
        {Setting(kibano, u"ModulePageURL"_s, At<&tKibConf::ModulePageURL>, QString(), kRead), "KIBANO_MODULE_PAGE_URL",
         false},
        // Debian's FreeTDS driver (package tdsodbc) registers itself under this name.
        {Setting(kibano, u"SqlServerOdbcDriver"_s, At<&tKibConf::SqlServerOdbcDriver>, u"FreeTDS"_s, kRead),
         "KIBANO_SQLSERVER_ODBC_DRIVER", true},
        {Setting(kibano, u"DBViewer"_s, At<&tKibConf::DBViewer>, QString(), kRead), "KIBANO_DB_VIEWER", false},
    };
  }();
  return entries;
}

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
  for (const Entry& e : Entries()) {
    const SettingRow<tKibConf>& row = e.row;
    // Blanks around a value are no part of it (the defaults have none).
    QString v = std::get<QString>(ReadSettingValue(ini, row.section, row.key, row.type, *row.def)).trimmed();
    const QByteArray env = qgetenv(e.env);
    if (!env.isEmpty()) v = QString::fromLocal8Bit(env);
    row.set(conf, v);
    if (e.required && v.isEmpty())
      problems << u"Der Wert „%1“ ist leer; ein Schlüssel oder Kennwort darf nicht leer sein."_s.arg(row.key);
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
