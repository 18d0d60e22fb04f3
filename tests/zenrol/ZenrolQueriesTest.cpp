// Statements on the Zenrol database: the owner-school condition, table
// names as the database spells them, the error report and the ID helpers.
#include <gtest/gtest.h>

#include "core/base/Messages.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/ZenrolQueries.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;
using kib::demoschool::kSecondSchulnrEigner;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ZenrolQueriesTest : public ZenrolDemoTest {};

// Counts the demo rows of one owner school; this is the expected record count of a query filtered
// by owner.
int DemoRowsOf(const char* table, qint64 owner) {
  return CountDemoRows(table, [owner](const Table& t, size_t i) { return Int(t.at(i, u"SchulnrEigner")) == owner; });
}

TEST_F(ZenrolQueriesTest, CentralModeRestrictsToTheOwnerSchool) {
  central(kSchulnrEigner);
  auto q = CreateZenrolQuery();
  kibtest::DialogScript noDialogs;
  // 'sichtbar' adds the visibility condition. The owner condition follows with AND and is bound as
  // a parameter, and the ORDER BY part stays last.
  ASSERT_TRUE(OpenQryZenrol(S("SELECT * FROM Versetzung"), S("sichtbar"), S("ORDER BY ID"), *q, true));
  EXPECT_EQ(q->SQL, QStringList({S("SELECT * FROM Versetzung"), S(" WHERE Sichtbar = '+'"), S(" AND SchulnrEigner = ?"),
                                 S(" ORDER BY ID")}));
  EXPECT_EQ(q->Params, QVariantList{kSchulnrEigner});
  const int visibleOwn = CountDemoRows("Versetzung", [](const Table& t, size_t i) {
    return Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner && Text(t.at(i, u"Sichtbar")) == S("+");
  });
  // Requiring at least one visible own row keeps the count comparison from passing on zero.
  ASSERT_GT(visibleOwn, 0);
  EXPECT_EQ(q->recordCount(), visibleOwn);
  for (int i = 0; i < q->recordCount(); ++i)
    EXPECT_EQ(q->rows().value(i, S("SchulnrEigner")).toLongLong(), kSchulnrEigner);

  // Without a WHERE part the owner condition opens one.
  ASSERT_TRUE(OpenQryZenrol(S("SELECT * FROM Schueler"), QString(), QString(), *q, true));
  // With no WHERE part, the owner condition becomes the WHERE itself.
  EXPECT_EQ(q->SQL, QStringList({S("SELECT * FROM Schueler"), S(" WHERE SchulnrEigner = ?")}));
  EXPECT_EQ(q->recordCount(), DemoRowsOf("Schueler", kSchulnrEigner));

  // The second school sees only its own rows.
  central(kSecondSchulnrEigner);
  ASSERT_TRUE(OpenQryZenrol(S("SELECT * FROM Schueler"), QString(), QString(), *q, true));
  ASSERT_GT(DemoRowsOf("Schueler", kSecondSchulnrEigner), 0);
  EXPECT_EQ(q->recordCount(), DemoRowsOf("Schueler", kSecondSchulnrEigner));
}

TEST_F(ZenrolQueriesTest, OwnerConditionOnlyInCentralModeAndOnlyWhenAsked) {
  auto q = CreateZenrolQuery();
  kibtest::DialogScript noDialogs;
  // all counts the rows of every school. The assertion makes sure a second school exists, so that
  // owner filtering can be seen.
  const int all = int(DemoTable("Schueler").rows.size());
  ASSERT_GT(all, DemoRowsOf("Schueler", kSchulnrEigner)) << "the demo holds a second school";

  // Setting only the owner number, without ztZentral, leaves file mode, and there the statement is
  // not extended.
  ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSchulnrEigner);  // file mode
  ASSERT_TRUE(OpenQryZenrol(S("SELECT * FROM Schueler"), QString(), QString(), *q, true));
  EXPECT_EQ(q->SQL, QStringList{S("SELECT * FROM Schueler")});
  EXPECT_EQ(q->recordCount(), all);

  central(kSchulnrEigner);
  // In central mode with the last argument false, no owner condition is added, so every row comes
  // back.
  ASSERT_TRUE(OpenQryZenrol(S("SELECT * FROM Schueler"), QString(), QString(), *q, false));
  EXPECT_EQ(q->recordCount(), all);

  // The intern database never gets the owner condition.
  ASSERT_TRUE(OpenZenrolInternDB(intern, QString()));
  auto qi = CreateZenrolInternQuery();
  ASSERT_TRUE(OpenQryZenrolIntern(S("SELECT * FROM K_SchulNote"), S("sichtbar"), QString(), *qi));
  EXPECT_EQ(qi->SQL, QStringList({S("SELECT * FROM K_SchulNote"), S(" WHERE Sichtbar = '+'")}));
}

