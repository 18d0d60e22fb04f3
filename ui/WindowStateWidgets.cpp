/*
 * Turns stored window state into widget state and back: column-state texts are checked against a
 * grid before it applies them, list editors are filled from and written to separator texts, and a
 * design index becomes a Qt style name and palette. Placing a window takes two steps: PlaceWindow
 * places it at once when it is already created, or else leaves a PlaceAtShow on it that places it
 * at its first Show. At the window's first Expose, PlaceAtShow places it again if the real frame
 * differs from the one assumed. Stored bounds are client-area geometry, without the frame.
 */
#include "ui/WindowStateWidgets.h"

#include <QWidget>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QWindow>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/settings/WindowState.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibGrid.h"
#include "platform/ListEditor.h"

namespace {

// The column count before the first "#"; -1 when it is not a count.
int StatesColumnCount(const QString& s) {
  // Takes the first "#"-separated part, trimmed: "12 #…" gives 12, while "x#…", "#…" or "-3#…" all
  // give -1, so callers need only check for a negative value.
  bool ok = false;
  const int n = GetTokenNr(1, QStringLiteral("#"), s).trimmed().toInt(&ok);
  return ok && n >= 0 ? n : -1;
}

}  // namespace

QString ColumnStatesAllVisible(const QString& s) {
  if (s.isEmpty()) return s;
  const int n = StatesColumnCount(s);
  // A grid has at most a few dozen columns; anything far beyond is not a
  // column state and must not make us build a huge text.
  if (n < 0 || n > 4096) return s;
  // Keeps the first three "#" parts and replaces whatever follows the third "#" with one "1," per
  // column, so "3#a,b,c,#x,y,z,#0,1,0," becomes "3#a,b,c,#x,y,z,#1,1,1,".
  const QString hash = QStringLiteral("#");
  return GetTokenNr(1, hash, s) + hash + GetTokenNr(2, hash, s) + hash + GetTokenNr(3, hash, s) + hash +
         QStringLiteral("1,").repeated(n);
}

bool SetGridColumnStates(kib::KibGrid* grid, const QString& s) {
  if (!grid || s.isEmpty()) return false;
  const int n = StatesColumnCount(s);
  // The count must match the grid exactly, so a text stored for a grid with another number of
  // columns is refused before anything changes.
  if (n < 0 || n != grid->columnCount()) return false;
  const QString hash = QStringLiteral("#");
  const QString comma = QStringLiteral(",");
  // Parts two to four must each hold exactly n commas, one per column: with n = 3, a second part
  // "a,b,c," passes and "a,b," fails.
  for (int token = 2; token <= 4; ++token)
    if (CountSubStr(comma, GetTokenNr(token, hash, s)) != n) return false;
  return grid->applyColumnStates(s);
}

bool SetDBGridColumnStates(kib::KibGrid* grid, const QString& s) {
  if (!grid || s.isEmpty()) return false;
  // Only the leading count is checked here; a count that is not a number (-1) never equals the
  // grid's. The grid's own check fills `error` with the rest, and that text is shown in an error
  // box before false is returned.
  if (StatesColumnCount(s) != grid->columnCount()) return false;
  QString error;
  if (grid->applyColumnStates(s, &error)) return true;
  ShowTaskMessage(QStringLiteral("Fehler beim Rekonfigurieren der Spaltenwerte") + QStringLiteral("\n\n") +
                      QStringLiteral("Spaltenwerte: ") + s + QStringLiteral("\n\n") + QStringLiteral("Fehlermeldung:") +
                      QLatin1Char(' ') + error,
                  mtError, mbOK);
  return false;
}

void SetSearchFooterCaptions(kib::KibGrid* grid) {
  if (!grid) return;
  kib::SearchFooterCaptions c;
  // The "&" marks the mnemonic letter of the two search buttons.
  c.findNext = QStringLiteral("&nächster");
  c.findPrevious = QStringLiteral("&vorheriger");
  c.highlight = QStringLiteral("markieren");
  c.matchCase = QStringLiteral("groß / klein");
  c.hintClose = QStringLiteral("schließen");
  c.hintFindNext = QStringLiteral("finde nächsten");
  c.hintFindPrevious = QStringLiteral("finde vorherigen");
  c.hintHighlight = QStringLiteral("markiere Übereinstimmungen");
  c.resultFormat = QStringLiteral("(%d von %d)");
  grid->setSearchFooterCaptions(c);
}

// ---- list editors -------------------------------------------------------------

