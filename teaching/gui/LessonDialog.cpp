#include "teaching/gui/LessonDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/CodeCompletion.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "teaching/LessonHelpers.h"
#include "teaching/LessonStorage.h"
#include "teaching/gui/TeachingAssignmentWindow.h"
#include "teaching/gui/actions/LessonEditActions.h"
#include "ui/PickDialogs.h"
#include "ui/TableDropDown.h"
#include "ui/WindowActions.h"
#include "ui/WindowStateWidgets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QPointer<TfUnterrichtsDaten> g_dialog;

// The position of the class lesson with the table ID `id` in lstUV, -1 for
// none.
int ClassLessonPosition(qint64 id) {
  const int pos = LessonPosition(KibDat.lstUV, id);
  return pos >= 0 && KibDat.lstUV[pos].Art == u'K' ? pos : -1;
}

const QString kGeaendert = u"Unterrichtsdaten wurden geändert - Speichern?"_s;

// The width a window needs to show `titel` whole in its title bar: the text
// in the window's font and the room of the bar's icon and buttons, which
// the window manager draws about a line high each.
int TitelBreite(const QString& titel, const QFont& schrift) {
  const QFontMetrics fm(schrift);
  return fm.horizontalAdvance(titel) + 6 * fm.height();
}

// An editable drop-down whose list shows the columns of a TDropDown; the
// field text is the first column.
QComboBox* NeuesDropDown(QWidget* parent, const QString& name) {
  QComboBox* c = TabellenDropDown(parent, {});
  c->setObjectName(name);
  return c;
}

// The "nicht gewählt" row is left out: an empty field says that.
void FuelleDropDown(QComboBox* c, const TDropDown& d) { FuelleTabellenDropDown(c, TabellenDropDownAus(d, true)); }

const ActionRow kAktionen[] = {
    {"Action_Speichern", "Speichern", "Ctrl+S", true, "Unterrichtsdaten speichern (Strg + S)"},
    {"Action_Schliessen", "Schließen", "Esc", true, "Dialog schließen und Unterrichtsdaten NICHT speichern (Esc)"},
};

}  // namespace

TfUnterrichtsDaten* FUnterrichtsDaten() { return g_dialog; }

TfUnterrichtsDaten::TfUnterrichtsDaten(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(u"fUnterrichtsDaten"_s);
  setWindowTitle(u"Unterricht bearbeiten"_s);
  setAttribute(Qt::WA_DeleteOnClose);
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }
  auto* lay = new QVBoxLayout(this);
  auto* leiste = new QToolBar(this);
  const WindowActions aktionen(this, kAktionen);
  aktionen.FillToolBar(leiste, {"Action_Speichern", "Action_Schliessen"});
  m_speichern = aktionen.Action(u"Action_Speichern"_s);
  m_schliessen = aktionen.Action(u"Action_Schliessen"_s);
  connect(m_speichern, &QAction::triggered, this, [this] { Speichern(); });
  connect(m_schliessen, &QAction::triggered, this, &QWidget::close);
  lay->addWidget(leiste);
  m_modus = new QLabel(this);
  m_modus->setObjectName(u"lblModus"_s);
  lay->addWidget(m_modus);

  auto* form = new QFormLayout;
  m_kursart = NeuesDropDown(this, u"cbKursart"_s);
  m_kursart->setToolTip(u"Unterrichtsfächer (Zenrol)"_s);
  form->addRow(u"Kursart"_s, m_kursart);
  auto lehrerZeile = [this, form](const QString& name, QComboBox*& feld, QToolButton*& knopf) {
    feld = NeuesDropDown(this, name);
    // Completes the typed code when the field is left (eventFilter).
    feld->installEventFilter(this);
    knopf = new QToolButton(this);
    knopf->setText(u"…"_s);
    knopf->setToolTip(u"Wähle Lehrkraft mit Lehrbefähigung"_s);
    auto* h = new QHBoxLayout;
    h->addWidget(feld, 1);
    h->addWidget(knopf);
    return h;
  };
  form->addRow(u"Lehrkraft"_s, lehrerZeile(u"cbLehrer"_s, m_lehrer, m_wahlLehrer));
  m_ws = new QSpinBox(this);
  m_ws->setRange(-1, 99);
  m_ws->setSpecialValueText(u" "_s);
  m_ws->setToolTip(u"Wochenstunden Lehrkraft"_s);
  form->addRow(u"Wochenstunden"_s, m_ws);
  form->addRow(u"Zusatzkraft"_s, lehrerZeile(u"cbZusatzkraft"_s, m_zusatz, m_wahlZusatz));
  m_zws = new QSpinBox(this);
  m_zws->setRange(-1, 99);
  m_zws->setSpecialValueText(u" "_s);
  m_zws->setToolTip(u"Wochenstunden Anteil Zusatzkraft"_s);
  form->addRow(u"Wochenstunden"_s, m_zws);
  // Hours of nobody would count in the cell and the sums: without an
  // additional teacher the field is greyed and its hours are not taken.
  connect(m_zusatz, &QComboBox::editTextChanged, this, [this] { ZusatzStundenFreigeben(); });
  m_zeugnis = new QCheckBox(u"Auf Zeugnis"_s, this);
  m_epochal = new QCheckBox(u"Epochal"_s, this);
  form->addRow(QString(), m_zeugnis);
  form->addRow(QString(), m_epochal);
  lay->addLayout(form);
  connect(m_wahlLehrer, &QToolButton::clicked, this, [this] { LehrerWaehlen(m_lehrer); });
  connect(m_wahlZusatz, &QToolButton::clicked, this, [this] { LehrerWaehlen(m_zusatz); });
}

