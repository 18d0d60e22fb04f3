#pragma once
// The one small progress window of long steps (database maintenance,
// master-data copy, reconciliation, optimisation, exports): a hint line, a
// detail line and a bar. Every step lets the event loop run so the window
// repaints while the caller keeps working on the GUI thread.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

class TfProgress : public QWidget {
  Q_OBJECT
 public:
  explicit TfProgress(QWidget* owner = nullptr);

  QLabel* LHinweis() const { return m_hint; }
  QLabel* LDetail() const { return m_detail; }
  QProgressBar* ProgressBar() const { return m_bar; }
  // True when the bar has moved by a pixel or more since the last time this
  // said so (and the first time): only then is there anything new to paint.
  bool BalkenBewegt();
  // The position counted so far; the bar shows it once it moved a pixel.
  int Position() const { return m_position; }

 protected:
  // Only ProgressStop ends the window; the user cannot close it midway.
  void closeEvent(QCloseEvent* event) override;

 private:
  friend void ProgressStart(int maximum, const QString& hint);
  friend void ProgressStep(const QString& detail);
  friend void ProgressSetPos(int position, const QString& detail);
  friend void ProgressStop();
  QLabel* m_hint = nullptr;
  QLabel* m_detail = nullptr;
  QProgressBar* m_bar = nullptr;
  bool m_closing = false;
  qint64 m_gezeigt = -1;  // the bar's filled width when last painted
  int m_position = 0;     // the steps counted, ahead of the bar between its moves
};

// The open progress window, null when none is open. A guarded pointer, so
// it also turns null when the owner window takes the progress window down.
extern QPointer<TfProgress> fProgress;

// Replaces any open window by a new one with the bar at 0 of `maximum`.
void ProgressStart(int maximum, const QString& hint);
// Without an open window these do nothing.
void ProgressStep(const QString& detail);
void ProgressSetPos(int position, const QString& detail);
void ProgressStop();

// The progress window as the progress display of the data module's long
// operations (TDMKib::Fortschritt): start, step and stop go to the functions
// above.
class IKibProgress;
IKibProgress* ProgressWindowAnzeige();
