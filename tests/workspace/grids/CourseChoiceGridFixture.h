#pragma once
// The small planning file of the course-rule tests with what the grids of
// the main window need besides: a course FR (kind GK), a course of kind
// AGGT, a hidden course, a pupil of the class O'Neil, change times, the
// grade list and wish mode. The course overview and the course-choice grid
// are built on it; the main window's callbacks go to the overview.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/RecordMapping.h"
#include "platform/DatasetModel.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "ui/ChooserWindow.h"
#include "workspace/grids/CourseChoiceGrid.h"
#include "workspace/grids/CourseOverview.h"

namespace kwtest {

using namespace kurstest;

inline void Verarbeite() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The main window as far as the grids need it.
class FensterMain : public IKibMain {
 public:
  TKursUebersicht* uebersicht = nullptr;
  void StartProgress__(int, const QString&) override {}
  void AdvanceProgress__(const QString&) override {}
  void StoppProgress__() override {}
  void BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu) override {
    if (uebersicht) uebersicht->BucheKursWuensche(alt, neu);
  }
  void GetKursSummen(bool stat, const QString& exKlasse) override {
    if (uebersicht) uebersicht->GetKursSummen(stat, exKlasse);
  }
  void AktSchuelerLupe(int, const QString&) override {}
};

class KWFenster : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    savedNoten = KibDat.slNoten;
    savedBenutzer = KibDat.BenutzerDaten;
    savedParameter = KibDat.Parameter;
    savedSpalten = KibDat.sSichtbareKursWahlenSpalten;
    db().exec(QString::fromUtf8(
        "INSERT INTO Kurse (ID, KurzBez, KursArt, Fach_ID, FachKrz, ASDJahrgang, Jahrgang_ID, Sichtbar, "
        " Fortschreibungsart, AufZeugnis, Farbe, Min, Max) VALUES "
        " (6, 'FR', 'GK', 12, 'F', '05', 1, '+', 'N', 1, 255, 2, 20),"
        " (7, 'AG-T', 'AGGT', 10, 'BI', '05', 1, '+', 'N', 1, 255, 0, 0),"
        " (8, 'Geheim', 'WP', 11, 'M', '05', 1, '-', 'N', 1, 255, 0, 0);"
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, "
        " Status) VALUES (107, 'O''Neil', 'Stein', 'Jan', '3', '01.01.2015', '05', 1, 2);"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, "
        " W1, W2, W3, ZW, KursArt, KursFach, Fixiert, \"Update\") VALUES "
        " (6, 107, 'O''Neil', 'Stein', 'Jan', 'm', '01.01.2015', '05', 6, NULL, NULL, NULL, 'GK', 'F', '-', "
        "  '2026-01-05 08:00:00'),"
        " (7, 100, '5a', 'Müller', 'Max', 'm', '01.02.2015', '05', NULL, 6, NULL, 7, 'AGGT', 'BI', '-', "
        "  '2026-02-01 09:30:00'),"
        " (8, 106, '7c', 'Berg', 'Ole', 'm', '13.01.2013', '07', 8, NULL, NULL, NULL, 'WP', 'M', '-', NULL);"
        "UPDATE KursWahlen SET \"Update\" = '2025-12-01 10:00:00' WHERE ID = 1;"));
    KibDat.ClearContainers();
    Laden();
    KibDat.KursProfil.WunschModus = true;
    KibDat.slNoten.clear();
    for (const char* n : {"1", "2", "3", "4", "5", "6", "E1", "E2", "E3", "NT"})
      KibDat.slNoten << QString::fromLatin1(n) + SpaltenTrenner + QStringLiteral("Note");
    KibDat.BenutzerDaten = tBenutzerdaten();
    KibDat.BenutzerDaten.B_InternAdmin = true;
    KibDat.Parameter.KurswahlhinweiseAnzeigen = true;

    uebersicht = std::make_unique<TKursUebersicht>(dm);
    wahlen = std::make_unique<TKursWahlenGrid>(dm);
    uebersicht->SetKursWahlen(wahlen.get());
    fenster.uebersicht = uebersicht.get();
    registrierung = std::make_unique<TKibMainRegistration>(&fenster);
    uebersicht->asgKursUebersichtFuellen();
    ASSERT_TRUE(wahlen->OpenDBKursWahlen());
    wahlen->ShowSichtbareKursWahlenSpalten();
    uebersicht->resize(900, 300);
    wahlen->resize(1100, 400);
    uebersicht->show();
    wahlen->show();
    Verarbeite();
  }

  void TearDown() override {
    registrierung.reset();
    wahlen.reset();
    uebersicht.reset();
    KibDat.slNoten = savedNoten;
    KibDat.BenutzerDaten = savedBenutzer;
    KibDat.Parameter = savedParameter;
    KibDat.sSichtbareKursWahlenSpalten = savedSpalten;
    KursPlan::TearDown();
  }

  kib::KibGrid* kw() const { return wahlen->adgKursWahlen(); }
  kib::KibGrid* ku() const { return uebersicht->asgKursUebersicht(); }

  // The grid row of a course-choice ID; -1 when not shown.
  int Zeile(int id) const {
    for (int r = 0; r < kw()->rowCount(); ++r)
      if (kw()->cellText(r, "ID") == QString::number(id)) return r;
    return -1;
  }
  // The overview's cell of a course (by short name) in the column `key`.
  QString Zaehler(const QString& kurzBez, const QString& key) const {
    for (int r = 0; r < ku()->rowCount(); ++r)
      if (ku()->cellText(r, "KB") == kurzBez) return ku()->cellText(r, key);
    return "-";
  }
  // The IDs of the rows shown, in grid order.
  QStringList GezeigteIDs() const {
    QStringList ids;
    for (int r = 0; r < kw()->rowCount(); ++r) ids << kw()->cellText(r, "ID");
    return ids;
  }

  // Opens the cell's editor as a user does and ends it with `taste`.
  // Returns false when the cell offers no editor.
  bool Tippe(int row, const QString& key, const QString& text, int taste = Qt::Key_Return) {
    QTableView* v = kw()->view();
    const QModelIndex i = v->model()->index(kw()->viewRowOf(row), kw()->columnIndex(key));
    v->setCurrentIndex(i);
    v->setFocus();
    v->edit(i);
    Verarbeite();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || editor == nullptr || !v->viewport()->isAncestorOf(editor)) return false;
    editor->setText(text);
    if (taste == 0) return true;  // the editor stays open
    QKeyEvent press(QEvent::KeyPress, taste, Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    Verarbeite();
    return true;
  }
  // The editor open in the grid, if any.
  QLineEdit* OffenerEditor() const {
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return e && kw()->view()->viewport()->isAncestorOf(e) ? e : nullptr;
  }

  FensterMain fenster;
  std::unique_ptr<TKursUebersicht> uebersicht;
  std::unique_ptr<TKursWahlenGrid> wahlen;
  std::unique_ptr<TKibMainRegistration> registrierung;

 private:
  QStringList savedNoten;
  tBenutzerdaten savedBenutzer;
  tParameter savedParameter;
  QString savedSpalten;
};

