/*
 * Starts the desktop program with German locale and Qt translations, and exits with code 1 after
 * an error dialog if the installation settings report a problem. Otherwise it creates the global
 * data module, the Zenrol utilities and the main window, runs the event loop, and tears these down
 * in reverse order.
 */
#include <QApplication>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/store/DataModule.h"
#include "platform/QtTranslation.h"
#include "ui/GridDisplaySettings.h"
#include "ui/ProgressWindow.h"
#include "ui/TextEditor.h"
#include "ui/WaitCursor.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/MainWindow.h"
#include "zenrol/ZenrolDBUtils.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kibano"));
  QApplication::setOrganizationName(QStringLiteral("Kibano"));
  kib::UseGermanLocale();
  kib::LoadQtGermanTranslation(app);

  // Keys and passwords come from the installation settings; with an empty
  // one nothing may be sealed or opened.
  if (const QString problem = KibConfProblem(); !problem.isEmpty()) {
    // The dialog names the settings file that was read, or the default path if no source file was
    // recorded.
    const QString file = KibConf().SourceFile.isEmpty() ? DefaultKibConfFile() : KibConf().SourceFile;
    ShowTaskDialog(QStringLiteral("Kibano"), QStringLiteral("Fehler in den Installationseinstellungen ") + file,
                   problem + QString::fromUtf8("\n\nKibano wird beendet."), mtError, mbOK);
    return 1;
  }

  InstallWaitCursor();
  InstallTextFenster();
  InstallZeilenwechselFarbe();
  InstallAppDesign();
  DMKib = new TDMKib;
  DMKib->Fortschritt = ProgressWindowAnzeige();
  InitZenrolDBUtils();
  fKib = new TfKib;
  fKib->show();
  const int rc = app.exec();
  // Teardown runs in reverse order of creation: window, Zenrol utilities, data module.
  delete fKib;
  DoneZenrolDBUtils();
  delete DMKib;
  DMKib = nullptr;
  return rc;
}
