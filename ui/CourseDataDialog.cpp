/*
 * Edits one course record in a modal form. KursDatenWerte copies the record into a plain value
 * struct, the TfKursDaten constructor fills the controls from it, Werte reads them back, and
 * ShowKursDatenDialog compares with KursDatenGeaendert before writing with KursDatenUebernehmen.
 * The carry-forward kind travels as its display text between record and combo box and is mapped
 * back to its code on compare and write. The constructor keeps the stored numbers and the numbers
 * the fields showed, so untouched fields give back the exact stored value. Code drop-downs
 * complete a typed prefix when editing ends, and a double click on the year-groups field opens a
 * chooser.
 */
#include "ui/CourseDataDialog.h"

#include <QCheckBox>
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

#include "core/base/CodeCompletion.h"
#include "core/base/NumberDateUtils.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "platform/ModalRun.h"
#include "ui/PickDialogs.h"
#include "ui/TableDropDown.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The list order is the combo's index order; texts are matched by indexOf, so a text not in the
// list falls back to index 0.
const QStringList& FortschreibungsTexte() {
  static const QStringList t = {QStringLiteral("keine"), QStringLiteral("Komplett"),
                                QStringLiteral("Nur Definition, Jg. beibehalten"),
                                QStringLiteral("Nur Definition, Jg. hochschreiben")};
  return t;
}

}  // namespace

// Fach_ID and Jahrgang_ID are not copied; KursDatenUebernehmen derives them again from the codes.
TKursDatenWerte KursDatenWerte(const tKursDaten& k) {
  TKursDatenWerte w;
  w.KurzBez = k.KurzBez;
  w.FachKrz = k.FachKrz;
  w.ZeugnisBez = k.ZeugnisBez;
  w.LehrerKrz = k.LehrerKrz;
  w.Zusatzkraft = k.Zusatzkraft;
  w.KursArt = k.KursArt;
  w.Fortschreibungsart = GetFortschreibungsartBezByKrz(k.FortschreibungsArt);
  w.ASDJahrgang = k.ASDJahrgang;
  w.Jahrgaenge = k.Jahrgaenge;
  w.WochenStd = k.WochenStd;
  w.WochenstdKL = k.WochenstdKL;
  w.WochenstdZK = k.WochenstdZK;
  w.Min = k.Min;
  w.Max = k.Max;
  w.Sortierung = k.Sortierung;
  w.AufZeugnis = k.AufZeugnis;
  return w;
}

// Fortschreibungsart is compared as a code after mapping the text back, so an unchanged course
// counts as unchanged only if the code-to-text-to-code round trip gives the same code.
bool KursDatenGeaendert(const TKursDatenWerte& w, const tKursDaten& k) {
  return w.KursArt != k.KursArt || w.AufZeugnis != k.AufZeugnis || w.FachKrz != k.FachKrz ||
         w.LehrerKrz != k.LehrerKrz || w.Zusatzkraft != k.Zusatzkraft || w.WochenStd != k.WochenStd ||
         w.Sortierung != k.Sortierung || w.KurzBez != k.KurzBez || w.ZeugnisBez != k.ZeugnisBez ||
         GetFortschreibungsartKrzByBez(w.Fortschreibungsart) != k.FortschreibungsArt || w.Min != k.Min ||
         w.Max != k.Max || w.ASDJahrgang != k.ASDJahrgang || w.Jahrgaenge != k.Jahrgaenge ||
         !EqualAtOneDecimal(w.WochenstdKL, k.WochenstdKL) || !EqualAtOneDecimal(w.WochenstdZK, k.WochenstdZK);
}

void KursDatenUebernehmen(const TKursDatenWerte& w, tKursDaten& k) {
  k.KurzBez = w.KurzBez;
  k.FachKrz = w.FachKrz;
  k.ZeugnisBez = w.ZeugnisBez;
  k.LehrerKrz = w.LehrerKrz;
  k.Zusatzkraft = w.Zusatzkraft;
  k.KursArt = w.KursArt;
  k.FortschreibungsArt = GetFortschreibungsartKrzByBez(w.Fortschreibungsart);
  k.ASDJahrgang = w.ASDJahrgang;
  k.Jahrgaenge = w.Jahrgaenge;
  k.WochenStd = w.WochenStd;
  k.WochenstdKL = w.WochenstdKL;
  k.WochenstdZK = w.WochenstdZK;
  k.Min = w.Min;
  k.Max = w.Max;
  k.Sortierung = w.Sortierung;
  k.AufZeugnis = w.AufZeugnis;
  // This must follow the assignments above, because the IDs are looked up from the course's new
  // codes, not from the values struct.
  k.Fach_ID = GetFachIDByKrz(k.FachKrz);
  k.Jahrgang_ID = GetJahrgangIDByASD(k.ASDJahrgang);
}

