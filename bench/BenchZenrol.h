#pragma once
// Benchmarks that need Zenrol beside the planning file: the large demo
// school written as a Zenrol file and as the planning file of its period in
// a temporary base folder, both opened, the planning lists loaded.

#include <QDir>
#include <QTemporaryDir>

#include "bench/BenchPlanning.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tools/demoschool/DemoPlanning.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"

inline void OeffneSchuleMitZenrol(const kib::demoschool::School& school, const QTemporaryDir& dir, TDMKib& dm) {
  namespace ds = kib::demoschool;
  LoadKibConf(dir.filePath("keine.conf"));
  InitZenrolDBUtils();
  KibDat.DBPath = dir.filePath("DB") + '/';
  QDir().mkpath(KibDat.DBPath);
  KibDat.ProtPath.clear();
  KibDat.ZenrolDaten.SchulNrEigner = static_cast<int>(ds::kSchulnrEigner);
  KibDat.ZenrolDaten.SchulformKrz = QStringLiteral("GE");
  KibDat.SchulDaten.SchulNrEigner = -1;
  KibDat.KursProfil.KursArten = QStringLiteral("alle");
  KibDat.KursProfil.ASDJahrgaenge = QStringLiteral("alle");
  QString error;
  const QString zenrol = dir.filePath("zenrol.mdb");
  const QString plan = KibDat.DBPath + QStringLiteral("Kibano_%1_%2.DB3").arg(ds::kSchuljahr).arg(ds::kAbschnitt);
  if (!ds::WriteSqliteFile(zenrol, ds::ZenrolSchemaSql(), school.zenrol, &error) ||
      !ds::WriteSqliteFile(plan, KibDBSchemaSql(), ds::PlanningTables(school), &error))
    Abbruch(qPrintable(error));
  tZenrolZugriff a;
  a.ZugriffTyp = ztMDB;
  a.DBDateiname = zenrol;
  if (!OpenZenrolDB(a, true) || !dm.OpenDBKib(plan) || !dm.GetDicListen()) Abbruch("demo school could not be opened");
  KibDat.SchulDaten.Schuljahr = ds::kSchuljahr;
  KibDat.SchulDaten.Abschnitt = ds::kAbschnitt;
  DMKib = &dm;
}
