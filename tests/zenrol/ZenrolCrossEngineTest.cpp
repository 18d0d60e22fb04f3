// One demo school, three ways to reach it: the SQLite file opened directly,
// the same file through the SQLite ODBC driver (a data-link file), and the
// PostgreSQL test server. Every reader and every sign-in must give the same
// answer, row for row, whatever the engine. The school gets a user with a
// name beyond ASCII, since case folding is where engines differ.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolLogin.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;
using kib::demoschool::School;
using kib::demoschool::Table;
using kib::demoschool::Value;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Finds a table by case-insensitive name. On a miss it records a test failure and returns a static
// empty Table, so the builder can continue without crashing.
Table& MutableTable(School& s, QStringView name) {
  for (Table& t : s.zenrol)
    if (t.name.compare(name, Qt::CaseInsensitive) == 0) return t;
  ADD_FAILURE() << "no table " << name.toString().toStdString();
  static Table none;
  return none;
}

// Highest ID in the table, or 0 when it is empty. New rows take MaxId + 1 so they never collide.
qint64 MaxId(const Table& t) {
  qint64 max = 0;
  for (size_t i = 0; i < t.rows.size(); ++i) max = std::max(max, std::get<qint64>(t.at(i, u"ID")));
  return max;
}

// The tiny demo school plus "jürgen", who heads a department written
// "Jürgen" (the department look-up must match it without regard to case).
const School& CrossSchool() {
  // Built once by the lambda and shared by every test as a const static, so each engine is filled
  // from identical data.
  static const School school = [] {
    School s = TinySchool();
    Table& users = MutableTable(s, u"Users");
    const QByteArray hash = kib::demoschool::BcryptHash("Jürgen-7", 0x4A55ull);
    users.rows.push_back({Value(MaxId(users) + 1), Value(kSchulnrEigner), Value(S("jürgen")), Value(S("Jürgen Übel")),
                          Value(S("2;4")), Value(S("11;21;")), Value(), Value(QString::fromLatin1(hash))});
    Table& abt = MutableTable(s, u"EigeneSchule_Abteilungen");
    // The department row is built by column name, so column order does not matter. Unnamed columns
    // stay default Values.
    const qint64 abtId = MaxId(abt) + 1;
    std::vector<Value> row(abt.columns.size());
    row[abt.column(u"ID")] = Value(abtId);
    row[abt.column(u"SchulnrEigner")] = Value(kSchulnrEigner);
    row[abt.column(u"Bezeichnung")] = Value(S("Oberstufe"));
    row[abt.column(u"AbteilungsLeiter")] = Value(S("Jürgen"));
    row[abt.column(u"Sichtbar")] = Value(S("+"));
    abt.rows.push_back(row);
    // Class 10a is attached to the new department. That is why the department look-up for any
    // spelling of "jürgen" answers ";10a;".
    Table& kl = MutableTable(s, u"EigeneSchule_Abt_Kl");
    std::vector<Value> k(kl.columns.size());
    k[kl.column(u"ID")] = Value(MaxId(kl) + 1);
    k[kl.column(u"SchulnrEigner")] = Value(kSchulnrEigner);
    k[kl.column(u"Abteilung_ID")] = Value(abtId);
    k[kl.column(u"Klasse")] = Value(S("10a"));
    k[kl.column(u"Sichtbar")] = Value(S("+"));
    kl.rows.push_back(k);
    return s;
  }();
  return school;
}

// B and N turn bools and doubles into engine-independent text: N always gives three decimals, e.g.
// 1.5 becomes "1.500".
QString B(bool b) { return b ? S("+") : S("-"); }
QString N(double d) { return QString::number(d, 'f', 3); }

// --- what the readers and the sign-in answer, as lines of text -------------

kib::SqlRows OwnRows(const QString& table) {
  // Ordering by ID makes row order the same on every engine, which the line-by-line comparison
  // depends on.
  auto q = CreateZenrolQuery();
  EXPECT_TRUE(OpenQryZenrol(S("SELECT * FROM ") + GetZenrolTableName(table), QString(), S("ORDER BY ID"), *q, true))
      << table.toStdString();
  return q->rows();
}

void AddSchool(QStringList& out) {
  tZenroldaten d;
  EXPECT_TRUE(ReadZenrolEigeneSchule(d));
  // The school's fields are split over two lines of at most nine placeholders each; the second
  // line carries the numbers and flags.
  out << S("Schule|%1|%2|%3|%4|%5|%6|%7|%8|%9")
             .arg(d.Schulbezeichnung1, d.Schulbezeichnung2, d.Schulbezeichnung3, d.SchulPLZ, d.SchulStrasse, d.SchulOrt,
                  d.SchulformNr, d.SchulformKrz, d.AbschnittsBez[0] + u',' + d.AbschnittsBez[1])
      << S("Schule|%1|%2|%3|%4|%5|%6|%7|%8|%9")
             .arg(d.Schuljahr)
             .arg(d.Abschnitt)
             .arg(d.AnzahlAbschnitte)
             .arg(B(d.ErweiterteNoten) + B(d.FehlstdSumAuto))
             .arg(d.FehlzeitenBerechnungsmodus)
             .arg(d.FachGruppenFarben)
             .arg(d.SchulNr)
             .arg(d.SchulNrEigner)
             .arg(d.MaxZeichenZB);
}

