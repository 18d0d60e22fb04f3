// The teaching-assignment window on the tiny demo school: the start hint,
// the matrix with its cells, sums and hints, the filters through the
// choosers, the side grids, the reload and the stored window state.
#include <QMenu>
#include <functional>

#include "teaching/gui/actions/LessonEditActions.h"
#include "teaching/gui/actions/LessonFileActions.h"
#include "tests/teaching/gui/DemoUVFixture.h"
#include "ui/WindowActions.h"

using namespace uvtest;
using namespace Qt::Literals::StringLiterals;

TEST_F(DemoUV, FirstOpeningWithoutAChoiceShowsEverythingWithoutAHint) {
  // Because the script has no scripted answers, any dialog the window shows makes the test fail.
  kibtest::DialogScript script;  // any dialog fails the test
  ShowUV(dm);
  TFUV* w = FUV();
  ASSERT_TRUE(w);
  EXPECT_TRUE(script.shown().isEmpty());
  EXPECT_EQ(w->windowTitle(), "Unterrichtsverteilung");
  QString alleFaecher;
  // An empty stored choice becomes every subject, each followed by ';', and one ';'-ended entry
  // per class.
  for (const tFach& f : KibDat.lstFaecher) alleFaecher += f.FachKrz + ";";
  EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, alleFaecher);
  EXPECT_EQ(KibDat.UVParameter.SichtbareKlassen.count(';'), KibDat.dicKlassen.size());
  for (const QString& key : w->Matrix()->columnKeys()) EXPECT_FALSE(w->Matrix()->isColumnHidden(key));
  EXPECT_EQ(w->Matrix()->headerText("Kl."), "Kl.");
  // Matrix row 0 is the sum row. This is why the row count further down starts at row 1.
  EXPECT_EQ(w->Matrix()->cellText(0, "Kl."), "Sum.");
  QStringList ribbon;
  for (int i = 0; i < w->Ribbon()->count(); ++i) ribbon << w->Ribbon()->tabText(i);
  EXPECT_EQ(ribbon, QStringList({"Datei", "Bearbeiten", "Anzeige", "Zenrol"}));

  // The next opening only brings the window to the front.
  ShowUV(dm);
  // The same pointer shows that no second window was created.
  EXPECT_EQ(FUV(), w);
}

// The start hint comes only when the stored choice leaves the matrix without
// a class or a subject, and then in front of the window it belongs to.
TEST_F(DemoUV, StartHintOnlyForAnEmptyMatrix) {
  const struct {
    const char* faecher;
    const char* klassen;
    bool hinweis;
  } faelle[] = {
      {"D;E;", "5a;", false},
      {"D;", "", false},
      {"", "9z;", true},  // a class of an earlier year
      {"QQ;", "5a;", true},
  };
  // Each case stores its choice before the window opens. The script answers mrOk to the start hint
  // when one comes.
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.faecher) + " / " + f.klassen);
    KibDat.UVParameter.SichtbareFaecher = f.faecher;
    KibDat.UVParameter.SichtbareKlassen = f.klassen;
    kibtest::DialogScript script({mrOk});
    ShowUV(dm);
    TFUV* w = FUV();
    ASSERT_TRUE(w);
    if (f.hinweis) {
      ASSERT_EQ(script.shown().size(), 1);
      // The hint is parented to the window it belongs to, not to the application.
      EXPECT_EQ(script.shown()[0].parent, w);
      EXPECT_EQ(script.shown()[0].title, "Unterrichtsverteilung");
      EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Es wurden noch keine Fächer / Klassen ausgewählt."));
      EXPECT_EQ(script.shown()[0].content,
                QString::fromUtf8("Wählen Sie die Fächer / Klassen bzw. die Stundentafel die angezeigt werden sollen "
                                  "(siehe Registerseite \"Anzeige\")."));
      // The hint also switches the ribbon to the "Anzeige" tab, where the choosers are.
      EXPECT_EQ(w->Ribbon()->tabText(w->Ribbon()->currentIndex()), "Anzeige");
    } else {
      EXPECT_TRUE(script.shown().isEmpty());
    }
    // An empty choice becomes everything shown, a stored one stays.
    if (*f.faecher) {
      EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, f.faecher);
    }
    EXPECT_FALSE(KibDat.UVParameter.SichtbareFaecher.isEmpty());
    EXPECT_FALSE(KibDat.UVParameter.SichtbareKlassen.isEmpty());
    // Events are processed after closing so that the window is gone and the next case's ShowUV
    // opens a new one.
    CloseUV();
    QCoreApplication::processEvents();
  }
}

