/*
 * The dialog holds eight list editors (year groups, course kinds, subjects, classes, assignments
 * and the three wishes), each filled with its pick list, plus "und"/"oder" buttons and a read-only
 * memo that shows the filter's SQL text. When the user edits an editor, its values are normalised
 * against the lookups and the memo is rebuilt. Filtern turns the controls into a TKWFilter and
 * builds its query. It hands the condition to the target's Anwenden, or calls Loeschen when the
 * query has no condition. The flag m_setzt is set while the code fills editors itself, so
 * normalising and memo updates stay out until the end. Speichern and Einlesen exchange the values
 * with *.kwf files in KibDat.IniPath, and Einlesen applies the filter it read at once.
 */
#include "workspace/dialogs/CourseChoiceFilterDialog.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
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

using namespace Qt::StringLiterals;

namespace {

// Both callers return at once on an empty name, so an empty result means nothing is saved or read.
QString FrageFilterDatei(QWidget* parent, bool speichern) {
  FileQuestion frage;
  frage.folder = KibDat.IniPath;
  frage.filter = u"Filter für Kurswahlen (*.kwf)"_s;
  frage.suffix = u"kwf"_s;
  frage.save = speichern;
  return AskFileName(parent, frage);
}

// Indexes into m_editoren in the order of defs and of the header's accessors (aleASDJahrgaenge is
// 0, aleWuensche3 is 7). Every index from eZuweisungen up is a course editor and takes course
// short names.
enum Editor { eJahrgaenge, eKursArten, eFaecher, eKlassen, eZuweisungen, eWuensche1, eWuensche2, eWuensche3 };

// The key when there is one, otherwise the shown text, trimmed. This code is what the filter
// stores and what Normalform checks.
QString WertCode(const kib::ListEditorValue& v) { return (v.key.isEmpty() ? v.displayText : v.key).trimmed(); }

// The values, each followed by "," (the form of the filter file).
QString ListeText(const kib::ListEditor* editor) {
  QString out;
  for (int i = 0; i < editor->valueCount(); ++i) {
    const QString w = WertCode(editor->value(i));
    // Empty codes are skipped, so "Q1" and "EF" give "Q1,EF," with a trailing comma, and an editor
    // without values gives an empty string.
    if (!w.isEmpty()) out += w + QLatin1Char(',');
  }
  return out;
}

// The stored form of a typed value; empty when nothing matches.
QString Normalform(int editor, const QString& wert) {
  // Each lookup maps typed text to its stored code. A class also accepts "alle" in any case and
  // stores it as "alle". The assignment editor and all three wish editors use the course
  // short-name lookup.
  switch (editor) {
    case eJahrgaenge:
      return GetJahrgangASDByASD(wert);
    case eKursArten:
      return GetKursartAllgByKrz(wert);
    case eFaecher:
      return GetFachKrzByKrz(wert);
    case eKlassen:
      return wert.compare(u"alle", Qt::CaseInsensitive) == 0 ? u"alle"_s : GetKlasseKrzByKrz(wert);
    default:
      return GetKursKurzBezByKurzBez(wert);
  }
}

}  // namespace

namespace {

// The constructor looks these actions up by their names, so a changed name here must also change
// there.
const ActionRow kActions[] = {
    {"Action_Filtern", "Filtern", "Ctrl+F", true, "Filter auf Kurswahlen anwenden"},
    {"Action_Loeschen", "Löschen", "Ctrl+L", true, "Filter löschen"},
    {"Action_Schliessen", "Schließen", "Alt+F4", true, "Dialog schließen"},
    {"Action_Speichern", "Speichern", "Ctrl+S", true, "Filterdaten in Datei speichern"},
    {"Action_Einlesen", "Einlesen", "Ctrl+E", true, "Filterdaten aus Datei einlesen"},
};

}  // namespace