void AddPupils(QStringList& out, const QString& statuses, const QString& asd, const QString& klasse) {
  TDicZenrolSchueler dic;
  EXPECT_TRUE(LoadDicZenrolSchueler(dic, statuses, asd, klasse));
  // The count line comes first, so a differing number of pupils shows up before the first
  // differing pupil line.
  out << S("Schüler %1 %2 %3: %4").arg(statuses, asd, klasse).arg(dic.size());
  for (const tZenrolSchueler& p : dic)
    out << S("%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(p.sID, p.GU_ID, p.VorNachName, p.Geburtsdatum, p.Geburtsort, p.Klasse, p.GSEmpfehlung,
                    p.ASDJahrgang, B(p.Geloescht) + B(p.Gesperrt) + B(p.FotoVorhanden))
               .append(S("|%1|%2|%3").arg(p.Geschlecht).arg(p.Status).arg(p.Jahrgang));
}

void AddDictionaries(QStringList& out) {
  TDicJahrgaenge jg;
  // Year groups are read first and passed to the course and class readers, which resolve ASD codes
  // and IDs through them; subjects are passed to the course reader too.
  EXPECT_TRUE(FillDicJahrgaenge(OwnRows(S("EigeneSchule_Jahrgaenge")), jg));
  for (const tJahrgang& j : jg)
    out << S("Jahrgang|%1|%2|%3|%4|%5|%6")
               .arg(j.ID)
               .arg(j.InternKrz, j.ASDJahrgang, j.ASDBezeichnung, j.SekStufe, B(j.Sichtbar));
  TDicFaecher faecher;
  EXPECT_TRUE(FillDicFaecher(OwnRows(S("EigeneSchule_Faecher")), faecher, true));
  for (const tFach& f : faecher)
    out << S("Fach|%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(f.ID)
               .arg(f.FachKrz, f.StatistikKrz, f.Bezeichnung, f.AufZeugnis)
               .arg(f.Sortierung)
               .arg(f.SortierungS2)
               .arg(f.Fachgruppe_ID)
               .arg(B(f.IstS2Fach));
  TDicZenrolKurse kurse;
  EXPECT_TRUE(FillDicZenrolKurse(OwnRows(S("Kurse")), kurse, &faecher, &jg));
  for (const tZenrolKurs& k : kurse)
    out << S("Kurs|%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(k.ID)
               .arg(k.KurzBez, k.ASDJahrgang, k.FachKrz, k.LehrerKrz, k.Fortschreibungsart, k.Jahrgaenge, k.Zeugnisbez,
                    k.KursartAllg)
               .append(S("|%1|%2|%3|%4|%5|%6|%7")
                           .arg(k.Jahrgang_ID)
                           .arg(k.Fach_ID)
                           .arg(k.WochenStd)
                           .arg(N(k.WochenstdKL))
                           .arg(k.Sortierung)
                           .arg(k.Jahr)
                           .arg(k.Abschnitt));
  TDicKlassen klassen;
  EXPECT_TRUE(FillDicKlassen(OwnRows(S("Versetzung")), klassen, &jg));
  for (const tKlasse& k : klassen)
    out << S("Klasse|%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(k.ID)
               .arg(k.Kuerzel, k.ASDKuerzel, k.Bezeichnung, k.FKlasse, k.VKlasse, k.KlassenlehrerKrz,
                    k.StvKlassenlehrerKrz, k.ASDJahrgang)
               .append(S("|%1").arg(k.Jahrgang_ID));
  TDicLehrer lehrer;
  EXPECT_TRUE(FillDicLehrer(OwnRows(S("K_Lehrer")), lehrer));
  for (const tLehrer& l : lehrer)
    out << S("Lehrer|%1|%2|%3|%4|%5|%6|%7|%8|%9")
               .arg(l.ID)
               .arg(l.Kuerzel, l.Nachname, l.Vorname, l.Geburtsdatum, l.Geschlecht, l.Email, l.Faecher, B(l.Sichtbar))
               .append(S("|%1|%2|%3|%4").arg(N(l.PflichtstdSoll), N(l.UnterrichtsStd), N(l.RestStd)).arg(l.Sortierung));
  TDicKursarten arten;
  EXPECT_TRUE(FillDicKursarten(OwnRows(S("EigeneSchule_Kursart")), arten));
  for (const tKursArt& a : arten)
    out << S("Kursart|%1|%2|%3|%4|%5|%6")
               .arg(a.ID)
               .arg(a.InternBez, a.Bezeichnung, a.Kursart, a.KursartAllg)
               .arg(a.Sortierung);
  TDicZenrolLADaten la;
  EXPECT_TRUE(FillDicZenrolLADaten(OwnRows(S("SchuelerLernabschnittsdaten")), la));
  for (const tZenrolLADaten& l : la)
    out << S("Lernabschnitt|%1|%2|%3|%4|%5|%6|%7")
               .arg(l.ID)
               .arg(l.Schueler_ID)
               .arg(l.ASDJahrgang, l.Klasse, l.Folgeklasse, l.VersetzungKrz, l.Zeugnisdatum);
}

// The sign-ins of the comparison: login as typed, password.
const std::pair<const char*, const char*> kSignIns[] = {
    {"admin", "admin"},       {"ADMIN", "admin"},     {"kibano", "kibano"},   {"KIBANO", "kibano"},
    {"lehrer", "lehrer"},     {"abtl", "abtl"},       {"AbTl", "abtl"},       {"sekretariat", "sekretariat"},
    {"altkonto", "altkonto"}, {"kibano", "Kibano"},   {"niemand", "x"},       {"jürgen", "Jürgen-7"},
    {"JÜRGEN", "Jürgen-7"},   {"Jürgen", "jürgen-7"}, {"JURGEN", "Jürgen-7"},
};

void AddSignIns(QStringList& out) {
  for (const auto& [login, password] : kSignIns) {
    tBenutzerdaten u;
    tZenrolZugriff a;
    // A failed sign-in leaves u default, so its line shows only the code, e.g. "Jürgen|-2|||||---"
    // for a wrong password and "JURGEN|-1|||||---" for an unknown login.
    const int code = CheckZenrolBenutzer(false, S(login), S(password), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true);
    out << S("Anmeldung %1|%2|%3|%4|%5|%6|%7")
               .arg(S(login))
               .arg(code)
               .arg(u.B_LoginName, u.B_Name, u.B_UserPrivileges, u.B_AbtKlassen)
               .arg(B(u.B_ZenrolAdmin) + B(u.B_AppRechte) + B(u.B_AppRechte2));
  }
  // Group names are looked up in different letter cases, including umlauts; "LEHRKRÄFTE" must
  // still give 2 on every engine.
  for (const char* g : {"Kibano", "kibano-uv", "LEHRKRÄFTE", "lehrkraefte"})
    out << S("Gruppe %1|%2").arg(S(g), GetZenrolGruppenNr(S(g)));
  for (const char* l : {"abtl", "ABTL", "JÜRGEN", "niemand"})
    out << S("Abteilungen %1|%2").arg(S(l), GetAbteilungsKlassen(S(l), S(";")));
}

// Everything the readers and the sign-in give on the open database, with
// the rows of the demo school's own owner number.
QStringList Answers() {
  // Central mode with the demo owner number makes every reader filter by SchulnrEigner, the same
  // way on each engine.
  ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
  ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSchulnrEigner);
  QStringList out;
  kibtest::DialogScript noDialogs;
  AddSchool(out);
  AddPupils(out, S("2"), QString(), QString());
  AddPupils(out, S("(2,3,8,9)"), QString(), QString());
  AddPupils(out, S("2"), S("06"), QString());
  AddPupils(out, S("2"), QString(), S("5a"));
  AddDictionaries(out);
  AddSignIns(out);
  return out;
}

class ZenrolCrossEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    file = tmp.filePath("zenrol.sqlite");
    QString error;
    // Each test writes its own copy of the demo school into a fresh temp dir, so no test sees
    // another's changes.
    ASSERT_TRUE(
        kib::demoschool::WriteSqliteFile(file, kib::demoschool::ZenrolSchemaSql(), CrossSchool().zenrol, &error))
        << error.toStdString();
  }
  void TearDown() override {
    // DoneZenrolDBUtils runs and the global access is reset, so the next test starts without
    // connection or access settings.
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
  }

  // The answers on the SQLite file opened directly.
  QStringList direct() {
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = file;
    {
      kibtest::DialogScript noDialogs;
      EXPECT_TRUE(OpenZenrolDB(a, false));
    }
    // The engine check confirms the direct file really opened as SQLite before its answers serve
    // as the reference.
    EXPECT_EQ(conZenrol()->engine(), kib::ZenrolConnection::Engine::SQLite);
    const QStringList answers = Answers();
    CloseZenrolDB();
    return answers;
  }

  QStringList throughDataLink(const QString& providerLine, const QString& user, const QString& password,
                              kib::ZenrolConnection::Engine engine) {
    const QString udl = tmp.filePath("zenrol.udl");
    WriteUdl(udl, {S("[oledb]"), S("; Everything after this line is an OLE DB initstring"), providerLine});
    tZenrolZugriff a;
    a.ZugriffTyp = ztUDL;
    a.DBDateiname = udl;
    a.DBUser = {user, password};
    {
      kibtest::DialogScript noDialogs;
      EXPECT_TRUE(OpenZenrolDB(a, false));
    }
    // If the connection failed, an empty list is returned; expectSame then fails on isEmpty
    // instead of reading from a closed connection.
    if (!IsZenrolDBConnected()) return {};
    EXPECT_EQ(conZenrol()->engine(), engine);
    const QStringList answers = Answers();
    CloseZenrolDB();
    return answers;
  }

  // Compares line by line and stops at the first difference, reporting its index; the sizes are
  // compared last so a shorter answer still shows where it diverges.
  static void expectSame(const QStringList& expected, const QStringList& actual) {
    ASSERT_FALSE(actual.isEmpty());
    for (qsizetype i = 0; i < std::min(expected.size(), actual.size()); ++i)
      ASSERT_EQ(actual[i], expected[i]) << "first difference in line " << i;
    EXPECT_EQ(actual.size(), expected.size());
  }

  QTemporaryDir tmp;
  QString file;
};

