/*
 * Edits one Zenrol course in a tool-window form. The constructor builds four pick lists (course
 * types, subjects, teachers, year groups) from the global KibDat tables into table drop-downs,
 * then loads the course through ZenrolKursWerte. Werte reads the form back. For number fields the
 * user did not touch, it returns the loaded values, using m_geladen and m_gezeigt, which the
 * constructor records at the end. Speichern requires a known subject before it accepts.
 * ShowZenrolKursDialog then compares and copies the values into the course.
 */
#include "zenrol/gui/ZenrolCourseDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/CodeCompletion.h"
#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "platform/ModalRun.h"
#include "ui/PickDialogs.h"
#include "ui/TableDropDown.h"

using namespace Qt::StringLiterals;

namespace {

// Index order matters: the constructor selects by text and falls back to index 0, "keine".
const QStringList& FortschreibungsTexte() {
  static const QStringList t = {u"keine"_s, u"Komplett"_s, u"Nur Definition, Jg. beibehalten"_s,
                                u"Nur Definition, Jg. hochschreiben"_s};
  return t;
}

// The rows of a pick list (columns joined by SpaltenTrenner) under the
// drop-down's first entry, sorted.
void Zeilen(TDropDown& d, QStringList zeilen) {
  // zeilen is taken by value, so the sort does not touch the caller's list. Each row is split into
  // as many cells as the drop-down has columns, with AuswahlZelle counting from 1.
  std::sort(zeilen.begin(), zeilen.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& z : std::as_const(zeilen)) {
    QStringList eintrag;
    for (int c = 1; c <= d.Spalten.size(); ++c) eintrag.append(AuswahlZelle(z, c));
    d.Eintraege.append(eintrag);
  }
}

QComboBox* TabellenDropDown(QWidget* parent, const TDropDown& d) {
  return TabellenDropDown(parent, TabellenDropDownAus(d));
}

}  // namespace

