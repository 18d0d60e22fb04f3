// The teaching-assignment window's table of actions (captions and keys),
// its ribbon pages and its context menus.
#include "teaching/gui/TeachingAssignmentRibbon.h"

#include <QAction>

using namespace Qt::Literals::StringLiterals;

namespace {

// Enabled from the start where the behaviour is here; the others come with
// the exchange.
const ActionRow kAktionen[] = {
    {"Action_AddUnterricht", "Unterricht aufnehmen", "Ctrl+N|Ins", true},
    {"Action_EditUnterricht", "Unterricht bearbeiten", "Ctrl+B|F2", true},
    {"Action_DeleteUnterricht", "Unterricht löschen", "Ctrl+L|Del", true},
    {"Action_AddUnterrichtFromSchueler", "Unterricht übernehmen von Schüler", "Ctrl+Alt+N", true},
    {"Action_CopyUnterricht", "Unterricht kopieren", "Ctrl+Alt+C", true},
    {"Action_PasteUnterricht", "Unterrichtskopie einfügen", "Ctrl+Alt+V|F12", true},
    {"Action_CopyUVKlasse", "UV auf andere Klasse übertragen", "", true},
    {"Action_DeleteUV", "Unterrichtsverteilung löschen", "", true},
    {"Action_DeleteUVKlasse", "Unterrichtsverteilung der Klasse löschen", "", true},
    {"Action_DeleteUVFach", "Unterrichtsverteilung des Faches löschen", "", true},
    {"Action_WaehleFaecher", "Fächer wählen", "Ctrl+F", true},
    {"Action_WaehleFaecherMitUnterricht", "Fächer mit Klassenunterricht ", "Ctrl+Alt+F", true},
    {"Action_WaehleKlassen", "Klassen wählen", "Ctrl+K", true},
    {"Action_WaehleStundentafel", "Stundentafel wählen", "Ctrl+T", true},
    {"Action_Reload", "Aktualisieren", "F9", true},
    {"Action_ParameterIO", "Einstellungen", "Ctrl+E", true},
    {"Action_Print", "Drucken", "Ctrl+P", true},
    {"Action_Close", "Schließen", "", true},
    {"Action_SyncUnterrichtMitZenrol", "Unterricht mit Zenrol abgleichen", "Ctrl+A", true},
    {"Action_SyncUVMitZenrol", "Unterrichtsverteilung mit Zenrol abgleichen", "Ctrl+U", true},
    {"Action_Unterricht2ZenrolSchueler", "Unterricht auf markierte Schüler übertragen", "", true},
    {"Action_UVKlasse2ZenrolSchueler", "Unterrichtsverteilung der Klasse auf markierte Schüler übertragen", "", true},
    {"Action_ZeigeKlassenUVUnterschiede", "Unterschiede Klassen-UV <-> Zenrol", "Alt+U", true},
    {"Action_ImportUVZenrol", "Import: Zenrol", "", true},
    {"Action_ImportUVSchnittstelleZenrol", "Import: Schnittstelle Zenrol", "", true},
    {"Action_ImportUVUntis", "Import: Untis", "", true},
    {"Action_ExportUVExcel", "Excel", "", true},
    {"Action_ExportUVStandard", "Standard Export", "Ctrl+X", true},
    {"Action_ExportUVSchnittstelleZenrol", "Export: Schnittstelle Zenrol", "", true},
    {"Action_ExportUVUntis", "Export: Untis", "", false},
};

// Built once, on first use, in a function-local static. Entries refer to actions by their names in
// kAktionen. An entry with nullptr carries only its list of actions, while "Fächer" has both an
// action of its own and a list.
const QList<RibbonPage>& Seiten() {
  static const QList<RibbonPage> seiten = {
      {"Datei",
       {
           {"Export",
            {{"Export",
              nullptr,
              {"Action_ExportUVExcel", "Action_ExportUVStandard", "Action_ExportUVSchnittstelleZenrol",
               "Action_ExportUVUntis"}}}},
           {"Import",
            {{"Import",
              nullptr,
              {"Action_ImportUVZenrol", "Action_ImportUVSchnittstelleZenrol", "Action_ImportUVUntis"}}}},
           {"Druck", {{"Drucken", "Action_Print", {}}}},
           {"Sonst.", {{"Aktualisieren", "Action_Reload", {}}, {"Schließen", "Action_Close", {}}}},
       }},
      {"Bearbeiten",
       {
           {"Unterricht",
            {{"Löschen", "Action_DeleteUnterricht", {}},
             {"Bearbeiten", "Action_EditUnterricht", {}},
             {"Neu", "Action_AddUnterricht", {}},
             {"Übernehmen", "Action_AddUnterrichtFromSchueler", {}}}},
           {"UV - Löschen",
            {{"UV", "Action_DeleteUV", {}},
             {"Klasse", "Action_DeleteUVKlasse", {}},
             {"Fach", "Action_DeleteUVFach", {}}}},
           {"Kop./Einf.",
            {{"Kopieren", "Action_CopyUnterricht", {}},
             {"Einfügen", "Action_PasteUnterricht", {}},
             {"Klasse -> Klasse", "Action_CopyUVKlasse", {}}}},
       }},
      {"Anzeige",
       {
           {"Anzeige",
            {{"Fächer", "Action_WaehleFaecher", {"Action_WaehleFaecher", "Action_WaehleFaecherMitUnterricht"}},
             {"Klassen", "Action_WaehleKlassen", {}},
             {"Stundentafel", "Action_WaehleStundentafel", {}}}},
           {"Einstellungen", {{"Einstellungen", "Action_ParameterIO", {}}}},
       }},
      {"Zenrol",
       {
           {"Abgleich",
            {{"Unterricht", "Action_SyncUnterrichtMitZenrol", {}},
             {"UV", "Action_SyncUVMitZenrol", {}},
             {"Unterschiede", "Action_ZeigeKlassenUVUnterschiede", {}}}},
           {"Zuweisen",
            {{"Unterricht", "Action_Unterricht2ZenrolSchueler", {}},
             {"UV der Klasse", "Action_UVKlasse2ZenrolSchueler", {}}}},
           {"Import", {{"Zenrol", "Action_ImportUVZenrol", {}}}},
       }},
  };
  // Every call returns the same object, so callers may keep the reference.
  return seiten;
}

// The context menu of the matrix and the lesson grid.
const MenuItems kKontextmenue = {
    "Action_AddUnterricht",
    "Action_EditUnterricht",
    "Action_DeleteUnterricht",
    "Action_AddUnterrichtFromSchueler",
    "-",
    "Action_CopyUnterricht",
    "Action_PasteUnterricht",
    "Action_CopyUVKlasse",
    "-",
    "Action_DeleteUV",
    "Action_DeleteUVKlasse",
    "Action_DeleteUVFach",
    "-",
    "Action_WaehleFaecher",
    "Action_WaehleFaecherMitUnterricht",
    "Action_WaehleKlassen",
    "Action_WaehleStundentafel",
    "-",
    ">Import / Export",
    "Action_ImportUVZenrol",
    "Action_ImportUVSchnittstelleZenrol",
    "Action_ImportUVUntis",
    "-",
    "Action_ExportUVExcel",
    "Action_ExportUVStandard",
    "Action_ExportUVSchnittstelleZenrol",
    "Action_ExportUVUntis",
    "<",
    ">Abgleich",
    "Action_SyncUnterrichtMitZenrol",
    "Action_SyncUVMitZenrol",
    "Action_Unterricht2ZenrolSchueler",
    "Action_UVKlasse2ZenrolSchueler",
    "Action_ZeigeKlassenUVUnterschiede",
    "<",
    "-",
    "Action_Reload",
    "Action_ParameterIO",
    "Action_Print",
    "Action_Close",
};

}  // namespace