TEST_F(ZenrolCrossEngineTest, TheDirectAnswersAreTheRightOnes) {
  // The comparison below is only worth something if the reference is right.
  const QStringList answers = direct();
  EXPECT_TRUE(answers.contains(S("Anmeldung JÜRGEN|0|jürgen|Jürgen Übel|11;21;|;10a;|-+-")))
      << answers.filter(S("Anmeldung J")).join(u'\n').toStdString();
  EXPECT_TRUE(answers.contains(S("Anmeldung Jürgen|-2|||||---")));
  EXPECT_TRUE(answers.contains(S("Anmeldung JURGEN|-1|||||---")));
  EXPECT_TRUE(answers.contains(S("Gruppe LEHRKRÄFTE|2")));
  EXPECT_TRUE(answers.contains(S("Gruppe kibano-uv|5")));
  EXPECT_TRUE(answers.contains(S("Abteilungen JÜRGEN|;10a;")));
  EXPECT_GT(answers.filter(S("Kurs|")).size(), 5);
  EXPECT_GT(answers.filter(S("Lehrer|")).size(), 5);
}

TEST_F(ZenrolCrossEngineTest, SQLiteThroughTheOdbcDriverAnswersLikeTheFile) {
  const QStringList expected = direct();
  const QStringList odbc = throughDataLink(S("Provider=MSDASQL;Driver=SQLite3;Database=") + file, QString(), QString(),
                                           kib::ZenrolConnection::Engine::SQLite);
  expectSame(expected, odbc);
}

