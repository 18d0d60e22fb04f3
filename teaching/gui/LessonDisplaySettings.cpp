/*
 * A modal dialog that edits a copy of the teaching-assignment display settings: a group of two
 * radio buttons for the double-click mode and a column of check boxes, each tied by a pointer to
 * member to one bool field of tUVParameter. The copy kept in m_p is the baseline: Geaendert
 * compares the controls with it, and Uebernehmen writes the controls into a record. Every way out
 * ends in done, which asks about changed settings unless "Speichern" or F11 set m_ok first.
 * ShowUVParameterDialog runs the dialog and writes back only an accepted, changed result.
 */
#include "teaching/gui/LessonDisplaySettings.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/Messages.h"
#include "platform/ModalRun.h"

using namespace Qt::Literals::StringLiterals;

TFUVParameter::TFUVParameter(const tUVParameter& p, QWidget* parent) : QDialog(parent), m_p(p) {
  setObjectName(u"FUVParameter"_s);
  setWindowTitle(u"Unterrichtsverteilung: Einstellungen"_s);
  auto* lay = new QVBoxLayout(this);
  auto* leiste = new QToolBar(this);
  m_speichern = leiste->addAction(u"Speichern"_s);
  m_speichern->setToolTip(u"Dialog beenden - Einstellungen speichern"_s);
  m_abbrechen = leiste->addAction(u"Abbrechen"_s);
  m_abbrechen->setToolTip(u"Dialog abbrechen - Einstellungen NICHT speichern"_s);
  connect(m_speichern, &QAction::triggered, this, [this] {
    m_ok = true;
    accept();
  });
  connect(m_abbrechen, &QAction::triggered, this, &QDialog::reject);
  lay->addWidget(leiste);

  auto* allgemein = new QGroupBox(u"Allgemein"_s, this);
  auto* la = new QVBoxLayout(allgemein);
  auto* dk = new QGroupBox(u"Doppelklick"_s, allgemein);
  auto* ldk = new QVBoxLayout(dk);
  m_doppelKlick = new QButtonGroup(this);
  const QString items[] = {u"wählt Lehrkraft aus"_s, u"zeigt Bearbeitungsfenster an"_s};
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(items[i], dk);
    m_doppelKlick->addButton(r, i);
    ldk->addWidget(r);
  }
  // Any stored mode other than 1 checks button 0. A stored 2, for example, shows button 0, and
  // Geaendert then reports a change even though nothing was touched.
  if (QAbstractButton* b = m_doppelKlick->button(p.DoppelKlickModus == 1 ? 1 : 0)) b->setChecked(true);
  la->addWidget(dk);
  lay->addWidget(allgemein);

  auto* anzeige = new QGroupBox(u"Anzeige"_s, this);
  auto* lz = new QVBoxLayout(anzeige);
  // Each row pairs a caption and a tooltip with the record field it edits. A new row gets its
  // check box, its change test and its write-back through m_boxen, with no other code to change.
  const struct {
    QString caption;
    QString hint;
    bool tUVParameter::*feld;
  } boxen[] = {
      {u"Art"_s, u"Art anzeigen (K: Klassenunterricht / D: Differenziert (Kursgebunden)"_s, &tUVParameter::UVZeigeArt},
      {u"Kursart"_s, QString(), &tUVParameter::UVZeigeKursart},
      {u"Lehrkraft"_s, QString(), &tUVParameter::UVZeigeFachlehrer},
      {u"Zusatzlehrkraft"_s, QString(), &tUVParameter::UVZeigeZusatzlehrkraft},
      {u"Wochenstunden"_s, QString(), &tUVParameter::UVZeigeWochenstunden},
      {u"Wochenstd. Zus."_s, QString(), &tUVParameter::UVZeigeWochenstdZusatzlehrkraft},
      {u"Zenrol-Belegung"_s, QString(), &tUVParameter::ZeigeZenrolBelegung},
      {u"Kurse einblenden"_s, u"Kursgebundene Unterrichte einblenden"_s, &tUVParameter::KurseEinblenden},
  };
  for (const auto& b : boxen) {
    auto* c = new QCheckBox(b.caption, anzeige);
    c->setToolTip(b.hint);
    c->setChecked(p.*(b.feld));
    lz->addWidget(c);
    // m_boxen keeps the table order. It is the only link from a box to its field for Geaendert and
    // Uebernehmen.
    m_boxen.append({c, b.feld});
  }
  lay->addWidget(anzeige);
}

// Matches the exact caption text and returns the first hit. The captions in the table are all
// distinct.
QCheckBox* TFUVParameter::Box(const QString& caption) const {
  for (const auto& [c, feld] : m_boxen)
    if (c->text() == caption) return c;
  return nullptr;
}

bool TFUVParameter::Geaendert() const {
  // The constructor checks one radio button, so checkedId is 0 or 1 here and is compared with the
  // stored mode as it stands.
  if (m_doppelKlick->checkedId() != m_p.DoppelKlickModus) return true;
  for (const auto& [c, feld] : m_boxen)
    if (c->isChecked() != m_p.*feld) return true;
  return false;
}

void TFUVParameter::Uebernehmen(tUVParameter& p) const {
  // Only the double-click mode and the check-box fields are written; every other member of `p`
  // keeps its value.
  p.DoppelKlickModus = m_doppelKlick->checkedId();
  for (const auto& [c, feld] : m_boxen) p.*feld = c->isChecked();
}

void TFUVParameter::keyPressEvent(QKeyEvent* event) {
  // F11 without a modifier acts as "Speichern". With a modifier the key goes on to QDialog.
  if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
    m_ok = true;
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// accept, reject, Escape and the window's close button all end here.
void TFUVParameter::done(int r) {
  // Any other way out than OK asks about changed settings first.
  if (!m_ok && Geaendert()) {
    // Yes turns any exit into an acceptance. No turns it into a rejection, even when the exit was
    // an accept.
    if (ShowTaskMessage(u"Parameter wurden geändert - Daten speichern?"_s, mtWarning, mbYes | mbNo) == mrYes) {
      m_ok = true;
      r = QDialog::Accepted;
    } else {
      r = QDialog::Rejected;
    }
  }
  // Without m_ok even an unchanged accept becomes Rejected. Only the save action, F11 or a Yes in
  // the prompt can accept.
  if (!m_ok) r = QDialog::Rejected;
  QDialog::done(r);
}

bool ShowUVParameterDialog(tUVParameter& p) {
  TFUVParameter d(p);
  const bool ok = kib::RunModal(d) == QDialog::Accepted;
  // An acceptance without a change also returns false and leaves `p` untouched.
  if (!ok || !d.Geaendert()) return false;
  d.Uebernehmen(p);
  return true;
}