// The given filter is kept in m_filter, so KWFilter returns it unchanged when neither Filtern nor
// Einlesen runs.
TfKWFilter::TfKWFilter(const TKWFilter& filter, CourseChoiceFilterTarget ziel, QWidget* parent)
    : QDialog(parent), m_filter(filter), m_ziel(std::move(ziel)) {
  setObjectName(u"fKWFilter"_s);
  setWindowTitle(u"Filter für Kurswahlen festlegen"_s);
  resize(640, 520);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  const WindowActions actions(this, kActions);
  actions.FillToolBar(
      bar, {"Action_Filtern", "Action_Loeschen", "Action_Schliessen", "Action_Speichern", "Action_Einlesen"});
  m_filtern = actions.Action(u"Action_Filtern"_s);
  m_loeschen = actions.Action(u"Action_Loeschen"_s);
  m_schliessen = actions.Action(u"Action_Schliessen"_s);
  m_speichern = actions.Action(u"Action_Speichern"_s);
  m_einlesen = actions.Action(u"Action_Einlesen"_s);
  connect(m_filtern, &QAction::triggered, this, &TfKWFilter::Filtern);
  connect(m_loeschen, &QAction::triggered, this, &TfKWFilter::Loeschen);
  // Closing only accepts. Edits that were never applied by Filtern do not reach m_filter.
  connect(m_schliessen, &QAction::triggered, this, &QDialog::accept);
  connect(m_speichern, &QAction::triggered, this, &TfKWFilter::Speichern);
  connect(m_einlesen, &QAction::triggered, this, &TfKWFilter::Einlesen);

  struct Def {
    const char* label;
    const char* hint;
  };
  const Def defs[8] = {{"ASD-&Jahrgang", "ASD-Jahrgang / ASD-Jahrgänge"},
                       {"Kurs&art", "Kursart(en)"},
                       {"&Fach", "Fach / Fächer"},
                       {"&Klasse", "Klasse(n)"},
                       {"Zu&weisung", "Zuweisung(en)"},
                       {"&Erstwunsch", "Erstwunsch / Erstwünsche"},
                       {"&Zweitwunsch", "Zweitwunsch / Zweitwünsche"},
                       {"&Drittwunsch", "Drittwunsch / Drittwünsche"}};
  auto* grid = new QGridLayout;
  // The editors sit in two bands of four columns, a label row above an editor row. Editor i goes
  // to row (i/4)*2+1 and column i%4, so i=5 (Erstwunsch) lands in row 3, column 1.
  for (int i = 0; i < 8; ++i) {
    auto* l = new QLabel(QString::fromUtf8(defs[i].label), this);
    auto* e = new kib::ListEditor(this);
    e->setObjectName(u"ale"_s + QString::number(i));
    e->setSeparator(QLatin1Char(','));
    const QString hint = QString::fromUtf8(defs[i].hint) + u" - Doppelklick: Auwahlliste"_s;
    e->setToolTip(hint);
    e->listWidget()->setToolTip(hint);
    l->setBuddy(e->inputEdit());
    grid->addWidget(l, (i / 4) * 2, i % 4);
    grid->addWidget(e, (i / 4) * 2 + 1, i % 4);
    // The list's viewport and the input line both get the filter, so a double click on either part
    // opens the chooser in eventFilter.
    e->listWidget()->viewport()->installEventFilter(this);
    e->inputEdit()->installEventFilter(this);
    m_editoren[i] = e;
  }
  auto* verknuepfung = new QGroupBox(u"&Verknüpfung"_s, this);
  auto* vl = new QHBoxLayout(verknuepfung);
  m_und = new QRadioButton(u"und"_s, verknuepfung);
  m_oder = new QRadioButton(u"oder"_s, verknuepfung);
  vl->addWidget(m_und);
  vl->addWidget(m_oder);
  m_memo = new QPlainTextEdit(this);
  m_memo->setReadOnly(true);
  m_memo->setPlainText(u" - kein Filter - "_s);
  auto* hinweis = new QLabel(u"Doppelklick zeigt Auswahlliste"_s, this);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(bar);
  layout->addLayout(grid);
  layout->addWidget(hinweis);
  layout->addWidget(verknuepfung);
  layout->addWidget(m_memo);

  ListEditorCodesFromList(GetJahrgaengeAuswahlliste(false, false), m_editoren[eJahrgaenge]);
  ListEditorCodesFromList(GetKursartenAuswahlliste(false), m_editoren[eKursArten]);
  ListEditorCodesFromList(GetFaecherAuswahlliste(), m_editoren[eFaecher]);
  ListEditorCodesFromList(GetKlassenAuswahlliste(u"alle"_s), m_editoren[eKlassen]);
  const QStringList kurse = GetKurseAuswahllisteKompakt(QString(), QString());
  // The assignment editor and the three wish editors share one compact course list.
  for (int i = eZuweisungen; i <= eWuensche3; ++i) ListEditorCodesFromList(kurse, m_editoren[i]);

  // The values are set before valuesChanged is connected, so filling from the given filter neither
  // normalises nor warns.
  SetzeWerte(filter);
  for (int i = 0; i < 8; ++i)
    connect(m_editoren[i], &kib::ListEditor::valuesChanged, this, [this, i] {
      Normalisiere(i);
      MemoNeu();
    });
  // Only "und" is connected. Checking "oder" unchecks the exclusive "und", so this one signal
  // covers both switches.
  connect(m_und, &QRadioButton::toggled, this, [this] { MemoNeu(); });
}

