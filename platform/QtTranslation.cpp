/*
 * Installs Qt's German translation catalogue on the application at most once, and separately makes
 * German (Germany) the default locale.
 */
#include "platform/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kib {

bool LoadQtGermanTranslation(QCoreApplication& app) {
  // One translator for the program's lifetime; loading twice keeps the first.
  static QTranslator* translator = nullptr;
  if (translator) return true;
  // Parented to the application so it lives as long as it; on a failed load it is deleted and the
  // static stays null, so a later call tries again.
  auto* t = new QTranslator(&app);
  if (!t->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qt"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  translator = t;
  return true;
}

void UseGermanLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

}  // namespace kib
