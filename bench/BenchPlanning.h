#pragma once
// The planning data every course-choice benchmark starts from: the large
// demo school's planning file in a temporary base folder, a course profile
// with every kind and year group, and the way a benchmark gives up.

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "core/state/KibDat.h"
#include "core/store/Schema.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"

// A benchmark cannot go on without its data: say why and stop.
[[noreturn]] inline void Abbruch(const char* was) {
  std::fprintf(stderr, "%s\n", was);
  std::abort();
}

// Every course kind and year group, wish columns shown.
inline void ProfilAlle() {
  KibDat.KursProfil = TKursProfil{};
  KibDat.KursProfil.KursArten = QStringLiteral("alle");
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
  KibDat.KursProfil.UserList = QStringLiteral("alle");
  KibDat.KursProfil.WunschModus = true;
}

// Writes the large demo school's planning file with `runden` course-choice
// rows per pupil below `dir` (DB/, Prot/), points KibDat at it with the
// profile of ProfilAlle, and returns its path.
inline QString SchreibeGrossePlanung(const QTemporaryDir& dir, int runden) {
  namespace ds = kib::demoschool;
  static const ds::School school = ds::Generate(*ds::ParseSize(QStringLiteral("large")));
  KibDat.DBPath = dir.filePath(QStringLiteral("DB")) + '/';
  QDir().mkpath(KibDat.DBPath);
  QDir().mkpath(dir.filePath(QStringLiteral("Prot")));
  KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
  KibDat.ZenrolDaten.SchulformKrz = QStringLiteral("GE");
  KibDat.SchulDaten.SchulNrEigner = -1;
  ProfilAlle();
  const QString file = KibDat.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
  QString error;
  if (!ds::WriteSqliteFile(file, KibDBSchemaSql(), ds::PlanningTables(school, runden), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    std::abort();
  }
  return file;
}