TfZenrolKurs::TfZenrolKurs(const tZenrolKurs& kurs, QWidget* parent) : QDialog(parent) {
  setObjectName(u"fZenrolKurs"_s);
  setWindowTitle(u"Zenrol-Kurs bearbeiten"_s);
  setWindowFlag(Qt::Tool);

  TDropDown arten, faecher, lehrer, jahrgaenge;
  SetupKursartDropDown(arten);
  QStringList z;
  for (auto it = KibDat.dicKursarten.cbegin(); it != KibDat.dicKursarten.cend(); ++it)
    AddKursartDropDownZeile(it.key(), z, false);
  // Only the course-type rows are de-duplicated. The other lists are added as built.
  z.removeDuplicates();
  Zeilen(arten, z);
  SetupFachDropDown(faecher);
  z.clear();
  for (auto it = KibDat.dicFaecher.cbegin(); it != KibDat.dicFaecher.cend(); ++it) AddFachDropDownZeile(it.key(), z);
  Zeilen(faecher, z);
  SetupLehrerDropDown(lehrer);
  z.clear();
  for (const tLehrer& l : std::as_const(KibDat.dicLehrer)) {
    QStringList lehrbef;
    for (const tLehrerLehramtLehrbef& b : std::as_const(KibDat.lstLehrerLehramtLehrbef))
      if (b.Lehrer_ID == l.ID && !b.LehrbefKrz.isEmpty()) lehrbef << b.LehrbefKrz;
    // Teacher row cells: abbreviation, surname, first name, the teacher's non-empty
    // teaching-licence abbreviations joined by commas, and Faecher.
    z << QStringList{l.Kuerzel, l.Nachname, l.Vorname, lehrbef.join(u','), l.Faecher}.join(SpaltenTrenner);
  }
  Zeilen(lehrer, z);
  SetupJahrgangDropDown(jahrgaenge);
  z.clear();
  for (auto it = KibDat.dicJahrgaenge.cbegin(); it != KibDat.dicJahrgaenge.cend(); ++it)
    AddJahrgangDropDownZeile(it.key(), z);
  Zeilen(jahrgaenge, z);

  m_kurzBez = new QLineEdit(this);
  m_kursArt = TabellenDropDown(this, arten);
  m_fach = TabellenDropDown(this, faecher);
  m_zeugnisbez = new QLineEdit(this);
  m_lehrer = TabellenDropDown(this, lehrer);
  // The additional staff member picks from the same teacher list as the course leader.
  m_zusatz = TabellenDropDown(this, lehrer);
  m_fortschreibung = new QComboBox(this);
  m_fortschreibung->addItems(FortschreibungsTexte());
  m_asd = TabellenDropDown(this, jahrgaenge);
  m_jahrgaenge = new QLineEdit(this);
  // The filter catches double-clicks on this edit, see eventFilter.
  m_jahrgaenge->installEventFilter(this);
  m_wochenStd = new QSpinBox(this);
  m_wochenStd->setRange(-1, 99);
  m_wochenstdKL = new QDoubleSpinBox(this);
  m_wochenstdZK = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* d : {m_wochenstdKL, m_wochenstdZK}) {
    d->setDecimals(1);
    d->setSingleStep(0.5);
    d->setRange(0.0, 99.9);
  }
  m_sortierung = new QSpinBox(this);
  m_sortierung->setRange(0, 32000);

  const struct {
    QWidget* feld;
    QString label, hint;
  } felder[] = {
      {m_kurzBez, u"Kursbezeichnung"_s, u"Kursbezeichnung"_s},
      {m_kursArt, u"Kursart"_s, u"Kursart"_s},
      {m_fach, u"Fach"_s, u"Unterrichtsfach"_s},
      {m_zeugnisbez, u"Zeugnisbezeichnung"_s, u"Zeugnisbezeichnung"_s},
      {m_lehrer, u"Kursleiter"_s, u"Kursleiter"_s},
      {m_zusatz, u"Zusatzkraft"_s, u"Zusatzkraft für die Kursdurchführung"_s},
      {m_fortschreibung, u"Fortschreibungsart"_s, u"Fortschreibungsart"_s},
      {m_asd, u"ASD-Jahrgang"_s, u"ASD-Jahrgang"_s},
      {m_jahrgaenge, u"Jahrgänge"_s, u"Zuordnung zu mehreren Jahrgängen  (zum Auswählen Doppelklicken)"_s},
      {m_wochenStd, u"Wochenstunden"_s, u"Wochenstunden insgesamt"_s},
      {m_wochenstdKL, u"Wochenst. KL"_s, u"Wochenstunden Kursleiter"_s},
      {m_wochenstdZK, u"Wochenst. ZK"_s, u"Wochenstunden Anteil Zusatzkraft"_s},
      {m_sortierung, u"Sortierung"_s, u"Sortierung"_s},
  };
  auto* form = new QFormLayout;
  form->setHorizontalSpacing(4);
  for (const auto& f : felder) {
    f.feld->setToolTip(f.hint);
    form->addRow(f.label, f.feld);
  }

  m_speichern = new QPushButton(u"Speichern"_s, this);
  m_speichern->setToolTip(u"Dialog schließen und Kurs-Daten speichern"_s);
  m_speichern->setDefault(true);
  m_abbrechen = new QPushButton(u"Abbrechen"_s, this);
  m_abbrechen->setToolTip(u"Dialog schließen und Kurs-Daten NICHT speichern"_s);
  connect(m_speichern, &QPushButton::clicked, this, &TfZenrolKurs::Speichern);
  connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(m_speichern, QDialogButtonBox::AcceptRole);
  buttons->addButton(m_abbrechen, QDialogButtonBox::RejectRole);
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addWidget(buttons);

  // Leaving one of these four edits completes a typed abbreviation against the drop-down's codes.
  for (QComboBox* box : {m_kursArt, m_fach, m_lehrer, m_zusatz})
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [box] { Vervollstaendige(box); });

  const ZenrolCourseValues w = ZenrolKursWerte(kurs);
  m_kurzBez->setText(w.KurzBez);
  SetzeDropDownText(m_kursArt, w.KursartAllg);
  SetzeDropDownText(m_fach, w.FachKrz);
  m_zeugnisbez->setText(w.Zeugnisbez);
  SetzeDropDownText(m_lehrer, w.LehrerKrz);
  SetzeDropDownText(m_zusatz, w.Zusatzkraft);
  // A stored text not in the list gives indexOf -1, which becomes 0, "keine".
  m_fortschreibung->setCurrentIndex(std::max<int>(0, FortschreibungsTexte().indexOf(w.Fortschreibungsart)));
  SetzeDropDownText(m_asd, w.ASDJahrgang);
  m_jahrgaenge->setText(w.Jahrgaenge);
  // A stored number outside a field's range is shown as it is.
  auto zeige = [](auto* feld, auto wert) {
    if (wert < feld->minimum()) feld->setMinimum(wert);
    if (wert > feld->maximum()) feld->setMaximum(wert);
    feld->setValue(wert);
  };
  zeige(m_wochenStd, w.WochenStd);
  zeige(m_wochenstdKL, w.WochenstdKL);
  zeige(m_wochenstdZK, w.WochenstdZK);
  // Sortierung is clamped instead, so 40000 shows as 32000. Werte still returns 40000 if the field
  // is left alone.
  m_sortierung->setValue(std::clamp(w.Sortierung, 0, 32000));
  // Order matters: m_gezeigt is read while m_geoeffnet is still false, so it holds the raw shown
  // values. Setting m_geoeffnet first would make Werte compare against the default m_gezeigt.
  m_geladen = w;
  m_gezeigt = Werte();
  m_geoeffnet = true;
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }
}

