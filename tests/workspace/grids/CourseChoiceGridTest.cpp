// The course-choice grid and the course overview driven as a user drives
// them, on the small planning file: an entry is checked when its cell is
// left, stored when the row is left, counted at once in the overview and
// protocolled.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <functional>

#include "tests/support/ModalScript.h"
#include "tests/workspace/grids/CourseChoiceGridFixture.h"
#include "workspace/actions/CourseChoiceActions.h"

using namespace kwtest;

namespace {

QString Feld(kib::SqlDb& db, int id, const char* feld) {
  return db.scalar(QStringLiteral("SELECT IFNULL(%1, '') FROM KursWahlen WHERE ID = ?1").arg(feld), {id}).toString();
}

}  // namespace

// "1", "2", "3" in "Zuw." take the row's wish of that number: stored as
// the course's ID, counted in the overview's "Zuw." at once; an empty wish
// leaves the assignment empty.
TEST_F(KWFenster, NumberInAssignmentTakesThatWish) {
  struct Fall {
    int id;
    const char* eingabe;
    const char* zwGespeichert;
    const char* frZuw;  // overview "Zuw." of FR afterwards
  };
  const Fall faelle[] = {{7, "2", "6", "1"}, {6, "2", "", "0"}, {6, "1", "6", "1"}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.eingabe) + " in row " + std::to_string(f.id));
    ASSERT_EQ(Zaehler("FR", "ZW"), "0");
    kibtest::DialogScript script;  // no message expected
    const int r = Zeile(f.id);
    ASSERT_TRUE(Tippe(r, "ZW", f.eingabe));
    ASSERT_TRUE(wahlen->SaveEdit());
    EXPECT_EQ(Feld(db(), f.id, "ZW"), f.zwGespeichert);
    EXPECT_EQ(Zaehler("FR", "ZW"), f.frZuw);
    // The booked counters are those of a full recount.
    const QString gebucht = Zaehler("FR", "ZW");
    uebersicht->asgKursUebersichtFuellen();
    EXPECT_EQ(Zaehler("FR", "ZW"), gebucht);
    // Back to the start for the next case.
    db().exec("UPDATE KursWahlen SET ZW = 7 WHERE ID = 7; UPDATE KursWahlen SET ZW = NULL WHERE ID = 6");
    wahlen->adgKursWahlenRefresh(true);
    uebersicht->asgKursUebersichtFuellen();
  }
  EXPECT_TRUE(Protokoll().size() >= 2);
}

// A course wished twice is refused with its message; the cell's editor
// stays open and empty, and nothing is written.
TEST_F(KWFenster, DoubledWishIsRefusedAndEmptiesTheEditor) {
  const int r = Zeile(6);
  kibtest::DialogScript script({mrOk});
  ASSERT_TRUE(Tippe(r, "W2", "FR"));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Der Kurs 'FR' wurde doppelt gewünscht!"));
  QLineEdit* e = OffenerEditor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), "");
  EXPECT_EQ(dm.qryKursWahlen.state(), kib::Dataset::dsBrowse);
  EXPECT_EQ(Feld(db(), 6, "W2"), "");
}

