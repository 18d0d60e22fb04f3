// The report explorer on the small planning file: the two messages of
// "Drucken" and its wait cursor, "Neu" from the shipped masters, a course list with its fixed
// mark and no page for a course without choices, a class whose code holds
// a quote, and a change made in the designer that the next print shows.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <stdexcept>

#include "core/base/Messages.h"
#include "core/settings/StartSwitchesFolders.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestEnv.h"
#include "ui/FileQuestion.h"
#include "workspace/reports/ReportDesigner.h"
#include "workspace/reports/ReportExplorer.h"

using namespace kurstest;
using namespace Qt::Literals::StringLiterals;

namespace {

struct TGedruckt {
  int seiten = 0;
  QString text;
};

class ReportExplorer : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    for (const char* f : {"Reports", "Vorlagen", "Ini"}) QDir(dir.path()).mkpath(QString::fromLatin1(f));
    KibDat.ReportPath = dir.filePath(u"Reports"_s) + u'/';
    KibDat.VorlagenPath = dir.filePath(u"Vorlagen"_s) + u'/';
    KibDat.IniPath = dir.filePath(u"Ini"_s) + u'/';
    KibDat.BenutzerDaten.B_LoginName = u"../frau.meier"_s;
    for (const char* t : {kKlassenReportVorlage, kKursReportVorlage})
      ASSERT_TRUE(QFile::copy(kibtest::SourceDir() + u"/resources/Vorlagen/"_s + QString::fromLatin1(t),
                              KibDat.VorlagenPath + QString::fromLatin1(t)));
    db().exec(QString::fromUtf8(
        "INSERT INTO Klassen (ID, Klasse, Bezeichnung, KlassenlehrerKrz, Jahrgang_ID, ASDJahrgang, Sichtbar) VALUES "
        " (1, '5a', 'Klasse 5a', 'MEI', 1, '05', '+'), (2, '6b', 'Klasse 6b', 'MÜL', 2, '06', '+'),"
        " (3, 'O''Brien', 'Klasse O''Brien', 'OB', 3, '07', '+');"
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, Status) "
        " VALUES (107, 'O''Brien', 'Quinn', 'Sean', '3', '01.01.2013', '07', 3, 2);"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, W1, ZW, Fixiert) VALUES "
        " (6, 103, '6b', 'Klein', 'Tom', 1, 1, '+'), (7, 104, '7c', 'Neu', 'Nina', 1, 1, '-'),"
        " (8, 107, 'O''Brien', 'Quinn', 'Sean', 3, 3, '-'), (9, 999, '6b', 'Weg', 'Wer', 1, 1, '-');"));
    ASSERT_TRUE(dm.GetDicKlassen());
    ASSERT_TRUE(dm.GetDicSchueler());
    altAusgabe = SetReportAusgabe([this](kib::ReportResult& bericht, const kib::ReportTemplate& vorlage) {
      QBuffer pdf;
      pdf.open(QIODevice::WriteOnly);
      ASSERT_TRUE(kib::WriteReportPdf(bericht, vorlage, pdf));
      gedruckt.append({static_cast<int>(pdf.data().count("/Type /Page\n")), bericht.plainText()});
    });
    altDialog = SetFileQuestionAnswerer([this](QWidget*, const FileQuestion& frage) {
      EXPECT_TRUE(frage.save);
      EXPECT_EQ(frage.folder, KibDat.ReportPath);
      return antwort;
    });
  }
  void TearDown() override {
    SetReportAusgabe(altAusgabe);
    SetFileQuestionAnswerer(altDialog);
    KursPlan::TearDown();
  }

  // Marks exactly the rows of the grid whose cell `key` is one of `werte`.
  static void Markiere(kib::KibGrid* grid, const QString& key, const QStringList& werte) {
    for (int r = 0; r < grid->rowCount(); ++r) grid->setChecked(r, u"M"_s, werte.contains(grid->cellText(r, key)));
  }

  // Prints the class list of class O'Brien alone from a new report file.
  void PrintClassOBrien(TfKibExplorerDruck& fenster) {
    antwort = KibDat.ReportPath + u"Liste"_s;
    fenster.Knopf(dmKlassen, u"Neu"_s)->click();
    Markiere(fenster.KlassenGrid(), u"Ken"_s, {u"O'Brien"_s});
    fenster.Knopf(dmKlassen, u"Drucken"_s)->click();
  }

  QList<TGedruckt> gedruckt;
  QString antwort;
  ReportOutput altAusgabe;
  FileQuestionAnswerer altDialog;
};

