/*
 * Lets the user configure how the Zenrol database is reached and, depending on the flags, the
 * KibAdmin password and the three internal users, all on a copy of the passed admin data. The
 * constructor builds the group boxes, fills them from the copy and then connects the signals, so
 * loading the values fires no slots. ZugriffTypGeaendert and DateiPruefen keep the file label, the
 * picker settings, the missing-file warning and the database-user box in step with the combo box
 * and the file edit. When the dialog closes, done runs the password policy and the save question.
 * Ergebnis and GewaehlterZugriff then merge the controls back over the copy.
 */
#include "zenrol/gui/ZenrolAccessDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "core/base/Messages.h"
#include "core/base/TextUtils.h"
#include "core/settings/PasswordHashes.h"
#include "core/settings/PasswordPolicy.h"
#include "core/settings/ZenrolFolders.h"
#include "core/state/KibDat.h"
#include "platform/ModalRun.h"
#include "ui/FileQuestion.h"
#include "zenrol/ZenrolDBUtils.h"

using namespace Qt::StringLiterals;

namespace {

const QString kAdmin = u"KibAdmin"_s;
// Fixed heights for the three layouts and for the access box. The constructor picks one of the
// first three by which parts are shown.
constexpr int kHoeheOhne = 326;
constexpr int kHoeheAdminPW = 430;
constexpr int kHoeheIntBen = 700;
constexpr int kHoeheZugriff = 137;

// A typed password replaces the stored hash; an empty edit keeps it.
QString NeuerHash(const QLineEdit* edit, const QString& bisher) {
  // For example, "abc" typed gives HashPassword("abc"), and an empty edit returns bisher
  // unchanged. This is why edits may start empty even though the stored value is a hash.
  return edit->text().isEmpty() ? bisher : HashPassword(edit->text());
}

}  // namespace

