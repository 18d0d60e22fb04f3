/*
 * A dialog that picks a learning period of a school year and can delete that period's file. It
 * works on a copy of the given tZenroldaten. ZeigeLernabschnitte rebuilds the radio buttons from
 * that copy whenever the next-year box is clicked. ShowLernabschnittDialog writes the choice back
 * through SchreibeZurueck, and only when the dialog is accepted. The year shown is the following
 * year while the box is ticked, and m_aktSJ otherwise.
 */
#include "ui/LearningPeriodDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"
#include "platform/ModalRun.h"

namespace {

constexpr int kMaxAbschnitte = 4;  // AbschnittsBez holds four names

QString Gequotet(const QString& datei) { return QLatin1Char('\'') + datei + QLatin1Char('\''); }

// The planning file this program has open, or one that any Kibano holds
// locked. On Linux deleting it would succeed, and every later write would
// go into a file that no longer has a name.
bool IstGeoeffnet(const QString& datei) {
  const QString offen = KibDat.KibDBDateiname;
  if (!offen.isEmpty()) {
    // Both paths are compared in canonical form, so different spellings of the same file match; a
    // path that does not resolve never counts as the open file.
    const QString a = QFileInfo(datei).canonicalFilePath();
    if (!a.isEmpty() && a == QFileInfo(offen).canonicalFilePath()) return true;
  }
  return IsFileLocked(datei, QString(), false);
}

}  // namespace

