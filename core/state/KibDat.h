#pragma once
// The program's run-time state: one global record KibDat with the folders and
// file names, the settings of the signed-in user, the school data of both
// databases, the window geometries and every dictionary and list of planning
// data that the windows show and the data module fills.
//
// The containers are plain members: they exist for the whole run and are
// never replaced, so every caller may keep a reference to one. The data
// module's loaders clear and refill them; the main window empties them all
// with ClearContainers() when it closes.
//
// Dictionaries are ordered by key so that walking one, or taking its first
// match, gives the same answer on every run.

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "core/state/Comparers.h"
#include "core/state/KibRecords.h"

// Start value of the planning-database password. The installation settings
// (KibConf().DBPassword) override it at start-up; it must never reach a log,
// protocol or message.
inline constexpr const char* kDefaultDBPassword = "QvrT7Wppxnz!";
QString DefaultDBPassword();

struct tKibDat {
  tKibDat() = default;
  // Exactly one instance exists for the run; the comparers point at its sort
  // keys. Assigning takes another record's values into this instance (the
  // containers stay the same objects, the comparers keep following this
  // instance's keys): saving and restoring the state around work that must
  // leave no trace.
  tKibDat(const tKibDat&) = delete;
  tKibDat& operator=(const tKibDat&) = default;

  // Empties every dictionary and list (not the sort keys or settings).
  void ClearContainers();

  // Folders, each with a final separator.
  QString KibPath;
  QString SVPath;
  QString DBPath;
  QString IniPath;
  QString ProtPath;
  QString HelpPath;
  QString TempPath;
  QString ProfilPath;
  QString ArchivPath;
  QString ReportPath;
  QString VorlagenPath;
  QString ProtDatei;     // set by the start-up
  QString OptProtDatei;  // set by the start-up
  QString DBPassword = DefaultDBPassword();
  bool Protokollieren = true;
  QString KibDBDateiname;
  QString KibanoDBExt = QStringLiteral(".DB3");
  TKursProfil KursProfil;
  TKWFilter KWFilter;
  bool OhneZenrolZugriff = false;
  QString StartBN;
  QString StartPW;  // from the command line; never logged
  QString ZZSN;
  tZenroldaten SchulDaten;
  tZenroldaten ZenrolDaten;
  tUVParameter UVParameter;
  tFormular Formularfenster;
  tFormular KursVWFenster;
  tFormular AuswahlFenster;
  tFormular ZenrolAbgleichFenster;
  tFormular OptimierungsFenster;
  tFormular StatFenster;
  tFormular KlassenWuenscheFenster;
  tFormular SchuelerKurseFenster;
  tFormular SLupeFormularfenster;
  tFormular ExplorerdruckFenster;
  tFormular ReportExplorerfenster;
  tFormular UVFenster;
  tFormular UnterrichtsFenster;
  tFormular KWImportFenster;
  tAdmindaten AdminDaten;
  tParameter Parameter;
  tSchuelerLupeParameter SchuelerLupeParameter;
  bool CheckZenrolUser = false;
  tBenutzerdaten BenutzerDaten;
  tSchuelerLeistungsdaten SchuelerLeistungsdaten;
  tStatistik Statistik;
  QStringList slNoten;
  QString sSichtbareKursWahlenSpalten;
  QString sSichtbareKursUebersichtSpalten;
  QString Klassenreportdatei;
  QString Kursereportdatei;
  int KursReportSortierung = 0;
  bool IgnoreFix = false;
  QString DBErgebnis;
  int DBKWState = -1;  // -1 none yet, 1 edit, 2 insert
  int ZoomFaktor = 0;
  bool ZenrolLDIDIsAutoInc = false;

  // Containers.
  QMap<int, tKursDaten> dicKursDaten;
  QMap<int, tKursArt> dicKursarten;
  QMap<int, tJahrgang> dicJahrgaenge;
  QMap<int, tKlasse> dicKlassen;
  QMap<int, tFach> dicFaecher;
  QMap<int, tSchueler> dicSchueler;
  QMap<int, tLehrer> dicLehrer;
  QMap<QString, tLehrerUV> dicLehrerUV;  // by teacher code
  tLLLComparer cmpLLL;
  QList<tLehrerLehramtLehrbef> lstLehrerLehramtLehrbef;
  QMap<int, tStundentafel> dicStundentafel;
  QMap<int, tStundentafelFach> dicStundentafelFaecher;
  QList<tUnterricht> lstStundentafelUV;
  QMap<int, TKursWahl> dicKlassenWuensche;
  QMap<int, tZenrolKursLehrer> dicZenrolKursLehrer;
  QMap<int, tZenrolKurs> dicZenrolKurse;
  QMap<int, tZenrolLADaten> dicZenrolLADaten;
  QMap<int, tSchueler> dicRKBelegung;    // by pupil ID
  QMap<int, tSchueler> dicKursBelegung;  // by pupil ID
  QMap<int, TKursWahl> dicKursWahlen;
  QMap<int, TZenrolKursWahl> dicZenrolKursWahlen;
  QList<tKursAuswahlFeld> lstKursAuswahlFelder;
  QString sKursAuswahlFelder;
  TKursWahlComparer cmpKursWahl{&KursWahlenCompareID};
  QList<TKursWahl> lstKursWahlen;
  QChar KursWahlenCompareID = u'Z';
  TZenrolKursWahlComparer cmpZenrolKursWahl;
  QList<TZenrolKursWahl> lstZenrolKursWahlen;
  QList<TKursWahl> lstKlassenBelegung;  // unsorted
  TKursDatenComparer cmpKursDaten{&KursDatenCompareID};
  QList<tKursDaten> lstKursDaten;
  QChar KursDatenCompareID = u'A';
  TFachComparer cmpFach{&FachCompareID};
  QList<tFach> lstFaecher;
  QChar FachCompareID = u'S';
  tUVComparer cmpUV{&UVCompareID};
  QList<tUnterricht> lstUV;  // load order; actions and transfers name a lesson by its ID, the matrix cells by position
  QList<tSchuelerUV> lstSchuelerUV;
  QChar UVCompareID = u'K';
  tUVSearchComparer cmpSearchUV;
};

extern tKibDat KibDat;

// The pupil of the current course-choice row.
extern tSchueler AktSchueler;