// Answers chooser windows while it lives: records their captions and closes
// them unchosen.
class ChooserProtokoll {
 public:
  ChooserProtokoll() {
    m_handler.emplace([this](TFAusWahl& w) {
      titel << w.windowTitle();
      zeilen << w.Tabelle().ListenAnzahl();
    });
  }
  QStringList titel;
  QList<int> zeilen;

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

// Runs every chooser window for real, modally, and closes it once its loop
// runs: with the row whose first cell is `wahl` chosen, or cancelled when
// `wahl` is empty. Counts the windows and how deeply they nested.
class ModalerChooser {
 public:
  explicit ModalerChooser(QString wahl) : m_wahl(std::move(wahl)) {
    m_handler.emplace([this](TFAusWahl& w) {
      ++anzahl;
      tiefe = std::max(tiefe, ++m_offen);
      titel << w.windowTitle();
      QTimer::singleShot(0, &w, [this, &w] {
        int zeile = -1;
        for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r)
          if (!m_wahl.isEmpty() && w.Tabelle().Zelle(r, 1).trimmed() == m_wahl) zeile = r;
        if (zeile < 0) {
          w.Abbrechen();
          return;
        }
        w.SetAktuelleZeile(zeile);
        w.AuswahlUebernehmen();
      });
      w.exec();
      --m_offen;
    });
  }
  int anzahl = 0;
  int tiefe = 0;
  QStringList titel;

 private:
  QString m_wahl;
  int m_offen = 0;
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

}  // namespace kwtest