void ListEditorFromStr(const QString& text, kib::ListEditor* editor) {
  if (!editor) return;
  // The values are cleared first, so the editor ends up holding exactly the values of `text`.
  editor->clearValues();
  const QString sep(editor->separator());
  // Every value is followed by the separator, so the separators count the values.
  const int n = CountSubStr(sep, text);
  // Tokens are numbered from 1, and text after the last separator is never read: with ";" as
  // separator, "a;b;" gives a and b, but "a;b" gives only a.
  for (int i = 1; i <= n; ++i) editor->addValue(GetTokenNr(i, sep, text));
}

void ListEditorLookupFromList(const QStringList& list, kib::ListEditor* editor) {
  if (!editor) return;
  // Only the look-up list is replaced; the editor's values stay.
  editor->clearLookup();
  for (const QString& row : list)
    editor->addLookup(GetTokenNr(1, SpaltenTrenner, row), GetTokenNr(2, SpaltenTrenner, row));
}

void ListEditorCodesFromList(const QStringList& list, kib::ListEditor* editor) {
  if (!editor) return;
  editor->clearLookup();
  for (const QString& row : list) {
    // Section 0 is the text before the first SpaltenTrenner, or the whole row when it holds none,
    // trimmed.
    const QString code = row.section(SpaltenTrenner, 0, 0).trimmed();
    if (!code.isEmpty()) editor->addLookup(code, code);
  }
}

void ListEditorFromCommaList(const QString& text, kib::ListEditor* editor) {
  if (!editor) return;
  editor->clearValues();
  // SkipEmptyParts drops the empty parts and trimming then drops blank ones, so "a, ,b," gives a
  // and b.
  for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString value = item.trimmed();
    if (!value.isEmpty()) editor->addValue(value, value);
  }
}

QString ListEditorToStr(const kib::ListEditor* editor) {
  if (!editor) return {};
  QString out;
  // Each display text is followed by the separator, the form ListEditorFromStr reads back; an
  // editor without values gives an empty text.
  for (int i = 0; i < editor->valueCount(); ++i) out += editor->value(i).displayText + editor->separator();
  return out;
}

// ---- designs --------------------------------------------------------------------

namespace {

// The seed colours of one palette (window background, button face, selection), each as 0xRRGGBB,
// and whether the design draws light text on dark faces.
struct DesignStyle {
  const char* name;
  QRgb window;
  QRgb button;
  QRgb highlight;
  bool dark;
};

// One palette per style; the families (light system, blue, silver, olive,
// black, grey, white) follow the look the names stand for.
constexpr DesignStyle kStyles[] = {
    {"Windows XP", 0xECE9D8, 0xECE9D8, 0x316AC5, false},
    {"Windows Vista", 0xF0F0F0, 0xE8E8E8, 0x3399FF, false},
    {"Windows 7", 0xF0F0F0, 0xEDEDED, 0x3399FF, false},
    {"Windows 8", 0xF0F0F0, 0xE1E1E1, 0x26A0DA, false},
    {"Windows 10", 0xF0F0F0, 0xE1E1E1, 0x0078D7, false},
    {"Office 2003 blue", 0xC3DAF9, 0x9EBEF5, 0x316AC5, false},
    {"Office 2003 classic", 0xD4D0C8, 0xD4D0C8, 0x0A246A, false},
    {"Office 2003 olive", 0xECECD5, 0xD9D9A7, 0x93A070, false},
    {"Office 2003 silver", 0xE5E4EC, 0xC9C8D9, 0x6F6F9A, false},
    {"Office 2007 Luna", 0xBFDBFF, 0xD5E4F2, 0x3D80DF, false},
    {"Office 2007 Obsidian", 0x535353, 0x474747, 0xE3A21A, true},
    {"Office 2007 silver", 0xD0D4DD, 0xE1E4EB, 0x6E7D98, false},
    {"Office 2010 blue", 0xCFDDEE, 0xE3EDF8, 0x3D7CC9, false},
    {"Office 2010 silver", 0xE9EDF1, 0xF3F5F8, 0x7691B5, false},
    {"Office 2010 black", 0x3E3E3E, 0x5A5A5A, 0xD9A54E, true},
    {"Office 2013 grey", 0xDEDEDE, 0xE6E6E6, 0x2B579A, false},
    {"Office 2013 light grey", 0xF3F3F3, 0xFAFAFA, 0x2B579A, false},
    {"Office 2013 white", 0xFFFFFF, 0xFFFFFF, 0x2B579A, false},
    {"Office 2016 black", 0x262626, 0x444444, 0x5B9BD5, true},
    {"Office 2016 grey", 0xD4D4D4, 0xE6E6E6, 0x2B579A, false},
    {"Office 2019 white", 0xFFFFFF, 0xF3F3F3, 0x106EBE, false},
    {"Office 2019 grey", 0xDADADA, 0xE6E6E6, 0x106EBE, false},
};

// Design index -> style. The index is what the settings store, so this
// table is fixed even where a style differs from the entry's name.
constexpr const char* kDesignStyle[24] = {
    "Windows XP",        "Windows Vista",          "Windows 7",          "Windows 8",          "Windows 10",
    "Office 2003 blue",  "Office 2003 classic",    "Office 2003 olive",  "Office 2003 silver", "Office 2010 blue",
    "Office 2007 Luna",  "Office 2007 Obsidian",   "Office 2007 silver", "Office 2010 silver", "Office 2010 black",
    "Office 2013 grey",  "Office 2013 light grey", "Office 2013 white",  "Office 2016 black",  "Office 2016 grey",
    "Office 2019 white", "Office 2019 grey",       "Office 2019 white",  "Office 2010 silver",
};

// The style of every index outside 0..23.
constexpr const char* kDefaultStyle = "Office 2010 silver";

const DesignStyle& StyleOf(int index) {
  // Maps the index to a style name, then finds that name's palette row by a linear search, so a
  // name must be spelt the same in both tables.
  const char* name = index >= 0 && index < 24 ? kDesignStyle[index] : kDefaultStyle;
  for (const DesignStyle& s : kStyles)
    if (qstrcmp(s.name, name) == 0) return s;
  return kStyles[0];  // not reached: every name above is in the style table
}

}  // namespace