TEST_F(ZenrolQueriesTest, AnOwnerNumberThatIsNoNumberRunsNoQuery) {
  ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
  // An owner value that is not a number stops the query before it runs. The query stays inactive,
  // and exactly one error dialog is shown.
  ZenrolZugriffAktiv.SchulNrEigner = S("1 OR 1=1");
  auto q = CreateZenrolQuery();
  // The script answers one dialog with mrOk, and shown() records every dialog that was displayed.
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(OpenQryZenrol(S("SELECT * FROM Schueler"), QString(), QString(), *q, true));
  EXPECT_FALSE(q->isActive());
  EXPECT_EQ(q->recordCount(), 0);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction, S("Fehler bei Datenbankabfrage"));
}

TEST_F(ZenrolQueriesTest, ValuesStayDataAndAClosedDatabaseFailsSilently) {
  auto q = CreateZenrolQuery();
  kibtest::DialogScript noDialogs;
  const QString hostile = S("5a' OR '1'='1");
  // The text goes in the parameter list and is bound to the ?, so it is compared as a literal
  // class name and matches no row.
  ASSERT_TRUE(OpenQryZenrol(S("SELECT * FROM Schueler"), S("WHERE Klasse = ?"), QString(), *q, false, {hostile}));
  EXPECT_EQ(q->recordCount(), 0);

  CloseZenrolDB();
  // After CloseZenrolDB, opening a query fails without a dialog and without a protocol row.
  EXPECT_FALSE(OpenQryZenrol(S("SELECT * FROM Schueler"), QString(), QString(), *q, false));
  EXPECT_EQ(protocolRows(), 0);
}

TEST_F(ZenrolQueriesTest, DatabaseErrorIsReportedOnceByDialogAndProtocolRow) {
  // The user name contains a non-ASCII letter, which checks that the protocol writes it as an HTML
  // entity.
  KibDat.BenutzerDaten.B_Name = S("Frau Özdemir");
  auto q = CreateZenrolQuery();
  {
    kibtest::DialogScript script({mrOk});
    // A table that does not exist makes the database report an error. This must produce exactly
    // one dialog and one protocol row.
    EXPECT_FALSE(OpenQryZenrol(S("SELECT * FROM GibtEsNicht"), QString(), QString(), *q, false));
    ASSERT_EQ(script.shown().size(), 1);
    const kib::TaskDialogSpec& d = script.shown().first();
    EXPECT_TRUE(d.title.isEmpty());
    EXPECT_EQ(d.instruction, S("Fehler bei Datenbankabfrage"));
    EXPECT_TRUE(d.content.startsWith(S("Fehlermeldung:\n\n"))) << d.content.toStdString();
    EXPECT_TRUE(d.content.contains(S("GibtEsNicht"))) << d.content.toStdString();
    EXPECT_EQ(d.icon, kib::TaskIcon::Warning);
  }
  EXPECT_EQ(protocolRows(), 1);
  const QString prot = protocolText();
  EXPECT_TRUE(prot.contains(S("<th>Datum / Zeit</th>")));
  EXPECT_TRUE(prot.contains(S("<td>Fehler bei Datenbankabfrage - Fehlermeldung: ")));
  EXPECT_TRUE(prot.contains(S("<td>Frau &Ouml;zdemir</td>"))) << prot.toStdString();

  // A message is data: markup and "~" stay text.
  {
    kibtest::DialogScript script({mrOk});
    // ShowDBError is called directly. The dialog keeps the markup as it is, while the protocol
    // escapes < and > and leaves ~ alone.
    ShowDBError(S("Test"), S("<b>kaputt</b> ~ mehr"));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().content, S("Fehlermeldung:\n\n<b>kaputt</b> ~ mehr"));
    EXPECT_TRUE(script.shown().first().details.isEmpty());
  }
  EXPECT_EQ(protocolRows(), 2);
  EXPECT_TRUE(protocolText().contains(S("<td>Test - Fehlermeldung: &lt;b&gt;kaputt&lt;/b&gt; ~ mehr</td>")));
  // The protocol heading appears only once, even after two entries.
  EXPECT_EQ(protocolText().count(S("<H2>Kibano</H2>")), 1);

  // With protocolling off only the dialog remains.
  KibDat.Protokollieren = false;
  {
    kibtest::DialogScript script({mrOk});
    ShowDBError(S("Test"), S("still"));
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(protocolRows(), 2);
  // Resets the shared user data so the name set above does not reach other tests.
  KibDat.BenutzerDaten = tBenutzerdaten{};
}

TEST_F(ZenrolQueriesTest, TableNamesAreSpelledAsTheDatabaseDoes) {
  // The match ignores case and returns the table name as the database spells it. An unknown name
  // comes back unchanged.
  EXPECT_EQ(GetZenrolTableName(S("schueler")), S("Schueler"));
  EXPECT_EQ(GetZenrolTableName(S("EIGENESCHULE_FAECHER")), S("EigeneSchule_Faecher"));
  EXPECT_EQ(GetZenrolTableName(S("Unbekannt")), S("Unbekannt"));
  // The intern database is opened before its table names are looked up.
  ASSERT_TRUE(OpenZenrolInternDB(intern, QString()));
  EXPECT_EQ(GetZenrolInternTableName(S("k_schulnote")), S("K_SchulNote"));

  // The list match ignores case but needs the whole name, so a shorter prefix fails. An empty list
  // never matches.
  EXPECT_TRUE(IsInSortedList(S("versetzung"), slZenrolTabellen));
  EXPECT_FALSE(IsInSortedList(S("Versetzun"), slZenrolTabellen));
  EXPECT_FALSE(IsInSortedList(S("x"), QStringList()));
}

