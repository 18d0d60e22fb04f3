#include <QApplication>

#include "core/store/DataModule.h"
#include "ui/ProgressWindow.h"
#include "ui/WaitCursor.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/MainWindow.h"
#include "zenrol/ZenrolDBUtils.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kibano"));
  QApplication::setOrganizationName(QStringLiteral("Kibano"));

  InstallWaitCursor();
  InstallAppDesign();
  DMKib = new TDMKib;
  DMKib->Fortschritt = ProgressWindowAnzeige();
  InitZenrolDBUtils();
  fKib = new TfKib;
  fKib->show();
  const int rc = app.exec();
  delete fKib;
  DoneZenrolDBUtils();
  delete DMKib;
  DMKib = nullptr;
  return rc;
}