TFZenrolZugriff::TFZenrolZugriff(const tAdmindaten& admin, bool mitAdminPW, bool mitIntBen, QWidget* parent)
    : QDialog(parent), m_ad(admin), m_mitAdminPW(mitAdminPW), m_mitIntBen(mitIntBen) {
  setObjectName(u"TFZenrolZugriff"_s);
  setWindowTitle(u"Zenrol-Zugriff konfigurieren"_s);
  // Opening combo index, 1 for MDB and 0 for anything else. IstGeaendert compares the current
  // index against it.
  m_ztBak = m_ad.ZenrolZugriff.ZugriffTyp == ztMDB ? 1 : 0;
  if (!KibDat.Parameter.BildschirmFont.isEmpty()) {
    QFont f = font();
    f.setFamily(KibDat.Parameter.BildschirmFont);
    setFont(f);
  }

  // Access mode and file.
  m_gbZugriff = new QGroupBox(u"Zenrol-Zugriff"_s, this);
  m_gbZugriff->setToolTip(u"Zenrol-Zugriff festlegen"_s);
  auto* gz = new QGridLayout(m_gbZugriff);
  auto* lTyp = new QLabel(u"Zenrol-Zugriff"_s, m_gbZugriff);
  m_typ = new QComboBox(m_gbZugriff);
  m_typ->setObjectName(u"acbZugriffTyp"_s);
  m_typ->setToolTip(u"Zenrol-Zugriff auswählen"_s);
  m_typ->addItems({u"Zenrol UDL-Datei (*.udl)"_s, u"Zenrol MDB-Datei (*.mdb)"_s});
  lTyp->setBuddy(m_typ);
  m_dateiLabel = new QLabel(m_gbZugriff);
  m_datei = new QLineEdit(m_gbZugriff);
  m_datei->setObjectName(u"afnDBDateiname"_s);
  m_datei->setToolTip(u"MS-Datenbankverknüpfungsdatei für Zenrol-Datenbank festlegen"_s);
  m_dateiLabel->setBuddy(m_datei);
  m_dateiKnopf = new QToolButton(m_gbZugriff);
  m_dateiKnopf->setText(u"..."_s);
  gz->addWidget(lTyp, 0, 0);
  gz->addWidget(m_typ, 0, 1, 1, 2);
  gz->addWidget(m_dateiLabel, 1, 0);
  gz->addWidget(m_datei, 1, 1);
  gz->addWidget(m_dateiKnopf, 1, 2);
  // A configured file that is missing now keeps its name in the edit; this
  // line says so, so the user can mount the drive instead of losing the path.
  m_dateiFehlt = new QLabel(m_gbZugriff);
  m_dateiFehlt->setObjectName(u"lbDateiFehlt"_s);
  m_dateiFehlt->setTextFormat(Qt::PlainText);
  m_dateiFehlt->setWordWrap(true);
  m_dateiFehlt->setStyleSheet(u"color: #b00000"_s);
  gz->addWidget(m_dateiFehlt, 2, 0, 1, 3);
  // Fixed height so the box does not grow or shrink when the warning line appears or disappears.
  m_gbZugriff->setFixedHeight(kHoeheZugriff);

  // Database user of a data-link source.
  m_gbDBUser = new QGroupBox(u"Datenbankbenutzer"_s, this);
  auto* gu = new QGridLayout(m_gbDBUser);
  gu->addWidget(new QLabel(u"Datenbankbenutzer"_s, m_gbDBUser), 0, 0);
  m_dbBN = new QLineEdit(m_gbDBUser);
  m_dbBN->setObjectName(u"aeDBUserBN"_s);
  m_dbBN->setToolTip(u"Name des Datenbankbenutzers"_s);
  gu->addWidget(m_dbBN, 0, 1);
  m_dbPW = Passwortfeld(u"Kennwort des Datenbankbenutzers "_s, m_gbDBUser, gu, 1);
  m_dbPW->setObjectName(u"aeDBUserPW"_s);
  // The database server's password is never typed into a Kibano sign-in, so
  // it keeps whatever length the server allows.
  m_dbPW->setMaxLength(32767);

  // Administrator and internal users.
  m_gbBenutzerdaten = new QGroupBox(u"Benutzerdaten"_s, this);
  m_gbBenutzerdaten->setToolTip(u"Kennwort für den Programmadministrator festlegen"_s);
  auto* vb = new QVBoxLayout(m_gbBenutzerdaten);
  m_gbAdminPW = new QGroupBox(kAdmin, m_gbBenutzerdaten);
  m_gbAdminPW->setToolTip(u"Kennwort des Programmadministrators"_s);
  auto* ga = new QGridLayout(m_gbAdminPW);
  m_adminPW = Passwortfeld(u"Kennwort des Programmadministrators"_s, m_gbAdminPW, ga, 0);
  m_adminPW->setObjectName(u"aeAdminPW"_s);
  vb->addWidget(m_gbAdminPW);
  // Each of the three users gets a name edit, a password edit with its show box, and a UV check
  // box. They sit in the arrays at index i, which the 1-based accessors shift by one.
  for (int i = 0; i < 3; ++i) {
    const QString nr = QString::number(i + 1);
    auto* gb = new QGroupBox(u"Benutzer "_s + nr, m_gbBenutzerdaten);
    auto* g = new QGridLayout(gb);
    g->addWidget(new QLabel(u"Name"_s, gb), 0, 0);
    m_bn[size_t(i)] = new QLineEdit(gb);
    m_bn[size_t(i)]->setObjectName(u"aeBN"_s + nr);
    m_bn[size_t(i)]->setMaxLength(kPasswordMaxLength);  // the sign-in form takes no longer name
    m_bn[size_t(i)]->setToolTip(u"Benutzername  des "_s + nr + u". Benutzers"_s);
    g->addWidget(m_bn[size_t(i)], 0, 1);
    m_pw[size_t(i)] = Passwortfeld(u"Kennwort  des "_s + nr + u". Benutzers"_s, gb, g, 1);
    m_pw[size_t(i)]->setObjectName(u"aePW"_s + nr);
    m_uv[size_t(i)] = new QCheckBox(u"UV"_s, gb);
    m_uv[size_t(i)]->setObjectName(u"aocbBN"_s + nr + u"UV"_s);
    m_uv[size_t(i)]->setToolTip(u"Benutzer darf UV bearbeiten"_s);
    g->addWidget(m_uv[size_t(i)], 0, 3);
    m_gbBenutzer[size_t(i)] = gb;
    vb->addWidget(gb);
  }

  m_testen = new QPushButton(u"Verbindung testen"_s, this);
  m_testen->setObjectName(u"agb_VerbindungTesten"_s);
  m_testen->setToolTip(u"Es wird versucht eine Verbindung zu der Zenrol Datenbank herzustellen ..."_s);
  m_testen->setAutoDefault(false);
  m_speichern = new QPushButton(u"Speichern"_s, this);
  m_speichern->setObjectName(u"agb_Speichern"_s);
  m_speichern->setToolTip(u"Dialog beenden - Einstellungen speichern"_s);
  m_speichern->setDefault(true);
  m_abbrechen = new QPushButton(u"Abbrechen"_s, this);
  m_abbrechen->setObjectName(u"agb_Abbrechen"_s);
  m_abbrechen->setToolTip(u"Dialog abbrechen - Einstellungen NICHT speichern"_s);
  m_abbrechen->setAutoDefault(false);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addWidget(m_testen);
  knoepfe->addStretch();
  knoepfe->addWidget(m_speichern);
  knoepfe->addWidget(m_abbrechen);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_gbZugriff);
  layout->addWidget(m_gbDBUser);
  layout->addWidget(m_gbBenutzerdaten);
  layout->addStretch();
  layout->addLayout(knoepfe);

  // Which parts are shown, and the window height that goes with them.
  m_gbAdminPW->setVisible(m_mitAdminPW);
  for (QGroupBox* gb : m_gbBenutzer) gb->setVisible(m_mitIntBen);
  m_gbBenutzerdaten->setVisible(m_mitAdminPW || m_mitIntBen);
  // For example, mitIntBen true gives 700 whatever mitAdminPW is, mitAdminPW alone gives 430, and
  // neither gives 326.
  const int hoehe = m_mitIntBen ? kHoeheIntBen : m_mitAdminPW ? kHoeheAdminPW : kHoeheOhne;
  setFixedSize(520, hoehe);

  // Values of the copy; passwords stay empty (see the header).
  m_typ->setCurrentIndex(m_ztBak);
  m_datei->setText(m_ad.ZenrolZugriff.DBDateiname);
  m_dbBN->setText(m_ad.ZenrolZugriff.DBUser.B_LoginName);
  for (int i = 0; i < 3; ++i) {
    m_bn[size_t(i)]->setText(m_ad.IntBenutzer[size_t(i)].BN);
    m_uv[size_t(i)]->setChecked(m_ad.IntBenutzer[size_t(i)].UV);
  }
  // Called by hand because the combo signal is not connected yet. It may clear a file name of the
  // wrong kind and mark it modified. The setModified(false) that follows makes the opening state
  // count as unchanged for IstGeaendert.
  ZugriffTypGeaendert();
  m_datei->setModified(false);

  // Shows the missing-file warning for the loaded name before the first textChanged connection
  // exists.
  DateiPruefen();
  connect(m_datei, &QLineEdit::textChanged, this, &TFZenrolZugriff::DateiPruefen);
  connect(m_typ, &QComboBox::currentIndexChanged, this, &TFZenrolZugriff::ZugriffTypGeaendert);
  connect(m_dateiKnopf, &QToolButton::clicked, this, &TFZenrolZugriff::DateiWaehlen);
  connect(m_testen, &QPushButton::clicked, this, &TFZenrolZugriff::VerbindungTesten);
  connect(m_speichern, &QPushButton::clicked, this, &QDialog::accept);
  // Cancel goes straight to done(mrAbbruch), which skips the policy check and the save question.
  // Esc and closing the window go through reject with a different result.
  connect(m_abbrechen, &QPushButton::clicked, this, [this] { done(mrAbbruch); });
}

