#pragma once
// The text window: shows the text protocols of checks and bulk operations
// and lets the user read, edit, save, print and open other text files.
// Text is saved as plain text in the encoding it was read in; alignment and
// fonts only change what the window shows and prints.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "core/base/EditableTextFile.h"

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QPrinter;
class QTextEdit;

// Asks for a file name (empty when cancelled): the open dialog, or with
// save the save dialog, starting at current.
using TTextFileAsker = std::function<QString(QWidget* parent, bool save, const QString& current)>;
// Tests answer the file dialogs through this; returns the previous asker.
TTextFileAsker SetTextFileAsker(TTextFileAsker asker);

class TFTextEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TFTextEditor(QWidget* parent = nullptr);
  ~TFTextEditor() override;

  // Loads an existing file as unchanged text with the cursor at the start;
  // a missing file loads nothing.
  void LadeDatei(const QString& file);

  const QString& Pfad() const { return m_pfad; }
  bool Gespeichert() const { return m_gespeichert; }
  bool Geaendert() const;

  QTextEdit* Editor() const { return m_edit; }
  QMenuBar* Menue() const { return m_menuBar; }
  QMenu* PopupMenue() const { return m_popup; }

  // The menu items, for callers and tests that drive the window.
  QAction* AktionOeffnen() const { return m_open; }
  QAction* AktionSpeichern() const { return m_save; }
  QAction* AktionSpeichernAls() const { return m_saveAs; }
  QAction* AktionBeenden() const { return m_quit; }
  QAction* AktionZeilenumbruch() const { return m_wrap; }
  QAction* AktionLinks() const { return m_left; }
  QAction* AktionRechts() const { return m_right; }
  QAction* AktionZentriert() const { return m_center; }

  // "Speichern" and "Speichern als ...": true when the text was written.
  bool Speichern();
  bool SpeichernAls();

  static const QString& Unbenannt();

  // Every way of closing ends here: asks about unsaved changes and keeps
  // the window open on Cancel or when saving failed.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void Oeffnen();
  void Drucken();
  void DruckerEinrichten();
  void SchriftWaehlen();
  void SetzeAusrichtung(Qt::Alignment alignment);
  void ZeigeAusrichtung();
  void SetzeZeilenumbruch(bool on);
  // Unsaved changes: asks and saves on Yes. False when the caller must stop.
  bool AenderungenGeklaert();
  bool LadeText(const QString& file, bool withMessage);
  QString PlainText() const;

  QString m_pfad;
  bool m_gespeichert = false;
  TTextFileFormat m_format = NewTextFileFormat();
  bool m_geometryApplied = false;
  std::unique_ptr<QPrinter> m_printer;  // made on first use: finding printers takes time
  QPrinter* Printer();

  QTextEdit* m_edit = nullptr;
  QMenuBar* m_menuBar = nullptr;
  QMenu* m_popup = nullptr;
  QAction* m_open = nullptr;
  QAction* m_save = nullptr;
  QAction* m_saveAs = nullptr;
  QAction* m_quit = nullptr;
  QAction* m_wrap = nullptr;
  QAction* m_left = nullptr;
  QAction* m_right = nullptr;
  QAction* m_center = nullptr;
};

// Lets logic without windows open the text window on a file (KibTextFenster).
void InstallTextFenster();