TEST_F(DemoUV, CellsSumsHintAndSideGridsOfClass5a) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  // The cell lists each lesson as its kind, teacher, hours and course kind. A second teacher
  // follows with their own hours.
  EXPECT_EQ(w->ZellenText("5a", "D"), "K: MEI (4) PUK, SCH (2)");
  EXPECT_EQ(w->ZellenText("5a", "E"), "K: SCH (3) PUK");
  // The sum is 7 because D has 4 hours and E has 3. The 2 comes from SCH's extra hours in D.
  EXPECT_EQ(w->KlassenSumme("5a"), "7/2");
  // A class without lessons shows "-/-" rather than zeros.
  EXPECT_EQ(w->KlassenSumme("5b"), "-/-");
  // Matrix columns are keyed "F" plus the subject ID.
  EXPECT_TRUE(w->Matrix()->isColumnHidden("F" + QString::number(GetFachIDByKrz("M"))));

  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  EXPECT_EQ(w->UnterrichtPanel()->title(), "Unterricht: Klasse: 5a / Fach: D");
  ASSERT_EQ(w->UnterrichtGrid()->rowCount(), 1);
  EXPECT_EQ(w->UnterrichtGrid()->cellText(0, "LK"), "MEI");
  EXPECT_EQ(w->UnterrichtGrid()->cellText(0, "ZWS."), "2");
  // With true, the call yields the lstUV index of the lesson under the current cell, or -1 with a
  // message built from the text.
  const int pos = AktuellerUnterricht(*w, true, "Bearbeitung nicht möglich");
  ASSERT_GE(pos, 0);
  EXPECT_EQ(KibDat.lstUV[pos].Fach_ID, d);
  // The teacher grid lists the accounts of both teachers of the lesson.
  QStringList konten;
  for (int r = 0; r < w->LehrerGrid()->rowCount(); ++r) konten << w->LehrerGrid()->cellText(r, "Konto");
  EXPECT_TRUE(konten.contains("MEI"));
  EXPECT_TRUE(konten.contains("SCH"));
  // The panel title starts with whichever of the two teachers is current in the grid.
  EXPECT_TRUE(w->LehrerPanel()->title().startsWith("MEI: ") || w->LehrerPanel()->title().startsWith("SCH: "))
      << w->LehrerPanel()->title().toStdString();
  EXPECT_TRUE(w->LehrerPanel()->title().contains(" - S/I: "));
  EXPECT_TRUE(w->ZellenHint("5a", "D").startsWith("Klasse    : 5a - "));
  EXPECT_FALSE(w->SchuelerPanel()->isVisibleTo(w));

  // A second equal lesson, then "Aktualisieren" (F9).
  dm.conKib.execute(
      "INSERT INTO UV (Art, Klasse, FachLehrer, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, Fach_ID, "
      "Wochenstunden) VALUES ('K', '5a', 'SCH', 'PUK', 'PUK', '+', '-', ?, 3)",
      {e});
  w->Aktion("Action_Reload")->trigger();
  EXPECT_EQ(w->ZellenText("5a", "E"), "K: SCH (3) PUK\nK: SCH (3) PUK");
  EXPECT_TRUE(w->ZellenHint("5a", "E").contains(QString::fromUtf8("\nEinträge  : 2\n")));
  EXPECT_EQ(w->KlassenSumme("5a"), "10/2");
}

