// The main window's actions and its ribbon: seven pages of tool bars whose
// buttons and menus run the actions.

#include <QAction>
#include <QSlider>
#include <QToolBar>

#include "ui/WindowActions.h"
#include "workspace/MainWindow.h"

namespace {

// Every action of the window, the record and group actions of the
// course-choice grid among them (their bodies are in CourseChoiceActions).
// Each key reaches one action.
const ActionRow kAktionen[] = {
    {"Action_AlleDatenloeschen", "Alle Daten löschen", ""},
    {"Action_BenutzerAnmelden", "Benutzer anmelden", "Alt+B"},
    {"Action_DB_Alter", "Anpassen", ""},
    {"Action_DB_Crypt", "Verschlüsseln", ""},
    {"Action_DB_Decrypt", "Entschlüsseln", ""},
    {"Action_DB_Sweep", "Optimieren", ""},
    {"Action_DB_Show", "Zeigen", ""},
    {"Action_ExcelExport", "MS-Excel Export", "Ctrl+Alt+X"},
    {"Action_FilterLoeschen", "Filter löschen", "Alt+F11|Alt+F12"},
    {"Action_Formulardruck", "Formulardruck", "Ctrl+P"},
    {"Action_HTMLExport", "HTML-Export", ""},
    {"Action_KlassenWuenscheEingeben", "Kurswünsche einer Klasse eingeben", "Alt+K"},
    {"Action_KibVerwaltungBeenden", "Kibano beenden", ""},
    {"Action_KursBearbeiten", "Kurs", "Ctrl+K"},
    {"Action_KursOptimierung", "Optimierung", "Ctrl+O"},
    {"Action_KursprofilFestlegen", "Kursprofil", "Ctrl+Alt+P"},
    {"Action_KursprofilWaehlen", "Kursprofil wählen", ""},
    {"Action_KursStatistikAnzeigen", "Statistik", "Ctrl+S"},
    {"Action_KursUebersichtFiltern", "Kursübersicht", "F11"},
    {"Action_KursWahlAlleFixieren", "Alle Kurswahlen fixieren", "Ctrl+Alt+Return"},
    {"Action_KursUebersichtSpaltenWaehlen", "Kursübersicht", ""},
    {"Action_KursUebersichtSuchen", "Suchen", "Ctrl+Alt+F"},
    {"Action_KursUebersichtWuenscheZuweisen", "Kursübersicht: Kurswünsche zuweisen", "Ctrl+Alt+W"},
    {"Action_KursVerwaltung", "Kurse verwalten", "Ctrl+Alt+K"},
    {"Action_KursWahlAlleLoeschen", "Alle Datensätze löschen", "Ctrl+Alt+L"},
    // Ctrl+Alt+W belongs to the wish assignment from the overview.
    {"Action_KursWahlAlleWuenscheLoeschen", "Alle Wünsche löschen", ""},
    {"Action_KursWahlAlleZW2W1", "Alle Zuweisungen als Erstwünsche speichern", ""},
    {"Action_KursWahlBearbeiten", "Bearbeiten", "Ctrl+B"},
    {"Action_KursWahlEintragVerdoppeln", "Eintrag verdoppeln", "Ctrl+D"},
    {"Action_KursWahlenFarbigDarstellen", "Farbwahl", ""},
    {"Action_KursWahlenFiltern", "Kurswahlen", "F12"},
    {"Action_KurswahlenImport", "Import", ""},
    {"Action_KursWahlenloeschen", "Kurswahlen löschen", ""},
    {"Action_KursWahlenSpaltenWaehlen", "Kurswahlen", ""},
    {"Action_KursWahlenSuchen", "Suchen", "Ctrl+F"},
    {"Action_KursWahlFixieren", "Kurswahl fixieren", "Alt+Return"},
    {"Action_KursWahlLoeschen", "Löschen", "Ctrl+L"},
    {"Action_KursWahlNeuaufnahme", "Neuaufnahme", "Ctrl+N"},
    {"Action_KursWahlW1AlleZuweisen", "Alle Erstwünsche zuweisen", "Ctrl+Alt+1"},
    {"Action_KursWahlW1Zuweisen", "1. Wunsch zuweisen", "Ctrl+1"},
    {"Action_KursWahlW2AlleZuweisen", "Alle Zweitwünsche zuweisen", "Ctrl+Alt+2"},
    {"Action_KursWahlW2Zuweisen", "2. Wunsch zuweisen", "Ctrl+2"},
    {"Action_KursWahlW3AlleZuweisen", "Alle Drittwünsche zuweisen", "Ctrl+Alt+3"},
    {"Action_KursWahlW3Zuweisen", "3. Wunsch zuweisen", "Ctrl+3"},
    {"Action_KursWahlWuenscheLoeschen", "Wünsche löschen", "Ctrl+W"},
    {"Action_KursWahlZuweisungLoeschen", "Zuweisung löschen", "Ctrl+Z"},
    {"Action_KWFilterDialogAufrufen", "Filter", "Alt+F"},
    // Ctrl+Alt+L belongs to deleting all records.
    {"Action_LernabschnittFestlegen", "Schuljahr / Lernabschnitt festlegen", ""},
    {"Action_AccessImport", "Access-Import", ""},
    {"Action_ModulInfo", "Informationen", "Alt+F1"},
    {"Action_ModulUpdateCheck", "Update ?", ""},
    {"Action_NotenAlleLoeschen", "Alle Noten löschen", "Ctrl+Alt+N"},
    {"Action_Bedienungsanleitung", "Dokumentation", "F1"},
    {"Action_ParameterIO", "Einstellungen", "Ctrl+E"},
    {"Action_ProtokollAnzeigen", "Protokoll anzeigen", ""},
    {"Action_Schnelldruck", "Drucken", "Alt+P"},
    {"Action_ProtokollLoeschen", "Protokoll löschen", ""},
    {"Action_ZenrolAbgleich", "Zenrol", "Alt+A"},
    {"Action_ZenrolSchnittstelleExport", "Schnittstelle Zenrol", ""},
    {"Action_ZenrolZugriff", "Zenrol-Zugriff", "Alt+Z"},
    {"Action_SchuelerKurseEingeben", "Kurse zuweisen", "Ctrl+Shift+K"},
    {"Action_SchuelerLupe", "Schülerlupe", "F9"},
    {"Action_SchuelerWaehlen", "Schüler auswählen", ""},
    {"Action_SerienbriefKlassenlisteExport", "Serienbriefdatei: Klassenliste", ""},
    {"Action_SerienbriefKursListeExport", "Serienbriefdatei: Kursliste", ""},
    {"Action_SicherungEinlesen", "Sicherung einlesen", ""},
    {"Action_SicherungErstellen", "Sicherung erstellen", ""},
    {"Action_StammdatenAbgleichIntern", "Intern", "Alt+I"},
    {"Action_StammdatenAbgleichZenrol", "Stammdatenabgleich: Zenrol", "Alt+D"},
    {"Action_StandardExport", "Standard - Export", "Ctrl+X"},
    {"Action_UnterrichtsVerteilung", "Unterrichtsverteilung", "Ctrl+U"},
    {"Action_ZeigeAlleKurse", "Kurse", ""},
    {"Action_ZeigeAlleKursWahlen", "Wahlen", ""},
    {"Action_ZeigeAlleSchueler", "Schüler", ""},
    {"Action_ZeigeAlleZenrolKurse", "Zenrol-Kurse", ""},
    {"Action_ZuweisungAlleLoeschen", "Alle Zuweisungen löschen", "Ctrl+Alt+Z"},
};

// Builds the ribbon layout once, on the first call, and hands the same list to every later caller.
// Each page is a name and its tool bars, and each tool bar is a caption and its buttons. Each
// button is a caption, then the key of the action its face runs (nullptr where none is given),
// then the entries of its drop-down list. Every list entry other than "-" and the texts starting
// with "=" is a key of kAktionen; BuildRibbon decides what those two forms become.
const QList<RibbonPage>& Seiten() {
  // A function-local static is initialised exactly once by the language rules, so the table is
  // never rebuilt. Captions repeat across pages: "Zuweisen" and "Löschen" are on both Bearbeiten
  // and Gruppenprozesse, and "sonst." is on two pages. A tool bar is therefore found only by page
  // name and caption together, as RibbonToolBar does.
  static const QList<RibbonPage> seiten = {
      {"Datei",
       {
           {"Import", {{"Import", nullptr, {"Action_KurswahlenImport", "Action_AccessImport"}}}},
           {"Export",
            {{"Standard",
              "Action_StandardExport",
              {"Action_StandardExport", "Action_HTMLExport", "Action_ExcelExport", "Action_ZenrolSchnittstelleExport",
               "-", "Action_SerienbriefKlassenlisteExport", "Action_SerienbriefKursListeExport"}}}},
           {"Druck", {{"Druck", nullptr, {"Action_Formulardruck", "Action_Schnelldruck"}}}},
           {"Protokoll", {{"Protokoll", nullptr, {"Action_ProtokollAnzeigen", "Action_ProtokollLoeschen"}}}},
           {"Sicherung", {{"Sicherung", nullptr, {"Action_SicherungErstellen", "Action_SicherungEinlesen"}}}},
           {"Sonst.", {{"Sonst.", nullptr, {"Action_KursWahlenloeschen", "Action_AlleDatenloeschen"}}}},
           {"Admin.",
            {{"Admin.",
              nullptr,
              {"Action_DB_Decrypt", "Action_DB_Crypt", "Action_DB_Alter", "Action_DB_Sweep", "Action_DB_Show"}}}},
           {"Schließen", {{"Schließen", "Action_KibVerwaltungBeenden", {}}}},
       }},
      {"Einrichtung",
       {
           {"Profil", {{"Kursprofil", "Action_KursprofilFestlegen", {"Action_KursprofilWaehlen"}}}},
           {"Zeigen",
            {{"Kurse", "Action_ZeigeAlleKurse", {}},
             {"Wahlen", "Action_ZeigeAlleKursWahlen", {}},
             {"Schüler", "Action_ZeigeAlleSchueler", {}}}},
           {"Lernabschnitt", {{"Lernabschnitt", "Action_LernabschnittFestlegen", {}}}},
           {"Datenbank", {{"Zenrol-Zugriff", "Action_ZenrolZugriff", {}}}},
           {"Kurse", {{"Kurse verwalten", "Action_KursVerwaltung", {}}}},
       }},
      {"Zenrol",
       {
           {"Abgleich",
            {{"Intern", "Action_StammdatenAbgleichIntern", {}},
             {"Zenrol", "Action_ZenrolAbgleich", {}},
             {"Stammdaten", "Action_StammdatenAbgleichZenrol", {}}}},
           {"Datenbank", {{"Zenrol-Zugriff", "Action_ZenrolZugriff", {}}}},
           {"Benutzer", {{"Benutzer anmelden", "Action_BenutzerAnmelden", {}}}},
           {"sonst.", {{"Zenrol-Kurse", "Action_ZeigeAlleZenrolKurse", {}}}},
       }},
      {"Bearbeiten",
       {
           {"Bearbeiten",
            {{"Neuaufnahme",
              "Action_KursWahlNeuaufnahme",
              {"Action_KursWahlNeuaufnahme", "Action_KursWahlLoeschen", "-", "Action_KursWahlFixieren",
               "Action_KursWahlEintragVerdoppeln"}},
             {"Kurs", "Action_KursBearbeiten", {}}}},
           {"Filter",
            {{"Filter löschen", "Action_FilterLoeschen", {}},
             {"Kursübersicht", "Action_KursUebersichtFiltern", {}},
             {"Kurswahlen", "Action_KursWahlenFiltern", {}},
             {"Filter", "Action_KWFilterDialogAufrufen", {}}}},
           {"Zuweisen",
            {{"1. Wunsch",
              "Action_KursWahlW1Zuweisen",
              {"Action_KursWahlW1Zuweisen", "Action_KursWahlW2Zuweisen", "Action_KursWahlW3Zuweisen"}}}},
           {"Löschen",
            {{"Zuweisung",
              "Action_KursWahlZuweisungLoeschen",
              {"Action_KursWahlZuweisungLoeschen", "Action_KursWahlWuenscheLoeschen"}}}},
       }},
      {"Gruppenprozesse",
       {
           {"Zuweisen",
            {{"Z -> E", "Action_KursWahlAlleZW2W1", {}},
             {"Kurswünsche", "Action_KursUebersichtWuenscheZuweisen", {}},
             {"Erstwünsche",
              "Action_KursWahlW1AlleZuweisen",
              {"Action_KursWahlW1AlleZuweisen", "Action_KursWahlW2AlleZuweisen", "Action_KursWahlW3AlleZuweisen"}}}},
           {"Löschen",
            {{"Zuweisungen",
              "Action_ZuweisungAlleLoeschen",
              {"Action_ZuweisungAlleLoeschen", "Action_KursWahlAlleWuenscheLoeschen", "Action_NotenAlleLoeschen", "-",
               "Action_KursWahlAlleLoeschen"}}}},
           {"Fixieren", {{"Kurswahlen", "Action_KursWahlAlleFixieren", {}}}},
           {"Optimierung", {{"Optimierung", "Action_KursOptimierung", {}}}},
           {"Gruppen",
            {{"Klasse eingeben", "Action_KlassenWuenscheEingeben", {}},
             {"Kurse zuweisen", "Action_SchuelerKurseEingeben", {}}}},
       }},
      {"Zusätze",
       {
           {"Einstellungen", {{"Einstellungen", "Action_ParameterIO", {}}}},
           {"sonst.",
            {{"Farbwahl",
              "Action_KursWahlenFarbigDarstellen",
              {"=Farbe der Kursbelegung", "=Farbe des Kurses", "=keine farbliche Darstellung"}},
             {"Suchen", "Action_KursWahlenSuchen", {}}}},
           {"Schülerlupe", {{"Schülerlupe", "Action_SchuelerLupe", {}}}},
           {"Statistik", {{"Statistik", "Action_KursStatistikAnzeigen", {}}}},
           {"Zoom", {}},
           {"UV", {{"UV", "Action_UnterrichtsVerteilung", {}}}},
           {"Sichtbare Spalten",
            {{"Sichtbare Spalten",
              nullptr,
              {"Action_KursUebersichtSpaltenWaehlen", "Action_KursWahlenSpaltenWaehlen"}}}},
       }},
      {"Hilfe",
       {
           {"Informationen",
            {{"Dokumentation", "Action_Bedienungsanleitung", {}},
             {"Informationen", "Action_ModulInfo", {}},
             {"Update ?", "Action_ModulUpdateCheck", {}}}},
       }},
  };
  // The reference stays valid for the rest of the program. Action_ZenrolZugriff stands on two
  // pages, and Action_StandardExport is both a button face and the first entry of its own list;
  // each time the same key is used, so every place reaches the one action of kAktionen.
  return seiten;
}

}  // namespace

