#pragma once
#include <QMainWindow>

class QTimer;

// The main window. Its construction only posts the start-up to itself; the
// start-up runs once the message loop turns, when the data module and the
// global state are complete.
class TfKib : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfKib(QWidget* parent = nullptr);
  ~TfKib() override;

  bool startupRan() const { return m_startupRan; }
  // Refreshes date, time and the panels of the status bar.
  void AktualisiereStatusBar();

 private slots:
  void StartUp();

 private:
  bool m_startupRan = false;
  QTimer* m_uhr = nullptr;
};

extern TfKib* fKib;
