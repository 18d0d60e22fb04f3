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
  qputenv("KIBANO_ZENROL_DIR", "/srv/zenrol");
  LoadKibConf(fn);
  qunsetenv("KIBANO_ZENROL_DIR");
  EXPECT_EQ(KibConf().StartPasswort, "anders");
  EXPECT_EQ(KibConf().ZenrolDir, "/srv/zenrol");
  EXPECT_EQ(KibConf().DBPassword, "QvrT7Wppxnz!");
  EXPECT_EQ(KibConf().SourceFile, fn);
  LoadKibConf(dir.filePath("fehlt.conf"));
}