TEST_F(ZenrolCrossEngineTest, PostgreSQLAnswersLikeSQLite) {
  const PgTestServer server;
  const QString &host = server.host, &port = server.port, &user = server.user, &password = server.password,
                &db = server.db;
  // Without a server the test is skipped, unless KIBANO_PG_REQUIRED is set, in which case it
  // fails.
  if (!server.available()) {
    if (qEnvironmentVariableIsSet("KIBANO_PG_REQUIRED")) FAIL() << "KIBANO_PG_REQUIRED is set but no server runs";
    GTEST_SKIP() << "No PostgreSQL test server (KIBANO_PG_HOST/PORT/USER/DB unset)";
  }
  const auto psql = [&](const QString& target, const QStringList& args) { EXPECT_TRUE(server.psql(target, args)); };
  // A fresh database name per run keeps parallel or aborted runs from sharing data.
  const QString database = PgTestServer::NewDatabaseName(S("kibx_"));
  psql(db, {S("-c"), S("CREATE DATABASE ") + database});
  const QString script = tmp.filePath("demo.sql");
  WriteBytes(script, kib::demoschool::PostgresScript(S("Demo-Schule (Vergleich)"), kib::demoschool::ZenrolSchemaSql(),
                                                     CrossSchool().zenrol));
  psql(database, {S("-f"), script});

  const QStringList expected = direct();
  const QStringList pg = throughDataLink(
      S("Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;"
        "CommLog=0\"")
          .arg(host, port, database),
      user, password, kib::ZenrolConnection::Engine::PostgreSQL);
  // The Zenrol connection is released before the drop. Comparing only afterwards means the
  // temporary database is removed even when the answers differ.
  DoneZenrolDBUtils();
  psql(db, {S("-c"), S("DROP DATABASE IF EXISTS ") + database + S(" WITH (FORCE)")});
  expectSame(expected, pg);
}

}  // namespace
