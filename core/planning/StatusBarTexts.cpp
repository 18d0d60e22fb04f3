/*
 * Builds the texts and hints of the six information panels of the status bar from the current
 * KibDat state, and turns one panel's hint into tool-tip HTML. GetStatusBarInfo puts the panels
 * together in a fixed order: user name, user rights, planning period, Zenrol period, course
 * profile and Zenrol access. Panel only fills one record, while BenutzerrechtePanel and
 * ZugriffPanelText work out the two panels whose content depends on several cases. Nothing is kept
 * between calls, so each call reflects KibDat as it is at that moment.
 */
#include "core/planning/StatusBarTexts.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "core/planning/CourseProfiles.h"
#include "core/planning/Lookups.h"
#include "core/planning/Rights.h"
#include "core/planning/UserYearPeriod.h"
#include "core/state/KibDat.h"

namespace {

tStatusPanelInfo Panel(const QString& text, const QString& titel, const QStringList& zeilen) {
  tStatusPanelInfo p;
  p.Text = text;
  p.HinweisTitel = titel;
  p.HinweisZeilen = zeilen;
  return p;
}

// Internal users are tested first, so an internal login is shown as internal even if Zenrol also
// knows it. Internal users count as admins by IsKibOderZenrolAdmin, but Zenrol users only by
// IsZenrolAdmin. Example: a Zenrol non-admin with B_AppRechte true, B_AppRechte2 false and
// privileges "11;21;" gets the lines "Zenrol - Benutzer", "Kibano-Rechte", "KEINE
// Kibano-UVRechte", then the rights text.
tStatusPanelInfo BenutzerrechtePanel() {
  if (IsInternerBenutzer(GetLoginName())) {
    const bool admin = IsKibOderZenrolAdmin();
    return Panel(admin ? QStringLiteral("Intern-Admin") : QStringLiteral("Intern"), QStringLiteral("Benutzerrechte"),
                 {QStringLiteral("Interner Benutzer"),
                  admin ? QStringLiteral("Administrationsrechte!") : QStringLiteral("Kibano-Rechte")});
  }
  const tBenutzerdaten& b = KibDat.BenutzerDaten;
  const bool admin = IsZenrolAdmin();
  QStringList zeilen{QStringLiteral("Zenrol - Benutzer")};
  if (admin) {
    zeilen << QStringLiteral("Administrationsrechte!");
  } else {
    zeilen << (b.B_AppRechte ? QStringLiteral("Kibano-Rechte") : QStringLiteral("KEINE Kibano-Rechte"))
           << (b.B_AppRechte2 ? QStringLiteral("Kibano-UVRechte") : QStringLiteral("KEINE Kibano-UVRechte"));
    // With "\n" as separator each right lands on its own hint line, and StatusPanelHinweisHtml
    // turns these breaks into <br>. Empty privileges yield an empty text, which is left out.
    const QString rechte = GetBenutzerrechteText(b.B_UserPrivileges, QStringLiteral("\n"), false);
    if (!rechte.isEmpty()) zeilen << rechte;
  }
  return Panel(admin ? QStringLiteral("Zenrol-Admin") : QStringLiteral("Zenrol"), QStringLiteral("Benutzerrechte"),
               zeilen);
}

// Only the file name of a full path is shown; an empty or folder-only path gives "--".
QString DateiOderStriche(const QString& datei) {
  const QString name = QFileInfo(datei).fileName();
  return name.isEmpty() ? QStringLiteral("--") : name;
}

QString ZugriffPanelText() {
  if (IsOhneZenrolZugriff(false)) return QStringLiteral("kein Zenrol-Zugriff");
  const tZenrolZugriff& z = KibDat.AdminDaten.ZenrolZugriff;
  // An access type outside the three cases falls through the switch to the "unbestimmt" text.
  switch (z.ZugriffTyp) {
    case ztUDL:
      return QStringLiteral("Zenrol: UDL: ") + DateiOderStriche(z.DBDateiname);
    case ztMDB:
      return QStringLiteral("Zenrol: MDB: ") + DateiOderStriche(z.DBDateiname);
    case ztZentral:
      return QStringLiteral("Zenrolzentral");
  }
  return QStringLiteral("<Zenrol-Zugriff: unbestimmt>");
}

}  // namespace

QList<tStatusPanelInfo> GetStatusBarInfo(const QString& zugriffText, const QString& schulInfoText) {
  QList<tStatusPanelInfo> panels;
  panels << Panel(GetBenutzerName(), QStringLiteral("Benutzer"), {});
  panels << BenutzerrechtePanel();
  // Only this planning-period panel is highlighted, and only while planning mode is on.
  tStatusPanelInfo kib = Panel(GetLernabschnittKurzText(u'K'), QStringLiteral("Lernabschnitt"),
                               {QStringLiteral("gewählter Abschnitt in der Kibano:"), GetLernabschnittText(u'K')});
  kib.Hervorgehoben = KibDat.SchulDaten.PlanungsModus;
  panels << kib;
  panels << Panel(GetLernabschnittKurzText(u'S'), QStringLiteral("Lernabschnitt"),
                  {QStringLiteral("gewählter Abschnitt in Zenrol:"), GetLernabschnittText(u'S')});
  panels << Panel(GetProfilText(), QStringLiteral("Kursprofil"), {GetProfilStatusText()});
  // Empty caller texts are skipped, so the hint gets no blank lines.
  QStringList zugriff;
  if (!zugriffText.isEmpty()) zugriff << zugriffText;
  if (!schulInfoText.isEmpty()) zugriff << schulInfoText;
  panels << Panel(ZugriffPanelText(), QStringLiteral("Zenrol - Zugriff"), zugriff);
  return panels;
}

QString StatusPanelHinweisHtml(const tStatusPanelInfo& panel) {
  // The pattern runs on text that is already escaped, so a literal "<BR>" appears here as
  // "&lt;BR&gt;", matched in any case. "\r\n" is tried before "\r", so a CR LF pair gives one
  // <br>, not two.
  static const QRegularExpression umbruch(QStringLiteral("&lt;br&gt;|\\r\\n|\\n|\\r"),
                                          QRegularExpression::CaseInsensitiveOption);
  QStringList teile;
  // The title is escaped and bold; an empty title is left out, so the hint then starts with its
  // first line.
  if (!panel.HinweisTitel.isEmpty()) teile << QStringLiteral("<b>") + panel.HinweisTitel.toHtmlEscaped() + "</b>";
  for (const QString& zeile : panel.HinweisZeilen)
    teile << zeile.toHtmlEscaped().replace(umbruch, QStringLiteral("<br>"));
  return teile.join(QStringLiteral("<br>"));
}