// A fixed record offers no editor in any column, while its "Fix." cell
// still toggles the fixing (stored and protocolled).
TEST_F(KWFenster, FixedRowAcceptsNoEditButToggles) {
  const int r = Zeile(2);
  for (const char* key : {"W1", "W2", "ZW", "No"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(Tippe(r, key, "FR"));
  }
  // A click into the check box of "Fix.".
  kibtest::ClickCell(kw()->view(), kw()->viewRowOf(r), kw()->columnIndex("Fx"));
  Verarbeite();
  EXPECT_EQ(Feld(db(), 2, "Fixiert"), "-");
  EXPECT_TRUE(Protokoll().last().startsWith("Kurswahl fixieren/defixieren: "));
  ASSERT_TRUE(Tippe(Zeile(2), "W2", "FR"));
  EXPECT_TRUE(wahlen->SaveEdit());
  EXPECT_EQ(Feld(db(), 2, "W2"), "6");
}

// "Kursart" is edited only where the assigned course is a DK course; the
// entry is upper-cased, anything but E and G refused; the protocol line is
// written once the row is stored, and an edit dropped with Esc leaves none.
TEST_F(KWFenster, CourseKindOnlyForDKAndProtocolAfterThePost) {
  EXPECT_FALSE(Tippe(Zeile(1), "KA", "E"));  // Bio-1 is no DK course
  const int r = Zeile(3);                    // M-E (DK), stored "G"
  {
    kibtest::DialogScript script;
    ASSERT_TRUE(Tippe(r, "KA", "X"));
    ASSERT_NE(OffenerEditor(), nullptr);
    EXPECT_EQ(OffenerEditor()->text(), "X");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(OffenerEditor(), &esc);
    Verarbeite();
  }
  ASSERT_TRUE(Tippe(r, "KA", "e"));
  EXPECT_EQ(Protokoll().size(), 0);  // not before the row is stored
  wahlen->CancelEdit();
  EXPECT_EQ(Feld(db(), 3, "KursArt"), "G");
  EXPECT_EQ(Protokoll().size(), 0);

  ASSERT_TRUE(Tippe(r, "KA", "e"));
  ASSERT_TRUE(wahlen->SaveEdit());
  EXPECT_EQ(Feld(db(), 3, "KursArt"), "E");
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_EQ(Protokoll().last(), U("Kurswahlen: Kursartänderung: 6b, Özdemir, Ida: G -> E"));
}

// A grade typed for an AGGT course is stored in that kind's form.
TEST_F(KWFenster, GradeOfAnAGGTCourse) {
  ASSERT_TRUE(Tippe(Zeile(7), "No", "1"));
  ASSERT_TRUE(wahlen->SaveEdit());
  EXPECT_EQ(Feld(db(), 7, "Note"), "E1");
  EXPECT_EQ(Protokoll().last(), U("Kurswahlen: Notenänderung: 5a, Müller, Max: -> E1"));
  // Without the right to change grades the cell is not editable.
  KibDat.BenutzerDaten.B_InternAdmin = false;
  EXPECT_FALSE(Tippe(Zeile(1), "No", "2"));
}

// A surname that looks like markup is shown in the filter label as it is
// written, not as a red heading.
TEST_F(KWFenster, FilterLabelShowsDataAsText) {
  const QString name = "<h1 style=\"color:red\">GROSS</h1>";
  db().execute("UPDATE KursWahlen SET Nachname = ? WHERE ID = 6", {name});
  ASSERT_TRUE(wahlen->OpenDBKursWahlen());
  ASSERT_TRUE(wahlen->FilterNachZelle(Zeile(6), "Nachname"));
  EXPECT_TRUE(wahlen->LFilter()->text().contains(name)) << wahlen->LFilter()->text().toStdString();
  EXPECT_EQ(wahlen->LFilter()->textFormat(), Qt::PlainText);
  EXPECT_EQ(GezeigteIDs(), QStringList{"6"});
}

// The change time, stored as ISO text, is shown and exported as a German
// one, also after the query was opened again; the grid's data keep it.
TEST_F(KWFenster, TheChangeTimeIsShownAsAGermanDate) {
  const QString key = U("lÄ");
  auto gezeigt = [this, &key] {
    const int row = Zeile(7);
    return kw()->view()->model()->index(kw()->viewRowOf(row), kw()->columnIndex(key)).data().toString();
  };
  EXPECT_EQ(gezeigt(), "01.02.2026 09:30:00");
  EXPECT_EQ(kw()->cellText(Zeile(7), key), "2026-02-01 09:30:00");
  ASSERT_TRUE(wahlen->FilterNachZelle(Zeile(7), U("letzte Änderung")));
  EXPECT_EQ(gezeigt(), "01.02.2026 09:30:00");

  const kib::GridTable tabelle = kw()->snapshot();
  int spalte = 0;
  while (spalte < tabelle.columnCount() && tabelle.text(spalte, 0) != U("letzte Änderung")) ++spalte;
  ASSERT_LT(spalte, tabelle.columnCount());
  EXPECT_TRUE(tabelle.dateColumns.value(spalte));
  EXPECT_EQ(tabelle.text(spalte, 1), "01.02.2026 09:30:00");
}

// Filter by the current cell: the label, the rows, and the label's double
// click that clears it; a class with an apostrophe filters like any other.
TEST_F(KWFenster, FilterByTheCurrentCell) {
  struct Fall {
    int id;
    const char* header;
    const char* label;
    const char* ids;
  };
  const Fall faelle[] = {
      {7, "1. W.", "Filter: 1. Wunsch = ohne", "5,7"},
      {1, "Kl.", "Filter: Klasse =  5a", "1,7,2"},
      {6, "Kl.", "Filter: Klasse =  O'Neil", "6"},
      {6, "1. W.", "Filter: 1. Wunsch = FR", "6"},
      {7, "letzte Änderung", "Filter: letzte Änderung >=  01.02.2026 09:30:00", "7"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.label);
    ASSERT_TRUE(wahlen->FilterNachZelle(Zeile(f.id), U(f.header)));
    EXPECT_EQ(wahlen->LFilter()->text(), U(f.label));
    EXPECT_TRUE(wahlen->LFilter()->isVisibleTo(wahlen.get()));
    QStringList erwartet = QString(f.ids).split(',');
    QStringList gezeigt = GezeigteIDs();
    erwartet.sort();
    gezeigt.sort();
    EXPECT_EQ(gezeigt, erwartet);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(wahlen->LFilter(), &dbl);
    Verarbeite();
    EXPECT_FALSE(wahlen->LFilter()->isVisibleTo(wahlen.get()));
    EXPECT_EQ(kw()->rowCount(), 8);
  }
  // F12 takes the current cell.
  kw()->setCurrentCell(Zeile(7), "W1");
  wahlen->actFilterKursWahlen()->trigger();
  EXPECT_EQ(wahlen->LFilter()->text(), "Filter: 1. Wunsch = ohne");
  wahlen->actFilterLoeschen()->trigger();
  EXPECT_EQ(kw()->rowCount(), 8);
  // A column without a rule leaves the filter in force.
  ASSERT_TRUE(wahlen->FilterNachZelle(Zeile(6), "Kl."));
  EXPECT_FALSE(wahlen->FilterNachZelle(0, "ID"));
  EXPECT_EQ(wahlen->LFilter()->text(), "Filter: Klasse =  O'Neil");
  EXPECT_EQ(GezeigteIDs(), QStringList{"6"});
}

// A header click sorts by its field (names inside), a second click
// reverses; the change time sorts too.
TEST_F(KWFenster, SortingByHeaderClicks) {
  // Class and surname of the rows shown, in grid order.
  auto folge = [this] {
    QStringList out;
    for (int r = 0; r < kw()->rowCount(); ++r) out << kw()->cellText(r, "K") + "/" + kw()->cellText(r, "N");
    return out;
  };
  // The start order is by class, but no click made it: the first click on
  // "Kl." sorts ascending, the second reverses.
  emit kw()->view()->horizontalHeader()->sectionClicked(kw()->columnIndex("K"));
  Verarbeite();
  EXPECT_EQ(folge().first(), U("5a/Müller"));
  EXPECT_EQ(folge().last(), "O'Neil/Stein");
  ASSERT_TRUE(wahlen->SortiereNach("Kl."));
  EXPECT_EQ(folge(), QStringList({"O'Neil/Stein", "7c/Berg", "6b/Klein", U("6b/Özdemir"), U("6b/Özdemir"),
                                  U("5a/Müller"), U("5a/Müller"), "5a/Schmidt"}));
  ASSERT_TRUE(wahlen->SortiereNach(U("letzte Änderung")));
  const QStringList ids = GezeigteIDs();
  EXPECT_EQ(ids.mid(5), QStringList({"1", "6", "7"}));
  EXPECT_FALSE(wahlen->SortiereNach("gibt es nicht"));
}

// An action while a row is in edit asks first: "Aktion abbrechen" keeps
// the edit, "Daten speichern" stops when a rule refuses the row, and
// "Bearbeiten abbrechen" drops it.
TEST_F(KWFenster, EditGuard) {
  ASSERT_TRUE(Tippe(Zeile(6), "W2", "AG-T"));
  ASSERT_EQ(dm.qryKursWahlen.state(), kib::Dataset::dsEdit);
  {
    kibtest::DialogScript script({102});
    EXPECT_TRUE(wahlen->IsEditMode(true));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, "Kibano");
    EXPECT_EQ(script.shown()[0].instruction, "Der Datensatz wird zurzeit bearbeitet");
    EXPECT_EQ(dm.qryKursWahlen.state(), kib::Dataset::dsEdit);
  }
  {
    // A rule refuses the row: it stays in edit and the action stops.
    auto regel = dm.qryKursWahlen.beforePost;
    dm.qryKursWahlen.beforePost = [](kib::Dataset&) { throw kib::DatasetAbort(); };
    kibtest::DialogScript script({101});
    EXPECT_TRUE(wahlen->IsEditMode(true));
    EXPECT_EQ(dm.qryKursWahlen.state(), kib::Dataset::dsEdit);
    dm.qryKursWahlen.beforePost = regel;
  }
  {
    kibtest::DialogScript script({100});
    EXPECT_FALSE(wahlen->IsEditMode(true));
    EXPECT_EQ(dm.qryKursWahlen.state(), kib::Dataset::dsBrowse);
    EXPECT_EQ(Feld(db(), 6, "W2"), "");
  }
  // Text typed into a cell whose editor is still open is an edit too.
  ASSERT_TRUE(Tippe(Zeile(6), "W2", "AG-T", 0));
  {
    kibtest::DialogScript script({102});
    EXPECT_TRUE(wahlen->IsEditMode(true));
    EXPECT_EQ(dm.qryKursWahlen.state(), kib::Dataset::dsEdit);
  }
}

