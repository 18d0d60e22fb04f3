// The database error report, alone and while a collector keeps the errors
// of a walk over several files.
#include "core/store/DBErrorReport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "tests/support/DialogScript.h"

using namespace Qt::StringLiterals;

namespace {

class DBFehler : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    saved = {KibDat.ProtPath, KibDat.ProtDatei, KibDat.Protokollieren};
    KibDat.ProtPath = tmp.path() + u"/"_s;
    KibDat.ProtDatei = u"Prot.html"_s;
    KibDat.Protokollieren = true;
  }
  void TearDown() override {
    KibDat.ProtPath = saved.pfad;
    KibDat.ProtDatei = saved.datei;
    KibDat.Protokollieren = saved.an;
  }
  QString Protokoll() const {
    QFile f(KibDat.ProtPath + KibDat.ProtDatei);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  QTemporaryDir tmp;
  struct {
    QString pfad, datei;
    bool an = false;
  } saved;
};

}  // namespace

TEST_F(DBFehler, AloneTheErrorIsOneWarningAndOneProtocolRow) {
  kibtest::DialogScript script({mrOk});
  ShowDBError(u"Die Tabelle A"_s, u"kaputt"_s);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, u"Die Tabelle A"_s);
  EXPECT_EQ(script.shown()[0].content, u"Fehlermeldung:\n\nkaputt"_s);
  EXPECT_EQ(Protokoll().count(u"Die Tabelle A - Fehlermeldung: kaputt"_s), 1);
}

// Kept errors are neither shown nor protocolled; what the caller did not
// take is reported when the collector ends, so no error is lost. The
// innermost collector keeps.
TEST_F(DBFehler, ACollectorKeepsTheErrorsAndReportsWhatWasNotTaken) {
  kibtest::DialogScript script({mrOk, mrOk});
  {
    DbErrorCollector aussen;
    {
      DbErrorCollector innen;
      ShowDBError(u"Datei 1"_s, u"Grund 1"_s);
      ShowDBError(u"Datei 1, zweiter Fehler"_s, u"Grund 2"_s);
      EXPECT_EQ(innen.Abholen(), u"Datei 1:\nGrund 1\n\nDatei 1, zweiter Fehler:\nGrund 2"_s);
      EXPECT_EQ(innen.Abholen(), QString());
      ShowDBError(u"Datei 2"_s, u"Grund 3"_s);
    }
    // The inner one handed its untaken error to the one around it.
    EXPECT_TRUE(script.shown().isEmpty());
    EXPECT_EQ(aussen.Abholen(), u"Datei 2:\nGrund 3"_s);
    ShowDBError(u"Datei 3"_s, u"Grund 4"_s);
  }
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, u"Datei 3"_s);
  const QString prot = Protokoll();
  EXPECT_FALSE(prot.contains(u"Grund 1"_s));
  EXPECT_FALSE(prot.contains(u"Grund 3"_s));
  EXPECT_EQ(prot.count(u"Datei 3 - Fehlermeldung: Grund 4"_s), 1);
  // Gone: errors are shown one by one again.
  ShowDBError(u"Datei 4"_s, u"Grund 5"_s);
  EXPECT_EQ(script.shown().size(), 2);
}
