// The actions on the planning database as a whole, on real planning files
// made from the shipped template, with the window and the services as
// recording stand-ins.
#include "tests/support/ModalScript.h"
#include "workspace/actions/MaintenanceActions.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Rights.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/store/DataModule.h"
#include "core/store/PlanningBackup.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"
#include "tests/workspace/actions/StubActionWindow.h"
#include "ui/ChooserWindow.h"
#include "ui/ProgramHelpers.h"
#include "workspace/actions/ZenrolAccessActions.h"

using namespace Qt::StringLiterals;

namespace {

// The main window as the actions see it: it opens the planning file as the
// window does and records what the actions asked of it.
struct RecordingWindow : kibtest::StubActionWindow {
  QStringList geoeffnet;
  QStringList ende;
  int listenNeu = 0;
  void InitListenUndAnsicht() override { ++listenNeu; }
  std::function<void()> vorDemOeffnen;  // runs before each opening when set
  bool ReInitKibDB(const QString& datei) override {
    if (vorDemOeffnen) vorDemOeffnen();
    geoeffnet << QFileInfo(datei).fileName();
    return DMKib->InitDBKib(datei);
  }
  void Beenden(const QString& meldung) override { ende << meldung; }
};

QByteArray Lies(const QString& datei) {
  QFile f(datei);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A message is its instruction; a task dialog adds "|" and its content.
QString Text(const kib::TaskDialogSpec& d) {
  return d.content.isEmpty() ? d.instruction : d.instruction + u"|"_s + d.content;
}

// A text as the protocol writes it into its page.
QString AlsHtml(QString text) {
  const std::pair<const char*, const char*> ersatz[] = {{"ä", "&auml;"}, {"ö", "&ouml;"}, {"ü", "&uuml;"},
                                                        {"Ä", "&Auml;"}, {"Ö", "&Ouml;"}, {"Ü", "&Uuml;"},
                                                        {"ß", "&szlig;"}};
  for (const auto& [a, b] : ersatz) text.replace(QString::fromUtf8(a), QString::fromUtf8(b));
  return text;
}

// The chooser answers with the row whose first cell is `zelle` (or the
// first row).
class Wahl {
 public:
  explicit Wahl(QString zelle = {}) {
    m_handler.emplace([this, zelle](TFAusWahl& w) {
      ++aufrufe;
      caption = w.windowTitle();
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r) zeilen << w.Tabelle().Eintrag(r);
      int zeile = 0;
      for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r)
        if (!zelle.isEmpty() && w.Tabelle().Zelle(r, 1).trimmed() == zelle) zeile = r;
      w.SetAktuelleZeile(zeile);
      w.AuswahlUebernehmen();
    });
  }
  int aufrufe = 0;
  QString caption;
  QStringList zeilen;

 private:
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

// A second program: a forked child that runs `arbeit` and ends with its
// result as exit status (0 for true). Only plain C++ and the SQLite layer
// run in the child, no Qt objects of the parent.
class AnderesProgramm {
 public:
  explicit AnderesProgramm(const std::function<bool()>& arbeit) {
    m_pid = ::fork();
    if (m_pid == 0) {
      bool ok = false;
      try {
        ok = arbeit();
      } catch (...) {
      }
      ::_exit(ok ? 0 : 1);
    }
  }
  ~AnderesProgramm() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
  }
  AnderesProgramm(const AnderesProgramm&) = delete;
  AnderesProgramm& operator=(const AnderesProgramm&) = delete;
  bool laeuft() const { return m_pid > 0; }
  // Waits for the child's end; its exit status, -1 when it did not exit.
  int Ende() {
    int status = 0;
    const bool beendet = m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    return beendet && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t m_pid = -1;
};

// A pipe between the test and its second program.
struct Leitung {
  int fd[2] = {-1, -1};
  Leitung() {
    if (::pipe(fd) != 0) fd[0] = fd[1] = -1;
  }
  ~Leitung() {
    SchliesseLesen();
    SchliesseSchreiben();
  }
  Leitung(const Leitung&) = delete;
  Leitung& operator=(const Leitung&) = delete;
  bool Sende(char c = 'x') { return ::write(fd[1], &c, 1) == 1; }
  // Blocks until one byte came; false at the end of the pipe.
  bool Empfange() {
    char c = 0;
    return ::read(fd[0], &c, 1) == 1;
  }
  void SchliesseLesen() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
  void SchliesseSchreiben() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
};

QByteArray Hash(const QByteArray& daten) { return QCryptographicHash::hash(daten, QCryptographicHash::Sha256); }

class Wartung : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    base = tmp.path() + u"/"_s;
    for (const char* d : {"DB", "Temp", "Prot", "Archiv", "Vorlagen"}) ASSERT_TRUE(QDir().mkpath(base + d));
    tKibDat& K = KibDat;
    K.DBPath = base + u"DB/"_s;
    K.TempPath = base + u"Temp/"_s;
    K.ProtPath = base + u"Prot/"_s;
    K.ArchivPath = base + u"Archiv/"_s;
    K.VorlagenPath = base + u"Vorlagen/"_s;
    K.ProtDatei = u"Prot.html"_s;
    K.Protokollieren = true;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KIB_VORLAGE_DATEI), K.VorlagenPath + u"Kibano_DB.Vorlage"_s));
    datei = K.DBPath + u"Kibano_2020_1.DB3"_s;
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(KIB_VORLAGE_DATEI), datei));
    QFile::setPermissions(datei, QFile::ReadOwner | QFile::WriteOwner);
    K.KibDBDateiname = datei;
    ClearBenutzerdaten(K.BenutzerDaten);
    K.BenutzerDaten.B_LoginName = u"KibAdmin"_s;
    K.BenutzerDaten.B_InternAdmin = true;
    DMKib = new TDMKib;
    ASSERT_TRUE(DMKib->InitDBKib(datei));
  }
  void TearDown() override {
    DMKib->CloseDBKib();
    delete DMKib;
    DMKib = nullptr;
  }

  QStringList ProtokollZeilen(const QString& wort) const {
    QStringList out;
    for (const QString& z : QString::fromUtf8(Lies(KibDat.ProtPath + KibDat.ProtDatei)).split(u"<tr"_s))
      if (z.contains(AlsHtml(wort))) out << z;
    return out;
  }
  // A row written into the open planning file.
  void Aendere() { DMKib->conKib.exec(u"INSERT INTO Kurse (ID, KurzBez) VALUES (901, 'Geaendert')"_s); }
  int Geaendert() { return DMKib->conKib.scalar(u"SELECT COUNT(*) FROM Kurse WHERE ID = 901"_s).toInt(); }

  QTemporaryDir tmp;
  QString base, datei;
  RecordingWindow fenster;
};

}  // namespace

