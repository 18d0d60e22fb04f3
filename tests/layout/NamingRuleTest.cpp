// The naming rule of ARCHITECTURE.md, kept: a type named `T…`/`t…` is one of
// the program's given type names (given-type-names.txt), or one of the
// invented names that predate this check (invented-type-names.txt), a list
// that may only shrink. Every other type has an English name. And one
// `U()` string helper serves every file. And the key rule: within one
// window's action table no key reaches two actions, but for the pairs the
// program's own table gives twice, where the first row keeps the key.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>

#include "tests/support/TestEnv.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString ReadText(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The source without its comments, string and character literals (each
// replaced by a space), so a name in a comment or a text declares nothing.
QString CodeOnly(const QString& source) {
  QString out;
  out.reserve(source.size());
  const qsizetype n = source.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = source[i];
    const QChar next = i + 1 < n ? source[i + 1] : QChar();
    if (c == u'/' && next == u'/') {
      while (i < n && source[i] != u'\n') ++i;
      out += u'\n';
    } else if (c == u'/' && next == u'*') {
      i += 2;
      while (i + 1 < n && !(source[i] == u'*' && source[i + 1] == u'/')) {
        if (source[i] == u'\n') out += u'\n';
        ++i;
      }
      ++i;
      out += u' ';
    } else if (c == u'"' || c == u'\'') {
      // Raw strings R"(…)" end at )" (the sources use no custom delimiter).
      const bool raw = c == u'"' && i > 0 && source[i - 1] == u'R' && next == u'(';
      ++i;
      while (i < n) {
        if (raw ? (source[i] == u')' && i + 1 < n && source[i + 1] == u'"') : source[i] == c) break;
        if (!raw && source[i] == u'\\') ++i;
        ++i;
      }
      if (raw) ++i;
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The `T…`/`t…` names (T or t, then a capital) that the code declares as a
// class, struct, enum, alias or typedef.
QSet<QString> DeclaredTypeNames(const QString& source) {
  static const QRegularExpression kDeclaration(
      uR"re(\b(?:(?:class|struct|enum(?:\s+class|\s+struct)?)\s+([Tt][A-Z]\w*)|using\s+([Tt][A-Z]\w*)\s*=|typedef\b[^;{}]*?\b([Tt][A-Z]\w*)\s*;))re"_s);
  QSet<QString> names;
  const QString code = CodeOnly(source);
  for (auto it = kDeclaration.globalMatch(code); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    for (int g = 1; g <= 3; ++g)
      if (m.hasCaptured(g)) names.insert(m.captured(g));
  }
  return names;
}

bool DefinesOwnU(const QString& source) {
  static const QRegularExpression kU(uR"re(\bQString\s+U\s*\(\s*const\s+char\b)re"_s);
  return kU.match(CodeOnly(source)).hasMatch();
}

// The names of a list file: one a line; blank lines and lines starting with
// '#' (the header) are skipped.
QSet<QString> ListedNames(const QString& file) {
  QSet<QString> names;
  for (const QString& line : ReadText(file).split(u'\n')) {
    const QString name = line.trimmed();
    if (!name.isEmpty() && !name.startsWith(u'#')) names.insert(name);
  }
  return names;
}

// Every *.h and *.cpp of the tree (relative path → text), the tests, the
// benchmarks and the build folders left out unless `withTests`.
std::map<QString, QString> Sources(const QDir& root, bool withTests) {
  std::map<QString, QString> files;
  QDirIterator it(root.path(), {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = root.relativeFilePath(it.next());
    const QString top = path.section(u'/', 0, 0);
    if (top.startsWith(u"build"_s) || top.startsWith(u'.') || top == u"bench"_s) continue;
    if (top == u"tests"_s && !withTests) continue;
    if (!path.contains(u'/')) continue;
    files[path] = ReadText(root.filePath(path));
  }
  return files;
}

// The findings of the rule: a declared name on neither list, and a listed
// exception that no file declares any more.
QStringList NamingViolations(const std::map<QString, QString>& sources, const QSet<QString>& given,
                             const QSet<QString>& exceptions) {
  QStringList bad;
  QSet<QString> declared;
  for (const auto& [file, text] : sources) {
    QStringList names = DeclaredTypeNames(text).values();
    names.sort();
    for (const QString& name : names) {
      declared.insert(name);
      if (!given.contains(name) && !exceptions.contains(name))
        bad << file + u": "_s + name +
                   u" is not a given type name: give it an English name (the T/t prefix marks given names only)"_s;
    }
  }
  QStringList gone = (exceptions - declared).values();
  gone.sort();
  for (const QString& name : gone)
    bad << name + u" is no longer declared: remove it from tests/layout/invented-type-names.txt"_s;
  return bad;
}

// The key rule over action tables: each file's rows {"Action_…", "caption",
// "keys"} (keys split at "|") form one window's table. A key given to a
// second action is a finding unless "file|key" is a listed exception; a
// listed exception that no longer occurs is one as well.
QStringList KeyViolations(const std::map<QString, QString>& sources, const QSet<QString>& exceptions) {
  static const QRegularExpression row(uR"re(\{\s*"(Action_\w+)"\s*,\s*"(?:[^"\\]|\\.)*"\s*,\s*"([^"]*)")re"_s);
  QStringList bad;
  QSet<QString> seen;
  for (const auto& [file, text] : sources) {
    QMap<QString, QString> owner;  // key, case and spaces aside -> first action
    for (auto it = row.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      for (QString key : m.captured(2).split(u'|', Qt::SkipEmptyParts)) {
        key = key.simplified().remove(u' ');
        const QString norm = key.toLower();
        if (!owner.contains(norm)) {
          owner.insert(norm, m.captured(1));
          continue;
        }
        const QString entry = file + u'|' + key;
        seen.insert(entry);
        if (!exceptions.contains(entry))
          bad << file + u": "_s + key + u" reaches "_s + owner.value(norm) + u" and "_s + m.captured(1) +
                     u": give each action its own key"_s;
      }
    }
  }
  QStringList gone = (exceptions - seen).values();
  gone.sort();
  for (const QString& entry : gone) bad << entry + u" is no longer given twice: remove it from the exceptions"_s;
  return bad;
}

// The invented names as the list held them when the check began. The list
// may only shrink, so it must stay a part of these: a name added to it
// fails, also when another left, and a name that left does not come back.
// Kept here, out of the list's reach, so a growing list cannot pass by
// editing one file; never add to it.
const char* const kFrozenInventedNames = R"(
    TAndereZeilen TAuswahlTabelle TBemerkungsZeile TDicFaecher TDicJahrgaenge TDicKlassen TDicKursarten
    TDicLehrer TDicZenrolKurse TDicZenrolLADaten TDicZenrolSchueler TDropDown TDropDownSpalte TEnde
    TFileAccess TFileEncoding TFileUse TFileUseLock TGruppenProzess TGruppenProzessArt
    TGruppenProzessInfo THtmlColumns TKUFilter TKUSpalte TKWBedingung TKWDelegate TKWFilterMatcher
    TKWPruefung TKWSpalte TKWZeile TKibKurseFensterRegistration TKibMainOhneFenster
    TKibMainRegistration TKibWarten TKlassenWuenscheModell TKlassenWunschZeile TKlassenleitung
    TKursAusTabelle TKursDatenWerte TKursFortschreibung TKursUebersicht TKursWahlAktionen
    TKursWahlZeile TKursWahlenGrid TKursWahlenModel TKursZuMuster TLauf TLookupLader TMsgDlgBtn
    TNeuaufnahmenLeser TOptErgebnis TOptKontext TOptKurs TOptProtokoll TOptUmwahl
    TProgressWindowAnzeige TProtokoll TProtokollPause TQuelle TRibbonSichtbarkeit TSKAufruf TSKSpalte
    TSKZeile TSKZelle TSaveFileAsker TSchuelerFortschreibung TSchuelerKurseModell TSichtbareKurse
    TSpalte TSpalten TSqlFilter TStatusFortschritt TSteuerungAus TTextFileAsker TTextFileFormat
    TTreffer TUebersicht TVorlagenWahl TZeile TZenrolAenderung TZenrolQuery TZenrolRow TZenrolStand
    TZiel tBelegung tIntBenutzer tKibConf tLehrerUVStunden tNotenPunkt tStatusPanelInfo
    tSummeKursWahlen tSummeKurse tZenrolRecht
)";

// The names of the exception list that were not on it when the check
// began, sorted.
QStringList AddedExceptions(const QSet<QString>& exceptions) {
  static const QRegularExpression blanks(u"\\s+"_s);
  const QStringList names = QString::fromLatin1(kFrozenInventedNames).split(blanks, Qt::SkipEmptyParts);
  const QSet<QString> frozen(names.begin(), names.end());
  QStringList added = (exceptions - frozen).values();
  added.sort();
  return added;
}

// The keys a table of the program gives two actions: none.
const QSet<QString> kKeysGivenTwice;

QString LayoutFile(const char* name) { return kibtest::SourceDir() + u"/tests/layout/"_s + QString::fromUtf8(name); }

}  // namespace

TEST(NamingRule, EveryTTypeNameIsGivenOrAListedException) {
  const QSet<QString> given = ListedNames(LayoutFile("given-type-names.txt"));
  const QSet<QString> exceptions = ListedNames(LayoutFile("invented-type-names.txt"));
  ASSERT_TRUE(given.contains(u"TKursWahl"_s) && given.contains(u"tKursDaten"_s)) << "given-type-names.txt unread";
  ASSERT_FALSE((given & exceptions).size()) << "a given name is listed as an exception";
  const std::map<QString, QString> sources = Sources(QDir(kibtest::SourceDir()), false);
  ASSERT_TRUE(sources.count(u"core/state/KibRecords.h"_s)) << "product sources not found";
  const QStringList bad = NamingViolations(sources, given, exceptions);
  EXPECT_TRUE(bad.isEmpty()) << bad.join(u'\n').toStdString();
}

TEST(NamingRule, TheExceptionListOnlyShrinks) {
  const QStringList added = AddedExceptions(ListedNames(LayoutFile("invented-type-names.txt")));
  EXPECT_TRUE(added.isEmpty()) << "added to tests/layout/invented-type-names.txt, which may only shrink (give the "
                                  "type an English name instead):\n"
                               << added.join(u'\n').toStdString();
  // A name the list never held is found; the held ones and a shorter list pass.
  EXPECT_EQ(AddedExceptions({u"TSpalte"_s, u"TNeuerTyp"_s, u"TZiel"_s}), QStringList({u"TNeuerTyp"_s}));
  EXPECT_EQ(AddedExceptions({u"tZenrolRecht"_s}), QStringList());
}

TEST(NamingRule, DeclarationsAreFoundOutsideCommentsAndTexts) {
  const struct {
    const char* code;
    const char* names;  // sorted, space-separated
  } cases[] = {
      {"struct TKursWahl {};\nclass TfKib;\nclass TFUV : public QWidget {", "TFUV TKursWahl"},
      {"enum class TRichtung { a };\nenum TArt : int {};\nenum struct TSeite {};", "TArt TRichtung TSeite"},
      {"using TListe = QList<int>;\nusing TBasis::Methode;\nusing namespace Qt;", "TListe"},
      {"typedef QMap<int, tLehrer> TDicLehrer;\ntypedef int32_t (*Fn)(void);", "TDicLehrer"},
      {"template <class TZiel> void f();\nstruct tKlasse x;", "TZiel tKlasse"},
      {"// struct TImKommentar {};\n/* class TAuchNicht\n{}; */ int a;", ""},
      {"auto s = u\"struct TImText {}\"_s; char c = '\\''; struct TDanach {};", "TDanach"},
      {"auto r = R\"(class \"TRoh\" {)\"; class Tabelle; struct TX1 {};", "TX1"},
      {"TKursWahl k; std::vector<TKursDaten> v; class Texter {};", ""},
  };
  for (const auto& c : cases) {
    QStringList names = DeclaredTypeNames(QString::fromUtf8(c.code)).values();
    names.sort();
    EXPECT_EQ(names.join(u' ').toStdString(), c.names) << c.code;
  }
}

TEST(NamingRule, AnInventedNameFailsAndAStaleExceptionMustLeaveTheList) {
  const QSet<QString> given{u"TKursWahl"_s, u"tKursDaten"_s};
  const QSet<QString> exceptions{u"TAlt"_s, u"TWeg"_s};
  const std::map<QString, QString> sources{
      {u"core/a.h"_s, u"struct TKursWahl {};\nstruct tKursDaten {};\nclass TAlt;"_s},
      {u"ui/b.cpp"_s, u"// class TWeg\nstruct TNeu {};\nstruct CourseRow {};"_s},
  };
  EXPECT_EQ(NamingViolations(sources, given, exceptions).join(u'\n').toStdString(),
            "ui/b.cpp: TNeu is not a given type name: give it an English name (the T/t prefix marks given names "
            "only)\nTWeg is no longer declared: remove it from tests/layout/invented-type-names.txt");
}

TEST(NamingRule, OneUHelperServesEveryFile) {
  QStringList own;
  for (const auto& [file, text] : Sources(QDir(kibtest::SourceDir()), true))
    if (file != u"core/base/TextUtils.h"_s && DefinesOwnU(text)) own << file;
  EXPECT_TRUE(own.isEmpty()) << "a U() of its own (include core/base/TextUtils.h instead):\n"
                             << own.join(u'\n').toStdString();
}

TEST(NamingRule, AUHelperOfItsOwnIsFound) {
  const struct {
    const char* code;
    bool own;
  } cases[] = {
      {"QString U(const char* s) { return QString::fromUtf8(s); }", true},
      {"inline QString U( const char *utf8 ) { return {}; }", true},
      {"static QString\nU(const char* s);", true},
      {"// QString U(const char* s) used to live here", false},
      {"QString Utf(const char* s);\nQString x = U(\"ä\");", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DefinesOwnU(QString::fromUtf8(c.code)), c.own) << c.code;
}

TEST(KeyRule, NoKeyReachesTwoActionsOfOneWindowTable) {
  const std::map<QString, QString> sources = Sources(QDir(kibtest::SourceDir()), false);
  ASSERT_TRUE(sources.count(u"workspace/MainWindowRibbon.cpp"_s)) << "product sources not found";
  const QStringList bad = KeyViolations(sources, kKeysGivenTwice);
  EXPECT_TRUE(bad.isEmpty()) << bad.join(u'\n').toStdString();
}

TEST(KeyRule, AKeyOfTwoActionsFailsAndAStaleExceptionMustLeave) {
  const std::map<QString, QString> sources{
      {u"ui/a.cpp"_s,
       uR"({"Action_Neu", "Neu", "Ctrl+N|Ins"},
           {"Action_Kopie", "Kopie \"x\"", "ctrl + n"},
           {"Action_Ohne", "Ohne", ""}, {"Action_Leer", "Leer", ""})"_s},
      {u"ui/b.cpp"_s, uR"({"Action_Neu", "Neu", "Ctrl+N"}, {"Action_X", "X", "F2"}, {"Action_Y", "Y", "F2"})"_s},
  };
  EXPECT_EQ(KeyViolations(sources, {u"ui/b.cpp|F2"_s, u"ui/c.cpp|F3"_s}).join(u'\n').toStdString(),
            "ui/a.cpp: ctrl+n reaches Action_Neu and Action_Kopie: give each action its own key\n"
            "ui/c.cpp|F3 is no longer given twice: remove it from the exceptions");
}
