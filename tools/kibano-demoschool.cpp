// kibano-demoschool: writes the Zenrol database of the fictional demo school.
//
//   kibano-demoschool --size tiny|small|large|<pupils>x<courses> --out <zenrol.db>
//                     [--intern <zenrolintern.db>] [--sql <zenrol.sql>]
//                     [--intern-sql <zenrolintern.sql>] [--second-school | --no-second-school]
//                     [--performance-ids auto|plain] [--legacy-passwords]
//
// The same size gives the same data on every run.

#include "tools/demoschool/DemoSchool.h"
#include "tools/demoschool/DemoSchoolWriters.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

using namespace kib::demoschool;

namespace {

// Every error goes to stderr with the tool's name as a prefix.
void Err(const QString& text) { std::fprintf(stderr, "kibano-demoschool: %s\n", qPrintable(text)); }

// QSaveFile writes to a temporary file and replaces the target only on commit. A failed open, a
// failed commit or a short write (fewer bytes written than data.size()) therefore leaves any
// existing file as it was.
bool WriteScript(const QString& file, const QByteArray& data) {
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
    Err(QStringLiteral("%1: %2").arg(file, f.errorString()));
    return false;
  }
  return true;
}

// Counts only rows under the demo school's own owner number with Status 2 and Geloescht "-". This
// leaves out the second school's rows and deleted pupils. It requires the school to have a
// Schueler table.
int ActivePupils(const School& s) {
  const Table* t = s.table(u"Schueler");
  int n = 0;
  for (size_t r = 0; r < t->rows.size(); ++r)
    if (t->at(r, u"SchulnrEigner") == Value(s.schulnrEigner) && t->at(r, u"Status") == Value(qint64(2)) &&
        t->at(r, u"Geloescht") == Value(QStringLiteral("-")))
      ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kibano-demoschool"));

  QCommandLineParser p;
  p.setApplicationDescription(
      QStringLiteral("Erzeugt die Zenrol-Datenbank der fiktiven Demo-Schule (Gesamtschule Musterstadt)."));
  p.addHelpOption();
  const QCommandLineOption size(QStringLiteral("size"),
                                QStringLiteral("Größe: tiny, small, large oder <Schüler>x<Kurse>."),
                                QStringLiteral("size"), QStringLiteral("large"));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Zenrol-Datenbank (SQLite) anlegen."),
                               QStringLiteral("file"));
  const QCommandLineOption intern(QStringLiteral("intern"), QStringLiteral("ZenrolIntern-Datenbank (SQLite) anlegen."),
                                  QStringLiteral("file"));
  const QCommandLineOption sql(QStringLiteral("sql"), QStringLiteral("SQL-Skript der Zenrol-Datenbank für PostgreSQL."),
                               QStringLiteral("file"));
  const QCommandLineOption internSql(QStringLiteral("intern-sql"),
                                     QStringLiteral("SQL-Skript der ZenrolIntern-Datenbank für PostgreSQL."),
                                     QStringLiteral("file"));
  const QCommandLineOption second(QStringLiteral("second-school"),
                                  QStringLiteral("Zeilen einer zweiten Schule (anderer SchulnrEigner) aufnehmen."));
  const QCommandLineOption noSecond(QStringLiteral("no-second-school"),
                                    QStringLiteral("Keine zweite Schule (auch nicht bei tiny)."));
  const QCommandLineOption ids(
      QStringLiteral("performance-ids"),
      QStringLiteral("SchuelerLeistungsdaten.ID: auto (von der Datenbank vergeben, Vorgabe) oder plain (einfacher "
                     "Schlüssel, Kibano vergibt die IDs); in SQLite und PostgreSQL gleich."),
      QStringLiteral("auto|plain"), QStringLiteral("auto"));
  const QCommandLineOption legacy(
      QStringLiteral("legacy-passwords"),
      QStringLiteral("Tabelle Users in der alten Form ohne US_PasswordHash (nur verschleierte Kennwörter)."));
  // process() handles --help itself and stops the program on an unknown option.
  p.addOptions({size, out, intern, sql, internSql, second, noSecond, ids, legacy});
  p.process(app);

  if (!p.positionalArguments().isEmpty()) {
    Err(QStringLiteral("unerwartetes Argument: %1").arg(p.positionalArguments().first()));
    return 2;
  }
  // At least one of the four outputs must be requested; --second-school and the other flags alone
  // produce nothing.
  if (!p.isSet(out) && !p.isSet(intern) && !p.isSet(sql) && !p.isSet(internSql)) {
    Err(QStringLiteral("keine Ausgabe angegeben (--out, --intern, --sql oder --intern-sql)"));
    return 2;
  }
  // The two flags contradict each other. If neither is given, the secondSchool value that
  // ParseSize chose for the size stays.
  if (p.isSet(second) && p.isSet(noSecond)) {
    Err(QStringLiteral("--second-school und --no-second-school schließen sich aus"));
    return 2;
  }
  QString error;
  std::optional<Size> sz = ParseSize(p.value(size), &error);
  if (!sz) {
    Err(error);
    return 2;
  }
  if (p.isSet(second)) sz->secondSchool = true;
  if (p.isSet(noSecond)) sz->secondSchool = false;
  // Trimmed and lower-cased, so " Auto " is accepted. The error message still shows the text as
  // the user typed it.
  const QString idMode = p.value(ids).trimmed().toLower();
  if (idMode != u"auto" && idMode != u"plain") {
    Err(QStringLiteral("--performance-ids: erlaubt sind auto oder plain, nicht '%1'").arg(p.value(ids)));
    return 2;
  }
  sz->performanceIdsAutoNumbered = idMode == u"auto";
  sz->legacyPasswords = p.isSet(legacy);

  // The school is generated once, so the SQLite files and the PostgreSQL scripts of one run hold
  // the same rows.
  const School school = Generate(*sz);
  const QString title = QStringLiteral("Zenrol database of the Kibano demo school, size %1").arg(sz->name);
  bool ok = true;
  // Each requested output is attempted even after an earlier one has failed; ok only records that
  // some output failed.
  if (p.isSet(out) && !WriteSqliteFile(p.value(out), ZenrolSchemaSql(*sz), school.zenrol, &error))
    Err(error), ok = false;
  if (p.isSet(intern) && !WriteSqliteFile(p.value(intern), ZenrolInternSchemaSql(), school.intern, &error))
    Err(error), ok = false;
  // The write comes before "&& ok", so short-circuiting never skips a script when an earlier
  // output has already failed.
  if (p.isSet(sql)) ok = WriteScript(p.value(sql), PostgresScript(title, ZenrolSchemaSql(*sz), school.zenrol)) && ok;
  if (p.isSet(internSql))
    ok = WriteScript(p.value(internSql),
                     PostgresScript(QStringLiteral("Zenrol-intern database of the Kibano demo school"),
                                    ZenrolInternSchemaSql(), school.intern)) &&
         ok;
  // The summary and the sign-ins are printed only when every output was written.
  if (!ok) return 1;

  // Pupils are counted from the generated rows and courses are taken from the size. The wish count
  // is wishes.size() times three, because each Wish holds three choices: 100 Wish rows print as
  // 300.
  std::printf("Demo-Schule \"%s\": %d Schüler, %d Kurse der Sekundarstufe I, %d Kurswünsche, eine kleine Oberstufe%s\n",
              qPrintable(sz->name), ActivePupils(school), sz->courses, int(school.wishes.size()) * 3,
              sz->secondSchool ? ", mit zweiter Schule" : "");
  std::printf("Anmeldungen (Benutzer / Kennwort):\n");
  for (const DemoUser& u : DemoUsers())
    std::printf("  %-12s %-12s %s\n", qPrintable(u.login), qPrintable(u.password), qPrintable(u.role));
  return 0;
}