// Adds a label, a masked edit and a "Zeige Passw." box in the given grid row, and records the
// edit/box pair in m_zeige so ZeigePasswort can find it. The edit is the context object of the
// connection, so the lambda is dropped together with the edit.
QLineEdit* TFZenrolZugriff::Passwortfeld(const QString& hint, QGroupBox* box, QGridLayout* grid, int row) {
  grid->addWidget(new QLabel(u"Kennwort"_s, box), row, 0);
  auto* edit = new QLineEdit(box);
  edit->setEchoMode(QLineEdit::Password);
  edit->setMaxLength(kPasswordMaxLength);
  edit->setToolTip(hint);
  grid->addWidget(edit, row, 1);
  auto* zeige = new QCheckBox(u"Zeige Passw."_s, box);
  zeige->setToolTip(u"Zeige das Passwort"_s);
  grid->addWidget(zeige, row, 2);
  connect(zeige, &QCheckBox::toggled, edit,
          [edit](bool an) { edit->setEchoMode(an ? QLineEdit::Normal : QLineEdit::Password); });
  m_zeige.append({edit, zeige});
  return edit;
}

QCheckBox* TFZenrolZugriff::ZeigePasswort(QLineEdit* edit) const {
  // Linear search over the pairs Passwortfeld recorded. It returns nullptr for an edit that was
  // not made there.
  for (const auto& p : m_zeige)
    if (p.first == edit) return p.second;
  return nullptr;
}