// "Anpassen" over three files of which one is damaged: the damaged one is
// reported and left as it was, the others are rebuilt, the count says so.
TEST_F(Wartung, AdjustAllReportsTheDamagedFileAndCountsTheOthers) {
  const QString zweite = KibDat.DBPath + u"Kibano_2019_2.DB3"_s;
  const QString kaputt = KibDat.DBPath + u"KIBANO_2018_1.db3"_s;
  ASSERT_TRUE(QFile::copy(datei, zweite));
  QFile::setPermissions(zweite, QFile::ReadOwner | QFile::WriteOwner);
  QByteArray anfang = Lies(datei).left(100);
  {
    QFile f(kaputt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(anfang);
  }
  kibtest::DialogScript script({mrCustom, mrOk, mrOk, mrOk, mrOk, mrOk});
  DBAnpassen(fenster);
  QStringList texte;
  for (const auto& d : script.shown()) texte << Text(d);
  ASSERT_GE(texte.size(), 3) << texte.join(u"\n"_s).toStdString();
  EXPECT_EQ(script.shown()[0].instruction, u"Datenbankstruktur anpassen"_s);
  EXPECT_EQ(texte.filter(u"Fehler beim Anpassen der Datenbankstruktur"_s).size(), 1);
  EXPECT_TRUE(texte.filter(u"Fehler beim Anpassen der Datenbankstruktur"_s)[0].contains(kaputt));
  EXPECT_EQ(script.shown().constLast().content, u"Die Struktur von Datenbank(en) wurde(n) angepasst (2 von 3)"_s);
  EXPECT_EQ(Lies(kaputt), anfang);
  EXPECT_EQ(ProtokollZeilen(u"wurde angepasst!"_s).size(), 2);
  EXPECT_EQ(ProtokollZeilen(u"Fehler: Die Struktur der Datenbank"_s).size(), 1);
  EXPECT_EQ(fenster.geoeffnet, QStringList{u"Kibano_2020_1.DB3"_s});
  EXPECT_TRUE(DMKib->conKib.isOpen());
  EXPECT_TRUE(fenster.ende.isEmpty());
}

// "Optimieren" closes the open file first, counts only what was compacted
// and names the file that was not.
TEST_F(Wartung, CompactCountsOnlySuccesses) {
  const QString kaputt = KibDat.DBPath + u"Kibano_2018_1.DB3"_s;
  {
    QFile f(kaputt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
  }
  kibtest::DialogScript script({mrCustom, mrOk, mrOk, mrOk, mrOk, mrOk});
  DBOptimieren(fenster);
  QStringList texte;
  for (const auto& d : script.shown()) texte << Text(d);
  EXPECT_EQ(texte.filter(u"Die Datenbank "_s + kaputt + u" konnte nicht optimiert werden!"_s).size(), 1)
      << texte.join(u"\n"_s).toStdString();
  EXPECT_EQ(script.shown().constLast().content, u"Die Datenbank(en) wurde(n) optimiert (1 von 2)"_s);
  EXPECT_EQ(ProtokollZeilen(u"wurde optimiert!"_s).size(), 1);
  EXPECT_TRUE(DMKib->conKib.isOpen());
}

// A file that cannot be compacted or rebuilt is one error box, with the
// database's reason as its details, and one protocol line in the action's
// words; the database's own report is neither a second box nor a second
// line. Two broken files give two boxes.
TEST_F(Wartung, EachBrokenFileIsOneBoxAndOneProtocolLine) {
  struct Fall {
    const char* name;
    void (*aktion)(ActionWindow&);
    QString instruction;  // %1: the file
    QString content;      // %1: the file
    QString zeile;        // the protocol line, %1: the file
  } faelle[] = {
      {"Optimieren", DBOptimieren, u"Die Datenbank %1 konnte nicht optimiert werden!"_s, QString(),
       u"Die Datenbank <%1> konnte nicht optimiert werden!"_s},
      {"Anpassen", DBAnpassen, u"Fehler beim Anpassen der Datenbankstruktur"_s,
       u"Die Struktur der Datenbank '%1' konnte nicht angepasst werden!"_s,
       u"Fehler: Die Struktur der Datenbank <%1> konnte nicht angepasst werden!"_s},
  };
  const QStringList kaputt = {KibDat.DBPath + u"Kibano_2018_1.DB3"_s, KibDat.DBPath + u"Kibano_2019_1.DB3"_s};
  for (const QString& k : kaputt) {
    QFile f(k);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
  }
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    QFile::remove(KibDat.ProtPath + KibDat.ProtDatei);
    kibtest::DialogScript script({mrCustom, mrOk, mrOk, mrOk, mrOk, mrOk, mrOk, mrOk});
    fall.aktion(fenster);
    QList<kib::TaskDialogSpec> fehler;
    for (const auto& d : script.shown())
      if (d.icon != kib::TaskIcon::Information && d.icon != kib::TaskIcon::Question) fehler << d;
    QStringList texte;
    for (const auto& d : script.shown()) texte << Text(d);
    ASSERT_EQ(fehler.size(), 2) << texte.join(u"\n"_s).toStdString();
    const QString html = QString::fromUtf8(Lies(KibDat.ProtPath + KibDat.ProtDatei));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(fehler[i].instruction, fall.instruction.arg(kaputt[i]));
      EXPECT_EQ(fehler[i].content, fall.content.isEmpty() ? QString() : fall.content.arg(kaputt[i]));
      EXPECT_FALSE(fehler[i].details.isEmpty()) << "the reason the database gave";
      EXPECT_EQ(html.count(AlsHtml(fall.zeile.arg(kaputt[i]).toHtmlEscaped())), 1) << html.toStdString();
    }
    // Only the action's lines name the broken files.
    for (const QString& k : kaputt) EXPECT_EQ(html.count(k), 1) << html.toStdString();
    EXPECT_TRUE(DMKib->conKib.isOpen());
  }
}

