#pragma once
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/state/MainWindowHooks.h"
#include "workspace/start/StartServices.h"
#include "workspace/start/StartUp.h"

class QAction;
class QGroupBox;
class QSplitter;
class QSlider;
class QTabWidget;
class QToolBar;
class QToolButton;
struct TRibbonSichtbarkeit;
class HintCaption;
class TKursUebersicht;
class TKursWahlenGrid;
class TKursWahlAktionen;
class WindowActions;
namespace kib {
class KibGrid;
}

// The main window. Its construction only posts the start-up to itself; the
// start-up runs once the message loop turns, when the data module and the
// global state are complete.
class TfKib : public QMainWindow, public IKibMain, public StartWindow {
  Q_OBJECT
 public:
  explicit TfKib(QWidget* parent = nullptr);
  // With the services of the start (tests put fakes in place).
  TfKib(StartServices dienste, QWidget* parent);
  ~TfKib() override;

  bool startupRan() const { return m_startupRan; }
  // The start switches in place of the program's own arguments (before the
  // start-up runs; tests and embedding callers).
  void SetStartArgumente(const QStringList& argumente) { m_startArgumente = argumente; }
  // Refreshes date, time and the panels of the status bar.
  void AktualisiereStatusBar();

  // --- frame ------------------------------------------------------------
  QTabWidget* Ribbon() const { return m_ribbon; }
  // An action by its name (Action_...), null when there is none.
  QAction* Aktion(const QString& name) const;
  // The actions of the ribbon's table (with the keys its rows give twice).
  const WindowActions& Actions() const { return *m_aktionen; }
  // A tool bar of a ribbon page by page and tool-bar caption.
  QToolBar* RibbonToolBar(const QString& seite, const QString& caption) const;
  // A tool-bar button or menu entry by its caption on a page (the first).
  QAction* RibbonEintrag(const QString& seite, const QString& caption) const;
  kib::KibGrid* KursUebersicht() const;
  kib::KibGrid* KursWahlenGrid() const;
  TKursUebersicht* Uebersicht() const { return m_uebersicht; }
  TKursWahlenGrid* Wahlen() const { return m_wahlen; }
  TKursWahlAktionen* KursWahlAktionen() const { return m_kwAktionen.get(); }
  QString FensterTitel() const { return m_fensterTitel; }

  // --- the window interface of the actions (ActionWindow, StartWindow) ---
  QWidget* Widget() override { return this; }
  bool IsEditMode(bool msg) override;
  void HideShowData(bool sichtbar) override;
  void ApplyBenutzer() override;
  void ApplyParameter() override;
  void ShowStatusInfo() override;
  void InitListenUndAnsicht() override;
  void KursWahlenNeuLaden() override;
  void KursWahlenAktualisieren() override;
  bool ReInitKibDB(const QString& datei) override;
  void GetFormularParameter(tFormular& sf) const override;
  void Beenden(const QString& meldung) override;
  void StartVorbereiten() override;
  void DatenbankLeistenZeigen(bool sichtbar) override;
  void DatenbereicheZeigen() override;
  void KursUebersichtSpaltenAnwenden() override;
  void StartAbschliessen() override;

  void ApplyRibbonsAnProfil();
  void DisplayHint(const QString& hint = QString());

  // IKibMain
  void StartProgress__(int maximum, const QString& hinweis) override;
  void AdvanceProgress__(const QString& detail) override;
  void StoppProgress__() override;
  void BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu) override;
  void GetKursSummen(bool kursStatFuellen, const QString& exKlasse) override;
  void AktSchuelerLupe(int schuelerID, const QString& fach) override;

 protected:
  // Hints of the actions under the mouse go into the caption.
  void closeEvent(QCloseEvent* e) override;
  // Esc (no modifier) that no control took ends the edit of the row.
  void keyPressEvent(QKeyEvent* e) override;
  // Clicks on the status-bar panels that run an action.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void WmAfterCreate();

 private:
  void ErzeugeRahmen();
  void ErzeugeAktionen();
  void ErzeugeRibbon();
  // The two grid areas and the actions on them, each created in one place.
  void ErzeugeKursUebersicht(QWidget* parent);
  void ErzeugeKursWahlenGrid(QWidget* parent);
  void ErzeugeKursWahlAktionen();
  void SetzeAktionenAktiv(bool aktiv);
  // The database actions of the "Admin." tool bar, hidden (and so disabled)
  // for other users.
  void AdminAktionenZeigen(bool admin);
  // "Kursprofil" is enabled only while the actions are and the user may
  // open the profile dialog.
  void KursprofilRechtAnwenden(const TRibbonSichtbarkeit& sicht);
  // The stored geometry of the user; without one the window is maximised.
  void ApplyGeometrie();
  QAction& LupenAktion() const;

  StartServices m_dienste;
  std::unique_ptr<TKibMainRegistration> m_registrierung;
  bool m_startupRan = false;
  std::optional<QStringList> m_startArgumente;

  // Window state reset by the start-up.
  int m_asp = 15;
  QString m_fensterTitel;
  HintCaption* m_hinweisTitel = nullptr;  // the caption shows the hint under the mouse

  QTabWidget* m_ribbon = nullptr;
  QSplitter* m_splitter = nullptr;
  QGroupBox* m_uebersichtBox = nullptr;
  QGroupBox* m_kursWahlenBox = nullptr;
  TKursUebersicht* m_uebersicht = nullptr;
  TKursWahlenGrid* m_wahlen = nullptr;
  std::unique_ptr<TKursWahlAktionen> m_kwAktionen;
  // The start ran to its end: the user's settings are written on close.
  bool m_gestartet = false;
  bool m_aktionenAktiv = false;  // SetzeAktionenAktiv's last word
  // While the window closes, the magnifier it closes stays stored as open.
  bool m_schliesst = false;
  QSlider* m_zoom = nullptr;
  std::unique_ptr<WindowActions> m_aktionen;
  // The actions whose behaviour exists; the others stay disabled.
  QList<QAction*> m_gebaut;
  // The wish entries of the course choices' pop-up menu (shown in wish mode).
  QList<QAction*> m_popupWunsch;
};

extern TfKib* fKib;
