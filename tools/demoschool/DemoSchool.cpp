/*
 * Generates a whole demo school database in memory from a size. The builder defines each source
 * table and then fills it row by row; every row is checked against its table's column count. The
 * build steps run in a fixed order because later steps read state left by earlier ones: teachers
 * before classes and courses, courses before the sections that hold wishes and memberships. Each
 * step that uses randomness seeds its own stream from the next draw of one master generator.
 * Adding a draw in one step therefore changes the data of every later step. Planned course sizes
 * and the wishes are kept beside the tables in School.
 */
#include "tools/demoschool/DemoSchool.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <crypt.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

using namespace Qt::StringLiterals;

namespace kib::demoschool {

// ---------------------------------------------------------------------------
// Small pieces

std::uint64_t Rng::next() {
  // Each call adds a fixed step to the state and mixes the result with shifts and multiplications.
  // The sequence therefore depends only on the start seed.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t Rng::below(std::uint32_t n) {
  // Multiply-shift keeps the result independent of the platform's
  // distributions; the bias for the small n used here is negligible.
  return std::uint32_t(((next() >> 32) * std::uint64_t(n)) >> 32);
}

int Table::column(QStringView col) const {
  // A linear scan that ignores case. It returns -1 when the column is absent.
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(col, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const Value& Table::at(size_t row, QStringView col) const {
  const int c = column(col);
  Q_ASSERT(c >= 0);
  // rows.at checks both indices. A bad row throws std::out_of_range. So does a missing column once
  // the assertion is compiled out, because -1 becomes a huge index.
  return rows.at(row).at(size_t(c));
}

int Table::countWhere(QStringView col, const Value& v) const {
  const int c = column(col);
  // A missing column counts 0 matches. Values compare by alternative and content, so integer 1
  // does not match double 1.0.
  if (c < 0) return 0;
  int n = 0;
  for (const auto& r : rows)
    if (r[size_t(c)] == v) ++n;
  return n;
}

const Table* School::table(QStringView name) const {
  // Source tables are searched before the internal ones. Names match in any case, and the first
  // match wins.
  for (const auto* list : {&zenrol, &intern})
    for (const auto& t : *list)
      if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

std::optional<Size> ParseSize(const QString& text, QString* error) {
  Size s;
  // The name is trimmed and lowercased first, so "Small" and " 10000X300 " are both accepted.
  s.name = text.trimmed().toLower();
  // The presets set fields directly. tiny narrows the span to years 5 and 6 and adds the second
  // school. small and large keep the default year span and set classesPerYear themselves instead
  // of deriving it.
  if (s.name == u"tiny") {
    s.firstYear = 5;
    s.lastYear = 6;
    s.classesPerYear = 2;
    s.pupils = 40;
    s.courses = 6;
    s.secondSchool = true;
    return s;
  }
  if (s.name == u"small") {
    s.classesPerYear = 2;
    s.pupils = 300;
    s.courses = 20;
    return s;
  }
  if (s.name == u"large") {
    s.classesPerYear = 9;
    s.pupils = 1500;
    s.courses = 60;
    return s;
  }
  // Unless there is exactly one x with a number on each side, the ok flags stay false and the size
  // is refused.
  const QStringList parts = s.name.split(u'x');
  bool okP = false, okC = false;
  if (parts.size() == 2) {
    s.pupils = parts[0].toInt(&okP);
    s.courses = parts[1].toInt(&okC);
  }
  const int years = s.lastYear - s.firstYear + 1;
  // At least one pupil per year group of the default span is required, and the error text names
  // that bound. error is written only when a pointer is given.
  if (!okP || !okC || s.pupils < years || s.pupils > 200000 || s.courses < 1 || s.courses > 10000) {
    if (error)
      *error = QStringLiteral(
                   "Unbekannte Größe '%1': erlaubt sind tiny, small, large oder <Schüler>x<Kurse> "
                   "(z. B. 10000x300; %2 bis 200000 Schüler, 1 bis 10000 Kurse)")
                   .arg(text)
                   .arg(years);
    return std::nullopt;
  }
  // About 28 pupils per class, never fewer than one class. Example: 10000 pupils over six year
  // groups give round(10000 / 168) = 60 classes per year.
  s.classesPerYear = std::max(1, int(std::lround(double(s.pupils) / (years * 28.0))));
  return s;
}

QByteArray BcryptHash(const QByteArray& password, std::uint64_t seed) {
  // The 16 salt bytes come from an Rng on seed. The same password and seed therefore give the same
  // hash on every run.
  Rng rng(seed);
  char rbytes[16];
  for (char& b : rbytes) b = char(rng.next() & 0xFF);
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // The prefix $2a$ with cost 4 asks for a bcrypt setting string. If that fails, the function
  // returns an empty array.
  if (!crypt_gensalt_rn("$2a$", 4, rbytes, int(sizeof rbytes), setting, int(sizeof setting))) return {};
  crypt_data data;
  // crypt_r needs its data block zeroed before first use.
  std::memset(&data, 0, sizeof data);
  const char* h = crypt_r(password.constData(), setting, &data);
  // A null result, or one that does not start with $, counts as failure. Callers then store an
  // empty hash.
  if (!h || h[0] != '$') return {};
  return QByteArray(h);
}

namespace {

// The in_place_type tags choose the variant alternative explicitly, so an integer argument cannot
// end up in another numeric alternative.
Value I(qint64 v) { return Value(std::in_place_type<qint64>, v); }
Value R(double v) { return Value(std::in_place_type<double>, v); }
Value T(const QString& v) { return Value(std::in_place_type<QString>, v); }
// Only for string literals and the static lists below: the text is not
// copied, which keeps the large sizes quick.
Value T(const char16_t* v) {
  // fromRawData wraps the UTF-16 text without copying it. The text must live for the whole run,
  // which holds for string literals and the static arrays below.
  return Value(std::in_place_type<QString>, QString::fromRawData(reinterpret_cast<const QChar*>(v),
                                                                 qsizetype(std::char_traits<char16_t>::length(v))));
}
Value B(const QByteArray& v) { return Value(std::in_place_type<QByteArray>, v); }
// The default-constructed Value, used as NULL in every row below.
const Value N{};
// Flags are the texts "+" and "-", the form of every visibility and yes/no column here.
Value Flag(bool on) { return T(on ? u"+" : u"-"); }

// Names: combined at random, so nobody real is meant.
const char16_t* const kSurnames[] = {
    u"Müller",   u"Schmidt",    u"Schneider", u"Fischer",  u"Weber",    u"Meyer",  u"Wagner",  u"Becker",   u"Schulz",
    u"Hoffmann", u"Schäfer",    u"Koch",      u"Bauer",    u"Richter",  u"Klein",  u"Wolf",    u"Schröder", u"Neumann",
    u"Schwarz",  u"Zimmermann", u"Braun",     u"Krüger",   u"Hartmann", u"Lange",  u"Schmitt", u"Werner",   u"Krause",
    u"Lehmann",  u"Köhler",     u"Herrmann",  u"König",    u"Walter",   u"Kaiser", u"Fuchs",   u"Peters",   u"Scholz",
    u"Möller",   u"Weiß",       u"Jung",      u"Hahn",     u"Vogel",    u"Keller", u"Günther", u"Berger",   u"Winkler",
    u"Roth",     u"Lorenz",     u"Baumann",   u"Albrecht", u"Schuster", u"Ludwig", u"Böhm",    u"Winter",   u"Kraus",
    u"Krämer",   u"Vogt",       u"Jäger",     u"Sommer",   u"Groß",     u"Seidel", u"Brandt",  u"Haas",     u"Graf",
    u"Özdemir",  u"Kaya",       u"Nowak",     u"Kowalski", u"Dietrich", u"Engel",  u"Pohl",
};
const char16_t* const kBoys[] = {
    u"Lukas",  u"Leon",   u"Finn",       u"Jonas", u"Paul",   u"Elias", u"Ben",    u"Noah",
    u"Luis",   u"Felix",  u"Maximilian", u"Henry", u"Emil",   u"Anton", u"Theo",   u"Jakob",
    u"Moritz", u"Niklas", u"Julian",     u"Tim",   u"Jan",    u"David", u"Tom",    u"Mats",
    u"Ole",    u"Milan",  u"Levi",       u"Karl",  u"Jannik", u"Malte", u"Mehmet", u"Can",
};
const char16_t* const kGirls[] = {
    u"Emma", u"Mia",    u"Hannah", u"Sofia", u"Emilia",  u"Lina",   u"Marie",  u"Lea",   u"Lena",  u"Anna",  u"Clara",
    u"Ella", u"Leonie", u"Amelie", u"Luisa", u"Johanna", u"Frieda", u"Ida",    u"Mila",  u"Greta", u"Nele",  u"Paula",
    u"Zoë",  u"Jana",   u"Laura",  u"Sarah", u"Elif",    u"Merle",  u"Jördis", u"Lotta", u"Maja",  u"Ronja",
};
const char16_t* const kMen[] = {
    u"Andreas", u"Thomas", u"Michael", u"Stefan",   u"Frank",  u"Markus",  u"Christian", u"Uwe",
    u"Klaus",   u"Sven",   u"Jürgen",  u"Matthias", u"Oliver", u"Torsten", u"Dirk",      u"Ralf",
    u"Peter",   u"Martin", u"Jens",    u"Björn",    u"Holger", u"Kai",     u"Tobias",    u"Volker",
};
const char16_t* const kWomen[] = {
    u"Sabine", u"Petra",  u"Andrea", u"Claudia",  u"Susanne", u"Birgit",     u"Monika",   u"Katrin",
    u"Anja",   u"Nicole", u"Sandra", u"Stefanie", u"Julia",   u"Christiane", u"Gabriele", u"Ute",
    u"Jutta",  u"Silke",  u"Heike",  u"Kerstin",  u"Bärbel",  u"Doris",      u"Anke",     u"Tanja",
};
const char16_t* const kTowns[] = {
    u"Musterstadt", u"Beispielhausen", u"Neudorf an der Aue", u"Altheim",    u"Lindenberg",
    u"Birkenfeld",  u"Eichenau",       u"Wiesental",          u"Rosenhagen", u"Mühlbach",
};
const char16_t* const kStreets[] = {
    u"Lindenweg", u"Am Markt",   u"Schulstraße", u"Gartenstraße", u"Birkenallee",
    u"Mühlenweg", u"Kirchplatz", u"Ahornring",   u"Wiesengrund",  u"Bachstraße",
};

template <size_t K>
QString Pick(Rng& rng, const char16_t* const (&list)[K]) {
  // Picks uniformly by index. Through T, the returned QString still refers to the static literal.
  return std::get<QString>(T(list[rng.below(std::uint32_t(K))]));
}

// Teacher code from a surname: ASCII capitals, umlauts spelled out.
QString CodeBase(const QString& surname) {
  // Example: Schröder becomes SCHROEDER and then SCH. Non-ASCII letters other than the umlauts and
  // ß are dropped, and the result has at most three characters.
  QString up;
  for (QChar c : surname) {
    switch (c.unicode()) {
      case u'ä':
      case u'Ä':
        up += u"AE";
        break;
      case u'ö':
      case u'Ö':
        up += u"OE";
        break;
      case u'ü':
      case u'Ü':
        up += u"UE";
        break;
      case u'ß':
        up += u"SS";
        break;
      default:
        if (c.isLetter() && c.unicode() < 128) up += c.toUpper();
        break;
    }
  }
  return up.left(3);
}

QString Iso(int y, int m, int d) {
  // Zero-padded year, month and day, the form used by every date column here.
  return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0'));
}

QString Guid(Rng& rng) {
  // Two draws give 32 hex digits, uppercased and split 8-4-4-4-12 inside braces.
  const std::uint64_t a = rng.next(), b = rng.next();
  const QString h = QStringLiteral("%1%2").arg(a, 16, 16, QChar(u'0')).arg(b, 16, 16, QChar(u'0')).toUpper();
  return QStringLiteral("{%1-%2-%3-%4-%5}").arg(h.mid(0, 8), h.mid(8, 4), h.mid(12, 4), h.mid(16, 4), h.mid(20, 12));
}

QString Grade(Rng& rng) {
  // Weights in percent for grades 1 to 6. They sum to 100, so a draw from below(100) always lands
  // on one of them.
  static const int weights[] = {8, 27, 35, 20, 8, 2};
  int r = int(rng.below(100)), g = 0;
  while (g < 5 && r >= weights[g]) r -= weights[g++];
  QString s = QString::number(g + 1);
  const int t = int(rng.below(10));
  // A tenth of the grades get a plus and a tenth a minus, but a 6 never does.
  if (g < 5 && t == 0)
    s += u'+';
  else if (g < 5 && t == 1)
    s += u'-';
  return s;
}

// Rich text as Zenrol stores report remarks; umlauts as RTF escapes.
QString Rtf(const QString& plain) {
  QString body;
  for (QChar c : plain) {
    // Backslash and braces are escaped because RTF uses them as control characters.
    if (c == u'\\' || c == u'{' || c == u'}')
      body += u'\\', body += c;
    else if (c.unicode() >= 128 && c.unicode() < 256)
      body += QStringLiteral("\\'%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    else
      body += c;
  }
  // Wraps the body in a one-font document header and closes the paragraph.
  return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ") + body + QStringLiteral("\\par}");
}

// Zenrol's old password form: every character from blank on XOR 0x0F.
QString Scramble(QString text) {
  for (QChar& c : text)
    if (c.unicode() >= 32) c = QChar(char16_t(c.unicode() ^ 0x0F));
  return text;
}

QByteArray Jpeg(const QImage& img, int quality) {
  QByteArray out;
  QBuffer buf(&out);
  // The encoder writes into the in-memory buffer. An encoder failure returns an empty array.
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "jpg");
  w.setQuality(quality);
  if (!w.write(img)) return {};
  return out;
}

// A drawn passport-style picture: coloured background, shirt, head, hair.
QByteArray PupilPhoto(Rng& rng) {
  const int W = 60, H = 80;
  QImage img(W, H, QImage::Format_RGB32);
  // Each photo takes exactly eleven draws, whatever it looks like, so the caller's stream advances
  // by a fixed amount.
  const QRgb bg = qRgb(150 + rng.range(0, 90), 170 + rng.range(0, 70), 190 + rng.range(0, 60));
  const QRgb shirt = qRgb(rng.range(20, 220), rng.range(20, 220), rng.range(20, 220));
  const int tone = rng.range(0, 3);
  const QRgb skin = qRgb(240 - tone * 30, 200 - tone * 35, 170 - tone * 40);
  const QRgb hair = qRgb(rng.range(30, 200), rng.range(20, 140), rng.range(10, 60));
  const int hairLen = rng.range(0, 14);
  for (int y = 0; y < H; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < W; ++x) {
      // The head ellipse is centred at (30, 34) with radii 15 and 19. The body ellipse is centred
      // below the image at y 86, so only its top shows, as shoulders.
      const double dx = (x - 30) / 15.0, dy = (y - 34) / 19.0;
      const bool head = dx * dx + dy * dy <= 1.0;
      const double sx = (x - 30) / 28.0, sy = (y - 86) / 26.0;
      const bool body = sx * sx + sy * sy <= 1.0;
      // The hair cap uses the head's horizontal radius with a taller ellipse, cut off above row
      // 24.
      const bool hairTop = dx * dx + ((y - 31) / 21.0) * ((y - 31) / 21.0) <= 1.0 && y < 24;
      const bool hairSide = (x >= 13 && x <= 47) && y >= 18 && y < 34 + hairLen && !head;
      // Later assignments win: background, shirt, side hair, head, hair cap, and finally eyes and
      // mouth on top of the head.
      QRgb c = bg;
      if (body) c = shirt;
      if (hairSide) c = hair;
      if (head) c = skin;
      if (hairTop) c = hair;
      // Two 2-pixel eyes on row 32 and a mouth on row 43, drawn only inside the head.
      if (head && (y == 32) && (x == 24 || x == 25 || x == 35 || x == 36)) c = qRgb(40, 40, 60);
      if (head && y == 43 && x >= 26 && x <= 34) c = qRgb(170, 80, 80);
      line[x] = c;
    }
  }
  return Jpeg(img, 70);
}

QByteArray SchoolLogo(int variant) {
  // Variant 0 and every other variant differ only in the accent colour of the ring and the bars.
  const int W = 240, H = 120;
  QImage img(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < W; ++x) {
      QRgb c = qRgb(245, 245, 240);
      const double dx = (x - 60) / 45.0, dy = (y - 60) / 45.0;
      const double r = dx * dx + dy * dy;
      if (r <= 1.0) c = variant == 0 ? qRgb(20, 90, 160) : qRgb(160, 60, 20);
      // The inner disk, about 33 of the ring's 45 pixels in radius, takes a second colour.
      if (r <= 0.55) c = qRgb(250, 200, 40);
      // An open book in the circle.
      if (y >= 50 && y <= 72 && x >= 35 && x <= 85 && std::abs(x - 60) >= 2) c = qRgb(255, 255, 255);
      // Three bars as a word mark.
      for (int b = 0; b < 3; ++b)
        if (x >= 120 && x <= 220 - b * 25 && y >= 35 + b * 20 && y <= 45 + b * 20)
          c = variant == 0 ? qRgb(20, 90, 160) : qRgb(160, 60, 20);
      line[x] = c;
    }
  }
  return Jpeg(img, 85);
}

// ---------------------------------------------------------------------------
// The school

struct SubjectDef {
  const char16_t* krz;
  const char16_t* bez;
  int group;
};
// Fachgruppen: 1 languages, 2 maths and science, 3 society, 4 arts, 5 sport, 6 religion.
const SubjectDef kSubjects[] = {
    {u"D", u"Deutsch", 1},
    {u"E", u"Englisch", 1},
    {u"F", u"Französisch", 1},
    {u"L", u"Latein", 1},
    {u"M", u"Mathematik", 2},
    {u"BI", u"Biologie", 2},
    {u"PH", u"Physik", 2},
    {u"CH", u"Chemie", 2},
    {u"NW", u"Naturwissenschaften", 2},
    {u"IF", u"Informatik", 2},
    {u"GL", u"Gesellschaftslehre", 3},
    {u"GE", u"Geschichte", 3},
    {u"EK", u"Erdkunde", 3},
    {u"AL", u"Arbeitslehre", 3},
    {u"KU", u"Kunst", 4},
    {u"MU", u"Musik", 4},
    {u"DG", u"Darstellen und Gestalten", 4},
    {u"SP", u"Sport", 5},
    {u"KR", u"Katholische Religionslehre", 6},
    {u"ER", u"Evangelische Religionslehre", 6},
    {u"PP", u"Praktische Philosophie", 6},
};
// Subjects every class has, with weekly hours by year group.
struct ClassSubject {
  const char16_t* krz;
  int hours;
};
// Class subjects in report order. The hour tables and the performance rows both read hours here;
// MU drops to 1 hour above year 8 in both.
const ClassSubject kClassSubjects[] = {
    {u"D", 4}, {u"E", 4}, {u"M", 4}, {u"GL", 3}, {u"NW", 3}, {u"KU", 2}, {u"MU", 2}, {u"SP", 3},
};
// Religion subjects; each pupil gets one, drawn with below(3).
const char16_t* const kReligion[] = {u"KR", u"ER", u"PP"};
// WP electives cycle through this list in order, so the first elective of each year is always F.
const char16_t* const kElectivesWP[] = {u"F", u"L", u"NW", u"AL", u"IF", u"DG", u"SP"};
// The year-5 working groups cycle through this list in the same way.
const char16_t* const kElectivesAG[] = {u"SP", u"MU", u"KU", u"IF", u"DG", u"BI"};
// Teachers teach two subjects; the pairs cover every subject above.
const char16_t* const kTeacherPairs[][2] = {
    {u"D", u"GL"},  {u"M", u"NW"},  {u"E", u"F"},  {u"D", u"E"},  {u"M", u"IF"},  {u"SP", u"BI"}, {u"KU", u"MU"},
    {u"GL", u"EK"}, {u"E", u"L"},   {u"M", u"PH"}, {u"D", u"KR"}, {u"ER", u"GL"}, {u"D", u"PP"},  {u"AL", u"M"},
    {u"DG", u"D"},  {u"NW", u"CH"}, {u"E", u"SP"}, {u"MU", u"D"}, {u"BI", u"NW"}, {u"KU", u"GE"},
};

struct Subject {
  qint64 id;
  QString krz, bez;
  // sort is the subject ID times 10. The hour tables and performance rows reuse it as Sortierung.
  int group, sort;
};
struct YearGroup {
  qint64 id;
  QString asd;
  int grade;  // 5..10; 11 for EF
};
struct Klass {
  qint64 id;
  QString name;
  // letter is the class's index within its year. It also picks the class letter and the teacher
  // cache entry.
  int grade, letter;
  qint64 yearId;
  // Class teacher and deputy, taken from the staff two per class.
  QString teacher, deputy;
};
struct Teacher {
  qint64 id;
  QString code;
  // Empty for the two non-staff teachers, who never enter teachers_.
  QStringList subjects;
};
struct Course {
  qint64 id;
  int grade;
  QString kind;  // WP, AG, E, G; LK, GK in the upper level
  QString subject;
  QString teacher;
  int hours, sort;
  QString kurzBez;
  int popularity = 1;    // relative weight of the course among the wishes
  int min = 0, max = 0;  // planned size (planning side only)
};
struct Pupil {
  qint64 id;
  // Index into classes_, which holds only the generated lower-level classes.
  int klass;  // index into classes
  QString religion;
  // False only for the late arrival in the first class, who gets no section records.
  bool hasSections = true;
};

class Builder {
 public:
  // The master seed is fixed, so a given size always yields the same draws.
  explicit Builder(const Size& size) : size_(size), rng_(0x4B6962616E6F0001ull) {}
  School build();

 private:
  Table& table(const QString& name);
  void define(const QString& name, const QStringList& cols);
  void add(const QString& name, std::vector<Value> row);

  void school();
  void yearGroups();
  void subjects();
  void courseKinds();
  void teachers();
  void classes();
  void hourTables();
  void pupils();
  void courses();
  void users();
  void departments();
  void sections();
  void secondSchool();
  void intern();
  void addNextYearSection(qint64 pupil, qint64 owner, const QString& klasse, int grade, const QString& teacher);
  void upperLevel();
  void intake();
  void addUser(qint64 id, qint64 owner, const QString& login, const QString& name, const QString& groups,
               const QString& privileges, const QByteArray& password, std::uint64_t seed);

  QString subjectTeacher(int grade, int letter, const QString& subject);
  QString pickTeacher(const QString& subject);
  // at() throws std::out_of_range for an unknown short name or grade, so a misspelt key stops the
  // build.
  qint64 subjectId(const QString& krz) const { return subjectIds_.at(krz); }
  const Subject& subject(const QString& krz) const { return subjectList_[subjectIndex_.at(krz)]; }
  qint64 yearId(int grade) const { return yearIds_.at(grade); }
  // 11 and 12 map to the upper-level codes EF and Q1; every other grade becomes two digits, for
  // example 5 becomes 05.
  QString asd(int grade) const {
    return grade == 11   ? QStringLiteral("EF")
           : grade == 12 ? QStringLiteral("Q1")
                         : QStringLiteral("%1").arg(grade, 2, 10, QChar(u'0'));
  }
  QString className(int grade, int letter) const;

  Size size_;
  Rng rng_;
  School s_;
  std::vector<Table> tables_;
  std::map<QString, size_t> index_;
  const qint64 own_ = kSchulnrEigner;

  std::vector<Subject> subjectList_;
  std::map<QString, qint64> subjectIds_;
  std::map<QString, size_t> subjectIndex_;
  std::map<int, qint64> yearIds_;
  std::vector<Teacher> teachers_;
  // For each subject, the indexes into teachers_ of the staff qualified for it, in teacher order.
  std::map<QString, std::vector<size_t>> qualified_;
  // The next position per subject within qualified_, advanced on each pick.
  std::map<QString, size_t> roundRobin_;
  // A rotation over all staff, used for subjects nobody is qualified for.
  size_t anyTeacher_ = 0;
  // Teacher by (grade, class letter, subject), filled on first use.
  std::map<std::tuple<int, int, QString>, QString> lessonTeacher_;
  std::vector<Klass> classes_;
  std::vector<Pupil> pupils_;
  std::vector<Course> courses_;
  std::map<int, std::vector<size_t>> electives_;                      // grade -> course indexes
  std::map<std::pair<int, QString>, std::vector<size_t>> egCourses_;  // (grade, subject+level)
  std::vector<int> egGrades_;
  QStringList egSubjects_;
  std::map<qint64, size_t> assignedElective_;  // pupil id -> course index

  // Running IDs for courses, section records, performance rows and pupils. Several steps share
  // them, so each table's IDs keep counting up across steps.
  qint64 nextKurs_ = 1, nextLA_ = 1, nextLD_ = 1, nextPupil_ = 1;
};

Table& Builder::table(const QString& name) {
  const auto it = index_.find(name);
  // qFatal ends the program, so using a table before its define is caught at once.
  if (it == index_.end()) qFatal("demo school: table %s used before it was defined", qPrintable(name));
  return tables_[it->second];
}

void Builder::define(const QString& name, const QStringList& cols) {
  Table t;
  t.name = name;
  t.columns = cols;
  // The table's position is recorded, so tables keep their definition order in the final School.
  index_[name] = tables_.size();
  tables_.push_back(std::move(t));
}

// A row must name every column of its table, in order; a mistake here is a
// programming error and stops at once rather than shifting columns.
void Builder::add(const QString& name, std::vector<Value> row) {
  Table& t = table(name);
  // A wrong value count stops the build here rather than shifting the columns.
  if (row.size() != size_t(t.columns.size()))
    qFatal("demo school: row of %s has %d values for %d columns", qPrintable(name), int(row.size()),
           int(t.columns.size()));
  t.rows.push_back(std::move(row));
}

QString Builder::className(int grade, int letter) const {
  // Letters run from a to z; from index 26 on, a number is appended. Example: letter 27 in year 5
  // gives 5b2.
  const QChar l(u'a' + letter % 26);
  return letter < 26 ? QStringLiteral("%1%2").arg(grade).arg(l)
                     : QStringLiteral("%1%2%3").arg(grade).arg(l).arg(letter / 26 + 1);
}

QString Builder::pickTeacher(const QString& subject) {
  auto it = qualified_.find(subject);
  // Falls back to the global rotation when no staff member has the subject. teachers_ is never
  // empty here, since at least ten staff are made.
  if (it == qualified_.end() || it->second.empty()) return teachers_[anyTeacher_++ % teachers_.size()].code;
  size_t& rr = roundRobin_[subject];
  // Round robin within the qualified list, so successive courses of a subject go to its teachers
  // in turn.
  return teachers_[it->second[rr++ % it->second.size()]].code;
}

// The same class and subject keep their teacher in every section.
QString Builder::subjectTeacher(int grade, int letter, const QString& subject) {
  // The key holds the grade of the section, not the pupil's current grade. Last year's 6a lessons
  // therefore share the teachers of this year's 6a.
  const auto key = std::make_tuple(grade, letter, subject);
  auto it = lessonTeacher_.find(key);
  if (it != lessonTeacher_.end()) return it->second;
  const QString code = pickTeacher(subject);
  lessonTeacher_.emplace(key, code);
  return code;
}

void Builder::school() {
  define(u"EigeneSchule"_s, {u"ID"_s,
                             u"SchulnrEigner"_s,
                             u"SchulNr"_s,
                             u"SchulformNr"_s,
                             u"SchulformKrz"_s,
                             u"SchulformBez"_s,
                             u"Bezeichnung1"_s,
                             u"Bezeichnung2"_s,
                             u"Bezeichnung3"_s,
                             u"Strasse"_s,
                             u"PLZ"_s,
                             u"Ort"_s,
                             u"Telefon"_s,
                             u"Fax"_s,
                             u"EMail"_s,
                             u"Schuljahr"_s,
                             u"SchuljahrAbschnitt"_s,
                             u"AnzahlAbschnitte"_s,
                             u"AbschnittBez"_s,
                             u"BezAbschnitt1"_s,
                             u"BezAbschnitt2"_s,
                             u"BezAbschnitt3"_s,
                             u"BezAbschnitt4"_s,
                             u"NotenGesperrt"_s,
                             u"SchulleiterName"_s,
                             u"SchulleiterVorname"_s,
                             u"SchulleiterAmtsBez"_s,
                             u"SchulleiterGeschlecht"_s,
                             u"StvSchulleiterName"_s,
                             u"StvSchulleiterVorname"_s,
                             u"StvSchulleiterAmtsBez"_s,
                             u"StvSchulleiterGeschlecht"_s,
                             u"Einstellungen"_s,
                             u"LogoFormat"_s,
                             u"SchulLogo"_s});
  // The settings memo, with lines that a careful reader ignores: a key
  // before any section, a group 0 and a colour that is no number.
  const QString memo =
      QStringList{
          u"ErweiterteNoten=0"_s,
          u"[Einstellungen]"_s,
          u"ErweiterteNoten=1"_s,
          u"FehlstdSumAuto=1"_s,
          u"FehlzeitenBerechnungsmodus=1"_s,
          u"FehlzeitenBerechnungsmodusS2=2"_s,
          u"Fehlzeiten2Quartale=0"_s,
          u"[Farben]"_s,
          u"1=16770244"_s,
          u"2=13434828"_s,
          u"3=13421823"_s,
          u"4=16764108"_s,
          u"5=13434879"_s,
          u"6=14737632"_s,
          u"0=255"_s,
          u"7=abc"_s,
          u"[MaxZeichen]"_s,
          u"ZB=1000"_s,
          u"ASV=600"_s,
          u"LELS_AUE=600"_s,
      }
          .join(u"\r\n"_s) +
      u"\r\n"_s;
  // The only row the own school gets. Values follow the define list exactly, and add stops the
  // build on a count mismatch.
  add(u"EigeneSchule"_s, {I(1),
                          I(own_),
                          T(QString::number(own_)),
                          T(u"15"),
                          T(u"GE"),
                          T(u"Gesamtschule"),
                          T(u"Gesamtschule Musterstadt"),
                          T(u"Sekundarstufe I und II"),
                          T(u"Demo-Schule für Kibano"),
                          T(u"Schulstraße 1"),
                          T(u"12345"),
                          T(u"Musterstadt"),
                          T(u"01234 56780"),
                          T(u"01234 56789"),
                          T(u"sekretariat@gesamtschule-musterstadt.example"),
                          I(kSchuljahr),
                          I(kAbschnitt),
                          I(2),
                          T(u"Halbjahr"),
                          T(u"1. Halbjahr"),
                          T(u"2. Halbjahr"),
                          N,
                          N,
                          T(u"-"),
                          T(u"Lindqvist-Hagen"),
                          T(u"Dorothea"),
                          T(u"Gesamtschuldirektorin"),
                          I(4),
                          T(u"Brenner"),
                          T(u"Konstantin"),
                          T(u"Didaktischer Leiter"),
                          I(3),
                          T(memo),
                          T(u"JPG"),
                          B(SchoolLogo(0))});
}

void Builder::yearGroups() {
  define(u"EigeneSchule_Jahrgaenge"_s,
         {u"ID"_s, u"SchulnrEigner"_s, u"InternKrz"_s, u"ASDJahrgang"_s, u"ASDBezeichnung"_s, u"Sortierung"_s,
          u"SekStufe"_s, u"SGL"_s, u"Restabschnitte"_s, u"Folgejahrgang_ID"_s, u"Sichtbar"_s});
  // Zenrol keeps every year group of the school form, with or without pupils.
  for (int g = 5; g <= 11; ++g) yearIds_[g] = g - 4;
  // Years 5 to 11 get IDs 1 to 7. Folgejahrgang links each year to the next, and EF to Q1 (ID 9).
  // Restabschnitte counts the halves left: 12 in year 5, 2 in year 10 and in EF.
  for (int g = 5; g <= 11; ++g) {
    const bool ef = g == 11;
    add(u"EigeneSchule_Jahrgaenge"_s,
        {I(yearIds_[g]), I(own_), T(asd(g)), T(asd(g)),
         T(ef ? u"Einführungsphase der gymnasialen Oberstufe"_s : QStringLiteral("Jahrgangsstufe %1").arg(g)),
         I(g * 10), T(ef ? u"SII"_s : u"SI"_s), N, I(ef ? 2 : (11 - g) * 2), g < 11 ? I(yearIds_[g + 1]) : I(9),
         T(u"+")});
  }
  // A year group the school no longer runs: hidden.
  add(u"EigeneSchule_Jahrgaenge"_s,
      {I(8), I(own_), T(u"E3"), T(u"E3"), T(u"Schuleingangsphase (alt)"), I(5), T(u"SI"), N, N, N, T(u"-")});
  // The first year of the qualification phase, for the small upper-level
  // group.
  yearIds_[12] = 9;
  // ID 9 matches yearIds_[12], which is set just above.
  add(u"EigeneSchule_Jahrgaenge"_s,
      {I(9), I(own_), T(u"Q1"), T(u"Q1"), T(u"Qualifikationsphase 1"), I(120), T(u"SII"), N, I(2), N, T(u"+")});
}

void Builder::subjects() {
  define(u"EigeneSchule_Faecher"_s,
         {u"ID"_s, u"SchulnrEigner"_s, u"FachKrz"_s, u"StatistikKrz"_s, u"Bezeichnung"_s, u"Sortierung"_s,
          u"SortierungS2"_s, u"AufZeugnis"_s, u"BasisFach"_s, u"Fachgruppe_ID"_s, u"Sichtbar"_s});
  // Zenrol's placeholder row; the copy filters it by ID > -1.
  add(u"EigeneSchule_Faecher"_s,
      {I(-1), I(own_), T(u"--"), N, T(u"(kein Fach)"), I(0), I(0), T(u"-"), T(u"-"), N, T(u"+")});
  // Regular subjects get IDs from 1 in list order. The placeholder keeps -1, and the retired HW
  // takes the next ID after the list.
  qint64 id = 1;
  for (const auto& d : kSubjects) {
    Subject s{id++, QString::fromUtf16(d.krz), QString::fromUtf16(d.bez), d.group, 0};
    // Sortierung steps by 10, and SortierungS2 adds 1000 to it.
    s.sort = int(s.id) * 10;
    subjectIndex_[s.krz] = subjectList_.size();
    subjectIds_[s.krz] = s.id;
    subjectList_.push_back(s);
    // Darstellen und Gestalten carries a NULL flag, as older Zenrol rows do.
    const Value basis = s.krz == u"DG" ? N : Flag(s.group <= 2);
    // StatistikKrz is the first two letters of the short name. BasisFach is "+" for the language
    // group and the maths and science group.
    add(u"EigeneSchule_Faecher"_s, {I(s.id), I(own_), T(s.krz), T(s.krz.left(2)), T(s.bez), I(s.sort), I(s.sort + 1000),
                                    T(u"+"), basis, I(s.group), T(u"+")});
  }
  // The retired subject is hidden and sorted after all others.
  add(u"EigeneSchule_Faecher"_s, {I(id), I(own_), T(u"HW"), T(u"HW"), T(u"Hauswirtschaft (ausgelaufen)"),
                                  I(int(id) * 10), I(int(id) * 10 + 1000), T(u"+"), T(u"-"), I(3), T(u"-")});
}

void Builder::courseKinds() {
  define(u"EigeneSchule_Kursart"_s, {u"ID"_s, u"SchulnrEigner"_s, u"InternBez"_s, u"Bezeichnung"_s, u"Kursart"_s,
                                     u"KursartAllg"_s, u"Sortierung"_s, u"Sichtbar"_s});
  // One course kind: internal name, label, kind, general kind, sort key and visibility. A null
  // visibility pointer writes NULL.
  struct K {
    const char16_t *intern, *bez, *kind, *allg;
    int sort;
    const char16_t* visible;  // nullptr = NULL
  };
  const K kinds[] = {
      {u"PUK", u"Pflichtunterricht im Klassenverband", u"PUK", u"PUK", 100, u"+"},
      {u"WP", u"Wahlpflichtunterricht", u"WP", u"WP", 200, u"+"},
      {u"E", u"Erweiterungskurs", u"E", u"E", 300, u"+"},
      {u"G", u"Grundkurs", u"G", u"G", 310, u"+"},
      {u"AG", u"Arbeitsgemeinschaft", u"AG", u"AG", 400, u"+"},
      {u"FU", u"Förderunterricht", u"FU", u"FU", 500, u"+"},
      // Upper-level kinds: the copy skips "LK1" but, comparing exactly,
      // not "lk1".
      {u"LK1", u"Leistungskurs, 1. Fach", u"LK", u"LK", 600, u"+"},
      {u"lk1", u"Leistungskurs (Altbestand)", u"LK", u"LK", 610, u"+"},
      {u"GKS", u"Grundkurs (Oberstufe)", u"GK", u"GK", 620, u"+"},
      {u"ZUV", u"Zusatzunterricht (ausgeblendet)", u"ZUV", u"ZUV", 700, u"-"},
      {u"VTF", u"Vertiefungskurs", u"VTF", u"VTF", 800, nullptr},
  };
  // IDs 1 to 11 in list order.
  qint64 id = 1;
  for (const auto& k : kinds)
    add(u"EigeneSchule_Kursart"_s,
        {I(id++), I(own_), T(k.intern), T(k.bez), T(k.kind), T(k.allg), I(k.sort), k.visible ? T(k.visible) : N});
}

void Builder::teachers() {
  define(u"K_Lehrer"_s, {u"ID"_s,
                         u"SchulnrEigner"_s,
                         u"GU_ID"_s,
                         u"Kuerzel"_s,
                         u"LIDKrz"_s,
                         u"Nachname"_s,
                         u"Vorname"_s,
                         u"Anrede"_s,
                         u"Titel"_s,
                         u"Sortierung"_s,
                         u"Geburtsdatum"_s,
                         u"Geschlecht"_s,
                         u"Rechtsverhaeltnis"_s,
                         u"Beschaeftigungsart"_s,
                         u"Einsatzstatus"_s,
                         u"PflichtstdSoll"_s,
                         u"UnterrichtsStd"_s,
                         u"MehrleistungStd"_s,
                         u"EntlastungStd"_s,
                         u"AnrechnungStd"_s,
                         u"RestStd"_s,
                         u"Strasse"_s,
                         u"PLZ"_s,
                         u"Ort"_s,
                         u"Tel"_s,
                         u"Handy"_s,
                         u"EMail"_s,
                         u"EMailDienstlich"_s,
                         u"Statistik"_s,
                         u"SchulFunktion"_s,
                         u"Amtsbezeichnung"_s,
                         u"Faecher"_s,
                         u"PersonTyp"_s,
                         u"PANr"_s,
                         u"LBVNr"_s,
                         u"VSchluessel"_s,
                         u"XNMPassword"_s,
                         u"XNMPassword2"_s,
                         u"Sichtbar"_s});
  define(u"LehrerLehramtLehrbef"_s,
         {u"ID"_s, u"SchulnrEigner"_s, u"Lehrer_ID"_s, u"LehramtKrz"_s, u"LehrbefKrz"_s, u"LehrbefAnerkennungKrz"_s});
  // The staff count grows with classes and courses and is at least ten. Example: 12 classes and 20
  // courses give ceil(16.8) + 4 = 21.
  const int years = size_.lastYear - size_.firstYear + 1;
  const int classes = years * size_.classesPerYear;
  const int count = std::max(10, int(std::ceil(classes * 1.4)) + size_.courses / 5);
  std::map<QString, int> used;
  qint64 qualId = 1;
  // An own random stream, seeded by the master generator's next draw.
  Rng rng(rng_.next());
  // Two teachers more who teach nothing: one who left (hidden) and one whose
  // visibility flag is NULL.
  for (int i = 0; i < count + 2; ++i) {
    const bool female = rng.chance(60);
    const QString surname = Pick(rng, kSurnames);
    const QString first = female ? Pick(rng, kWomen) : Pick(rng, kMen);
    QString code = CodeBase(surname);
    // A repeated code base gets a number from its second use on, as in SCH, SCH2, SCH3. Codes are
    // therefore unique within the own school.
    const int n = ++used[code];
    if (n > 1) code += QString::number(n);
    // IDs run from 1 to count + 2. Staff come first, so teachers_[k] has ID k + 1.
    const qint64 id = i + 1;
    Teacher t{id, code, {}};
    const bool staff = i < count;
    if (staff) {
      // Subject pairs cycle through the table. With fewer than 20 staff the later pairs go unused,
      // and subjects only they cover fall back to pickTeacher's global rotation.
      const auto& pair = kTeacherPairs[size_t(i) % std::size(kTeacherPairs)];
      t.subjects = {QString::fromUtf16(pair[0]), QString::fromUtf16(pair[1])};
    }
    const bool partTime = rng.chance(25);
    // Target hours are 25.5 for full time, and 12.75 or 18 for part time.
    const double soll = partTime ? (rng.chance(50) ? 12.75 : 18.0) : 25.5;
    const double entl = rng.chance(20) ? 1.0 : 0.0;
    const double anr = rng.chance(30) ? double(rng.range(1, 3)) : 0.0;
    const QString mail = CodeBase(surname).toLower() + QString::number(id) + u"@gesamtschule-musterstadt.example"_s;
    // Some teachers have an empty LID code; the copy stores it as NULL.
    const Value lid = (i % 7 == 3) ? T(u""_s) : T(code.left(4));
    add(u"K_Lehrer"_s, {I(id),
                        I(own_),
                        T(Guid(rng)),
                        T(code),
                        lid,
                        T(surname),
                        T(first),
                        T(female ? u"Frau" : u"Herr"),
                        rng.chance(8) ? T(u"Dr.") : N,
                        I(id * 10),
                        T(Iso(rng.range(1962, 1996), rng.range(1, 12), rng.range(1, 28))),
                        T(female ? u"4" : u"3"),
                        T(rng.chance(80) ? u"B" : u"A"),
                        T(partTime ? u"T" : u"V"),
                        N,
                        R(soll),
                        R(soll),
                        R(0.0),
                        R(entl),
                        R(anr),
                        R(soll - entl - anr),
                        T(QStringLiteral("%1 %2").arg(Pick(rng, kStreets)).arg(rng.range(1, 80))),
                        T(u"12345"),
                        T(Pick(rng, kTowns)),
                        T(QStringLiteral("01234 %1").arg(rng.range(10000, 99999))),
                        N,
                        T(mail),
                        rng.chance(70) ? T(mail) : T(u""_s),
                        T(u"+"),
                        i == 0 ? T(u"Schulleitung") : N,
                        T(female ? u"Studienrätin" : u"Studienrat"),
                        T(t.subjects.join(u',')),
                        T(u"LEHRKRAFT"),
                        T(QStringLiteral("P%1").arg(100000 + id)),
                        T(QStringLiteral("%1").arg(7000000 + id * 13)),
                        T(u"A"),
                        N,
                        N,
                        staff ? T(u"+") : (i == count ? T(u"-") : N)});
    // One qualification row per taught subject, so the two non-staff teachers get none.
    for (const QString& subj : t.subjects)
      add(u"LehrerLehramtLehrbef"_s,
          {I(qualId++), I(own_), I(id), T(rng.chance(50) ? u"SI" : u"SII"), T(subj), T(u"1")});
    // Only staff enter teachers_ and qualified_. The hidden teacher and the one with a NULL flag
    // are therefore never picked for lessons.
    if (staff) {
      for (const QString& subj : t.subjects) qualified_[subj].push_back(teachers_.size());
      teachers_.push_back(t);
    }
  }
}

void Builder::classes() {
  define(u"Versetzung"_s, {u"ID"_s, u"SchulnrEigner"_s, u"Klasse"_s, u"ASDKlasse"_s, u"Bezeichnung"_s, u"Jahrgang_ID"_s,
                           u"FKlasse"_s, u"VKlasse"_s, u"KlassenlehrerKrz"_s, u"StvKlassenlehrerKrz"_s, u"OrgFormKrz"_s,
                           u"PruefOrdnung"_s, u"Klassenart"_s, u"Restabschnitte"_s, u"Sortierung"_s, u"Sichtbar"_s});
  qint64 id = 1;
  // Class teachers come two per class from the staff in order, wrapping around: class 0 gets
  // teachers 0 and 1, class 1 gets teachers 2 and 3.
  size_t tIdx = 0;
  for (int g = size_.firstYear; g <= size_.lastYear; ++g) {
    for (int l = 0; l < size_.classesPerYear; ++l) {
      Klass k{id++,
              className(g, l),
              g,
              l,
              yearId(g),
              teachers_[tIdx % teachers_.size()].code,
              teachers_[(tIdx + 1) % teachers_.size()].code};
      tIdx += 2;
      classes_.push_back(k);
      // FKlasse names the next year's class of the same letter, up to year 9. VKlasse names last
      // year's class, from year 6 on. Restabschnitte counts the halves to the end of year 10.
      add(u"Versetzung"_s,
          {I(k.id), I(own_), T(k.name), T(k.name.left(6).toUpper()), T(QStringLiteral("Klasse %1").arg(k.name)),
           I(k.yearId), g < 10 ? T(className(g + 1, l)) : N, g > 5 ? T(className(g - 1, l)) : N, T(k.teacher),
           T(k.deputy), T(u"V"), T(u"APO-SI"), T(u"GE"), I((10 - g) * 2 + 2), I(int(k.id) * 10), T(u"+")});
    }
  }
  // The school's first upper-level class: no pupils yet, but a target of
  // the school-year change that is not lower-level.
  add(u"Versetzung"_s, {I(id++), I(own_), T(u"EF"), T(u"EF"), T(u"Einführungsphase"), I(yearId(11)), T(u"Q1"),
                        T(u"10a"), N, N, T(u"V"), T(u"APO-GOSt"), T(u"GO"), I(2), I(900), T(u"+")});
  // EF, Q1 and the two extra classes below never enter classes_, so no pupils or departments are
  // generated for them.
  add(u"Versetzung"_s, {I(id++), I(own_), T(u"Q1"), T(u"Q1"), T(u"Qualifikationsphase 1"), I(yearId(12)), N, T(u"EF"),
                        N, N, T(u"V"), T(u"APO-GOSt"), T(u"GO"), I(2), I(910), T(u"+")});
  // A class of last year's plan, hidden, and one whose flag is NULL.
  add(u"Versetzung"_s, {I(id++), I(own_), T(u"5x"), T(u"5X"), T(u"Vorbereitungsklasse (aufgelöst)"), I(yearId(5)), N, N,
                        N, N, T(u"V"), T(u"APO-SI"), T(u"GE"), N, I(990), T(u"-")});
  add(u"Versetzung"_s, {I(id++), I(own_), T(u"6y"), T(u"6Y"), T(u"Sprachfördergruppe"), I(yearId(6)), N, N, N, N,
                        T(u"V"), T(u"APO-SI"), T(u"GE"), N, I(991), N});
}

void Builder::hourTables() {
  define(u"Stundentafel"_s, {u"ID"_s, u"SchulnrEigner"_s, u"Bezeichnung"_s, u"Jahrgang_ID"_s, u"ASDJahrgang"_s,
                             u"Klasse"_s, u"SGL"_s, u"Fachklasse_ID"_s, u"Sortierung"_s, u"Sichtbar"_s});
  define(u"Stundentafel_Faecher"_s,
         {u"ID"_s, u"SchulnrEigner"_s, u"Stundentafel_ID"_s, u"Fach_ID"_s, u"KursartAllg"_s, u"LehrerKrz"_s,
          u"WochenStd"_s, u"EpochenUnterricht"_s, u"Gewichtung"_s, u"Sortierung"_s, u"Sichtbar"_s});
  // The hour tables always cover years 5 to 10, whatever year span the size has.
  qint64 id = 1, fid = 1;
  for (int g = 5; g <= 10; ++g) {
    const qint64 st = id++;
    add(u"Stundentafel"_s, {I(st), I(own_), T(QStringLiteral("Stundentafel Jahrgang %1").arg(asd(g))), I(yearId(g)),
                            T(asd(g)), N, N, N, I(g * 10), T(u"+")});
    // Writes one subject row for the current table st; fid numbers the rows across all tables.
    auto row = [&](const QString& krz, const QString& kind, int hours, const Value& epochal) {
      add(u"Stundentafel_Faecher"_s, {I(fid++), I(own_), I(st), I(subjectId(krz)), T(kind), N, I(hours), epochal, I(1),
                                      I(subject(krz).sort), T(u"+")});
    };
    for (const auto& cs : kClassSubjects) {
      const QString krz = QString::fromUtf16(cs.krz);
      // Art is taught in blocks in the upper years.
      row(krz, u"PUK"_s, krz == u"MU" && g > 8 ? 1 : cs.hours, Flag(krz == u"KU" && g >= 9));
    }
    for (const auto* rel : kReligion) {
      const QString krz = QString::fromUtf16(rel);
      // Religion subjects always have 2 hours. PP's epochal flag is NULL.
      row(krz, u"PUK"_s, 2, krz == u"PP" ? N : Flag(false));
    }
    if (g >= 6)
      for (const auto* wp : kElectivesWP) row(QString::fromUtf16(wp), u"WP"_s, 3, Flag(false));
  }
  // Last year's hour table, hidden, with one subject row that is hidden too.
  const qint64 old = id++;
  add(u"Stundentafel"_s,
      {I(old), I(own_), T(u"Stundentafel Jahrgang 05 (alt)"), I(yearId(5)), T(u"05"), N, N, N, I(999), T(u"-")});
  add(u"Stundentafel_Faecher"_s,
      {I(fid++), I(own_), I(old), I(subjectId(u"D"_s)), T(u"PUK"), N, I(5), T(u"-"), I(1), I(10), T(u"-")});
}

void Builder::pupils() {
  define(u"Schueler"_s, {u"ID"_s, u"SchulnrEigner"_s, u"GU_ID"_s, u"Name"_s, u"Vorname"_s, u"Geschlecht"_s,
                         u"Geburtsdatum"_s, u"Geburtsort"_s, u"Klasse"_s, u"Jahrgang"_s, u"ASDJahrgang"_s, u"Status"_s,
                         u"Geloescht"_s, u"Gesperrt"_s, u"FotoVorhanden"_s, u"Uebergangsempfehlung_JG5"_s});
  define(u"SchuelerFotos"_s, {u"Schueler_ID"_s, u"SchulnrEigner"_s, u"Foto"_s});
  // Primary-school recommendations; one is drawn per pupil with below(5).
  static const char16_t* const kRecommendation[] = {u"G", u"R", u"H", u"R/G", u"H/R"};
  Rng rng(rng_.next());
  const size_t nClasses = classes_.size();
  qint64 id = 1;
  // Adds one pupil row, plus a photo row when asked, and returns the new ID before advancing it.
  auto addPupil = [&](size_t ci, int status, const Value& deleted, const Value& locked, const Value& photo,
                      bool photoRow) {
    const Klass& k = classes_[ci];
    const bool female = rng.chance(50);
    // The birth year fits the usual age for the class's grade; some pupils are one year older.
    const int born = kSchuljahr - k.grade - 5 - (rng.chance(15) ? 1 : 0);
    const QString name = Pick(rng, kSurnames);
    const QString first = female ? Pick(rng, kGirls) : Pick(rng, kBoys);
    add(u"Schueler"_s, {I(id), I(own_), T(Guid(rng)), T(name), T(first), I(female ? 4 : 3),
                        T(Iso(born, rng.range(1, 12), rng.range(1, 28))), T(Pick(rng, kTowns)), T(k.name), I(k.yearId),
                        T(asd(k.grade)), I(status), deleted, locked, photo, T(kRecommendation[rng.below(5)])});
    if (photoRow) add(u"SchuelerFotos"_s, {I(id), I(own_), B(PupilPhoto(rng))});
    return id++;
  };
  for (int i = 0; i < size_.pupils; ++i) {
    // Pupils fill the classes evenly, class by class.
    const size_t ci = size_t((qint64(i) * qint64(nClasses)) / size_.pupils);
    const bool photo = rng.chance(70);
    Value locked = Flag(false), photoFlag = Flag(photo);
    bool photoRow = photo;
    if (i == 1) locked = N, photoFlag = N, photoRow = false;  // NULL flags
    if (i == 2) photoFlag = Flag(false), photoRow = true;     // a photo the flag does not announce
    const qint64 pid = addPupil(ci, 2, Flag(false), locked, photoFlag, photoRow);
    Pupil p{pid, int(ci), QString::fromUtf16(kReligion[rng.below(3)]), true};
    // The last pupil of the first class arrived after the report period:
    // active, but without any learning-period record.
    const size_t firstClassEnd = size_t((qint64(1) * size_.pupils + qint64(nClasses) - 1) / qint64(nClasses));
    if (size_t(i) + 1 == firstClassEnd) p.hasSections = false;
    pupils_.push_back(p);
  }
  // Pupils Kibano must not see: deleted, left the school, not yet admitted.
  addPupil(0, 2, Flag(true), Flag(false), Flag(false), false);
  addPupil(nClasses - 1, 8, Flag(false), Flag(false), Flag(false), false);
  addPupil(0, 0, Flag(false), N, Flag(false), false);
  // Later steps continue the pupil IDs from here.
  nextPupil_ = id;
}

void Builder::courses() {
  define(u"Kurse"_s, {u"ID"_s, u"SchulnrEigner"_s, u"Jahr"_s, u"Abschnitt"_s, u"KurzBez"_s, u"Jahrgang_ID"_s,
                      u"ASDJahrgang"_s, u"Fach_ID"_s, u"KursartAllg"_s, u"WochenStd"_s, u"LehrerKrz"_s, u"Sortierung"_s,
                      u"Sichtbar"_s, u"Fortschreibungsart"_s, u"WochenstdKL"_s, u"Jahrgaenge"_s, u"Zeugnisbez"_s});
  define(u"KursLehrer"_s, {u"Kurs_ID"_s, u"Lehrer_ID"_s, u"SchulnrEigner"_s, u"Anteil"_s});
  const int years = size_.lastYear - size_.firstYear + 1;
  const int C = size_.courses;

  // Basic and extended level courses in mathematics for the top year
  // group, about 28 pupils each, but never more than a third of all courses:
  // the electives need the rest.
  const int perYear = (size_.pupils + years - 1) / years;
  // One pair of an extended and a basic course per 56 pupils, rounded up; none for a single year
  // group. The loop then removes pairs until all their courses fit in a third of C. Example: six
  // year groups of 50 give one pair, and with C = 6 it stays, since 2 is not more than 2.
  int pairs = years >= 2 ? std::max(1, (perYear + 55) / 56) : 0;
  while (pairs > 0 && 2 * pairs > C / 3) --pairs;
  auto egCount = [&] { return 2 * pairs; };
  // Only the top year group gets these courses, and only in mathematics.
  if (pairs > 0) egGrades_.push_back(size_.lastYear);
  egSubjects_ = QStringList{u"M"_s};

  Rng rng(rng_.next());
  auto addCourse = [&](int grade, const QString& kind, const QString& subj, int hours, int sort,
                       const QString& kurzBez) {
    // Each course takes the next course ID and draws its teacher from pickTeacher.
    Course c{nextKurs_++, grade, kind, subj, pickTeacher(subj), hours, sort, kurzBez};
    courses_.push_back(c);
    return courses_.size() - 1;
  };

  // Electives: working groups in year 5, electives from year 6 on; spread
  // evenly, the lower years take the remainder.
  const int electives = C - egCount();
  for (int y = 0; y < years; ++y) {
    const int grade = size_.firstYear + y;
    // Electives spread evenly, and the first years take one more each while the remainder lasts.
    // Example: 20 electives over six years give 4, 4, 3, 3, 3, 3.
    const int n = electives / years + (y < electives % years ? 1 : 0);
    std::map<QString, int> perSubject;
    for (int i = 0; i < n; ++i) {
      const bool ag = grade == 5;
      const QString subj = ag ? QString::fromUtf16(kElectivesAG[size_t(i) % std::size(kElectivesAG)])
                              : QString::fromUtf16(kElectivesWP[size_t(i) % std::size(kElectivesWP)]);
      // Counts courses per subject within the year so names stay distinct: WP-F6-1, then WP-F6-2
      // once the list wraps.
      const int k = ++perSubject[subj];
      const QString bez = ag ? QStringLiteral("AG-%1%2-%3").arg(subj).arg(grade).arg(k)
                             : QStringLiteral("WP-%1%2-%3").arg(subj).arg(grade).arg(k);
      // Working groups keep Sortierung 0, which Zenrol's performance data
      // turn into 32000.
      electives_[grade].push_back(addCourse(grade, ag ? u"AG"_s : u"WP"_s, subj, ag ? 2 : 3, ag ? 0 : 100 + i, bez));
    }
  }
  // For each pair p, an E course and then a G course of 4 hours, named like M10-E1 and M10-G1.
  // Their sort keys lie above the WP electives'.
  for (int grade : egGrades_)
    for (const QString& subj : egSubjects_)
      for (int p = 1; p <= pairs; ++p)
        for (const QString& level : {u"E"_s, u"G"_s})
          egCourses_[{grade, subj + level}].push_back(
              addCourse(grade, level, subj, 4, 200 + int(courses_.size()),
                        QStringLiteral("%1%2-%3%4").arg(subj).arg(grade).arg(level).arg(p)));

  // Some courses have an additional teacher; one of them a second one,
  // which Kibano ignores.
  for (size_t i = 0; i < courses_.size(); ++i) {
    const Course& c = courses_[i];
    // The first WP course of the top year also lists the year below in Jahrgaenge, when that year
    // exists in the span.
    const bool spansTwo = c.kind == u"WP" && c.grade == size_.lastYear && c.grade - 1 >= size_.firstYear &&
                          i == electives_[c.grade].front();
    // Every fifth course from index 2 on gets an additional teacher: a share of 2 hours for
    // courses of 4 or more hours, 1 otherwise. WochenstdKL is the course hours minus that share.
    const bool extra = i % 5 == 2;
    const double anteil = extra ? (c.hours >= 4 ? 2.0 : 1.0) : 0.0;
    const QString zeugnis = c.kind == u"AG" ? u"AG "_s + subject(c.subject).bez
                            : c.kind == u"WP"
                                ? subject(c.subject).bez
                                : subject(c.subject).bez + (c.kind == u"E" ? u" (E-Kurs)"_s : u" (G-Kurs)"_s);
    add(u"Kurse"_s,
        {I(c.id), I(own_), I(kSchuljahr), I(kAbschnitt), T(c.kurzBez), I(yearId(c.grade)), T(asd(c.grade)),
         I(subjectId(c.subject)), T(c.kind), I(c.hours), T(c.teacher), I(c.sort), T(u"+"),
         T(c.kind == u"AG" ? u"N" : (c.kind == u"WP" ? u"D" : u"K")), R(c.hours - anteil),
         spansTwo ? T(QStringLiteral("%1,%2").arg(yearId(c.grade - 1)).arg(yearId(c.grade))) : N, T(zeugnis)});
    if (extra) {
      // The additional teacher is staff member (i * 7) mod staff count, moved on by one if that is
      // the course's own teacher.
      size_t j = (i * 7) % teachers_.size();
      if (teachers_[j].code == c.teacher) j = (j + 1) % teachers_.size();
      add(u"KursLehrer"_s, {I(c.id), I(teachers_[j].id), I(own_), R(anteil)});
      const size_t j2 = (j + 1) % teachers_.size();
      // Only course index 2 gets a second additional teacher, with share 0.5, unless that teacher
      // runs the course.
      if (i == 2 && teachers_[j2].code != c.teacher)
        add(u"KursLehrer"_s, {I(c.id), I(teachers_[j2].id), I(own_), R(0.5)});
    }
  }
  // Courses Kibano must treat with care: a hidden one of this section and
  // a visible one of the previous section whose year-group list names an ID
  // that does not exist.
  const int g0 = size_.firstYear;
  // A hidden course of the current section, with sort key 199 and no year-group list.
  add(u"Kurse"_s, {I(nextKurs_++), I(own_), I(kSchuljahr), I(kAbschnitt), T(QStringLiteral("WP-L%1-X").arg(g0)),
                   I(yearId(g0)), T(asd(g0)), I(subjectId(u"L"_s)), T(u"WP"), I(3), T(pickTeacher(u"L"_s)), I(199),
                   T(u"-"), T(u"N"), R(3.0), N, T(u"Latein (abgesagt)")});
  // A working group of the previous section. min(g0 + 1, 10) keeps its second listed year inside
  // the regular years.
  add(u"Kurse"_s,
      {I(nextKurs_++), I(own_), I(kSchuljahr), I(kAbschnitt - 1), T(QStringLiteral("AG-CH%1-1").arg(g0)), I(yearId(g0)),
       T(asd(g0)), I(subjectId(u"CH"_s)), T(u"AG"), I(2), T(pickTeacher(u"CH"_s)), I(0), T(u"+"), T(u"N"), R(2.0),
       T(QStringLiteral("%1,%2,99").arg(yearId(g0)).arg(yearId(std::min(g0 + 1, 10)))), T(u"AG Chemie")});
}

void Builder::users() {
  define(u"Usergroups"_s, {u"UG_Nr"_s, u"SchulnrEigner"_s, u"UG_Bezeichnung"_s});
  // The hash column exists only in the current password form.
  QStringList userCols{u"ID"_s,         u"SchulnrEigner"_s, u"US_LoginName"_s,
                       u"US_Name"_s,    u"US_UserGroups"_s, u"US_Privileges"_s,
                       u"US_Password"_s};
  if (!size_.legacyPasswords) userCols << u"US_PasswordHash"_s;
  define(u"Users"_s, userCols);
  add(u"Usergroups"_s, {I(1), I(own_), T(u"Administratoren")});
  add(u"Usergroups"_s, {I(2), I(own_), T(u"Lehrkräfte")});
  add(u"Usergroups"_s, {I(3), I(own_), T(u"Sekretariat")});
  add(u"Usergroups"_s, {I(4), I(own_), T(u"Kibano")});
  add(u"Usergroups"_s, {I(5), I(own_), T(u"Kibano-UV")});
  struct U {
    const char16_t *login, *name, *groups, *privileges;
  };
  const U users[] = {
      {u"admin", u"Administrator", u"1", u"11;12;13;21;22;23;91;92;93;94;95;"},
      {u"kibano", u"Kursplanung (Demo)", u"2;4;5", u"11;21;22;91;94;"},
      {u"lehrer", u"Lehrkraft (Demo)", u"2;4", u"11;21;91;"},
      {u"abtl", u"Abteilungsleitung Unterstufe", u"2;4;5", u"11;12;21;22;91;"},
      {u"sekretariat", u"Sekretariat", u"3", u"11;12;13;91;"},
  };
  // Logins are stored in lower case: SQLite and PostgreSQL compare texts
  // with "=" case-sensitively, so this is the spelling that signs in.
  qint64 id = 1;
  for (const auto& u : users) {
    const QString login = QString::fromUtf16(u.login);
    // Each demo user's password equals the login. The hash seed depends on the user ID, so the
    // hashes repeat from run to run.
    addUser(id, own_, login, QString::fromUtf16(u.name), QString::fromUtf16(u.groups), QString::fromUtf16(u.privileges),
            login.toUtf8(), 0xB0C0000ull + std::uint64_t(id));
    ++id;
  }
  // An account from before password hashes: its hash is empty, so it must
  // be refused whatever the legacy column holds (scrambled "altkonto").
  // Without the hash column the scrambled password is all there is.
  std::vector<Value> row{
      I(id++), I(own_), T(u"altkonto"), T(u"Altes Konto"), T(u"2;4"), T(u"11;"), T(Scramble(u"altkonto"_s))};
  // In the current form the hash is empty text. The scrambled legacy password stays in the row in
  // both forms.
  if (!size_.legacyPasswords) row.push_back(T(u""_s));
  add(u"Users"_s, std::move(row));
}

// The old form (no hash column) keeps the password scrambled as Zenrol did
// before hashes; the current form keeps only the bcrypt hash.
void Builder::addUser(qint64 id, qint64 owner, const QString& login, const QString& name, const QString& groups,
                      const QString& privileges, const QByteArray& password, std::uint64_t seed) {
  std::vector<Value> row{I(id), I(owner), T(login), T(name), T(groups), T(privileges)};
  // Legacy form: US_Password holds the scrambled text and there is no hash column. Current form:
  // US_Password is NULL and the hash follows; a failed bcrypt call stores empty text.
  if (size_.legacyPasswords) {
    row.push_back(T(Scramble(QString::fromUtf8(password))));
  } else {
    row.push_back(N);
    row.push_back(T(QString::fromLatin1(BcryptHash(password, seed))));
  }
  add(u"Users"_s, std::move(row));
}

void Builder::departments() {
  define(u"EigeneSchule_Abteilungen"_s,
         {u"ID"_s, u"SchulnrEigner"_s, u"Bezeichnung"_s, u"AbteilungsLeiter"_s, u"Sichtbar"_s});
  define(u"EigeneSchule_Abt_Kl"_s, {u"ID"_s, u"SchulnrEigner"_s, u"Abteilung_ID"_s, u"Klasse"_s, u"Sichtbar"_s});
  // The department head "abtl" leads the lower years; the department of the
  // top years names "abtl" too but is hidden, so its classes do not count.
  add(u"EigeneSchule_Abteilungen"_s, {I(1), I(own_), T(u"Unterstufe (Jahrgänge 5 und 6)"), T(u"abtl"), T(u"+")});
  add(u"EigeneSchule_Abteilungen"_s, {I(2), I(own_), T(u"Mittelstufe (Jahrgänge 7 und 8)"), T(u"lehrer"), T(u"+")});
  add(u"EigeneSchule_Abteilungen"_s, {I(3), I(own_), T(u"Abschlussstufe (Jahrgänge 9 und 10)"), T(u"abtl"), T(u"-")});
  qint64 id = 1;
  for (const Klass& k : classes_) {
    // Years up to 6 go to department 1, years 7 and 8 to department 2, and the rest to the hidden
    // department 3.
    const qint64 dep = k.grade <= 6 ? 1 : (k.grade <= 8 ? 2 : 3);
    add(u"EigeneSchule_Abt_Kl"_s, {I(id++), I(own_), I(dep), T(k.name), T(u"+")});
  }
  // The dissolved class 5x stays linked to department 1, but hidden.
  add(u"EigeneSchule_Abt_Kl"_s, {I(id++), I(own_), I(1), T(u"5x"), T(u"-")});
}

// Learning-period records and performance data: the current section (with
// the course memberships) and up to three sections before it.
void Builder::sections() {
  define(u"SchuelerLernabschnittsdaten"_s, {u"ID"_s,
                                            u"SchulnrEigner"_s,
                                            u"Schueler_ID"_s,
                                            u"Jahr"_s,
                                            u"Abschnitt"_s,
                                            u"Klasse"_s,
                                            u"Jahrgang"_s,
                                            u"ASDJahrgang"_s,
                                            u"KlassenLehrer"_s,
                                            u"SemesterWertung"_s,
                                            u"SumFehlStd"_s,
                                            u"SumFehlStdU"_s,
                                            u"PruefOrdnung"_s,
                                            u"Abschluss"_s,
                                            u"ZeugnisBem"_s,
                                            u"VersetzungKrz"_s,
                                            u"FolgeKlasse"_s,
                                            u"Zeugnisdatum"_s,
                                            u"Gesamtnote_NW"_s,
                                            u"Gesamtnote_GS"_s});
  define(u"SchuelerLeistungsdaten"_s, {u"ID"_s,
                                       u"SchulnrEigner"_s,
                                       u"Abschnitt_ID"_s,
                                       u"Fach_ID"_s,
                                       u"Kurs_ID"_s,
                                       u"Kursart"_s,
                                       u"KursartAllg"_s,
                                       u"FachLehrer"_s,
                                       u"Zusatzkraft"_s,
                                       u"Wochenstunden"_s,
                                       u"WochenstdZusatzkraft"_s,
                                       u"NotenKrz"_s,
                                       u"Hochrechnung"_s,
                                       u"Warnung"_s,
                                       u"Warndatum"_s,
                                       u"Lernentw"_s,
                                       u"Fehlstd"_s,
                                       u"uFehlstd"_s,
                                       u"AufZeugnis"_s,
                                       u"VorherAbgeschl"_s,
                                       u"Sortierung"_s});
  define(u"SchuelerLD_PSFachBem"_s, {u"SchulnrEigner"_s, u"Abschnitt_ID"_s, u"ASV"_s, u"LELS"_s});
  define(u"SchuelerZuweisungen"_s,
         {u"SchulnrEigner"_s, u"Abschnitt_ID"_s, u"Fach_ID"_s, u"Kursart"_s, u"KursartAllg"_s, u"ASDJahrgang"_s});

  Rng rng(rng_.next());
  // Planned sizes and wishes of the electives. Capacity (the sum of the
  // maxima) lies a little above the year group's demand, but popularity is
  // uneven: some courses draw far more first wishes than they can take,
  // others too few to reach their minimum, and a few stay below it even
  // counting every wish. That leaves the optimisation real work.
  static const int kPopularity[] = {6, 1, 3, 2, 5, 1, 4, 2, 3};
  std::map<int, int> pupilsPerGrade;
  for (const Pupil& p : pupils_) ++pupilsPerGrade[classes_[size_t(p.klass)].grade];
  for (auto& [grade, list] : electives_) {
    // mean is the year group's pupils per elective. The max with 1 guards against a division by
    // zero.
    const double mean = double(pupilsPerGrade[grade]) / double(std::max<size_t>(1, list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
      Course& c = courses_[list[i]];
      c.popularity = kPopularity[i % std::size(kPopularity)];
      // Every third course gets the mean as its maximum, the others 10 % more, and at least 2. The
      // minimum is 60 % of the mean, kept between 1 and max - 1. Example: 50 pupils and three
      // electives give a mean of 16.67, maxima 17, 19 and 19, and minima of 10.
      c.max = std::max(2, int(std::ceil(mean * (i % 3 == 0 ? 1.0 : 1.1))));
      c.min = std::max(1, std::min(c.max - 1, int(std::lround(mean * 0.6))));
      s_.planned[c.id] = {c.min, c.max};
    }
  }
  // Extended and basic courses get a fixed planned size of 15 to 30.
  for (const auto& [key, list] : egCourses_)
    for (size_t i : list) s_.planned[courses_[i].id] = {15, 30};

  // The Zenrol assignment of the current section: the first wish that still
  // has room, else the emptiest course.
  std::map<size_t, int> fill;
  for (const Pupil& p : pupils_) {
    const int grade = classes_[size_t(p.klass)].grade;
    const auto it = electives_.find(grade);
    if (it == electives_.end() || it->second.empty()) continue;
    // Wishes are drawn without replacement from the year's electives, at most three, weighted by
    // popularity.
    std::vector<size_t> offer = it->second;
    Wish w;
    w.pupilId = p.id;
    qint64* wishSlot[] = {&w.w1, &w.w2, &w.w3};
    std::vector<size_t> chosen;
    for (int k = 0; k < 3 && !offer.empty(); ++k) {
      int total = 0;
      for (size_t c : offer) total += courses_[c].popularity;
      // Weighted pick: walk the offer, subtracting weights until r falls inside one. Example:
      // weights 6, 1, 3 and r = 7 pass the first two and choose the third. The pos + 1 bound makes
      // the last course catch whatever remains.
      int r = int(rng.below(std::uint32_t(total)));
      size_t pos = 0;
      while (pos + 1 < offer.size() && r >= courses_[offer[pos]].popularity) r -= courses_[offer[pos++]].popularity;
      chosen.push_back(offer[pos]);
      *wishSlot[k] = courses_[offer[pos]].id;
      offer.erase(offer.begin() + std::ptrdiff_t(pos));
    }
    // If every wished course is full, the pupil goes to the course of the year with the lowest
    // fill. The comparison is strict, so on a tie the first wish, or else the earlier course in
    // the list, wins.
    size_t target = chosen.front();
    bool placed = false;
    for (size_t c : chosen)
      if (fill[c] < courses_[c].max) {
        target = c;
        placed = true;
        break;
      }
    if (!placed)
      for (size_t c : it->second)
        if (fill[c] < fill[target]) target = c;
    // fill counts assigned pupils per course index. The late arrival is assigned as well, even
    // though it gets no sections.
    ++fill[target];
    w.assigned = courses_[target].id;
    assignedElective_[p.id] = target;
    s_.wishes.push_back(w);
  }

  struct Period {
    int jahr, abschnitt;
    QString zeugnisdatum;
  };
  // Four halves: both of the previous school year and both of the current one. Which one counts as
  // current depends on kAbschnitt.
  const Period periods[] = {{kSchuljahr - 1, 1, u"2024-01-26"_s},
                            {kSchuljahr - 1, 2, u"2024-06-21"_s},
                            {kSchuljahr, 1, u"2025-01-31"_s},
                            {kSchuljahr, 2, u"2025-06-27"_s}};
  std::map<std::pair<int, QString>, size_t> egRoundRobin;
  int pupilNo = 0;
  for (const Pupil& p : pupils_) {
    // pupilNo counts every pupil, including the one without sections. The forced cases below
    // therefore hit the 4th to 7th pupils of the list.
    ++pupilNo;
    if (!p.hasSections) continue;
    const Klass& k = classes_[size_t(p.klass)];
    for (const Period& per : periods) {
      // The pupil's grade in that period is one lower per year back. Periods before year 5 are
      // skipped.
      const int grade = k.grade - (kSchuljahr - per.jahr);
      if (grade < 5) continue;
      const bool current = per.jahr == kSchuljahr && per.abschnitt == kAbschnitt;
      const bool yearEnd = per.abschnitt == 2;
      const QString klasse = className(grade, k.letter);
      // This year's sections name the current class teacher. Earlier sections name the German
      // teacher of that earlier class.
      const QString klassenLehrer = grade == k.grade ? k.teacher : subjectTeacher(grade, k.letter, u"D"_s);
      // Promotion at the end of the current school year, with the cases the
      // school-year change has to sort out.
      Value versetzung = N, folge = N, abschluss = N;
      if (current) {
        // Year 10: below 90 the pupil leaves with a qualification (below 55 the first one, else
        // the second), 90 to 95 repeats, 96 to 99 moves on to EF. Other years: below 3 repeats,
        // otherwise the pupil moves to the next class of the same letter.
        const int r = int(rng.below(100));
        if (grade == 10) {
          if (r < 90)
            versetzung = T(u"A"),
            abschluss = T(r < 55 ? u"Mittlerer Schulabschluss (FOR)" : u"Hauptschulabschluss nach Klasse 10");
          else if (r < 96)
            versetzung = T(u"N");
          else
            folge = T(u"EF");
        } else if (r < 3) {
          versetzung = T(u"N");
        } else {
          folge = T(className(grade + 1, k.letter));
        }
        // Pupils 4 to 7 override the draw with fixed cases. Their earlier draw from rng is still
        // consumed.
        if (pupilNo == 4) versetzung = T(u"FR"), folge = N;
        if (pupilNo == 5) versetzung = T(u"NP"), folge = N;
        if (pupilNo == 6) versetzung = N, folge = N;         // neither code nor next class
        if (pupilNo == 7) versetzung = N, folge = T(u"9z");  // a class that does not exist
      }
      const qint64 la = nextLA_++;
      const int fehl = rng.range(0, 24);
      const Value bem = rng.chance(25) ? T(Rtf(u"Die Schülerin bzw. der Schüler hat im Schulsanitätsdienst "
                                               u"mitgearbeitet und an der Mathematik-Olympiade teilgenommen."_s))
                                       : N;
      // Gesamtnote_NW and Gesamtnote_GS appear only at year end from year 9: one digit each, with
      // the tendency cut off.
      add(u"SchuelerLernabschnittsdaten"_s, {I(la),
                                             I(own_),
                                             I(p.id),
                                             I(per.jahr),
                                             I(per.abschnitt),
                                             T(klasse),
                                             I(yearId(grade)),
                                             T(asd(grade)),
                                             T(klassenLehrer),
                                             T(u"+"),
                                             I(fehl),
                                             I(std::min(fehl, rng.range(0, 4))),
                                             T(u"APO-SI"),
                                             abschluss,
                                             bem,
                                             versetzung,
                                             folge,
                                             T(per.zeugnisdatum),
                                             grade >= 9 && yearEnd ? T(Grade(rng).left(1)) : N,
                                             grade >= 9 && yearEnd ? T(Grade(rng).left(1)) : N});
      // An optional remarks row for this section.
      if (rng.chance(40))
        add(u"SchuelerLD_PSFachBem"_s,
            {I(own_), I(la),
             T(Rtf(rng.chance(50) ? u"Sie/Er arbeitet zuverlässig und hilfsbereit mit."_s
                                  : u"Das Arbeits- und Sozialverhalten entspricht den Erwartungen."_s)),
             rng.chance(50) ? T(Rtf(u"Die Lernentwicklung ist erfreulich; Übungen zur Rechtschreibung "
                                    u"werden empfohlen."_s))
                            : N});

      // Adds one performance row to section la. Past sections are always graded, current ones not
      // always. A 5 or 6 in a first half sets the warning. Sortierung 0 becomes 32000, and Kursart
      // and KursartAllg both receive kind.
      auto perf = [&](const QString& subj, const Value& kurs, const QString& kind, const QString& teacher, int hours,
                      int sort, bool onReport, const Value& epochal) {
        const bool graded = !current || rng.chance(85);
        const QString grade5 = graded ? Grade(rng) : QString();
        const bool warn = per.abschnitt == 1 && graded && (grade5.startsWith(u'5') || grade5.startsWith(u'6'));
        add(u"SchuelerLeistungsdaten"_s, {I(nextLD_++),
                                          I(own_),
                                          I(la),
                                          I(subjectId(subj)),
                                          kurs,
                                          T(kind),
                                          T(kind),
                                          T(teacher),
                                          N,
                                          I(hours),
                                          N,
                                          graded ? T(grade5) : N,
                                          rng.chance(10) ? I(0) : N,
                                          Flag(warn),
                                          warn ? T(u"2024-11-15") : N,
                                          rng.chance(3) ? T(u"Arbeitet im Unterricht aufmerksam mit."_s) : N,
                                          I(rng.range(0, 6)),
                                          I(rng.chance(90) ? 0 : 1),
                                          onReport ? T(u"+") : T(u"-"),
                                          epochal,
                                          I(sort == 0 ? 32000 : sort)});
      };
      // The class subjects plus the pupil's religion. Religion is missing from kClassSubjects, so
      // it keeps the default of 2 hours below.
      QStringList classSubjects;
      for (const auto& cs : kClassSubjects) classSubjects << QString::fromUtf16(cs.krz);
      classSubjects << p.religion;
      // Only the current section of the top year takes mathematics out of the class and into an
      // extended or basic course. Earlier sections keep it as a class lesson.
      const bool egNow = current && std::find(egGrades_.begin(), egGrades_.end(), grade) != egGrades_.end();
      for (const QString& subj : classSubjects) {
        if (egNow && egSubjects_.contains(subj)) continue;  // taught in basic / extended courses
        int hours = 2;
        for (const auto& cs : kClassSubjects)
          if (subj == QString::fromUtf16(cs.krz)) hours = (subj == u"MU" && grade > 8) ? 1 : cs.hours;
        perf(subj, N, u"PUK"_s, subjectTeacher(grade, k.letter, subj), hours, subject(subj).sort, true,
             Flag(subj == u"KU" && grade >= 9));
      }
      // Course memberships, level assignments and next-year records exist only for the current
      // section.
      if (!current) continue;
      // Course memberships of the current section.
      const auto el = assignedElective_.find(p.id);
      if (el != assignedElective_.end()) {
        const Course& c = courses_[el->second];
        // Working groups do not appear on the report.
        perf(c.subject, I(c.id), c.kind, c.teacher, c.hours, c.sort, c.kind != u"AG", Flag(false));
      }
      // Remembers each course subject's level, so the level assignment below agrees with the
      // course.
      std::map<QString, QString> levels;
      if (egNow)
        for (const QString& subj : egSubjects_) {
          const QString level = rng.chance(45) ? u"E"_s : u"G"_s;
          const auto& list = egCourses_[{grade, subj + level}];
          // Round robin over the courses of that level, counted per grade and subject level.
          const Course& c = courses_[list[egRoundRobin[{grade, subj + level}]++ % list.size()]];
          perf(c.subject, I(c.id), c.kind, c.teacher, c.hours, c.sort, true, Flag(false));
          levels[subj] = level;
        }
      // Level assignments of the two top year groups: mathematics at the
      // level of its course where there are courses, English taught in
      // class at a level of its own.
      if (grade >= size_.lastYear - 1)
        for (const QString& subj : {u"M"_s, u"E"_s}) {
          const auto lv = levels.find(subj);
          // Where no course fixed the level, it is drawn: always for English, and for mathematics
          // in the year below the top.
          const QString level = lv != levels.end() ? lv->second : (rng.chance(45) ? u"E"_s : u"G"_s);
          add(u"SchuelerZuweisungen"_s, {I(own_), I(la), I(subjectId(subj)), T(level), T(level), T(asd(grade))});
        }
      // The first section of the next school year, as Zenrol's change of
      // school year leaves it: promoted pupils in their next class, the
      // others in their class; nothing for leavers and unknown classes.
      int nextGrade = 0;
      QString nextClass;
      // versetzung and folge are NULL or text; NULL reads as empty.
      const QString code = std::holds_alternative<QString>(versetzung) ? std::get<QString>(versetzung) : QString();
      const QString folgeText = std::holds_alternative<QString>(folge) ? std::get<QString>(folge) : QString();
      // Repeaters and the two special codes stay in their class and grade. A leaver with code A,
      // the forced case without code or next class, and a next class other than the regular one
      // get no next-year record.
      if (code == u"N" || code == u"FR" || code == u"NP") {
        nextGrade = grade, nextClass = klasse;
      } else if (code.isEmpty() && folgeText == u"EF") {
        nextGrade = 11, nextClass = folgeText;
      } else if (code.isEmpty() && grade < 10 && folgeText == className(grade + 1, k.letter)) {
        nextGrade = grade + 1, nextClass = folgeText;
      }
      if (nextGrade) addNextYearSection(p.id, own_, nextClass, nextGrade, k.teacher);
    }
  }
  // A report grade with a NULL on-report flag.
  Table& ld = table(u"SchuelerLeistungsdaten"_s);
  // After all rows exist, the AufZeugnis cell of the very first performance row is set to NULL.
  if (!ld.rows.empty()) ld.rows.front()[size_t(ld.column(u"AufZeugnis"))] = N;
}

// A section record of the first section of the next school year, without
// performance data yet.
void Builder::addNextYearSection(qint64 pupil, qint64 owner, const QString& klasse, int grade, const QString& teacher) {
  // The next school year's first half, with no absences, grades or promotion fields. Upper-level
  // grades get the APO-GOSt order.
  add(u"SchuelerLernabschnittsdaten"_s, {I(nextLA_++),
                                         I(owner),
                                         I(pupil),
                                         I(kSchuljahr + 1),
                                         I(1),
                                         T(klasse),
                                         I(yearId(grade)),
                                         T(asd(grade)),
                                         T(teacher),
                                         T(u"+"),
                                         I(0),
                                         I(0),
                                         T(grade >= 11 ? u"APO-GOSt" : u"APO-SI"),
                                         N,
                                         N,
                                         N,
                                         N,
                                         N,
                                         N,
                                         N});
}

// A small upper-level group: three pupils in the introductory phase (EF)
// and three in the first qualification year (Q1), each with last year's
// sections, and the basic (GK) and advanced (LK) courses of the current
// section. The parts that count or skip upper-level sections see both
// levels in one pupil's history.
void Builder::upperLevel() {
  Rng rng(rng_.next());
  struct Def {
    int grade;
    const char16_t *subj, *kind;
    int hours;
  };
  // Three EF basic courses, and for Q1 two advanced and two basic courses. Each gets a planned
  // size of 5 to 20.
  const Def defs[] = {{11, u"D", u"GK", 3}, {11, u"M", u"GK", 3}, {11, u"E", u"GK", 3}, {12, u"D", u"LK", 5},
                      {12, u"E", u"LK", 5}, {12, u"M", u"GK", 3}, {12, u"BI", u"GK", 3}};
  std::vector<Course> upper;
  for (const Def& d : defs) {
    const QString subj = QString::fromUtf16(d.subj), kind = QString::fromUtf16(d.kind);
    Course c{nextKurs_++,
             d.grade,
             kind,
             subj,
             pickTeacher(subj),
             d.hours,
             300 + int(upper.size()),
             QStringLiteral("%1-%2%3").arg(subj, kind).arg(1)};
    add(u"Kurse"_s, {I(c.id), I(own_), I(kSchuljahr), I(kAbschnitt), T(c.kurzBez), I(yearId(c.grade)), T(asd(c.grade)),
                     I(subjectId(subj)), T(kind), I(c.hours), T(c.teacher), I(c.sort), T(u"+"), T(u"K"), R(c.hours), N,
                     T(subject(subj).bez + (kind == u"LK" ? u" (Leistungskurs)"_s : u" (Grundkurs)"_s))});
    s_.planned[c.id] = {5, 20};
    upper.push_back(c);
  }
  struct Period {
    int jahr, abschnitt;
    const char16_t* zeugnisdatum;
  };
  const Period periods[] = {{kSchuljahr - 1, 1, u"2024-01-26"},
                            {kSchuljahr - 1, 2, u"2024-06-21"},
                            {kSchuljahr, 1, u"2025-01-31"},
                            {kSchuljahr, 2, u"2025-06-27"}};
  // Pupils 0 to 2 are in EF, 3 to 5 in Q1. Their IDs continue from nextPupil_.
  for (int i = 0; i < 6; ++i) {
    const int grade = i < 3 ? 11 : 12;
    const QString klasse = asd(grade);
    const bool female = rng.chance(50);
    const qint64 pid = nextPupil_++;
    add(u"Schueler"_s,
        {I(pid), I(own_), T(Guid(rng)), T(Pick(rng, kSurnames)), T(female ? Pick(rng, kGirls) : Pick(rng, kBoys)),
         I(female ? 4 : 3), T(Iso(kSchuljahr - grade - 5, rng.range(1, 12), rng.range(1, 28))), T(Pick(rng, kTowns)),
         T(klasse), I(yearId(grade)), T(klasse), I(2), T(u"-"), T(u"-"), T(u"-"), T(u"R/G")});
    for (const Period& per : periods) {
      const bool current = per.jahr == kSchuljahr && per.abschnitt == kAbschnitt;
      const int g = grade - (kSchuljahr - per.jahr);
      const bool upperSection = g >= 11;
      // Sections before the upper level put the pupil into class letter a of that year.
      const QString cls = upperSection ? asd(g) : className(g, 0);
      // Upper-level sections name the teacher of the first upper course as class teacher.
      const QString teacher = upperSection ? upper.front().teacher : subjectTeacher(g, 0, u"D"_s);
      const qint64 la = nextLA_++;
      add(u"SchuelerLernabschnittsdaten"_s, {I(la),
                                             I(own_),
                                             I(pid),
                                             I(per.jahr),
                                             I(per.abschnitt),
                                             T(cls),
                                             I(yearId(g)),
                                             T(asd(g)),
                                             T(teacher),
                                             T(u"+"),
                                             I(rng.range(0, 12)),
                                             I(0),
                                             T(upperSection ? u"APO-GOSt" : u"APO-SI"),
                                             N,
                                             N,
                                             N,
                                             current && grade == 11 ? T(u"Q1") : N,
                                             T(per.zeugnisdatum),
                                             N,
                                             N});
      for (const Course& c : upper) {
        // In an upper section the rows are the courses of that phase. In a lower section the EF
        // subjects D, M and E appear as 4-hour class lessons.
        if (upperSection && c.grade != g) continue;
        if (!upperSection && c.grade != 11) continue;  // last year's class lessons in the same subjects
        // Kurs_ID is set only in the current section and only for the pupil's own phase. A Q1
        // pupil's EF rows from last year therefore carry no course.
        const bool member = current && c.grade == grade;
        add(u"SchuelerLeistungsdaten"_s, {I(nextLD_++),
                                          I(own_),
                                          I(la),
                                          I(subjectId(c.subject)),
                                          member ? I(c.id) : N,
                                          T(upperSection ? c.kind : u"PUK"_s),
                                          T(upperSection ? c.kind : u"PUK"_s),
                                          T(upperSection ? c.teacher : subjectTeacher(g, 0, c.subject)),
                                          N,
                                          I(upperSection ? c.hours : 4),
                                          N,
                                          current && rng.chance(20) ? N : T(Grade(rng)),
                                          N,
                                          T(u"-"),
                                          N,
                                          N,
                                          I(rng.range(0, 4)),
                                          I(0),
                                          T(u"+"),
                                          T(u"-"),
                                          I(subject(c.subject).sort)});
      }
    }
    // EF pupils also get a Q1 record for the next year.
    if (grade == 11) addNextYearSection(pid, own_, u"Q1"_s, 12, upper.front().teacher);
  }
}

// The year-5 intake of the next school year: active (status 2, as the
// school-year change reads new pupils), already placed in next year's fifth
// classes, with the record of that section only.
void Builder::intake() {
  Rng rng(rng_.next());
  const int years = size_.lastYear - size_.firstYear + 1;
  // One year group's worth of pupils, at least one.
  const int count = std::max(1, size_.pupils / years);
  for (int i = 0; i < count; ++i) {
    // Spreads the intake evenly over the fifth classes. Example: 50 pupils and 2 classes send
    // pupils 0 to 24 to a and 25 to 49 to b.
    const int letter = (i * size_.classesPerYear) / count;
    const QString klasse = className(5, letter);
    const bool female = rng.chance(50);
    const qint64 pid = nextPupil_++;
    add(u"Schueler"_s,
        {I(pid), I(own_), T(Guid(rng)), T(Pick(rng, kSurnames)), T(female ? Pick(rng, kGirls) : Pick(rng, kBoys)),
         I(female ? 4 : 3), T(Iso(kSchuljahr - 9, rng.range(1, 12), rng.range(1, 28))), T(Pick(rng, kTowns)), T(klasse),
         I(yearId(5)), T(asd(5)), I(2), T(u"-"), T(u"-"), T(u"-"), T(u"G")});
    // The class teacher is the German teacher cached for that fifth class, the same one this
    // year's class of that letter has.
    addNextYearSection(pid, own_, klasse, 5, subjectTeacher(5, letter, u"D"_s));
  }
}

// A second school under another owner number: a central Zenrol database
// holds both, and only the owner filter keeps them apart. It reuses names
// of the first school (class "5a", the login "admin", a teacher code).
void Builder::secondSchool() {
  const qint64 o = kSecondSchulnrEigner;
  // The next free ID is the highest value in the first column plus one. The first cell of every
  // row must be an integer, or std::get throws std::bad_variant_access.
  auto nextId = [&](const QString& t) {
    qint64 m = 0;
    const Table& tb = table(t);
    const int c = tb.column(tb.columns.front());
    for (const auto& r : tb.rows) m = std::max(m, std::get<qint64>(r[size_t(c)]));
    return m + 1;
  };
  add(u"EigeneSchule"_s, {I(2),
                          I(o),
                          T(QString::number(o)),
                          T(u"10"),
                          T(u"R"),
                          T(u"Realschule"),
                          T(u"Realschule Beispielhausen"),
                          N,
                          N,
                          T(u"Am Markt 5"),
                          T(u"12346"),
                          T(u"Beispielhausen"),
                          N,
                          N,
                          N,
                          I(kSchuljahr),
                          I(kAbschnitt),
                          I(2),
                          T(u"Halbjahr"),
                          T(u"1. Halbjahr"),
                          T(u"2. Halbjahr"),
                          N,
                          N,
                          T(u"-"),
                          T(u"Ostrowski"),
                          T(u"Henrike"),
                          T(u"Realschulrektorin"),
                          I(4),
                          N,
                          N,
                          N,
                          N,
                          T(u"[Einstellungen]\r\nErweiterteNoten=0\r\n"),
                          T(u"JPG"),
                          B(SchoolLogo(1))});
  const qint64 jg = nextId(u"EigeneSchule_Jahrgaenge"_s);
  add(u"EigeneSchule_Jahrgaenge"_s,
      {I(jg), I(o), T(u"05"), T(u"05"), T(u"Klasse 5"), I(50), T(u"SI"), N, I(12), N, T(u"+")});
  const qint64 fd = nextId(u"EigeneSchule_Faecher"_s), fm = fd + 1;
  add(u"EigeneSchule_Faecher"_s,
      {I(fd), I(o), T(u"D"), T(u"D"), T(u"Deutsch"), I(10), I(1010), T(u"+"), T(u"+"), I(1), T(u"+")});
  add(u"EigeneSchule_Faecher"_s,
      {I(fm), I(o), T(u"M"), T(u"M"), T(u"Mathematik"), I(20), I(1020), T(u"+"), T(u"+"), I(2), T(u"+")});
  add(u"EigeneSchule_Kursart"_s, {I(nextId(u"EigeneSchule_Kursart"_s)), I(o), T(u"PUK"), T(u"Klassenunterricht"),
                                  T(u"PUK"), T(u"PUK"), I(100), T(u"+")});
  const qint64 l1 = nextId(u"K_Lehrer"_s), l2 = l1 + 1;
  // The first staff teacher's code, given to a teacher of the second school as well.
  const QString sameCode = teachers_.front().code;
  for (qint64 id : {l1, l2})
    add(u"K_Lehrer"_s, {I(id),
                        I(o),
                        N,
                        T(id == l1 ? sameCode : u"ZWE"_s),
                        N,
                        T(id == l1 ? u"Quandt" : u"Zedler"),
                        T(id == l1 ? u"Hiltrud" : u"Arno"),
                        N,
                        N,
                        I(10),
                        N,
                        T(id == l1 ? u"4" : u"3"),
                        N,
                        N,
                        N,
                        R(25.5),
                        R(25.5),
                        R(0),
                        R(0),
                        R(0),
                        R(25.5),
                        N,
                        N,
                        N,
                        N,
                        N,
                        N,
                        N,
                        T(u"+"),
                        N,
                        N,
                        T(u"D,M"),
                        T(u"LEHRKRAFT"),
                        N,
                        N,
                        N,
                        N,
                        N,
                        T(u"+")});
  add(u"LehrerLehramtLehrbef"_s, {I(nextId(u"LehrerLehramtLehrbef"_s)), I(o), I(l1), T(u"SI"), T(u"D"), T(u"1")});
  const qint64 kl = nextId(u"Versetzung"_s);
  add(u"Versetzung"_s, {I(kl), I(o), T(u"5a"), T(u"5A"), T(u"Klasse 5a"), I(jg), N, N, T(sameCode), N, T(u"V"),
                        T(u"APO-SI"), T(u"R"), I(12), I(10), T(u"+")});
  const qint64 st = nextId(u"Stundentafel"_s);
  add(u"Stundentafel"_s, {I(st), I(o), T(u"Realschule Klasse 5"), I(jg), T(u"05"), N, N, N, I(10), T(u"+")});
  qint64 stf = nextId(u"Stundentafel_Faecher"_s);
  for (qint64 f : {fd, fm})
    add(u"Stundentafel_Faecher"_s, {I(stf++), I(o), I(st), I(f), T(u"PUK"), N, I(5), T(u"-"), I(1), I(10), T(u"+")});
  const qint64 kurs = nextKurs_++;
  // The course row names teacher ZWE, while the KursLehrer row adds teacher l1 with share 1.0.
  add(u"Kurse"_s, {I(kurs), I(o), I(kSchuljahr), I(kAbschnitt), T(u"WP-M5-1"), I(jg), T(u"05"), I(fm), T(u"WP"), I(3),
                   T(u"ZWE"), I(100), T(u"+"), T(u"D"), R(3.0), N, T(u"Mathematik")});
  add(u"KursLehrer"_s, {I(kurs), I(l1), I(o), R(1.0)});
  // Group numbers leave a gap of five after the first school's groups.
  const qint64 ug = nextId(u"Usergroups"_s) + 5;
  add(u"Usergroups"_s, {I(ug), I(o), T(u"Administratoren")});
  add(u"Usergroups"_s, {I(ug + 1), I(o), T(u"Kibano")});
  add(u"Usergroups"_s, {I(ug + 2), I(o), T(u"Kibano-UV")});
  qint64 uid = nextId(u"Users"_s);
  // The same logins as the first school, with other passwords and other hash seeds.
  for (const auto& [login, pw, groups] :
       {std::tuple{u"admin"_s, QByteArray("admin2"), QString::number(ug)},
        std::tuple{u"kibano"_s, QByteArray("kibano2"), QStringLiteral("%1;%2").arg(ug + 1).arg(ug + 2)}}) {
    addUser(uid, o, login, login == u"admin" ? u"Administrator"_s : u"Kursplanung"_s, groups, u"11;21;"_s, pw,
            0xB0C1000ull + std::uint64_t(uid));
    ++uid;
  }
  const qint64 ab = nextId(u"EigeneSchule_Abteilungen"_s);
  add(u"EigeneSchule_Abteilungen"_s, {I(ab), I(o), T(u"Erprobungsstufe"), T(u"abtl"), T(u"+")});
  add(u"EigeneSchule_Abt_Kl"_s, {I(nextId(u"EigeneSchule_Abt_Kl"_s)), I(o), I(ab), T(u"5a"), T(u"+")});
  qint64 sid = nextId(u"Schueler"_s);
  Rng rng(rng_.next());
  // Five pupils in 5a. Only the first has a photo and the remarks and level rows, and the first
  // three are members of the maths course.
  for (int i = 0; i < 5; ++i, ++sid) {
    const bool female = i % 2 == 0;
    add(u"Schueler"_s,
        {I(sid), I(o), T(Guid(rng)), T(Pick(rng, kSurnames)), T(female ? Pick(rng, kGirls) : Pick(rng, kBoys)),
         I(female ? 4 : 3), T(Iso(kSchuljahr - 10, rng.range(1, 12), rng.range(1, 28))), T(u"Beispielhausen"), T(u"5a"),
         I(jg), T(u"05"), I(2), T(u"-"), T(u"-"), Flag(i == 0), T(u"R")});
    if (i == 0) add(u"SchuelerFotos"_s, {I(sid), I(o), B(PupilPhoto(rng))});
    const qint64 la = nextLA_++;
    add(u"SchuelerLernabschnittsdaten"_s, {I(la),
                                           I(o),
                                           I(sid),
                                           I(kSchuljahr),
                                           I(kAbschnitt),
                                           T(u"5a"),
                                           I(jg),
                                           T(u"05"),
                                           T(sameCode),
                                           T(u"+"),
                                           I(0),
                                           I(0),
                                           T(u"APO-SI"),
                                           N,
                                           N,
                                           N,
                                           T(u"6a"),
                                           T(u"2025-06-27"),
                                           N,
                                           N});
    for (qint64 f : {fd, fm})
      add(u"SchuelerLeistungsdaten"_s, {I(nextLD_++),
                                        I(o),
                                        I(la),
                                        I(f),
                                        f == fm && i < 3 ? I(kurs) : N,
                                        T(u"PUK"),
                                        T(u"PUK"),
                                        T(sameCode),
                                        N,
                                        I(5),
                                        N,
                                        T(Grade(rng)),
                                        N,
                                        T(u"-"),
                                        N,
                                        N,
                                        I(0),
                                        I(0),
                                        T(u"+"),
                                        T(u"-"),
                                        I(10)});
    if (i == 0) {
      add(u"SchuelerLD_PSFachBem"_s, {I(o), I(la), T(Rtf(u"Zweite Schule."_s)), N});
      add(u"SchuelerZuweisungen"_s, {I(o), I(la), I(fm), T(u"G"), T(u"G"), T(u"05")});
    }
  }
}

void Builder::intern() {
  Table t;
  t.name = u"K_SchulNote"_s;
  // Grade scale: grades 1 to 5 each with plus, plain and minus, grade 6 plain only, with points
  // falling from 15 to 0. Example: 2+ gets 12, 5- gets 1 and 6 gets 0.
  t.columns = {u"ID"_s,     u"Krz"_s,        u"Art"_s,     u"Bezeichnung"_s, u"Zeugnisnotenbez"_s,
               u"Punkte"_s, u"Sortierung"_s, u"Sichtbar"_s};
  static const char16_t* const kWords[] = {u"sehr gut",    u"gut",        u"befriedigend",
                                           u"ausreichend", u"mangelhaft", u"ungenügend"};
  qint64 id = 1;
  int points = 15;
  for (int g = 1; g <= 6; ++g) {
    const QString word = QString::fromUtf16(kWords[g - 1]);
    for (const QString& tend : {u"+"_s, u""_s, u"-"_s}) {
      // The skip comes before the points step, so grade 6 keeps 0 points.
      if (g == 6 && !tend.isEmpty()) continue;
      const QString krz = QString::number(g) + tend;
      const QString bez = tend == u"+" ? word + u" plus"_s : (tend == u"-" ? word + u" minus"_s : word);
      t.rows.push_back({I(id), T(krz), T(u"N"), T(bez), T(word), I(std::max(points, 0)), I(int(id) * 10), T(u"+")});
      ++id;
      --points;
    }
  }
  struct X {
    const char16_t *krz, *art, *bez, *zeugnis;
  };
  const X extra[] = {
      {u"AT", u"X", u"attestiert", u"attestiert"},
      {u"NB", u"X", u"nicht beurteilt", u"nicht beurteilt"},
      {u"NT", u"X", u"nicht teilgenommen", u"nicht teilgenommen"},
      {u"E1", u"E", u"mit besonderem Erfolg teilgenommen", u"mit besonderem Erfolg teilgenommen"},
      {u"E2", u"E", u"mit Erfolg teilgenommen", u"mit Erfolg teilgenommen"},
      {u"E3", u"E", u"teilgenommen", u"teilgenommen"},
  };
  // Special codes without points follow, then a hidden withdrawn code.
  for (const X& x : extra) {
    t.rows.push_back({I(id), T(x.krz), T(x.art), T(x.bez), T(x.zeugnis), N, I(int(id) * 10), T(u"+")});
    ++id;
  }
  // Withdrawn grade, hidden.
  t.rows.push_back({I(id), T(u"0"), T(u"N"), T(u"ohne Note (alt)"), T(u"ohne Note"), N, I(int(id) * 10), T(u"-")});
  // The table goes to the internal list, which School::table searches after the source tables.
  s_.intern.push_back(std::move(t));
}

School Builder::build() {
  // The order below matters. Each step defines its own tables and reads what earlier steps left in
  // the builder. upperLevel, intake and secondSchool only add rows to tables defined earlier. Each
  // drawing step takes its seed from the next draw of rng_.
  s_.size = size_;
  s_.schuljahr = kSchuljahr;
  s_.abschnitt = kAbschnitt;
  s_.schulnrEigner = own_;
  s_.secondSchulnrEigner = kSecondSchulnrEigner;
  school();
  yearGroups();
  subjects();
  courseKinds();
  teachers();
  classes();
  hourTables();
  pupils();
  courses();
  users();
  departments();
  sections();
  upperLevel();
  intake();
  if (size_.secondSchool) secondSchool();
  intern();
  // The tables move into the School in definition order.
  s_.zenrol = std::move(tables_);
  return std::move(s_);
}

}  // namespace

// A new builder per call, so equal sizes give equal draws.
School Generate(const Size& size) { return Builder(size).build(); }

// Sign-ins of the first school's five users. Each password equals the login, as users() sets them.
QList<DemoUser> DemoUsers() {
  return {
      {u"admin"_s, u"admin"_s, u"Zenrol-Administrator: alle Rechte"_s},
      {u"kibano"_s, u"kibano"_s, u"Gruppen Kibano und Kibano-UV: Kursplanung und Unterrichtsverteilung"_s},
      {u"lehrer"_s, u"lehrer"_s, u"Gruppe Kibano: Kursplanung ohne Unterrichtsverteilung"_s},
      {u"abtl"_s, u"abtl"_s, u"Abteilungsleitung: sieht die Klassen der Jahrgänge 5 und 6"_s},
      {u"sekretariat"_s, u"sekretariat"_s, u"nicht in der Gruppe Kibano: wird abgewiesen"_s},
  };
}

}  // namespace kib::demoschool
