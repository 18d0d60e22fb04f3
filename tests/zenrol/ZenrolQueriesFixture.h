/*
 * Each test gets a fresh temporary folder holding the tiny demo school and its intern database,
 * with the demo opened as the Zenrol database and the change protocol written into that folder.
 * Text, Int, DemoTable and CountDemoRows read the demo tables in memory, so tests can work out
 * expected counts without asking the database. SetUp saves the three protocol globals of KibDat
 * and TearDown puts them back. ZenrolZugriffAktiv is reset at both ends, so one test's access mode
 * does not carry into the next.
 */
#pragma once
// The tiny demo school opened as the Zenrol database (and its Zenrol-intern
// database), with the change protocol written into the test's own folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "zenrol/ZenrolDBUtils.h"

namespace zenroltest {

using kib::demoschool::Table;
using kib::demoschool::Value;

// Strings pass through and integers become their decimal text. Any other variant, such as a NULL
// cell, gives an empty string.
inline QString Text(const Value& v) {
  if (const auto* s = std::get_if<QString>(&v)) return *s;
  if (const auto* i = std::get_if<qint64>(&v)) return QString::number(*i);
  return QString();
}

// Gives -1 for any cell that holds no integer, so owner-number comparisons fail instead of
// matching.
inline qint64 Int(const Value& v) {
  if (const auto* i = std::get_if<qint64>(&v)) return *i;
  return -1;
}

// A missing table records a non-fatal failure and returns a static empty table, so callers count
// zero rows instead of dereferencing null.
inline const Table& DemoTable(const char* name) {
  const Table* t = TinySchool().table(QString::fromLatin1(name));
  EXPECT_NE(t, nullptr) << name;
  static const Table empty;
  return t ? *t : empty;
}

// Rows of a demo table that satisfy the predicate (given the row index).
inline int CountDemoRows(const char* name, const std::function<bool(const Table&, size_t)>& pred) {
  const Table& t = DemoTable(name);
  int n = 0;
  for (size_t i = 0; i < t.rows.size(); ++i)
    if (pred(t, i)) ++n;
  return n;
}

class ZenrolDemoTest : public ::testing::Test {
 protected:
  // The access record is cleared before anything is opened. openDemo comes last because both
  // database files must be written first.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    InitZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    savedProtPath = KibDat.ProtPath;
    savedProtDatei = KibDat.ProtDatei;
    savedProtokollieren = KibDat.Protokollieren;
    KibDat.ProtPath = tmp.path() + QLatin1Char('/');
    KibDat.ProtDatei = QStringLiteral("Prot.html");
    KibDat.Protokollieren = true;
    demo = tmp.filePath(QStringLiteral("zenrol.mdb"));
    intern = tmp.filePath(QStringLiteral("ZenrolIntern.mdb"));
    WriteDemoZenrol(demo);
    WriteDemoIntern(intern);
    openDemo();
  }

  void TearDown() override {
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    KibDat.ProtPath = savedProtPath;
    KibDat.ProtDatei = savedProtDatei;
    KibDat.Protokollieren = savedProtokollieren;
  }

  void openDemo() {
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = demo;
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(OpenZenrolDB(a, false));
  }

  // The central access mode as the central sign-in leaves it.
  static void central(qint64 owner) {
    ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(owner);
  }

  QString protocolText() const {
    QFile f(KibDat.ProtPath + KibDat.ProtDatei);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
  }
  // Entries of the change protocol (rows with data cells).
  int protocolRows() const {
    // Counts every <tr> and subtracts one for the header row when the file exists. A header plus
    // two entries gives 3 - 1 = 2, and no file gives 0.
    return int(protocolText().count(QStringLiteral("<tr>"))) - (protocolText().isEmpty() ? 0 : 1);
  }

  QTemporaryDir tmp;
  QString demo;
  QString intern;
  QString savedProtPath;
  QString savedProtDatei;
  bool savedProtokollieren = true;
};

}  // namespace zenroltest
