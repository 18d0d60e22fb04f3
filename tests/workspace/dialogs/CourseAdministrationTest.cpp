// The course administration window on the demo school, opened from the
// main window's "Kurse verwalten" as the user does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/base/Messages.h"
#include "core/planning/Rights.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include "platform/KibGrid.h"
#include "platform/Registry.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/workspace/DemoMainWindowFixture.h"
#include "tests/workspace/actions/StubActionWindow.h"
#include "tests/zenrol/gui/FormDriver.h"
#include "tools/demobase/DemoBase.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "ui/ChooserWindow.h"
#include "workspace/MainWindow.h"
#include "workspace/actions/CourseAdministrationActions.h"
#include "workspace/dialogs/CourseAdministration.h"
#include "workspace/dialogs/CourseAdministrationRules.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/gui/LoginDialogs.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Instruction then content, matching the expected texts below.
QString Text(const kib::TaskDialogSpec& d) { return d.instruction + d.content; }

// The course administration on the demo school's main window.
class KursVerwaltungDemo : public kibtest::DemoMainWindow {
 protected:
  void TearDown() override { DemoMainWindow::TearDown(); }

  // Opens the window through the main window's action and runs `tun` in it
  // in place of the user.
  void Verwalte(const std::function<void(TFKurse&)>& tun) {
    // Set by the handler, so a window that never opened fails the test instead of silently
    // skipping the checks in `tun`.
    bool gelaufen = false;
    // Catches the window the action opens modally. It shows the window, lets pending events load
    // it and runs `tun`. It then closes the window if `tun` left it open, so the action's modal
    // call returns.
    kibtest::ModalHandler<TFKurse> administration([&](TFKurse& f) {
      f.show();
      QCoreApplication::processEvents();
      tun(f);
      gelaufen = true;
      if (f.isVisible()) f.close();
    });
    // Opens through the main window's action, so the steps the action takes before and after the
    // window run too.
    fKib->Aktion(u"Action_KursVerwaltung"_s)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(gelaufen);
  }

  // The course query that the window and these tests share through DMKib.
  static kib::Dataset& q() { return DMKib->qryKurse; }
  static QVariant Wert(const QString& sql, const QVariantList& params = {}) {
    return DMKib->conKib.scalar(sql, params);
  }
  // Makes the course row current as a click into the grid does.
  static void GeheZu(TFKurse& f, const QString& kurzBez) {
    // Searches the short names row by row, sets the current cell and processes events, so the row
    // change reaches the dataset and the pupils grid.
    kib::KibGrid* g = f.asgKurse();
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->cellText(r, u"KurzBez"_s) == kurzBez) {
        g->setCurrentCell(r, u"KurzBez"_s);
        QCoreApplication::processEvents();
        return;
      }
    ADD_FAILURE() << "no course " << kurzBez.toStdString();
  }
  // The pupils' grid as "#:class:surname:assigned course" lines.
  static QStringList Schueler(TFKurse& f) {
    // One line per grid row; a course without pupils shows as a single ":::" line.
    QStringList out;
    kib::KibGrid* g = f.asgKursWahlen();
    for (int r = 0; r < g->rowCount(); ++r)
      out << g->cellText(r, u"#"_s) + u':' + g->cellText(r, u"K"_s) + u':' + g->cellText(r, u"N"_s) + u':' +
                 g->cellText(r, u"ZW"_s);
    return out;
  }
};

}  // namespace

