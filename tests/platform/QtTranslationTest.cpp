/*
 * Checks that the program's German setup reaches Qt's own widgets. After LoadQtGermanTranslation,
 * standard button captions and the buttons of Qt's own file dialog must read in German. After
 * UseGermanLocale, the default locale formats dates and numbers the German way whatever it was
 * before.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include "platform/QtTranslation.h"

// Qt's own dialogs speak German once the program's translation routine ran.
TEST(QtGermanTranslation, FileDialogAndStandardButtonsAreGerman) {
  ASSERT_TRUE(kib::LoadQtGermanTranslation(*qApp));

  QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Yes |
                       QDialogButtonBox::No);
  // Captions carry their keyboard mnemonic ("&Ja").
  const auto caption = [&box](QDialogButtonBox::StandardButton b) { return box.button(b)->text().remove('&'); };
  EXPECT_EQ(caption(QDialogButtonBox::Cancel), QStringLiteral("Abbrechen"));
  EXPECT_EQ(caption(QDialogButtonBox::Save), QStringLiteral("Speichern"));
  EXPECT_EQ(caption(QDialogButtonBox::Yes), QStringLiteral("Ja"));
  EXPECT_EQ(caption(QDialogButtonBox::No), QStringLiteral("Nein"));

  QTemporaryDir dir;
  QFileDialog dialog(nullptr, QStringLiteral("Export"), dir.path());
  // Qt's own dialog is required, since only it has a QDialogButtonBox child to inspect here.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.show();
  const auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QStringList texts;
  // Ampersands are stripped so "&Speichern" compares as "Speichern". The joined captions are
  // printed if a check fails.
  for (const QAbstractButton* b : buttons->buttons()) texts << b->text().remove(QLatin1Char('&'));
  EXPECT_TRUE(texts.contains(QStringLiteral("Speichern"))) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Abbrechen"))) << texts.join('|').toStdString();
  dialog.close();
}

// Qt's editors and formats follow the default locale: German whatever the
// system's.
TEST(QtGermanTranslation, GermanLocaleWhateverTheSystemLocale) {
  const QLocale previous;
  // Starting from the C locale proves that UseGermanLocale sets the default itself. Dates must
  // then come out day-first with dots, and 2.5 with a decimal comma.
  QLocale::setDefault(QLocale::c());
  kib::UseGermanLocale();
  EXPECT_EQ(QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat), QStringLiteral("13.12.26"));
  EXPECT_EQ(QLocale().toString(2.5, 'f', 1), QStringLiteral("2,5"));
  // Restores the default taken before, so later tests see the locale they started with.
  QLocale::setDefault(previous);
}