void TfUnterrichtsDaten::FuelleAuswahllisten() {
  TDropDown kursarten;
  SetupKursartDropDown(kursarten);
  QStringList zeilen;
  for (auto it = KibDat.dicKursarten.cbegin(); it != KibDat.dicKursarten.cend(); ++it)
    AddKursartDropDownZeile(it.key(), zeilen, true);
  zeilen.sort(Qt::CaseInsensitive);
  zeilen.removeDuplicates();
  FillDropDown(kursarten, 2, zeilen);
  FuelleDropDown(m_kursart, kursarten);

  TDropDown lehrer;
  SetupLehrerDropDown(lehrer);
  zeilen.clear();
  m_lehrerCodes.clear();
  for (const tLehrer& l : KibDat.dicLehrer)
    zeilen.append(QStringList{l.Kuerzel, l.Nachname, l.Vorname, GetLehrerLehrbefByID(l.ID, u","_s, kAlleLehrbef, false),
                              l.Faecher}
                      .join(SpaltenTrenner));
  zeilen.sort(Qt::CaseInsensitive);
  for (const QString& z : zeilen) m_lehrerCodes.append(AuswahlZelle(z, 1));
  lehrer.Eintraege.clear();
  for (const QString& z : zeilen) {
    QStringList e;
    for (int c = 1; c <= 5; ++c) e.append(AuswahlZelle(z, c));
    lehrer.Eintraege.append(e);
  }
  FuelleDropDown(m_lehrer, lehrer);
  FuelleDropDown(m_zusatz, lehrer);
}

void TfUnterrichtsDaten::SetUnterricht(const tUnterricht& ud) {
  const bool klasse = ud.Art == u'K';
  if (klasse)
    m_modus->setText(u"Klassenunterricht"_s + (Mode == u'+' ? u" aufnehmen"_s : u" bearbeiten"_s));
  else
    m_modus->setText(u"Kursunterricht"_s);
  setWindowTitle(u"Unterricht: Klasse: "_s + ud.Klasse + u", Fach: "_s + GetFachKrzByID(ud.Fach_ID));
  SetzeDropDownText(m_kursart, ud.Kursart);
  SetzeDropDownText(m_lehrer, ud.Fachlehrer);
  SetzeDropDownText(m_zusatz, ud.Zusatzkraft);
  m_ws->setValue(ud.Wochenstunden);
  m_zws->setValue(ud.WochenstdZusatzkraft);
  m_zeugnis->setChecked(ud.AufZeugnis);
  m_epochal->setChecked(ud.VorherAbgeschl);
  for (QComboBox* c : {m_kursart, m_lehrer, m_zusatz}) {
    c->setEnabled(klasse);
    c->lineEdit()->setReadOnly(!klasse);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{m_ws, m_zeugnis, m_epochal}) w->setEnabled(klasse);
  ZusatzStundenFreigeben();
  m_speichern->setEnabled(klasse);
  m_wahlLehrer->setVisible(klasse);
  m_wahlZusatz->setVisible(klasse);
  if (isVisible()) BreiteFuerTitel();
}

