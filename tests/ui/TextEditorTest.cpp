/*
 * Tests TFTextEditor, the modal text window, on a protocol file that is written fresh into a
 * temporary directory for each test. kibtest::DialogScript records each dialog shown (its
 * instruction, buttons and icon) and answers with its listed results in order. File names for
 * opening and saving come from the hook set with SetTextFileAsker, which TearDown resets. The
 * tests cover asking before closing or opening over changes, keeping the file's encoding and line
 * ends, never losing characters silently, the window geometry remembered in TextFensterFormular,
 * formatting that changes only the display, and the menus.
 */
#include "ui/TextEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/support/WidgetDriver.h"

namespace {

// A protocol as the checks write it on the old system: Windows-1252, CR LF.
const QByteArray kProtokoll(
    "Pr\xFC"
    "fprotokoll\r\nKurs D-GK1: 3 Sch\xFC"
    "ler zu viel\r\nEnde\r\n");

// Returns empty bytes when the file cannot be opened, so a missing file fails the comparison
// instead of aborting the test.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT in a void helper ends only this helper; the calling test carries on.
void WriteAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Sends one key press per character, with key code 0 and the character as its text, so the editor
// inserts it as typed input and counts as changed; no key release is sent.
void Type(QWidget* target, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
  }
}

class TextEditorTest : public ::testing::Test {
 protected:
  // The editor writes its geometry into TextFensterFormular when it closes, so that value is saved
  // here and restored in TearDown; the protocol is rewritten so an earlier save does not carry
  // over.
  void SetUp() override {
    saved = TextFensterFormular;
    protocol = dir.filePath("Pruefung.txt");
    WriteAll(protocol, kProtokoll);
  }
  void TearDown() override {
    TextFensterFormular = saved;
    // Drops the file-name hook, so a lambda that holds a finished test's locals is never called
    // later.
    SetTextFileAsker(nullptr);
  }

  // Shows the window modally as callers do; act runs inside its event loop.
  template <typename Act>
  int RunModal(TFTextEditor& w, Act act) {
    kibtest::ModalWatchdog guard;
    // A zero-delay timer queues act until exec() has started the window's event loop; the result
    // is exec's return value.
    QTimer::singleShot(0, &w, act);
    return w.exec();
  }

  QTemporaryDir dir;
  QString protocol;
  tFormular saved;
};

// Captions of a menu's entries in order, leaving out separators.
QStringList MenuItems(QMenu* menu) {
  QStringList items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items << a->text();
  return items;
}

}  // namespace

TEST_F(TextEditorTest, ProtocolShownAndClosedAsksNothing) {
  TFTextEditor w;
  w.LadeDatei(protocol);
  EXPECT_EQ(w.Pfad(), protocol);
  EXPECT_EQ(w.windowTitle(), "Text-Editor");
  // The Windows-1252 byte FC reads as ü and each CR LF as one newline; the cursor starts at
  // position 0.
  EXPECT_EQ(w.Editor()->toPlainText(), QStringLiteral("Prüfprotokoll\nKurs D-GK1: 3 Schüler zu viel\nEnde\n"));
  EXPECT_EQ(w.Editor()->textCursor().position(), 0);
  // The strict dialog guard fails the test on any question.
  RunModal(w, [&w] { w.AktionBeenden()->trigger(); });
  EXPECT_FALSE(w.isVisible());
  // Closing an unchanged text writes nothing, so the bytes on disk stay exactly as they were.
  EXPECT_EQ(ReadAll(protocol), kProtokoll);
}

TEST_F(TextEditorTest, ClosingAfterTypingAsksAndNoLeavesTheFile) {
  TFTextEditor w;
  w.LadeDatei(protocol);
  kibtest::DialogScript script({mrNo});
  RunModal(w, [&w] {
    Type(w.Editor(), "Neu");
    w.close();
  });
  ASSERT_EQ(script.shown().size(), 1);
  // The question names the file path and offers three buttons; answering No closes the window
  // without writing, so Gespeichert stays false.
  EXPECT_EQ(script.shown().first().instruction, QStringLiteral("Änderungen speichern in %1?").arg(protocol));
  EXPECT_EQ(script.shown().first().buttons.size(), 3);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadAll(protocol), kProtokoll);
  EXPECT_FALSE(w.Gespeichert());
}

TEST_F(TextEditorTest, CancelKeepsTheWindowAndYesSavesInTheFilesEncoding) {
  TFTextEditor w;
  w.LadeDatei(protocol);
  kibtest::DialogScript script({mrCancel, mrYes});
  RunModal(w, [&w] {
    Type(w.Editor(), "Größe ");
    w.close();
    EXPECT_TRUE(w.isVisible());  // Cancel
    w.close();                   // Yes
  });
  EXPECT_EQ(script.shown().size(), 2);
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.Gespeichert());
  // The typed text lands in front because the cursor starts at 0. In Windows-1252, ö and ß are the
  // single bytes F6 and DF, and the rest is the original text with its CR LF line ends.
  EXPECT_EQ(ReadAll(protocol), QByteArray("Gr\xF6\xDF"
                                          "e ") +
                                   kProtokoll);
}