TEST_F(DemoUV, CourseLessonsCountInTheSumsWhileHidden) {
  // A class lesson-free cell of a class whose pupils are in a course.
  ASSERT_TRUE(LoadLstUVFromDB(dm, nullptr));
  ASSERT_TRUE(GetLstUVKurse(dm, nullptr));
  const auto kurs = std::find_if(KibDat.lstUV.cbegin(), KibDat.lstUV.cend(),
                                 [](const tUnterricht& u) { return u.Art == 'D' && u.Wochenstunden > 0; });
  ASSERT_NE(kurs, KibDat.lstUV.cend());
  const tUnterricht k = *kurs;
  // Deleting the class lessons of that class and subject leaves only course lessons behind that
  // cell.
  dm.conKib.execute("DELETE FROM UV WHERE Klasse = ? AND Fach_ID = ?", {k.Klasse, k.Fach_ID});
  int ws = 0, zws = 0;
  for (const tUnterricht& u : KibDat.lstUV)
    if (u.Klasse == k.Klasse && u.Fach_ID == k.Fach_ID && u.Art == 'D') {
      // The expected sums add the course lessons' hours, with negative values counted as 0.
      ws += std::max(u.Wochenstunden, 0);
      zws += std::max(u.WochenstdZusatzkraft, 0);
    }
  const QString fach = GetFachKrzByID(k.Fach_ID);
  // Hidden course lessons leave the cell empty but still count in the class and subject sums.
  KibDat.UVParameter.KurseEinblenden = false;
  TFUV* w = Oeffne(fach + ";", k.Klasse + ";");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->ZellenText(k.Klasse, fach), "");
  EXPECT_EQ(w->KlassenSumme(k.Klasse), UVSummenText(ws, zws));
  EXPECT_EQ(w->FachSumme(fach), UVSummenText(ws, zws));

  // Shown, the course lesson is no class lesson for the editing actions.
  KibDat.UVParameter.KurseEinblenden = true;
  // The flag is only read when the matrix is rebuilt, so the matrix is refreshed here.
  w->MatrixAktualisieren();
  EXPECT_TRUE(w->ZellenText(k.Klasse, fach).startsWith("D: "));
  ASSERT_TRUE(w->GeheZuZelle(k.Klasse, fach));
  kibtest::DialogScript script({mrOk});
  // A course lesson is refused when a class lesson is required. The message is "Kein
  // Klassenunterricht - " followed by the given text.
  EXPECT_EQ(AktuellerUnterricht(*w, true, "Bearbeitung nicht möglich"), -1);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
            QString::fromUtf8("Kein Klassenunterricht - Bearbeitung nicht möglich"));
  // Without that requirement, the same cell gives the course lesson's index.
  EXPECT_GE(AktuellerUnterricht(*w, false, QString()), 0);
}

