#pragma once
// The course-choice grid of the main window (right grid area): the data
// module's course-choice query with its filter label and the remarks box.
// Users edit wishes, assignment, grade and course kind in place; an entry
// is checked when its cell is left, the row is posted when the user leaves
// it (the storage rules then book the counters and write the protocol),
// and Esc drops it.
//
// Rows are the query's rows (0-based), columns are found by header. The
// filter is a condition with its value bound, the order a list of known
// field names.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "platform/KibGridModels.h"
#include "workspace/grids/CourseChoiceGridRules.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class TDMKib;
class TKursWahlenModel;

namespace kib {
class KibGrid;
}

class TKursWahlenGrid : public QWidget {
  Q_OBJECT
 public:
  explicit TKursWahlenGrid(TDMKib& dm, QWidget* parent = nullptr);
  ~TKursWahlenGrid() override;

  kib::KibGrid* adgKursWahlen() const { return m_grid; }
  QLabel* LFilter() const { return m_lFilter; }
  QPlainTextEdit* Hinweise() const { return m_hinweise; }

  int CbH_1(const QString& h, bool toDisplay = false) const;
  QList<int> GetKursWahlenZWSpalten() const;

  // (Re)opens the course-choice query with the filter and the order.
  bool OpenDBKursWahlen();
  void adgKursWahlenSetUp();
  void adgKursWahlenZeigeSichtbareWunschSpalten();
  void ShowSichtbareKursWahlenSpalten();
  // Reloads the query (rules silent) and, with goToLast, returns to the row
  // that was current.
  void adgKursWahlenRefresh(bool goToLast);
  bool adgKursWahlenMovetoID(qint64 id);

  // False when no row is being edited. Otherwise without msg true; with msg
  // the user chooses: drop the edit (false), post it (false once posted,
  // true when a rule refused it) or stop the action (true).
  bool IsEditMode(bool msg);
  void CancelEdit();
  bool SaveEdit();
  void HideInplaceEditor();

  // The filter of the course choices; an empty condition shows every row.
  const TKWBedingung& Filter() const { return m_filter; }
  QString Sortierung() const { return m_sortierung; }
  void SetFilter(const TKWBedingung& filter);
  // Filter by a cell (F12); a column without a rule leaves the current
  // filter as it is. False when no new filter was set.
  bool FilterNachZelle(int row, const QString& header);
  // Sorting by a header click: a second click on the same column reverses.
  bool SortiereNach(const QString& header);
  // Toggles the fixing of a record.
  bool FixiereKursWahl(int row);
  // Pupil list of a wish cell; false when the cell has nothing to list.
  bool ZeigeSchuelerListe(int row, const QString& header);
  void ShowKurswahlHinweise();
  QString GridHint(int row, const QString& key) const;
  // The cell text as shown (short names in the wish columns).
  QString ZellText(int row, const QString& header) const;

  // Runs after every (re)opening of the query: the main window's status
  // information.
  std::function<void()> NachOeffnen;
  // Runs when another row becomes current (the magnifier follows it).
  std::function<void()> NachZeilenwechsel;
  // Asked first by Suchen: true when another grid had the focus and
  // opened its own search.
  std::function<bool()> SuchenAnderswo;

  // The pop-up menu of the course choices (the main window's record
  // actions); it opens on a right click outside the wish cells.
  void SetPopupMenu(QMenu* menu) { m_popup = menu; }

  QAction* actFilterKursWahlen() const { return m_actFilter; }        // F12
  QAction* actFilterLoeschen() const { return m_actFilterLoeschen; }  // Alt+F11, Alt+F12
  QAction* actSichtbareSpalten() const { return m_actSpalten; }
  QAction* actSuchen() const { return m_actSuchen; }  // Ctrl+F

 public slots:
  void KursWahlenFiltern();  // current cell
  void FilterLoeschen();
  void SpaltenWaehlen();
  void Suchen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Aufbauen();
  QString Key(const QString& header) const;
  void Stil(int row, const QString& key, kib::GridCellStyle& s) const;

  TDMKib& m_dm;
  kib::KibGrid* m_grid = nullptr;
  TKursWahlenModel* m_model = nullptr;
  QLabel* m_lFilter = nullptr;
  QPlainTextEdit* m_hinweise = nullptr;
  QSplitter* m_splitter = nullptr;
  TKWBedingung m_filter;
  QString m_sortierung;
  QString m_sortHeader;
  bool m_sortAbsteigend = false;
  bool m_spaltenAngepasst = false;  // the columns were fitted to a fill with rows
  QMenu* m_popup = nullptr;
  QAction* m_actFilter = nullptr;
  QAction* m_actFilterLoeschen = nullptr;
  QAction* m_actSpalten = nullptr;
  QAction* m_actSuchen = nullptr;
};