TEST_F(TextEditorTest, FailedSaveReportsAndKeepsTheWindowWithTheText) {
  // With the file made owner-read-only, the save after Yes fails; the script answers the error
  // with Ok and the second close question with No.
  ASSERT_TRUE(QFile::setPermissions(protocol, QFileDevice::ReadOwner));
  TFTextEditor w;
  w.LadeDatei(protocol);
  kibtest::DialogScript script({mrYes, mrOk, mrNo});
  RunModal(w, [&w] {
    Type(w.Editor(), "x");
    w.close();  // Yes, and the file cannot be written
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Geaendert());
    w.close();  // No
  });
  ASSERT_EQ(script.shown().size(), 3);
  // The second dialog shown is the write error, with the error icon.
  EXPECT_EQ(script.shown().at(1).instruction, QStringLiteral("Die Datei '%1' ist schreibgeschützt.").arg(protocol));
  EXPECT_EQ(script.shown().at(1).icon, kib::TaskIcon::Error);
  EXPECT_FALSE(w.Gespeichert());
  EXPECT_EQ(ReadAll(protocol), kProtokoll);
}

TEST_F(TextEditorTest, CharactersOutsideTheFilesEncodingAreNeverReplaced) {
  TFTextEditor w;
  w.LadeDatei(protocol);
  Type(w.Editor(), QStringLiteral("Łódź "));
  {
    kibtest::DialogScript script({mrNo});  // not as UTF-8: nothing written
    // Ł and the other Polish letters have no Windows-1252 form, so saving asks first and names
    // Windows-1252; No makes Speichern return false and leaves the text marked as changed.
    EXPECT_FALSE(w.Speichern());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown().first().instruction.contains("Windows-1252"));
  }
  EXPECT_EQ(ReadAll(protocol), kProtokoll);
  EXPECT_TRUE(w.Geaendert());
  {
    kibtest::DialogScript script({mrYes});
    EXPECT_TRUE(w.Speichern());
  }
  // Answering Yes writes a UTF-8 signature (EF BB BF) and then UTF-8 text, keeping the CR LF line
  // ends, and the changed mark is cleared.
  EXPECT_EQ(ReadAll(protocol),
            QByteArray("\xEF\xBB\xBF") +
                QStringLiteral("Łódź Prüfprotokoll\r\nKurs D-GK1: 3 Schüler zu viel\r\nEnde\r\n").toUtf8());
  EXPECT_FALSE(w.Geaendert());
}

