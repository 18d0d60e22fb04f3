// "Unterrichtsverteilung": refused offline and without the right, before
// anything is loaded or shown.
#include <gtest/gtest.h>

#include <QWidget>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "tests/support/DialogScript.h"
#include "workspace/actions/TeachingAssignmentActions.h"

namespace {

struct StubWindow : ActionWindow {
  QWidget* Widget() override { return nullptr; }
  bool IsEditMode(bool) override { return false; }
  void HideShowData(bool) override {}
  void ApplyBenutzer() override {}
  void ApplyParameter() override {}
  void ShowStatusInfo() override {}
  void InitListenUndAnsicht() override {}
  void KursWahlenNeuLaden() override {}
  bool ReInitKibDB(const QString&) override { return false; }
  void GetFormularParameter(tFormular&) const override {}
  void Beenden(const QString&) override {}
};

}  // namespace

TEST(TeachingAssignmentActions, RefusedOfflineAndWithoutTheRight) {
  const struct {
    bool offline;
    bool recht;
    const char* meldung;
  } cases[] = {
      {true, true, "Keine Verbindung zur Zenrol-Datenbank!"},
      {false, false, "Nur für Mitglieder der Zenrol-Gruppe \"Kibano-UV\"!"},
  };
  for (const auto& c : cases) {
    KibDat.OhneZenrolZugriff = c.offline;
    KibDat.BenutzerDaten.B_AppRechte2 = c.recht;
    StubWindow fenster;
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(UnterrichtsVerteilung(fenster));
    ASSERT_EQ(script.shown().size(), 1) << c.meldung;
    EXPECT_TRUE((script.shown()[0].instruction + script.shown()[0].content).contains(QString::fromUtf8(c.meldung)))
        << (script.shown()[0].instruction + "|" + script.shown()[0].content).toStdString();
    EXPECT_EQ(FUV(), nullptr);
  }
}