TEST_F(KursVerwaltungDemo, CopyNamesTheCopyAndKeepsTheFields) {
  // The first WP course is renamed Kurs8 so the copy's name is known, and the copy is expected at
  // ID maxID + 1.
  const int id8 = Wert(u"SELECT MIN(ID) FROM Kurse WHERE KursArt = 'WP'"_s).toInt();
  DMKib->conKib.execute(u"UPDATE Kurse SET KurzBez = 'Kurs8' WHERE ID = ?1"_s, {id8});
  const int maxID = Wert(u"SELECT MAX(ID) FROM Kurse"_s).toInt();
  Verwalte([&](TFKurse& f) {
    EXPECT_TRUE(f.windowTitle().startsWith(u"Verwaltung der Kurse"_s));
    GeheZu(f, u"Kurs8"_s);
    // A script with no answers; any dialog the copy raised would show up here, which the end of
    // the test rules out.
    kibtest::DialogScript keine;
    f.Aktion(u"Action_KursCopy"_s)->trigger();
    EXPECT_EQ(Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {maxID + 1}).toString(), u"Kurs9"_s);
    // Every field but the ID, the name, the change time and the Zenrol link.
    const QString felder =
        u"KursArt, Fach_ID, FachKrz, WochenStd, LehrerKrz, Zusatzkraft, Fortschreibungsart, Zeugnisbez, AufZeugnis, "
        "WochenstdKL, WochenstdZK, Min, Max, Tag, Ort, Jahrgang_ID, ASDJahrgang, Jahrgaenge, Farbe, Sortierung, "
        "Sichtbar, EpochU, Hinweise"_s;
    const kib::SqlRows a = DMKib->conKib.query(u"SELECT "_s + felder + u" FROM Kurse WHERE ID = ?1"_s, {id8});
    const kib::SqlRows b = DMKib->conKib.query(u"SELECT "_s + felder + u" FROM Kurse WHERE ID = ?1"_s, {maxID + 1});
    ASSERT_EQ(b.size(), 1);
    // NULL is written as "NULL", so a NULL field and an empty text compare as different.
    auto text = [](const QVariantList& z) {
      QStringList t;
      for (const QVariant& v : z) t << (v.isNull() ? u"NULL"_s : v.toString());
      return t.join(u'|');
    };
    EXPECT_EQ(text(a.rows[0]), text(b.rows[0]));
    // After copying, the query stands on the copy, so the next copy starts from "Kurs9" and
    // becomes "Kurs9-2".
    EXPECT_EQ(q().value(u"KurzBez"_s).toString(), u"Kurs9"_s);
    f.Aktion(u"Action_KursCopy"_s)->trigger();
    EXPECT_EQ(Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {maxID + 2}).toString(), u"Kurs9-2"_s);
    EXPECT_EQ(keine.shown().size(), 0);
  });
}

// A name that fills its field: the copy's name is cut to fit, so the copy
// is stored whole and can be copied on.
TEST_F(KursVerwaltungDemo, CopyOfAFullLengthNameFitsTheField) {
  const int id = Wert(u"SELECT MIN(ID) FROM Kurse WHERE KursArt = 'WP'"_s).toInt();
  const QString voll = u"Wahlpflicht-Biologie"_s;
  ASSERT_EQ(voll.size(), kKurzBezLaenge);
  DMKib->conKib.execute(u"UPDATE Kurse SET KurzBez = ?2 WHERE ID = ?1"_s, {id, voll});
  const int maxID = Wert(u"SELECT MAX(ID) FROM Kurse"_s).toInt();
  Verwalte([&](TFKurse& f) {
    GeheZu(f, voll);
    kibtest::DialogScript keine;
    f.Aktion(u"Action_KursCopy"_s)->trigger();
    // The base is cut to 18 units plus "-2"; copying that copy raises its trailing 2 to 3 in
    // place.
    EXPECT_EQ(Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {maxID + 1}).toString(), u"Wahlpflicht-Biolog-2"_s);
    f.Aktion(u"Action_KursCopy"_s)->trigger();
    EXPECT_EQ(Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {maxID + 2}).toString(), u"Wahlpflicht-Biolog-3"_s);
    // No stored name grew past the field.
    EXPECT_EQ(Wert(u"SELECT MAX(LENGTH(KurzBez)) FROM Kurse"_s).toInt(), kKurzBezLaenge);
    EXPECT_EQ(keine.shown().size(), 0);
  });
}