QByteArray Inhalt(const QString& datei) {
  QFile f(datei);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

}  // namespace

TEST_F(ReportExplorer, PrintWithoutOrWithAMissingFileSaysSo) {
  TfKibExplorerDruck fenster;
  EXPECT_EQ(fenster.windowTitle(), u"Report-Explorer"_s);
  EXPECT_EQ(fenster.KlassenGrid()->cellText(0, u"Ken"_s), u"5a"_s);
  EXPECT_TRUE(fenster.KlassenGrid()->isChecked(0, u"M"_s));
  EXPECT_FALSE(fenster.KlassenGrid()->isChecked(1, u"M"_s));
  kibtest::DialogScript script({mrOk, mrOk});
  fenster.Knopf(dmKlassen, u"Drucken"_s)->click();
  fenster.Reportdatei(dmKlassen)->setText(KibDat.ReportPath + u"fehlt.rKL"_s);
  fenster.Knopf(dmKlassen, u"Drucken"_s)->click();
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].instruction + script.shown()[0].content, u"Reportdatei nicht festgelegt!"_s);
  EXPECT_EQ(script.shown()[1].instruction + script.shown()[1].content, u"Reportdatei nicht gefunden!"_s);
  EXPECT_TRUE(gedruckt.isEmpty());
}

