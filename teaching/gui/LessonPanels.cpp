/*
 * Builds the three stacked boxes on the right of the teaching-assignment window, each holding one
 * grid, and refills them from KibDat on request. Each grid has a hidden-purpose "ID" column that
 * ties a row back to its record: a position in lstUV for the lesson and teacher grids, or an index
 * into lstSchuelerUV for the pupil grid. This link survives any re-sorting by the user. Every Fill
 * method saves the grid's sort state, clears and refills the grid inside beginUpdate/endUpdate,
 * reapplies the sort and then numbers or selects rows by their visible order. FillPupils also
 * rebuilds KibDat.lstSchuelerUV through the callback it is given.
 */
#include "teaching/gui/LessonPanels.h"

#include <QColor>
#include <QGroupBox>
#include <QVBoxLayout>
#include <utility>

#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonZenrolSync.h"
#include "ui/GridDisplaySettings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The columns of the lesson values in the side grids, after their own
// leading columns.
const QStringList kUnterrichtSpalten = {u"Art"_s,  u"KursArt"_s, u"LK"_s, u"WS."_s, u"ZK"_s,
                                        u"ZWS."_s, u"Z."_s,      u"E."_s, u"A."_s};

// `keys` and `headers` are paired by index, so `headers` must have at least as many entries as
// `keys`.
kib::KibGrid* NeuesGrid(QWidget* parent, const QString& name, const QStringList& keys, const QStringList& headers) {
  auto* g = new kib::KibGrid(parent);
  g->setObjectName(name);
  for (int i = 0; i < keys.size(); ++i) g->addColumn(keys[i], headers[i]);
  g->setRowSelect(true);
  ApplyBildschirmFont(g);
  return g;
}

// Only keys that the grid has as columns are written. The pupil grid has no "A." column, so that
// value is skipped there.
void ZeileUnterricht(kib::KibGrid* g, int zeile, const tUnterricht& ud) {
  for (const auto& [key, text] : UVGitterTexte(ud))
    if (g->columnIndex(key) >= 0) g->setCell(zeile, key, text);
}

}  // namespace

LessonPanels::LessonPanels(QWidget* parent, std::function<int()> aktuellerUnterricht)
    : QSplitter(Qt::Vertical, parent), m_aktuellerUnterricht(std::move(aktuellerUnterricht)) {
  m_gbUnterricht = new QGroupBox(u"Unterricht"_s, this);
  m_gbLehrer = new QGroupBox(u"Lehrkraft"_s, this);
  m_gbSchueler = new QGroupBox(u"Schüler"_s, this);
  m_unterricht =
      NeuesGrid(m_gbUnterricht, u"asgUnterricht"_s, QStringList{u"ID"_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s},
                QStringList{u"ID"_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s});
  m_unterricht->setSelectionColor(kib::ColorFromBgr(KibDat.Parameter.MarkierungsbalkenFarbe));
  m_unterricht->setZoom(KibDat.ZoomFaktor);
  // The teacher grid has two teacher columns: the account's ("Konto") and the lesson's.
  m_lehrer = NeuesGrid(
      m_gbLehrer, u"asgLehrer"_s,
      QStringList{u"#"_s, u"Konto"_s, u"Kl."_s, u"Fa."_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s, u"ID"_s},
      QStringList{u"#"_s, u"LK"_s, u"Kl."_s, u"Fa."_s} + kUnterrichtSpalten + QStringList{u"Kurs"_s, u"ID"_s});
  QStringList schuelerSpalten = kUnterrichtSpalten;
  schuelerSpalten.removeAll(u"A."_s);
  m_schueler = NeuesGrid(m_gbSchueler, u"asgSchueler"_s,
                         QStringList{u"#"_s, u"Name"_s} + schuelerSpalten + QStringList{u"Kurs"_s, u"ID"_s},
                         QStringList{u"#"_s, u"Name"_s} + schuelerSpalten + QStringList{u"Kurs"_s, u"ID"_s});
  // Several pupils can be marked at once, and the window's transfer menu acts on the marked rows.
  m_schueler->setMultiSelect(true);
  m_schueler->setZoom(KibDat.ZoomFaktor);
  for (auto [box, grid] :
       {std::pair{m_gbUnterricht, m_unterricht}, {m_gbLehrer, m_lehrer}, {m_gbSchueler, m_schueler}}) {
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(grid);
  }
  // While FillTeachers runs, m_fuelltLehrer keeps row changes from rewriting the caption;
  // FillTeachers sets the caption itself when it is done.
  connect(m_lehrer, &kib::KibGrid::currentCellChanged, this, [this](int zeile) {
    if (!m_fuelltLehrer) SetTeacherTitle(zeile);
  });
  // The hint comes from the account named in the row's "Konto" column; an unknown account gives no
  // hint.
  m_lehrer->setHintCallback([this](int zeile, const QString&) -> QString {
    if (zeile < 0) return QString();
    const tLehrerUV* k = FindLehrerUV(m_lehrer->cellText(zeile, u"Konto"_s));
    return k ? LehrerUVHint(*k) : QString();
  });
  // "#" is green where the pupil has the selected lesson as it stands.
  m_schueler->setStyleCallback([this](int zeile, const QString& key, kib::GridCellStyle& s) {
    if (key != u"#"_s) return;
    // "ID" is the pupil's index in lstSchuelerUV, as written by FillPupils.
    const int pos = m_schueler->cellText(zeile, u"ID"_s).toInt();
    const int akt = m_aktuellerUnterricht();
    // Skips rows whose index is outside the list, and skips all rows while no lesson is current
    // (-1).
    if (pos < 0 || pos >= KibDat.lstSchuelerUV.size() || akt < 0) return;
    if (PupilRowEqualsLesson(KibDat.lstSchuelerUV.at(pos).UD, KibDat.lstUV.at(akt))) s.background = QColor(0, 255, 0);
  });
}

