// The teaching-assignment window's action units with a stand-in for the
// window: a lesson is handed over by its ID, so an action hits the lesson
// it was given even after the list moved; and the window binds every
// action of its table.
#include <QAction>

#include "teaching/LessonHelpers.h"
#include "teaching/gui/TeachingAssignmentRibbon.h"
#include "teaching/gui/actions/LessonEditActions.h"
#include "tests/teaching/gui/DemoUVFixture.h"

using namespace uvtest;

namespace {

// The window as the actions see it: the matrix of KibDat, the current cell
// and lesson set by the test, and the redraws counted.
class StandIn : public LessonWindow {
 public:
  explicit StandIn(TDMKib& dm) : m_dm(dm) {
    m_modell.Aufbauen();
    m_modell.Fuellen(KibDat.lstUV, false);
  }

  QWidget* Widget() override { return nullptr; }
  TDMKib& DataModule() override { return m_dm; }
  IKibProgress* Progress() override { return nullptr; }
  const TeachingMatrix& Modell() const override { return m_modell; }
  bool GetZelle(int col, int row, TCellUnterricht& zelle, bool) const override {
    if (col < 0 && row < 0) {
      col = m_modell.Spalte(fach) + 2;
      row = m_modell.Zeile(klasse) + 2;
    }
    return UVZelle(m_modell, col, row, zelle);
  }
  std::optional<qint64> GetAktUnterrichtID(bool nurKlassenunterricht, const QString& aktionText) override {
    gefragt << aktionText;
    if (nurKlassenunterricht && !klassenunterricht) return std::nullopt;
    return lessonID;
  }
  QString GetSichtbareFaecher() const override { return m_modell.SichtbareFaecher(); }
  QString GetSichtbareKlassen() const override { return m_modell.SichtbareKlassen(); }
  kib::KibGrid* Matrix() const override { return nullptr; }
  kib::KibGrid* SchuelerGrid() const override { return nullptr; }
  bool Fuellt() const override { return false; }
  bool Beschaeftigt() const override { return m_beschaeftigt; }
  void SetBeschaeftigt(bool b) override { m_beschaeftigt = b; }
  tUnterricht& Kopie() override { return m_kopie; }
  void MatrixAktualisieren() override { redraws << "Matrix"; }
  void ZelleAktualisieren(int, const QString&, bool) override { redraws << "Zelle"; }
  void SummenAktualisieren() override { redraws << "Summen"; }
  void AlleSummenAktualisieren() override { redraws << "AlleSummen"; }
  void UnterrichtGitterFuellen(int, int) override { redraws << "Unterricht"; }
  void LehrerGitterFuellen() override { redraws << "Lehrer"; }
  void FaecherFiltern() override { redraws << "Faecher"; }
  void KlassenFiltern() override { redraws << "Klassen"; }
  void ZeigeZenrolBelegung() override { redraws << "Belegung"; }

  QString klasse;
  int fach = -1;
  std::optional<qint64> lessonID;
  bool klassenunterricht = true;
  QStringList gefragt;
  QStringList redraws;

 private:
  TDMKib& m_dm;
  TeachingMatrix m_modell;
  bool m_beschaeftigt = false;
  tUnterricht m_kopie;
};

int Zeilen(TDMKib& dm, const QString& where) {
  return dm.conKib.scalar("SELECT COUNT(*) FROM UV WHERE " + where).toInt();
}

}  // namespace

TEST_F(DemoUV, ActionsFindTheirLessonByIdAfterTheListMoved) {
  LoadLstUVFromDB(dm, nullptr);
  GetLstUVKurse(dm, nullptr);
  DicLehrerUVBilden();
  StandIn w(dm);
  w.klasse = "5a";
  w.fach = e;
  int pos = -1;
  for (int i = 0; i < KibDat.lstUV.size(); ++i)
    if (KibDat.lstUV[i].Klasse == "5a" && KibDat.lstUV[i].Fach_ID == e) pos = i;
  ASSERT_GT(pos, 0);
  const qint64 id = KibDat.lstUV[pos].ID;
  w.lessonID = id;
  // Another lesson moves in front of it, as a reload or an import may leave it.
  KibDat.lstUV.move(pos, 0);
  DicLehrerUVBilden();

  CopyUnterricht(w);
  EXPECT_EQ(w.Kopie().ID, id);
  EXPECT_EQ(w.Kopie().Fachlehrer, "SCH");

  const int vorher = static_cast<int>(KibDat.lstUV.size());
  {
    kibtest::DialogScript keine;
    DeleteUnterricht(w);
    EXPECT_TRUE(keine.shown().isEmpty());
  }
  EXPECT_EQ(w.gefragt, QStringList({"Kopie wird nicht erstellt", "Unterricht wird nicht gelöscht"}));
  EXPECT_EQ(Zeilen(dm, "ID = " + QString::number(id)), 0);
  EXPECT_EQ(Zeilen(dm, "Klasse = '5a'"), 1);
  EXPECT_EQ(KibDat.lstUV.size(), vorher - 1);
  EXPECT_EQ(LessonPosition(KibDat.lstUV, id), -1);
  EXPECT_EQ(w.redraws, QStringList{"Matrix"});

  // An ID that left the list writes nothing.
  w.redraws.clear();
  tUnterricht weg = w.Kopie();
  EXPECT_FALSE(SaveUnterricht2DB(w, u'e', weg, true));
  EXPECT_TRUE(w.redraws.isEmpty());
}

TEST_F(DemoUV, EveryActionOfTheTableIsBound) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  for (const ActionRow& row : TeachingAssignmentActionRows()) {
    const QString name = QString::fromUtf8(row.name);
    QAction* a = w->Aktion(name);
    ASSERT_TRUE(a) << row.name;
    // Taking the window's binding away finds it (the window is closed
    // afterwards); the window writes no file for the timetable program.
    EXPECT_EQ(QObject::disconnect(a, &QAction::triggered, w, nullptr), name != "Action_ExportUVUntis") << row.name;
  }
}
