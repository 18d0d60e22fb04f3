/*
 * The text window as a dialog: a plain-text editor with a menu bar built from an action table,
 * whose file, print, page and font commands each run a modal dialog. Loading goes through
 * ReadTextFileForEditing, which records the file's encoding in m_format, and saving writes the
 * plain text back in that format, asking first when characters do not fit or the file did not read
 * cleanly. The document's modified flag is the one record of unsaved changes: display-only changes
 * such as alignment and font put it back, and AenderungenGeklaert checks it before opening another
 * file and on every close through done(). File names come from a replaceable asker, so tests can
 * answer the dialogs.
 */
#include "ui/TextEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "platform/ModalRun.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

namespace {

// Title, accept mode and file mode follow `save`. The dialog starts in the folder of `current`
// with that name selected, unless `current` is empty or still the untitled name. An empty result
// means cancelled or nothing selected.
QString DefaultAsker(QWidget* parent, bool save, const QString& current) {
  QFileDialog dialog(parent);
  dialog.setWindowTitle(save ? QStringLiteral("Speichern als") : QStringLiteral("Öffnen"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // "*" rather than "*.*": on this system many text files have no extension.
  dialog.setNameFilters({QStringLiteral("Textdateien (*.txt)"), QStringLiteral("Alle Dateien (*)")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  const QFileInfo info(current);
  if (!current.isEmpty() && current != TFTextEditor::Unbenannt()) {
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
  if (kib::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().constFirst();
}

// The asker lives in a function-local static, so it exists on first use whatever order files are
// initialised in; every open and save asks through this one slot.
TTextFileAsker& Asker() {
  static TTextFileAsker asker = DefaultAsker;
  return asker;
}

}  // namespace

// An empty asker puts the default back, so the slot never holds an empty function, which would
// throw when called. A test sets its own asker and later restores things by passing back the
// returned previous one.
TTextFileAsker SetTextFileAsker(TTextFileAsker asker) {
  TTextFileAsker previous = std::move(Asker());
  Asker() = asker ? std::move(asker) : TTextFileAsker(DefaultAsker);
  return previous;
}

const QString& TFTextEditor::Unbenannt() {
  static const QString name = QStringLiteral("UNBENANNT");
  return name;
}

// m_pfad starts as the untitled name, so the first Speichern goes through SpeichernAls.
TFTextEditor::TFTextEditor(QWidget* parent) : QDialog(parent), m_pfad(Unbenannt()) {
  setWindowTitle(QStringLiteral("Text-Editor"));
  setSizeGripEnabled(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);

  m_edit = new QTextEdit(this);
  m_edit->setObjectName(QStringLiteral("Editor"));
  // What is pasted is plain text; the file never holds formatting.
  m_edit->setAcceptRichText(false);
  m_edit->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_menuBar = new QMenuBar(this);
  layout->setMenuBar(m_menuBar);
  layout->addWidget(m_edit);

  // BuildMenus must come first, because it creates m_wrap and the alignment actions that the next
  // two calls use. Clearing the flag last makes the window start as unchanged.
  BuildMenus();
  SetzeZeilenumbruch(true);
  ZeigeAusrichtung();
  m_edit->document()->setModified(false);
}

TFTextEditor::~TFTextEditor() = default;

namespace {

// The keys of the editing entries are those the desktop gives them.
const ActionRow kAktionen[] = {
    {"Action_Oeffnen", "Öffnen...", "Ctrl+O", true},
    {"Action_Speichern", "Speichern", "Ctrl+S", true},
    {"Action_SpeichernAls", "Speichern als ...", "", true},
    {"Action_Drucken", "Drucken", "Ctrl+P", true},
    {"Action_DruckerEinrichten", "Drucker einrichten ...", "", true},
    {"Action_Beenden", "Beenden", "", true},
    {"Action_Ausschneiden", "Ausschneiden", "Ctrl+X|Shift+Del|F20", true},
    {"Action_Kopieren", "Kopieren", "Ctrl+C|Ctrl+Ins|F16", true},
    {"Action_Einfuegen", "Einfügen", "Ctrl+V|Shift+Ins|F18", true},
    {"Action_Loeschen", "Löschen", "", true},
    {"Action_AllesAuswaehlen", "Alles auswählen", "Ctrl+A", true},
};

}  // namespace

// WindowActions turns each table row into an action on the window. Bind connects the trigger to a
// lambda and returns the action; the result is kept only where the header exposes it or where its
// enabled state follows the selection below.
void TFTextEditor::BuildMenus() {
  const WindowActions aktionen(this, kAktionen);
  m_open = aktionen.Bind(QStringLiteral("Action_Oeffnen"), this, [this] { Oeffnen(); });
  m_save = aktionen.Bind(QStringLiteral("Action_Speichern"), this, [this] { Speichern(); });
  m_saveAs = aktionen.Bind(QStringLiteral("Action_SpeichernAls"), this, [this] { SpeichernAls(); });
  aktionen.Bind(QStringLiteral("Action_Drucken"), this, [this] { Drucken(); });
  aktionen.Bind(QStringLiteral("Action_DruckerEinrichten"), this, [this] { DruckerEinrichten(); });
  m_quit = aktionen.Bind(QStringLiteral("Action_Beenden"), this, [this] { close(); });
  QAction* cut = aktionen.Bind(QStringLiteral("Action_Ausschneiden"), m_edit, [this] { m_edit->cut(); });
  QAction* copy = aktionen.Bind(QStringLiteral("Action_Kopieren"), m_edit, [this] { m_edit->copy(); });
  aktionen.Bind(QStringLiteral("Action_Einfuegen"), m_edit, [this] { m_edit->paste(); });
  QAction* remove =
      aktionen.Bind(QStringLiteral("Action_Loeschen"), this, [this] { m_edit->textCursor().removeSelectedText(); });
  aktionen.Bind(QStringLiteral("Action_AllesAuswaehlen"), m_edit, [this] { m_edit->selectAll(); });
  aktionen.FillMenu(m_menuBar->addMenu(QStringLiteral("&Datei")),
                    {"Action_Oeffnen", "Action_Speichern", "Action_SpeichernAls", "-", "Action_Drucken",
                     "Action_DruckerEinrichten", "-", "Action_Beenden"});
  aktionen.FillMenu(
      m_menuBar->addMenu(QStringLiteral("&Bearbeiten")),
      {"Action_Ausschneiden", "Action_Kopieren", "Action_Einfuegen", "Action_Loeschen", "-", "Action_AllesAuswaehlen"});
  // Cut, copy and delete start disabled and then follow copyAvailable, which the editor emits when
  // a selection appears or goes away. Paste stays enabled.
  for (QAction* a : {cut, copy, remove}) {
    a->setEnabled(false);
    connect(m_edit, &QTextEdit::copyAvailable, a, &QAction::setEnabled);
  }

  QMenu* zeichen = m_menuBar->addMenu(QStringLiteral("&Zeichen"));
  // The exclusive group keeps exactly one alignment ticked. ZeigeAusrichtung sets that tick from
  // the paragraph at the cursor on every cursor move.
  auto* ausrichtung = new QActionGroup(this);
  ausrichtung->setExclusive(true);
  m_left = zeichen->addAction(QStringLiteral("Links"), this, [this] { SetzeAusrichtung(Qt::AlignLeft); });
  m_right = zeichen->addAction(QStringLiteral("Rechts"), this, [this] { SetzeAusrichtung(Qt::AlignRight); });
  m_center = zeichen->addAction(QStringLiteral("Zentriert"), this, [this] { SetzeAusrichtung(Qt::AlignHCenter); });
  for (QAction* a : {m_left, m_right, m_center}) {
    a->setCheckable(true);
    ausrichtung->addAction(a);
  }
  zeichen->addSeparator();
  m_wrap = zeichen->addAction(QStringLiteral("Zeilenumbruch"));
  m_wrap->setCheckable(true);
  // toggled runs SetzeZeilenumbruch, which sets the check only when it differs, so the signal does
  // not loop.
  connect(m_wrap, &QAction::toggled, this, &TFTextEditor::SetzeZeilenumbruch);
  zeichen->addSeparator();
  zeichen->addAction(QStringLiteral("Font ..."), this, &TFTextEditor::SchriftWaehlen);
  connect(m_edit, &QTextEdit::cursorPositionChanged, this, &TFTextEditor::ZeigeAusrichtung);

  // The context menu has its own actions wired straight to the editor slots. Because the editor's
  // context-menu policy is custom, this menu replaces the default one and opens at the click point
  // mapped from the viewport.
  m_popup = new QMenu(this);
  QAction* popCut = m_popup->addAction(QStringLiteral("&Ausschneiden"), m_edit, &QTextEdit::cut);
  QAction* popCopy = m_popup->addAction(QStringLiteral("&Kopieren"), m_edit, &QTextEdit::copy);
  m_popup->addAction(QStringLiteral("&Einfügen"), m_edit, &QTextEdit::paste);
  for (QAction* a : {popCut, popCopy}) {
    a->setEnabled(false);
    connect(m_edit, &QTextEdit::copyAvailable, a, &QAction::setEnabled);
  }
  connect(m_edit, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_popup->popup(m_edit->viewport()->mapToGlobal(pos)); });
}

bool TFTextEditor::Geaendert() const { return m_edit->document()->isModified(); }

QString TFTextEditor::PlainText() const {
  // The raw text keeps no-break spaces, which toPlainText() turns into blanks.
  QString text = m_edit->document()->toRawText();
  // toRawText separates paragraphs with U+2029; turning those into '\n' gives the line breaks that
  // are written. Example: the paragraphs "a" and "b" become "a\nb".
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return text;
}

// When reading fails, the editor keeps its text, path and format, and the error is shown only with
// withMessage. When it succeeds, text, format and path are replaced together and the flag is
// cleared, so the loaded text counts as unchanged.
bool TFTextEditor::LadeText(const QString& file, bool withMessage) {
  QString text;
  TTextFileFormat format;
  QString error;
  if (!ReadTextFileForEditing(file, text, format, error)) {
    if (withMessage) ShowTaskMessage(error, mtError, mbOK);
    return false;
  }
  m_edit->setPlainText(text);
  m_format = format;
  m_pfad = file;
  m_edit->moveCursor(QTextCursor::Start);
  m_edit->document()->setModified(false);
  ZeigeAusrichtung();
  return true;
}

void TFTextEditor::LadeDatei(const QString& file) {
  // An empty name or a path that is not a regular file is ignored without a message; read errors
  // after that are shown.
  if (file.isEmpty() || !QFileInfo(file).isFile()) return;
  LadeText(file, true);
}

void TFTextEditor::Oeffnen() {
  // Opening another file over unsaved changes would lose them.
  if (!AenderungenGeklaert()) return;
  const QString file = Asker()(this, false, m_pfad);
  if (file.isEmpty()) return;
  // The title changes only when the load worked.
  if (LadeText(file, true)) setWindowTitle(QFileInfo(file).fileName());
}

bool TFTextEditor::Speichern() {
  if (m_pfad == Unbenannt()) return SpeichernAls();
  const QString text = PlainText();
  // The work is done on a copy of m_format, so a refused or failed write leaves the stored format
  // as it was.
  TTextFileFormat format = m_format;
  if (!TextFitsFormat(text, format)) {
    // Windows-1252 holds no such character; writing it anyway would put "?"
    // in its place.
    const int answer = ShowTaskMessage(
        QStringLiteral("Der Text enthält Zeichen, die in der Zeichenkodierung der Datei '%1' (Windows-1252) nicht "
                       "gespeichert werden können. Datei als UTF-8 speichern?")
            .arg(m_pfad),
        mtConfirmation, mbYes | mbNo);
    if (answer != mrYes) return false;
    // On Yes the copy switches to UTF-8 with a BOM and clears oddByte; this becomes m_format only
    // once the write has succeeded.
    format.encoding = feUTF8;
    format.bom = true;
    format.oddByte.clear();
  } else if (!format.clean) {
    // The file did not read back to its bytes (bytes that are no text in
    // its encoding, or UTF-7): saving would change more than was edited.
    const int answer = ShowTaskMessage(
        QStringLiteral("Die Datei '%1' konnte nicht unverändert gelesen werden: nicht lesbare Zeichen werden beim "
                       "Speichern ersetzt und gehen verloren. Datei trotzdem speichern?")
            .arg(m_pfad),
        mtConfirmation, mbYes | mbNo);
    if (answer != mrYes) return false;
  }
  QString error;
  if (!WriteTextFileWhole(m_pfad, EncodeTextFile(text, format), error)) {
    ShowTaskMessage(error, mtError, mbOK);
    return false;
  }
  // After a successful write the file matches the text, so the format counts as clean and later
  // saves do not ask again. m_gespeichert stays true once any save in this window has worked.
  format.clean = true;
  m_format = format;
  m_gespeichert = true;
  m_edit->document()->setModified(false);
  return true;
}

bool TFTextEditor::SpeichernAls() {
  const QString file = Asker()(this, true, m_pfad);
  if (file.isEmpty()) return false;
  const QString previous = m_pfad;
  // The new path is set before Speichern runs so that it writes there. If saving is refused or
  // fails, the old path is put back; the title changes only on success.
  m_pfad = file;
  if (!Speichern()) {
    m_pfad = previous;
    return false;
  }
  setWindowTitle(QFileInfo(file).fileName());
  return true;
}

QPrinter* TFTextEditor::Printer() {
  // Created once with high resolution and kept for the window's life, so printing and page setup
  // share the same settings.
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return m_printer.get();
}

void TFTextEditor::Drucken() {
  QPrinter* printer = Printer();
  QPrintDialog dialog(printer, this);
  if (kib::RunModal(dialog) != QDialog::Accepted) return;
  // The job is named after the path, which is "UNBENANNT" while the text is untitled.
  printer->setDocName(m_pfad);
  m_edit->print(printer);
}

void TFTextEditor::DruckerEinrichten() {
  QPageSetupDialog dialog(Printer(), this);
  kib::RunModal(dialog);
}

void TFTextEditor::SchriftWaehlen() {
  QFontDialog dialog(m_edit->currentFont(), this);
  if (kib::RunModal(dialog) != QDialog::Accepted) return;
  const QFont font = dialog.selectedFont();
  // Only the display changes; the saved text stays the same.
  const bool modified = Geaendert();
  QTextCharFormat format;
  format.setFont(font);
  m_edit->mergeCurrentCharFormat(format);
  m_edit->document()->setModified(modified);
}

void TFTextEditor::SetzeAusrichtung(Qt::Alignment alignment) {
  // The flag is restored the same way, so a change of alignment alone never asks to be saved.
  const bool modified = Geaendert();
  m_edit->setAlignment(alignment);
  m_edit->document()->setModified(modified);
  ZeigeAusrichtung();
}

void TFTextEditor::ZeigeAusrichtung() {
  const Qt::Alignment a = m_edit->alignment();
  // Links is the fallback, and right is tested before centre. Any alignment without a right or
  // centre bit, such as justified text, ticks Links.
  QAction* ticked = m_left;
  if (a & Qt::AlignRight)
    ticked = m_right;
  else if (a & Qt::AlignHCenter)
    ticked = m_center;
  ticked->setChecked(true);
}

void TFTextEditor::SetzeZeilenumbruch(bool on) {
  m_edit->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  // Wrapping at the widget width never needs a horizontal bar, so it is switched off; without
  // wrapping, the bar appears for long lines.
  m_edit->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (m_wrap->isChecked() != on) m_wrap->setChecked(on);
}

bool TFTextEditor::AenderungenGeklaert() {
  // Unchanged text passes at once. On Yes the result is whether saving worked, and SpeichernAls
  // may still be cancelled. No passes and drops the changes. Cancel or closing the message returns
  // false.
  if (!Geaendert()) return true;
  switch (ShowTaskMessage(QStringLiteral("Änderungen speichern in %1?").arg(m_pfad), mtConfirmation,
                          mbYes | mbNo | mbCancel)) {
    case mrYes:
      return Speichern();
    case mrNo:
      return true;
    default:
      return false;
  }
}

void TFTextEditor::done(int result) {
  // Returning early skips QDialog::done, so the window stays open; the bounds are handed to
  // FormBoundsToFormular only when the window really closes.
  if (!AenderungenGeklaert()) return;
  FormBoundsToFormular(TextFensterFormular, this);
  QDialog::done(result);
}

void TFTextEditor::showEvent(QShowEvent* event) {
  // The window is placed on the first show only; later shows keep wherever the user moved it.
  if (!m_geometryApplied) {
    m_geometryApplied = true;
    PlaceWindow(this, TextFensterFormular);
  }
  QDialog::showEvent(event);
}

void TFTextEditor::keyPressEvent(QKeyEvent* event) {
  // Escape would close the window; in an editor it is too easily pressed.
  if (event->key() == Qt::Key_Escape) {
    // Accepting Escape without passing it on keeps QDialog from rejecting, and so from closing,
    // the window.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
