#pragma once
// The program's one pick window. Callers hand over pick-list rows (columns
// joined by SpaltenTrenner), a ";"-separated header and a caption; the user
// picks one row or ticks several, and the caller gets back the keys, cells
// or rows of the choice in the form it asked for.
//
// The rules (splitting rows into cells, marking a preselection, turning a
// choice into the result) are plain functions over TAuswahlTabelle, so they
// are tested without a window. A chosen row is always named by its position
// in the given list (0-based): the running number "#" stays with its row
// however the user sorts or filters, so sorting never changes what a row
// stands for.
//
// Column numbers of the column sets count the running number as 0 and the
// first data column as 1 (the check-box column of a multiple choice is not
// counted).

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/base/TextUtils.h"
#include "core/state/KibRecords.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace kib {
class KibGrid;
}

// Header and cells of a chooser, split from the pick-list rows.
class TAuswahlTabelle {
 public:
  TAuswahlTabelle(const QStringList& liste, const QString& kopf);

  // Number of data columns: the items of the header (an empty header
  // counts as one column).
  int SpaltenAnzahl() const { return static_cast<int>(m_kopf.size()); }
  // Trimmed header item of data column 1 .. n; a line break in an item
  // ("\r", "\r\n" or "\n") is "\n", so the header shows it on two lines.
  QString Kopf(int spalte) const { return m_kopf.value(spalte - 1); }
  // Rows of the grid: one per list item, one empty row for an empty list.
  int ZeilenAnzahl() const { return static_cast<int>(m_zellen.size()); }
  // The given list is empty: the only row stands for no item.
  bool IstLeer() const { return m_liste.isEmpty(); }
  int ListenAnzahl() const { return static_cast<int>(m_liste.size()); }
  // Column 0: the running number (empty for the row of an empty list);
  // 1 .. n: the cells; anything else is empty.
  QString Zelle(int zeile, int spalte) const;
  // The list item of a row; empty outside the list.
  QString Eintrag(int zeile) const { return m_liste.value(zeile); }

 private:
  QStringList m_liste;
  QStringList m_kopf;
  QList<QStringList> m_zellen;
};

// The rows a preselection marks (list positions, ascending).
// Single choice: the first row whose key cell equals the trimmed text
// (exact letter case), or nothing. Multiple choice: the text is cut into
// items at " — " when it holds one, else at the separator DetectSeparator
// finds; every row whose trimmed key cell equals a trimmed item is marked.
QList<int> MarkiereAuswahlZeilen(const TAuswahlTabelle& tabelle, int keySpalte, const QString& text, bool mehrfach);

// The row the text typed so far leads to (single choice): the first row
// whose key cell equals the trimmed text (exact letter case), else the
// first whose key cell begins with it in any letter case; rows are tried
// in the order `folge` (list positions as shown; empty: list order). -1
// for an empty text or no such row.
int SucheAuswahlZeile(const TAuswahlTabelle& tabelle, int keySpalte, const QString& text, const QList<int>& folge);

// Result of AuswahlDialog. Single choice: `zeile` is the chosen row (-1 none);
// modes -3 list item, -2 list position, -1 key cell (data column 1), any
// other: every data cell followed by " — ". Multiple choice: one entry per
// row of `markiert`, in list order, each followed by ";": mode 0 list
// position, 2 trimmed key cell, any other the key cell. A row that stands
// for no list item gives nothing.
QString AuswahlErgebnis(const TAuswahlTabelle& tabelle, bool mehrfach, int modus, int zeile,
                        const QList<int>& markiert);

// Values of AuswahlDialogListe, in list order; empty values are left out.
// Multiple choice: mode 0 list position, 1 key cell, 2 trimmed key cell, 3
// the non-empty data cells joined with " — " (any other mode as 1).
// Single choice: mode 0 the key cell, any other every data cell.
QStringList AuswahlListeWerte(const TAuswahlTabelle& tabelle, int keySpalte, bool mehrfach, int modus, int zeile,
                              const QList<int>& markiert);

// Column keys of the chooser grid.
QString AuswahlSpaltenKey(int spalte);  // "Nr" for 0, "S1" .. "Sn"
inline constexpr const char* kAuswahlCheckKey = "CB";

// ---------------------------------------------------------------------------

class TFAusWahl : public QDialog {
  Q_OBJECT
 public:
  // keySpalte: the data column whose cell is the row's key.
  TFAusWahl(const QStringList& liste, const QString& caption, const QString& kopf, bool mehrfach, bool nurAnzeige,
            int keySpalte, const TSpalten& DT, const TSpalten& NT, const TSpalten& RA, const TSpalten& CA,
            QWidget* parent = nullptr);
  ~TFAusWahl() override;

  // The window's fields.
  QString SpaltenTitel;
  bool MehrfachAuswahl = false;
  bool NurAnzeige = false;
  int AuswahlSpalte = 1;
  TSpalten DT, NT, RA, CA;