// A view of the static table of 30 rows, valid for the whole run. Only "Action_ExportUVUntis" is
// marked false.
std::span<const ActionRow> TeachingAssignmentActionRows() { return kAktionen; }

// Hands out the function-local pages, which are built on the first call.
const QList<RibbonPage>& TeachingAssignmentRibbonPages() { return Seiten(); }

// The entries are action names mixed with the marker strings "-", ">…" and "<", which
// WindowActions::FillMenu reads while it fills a QMenu.
const MenuItems& TeachingAssignmentContextMenu() { return kKontextmenue; }

// Built on first use. It holds only the two transfers to Zenrol pupils; the window shows this menu
// instead of the context menu only while pupils are marked.
const MenuItems& TeachingAssignmentPupilMenu() {
  static const MenuItems menue = {"Action_Unterricht2ZenrolSchueler", "Action_UVKlasse2ZenrolSchueler"};
  return menue;
}

// Runs after the actions exist, because it looks each one up by name through `aktionen`.
void SetUpTeachingAssignmentActions(const WindowActions& aktionen) {
  // The imports' hints.
  const std::pair<const char16_t*, const char16_t*> hinweise[] = {
      {u"Action_ImportUVZenrol", u"Direktimport der UV aus Zenrol"},
      {u"Action_ImportUVUntis", u"Import der UV aus Untis (\"GPU002.Txt\")"},
  };
  // Only the two imports listed get a hint. The other actions keep whatever WindowActions gave
  // them.
  for (const auto& [name, hinweis] : hinweise) {
    // The names are UTF-16 literals and are turned into a QString for the lookup.
    QAction* a = aktionen.Action(QString::fromUtf16(name));
    a->setToolTip(QString::fromUtf16(hinweis));
    // The status tip repeats the tooltip, so the status bar shows the same text.
    a->setStatusTip(a->toolTip());
  }
  // The window writes no file for the timetable program.
  aktionen.Action(u"Action_ExportUVUntis"_s)->setVisible(false);
}