// Reading the choices and laying the pages out take seconds on a large
// school: the wait cursor shows until the pages are out, and not longer,
// also when the output fails.
TEST_F(ReportExplorer, PrintingShowsTheWaitCursorUntilThePagesAreOut) {
  TfKibExplorerDruck fenster;
  fenster.Reportdatei(dmKlassen)->setText(KibDat.VorlagenPath + QString::fromLatin1(kKlassenReportVorlage));
  for (const bool scheitert : {false, true}) {
    SCOPED_TRACE(scheitert ? "output fails" : "output works");
    const QCursor* waehrend = nullptr;
    Qt::CursorShape form = Qt::ArrowCursor;
    SetReportAusgabe([&](kib::ReportResult&, const kib::ReportTemplate&) {
      waehrend = QGuiApplication::overrideCursor();
      if (waehrend) form = waehrend->shape();
      if (scheitert) throw std::runtime_error("printer gone");
    });
    if (scheitert)
      EXPECT_THROW(fenster.Drucken(), std::runtime_error);
    else
      fenster.Drucken();
    ASSERT_NE(waehrend, nullptr) << "no wait cursor while printing";
    EXPECT_EQ(form, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

TEST_F(ReportExplorer, NewTemplateIsACopyOfTheMasterAndNeverOverwritten) {
  TfKibExplorerDruck fenster;
  antwort = KibDat.ReportPath + u"Liste"_s;
  fenster.Knopf(dmKlassen, u"Neu"_s)->click();
  const QString datei = KibDat.ReportPath + u"Liste.rKL"_s;
  EXPECT_EQ(Inhalt(datei), Inhalt(KibDat.VorlagenPath + QString::fromLatin1(kKlassenReportVorlage)));
  EXPECT_EQ(fenster.Reportdatei(dmKlassen)->text(), datei);

  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("{\"title\": \"eigene\"}");
  f.close();
  fenster.Reportdatei(dmKlassen)->clear();
  fenster.Knopf(dmKlassen, u"Neu"_s)->click();
  EXPECT_EQ(Inhalt(datei), QByteArray("{\"title\": \"eigene\"}"));
  EXPECT_EQ(fenster.Reportdatei(dmKlassen)->text(), datei);

  // Printed with the new file, the class list of the marked class 5a.
  f.remove();
  fenster.Knopf(dmKlassen, u"Neu"_s)->click();
  fenster.Knopf(dmKlassen, u"Drucken"_s)->click();
  ASSERT_EQ(gedruckt.size(), 1);
  EXPECT_EQ(gedruckt[0].seiten, 1);
  EXPECT_TRUE(gedruckt[0].text.contains(u"Müller"_s));
  EXPECT_FALSE(gedruckt[0].text.contains(u"Klein"_s));
}

TEST_F(ReportExplorer, CourseListMarksTheFixedRowAndSkipsACourseWithoutChoices) {
  TfKibExplorerDruck fenster;
  fenster.Seiten()->setCurrentIndex(1);
  ASSERT_EQ(fenster.DruckModus(), dmKurse);
  antwort = KibDat.ReportPath + u"Kurse"_s;
  fenster.Knopf(dmKurse, u"Neu"_s)->click();
  EXPECT_EQ(fenster.Reportdatei(dmKurse)->text(), KibDat.ReportPath + u"Kurse.rKU"_s);
  // Bio-1 (three choices, Klein fixed, a fourth of a pupil the planning
  // data lack) and E-LK (none).
  Markiere(fenster.KurseGrid(), u"Bez"_s, {u"Bio-1"_s, u"E-LK"_s});
  fenster.SetSortierung(1);
  fenster.Knopf(dmKurse, u"Drucken"_s)->click();
  ASSERT_EQ(gedruckt.size(), 1);
  EXPECT_EQ(gedruckt[0].seiten, 1);
  const QString& t = gedruckt[0].text;
  EXPECT_TRUE(t.contains(u"Bio-1"_s));
  EXPECT_FALSE(t.contains(u"E-LK"_s));
  EXPECT_FALSE(t.contains(u"Weg"_s));
  // By name alone: Klein, Müller, Neu; only Klein's row is fixed.
  const qsizetype klein = t.indexOf(u"Klein"_s), mueller = t.indexOf(u"Müller"_s), neu = t.indexOf(u"Neu\n"_s);
  ASSERT_GE(klein, 0);
  EXPECT_LT(klein, mueller);
  EXPECT_LT(mueller, neu);
  const QStringList zeilen = t.split(u'\n');
  EXPECT_EQ(zeilen.count(u"X"_s), 1);
  const qsizetype x = zeilen.indexOf(u"X"_s);
  EXPECT_LT(zeilen.indexOf(u"Klein"_s), x);
  EXPECT_LT(x, zeilen.indexOf(u"Müller"_s));
}

TEST_F(ReportExplorer, ClassWithAQuoteFindsItsRows) {
  TfKibExplorerDruck fenster;
  PrintClassOBrien(fenster);
  ASSERT_EQ(gedruckt.size(), 1);
  EXPECT_EQ(gedruckt[0].seiten, 1);
  EXPECT_TRUE(gedruckt[0].text.contains(u"Quinn"_s));
  EXPECT_TRUE(gedruckt[0].text.contains(u"O'Brien"_s));
}

// The shipped class list prints a birth date stored in ISO form (as a
// Zenrol date-time) as a German date.
TEST_F(ReportExplorer, ClassListPrintsTheBirthDateInGermanForm) {
  db().exec(u"UPDATE Schueler SET Geburtsdatum = '2012-11-30 00:00:00' WHERE ID = 107"_s);
  ASSERT_TRUE(dm.GetDicSchueler());
  TfKibExplorerDruck fenster;
  PrintClassOBrien(fenster);
  ASSERT_EQ(gedruckt.size(), 1);
  const QStringList zeilen = gedruckt[0].text.split(u'\n');
  const qsizetype quinn = zeilen.indexOf(u"Quinn"_s);
  ASSERT_GE(quinn, 0);
  EXPECT_EQ(zeilen.value(quinn + 2), u"30.11.2012"_s);  // after the first name
  EXPECT_FALSE(gedruckt[0].text.contains(u"2012-11-30"_s));
}

TEST_F(ReportExplorer, DesignerChangeShowsInTheNextPrint) {
  TfKibExplorerDruck fenster;
  antwort = KibDat.ReportPath + u"Liste"_s;
  fenster.Knopf(dmKlassen, u"Neu"_s)->click();
  int gezeigt = 0;
  kibtest::ModalHandler<TfReportDesigner> designer([&gezeigt](TfReportDesigner& d) {
    ++gezeigt;
    QTableWidget* spalten = d.Spalten();
    ASSERT_GT(spalten->rowCount(), 0);
    EXPECT_EQ(spalten->item(0, 1)->text(), u"Nachname"_s);
    spalten->item(0, 1)->setText(u"Familienname"_s);
    d.findChild<QPushButton*>(u"Speichern"_s)->click();
    d.reject();
  });
  fenster.Knopf(dmKlassen, u"Designer"_s)->click();
  designer.restore();
  EXPECT_EQ(gezeigt, 1);
  fenster.Knopf(dmKlassen, u"Drucken"_s)->click();
  ASSERT_EQ(gedruckt.size(), 1);
  EXPECT_TRUE(gedruckt[0].text.contains(u"Familienname"_s));
  // The designer's settings in the user's file, the name without path parts.
  EXPECT_TRUE(QFile::exists(KibDat.IniPath + u"fraumeier_RB.INI"_s));
}
