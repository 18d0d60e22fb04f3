#pragma once
// The settings dialog "Einstellungen": confirmations, grid behaviour, the
// colours of the course overview and the grids, the two optimisation
// switches, the design (applied to the whole program at once), the screen
// font and the columns of the course pick list.

#include <QDialog>
#include <QList>
#include <QString>

#include "core/state/KibRecords.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QRadioButton;

namespace kib {
class ColorPanel;
class ColorPickerButton;
class KibGrid;
}  // namespace kib

class TFParameter : public QDialog {
  Q_OBJECT
 public:
  // felder: the course fields the grid shows, in list order.
  TFParameter(const tParameter& parameter, const QList<tKursAuswahlFeld>& felder, QWidget* parent = nullptr);

  // The record as the controls hold it (the start record where no control
  // applies, e.g. the import parameters).
  tParameter EditedParameter() const;
  // The field list as the grid holds it, with the headers the fields had.
  QList<tKursAuswahlFeld> EditedFelder() const;
  // Per field column in display order: name, "~", "J"/"N", ";".
  QString GridState() const;

  QCheckBox* cbLoeschenBestaetigen() const { return m_loeschen; }
  QCheckBox* cbGruppenProzesseBestaetigen() const { return m_gruppen; }
  QCheckBox* cbKurswahlhinweise() const { return m_hinweise; }
  QCheckBox* cbDoppelKlickFilter() const { return m_doppelKlick; }
  QButtonGroup* rgKurswahlen() const { return m_farbModus; }
  QCheckBox* cbZenrolFarben() const { return m_zenrolFarben; }
  kib::ColorPickerButton* ccIstGefuellt() const { return m_gefuellt; }
  kib::ColorPickerButton* ccIstUeberfuellt() const { return m_ueberfuellt; }
  kib::ColorPickerButton* ccZuWenig() const { return m_zuWenig; }
  kib::ColorPanel* pnZeilenwechsel() const { return m_zeilenwechsel; }
  kib::ColorPanel* pnMarkierungsbalken() const { return m_markierung; }
  QCheckBox* cbUeberfuellteUmverteilen() const { return m_ueberfuelltUmverteilen; }
  QCheckBox* cbZuWenigUmverteilen() const { return m_zuWenigUmverteilen; }
  QComboBox* cbDesign() const { return m_design; }
  QFontComboBox* cbFont() const { return m_font; }
  kib::KibGrid* gridKursAuswahl() const { return m_grid; }
  QPushButton* BSpeichern() const { return m_speichern; }
  QPushButton* BAbbrechen() const { return m_abbrechen; }

  // Key of the grid's label column and of the column of field i.
  static QString LabelKey();
  static QString FieldKey(int i);

  // Any close but "Speichern": asks when a compared value was changed.
  void reject() override;

 public slots:
  void Speichern();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildGrid();
  void keepFixedColumns(int logical, int oldVisual, int newVisual);
  void designChanged(int index);
  QList<tKursAuswahlFeld> gridColumns() const;

  tParameter m_start;
  int m_designWork = 0;  // the working copy's design
  bool m_designWechsel = false;
  QList<tKursAuswahlFeld> m_felder;
  QString m_gridStateStart;
  bool m_movingBack = false;

  QCheckBox* m_loeschen = nullptr;
  QCheckBox* m_gruppen = nullptr;
  QCheckBox* m_hinweise = nullptr;
  QCheckBox* m_doppelKlick = nullptr;
  QButtonGroup* m_farbModus = nullptr;
  QCheckBox* m_zenrolFarben = nullptr;
  kib::ColorPickerButton* m_gefuellt = nullptr;
  kib::ColorPickerButton* m_ueberfuellt = nullptr;
  kib::ColorPickerButton* m_zuWenig = nullptr;
  kib::ColorPanel* m_zeilenwechsel = nullptr;
  kib::ColorPanel* m_markierung = nullptr;
  QCheckBox* m_ueberfuelltUmverteilen = nullptr;
  QCheckBox* m_zuWenigUmverteilen = nullptr;
  QComboBox* m_design = nullptr;
  QFontComboBox* m_font = nullptr;
  kib::KibGrid* m_grid = nullptr;
  QPushButton* m_speichern = nullptr;
  QPushButton* m_abbrechen = nullptr;
};

// Shows the dialog modally for the record. On saving every field but the
// import parameters is written back, KibDat.lstKursAuswahlFelder is rebuilt
// from the grid, and the result is true; otherwise the record and the list
// stay as they were and the design the dialog started with is back.
bool ShowParameterDialog(tParameter& parameter);

// The settings dialog on the user's own settings (KibDat.Parameter); after
// saving, the per-user settings file (and for an administrator the global
// one) is written at once, so the choice survives the run.
bool ShowParameterDialogAndSave();
