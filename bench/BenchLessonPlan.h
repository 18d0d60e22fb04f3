#pragma once
// The teaching-assignment benchmarks start from the large demo school's
// planning file with a generated plan: one class lesson per class and
// subject of its year group's hour table, all shown in the matrix, loaded
// with the derived course lessons and the teachers' accounts. The same plan
// is made on the generated schools of 1,500, 5,000 and 20,000 pupils, so the
// lesson count grows with the school.

#include <QList>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/BenchPlanning.h"
#include "bench/BenchScale.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"

struct TUnterrichtsPlan {
  // 0 pupils: the large demo school with one course-choice row per pupil.
  explicit TUnterrichtsPlan(int schueler = 0)
      : scale(schueler > 0 ? std::make_unique<ScaleSchool>(schueler, 1) : nullptr), dm(scale ? scale->dm : eigenesDM) {
    LoadKibConf(dir.filePath("keine.conf"));
    if (!scale) {
      const QString file = SchreibeGrossePlanung(dir, 1);
      if (!dm.OpenDBKib(file)) Abbruch("demo school could not be opened");
    }
    KibDat.ProtPath.clear();
    ProfilAlle();
    if (!dm.GetDicListen()) Abbruch("demo school could not be opened");
    DMKib = &dm;
    FillLstFaecher();
    // The plan: every class gets the subjects of its year group's hour table.
    KibDat.lstUV.clear();
    // Lessons without a teacher of the hour table go round the teachers.
    const QList<tLehrer> lehrer = KibDat.dicLehrer.values();
    int naechster = 0;
    for (const tKlasse& k : KibDat.dicKlassen)
      for (const tStundentafel& st : KibDat.dicStundentafel) {
        if (st.ASDJahrgang != k.ASDJahrgang) continue;
        FillLstStundentafelUV(st.ID);
        for (tUnterricht ud : KibDat.lstStundentafelUV) {
          ud.ID = KibDat.lstUV.size() + 1;
          ud.Klasse = k.Kuerzel;
          if (ud.Fachlehrer.isEmpty() && !lehrer.isEmpty()) ud.Fachlehrer = lehrer[naechster++ % lehrer.size()].Kuerzel;
          KibDat.lstUV.append(ud);
        }
        break;
      }
    dm.conKib.exec(QStringLiteral("DELETE FROM UV"));
    if (KibDat.lstUV.isEmpty() || !SaveLstUVToDB(dm, nullptr)) Abbruch("plan could not be written");
    plan = KibDat.lstUV;
    AnzeigeEinstellen();
    Laden();
  }
  // Makes this plan the program's data again (another one may have been
  // active since).
  void Aktivieren() {
    DMKib = &dm;
    ProfilAlle();
    KibDat.ProtPath.clear();
    if (!dm.GetDicListen()) Abbruch("demo school could not be opened");
    FillLstFaecher();
    AnzeigeEinstellen();
    Zurueckschreiben();
  }
  // The table and the lists as the plan was written.
  void Zurueckschreiben() {
    dm.conKib.exec(QStringLiteral("DELETE FROM UV"));
    KibDat.lstUV = plan;
    if (!SaveLstUVToDB(dm, nullptr)) Abbruch("plan could not be written");
    Laden();
  }
  static void AnzeigeEinstellen() {
    KibDat.UVParameter = tUVParameter{};
    KibDat.UVParameter.UVZeigeArt = KibDat.UVParameter.UVZeigeFachlehrer = KibDat.UVParameter.UVZeigeKursart =
        KibDat.UVParameter.UVZeigeWochenstunden = KibDat.UVParameter.UVZeigeZusatzlehrkraft =
            KibDat.UVParameter.UVZeigeWochenstdZusatzlehrkraft = true;
    KibDat.UVParameter.KurseEinblenden = true;
  }
  void Laden() {
    if (!LoadLstUVFromDB(dm, nullptr) || !GetLstUVKurse(dm, nullptr)) Abbruch("lessons could not be read");
    DicLehrerUVBilden();
  }
  QTemporaryDir dir;
  std::unique_ptr<ScaleSchool> scale;
  TDMKib eigenesDM;
  TDMKib& dm;
  QList<tUnterricht> plan;  // as written, for benchmarks that write it again
};

// The plan on the generated school of `schueler` pupils (0: the large demo
// school), made the program's data.
inline TUnterrichtsPlan& UnterrichtsPlan(int schueler = 0) {
  static std::map<int, std::unique_ptr<TUnterrichtsPlan>> plans;
  static int aktiv = -1;
  auto& p = plans[schueler];
  if (!p)
    p = std::make_unique<TUnterrichtsPlan>(schueler);
  else if (aktiv != schueler)
    p->Aktivieren();
  aktiv = schueler;
  return *p;
}
