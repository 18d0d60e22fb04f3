/*
 * Builds the status-bar texts from the global KibDat, with the access and school texts joined by
 * newlines, and lets FillStatusBarPanels put them into `bar`.
 */
#include "workspace/StatusBarInfo.h"

#include "core/planning/StatusBarTexts.h"
#include "core/state/KibDat.h"
#include "core/store/SchoolRecord.h"
#include "ui/StatusBarPanels.h"
#include "zenrol/ZenrolDBUtils.h"

void SetStatusBarInfo(QStatusBar* bar) {
  const QString nl = QStringLiteral("\n");
  FillStatusBarPanels(bar, GetStatusBarInfo(GetZenrolZugriffText(KibDat.AdminDaten.ZenrolZugriff, nl, false),
                                            GetSchulInfoText(KibDat.ZenrolDaten, nl, false)));
}