TEST_F(Wartung, EncryptWithoutFileInTempSaysSo) {
  kibtest::DialogScript script({mrOk});
  Wahl wahl;
  DBVerschluesseln(fenster, 1);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(Text(script.shown()[0]), u"Verschlüsseln / Entschlüsseln: Im Verzeichnis '"_s + KibDat.TempPath +
                                         u"' befindet sich KEINE Kibano-Datenbank!"_s);
  EXPECT_EQ(wahl.aufrufe, 0);
}

// A decrypted copy in Temp/ is readable by its owner only.
TEST_F(Wartung, DecryptOffersTempFilesAndLeavesThePlainCopyPrivate) {
  const QString kopie = KibDat.TempPath + u"Kibano_Kopie.DB3"_s;
  ASSERT_TRUE(QFile::copy(datei, kopie));
  QFile::setPermissions(kopie, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  kibtest::DialogScript script({mrOk, mrOk});
  Wahl wahl(u"Kibano_Kopie.DB3"_s);
  DBVerschluesseln(fenster, 2);
  EXPECT_EQ(wahl.caption, u"Entschlüsseln: Datenbank wählen"_s);
  ASSERT_EQ(wahl.zeilen.size(), 1);
  EXPECT_TRUE(wahl.zeilen[0].startsWith(u"Kibano_Kopie.DB3"_s));
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(Text(script.shown()[1]), u"Entschlüsseln: Aktion erfolgreich durchgeführt"_s);
  EXPECT_EQ(Lies(kopie).left(15), QByteArray("SQLite format 3"));
  EXPECT_EQ(QFileInfo(kopie).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// A user without the administrator right is refused by the handlers
// themselves, whatever tool bar shows them.
TEST_F(Wartung, NonAdministratorIsRefusedByEveryAdministratorHandler) {
  ClearBenutzerdaten(KibDat.BenutzerDaten);
  KibDat.BenutzerDaten.B_LoginName = u"lehrer"_s;
  const QByteArray vorher = Lies(KibDat.ProtPath + KibDat.ProtDatei);
  const QList<std::pair<const char*, std::function<void()>>> aktionen = {
      {"Verschlüsseln", [this] { DBVerschluesseln(fenster, 1); }},
      {"Entschlüsseln", [this] { DBVerschluesseln(fenster, 2); }},
      {"Anpassen", [this] { DBAnpassen(fenster); }},
      {"Optimieren", [this] { DBOptimieren(fenster); }},
      {"Zeigen", [this] { DBZeigen(fenster); }},
      {"Access-Import", [this] { AccessImport(fenster); }},
      {"Alle Daten löschen", [this] { AlleDatenLoeschen(StartServices(), fenster); }},
      {"Protokoll löschen", [] { ProtokollLoeschen(); }},
      {"Sicherung einlesen", [this] { SicherungEinlesen(fenster); }},
  };
  for (const auto& [name, aktion] : aktionen) {
    kibtest::DialogScript script({mrOk});
    aktion();
    ASSERT_EQ(script.shown().size(), 1) << name;
    EXPECT_EQ(script.shown()[0].instruction, u"Unzureichende Rechte!"_s) << name;
  }
  EXPECT_TRUE(fenster.geoeffnet.isEmpty());
  EXPECT_EQ(Lies(KibDat.ProtPath + KibDat.ProtDatei), vorher);
}

TEST_F(Wartung, DeletingTheProtocolStartsANewOneWithItsDeletion) {
  AddProtokollEintrag(u"erste Zeile"_s);
  AddProtokollEintrag(u"zweite Zeile"_s);
  const QString prot = KibDat.ProtPath + KibDat.ProtDatei;
  kibtest::DialogScript script({mrYes});
  ProtokollLoeschen();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].defaultResult, mrNo);
  const QString text = QString::fromUtf8(Lies(prot));
  EXPECT_FALSE(text.contains(u"erste Zeile"_s));
  EXPECT_EQ(ProtokollZeilen(u"wurde gelöscht."_s), ProtokollZeilen(u"<td"_s));
  ASSERT_EQ(ProtokollZeilen(u"<td"_s).size(), 1);
  EXPECT_TRUE(text.contains(AlsHtml(u"Protokolldatei "_s + prot + u" wurde gelöscht."_s)));
}

// In planning mode the copy is refused before any connection is opened.
TEST_F(Wartung, MasterDataCopyInPlanningModeOpensNoConnection) {
  int oeffnen = 0;
  int abgleiche = 0;
  StartServices d;
  d.OpenDBZenrol = [&oeffnen](bool, bool) {
    ++oeffnen;
    return true;
  };
  d.Stammdatenabgleichen = [&abgleiche] {
    ++abgleiche;
    return true;
  };
  KibDat.SchulDaten.PlanungsModus = true;
  {
    kibtest::DialogScript script({mrOk});
    StammdatenAbgleichZenrol(d, fenster);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(Text(script.shown()[0]), u"Im Planungsmodus ist der Stammdatenabgleich nicht verfügbar!"_s);
  }
  EXPECT_EQ(oeffnen, 0);
  KibDat.SchulDaten.PlanungsModus = false;
  {
    // Not connected: opened here, the copy asked for and run.
    kibtest::DialogScript script({mrYes, mrOk});
    StammdatenAbgleichZenrol(d, fenster);
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].instruction, u"Stammdaten mit Zenrol-Datenbank abgleichen?"_s);
    EXPECT_EQ(Text(script.shown()[1]), u"Stammdaten wurden mit den Zenrol-Daten erfolgreich abgeglichen!"_s);
  }
  EXPECT_EQ(oeffnen, 1);
  EXPECT_EQ(abgleiche, 1);
}