// The text of a course whose "Sichtbar" box is unticked is grey, of every
// other course black; the grid shows each field in its own column.
TEST_F(KursVerwaltungDemo, HiddenCoursesAreGreyAndVisibleOnesBlack) {
  // One WP course is hidden so at least one grey row exists.
  const int verborgen = Wert(u"SELECT MIN(ID) FROM Kurse WHERE KursArt = 'WP'"_s).toInt();
  DMKib->conKib.execute(u"UPDATE Kurse SET Sichtbar = '-' WHERE ID = ?1"_s, {verborgen});
  Verwalte([&](TFKurse& f) {
    kib::KibGrid* g = f.asgKurse();
    QAbstractItemModel* m = g->view()->model();
    int grau = 0;
    int schwarz = 0;
    for (int v = 0; v < g->visibleRowCount(); ++v) {
      // The view may order rows differently, so cell text is read at the source row while the
      // colour is read at view row v.
      const int zeile = g->sourceRowAt(v);
      const int id = g->cellText(zeile, u"ID"_s).toInt();
      const bool sichtbar = Wert(u"SELECT Sichtbar FROM Kurse WHERE ID = ?1"_s, {id}).toString() == u"+";
      // Each column shows its own field, also after a field the table lacks.
      EXPECT_EQ(g->cellText(zeile, u"Sichtbar"_s), sichtbar ? u"+"_s : u"-"_s);
      EXPECT_EQ(g->cellText(zeile, u"KursArt"_s), Wert(u"SELECT KursArt FROM Kurse WHERE ID = ?1"_s, {id}).toString());
      if (id == verborgen) {
        EXPECT_FALSE(sichtbar);
      }
      for (const QString& key : {u"KurzBez"_s, u"Min"_s, u"Sichtbar"_s}) {
        // Grey is #808080 and black #000000, checked on three columns of each row.
        const QColor farbe = m->index(v, g->columnIndex(key)).data(Qt::ForegroundRole).value<QBrush>().color();
        EXPECT_EQ(farbe.name(), sichtbar ? u"#000000"_s : u"#808080"_s)
            << g->cellText(zeile, u"KurzBez"_s).toStdString() << " " << key.toStdString();
      }
      ++(sichtbar ? schwarz : grau);
    }
    EXPECT_GE(grau, 1);
    EXPECT_GT(schwarz, 0);
  });
}

TEST_F(KursVerwaltungDemo, RowChangeShowsTheAssignedPupils) {
  Verwalte([&](TFKurse& f) {
    // Two courses with pupils of the profile, and one without.
    QStringList mit;
    QString ohne;
    // From the course dictionary: the first two courses with assigned pupils and the first course
    // without any.
    for (const tKursDaten& k : std::as_const(KibDat.dicKursDaten)) {
      const int n = Wert(u"SELECT COUNT(*) FROM KursWahlen WHERE ZW = ?1"_s, {k.ID}).toInt();
      if (n > 0 && mit.size() < 2) mit << k.KurzBez;
      if (n == 0 && ohne.isEmpty()) ohne = k.KurzBez;
    }
    ASSERT_EQ(mit.size(), 2);
    for (const QString& kurs : mit) {
      GeheZu(f, kurs);
      const int id = q().value(u"ID"_s).toInt();
      const int n = Wert(u"SELECT COUNT(*) FROM KursWahlen WHERE ZW = ?1"_s, {id}).toInt();
      const QStringList zeilen = Schueler(f);
      // Each pupil assigned to the course is listed, numbered from 1 and showing the course, and
      // the panel title gives the count.
      ASSERT_EQ(zeilen.size(), n) << kurs.toStdString();
      for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(zeilen[i].startsWith(QString::number(i + 1) + u':')) << zeilen[i].toStdString();
        EXPECT_TRUE(zeilen[i].endsWith(u':' + kurs)) << zeilen[i].toStdString();
      }
      EXPECT_EQ(f.KursWahlenPanel()->title(), u"Kurswahlen: Zuweisungen: "_s + QString::number(n));
    }
    // If every course has pupils, the current course (the last of `mit`) loses its assignments and
    // the choices are reloaded. Moving to another row and back then shows it empty.
    if (ohne.isEmpty()) {
      DMKib->conKib.execute(u"UPDATE KursWahlen SET ZW = NULL WHERE ZW = ?1"_s, {q().value(u"ID"_s)});
      DMKib->GetLstKursWahlen(1, true);
      ohne = q().value(u"KurzBez"_s).toString();
      GeheZu(f, mit[0]);
    }
    GeheZu(f, ohne);
    EXPECT_EQ(Schueler(f), QStringList({u":::"_s}));
    EXPECT_EQ(f.KursWahlenPanel()->title(), u"Kurswahlen: Zuweisungen: 0"_s);

    // Header clicks: "geändert" twice, then the short name ascending.
    kibtest::DialogScript keine;
    const int zeilen = f.asgKurse()->rowCount();
    // Sorting must keep every row; after sorting by short name the first name is not after the
    // last.
    f.SortiereNach(u"Update"_s);
    f.SortiereNach(u"Update"_s);
    EXPECT_EQ(f.asgKurse()->rowCount(), zeilen);
    f.SortiereNach(u"KurzBez"_s);
    ASSERT_EQ(f.asgKurse()->rowCount(), zeilen);
    EXPECT_LE(f.asgKurse()->cellText(0, u"KurzBez"_s), f.asgKurse()->cellText(zeilen - 1, u"KurzBez"_s));
    EXPECT_EQ(keine.shown().size(), 0);
  });
}