// Maps a column key to a position in kUnterrichtSpalten. Positions 1 to 7 become fields 2 to 8;
// for example, "WS." at position 3 becomes field 4. "Art" (0), "A." (8) and keys not in the list
// (-1, such as "ID") give 0.
int LessonPanels::DialogFeld(const QString& key) {
  const int spalte = kUnterrichtSpalten.indexOf(key);
  return spalte >= 1 && spalte <= 7 ? spalte + 1 : 0;
}

void LessonPanels::FillLessons(const TCellUnterricht* z) {
  // Kept before the rows are cleared and reapplied after the fill, so the user's sort order
  // outlives the refill.
  const QString sort = m_unterricht->sortState();
  m_unterricht->beginUpdate();
  m_unterricht->clearRows();
  m_gbUnterricht->setTitle(u"Unterricht"_s);
  if (z && z->Anzahl > 0) {
    m_gbUnterricht->setTitle(u"Unterricht: Klasse: "_s + z->Klasse + u" / Fach: "_s + z->Fach);
    m_unterricht->setRowCount(z->Anzahl);
    // lstIDs is read from index 1 to Anzahl. Grid row i-1 holds the lesson at lstIDs[i].
    for (int i = 1; i <= z->Anzahl; ++i) {
      const int pos = z->lstIDs[i];
      m_unterricht->setCell(i - 1, u"ID"_s, QString::number(pos));
      ZeileUnterricht(m_unterricht, i - 1, KibDat.lstUV[pos]);
    }
  } else {
    // A single empty row: its "ID" is empty, so the window reads no current lesson from it.
    m_unterricht->setRowCount(1);
  }
  m_unterricht->endUpdate();
  m_unterricht->applySortState(sort);
  m_unterricht->autoSizeColumns(4);
  // sourceRowAt(0) is the row shown on top after sorting, so the first visible lesson becomes
  // current, not the first one stored.
  if (m_unterricht->rowCount() > 0) m_unterricht->setCurrentCell(m_unterricht->sourceRowAt(0));
}