// Cancelling the learning-period dialog opens the same file again.
TEST_F(Wartung, CancelledLearningPeriodReopensTheSameFile) {
  StartServices d;
  int dialoge = 0;
  d.LernabschnittDialog = [&dialoge](tZenroldaten&) {
    ++dialoge;
    return false;
  };
  kibtest::DialogScript script;
  LernabschnittFestlegen(d, fenster);
  EXPECT_EQ(dialoge, 1);
  EXPECT_EQ(fenster.geoeffnet, QStringList{u"Kibano_2020_1.DB3"_s});
  EXPECT_EQ(KibDat.KibDBDateiname, datei);
  EXPECT_TRUE(DMKib->conKib.isOpen());
  EXPECT_TRUE(fenster.ende.isEmpty());
}

// A planning file that cannot be opened again ends the program with a
// message; the program never goes on without a database.
TEST_F(Wartung, FileThatDoesNotOpenAgainEndsTheProgram) {
  kibtest::DialogScript script({mrCustom + 1, mrOk, mrOk, mrOk, mrOk});
  KibDat.KibDBDateiname = KibDat.DBPath + u"Kibano_2099_1.DB3"_s;
  DBAnpassen(fenster);
  ASSERT_EQ(fenster.ende.size(), 1);
  EXPECT_TRUE(fenster.ende[0].contains(u"Kibano_2099_1.DB3"_s));
}

