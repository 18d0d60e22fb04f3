/*
 * Provides the sign-in dialogs. TfLoginBasis builds the shared name and password form, handles
 * Enter in both fields and asks for confirmation before cancelling; TfLogin and TfZZLogin only set
 * its title and hints. ShowLoginDialog and ShowZenrolzentralLoginDialog run the form modally in a
 * loop and check each entry. After kMaxVersuche failed attempts they show the abort message and
 * return false, and cancelling returns false at once.
 */
#include "zenrol/gui/LoginDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/base/Messages.h"
#include "core/settings/PasswordPolicy.h"
#include "core/settings/SettingsFiles.h"
#include "platform/ModalRun.h"
#include "zenrol/OpenDBZenrol.h"
#include "zenrol/SignIn.h"

using namespace Qt::StringLiterals;

namespace {

// After the fifth failed attempt, the abort message is shown.
constexpr int kMaxVersuche = 5;
// Login names share the limit, so a name the access dialog keeps can be typed.
constexpr int kMaxLaenge = kPasswordMaxLength;

void Programmabbruch() { ShowTaskMessage(u"IDENTIFIKATIONSFEHLER - Programmabbruch"_s, mtError, mbOK); }

}  // namespace

// --- shared form -----------------------------------------------------------------

TfLoginBasis::TfLoginBasis(QWidget* owner) : QDialog(owner) {
  setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  m_lBN = new QLabel(u"Benutzerkennung"_s, this);
  m_aeBN = new QLineEdit(this);
  m_aeBN->setObjectName(u"aeBN"_s);
  m_aeBN->setMaxLength(kMaxLaenge);
  m_lBN->setBuddy(m_aeBN);

  m_lPW = new QLabel(u"Passwort"_s, this);
  m_aePW = new QLineEdit(this);
  m_aePW->setObjectName(u"aePW"_s);
  m_aePW->setMaxLength(kMaxLaenge);
  m_aePW->setEchoMode(QLineEdit::Password);
  m_lPW->setBuddy(m_aePW);

  m_speichern = new QPushButton(u"Anmelden"_s, this);
  m_speichern->setObjectName(u"agb_Speichern"_s);
  // Anmelden is the default button; Enter in the two edit fields is handled by eventFilter
  // instead.
  m_speichern->setDefault(true);
  m_abbrechen = new QPushButton(u"Abbrechen"_s, this);
  m_abbrechen->setObjectName(u"agb_Abbrechen"_s);
  m_abbrechen->setAutoDefault(false);
  m_abbrechen->setToolTip(u"Verlassen der Zugangskontrolle - Programmende!"_s);

  auto* grid = new QGridLayout;
  grid->addWidget(m_lBN, 0, 0);
  grid->addWidget(m_aeBN, 0, 1);
  grid->addWidget(m_lPW, 1, 0);
  grid->addWidget(m_aePW, 1, 1);
  auto* knoepfe = new QHBoxLayout;
  knoepfe->addStretch();
  knoepfe->addWidget(m_speichern);
  knoepfe->addWidget(m_abbrechen);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(knoepfe);
  setFixedWidth(360);

  connect(m_speichern, &QPushButton::clicked, this, &QDialog::accept);
  // Cancelling goes through the overridden reject, so it asks for confirmation; Escape and the
  // close button call reject too.
  connect(m_abbrechen, &QPushButton::clicked, this, &TfLoginBasis::reject);
  m_aeBN->installEventFilter(this);
  m_aePW->installEventFilter(this);
}

void TfLoginBasis::setHints(const QString& bn, const QString& pw, const QString& anmelden) {
  m_aeBN->setToolTip(bn);
  m_aePW->setToolTip(pw);
  m_speichern->setToolTip(anmelden);
}

void TfLoginBasis::reject() {
  if (ShowTaskMessage(u"Wollen Sie diesen Dialog wirklich abbrechen?"_s, mtConfirmation, mbYes | mbNo) == mrYes)
    QDialog::reject();
}

// Enter in one field accepts only when the other field already has text; otherwise focus moves to
// the other field. Returning true keeps the key from also triggering the default button.
bool TfLoginBasis::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == m_aeBN) {
        if (!m_aePW->text().isEmpty())
          accept();
        else
          m_aePW->setFocus();
        return true;
      }
      if (watched == m_aePW) {
        if (!m_aeBN->text().isEmpty())
          accept();
        else
          m_aeBN->setFocus();
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfLoginBasis::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog over its parent each time it is shown.
  if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
  // A read-only name, such as the fixed KibAdmin, puts the cursor straight into the password
  // field.
  if (m_aeBN->isReadOnly())
    m_aePW->setFocus();
  else
    m_aeBN->setFocus();
}

TfLogin::TfLogin(QWidget* owner) : TfLoginBasis(owner) {
  setObjectName(u"TfLogin"_s);
  setWindowTitle(u"Kibano - Zugangskontrolle"_s);
  setHints(u"Eingabe der Benutzerkennung"_s, u"Eingabe des Passwortes"_s,
           u"Zugangsversuch mit den zuvor angegebenen Daten"_s);
}