void LessonPanels::FillTeachers(int akt) {
  // The earlier flag value is kept and restored at the end, so a nested fill does not clear an
  // outer one's flag.
  const bool alt = std::exchange(m_fuelltLehrer, true);
  const QString sort = m_lehrer->sortState();
  m_lehrer->beginUpdate();
  m_lehrer->clearRows();
  m_gbLehrer->setTitle(u"Lehrkraft"_s);
  // Each pair is an account name and the lstUV position of one lesson in that account.
  const QList<std::pair<QString, int>> zeilen =
      akt >= 0 ? LehrerUVZeilen(KibDat.lstUV[akt]) : QList<std::pair<QString, int>>();
  // At least one row, so an empty result still shows one blank row.
  m_lehrer->setRowCount(zeilen.isEmpty() ? 1 : static_cast<int>(zeilen.size()));
  for (int r = 0; r < zeilen.size(); ++r) {
    const tUnterricht& ud = KibDat.lstUV[zeilen[r].second];
    m_lehrer->setCell(r, u"Konto"_s, zeilen[r].first);
    m_lehrer->setCell(r, u"Kl."_s, ud.Klasse);
    m_lehrer->setCell(r, u"Fa."_s, GetFachKrzByID(ud.Fach_ID));
    ZeileUnterricht(m_lehrer, r, ud);
    m_lehrer->setCell(r, u"ID"_s, QString::number(zeilen[r].second));
  }
  m_lehrer->endUpdate();
  m_lehrer->applySortState(sort);
  // Numbers follow the visible order: the v-th visible row gets v+1. The single blank row stays
  // without a number.
  for (int v = 0; v < m_lehrer->visibleRowCount(); ++v)
    if (!zeilen.isEmpty()) m_lehrer->setCell(m_lehrer->sourceRowAt(v), u"#"_s, QString::number(v + 1));
  // The caption follows the top visible row, or falls back to "Lehrkraft" when there are no rows.
  SetTeacherTitle(zeilen.isEmpty() ? -1 : m_lehrer->sourceRowAt(0));
  m_lehrer->autoSizeColumns(4);
  m_fuelltLehrer = alt;
}

void LessonPanels::SetTeacherTitle(int zeile) {
  const tLehrerUV* k = zeile < 0 ? nullptr : FindLehrerUV(m_lehrer->cellText(zeile, u"Konto"_s));
  m_gbLehrer->setTitle(k ? LehrerUVTitel(*k) : u"Lehrkraft"_s);
}

void LessonPanels::FillPupils(const TCellUnterricht& z,
                              const std::function<bool(int fachID, const QString& klasse)>& laden) {
  const QString sort = m_schueler->sortState();
  m_schueler->beginUpdate();
  m_schueler->clearRows();
  m_gbSchueler->setTitle(u"Aktuelle Zenrol-Belegung: Klasse: "_s + z.Klasse + u" / Fach: "_s + z.Fach);
  // The list is cleared before loading, so with a null callback the grid ends up empty. The
  // callback's return value is not checked.
  KibDat.lstSchuelerUV.clear();
  if (laden) laden(z.Fach_ID, z.Klasse);
  const QList<tSchuelerUV>& lst = KibDat.lstSchuelerUV;
  m_schueler->setRowCount(static_cast<int>(lst.size()));
  for (int r = 0; r < lst.size(); ++r) {
    m_schueler->setCell(r, u"Name"_s, lst[r].SD.Vorname + u" "_s + lst[r].SD.Nachname);
    // A pupil without a row of the subject keeps the lesson columns empty:
    // "0" hours and "-" flags would read as a row that Zenrol holds.
    if (lst[r].UD.Fach_ID > 0) ZeileUnterricht(m_schueler, r, lst[r].UD);
    // The row's index in lstSchuelerUV. The style callback and the window's pupil selection use it
    // to find the record after any sort.
    m_schueler->setCell(r, u"ID"_s, QString::number(r));
  }
  m_schueler->endUpdate();
  m_schueler->applySortState(sort);
  // As in the teacher grid, the numbering follows the sorted visible order.
  for (int v = 0; v < m_schueler->visibleRowCount(); ++v)
    m_schueler->setCell(m_schueler->sourceRowAt(v), u"#"_s, QString::number(v + 1));
  m_schueler->autoSizeColumns(4);
}