TEST_F(ZenrolQueriesTest, NextIdIsTheColumnMaximumPlusOne) {
  kib::ZenrolConnection& con = *conZenrol();
  qint64 maxKurs = 0;
  for (const auto& row : DemoTable("Kurse").rows) maxKurs = std::max(maxKurs, Int(row.front()));
  EXPECT_EQ(GetNextZenrolID(con, S("Kurse"), S("ID")), maxKurs + 1);

  con.execute(S("CREATE TABLE Leer (ID INTEGER, Neg INTEGER)"));
  // An empty table gives 1.
  EXPECT_EQ(GetNextZenrolID(con, S("Leer"), S("ID")), 1);
  con.execute(S("INSERT INTO Leer (ID, Neg) VALUES (?, ?)"), {5, -7});
  EXPECT_EQ(GetNextZenrolID(con, S("Leer"), S("ID")), 6);
  // The largest Neg is -7, so plain max+1 would give -6, but the result is held at 1.
  EXPECT_EQ(GetNextZenrolID(con, S("Leer"), S("Neg")), 1) << "never below 1";

  // Table or column names that carry SQL text throw SqlError instead of running. The last check
  // shows that Kurse still exists afterwards.
  EXPECT_THROW(GetNextZenrolID(con, S("Leer; DROP TABLE Kurse"), S("ID")), kib::SqlError);
  EXPECT_THROW(GetNextZenrolID(con, S("Leer"), S("ID) FROM Kurse --")), kib::SqlError);
  EXPECT_GT(GetNextZenrolID(con, S("Kurse"), S("ID")), 1);
}

TEST_F(ZenrolQueriesTest, AutoIncrementFollowsTheEngine) {
  kibtest::DialogScript noDialogs;
  // The demo numbers SchuelerLeistungsdaten.ID itself, and the table name is matched regardless of
  // case.
  EXPECT_TRUE(IsZenrolAutoIncField(S("schuelerleistungsdaten"), S("ID")));
  EXPECT_FALSE(IsZenrolAutoIncField(S("SchuelerLeistungsdaten"), S("Kurs_ID")));
  EXPECT_FALSE(IsZenrolAutoIncField(S("KursLehrer"), S("Kurs_ID"))) << "part of a composite key";
  conZenrol()->execute(S("CREATE TABLE TextKey (ID VARCHAR(10) PRIMARY KEY)"));
  // A text primary key is not auto-increment, even though it is the only key column.
  EXPECT_FALSE(IsZenrolAutoIncField(S("TextKey"), S("ID")));
  CloseZenrolDB();
  // With the database closed, the check returns false.
  EXPECT_FALSE(IsZenrolAutoIncField(S("SchuelerLeistungsdaten"), S("ID")));
}

TEST_F(ZenrolQueriesTest, AutoIncrementTestRefusesAHostileName) {
  kibtest::DialogScript script({mrOk});
  // The refused name is shown in one dialog together with the field, and Kurse is still in the
  // table list afterwards.
  EXPECT_FALSE(IsZenrolAutoIncField(S("Kurse\") ; DROP TABLE Kurse; --"), S("ID")));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown().first().instruction,
            S("Kurse\") ; DROP TABLE Kurse; --: Fehler bei der AutoInc-Prüfung: ID"));
  EXPECT_TRUE(slZenrolTabellen.contains(S("Kurse")));
}

TEST_F(ZenrolQueriesTest, IntegerCellsReadNullAsMinusOne) {
  kib::SqlRows rows;
  rows.columns = QStringList{S("A"), S("B"), S("C"), S("D"), S("E")};
  rows.rows.append(QVariantList{QVariant(), qint64(7), S(""), S("12"), 3.0});
  // NULL and empty text both read -1. Column names match regardless of case, and numeric text and
  // a double are converted. An unknown column throws SqlError.
  EXPECT_EQ(GetFieldIntOrMinus1(rows, 0, S("A")), -1);
  EXPECT_EQ(GetFieldIntOrMinus1(rows, 0, S("b")), 7);
  EXPECT_EQ(GetFieldIntOrMinus1(rows, 0, S("C")), -1);
  EXPECT_EQ(GetFieldIntOrMinus1(rows, 0, S("D")), 12);
  EXPECT_EQ(GetFieldIntOrMinus1(rows, 0, S("E")), 3);
  EXPECT_THROW(GetFieldIntOrMinus1(rows, 0, S("F")), kib::SqlError);
}

}  // namespace
