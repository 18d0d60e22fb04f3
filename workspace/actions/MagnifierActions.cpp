#include "workspace/actions/MagnifierActions.h"

#include <QAction>
#include <QVariant>

#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/RecordMapping.h"
#include "workspace/dialogs/PupilMagnifier.h"

using namespace Qt::StringLiterals;

bool AktuellerSchueler(int& schuelerID, QString& fach) {
  if (!DMKib || !DMKib->qryKursWahlen.isActive() || DMKib->qryKursWahlen.recordCount() == 0) return false;
  schuelerID = GetKibFeldInt(DMKib->qryKursWahlen, u"Schueler_ID"_s, -1);
  fach = DMKib->qryKursWahlen.value(u"KursFach"_s).toString();
  return schuelerID > 0;
}

void OeffneSchuelerLupe(QAction& aktion, const std::function<bool()>& fensterSchliesst) {
  int id = -1;
  QString fach;
  if (!AktuellerSchueler(id, fach)) return;
  OpenSchuelerLupe(id, fach);
  if (TFSchuelerLupe* lupe = SchuelerLupe()) {
    aktion.setChecked(true);
    // Closed by its own frame too: the action and the stored state follow.
    // Qt refuses a unique connection to a lambda, so an open magnifier that
    // only shows another pupil is connected once by a mark of its own.
    const char* verbunden = "kibLupeAktionVerbunden";
    if (lupe->property(verbunden).toBool()) return;
    lupe->setProperty(verbunden, true);
    QAction* a = &aktion;
    QObject::connect(lupe, &QObject::destroyed, a, [a, fensterSchliesst] {
      a->setChecked(false);
      if (!fensterSchliesst()) KibDat.SchuelerLupeParameter.FensterSichtbar = false;
    });
  }
}

void SchuelerLupeUmschalten(ActionWindow& fenster, QAction& aktion, const std::function<bool()>& fensterSchliesst) {
  if (SchuelerLupe()) {
    KibDat.SchuelerLupeParameter.FensterSichtbar = false;
    CloseSchuelerLupe();
    aktion.setChecked(false);
    return;
  }
  if (fenster.IsEditMode(true)) {
    aktion.setChecked(false);
    return;
  }
  KibDat.SchuelerLupeParameter.FensterSichtbar = true;
  OeffneSchuelerLupe(aktion, fensterSchliesst);
  if (!SchuelerLupe()) {
    KibDat.SchuelerLupeParameter.FensterSichtbar = false;
    aktion.setChecked(false);
  }
}