// Index 0 is UDL, and only then is the database-user box shown. The start folder, picker title,
// filter and label text all follow the type.
void TFZenrolZugriff::ZugriffTypGeaendert() {
  m_gbDBUser->hide();
  const bool udl = m_typ->currentIndex() == 0;
  m_dateiOrdner = udl ? GetZenrolUDLDir() : GetZenrolDBDir();
  m_dateiTitel = udl ? u"Auswahl einer MS-Datenbankverknüpfungsdatei für Zenrol-Datenbank"_s
                     : u"Auswahl einer MDB-Zenroldatenbankdatei für Zenrol-Datenbank"_s;
  m_dateiFilter =
      udl ? u"Microsoft Datenverknüpfungsdatei (*.UDL *.udl)"_s : u"MDB-Zenroldatenbankdatei (*.MDB *.mdb)"_s;
  m_dateiLabel->setText(udl ? u"Zenrol: UDL-Datei"_s : u"Zenrol: MDB-Datei"_s);
  // A file of the other kind would be opened the wrong way.
  if (!UpperStr(m_datei->text()).contains(udl ? u".UDL"_s : u".MDB"_s)) {
    m_datei->clear();
    m_datei->setModified(true);
  }
  m_gbDBUser->setVisible(udl);
}

void TFZenrolZugriff::DateiPruefen() {
  const QString datei = m_datei->text();
  // An empty edit is not reported as missing. Only a non-empty name that is not an existing file
  // shows the warning.
  const bool fehlt = !datei.isEmpty() && !QFileInfo(datei).isFile();
  m_dateiFehlt->setText(fehlt ? ZenrolDateiFehltText(datei) : QString());
  m_dateiFehlt->setVisible(fehlt);
}

void TFZenrolZugriff::DateiWaehlen() {
  // The picker starts in the folder of the current file, or in the type's default folder when the
  // edit is empty.
  const QString start = m_datei->text().isEmpty() ? m_dateiOrdner : QFileInfo(m_datei->text()).absolutePath();
  FileQuestion frage;
  frage.title = m_dateiTitel;
  frage.folder = start;
  frage.filter = m_dateiFilter;
  const QString file = AskFileName(this, frage);
  // A cancelled picker returns an empty name and leaves the edit as it was.
  if (file.isEmpty()) return;
  m_datei->setText(file);
  m_datei->setModified(true);
}

// Starts from the stored access, so fields the dialog has no control for are kept. The database
// password is replaced only when typed, and it is taken as plain text, not hashed like the user
// passwords in Ergebnis.
tZenrolZugriff TFZenrolZugriff::GewaehlterZugriff() const {
  tZenrolZugriff z = m_ad.ZenrolZugriff;
  z.ZugriffTyp = m_typ->currentIndex() == 1 ? ztMDB : ztUDL;
  z.DBDateiname = m_datei->text();
  z.DBUser.B_LoginName = m_dbBN->text();
  if (!m_dbPW->text().isEmpty()) z.DBUser.B_PW = m_dbPW->text();
  return z;
}

void TFZenrolZugriff::VerbindungTesten() {
  // Tests what the controls hold now, without saving. Only success is reported here.
  if (TestZenrolConnection(GewaehlterZugriff())) ShowTaskMessage(u"Verbindung erfolgreich!"_s, mtInformation, mbOK);
}

tAdmindaten TFZenrolZugriff::Ergebnis() const {
  tAdmindaten ad = m_ad;
  ad.ZenrolZugriff = GewaehlterZugriff();
  // The admin and user password edits exist even when their boxes are hidden. Left empty, they
  // keep the stored hashes.
  ad.AdminPasswort = NeuerHash(m_adminPW, m_ad.AdminPasswort);
  for (int i = 0; i < 3; ++i) {
    tIntBenutzer& b = ad.IntBenutzer[size_t(i)];
    b.BN = m_bn[size_t(i)]->text();
    b.PW = NeuerHash(m_pw[size_t(i)], b.PW);
    b.UV = m_uv[size_t(i)]->isChecked();
  }
  return ad;
}

