#pragma once
// What the teaching-assignment window's actions ask of the window they run
// in. The actions are plain functions over the program state, the lesson
// rules and this interface; the window (TFUV) implements it and binds its
// actions to them. A lesson travels from the window to the actions by its
// ID (tUnterricht.ID); the rules find it in lstUV (LessonPosition).

#include <QString>
#include <optional>

#include "core/state/KibRecords.h"
#include "teaching/LessonMatrix.h"

class IKibProgress;
class QWidget;
class TDMKib;
namespace kib {
class KibGrid;
}

class LessonWindow {
 public:
  virtual ~LessonWindow() = default;

  // The parent of the windows an action opens.
  virtual QWidget* Widget() = 0;
  virtual TDMKib& DataModule() = 0;
  // The window's progress display.
  virtual IKibProgress* Progress() = 0;

  // --- what the window shows ---
  virtual const TeachingMatrix& Modell() const = 0;
  // The cell at (col, row); -1, -1: the current cell. False outside the
  // data cells.
  virtual bool GetZelle(int col, int row, TCellUnterricht& zelle, bool echteIndizes = true) const = 0;
  // The ID of the lesson of the lesson grid's current row; none without one
  // (with `nurKlassenunterricht` a course lesson is refused with
  // "Kein Klassenunterricht - " + aktionText).
  virtual std::optional<qint64> GetAktUnterrichtID(bool nurKlassenunterricht, const QString& aktionText) = 0;
  // The codes of the shown subjects / classes, each followed by ";".
  virtual QString GetSichtbareFaecher() const = 0;
  virtual QString GetSichtbareKlassen() const = 0;
  virtual kib::KibGrid* Matrix() const = 0;
  virtual kib::KibGrid* SchuelerGrid() const = 0;
  // True while the window fills its grids.
  virtual bool Fuellt() const = 0;
  // True while a bulk action runs (the next one is refused).
  virtual bool Beschaeftigt() const = 0;
  virtual void SetBeschaeftigt(bool beschaeftigt) = 0;
  // The copied lesson of "Unterricht kopieren".
  virtual tUnterricht& Kopie() = 0;

  // --- redrawing ---
  virtual void MatrixAktualisieren() = 0;
  virtual void ZelleAktualisieren(int fachID, const QString& klasse, bool mitSchuelern) = 0;
  // The sums of the current column and row / of all.
  virtual void SummenAktualisieren() = 0;
  virtual void AlleSummenAktualisieren() = 0;
  virtual void UnterrichtGitterFuellen(int col, int row) = 0;
  virtual void LehrerGitterFuellen() = 0;
  // The shown subjects / classes after UVParameter.SichtbareFaecher / -Klassen.
  virtual void FaecherFiltern() = 0;
  virtual void KlassenFiltern() = 0;
  // Shows or hides the pupil panel by UVParameter.ZeigeZenrolBelegung.
  virtual void ZeigeZenrolBelegung() = 0;
};
