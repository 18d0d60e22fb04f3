#pragma once
// What the main window shows and how: the colour mode of both grids
// ("Farbwahl" and its menu), the zoom steps of the numeric pad, the help
// pages ("Dokumentation", F1).

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QSlider;
namespace kib {
class KibGrid;
}

// "Farbwahl": the next colour mode (0 → 1 → 2 → 0), both grids repainted,
// the task dialog naming it and the hint of `aktion`.
void Farbwahl(const QList<kib::KibGrid*>& grids, QAction* aktion);
// A menu entry of "Farbwahl": colour mode `modus`, both grids repainted and
// the hint of `aktion` following.
void FarbModusSetzen(int modus, const QList<kib::KibGrid*>& grids, QAction* aktion);
// The three entries of the colour menu (in mode order), checkable and
// enabled while `aktion` is; when the menu opens only the current mode
// carries the check mark.
void FarbMenueEinrichten(QMenu* menu, const QList<QAction*>& eintraege, const QList<kib::KibGrid*>& grids,
                         QAction* aktion);

// Ctrl + numeric-pad "+"/"−": the zoom bar one step up or down, within its
// range (the bar's own signal zooms the grids).
void ZoomSchritt(QSlider* zoom, int schritt);

// The page "Dokumentation" opens: the preliminary remarks of the help
// folder, else its start page; empty when neither exists.
QString DokumentationsSeite(const QString& helpPath);
// "Dokumentation" (F1): opens that page.
void Bedienungsanleitung();