// "Alle Daten löschen": the template replaces the file, the owner number is
// unset and the master-data copy follows.
TEST_F(Wartung, DeleteAllDataLeavesTheTemplateAndRunsTheMasterDataCopy) {
  Aendere();
  ASSERT_EQ(Geaendert(), 1);
  int oeffnen = 0;
  StartServices d;
  d.OpenDBZenrol = [&oeffnen](bool, bool) {
    ++oeffnen;
    return false;
  };
  kibtest::DialogScript script({mrYes, mrOk});
  AlleDatenLoeschen(d, fenster);
  ASSERT_GE(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].defaultResult, mrNo);
  EXPECT_EQ(Text(script.shown()[1]), u"ALLE Daten wurden gelöscht!"_s);
  EXPECT_EQ(ProtokollZeilen(u"ALLE Daten wurden gelöscht!"_s).size(), 1);
  ASSERT_TRUE(DMKib->conKib.isOpen());
  EXPECT_EQ(Geaendert(), 0);
  EXPECT_EQ(KibDat.SchulDaten.SchulNrEigner, -1);
  EXPECT_EQ(oeffnen, 1);
}

// A failed copy of the template leaves the data.
TEST_F(Wartung, DeleteAllDataWithoutTemplateKeepsTheData) {
  Aendere();
  QFile::remove(KibDat.VorlagenPath + u"Kibano_DB.Vorlage"_s);
  kibtest::DialogScript script({mrYes, mrOk});
  AlleDatenLoeschen(StartServices(), fenster);
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[1].instruction, u"Daten konnten nicht gelöscht werden!"_s);
  ASSERT_TRUE(DMKib->conKib.isOpen());
  EXPECT_EQ(Geaendert(), 1);
}

// ---------------------------------------------------------------- backup

TEST_F(Wartung, BackupIsAByteCopyOfTheClosedFileNamedByItsMoment) {
  Aendere();
  kibtest::DialogScript script({mrOk});
  SicherungErstellen(fenster, QDateTime(QDate(2020, 5, 26), QTime(14, 3, 59)));
  const QString sicherung = KibDat.ArchivPath + u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s;
  ASSERT_EQ(script.shown().size(), 1);
  // The message names the folder with the file.
  EXPECT_EQ(Text(script.shown()[0]), u"Die Kibano-Datenbank wurde gesichert nach: '"_s + sicherung + u"'"_s);
  EXPECT_TRUE(sicherung.startsWith(u'/'));
  ASSERT_TRUE(QFileInfo(sicherung).isFile());
  DMKib->CloseDBKib();
  EXPECT_EQ(Lies(sicherung), Lies(datei));
  EXPECT_EQ(ProtokollZeilen(u"Sicherung erstellen: Die Datenbank: Kibano_2020_1.DB3 wurde gesichert nach: "
                            u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s)
                .size(),
            1);
  EXPECT_EQ(fenster.geoeffnet, QStringList{u"Kibano_2020_1.DB3"_s});
}

TEST_F(Wartung, BackupThatCannotBeWrittenIsReported) {
  ASSERT_TRUE(QDir(KibDat.ArchivPath).removeRecursively());
  {
    QFile f(base + u"Archiv"_s);  // a file where the folder should be
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  kibtest::DialogScript script({mrOk});
  SicherungErstellen(fenster, QDateTime(QDate(2020, 5, 26), QTime(14, 3, 59)));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, u"Die Kibano-Datenbank konnte nicht gesichert werden!"_s);
  EXPECT_TRUE(DMKib->conKib.isOpen());
}

// Change, restore: the file is the backup again, the protocol keeps its
// later lines; backups of other periods are not offered.
TEST_F(Wartung, RestoreReturnsTheBackupAndKeepsTheProtocol) {
  {
    kibtest::DialogScript script({mrOk});
    SicherungErstellen(fenster, QDateTime(QDate(2020, 5, 26), QTime(14, 3, 59)));
  }
  {
    QFile f(KibDat.ArchivPath + u"Sicherung_2020_2_D_2020_06_01-10_00_00.KZS"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QByteArray gesichert = Lies(KibDat.ArchivPath + u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s);
  Aendere();
  AddProtokollEintrag(u"nach der Sicherung"_s);
  Wahl wahl;
  kibtest::DialogScript script({mrYes, mrOk});
  SicherungEinlesen(fenster);
  EXPECT_EQ(wahl.caption, u"Sicherungsdatei wählen"_s);
  EXPECT_EQ(wahl.zeilen, QStringList{u"2020 / 1 — 26.05.2020 — 14:03:59"_s});
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].defaultResult, mrNo);
  EXPECT_EQ(Text(script.shown()[1]),
            u"Die Datenbank\nKibano_2020_1.DB3\nwurde durch die Sicherungsdatei\nvom 26.05.2020 14:03:59\nersetzt."_s);
  ASSERT_TRUE(DMKib->conKib.isOpen());
  EXPECT_EQ(Geaendert(), 0);
  DMKib->CloseDBKib();
  EXPECT_EQ(Lies(datei), gesichert);
  EXPECT_FALSE(QFileInfo::exists(datei + u".bak"_s));
  EXPECT_EQ(ProtokollZeilen(u"nach der Sicherung"_s).size(), 1);
  EXPECT_EQ(ProtokollZeilen(u"Sicherung einlesen: Die Datenbank: Kibano_2020_1.DB3 wurde ersetzt durch: "
                            u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s)
                .size(),
            1);
}