// Chosen courses into the demo school's Zenrol database: a course new to
// Zenrol is listed under "Exporte", once written it is unchanged.
TEST_F(KursVerwaltungDemo, ExportIntoZenrolReportsByResult) {
  // The export needs the Zenrol admin right, and the copy made below is a course Zenrol does not
  // hold yet.
  KibDat.BenutzerDaten.B_ZenrolAdmin = true;
  const int id = Wert(u"SELECT MIN(ID) FROM Kurse WHERE KursArt = 'WP'"_s).toInt();
  const QString name = Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {id}).toString();
  const QString kopie = KursKopieName(name);
  QStringList berichte;
  Verwalte([&](TFKurse& f) {
    GeheZu(f, name);
    f.Aktion(u"Action_KursCopy"_s)->trigger();
    kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
      // Column 1 of the chooser holds the short name; only the copy is marked.
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r) w.SetMarkiert(r, w.Tabelle().Zelle(r, 1) == kopie);
      w.AuswahlUebernehmen();
    });
    // The export runs twice with one report each: the first run writes the copy, the second finds
    // it unchanged.
    for (int lauf = 0; lauf < 2; ++lauf) {
      kibtest::DialogScript script({mrOk});
      f.Aktion(u"Action_ZenrolExport"_s)->trigger();
      ASSERT_EQ(script.shown().size(), 1);
      berichte << Text(script.shown()[0]);
    }
    chooser.restore();
  });
  EXPECT_EQ(berichte, QStringList({u"Datenexport nach Zenrol:\r\rExporte:\r"_s + kopie,
                                   u"Datenexport nach Zenrol:\r\rOhne Änderungen:\r"_s + kopie}));
  // The export leaves the connection open.
  EXPECT_TRUE(IsZenrolDBConnected());
}

