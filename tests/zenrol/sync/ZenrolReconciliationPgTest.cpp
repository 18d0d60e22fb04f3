// The reconciliation copies on the tiny demo school in a real PostgreSQL
// server in the central access mode. scripts/test starts the server
// (KIBANO_PG_*); without one the tests skip.
#include <gtest/gtest.h>

#include <QTextDocumentFragment>

#include "tests/zenrol/ZenrolFixtures.h"
#include "tests/zenrol/sync/ReconciliationCases.h"

using namespace zenroltest;

namespace {

// Builds the same reconciliation scene as the file test, but on the server, and sends the protocol
// to Prot.html in the temporary folder. aufgebaut is set only after a full setup, so a skipped
// test neither tears down a scene it never built nor restores values it never saved.
class AbgleichPg : public PgTinySchoolTest {
 protected:
  void SetUp() override {
    PgTinySchoolTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    savedProtPath = KibDat.ProtPath;
    savedProtDatei = KibDat.ProtDatei;
    savedProtokollieren = KibDat.Protokollieren;
    KibDat.ProtPath = tmp.path() + QLatin1Char('/');
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    szene.Aufbauen(tmp.path());
    aufgebaut = true;
  }
  void TearDown() override {
    if (aufgebaut) {
      szene.Abbauen();
      KibDat.ProtPath = savedProtPath;
      KibDat.ProtDatei = savedProtDatei;
      KibDat.Protokollieren = savedProtokollieren;
    }
    PgTinySchoolTest::TearDown();
  }
  // Turns the HTML protocol into plain text; a protocol that cannot be opened reads as an empty
  // text.
  QString Prot() const {
    QFile f(KibDat.ProtPath + KibDat.ProtDatei);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QTextDocumentFragment::fromHtml(QString::fromUtf8(f.readAll())).toPlainText();
  }
  AbgleichSzene szene;
  bool aufgebaut = false;
  QString savedProtPath, savedProtDatei;
  bool savedProtokollieren = false;
};

// Each test runs a shared case from ReconciliationCases on the server scene, so file and server
// are checked by the same code.
TEST_F(AbgleichPg, PupilCopiesWriteOnlyWhatDiffers) { PupilCopiesWriteOnlyWhatDiffers(szene); }

TEST_F(AbgleichPg, FullExportLeavesTheCoursesAndTheAssignedPupils) {
  FullExportLeavesTheCoursesAndTheAssignedPupils(szene, [this] { return Prot(); });
}

TEST_F(AbgleichPg, FullImportDeletesOnlyTheProfilesCoursesAndChoices) {
  FullImportDeletesOnlyTheProfilesCoursesAndChoices(szene);
}

TEST_F(AbgleichPg, ADeletedCourseNeverLendsItsNumber) { ADeletedCourseNeverLendsItsNumber(szene); }

TEST_F(AbgleichPg, AnExportFollowsALinkOnlyToTheSameCourse) { AnExportFollowsALinkOnlyToTheSameCourse(szene); }

TEST_F(AbgleichPg, AFailedTransferLeavesTheZenrolCourseUnchanged) {
  AFailedTransferLeavesTheZenrolCourseUnchanged(szene);
}

}  // namespace