// Bytes that are no UTF-8 in a file with a UTF-8 signature would be saved
// as replacement characters: saving asks first, and "Nein" writes nothing.
TEST_F(TextEditorTest, FileThatDidNotReadCleanlyIsSavedOnlyAfterAQuestion) {
  // The file has a UTF-8 signature, but F6 and DF are not valid UTF-8, and its lines end once with
  // CR LF and once with LF.
  const QByteArray bytes(
      "\xEF\xBB\xBF"
      "Gr\xF6\xDF"
      "e\r\nZeile\n");
  WriteAll(protocol, bytes);
  TFTextEditor w;
  w.LadeDatei(protocol);
  Type(w.Editor(), QStringLiteral("x"));
  {
    kibtest::DialogScript script({mrNo});
    EXPECT_FALSE(w.Speichern());
    ASSERT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(ReadAll(protocol), bytes);
  {
    kibtest::DialogScript script({mrYes});
    EXPECT_TRUE(w.Speichern());
  }
  // Each invalid byte was read as U+FFFD, so the saved text has two replacement characters where
  // F6 DF stood; the typed x comes first and both line-end forms stay as read.
  EXPECT_EQ(ReadAll(protocol), QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("xGr\uFFFD\uFFFDe\r\nZeile\n").toUtf8());
}

TEST_F(TextEditorTest, NewTextIsSavedUnderAChosenNameAndCancellingKeepsItOpen) {
  TFTextEditor w;
  // A missing file loads nothing and leaves the path "UNBENANNT".
  w.LadeDatei(dir.filePath("fehlt.txt"));  // a missing file loads nothing
  EXPECT_EQ(w.Pfad(), "UNBENANNT");
  const QString target = dir.filePath("neu.txt");
  // The asker's first call returns an empty name, which cancels the save dialog; the second
  // returns target. takeFirst uses them in this order.
  QStringList answers = {QString(), target};
  SetTextFileAsker([&answers](QWidget*, bool save, const QString& current) {
    EXPECT_TRUE(save);
    EXPECT_EQ(current, "UNBENANNT");
    return answers.takeFirst();
  });
  kibtest::DialogScript script({mrYes, mrYes});
  RunModal(w, [&w] {
    Type(w.Editor(), QStringLiteral("Notiz ä"));
    w.close();  // Yes, then the save dialog is cancelled
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Pfad(), "UNBENANNT");
    EXPECT_TRUE(w.Geaendert());
    w.close();  // Yes, and a name is chosen
  });
  EXPECT_EQ(script.shown().at(0).instruction, QStringLiteral("Änderungen speichern in UNBENANNT?"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.Pfad(), target);
  EXPECT_EQ(w.windowTitle(), "neu.txt");
  // The chosen file gets plain UTF-8 bytes with no signature.
  EXPECT_EQ(ReadAll(target), QStringLiteral("Notiz ä").toUtf8());
}

TEST_F(TextEditorTest, OpeningAnotherFileOverChangesAsksFirst) {
  const QString other = dir.filePath("anders.txt");
  WriteAll(other, "anderer Text");
  // Returns an empty name when asked for a save and the other file when asked for an open.
  SetTextFileAsker([&other](QWidget*, bool save, const QString&) { return save ? QString() : other; });
  TFTextEditor w;
  w.LadeDatei(protocol);
  Type(w.Editor(), "x");
  {
    // Cancel on the question leaves both the path and the typed text in place.
    kibtest::DialogScript script({mrCancel});
    w.AktionOeffnen()->trigger();
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(w.Pfad(), protocol);
  EXPECT_TRUE(w.Editor()->toPlainText().startsWith("x"));
  {
    kibtest::DialogScript script({mrNo});
    w.AktionOeffnen()->trigger();
  }
  EXPECT_EQ(w.Pfad(), other);
  EXPECT_EQ(w.windowTitle(), "anders.txt");
  EXPECT_EQ(w.Editor()->toPlainText(), "anderer Text");
  EXPECT_FALSE(w.Geaendert());
  EXPECT_EQ(ReadAll(protocol), kProtokoll);
}

TEST_F(TextEditorTest, SecondWindowOpensWhereTheFirstWasClosed) {
  // The first window opens at the stored geometry and is moved; closing it stores the new
  // geometry, and a second window opened with no file appears there.
  TextFensterFormular = tFormular{};
  TextFensterFormular.L = 20;
  TextFensterFormular.T = 25;
  TextFensterFormular.W = 640;
  TextFensterFormular.H = 480;
  const QRect moved(40, 30, 700, 520);
  {
    TFTextEditor first;
    first.LadeDatei(protocol);
    RunModal(first, [&first, moved] {
      EXPECT_EQ(first.geometry(), QRect(20, 25, 640, 480));
      first.setGeometry(moved);
      first.close();
    });
  }
  // Closing wrote the moved geometry back into TextFensterFormular.
  EXPECT_EQ(QRect(TextFensterFormular.L, TextFensterFormular.T, TextFensterFormular.W, TextFensterFormular.H), moved);
  TFTextEditor second;
  QRect shownAt;
  RunModal(second, [&second, &shownAt] {
    shownAt = second.geometry();
    second.close();
  });
  EXPECT_EQ(shownAt, moved);
}

TEST_F(TextEditorTest, AlignmentWrapAndFontChangeOnlyTheDisplay) {
  TFTextEditor w;
  w.LadeDatei(protocol);
  EXPECT_TRUE(w.AktionLinks()->isChecked());
  w.AktionZentriert()->trigger();
  // The alignment actions act as one exclusive group: checking Zentriert unchecks Links.
  EXPECT_EQ(w.Editor()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_FALSE(w.AktionLinks()->isChecked());
  EXPECT_TRUE(w.AktionZentriert()->isChecked());

  ASSERT_TRUE(w.AktionZeilenumbruch()->isChecked());
  // Wrapping hides the horizontal scroll bar, and turning wrapping off brings the bar back.
  EXPECT_EQ(w.Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  w.AktionZeilenumbruch()->trigger();
  EXPECT_EQ(w.Editor()->lineWrapMode(), QTextEdit::NoWrap);
  EXPECT_NE(w.Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // Moving into another paragraph shows that paragraph's alignment.
  QTextCursor c = w.Editor()->textCursor();
  c.movePosition(QTextCursor::NextBlock);
  w.Editor()->setTextCursor(c);
  EXPECT_TRUE(w.AktionLinks()->isChecked());

  // Formatting does not count as a change, so closing asks nothing and leaves the file as it was.
  EXPECT_FALSE(w.Geaendert());
  RunModal(w, [&w] { w.close(); });  // asks nothing
  EXPECT_EQ(ReadAll(protocol), kProtokoll);
}

TEST_F(TextEditorTest, MenusOfferEveryItem) {
  TFTextEditor w;
  QStringList titles;
  for (QAction* a : w.Menue()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&Datei", "&Bearbeiten", "&Zeichen"}));
  const QList<QStringList> expected = {
      {QStringLiteral("Öffnen..."), "Speichern", "Speichern als ...", "Drucken", "Drucker einrichten ...", "Beenden"},
      {"Ausschneiden", "Kopieren", QStringLiteral("Einfügen"), QStringLiteral("Löschen"),
       QStringLiteral("Alles auswählen")},
      {"Links", "Rechts", "Zentriert", "Zeilenumbruch", "Font ..."},
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MenuItems(w.Menue()->actions().at(i)->menu()), expected.at(i));
  // The popup's captions carry & accelerators, while the submenu entries compared above carry
  // none.
  EXPECT_EQ(MenuItems(w.PopupMenue()), (QStringList{"&Ausschneiden", "&Kopieren", QStringLiteral("&Einfügen")}));
}