// A backup that does not open leaves the previous planning file in place.
TEST_F(Wartung, RestoreThatDoesNotOpenKeepsThePreviousFile) {
  Aendere();
  DMKib->CloseDBKib();
  const QByteArray vorher = Lies(datei);
  ASSERT_TRUE(DMKib->InitDBKib(datei));
  {
    QFile f(KibDat.ArchivPath + u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  Wahl wahl;
  kibtest::DialogScript script({mrYes, mrOk, mrOk, mrOk, mrOk});
  SicherungEinlesen(fenster);
  QStringList texte;
  for (const auto& d : script.shown()) texte << Text(d);
  EXPECT_EQ(texte.filter(u"Sicherungsdatei konnte nicht eingelesen werden"_s).size(), 1)
      << texte.join(u"\n"_s).toStdString();
  ASSERT_TRUE(DMKib->conKib.isOpen());
  EXPECT_EQ(Geaendert(), 1);
  DMKib->CloseDBKib();
  EXPECT_EQ(Lies(datei), vorher);
  EXPECT_FALSE(QFileInfo::exists(datei + u".bak"_s));
  EXPECT_TRUE(fenster.ende.isEmpty());
}

TEST_F(Wartung, RestoreWithoutBackupsSaysSo) {
  kibtest::DialogScript script({mrOk});
  SicherungEinlesen(fenster);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(Text(script.shown()[0]), u"Keine Sicherungsdateien gefunden!"_s);
}

// Another program commits in a loop while backups are taken: each of its
// transactions sets one round mark on every one of many rows, so a copy
// that caught a transaction half written holds two marks (or does not open
// at all). Every backup holds exactly one round.
TEST_F(Wartung, BackupsWhileAnotherProgramCommitsHoldWholeTransactions) {
  constexpr int kZeilen = 3000;
  constexpr int kSicherungen = 20;
  constexpr int kHoechstensRunden = 1000000;
  const QString polster(300, u'.');
  const auto marke = [&polster](int runde) { return u"R%1"_s.arg(runde, 7, 10, QLatin1Char('0')) + polster; };
  {
    kib::SqlTransaction tx(DMKib->conKib);
    for (int i = 0; i < kZeilen; ++i)
      DMKib->conKib.execute(u"INSERT INTO Kurse (ID, KurzBez) VALUES (?1, ?2)"_s, {10000 + i, marke(0)});
    tx.commit();
  }
  DMKib->CloseDBKib();
  const QString schluessel = KibDat.DBPassword;
  // Commands to the writer: 'g' starts its rounds, 'p' pauses them (it
  // answers 'p'), the end of the pipe ends it. It reports 'c' when it is
  // about to commit, so a backup starts while the commit writes the file. While the program opens its file again the
  // writer pauses: the opening writes, and a writer that never lets go of its write lock would keep it out.
  Leitung befehle;
  Leitung meldungen;
  AnderesProgramm schreiber([&] {
    befehle.SchliesseSchreiben();
    meldungen.SchliesseLesen();
    kib::SqlDb db;
    db.setBusyTimeout(600000);
    db.open(datei, schluessel);
    char befehl = 0;
    int runde = 0;
    while (::read(befehle.fd[0], &befehl, 1) == 1) {
      if (befehl != 'g') return false;
      for (;;) {
        pollfd p{befehle.fd[0], POLLIN, 0};
        if (::poll(&p, 1, 0) != 0) break;  // 'p' is waiting
        if (++runde > kHoechstensRunden) return false;
        kib::SqlTransaction tx(db);
        db.execute(u"UPDATE Kurse SET KurzBez = ?1 WHERE ID >= 10000"_s, {marke(runde)});
        if (::write(meldungen.fd[1], "c", 1) != 1) return false;
        tx.commit();
      }
      if (::read(befehle.fd[0], &befehl, 1) != 1 || befehl != 'p' || ::write(meldungen.fd[1], "p", 1) != 1)
        return false;
    }
    return true;
  });
  ASSERT_TRUE(schreiber.laeuft());
  befehle.SchliesseLesen();
  meldungen.SchliesseSchreiben();
  const auto warteAuf = [&meldungen](char gesucht) {
    char c = 0;
    while (::read(meldungen.fd[0], &c, 1) == 1)
      if (c == gesucht) return true;
    return false;
  };
  bool angehalten = true;
  fenster.vorDemOeffnen = [&] {
    if (angehalten) return;
    angehalten = befehle.Sende('p') && warteAuf('p');
  };
  const QDateTime anfang(QDate(2020, 5, 26), QTime(14, 0, 0));
  QStringList sicherungen;
  for (int i = 0; i < kSicherungen; ++i) {
    ASSERT_TRUE(befehle.Sende('g'));
    angehalten = false;
    ASSERT_TRUE(warteAuf('c'));  // the writer is about to commit
    kibtest::DialogScript script({mrOk});
    SicherungErstellen(fenster, anfang.addSecs(i));
    ASSERT_TRUE(angehalten);
    ASSERT_EQ(script.shown().size(), 1);
    ASSERT_TRUE(Text(script.shown()[0]).startsWith(u"Die Kibano-Datenbank wurde gesichert nach: "_s))
        << Text(script.shown()[0]).toStdString();
    sicherungen << KibDat.ArchivPath + SicherungsDateiname(u"_2020_1"_s, anfang.addSecs(i));
  }
  fenster.vorDemOeffnen = nullptr;
  befehle.SchliesseSchreiben();
  ASSERT_EQ(schreiber.Ende(), 0);
  ASSERT_TRUE(DMKib->conKib.isOpen());
  EXPECT_EQ(DMKib->conKib.scalar(u"SELECT COUNT(DISTINCT KurzBez) FROM Kurse WHERE ID >= 10000"_s).toInt(), 1);

  QSet<QString> gesehen;
  QStringList halbe;
  for (const QString& sicherung : sicherungen) {
    const std::string name = QFileInfo(sicherung).fileName().toStdString();
    try {
      kib::SqlDb db;
      db.open(sicherung, schluessel, kib::SqlDb::OpenMode::ReadOnly);
      const kib::SqlRows r = db.query(u"SELECT KurzBez, COUNT(*) FROM Kurse WHERE ID >= 10000 GROUP BY KurzBez"_s);
      if (db.integrityCheck() != u"ok"_s || r.size() != 1 || r.rows[0][1].toInt() != kZeilen) {
        halbe << QFileInfo(sicherung).fileName();
        continue;
      }
      gesehen << r.rows[0][0].toString().left(8);
    } catch (const kib::SqlError& e) {
      halbe << QFileInfo(sicherung).fileName() + u": "_s + e.message();
    }
  }
  EXPECT_TRUE(halbe.isEmpty()) << halbe.size() << " of " << kSicherungen << " backups hold half a transaction:\n"
                               << halbe.join(u"\n"_s).toStdString();
  // The writer was at work while the backups were taken.
  EXPECT_GT(gesehen.size(), 1);
}

// Another program holds the planning file: restoring a backup and
// "Alle Daten löschen" refuse with a message naming the file, and the file
// stays byte for byte as it was.
TEST_F(Wartung, ReplacingAFileAnotherProgramHoldsIsRefused) {
  {
    kibtest::DialogScript script({mrOk});
    SicherungErstellen(fenster, QDateTime(QDate(2020, 5, 26), QTime(14, 3, 59)));
  }
  Aendere();
  int oeffnen = 0;
  StartServices dienste;
  dienste.OpenDBZenrol = [&oeffnen](bool, bool) {
    ++oeffnen;
    return false;
  };
  struct Fall {
    const char* name;
    std::function<void()> aktion;
    QString anweisung;
    QString erfolg;
  };
  const QList<Fall> faelle = {
      {"Sicherung einlesen", [this] { SicherungEinlesen(fenster); },
       u"Sicherungsdatei konnte nicht eingelesen werden"_s, u"ersetzt."_s},
      {"Alle Daten löschen", [&] { AlleDatenLoeschen(dienste, fenster); }, u"Daten konnten nicht gelöscht werden!"_s,
       u"ALLE Daten wurden gelöscht!"_s},
  };
  // The other program holds the file as an open planning file does; it may
  // have opened it before this program or after it.
  for (const Fall& f : faelle)
    for (const bool anderesZuerst : {true, false}) {
      DMKib->CloseDBKib();
      const QByteArray vorher = Hash(Lies(datei));
      if (!anderesZuerst) {
        ASSERT_TRUE(DMKib->InitDBKib(datei)) << f.name;
      }
      Leitung bereit;
      AnderesProgramm anderes([&] {
        bereit.SchliesseLesen();
        TFileUseLock sperre(datei, TFileUseLock::Mode::Shared);
        if (!sperre.isLocked() || !bereit.Sende()) return false;
        for (;;) ::pause();
      });
      ASSERT_TRUE(anderes.laeuft()) << f.name;
      bereit.SchliesseSchreiben();
      ASSERT_TRUE(bereit.Empfange()) << f.name;
      if (anderesZuerst) {
        ASSERT_TRUE(DMKib->InitDBKib(datei)) << f.name;
      }
      fenster.geoeffnet.clear();

      Wahl wahl;
      kibtest::DialogScript script({mrYes, mrOk, mrOk, mrOk});
      f.aktion();
      QStringList texte;
      for (const auto& d : script.shown()) texte << Text(d);
      EXPECT_EQ(texte
                    .filter(f.anweisung + u"|Die Datei '"_s + datei +
                            u"' wird von einem anderen Programm verwendet und bleibt unverändert."_s)
                    .size(),
                1)
          << f.name << (anderesZuerst ? " (the other program first)" : " (this program first)") << "\n"
          << texte.join(u"\n"_s).toStdString();
      EXPECT_TRUE(texte.filter(f.erfolg).isEmpty()) << f.name;
      EXPECT_EQ(fenster.geoeffnet, QStringList{u"Kibano_2020_1.DB3"_s}) << f.name;
      ASSERT_TRUE(DMKib->conKib.isOpen()) << f.name;
      EXPECT_EQ(Geaendert(), 1) << f.name;
      DMKib->CloseDBKib();
      EXPECT_EQ(Hash(Lies(datei)), vorher) << f.name;
      EXPECT_FALSE(QFileInfo::exists(datei + u".bak"_s)) << f.name;
      EXPECT_FALSE(QFileInfo::exists(datei + u".neu"_s)) << f.name;
      ASSERT_TRUE(DMKib->InitDBKib(datei)) << f.name;
    }
  EXPECT_TRUE(ProtokollZeilen(u"Sicherung einlesen"_s).isEmpty());
  EXPECT_TRUE(ProtokollZeilen(u"ALLE Daten wurden gelöscht!"_s).isEmpty());
  EXPECT_EQ(oeffnen, 0);
  EXPECT_TRUE(fenster.ende.isEmpty());
}

// "Intern" never shows an earlier run's protocol as this run's.
TEST_F(Wartung, InternalCheckRemovesTheOldProtocolFirst) {
  const QString alt = KibDat.ProtPath + u"KursWahlenAbgleich.Txt"_s;
  {
    QFile f(alt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alter Lauf\n");
  }
  KibDat.dicSchueler.insert(1, tSchueler());
  StartServices d;
  d.DatenInternAbgleichen = [](bool, QStringList&) { return false; };
  kibtest::DialogScript script({mrNo});
  InternerDatenabgleich(d, fenster);
  EXPECT_FALSE(QFileInfo::exists(alt));
}

// "Zeigen" hands the configured viewer a decrypted copy that only its owner
// may read; the copy goes when Kibano closes or starts.
TEST_F(Wartung, ShowHandsThePrivateDecryptedCopyToTheViewer) {
  {
    kibtest::DialogScript script;
    DBZeigen(fenster);  // no viewer configured: nothing happens
  }
  EXPECT_FALSE(QFileInfo::exists(DBAnsichtDatei()));
  const QString vorherConf = KibConf().SourceFile;
  const QString conf = base + u"kibano.conf"_s;
  {
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Kibano]\nDBViewer=/bin/true\n");
  }
  LoadKibConf(conf);
  {
    kibtest::DialogScript script;
    DBZeigen(fenster);
  }
  LoadKibConf(vorherConf);
  const QString kopie = DBAnsichtDatei();
  ASSERT_TRUE(QFileInfo(kopie).isFile());
  EXPECT_TRUE(kopie.startsWith(KibDat.TempPath));
  EXPECT_EQ(Lies(kopie).left(15), QByteArray("SQLite format 3"));
  EXPECT_EQ(QFileInfo(kopie).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);
  EXPECT_TRUE(DMKib->conKib.isOpen());
  EntferneDBAnsicht();
  EXPECT_FALSE(QFileInfo::exists(kopie));
}

// An old Access-format planning file is named and refused with the Linux
// message; the planning data stay and the file opens again.
TEST_F(Wartung, AccessImportRefusesAccessFilesAndKeepsTheData) {
  Aendere();
  {
    QFile f(KibDat.DBPath + u"Kibano_alt.mdb"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
  }
  {
    kibtest::DialogScript script({mrCustom, mrOk});
    AccessImport(fenster);
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(Text(script.shown()[1]), u"Keine alte Kibano-Datenbank (MS-Access-Format) gefunden!"_s);
  }
  Wahl wahl(u"Kibano_alt.mdb"_s);
  kibtest::DialogScript script({mrCustom + 1, mrYes, mrOk, mrOk, mrOk});
  AccessImport(fenster);
  EXPECT_EQ(wahl.caption, u"Kibano-Datenbank wählen (MS-Access-Format)"_s);
  QStringList texte;
  for (const auto& d : script.shown()) texte << Text(d);
  ASSERT_GE(texte.size(), 3) << texte.join(u"\n"_s).toStdString();
  EXPECT_EQ(script.shown()[1].defaultResult, mrNo);
  EXPECT_TRUE(texte.filter(u"unter Linux"_s).size() == 1) << texte.join(u"\n"_s).toStdString();
  EXPECT_EQ(texte.constLast(), u"Fehler beim Import aus '"_s + KibDat.DBPath + u"Kibano_alt.mdb'!"_s);
  ASSERT_TRUE(DMKib->conKib.isOpen());
  EXPECT_EQ(Geaendert(), 1);
}