// The "Note" column is for administrators and users with the see-right
// only, whatever the column choice says; the three name columns always show.
TEST_F(KWFenster, GradeColumnFollowsTheRight) {
  KibDat.sSichtbareKursWahlenSpalten = "Note;1. W.;";
  wahlen->ShowSichtbareKursWahlenSpalten();
  EXPECT_FALSE(kw()->isColumnHidden("No"));
  EXPECT_FALSE(kw()->isColumnHidden("K"));
  EXPECT_TRUE(kw()->isColumnHidden("W2"));
  KibDat.BenutzerDaten.B_InternAdmin = false;
  wahlen->ShowSichtbareKursWahlenSpalten();
  EXPECT_TRUE(kw()->isColumnHidden("No"));
  KibDat.BenutzerDaten.B_UserPrivileges = "21;";
  wahlen->ShowSichtbareKursWahlenSpalten();
  EXPECT_FALSE(kw()->isColumnHidden("No"));
}

// ---------------------------------------------------------------- overview

// Hidden courses have no row; counts as a recount gives them.
TEST_F(KWFenster, OverviewRowsAndCounts) {
  EXPECT_EQ(ku()->rowCount(), 7);
  EXPECT_EQ(Zaehler("Geheim", "W1"), "-");
  EXPECT_EQ(Zaehler("FR", "W1"), "1");
  EXPECT_EQ(Zaehler("FR", "W2"), "1");
  EXPECT_EQ(Zaehler("Bio-1", "ZW"), "1");
  EXPECT_EQ(uebersicht->CbH_2("ZW"), 2);
  EXPECT_EQ(uebersicht->CbH_2("Kursart"), 13);
  EXPECT_EQ(uebersicht->CbH_2("nichts"), -1);
}

