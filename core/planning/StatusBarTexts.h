#pragma once
// What the status bar of every window says about who works with which data:
// panels 2 to 7 (panels 0 and 1 hold date and time, panel 8 the progress;
// the window sets those itself). Texts and hints are worked out here from
// KibDat; a window only puts them into its widgets.

#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int kErstesInfoPanel = 2;
inline constexpr int kLetztesInfoPanel = 7;

struct tStatusPanelInfo {
  QString Text;                // plain text, never markup
  bool Hervorgehoben = false;  // planning mode: shown bold on yellow
  QString HinweisTitel;
  // Plain text; a line break or "<BR>" inside a line starts a new line.
  QStringList HinweisZeilen;
};

// Panels 2 to 7 in that order (index 0 is panel 2). The description of the
// Zenrol access and the school lines of the Zenrol data come from the
// caller as plain text with "\n" between lines (the access layer sits above
// core); they become the hint of panel 7.
QList<tStatusPanelInfo> GetStatusBarInfo(const QString& zugriffText, const QString& schulInfoText);

// The hint as rich text for a tool tip: the title in bold, then the lines.
// Every text is HTML-escaped, so names and file names holding markup show
// as written; line breaks and "<BR>" (any case) become line breaks.
QString StatusPanelHinweisHtml(const tStatusPanelInfo& panel);