// Chosen Zenrol courses into table Kurse: the demo's planned courses came
// from Zenrol, so a chosen one is unchanged and keeps its link.
TEST_F(KursVerwaltungDemo, ImportFromZenrolCountsUnchangedCourses) {
  // Counted before, so the import is shown to update and not insert.
  const int vorher = Wert(u"SELECT COUNT(*) FROM Kurse"_s).toInt();
  QString gewaehlt;
  Verwalte([&](TFKurse& f) {
    // A Zenrol course whose planned twin has its key fields.
    kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
      // Takes the first Zenrol row whose columns 1 to 6 (year, short name, teacher, hours, subject
      // code, course kind) match exactly one planned course. Only that row is marked. An empty
      // year or teacher compares as an empty string.
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl() && gewaehlt.isEmpty(); ++r)
        if (Wert(u"SELECT COUNT(*) FROM Kurse WHERE IFNULL(ASDJahrgang, '') = ?1 AND KurzBez = ?2 AND "
                 "IFNULL(LehrerKrz, '') = ?3 AND WochenStd = ?4 AND FachKrz = ?5 AND KursArt = ?6"_s,
                 {w.Tabelle().Zelle(r, 1), w.Tabelle().Zelle(r, 2), w.Tabelle().Zelle(r, 3), w.Tabelle().Zelle(r, 4),
                  w.Tabelle().Zelle(r, 5), w.Tabelle().Zelle(r, 6)})
                .toInt() == 1) {
          w.SetMarkiert(r, true);
          gewaehlt = w.Tabelle().Zelle(r, 2);
        }
      w.AuswahlUebernehmen();
    });
    // Yes to reading only the current section, OK to the report.
    kibtest::DialogScript script({mrYes, mrOk});
    f.Aktion(u"Action_ZenrolImport"_s)->trigger();
    chooser.restore();
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(Text(script.shown()[0]), u"Nur Kurse des aktuellen Abschnitts einlesen?"_s);
    const kib::TaskDialogSpec& bericht = script.shown()[1];
    EXPECT_EQ(bericht.title, u"Kursdatenimport"_s);
    EXPECT_EQ(bericht.instruction, u"Kursdatenimport aus Zenrol:"_s);
    // The one chosen course may be counted as either unchanged or changed.
    EXPECT_TRUE(bericht.content == u" - Ohne Änderungen: 1"_s || bericht.content == u" - Änderungen: 1"_s)
        << bericht.content.toStdString();
  });
  EXPECT_FALSE(gewaehlt.isEmpty());
  EXPECT_EQ(Wert(u"SELECT COUNT(*) FROM Kurse"_s).toInt(), vorher);
  // No course was added, and the chosen course carries a Zenrol link.
  EXPECT_GT(Wert(u"SELECT IFNULL(RK_ID, 0) FROM Kurse WHERE KurzBez = ?1"_s, {gewaehlt}).toInt(), 0);
  EXPECT_TRUE(IsZenrolDBConnected());
}

// "Kurse verwalten" runs from its key.
TEST_F(KursVerwaltungDemo, OpensFromItsKey) {
  bool offen = false;
  kibtest::ModalHandler<TFKurse> administration([&](TFKurse&) { offen = true; });
  // The main window is made active so the key reaches its shortcut.
  QApplication::setActiveWindow(fKib);
  fKib->activateWindow();
  QCoreApplication::processEvents();
  // Ctrl+Alt+K.
  QTest::keyClick(fKib, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(offen);
}

// Leaving an empty "Zusatzkraft" of a row in edit keeps it empty; it does
// not become the first teacher of the list.
TEST_F(KursVerwaltungDemo, TabbingThroughAnEmptyAdditionalTeacherKeepsItEmpty) {
  const int id = Wert(u"SELECT MIN(ID) FROM Kurse WHERE KursArt = 'WP' AND IFNULL(Zusatzkraft, '') = ''"_s).toInt();
  const QString name = Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {id}).toString();
  Verwalte([&](TFKurse& f) {
    GeheZu(f, name);
    auto* box = qobject_cast<QComboBox*>(f.PanelFeld(u"Zusatzkraft"_s));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->currentText(), QString());
    // Focus goes to the editor before edit mode starts, and Tab and editingFinished then follow as
    // when leaving the field.
    box->lineEdit()->setFocus();
    QCoreApplication::processEvents();
    f.Aktion(u"Navigator_edit"_s)->trigger();
    ASSERT_EQ(q().state(), kib::Dataset::dsEdit);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(box->lineEdit(), &tab);
    // Invoked directly, so the handler for a finished edit runs here.
    QMetaObject::invokeMethod(box->lineEdit(), "editingFinished");
    QCoreApplication::processEvents();
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_TRUE(q().value(u"Zusatzkraft"_s).toString().isEmpty());
    // A typed prefix is completed to the teacher's code.
    const QString lehrer = KibDat.dicLehrer.first().Kuerzel;
    // Lower-case input shows that completion ignores case.
    box->lineEdit()->setText(lehrer.toLower());
    QMetaObject::invokeMethod(box->lineEdit(), "editingFinished");
    EXPECT_EQ(q().value(u"Zusatzkraft"_s).toString(), lehrer);
    kibtest::DialogScript script;
    // Cancel drops the edit, so the stored field stays empty, as checked after the window closes.
    f.Aktion(u"Navigator_cancel"_s)->trigger();
  });
  EXPECT_TRUE(Wert(u"SELECT IFNULL(Zusatzkraft, '') FROM Kurse WHERE ID = ?1"_s, {id}).toString().isEmpty());
}