// Right-click on a count: the pupils as a list, or the message that there
// are none.
TEST_F(KWFenster, OverviewPupilLists) {
  auto zeile = [this](const QString& kb) {
    for (int r = 0; r < ku()->rowCount(); ++r)
      if (ku()->cellText(r, "KB") == kb) return r;
    return -1;
  };
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_TRUE(uebersicht->ZeigeSchuelerListe(zeile("FR"), "Zuw."));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("FR: Keine Schüler gefunden!"));
  }
  ChooserProtokoll chooser;
  EXPECT_TRUE(uebersicht->ZeigeSchuelerListe(zeile("FR"), "1. W."));
  ASSERT_EQ(chooser.titel.size(), 1);
  EXPECT_EQ(chooser.titel[0], U("FR: Schülerliste"));
  EXPECT_EQ(chooser.zeilen[0], 1);
}

// F11 in the overview filters the course choices by the course cell.
TEST_F(KWFenster, OverviewFiltersTheCourseChoices) {
  auto zeile = [this](const QString& kb) {
    for (int r = 0; r < ku()->rowCount(); ++r)
      if (ku()->cellText(r, "KB") == kb) return r;
    return -1;
  };
  ASSERT_TRUE(uebersicht->FilterKursWahlen(zeile("FR"), "Kursart"));
  EXPECT_EQ(wahlen->LFilter()->text(), "Filter: Kursart = GK");
  EXPECT_EQ(GezeigteIDs(), QStringList{"6"});
  ASSERT_TRUE(uebersicht->FilterKursWahlen(zeile("FR"), "2. W."));
  EXPECT_EQ(GezeigteIDs(), QStringList{"7"});
  // A zero count sets no filter.
  EXPECT_FALSE(uebersicht->FilterKursWahlen(zeile("FR"), "Zuw."));
  EXPECT_EQ(GezeigteIDs(), QStringList{"7"});
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(uebersicht->FilterKursWahlen(zeile("FR"), "Kurs-Leit."));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction.split('\n').size(), 4);
    EXPECT_TRUE(script.shown()[0].instruction.startsWith(U("Zum Filtern müssen Sie die Spalte\n")));
  }
}