TEST_F(DemoUV, ChoosingSubjectsAndClassesHidesTheOthersAndRecomputesTheSums) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  {
    // The chooser is driven only while waehler lives, so the block limits it to this one action.
    Waehler waehler({"D"});
    w->Aktion("Action_WaehleFaecher")->trigger();
    EXPECT_EQ(waehler.aufrufe, 1);
  }
  EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, "D;");
  EXPECT_TRUE(w->Matrix()->isColumnHidden("F" + QString::number(e)));
  EXPECT_FALSE(w->Matrix()->isColumnHidden("F" + QString::number(d)));
  // With only D shown, 5a's sum is D's 4 hours and SCH's 2 extra hours.
  EXPECT_EQ(w->KlassenSumme("5a"), "4/2");
  {
    Waehler waehler({"5a"});
    w->Aktion("Action_WaehleKlassen")->trigger();
  }
  EXPECT_EQ(KibDat.UVParameter.SichtbareKlassen, "5a;");
  EXPECT_EQ(w->FachSumme("D"), "4/2");
  int sichtbar = 0;
  // Row 0 is the sum row, so counting starts at row 1.
  for (int r = 1; r < w->Matrix()->rowCount(); ++r) sichtbar += w->Matrix()->isRowHidden(r) ? 0 : 1;
  EXPECT_EQ(sichtbar, 1);

  // The subjects of the lessons of the shown classes, in list order: the
  // class lessons D and E of 5a first, then those of its course lessons.
  w->Aktion("Action_WaehleFaecherMitUnterricht")->trigger();
  EXPECT_TRUE(KibDat.UVParameter.SichtbareFaecher.startsWith("D;E;"))
      << KibDat.UVParameter.SichtbareFaecher.toStdString();
  EXPECT_FALSE(w->Matrix()->isColumnHidden("F" + QString::number(e)));

  // Without any lesson in the shown classes the filter stays.
  dm.conKib.exec("DELETE FROM UV WHERE Klasse = '5a'; UPDATE KursWahlen SET ZW = NULL WHERE Klasse = '5a'");
  Neuladen(*w);
  const QString vorher = KibDat.UVParameter.SichtbareFaecher;
  kibtest::DialogScript script({mrOk});
  w->Aktion("Action_WaehleFaecherMitUnterricht")->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content,
            QString::fromUtf8("Keine Fächer mit Klassenunterricht in den angezeigten Klassen gefunden!"));
  // When nothing is found, the message is shown and the earlier filter stays untouched.
  EXPECT_EQ(KibDat.UVParameter.SichtbareFaecher, vorher);
  EXPECT_EQ(w->KlassenSumme("5a"), "-/-");
}

TEST_F(DemoUV, WindowStateIsRestoredAtTheNextOpening) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  w->resize(700, 600);  // fits the test screen, so it comes back as it was
  w->Ribbon()->setCurrentIndex(3);
  w->LehrerGrid()->sortBy("Kl.", Qt::DescendingOrder);
  w->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(FUV());
  EXPECT_EQ(KibDat.UVFenster.W, 700);
  EXPECT_EQ(KibDat.UVFenster.H, 600);
  EXPECT_EQ(KibDat.UVFenster.MenueSeite, 3);
  // The teacher grid's sort is stored as "column|D" for descending.
  EXPECT_EQ(KibDat.UVFenster.asgSortSettings[1], "Kl.|D");

  w = Oeffne();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width(), 700);
  EXPECT_EQ(w->height(), 600);
  EXPECT_EQ(w->Ribbon()->currentIndex(), 3);
  EXPECT_EQ(w->LehrerGrid()->sortState(), "Kl.|D");
}