// Creates the window's actions from kAktionen, with this window as first argument. It must run
// before Aktion and ErzeugeRibbon, which dereference m_aktionen without a check. A second call
// replaces the WindowActions object, and the unique_ptr destroys the old one.
void TfKib::ErzeugeAktionen() { m_aktionen = std::make_unique<WindowActions>(this, kAktionen); }

// Looks an action up by its key, the first column of kAktionen, for example
// "Action_KursWahlW1Zuweisen", which is bound to Ctrl+1. What an unknown key gives is up to
// WindowActions::Action.
QAction* TfKib::Aktion(const QString& name) const { return m_aktionen->Action(name); }

// Fills m_ribbon from Seiten(), then puts the zoom slider into the "Zoom" tool bar of the Zusätze
// page, which the table leaves without buttons. The order matters, because the lookup needs the
// tool bar that BuildRibbon makes.
void TfKib::ErzeugeRibbon() {
  m_aktionen->BuildRibbon(m_ribbon, Seiten());
  QToolBar* zoom = RibbonToolBar(QStringLiteral("Zusätze"), QStringLiteral("Zoom"));
  // The tool bar is the slider's Qt parent, so the slider is destroyed with it. m_zoom is a plain
  // pointer and is valid only as long as that tool bar lives.
  m_zoom = new QSlider(Qt::Horizontal, zoom);
  m_zoom->setObjectName(QStringLiteral("ZoomBar"));
  // The slider spans the 30 whole positions from -9 to 20. Its default value 0 lies inside that
  // range, so setRange leaves it at 0.
  m_zoom->setRange(-9, 20);
  m_zoom->setFixedWidth(120);
  // addWidget places the slider into the tool bar as one more item; it is the only one here.
  zoom->addWidget(m_zoom);
}

// Finds the tool bar captioned `caption` on page `seite` of this window's ribbon. The leading ::
// calls the free function of the same name, which the member name would otherwise hide inside the
// class scope.
QToolBar* TfKib::RibbonToolBar(const QString& seite, const QString& caption) const {
  return ::RibbonToolBar(m_ribbon, seite, caption);
}

// Returns the action behind the ribbon entry captioned `caption` on page `seite`. Captions are
// unique only within a page, so both names are needed.
QAction* TfKib::RibbonEintrag(const QString& seite, const QString& caption) const {
  return RibbonEntryAction(m_ribbon, seite, caption);
}
