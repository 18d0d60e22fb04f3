#pragma once
// The teaching-assignment benchmarks start from the large demo school's
// planning file with a generated plan: one class lesson per class and
// subject of its year group's hour table, all shown in the matrix, loaded
// with the derived course lessons and the teachers' accounts.

#include <QList>
#include <QTemporaryDir>

#include "bench/BenchPlanning.h"
#include "core/planning/Lookups.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"

struct TUnterrichtsPlan {
  TUnterrichtsPlan() {
    LoadKibConf(dir.filePath("keine.conf"));
    const QString file = SchreibeGrossePlanung(dir, 1);
    KibDat.ProtPath.clear();
    if (!dm.OpenDBKib(file) || !dm.GetDicListen()) Abbruch("demo school could not be opened");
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
    KibDat.UVParameter = tUVParameter{};
    KibDat.UVParameter.UVZeigeArt = KibDat.UVParameter.UVZeigeFachlehrer = KibDat.UVParameter.UVZeigeKursart =
        KibDat.UVParameter.UVZeigeWochenstunden = KibDat.UVParameter.UVZeigeZusatzlehrkraft =
            KibDat.UVParameter.UVZeigeWochenstdZusatzlehrkraft = true;
    KibDat.UVParameter.KurseEinblenden = true;
    Laden();
  }
  void Laden() {
    if (!LoadLstUVFromDB(dm, nullptr) || !GetLstUVKurse(dm, nullptr)) Abbruch("lessons could not be read");
    DicLehrerUVBilden();
  }
  QTemporaryDir dir;
  TDMKib dm;
  QList<tUnterricht> plan;  // as written, for benchmarks that write it again
};

inline TUnterrichtsPlan& UnterrichtsPlan() {
  static TUnterrichtsPlan plan;
  return plan;
}