TKWFilter TfKWFilter::Werte() const {
  TKWFilter f;
  // 1 means "oder" and 0 means "und". SetzeWerte reads any value above 0 as "oder".
  f.Modus = m_oder->isChecked() ? 1 : 0;
  f.ASDJahrgaenge = ListeText(m_editoren[eJahrgaenge]);
  f.KursArten = ListeText(m_editoren[eKursArten]);
  f.KursFaecher = ListeText(m_editoren[eFaecher]);
  f.Klassen = ListeText(m_editoren[eKlassen]);
  f.Zuweisungen = ListeText(m_editoren[eZuweisungen]);
  f.Wuensche1 = ListeText(m_editoren[eWuensche1]);
  f.Wuensche2 = ListeText(m_editoren[eWuensche2]);
  f.Wuensche3 = ListeText(m_editoren[eWuensche3]);
  return f;
}

void TfKWFilter::SetzeWerte(const TKWFilter& f) {
  // Each editor fill emits valuesChanged. The guard keeps Normalisiere and MemoNeu out, so values
  // read from a file are taken without normalising and the memo is rebuilt once at the end.
  m_setzt = true;
  ListEditorFromCommaList(f.ASDJahrgaenge, m_editoren[eJahrgaenge]);
  ListEditorFromCommaList(f.KursArten, m_editoren[eKursArten]);
  ListEditorFromCommaList(f.KursFaecher, m_editoren[eFaecher]);
  ListEditorFromCommaList(f.Klassen, m_editoren[eKlassen]);
  ListEditorFromCommaList(f.Zuweisungen, m_editoren[eZuweisungen]);
  ListEditorFromCommaList(f.Wuensche1, m_editoren[eWuensche1]);
  ListEditorFromCommaList(f.Wuensche2, m_editoren[eWuensche2]);
  ListEditorFromCommaList(f.Wuensche3, m_editoren[eWuensche3]);
  (f.Modus > 0 ? m_oder : m_und)->setChecked(true);
  m_setzt = false;
  MemoNeu();
}

void TfKWFilter::MemoNeu() {
  if (m_setzt) return;
  // The memo shows the query text of the controls' current values, not of the filter last applied.
  const QString text = BuildKWFilterSQL(Werte()).text;
  m_memo->setPlainText(text.isEmpty() ? u" - kein Filter - "_s : text);
}

// Normalisiere replaces an editor's values with their stored forms. A value whose lookup gives
// nothing is dropped and named in a warning.
void TfKWFilter::Normalisiere(int editor) {
  if (m_setzt) return;
  kib::ListEditor* e = m_editoren[editor];
  QStringList werte;
  QStringList unbekannt;
  bool anders = false;
  for (int i = 0; i < e->valueCount(); ++i) {
    const kib::ListEditorValue v = e->value(i);
    const QString w = WertCode(v);
    const QString n = Normalform(editor, w);
    // A rewrite is also needed when a value shows a text different from its code, so that every
    // value ends up showing its plain code.
    anders = anders || n != w || v.displayText != w;
    if (!n.isEmpty())
      werte << n;
    else if (!w.isEmpty())
      unbekannt << w;
  }
  // When nothing differs, nothing is redone. This also ends the chain started by the rewrite
  // below.
  if (!anders) return;
  // The rewrite emits valuesChanged again. The guard stops it from coming back into this method,
  // and the calling lambda runs MemoNeu afterwards.
  m_setzt = true;
  e->clearValues();
  for (const QString& w : werte) e->addValue(w, w);
  m_setzt = false;
  // A typed value the filter cannot use is not kept; the user learns which.
  if (!unbekannt.isEmpty())
    ShowTaskMessage(u"Nicht in der Auswahlliste und daher nicht übernommen: "_s + unbekannt.join(u", "_s), mtWarning,
                    mbOK);
}

