#pragma once
// The report designer: edits a report template (title, page, school
// fields, the heading of each master row, the detail columns, grouping and
// sort) with the fields of the pipelines offered, and saves it. Its own
// open and save dialogs use "*.rtK1" (class lists) and "*.rtK2" (course
// lists); its window settings live in the signed-in user's "_RB.INI".

#include <QDialog>
#include <functional>

#include "platform/ReportTemplate.h"
#include "workspace/reports/ReportPipelines.h"

class QComboBox;
class QListWidget;
class QLineEdit;
class QSpinBox;
class QTableWidget;

class TfReportDesigner : public QDialog {
  Q_OBJECT
 public:
  TfReportDesigner(const QString& datei, tDruckModus modus, const QStringList& masterFelder,
                   const QStringList& schulFelder, const QString& iniDatei, QWidget* parent = nullptr);
  ~TfReportDesigner() override;

  // True when the template file was read.
  bool Geladen() const { return m_geladen; }
  QString Datei() const { return m_datei; }
  // The template as the widgets show it.
  kib::ReportTemplate Vorlage() const;
  void SetVorlage(const kib::ReportTemplate& vorlage);

  QLineEdit* Titel() const { return m_titel; }
  QTableWidget* Spalten() const { return m_spalten; }
  QTableWidget* Kopf() const { return m_kopf; }
  QComboBox* Gruppierung() const { return m_gruppe; }
  // The detail fields (pipeline "Kurswahlen").
  static QStringList DetailFelder();

 public slots:
  // Writes the template into its file; false (reported) when that failed.
  bool Speichern();
  bool SpeichernUnter();
  void Oeffnen();
  void SpalteHinzufuegen();
  void SpalteEntfernen();
  void SpalteVerschieben(int schritt);

 protected:
  void done(int result) override;

 private:
  QString DateiFilter() const;
  void ZeileSetzen(QTableWidget* tabelle, int zeile, const kib::ReportColumn& spalte, const QStringList& felder);
  QList<kib::ReportColumn> SpaltenAus(QTableWidget* tabelle) const;
  void Laden(const QString& datei);

  QString m_datei;
  tDruckModus m_modus;
  QStringList m_masterFelder;
  QString m_iniDatei;
  bool m_geladen = false;
  QLineEdit* m_titel = nullptr;
  QComboBox* m_format = nullptr;
  QComboBox* m_ausrichtung = nullptr;
  QSpinBox* m_rand = nullptr;
  QSpinBox* m_schrift = nullptr;
  QListWidget* m_schule = nullptr;
  QTableWidget* m_kopf = nullptr;
  QTableWidget* m_spalten = nullptr;
  QComboBox* m_gruppe = nullptr;
  QList<QComboBox*> m_sortierung;
};

// Shows the designer modally.
void ShowReportDesigner(TfReportDesigner& designer);
