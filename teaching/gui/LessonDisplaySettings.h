#pragma once
// The display settings of the teaching-assignment window
// "Unterrichtsverteilung: Einstellungen": what a double click on the
// matrix does and what the cells and panels show.

#include <QDialog>

#include "core/state/KibRecords.h"

class QButtonGroup;
class QCheckBox;

class TFUVParameter : public QDialog {
  Q_OBJECT
 public:
  explicit TFUVParameter(const tUVParameter& p, QWidget* parent = nullptr);
  // The controls differ from the record handed over.
  bool Geaendert() const;
  // The controls into `p`; the visible subjects and classes stay.
  void Uebernehmen(tUVParameter& p) const;

  QButtonGroup* DoppelKlick() const { return m_doppelKlick; }
  // The check box with the caption, null when none.
  QCheckBox* Box(const QString& caption) const;
  QAction* SpeichernAktion() const { return m_speichern; }
  QAction* AbbrechenAktion() const { return m_abbrechen; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int r) override;

 private:
  tUVParameter m_p;
  QButtonGroup* m_doppelKlick = nullptr;
  QList<std::pair<QCheckBox*, bool tUVParameter::*>> m_boxen;
  QAction* m_speichern = nullptr;
  QAction* m_abbrechen = nullptr;
  bool m_ok = false;
};

// True when "Speichern" closed the dialog and a setting changed; only then
// the record is written.
bool ShowUVParameterDialog(tUVParameter& p);
