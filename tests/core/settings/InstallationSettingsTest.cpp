/*
 * LoadKibConf reads the [Kibano] section of a settings file into the values returned by KibConf().
 * A missing file gives the built-in defaults and an empty SourceFile. Values in the file replace
 * the defaults, and the KIBANO_ZENROL_DIR environment variable replaces ZenrolDir at load time.
 * KibConfProblem names each key or password left empty. Every test ends by loading a missing file
 * so that later tests start from the defaults.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/settings/InstallationSettings.h"

TEST(KibConf, DefaultsFileAndEnvironmentOverride) {
  QTemporaryDir dir;
  LoadKibConf(dir.filePath("fehlt.conf"));
  EXPECT_EQ(KibConf().DBPassword, "QvrT7Wppxnz!");
  EXPECT_EQ(KibConf().StartPasswort, "quarze");
  EXPECT_TRUE(KibConf().SourceFile.isEmpty());

  const QString fn = dir.filePath("kibano.conf");
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Kibano]\nStartPasswort=anders\nZenrolDir=/opt/zenrol\n");
  f.close();
  // The variable is read during loading, so it is set before the call and removed right after.
  qputenv("KIBANO_ZENROL_DIR", "/srv/zenrol");
  LoadKibConf(fn);
  qunsetenv("KIBANO_ZENROL_DIR");
  EXPECT_EQ(KibConf().StartPasswort, "anders");
  EXPECT_EQ(KibConf().ZenrolDir, "/srv/zenrol");
  EXPECT_EQ(KibConf().DBPassword, "QvrT7Wppxnz!");
  EXPECT_EQ(KibConf().SourceFile, fn);
  LoadKibConf(dir.filePath("fehlt.conf"));
}

namespace {
// Truncate lets each loop pass replace the previous file content completely.
void WriteConf(const QString& fn, const QByteArray& text) {
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
}
}  // namespace

TEST(KibConf, ValuesAreTheWholeRestOfTheLine) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("kibano.conf");
  // A line starting with ";" is a comment. A value is everything after "=", trimmed, with quotes,
  // commas, ";" and "=" kept.
  WriteConf(fn, "; Installation\n[Kibano]\nIniKey = a,b;c=d \nDBPassword=\"x;y\"\nTextKey=;\nZenrolDir=/srv/a,b\n");
  LoadKibConf(fn);
  EXPECT_EQ(KibConf().IniKey, "a,b;c=d");
  EXPECT_EQ(KibConf().DBPassword, "\"x;y\"");
  EXPECT_EQ(KibConf().TextKey, ";");
  EXPECT_EQ(KibConf().ZenrolDir, "/srv/a,b");
  EXPECT_EQ(KibConf().StartPasswort, "quarze");
  EXPECT_TRUE(KibConfProblem().isEmpty()) << KibConfProblem().toStdString();
  LoadKibConf(dir.filePath("fehlt.conf"));
}

TEST(KibConf, EmptyKeyOrPasswordIsRefusedByName) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("kibano.conf");
  for (const char* key : {"IniKey", "DBPassword", "TextKey", "UpdateKey", "AccessPassword", "StartPasswort"}) {
    SCOPED_TRACE(key);
    // Each key is left blank after trimming, and ZenrolDir is left empty as well.
    WriteConf(fn, QByteArray("[Kibano]\n") + key + " =  \nZenrolDir=\n");
    LoadKibConf(fn);
    const QString problem = KibConfProblem();
    EXPECT_TRUE(problem.contains(QString::fromUtf8("„%1“").arg(key))) << problem.toStdString();
    // Exactly one quoted name appears, so the empty ZenrolDir adds no problem.
    EXPECT_EQ(problem.count(QString::fromUtf8("„")), 1);  // the empty folder is no problem
  }
  LoadKibConf(dir.filePath("fehlt.conf"));
  EXPECT_TRUE(KibConfProblem().isEmpty());
}