// Closing with a course row in edit asks: "Aktion abbrechen" keeps the
// window and the edit, "Daten speichern" stores it and closes.
TEST_F(KursVerwaltungDemo, ClosingWithAPendingEditAsks) {
  const int id = Wert(u"SELECT MIN(ID) FROM Kurse WHERE KursArt = 'WP'"_s).toInt();
  const QString name = Wert(u"SELECT KurzBez FROM Kurse WHERE ID = ?1"_s, {id}).toString();
  Verwalte([&](TFKurse& f) {
    GeheZu(f, name);
    auto* ort = qobject_cast<QLineEdit*>(f.PanelFeld(u"Ort"_s));
    ASSERT_NE(ort, nullptr);
    ort->setText(u"Raum 12"_s);
    // setText does not emit textEdited, so it is emitted here to put the row into edit.
    emit ort->textEdited(ort->text());
    ASSERT_EQ(q().state(), kib::Dataset::dsEdit);
    {
      // Answer 102 keeps the window: close() returns false and the row stays in edit.
      kibtest::DialogScript script({102});
      EXPECT_FALSE(f.close());
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction, u"Der Datensatz wird zurzeit bearbeitet"_s);
    }
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(q().state(), kib::Dataset::dsEdit);
    {
      // Answer 101 stores the row and lets the window close.
      kibtest::DialogScript script({101});
      EXPECT_TRUE(f.close());
    }
  });
  EXPECT_EQ(Wert(u"SELECT Ort FROM Kurse WHERE ID = ?1"_s, {id}).toString(), u"Raum 12"_s);
}

TEST_F(KursVerwaltungDemo, ExcelExportWritesTheGridWithItsHeader) {
  Verwalte([&](TFKurse& f) {
    kibtest::DialogScript script({mrOk});
    f.Aktion(u"Action_ExcelExport"_s)->trigger();
    // The workbook is written to TempPath as Kurse.xlsx.
    const QString datei = KibDat.TempPath + u"Kurse.xlsx"_s;
    ASSERT_TRUE(QFile::exists(datei));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(Text(script.shown()[0]), u"Daten wurden nach <"_s + datei + u"> exportiert!\rMS-Excel - Format"_s);
    // Only where unzip exists: the workbook's shared strings are read to find the column headers.
    if (!QStandardPaths::findExecutable(u"unzip"_s).isEmpty()) {
      QProcess unzip;
      unzip.start(u"unzip"_s, {u"-p"_s, datei, u"xl/sharedStrings.xml"_s});
      ASSERT_TRUE(unzip.waitForFinished());
      const QString texte = QString::fromUtf8(unzip.readAllStandardOutput());
      for (const char* kopf : {"Kurs-Bez.", "Kurs-Leit.", "Auf Zeugnis"}) EXPECT_TRUE(texte.contains(kopf)) << kopf;
    }
  });
}