// After a random sequence of edits, new rows, deletions and duplicated
// rows through the grid's query, the overview shows what a full recount
// gives.
TEST_F(KWFenster, LiveCountersEqualARecount) {
  kib::Dataset& q = dm.qryKursWahlen;
  auto zaehler = [this] {
    QStringList out;
    for (int r = 0; r < ku()->rowCount(); ++r) {
      QStringList z;
      for (const char* k : {"#", "ZW", "W1", "W2", "W3"}) z << ku()->cellText(r, k);
      out << z.join('/');
    }
    out.sort();
    return out;
  };
  const QStringList pupilFields = {"Schueler_ID", "Klasse",       "Nachname",   "Vorname",
                                   "Geschlecht",  "Geburtsdatum", "ASDJahrgang"};
  const QString wunsch[] = {"W1", "W2", "W3", "ZW"};
  quint32 seed = 19;
  auto zufall = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<quint32>(n));
  };
  kibtest::DialogScript script;  // the steps below raise no message
  for (int schritt = 0; schritt < 60; ++schritt) {
    SCOPED_TRACE(schritt);
    ASSERT_GT(q.recordCount(), 0);
    q.setRecNo(zufall(q.recordCount()) + 1);
    if (GetKibFeldFlag(q, "Fixiert")) continue;
    const int art = zufall(6);
    if (art <= 2) {
      const int id = zufall(9);  // 0 none, 8 the hidden course
      const QString spalte = wunsch[zufall(4)];
      // A course wished twice is refused by the storage rules: no step of
      // the counters.
      bool doppelt = false;
      for (const QString& w : {QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")})
        if (id > 0 && spalte != u"ZW" && w != spalte && q.value(w).toInt() == id) doppelt = true;
      if (doppelt) continue;
      q.edit();
      q.setValue(spalte, id == 0 ? QVariant() : QVariant(id));
      q.post();
    } else if (art == 3 && q.recordCount() > 3) {
      q.remove();
    } else {
      QVariantList werte;
      for (const QString& f : pupilFields) werte << q.value(f);
      tKursWuensche w;
      GetKursWuenscheFromQuery(w, q);
      q.append();
      for (int i = 0; i < pupilFields.size(); ++i) q.setValue(pupilFields[i], werte[i]);
      if (art == 5) {
        KursWuensche2Query(w, q);  // a duplicated row
      } else {
        q.setValue("W1", zufall(8) + 1);
      }
      q.post();
    }
    Verarbeite();
  }
  const QStringList live = zaehler();
  uebersicht->asgKursUebersichtFuellen();
  EXPECT_EQ(live, zaehler());
  EXPECT_EQ(script.shown().size(), 0);
}

// The visible-column choice: the name columns are not offered and always
// show; the chosen headers become the setting.
TEST_F(KWFenster, VisibleColumnChoice) {
  QStringList angeboten;
  kibtest::ModalHandler<TFAusWahl> chooser([&angeboten](TFAusWahl& w) {
    for (int i = 0; i < w.Tabelle().ListenAnzahl(); ++i) {
      angeboten << w.Tabelle().Eintrag(i);
      const QString h = w.Tabelle().Eintrag(i);
      w.SetMarkiert(i, h == "1. W." || h == "Zuw.");
    }
    w.AuswahlUebernehmen();
  });
  wahlen->SpaltenWaehlen();
  chooser.restore();
  EXPECT_FALSE(angeboten.contains("Nachname"));
  EXPECT_FALSE(angeboten.contains("Kl."));
  EXPECT_TRUE(angeboten.contains(U("letzte Änderung")));
  EXPECT_EQ(KibDat.sSichtbareKursWahlenSpalten, "1. W.;Zuw.;");
  for (const char* k : {"N", "V", "K", "W1", "ZW", "No"}) EXPECT_FALSE(kw()->isColumnHidden(k)) << k;
  for (const char* k : {"G", "W2", "KA", "ID"}) EXPECT_TRUE(kw()->isColumnHidden(k)) << k;
}

// Hints of the overview's cells.
TEST_F(KWFenster, OverviewHints) {
  int fr = -1;
  for (int r = 0; r < ku()->rowCount(); ++r)
    if (ku()->cellText(r, "KB") == "FR") fr = r;
  ASSERT_GE(fr, 0);
  EXPECT_EQ(uebersicht->GridHint(-1, "KB"), U("Klicken Sie hier, um die Spaltenbreiten anzupassen"));
  EXPECT_TRUE(uebersicht->GridHint(fr, "KB").startsWith("Kurs: FR: "));
  EXPECT_EQ(uebersicht->GridHint(fr, "KF"), U("Kursfach: F: Französisch"));
  EXPECT_EQ(uebersicht->GridHint(fr, "W1"), U("Rechtsklick zeigt SchülerListe"));
  EXPECT_EQ(uebersicht->GridHint(fr, "KL"), "Liste aller Kurse");  // empty cell
}

// A zero count is drawn small (size 8) besides invisible; counts above zero
// keep the grid's font size.
TEST_F(KWFenster, ZeroCountsAreDrawnSmall) {
  QAbstractItemModel* m = ku()->view()->model();
  int fr = -1;
  for (int r = 0; r < ku()->rowCount(); ++r)
    if (ku()->cellText(r, "KB") == "FR") fr = r;
  ASSERT_GE(fr, 0);
  struct Fall {
    const char* key;
    bool klein;
  };
  for (const Fall& f : {Fall{"ZW", true}, Fall{"W3", true}, Fall{"W1", false}, Fall{"W2", false}}) {
    SCOPED_TRACE(f.key);
    const QModelIndex i = m->index(ku()->viewRowOf(fr), ku()->columnIndex(f.key));
    const QVariant font = m->data(i, Qt::FontRole);
    const bool klein = font.isValid() && font.value<QFont>().pointSize() == 8;
    EXPECT_EQ(klein, f.klein) << ku()->cellText(fr, f.key).toStdString();
  }
}

// A click on the top-left cell fits the columns of either grid again after
// the user narrowed one.
TEST_F(KWFenster, TopLeftCellFitsTheColumns) {
  struct Fall {
    kib::KibGrid* grid;
    const char* key;
  };
  for (const Fall& f : {Fall{ku(), "KB"}, Fall{kw(), "N"}}) {
    SCOPED_TRACE(f.key);
    QTableView* v = f.grid->view();
    const int spalte = f.grid->columnIndex(f.key);
    ASSERT_GE(spalte, 0);
    const int breit = v->columnWidth(spalte);
    v->setColumnWidth(spalte, 3);
    auto* ecke = v->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(ecke, nullptr);
    ecke->click();
    Verarbeite();
    EXPECT_EQ(v->columnWidth(spalte), breit);
  }
}

// While the course choices are read the window says so; the panel is gone
// once they are shown.
TEST_F(KWFenster, InfoPanelWhileReading) {
  QString text;
  bool sichtbar = false;
  wahlen->NachOeffnen = [&] {
    if (auto* p = wahlen->window()->findChild<QLabel*>("InfoPanelKursWahlen")) {
      text = p->text();
      sichtbar = p->isVisible();
    }
  };
  ASSERT_TRUE(wahlen->OpenDBKursWahlen());
  EXPECT_EQ(text, "Kursdaten werden gelesen ...");
  EXPECT_TRUE(sichtbar);
  auto* p = wahlen->window()->findChild<QLabel*>("InfoPanelKursWahlen");
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->isVisible());
}