void FillDesignList(QStringList& list) {
  // These are display names only, and any earlier content is replaced; the position in this list
  // is the design index that StyleOf maps through kDesignStyle.
  list.clear();
  list << QStringLiteral("Windows XP") << QStringLiteral("Windows Vista") << QStringLiteral("Windows 7")
       << QStringLiteral("Windows 8") << QStringLiteral("Windows 10") << QStringLiteral("Office 2003 Blau")
       << QStringLiteral("Office 2003 klassisch") << QStringLiteral("Office 2003 Oliv")
       << QStringLiteral("Office 2003 Silber") << QStringLiteral("Office 2007 Luna")
       << QStringLiteral("Office 2007 Obsidian") << QStringLiteral("Office 2007 Silber")
       << QStringLiteral("Office 2010 Blau") << QStringLiteral("Office 2010 Silber")
       << QStringLiteral("Office 2010 Schwarz") << QStringLiteral("Office 2013 Grau")
       << QStringLiteral("Office 2013 Hellgrau") << QStringLiteral("Office 2013 Weiss")
       << QStringLiteral("Office 2016 Schwarz") << QStringLiteral("Office 2016 Grau")
       << QStringLiteral("Office 2016 Weiss") << QStringLiteral("Office 2019 Schwarz")
       << QStringLiteral("Office 2019 Grau") << QStringLiteral("Office 2019 Weiss");
}

QString AppDesignStyleName(int index) { return QString::fromLatin1(StyleOf(index).name); }

QPalette AppDesignPalette(int index) {
  const DesignStyle& s = StyleOf(index);
  const QColor window(s.window), button(s.button), highlight(s.highlight);
  // The (button, window) constructor derives every other role from these two colours; the lines
  // below override text, base, tool tip, link and the disabled text colours.
  QPalette p(button, window);
  const QColor text = s.dark ? QColor(0xF0F0F0) : QColor(Qt::black);
  // Dark designs get an input background darker than their window: darker(130) divides the
  // colour's value by 1.3.
  const QColor base = s.dark ? window.darker(130) : QColor(Qt::white);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, s.dark ? base.lighter(115) : window.lighter(104));
  p.setColor(QPalette::ToolTipBase, s.dark ? window.lighter(140) : QColor(0xFFFFE1));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, s.dark ? QColor(0xA0A0A0) : QColor(0x707070));
  p.setColor(QPalette::Highlight, highlight);
  // Selected text is black on a light highlight and white otherwise: Windows 10's 0x0078D7 has HSL
  // lightness (215 + 0) / 2 = 107, so its selected text is white.
  p.setColor(QPalette::HighlightedText, highlight.lightness() > 150 ? QColor(Qt::black) : QColor(Qt::white));
  p.setColor(QPalette::Link, s.dark ? QColor(0x7FB2F0) : QColor(0x0645AD));
  const QColor disabled = s.dark ? QColor(0x808080) : QColor(0x909090);
  // Only these three text roles get a disabled colour; every other disabled role keeps what the
  // constructor derived.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