TEST_F(KursVerwaltungDemo, DeleteAllRemovesOnlyTheProfilesCoursesAndChoices) {
  KibDat.BenutzerDaten.B_ZenrolAdmin = true;
  // Counts of the other kinds taken first, so the delete can be shown to touch only WP rows and
  // their choices.
  const int andere = Wert(u"SELECT COUNT(*) FROM Kurse WHERE KursArt <> 'WP'"_s).toInt();
  ASSERT_GT(andere, 0);
  ASSERT_GT(Wert(u"SELECT COUNT(*) FROM Kurse WHERE KursArt = 'WP'"_s).toInt(), 0);
  const int andereWahlen = Wert(u"SELECT COUNT(*) FROM KursWahlen WHERE KursArt <> 'WP'"_s).toInt();
  bool reOpen = false;
  Verwalte([&](TFKurse& f) {
    kibtest::DialogScript script({mrYes});
    f.Aktion(u"Action_AlleKurseloeschen"_s)->trigger();
    ASSERT_GE(script.shown().size(), 1);
    EXPECT_EQ(Text(script.shown()[0]), u"Sollen alle Kurse und alle Kurswahlen dieses Profils gelöscht werden?"_s);
    // Read while the window is still open; the test expects it to be set after deleting.
    reOpen = f.ReOpenDB;
    EXPECT_EQ(f.asgKurse()->rowCount(), 0);
  });
  EXPECT_TRUE(reOpen);
  EXPECT_EQ(Wert(u"SELECT COUNT(*) FROM Kurse WHERE KursArt = 'WP'"_s).toInt(), 0);
  EXPECT_EQ(Wert(u"SELECT COUNT(*) FROM Kurse"_s).toInt(), andere);
  EXPECT_EQ(Wert(u"SELECT COUNT(*) FROM KursWahlen WHERE KursArt = 'WP'"_s).toInt(), 0);
  EXPECT_EQ(Wert(u"SELECT COUNT(*) FROM KursWahlen"_s).toInt(), andereWahlen);
  // The main window's choices grid was reloaded and is now empty.
  EXPECT_EQ(fKib->KursWahlenGrid()->rowCount(), 0) << "the main window reloaded its choices";
}

TEST_F(KursVerwaltungDemo, ZenrolIsRefusedInPlanningModeAndTheProgramsConnectionStays) {
  ASSERT_TRUE(IsZenrolDBConnected());
  int geoeffnet = 0;
  // Counts the reconciliation window's openings without running it.
  kibtest::ModalHandler<TFZenrolAbgleich> reconciliation([&](TFZenrolAbgleich&) { ++geoeffnet; });
  Verwalte([&](TFKurse& f) {
    f.Aktion(u"Action_ZenrolAbgleich"_s)->trigger();
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_TRUE(IsZenrolDBConnected()) << "the program's connection stays open";
  });
  reconciliation.restore();
  EXPECT_TRUE(IsZenrolDBConnected()) << "closing the window leaves Zenrol open";

  // Second part: disconnected and in planning mode, the action must only show its message and must
  // not connect.
  CloseZenrolDB();
  KibDat.SchulDaten.PlanungsModus = true;
  Verwalte([&](TFKurse& f) {
    kibtest::DialogScript script({mrOk});
    f.Aktion(u"Action_ZenrolAbgleich"_s)->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(Text(script.shown()[0]), u"Im Planungsmodus ist der Zenrol-Abgleich nicht verfügbar!"_s);
    EXPECT_FALSE(IsZenrolDBConnected());
  });
  // Planning mode is turned off again for the tests that follow.
  KibDat.SchulDaten.PlanungsModus = false;
}

namespace {

struct Aufnahme : kibtest::StubActionWindow {
  // Records the steps the action takes around the window.
  bool IsEditMode(bool) override { return bearbeitet; }
  void InitListenUndAnsicht() override { schritte << u"Listen"_s; }
  void KursWahlenNeuLaden() override { schritte << u"NeuLaden"_s; }
  bool bearbeitet = false;
  QStringList schritte;
};

}  // namespace

TEST(KursVerwaltungAktion, ReloadsOrRefreshesAfterTheWindow) {
  const struct {
    bool bearbeitet, reOpen;
    const char* schritte;
  } faelle[] = {{true, false, ""}, {false, false, "Listen,Grid"}, {false, true, "Listen,NeuLaden"}};
  for (const auto& f : faelle) {
    Aufnahme fenster;
    fenster.bearbeitet = f.bearbeitet;
    bool geoeffnet = false;
    // KursVerwaltung receives the window, a grid refresh callback and the window opener, whose
    // result decides between refresh and reload.
    KursVerwaltung(
        fenster, [&] { fenster.schritte << u"Grid"_s; },
        [&] {
          geoeffnet = true;
          return f.reOpen;
        });
    // The opener runs only outside edit mode.
    EXPECT_EQ(geoeffnet, !f.bearbeitet);
    EXPECT_EQ(fenster.schritte.join(u','), QString::fromUtf8(f.schritte));
  }
}
