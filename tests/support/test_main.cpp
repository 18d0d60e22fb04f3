// Every test program runs with a QApplication on the offscreen platform, so
// window tests need no display, with the strict dialog and modal-window
// guards, so an unanswered dialog or window fails instead of blocking, and
// with every test inside a scope that puts the run-time state back, so the
// tests run in any order. The account's cache and run-time folders are a
// folder of the run, so nothing lands in the real home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "tests/support/DialogScript.h"
#include "tests/support/KibDatScope.h"
#include "tests/support/ModalScript.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kibano"));
  QTemporaryDir account;
  if (!account.isValid()) return 1;
  for (const char* name : {"XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString folder = account.filePath(QString::fromLatin1(name));
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
      return 1;
    qputenv(name, QFile::encodeName(folder));
  }
  ::testing::InitGoogleTest(&argc, argv);
  kibtest::InstallStrictDialogGuard();
  kibtest::InstallStrictModalGuard();
  kibtest::InstallKibDatScopePerTest();
  return RUN_ALL_TESTS();
}
