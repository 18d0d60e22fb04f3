#include "workspace/MainWindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QStatusBar>
#include <QTimer>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "ui/StatusBarPanels.h"
#include "workspace/StatusBarInfo.h"

TfKib* fKib = nullptr;

TfKib::TfKib(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("fKib"));
  setWindowTitle(QString::fromUtf8("Kibano - Zusatzmodul für Zenrol"));
  resize(1200, 800);
  CreateStatusBarPanels(statusBar());
  AktualisiereStatusBar();
  // The clock panel follows the time.
  m_uhr = new QTimer(this);
  m_uhr->setInterval(15000);
  connect(m_uhr, &QTimer::timeout, this, [this] { FillStatusBarDateTime(statusBar()); });
  m_uhr->start();
  QMetaObject::invokeMethod(this, &TfKib::StartUp, Qt::QueuedConnection);
}

void TfKib::AktualisiereStatusBar() {
  FillStatusBarDateTime(statusBar());
  SetStatusBarInfo(statusBar());
}

TfKib::~TfKib() {
  if (fKib == this) fKib = nullptr;
}

void TfKib::StartUp() {
  if (m_startupRan) return;
  m_startupRan = true;

  // The installation's settings replace the long-standing defaults.
  KibDat.DBPassword = KibConf().DBPassword;
  ReadStartParameter();
  ZentralModus = IsZenrolzentralDir(KibDat.KibPath);
  InitPfade(ZentralModus);
  QCoreApplication::processEvents();

  // The data tree must never be the Zenrolzentral installation itself.
  if (IsZenrolzentralDir(KibDat.SVPath)) {
    ShowTaskMessage(QStringLiteral("Das Programm kann aus einer Zenrolzentral-Umgebung nicht direkt "
                                   "gestartet werden!"),
                    mtError, mbOK);
    ProgrammEndet = true;
    close();
    return;
  }
  AktualisiereStatusBar();
  qInfo("Kibano: Start-up ran.");
}