TfZenrolKurs::~TfZenrolKurs() = default;

void TfZenrolKurs::Vervollstaendige(QComboBox* box) {
  // DropDownCodes lists the drop-down's codes, and the completed text replaces what was typed.
  SetzeDropDownText(box, VervollstaendigeKrz(box->currentText(), DropDownCodes(box)));
}

ZenrolCourseValues TfZenrolKurs::Werte() const {
  ZenrolCourseValues w;
  w.KurzBez = m_kurzBez->text();
  w.KursartAllg = m_kursArt->currentText();
  w.FachKrz = m_fach->currentText();
  w.Zeugnisbez = m_zeugnisbez->text();
  w.LehrerKrz = m_lehrer->currentText();
  w.Zusatzkraft = m_zusatz->currentText();
  w.Fortschreibungsart = m_fortschreibung->currentText();
  w.ASDJahrgang = m_asd->currentText();
  w.Jahrgaenge = m_jahrgaenge->text();
  w.WochenStd = m_wochenStd->value();
  w.WochenstdKL = m_wochenstdKL->value();
  w.WochenstdZK = m_wochenstdZK->value();
  w.Sortierung = m_sortierung->value();
  if (m_geoeffnet) {
    // A field the user left alone keeps the stored number exactly.
    auto behalte = [](auto& wert, const auto& gezeigt, const auto& geladen) {
      if (wert == gezeigt) wert = geladen;
    };
    behalte(w.WochenStd, m_gezeigt.WochenStd, m_geladen.WochenStd);
    behalte(w.WochenstdKL, m_gezeigt.WochenstdKL, m_geladen.WochenstdKL);
    behalte(w.WochenstdZK, m_gezeigt.WochenstdZK, m_geladen.WochenstdZK);
    behalte(w.Sortierung, m_gezeigt.Sortierung, m_geladen.Sortierung);
  }
  return w;
}

void TfZenrolKurs::Speichern() {
  // A course without a subject would carry Fach_ID -1 into Zenrol and,
  // through the transfer, into the members' grades.
  Vervollstaendige(m_fach);
  if (TrimText(m_fach->currentText()).isEmpty() || GetFachIDByKrz(m_fach->currentText()) <= 0) {
    ShowTaskDialog(u"Zenrol-Kurs"_s, u"Das Fach darf nicht leer bleiben"_s, u"Wählen Sie ein Fach!"_s, mtError, mbOK);
    m_fach->setFocus();
    return;
  }
  accept();
}

void TfZenrolKurs::JahrgaengeWaehlen() {
  QString liste = m_jahrgaenge->text();
  // WaehleJahrgaenge edits liste in place. The edit is updated only when it returns true.
  if (WaehleJahrgaenge(liste)) m_jahrgaenge->setText(liste);
}

bool TfZenrolKurs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_jahrgaenge && event->type() == QEvent::MouseButtonDblClick) {
    JahrgaengeWaehlen();
    // Returning true consumes the double-click, so the edit does not also handle it itself.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool ShowZenrolKursDialog(tZenrolKurs& kurs, bool& LDRelevant, QWidget* parent) {
  // Cleared first, so a cancelled dialog leaves it false.
  LDRelevant = false;
  TfZenrolKurs dialog(kurs, parent);
  if (kib::RunModal(dialog) != QDialog::Accepted) return false;
  const ZenrolCourseValues w = dialog.Werte();
  // The result is whether anything changed, not whether the user saved. Saving without changes
  // returns false, but the values are still copied into kurs.
  const bool geaendert = ZenrolKursGeaendert(w, kurs, LDRelevant);
  ZenrolKursUebernehmen(w, kurs);
  return geaendert;
}
