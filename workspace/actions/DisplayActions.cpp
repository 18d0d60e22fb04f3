/*
 * Switches the colour mode of the given grids, steps a zoom slider and opens the help page.
 * Farbwahl and the colour menu entries both go through FarbModusSetzen, which repaints the grids
 * and refreshes the action's hint. The menu's check marks are read from
 * KibDat.Parameter.KursWahlenFarbModus only when the menu opens.
 */
#include "workspace/actions/DisplayActions.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSlider>

#include "core/base/Messages.h"
#include "core/planning/CourseFillState.h"
#include "core/settings/StartSwitchesFolders.h"
#include "core/state/KibDat.h"
#include "ui/GridWindowActions.h"
#include "ui/ProgramHelpers.h"

using namespace Qt::Literals::StringLiterals;

void FarbModusSetzen(int modus, const QList<kib::KibGrid*>& grids, QAction* aktion) {
  SetGridColourMode(modus, grids);
  ShowColourModeHint(aktion);
}

void Farbwahl(const QList<kib::KibGrid*>& grids, QAction* aktion) {
  // Cycles through three modes: from mode 2 the next is (2 + 1) % 3 = 0.
  FarbModusSetzen((KibDat.Parameter.KursWahlenFarbModus + 1) % 3, grids, aktion);
  ShowTaskDialog(u"Farbwahl"_s, u"Aktuelle Einstellung für die Farbauswahl: "_s, GetKursWahlenFarbModusText(),
                 mtInformation, mbOK);
}

void FarbMenueEinrichten(QMenu* menu, const QList<QAction*>& eintraege, const QList<kib::KibGrid*>& grids,
                         QAction* aktion) {
  for (int m = 0; m < eintraege.size(); ++m) {
    QAction* e = eintraege[m];
    e->setCheckable(true);
    // The entries are on while the colour action is: the menu's arrow
    // follows its entries.
    e->setEnabled(aktion->isEnabled());
    QObject::connect(aktion, &QAction::changed, e, [e, aktion] { e->setEnabled(aktion->isEnabled()); });
    // The entry's index is the mode it sets, so `eintraege` must be in mode order; the list of
    // grid pointers is copied into the lambda.
    QObject::connect(e, &QAction::triggered, e, [m, grids, aktion] { FarbModusSetzen(m, grids, aktion); });
  }
  // Checks are set only on opening, so a mode changed meanwhile by Farbwahl also shows correctly.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [eintraege] {
    for (int m = 0; m < eintraege.size(); ++m) eintraege[m]->setChecked(KibDat.Parameter.KursWahlenFarbModus == m);
  });
  ShowColourModeHint(aktion);
}

void ZoomSchritt(QSlider* zoom, int schritt) {
  // Clamped, so a step past either end lands on that end: at 95 of 0..100, +10 gives 100. A null
  // slider does nothing.
  if (zoom) zoom->setValue(std::clamp(zoom->value() + schritt, zoom->minimum(), zoom->maximum()));
}

QString DokumentationsSeite(const QString& helpPath) {
  // The first existing file wins. The names are appended to helpPath as they stand, so helpPath
  // must end with a separator.
  for (const QString& seite : {u"Vorbemerkungen.html"_s, QString::fromLatin1(kHilfeStartseite)})
    if (QFileInfo(helpPath + seite).isFile()) return helpPath + seite;
  return QString();
}

void Bedienungsanleitung() {
  const QString seite = DokumentationsSeite(KibDat.HelpPath);
  if (!seite.isEmpty()) ShellOpenFiles(seite);
}