// Closing the search leaves the query on the row the search found, so the
// record actions afterwards work on it.
TEST_F(KWFenster, SearchCloseKeepsTheFoundRow) {
  const int stein = Zeile(6);
  ASSERT_GE(stein, 0);
  const int start = stein == 0 ? 1 : 0;
  QTableView* v = kw()->view();
  v->setCurrentIndex(v->model()->index(kw()->viewRowOf(start), kw()->columnIndex("N")));
  Verarbeite();
  wahlen->Suchen();
  kw()->setSearchText("Stein");
  Verarbeite();
  ASSERT_EQ(kw()->currentSourceRow(), stein);
  kw()->setSearchFooterVisible(false);
  QMetaObject::invokeMethod(kw(), "searchFooterClosed");
  Verarbeite();
  EXPECT_EQ(dm.qryKursWahlen.currentRow(), stein);
  EXPECT_EQ(dm.qryKursWahlen.value("ID").toInt(), 6);
}

// A column dragged to another place goes back to its first place when the
// grid is set up again or the wish columns are shown again.
TEST_F(KWFenster, SetUpRestoresTheColumnOrder) {
  struct Fall {
    const char* name;
    kib::KibGrid* grid;
    std::function<void()> aufruf;
  };
  const Fall faelle[] = {
      {"asgKursUebersichtSetUp", ku(), [this] { uebersicht->asgKursUebersichtSetUp(); }},
      {"asgKursUebersichtZeigeSichtbareWunschSpalten", ku(),
       [this] { uebersicht->asgKursUebersichtZeigeSichtbareWunschSpalten(); }},
      {"adgKursWahlenSetUp", kw(), [this] { wahlen->adgKursWahlenSetUp(); }},
      {"OpenDBKursWahlen", kw(), [this] { wahlen->OpenDBKursWahlen(); }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    QHeaderView* h = f.grid->view()->horizontalHeader();
    h->moveSection(0, 3);
    ASSERT_NE(h->visualIndex(0), 0);
    f.aufruf();
    for (int c = 0; c < f.grid->columnCount(); ++c) EXPECT_EQ(h->visualIndex(c), c);
  }
}

// Deleting the row the grid is on at the bottom removes exactly that row:
// the grid shows what the table holds and the next edit works on a sound
// row (the sanitizer build catches a freed row still shown).
TEST_F(KWFenster, DeletingTheLastRowKeepsGridAndTableInStep) {
  TKursWahlAktionen aktionen(dm, dm.qryKursWahlen);
  const int letzte = kw()->rowCount() - 1;
  const QString weg = kw()->cellText(letzte, "ID");
  QTableView* v = kw()->view();
  v->setCurrentIndex(v->model()->index(kw()->viewRowOf(letzte), kw()->columnIndex("N")));
  v->setFocus();
  Verarbeite();
  ASSERT_EQ(dm.qryKursWahlen.currentRow(), letzte);

  ASSERT_TRUE(aktionen.Loeschen(false));
  Verarbeite();

  QStringList tabelle;
  for (const QVariantList& zeile : db().query("SELECT ID FROM KursWahlen").rows) tabelle << zeile[0].toString();
  QStringList gezeigt = GezeigteIDs();
  tabelle.sort();
  gezeigt.sort();
  EXPECT_EQ(gezeigt, tabelle);
  EXPECT_FALSE(gezeigt.contains(weg));
  ASSERT_EQ(dm.qryKursWahlen.recordCount(), kw()->rowCount());
  EXPECT_EQ(dm.qryKursWahlen.value("ID").toString(), kw()->cellText(kw()->currentSourceRow(), "ID"));

  // The next edit goes to the row the grid shows.
  const int r = Zeile(7);
  ASSERT_GE(r, 0);
  ASSERT_TRUE(Tippe(r, "W3", "Bio-1"));
  ASSERT_TRUE(wahlen->SaveEdit());
  EXPECT_EQ(Feld(db(), 7, "W3"), "1");
}

// A course text that names no course, or several, opens the course chooser
// once, outside the editor's key handling: cancelled, the cell keeps its
// value; chosen, the chosen course is taken, and a course chosen twice is
// refused like a typed one. The chooser is a real modal window here.
TEST_F(KWFenster, UnknownCourseTextOpensOneChooser) {
  struct Fall {
    const char* eingabe;
    const char* wahl;
    const char* zelle;  // W2 of the row afterwards, as shown
    bool doppelt;       // the doubled-wish message
  };
  const Fall faelle[] = {{"QQQ", "", "", false},
                         {"QQQ", "Bio-1", "Bio-1", false},
                         {"F", "F-1", "F-1", false},
                         {"F", "", "", false},
                         {"QQQ", "FR", "", true}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.eingabe) + " -> " + f.wahl);
    const int r = Zeile(6);  // W1 FR, W2 empty
    wahlen->activateWindow();
    Verarbeite();
    ModalerChooser chooser(U(f.wahl));
    kibtest::DialogScript script;
    if (f.doppelt) script.answer(mrOk);
    ASSERT_TRUE(Tippe(r, "W2", f.eingabe));
    Verarbeite();
    EXPECT_EQ(chooser.anzahl, 1);
    EXPECT_EQ(chooser.tiefe, 1);
    EXPECT_EQ(chooser.titel.value(0), U("Kurs wählen"));
    EXPECT_EQ(kw()->cellText(r, "W2"), U(f.zelle));
    EXPECT_EQ(script.shown().size(), f.doppelt ? 1u : 0u);
    wahlen->CancelEdit();
    Verarbeite();
  }
}