TfZZLogin::TfZZLogin(QWidget* owner) : TfLoginBasis(owner) {
  setObjectName(u"TfZZLogin"_s);
  setWindowTitle(u"Zenrolzentral - Zugangskontrolle"_s);
  setHints(u"Zenrolzentral: Eingabe der Benutzerkennung (Login-Name)"_s, u"Zenrolzentral: Eingabe des Passwortes"_s,
           u"Zenrolzentral: Zugangsversuch mit den zuvor angegebenen Daten"_s);
}

// --- sign-in -------------------------------------------------------------------------

bool ShowLoginDialog(QWidget* owner, bool asKibAdmin, bool asZenrolAdmin, tKibDat& kd) {
  TfLogin form(owner);
  if (asKibAdmin) form.setWindowTitle(u"Als KibAdmin anmelden!"_s);
  // If both flags are set, the Zenrol-Admin title wins because it is set last.
  if (asZenrolAdmin) form.setWindowTitle(u"Als Zenrol-Admin anmelden!"_s);

  int fehler = 0;
  for (;;) {
    // Each round refills both fields from the start values, so after a failure the password field
    // shows kd.StartPW again instead of staying empty.
    form.aePW()->setText(kd.StartPW);
    form.aeBN()->setText(kd.StartBN);
    // Set after StartBN so that the fixed name overrides it.
    if (asKibAdmin) {
      form.aeBN()->setText(u"KibAdmin"_s);
      form.aeBN()->setReadOnly(true);
    }
    if (kib::RunModal(form) != QDialog::Accepted) return false;

    // Name and password are trimmed before the check; a code of 0 means success.
    const int code =
        CheckAnmeldung(kd, form.aeBN()->text().trimmed(), form.aePW()->text().trimmed(), asKibAdmin, asZenrolAdmin);
    form.aePW()->clear();
    if (code == 0) return true;

    QString instruction, content;
    // Codes without a specific text get the generic identification message.
    if (AnmeldeFehlerText(code, instruction, content))
      ShowTaskDialog(u"Anmeldung"_s, instruction, content, mtWarning, mbOK);
    else
      ShowTaskMessage(u"IDENTIFIKATIONSFEHLER"_s, mtError, mbOK);
    if (++fehler >= kMaxVersuche) {
      Programmabbruch();
      return false;
    }
  }
}

bool ShowZenrolzentralLoginDialog(QWidget* owner, tKibDat& kd, const QString& presetPW, const QString& presetBN,
                                  const QString& schulNr) {
  TfZZLogin form(owner);
  tZenrolZugriff& zz = kd.AdminDaten.ZenrolZugriff;
  // The configured school number is also taken as the owner number until sign-in succeeds.
  zz.ZentralUser.SchulNr = schulNr;
  zz.SchulNrEigner = schulNr;
  zz.ZugriffTyp = ztZentral;

  int fehler = 0;
  for (;;) {
    // Presets are written only when non-empty; otherwise a retry keeps the typed name and shows
    // the password emptied by the clear below.
    if (!presetBN.isEmpty()) form.aeBN()->setText(presetBN);
    if (!presetPW.isEmpty()) form.aePW()->setText(presetPW);
    if (kib::RunModal(form) != QDialog::Accepted) return false;

    const QString login = form.aeBN()->text().trimmed();
    const QString password = form.aePW()->text().trimmed();
    form.aePW()->clear();
    // Lets pending events, such as the repaint after the dialog closes, run before the database is
    // opened.
    QApplication::processEvents();
    int code = 0;
    // Codes -1 and -2 come from local checks and skip the database; -3 means OpenDBZenrol failed.
    if (login.isEmpty()) {
      code = -1;
    } else if (password.isEmpty()) {
      code = -2;
    } else {
      zz.ZentralUser.B_LoginName = login;
      zz.ZentralUser.B_PW = password;
      kd.BenutzerDaten.B_LoginName = login;
      kd.OhneZenrolZugriff = false;
      // The user defaults are read only after the login name has been stored in kd.
      ReadBenutzerIniDefaults(kd);
      // Silent: a wrong name or password and an unreachable database look
      // the same to the user here.
      const bool offen = OpenDBZenrol(kd, true, true);
      // Set after every attempt that reached OpenDBZenrol, whether or not it opened.
      kd.CheckZenrolUser = true;
      if (!offen) code = -3;
    }
    if (code == 0) break;

    const QString content = code == -1   ? u"Benutzername fehlt!"_s
                            : code == -2 ? u"Passwort fehlt!"_s
                                         : u"Benutzername oder Passwort falsch!"_s;
    ShowTaskDialog(u"Anmeldung"_s, u"Fehler bei der Zenrolzentral - Anmeldung"_s, content, mtWarning, mbOK);
    if (++fehler >= kMaxVersuche) {
      Programmabbruch();
      return false;
    }
  }

  // Only a successful sign-in copies the credentials into the user data and makes the owner number
  // equal to ZentralUser.SchulNr.
  kd.BenutzerDaten.B_LoginName = zz.ZentralUser.B_LoginName;
  kd.BenutzerDaten.B_PW = zz.ZentralUser.B_PW;
  zz.SchulNrEigner = zz.ZentralUser.SchulNr;
  return true;
}
