/*
 * Tests the settings dialog TFParameter and ShowParameterDialogAndSave. The fixture loads a
 * configuration from a file that does not exist and lowers the password hash cost. It points
 * KibDat's program, base and ini folders into a temporary directory, sets up user "mueller" with
 * default settings and default course selection fields, and applies the stored design. TearDown
 * restores each saved member, the style, the palette and the cost. WithModalDialog runs a callback
 * on the dialog while its modal loop runs, then returns what the opening function returned. The
 * tests cover cancelling with and without a question, the caption hint, the field grid's order and
 * visibility rules, and a full save read back from the settings files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/base/Messages.h"
#include "core/settings/CourseFieldSettings.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/SettingsFiles.h"
#include "core/state/KibDat.h"
#include "platform/ColorPicker.h"
#include "platform/KibGrid.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/WidgetDriver.h"
#include "ui/ParameterDialog.h"
#include "ui/WindowStateWidgets.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray FileBytes(const QString& fn) {
  QFile f(fn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `act` on the settings dialog once it is shown modally by `open`.
template <typename Open>
auto WithModalDialog(Open open, const std::function<void(TFParameter*)>& act) {
  kibtest::ModalWatchdog watchdog;
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  // The timer fires once open() has entered the dialog's modal loop, so the settings dialog is the
  // active modal widget. open() returns only after the callback has closed the dialog.
  QTimer::singleShot(0, [&act] {
    auto* dlg = qobject_cast<TFParameter*>(QApplication::activeModalWidget());
    // Without a dialog, the failure is recorded and the callback is skipped.
    if (!dlg) {
      ADD_FAILURE() << "no settings dialog";
      return;
    }
    act(dlg);
  });
  return open();
}

// Clicks row 0 in the column of field i. Row 0 holds the checkboxes that switch a field's
// visibility, as grid->isChecked(0, ...) shows.
void ClickField(TFParameter* dlg, int i) {
  kib::KibGrid* grid = dlg->gridKursAuswahl();
  kibtest::ClickCell(grid->view(), 0, grid->columnIndex(TFParameter::FieldKey(i)));
}

// Sends a press and then a release at the centre straight to the widget, with no window focus or
// event loop needed. The press carries LeftButton and the release none, as a real release reports.
void ClickWidget(QWidget* w) {
  const QPointF pos = QRectF(w->rect()).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

// The user's settings in a base folder of their own, on KibDat as the
// program has them after reading the settings.
class SettingsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    LoadKibConf(m_dir.filePath("keine.conf"));
    // The previous hash cost is saved so TearDown can put it back after the lowered cost is used.
    m_cost = PasswordHashCost();
    SetPasswordHashCost(4);
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("Basis/Ini"));
    // Palette and style are saved because SetAppDesign, and the design combo in the tests, change
    // them for the whole application.
    m_palette = QApplication::palette();
    m_style = QApplication::style()->name();
    m_saved.KibPath = KibDat.KibPath;
    m_saved.SVPath = KibDat.SVPath;
    m_saved.IniPath = KibDat.IniPath;
    m_saved.BenutzerDaten = KibDat.BenutzerDaten;
    m_saved.Parameter = KibDat.Parameter;
    m_saved.lstKursAuswahlFelder = KibDat.lstKursAuswahlFelder;
    m_saved.sKursAuswahlFelder = KibDat.sKursAuswahlFelder;
    Paths(KibDat);
    KibDat.BenutzerDaten = tBenutzerdaten{};
    KibDat.BenutzerDaten.B_LoginName = QStringLiteral("mueller");
    // Fills Parameter with the default settings for the new user. No user file exists until a save
    // writes one, which the cancel test relies on.
    ReadBenutzerIniDefaults(KibDat);
    KibDat.lstKursAuswahlFelder = DefaultKursAuswahlFelder();
    KibDat.sKursAuswahlFelder.clear();
    SetAppDesign(KibDat.Parameter.Design);
  }
  void TearDown() override {
    kib::SetColorAsker(nullptr);
    KibDat.KibPath = m_saved.KibPath;
    KibDat.SVPath = m_saved.SVPath;
    KibDat.IniPath = m_saved.IniPath;
    KibDat.BenutzerDaten = m_saved.BenutzerDaten;
    KibDat.Parameter = m_saved.Parameter;
    KibDat.lstKursAuswahlFelder = m_saved.lstKursAuswahlFelder;
    KibDat.sKursAuswahlFelder = m_saved.sKursAuswahlFelder;
    // The style is recreated only when a test changed it. The palette is always restored.
    if (QApplication::style()->name() != m_style) QApplication::setStyle(QStyleFactory::create(m_style));
    QApplication::setPalette(m_palette);
    SetPasswordHashCost(m_cost);
  }

  void Paths(tKibDat& d) const {
    d.KibPath = m_dir.filePath("Programm") + "/";
    d.SVPath = m_dir.filePath("Basis") + "/";
    d.IniPath = m_dir.filePath("Basis/Ini") + "/";
  }
  QString UserFile() const { return m_dir.filePath("Basis/Ini/mueller_Kib.INI"); }

  QTemporaryDir m_dir;
  int m_cost = 10;
  QPalette m_palette;
  QString m_style;
  struct {
    QString KibPath, SVPath, IniPath;
    tBenutzerdaten BenutzerDaten;
    tParameter Parameter;
    QList<tKursAuswahlFeld> lstKursAuswahlFelder;
    QString sKursAuswahlFelder;
  } m_saved;
};

}  // namespace

TEST_F(SettingsDialog, DesignOnlyChangeCancelledWithNoRestoresTheStyleAndLeavesTheFileAlone) {
  // The defaults give design 6, and the palette comparisons below rely on that.
  ASSERT_EQ(KibDat.Parameter.Design, 6);
  // Writing the file first gives bytes to compare, so any save during cancel would show as a
  // changed file.
  ASSERT_TRUE(WriteBenutzerIni(KibDat));
  const QByteArray before = FileBytes(UserFile());
  ASSERT_FALSE(before.isEmpty());
  const QColor startWindow = AppDesignPalette(6).color(QPalette::Window);
  const QColor otherWindow = AppDesignPalette(14).color(QPalette::Window);
  // The two designs must differ in window colour; otherwise the live change could not be seen.
  ASSERT_NE(startWindow, otherWindow);

  // The only answer, No, goes to the "save?" question that cancel raises because the design
  // changed.
  kibtest::DialogScript script({mrNo});
  QColor shownWhileOpen;
  const bool saved = WithModalDialog(ShowParameterDialogAndSave, [&](TFParameter* dlg) {
    // Changing the combo applies the design's palette at once. Cancel followed by No must then
    // bring back design 6's palette.
    dlg->cbDesign()->setCurrentIndex(14);
    shownWhileOpen = QApplication::palette().color(QPalette::Window);
    dlg->BAbbrechen()->click();
  });

  EXPECT_FALSE(saved);
  EXPECT_EQ(shownWhileOpen, otherWindow);  // applied at once
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Parameter wurden geändert - Daten speichern?"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), startWindow);
  EXPECT_EQ(KibDat.Parameter.Design, 6);
  EXPECT_EQ(FileBytes(UserFile()), before);
}

TEST_F(SettingsDialog, CancelKeepsTheTwoUncomparedSwitchesWithoutAsking) {
  // The strict dialog guard fails the test should a question appear.
  const bool saved = WithModalDialog(ShowParameterDialogAndSave, [](TFParameter* dlg) {
    dlg->cbZenrolFarben()->click();
    dlg->cbZuWenigUmverteilen()->click();
    dlg->BAbbrechen()->click();
  });
  EXPECT_FALSE(saved);
  EXPECT_FALSE(KibDat.Parameter.ZenrolFarbenBenutzen);
  EXPECT_TRUE(KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen);
  EXPECT_FALSE(QFile::exists(UserFile()));
}

TEST_F(SettingsDialog, CaptionShowsTheLongHintUnderTheMouse) {
  TFParameter dlg(KibDat.Parameter, KibDat.lstKursAuswahlFelder);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Einstellungen");
  // Entering the checkbox puts its long hint into the caption after "Einstellungen - ". Leaving
  // clears the hint but keeps the separator.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(dlg.cbLoeschenBestaetigen(), &enter);
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Einstellungen - Vor dem Löschen von Datensätzen wird nachgefragt"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(dlg.cbLoeschenBestaetigen(), &leave);
  EXPECT_EQ(dlg.windowTitle(), "Einstellungen - ");
}

TEST_F(SettingsDialog, HidingAndMovingFieldsAndSavingKeepsEveryHeader) {
  const QList<tKursAuswahlFeld> defaults = DefaultKursAuswahlFelder();
  const bool saved = WithModalDialog(ShowParameterDialogAndSave, [](TFParameter* dlg) {
    // Field indexes follow the default order: 0 KurzBez, 1 FachKrz, 2 Jahrgaenge, 3 LehrerKrz, 4
    // Zusatzkraft, 5 Zeugnisbez, 6 Tag, 7 Ort, 8 Min, 9 Max.
    ClickField(dlg, 7);                                               // Ort off
    dlg->gridKursAuswahl()->moveColumn(TFParameter::FieldKey(6), 2);  // Tag right after the first field
    dlg->BSpeichern()->click();
  });
  ASSERT_TRUE(saved);

  // Visual place 0 holds the label column and place 1 KurzBez. Moving Tag to place 2 therefore
  // puts it second among the fields, ahead of FachKrz.
  const char* const order[] = {"KurzBez",     "Tag",        "FachKrz", "Jahrgaenge", "LehrerKrz",
                               "Zusatzkraft", "Zeugnisbez", "Ort",     "Min",        "Max"};
  const QList<tKursAuswahlFeld>& felder = KibDat.lstKursAuswahlFelder;
  ASSERT_EQ(felder.size(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(felder[i].Feld, order[i]);
    // Only Ort is hidden, and each header stays the default header of its field whatever the
    // order.
    EXPECT_EQ(felder[i].Sichtbar, felder[i].Feld != "Ort") << order[i];
    for (const tKursAuswahlFeld& d : defaults) {
      if (d.Feld == felder[i].Feld) {
        EXPECT_EQ(felder[i].Header, d.Header) << order[i];
      }
    }
  }
  // The setting text follows the list.
  const QList<tKursAuswahlFeld> parsed = KursAuswahlFelderFromString(KibDat.sKursAuswahlFelder);
  ASSERT_EQ(parsed.size(), 10);
  // Index 7 is still Ort, because moving Tag forward shifted only the fields between it and
  // KurzBez.
  EXPECT_EQ(parsed[7].Header, "Ort");
  EXPECT_FALSE(parsed[7].Sichtbar);
  EXPECT_EQ(parsed[0].Header, "Kurs-Bez.");
}

TEST_F(SettingsDialog, FirstFieldColumnCannotBeSwitchedOffNorMoved) {
  TFParameter dlg(KibDat.Parameter, KibDat.lstKursAuswahlFelder);
  dlg.show();
  kib::KibGrid* grid = dlg.gridKursAuswahl();
  // GridState lists the fields in visual order as "Feld~J" or "Feld~N", separated by ";". J marks
  // a visible field and N a hidden one, as the FachKrz~N check at the end shows.
  const QString start = dlg.GridState();
  ASSERT_TRUE(start.startsWith("KurzBez~J;FachKrz~J;"));

  // Clicking the first field's box leaves it checked, so KurzBez cannot be hidden.
  ClickField(&dlg, 0);
  EXPECT_TRUE(grid->isChecked(0, TFParameter::FieldKey(0)));

  const struct {
    QString key;
    int to;
  } refused[] = {{TFParameter::FieldKey(0), 5},
                 {TFParameter::FieldKey(3), 0},
                 {TFParameter::FieldKey(3), 1},
                 {TFParameter::LabelKey(), 4}};
  for (const auto& m : refused) {
    grid->moveColumn(m.key, m.to);
    EXPECT_EQ(grid->visualIndex(TFParameter::LabelKey()), 0) << m.key.toStdString() << " " << m.to;
    EXPECT_EQ(grid->visualIndex(TFParameter::FieldKey(0)), 1) << m.key.toStdString() << " " << m.to;
  }
  EXPECT_EQ(dlg.GridState(), start);
  // With the grid unchanged, reject closes without a question. show() reopens the same dialog for
  // the checks below.
  dlg.reject();  // nothing changed: no question
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  dlg.show();

  // Any other column moves and switches.
  grid->moveColumn(TFParameter::FieldKey(3), 2);
  ClickField(&dlg, 1);
  EXPECT_TRUE(dlg.GridState().startsWith("KurzBez~J;LehrerKrz~J;FachKrz~N;"));
}

TEST_F(SettingsDialog, SpeichernRoundTripsEveryFieldThroughTheSettingsFiles) {
  // An administrator, so the field list reaches the global file too.
  KibDat.BenutzerDaten.B_LoginName = QStringLiteral("KibAdmin");
  KibDat.BenutzerDaten.B_InternAdmin = true;
  // A value that nothing in the script touches must come back unchanged from the files.
  KibDat.Parameter.KWImportPara.FN = QStringLiteral("/daten/kurswahlen.csv");
  const tParameter defaults = KibDat.Parameter;
  ASSERT_TRUE(defaults.LoeschenBestaetigen && defaults.GruppenProzesseBestaetigen &&
              defaults.KurswahlhinweiseAnzeigen && !defaults.DoppelKlickFilter && !defaults.ZenrolFarbenBenutzen &&
              defaults.UeberfuellteKurseUmverteilen && defaults.KurseMitZuWenigWuenschenUmverteilen);

  // The three colours go, in order, to the three things that ask the colour asker: the "more
  // colours" entry and the two panels. asked being empty afterwards proves all three asked.
  QList<QColor> asked = {QColor(1, 2, 3), QColor(10, 20, 30), QColor(200, 100, 50)};
  kib::SetColorAsker([&asked](QWidget*, const QColor&) { return asked.isEmpty() ? QColor() : asked.takeFirst(); });

  const bool saved = WithModalDialog(ShowParameterDialogAndSave, [](TFParameter* dlg) {
    for (QCheckBox* b : {dlg->cbLoeschenBestaetigen(), dlg->cbGruppenProzesseBestaetigen(), dlg->cbKurswahlhinweise(),
                         dlg->cbDoppelKlickFilter(), dlg->cbZenrolFarben(), dlg->cbUeberfuellteUmverteilen(),
                         dlg->cbZuWenigUmverteilen()})
      b->click();
    dlg->rgKurswahlen()->button(2)->click();
    dlg->ccIstGefuellt()->colorActions().at(12)->trigger();     // Blau
    dlg->ccIstUeberfuellt()->colorActions().last()->trigger();  // "Weitere Farben ...": 1, 2, 3
    dlg->ccZuWenig()->colorActions().at(7)->trigger();          // Grau
    ClickWidget(dlg->pnZeilenwechsel());                        // 10, 20, 30
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(dlg->pnMarkierungsbalken(), &space);  // 200, 100, 50
    dlg->cbDesign()->setCurrentIndex(20);
    dlg->cbFont()->setEditText(QStringLiteral("DejaVu Sans Mono"));
    ClickField(dlg, 9);  // Max off
    // F11 where the focus happens to be.
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    // F11 saves and closes the dialog: no button is clicked, yet saved is true and the files hold
    // the changes.
    QApplication::sendEvent(dlg->cbDoppelKlickFilter(), &f11);
  });
  ASSERT_TRUE(saved);
  EXPECT_TRUE(asked.isEmpty());

  // A fresh tKibDat is read from the same folders, so the values checked below come from the files
  // and not from KibDat.
  tKibDat r;
  Paths(r);
  r.BenutzerDaten.B_LoginName = QStringLiteral("KibAdmin");
  ASSERT_TRUE(ReadBenutzerIni(r));
  bool isNew = true;
  // ReadKibanoIni is given isNew as true and must clear it.
  ASSERT_TRUE(ReadKibanoIni(r, isNew));
  EXPECT_FALSE(isNew);
  const tParameter& p = r.Parameter;
  EXPECT_FALSE(p.LoeschenBestaetigen);
  EXPECT_FALSE(p.GruppenProzesseBestaetigen);
  EXPECT_FALSE(p.KurswahlhinweiseAnzeigen);
  EXPECT_TRUE(p.DoppelKlickFilter);
  EXPECT_EQ(p.KursWahlenFarbModus, 2);
  // Colours are stored with red in the lowest byte: QColor(1, 2, 3) becomes 0x030201, (10, 20, 30)
  // becomes 0x1E140A and (200, 100, 50) becomes 0x3264C8. So 0xFF0000 is blue and 0x808080 grey.
  EXPECT_EQ(p.clKursIstGefuellt, 0xFF0000);
  EXPECT_EQ(p.clKursIstUeberfuellt, 0x030201);
  EXPECT_EQ(p.clKursHatZuwenigWuensche, 0x808080);
  EXPECT_EQ(p.ZeilenwechselFarbe, 0x1E140A);
  EXPECT_EQ(p.MarkierungsbalkenFarbe, 0x3264C8);
  EXPECT_TRUE(p.ZenrolFarbenBenutzen);
  EXPECT_FALSE(p.UeberfuellteKurseUmverteilen);
  EXPECT_FALSE(p.KurseMitZuWenigWuenschenUmverteilen);
  EXPECT_EQ(p.Design, 20);
  EXPECT_EQ(p.BildschirmFont, "DejaVu Sans Mono");
  EXPECT_EQ(p.KWImportPara.FN, "/daten/kurswahlen.csv");

  // The field list comes back in default order with default headers; only Max, index 9, is hidden.
  const QList<tKursAuswahlFeld> felder = KursAuswahlFelderFromString(r.sKursAuswahlFelder);
  const QList<tKursAuswahlFeld> defaultsFelder = DefaultKursAuswahlFelder();
  ASSERT_EQ(felder.size(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(felder[i].Feld, defaultsFelder[i].Feld);
    EXPECT_EQ(felder[i].Header, defaultsFelder[i].Header);
    EXPECT_EQ(felder[i].Sichtbar, i != 9) << i;
  }
}
