#include "workspace/actions/ZenrolAccessActions.h"

#include <QFile>
#include <QFileInfo>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "platform/ModalRun.h"
#include "ui/TextEditor.h"

using namespace Qt::StringLiterals;

void ZenrolZugriff(const StartServices& dienste, ActionWindow& fenster, bool vomBenutzer) {
  if (vomBenutzer && fenster.IsEditMode(true)) return;
  if (!IsKibAdmin(true)) return;
  // From the action the administrator also sets the internal users and the
  // own password, as at the first run.
  if (!dienste.ZugriffDialog(vomBenutzer)) return;
  if (!dienste.OpenDBZenrol(true, vomBenutzer)) return;
  if (DMKib && DMKib->conKib.isOpen()) {
    if (dienste.Stammdatenabgleichen())
      InternerDatenabgleich(dienste, fenster);
    else if (!KibDat.SchulDaten.PlanungsModus)
      ShowTaskMessage(u"Fehler beim Datenabgleich!"_s, mtError, mbOK);
    fenster.InitListenUndAnsicht();
  }
  KibDat.ZenrolLDIDIsAutoInc = dienste.ZenrolLDIDIsAutoInc();
}

void InternerDatenabgleich(const StartServices& dienste, ActionWindow& fenster) {
  if (fenster.IsEditMode(true)) return;
  const QString titel = u"Datenabgleich"_s;
  if (KibDat.dicSchueler.isEmpty()) {
    ShowTaskDialog(u"Stammdatenabgleich"_s, u"Keine Schülerdaten gefunden!"_s,
                   u"Führen Sie zunächst einen Zenrol-Stammdatenabgleich aus."_s, mtError, mbOK);
    return;
  }
  const int antwort = ShowTaskDialog(titel, u"Interner Datenabgleich"_s,
                                     u"Doppelbelegungen und Kurswahlen mit unbekannten Schülerdaten löschen?"_s,
                                     mtConfirmation, mbYes | mbNo | mbCancel);
  if (antwort != mrYes && antwort != mrNo) return;
  QStringList protokoll;
  const QString datei = KibDat.ProtPath + u"KursWahlenAbgleich.Txt"_s;
  // The protocol of an earlier run is never shown as this run's: it goes
  // before the check starts.
  if (QFileInfo(datei).isFile() && !QFile::remove(datei)) {
    ShowTaskDialog(titel, u"Das Protokoll des internen Datenabgleichs konnte nicht geschrieben werden!"_s,
                   u"Die Datei '"_s + datei + u"' kann nicht gelöscht werden."_s, mtError, mbOK);
    return;
  }
  // The check reports its own database errors; a failed check or protocol
  // is never announced as done, and the file shown is only the one just
  // written.
  bool ok = dienste.DatenInternAbgleichen(antwort == mrYes, protokoll);
  if (ok) {
    QString fehler;
    ok = WriteTextFileWhole(datei, (protokoll.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), fehler);
    if (!ok)
      ShowTaskDialog(titel, u"Das Protokoll des internen Datenabgleichs konnte nicht geschrieben werden!"_s, fehler,
                     mtError, mbOK);
  }
  if (!ok) {
    // Rows may have changed before the failure.
    fenster.InitListenUndAnsicht();
    fenster.KursWahlenNeuLaden();
    return;
  }
  if (ShowTaskDialog(titel, u"Interner Datenabgleich wurde erfolgreich durchgeführt!"_s,
                     u"Abgleichvorgang wurde in der Datei '"_s + datei + u"' protokolliert. Protokolldatei einsehen?"_s,
                     mtInformation, mbYes | mbNo | mbCancel) == mrYes) {
    TFTextEditor editor(fenster.Widget());
    editor.LadeDatei(datei);
    kib::RunModal(editor);
  }
  AddProtokollEintrag(u"Datenabgleich intern - siehe "_s + datei);
  fenster.InitListenUndAnsicht();
  fenster.KursWahlenNeuLaden();
}