  const TAuswahlTabelle& Tabelle() const { return m_tabelle; }
  kib::KibGrid* Grid() const { return m_grid; }
  QLineEdit* EAuswahl() const { return m_eAuswahl; }
  QWidget* PAuswahl() const { return m_pAuswahl; }
  QPushButton* BAuswahl() const { return m_bAuswahl; }
  QPushButton* BAbbrechen() const { return m_bAbbrechen; }
  QToolButton* BSuchen() const { return m_bSuchen; }
  QToolButton* BFiltern() const { return m_bFiltern; }
  QToolButton* BFilterLoeschen() const { return m_bFilterLoeschen; }
  QToolButton* BExport() const { return m_bExport; }

  // mrOk (chosen), mrCancel (cancel button or Esc) or mrNone (closed in
  // any other way, or still open).
  int ModalResult() const { return m_modalResult; }

  // Marks the rows the text names (see MarkiereAuswahlZeilen): single
  // choice makes the row current, multiple choice ticks the rows.
  void MarkiereAuswahl(const QString& text);
  // Typing into "Auswahl": single choice moves the current row to the row
  // the text leads to (SucheAuswahlZeile, in the shown order), multiple
  // choice marks as MarkiereAuswahl.
  void AuswahlGetippt(const QString& text);
  // The list position of the current row; -1 when none.
  int AktuelleZeile() const;
  bool SetAktuelleZeile(int zeile);
  // Ticked rows (list positions, ascending); always empty for single choice.
  QList<int> MarkierteZeilen() const;
  bool IsMarkiert(int zeile) const;
  void SetMarkiert(int zeile, bool markiert);
  // Ticks the rows at `zeilen` (list positions) in one go: one selection
  // change however many rows, so a preselection of a whole large list
  // opens at once.
  void MarkiereZeilen(const QList<int>& zeilen);

  // The hint of a cell; zeile -1 is the header.
  QString Hinweis(int zeile, const QString& key) const;

 public slots:
  void AuswahlUebernehmen();  // close with OK
  void Abbrechen();           // close with Cancel
  void AlleMarkieren();
  void KeineMarkieren();
  void MarkierungenUmkehren();
  void SuchenUmschalten();
  void FilternUmschalten();
  void FilterLoeschen();
  void Exportieren();
  // A click into a cell (what a mouse click on the grid does).
  void ZelleGeklickt(int zeile, const QString& key);

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void aufbauen(const QString& caption);
  void fuelleGrid();
  void auswahlFolgtMarkierung();
  void zeigeMarkierungsMenue();

  TAuswahlTabelle m_tabelle;
  kib::KibGrid* m_grid = nullptr;
  QWidget* m_pAuswahl = nullptr;
  QLineEdit* m_eAuswahl = nullptr;
  QPushButton* m_bAuswahl = nullptr;
  QPushButton* m_bAbbrechen = nullptr;
  QToolButton* m_bSuchen = nullptr;
  QToolButton* m_bFiltern = nullptr;
  QToolButton* m_bFilterLoeschen = nullptr;
  QToolButton* m_bExport = nullptr;
  int m_modalResult = 0;
  bool m_schliessen = false;
};

// The chooser over `liste` with the key in data column 1. `ergebnis` is
// cleared first and, when the user chooses in a window that is not display
// only, set as AuswahlErgebnis describes. True when the user chose.
// sortSpalte and cbModus have no effect.
bool AuswahlDialog(const QStringList& liste, const QString& caption, const QString& vorwahl, QString& ergebnis,
                   bool nurAnzeige, int sortSpalte, int cbModus, const TSpalten& DT, const TSpalten& NT,
                   const TSpalten& RA, const TSpalten& CA, int ergebnisModus, bool mehrfach, const QString& kopf);

// The chooser with the key in data column keySpalte and the preselection
// taken from ergebnisText. False without a window when the list or the
// header is empty. When the user chooses (and the window is not display
// only): True; ergebnisText and ergebnisListe hold the values of
// AuswahlListeWerte, each value followed by `trenner` in the text.
// Cancelling: False with ergebnisText cleared; closing the window another
// way: False, ergebnisText unchanged. reserve and cbModus have no effect.
bool AuswahlDialogListe(const QStringList& liste, const QString& caption, QString& ergebnisText, const QString& trenner,
                        QStringList& ergebnisListe, int keySpalte, bool nurAnzeige, int reserve, int cbModus,
                        const TSpalten& DT, const TSpalten& NT, const TSpalten& RA, const TSpalten& CA,
                        int ergebnisModus, bool mehrfach, const QString& kopf);

// Multiple choice by list position, for lists whose key cells are no safe
// text (a name may hold the separator). The rows at `positionen` are ticked
// first; when the user chooses, `positionen` holds the ticked rows
// (ascending) and the answer is true. False without a window when the list
// or the header is empty.
bool AuswahlDialogPositionen(const QStringList& liste, const QString& caption, const QString& kopf,
                             QList<int>& positionen, const TSpalten& NT = {}, const TSpalten& RA = {});
