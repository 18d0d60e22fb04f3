/*
 * Edits a course profile's course kinds, ASD year groups, users and wish switch in three
 * comma-separated list editors and a check box. SetzeWerte fills them from a profile and Werte
 * reads them back. Each change in the course-kind and year-group editors goes through
 * NormalisiereProfilListe, and m_normalisiert stops the re-entry that refilling an editor would
 * cause. The tool bar accepts, rejects, writes the values to a .kpp file or reads one in.
 * Double-clicking those two editors or pressing their "..." buttons opens a pick list.
 * ShowKursProfilDef runs the dialog modally and copies back only a confirmed, changed result.
 */
#include "workspace/dialogs/CourseProfileDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/ListEditor.h"
#include "platform/ModalRun.h"
#include "ui/FileQuestion.h"
#include "ui/PickDialogs.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"
#include "workspace/start/StartDecisions.h"

namespace {

// The question starts in KibDat.ProfilPath with the .kpp filter and suffix, and `speichern` picks
// a save rather than an open question. Every caller treats an empty name as nothing chosen and
// stops.
QString FrageProfilDatei(QWidget* parent, bool speichern) {
  FileQuestion frage;
  frage.folder = KibDat.ProfilPath;
  frage.filter = QStringLiteral("Profildaten (*.kpp)");
  frage.suffix = QStringLiteral("kpp");
  frage.save = speichern;
  frage.ownDialog = true;
  return AskFileName(parent, frage);
}

// An item with a key contributes its key; one without a key contributes its displayed text.
QString WertCode(const kib::ListEditorValue& v) { return v.key.isEmpty() ? v.displayText : v.key; }

}  // namespace

// Values are trimmed and empty ones dropped before joining, so the items " 5a", "" and "Q1" give
// "5a,Q1". An empty editor gives an empty text, which KursartGesetzt and WaehlenClick test for.
QString ListeText(const kib::ListEditor* editor) {
  QStringList werte;
  for (int i = 0; i < editor->valueCount(); ++i) {
    const QString w = WertCode(editor->value(i)).trimmed();
    if (!w.isEmpty()) werte.append(w);
  }
  return werte.join(QLatin1Char(','));
}

namespace {

// The constructor finds each action by its first field, so these names must match the strings
// given to FillToolBar and Action below.
const ActionRow kActions[] = {
    {"Action_Waehlen", "Wählen", "Ctrl+S", true, "Dialog schließen - Daten übernehmen"},
    {"Action_Abbruch", "Abbruch", "Esc", true, "Dialog schließen - Daten NICHT speichern"},
    {"Action_Speichern", "Speichern", "Alt+S", true, "Profildaten in Datei speichern"},
    {"Action_Einlesen", "Einlesen", "Alt+E", true, "Profildaten aus Datei einlesen"},
};

}  // namespace