void TfUnterrichtsDaten::ZusatzStundenFreigeben() {
  m_zws->setEnabled(UD.Art == u'K' && !m_zusatz->currentText().trimmed().isEmpty());
}

void TfUnterrichtsDaten::BreiteFuerTitel() {
  const QScreen* s = screen();
  if (!s || isMaximized() || isFullScreen()) return;
  const QRect area = s->availableGeometry();
  const QRect client = geometry(), frame = frameGeometry();
  const int rahmen = frame.width() - client.width();
  const int breite = std::min(TitelBreite(windowTitle(), font()), area.width() - rahmen);
  if (client.width() >= breite) return;
  QRect neu = client;
  neu.setWidth(breite);
  // The wider frame stays inside the screen.
  const int ueberRechts = neu.right() + (frame.right() - client.right()) - area.right();
  if (ueberRechts > 0) neu.moveLeft(std::max(area.left() + (client.left() - frame.left()), neu.left() - ueberRechts));
  setGeometry(neu);
}

void TfUnterrichtsDaten::GetUnterricht(tUnterricht& ud) const {
  ud.Kursart = m_kursart->currentText();
  ud.Fachlehrer = m_lehrer->currentText();
  ud.Zusatzkraft = m_zusatz->currentText();
  ud.Wochenstunden = m_ws->value();
  // No additional teacher, no additional hours.
  ud.WochenstdZusatzkraft = ud.Zusatzkraft.trimmed().isEmpty() ? -1 : m_zws->value();
  ud.AufZeugnis = m_zeugnis->isChecked();
  ud.VorherAbgeschl = m_epochal->isChecked();
}

bool TfUnterrichtsDaten::IsUnterrichtModified() const {
  tUnterricht f = UD;
  GetUnterricht(f);
  // Hours of nobody, which a lesson may have been stored with, are no change
  // the user made: looking at such a lesson asks nothing on closing.
  const bool zusatzStunden =
      f.WochenstdZusatzkraft != UD.WochenstdZusatzkraft && !(f.Zusatzkraft.isEmpty() && UD.Zusatzkraft.isEmpty());
  return f.Kursart != UD.Kursart || f.Fachlehrer != UD.Fachlehrer || f.Zusatzkraft != UD.Zusatzkraft ||
         f.Wochenstunden != UD.Wochenstunden || zusatzStunden || f.AufZeugnis != UD.AufZeugnis ||
         f.VorherAbgeschl != UD.VorherAbgeschl;
}

bool TfUnterrichtsDaten::Speichern(bool folgen) {
  TFUV* w = FUV();
  if (!w || UD.Art != u'K') return false;
  Vervollstaendigen(m_lehrer);
  Vervollstaendigen(m_zusatz);
  if (!IsUnterrichtModified()) return false;
  tUnterricht eingabe = UD;
  GetUnterricht(eingabe);
  if (eingabe.Kursart != UD.Kursart) {
    const QString allg = GetKursartAllgByKrz(eingabe.Kursart);
    if (!allg.isEmpty()) eingabe.KursartAllg = allg;
  }
  tUnterricht ud = eingabe;
  // The position may have moved since the lesson was handed over: the
  // table ID finds it again, and a lesson that is gone is not written over
  // another entry. Only the fields changed here go onto the lesson as the
  // list holds it now.
  if (Mode == u'e') {
    LstID = ClassLessonPosition(UD.ID);
    if (LstID < 0) {
      ShowTaskMessage(u"Kein Klassenunterricht - Bearbeitung nicht möglich"_s, mtError, mbOK);
      return false;
    }
    ud = ApplyLessonChanges(KibDat.lstUV[LstID], UD, eingabe);
  }
  m_speichert = true;
  const bool ok = SaveUnterricht2DB(*w, Mode, ud, true);
  m_speichert = false;
  if (!ok) {
    if (Mode != u'e') return false;
    // Another program changed or deleted the lesson meanwhile (reported).
    // A changed lesson is now the one loaded, and the input stays for the
    // user to look at or save again; a deleted one leaves the dialog to the
    // cell.
    LstID = ClassLessonPosition(UD.ID);
    if (LstID >= 0) {
      UD = KibDat.lstUV[LstID];
    } else {
      UD = eingabe;
      if (folgen) AktUnterrichtsFenster(*w);
    }
    return false;
  }
  if (Mode == u'+') {
    LstID = static_cast<int>(KibDat.lstUV.size()) - 1;
    Mode = u'e';
  }
  // The lesson as stored, with what another program changed in the fields
  // not changed here.
  UD = KibDat.lstUV[LstID];
  SetUnterricht(UD);
  if (folgen) AktUnterrichtsFenster(*w);
  return true;
}