TfLADef::TfLADef(const tZenroldaten& daten, QWidget* parent) : QDialog(parent), m_sd(daten) {
  setObjectName(QStringLiteral("fLADef"));
  setWindowTitle(QStringLiteral("Lernabschnitt festlegen"));

  if (m_sd.Schuljahr < 2000 || m_sd.Schuljahr > 2100) m_sd.Schuljahr = GetAktSchuljahr();
  m_folgeSJ = GetZenrolFolgeSchuljahr();
  // Without a valid Zenrol period there is no next school year to plan.
  const bool naechstes = m_sd.PlanungsModus && m_folgeSJ != -1;
  // In planning mode m_aktSJ starts at the following year; ZeigeLernabschnitte may later lower it
  // by one.
  m_aktSJ = naechstes ? m_folgeSJ : m_sd.Schuljahr;

  auto* werkzeuge = new QHBoxLayout;
  // Each tool button is parented to the dialog and added to the top row; the lambda returns it so
  // the constructor can keep the pointer.
  auto werkzeug = [this, werkzeuge](const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    werkzeuge->addWidget(b);
    return b;
  };
  m_bWaehlen = werkzeug(QString::fromUtf8("Wählen"), QString::fromUtf8("Lernabschnitt wählen"));
  m_bAbbrechen = werkzeug(QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"));
  m_bLoeschen = werkzeug(QString::fromUtf8("Löschen"), QString::fromUtf8("Lernabschnittsdatei löschen"));
  werkzeuge->addStretch(1);

  m_lSj = new QLabel(this);
  m_lSj->setTextFormat(Qt::PlainText);
  m_lSj->setObjectName(QStringLiteral("lSj"));
  QFont f = m_lSj->font();
  f.setBold(true);
  m_lSj->setFont(f);

  m_cbNSJ = new QCheckBox(QString::fromUtf8("Planung nächstes Schuljahr"), this);
  m_cbNSJ->setObjectName(QStringLiteral("cbNSJ"));
  m_cbNSJ->setToolTip(QString::fromUtf8("Planung des 1. Lernabschnitts des nächsten Schuljahres"));
  m_cbNSJ->setChecked(naechstes);
  // Without a following school year the box cannot be ticked.
  m_cbNSJ->setEnabled(m_folgeSJ != -1);

  m_aorgLA = new QGroupBox(QStringLiteral("Lernabschnitte"), this);
  m_aorgLA->setObjectName(QStringLiteral("aorgLA"));
  m_laLayout = new QVBoxLayout(m_aorgLA);
  m_gruppe = new QButtonGroup(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(werkzeuge);
  layout->addWidget(m_lSj);
  layout->addWidget(m_cbNSJ);
  layout->addWidget(m_aorgLA, 1);
  setMinimumWidth(340);

  connect(m_cbNSJ, &QCheckBox::clicked, this, &TfLADef::cbNSJClick);
  connect(m_gruppe, &QButtonGroup::idToggled, this, [this] { AktualisiereKnoepfe(); });
  connect(m_bWaehlen, &QToolButton::clicked, this, &TfLADef::BWaehlenClick);
  connect(m_bAbbrechen, &QToolButton::clicked, this, &QDialog::reject);
  connect(m_bLoeschen, &QToolButton::clicked, this, &TfLADef::BLoeschenClick);

  ZeigeLernabschnitte();
}

QRadioButton* TfLADef::LernabschnittButton(int index) const {
  return qobject_cast<QRadioButton*>(m_gruppe->button(index));
}

int TfLADef::GewaehlterIndex() const { return m_gruppe->checkedId(); }

int TfLADef::AngezeigtesSchuljahr() const { return m_cbNSJ->isChecked() ? m_folgeSJ : m_aktSJ; }

void TfLADef::ZeigeLernabschnitte() {
  // Buttons leave the group before they are deleted, so the ids 0..n-1 can be given to the new
  // ones.
  for (QAbstractButton* b : m_gruppe->buttons()) {
    m_gruppe->removeButton(b);
    delete b;
  }
  m_aorgLA->setEnabled(true);
  // The count is limited to the four names AbschnittsBez holds; a negative count shows no buttons.
  const int anzahl = std::clamp(m_sd.AnzahlAbschnitte, 0, kMaxAbschnitte);
  for (int i = 0; i < anzahl; ++i) {
    QString name = m_sd.AbschnittsBez[static_cast<std::size_t>(i)];
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a name, not a shortcut
    auto* b = new QRadioButton(QString::number(i + 1) + QStringLiteral(". Lernabschnitt: ") + name, m_aorgLA);
    // The id is the zero-based period index, so GewaehlterIndex() + 1 is the period number.
    m_gruppe->addButton(b, i);
    m_laLayout->addWidget(b);
  }
  // A period outside 1 .. n selects nothing: the user has to choose.
  if (m_sd.Abschnitt >= 1 && m_sd.Abschnitt <= anzahl) m_gruppe->button(m_sd.Abschnitt - 1)->setChecked(true);

  // Next-year planning always takes the first period and locks the group. Otherwise a m_aktSJ
  // equal to the following year steps back once. Example: in planning mode with following year
  // 2025, m_aktSJ is 2025; unticking the box lowers it to 2024, and later calls leave it there.
  if (m_cbNSJ->isChecked()) {
    if (anzahl > 0) m_gruppe->button(0)->setChecked(true);
    m_aorgLA->setEnabled(false);
  } else if (m_folgeSJ == m_aktSJ) {
    --m_aktSJ;
  }
  m_lSj->setText(QStringLiteral("Schuljahr: ") + GetSchuljahrText(AngezeigtesSchuljahr()));
  AktualisiereKnoepfe();
}

void TfLADef::AktualisiereKnoepfe() {
  // checkedId() is -1 with nothing checked, so both buttons stay disabled until a period is
  // chosen.
  const bool gewaehlt = GewaehlterIndex() >= 0;
  m_bWaehlen->setEnabled(gewaehlt);
  m_bLoeschen->setEnabled(gewaehlt);
}

void TfLADef::cbNSJClick() { ZeigeLernabschnitte(); }

void TfLADef::SchreibeZurueck(tZenroldaten& daten) const {
  daten.PlanungsModus = m_cbNSJ->isChecked();
  daten.Abschnitt = GewaehlterIndex() + 1;
  daten.Schuljahr = AngezeigtesSchuljahr();
}

void TfLADef::BWaehlenClick() {
  if (GewaehlterIndex() < 0) return;
  accept();
}

void TfLADef::BLoeschenClick() {
  if (GewaehlterIndex() < 0) return;
  // The file belongs to the year shown and the chosen period, so ticking the box changes which
  // file would be deleted.
  const QString datei = GetLernabschnittDateiname(AngezeigtesSchuljahr(), GewaehlterIndex() + 1);
  const QString text = QStringLiteral("Die Lernabschnittsdatei ") + Gequotet(datei);
  if (!QFileInfo::exists(datei)) {
    ShowTaskMessage(text + QStringLiteral(" existiert nicht"), mtError, mbOK);
    return;
  }
  if (IstGeoeffnet(datei)) {
    ShowTaskMessage(text + QString::fromUtf8(" ist geöffnet und kann nicht gelöscht werden!"), mtError, mbOK);
    return;
  }
  // Built by hand: a "~" in the path must not open the details part.
  kib::TaskDialogSpec frage;
  SetupTaskDialog(frage, QString::fromUtf8("Löschen"), QString::fromUtf8("Lernabschnittsdatei löschen"), mtConfirmation,
                  QString());
  frage.content = QStringLiteral("Lernabschnittsdatei ") + Gequotet(datei) + QString::fromUtf8(" löschen?");
  frage.buttons = MapDialogButtons(mbYes | mbNo | mbCancel);
  // A hasty Enter keeps the file.
  frage.defaultResult = mrNo;
  // Only "Yes" deletes; "No", "Cancel" and closing the question keep the file.
  if (kib::ExecTaskDialog(frage) != mrYes) return;
  if (QFile::remove(datei))
    ShowTaskMessage(text + QStringLiteral(" wurde gelöscht!"), mtInformation, mbOK);
  else
    ShowTaskMessage(text + QString::fromUtf8(" konnte nicht gelöscht werden!"), mtError, mbOK);
}

void TfLADef::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A disabled group gets no focus; otherwise the focus goes to the checked button or, with none
  // checked, to the first.
  if (!m_aorgLA->isEnabled()) return;
  QAbstractButton* ziel = m_gruppe->checkedButton();
  if (!ziel && !m_gruppe->buttons().isEmpty()) ziel = m_gruppe->buttons().first();
  if (ziel) ziel->setFocus();
}

bool ShowLernabschnittDialog(tZenroldaten& daten) {
  TfLADef dialog(daten, QApplication::activeWindow());
  // A rejected dialog leaves daten unchanged.
  if (kib::RunModal(dialog) != QDialog::Accepted) return false;
  dialog.SchreibeZurueck(daten);
  return true;
}