// The order matters: code lists first, then SetzeWerte, then the valuesChanged connections.
// Filling the start values therefore never runs Normalisiere.
TfKursProfilDef::TfKursProfilDef(const TKursProfil& profil, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fKursProfilDef"));
  setWindowTitle(QStringLiteral("Kursprofil festlegen"));
  resize(460, 420);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const WindowActions actions(this, kActions);
  actions.FillToolBar(bar, {"Action_Waehlen", "Action_Abbruch", "Action_Speichern", "Action_Einlesen"});
  m_waehlen = actions.Action(QStringLiteral("Action_Waehlen"));
  m_abbruch = actions.Action(QStringLiteral("Action_Abbruch"));
  m_speichern = actions.Action(QStringLiteral("Action_Speichern"));
  m_einlesen = actions.Action(QStringLiteral("Action_Einlesen"));
  connect(m_waehlen, &QAction::triggered, this, &TfKursProfilDef::WaehlenClick);
  connect(m_abbruch, &QAction::triggered, this, &QDialog::reject);
  connect(m_speichern, &QAction::triggered, this, &TfKursProfilDef::SpeichernClick);
  connect(m_einlesen, &QAction::triggered, this, &TfKursProfilDef::EinlesenClick);

  auto* grid = new QGridLayout;
  // Each editor takes two grid rows: its label across both columns on `row`, then the editor in
  // column 0 of row+1 with the optional "..." button in column 1. That is why the callers use rows
  // 0, 2 and 4 and the check box goes to row 6. The label's buddy is the input line, so its &
  // mnemonic focuses typing.
  auto editor = [this, grid](int row, const QString& label, const QString& hint, QToolButton** button,
                             const QString& buttonHint) {
    auto* l = new QLabel(label, this);
    auto* e = new kib::ListEditor(this);
    e->setSeparator(QLatin1Char(','));
    e->setToolTip(hint);
    e->listWidget()->setToolTip(hint);
    l->setBuddy(e->inputEdit());
    grid->addWidget(l, row, 0, 1, 2);
    grid->addWidget(e, row + 1, 0);
    if (button) {
      *button = new QToolButton(this);
      (*button)->setText(QStringLiteral("..."));
      (*button)->setToolTip(buttonHint);
      grid->addWidget(*button, row + 1, 1, Qt::AlignTop);
    }
    return e;
  };
  m_kursArten = editor(0, QStringLiteral("Kurs&art"), QStringLiteral("Kursart(en) - Doppelklick: Auwahlliste"),
                       &m_kursartenWaehlen, QStringLiteral("Kursart(en) wählen"));
  m_jahrgaenge = editor(2, QStringLiteral("ASD-&Jahrgang"),
                        QStringLiteral("ASD-Jahrgang / ASD-Jahrgänge - Doppelklick: Auwahlliste"), &m_jahrgaengeWaehlen,
                        QStringLiteral("Jahrgang/Jahrgänge wählen"));
  m_benutzer = editor(4, QStringLiteral("Benutzerliste"),
                      QStringLiteral("Benutzer die Kurswahlen dieses Profils bearbeiten dürfen"), nullptr, QString());
  m_wunschModus = new QCheckBox(QStringLiteral("Wunschspalten"), this);
  m_wunschModus->setToolTip(QStringLiteral("Eingabe von Kurswünschen der Schüler ermöglichen"));
  grid->addWidget(m_wunschModus, 6, 0, 1, 2);
  connect(m_kursartenWaehlen, &QToolButton::clicked, this, &TfKursProfilDef::KursartenWaehlen);
  connect(m_jahrgaengeWaehlen, &QToolButton::clicked, this, &TfKursProfilDef::JahrgaengeWaehlen);
  // The filter sits on the list's viewport rather than the list widget, because a scroll area's
  // mouse events arrive at its viewport. It also sits on each input line, so a double click
  // anywhere in these two editors opens the pick list.
  for (QWidget* w :
       {static_cast<QWidget*>(m_kursArten->listWidget()->viewport()), static_cast<QWidget*>(m_kursArten->inputEdit()),
        static_cast<QWidget*>(m_jahrgaenge->listWidget()->viewport()),
        static_cast<QWidget*>(m_jahrgaenge->inputEdit())})
    w->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(bar);
  layout->addLayout(grid);

  ListEditorCodesFromList(GetKursartenAuswahlliste(true), m_kursArten);
  ListEditorCodesFromList(GetJahrgaengeAuswahlliste(false, true), m_jahrgaenge);
  SetzeWerte(profil);
  connect(m_kursArten, &kib::ListEditor::valuesChanged, this, [this] { Normalisiere(m_kursArten, true); });
  connect(m_jahrgaenge, &kib::ListEditor::valuesChanged, this, [this] { Normalisiere(m_jahrgaenge, false); });
}

QString TfKursProfilDef::KursArtenText() const { return ListeText(m_kursArten); }
QString TfKursProfilDef::JahrgaengeText() const { return ListeText(m_jahrgaenge); }
QString TfKursProfilDef::BenutzerText() const { return ListeText(m_benutzer); }

// The flag is held for the whole fill, so the valuesChanged signals it causes skip Normalisiere. A
// profile read from a file is therefore shown exactly as stored.
void TfKursProfilDef::SetzeWerte(const TKursProfil& profil) {
  m_normalisiert = true;
  ListEditorFromCommaList(profil.KursArten, m_kursArten);
  ListEditorFromCommaList(profil.ASDJahrgaenge, m_jahrgaenge);
  ListEditorFromCommaList(profil.UserList, m_benutzer);
  m_wunschModus->setChecked(profil.WunschModus);
  m_normalisiert = false;
}

TKursProfil TfKursProfilDef::Werte() const {
  TKursProfil p;
  p.KursArten = KursArtenText();
  p.ASDJahrgaenge = JahrgaengeText();
  p.UserList = BenutzerText();
  p.WunschModus = m_wunschModus->isChecked();
  return p;
}