TfKursDaten::TfKursDaten(const tKursDaten& kurs, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fKursDaten"));
  setWindowTitle(QStringLiteral("Kursdaten bearbeiten"));
  setToolTip(QStringLiteral("Kursdaten bearbeiten"));
  auto* form = new QFormLayout;

  // Each inner list is one drop-down row, with the code first; the code column is what the box's
  // text holds.
  QList<QStringList> faecher, lehrer, arten, jahrgaenge;
  QList<tFach> fl = KibDat.dicFaecher.values();
  // Sorted by code so that the rows and completion run in code order.
  std::sort(fl.begin(), fl.end(), [](const tFach& a, const tFach& b) { return a.FachKrz < b.FachKrz; });
  for (const tFach& f : fl) faecher << QStringList{f.FachKrz, f.StatistikKrz, f.Bezeichnung};
  QList<tLehrer> ll = KibDat.dicLehrer.values();
  std::sort(ll.begin(), ll.end(), [](const tLehrer& a, const tLehrer& b) { return a.Kuerzel < b.Kuerzel; });
  for (const tLehrer& l : ll) lehrer << QStringList{l.Kuerzel, l.Nachname + QStringLiteral(", ") + l.Vorname};
  QList<tKursArt> al = KibDat.dicKursarten.values();
  std::sort(al.begin(), al.end(), [](const tKursArt& a, const tKursArt& b) { return a.Kursart < b.Kursart; });
  for (const tKursArt& a : al) arten << QStringList{a.Kursart, a.Bezeichnung};
  for (const tJahrgang& j : std::as_const(KibDat.dicJahrgaenge))
    jahrgaenge << QStringList{j.ASDJahrgang, j.ASDBezeichnung};
  // QStringList compares element by element, so this sorts by ASD code first and by name only on
  // equal codes.
  std::sort(jahrgaenge.begin(), jahrgaenge.end());

  m_kurzBez = new QLineEdit(this);
  m_fach = TabellenDropDown(this, {.Kopf = {"Int.", "Stat.", "Bezeichnung"}, .Zeilen = faecher});
  m_zeugnisBez = new QLineEdit(this);
  m_lehrer = TabellenDropDown(this, {.Kopf = {"Ken.", "Name"}, .Zeilen = lehrer});
  // Kursleitung and Zusatzkraft share the same teacher rows.
  m_zusatz = TabellenDropDown(this, {.Kopf = {"Ken.", "Name"}, .Zeilen = lehrer});
  m_kursArt = TabellenDropDown(this, {.Kopf = {"Kursart", "Bezeichnung"}, .Zeilen = arten});
  // A plain combo whose index lines up with FortschreibungsTexte, not a table drop-down.
  m_fortschreibung = new QComboBox(this);
  m_fortschreibung->addItems(FortschreibungsTexte());
  m_asd = TabellenDropDown(this, {.Kopf = {"Ken.", "Bezeichnung"}, .Zeilen = jahrgaenge});
  m_jahrgaenge = new QLineEdit(this);
  // Read-only: the text changes only through the chooser, which the event filter opens on a double
  // click.
  m_jahrgaenge->setReadOnly(true);
  m_jahrgaenge->setToolTip(U("Doppelklick: Jahrgänge wählen"));
  m_jahrgaenge->installEventFilter(this);
  m_wochenStd = new QSpinBox(this);
  // -1 is the minimum, so it is the value that shows the special blank text.
  m_wochenStd->setRange(-1, 99);
  m_wochenstdKL = new QDoubleSpinBox(this);
  m_wochenstdZK = new QDoubleSpinBox(this);
  for (QDoubleSpinBox* d : {m_wochenstdKL, m_wochenstdZK}) {
    d->setDecimals(1);
    d->setSingleStep(0.1);
    // One decimal with a 0.1 step; a value is rounded to one decimal when set.
    d->setRange(0.0, 99.9);
  }
  m_min = new QSpinBox(this);
  m_max = new QSpinBox(this);
  m_min->setRange(-1, 9999);
  m_max->setRange(-1, 9999);
  m_sortierung = new QSpinBox(this);
  m_sortierung->setRange(-1, 32000);
  // An empty number of the table reads as -1: shown empty and kept, so
  // opening and saving a course changes nothing.
  for (QSpinBox* b : {m_wochenStd, m_min, m_max, m_sortierung}) b->setSpecialValueText(QStringLiteral(" "));
  m_aufZeugnis = new QCheckBox(QStringLiteral("Auf Zeugnis"), this);

  form->addRow(QStringLiteral("Kursbezeichnung"), m_kurzBez);
  form->addRow(QStringLiteral("Fach"), m_fach);
  form->addRow(QStringLiteral("Zeugnisbezeichnung"), m_zeugnisBez);
  form->addRow(QStringLiteral("Kursleitung"), m_lehrer);
  form->addRow(QStringLiteral("Zusatzkraft"), m_zusatz);
  form->addRow(QStringLiteral("Kursart"), m_kursArt);
  form->addRow(QStringLiteral("Fortschreibungsart"), m_fortschreibung);
  form->addRow(QStringLiteral("ASD-Jahrgang"), m_asd);
  form->addRow(U("Jahrgänge"), m_jahrgaenge);
  form->addRow(QStringLiteral("Wochenstunden"), m_wochenStd);
  form->addRow(QStringLiteral("Wochenst. KL"), m_wochenstdKL);
  form->addRow(QStringLiteral("Wochenst. ZK"), m_wochenstdZK);
  form->addRow(QStringLiteral("min."), m_min);
  form->addRow(QStringLiteral("max."), m_max);
  form->addRow(QStringLiteral("Sortierung"), m_sortierung);
  form->addRow(QString(), m_aufZeugnis);
  form->setHorizontalSpacing(4);

  m_speichern = new QPushButton(QStringLiteral("Speichern"), this);
  m_speichern->setToolTip(U("Dialog schließen und Kurs-Daten speichern"));
  m_speichern->setDefault(true);
  m_abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  m_abbrechen->setToolTip(U("Dialog schließen und Kurs-Daten NICHT speichern"));
  connect(m_speichern, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(m_speichern, QDialogButtonBox::AcceptRole);
  buttons->addButton(m_abbrechen, QDialogButtonBox::RejectRole);

  auto* lay = new QVBoxLayout(this);
  lay->addLayout(form);
  lay->addWidget(buttons);

  // QComboBox::lineEdit() is null for a non-editable combo, so these boxes must be editable. The
  // lambda captures only the box, since Vervollstaendige is static.
  for (QComboBox* box : {m_fach, m_kursArt, m_lehrer, m_zusatz})
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [box] { Vervollstaendige(box); });

  const TKursDatenWerte w = KursDatenWerte(kurs);
  m_kurzBez->setText(w.KurzBez);
  SetzeDropDownText(m_fach, w.FachKrz);
  m_zeugnisBez->setText(w.ZeugnisBez);
  SetzeDropDownText(m_lehrer, w.LehrerKrz);
  SetzeDropDownText(m_zusatz, w.Zusatzkraft);
  SetzeDropDownText(m_kursArt, w.KursArt);
  // indexOf gives -1 for an unknown text; the clamp turns that into index 0, the first entry.
  m_fortschreibung->setCurrentIndex(std::max<int>(0, FortschreibungsTexte().indexOf(w.Fortschreibungsart)));
  SetzeDropDownText(m_asd, w.ASDJahrgang);
  m_jahrgaenge->setText(w.Jahrgaenge);
  // A stored number outside a field's range is shown as it is: the range
  // grows to hold it rather than the field changing it.
  auto zeige = [](auto* feld, auto wert) {
    if (wert < feld->minimum()) feld->setMinimum(wert);
    if (wert > feld->maximum()) feld->setMaximum(wert);
    feld->setValue(wert);
  };
  // For example, a stored Sortierung of 40000 raises the maximum from 32000 to 40000 and shows
  // 40000.
  zeige(m_wochenStd, w.WochenStd);
  zeige(m_wochenstdKL, w.WochenstdKL);
  zeige(m_wochenstdZK, w.WochenstdZK);
  zeige(m_min, w.Min);
  zeige(m_max, w.Max);
  zeige(m_sortierung, w.Sortierung);
  m_aufZeugnis->setChecked(w.AufZeugnis);
  // m_gezeigt is read while m_geoeffnet is still false, so it holds the raw field values. For
  // example, a stored WochenstdKL of 2.24 appears as 2.2, so m_gezeigt holds 2.2 and m_geladen
  // 2.24.
  m_geladen = w;
  m_gezeigt = Werte();
  m_geoeffnet = true;
  // The user's screen font, as in the grids.
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }
}

