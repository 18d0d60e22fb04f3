/*
 * Exercises the course-profile functions against the global KibDat state. These cover encrypted
 * profile files (.kpp), plain-text filter files (.kwf), the user and course-fit checks, profile
 * texts, new-course defaults and the profile chooser. The Profil fixture saves the profile, user
 * and profile path of KibDat, fills three year groups and points the profile path at a temporary
 * directory, so each test starts alike and leaves KibDat as it found it. Message boxes are
 * answered by DialogScript and the chooser window by ModalHandler; both let a test see what was
 * shown.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/CourseProfiles.h"
#include "core/settings/TextFileEncryption.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/Dataset.h"
#include "platform/KibIniFile.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "ui/ChooserWindow.h"
#include "ui/PickDialogs.h"

namespace {

// A file that cannot be opened gives an empty array, so a missing file and an empty file look
// alike here. Tests that must tell them apart check QFile::exists as well.
QByteArray ReadBytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper, so a failed open marks the test
// failed while the calling test goes on.
void WriteBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Year groups with internal codes that differ from their ASD codes, courses
// in and outside the profile, and a known signed-in user.
class Profil : public ::testing::Test {
 protected:
  // The three KibDat fields are saved before anything is changed, so TearDown can put them back.
  // Year groups 5 to 7 get internal codes J5 to J7 and ASD codes 05 to 07, which lets the fit
  // tests tell an internal code from an ASD code. ProfilPath ends in a slash and is the temporary
  // directory, where the chooser tests write their .kpp files.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    savedProfil = KibDat.KursProfil;
    savedUser = KibDat.BenutzerDaten;
    savedProfilPath = KibDat.ProfilPath;
    KibDat.ClearContainers();
    addJahrgang(5, "J5", "05");
    addJahrgang(6, "J6", "06");
    addJahrgang(7, "J7", "07");
    KibDat.BenutzerDaten = tBenutzerdaten();
    KibDat.BenutzerDaten.B_LoginName = "MAX";
    KibDat.ProfilPath = dir.path() + "/";
  }
  // ClearContainers runs again here so that dictionaries filled inside a test, such as
  // dicKursarten or dicKursDaten, do not reach the next test.
  void TearDown() override {
    KibDat.KursProfil = savedProfil;
    KibDat.BenutzerDaten = savedUser;
    KibDat.ProfilPath = savedProfilPath;
    KibDat.ClearContainers();
  }
  // Entries are keyed by their ID, which is what the further-year-group columns hold when they are
  // read as IDs.
  static void addJahrgang(int id, const char* intern, const char* asd) {
    tJahrgang j;
    j.ID = id;
    j.InternKrz = intern;
    j.ASDJahrgang = asd;
    KibDat.dicJahrgaenge.insert(id, j);
  }
  // Only the kinds and year groups are set; UserList and WunschModus keep whatever the profile
  // had.
  static void setProfil(const char* arten, const char* jahrgaenge) {
    KibDat.KursProfil.KursArten = arten;
    KibDat.KursProfil.ASDJahrgaenge = jahrgaenge;
  }
  QString path(const QString& name) const { return dir.path() + "/" + name; }

  // Removed together with the fixture, taking every profile and filter file of the test with it.
  QTemporaryDir dir;
  TKursProfil savedProfil;
  tBenutzerdaten savedUser;
  QString savedProfilPath;
};

// --- profile files ---------------------------------------------------------------

TEST_F(Profil, FileRoundTripOfEveryKeyAndSealed) {
  // The raw bytes must contain neither a key name nor the user list, and an empty key finds no
  // sections, so the file is only readable with GetCryptKey1. The name is read back as "Klasse5"
  // from "Klasse5.E.kpp": it is cut at the first dot, not at the extension.
  TKursProfil p;
  p.KursArten = "E,G,";
  p.ASDJahrgaenge = "05,06,";
  p.UserList = "MAX,ANNA,";
  p.WunschModus = false;
  const QString file = path("Klasse5.E.kpp");
  ASSERT_TRUE(WriteProfilDatei(file, p));

  const QByteArray raw = ReadBytes(file);
  EXPECT_FALSE(raw.contains("Kursarten"));
  EXPECT_FALSE(raw.contains("MAX,ANNA"));
  kib::KibIniFile plain(file, QString());  // not readable as a plain INI file
  EXPECT_TRUE(plain.ReadSections().isEmpty());

  kib::KibIniFile sealed(file, GetCryptKey1());
  ASSERT_EQ(sealed.state(), kib::KibIniFile::State::Ok);
  EXPECT_EQ(sealed.ReadSection("Kursprofil"), (QStringList{"Kursarten", "ASDJahrgaenge", "Userlist", "Wunschspalten"}));

  TKursProfil r;
  ASSERT_TRUE(ReadProfilDatei(file, r));
  EXPECT_EQ(r.Bezeichnung, "Klasse5");
  EXPECT_EQ(r.KursArten, p.KursArten);
  EXPECT_EQ(r.ASDJahrgaenge, p.ASDJahrgaenge);
  EXPECT_EQ(r.UserList, p.UserList);
  EXPECT_FALSE(r.WunschModus);
  // WunschModus is written once as false and once as true, so both values are shown to survive and
  // neither is merely the default.
  p.WunschModus = true;
  ASSERT_TRUE(WriteProfilDatei(file, p));
  ASSERT_TRUE(ReadProfilDatei(file, r));
  EXPECT_TRUE(r.WunschModus);
}

// Only Kursarten is written. Reading gives an empty year-group list, the user list "alle" (so
// everyone sees the profile) and wish columns on.
TEST_F(Profil, MissingKeysReadAsAlleAndWishColumnsOn) {
  const QString file = path("Oberstufe.kpp");
  {
    // The block ends the KibIniFile before ReadProfilDatei opens the same file, after UpdateFile
    // has written it.
    kib::KibIniFile ini(file, GetCryptKey1());
    ini.WriteString("Kursprofil", "Kursarten", "LK,GK");
    ASSERT_TRUE(ini.UpdateFile());
  }
  TKursProfil r;
  ASSERT_TRUE(ReadProfilDatei(file, r));
  EXPECT_EQ(r.Bezeichnung, "Oberstufe");
  EXPECT_EQ(r.KursArten, "LK,GK");
  EXPECT_EQ(r.ASDJahrgaenge, "");
  EXPECT_EQ(r.UserList, "alle");
  EXPECT_TRUE(r.WunschModus);
}

// XOR with 0x01 flips the lowest bit of the middle byte, so the file stays the same length but no
// longer decrypts. The damaged and the missing file must each give one error box naming the file,
// return false, and leave the target profile as it was.
TEST_F(Profil, DamagedOrMissingFileIsReportedAndLeavesTheProfile) {
  TKursProfil p;
  p.KursArten = "E";
  const QString file = path("kaputt.kpp");
  ASSERT_TRUE(WriteProfilDatei(file, p));
  QByteArray raw = ReadBytes(file);
  raw[raw.size() / 2] = static_cast<char>(raw[raw.size() / 2] ^ 0x01);
  WriteBytes(file, raw);

  TKursProfil r;
  r.KursArten = "vorher";
  for (const QString& f : {file, path("fehlt.kpp")}) {
    // A new script for each file, so each message is counted on its own.
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(ReadProfilDatei(f, r));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
    EXPECT_EQ(script.shown()[0].instruction, "Fehler beim Zugriff auf die Intialisierungsdatei '" + f + "'");
    EXPECT_EQ(r.KursArten, "vorher");
  }

  // Saving over the damaged file keeps it aside and writes a good one.
  ASSERT_TRUE(WriteProfilDatei(file, p));
  // The .bad copy sits next to the file, and the newly written profile reads back with its kind
  // "E".
  EXPECT_TRUE(QFile::exists(file + ".bad"));
  ASSERT_TRUE(ReadProfilDatei(file, r));
  EXPECT_EQ(r.KursArten, "E");
}

// An empty file and an unencrypted INI file are both refused. The message names the .bad path, the
// original name is gone, and the .bad file holds exactly the bytes that were written.
TEST_F(Profil, EmptyOrPlainProfileIsKeptAsideAndReported) {
  for (const QByteArray& bytes : {QByteArray(), QByteArray("[Kursprofil]\nKursarten=E\n")}) {
    SCOPED_TRACE(bytes.toStdString());
    const QString file = path("Profil.kpp");
    WriteBytes(file, bytes);
    TKursProfil r;
    r.KursArten = "vorher";
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(ReadProfilDatei(file, r));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Fehler beim Zugriff auf die Intialisierungsdatei '" + file + "'");
    EXPECT_TRUE(script.shown()[0].content.contains(file + ".bad"));
    EXPECT_EQ(r.KursArten, "vorher");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(ReadBytes(file + ".bad"), bytes);
    // Removed so the second run of the loop starts without the .bad file of the first.
    QFile::remove(file + ".bad");
  }
}

// Line breaks inside values, both LF and CR LF, must come back unchanged from a profile file. In
// the filter value "Bio\\n" is a backslash followed by n; it must stay those two characters and
// must not turn into a line break on reading.
TEST_F(Profil, LineBreaksInValuesRoundTrip) {
  TKursProfil p;
  p.KursArten = "E,\nG";
  p.UserList = "MAX\r\nANNA";
  ASSERT_TRUE(WriteProfilDatei(path("Umbruch.kpp"), p));
  TKursProfil r;
  ASSERT_TRUE(ReadProfilDatei(path("Umbruch.kpp"), r));
  EXPECT_EQ(r.KursArten, p.KursArten);
  EXPECT_EQ(r.UserList, p.UserList);

  TKWFilter f;
  f.Klassen = "5a\n5b";
  f.Wuensche1 = "Bio\\n";
  ASSERT_TRUE(WriteKWFilterDatei(path("f.kwf"), f));
  TKWFilter g;
  ASSERT_TRUE(ReadKWFilterDatei(path("f.kwf"), g));
  EXPECT_EQ(g.Klassen, f.Klassen);
  EXPECT_EQ(g.Wuensche1, f.Wuensche1);
}

// --- users -------------------------------------------------------------------------

TEST_F(Profil, MeantForTheUser) {
  // The login must equal a whole item of the comma list, with letter case kept and a trailing
  // comma allowed: "AX" does not match "MAX", and "max" does not match "MAX". An empty list or an
  // "alle" item admits everyone, as does the ZenrolAdmin flag. An empty login matches no named
  // list.
  struct Fall {
    const char* userList;
    const char* login;
    bool zenrolAdmin;
    bool expected;
  } const faelle[] = {
      {"MAX,ANNA", "MAX", false, true},  {"MAX,ANNA,", "ANNA", false, true}, {"MAX,ANNA", "AX", false, false},
      {"MAX,ANNA", "max", false, false}, {"alle", "AX", false, true},        {"", "AX", false, true},
      {"MAX,alle", "AX", false, true},   {"MAX,ANNA", "AX", true, true},     {"MAX,ANNA", "", false, false},
  };
  // Login and admin flag are both set in every case, because KibDat keeps them from the case
  // before.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.userList << " / " << f.login);
    KibDat.BenutzerDaten.B_LoginName = f.login;
    KibDat.BenutzerDaten.B_ZenrolAdmin = f.zenrolAdmin;
    TKursProfil p;
    p.UserList = f.userList;
    EXPECT_EQ(IsProfilFuerBenutzer(p), f.expected);
  }
}

// --- does a course fit ---------------------------------------------------------------

TEST_F(Profil, CourseInProfileTable) {
  // Traced from the table: the profile kind "DK" admits E, G and DK but not GK, and "#" fits any
  // kind list. Items are split at commas and trimmed but keep their letter case. "alle" admits any
  // year group, and an empty list admits none. If the course's ASD code is not listed, the further
  // year groups are tried; they may be ASD or internal codes separated by ';'. Codes are compared
  // whole: "6" is not "06", and "5" in the profile does not admit "05".
  struct Fall {
    const char* arten;
    const char* jahrgaenge;
    const char* kursArt;
    const char* asd;
    const char* weitere;
    bool expected;
  } const faelle[] = {
      {"DK", "alle", "E", "", "", true},
      {"DK", "alle", "G", "", "", true},
      {"DK", "alle", "DK", "", "", true},
      {"DK", "alle", "GK", "", "", false},
      {"E,G", "alle", "#", "", "", true},  // a choice without course
      {"E,G", "alle", "DK", "", "", false},
      {"E,G,", "alle", "G", "", "", true},
      {"EG", "alle", "E", "", "", false},  // items, not parts of a text
      {"E, G", "alle", "G", "", "", true},
      {"e", "alle", "E", "", "", false},  // kinds keep their letter case
      {"alle", "05", "XY", "05", "", true},
      {"alle", "", "E", "05", "", false},  // no year group in the profile: nothing fits
      {"E", "05,06", "E", "07", "06", true},
      {"E", "05,06", "E", "07", "", false},
      {"E", "05,06", "E", "", "J6", true},  // internal code of a further year group
      {"E", "05,06", "E", "", "07;06", true},
      {"E", "05,06", "E", "", "6", false},
      {"E", "5,06", "E", "05", "", false},
      {"E", "05,06", "E", "0", "", false},
      {"E", "05,06", "", "05", "", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.arten << " | " << f.jahrgaenge << " : " << f.kursArt << " " << f.asd << " "
                                    << f.weitere);
    // The profile is set anew for each case; the user and year groups stay as in SetUp.
    setProfil(f.arten, f.jahrgaenge);
    EXPECT_EQ(IsKursInProfil(f.kursArt, f.asd, f.weitere), f.expected);
  }
}

// With the last argument true the Jahrgaenge column holds year-group IDs. Row 0 "5,6" maps to 05
// and 06, so it fits profile 06. Row 1 "5,7" maps to 05 and 07 and does not fit. Row 2 "99;6"
// drops the unknown 99 and fits through 6. Row 3 fails on GK. Row 4 fits by its own ASD 06 despite
// the NULL.
TEST_F(Profil, CourseInProfileFromRows) {
  setProfil("E,G", "06");
  kib::SqlRows rows;
  rows.columns = QStringList{"KursartAllg", "ASDJahrgang", "Jahrgaenge"};
  rows.rows << QVariantList{"E", "07", "5,6"} << QVariantList{"E", "07", "5,7"} << QVariantList{"E", "07", "99;6"}
            << QVariantList{"GK", "06", ""} << QVariantList{"G", "06", QVariant()};
  EXPECT_TRUE(IsKursInProfilFromDataSet(rows, 0, "KursartAllg", true));
  EXPECT_FALSE(IsKursInProfilFromDataSet(rows, 1, "KursartAllg", true));
  EXPECT_TRUE(IsKursInProfilFromDataSet(rows, 2, "KursartAllg", true));  // unknown IDs are dropped
  EXPECT_FALSE(IsKursInProfilFromDataSet(rows, 3, "KursartAllg", true));
  EXPECT_TRUE(IsKursInProfilFromDataSet(rows, 4, "KursartAllg", true));
  // Read as codes, "5" and "6" are neither the ASD code 06 nor the internal code J6, so row 0 no
  // longer fits.
  EXPECT_FALSE(IsKursInProfilFromDataSet(rows, 0, "KursartAllg", false));  // IDs taken as codes

  // Without a further-year-group column only the ASD code decides; "#" passes the kind test, so 06
  // fits and 05 does not.
  kib::SqlRows ohne;  // a table without further year groups
  ohne.columns = QStringList{"KursArt", "ASDJahrgang"};
  ohne.rows << QVariantList{"#", "06"} << QVariantList{"#", "05"};
  EXPECT_TRUE(IsKursInProfilFromDataSet(ohne, 0, "KursArt", false));
  EXPECT_FALSE(IsKursInProfilFromDataSet(ohne, 1, "KursArt", false));
}

// Row 2 fails on year group 06 and row 4 on GK, while row 3 with "#" fits. So the filtered dataset
// yields IDs 1 and 3. Inside the loop the overload that reads the current record must agree with
// the filter.
TEST_F(Profil, RecordFilterOfACourseChoiceDataset) {
  setProfil("E,G", "05");
  QTemporaryDir db;
  kib::SqlDb con;
  // The database file is created in its own temporary directory, which removes it at the end of
  // the test.
  con.open(db.filePath("t.db3"), {}, kib::SqlDb::OpenMode::ReadWriteCreate);
  con.exec(
      "CREATE TABLE KursWahlen (ID INTEGER PRIMARY KEY, ASDJahrgang TEXT, KursArt TEXT);"
      "INSERT INTO KursWahlen VALUES (1, '05', 'E'), (2, '06', 'E'), (3, '05', '#'), (4, '05', 'GK');");
  kib::Dataset ds;
  ds.open(con, "KursWahlen");
  // The lambda captures the dataset by reference, so the filter reads columns through the same
  // dataset it filters.
  ds.setFilter([&ds](const kib::DatasetRecord& r) { return IsKursInProfilFromDataSet(ds, r, "KursArt", false); });
  QList<int> ids;
  for (ds.first(); !ds.eof(); ds.next()) {
    ids << ds.value("ID").toInt();
    EXPECT_TRUE(IsKursInProfilFromDataSet(ds, "KursArt", false));
  }
  EXPECT_EQ(ids, (QList<int>{1, 3}));
}

// --- texts and new-course defaults ------------------------------------------------------

TEST_F(Profil, Texts) {
  // Spaces and trailing commas are cut away: " E,G, " becomes "E,G" and "05,06," becomes "05,06".
  // The status text is the profile text with "Kursprofil: " in front.
  setProfil(" E,G, ", "05,06,");
  EXPECT_EQ(GetProfilKursarten(), "E,G");
  EXPECT_EQ(GetProfilASDJahrgaenge(), "05,06");
  EXPECT_EQ(GetProfilText(), U("Kursarten: E,G / Jahrgänge: 05,06"));
  EXPECT_EQ(GetProfilStatusText(), U("Kursprofil: Kursarten: E,G / Jahrgänge: 05,06"));
  tKursArt art;
  art.ID = 1;
  art.Kursart = "E";
  art.Bezeichnung = "Erweiterungskurs";
  // The kind name comes from dicKursarten. "alle" has a fixed name, and an unknown code gives an
  // empty string.
  KibDat.dicKursarten.insert(1, art);
  EXPECT_EQ(GetKursartBezMitAlle("E"), "Erweiterungskurs");
  EXPECT_EQ(GetKursartBezMitAlle("alle"), "alle Kursarten");
  EXPECT_EQ(GetKursartBezMitAlle("X"), "");
}

// Traced from the table: the first kind of the list becomes the course kind ("E,G," gives "E"). A
// single year group goes into the ASD field ("05"), while several go joined into the further year
// groups ("05,06", ASD left empty). "alle" in any letter case blanks its part, so "ALLE,E" gives
// no kind and "alle,05" gives no year group. Values the row already has are kept.
TEST_F(Profil, DefaultsOfANewCourse) {
  struct Fall {
    const char* arten;
    const char* jahrgaenge;
    const char *art0, *asd0, *jge0;  // values the row already has
    const char *art, *asd, *jge;
  } const faelle[] = {
      {"E,G,", "05,06,", "", "", "", "E", "", "05,06"}, {"GK", "05", "", "", "", "GK", "05", ""},
      {"alle", "alle", "", "", "", "", "", ""},  // "alle" is no course kind
      {"ALLE,E", "ALLE", "", "", "", "", "", ""},       {"E", "05,06", "G", "07", "08", "G", "07", "08"},
      {"E", "alle,05", "", "", "", "E", "", ""},        {"", "", "", "", "", "", "", ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.arten << " | " << f.jahrgaenge);
    setProfil(f.arten, f.jahrgaenge);
    // The three strings are passed by reference and changed in place, so each case starts from
    // copies of the given values.
    QString art = f.art0, asd = f.asd0, jge = f.jge0;
    SetzeProfilVorgabenNeuerKurs(art, asd, jge);
    EXPECT_EQ(art, f.art);
    EXPECT_EQ(asd, f.asd);
    EXPECT_EQ(jge, f.jge);
  }
}

// --- chooser -----------------------------------------------------------------------------

TEST_F(Profil, ChooserWithoutFittingProfile) {
  // The only profile belongs to ANNA while MAX is signed in, and the .txt file is not a profile.
  // The chooser is therefore not opened: an information box with this text is shown, false is
  // returned, and the profile is left as it was.
  TKursProfil p;
  p.KursArten = "E";
  p.UserList = "ANNA";
  ASSERT_TRUE(WriteProfilDatei(path("Anna.kpp"), p));
  WriteBytes(path("Notiz.txt"), "kein Profil");
  kibtest::DialogScript script({mrOk});
  TKursProfil r;
  r.KursArten = "vorher";
  EXPECT_FALSE(WaehleProfil(r));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, U("Kursprofil wählen"));
  EXPECT_EQ(script.shown()[0].instruction, "Keine Profildaten bisher angelegt!");
  EXPECT_EQ(script.shown()[0].content,
            U("Dateien mit Kursprofilangaben können im Dialog \"Kursprofile bearbeiten\" von einem Benutzer mit "
              "Admin-Rechten angelegt werden."));
  EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Information);
  EXPECT_EQ(r.KursArten, "vorher");
}

// A is for everyone and D lists MAX, so both are offered. B is only for ANNA and is left out, and
// C cannot be read and is reported once. The W. column shows "X" for a profile with wish columns.
// The ID column keeps 0 and 3 rather than numbering the two shown rows.
TEST_F(Profil, ChooserOffersReadableProfilesOfTheUser) {
  TKursProfil p;
  p.KursArten = "E,G";
  p.ASDJahrgaenge = "05";
  p.UserList = "alle";
  p.WunschModus = true;
  ASSERT_TRUE(WriteProfilDatei(path("A.kpp"), p));
  p.UserList = "ANNA";
  ASSERT_TRUE(WriteProfilDatei(path("B.kpp"), p));
  WriteBytes(path("C.kpp"), "kaputt");
  p.KursArten = "GK";
  p.ASDJahrgaenge = "EF";
  p.UserList = "MAX,ANNA";
  p.WunschModus = false;
  ASSERT_TRUE(WriteProfilDatei(path("D.kpp"), p));

  QStringList captions;
  QList<QStringList> rows;
  int choose = -1;
  // Each opening of the chooser records its caption and rows. The first call cancels; once choose
  // is set, the given row is taken.
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& w) {
    captions << w.windowTitle();
    QStringList r;
    for (int z = 0; z < w.Tabelle().ZeilenAnzahl(); ++z) r << w.Tabelle().Eintrag(z);
    rows << r;
    QStringList kopf;
    // Header columns are counted from 1 here, unlike the rows, which start at 0.
    for (int c = 1; c <= w.Tabelle().SpaltenAnzahl(); ++c) kopf << w.Tabelle().Kopf(c);
    EXPECT_EQ(kopf.join(";"), "Profil;Kursart(en);Jg(e);Benutzer;W.;ID");
    if (choose < 0) {
      w.Abbrechen();
    } else {
      w.SetAktuelleZeile(choose);
      w.AuswahlUebernehmen();
    }
  });
  ;

  TKursProfil r;
  r.KursArten = "vorher";
  {
    kibtest::DialogScript script({mrOk});  // the damaged file is reported
    EXPECT_FALSE(WaehleProfil(r));         // cancelled
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(r.KursArten, "vorher");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(captions[0], U("Profil wählen"));
  const QString sep = SpaltenTrenner;
  EXPECT_EQ(rows[0], (QStringList{QStringList{"A", "E,G", "05", "alle", "X", "0"}.join(sep),
                                  QStringList{"D", "GK", "EF", "MAX,ANNA", "", "3"}.join(sep)}));
  // Row 1 is D. The damaged C is reported again on this second opening, so another script answers
  // that box.
  choose = 1;
  {
    kibtest::DialogScript script({mrOk});
    ASSERT_TRUE(WaehleProfil(r));
  }
  // The chosen profile is read from its file, so its name and values replace what r had before.
  EXPECT_EQ(r.Bezeichnung, "D");
  EXPECT_EQ(r.KursArten, "GK");
  EXPECT_EQ(r.ASDJahrgaenge, "EF");
  EXPECT_FALSE(r.WunschModus);
}

// --- filter files and matching --------------------------------------------------------------

TEST_F(Profil, FilterFileRoundTripInKeyOrder) {
  // KursFaecher is set before Klassen but written after it, under the key "Faecher". The file is
  // plain text with the keys in a fixed order.
  TKWFilter f;
  f.Modus = 1;
  f.ASDJahrgaenge = "05,06,";
  f.KursArten = "E,";
  f.KursFaecher = "M,D,";
  f.Klassen = "5a,5b,";
  f.Zuweisungen = "Bio,";
  f.Wuensche1 = U("Mä,");
  f.Wuensche2 = "Ch,";
  f.Wuensche3 = "Ph,";
  const QString file = path("filter.kwf");
  ASSERT_TRUE(WriteKWFilterDatei(file, f));
  const QString text = QString::fromUtf8(ReadBytes(file));
  const QStringList keys = {"Modus=1",      "ASDJahrgaenge=", "Kursarten=", "Klassen=",  "Faecher=",
                            "Zuweisungen=", "Wuensche1=",     "Wuensche2=", "Wuensche3="};
  EXPECT_TRUE(text.contains("[KWFilter]"));
  int pos = 0;
  // Each key is searched from where the previous one was found. A missing key gives -1, which also
  // fails EXPECT_GE.
  for (const QString& k : keys) {  // plain text, in this order
    const int at = text.indexOf(k, pos);
    EXPECT_GE(at, pos) << k.toStdString();
    pos = at;
  }
  TKWFilter r;
  ASSERT_TRUE(ReadKWFilterDatei(file, r));
  EXPECT_EQ(r.Modus, 1);
  EXPECT_EQ(r.ASDJahrgaenge, f.ASDJahrgaenge);
  EXPECT_EQ(r.KursArten, f.KursArten);
  EXPECT_EQ(r.KursFaecher, f.KursFaecher);
  EXPECT_EQ(r.Klassen, f.Klassen);
  EXPECT_EQ(r.Zuweisungen, f.Zuweisungen);
  EXPECT_EQ(r.Wuensche1, f.Wuensche1);
  EXPECT_EQ(r.Wuensche2, f.Wuensche2);
  EXPECT_EQ(r.Wuensche3, f.Wuensche3);
}

// A missing file returns false and leaves the filter as it was. A file with only Klassen reads as
// Modus 0 with the other lists empty.
TEST_F(Profil, FilterFileMissingOrWithMissingKeys) {
  TKWFilter r;
  r.Klassen = "vorher";
  EXPECT_FALSE(ReadKWFilterDatei(path("fehlt.kwf"), r));
  EXPECT_EQ(r.Klassen, "vorher");
  WriteBytes(path("teil.kwf"), "[KWFilter]\nKlassen=5a,\n");
  ASSERT_TRUE(ReadKWFilterDatei(path("teil.kwf"), r));
  EXPECT_EQ(r.Modus, 0);
  EXPECT_EQ(r.Klassen, "5a,");
  EXPECT_EQ(r.KursArten, "");
}

// Filter files written elsewhere: Windows-1252, UTF-8 with and without a
// signature, CR LF line ends. The umlauts come back in every one.
TEST_F(Profil, FilterFilesInEveryEncodingKeepTheirUmlauts) {
  // The same values arrive in three byte forms, and each must read back as the text in the
  // expectations below.
  struct Fall {
    const char* name;
    QByteArray bytes;
  };
  const QByteArray utf8 = QByteArray("[KWFilter]\r\nModus=1\r\nKlassen=5\xc3\xa4,\r\nWuensche1=M\xc3\xa4,Bio\r\n");
  const Fall faelle[] = {
      {"ansi", QByteArray("[KWFilter]\r\nModus=1\r\nKlassen=5\xe4,\r\nWuensche1=M\xe4,Bio\r\n")},
      {"utf8", utf8},
      {"utf8-bom", QByteArray("\xef\xbb\xbf") + utf8},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    WriteBytes(path("f.kwf"), f.bytes);
    TKWFilter r;
    ASSERT_TRUE(ReadKWFilterDatei(path("f.kwf"), r));
    EXPECT_EQ(r.Modus, 1);
    EXPECT_EQ(r.Klassen, U("5ä,"));
    EXPECT_EQ(r.Wuensche1, U("Mä,Bio"));
  }
}

// The four wish numbers are first, second and third wish and assignment, as traced from the
// checks. Choice a is assigned course 1 (Bio). Choice b has course 2 (Mat) as first wish and
// course 1 as second. Choice c has no course, with kind and subject "#".
TEST_F(Profil, FilterMatching) {
  setProfil("E,G", "05,06");
  auto kurs = [](int id, const char* name, const char* art, const char* asd) {
    tKursDaten k;
    k.ID = id;
    k.KurzBez = name;
    k.KursArt = art;
    k.ASDJahrgang = asd;
    KibDat.dicKursDaten.insert(id, k);
  };
  kurs(1, "Bio", "E", "05");
  kurs(2, "Mat", "G", "06");
  kurs(3, "Ch", "GK", "05");  // outside the profile
  auto wahl = [](const char* kl, const char* asd, const char* art, const char* fach, tKursWuensche w) {
    TKursWahl kw;
    kw.Schueler.Klasse = kl;
    kw.Schueler.ASDJahrgang = asd;
    kw.KursArt = art;
    kw.KursFach = fach;
    kw.Wuensche = w;
    return kw;
  };
  const TKursWahl a = wahl("5a", "05", "E", "BI", {0, 0, 0, 1});
  const TKursWahl b = wahl("5b", "05", "G", "M", {2, 1, 0, 0});
  const TKursWahl c = wahl("6a", "06", "#", "#", {0, 0, 0, -1});

  TKWFilter f;
  EXPECT_TRUE(IsKWFilterLeer(f));
  EXPECT_TRUE(IsKursWahlImKWFilter(f, c));  // an empty filter filters nothing

  // Course names in a filter are matched against short names without regard to letter case, so
  // "bio" finds the assignment of a to Bio.
  f.Zuweisungen = "bio,";  // names in any case
  EXPECT_FALSE(IsKWFilterLeer(f));
  EXPECT_TRUE(IsKursWahlImKWFilter(f, a));
  EXPECT_FALSE(IsKursWahlImKWFilter(f, b));

  f.Zuweisungen = "Ch,";  // not in the profile: matches no record, not even one without assignment
  EXPECT_FALSE(IsKursWahlImKWFilter(f, a));
  EXPECT_FALSE(IsKursWahlImKWFilter(f, c));

  f = TKWFilter();
  f.KursFaecher = "M,";
  f.Klassen = "5a,6a,";
  // With Modus 0 every set list must match: a is in 5a but has subject BI, and b has M but is in
  // 5b.
  EXPECT_FALSE(IsKursWahlImKWFilter(f, a));  // and
  EXPECT_FALSE(IsKursWahlImKWFilter(f, b));
  // With Modus 1 one matching list is enough: a through class 5a, b through subject M, c through
  // class 6a.
  f.Modus = 1;  // or
  EXPECT_TRUE(IsKursWahlImKWFilter(f, a));
  EXPECT_TRUE(IsKursWahlImKWFilter(f, b));
  EXPECT_TRUE(IsKursWahlImKWFilter(f, c));

  // b's second wish is Bio, its year group is 05 and its kind G, so all three lists match. Adding
  // Bio as first wish fails, because b's first wish is Mat, until Mat is added to that list.
  f = TKWFilter();
  f.Wuensche2 = "Bio";
  f.ASDJahrgaenge = "05";
  f.KursArten = "G";
  EXPECT_TRUE(IsKursWahlImKWFilter(f, b));
  f.Wuensche1 = "Bio";
  EXPECT_FALSE(IsKursWahlImKWFilter(f, b));
  f.Wuensche1 = "Bio,Mat";
  EXPECT_TRUE(IsKursWahlImKWFilter(f, b));
}

}  // namespace