bool TFZenrolZugriff::IstGeaendert() const {
  if (m_typ->currentIndex() != m_ztBak) return true;
  // Uses the edit's modified flag, not a text comparison. Setting a name and then typing the old
  // one back still counts as a change.
  if (m_datei->isModified()) return true;
  // Any typed password counts as a change, since stored passwords cannot be compared with the
  // edits.
  if (m_dbBN->text() != m_ad.ZenrolZugriff.DBUser.B_LoginName || !m_dbPW->text().isEmpty()) return true;
  if (!m_adminPW->text().isEmpty()) return true;
  for (int i = 0; i < 3; ++i) {
    const tIntBenutzer& b = m_ad.IntBenutzer[size_t(i)];
    if (m_bn[size_t(i)]->text() != b.BN || !m_pw[size_t(i)]->text().isEmpty() || m_uv[size_t(i)]->isChecked() != b.UV)
      return true;
  }
  return false;
}

void TFZenrolZugriff::done(int result) {
  if (result == mrAbbruch) {
    QDialog::done(result);
    return;
  }
  // Every result other than mrAbbruch reaches this check, including Accepted from Speichern or F11
  // and Rejected from Esc. A failed check keeps the dialog open.
  if (m_mitAdminPW) {
    // An empty edit keeps the stored password, which needs no check unless
    // it is still the start password.
    const QString pw = m_adminPW->text();
    QString meldung;
    double staerke = 0;
    // The check runs when a password was typed, or when the edit is empty but the stored hash is
    // still the start password. In that second case the empty text is what gets checked.
    if ((!pw.isEmpty() || IsStartPasswortHash(m_ad.AdminPasswort)) &&
        !PasswordPolicyCheck(pw, 8, 1, 1, 1, 1, meldung, staerke)) {
      ShowTaskDialog(
          kAdmin + u" - Kennwortprüfung"_s,
          u"Die Sicherheitsrichtlinie für das Kennwort des Benutzers \""_s + kAdmin + u"\" wird nicht eingehalten!"_s,
          meldung, mtWarning, mbOK);
      m_adminPW->setFocus();
      return;
    }
  }
  // Accepted closes without a question. Any other result asks first: Yes turns it into Accepted,
  // No into mrAbbruch.
  if (result != QDialog::Accepted && IstGeaendert())
    result = ShowTaskMessage(u"Parameter wurden geändert - Daten speichern?"_s, mtWarning, mbYes | mbNo) == mrYes
                 ? int(QDialog::Accepted)
                 : mrAbbruch;
  QDialog::done(result);
}

void TFZenrolZugriff::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The hint is given only on the first show. The zero-delay timer lets it appear after the window
  // is on screen.
  if (m_hinweisGezeigt) return;
  m_hinweisGezeigt = true;
  QTimer::singleShot(0, this, &TFZenrolZugriff::StartkennwortHinweis);
}

void TFZenrolZugriff::StartkennwortHinweis() {
  // Only when the admin box is shown and the stored hash is still the start password.
  if (!m_mitAdminPW || !IsStartPasswortHash(m_ad.AdminPasswort)) return;
  ShowTaskDialog(u"Sicherheitshinweis"_s, u"Startkennwort \""_s + StartPasswortAnzeige() + u"\""_s,
                 u"Ändern Sie das Startkennwort des Benutzers \""_s + kAdmin + u"\""_s, mtWarning, mbOK);
  m_adminPW->setFocus();
}

void TFZenrolZugriff::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F1) {
    const QString seite = KibDat.HelpPath + u"Zenrol-Zugriff_Benutzerdaten.html"_s;
    // F1 opens the help page only if the file exists in HelpPath. Otherwise the key is swallowed
    // without effect.
    if (QFileInfo(seite).isFile()) QDesktopServices::openUrl(QUrl::fromLocalFile(seite));
    return;
  }
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F11) {
    // F11 saves like Speichern, through done, so the password policy still applies.
    done(QDialog::Accepted);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool ShowZenrolZugriffDialog(tAdmindaten& admin, bool withAdminPW, bool withIntBen, QWidget* parent) {
  TFZenrolZugriff dlg(admin, withAdminPW, withIntBen, parent);
  // admin is overwritten only on Accepted. Any other result leaves it untouched.
  if (kib::RunModal(dlg) != QDialog::Accepted) return false;
  admin = dlg.Ergebnis();
  return true;
}