TfKursDaten::~TfKursDaten() = default;

// The typed text is completed against the codes in the box's rows, and the result becomes the
// box's text.
void TfKursDaten::Vervollstaendige(QComboBox* box) {
  const QString code = VervollstaendigeKrz(box->currentText(), DropDownCodes(box));
  SetzeDropDownText(box, code);
}

// Text fields are read as they stand; only the numbers are restored below.
TKursDatenWerte TfKursDaten::Werte() const {
  TKursDatenWerte w;
  w.KurzBez = m_kurzBez->text();
  w.FachKrz = m_fach->currentText();
  w.ZeugnisBez = m_zeugnisBez->text();
  w.LehrerKrz = m_lehrer->currentText();
  w.Zusatzkraft = m_zusatz->currentText();
  w.KursArt = m_kursArt->currentText();
  w.Fortschreibungsart = m_fortschreibung->currentText();
  w.ASDJahrgang = m_asd->currentText();
  w.Jahrgaenge = m_jahrgaenge->text();
  w.WochenStd = m_wochenStd->value();
  w.WochenstdKL = m_wochenstdKL->value();
  w.WochenstdZK = m_wochenstdZK->value();
  w.Min = m_min->value();
  w.Max = m_max->value();
  w.Sortierung = m_sortierung->value();
  w.AufZeugnis = m_aufZeugnis->isChecked();
  // A field the user left alone keeps the stored number exactly (a field
  // rounds to its decimals).
  if (m_geoeffnet) {
    auto behalte = [](auto& wert, const auto& gezeigt, const auto& geladen) {
      if (wert == gezeigt) wert = geladen;
    };
    behalte(w.WochenStd, m_gezeigt.WochenStd, m_geladen.WochenStd);
    behalte(w.WochenstdKL, m_gezeigt.WochenstdKL, m_geladen.WochenstdKL);
    behalte(w.WochenstdZK, m_gezeigt.WochenstdZK, m_geladen.WochenstdZK);
    behalte(w.Min, m_gezeigt.Min, m_geladen.Min);
    behalte(w.Max, m_gezeigt.Max, m_geladen.Max);
    behalte(w.Sortierung, m_gezeigt.Sortierung, m_geladen.Sortierung);
  }
  return w;
}

// The chooser works on a copy; the field changes only when it returns true, so cancelling keeps
// the old text.
void TfKursDaten::JahrgaengeWaehlen() {
  QString liste = m_jahrgaenge->text();
  if (WaehleJahrgaenge(liste)) m_jahrgaenge->setText(liste);
}

// Returning true consumes the double click, so the line edit itself does not handle it; all other
// events go to the base class.
bool TfKursDaten::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_jahrgaenge && event->type() == QEvent::MouseButtonDblClick) {
    JahrgaengeWaehlen();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool ShowKursDatenDialog(tKursDaten& kurs) {
  TfKursDaten dialog(kurs);
  if (kib::RunModal(dialog) != QDialog::Accepted) return false;
  const TKursDatenWerte w = dialog.Werte();
  // The difference must be taken before writing back: once KursDatenUebernehmen has run, the
  // comparison would always find the values equal.
  const bool geaendert = KursDatenGeaendert(w, kurs);
  KursDatenUebernehmen(w, kurs);
  return geaendert;
}