TEST_F(DemoUV, ActionsHaveTheirCaptionsShortcutsAndState) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  const struct {
    const char* name;
    const char* caption;
    const char* keys;
    bool aktiv;
  } cases[] = {
      {"Action_AddUnterricht", "Unterricht aufnehmen", "Ctrl+N, Ins", true},
      {"Action_EditUnterricht", "Unterricht bearbeiten", "Ctrl+B, F2", true},
      {"Action_DeleteUnterricht", "Unterricht löschen", "Ctrl+L, Del", true},
      {"Action_AddUnterrichtFromSchueler", "Unterricht übernehmen von Schüler", "Ctrl+Alt+N", true},
      {"Action_CopyUnterricht", "Unterricht kopieren", "Ctrl+Alt+C", true},
      {"Action_PasteUnterricht", "Unterrichtskopie einfügen", "Ctrl+Alt+V, F12", true},
      {"Action_WaehleStundentafel", "Stundentafel wählen", "Ctrl+T", true},
      {"Action_ParameterIO", "Einstellungen", "Ctrl+E", true},
      {"Action_WaehleFaecher", "Fächer wählen", "Ctrl+F", true},
      {"Action_WaehleFaecherMitUnterricht", "Fächer mit Klassenunterricht ", "Ctrl+Alt+F", true},
      {"Action_WaehleKlassen", "Klassen wählen", "Ctrl+K", true},
      {"Action_Reload", "Aktualisieren", "F9", true},
      {"Action_Print", "Drucken", "Ctrl+P", true},
      {"Action_SyncUnterrichtMitZenrol", "Unterricht mit Zenrol abgleichen", "Ctrl+A", true},
      {"Action_SyncUVMitZenrol", "Unterrichtsverteilung mit Zenrol abgleichen", "Ctrl+U", true},
      {"Action_Unterricht2ZenrolSchueler", "Unterricht auf markierte Schüler übertragen", "", true},
      {"Action_UVKlasse2ZenrolSchueler", "Unterrichtsverteilung der Klasse auf markierte Schüler übertragen", "", true},
      {"Action_ZeigeKlassenUVUnterschiede", "Unterschiede Klassen-UV <-> Zenrol", "Alt+U", true},
      {"Action_ExportUVStandard", "Standard Export", "Ctrl+X", true},
  };
  for (const auto& c : cases) {
    QAction* a = w->Aktion(c.name);
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
    QStringList keys;
    // Each shortcut is written in portable text, and the list is joined with ", " to match the
    // table.
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
    EXPECT_EQ(keys.join(", "), c.keys) << c.name;
    EXPECT_EQ(a->isEnabled(), c.aktiv) << c.name;
  }
  // F11 closes the window.
  QTest::keyClick(w, Qt::Key_F11);
  QCoreApplication::processEvents();
  EXPECT_FALSE(FUV());
}

// The window's table gives no key twice, and its context menu keeps its
// order, separators and two submenus.
TEST_F(DemoUV, NoKeyTwiceAndTheContextMenuInItsOrder) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  // The check is that no two actions share a shortcut.
  EXPECT_TRUE(w->Actions().KeyCollisions().isEmpty());
  auto* kontext = w->findChild<QMenu*>(u"KontextMenue"_s, Qt::FindDirectChildrenOnly);
  ASSERT_NE(kontext, nullptr);
  // A std::function is needed so that the lambda can call itself through the captured reference
  // for submenus.
  std::function<QString(const QMenu*)> beschreibe = [&](const QMenu* m) {
    QStringList eintraege;
    for (QAction* a : m->actions())
      eintraege << (a->isSeparator() ? u"-"_s
                    : a->menu()      ? a->text() + u" [ "_s + beschreibe(a->menu()) + u" ]"_s
                                     : a->objectName());
    return eintraege.join(u" "_s);
  };
  EXPECT_EQ(beschreibe(kontext),
            "Action_AddUnterricht Action_EditUnterricht Action_DeleteUnterricht Action_AddUnterrichtFromSchueler - "
            "Action_CopyUnterricht Action_PasteUnterricht Action_CopyUVKlasse - Action_DeleteUV Action_DeleteUVKlasse "
            "Action_DeleteUVFach - Action_WaehleFaecher Action_WaehleFaecherMitUnterricht Action_WaehleKlassen "
            "Action_WaehleStundentafel - Import / Export [ Action_ImportUVZenrol Action_ImportUVSchnittstelleZenrol "
            "Action_ImportUVUntis - Action_ExportUVExcel Action_ExportUVStandard Action_ExportUVSchnittstelleZenrol "
            "Action_ExportUVUntis ] Abgleich [ Action_SyncUnterrichtMitZenrol Action_SyncUVMitZenrol "
            "Action_Unterricht2ZenrolSchueler Action_UVKlasse2ZenrolSchueler Action_ZeigeKlassenUVUnterschiede ] - "
            "Action_Reload Action_ParameterIO Action_Print Action_Close");
}
