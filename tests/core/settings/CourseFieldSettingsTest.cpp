/*
 * Tests parsing and writing of the course-field setting text. Each entry holds "F:", "H:" and "S:"
 * markers, each closed by "~", and the entry ends with ";". A text with no entry that has a field
 * name gives the ten default fields. Serialising and parsing again reproduces the same list. The
 * KibDat helpers load the list from the setting text and write it back.
 */
#include <gtest/gtest.h>

#include "core/settings/CourseFieldSettings.h"
#include "core/state/KibDat.h"

namespace {
// Compares field name, header and visibility position by position, so order matters.
bool Same(const QList<tKursAuswahlFeld>& a, const QList<tKursAuswahlFeld>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].Feld != b[i].Feld || a[i].Header != b[i].Header || a[i].Sichtbar != b[i].Sichtbar) return false;
  return true;
}
}  // namespace

TEST(KursAuswahlFelder, EmptyTextGivesTheTenDefaults) {
  const auto list = KursAuswahlFelderFromString(QString());
  ASSERT_EQ(list.size(), 10);
  EXPECT_EQ(list[0].Feld, "KurzBez");
  EXPECT_EQ(list[0].Header, "Kurs-Bez.");
  EXPECT_EQ(list[2].Header, QString::fromUtf8("Jahrgänge"));
  EXPECT_EQ(list[9].Feld, "Max");
  for (const auto& f : list) EXPECT_TRUE(f.Sichtbar);
}

TEST(KursAuswahlFelder, SingleHiddenEntryGivesNoDefaults) {
  // One parsed entry is enough to suppress the defaults, even if it is hidden.
  const auto list = KursAuswahlFelderFromString(QStringLiteral("F:Ort~H:Raum~S:N~;"));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].Feld, "Ort");
  EXPECT_EQ(list[0].Header, "Raum");
  EXPECT_FALSE(list[0].Sichtbar);
}

TEST(KursAuswahlFelder, DefaultsRoundTripAndFormat) {
  const auto defaults = DefaultKursAuswahlFelder();
  const QString text = KursAuswahlFelderToString(defaults);
  EXPECT_TRUE(text.startsWith(QStringLiteral("F:KurzBez~H:Kurs-Bez.~S:J~;F:FachKrz~")));
  // Parsing the written defaults must give back the same fields in the same order.
  EXPECT_TRUE(Same(KursAuswahlFelderFromString(text), defaults));
}

TEST(KursAuswahlFelder, MissingFinalSeparatorsAndEmptyFields) {
  // No final ";" and no "~" after the flag: the flag counts as empty.
  auto list = KursAuswahlFelderFromString(QStringLiteral("F:Tag~H:Tag~S:J~;F:Ort~H:Ort~S:J"));
  ASSERT_EQ(list.size(), 2);
  EXPECT_TRUE(list[0].Sichtbar);
  // Any flag other than "J", including a missing one, makes the field hidden.
  EXPECT_FALSE(list[1].Sichtbar);
  // An entry without a field name is skipped.
  list = KursAuswahlFelderFromString(QStringLiteral("H:Nichts~S:J~;F:Min~H:min.~S:J~;"));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].Feld, "Min");
}

TEST(KursAuswahlFelder, KibDatListAndSetting) {
  KibDat.sKursAuswahlFelder = QStringLiteral("F:Ort~H:Ort~S:N~;");
  // Loads KibDat.lstKursAuswahlFelder from the setting text. Both are cleared afterwards because
  // no fixture restores them.
  LoadLstKursAuswahlFelder();
  ASSERT_EQ(KibDat.lstKursAuswahlFelder.size(), 1);
  EXPECT_EQ(LstKursAuswahlFelderToString(), KibDat.sKursAuswahlFelder);
  KibDat.lstKursAuswahlFelder.clear();
  KibDat.sKursAuswahlFelder.clear();
}

TEST(KursAuswahlFelder, SettingTextsParsedAndWrittenAgain) {
  const QString defaults = KursAuswahlFelderToString(DefaultKursAuswahlFelder());
  const struct {
    const char* text;
    QString written;  // the parsed list serialised again
  } cases[] = {
      {"", defaults},
      {"F:Ort~H:Ort~S:N~;", "F:Ort~H:Ort~S:N~;"},
      {"F:Ort~H:Ort~S:N~", "F:Ort~H:Ort~S:N~;"},     // final ";" supplied
      {"F:Tag~H:Tag~S:J", "F:Tag~H:Tag~S:N~;"},      // "S:" without "~": empty, hidden
      {"F:Ort~H:Raum~", "F:Ort~H:Raum~S:N~;"},       // no "S:" at all
      {"S:J~H:Raum~F:Ort~;", "F:Ort~H:Raum~S:J~;"},  // markers in any order
      {"F:Ort", defaults},                           // field without "~": skipped
      {"H:Ort~S:J~;;", defaults},
      // Blanks and line breaks between the entries of a hand-edited file.
      {"F:Min~H:min.~S:J~;\n  F:Max~H:max.~S:N~;\n", "F:Min~H:min.~S:J~;F:Max~H:max.~S:N~;"},
  };
  // Each text is parsed and written again, so the expected output shows what the parser kept,
  // supplied or dropped.
  for (const auto& c : cases)
    EXPECT_EQ(KursAuswahlFelderToString(KursAuswahlFelderFromString(QString::fromUtf8(c.text))), c.written) << c.text;
}