void TfUnterrichtsDaten::FokusSetzen(int at) {
  QWidget* felder[] = {m_kursart, m_lehrer, m_ws, m_zusatz, m_zws, m_zeugnis, m_epochal};
  if (at >= 2 && at <= 8) felder[at - 2]->setFocus();
}

void TfUnterrichtsDaten::Vervollstaendigen(QComboBox* feld) const {
  if (!feld->isEnabled()) return;
  const QString text = VervollstaendigeKrz(feld->currentText().trimmed(), m_lehrerCodes);
  if (text != feld->currentText()) SetzeDropDownText(feld, text);
}

void TfUnterrichtsDaten::LehrerWaehlen(QComboBox* feld) {
  QString k = feld->currentText();
  if (WaehleLehrer(k, true, GetFachKrzByID(UD.Fach_ID))) SetzeDropDownText(feld, k);
}

bool TfUnterrichtsDaten::eventFilter(QObject* watched, QEvent* event) {
  if (IsFocusLeavingDropDown(watched, event)) {
    if (watched == m_lehrer) Vervollstaendigen(m_lehrer);
    if (watched == m_zusatz) Vervollstaendigen(m_zusatz);
  }
  return QWidget::eventFilter(watched, event);
}

void TfUnterrichtsDaten::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
    Speichern();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfUnterrichtsDaten::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FensterIstAusgerichtet) return;
  PlaceWindow(this, KibDat.UnterrichtsFenster, WindowKind::Dialog);
  // A width stored before, or the layout's own, may be too narrow for the
  // caption of this lesson.
  BreiteFuerTitel();
  FokusSetzen(AT);
  FensterIstAusgerichtet = true;
}

void TfUnterrichtsDaten::closeEvent(QCloseEvent* event) {
  if (UD.Art == u'K' && IsUnterrichtModified()) {
    const int r = ShowTaskMessage(kGeaendert, mtWarning, mbYes | mbNo | mbCancel);
    if (r == mrCancel || r == mrNone) {
      event->ignore();
      return;
    }
    if (r == mrYes) Speichern(false);
  }
  FormBoundsToFormular(KibDat.UnterrichtsFenster, this);
  event->accept();
}

void ShowUnterrichtsDialog(QChar mode, const tUnterricht& ud, int at) {
  TfUnterrichtsDaten* d = g_dialog;
  if (!d) {
    d = new TfUnterrichtsDaten;
    g_dialog = d;
    d->FuelleAuswahllisten();
  } else if (d->UD.Art == u'K' && d->IsUnterrichtModified()) {
    if (ShowTaskMessage(kGeaendert, mtWarning, mbYes | mbNo) == mrYes) d->Speichern(false);
  }
  d->Mode = mode;
  d->UD = ud;
  d->AT = at;
  d->LstID = -1;
  d->SetUnterricht(ud);
  d->show();
  if (d->FensterIstAusgerichtet) d->FokusSetzen(at);
}

void CloseUnterrichtsDialog() {
  if (TfUnterrichtsDaten* d = g_dialog) {
    d->close();
    delete g_dialog.data();
  }
}