void TfKWFilter::Filtern() {
  // The filter is stored before the branch, so an all-empty filter also counts as the one applied.
  m_filter = Werte();
  const CourseChoiceFilterQuery sql = BuildKWFilterSQL(m_filter);
  MemoNeu();
  // An empty filter shows every row: the grid and KibDat agree on it.
  if (sql.where.isEmpty()) {
    if (m_ziel.Loeschen) m_ziel.Loeschen();
    return;
  }
  if (m_ziel.Anwenden) m_ziel.Anwenden(sql.bedingung);
}

void TfKWFilter::Loeschen() {
  // Only the applied filter is reset. The editors keep their values, and the memo goes on showing
  // them.
  m_filter = TKWFilter();
  if (m_ziel.Loeschen) m_ziel.Loeschen();
}

void TfKWFilter::Speichern() {
  const QString datei = FrageFilterDatei(this, true);
  if (datei.isEmpty()) return;
  // The controls' current values are saved, which may differ from the applied m_filter.
  if (!WriteKWFilterDatei(datei, Werte()))
    ShowTaskMessage(u"Die Filterdatei '"_s + datei + u"' konnte nicht gespeichert werden!"_s, mtError, mbOK);
}

void TfKWFilter::Einlesen() {
  const QString datei = FrageFilterDatei(this, false);
  if (datei.isEmpty()) return;
  TKWFilter f;
  // A failed read returns here without touching the controls.
  if (!ReadKWFilterDatei(datei, f)) return;
  SetzeWerte(f);
  // A filter read from a file is applied at once.
  Filtern();
}

void TfKWFilter::Waehlen(int editor) {
  kib::ListEditor* e = m_editoren[editor];
  // The current codes seed the chooser.
  QString wahl = ListeText(e);
  bool ok = false;
  switch (editor) {
    case eJahrgaenge:
      ok = WaehleJahrgaenge(wahl, true, false);
      break;
    case eKursArten:
      ok = WaehleKursarten(wahl, false, u","_s);
      break;
    case eFaecher: {
      QStringList codes;
      ok = WaehleFaecher(wahl, codes);
      // The subject chooser returns its codes apart, and they are joined with commas in place of
      // wahl.
      if (ok) wahl = codes.join(QLatin1Char(','));
      break;
    }
    case eKlassen:
      ok = WaehleKlassen(wahl, true, u"alle"_s);
      break;
    default:
      ok = WaehleKurse(wahl, QString(), false, u","_s);
      break;
  }
  if (!ok) return;
  // The chosen values are written under the guard, so they are not normalised.
  m_setzt = true;
  ListEditorFromCommaList(wahl, e);
  m_setzt = false;
  MemoNeu();
}

bool TfKWFilter::eventFilter(QObject* watched, QEvent* event) {
  // A double click on either part of any editor opens that editor's chooser and is consumed. Every
  // other event goes on to the default handling.
  if (event->type() == QEvent::MouseButtonDblClick)
    for (int i = 0; i < 8; ++i)
      if (watched == m_editoren[i]->listWidget()->viewport() || watched == m_editoren[i]->inputEdit()) {
        Waehlen(i);
        return true;
      }
  return QDialog::eventFilter(watched, event);
}

void TfKWFilter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_editoren[eJahrgaenge]->inputEdit()->setFocus();
}

void ShowKWFilter(TKWFilter& filter, const CourseChoiceFilterTarget& ziel, QWidget* parent) {
  TfKWFilter dlg(filter, ziel, parent);
  kib::RunModal(dlg);
  // The filter is copied back however the dialog ended.
  filter = dlg.KWFilter();
}