void SetAppDesign(int index) {
  // Switches to Fusion only while another style is active, so repeated design changes do not
  // create a new style each time; if Fusion cannot be created, the current style stays and only
  // the palette changes.
  if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  }
  QApplication::setPalette(AppDesignPalette(index));
}

// Registers SetAppDesign in the global KibAppDesign hook, through which code outside this file
// sets the design.
void InstallAppDesign() { KibAppDesign = &SetAppDesign; }

// ---- rich text -------------------------------------------------------------------

void SetRichEditSelColor(QTextEdit* edit, QChar letter, int size) {
  if (!edit) return;
  QTextCharFormat format;
  // Upper-casing treats 'r' and 'R' alike; any other letter sets no foreground.
  switch (letter.toUpper().unicode()) {
    case 'B':
      format.setForeground(QColor(0, 0, 255));
      break;
    case 'G':
      format.setForeground(QColor(0, 128, 0));
      break;
    case 'R':
      format.setForeground(QColor(255, 0, 0));
      break;
    case 'S':
      format.setForeground(QColor(0, 0, 0));
      break;
    case 'Y':
      format.setForeground(QColor(255, 255, 0));
      break;
    default:
      break;
  }
  if (size > 0) format.setFontPointSize(size);
  // An empty format, such as an unknown letter with size 0, leaves the text as it is; otherwise
  // only the properties set here are merged into the current format, and the rest of it is kept.
  if (format.properties().isEmpty()) return;
  edit->mergeCurrentCharFormat(format);
}

void FormBoundsToFormular(tFormular& f, const QWidget* window) {
  if (!window) return;
  QRect r = window->geometry();
  // While the window is maximised or full screen, its normal geometry is stored instead, so it
  // reopens at its restored size; if the normal geometry is not valid, the current one is kept.
  if ((window->isMaximized() || window->isFullScreen()) && window->normalGeometry().isValid())
    r = window->normalGeometry();
  f.L = r.x();
  f.T = r.y();
  f.W = r.width();
  f.H = r.height();
}

namespace {

bool HasStoredSize(const tFormular& f) { return f.W > 0 && f.H > 0; }

// Chooses the window to centre on: the explicit parent, else the top-level window of the window's
// parent widget, else the active window. It returns nullptr when that choice is the window itself
// or hidden, which leaves p.parent empty.
const QWidget* CentreOf(const QWidget* window, const QWidget* parent) {
  if (!parent && window->parentWidget()) parent = window->parentWidget()->window();
  if (!parent) parent = QApplication::activeWindow();
  return parent && parent != window && parent->isVisible() ? parent : nullptr;
}

QMargins FrameMargins(const QWidget* w) {
  // geometry() excludes the frame and frameGeometry() includes it, so each margin is the frame's
  // thickness on that side; an unframed window gives null margins.
  const QRect client = w->geometry(), frame = w->frameGeometry();
  return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                  frame.bottom() - client.bottom());
}

// The frame the window will have. Before the window manager has framed it
// (before its first expose) a window has none yet, and placing it with none
// lets the frame stick out of the screen (the title bar above its top):
// until then a framed window of the program, its parent first, stands in
// for it, as the window manager gives its windows the same frame.
QMargins ExpectedFrame(const QWidget* window, const QWidget* centre) {
  const QMargins own = FrameMargins(window);
  // An exposed window whose frame is null really has none, so its own null margins are kept.
  if (!own.isNull() || (window->windowHandle() && window->windowHandle()->isExposed())) return own;
  if (centre && !FrameMargins(centre).isNull()) return FrameMargins(centre);
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != window && other->isVisible() && !other->isMinimized() && !FrameMargins(other).isNull())
      return FrameMargins(other);
  return own;
}

// Returns the frame the window was placed with.
QMargins PlaceNow(QWidget* window, const tFormular& stored, WindowKind kind, const QWidget* parent) {
  if (window->isMaximized() || window->isFullScreen()) return FrameMargins(window);
  const QWidget* centre = CentreOf(window, parent);
  WindowPlacementInput p;
  p.frame = ExpectedFrame(window, centre);
  // A stored rect is used only when both its width and its height are positive; otherwise p.stored
  // stays empty.
  if (HasStoredSize(stored)) p.stored = QRect(stored.L, stored.T, stored.W, stored.H);
  p.parent = centre ? centre->frameGeometry() : QRect();
  p.dialog = kind == WindowKind::Dialog;
  // A dialog whose code gave it a size keeps that size.
  p.sizeHint =
      kind == WindowKind::Dialog && window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();

  // The screen starts as the centre's, else the window's own. A stored rect, with the frame added,
  // moves it to the screen ScreenOfRect picks; a negative index keeps the earlier choice.
  QScreen* screen = centre ? centre->screen() : window->screen();
  if (!p.stored.isEmpty()) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> rects;
    for (const QScreen* s : screens) rects.append(s->geometry());
    if (const int i = ScreenOfRect(p.stored.marginsAdded(p.frame), rects); i >= 0) screen = screens[i];
  }
  if (!screen) screen = QGuiApplication::primaryScreen();
  // With no screen at all, the window is not moved.
  if (!screen) return p.frame;
  p.available = screen->availableGeometry();
  window->setGeometry(PlacedWindowRect(p));
  return p.frame;
}