// The editor is refilled only when normalising changed the text. During the refill the flag makes
// its own valuesChanged return at once instead of recursing.
void TfKursProfilDef::Normalisiere(kib::ListEditor* editor, bool kursarten) {
  if (m_normalisiert) return;
  const QString vorher = ListeText(editor);
  const QString nachher = NormalisiereProfilListe(vorher, kursarten);
  if (vorher == nachher) return;
  m_normalisiert = true;
  ListEditorFromCommaList(nachher, editor);
  m_normalisiert = false;
}

// Both Wählen and Speichern depend on this check. On an empty course-kind list it shows the error
// and puts focus in the input line.
bool TfKursProfilDef::KursartGesetzt() {
  if (!KursArtenText().isEmpty()) return true;
  ShowTaskDialog(QStringLiteral("Kursprofil"), QStringLiteral("Die Kursart darf nicht leer bleiben"),
                 QStringLiteral("Wählen Sie eine Kursart!"), mtError, mbOK);
  m_kursArten->inputEdit()->setFocus();
  return false;
}

// An empty year-group list becomes "alle" in the editor before accepting. Werte and
// ShowKursProfilDef then see "alle"; this change also passes through Normalisiere.
void TfKursProfilDef::WaehlenClick() {
  if (!KursartGesetzt()) return;
  if (JahrgaengeText().isEmpty()) ListEditorFromCommaList(QStringLiteral("alle"), m_jahrgaenge);
  accept();
}

void TfKursProfilDef::SpeichernClick() {
  // A profile file without a course kind would be refused on every use.
  if (!KursartGesetzt()) return;
  const QString datei = FrageProfilDatei(this, true);
  if (datei.isEmpty()) return;
  TKursProfil p = Werte();
  // Only the file gets "alle" here; the editor stays empty.
  if (p.ASDJahrgaenge.isEmpty()) p.ASDJahrgaenge = QStringLiteral("alle");
  WriteProfilDatei(datei, p);
}

// All four fields are replaced only when ReadProfilDatei reports success; a failed read leaves the
// dialog as it was.
void TfKursProfilDef::EinlesenClick() {
  const QString datei = FrageProfilDatei(this, false);
  if (datei.isEmpty()) return;
  TKursProfil p;
  if (ReadProfilDatei(datei, p)) SetzeWerte(p);
}

// The picker starts from the current list, and the editor is refilled only when the picker
// confirms. That refill goes through Normalisiere like typed input.
void TfKursProfilDef::KursartenWaehlen() {
  QString wahl = KursArtenText();
  if (WaehleKursarten(wahl, true, QStringLiteral(","))) ListEditorFromCommaList(wahl, m_kursArten);
}

void TfKursProfilDef::JahrgaengeWaehlen() {
  QString wahl = JahrgaengeText();
  if (WaehleJahrgaenge(wahl, false, true)) ListEditorFromCommaList(wahl, m_jahrgaenge);
}

// Returning true consumes the double click, so the editor's own double-click handling does not
// also run. All other events go to the base class.
bool TfKursProfilDef::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == m_kursArten->listWidget()->viewport() || watched == m_kursArten->inputEdit()) {
      KursartenWaehlen();
      return true;
    }
    if (watched == m_jahrgaenge->listWidget()->viewport() || watched == m_jahrgaenge->inputEdit()) {
      JahrgaengeWaehlen();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The result is false on cancel and also when all four values equal the profile's. Only these four
// fields are copied in and Bezeichnung is cleared; any other member of the profile stays as
// passed.
bool ShowKursProfilDef(TKursProfil& profil) {
  TfKursProfilDef dlg(profil);
  kib::RunModal(dlg);
  if (dlg.result() != QDialog::Accepted) return false;
  const TKursProfil neu = dlg.Werte();
  if (neu.KursArten == profil.KursArten && neu.ASDJahrgaenge == profil.ASDJahrgaenge &&
      neu.UserList == profil.UserList && neu.WunschModus == profil.WunschModus)
    return false;
  profil.KursArten = neu.KursArten;
  profil.ASDJahrgaenge = neu.ASDJahrgaenge;
  profil.UserList = neu.UserList;
  profil.WunschModus = neu.WunschModus;
  profil.Bezeichnung.clear();
  return true;
}
