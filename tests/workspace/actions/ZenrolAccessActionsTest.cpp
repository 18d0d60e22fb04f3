#include "workspace/actions/ZenrolAccessActions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"
#include "tests/workspace/actions/StubActionWindow.h"

using namespace Qt::StringLiterals;

namespace {

// The main window as the actions see it: it records what they refresh.
struct RecordingWindow : kibtest::StubActionWindow {
  int listenNeu = 0;
  int wahlenNeu = 0;
  void InitListenUndAnsicht() override { ++listenNeu; }
  void KursWahlenNeuLaden() override { ++wahlenNeu; }
  void Beenden(const QString&) override { ADD_FAILURE() << "the program must not end"; }
};

class ZenrolAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    saved.ProtPath = KibDat.ProtPath;
    saved.ProtDatei = KibDat.ProtDatei;
    saved.Protokollieren = KibDat.Protokollieren;
    KibDat.ProtPath = tmp.path() + u"/Prot/"_s;
    ASSERT_TRUE(QDir().mkpath(KibDat.ProtPath));
    KibDat.ProtDatei = u"Prot.html"_s;
    KibDat.Protokollieren = true;
    KibDat.dicSchueler.insert(1, tSchueler());
    ClearBenutzerdaten(KibDat.BenutzerDaten);
    KibDat.BenutzerDaten.B_LoginName = u"KibAdmin"_s;
    KibDat.BenutzerDaten.B_InternAdmin = true;
  }
  void TearDown() override {
    KibDat.ProtPath = saved.ProtPath;
    KibDat.ProtDatei = saved.ProtDatei;
    KibDat.Protokollieren = saved.Protokollieren;
    KibDat.dicSchueler.clear();
    ClearBenutzerdaten(KibDat.BenutzerDaten);
  }

  QString Protokoll() const {
    QFile f(KibDat.ProtPath + KibDat.ProtDatei);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir tmp;
  struct {
    QString ProtPath, ProtDatei;
    bool Protokollieren = false;
  } saved;
  RecordingWindow fenster;
};

// A failed check or a protocol that could not be written is never announced
// as done, shows no older protocol file and leaves no protocol line; the
// views are refreshed all the same, since rows may have changed.
TEST_F(ZenrolAccess, InternalCheckReportsSuccessOnlyWhenCheckAndProtocolSucceeded) {
  const struct {
    bool checkOk;
    bool protokollSchreibbar;
    const char* letzteMeldung;  // instruction of the last dialog
    int dialoge;
  } faelle[] = {
      {true, true, "Interner Datenabgleich wurde erfolgreich durchgeführt!", 2},
      {true, false, "Das Protokoll des internen Datenabgleichs konnte nicht geschrieben werden!", 2},
      // The check reports its own errors; only the question was shown.
      {false, true, "Interner Datenabgleich", 1},
  };
  for (const auto& f : faelle) {
    const QString datei = KibDat.ProtPath + u"KursWahlenAbgleich.Txt"_s;
    QFile::remove(datei);
    QDir(datei).removeRecursively();
    QFile::remove(KibDat.ProtPath + KibDat.ProtDatei);
    // A folder in the file's place keeps the write from succeeding while
    // the name still exists (as an older protocol file would).
    if (!f.protokollSchreibbar) {
      ASSERT_TRUE(QDir().mkpath(datei));
    }
    StartServices dienste;
    dienste.DatenInternAbgleichen = [&f](bool loeschen, QStringList& protokoll) {
      EXPECT_FALSE(loeschen);
      protokoll << u"Zeile"_s;
      return f.checkOk;
    };
    fenster = RecordingWindow();
    kibtest::DialogScript script({mrNo, mrNo});
    InternerDatenabgleich(dienste, fenster);
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_EQ(script.shown().constLast().instruction, QString::fromUtf8(f.letzteMeldung)) << f.letzteMeldung;
    const bool erfolg = f.checkOk && f.protokollSchreibbar;
    EXPECT_EQ(script.shown().size(), f.dialoge) << f.letzteMeldung;
    EXPECT_EQ(Protokoll().contains(u"Datenabgleich intern"_s), erfolg) << f.letzteMeldung;
    EXPECT_EQ(QFileInfo(datei).isFile(), erfolg) << f.letzteMeldung;
    EXPECT_EQ(fenster.listenNeu, 1);
    EXPECT_EQ(fenster.wahlenNeu, 1);
  }
}

// From the action the access dialog has the administrator and internal-user
// parts; from the start (a missing Zenrol file) only the access part.
TEST_F(ZenrolAccess, ActionOpensTheDialogWithTheUserParts) {
  for (bool vomBenutzer : {true, false}) {
    QList<bool> mitBenutzern;
    StartServices dienste;
    dienste.ZugriffDialog = [&](bool mit) {
      mitBenutzern.append(mit);
      return false;
    };
    kibtest::DialogScript script;
    ZenrolZugriff(dienste, fenster, vomBenutzer);
    EXPECT_EQ(mitBenutzern, QList<bool>({vomBenutzer}));
  }
}

}  // namespace