// "..." in a wish cell opens one chooser, whatever the editor holds, and the
// chosen course goes into the cell (checked like a typed one).
TEST_F(KWFenster, ChooserButtonOfTheEditorOpensOneChooser) {
  struct Fall {
    const char* text;
    const char* wahl;
    const char* zelle;
  };
  for (const Fall& f : {Fall{"F", "F-1", "F-1"}, Fall{"QQQ", "", ""}, Fall{"", "AG-T", "AG-T"}}) {
    SCOPED_TRACE(f.text);
    const int r = Zeile(6);
    wahlen->activateWindow();
    Verarbeite();
    ModalerChooser chooser(U(f.wahl));
    kibtest::DialogScript script;
    ASSERT_TRUE(Tippe(r, "W2", f.text, 0));
    QLineEdit* e = OffenerEditor();
    ASSERT_NE(e, nullptr);
    QAction* knopf = e->findChild<QAction*>("auswahl");
    ASSERT_NE(knopf, nullptr);
    knopf->trigger();
    Verarbeite();
    EXPECT_EQ(chooser.anzahl, 1);
    EXPECT_EQ(chooser.tiefe, 1);
    EXPECT_EQ(kw()->cellText(r, "W2"), U(f.zelle));
    wahlen->CancelEdit();
    Verarbeite();
  }
}