// Places a window at its first show and, should the frame the window
// manager gave it at its first expose differ from the one it was placed
// with, keeps it inside its screen with that frame.
class PlaceAtShow : public QObject {
 public:
  // Being a child of the window, it is deleted with it, and PlaceWindow finds it as a direct child
  // by its object name.
  PlaceAtShow(QWidget* window, const tFormular& stored, WindowKind kind, const QWidget* parent)
      : QObject(window), m_stored(stored), m_kind(kind), m_parent(parent) {
    setObjectName(Name());
    window->installEventFilter(this);
  }
  static QString Name() { return QStringLiteral("kibPlaceAtShow"); }

  // Placed already: waits for the first expose only.
  void placedWith(const QMargins& frame) {
    auto* window = static_cast<QWidget*>(parent());
    m_frame = frame;
    m_placed = true;
    // Without a native window, or once the window is exposed, the frame is already final and there
    // is nothing to wait for; otherwise the QWindow is watched for its first Expose.
    if (!window->windowHandle() || window->windowHandle()->isExposed()) {
      done();
      return;
    }
    window->windowHandle()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(parent());
    // Only the first Show places the window; m_placed stops a later Show from placing it again
    // before the expose.
    if (watched == window && event->type() == QEvent::Show && !m_placed) {
      placedWith(PlaceNow(window, m_stored, m_kind, m_parent));
    } else if (watched == window && event->type() == QEvent::Hide && m_placed) {
      done();
    } else if (watched == window->windowHandle() && event->type() == QEvent::Expose &&
               window->windowHandle()->isExposed()) {
      // Its size and place stay as far as the real frame lets them.
      if (FrameMargins(window) != m_frame) {
        // The current client rect is passed as the stored bounds, so the second placement starts
        // from where the first one put the window.
        const QRect now = window->geometry();
        tFormular here;
        here.L = now.x();
        here.T = now.y();
        here.W = now.width();
        here.H = now.height();
        PlaceNow(window, here, m_kind, m_parent);
      }
      done();
    }
    // Returning false lets every event reach the window as usual.
    return false;
  }

 private:
  void done() {
    auto* window = static_cast<QWidget*>(parent());
    // Both filters are removed, since either may still be installed. deleteLater is used rather
    // than delete because done() can run inside this object's own eventFilter.
    window->removeEventFilter(this);
    if (window->windowHandle()) window->windowHandle()->removeEventFilter(this);
    deleteLater();
  }

  tFormular m_stored;
  WindowKind m_kind;
  // A QPointer turns to null if the parent is destroyed before the window shows, and CentreOf then
  // falls back to its other candidates.
  QPointer<const QWidget> m_parent;
  QMargins m_frame;
  bool m_placed = false;
};

}  // namespace

void PlaceWindow(QWidget* window, const tFormular& stored, WindowKind kind, const QWidget* parent) {
  if (!window) return;
  // A later call replaces an earlier one that is still waiting.
  for (QObject* waiting : window->findChildren<QObject*>(PlaceAtShow::Name(), Qt::FindDirectChildrenOnly)) {
    window->removeEventFilter(waiting);
    if (window->windowHandle()) window->windowHandle()->removeEventFilter(waiting);
    // Deleting directly is possible here because both filters were removed first and this code
    // does not run inside their event handling.
    delete waiting;
  }
  auto* placing = new PlaceAtShow(window, stored, kind, parent);
  // A window already created is placed at once and then only waits for its expose; any other
  // window is placed by the helper at its first Show.
  if (window->windowHandle() && window->testAttribute(Qt::WA_WState_Created))
    placing->placedWith(PlaceNow(window, stored, kind, parent));
}

void ApplyFormular(QWidget* window, const tFormular& f) {
  // Without a stored size nothing happens, not even a default placement; with one, the window is
  // placed as a plain window under PlaceWindow's usual rules.
  if (!window || !HasStoredSize(f)) return;
  PlaceWindow(window, f);
}