// The storage rules refuse a doubled wish whichever way it came: here set
// on the query directly.
TEST_F(KWFenster, StorageRulesRefuseADoubledWish) {
  kib::Dataset& q = dm.qryKursWahlen;
  ASSERT_TRUE(q.locate("ID", 6));
  kibtest::DialogScript script({mrOk});
  q.edit();
  q.setValue("W2", 6);  // FR, already the first wish
  EXPECT_THROW(q.post(), kib::DatasetAbort);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Der Kurs 'FR' wurde doppelt gewünscht!"));
  q.cancel();
  EXPECT_EQ(Feld(db(), 6, "W2"), "");
}

// Ctrl+F searches where the focus is: in the overview its own search.
TEST_F(KWFenster, SearchKeyFollowsTheFocus) {
  uebersicht->activateWindow();
  Verarbeite();
  ku()->view()->setFocus();
  Verarbeite();
  ASSERT_TRUE(ku()->isAncestorOf(QApplication::focusWidget()));
  wahlen->actSuchen()->trigger();
  Verarbeite();
  EXPECT_TRUE(ku()->isSearchFooterVisible());
  EXPECT_FALSE(kw()->isSearchFooterVisible());
}

// A zero count is hidden on the current row too: only the current cell
// wears the marker colour.
TEST_F(KWFenster, ZeroCountsStayHiddenOnTheCurrentRow) {
  int fr = -1;
  for (int r = 0; r < ku()->rowCount(); ++r)
    if (ku()->cellText(r, "KB") == "FR") fr = r;
  ASSERT_GE(fr, 0);
  ku()->setSelectionColor(QColor(0, 0, 200));
  ku()->setCurrentCell(fr, "KB");
  const kib::GridCellStyle s = ku()->cellStyle(fr, "ZW");
  ASSERT_EQ(ku()->cellText(fr, "ZW"), "0");
  EXPECT_NE(s.foreground, QColor(0, 0, 200));
}
